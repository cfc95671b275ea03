/*
 * Builds a QNetworkRequest from the fields in the private part and runs it to the end
 * synchronously. httpGet and httpPost each make a TFramedAccessManager on the stack, start the
 * reply, and hand it to getReplyData. getReplyData spins a local event loop while a TReplyBuffer
 * gathers the body and a TStallWatch cancels a transfer that stops moving. The outcome is chosen
 * in a fixed order: time-out, buffer refusal, network error, status outside 2xx, then a body
 * shorter than its announced length.
 */
#include "thttprequest.h"
#include "tdataparse.h"
#include "tframedaccessmanager_p.h"
#include "thttprequest_p.h"
#include "thttpwire_p.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

// The raw body is kept as an entry of the body parameters, so it is copied with them, replaced by
// setBodyParam and removed by a JSON post before serialising.
const QString THttpRequest::bodyByteArrayKey = QStringLiteral("__body_bytearray__");

THttpRequest::THttpRequest()
    : d_ptr(new THttpRequestPrivate(this))
{}

THttpRequest::THttpRequest(const THttpRequest &iOther)
    : d_ptr(new THttpRequestPrivate(this))
{
    d_ptr->copyFields(*iOther.d_ptr);
}

THttpRequest &THttpRequest::operator=(const THttpRequest &iOther)
{
    if (&iOther != this)
        d_ptr->copyFields(*iOther.d_ptr);
    return *this;
}

THttpRequest::~THttpRequest() { delete d_ptr; }

THttpRequest &THttpRequest::setUrl(const QString &iUrl)
{
    Q_D(THttpRequest);
    d->url = iUrl;
    return *this;
}
QString THttpRequest::url() const
{
    Q_D(const THttpRequest);
    return d->url;
}
THttpRequest &THttpRequest::setPath(const QString &iPath)
{
    Q_D(THttpRequest);
    d->path = iPath;
    return *this;
}
QString THttpRequest::path() const
{
    Q_D(const THttpRequest);
    return d->path;
}

// Query parameters are a QVariantMap, so adding a name that is already present replaces its value,
// and they go out in key order.
THttpRequest &THttpRequest::addQueryParam(const QString &iName, const QString &iValue)
{
    Q_D(THttpRequest);
    d->queryParams.insert(iName, iValue);
    return *this;
}

THttpRequest &THttpRequest::setQueryParam(const QVariantMap &iParams)
{
    Q_D(THttpRequest);
    d->queryParams = iParams;
    return *this;
}
QVariantMap THttpRequest::queryParams() const
{
    Q_D(const THttpRequest);
    return d->queryParams;
}
QString THttpRequest::queryParam(const QString &iName) const
{
    Q_D(const THttpRequest);
    return d->queryParams.value(iName).toString();
}

// A header of the same name replaces the earlier one; names are compared with case, so "Accept"
// and "accept" are two entries.
THttpRequest &THttpRequest::addHeader(const QString &iName, const QString &iValue)
{
    Q_D(THttpRequest);
    d->headers.insert(iName, iValue);
    return *this;
}

THttpRequest &THttpRequest::setHeaders(const QVariantMap &iHeaders)
{
    Q_D(THttpRequest);
    d->headers = iHeaders;
    return *this;
}
QVariantMap THttpRequest::headers() const
{
    Q_D(const THttpRequest);
    return d->headers;
}
QString THttpRequest::header(const QString &iName) const
{
    Q_D(const THttpRequest);
    return d->headers.value(iName).toString();
}

THttpRequest &THttpRequest::addBodyParam(const QString &iName, const QVariant &iValue)
{
    Q_D(THttpRequest);
    d->bodyParams.insert(iName, iValue);
    return *this;
}

THttpRequest &THttpRequest::setBodyParam(const QVariantMap &iParams)
{
    Q_D(THttpRequest);
    d->bodyParams = iParams;
    return *this;
}
QVariantMap THttpRequest::bodyParams() const
{
    Q_D(const THttpRequest);
    return d->bodyParams;
}

THttpRequest &THttpRequest::setBodyByteArray(const QByteArray &iBytes)
{
    Q_D(THttpRequest);
    d->bodyParams.insert(bodyByteArrayKey, iBytes);
    return *this;
}

THttpRequest &THttpRequest::setMaxReplySize(qint64 iBytes)
{
    Q_D(THttpRequest);
    d->maxReplySize = iBytes;
    return *this;
}
qint64 THttpRequest::maxReplySize() const
{
    Q_D(const THttpRequest);
    return d->maxReplySize;
}

