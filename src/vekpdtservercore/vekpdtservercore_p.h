#ifndef VEKPDTSERVERCORE_P_H
#define VEKPDTSERVERCORE_P_H

#include "vekpdtservercore.h"
#include "vekpdtserverrunledger_p.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class QSqlDatabase;
class QTimer;
class TSqlQueryV2;

class VekPdtServerCrontab;
class VekPdtServerProcess;

class VekPdtServerCorePrivate
{
    Q_DECLARE_PUBLIC(VekPdtServerCore)

public:
    explicit VekPdtServerCorePrivate(VekPdtServerCore *iQ);

    //! Disconnects the schedule thread, stops it, waits for its loop to end and deletes it.
    void dropCrontab();
    //! A new schedule on the memory in the temporary folder, reckoning
    //! calendar times from iSince (invalid: from its registrations).
    VekPdtServerCrontab *openSchedule(const QDateTime &iSince);
    //! The 18 keys every run of iTask gets.
    QVariantMap baseProcessArgv(const QVariantMap &iTask);
    //! Marks iUser busy and adds its seven cam keys to ioArgv.
    void lendCamInterface(const QString &iUser, QVariantMap &ioArgv);
    using Ledger = QSharedPointer<VekPdtServerRunLedger>;

    //! A run of iArgv, not started, with every file it needs on disk: its
    //! ledger (record and end mark with the room reserved), its argument
    //! file (and CAM scripts). Null when one cannot be written, with nothing
    //! left behind and the file and the cause in oFailure.
    VekPdtServerProcess *prepareRun(const QVariantMap &iArgv, QString *oFailure);
    //! Undoes prepareRun for a run that does not start: its files go, its
    //! CAM interface is free again.
    void dropPreparedRun(VekPdtServerProcess *iProcess);
    //! Claims at most iLimit requests for task iTaskId (lending each one of
    //! iFree when it is not empty) and prepares their runs; the runs whose
    //! claim committed, with their rows in the run table.
    QList<VekPdtServerProcess *> claimRuns(int iTaskId, const QVariantMap &iTask, const QVariantMap &iBase,
                                           QStringList iFree, int iLimit);
    //! The ids of the claim, read in the open transaction of ioQuery; the
    //! statement last run in oStatement.
    QStringList selectClaimIds(TSqlQueryV2 &ioQuery, const QString &iFilter, int iLimit, QString *oStatement);
    //! Marks the requests iIds (literals, locked by the claim's selection)
    //! taken in the open transaction of ioQuery; their rows, decoded. The
    //! statement last run in oStatement.
    static QVariantList takeRequests(TSqlQueryV2 &ioQuery, const QStringList &iIds, QString *oStatement);
    //! Prepares and starts the one run of a "crontab" task.
    void startCrontabRun(int iTaskId, const QVariantMap &iBase, bool iLinkCam);
    //! Makes sure the run table is there (made when missing) and may be
    //! read and written; false, logged when iLog with the error that
    //! applies and where to look, when it is not.
    bool ensureRunTable(bool iLog);
    //! Whether task iTaskId may claim now: not while the run table is
    //! missing or may not be used (tried again every few seconds, and said
    //! in the log).
    bool mayClaim(int iTaskId);
    //! iRequestId as a literal of iDatabase's dialect.
    static QString requestIdText(const QVariant &iRequestId, const QSqlDatabase &iDatabase);
    //! Starts a prepared run.
    void startProcess(VekPdtServerProcess *iProcess);
    //! Whether a run of task iTaskId is still going.
    bool isTaskRunning(int iTaskId) const;
    //! The run's bookkeeping once its thread ended: forgets it, gives its CAM
    //! interface back, and settles its ledger by the recovery table.
    void finishRun(VekPdtServerProcess *iProcess);
    //! The id of the tooling request the run was started for, if any.
    static QVariant claimedRequest(const QVariantMap &iArgv);

