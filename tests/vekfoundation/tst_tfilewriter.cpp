// Replacing a file's contents: every writer of the framework either puts the
// complete new file on disk or fails naming the cause and leaves the old one;
// owner, group, mode and attributes survive; links stay links, hard links stay
// one file; what a replacement would change is written in place, and a writer
// that dies leaves nothing behind.
#include "httppeer.h"
#include "terror.h"
#include "tfileio.h"
#include "tfilewriter.h"
#include "thttpreply.h"
#include "thttputil.h"
#include "timageviewer.h"
#include "tlogger.h"
#include "tnetworkfileio.h"
#include "vekfulldisk.h"
#include "veklogcapture.h"
#include "vektestfiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QNetworkReply>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using VekTest::md5Of;
using VekTest::readFile;
using VekTest::writeFile;

using VekTest::FileSizeLimit;
using VekTest::inChild;

// The result of one writer run: whether the writer reported success, and the failure text the test
// then matches against the expected cause.
struct Outcome
{
    // Defaults to failure, so a runWriter branch that returns {} counts as a failed write with
    // empty text.
    bool ok = false;
    QString text; // the failure as the writer reports it
};

// Uses lstat, so a symbolic link is reported as itself and not as its target; a path that cannot
// be stat'ed yields the zero-initialised struct.
struct stat statOf(const QString &iPath)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(iPath).constData(), &st);
    return st;
}

// Returns iSize bytes, each drawn uniformly from 0 to 255 by the global generator, so the contents
// differ on every run.
QByteArray noise(int iSize)
{
    // Left uninitialised because the loop below overwrites every byte.
    QByteArray bytes(iSize, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The PNG a save writes for iImage.
QByteArray png(const QImage &iImage)
{
    // Encodes into an in-memory buffer with QImageWriter's default PNG settings; the full-disk
    // test uses these bytes both as the expected file contents and to size the limit.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(iImage);
    return bytes;
}

// A noise image whose PNG takes about iSize bytes (no less than a tiny image does).
QImage noiseImage(int iSize)
{
    // Three bytes per RGB pixel of random colour barely compress, so side*side*3 approximates the
    // PNG size. Example: iSize 4096 gives sqrt(1365.3) = 36.9, so side 36 and 3888 bytes of
    // pixels; qMax keeps at least a 1x1 image for iSize below 3.
    const int side = qMax(1, int(std::sqrt(iSize / 3.0)));
    QImage image(side, side, QImage::Format_RGB32);
    // Every pixel gets random RGB with the alpha byte forced to 0xff, so the image is fully
    // opaque.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    }
    return image;
}

// The names and values of a file's extended attributes.
QMap<QByteArray, QByteArray> attributesOf(const QString &iPath)
{
    // Reads the names into a 64 KiB buffer; listxattr returns them NUL-separated, which the split
    // below breaks apart.
    const QByteArray file = QFile::encodeName(iPath);
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(file.constData(), names.data(), size_t(names.size()));
    QMap<QByteArray, QByteArray> attributes;
    // A negative size (error) is clamped to 0, so a file whose attributes cannot be listed gives
    // an empty map; empty pieces from the trailing NUL are skipped.
    for (const QByteArray &name : names.left(int(qMax<ssize_t>(size, 0))).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        // Each value is read into its own 64 KiB buffer and cut to the length getxattr returned; a
        // failed read stores an empty value.
        const ssize_t got = ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        attributes.insert(name, value.left(int(qMax<ssize_t>(got, 0))));
    }
    return attributes;
}

// An access control list as the kernel stores it: (tag, permissions, id).
QByteArray accessList(const QList<std::tuple<quint16, quint16, quint32>> &iEntries)
{
    // Builds the binary form that setxattr takes for an access list: a 4-byte version, then 8
    // bytes per entry, every field little-endian. Example: the five entries used below give 4 +
    // 5*8 = 44 bytes.
    QByteArray bytes;
    // Appends iValue's low iSize bytes, least significant first.
    const auto put = [&bytes](quint32 iValue, int iSize) {
        for (int i = 0; i < iSize; ++i)
            bytes += char((iValue >> (8 * i)) & 0xff);
    };
    put(2, 4); // the version
    for (const auto &entry : iEntries) {
        // Tag and permissions take two bytes each, the id four.
        put(std::get<0>(entry), 2);
        put(std::get<1>(entry), 2);
        put(std::get<2>(entry), 4);
    }
    return bytes;
}

// Tag values written into the first two bytes of each entry by accessList.
enum AclTag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
// All bits set: the id given to entries that name no particular user or group.
const quint32 kNoId = quint32(-1);

// In a child: mounts of its own, gone with it.
bool privateMounts(TError *oErr)
{
    // unshare gives the child its own mount namespace; remounting "/" recursively private stops
    // later mounts in the child from propagating to the parent, so they vanish when the child
    // ends. errno comes from whichever call failed.
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        return true;
    oErr->setError(
            QStringLiteral("no mount namespace of its own (this case needs root): %1").arg(qt_error_string(errno)));
    return false;
}

// Returns uid_t(-1) for an unknown name; chown treats -1 as "leave unchanged", so callers that
// need a real id check for it.
uid_t userId(const char *iName)
{
    const struct passwd *user = ::getpwnam(iName);
    return user ? user->pw_uid : uid_t(-1);
}

// Same as userId for groups: gid_t(-1) when the name is unknown.
gid_t groupId(const char *iName)
{
    const struct group *group = ::getgrnam(iName);
    return group ? group->gr_gid : gid_t(-1);
}

// Selects one branch of runWriter; the data tables store it as an int column and the test casts it
// back.
enum Writer {
    FileString,
    FileBytes,
    FileBase64,
    ScriptOverwrite,
    ScriptAppend,
    HttpDownload,
    TransferDownload,
    ImageSave,
};

} // namespace

// Each test slot gets a fresh temporary folder from init(); the HTTP peer is started once and
// shared by all slots.
class tst_TFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void writersOnAFullDisk_data();
    void writersOnAFullDisk();
    void ownerGroupAndModeSurvive_data();
    void ownerGroupAndModeSurvive();
    void newContentsArePrivateFromTheFirstByte();
    void linksStayLinks();
    void foldersWithoutCreateRightAreWrittenInPlace();
    void readOnlyFilesAndFoldersAreRefused();
    void nonRegularFilesAreWrittenInPlace();
    void descriptorNamesAreWrittenThrough_data();
    void descriptorNamesAreWrittenThrough();
    void replacementKeepsWhatTheFileIs_data();
    void replacementKeepsWhatTheFileIs();
    void failedWritesAndDiscardLeaveNothing();
    void killedWriterLeavesNothing();
    void reservedSpaceIsGivenBack_data();
    void reservedSpaceIsGivenBack();
    void appendsAreWholeOrNothing();
    void freeSpaceIsCheckedWhereNothingCanBeReserved_data();
    void freeSpaceIsCheckedWhereNothingCanBeReserved();
    void fileSizeLimitEndsNoProcess_data();
    void fileSizeLimitEndsNoProcess();

private:
    // The file iName inside the current test's own temporary folder; it changes with every test
    // because init() replaces mDir.
    QString path(const QString &iName) const { return mDir->filePath(iName); }
    // Runs one writer on iTarget: iPayload for the byte and text writers, iImage for the image
    // save. Scripts read path("main.js"), downloads fetch "w" from mPeer, so callers prepare those
    // first.
    Outcome runWriter(Writer iWriter, const QString &iTarget, const QByteArray &iPayload, const QImage &iImage);

    // Started in initTestCase and serving the files the download writers fetch.
    HttpPeer mPeer;
    // Reset before every test in init(); the previous folder is removed when its QTemporaryDir is
    // destroyed.
    QScopedPointer<QTemporaryDir> mDir;
};

