/*
 * Drives the runner's sys bridge with short scripts and checks what each call does to the
 * operating system. Each test builds a script from ScriptFixture::prelude() plus the calls under
 * test, runs it in a fresh ScriptFixture, and compares the captured output lines, error text, exit
 * code and the files left behind. A method named X_data declares columns and rows, and the slot X
 * fetches them, so each row is one separate run. Several checks rest on Linux facts: /proc process
 * states, /dev/full, a shell file-size limit, mkfifo, and an OS type of "linux".
 */
#include "vekjsscriptfixture.h"

#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>

// QtTest calls every private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class tst_VekJsOsBridge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeFile_data();
    void writeFile();
    void writeFileFailure();
    void readFile_data();
    void readFile();
    void readRefusesWhatIsNoFile_data();
    void readRefusesWhatIsNoFile();
    void writeToPipeWithoutReader();
    void environmentAndFiles();
    void standardStreams();
    void platformFacts();
    void exec_data();
    void exec();
    void execTimeoutLeavesNoProcess();
    void logger();
};

// A killed orphan may linger as a zombie until its new parent reaps it.
static bool isRunning(const QString &iPid)
{
    // A process with no /proc entry has been reaped or never existed, so a failed open counts as
    // not running.
    QFile stat("/proc/" + iPid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself hold spaces or ')', so the last ')' ends it and
    // the state letter sits one space later, at close + 2. For "123 (sh) S 1", close is 7 and the
    // letter at index 9 is 'S'.
    const int close = line.lastIndexOf(')');
    // A zombie ('Z') has been killed and only waits to be reaped, so it counts as gone; close > 0
    // also rejects a line with no ')' at all, where lastIndexOf gives -1.
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// The bytes the rows below call "the mark", expected at the start of a file written as UTF-8
// unless the caller turns them off.
static const QByteArray Bom("\xEF\xBB\xBF");

void tst_VekJsOsBridge::writeFile_data()
{
    QTest::addColumn<QByteArray>("before"); // "-": no file yet
    QTest::addColumn<QString>("args");      // after path and text
    // The exact bytes the file must hold after the call, compared raw so the mark and the encoding
    // are both checked.
    QTest::addColumn<QByteArray>("after");

    const QByteArray text("\xC3\xA9\n"); // "é\n" in UTF-8
    // With only a path and a text, writeFile must replace the old contents and put the mark first.
    QTest::newRow("defaults replace with a mark") << QByteArray("old") << "" << Bom + text;
    QTest::newRow("overwrite") << QByteArray("old") << ", 'overwrite'" << Bom + text;
    QTest::newRow("empty mode replaces") << QByteArray("old") << ", ''" << Bom + text;
    // A mode word that is not some casing of "append" acts as overwrite, so "add" replaces too.
    QTest::newRow("other word replaces") << QByteArray("old") << ", 'add'" << Bom + text;
    // Appending to a file that already has contents adds the text with no mark, so no mark appears
    // between the old and the new bytes.
    QTest::newRow("APPEND keeps the middle free of marks")
            << QByteArray("old") << ", 'APPEND'" << QByteArray("old") + text;
    // The append mode word is matched without regard to case; a file that does not exist yet is
    // started with the mark.
    QTest::newRow("aPpEnD to a new file starts with a mark") << QByteArray("-") << ", 'aPpEnD'" << Bom + text;
    // An empty before column makes an empty file, which append also treats as a new start with the
    // mark.
    QTest::newRow("append to an empty file starts with a mark") << QByteArray() << ", 'append'" << Bom + text;
    // The fourth argument false keeps the mark out even for UTF-8.
    QTest::newRow("no mark") << QByteArray("old") << ", 'overwrite', 'UTF-8', false" << text;
    // In ISO-8859-1 the accented letter is one byte and no mark is written, so the file is two
    // bytes.
    QTest::newRow("other codec") << QByteArray("-") << ", 'overwrite', 'ISO-8859-1'" << QByteArray("\xE9\n");
}

// Creates the file only when before is not "-", runs one writeFile call on it, and requires both
// the printed result true and the exact bytes on disk.
void tst_VekJsOsBridge::writeFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, args);
    QFETCH(QByteArray, after);
    ScriptFixture fx;
    if (before != "-")
        fx.write("f.txt", before);
    // %2 is pasted straight after the text argument, so each args value carries its own leading
    // comma and an empty one leaves every default in place.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + QString("out(sys.writeFile('%1', '\\u00e9\\n'%2));").arg(fx.path("f.txt"), args));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // out prints the boolean result of writeFile, so a successful write shows as the single line
    // true.
    QCOMPARE(r.outLines(), QStringList {"true"});
    QFile f(fx.path("f.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after);
}

void tst_VekJsOsBridge::writeFileFailure()
{
    ScriptFixture fx;
    // The first target lies below a folder that does not exist; the second is the fixture's folder
    // itself, which cannot be appended to as a file. Both calls must print false.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + QString("out(sys.writeFile('%1/none/f.txt', 'x'));"
                                         "out(sys.writeFile('%1', 'x', 'append'));")
                                         .arg(fx.path()));
    QCOMPARE(r.outLines(), (QStringList {"false", "false"}));
#ifdef Q_OS_LINUX
    // A full device: the text never reaches the disk.
    const ScriptRun full = fx.run(ScriptFixture::prelude() + "out(sys.writeFile('/dev/full', 'x'));");
    // Writing to /dev/full fails with no space left, and writeFile must report it as false.
    QCOMPARE(full.outLines(), QStringList {"false"});

    // A disk that fills up during an overwrite (files may not grow past 32 KB
    // for the runner): the old contents stay, no temporary file is left.
    const QByteArray old = QByteArray("old=1\n").repeated(4000);
    // 4,000 copies of the 6-byte line make 24,000 bytes, which fit under the limit, while the
    // 100,000-character replacement cannot.
    fx.write("cfg.txt", old);
    // The script goes into a file so the shell wrapper below can hand its path to the runner.
    fx.write("main.js",
             (ScriptFixture::prelude()
              + QString("out(sys.writeFile('%1', 'n'.repeat(100000), 'overwrite'));").arg(fx.path("cfg.txt")))
                     .toUtf8());
    // The shell ignores SIGXFSZ so an oversized write fails with an error instead of killing the
    // process, lowers the file size limit, then execs the runner given as $0 with main.js as $1;
    // the limit carries over into the runner.
    const ScriptRun limited = fx.runRaw(
            {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", ScriptFixture::runner(), fx.path("main.js")},
            QByteArray(), QStringLiteral("/bin/sh"));
    // The write that hits the limit must print false and not end the run.
    QCOMPARE(limited.outLines(), QStringList {"false"});
    QFile kept(fx.path("cfg.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    // Hidden files are listed too, so any file whose name starts with cfg.txt left beside the
    // target would show up; only the target may remain.
    QCOMPARE(QDir(fx.path()).entryList({"cfg.txt*"}, QDir::Files | QDir::Hidden), QStringList {"cfg.txt"});
#endif
}

void tst_VekJsOsBridge::readFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "-": no file
    QTest::addColumn<QString>("codec");
    // Text readFileAll must return.
    QTest::addColumn<QString>("all");
    // Lines readFileLines must return, without line ends.
    QTest::addColumn<QStringList>("lines");

    // A file that does not exist reads as empty text and an empty list.
    QTest::newRow("missing file") << QByteArray("-") << "UTF-8"
                                  << "" << QStringList();
    // CR LF becomes LF in the whole text, and a final line end produces no empty last line in the
    // list.
    QTest::newRow("CR LF becomes LF, no trailing empty line") << QByteArray("a\r\nb\r\n") << "UTF-8"
                                                              << "a\nb\n"
                                                              << QStringList {"a", "b"};
    // An empty line in the middle is kept, and a last line without a line end still counts as a
    // line.
    QTest::newRow("last line without line end") << QByteArray("a\n\nb") << "UTF-8"
                                                << "a\n\nb" << QStringList {"a", "", "b"};
    // A leading mark is not part of the text in either result.
    QTest::newRow("mark is dropped") << Bom + "\xC3\xA9"
                                     << "UTF-8" << QString::fromUtf8("\xC3\xA9")
                                     << QStringList {QString::fromUtf8("\xC3\xA9")};
    // A named codec decodes the single byte as the accented letter.
    QTest::newRow("named codec") << QByteArray("\xE9") << "ISO-8859-1" << QString::fromUtf8("\xC3\xA9")
                                 << QStringList {QString::fromUtf8("\xC3\xA9")};
    // The expectation holds only where the local encoding decodes these two bytes as UTF-8.
    QTest::newRow("unknown codec reads the local encoding")
            << QByteArray("\xC3\xA9") << "no-such-codec" << QString::fromUtf8("\xC3\xA9")
            << QStringList {QString::fromUtf8("\xC3\xA9")};
}

void tst_VekJsOsBridge::readFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, codec);
    QFETCH(QString, all);
    QFETCH(QStringList, lines);
    ScriptFixture fx;
    if (content != "-")
        fx.write("f.txt", content);
    // Both reads go into one array so a single out call prints one JSON line with both results.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + QString("out([sys.readFileAll('%1', '%2'), sys.readFileLines('%1', '%2')]);")
                                         .arg(fx.path("f.txt"), codec));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // The output is parsed as JSON, so the first element is the whole text and the second the list
    // of lines.
    const QJsonArray result = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(result.at(0).toString(), all);
    // toVariant turns the JSON array into a QVariantList, which toStringList converts for an exact
    // comparison with the row's lines.
    QCOMPARE(result.at(1).toVariant().toStringList(), lines);
    // Asking for a file that is not there is no failure to log.
    if (content == "-")
        QVERIFY2(!r.err.contains("[ERROR]"), r.err.constData());
}

