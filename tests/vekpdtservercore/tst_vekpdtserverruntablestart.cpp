#include "vekservicefixture.h"
#include "vektestservers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace VekServiceFixture;

// The run table as the real service meets it at a start: rows whose runs
// lost their records (ROOT/tmp did not persist), records that cannot be
// read, and a database user granted too little on the table. A request
// whose run nobody can tell about stays taken and is named, once at each
// start, with what to do; the log names the run table's own error and
// where to look.
class tst_VekPdtServerRunTableStart : public QObject
{
    Q_OBJECT

private:
    static int count(QSqlDatabase iDb, const QString &iSql)
    {
        QSqlQuery query(iDb);
        return query.exec(iSql) && query.next() ? query.value(0).toInt() : -1;
    }

    static int serviceFlag(QSqlDatabase iDb, int iRequest)
    {
        return count(iDb,
                     QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = %1").arg(iRequest));
    }

    static QString runId(int iRun)
    {
        return QStringLiteral("0b7e5d6c-2222-4333-8444-%1").arg(iRun, 12, 10, QLatin1Char('0'));
    }

    // Task 1 runs the requests of kind 'k' once a second: Perl that marks
    // "started-<id>-<pid>" holding its parent's (the keeper's) pid (written
    // aside and renamed, so that it is found whole), waits until OUT/go
    // exists, and marks "done-<id>-<pid>".
    static bool addRequestTask(Plant &ioPlant, QString *oWhy)
    {
        const QString script
                = QStringLiteral("use JSON::PP; open(my $in, '<', $ARGV[0]) or die; local $/;\n"
                                 "my $argv = decode_json(<$in>); my $id = $argv->{tooling_request_data}{id};\n"
                                 "open(my $s, '>', \"%1/.started-$id-$$\") or die; print $s getppid(); close $s;\n"
                                 "rename(\"%1/.started-$id-$$\", \"%1/started-$id-$$\") or die;\n"
                                 "select(undef, undef, undef, 0.1) until -e '%1/go';\n"
                                 "open(my $d, '>', \"%1/done-$id-$$\") or die; close $d; exit 0;\n")
                          .arg(ioPlant.out);
        return addScript(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("PERL"), script, oWhy)
               && addTask(ioPlant, 1, QStringLiteral("rec.pl"), QStringLiteral("tooling_request"),
                          QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}"),
                          QStringLiteral("{\"request_filter_sql\": \"kind = 'k'\"}"), oWhy);
    }

