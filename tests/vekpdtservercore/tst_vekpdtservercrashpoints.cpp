#include "vekservicefixture.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace VekServiceFixture;

// Every row of the recovery table, walked the way faults meet it: the
// test-only builds of the service and its keeper (the same sources, with
// the crash points compiled in) kill themselves at each named step of a
// run's ledger, and the test kills, stops, locks and drops around them, while
// tooling requests flow, on SQLite, PostgreSQL and MariaDB, with one service
// and with a second one on the same database. After a restart each request is
// done exactly once or still open; "kept taken and named" only in the
// scenarios whose rows stay ambiguous by design (allowsNamed below):
//
// - "keeper killed", "... the next start killed as it keeps": the program
//   outlived its keeper and ended unseen (the second one: while a start
//   waited for it, which was killed before the request was settled; the
//   start after it must decide the same);
// - "table dropped": the run table was dropped while the service was down,
//   so the rows that said whose the requests were are gone.
//
// Where a program may have been ended before it finished, it runs once more
// after the restart: that is the one done run these cells count.
class tst_VekPdtServerCrashPoints : public QObject
{
    Q_OBJECT

private:
    static constexpr int kRequests = 8;
    // The test-only service's stop and start grace, instead of 30 s.
    static constexpr int kGraceMs = 5000;
    // The recovery table's rows some cell walked (from the services' logs).
    QSet<int> rowsWalked;

    struct Scenario
    {
        //! The crash point the service is started with, if any.
        const char *step;
        //! Runs hold (a long program) while OUT/hold exists.
        bool hold;
        //! Task 2's script has a runner from the start (else its runs cannot
        //! start and give their requests back at once).
        bool task2Works;
        //! The rows it walks stay ambiguous by design: a request may stay taken
        //! unrun, named.
        bool allowsNamed;
        bool postgresOnly;
    };

    static QMap<QString, Scenario> scenarios()
    {
        QMap<QString, Scenario> all;
        for (const char *step :
             {"service-claim-prepared", "service-claim-committed", "service-go-sent", "service-run-ended",
              "service-give-back", "service-give-back-committed", "service-kept", "service-settled",
              "keeper-group-noted", "keeper-released", "keeper-program-ended"})
            all.insert(QLatin1String(step), {step, false, false, false, false});
        all.insert(QStringLiteral("owed: a give-back cut by a kill while the database is locked"),
                   {"", true, true, false, false});
        all.insert(QStringLiteral("in flight: a give-back killed as it waits for the locked database"),
                   {"", true, true, false, false});
        all.insert(QStringLiteral("long run, stop"), {"", true, true, false, false});
        all.insert(QStringLiteral("long run, service killed: the start's grace runs out"),
                   {"", true, true, false, false});
        all.insert(QStringLiteral("long run, service and keepers killed"), {"", true, true, false, false});
        all.insert(QStringLiteral("long run, whole tree killed"), {"", true, true, false, false});
        all.insert(QStringLiteral("long run, whole tree killed, earlier keepers' stop notes"),
                   {"", true, true, false, false});
        all.insert(QStringLiteral("long run, service and keepers killed, the next start killed as it keeps"),
                   {"", true, true, true, false});
        all.insert(QStringLiteral("keeper killed"), {"", true, true, true, false});
        all.insert(QStringLiteral("table dropped"), {"service-claim-committed", false, false, true, false});
        all.insert(QStringLiteral("table locked at the start"), {"service-claim-committed", false, false, false, true});
        return all;
    }

    // Perl: marks "started-<request id>-<pid>" holding its keeper's pid,
    // waits while OUT/hold exists, marks "done-<request id>-<pid>", exits 0.
    static QString doneMark(const QString &iOut)
    {
        return QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                              "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                              "open(my $s, '>', \"%1/started-$id-$$\") or die; print $s getppid(); close $s;\n"
                              "select(undef, undef, undef, 0.1) while -e '%1/hold';\n"
                              "open(my $o, '>', \"%1/done-$id-$$\") or die; close $o;\n"
                              "select(undef, undef, undef, 0.2); exit 0;\n")
                .arg(iOut);
    }

