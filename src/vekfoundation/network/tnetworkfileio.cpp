/*
 * Keeps a local folder and an upload folder in step with an HTTP file service, using MD5 digests
 * to tell which files must move. Each public call runs as a chain of steps, and only one runs at a
 * time. A step starts a request, and runStep spins a nested event loop until endStep is reached
 * from the reply's finish handler or from stop(). The first step posts the digests to
 * getFileExists and marks which records the service holds; then one download or upload step runs
 * per file. The file records, the current record, the failures, the query error and the stopped
 * and busy flags live in the private object and are shared by every step.
 */
#include "tnetworkfileio.h"
#include "tdataparse.h"
#include "terror.h"
#include "tfileio.h"
#include "tframedaccessmanager_p.h"
#include "tlogger.h"
#include "tnetworkfileio_p.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QScopedValueRollback>

// Ends a step at most once: the stepDone flag makes a second call, such as stop() after a finish
// notice, emit nothing.
void TNetworkFileIoPrivate::endStep()
{
    Q_Q(TNetworkFileIo);
    if (stepDone)
        return;
    stepDone = true;
    Q_EMIT q->eventloopStoped();
}

// Blocks the caller in a nested loop that quits on eventloopStoped; every reply notice and handler
// of the step runs inside this loop.
void TNetworkFileIoPrivate::runStep()
{
    Q_Q(TNetworkFileIo);
    QEventLoop loop;
    QObject::connect(q, &TNetworkFileIo::eventloopStoped, &loop, &QEventLoop::quit);
    // A step that ended before the loop runs would leave the loop waiting for ever.
    if (!stepDone)
        loop.exec();
}

QUrl TNetworkFileIoPrivate::serviceUrl(const QString &iPath, const THttpWire::QueryItems &iQuery) const
{
    QUrl url(server + iPath, QUrl::TolerantMode);
    THttpWire::setQuery(url, iQuery);
    return url;
}

// Clears what one call leaves behind so the next starts with no records or errors; uploadResult is
// cleared by uploadFiles itself.
void TNetworkFileIoPrivate::resetTransfer()
{
    files.clear();
    current = TNetworkFileRecord();
    failures.clear();
    queryError.clear();
    fileNumber = 0;
    fileCount = 0;
    stopped = false;
}

// A failed file is marked by index -1, and "[name] text" is recorded, e.g. "[a.txt] stopped". The
// guard keeps an error notice followed by a finish notice for the same file from recording it
// twice.
void TNetworkFileIoPrivate::failCurrent(const QString &iText)
{
    if (current.index == -1)
        return;
    current.index = -1;
    failures.append(QStringLiteral("[%1] %2").arg(current.name, iText));
}

// Only the running download or upload counts; handlers clear these pointers first, so later
// notices from a finished reply are ignored. The query reply is never current here.
bool TNetworkFileIoPrivate::isCurrent(QNetworkReply *iReply) const
{
    return iReply && (iReply == downloadReply || iReply == uploadReply);
}

// Picks the most specific reason: the stall time-out first, then the answer buffer's refusal, then
// the reply's own error text.
QString TNetworkFileIoPrivate::failureOf(QNetworkReply *iReply) const
{
    if (stall && stall->fired())
        return stall->text();
    if (answer && !answer->refusal().isEmpty())
        return answer->refusal();
    return THttpWire::errorText(iReply);
}

// Empty means success, otherwise the reason. The remaining bytes are taken first so that a size
// refusal caused by the last chunk is seen; a download has no answer buffer and is judged by
// status alone.
QString TNetworkFileIoPrivate::finishAnswer(QNetworkReply *iReply)
{
    if (answer)
        answer->take();
    if (iReply->error() != QNetworkReply::NoError || (answer && !answer->refusal().isEmpty()))
        return failureOf(iReply);
    // A redirect is no error to the network layer, and no answer of the service either.
    const QString status = THttpWire::statusRefusal(iReply);
    if (!status.isEmpty() || !answer)
        return status;
    return THttpWire::lengthRefusal(iReply, answer->bytes().size());
}