// A peer that fails to start aborts the whole test case with its reason.
void tst_TFileWriter::initTestCase()
{
    QString why;
    QVERIFY2(mPeer.start(&why), qPrintable(why));
}

void tst_TFileWriter::init()
{
    // A fresh folder per test keeps leftovers of one test from showing in another's folder
    // listings.
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
}

// Each branch maps its writer's own way of reporting failure (TError, stderr lines, reply error,
// log capture) onto an Outcome, so the tests can treat all writers alike.
Outcome tst_TFileWriter::runWriter(Writer iWriter, const QString &iTarget, const QByteArray &iPayload,
                                   const QImage &iImage)
{
    TError err;
    switch (iWriter) {
    case FileString:
        // The payload is decoded as Latin-1, one character per byte; the text payloads are ASCII,
        // so the UTF-8 file should equal the payload bytes.
        return {TFileIo::writeFileString(QString::fromLatin1(iPayload), iTarget, "UTF-8", false, &err), err.text()};
    case FileBytes:
        return {TFileIo::writeFileByteArray(iPayload, iTarget, &err), err.text()};
    case FileBase64:
        // The writer gets the payload compressed and Base64-encoded, while the test expects the
        // file to hold the plain payload.
        return {TFileIo::writeFileBase64(qCompress(iPayload).toBase64(), iTarget, &err), err.text()};
    case ScriptOverwrite:
    case ScriptAppend: {
        QProcess runner;
        // Runs the script the test wrote to path("main.js"); a runner that takes over a minute
        // counts as a failure.
        runner.start(QStringLiteral(VEK_BIN_DIR "/vekjs"), {path("main.js")});
        if (!runner.waitForFinished(60000))
            return {false, QStringLiteral("the runner did not finish")};
        // The script prints only the writer's boolean; any other output means it failed before
        // reaching the write, and its output and stderr become the text.
        const QByteArray out = runner.readAllStandardOutput().trimmed();
        if (out != "true" && out != "false")
            return {false, QString::fromUtf8("runner: " + out + runner.readAllStandardError())};
        // The failure as the user sees it: the lines the runner logged.
        QStringList logged;
        // Only stderr lines naming the target count, so unrelated logging is ignored;
        // writersOnAFullDisk then requires exactly one such line.
        for (const QString &line : QString::fromUtf8(runner.readAllStandardError()).split('\n')) {
            if (line.contains(iTarget))
                logged.append(line);
        }
        return {out == "true", logged.join('\n')};
    }
    case HttpDownload: {
        THttpUtil util;
        util.setUrl(mPeer.baseUrl());
        // Fetches the peer's file "w" checked against the payload's MD5, so the peer must hold
        // exactly the payload.
        const THttpReply reply = util.downloadFile("w", md5Of(iPayload), iTarget);
        return {reply.errorCode() == QNetworkReply::NoError, reply.errorString()};
    }
    case TransferDownload: {
        TNetworkFileIo io;
        io.setConnectParameter(mPeer.baseUrl());
        io.setServerDir("w");
        const QFileInfo target(iTarget);
        // The folder is passed with a trailing slash; success needs the returned list to be
        // exactly the target and no error set.
        const QStringList listed = io.downloadFiles({{target.fileName(), md5Of(iPayload)}},
                                                    target.absolutePath() + QLatin1Char('/'), &err);
        return {listed == QStringList {iTarget} && !err.isValid(), err.text()};
    }
    case ImageSave: {
        TImageViewer viewer;
        // The viewer must first hold the old image, because replaceImg replaces the file it
        // loaded; a load failure ends the case before any write.
        if (!viewer.loadFile(iTarget))
            return {false, QStringLiteral("the old image does not load")};
        // Captures log output so the error-level lines become the failure text.
        VekLogCapture log;
        const bool ok = viewer.replaceImg(QPixmap::fromImage(iImage));
        return {ok, log.texts("error").join('\n')};
    }
    }
    // Only reached for a value outside the enum: reports failure with empty text.
    return {};
}

void tst_TFileWriter::writersOnAFullDisk_data()
{
    // Columns: the Writer as an int and the payload size in bytes.
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("size");
    const QList<QPair<const char *, Writer>> writers {
            {"writeFileString", FileString},
            {"writeFileByteArray", FileBytes},
            {"writeFileBase64", FileBase64},
            {"sys.writeFile overwrite", ScriptOverwrite},
            {"sys.writeFile append", ScriptAppend},
            {"THttpUtil::downloadFile", HttpDownload},
            {"TNetworkFileIo::downloadFiles", TransferDownload},
            {"TImageViewer::replaceImg", ImageSave},
    };
    // Qt buffers 16 KiB: what fits in the buffer was where a failure went unseen.
    const QList<int> sizes {1, 4095, 4096, 4097, 16383, 16384, 16385, 1024 * 1024};
    for (const auto &writer : writers) {
        for (int size : sizes) {
            // Skips one row only: the image save at 1 byte, which no PNG can be.
            if (writer.second == ImageSave && size == 1)
                continue; // no image is that small
            // Row names read like "writeFileByteArray, 4097 bytes".
            QTest::addRow("%s, %d bytes", writer.first, size) << int(writer.second) << size;
        }
    }
}

// Runs each writer twice against the same old file: once with a size limit one byte short, where
// it must fail with EFBIG and leave the old file and no leftover, then with exactly enough room,
// where it must succeed.
void tst_TFileWriter::writersOnAFullDisk()
{
    QFETCH(int, writer);
    QFETCH(int, size);
    const Writer kind = Writer(writer);
    // The string and script writers get line text, which survives text encoding unchanged; the
    // others get random bytes.
    const bool text = kind == FileString || kind == ScriptOverwrite || kind == ScriptAppend;
    QByteArray payload = text ? QByteArray("new line\n").repeated(size / 9 + 1).left(size) : noise(size);
    QImage image;
    // 500 lines of 6 bytes: a 3000-byte old file.
    QByteArray old = QByteArray("old=1\n").repeated(500);
    QString target = path("target.txt");
    // For the image save the payload becomes the PNG of a noise image, so its size only
    // approximates the row's size, and the old file must itself be a PNG the viewer can load.
    if (kind == ImageSave) {
        target = path("target.png");
        image = noiseImage(size);
        payload = png(image);
        old = png(noiseImage(3000));
    }
    QVERIFY(writeFile(target, old));
    if (kind == ScriptOverwrite || kind == ScriptAppend) {
        // The script rebuilds the payload with the same repeat count and cut, so it writes exactly
        // the bytes the C++ side expects.
        QVERIFY(writeFile(path("main.js"),
                          QStringLiteral("var sys = __package__.import('sys');"
                                         "var text = 'new line\\n'.repeat(%1).substr(0, %2);"
                                         "sys.stdoutWrite(sys.writeFile('%3', text, '%4', 'UTF-8', false) + '\\n');")
                                  .arg(size / 9 + 1)
                                  .arg(size)
                                  .arg(target, kind == ScriptAppend ? "append" : "overwrite")
                                  .toUtf8()));
    }
    // The peer serves the payload as "w" for both download writers.
    if (kind == HttpDownload || kind == TransferDownload)
        mPeer.storeFile("w", payload);
    // An append keeps the old contents in front of the payload.
    const QByteArray expected = kind == ScriptAppend ? old + payload : payload;
    // The file written: the temporary one, or the old one for an append.
    const qint64 needed = kind == ScriptAppend ? expected.size() : payload.size();

    Outcome full;
    {
        // One byte short: the last byte of the write must run into the limit.
        FileSizeLimit limit(needed - 1);
        full = runWriter(kind, target, payload, image);
    }
    // The writer must notice the failure even where the bytes fit in a buffer and fail only on
    // flush or close.
    QVERIFY2(!full.ok, "reported success with one byte too few on disk");
    // The cause must reach the report, not just a bare false.
    QVERIFY2(full.text.contains(QLatin1String("File too large")), qPrintable(full.text));
    if (kind == ScriptOverwrite || kind == ScriptAppend)
        QCOMPARE(full.text.count('\n'), 0); // logged once
    // The failed write must leave the old contents byte for byte.
    QCOMPARE(readFile(target), old);
    // The filter keeps names containing the target's name, so a leftover temporary named after it
    // would make the list longer than one.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(target).fileName()),
             QStringList {QFileInfo(target).fileName()});

    Outcome room;
    {
        // Exactly the bytes needed: the same write must now succeed.
        FileSizeLimit limit(needed);
        room = runWriter(kind, target, payload, image);
    }
    QVERIFY2(room.ok, qPrintable(room.text));
    QCOMPARE(readFile(target), expected);
    // Success must leave no temporary beside the target either.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(target).fileName()),
             QStringList {QFileInfo(target).fileName()});
}

