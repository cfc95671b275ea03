/*
 * Builds a 100,000-row table on SQLite in a temporary folder and on each configured server, then
 * times four TSqlQueryV2 schema calls on it and prints milliseconds per call. run sets the pool's
 * parameters for one driver and recreates and fills the table. It reads the structure once to get
 * the "qty" and "code" field maps, then hands each timed call to millisecondsPerCall. main gives
 * SQLite 5 calls and each server 20, and exits with 1 when any run fails or a server has no
 * parameters.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "vektestsql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

// Schema operations on a table of 100,000 rows: reading its structure,
// migrating it to the structure it already has, handing one column back
// as it reads, and widening a column (a real change). SQLite rebuilds the
// table for a real change; PostgreSQL and MariaDB alter it in place.
// The servers come from VEK_TEST_PG_* and VEK_TEST_MYSQL_* (run under
// scripts/test.sh's servers).

namespace {

// Used as the fill's row count, as MariaDB's recursion limit and as the COUNT(*) that run expects
// at the end.
const int kRows = 100000;
const QString kTable = QStringLiteral("bench_schema");

// Makes all kRows rows in one INSERT ... SELECT: generate_series on PostgreSQL, a recursive query
// counting g from 1 to kRows elsewhere. For g = 3 the row is ('PCB-3', 3, 1.5, 'panel', the
// current time).
QString fillSql(const QString &iDriver)
{
    if (iDriver == QLatin1String("QPSQL")) {
        return QStringLiteral("INSERT INTO bench_schema (code, qty, price, note, at) "
                              "SELECT 'PCB-' || g, g, g * 0.5, 'panel', now() FROM generate_series(1, %1) AS g")
                .arg(kRows);
    }
    // In MySQL's default mode || is not string concatenation, so QMYSQL needs CONCAT; any other
    // driver (here QSQLITE) takes the || form.
    const QString code
            = iDriver == QLatin1String("QMYSQL") ? QStringLiteral("CONCAT('PCB-', g)") : QStringLiteral("'PCB-' || g");
    // SQLite has no now(); datetime('now') gives the current time as text.
    const QString now
            = iDriver == QLatin1String("QMYSQL") ? QStringLiteral("now()") : QStringLiteral("datetime('now')");
    return QStringLiteral("INSERT INTO bench_schema (code, qty, price, note, at) "
                          "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) "
                          "SELECT %2, g, g * 0.5, 'panel', %3 FROM s")
            .arg(kRows)
            .arg(code, now);
}

// Calls iCall with 0 to iCalls-1 and returns the mean wall-clock milliseconds per call. The first
// false return stops the loop and yields -1, which run counts as a failure.
double millisecondsPerCall(int iCalls, const std::function<bool(int)> &iCall)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iCalls; ++i) {
        if (!iCall(i)) {
            return -1;
        }
    }
    // Nanoseconds to milliseconds, then divided by the calls: 250,000,000 ns over 5 calls gives
    // 50.0 ms per call.
    return double(timer.nsecsElapsed()) / 1e6 / iCalls;
}

// The entry of the structure's "field" list whose "name" matches, or an empty map when none does
// or there is no such list.
QVariantMap fieldNamed(const QVariantMap &iStructure, const QString &iName)
{
    for (const QVariant &entry : iStructure.value(QStringLiteral("field")).toList()) {
        if (entry.toMap().value(QStringLiteral("name")).toString() == iName) {
            return entry.toMap();
        }
    }
    return QVariantMap();
}

// True only when the migrate, unchanged-alter and widen timings all succeed and the table still
// holds kRows rows. The read timing is printed but not checked.
bool run(const QString &iDriver, const QVariantMap &iParams, int iCalls, QTextStream &ioOut)
{
    TSqlConnectionPoolV2::instance()->setConnectParameter(iParams, iDriver);
    TSqlQueryV2 q(TSqlConnectionPoolV2::instance()->getSqlDatabase(iDriver));
    // Dropping a table left by an earlier run lets createTable start from nothing.
    if (q.isTableExists(kTable)) {
        q.dropTable(kTable);
    }
    // The same "field"/"index" layout that fieldNamed later reads back from getTableStruct.
    const QVariantMap structure {
            {"field",
             QVariantList {QVariantMap {{"name", "id"}, {"type", "SERIAL"}, {"notnull", true}},
                           QVariantMap {{"name", "code"}, {"type", "VARCHAR"}, {"length", 40}, {"notnull", true}},
                           QVariantMap {{"name", "qty"}, {"type", "INTEGER"}},
                           QVariantMap {{"name", "price"}, {"type", "DOUBLE"}},
                           QVariantMap {{"name", "note"}, {"type", "TEXT"}},
                           QVariantMap {{"name", "at"}, {"type", "TIMESTAMP"}}}},
            {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}}}}};
    // MariaDB stops a recursive query after 1,000 rounds unless told otherwise.
    if (iDriver == QLatin1String("QMYSQL")
        && !q.execSql(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kRows))) {
        ioOut << iDriver << ": setup failed: " << q.lastError().text() << '\n';
        return false;
    }
    // Any setup failure prints the last error and gives up before timing.
    if (!q.createTable(kTable, structure) || !q.execSql(fillSql(iDriver))) {
        ioOut << iDriver << ": setup failed: " << q.lastError().text() << '\n';
        return false;
    }
    // Read once before timing, so the migrate loop passes back exactly the structure the table
    // already has.
    const QVariantMap current = q.getTableStruct(kTable);
    const QVariantMap qty = fieldNamed(current, QStringLiteral("qty"));
    // Not const: the widen lambda changes its length on every call.
    QVariantMap code = fieldNamed(current, QStringLiteral("code"));
    const double read = millisecondsPerCall(iCalls, [&q](int) { return !q.getTableStruct(kTable).isEmpty(); });
    const double migrate
            = millisecondsPerCall(iCalls, [&q, &current](int) { return q.replaceTableStruct(kTable, current); });
    // The qty map as read, so alterField is given no change.
    const double same = millisecondsPerCall(iCalls, [&q, &qty](int) { return q.alterField(kTable, qty); });
    // Each call sets a length larger than the one before, starting above the 40 given to
    // createTable: 41, 42, … up to 60 after 20 calls. Every call is therefore a real change.
    const double widen = millisecondsPerCall(iCalls, [&q, &code](int iCall) {
        code.insert(QStringLiteral("length"), 41 + iCall);
        return q.alterField(kTable, code);
    });
    // Counted after all the changes, so a rebuild that lost rows fails the run.
    const int rows = q.selectValue(QStringLiteral("SELECT COUNT(*) FROM bench_schema"), QVariantMap()).toInt();
    ioOut << QStringLiteral("%1: %2 rows, %3 calls each, ms/call: getTableStruct %4, replaceTableStruct (unchanged) "
                            "%5, alterField (unchanged) %6, alterField (VARCHAR widened) %7\n")
                     .arg(iDriver)
                     .arg(rows)
                     .arg(iCalls)
                     .arg(read, 0, 'f', 2)
                     .arg(migrate, 0, 'f', 2)
                     .arg(same, 0, 'f', 2)
                     .arg(widen, 0, 'f', 2);
    // Dropped whether the timed calls succeeded or not.
    q.dropTable(kTable);
    return migrate >= 0 && same >= 0 && widen >= 0 && rows == kRows;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt SQL needs a QCoreApplication instance to load its driver plugins.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Holds the SQLite file; the folder is removed when dir goes out of scope at the end of main.
    QTemporaryDir dir;
    QString why;
    bool ok = run(QStringLiteral("QSQLITE"), vekTestParams(QStringLiteral("QSQLITE"), dir.path(), &why), 5, out);
    for (const QString &driver : {QStringLiteral("QPSQL"), QStringLiteral("QMYSQL")}) {
        // Empty parameters mean the server is not configured; why is printed and the run counts as
        // failed.
        const QVariantMap params = vekTestServerParams(driver, &why);
        if (params.isEmpty()) {
            out << driver << ": " << why << '\n';
            ok = false;
            continue;
        }
        // run is called before && ok, so every driver is tried even after an earlier failure.
        ok = run(driver, params, 20, out) && ok;
    }
    out.flush();
    return ok ? 0 : 1;
}