// No bytes waiting counts as success; on false the current file has already failed and the caller
// is expected to abort the reply.
bool TNetworkFileIoPrivate::writeDownload(QNetworkReply *iReply)
{
    if (iReply->bytesAvailable() <= 0)
        return true;
    // An encoding that was not asked for may be inflating without bound; not a byte of it is kept.
    const QString refusal = THttpWire::encodingRefusal(iReply);
    if (!refusal.isEmpty()) {
        failCurrent(refusal);
        return false;
    }
    if (!sink->write(THttpWire::readAvailable(iReply))) {
        failCurrent(QStringLiteral("can not write file %1 ! %2").arg(sink->path(), sink->errorString()));
        return false;
    }
    return true;
}

// Callers test this before they touch the busy flag, so the running call keeps its flag.
bool TNetworkFileIoPrivate::refuseWhileBusy(TError *oErr) const
{
    // Every step of a call lives in this object, so a second call from a
    // notice of the first would take over its replies, files and result.
    if (!busy)
        return false;
    if (oErr)
        oErr->setError(QStringLiteral("A transfer is already running!"), QStringLiteral("Error"));
    return true;
}

// Each reply gets a fresh stall watch using transferTimeout. Only queries and uploads keep their
// body, capped at maxReplySize; a download's bytes go to the sink instead.
void TNetworkFileIoPrivate::watch(QNetworkReply *iReply, bool iKeepAnswer)
{
    Q_Q(TNetworkFileIo);
    stall.reset(new TStallWatch(iReply, transferTimeout));
    answer.reset(iKeepAnswer ? new TReplyBuffer(iReply, maxReplySize) : nullptr);
    if (!iKeepAnswer)
        return;
    // The answer is gathered as it arrives so that its size is known before it is held.
    QObject::connect(iReply, &QNetworkReply::readyRead, q, [this, iReply]() {
        // By the time this runs the buffer may belong to a newer reply, so bytes are taken only
        // while this reply is still the query or the upload.
        if (answer && (iReply == queryReply || iReply == uploadReply))
            answer->take();
    });
}

TNetworkFileIo::TNetworkFileIo(QObject *iParent)
    : QObject(iParent)
    , d(new TNetworkFileIoPrivate(this))
{}

TNetworkFileIo::~TNetworkFileIo()
{
    // Replies still running go with their managers; their last notices must
    // not reach an object that is being destroyed.
    for (QNetworkAccessManager *manager :
         findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly)) {
        manager->disconnect(this);
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
            reply->disconnect(this);
        // Deleting the manager takes its remaining replies with it.
        delete manager;
    }
    // Any download not yet committed is dropped last, once its reply can no longer write to it.
    d->sink.reset();
}

// An empty server keeps the previous settings. Each accepted server gets a new manager as a child
// of this object, whose finished and sslErrors signals drive the query step.
void TNetworkFileIo::setConnectParameter(const QVariant &iServer, TError *oErr)
{
    Q_UNUSED(oErr)
    const QString server = iServer.toString();
    if (server.isEmpty())
        return;
    d->server = server;
    d->manager = new TFramedAccessManager(this);
    connect(d->manager, &QNetworkAccessManager::finished, this, &TNetworkFileIo::onFinished);
    connect(d->manager, &QNetworkAccessManager::sslErrors, this, &TNetworkFileIo::onSslErrors);
}

// uploadFiles may later replace uploadDir with its own folder, which then stays for later uploads.
void TNetworkFileIo::setServerDir(const QString &iDir)
{
    d->serverDir = iDir;
    d->uploadDir = iDir;
}

