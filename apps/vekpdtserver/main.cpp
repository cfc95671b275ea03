// vekpdtserver: the production script service of one plant service row.
//
// Installed as ROOT/<platform>/bin/vekpdtserver; reads
// ROOT/config/vekpdtserver.cfg, logs to ROOT/log and writes the files it
// hands to task processes under ROOT/tmp. SIGINT and SIGTERM end the event
// loop; the tasks still running are waited for before the program exits.
// The service outlives its standard output and error output: a log
// collector that goes away costs it the echo of its log, nothing else.

#include "vekpdtservercore.h"

#include "tlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalFds[2] = {-1, -1};
volatile sig_atomic_t stopSignalled = 0;

void onSignal(int iSignal)
{
    stopSignalled = 1;
    // Only async-signal-safe calls here; the event loop does the rest. The
    // service learns of the stop at once: ticks that queued up while it was
    // busy come before the event loop reads the byte, and start nothing.
    VekPdtServerCore::requestStop();
    const char byte = char(iSignal);
    [[maybe_unused]] const ssize_t written = ::write(signalFds[0], &byte, 1);
}

// Started with 0, 1 or 2 closed, the service would hand those numbers to
// the next files it opens, and the log echo would write into them.
void keepStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// The stop signals are blocked from main's first instruction until their
// handler is in place: one that comes meanwhile stays pending, and is taken
// in as the mask is restored, so that a stop while the service starts ends
// it with its line and status 0, however early it comes. The mask the
// service was started with comes back as it was; each run gets the
// defaults of its own when it is spawned.
bool takeInStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stops, &before);
#ifdef VEK_PDTSERVER_CRASH_POINTS
    // Test-only: a stop that comes before the handler is in place.
    if (qEnvironmentVariableIsSet("VEK_PDTSERVER_STOP_AT_LAUNCH"))
        ::raise(SIGTERM);
#endif
    keepStandardDescriptors();
    // Close-on-exec: a task holding either end could stop the service.
    bool watched = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) == 0;
    if (watched) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        watched = ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return watched;
}

// The event loop ends once the handler has written its byte; a byte written
// before the loop runs is read as soon as it does.
void quitOnStopSignals(QCoreApplication &ioApp)
{
    if (signalFds[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, &ioApp);
    QObject::connect(notifier, &QSocketNotifier::activated, &ioApp, [notifier]() {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalFds[1], &byte, 1);
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
}

// When this process started, as the kernel counts it (from the fork that
// became this program, through whatever it ran before): what the service's
// start is reckoned from. Reaching main() and reading the configuration can
// take seconds on a loaded host, and a calendar time that falls in between
// is the start's to fire. iFallback when the kernel does not tell.
QDateTime processStarted(const QDateTime &iFallback)
{
#if defined(Q_OS_LINUX) && defined(CLOCK_BOOTTIME)
    QFile stat(QStringLiteral("/proc/self/stat"));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0 || !stat.open(QIODevice::ReadOnly))
        return iFallback;
    // The fields after the command's name (which may hold blanks and
    // parentheses) begin with the state; the start is the 22nd field, in
    // clock ticks of the boot clock.
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    bool startOk = false;
    const qint64 startTicks = close > 0 ? fields.value(19).toLongLong(&startOk) : 0;
    // The boot's moment on the wall clock as it is now, to the millisecond
    // (the system's own boot time is whole seconds, and a quick restart
    // would seem to begin before its predecessor stopped).
    timespec wall = {};
    timespec boot = {};
    if (!startOk || startTicks < 0 || ::clock_gettime(CLOCK_REALTIME, &wall) != 0
        || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return iFallback;
    const qint64 bootMs = (qint64(wall.tv_sec) - qint64(boot.tv_sec)) * 1000
                          + (qint64(wall.tv_nsec) - qint64(boot.tv_nsec)) / 1000000;
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(bootMs + startTicks * 1000 / ticksPerSecond);
    // Later than main() only when the wall clock was set back meanwhile.
    return started.isValid() && started < iFallback ? started : iFallback;
#else
    return iFallback;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    const bool watched = takeInStopSignals();
    const QDateTime mainEntered = QDateTime::currentDateTime();
    // A write to an output nobody reads any more fails instead of ending the
    // service. Task runs get the default handling back before they start.
    ::signal(SIGPIPE, SIG_IGN);
    // Started with SIGCHLD ignored, the system would reap every run by
    // itself, and how a run ended would be lost (a failed run taken for a
    // good one).
    ::signal(SIGCHLD, SIG_DFL);

    // Never destroyed: the service core's destructor runs after main, at
    // process exit, and still finds its task threads, whose ends are queued
    // to this thread. (The running tasks themselves are waited for when the
    // event loop quits.)
    auto *app = new QCoreApplication(argc, argv);
    if (watched)
        quitOnStopSignals(*app);
    else
        qWarning("vekpdtserver: cannot watch SIGINT and SIGTERM");

    VekPdtServerCore *core = VekPdtServerCore::instance();
    core->setStartedAt(processStarted(mainEntered));
    const QString root = core->appRootPath();
    core->setLogDir(root + QStringLiteral("/log"));
    const QString tempPath = root + QStringLiteral("/tmp");
    // It holds the task argument files with the database password.
    QDir().mkpath(tempPath);
    ::chmod(QFile::encodeName(tempPath).constData(), 0700);
    core->setAppTempPath(tempPath);

    // A stop during the start ends it after the step at hand, each of which
    // is bounded: no task is loaded then, and the calendar times that come
    // from the start's beginning on are left to the next start.
    const auto stopped = [core] {
        if (!stopSignalled)
            return false;
        VEK_LOG(QStringLiteral("the service stops while it starts: no task is loaded"), "info", 1);
        core->noteUnloadedStart();
        return true;
    };
    if (!core->readConfig())
        return 1;
    // A stop that came before the log was there is logged now.
    if (stopped())
        return 0;
    const bool registered = core->initServiceInfo();
    if (stopped())
        return 0;
    if (!registered)
        return 1;
    core->recoverLeftRuns();
    if (stopped())
        return 0;
    core->loadTask();
    return app->exec();
}