THttpRequest &THttpRequest::setTransferTimeout(int iMsec)
{
    Q_D(THttpRequest);
    d->transferTimeout = iMsec;
    return *this;
}
int THttpRequest::transferTimeout() const
{
    Q_D(const THttpRequest);
    return d->transferTimeout;
}

QNetworkRequest THttpRequest::buildRequest() const
{
    Q_D(const THttpRequest);
    QUrl url(d->url, QUrl::TolerantMode);
    url.setPath(d->path, QUrl::DecodedMode);
    THttpWire::QueryItems items;
    // Each value goes through toString, so a variant with no string form is sent empty; with no
    // parameters, setQuery clears any query the base URL carried.
    for (auto it = d->queryParams.cbegin(); it != d->queryParams.cend(); ++it)
        items.append(qMakePair(it.key(), it.value().toString()));
    THttpWire::setQuery(url, items);

    QNetworkRequest request(url);
    for (auto it = d->headers.cbegin(); it != d->headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    // Runs after the caller's headers are set, so it fills in only an empty Accept-Encoding; the
    // reply buffer later refuses an encoding that was not asked for.
    THttpWire::askForIdentity(request);
    return request;
}

THttpReply THttpRequest::getReplyData(QNetworkReply *iReply, qint64 iMaxSize, int iTransferTimeout)
{
    if (!iReply)
        return THttpReply(QNetworkReply::UnknownNetworkError, QStringLiteral("no network reply"));
    // Both must exist before the loop runs: the watch arms its timer when constructed, and the
    // buffer caps the reply's read buffer. The callback drains on each readyRead and once more
    // after the loop.
    const TStallWatch stall(iReply, iTransferTimeout);
    TReplyBuffer buffer(iReply, iMaxSize);
    THttpWire::waitForReply(
            iReply, [&buffer]() { buffer.take(); }, QEventLoop::ExcludeUserInputEvents);
    // The stall is checked first, because its abort also sets an error on the reply that would
    // otherwise be reported in its place; a buffer refusal aborts the reply too.
    if (stall.fired())
        return THttpReply(QNetworkReply::TimeoutError, stall.text());
    if (!buffer.refusal().isEmpty())
        return THttpReply(QNetworkReply::UnknownContentError, buffer.refusal());
    if (iReply->error() != QNetworkReply::NoError)
        return THttpReply(iReply->error(), THttpWire::errorText(iReply));
    const QString status = THttpWire::statusRefusal(iReply);
    if (!status.isEmpty())
        return THttpReply(QNetworkReply::UnknownContentError, status);
    // Example: an announced 1000 bytes with 600 gathered gives "reply ended after 600 of its 1000
    // bytes".
    const QString cut = THttpWire::lengthRefusal(iReply, buffer.bytes().size());
    if (!cut.isEmpty())
        return THttpReply(QNetworkReply::ProtocolFailure, cut);
    return THttpReply(buffer.bytes());
}

THttpReply THttpRequest::httpGet() const
{
    // The reply is declared after the manager, so it is deleted first when this returns.
    TFramedAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(buildRequest()));
    return getReplyData(reply.get(), d_ptr->maxReplySize, d_ptr->transferTimeout);
}

THttpReply THttpRequest::httpPost(const QString &iFormat)
{
    Q_D(THttpRequest);
    QByteArray body;
    // The format is upper-cased before the comparison, so "json" chooses JSON too.
    if (iFormat.toUpper() == QLatin1String("JSON")) {
        // This removes the raw body from this object's own parameters, not just from this call.
        d->bodyParams.remove(bodyByteArrayKey);
        body = TDataParse::variant2JsonStr(d->bodyParams, true).toUtf8();
        // Names are compared here without case, so a "content-type" the caller set is kept; the
        // added header stays in this request for later calls.
        bool hasContentType = false;
        for (auto it = d->headers.cbegin(); it != d->headers.cend() && !hasContentType; ++it)
            hasContentType = it.key().toUpper() == QLatin1String("CONTENT-TYPE");
        if (!hasContentType)
            d->headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=utf8"));
    } else {
        // Only the raw body is sent; any other body parameters are ignored.
        body = d->bodyParams.value(bodyByteArrayKey).toByteArray();
    }
    TFramedAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.post(buildRequest(), body));
    return getReplyData(reply.get(), d->maxReplySize, d->transferTimeout);
}
