#ifndef VEKPDTSERVERCORE_P_H
#define VEKPDTSERVERCORE_P_H

#include "vekpdtservercore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QVariantMap>

class QSqlDatabase;
class QTimer;

class VekPdtServerCrontab;
class VekPdtServerProcess;

class VekPdtServerCorePrivate
{
    Q_DECLARE_PUBLIC(VekPdtServerCore)

public:
    explicit VekPdtServerCorePrivate(VekPdtServerCore *iQ);

    //! Disconnects the schedule thread, stops it, waits for its loop to end and deletes it.
    void dropCrontab();
    //! The 18 keys every run of iTask gets.
    QVariantMap baseProcessArgv(const QVariantMap &iTask);
    //! Marks iUser busy and adds its seven cam keys to ioArgv.
    void lendCamInterface(const QString &iUser, QVariantMap &ioArgv);
    //! A run of iArgv, not started, with every file it needs on disk: its
    //! record (with the transaction iClaimXid of its claim, when known), its
    //! end mark with the keeper's room reserved, its argument file (and CAM
    //! scripts). Null when one cannot be written, with nothing left behind
    //! and the file and the cause in oFailure.
    VekPdtServerProcess *prepareRun(const QVariantMap &iArgv, const QVariant &iClaimXid, QString *oFailure);
    //! Undoes prepareRun for a run that does not start: its files go, its
    //! CAM interface is free again.
    void dropPreparedRun(VekPdtServerProcess *iProcess);
    //! The server's id of the transaction open on iDatabase, where it has
    //! one to ask about later (PostgreSQL); invalid elsewhere.
    static QVariant transactionId(const QSqlDatabase &iDatabase);
    //! Whether the claim made in transaction iClaimXid was committed; true
    //! when that cannot be told.
    bool isClaimCommitted(const QVariant &iClaimXid);
    //! Starts a prepared run.
    void startProcess(VekPdtServerProcess *iProcess);
    //! Whether a run of task iTaskId is still going.
    bool isTaskRunning(int iTaskId) const;
    //! The run's bookkeeping once its thread ended: forgets it, gives its CAM
    //! interface back, gives its claimed request back when the run did not
    //! end by itself, and removes its run record.
    void finishRun(VekPdtServerProcess *iProcess);
    //! The id of the tooling request the run was started for, if any.
    static QVariant claimedRequest(const QVariantMap &iArgv);
    //! Marks request iRequestId untaken again (service_flag 1), iWhy saying
    //! why in the log, waiting at most iLockWaitMs for a lock; false when the
    //! statement failed or was not tried.
    bool giveBackRequest(const QVariant &iRequestId, int iTaskId, const QString &iWhy, qint64 iLockWaitMs);
    //! Keeps request iRequestId to be given back later: noted in the run
    //! record iRecord (made when empty), so that it is not lost when this
    //! service ends first, and tried again while the service runs.
    void keepForGiveBack(const QVariant &iRequestId, int iTaskId, const QString &iRecord, const QString &iWhy);
    //! Tries the requests kept for a give-back again.
    void retryGiveBacks();
    //! Removes a run record with the run's end mark; one that cannot be
    //! removed is named in the log (a later start would read it again).
    static void removeRunRecord(const QString &iRecord);
    //! Why the run record iRecord could not be removed now (its folder
    //! cannot be written); empty when it can, or when there is none.
    static QString stuckRecord(const QString &iRecord);
    //! Whether a request may go back now: not while its run record would
    //! stay behind, for a later start would read it and give the request
    //! back again, after another run may have done it. Named once.
    static bool mayGiveBack(const QVariant &iRequestId, int iTaskId, const QString &iRecord);
    //! Bounds the waits for locks, and the time, of the statements the
    //! service runs next on iDatabase: a few seconds (iLockWaitMs at most
    //! for locks, when not negative), and at stop or start no more than what
    //! is left of stopDeadline.
    void boundStatements(const QSqlDatabase &iDatabase, qint64 iLockWaitMs = -1);
    //! The lock clause that makes the claim pass over requests other
    //! sessions have locked, where the server has one; empty elsewhere.
    QString claimLockClause(const QSqlDatabase &iDatabase);
    //! Accounts for the runs whose threads have ended, at stop.
    void settleEndedRuns();

    QString tempPath;
    QVariantMap config;
    int serviceId = 0;
    VekPdtServerCrontab *crontab = nullptr;
    QMap<int, QVariantMap> tasks;
    QMap<QString, QVariantMap> camInterfaces;
    QMap<QString, bool> camBusy;
    QString scriptBufferDir;
    QVariantMap taskDbArgs;
    QHash<VekPdtServerProcess *, bool> runningProcesses;
    //! Run record file of each running run.
    QHash<VekPdtServerProcess *, QString> runRecords;
    //! Runs the service ended at shutdown.
    QSet<VekPdtServerProcess *> forcedRuns;
    //! Runs whose threads have ended (told from those threads), each once
    //! on runEnded: the stop waits on it, not on one thread after another.
    QMutex endedMutex;
    QSet<VekPdtServerProcess *> endedRuns;
    QSemaphore runEnded;
    //! Requests whose give-back failed, with their run records.
    struct KeptRequest
    {
        QVariant requestId;
        int taskId = 0;
        QString record;
        QString why;
    };
    QList<KeptRequest> keptRequests;
    QTimer *giveBackTimer = nullptr;
    //! Set when the service stops: its own statements give up then.
    QDeadlineTimer stopDeadline {QDeadlineTimer::Forever};
    //! Whether the server can pass over locked rows (-1: not known yet).
    int serverSkipsLocked = -1;
    //! When this process started, telling its run records from those of an
    //! earlier process with the same number.
    qint64 serviceStartTime = 0;
    //! When initServiceInfo() began: the first loadTask() after it reckons
    //! its calendar times from there, over what the start waited for.
    QDateTime startedAt;
    VekPdtServerCore *q_ptr;
};

#endif // VEKPDTSERVERCORE_P_H
