#ifndef THTTPWIRE_P_H
#define THTTPWIRE_P_H

// Code shared by the HTTP client and the file transfer: query encoding, the
// wait on one reply, how a reply is judged and watched, and the temporary
// file a download is written to.

#include "tfilewriter.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkReply;
class QNetworkRequest;

namespace THttpWire {

using QueryItems = QList<QPair<QString, QString>>;

//! Names and values percent-encoded ("+", "&", "#" included), joined in the given order.
QString encodeQuery(const QueryItems &iItems);

//! Sets the URL's query from the items; no items leave it without a query.
void setQuery(QUrl &ioUrl, const QueryItems &iItems);

//! Runs a local loop until the reply has finished or closed; a reply that has
//! already finished is not waited for. iOnData is called for every batch of
//! data and once more afterwards for what is still buffered.
void waitForReply(QNetworkReply *iReply, const std::function<void()> &iOnData, QEventLoop::ProcessEventsFlags iFlags);

//! Bytes a download reply may hold before the network layer pauses; keeps
//! memory flat when the disk is slower than the network.
constexpr qint64 kReadBufferSize = 1024 * 1024;

//! Caps the reply's read buffer at kReadBufferSize, for a request with a body
//! (a POST) as well: see the definition for why that needs more than one call.
void capReadBuffer(QNetworkReply *iReply);

//! Appends what the reply holds, iAvailable bytes, to ioBytes with one copy
//! (readAll() reads in small steps into a buffer of its own).
void readAvailable(QNetworkReply *iReply, QByteArray *ioBytes, qint64 iAvailable);
//! What the reply holds, read with one copy.
QByteArray readAvailable(QNetworkReply *iReply);

//! Whether a reply held in memory, iHeld bytes so far, goes past iMaxSize
//! (negative: no limit) by its announced length or by what has arrived.
bool exceedsLimit(QNetworkReply *iReply, qint64 iHeld, qint64 iMaxSize);
//! The error text of a reply cancelled for its size.
QString limitText(qint64 iMaxSize);

//! Asks for the body as it is ("Accept-Encoding: identity") unless the caller
//! has chosen encodings. Without the header, or with an empty one, the network
//! layer asks for gzip and deflate itself and inflates each read whole, which
//! no limit can bound.
void askForIdentity(QNetworkRequest &ioRequest);
//! Why the body of a 2xx reply must not be read: a Content-Encoding its
//! request did not ask for (the network layer may be inflating it without
//! bound), or a Transfer-Encoding other than chunked; empty when the encoding
//! was asked for or there is none, and for a status outside 2xx.
QString encodingRefusal(QNetworkReply *iReply);
//! Why a finished reply whose body of iHeld bytes was gathered whole is
//! cut short or too long by its Content-Length (the network layer ends a
//! body at the close, announced length or not); empty when it announces
//! none, is sent with a transfer coding (which overrides the length),
//! carries no body (HEAD, 204, 304) or holds what it announced.
QString lengthRefusal(QNetworkReply *iReply, qint64 iHeld);
//! "HTTP status <code> <reason>" of the reply.
QString statusText(QNetworkReply *iReply);
//! The status text of an HTTP answer outside 2xx that the network layer does
//! not count as an error (a redirect); empty for any other reply.
QString statusRefusal(QNetworkReply *iReply);
//! The reply's error text without the URL's password, which the network layer repeats.
QString errorText(QNetworkReply *iReply);

} // namespace THttpWire

/*!
 * Ends a reply that makes no progress: once nothing has been received or
 * sent for the given time, the reply is aborted and fired() is true. A time
 * of 0 or less watches nothing.
 */
class TStallWatch
{
public:
    TStallWatch(QNetworkReply *iReply, int iMsec);

    bool fired() const { return mFired; }
    //! The error text of a reply that was ended for making no progress.
    QString text() const;

private:
    Q_DISABLE_COPY(TStallWatch)
    QTimer mTimer;
    QPointer<QNetworkReply> mReply;
    int mMsec;
    bool mFired = false;
};

/*!
 * Gathers a reply that is held in memory as it arrives. The reply is
 * cancelled, and what it held dropped, as soon as it goes past the limit
 * (negative: none) or turns out to carry an encoding that was not asked for.
 */
class TReplyBuffer
{
public:
    TReplyBuffer(QNetworkReply *iReply, qint64 iMaxSize);

    //! Takes what has arrived; called for every batch and once at the end.
    void take();
    const QByteArray &bytes() const { return mBytes; }
    //! The bytes gathered so far, leaving none behind.
    QByteArray takeBytes() { return std::exchange(mBytes, QByteArray()); }
    //! Why the reply was cancelled; empty when it was not.
    QString refusal() const { return mRefusal; }

private:
    Q_DISABLE_COPY(TReplyBuffer)
    QPointer<QNetworkReply> mReply;
    qint64 mMaxSize;
    QByteArray mBytes;
    QString mRefusal;
};

/*!
 * Where a download goes: a temporary file beside the target. The digest
 * covers the bytes that reached the file, each write checked. The target is
 * replaced only by commit(), once the file is on disk; otherwise the old file
 * stays and the temporary one is removed.
 */
class TDownloadSink
{
public:
    TDownloadSink() = default;
    ~TDownloadSink();

    //! Creates missing parent folders and opens the temporary file.
    bool open(const QString &iPath);
    bool write(const QByteArray &iBytes);
    QString md5() const;
    bool commit();
    void discard();

    //! Why the download must not replace the target, or an empty text: a
    //! failed reply, a body in an encoding that was not asked for, a status outside 2xx
    //! (a redirect page or an error page is not the file), or content whose
    //! MD5 is not iMd5 (compared without regard to case).
    QString rejection(QNetworkReply *iReply, const QString &iMd5) const;

    bool targetExists() const;
    QString path() const;
    QString errorString() const;

private:
    Q_DISABLE_COPY(TDownloadSink)
    TFileWriter mFile;
    QString mPath;
    QCryptographicHash mHash {QCryptographicHash::Md5};
    qint64 mSize = 0; // bytes that reached the file
    QString mError;
};

#endif // THTTPWIRE_P_H
