/*
 * Runs VekPdtServerProcess end to end against shell scripts placed where it looks for its runners,
 * keeper and CAM program, then checks what those scripts wrote to their record files and what
 * TLogger kept in its history. initTestCase builds one temporary root and puts a recording runner
 * under both bin and vekperl/bin; each test starts from baseArgv, overrides some keys, runs one
 * process to its end and reads the record or the log. Log checks count lines before and after a
 * run, because TLogger's history is shared by every test in the process. Most tests end by
 * checking that the run's temporary folder is empty again.
 */
#include "vekpdtserverprocess.h"

#include "tlogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// One task run with stand-in runners and a stand-in CAM program (shell
// scripts that record what they were given): runner choice, arguments, the
// argument file's exact content and mode, the CAM files, and the clean-up.
class tst_VekPdtServerProcess : public QObject
{
    Q_OBJECT

private:
    // Owns the whole tree the tests build; all paths below point inside it, and it is removed with
    // the test object.
    QTemporaryDir root;
    QString tempDir; // the run's temporary folder; a blank and a quote test the quoting
    // platformDir plus "/bin"; the JavaScript runner and, in some tests, the keeper are looked up
    // through this path in the argument map.
    QString binDir;
    QString platformDir;

    // Creates missing parent folders, truncates any earlier content and leaves only the owner's
    // read, write and execute bits (mode 700). A failed QVERIFY here returns from this helper
    // only, but it still marks the current test as failed.
    static void writeExecutable(const QString &iPath, const QByteArray &iContent)
    {
        QDir().mkpath(QFileInfo(iPath).absolutePath());
        QFile file(iPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(iContent);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // Drops one trailing newline so that "a\nb\n" gives two lines, not three. A missing file gives
    // an empty list, so size checks fail instead of reading past the end.
    static QStringList readLines(const QString &iPath)
    {
        QFile file(iPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    // Also checks that processArgv returns exactly the map that was set. The run gets up to 30
    // seconds to end.
    static void runToEnd(const QVariantMap &iArgv)
    {
        VekPdtServerProcess process;
        process.setProcessArgv(iArgv);
        QCOMPARE(process.processArgv(), iArgv);
        process.start();
        QVERIFY(process.wait(30000));
    }
    // Each history entry is a string list whose first element is the text; the bool from contains
    // adds 0 or 1, so the result is the number of matching lines.
    static int logLinesWith(const QString &iText)
    {
        int count = 0;
        for (const QVariant &line : TLogger::instance()->historyLogs())
            count += line.toStringList().value(0).contains(iText);
        return count;
    }
    // The second element of an entry is its type; failedEndIsLogged uses "ERROR" to count only
    // error lines.
    static QStringList logLinesWithType(const QString &iText, const QString &iType)
    {
        QStringList lines;
        for (const QVariant &line : TLogger::instance()->historyLogs()) {
            const QStringList entry = line.toStringList();
            if (entry.value(0).contains(iText) && entry.value(1) == iType)
                lines << entry.value(0);
        }
        return lines;
    }
    // The script path contains a blank and the temp path contains a quote, so the argument and
    // shell quoting are tested in every run. task_id is an int so that the JSON check can see it
    // written without quotes.
    QVariantMap baseArgv(const QString &iScriptType) const
    {
        return {{QStringLiteral("app_temp_path"), tempDir},
                {QStringLiteral("app_bin_path"), binDir},
                {QStringLiteral("app_platform_path"), platformDir},
                {QStringLiteral("script_type"), iScriptType},
                {QStringLiteral("script_file"), root.filePath(QStringLiteral("scripts/a b.js"))},
                {QStringLiteral("script_name"), QStringLiteral("x")},
                {QStringLiteral("task_id"), 7}};
    }

private Q_SLOTS:
    // Runs once before all tests; the paths set here stay fixed, and later tests that need another
    // runner or keeper use folders of their own so these files stay as they are.
    void initTestCase()
    {
        QVERIFY(root.isValid());
        platformDir = root.filePath(QStringLiteral("linux"));
        binDir = platformDir + QStringLiteral("/bin");
        // Gives the run's temporary folder a blank and a single quote, for example ".../tmp
        // dir/it's".
        tempDir = root.filePath(QStringLiteral("tmp dir/it's"));
        QVERIFY(QDir().mkpath(tempDir));
        // Records its own path, its arguments, and the argument file's mode and content.
        const QByteArray runner = "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/record.txt\"\n"
                                  "{ printf '%s\\n' \"$0\" \"$#\" \"$1\" \"$2\"; stat -c %a \"$2\" 2>/dev/null; cat "
                                  "\"$2\" 2>/dev/null; echo; }"
                                  " > \"$out\"\n";
        // Both runners share one script; each writes record.txt in its own folder, so scriptRun
        // can tell from the file's location which one ran.
        writeExecutable(binDir + QStringLiteral("/vekjs"), runner);
        writeExecutable(platformDir + QStringLiteral("/vekperl/bin/vekperl"), runner);
        TLogger::instance()->setDebugLevel(5);
    }

    // Shows that the script type is matched without regard to case: "js" and "JAVASCRIPT" both
    // select bin/vekjs, and "PL" and "perl" both select the Perl runner.
    void scriptRun_data()
    {
        QTest::addColumn<QString>("scriptType");
        QTest::addColumn<QString>("runner");
        QTest::newRow("js in lower case") << "js"
                                          << "bin/vekjs";
        QTest::newRow("JAVASCRIPT") << "JAVASCRIPT"
                                    << "bin/vekjs";
        QTest::newRow("PL") << "PL"
                            << "vekperl/bin/vekperl";
        QTest::newRow("perl") << "perl"
                              << "vekperl/bin/vekperl";
    }

    // Removes any earlier record so a row that started no runner cannot pass on old content. The
    // six lines it expects are: runner path, argument count, script path, argument file path, that
    // file's mode, and its content.
    void scriptRun()
    {
        QFETCH(QString, scriptType);
        QFETCH(QString, runner);
        const QString runnerPath = platformDir + QLatin1Char('/') + runner;
        const QString record = QFileInfo(runnerPath).absolutePath() + QStringLiteral("/record.txt");
        QFile::remove(record);
        const QVariantMap argv = baseArgv(scriptType);
        runToEnd(argv);

        const QStringList lines = readLines(record);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), runnerPath);
        QCOMPARE(lines.at(1), QStringLiteral("2"));
        QCOMPARE(lines.at(2), argv.value(QStringLiteral("script_file")).toString());
        const QFileInfo argvFile(lines.at(3));
        QCOMPARE(argvFile.absolutePath(), tempDir);
        // The argument file is made in app_temp_path with a name of a fixed 36 characters.
        QCOMPARE(argvFile.fileName().size(), 36);
        // Owner read and write only (mode 600) while the runner reads it.
        QCOMPARE(lines.at(4), QStringLiteral("600"));
        // One line of compact JSON, keys in order, numbers unquoted.
        QCOMPARE(lines.at(5),
                 QStringLiteral("{\"app_bin_path\":\"%1\",\"app_platform_path\":\"%2\",\"app_temp_path\":\"%3\","
                                "\"script_file\":\"%4\",\"script_name\":\"x\",\"script_type\":\"%5\",\"task_id\":7}")
                         .arg(binDir, platformDir, tempDir, argv.value(QStringLiteral("script_file")).toString(),
                              scriptType));
        // The argument file is gone after the run, so it is removed only after the runner has
        // ended.
        QVERIFY(QDir(tempDir).isEmpty());
    }

    // A keeper that a stop signal ends before its handshake (as one of an
    // earlier version could, its handler in place only some time after its
    // exec) was kept from starting by that stop, as one that took the stop
    // in: a calendar run of it is left to the next start. A keeper ended
    // otherwise then is a failed start of the run's own.
    void keeperEndedBeforeItsHandshake_data()
    {
        // A row's keeper either dies of a catchable signal or of SIGKILL; byStop tells whether
        // that counts as a stop from outside or as a failed start.
        QTest::addColumn<QByteArray>("keeper");
        QTest::addColumn<bool>("byStop");
        // The Perl keeper unblocks the signal in case it was started with it blocked, then sends
        // it to itself, so it dies of it before it does anything. %1 is filled with
        // QByteArray::replace, which fills both places.
        const QByteArray endedBy = "#!/usr/bin/perl\nuse POSIX;\nsigprocmask(SIG_UNBLOCK, POSIX::SigSet->new(SIG%1));\n"
                                   "kill '%1', $$;\nsleep 10;\n";
        QTest::newRow("SIGTERM") << QByteArray(endedBy).replace("%1", "TERM") << true;
        QTest::newRow("SIGHUP") << QByteArray(endedBy).replace("%1", "HUP") << true;
        QTest::newRow("SIGKILL") << QByteArray("#!/bin/sh\nkill -KILL $$\n") << false;
    }

    // The keeper is placed in a folder of its own, and app_bin_path points there, so the shared
    // runners are left as they are.
    void keeperEndedBeforeItsHandshake()
    {
        QFETCH(QByteArray, keeper);
        QFETCH(bool, byStop);
        const QString keeperBin = root.filePath(QStringLiteral("keeperbin"));
        writeExecutable(keeperBin + QStringLiteral("/vekpdtkeeper"), keeper);
        QVariantMap argv = baseArgv(QStringLiteral("js"));
        argv.insert(QStringLiteral("app_bin_path"), keeperBin);
        // This process is no service that stops: the stop came from outside.
        const QString stopped = QStringLiteral("did not start task 7 script [x]: a stop signal from outside reached "
                                               "its keeper or its program before the program started");
        const QString failed = QStringLiteral("its keeper ended before the program started");
        // The counts are taken before the run so that only lines this run adds are compared.
        const int stoppedBefore = logLinesWith(stopped);
        const int failedBefore = logLinesWith(failed);
        VekPdtServerProcess process;
        process.setProcessArgv(argv);
        process.setRunRecordFile(tempDir + QStringLiteral("/0b7e5d6c-1111-4222-8333-944455556666.run"));
        process.start();
        QVERIFY(process.wait(30000));
        // In every row the keeper exists and the program never starts; only whether the end is
        // taken as a stop differs.
        QVERIFY(process.hasKeeper());
        QVERIFY(!process.isProgramStarted());
        QCOMPARE(process.isStoppedBeforeStart(), byStop);
        QCOMPARE(logLinesWith(stopped) - stoppedBefore, byStop ? 1 : 0);
        QCOMPARE(logLinesWith(failed) - failedBefore, byStop ? 0 : 1);
        // The run record file, if one was made, does not stay behind in the temporary folder.
        QVERIFY(QDir(tempDir).isEmpty());
    }

    // A stop that reaches the keeper in its first instant, before its
    // handler is in place (the test-only keeper holds itself there), is
    // taken in, not the end of it: the keeper notes that the program never
    // started (ECANCELED), and the run counts as kept from starting by a
    // stop.
    void keeperTakesInAStopAtItsStart()
    {
        // Uses a keeper built with hold points; it is taken from VEK_CRASH_BIN_DIR, a path set at
        // build time.
        const QString keeperBin = root.filePath(QStringLiteral("heldkeeperbin"));
        QVERIFY(QDir().mkpath(keeperBin));
        // QFile::copy does not overwrite, so a keeper left from an earlier run is removed first.
        QFile::remove(keeperBin + QStringLiteral("/vekpdtkeeper"));
        QVERIFY(QFile::copy(QStringLiteral(VEK_CRASH_BIN_DIR "/vekpdtkeeper-crashpoints"),
                            keeperBin + QStringLiteral("/vekpdtkeeper")));
        QVariantMap argv = baseArgv(QStringLiteral("js"));
        argv.insert(QStringLiteral("app_bin_path"), keeperBin);
        const QString record = tempDir + QStringLiteral("/0b7e5d6c-2222-4222-8333-944455556666.run");
        // The keeper's ".ended" mark starts as 256 zero bytes, so the 32-byte slot at offset 96
        // read below stays all NUL, and the comparison fails, unless the keeper writes its end
        // into it.
        QFile mark(record + QStringLiteral(".ended"));
        QVERIFY(mark.open(QIODevice::WriteOnly) && mark.write(QByteArray(256, '\0')) == 256);
        mark.close();
        // Set before start so the keeper inherits it; it is unset once the keeper is held so later
        // tests start no held processes.
        qputenv("VEK_PDTSERVER_HOLD_AT", "keeper-started");
        VekPdtServerProcess process;
        process.setProcessArgv(argv);
        process.setRunRecordFile(record);
        process.start();
        // The keeper, held still: a child of this process in state T.
        const auto heldKeeper = []() -> qint64 {
            for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray text = stat.readAll();
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                if (fields.size() > 1 && fields.at(0) == "T" && fields.at(1).toLongLong() == ::getpid())
                    return entry.toLongLong();
            }
            return 0;
        };
        qint64 keeper = 0;
        QTRY_VERIFY_WITH_TIMEOUT((keeper = heldKeeper()) > 0, 10000);
        qunsetenv("VEK_PDTSERVER_HOLD_AT");
        // SIGTERM is sent while the keeper is stopped, so it is pending when SIGCONT lets it run
        // again and reaches it at the hold point.
        QVERIFY(::kill(pid_t(keeper), SIGTERM) == 0);
        QVERIFY(::kill(pid_t(keeper), SIGCONT) == 0);
        QVERIFY(process.wait(30000));
        QVERIFY(process.isStoppedBeforeStart());
        QVERIFY(!process.isProgramStarted());
        QVERIFY(mark.open(QIODevice::ReadOnly));
        // Reads the 32-byte slot at offset 96, with NULs and blanks removed, giving for example
        // "failed 125" where ECANCELED is 125.
        const QByteArray end = mark.readAll().mid(96, 32).replace('\0', "").trimmed();
        mark.close();
        QVERIFY(mark.remove());
        QCOMPARE(end, QByteArray("failed ") + QByteArray::number(ECANCELED));
        QVERIFY(QDir(tempDir).isEmpty());
    }

    // "python" selects no runner, so the program path in the log is empty and the start fails with
    // the error text of ENOENT.
    void unknownScriptTypeIsLoggedAndCleanedUp()
    {
        const int before = logLinesWith(QStringLiteral("cannot start"));
        runToEnd(baseArgv(QStringLiteral("python")));
        QCOMPARE(logLinesWith(QStringLiteral("cannot start")), before + 1);
        QCOMPARE(logLinesWith(QStringLiteral("cannot start [] for task 7 script [x]: No such file or directory")), 1);
        QVERIFY(QDir(tempDir).isEmpty());
    }

    // Points the temporary path at a folder that does not exist, so writing the argument file
    // fails while the run goes on.
    void unwritableArgumentFileIsLogged()
    {
        QVariantMap argv = baseArgv(QStringLiteral("js"));
        argv.insert(QStringLiteral("app_temp_path"), root.filePath(QStringLiteral("missing")));
        const int before = logLinesWith(QStringLiteral("write argument file"));
        runToEnd(argv);
        QCOMPARE(logLinesWith(QStringLiteral("write argument file")), before + 1);
        // The runner still ran, with the path it was meant to get.
        QCOMPARE(readLines(binDir + QStringLiteral("/record.txt")).value(4), QString());
    }

    // How a run ended reaches the log as one error line with the last line
    // of its error output, however much it wrote; the output itself still
    // reaches the service's error output.
    void failedEndIsLogged_data()
    {
        // Each row gives a runner body, the error line expected after the marker, bytes that must
        // appear in the service's error output, and a host setting.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the log line after "task 7 run of script [x] "; empty: none
        QTest::addColumn<QByteArray>("forwarded");
        QTest::addColumn<QString>("host"); // empty, "SIGCHLD ignored", or the encoding of the host's locale
        QTest::newRow("exit status") << QByteArray("echo first >&2; echo 'it went wrong' >&2; exit 3")
                                     << "ended with exit status 3; its last error output: it went wrong"
                                     << QByteArray("first\nit went wrong\n") << QString();
        QTest::newRow("signal") << QByteArray("echo dying >&2; kill -9 $$")
                                << "ended by signal 9; its last error output: dying" << QByteArray("dying\n")
                                << QString();
        // Only the script runner's own lines name a failure this way.
        QTest::newRow("error line, then more") << QByteArray("echo 'ERROR: not the runner' >&2; echo after >&2; exit 3")
                                               << "ended with exit status 3; its last error output: after"
                                               << QByteArray("after\n") << QString();
        QTest::newRow("no error output") << QByteArray("exit 4") << "ended with exit status 4; it wrote no error output"
                                         << QByteArray() << QString();
        QTest::newRow("success with error output")
                << QByteArray("echo just a warning >&2") << QString() << QByteArray("just a warning\n") << QString();
        // 4,000,000 x's, then "last words" and a blank line: trailing empty lines are skipped, so
        // the logged line is "last words".
        QTest::newRow("megabytes, then a last line")
                << QByteArray("head -c 4000000 /dev/zero | tr '\\0' x >&2; printf '\\nlast words\\n\\n' >&2; exit 2")
                << "ended with exit status 2; its last error output: last words" << QByteArray("x\nlast words\n\n")
                << QString();
        // 3,000,000 y's with no newline: the logged line is the last 1,000 characters, with "..."
        // before and after them.
        QTest::newRow("one endless line")
                << QByteArray("head -c 3000000 /dev/zero | tr '\\0' y >&2; exit 2")
                << "ended with exit status 2; its last error output: ..." + QString(1000, QLatin1Char('y')) + "..."
                << QByteArray("yyy") << QString();
        // U+1F600 takes the 1,000th and 1,001st units of the line.
        QTest::newRow("a character across the cut")
                << QByteArray("printf '%0999d' 0 | tr 0 z >&2; printf '\360\237\230\200tail' >&2; exit 1")
                << "ended with exit status 1; its last error output: " + QString(999, QLatin1Char('z')) + "..."
                << QByteArray("zzz") << QString();
        // The tail of the output is cut at a byte that may fall inside a
        // character of three bytes.
        QTest::newRow("one endless line of euro signs")
                << QByteArray("head -c 3000000 /dev/zero | sed 's/\\x0/\\xe2\\x82\\xac/g' >&2; exit 2")
                << "ended with exit status 2; its last error output: ..." + QString(1000, QChar(0x20AC)) + "..."
                << QByteArray("\xe2\x82\xac") << QString();
        // Escape, carriage return and tab each become a blank, so "a\033[31mb\rc\td" is logged as
        // "a [31mb c d".
        QTest::newRow("control characters") << QByteArray("printf 'first\\na\\033[31mb\\rc\\td' >&2; exit 1")
                                            << "ended with exit status 1; its last error output: a [31mb c d"
                                            << QByteArray("first\na") << QString();
        // Each NUL becomes one blank, and the text after it is kept: "a\0b\0\0c" gives "a b  c".
        QTest::newRow("NUL keeps what follows")
                << QByteArray("printf 'a\\0b\\0\\0c' >&2; exit 1")
                << "ended with exit status 1; its last error output: a b  c" << QByteArray("a") << QString();
        // NEL and CSI, the line and paragraph separators, RLO, LRI and PDI, in UTF-8.
        QTest::newRow("C1, separators and bidirectional controls")
                << QByteArray("printf 'a\\302\\205b\\302\\233c\\342\\200\\250d\\342\\200\\251e"
                              "\\342\\200\\256f\\342\\201\\246g\\342\\201\\251h' >&2; exit 1")
                << "ended with exit status 1; its last error output: a b c d e f g h" << QByteArray("a") << QString();
        // A process the run left behind keeps the pipe open: the run's end
        // is not held up by it.
        QTest::newRow("child keeps the error output")
                << QByteArray("sleep 60 & echo gone >&2; exit 5")
                << "ended with exit status 5; its last error output: gone" << QByteArray("gone\n") << QString();
        // The status is lost: the run must not pass for a good one.
        QTest::newRow("SIGCHLD ignored") << QByteArray("echo 'it went wrong' >&2; exit 3")
                                         << "ended, but how is unknown: No child processes; its last error output: "
                                            "it went wrong"
                                         << QByteArray("it went wrong\n") << "SIGCHLD ignored";
        // Bytes that would continue a UTF-8 sequence are characters of their own here.
        QTest::newRow("one endless line in Latin-1")
                << QByteArray("head -c 3000000 /dev/zero | tr '\\0' '\\251' >&2; exit 2")
                << "ended with exit status 2; its last error output: ..." + QString(1000, QChar(0xA9)) + "..."
                << QByteArray("\xa9\xa9\xa9") << "ISO-8859-1";
    }

    // The log line must be exactly marker plus expected, and the forwarded bytes must be found in
    // the redirected error output.
    void failedEndIsLogged()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QByteArray, forwarded);
        QFETCH(QString, host);
        // A platform folder of its own, so the shared Perl runner from initTestCase is not
        // overwritten by a row's body.
        const QString runPlatform = root.filePath(QStringLiteral("failing"));
        writeExecutable(runPlatform + QStringLiteral("/vekperl/bin/vekperl"), "#!/bin/sh\n" + body + '\n');
        QVariantMap argv = baseArgv(QStringLiteral("PERL"));
        argv.insert(QStringLiteral("app_platform_path"), runPlatform);
        const QString marker = QStringLiteral("task 7 run of script [x] ");
        const int before = logLinesWithType(marker, QStringLiteral("ERROR")).size();

