/*
 * Tests the process-wide TLogger singleton and the TLogItem record. A written line has the form
 * "<stamp> [TYPE] \t<text>  [SRC:<pos>] [LEVEL:<n>]": it is echoed to the debug output, announced
 * by logWrited, kept in a bounded history and appended to a file in the log folder that is opened
 * on the first written line and switched to the next free name once it grows past the size limit.
 * Because every test shares one logger, init closes any open file and resets folder, level, limits
 * and naming, and cleanup closes the file again. Further cases cover the level filter, the
 * position macro, function-name trimming and password masking.
 */
#include "tlogger.h"
#include "tlogitem.h"
#include "vekfulldisk.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

class tst_TLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void lineIsByteExact();
    void handlerMayKeepTheLine();
    void levelFilter_data();
    void levelFilter();
    void textAloneIsInfoAtLevelZero();
    void historyIsBounded();
    void rollsOverAboveSizeLimit();
    void fileNames_data();
    void fileNames();
    void nextNameSkipsTakenNamesAfterFirstListing();
    void linesBeforeLogDirAreNotWritten();
    void unopenableFileIsReported();
    void failedWriteIsReported();
    void failedLineLeavesNoFragment();
    void sizeLimitSeesAFileCutShort();
    void concurrentWritersLoseNothing();
    void positionMacro();
    void funcName_data();
    void funcName();
    void maskPasswordInEveryForm_data();
    void maskPasswordInEveryForm();

    void logItemFieldsAndJson();
    void logItemCopies();

private:
    QString readAll(const QString &path);
    // Recreated by init for every test function, so each starts in an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Shorthand for the singleton that every test reconfigures.
static TLogger *logger() { return TLogger::instance(); }

void tst_TLogger::init()
{
    // Replacing the pointer deletes the previous folder, after cleanup has already released any
    // file in it.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Leave no file open from an earlier test: a folder cannot be opened as a file.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^can not open file .* for write!$"));
    // Pointing the current file at a folder fails to open, which leaves no file open and the
    // current name empty; the expected debug message is declared so it does not fail the test.
    QVERIFY(!logger()->setCurrentLogFile(m_dir->path()));
    QVERIFY(logger()->currentLogFileName().isEmpty());
    // An empty log folder means no file is written, as linesBeforeLogDirAreNotWritten checks.
    logger()->setLogDir(QString());
    logger()->setDebugLevel(0);
    // Limits large enough that no ordinary test switches files or trims history unless it lowers
    // them.
    logger()->setMaxFileSize(10000000);
    logger()->setMaxHistoryCount(1000);
    logger()->setFileExt(QStringLiteral("log"));
    logger()->setFileNameFormat(QStringLiteral("yyyyMMdd"));
}

void tst_TLogger::cleanup()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^can not open file .* for write!$"));
    // Same closing trick as in init, so no file in the folder stays open when the next init
    // replaces it.
    logger()->setCurrentLogFile(m_dir->path());
    logger()->setLogDir(QString());
}

QString tst_TLogger::readAll(const QString &path)
{
    // Returns an empty string when the file cannot be opened, which the callers' content checks
    // then catch.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void tst_TLogger::lineIsByteExact()
{
    logger()->setLogDir(m_dir->path());
    // Level 5 lets this level-1 WARN line through.
    logger()->setDebugLevel(5);
    QSignalSpy spy(logger(), &TLogger::logWrited);
    const QString text = QString::fromUtf8("Gerber ü 板");
    const QString pos = QStringLiteral("File:a.cpp, Line:7, Func:A::b");
    // The same line on the debug output, without the line feed.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("2026-12-09 08:00:00 [WARN] \t" + text
                                                + "  [SRC:File:a.cpp, Line:7, Func:A::b] [LEVEL:1]"));
    // Stamp and position are given explicitly so the whole line can be compared byte for byte; the
    // type "warn" is written upper-cased.
    QVERIFY(logger()->writeLog(text, QStringLiteral("warn"), QStringLiteral("2026-12-09 08:00:00"), pos, 1));

    // UTF-8 on disk, the non-ASCII letters as their multi-byte sequences, ending in a single line
    // feed.
    const QByteArray expected = QByteArray("2026-12-09 08:00:00 [WARN] \t") + text.toUtf8()
                                + "  [SRC:File:a.cpp, Line:7, Func:A::b] [LEVEL:1]\n";
    const QString file = logger()->currentLogFileName();
    // The first file of the day is named by the yyyyMMdd format and the log extension set in init.
    QCOMPARE(QFileInfo(file).fileName(), QDate::currentDate().toString("yyyyMMdd") + ".log");
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);

    QCOMPARE(spy.count(), 1);
    // The signal carries five values: text, upper-cased type, stamp, position and the level as
    // text; the history keeps the same five strings.
    QCOMPARE(spy.at(0), (QVariantList {text, "WARN", "2026-12-09 08:00:00", pos, "1"}));
    QCOMPARE(logger()->historyLogs().last().toStringList(),
             (QStringList {text, "WARN", "2026-12-09 08:00:00", pos, "1"}));
}