// Keys are file names relative to iLocalDir, values their expected MD5. Returns the local paths
// that are good after the call; names that are refused, missing on the service or failed are
// reported through oErr.
QStringList TNetworkFileIo::downloadFiles(const QVariantMap &iFileMap, const QString &iLocalDir, TError *oErr)
{
    if (d->refuseWhileBusy(oErr))
        return QStringList();
    // The flag goes back to false on every return below.
    const QScopedValueRollback<bool> busy(d->busy, true);
    if (iFileMap.isEmpty()) {
        if (oErr)
            oErr->setError(QStringLiteral("File info is invalid!"));
        return QStringList();
    }
    if (!d->manager) {
        if (oErr)
            oErr->setError(QStringLiteral("File server is not set!"), QStringLiteral("Error"));
        return QStringList();
    }

    d->resetTransfer();
    d->localDir = iLocalDir;
    d->queryDir = d->serverDir;
    int index = 0;
    QStringList refused;
    // A QVariantMap iterates in key order; index counts only the accepted names.
    for (auto it = iFileMap.cbegin(); it != iFileMap.cend(); ++it) {
        // The map's names come from elsewhere: one that is absolute or climbs
        // out with ".." would be written wherever it points.
        const QString clean = QDir::cleanPath(it.key());
        // Checked on the cleaned path: "a/../../x" cleans to "../x" and is refused, while "a/../b"
        // cleans to "b" and is kept.
        if (it.key().isEmpty() || QDir::isAbsolutePath(it.key()) || clean == QLatin1String("..")
            || clean.startsWith(QLatin1String("../"))) {
            refused.append(QStringLiteral("[%1] the name leaves the local folder").arg(it.key()));
            continue;
        }
        TNetworkFileRecord record;
        record.name = it.key();
        record.md5 = it.value().toString();
        record.index = index++;
        d->files.append(record);
    }

    // Refused names open the failure list so they are reported with the download failures.
    d->failures = refused;
    if (d->files.isEmpty()) {
        if (oErr)
            oErr->setError(QStringLiteral("download failed: %1").arg(refused.join(QStringLiteral("; "))),
                           QStringLiteral("Error"));
        return QStringList();
    }

    // Local copies are checked first so that the service is only asked about digests whose copies
    // are out of step.
    localMd5Check();
    serverMd5Check();
    d->runStep();
    // A stopped call returns nothing, not even the copies already in step.
    if (d->stopped)
        return QStringList();

    QStringList result;
    if (!d->queryError.isEmpty()) {
        // Without the service's answer only the copies already in step are known to be good.
        for (const TNetworkFileRecord &record : qAsConst(d->files)) {
            if (record.upToDate)
                result.append(d->localDir + record.name);
        }
        if (oErr) {
            QString text = d->queryError;
            if (!refused.isEmpty())
                text += QStringLiteral("; download failed: %1").arg(refused.join(QStringLiteral("; ")));
            oErr->setError(text, QStringLiteral("Error"));
        }
        return result;
    }

    // fileCount is the number of downloads to come, reported with fileNumber in processInfo.
    for (const TNetworkFileRecord &record : qAsConst(d->files)) {
        if (record.onServer && !record.upToDate)
            ++d->fileCount;
    }
    for (const TNetworkFileRecord &record : qAsConst(d->files)) {
        d->current = record;
        if (record.onServer && !record.upToDate) {
            ++d->fileNumber;
            downloadFile(record.name, record.md5);
            d->runStep();
            if (d->stopped)
                return result;
        }
        // A record is listed unless its download failed and set index -1.
        if (d->current.index != -1)
            result.append(d->localDir + record.name);
    }
    if (!d->failures.isEmpty() && oErr)
        oErr->setError(QStringLiteral("download failed: %1").arg(d->failures.join(QStringLiteral("; "))),
                       QStringLiteral("Error"));
    return result;
}

