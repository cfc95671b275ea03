#include "thttpwire_p.h"
#include "tlogger.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <limits>

QString THttpWire::encodeQuery(const QueryItems &iItems)
{
    QByteArray query;
    for (const auto &item : iItems) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return QString::fromLatin1(query);
}

void THttpWire::setQuery(QUrl &ioUrl, const QueryItems &iItems)
{
    if (iItems.isEmpty())
        ioUrl.setQuery(QString());
    else
        ioUrl.setQuery(encodeQuery(iItems), QUrl::StrictMode);
}

void THttpWire::waitForReply(QNetworkReply *iReply, const std::function<void()> &iOnData,
                             QEventLoop::ProcessEventsFlags iFlags)
{
    QEventLoop loop;
    if (iOnData)
        QObject::connect(iReply, &QNetworkReply::readyRead, &loop, iOnData);
    QObject::connect(iReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(iReply, &QNetworkReply::aboutToClose, &loop, &QEventLoop::quit);
    // A quit before exec() would be lost, so a reply that is already done is not waited for.
    if (iReply->isOpen() && !iReply->isFinished())
        loop.exec(iFlags);
    if (iOnData)
        iOnData();
}

void THttpWire::capReadBuffer(QNetworkReply *iReply)
{
    iReply->setReadBufferSize(kReadBufferSize);
    // A request with a body is handed to the network thread only from the
    // event loop, after this call, and that thread never hears of a size set
    // before: it would pass the whole answer on as fast as it comes, in
    // notices that merge into one late readyRead once the loop catches up,
    // hundreds of megabytes past any limit. Set again once the request has
    // started (posted calls keep their order), the cap holds there too; for
    // a request that has started already it changes nothing.
    QMetaObject::invokeMethod(
            iReply, [iReply]() { iReply->setReadBufferSize(kReadBufferSize); }, Qt::QueuedConnection);
}

bool THttpWire::exceedsLimit(QNetworkReply *iReply, qint64 iHeld, qint64 iMaxSize)
{
    if (iMaxSize < 0)
        return false;
    const QVariant announced = iReply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > iMaxSize)
        return true;
    return iHeld + iReply->bytesAvailable() > iMaxSize;
}

void THttpWire::readAvailable(QNetworkReply *iReply, QByteArray *ioBytes, qint64 iAvailable)
{
    const int at = ioBytes->size();
    const qint64 wanted = qMin<qint64>(iAvailable, std::numeric_limits<int>::max() / 2 - at);
    if (wanted <= 0)
        return;
    ioBytes->resize(at + int(wanted));
    const qint64 got = iReply->read(ioBytes->data() + at, wanted);
    ioBytes->resize(at + int(qMax<qint64>(0, got)));
}

QByteArray THttpWire::readAvailable(QNetworkReply *iReply)
{
    QByteArray bytes;
    readAvailable(iReply, &bytes, iReply->bytesAvailable());
    return bytes;
}

QString THttpWire::limitText(qint64 iMaxSize)
{
    return QStringLiteral("reply is larger than the limit of %1 bytes").arg(iMaxSize);
}

namespace {
// The codings a header lists, lower-case and without parameters. Of an
// Accept-Encoding, one the asker gave a quality of zero is refused by it and
// left out; the codings a reply names have no weight that could undo them.
QList<QByteArray> codings(const QByteArray &iHeader, bool iWeighed)
{
    QList<QByteArray> result;
    for (const QByteArray &item : iHeader.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray name = parts.first().trimmed().toLower();
        bool refused = false;
        for (int i = 1; iWeighed && i < parts.size(); ++i) {
            const QByteArray parameter = parts.at(i).trimmed().toLower();
            if (parameter.startsWith("q=") && parameter.mid(2).trimmed().toDouble() <= 0)
                refused = true;
        }
        if (!name.isEmpty() && !refused)
            result.append(name);
    }
    return result;
}
} // namespace

