/*
 * Tests TFileIo's text, byte and base64 file functions and its file helpers against a fresh
 * temporary folder made by init before each test function runs. The cases cover decoding with and
 * without byte order marks, bounded reads of devices, pipes, links and /proc files, the exact
 * error texts of failed opens and writes, and a full disk simulated in a child process that must
 * leave the old file whole. Directory listings, md5, uuid and opening a file without a desktop are
 * also checked. put and get write and read raw bytes, so each check compares exact file contents.
 */
#include "terror.h"
#include "tfileio.h"
#include "vekfulldisk.h"

#include <QResource>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class tst_TFileIo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void readString_data();
    void readString();
    void writeString_data();
    void writeString();
    void stringRoundTripGbkAndUtf8();
    void boundedRead_data();
    void boundedRead();
    void openFailures_data();
    void openFailures();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void base64Levels();
    void base64RejectsUncompressedData();
    void copyFile();
    void deleteFile();
    void makePath();
    void fileInfo();
    void dirInfoList();
    void dirInfoListStopsAtLinkLoops();
    void md5AndUuid();
    void openFileWithoutDesktop();

private:
    // Only meaningful after init has made m_dir for the running test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void put(const QString &name, const QByteArray &bytes);
    QByteArray get(const QString &name) const;
    // Replaced in every init; the previous QTemporaryDir is destroyed then, and by default it
    // removes its folder with it.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_TFileIo::init()
{
    // A new folder per test keeps files such as config.ini or pipe from leaking between rows.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_TFileIo::put(const QString &name, const QByteArray &bytes)
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A failed check here returns from put only, though the test is still marked failed.
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray tst_TFileIo::get(const QString &name) const
{
    QFile f(path(name));
    // The marker makes a missing file compare unequal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

static QByteArray gbk(const QString &text) { return QTextCodec::codecForName("GBK")->fromUnicode(text); }

// Non-ASCII text whose UTF-8 and GBK encodings differ, so a wrong codec shows up as a mismatch.
static const QString kChinese = QString::fromUtf8("钻孔 程序");

void tst_TFileIo::readString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("expected");
    // The UTF-8 byte order mark.
    const QByteArray bom("\xef\xbb\xbf");
    // The rows below expect this sequence dropped for a UTF-8 codec spelled either way, and kept
    // as text when the codec is ISO-8859-1.
    const QByteArray latinBom("\xc3\xaf\xc2\xbb\xc2\xbf");
    QTest::newRow("utf-8") << kChinese.toUtf8() << "UTF-8" << kChinese;
    QTest::newRow("utf-8 with bom") << bom + kChinese.toUtf8() << "UTF-8" << kChinese;
    QTest::newRow("gbk") << gbk(kChinese) << "GBK" << kChinese;
    // The mark outweighs the codec asked for: UTF-8 bytes behind a mark decode correctly even when
    // GBK is requested.
    QTest::newRow("utf-8 bom overrides gbk") << bom + kChinese.toUtf8() << "GBK" << kChinese;
    QTest::newRow("latin-1 bom, upper") << latinBom + "x"
                                        << "UTF-8"
                                        << "x";
    QTest::newRow("latin-1 bom, lower") << latinBom + "x"
                                        << "utf-8"
                                        << "x";
    QTest::newRow("latin-1 bom, other codec") << latinBom + "x"
                                              << "ISO-8859-1" << QString::fromLatin1(latinBom + "x");
    // Reading turns CRLF into LF; writing keeps line ends as given (see "line ends kept").
    QTest::newRow("crlf") << QByteArray("a\r\nb\n") << "UTF-8"
                          << "a\nb\n";
    // The expected text matches only where the locale's codec is UTF-8.
    QTest::newRow("unknown codec falls back to locale") << kChinese.toUtf8() << "no-such-codec" << kChinese;
    // An empty file must read as an empty but non-null string, since null is how a failed read
    // shows.
    QTest::newRow("empty") << QByteArray() << "UTF-8"
                           << "";
}

void tst_TFileIo::readString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    QFETCH(QString, expected);
    put("in.txt", bytes);
    TError err;
    const QString text = TFileIo::readFileString(path("in.txt"), codec, &err);
    QCOMPARE(text, expected);
    QVERIFY(!text.isNull());
    QVERIFY(!err.isValid());
    // The bounded reader decodes the same way, also at exactly its bound.
    const QString bounded = TFileIo::readBoundedFileString(path("in.txt"), bytes.size(), codec, &err);
    QCOMPARE(bounded, expected);
    QVERIFY(!bounded.isNull());
    QVERIFY(!err.isValid());
}

