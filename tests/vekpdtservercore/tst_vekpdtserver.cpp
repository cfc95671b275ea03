/*
 * End-to-end runs of the service host as a separate process against a real database. Each case
 * builds a root with makeRoot, fills the plant tables and writes the config naming a service. It
 * then starts the server and polls with QTRY until the runs' record files appear in an out folder,
 * stops the server and checks the records, the database rows and the log. The runs are small
 * JavaScript and Perl recorder scripts stored in mes_pdt_script that dump their argument file as
 * JSON. Every QSqlQuery and QSqlDatabase handle is released before closeDatabase.
 */
#include "vekservicefixture.h"
#include "vektestfiles.h"

#include "norvex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace VekServiceFixture;

// The real service host in a root folder layout, on PostgreSQL, MariaDB and
// SQLite: registration, JavaScript, Perl and CAM runs with their files,
// tooling requests, clean-up, shutdown, two services sharing the requests,
// and JSON columns that MariaDB hands over as bytes.
class tst_VekPdtServer : public QObject
{
    Q_OBJECT

private:
    // Writes one JSON file per run into the folder OUT, named after the task
    // and the argument file, with the runner's arguments and the argument map.
    static QString recorderJs(const QString &iOut)
    {
        // Worked example: task 1 with argument file root/tmp/abc produces out/1-abc.json.
        // argvFileExists shows whether the argument file was still present while the run was
        // going.
        return QStringLiteral("var sys = __package__.import('sys');\n"
                              "var process = __package__.import('process');\n"
                              "var args = process.argv();\n"
                              "var argv = JSON.parse(sys.readFileAll(args[1]));\n"
                              "var name = argv.task_id + '-' + args[1].split('/').pop() + '.json';\n"
                              "sys.writeFile('%1/' + name, JSON.stringify({args: args, argv: argv,"
                              " argvFileExists: sys.isFileExists(args[1])}), 'overwrite', 'UTF-8', false);\n")
                .arg(iOut);
    }
    // Marks its start, sleeps 2 s, marks its end: ARGFILE.start and ARGFILE.done
    // in OUT, each holding the time in milliseconds.
    static QString slowJs(const QString &iOut)
    {
        // The name comes from the last path piece of the argument file, so each run gets its own
        // start/done pair. slowRunInFlight and the overlap check read these pairs.
        return QStringLiteral("var sys = __package__.import('sys');\n"
                              "var name = '%1/slow-' + __package__.import('process').argv(1).split('/').pop();\n"
                              "sys.writeFile(name + '.start', '' + Date.now(), 'overwrite', 'UTF-8', false);\n"
                              "sys.exec('/bin/sleep', ['2']);\n"
                              "sys.writeFile(name + '.done', '' + Date.now(), 'overwrite', 'UTF-8', false);\n")
                .arg(iOut);
    }
    // Returns -1 when the file cannot be opened. A readable file whose text is not a number gives
    // 0 from toLongLong.
    static qint64 readNumber(const QString &iPath)
    {
        QFile file(iPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : -1;
    }
    // A run of the slow task that has started and not ended.
    static bool slowRunInFlight(const QString &iOut)
    {
        // chopped(6) drops ".start": "slow-abc.start" leads to a check for "slow-abc.done". The
        // first start without its done file means a run is in flight.
        for (const QString &start : QDir(iOut).entryList({QStringLiteral("slow-*.start")}, QDir::Files)) {
            if (!QFileInfo::exists(iOut + QLatin1Char('/') + start.chopped(6) + QStringLiteral(".done")))
                return true;
        }
        return false;
    }
    static QString recorderPerl(const QString &iOut)
    {
        // The file's text is copied verbatim to out/perl-<name>.json. Its record is therefore the
        // argument map itself, not wrapped in args/argv like the JavaScript records.
        return QStringLiteral("open(my $in, '<', $ARGV[0]) or die; local $/; my $t = <$in>; close $in;\n"
                              "my @p = split('/', $ARGV[0]);\n"
                              "open(my $out, '>', \"%1/perl-$p[-1].json\") or die; print $out $t; close $out;\n")
                .arg(iOut);
    }
    static QStringList filesIn(const QString &iDir, const QString &iPattern)
    {
        // Results are sorted by name, so first() always picks the same file for a given folder.
        return QDir(iDir).entryList({iPattern}, QDir::Files, QDir::Name);
    }
    static QVariantMap record(const QString &iDir, const QString &iName)
    {
        return VekTest::readJson(iDir + QLatin1Char('/') + iName);
    }
    static bool prepareDatabase(const QString &iBackend, const QString &iConnection, const QString &iDir,
                                QVariantMap *oParams, QString *oWhy)
    {
        // The && means tables are created only after the connection opened. Both steps report
        // their failure through oWhy.
        return openDatabase(iBackend, iConnection, iDir, oParams, oWhy)
               && createPlantTables(QSqlDatabase::database(iConnection), oWhy);
    }
    static bool openDatabase(const QString &iBackend, const QString &iConnection, const QString &iDir,
                             QVariantMap *oParams, QString *oWhy)
    {
        // Any backend name other than these two falls through to an SQLite file named plant.db
        // inside iDir.
        if (iBackend == QLatin1String("postgresql"))
            return openPostgres(iConnection, oParams, oWhy);
        if (iBackend == QLatin1String("mariadb"))
            return openMariadb(iConnection, oParams, oWhy);
        return openSqlite(iConnection, iDir + QStringLiteral("/plant.db"), oParams, oWhy);
    }
    static void closeDatabase(const QString &iBackend, const QString &iConnection)
    {
        if (iBackend == QLatin1String("postgresql")) {
            dropPostgres(iConnection);
        } else if (iBackend == QLatin1String("mariadb")) {
            dropMariadb(iConnection);
        } else {
            // database(iConnection, false) fetches the handle without opening it. removeDatabase
            // expects the callers' own QSqlDatabase and QSqlQuery copies to be gone, which each
            // case arranges just before calling this.
            QSqlDatabase::database(iConnection, false).close();
            QSqlDatabase::removeDatabase(iConnection);
        }
    }

private Q_SLOTS:
    void everyKindOfTask_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("postgresql") << "postgresql";
        QTest::newRow("mariadb") << "mariadb";
        QTest::newRow("sqlite") << "sqlite";
    }