    //! What settle() needs to know of a run besides its ledger.
    struct Settlement
    {
        QVariant requestId;
        int taskId = 0;
        //! Why a give-back happens, for the log.
        QString why;
        //! The run of a stopped service.
        bool left = false;
        //! A record of an earlier version of the service: its request has
        //! no row in the run table.
        bool legacy = false;
        //! How its keeper noted the run's end, for the log.
        QString endNote;
    };
    //! What the recovery table decides for iSeen, the row named in the log
    //! at the debug level.
    VekPdtServerRunLedger::Action decideRun(const VekPdtServerRunLedger::Observation &iSeen, const Ledger &iLedger,
                                            int iTaskId);
    //! Does what the recovery table decided for a run that is over, and
    //! says so in the log where it matters.
    void settle(const Ledger &iLedger, VekPdtServerRunLedger::Action iAction, const Settlement &iRun);
    //! Notes the run settled and removes the ledger's files; one that stays
    //! is removed later.
    void settleLedger(const Ledger &iLedger);
    //! The give-back of a run's request: its row leaves the run table and
    //! the request goes back in one transaction (for a legacy run the
    //! request alone, when it is still taken), waiting at most iLockWaitMs
    //! for a lock; false when it did not happen (the ledger then owes it).
    bool giveBack(const Ledger &iLedger, const Settlement &iRun, qint64 iLockWaitMs);
    //! Keeps request iRequestId to be given back later: its ledger notes it
    //! owed, and it is tried again while the service runs.
    void keepForGiveBack(const Ledger &iLedger, const Settlement &iRun);
    //! A request that stays taken: its run's row leaves the run table soon,
    //! with those of other runs, and then its ledger goes.
    void keepRequest(const Ledger &iLedger, const Settlement &iRun);
    //! Removes the rows of the runs kept since, in one statement, waiting
    //! at most iLockWaitMs for a lock; what fails is tried again later.
    void flushKeptRows(qint64 iLockWaitMs);
    //! Tries the requests kept for a give-back again, the rows of kept runs,
    //! and removes the files of settled runs that stayed.
    void retryGiveBacks();
    void startRetryTimer();
    //! Bounds the waits for locks, and the time, of the statements the
    //! service runs next on iDatabase: a few seconds (iLockWaitMs at most
    //! for locks, when not negative), and at stop or start no more than what
    //! is left of stopDeadline.
    void boundStatements(const QSqlDatabase &iDatabase, qint64 iLockWaitMs = -1);
    //! The lock clause that makes the claim pass over requests other
    //! sessions have locked, where the server has one; on MySQL servers
    //! without it one that locks all the same; empty elsewhere.
    QString claimLockClause(const QSqlDatabase &iDatabase);
    //! Accounts for the runs whose threads have ended, at stop.
    void settleEndedRuns();

    //! A run a stopped service left, with its keeper and group while they go.
    struct LeftRun
    {
        Ledger ledger;
        int taskId = 0;
        QVariant requestId;
        qint64 group = 0;
        qint64 groupStart = 0;
        qint64 keeper = 0;
        qint64 keeperStart = 0;
        //! Its group lived on while its keeper was gone.
        bool outlived = false;
        //! This start ended its group while its program still lived.
        bool cut = false;
        //! Its run's row in the run table.
        VekPdtServerRunLedger::Row tableRow = VekPdtServerRunLedger::Row::Unknown;
        //! The row of the recovery table last said of it while it went.
        int row = -1;
        //! Its end mark once it is over, read once.
        VekPdtServerRunLedger::Mark mark;
        //! The mark read when it was found is what it says for good.
        bool markFinal = false;
        //! Why its record cannot be read; empty when it was read.
        QString unreadable;
    };
    //! The runs of services that are gone, from their ledgers.
    QList<LeftRun> findLeftRuns();
    //! Takes the left run's group and keeper while they live.
    void watchLeftRun(LeftRun &ioRun);
    static bool isLeftRunGoing(LeftRun &ioRun);
    static bool anyLeftRunGoing(QList<LeftRun> &ioLeft);
    //! Ends the left runs still going, all together: their keepers are
    //! continued and asked to stop, their groups get SIGTERM, then SIGKILL.
    void endLeftRuns(QList<LeftRun> &ioLeft);
    //! Whether a left run's row is to be read from the run table; sets what
    //! is known of it without (its mark read before).
    bool asksRunTable(LeftRun &ioRun) const;
    //! Reads the rows of the left runs in the run table, in few statements
    //! (their marks read before).
    void readLeftRows(QList<LeftRun> &ioLeft);
    //! What can be observed of a left run that is over.
    VekPdtServerRunLedger::Observation observeLeftRun(const LeftRun &iRun);
    //! Removes a left run's files and settles its request by the table.
    void settleLeftRun(LeftRun &ioRun);
    //! End marks whose records are gone.
    void removeOrphanMarks();
    //! Names, once at the start, the requests whose run's row in the run
    //! table names this service but whose run has no record in the folder
    //! (it was lost with the folder): they stay taken.
    void nameUnrecordedRequests();
    //! Left runs whose records cannot be read, named at this start.
    int unreadableRecords = 0;

