#include "thttpwire_p.h"
#include "tlogger.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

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

bool THttpWire::exceedsLimit(QNetworkReply *iReply, qint64 iHeld, qint64 iMaxSize)
{
    if (iMaxSize < 0)
        return false;
    const QVariant announced = iReply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > iMaxSize)
        return true;
    return iHeld + iReply->bytesAvailable() > iMaxSize;
}

QString THttpWire::limitText(qint64 iMaxSize)
{
    return QStringLiteral("reply is larger than the limit of %1 bytes").arg(iMaxSize);
}

TDownloadSink::~TDownloadSink() { discard(); }

bool TDownloadSink::open(const QString &iPath)
{
    mError.clear();
    mHash.reset();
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
        return TLogger::maskPassword(iReply->errorString(), iReply->url().password());
    const int status = iReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status / 100 != 2) {
        return QStringLiteral("HTTP status %1 %2")
                .arg(status)
                .arg(iReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                .trimmed();
    }
    if (md5() != iMd5)
        return QStringLiteral("received content has md5 %1, expected %2").arg(md5(), iMd5);
    return QString();
}

bool TDownloadSink::targetExists() const { return QFileInfo::exists(mPath); }

QString TDownloadSink::path() const { return mPath; }

QString TDownloadSink::errorString() const { return mError; }
