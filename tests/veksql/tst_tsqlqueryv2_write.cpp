/*
 * Tests the write calls of TSqlQueryV2 (insertRow, batchInsert, updateRow, replaceRow, deleteRow
 * and setAutoIncrementStatus) against PostgreSQL, MariaDB and SQLite, and against fake ODBC and
 * OCI drivers registered at startup. Each data-driven slot fetches a driver name and gets an
 * executor through VEK_TEST_QUERY, rooted in the temporary directory. It then builds its own table
 * and checks two things: the SQL text that VekLogCapture records under the "sql" category, and the
 * rows the server holds afterwards. A refused statement leaves lastError() with the code
 * "SQL_QUERY_ERROR", while a call that succeeds leaves it invalid. Shared static helpers give each
 * dialect's key column, identifier quote and a standard five-column table.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqldeleterv2.h"
#include "tsqlinserterv2.h"
#include "tsqlqueryv2.h"
#include "tsqlselectorv2.h"
#include "tsqlupdaterv2.h"
#include "tsqlwheresimplev2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QJSEngine>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

// Inserts, batch inserts, deletes, replaces and updates on real servers.
class tst_TSqlQueryV2Write : public QObject
{
    Q_OBJECT

private:
    // Holds the file databases of the run, such as SQLite files and the second connection's file
    // in repeatedInserts. Its path goes to every VEK_TEST_QUERY, and initTestCase stops the run if
    // the directory could not be made.
    QTemporaryDir tempDir;
    // One engine for the whole object, so script values built in a _data function (deleteRow_data)
    // are still usable when the test slot reads them; booleanConditions evaluates its condition
    // object here too.
    QJSEngine scriptEngine;

    // Gives the definition of an integer primary key named id that the server fills in itself. Any
    // driver name other than QPSQL and QMYSQL, QSQLITE included, gets the SQLite form.
    static QString serialKey(const QString &iDriver)
    {
        if (iDriver == QLatin1String("QPSQL"))
            return QStringLiteral("id BIGSERIAL PRIMARY KEY");
        if (iDriver == QLatin1String("QMYSQL"))
            return QStringLiteral("id BIGINT AUTO_INCREMENT PRIMARY KEY");
        return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    }

    // Returns the identifier quote of the dialect: a backtick for MariaDB, a double quote for
    // every other name. The slots use it both to build the odd column name and to predict the
    // quotes the executor writes.
    static QString quote(const QString &iDriver)
    {
        return iDriver == QLatin1String("QMYSQL") ? QStringLiteral("`") : QStringLiteral("\"");
    }

    // A fresh table: id, a, b, payload and a column whose name holds the quote.
    static bool makeTable(TSqlQueryV2 *iQuery, const QString &iDriver, const QString &iTable)
    {
        const QString q = quote(iDriver);
        // PostgreSQL has no BLOB type, so payload becomes BYTEA there; either way the column keeps
        // raw bytes, which insertRow checks byte for byte.
        const QString blob = iDriver == QLatin1String("QPSQL") ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
        // Dropping first makes the table empty even after an earlier run stopped midway, so
        // generated ids start over and row counts are exact.
        iQuery->execSql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(iTable));
        // %4 is the quote, so the last column is written as quote, we, two quotes, ird, quote; the
        // server stores its name as we, one quote character, ird. The CREATE's success is the
        // return value, which callers wrap in QVERIFY.
        return iQuery->execSql(
                QStringLiteral("CREATE TABLE %1 (%2, a INTEGER, b VARCHAR(50), payload %3, %4we%4%4ird%4 INTEGER)")
                        .arg(iTable, serialKey(iDriver), blob, q));
    }

    // Shared body of the _data slots that run on every real server. It adds only the "driver"
    // column, so each slot using it must QFETCH(QString, driver) and nothing more.
    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
        QTest::newRow("sqlite") << "QSQLITE";
    }

private Q_SLOTS:
    // Runs once before every other slot. Registering the fake drivers lets the QODBC and QOCI rows
    // of otherDialects and autoIncrementStatus open connections. Calling instance() makes the pool
    // exist before any VEK_TEST_QUERY asks for a connection.
    void initTestCase()
    {
        VekFakeSqlDriver::registerDrivers();
        TSqlConnectionPoolV2::instance();
        QVERIFY(tempDir.isValid());
    }

    void insertRow_data() { addDrivers(); }

    // The table starts empty and every successful auto-keyed insert takes the next id, so the
    // later checks count from the key of the a = 2 row. For example, if that key is 2, then a = 3
    // gets 3, a = 5 gets 5 (id + 3) and a = 7 gets 7 (id + 5). The insert into w_missing uses no
    // key of w_insert.
    void insertRow()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_insert")));
        const QString qc = quote(driver);
        VekLogCapture log;

        // Columns in key order between the dialect's quotes, values bound.
        QVERIFY(!q->insertRow(QStringLiteral("w_insert"), QVariantMap {{"b", "2"}, {"a", 1}}, QStringList()).isValid());
        // The map was written b first, but QVariantMap is ordered by key, so a comes first in the
        // column list and in the bound values. Without a return column the call returns an invalid
        // QVariant, and that does not mean it failed.
        QCOMPARE(log.texts(QStringLiteral("sql")),
                 QStringList {QStringLiteral("INSERT INTO w_insert (%1a%1,%1b%1) VALUES (?,?)").arg(qc)});
        // The invalid result above is the normal answer for an insert that returns nothing; only
        // lastError shows failure.
        QVERIFY(!q->lastError().isValid());

        // The generated key as decimal text: through RETURNING, or on MariaDB
        // (whose RETURNING row Qt's driver drops) through the auto-increment column.
        log.clear();
        // Asks for the key through the return field "id". MariaDB first reads the table's columns
        // to find the auto-increment one and then inserts without RETURNING; every other server
        // sends a single INSERT with RETURNING id.
        const QVariant id = q->insertRow(QStringLiteral("w_insert"), QVariantMap {{"a", 2}}, QStringList(), true,
                                         QStringLiteral("id"));
        // On MariaDB qc is the backtick, which is why that branch spells the backticks out
        // literally.
        QCOMPARE(
                log.texts(QStringLiteral("sql")),
                driver == QLatin1String("QMYSQL")
                        ? (QStringList {"SHOW COLUMNS FROM w_insert", "INSERT INTO w_insert (`a`) VALUES (?)"})
                        : QStringList {QStringLiteral("INSERT INTO w_insert (%1a%1) VALUES (?) RETURNING id").arg(qc)});
        // The format map {"id": "STRING"} makes selectValue give the id as text, so it compares
        // equal to the insert's string result.
        const QVariant stored
                = q->selectValue(QStringLiteral("SELECT id FROM w_insert WHERE a = 2"), QVariantMap {{"id", "STRING"}});
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The key comes back as a QString whatever the column's integer type; the next check shows
        // it is the stored one.
        QCOMPARE(id.type(), QVariant::String);
        QCOMPARE(id, stored);

        // Without a return column: the driver's last insert id.
        const QVariant lastId = q->insertRow(QStringLiteral("w_insert"), QVariantMap {{"a", 3}}, QStringList(), true);
        // With no return field the result is the driver's last insert id, which is numeric. The a
        // = 3 row directly follows the a = 2 row, so its key is exactly one higher.
        QCOMPARE(lastId.toLongLong(), id.toLongLong() + 1);

        // A listed column missing from the data is bound as null; bytes go in as binary;
        // a quote character inside a column name is doubled.
        const QByteArray bytes("\x00\x01\xff'\\x", 6);
        // The bytes hold a NUL, 0xFF, a quote and a backslash, so any text conversion or escaping
        // on the way would change them. The field list names b, which the data lacks, and the odd
        // column's key is the name makeTable created, with a single quote character.
        QVERIFY(!q->insertRow(QStringLiteral("w_insert"),
                              QVariantMap {{"a", 4}, {"payload", bytes}, {QStringLiteral("we%1ird").arg(qc), 9}},
                              QStringList {"a", "b", "payload", QStringLiteral("we%1ird").arg(qc)})
                         .isValid());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // SELECT * returns the row as a map keyed by column name, b and payload included.
        const QVariantMap row = q->selectMap(QStringLiteral("SELECT * FROM w_insert WHERE a = 4"), QVariantMap());
        QVERIFY(row.contains(QStringLiteral("b")));
        // The key b is present but its value is invalid: the null bound for the listed field the
        // data did not have.
        QVERIFY(!row.value(QStringLiteral("b")).isValid());
        QCOMPARE(row.value(QStringLiteral("payload")).toByteArray(), bytes);
        // The column is read by writing its quoted name by hand, with the inner quote doubled,
        // just as makeTable created it.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT %1we%1%1ird%1 FROM w_insert WHERE a = 4").arg(qc), QVariantMap())
                         .toInt(),
                 9);

        // A rejected statement leaves its error; the description forms reach the same code.
        QVERIFY(!q->insertRow(QStringLiteral("w_missing"), QVariantMap {{"a", 1}}, QStringList(), true, "id")
                         .isValid());
        // The insert into a missing table returns an invalid value even though a return column was
        // asked for, and the error code tells it apart from an insert that returns nothing.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // The description form uses the keys "table", "data" and "return_id". With no return field
        // named, it still returns the generated key, which for a = 5 is id + 3.
        const QVariant mapId = q->insertRow(
                QVariantMap {{"table", "w_insert"}, {"data", QVariantMap {{"a", 5}}}, {"return_id", true}});
        // The stored key of a = 5 is three steps after a = 2 (rows a = 3, 4, 5), which confirms
        // that the failed insert into w_missing did not consume a key here.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT id FROM w_insert WHERE a = 5"), QVariantMap()).toLongLong(),
                 id.toLongLong() + 3);
        QCOMPARE(mapId.toLongLong(), id.toLongLong() + 3);
        // An inserter with no auto-increment field set behaves like the plain call without return:
        // the result is invalid.
        TSqlInserterV2 inserter(QStringLiteral("w_insert"));
        inserter.setData(QVariantMap {{"a", 6}});
        QVERIFY(!q->insertRow(inserter).isValid());
        // Six rows: a = 1 through 6, each inserted once.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_insert"), QVariantMap()).toInt(), 6);
        // setData returns the inserter, so setAutoIncrementField chains on it. With the field set,
        // the call returns the key, which is id + 5 for the a = 7 row.
        inserter.setData(QVariantMap {{"a", 7}}).setAutoIncrementField(QStringLiteral("id"));
        QCOMPARE(q->insertRow(inserter).toLongLong(), id.toLongLong() + 5);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        q->execSql(QStringLiteral("DROP TABLE w_insert"));
    }

    void insertReturnedField_data() { addDrivers(); }

    // A return field other than the key gives the stored value of that column for the new row, as
    // text, whatever the column's type.
    void insertReturnedField()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_returned")));

        // A returned field that is not the key: the value the row holds, as text.
        QCOMPARE(q->insertRow(QStringLiteral("w_returned"), QVariantMap {{"a", 7}, {"b", "x'y"}}, QStringList(), true,
                              QStringLiteral("b")),
                 QVariant(QStringLiteral("x'y")));
        // Column a is an integer column, yet the value comes back as the string "8", the same form
        // the key takes.
        QCOMPARE(q->insertRow(QStringLiteral("w_returned"), QVariantMap {{"a", 8}}, QStringList(), true,
                              QStringLiteral("a")),
                 QVariant(QStringLiteral("8")));
        // A key the caller gives comes back as given.
        QCOMPARE(q->insertRow(QStringLiteral("w_returned"), QVariantMap {{"id", 40}, {"a", 9}}, QStringList(), true,
                              QStringLiteral("id")),
                 QVariant(QStringLiteral("40")));
        // The three inserts above, including the one with a caller-given key of 40, left no error.
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));

        // Without an auto-increment column MariaDB has no way to read the row
        // back: the call fails and inserts nothing; the others return the value.
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_nokey"));
        // w_nokey has neither a primary key nor an auto-increment column, so nothing identifies
        // the new row except its values.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_nokey (code VARCHAR(10), n INTEGER)")));
        const QVariant code = q->insertRow(QStringLiteral("w_nokey"), QVariantMap {{"code", "k1"}, {"n", 1}},
                                           QStringList(), true, QStringLiteral("code"));
        const bool mariadb = driver == QLatin1String("QMYSQL");
        // On the other servers the error stays empty, and code() of an unset error compares equal
        // to an empty QString.
        QCOMPARE(q->lastError().code(), mariadb ? QStringLiteral("SQL_QUERY_ERROR") : QString());
        QCOMPARE(q->lastError().text().contains(QLatin1String("no auto-increment column")), mariadb);
        // MariaDB returns an invalid value on failure; the others return the code column's value
        // "k1" from RETURNING.
        QCOMPARE(code, mariadb ? QVariant() : QVariant(QStringLiteral("k1")));
        // A count of 0 on MariaDB shows the row that went in was taken back before the call
        // returned.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_nokey"), QVariantMap()).toInt(),
                 mariadb ? 0 : 1);
        // A returned field the table lacks fails everywhere and inserts nothing.
        QVERIFY(!q->insertRow(QStringLiteral("w_returned"), QVariantMap {{"a", 10}}, QStringList(), true,
                              QStringLiteral("missing"))
                         .isValid());
        // Where RETURNING is used, the unknown column makes the server refuse the statement
        // itself.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // No row with a = 10 exists on any server, whichever way each one failed.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_returned WHERE a = 10"), QVariantMap()).toInt(),
                 0);
        // So does one qualified by the table, which MariaDB reads after the
        // insert: the call takes its row back.
        QVERIFY(!q->insertRow(QStringLiteral("w_returned"), QVariantMap {{"a", 11}}, QStringList(), true,
                              QStringLiteral("w_returned.missing"))
                         .isValid());
        // The qualified name is accepted by the insert itself on MariaDB and fails only in the
        // read after it. The count of a = 11 rows being 0 shows the row was removed again.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_returned WHERE a = 11"), QVariantMap()).toInt(),
                 0);
        // Both tables are dropped at the end so reruns and other slots start clean.
        q->execSql(QStringLiteral("DROP TABLE w_nokey"));
        q->execSql(QStringLiteral("DROP TABLE w_returned"));
    }

    void repeatedInserts_data() { addDrivers(); }

    void repeatedInserts()
    {
        // The same insert text again and again: a table made after a failed
        // attempt, a table made anew, another connection.
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        // The table must be absent so that the first insert below fails.
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_repeat"));
        const QVariantMap data {{"a", 1}};
        // The same INSERT text fails here and must still work unchanged once the table exists.
        q->insertRow(QStringLiteral("w_repeat"), data, QStringList());
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_repeat (a INTEGER)")));
        // Two runs of the same text after the failure, so both a first and a repeated execution
        // are covered.
        q->insertRow(QStringLiteral("w_repeat"), data, QStringList());
        q->insertRow(QStringLiteral("w_repeat"), data, QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE w_repeat")));
        // The same name with another layout: a is now the second column and b is new. The same
        // insert text must bind into the new shape.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_repeat (b TEXT, a INTEGER)")));
        q->insertRow(QStringLiteral("w_repeat"), data, QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // Only the insert after this recreation counts; the two earlier rows went with the dropped
        // table.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_repeat"), QVariantMap()).toInt(), 1);

        // A second SQLite connection under its own name, with a file per data row, so rows of
        // earlier drivers' runs are not seen.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w_repeat_other"));
        other.setDatabaseName(tempDir.filePath(QStringLiteral("other_%1.db").arg(driver)));
        // The executor's own connection is kept so it can be put back after the switch.
        const QSqlDatabase mine = q->sqlDatabase();
        // setDatabase points the executor at the other connection. The CREATE succeeds because
        // that file has no w_repeat yet.
        q->setDatabase(other);
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_repeat (a INTEGER)")));
        q->insertRow(QStringLiteral("w_repeat"), data, QStringList());
        // The count reads the other file: one row, although w_repeat in the first database also
        // holds one.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_repeat"), QVariantMap()).toInt(), 1);
        // The executor goes back to its own connection before the other one is removed.
        q->setDatabase(mine);
        // The local handle is released first, because removeDatabase warns while any QSqlDatabase
        // still refers to the connection.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("w_repeat_other"));
        // This runs on the restored connection, dropping the table there.
        q->execSql(QStringLiteral("DROP TABLE w_repeat"));

        // Inserts that fail inside transactions: the next ones work, and
        // PostgreSQL keeps no prepared statement of them for the session.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_repeat (a INTEGER PRIMARY KEY)")));
        // Each round inserts i and then the same i again; the second insert breaks the primary key
        // inside an open transaction.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(q->begin());
            q->insertRow(QStringLiteral("w_repeat"), QVariantMap {{"a", i}}, QStringList());
            q->insertRow(QStringLiteral("w_repeat"), QVariantMap {{"a", i}}, QStringList());
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
            // rollback returns 0 because no transaction level is left open, the same count commit
            // gives at the outermost level.
            QCOMPARE(q->rollback(), 0);
        }
        // All five rounds were rolled back, so none of 0 to 4 remain. Row 9 is the only row, hence
        // the count of 1 checked below.
        q->insertRow(QStringLiteral("w_repeat"), QVariantMap {{"a", 9}}, QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // pg_prepared_statements is PostgreSQL's view of the named prepared statements of the
        // current session.
        if (driver == QLatin1String("QPSQL")) {
            // The insert kept for reuse and the count itself.
            const int kept
                    = q->selectValue(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"), QVariantMap())
                              .toInt();
            // The failure message shows the actual number of kept statements.
            QVERIFY2(kept <= 2, qPrintable(QString::number(kept)));
        }
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_repeat"), QVariantMap()).toInt(), 1);
        q->execSql(QStringLiteral("DROP TABLE w_repeat"));
    }

    void batchInsert_data() { addDrivers(); }

    void batchInsert()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_batch")));
        VekLogCapture log;
        // Rows may be maps keyed by field name or lists in field order, mixed in one call. The
        // fields a row lacks (b in the last two) are bound as null.
        q->batchInsert(QStringLiteral("w_batch"), QStringList {"a", "b"},
                       QVariantList {QVariantMap {{"a", 1}, {"b", "x"}}, QVariantList {2, "y"}, QVariantMap {{"a", 3}},
                                     QVariantList {4}});
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // All four rows run through one INSERT text, so the log holds a single statement.
        QCOMPARE(log.texts(QStringLiteral("sql")),
                 QStringList {QStringLiteral("INSERT INTO w_batch (%1a%1,%1b%1) VALUES (?,?)").arg(quote(driver))});
        // Rows come back in a order as lists, with the missing b values as invalid QVariants.
        QCOMPARE(q->selectArrayArray(QStringLiteral("SELECT a, b FROM w_batch ORDER BY a"), QVariantMap()),
                 (QVariantList {QVariantList {1, "x"}, QVariantList {2, "y"}, QVariantList {3, QVariant()},
                                QVariantList {4, QVariant()}}));

        // Without a field nothing runs, and every server says so.
        q->batchInsert(QStringLiteral("w_batch"), QStringList(), QVariantList {QVariantList {5, "z"}});
        // An empty field list gives the error on every server without touching the table.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // Still the four rows of the first batch.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_batch"), QVariantMap()).toInt(), 4);

        // A missing table fails the batch with the same code; its row goes nowhere.
        q->batchInsert(QStringLiteral("w_missing"), QStringList {"a"}, QVariantList {QVariantList {1}});
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        q->execSql(QStringLiteral("DROP TABLE w_batch"));
    }

    void batchAllOrNothing_data() { addDrivers(); }

    // A batch whose last or first row fails leaves none of its rows, alone
    // and inside a caller's transaction, also a nested level of it, where the
    // caller's own rows stay and its transaction goes on.
    void batchAllOrNothing()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_all")));
        // The explicit id column lets rows clash on purpose with rows already written or with rows
        // of the same batch.
        const QStringList fields {"id", "a"};
        // Reads all ids in order. It captures q by reference, so each call sees the table's
        // current state.
        auto ids = [&q] {
            return q->selectArrayValue(QStringLiteral("SELECT id FROM w_all ORDER BY id"), QStringLiteral("id"));
        };

        // The third row repeats id 1, so the batch fails on its last row and the first two rows go
        // as well.
        q->batchInsert(QStringLiteral("w_all"), fields,
                       QVariantList {QVariantList {1, 1}, QVariantList {2, 2}, QVariantList {1, 3}});
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(ids(), QVariantList());

        // The caller's outer transaction; row 10 is its own row.
        QVERIFY(q->begin());
        q->insertRow(QStringLiteral("w_all"), QVariantMap {{"id", 10}, {"a", 0}}, QStringList());
        // Rows 11 and 12 go in and then 10 clashes with the caller's row. The batch's rows go, row
        // 10 stays and the transaction stays open.
        q->batchInsert(QStringLiteral("w_all"), fields,
                       QVariantList {QVariantList {11, 1}, QVariantList {12, 2}, QVariantList {10, 3}});
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // Row 13 is added inside the still-open outer transaction, showing it goes on after the
        // failed batch.
        q->batchInsert(QStringLiteral("w_all"), fields, QVariantList {QVariantList {13, 4}});
        // A nested level. Its batch starts with 13, which is already there, so 14 and 15 are not
        // kept either.
        QVERIFY(q->begin());
        q->batchInsert(QStringLiteral("w_all"), fields,
                       QVariantList {QVariantList {13, 5}, QVariantList {14, 6}, QVariantList {15, 7}});
        // Ending the inner level returns 1, the one level still open.
        QCOMPARE(q->commit(), 1);
        q->insertRow(QStringLiteral("w_all"), QVariantMap {{"id", 20}, {"a", 0}}, QStringList());
        // The outermost commit returns 0 and writes 10, 13 and 20.
        QCOMPARE(q->commit(), 0);
        // Outside any transaction now: 20 clashes with the committed row, and 21, inserted before
        // the failing row in list order, is taken back too.
        q->batchInsert(QStringLiteral("w_all"), fields, QVariantList {QVariantList {20, 1}, QVariantList {21, 2}});
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // The only survivors are the caller's 10, the single-row batch's 13 and the caller's 20.
        QCOMPARE(ids(), (QVariantList {10, 13, 20}));
        q->execSql(QStringLiteral("DROP TABLE w_all"));
    }

    void batchDeadlock_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QVariantList>("kept"); // after the caller's commit
        // The server takes back the batch's statement alone: the savepoint
        // keeps the caller's rows and its transaction.
        QTest::newRow("postgresql") << "QPSQL" << QVariantList {1, 5};
        // The server rolls the victim's whole transaction back and goes on
        // without one: the caller's rows after it do not commit on their own.
        QTest::newRow("mariadb") << "QMYSQL" << QVariantList();
    }

    // A batch inside a caller's transaction that another session's locks
    // make the victim of a deadlock: the caller's rows after it stay or go
    // with its transaction, none commits alone, and the commit says so when
    // nothing of the transaction is left to commit.
    void batchDeadlock()
    {
        QFETCH(QString, driver);
        QFETCH(QVariantList, kept);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        // Both data rows are real servers; postgres chooses between the two dialects' statements
        // throughout.
        const bool postgres = driver == QLatin1String("QPSQL");
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_lock"));
        // An explicit id key, so rows 1 and 3 can be locked by one session and asked for by the
        // other.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_lock (id INTEGER PRIMARY KEY, a INTEGER)")));
        // Bounded waits, whatever goes wrong.
        const QString lockTimeout = postgres ? QStringLiteral("SET lock_timeout = '20s'")
                                             : QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20");
        // The caller's session gets the same bound on lock waits as the helper session below.
        QVERIFY(q->execSql(lockTimeout));
        // The caller's server session id; on PostgreSQL the helper thread finds this session's
        // waiting lock requests in pg_locks.
        const QVariant victim = q->selectValue(postgres ? QStringLiteral("SELECT pg_backend_pid()")
                                                        : QStringLiteral("SELECT CONNECTION_ID()"),
                                               QVariantMap());

        // The other session holds many rows (MariaDB makes the smaller
        // transaction the victim) and row 3, which the batch waits for; then
        // it asks for row 1, which the caller holds. PostgreSQL makes the
        // session that looks for deadlocks first the victim: the other one
        // asks once the batch waits, and looks late.
        const QSqlDatabase mine = q->sqlDatabase();
        // The handshake: 0 while the helper sets up, 1 once it holds its rows (or gave up), 2 once
        // the caller holds row 1 and is about to run the batch.
        std::atomic<int> stage {0};
        // Written by the thread before it stores stage 1 and read by the main thread only after it
        // sees stage 1 or after wait(), so the atomic store orders the write before the read.
        QString otherError;
        // Runs on its own connection under its own name, because a Qt connection may be used only
        // from the thread that created it. The lambda captures the locals by reference, and they
        // outlive the thread because of the wait below.
        std::unique_ptr<QThread> other(QThread::create([&] {
            const QString name = QStringLiteral("w_lock_other");
            {
                // The clone copies the caller's connection settings but opens a separate server
                // session.
                QSqlDatabase db = QSqlDatabase::cloneDatabase(mine, name);
                QSqlQuery s(db);
                // held is true only if every step ran. The PostgreSQL deadlock_timeout of 20 s
                // makes this session check late, so the caller is the one found in the cycle. The
                // 3000 rows (generate_series on PostgreSQL, MariaDB's sequence table elsewhere)
                // make this the larger transaction, and row 3 is the one the batch will wait for.
                const bool held = db.open() && s.exec(lockTimeout)
                                  && (!postgres || s.exec(QStringLiteral("SET deadlock_timeout = '20s'")))
                                  && db.transaction()
                                  && s.exec(postgres ? QStringLiteral("INSERT INTO w_lock SELECT g, 0 FROM "
                                                                      "generate_series(1000, 3999) g")
                                                     : QStringLiteral("INSERT INTO w_lock SELECT seq, 0 FROM "
                                                                      "seq_1000_to_3999"))
                                  && s.exec(QStringLiteral("INSERT INTO w_lock VALUES (3, 0)"));
                // Both the statement's and the connection's error texts are kept, since the
                // failing step may be either.
                if (!held) {
                    otherError = s.lastError().text() + db.lastError().text();
                }
                // Set even when setup failed, so the main thread does not sit out its full 20 s
                // wait before reporting otherError.
                stage = 1;
                // Spins until the caller holds row 1 and is about to run its batch.
                while (held && stage < 2) {
                    QThread::msleep(10);
                }
                // Counts the caller's lock requests not yet granted; a count above 0 means its
                // batch is blocked on row 3.
                const QString waits = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND NOT granted")
                                              .arg(victim.toInt());
                // Polls every 10 ms, up to about 10 s, on PostgreSQL only; on MariaDB the thread
                // goes straight to row 1.
                for (int i = 0; held && postgres && i < 1000; ++i) {
                    if (s.exec(waits) && s.next() && s.value(0).toInt() > 0) {
                        break;
                    }
                    QThread::msleep(10);
                }
                // It waits until the victim's row 1 is gone or committed.
                if (held) {
                    // Asking for row 1, held by the caller, closes the cycle: the caller waits on
                    // row 3 held here, and this session waits on row 1. Its result is ignored.
                    s.exec(QStringLiteral("INSERT INTO w_lock VALUES (1, 0)"));
                }
                // Rolling back removes row 3 and rows 1000 to 3999, so only the caller's rows can
                // remain.
                db.rollback();
                db.close();
            }
            // Called after the inner scope has destroyed the query and database handles, so no
            // handle of the connection is still alive.
            QSqlDatabase::removeDatabase(name);
        }));
        other->start();
        // Polls for the thread's stage 1 for up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(stage == 1, 20000);
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));

        // Row 1 is inserted inside the caller's transaction, so its lock lasts until commit or
        // rollback.
        QVERIFY(q->begin());
        q->insertRow(QStringLiteral("w_lock"), QVariantMap {{"id", 1}, {"a", 0}}, QStringList());
        // Frees the helper thread to watch for the batch's wait and then ask for row 1.
        stage = 2;
        // Row 2 goes in, then row 3 waits on the helper's uncommitted row 3 until a deadlock is
        // declared.
        q->batchInsert(QStringLiteral("w_lock"), QStringList {"id", "a"},
                       QVariantList {QVariantList {2, 0}, QVariantList {3, 0}, QVariantList {4, 0}});
        QVERIFY2(q->lastError().text().contains(QLatin1String("deadlock"), Qt::CaseInsensitive),
                 qPrintable(q->lastError().text()));
        // Row 5 comes after the failure and shares the caller's transaction, whatever is left of
        // it.
        q->insertRow(QStringLiteral("w_lock"), QVariantMap {{"id", 5}, {"a", 0}}, QStringList());
        // Commit returns 0 on both servers: no level is left open afterwards.
        QCOMPARE(q->commit(), 0);
        // The commit reports that nothing was committed only where the server ended the whole
        // transaction, which is the row whose kept list is empty.
        QCOMPARE(q->lastError().text().contains(QLatin1String("nothing of it was committed")), kept.isEmpty());
        // The thread ends once its row-1 insert returns and it has rolled back.
        QVERIFY(other->wait(30000));
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        // Ids below 1000 leave out the helper's rows: on PostgreSQL rows 1 and 5 remain, and on
        // MariaDB none.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT id FROM w_lock WHERE id < 1000 ORDER BY id"),
                                     QStringLiteral("id")),
                 kept);
        q->execSql(QStringLiteral("DROP TABLE w_lock"));
    }

    void booleanConditions_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("values"); // of the rows 1, 2, ... as SQL literals
        QTest::addColumn<QVariantList>("trueIds");
        QTest::addColumn<QVariantList>("falseIds");
        // Adds one row named after driver and type; each trueIds and falseIds list holds the
        // 1-based row numbers of values.
        const auto row = [](const char *iDriver, const char *iType, const QStringList &iValues,
                            const QVariantList &iTrue, const QVariantList &iFalse) {
            QTest::addRow("%s %s", iDriver, iType)
                    << QString::fromLatin1(iDriver) << QString::fromLatin1(iType) << iValues << iTrue << iFalse;
        };
        // A real boolean column: only TRUE rows match true, only FALSE rows match false.
        row("QPSQL", "BOOLEAN", {"FALSE", "FALSE", "TRUE"}, {3}, {1, 2});
        // A text column matches only the exact text the server stores for a bound boolean: 'true'
        // in row 1 and 'false' in row 4, not '1', 't', '0' or 'f'.
        row("QPSQL", "VARCHAR(10)", {"'true'", "'1'", "'t'", "'false'", "'0'", "'f'"}, {1}, {4});
        // TINYINT(1) holds 0 and 1, and a bound boolean compares as 1 or 0.
        row("QMYSQL", "TINYINT(1)", {"0", "0", "1"}, {3}, {1, 2});
        row("QMYSQL", "BOOLEAN", {"0", "1", "0"}, {2}, {1, 3});
        // On a plain integer column 2 is neither: true matches only row 3 (1) and false only row 1
        // (0).
        row("QMYSQL", "INTEGER", {"0", "2", "1"}, {3}, {1});
        // Compared as numbers, '01', '1.0' and '1abc' would be true, 'abc'
        // and '' false, and the update refused in strict mode.
        row("QMYSQL", "VARCHAR(10)", {"'1'", "'01'", "'1.0'", "'1abc'", "'true'", "'0'", "'abc'", "''"}, {1}, {6});
        // SQLite has no boolean type, so an integer column behaves like MariaDB's: 1 is true, 0 is
        // false.
        row("QSQLITE", "INTEGER", {"0", "0", "1"}, {3}, {1, 2});
        // On a TEXT column only '1' (row 1) and '0' (row 3) match; 'true', '1.0' and '01' match
        // neither.
        row("QSQLITE", "TEXT", {"'1'", "'true'", "'0'", "'1.0'", "'01'"}, {1}, {3});
        // A column declared BOOLEAN has NUMERIC affinity in SQLite, so the text '1' of row 2 is
        // stored as the integer 1 and matches true.
        row("QSQLITE", "BOOLEAN", {"0", "'1'", "0"}, {2}, {1, 3});
        // With no declared type the column keeps values as given, and the integer literals 0 and 1
        // still match.
        row("QSQLITE", "untyped", {"0", "1", "0"}, {2}, {1, 3});
    }

    // A boolean in a condition map, a where tree or a replace's unique
    // fields, from C++, from scripts and as a JSON value, touches the rows
    // whose column holds the true or false the server stores for a bound
    // boolean, and no other: on a boolean or integer column the closed ones
    // only, on a text column the one text.
    void booleanConditions()
    {
        QFETCH(QString, driver);
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(QVariantList, trueIds);
        QFETCH(QVariantList, falseIds);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_bool"));
        // The row "untyped" leaves the type empty, so flag is declared with no type.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_bool (id INTEGER, flag %1, note VARCHAR(10))")
                                   .arg(type == QLatin1String("untyped") ? QString() : type)));
        // Rows are written as SQL literals, so the server stores exactly the value of the data
        // row, with no binding involved.
        for (int i = 0; i < values.size(); ++i) {
            QVERIFY(q->execSql(
                    QStringLiteral("INSERT INTO w_bool (id, flag) VALUES (%1, %2)").arg(i + 1).arg(values.at(i))));
        }
        // Rows bound as JSON values: what a bound boolean stores matches its condition.
        q->insertRow(QStringLiteral("w_bool"), QVariantMap {{"id", QJsonValue(100)}, {"flag", QJsonValue(true)}},
                     QStringList());
        // Together with the previous call, these add rows 100 and 101 with booleans bound from
        // JSON values, which must meet their own conditions.
        q->insertRow(QStringLiteral("w_bool"), QVariantMap {{"id", QJsonValue(101)}, {"flag", QJsonValue(false)}},
                     QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // Rows 100 and 101 join the expected lists, because a bound true or false must match the
        // condition of the same value.
        trueIds.append(100);
        falseIds.append(101);
        // The literal rows plus the two JSON rows, e.g. 8 for PostgreSQL VARCHAR (six literals +
        // 2).
        const int total = values.size() + 2;
        // Builds a selector for the ids whose flag equals the given value, in ascending id order.
        auto ids = [&q](const QVariant &iFlag) {
            return q->selectArrayValue(TSqlSelectorV2(QStringLiteral("w_bool"))
                                               .setField("id")
                                               .setWhere("flag", iFlag, "=")
                                               .setOrder("id", Qt::AscendingOrder));
        };
        // A script object {flag: true}, later passed to deleteRow wrapped in a QVariant.
        const QJSValue scriptTrue = scriptEngine.evaluate(QStringLiteral("({flag: true})"));

        QCOMPARE(ids(true), trueIds);
        QCOMPARE(ids(false), falseIds);
        QCOMPARE(ids(QJsonValue(true)), trueIds);
        // A node typed for another server still writes what this one reads.
        const QString otherType
                = driver == QLatin1String("QPSQL") ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
        // The where node claims another server's type through setDatabaseType, but the rows found
        // must still be this server's true rows.
        QCOMPARE(q->selectArrayValue(TSqlSelectorV2(QStringLiteral("w_bool"))
                                             .setField("id")
                                             .addWhere(TSqlWhereSimpleV2("flag", true, "=").setDatabaseType(otherType))
                                             .setOrder("id", Qt::AscendingOrder)),
                 trueIds);
        // The rows whose flag differs from the stored true: for PostgreSQL VARCHAR that is 8 − 2 =
        // 6 (every row but 1 and 100).
        QCOMPARE(q->selectCount(TSqlSelectorV2(QStringLiteral("w_bool")).setWhere("flag", true, "!=")),
                 total - trueIds.size());
        // Only the false rows get the note, and the return value is their count.
        QCOMPARE(q->updateRow(QStringLiteral("w_bool"), QVariantMap {{"note", "open"}}, QVariantMap {{"flag", false}}),
                 falseIds.size());
        // flag is the unique field and true rows exist, so the replace updates instead of
        // inserting. With no return field named, the result is invalid.
        QCOMPARE(q->replaceRow(QStringLiteral("w_bool"), QVariantMap {{"flag", true}, {"note", "shut"}},
                               QStringList {"flag"}),
                 QVariant());
        // Every row that matches true got the note "shut", the rows set from literals and row 100
        // alike.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT id FROM w_bool WHERE note = 'shut' ORDER BY id"),
                                     QStringLiteral("id")),
                 trueIds);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The script condition deletes the true rows and returns their count.
        QCOMPARE(q->deleteRow(QStringLiteral("w_bool"), QVariant::fromValue(scriptTrue)), trueIds.size());
        // The false rows are untouched by the delete of the true ones.
        QCOMPARE(ids(false), falseIds);
        // No true rows are left, so the deleter's condition matches none.
        QCOMPARE(q->deleteRow(TSqlDeleterV2(QStringLiteral("w_bool")).setWhere("flag", true, "=")), 0);
        // A JSON false in a map condition deletes the false rows.
        QCOMPARE(q->deleteRow(QStringLiteral("w_bool"), QVariantMap {{"flag", QJsonValue(false)}}), falseIds.size());
        // What remains matched neither value, e.g. 8 − 2 − 2 = 4 for PostgreSQL VARCHAR.
        QCOMPARE(q->selectCount(TSqlSelectorV2(QStringLiteral("w_bool"))), total - trueIds.size() - falseIds.size());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        q->execSql(QStringLiteral("DROP TABLE w_bool"));
    }

    void updateCountsMatchedRows_data() { addDrivers(); }

    // A row that already holds the values counts as updated on every server,
    // so that "nothing updated, so insert" adds no second row.
    void updateCountsMatchedRows()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_same")));
        // The one row of the table: a = 5, b = x.
        q->insertRow(QStringLiteral("w_same"), QVariantMap {{"a", 5}, {"b", "x"}}, QStringList());
        // Sets the row to the values it already holds, yet the count must be 1 so a caller can
        // tell it exists.
        QCOMPARE(q->updateRow(QStringLiteral("w_same"), QVariantMap {{"a", 5}, {"b", "x"}}, QVariantMap {{"a", 5}}), 1);
        // A text condition that matches no row gives 0, the case in which a caller would insert.
        QCOMPARE(q->updateRow(QStringLiteral("w_same"), QVariantMap {{"b", "x"}}, QStringLiteral("a = 6")), 0);
        // The updater form, with an unchanged b, counts the matched row too.
        QCOMPARE(q->updateRow(TSqlUpdaterV2(QStringLiteral("w_same")).setData({{"b", "x"}}).setWhere("a", 5, "=")), 1);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));

        // A connection the caller made without the pool counts the same way
        // once the executor has opened it.
        {
            // The clone copies the settings of q's connection but is not opened here.
            QSqlDatabase own = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("w_same_own"));
            // Clearing the connect options means the clone's counting cannot come from options
            // that q's connection carried.
            own.setConnectOptions(QString());
            // The executor receives the connection unopened and opens it itself before updating.
            TSqlQueryV2 mine(own);
            QCOMPARE(mine.updateRow(QStringLiteral("w_same"), QVariantMap {{"b", "x"}}, QVariantMap {{"a", 5}}), 1);
            QVERIFY2(!mine.lastError().isValid(), qPrintable(mine.lastError().text()));
            // Closed inside the block; the handles are destroyed at the brace, and removeDatabase
            // then finds no handle still in use.
            own.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("w_same_own"));
        q->execSql(QStringLiteral("DROP TABLE w_same"));
    }

    void keyColumnLookedUpOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("table"); // the table made anew, but by the executor
        QTest::addColumn<int>("lookups");   // of the table after the change
        QTest::addColumn<bool>("keyless");  // the first insert after it gives no key
        // The recreated table keeps an id column but moves the auto-increment key to num.
        const QString moved = QStringLiteral("CREATE TABLE w_key (id INTEGER, num INTEGER AUTO_INCREMENT PRIMARY KEY, "
                                             "a INTEGER)");
        // No table text: the executor itself drops and recreates the table through createTable.
        QTest::newRow("made anew by the executor") << "executor" << QString() << 1 << false;
        // The insert's own answer shows the key column gone: the key given is
        // not the key the server made, or the server made none.
        QTest::newRow("made anew by another connection") << "another connection" << moved << 1 << false;
        // Nothing shows it: the row is not found under the old key column.
        QTest::newRow("made anew, an insert without the key") << "another connection" << moved << 1 << true;
        // The table comes back with no auto-increment column at all; the slot ends early on this
        // row after the refused insert.
        QTest::newRow("made anew without auto-increment")
                << "another connection" << QStringLiteral("CREATE TABLE w_key (id INTEGER, a INTEGER)") << 1 << false;
        // The other connection creates the table in the second database, and the executor's
        // connection then moves there.
        QTest::newRow("connection moved to another database") << "another database" << moved << 1 << false;
    }

    // MariaDB asks a table for its key column once per table and connection
    // (its server and database), forgets it with every schema operation on
    // the table, and sees the column moved by another program from the
    // insert's own answer where that shows it: the key returned is the key
    // of the row inserted, never the new auto-increment column's value.
    void keyColumnLookedUpOnce()
    {
        QFETCH(QString, change);
        QFETCH(QString, table);
        QFETCH(int, lookups);
        QFETCH(bool, keyless);
        // Runs only on MariaDB, the server whose key lookup is being counted.
        VEK_TEST_QUERY(q, QStringLiteral("QMYSQL"), tempDir.path());
        // db is the executors' connection; other plays the program that changes the table behind
        // their back.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("w_keyfacts"));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("w_keyother"));
        // other.open() below needs a database of this name on the server.
        const QString second = db.databaseName() + QLatin1Char('2');
        // Only this data row points other at the second database.
        if (change == QLatin1String("another database")) {
            other.setDatabaseName(second);
        }
        // Runs on every exit of the slot, including failed checks and the early return. It drops
        // the table and releases both handles before their connections are removed.
        const auto drop = qScopeGuard([&db, &other] {
            QSqlQuery(other).exec(QStringLiteral("DROP TABLE IF EXISTS w_key"));
            db = QSqlDatabase();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("w_keyfacts"));
            QSqlDatabase::removeDatabase(QStringLiteral("w_keyother"));
        });
        QVERIFY(db.open() && other.open());
        // Clears a w_key left by an earlier run in whichever database other points at.
        QSqlQuery(other).exec(QStringLiteral("DROP TABLE IF EXISTS w_key"));
        TSqlQueryV2 k(db);
        // Its result is ignored, since the table may not exist yet.
        k.dropTable(QStringLiteral("w_key"));
        // The description form: id SERIAL as the primary key and a plain integer a.
        QVERIFY(k.createTable(
                QStringLiteral("w_key"),
                QVariantMap {{"field", QVariantList {QVariantMap {{"name", "id"}, {"type", "SERIAL"}},
                                                     QVariantMap {{"name", "a"}, {"type", "INTEGER"}}}},
                             {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}}}}}));
        VekLogCapture log;
        // Counts the SHOW COLUMNS statements for w_key captured since the last log.clear().
        auto lookedUp
                = [&log] { return log.texts(QStringLiteral("sql")).count(QStringLiteral("SHOW COLUMNS FROM w_key")); };
        auto insert = [](TSqlQueryV2 &iQuery, const QVariantMap &iRow, const QString &iReturn) {
            return iQuery.insertRow(QStringLiteral("w_key"), iRow, QStringList(), true, iReturn);
        };
        const QVariantMap row {{"a", 7}};

        // The first insert into the new table looks up the key column, and the server gives key 1.
        QCOMPARE(insert(k, row, "id"), QVariant(QStringLiteral("1")));
        QCOMPARE(insert(k, row, "id"), QVariant(QStringLiteral("2")));
        // Row 3 is read back through the key, so returning a gives its value "7".
        QCOMPARE(insert(k, row, "a"), QVariant(QStringLiteral("7")));
        // Another executor on the same connection knows the table already.
        TSqlQueryV2 sharing(db);
        // The second executor on the same connection gets key 4 without a lookup of its own, so
        // the total stays at one.
        QCOMPARE(insert(sharing, row, "id"), QVariant(QStringLiteral("4")));
        QCOMPARE(lookedUp(), 1);

        // The key column moves: the table is made anew with another one, or none.
        log.clear();
        // A schema change made through the executor itself, so the executor knows the table
        // changed.
        if (change == QLatin1String("executor")) {
            QVERIFY(k.dropTable(QStringLiteral("w_key")));
            QVERIFY(k.createTable(
                    QStringLiteral("w_key"),
                    QVariantMap {{"field", QVariantList {QVariantMap {{"name", "id"}, {"type", "INTEGER"}},
                                                         QVariantMap {{"name", "num"}, {"type", "SERIAL"}},
                                                         QVariantMap {{"name", "a"}, {"type", "INTEGER"}}}},
                                 {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "num"}}}}}));
        } else {
            // A change the executor cannot see: another connection drops the table and runs the
            // data row's CREATE.
            QSqlQuery made(other);
            QVERIFY2(made.exec(QStringLiteral("DROP TABLE IF EXISTS w_key")) && made.exec(table),
                     qPrintable(made.lastError().text()));
        }
        // Reopening db on the second database changes the connection's database, so what was
        // learned about w_key in the first database no longer applies.
        if (change == QLatin1String("another database")) {
            db.close();
            db.setDatabaseName(second);
            QVERIFY(db.open());
        }
        // Only the data row where the insert gives no key, leaving nothing in the insert's answer
        // that shows the key column moved.
        if (keyless) {
            // The call fails as a whole and takes its row back: a caller
            // trying again adds no second row.
            QVERIFY(!insert(k, QVariantMap {{"a", 8}}, "a").isValid());
            QVERIFY2(k.lastError().text().contains(QLatin1String("Nothing was inserted")),
                     qPrintable(k.lastError().text()));
            // The row with a = 8 was removed again before the call returned.
            QCOMPARE(k.selectValue(QStringLiteral("SELECT COUNT(*) FROM w_key WHERE a = 8"), QVariantMap()).toInt(), 0);
        }
        // A key given by the caller comes back as given even after the change, and not as num's
        // new value.
        QCOMPARE(insert(k, QVariantMap {{"a", 9}, {"id", 40}}, "id"), QVariant(QStringLiteral("40")));
        QVERIFY2(!k.lastError().isValid(), qPrintable(k.lastError().text()));
        // Only the table made without AUTO_INCREMENT reaches this branch: the executor's row has
        // no table text, and the moved table has the keyword.
        if (!table.isEmpty() && !table.contains(QLatin1String("AUTO_INCREMENT"))) {
            // Now known to have none, the table takes no insert that reads through it.
            QVERIFY(!insert(k, QVariantMap {{"a", 9}, {"id", 41}}, "id").isValid());
            QVERIFY(k.lastError().text().contains(QLatin1String("no auto-increment column")));
            // Only row 40 exists with a = 9.
            QCOMPARE(k.selectArrayValue(QStringLiteral("SELECT id FROM w_key WHERE a = 9"), "id"), QVariantList {40});
            // The count expected in this branch is one above the data row's count.
            QCOMPARE(lookedUp(), lookups + 1);
            return;
        }
        // Inserts 41 and 42 with given keys; each comes back as its own number.
        for (int id = 41; id < 43; ++id) {
            QCOMPARE(insert(k, QVariantMap {{"a", 9}, {"id", id}}, "id"), QVariant(QString::number(id)));
            QVERIFY2(!k.lastError().isValid(), qPrintable(k.lastError().text()));
        }
        QCOMPARE(k.selectArrayValue(QStringLiteral("SELECT id FROM w_key WHERE a = 9 ORDER BY id"), "id"),
                 (QVariantList {40, 41, 42}));
        // Exactly one lookup since the change in each remaining data row: the new table was read
        // once and then remembered.
        QCOMPARE(lookedUp(), lookups);
        // A column added is there for the next insert.
        QVERIFY(k.addField(QStringLiteral("w_key"), QVariantMap {{"name", "b"}, {"type", "INTEGER"}}));
        // The new column b can be returned by the very next insert, giving "9".
        QCOMPARE(insert(k, QVariantMap {{"id", 50}, {"b", 9}}, "b"), QVariant(QStringLiteral("9")));
        QCOMPARE(lookedUp(), lookups + 1);
        QVERIFY2(!k.lastError().isValid(), qPrintable(k.lastError().text()));
        QVERIFY(k.dropTable(QStringLiteral("w_key")));
    }

    void deleteRow_data()
    {
        QTest::addColumn<QVariant>("where");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("deleted");
        // An empty condition becomes WHERE (1=0), so the delete removes nothing instead of every
        // row.
        QTest::newRow("empty map") << QVariant(QVariantMap()) << "DELETE FROM w_delete WHERE (1=0)" << 0;
        // A blank text condition is treated like an empty one.
        QTest::newRow("empty text") << QVariant(QStringLiteral("  ")) << "DELETE FROM w_delete WHERE (1=0)" << 0;
        // An invalid QVariant also becomes the no-row condition.
        QTest::newRow("invalid") << QVariant() << "DELETE FROM w_delete WHERE (1=0)" << 0;
        // A list value becomes IN with each value written as a quoted literal; rows x and y go.
        QTest::newRow("list in map") << QVariant(QVariantMap {{"b", QStringList {"x", "y"}}})
                                     << "DELETE FROM w_delete WHERE b IN ('x','y')" << 2;
        // A null value becomes IS NULL, matching row 4, which has no b.
        QTest::newRow("null in map") << QVariant(QVariantMap {{"b", QVariant()}})
                                     << "DELETE FROM w_delete WHERE b IS NULL" << 1;
        // A text condition is trimmed and placed after WHERE as written; rows 2, 3 and 4 have a >=
        // 2.
        QTest::newRow("text") << QVariant(QStringLiteral(" a >= 2 ")) << "DELETE FROM w_delete WHERE a >= 2" << 3;
        // Script conditions that answer differently each time they are read:
        // the names checked are the names written.
        const QString elementGetter = QStringLiteral(R"((function () {
            var reads = 0;
            var names = [];
            Object.defineProperty(names, 0, {enumerable: true, get: function () {
                return reads++ === 0 ? "b" : "1=1 OR b";
            }});
            return names;
        })())");
        // ownKeys gives ["b"] on the first enumeration and another name on later ones, while every
        // property reads as "x"; the statement must use b = 'x'.
        const QString proxyKeys = QStringLiteral(R"((function () {
            var reads = 0;
            return new Proxy({}, {
                ownKeys: function () { return reads++ === 0 ? ["b"] : ["1=1 OR b"]; },
                getOwnPropertyDescriptor: function () {
                    return {value: "x", enumerable: true, configurable: true};
                },
                get: function () { return "x"; }
            });
        })())");
        // The list's single element reads "b" the first time and another name afterwards. The
        // expected statement shows one name read once and, with no data behind it, turned into b
        // IS NULL.
        QTest::newRow("script list, element getter") << QVariant::fromValue(scriptEngine.evaluate(elementGetter))
                                                     << "DELETE FROM w_delete WHERE b IS NULL" << 1;
        QTest::newRow("script map, proxy keys")
                << QVariant::fromValue(scriptEngine.evaluate(proxyKeys)) << "DELETE FROM w_delete WHERE b = 'x'" << 1;
    }

    void deleteRow()
    {
        QFETCH(QVariant, where);
        QFETCH(QString, statement);
        QFETCH(int, deleted);
        // Runs on PostgreSQL only, since the expected statements use its dialect.
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY(makeTable(q.get(), QStringLiteral("QPSQL"), QStringLiteral("w_delete")));
        // Four rows: a = 1 to 3 with b = x, y, z, and a = 4 whose b is null.
        q->batchInsert(
                QStringLiteral("w_delete"), QStringList {"a", "b"},
                QVariantList {QVariantList {1, "x"}, QVariantList {2, "y"}, QVariantList {3, "z"}, QVariantList {4}});
        // Capture starts after the setup, so only the DELETE is in the log.
        VekLogCapture log;
        QCOMPARE(q->deleteRow(QStringLiteral("w_delete"), where), deleted);
        QCOMPARE(log.texts(QStringLiteral("sql")), QStringList {statement});
        // The table keeps 4 − deleted rows.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_delete"), QVariantMap()).toInt(), 4 - deleted);
    }

    void deleteRowForms()
    {
        // Runs on PostgreSQL only.
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY(makeTable(q.get(), QStringLiteral("QPSQL"), QStringLiteral("w_delete")));
        q->batchInsert(QStringLiteral("w_delete"), QStringList {"a"},
                       QVariantList {QVariantList {1}, QVariantList {2}});
        // A deleter with no condition removes nothing and returns 0.
        QCOMPARE(q->deleteRow(TSqlDeleterV2(QStringLiteral("w_delete"))), 0);
        // The description form with the keys "table" and "where" deletes the a = 1 row.
        QCOMPARE(q->deleteRow(QVariantMap {{"table", "w_delete"}, {"where", QVariantMap {{"a", 1}}}}), 1);
        // A failed delete returns −1 and sets the error code.
        QCOMPARE(q->deleteRow(QStringLiteral("w_missing"), QStringLiteral("a = 1")), -1);
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        q->execSql(QStringLiteral("DROP TABLE w_delete"));
    }

    // A value holding U+0000 is refused, naming its field, before anything is
    // sent: the drivers would cut the statement, and PostgreSQL cannot store it.
    void nulValuesRefused_data() { addDrivers(); }

    void nulValuesRefused()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_nul")));
        // One ordinary row that must still be there, unchanged, after every refusal.
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO w_nul (a, b) VALUES (1, 'k')")));
        auto count
                = [&q] { return q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_nul"), QVariantMap()).toInt(); };
        // The string x, U+0000, y.
        const QString nul = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
        // Reads the error and clears it, so each check sees only the call just made. An empty
        // field name expects the general message that names no field.
        auto refusedNaming = [&q](const QString &iField) {
            const TError err = q->lastError();
            q->clearError();
            const QString text = iField.isEmpty() ? QStringLiteral("A value in the statement holds a NUL character")
                                                  : QStringLiteral("The value of field \"%1\" holds a NUL character "
                                                                   "(U+0000)")
                                                            .arg(iField);
            return err.code() == QLatin1String("SQL_QUERY_ERROR") && err.text().contains(text);
        };
        VekLogCapture log;

        q->insertRow(QStringLiteral("w_nul"), QVariantMap {{"a", 2}, {"b", nul}}, QStringList());
        QVERIFY(refusedNaming(QStringLiteral("b")));
        // The NUL string is in the values to set.
        QCOMPARE(q->updateRow(QStringLiteral("w_nul"), QVariantMap {{"b", nul}}, QVariantMap {{"a", 1}}), -1);
        QVERIFY(refusedNaming(QStringLiteral("b")));
        // This time the NUL string is in the condition.
        QCOMPARE(q->updateRow(QStringLiteral("w_nul"), QVariantMap {{"a", 3}}, QVariantMap {{"b", nul}}), -1);
        QVERIFY(refusedNaming(QStringLiteral("b")));
        QCOMPARE(q->deleteRow(QStringLiteral("w_nul"), QVariantMap {{"a", 1}, {"b", nul}}), -1);
        QVERIFY(refusedNaming(QStringLiteral("b")));
        // A deleter's where node; its refusal names no field, hence the empty name at the check.
        QCOMPARE(
                q->deleteRow(
                        TSqlDeleterV2(QStringLiteral("w_nul")).setWhere(QStringLiteral("b"), nul, QStringLiteral("="))),
                -1);
        QVERIFY(refusedNaming(QString()));
        // The replace is refused even though b is also its unique field, before its existence test
        // is sent.
        QVERIFY(!q->replaceRow(QStringLiteral("w_nul"), QVariantMap {{"b", nul}, {"a", 4}}, QStringList {"b"})
                         .isValid());
        QVERIFY(refusedNaming(QStringLiteral("b")));
        // The first row is valid, but the whole batch is refused, so not even that row is sent.
        q->batchInsert(QStringLiteral("w_nul"), QStringList {"a", "b"},
                       QVariantList {QVariantList {5, "ok"}, QVariantList {6, nul}});
        QVERIFY(refusedNaming(QStringLiteral("b")));
        // The NUL string as a bound parameter of selectValue's statement.
        QVERIFY(!q->selectValue(QStringLiteral("SELECT a FROM w_nul WHERE b = :b"), QVariantMap(),
                                QVariantMap {{"b", nul}})
                         .isValid());
        QVERIFY(refusedNaming(QStringLiteral("b")));

        // Nothing reached the server, and the row is as it was.
        QVERIFY(log.texts(QStringLiteral("sql")).isEmpty());
        // The single original row is still there, with its a and b unchanged.
        QCOMPARE(count(), 1);
        QCOMPARE(q->selectValue(QStringLiteral("SELECT a FROM w_nul WHERE b = 'k'"), QVariantMap()).toInt(), 1);
        q->execSql(QStringLiteral("DROP TABLE w_nul"));
    }

    // A MariaDB session in NO_BACKSLASH_ESCAPES mode reads a backslash as it
    // stands: literals must not double it there, or a condition on a value
    // holding one matches nothing and a replace inserts a duplicate.
    void mariadbWithoutBackslashEscapes()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QMYSQL"), tempDir.path());
        // The session's mode is saved so the guard can put it back.
        const QString oldMode = q->selectValue(QStringLiteral("SELECT @@SESSION.sql_mode"), QVariantMap()).toString();
        // Switches the session so a backslash in a literal is an ordinary character.
        QVERIFY(q->execSql(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES'")));
        // A fresh executor on the same connection asks for the mode.
        std::unique_ptr<TSqlQueryV2> nbe(new TSqlQueryV2(q->sqlDatabase()));
        // Restores the saved mode on every exit of the slot, failed checks included.
        const auto restore = qScopeGuard(
                [&q, &oldMode] { q->execSql(QStringLiteral("SET SESSION sql_mode = '%1'").arg(oldMode)); });
        QVERIFY(makeTable(nbe.get(), QStringLiteral("QMYSQL"), QStringLiteral("w_nbe")));
        // Backslashes, a quoted word and a trailing backslash: any wrong escaping changes the
        // literal or ends it early.
        const QString value = QStringLiteral("C:\\plant\\line 'A'\\");
        nbe->insertRow(QStringLiteral("w_nbe"), QVariantMap {{"a", 1}, {"b", value}}, QStringList());
        // The value went in bound and reads back unchanged.
        QCOMPARE(nbe->selectValue(QStringLiteral("SELECT b FROM w_nbe"), QVariantMap()).toString(), value);

        // The map condition is written as a literal, so it matches only if it is written for this
        // mode.
        QCOMPARE(nbe->updateRow(QStringLiteral("w_nbe"), QVariantMap {{"a", 2}}, QVariantMap {{"b", value}}), 1);
        // The existence test must find the row; replaceRow then updates it and, with no key column
        // named, returns an invalid value.
        QCOMPARE(nbe->replaceRow(QStringLiteral("w_nbe"), QVariantMap {{"b", value}, {"a", 3}}, QStringList {"b"}),
                 QVariant());
        // Still one row (the replace inserted no duplicate), and its a is now 3.
        QCOMPARE(nbe->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_nbe"), QVariantMap()).toInt(), 1);
        QCOMPARE(nbe->selectValue(QStringLiteral("SELECT a FROM w_nbe"), QVariantMap()).toInt(), 3);
        // The selector's where on b is also written for the mode and finds the row.
        TSqlSelectorV2 selector(QStringLiteral("w_nbe"));
        selector.setField(QStringList {"a"}).setWhere(QStringLiteral("b"), value, QStringLiteral("="));
        QCOMPARE(nbe->selectValue(selector).toInt(), 3);
        // The map condition of the delete matches the one row.
        QCOMPARE(nbe->deleteRow(QStringLiteral("w_nbe"), QVariantMap {{"b", value}}), 1);
        QVERIFY2(!nbe->lastError().isValid(), qPrintable(nbe->lastError().text()));

        // The executor that ran the SET writes for the mode too. A session
        // that reads a backslash as an escape again, set back by other means
        // or made anew after the server ended the old one while it was idle,
        // gets literals that escape it: a value that would end a literal
        // early there matches nothing instead of every row.
        nbe->insertRow(QStringLiteral("w_nbe"), QVariantMap {{"a", 4}, {"b", value}}, QStringList());
        // q, the executor that ran the SET, also writes literals that match this row.
        QCOMPARE(q->deleteRow(QStringLiteral("w_nbe"), QVariantMap {{"b", value}}), 1);
        // A row that a condition matching every row would wrongly remove.
        nbe->insertRow(QStringLiteral("w_nbe"), QVariantMap {{"a", 5}, {"b", "kept"}}, QStringList());
        // The value's backslash and quote must both be escaped when backslash escapes are on, for
        // the condition to stay one comparison.
        const QString breakout = QStringLiteral("\\' OR 1=1 -- ");
        // The mode is reset through a plain QSqlQuery, which bypasses the executor, so q is not
        // told of the change.
        QSqlQuery(q->sqlDatabase()).exec(QStringLiteral("SET SESSION sql_mode = ''"));
        // No row holds this value, so 0 rows go and "kept" remains.
        QCOMPARE(q->deleteRow(QStringLiteral("w_nbe"), QVariantMap {{"b", breakout}}), 0);
        // Back to backslashes as plain characters, this time through q.
        QVERIFY(q->execSql(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'")));
        QCOMPARE(q->deleteRow(QStringLiteral("w_nbe"), QVariantMap {{"b", breakout}}), 0);
        // A separate connection used to end q's session on the server.
        QSqlDatabase ender = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("w_nbe_ender"));
        QVERIFY(ender.open());
        // KILL ends the session whose id q itself reports.
        QVERIFY(QSqlQuery(ender).exec(QStringLiteral("KILL %1").arg(
                q->selectValue(QStringLiteral("SELECT CONNECTION_ID()"), QVariantMap()).toString())));
        ender.close();
        ender = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("w_nbe_ender"));
        // q's next call runs on a new session with the server's default mode and must still match
        // nothing, without error.
        QCOMPARE(q->deleteRow(QStringLiteral("w_nbe"), QVariantMap {{"b", breakout}}), 0);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // Only the "kept" row is left.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_nbe"), QVariantMap()).toInt(), 1);
        nbe->execSql(QStringLiteral("DROP TABLE w_nbe"));
    }

    void replaceRow_data() { addDrivers(); }

    void replaceRow()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(makeTable(q.get(), driver, QStringLiteral("w_replace")));
        // The quote of a name in a condition: SQLite's backtick, where a name
        // that matches no column is no string.
        const QString qc = driver == QLatin1String("QSQLITE") ? QStringLiteral("`") : quote(driver);
        // Counts every row of the table.
        auto count = [&q] {
            return q->selectValue(QStringLiteral("SELECT COUNT(*) FROM w_replace"), QVariantMap()).toInt();
        };
        VekLogCapture log;

        // No matching row: inserted, the new key comes back.
        const QVariant id = q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 1}},
                                          QStringList {"b"}, QVariantMap(), QStringList(), QStringLiteral("id"));
        // The returned key equals the stored id read as text.
        QCOMPARE(id, q->selectValue(QStringLiteral("SELECT id FROM w_replace"), QVariantMap {{"id", "STRING"}}));
        // The first statement is the existence test, with the unique field's value written as a
        // literal.
        QCOMPARE(log.texts(QStringLiteral("sql")).at(0),
                 QStringLiteral("SELECT COUNT(*) FROM w_replace WHERE %1b%1 = 'k1'").arg(qc));
        QCOMPARE(count(), 1);

        // A matching row: updated; the key is read from that row.
        log.clear();
        // A row with b = k1 exists, so a becomes 5 and the same key comes back.
        QCOMPARE(q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 5}}, QStringList {"b"},
                               QVariantMap(), QStringList(), QStringLiteral("id"))
                         .toLongLong(),
                 id.toLongLong());
        // The last statement reads the key from the matched row.
        QCOMPARE(log.texts(QStringLiteral("sql")).last(),
                 QStringLiteral("SELECT %1id%1 FROM w_replace WHERE %1b%1 = 'k1'").arg(qc));
        QCOMPARE(count(), 1);
        QCOMPARE(q->selectValue(QStringLiteral("SELECT a FROM w_replace"), QVariantMap()).toInt(), 5);

        // The data's own key value comes back unchanged; no key column gives nothing.
        QCOMPARE(q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 6}, {"id", id}},
                               QStringList {"b"}, QVariantMap(), QStringList {"a"}, QStringLiteral("id")),
                 id);
        // With no key column named, the result is invalid, but the update still sets a = 7.
        QVERIFY(!q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 7}}, QStringList {"b"})
                         .isValid());
        QCOMPARE(q->selectValue(QStringLiteral("SELECT a FROM w_replace"), QVariantMap()).toInt(), 7);

        // A failed existence test writes nothing (no duplicate after a transient error).
        QVERIFY(!q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 8}}, QStringList {"nosuch"},
                               QVariantMap(), QStringList(), QStringLiteral("id"))
                         .isValid());
        // The existence test on the unknown column fails, so neither insert nor update is run.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(count(), 1);

        // No unique columns: a plain insert. The description forms reach the same code.
        q->replaceRow(QStringLiteral("w_replace"), QVariantMap {{"b", "k1"}, {"a", 9}}, QStringList(), QVariantMap(),
                      QStringList(), QStringLiteral("id"));
        // With no unique columns there is no existence test, so a second k1 row is inserted.
        QCOMPARE(count(), 2);
        // The description form: unique_field names b, and since no row holds k2, it inserts.
        q->replaceRow(QVariantMap {{"table", "w_replace"},
                                   {"data", QVariantMap {{"b", "k2"}}},
                                   {"unique_field", "b"},
                                   {"return_id", true}});
        QCOMPARE(count(), 3);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        q->execSql(QStringLiteral("DROP TABLE w_replace"));
    }

    void updateRowStatements_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QVariant>("where");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("updated");
        // Expected texts are compared exactly, including the two spaces after each "=" and the
        // double quotes of PostgreSQL names.
        QTest::newRow("text condition") << QVariantMap {{"a", 1}, {"b", "x"}} << QVariant("id = 5") << QStringList()
                                        << R"(UPDATE w_update SET "a" =  ?,"b" =  ? WHERE id = 5)" << 1;
        // A blank condition becomes (1=0), so no row is updated.
        QTest::newRow("blank condition") << QVariantMap {{"a", 1}} << QVariant("  ") << QStringList()
                                         << R"(UPDATE w_update SET "a" =  ? WHERE (1=0))" << 0;
        // A map condition writes its value as a quoted literal.
        QTest::newRow("map condition") << QVariantMap {{"a", 1}} << QVariant(QVariantMap {{"id", 5}}) << QStringList()
                                       << R"(UPDATE w_update SET "a" =  ? WHERE id = '5')" << 1;
        // A list of names takes each named field's value from the data as the condition; id is
        // still set as well.
        QTest::newRow("key list condition")
                << QVariantMap {{"id", 5}, {"b", "x"}} << QVariant(QStringList {"id"}) << QStringList()
                << R"(UPDATE w_update SET "b" =  ?,"id" =  ? WHERE id = '5')" << 1;
        // The field list limits SET to a, and the text condition matches both rows 5 and 6.
        QTest::newRow("chosen fields") << QVariantMap {{"a", 1}, {"b", "2"}} << QVariant("id >= 5") << QStringList {"a"}
                                       << R"(UPDATE w_update SET "a" =  ? WHERE id >= 5)" << 2;
    }

    void updateRowStatements()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QVariant, where);
        QFETCH(QStringList, fields);
        QFETCH(QString, statement);
        QFETCH(int, updated);
        // Runs on PostgreSQL only, since the expected texts use its quotes.
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_update")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_update (id INTEGER, a INTEGER, b TEXT)")));
        // Two rows, ids 5 and 6, both with b = "old".
        q->batchInsert(QStringLiteral("w_update"), QStringList {"id", "b"},
                       QVariantList {QVariantList {5, "old"}, QVariantList {6, "old"}});
        VekLogCapture log;
        // The empty map means no policies, so each column is simply set from the bound value.
        QCOMPARE(q->updateRow(QStringLiteral("w_update"), data, where, QVariantMap(), fields), updated);
        QCOMPARE(log.texts(QStringLiteral("sql")), QStringList {statement});
        // Only when the whole data was set and b was among it is the stored b of row 5 checked.
        if (updated > 0 && data.contains(QStringLiteral("b")) && fields.isEmpty()) {
            QCOMPARE(q->selectValue(QStringLiteral("SELECT b FROM w_update WHERE id = 5"), QVariantMap()),
                     data.value(QStringLiteral("b")));
        }
    }

    void updateRowPolicies()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_policy")));
        // A JSONB document and a text array, so both policies can be seen.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_policy (id INTEGER, doc JSONB, tags TEXT[])")));
        // Row 5 holds a document and two tags; row 6 a null document and an empty array.
        QVERIFY(q->execSql(
                QStringLiteral(R"(INSERT INTO w_policy VALUES (5, '{"j":1,"k":1}', '{a,b}'), (6, NULL, '{}'))")));
        VekLogCapture log;
        // JSON_MERGE merges the bound document into the existing one, and array_append appends the
        // bound list to the array; both rows match.
        QCOMPARE(q->updateRow(QStringLiteral("w_policy"),
                              QVariantMap {{"doc", QVariantMap {{"k", 2}}}, {"tags", QStringList {"c", "d e"}}},
                              QStringLiteral("id >= 5"), QVariantMap {{"doc", "JSON_MERGE"}, {"tags", "array_append"}}),
                 2);
        // COALESCE turns row 6's null document into an empty object before the merge.
        QCOMPARE(
                log.texts(QStringLiteral("sql")),
                QStringList {
                        R"(UPDATE w_policy SET "doc" = COALESCE("doc", '{}'::jsonb) || ?,"tags" = "tags" || ? WHERE id >= 5)"});
        // Formats that parse the document text into a map and the array into a string list.
        const QVariantMap formats {{"doc", "JSON"}, {"tags", "ARRAY"}};
        // Rows keyed by id as text. Row 5's k changes from 1 to 2 while j stays; row 6 gets only
        // the new values.
        QCOMPARE(q->selectMapMap(QStringLiteral("SELECT id, doc::text AS doc, tags FROM w_policy"),
                                 QStringLiteral("id"), formats),
                 (QVariantMap {{"5", QVariantMap {{"id", 5},
                                                  {"doc", QVariantMap {{"j", 1}, {"k", 2}}},
                                                  {"tags", QStringList {"a", "b", "c", "d e"}}}},
                               {"6", QVariantMap {{"id", 6},
                                                  {"doc", QVariantMap {{"k", 2}}},
                                                  {"tags", QStringList {"c", "d e"}}}}}));
        q->execSql(QStringLiteral("DROP TABLE w_policy"));
    }

    void updateRowForms()
    {
        // Runs on MariaDB, so the expected statement uses backticks.
        VEK_TEST_QUERY(q, QStringLiteral("QMYSQL"), tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS w_update")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE w_update (id INTEGER, a INTEGER)")));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO w_update VALUES (5, 0)")));
        VekLogCapture log;

        // Backquotes on MySQL; the script form of a condition reaches the plain one.
        QJSEngine engine;
        // A local engine: the script value is used only within this slot.
        const QJSValue where = engine.evaluate(QStringLiteral("({id: 5})"));
        // A script object condition gives the same statement as the map {id: 5}.
        QCOMPARE(q->updateRow(QStringLiteral("w_update"), QVariantMap {{"a", 1}}, QVariant::fromValue(where)), 1);
        QCOMPARE(log.texts(QStringLiteral("sql")), QStringList {"UPDATE w_update SET `a` =  ? WHERE id = '5'"});

        // An updater without a condition updates nothing.
        TSqlUpdaterV2 updater(QStringLiteral("w_update"));
        // The data is set, but no condition is.
        updater.setData(QVariantMap {{"a", 2}});
        // An updater without a condition updates no row and returns 0.
        QCOMPARE(q->updateRow(updater), 0);
        // The description form with "table", "data" and "where" sets a to 3.
        QCOMPARE(q->updateRow(QVariantMap {
                         {"table", "w_update"}, {"data", QVariantMap {{"a", 3}}}, {"where", QVariantMap {{"id", 5}}}}),
                 1);
        QCOMPARE(q->selectValue(QStringLiteral("SELECT a FROM w_update"), QVariantMap()).toInt(), 3);

        // Nothing to set: the statement is sent, refused and reported.
        log.clear();
        // With no data the SET list is empty; the statement still goes out, the server refuses it
        // and the call returns −1.
        QCOMPARE(q->updateRow(TSqlUpdaterV2(QStringLiteral("w_update")).setWhere(QStringLiteral("id = 5"))), -1);
        // The updater's text condition is wrapped in two pairs of parentheses.
        QCOMPARE(log.texts(QStringLiteral("sql")), QStringList {"UPDATE w_update SET  WHERE ((id = 5))"});
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        q->execSql(QStringLiteral("DROP TABLE w_update"));
    }

    void otherDialects_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("sql server") << "QODBC";
        QTest::newRow("oracle") << "QOCI";
    }

    void otherDialects()
    {
        QFETCH(QString, driver);
        // These drivers are the fake ones registered in initTestCase, so no server is needed.
        VEK_TEST_QUERY(q, driver, tempDir.path());
        VekLogCapture log;
        // Clears the fake log so the bound values below come only from this slot.
        VekFakeSqlLog::clear();
        // The return clause is written whatever the dialect; values are bound.
        q->insertRow(QStringLiteral("t"), QVariantMap {{"b", "x"}, {"a", 1}}, QStringList(), true,
                     QStringLiteral("id"));
        // The fake driver reports no affected rows, hence 0.
        QCOMPARE(q->updateRow(QStringLiteral("t"), QVariantMap {{"a", 2}}, QVariantMap {{"id", 5}}), 0);
        QCOMPARE(q->deleteRow(QStringLiteral("t"), QVariantMap {{"id", QVariantList {5, 6}}}), 0);
        // MariaDB's lookup is absent, and RETURNING follows the insert even on these dialects.
        QCOMPARE(log.texts(QStringLiteral("sql")),
                 (QStringList {R"(INSERT INTO t ("a","b") VALUES (?,?) RETURNING id)",
                               R"(UPDATE t SET "a" =  ? WHERE id = '5')", "DELETE FROM t WHERE id IN ('5','6')"}));
        // Gets the values bound for each statement the fake drivers ran.
        const QList<QVariantList> bound = VekFakeSqlLog::boundValues();
        // The insert bound its values in key order: a first, then b.
        QVERIFY(bound.contains(QVariantList {1, "x"}));
        // The update bound only its data value; its condition was a literal.
        QVERIFY(bound.contains(QVariantList {2}));
    }

    void autoIncrementStatus_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("statements");
        // SQL Server turns identity insert on for the table and reports true. Oracle and MariaDB
        // report false and send nothing, and SQLite and PostgreSQL report true without a
        // statement.
        QTest::newRow("sql server") << "QODBC" << true << QStringList {"SET IDENTITY_INSERT orders ON;"};
        QTest::newRow("oracle") << "QOCI" << false << QStringList();
        QTest::newRow("sqlite") << "QSQLITE" << true << QStringList();
        QTest::newRow("postgresql") << "QPSQL" << true << QStringList();
        QTest::newRow("mariadb") << "QMYSQL" << false << QStringList();
    }

    void autoIncrementStatus()
    {
        QFETCH(QString, driver);
        QFETCH(bool, result);
        QFETCH(QStringList, statements);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        VekLogCapture log;
        // Both the result and the statements sent (none for most dialects) must match the data
        // row.
        QCOMPARE(q->setAutoIncrementStatus(QStringLiteral("orders"), QStringLiteral("ON")), result);
        QCOMPARE(log.texts(QStringLiteral("sql")), statements);
    }
};

// Makes a main function that runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2Write)
#include "tst_tsqlqueryv2_write.moc"