    QString tempPath;
    QVariantMap config;
    int serviceId = 0;
    VekPdtServerCrontab *crontab = nullptr;
    QMap<int, QVariantMap> tasks;
    QMap<QString, QVariantMap> camInterfaces;
    QMap<QString, bool> camBusy;
    QString scriptBufferDir;
    //! What each script's buffer file holds (by script_name), to write it
    //! again when it is missing; failing while its lack is logged.
    struct ScriptBuffer
    {
        QByteArray bytes;
        bool failing = false;
    };
    QHash<QString, ScriptBuffer> scriptBuffers;
    //! True when the script buffer file of iTask is there or was written
    //! again now; otherwise its task may claim nothing and start no run,
    //! *oFailure says why and *oNewlyMissing whether its lack is news.
    bool haveScriptBuffer(const QVariantMap &iTask, QString *oFailure, bool *oNewlyMissing);
    QVariantMap taskDbArgs;
    QHash<VekPdtServerProcess *, bool> runningProcesses;
    //! The ledger of each run from its preparation to its end.
    QHash<VekPdtServerProcess *, Ledger> runLedgers;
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
        Ledger ledger;
        Settlement run;
    };
    QList<KeptRequest> keptRequests;
    //! Ledgers of settled runs whose files could not be removed yet.
    QList<Ledger> staleLedgers;
    //! Runs whose requests stay taken, whose rows are still in the run table.
    QList<Ledger> keptLedgers;
    QTimer *keptTimer = nullptr;
    //! Whether the run table is there and may be used; whether its rows may
    //! be read; when it was made at this start (the rows of earlier runs are
    //! then gone); whether this service found it or made it before (one made
    //! after that was gone meanwhile); when to try again to make it.
    bool runTableReady = false;
    bool runTableReadable = false;
    bool runTableMadeNow = false;
    bool runTableSeen = false;
    QDeadlineTimer runTableRetry {0};
    //! Set once the stop waited for the runs: it does so once.
    bool runsAwaited = false;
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
    //! setStartedAt().
    QDateTime hostStartedAt;
    //! The runs of calendar times, each with its time, until it is known
    //! whether their programs started.
    QHash<VekPdtServerProcess *, QDateTime> calendarRuns;
    //! The one rule for the time of a calendar run, whichever comes first,
    //! its end (iEnded: its thread has ended) or the stop's hand-over: once
    //! its program started, or never will, the run is forgotten here, and a
    //! run the stop kept from starting leaves its time to the next start.
    //! False while the run is still undecided.
    bool settleCalendarRun(VekPdtServerProcess *iRun, bool iEnded);
    //! At a stop, before the schedule retires: waits, within a bound, until
    //! every run of a calendar time has started its program or not, and
    //! settles each; one still undecided then is named and counted as
    //! started.
    void leaveUnstartedRuns();
#ifdef VEK_PDTSERVER_CRASH_POINTS
    //! The test-only builds' stop points (their environment names them).
    void stopAtRun();
    void takeInEndsFirst();
    void loadUntilStopped();
#endif
    VekPdtServerCore *q_ptr;
};

#endif // VEKPDTSERVERCORE_P_H