        // The service's error output goes to a file meanwhile.
        const QString errorFile = root.filePath(QStringLiteral("service-stderr"));
        // Keeps the real error output open so it can be restored; the run's forwarded output goes
        // to the file until then.
        const int saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(errorFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(saved >= 0 && file >= 0);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
        const bool childEndsIgnored = host == QLatin1String("SIGCHLD ignored");
        // With SIGCHLD ignored the kernel reaps children itself, so waitpid fails with ECHILD ("No
        // child processes"), the text this row expects.
        const auto childEnds = childEndsIgnored ? ::signal(SIGCHLD, SIG_IGN) : SIG_DFL;
        // The locale codec is saved here and restored below in every row, so a row's encoding does
        // not carry into later tests.
        QTextCodec *const localeCodec = QTextCodec::codecForLocale();
        if (!host.isEmpty() && !childEndsIgnored)
            QTextCodec::setCodecForLocale(QTextCodec::codecForName(host.toLatin1()));
        VekPdtServerProcess process;
        process.setProcessArgv(argv);
        process.start();
        const bool ended = process.wait(30000);
        // The signal handler, the codec and the error output are all restored before
        // QVERIFY(ended), so a failed wait that returns early still leaves the process as it was.
        if (childEndsIgnored)
            ::signal(SIGCHLD, childEnds);
        QTextCodec::setCodecForLocale(localeCodec);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // Kills the whole program group, which ends the "sleep 60" that the "child keeps the error
        // output" row leaves behind.
        if (process.programGroup() > 0)
            ::kill(-pid_t(process.programGroup()), SIGKILL);
        QVERIFY(ended);

        const QStringList lines = logLinesWithType(marker, QStringLiteral("ERROR"));
        // An empty expected text means a successful run: no new error line may appear.
        if (expected.isEmpty()) {
            QCOMPARE(lines.size(), before);
        } else {
            QCOMPARE(lines.size(), before + 1);
            QCOMPARE(lines.last(), marker + expected);
        }
        QFile stderrCopy(errorFile);
        QVERIFY(stderrCopy.open(QIODevice::ReadOnly));
        QVERIFY(stderrCopy.readAll().contains(forwarded));
        QVERIFY(QDir(tempDir).isEmpty());
    }

