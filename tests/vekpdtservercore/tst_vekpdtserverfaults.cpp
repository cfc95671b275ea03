#include "vekservicefixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VekServiceFixture;

// The real service host hurt the way plants hurt it: exits at every log
// level, hostile rows, a task that never ends, kill -9 and restart.
class tst_VekPdtServerFaults : public QObject
{
    Q_OBJECT

private:
    // A process that has not ended (a zombie nobody reaps counts as ended).
    static bool isAlive(qint64 iPid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(iPid));
        if (iPid <= 0 || !stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
    }

    // Whether process iPid is stopped (SIGSTOP).
    static bool isStopped(qint64 iPid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(iPid));
        if (iPid <= 0 || !stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text.at(close + 2) == 'T';
    }

    // The environment that makes a damaged heap end the service at once:
    // glibc's checking allocator (a sanitizer build checks by itself).
    static QVariantMap checkedHeap()
    {
#ifdef __SANITIZE_ADDRESS__
        return QVariantMap();
#else
        return {{QStringLiteral("LD_PRELOAD"), QStringLiteral("libc_malloc_debug.so.0")},
                {QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.check=3")}};
#endif
    }

    // Perl that marks "<what>-<request id>-<pid>" in iOut, then runs iThen.
    static QString requestMark(const QString &iOut, const QString &iWhat, const QString &iThen = QString())
    {
        return QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                              "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                              "open(my $o, '>', \"%1/%2-$id-$$\") or die; close $o;\n%3")
                .arg(iOut, iWhat, iThen);
    }

    // Perl that marks "parent-<request id>-<pid>" in iOut, holding the pid
    // of its parent (the keeper). The mark is written aside and renamed
    // into place, so that whoever finds it finds it whole.
    static QString parentMark(const QString &iOut)
    {
        return QStringLiteral("open(my $p, '>', \"%1/.parent-$id-$$\") or die; print $p getppid(); close $p;\n"
                              "rename(\"%1/.parent-$id-$$\", \"%1/parent-$id-$$\") or die;\n")
                .arg(iOut);
    }

    // Perl that leaves one file "tick-<pid>" in iOut.
    static QString tickPerl(const QString &iOut)
    {
        return QStringLiteral("open(my $o, '>', '%1/tick-' . $$) or die; close $o;\n").arg(iOut);
    }

    // Task 1 claims the requests of kind 'k' once a second and marks each
    // "ran-<id>-<pid>"; task 2 leaves a "tick-<pid>" once a second.
    static bool addClaimAndTickTasks(Plant &ioPlant, QString *oWhy)
    {
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        return addScript(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"),
                         requestMark(ioPlant.out, QStringLiteral("ran")), oWhy)
               && addScript(ioPlant, 2, QStringLiteral("tick.pl"), QStringLiteral("PERL"), tickPerl(ioPlant.out), oWhy)
               && addTask(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"), interval,
                          QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), oWhy)
               && addTask(ioPlant, 2, QStringLiteral("tick.pl"), QStringLiteral("crontab"), interval, QString(), oWhy);
    }

    // The sessions on the PostgreSQL plant database that wait for a lock.
    static int lockWaits(QSqlDatabase iDb)
    {
        QSqlQuery query(iDb);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                       " AND wait_event_type = 'Lock'"))
            || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // A second session on the plant database, for the locks a test holds.
    static QSqlDatabase otherSession(const Plant &iPlant, const QString &iName)
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(iPlant.db, iName);
        other.open();
        return other;
    }

    // The environment that preloads iLibrary into the service. A sanitizer
    // runtime would want to come first; the library only stands in for a
    // few calls.
    static QVariantMap preloaded(const QString &iLibrary)
    {
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        return {{QStringLiteral("LD_PRELOAD"), iLibrary},
                {QStringLiteral("ASAN_OPTIONS"), QString((asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                                                         + QStringLiteral("verify_asan_link_order=0"))}};
    }

    // Debian's libfaketime: fakes the wall clock of the programs it is
    // preloaded into, and only that when asked.
    static QString libFaketime()
    {
        for (const QFileInfo &dir : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = dir.filePath() + QStringLiteral("/faketime/libfaketime.so.1");
            if (QFileInfo::exists(path))
                return path;
        }
        return QString();
    }

    // Mounts of the test's own, seen by the services it starts and gone
    // with it (this needs root).
    static bool privateMounts(QString *oWhy)
    {
        static int made = -1;
        if (made < 0)
            made = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!made)
            *oWhy = QStringLiteral("no mount namespace of its own (these cases need root): %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return made == 1;
    }

    // A small disk of its own for ROOT/tmp, undone by the destructor.
    struct SmallTmp
    {
        QString dir;
        bool readOnly = false;
        ~SmallTmp()
        {
            if (readOnly)
                ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
            if (!dir.isEmpty())
                ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
        }
        bool mount(const QString &iDir, QString *oWhy)
        {
            if (!privateMounts(oWhy))
                return false;
            if (::mount("tmpfs", QFile::encodeName(iDir).constData(), "tmpfs", 0, "size=4m,mode=0700") != 0) {
                *oWhy = QStringLiteral("cannot mount a tmpfs on %1: %2")
                                .arg(iDir, QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            dir = iDir;
            return true;
        }
        // Takes every free byte; true when not one more byte fits.
        bool fill()
        {
            QFile filler(dir + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly))
                return false;
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            const QByteArray byte(1, 'f');
            while (filler.write(byte) == 1 && filler.flush()) {
            }
            filler.close();
            QFile probe(dir + QStringLiteral("/probe"));
            const bool full = !probe.open(QIODevice::WriteOnly) || probe.write("x") != 1 || !probe.flush();
            probe.close();
            probe.remove();
            return full;
        }
        void empty() { QFile::remove(dir + QStringLiteral("/filler")); }
        // Read-only for everyone who opens a file from now on; a file
        // opened before stays writable through its descriptor.
        bool setReadOnly(bool iReadOnly)
        {
            const QByteArray path = QFile::encodeName(dir);
            if (!iReadOnly) {
                readOnly = ::umount2(path.constData(), 0) != 0;
                return !readOnly;
            }
            readOnly = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
            return readOnly
                   && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        }
    };

    // Perl that waits for OUT/go, marks "done-<request id>-<pid>", runs
    // iThen and exits 0.
    static QString goThenDone(const QString &iOut, const QString &iThen = QString())
    {
        return QStringLiteral("select(undef, undef, undef, 0.1) until -e '%1/go';\n"
                              "open(my $d, '>', \"%1/done-$id-$$\") or die; close $d;\n%2exit 0;\n")
                .arg(iOut, iThen);
    }
    // Perl: marks "started-<request id>-<pid>", then goThenDone.
    static QString waitForGo(const QString &iOut, const QString &iThen = QString())
    {
        return requestMark(iOut, QStringLiteral("started"), goThenDone(iOut, iThen));
    }

    // A tooling-request task 1 running iScript once a second on kind 'k'
    // requests 1..iRequests.
    static bool addRequestTask(Plant &ioPlant, const QString &iScript, int iRequests, bool iWait, QString *oWhy)
    {
        if (!addScript(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), iScript, oWhy)
            || !addTask(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                        QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1%1}")
                                .arg(iWait ? QStringLiteral(", \"wait_process\": true") : QString()),
                        QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), oWhy))
            return false;
        for (int id = 1; id <= iRequests; ++id) {
            if (!exec(ioPlant.db,
                      QStringLiteral(
                              "INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 1, 'k')")
                              .arg(id),
                      oWhy))
                return false;
        }
        return true;
    }

    // The keeper an end mark in iTmp names (its first words: run GROUP
    // GROUP_START KEEPER KEEPER_START); 0 when none does.
    static qint64 keeperNoted(const QString &iTmp)
    {
        for (const QString &name : filesIn(iTmp, QStringLiteral("*.run.ended"))) {
            QFile mark(iTmp + QLatin1Char('/') + name);
            const QList<QByteArray> words = mark.open(QIODevice::ReadOnly)
                                                    ? mark.read(96).replace('\0', ' ').simplified().split(' ')
                                                    : QList<QByteArray>();
            if (words.size() >= 5 && words.at(0) == "run")
                return words.at(3).toLongLong();
        }
        return 0;
    }

    // Whether an end mark in iTmp holds the note iNote.
    static bool markSays(const QString &iTmp, const QByteArray &iNote)
    {
        for (const QString &name : filesIn(iTmp, QStringLiteral("*.run.ended"))) {
            QFile mark(iTmp + QLatin1Char('/') + name);
            if (mark.open(QIODevice::ReadOnly) && mark.readAll().contains(iNote + '\n'))
                return true;
        }
        return false;
    }

    // The end marks in iTmp that note how a run ended.
    static int endsNoted(const QString &iTmp)
    {
        int noted = 0;
        for (const QString &name : filesIn(iTmp, QStringLiteral("*.run.ended"))) {
            QFile mark(iTmp + QLatin1Char('/') + name);
            const QByteArray text = mark.open(QIODevice::ReadOnly) ? mark.readAll() : QByteArray();
            if (text.contains("exit ") || text.contains("signal "))
                ++noted;
        }
        return noted;
    }

