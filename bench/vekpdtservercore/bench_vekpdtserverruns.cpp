// 200 runs of a trivial JavaScript task started through the service core in
// one go (200 triggers in one pass, one task-run thread and one script
// runner each), timed against starting the runner 200 times from a shell
// loop in the same run: all at once (each in the background, then wait),
// and one after the other. Every run leaves one file named after its
// argument file, so lost runs show; the service's temporary folder must hold
// only the script buffer file afterwards.
//
//   bench_vekpdtserverruns            "crontab" runs, one per trigger
//   bench_vekpdtserverruns tooling    runs of 200 tooling requests, claimed
//                                     four to a trigger (50 triggers), each
//                                     claim with its rows in the run table
//   ... postgres                      the plant database on the PostgreSQL
//                                     server VEK_TEST_PG_* names (a fresh
//                                     database of its own there), not SQLite

#include "vekpdtservercore.h"
#include "vekpdtserverprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

namespace {

// Runs for each of the three ways of starting the runner; the service's file count is checked
// against it, and in tooling mode it gives 200 / 4 = 50 triggers.
const int kRuns = 200;

// Executes one statement on the given connection and reports only whether it succeeded; no rows
// are read.
bool run(QSqlDatabase &ioDb, const QString &iSql)
{
    QSqlQuery query(ioDb);
    return query.exec(iSql);
}

// A fresh database "vekbench_runs" on the server VEK_TEST_PG_* names, open
// as iConnection; the service's configuration keys for it in oConfig.
bool openPostgres(const QString &iConnection, QString *oConfig)
{
    // The port comes from qEnvironmentVariableIntValue, which gives 0 when the variable is unset
    // or not a number.
    const QString host = qEnvironmentVariable("VEK_TEST_PG_HOST");
    const int port = qEnvironmentVariableIntValue("VEK_TEST_PG_PORT");
    const QString user = qEnvironmentVariable("VEK_TEST_PG_USER");
    const QString password = qEnvironmentVariable("VEK_TEST_PG_PASSWORD");
    const QString name = QStringLiteral("vekbench_runs");
    {
        // A second connection, to the database VEK_TEST_PG_DATABASE names, drops and recreates
        // "vekbench_runs", because PostgreSQL will not drop the database a session is on; WITH
        // (FORCE) ends sessions still open on the old one, so they cannot block the drop.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), iConnection + QStringLiteral("_admin"));
        admin.setHostName(host);
        admin.setPort(port);
        admin.setUserName(user);
        admin.setPassword(password);
        admin.setDatabaseName(qEnvironmentVariable("VEK_TEST_PG_DATABASE"));
        if (!admin.open() || !run(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))
            || !run(admin, QStringLiteral("CREATE DATABASE %1").arg(name)))
            return false;
    }
    // The block above has ended, so the admin handle is gone before its connection is removed; Qt
    // warns and keeps a connection in use while a handle to it still lives.
    QSqlDatabase::removeDatabase(iConnection + QStringLiteral("_admin"));
    // Opened under iConnection, so main can fetch it again with QSqlDatabase::database; the
    // configuration text is filled in before the open, and a failed open still returns false.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), iConnection);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(name);
    *oConfig = QStringLiteral("\"database_type\": \"QPSQL\", \"database_host\": \"%1:%2\", \"database_name\": \"%3\", "
                              "\"database_user\": \"%4\", \"database_pwd\": \"%5\", \"database_encrypt\": \"EB642\"")
                       .arg(host)
                       .arg(port)
                       .arg(name, user, QString::fromLatin1(password.toUtf8().toBase64().toBase64()));
    // The password in the configuration is the base64 of the base64 of its UTF-8 bytes.
    return db.open();
}