// Returns the paths that could not be uploaded: the whole list when busy or without a server,
// otherwise those whose upload failed. Files whose digest the service already holds are skipped. A
// failed check leaves no record marked as held, so every file is then sent and the check's error
// is still reported.
QStringList TNetworkFileIo::uploadFiles(const QStringList &iFileList, const QString &iDir, TError *oErr)
{
    if (d->refuseWhileBusy(oErr))
        return iFileList;
    const QScopedValueRollback<bool> busy(d->busy, true);
    if (!iDir.isEmpty())
        d->uploadDir = iDir;
    if (!d->manager) {
        if (oErr)
            oErr->setError(QStringLiteral("File server is not set!"), QStringLiteral("Error"));
        return iFileList;
    }

    d->resetTransfer();
    d->uploadResult.clear();
    d->queryDir = d->uploadDir;
    for (int i = 0; i < iFileList.size(); ++i) {
        TNetworkFileRecord record;
        record.name = iFileList.at(i);
        record.md5 = TFileIo::getFileMd5(record.name);
        record.index = i;
        d->files.append(record);
    }

    serverMd5Check();
    d->runStep();
    if (d->stopped)
        return d->uploadResult;

    for (const TNetworkFileRecord &record : qAsConst(d->files)) {
        if (!record.onServer)
            ++d->fileCount;
    }
    for (const TNetworkFileRecord &record : qAsConst(d->files)) {
        if (record.onServer)
            continue;
        ++d->fileNumber;
        d->current = record;
        uploadFile(record.name, record.md5);
        // A file that could not be opened made no request, so there is no step to wait for.
        if (d->uploadStarted)
            d->runStep();
        if (d->current.index == -1)
            d->uploadResult.append(record.name);
        // Stopping ends the loop only after the current file has been judged and recorded.
        if (d->stopped)
            break;
    }

    if (oErr) {
        QStringList texts;
        if (!d->queryError.isEmpty())
            texts.append(d->queryError);
        if (!d->failures.isEmpty())
            texts.append(QStringLiteral("upload failed: %1").arg(d->failures.join(QStringLiteral("; "))));
        // oErr is set only when an upload failed or the check itself failed.
        if (!d->uploadResult.isEmpty() || !d->queryError.isEmpty())
            oErr->setError(texts.join(QStringLiteral("; ")), QStringLiteral("Error"));
    }
    return d->uploadResult;
}

// Applies to replies started after the call, since watch() reads it for each new reply.
void TNetworkFileIo::setMaxReplySize(qint64 iBytes) { d->maxReplySize = iBytes; }

void TNetworkFileIo::setTransferTimeout(int iMsec) { d->transferTimeout = iMsec; }

// May be called from a handler while a call waits in runStep; the stopped flag makes the waiting
// call return early, and endStep ends the wait even if no reply was running.
void TNetworkFileIo::stop()
{
    d->stopped = true;
    // Aborting finishes the reply at once; its notice discards a partial download.
    for (QNetworkReply *reply : {d->queryReply.data(), d->downloadReply.data(), d->uploadReply.data()}) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    d->endStep();
}

void TNetworkFileIo::localMd5Check()
{
    // Digests are compared without regard to case.
    for (TNetworkFileRecord &record : d->files)
        record.upToDate = TFileIo::getFileMd5(d->localDir + record.name).compare(record.md5, Qt::CaseInsensitive) == 0;
}

void TNetworkFileIo::serverMd5Check()
{
    // Posts {"dir": queryDir, "md5": [...]} holding only the digests of records not yet in step;
    // onFinished reads the answer.
    d->phase = TNetworkFileIoPrivate::Checking;
    QStringList digests;
    for (const TNetworkFileRecord &record : qAsConst(d->files)) {
        if (!record.upToDate)
            digests.append(record.md5);
    }
    QJsonObject body;
    body.insert(QStringLiteral("dir"), d->queryDir);
    body.insert(QStringLiteral("md5"), QJsonArray::fromStringList(digests));

    const QUrl url = d->serviceUrl(QStringLiteral("/system/getFileExists"), {});
    VEK_LOG(TLogger::maskUrl(url), "debug", 5);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=utf8"));
    THttpWire::askForIdentity(request);
    d->beginStep();
    QNetworkReply *reply = d->manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    d->queryReply = reply;
    d->watch(reply, true);
}