void tst_VekJsOsBridge::readRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // kind is either a keyword that readRefusesWhatIsNoFile turns into a target it makes, or, like
    // /dev/zero, a path used as it stands.
    QTest::newRow("pipe without a writer") << "fifo"
                                           << "it is not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "it is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "it is not a regular file";
    // 67108864 bytes is 64 × 1024 × 1024, so the test file is made exactly one byte larger than
    // that bound.
    QTest::newRow("file one byte past the bound") << "large"
                                                  << "it is larger than 67108864 bytes";
}

void tst_VekJsOsBridge::readRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    ScriptFixture fx;
    // Any kind that is not a keyword below is taken as the path itself.
    QString target = kind;
    if (kind == QLatin1String("fifo")) {
        target = fx.path("pipe");
        // mkfifo returns 0 on success; nothing ever writes to this pipe, so a read that waited for
        // data would never end.
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        // The row expects the fixture's cwd entry to be a folder.
        target = fx.path("cwd");
    } else if (kind == QLatin1String("large")) {
        // Sparse: the bound is judged without a byte being read.
        target = fx.path("large.txt");
        QFile large(target);
        QVERIFY(large.open(QIODevice::WriteOnly));
        // resize grows the file to 67,108,865 bytes without writing them, so a refusal must come
        // from the size alone.
        QVERIFY(large.resize(64 * 1024 * 1024 + 1));
    }
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + QString("out([sys.readFileAll('%1'), sys.readFileLines('%1')]);").arg(target));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // Each refused read still returns normally: an empty text and an empty list, printed together
    // as one JSON line.
    QCOMPARE(r.outLines(), QStringList {"[\"\",[]]"});
    // Each read logs one line naming the file and the cause.
    const QString line = QStringLiteral("read file %1 refused: %2").arg(target, cause);
    // The exact line must appear exactly twice, once for readFileAll and once for readFileLines.
    QCOMPARE(QString::fromUtf8(r.err).count(line), 2);
    // Two error entries in all means no other error was logged on top of the refusals.
    QVERIFY2(QString::fromUtf8(r.err).count(QLatin1String("[ERROR]")) == 2, r.err.constData());
}