void THttpWire::askForIdentity(QNetworkRequest &ioRequest)
{
    // An empty header chooses nothing: the network layer would send its own
    // choice in its place and inflate what comes.
    if (ioRequest.rawHeader("Accept-Encoding").trimmed().isEmpty())
        ioRequest.setRawHeader("Accept-Encoding", "identity");
}

QString THttpWire::encodingRefusal(QNetworkReply *iReply)
{
    // The body of an answer outside 2xx is not kept, and its status is what
    // the caller must hear; asked for as it is, it is not inflated either.
    const QVariant status = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() / 100 != 2)
        return QString();
    const QByteArray header = iReply->rawHeader("Content-Encoding");
    const QList<QByteArray> asked = codings(iReply->request().rawHeader("Accept-Encoding"), true);
    for (const QByteArray &coding : codings(header, false)) {
        if (coding != "identity" && !asked.contains(coding) && !asked.contains("*")) {
            return QStringLiteral("reply is encoded as %1, which was not asked for")
                    .arg(QString::fromLatin1(header.trimmed()));
        }
    }
    // The network layer takes chunks apart and hands on any other transfer
    // coding as if it were the body; no request asks for one.
    const QByteArray transfer = iReply->rawHeader("Transfer-Encoding");
    for (const QByteArray &coding : codings(transfer, false)) {
        if (coding != "chunked" && coding != "identity") {
            return QStringLiteral("reply is transferred as %1, which was not asked for")
                    .arg(QString::fromLatin1(transfer.trimmed()));
        }
    }
    return QString();
}

QString THttpWire::lengthRefusal(QNetworkReply *iReply, qint64 iHeld)
{
    const QVariant announced = iReply->header(QNetworkRequest::ContentLengthHeader);
    const int status = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transfer coding overrides the length: the body ends with its last chunk.
    if (!announced.isValid() || !iReply->rawHeader("Transfer-Encoding").trimmed().isEmpty()
        || iReply->operation() == QNetworkAccessManager::HeadOperation || status == 204 || status == 304
        || announced.toLongLong() == iHeld) {
        return QString();
    }
    return QStringLiteral("reply ended after %1 of its %2 bytes").arg(iHeld).arg(announced.toLongLong());
}

QString THttpWire::statusText(QNetworkReply *iReply)
{
    return QStringLiteral("HTTP status %1 %2")
            .arg(iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
            .arg(iReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
            .trimmed();
}

QString THttpWire::statusRefusal(QNetworkReply *iReply)
{
    const QVariant status = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() / 100 == 2 || iReply->error() != QNetworkReply::NoError)
        return QString();
    return statusText(iReply);
}

QString THttpWire::errorText(QNetworkReply *iReply)
{
    return TLogger::maskUrlPassword(iReply->errorString(), iReply->url());
}

TStallWatch::TStallWatch(QNetworkReply *iReply, int iMsec)
    : mReply(iReply)
    , mMsec(iMsec)
{
    if (!iReply || iMsec <= 0 || iReply->isFinished())
        return;
    mTimer.setSingleShot(true);
    mTimer.setInterval(iMsec);
    const auto restart = [this]() { mTimer.start(); };
    QObject::connect(iReply, &QNetworkReply::metaDataChanged, &mTimer, restart);
    QObject::connect(iReply, &QNetworkReply::readyRead, &mTimer, restart);
    QObject::connect(iReply, &QNetworkReply::downloadProgress, &mTimer, restart);
    QObject::connect(iReply, &QNetworkReply::uploadProgress, &mTimer, restart);
    QObject::connect(iReply, &QNetworkReply::finished, &mTimer, &QTimer::stop);
    // Nothing is touched after the abort, whose notices may end the owner.
    QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this]() {
        mFired = true;
        if (mReply)
            mReply->abort();
    });
    mTimer.start();
}

QString TStallWatch::text() const { return QStringLiteral("the transfer made no progress for %1 ms").arg(mMsec); }

