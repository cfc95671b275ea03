#include "vekservicefixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace VekServiceFixture;

// Every named step of a run's ledger, walked the way a crash would meet it:
// the test-only builds of the service and its keeper (the same sources,
// with the crash points compiled in) kill themselves at the step the
// environment names, while tooling requests flow, on SQLite and on
// PostgreSQL, with one service and with a second one on the same database.
// After a restart each request must have run at most once, and one that
// did not run is still open or kept taken and named in a log.
class tst_VekPdtServerCrashPoints : public QObject
{
    Q_OBJECT

private:
    static constexpr int kRequests = 8;

    // Perl that marks "done-<request id>-<pid>" in iOut and exits 0.
    static QString doneMark(const QString &iOut)
    {
        return QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                              "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                              "open(my $o, '>', \"%1/done-$id-$$\") or die; close $o;\n"
                              "select(undef, undef, undef, 0.2); exit 0;\n")
                .arg(iOut);
    }

    static int serviceFlag(QSqlDatabase iDb, int iRequest)
    {
        QSqlQuery query(iDb);
        if (!query.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = %1").arg(iRequest))
            || !query.next())
            return -1;
        return query.value(0).toInt();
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

    // Task 1 runs requests of kind 'k'; task 2 those of kind 'b' with a
    // script type no runner stands for (each run gives its request back)
    // until iFixed, when it becomes Perl too.
    static bool setUpTasks(Plant &ioPlant, QString *oWhy)
    {
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        if (!addScript(ioPlant, 1, QStringLiteral("done.pl"), QStringLiteral("PERL"), doneMark(ioPlant.out), oWhy)
            || !addScript(ioPlant, 2, QStringLiteral("bad.pl"), QStringLiteral("PY"), doneMark(ioPlant.out), oWhy)
            || !addTask(ioPlant, 1, QStringLiteral("done.pl"), QStringLiteral("tooling_request"), interval,
                        QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), oWhy)
            || !addTask(ioPlant, 2, QStringLiteral("bad.pl"), QStringLiteral("tooling_request"), interval,
                        QStringLiteral("{\"request_filter_sql\": \"kind = 'b'\"}"), oWhy))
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

    // Whether a log line names request iId as kept taken.
    static bool named(const QByteArray &iLog, int iId)
    {
        const QRegularExpression line(QStringLiteral("tooling request %1 of task \\d+ stays taken").arg(iId));
        return line.match(QString::fromUtf8(iLog)).hasMatch();
    }

    static bool settled(const Plant &iPlant, const QByteArray &iLog)
    {
        for (int id = 1; id <= kRequests; ++id) {
            if (filesIn(iPlant.out, QStringLiteral("done-%1-*").arg(id)).isEmpty() && !named(iLog, id))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("twoServices");
        const char *steps[] = {"service-claim-prepared", "service-claim-committed", "service-claim-noted",
                               "service-go-sent",        "service-run-ended",       "service-give-back",
                               "keeper-group-noted",     "keeper-released",         "keeper-program-ended"};
        for (const char *step : steps) {
            for (const bool postgres : {false, true}) {
                for (const bool two : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                     .arg(QLatin1String(step),
                                                          postgres ? QStringLiteral("PostgreSQL")
                                                                   : QStringLiteral("SQLite"),
                                                          two ? QStringLiteral("two services")
                                                              : QStringLiteral("one service"))))
                            << QString::fromLatin1(step) << postgres << two;
                }
            }
        }
    }

    void walk()
    {
        QFETCH(QString, step);
        QFETCH(bool, postgres);
        QFETCH(bool, twoServices);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("crash%1").arg(++cell);
        QVERIFY2(postgres ? makePostgresPlant(plant, connection, &why) : makePlant(plant, connection, &why),
                 qPrintable(why));
        QVERIFY2(useCrashBuilds(plant.root, &why), qPrintable(why));
        QVERIFY2(setUpTasks(plant, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        const QString otherRoot = plant.dir.filePath(QStringLiteral("other"));
        if (twoServices) {
            QVERIFY2(makeRoot(otherRoot, QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
            QVERIFY(writeConfig(otherRoot, plant.params, QStringLiteral("svc"), 1));
        }
        auto logs = [&]() -> QByteArray { return logText(plant.root) + (twoServices ? logText(otherRoot) : QByteArray()); };

        QProcess crashing;
        startServer(crashing, plant.root, {{QStringLiteral("VEK_PDTSERVER_CRASH_AT"), step}});
        QVERIFY(crashing.waitForStarted());
        QProcess other;
        if (twoServices) {
            startServer(other, otherRoot);
            QVERIFY(other.waitForStarted());
        }
        // A service step ends the service; a keeper step ends keepers, and
        // the service is killed a little later. A give-back comes at the
        // first run of task 2.
        if (step.startsWith(QLatin1String("service"))) {
            QVERIFY2(crashing.waitForFinished(30000), qPrintable(step + QStringLiteral(" was never reached")));
            QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
        } else {
            // The service names each keeper that ended under it.
            const QByteArray said = step == QLatin1String("keeper-group-noted")
                                            ? QByteArray("its keeper ended before the program started")
                                            : QByteArray("was ended (signal 9)");
            QTRY_VERIFY2_WITH_TIMEOUT(logText(plant.root).contains(said),
                                      qPrintable(step + QStringLiteral(" was never reached")), 30000);
            QTest::qWait(1000);
            crashing.kill();
            QVERIFY(crashing.waitForFinished());
        }
        // Task 2 works from now on.
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_script SET type = 'PERL' WHERE id = 2"), &why),
                 qPrintable(why));
        QProcess again;
        startServer(again, plant.root);
        QVERIFY(again.waitForStarted());
        // Each request: how often it ran, its flag, whether a log names it.
        auto state = [&]() {
            const QByteArray log = logs();
            QStringList requests;
            for (int id = 1; id <= kRequests; ++id)
                requests << QStringLiteral("%1: ran %2, flag %3%4")
                                    .arg(id)
                                    .arg(filesIn(plant.out, QStringLiteral("done-%1-*").arg(id)).size())
                                    .arg(serviceFlag(plant.db, id))
                                    .arg(named(log, id) ? QStringLiteral(", named") : QString());
            return requests.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(plant, logs()), qPrintable(state()), 60000);
        // Time for a request to run twice, if it were to.
        QTest::qWait(2500);
        QVERIFY(stopServer(again));
        if (twoServices)
            QVERIFY(stopServer(other));

        const QByteArray log = logs();
        for (int id = 1; id <= kRequests; ++id) {
            const int done = filesIn(plant.out, QStringLiteral("done-%1-*").arg(id)).size();
            const int flag = serviceFlag(plant.db, id);
            const bool isNamed = named(log, id);
            QVERIFY2(done <= 1, qPrintable(QStringLiteral("request %1 ran %2 times").arg(id).arg(done)));
            QVERIFY2(flag != 1 || done == 0, qPrintable(QStringLiteral("request %1 ran and is open again").arg(id)));
            QVERIFY2(done == 1 || flag == 1 || isNamed,
                     qPrintable(QStringLiteral("request %1 is taken, unrun and unnamed").arg(id)));
        }
        closePlant(plant);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerCrashPoints)
#include "tst_vekpdtservercrashpoints.moc"