void tst_VekJsOsBridge::writeToPipeWithoutReader()
{
    ScriptFixture fx;
    const QString pipe = fx.path("pipe");
    // mkfifo returns 0 on success; the pipe is left without a reader for the whole run.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Neither the overwrite nor the append waits for a reader that never comes.
    const ScriptRun r
            = fx.run(ScriptFixture::prelude()
                     + QString("out([sys.writeFile('%1', 'x'), sys.writeFile('%1', 'x', 'append')]);").arg(pipe));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // Both the overwrite and the append must print false, and must do so without waiting.
    QCOMPARE(r.outLines(), QStringList {"[false,false]"});
    // ENXIO is what a non-blocking open for writing gives on a FIFO with no reader; its system
    // text must appear in the error output.
    QVERIFY2(QString::fromUtf8(r.err).contains(qt_error_string(ENXIO)), r.err.constData());
    // The failed overwrite must leave the pipe in place instead of replacing or removing it.
    QVERIFY(QFileInfo(pipe).exists());
}

void tst_VekJsOsBridge::environmentAndFiles()
{
    ScriptFixture fx;
    fx.write("f.txt", "x");
    // Three output lines: environment reads and a write; existence checks on a file, on the folder
    // and on a missing name; then a removal done twice and checked.
    const ScriptRun r = fx.run(
            ScriptFixture::prelude()
            + QString("out([sys.env('VEK_TEST_SURELY_UNSET'), sys.env('HOME') !== '',"
                      " sys.setEnv('VEK_TEST_VAR', '\\u00e9 x'), sys.env('VEK_TEST_VAR')]);"
                      "out([sys.isFileExists('%1/f.txt'), sys.isFileExists('%1'), sys.isFileExists('%1/none'),"
                      " sys.isDirExists('%1'), sys.isDirExists('%1/f.txt')]);"
                      "out([sys.removeFile('%1/f.txt'), sys.removeFile('%1/f.txt'), sys.isFileExists('%1/f.txt')]);")
                      .arg(fx.path()));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // An unset variable reads as empty text; setEnv returns true and the value with its accented
    // letter reads back unchanged. isFileExists is true for the folder too, isDirExists false for
    // the file, and the second removeFile is false as the file is already gone.
    QCOMPARE(r.outLines(), (QStringList {QString::fromUtf8("[\"\",true,true,\"\xC3\xA9 x\"]"),
                                         "[true,true,false,true,false]", "[true,false,false]"}));
}

