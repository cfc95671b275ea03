#ifndef THTTPREQUEST_H
#define THTTPREQUEST_H

#include "thttpreply.h"
#include "vekfoundation_export.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QNetworkReply;
class THttpRequestPrivate;

/*!
 * One HTTP request: URL, a path that replaces the URL's path, query
 * parameters, headers and body parameters. Sent as a GET or a POST, it blocks
 * in a local event loop (user input excluded) until the reply has finished.
 * Setters return the request for chaining.
 *
 * A reply is its body only when its status is 2xx: a redirect is not
 * followed and, like any other status outside 2xx, is an error. The body is
 * asked for as it is, without compression, unless the request's headers
 * choose encodings; an encoding that was not asked for is an error.
 */
class VEKFOUNDATION_EXPORT THttpRequest
{
public:
    THttpRequest();
    THttpRequest(const THttpRequest &iOther);
    THttpRequest &operator=(const THttpRequest &iOther);
    ~THttpRequest();

    THttpRequest &setUrl(const QString &iUrl);
    QString url() const;
    THttpRequest &setPath(const QString &iPath);
    QString path() const;

    THttpRequest &addQueryParam(const QString &iName, const QString &iValue);
    THttpRequest &setQueryParam(const QVariantMap &iParams);
    QVariantMap queryParams() const;
    QString queryParam(const QString &iName) const;

    THttpRequest &addHeader(const QString &iName, const QString &iValue);
    THttpRequest &setHeaders(const QVariantMap &iHeaders);
    QVariantMap headers() const;
    QString header(const QString &iName) const;

    THttpRequest &addBodyParam(const QString &iName, const QVariant &iValue);
    THttpRequest &setBodyParam(const QVariantMap &iParams);
    QVariantMap bodyParams() const;
    //! The raw body that a non-JSON POST sends.
    THttpRequest &setBodyByteArray(const QByteArray &iBytes);

    //! Bytes of a reply body that httpGet and httpPost hold at most; a longer
    //! reply is cancelled and reported as an error. A negative limit means none.
    THttpRequest &setMaxReplySize(qint64 iBytes);
    qint64 maxReplySize() const;

    //! Milliseconds a reply may go without receiving or sending anything
    //! before it is cancelled and reported as a time-out (default five
    //! minutes); 0 or less waits without limit.
    THttpRequest &setTransferTimeout(int iMsec);
    int transferTimeout() const;

    //! The network request: URL with path and encoded query, and the headers in
    //! name order; "Accept-Encoding: identity" unless a header chooses encodings.
    QNetworkRequest buildRequest() const;

    THttpReply httpGet() const;
    //! "JSON" (any case) posts the body parameters as compact JSON and adds a
    //! JSON content type unless one is set; any other format posts the raw body.
    THttpReply httpPost(const QString &iFormat);

    //! Waits for a reply the caller has started and returns its outcome; an
    //! already finished reply gives what it has buffered. The reply is not deleted.
    //! A body longer than iMaxSize bytes (negative: no limit), a compressed
    //! body its request did not ask for (make the request with buildRequest),
    //! or iTransferTimeout milliseconds without progress (0 or less: no
    //! limit) cancel the reply.
    static THttpReply getReplyData(QNetworkReply *iReply, qint64 iMaxSize = DefaultMaxReplySize,
                                   int iTransferTimeout = DefaultTransferTimeout);

    //! The reply size limit of a new request: 256 MB.
    static constexpr qint64 DefaultMaxReplySize = 256LL * 1024 * 1024;
    //! The time-out of a new request for a transfer without progress: five minutes.
    static constexpr int DefaultTransferTimeout = 5 * 60 * 1000;

    //! The reserved body parameter that holds the raw body.
    static const QString bodyByteArrayKey;

private:
    THttpRequestPrivate *d_ptr;
    Q_DECLARE_PRIVATE(THttpRequest)
};

#endif // THTTPREQUEST_H
