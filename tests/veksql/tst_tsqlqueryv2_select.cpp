/*
 * Tests TSqlQueryV2's select methods on live PostgreSQL, MariaDB and SQLite connections, and
 * paging on fake QOCI and QODBC drivers whose sent SQL is recorded. Most tests run once per driver
 * name from their _data function: VEK_TEST_QUERY opens q, fillTable or the test's own DDL sets up
 * the table, and each select shape's return value is compared with a literal. VekLogCapture
 * collects the "sql" and "error" log lines sent while it is in scope, so the tests can check the
 * exact statement or error line as well as the values. Error checks read lastError after each
 * call, so the order of calls inside a test matters.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "tsqlselectorv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QJSEngine>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The select family on real servers; SQL Server and Oracle paging through
// the recording driver.
class tst_TSqlQueryV2Select : public QObject
{
    Q_OBJECT

private:
    // Gives VEK_TEST_QUERY a directory for SQLite's file. It is checked once in initTestCase and
    // shared by every test and data row.
    QTemporaryDir tempDir;

    // Table s: (1, a, 2026-01-01), (2, b, 2026-01-02), (3, c, 2026-01-03).
    static bool fillTable(TSqlQueryV2 *iQuery)
    {
        // The DROP lets every data row rebuild s from nothing, because the servers and the SQLite
        // file keep their tables between rows.
        iQuery->execSql(QStringLiteral("DROP TABLE IF EXISTS s"));
        iQuery->execSql(QStringLiteral("CREATE TABLE s (id INTEGER, name VARCHAR(20), born DATE)"));
        // Each inner list is one row, in the order of the column list. The dates go in as QDate,
        // and the shapes test expects them back as yyyy-MM-dd text.
        iQuery->batchInsert(QStringLiteral("s"), QStringList {"id", "name", "born"},
                            QVariantList {QVariantList {1, "a", QDate(2026, 1, 1)},
                                          QVariantList {2, "b", QDate(2026, 1, 2)},
                                          QVariantList {3, "c", QDate(2026, 1, 3)}});
        // The execSql results are not checked one by one. The error record left after batchInsert
        // alone decides whether setup counts as done.
        return !iQuery->lastError().isValid();
    }

    // Names the Qt driver of each live server, so a test using these rows runs three times.
    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
        QTest::newRow("sqlite") << "QSQLITE";
    }

    // Builds the map one row of s is expected to give, with the date already as text. Maps compare
    // by key, so column order plays no part here.
    static QVariantMap row(int iId, const QString &iName, const QString &iBorn)
    {
        return QVariantMap {{"id", iId}, {"name", iName}, {"born", iBorn}};
    }

private Q_SLOTS:
    // The fake drivers must be registered before any VEK_TEST_QUERY opens a QOCI or QODBC
    // connection. Calling instance() creates the pool before the first test needs it.
    void initTestCase()
    {
        VekFakeSqlDriver::registerDrivers();
        TSqlConnectionPoolV2::instance();
        QVERIFY(tempDir.isValid());
    }

    void shapes_data() { addDrivers(); }

    // Runs every result shape over the same three ordered rows and then over a query with no rows.
    // It checks that the lookups by column name, template, empty field and unknown name give the
    // documented values without setting an error.
    void shapes()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(fillTable(q.get()));
        const QString sql = QStringLiteral("SELECT id, name, born FROM s ORDER BY id");
        // An empty format map means no column gets a format, so every value comes back in its
        // default conversion.
        const QVariantMap none;

        // The single-row shapes read only the first row. Here ORDER BY id makes that row (1, a,
        // 2026-01-01).
        QCOMPARE(q->selectArray(sql, none), (QVariantList {1, "a", "2026-01-01"}));
        QCOMPARE(q->selectMap(sql, none), row(1, "a", "2026-01-01"));
        QCOMPARE(q->selectValue(sql, none), QVariant(1));
        QCOMPARE(q->selectArrayArray(sql, none),
                 (QVariantList {QVariantList {1, "a", "2026-01-01"}, QVariantList {2, "b", "2026-01-02"},
                                QVariantList {3, "c", "2026-01-03"}}));
        QCOMPARE(q->selectArrayMap(sql, none),
                 (QVariantList {row(1, "a", "2026-01-01"), row(2, "b", "2026-01-02"), row(3, "c", "2026-01-03")}));
        // The "field" entry holds the column names in select order, and "data" holds one value
        // list per row.
        const QVariantMap data = q->selectArrayData(sql, none);
        QCOMPARE(data.value("field").toStringList(), (QStringList {"id", "name", "born"}));
        QCOMPARE(data.value("data").toList().size(), 3);
        QCOMPARE(data.value("data").toList().at(2), QVariant(QVariantList {3, "c", "2026-01-03"}));

        // A plain name picks that column. A ${column} template is filled per row, so row 2 gives
        // "2-b". An empty field picks the first column, and an unknown name gives an invalid value
        // per row, not an error.
        QCOMPARE(q->selectArrayValue(sql, "name"), (QVariantList {"a", "b", "c"}));
        QCOMPARE(q->selectArrayValue(sql, "${id}-${name}"), (QVariantList {"1-a", "2-b", "3-c"}));
        QCOMPARE(q->selectArrayValue(sql, ""), (QVariantList {1, 2, 3}));
        QCOMPARE(q->selectArrayValue(sql, "nosuch"), (QVariantList {QVariant(), QVariant(), QVariant()}));

        // The outer keys are the text of the named column, so key "b" holds the whole map of row
        // 2.
        QCOMPARE(q->selectMapMap(sql, "name").value("b"), QVariant(row(2, "b", "2026-01-02")));
        // An empty key field means the first column.
        QCOMPARE(q->selectMapMap(sql, "").keys(), (QStringList {"1", "2", "3"}));
        // The template builds each key from several columns: row (1, a) gives "a/1".
        QCOMPARE(q->selectMapMap(sql, "${name}/${id}").keys(), (QStringList {"a/1", "b/2", "c/3"}));
        // With both fields empty, the key comes from the first column as text and the value from
        // the second: row 1 gives "1" -> "a".
        QCOMPARE(q->selectMapValue(sql, "", ""), (QVariantMap {{"1", "a"}, {"2", "b"}, {"3", "c"}}));
        // A date key reads yyyy-MM-dd; a later row with the same key wins.
        QCOMPARE(q->selectMapValue(QStringLiteral("SELECT born, name FROM s ORDER BY id"), "", ""),
                 (QVariantMap {{"2026-01-01", "a"}, {"2026-01-02", "b"}, {"2026-01-03", "c"}}));
        // The key field "x" names no column, so every row gets the empty key. Each later row
        // overwrites the one before, and only row 3's "c" is left.
        QCOMPARE(q->selectMapValue(sql, "x", "${name}"), (QVariantMap {{"", "c"}}));
        // None of the calls above, including the unknown names, leaves an error record.
        QVERIFY(!q->lastError().isValid());

        // No rows.
        const QString empty = QStringLiteral("SELECT id, name FROM s WHERE id > 100");
        // With no rows, every shape comes back empty or invalid.
        QVERIFY(q->selectArray(empty, none).isEmpty());
        QVERIFY(q->selectMap(empty, none).isEmpty());
        QVERIFY(!q->selectValue(empty, none).isValid());
        QVERIFY(q->selectArrayArray(empty, none).isEmpty());
        QVERIFY(q->selectArrayMap(empty, none).isEmpty());
        QVERIFY(q->selectArrayValue(empty, "id").isEmpty());
        QVERIFY(q->selectMapMap(empty, "id").isEmpty());
        QVERIFY(q->selectMapValue(empty, "id", "name").isEmpty());
        // Unlike the other shapes, selectArrayData still reports the statement's column names when
        // no row comes back.
        QCOMPARE(q->selectArrayData(empty, none),
                 (QVariantMap {{"field", QStringList {"id", "name"}}, {"data", QVariantList()}}));
    }

    void paging_data() { addDrivers(); }

    // Checks that a TSqlSelectorV2 or a map description is paged in the live connection's own
    // syntax. It also checks that selectCount ignores the page, and that the map form's keys
    // (where, order, limit, offset, unique_field, value_field) reach every shape.
    void paging()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(fillTable(q.get()));
        // The selector's own type does not matter: the connection's dialect pages.
        TSqlSelectorV2 selector(QStringLiteral("s"));
        // Page 2 of size 1 over ids in descending order (3, 2, 1) skips one row and takes one:
        // OFFSET (2 - 1) * 1 = 1, LIMIT 1, which gives (2, b).
        selector.setField(QStringList {"id", "name"})
                .addOrder(QStringLiteral("id"), Qt::DescendingOrder)
                .setPage(2, 1)
                .setDatabaseType(QStringLiteral("QOCI"));
        // The capture starts after fillTable, so the compared list holds only the paged select.
        VekLogCapture log;
        QCOMPARE(q->selectArrayArray(selector), (QVariantList {QVariantList {2, "b"}}));
        QCOMPARE(log.texts(QStringLiteral("sql")),
                 QStringList {"SELECT id,name FROM s ORDER BY id DESC LIMIT 1 OFFSET 1"});
        // The count ignores the paging.
        QCOMPARE(q->selectCount(TSqlSelectorV2(selector).setDatabaseType(driver)), 3);

        // The map form reads the same description.
        QCOMPARE(q->selectArrayValue(QVariantMap {{"table", "s"},
                                                  {"field", "name"},
                                                  {"where", QVariantMap {{"id", QVariantList {1, 3}}}},
                                                  {"order", "id"},
                                                  {"value_field", "name"}}),
                 (QVariantList {"a", "c"}));
        // The values are text ("1", not 1) because value_field is a template and a filled template
        // is a string.
        QCOMPARE(q->selectMapValue(QVariantMap {{"table", "s"}, {"unique_field", "name"}, {"value_field", "${id}"}}),
                 (QVariantMap {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
        // With "limit" 1 and order by id, only row 1 is left. The field list limits its map to id
        // and name.
        QCOMPARE(q->selectMapMap(QVariantMap {{"table", "s"},
                                              {"field", QStringList {"id", "name"}},
                                              {"unique_field", "id"},
                                              {"limit", 1},
                                              {"order", "id"}}),
                 (QVariantMap {{"1", QVariantMap {{"id", 1}, {"name", "a"}}}}));
        // selectMap takes the first row of the descending order, which is id 3.
        QCOMPARE(q->selectMap(QVariantMap {{"table", "s"}, {"field", "name"}, {"order", "id DESC"}}),
                 (QVariantMap {{"name", "c"}}));
        QCOMPARE(q->selectArray(QVariantMap {{"table", "s"}, {"field", "name"}, {"order", "id"}}),
                 (QVariantList {"a"}));
        QCOMPARE(q->selectValue(QVariantMap {{"table", "s"}, {"field", "name"}, {"order", "id DESC"}}), QVariant("c"));
        // An offset of 2 over three rows leaves only id 3, however large the limit.
        QCOMPARE(q->selectArrayMap(
                         QVariantMap {{"table", "s"}, {"field", "id"}, {"limit", 5}, {"offset", 2}, {"order", "id"}}),
                 (QVariantList {QVariantMap {{"id", 3}}}));
        // The field list in the result holds only the selected column, and the data holds one row
        // because of the limit.
        QCOMPARE(q->selectArrayData(QVariantMap {{"table", "s"}, {"field", "id"}, {"order", "id"}, {"limit", 1}}),
                 (QVariantMap {{"field", QStringList {"id"}}, {"data", QVariantList {QVariantList {1}}}}));
    }

    // Each row gives a field list, a GROUP BY list, an optional lower bound on qty, and the row
    // count the select must return. The table s_lines has eight lines: (a,1), (b,1), (b,2) and
    // (c,0) to (c,4).
    void countMatchesRows_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<int>("minQty"); // the where tree qty >= minQty; -1: none
        QTest::addColumn<int>("rows");
        // The lambda names each row "<driver> <kind>" and streams the same columns for all three
        // drivers.
        for (const char *driver : {"QPSQL", "QMYSQL", "QSQLITE"}) {
            const auto row = [driver](const char *iKind, const QStringList &iFields, const QStringList &iGroup,
                                      int iMinQty, int iRows) {
                QTest::addRow("%s %s", driver, iKind)
                        << QString::fromLatin1(driver) << iFields << iGroup << iMinQty << iRows;
            };
            // No field list, no group and no where: all eight lines.
            row("plain", {}, {}, -1, 8);
            // qty >= 2 keeps (b,2), (c,2), (c,3) and (c,4), so 4 rows.
            row("where", {}, {}, 2, 4);
            // The three lots a, b and c each form one group, so 3 rows.
            row("grouped", {"lot", "COUNT(*) AS n"}, {"lot"}, -1, 3);
            // With qty >= 2 only lots b and c are left, so 2 groups.
            row("grouped with where", {"lot", "COUNT(*) AS n"}, {"lot"}, 2, 2);
            // An aggregate with no GROUP BY always returns one row.
            row("distinct aggregate", {"count(DISTINCT lot) AS lots"}, {}, -1, 1);
            // No line has qty >= 100, but MAX still returns one row holding NULL, so the count
            // must be 1, not 0.
            row("aggregate of no row", {"MAX(qty)"}, {}, 100, 1);
            // Lists whose names repeat, which a derived table refuses on MariaDB.
            row("aggregates of one name", {"MAX(qty)", "MAX(qty)"}, {}, -1, 1);
            // Both items name lot, once bare and once qualified by the table. The count must still
            // see three groups.
            row("grouped with a qualified twin", {"lot", "s_lines.lot"}, {"lot"}, -1, 3);
            // The alias lot repeats the plain column's name; still one row per lot.
            row("grouped with an aggregate of its name", {"lot", "MAX(lot) AS lot"}, {"lot"}, -1, 3);
            // Group terms that name a select item.
            row("grouped by alias", {"UPPER(lot) AS big", "COUNT(*) AS n"}, {"big"}, -1, 3);
            // "1" as a group term is the first select item (lot), so 3 groups.
            row("grouped by position", {"lot", "COUNT(*) AS n"}, {"1"}, -1, 3);
            // With qty >= 1, every lot still has a line: a(1), b(1, 2), c(1 to 4), so 3 groups of
            // UPPER(lot).
            row("grouped by position of an expression", {"UPPER(lot)", "MAX(qty) AS m"}, {"1"}, 1, 3);
            // DISTINCT before the first item: a row per distinct list.
            row("distinct", {"DISTINCT qty"}, {}, -1, 5);
            // The lowercase distinct must also be recognised. With qty >= 2 the lots are b and c.
            row("distinct with where", {"distinct lot"}, {}, 2, 2);
            // The pairs (lot, lot) are distinct per lot, so 3 rows.
            row("distinct with a qualified twin", {"DISTINCT lot", "s_lines.lot"}, {}, -1, 3);
            // Every line is a distinct (lot, qty) pair, so all 8 rows.
            row("distinct star", {"DISTINCT *"}, {}, -1, 8);
            // The smallest qty per lot is a -> 1, b -> 1 and c -> 0, so the distinct values are
            // {0, 1}: 2 rows.
            row("distinct grouped", {"DISTINCT MIN(qty) AS least"}, {"lot"}, -1, 2);
        }
    }

    // selectCount gives the number of rows the select returns without its
    // paging, which a pager divides into pages: groups of 1, 2 and 5 lines,
    // distinct lists of items.
    void countMatchesRows()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, group);
        QFETCH(int, minQty);
        QFETCH(int, rows);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS s_lines"));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_lines (lot VARCHAR(10), qty INTEGER)")));
        QVariantList lines {QVariantList {"a", 1}, QVariantList {"b", 1}, QVariantList {"b", 2}};
        // Adds (c, 0) to (c, 4), which brings the table to eight lines.
        for (int i = 0; i < 5; ++i) {
            lines.append(QVariant(QVariantList {"c", i}));
        }
        // The insert result is not checked here. A short table would show up in the row counts
        // below.
        q->batchInsert(QStringLiteral("s_lines"), QStringList {"lot", "qty"}, lines);

        TSqlSelectorV2 selector(QStringLiteral("s_lines"));
        selector.setField(fields).setGroup(group);
        // When the select is grouped, ordering by the first item fixes the page contents on all
        // three servers.
        if (!group.isEmpty()) {
            selector.setOrder("1", Qt::AscendingOrder);
        }
        if (minQty >= 0) {
            // Adds the condition qty >= minQty; minQty -1 leaves the select without a where.
            selector.setWhere("qty", minQty, ">=");
        }
        // Both the unpaged select and its count must agree with the row count from the data row.
        QCOMPARE(q->selectArrayArray(selector).size(), rows);
        QCOMPARE(q->selectCount(selector), rows);
        // The first page of two rows: the select returns at most 2 rows, and the count must still
        // report every row.
        selector.setPage(1, 2);
        QCOMPARE(q->selectArrayArray(selector).size(), qMin(rows, 2));
        QCOMPARE(q->selectCount(selector), rows);
        // Checked once, after all four calls, so an error left by any of them fails the row with
        // the driver's text.
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The DROP IF EXISTS at the start still covers a row that failed before reaching this
        // line.
        q->execSql(QStringLiteral("DROP TABLE s_lines"));
    }

    // The expressions use PostgreSQL syntax (DATE literals, ::json and text[] casts), so
    // fieldFormats runs only on QPSQL.
    void fieldFormats_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("expected");
        // An empty format still turns a date into yyyy-MM-dd text and a timestamp into yyyy-MM-dd
        // HH:mm:ss text.
        QTest::newRow("date") << "DATE '2026-03-04'"
                              << "" << QVariant("2026-03-04");
        QTest::newRow("timestamp") << "TIMESTAMP '2026-03-04 05:06:07'"
                                   << "" << QVariant("2026-03-04 05:06:07");
        // A lowercase format must read like the uppercase one: "yyyy-mm" gives year and month.
        QTest::newRow("month, word in lower case") << "DATE '2026-03-04'"
                                                   << "yyyy-mm" << QVariant("2026-03");
        // The expectation reads MM after an hour as minutes, and MM after the year as the month.
        QTest::newRow("minutes") << "TIMESTAMP '2026-03-04 05:06:07'"
                                 << "YYYY-MM-DD HH:MM" << QVariant("2026-03-04 05:06");
        QTest::newRow("day of a timestamp") << "TIMESTAMP '2026-03-04 05:06:07'"
                                            << "YYYY-MM-DD" << QVariant("2026-03-04");
        // The JSON and jsonb formats parse the text into maps and lists, with numbers and booleans
        // kept as such.
        QTest::newRow("json") << R"('{"a":[1,"x"]}'::json)"
                              << "JSON" << QVariant(QVariantMap {{"a", QVariantList {1, "x"}}});
        QTest::newRow("jsonb") << R"('[true,2]'::jsonb)"
                               << "jsonb" << QVariant(QVariantList {true, 2});
        // A PostgreSQL array literal: the quoted elements lose their quotes and the backslash
        // escape, which gives the list x, "y z" and q"r.
        QTest::newRow("array") << "'{x,\"y z\",\"q\\\"r\"}'::text[]"
                               << "ARRAY" << QVariant(QStringList {"x", "y z", "q\"r"});
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The STRING format must
        // keep every digit.
        QTest::newRow("bigint as text") << "CAST(9007199254740993 AS BIGINT)"
                                        << "STRING" << QVariant("9007199254740993");
        // SQL NULL gives an invalid QVariant whatever the format.
        QTest::newRow("null") << "CAST(NULL AS INTEGER)"
                              << "" << QVariant();
    }

    void fieldFormats()
    {
        QFETCH(QString, expression);
        QFETCH(QString, format);
        QFETCH(QVariant, expected);
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        // The alias d is the column name the format key has to match.
        const QString sql = QStringLiteral("SELECT %1 AS d").arg(expression);
        const QVariantMap formats {{"d", format}};
        const QVariantList rows = q->selectArrayMap(sql, formats);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().toMap().contains(QStringLiteral("d")));
        QCOMPARE(rows.first().toMap().value(QStringLiteral("d")), expected);
        // selectValue must apply the same format as selectArrayMap.
        QCOMPARE(q->selectValue(sql, formats), expected);
        // Format keys match the driver's column name exactly.
        const QVariant plain = q->selectValue(sql, QVariantMap());
        // The key "D" does not match the column "d", so this call must give the same type and
        // value as the call with no formats.
        const QVariant otherCase = q->selectValue(sql, QVariantMap {{"D", format}});
        QCOMPARE(otherCase.type(), plain.type());
        QCOMPARE(otherCase, plain);
    }

    // Stores raw bytes in a column of the given type, then reads them back under a format. Only on
    // MariaDB do the text formats decode bytes. Bytes that are not valid UTF-8 give an invalid
    // value for JSON and stay bytes for ARRAY.
    void textFormatsOfBytes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("expected");
        // The JSON text holds an o-umlaut encoded as UTF-8. The decoded value carries the same
        // letter as a QString.
        const QByteArray json("{\"a\": [1, \"L\xc3\xb6t\"]}");
        const QVariant decoded(QVariantMap {{"a", QVariantList {1, QStringLiteral("L\u00f6t")}}});
        // A single 0xff byte inside quotes is not valid UTF-8, so under JSON the row expects an
        // invalid QVariant.
        const QByteArray noUtf8("{\"a\": \"\xff\"}");
        // MariaDB's JSON and any text of a binary collation come as bytes.
        QTest::newRow("MariaDB JSON") << "QMYSQL"
                                      << "JSON" << json << "JSON" << decoded;
        QTest::newRow("MariaDB BLOB holding JSON") << "QMYSQL"
                                                   << "LONGBLOB" << json << "jsonb" << decoded;
        QTest::newRow("MariaDB text of a binary collation, array")
                << "QMYSQL"
                << "TEXT COLLATE utf8mb4_bin" << QByteArray("{x,\"y z\"}") << "ARRAY"
                << QVariant(QStringList {"x", "y z"});
        QTest::newRow("MariaDB bytes that are no UTF-8, JSON") << "QMYSQL"
                                                               << "LONGBLOB" << noUtf8 << "JSON" << QVariant();
        QTest::newRow("MariaDB bytes that are no UTF-8, array")
                << "QMYSQL"
                << "LONGBLOB" << QByteArray("{\xff}") << "ARRAY" << QVariant(QByteArray("{\xff}"));
        // With no format the bytes are returned as they were stored.
        QTest::newRow("MariaDB bytes without a format") << "QMYSQL"
                                                        << "LONGBLOB" << json << "" << QVariant(json);
        // Elsewhere bytes stay bytes, as they always did.
        QTest::newRow("PostgreSQL bytea") << "QPSQL"
                                          << "BYTEA" << json << "JSON" << QVariant(json);
        QTest::newRow("SQLite BLOB") << "QSQLITE"
                                     << "BLOB" << json << "JSON" << QVariant(json);
    }

    // A format that reads text (JSON, JSONB, ARRAY) reads it also where the
    // driver hands it over as bytes, on MySQL and MariaDB; bytes that are
    // no UTF-8 are no JSON. Other dialects keep their bytes.
    void textFormatsOfBytes()
    {
        QFETCH(QString, driver);
        QFETCH(QString, type);
        QFETCH(QByteArray, stored);
        QFETCH(QString, format);
        QFETCH(QVariant, expected);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        q->execSql(QStringLiteral("DROP TABLE IF EXISTS s_bytes"));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_bytes (d %1)").arg(type)));
        {
            // A plain QSqlQuery binds the QByteArray so the column really holds bytes. The block
            // ends the insert query before the select runs.
            QSqlQuery insert(q->sqlDatabase());
            QVERIFY(insert.prepare(QStringLiteral("INSERT INTO s_bytes (d) VALUES (?)")));
            insert.addBindValue(stored);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        const QVariant value = q->selectValue(QStringLiteral("SELECT d FROM s_bytes"), QVariantMap {{"d", format}});
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The types are compared first because QVariant equality may convert between types. This
        // keeps a QString from passing for an expected QByteArray.
        QCOMPARE(value.userType(), expected.userType());
        QCOMPARE(value, expected);
        q->execSql(QStringLiteral("DROP TABLE s_bytes"));
    }

    // Checks column handling that applies to every shape: the paging helper column is dropped,
    // duplicate names are handled, templates are told apart from plain names, and parameters are
    // bound by name.
    void columnRules()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        const QVariantMap none;
        // The paging column is left out of every shape, in any letter case,
        // and column positions are counted without it.
        const QString paged = QStringLiteral(R"(SELECT 7 AS "ROW__Number", 1 AS id, 'a' AS name)");
        // "ROW__Number" is dropped even in mixed case. The remaining columns keep their order, so
        // the first column is id.
        QCOMPARE(q->selectArrayMap(paged, none), (QVariantList {QVariantMap {{"id", 1}, {"name", "a"}}}));
        QCOMPARE(q->selectArray(paged, none), (QVariantList {1, "a"}));
        // The first column after the drop is id, so the value is 1, not 7.
        QCOMPARE(q->selectValue(paged, none), QVariant(1));
        QCOMPARE(q->selectArrayData(paged, none).value("field").toStringList(), (QStringList {"id", "name"}));
        // Both empty fields count from the columns that are left: the key comes from id (1) and
        // the value from name (a).
        QCOMPARE(q->selectMapValue(paged, "", ""), (QVariantMap {{"1", "a"}}));
        // A placeholder for the dropped column fills in empty, so the text is "-1".
        QCOMPARE(q->selectArrayValue(paged, "${ROW__Number}-${id}"), (QVariantList {"-1"}));

        // Duplicate names: a map keeps the later column, a list keeps both.
        const QString twice = QStringLiteral("SELECT 1 AS x, 2 AS x");
        // In a map the second x overwrites the first. The list keeps both values in order.
        QCOMPARE(q->selectMap(twice, none), (QVariantMap {{"x", 2}}));
        QCOMPARE(q->selectArray(twice, none), (QVariantList {1, 2}));

        // A "$" without a complete placeholder is still a template; a column
        // name put in for an empty field is a template only for the keyed maps.
        const QString dollar = QStringLiteral(R"(SELECT 1 AS "a$", 2 AS b UNION ALL SELECT 3, 4)");
        // "$x" has no ${...} placeholder but still counts as a template, so every row gets the
        // literal "$x" instead of a failed column lookup.
        QCOMPARE(q->selectArrayValue(dollar, "$x"), (QVariantList {"$x", "$x"}));
        // The empty field picks the first column, "a$", by position and returns its values 1 and
        // 3.
        QCOMPARE(q->selectArrayValue(dollar, ""), (QVariantList {1, 3}));
        // For the keyed map, the first column's name "a$" is used as the key template and has no
        // placeholder, so both rows get the key "a$". The value comes from b, and the later row's
        // 4 wins.
        QCOMPARE(q->selectMapValue(dollar, "", ""), (QVariantMap {{"a$", 4}}));

        // Parameters by name, with script values turned into plain ones.
        QJSEngine engine;
        // QJSEngine::evaluate returns a script array wrapped in a QVariant. The expected "{1,2}"
        // shows that it reaches PostgreSQL as an integer list.
        const QVariantMap params {{"b", "x"}, {"a", "y"}, {"ids", QVariant::fromValue(engine.evaluate("[1, 2]"))}};
        // The placeholders are bound by name, so "xy" follows the order of :b and :a in the SQL
        // and not the key order of the map.
        QCOMPARE(
                q->selectValue(
                        QStringLiteral(
                                "SELECT CAST(:b AS TEXT) || CAST(:a AS TEXT) || CAST(CAST(:ids AS INTEGER[]) AS TEXT)"),
                        none, params),
                QVariant("xy{1,2}"));
    }

    // Checks what each call returns when the statement fails, and how the error record behaves
    // inside and outside a caller's transaction.
    void failures()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        const QVariantMap none;
        // A failed select returns an empty shape. The error code is SQL_QUERY_ERROR and the text
        // names the missing table.
        QVERIFY(q->selectArrayMap(QStringLiteral("SELECT * FROM no_table"), none).isEmpty());
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(q->lastError().text().contains(QLatin1String("no_table")));
        // Unlike the no-row case, a failed statement also gives an empty field list.
        QCOMPARE(q->selectArrayData(QStringLiteral("SELECT * FROM no_table"), none),
                 (QVariantMap {{"field", QStringList()}, {"data", QVariantList()}}));
        QVERIFY(q->selectMap(QStringLiteral("SELECT * FROM no_table"), none).isEmpty());
        QVERIFY(q->lastError().isValid());
        // A failed count returns 0, which can only be told apart from an empty table through
        // lastError.
        QCOMPARE(q->selectCount(TSqlSelectorV2(QStringLiteral("no_table"))), 0);
        QVERIFY(q->lastError().isValid());

        // Inside a caller's transaction a select neither commits nor clears the record.
        QVERIFY(q->begin());
        QVERIFY(!q->execSql(QStringLiteral("SELECT * FROM no_table")));
        q->selectValue(QStringLiteral("SELECT 1"), none);
        QVERIFY(q->lastError().text().contains(QLatin1String("no_table")));
        // commit is expected to return 0 after the failed statement in the transaction.
        QCOMPARE(q->commit(), 0);
        // After the commit, a successful select must clear the error record.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT 1"), none), QVariant(1));
        QVERIFY(!q->lastError().isValid());
    }

    // A failed select records the driver's first complaint about the
    // statement, the one that names the cause, not what the execute and
    // fetch after a failed prepare report; the commit's error line names
    // the statement, without its bound values. Every kind, also the one that
    // skips the check after preparing.
    void failedSelectKeepsCause_data()
    {
        // Each row pairs a failing statement with the word its first error line must contain, on
        // PostgreSQL and SQLite.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("cause");
        for (const char *driver : {"QPSQL", "QSQLITE"}) {
            QTest::addRow("%s, missing table", driver) << driver << "SELECT id FROM no_such_table WHERE id = :id"
                                                       << "no_such_table";
            QTest::addRow("%s, bad column", driver) << driver << "SELECT no_such_column FROM s WHERE id = :id"
                                                    << "no_such_column";
        }
    }

    // Runs one failing statement through five select methods. For each, the error text's first
    // line must name the cause, and exactly one error log line must join that text with the
    // statement without its bound value.
    void failedSelectKeepsCause()
    {
        QFETCH(QString, driver);
        QFETCH(QString, sql);
        QFETCH(QString, cause);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(fillTable(q.get()));
        const QVariantMap none;
        // The bound value must not appear in the logged line, which is compared against the text
        // and the statement with its :id placeholder.
        const QVariantMap params {{"id", "bound-secret"}};
        TSqlQueryV2 *query = q.get();
        // The pairs hold a name for the failure message and a call that captures query and the
        // fixed arguments by reference. selectMapValue takes its key and value fields before the
        // formats and parameters.
        const QList<QPair<const char *, std::function<void()>>> kinds {
                {"selectMap", [&]() { query->selectMap(sql, none, params); }},
                {"selectArrayMap", [&]() { query->selectArrayMap(sql, none, params); }},
                {"selectValue", [&]() { query->selectValue(sql, none, params); }},
                {"selectArrayData", [&]() { query->selectArrayData(sql, none, params); }},
                {"selectMapValue", [&]() { query->selectMapValue(sql, "id", "id", none, params); }}};
        for (const auto &kind : kinds) {
            // A new capture for each kind, so the count of error lines covers only that call.
            VekLogCapture log;
            kind.second();
            // Empty lines are skipped, so the first line is the first text that holds anything.
            const QStringList lines = query->lastError().text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY2(!lines.isEmpty() && lines.first().contains(cause),
                     qPrintable(QStringLiteral("%1: %2").arg(kind.first, query->lastError().text())));
            // This Qt fetch message must not appear anywhere in the error text.
            QVERIFY2(!query->lastError().text().contains(QLatin1String("Unable to fetch row")), kind.first);
            const QStringList errors = log.texts(QStringLiteral("error"));
            QCOMPARE(errors.size(), 1);
            // The logged line is the error text followed directly by "SQL: " and the statement as
            // written.
            QCOMPARE(errors.first(), query->lastError().text() + QStringLiteral("SQL: ") + sql);
        }
        // A later statement that works, in a new transaction, names nothing.
        VekLogCapture log;
        // A fresh capture: a working statement after the failures must leave no error record and
        // log no error line.
        QCOMPARE(query->selectValue(QStringLiteral("SELECT id FROM s WHERE id = 1"), none), QVariant(1));
        QVERIFY(!query->lastError().isValid());
        QVERIFY(log.texts(QStringLiteral("error")).isEmpty());
    }

    // Oracle's full statement is compared exactly. SQL Server's is only checked for its window
    // clause, which the empty statement column signals.
    void otherDialects_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("statement");
        // Page 3 of size 10 covers rows 21 to 30, hence >= 21 AND < 31. The where value 1 appears
        // as the quoted '1'.
        QTest::newRow("oracle")
                << "QOCI"
                << R"(SELECT * FROM (SELECT ROWNUM AS "row__number", ROWNUM__ALIAS__TABLE.* FROM (SELECT a,b FROM t WHERE ((a = '1')) GROUP BY a ORDER BY a DESC ) ROWNUM__ALIAS__TABLE ) WHERE "row__number" >= 21 AND "row__number" < 31)";
        QTest::newRow("sql server") << "QODBC"
                                    << "";
    }

    // Pages a grouped, filtered, ordered select on the fake Oracle and SQL Server drivers. The
    // fake answers with queued rows that include the paging column, which the result shapes must
    // drop.
    void otherDialects()
    {
        QFETCH(QString, driver);
        QFETCH(QString, statement);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        TSqlSelectorV2 selector(QStringLiteral("t"));
        selector.setField(QStringList {"a", "b"})
                .setWhere(QStringLiteral("a"), 1, QStringLiteral("="))
                .setGroup(QStringLiteral("a"))
                .addOrder(QStringLiteral("a"), Qt::DescendingOrder)
                .setPage(3, 10);
        VekLogCapture log;
        // The fake log is cleared so the COMMIT count at the end covers only this test's two
        // selects.
        VekFakeSqlLog::clear();
        // The queued result answers the next statement containing "FROM t". Its row__number column
        // must not show up in the returned maps.
        VekFakeSqlLog::queueResult(QStringLiteral("FROM t"), QStringList {"row__number", "a", "b"},
                                   QList<QVariantList> {{21, "1", "x"}, {22, "1", "y"}});
        QCOMPARE(q->selectArrayMap(selector),
                 (QVariantList {QVariantMap {{"a", "1"}, {"b", "x"}}, QVariantMap {{"a", "1"}, {"b", "y"}}}));
        // value(0) gives an empty string if no sql line was captured, which fails both checks
        // below.
        const QString sent = log.texts(QStringLiteral("sql")).value(0);
        if (!statement.isEmpty()) {
            QCOMPARE(sent, statement);
        } else {
            QVERIFY2(sent.contains(QLatin1String("ROW_NUMBER() OVER (ORDER BY a DESC)")), qPrintable(sent));
        }
        VekFakeSqlLog::queueResult(QStringLiteral("FROM t"), QStringList {"row__number", "a", "b"},
                                   QList<QVariantList> {{21, "1", "x"}});
        // A second queued result for the second select. selectValue takes a, the first column
        // after row__number.
        QCOMPARE(q->selectValue(selector), QVariant("1"));
        // Two COMMIT events for the two selects, so each select ran in its own committed
        // transaction.
        QCOMPARE(VekFakeSqlLog::events().count(QStringLiteral("COMMIT")), 2);
    }
};

// Builds main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2Select)
#include "tst_tsqlqueryv2_select.moc"