void tst_VekJsOsBridge::standardStreams()
{
    // The line reads and the final read share one buffer: nothing is lost
    // between them.
    ScriptFixture fx;
    // Standard input mixes CR LF and LF and ends without a line end.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                                       + "var a = sys.stdinReadLine(); var b = sys.stdinReadLine();"
                                         "out([a, b, sys.stdinReadAll(), sys.stdinReadAll()]);"
                                         "sys.stdoutWrite('\\u00e9');",
                               {}, QByteArray("one\r\ntwo\nrest\nmore \xC3\xA9"));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // stdinReadLine drops either line end; the first stdinReadAll takes everything left, including
    // the unterminated tail, and the second finds nothing. stdoutWrite adds no line end after its
    // text, while out's line does end in one.
    QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8("[\"one\",\"two\",\"rest\\nmore \xC3\xA9\",\"\"]\n\xC3\xA9"));
}

void tst_VekJsOsBridge::platformFacts()
{
    ScriptFixture fx;
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + "out([sys.osType(), sys.osName(), sys.osBit(), sys.osVersion(),"
                                 " sys.osKernelType(), sys.osKernelVersion(), sys.hostName()]);");
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // The output is one JSON array of texts, converted to a list for a single comparison.
    const QStringList facts = QJsonDocument::fromJson(r.out).toVariant().toStringList();
    // Each fact must equal what QSysInfo reports in the test process; osBit is compared with the
    // CPU architecture name, and the OS type is fixed as linux.
    QCOMPARE(facts, (QStringList {"linux", QSysInfo::productType(), QSysInfo::currentCpuArchitecture(),
                                  QSysInfo::productVersion(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                                  QSysInfo::machineHostName()}));
}