void tst_TFileWriter::ownerGroupAndModeSurvive_data()
{
    // File mode, in octal.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("owner");  // user:group of the file, given away by root
    QTest::addColumn<int>("folderMode"); // 0: the scratch folder, else a folder of its own
    QTest::addColumn<QString>("folderOwner");
    QTest::addColumn<bool>("byNobody"); // written by "nobody" rather than by root
    // Root writes a file of somebody else's.
    QTest::newRow("shared 664") << 0664 << "nobody:nogroup" << 0 << QString() << false;
    QTest::newRow("set-group-ID 2755") << 02755 << "nobody:nogroup" << 0 << QString() << false;
    QTest::newRow("set-user-ID 4750") << 04750 << "nobody:nogroup" << 0 << QString() << false;
    QTest::newRow("private 600") << 0600 << "nobody:nogroup" << 0 << QString() << false;
    QTest::newRow("read-only for others 604") << 0604 << "nobody:nogroup" << 0 << QString() << false;
    // A user who may write a file but not give a new one its owner or group.
    QTest::newRow("another user's file in a shared folder")
            << 0664 << "daemon:nogroup" << 02775 << "root:nogroup" << true;
    // A sticky, world-writable folder holding a root-owned 0666 file, written by nobody.
    QTest::newRow("root's file in a sticky folder") << 0666 << "root:root" << 01777 << "root:root" << true;
    // nobody's own file, but with group daemon.
    QTest::newRow("own file of a group the writer is not in")
            << 0664 << "nobody:daemon" << 01777 << "root:root" << true;
}

// Creates a file with the given owner, group and mode, writes it from a child process (as nobody
// where asked) and checks that the new contents arrive with uid, gid, all 12 mode bits and the
// folder listing unchanged.
void tst_TFileWriter::ownerGroupAndModeSurvive()
{
    QFETCH(int, mode);
    QFETCH(QString, owner);
    QFETCH(int, folderMode);
    QFETCH(QString, folderOwner);
    QFETCH(bool, byNobody);
    const bool root = ::geteuid() == 0;
    // Rows that write as nobody fail rather than skip when the test is not root.
    QVERIFY2(root || !byNobody, "writing as another user needs root");
    QString folder = mDir->path();
    // A folder of its own with the row's owner and mode; the scratch folder is opened to 0755 so
    // that a writer running as another user can pass through it.
    if (folderMode != 0) {
        folder = path("shared");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray name = QFile::encodeName(folder);
        const QStringList ids = folderOwner.split(':');
        QCOMPARE(::chown(name.constData(), userId(qPrintable(ids[0])), groupId(qPrintable(ids[1]))), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(folderMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
    }
    const QString target = folder + QStringLiteral("/owned.cfg");
    const QByteArray file = QFile::encodeName(target);
    QVERIFY(writeFile(target, "old"));
    // Root gives the file away; anybody else keeps his own, with his group.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (root) {
        const QStringList ids = owner.split(':');
        uid = userId(qPrintable(ids[0]));
        gid = groupId(qPrintable(ids[1]));
        // An owner name missing on this system fails here instead of passing -1 to chown, which
        // would leave the owner unchanged.
        QVERIFY(uid != uid_t(-1) && gid != gid_t(-1));
        QCOMPARE(::chown(file.constData(), uid, gid), 0);
    }
    // chmod comes after chown, because a chown can clear the set-user-ID and set-group-ID bits.
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);

    // The third argument, byNobody, picks who writes in the child.
    const VekTest::ChildOutcome written = inChild(
            [&](TError *oErr) { return TFileIo::writeFileByteArray("new contents", target, oErr); }, -1, byNobody);
    QVERIFY2(written.ok, qPrintable(written.text));
    QCOMPARE(readFile(target), QByteArray("new contents"));
    const struct stat st = statOf(target);
    QCOMPARE(st.st_uid, uid);
    QCOMPARE(st.st_gid, gid);
    // Compares the set-user-ID, set-group-ID and sticky bits along with the permissions.
    QCOMPARE(int(st.st_mode & 07777), mode);
    // Only the one name remains: no temporary is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"owned.cfg"});
}

// Checks that a replacement is 0600 like the old file while its contents are still being written,
// not only after commit, and that the old file stays readable and alone until commit.
void tst_TFileWriter::newContentsArePrivateFromTheFirstByte()
{
    QVERIFY(writeFile(path("secret"), "old password"));
    QCOMPARE(::chmod(QFile::encodeName(path("secret")).constData(), 0600), 0);
    // TFileWriter is used step by step: open, write, then commit.
    TFileWriter writer;
    QVERIFY2(writer.open(path("secret")), qPrintable(writer.errorString()));
    QVERIFY(writer.write("new password"));
    // The new file has no name yet: it shows only among the open files, as
    // "FOLDER/#INODE (deleted)".
    QStringList temps;
    // Each entry of /proc/self/fd is a link to one of this process's open files, so an unnamed
    // file still shows there.
    for (const QFileInfo &open : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System)) {
        // A temporary is expected as a "#" name in the target's own folder.
        if (open.symLinkTarget().startsWith(mDir->path() + QStringLiteral("/#"))) {
            temps.append(open.filePath());
            struct stat st = {};
            // stat follows the descriptor link to the open file itself, so this reads the unnamed
            // file's mode.
            QCOMPARE(::stat(QFile::encodeName(open.filePath()).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0600);
        }
    }
    // Exactly one such temporary for one open writer.
    QCOMPARE(temps.size(), 1);
    // Before commit the folder still holds only the old name, with the old contents.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"secret"});
    QCOMPARE(readFile(path("secret")), QByteArray("old password"));
    // The commit swaps in the new contents under the old name, still with no second entry left.
    QVERIFY(writer.commit());
    QCOMPARE(readFile(path("secret")), QByteArray("new password"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"secret"});
}