namespace {
// Where keepingHandler stores lines; set only while that handler is installed.
QStringList *keptLines = nullptr;
void keepingHandler(QtMsgType, const QMessageLogContext &, const QString &iMessage)
{
    // A host queueing lines for a log window keeps the string itself.
    keptLines->append(iMessage);
}
} // namespace

void tst_TLogger::handlerMayKeepTheLine()
{
    QStringList kept;
    keptLines = &kept;
    // Installed process-wide, so the logger's debug echo reaches keepingHandler; the previous
    // handler is restored before any check can return early.
    const QtMessageHandler previous = qInstallMessageHandler(keepingHandler);
    const QString stamp = QStringLiteral("2026-12-09 08:00:00");
    const QString first = QStringLiteral("panel 0001 passed AOI");
    const QString second = QStringLiteral("panel 0002 failed AOI");
    // Error lines have level 0 and pass at the debug level 0 set by init.
    logger()->writeLog(first, QStringLiteral("error"), stamp, QString(), 0);
    logger()->writeLog(second, QStringLiteral("error"), stamp, QString(), 0);
    // Whatever the logger freed is handed out again and overwritten: a kept
    // line that does not own its text shows the filler, or worse.
    std::vector<QString> filler;
    // Each kept line is 68 characters, so this makes 68 strings of 68 to 135 '#' each, sizes
    // likely to reuse any buffer freed after the write.
    for (int n = kept.first().size(); n < 2 * kept.first().size(); ++n) {
        filler.emplace_back();
        filler.back().reserve(n);
        filler.back().fill(QLatin1Char('#'), n);
    }
    qInstallMessageHandler(previous);
    keptLines = nullptr;
    QCOMPARE(kept.size(), 2);
    // An empty position still prints as [SRC:].
    QCOMPARE(kept.at(0), stamp + QStringLiteral(" [ERROR] \t") + first + QStringLiteral("  [SRC:] [LEVEL:0]"));
    QCOMPARE(kept.at(1), stamp + QStringLiteral(" [ERROR] \t") + second + QStringLiteral("  [SRC:] [LEVEL:0]"));
}

void tst_TLogger::levelFilter_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("debugLevel");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("level");
    // Each shorthand slot and the level it writes at.
    const struct
    {
        const char *slot;
        int level;
    } shorthands[] = {{"error", 0}, {"warn", 1}, {"info", 2}, {"ok", 2}, {"step", 3}, {"sql", 4}, {"debug", 5}};
    for (const auto &s : shorthands) {
        const QString type = QString::fromLatin1(s.slot).toUpper();
        // A line is written only when its level is at most the debug level: at 0 only error
        // passes, at 5 all do.
        QTest::addRow("%s default level", s.slot) << s.slot << 0 << (s.level == 0) << type << s.level;
        QTest::addRow("%s level 5", s.slot) << s.slot << 5 << true << type << s.level;
        QTest::addRow("%s at its own level", s.slot) << s.slot << s.level << true << type << s.level;
        // Level 0 has nothing below it, so error gets no such row.
        if (s.level > 0)
            QTest::addRow("%s one below", s.slot) << s.slot << s.level - 1 << false << type << s.level;
    }
}