void tst_TFileIo::writeString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8") << kChinese << "UTF-8" << false << kChinese.toUtf8();
    QTest::newRow("utf-8 bom") << kChinese << "UTF-8" << true << QByteArray("\xef\xbb\xbf") + kChinese.toUtf8();
    QTest::newRow("gbk") << kChinese << "GBK" << false << gbk(kChinese);
    // GBK has no byte order mark, so asking for one adds no bytes.
    QTest::newRow("gbk, no mark exists") << kChinese << "GBK" << true << gbk(kChinese);
    QTest::newRow("line ends kept") << "a\r\nb\n"
                                    << "UTF-8" << false << QByteArray("a\r\nb\n");
}

void tst_TFileIo::writeString()
{
    QFETCH(QString, text);
    QFETCH(QString, codec);
    QFETCH(bool, bom);
    QFETCH(QByteArray, bytes);
    // The old content is longer than any row's new bytes, so a write that did not truncate would
    // leave a tail and fail the compare.
    put("out.txt", "old content that is longer than the new one, and must go");
    TError err;
    QVERIFY(TFileIo::writeFileString(text, path("out.txt"), codec, bom, &err));
    QVERIFY(!err.isValid());
    QCOMPARE(get("out.txt"), bytes);
}

void tst_TFileIo::stringRoundTripGbkAndUtf8()
{
    // All four codec and mark combinations must read back unchanged with the same codec.
    for (const QString codec : {"UTF-8", "GBK"}) {
        for (bool bom : {false, true}) {
            QVERIFY(TFileIo::writeFileString(kChinese, path("rt.txt"), codec, bom));
            QCOMPARE(TFileIo::readFileString(path("rt.txt"), codec), kChinese);
        }
    }
}

void tst_TFileIo::boundedRead_data()
{
    // A name the test prepares, the bound, and either the text read or the
    // end of the refusal; "@dir/" stands for the test's folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    const QString notRegular = QStringLiteral("it is not a regular file");
    // good.txt holds "good\r\n"; the expected "good\n" shows the bounded reader also folds CRLF.
    QTest::newRow("regular file") << "@dir/good.txt" << qint64(64) << "good\n" << QString();
    QTest::newRow("link to a regular file") << "@dir/good.lnk" << qint64(64) << "good\n" << QString();
    // Read from the resource file registered below, not from disk.
    QTest::newRow("resource") << ":/other/files/readme.txt" << qint64(64) << "hello\n" << QString();
    // The refusal names the bound: here 4 bytes against a 6-byte file.
    QTest::newRow("file past the bound") << "@dir/good.txt" << qint64(4) << QString()
                                         << QStringLiteral("it is larger than 4 bytes");
    // An endless device is refused as not regular, even with a 1 MiB bound.
    QTest::newRow("zero device") << "/dev/zero" << qint64(1 << 20) << QString() << notRegular;
    QTest::newRow("link to a device") << "@dir/zero.lnk" << qint64(64) << QString() << notRegular;
    // Opening a FIFO for reading without O_NONBLOCK waits for a writer and none exists here, so
    // the row relies on the pipe being refused.
    QTest::newRow("pipe without writer") << "@dir/pipe" << qint64(64) << QString() << notRegular;
    // "@dir/" alone becomes the folder's own path with a trailing slash.
    QTest::newRow("folder") << "@dir/" << qint64(64) << QString() << notRegular;
    // Such files report size zero, so within- and past-bound results depend on the bytes actually
    // read.
    QTest::newRow("proc file that reports no size, within the bound")
            << "/proc/sys/kernel/ostype" << qint64(64) << "Linux\n" << QString();
    QTest::newRow("proc file that reports no size, past the bound")
            << "/proc/self/maps" << qint64(16) << QString() << QStringLiteral("it is larger than 16 bytes");
}

