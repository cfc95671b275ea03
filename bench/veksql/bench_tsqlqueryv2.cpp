// Executor and pool figures, side by side with plain QSqlQuery loops.
//
// Needs a PostgreSQL server: VEK_TEST_PG_{HOST,PORT,USER,PASSWORD,DATABASE}
// (or the libpq PG* variables), e.g.
//   pg_virtualenv -t bash -c 'VEK_TEST_PG_HOST=127.0.0.1 build/bench/bench_tsqlqueryv2'
// With VEK_TEST_MYSQL_{HOST,PORT,USER,PASSWORD,DATABASE} set as well, the
// single-insert figure is taken on MariaDB too and the two ratios compared.

#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariantMap>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The VEK_TEST_ variable, or the libpq one when it is unset or empty. With VEK_TEST_PG_HOST unset
// and PGHOST=localhost, this gives "localhost".
QString env(const char *iVekName, const char *iPgName)
{
    const QByteArray value = qgetenv(iVekName);
    return QString::fromLocal8Bit(value.isEmpty() ? qgetenv(iPgName) : value);
}

double msSince(const QElapsedTimer &iTimer) { return iTimer.nsecsElapsed() / 1e6; }

// Processor time of this process in ms: the client's own work, less exposed
// than the wall clock to other load on the machine.
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds to milliseconds: 2 s plus 500,000,000 ns gives 2500.0.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best of several rounds, wall clock and client processor time.
struct Figure
{
    // Starts far above any real figure, so the first take always replaces it.
    double wall = 1e18;
    double cpu = 1e18;
    // Each minimum is kept separately, so the best wall and the best cpu time may come from
    // different rounds.
    void take(double iWall, double iCpu)
    {
        wall = qMin(wall, iWall);
        cpu = qMin(cpu, iCpu);
    }
};

void report(const char *iWhat, const Figure &iOurs, const Figure &iPlain)
{
    // A ratio above 1 means the executor was slower: 120 ms against 100 ms prints 1.20x.
    std::printf("%-40s wall: executor %7.1f ms, plain QSqlQuery %7.1f ms, ratio %.2fx\n", iWhat, iOurs.wall,
                iPlain.wall, iOurs.wall / iPlain.wall);
    // The empty label keeps the cpu line's columns under the wall line's.
    std::printf("%-40s cpu:  executor %7.1f ms, plain QSqlQuery %7.1f ms, ratio %.2fx\n", "", iOurs.cpu, iPlain.cpu,
                iOurs.cpu / iPlain.cpu);
}

// The plain loop a caller would write to get the same row maps.
QVariantList plainArrayMap(QSqlDatabase iDb, const QString &iSql)
{
    QVariantList rows;
    QSqlQuery query(iDb);
    query.setForwardOnly(true);
    query.exec(iSql);
    // Column names are taken once from the record, before the row loop.
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i) {
            QVariant value = query.value(i);
            // main compares these maps with selectArrayMap's, so the check passes only if
            // selectArrayMap also hands dates back as this text.
            if (value.type() == QVariant::Date)
                value = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            row.insert(names.at(i), value);
        }
        rows.append(row);
    }
    return rows;
}

