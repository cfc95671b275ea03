// vekpdtkeeper: the production service's keeper of one task run.
//
//   vekpdtkeeper END_MARK PROGRAM [ARGUMENT...]
//
// The service starts it in a session of its own, in place of the task's
// program. It starts PROGRAM with the arguments in a process group of its
// own (the run's group), waits for it and ends the way PROGRAM ended (the
// same exit status, or the same signal). The keeper is in none of the
// task's groups: a task that signals its own group ("kill TERM, 0") does
// not reach it.
//
// The service starts it with the stop signals (SIGTERM, SIGINT, SIGHUP)
// blocked, and the keeper unblocks them once its handler is in place: a
// stop that reaches it in the moment after its exec is taken in, not the
// end of it. A stop does not end the keeper: it is noted, and decides
// only where the program has not gone yet (the keeper then never lets it
// go) or ends by a signal (below).
//
// END_MARK is the run's end mark, which the service made, with its space
// reserved, before the run started: the keeper notes there, in place and
// needing no new space, first the run's group ("run GROUP GROUP_START KEEPER
// KEEPER_START", start times in clock ticks after boot) before PROGRAM may
// start; PROGRAM's own process notes "go" once the keeper let it go, before
// its exec (so "go" is there exactly when PROGRAM may have run); and at the
// end, before PROGRAM is reaped, the keeper notes how the run ended: "exit
// N" when PROGRAM exited (by itself, whatever its status, also when a stop
// had reached the keeper or the program: the program finished its work),
// "signal N" when PROGRAM died of signal N while no stop had reached the
// keeper (a crash, an OOM kill), the two lines "stopped" and "stopped N"
// when PROGRAM died of signal N after a stop signal reached the keeper (the
// stop cut it: the service that ends the run's group signals the keeper
// first), or within a second after PROGRAM died of a stop signal (a
// service manager signals every process at once, in an order of its own),
// "failed N" when PROGRAM could not be started (N the errno value;
// ECANCELED when a stop kept it from starting). The first line of the
// stopped pair is all an earlier service reads, as it read an earlier
// keeper's "stopped". A mark without an end after "go" therefore means the
// keeper itself was ended: how the run ended is unknown. The service notes
// its own steps in other parts of the same mark. The keeper holds the mark
// open from the start, so that the end is noted also when the folder has no
// space left, or was mounted read-only meanwhile. The keeper lives on when
// the service is killed, so a service started later learns from END_MARK
// which group to watch and how the run ended. An empty END_MARK notes
// nothing.
//
// Descriptor 3, when open, is the service's socket. The keeper writes there
// the run's group (one int, or minus the reason it could not make one) and
// starts PROGRAM only once the service has sent one byte back (the group
// is noted in END_MARK by then, so a service killed meanwhile leaves nothing
// running that its successor cannot find); when the service is gone first,
// PROGRAM never starts. Then it writes there one int, 0 when PROGRAM started
// and the reason (an errno value) when it did not, and, once PROGRAM ended,
// PROGRAM's wait status (one int): a service that reads no status knows the
// keeper itself was ended. PROGRAM gets descriptors 0, 1 and 2 only, every
// signal at its default action and none blocked; its process has them so
// from the moment it is forked, so that a stop that reaches it before its
// exec ends it, as it would end the program, instead of going to the
// keeper's handler.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the keeper's notes go in the end mark (the service's own notes lie
// between them; the layout is the service's run ledger's).
constexpr size_t kRunNoteSize = 96;
constexpr size_t kEndNoteAt = 96;
constexpr size_t kEndNoteSize = 32;
constexpr size_t kGoNoteAt = 160;
constexpr size_t kGoNoteSize = 32;

volatile sig_atomic_t stopSignalled = 0;

// How long the keeper waits for its own stop once its program died of a
// stop signal (awaitProgram()).
constexpr time_t kOwnStopWaitSecs = 1;

// Only noted: how the program then ends decides (main()). A program that
// exits did its work, whoever was signalled; one that dies of a signal
// after the stop reached the keeper was cut by it, also when the stop
// reached the program first (the service that ends a run signals the
// keeper and then the group, a service manager every process at once).
void onStopSignal(int) { stopSignalled = 1; }

// SIGTERM, SIGINT and SIGHUP.
sigset_t stopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stopSignal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, stopSignal);
    return stops;
}

bool isStopSignal(int iSignal) { return iSignal == SIGTERM || iSignal == SIGINT || iSignal == SIGHUP; }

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

