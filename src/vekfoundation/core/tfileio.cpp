/*
 * Reads, writes, copies, deletes and describes files and folders for the rest of the foundation;
 * every failure goes to an optional TError, so callers that pass null simply get the failure
 * value. Reads decode text through decodeText, and the bounded read first passes openRegular,
 * which refuses anything but a regular file or resource. Whole-file writes all pass through
 * writeBytes and its TFileWriter. openFile depends on process-wide state: the URL opener stays
 * null until TFileIoPrivate::setUrlOpener stores one, and until then openFile fails.
 */
#include "tfileio.h"
#include "tdataparse.h"
#include "terror.h"
#include "tfileio_p.h"
#include "tfilewriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QUrl>

#include <atomic>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Every time that listDir and getFileInfo return uses this format, in local time.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// A null iErr drops the message; the failure value the caller returns still tells it something
// went wrong.
void report(TError *iErr, const QString &iText, const QString &iType = QString())
{
    if (iErr)
        iErr->setError(iText, iType);
}

// On failure the message names the file and Qt's own reason, typed "Error"; the file stays closed.
bool openOrReport(QFile *ioFile, QIODevice::OpenMode iMode, TError *iErr)
{
    if (ioFile->open(iMode))
        return true;
    report(iErr, QStringLiteral("open file %1 failed, error : %2").arg(ioFile->fileName(), ioFile->errorString()),
           QStringLiteral("Error"));
    return false;
}

// Every whole-file write: the new contents replace the old only once all of
// them are on disk; a failure leaves the old file and names the cause.
bool writeBytes(const QByteArray &iData, const QString &iFilePath, TError *iErr)
{
    TFileWriter writer;
    if (!writer.open(iFilePath)) {
        report(iErr, QStringLiteral("open file %1 failed, error : %2").arg(iFilePath, writer.errorString()),
               QStringLiteral("Error"));
        return false;
    }
    // The steps run in order and stop at the first that fails; whichever it was, the writer's
    // errorString names it under one "write" message.
    if (writer.reserve(iData.size()) && writer.write(iData) && writer.commit())
        return true;
    report(iErr, QStringLiteral("write file %1 failed, error : %2").arg(iFilePath, writer.errorString()),
           QStringLiteral("Error"));
    return false;
}

QString stamp(const QDateTime &iTime) { return iTime.toLocalTime().toString(kStampFormat); }

// Each entry becomes a map of name, times and type, sorted by name without case; a path that is
// not a folder yields an empty list. ioAncestors holds the canonical paths of the folders on the
// current descent.
QVariantList listDir(const QString &iDirPath, bool iRecursive, QSet<QString> *ioAncestors)
{
    QVariantList result;
    const QFileInfo dirInfo(iDirPath);
    if (!dirInfo.isDir())
        return result;
    // A folder already on the descent path (reached again through a link) is
    // listed but not entered: a link loop would otherwise never end.
    const QString canonical = dirInfo.canonicalFilePath();
    if (ioAncestors->contains(canonical))
        return result;
    ioAncestors->insert(canonical);

    const QFileInfoList entries = QDir(iDirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                               QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        QVariantMap item;
        item.insert(QStringLiteral("name"), entry.fileName());
        item.insert(QStringLiteral("lastModified"), stamp(entry.lastModified()));
        item.insert(QStringLiteral("lastRead"), stamp(entry.lastRead()));
        if (entry.isDir()) {
            item.insert(QStringLiteral("type"), QStringLiteral("dir"));
            if (iRecursive) {
                const QVariantList children = listDir(entry.absoluteFilePath(), true, ioAncestors);
                // A folder that is empty, or one skipped as already on the descent path, gets no
                // CHILDREN key at all.
                if (!children.isEmpty())
                    item.insert(QStringLiteral("CHILDREN"), children);
            }
        } else if (entry.isFile()) {
            item.insert(QStringLiteral("type"), QStringLiteral("file"));
        } else {
            // Entries that are neither a folder nor a file after links, such as a dangling link, a
            // socket or a device, get this type value.
            item.insert(QStringLiteral("type"), QStringLiteral("unkonw"));
        }
        result.append(item);
    }
    // Removing the path on the way back keeps the set a descent path and not a visited set, so a
    // folder reached through two sibling links is listed under both; only a true cycle is cut.
    ioAncestors->remove(canonical);
    return result;
}

