// Replacing a file's contents: every writer of the framework either puts the
// complete new file on disk or fails naming the cause and leaves the old one;
// owner, group and mode survive; links stay links; what cannot be renamed is
// written in place.
#include "httppeer.h"
#include "terror.h"
#include "tfileio.h"
#include "tfilewriter.h"
#include "thttpreply.h"
#include "thttputil.h"
#include "timageviewer.h"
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
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using VekTest::md5Of;
using VekTest::readFile;
using VekTest::writeFile;

using VekTest::FileSizeLimit;
using VekTest::inChild;

struct Outcome
{
    bool ok = false;
    QString text; // the failure as the writer reports it
};

struct stat statOf(const QString &iPath)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(iPath).constData(), &st);
    return st;
}

QByteArray noise(int iSize)
{
    QByteArray bytes(iSize, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The PNG a save writes for iImage.
QByteArray png(const QImage &iImage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(iImage);
    return bytes;
}

// A noise image whose PNG takes about iSize bytes (no less than a tiny image does).
QImage noiseImage(int iSize)
{
    const int side = qMax(1, int(std::sqrt(iSize / 3.0)));
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    }
    return image;
}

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
    void failedWritesAndDiscardLeaveNothing();
    void appendsAreWholeOrNothing();

private:
    QString path(const QString &iName) const { return mDir->filePath(iName); }
    Outcome runWriter(Writer iWriter, const QString &iTarget, const QByteArray &iPayload, const QImage &iImage);

    HttpPeer mPeer;
    QScopedPointer<QTemporaryDir> mDir;
};

void tst_TFileWriter::initTestCase()
{
    QString why;
    QVERIFY2(mPeer.start(&why), qPrintable(why));
}

void tst_TFileWriter::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
}

Outcome tst_TFileWriter::runWriter(Writer iWriter, const QString &iTarget, const QByteArray &iPayload,
                                   const QImage &iImage)
{
    TError err;
    switch (iWriter) {
    case FileString:
        return {TFileIo::writeFileString(QString::fromLatin1(iPayload), iTarget, "UTF-8", false, &err), err.text()};
    case FileBytes:
        return {TFileIo::writeFileByteArray(iPayload, iTarget, &err), err.text()};
    case FileBase64:
        return {TFileIo::writeFileBase64(qCompress(iPayload).toBase64(), iTarget, &err), err.text()};
    case ScriptOverwrite:
    case ScriptAppend: {
        QProcess runner;
        runner.start(QStringLiteral(VEK_BIN_DIR "/vekjs"), {path("main.js")});
        if (!runner.waitForFinished(60000))
            return {false, QStringLiteral("the runner did not finish")};
        const QByteArray out = runner.readAllStandardOutput().trimmed();
        if (out != "true" && out != "false")
            return {false, QString::fromUtf8("runner: " + out + runner.readAllStandardError())};
        // The failure as the user sees it: the lines the runner logged.
        QStringList logged;
        for (const QString &line : QString::fromUtf8(runner.readAllStandardError()).split('\n')) {
            if (line.contains(iTarget))
                logged.append(line);
        }
        return {out == "true", logged.join('\n')};
    }
    case HttpDownload: {
        THttpUtil util;
        util.setUrl(mPeer.baseUrl());
        const THttpReply reply = util.downloadFile("w", md5Of(iPayload), iTarget);
        return {reply.errorCode() == QNetworkReply::NoError, reply.errorString()};
    }
    case TransferDownload: {
        TNetworkFileIo io;
        io.setConnectParameter(mPeer.baseUrl());
        io.setServerDir("w");
        const QFileInfo target(iTarget);
        const QStringList listed = io.downloadFiles({{target.fileName(), md5Of(iPayload)}},
                                                    target.absolutePath() + QLatin1Char('/'), &err);
        return {listed == QStringList {iTarget} && !err.isValid(), err.text()};
    }
    case ImageSave: {
        TImageViewer viewer;
        if (!viewer.loadFile(iTarget))
            return {false, QStringLiteral("the old image does not load")};
        VekLogCapture log;
        const bool ok = viewer.replaceImg(QPixmap::fromImage(iImage));
        return {ok, log.texts("error").join('\n')};
    }
    }
    return {};
}

