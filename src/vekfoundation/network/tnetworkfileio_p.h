#ifndef TNETWORKFILEIO_P_H
#define TNETWORKFILEIO_P_H

#include "thttprequest.h"
#include "thttpwire_p.h"
#include "tnetworkfileio.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>

struct TNetworkFileRecord
{
    QString name; // download: relative to the local folder; upload: the path as passed
    QString md5;
    bool onServer = false;
    bool upToDate = false; // the local copy has the expected digest
    int index = -1;        // position in the input; -1 when none is current or its transfer failed
};

class TNetworkFileIoPrivate
{
    Q_DECLARE_PUBLIC(TNetworkFileIo)
public:
    enum Phase { Idle = 0, Downloading = 1, Checking = 2, Uploading = 3 };

    explicit TNetworkFileIoPrivate(TNetworkFileIo *qptr)
        : q_ptr(qptr)
    {}

    // Every request ends exactly one wait: beginStep() before it is sent,
    // endStep() once from whichever notice finishes it.
    void beginStep() { stepDone = false; }
    void endStep();
    void runStep();

    QUrl serviceUrl(const QString &iPath, const THttpWire::QueryItems &iQuery) const;
    void resetTransfer();
    void failCurrent(const QString &iText);
    bool isCurrent(QNetworkReply *iReply) const;
    //! Why the reply failed: no progress for too long, an answer refused while
    //! it arrived, or the network layer's error (without the URL's password).
    QString failureOf(QNetworkReply *iReply) const;
    //! Takes the last bytes of a finished existence query or upload; why its
    //! answer is of no use, or an empty text.
    QString finishAnswer(QNetworkReply *iReply);
    //! Watches a request that has just been sent; its answer is gathered in
    //! memory when iKeepAnswer is set.
    void watch(QNetworkReply *iReply, bool iKeepAnswer);
    //! Writes what the current download has brought to its file; false, with
    //! the file failed, when it came encoded or could not be written.
    bool writeDownload(QNetworkReply *iReply);
    //! Whether a call must be refused because another one runs; fills oErr then.
    bool refuseWhileBusy(TError *oErr) const;

    QNetworkAccessManager *manager = nullptr;
    QPointer<QNetworkReply> downloadReply;
    QPointer<QNetworkReply> uploadReply;
    int fileNumber = -1;
    int fileCount = 0;
    QString localDir;
    QString server;
    QString serverDir;
    QString uploadDir;
    QStringList uploadResult;
    int phase = Idle;
    QList<TNetworkFileRecord> files;
    TNetworkFileRecord current;
    bool uploadStarted = false;
    bool stopped = false;
    bool busy = false; // a download or upload call is running

    QPointer<QNetworkReply> queryReply;
    QString queryDir;     // the directory the existence query names
    QString queryError;   // why the last existence query gave no usable answer
    qint64 maxReplySize = THttpRequest::DefaultMaxReplySize;
    int transferTimeout = THttpRequest::DefaultTransferTimeout;
    // Of the last request sent; replaced by the next one, never from within a
    // notice of the reply they watch (their own abort sends such notices).
    std::unique_ptr<TStallWatch> stall;
    std::unique_ptr<TReplyBuffer> answer; // of an existence query or an upload
    QStringList failures; // one text per failed transfer of the running call
    std::unique_ptr<TDownloadSink> sink;
    bool stepDone = true;
    TNetworkFileIo *q_ptr;
};

#endif // TNETWORKFILEIO_P_H
