#include "vekpdtservercrontabnote_p.h"
#include "vekpdtserverutil_p.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Each copy has a slot of its own, 4 KiB apart: a torn sector or page takes
// at most one of them.
const int kSlotSize = 4096;
const int kCopies = 2;
const int kHeaderSize = 40;
const int kLeftSize = 12;
const char kMark[8] = {'V', 'E', 'K', 'C', 'R', 'O', 'N', '2'};
// No moment the service can note lies outside 1970 to 9999.
const qint64 kLastMs = Q_INT64_C(253402300799999);

quint64 checkSum(const char *iBytes, int iSize, quint64 iHash = Q_UINT64_C(14695981039346656037))
{
    // FNV-1a: enough to tell a torn or garbled copy from a whole one.
    quint64 hash = iHash;
    for (int i = 0; i < iSize; ++i) {
        hash ^= quint8(iBytes[i]);
        hash *= Q_UINT64_C(1099511628211);
    }
    return hash;
}

// A record: the mark, the moment, the count of writes, the number of runs
// left, four zero bytes, the check sum of all the rest, then the runs left
// (each a moment and a task id). Its size.
int fillRecord(char *oRecord, qint64 iMs, quint64 iWrites, const QVector<VekPdtServerCrontabNote::Left> &iLeft)
{
    const int count = int(iLeft.size());
    const int size = kHeaderSize + count * kLeftSize;
    memset(oRecord, 0, size_t(size));
    memcpy(oRecord, kMark, sizeof(kMark));
    qToLittleEndian<qint64>(iMs, oRecord + 8);
    qToLittleEndian<quint64>(iWrites, oRecord + 16);
    qToLittleEndian<quint32>(quint32(count), oRecord + 24);
    for (int i = 0; i < count; ++i) {
        char *left = oRecord + kHeaderSize + i * kLeftSize;
        qToLittleEndian<qint64>(iLeft.at(i).timeMs, left);
        qToLittleEndian<qint32>(iLeft.at(i).taskId, left + 8);
    }
    qToLittleEndian<quint64>(checkSum(oRecord + kHeaderSize, count * kLeftSize, checkSum(oRecord, 32)), oRecord + 32);
    return size;
}

enum class Copy { Empty, Whole, Garbled };

struct Record
{
    qint64 ms = 0;
    quint64 writes = 0;
    QVector<VekPdtServerCrontabNote::Left> left;
};

Copy readCopy(const char *iRecord, int iSize, Record *oRecord)
{
    if (iSize <= 0)
        return Copy::Empty;
    bool zero = true;
    for (int i = 0; i < qMin(iSize, kHeaderSize) && zero; ++i)
        zero = iRecord[i] == 0;
    // Never written, or cut short while it was made empty.
    if (zero)
        return Copy::Empty;
    if (iSize < kHeaderSize || memcmp(iRecord, kMark, sizeof(kMark)) != 0
        || qFromLittleEndian<quint32>(iRecord + 28) != 0)
        return Copy::Garbled;
    const quint32 count = qFromLittleEndian<quint32>(iRecord + 24);
    if (count > quint32(VekPdtServerCrontabNote::maxLeft) || iSize < kHeaderSize + int(count) * kLeftSize
        || qFromLittleEndian<quint64>(iRecord + 32)
                   != checkSum(iRecord + kHeaderSize, int(count) * kLeftSize, checkSum(iRecord, 32)))
        return Copy::Garbled;
    const qint64 ms = qFromLittleEndian<qint64>(iRecord + 8);
    if (ms <= 0 || ms > kLastMs)
        return Copy::Garbled;
    oRecord->ms = ms;
    oRecord->writes = qFromLittleEndian<quint64>(iRecord + 16);
    oRecord->left.clear();
    for (quint32 i = 0; i < count; ++i) {
        const char *left = iRecord + kHeaderSize + i * kLeftSize;
        VekPdtServerCrontabNote::Left run;
        run.timeMs = qFromLittleEndian<qint64>(left);
        run.taskId = qFromLittleEndian<qint32>(left + 8);
        // A run left is one the schedule had reached.
        if (run.timeMs <= 0 || run.timeMs > ms)
            return Copy::Garbled;
        oRecord->left.append(run);
    }
    return Copy::Whole;
}

#ifdef Q_OS_UNIX
QString errorText(int iError) { return qt_error_string(iError); }