// Writing through links must reach the final file and leave every link in place; a link to a
// missing file creates that file, and a link loop fails with ELOOP.
void tst_TFileWriter::linksStayLinks()
{
    QVERIFY(QDir().mkpath(path("real")));
    QVERIFY(writeFile(path("real/data.txt"), "old"));
    // A relative link to a relative link.
    QVERIFY(QFile::link("real/data.txt", path("first")));
    QVERIFY(QFile::link("first", path("second")));
    TError err;
    // The write must follow both links to real/data.txt.
    QVERIFY2(TFileIo::writeFileByteArray("through two links", path("second"), &err), qPrintable(err.text()));
    QVERIFY(QFileInfo(path("second")).isSymLink());
    QVERIFY(QFileInfo(path("first")).isSymLink());
    QCOMPARE(readFile(path("real/data.txt")), QByteArray("through two links"));
    // No temporary may stay in the folder of the real file.
    QCOMPARE(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList {"data.txt"});

    // A link to a file not made yet makes it.
    QVERIFY(QFile::link(path("real/later.txt"), path("dangling")));
    QVERIFY2(TFileIo::writeFileByteArray("made", path("dangling"), &err), qPrintable(err.text()));
    QVERIFY(QFileInfo(path("dangling")).isSymLink());
    QCOMPARE(readFile(path("real/later.txt")), QByteArray("made"));

    // A loop is an error, and nothing is made.
    QVERIFY(QFile::link("loop-b", path("loop-a")));
    QVERIFY(QFile::link("loop-a", path("loop-b")));
    // loop-a and loop-b point at each other, so resolving either never ends.
    QVERIFY(!TFileIo::writeFileByteArray("x", path("loop-a"), &err));
    // The reported text must end with the system's ELOOP message.
    QVERIFY2(err.text().endsWith(qt_error_string(ELOOP)), qPrintable(err.text()));
}

// Covers a writer that may write the file but not create files beside it: a writer barred from
// writing in place is refused with EACCES, a size limit fails the write before any old byte
// changes, and shorter contents replace the old ones in the same inode, cut to their length.
void tst_TFileWriter::foldersWithoutCreateRightAreWrittenInPlace()
{
    // A folder where the writer ("nobody" when the test runs as root) may
    // not create files, holding a file it may write.
    const QString folder = path("locked");
    const QString file = folder + QStringLiteral("/settings.ini");
    // 100 lines of 47 bytes: 4700 bytes, much longer than the "short" written later, so writing in
    // place must also truncate.
    QVERIFY(writeFile(file, QByteArray("old contents that are longer than the new ones\n").repeated(100)));
    const QByteArray old = readFile(file);
    const struct passwd *nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    const bool root = ::geteuid() == 0;
    // As root the file is given to nobody while the folder stays root's, so the child writing as
    // nobody can write the file but not create beside it; without root the folder loses its write
    // bit instead.
    if (root) {
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555), 0);
    // The inode proves later that the same file took the write.
    const ino_t inode = statOf(file).st_ino;

    // Contents to be checked first never go in place.
    const VekTest::ChildOutcome refused = inChild(
            [&](TError *oErr) {
                TFileWriter writer;
                // NoInPlaceFallback forbids writing in place, so open must fail where no file can
                // be created.
                const bool ok = writer.open(file, TFileWriter::NoInPlaceFallback);
                // The writer's error string becomes the child's text, compared to EACCES's
                // message.
                oErr->setError(writer.errorString());
                return ok;
            },
            -1, true);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.text, qt_error_string(EACCES));
    QCOMPARE(readFile(file), old);

    // A size limit refuses the new contents before an old byte is touched.
    const QByteArray bigger = QByteArray(old.size() + 10, 'b');
    const VekTest::ChildOutcome limited = inChild(
            [&](TError *oErr) { return TFileIo::writeFileByteArray(bigger, file, oErr); }, old.size() + 5, true);
    QVERIFY(!limited.ok);
    // The exact format the writer reports a failed write in.
    QCOMPARE(limited.text, QStringLiteral("write file %1 failed, error : File too large").arg(file));
    QCOMPARE(readFile(file), old);

    // Shorter contents replace the old ones whole, in the same file.
    const VekTest::ChildOutcome written = inChild(
            [&](TError *oErr) { return TFileIo::writeFileString("short", file, "UTF-8", false, oErr); }, -1, true);
    QVERIFY2(written.ok, qPrintable(written.text));
    QCOMPARE(readFile(file), QByteArray("short"));
    // The same inode shows the contents went into the file's own blocks.
    QCOMPARE(statOf(file).st_ino, inode);
    // Writing in place cannot change the owner; checked only where root gave the file to nobody.
    if (root)
        QCOMPARE(statOf(file).st_uid, nobody->pw_uid);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"settings.ini"});
    // Gives the folder its write right back so the scratch folder can be removed after the test.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

// A 0444 file is refused even by its owner in his own folder, where a new file could have replaced
// it, and a folder given as the target fails with EISDIR and stays a folder.
void tst_TFileWriter::readOnlyFilesAndFoldersAreRefused()
{
    // A file its owner made read-only is not replaced behind its back, even
    // where the folder would allow it.
    const QString folder = path("mine");
    const QString file = folder + QStringLiteral("/frozen.txt");
    QVERIFY(writeFile(file, "frozen"));
    // As root, folder and file go to nobody, so the child writing as nobody owns both.
    if (::geteuid() == 0) {
        const struct passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Read-only for everyone, the owner included.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const VekTest::ChildOutcome refused
            = inChild([&](TError *oErr) { return TFileIo::writeFileByteArray("thawed", file, oErr); }, -1, true);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.text, QStringLiteral("open file %1 failed, error : %2").arg(file, qt_error_string(EACCES)));
    QCOMPARE(readFile(file), QByteArray("frozen"));

    TError err;
    // A folder as the target: the write must fail and leave it a folder.
    QVERIFY(!TFileIo::writeFileByteArray("x", folder, &err));
    QCOMPARE(err.text(), QStringLiteral("open file %1 failed, error : %2").arg(folder, qt_error_string(EISDIR)));
    QVERIFY(QFileInfo(folder).isDir());
}

// Targets that are not regular files must be written through as they are: a FIFO gets the bytes
// and stays a FIFO, /proc/self/comm takes a new name, and /dev/full reports ENOSPC.
void tst_TFileWriter::nonRegularFilesAreWrittenInPlace()
{
    // A pipe stays a pipe, and its reader gets the bytes.
    const QByteArray fifo = QFile::encodeName(path("pipe"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The reader opens first and without blocking: opening a FIFO for writing blocks until a
    // reader exists.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    TError err;
    QVERIFY2(TFileIo::writeFileByteArray("through the pipe", path("pipe"), &err), qPrintable(err.text()));
    char buffer[64] = {};
    // 16 is the length of "through the pipe"; the reader must get the whole write.
    QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(16));
    QCOMPARE(QByteArray(buffer), QByteArray("through the pipe"));
    // An append too: a pipe has no end to seek to.
    QString cause;
    // TFileWriter::append with the pipe: the 8 bytes of "appended" must arrive at the reader.
    QVERIFY2(TFileWriter::append(path("pipe"), "appended", &cause), qPrintable(cause));
    QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(8));
    QCOMPARE(QByteArray(buffer, 8), QByteArray("appended"));
    ::close(reader);
    // lstat still sees a FIFO, not a regular file put in its place.
    QVERIFY(S_ISFIFO(statOf(path("pipe")).st_mode));

    // A kernel file: no file can be made beside it.
    const QByteArray name = readFile("/proc/self/comm").trimmed();
    QVERIFY(!name.isEmpty());
    QVERIFY2(TFileIo::writeFileString("vekwriter", "/proc/self/comm", "UTF-8", false, &err), qPrintable(err.text()));
    // The kernel adds a newline when the name is read back.
    QCOMPARE(readFile("/proc/self/comm"), QByteArray("vekwriter\n"));
    // Restores the old name; the result is not checked.
    QVERIFY(TFileIo::writeFileByteArray(name, "/proc/self/comm"));

    // A device that is full names the cause.
    QVERIFY(!TFileIo::writeFileByteArray("x", "/dev/full", &err));
    QCOMPARE(err.text(), QStringLiteral("write file /dev/full failed, error : No space left on device"));
}