bool readAll(int iFd, char *oData, size_t iSize)
{
    while (iSize > 0) {
        const ssize_t got = ::read(iFd, oData, iSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        oData += got;
        iSize -= size_t(got);
    }
    return true;
}

// Kills the keeper at the named step of the run in the test-only build made
// with VEK_PDTSERVER_CRASH_POINTS, when VEK_PDTSERVER_CRASH_AT names it;
// the shipped keeper has no such code.
#ifdef VEK_PDTSERVER_CRASH_POINTS
void crashPoint(const char *iName)
{
    const char *at = std::getenv("VEK_PDTSERVER_CRASH_AT");
    if (at && std::strcmp(at, iName) == 0)
        ::kill(::getpid(), SIGKILL);
}

// Holds the process still (SIGSTOP) at the named step when
// VEK_PDTSERVER_HOLD_AT names it, so that a test can send a signal into
// the window that step opens and then continue it; test-only builds too.
void holdPoint(const char *iName)
{
    const char *at = std::getenv("VEK_PDTSERVER_HOLD_AT");
    if (at && std::strcmp(at, iName) == 0)
        ::raise(SIGSTOP);
}
#else
inline void crashPoint(const char *) {}
inline void holdPoint(const char *) {}
#endif

// Taken once at the start: a keeper started without the service's socket
// opens the end mark on the first free descriptor, which may well be 3.
bool serviceSocket = false;

bool hasServiceSocket() { return serviceSocket; }

void tellService(int iValue)
{
    if (hasServiceSocket())
        writeAll(3, reinterpret_cast<const char *>(&iValue), sizeof iValue);
}

// Whether the service said to go on; false when it is gone or a stop
// signal came first. The stop signals are let in only within the wait
// itself (ppoll), so one that comes just before it ends the wait as one
// that comes during it: the keeper says at once that it stopped, without
// waiting for the service's answer.
bool awaitGoAhead()
{
    if (!hasServiceSocket())
        return !stopSignalled;
    const sigset_t stops = stopSignals();
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, &stops, &waiting);
    bool goAhead = false;
    while (!stopSignalled) {
        pollfd service = {3, POLLIN, 0};
        if (::ppoll(&service, 1, nullptr, &waiting) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char go = 0;
        const ssize_t got = ::read(3, &go, 1);
        if (got < 0 && errno == EINTR)
            continue;
        goAhead = got == 1;
        break;
    }
    ::sigprocmask(SIG_SETMASK, &waiting, nullptr);
    return goAhead && !stopSignalled;
}

// When process iPid started, in clock ticks after boot; 0 when unknown.
unsigned long long startTime(pid_t iPid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(iPid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    ssize_t size = 0;
    do {
        size = ::read(fd, text, sizeof text - 1);
    } while (size < 0 && errno == EINTR);
    ::close(fd);
    if (size <= 0)
        return 0;
    text[size] = '\0';
    // The program name in parentheses may hold blanks and parentheses itself.
    const char *at = std::strrchr(text, ')');
    if (!at)
        return 0;
    // After the name: state is field 3, start time field 22 of the whole line.
    int field = 2;
    for (const char *c = at + 1; *c; ++c) {
        if (*c != ' ')
            continue;
        if (++field == 22)
            return std::strtoull(c + 1, nullptr, 10);
    }
    return 0;
}

bool writeNote(int iFd, off_t iAt, size_t iRoom, const char *iText)
{
    const size_t size = std::strlen(iText);
    if (iFd < 0 || size > iRoom)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(iFd, iText + done, size - done, iAt + off_t(done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(written);
    }
    return true;
}

[[noreturn]] void runProgram(char *const iArgv[], int iGoFd, int iErrorFd, int iMark)
{
    ::setpgid(0, 0);
    holdPoint("program-forked");
    // The signals of a freshly started program from here on, before it is
    // let go: a stop that reached this process since the fork (held back
    // until now) ends it here, before it went, instead of going to the
    // keeper's handler it inherited; one that comes later ends it as it
    // would end the program.
    sigset_t none;
    sigemptyset(&none);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    char go = 0;
    if (!readAll(iGoFd, &go, 1))
        ::_exit(127);
    // Noted by the program's own process, once it was let go and before
    // anything of the task runs: a keeper killed before it let the program
    // go leaves no "go", one killed after it leaves it for sure.
    writeNote(iMark, off_t(kGoNoteAt), kGoNoteSize, "go\n");
    // Then the keeper hears that it went: a process that ends before this
    // (a stop) never went.
    const int went = 0;
    writeAll(iErrorFd, reinterpret_cast<const char *>(&went), sizeof went);
    ::execv(iArgv[0], iArgv);
    const int error = errno;
    writeAll(iErrorFd, reinterpret_cast<const char *>(&error), sizeof error);
    ::_exit(127);
}

// Notes iText (one line) at iAt in the end mark, on disk before the keeper
// goes on: a service that reads no end takes the run's end for unknown.
void noteInMark(int iMark, const char *iPath, size_t iAt, size_t iRoom, const char *iText, bool iSync)
{
    if (iMark < 0)
        return;
    if (!writeNote(iMark, off_t(iAt), iRoom, iText) || (iSync && ::fdatasync(iMark) != 0))
        std::fprintf(stderr, "vekpdtkeeper: cannot note [%s] in %s: %s\n", iText, iPath, std::strerror(errno));
}

// Opens the end mark for notes in place; -1 (nothing to note) for an empty
// path; -2 with the reason told to the service when it cannot be opened.
int openMark(const char *iPath)
{
    if (iPath[0] == '\0')
        return -1;
    int mark = -1;
    do {
        mark = ::open(iPath, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (mark < 0 && errno == EINTR);
    if (mark < 0) {
        const int error = errno;
        std::fprintf(stderr, "vekpdtkeeper: cannot open the end mark %s: %s\n", iPath, std::strerror(error));
        tellService(-error);
        return -2;
    }
    return mark;
}

void watchStopSignals()
{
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
    // The service started the keeper with the stop signals blocked: one
    // that came before the handler was in place is taken in now.
    const sigset_t stops = stopSignals();
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// Why the program's process ended before it went (let go, "go" noted): a
// stop kept it from starting (ECANCELED) when the stop reached the keeper
// or the process died of one; else it died of another signal (EINTR).
int endedBeforeItWent(pid_t iPid)
{
    siginfo_t info;
    info.si_code = 0;
    while (::waitid(P_PID, id_t(iPid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    const bool byStop = (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) && isStopSignal(info.si_status);
    return stopSignalled || byStop ? ECANCELED : EINTR;
}

// Makes the run's group, notes it and waits for the service's go; then lets
// the program go. The program's pid, or -1 when it never started (the
// keeper then ends with status 127).
pid_t startProgram(char *argv[], int iMark)
{
    int goPipe[2];
    int errorPipe[2];
    if (::pipe2(goPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        tellService(-errno);
        return -1;
    }
    // Held back across the fork: until the program's process has set its
    // own signal actions it has the keeper's handler, which would take a
    // stop meant to end it for a note of the keeper's.
    const sigset_t stops = stopSignals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    const pid_t pid = ::fork();
    const int forkError = errno;
    if (pid == 0) {
        ::close(goPipe[1]);
        ::close(errorPipe[0]);
        runProgram(argv + 2, goPipe[0], errorPipe[1], iMark);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        tellService(-forkError);
        return -1;
    }
    ::close(goPipe[0]);
    ::close(errorPipe[1]);
    // Both sides set the group: whichever comes first, it exists before
    // anyone is told of it.
    ::setpgid(pid, pid);

    char note[kRunNoteSize];
    std::snprintf(note, sizeof note, "run %d %llu %d %llu\n", int(pid), startTime(pid), int(::getpid()),
                  startTime(::getpid()));
    const bool noted = iMark < 0 || writeNote(iMark, 0, kRunNoteSize, note);
    const int noteError = errno;
    if (!noted)
        std::fprintf(stderr, "vekpdtkeeper: cannot note the run in %s: %s\n", argv[1], std::strerror(noteError));
    crashPoint("keeper-group-noted");
    if (noted)
        tellService(int(pid));
    if (!noted || !awaitGoAhead()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The program never ran: a later service may give its request back.
        if (noted) {
            char cancelled[kEndNoteSize];
            std::snprintf(cancelled, sizeof cancelled, "failed %d\n", ECANCELED);
            noteInMark(iMark, argv[1], kEndNoteAt, kEndNoteSize, cancelled, true);
        }
        tellService(noted ? ECANCELED : -noteError);
        return -1;
    }
    crashPoint("keeper-released");
    const char go = 1;
    writeAll(goPipe[1], &go, 1);
    ::close(goPipe[1]);
    // That it went, then the reason its exec failed, or nothing once it
    // succeeded.
    int went = -1;
    int error = 0;
    if (!readAll(errorPipe[0], reinterpret_cast<char *>(&went), sizeof went))
        error = endedBeforeItWent(pid);
    else if (!readAll(errorPipe[0], reinterpret_cast<char *>(&error), sizeof error))
        error = 0;
    ::close(errorPipe[0]);
    tellService(error);
    if (error != 0) {
        ::waitpid(pid, nullptr, 0);
        char failed[kEndNoteSize];
        std::snprintf(failed, sizeof failed, "failed %d\n", error);
        noteInMark(iMark, argv[1], kEndNoteAt, kEndNoteSize, failed, true);
        return -1;
    }
    return pid;
}

// Waits for the program's end without reaping it; false when that cannot
// be done.
bool awaitProgram(pid_t iPid, siginfo_t *oEnded)
{
    // The stop signals are blocked once the end is known and before it is
    // judged. A stop that came with the program's death counts, also one
    // still pending then; one that comes after the judgement is not taken.
    while (::waitid(P_PID, id_t(iPid), oEnded, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR)
            return false;
    }
    const sigset_t stops = stopSignals();
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) == 0) {
        for (const int stopSignal : {SIGTERM, SIGINT, SIGHUP}) {
            if (sigismember(&pending, stopSignal) == 1)
                stopSignalled = 1;
        }
    }
    // A service manager signals every process of the service at once, in
    // an order of its own: the program may die of its stop before the
    // keeper's comes in. After a death by a stop signal the keeper waits a
    // moment for its own, so that such a run counts as cut by the stop, as
    // it was, and not as ended by itself: its request then runs again
    // rather than never. A program that dies of a stop sent to it alone
    // (or that it sent its own group) is noted a second later.
    const bool byStopSignal
            = (oEnded->si_code == CLD_KILLED || oEnded->si_code == CLD_DUMPED) && isStopSignal(oEnded->si_status);
    if (!stopSignalled && byStopSignal) {
        timespec until = {};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += kOwnStopWaitSecs;
        for (;;) {
            timespec now = {};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            timespec left = {until.tv_sec - now.tv_sec, until.tv_nsec - now.tv_nsec};
            if (left.tv_nsec < 0) {
                left.tv_nsec += 1000000000L;
                --left.tv_sec;
            }
            if (left.tv_sec < 0)
                break;
            if (::sigtimedwait(&stops, nullptr, &left) > 0) {
                stopSignalled = 1;
                break;
            }
            if (errno != EINTR)
                break;
        }
    }
    return true;
}

// Reaps the ended program; its wait status, or -1.
int reapProgram(pid_t iPid)
{
    int status = 0;
    while (::waitpid(iPid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// Ends the keeper the way the program ended.
int endAsProgram(int iStatus)
{
    if (WIFEXITED(iStatus))
        return WEXITSTATUS(iStatus);
    // The same signal, so that the service reads the run's own end; the
    // program already left its core dump, if any, and the keeper leaves
    // none (a core handler that pipes dumps ignores the size limit).
    const int endSignal = WTERMSIG(iStatus);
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

} // namespace

int main(int argc, char *argv[])
{
    holdPoint("keeper-started");
    serviceSocket = ::fcntl(3, F_GETFD) >= 0;
    if (argc < 3) {
        std::fputs("usage: vekpdtkeeper END_MARK PROGRAM [ARGUMENT...]\n", stderr);
        tellService(-EINVAL);
        return 127;
    }
    // The service's descriptor is not the program's.
    if (hasServiceSocket())
        ::fcntl(3, F_SETFD, FD_CLOEXEC);
    watchStopSignals();

    // Opened now, written only in place: noting the end needs neither new
    // space nor a writable folder.
    const int mark = openMark(argv[1]);
    if (mark == -2)
        return 127;
    const pid_t pid = startProgram(argv, mark);
    siginfo_t ended;
    if (pid < 0 || !awaitProgram(pid, &ended))
        return 127;
    // Noted before the program is reaped: until the note is on disk, its
    // end is known to the keeper alone.
    char end[kEndNoteSize];
    if (ended.si_code == CLD_EXITED)
        std::snprintf(end, sizeof end, "exit %d\n", ended.si_status);
    else if (stopSignalled)
        std::snprintf(end, sizeof end, "stopped\nstopped %d\n", ended.si_status);
    else
        std::snprintf(end, sizeof end, "signal %d\n", ended.si_status);
    noteInMark(mark, argv[1], kEndNoteAt, kEndNoteSize, end, true);
    crashPoint("keeper-program-ended");
    const int status = reapProgram(pid);
    if (mark >= 0)
        ::close(mark);
    if (status < 0)
        return 127;
    tellService(status);
    return endAsProgram(status);
}