    // The test-only programs in place of the shipped ones.
    static bool useCrashBuilds(const QString &iRoot, QString *oWhy)
    {
        const QString bin = iRoot + QStringLiteral("/linux/bin/");
        for (const char *name : {"vekpdtserver", "vekpdtkeeper"}) {
            const QString from = QStringLiteral(VEK_CRASH_BIN_DIR "/") + QLatin1String(name)
                                 + QStringLiteral("-crashpoints");
            QFile::remove(bin + QLatin1String(name));
            if (!QFile::copy(from, bin + QLatin1String(name))) {
                *oWhy = QStringLiteral("cannot copy %1").arg(from);
                return false;
            }
        }
        return true;
    }

    // Task 1 runs requests of kind 'k', task 2 those of kind 'b' (with a
    // script type no runner stands for unless iTask2Works: each run then
    // gives its request back), task 3 is a "crontab" task; all once a second.
    static bool setUpTasks(Plant &ioPlant, bool iTask2Works, QString *oWhy)
    {
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        if (!addScript(ioPlant, 1, QStringLiteral("done.pl"), QStringLiteral("PERL"), doneMark(ioPlant.out), oWhy)
            || !addScript(ioPlant, 2, QStringLiteral("bad.pl"),
                          iTask2Works ? QStringLiteral("PERL") : QStringLiteral("PY"), doneMark(ioPlant.out), oWhy)
            || !addScript(ioPlant, 3, QStringLiteral("tick.pl"), QStringLiteral("PERL"), QStringLiteral("exit 0;\n"),
                          oWhy)
            || !addTask(ioPlant, 1, QStringLiteral("done.pl"), QStringLiteral("tooling_request"), interval,
                        QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), oWhy)
            || !addTask(ioPlant, 2, QStringLiteral("bad.pl"), QStringLiteral("tooling_request"), interval,
                        QStringLiteral("{\"request_filter_sql\": \"kind = 'b'\"}"), oWhy)
            || !addTask(ioPlant, 3, QStringLiteral("tick.pl"), QStringLiteral("crontab"), interval, QString(), oWhy))
            return false;
        for (int id = 1; id <= kRequests; ++id) {
            if (!exec(ioPlant.db,
                      QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 1, '%2')")
                              .arg(id)
                              .arg(id % 4 == 0 ? QLatin1Char('b') : QLatin1Char('k')),
                      oWhy))
                return false;
        }
        return true;
    }

    // Whether a log line names request iId as kept taken unsure of its run,
    // or left (a run that ended by itself keeps its request taken, done).
    static bool named(const QByteArray &iLog, int iId)
    {
        const QRegularExpression line(
                QStringLiteral("tooling request %1 of task \\d+ (stays taken: (?!its run ended by "
                               "itself)|is left as it is|not given back)")
                        .arg(iId));
        return line.match(QString::fromUtf8(iLog)).hasMatch();
    }

    static int doneCount(const Plant &iPlant, int iId)
    {
        return filesIn(iPlant.out, QStringLiteral("done-%1-*").arg(iId)).size();
    }

    static bool settled(const Plant &iPlant, const QByteArray &iLog)
    {
        for (int id = 1; id <= kRequests; ++id) {
            if (doneCount(iPlant, id) == 0 && !named(iLog, id))
                return false;
        }
        return true;
    }

    static qint64 parentOf(qint64 iPid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(iPid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }

    // The runs of the service iService (by its keepers' parent): request
    // id, program pid and keeper pid of each started one.
    struct Started
    {
        int request = 0;
        qint64 program = 0;
        qint64 keeper = 0;
    };
    static QList<Started> startedBy(const Plant &iPlant, qint64 iService)
    {
        QList<Started> runs;
        for (const QString &name : filesIn(iPlant.out, QStringLiteral("started-*"))) {
            QFile file(iPlant.out + QLatin1Char('/') + name);
            Started run;
            run.request = name.section(QLatin1Char('-'), 1, 1).toInt();
            run.program = name.section(QLatin1Char('-'), 2, 2).toLongLong();
            run.keeper = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
            if (run.keeper > 0 && parentOf(run.keeper) == iService && ::kill(pid_t(run.program), 0) == 0)
                runs << run;
        }
        return runs;
    }

    // When process iPid started (clock ticks after boot); 0 when there is none.
    static qint64 startTime(qint64 iPid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(iPid));
        if (iPid <= 0 || !stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
    }

    // The keepers and the programs (each its group's first process) that
    // the end marks of ROOT/tmp name and that still live as noted there.
    struct Tree
    {
        QList<qint64> keepers;
        QList<qint64> groups;
    };
    static Tree liveTree(const QString &iRoot)
    {
        Tree tree;
        const QString tmp = iRoot + QStringLiteral("/tmp/");
        for (const QString &name : filesIn(tmp, QStringLiteral("*.run.ended"))) {
            QFile mark(tmp + name);
            if (!mark.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> words = mark.read(96).replace('\0', ' ').simplified().split(' ');
            if (words.size() < 5 || words.at(0) != "run")
                continue;
            if (startTime(words.at(3).toLongLong()) == words.at(4).toLongLong())
                tree.keepers << words.at(3).toLongLong();
            if (startTime(words.at(1).toLongLong()) == words.at(2).toLongLong())
                tree.groups << words.at(1).toLongLong();
        }
        return tree;
    }

    // Whether an end mark in ROOT/tmp holds the note iNote.
    static bool markSays(const QString &iRoot, const QByteArray &iNote)
    {
        const QString tmp = iRoot + QStringLiteral("/tmp/");
        for (const QString &name : filesIn(tmp, QStringLiteral("*.run.ended"))) {
            QFile mark(tmp + name);
            if (mark.open(QIODevice::ReadOnly) && mark.readAll().contains(iNote + '\n'))
                return true;
        }
        return false;
    }

    // Notes "stopped" alone as the end of every run in ROOT/tmp whose
    // program went; how many.
    static int noteEarlierKeepersStop(const QString &iRoot)
    {
        int noted = 0;
        const QString tmp = iRoot + QStringLiteral("/tmp/");
        for (const QString &name : filesIn(tmp, QStringLiteral("*.run.ended"))) {
            QFile mark(tmp + name);
            if (!mark.open(QIODevice::ReadWrite) || !mark.readAll().contains("go\n"))
                continue;
            const QByteArray end = QByteArray("stopped\n").leftJustified(32, '\0');
            noted += mark.seek(96) && mark.write(end) == end.size();
        }
        return noted;
    }

    void collectRows(const QByteArray &iLog)
    {
        static const QRegularExpression row(QStringLiteral("recovery table row (\\d+)"));
        auto it = row.globalMatch(QString::fromUtf8(iLog));
        while (it.hasNext())
            rowsWalked.insert(it.next().captured(1).toInt());
    }

    // How often iLog names row iRow of the recovery table for a run.
    static int rowNamed(const QByteArray &iLog, int iRow)
    {
        const QByteArray row = "recovery table row " + QByteArray::number(iRow);
        int count = 0;
        for (int at = iLog.indexOf(row); at >= 0; at = iLog.indexOf(row, at + row.size())) {
            const char next = iLog.size() > at + row.size() ? iLog.at(at + row.size()) : ' ';
            count += next < '0' || next > '9';
        }
        return count;
    }

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("twoServices");
        const QMap<QString, Scenario> all = scenarios();
        const QList<QPair<QString, QString>> backends {{QStringLiteral("sqlite"), QStringLiteral("SQLite")},
                                                       {QStringLiteral("postgresql"), QStringLiteral("PostgreSQL")},
                                                       {QStringLiteral("mariadb"), QStringLiteral("MariaDB")}};
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            for (const auto &backend : backends) {
                if (it.value().postgresOnly && backend.first != QLatin1String("postgresql"))
                    continue;
                for (const bool two : {false, true}) {
                    QTest::newRow(qPrintable(
                            QStringLiteral("%1 %2 %3")
                                    .arg(it.key(), backend.second,
                                         two ? QStringLiteral("two services") : QStringLiteral("one service"))))
                            << it.key() << backend.first << two;
                }
            }
        }
    }

    void walk()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, backend);
        QFETCH(bool, twoServices);
        // PostgreSQL and MariaDB lock rows; SQLite the whole file.
        const bool rowLocks = backend != QLatin1String("sqlite");
        const Scenario how = scenarios().value(scenario);
        const QString step = QLatin1String(how.step);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("crash%1").arg(++cell);
        QVERIFY2(makePlantOn(plant, backend, connection, &why), qPrintable(why));
        QVERIFY2(useCrashBuilds(plant.root, &why), qPrintable(why));
        QVERIFY2(setUpTasks(plant, how.task2Works, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 5));
        const QString otherRoot = plant.dir.filePath(QStringLiteral("other"));
        if (twoServices) {
            QVERIFY2(makeRoot(otherRoot, QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
            QVERIFY(writeConfig(otherRoot, plant.params, QStringLiteral("svc"), 5));
        }
        auto logs = [&]() -> QByteArray { return logText(plant.root) + (twoServices ? logText(otherRoot) : QByteArray()); };
        const QString hold = plant.out + QStringLiteral("/hold");
        auto setHold = [&](bool iOn) {
            if (!iOn) {
                QFile::remove(hold);
                return;
            }
            QFile file(hold);
            file.open(QIODevice::WriteOnly);
        };
        setHold(how.hold);
        const QVariantMap grace {{QStringLiteral("VEK_PDTSERVER_GRACE_MS"), QString::number(kGraceMs)}};
        QVariantMap crashEnv = grace;
        if (!step.isEmpty())
            crashEnv.insert(QStringLiteral("VEK_PDTSERVER_CRASH_AT"), step);

        QProcess crashing;
        startServer(crashing, plant.root, crashEnv);
        QVERIFY(crashing.waitForStarted());
        const qint64 service = crashing.processId();
        auto ownRuns = [&](int iTask) {
            QList<Started> runs;
            for (const Started &run : startedBy(plant, service)) {
                if (iTask == 0 || (run.request % 4 == 0) == (iTask == 2))
                    runs << run;
            }
            return runs;
        };
        // Where runs hold, the second service comes once the first holds
        // some of them: it would else take them all.
        if (how.hold)
            QTRY_VERIFY_WITH_TIMEOUT(!ownRuns(0).isEmpty(), 30000);
        QProcess other;
        if (twoServices) {
            startServer(other, otherRoot);
            QVERIFY(other.waitForStarted());
            // It is there, its run table made, before anything befalls the
            // first: a table dropped while it still starts would be made
            // again by it, and the first's restart could not tell.
            QTRY_VERIFY_WITH_TIMEOUT(logText(otherRoot).contains("load task 1 finish."), 60000);
        }
        // The service's own log, its lines of this start on.
        auto serviceLog = [&]() { return logText(plant.root); };
        bool restartedAlready = false;

        if (step.startsWith(QLatin1String("service"))) {
            // A service step ends the service; a give-back comes at the
            // first run of task 2, a settlement at any run's end. It may
            // have ended already, while the second service started.
            QVERIFY2(crashing.state() == QProcess::NotRunning || crashing.waitForFinished(30000),
                     qPrintable(step + QStringLiteral(" was never reached")));
            QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
        } else if (step.startsWith(QLatin1String("keeper"))) {
            // A keeper step ends keepers, and the service is killed a
            // little later; it names each keeper that ended under it.
            const QByteArray said = step == QLatin1String("keeper-group-noted")
                                            ? QByteArray("its keeper ended before the program started")
                                            : QByteArray("was ended (signal 9)");
            QTRY_VERIFY2_WITH_TIMEOUT(serviceLog().contains(said),
                                      qPrintable(step + QStringLiteral(" was never reached")), 30000);
            QTest::qWait(1000);
            crashing.kill();
            QVERIFY(crashing.waitForFinished());
        } else if (scenario.startsWith(QLatin1String("owed")) || scenario.startsWith(QLatin1String("in flight"))) {
            const Started run = ownRuns(0).first();
            QSqlDatabase locker = QSqlDatabase::cloneDatabase(plant.db, QStringLiteral("locker"));
            QVERIFY(locker.open());
            {
                QSqlQuery lock(locker);
                // SQLite: the write lock; PostgreSQL and MariaDB: the request's row.
                QVERIFY(lock.exec(rowLocks ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
                if (rowLocks)
                    QVERIFY(lock.exec(QStringLiteral("SELECT id FROM mes_prod_tooling_request WHERE id = %1 FOR UPDATE")
                                              .arg(run.request)));
                // Ended from outside: its keeper notes it stopped, and the
                // service gives the request back, or tries to.
                ::kill(pid_t(run.keeper), SIGTERM);
                ::kill(-pid_t(run.program), SIGTERM);
                const QByteArray failed = QStringLiteral("give back tooling request %1 of task %2 failed")
                                                  .arg(run.request)
                                                  .arg(run.request % 4 == 0 ? 2 : 1)
                                                  .toUtf8();
                if (scenario.startsWith(QLatin1String("owed"))) {
                    QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains(failed), 40000);
                } else {
                    // Held still as soon as the give-back is under way: its
                    // transaction waits for the lock this session holds.
                    QTRY_VERIFY_WITH_TIMEOUT(markSays(plant.root, "giveback"), 40000);
                    ::kill(pid_t(service), SIGSTOP);
                    QVERIFY2(markSays(plant.root, "giveback") && !serviceLog().contains(failed),
                             "the give-back was over before the kill");
                }
                crashing.kill();
                QVERIFY(crashing.waitForFinished());
                lock.exec(QStringLiteral("ROLLBACK"));
            }
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
            setHold(false);
        } else if (scenario == QLatin1String("long run, stop")) {
            QTRY_VERIFY_WITH_TIMEOUT(!ownRuns(0).isEmpty(), 30000);
            ::kill(pid_t(service), SIGTERM);
            QVERIFY2(crashing.waitForFinished(30000), "the stop outlasts its bound");
            QCOMPARE(crashing.exitCode(), 0);
            setHold(false);
        } else if (scenario.startsWith(QLatin1String("long run"))) {
            QTRY_VERIFY_WITH_TIMEOUT(!ownRuns(0).isEmpty(), 30000);
            // Held still first, so that none of them sees another go, and
            // so that the service starts no run the tree below misses.
            ::kill(pid_t(service), SIGSTOP);
            const Tree tree = liveTree(plant.root);
            const bool keepers = scenario.contains(QLatin1String("keepers"));
            const bool whole = scenario.contains(QLatin1String("whole tree"));
            if (keepers || whole) {
                for (const qint64 keeper : tree.keepers)
                    ::kill(pid_t(keeper), SIGSTOP);
            }
            if (whole) {
                for (const qint64 group : tree.groups)
                    ::kill(-pid_t(group), SIGSTOP);
            }
            ::kill(pid_t(service), SIGKILL);
            if (keepers || whole) {
                for (const qint64 keeper : tree.keepers)
                    ::kill(pid_t(keeper), SIGKILL);
            }
            if (whole) {
                for (const qint64 group : tree.groups)
                    ::kill(-pid_t(group), SIGKILL);
            }
            QVERIFY(crashing.waitForFinished());
            // As a keeper of an earlier version noted the stop that cut its
            // program (or came while it ran): "stopped" alone.
            if (scenario.contains(QLatin1String("earlier keepers")))
                QVERIFY(noteEarlierKeepersStop(plant.root) > 0);
        } else if (scenario == QLatin1String("keeper killed")) {
            QTRY_VERIFY_WITH_TIMEOUT(!ownRuns(1).isEmpty(), 30000);
            const Started run = ownRuns(1).first();
            ::kill(pid_t(run.keeper), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains("was ended (signal 9)"), 10000);
            // The program ends once the service has noted that it lived on.
            QTRY_VERIFY_WITH_TIMEOUT(markSays(plant.root, "outlived"), 10000);
            setHold(false);
            const QByteArray line = QStringLiteral("tooling request %1 of task 1 stays taken: the program of its run "
                                                   "outlived its keeper")
                                            .arg(run.request)
                                            .toUtf8();
            QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains(line), 20000);
            QVERIFY(stopServer(crashing));
        }
        // Only the start that makes the table anew can tell that the rows
        // of its left runs went with it: the second service, whose next
        // claim would make it first, is stopped (its own runs settled) and
        // comes back once the restart has made it.
        bool otherStopped = false;
        if (scenario == QLatin1String("table dropped")) {
            if (twoServices) {
                QVERIFY2(stopServer(other, 60000), "the second service did not stop cleanly");
                otherStopped = true;
            }
            QVERIFY2(exec(plant.db, QStringLiteral("DROP TABLE vek_pdt_service_run"), &why), qPrintable(why));
        }
        // Task 2 works from now on.
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_script SET type = 'PERL' WHERE id = 2"), &why),
                 qPrintable(why));
        if (scenario.endsWith(QLatin1String("the next start killed as it keeps"))) {
            // The programs live on without their keepers and end while a
            // start waits for them; it is killed as it keeps the first.
            // The start looks at the left runs one at a time and notes of
            // each program living without its keeper that it outlived it; a
            // program that ends before its run was looked at leaves nothing
            // that shows it did (row 17, given back by design). So they end
            // only once the start has looked at every left run: only then
            // does it name the row of the runs it waits for (row 2). Its
            // grace is the service's own: the wait ends when they do, and
            // a loaded machine may take seconds for that.
            QVariantMap keptEnv;
            keptEnv.insert(QStringLiteral("VEK_PDTSERVER_CRASH_AT"), QStringLiteral("service-kept"));
            const int waitedFor = rowNamed(serviceLog(), 2);
            QProcess killed;
            startServer(killed, plant.root, keptEnv);
            QVERIFY(killed.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(rowNamed(serviceLog(), 2) > waitedFor, 60000);
            QVERIFY(serviceLog().contains("left by a stopped service still runs: waiting"));
            setHold(false);
            QVERIFY2(killed.waitForFinished(30000), "service-kept was never reached");
            QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
        }
        const int loadsBefore = serviceLog().count("load task 1 finish.");
        QProcess again;
        if (scenario == QLatin1String("table locked at the start")) {
            // The start cannot read the run table: the left runs' ledgers
            // stay, and a later start settles them.
            QSqlDatabase locker = QSqlDatabase::cloneDatabase(plant.db, QStringLiteral("tablelock"));
            QVERIFY(locker.open());
            {
                QSqlQuery lock(locker);
                QVERIFY(lock.exec(QStringLiteral("BEGIN")));
                QVERIFY(lock.exec(QStringLiteral("LOCK TABLE vek_pdt_service_run IN ACCESS EXCLUSIVE MODE")));
                startServer(again, plant.root, grace);
                QVERIFY(again.waitForStarted());
                QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains("left as it is: the run table cannot be read now"),
                                         60000);
                QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            }
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("tablelock"));
            QTRY_VERIFY_WITH_TIMEOUT(serviceLog().count("load task 1 finish.") > loadsBefore, 30000);
            QVERIFY(stopServer(again));
            restartedAlready = true;
        }
        startServer(again, plant.root, grace);
        QVERIFY(again.waitForStarted());
        // The left runs were settled by this start, after it ended those
        // still held or found them over; it loads its tasks after that.
        // Requests done before it started are no sign of that.
        QTRY_VERIFY_WITH_TIMEOUT(serviceLog().count("load task 1 finish.") > loadsBefore + int(restartedAlready),
                                 60000);
        if (otherStopped) {
            startServer(other, otherRoot);
            QVERIFY(other.waitForStarted());
        }
        setHold(false);
        // Each request: how often it ran, its flag, whether a log names it.
        auto state = [&]() {
            const QByteArray log = logs();
            QStringList requests;
            for (int id = 1; id <= kRequests; ++id)
                requests << QStringLiteral("%1: done %2, flag %3%4")
                                    .arg(id)
                                    .arg(doneCount(plant, id))
                                    .arg(serviceFlag(plant.db, id))
                                    .arg(named(log, id) ? QStringLiteral(", named") : QString());
            return requests.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(plant, logs()), qPrintable(state()), 90000);
        // Time for a request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        if (twoServices)
            QVERIFY(stopServer(other, 60000));

        const QByteArray log = logs();
        collectRows(log);
        for (int id = 1; id <= kRequests; ++id) {
            const int done = doneCount(plant, id);
            const int flag = serviceFlag(plant.db, id);
            const bool isNamed = named(log, id);
            const QString what = QStringLiteral("request %1: %2").arg(id).arg(state());
            QVERIFY2(done <= 1, qPrintable(QStringLiteral("ran more than once; ") + what));
            QVERIFY2(flag != 1 || done == 0, qPrintable(QStringLiteral("ran and is open again; ") + what));
            QVERIFY2(done == 1 || flag == 1 || (isNamed && how.allowsNamed),
                     qPrintable(QStringLiteral("taken and not done; ") + what));
            QVERIFY2(!isNamed || how.allowsNamed,
                     qPrintable(QStringLiteral("named where nothing is ambiguous; ") + what));
        }
        closePlant(plant);
    }

    // Together the cells walk every row of the recovery table.
    void everyRowWalked()
    {
        for (int row = 1; row <= 18; ++row)
            QVERIFY2(rowsWalked.contains(row),
                     qPrintable(QStringLiteral("row %1 of the recovery table was never walked "
                                               "(walked: %2)")
                                        .arg(row)
                                        .arg(QStringList([&] {
                                                 QStringList rows;
                                                 for (int walked : rowsWalked)
                                                     rows << QString::number(walked);
                                                 return rows;
                                             }())
                                                     .join(QLatin1Char(',')))));
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerCrashPoints)
#include "tst_vekpdtservercrashpoints.moc"