// Starts the runner kRuns times from one /bin/sh and returns the wall-clock seconds until the
// shell ends.
double shellLoop(const QString &iRunner, const QString &iScript, const QString &iOut, bool iParallel)
{
    // Emptied first, so the count main takes afterwards holds only this loop's files.
    QDir(iOut).removeRecursively();
    QDir().mkpath(iOut);
    // With iParallel each command ends in " &" and the final wait collects them all; otherwise it
    // ends in ";" and wait returns at once. $0, $1 and $2 are the runner, script and folder passed
    // after -c, so the paths reach the runner as single arguments; run 7 gets ".../arg7" and its
    // script writes a file named arg7.
    const QString loop = QStringLiteral("for i in $(seq %1); do \"$0\" \"$1\" \"$2/arg$i\"%2 done; wait")
                                 .arg(kRuns)
                                 .arg(iParallel ? QStringLiteral(" &") : QStringLiteral(";"));
    QProcess shell;
    // The runners' output goes straight to this process's own output, so no pipe has to be drained
    // while waiting.
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop, iRunner, iScript, iOut});
    shell.waitForFinished(-1);
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The runners need no display, and start faster without one.
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // The variables are unset before anything starts, so the runners the shell and the service
    // start inherit an environment without a display.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The mode words are found anywhere among the arguments, in any order.
    const bool tooling = app.arguments().contains(QStringLiteral("tooling"));
    const bool postgres = app.arguments().contains(QStringLiteral("postgres"));
    VekPdtServerCore *core = VekPdtServerCore::instance();
    const QString root = core->appRootPath();
    const QString bin = core->appBinPath();
    const QString tmp = root + QStringLiteral("/tmp");
    const QString results = root + QStringLiteral("/out");
    // Each start begins with an empty temporary, result and configuration folder.
    for (const QString &dir : QStringList {tmp, results, root + QStringLiteral("/config")}) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    // The old copies are removed first because QFile::copy does not overwrite an existing file.
    for (const char *program : {"vekjs", "vekpdtkeeper"}) {
        QFile::remove(bin + QLatin1Char('/') + QLatin1String(program));
        QFile::copy(QStringLiteral(VEK_BIN_DIR "/") + QLatin1String(program),
                    bin + QLatin1Char('/') + QLatin1String(program));
    }
    // The library folder and GUI plugin are linked rather than copied; QFile::link also fails when
    // the name already exists.
    for (const char *entry : {"vekjslib", "libvekjsgui.so"}) {
        QFile::remove(bin + QLatin1Char('/') + QLatin1String(entry));
        QFile::link(QStringLiteral(VEK_BIN_DIR "/") + QLatin1String(entry),
                    bin + QLatin1Char('/') + QLatin1String(entry));
    }

    const QString dbPath = root + QStringLiteral("/plant.db");
    QFile::remove(dbPath);
    // The SQLite setting; openPostgres replaces the whole text in postgres mode.
    QString dbConfig = QStringLiteral("\"database_type\": \"QSQLITE\", \"database_name\": \"%1\"").arg(dbPath);
    // The task writes "x" to the result folder under the last path part of its first argument, so
    // each run leaves one file named after its argument file.
    const QString script = QStringLiteral("var p = __package__.import('process');\n"
                                          "__package__.import('sys').writeFile('%1/' + p.argv(1).split('/').pop(),"
                                          " 'x', 'overwrite', 'UTF-8', false);\n")
                                   .arg(results);
    {
        QSqlDatabase db;
        if (postgres) {
            if (!openPostgres(QStringLiteral("setup"), &dbConfig)) {
                out << "cannot reach the PostgreSQL server VEK_TEST_PG_* names\n";
                return 1;
            }
            db = QSqlDatabase::database(QStringLiteral("setup"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(dbPath);
            db.open();
        }
        // The same statements on both: PostgreSQL takes these types too.
        QString scriptSql = script;
        // Quotes are doubled so the script fits inside the SQL string literal below.
        scriptSql.replace(QLatin1Char('\''), QStringLiteral("''"));
        bool ok = run(db,
                      QStringLiteral("CREATE TABLE mes_pdt_service (id INTEGER PRIMARY KEY, name TEXT, attr_data TEXT,"
                                     " host_name TEXT, host_ip TEXT, last_start_time TEXT, status TEXT)"))
                  && run(db,
                         QStringLiteral("CREATE TABLE mes_pdt_script (id INTEGER PRIMARY KEY, name TEXT, content TEXT,"
                                        " type TEXT, link_cam INTEGER, encrypt INTEGER, release_status TEXT,"
                                        " active_status TEXT)"))
                  && run(db,
                         QStringLiteral("CREATE TABLE mes_pdt_service_script (id INTEGER PRIMARY KEY, script_name TEXT,"
                                        " script_parameter TEXT, status TEXT, trigger_type TEXT, trigger_param TEXT,"
                                        " attr_data TEXT)"))
                  && run(db, QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'bench')"))
                  && run(db, QStringLiteral("INSERT INTO mes_pdt_script VALUES (1, 'trivial.js', '%1', 'JS', 0, 0,"
                                            " 'released', 'active')")
                                     .arg(scriptSql))
                  // Never due while the benchmark runs: it fires the task itself.
                  && run(db,
                         QStringLiteral("INSERT INTO mes_pdt_service_script VALUES (1, 'trivial.js', NULL, 'active',"
                                        " '%1', '{\"trigger_type\": \"INTERVAL\", \"value\": 86400}', %2)")
                                 .arg(tooling ? QStringLiteral("tooling_request") : QStringLiteral("crontab"),
                                      tooling ? QStringLiteral("'{\"request_filter_sql\": \"1 = 1\"}'")
                                              : QStringLiteral("NULL")))
                  && run(db, QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY,"
                                            " service_flag INTEGER, request_data TEXT)"));
        // Tooling mode adds kRuns requests, ids 1 to 200, with service_flag 1.
        for (int i = 1; ok && tooling && i <= kRuns; ++i)
            run(db, QStringLiteral("INSERT INTO mes_prod_tooling_request VALUES (%1, 1, NULL)").arg(i));
        // The connection is closed and the local handle cleared before removeDatabase below, for
        // the same reason as in openPostgres.
        db.close();
        db = QSqlDatabase();
        if (!ok) {
            out << "cannot set up the plant database\n";
            return 1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    QFile config(root + QStringLiteral("/config/vekpdtserver.cfg"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("{\"service_name\": \"bench\", %1}").arg(dbConfig).toUtf8());
    config.close();
    // The temporary path is set before readConfig and initServiceInfo run.
    core->setAppTempPath(tmp);
    if (!core->readConfig() || !core->initServiceInfo()) {
        out << "cannot start the service core\n";
        return 1;
    }
    core->loadTask();

    // The shell loops read the same script file in the temporary folder that the final check
    // expects to be the one file left there.
    const QString runner = bin + QStringLiteral("/vekjs");
    const QString scriptFile = tmp + QStringLiteral("/trivial.js");
    // Each loop's file count is taken at once, since the next loop empties the folder.
    const double parallelLoop = shellLoop(runner, scriptFile, results, true);
    const int parallelDone = QDir(results).entryList(QDir::Files).size();
    const double serialLoop = shellLoop(runner, scriptFile, results, false);
    const int serialDone = QDir(results).entryList(QDir::Files).size();

    // Emptied again, so the service's count holds only its own runs.
    QDir(results).removeRecursively();
    QDir().mkpath(results);
    QElapsedTimer timer;
    timer.start();
    // A claim takes at most four requests.
    for (int i = 0; i < (tooling ? kRuns / 4 : kRuns); ++i) {
        // Called by name on the core; each call is one trigger of service script 1 with an empty
        // parameter, 200 calls in crontab mode or 50 in tooling mode.
        QMetaObject::invokeMethod(core, "onCrontabTriggered", Q_ARG(int, 1), Q_ARG(QVariant, QVariant()));
    }
    // Only the time to make the trigger calls; the runs themselves go on after it.
    const double dispatch = timer.elapsed() / 1000.0;
    // Waits until the core has no process children left; the explicit DeferredDelete pass deletes
    // objects passed to deleteLater, which processEvents alone does not delete at this level.
    while (!core->findChildren<VekPdtServerProcess *>().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counted from before the first trigger, so it includes dispatching.
    const double service = timer.elapsed() / 1000.0;
    const int serviceDone = QDir(results).entryList(QDir::Files).size();
    // What a run leaves of its bookkeeping goes within a second or two.
    QElapsedTimer settling;
    settling.start();
    // Waits at most 5 seconds for the temporary folder to fall to one file.
    while (QDir(tmp).entryList(QDir::Files).size() > 1 && settling.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QStringList left = QDir(tmp).entryList(QDir::Files);

    out << (tooling ? "tooling-request runs: " : "crontab runs: ") << kRuns
        << (postgres ? " on PostgreSQL" : " on SQLite") << " on " << QThread::idealThreadCount() << " cores\n"
        << "service, all at once:     " << QString::number(service, 'f', 2) << " s, " << serviceDone
        << " done (dispatching the " << (tooling ? "50 claims of 200 runs: " : "200 runs: ")
        << QString::number(dispatch, 'f', 3) << " s)\n"
        << "shell loop, all at once:  " << QString::number(parallelLoop, 'f', 2) << " s, " << parallelDone
        << " done -> service/shell " << QString::number(service / parallelLoop, 'f', 2) << "x\n"
        << "shell loop, one by one:   " << QString::number(serialLoop, 'f', 2) << " s, " << serialDone
        << " done -> service/shell " << QString::number(service / serialLoop, 'f', 2) << "x\n"
        << "left in the temporary folder: " << left.join(QStringLiteral(", ")) << "\n";
    // Passes only when all 200 service runs left their file and trivial.js alone remains; the
    // shell loops' counts and the timings are reported but not checked.
    return serviceDone == kRuns && left == QStringList {QStringLiteral("trivial.js")} ? 0 : 1;
}