// Shared by deleteFile and getFileInfo; both report it with an empty type.
QString notAFile(const QString &iPath)
{
    return QStringLiteral("File: %1 is not a file, or is not existed.").arg(iPath);
}

// The text of an opened device as readFileString decodes a file.
QString decodeText(QIODevice *ioDevice, const QString &iCodec)
{
    // An unknown codec name leaves the stream's default codec in place instead of failing.
    QTextStream stream(ioDevice);
    if (QTextCodec *codec = QTextCodec::codecForName(iCodec.toLatin1()))
        stream.setCodec(codec);
    QString text = stream.readAll();
    // A UTF-8 byte-order mark that an earlier tool decoded as Latin-1 and
    // saved again as UTF-8.
    if (iCodec.toUpper() == QLatin1String("UTF-8") && text.startsWith(QString::fromUtf8("\xc3\xaf\xc2\xbb\xc2\xbf")))
        text.remove(0, 3);
    // An empty file is an empty text, not a failure.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

// Kept apart from open failures: the file could be opened, but its type or size is not accepted.
void refuseRead(TError *iErr, const QString &iPath, const QString &iWhy)
{
    report(iErr, QStringLiteral("read file %1 refused: %2").arg(iPath, iWhy), QStringLiteral("Error"));
}

// Opens iPath for reading only when it is a regular file (after links) or a
// resource. The type is taken from the opened descriptor where the system
// has one, so the file cannot be swapped for a device in between, and the
// open itself does not wait for a pipe's writer.
bool openRegular(QFile *ioFile, const QString &iPath, TError *iErr)
{
    // Resource paths have no system descriptor, so they open through Qt's resource system without
    // the type check.
    if (iPath.startsWith(QLatin1Char(':'))) {
        ioFile->setFileName(iPath);
        return openOrReport(ioFile, QIODevice::ReadOnly, iErr);
    }
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(iPath);
    int fd = -1;
    // An open interrupted by a signal is retried, not reported.
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        report(iErr, QStringLiteral("open file %1 failed, error : %2").arg(iPath, qt_error_string(errno)),
               QStringLiteral("Error"));
        return false;
    }
    struct stat info;
    // The check runs on the opened descriptor; QFile does not own it yet, so it is closed here on
    // refusal.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuseRead(iErr, iPath, QStringLiteral("it is not a regular file"));
        return false;
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes the descriptor once it succeeds; on failure it stays
    // ours to close.
    if (!ioFile->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        report(iErr, QStringLiteral("open file %1 failed, error : %2").arg(iPath, ioFile->errorString()),
               QStringLiteral("Error"));
        return false;
    }
    return true;
#else
    // Without descriptors the type is checked by path; a missing path passes here and the open
    // reports it.
    if (QFileInfo::exists(iPath) && !QFileInfo(iPath).isFile()) {
        refuseRead(iErr, iPath, QStringLiteral("it is not a regular file"));
        return false;
    }
    ioFile->setFileName(iPath);
    return openOrReport(ioFile, QIODevice::ReadOnly, iErr);
#endif
}

} // namespace

// Returns a null string on any refusal or failure. Reported size and bytes actually read are both
// checked, so a file that grows after the size check is still caught.
QString TFileIo::readBoundedFileString(const QString &iFilePath, qint64 iMaxBytes, const QString &iCodec, TError *iErr)
{
    QFile file;
    if (!openRegular(&file, iFilePath, iErr))
        return QString();
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(iMaxBytes);
    if (file.size() > iMaxBytes) {
        refuseRead(iErr, iFilePath, tooLarge);
        return QString();
    }
    // The size a file reports is not trusted: read in pieces up to the bound.
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        // Asking for at most one byte past the bound is enough to see an oversize file: with
        // iMaxBytes 100000 the reads ask for 65536, then 34465, and any further byte pushes the
        // total over.
        const qint64 got = file.read(chunk, qMin<qint64>(sizeof chunk, iMaxBytes + 1 - bytes.size()));
        if (got < 0) {
            report(iErr, QStringLiteral("read file %1 failed, error : %2").arg(iFilePath, file.errorString()),
                   QStringLiteral("Error"));
            return QString();
        }
        if (got == 0)
            break;
        // The cast cannot lose anything, since got is at most the chunk size.
        bytes.append(chunk, int(got));
        if (bytes.size() > iMaxBytes) {
            refuseRead(iErr, iFilePath, tooLarge);
            return QString();
        }
    }
    QBuffer buffer(&bytes);
    // Text mode turns CRLF into LF as readFileString's file does, so both reads decode alike.
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return decodeText(&buffer, iCodec);
}