    // The CAM type is matched without regard to case; "INCAM" is accepted but starts no program.
    void camRun_data()
    {
        QTest::addColumn<QString>("camType");
        QTest::addColumn<bool>("started");
        QTest::newRow("genesis in lower case") << "genesis" << true;
        QTest::newRow("GENESIS") << "GENESIS" << true;
        QTest::newRow("INCAM starts nothing") << "INCAM" << false;
    }

    void camRun()
    {
        QFETCH(QString, camType);
        QFETCH(bool, started);
        // The CAM program is a recording script; the arguments below point its home, folders and
        // version into the temporary root.
        const QString camBin = root.filePath(QStringLiteral("cam/e100/get/get"));
        const QString record = root.filePath(QStringLiteral("cam-record.txt"));
        QFile::remove(record);
        // Records its environment, its arguments, the csh script and the
        // launch file (the only ".sh" file in the temporary folder), with modes.
        writeExecutable(camBin,
                        QByteArray("#!/bin/sh\n{\n"
                                   "printf '%s\\n' \"$HOME\" \"$GENESIS_DIR\" \"$GENESIS_EDIR\" \"$GENESIS_VER\""
                                   " \"$FRONTLINE_NO_LOGIN_SCREEN\" \"$#\" \"$1\" \"$2\"\n"
                                   "csh=\"${2#-s}\"; stat -c %a \"$csh\"; cat \"$csh\"\n"
                                   "for f in '")
                                + tempDir.toUtf8().replace("'", "'\\''")
                                + QByteArray("'/*.sh; do stat -c %a \"$f\"; cat \"$f\"; done\n"
                                             "} > '")
                                + record.toUtf8() + "'\n");
        QVariantMap argv = baseArgv(QStringLiteral("js"));
        // link_cam set to 1 is what makes this run start the CAM program.
        argv.insert(QStringLiteral("link_cam"), 1);
        argv.insert(QStringLiteral("cam_type"), camType);
        argv.insert(QStringLiteral("cam_bin_path"), camBin);
        argv.insert(QStringLiteral("cam_home_path"), root.filePath(QStringLiteral("home/a-user")));
        argv.insert(QStringLiteral("cam_dir"), root.filePath(QStringLiteral("cam")));
        argv.insert(QStringLiteral("cam_edir"), root.filePath(QStringLiteral("cam/e100")));
        argv.insert(QStringLiteral("cam_ver"), QStringLiteral("100"));
        runToEnd(argv);
        QVERIFY(QDir(tempDir).isEmpty());
        if (!started) {
            // No record file means the recording script never ran.
            QVERIFY(!QFileInfo::exists(record));
            return;
        }

        const QStringList lines = readLines(record);
        // 19 lines: 8 from printf, the csh script's mode and its 2 lines, then the launch file's
        // mode and its 7 lines.
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines.mid(0, 7),
                 (QStringList {argv.value(QStringLiteral("cam_home_path")).toString(),
                               argv.value(QStringLiteral("cam_dir")).toString(),
                               argv.value(QStringLiteral("cam_edir")).toString(), QStringLiteral("100"),
                               QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("-x")}));
        // The second argument is "-s" joined directly to the csh script's path in the temporary
        // folder.
        QVERIFY(lines.at(7).startsWith(QStringLiteral("-s") + tempDir + QLatin1Char('/')));
        const QString csh = lines.at(7).mid(2);
        // POSIX single quoting, for example it's becomes 'it'\''s'.
        auto quoted = [](QString iText) -> QString {
            return QLatin1Char('\'') + iText.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        };
        QCOMPARE(lines.at(8), QStringLiteral("700"));
        QCOMPARE(lines.at(9), QStringLiteral("#!/bin/csh"));
        const QString cshCommand = lines.at(10);
        // Only the start of the argument-file path is matched: the closing quote of the quoted
        // folder is chopped off, because the file name after it differs from run to run.
        QVERIFY2(cshCommand.startsWith(quoted(binDir + QStringLiteral("/vekjs")) + QLatin1Char(' ')
                                       + quoted(argv.value(QStringLiteral("script_file")).toString()) + QLatin1Char(' ')
                                       + quoted(tempDir + QLatin1Char('/')).chopped(1)),
                 qPrintable(cshCommand));
        QCOMPARE(lines.at(11), QStringLiteral("700"));
        // The launch script exports the variables, quoted, and then starts the CAM program with -x
        // and the csh script.
        QCOMPARE(lines.mid(12),
                 (QStringList {QStringLiteral("#!/bin/sh"), QStringLiteral("export FRONTLINE_NO_LOGIN_SCREEN=1"),
                               QStringLiteral("export HOME=")
                                       + quoted(argv.value(QStringLiteral("cam_home_path")).toString()),
                               QStringLiteral("export GENESIS_DIR=")
                                       + quoted(argv.value(QStringLiteral("cam_dir")).toString()),
                               QStringLiteral("export GENESIS_EDIR=")
                                       + quoted(argv.value(QStringLiteral("cam_edir")).toString()),
                               QStringLiteral("export GENESIS_VER='100'"),
                               quoted(camBin) + QStringLiteral(" -x -s") + quoted(csh)}));
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_VekPdtServerProcess)
#include "tst_vekpdtserverprocess.moc"