void tst_TFileIo::boundedRead()
{
#ifndef Q_OS_LINUX
    QSKIP("devices, pipes and /proc files as Linux has them");
#else
    QFETCH(QString, name);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    put("good.txt", "good\r\n");
    // Links and the pipe are made for every row, since each row starts in a new folder.
    QVERIFY(QFile::link(path("good.txt"), path("good.lnk")));
    // Links are made, never the device: the test only reads it.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path("zero.lnk")));
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const QString rcc = QStringLiteral(VEK_RCC_DIR "/testicons.rcc");
    QVERIFY(QResource::registerResource(rcc));
    // Rows not starting with "@dir/" keep their absolute or resource path.
    name.replace(QLatin1String("@dir/"), m_dir->path() + QLatin1Char('/'));

    TError err;
    const QString read = TFileIo::readBoundedFileString(name, maxBytes, QStringLiteral("UTF-8"), &err);
    // Unregistered before any check, so a failing compare cannot leave the resource registered for
    // the next row.
    QResource::unregisterResource(rcc);
    if (refusal.isEmpty()) {
        QCOMPARE(read, text);
        QVERIFY(!err.isValid());
        return;
    }
    QVERIFY(read.isNull());
    // Refusals read "read file <name> refused: <reason>", with the name after "@dir/"
    // substitution.
    QCOMPARE(err.text(), QStringLiteral("read file %1 refused: %2").arg(name, refusal));
    QCOMPARE(err.type(), QStringLiteral("Error"));
#endif
}

void tst_TFileIo::openFailures_data()
{
    // Rows 0 to 3 and 6 read a missing file; 4 and 5 write into a folder that does not exist.
    QTest::addColumn<int>("which");
    QTest::newRow("readFileString") << 0;
    QTest::newRow("readFileByteArray") << 1;
    QTest::newRow("readFileBase64") << 2;
    QTest::newRow("getFileMd5") << 3;
    QTest::newRow("writeFileString") << 4;
    QTest::newRow("writeFileByteArray") << 5;
    QTest::newRow("readBoundedFileString") << 6;
}

void tst_TFileIo::openFailures()
{
    QFETCH(int, which);
    const bool reads = which < 4 || which == 6;
    const QString missing = path(reads ? "missing.txt" : "no/such/folder/out.txt");
    TError err;
    bool failed = false;
    switch (which) {
    case 0: {
        const QString s = TFileIo::readFileString(missing, "UTF-8", &err);
        // readFileString signals failure by a null string; the byte and text results below count
        // empty as failure.
        failed = s.isNull();
        break;
    }
    case 1:
        failed = TFileIo::readFileByteArray(missing, &err).isEmpty();
        break;
    case 2:
        failed = TFileIo::readFileBase64(missing, 9, &err).isEmpty();
        break;
    case 3:
        failed = TFileIo::getFileMd5(missing, &err).isEmpty();
        break;
    case 4:
        failed = !TFileIo::writeFileString("x", missing, "UTF-8", false, &err);
        break;
    case 5:
        failed = !TFileIo::writeFileByteArray("x", missing, &err);
        break;
    case 6:
        failed = TFileIo::readBoundedFileString(missing, 64, "UTF-8", &err).isNull();
        break;
    }
    QVERIFY(failed);
    QFile probe(missing);
    // Opening the same path in the same mode gives the error text this system reports, so no OS
    // message is hard-coded.
    probe.open(reads ? QIODevice::ReadOnly : QIODevice::WriteOnly);
    QCOMPARE(err.text(), QStringLiteral("open file %1 failed, error : %2").arg(missing, probe.errorString()));
    QCOMPARE(err.type(), QStringLiteral("Error"));
    // Open failures carry only text and type, never a code or trace.
    QVERIFY(err.code().isEmpty() && err.trace().isEmpty());
}

void tst_TFileIo::failedWriteIsReported_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("writeFileString") << 0;
    QTest::newRow("writeFileByteArray") << 1;
    QTest::newRow("writeFileBase64") << 2;
}

void tst_TFileIo::failedWriteIsReported()
{
    // /dev/full opens for writing and refuses every byte.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("needs /dev/full");
    QFETCH(int, which);
    // The write helpers must report a device that takes none of these bytes.
    const QByteArray payload(100000, 'x');
    TError err;
    bool ok = true;
    switch (which) {
    case 0:
        ok = TFileIo::writeFileString(QString::fromLatin1(payload), "/dev/full", "UTF-8", false, &err);
        break;
    case 1:
        ok = TFileIo::writeFileByteArray(payload, "/dev/full", &err);
        break;
    case 2:
        // writeFileBase64 takes base64 of qCompress output, the format readFileBase64 produces at
        // a compression level.
        ok = TFileIo::writeFileBase64(qCompress(payload).toBase64(), "/dev/full", &err);
        break;
    }
    QVERIFY(!ok);
    // Only the prefix is fixed; the OS message that follows varies.
    QVERIFY2(err.text().startsWith("write file /dev/full failed, error : "), qPrintable(err.text()));
    QCOMPARE(err.type(), QStringLiteral("Error"));
}