void tst_TFileWriter::writersOnAFullDisk_data()
{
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
            if (writer.second == ImageSave && size == 1)
                continue; // no image is that small
            QTest::addRow("%s, %d bytes", writer.first, size) << int(writer.second) << size;
        }
    }
}

void tst_TFileWriter::writersOnAFullDisk()
{
    QFETCH(int, writer);
    QFETCH(int, size);
    const Writer kind = Writer(writer);
    const bool text = kind == FileString || kind == ScriptOverwrite || kind == ScriptAppend;
    QByteArray payload = text ? QByteArray("new line\n").repeated(size / 9 + 1).left(size) : noise(size);
    QImage image;
    QByteArray old = QByteArray("old=1\n").repeated(500);
    QString target = path("target.txt");
    if (kind == ImageSave) {
        target = path("target.png");
        image = noiseImage(size);
        payload = png(image);
        old = png(noiseImage(3000));
    }
    QVERIFY(writeFile(target, old));
    if (kind == ScriptOverwrite || kind == ScriptAppend) {
        QVERIFY(writeFile(path("main.js"),
                          QStringLiteral("var sys = __package__.import('sys');"
                                         "var text = 'new line\\n'.repeat(%1).substr(0, %2);"
                                         "sys.stdoutWrite(sys.writeFile('%3', text, '%4', 'UTF-8', false) + '\\n');")
                                  .arg(size / 9 + 1)
                                  .arg(size)
                                  .arg(target, kind == ScriptAppend ? "append" : "overwrite")
                                  .toUtf8()));
    }
    if (kind == HttpDownload || kind == TransferDownload)
        mPeer.storeFile("w", payload);
    const QByteArray expected = kind == ScriptAppend ? old + payload : payload;
    // The file written: the temporary one, or the old one for an append.
    const qint64 needed = kind == ScriptAppend ? expected.size() : payload.size();

    Outcome full;
    {
        FileSizeLimit limit(needed - 1);
        full = runWriter(kind, target, payload, image);
    }
    QVERIFY2(!full.ok, "reported success with one byte too few on disk");
    QVERIFY2(full.text.contains(QLatin1String("File too large")), qPrintable(full.text));
    if (kind == ScriptOverwrite || kind == ScriptAppend)
        QCOMPARE(full.text.count('\n'), 0); // logged once
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(target).fileName()),
             QStringList {QFileInfo(target).fileName()});

    Outcome room;
    {
        FileSizeLimit limit(needed);
        room = runWriter(kind, target, payload, image);
    }
    QVERIFY2(room.ok, qPrintable(room.text));
    QCOMPARE(readFile(target), expected);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(target).fileName()),
             QStringList {QFileInfo(target).fileName()});
}

void tst_TFileWriter::ownerGroupAndModeSurvive_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("shared 664") << 0664;
    QTest::newRow("set-group-ID 2755") << 02755;
    QTest::newRow("set-user-ID 4750") << 04750;
    QTest::newRow("private 600") << 0600;
    QTest::newRow("read-only for others 604") << 0604;
}

void tst_TFileWriter::ownerGroupAndModeSurvive()
{
    QFETCH(int, mode);
    const QByteArray file = QFile::encodeName(path("owned.cfg"));
    QVERIFY(writeFile(path("owned.cfg"), "old"));
    // Root gives the file away; anybody else keeps his own, with his group.
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (owner == 0) {
        const struct passwd *nobody = ::getpwnam("nobody");
        const struct group *nogroup = ::getgrnam("nogroup");
        QVERIFY(nobody && nogroup);
        owner = nobody->pw_uid;
        group = nogroup->gr_gid;
        QCOMPARE(::chown(file.constData(), owner, group), 0);
    }
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);

    TError err;
    QVERIFY2(TFileIo::writeFileByteArray("new contents", path("owned.cfg"), &err), qPrintable(err.text()));
    QCOMPARE(readFile(path("owned.cfg")), QByteArray("new contents"));
    const struct stat st = statOf(path("owned.cfg"));
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(int(st.st_mode & 07777), mode);
}

