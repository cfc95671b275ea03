/*
 * Keeps a base URL, default headers, a reply size limit and a time-out, and turns them into
 * THttpRequest objects or runs the file-service calls directly. downloadFile streams the body
 * through a TDownloadSink that hashes as it writes and never writes in place. The sink commits
 * over the local file only after the error, encoding, status and MD5 checks pass. Uploads hash the
 * content first, put the digest in the query of the request built by the private part, and wait
 * through THttpRequest::getReplyData, so they share its refusals and limits.
 */
#include "thttputil.h"
#include "tframedaccessmanager_p.h"
#include "thttputil_p.h"
#include "thttpwire_p.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

THttpUtil::THttpUtil(QObject *iParent)
    : QObject(iParent)
    , d_ptr(new THttpUtilPrivate(this))
{}

// The copy takes the source's parent, so that parent owns and deletes it too.
THttpUtil::THttpUtil(const THttpUtil &iOther)
    : QObject(iOther.parent())
    , d_ptr(new THttpUtilPrivate(this))
{
    d_ptr->copyFields(*iOther.d_ptr);
}

THttpUtil &THttpUtil::operator=(const THttpUtil &iOther)
{
    // Only the client settings are copied; the target's parent is kept.
    if (&iOther != this)
        d_ptr->copyFields(*iOther.d_ptr);
    return *this;
}

THttpUtil::~THttpUtil() { delete d_ptr; }

THttpUtil &THttpUtil::setUrl(const QString &iUrl)
{
    Q_D(THttpUtil);
    d->url = iUrl;
    return *this;
}
QString THttpUtil::url() const
{
    Q_D(const THttpUtil);
    return d->url;
}

THttpUtil &THttpUtil::addHeader(const QString &iName, const QString &iValue)
{
    Q_D(THttpUtil);
    d->headers.insert(iName, iValue);
    return *this;
}

THttpUtil &THttpUtil::removeHeader(const QString &iName)
{
    Q_D(THttpUtil);
    d->headers.remove(iName);
    return *this;
}
THttpUtil &THttpUtil::clearHeader()
{
    Q_D(THttpUtil);
    d->headers.clear();
    return *this;
}
QString THttpUtil::header(const QString &iName) const
{
    Q_D(const THttpUtil);
    return d->headers.value(iName).toString();
}
QVariantMap THttpUtil::headers() const
{
    Q_D(const THttpUtil);
    return d->headers;
}

THttpUtil &THttpUtil::setMaxReplySize(qint64 iBytes)
{
    Q_D(THttpUtil);
    d->maxReplySize = iBytes;
    return *this;
}
qint64 THttpUtil::maxReplySize() const
{
    Q_D(const THttpUtil);
    return d->maxReplySize;
}

THttpUtil &THttpUtil::setTransferTimeout(int iMsec)
{
    Q_D(THttpUtil);
    d->transferTimeout = iMsec;
    return *this;
}
int THttpUtil::transferTimeout() const
{
    Q_D(const THttpUtil);
    return d->transferTimeout;
}

// The client's settings are copied into the request, so later changes here do not reach a request
// that has already been made.
THttpRequest THttpUtil::httpRequest(const QString &iPath, const QVariantMap &iBodyParams) const
{
    Q_D(const THttpUtil);
    THttpRequest request;
    request.setUrl(d->url)
            .setHeaders(d->headers)
            .setPath(iPath)
            .setBodyParam(iBodyParams)
            .setMaxReplySize(d->maxReplySize)
            .setTransferTimeout(d->transferTimeout);
    return request;
}