void tst_TFileWriter::descriptorNamesAreWrittenThrough_data()
{
    // A name pattern whose %1 is replaced by the descriptor number.
    QTest::addColumn<QString>("name"); // %1: the descriptor
    QTest::addColumn<QString>("kind");
    // A pipe's write end reached through /proc/self/fd.
    QTest::newRow("pipe, /proc/self/fd/N") << "/proc/self/fd/%1"
                                           << "pipe";
    QTest::newRow("pipe, /dev/fd/N") << "/dev/fd/%1"
                                     << "pipe";
    QTest::newRow("file, /proc/self/fd/N") << "/proc/self/fd/%1"
                                           << "file";
    // A file already unlinked, reachable only through its descriptor.
    QTest::newRow("deleted file, /dev/fd/N") << "/dev/fd/%1"
                                             << "deleted";
    // Script rows: the runner's standard output is a pipe, or a file it was started to append to.
    QTest::newRow("script's /dev/stdout in a pipeline") << "/dev/stdout"
                                                        << "script";
    QTest::newRow("script's /dev/stdout appended to a file") << "/dev/stdout"
                                                             << "script to file";
}

// A name that stands for an open descriptor must be written through that descriptor's file; the
// write must not put a new file in its place.
void tst_TFileWriter::descriptorNamesAreWrittenThrough()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // The script writes "ABCDE" over /dev/stdout, then prints "|" and the writer's result to the
    // same output.
    if (kind.startsWith("script")) {
        QVERIFY(writeFile(path("main.js"),
                          "var sys = __package__.import('sys');"
                          "var ok = sys.writeFile('/dev/stdout', 'ABCDE', 'overwrite', 'UTF-8', false);"
                          "sys.stdoutWrite('|' + ok);"));
        QProcess runner; // its output is a pipe, or a file it appends to
        const bool toFile = kind == "script to file";
        // The output file already holds "earlier run\n"; the expected "ABCDE|true" shows the
        // overwrite dropped it and later output followed in the same file.
        if (toFile) {
            QVERIFY(writeFile(path("out.txt"), "earlier run\n"));
            runner.setStandardOutputFile(path("out.txt"), QIODevice::Append);
        }
        runner.start(QStringLiteral(VEK_BIN_DIR "/vekjs"), {path("main.js")});
        QVERIFY(runner.waitForFinished(60000));
        // What the script writes after it replaced its output goes on into
        // the same file.
        QCOMPARE(toFile ? readFile(path("out.txt")) : runner.readAllStandardOutput(), QByteArray("ABCDE|true"));
        return;
    }
    // ends[0] is read, ends[1] is written; for files one descriptor serves as both.
    int ends[2] = {-1, -1};
    if (kind == "pipe") {
        QCOMPARE(::pipe(ends), 0);
        QCOMPARE(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0); // a failed write must not hang the reader
    } else {
        // One read-write descriptor holding 12 bytes of old contents.
        ends[0] = ends[1] = ::open(QFile::encodeName(path("data.bin")).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(ends[0] >= 0);
        QCOMPARE(::write(ends[1], "old contents", 12), ssize_t(12));
        if (kind == "deleted")
            QCOMPARE(::unlink(QFile::encodeName(path("data.bin")).constData()), 0);
    }
    TError err;
    // Example: a descriptor numbered 7 gives "/proc/self/fd/7" or "/dev/fd/7".
    const bool ok = TFileIo::writeFileByteArray("ABCDE", name.arg(ends[1]), &err);
    char got[64] = {};
    // A pipe is read from its read end; a file is read with pread from offset 0, so the
    // descriptor's position after its own write does not matter.
    const ssize_t n = kind == "pipe" ? ::read(ends[0], got, sizeof got) : ::pread(ends[0], got, sizeof got, 0);
    ::close(ends[0]);
    // Closes the descriptors before any check, so a failing QVERIFY leaves none open.
    if (ends[1] != ends[0])
        ::close(ends[1]);
    QVERIFY2(ok, qPrintable(err.text()));
    // The descriptor reads what was written: the file it stands for took
    // the new contents in its own blocks.
    QCOMPARE(QByteArray(got, int(n)), QByteArray("ABCDE"));
    if (kind == "file") {
        QCOMPARE(readFile(path("data.bin")), QByteArray("ABCDE"));
        // A named file keeps its one name: nothing was created beside it.
        QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"data.bin"});
    }
}

// How a target is set up beside its writer.
enum Setup {
    // Each value picks one case of the setup switch, and of the child's preparation, in
    // replacementKeepsWhatTheFileIs.
    SecondName,        // another hard link
    SecondNameChecked, // the same, written by a writer that never goes in place before commit()
    AccessList,        // an access control list and a user attribute
    InheritedList,     // the folder gives new files an access list the old one lacks
    ForeignAttribute,  // an attribute only root may set, the writer "nobody"
    MountedOver,       // a file bind-mounted over the target
    NoProc,            // no /proc: the temporary file needs a name of its own
};

// The second column says whether the target is expected to get a new inode.
void tst_TFileWriter::replacementKeepsWhatTheFileIs_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("replaced"); // by a new file (no: in the file's own blocks)
    QTest::newRow("second hard link") << int(SecondName) << false;
    QTest::newRow("second hard link, checked before it is written") << int(SecondNameChecked) << false;
    QTest::newRow("access list and user attribute") << int(AccessList) << true;
    QTest::newRow("access list inherited by new files only") << int(InheritedList) << true;
    // Written as nobody, who can write the file but cannot set that attribute on a new one.
    QTest::newRow("attribute the writer may not set") << int(ForeignAttribute) << false;
    QTest::newRow("file mounted over the target") << int(MountedOver) << false;
    QTest::newRow("without /proc") << int(NoProc) << true;
}