// The manager reports every reply it finishes, downloads and uploads included; only the running
// query is handled here, and a stopped one has already been cleared.
void TNetworkFileIo::onFinished(QNetworkReply *iReply)
{
    // Transfers end in onDownFinished; a query that was stopped has already ended its step.
    if (!iReply || iReply != d->queryReply)
        return;
    d->queryReply = nullptr;
    iReply->deleteLater();

    const QString reason = d->finishAnswer(iReply);
    // The bytes are taken after finishAnswer so that the last chunk is included.
    const QByteArray bytes = d->answer ? d->answer->takeBytes() : QByteArray();
    if (!reason.isEmpty()) {
        d->queryError = QStringLiteral("check files on server failed: %1").arg(reason);
        VEK_LOG(d->queryError, "error", 0);
    } else if (d->phase == TNetworkFileIoPrivate::Checking) {
        const QVariant parsed = TDataParse::jsonStr2Variant(QString::fromUtf8(bytes));
        const QVariant data = parsed.toMap().value(QStringLiteral("data"));
        // The expected answer is {"data": {digest: bool}}; any other shape fails the whole check.
        if (parsed.type() != QVariant::Map || data.type() != QVariant::Map) {
            d->queryError = QStringLiteral("check files on server failed: unexpected answer");
        } else {
            // The service may spell a digest in either case.
            const QVariantMap present = data.toMap();
            QHash<QString, bool> held;
            for (auto it = present.cbegin(); it != present.cend(); ++it)
                held.insert(it.key().toLower(), it.value().toBool());
            // Every record with a digest the service holds is marked, not only the first.
            for (TNetworkFileRecord &record : d->files) {
                // Example: the service answers {"ABC": true} and a record holds "abc", so the
                // lowered keys match and onServer becomes true.
                auto it = held.constFind(record.md5.toLower());
                if (it != held.cend())
                    record.onServer = it.value();
            }
        }
    }
    // Reached on success and failure alike, so runStep always returns.
    d->endStep();
}

void TNetworkFileIo::downloadFile(const QString &iName, const QString &iMd5)
{
    d->phase = TNetworkFileIoPrivate::Downloading;
    const QUrl url = d->serviceUrl(QStringLiteral("/system/downloadFile"), {{QStringLiteral("dir"), d->serverDir},
                                                                            {QStringLiteral("md5"), iMd5},
                                                                            {QStringLiteral("filename"), iName}});
    VEK_LOG(TLogger::maskUrl(url), "debug", 5);

    // The download goes through a sink; a file that cannot be opened fails at once without any
    // request.
    d->sink.reset(new TDownloadSink);
    if (!d->sink->open(d->localDir + iName)) {
        d->failCurrent(QStringLiteral("can not write file %1 ! %2").arg(d->localDir + iName, d->sink->errorString()));
        d->sink.reset();
        return;
    }

    QNetworkRequest request(url);
    THttpWire::askForIdentity(request);
    QNetworkReply *reply = d->manager->get(request);
    THttpWire::capReadBuffer(reply);
    d->downloadReply = reply;
    d->watch(reply, false);
    d->beginStep();
    // Connecting after get() still catches every notice, since the reply reports from the event
    // loop that runStep runs.
    connect(reply, &QNetworkReply::downloadProgress, this, &TNetworkFileIo::onProcess);
    connect(reply, &QNetworkReply::readyRead, this, &TNetworkFileIo::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &TNetworkFileIo::onDownFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &TNetworkFileIo::onReplyError);
}

void TNetworkFileIo::uploadFile(const QString &iPath, const QString &iMd5)
{
    // The file is streamed as the body; the service's answer is kept to log it and to judge the
    // upload.
    d->phase = TNetworkFileIoPrivate::Uploading;
    const QUrl url = d->serviceUrl(QStringLiteral("/system/uploadFile"),
                                   {{QStringLiteral("dir"), d->uploadDir}, {QStringLiteral("md5"), iMd5}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    THttpWire::askForIdentity(request);
    VEK_LOG(TLogger::maskUrl(url), "debug", 5);

    auto *file = new QFile(iPath);
    if (!file->open(QIODevice::ReadOnly)) {
        d->uploadStarted = false;
        VEK_LOG(QStringLiteral("Upload:File open falied!"), "debug", 5);
        d->failCurrent(QStringLiteral("open file %1 failed, error : %2").arg(iPath, file->errorString()));
        delete file;
        return;
    }
    d->uploadStarted = true;
    // Streamed from disk; the file lives as long as the reply that reads it.
    QNetworkReply *reply = d->manager->post(request, file);
    // Parented to the reply, the file is freed with it when the reply's deleteLater runs.
    file->setParent(reply);
    d->uploadReply = reply;
    d->watch(reply, true);
    d->beginStep();
    connect(reply, &QNetworkReply::errorOccurred, this, &TNetworkFileIo::onReplyError);
    connect(reply, &QNetworkReply::uploadProgress, this, &TNetworkFileIo::onProcess);
    connect(reply, &QNetworkReply::finished, this, &TNetworkFileIo::onDownFinished);
}

// Writes each chunk as it arrives; a failed write aborts the reply, whose finish notice then ends
// the step.
void TNetworkFileIo::onReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != d->downloadReply || !d->sink)
        return;
    if (!d->writeDownload(reply))
        reply->abort();
}

