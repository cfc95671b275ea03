// vekpdtkeeper: the production service's keeper of one task run.
//
//   vekpdtkeeper END_MARK PROGRAM [ARGUMENT...]
//
// The service starts it, as the first process of the run's process group,
// in place of the task's program. It starts PROGRAM with the arguments,
// waits for it and ends the way PROGRAM ended (the same exit status, or the
// same signal). When PROGRAM ended by itself, END_MARK is written ("exit N"
// or "signal N"); when a stop signal (SIGTERM, SIGINT, SIGHUP) reached the
// keeper first, the run was ended from outside and nothing is written. The
// keeper lives on when the service is killed, so a service started later
// learns from END_MARK that a run ended by itself while no service watched
// it. An empty END_MARK writes nothing.
//
// Descriptor 3, when open, is the service's socket. The keeper starts PROGRAM
// only once the service has sent one byte there (the service has noted the
// run's process group by then, so a service killed meanwhile leaves nothing
// running that its successor cannot find); when the service is gone first,
// PROGRAM never starts. Then it writes there one int, 0 when PROGRAM started
// and the reason (an errno value) when it did not, and closes it. PROGRAM
// gets descriptors 0, 1 and 2 only, every signal at its default action and
// none blocked.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

volatile sig_atomic_t stopSignalled = 0;

void onStopSignal(int) { stopSignalled = 1; }

bool writeAll(int iFd, const char *iData, size_t iSize)
{
    while (iSize > 0) {
        const ssize_t written = ::write(iFd, iData, iSize);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        iData += written;
        iSize -= size_t(written);
    }
    return true;
}

bool hasServiceSocket() { return ::fcntl(3, F_GETFD) >= 0; }

// Tells the service whether the program started; the descriptor is closed.
void reportStart(int iError)
{
    if (!hasServiceSocket())
        return;
    writeAll(3, reinterpret_cast<const char *>(&iError), sizeof iError);
    ::close(3);
}

// Whether the service said to go on; false when it is gone or a stop
// signal came first.
bool awaitGoAhead()
{
    if (!hasServiceSocket())
        return true;
    char go = 0;
    for (;;) {
        const ssize_t got = ::read(3, &go, 1);
        if (got == 1)
            return true;
        if (got < 0 && errno == EINTR && !stopSignalled)
            continue;
        return false;
    }
}

// Whole or not at all: written beside, on disk, then renamed into place.
void writeEndMark(const char *iPath, int iStatus)
{
    char text[32];
    const int size = WIFSIGNALED(iStatus) ? std::snprintf(text, sizeof text, "signal %d\n", WTERMSIG(iStatus))
                                          : std::snprintf(text, sizeof text, "exit %d\n", WEXITSTATUS(iStatus));
    const std::string temporary = std::string(iPath) + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const bool written = writeAll(fd, text, size_t(size)) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), iPath) != 0)
        ::unlink(temporary.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: vekpdtkeeper END_MARK PROGRAM [ARGUMENT...]\n", stderr);
        reportStart(EINVAL);
        return 127;
    }
    // The service's descriptor is not the program's.
    if (::fcntl(3, F_GETFD) >= 0)
        ::fcntl(3, F_SETFD, FD_CLOEXEC);

    // A stop signal does not end the keeper: it goes on waiting for the
    // program (which has its own say about the signal) and only notes it.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int stopSignal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(stopSignal, &action, nullptr);
    // A service that is gone must not end the keeper on its report: the
    // program goes on, and its end is still to be noted.
    ::signal(SIGPIPE, SIG_IGN);
    if (!awaitGoAhead() || stopSignalled) {
        reportStart(ECANCELED);
        return 127;
    }

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigfillset(&defaults);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[2], nullptr, &attributes, argv + 2, environ);
    ::posix_spawnattr_destroy(&attributes);
    reportStart(error);
    if (error != 0)
        return 127;

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (!stopSignalled && argv[1][0] != '\0')
        writeEndMark(argv[1], status);

    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // The same signal, so that the service reads the run's own end; the
    // program already left its core dump, if any, and the keeper leaves
    // none (a core handler that pipes dumps ignores the size limit).
    const int endSignal = WTERMSIG(status);
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
#ifdef __linux__
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    ::signal(endSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, endSignal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(endSignal);
    return 128 + endSignal;
}