// 10,000 insertRow calls that hand back the new key, each in a transaction
// of its own, against a plain insert prepared once that reads the key too,
// in autocommit mode. Returns the wall-clock ratio.
double singleInsertRatio(TSqlQueryV2 &iQuery, QSqlDatabase iDb, const char *iServer)
{
    // The key is read differently: lastInsertId on MySQL, the RETURNING row on PostgreSQL.
    const bool mySql = iDb.driverName() == QLatin1String("QMYSQL");
    iQuery.execSql(QStringLiteral("DROP TABLE IF EXISTS bench_single"));
    iQuery.execSql(
            mySql ? QStringLiteral("CREATE TABLE bench_single (id INTEGER AUTO_INCREMENT PRIMARY KEY, "
                                   "a INTEGER, b VARCHAR(20))")
                  : QStringLiteral("CREATE TABLE bench_single (id SERIAL PRIMARY KEY, a INTEGER, b VARCHAR(20))"));
    // MySQL quotes names with backquotes, PostgreSQL with double quotes. RETURNING turns the new
    // key into a result row.
    const QString plainSql = mySql ? QStringLiteral("INSERT INTO bench_single (`a`,`b`) VALUES (?,?)")
                                   : QStringLiteral(R"(INSERT INTO bench_single ("a","b") VALUES (?,?) RETURNING id)");
    const int inserts = 10000;
    Figure ours;
    Figure plain;
    int keysOurs = 0;
    int keysPlain = 0;
    // Three rounds, keeping the best of each. The table is emptied before each loop, so both loops
    // insert into an empty table.
    for (int round = 0; round < 3; ++round) {
        iQuery.execSql(QStringLiteral("DELETE FROM bench_single"));
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuMs();
        for (int i = 0; i < inserts; ++i) {
            // A key above zero counts as handed back. The bool adds 0 or 1, so three fully
            // successful rounds give 30,000.
            keysOurs += iQuery.insertRow(QStringLiteral("bench_single"),
                                         QVariantMap {{"a", i}, {"b", QStringLiteral("row %1").arg(i)}}, QStringList(),
                                         true, QStringLiteral("id"))
                                .toLongLong()
                        > 0;
        }
        ours.take(msSince(timer), cpuMs() - cpu);

        iQuery.execSql(QStringLiteral("DELETE FROM bench_single"));
        timer.restart();
        cpu = cpuMs();
        // Preparing happens inside the timed part, once per round.
        QSqlQuery prepared(iDb);
        prepared.prepare(plainSql);
        for (int i = 0; i < inserts; ++i) {
            prepared.bindValue(0, i);
            prepared.bindValue(1, QStringLiteral("row %1").arg(i));
            prepared.exec();
            // On PostgreSQL the RETURNING row must be fetched with next() before value(0) can be
            // read; no row counts as 0.
            keysPlain += (mySql ? prepared.lastInsertId().toLongLong()
                                : (prepared.next() ? prepared.value(0).toLongLong() : 0))
                         > 0;
        }
        plain.take(msSince(timer), cpuMs() - cpu);
    }
    // A missing key only prints a warning; the figures are still reported and the ratio returned.
    if (keysOurs != inserts * 3 || keysPlain != inserts * 3) {
        std::fprintf(stderr, "%s: a loop did not hand back every key\n", iServer);
    }
    char what[80];
    std::snprintf(what, sizeof what, "%s: insertRow x %d returning the key", iServer, inserts);
    report(what, ours, plain);
    iQuery.execSql(QStringLiteral("DROP TABLE bench_single"));
    // Ratio of the best wall times; main compares it between the two servers.
    return ours.wall / plain.wall;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // insertRow prints every statement on the debug output; keep the terminal
    // (and the figures) free of it.
    qInstallMessageHandler([](QtMsgType iType, const QMessageLogContext &, const QString &iMsg) {
        if (iType != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(iMsg));
    });

    TSqlConnectionPoolV2 *pool = TSqlConnectionPoolV2::instance();
    const QString host = env("VEK_TEST_PG_HOST", "PGHOST");
    // Only the host is required; the other parameters may be empty.
    if (host.isEmpty()) {
        std::fprintf(stderr, "no PostgreSQL server: set VEK_TEST_PG_* or PG*\n");
        return 1;
    }
    pool->setConnectParameter(QVariantMap {{"database_host", QString(host + ":" + env("VEK_TEST_PG_PORT", "PGPORT"))},
                                           {"database_name", env("VEK_TEST_PG_DATABASE", "PGDATABASE")},
                                           {"database_user", env("VEK_TEST_PG_USER", "PGUSER")},
                                           {"database_pwd", env("VEK_TEST_PG_PASSWORD", "PGPASSWORD")}},
                              QStringLiteral("bench"));
    QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("bench"));
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    TSqlQueryV2 query(db);

    // selectArrayMap: 100,000 rows of 10 columns.
    query.execSql(QStringLiteral("DROP TABLE IF EXISTS bench_rows"));
    // PostgreSQL-only SQL (generate_series, DATE plus an integer). It makes 10 columns, including
    // the date c4 that plainArrayMap turns into text and the boolean c6.
    query.execSql(
            QStringLiteral("CREATE TABLE bench_rows AS SELECT g AS c0, g * 2 AS c1, 'name ' || g AS c2, g / 7.0 AS c3, "
                           "DATE '2026-01-01' + (g % 365) AS c4, 'code' || (g % 100) AS c5, g % 3 = 0 AS c6, "
                           "CAST(g AS BIGINT) * 1000 AS c7, 'remark of row ' || g AS c8, g % 11 AS c9 "
                           "FROM generate_series(1, 100000) AS g"));
    const QString selectSql = QStringLiteral("SELECT * FROM bench_rows");
    Figure ours;
    Figure plain;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuMs();
        const QVariantList a = query.selectArrayMap(selectSql, QVariantMap());
        ours.take(msSince(timer), cpuMs() - cpu);
        timer.restart();
        cpu = cpuMs();
        const QVariantList b = plainArrayMap(db, selectSql);
        plain.take(msSince(timer), cpuMs() - cpu);
        // Checked every round; a row count other than 100,000 or any differing map ends the
        // program with 1.
        if (a.size() != 100000 || a != b) {
            std::fprintf(stderr, "selectArrayMap and the plain loop differ\n");
            return 1;
        }
    }
    report("selectArrayMap, 100000 rows x 10 columns", ours, plain);

    // 10,000 insertRow calls in one transaction against a prepared loop.
    query.execSql(QStringLiteral("DROP TABLE IF EXISTS bench_insert"));
    query.execSql(
            QStringLiteral("CREATE TABLE bench_insert (id SERIAL, a INTEGER, b TEXT, c DOUBLE PRECISION, d DATE)"));
    const int inserts = 10000;
    // Reset so the best times from the select test do not carry over.
    ours = Figure();
    plain = Figure();
    for (int round = 0; round < 5; ++round) {
        query.execSql(QStringLiteral("TRUNCATE bench_insert"));
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuMs();
        // The executor loop runs inside a transaction begun through query; the plain loop uses
        // db.transaction on the same connection.
        query.begin();
        for (int i = 0; i < inserts; ++i) {
            query.insertRow(QStringLiteral("bench_insert"),
                            QVariantMap {{"a", i},
                                         {"b", QStringLiteral("row %1").arg(i)},
                                         {"c", i / 3.0},
                                         {"d", QDate(2026, 1, 1).addDays(i % 365)}},
                            QStringList());
        }
        query.commit();
        ours.take(msSince(timer), cpuMs() - cpu);

        query.execSql(QStringLiteral("TRUNCATE bench_insert"));
        timer.restart();
        cpu = cpuMs();
        db.transaction();
        QSqlQuery prepared(db);
        prepared.prepare(QStringLiteral(R"(INSERT INTO bench_insert ("a","b","c","d") VALUES (?,?,?,?))"));
        for (int i = 0; i < inserts; ++i) {
            prepared.bindValue(0, i);
            prepared.bindValue(1, QStringLiteral("row %1").arg(i));
            prepared.bindValue(2, i / 3.0);
            // The plain loop binds the date as "yyyy-MM-dd" text, while insertRow above is given a
            // QDate.
            prepared.bindValue(3, QDate(2026, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd")));
            prepared.exec();
        }
        db.commit();
        plain.take(msSince(timer), cpuMs() - cpu);
    }
    // The table is truncated before each loop, so only the last round's rows remain: 10,000 are
    // expected.
    if (query.selectValue(QStringLiteral("SELECT COUNT(*) FROM bench_insert"), QVariantMap()).toInt() != inserts) {
        std::fprintf(stderr, "insert count is off\n");
        return 1;
    }
    report("insertRow x 10000 in one transaction", ours, plain);
    query.execSql(QStringLiteral("DROP TABLE bench_rows"));
    query.execSql(QStringLiteral("DROP TABLE bench_insert"));

    // Single inserts handing back their key, on PostgreSQL and on MariaDB,
    // where the key is read through the table's key column.
    const double pgRatio = singleInsertRatio(query, db, "PostgreSQL");
    const QString myHost = QString::fromLocal8Bit(qgetenv("VEK_TEST_MYSQL_HOST"));
    if (myHost.isEmpty()) {
        std::printf("MariaDB: VEK_TEST_MYSQL_* not set, no figure\n");
    } else {
        // Unlike the PostgreSQL parameters, these set database_type, under their own name
        // "bench_mysql".
        pool->setConnectParameter(
                QVariantMap {{"database_type", "QMYSQL"},
                             {"database_host", QString(myHost + ":" + qgetenv("VEK_TEST_MYSQL_PORT"))},
                             {"database_name", QString::fromLocal8Bit(qgetenv("VEK_TEST_MYSQL_DATABASE"))},
                             {"database_user", QString::fromLocal8Bit(qgetenv("VEK_TEST_MYSQL_USER"))},
                             {"database_pwd", QString::fromLocal8Bit(qgetenv("VEK_TEST_MYSQL_PASSWORD"))}},
                QStringLiteral("bench_mysql"));
        QSqlDatabase myDb = pool->getSqlDatabase(QStringLiteral("bench_mysql"));
        if (!myDb.isOpen()) {
            std::fprintf(stderr, "cannot open MariaDB: %s\n", qPrintable(myDb.lastError().text()));
            return 1;
        }
        TSqlQueryV2 myQuery(myDb);
        const double myRatio = singleInsertRatio(myQuery, myDb, "MariaDB");
        // Above 1 means the executor's cost relative to the plain loop is higher on MariaDB: 1.5
        // against 1.2 prints 1.25.
        std::printf("MariaDB ratio / PostgreSQL ratio: %.2f\n", myRatio / pgRatio);
    }

    // getSqlDatabase for a thread that already holds its connection.
    const int calls = 20000;
    for (int threads : {1, 8}) {
        std::vector<QThread *> workers;
        QElapsedTimer timer;
        timer.start();
        for (int t = 0; t < threads; ++t) {
            // The first call gets the thread's connection name; the next 20,000 find that
            // connection already held; the last step releases it. Thread creation and start are
            // inside the timed part.
            workers.push_back(QThread::create([pool, calls] {
                const QString name = pool->getSqlDatabase(QStringLiteral("bench")).connectionName();
                for (int i = 0; i < calls; ++i)
                    pool->getSqlDatabase(QStringLiteral("bench"));
                pool->releaseConnection(name);
            }));
            workers.back()->start();
        }
        // All workers are waited for before any result is printed, and each QThread is deleted
        // after it finishes.
        for (QThread *worker : workers) {
            worker->wait();
            delete worker;
        }
        const double ms = msSince(timer);
        // Per-call time across all threads: 8 threads × 20,000 calls in 80 ms gives 80,000 µs /
        // 160,000 = 0.50 µs per call.
        std::printf("getSqlDatabase, held connection, %d thread(s) x %d calls: %9.1f ms, %.2f us per call\n", threads,
                    calls, ms, ms * 1000.0 / (double(threads) * calls));
    }
    return 0;
}
