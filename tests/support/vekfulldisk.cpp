/*
 * Fakes a full disk for tests through the kernel's per-process file size limit. inChild forks and
 * applies the limit, and optionally a switch to user nobody, only in the child, so the test
 * process keeps its rights. The child reports back through a pipe as one byte, '1' or '0',
 * followed by the UTF-8 text of its error.
 */
#include "vekfulldisk.h"
#include "terror.h"

#include <QByteArray>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VekTest {

FileSizeLimit::FileSizeLimit(qint64 iLimit)
{
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &mOld);
    // Only the soft limit is lowered; keeping the old hard maximum is what lets the destructor
    // raise it back to mOld.
    const struct rlimit limit = {rlim_t(iLimit), mOld.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &mOld); }

ChildOutcome inChild(const std::function<bool(TError *)> &iAct, qint64 iSizeLimit, bool iAsNobody)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, QStringLiteral("no pipe")};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        bool ready = true;
        if (iAsNobody && ::geteuid() == 0) {
            const struct passwd *nobody = ::getpwnam("nobody");
            // Groups and group id are dropped before the user id, since once setuid leaves root
            // they can no longer be changed.
            ready = nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0
                    && ::setuid(nobody->pw_uid) == 0;
        }
        if (iSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit alike, so nothing in the child can raise it again.
            const struct rlimit limit = {rlim_t(iSizeLimit), rlim_t(iSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        TError err;
        if (!ready)
            err.setError(QStringLiteral("cannot become nobody"));
        const bool ok = ready && iAct(&err);
        // Example: a failure to become nobody sends "0cannot become nobody"; a success with no
        // error text sends just "1".
        const QByteArray out = QByteArray(ok ? "1" : "0") + err.text().toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {false, QStringLiteral("no child process")};
    }
    QByteArray got;
    char buffer[4096];
    ssize_t n;
    // Reading stops at end of file, which comes once the child exits and its write end closes.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, int(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Empty output means the child ended before writing its answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.isEmpty())
        return {false, QStringLiteral("the child ended with status %1").arg(status)};
    return {got.startsWith('1'), QString::fromUtf8(got.mid(1))};
}

} // namespace VekTest