void tst_TLogger::levelFilter()
{
    QFETCH(QString, slot);
    QFETCH(int, debugLevel);
    QFETCH(bool, written);
    QFETCH(QString, type);
    QFETCH(int, level);

    logger()->setLogDir(m_dir->path());
    logger()->setDebugLevel(debugLevel);
    QSignalSpy spy(logger(), &TLogger::logWrited);
    const int before = logger()->historyLogs().size();
    // Called by name, the way scripts reach the shorthand slots.
    QVERIFY(QMetaObject::invokeMethod(logger(), slot.toLatin1().constData(), Q_ARG(QString, "msg"),
                                      Q_ARG(QString, "f.js"), Q_ARG(QString, "12"), Q_ARG(QString, "run")));
    QCOMPARE(spy.count(), written ? 1 : 0);
    QCOMPARE(logger()->historyLogs().size(), before + (written ? 1 : 0));
    if (!written) {
        // A filtered line opens no file: the file is opened only for a line that is written.
        QVERIFY(logger()->currentLogFileName().isEmpty());
        return;
    }
    QCOMPARE(spy.at(0).at(1).toString(), type);
    QCOMPARE(spy.at(0).at(3).toString(), QStringLiteral("File:f.js, Line:12, Func:run"));
    // The level is sent as text, e.g. "2" for info and ok.
    QCOMPARE(spy.at(0).at(4).toString(), QString::number(level));
    const QString line = readAll(logger()->currentLogFileName());
    QVERIFY2(line.endsWith(QStringLiteral(" [%1] \tmsg  [SRC:File:f.js, Line:12, Func:run] [LEVEL:%2]\n")
                                   .arg(type)
                                   .arg(level)),
             qPrintable(line));
}

void tst_TLogger::textAloneIsInfoAtLevelZero()
{
    QSignalSpy spy(logger(), &TLogger::logWrited);
    QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(
                    "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[INFO\\] \tplain  \\[SRC:\\] \\[LEVEL:0\\]$"));
    // Given only the text, writeLog uses type INFO, level 0, an empty position and the current
    // local time as its stamp.
    QVERIFY(QMetaObject::invokeMethod(logger(), "writeLog", Q_ARG(QString, "plain")));
    // info writes at level 2, above the debug level 0 from init, so it is filtered and the spy
    // sees only the first line.
    QVERIFY(QMetaObject::invokeMethod(logger(), "info", Q_ARG(QString, "filtered")));
    QCOMPARE(spy.count(), 1);
    const QVariantList args = spy.at(0);
    QCOMPARE(args.at(1).toString(), QStringLiteral("INFO"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("0"));
    QCOMPARE(args.at(3).toString(), QString());
    // The current local time, to the second.
    const QDateTime when = QDateTime::fromString(args.at(2).toString(), "yyyy-MM-dd hh:mm:ss");
    QVERIFY(when.isValid());
    // Two seconds of slack cover the clock turning between the write and the check.
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) <= 2);
}

// Keeps the debug echo of thousands of lines out of the test output.
struct QuietEcho
{
    // Turns off the default debug category for the object's lifetime; the destructor clears the
    // rules again.
    QuietEcho() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    ~QuietEcho() { QLoggingCategory::setFilterRules(QString()); }
};

