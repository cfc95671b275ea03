#include "tfilewriter.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
    QByteArray target; // the file the path names, links followed
    QByteArray temp;   // empty while writing in place
    int fd = -1;
    bool hadTarget = false;
    struct stat old = {};

    bool fail(int iErrno)
    {
        error = qt_error_string(iErrno);
        failed = true;
        return false;
    }
    bool openTemp(bool *oRefused);
    bool openInPlace();
    bool finishTemp();
#else
    std::unique_ptr<QSaveFile> file;
#endif
};

#ifdef Q_OS_UNIX
namespace {

const int kMaxLinks = 40;

QByteArray folderOf(const QByteArray &iPath)
{
    const int slash = iPath.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : iPath.left(slash);
}

// The file a path ends at: every link in its last part followed, also one
// that points at a file that does not exist yet (which is then created).
bool followLinks(QByteArray *ioPath)
{
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(ioPath->constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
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

bool writeAll(int iFd, const char *iData, qint64 iSize)
{
    while (iSize > 0) {
        const ssize_t n = ::write(iFd, iData, size_t(iSize));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        iData += n;
        iSize -= n;
    }
    return true;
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

} // namespace

// The temporary file is made with the target's permission bits, so a
// private file is private from its first byte. oRefused tells a folder that
// does not let us create files from any other failure.
bool TFileWriterPrivate::openTemp(bool *oRefused)
{
    *oRefused = false;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int slash = target.lastIndexOf('/');
    // Room for the dot, the separator and the suffix within a name's 255 bytes.
    const QByteArray stem = folderOf(target) + "/." + target.mid(slash + 1).left(200) + '.';
    const mode_t mode = hadTarget ? (old.st_mode & 0777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = stem;
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        fd = openRetrying(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            temp = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // A kernel file system answers ENOENT.
    *oRefused = errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT;
    return fail(errno);
}

bool TFileWriterPrivate::openInPlace()
{
    // Not truncated here: a reservation may still refuse the new contents.
    fd = openRetrying(target.constData(), O_WRONLY | O_CLOEXEC);
    return fd >= 0 || fail(errno);
}

bool TFileWriterPrivate::finishTemp()
{
    if (hadTarget) {
        // Owner and group first: a change of owner clears the set-user-ID
        // and set-group-ID bits, which the mode then restores. Only root may
        // give a file away; anybody may keep a group he belongs to. What
        // cannot be kept stays the process's own, as with a new file.
        if (::fchown(fd, ::geteuid() == 0 ? old.st_uid : uid_t(-1), old.st_gid) != 0 && errno == EPERM)
            ::fchown(fd, uid_t(-1), old.st_gid);
        // The umask may have taken bits away; the mode never grows past the
        // target's, so a failure here leaves the file more private.
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (!syncFile(fd))
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(errno);
    temp.clear();
    // The rename itself reaches the disk with the folder.
    const int folder = openRetrying(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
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
    if (!followLinks(&d->target))
        return d->fail(errno);
    d->hadTarget = ::stat(d->target.constData(), &d->old) == 0;
    if (!d->hadTarget && errno != ENOENT)
        return d->fail(errno);
    if (d->hadTarget && S_ISDIR(d->old.st_mode))
        return d->fail(EISDIR);
    // A device, a pipe or a socket has no contents to keep.
    if (d->hadTarget && !S_ISREG(d->old.st_mode))
        return d->openInPlace();
    // A file the process may not write is not replaced behind its back.
    if (d->hadTarget && ::faccessat(AT_FDCWD, d->target.constData(), W_OK, AT_EACCESS) != 0)
        return d->fail(errno);
    bool refused = false;
    if (d->openTemp(&refused))
        return true;
    if (!refused || !d->hadTarget || (iOptions & NoInPlaceFallback))
        return false;
    d->error.clear();
    d->failed = false;
    return d->openInPlace();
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
    if (!isInPlace() || d->failed || !S_ISREG(d->old.st_mode))
        return !d->failed;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(iSize) > limit.rlim_cur)
        return d->fail(EFBIG);
#ifdef Q_OS_LINUX
    // Allocates the blocks without changing the file; a file system that
    // cannot do it is written all the same.
    if (iSize > 0 && ::fallocate(d->fd, FALLOC_FL_KEEP_SIZE, 0, off_t(iSize)) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        return d->fail(errno);
    }
#endif
#else
    Q_UNUSED(iSize)
#endif
    return !d->failed;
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
    bool ok;
    if (d->temp.isEmpty()) {
        struct stat now;
        const bool regular = ::fstat(d->fd, &now) == 0 && S_ISREG(now.st_mode);
        if (regular && now.st_size > d->written && ::ftruncate(d->fd, off_t(d->written)) != 0) {
            ok = d->fail(errno);
        } else if (regular && !syncFile(d->fd)) {
            ok = d->fail(errno);
        } else {
            const int closed = ::close(d->fd);
            d->fd = -1;
            ok = closed == 0 || errno == EINTR || d->fail(errno);
        }
    } else {
        ok = d->finishTemp();
    }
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
    if (d->fd >= 0)
        ::close(d->fd);
    d->fd = -1;
    if (!d->temp.isEmpty())
        ::unlink(d->temp.constData());
    d->temp.clear();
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
    return d->fd >= 0 && d->temp.isEmpty();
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
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
        if (oError)
            *oError = file.errorString();
        return false;
    }
    if (append(&file, iData, oError))
        return true;
    if (!existed && file.size() == 0)
        file.remove();
    return false;
}

bool TFileWriter::append(QFileDevice *ioFile, const QByteArray &iData, QString *oError)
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
    if (done > 0)
        ioFile->resize(ioFile->size() - done);
    return false;
}