bool TFileIo::openRegularFile(QFile *ioFile, const QString &iFilePath, TError *iErr)
{
    return openRegular(ioFile, iFilePath, iErr);
}

// Unlike readBoundedFileString there is no type or size check; a null string means the open
// failed, an empty one an empty file.
QString TFileIo::readFileString(const QString &iFilePath, const QString &iCodec, TError *iErr)
{
    QFile file(iFilePath);
    if (!openOrReport(&file, QIODevice::ReadOnly | QIODevice::Text, iErr))
        return QString();
    return decodeText(&file, iCodec);
}

QByteArray TFileIo::readFileByteArray(const QString &iFilePath, TError *iErr)
{
    QFile file(iFilePath);
    if (!openOrReport(&file, QIODevice::ReadOnly, iErr))
        return QByteArray();
    return file.readAll();
}

// Level 0 encodes the raw bytes; any other level passes to qCompress. writeFileBase64 always
// expects the compressed form.
QByteArray TFileIo::readFileBase64(const QString &iFilePath, int iLevel, TError *iErr)
{
    QFile file(iFilePath);
    if (!openOrReport(&file, QIODevice::ReadOnly, iErr))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    return (iLevel == 0 ? bytes : qCompress(bytes, iLevel)).toBase64();
}

bool TFileIo::writeFileString(const QString &iText, const QString &iFilePath, const QString &iCodec, bool iBom,
                              TError *iErr)
{
    QTextCodec *codec = QTextCodec::codecForName(iCodec.toLatin1());
    // An unknown codec name falls back to the locale's codec.
    if (!codec)
        codec = QTextCodec::codecForLocale();
    // IgnoreHeader keeps the codec from writing a byte-order mark; DefaultConversion lets a codec
    // that writes one do so.
    QTextCodec::ConverterState state(iBom ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    return writeBytes(codec->fromUnicode(iText.constData(), iText.size(), &state), iFilePath, iErr);
}

bool TFileIo::writeFileByteArray(const QByteArray &iData, const QString &iFilePath, TError *iErr)
{
    return writeBytes(iData, iFilePath, iErr);
}

bool TFileIo::writeFileBase64(const QByteArray &iData, const QString &iFilePath, TError *iErr)
{
    const QByteArray packed = QByteArray::fromBase64(iData);
    // Four zero bytes are the compressed form of an empty file; anything else
    // that expands to nothing is not compressed content.
    static const QByteArray emptyPacked(4, '\0');
    // qUncompress yields nothing for input it cannot expand, such as plain Base64 of uncompressed
    // bytes; that is refused and no file is touched.
    const QByteArray bytes = packed == emptyPacked ? QByteArray() : qUncompress(packed);
    if (bytes.isEmpty() && packed != emptyPacked) {
        report(iErr,
               QStringLiteral("write file %1 failed, error : %2")
                       .arg(iFilePath, QStringLiteral("the data is not compressed Base64 content")),
               QStringLiteral("Error"));
        return false;
    }
    return writeBytes(bytes, iFilePath, iErr);
}

bool TFileIo::copyFile(const QString &iSrcPath, const QString &iDestPath, TError *iErr)
{
    // QFile::copy does not overwrite an existing destination, so that case fails here too,
    // reported with an empty type.
    if (QFile::copy(iSrcPath, iDestPath))
        return true;
    report(iErr, QStringLiteral("copy %1 to %2 failed.").arg(iSrcPath, iDestPath));
    return false;
}

bool TFileIo::deleteFile(const QString &iFilePath, TError *iErr)
{
    // Folders and missing paths are refused before any removal is tried; links are followed for
    // the check.
    if (!QFileInfo(iFilePath).isFile()) {
        report(iErr, notAFile(iFilePath));
        return false;
    }
    if (QFile::remove(iFilePath))
        return true;
    report(iErr, QStringLiteral("File: %1 can not be removed.").arg(iFilePath));
    return false;
}

bool TFileIo::makePath(const QString &iDirPath, TError *iErr)
{
    // A folder that already exists counts as success; mkpath also creates the missing parents.
    if (QDir(iDirPath).exists() || QDir().mkpath(iDirPath))
        return true;
    report(iErr, QStringLiteral("Create Dir %1 failed").arg(iDirPath), QStringLiteral("Error"));
    return false;
}

namespace {
// One opener for the whole process, atomic so that it may be set from a thread other than the one
// that opens files.
std::atomic<TFileIoPrivate::UrlOpener> gUrlOpener {nullptr};
} // namespace

void TFileIoPrivate::setUrlOpener(UrlOpener iOpener) { gUrlOpener.store(iOpener); }

TFileIoPrivate::UrlOpener TFileIoPrivate::urlOpener() { return gUrlOpener.load(); }

bool TFileIo::openFile(const QString &iFilePath, TError *iErr)
{
    // The desktop services need a GUI application, and a missing file would
    // only fail later in another process, unseen.
    const QCoreApplication *app = QCoreApplication::instance();
    const TFileIoPrivate::UrlOpener opener = TFileIoPrivate::urlOpener();
    // The checks short-circuit, so the opener runs only when all of them pass; any failure gets
    // the same message.
    const bool ok = opener && app && app->inherits("QGuiApplication") && QFileInfo::exists(iFilePath)
                    && opener(QUrl::fromLocalFile(iFilePath));
    if (!ok)
        report(iErr, QStringLiteral("open %1 failed, maybe it does not existed.").arg(iFilePath));
    return ok;
}

bool TFileIo::isDir(const QString &iPath, const QVariantMap &iOptions, TError *iErr)
{
    // Both extra parameters are ignored; the answer follows links, so a link to a folder counts as
    // a folder.
    Q_UNUSED(iOptions)
    Q_UNUSED(iErr)
    return QFileInfo(iPath).isDir();
}

bool TFileIo::isFileExist(const QString &iPath, const QVariantMap &iOptions, TError *iErr)
{
    // A dangling link counts as missing, since exists follows links.
    Q_UNUSED(iOptions)
    Q_UNUSED(iErr)
    return QFileInfo::exists(iPath);
}

QVariantMap TFileIo::getFileInfo(const QString &iFilePath, const QVariantMap &iOptions, TError *iErr)
{
    Q_UNUSED(iOptions)
    const QFileInfo info(iFilePath);
    if (!info.isFile()) {
        report(iErr, notAFile(iFilePath));
        return QVariantMap();
    }
    // Not every file system keeps a birth time; the status change time is the
    // closest it has.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    return QVariantMap {
            {QStringLiteral("name"), info.fileName()},
            {QStringLiteral("created"), stamp(created)},
            {QStringLiteral("lastModified"), stamp(info.lastModified())},
            {QStringLiteral("lastRead"), stamp(info.lastRead())},
            {QStringLiteral("absolutePath"), info.absolutePath()},
            {QStringLiteral("baseName"), info.baseName()},
            {QStringLiteral("completeBaseName"), info.completeBaseName()},
            {QStringLiteral("suffix"), info.suffix()},
            {QStringLiteral("completeSuffix"), info.completeSuffix()},
    };
}

QVariantList TFileIo::getDirInfoList(const QString &iDirPath, bool iRecursive, const QVariantMap &iOptions,
                                     TError *iErr)
{
    Q_UNUSED(iOptions)
    Q_UNUSED(iErr)
    QSet<QString> ancestors;
    // Each call starts with an empty descent path.
    return listDir(iDirPath, iRecursive, &ancestors);
}

QString TFileIo::getFileMd5(const QString &iFilePath, TError *iErr)
{
    QFile file(iFilePath);
    if (!openOrReport(&file, QIODevice::ReadOnly, iErr))
        return QString();
    // The hash reads the device in pieces, not the whole file at once; the result is 32 lowercase
    // hex digits, or a null string when the open failed.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString TFileIo::createUuid() { return TDataParse::getUuid(); }