void tst_TLogger::historyIsBounded()
{
    QuietEcho quiet;
    // 1000 lines fill the history exactly to the bound set in init.
    for (int i = 0; i < 1000; ++i)
        logger()->writeLog(QStringLiteral("h%1").arg(i), "info", "t", "p", 0);
    QCOMPARE(logger()->historyLogs().size(), 1000);
    // One more line drops the oldest, h0.
    logger()->writeLog(QStringLiteral("h1000"), "info", "t", "p", 0);
    QVariantList history = logger()->historyLogs();
    QCOMPARE(history.size(), 1000);
    QCOMPARE(history.first().toStringList().first(), QStringLiteral("h1"));
    QCOMPARE(history.last().toStringList().first(), QStringLiteral("h1000"));

    // Lowering the bound trims one entry per line, not all at once.
    logger()->setMaxHistoryCount(10);
    // h1001 drops h1 and h1002 drops h2, so the size stays 1000 and h3 comes first.
    logger()->writeLog(QStringLiteral("h1001"), "info", "t", "p", 0);
    QCOMPARE(logger()->historyLogs().size(), 1000);
    logger()->writeLog(QStringLiteral("h1002"), "info", "t", "p", 0);
    history = logger()->historyLogs();
    QCOMPARE(history.size(), 1000);
    QCOMPARE(history.first().toStringList().first(), QStringLiteral("h3"));
}

void tst_TLogger::rollsOverAboveSizeLimit()
{
    logger()->setLogDir(m_dir->path());
    const QString stamp = QStringLiteral("2026-12-09 08:00:00");
    // The first line's bytes measure one line of this form; the single letters b to e make lines
    // of the same length.
    const QByteArray oneLine = logger()->writeLog("a", "info", stamp, "p", 0)
                                       ? readAll(logger()->currentLogFileName()).toUtf8()
                                       : QByteArray();
    QVERIFY(!oneLine.isEmpty());
    const QString date = QDate::currentDate().toString("yyyyMMdd");
    const QString first = m_dir->filePath(date + ".log");
    QCOMPARE(logger()->currentLogFileName(), first);

    // A file of exactly the limit still takes a line; one byte over switches.
    logger()->setMaxFileSize(oneLine.size());
    QVERIFY(logger()->writeLog("b", "info", stamp, "p", 0));
    QCOMPARE(logger()->currentLogFileName(), first);
    // After b the file holds two lines, twice the limit, so c goes to the _1 name; after d the _1
    // file is over as well and e opens _2.
    QVERIFY(logger()->writeLog("c", "info", stamp, "p", 0));
    QCOMPARE(logger()->currentLogFileName(), m_dir->filePath(date + "_1.log"));
    QVERIFY(logger()->writeLog("d", "info", stamp, "p", 0));
    QVERIFY(logger()->writeLog("e", "info", stamp, "p", 0));
    QCOMPARE(logger()->currentLogFileName(), m_dir->filePath(date + "_2.log"));

    auto lines = [&](const QString &name) { return readAll(m_dir->filePath(name)).count('\n'); };
    QCOMPARE(lines(date + ".log"), 2);
    QCOMPARE(lines(date + "_1.log"), 2);
    QCOMPARE(lines(date + "_2.log"), 1);
    // The _1 file begins with c, the first line after the switch.
    QVERIFY(readAll(m_dir->filePath(date + "_1.log")).startsWith(stamp + " [INFO] \tc"));
}

void tst_TLogger::fileNames_data()
{
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    QTest::newRow("plain") << false << "log"
                           << "yyyyMMdd" << QStringList() << day + ".log";
    QTest::newRow("trailing slash") << true << "log"
                                    << "yyyyMMdd" << QStringList() << day + ".log";
    QTest::newRow("no extension") << false << ""
                                  << "yyyyMMdd" << QStringList() << day;
    // Without an extension a taken name gets _1 directly after the date.
    QTest::newRow("no extension taken") << false << ""
                                        << "yyyyMMdd" << QStringList {day} << day + "_1";
    // Only names with the current extension count as taken.
    QTest::newRow("other extension") << false << "txt"
                                     << "yyyyMMdd" << QStringList {day + ".log"} << day + ".txt";
    QTest::newRow("taken") << false << "log"
                           << "yyyyMMdd" << QStringList {day + ".log", day + "_1.log"} << day + "_2.log";
    // The lowest unused index wins, even with _3 taken above the gap.
    QTest::newRow("first gap") << false << "log"
                               << "yyyyMMdd" << QStringList {day + ".log", day + "_1.log", day + "_3.log"}
                               << day + "_2.log";
    QTest::newRow("format") << false << "log"
                            << "yyyy-MM" << QStringList() << QDate::currentDate().toString("yyyy-MM") + ".log";
}