void tst_VekJsOsBridge::exec_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    // The script receives '%s\n', so printf's format ends in a real line end and the UTF-8 output
    // keeps the accented letter.
    QTest::newRow("standard output as UTF-8")
            << "sys.exec('printf', ['%s\\n', '\\u00e9 a'])" << QString::fromUtf8("\xC3\xA9 a\n");
    // Only standard output comes back, and a non-zero exit status does not discard it.
    QTest::newRow("standard error dropped") << "sys.exec('sh', ['-c', 'echo out; echo err >&2; exit 3'])"
                                            << "out\n";
    // A program that cannot start yields empty text and no script error.
    QTest::newRow("program that cannot start") << "sys.exec('/no/such/program', [])"
                                               << "";
}

void tst_VekJsOsBridge::exec()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    ScriptFixture fx;
    // The result is wrapped in an array so out prints it as a JSON string, which the comparison
    // below parses back.
    const ScriptRun r = fx.run(ScriptFixture::prelude() + "out([" + call + "]);");
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    QCOMPARE(QJsonDocument::fromJson(r.out).array().at(0).toString(), expected);
}

void tst_VekJsOsBridge::execTimeoutLeavesNoProcess()
{
    // The program outlives the 30-second limit and has started a child of
    // its own; both must be gone when exec returns what was printed so far.
    ScriptFixture fx;
    // The shell prints its own pid ($$) and the background sleep's pid ($!), then waits for the
    // sleep. The last argument gives this run 90 seconds, well past the 30 that exec waits.
    const ScriptRun r
            = fx.run(ScriptFixture::prelude() + "out(sys.exec('sh', ['-c', 'echo $$; sleep 300 & echo $!; wait']));",
                     {}, {}, {}, 90000);
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    const QStringList pids = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // Exactly two pids shows that exec returned the output gathered before the limit ended the
    // program.
    QCOMPARE(pids.size(), 2);
    for (const QString &pid : pids) {
        bool ok = false;
        // toInt sets ok only for a whole number, and a pid must also be positive.
        QVERIFY(pid.toInt(&ok) > 0 && ok);
        // isRunning counts a zombie as gone, so an orphan that is not yet reaped does not fail
        // this check.
        QVERIFY2(!isRunning(pid), qPrintable("process still running: " + pid));
    }
}

void tst_VekJsOsBridge::logger()
{
    // The script writes through the process-wide log into a folder of its
    // choice; the log object survives the script dropping it and collecting.
    ScriptFixture fx;
    // The log folder and debug level are set on the first object; setting log to null and calling
    // gc() must not destroy it, and every sys.logger() call must give the same object.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + QString("var log = sys.logger(); log.setLogDir('%1/logs'); log.setDebugLevel(5);"
                                         "log.writeLog('from script', 'warn', '', 'here', 1); log = null; gc();"
                                         "sys.logger().error('second');"
                                         "out(sys.logger() === sys.logger());")
                                         .arg(fx.path()));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // The only line out prints is the identity check, which must be true.
    QCOMPARE(r.outLines(), QStringList {"true"});
    const QStringList files = QDir(fx.path("logs")).entryList(QDir::Files);
    // Both entries must land in one file in the folder the script chose.
    QCOMPARE(files.size(), 1);
    QFile f(fx.path("logs/" + files.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The entry format is the level in brackets, a space and a tab, the text, two spaces, then the
    // source and level arguments labelled SRC and LEVEL.
    QVERIFY2(text.contains("[WARN] \tfrom script  [SRC:here] [LEVEL:1]"), qPrintable(text));
    // error() writes at the ERROR level through the same log object as the first entry.
    QVERIFY2(text.contains("[ERROR] \tsecond"), qPrintable(text));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(tst_VekJsOsBridge)
#include "tst_vekjsosbridge.moc"