    void everyKindOfTask()
    {
        // The backend name chooses the database, the connection name and the credentials that
        // writeConfig puts in the config.
        QFETCH(QString, backend);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const QString root = dir.filePath(QStringLiteral("root"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QString why;
        QVERIFY2(makeRoot(root, QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
        // The CAM binary is a symlink to the vekfakecam test program at cam/e100/get under the
        // root. The CAM variables checked later are the folders above it: root/cam/e100, root/cam,
        // and 100 from e100.
        const QString camBin = root + QStringLiteral("/cam/e100/get/vekfakecam");
        QDir().mkpath(QFileInfo(camBin).absolutePath());
        QVERIFY(QFile::link(QStringLiteral(VEK_BIN_DIR "/../tests/vekfakecam"), camBin));

        // A connection name per backend keeps the three rows' connections apart.
        const QString connection = QStringLiteral("e2e_") + backend;
        QVariantMap params;
        QVERIFY2(prepareDatabase(backend, connection, dir.path(), &params, &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(connection);
        auto run = [&](const QString &iSql) { QVERIFY2(exec(db, iSql, &why), qPrintable(why)); };

        // Service 3, svc-a, carries one CAM account with user, password and the bin path above.
        // writeConfig later points the host at this name.
        run(QStringLiteral("INSERT INTO mes_pdt_service (id, name, attr_data, status) VALUES (3, 'svc-a', "
                           "'{\"cam_interface\": [{\"user\": \"cam-user\", \"type\": \"GENESIS\", \"bin_path\": \"%1\","
                           " \"password\": \"pw\"}]}', 'stopped')")
                    .arg(camBin));
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(
                QStringLiteral("INSERT INTO mes_pdt_script (id, name, content, type, link_cam, encrypt,"
                               " release_status, active_status) VALUES (?, ?, ?, ?, ?, ?, 'released', 'active')")));
        // Columns are id, name, content, type, link_cam, encrypt. rec.js is stored as Norvex::e2
        // of its text with encrypt 1, and the JavaScript type is spelled both JAVASCRIPT and JS.
        // cam.js alone has link_cam set.
        const QVariantList scripts[]
                = {{1, "rec.js", QString::fromLatin1(Norvex::e2(recorderJs(out).toUtf8())), "JAVASCRIPT", 0, 1},
                   {2, "rec.pl", recorderPerl(out), "PERL", 0, 0},
                   {3, "cam.js", recorderJs(out), "JS", 1, 0},
                   {4, "slow.js", slowJs(out), "JS", 0, 0}};
        // One prepared statement is reused: each row rebinds every position in order before exec.
        for (const QVariantList &script : scripts) {
            for (int i = 0; i < script.size(); ++i)
                insert.bindValue(i, script.at(i));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        // Task 1 has a one-element array of interval triggers and a parameter; 2 a bare interval
        // object; 3 a lowercase interval with wait_process; 4 a tooling_request task filtered to
        // kind 'e2e' (doubled quotes are SQL escapes); 5 a daily 03:00 trigger; 6 the slow task
        // waiting for its runs.
        run(QStringLiteral(
                    "INSERT INTO mes_pdt_service_script (id, script_name, script_parameter, status, trigger_type,"
                    " trigger_param, attr_data) VALUES"
                    " (1, 'rec.js', '{\"k\": \"v\"}', 'active', 'crontab', '[%1]', NULL),"
                    " (2, 'rec.pl', NULL, 'active', 'crontab', '%1', NULL),"
                    " (3, 'cam.js', NULL, 'active', 'crontab',"
                    "  '{\"trigger_type\": \"interval\", \"value\": 1, \"wait_process\": true}', NULL),"
                    " (4, 'rec.js', NULL, 'active', 'tooling_request', '%1',"
                    "  '{\"request_filter_sql\": \"kind = ''e2e''\"}'),"
                    " (5, 'rec.js', NULL, 'active', 'crontab',"
                    "  '{\"trigger_type\": \"EACH_DAY\", \"value\": \"03:00:00\"}', NULL),"
                    " (6, 'slow.js', NULL, 'active', 'crontab',"
                    "  '{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}', NULL)")
                    .arg(interval));
        // Requests 1 to 3 match task 4's filter with flag 1. Request 4 has another kind and
        // request 5 a zero flag, so neither should be claimed.
        run(QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind, request_data) VALUES"
                           " (1, 1, 'e2e', '{\"n\": 1}'), (2, 1, 'e2e', '{\"n\": 2}'), (3, 1, 'e2e', '{\"n\": 3}'),"
                           " (4, 1, 'other', NULL), (5, 0, 'e2e', NULL)"));
        QVERIFY(writeConfig(root, params, QStringLiteral("svc-a")));

        QProcess server;
        // out is passed in the server's environment as VEK_FAKECAM_OUT; the fakecam-*.json records
        // checked below are read from out.
        startServer(server, root, {{QStringLiteral("VEK_FAKECAM_OUT"), out}});
        QVERIFY(server.waitForStarted());
        // Waits up to 60 s until task 1 ran at least twice and the Perl, fake CAM and CAM-task
        // runs each left a record. All three requests must have one run each, and the slow task
        // must have ended once with another run going, so the stop lands mid-run.
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(out, QStringLiteral("1-*.json")).size() >= 2
                                         && !filesIn(out, QStringLiteral("perl-*.json")).isEmpty()
                                         && !filesIn(out, QStringLiteral("fakecam-*.json")).isEmpty()
                                         && !filesIn(out, QStringLiteral("3-*.json")).isEmpty()
                                         && filesIn(out, QStringLiteral("4-*.json")).size() == 3
                                         && filesIn(out, QStringLiteral("slow-*.done")).size() >= 1
                                         && slowRunInFlight(out),
                                 60000);
        // Stopped while a run is going: the host waits for it.
        QVERIFY2(stopServer(server),
                 qPrintable(QStringLiteral("exit status %1, code %2").arg(server.exitStatus()).arg(server.exitCode())));
        // Every start file now has its done file: the host let the running slow task end before it
        // exited.
        QVERIFY(!slowRunInFlight(out));

        // A trigger that waits for its run: the slow task's runs never overlap.
        const QStringList starts = filesIn(out, QStringLiteral("slow-*.start"));
        // At least two runs are needed for a pair to compare. After sorting by start, each run
        // must start no earlier than the previous one ended: (1000, 3010) then (3050, 5060)
        // passes, (1000, 3010) then (2000, 4000) fails.
        QVERIFY(starts.size() >= 2);
        QList<QPair<qint64, qint64>> spans;
        for (const QString &start : starts)
            spans << qMakePair(readNumber(out + QLatin1Char('/') + start),
                               readNumber(out + QLatin1Char('/') + start.chopped(6) + QStringLiteral(".done")));
        std::sort(spans.begin(), spans.end());
        for (int i = 1; i < spans.size(); ++i)
            QVERIFY2(spans.at(i).first >= spans.at(i - 1).second, "two runs of a waiting trigger overlapped");

        // The service row.
        QSqlQuery row(db);
        // The host fills its service row when it starts: local host name, a non-loopback address,
        // a start time in this format and status running. The status still reads running after the
        // stop.
        QVERIFY(row.exec(QStringLiteral(
                "SELECT host_name, host_ip, last_start_time, status FROM mes_pdt_service WHERE id = 3")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QHostInfo::localHostName());
        QVERIFY(!row.value(1).toString().contains(QStringLiteral("127.0.0.1")));
        QVERIFY(QDateTime::fromString(row.value(2).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        QCOMPARE(row.value(3).toString(), QStringLiteral("running"));

        // A JavaScript run: the real runner with the script and the argument file.
        const QVariantMap js = record(out, filesIn(out, QStringLiteral("1-*.json")).first());
        const QStringList args = js.value(QStringLiteral("args")).toStringList();
        // The runner gets two arguments: the script buffer file in root/tmp and an argument file
        // beside it, whose name is expected to be 36 characters long.
        QCOMPARE(args.size(), 2);
        QCOMPARE(args.at(0), root + QStringLiteral("/tmp/rec.js"));
        QCOMPARE(QFileInfo(args.at(1)).absolutePath(), root + QStringLiteral("/tmp"));
        QCOMPARE(QFileInfo(args.at(1)).fileName().size(), 36);
        QVERIFY(js.value(QStringLiteral("argvFileExists")).toBool());
        const QVariantMap argv = js.value(QStringLiteral("argv")).toMap();
        // QVariantMap keys come out sorted, so this is the complete key set of a plain JavaScript
        // crontab run; any added or missing key fails here.
        QCOMPARE(argv.keys(),
                 (QStringList {"app_bin_path", "app_platform_path", "app_root_path", "app_temp_path", "database_host",
                               "database_name", "database_options", "database_port", "database_pwd", "database_user",
                               "link_cam", "script_attr_data", "script_file", "script_name", "script_parameter",
                               "script_type", "task_id", "trigger_type"}));
        QCOMPARE(argv.value(QStringLiteral("task_id")).toInt(), 1);
        QCOMPARE(argv.value(QStringLiteral("script_parameter")).toMap().value(QStringLiteral("k")).toString(),
                 QStringLiteral("v"));
        QCOMPARE(argv.value(QStringLiteral("app_bin_path")).toString(), root + QStringLiteral("/linux/bin"));
        // Only the PostgreSQL row checks that the credentials pass through unchanged, against
        // VEK_TEST_PG_PASSWORD and VEK_TEST_PG_PORT.
        if (backend == QLatin1String("postgresql")) {
            QCOMPARE(argv.value(QStringLiteral("database_pwd")).toString(),
                     qEnvironmentVariable("VEK_TEST_PG_PASSWORD"));
            QCOMPARE(argv.value(QStringLiteral("database_port")).toString(), qEnvironmentVariable("VEK_TEST_PG_PORT"));
        }

        // A Perl run through vekperl.
        const QVariantMap perl = record(out, filesIn(out, QStringLiteral("perl-*.json")).first());
        // The Perl record is the argument map itself (see recorderPerl), so task_id and
        // script_type sit at its top level.
        QCOMPARE(perl.value(QStringLiteral("task_id")).toInt(), 2);
        QCOMPARE(perl.value(QStringLiteral("script_type")).toString(), QStringLiteral("PERL"));

        // A CAM run: the launch file's variables, the csh script, and the
        // runner it started inside the CAM program.
        const QVariantMap cam = record(out, filesIn(out, QStringLiteral("fakecam-*.json")).first());
        const QStringList camArgs = cam.value(QStringLiteral("args")).toStringList();
        QCOMPARE(camArgs.size(), 2);
        // Expected arguments are -x, then -s glued to a script path in root/tmp.
        QCOMPARE(camArgs.at(0), QStringLiteral("-x"));
        QVERIFY(camArgs.at(1).startsWith(QStringLiteral("-s") + root + QStringLiteral("/tmp/")));
        const QVariantMap env = cam.value(QStringLiteral("env")).toMap();
        QCOMPARE(env.value(QStringLiteral("HOME")).toString(), root + QStringLiteral("/cam_env_home/cam-user"));
        QCOMPARE(env.value(QStringLiteral("GENESIS_DIR")).toString(), root + QStringLiteral("/cam"));
        QCOMPARE(env.value(QStringLiteral("GENESIS_EDIR")).toString(), root + QStringLiteral("/cam/e100"));
        QCOMPARE(env.value(QStringLiteral("GENESIS_VER")).toString(), QStringLiteral("100"));
        QCOMPARE(env.value(QStringLiteral("FRONTLINE_NO_LOGIN_SCREEN")).toString(), QStringLiteral("1"));
        // The csh script's first command runs vekjs on the cam.js buffer with an argument file
        // from root/tmp.
        QVERIFY2(cam.value(QStringLiteral("csh"))
                         .toString()
                         .startsWith(
                                 QStringLiteral("#!/bin/csh\n'%1/linux/bin/vekjs' '%1/tmp/cam.js' '%1/tmp/").arg(root)),
                 qPrintable(cam.value(QStringLiteral("csh")).toString()));
        // Task 3's own record, written by the runner started inside the CAM program, carries the
        // account's user as cam_user.
        const QVariantMap camRun = record(out, filesIn(out, QStringLiteral("3-*.json")).first());
        QCOMPARE(camRun.value(QStringLiteral("argv")).toMap().value(QStringLiteral("cam_user")).toString(),
                 QStringLiteral("cam-user"));
        // The login file under the account's home holds the service row's user and password on two
        // lines.
        QFile login(root + QStringLiteral("/cam_env_home/cam-user/.genesis/login"));
        QVERIFY(login.open(QIODevice::ReadOnly));
        QCOMPARE(login.readAll(), QByteArray("cam-user\npw"));

        // One run per claimed tooling request.
        QSet<int> requests;
        // Each run of task 4 carries its claimed request row under tooling_request_data. The set
        // of their ids must be exactly 1, 2 and 3.
        for (const QString &name : filesIn(out, QStringLiteral("4-*.json")))
            requests << record(out, name)
                                .value(QStringLiteral("argv"))
                                .toMap()
                                .value(QStringLiteral("tooling_request_data"))
                                .toMap()
                                .value(QStringLiteral("id"))
                                .toInt();
        QCOMPARE(requests, (QSet<int> {1, 2, 3}));
        QSqlQuery flags(db);
        // Only request 4 may still have flag 1. Requests 1 to 3 were cleared by claiming and
        // request 5 started at 0.
        QVERIFY(flags.exec(
                QStringLiteral("SELECT id FROM mes_prod_tooling_request WHERE service_flag = 1 ORDER BY id")));
        QVERIFY(flags.next());
        QCOMPARE(flags.value(0).toInt(), 4);
        QVERIFY(!flags.next());

        // Only the script buffer files are left; the log tells the story.
        QCOMPARE(QDir(root + QStringLiteral("/tmp")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList {"cam.js", "rec.js", "rec.pl", "slow.js"}));
        const QStringList logs = filesIn(root + QStringLiteral("/log"), QStringLiteral("*.log"));
        QVERIFY(!logs.isEmpty());
        QFile log(root + QStringLiteral("/log/") + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logText = log.readAll();
        QVERIFY(logText.contains("start crontab timer thread"));
        QVERIFY(logText.contains("destroy VekPdtServer finish"));
        // A fresh root has no buffer file to remove: nothing failed.
        QVERIFY(!logText.contains("remove script buffer file"));

        // The handle is emptied so closeDatabase finds no copy of the connection still in use.
        db = QSqlDatabase();
        closeDatabase(backend, connection);
    }

    // The CREATE TABLE statements of docs/service.md, for the dialect at
    // hand (the fenced "sql" block that starts with "-- SQLite" or "--
    // PostgreSQL"), carry a service: its row, a JavaScript tooling-request
    // task with its JSON columns and a Perl task.
    void documentedTables_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("heading");
        QTest::newRow("postgresql") << "postgresql"
                                    << "-- PostgreSQL";
        QTest::newRow("mariadb") << "mariadb"
                                 << "-- MariaDB, MySQL";
        QTest::newRow("sqlite") << "sqlite"
                                << "-- SQLite";
    }

    void documentedTables()
    {
        QFETCH(QString, backend);
        QFETCH(QString, heading);
        QFile doc(QStringLiteral(VEK_SOURCE_DIR "/docs/service.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(doc.readAll());
        // For "-- SQLite" this finds "```sql\n-- SQLite\n". start + 6 skips "```sql", so the block
        // text begins at the newline before the heading, and the closing fence is searched past
        // the opening one.
        const int start = text.indexOf(QStringLiteral("```sql\n") + heading + QLatin1Char('\n'));
        QVERIFY2(start >= 0, qPrintable(heading));
        const int end = text.indexOf(QStringLiteral("```"), start + 6);
        QVERIFY(end > start);
        // Splitting on ';' leaves the text after the last statement as a final piece, which is
        // dropped. Four statements must remain.
        QStringList statements = text.mid(start + 6, end - start - 6).split(QLatin1Char(';'));
        statements.removeLast();
        QCOMPARE(statements.size(), 4);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("root"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QString why;
        QVERIFY2(makeRoot(root, QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
        const QString connection = QStringLiteral("docs_") + backend;
        QVariantMap params;
        // Only openDatabase is called, not createPlantTables: the documented statements create the
        // tables themselves.
        QVERIFY2(openDatabase(backend, connection, dir.path(), &params, &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(connection);
        auto run = [&](const QString &iSql) { QVERIFY2(exec(db, iSql, &why), qPrintable(why)); };
        for (const QString &statement : qAsConst(statements))
            run(statement);

        // No ids are given, so these rows rely on the documented tables to generate them; the Perl
        // run is expected as task 2 further down.
        run(QStringLiteral("INSERT INTO mes_pdt_service (name) VALUES ('svc-docs')"));
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO mes_pdt_script (name, content, type, release_status,"
                                              " active_status) VALUES (?, ?, ?, 'released', 'active')")));
        for (const QStringList &script :
             {QStringList {QStringLiteral("rec.js"), recorderJs(out), QStringLiteral("JS")},
              QStringList {QStringLiteral("rec.pl"), recorderPerl(out), QStringLiteral("PERL")}}) {
            for (int i = 0; i < script.size(); ++i)
                insert.bindValue(i, script.at(i));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        // The JavaScript task takes tooling requests whose request_data is set, with a parameter.
        // The Perl task runs on a bare interval.
        run(QStringLiteral("INSERT INTO mes_pdt_service_script (script_name, script_parameter, status, trigger_type,"
                           " trigger_param, attr_data) VALUES"
                           " ('rec.js', '{\"k\": \"v\"}', 'active', 'tooling_request',"
                           "  '[{\"trigger_type\": \"INTERVAL\", \"value\": 1}]',"
                           "  '{\"request_filter_sql\": \"request_data IS NOT NULL\"}'),"
                           " ('rec.pl', NULL, 'active', 'crontab', '{\"trigger_type\": \"INTERVAL\", \"value\": 1}',"
                           "  NULL)"));
        // Only request_data is set; every other column gets the documented table's default.
        run(QStringLiteral("INSERT INTO mes_prod_tooling_request (request_data) VALUES ('{\"n\": 1}')"));
        QVERIFY(writeConfig(root, params, QStringLiteral("svc-docs")));

        QProcess server;
        startServer(server, root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(out, QStringLiteral("1-*.json")).isEmpty()
                                         && !filesIn(out, QStringLiteral("perl-*.json")).isEmpty(),
                                 30000);
        QVERIFY(stopServer(server));

        const QVariantMap argv
                = record(out, filesIn(out, QStringLiteral("1-*.json")).first()).value(QStringLiteral("argv")).toMap();
        // JSON columns reach the run as parsed maps, not as text.
        QCOMPARE(argv.value(QStringLiteral("script_parameter")).toMap(), (QVariantMap {{"k", "v"}}));
        const QVariantMap request = argv.value(QStringLiteral("tooling_request_data")).toMap();
        QCOMPARE(request.value(QStringLiteral("request_data")).toMap(), (QVariantMap {{"n", 1}}));
        QCOMPARE(record(out, filesIn(out, QStringLiteral("perl-*.json")).first())
                         .value(QStringLiteral("task_id"))
                         .toInt(),
                 2);
        QSqlQuery rows(db);
        QVERIFY(rows.exec(QStringLiteral("SELECT status, last_start_time FROM mes_pdt_service")));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("running"));
        // Some drivers hand the time back as a date-time and others as text; either form passes.
        QVERIFY(rows.value(1).toDateTime().isValid()
                || QDateTime::fromString(rows.value(1).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        QVERIFY(rows.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request")));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 0);
        const QByteArray log = logText(root);
        // None of these complaint phrases may appear in the log. On failure the last 3000 bytes of
        // the log are shown.
        for (const char *complaint : {" run of script [", "not valid JSON", "database error", "failed: "})
            QVERIFY2(!log.contains(complaint), log.right(3000).constData());

        // The query and the handle are released before closeDatabase removes the connection.
        rows = QSqlQuery();
        db = QSqlDatabase();
        closeDatabase(backend, connection);
    }

    void twoServicesClaimDisjointRequests_data()
    {
        // There is no SQLite row: the case runs two server processes against one shared database
        // server.
        QTest::addColumn<QString>("backend");
        QTest::newRow("postgresql") << "postgresql";
        QTest::newRow("mariadb") << "mariadb";
    }

    void twoServicesClaimDisjointRequests()
    {
        QFETCH(QString, backend);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QString why;
        QVariantMap params;
        // Both services are configured with the same params, so they read and claim from the same
        // tables.
        QVERIFY2(prepareDatabase(backend, QStringLiteral("pair"), dir.path(), &params, &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("pair"));
        auto run = [&](const QString &iSql) { QVERIFY2(exec(db, iSql, &why), qPrintable(why)); };
        run(QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'svc-a'), (2, 'svc-b')"));
        QSqlQuery insert(db);
        insert.prepare(
                QStringLiteral("INSERT INTO mes_pdt_script (id, name, content, type, link_cam, encrypt, release_status,"
                               " active_status) VALUES (1, 'rec.js', ?, 'JS', 0, 0, 'released', 'active')"));
        insert.addBindValue(recorderJs(out));
        QVERIFY(insert.exec());
        // There is one tooling_request task, id 7, taking requests of kind 'pair'. Both hosts must
        // load it before any request exists.
        run(QStringLiteral(
                "INSERT INTO mes_pdt_service_script (id, script_name, status, trigger_type, trigger_param,"
                " attr_data) VALUES (7, 'rec.js', 'active', 'tooling_request',"
                " '{\"trigger_type\": \"INTERVAL\", \"value\": 1}', '{\"request_filter_sql\": \"kind = ''pair''\"}')"));
        QProcess servers[2];
        QStringList roots;
        // Each service gets its own root and a config naming svc-a or svc-b. Their logs stay
        // apart, and app_root_path tells their runs apart.
        for (int i = 0; i < 2; ++i) {
            roots << dir.filePath(QStringLiteral("root%1").arg(i));
            QVERIFY2(makeRoot(roots.last(), QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
            QVERIFY(writeConfig(roots.last(), params, i == 0 ? QStringLiteral("svc-a") : QStringLiteral("svc-b")));
        }
        for (int i = 0; i < 2; ++i)
            startServer(servers[i], roots.at(i));
        // The requests come once both services are there to share them: a
        // start slowed down by a loaded machine would else find them taken.
        QTRY_VERIFY_WITH_TIMEOUT(logText(roots.at(0)).contains("load task 7 finish.")
                                         && logText(roots.at(1)).contains("load task 7 finish."),
                                 60000);
        // The 40 requests are inserted only after both hosts logged loading task 7.
        const int requestCount = 40;
        for (int i = 1; i <= requestCount; ++i)
            run(QStringLiteral("INSERT INTO mes_prod_tooling_request (id, service_flag, kind) VALUES (%1, 1, 'pair')")
                        .arg(i));
        // The wait uses at least 40 because a request run twice would add files; the exactly-once
        // check comes after the stop.
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(out, QStringLiteral("7-*.json")).size() >= requestCount, 90000);
        QVERIFY(stopServer(servers[0]));
        QVERIFY(stopServer(servers[1]));

        QMap<int, int> runsPerRequest;
        QMap<QString, int> runsPerService;
        for (const QString &name : filesIn(out, QStringLiteral("7-*.json"))) {
            const QVariantMap argv = record(out, name).value(QStringLiteral("argv")).toMap();
            ++runsPerRequest
                    [argv.value(QStringLiteral("tooling_request_data")).toMap().value(QStringLiteral("id")).toInt()];
            ++runsPerService[argv.value(QStringLiteral("app_root_path")).toString()];
        }
        // Every request id must appear, each with exactly one run, so no request was claimed by
        // both services.
        QCOMPARE(runsPerRequest.size(), requestCount);
        for (auto it = runsPerRequest.cbegin(); it != runsPerRequest.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("request %1 ran %2 times").arg(it.key()).arg(it.value())));
        // Map keys are sorted and root0 sorts before root1, so this requires each service to have
        // run at least one request.
        QCOMPARE(runsPerService.keys(), roots);
        qInfo("runs per service: %d and %d", runsPerService.value(roots.at(0)), runsPerService.value(roots.at(1)));

        db = QSqlDatabase();
        closeDatabase(backend, QStringLiteral("pair"));
    }

    // MariaDB hands its JSON columns over as bytes (their binary collation),
    // as it does text of a binary collation and a BLOB: the service row's
    // CAM accounts, a task's JSON columns and the claimed request's JSON and
    // array columns reach the run decoded all the same; bytes that are no
    // UTF-8 are named with their task, or reach the run as null.
    void mariadbJsonColumns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("root"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QString why;
        QVERIFY2(makeRoot(root, QStringLiteral(VEK_BIN_DIR), &why), qPrintable(why));
        const QString connection = QStringLiteral("json_mariadb");
        QVariantMap params;
        QVERIFY2(openMariadb(connection, &params, &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(connection);
        auto run = [&](const QString &iSql) { QVERIFY2(exec(db, iSql, &why), qPrintable(why)); };
        // Qt's driver settles for three-byte UTF-8 with MariaDB's client
        // library: the rows below hold a character past it.
        run(QStringLiteral("SET NAMES utf8mb4"));
        // The tables are created by hand so the host reads JSON, LONGBLOB, binary-collation TEXT
        // and BLOB columns.
        run(QStringLiteral("CREATE TABLE mes_pdt_service (id INT PRIMARY KEY, name VARCHAR(64), attr_data JSON,"
                           " host_name TEXT, host_ip TEXT, last_start_time DATETIME, status VARCHAR(32))"));
        run(QStringLiteral("CREATE TABLE mes_pdt_script (id INT PRIMARY KEY, name VARCHAR(64), content LONGTEXT,"
                           " type VARCHAR(16), link_cam INT, encrypt INT, release_status VARCHAR(32),"
                           " active_status VARCHAR(32))"));
        // script_parameter a BLOB: it may hold bytes that are no UTF-8.
        run(QStringLiteral("CREATE TABLE mes_pdt_service_script (id INT PRIMARY KEY, script_name VARCHAR(64),"
                           " script_parameter LONGBLOB, status VARCHAR(32), trigger_type VARCHAR(32),"
                           " trigger_param JSON, attr_data JSON)"));
        run(QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INT PRIMARY KEY, service_flag INT,"
                           " kind VARCHAR(16), request_data JSON, attr_data JSON, extra_data LONGBLOB,"
                           " sys_data LONGBLOB, tags TEXT COLLATE utf8mb4_bin, layers TEXT, photo BLOB)"));
        // This bin path is never created. Only the account's login file, written from the service
        // row, is checked.
        const QString camBin = root + QStringLiteral("/cam/e100/get/get");
        run(QStringLiteral("INSERT INTO mes_pdt_service (id, name, attr_data) VALUES (1, 'svc', '{\"cam_interface\":"
                           " [{\"user\": \"cam-user\", \"type\": \"GENESIS\", \"bin_path\": \"%1\","
                           " \"password\": \"pw\"}]}')")
                    .arg(camBin));
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO mes_pdt_script (id, name, content, type, link_cam, encrypt,"
                                              " release_status, active_status) VALUES (1, 'rec.js', ?, 'JS', 0, 0,"
                                              " 'released', 'active')")));
        insert.addBindValue(recorderJs(out));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        QVERIFY(insert.prepare(QStringLiteral(
                "INSERT INTO mes_pdt_service_script (id, script_name, script_parameter, status, trigger_type,"
                " trigger_param, attr_data) VALUES (?, 'rec.js', ?, 'active', ?, ?, ?)")));
        const QString interval = QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1}");
        // Task 1 is a tooling_request task with a UTF-8 parameter, an array trigger and the filter
        // kind = 'j'. Task 2 is a crontab task whose parameter bytes are not UTF-8 and whose
        // attr_data is NULL.
        const QVariantList tasks[]
                = {{1, QStringLiteral("{\"k\": \"Lötstopp\"}").toUtf8(), "tooling_request",
                    QStringLiteral("[%1]").arg(interval), "{\"request_filter_sql\": \"kind = 'j'\"}"},
                   {2, QByteArray("{\"k\": \"\xff\xfe\"}"), "crontab", interval, QVariant()}};
        for (const QVariantList &task : tasks) {
            for (int i = 0; i < task.size(); ++i)
                insert.bindValue(i, task.at(i));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(insert.prepare(QStringLiteral(
                "INSERT INTO mes_prod_tooling_request (id, service_flag, kind, request_data, attr_data, extra_data,"
                " sys_data, tags, layers, photo) VALUES (7, 1, 'j', ?, ?, ?, ?, ?, ?, ?)")));
        // The explicit length of 10 keeps the bytes past the embedded zero, which the char-pointer
        // constructor alone would cut off.
        const QByteArray photo("\x89PNG\r\n\x1a\n\x00\xff", 10);
        // Values are bound in column order: request_data as text, attr_data as a JSON array,
        // extra_data and sys_data as bytes, tags and layers in brace-list form, and photo as
        // binary.
        for (const QVariant &value :
             QVariantList {QStringLiteral("{\"lot\": \"Lötstopp-7 🔥\"}"), QStringLiteral("[1, 2]"),
                           QByteArray("{\"x\": true}"), QByteArray("{\"y\": \"\xc3\"}"), QStringLiteral("{a,\"b c\"}"),
                           QStringLiteral("{1,2}"), photo})
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        QVERIFY(writeConfig(root, params, QStringLiteral("svc")));

        QProcess server;
        startServer(server, root);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(out, QStringLiteral("1-*.json")).isEmpty()
                                         && !filesIn(out, QStringLiteral("2-*.json")).isEmpty(),
                                 30000);
        QVERIFY(stopServer(server));

        const QByteArray log = logText(root);
        // The single log line names task 2, its column and the reason, and says the value is taken
        // as null.
        QVERIFY2(log.contains("task 2: script_parameter is not valid JSON and is taken as null! ERROR:its bytes are "
                              "no UTF-8 text"),
                 log.constData());
        // Exactly one such line: the request's sys_data, which also reaches the run as null, adds
        // none.
        QCOMPARE(log.count("is not valid JSON"), 1);
        // The service row's JSON attr_data still yields the CAM account, whose login file follows.
        QVERIFY2(!log.contains("no CAM interface is set up"), log.constData());
        QFile login(root + QStringLiteral("/cam_env_home/cam-user/.genesis/login"));
        QVERIFY(login.open(QIODevice::ReadOnly));
        QCOMPARE(login.readAll(), QByteArray("cam-user\npw"));

        const QVariantMap argv
                = record(out, filesIn(out, QStringLiteral("1-*.json")).first()).value(QStringLiteral("argv")).toMap();
        QCOMPARE(argv.value(QStringLiteral("script_parameter")).toMap(),
                 (QVariantMap {{"k", QStringLiteral("Lötstopp")}}));
        // The task's attr_data reaches the run decoded, with the filter text intact.
        QCOMPARE(argv.value(QStringLiteral("script_attr_data")).toMap().value(QStringLiteral("request_filter_sql")),
                 QVariant(QStringLiteral("kind = 'j'")));
        const QVariantMap request = argv.value(QStringLiteral("tooling_request_data")).toMap();
        QCOMPARE(request.value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(request.value(QStringLiteral("request_data")).toMap(),
                 (QVariantMap {{"lot", QStringLiteral("Lötstopp-7 🔥")}}));
        QCOMPARE(request.value(QStringLiteral("attr_data")).toList(), (QVariantList {1, 2}));
        QCOMPARE(request.value(QStringLiteral("extra_data")).toMap(), (QVariantMap {{"x", true}}));
        // JSON's null, as the run's argument file has it.
        const auto isNull
                = [](const QVariant &iValue) { return iValue.isNull() || iValue.userType() == QMetaType::Nullptr; };
        QVERIFY(request.contains(QStringLiteral("sys_data")));
        QVERIFY(isNull(request.value(QStringLiteral("sys_data"))));
        // Brace lists become string lists with quotes removed: {a,"b c"} gives a and "b c", and
        // {1,2} gives "1" and "2" as strings.
        QCOMPARE(request.value(QStringLiteral("tags")).toStringList(), (QStringList {"a", "b c"}));
        QCOMPARE(request.value(QStringLiteral("layers")).toStringList(), (QStringList {"1", "2"}));
        // photo only has to be present; its decoded form is not checked.
        QVERIFY(request.contains(QStringLiteral("photo")));
        const QVariantMap crontab
                = record(out, filesIn(out, QStringLiteral("2-*.json")).first()).value(QStringLiteral("argv")).toMap();
        QVERIFY(crontab.contains(QStringLiteral("script_parameter")));
        QVERIFY(isNull(crontab.value(QStringLiteral("script_parameter"))));
        QSqlQuery flag(db);
        QVERIFY(flag.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = 7")));
        QVERIFY(flag.next());
        // Request 7 was claimed, so its flag is now 0.
        QCOMPARE(flag.value(0).toInt(), 0);

        // The queries and the handle are released in this order before closeDatabase, so nothing
        // holds the connection.
        flag = QSqlQuery();
        insert = QSqlQuery();
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("mariadb"), connection);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServer)
#include "tst_vekpdtserver.moc"