// Prepares one kind of target, writes "new contents" from a child, then checks that the name that
// must hold them kept its link count, owner, group, mode bits and attributes, and that the folder
// listing did not change.
void tst_TFileWriter::replacementKeepsWhatTheFileIs()
{
    QFETCH(int, setup);
    QFETCH(bool, replaced);
    const bool root = ::geteuid() == 0;
    const QString folder = path("files");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/target.cfg");
    const QByteArray name = QFile::encodeName(target);
    // The file whose contents the write must reach.
    QString reached = target;
    QVERIFY(writeFile(target, "old contents"));
    switch (Setup(setup)) {
    case SecondName:
    case SecondNameChecked:
        // A second name for the same inode; the write must reach it too.
        QCOMPARE(::link(name.constData(), QFile::encodeName(path("other")).constData()), 0);
        reached = path("other");
        break;
    case AccessList: {
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        // user:daemon:rw: the group bits show the mask, rw.
        const QByteArray acl = accessList({{UserObj, 6, kNoId},
                                           {User, 6, userId("daemon")},
                                           {GroupObj, 4, kNoId},
                                           {Mask, 6, kNoId},
                                           {Other, 0, kNoId}});
        // The system.posix_acl_access attribute takes the access list in the binary form
        // accessList builds.
        QVERIFY2(::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0,
                 qPrintable(qt_error_string(errno)));
        QCOMPARE(int(statOf(target).st_mode & 0777), 0660);
        // A user attribute, which a replacement file has to get copied.
        QCOMPARE(::setxattr(name.constData(), "user.vek.note", "kept", 4, 0), 0);
        break;
    }
    case InheritedList: {
        // A default list on the folder: new files created there inherit it, while the old target
        // has none, so a new file must not bring it along.
        const QByteArray acl = accessList({{UserObj, 7, kNoId},
                                           {User, 6, userId("daemon")},
                                           {GroupObj, 5, kNoId},
                                           {Mask, 7, kNoId},
                                           {Other, 5, kNoId}});
        QVERIFY2(::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", acl.constData(),
                            size_t(acl.size()), 0)
                         == 0,
                 qPrintable(qt_error_string(errno)));
        break;
    }
    case ForeignAttribute:
        // The security namespace needs root to set; the folder and file go to nobody, who writes
        // in the child.
        QVERIFY2(root, "this case needs root");
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), userId("nobody"), groupId("nogroup")), 0);
        QCOMPARE(::chown(name.constData(), userId("nobody"), groupId("nogroup")), 0);
        QVERIFY2(::setxattr(name.constData(), "security.vek.test", "set by root", 11, 0) == 0,
                 qPrintable(qt_error_string(errno)));
        break;
    case MountedOver:
        // The file that the child bind-mounts over the target name.
        QVERIFY(writeFile(folder + QStringLiteral("/mounted.cfg"), "mounted contents"));
        reached = folder + QStringLiteral("/mounted.cfg");
        break;
    case NoProc:
        // An odd mode to check that the replacement made without /proc copies it.
        QCOMPARE(::chmod(name.constData(), 0604), 0);
        break;
    }
    // Captured before the write, for comparison after it.
    const QMap<QByteArray, QByteArray> attributes = attributesOf(reached);
    const struct stat before = statOf(reached);
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const VekTest::ChildOutcome written = inChild(
            [&](TError *oErr) {
                // The mount is made in a private namespace, so it vanishes with the child and the
                // parent sees the target's own contents.
                if (setup == MountedOver) {
                    if (!privateMounts(oErr))
                        return false;
                    // Bind-mounts the reached file onto the target name.
                    if (::mount(QFile::encodeName(reached).constData(), name.constData(), nullptr, MS_BIND, nullptr)
                        != 0) {
                        oErr->setError(QStringLiteral("bind mount: %1").arg(qt_error_string(errno)));
                        return false;
                    }
                }
                if (setup == NoProc) {
                    if (!privateMounts(oErr))
                        return false;
                    // A lazy unmount, so /proc is gone in this namespace even if something in it
                    // is still in use.
                    if (::umount2("/proc", MNT_DETACH) != 0) {
                        oErr->setError(QStringLiteral("/proc stays: %1").arg(qt_error_string(errno)));
                        return false;
                    }
                }
                // All but one setup go through writeFileByteArray.
                if (setup != SecondNameChecked)
                    return TFileIo::writeFileByteArray("new contents", target, oErr);
                TFileWriter writer;
                // The chain needs a writer that is not in place even with a second link, and old
                // contents still readable under the target until commit.
                const bool ok = writer.open(target, TFileWriter::NoInPlaceFallback) && !writer.isInPlace()
                                && writer.write("new contents") && readFile(target) == "old contents"
                                && writer.commit();
                oErr->setError(writer.errorString());
                return ok;
            },
            -1, setup == ForeignAttribute);
    QVERIFY2(written.ok, qPrintable(written.text));
    QCOMPARE(readFile(reached), QByteArray("new contents"));
    // A file mounted over the target took the write; the target, under the
    // mount, was not to be seen.
    QCOMPARE(readFile(target), QByteArray(setup == MountedOver ? "old contents" : "new contents"));
    const struct stat after = statOf(reached);
    // The inode changes only where the row expects a new file.
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    // The link count stays the same: hard links are not split.
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(int(after.st_mode & 07777), int(before.st_mode & 07777));
    QCOMPARE(attributesOf(reached), attributes);
    // Same listing before and after: no temporary left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), entries);
}

// A failed write sticks until commit, which then fails too; discard and the destructor drop
// unfinished contents; an open in a missing folder fails with ENOENT.
void tst_TFileWriter::failedWritesAndDiscardLeaveNothing()
{
    QVERIFY(writeFile(path("kept.bin"), "old"));
    {
        // A limit of 10 bytes for this process's writes.
        FileSizeLimit limit(10);
        TFileWriter writer;
        QVERIFY(writer.open(path("kept.bin")));
        // Exactly 10 bytes fit.
        QVERIFY(writer.write("0123456789"));
        // The eleventh byte is over the limit.
        QVERIFY(!writer.write("a"));
        QCOMPARE(writer.errorString(), QStringLiteral("File too large"));
        // Once failed, always failed: a later write that fits proves nothing.
        QVERIFY(!writer.write(""));
        QVERIFY(!writer.commit());
        QCOMPARE(writer.errorString(), QStringLiteral("File too large"));
    }
    QCOMPARE(readFile(path("kept.bin")), QByteArray("old"));
    {
        TFileWriter writer;
        QVERIFY(writer.open(path("kept.bin")));
        QVERIFY(writer.write("dropped"));
        // After discard nothing is left to commit, so commit must fail.
        writer.discard();
        QVERIFY(!writer.commit());
        // The same writer can open again, on a name that does not exist yet.
        QVERIFY(writer.open(path("never.bin")));
        QVERIFY(writer.write("dropped too"));
    } // the destructor discards
    QCOMPARE(readFile(path("kept.bin")), QByteArray("old"));
    // never.bin never appears, and no temporary remains.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.bin"});

    // A folder that does not exist is an error.
    TFileWriter writer;
    // The three missing folders are not created.
    QVERIFY(!writer.open(path("no/such/folder/x")));
    QCOMPARE(writer.errorString(), qt_error_string(ENOENT));
}

// A writer killed by SIGKILL after writing 100000 bytes, over an existing file and over a new
// name, must leave only the old file with its old contents.
void tst_TFileWriter::killedWriterLeavesNothing()
{
    QVERIFY(writeFile(path("kept.cfg"), "old"));
    // One existing and one new target name.
    for (const char *name : {"kept.cfg", "new.cfg"}) {
        const VekTest::ChildOutcome killed = inChild([&](TError *) {
            // Never deleted, so no destructor runs; SIGKILL lets no cleanup code in the process
            // run either.
            auto *writer = new TFileWriter; // the process dies with it
            if (writer->open(path(name)) && writer->write(QByteArray(100000, 'n')))
                ::raise(SIGKILL);
            return false;
        });
        // The text the test expects when the child did not return on its own.
        QVERIFY2(killed.text.startsWith("the child ended"), qPrintable(killed.text));
    }
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.cfg"});
    QCOMPARE(readFile(path("kept.cfg")), QByteArray("old"));
}

// Whether the reservation itself runs out of space on a small disk.
void tst_TFileWriter::reservedSpaceIsGivenBack_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("write fails after the space was reserved") << false;
    QTest::newRow("reserving more than an ext4 disk has free") << true;
}