private Q_SLOTS:
    // Every exit ends with code 0: at debug level 5, where the pool's last
    // line follows lines of other types, and at level 1 when the last line
    // of the host's thread was an error (a claim that fails at every tick).
    void exitIsClean_data()
    {
        QTest::addColumn<int>("debugMode");
        QTest::newRow("debug level 5") << 5;
        QTest::newRow("level 1 after an error line") << 1;
    }

    void exitIsClean()
    {
        QFETCH(int, debugMode);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("exit"), &why), qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("touch.js"), QStringLiteral("JS"), touchJs(plant.out), &why),
                 qPrintable(why));
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        QVERIFY2(addTask(plant, 1, QStringLiteral("touch.js"), QStringLiteral("crontab"), interval, QString(), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 2, QStringLiteral("touch.js"), QStringLiteral("tooling_request"), interval,
                         QStringLiteral("{\"request_filter_sql\": \"no_such_column = 1\"}"), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), debugMode));

        for (int round = 0; round < 3; ++round) {
            QProcess server;
            startServer(server, plant.root, checkedHeap());
            QVERIFY(server.waitForStarted());
            const int before = filesIn(plant.out, QStringLiteral("1-*")).size();
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("1-*")).size() > before
                                             && logText(plant.root).count("claim tooling requests of task 2 failed")
                                                        > round,
                                     30000);
            QVERIFY2(stopServer(server), qPrintable(QStringLiteral("round %1: exit status %2, code %3")
                                                            .arg(round)
                                                            .arg(server.exitStatus())
                                                            .arg(server.exitCode())));
        }
        // The failed statement is in the log at every level, with its error.
        const QByteArray log = logText(plant.root);
        const QRegularExpression line(
                QStringLiteral("claim tooling requests of task 2 failed: no such column[^\\n]*; its statement: "
                               "SELECT id FROM mes_prod_tooling_request WHERE service_flag = 1 AND "
                               "\\(no_such_column = 1\\) ORDER BY id ASC LIMIT 4"));
        QVERIFY2(line.match(QString::fromUtf8(log)).hasMatch(), log.right(3000).constData());
        closePlant(plant);
    }

    // A run that fails says so in the service log: the task, the script,
    // how it ended and the last line it wrote to its error output. A run
    // that ends well adds no error line.
    void failedRunsInServiceLog()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("failing"), &why), qPrintable(why));
        const QList<QStringList> scripts {
                {QStringLiteral("throw.js"), QStringLiteral("JS"),
                 QStringLiteral("throw new Error('conveyor jammed');\n")},
                {QStringLiteral("nopkg.js"), QStringLiteral("JS"),
                 QStringLiteral("var m = __package__.import('nosuchpkg');\nm.run();\n")},
                {QStringLiteral("exit.pl"), QStringLiteral("PERL"),
                 QStringLiteral("print STDERR \"giving up\\n\"; exit 3;\n")},
                {QStringLiteral("good.js"), QStringLiteral("JS"), touchJs(plant.out)},
                // A NUL, C1 controls (NEL, CSI), the line and paragraph separators
                // and bidirectional controls (RLO, LRI, PDI, RLM).
                {QStringLiteral("hostile.pl"), QStringLiteral("PERL"),
                 QStringLiteral("binmode(STDERR, ':utf8');\n"
                                "print STDERR \"before\\nNUL[\\x{0}] NEL[\\x{85}] "
                                "CSI[\\x{9b}] LS[\\x{2028}] PS[\\x{2029}] "
                                "RLO[\\x{202e}] LRI[\\x{2066}] PDI[\\x{2069}] "
                                "RLM[\\x{200f}] end\\n\"; exit 1;\n")},
                // Not an Error: fails the run all the same.
                {QStringLiteral("text.js"), QStringLiteral("JS"), QStringLiteral("throw 'database not reachable';\n")}};
        const QString once = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}");
        for (int i = 0; i < scripts.size(); ++i) {
            const QStringList &script = scripts.at(i);
            QVERIFY2(addScript(plant, i + 1, script.at(0), script.at(1), script.at(2), &why), qPrintable(why));
            QVERIFY2(addTask(plant, i + 1, script.at(0), QStringLiteral("crontab"), once, QString(), &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        const QByteArray thrown = "task 1 run of script [throw.js] ended with exit status 1; its last error output: "
                                  "ERROR: Line 1: Error: conveyor jammed";
        const QByteArray noPackage = "task 2 run of script [nopkg.js] ended with exit status 1; its last error "
                                     "output: ERROR: Line 2: TypeError: ";
        const QByteArray exited = "task 3 run of script [exit.pl] ended with exit status 3; its last error output: "
                                  "giving up";
        // One line, every character kept or a blank in its place.
        const QByteArray hostile = "task 5 run of script [hostile.pl] ended with exit status 1; its last error "
                                   "output: NUL[ ] NEL[ ] CSI[ ] LS[ ] PS[ ] RLO[ ] LRI[ ] PDI[ ] RLM[ ] end  [SRC:";
        const QByteArray thrownText = "task 6 run of script [text.js] ended with exit status 1; its last error "
                                      "output: ERROR: Uncaught: database not reachable";
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains(thrown) && logText(plant.root).contains(noPackage)
                                         && logText(plant.root).contains(thrownText)
                                         && logText(plant.root).contains(exited)
                                         && logText(plant.root).contains(hostile)
                                         && !filesIn(plant.out, QStringLiteral("4-*")).isEmpty(),
                                 30000);
        QVERIFY(stopServer(server));

        const QByteArray log = logText(plant.root);
        for (const QByteArray &line : log.split('\n')) {
            if (line.contains(" run of script ["))
                QVERIFY2(line.contains("[ERROR]") && !line.contains("[good.js]"), line.constData());
        }
        // One line per run: a waiting trigger fires again once its run has
        // ended (a run the stop came before did not start).
        QCOMPARE(log.count(thrown), log.count("task 1 triggered") - log.count("did not start task 1 script"));
        QCOMPARE(log.count(exited), log.count("task 3 triggered") - log.count("did not start task 3 script"));
        QCOMPARE(log.count(thrownText), log.count("task 6 triggered") - log.count("did not start task 6 script"));
        closePlant(plant);
    }

    // JavaScript tasks run exactly as written, with their promise work done,
    // and every way a script fails is a failed run: one error line per run
    // in the service log, with the runner's error line. Task N writes the
    // files "N-*" when its work is done.
    void scriptOutcomesInServiceLog()
    {
        struct Kind
        {
            QString name;
            QString content;
            QByteArray error; // empty: every run ends well and does its work
        };
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("outcomes"), &why), qPrintable(why));
        const QString touch = touchJs(plant.out);
        const QString late = QString(touch)
                                     .replace(QStringLiteral("sys.writeFile("),
                                              QStringLiteral("p.catch(function () { sys.writeFile("))
                                     .replace(QStringLiteral("false);\n"), QStringLiteral("false); });\n"));
        const QList<Kind> kinds {
                // Cut short after a statement's head: it does not run at all.
                {QStringLiteral("cut.js"), touch + QStringLiteral("var n = 0;\nwhile (n < 1)"),
                 "ERROR: Line 6: SyntaxError: "},
                {QStringLiteral("names.js"), QStringLiteral("let __vekjs_program_end__ = 1;\n") + touch, QByteArray()},
                {QStringLiteral("mark.js"),
                 QStringLiteral("var __vekjs_program_end__ = __package__.import('process').pid() + '.1';\n"
                                "throw 'after the mark';\n"),
                 "ERROR: Uncaught: after the mark"},
                {QStringLiteral("then.js"),
                 QStringLiteral("Promise.resolve().then(function () {\n") + touch + QStringLiteral("});\n"),
                 QByteArray()},
                {QStringLiteral("reject.js"), QStringLiteral("Promise.reject(new Error('no stock'));\n"),
                 "ERROR: Uncaught (in promise): Line 1: Error: no stock"},
                {QStringLiteral("thenthrow.js"),
                 QStringLiteral("Promise.resolve().then(function () {\n    throw new Error('in then');\n});\n"),
                 "ERROR: Uncaught (in promise): Line 2: Error: in then"},
                {QStringLiteral("late.js"),
                 QStringLiteral("var p = Promise.reject(new Error('late'));\n"
                                "Promise.resolve().then(function () {\n")
                         + late + QStringLiteral("});\n"),
                 QByteArray()},
                {QStringLiteral("handler.js"),
                 QStringLiteral("var tui = __package__.import('tui');\nvar button = tui.newPushButton();\n"
                                "button.clicked.connect(function () {\n    throw new Error('in handler');\n});\n"
                                "Promise.resolve().then(function () {\n"
                                "    button.click();\n"
                                "    console.warn('the form goes on');\n"
                                "    tui.exit();\n"
                                "});\n"
                                "tui.exec();\n"),
                 "ERROR: Line 4: Error: in handler"}};
        const QString once = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}");
        for (int i = 0; i < kinds.size(); ++i) {
            QVERIFY2(addScript(plant, i + 1, kinds.at(i).name, QStringLiteral("JS"), kinds.at(i).content, &why),
                     qPrintable(why));
            QVERIFY2(addTask(plant, i + 1, kinds.at(i).name, QStringLiteral("crontab"), once, QString(), &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        // The form's runner needs a display; no window is shown.
        QProcess server;
        startServer(server, plant.root, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
        QVERIFY(server.waitForStarted());
        const auto runsDone = [&] {
            const QByteArray log = logText(plant.root);
            for (int i = 0; i < kinds.size(); ++i) {
                const int done = kinds.at(i).error.isEmpty()
                                         ? filesIn(plant.out, QStringLiteral("%1-*").arg(i + 1)).size()
                                         : log.count(kinds.at(i).error);
                if (done < 2)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(runsDone(), 60000);
        QVERIFY(stopServer(server));

        const QByteArray log = logText(plant.root);
        for (int i = 0; i < kinds.size(); ++i) {
            const Kind &kind = kinds.at(i);
            const int runs = log.count(QStringLiteral("task %1 triggered").arg(i + 1).toUtf8());
            const QByteArray failed = QStringLiteral("task %1 run of script [%2] ended with exit status 1; its last "
                                                     "error output: ")
                                              .arg(i + 1)
                                              .arg(kind.name)
                                              .toUtf8();
            int errors = 0;
            for (const QByteArray &line : log.split('\n')) {
                if (line.contains(QStringLiteral("run of script [%1]").arg(kind.name).toUtf8())) {
                    QVERIFY2(line.contains("[ERROR]") && line.contains(failed + kind.error), line.constData());
                    ++errors;
                }
            }
            const int work = filesIn(plant.out, QStringLiteral("%1-*").arg(i + 1)).size();
            // The run under way at the stop may not have ended.
            if (kind.error.isEmpty()) {
                QVERIFY2(errors == 0 && work >= runs - 1 && work <= runs,
                         qPrintable(QStringLiteral("%1: %2 runs, %3 done, %4 errors")
                                            .arg(kind.name)
                                            .arg(runs)
                                            .arg(work)
                                            .arg(errors)));
            } else {
                QVERIFY2(work == 0 && errors >= runs - 1 && errors <= runs,
                         qPrintable(QStringLiteral("%1: %2 runs, %3 error lines, %4 done")
                                            .arg(kind.name)
                                            .arg(runs)
                                            .arg(errors)
                                            .arg(work)));
            }
        }
        closePlant(plant);
    }

    // Two released, active scripts of one name: the task is registered
    // once, with the newer script, runs once per trigger, and one warning
    // names the task, the script and the count.
    void sameScriptNameRunsOnce()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("twins"), &why), qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("touch.js"), QStringLiteral("JS"),
                           QStringLiteral("throw new Error('old version');\n"), &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 2, QStringLiteral("touch.js"), QStringLiteral("JS"), touchJs(plant.out), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("touch.js"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}"),
                         QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("task 1 triggered") >= 3, 30000);
        QVERIFY(stopServer(server));

        const QByteArray log = logText(plant.root);
        QCOMPARE(log.count("register task [1]"), 1);
        QCOMPARE(log.count("task 1: 2 released, active scripts are named [touch.js]; script 2 is taken"), 1);
        QVERIFY2(!log.contains("old version"), log.constData());
        // The trigger waits for its run: one run (one argument file) each,
        // but for one whose program was still to start when the stop came.
        QCOMPARE(filesIn(plant.out, QStringLiteral("1-*")).size(),
                 log.count("task 1 triggered") - log.count("did not start task 1 script"));
        closePlant(plant);
    }

    // A reader holds the SQLite file when a claim is made: the claim's
    // commit is refused, and the claimed request does not run. SIGTERM in
    // that state stops the service within its grace period; the next start,
    // with the reader gone, runs the request once.
    void refusedClaimRunsNothing()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("refused"), &why), qPrintable(why));
        const QString mark = QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                                            "my $id = decode_json(<$in>)->{tooling_request_data}{id};\n"
                                            "open(my $o, '>', \"%1/ran-$id-$$\") or die; close $o;\n")
                                     .arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), mark, &why), qPrintable(why));
        // Claimable only from a time on, so that the reader is in place first.
        const qint64 from = QDateTime::currentSecsSinceEpoch() + 12;
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'late' AND "
                                        "CAST(strftime('%s', 'now') AS INTEGER) >= %1\"}")
                                 .arg(from),
                         &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral(
                              "INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (42, 1, 'late')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("load task 1 finish."), 30000);
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(plant.db.databaseName());
            QVERIFY(reader.open());
            QSqlQuery read(reader);
            QVERIFY(read.exec(QStringLiteral("BEGIN")));
            QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request")) && read.next());
            if (QDateTime::currentSecsSinceEpoch() >= from)
                QSKIP("the service took too long to start for the reader to come first");

            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("claim tooling requests of task 1 failed"), 40000);
            QTest::qWait(2000);
            QVERIFY(filesIn(plant.out, QStringLiteral("ran-*")).isEmpty());

            QElapsedTimer clock;
            clock.start();
            ::kill(pid_t(server.processId()), SIGTERM);
            QVERIFY2(server.waitForFinished(60000), "the service did not stop");
            const qint64 took = clock.elapsed();
            QCOMPARE(server.exitStatus(), QProcess::NormalExit);
            QCOMPARE(server.exitCode(), 0);
            // Grace period (30 s) plus the kill delay (5 s) at the most.
            QVERIFY2(took < 35000, qPrintable(QStringLiteral("stopped after %1 ms").arg(took)));
            QVERIFY(filesIn(plant.out, QStringLiteral("ran-*")).isEmpty());
            read.finish();
            QVERIFY(read.exec(QStringLiteral("ROLLBACK")));
            read = QSqlQuery();
            reader.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));

        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-42-*")).isEmpty(), 30000);
        // Time for the request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-*")).size(), 1);
        QSqlQuery flag(plant.db);
        QVERIFY(flag.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = 42"))
                && flag.next());
        QCOMPARE(flag.value(0).toInt(), 0);
        closePlant(plant);
    }

    // A mistyped plant database file: the service says the file does not
    // exist, creates none and stops. An existing file without the tables
    // (an empty one) gets the missing table and the statement named.
    void mistypedDatabaseNamesTheCause_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no such file") << false;
        QTest::newRow("empty file") << true;
    }

    void mistypedDatabaseNamesTheCause()
    {
        QFETCH(bool, fileExists);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("mistyped"), &why), qPrintable(why));
        const QString mistyped = plant.dir.filePath(QStringLiteral("plnat.db"));
        if (fileExists) {
            QFile empty(mistyped);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QVariantMap params = plant.params;
        params.insert(QStringLiteral("database_name"), mistyped);
        QVERIFY(writeConfig(plant.root, params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 1);
        const QByteArray log = logText(plant.root);
        if (fileExists) {
            QVERIFY2(log.contains("database error: no such table: mes_pdt_service"), log.right(2000).constData());
            QVERIFY2(log.contains("SQL: SELECT ") && log.contains(" FROM mes_pdt_service"),
                     log.right(2000).constData());
            QVERIFY2(!log.contains("Unable to fetch row"), log.right(2000).constData());
        } else {
            QCOMPARE(log.count("[ERROR]"), 1);
            QVERIFY2(log.contains("SQLite database file [" + QFile::encodeName(mistyped) + "] does not exist!"),
                     log.right(2000).constData());
            QVERIFY(!QFileInfo::exists(mistyped));
        }
        closePlant(plant);
    }

    // A NUL inside a script name, and ".", are refused like the other unsafe
    // names: no buffer file under a shortened name, no trigger, no run.
    void unsafeScriptNamesRefused()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("names"), &why), qPrintable(why));
        const QString nulName = QStringLiteral("cut") + QChar(0) + QStringLiteral("off.js");
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        const QStringList names {QStringLiteral("good.js"), nulName, QStringLiteral(".")};
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(addScript(plant, i + 1, names.at(i), QStringLiteral("JS"), touchJs(plant.out), &why),
                     qPrintable(why));
            QVERIFY2(addTask(plant, i + 1, names.at(i), QStringLiteral("crontab"), interval, QString(), &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("1-*")).size() >= 2, 30000);
        QVERIFY(stopServer(server));

        const QByteArray log = logText(plant.root);
        QVERIFY(log.contains("script_name [cut\\0off.js] of task 2 is not a valid file name!"));
        QVERIFY(log.contains("script_name [.] of task 3 is not a valid file name!"));
        QVERIFY(log.contains("register task [1] of script [good.js]"));
        QVERIFY(!log.contains("register task [2]"));
        QVERIFY(!log.contains("register task [3]"));
        QVERIFY(filesIn(plant.out, QStringLiteral("2-*")).isEmpty());
        QVERIFY(filesIn(plant.out, QStringLiteral("3-*")).isEmpty());
        QCOMPARE(filesIn(plant.root + QStringLiteral("/tmp"), QStringLiteral("*")), QStringList {"good.js"});
        closePlant(plant);
    }

    // A task process inherits no descriptor of the service but 0, 1 and 2,
    // whether the task runs directly or inside the CAM program.
    void descriptorsStayWithService()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("fds"), &why), qPrintable(why));
        // Lists its open descriptors (but the folder handle it reads them with).
        const QString fdProbe
                = QStringLiteral("opendir(my $d, '/proc/self/fd') or die;\n"
                                 "my @fds = sort { $a <=> $b } grep { /^\\d+$/ && $_ != fileno($d) } "
                                 "readdir($d);\n"
                                 "open(my $o, '>', '%1/fds-' . $$) or die; print $o join(',', @fds); close $o;\n")
                          .arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("fds.pl"), QStringLiteral("PERL"), fdProbe, &why), qPrintable(why));
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        QVERIFY2(addTask(plant, 1, QStringLiteral("fds.pl"), QStringLiteral("crontab"), interval, QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("fds-*")).size() >= 3, 30000);
        QVERIFY(stopServer(server));

        for (const QString &name : filesIn(plant.out, QStringLiteral("fds-*"))) {
            QFile fds(plant.out + QLatin1Char('/') + name);
            QVERIFY(fds.open(QIODevice::ReadOnly));
            QCOMPARE(fds.readAll(), QByteArray("0,1,2"));
        }
        closePlant(plant);
    }

    // Every file the service makes that holds a secret or a decoded script is
    // owner-only at the moment it is created (the mode is taken inside the
    // creating call), and so are the temporary folder and the CAM login
    // folder.
    void secretsPrivateFromCreation()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("secrets"), &why), qPrintable(why));
        const QString camBin = plant.root + QStringLiteral("/cam/e100/get/vekfakecam");
        QDir().mkpath(QFileInfo(camBin).absolutePath());
        QVERIFY(QFile::link(QStringLiteral(VEK_BIN_DIR "/../tests/vekfakecam"), camBin));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("UPDATE mes_pdt_service SET attr_data = '{\"cam_interface\": [{\"user\": "
                                     "\"cam-user\", \"type\": \"GENESIS\", \"bin_path\": \"%1\", \"password\": "
                                     "\"pw\"}]}' WHERE id = 1")
                              .arg(camBin),
                      &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("plain.js"), QStringLiteral("JS"), touchJs(plant.out), &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 2, QStringLiteral("cam.js"), QStringLiteral("JS"), touchJs(plant.out), &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_script SET link_cam = 1 WHERE id = 2"), &why),
                 qPrintable(why));
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        QVERIFY2(addTask(plant, 1, QStringLiteral("plain.js"), QStringLiteral("crontab"), interval, QString(), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 2, QStringLiteral("cam.js"), QStringLiteral("crontab"), interval, QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        const QString trace = plant.dir.filePath(QStringLiteral("opentrace.txt"));
        QVariantMap env = preloaded(QStringLiteral(VEK_BIN_DIR "/../tests/libvekopentrace.so"));
        env.insert(QStringLiteral("VEK_OPENTRACE_OUT"), trace);
        env.insert(QStringLiteral("VEK_FAKECAM_OUT"), plant.out);
        // The widest mask there is: whatever is private is so by its own mode.
        const mode_t oldMask = ::umask(0);
        QProcess server;
        startServer(server, plant.root, env);
        ::umask(oldMask);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("1-*")).size() >= 2
                                         && filesIn(plant.out, QStringLiteral("2-*")).size() >= 2,
                                 30000);
        QVERIFY(stopServer(server));

        // Creation modes of what the service wrote in its folders.
        QFile traceFile(trace);
        QVERIFY(traceFile.open(QIODevice::ReadOnly));
        const QString tmp = plant.root + QStringLiteral("/tmp/");
        const QString login = plant.root + QStringLiteral("/cam_env_home/cam-user/.genesis/login");
        QMap<QString, int> seen;
        const QList<QByteArray> lines = traceFile.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const int blank = line.indexOf(' ');
            if (blank < 0)
                continue;
            const QString path = QString::fromUtf8(line.mid(blank + 1));
            const int mode = line.left(blank).toInt(nullptr, 8);
            QString kind;
            if (path == login)
                kind = QStringLiteral("login");
            else if (!path.startsWith(tmp))
                continue;
            else if (path.endsWith(QLatin1String(".sh")))
                kind = QStringLiteral("launch");
            else if (path.endsWith(QLatin1String(".js")))
                kind = QStringLiteral("script");
            else
                kind = QStringLiteral("generated");
            QVERIFY2((mode & 077) == 0,
                     qPrintable(QStringLiteral("%1 created with mode %2").arg(path).arg(mode, 0, 8)));
            ++seen[kind];
        }
        QVERIFY2(seen.value(QStringLiteral("login")) >= 1, "the CAM login file was not traced");
        QVERIFY2(seen.value(QStringLiteral("script")) >= 2, "no script buffer file traced");
        QVERIFY2(seen.value(QStringLiteral("launch")) >= 2, "no launch file traced");
        // Argument files of both tasks and csh scripts.
        QVERIFY2(seen.value(QStringLiteral("generated")) >= 6, "too few argument files traced");

        for (const QString &folder : QStringList {plant.root + QStringLiteral("/tmp"),
                                                  plant.root + QStringLiteral("/cam_env_home/cam-user/.genesis")}) {
            const QFileInfo info(folder);
            QVERIFY(info.isDir());
            // Nothing for the group and the others.
            QCOMPARE(int(info.permissions() & 0x00ff), 0);
        }
        closePlant(plant);
    }

    // SIGTERM with a task that ignores SIGTERM and never ends (and a child
    // of it that does the same): the service waits the grace period, ends
    // the task's process group, says so in the log and exits 0, leaving no
    // task process behind. A second SIGTERM changes nothing of that.
    void hungTaskEndedAtShutdown()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("hung"), &why), qPrintable(why));
        const QString hang
                = QStringLiteral("$SIG{TERM} = 'IGNORE';\n"
                                 "my $child = fork();\n"
                                 "if ($child == 0) { sleep 1000 while 1; exit 0; }\n"
                                 "open(my $o, '>', '%1/pids.tmp') or die; print $o \"$$ $child \" . getpgrp(); "
                                 "close $o;\n"
                                 "rename('%1/pids.tmp', '%1/pids');\n"
                                 "sleep 1000 while 1;\n")
                          .arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("hang.pl"), QStringLiteral("PERL"), hang, &why), qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("hang.pl"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}"),
                         QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        const QString pidsFile = plant.out + QStringLiteral("/pids");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidsFile), 30000);
        QFile pidsText(pidsFile);
        QVERIFY(pidsText.open(QIODevice::ReadOnly));
        QList<QByteArray> pids = pidsText.readAll().split(' ');
        QCOMPARE(pids.size(), 3);
        // The run's process group: the task's program leads it.
        const QByteArray group = pids.takeLast();

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(server.processId()), SIGTERM);
        QTest::qWait(1000);
        ::kill(pid_t(server.processId()), SIGTERM);
        QVERIFY2(server.waitForFinished(60000), "the service did not stop");
        const qint64 took = clock.elapsed();
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        // The grace period is 30 s; ending the group takes a few more.
        QVERIFY2(took >= 29000 && took < 45000, qPrintable(QStringLiteral("stopped after %1 ms").arg(took)));
        for (const QByteArray &pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(
                    !isAlive(pid.toLongLong()),
                    qPrintable(QStringLiteral("task process %1 lives on").arg(QString::fromLatin1(pid))), 5000);
        const QByteArray log = logText(plant.root);
        QVERIFY(log.contains("of task 1 did not end within 30 s: ending process group " + group));
        QVERIFY(log.contains("of task 1 ended by the service"));
        QVERIFY(log.contains("destroy VekPdtServer finish"));
        closePlant(plant);
    }

    // Claims that were never worked off go back: those of a run that could
    // not start at once, those of runs a killed service never saw end when
    // the next service starts. That start also ends the runs the killed
    // service left going (no overlap with new runs of their task) and
    // removes their files; each request is then processed exactly once.
    void claimsAndLeftOversAfterKill_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite") << "sqlite";
        QTest::newRow("MariaDB") << "mariadb";
    }

    void claimsAndLeftOversAfterKill()
    {
        QFETCH(QString, backend);
        Plant plant;
        QString why;
        QVERIFY2(makePlantOn(plant, backend, QStringLiteral("killed"), &why), qPrintable(why));
        // Marks "<what>-<request id>-<pid>" in OUT, then hangs when asked to.
        auto requestPerl = [&](const QString &iWhat, bool iHang) {
            return QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                                  "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                                  "open(my $o, '>', \"%1/%2-$id-$$\") or die; close $o;\n%3")
                    .arg(plant.out, iWhat, iHang ? QStringLiteral("sleep 1000 while 1;\n") : QString());
        };
        // Marks "wait-<pid>"; the second version notes whether a run marked
        // before still lives.
        const QString waitHang
                = QStringLiteral("open(my $o, '>', '%1/wait-' . $$) or die; close $o; sleep 1000 while 1;\n")
                          .arg(plant.out);
        const QString waitCheck
                = QStringLiteral("my $seen = 'alone';\n"
                                 "opendir(my $d, '%1') or die;\n"
                                 "for (grep { /^wait-\\d+$/ } readdir($d)) {\n"
                                 "  my ($pid) = /(\\d+)/; next unless open(my $s, '<', \"/proc/$pid/stat\");\n"
                                 "  my $t = <$s>; $seen = 'overlap' if $t =~ /\\) [^ZX]/;\n"
                                 "}\n"
                                 "open(my $o, '>', '%1/check-' . $$) or die; print $o $seen; close $o;\n")
                          .arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("slow.pl"), QStringLiteral("PERL"),
                           requestPerl(QStringLiteral("started"), true), &why),
                 qPrintable(why));
        // A script type no runner stands for: the run cannot start.
        QVERIFY2(addScript(plant, 2, QStringLiteral("bad.pl"), QStringLiteral("PY"),
                           requestPerl(QStringLiteral("done"), false), &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 3, QStringLiteral("wait.pl"), QStringLiteral("PERL"), waitHang, &why),
                 qPrintable(why));
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        QVERIFY2(addTask(plant, 1, QStringLiteral("slow.pl"), QStringLiteral("tooling_request"), interval,
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'slow'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 2, QStringLiteral("bad.pl"), QStringLiteral("tooling_request"), interval,
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'bad'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 3, QStringLiteral("wait.pl"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}"),
                         QString(), &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (1, 1, 'slow'), (2, 1, 'slow'), (3, 1, 'slow'), (4, 1, 'bad'), (5, 1, 'bad')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString tmp = plant.root + QStringLiteral("/tmp");

        // First service: three runs hang on their requests, the unknown type
        // gives its claims back at once, the waiting task hangs too.
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-*")).size() == 3
                                             && filesIn(plant.out, QStringLiteral("wait-*")).size() == 1
                                             && logText(plant.root).count("of task 2 given back") >= 4,
                                     30000);
            QVERIFY(filesIn(plant.out, QStringLiteral("done-*")).isEmpty());
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        // Argument files (with the password) and runs are left behind.
        QVERIFY(!filesIn(tmp, QStringLiteral("*-*-*-*-*")).isEmpty());
        QStringList orphans;
        for (const QString &name :
             filesIn(plant.out, QStringLiteral("started-*")) + filesIn(plant.out, QStringLiteral("wait-*")))
            orphans << name.section(QLatin1Char('-'), -1);
        for (const QString &pid : qAsConst(orphans))
            QVERIFY(isAlive(pid.toLongLong()));

        // Second service, with every script working and quick.
        QSqlQuery update(plant.db);
        QVERIFY(update.prepare(QStringLiteral("UPDATE mes_pdt_script SET content = ?, type = 'PERL' WHERE id = ?")));
        const QVariantList scripts[] = {{requestPerl(QStringLiteral("done"), false), 1},
                                        {requestPerl(QStringLiteral("done"), false), 2},
                                        {waitCheck, 3}};
        for (const QVariantList &script : scripts) {
            update.bindValue(0, script.at(0));
            update.bindValue(1, script.at(1));
            QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
        }
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            // The left runs hang: they get a stop's grace period (30 s) first.
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-*")).size() >= 5
                                             && !filesIn(plant.out, QStringLiteral("check-*")).isEmpty(),
                                     60000);
            // Time for a request to run twice, if it were to.
            QTest::qWait(2500);
            QVERIFY(stopServer(server));
        }

        for (const QString &pid : qAsConst(orphans))
            QVERIFY2(!isAlive(pid.toLongLong()),
                     qPrintable(QStringLiteral("run %1 of the killed service lives on").arg(pid)));
        QMap<int, int> runs;
        for (const QString &name : filesIn(plant.out, QStringLiteral("done-*")))
            ++runs[name.section(QLatin1Char('-'), 1, 1).toInt()];
        QCOMPARE(runs.keys(), (QList<int> {1, 2, 3, 4, 5}));
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("request %1 ran %2 times").arg(it.key()).arg(it.value())));
        for (const QString &name : filesIn(plant.out, QStringLiteral("check-*"))) {
            QFile check(plant.out + QLatin1Char('/') + name);
            QVERIFY(check.open(QIODevice::ReadOnly));
            QCOMPARE(check.readAll(), QByteArray("alone"));
        }
        // Only the script buffer files are left.
        QCOMPARE(filesIn(tmp, QStringLiteral("*")), (QStringList {"bad.pl", "slow.pl", "wait.pl"}));
        QVERIFY(logText(plant.root).contains("left by a stopped service still runs: ending process group"));
        closePlant(plant);
    }

    // A tooling-request task that waits for its run, after a claim that
    // had to wait for the database (a writer holding it) or whose commit was
    // refused (a reader holding it): the ticks that came meanwhile leave
    // the task armed, and a request that arrives later runs.
    void waitingTaskRunsAfterSlowClaim_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("busyTimeout");
        QTest::newRow("claim waits for a writer") << "BEGIN IMMEDIATE" << 3000 << "10000";
        QTest::newRow("claim's commit refused") << "BEGIN" << 4500 << "3000";
    }

    void waitingTaskRunsAfterSlowClaim()
    {
        QFETCH(QString, lock);
        QFETCH(int, holdMs);
        QFETCH(QString, busyTimeout);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("slowclaim"), &why), qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"),
                           requestMark(plant.out, QStringLiteral("ran"), QStringLiteral("sleep 1;\n")), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'late'\"}"), &why),
                 qPrintable(why));
        QVariantMap params = plant.params;
        params.insert(QStringLiteral("database_options"),
                      QString(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + busyTimeout));
        QVERIFY(writeConfig(plant.root, params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("task 1 triggered") >= 2, 30000);
        {
            QSqlDatabase holder = otherSession(plant, QStringLiteral("holder"));
            QVERIFY(holder.isOpen());
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(lock));
            QVERIFY(hold.exec(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request")) && hold.next());
            // Held from a claim that came after it was taken on, for
            // longer than such a claim waits when its commit is refused. (A
            // claim that came before and meets it gives up within its bound,
            // and the next one comes.)
            const int triggered = logText(plant.root).count("task 1 triggered");
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("task 1 triggered") > triggered, 30000);
            QTest::qWait(holdMs);
            hold.finish();
            QVERIFY(hold.exec(QStringLiteral("COMMIT")));
            hold = QSqlQuery();
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        if (lock == QLatin1String("BEGIN"))
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("claim tooling requests of task 1 failed"), 10000);

        QVERIFY2(exec(plant.db,
                      QStringLiteral(
                              "INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (7, 1, 'late')"),
                      &why),
                 qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-7-*")).isEmpty(), 10000);
        QVERIFY(stopServer(server));
        QCOMPARE(serviceFlag(plant.db, 7), 0);
        closePlant(plant);
    }

    // kill -9 while runs go on that then end by themselves, well or not:
    // the next service finds how each ended (noted beside its run record)
    // and keeps its request taken; none runs a second time.
    void runEndedWhileServiceDownKeepsItsClaim()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("ownend"), &why), qPrintable(why));
        // Request 1 ends with 0, 2 with 3, 3 by a signal of its own.
        const QString ending = QStringLiteral("sleep 3;\n"
                                              "open(my $d, '>', \"%1/done-$id\") or die; close $d;\n"
                                              "kill 'KILL', $$ if $id == 3;\n"
                                              "exit($id == 2 ? 3 : 0);\n")
                                       .arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("own.pl"), QStringLiteral("PERL"),
                           requestMark(plant.out, QStringLiteral("started"), ending), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("own.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (1, 1, 'k'), (2, 1, 'k'), (3, 1, 'k')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString tmp = plant.root + QStringLiteral("/tmp");
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-*")).size() == 3, 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        QVERIFY(filesIn(plant.out, QStringLiteral("done-*")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(endsNoted(tmp), 3, 15000);

        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        // The restart has settled the left runs and loaded its tasks (the
        // killed service logged its own load before).
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        // Time for a request to run a second time, if it were to.
        QTest::qWait(3000);
        QVERIFY(stopServer(again));

        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 3);
        const QByteArray log = logText(plant.root);
        for (const char *how : {"1 of task 1 stays taken: its run ended by itself (exit 0)",
                                "2 of task 1 stays taken: its run ended by itself (exit 3)",
                                "3 of task 1 stays taken: its run ended by itself (signal 9)"})
            QVERIFY2(log.contains(QByteArray("tooling request ") + how), how);
        QVERIFY(!log.contains("given back"));
        for (int request = 1; request <= 3; ++request)
            QCOMPARE(serviceFlag(plant.db, request), 0);
        QCOMPARE(filesIn(tmp, QStringLiteral("*")), QStringList {"own.pl"});
        closePlant(plant);
    }

    // kill -9 while a run starts, before the service has noted its process
    // group (the keeper in its place kills the service, then starts the
    // real keeper): the program must not start behind the back of the next
    // service, which takes the run for unstarted and gives its request back.
    void serviceKilledAsRunStartsRunsItOnce()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("killstart"), &why), qPrintable(why));
        const QString work
                = QStringLiteral("sleep 1;\nopen(my $d, '>', \"%1/done-$id-$$\") or die; close $d;\n").arg(plant.out);
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"),
                           requestMark(plant.out, QStringLiteral("started"), work), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(
                exec(plant.db,
                     QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (1, 1, 'k')"),
                     &why),
                qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString keeper = plant.root + QStringLiteral("/linux/bin/vekpdtkeeper");
        QVERIFY(QFile::rename(keeper, keeper + QStringLiteral(".real")));
        {
            QFile killer(keeper);
            QVERIFY(killer.open(QIODevice::WriteOnly));
            killer.write(QStringLiteral("#!/bin/sh\nkill -9 $PPID\nsleep 0.2\nexec '%1.real' \"$@\"\n")
                                 .arg(keeper)
                                 .toUtf8());
            killer.close();
            QVERIFY(killer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QVERIFY(server.waitForFinished(30000));
            QCOMPARE(server.exitStatus(), QProcess::CrashExit);
        }
        // What the killed service left has had time to start, if it were to.
        QTest::qWait(1500);
        QVERIFY(QFile::remove(keeper));
        QVERIFY(QFile::rename(keeper + QStringLiteral(".real"), keeper));
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("done-1-*")).isEmpty(), 30000);
        // Time for a second run to finish, if there were one.
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        // (A run the next service ended may have started; only one did the work.)
        QCOMPARE(filesIn(plant.out, QStringLiteral("done-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // A restart after kill -9 while another session holds the left runs'
    // requests locked on PostgreSQL: their give-backs fail and are tried
    // again while the service runs, without holding another task up for
    // long; once the lock is gone they go back and run.
    void lockedGiveBacksKeepOtherTasksGoing()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePostgresPlant(plant, QStringLiteral("lockedback"), &why), qPrintable(why));
        QVERIFY2(addClaimAndTickTasks(plant, &why), qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_service_script SET status = 'inactive' WHERE id = 2"),
                      &why),
                 qPrintable(why));
        QSqlQuery update(plant.db);
        QVERIFY(update.prepare(QStringLiteral("UPDATE mes_pdt_script SET content = ? WHERE id = 1")));
        update.addBindValue(requestMark(plant.out, QStringLiteral("hung"), QStringLiteral("sleep 1000 while 1;\n")));
        QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (1, 1, 'k'), (2, 1, 'k'), (3, 1, 'k'), (4, 1, 'k')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("hung-*")).size() == 4, 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        // The next runs end at once; the tick task is on.
        QVERIFY(update.prepare(QStringLiteral("UPDATE mes_pdt_script SET content = ? WHERE id = 1")));
        update.addBindValue(requestMark(plant.out, QStringLiteral("ran")));
        QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_service_script SET status = 'active'"), &why),
                 qPrintable(why));
        {
            QSqlDatabase locker = otherSession(plant, QStringLiteral("locker"));
            QVERIFY(locker.isOpen());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN")));
            QVERIFY(lock.exec(QStringLiteral("SELECT id FROM mes_prod_tooling_request FOR UPDATE")));

            QProcess again;
            startServer(again, plant.root);
            QVERIFY(again.waitForStarted());
            // The left runs hang: they get a stop's grace period (30 s) first.
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("tick-*")).isEmpty(), 60000);
            const int ticks = filesIn(plant.out, QStringLiteral("tick-*")).size();
            // A try of the give-backs falls in this time.
            QTest::qWait(12000);
            const int later = filesIn(plant.out, QStringLiteral("tick-*")).size() - ticks;
            QVERIFY2(later >= 9, qPrintable(QStringLiteral("%1 runs in 12 s").arg(later)));
            QVERIFY(logText(plant.root).contains("give back tooling request"));
            QVERIFY(filesIn(plant.out, QStringLiteral("ran-*")).isEmpty());

            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("ran-*")).size(), 4, 20000);
            QVERIFY(stopServer(again));
            lock = QSqlQuery();
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        for (const char *request : {"ran-1-*", "ran-2-*", "ran-3-*", "ran-4-*"})
            QCOMPARE(filesIn(plant.out, QLatin1String(request)).size(), 1);
        closePlant(plant);
    }

    // On PostgreSQL and MariaDB another session holds a request locked: the
    // claim passes over it and takes the others, and another task keeps its
    // pace meanwhile; once the lock is gone the request runs. The locked one
    // lies among the others in a small table, where MariaDB reads a list of
    // ids by scanning the whole index, locks and all.
    void lockedRequestPassedOverByClaim_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("PostgreSQL") << "postgresql";
        QTest::newRow("MariaDB") << "mariadb";
    }

    void lockedRequestPassedOverByClaim()
    {
        QFETCH(QString, backend);
        Plant plant;
        QString why;
        QVERIFY2(makePlantOn(plant, backend, QStringLiteral("skiplocked"), &why), qPrintable(why));
        QVERIFY2(addClaimAndTickTasks(plant, &why), qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (1, 1, 'k'), (2, 1, 'k'), (3, 1, 'k'), (4, 1, 'k'), (5, 1, 'k')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        {
            QSqlDatabase locker = otherSession(plant, QStringLiteral("locker"));
            QVERIFY(locker.isOpen());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN")));
            QVERIFY(lock.exec(QStringLiteral("SELECT id FROM mes_prod_tooling_request WHERE id = 2 FOR UPDATE")));

            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("ran-*")).size() == 4
                                             && !filesIn(plant.out, QStringLiteral("tick-*")).isEmpty(),
                                     30000);
            const int ticks = filesIn(plant.out, QStringLiteral("tick-*")).size();
            QTest::qWait(6000);
            // Once a second, give or take one: the lock holds nobody up.
            QVERIFY2(filesIn(plant.out, QStringLiteral("tick-*")).size() - ticks >= 4,
                     qPrintable(QStringLiteral("%1 runs in 6 s")
                                        .arg(filesIn(plant.out, QStringLiteral("tick-*")).size() - ticks)));
            QVERIFY(filesIn(plant.out, QStringLiteral("ran-2-*")).isEmpty());
            QCOMPARE(serviceFlag(plant.db, 2), 1);

            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-2-*")).isEmpty(), 10000);
            QVERIFY(stopServer(server));
            lock = QSqlQuery();
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-*")).size(), 5);
        QVERIFY(!logText(plant.root).contains("claim tooling requests of task 1 failed"));
        closePlant(plant);
    }

    // SIGTERM while a claim waits for the database: the ticks that queued up
    // meanwhile start nothing, and what the claim took once the database
    // was free goes back unrun. The stop takes no grace period.
    void sigtermDuringClaimWaitStartsNothing()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("termclaim"), &why), qPrintable(why));
        QVERIFY2(addClaimAndTickTasks(plant, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("task 2 triggered") >= 2, 30000);
        QByteArray atTerm;
        QElapsedTimer clock;
        {
            QSqlDatabase writer = otherSession(plant, QStringLiteral("writer"));
            QVERIFY(writer.isOpen());
            QSqlQuery write(writer);
            QVERIFY(write.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(write.exec(QStringLiteral(
                    "INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (5, 1, 'k')")));
            // The claim of a tick waits (it takes the write lock first), and
            // the service's thread with it: each tick triggers task 1 before
            // task 2, and task 2 does not come while the claim waits. (A
            // claim that was over before the lock was taken has its task 2
            // triggered at once.)
            QTRY_VERIFY_WITH_TIMEOUT(
                    [&] {
                        const QByteArray log = logText(plant.root);
                        return log.lastIndexOf("task 1 triggered") > log.lastIndexOf("task 2 triggered");
                    }(),
                    10000);
            // Ticks queue up behind it meanwhile.
            QTest::qWait(2000);
            atTerm = logText(plant.root);
            clock.start();
            ::kill(pid_t(server.processId()), SIGTERM);
            QTest::qWait(1500);
            QVERIFY(write.exec(QStringLiteral("COMMIT")));
            write = QSqlQuery();
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QVERIFY2(server.waitForFinished(20000), "the service did not stop");
        QCOMPARE(server.exitCode(), 0);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("stopped after %1 ms").arg(clock.elapsed())));

        const QByteArray log = logText(plant.root);
        QCOMPARE(log.count("task 2 triggered"), atTerm.count("task 2 triggered"));
        QCOMPARE(log.count("task 1 triggered"), atTerm.count("task 1 triggered"));
        QVERIFY(filesIn(plant.out, QStringLiteral("ran-*")).isEmpty());
        QVERIFY2(log.contains("tooling request 5 of task 1 given back: the service stops before its run started"),
                 log.right(3000).constData());
        QCOMPARE(serviceFlag(plant.db, 5), 1);
        closePlant(plant);
    }

    // A stop beside runs of tooling requests on PostgreSQL: one ends on
    // SIGTERM, one ignores it and needs SIGKILL, one ends on SIGTERM while
    // another session holds its request locked, one takes SIGTERM and exits
    // (its keeper notes an exit, but the service cut it short). Each request goes back as
    // soon as its run has ended, the locked one is named and kept for the
    // next start, and the stop ends within a few seconds of the SIGKILL.
    void stopGivesBackEachRequestAsItsRunEnds()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePostgresPlant(plant, QStringLiteral("stopback"), &why), qPrintable(why));
        const QString hang
                = QStringLiteral("$SIG{TERM} = 'IGNORE' if $id == 2;\n$SIG{TERM} = sub { exit 1 } if $id == 4;\n"
                                 "sleep 1000 while 1;\n");
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"),
                           requestMark(plant.out, QStringLiteral("started"), hang), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (1, 1, 'k'), (2, 1, 'k'), (3, 1, 'k'), (4, 1, 'k')"),
                      &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-*")).size() == 4, 30000);
            QSqlDatabase locker = otherSession(plant, QStringLiteral("locker"));
            QVERIFY(locker.isOpen());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN")));
            QVERIFY(lock.exec(QStringLiteral("SELECT id FROM mes_prod_tooling_request WHERE id = 3 FOR UPDATE")));

            QElapsedTimer clock;
            clock.start();
            ::kill(pid_t(server.processId()), SIGTERM);
            // Request 1 is back while the service still waits for the run
            // that needs SIGKILL.
            QTRY_VERIFY_WITH_TIMEOUT(serviceFlag(plant.db, 1) == 1 && serviceFlag(plant.db, 4) == 1, 40000);
            QVERIFY2(clock.elapsed() >= 29000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(server.state(), QProcess::Running);
            QCOMPARE(serviceFlag(plant.db, 2), 0);

            QVERIFY2(server.waitForFinished(60000), "the service did not stop");
            const qint64 took = clock.elapsed();
            QCOMPARE(server.exitCode(), 0);
            // Grace period (30 s), SIGKILL 5 s later, and the bounded
            // give-backs after it: the locked request's last try may take
            // its whole 5 s statement bound, and a loaded machine a little more.
            QVERIFY2(took >= 34000 && took < 45000, qPrintable(QStringLiteral("stopped after %1 ms").arg(took)));
            QCOMPARE(serviceFlag(plant.db, 2), 1);
            QCOMPARE(serviceFlag(plant.db, 3), 0);
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            lock = QSqlQuery();
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        const QByteArray log = logText(plant.root);
        QVERIFY(log.contains("tooling request 1 of task 1 given back: its run was ended by the service"));
        QVERIFY(log.contains("tooling request 2 of task 1 given back: its run was ended by the service"));
        QVERIFY(log.contains("give back tooling request 3 of task 1 failed"));
        QVERIFY(log.contains("tooling request 4 of task 1 given back: its run was ended by the service"));

        // The next start gives request 3 back; all four then run once more.
        QSqlQuery update(plant.db);
        QVERIFY(update.prepare(QStringLiteral("UPDATE mes_pdt_script SET content = ? WHERE id = 1")));
        update.addBindValue(requestMark(plant.out, QStringLiteral("done")));
        QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-*")).size() == 4, 30000);
        QVERIFY(stopServer(again));
        QVERIFY(logText(plant.root)
                        .contains("tooling request 3 of task 1 given back: its run was ended by the service"));
        for (const char *request : {"done-1-*", "done-2-*", "done-3-*", "done-4-*"})
            QCOMPARE(filesIn(plant.out, QLatin1String(request)).size(), 1);
        closePlant(plant);
    }

    // An interval task while the wall clock is set back a minute, then an
    // hour ahead (libfaketime; the monotonic clock left alone): it keeps
    // its pace, neither holding back nor catching up.
    void intervalKeepsPaceThroughClockSteps()
    {
        const QString faketime = libFaketime();
        QVERIFY2(!faketime.isEmpty(), "libfaketime is missing (scripts/test.sh installs it)");
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("clocksteps"), &why), qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("tick.pl"), QStringLiteral("PERL"), tickPerl(plant.out), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("tick.pl"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 2}"), QString(), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString offset = plant.dir.filePath(QStringLiteral("offset"));
        auto setOffset = [&offset](const char *iOffset) {
            QFile file(offset);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(iOffset) > 0;
        };
        QVERIFY(setOffset("+0"));

        QVariantMap env = preloaded(faketime);
        env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offset);
        env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        QProcess server;
        startServer(server, plant.root, env);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("tick-*")).size() >= 2, 30000);
        auto runsIn = [&plant](int iMs) {
            const int before = filesIn(plant.out, QStringLiteral("tick-*")).size();
            QTest::qWait(iMs);
            return filesIn(plant.out, QStringLiteral("tick-*")).size() - before;
        };
        QVERIFY(setOffset("-60"));
        const int afterBack = runsIn(6000);
        QVERIFY(setOffset("+3600"));
        const int afterAhead = runsIn(6000);
        QVERIFY(stopServer(server));
        // One run every 2 s: 3 in 6 s, give or take one.
        QVERIFY2(afterBack >= 2 && afterBack <= 4,
                 qPrintable(QStringLiteral("%1 runs after the step back").arg(afterBack)));
        QVERIFY2(afterAhead >= 2 && afterAhead <= 4,
                 qPrintable(QStringLiteral("%1 runs after the step ahead").arg(afterAhead)));
        closePlant(plant);
    }

    // A restart shortly before a daily task's time, with three runs left
    // by a killed service that ignore SIGTERM: they get one grace period
    // together and are then ended together, in one bound of a few seconds,
    // and the daily task still runs today, once: also when its time fell
    // within that wait, before the tasks were loaded.
    void leftRunsEndTogetherBeforeDailyTime_data()
    {
        QTest::addColumn<int>("dueInSecs");
        // After the grace period (30 s) the left runs must be over 10 s
        // before that (one after the other they would take 15 s more, or
        // 30 s each for the grace).
        QTest::newRow("due after the wait") << 52;
        QTest::newRow("due within the wait") << 20;
    }

    void leftRunsEndTogetherBeforeDailyTime()
    {
        QFETCH(int, dueInSecs);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("daily"), &why), qPrintable(why));
        const QString hang = QStringLiteral("$SIG{TERM} = 'IGNORE';\n"
                                            "open(my $o, '>', '%1/hang-' . $$) or die; close $o;\n"
                                            "sleep 1000 while 1;\n")
                                     .arg(plant.out);
        const QString once = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}");
        for (int task = 1; task <= 3; ++task) {
            const QString name = QStringLiteral("hang%1.pl").arg(task);
            QVERIFY2(addScript(plant, task, name, QStringLiteral("PERL"), hang, &why), qPrintable(why));
            QVERIFY2(addTask(plant, task, name, QStringLiteral("crontab"), once, QString(), &why), qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("hang-*")).size() == 3, 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        QStringList orphans;
        for (const QString &name : filesIn(plant.out, QStringLiteral("hang-*")))
            orphans << name.section(QLatin1Char('-'), -1);

        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_service_script SET status = 'inactive'"), &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 4, QStringLiteral("daily.pl"), QStringLiteral("PERL"),
                           QStringLiteral("open(my $o, '>', '%1/daily-' . $$) or die; close $o;\n").arg(plant.out),
                           &why),
                 qPrintable(why));
        const QDateTime due = QDateTime::currentDateTime().addSecs(dueInSecs);
        QVERIFY2(addTask(plant, 4, QStringLiteral("daily.pl"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                 .arg(due.toString(QStringLiteral("HH:mm:ss"))),
                         QString(), &why),
                 qPrintable(why));
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("load task 4 finish."), 60000);
        const QDateTime loaded = QDateTime::currentDateTime();
        for (const QString &pid : qAsConst(orphans))
            QVERIFY2(!isAlive(pid.toLongLong()), qPrintable(QStringLiteral("left run %1 lives on").arg(pid)));
        if (dueInSecs > 40)
            QVERIFY2(loaded.secsTo(due) >= 10,
                     qPrintable(QStringLiteral("tasks loaded %1 s before the daily time").arg(loaded.secsTo(due))));
        else
            QVERIFY2(due < loaded, "the daily time was to fall within the wait");
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("daily-*")).isEmpty(),
                                 int(qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(due))) + 5000);
        QTest::qWait(2500);
        QCOMPARE(filesIn(plant.out, QStringLiteral("daily-*")).size(), 1);
        QVERIFY(stopServer(again));
        QCOMPARE(logText(plant.root).count("left by a stopped service still runs: ending process group"), 3);
        closePlant(plant);
    }

    // ROOT/tmp full or read-only when requests are claimed: the run
    // record or the argument file cannot be written, the claim is rolled
    // back with one error line naming the file and the cause, and no run
    // starts. Once the folder is writable again the request runs, once.
    void unwritableTmpAtClaimKeepsRequestsOpen_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("cause");
        QTest::newRow("full") << false << QByteArray("No space left on device");
        QTest::newRow("read-only") << true << QByteArray("Read-only file system");
    }

    void unwritableTmpAtClaimKeepsRequestsOpen()
    {
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, cause);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("tmpclaim"), &why), qPrintable(why));
        SmallTmp tmp;
        QVERIFY2(tmp.mount(plant.root + QStringLiteral("/tmp"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, requestMark(plant.out, QStringLiteral("ran")), 0, false, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("load task 1 finish."), 30000);
        QVERIFY(readOnly ? tmp.setReadOnly(true) : tmp.fill());
        QVERIFY2(
                exec(plant.db,
                     QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (1, 1, 'k')"),
                     &why),
                qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("claim tooling requests of task 1 rolled back") >= 2, 20000);
        QCOMPARE(serviceFlag(plant.db, 1), 1);
        QVERIFY(filesIn(plant.out, QStringLiteral("ran-*")).isEmpty());
        const QByteArray log = logText(plant.root);
        const int at = log.indexOf("claim tooling requests of task 1 rolled back, the requests stay open: write ");
        QVERIFY(at >= 0);
        const QByteArray line = log.mid(at, log.indexOf('\n', at) - at);
        QVERIFY2(line.contains(QFile::encodeName(plant.root + QStringLiteral("/tmp/"))) && line.contains(cause),
                 line.constData());

        if (readOnly)
            QVERIFY(tmp.setReadOnly(false));
        else
            tmp.empty();
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-1-*")).isEmpty(), 20000);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // ROOT/tmp full from the start: no script buffer file can be written.
    // Without its script a run could only fail and use up its request, so
    // nothing is claimed or started, and the failure is logged once, not at
    // each tick. Once there is room the files are written again and every
    // request runs, once.
    void fullTmpAtLoadClaimsNothing()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("tmpload"), &why), qPrintable(why));
        SmallTmp tmp;
        QVERIFY2(tmp.mount(plant.root + QStringLiteral("/tmp"), &why), qPrintable(why));
        QVERIFY2(addClaimAndTickTasks(plant, &why), qPrintable(why));
        for (int id = 1; id <= 3; ++id) {
            QVERIFY2(exec(plant.db,
                          QStringLiteral(
                                  "INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 1, 'k')")
                                  .arg(id),
                          &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QVERIFY(tmp.fill());

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        // Calendar runs are named each time they do not start; some seconds
        // of request ticks have passed by then.
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("task 2 not started: script buffer file [") >= 3, 30000);
        QByteArray log = logText(plant.root);
        QCOMPARE(log.count("write script buffer file ["), 2);
        QVERIFY(!log.contains("task 1 claims no tooling request"));
        QVERIFY(!log.contains("claim tooling requests of task 1"));
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(serviceFlag(plant.db, id), 1);
        QVERIFY(filesIn(plant.out, QStringLiteral("*")).isEmpty());

        tmp.empty();
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("ran-*")).size(), 3, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("tick-*")).isEmpty(), 10000);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-*")).size(), 3);
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(serviceFlag(plant.db, id), 0);
        log = logText(plant.root);
        QCOMPARE(log.count("/tmp/rec.pl] written again"), 1);
        QCOMPARE(log.count("/tmp/tick.pl] written again"), 1);
        QVERIFY(!log.contains("Can't open perl script"));
        closePlant(plant);
    }

    // A run ends by itself while no service watches it, with ROOT/tmp full
    // or read-only at that moment, or after it sent SIGTERM to its own
    // process group: its keeper still notes the end (in room it reserved,
    // through the descriptor it holds, and out of the task's reach), and
    // the next service keeps its request taken instead of running it again.
    void runEndNotedWhateverTheTaskOrFolder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("tmp full") << "full";
        QTest::newRow("tmp read-only") << "read-only";
        QTest::newRow("task signals its own group") << "kill group";
    }

    void runEndNotedWhateverTheTaskOrFolder()
    {
        QFETCH(QString, fault);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("runend"), &why), qPrintable(why));
        const QString tmpDir = plant.root + QStringLiteral("/tmp");
        SmallTmp tmp;
        QVERIFY2(tmp.mount(tmpDir, &why), qPrintable(why));
        const QString then = fault == QLatin1String("kill group")
                                     ? QStringLiteral("$SIG{TERM} = 'IGNORE'; kill 'TERM', 0;\n")
                                     : QString();
        QVERIFY2(addRequestTask(plant, waitForGo(plant.out, then), 1, false, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("started-1-*")).isEmpty(), 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        if (fault == QLatin1String("full"))
            QVERIFY(tmp.fill());
        else if (fault == QLatin1String("read-only"))
            QVERIFY(tmp.setReadOnly(true));
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_COMPARE_WITH_TIMEOUT(endsNoted(tmpDir), 1, 15000);
        if (fault == QLatin1String("full"))
            tmp.empty();
        else if (fault == QLatin1String("read-only"))
            QVERIFY(tmp.setReadOnly(false));

        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        // The restart has settled the left runs and loaded its tasks (the
        // killed service logged its own load before).
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        // Time for the request to run a second time, if it were to.
        QTest::qWait(2000);
        QVERIFY(stopServer(again));
        QVERIFY2(logText(plant.root)
                         .contains("tooling request 1 of task 1 stays taken: its run ended by itself (exit 0)"),
                 logText(plant.root).right(3000).constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // A run that ends by itself while ROOT/tmp is read-only: its files
    // cannot be removed then, but its ledger notes it settled through the
    // mark it holds open, so a later start removes them without saying it
    // ended "while no service watched it", and runs nothing again.
    void settledRunOnReadOnlyTmpRemovedLater()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("settledro"), &why), qPrintable(why));
        const QString tmpDir = plant.root + QStringLiteral("/tmp");
        SmallTmp tmp;
        QVERIFY2(tmp.mount(tmpDir, &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, waitForGo(plant.out), 1, false, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("started-1-*")).isEmpty(), 30000);
            QVERIFY(tmp.setReadOnly(true));
            QFile go(plant.out + QStringLiteral("/go"));
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("remove run file ["), 15000);
            QVERIFY(stopServer(server));
        }
        QVERIFY(tmp.setReadOnly(false));
        QVERIFY(!filesIn(tmpDir, QStringLiteral("*.run")).isEmpty());
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        QTest::qWait(2000);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(!log.contains("while no service watched it") && !log.contains("given back"),
                 log.right(3000).constData());
        QVERIFY(filesIn(tmpDir, QStringLiteral("*.run*")).isEmpty());
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // A stop ends a run while ROOT/tmp is read-only: its request goes back
    // at once, though its run record cannot be removed then, since its row
    // leaves the run table with it; the next start on a writable folder
    // removes the record without giving the request back a second time, and
    // the request runs once more.
    void requestGoesBackThoughItsRecordStays()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("stuckrecord"), &why), qPrintable(why));
        const QString tmpDir = plant.root + QStringLiteral("/tmp");
        SmallTmp tmp;
        QVERIFY2(tmp.mount(tmpDir, &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("started"),
                                            QStringLiteral("sleep 1000 unless -e '%1/go';\n").arg(plant.out)),
                                1, false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("started-1-*")).isEmpty(), 30000);
            QVERIFY(tmp.setReadOnly(true));
            QVERIFY(stopServer(server, 60000));
        }
        const QByteArray stopped = logText(plant.root);
        QVERIFY2(stopped.contains("tooling request 1 of task 1 given back: its run was ended by the service")
                         && stopped.contains("remove run file ["),
                 stopped.right(3000).constData());
        QCOMPARE(serviceFlag(plant.db, 1), 1);
        QVERIFY(tmp.setReadOnly(false));
        QVERIFY(!filesIn(tmpDir, QStringLiteral("*.run")).isEmpty());
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 2, 30000);
        QTest::qWait(2000);
        QVERIFY(stopServer(again));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 2);
        QCOMPARE(logText(plant.root).count("tooling request 1 of task 1 given back"), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        QVERIFY(filesIn(tmpDir, QStringLiteral("*.run*")).isEmpty());
        closePlant(plant);
    }

    // A service killed beside a run that ends by itself a few seconds
    // later, and restarted at once: the start waits for the run (within a
    // stop's grace period) instead of ending it, keeps its request taken
    // and loads the tasks after it; the request runs once.
    void restartWaitsForLeftRunEndingByItself()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("restartgrace"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, waitForGo(plant.out), 1, false, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("started-1-*")).isEmpty(), 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("left by a stopped service still runs: waiting"), 30000);
        // The tasks wait for the run.
        const QByteArray waiting = logText(plant.root);
        QVERIFY(waiting.indexOf("load task 1 finish.", waiting.lastIndexOf("init service info.")) < 0);
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        QTest::qWait(2000);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(log.contains("tooling request 1 of task 1 stays taken: its run ended by itself (exit 0)"),
                 log.right(3000).constData());
        QVERIFY(!log.contains("given back"));
        QCOMPARE(filesIn(plant.out, QStringLiteral("done-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // The keeper alone, its signals held back while it is stopped: a stop
    // that reaches it only after the program died of the stop the service
    // sent the group at the same moment cut the program (the request goes
    // back); a program that took that stop and exited, or exited by itself
    // before it, finished, and its exit is noted.
    void keeperJudgesALateStopByTheProgramsEnd_data()
    {
        QTest::addColumn<bool>("killGroup");
        QTest::addColumn<QString>("onTerm");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("program died of the stop") << true << QString() << QByteArray("stopped\nstopped 15");
        QTest::newRow("program took the stop and exited")
                << true << QStringLiteral("trap 'exit 4' TERM; ") << QByteArray("exit 4");
        QTest::newRow("program exited by itself first") << false << QString() << QByteArray("exit 3");
    }

    void keeperJudgesALateStopByTheProgramsEnd()
    {
        QFETCH(bool, killGroup);
        QFETCH(QString, onTerm);
        QFETCH(QByteArray, end);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString markPath = dir.filePath(QStringLiteral("run.ended"));
        {
            QFile mark(markPath);
            QVERIFY(mark.open(QIODevice::WriteOnly));
            QCOMPARE(mark.write(QByteArray(256, '\0')), qint64(256));
        }
        const QString go = dir.filePath(QStringLiteral("go"));
        const QString ready = dir.filePath(QStringLiteral("ready"));
        QProcess keeper;
        // Without a service on descriptor 3 the keeper starts the program at
        // once; whatever the test holds there must not pass for one.
        keeper.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3>&- \"$0\" \"$@\""),
                      QStringLiteral(VEK_BIN_DIR "/vekpdtkeeper"), markPath, QStringLiteral("/bin/sh"),
                      QStringLiteral("-c"),
                      QStringLiteral("%1: > '%3'; while [ ! -e '%2' ]; do sleep 0.05; done; exit 3")
                              .arg(onTerm, go, ready)});
        QVERIFY(keeper.waitForStarted());
        auto readMark = [&markPath]() {
            QFile mark(markPath);
            return mark.open(QIODevice::ReadOnly) ? mark.readAll() : QByteArray();
        };
        qint64 program = 0;
        QTRY_VERIFY_WITH_TIMEOUT((program = readMark().split(' ').value(1).toLongLong()) > 0, 10000);
        // The program runs, past the keeper's go-ahead and with its trap in
        // place, once it has written its file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ready), 10000);
        const pid_t keeperPid = pid_t(keeper.processId());
        QVERIFY(::kill(keeperPid, SIGSTOP) == 0);
        if (killGroup) {
            QVERIFY(::kill(-pid_t(program), SIGTERM) == 0);
        } else {
            QFile goFile(go);
            QVERIFY(goFile.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(program), 10000);
        QVERIFY(::kill(keeperPid, SIGTERM) == 0);
        QVERIFY(::kill(keeperPid, SIGCONT) == 0);
        QVERIFY(keeper.waitForFinished(10000));
        const QByteArray noted = readMark().mid(96, 32).replace('\0', "").trimmed();
        QCOMPARE(noted, end);
    }

    // A left run that outlasts the start's grace is ended by the start, and
    // its request goes back, also when its keeper takes in the stop only
    // after the program died of it (and so notes that death as an end).
    void leftRunEndedByTheStartGoesBack()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("leftended"), &why), qPrintable(why));
        const QString parent = parentMark(plant.out) + QStringLiteral("sleep 1000 while 1;\n");
        QVERIFY2(addRequestTask(plant, requestMark(plant.out, QStringLiteral("started"), parent), 1, false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("parent-1-*")).size() == 1, 30000);
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        const QString parentFile
                = plant.out + QLatin1Char('/') + filesIn(plant.out, QStringLiteral("parent-1-*")).first();
        QFile keeperPid(parentFile);
        QVERIFY(keeperPid.open(QIODevice::ReadOnly));
        const qint64 keeper = keeperPid.readAll().trimmed().toLongLong();
        const qint64 program = parentFile.section(QLatin1Char('-'), -1).toLongLong();
        QVERIFY(keeper > 1 && isAlive(program));
        // The next run of the request ends at once.
        QSqlQuery update(plant.db);
        QVERIFY(update.prepare(QStringLiteral("UPDATE mes_pdt_script SET content = ? WHERE id = 1")));
        update.addBindValue(requestMark(plant.out, QStringLiteral("ran")));
        QVERIFY2(update.exec(), qPrintable(update.lastError().text()));

        // A stopped keeper takes in the start's SIGTERM only when it goes on.
        QVERIFY(::kill(pid_t(keeper), SIGSTOP) == 0);
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(program), 60000);
        QVERIFY(::kill(pid_t(keeper), SIGCONT) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-1-*")).isEmpty(), 30000);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(log.contains("tooling request 1 of task 1 given back: its run was ended by the service"),
                 log.right(3000).constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-1-*")).size(), 1);
        closePlant(plant);
    }

    // kill -9 of a run's keeper while the program goes on: the run stays
    // tracked until its process group is empty, so a task that waits for
    // its run starts no second one beside it; the request of a run whose
    // end is unknown stays taken and is named, never run again.
    void killedKeeperLeavesRunTracked_data()
    {
        QTest::addColumn<bool>("waitProcess");
        QTest::newRow("wait_process") << true;
        QTest::newRow("no wait_process") << false;
    }

    void killedKeeperLeavesRunTracked()
    {
        QFETCH(bool, waitProcess);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("keeperkill"), &why), qPrintable(why));
        // The keeper is the program's parent; each run notes it.
        const QString parent = parentMark(plant.out);
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("started"), parent + goThenDone(plant.out)), 1,
                                waitProcess, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("parent-1-*")).size() == 1, 30000);
        const QString parentFile
                = plant.out + QLatin1Char('/') + filesIn(plant.out, QStringLiteral("parent-1-*")).first();
        QFile keeperPid(parentFile);
        QVERIFY(keeperPid.open(QIODevice::ReadOnly));
        const qint64 keeper = keeperPid.readAll().trimmed().toLongLong();
        const qint64 program = parentFile.section(QLatin1Char('-'), -1).toLongLong();
        QVERIFY(keeper > 1 && keeper != server.processId());
        QVERIFY(::kill(pid_t(keeper), SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("was ended (signal 9); the run goes on"), 10000);
        // A second request: a task that waits for its run must not take it
        // while the first run goes on.
        QVERIFY2(
                exec(plant.db,
                     QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (2, 1, 'k')"),
                     &why),
                qPrintable(why));
        if (waitProcess) {
            QTest::qWait(3000);
            QVERIFY(filesIn(plant.out, QStringLiteral("started-2-*")).isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("started-2-*")).isEmpty(), 10000);
        }
        QVERIFY(isAlive(program));
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root)
                                         .contains("tooling request 1 of task 1 stays taken: the program of "
                                                   "its run outlived its keeper"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("done-2-*")).isEmpty(), 10000);
        QTest::qWait(1500);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1);
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-2-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // The service and a run's keeper killed together while the program goes
    // on: the next start finds the program living without its keeper and
    // waits for it; when it ends by itself nobody noted how, so its request
    // stays taken and is named, and is not run a second time.
    void serviceAndKeeperKilledTogetherKeepRequestNamed()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("bothkilled"), &why), qPrintable(why));
        const QString parent = parentMark(plant.out);
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("started"), parent + goThenDone(plant.out)), 1,
                                false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("parent-1-*")).size() == 1, 30000);
            QFile keeperPid(plant.out + QLatin1Char('/') + filesIn(plant.out, QStringLiteral("parent-1-*")).first());
            QVERIFY(keeperPid.open(QIODevice::ReadOnly));
            const qint64 keeper = keeperPid.readAll().trimmed().toLongLong();
            QVERIFY(keeper > 1 && keeper != server.processId());
            server.kill();
            QVERIFY(::kill(pid_t(keeper), SIGKILL) == 0);
            QVERIFY(server.waitForFinished());
        }
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("left by a stopped service still runs: waiting"), 30000);
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        // The restart has settled the left runs and loaded its tasks (the
        // killed service logged its own load before).
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        QTest::qWait(2000);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(log.contains("tooling request 1 of task 1 stays taken: the program of its run outlived its keeper "
                              "and ended unseen"),
                 log.right(3000).constData());
        QVERIFY(!log.contains("given back"));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // What a service killed at a claim or a give-back leaves: a run record
    // and its end mark. The run table, not a guess, says whether the
    // request is the run's: with its row (the claim committed, the run never
    // started) it goes back and runs once; without one (the claim never
    // committed, or the give-back did) it is left alone, whether another
    // service took it since or it is still open. A record of an earlier
    // version of the service has no row: one whose notes show the claim
    // committed is settled by them, one that does not is named.
    void leftRecordReadByItsRow_data()
    {
        QTest::addColumn<bool>("runRow");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("row there: claim committed, never started")
                << true << true << 0 << QByteArray() << 1
                << QByteArray("tooling request 1 of task 1 given back: its run never started");
        QTest::newRow("no row, taken by another service since")
                << true << false << 0 << QByteArray() << 0 << QByteArray();
        QTest::newRow("no row, still open") << true << false << 1 << QByteArray() << 1 << QByteArray();
        QTest::newRow("earlier version, claim unknown")
                << false << false << 0 << QByteArray() << 0
                << QByteArray("tooling request 1 of task 1 is left as it is: its run's record holds no row in "
                              "vek_pdt_service_run (an earlier version of the service wrote it, or the table was "
                              "dropped)");
        QTest::newRow("earlier version, claim noted, run stopped")
                << false << false << 0 << QByteArray("claim") << 1
                << QByteArray("tooling request 1 of task 1 given back: its keeper, of an earlier version, noted a stop "
                              "and not how its program ended");
    }

    void leftRecordReadByItsRow()
    {
        QFETCH(bool, runRow);
        QFETCH(bool, hasRow);
        QFETCH(int, flag);
        QFETCH(QByteArray, notes);
        QFETCH(int, runs);
        QFETCH(QByteArray, said);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("leftrecord"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, requestMark(plant.out, QStringLiteral("ran")), 0, false, &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (1, %1, 'k')")
                              .arg(flag),
                      &why),
                 qPrintable(why));
        const QString runId = QStringLiteral("0b7e5d6c-1111-4222-8333-944455556666");
        QVERIFY2(exec(plant.db,
                      QStringLiteral("CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY KEY,"
                                     " request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255),"
                                     " claimed_at VARCHAR(19))"),
                      &why),
                 qPrintable(why));
        if (hasRow)
            QVERIFY2(exec(plant.db,
                          QStringLiteral("INSERT INTO vek_pdt_service_run VALUES ('%1', '1', 'svc', NULL)").arg(runId),
                          &why),
                     qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        // The record and the end mark (the argument file they name is gone).
        const QString tmp = plant.root + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(tmp));
        const QString record = tmp + QLatin1Char('/') + runId + QStringLiteral(".run");
        {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("{\"files\":[\"%1/0b7e5d6c-aaaa-4bbb-8ccc-9ddddeeeeeee\"],\"request_id\":1,%2"
                                      "\"service_pid\":999999999,\"service_start\":1,\"task_id\":1}")
                               .arg(tmp, runRow ? QStringLiteral("\"run_row\":true,") : QString())
                               .toUtf8());
            QByteArray mark(256, '\0');
            if (!notes.isEmpty()) {
                mark.replace(128, notes.size() + 1, notes + '\n');
                mark.replace(96, 8, "stopped\n");
            }
            QFile end(record + QStringLiteral(".ended"));
            QVERIFY(end.open(QIODevice::WriteOnly));
            end.write(mark);
        }
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("load task 1 finish."), 30000);
        if (runs > 0)
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-1-*")).isEmpty(), 15000);
        QTest::qWait(2500);
        QVERIFY(stopServer(server));
        const QByteArray log = logText(plant.root);
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-1-*")).size(), runs);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        if (said.isEmpty())
            QVERIFY2(!log.contains("tooling request 1 of task 1 given back")
                             && !log.contains("tooling request 1 of task 1 "
                                              "stays taken"),
                     log.right(3000).constData());
        else
            QVERIFY2(log.contains(said), log.right(3000).constData());
        QCOMPARE(log.count("tooling request 1 of task 1 given back"), said.contains("given back") ? 1 : 0);
        QVERIFY(filesIn(tmp, QStringLiteral("*.run*")).isEmpty());
        QSqlQuery rows(plant.db);
        QVERIFY(rows.exec(QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")) && rows.next());
        QCOMPARE(rows.value(0).toInt(), 0);
        closePlant(plant);
    }

    // A run killed unfinished runs again. The whole process tree killed at
    // once (a container runtime's stop time-out, a control group's SIGKILL,
    // a power loss): nothing of the run lives at the next start and nothing
    // shows that its program outlived its keeper, so the request goes back
    // at once. The service and the keeper killed while a long program goes
    // on: the start waits the grace for it, ends it while it still lives,
    // and gives the request back. Either way the request then runs, once.
    void unfinishedRunRunsAgain_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("wholeTree");
        QTest::newRow("whole tree killed, SQLite") << false << true;
        QTest::newRow("whole tree killed, PostgreSQL") << true << true;
        QTest::newRow("service and keeper killed, long program, SQLite") << false << false;
        QTest::newRow("service and keeper killed, long program, PostgreSQL") << true << false;
    }

    void unfinishedRunRunsAgain()
    {
        QFETCH(bool, postgres);
        QFETCH(bool, wholeTree);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("unfinished%1").arg(++cell);
        QVERIFY2(postgres ? makePostgresPlant(plant, connection, &why) : makePlant(plant, connection, &why),
                 qPrintable(why));
        const QString parent = parentMark(plant.out);
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("started"), parent + goThenDone(plant.out)), 1,
                                false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        qint64 program = 0;
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("parent-1-*")).size() == 1, 30000);
            const QString parentFile
                    = plant.out + QLatin1Char('/') + filesIn(plant.out, QStringLiteral("parent-1-*")).first();
            QFile keeperPid(parentFile);
            QVERIFY(keeperPid.open(QIODevice::ReadOnly));
            const qint64 keeper = keeperPid.readAll().trimmed().toLongLong();
            program = parentFile.section(QLatin1Char('-'), -1).toLongLong();
            QVERIFY(keeper > 1 && keeper != server.processId() && isAlive(program));
            // Held still first, so that none of them sees another end.
            ::kill(pid_t(server.processId()), SIGSTOP);
            ::kill(pid_t(keeper), SIGSTOP);
            if (wholeTree)
                ::kill(-pid_t(program), SIGSTOP);
            ::kill(pid_t(server.processId()), SIGKILL);
            ::kill(pid_t(keeper), SIGKILL);
            if (wholeTree)
                ::kill(-pid_t(program), SIGKILL);
            QVERIFY(server.waitForFinished());
        }
        QTRY_COMPARE_WITH_TIMEOUT(isAlive(program), !wholeTree, 5000);
        QCOMPARE(serviceFlag(plant.db, 1), 0);

        QProcess again;
        QElapsedTimer clock;
        clock.start();
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        const QByteArray back = wholeTree ? QByteArray("tooling request 1 of task 1 given back: its run ended with its "
                                                       "keeper before anyone noted how, as when the service is "
                                                       "killed with all its processes, and nothing shows it finished")
                                          : QByteArray("tooling request 1 of task 1 given back: its run was ended by "
                                                       "the service");
        QTRY_VERIFY2_WITH_TIMEOUT(logText(plant.root).contains(back), logText(plant.root).right(3000).constData(),
                                  60000);
        if (wholeTree) {
            QVERIFY2(clock.elapsed() < 20000,
                     qPrintable(QStringLiteral("given back after %1 ms").arg(clock.elapsed())));
        } else {
            // Waited for within the grace, then ended while it still lived.
            QVERIFY2(clock.elapsed() >= 29000, qPrintable(QStringLiteral("ended after %1 ms").arg(clock.elapsed())));
            QVERIFY(logText(plant.root).contains("left by a stopped service still runs: ending process group"));
            QVERIFY(!isAlive(program));
        }
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("done-1-*")).isEmpty(), 30000);
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(!log.contains("stays taken"), log.right(3000).constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 2);
        QCOMPARE(filesIn(plant.out, QStringLiteral("done-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // A start that finds more left runs than the service may hold files
    // open (a service's usual limit is 1024): each is read and settled all
    // the same, the stopped ones given back, those that ended by themselves
    // kept, and their ledgers and rows go.
    void leftRunsBeyondTheDescriptorLimit()
    {
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("manyleft"), &why), qPrintable(why));
        // The task claims nothing: what is open after the start, the start gave back.
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), QStringLiteral("exit 0;\n"),
                           &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'none'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY KEY,"
                                     " request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255),"
                                     " claimed_at VARCHAR(19))"),
                      &why),
                 qPrintable(why));
        const int runs = 300;
        const QString tmp = plant.root + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(tmp));
        QVERIFY(plant.db.transaction());
        for (int id = 1; id <= runs; ++id) {
            const QString runId = QStringLiteral("0b7e5d6c-1111-4222-8333-%1").arg(id, 12, 10, QLatin1Char('0'));
            QVERIFY2(exec(plant.db,
                          QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 0, "
                                         "'k')")
                                  .arg(id),
                          &why),
                     qPrintable(why));
            QVERIFY2(exec(plant.db,
                          QStringLiteral("INSERT INTO vek_pdt_service_run VALUES ('%1', '%2', 'svc', NULL)")
                                  .arg(runId)
                                  .arg(id),
                          &why),
                     qPrintable(why));
            QFile record(tmp + QLatin1Char('/') + runId + QStringLiteral(".run"));
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(QStringLiteral("{\"files\":[],\"request_id\":%1,\"run_row\":true,\"service_pid\":"
                                        "999999999,\"service_start\":1,\"task_id\":1}")
                                 .arg(id)
                                 .toUtf8());
            // Odd ones were stopped, even ones ended by themselves.
            QByteArray mark(256, '\0');
            const QByteArray end = id % 2 ? QByteArray("stopped\n") : QByteArray("exit 0\n");
            mark.replace(96, end.size(), end);
            mark.replace(160, 3, "go\n");
            QFile ended(record.fileName() + QStringLiteral(".ended"));
            QVERIFY(ended.open(QIODevice::WriteOnly));
            ended.write(mark);
        }
        QVERIFY(plant.db.commit());
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -n 128 && exec \"$0\""),
                                                 plant.root + QStringLiteral("/linux/bin/vekpdtserver")});
        QVERIFY(server.waitForStarted());
        auto count = [&](const QString &iSql) {
            QSqlQuery query(plant.db);
            return query.exec(iSql) && query.next() ? query.value(0).toInt() : -1;
        };
        // Give-backs the start's bound cuts short come back within seconds.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request WHERE "
                                                       "service_flag = 1")),
                                  runs / 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(tmp, QStringLiteral("*.run*")).isEmpty(), 30000);
        QVERIFY(stopServer(server));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request WHERE service_flag = 1 AND "
                                      "id % 2 = 0")),
                 0);
        closePlant(plant);
    }

    // A run whose program stopped its own keeper (SIGSTOP, as a debugger
    // would) and then exited 0: the service continues the keeper before it
    // asks it to stop, so the keeper notes the program's own end and the
    // request stays taken, across a kill -9 and restart as across a stop;
    // and the stop ends within its bound (it waits for the runs once).
    void stoppedKeeperKeepsAFinishedRunDone_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::newRow("kill -9 and restart") << true;
        QTest::newRow("stop") << false;
    }

    void stoppedKeeperKeepsAFinishedRunDone()
    {
        QFETCH(bool, kill);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("stoppedkeeper"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("ran"), QStringLiteral("kill 'STOP', getppid(); "
                                                                                             "exit 0;\n")),
                                1, false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("ran-1-*")).isEmpty(), 30000);
            // The program has stopped its keeper and ended.
            const qint64 program
                    = filesIn(plant.out, QStringLiteral("ran-1-*")).first().section(QLatin1Char('-'), -1).toLongLong();
            const qint64 keeper = keeperNoted(plant.root + QStringLiteral("/tmp"));
            QVERIFY(keeper > 0);
            QTRY_VERIFY_WITH_TIMEOUT(isStopped(keeper) && !isAlive(program), 10000);
            if (kill) {
                server.kill();
                QVERIFY(server.waitForFinished());
            } else {
                // 30 s grace, SIGTERM, SIGKILL 5 s later, the end at most 5 s after.
                QVERIFY2(stopServer(server, 45000), "the stop outlasts its bound");
            }
        }
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 60000);
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(!log.contains("given back"), log.right(3000).constData());
        if (kill)
            QVERIFY2(log.contains("tooling request 1 of task 1 stays taken: its run ended by itself (exit 0)"),
                     log.right(3000).constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // A killed keeper, a program that exits 0 and a child of it that keeps
    // the run's group alive: the service that ends the group (at its stop,
    // or a start after service and keeper were killed together) cannot
    // tell whether the run did its work, so the request stays taken and is
    // named, and never runs twice.
    void killedKeeperWithLingeringChild_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::newRow("keeper killed, then the stop") << false;
        QTest::newRow("service and keeper killed together, then a start") << true;
    }

    void killedKeeperWithLingeringChild()
    {
        QFETCH(bool, withService);
        Plant plant;
        QString why;
        QVERIFY2(makePlant(plant, QStringLiteral("lingering"), &why), qPrintable(why));
        // The keeper is the program's parent; a child that outlives the
        // program holds the group.
        const QString parent
                = parentMark(plant.out)
                  + QStringLiteral("if (fork() == 0) { close STDERR; close STDOUT; sleep 1000 while 1; }\n");
        QVERIFY2(addRequestTask(plant,
                                requestMark(plant.out, QStringLiteral("started"), parent + goThenDone(plant.out)), 1,
                                false, &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("parent-1-*")).size() == 1, 30000);
        QFile keeperPid(plant.out + QLatin1Char('/') + filesIn(plant.out, QStringLiteral("parent-1-*")).first());
        QVERIFY(keeperPid.open(QIODevice::ReadOnly));
        const qint64 keeper = keeperPid.readAll().trimmed().toLongLong();
        QVERIFY(keeper > 1 && keeper != server.processId());
        if (withService) {
            server.kill();
            QVERIFY(server.waitForFinished());
        }
        QVERIFY(::kill(pid_t(keeper), SIGKILL) == 0);
        // The program ends once the service watching it has noted that it
        // outlived its keeper: a program gone before the service saw it
        // live on is one killed with its keeper, and runs again.
        if (!withService)
            QTRY_VERIFY_WITH_TIMEOUT(markSays(plant.root + QStringLiteral("/tmp"), "outlived"), 10000);
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("done-1-*")).isEmpty(), 10000);
        if (withService) {
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 60000);
            QTest::qWait(2500);
        }
        QVERIFY(stopServer(server, 60000));
        // A later start runs nothing again.
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == (withService ? 3 : 2), 60000);
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        const QByteArray log = logText(plant.root);
        QVERIFY2(log.contains("tooling request 1 of task 1 stays taken: the program of its run outlived its keeper"),
                 log.right(3000).constData());
        QVERIFY2(!log.contains("given back"), log.right(3000).constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        closePlant(plant);
    }

    // More matching requests than a claim may take, on PostgreSQL and
    // MariaDB: a task without CAM takes at most 4 at once. The task waits
    // for its runs, and they wait for a go, so the first claim stands alone.
    void claimTakesAtMostItsLimit_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("PostgreSQL") << "postgresql";
        QTest::newRow("MariaDB") << "mariadb";
    }

    void claimTakesAtMostItsLimit()
    {
        QFETCH(QString, backend);
        Plant plant;
        QString why;
        QVERIFY2(makePlantOn(plant, backend, QStringLiteral("claimlimit"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, waitForGo(plant.out), 10, true, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-*")).size() >= 4, 30000);
        QSqlQuery taken(plant.db);
        QVERIFY(taken.exec(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request WHERE service_flag = 0"))
                && taken.next());
        QCOMPARE(taken.value(0).toInt(), 4);
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 4);
        QFile go(plant.out + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-*")).size(), 10, 30000);
        QVERIFY(stopServer(server));
        QMap<int, int> runs;
        for (const QString &name : filesIn(plant.out, QStringLiteral("started-*")))
            ++runs[name.section(QLatin1Char('-'), 1, 1).toInt()];
        QCOMPARE(runs.size(), 10);
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("request %1 ran %2 times").arg(it.key()).arg(it.value())));
        closePlant(plant);
    }

    void textRequestIdsNameTheirRowsOnly_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite") << "sqlite";
        QTest::newRow("PostgreSQL") << "postgresql";
        QTest::newRow("MariaDB") << "mariadb";
    }

    // Requests whose ids are text: one that reads as a number ('007') is
    // claimed as that text, not as 7 (which would be refused, match
    // nothing, or also match '7'), and so are ids with a quote or a
    // backslash; each runs once, and one whose run never starts goes back.
    void textRequestIdsNameTheirRowsOnly()
    {
        QFETCH(QString, backend);
        Plant plant;
        QString why;
        QVERIFY2(makePlantOn(plant, backend, QStringLiteral("textids"), &why), qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("DROP TABLE mes_prod_tooling_request"), &why), qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("CREATE TABLE mes_prod_tooling_request (id VARCHAR(20) PRIMARY KEY, service_flag"
                                     " INTEGER, kind VARCHAR(8), request_data TEXT)"),
                      &why),
                 qPrintable(why));
        // The id's bytes in hexadecimal name the mark.
        const QString mark = QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                                            "my $id = decode_json(<$in>)->{tooling_request_data}{id};\n"
                                            "utf8::encode($id); my $hex = unpack('H*', $id);\n"
                                            "open(my $o, '>', \"%1/ran-$hex-$$\") or die; close $o;\n")
                                     .arg(plant.out);
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        // Task 2's script has a type no runner stands for: its runs never start.
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), mark, &why), qPrintable(why));
        QVERIFY2(addScript(plant, 2, QStringLiteral("bad.pl"), QStringLiteral("PY"), mark, &why), qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"), interval,
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 2, QStringLiteral("bad.pl"), QStringLiteral("tooling_request"), interval,
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'b'\"}"), &why),
                 qPrintable(why));
        const QList<QPair<QString, QString>> requests {
                {QStringLiteral("007"), QStringLiteral("k")},     {QStringLiteral("7"), QStringLiteral("x")},
                {QStringLiteral("O'Brien"), QStringLiteral("k")}, {QStringLiteral("a\\b"), QStringLiteral("k")},
                {QStringLiteral("010"), QStringLiteral("b")},     {QStringLiteral("10"), QStringLiteral("x")}};
        QSqlQuery insert(plant.db);
        QVERIFY(insert.prepare(
                QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (?, 1, ?)")));
        for (const auto &request : requests) {
            insert.bindValue(0, request.first);
            insert.bindValue(1, request.second);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        insert = QSqlQuery();
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        const auto ran = [&](const QString &iId) {
            return filesIn(plant.out, QStringLiteral("ran-%1-*").arg(QString::fromLatin1(iId.toUtf8().toHex()))).size();
        };
        const auto settled = [&]() {
            return ran(QStringLiteral("007")) && ran(QStringLiteral("O'Brien")) && ran(QStringLiteral("a\\b"))
                   && logText(plant.root).contains("tooling request 010 of task 2 given back");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), logText(plant.root).right(3000).constData(), 30000);
        // Time for a request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(server));
        const QByteArray log = logText(plant.root);
        QVERIFY2(!log.contains("claim tooling requests of task"), log.right(3000).constData());
        QSqlQuery flags(plant.db);
        QVERIFY(flags.exec(QStringLiteral("SELECT id, service_flag FROM mes_prod_tooling_request")));
        QMap<QString, int> flag;
        while (flags.next())
            flag.insert(flags.value(0).toString(), flags.value(1).toInt());
        for (const auto &request : requests) {
            const bool runs = request.second == QLatin1String("k");
            QCOMPARE(ran(request.first), runs ? 1 : 0);
            QCOMPARE(flag.value(request.first), runs ? 0 : 1);
        }
        flags = QSqlQuery();
        closePlant(plant);
    }

    // MariaDB's SERIAL is BIGINT UNSIGNED: ids past the signed range are
    // claimed as the numbers they are, each once.
    void unsignedRequestIdsPastTheSignedRange()
    {
        Plant plant;
        QString why;
        QVERIFY2(makeMariadbPlant(plant, QStringLiteral("unsignedids"), &why), qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("DROP TABLE mes_prod_tooling_request"), &why), qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("CREATE TABLE mes_prod_tooling_request (id BIGINT UNSIGNED PRIMARY KEY,"
                                     " service_flag INTEGER, kind VARCHAR(8), request_data TEXT)"),
                      &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES"
                                     " (5, 1, 'k'), (9223372036854775808, 1, 'k'), (18446744073709551615, 1, 'k'),"
                                     " (9223372036854775807, 1, 'x')"),
                      &why),
                 qPrintable(why));
        QVERIFY2(addScript(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"),
                           QStringLiteral("open(my $o, '>', '%1/ran-' . $$) or die; close $o;\n").arg(plant.out), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                         QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), &why),
                 qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        const auto open = [&]() {
            QSqlQuery query(plant.db);
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM mes_prod_tooling_request WHERE service_flag = 1"))
                                   && query.next()
                           ? query.value(0).toInt()
                           : -1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(open() == 1, logText(plant.root).right(3000).constData(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("ran-*")).size(), 3, 30000);
        // Time for a request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("ran-*")).size(), 3);
        QSqlQuery left(plant.db);
        QVERIFY(left.exec(QStringLiteral("SELECT id FROM mes_prod_tooling_request WHERE service_flag = 1")));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toString(), QStringLiteral("9223372036854775807"));
        left = QSqlQuery();
        QVERIFY2(!logText(plant.root).contains("claim tooling requests of task"),
                 logText(plant.root).right(3000).constData());
        closePlant(plant);
    }

    // Another session holds the service's row locked on PostgreSQL while
    // the service starts: the registration gives up within its statement
    // bound and the service exits 1, naming the cause; a SIGTERM during
    // that wait ends the start (exit 0) without loading a task.
    void startBoundedOnLockedServiceRow_data()
    {
        QTest::addColumn<bool>("terminate");
        QTest::newRow("gives up") << false;
        QTest::newRow("SIGTERM while it waits") << true;
    }

    void startBoundedOnLockedServiceRow()
    {
        QFETCH(bool, terminate);
        Plant plant;
        QString why;
        QVERIFY2(makePostgresPlant(plant, QStringLiteral("lockedrow"), &why), qPrintable(why));
        QVERIFY2(addClaimAndTickTasks(plant, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        {
            QSqlDatabase locker = otherSession(plant, QStringLiteral("rowlocker"));
            QVERIFY(locker.isOpen());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN")));
            QVERIFY(lock.exec(QStringLiteral("SELECT id FROM mes_pdt_service WHERE id = 1 FOR UPDATE")));

            QProcess server;
            startServer(server, plant.root);
            QVERIFY(server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("init service info."), 20000);
            if (terminate) {
                // Once the registration waits for the row.
                QTRY_VERIFY_WITH_TIMEOUT(lockWaits(plant.db) > 0, 20000);
                ::kill(pid_t(server.processId()), SIGTERM);
            }
            // Far less than the lock is held: it is held until the service ended.
            QVERIFY2(server.waitForFinished(30000), "the start waits on the locked row");
            QCOMPARE(server.exitStatus(), QProcess::NormalExit);
            QCOMPARE(server.exitCode(), terminate ? 0 : 1);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            lock = QSqlQuery();
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rowlocker"));
        const QByteArray log = logText(plant.root);
        QVERIFY2(log.contains("save service info failed!: ") && log.contains("lock timeout"),
                 log.right(2000).constData());
        QVERIFY(!log.contains("start load task"));
        QCOMPARE(log.contains("the service stops while it starts: no task is loaded"), terminate);
        QVERIFY(filesIn(plant.out, QStringLiteral("tick-*")).isEmpty());
        closePlant(plant);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerFaults)
#include "tst_vekpdtserverfaults.moc"