// The folder of the note: made owner-only from its creation, and never a
// link someone else put there.
bool makeFolder(const QString &iPath, QString *oReason)
{
    const QByteArray path = QFile::encodeName(iPath);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *oReason = QStringLiteral("cannot make its folder: %1").arg(errorText(errno));
        return false;
    }
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0) {
        *oReason = QStringLiteral("cannot read its folder: %1").arg(errorText(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        *oReason = QStringLiteral("its folder is not a folder of this user's");
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *oReason = QStringLiteral("cannot make its folder owner-only: %1").arg(errorText(errno));
        return false;
    }
    return true;
}

// The note's file, owner-only, made when missing (*oMade); never a link,
// nor a file of someone else's. -1, with oReason, when it cannot be had.
int openOwnFile(const QString &iPath, bool *oMade, QString *oReason)
{
    const QByteArray path = QFile::encodeName(iPath);
    int file = -1;
    // A few tries: another process may make or remove it meanwhile.
    for (int attempt = 0; file < 0 && attempt < 5; ++attempt) {
        file = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (file < 0 && errno == ENOENT) {
            file = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            *oMade = file >= 0;
        }
        if (file < 0 && errno != EINTR && errno != EEXIST && errno != ENOENT)
            break;
    }
    if (file < 0) {
        *oReason = errorText(errno);
        return -1;
    }
    struct stat info = {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        *oReason = QStringLiteral("not a file of this user's");
        ::close(file);
        return -1;
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(file, 0600) != 0) {
        *oReason = QStringLiteral("cannot make it owner-only: %1").arg(errorText(errno));
        ::close(file);
        return -1;
    }
    return file;
}

// Room for both copies of a note just made, all zero bytes, and its name on
// the disk with it: a start after a power loss finds an empty note, never a
// missing one it would take for a first start with a note lost.
bool makeRoom(int iFile, const QString &iPath, QString *oReason)
{
    const char zeros[kSlotSize * kCopies] = {};
    const int folder = ::open(QFile::encodeName(QFileInfo(iPath).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool written = VekPdtServerUtil::writeAt(iFile, zeros, sizeof(zeros), 0) && ::fdatasync(iFile) == 0
                         && (folder < 0 || ::fsync(folder) == 0);
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    if (!written)
        *oReason = errorText(error);
    return written;
}

// Reads both copies (less when the file is shorter) into oBytes; the number
// of bytes read, or -1 with oReason.
int readCopies(int iFile, char *oBytes, QString *oReason)
{
    const int capacity = kSlotSize * kCopies;
    int size = 0;
    while (size < capacity) {
        const ssize_t got = ::pread(iFile, oBytes + size, size_t(capacity - size), size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *oReason = errorText(errno);
            return -1;
        }
        if (got == 0)
            break;
        size += int(got);
    }
    return size;
}
#endif

// The newer of the whole copies among iSize bytes of the file in oNewest,
// and the slot the next note goes to (the other one).
VekPdtServerCrontabNote::Found newestCopy(const char *iBytes, int iSize, Record *oNewest, int *oNextSlot)
{
    bool garbled = false;
    bool whole = false;
    for (int slot = 0; slot < kCopies; ++slot) {
        Record record;
        switch (readCopy(iBytes + slot * kSlotSize, qBound(0, iSize - slot * kSlotSize, kSlotSize), &record)) {
        case Copy::Whole:
            if (!whole || record.writes > oNewest->writes) {
                whole = true;
                *oNewest = record;
                *oNextSlot = 1 - slot;
            }
            break;
        case Copy::Garbled:
            garbled = true;
            break;
        case Copy::Empty:
            break;
        }
    }
    using Found = VekPdtServerCrontabNote::Found;
    return whole ? Found::Moment : garbled ? Found::Garbled : Found::Nothing;
}

} // namespace

const int VekPdtServerCrontabNote::maxLeft = (kSlotSize - kHeaderSize) / kLeftSize;

VekPdtServerCrontabNote::~VekPdtServerCrontabNote()
{
    QString ignored;
    close(&ignored);
}

VekPdtServerCrontabNote::Found VekPdtServerCrontabNote::open(const QString &iPath, QString *oReason)
{
    QString ignored;
    close(&ignored);
    found = 0;
    foundLeft.clear();
    noted = 0;
    notedLeft.clear();
    writes = 0;
    durable = true;
    made = false;
    nextSlot = 0;
    what = Found::Unusable;
#ifdef Q_OS_UNIX
    if (!makeFolder(QFileInfo(iPath).absolutePath(), oReason))
        return what;
    const int file = openOwnFile(iPath, &made, oReason);
    if (file < 0)
        return what;
    char bytes[kSlotSize * kCopies] = {};
    const int size = made ? (makeRoom(file, iPath, oReason) ? 0 : -1) : readCopies(file, bytes, oReason);
    if (size < 0) {
        ::close(file);
        return what;
    }
    fd = file;
    Record newest;
    what = newestCopy(bytes, size, &newest, &nextSlot);
    found = newest.ms;
    foundLeft = newest.left;
    writes = newest.writes;
    noted = found;
    notedLeft = foundLeft;
    return what;
#else
    Q_UNUSED(iPath)
    *oReason = QStringLiteral("not kept on this system");
    return what;
#endif
}

VekPdtServerCrontabNote::Start VekPdtServerCrontabNote::start(qint64 iSinceMs, qint64 *oAfterMs) const
{
    // By default what comes from the start's own moment on.
    *oAfterMs = iSinceMs - 1;
    switch (what) {
    case Found::Nothing:
        return Start::Fresh;
    case Found::Unusable:
        return Start::Unusable;
    case Found::Garbled:
        return Start::Garbled;
    case Found::Moment:
        break;
    }
    if (found - iSinceMs > aheadBoundMs)
        return Start::ClockFarBehind;
    if (found - iSinceMs >= behindFromMs) {
        *oAfterMs = found;
        return Start::ClockBehind;
    }
    if (iSinceMs - found <= restartBoundMs) {
        *oAfterMs = found;
        return Start::Restart;
    }
    return Start::Outage;
}

bool VekPdtServerCrontabNote::write(qint64 iMs, const QVector<Left> &iLeft, QString *oReason)
{
#ifdef Q_OS_UNIX
    const QVector<Left> left = iLeft.mid(0, maxLeft);
    char record[kSlotSize];
    const int size = fillRecord(record, iMs, writes + 1, left);
    if (!VekPdtServerUtil::writeAt(fd, record, size, qint64(nextSlot) * kSlotSize)) {
        *oReason = errorText(errno);
        return false;
    }
    ++writes;
    nextSlot = 1 - nextSlot;
    noted = iMs;
    notedLeft = left;
    durable = false;
    return true;
#else
    Q_UNUSED(iMs)
    Q_UNUSED(iLeft)
    Q_UNUSED(oReason)
    return false;
#endif
}

bool VekPdtServerCrontabNote::note(qint64 iMs, const QVector<Left> &iLeft, bool iFlush, QString *oReason)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return false;
    const qint64 ms = qMin(qMax(noted, iMs), kLastMs);
    if ((ms > noted || iLeft.mid(0, maxLeft) != notedLeft) && ms > 0 && !write(ms, iLeft, oReason))
        return false;
    if (iFlush && !durable) {
        // Started, not waited for: a tick that fires waits for no disk (the
        // stop does, in close()). A power lost meanwhile may cost the note
        // of the last moments, never more.
#ifdef Q_OS_LINUX
        const int flushed = ::sync_file_range(fd, 0, kSlotSize * kCopies, SYNC_FILE_RANGE_WRITE);
#else
        const int flushed = ::fdatasync(fd);
#endif
        if (flushed != 0) {
            *oReason = errorText(errno);
            return false;
        }
    }
    return true;
#else
    Q_UNUSED(iMs)
    Q_UNUSED(iLeft)
    Q_UNUSED(iFlush)
    Q_UNUSED(oReason)
    return false;
#endif
}

bool VekPdtServerCrontabNote::restartAt(qint64 iMs, QString *oReason)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return false;
    if (iMs <= 0 || iMs > kLastMs) {
        *oReason = QStringLiteral("the moment is out of range");
        return false;
    }
    if (!write(iMs, QVector<Left>(), oReason))
        return false;
    if (::fdatasync(fd) != 0) {
        *oReason = errorText(errno);
        return false;
    }
    durable = true;
    return true;
#else
    Q_UNUSED(iMs)
    Q_UNUSED(oReason)
    return false;
#endif
}

bool VekPdtServerCrontabNote::close(QString *oReason)
{
#ifdef Q_OS_UNIX
    if (fd < 0)
        return true;
    bool synced = durable || ::fdatasync(fd) == 0;
    if (!synced)
        *oReason = errorText(errno);
    ::close(fd);
    fd = -1;
    durable = true;
    return synced;
#else
    Q_UNUSED(oReason)
    return true;
#endif
}