TReplyBuffer::TReplyBuffer(QNetworkReply *iReply, qint64 iMaxSize)
    : mReply(iReply)
    , mMaxSize(iMaxSize)
{
    // The network layer's own buffer is capped too, so that unread bytes never
    // pile up far past the limit between two batches.
    if (iReply && iMaxSize >= 0)
        THttpWire::capReadBuffer(iReply);
}

void TReplyBuffer::take()
{
    // A reply that was aborted (stopped, or ended for a stall) has nothing more to give.
    if (!mReply || !mReply->isOpen() || !mRefusal.isEmpty())
        return;
    // An answer without a byte has nothing encoded, whatever its headers say.
    if (mReply->bytesAvailable() > 0)
        mRefusal = THttpWire::encodingRefusal(mReply);
    if (mRefusal.isEmpty() && THttpWire::exceedsLimit(mReply, mBytes.size(), mMaxSize))
        mRefusal = THttpWire::limitText(mMaxSize);
    if (mRefusal.isEmpty()) {
        // Read straight into the gathered bytes: readAll() would read in
        // small steps into a buffer of its own, which is then copied again.
        // A body whose length is announced (within the limit, and not so
        // large that a peer that announces much and sends little could make
        // the room cost more than what came) gets its room at once.
        const qint64 available = mReply->bytesAvailable();
        if (mBytes.isEmpty()) {
            const qint64 announced = mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > available && announced <= 16 * THttpWire::kReadBufferSize
                && (mMaxSize < 0 || announced <= mMaxSize)) {
                mBytes.reserve(int(announced));
            }
        }
        THttpWire::readAvailable(mReply, &mBytes, available);
        return;
    }
    // Set before the abort, whose error notice is sent at once and asks why;
    // nothing is touched after it, since that notice may end the owner.
    mBytes.clear();
    mReply->abort();
}

TDownloadSink::~TDownloadSink() { discard(); }

bool TDownloadSink::open(const QString &iPath)
{
    mError.clear();
    mHash.reset();
    mSize = 0;
    mPath = iPath;
    const QFileInfo info(iPath);
    if (!QDir().mkpath(info.absolutePath())) {
        mError = QStringLiteral("can not create folder %1").arg(info.absolutePath());
        return false;
    }
    // Never in place: the old file must outlast a download whose digest is wrong.
    if (!mFile.open(iPath, TFileWriter::NoInPlaceFallback)) {
        mError = mFile.errorString();
        return false;
    }
    return true;
}

bool TDownloadSink::write(const QByteArray &iBytes)
{
    if (iBytes.isEmpty())
        return true;
    if (!mFile.write(iBytes)) {
        mError = mFile.errorString();
        return false;
    }
    mHash.addData(iBytes);
    mSize += iBytes.size();
    return true;
}

QString TDownloadSink::md5() const { return QString::fromLatin1(mHash.result().toHex()); }

bool TDownloadSink::commit()
{
    if (!mFile.isOpen())
        return false;
    if (!mFile.commit()) {
        mError = mFile.errorString();
        return false;
    }
    return true;
}

void TDownloadSink::discard() { mFile.discard(); }

QString TDownloadSink::rejection(QNetworkReply *iReply, const QString &iMd5) const
{
    if (iReply->error() != QNetworkReply::NoError)
        return THttpWire::errorText(iReply);
    const QString encoding = mSize > 0 ? THttpWire::encodingRefusal(iReply) : QString();
    if (!encoding.isEmpty())
        return encoding;
    const int status = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status / 100 != 2)
        return THttpWire::statusText(iReply);
    if (md5().compare(iMd5, Qt::CaseInsensitive) != 0)
        return QStringLiteral("received content has md5 %1, expected %2").arg(md5(), iMd5);
    return QString();
}

bool TDownloadSink::targetExists() const { return QFileInfo::exists(mPath); }

QString TDownloadSink::path() const { return mPath; }

QString TDownloadSink::errorString() const { return mError; }