// Reserves room for 4 MiB in a file shared by two names, then fails either the later write or the
// reservation itself, and checks that no blocks beyond what the file holds stay taken and the old
// contents survive.
void tst_TFileWriter::reservedSpaceIsGivenBack()
{
    QFETCH(bool, fullDisk);
    // A second name makes the writer work in place.
    const QByteArray old = QByteArray("old line\n").repeated(455);
    // 4 MiB, more than the old file and the megabyte left free in the full-disk row.
    const QByteArray payload(4 * 1024 * 1024, 'n');
    QString folder = mDir->path();
    if (fullDisk) {
        QProcess mkfs;
        // An 8 MiB ext4 image with no blocks kept back for root, so f_bfree counts every free
        // block.
        mkfs.start("mkfs.ext4", {"-q", "-F", "-m", "0", path("disk.img"), "8M"});
        QVERIFY2(mkfs.waitForFinished(60000) && mkfs.exitCode() == 0,
                 qPrintable(mkfs.errorString() + mkfs.readAllStandardError()));
        // The image is mounted on this folder inside the child only.
        folder = path("mnt");
        QVERIFY(QDir().mkpath(folder));
    }
    const QString target = folder + QStringLiteral("/shared.log");
    const VekTest::ChildOutcome outcome = inChild([&](TError *oErr) {
        if (fullDisk) {
            if (!privateMounts(oErr))
                return false;
            // Mounted by the mount command inside the child's private namespace, so it goes when
            // the child ends.
            const QByteArray mount
                    = QFile::encodeName(QStringLiteral("mount -o loop '%1' '%2'").arg(path("disk.img"), folder));
            if (::system(mount.constData()) != 0) {
                oErr->setError(QStringLiteral("cannot mount an ext4 image (this case needs root): ") + mount);
                return false;
            }
        }
        // The second name forces the writer to work in place.
        if (!writeFile(target, old)
            || ::link(QFile::encodeName(target).constData(),
                      QFile::encodeName(folder + QStringLiteral("/other.log")).constData())
                       != 0) {
            oErr->setError(QStringLiteral("no target"));
            return false;
        }
        struct statvfs disk;
        if (fullDisk) {
            // A megabyte stays free: the reservation takes it, then fails.
            ::statvfs(QFile::encodeName(folder).constData(), &disk);
            const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
            if (fd < 0 || ::fallocate(fd, 0, 0, off_t(disk.f_bfree * disk.f_frsize) - (1 << 20)) != 0) {
                oErr->setError(QStringLiteral("cannot fill the disk: %1").arg(qt_error_string(errno)));
                return false;
            }
            ::close(fd);
            ::sync();
            ::statvfs(QFile::encodeName(folder).constData(), &disk);
        }
        TFileWriter writer;
        QString failure;
        // Both rows need a writer that opened the target in place.
        if (!writer.open(target) || !writer.isInPlace()) {
            failure = QStringLiteral("not written in place: ") + writer.errorString();
        } else if (fullDisk) {
            // On the full disk the reservation must fail, naming ENOSPC.
            if (writer.reserve(payload.size()) || writer.errorString() != qt_error_string(ENOSPC))
                failure = QStringLiteral("reserved: ") + writer.errorString();
        } else if (!writer.reserve(payload.size()) || statOf(target).st_blocks * 512 < payload.size()) {
            failure = QStringLiteral("nothing reserved: ") + writer.errorString();
        } else {
            // old.size() + 10 bytes lets the 4 MiB write fail after the reservation succeeded.
            FileSizeLimit limit(old.size() + 10);
            if (writer.write(payload))
                failure = QStringLiteral("wrote past the limit");
        }
        // A commit after the failure must fail.
        if (failure.isEmpty() && writer.commit())
            failure = QStringLiteral("committed");
        // Not a block past what the file holds stays taken.
        const struct stat st = statOf(target);
        // The size rounded up to 64 KiB is the most the file may take. Example: 4095 bytes round
        // up to 65536, so at most 128 blocks of 512 bytes.
        if (failure.isEmpty() && st.st_blocks * 512 > ((st.st_size + 65535) & ~65535))
            failure = QStringLiteral("%1 blocks kept for %2 bytes").arg(st.st_blocks).arg(st.st_size);
        // The disk gets back all it had free, but for the block or two the
        // file's map of its blocks may have grown by.
        struct statvfs now;
        ::sync();
        if (failure.isEmpty() && fullDisk
            && (::statvfs(QFile::encodeName(folder).constData(), &now) != 0 || now.f_bfree + 2 < disk.f_bfree)) {
            failure = QStringLiteral("%1 blocks free, %2 before").arg(now.f_bfree).arg(disk.f_bfree);
        }
        // On the full disk the old contents must be intact.
        if (failure.isEmpty() && fullDisk && readFile(target) != old)
            failure = QStringLiteral("the old contents changed");
        oErr->setError(failure);
        return failure.isEmpty();
    });
    QVERIFY2(outcome.ok, qPrintable(outcome.text));
}

// An append that does not fit adds no byte to the file and removes a file it created; a later
// append that fits goes in whole.
void tst_TFileWriter::appendsAreWholeOrNothing()
{
    QVERIFY(writeFile(path("journal"), "line 1\n"));
    QString cause;
    {
        // The journal holds 7 bytes; 19 more would pass 12.
        FileSizeLimit limit(12);
        QVERIFY(!TFileWriter::append(path("journal"), "line 2 is too long\n", &cause));
        // A file the failed append created is gone again.
        QVERIFY(!TFileWriter::append(path("fresh"), QByteArray(20, 'f'), &cause));
    }
    // The cause from the last failing append.
    QCOMPARE(cause, QStringLiteral("File too large"));
    QCOMPARE(readFile(path("journal")), QByteArray("line 1\n"));
    QVERIFY(!QFileInfo::exists(path("fresh")));
    // Outside the limit's scope the 7-byte append succeeds: 14 bytes in all.
    QVERIFY(TFileWriter::append(path("journal"), "line 2\n", &cause));
    QCOMPARE(readFile(path("journal")), QByteArray("line 1\nline 2\n"));
}

void tst_TFileWriter::freeSpaceIsCheckedWhereNothingCanBeReserved_data()
{
    QTest::addColumn<bool>("checked"); // written as a download is: to a temporary file first
    QTest::addColumn<int>("free");     // KiB left free on the disk
    QTest::addColumn<int>("size");     // KiB written over the 32 KiB of the old file
    QTest::addColumn<bool>("fits");
    // The file grows by 32 KiB into 48 KiB free: it fits.
    QTest::newRow("room for what the file grows by") << false << 48 << 64 << true;
    // 128 KiB grows it by 96 KiB, more than the 48 free.
    QTest::newRow("too little room for what it grows by") << false << 48 << 128 << false;
    // Shorter contents need no new blocks, even on a full disk.
    QTest::newRow("shorter contents on a full disk") << false << 0 << 16 << true;
    // The checked contents take their room beside the file until they are
    // copied into it: room for them once is not room for the copy too.
    QTest::newRow("checked, room for the new contents once") << true << 80 << 64 << false;
    // 160 KiB free covers both the 64 and the 32.
    QTest::newRow("checked, room for them and the copy") << true << 160 << 64 << true;
    // 48 free is not room even for the 64 KiB temporary.
    QTest::newRow("checked, no room for the new contents") << true << 48 << 64 << false;
}