// Shared finish handler for downloads and uploads; clearing the reply pointer first makes later
// notices from it count as stale.
void TNetworkFileIo::onDownFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!d->isCurrent(reply))
        return;

    if (reply == d->downloadReply) {
        d->downloadReply = nullptr;
        // Bytes still buffered at the finish are written before the file is judged.
        if (d->sink && d->current.index != -1)
            d->writeDownload(reply);
        if (d->current.index != -1) {
            const QString rejection = d->sink->rejection(reply, d->current.md5);
            // Judged in order: a clean finish while a stop is pending counts as stopped, then the
            // sink's rejection against the expected digest, then the commit that replaces the old
            // file.
            if (reply->error() == QNetworkReply::NoError && d->stopped)
                d->failCurrent(QStringLiteral("stopped"));
            else if (!rejection.isEmpty())
                d->failCurrent(rejection);
            else if (!d->sink->commit())
                d->failCurrent(QStringLiteral("file %1 alrealy exists and can not be replaced! %2")
                                       .arg(d->sink->path(), d->sink->errorString()));
        }
        // Anything not committed above is discarded here; the old file stays.
        d->sink.reset();
    } else {
        d->uploadReply = nullptr;
        // An upload fails on a network error, a refusal from the answer buffer or a bad status; a
        // body that came back is only logged.
        const QString failure = d->finishAnswer(reply);
        const QByteArray answer = d->answer ? d->answer->takeBytes() : QByteArray();
        if (!answer.isEmpty())
            VEK_LOG(QString::fromUtf8(answer), "debug", 5);
        if (!failure.isEmpty())
            d->failCurrent(failure);
    }
    reply->deleteLater();
    d->endStep();
}

// Fails the file at once with the best reason; the finish notice follows and ends the step, and
// failCurrent's guard keeps the record to one message.
void TNetworkFileIo::onReplyError(QNetworkReply::NetworkError iCode)
{
    Q_UNUSED(iCode)
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!d->isCurrent(reply))
        return;
    VEK_LOG(QStringLiteral("onReplyError"), "error", 0);
    const QString failure = d->failureOf(reply);
    VEK_LOG(failure, "debug", 5);
    d->failCurrent(failure);
}

void TNetworkFileIo::onSslErrors(QNetworkReply *iReply, const QList<QSslError> &iErrors)
{
    Q_UNUSED(iErrors)
    // Not ignored: the request fails and its finish notice ends the wait.
    if (iReply)
        VEK_LOG(THttpWire::errorText(iReply), "debug", 5);
}

// Byte progress goes out with the file's place in the run, e.g. fileNumber 3 and fileCount 5 for
// the third of five transfers.
void TNetworkFileIo::onProcess(qint64 iBytesDone, qint64 iBytesTotal)
{
    if (!d->isCurrent(qobject_cast<QNetworkReply *>(sender())))
        return;
    Q_EMIT processInfo(iBytesDone, iBytesTotal, d->fileNumber, d->fileCount);
}

// Returns a compact JSON array, e.g. ["a","b"] for the list a, b.
QString TNetworkFileIo::listTranslateString(const QStringList &iList)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(iList)).toJson(QJsonDocument::Compact));
}
