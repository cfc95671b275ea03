// A start's recovery after a killed service left many runs of tooling
// requests behind: the ledgers (record and end mark) of N runs whose
// programs ended by itself ("keep", the requests stay taken) or were stopped
// ("giveback", the requests go back), on an SQLite plant database whose run
// table holds a row for each run beside other services' rows. Only
// recoverLeftRuns() is timed; writing the ledgers is not.
//
//   bench_vekpdtserverrecovery [keep|giveback|orphans] [N]     (keep, 100000)
//
// "orphans": the N rows of this service have no ledgers at all (the
// temporary folder did not outlive a killed service): the start reads them,
// names the first few and counts the rest, and keeps every request taken.
// It also says how much the process's peak memory grew in the recovery.
//
// The ledgers carry every note either version of the service reads (the
// commit note of the earlier one, the run row's flag of this one), so the
// same bench runs against both.

#include "vekpdtservercore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

namespace {

bool run(QSqlDatabase &ioDb, const QString &iSql)
{
    QSqlQuery query(ioDb);
    return query.exec(iSql);
}

QString runId(int iRun) { return QStringLiteral("0b7e5d6c-1111-4222-8333-%1").arg(iRun, 12, 10, QLatin1Char('0')); }

// A "Vm…:" line of /proc/self/status, in KiB; -1 where there is none.
qint64 statusKiB(const char *iField)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(iField))
            return line.mid(int(qstrlen(iField))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bool giveBack = app.arguments().value(1) == QLatin1String("giveback");
    const bool orphans = app.arguments().value(1) == QLatin1String("orphans");
    const int runs = app.arguments().size() > 2 ? app.arguments().at(2).toInt() : 100000;
    VekPdtServerCore *core = VekPdtServerCore::instance();
    const QString root = core->appRootPath();
    // The ledgers and the database in memory where the system has a tmpfs:
    // what a disk adds (the discard of each removed file, each sync) is
    // the file system's, the same for any version of the service, and on a
    // busy disk it would swamp what the service itself does.
    const QString store = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm/vekpdtserverrecovery-%1").arg(app.applicationPid())
                                  : root;
    const QString tmp = store + QStringLiteral("/tmp");
    for (const QString &dir : QStringList {tmp, root + QStringLiteral("/config"), root + QStringLiteral("/log")}) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    const QString dbPath = store + QStringLiteral("/plant.db");
    QFile::remove(dbPath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(dbPath);
        db.open();
        bool ok = run(db, QStringLiteral("CREATE TABLE mes_pdt_service (id INTEGER PRIMARY KEY, name TEXT, attr_data "
                                         "TEXT, host_name TEXT, host_ip TEXT, last_start_time TEXT, status TEXT)"))
                  && run(db, QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'bench')"))
                  && run(db, QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY,"
                                            " service_flag INTEGER, request_data TEXT)"))
                  && run(db, QStringLiteral("CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY "
                                            "KEY, request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255),"
                                            " claimed_at VARCHAR(19))"));
        ok = ok && db.transaction();
        QSqlQuery request(db);
        request.prepare(QStringLiteral("INSERT INTO mes_prod_tooling_request VALUES (?, 0, NULL)"));
        QSqlQuery row(db);
        row.prepare(QStringLiteral("INSERT INTO vek_pdt_service_run VALUES (?, ?, ?, NULL)"));
        // This service's runs, and as many of another service.
        for (int i = 0; ok && i < 2 * runs; ++i) {
            request.addBindValue(i + 1);
            row.addBindValue(runId(i));
            row.addBindValue(QString::number(i + 1));
            row.addBindValue(i < runs ? QStringLiteral("bench") : QStringLiteral("other"));
            ok = request.exec() && row.exec();
        }
        ok = ok && db.commit();
        db.close();
        if (!ok) {
            out << "cannot set up the plant database\n";
            return 1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // Processes and groups that do not exist (beyond any pid the system hands out).
    for (int i = 0; !orphans && i < runs; ++i) {
        const QString record = tmp + QLatin1Char('/') + runId(i) + QStringLiteral(".run");
        QFile file(record);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("{\"files\":[],\"request_id\":%1,\"run_row\":true,\"service_pid\":999999999,"
                                  "\"service_start\":1,\"task_id\":1}")
                           .arg(i + 1)
                           .toUtf8());
        QByteArray mark(256, '\0');
        const QByteArray group = QByteArray("run 1999999999 5 1999999998 4\n");
        mark.replace(0, group.size(), group);
        const QByteArray end = giveBack ? QByteArray("stopped\n") : QByteArray("exit 0\n");
        mark.replace(96, end.size(), end);
        mark.replace(128, 6, "claim\n");
        mark.replace(160, 3, "go\n");
        QFile ended(record + QStringLiteral(".ended"));
        ended.open(QIODevice::WriteOnly);
        ended.write(mark);
    }
    QFile config(root + QStringLiteral("/config/vekpdtserver.cfg"));
    config.open(QIODevice::WriteOnly);
    config.write(
            QStringLiteral("{\"service_name\": \"bench\", \"database_type\": \"QSQLITE\", \"database_name\": \"%1\"}")
                    .arg(dbPath)
                    .toUtf8());
    config.close();
    core->setAppTempPath(tmp);
    core->setLogDir(root + QStringLiteral("/log"));
    if (!core->readConfig() || !core->initServiceInfo()) {
        out << "cannot start the service core\n";
        return 1;
    }
    // The log says one line for each run: at level 0 only its errors.
    core->setDebugLevel(0);

    // The peak from here on (the set-up above is not the service's).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const qint64 rssBefore = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    core->recoverLeftRuns();
    const double took = timer.elapsed() / 1000.0;
    const qint64 peakAfter = statusKiB("VmHWM:");

    int open = 0;
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT count(*) FROM mes_prod_tooling_request WHERE service_flag = 1"));
        open = query.next() ? query.value(0).toInt() : -1;
        query.exec(QStringLiteral("SELECT count(*) FROM vek_pdt_service_run"));
        rows = query.next() ? query.value(0).toInt() : -1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    const int left = QDir(tmp).entryList(QDir::Files).size();
    if (store != root)
        QDir(store).removeRecursively();
    out << "recovery of " << runs << " left runs ("
        << (orphans    ? "without records, named and kept"
            : giveBack ? "stopped, given back"
                       : "ended by themselves, kept")
        << ") on " << QThread::idealThreadCount() << " cores: " << QString::number(took, 'f', 2) << " s, "
        << QString::number(took * 1e6 / runs, 'f', 1) << " us a run; requests open: " << open
        << ", run table rows left: " << rows << ", files left: " << left << "; peak memory grew by "
        << (peakAfter - rssBefore) / 1024 << " MiB\n";
    if (orphans)
        return left == 0 && open == 0 && rows == 2 * runs ? 0 : 1;
    return left == 0 && open == (giveBack ? runs : 0) ? 0 : 1;
}