    static bool addRequest(Plant &ioPlant, int iId, int iFlag, QString *oWhy)
    {
        return exec(ioPlant.db,
                    QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, %2, 'k')")
                            .arg(iId)
                            .arg(iFlag),
                    oWhy);
    }

    static bool makeRunTable(Plant &ioPlant, QString *oWhy)
    {
        return exec(ioPlant.db,
                    QStringLiteral("CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY KEY,"
                                   " request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255),"
                                   " claimed_at VARCHAR(19))"),
                    oWhy);
    }

    static bool go(const Plant &iPlant)
    {
        QFile file(iPlant.out + QStringLiteral("/go"));
        return file.open(QIODevice::WriteOnly);
    }

    // A login role on the plant's PostgreSQL database with what the service
    // needs on the plant's tables, and iRunTable on the run table (when
    // not empty).
    static bool grantPlant(Plant &ioPlant, const QString &iRole, const QString &iRunTable, QString *oWhy)
    {
        QStringList statements {
                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'vek-grants'"),
                QStringLiteral("GRANT SELECT, UPDATE ON mes_pdt_service, mes_prod_tooling_request TO %1"),
                QStringLiteral("GRANT SELECT ON mes_pdt_script, mes_pdt_service_script TO %1")};
        if (!iRunTable.isEmpty())
            statements << QStringLiteral("GRANT %1 ON vek_pdt_service_run TO %2").arg(iRunTable, QStringLiteral("%1"));
        for (const QString &sql : qAsConst(statements)) {
            if (!exec(ioPlant.db, sql.arg(iRole), oWhy))
                return false;
        }
        return true;
    }

    static QVariantMap roleParams(const Plant &iPlant, const QString &iRole)
    {
        QVariantMap params = iPlant.params;
        params.insert(QStringLiteral("database_user"), iRole);
        params.insert(QStringLiteral("database_pwd"),
                      QString::fromLatin1(QByteArray("vek-grants").toBase64().toBase64()));
        return params;
    }

    // Starts the service on iPlant, waits until the run of request 1 goes,
    // and kills the whole tree: service, keeper and program, each held
    // still first, so that none of them sees another end.
    static void killTreeWithRequestOneGoing(const Plant &iPlant)
    {
        QProcess server;
        startServer(server, iPlant.root);
        QVERIFY(server.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(iPlant.out, QStringLiteral("started-1-*")).size(), 1, 30000);
        const QString started
                = iPlant.out + QLatin1Char('/') + filesIn(iPlant.out, QStringLiteral("started-1-*")).first();
        QFile keeperPid(started);
        QVERIFY(keeperPid.open(QIODevice::ReadOnly));
        const pid_t keeper = pid_t(keeperPid.readAll().trimmed().toLongLong());
        const pid_t program = pid_t(started.section(QLatin1Char('-'), -1).toLongLong());
        QVERIFY(keeper > 1 && program > 1);
        ::kill(pid_t(server.processId()), SIGSTOP);
        ::kill(keeper, SIGSTOP);
        ::kill(-program, SIGSTOP);
        ::kill(pid_t(server.processId()), SIGKILL);
        ::kill(keeper, SIGKILL);
        ::kill(-program, SIGKILL);
        QVERIFY(server.waitForFinished());
    }

    // On a PostgreSQL plant: task 1, request 1 open, the run table made, and
    // the service connecting as iRole, granted what the docs grant.
    static bool grantedRequestPlant(Plant &ioPlant, const QString &iRole, QString *oWhy)
    {
        return addRequestTask(ioPlant, oWhy) && addRequest(ioPlant, 1, 1, oWhy) && makeRunTable(ioPlant, oWhy)
               && grantPlant(ioPlant, iRole, QStringLiteral("SELECT, INSERT, DELETE"), oWhy)
               && writeConfig(ioPlant.root, roleParams(ioPlant, iRole), QStringLiteral("svc"), 1);
    }

    // Roles belong to the server, not to the plant's database.
    static void dropRole(const QString &iRole)
    {
        VekTest::ServerParams server;
        QString failure;
        if (!VekTest::serverParams(QStringLiteral("QPSQL"), &server, &failure))
            return;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("roles"));
            admin.setHostName(server.host);
            admin.setPort(server.port);
            admin.setUserName(server.user);
            admin.setPassword(server.password);
            admin.setDatabaseName(server.database);
            if (admin.open())
                QSqlQuery(admin).exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(iRole));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("roles"));
    }

    // The log of the latest start of the service on iRoot.
    static QByteArray lastStart(const QString &iRoot)
    {
        const QByteArray log = logText(iRoot);
        const int at = log.lastIndexOf("init service info.");
        return at < 0 ? log : log.mid(at);
    }

