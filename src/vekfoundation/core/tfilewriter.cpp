#include "tfilewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#endif

class TFileWriterPrivate
{
public:
    QString path;
    QString error;
    bool failed = false;
    qint64 written = 0;
#ifdef Q_OS_UNIX
    // The regular file the path ends at, links followed; the path itself
    // where it names anything else.
    QByteArray target;
    QByteArray temp; // the temporary file's name, once it has one
    int fd = -1;     // the temporary file, or the target when written in place
    bool inPlace = false;
    // Written to a temporary file all the same, and copied in place only by
    // commit(): for contents that are still to be checked.
    bool deferred = false;
    qint64 reserved = 0; // bytes allocated ahead in place
    bool hadTarget = false;
    struct stat old = {};

    bool fail(int iErrno)
    {
        error = qt_error_string(iErrno);
        failed = true;
        return false;
    }
    bool openTemp(bool *oRefused);
    bool nameTemp();
    bool openInPlace();
    bool reserve(qint64 iSize);
    void giveBackReserve();
    bool finishInPlace();
    bool finishTemp();
    bool copyInPlace();
    void drop();
#else
    std::unique_ptr<QSaveFile> file;
#endif
};

#ifdef Q_OS_UNIX
namespace {

const int kMaxLinks = 40;

// Past the process's file-size limit the kernel ends the process with
// SIGXFSZ, unless the signal is ignored or blocked. Blocked for this
// thread's writes only (an ignored signal would stay ignored in every
// program the process starts), a write past the limit fails with EFBIG
// instead; the signal it left pending is taken back before the old mask
// returns. errno survives, since callers read it afterwards.
class FileSizeSignalBlock
{
public:
    FileSizeSignalBlock()
    {
        ::sigemptyset(&mSet);
        ::sigaddset(&mSet, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &mSet, &mOld);
    }
    ~FileSizeSignalBlock()
    {
        const int saved = errno;
        sigset_t pending;
        if (!::sigismember(&mOld, SIGXFSZ) && ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGXFSZ)) {
            const struct timespec now = {0, 0};
            while (::sigtimedwait(&mSet, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
        errno = saved;
    }
    FileSizeSignalBlock(const FileSizeSignalBlock &) = delete;
    FileSizeSignalBlock &operator=(const FileSizeSignalBlock &) = delete;

private:
    sigset_t mSet;
    sigset_t mOld;
};

// Whether a file of iSize bytes stays within the process's file-size limit.
bool withinSizeLimit(qint64 iSize)
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || iSize < 0
           || rlim_t(iSize) <= limit.rlim_cur;
}

// The file-size limit as last read, for appends that keep count of their
// file's size; -1 until it is first read. A limit lowered after the read
// fails the write instead (see catchSizeSignal), and one raised is read
// again before anything is refused.
std::atomic<qint64> gSizeLimit {-1};

qint64 readSizeLimit()
{
    struct rlimit limit;
    const bool unlimited = ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                           || limit.rlim_cur > rlim_t(std::numeric_limits<qint64>::max());
    const qint64 value = unlimited ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
    gSizeLimit.store(value, std::memory_order_relaxed);
    return value;
}

void sizeSignalCaught(int) {}

// Blocking SIGXFSZ around a write costs three system calls, for a file that
// takes many small appends (a log line) more than the write itself. A
// handler that does nothing lets a write past the limit fail just as well,
// in every thread at once; unlike an ignored signal it is not handed on, a
// program the process starts gets the default action back. A disposition
// the program chose itself is left as it is.
void catchSizeSignal()
{
    struct sigaction now;
    if (::sigaction(SIGXFSZ, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
        return;
    struct sigaction caught = {};
    caught.sa_handler = sizeSignalCaught;
    ::sigemptyset(&caught.sa_mask);
    caught.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &caught, nullptr);
}

QByteArray folderOf(const QByteArray &iPath)
{
    const int slash = iPath.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : iPath.left(slash);
}

// A free-looking name beside iTarget: ".NAME.XXXXXX", within a name's 255 bytes.
QByteArray tempNameFor(const QByteArray &iTarget)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folderOf(iTarget) + "/." + iTarget.mid(iTarget.lastIndexOf('/') + 1).left(200) + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

// Tries free-looking names beside iTarget until iClaim takes one; false,
// with errno telling why, when none could be taken.
template<typename Claim>
bool claimTempName(const QByteArray &iTarget, QByteArray *oName, const Claim &iClaim)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = tempNameFor(iTarget);
        if (iClaim(name)) {
            *oName = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Whether the link iPath is one the kernel gives an open file
// (/proc/self/fd/N, also reached as /dev/stdout or /dev/fd/N).
bool isDescriptorLink(const QByteArray &iPath)
{
#ifdef Q_OS_LINUX
    struct statfs fs;
    return ::statfs(folderOf(iPath).constData(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
#else
    Q_UNUSED(iPath)
    return false;
#endif
}

// The file a path ends at: every link in its last part followed, also one
// that points at a file that does not exist yet (which is then created).
// oDescriptor tells a path that went through a descriptor's name.
bool followLinks(QByteArray *ioPath, bool *oDescriptor = nullptr)
{
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(ioPath->constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (oDescriptor && isDescriptorLink(*ioPath))
            *oDescriptor = true;
        QByteArray link(int(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(ioPath->constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            errno = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.truncate(int(length));
        *ioPath = link.startsWith('/') ? link : folderOf(*ioPath) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

// Moves iSize bytes in steps: iStep(done, left) moves some and tells how
// many; an interrupted step is repeated, one that moves nothing fails.
template<typename Step>
bool moveAll(qint64 iSize, const Step &iStep)
{
    for (qint64 done = 0; done < iSize;) {
        const ssize_t n = iStep(done, iSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

bool writeAll(int iFd, const char *iData, qint64 iSize)
{
    const FileSizeSignalBlock block;
    return moveAll(iSize, [=](qint64 iDone, qint64 iLeft) { return ::write(iFd, iData + iDone, size_t(iLeft)); });
}

// The first iSize bytes of iFrom to the current position of iTo.
bool copyAll(int iFrom, int iTo, qint64 iSize)
{
    const FileSizeSignalBlock block;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    return moveAll(iSize, [&](qint64 iDone, qint64 iLeft) {
        const ssize_t n = ::pread(iFrom, buffer.data(), size_t(qMin<qint64>(buffer.size(), iLeft)), off_t(iDone));
        return n > 0 && !writeAll(iTo, buffer.constData(), n) ? ssize_t(-1) : n;
    });
}

// A file system that has nothing to sync (a kernel file) answers EINVAL.
bool syncFile(int iFd) { return ::fsync(iFd) == 0 || errno == EINVAL; }

int openRetrying(const char *iPath, int iFlags, mode_t iMode = 0)
{
    int fd;
    do {
        fd = ::open(iPath, iFlags, iMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

#ifdef Q_OS_LINUX
QList<QByteArray> attributeNames(ssize_t (*iList)(const void *, char *, size_t), const void *iFile, bool *oOk)
{
    *oOk = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = iList(iFile, nullptr, 0);
        if (size < 0) {
            // A file system without attributes has none to lose.
            *oOk = errno == EOPNOTSUPP;
            return {};
        }
        QByteArray names(int(size), '\0');
        const ssize_t got = size > 0 ? iList(iFile, names.data(), size_t(size)) : 0;
        if (got < 0 && errno == ERANGE)
            continue; // one came meanwhile
        if (got < 0)
            break;
        names.truncate(int(got));
        if (names.endsWith('\0'))
            names.chop(1);
        return names.isEmpty() ? QList<QByteArray>() : names.split('\0');
    }
    *oOk = false;
    return {};
}

ssize_t listOfPath(const void *iFile, char *oNames, size_t iSize)
{
    return ::listxattr(static_cast<const char *>(iFile), oNames, iSize);
}

ssize_t listOfFd(const void *iFile, char *oNames, size_t iSize)
{
    return ::flistxattr(*static_cast<const int *>(iFile), oNames, iSize);
}

QByteArray attributeOf(const char *iPath, const char *iName, bool *oOk)
{
    *oOk = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(iPath, iName, nullptr, 0);
        if (size < 0)
            return {};
        QByteArray value(int(size), '\0');
        const ssize_t got = size > 0 ? ::getxattr(iPath, iName, value.data(), size_t(size)) : 0;
        if (got >= 0) {
            value.truncate(int(got));
            *oOk = true;
            return value;
        }
        if (errno != ERANGE)
            return {};
    }
    return {};
}

// Gives the new file iTo exactly the extended attributes of iFrom, its
// access control list among them; false where one cannot be set or taken
// away (a security attribute only an administrator may set).
bool copyAttributes(const QByteArray &iFrom, int iTo)
{
    bool ok;
    const QList<QByteArray> names = attributeNames(listOfPath, iFrom.constData(), &ok);
    if (!ok)
        return false;
    for (const QByteArray &name : names) {
        const QByteArray value = attributeOf(iFrom.constData(), name.constData(), &ok);
        if (!ok)
            return false;
        // The new file may have it already (a label its folder gave it).
        QByteArray have(value.size() + 1, '\0');
        const ssize_t got = ::fgetxattr(iTo, name.constData(), have.data(), size_t(have.size()));
        if (got == value.size() && have.left(int(got)) == value)
            continue;
        if (::fsetxattr(iTo, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    // What the new file got from its folder (an inherited access list) and
    // the old one lacks goes again.
    const QList<QByteArray> given = attributeNames(listOfFd, &iTo, &ok);
    if (!ok)
        return false;
    for (const QByteArray &name : given) {
        if (!names.contains(name) && ::fremovexattr(iTo, name.constData()) != 0)
            return false;
    }
    return true;
}
#else
bool copyAttributes(const QByteArray &, int) { return true; }
#endif

// For a file system that cannot allocate ahead: whether its free space
// holds the blocks that iSize bytes of the file iFd take beyond those it
// has, with the blocks that map them (one per block-size/4 on ext2). False
// with errno set when it does not, or when the free space cannot be read.
// A file system that reports no capacity at all (kernel files) has none to
// run out of.
bool roomFor(int iFd, qint64 iSize)
{
    struct stat st;
    struct statvfs disk;
    if (::fstat(iFd, &st) != 0 || ::fstatvfs(iFd, &disk) != 0)
        return false;
    if (disk.f_blocks == 0)
        return true;
    const qint64 unit = qint64(disk.f_frsize ? disk.f_frsize : disk.f_bsize);
    if (unit <= 0)
        return true;
    const qint64 blocks = (iSize + unit - 1) / unit;
    qint64 missing = blocks - qint64(st.st_blocks) * 512 / unit;
    if (missing <= 0)
        return true;
    missing += blocks / qMax<qint64>(1, unit / 4) + 2;
    // Root may take the blocks kept back for it.
    const qint64 free = qint64(::geteuid() == 0 ? disk.f_bfree : disk.f_bavail);
    if (free >= missing)
        return true;
    errno = ENOSPC;
    return false;
}

// Whether the new file iFd already has the owner and group of iOld: a file
// system without owners (vfat, a FUSE share) refuses to change them, and
// every file on it has the same ones.
bool ownedAs(int iFd, const struct stat &iOld)
{
    struct stat st;
    return ::fstat(iFd, &st) == 0 && st.st_uid == iOld.st_uid && st.st_gid == iOld.st_gid;
}

// The same for the mode: a file system that maps modes from its mount
// options refuses a change, not the mode the file has.
bool modedAs(int iFd, const struct stat &iOld)
{
    struct stat st;
    return ::fstat(iFd, &st) == 0 && (st.st_mode & 07777) == (iOld.st_mode & 07777);
}

void syncFolderOf(const QByteArray &iPath)
{
    const int folder = openRetrying(folderOf(iPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

// The temporary file is made with the target's permission bits, so a
// private file is private from its first byte. It has no name until
// commit() gives it one right before the rename: a writer that dies
// half-way leaves nothing behind. oRefused tells a folder that does not let
// us create files from any other failure.
bool TFileWriterPrivate::openTemp(bool *oRefused)
{
    *oRefused = false;
    const mode_t mode = hadTarget ? (old.st_mode & 0777) : 0666;
#ifdef O_TMPFILE
    // The name is given through /proc; without it, or on a file system
    // without unnamed files, a named one is made instead, which also tells a
    // refusal.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = openRetrying(folderOf(target).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0)
            return true;
    }
#endif
    const auto create = [this, mode](const QByteArray &iName) {
        fd = openRetrying(iName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        return fd >= 0;
    };
    if (claimTempName(target, &temp, create))
        return true;
    // A kernel file system answers ENOENT.
    *oRefused = errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT;
    return fail(errno);
}

bool TFileWriterPrivate::nameTemp()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const auto link = [&self](const QByteArray &iName) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, iName.constData(), AT_SYMLINK_FOLLOW) == 0;
    };
    return claimTempName(target, &temp, link) || fail(errno);
}

bool TFileWriterPrivate::openInPlace()
{
    // Not truncated here: a reservation may still refuse the new contents.
    // Not waited on either: a pipe without a reader fails at once (ENXIO)
    // instead of blocking the open for ever. The writes then wait as any
    // writer to a pipe or device does.
    fd = openRetrying(target.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int cause = errno;
            ::close(fd);
            fd = -1;
            return fail(cause);
        }
    }
    inPlace = fd >= 0;
    return inPlace || fail(errno);
}

bool TFileWriterPrivate::reserve(qint64 iSize)
{
    if (!inPlace || failed || !S_ISREG(old.st_mode))
        return !failed;
    if (!withinSizeLimit(iSize))
        return fail(EFBIG);
    if (iSize <= 0)
        return true;
#ifdef Q_OS_LINUX
    // Allocates the blocks without changing the file. A refusal may leave
    // part of the space allocated: giveBackReserve() frees it.
    const qint64 before = reserved;
    reserved = qMax(reserved, iSize);
    int result;
    {
        const FileSizeSignalBlock block;
        do {
            result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(iSize));
        } while (result != 0 && errno == EINTR);
    }
    if (result == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        return fail(errno);
    // A file system that cannot allocate ahead (ext2, vfat, many FUSE file
    // systems): nothing was taken, and the free space must hold the new
    // contents before the first old byte is overwritten.
    reserved = before;
#endif
    return roomFor(fd, iSize) || fail(errno);
}

// Frees what was allocated ahead past the end of the file: ext4 frees it on
// a truncation to the size the file has, tmpfs on a punched hole.
void TFileWriterPrivate::giveBackReserve()
{
    struct stat now;
    if (reserved <= 0 || fd < 0 || ::fstat(fd, &now) != 0) {
        reserved = 0;
        return;
    }
    if (::ftruncate(fd, now.st_size) == 0 && reserved > now.st_size) {
#ifdef Q_OS_LINUX
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, now.st_size, off_t(reserved - now.st_size));
#endif
    }
    reserved = 0;
}

bool TFileWriterPrivate::finishInPlace()
{
    struct stat now;
    const bool regular = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
    // Only old bytes past the new end need cutting: a file system without
    // owners may refuse a truncation that changes nothing.
    if (regular && now.st_size > written && ::ftruncate(fd, off_t(written)) != 0)
        return fail(errno);
    giveBackReserve();
    if (regular && !syncFile(fd))
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    return closed == 0 || errno == EINTR || fail(errno);
}

// Puts the complete temporary file, which fd holds, into the target's own
// blocks, for a target a replacement would change.
bool TFileWriterPrivate::copyInPlace()
{
    const int source = fd;
    fd = -1;
    if (!temp.isEmpty())
        ::unlink(temp.constData());
    temp.clear();
    const bool ok
            = openInPlace() && reserve(written) && (copyAll(source, fd, written) || fail(errno)) && finishInPlace();
    ::close(source);
    return ok;
}

bool TFileWriterPrivate::finishTemp()
{
    if (hadTarget && !deferred) {
        // Attributes and mode come after the writes, which would clear a
        // file capability or a set-user-ID bit. The umask may have taken bits
        // away; the mode never grows past the target's. What the new file
        // cannot be given, the old one keeps: it is written in place.
        if (!copyAttributes(target, fd) || (::fchmod(fd, old.st_mode & 07777) != 0 && !modedAs(fd, old)))
            deferred = true;
    }
    if (deferred)
        return copyInPlace();
    if (!syncFile(fd))
        return fail(errno);
    if (temp.isEmpty() && !nameTemp())
        return false;
    // The close is checked before the rename; a second descriptor keeps the
    // contents at hand in case the rename is refused.
    const int source = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (source < 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = source;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temp.constData(), target.constData()) == 0) {
        temp.clear();
        // The rename itself reaches the disk with the folder.
        syncFolderOf(target);
        return true;
    }
    // A folder that lets the file be written but not replaced: a sticky
    // folder, a file mounted over another.
    if (errno == EPERM || errno == EBUSY || errno == EXDEV || errno == EACCES)
        return copyInPlace();
    return fail(errno);
}

void TFileWriterPrivate::drop()
{
    if (fd >= 0) {
        if (inPlace)
            giveBackReserve();
        ::close(fd);
    }
    fd = -1;
    if (!temp.isEmpty())
        ::unlink(temp.constData());
    temp.clear();
    inPlace = false;
    deferred = false;
    reserved = 0;
}
#endif

TFileWriter::TFileWriter()
    : d(new TFileWriterPrivate)
{}

TFileWriter::~TFileWriter() { discard(); }

bool TFileWriter::open(const QString &iPath, Options iOptions)
{
    discard();
    d->path = iPath;
    d->error.clear();
    d->failed = false;
    d->written = 0;
#ifdef Q_OS_UNIX
    if (iPath.isEmpty()) {
        d->error = QStringLiteral("No file name specified");
        return false;
    }
    d->target = QFile::encodeName(iPath);
    d->hadTarget = ::stat(d->target.constData(), &d->old) == 0;
    bool descriptor = false;
    if (!d->hadTarget) {
        if (errno != ENOENT)
            return d->fail(errno);
        // A link to a file not made yet makes it where the link points.
        if (!followLinks(&d->target))
            return d->fail(errno);
    } else if (S_ISDIR(d->old.st_mode)) {
        return d->fail(EISDIR);
    } else if (!S_ISREG(d->old.st_mode)) {
        // A device, a pipe or a socket has no contents to keep; it is
        // written through the path as given, also where that is a name the
        // kernel gives a descriptor (/dev/stdout in a pipeline).
        return d->openInPlace();
    } else {
        // Links are followed only to find the folder the file lives in. A
        // link that names no such file (an open file that was deleted) is
        // written through.
        QByteArray resolved = d->target;
        struct stat st;
        if (!followLinks(&resolved, &descriptor) || ::lstat(resolved.constData(), &st) != 0
            || st.st_dev != d->old.st_dev || st.st_ino != d->old.st_ino) {
            return d->openInPlace();
        }
        d->target = resolved;
    }
    // A file the process may not write is not replaced behind its back.
    if (d->hadTarget && ::faccessat(AT_FDCWD, d->target.constData(), W_OK, AT_EACCESS) != 0)
        return d->fail(errno);
    // A replacement would split the file from its other names, from the
    // descriptor a name like /dev/stdout stands for (whose later writes
    // would go to the old file, lost), or give it to the writer: such a file
    // keeps its own blocks. Only root may give a file away; anybody may keep
    // a group he belongs to.
    const bool mayDefer = iOptions & NoInPlaceFallback;
    bool stays
            = d->hadTarget && (descriptor || d->old.st_nlink > 1 || (::geteuid() != 0 && d->old.st_uid != ::geteuid()));
    if (stays && !mayDefer)
        return d->openInPlace();
    bool refused = false;
    if (!d->openTemp(&refused)) {
        if (!refused || !d->hadTarget || mayDefer)
            return false;
        d->error.clear();
        d->failed = false;
        return d->openInPlace();
    }
    // The new file must have the old one's owner and group, or the
    // replacement would hand the file to the writer; a refusal where it has
    // them already (a file system without owners) loses nothing.
    if (d->hadTarget && !stays && ::fchown(d->fd, ::geteuid() == 0 ? d->old.st_uid : uid_t(-1), d->old.st_gid) != 0
        && !ownedAs(d->fd, d->old)) {
        stays = true;
        if (!mayDefer) {
            d->drop();
            return d->openInPlace();
        }
    }
    d->deferred = stays;
    return true;
#else
    d->file.reset(new QSaveFile(iPath));
    d->file->setDirectWriteFallback(!(iOptions & NoInPlaceFallback));
    if (d->file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    d->error = d->file->errorString();
    d->file.reset();
    return false;
#endif
}

bool TFileWriter::reserve(qint64 iSize)
{
#ifdef Q_OS_UNIX
    return d->reserve(iSize);
#else
    Q_UNUSED(iSize)
    return !d->failed;
#endif
}

bool TFileWriter::write(const char *iData, qint64 iSize)
{
    if (!isOpen() || d->failed)
        return false;
#ifdef Q_OS_UNIX
    if (!writeAll(d->fd, iData, iSize))
        return d->fail(errno);
#else
    if (d->file->write(iData, iSize) != iSize) {
        d->error = d->file->errorString();
        d->failed = true;
        return false;
    }
#endif
    d->written += iSize;
    return true;
}

bool TFileWriter::write(const QByteArray &iData) { return write(iData.constData(), iData.size()); }

bool TFileWriter::commit()
{
    if (!isOpen())
        return false;
    if (d->failed) {
        discard();
        return false;
    }
#ifdef Q_OS_UNIX
    const bool ok = d->inPlace ? d->finishInPlace() : d->finishTemp();
    discard();
    return ok;
#else
    const bool ok = d->file->commit();
    if (!ok)
        d->error = d->file->errorString();
    d->file.reset();
    return ok;
#endif
}

void TFileWriter::discard()
{
#ifdef Q_OS_UNIX
    d->drop();
#else
    if (d->file)
        d->file->cancelWriting();
    d->file.reset();
#endif
}

bool TFileWriter::isOpen() const
{
#ifdef Q_OS_UNIX
    return d->fd >= 0;
#else
    return bool(d->file);
#endif
}

bool TFileWriter::isInPlace() const
{
#ifdef Q_OS_UNIX
    return d->fd >= 0 && d->inPlace;
#else
    return false;
#endif
}

QString TFileWriter::fileName() const { return d->path; }

QString TFileWriter::errorString() const { return d->error; }

bool TFileWriter::replace(const QString &iPath, const QByteArray &iData, QString *oError)
{
    TFileWriter writer;
    if (writer.open(iPath) && writer.reserve(iData.size()) && writer.write(iData) && writer.commit())
        return true;
    if (oError)
        *oError = writer.errorString();
    return false;
}

bool TFileWriter::append(const QString &iPath, const QByteArray &iData, QString *oError)
{
    const bool existed = QFileInfo::exists(iPath);
    QFile file(iPath);
#ifdef Q_OS_UNIX
    // Opened without waiting, so that a pipe without a reader fails at once
    // instead of blocking the open for ever; the writes then wait as any
    // writer to a pipe does.
    int fd = openRetrying(QFile::encodeName(iPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                          0666);
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    // A pipe or terminal has no end to seek to, as opening for appending
    // would; the descriptor appends by itself.
    struct stat st;
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const QIODevice::OpenMode mode = (regular ? QIODevice::Append : QIODevice::WriteOnly) | QIODevice::Unbuffered;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        const int cause = errno;
        if (fd >= 0 && !file.isOpen())
            ::close(fd);
        if (oError)
            *oError = qt_error_string(cause);
        if (fd >= 0 && !existed && QFileInfo(iPath).size() == 0)
            QFile::remove(iPath);
        return false;
    }
#else
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        if (oError)
            *oError = file.errorString();
        return false;
    }
#endif
    const qint64 before = file.size();
    bool ok = append(&file, iData, oError);
    if (ok) {
        // A file system that reports a failed write only at the close (a
        // network share) did not take the append either.
        file.close();
        if (file.error() != QFileDevice::NoError) {
            if (oError)
                *oError = file.errorString();
            QFile::resize(iPath, before);
            ok = false;
        }
    }
    if (!ok && !existed && QFileInfo(iPath).size() == 0)
        QFile::remove(iPath);
    return ok;
}

namespace {

// Writes iData whole, or cuts off again what a failed write left; where
// that cut fails too, *oFragment is set.
bool appendWhole(QFileDevice *ioFile, const QByteArray &iData, QString *oError, bool *oFragment)
{
    qint64 done = 0;
    while (done < iData.size()) {
        const qint64 n = ioFile->write(iData.constData() + done, iData.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done == iData.size())
        return true;
    if (oError)
        *oError = ioFile->errorString();
    // The end moved by exactly what this call wrote.
    if (done > 0 && !ioFile->resize(ioFile->size() - done))
        *oFragment = true;
    return false;
}

} // namespace

bool TFileWriter::append(QFileDevice *ioFile, const QByteArray &iData, QString *oError)
{
#ifdef Q_OS_UNIX
    // What would grow the file past the process's size limit is refused
    // before its first byte; a limit lowered meanwhile still fails the write
    // below rather than ending the process.
    if (!ioFile->isSequential() && !withinSizeLimit(ioFile->size() + iData.size())) {
        if (oError)
            *oError = qt_error_string(EFBIG);
        return false;
    }
    const FileSizeSignalBlock block;
#endif
    bool fragment = false;
    return appendWhole(ioFile, iData, oError, &fragment);
}

void TFileWriter::prepareAppends()
{
#ifdef Q_OS_UNIX
    readSizeLimit();
    catchSizeSignal();
#endif
}

bool TFileWriter::appendCounted(QFileDevice *ioFile, const QByteArray &iData, qint64 *ioSize, QString *oError)
{
#ifdef Q_OS_UNIX
    if (!ioFile->isSequential()) {
        qint64 limit = gSizeLimit.load(std::memory_order_relaxed);
        if (limit < 0)
            limit = readSizeLimit();
        if (*ioSize < 0 || iData.size() > limit - *ioSize) {
            // Both are read afresh before anything is refused: the limit may
            // have been raised, the file cut short by someone else (a log
            // rotated by copying and truncating it).
            limit = readSizeLimit();
            *ioSize = ioFile->size();
            if (iData.size() > limit - *ioSize) {
                if (oError)
                    *oError = qt_error_string(EFBIG);
                return false;
            }
        }
    }
#endif
    bool fragment = false;
    if (appendWhole(ioFile, iData, oError, &fragment)) {
        *ioSize += iData.size();
        return true;
    }
#ifdef Q_OS_UNIX
    // Maybe a limit lowered since it was read: the next append past it is
    // then refused before its first byte.
    readSizeLimit();
#endif
    *ioSize = fragment ? -1 : ioFile->size();
    return false;
}