void tst_TFileWriter::newContentsArePrivateFromTheFirstByte()
{
    QVERIFY(writeFile(path("secret"), "old password"));
    QCOMPARE(::chmod(QFile::encodeName(path("secret")).constData(), 0600), 0);
    TFileWriter writer;
    QVERIFY2(writer.open(path("secret")), qPrintable(writer.errorString()));
    QVERIFY(writer.write("new password"));
    const QStringList temps = QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(".secret.");
    QCOMPARE(temps.size(), 1);
    QCOMPARE(int(statOf(path(temps.first())).st_mode & 0777), 0600);
    QCOMPARE(readFile(path("secret")), QByteArray("old password"));
    QVERIFY(writer.commit());
    QCOMPARE(readFile(path("secret")), QByteArray("new password"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"secret"});
}

void tst_TFileWriter::linksStayLinks()
{
    QVERIFY(QDir().mkpath(path("real")));
    QVERIFY(writeFile(path("real/data.txt"), "old"));
    // A relative link to a relative link.
    QVERIFY(QFile::link("real/data.txt", path("first")));
    QVERIFY(QFile::link("first", path("second")));
    TError err;
    QVERIFY2(TFileIo::writeFileByteArray("through two links", path("second"), &err), qPrintable(err.text()));
    QVERIFY(QFileInfo(path("second")).isSymLink());
    QVERIFY(QFileInfo(path("first")).isSymLink());
    QCOMPARE(readFile(path("real/data.txt")), QByteArray("through two links"));
    QCOMPARE(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList {"data.txt"});

    // A link to a file not made yet makes it.
    QVERIFY(QFile::link(path("real/later.txt"), path("dangling")));
    QVERIFY2(TFileIo::writeFileByteArray("made", path("dangling"), &err), qPrintable(err.text()));
    QVERIFY(QFileInfo(path("dangling")).isSymLink());
    QCOMPARE(readFile(path("real/later.txt")), QByteArray("made"));

    // A loop is an error, and nothing is made.
    QVERIFY(QFile::link("loop-b", path("loop-a")));
    QVERIFY(QFile::link("loop-a", path("loop-b")));
    QVERIFY(!TFileIo::writeFileByteArray("x", path("loop-a"), &err));
    QVERIFY2(err.text().endsWith(qt_error_string(ELOOP)), qPrintable(err.text()));
}

void tst_TFileWriter::foldersWithoutCreateRightAreWrittenInPlace()
{
    // A folder where the writer ("nobody" when the test runs as root) may
    // not create files, holding a file it may write.
    const QString folder = path("locked");
    const QString file = folder + QStringLiteral("/settings.ini");
    QVERIFY(writeFile(file, QByteArray("old contents that are longer than the new ones\n").repeated(100)));
    const QByteArray old = readFile(file);
    const struct passwd *nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    const bool root = ::geteuid() == 0;
    if (root) {
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555), 0);
    const ino_t inode = statOf(file).st_ino;

    // Contents to be checked first never go in place.
    const VekTest::ChildOutcome refused = inChild(
            [&](TError *oErr) {
                TFileWriter writer;
                const bool ok = writer.open(file, TFileWriter::NoInPlaceFallback);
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
    QCOMPARE(limited.text, QStringLiteral("write file %1 failed, error : File too large").arg(file));
    QCOMPARE(readFile(file), old);

    // Shorter contents replace the old ones whole, in the same file.
    const VekTest::ChildOutcome written = inChild(
            [&](TError *oErr) { return TFileIo::writeFileString("short", file, "UTF-8", false, oErr); }, -1, true);
    QVERIFY2(written.ok, qPrintable(written.text));
    QCOMPARE(readFile(file), QByteArray("short"));
    QCOMPARE(statOf(file).st_ino, inode);
    if (root)
        QCOMPARE(statOf(file).st_uid, nobody->pw_uid);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"settings.ini"});
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