void tst_TLogger::fileNames()
{
    QFETCH(bool, trailingSlash);
    QFETCH(QString, ext);
    QFETCH(QString, format);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    for (const QString &name : existing) {
        QFile f(m_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    logger()->setFileExt(ext);
    logger()->setFileNameFormat(format);
    // A trailing slash on the folder does not double the separator in the name.
    logger()->setLogDir(m_dir->path() + (trailingSlash ? "/" : ""));
    QCOMPARE(logger()->nextLogFileName(), m_dir->path() + "/" + expected);
    // nextLogFileName creates nothing.
    QVERIFY(!QFile::exists(m_dir->path() + "/" + expected));
}

void tst_TLogger::nextNameSkipsTakenNamesAfterFirstListing()
{
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    QuietEcho quiet;
    // Creates day.log and day_1.log to day_299.log, 300 names in all.
    for (int i = 0; i < 300; ++i) {
        QFile f(m_dir->filePath(i ? QStringLiteral("%1_%2.log").arg(day).arg(i) : day + ".log"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    logger()->setLogDir(m_dir->path());
    // With limit 0 any file holding a line is over, so each of the three lines opens a fresh file:
    // _300, _301, then _302.
    logger()->setMaxFileSize(0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(logger()->writeLog("x", "info", "t", "p", 0));
    // Every line above the limit opens the next free name.
    QCOMPARE(logger()->currentLogFileName(), m_dir->filePath(day + "_302.log"));
    QCOMPARE(readAll(m_dir->filePath(day + "_300.log")).count('\n'), 1);
    QCOMPARE(readAll(m_dir->filePath(day + "_301.log")).count('\n'), 1);
}

void tst_TLogger::linesBeforeLogDirAreNotWritten()
{
    // With no folder set writeLog still reports success, but no file is opened.
    QVERIFY(logger()->writeLog("early", "error", "t", "p", 0));
    QVERIFY(logger()->currentLogFileName().isEmpty());
    // setLogDir creates the missing nested folders, as the isDir check shows.
    logger()->setLogDir(m_dir->filePath("nested/logs"));
    QVERIFY(QFileInfo(m_dir->filePath("nested/logs")).isDir());
    QVERIFY(logger()->writeLog("late", "error", "t", "p", 0));
    const QString content = readAll(logger()->currentLogFileName());
    // Lines written before a folder was set are not held back and written later.
    QVERIFY(!content.contains("early"));
    QVERIFY(content.contains("late"));
}

void tst_TLogger::unopenableFileIsReported()
{
    // The log folder is a regular file: nothing can be opened below it.
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    logger()->setLogDir(blocker.fileName());
    QSignalSpy spy(logger(), &TLogger::logWrited);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^can not open file .*blocker/.* for write!$"));
    QTest::ignoreMessage(QtDebugMsg, "TLogger::writeLog Error: setCurrentLogFile error!");
    // writeLog returns false when no file could be opened.
    QVERIFY(!logger()->writeLog("lost?", "error", "t", "p", 0));
    // Announced and kept even though no file took it.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(logger()->historyLogs().last().toStringList().first(), QStringLiteral("lost?"));
    QVERIFY(logger()->currentLogFileName().isEmpty());

    // Once the folder can be used, the next line opens a file again.
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath(blocker.fileName()));
    QVERIFY(logger()->writeLog("back", "error", "t", "p", 0));
    QVERIFY(logger()->currentLogFileName().startsWith(blocker.fileName() + "/"));
    QVERIFY(readAll(logger()->currentLogFileName()).contains("back"));
    // The failed line is not written once a file can be opened.
    QVERIFY(!readAll(logger()->currentLogFileName()).contains("lost?"));
}

void tst_TLogger::failedWriteIsReported()
{
    // /dev/full accepts opens and fails every write with no space left, on systems that have it.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("needs /dev/full");
    logger()->setLogDir(m_dir->path());
    // A character device: appending cannot seek, which QFile mentions.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot call seek on a sequential device"));
    // Opening the device itself succeeds, so the failure comes from the write.
    QVERIFY(logger()->setCurrentLogFile("/dev/full"));
    QTest::ignoreMessage(QtDebugMsg, "TLogger::writeLog Error: writeLog to /dev/full error!");
    QVERIFY(!logger()->writeLog("disk full", "error", "t", "p", 0));
    // A failed write leaves the current file in place rather than moving to a new name.
    QCOMPARE(logger()->currentLogFileName(), QStringLiteral("/dev/full"));
}

void tst_TLogger::failedLineLeavesNoFragment()
{
    logger()->setLogDir(m_dir->path());
    const QString stamp = QStringLiteral("2026-12-09 08:00:00");
    QVERIFY(logger()->writeLog("first", "info", stamp, "p", 0));
    const QString file = logger()->currentLogFileName();
    const qint64 size = QFileInfo(file).size();

    // The disk fills up in the middle of the next line.
    bool written;
    {
        // The limit of 20 bytes beyond the current size is far below the 200 characters of the
        // next line.
        VekTest::FileSizeLimit full(size + 20);
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("TLogger::writeLog Error: writeLog to %1 error!").arg(file)));
        written = logger()->writeLog(QString(200, 'x'), "error", stamp, "p", 0);
    }
    QVERIFY(!written);
    // Whatever part of the line reached the file is gone: the size is back to what it was before.
    QCOMPARE(QFileInfo(file).size(), size);

    // With room again, the next line starts a line of its own in the same file.
    QVERIFY(logger()->writeLog("third", "info", stamp, "p", 0));
    QCOMPARE(logger()->currentLogFileName(), file);
    // No partial line of x appears between first and third.
    QCOMPARE(readAll(file), QStringLiteral("%1 [INFO] \tfirst  [SRC:p] [LEVEL:0]\n"
                                           "%1 [INFO] \tthird  [SRC:p] [LEVEL:0]\n")
                                    .arg(stamp));
}

void tst_TLogger::sizeLimitSeesAFileCutShort()
{
    logger()->setLogDir(m_dir->path());
    const QString stamp = QStringLiteral("2026-12-09 08:00:00");
    QString file;
    bool written;
    {
        // The limit is there when the file is opened; two lines would not
        // fit under it together.
        VekTest::FileSizeLimit limit(4096);
        // One line is 3048 bytes: 19 for the stamp, 9 for " [INFO] \t", 3000 letters and 20 for
        // the tail with its line feed; two of them, 6096 bytes, exceed 4096.
        QVERIFY(logger()->writeLog(QString(3000, 'a'), "info", stamp, "p", 0));
        file = logger()->currentLogFileName();
        // Rotated by copying and cutting it, as log rotation tools do: the
        // logger keeps appending to the same file, now empty.
        QVERIFY(QFile::resize(file, 0));
        // Written at the old end of 3048 bytes this line would reach 6096, past the limit; its
        // success and the file's content show it lands at the start of the emptied file.
        written = logger()->writeLog(QString(3000, 'b'), "info", stamp, "p", 0);
    }
    QVERIFY(written);
    QCOMPARE(logger()->currentLogFileName(), file);
    // The file holds only the b line: the a line went with the cut.
    QCOMPARE(readAll(file), QStringLiteral("%1 [INFO] \t%2  [SRC:p] [LEVEL:0]\n").arg(stamp, QString(3000, 'b')));
}

void tst_TLogger::concurrentWritersLoseNothing()
{
    QuietEcho quiet;
    logger()->setLogDir(m_dir->path());
    logger()->setDebugLevel(5);
    logger()->setMaxFileSize(20000); // several roll-overs while the threads run
    // 8 threads of 1500 lines make 12,000 lines, enough to switch files several times at the
    // 20000-byte limit.
    const int threads = 8;
    const int perThread = 1500;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Each thread logs at level 5 with TLOG_POS from inside the lambda and an empty stamp,
        // which is filled with the current time as the line pattern checks.
        workers.emplace_back(QThread::create([t, perThread] {
            for (int i = 0; i < perThread; ++i)
                TLogger::instance()->writeLog(QStringLiteral("T%1 N%2 payload").arg(t).arg(i), "debug", QString(),
                                              TLOG_POS, 5);
        }));
        workers.back()->start();
    }
    for (auto &w : workers)
        QVERIFY(w->wait(60000));

    QStringList lines;
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    QVERIFY2(files.size() > 3, "expected roll-overs");
    for (const QString &name : files) {
        const QString content = readAll(m_dir->filePath(name));
        // A file ending without a line feed would hold a line cut off or interleaved with another.
        QVERIFY(content.endsWith('\n'));
        lines += content.split('\n', Qt::SkipEmptyParts);
    }
    QCOMPARE(lines.size(), threads * perThread);
    QSet<QString> seen;
    const QRegularExpression shape("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[DEBUG\\] \\t(T\\d N\\d+) payload"
                                   "  \\[SRC:File:tst_tlogger.cpp, Line:\\d+, Func:[^\\]]+\\] \\[LEVEL:5\\]$");
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        seen.insert(m.captured(1));
    }
    // With as many distinct T<t> N<i> pairs as lines, each line was written once and none was
    // lost.
    QCOMPARE(seen.size(), threads * perThread);
}

void tst_TLogger::positionMacro()
{
    // __LINE__ + 1 is the line of the TLOG_POS below, so the macro records where it is written.
    const int line = __LINE__ + 1;
    const QString pos = TLOG_POS;
    // The file name carries no folder, and Func is trimmed to class and method.
    QCOMPARE(pos, QStringLiteral("File:tst_tlogger.cpp, Line:%1, Func:tst_TLogger::positionMacro").arg(line));
    // Each call site keeps its own line.
    const QString other = TLOG_POS;
    // The second use sits three source lines further down, hence line + 3.
    QCOMPARE(other, QStringLiteral("File:tst_tlogger.cpp, Line:%1, Func:tst_TLogger::positionMacro").arg(line + 3));
}

void tst_TLogger::funcName_data()
{
    // Each row: a function signature text and the name funcName must make of it, with return type,
    // specifiers, parameters, qualifiers, the lambda part and the template clause dropped.
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("name");
    QTest::newRow("method") << "bool TSqlQueryV2::begin(bool)"
                            << "TSqlQueryV2::begin";
    QTest::newRow("const virtual") << "virtual QString A::b(const QString&, int) const"
                                   << "A::b";
    QTest::newRow("constructor") << "TFoo::TFoo(QObject*)"
                                 << "TFoo::TFoo";
    QTest::newRow("static pointer") << "static TLogger* TLogger::instance()"
                                    << "TLogger::instance";
    QTest::newRow("free function") << "int main(int, char**)"
                                   << "main";
    QTest::newRow("template return") << "QMap<QString, int> ns::A::m(QList<int>)"
                                     << "ns::A::m";
    QTest::newRow("template class") << "void Holder<T>::run(int) [with T = QMap<int, int>]"
                                    << "Holder<T>::run";
    // The lambda part after the enclosing function is cut, leaving A::b.
    QTest::newRow("lambda") << "A::b()::<lambda(int)>"
                            << "A::b";
    // The () of operator() belongs to the name, not the parameter list.
    QTest::newRow("call operator") << "void A::operator()(int)"
                                   << "A::operator()";
    QTest::newRow("comparison") << "bool A::operator==(const A&) const"
                                << "A::operator==";
    // Text without parentheses passes through unchanged.
    QTest::newRow("not a signature") << "weird"
                                     << "weird";
}

void tst_TLogger::funcName()
{
    QFETCH(QString, info);
    QFETCH(QString, name);
    // funcName takes C text, so each row is converted to Latin-1 first.
    QCOMPARE(TLogger::funcName(info.toLatin1().constData()), name);
}

void tst_TLogger::maskPasswordInEveryForm_data()
{
    // Each row: text, password, and the text with every occurrence masked as six asterisks
    // whatever the password's length.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("masked");
    QTest::newRow("as written, every time") << "a pw b pw"
                                            << "pw"
                                            << "a ****** b ******";
    // The password percent-encoded, %40 and %3A standing for @ and :, is masked as well.
    QTest::newRow("encoded") << "http://u:p%40ss%3Aw0rd@h/"
                             << "p@ss:w0rd"
                             << "http://u:******@h/";
    QTest::newRow("lower-case hex") << "http://u:p%40ss%3aw0rd@h/"
                                    << "p@ss:w0rd"
                                    << "http://u:******@h/";
    // Forms may mix within one occurrence: @ literal and : encoded.
    QTest::newRow("partly encoded") << "http://u:p@ss%3Aw0rd@h/"
                                    << "p@ss:w0rd"
                                    << "http://u:******@h/";
    // %25 is the encoded percent sign; both the encoded and the plain 50% are masked.
    QTest::newRow("ends in a percent sign") << "u:50%25@h 50%"
                                            << "50%"
                                            << "u:******@h ******";
    // Non-ASCII letters are matched in their percent-encoded UTF-8 bytes.
    QTest::newRow("non-ASCII as UTF-8") << "u:p%C3%A4%E2%82%AC@h" << QString::fromUtf8("pä€") << "u:******@h";
    // Letters are matched case-sensitively, so PW stays; only hex digits of an escape may differ
    // in case.
    QTest::newRow("letters keep their case") << "u:PW@h pw"
                                             << "pw"
                                             << "u:PW@h ******";
    // An empty password masks nothing, and %41 is not decoded in the output.
    QTest::newRow("no password") << "u:%41@h"
                                 << ""
                                 << "u:%41@h";
    // A string ending in an unpaired surrogate has no valid UTF-8 form; the plain occurrence is
    // still masked and %41 elsewhere left alone.
    const QString lone = QStringLiteral("a") + QChar(0xD800);
    QTest::newRow("lone surrogate") << "u:" + lone + "@h %41" << lone << "u:******@h %41";
}

void tst_TLogger::maskPasswordInEveryForm()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(QString, masked);
    QCOMPARE(TLogger::maskPassword(text, password), masked);
}