// On a small ext2 disk filled to leave a given room, writes a file with two names and checks that
// a write either fits and succeeds or fails with ENOSPC with both names still showing the old
// contents.
void tst_TFileWriter::freeSpaceIsCheckedWhereNothingCanBeReserved()
{
    QFETCH(bool, checked);
    QFETCH(int, free);
    QFETCH(int, size);
    QFETCH(bool, fits);
    // ext2 allocates nothing ahead (fallocate: EOPNOTSUPP); a second name
    // makes the writer work in the file's own blocks.
    QProcess mkfs;
    // A 1 MiB image of 1 KiB blocks with no blocks kept back for root and room for 64 inodes.
    mkfs.start("mkfs.ext2", {"-q", "-F", "-b", "1024", "-m", "0", "-N", "64", path("disk.img"), "1M"});
    QVERIFY2(mkfs.waitForFinished(60000) && mkfs.exitCode() == 0,
             qPrintable(mkfs.errorString() + mkfs.readAllStandardError()));
    const QString folder = path("mnt");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/shared.dat");
    const QString other = folder + QStringLiteral("/other.dat");
    // Exactly 32768 bytes of old contents.
    const QByteArray old = QByteArray("old line\n").repeated(32 * 1024 / 9 + 1).left(32 * 1024);
    const QByteArray payload = noise(size * 1024);
    const VekTest::ChildOutcome outcome = inChild([&](TError *oErr) {
        if (!privateMounts(oErr))
            return false;
        const QByteArray mount
                = QFile::encodeName(QStringLiteral("mount -o loop '%1' '%2'").arg(path("disk.img"), folder));
        if (::system(mount.constData()) != 0) {
            oErr->setError(QStringLiteral("cannot mount an ext2 image (this case needs root): ") + mount);
            return false;
        }
        if (!writeFile(target, old)
            || ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()) != 0) {
            oErr->setError(QStringLiteral("no target"));
            return false;
        }
        // Filled to the last block, then given back what is to stay free.
        const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(1024, 'f');
        off_t filled = 0;
        // Writes 1 KiB blocks until the disk refuses, counting what fitted.
        while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) == block.size())
            filled += block.size();
        // Then cuts the filler back by the KiB that are to stay free, never below zero, and fsyncs
        // so the freed blocks count. Example: free 48 gives back 49152 bytes.
        if (fd < 0 || ::ftruncate(fd, qMax<off_t>(0, filled - off_t(free) * 1024)) != 0 || ::fsync(fd) != 0) {
            oErr->setError(QStringLiteral("cannot fill the disk: %1").arg(qt_error_string(errno)));
            return false;
        }
        ::close(fd);
        bool ok;
        QString cause;
        // The checked path writes the payload beside the file first and only copies it in on
        // commit.
        if (checked) {
            TFileWriter writer;
            ok = writer.open(target, TFileWriter::NoInPlaceFallback) && writer.write(payload) && writer.commit();
            cause = writer.errorString();
        } else {
            TError err;
            ok = TFileIo::writeFileByteArray(payload, target, &err);
            cause = err.text();
        }
        const QByteArray now = readFile(target);
        QString failure;
        // Both names must show the same bytes, whichever way the write went.
        if (readFile(other) != now)
            failure = QStringLiteral("the two names differ");
        else if (ok && now != payload)
            failure = QStringLiteral("reported success, holds %1 bytes").arg(now.size());
        else if (!ok && now != old)
            failure = QStringLiteral("failed (%1), and the old contents changed").arg(cause);
        else if (!ok && !cause.endsWith(qt_error_string(ENOSPC)))
            failure = QStringLiteral("failed for another cause: ") + cause;
        // Passes on the writer's cause when the checks held, so the outer test can match ENOSPC.
        oErr->setError(failure.isEmpty() ? cause : failure);
        return failure.isEmpty() && ok;
    });
    // Failing rows must end in ENOSPC, not in another error.
    if (fits)
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
    else
        QVERIFY2(!outcome.ok && outcome.text.endsWith(qt_error_string(ENOSPC)), qPrintable(outcome.text));
}

void tst_TFileWriter::fileSizeLimitEndsNoProcess_data()
{
    QTest::addColumn<QString>("writer");
    // Each row names the path in the child's code that writes past the limit.
    QTest::newRow("whole-file write") << "replace";
    QTest::newRow("whole-file write in place") << "in place";
    QTest::newRow("append to a file by name") << "append";
    QTest::newRow("log line") << "log";
    // The logger reads the limit once per file: one lowered later still
    // fails the line cleanly, also on a thread that never wrote before.
    QTest::newRow("log line, limit lowered after the open") << "log, lowered";
    QTest::newRow("log line from another thread, limit lowered after the open") << "log, lowered, thread";
    QTest::newRow("script overwrite") << "script overwrite";
    QTest::newRow("script append") << "script append";
}

// Writes twice the file-size limit through each writer in a child that keeps the default SIGXFSZ
// action, and requires a failure naming EFBIG instead of a child ended by the signal; the old 3000
// bytes, under the limit, must survive where the target is written.
void tst_TFileWriter::fileSizeLimitEndsNoProcess()
{
    QFETCH(QString, writer);
    const QByteArray old(3000, 'o');
    const QString target = path("limited.txt");
    QVERIFY(writeFile(target, old));
    // A second name makes the whole-file write go in place.
    if (writer == QLatin1String("in place"))
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path("second")).constData()), 0);
    const int limit = 4096;
    // 8192 bytes, twice the limit.
    const QByteArray bigger(2 * limit, 'n');
    if (writer.startsWith(QLatin1String("script"))) {
        // The script writes the same 8192 bytes, by overwrite or append.
        QVERIFY(writeFile(path("main.js"),
                          QStringLiteral("var sys = __package__.import('sys');"
                                         "sys.stdoutWrite(sys.writeFile('%1', 'n'.repeat(%2), '%3', 'UTF-8', false));")
                                  .arg(target)
                                  .arg(bigger.size())
                                  .arg(writer.endsWith("append") ? "append" : "overwrite")
                                  .toUtf8()));
    }
    const VekTest::ChildOutcome outcome = inChild(
            [&](TError *oErr) {
                // The kernel's default: the signal ends the process.
                ::signal(SIGXFSZ, SIG_DFL);
                QString cause;
                bool ok = false;
                if (writer == QLatin1String("replace") || writer == QLatin1String("in place")) {
                    TError err;
                    ok = TFileIo::writeFileByteArray(bigger, target, &err);
                    cause = err.text();
                } else if (writer == QLatin1String("append")) {
                    ok = TFileWriter::append(target, bigger, &cause);
                } else if (writer.startsWith(QLatin1String("log"))) {
                    TLogger *log = TLogger::instance();
                    // The log goes to its own folder, not to the target.
                    log->setLogDir(path("log"));
                    // The first line opens the file; the second does not fit
                    // and leaves not a byte behind.
                    ok = log->writeLog(QStringLiteral("first"));
                    if (writer.contains(QLatin1String("lowered"))) {
                        // The limit is lowered after the first line opened the log file.
                        const struct rlimit lowered = {rlim_t(limit), rlim_t(limit)};
                        ok = ok && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
                    }
                    if (writer.endsWith(QLatin1String("thread"))) {
                        bool second = false;
                        std::unique_ptr<QThread> other(
                                QThread::create([&]() { second = log->writeLog(QString(limit, 'l')); }));
                        other->start();
                        // Success needs the thread to finish within a minute, the first line and
                        // the second line each reporting success.
                        ok = other->wait(60000) && ok && second;
                    } else {
                        ok = ok && log->writeLog(QString(limit, 'l'));
                    }
                    const QString file = log->currentLogFileName();
                    const QByteArray kept = readFile(file);
                    // A log ending with the first line's trailer and holding no run of the 'l'
                    // line failed cleanly: the cause becomes EFBIG's message; otherwise it reports
                    // the log's size.
                    cause = kept.endsWith("[LEVEL:0]\n") && !kept.contains("lll")
                                    ? qt_error_string(EFBIG)
                                    : QStringLiteral("the log holds %1 bytes").arg(kept.size());
                } else {
                    // The runner is started the way a shell starts it, and
                    // keeps the signal's default.
                    const QByteArray command
                            = QFile::encodeName(QStringLiteral("'" VEK_BIN_DIR "/vekjs' '%1' > '%2' 2> '%3'")
                                                        .arg(path("main.js"), path("out.txt"), path("err.txt")));
                    // A nonzero status or an end by signal means the runner did not fail cleanly.
                    const int status = ::system(command.constData());
                    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                        oErr->setError(QStringLiteral("the runner ended with status %1").arg(status));
                        return false;
                    }
                    // "true" on its output means the runner reported success.
                    ok = readFile(path("out.txt")) == "true";
                    cause = QString::fromUtf8(readFile(path("err.txt")));
                }
                oErr->setError(cause);
                return ok;
            },
            writer.contains(QLatin1String("lowered")) ? -1 : limit);
    QVERIFY2(!outcome.ok, "reported success past the file-size limit");
    QVERIFY2(outcome.text.contains(qt_error_string(EFBIG)), qPrintable(outcome.text));
    // The log rows never touch the target, so only the others check it.
    if (!writer.startsWith(QLatin1String("log")))
        QCOMPARE(readFile(target), old);
}

// Generates main(), which runs every test slot of tst_TFileWriter in order.
QTEST_MAIN(tst_TFileWriter)
#include "tst_tfilewriter.moc"
