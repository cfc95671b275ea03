#ifndef VEKPDTSERVERPROCESS_P_H
#define VEKPDTSERVERPROCESS_P_H

#include "vekpdtserverprocess.h"

#include "vekpdtserverrunledger_p.h"
#include "vekpdtserverutil_p.h"

#include <QMutex>

#include <functional>

class QProcess;

class VekPdtServerProcessPrivate
{
    Q_DECLARE_PUBLIC(VekPdtServerProcess)

public:
    explicit VekPdtServerProcessPrivate(VekPdtServerProcess *iQ);

    //! "0x" and the object's address, tying the log lines of one run together.
    QString threadId() const;
    //! Starts iProgram and waits for its end; a start failure is logged with its reason,
    //! and so is an end with a non-zero status or by a signal.
    void execute(const QString &iProgram, const QStringList &iArguments);

#ifdef Q_OS_UNIX
    //! A started keeper (or a program started without one).
    struct Spawned
    {
        bool kept = false;
        qint64 pid = 0;
        //! The read end of the program's error output, and the service's end
        //! of the keeper's socket; -1 when none.
        int errorFd = -1;
        int socketFd = -1;
    };
    //! Whether the run goes through the keeper (said once when it cannot).
    bool useKeeper() const;
    QString keeperPath() const;
    //! Spawns the keeper (or the program); 0 or the reason it did not start
    //! (ECANCELED: the service stops).
    int spawn(const QString &iProgram, const QStringList &iArguments, Spawned *ioRun);
    //! The keeper's start: takes the group it noted, lets the program go
    //! unless the service stops; 0 or why the program did not start.
    int keeperHandshake(Spawned *ioRun);
#ifdef VEK_PDTSERVER_CRASH_POINTS
    //! Test-only builds: a stop that reaches a run's keeper before the
    //! service hears of one (VEK_PDTSERVER_STOP_KEEPER_OF_TASK).
    void stopKeeperFirst(const Spawned *iRun) const;
#endif
    //! spawn() and keeperHandshake(); a run that did not start is logged and
    //! its descriptors closed.
    int start(const QString &iProgram, const QStringList &iArguments, Spawned *ioRun);
    void reportRefusedStart(const QString &iProgram, int iError, bool iKept) const;
    //! Waits for the group of a run whose keeper is gone; notes in the
    //! ledger when its program outlived the keeper.
    void awaitLostKeeper(const QString &iHow, int iErrorFd);
    //! Notes iWatch in the run's end mark unless a later one is noted.
    void noteWatch(VekPdtServerRunLedger::Watch iWatch);
    //! Settles how the run ended (the keeper's note first); true when the
    //! service ended it, so that its end is not reported as a failure.
    bool judgeEnd(bool iKeeperLost);
    void reportEnd(bool iQuiet, bool iKeeperLost, int iWaitError, int iStatus) const;
#endif

#ifdef Q_OS_UNIX
    //! Takes the program's error output from iFd until the program iPid ends
    //! (left unreaped) or closes its error output.
    void readErrorOutput(qint64 iPid, int iFd);
#endif
    //! Passes a chunk of the program's error output on to the service's own
    //! and keeps its end, at most errorTailSize bytes.
    void takeErrorOutput(const char *iData, qint64 iSize);
    //! The last non-empty line the program wrote to its error output, on one
    //! line and bounded; empty when it wrote none.
    QString lastErrorLine() const;
    //! Narrows [ioStart, ioEnd) of the error output to the script runner's
    //! last "ERROR:" line before it, for a JavaScript run.
    void scriptErrorLine(int *ioStart, int *ioEnd) const;
    //! Logs one error line for a run whose program iProgram could not be started.
    void reportFailedStart(const QString &iProgram, const QString &iReason) const;
    //! Logs one error line for a run that did not end well: iHow says how it ended.
    void reportFailedEnd(const QString &iHow) const;

    //! The end of the program's error output, enough for its last line.
    static constexpr int errorTailSize = 4096;
    QByteArray errorTail;
    //! Whether the program wrote more than errorTail holds.
    bool errorTailCut = false;
    bool forwardErrorOutput = true;

    // The started program, guarded by programMutex: the run thread writes
    // it, the service's thread reads it to end the program at shutdown.
    mutable QMutex programMutex;
    bool programStarted = false;
    qint64 programPid = 0;
    qint64 programGroup = 0;
    QProcess *runningProcess = nullptr;
    bool endRequested = false;
    //! Set when the program ended after endProgram() was asked for.
    bool endedByService = false;
    //! Set when a stop kept the program from starting.
    bool stoppedBeforeStart = false;

#ifdef Q_OS_UNIX
    //! Waits until process group iGroup has no member left (the service may
    //! end it meanwhile), taking the error output from iFd as it comes and
    //! calling iEachPoll twice a second; for a run whose keeper is gone.
    void awaitGroupEnd(qint64 iGroup, int iFd, const std::function<void()> &iEachPoll);
#endif

    //! Set once writeRunFiles has written the run's files.
    bool filesWritten = false;
    //! Where writeCamAuotRunFile puts its first failure instead of the log.
    QString *fileFailure = nullptr;
    //! The keeper was ended before it told how the program ended.
    bool endUnknown = false;
    qint64 keeperPid = 0;
    //! The run went through a keeper.
    bool usedKeeper = false;
    //! The keeper is gone while the run's group may live on; the program's
    //! start time (from the keeper's note) tells it from a later process.
    bool keeperGone = false;
    qint64 programStart = 0;
    //! What the service noted of the program after its keeper was gone.
    VekPdtServerRunLedger::Watch watch = VekPdtServerRunLedger::Watch::None;
    //! The run's end mark, open for the service's notes while the run goes.
    int markFd = -1;

    QString runRecordPath;
    //! Where the keeper notes that the run ended by itself.
    QString endMarkPath() const
    {
        return runRecordPath.isEmpty() ? QString() : VekPdtServerUtil::runEndMark(runRecordPath);
    }
    QVariantMap argv;
    QString argvFilePath;
    QString batFilePath;
    QString cshFilePath;
    VekPdtServerProcess *q_ptr;
};

#endif // VEKPDTSERVERPROCESS_P_H