private Q_SLOTS:
    void lostRecordsNamed_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    // The whole tree killed with a request's run going, then started on a
    // ROOT/tmp that did not persist: the request stays taken, is never run
    // a second time, and each start names it once at error level with
    // what to do; the rows of another service are not its to name. Its
    // row removed as the line says, no start names it any more. Other
    // requests run as before meanwhile.
    void lostRecordsNamed()
    {
        QFETCH(bool, postgres);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("lostrecords%1").arg(++cell);
        const auto closing = qScopeGuard([&] { closePlant(plant); });
        QVERIFY2(postgres ? makePostgresPlant(plant, connection, &why) : makePlant(plant, connection, &why),
                 qPrintable(why));
        QVERIFY2(addRequestTask(plant, &why) && addRequest(plant, 1, 1, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        killTreeWithRequestOneGoing(plant);
        if (QTest::currentTestFailed())
            return;
        const QString tmp = plant.root + QStringLiteral("/tmp");
        QVERIFY(QDir(tmp).removeRecursively());
        QCOMPARE(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 1);
        QVERIFY2(addRequest(plant, 2, 1, &why)
                         && exec(plant.db,
                                 QStringLiteral("INSERT INTO vek_pdt_service_run VALUES ('%1', '99', 'other', NULL)")
                                         .arg(runId(1)),
                                 &why),
                 qPrintable(why));
        QVERIFY(go(plant));

        const QRegularExpression named(QStringLiteral("tooling request 1 stays taken: its run \\[[0-9a-f-]{36}\\], "
                                                      "claimed \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, holds a "
                                                      "row in vek_pdt_service_run but has no record in \\[%1\\]")
                                               .arg(QRegularExpression::escape(tmp)));
        const QByteArray said = "tooling requests of service [svc] that stay taken without a run record: 1 (named "
                                "above): ["
                                + tmp.toUtf8() + "] was lost or cleared";
        for (int start = 1; start <= 2; ++start) {
            const int loads = logText(plant.root).count("load task 1 finish.");
            QProcess again;
            startServer(again, plant.root);
            QVERIFY(again.waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish."), loads + 1, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-2-*")).size(), 1, 30000);
            QVERIFY(stopServer(again));
            const QByteArray log = lastStart(plant.root);
            QCOMPARE(QString::fromUtf8(log).count(named), 1);
            QCOMPARE(log.count(said), 1);
            QVERIFY2(log.contains("DELETE FROM vek_pdt_service_run WHERE run_id = '<its run>'"), log.constData());
            QVERIFY2(!log.contains("tooling request 99"), log.constData());
            QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1);
            QCOMPARE(serviceFlag(plant.db, 1), 0);
            QCOMPARE(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run WHERE request_id = '1'")),
                     1);
        }
        QCOMPARE(QString::fromUtf8(logText(plant.root)).count(named), 2);

        // What the line says to do, done: nothing more is named.
        QVERIFY2(exec(plant.db, QStringLiteral("DELETE FROM vek_pdt_service_run WHERE request_id = '1'"), &why),
                 qPrintable(why));
        const int loads = logText(plant.root).count("load task 1 finish.");
        QProcess last;
        startServer(last, plant.root);
        QVERIFY(last.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish."), loads + 1, 30000);
        QVERIFY(stopServer(last));
        QVERIFY2(!lastStart(plant.root).contains("stay taken without a run record"), lastStart(plant.root).constData());
        QCOMPARE(serviceFlag(plant.db, 1), 0);
    }

    // More such rows than a start names one by one: the first ones are
    // named, all are counted in one line that says how to list them. A
    // record that is there but cannot be read is not a lost one: it stays,
    // its request named, and a start that can read it settles its run as
    // usual (here: noted stopped by an earlier keeper, so the request goes
    // back and runs).
    void manyLostAndUnreadableRecords()
    {
        Plant plant;
        QString why;
        const auto closing = qScopeGuard([&] { closePlant(plant); });
        QVERIFY2(makePlant(plant, QStringLiteral("manylost"), &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, &why) && makeRunTable(plant, &why) && go(plant), qPrintable(why));
        for (int run = 1; run <= 26; ++run) {
            QVERIFY2(addRequest(plant, run, 0, &why)
                             && exec(plant.db,
                                     QStringLiteral("INSERT INTO vek_pdt_service_run VALUES ('%1', '%2', 'svc', "
                                                    "'2026-03-11 07:59:55')")
                                             .arg(runId(run))
                                             .arg(run),
                                     &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        // Run 26's record is there, but holds no record.
        const QString record = plant.root + QStringLiteral("/tmp/") + runId(26) + QStringLiteral(".run");
        {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x01garbled");
            QFile mark(record + QStringLiteral(".ended"));
            QVERIFY(mark.open(QIODevice::WriteOnly));
            QByteArray stopped(256, '\0');
            stopped.replace(96, 8, "stopped\n");
            mark.write(stopped);
        }
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains("load task 1 finish."), 30000);
        QVERIFY(stopServer(server));
        QByteArray log = lastStart(plant.root);
        QCOMPARE(log.count("stays taken: its run ["), 20);
        QVERIFY2(log.contains("tooling requests of service [svc] that stay taken without a run record: 25 (the first "
                              "20 named above; SELECT run_id, request_id, claimed_at FROM vek_pdt_service_run WHERE "
                              "service_name = 'svc' lists the rows)"),
                 log.constData());
        QVERIFY2(log.contains("tooling request 26 stays taken: the record of its run [" + record.toUtf8()
                              + "] cannot be read (it holds no run record), and vek_pdt_service_run holds the run's "
                                "row"),
                 log.constData());
        QVERIFY(QFile::exists(record) && QFile::exists(record + QStringLiteral(".ended")));
        QCOMPARE(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 26);
        QCOMPARE(
                count(plant.db, QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request WHERE service_flag = 0")),
                26);

        // Readable again: settled as any left run.
        {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QStringLiteral("{\"files\":[],\"request_id\":26,\"run_row\":true,\"service_pid\":999999999,"
                                      "\"service_start\":1,\"task_id\":1}")
                               .toUtf8());
        }
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-26-*")).size(), 1, 30000);
        QVERIFY(stopServer(server));
        log = lastStart(plant.root);
        QVERIFY2(log.contains("tooling request 26 of task 1 given back: its keeper, of an earlier version, noted a "
                              "stop and not how its program ended"),
                 log.constData());
        QVERIFY(!QFile::exists(record));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-*")).size(), 1);
    }

    void tableDroppedWhileRunning_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    // The run table dropped while the service runs: the claim it refuses
    // rolls back (its request stays open), the next claim makes the table
    // again, names the loss of the rows it held, and the request runs, once,
    // without a restart.
    void tableDroppedWhileRunning()
    {
        QFETCH(bool, postgres);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("dropped%1").arg(++cell);
        const auto closing = qScopeGuard([&] { closePlant(plant); });
        QVERIFY2(postgres ? makePostgresPlant(plant, connection, &why) : makePlant(plant, connection, &why),
                 qPrintable(why));
        QVERIFY2(addRequestTask(plant, &why) && addRequest(plant, 1, 1, &why) && go(plant), qPrintable(why));
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-1-*")).size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 0,
                                  30000);
        QVERIFY2(exec(plant.db, QStringLiteral("DROP TABLE vek_pdt_service_run"), &why)
                         && addRequest(plant, 2, 1, &why),
                 qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-2-*")).size(), 1, 30000);
        QVERIFY(stopServer(server));
        const QByteArray log = logText(plant.root);
        QCOMPARE(log.count("run table [vek_pdt_service_run] made"), 2);
        // Made anew while it ran: named at error level, once.
        QCOMPARE(log.count("[ERROR] \trun table [vek_pdt_service_run] made anew: it was gone while the service ran"),
                 1);
        QVERIFY2(log.count("claim tooling requests of task 1 failed") <= 1, log.constData());
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-2-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 2), 0);
    }

    // The service's user loses DELETE on the run table while a run goes:
    // the run ends by itself, its request stays taken, and the removal of
    // its row, refused, is named. The stop ends cleanly (no statement at
    // the process's exit, when the drivers may be gone) with the row and
    // the ledger left; once DELETE is granted again, the next start
    // removes both, and nothing runs twice.
    void keptRowRefusedAtStop()
    {
        Plant plant;
        QString why;
        const QString role = QStringLiteral("vekkept_%1").arg(QCoreApplication::applicationPid());
        const auto closing = qScopeGuard([&] {
            closePlant(plant);
            dropRole(role);
        });
        QVERIFY2(makePostgresPlant(plant, QStringLiteral("keptrefused"), &why), qPrintable(why));
        QVERIFY2(grantedRequestPlant(plant, role, &why), qPrintable(why));
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1, 30000);
        QVERIFY2(exec(plant.db, QStringLiteral("REVOKE DELETE ON vek_pdt_service_run FROM %1").arg(role), &why),
                 qPrintable(why));
        QVERIFY(go(plant));
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root)
                                         .contains("remove the rows of 1 settled runs from "
                                                   "vek_pdt_service_run failed: ERROR:  permission denied"),
                                 30000);
        QVERIFY(stopServer(server));
        const QString tmp = plant.root + QStringLiteral("/tmp");
        QCOMPARE(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 1);
        QCOMPARE(filesIn(tmp, QStringLiteral("*.run")).size(), 1);

        QVERIFY2(exec(plant.db, QStringLiteral("GRANT DELETE ON vek_pdt_service_run TO %1").arg(role), &why),
                 qPrintable(why));
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 0,
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(tmp, QStringLiteral("*.run*")).isEmpty(), 30000);
        QVERIFY(stopServer(server));
        QVERIFY(!logText(plant.root).contains("given back"));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
    }

    // The whole tree killed with a request's run going, and the service's
    // user left without DELETE on the run table when it starts again: the
    // table can be read, so the start decides the left run (given back:
    // nothing shows it finished), and a give-back the table refuses is
    // tried again while the service runs. Once DELETE is granted, the
    // request goes back and runs again, without a restart.
    void leftRunSettledOnceDeleteIsGranted()
    {
        Plant plant;
        QString why;
        const QString role = QStringLiteral("vekleft_%1").arg(QCoreApplication::applicationPid());
        const auto closing = qScopeGuard([&] {
            closePlant(plant);
            dropRole(role);
        });
        QVERIFY2(makePostgresPlant(plant, QStringLiteral("leftnodelete"), &why), qPrintable(why));
        QVERIFY2(grantedRequestPlant(plant, role, &why), qPrintable(why));
        killTreeWithRequestOneGoing(plant);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(exec(plant.db, QStringLiteral("REVOKE DELETE ON vek_pdt_service_run FROM %1").arg(role), &why)
                         && go(plant),
                 qPrintable(why));
        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count("load task 1 finish.") == 2, 30000);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        QVERIFY2(exec(plant.db, QStringLiteral("GRANT DELETE ON vek_pdt_service_run TO %1").arg(role), &why),
                 qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-1-*")).size(), 1, 40000);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 2);
        QVERIFY2(!logText(plant.root).contains("left as it is: the run table cannot be read now"),
                 logText(plant.root).constData());
    }

    void privilegesNamed_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("granted");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("missing, the user may not make it")
                << false << QString()
                << QByteArray("run table [vek_pdt_service_run] cannot be found, and making it failed: ERROR: "
                              "permission denied for schema public");
        QTest::newRow("made by the DBA, nothing granted")
                << true << QString()
                << QByteArray("run table [vek_pdt_service_run] is there, but the service's database user lacks "
                              "SELECT, INSERT, DELETE on it: ERROR: permission denied for table "
                              "vek_pdt_service_run");
        QTest::newRow("SELECT alone") << true << "SELECT"
                                      << QByteArray("run table [vek_pdt_service_run] is there, but the service's "
                                                    "database user lacks INSERT, DELETE on it; no tooling request is "
                                                    "claimed until it has them");
    }

    // The service on PostgreSQL as a user that may not make the run table,
    // or was granted too little on it: the log names the error that
    // applies and where to look, at the start and again later; no request
    // is claimed meanwhile. Once the DBA made and granted what the docs
    // say, the request runs, once.
    void privilegesNamed()
    {
        QFETCH(bool, made);
        QFETCH(QString, granted);
        QFETCH(QByteArray, said);
        Plant plant;
        QString why;
        static int cell = 0;
        const QString connection = QStringLiteral("grants%1").arg(++cell);
        const QString role = QStringLiteral("vekgrants_%1_%2").arg(QCoreApplication::applicationPid()).arg(cell);
        const auto closing = qScopeGuard([&] {
            closePlant(plant);
            dropRole(role);
        });
        QVERIFY2(makePostgresPlant(plant, connection, &why), qPrintable(why));
        QVERIFY2(addRequestTask(plant, &why) && addRequest(plant, 1, 1, &why) && go(plant), qPrintable(why));
        if (made)
            QVERIFY2(makeRunTable(plant, &why), qPrintable(why));
        QVERIFY2(grantPlant(plant, role, granted, &why), qPrintable(why));
        QVERIFY(writeConfig(plant.root, roleParams(plant, role), QStringLiteral("svc"), 1));

        QProcess server;
        startServer(server, plant.root);
        QVERIFY(server.waitForStarted());
        const QByteArray where = "(docs/service.md, \"The run ledger and the recovery table\")";
        // Said at the start, and again at a later try.
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).count(said) >= 2, 40000);
        const QByteArray log = logText(plant.root);
        const int at = log.indexOf(said);
        QVERIFY2(log.mid(at, log.indexOf('\n', at) - at).contains(where), log.constData());
        QVERIFY2(!log.contains("can be neither found nor made"), log.constData());
        QCOMPARE(serviceFlag(plant.db, 1), 1);

        if (!made)
            QVERIFY2(makeRunTable(plant, &why), qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("GRANT SELECT, INSERT, DELETE ON vek_pdt_service_run TO %1").arg(role),
                      &why),
                 qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("done-1-*")).size(), 1, 30000);
        QVERIFY(stopServer(server));
        QCOMPARE(filesIn(plant.out, QStringLiteral("started-1-*")).size(), 1);
        QCOMPARE(serviceFlag(plant.db, 1), 0);
        // The run's row went with its settlement, by the user's own DELETE.
        QCOMPARE(count(plant.db, QStringLiteral("SELECT count(*) FROM vek_pdt_service_run")), 0);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerRunTableStart)
#include "tst_vekpdtserverruntablestart.moc"