void tst_TFileIo::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("writeFileString") << 0;
    QTest::newRow("writeFileByteArray") << 1;
    QTest::newRow("writeFileBase64") << 2;
}

void tst_TFileIo::fullDiskKeepsOldFile()
{
    QFETCH(int, which);
    // 2000 lines of 10 bytes make 20000 bytes, well under the 64 KiB limit set below.
    const QByteArray old = QByteArray("setting=1\n").repeated(2000);
    put("config.ini", old);
    const QString target = path("config.ini");
    // Owner-only permissions, so the later check can show the replacement keeps them.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // 100000 bytes exceed the 65536-byte limit, so the write must fail part-way.
    const QByteArray payload(100000, 'n');
    // One lambda, run first in the limited child and then in this process.
    const auto write = [&](TError *oErr) {
        switch (which) {
        case 0:
            return TFileIo::writeFileString(QString::fromLatin1(payload), target, "UTF-8", false, oErr);
        case 1:
            return TFileIo::writeFileByteArray(payload, target, oErr);
        default:
            return TFileIo::writeFileBase64(qCompress(payload).toBase64(), target, oErr);
        }
    };

    // Files may not grow past 64 KiB for the writer: the disk is full for it.
    const VekTest::ChildOutcome full = VekTest::inChild(write, 64 * 1024);
    QVERIFY(!full.ok);
    // "File too large" is the system's text for EFBIG, which the size limit raises in place of
    // ENOSPC.
    QCOMPARE(full.text, QStringLiteral("write file %1 failed, error : File too large").arg(target));
    // The old file must be whole after the failed write.
    QCOMPARE(get("config.ini"), old);
    // Hidden files are listed too, so no leftover partial or temporary file may remain beside
    // config.ini.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"config.ini"});

    // With room, the new contents replace the old and the file stays private.
    TError err;
    // Without the limit the same call succeeds.
    QVERIFY2(write(&err), qPrintable(err.text()));
    QCOMPARE(get("config.ini"), payload);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // The mask keeps owner read and write plus all group and other bits; only owner read and write
    // may be set.
    QCOMPARE(QFile::permissions(target) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    // Again no stray file is left after a successful replacement.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"config.ini"});
}

void tst_TFileIo::base64Levels()
{
    QByteArray content;
    // 5000 short numeric lines, repetitive enough to compress.
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(i % 97) + '\n';
    put("src.bin", content);

    QCOMPARE(TFileIo::readFileBase64(path("src.bin")), content.toBase64());
    // Level 0, like the default, gives plain base64 with no compression.
    QCOMPARE(TFileIo::readFileBase64(path("src.bin"), 0), content.toBase64());
    // Levels -1, 1 and 9 all compress and must restore the exact content when written back.
    for (int level : {-1, 1, 9}) {
        const QByteArray packed = TFileIo::readFileBase64(path("src.bin"), level);
        const QByteArray raw = QByteArray::fromBase64(packed);
        // Uncompressed length first, most significant byte first.
        QCOMPARE(quint32((uchar(raw[0]) << 24) | (uchar(raw[1]) << 16) | (uchar(raw[2]) << 8) | uchar(raw[3])),
                 quint32(content.size()));
        QVERIFY(TFileIo::writeFileBase64(packed, path("copy.bin")));
        QCOMPARE(get("copy.bin"), content);
    }

    put("empty.bin", QByteArray());
    // An empty file round-trips through level 9 as an empty file.
    QVERIFY(TFileIo::writeFileBase64(TFileIo::readFileBase64(path("empty.bin"), 9), path("copy.bin")));
    QCOMPARE(get("copy.bin"), QByteArray());
}

void tst_TFileIo::base64RejectsUncompressedData()
{
    put("target.bin", "precious");
    TError err;
    // ignoreMessage also fails the test if qUncompress never warns, so the bad data must reach
    // decompression.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("qUncompress"));
    QVERIFY(!TFileIo::writeFileBase64(QByteArray("not compressed at all").toBase64(), path("target.bin"), &err));
    QVERIFY(err.text().startsWith("write file " + path("target.bin") + " failed, error : "));
    // A rejected payload leaves the existing target unchanged.
    QCOMPARE(get("target.bin"), QByteArray("precious"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("qUncompress"));
    QVERIFY(!TFileIo::writeFileBase64(QByteArray(), path("new.bin"), &err));
    // Empty input creates no file at all.
    QVERIFY(!QFile::exists(path("new.bin")));
}

void tst_TFileIo::copyFile()
{
    put("a.txt", "A");
    QVERIFY(TFileIo::copyFile(path("a.txt"), path("b.txt")));
    QCOMPARE(get("b.txt"), QByteArray("A"));

    put("c.txt", "C");
    TError err;
    // copyFile refuses to overwrite an existing target and leaves it unchanged.
    QVERIFY(!TFileIo::copyFile(path("a.txt"), path("c.txt"), &err));
    QCOMPARE(err.text(), QStringLiteral("copy %1 to %2 failed.").arg(path("a.txt"), path("c.txt")));
    // Unlike the other errors, this one carries an empty type.
    QCOMPARE(err.type(), QString());
    QCOMPARE(get("c.txt"), QByteArray("C"));

    QVERIFY(!TFileIo::copyFile(path("none.txt"), path("d.txt"), &err));
    // A missing source creates no target.
    QVERIFY(!QFile::exists(path("d.txt")));
}

void tst_TFileIo::deleteFile()
{
    put("gone.txt", "x");
    TError err;
    QVERIFY(TFileIo::deleteFile(path("gone.txt"), &err));
    QVERIFY(!err.isValid());
    QVERIFY(!QFile::exists(path("gone.txt")));

    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    // A folder and an already deleted file get the same refusal text.
    for (const QString &target : {path("folder"), path("gone.txt")}) {
        QVERIFY(!TFileIo::deleteFile(target, &err));
        QCOMPARE(err.text(), QStringLiteral("File: %1 is not a file, or is not existed.").arg(target));
    }
    // The refused folder is left in place.
    QVERIFY(QFileInfo(path("folder")).isDir());
}

void tst_TFileIo::makePath()
{
    TError err;
    // A folder that already exists counts as made.
    QVERIFY(TFileIo::makePath(m_dir->path(), &err));
    QVERIFY(!err.isValid());
    QVERIFY(TFileIo::makePath(path("a/b/c"), &err));
    QVERIFY(QFileInfo(path("a/b/c")).isDir());
    QVERIFY(!err.isValid());

    put("plain", "x");
    // A path under a plain file cannot be made.
    QVERIFY(!TFileIo::makePath(path("plain/sub"), &err));
    QCOMPARE(err.text(), QStringLiteral("Create Dir %1 failed").arg(path("plain/sub")));
    QCOMPARE(err.type(), QStringLiteral("Error"));

    QVERIFY(TFileIo::isDir(path("a/b")));
    QVERIFY(!TFileIo::isDir(path("plain")));
    QVERIFY(TFileIo::isFileExist(path("plain")));
    // isFileExist is true for folders as well as files.
    QVERIFY(TFileIo::isFileExist(path("a")));
    QVERIFY(!TFileIo::isFileExist(path("nothing")));
}

void tst_TFileIo::fileInfo()
{
    put("job.tar.gz", "x");
    const QVariantMap info = TFileIo::getFileInfo(path("job.tar.gz"));
    QCOMPARE(info.value("name").toString(), QStringLiteral("job.tar.gz"));
    QCOMPARE(info.value("absolutePath").toString(), QFileInfo(m_dir->path()).absoluteFilePath());
    // baseName stops at the first dot, completeBaseName at the last.
    QCOMPARE(info.value("baseName").toString(), QStringLiteral("job"));
    QCOMPARE(info.value("completeBaseName").toString(), QStringLiteral("job.tar"));
    QCOMPARE(info.value("suffix").toString(), QStringLiteral("gz"));
    QCOMPARE(info.value("completeSuffix").toString(), QStringLiteral("tar.gz"));
    for (const char *key : {"created", "lastModified", "lastRead"}) {
        const QDateTime t = QDateTime::fromString(info.value(key).toString(), "yyyy-MM-dd hh:mm:ss");
        QVERIFY2(t.isValid(), key);
        // Each time must lie within two minutes of now, since the file was just written.
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 120);
    }
    // Nine keys in all: six names and paths plus three times.
    QCOMPARE(info.size(), 9);

    TError err;
    // A folder is refused and yields an empty map.
    QVERIFY(TFileIo::getFileInfo(m_dir->path(), QVariantMap(), &err).isEmpty());
    QCOMPARE(err.text(), QStringLiteral("File: %1 is not a file, or is not existed.").arg(m_dir->path()));
}

static QStringList names(const QVariantList &entries)
{
    QStringList result;
    for (const QVariant &e : entries)
        result << e.toMap().value("name").toString();
    return result;
}

void tst_TFileIo::dirInfoList()
{
    QVERIFY(TFileIo::makePath(path("root/Beta/inner")));
    QVERIFY(TFileIo::makePath(path("root/empty")));
    put("root/alpha.txt", "a");
    put("root/.hidden", "h");
    put("root/Beta/inner/deep.txt", "d");
    put("root/Beta/b.txt", "b");

    const QVariantList flat = TFileIo::getDirInfoList(path("root"));
    // "alpha.txt" before "Beta" shows a case-insensitive order, and ".hidden" is left out.
    QCOMPARE(names(flat), (QStringList {"alpha.txt", "Beta", "empty"}));
    for (const QVariant &e : flat)
        QVERIFY(!e.toMap().contains("CHILDREN"));

    const QVariantList tree = TFileIo::getDirInfoList(path("root"), true);
    QCOMPARE(names(tree), (QStringList {"alpha.txt", "Beta", "empty"}));
    QCOMPARE(tree.at(0).toMap().value("type").toString(), QStringLiteral("file"));
    const QVariantMap beta = tree.at(1).toMap();
    QCOMPARE(beta.value("type").toString(), QStringLiteral("dir"));
    const QVariantList betaChildren = beta.value("CHILDREN").toList();
    QCOMPARE(names(betaChildren), (QStringList {"b.txt", "inner"}));
    QCOMPARE(names(betaChildren.at(1).toMap().value("CHILDREN").toList()), QStringList {"deep.txt"});
    const QVariantMap empty = tree.at(2).toMap();
    QCOMPARE(empty.value("type").toString(), QStringLiteral("dir"));
    // An empty folder has no CHILDREN key at all, not an empty list.
    QVERIFY(!empty.contains("CHILDREN"));
    QVERIFY(QDateTime::fromString(empty.value("lastModified").toString(), "yyyy-MM-dd hh:mm:ss").isValid());

    // A file or a missing path gives an empty list rather than an error entry.
    QVERIFY(TFileIo::getDirInfoList(path("root/alpha.txt"), true).isEmpty());
    QVERIFY(TFileIo::getDirInfoList(path("nowhere"), true).isEmpty());
}

void tst_TFileIo::dirInfoListStopsAtLinkLoops()
{
    QVERIFY(TFileIo::makePath(path("loop/sub")));
    put("loop/sub/f.txt", "f");
    // The link points back at loop itself, so entering it would recurse without end.
    QVERIFY(QFile::link(path("loop"), path("loop/sub/back")));
    const QVariantList tree = TFileIo::getDirInfoList(path("loop"), true);
    QCOMPARE(names(tree), QStringList {"sub"});
    const QVariantList sub = tree.at(0).toMap().value("CHILDREN").toList();
    // The link sorts before "f.txt" and appears by its own name.
    QCOMPARE(names(sub), (QStringList {"back", "f.txt"}));
    // The link back to an ancestor is listed but not entered.
    QCOMPARE(sub.at(0).toMap().value("type").toString(), QStringLiteral("dir"));
    QVERIFY(!sub.at(0).toMap().contains("CHILDREN"));
}

void tst_TFileIo::md5AndUuid()
{
    put("abc.txt", "abc");
    // The well-known md5 of "abc", then below that of empty input.
    QCOMPARE(TFileIo::getFileMd5(path("abc.txt")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    put("empty.txt", "");
    QCOMPARE(TFileIo::getFileMd5(path("empty.txt")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));

    const QString uuid = TFileIo::createUuid();
    // Lower-case hex in 8-4-4-4-12 groups, without braces.
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(uuid)
                    .hasMatch());
    // Two calls give different uuids.
    QVERIFY(uuid != TFileIo::createUuid());
}

void tst_TFileIo::openFileWithoutDesktop()
{
    // No GUI application here: the request fails and says so.
    put("doc.txt", "x");
    TError err;
    // openFile fails and reports the path, even though the file exists.
    QVERIFY(!TFileIo::openFile(path("doc.txt"), &err));
    QCOMPARE(err.text(), QStringLiteral("open %1 failed, maybe it does not existed.").arg(path("doc.txt")));
}

// A QCoreApplication with no GUI, which is why openFile has no desktop to hand the file to.
QTEST_GUILESS_MAIN(tst_TFileIo)
#include "tst_tfileio.moc"