void tst_TFileWriter::readOnlyFilesAndFoldersAreRefused()
{
    // A file its owner made read-only is not replaced behind its back, even
    // where the folder would allow it.
    const QString folder = path("mine");
    const QString file = folder + QStringLiteral("/frozen.txt");
    QVERIFY(writeFile(file, "frozen"));
    if (::geteuid() == 0) {
        const struct passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QCOMPARE(::chmod(QFile::encodeName(mDir->path()).constData(), 0755), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const VekTest::ChildOutcome refused
            = inChild([&](TError *oErr) { return TFileIo::writeFileByteArray("thawed", file, oErr); }, -1, true);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.text, QStringLiteral("open file %1 failed, error : %2").arg(file, qt_error_string(EACCES)));
    QCOMPARE(readFile(file), QByteArray("frozen"));

    TError err;
    QVERIFY(!TFileIo::writeFileByteArray("x", folder, &err));
    QCOMPARE(err.text(), QStringLiteral("open file %1 failed, error : %2").arg(folder, qt_error_string(EISDIR)));
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_TFileWriter::nonRegularFilesAreWrittenInPlace()
{
    // A pipe stays a pipe, and its reader gets the bytes.
    const QByteArray fifo = QFile::encodeName(path("pipe"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    TError err;
    QVERIFY2(TFileIo::writeFileByteArray("through the pipe", path("pipe"), &err), qPrintable(err.text()));
    char buffer[64] = {};
    QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(16));
    QCOMPARE(QByteArray(buffer), QByteArray("through the pipe"));
    ::close(reader);
    QVERIFY(S_ISFIFO(statOf(path("pipe")).st_mode));

    // A kernel file: no file can be made beside it.
    const QByteArray name = readFile("/proc/self/comm").trimmed();
    QVERIFY(!name.isEmpty());
    QVERIFY2(TFileIo::writeFileString("vekwriter", "/proc/self/comm", "UTF-8", false, &err), qPrintable(err.text()));
    QCOMPARE(readFile("/proc/self/comm"), QByteArray("vekwriter\n"));
    QVERIFY(TFileIo::writeFileByteArray(name, "/proc/self/comm"));

    // A device that is full names the cause.
    QVERIFY(!TFileIo::writeFileByteArray("x", "/dev/full", &err));
    QCOMPARE(err.text(), QStringLiteral("write file /dev/full failed, error : No space left on device"));
}

void tst_TFileWriter::failedWritesAndDiscardLeaveNothing()
{
    QVERIFY(writeFile(path("kept.bin"), "old"));
    {
        FileSizeLimit limit(10);
        TFileWriter writer;
        QVERIFY(writer.open(path("kept.bin")));
        QVERIFY(writer.write("0123456789"));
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
        writer.discard();
        QVERIFY(!writer.commit());
        QVERIFY(writer.open(path("never.bin")));
        QVERIFY(writer.write("dropped too"));
    } // the destructor discards
    QCOMPARE(readFile(path("kept.bin")), QByteArray("old"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"kept.bin"});

    // A folder that does not exist is an error.
    TFileWriter writer;
    QVERIFY(!writer.open(path("no/such/folder/x")));
    QCOMPARE(writer.errorString(), qt_error_string(ENOENT));
}

void tst_TFileWriter::appendsAreWholeOrNothing()
{
    QVERIFY(writeFile(path("journal"), "line 1\n"));
    QString cause;
    {
        FileSizeLimit limit(12);
        QVERIFY(!TFileWriter::append(path("journal"), "line 2 is too long\n", &cause));
        // A file the failed append created is gone again.
        QVERIFY(!TFileWriter::append(path("fresh"), QByteArray(20, 'f'), &cause));
    }
    QCOMPARE(cause, QStringLiteral("File too large"));
    QCOMPARE(readFile(path("journal")), QByteArray("line 1\n"));
    QVERIFY(!QFileInfo::exists(path("fresh")));
    QVERIFY(TFileWriter::append(path("journal"), "line 2\n", &cause));
    QCOMPARE(readFile(path("journal")), QByteArray("line 1\nline 2\n"));
}

QTEST_MAIN(tst_TFileWriter)
#include "tst_tfilewriter.moc"