// The client's default headers are not used here; the upload calls pass the size limit and
// time-out to getReplyData themselves.
THttpRequest THttpUtilPrivate::uploadRequest(const QString &iServerDir, const QString &iMd5) const
{
    THttpRequest request;
    request.setUrl(url)
            .setPath(QStringLiteral("/system/uploadFile"))
            .addHeader(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"))
            .addQueryParam(QStringLiteral("dir"), iServerDir)
            .addQueryParam(QStringLiteral("md5"), iMd5);
    return request;
}

THttpReply THttpUtil::downloadFile(const QString &iServerDir, const QString &iMd5, const QString &iLocalFile)
{
    Q_D(THttpUtil);
    // Built without the default headers; the query gets the local file's name, not its path.
    THttpRequest request;
    request.setUrl(d->url)
            .setPath(QStringLiteral("/system/downloadFile"))
            .addQueryParam(QStringLiteral("dir"), iServerDir)
            .addQueryParam(QStringLiteral("md5"), iMd5)
            .addQueryParam(QStringLiteral("filename"), QFileInfo(iLocalFile).fileName());

    TFramedAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request.buildRequest()));
    // This body goes to disk with no size limit, so only the unread bytes held by the network
    // layer are capped.
    THttpWire::capReadBuffer(reply.get());

    TDownloadSink sink;
    // The sink opens after the request has started, so a failure aborts the reply; an existing
    // target is reported as one that can't be replaced.
    if (!sink.open(iLocalFile)) {
        reply->abort();
        if (sink.targetExists()) {
            return THttpReply(QNetworkReply::ContentAccessDenied,
                              QStringLiteral("file %1 alrealy exists and can not be replaced! %2")
                                      .arg(iLocalFile, sink.errorString()));
        }
        return THttpReply(QNetworkReply::ContentAccessDenied,
                          QStringLiteral("can not write file %1 ! %2").arg(iLocalFile, sink.errorString()));
    }

    const TStallWatch stall(reply.get(), d->transferTimeout);
    bool writeFailed = false;
    QString refusal;
    THttpWire::waitForReply(
            reply.get(),
            [&]() {
                // The callback also runs once after the loop, when the reply may already be closed
                // or aborted, so it returns without reading.
                if (writeFailed || !refusal.isEmpty() || !reply->isOpen() || reply->bytesAvailable() <= 0)
                    return;
                // Checked on every batch before it is written, so a body in an encoding that was
                // not asked for is stopped before its first bytes reach the file.
                refusal = THttpWire::encodingRefusal(reply.get());
                if (!refusal.isEmpty()) {
                    reply->abort();
                } else if (!sink.write(THttpWire::readAvailable(reply.get()))) {
                    writeFailed = true;
                    reply->abort();
                }
            },
            QEventLoop::ExcludeUserInputEvents);

    // The write failure aborted the reply itself, so it is checked before the stall and before the
    // reply's error.
    if (writeFailed)
        return THttpReply(QNetworkReply::ContentAccessDenied,
                          QStringLiteral("can not write file %1 ! %2").arg(iLocalFile, sink.errorString()));
    if (stall.fired())
        return THttpReply(QNetworkReply::TimeoutError, stall.text());
    if (!refusal.isEmpty())
        return THttpReply(QNetworkReply::UnknownContentError, refusal);
    if (reply->error() != QNetworkReply::NoError)
        return THttpReply(reply->error(), THttpWire::errorText(reply.get()));
    // Checks the reply error, the encoding of a non-empty body, the 2xx status, then the MD5
    // without case.
    const QString rejection = sink.rejection(reply.get(), iMd5);
    if (!rejection.isEmpty())
        return THttpReply(QNetworkReply::UnknownContentError, rejection);
    // Only here is the old file replaced; on any earlier return the sink's destructor discards
    // what was written.
    if (!sink.commit()) {
        return THttpReply(QNetworkReply::ContentAccessDenied,
                          QStringLiteral("file %1 alrealy exists and can not be replaced! %2")
                                  .arg(iLocalFile, sink.errorString()));
    }
    return THttpReply();
}

THttpReply THttpUtil::uploadFile(const QString &iLocalFile, const QString &iServerDir)
{
    Q_D(THttpUtil);
    QFile file(iLocalFile);
    // The file is read twice: once for the digest, then from the start by the network layer.
    if (!file.open(QIODevice::ReadOnly)) {
        return THttpReply(QNetworkReply::ContentNotFoundError,
                          QStringLiteral("open file %1 failed, error : %2").arg(iLocalFile, file.errorString()));
    }
    // Hashed and then streamed from disk, so a large file is never held in memory whole.
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Without the rewind, the post would start at the end of the file and send nothing.
    if (!hash.addData(&file) || !file.seek(0)) {
        return THttpReply(QNetworkReply::ContentNotFoundError,
                          QStringLiteral("open file %1 failed, error : %2").arg(iLocalFile, file.errorString()));
    }
    const THttpRequest request = d->uploadRequest(iServerDir, QString::fromLatin1(hash.result().toHex()));
    TFramedAccessManager manager;
    // The file was declared before the manager and reply, so it outlives the reply that reads from
    // it.
    std::unique_ptr<QNetworkReply> reply(manager.post(request.buildRequest(), &file));
    return THttpRequest::getReplyData(reply.get(), d->maxReplySize, d->transferTimeout);
}

THttpReply THttpUtil::uploadByteArray(const QByteArray &iBytes, const QString &iServerDir)
{
    Q_D(THttpUtil);
    // The digest is sent as lower-case hex.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(iBytes, QCryptographicHash::Md5).toHex());
    const THttpRequest request = d->uploadRequest(iServerDir, md5);
    TFramedAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.post(request.buildRequest(), iBytes));
    return THttpRequest::getReplyData(reply.get(), d->maxReplySize, d->transferTimeout);
}
