#include "vekpdtserverprocess.h"
#include "vekpdtserverprocess_p.h"

#include "vekpdtserverrunledger_p.h"
#include "vekpdtserverutil_p.h"

#include "tdataparse.h"
#include "terror.h"
#include "tfileio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QProcess>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
extern char **environ;
#endif

namespace {

QString argText(const QVariantMap &iArgv, const char *iKey) { return iArgv.value(QLatin1String(iKey)).toString(); }

// Writes a generated script: owner-only and executable, UTF-8 without a
// byte-order mark, lines ending in a line feed. A failure goes to
// oFailure when given, else to the log.
bool writeScriptFile(const QString &iPath, const QStringList &iLines, QString *oFailure)
{
    QByteArray bytes;
    for (const QString &line : iLines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    QString reason;
    if (VekPdtServerUtil::writePrivateFile(iPath, bytes, VekPdtServerUtil::privateScript, &reason))
        return true;
    const QString failure = QStringLiteral("write file [%1] failed: %2").arg(iPath, reason);
    if (oFailure) {
        if (oFailure->isEmpty())
            *oFailure = failure;
    } else {
        VEK_LOG(failure, "error", 0);
    }
    return false;
}

void removeIfExists(const QString &iPath)
{
    if (!iPath.isEmpty() && QFileInfo::exists(iPath))
        QFile::remove(iPath);
}

// The longest part of a run's last error line that goes into the log.
constexpr int maxErrorLine = 1000;

// How long the service must have lived on after it saw a keeper end while
// its program went on, before it notes that the program outlived it.
constexpr qint64 kOutlivedNoteDelayMs = 1000;

// A missing keeper is said once, not at every run.
std::atomic<bool> keeperMissingLogged {false};

#ifdef Q_OS_UNIX
// A pipe whose ends are close-on-exec from their creation: no other
// program started meanwhile may inherit them.
bool openErrorPipe(int oFds[2])
{
#ifdef Q_OS_LINUX
    return ::pipe2(oFds, O_CLOEXEC) == 0;
#else
    if (::pipe(oFds) != 0)
        return false;
    ::fcntl(oFds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(oFds[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
}

// Whether process iPid has ended (it stays unreaped). A program that is no
// child any more was reaped by the system (the host ignores SIGCHLD): it
// has ended too.
bool hasEnded(pid_t iPid)
{
    siginfo_t info {};
    int result = 0;
    do {
        result = ::waitid(P_PID, id_t(iPid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? info.si_pid != 0 : errno == ECHILD;
}
#endif

} // namespace

VekPdtServerProcessPrivate::VekPdtServerProcessPrivate(VekPdtServerProcess *iQ)
    : q_ptr(iQ)
{}

QString VekPdtServerProcessPrivate::threadId() const
{
    return QStringLiteral("0x") + QString::number(quintptr(q_ptr), 16);
}

void VekPdtServerProcessPrivate::takeErrorOutput(const char *iData, qint64 iSize)
{
    // What the program writes to its error output still reaches the
    // service's own, as it did when the program wrote there itself.
    qint64 done = 0;
    while (forwardErrorOutput && done < iSize) {
#ifdef Q_OS_UNIX
        const ssize_t written = ::write(STDERR_FILENO, iData + done, size_t(iSize - done));
        if (written < 0 && errno == EINTR)
            continue;
#else
        const qint64 written = qint64(std::fwrite(iData + done, 1, size_t(iSize - done), stderr));
        std::fflush(stderr);
#endif
        if (written <= 0)
            forwardErrorOutput = false;
        else
            done += written;
    }

    if (iSize >= errorTailSize) {
        errorTail = QByteArray(iData + iSize - errorTailSize, errorTailSize);
        errorTailCut = true;
        return;
    }
    errorTail.append(iData, int(iSize));
    if (errorTail.size() > 2 * errorTailSize) {
        errorTail.remove(0, errorTail.size() - errorTailSize);
        errorTailCut = true;
    }
}

void VekPdtServerProcessPrivate::scriptErrorLine(int *ioStart, int *ioEnd) const
{
    // The script runner names each failure on an "ERROR:" line; a form that
    // keeps running after a handler threw may write more after it, and that
    // later output is not why the run failed.
    const QString type = argText(argv, "script_type").toUpper();
    if (type != QLatin1String("JS") && type != QLatin1String("JAVASCRIPT"))
        return;
    const QByteArray mark("ERROR:");
    int at = errorTail.lastIndexOf("\n" + mark, *ioEnd - 1);
    at = at >= 0 ? at + 1 : (errorTail.startsWith(mark) && !errorTailCut ? 0 : -1);
    if (at < 0 || at >= *ioStart)
        return;
    *ioStart = at;
    int end = errorTail.indexOf('\n', at);
    while (end > at && (errorTail.at(end - 1) == '\r' || errorTail.at(end - 1) == ' '))
        --end;
    *ioEnd = end;
}

QString VekPdtServerProcessPrivate::lastErrorLine() const
{
    int end = errorTail.size();
    while (end > 0
           && (errorTail.at(end - 1) == '\n' || errorTail.at(end - 1) == '\r' || errorTail.at(end - 1) == ' '
               || errorTail.at(end - 1) == '\t'))
        --end;
    int start = end > 0 ? errorTail.lastIndexOf('\n', end - 1) + 1 : 0;
    scriptErrorLine(&start, &end);
    const bool beginsAtCut = start == 0 && errorTailCut;
    // Where the tail was cut the text may begin inside a UTF-8 sequence:
    // its remaining bytes are no character of their own. In another
    // locale's encoding such bytes are whole characters.
    if (beginsAtCut && QTextCodec::codecForLocale()->mibEnum() == 106) {
        while (start < end && (uchar(errorTail.at(start)) & 0xC0) == 0x80)
            ++start;
    }
    // By its size: a NUL is one more character, not the end of the text.
    QString line = QString::fromLocal8Bit(errorTail.constData() + start, end - start);
    // The program decides what it writes: it must neither make lines of its
    // own in the service's log nor reorder the line for a reader that
    // honours the bidirectional controls.
    for (QChar &c : line) {
        if (VekPdtServerUtil::isHostileInLogLine(c.unicode()))
            c = QLatin1Char(' ');
    }
    if (line.size() > maxErrorLine) {
        // A character outside the BMP is two units: it is kept whole or not at all.
        const int cut = line.at(maxErrorLine - 1).isHighSurrogate() ? maxErrorLine - 1 : maxErrorLine;
        line = line.left(cut) + QStringLiteral("...");
    }
    if (beginsAtCut && !line.isEmpty())
        line.prepend(QStringLiteral("..."));
    return line;
}

void VekPdtServerProcessPrivate::reportFailedStart(const QString &iProgram, const QString &iReason) const
{
    VEK_LOG(QStringLiteral("thread %1 cannot start [%2] for task %3 script [%4]: %5")
                    .arg(threadId(), iProgram, argText(argv, "task_id"),
                         VekPdtServerUtil::printableName(argText(argv, "script_name")), iReason),
            "error", 0);
}

void VekPdtServerProcessPrivate::reportFailedEnd(const QString &iHow) const
{
    const QString line = lastErrorLine();
    VEK_LOG(QStringLiteral("task %1 run of script [%2] %3; %4")
                    .arg(argText(argv, "task_id"), VekPdtServerUtil::printableName(argText(argv, "script_name")), iHow,
                         line.isEmpty() ? QStringLiteral("it wrote no error output")
                                        : QStringLiteral("its last error output: ") + line),
            "error", 0);
}

#ifdef Q_OS_UNIX
namespace {

// One int from the keeper's socket iFd; false when it ended first.
bool readKeeperInt(int iFd, int *oValue, bool iWait)
{
    qint64 got = 0;
    while (got < qint64(sizeof *oValue)) {
        const ssize_t n = ::recv(iFd, reinterpret_cast<char *>(oValue) + got, sizeof *oValue - size_t(got),
                                 iWait ? 0 : MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

void closeFd(int &ioFd)
{
    if (ioFd >= 0)
        ::close(ioFd);
    ioFd = -1;
}

} // namespace

bool VekPdtServerProcessPrivate::useKeeper() const
{
    // A run the service keeps a record of is started through the keeper,
    // which outlives a killed service and notes beside the record whether
    // the run ended by itself. Without the keeper the run goes on all the
    // same, but a service started after this one was killed cannot tell.
    const QString keeper = keeperPath();
    const bool kept = !runRecordPath.isEmpty() && ::access(QFile::encodeName(keeper).constData(), X_OK) == 0;
    if (!runRecordPath.isEmpty() && !kept && !keeperMissingLogged.exchange(true)) {
        VEK_LOG(QStringLiteral("run keeper [%1] cannot be started: a run that ends while no service watches it is "
                               "taken for one the service ended")
                        .arg(keeper),
                "error", 0);
    }
    return kept;
}

QString VekPdtServerProcessPrivate::keeperPath() const
{
    return argText(argv, "app_bin_path") + QStringLiteral("/vekpdtkeeper");
}

int VekPdtServerProcessPrivate::spawn(const QString &iProgram, const QStringList &iArguments, Spawned *ioRun)
{
    // posix_spawn shares the service's memory until the exec instead of
    // copying its page tables as fork does: with many runs starting at once
    // in a service of many threads, that copying is what the starts wait for.
    QList<QByteArray> args;
    if (ioRun->kept)
        args << QFile::encodeName(keeperPath()) << QFile::encodeName(endMarkPath());
    args << QFile::encodeName(iProgram);
    for (const QString &argument : iArguments)
        args << QFile::encodeName(argument);
    std::vector<char *> spawnArgv;
    for (QByteArray &argument : args)
        spawnArgv.push_back(argument.data());
    spawnArgv.push_back(nullptr);

    // The program's error output comes through a pipe, so that the service
    // can say why a run failed; without the pipe the run still goes on.
    int errorPipe[2] = {-1, -1};
    if (!openErrorPipe(errorPipe)) {
        const int reason = errno;
        VEK_LOG(QStringLiteral("thread %1 cannot open a pipe for the error output: %2")
                        .arg(threadId(), qt_error_string(reason)),
                "error", 0);
    }
    // The keeper's descriptor 3: it waits there for the service to have
    // noted the run's group, and says there whether the program started.
    int startSocket[2] = {-1, -1};
    if (ioRun->kept && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, startSocket) != 0) {
        const int reason = errno;
        closeFd(errorPipe[0]);
        closeFd(errorPipe[1]);
        return reason;
    }

    // The task gets descriptors 0-2 and nothing else of the service, whether
    // or not the library that opened a descriptor asked for close-on-exec;
    // it runs in a process group of its own, so that the whole task (with
    // what it started) can be ended at shutdown; and it starts with the
    // signal handling a freshly started program expects: every signal
    // unblocked and at its default action, whatever the service ignores
    // (SIGPIPE) or was started ignoring (SIGHUP under nohup, SIGCHLD). The
    // keeper makes that group itself, in a session of its own, so that no
    // signal the task sends its own group reaches the keeper, and gives the
    // program that signal handling itself.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    if (errorPipe[1] >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    if (ioRun->kept)
        ::posix_spawn_file_actions_adddup2(&actions, startSocket[1], 3);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ::posix_spawn_file_actions_addclosefrom_np(&actions, ioRun->kept ? 4 : 3);
#endif
    sigset_t startMask;
    sigemptyset(&startMask);
    // The keeper starts with the stop signals held back and lets them in
    // once its handler is in place: a stop that reaches it in the moment
    // after its exec (a service manager signals every process of the
    // service at once) is then taken in, not the end of it.
    if (ioRun->kept) {
        for (const int stopSignal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&startMask, stopSignal);
    }
    sigset_t defaults;
    sigfillset(&defaults);
    ::posix_spawnattr_setsigmask(&attributes, &startMask);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ioRun->kept) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        ::posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(&attributes, flags);

    int error = ECANCELED;
    {
        QMutexLocker locker(&programMutex);
        // Once the service stops, no run starts.
        if (!endRequested && !VekPdtServerUtil::isStopRequested()) {
            pid_t pid = 0;
            error = ::posix_spawn(&pid, spawnArgv.front(), &actions, &attributes, spawnArgv.data(), environ);
            if (error == 0) {
                ioRun->pid = pid;
                programPid = pid;
                if (ioRun->kept) {
                    keeperPid = pid;
                } else {
                    programGroup = pid;
                    programStarted = true;
                }
            }
        }
    }
    closeFd(errorPipe[1]);
    closeFd(startSocket[1]);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ioRun->errorFd = errorPipe[0];
    ioRun->socketFd = startSocket[0];
    return error;
}

int VekPdtServerProcessPrivate::keeperHandshake(Spawned *ioRun)
{
    // The keeper has noted the run's group in the end mark before it says
    // which it is: a service killed from here on leaves a run that the next
    // one finds and ends, never one it takes for unstarted while it goes on.
    int group = 0;
    if (!readKeeperInt(ioRun->socketFd, &group, true)) {
        // Ended before it made the group: the program never started.
        QMutexLocker locker(&programMutex);
        return endRequested || VekPdtServerUtil::isStopRequested() ? ECANCELED : ECHILD;
    }
    if (group <= 0)
        return group < 0 ? -group : EINVAL;
#ifdef VEK_PDTSERVER_CRASH_POINTS
    stopKeeperFirst(ioRun);
#endif
    bool cancel = false;
    {
        QMutexLocker locker(&programMutex);
        programGroup = group;
        cancel = endRequested || VekPdtServerUtil::isStopRequested();
    }
    const char go = 1;
    if (cancel) {
        ::shutdown(ioRun->socketFd, SHUT_WR);
    } else {
        while (::send(ioRun->socketFd, &go, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        VEK_CRASH_POINT("service-go-sent");
    }
    // The program's own start: a reason, or nothing when the keeper ended
    // first. The program may then run or not: it notes "go" itself once
    // let go, before its exec, and is watched as the run of a keeper that
    // was ended; once its group is empty the mark tells which it was.
    int startError = 0;
    if (!readKeeperInt(ioRun->socketFd, &startError, true) && cancel)
        startError = ECANCELED;
    return startError;
}

#ifdef VEK_PDTSERVER_CRASH_POINTS
void VekPdtServerProcessPrivate::stopKeeperFirst(const Spawned *iRun) const
{
    // VEK_PDTSERVER_STOP_KEEPER_OF_TASK=N: the keeper of each run of task N
    // is told to stop while it waits for the go, and has answered before
    // the service goes on; the service itself hears of no stop.
    const QByteArray task = qgetenv("VEK_PDTSERVER_STOP_KEEPER_OF_TASK");
    if (task.isEmpty() || argText(argv, "task_id") != QLatin1String(task))
        return;
    ::kill(pid_t(iRun->pid), SIGTERM);
    pollfd answer {iRun->socketFd, POLLIN, 0};
    while (::poll(&answer, 1, 10000) < 0 && errno == EINTR) {
    }
}
#endif

void VekPdtServerProcessPrivate::reportRefusedStart(const QString &iProgram, int iError, bool iKept) const
{
    if (iKept && iError == ECHILD)
        reportFailedStart(iProgram, QStringLiteral("its keeper ended before the program started"));
    else if (iError == ECANCELED)
        // A stop may reach the keeper or the program's process from outside
        // (an operator, a service manager a moment before the service).
        VEK_LOG(QStringLiteral("thread %1 did not start task %2 script [%3]: %4")
                        .arg(threadId(), argText(argv, "task_id"),
                             VekPdtServerUtil::printableName(argText(argv, "script_name")),
                             VekPdtServerUtil::isStopRequested()
                                     ? QStringLiteral("the service stops")
                                     : QStringLiteral("a stop signal from outside reached its keeper or its program "
                                                      "before the program started")),
                "error", 0);
    else
        reportFailedStart(iProgram, qt_error_string(iError));
}

int VekPdtServerProcessPrivate::start(const QString &iProgram, const QStringList &iArguments, Spawned *ioRun)
{
    int error = spawn(iProgram, iArguments, ioRun);
    if (error == 0 && ioRun->kept) {
        error = keeperHandshake(ioRun);
        if (error != 0) {
            // The keeper ends at once: reaped here, it names nobody else's process.
            {
                QMutexLocker locker(&programMutex);
                programPid = 0;
                keeperPid = 0;
            }
            int status = 0;
            pid_t reaped = -1;
            while ((reaped = ::waitpid(pid_t(ioRun->pid), &status, 0)) < 0 && errno == EINTR) {
            }
            // A keeper that a stop ended before it could take it in (one of
            // an earlier version, whose handler came only after its exec)
            // was kept from starting by that stop, as one that took it in.
            if (error == ECHILD && reaped > 0 && WIFSIGNALED(status)
                && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGHUP))
                error = ECANCELED;
        } else {
            QMutexLocker locker(&programMutex);
            programStarted = true;
        }
    }
    if (error != 0) {
        closeFd(ioRun->socketFd);
        closeFd(ioRun->errorFd);
        // Told before the thread ends: the stop that waits for its runs to
        // start or give up learns of it at once. A keeper cancels only when
        // told to stop before it let its program go; a stop of the host
        // signals every process of the service, and may reach the keeper
        // before the service hears of its own.
        if (error == ECANCELED) {
            QMutexLocker locker(&programMutex);
            stoppedBeforeStart = true;
        }
        reportRefusedStart(iProgram, error, ioRun->kept);
    }
    return error;
}

bool VekPdtServerProcessPrivate::judgeEnd(bool iKeeperLost)
{
    // A run its keeper saw end by itself did so also when the service asked
    // for its end just then (a stopped keeper, continued with the stop).
    const bool byItself = !runRecordPath.isEmpty() && !iKeeperLost
                          && VekPdtServerRunLedger::readMark(endMarkPath()).end == VekPdtServerRunLedger::End::ByItself;
    QMutexLocker locker(&programMutex);
    programPid = 0;
    keeperPid = 0;
    endedByService = endRequested && !iKeeperLost && !byItself;
    // Nobody is left to say how a run whose keeper was lost ended: that
    // wins over the service's own request to end it.
    endUnknown = iKeeperLost;
    return endedByService || (iKeeperLost && endRequested);
}

void VekPdtServerProcessPrivate::execute(const QString &iProgram, const QStringList &iArguments)
{
    Spawned run;
    run.kept = useKeeper();
    {
        QMutexLocker locker(&programMutex);
        usedKeeper = run.kept;
    }
    if (start(iProgram, iArguments, &run) != 0)
        return;
    const pid_t pid = pid_t(run.pid);
    if (run.errorFd >= 0)
        readErrorOutput(pid, run.errorFd);
    // Waited for without reaping first: until the program is reaped its
    // number cannot be taken by another process, so endProgram never
    // signals a stranger. A host that ignores SIGCHLD lets the system reap
    // the program at its end: then there is neither anything to wait for
    // nor a status to read.
    siginfo_t info;
    int waitError = 0;
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) {
            waitError = errno;
            break;
        }
    }
    // A keeper says how the program ended before it ends itself; one that
    // says nothing was ended while the program may go on: the run lasts
    // until its group is empty, and how it ended is not known.
    int reported = 0;
    const bool keeperLost = run.kept && !readKeeperInt(run.socketFd, &reported, false);
    closeFd(run.socketFd);
    if (keeperLost)
        awaitLostKeeper(waitError == 0 && info.si_code == CLD_EXITED
                                ? QStringLiteral("exit status %1").arg(info.si_status)
                                : QStringLiteral("signal %1").arg(info.si_status),
                        run.errorFd);
    closeFd(run.errorFd);
    // A keeper that ended before it let the program go: the program never
    // ran (it notes "go" itself before anything of the task runs).
    if (keeperLost && !VekPdtServerRunLedger::readMark(endMarkPath()).released) {
        {
            QMutexLocker locker(&programMutex);
            programStarted = false;
            programPid = 0;
            keeperPid = 0;
        }
        if (waitError != ECHILD) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        reportFailedStart(iProgram, QStringLiteral("its keeper ended before the program started"));
        return;
    }
    const bool quiet = judgeEnd(keeperLost);
    int status = 0;
    if (waitError != ECHILD) {
        waitError = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                waitError = errno;
                break;
            }
        }
    }
    if (run.kept)
        status = reported;
    reportEnd(quiet, keeperLost, run.kept ? 0 : waitError, status);
}

void VekPdtServerProcessPrivate::awaitLostKeeper(const QString &iHow, int iErrorFd)
{
    qint64 group = 0;
    {
        QMutexLocker locker(&programMutex);
        keeperPid = 0;
        group = programGroup;
    }
    VEK_LOG(QStringLiteral("thread %1: the keeper of task %2 script [%3] was ended (%4); the run goes on until "
                           "its process group %5 is empty")
                    .arg(threadId(), argText(argv, "task_id"),
                         VekPdtServerUtil::printableName(argText(argv, "script_name")), iHow)
                    .arg(group),
            "error", 0);
    // The program is the group's first process, told from a later one by
    // its start time, which the keeper noted before anyone heard of it.
    const VekPdtServerRunLedger::Mark mark = VekPdtServerRunLedger::readMark(endMarkPath());
    const qint64 start = mark.group == group ? mark.groupStart : 0;
    const bool outlived = group > 0 && start > 0 && VekPdtServerUtil::isSameProcessAlive(group, start);
    {
        QMutexLocker locker(&programMutex);
        programStart = start;
        keeperGone = true;
    }
    // That the program lived on is noted only once the service itself has
    // lived on a while: a kill of the whole process tree (service, keepers
    // and programs) may reach the keeper a moment before the service, and
    // must not leave a note that keeps the unfinished run's request taken.
    QElapsedTimer since;
    since.start();
    bool noted = !outlived;
    const auto noteWhenDue = [&]() {
        if (!noted && since.elapsed() >= kOutlivedNoteDelayMs) {
            noted = true;
            // A program still waiting to be let go never runs now.
            if (VekPdtServerRunLedger::readMark(endMarkPath()).released)
                noteWatch(VekPdtServerRunLedger::Watch::Outlived);
        }
    };
    awaitGroupEnd(group, iErrorFd, noteWhenDue);
    if (!noted) {
        QThread::msleep(ulong(qMax<qint64>(0, kOutlivedNoteDelayMs - since.elapsed())));
        noteWhenDue();
    }
}

void VekPdtServerProcessPrivate::noteWatch(VekPdtServerRunLedger::Watch iWatch)
{
    QMutexLocker locker(&programMutex);
    if (int(watch) >= int(iWatch))
        return;
    watch = iWatch;
    if (markFd >= 0 && !VekPdtServerRunLedger::noteWatch(markFd, iWatch))
        VEK_LOG(QStringLiteral("thread %1 cannot note in [%2] what became of the program of task %3: %4")
                        .arg(threadId(), endMarkPath(), argText(argv, "task_id"), qt_error_string(errno)),
                "error", 0);
}

void VekPdtServerProcessPrivate::reportEnd(bool iQuiet, bool iKeeperLost, int iWaitError, int iStatus) const
{
    // A run the service ended at shutdown is named by the service itself.
    if (iQuiet)
        return;
    if (iKeeperLost) {
        reportFailedEnd(QStringLiteral("ended, but how is unknown: its keeper was ended first"));
        return;
    }
    // Without its status a failed run would pass for a good one.
    if (iWaitError != 0) {
        reportFailedEnd(QStringLiteral("ended, but how is unknown: %1").arg(qt_error_string(iWaitError)));
        return;
    }
    if (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 0)
        reportFailedEnd(QStringLiteral("ended with exit status %1").arg(WEXITSTATUS(iStatus)));
    else if (WIFSIGNALED(iStatus))
        reportFailedEnd(QStringLiteral("ended by signal %1").arg(WTERMSIG(iStatus)));
}
#else
void VekPdtServerProcessPrivate::execute(const QString &iProgram, const QStringList &iArguments)
{
    // What QProcess::execute does, but the reason of a failed start and the
    // error output are kept.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setReadChannel(QProcess::StandardError);
    process.start(iProgram, iArguments);
    if (!process.waitForStarted(-1)) {
        reportFailedStart(iProgram, process.errorString());
        return;
    }
    {
        QMutexLocker locker(&programMutex);
        programStarted = true;
        runningProcess = &process;
    }
    // Read as it comes, so that the program never waits on a full pipe and
    // the service keeps only the end of it.
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(-1) && process.state() != QProcess::NotRunning) {
            process.waitForFinished(-1);
            break;
        }
        const QByteArray chunk = process.readAllStandardError();
        takeErrorOutput(chunk.constData(), chunk.size());
    }
    const QByteArray rest = process.readAllStandardError();
    takeErrorOutput(rest.constData(), rest.size());
    bool byService = false;
    {
        QMutexLocker locker(&programMutex);
        runningProcess = nullptr;
        byService = endRequested;
        endedByService = byService;
    }
    if (byService)
        return;
    if (process.exitStatus() == QProcess::CrashExit)
        reportFailedEnd(QStringLiteral("crashed"));
    else if (process.exitCode() != 0)
        reportFailedEnd(QStringLiteral("ended with exit status %1").arg(process.exitCode()));
}
#endif

#ifdef Q_OS_UNIX
void VekPdtServerProcessPrivate::readErrorOutput(qint64 iPid, int iFd)
{
    // A write to a service error output that nobody reads any more fails
    // in this thread instead of ending the service. It stays blocked: the
    // thread ends with the run, and unblocking would deliver a pending one.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    const pid_t pid = pid_t(iPid);
    // The program's end wakes the wait as its output does; without a
    // process descriptor the end is looked at once a second.
    int pidFd = -1;
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
    char buffer[16384];
    bool pipeOpen = true;
    bool ended = false;
    while (pipeOpen && !ended) {
        pollfd fds[2] = {{iFd, POLLIN, 0}, {pidFd, POLLIN, 0}};
        const int ready = ::poll(fds, pidFd >= 0 ? 2 : 1, pidFd >= 0 ? -1 : 1000);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t got = ::read(iFd, buffer, sizeof buffer);
            if (got > 0)
                takeErrorOutput(buffer, got);
            else if (got == 0 || errno != EINTR)
                pipeOpen = false;
        }
        ended = pidFd >= 0 ? fds[1].revents != 0 : hasEnded(pid);
    }
    // What the program wrote before its end is taken (a pipe may have been
    // made larger than the usual 64 KB); a process it left behind that keeps
    // the pipe open is not waited for, and reading stops after 1 MB even
    // when that process keeps writing.
    if (pipeOpen && ended) {
        ::fcntl(iFd, F_SETFL, ::fcntl(iFd, F_GETFL) | O_NONBLOCK);
        qint64 taken = 0;
        while (taken < 64 * qint64(sizeof buffer)) {
            const ssize_t got = ::read(iFd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            takeErrorOutput(buffer, got);
            taken += got;
        }
    }
    if (pidFd >= 0)
        ::close(pidFd);
}

void VekPdtServerProcessPrivate::awaitGroupEnd(qint64 iGroup, int iFd, const std::function<void()> &iEachPoll)
{
    // Nothing tells the end of a group that is no child's: it is looked at
    // twice a second. Its error output is still taken meanwhile, so that
    // the program never waits on a full pipe nor dies writing to a closed one.
    char buffer[16384];
    int fd = iFd;
    while (VekPdtServerUtil::isGroupAlive(iGroup)) {
        iEachPoll();
        pollfd watched = {fd, POLLIN, 0};
        const int ready = ::poll(&watched, fd >= 0 ? 1 : 0, 500);
        if (ready > 0 && watched.revents != 0) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0)
                takeErrorOutput(buffer, got);
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                fd = -1;
        }
    }
}
#endif

VekPdtServerProcess::VekPdtServerProcess(QObject *iParent)
    : QThread(iParent)
    , d(new VekPdtServerProcessPrivate(this))
{}

VekPdtServerProcess::~VekPdtServerProcess() = default;

void VekPdtServerProcess::setProcessArgv(const QVariantMap &iArgv) { d->argv = iArgv; }

QVariantMap VekPdtServerProcess::processArgv() const { return d->argv; }

void VekPdtServerProcess::setRunRecordFile(const QString &iPath) { d->runRecordPath = iPath; }

bool VekPdtServerProcess::isProgramStarted() const
{
    QMutexLocker locker(&d->programMutex);
    return d->programStarted;
}

bool VekPdtServerProcess::isStoppedBeforeStart() const
{
    QMutexLocker locker(&d->programMutex);
    return d->stoppedBeforeStart;
}

bool VekPdtServerProcess::isEndedByService() const
{
    QMutexLocker locker(&d->programMutex);
    return d->endedByService;
}

qint64 VekPdtServerProcess::programGroup() const
{
    QMutexLocker locker(&d->programMutex);
    return d->programGroup;
}

void VekPdtServerProcess::endProgram(bool iKill)
{
    QMutexLocker locker(&d->programMutex);
    d->endRequested = true;
#ifdef Q_OS_UNIX
    // The keeper first: told of the stop before the program ends, it notes
    // the run as stopped. It is a child of this service and not yet reaped.
    // A keeper that was stopped (SIGSTOP, a debugger) is continued after
    // that, so that it takes in the stop first and then notes the run's end
    // (also one that came by itself while it was stopped).
    const auto noteCut = [this]() {
        d->watch = VekPdtServerRunLedger::Watch::Cut;
        if (d->markFd >= 0 && !VekPdtServerRunLedger::noteWatch(d->markFd, d->watch))
            VEK_LOG(QStringLiteral("thread %1 cannot note in [%2] that the service ended the program of task %3: %4")
                            .arg(d->threadId(), d->endMarkPath(), argText(d->argv, "task_id"), qt_error_string(errno)),
                    "error", 0);
    };
    if (d->keeperPid > 0) {
        // Noted before the signals: whatever end the keeper notes next, the
        // ledger tells the service's stop from a stop from outside, and the
        // run it cut goes back.
        if (!iKill && d->watch != VekPdtServerRunLedger::Watch::Cut && d->programGroup > 0) {
            const VekPdtServerRunLedger::Mark mark = VekPdtServerRunLedger::readMark(d->endMarkPath());
            if (mark.released && mark.group == d->programGroup
                && VekPdtServerUtil::isSameProcessAlive(mark.group, mark.groupStart))
                noteCut();
        }
        if (!iKill)
            ::kill(pid_t(d->keeperPid), SIGTERM);
        ::kill(pid_t(d->keeperPid), SIGCONT);
    } else if (d->keeperGone && d->programGroup > 0 && d->watch != VekPdtServerRunLedger::Watch::Cut
               && VekPdtServerUtil::isSameProcessAlive(d->programGroup, d->programStart)) {
        // Nobody else notes it: a program the service ends while it lives
        // did not finish, and its request goes back.
        noteCut();
    }
    // The group outlives its leader while anything the task started still
    // runs; its number is not handed out again before the group is gone.
    if (d->programGroup > 0)
        ::kill(-pid_t(d->programGroup), iKill ? SIGKILL : SIGTERM);
#else
    if (d->runningProcess) {
        if (iKill)
            d->runningProcess->kill();
        else
            d->runningProcess->terminate();
    }
#endif
}

QStringList VekPdtServerProcess::runFiles()
{
    if (d->argvFilePath.isEmpty()) {
        const QString tempPath = argText(d->argv, "app_temp_path") + QLatin1Char('/');
        d->argvFilePath = tempPath + TDataParse::getUuid();
        if (d->argv.value(QStringLiteral("link_cam")).toInt() > 0) {
            d->cshFilePath = tempPath + TDataParse::getUuid();
#ifdef Q_OS_WIN
            d->batFilePath = tempPath + TDataParse::getUuid() + QStringLiteral(".bat");
#else
            d->batFilePath = tempPath + TDataParse::getUuid() + QStringLiteral(".sh");
#endif
        }
    }
    QStringList files;
    for (const QString &path : {d->argvFilePath, d->cshFilePath, d->batFilePath}) {
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

bool VekPdtServerProcess::writeRunFiles(QString *oFailure)
{
    const QStringList files = runFiles();
    const bool camRun = d->argv.value(QStringLiteral("link_cam")).toInt() > 0;
    QString failure;
    QString reason;
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(d->argv)).toJson(QJsonDocument::Compact);
    // It holds the decoded database password: owner-only from its creation.
    if (!VekPdtServerUtil::writePrivateFile(d->argvFilePath, json, VekPdtServerUtil::privateFile, &reason)) {
        failure = QStringLiteral("write argument file [%1] failed: %2").arg(d->argvFilePath, reason);
    } else if (camRun) {
        d->fileFailure = &failure;
        writeCamAuotRunFile();
        d->fileFailure = nullptr;
    }
    if (!failure.isEmpty()) {
        for (const QString &path : files)
            removeIfExists(path);
        if (oFailure)
            *oFailure = failure;
        return false;
    }
    d->filesWritten = true;
    return true;
}

bool VekPdtServerProcess::isEndUnknown() const
{
    QMutexLocker locker(&d->programMutex);
    return d->endUnknown;
}

bool VekPdtServerProcess::hasKeeper() const
{
    QMutexLocker locker(&d->programMutex);
    return d->usedKeeper;
}

QString VekPdtServerProcess::getProcessBinPath() const
{
    const QString type = argText(d->argv, "script_type").toUpper();
    QString path;
    if (type == QLatin1String("JS") || type == QLatin1String("JAVASCRIPT"))
        path = argText(d->argv, "app_bin_path") + QStringLiteral("/vekjs");
    else if (type == QLatin1String("PERL") || type == QLatin1String("PL"))
        path = argText(d->argv, "app_platform_path") + QStringLiteral("/vekperl/bin/vekperl");
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

bool VekPdtServerProcess::writeArgvFile()
{
    if (d->argvFilePath.isEmpty())
        d->argvFilePath = argText(d->argv, "app_temp_path") + QLatin1Char('/') + TDataParse::getUuid();
    VEK_LOG(QStringLiteral("thread %1 write argvfile to %2").arg(d->threadId(), d->argvFilePath), "debug", 5);

    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(d->argv)).toJson(QJsonDocument::Compact);
    // It holds the decoded database password: owner-only from its creation.
    QString reason;
    if (!VekPdtServerUtil::writePrivateFile(d->argvFilePath, json, VekPdtServerUtil::privateFile, &reason)) {
        VEK_LOG(QStringLiteral("thread %1 write argument file [%2] failed: %3")
                        .arg(d->threadId(), d->argvFilePath, reason),
                "error", 0);
        return false;
    }
    return true;
}

void VekPdtServerProcess::writeCamAuotRunFile()
{
    using VekPdtServerUtil::shellQuote;
    const QString tempPath = argText(d->argv, "app_temp_path");

    if (d->cshFilePath.isEmpty())
        d->cshFilePath = tempPath + QLatin1Char('/') + TDataParse::getUuid();
    writeScriptFile(d->cshFilePath,
                    {QStringLiteral("#!/bin/csh"), shellQuote(getProcessBinPath()) + QLatin1Char(' ')
                                                           + shellQuote(argText(d->argv, "script_file"))
                                                           + QLatin1Char(' ') + shellQuote(d->argvFilePath)},
                    d->fileFailure);
    VEK_LOG(QStringLiteral("thread %1 write cam script csh file to %2").arg(d->threadId(), d->cshFilePath), "debug", 5);

    const QString camBin = argText(d->argv, "cam_bin_path");
    QStringList lines;
#ifdef Q_OS_WIN
    if (d->batFilePath.isEmpty())
        d->batFilePath = tempPath + QLatin1Char('/') + TDataParse::getUuid() + QStringLiteral(".bat");
    if (argText(d->argv, "cam_type").toUpper() == QLatin1String("GENESIS")) {
        const QString camDir = QFileInfo(camBin).absolutePath();
        lines << QStringLiteral("@echo off") << camDir.left(1) + QLatin1Char(':')
              << QStringLiteral("SET FRONTLINE_NO_LOGIN_SCREEN=1")
              << QStringLiteral("SET HOME=") + argText(d->argv, "cam_home_path")
              << QStringLiteral("SET GENESIS_DIR=") + argText(d->argv, "cam_dir")
              << QStringLiteral("SET GENESIS_EDIR=") + argText(d->argv, "cam_edir")
              << QStringLiteral("SET GENESIS_VER=") + argText(d->argv, "cam_ver")
              << QLatin1Char('"') + camBin + QStringLiteral("\" -x -s\"") + d->cshFilePath + QLatin1Char('"');
    }
#else
    // The same variables in the same order, for /bin/sh; "-s" and the csh
    // path still form one word.
    if (d->batFilePath.isEmpty())
        d->batFilePath = tempPath + QLatin1Char('/') + TDataParse::getUuid() + QStringLiteral(".sh");
    if (argText(d->argv, "cam_type").toUpper() == QLatin1String("GENESIS")) {
        lines << QStringLiteral("#!/bin/sh") << QStringLiteral("export FRONTLINE_NO_LOGIN_SCREEN=1")
              << QStringLiteral("export HOME=") + shellQuote(argText(d->argv, "cam_home_path"))
              << QStringLiteral("export GENESIS_DIR=") + shellQuote(argText(d->argv, "cam_dir"))
              << QStringLiteral("export GENESIS_EDIR=") + shellQuote(argText(d->argv, "cam_edir"))
              << QStringLiteral("export GENESIS_VER=") + shellQuote(argText(d->argv, "cam_ver"))
              << shellQuote(camBin) + QStringLiteral(" -x -s") + shellQuote(d->cshFilePath);
    }
#endif
    writeScriptFile(d->batFilePath, lines, d->fileFailure);
    VEK_LOG(QStringLiteral("thread %1 write cam autorun bat file to %2").arg(d->threadId(), d->batFilePath), "debug",
            5);
}

void VekPdtServerProcess::run()
{
    const QString id = d->threadId();
    VEK_LOG(QStringLiteral("start thread %1").arg(id), "debug", 5);
    // Held for the run: the service notes there what it sees of a program
    // whose keeper is gone, also in a folder turned read-only meanwhile.
    if (!d->runRecordPath.isEmpty()) {
        const int mark = VekPdtServerRunLedger::openMark(d->endMarkPath());
        QMutexLocker locker(&d->programMutex);
        d->markFd = mark;
    }
    const bool camRun = d->argv.value(QStringLiteral("link_cam")).toInt() > 0;
    // A run the service prepared has its files on disk already.
    const bool written = d->filesWritten;
    if (!written)
        writeArgvFile();

    if (camRun) {
        if (!written)
            writeCamAuotRunFile();
        VEK_LOG(QStringLiteral("thread %1 start cam software").arg(id), "debug", 5);
#ifdef Q_OS_WIN
        d->execute(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QDir::toNativeSeparators(d->batFilePath)});
#else
        d->execute(QStringLiteral("/bin/sh"), {d->batFilePath});
#endif
        VEK_LOG(QStringLiteral("thread %1 finish cam software").arg(id), "debug", 5);
        removeIfExists(d->cshFilePath);
        removeIfExists(d->batFilePath);
    } else {
        const QString runner = getProcessBinPath();
        const QString scriptFile = argText(d->argv, "script_file");
        // The script's file is named after the database's script name.
        const QString commandLine = VekPdtServerUtil::printableName(runner + QLatin1Char(' ') + scriptFile
                                                                    + QLatin1Char(' ') + d->argvFilePath);
        VEK_LOG(QStringLiteral("thread %1 start process %2").arg(id, commandLine), "debug", 5);
        d->execute(runner, {scriptFile, d->argvFilePath});
        VEK_LOG(QStringLiteral("thread %1 finish process %2").arg(id, commandLine), "debug", 5);
    }

    removeIfExists(d->argvFilePath);
    {
        QMutexLocker locker(&d->programMutex);
#ifdef Q_OS_UNIX
        if (d->markFd >= 0)
            ::close(d->markFd);
#endif
        d->markFd = -1;
    }
    VEK_LOG(QStringLiteral("finish thread %1").arg(id), "debug", 5);
}