void tst_TLogger::logItemFieldsAndJson()
{
    TLogItem item;
    // A default item is nine empty strings in a JSON array.
    QCOMPARE(item.toJsonString(), QStringLiteral("[\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]"));
    // The nine fields in their JSON order, each set by name through the meta-object to "0" to "8".
    const char *setters[]
            = {"setWhen", "setWho", "setWhat", "setWhere", "setRemark", "setIcon", "setCategory", "setTag", "setData"};
    int i = 0;
    for (const char *setter : setters)
        QVERIFY(QMetaObject::invokeMethod(&item, setter, Q_ARG(QString, QString::number(i++))));
    QCOMPARE(item.when(), QStringLiteral("0"));
    QCOMPARE(item.data(), QStringLiteral("8"));
    item.setWhat(QStringLiteral("say \"hi\""));
    // Quotes inside a field are escaped in the JSON.
    QCOMPARE(item.toJsonString(),
             QStringLiteral("[\"0\",\"1\",\"say \\\"hi\\\"\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"]"));
}

void tst_TLogger::logItemCopies()
{
    QObject parent;
    TLogItem a(&parent);
    a.setWho(QStringLiteral("op"));
    a.setTag(QStringLiteral("t"));
    // The copy constructor takes over the parent and copies the fields; changing the copy leaves
    // the original alone.
    TLogItem b(a);
    QCOMPARE(b.parent(), &parent);
    QCOMPARE(b.toJsonString(), a.toJsonString());
    b.setWho(QStringLiteral("other"));
    QCOMPARE(a.who(), QStringLiteral("op"));

    TLogItem c;
    // Assignment copies the fields but not the parent.
    c = a;
    QVERIFY(!c.parent());
    QCOMPARE(c.toJsonString(), a.toJsonString());
    TLogItem &same = c;
    // Self-assignment through a reference leaves the fields intact.
    c = same;
    QCOMPARE(c.who(), QStringLiteral("op"));
}

// No GUI application is created; these tests need only the core event loop and signals.
QTEST_GUILESS_MAIN(tst_TLogger)
#include "tst_tlogger.moc"
