/*
 * Checks TSqlQueryV2's schema calls against live PostgreSQL, MariaDB and SQLite connections:
 * listing and reading tables, creating them from a structure map, and adding, altering, dropping,
 * renaming and migrating columns and keys. Each test gets its query from makeQuery, which
 * configures the shared TSqlConnectionPoolV2 for one driver before handing out its database. A
 * structure is a QVariantMap with a "field" list of column maps (name, type, notnull, length,
 * collation, next_value) and an "index" list of key maps (type, field). The static helpers build
 * such maps and read each server's own catalogue independently of the code under test, so a test
 * can compare the definition and rows before and after a call. A VekLogCapture opened around a
 * call collects the logged texts, so a test can assert that only reads ran or that a warning was
 * logged. Most tests drop their tables first, so rows left by an earlier failed run do not change
 * the results.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

// Schema reading, creation, field changes and migration on real servers.
class tst_TSqlQueryV2Schema : public QObject
{
    Q_OBJECT

private:
    // Its path goes to vekTestParams and is used as the folder for the database files that the
    // SQLite tests attach. initTestCase checks that it is valid before any test runs.
    QTemporaryDir tempDir;

    // Hands out a fresh TSqlQueryV2 for one driver, or nullptr when no parameters exist for it.
    // QTest::qFail only records the failure and cannot return from the calling test, so every
    // caller follows with QVERIFY(q) to stop there.
    std::unique_ptr<TSqlQueryV2> makeQuery(const QString &iDriver)
    {
        // vekTestParams fills this with the reason when it returns an empty map, and the reason
        // becomes the failure message.
        QString why;
        const QVariantMap params = vekTestParams(iDriver, tempDir.path(), &why);
        if (params.isEmpty()) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return nullptr;
        }
        // The pool's parameters must be set before getSqlDatabase is called. Because the pool is a
        // singleton, each call reconfigures it for the driver of the current data row.
        TSqlConnectionPoolV2::instance()->setConnectParameter(params, iDriver);
        return std::make_unique<TSqlQueryV2>(TSqlConnectionPoolV2::instance()->getSqlDatabase(iDriver));
    }

    // Adds one data row per server. The row name appears in the test output and the driver string
    // is read with QFETCH(QString, driver).
    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
        QTest::newRow("sqlite") << "QSQLITE";
    }

    // Builds one column map in the form getTableStruct returns. A zero or negative length leaves
    // out the "length" key entirely, because the tests compare whole maps and the read maps of
    // types without a length have only name, type and notnull.
    static QVariantMap field(const QString &iName, const QString &iType, bool iNotNull = false, int iLength = 0)
    {
        QVariantMap map {{"name", iName}, {"type", iType}, {"notnull", iNotNull}};
        if (iLength > 0) {
            map.insert(QStringLiteral("length"), iLength);
        }
        return map;
    }

    // MariaDB reads the collation of every character column: its database's
    // default where the column declares none.
    static QVariantList collated(TSqlQueryV2 *iQuery, const QString &iDriver, QVariantList iFields)
    {
        // Only MariaDB attaches a collation to character columns, so the list is returned
        // unchanged for the other drivers.
        if (iDriver != QLatin1String("QMYSQL")) {
            return iFields;
        }
        // Decides which types count as character columns. For example "VARCHAR" and "char(4)"
        // match the first branch, "TEXT" and "tinytext" match the text$ branch, and
        // "enum('a','b')" matches ^enum\(, while "INTEGER", "DOUBLE" and "mediumblob" do not. The
        // expression is static, so it is compiled only once for all calls.
        static const QRegularExpression character(QStringLiteral("^(var)?char\\b|text$|^enum\\(|^set\\("),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Reads the default collation of the connection's current database, which is what a
        // character column shows when it declares none.
        const QString collation = iQuery->selectValue(QStringLiteral("SELECT default_collation_name FROM "
                                                                     "information_schema.schemata WHERE schema_name "
                                                                     "= DATABASE()"),
                                                      QVariantMap())
                                          .toString();
        // The loop iterates by reference because matching entries are rewritten in place.
        for (QVariant &entry : iFields) {
            QVariantMap map = entry.toMap();
            // A collation already in the map is kept as given. Only character columns without one
            // get the database default.
            if (!map.contains(QStringLiteral("collation"))
                && character.match(map.value(QStringLiteral("type")).toString()).hasMatch()) {
                map.insert(QStringLiteral("collation"), collation);
                // toMap() returns a copy, so the changed map has to be stored back into the list
                // entry.
                entry = map;
            }
        }
        return iFields;
    }

    static QVariantMap collated(TSqlQueryV2 *iQuery, const QString &iDriver, const QVariantMap &iField)
    {
        // Wraps the single field in a one-element list so the list overload applies the same rule,
        // then unwraps the first entry.
        return collated(iQuery, iDriver, QVariantList {iField}).first().toMap();
    }

    static QVariantMap key(const QString &iType, const QString &iFields)
    {
        // One key map. iFields is a comma-separated column list such as "name,day", in key order.
        return QVariantMap {{"type", iType}, {"field", iFields}};
    }

    // Index entries have no defined order on most servers.
    static QStringList indexTexts(const QVariantMap &iStruct)
    {
        // Each key becomes "TYPE:columns", for example "PRIMARY:id" or "UNIQUE:name,day".
        QStringList texts;
        for (const QVariant &entry : iStruct.value(QStringLiteral("index")).toList()) {
            texts.append(entry.toMap().value(QStringLiteral("type")).toString() + QLatin1Char(':')
                         + entry.toMap().value(QStringLiteral("field")).toString());
        }
        // Sorting makes the comparison independent of the order the server reports keys in. For
        // example {"UNIQUE:qty", "PRIMARY:id"} always becomes {"PRIMARY:id", "UNIQUE:qty"}.
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    static QStringList names(const QVariantMap &iStruct)
    {
        // Keeps the columns in the map's order. Unlike indexTexts this list is not sorted, because
        // the tests check where added columns land.
        QStringList result;
        for (const QVariant &entry : iStruct.value(QStringLiteral("field")).toList()) {
            result.append(entry.toMap().value(QStringLiteral("name")).toString());
        }
        return result;
    }

    static void dropIfExists(TSqlQueryV2 *iQuery, const QString &iTable)
    {
        // QVERIFY inside this helper returns only from the helper, so a failed drop shows as a
        // test failure while the calling test goes on.
        if (iQuery->isTableExists(iTable)) {
            QVERIFY(iQuery->dropTable(iTable));
        }
    }

    // A table with an integer key, a text column and three rows.
    static void makeRowTable(TSqlQueryV2 *iQuery, const QString &iTable)
    {
        // Starts from no table, so rows from an earlier run cannot change the counts below.
        dropIfExists(iQuery, iTable);
        // The table has id SERIAL as its primary key, x VARCHAR(20) and n INTEGER. The server's
        // error text is printed if the create fails.
        QVERIFY2(iQuery->createTable(iTable, QVariantMap {{"field", QVariantList {field("id", "SERIAL", true),
                                                                                  field("x", "VARCHAR", false, 20),
                                                                                  field("n", "INTEGER")}},
                                                          {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(iQuery->lastError().text()));
        // Inserts x = r1, r2, r3 with n = 10, 20, 30, which is exactly what expectedRows returns.
        // The id is left out so the key numbers the rows.
        for (int i = 1; i <= 3; ++i) {
            iQuery->insertRow(iTable, QVariantMap {{"x", QStringLiteral("r%1").arg(i)}, {"n", i * 10}}, QStringList());
            // insertRow's return value is not used; success is judged by lastError after each row.
            QVERIFY2(!iQuery->lastError().isValid(), qPrintable(iQuery->lastError().text()));
        }
    }

    static QVariantList rows(TSqlQueryV2 *iQuery, const QString &iTable, const QString &iColumns)
    {
        // Orders by n so the three rows of makeRowTable always come back as r1, r2, r3. The column
        // list and the table name are pasted into the statement as they are.
        return iQuery->selectArrayArray(QStringLiteral("SELECT %1 FROM %2 ORDER BY n").arg(iColumns, iTable),
                                        QVariantMap());
    }

    static QVariantList expectedRows()
    {
        // The (x, n) pairs that makeRowTable inserts, in n order, used to show that a change kept
        // every row.
        return QVariantList {QVariantList {"r1", 10}, QVariantList {"r2", 20}, QVariantList {"r3", 30}};
    }

    // A parent with a named unique key, a unique key its child's foreign key
    // uses, and columns with defaults, comments, a character set and a sign;
    // on MariaDB also a generated column.
    static void makeLotTables(TSqlQueryV2 *iQuery, bool iMaria)
    {
        // The child is dropped before its parent because the child's foreign key references the
        // parent.
        QStringList statements {QStringLiteral("DROP TABLE IF EXISTS s_lot_child"),
                                QStringLiteral("DROP TABLE IF EXISTS s_lot")};
        // The MariaDB variant adds what only that server keeps on a column: an inline COMMENT, a
        // character set with collation, an UNSIGNED integer, ON UPDATE on the timestamp and a
        // virtual generated column "twice".
        if (iMaria) {
            statements << QStringLiteral(
                    "CREATE TABLE s_lot (id INT AUTO_INCREMENT PRIMARY KEY, lot VARCHAR(20) NOT NULL, "
                    "state VARCHAR(10) NOT NULL DEFAULT 'open' COMMENT 'lot state', "
                    "label VARCHAR(16) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'it''s' COMMENT 'a\\nb', "
                    "code VARCHAR(12) NOT NULL, qty INT UNSIGNED NOT NULL DEFAULT 7 COMMENT 'pieces' CHECK (qty < "
                    "1000), "
                    "touched TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                    "twice INT GENERATED ALWAYS AS (qty * 2) VIRTUAL, "
                    "CONSTRAINT uq_lot_state UNIQUE (lot, state), CONSTRAINT fu_code UNIQUE (code))")
                       << QStringLiteral("CREATE TABLE s_lot_child (id INT AUTO_INCREMENT PRIMARY KEY, "
                                         "code VARCHAR(12), CONSTRAINT fk_code FOREIGN KEY (code) "
                                         "REFERENCES s_lot (code))");
        } else {
            // The PostgreSQL variant sets its column comment with a separate COMMENT ON COLUMN
            // statement and adds a JSONB column "payload" with a default. The unique key fu_code
            // on code is what the child's foreign key depends on in both variants.
            statements << QStringLiteral(
                    "CREATE TABLE s_lot (id SERIAL PRIMARY KEY, lot VARCHAR(20) NOT NULL, "
                    "state VARCHAR(10) NOT NULL DEFAULT 'open', label VARCHAR(16) DEFAULT 'it''s', "
                    "code VARCHAR(12) NOT NULL, qty INTEGER NOT NULL DEFAULT 7 CHECK (qty >= 0), "
                    "touched TIMESTAMP DEFAULT now(), payload JSONB DEFAULT '{}', "
                    "CONSTRAINT uq_lot_state UNIQUE (lot, state), CONSTRAINT fu_code UNIQUE (code))")
                       << QStringLiteral("COMMENT ON COLUMN s_lot.state IS 'lot state'")
                       << QStringLiteral("CREATE TABLE s_lot_child (id SERIAL PRIMARY KEY, "
                                         "code VARCHAR(12) CONSTRAINT fk_code REFERENCES s_lot (code))");
        }
        // Two parent rows and one child row pointing at C1. inPlaceCatalogue ends by joining them
        // and expects exactly 1, so a lost row or a broken reference fails.
        statements << QStringLiteral("INSERT INTO s_lot (lot, state, code) VALUES ('L1', 'open', 'C1'), "
                                     "('L2', 'done', 'C2')")
                   << QStringLiteral("INSERT INTO s_lot_child (code) VALUES ('C1')");
        // Every setup statement must succeed, and the failing statement's server error is printed.
        for (const QString &statement : qAsConst(statements)) {
            QVERIFY2(iQuery->execSql(statement), qPrintable(iQuery->lastError().text()));
        }
    }

    // What the server itself says of both tables: SHOW CREATE TABLE on
    // MariaDB; constraints, indexes and columns with their defaults and
    // comments on PostgreSQL.
    static QStringList lotCatalogue(TSqlQueryV2 *iQuery, bool iMaria)
    {
        // Collects one text line per piece of definition, so lineChanges can report exactly which
        // pieces a call altered.
        QStringList lines;
        if (iMaria) {
            // SHOW CREATE TABLE returns a row of (table name, create text). Value 1 is that text,
            // split at its newlines so each column and key is one line.
            for (const QString &table : {QStringLiteral("s_lot"), QStringLiteral("s_lot_child")}) {
                const QVariantList rows
                        = iQuery->selectArrayArray(QStringLiteral("SHOW CREATE TABLE ") + table, QVariantMap());
                lines += rows.value(0).toList().value(1).toString().split(QLatin1Char('\n'));
            }
            return lines;
        }
        // On PostgreSQL, three UNION ALL branches give one line per constraint (through
        // pg_get_constraintdef), per index (its indexdef) and per live column with its type, NOT
        // NULL flag, default expression and comment. ORDER BY 1 sorts the lines so the before and
        // after lists line up.
        const QVariantList rows = iQuery->selectArrayArray(
                QStringLiteral(
                        "SELECT c.conrelid::regclass::text || ' constraint ' || c.conname || ' ' "
                        "|| pg_get_constraintdef(c.oid) FROM pg_constraint c "
                        "WHERE c.conrelid IN ('s_lot'::regclass, 's_lot_child'::regclass) "
                        "UNION ALL SELECT 'index ' || indexdef FROM pg_indexes "
                        "WHERE schemaname = 'public' AND tablename IN ('s_lot', 's_lot_child') "
                        "UNION ALL SELECT a.attrelid::regclass::text || ' column ' || a.attname || ' ' "
                        "|| format_type(a.atttypid, a.atttypmod) || CASE WHEN a.attnotnull THEN ' not null' ELSE '' "
                        "END || COALESCE(' default ' || pg_get_expr(d.adbin, d.adrelid), '') "
                        "|| COALESCE(' comment ' || col_description(a.attrelid, a.attnum), '') "
                        "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                        "WHERE a.attrelid IN ('s_lot'::regclass, 's_lot_child'::regclass) AND a.attnum > 0 "
                        "AND NOT a.attisdropped ORDER BY 1"),
                QVariantMap());
        // Each result row has a single text column, which is taken as one line.
        for (const QVariant &row : rows) {
            lines.append(row.toList().value(0).toString());
        }
        return lines;
    }

    // "- line" for each line only iBefore has, "+ line" for each only iAfter
    // has, sorted; a trailing comma is no change.
    static QStringList lineChanges(const QStringList &iBefore, const QStringList &iAfter)
    {
        // Trims a line and drops one trailing comma, so a column that moves to the last line of
        // SHOW CREATE TABLE (and loses its comma) does not count as changed.
        const auto bare = [](QString iLine) {
            iLine = iLine.trimmed();
            if (iLine.endsWith(QLatin1Char(','))) {
                iLine.chop(1);
            }
            return iLine;
        };
        QStringList after;
        for (const QString &line : iAfter) {
            after.append(bare(line));
        }
        QStringList changes;
        // Works as a multiset difference: removeOne takes out only one matching line, so a line
        // present twice before and once after still yields one "- " entry. For example, with
        // before {"a,", "b"} and after {"a", "c"}, "a" is matched, "- b" is reported and "+ c" is
        // left over.
        for (const QString &line : iBefore) {
            if (!after.removeOne(bare(line))) {
                changes.append(QStringLiteral("- ") + bare(line));
            }
        }
        for (const QString &line : qAsConst(after)) {
            changes.append(QStringLiteral("+ ") + line);
        }
        // Sorting is by character code, so every "+ " line comes before every "- " line. The
        // expected lists in inPlaceCatalogue_data are written in that order.
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    // The field map of the table with one field replaced or added.
    static QVariantMap withField(QVariantMap iStruct, const QVariantMap &iField)
    {
        // iStruct is taken by value, so the caller's map stays untouched and calls can be nested,
        // as in withField(withField(read, a), b).
        QVariantList fields = iStruct.value(QStringLiteral("field")).toList();
        // Looks up the column by its "name" value. A replaced column keeps its position in the
        // list, and a new one goes to the end.
        const auto same = std::find_if(fields.begin(), fields.end(), [&](const QVariant &iEntry) {
            return iEntry.toMap().value(QStringLiteral("name")) == iField.value(QStringLiteral("name"));
        });
        if (same == fields.end()) {
            fields.append(iField);
        } else {
            *same = iField;
        }
        iStruct.insert(QStringLiteral("field"), fields);
        return iStruct;
    }

    // The table's definition as the server stores it: the CREATE TABLE text
    // on SQLite and MariaDB; columns, defaults, constraints and indexes from
    // the catalogue on PostgreSQL.
    static QString storedDefinition(TSqlQueryV2 *iQuery, const QString &iDriver, const QString &iTable)
    {
        // On SQLite the stored CREATE statement is the whole definition. The table name is pasted
        // between single quotes as given.
        if (iDriver == QLatin1String("QSQLITE")) {
            return iQuery
                    ->selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(iTable),
                                  QVariantMap())
                    .toString();
        }
        // On MariaDB this is the second column of SHOW CREATE TABLE, the server's own create text.
        if (iDriver == QLatin1String("QMYSQL")) {
            return iQuery->selectArrayArray(QStringLiteral("SHOW CREATE TABLE ") + iTable, QVariantMap())
                    .value(0)
                    .toList()
                    .value(1)
                    .toString();
        }
        QStringList lines;
        // On PostgreSQL there is no stored text, so it is assembled from the catalogue: columns
        // with their number, type, NOT NULL, default and identity kind, plus constraints and
        // indexes. The relation line adds relfilenode, which PostgreSQL assigns anew when it
        // rewrites a table's storage, so an unchanged result also shows the table was not
        // rewritten.
        const QVariantList rows = iQuery->selectArrayArray(
                QStringLiteral(
                        "SELECT 'column ' || a.attnum || ' ' || a.attname || ' ' || format_type(a.atttypid, "
                        "a.atttypmod) || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END "
                        "|| COALESCE(' default ' || pg_get_expr(d.adbin, d.adrelid), '') || ' identity ' "
                        "|| a.attidentity::text FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
                        "AND d.adnum = a.attnum WHERE a.attrelid = '%1'::regclass AND a.attnum > 0 "
                        "AND NOT a.attisdropped "
                        "UNION ALL SELECT 'constraint ' || conname || ' ' || pg_get_constraintdef(oid) "
                        "FROM pg_constraint WHERE conrelid = '%1'::regclass "
                        "UNION ALL SELECT 'index ' || indexdef FROM pg_indexes WHERE tablename = '%1' "
                        "UNION ALL SELECT 'relation ' || relkind::text || ' ' || relfilenode FROM pg_class "
                        "WHERE oid = '%1'::regclass ORDER BY 1")
                        .arg(iTable),
                QVariantMap());
        // The lines are joined with newlines, so callers can compare the whole text or split it
        // back into lines.
        for (const QVariant &row : rows) {
            lines.append(row.toList().value(0).toString());
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Every row with each value's text, and on SQLite its storage class.
    static QVariantList storedValues(TSqlQueryV2 *iQuery, const QString &iDriver, const QString &iTable,
                                     const QStringList &iColumns, const QString &iOrder)
    {
        // Builds one select term per column, so every value compares as text whatever its type.
        QStringList terms;
        for (const QString &column : iColumns) {
            // On SQLite, typeof() adds the storage class, so a rebuild that turned the text '12'
            // into the integer 12 shows up as "text:12" becoming "integer:12". NULL reads as
            // "null:null". The other servers cast to TEXT or CHAR and write NULL as 'null'.
            terms.append(iDriver == QLatin1String("QSQLITE")
                                 ? QStringLiteral("typeof(%1) || ':' || COALESCE(%1, 'null')").arg(column)
                                 : QStringLiteral("COALESCE(CAST(%1 AS %2), 'null')")
                                           .arg(column, iDriver == QLatin1String("QPSQL") ? "TEXT" : "CHAR"));
        }
        // iOrder fixes the row order, so two snapshots compare row by row.
        return iQuery->selectArrayArray(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(terms.join(QStringLiteral(", ")), iTable, iOrder),
                QVariantMap());
    }

    // The statements logged that change something: every one but the reads.
    static QStringList changingStatements(const VekLogCapture &iLog)
    {
        QStringList changing;
        for (const QString &sql : iLog.texts(QStringLiteral("sql"))) {
            const QString upper = sql.trimmed().toUpper();
            const bool reads = upper.startsWith(QLatin1String("SELECT")) || upper.startsWith(QLatin1String("SHOW"))
                               || (upper.startsWith(QLatin1String("PRAGMA")) && !upper.contains(QLatin1Char('=')));
            if (!reads) {
                changing.append(sql);
            }
        }
        return changing;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test. The pool singleton is created here, before any test
        // configures it through makeQuery.
        VekFakeSqlDriver::registerDrivers();
        TSqlConnectionPoolV2::instance();
        // Every SQLite file and attached database lives under this folder, so a missing folder
        // fails early.
        QVERIFY(tempDir.isValid());
    }

    void catalogue_data() { addDrivers(); }

    // Covers the read-only calls on a three-row table: the table list, existence checks, field
    // lists, and the server's current date and time.
    void catalogue()
    {
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        makeRowTable(q.get(), QStringLiteral("s_cat"));

        QVERIFY(q->getTableList().contains(QStringLiteral("s_cat")));
        QVERIFY(q->isTableExists(QStringLiteral("s_cat")));
        // SQLite takes a table name in any case of its ASCII letters, as its
        // own statements do; the other servers tell the cases apart.
        const bool sqlite = driver == QLatin1String("QSQLITE");
        QCOMPARE(q->isTableExists(QStringLiteral("S_cat")), sqlite);
        // On SQLite a name in other letter case must give the same structure as the exact name. On
        // the other servers it must give an empty map, like a missing table.
        QCOMPARE(q->getTableStruct(QStringLiteral("S_cat")),
                 sqlite ? q->getTableStruct(QStringLiteral("s_cat")) : QVariantMap());
        // The field list keeps the declared order id, x, n. Field names are matched in their exact
        // case, so "X" is not found.
        QCOMPARE(q->getFieldList(QStringLiteral("s_cat")), (QStringList {"id", "x", "n"}));
        QVERIFY(q->isFieldExists(QStringLiteral("s_cat"), QStringLiteral("x")));
        QVERIFY(!q->isFieldExists(QStringLiteral("s_cat"), QStringLiteral("X")));

        // A missing table closes the level it opened: the caller's level is the outermost again.
        QVERIFY(q->begin());
        // Each lookup of a missing table returns an empty result rather than failing the open
        // transaction. The commit afterwards is expected to return 0.
        QCOMPARE(q->getFieldList(QStringLiteral("s_missing")), QStringList());
        QVERIFY(!q->isFieldExists(QStringLiteral("s_missing"), QStringLiteral("x")));
        QCOMPARE(q->getTableStruct(QStringLiteral("s_missing")), QVariantMap());
        QCOMPARE(q->commit(), 0);

        // getNow must return a date and time in the form YYYY-MM-DD hh:mm:ss, with nothing before
        // or after.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(q->getNow())
                        .hasMatch());
        const QString today = q->getToday();
        // The date is printed in the failure message, so a wrong form can be seen in the log.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(today).hasMatch(),
                 qPrintable(today));
    }

    void roundTrip_data() { addDrivers(); }

    // createTable from a map and getTableStruct back to the same map.
    void roundTrip()
    {
        // Creates a table from a map, reads it back, and expects the same columns and keys,
        // including a key whose columns are in a different order from the table's.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool mysql = driver == QLatin1String("QMYSQL");
        const QString table = QStringLiteral("s_round");
        // Dropped first so createTable always starts from no table.
        dropIfExists(q.get(), table);
        // MySQL keeps DATETIME without digits; a key column is always NOT NULL.
        const QVariantList fields {field("id", "SERIAL", true), field("name", "VARCHAR", true, 40),
                                   field("qty", "INTEGER"),     field("price", "DOUBLE"),
                                   field("note", "TEXT"),       field("data", "BYTEA"),
                                   field("day", "DATE", true),  field("at", "TIMESTAMP", false, mysql ? 0 : 3)};
        // The third key is written "unique" in lower case and is expected to read back as
        // "UNIQUE:qty", so key types come back upper-cased.
        const QVariantList indexes {key("PRIMARY", "id"), key("UNIQUE", "name,day"), key("unique", "qty")};
        const QVariantMap wanted {{"field", fields}, {"index", indexes}};
        QVERIFY2(q->createTable(table, wanted), qPrintable(q->lastError().text()));

        const QVariantMap read = q->getTableStruct(table);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The read map must have exactly the two keys "field" and "index", nothing more.
        QCOMPARE(read.keys(), (QStringList {"field", "index"}));
        // The read fields must equal the wanted fields exactly. On MariaDB, collated first adds
        // the database collation that every character column reads with.
        QCOMPARE(read.value(QStringLiteral("field")).toList(), collated(q.get(), driver, fields));
        QCOMPARE(indexTexts(read), (QStringList {"PRIMARY:id", "UNIQUE:name,day", "UNIQUE:qty"}));

        // A composite key is one entry in key order; no column of it reads as "SERIAL".
        const QString pair = QStringLiteral("s_pair");
        dropIfExists(q.get(), pair);
        // Column b is declared before a while the key is (a, b), so the key order has to come from
        // the key itself, not from the column order.
        const QVariantList pairFields {field("b", "VARCHAR", true, 10), field("a", "INTEGER", true)};
        QVERIFY2(q->createTable(pair,
                                QVariantMap {{"field", pairFields}, {"index", QVariantList {key("PRIMARY", "a,b")}}}),
                 qPrintable(q->lastError().text()));
        const QVariantMap pairRead = q->getTableStruct(pair);
        QCOMPARE(pairRead.value(QStringLiteral("field")).toList(), collated(q.get(), driver, pairFields));
        QCOMPARE(indexTexts(pairRead), QStringList {"PRIMARY:a,b"});
    }

    void fieldChanges_data() { addDrivers(); }

    void fieldChanges()
    {
        // Exercises addField, alterField, dropField, renameTable and dropTable on a three-row
        // table, including the error text, type and code each gives when it refuses.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_fields");
        makeRowTable(q.get(), table);

        // Refusals of the operations themselves.
        QVERIFY(!q->addField(QStringLiteral("s_nothere"), field("y", "TEXT")));
        // A missing table is refused with the text "<name> not exists", type "Table error" and
        // code SQL_QUERY_ERROR.
        QCOMPARE(q->lastError().text(), QStringLiteral("s_nothere not exists"));
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // A field map with a name but no type is refused with "Field name or type is empty" and
        // type "Field error".
        QVERIFY(!q->alterField(table, QVariantMap {{"name", "y"}}));
        QCOMPARE(q->lastError().text(), QStringLiteral("Field name or type is empty"));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY(!q->dropField(QStringLiteral("s_nothere"), QStringLiteral("x")));
        QCOMPARE(q->lastError().text(), QStringLiteral("s_nothere not exists"));
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));

        // Adding: a new column holds nothing in the old rows; an existing one is left as it is.
        QVERIFY2(q->addField(table, field("y", "VARCHAR", false, 30)), qPrintable(q->lastError().text()));
        // Adding a column that already exists succeeds, but the column keeps its VARCHAR(20) type,
        // as the next comparison shows.
        QVERIFY(q->addField(table, field("x", "INTEGER")));
        QVariantMap read = q->getTableStruct(table);
        QCOMPARE(names(read), (QStringList {"id", "x", "n", "y"}));
        QCOMPARE(read.value(QStringLiteral("field")).toList().at(1).toMap(),
                 collated(q.get(), driver, field("x", "VARCHAR", false, 20)));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());
        // All three old rows must hold NULL in the new column y.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_fields WHERE y IS NULL"), QVariantMap()).toInt(),
                 3);

        // Altering: length and NOT NULL change; "id" is never touched; a missing column is added.
        QVERIFY2(q->alterField(table, field("x", "VARCHAR", true, 60)), qPrintable(q->lastError().text()));
        // alterField on the key column id returns true but changes nothing. Two lines down, id
        // still reads as SERIAL NOT NULL.
        QVERIFY(q->alterField(table, field("id", "TEXT")));
        // A column that does not exist yet is added by alterField, at the end.
        QVERIFY2(q->alterField(table, field("z", "INTEGER")), qPrintable(q->lastError().text()));
        read = q->getTableStruct(table);
        QCOMPARE(names(read), (QStringList {"id", "x", "n", "y", "z"}));
        const QVariantList fields = read.value(QStringLiteral("field")).toList();
        QCOMPARE(fields.at(0).toMap(), field("id", "SERIAL", true));
        QCOMPARE(fields.at(1).toMap(), collated(q.get(), driver, field("x", "VARCHAR", true, 60)));
        QCOMPARE(fields.at(4).toMap(), field("z", "INTEGER"));
        // The key list is still only the primary key, so no alteration made or dropped a key.
        QCOMPARE(indexTexts(read), QStringList {"PRIMARY:id"});
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());

        // Dropping: the rows stay; a column that is not there is no failure.
        QVERIFY2(q->dropField(table, QStringLiteral("y")), qPrintable(q->lastError().text()));
        // Dropping y a second time still returns true, because a missing column is not treated as
        // a failure.
        QVERIFY(q->dropField(table, QStringLiteral("y")));
        QCOMPARE(q->getFieldList(table), (QStringList {"id", "x", "n", "z"}));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());

        // Renaming and dropping the table; no backup table is left behind.
        QVERIFY(q->renameTable(table, QStringLiteral("s_fields2")));
        QVERIFY(!q->isTableExists(table));
        QCOMPARE(rows(q.get(), QStringLiteral("s_fields2"), QStringLiteral("x, n")), expectedRows());
        QVERIFY(q->dropTable(QStringLiteral("s_fields2")));
        QVERIFY(!q->isTableExists(QStringLiteral("s_fields2")));
        // After the rename and drop, no table name may end in "_bakeup". Any such name would be a
        // copy left behind by one of the operations.
        for (const QString &name : q->getTableList()) {
            QVERIFY2(!name.endsWith(QLatin1String("_bakeup")), qPrintable(name));
        }
        // Dropping a table that is already gone returns false with code SQL_QUERY_ERROR.
        QVERIFY(!q->dropTable(QStringLiteral("s_fields2")));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
    }

    void migrate_data() { addDrivers(); }

    void migrate()
    {
        // Drives replaceTableStruct from no table, through a no-op, to a migration that adds,
        // widens, retypes and re-keys columns.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool sqlite = driver == QLatin1String("QSQLITE");
        const QString table = QStringLiteral("s_migrate");
        dropIfExists(q.get(), table);

        // A missing table is created.
        const QVariantMap first {{"field", QVariantList {field("id", "SERIAL", true), field("x", "VARCHAR", false, 20),
                                                         field("n", "INTEGER"), field("old", "TEXT")}},
                                 {"index", QVariantList {key("PRIMARY", "id"), key("UNIQUE", "x")}}};
        // replaceTableStruct on a missing table creates it from the map.
        QVERIFY2(q->replaceTableStruct(table, first), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList(),
                 collated(q.get(), driver, first.value("field").toList()));
        // Three rows r1..r3 with n 10, 20, 30, so the later type change of n can be checked on
        // real values.
        for (int i = 1; i <= 3; ++i) {
            q->insertRow(table, QVariantMap {{"x", QStringLiteral("r%1").arg(i)}, {"n", i * 10}}, QStringList());
        }

        // The table's own structure changes nothing.
        QVERIFY2(q->replaceTableStruct(table, q->getTableStruct(table)), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList(),
                 collated(q.get(), driver, first.value("field").toList()));
        QCOMPARE(indexTexts(q->getTableStruct(table)), (QStringList {"PRIMARY:id", "UNIQUE:x"}));

        // Columns b and a added, x longer and NOT NULL, n a DOUBLE, "old" left out
        // (it stays), the unique key moved from x to n.
        const QVariantMap wanted {
                {"field", QVariantList {field("id", "SERIAL", true), field("x", "VARCHAR", true, 50),
                                        field("b", "TEXT"), field("n", "DOUBLE"), field("a", "INTEGER")}},
                {"index", QVariantList {key("PRIMARY", "id"), key("UNIQUE", "n")}}};
        // The wanted list leaves out "old", which is kept rather than dropped, as the name list
        // below shows.
        QVERIFY2(q->replaceTableStruct(table, wanted), qPrintable(q->lastError().text()));
        const QVariantMap read = q->getTableStruct(table);
        // SQLite rebuilds: current columns first, added ones by name; in place they are appended in wanted order.
        QCOMPARE(names(read), sqlite ? (QStringList {"id", "x", "n", "old", "a", "b"})
                                     : (QStringList {"id", "x", "n", "old", "b", "a"}));
        // Positions 1 to 3 are x, n and old in both name orders, so they can be checked by index.
        const QVariantList fields = read.value(QStringLiteral("field")).toList();
        QCOMPARE(fields.at(1).toMap(), collated(q.get(), driver, field("x", "VARCHAR", true, 50)));
        QCOMPARE(fields.at(2).toMap(), field("n", "DOUBLE"));
        QCOMPARE(fields.at(3).toMap(), collated(q.get(), driver, field("old", "TEXT")));
        QCOMPARE(indexTexts(read), (QStringList {"PRIMARY:id", "UNIQUE:n"}));
        // After n becomes DOUBLE, the values read back are compared with 10.0, 20.0 and 30.0.
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")),
                 (QVariantList {QVariantList {"r1", 10.0}, QVariantList {"r2", 20.0}, QVariantList {"r3", 30.0}}));
        // The unique key now guards n, no longer x.
        QVERIFY(q->insertRow(table, QVariantMap {{"x", "r1"}, {"n", 40}}, QStringList()).isNull());
        QVERIFY(!q->lastError().isValid());
        // n = 40 was just used by the row above, so the unique key on n refuses this one with
        // SQL_QUERY_ERROR.
        q->insertRow(table, QVariantMap {{"x", "r9"}, {"n", 40}}, QStringList());
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
    }

    void failingMigration_data() { addDrivers(); }

    // A step that the server refuses gives false and leaves the table as it was.
    void failingMigration()
    {
        // Makes a migration whose last step cannot run, then checks that neither its earlier steps
        // nor a half-made table remain.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_fail");
        makeRowTable(q.get(), table);
        // An empty field list here changes no column. Only the keys are applied, adding a unique
        // key on x.
        QVERIFY(q->replaceTableStruct(
                table, QVariantMap {{"field", QVariantList {}},
                                    {"index", QVariantList {key("PRIMARY", "id"), key("UNIQUE", "x")}}}));
        const QVariantMap before = q->getTableStruct(table);

        // The first two changes (x to 80 NOT NULL, a new column extra) are valid. The unique key
        // on the nonexistent column "missing" is what the server refuses, so the whole call must
        // fail.
        const QVariantMap wanted {{"field", QVariantList {field("x", "VARCHAR", true, 80), field("extra", "INTEGER")}},
                                  {"index", QVariantList {key("PRIMARY", "id"), key("UNIQUE", "missing")}}};
        QVERIFY(!q->replaceTableStruct(table, wanted));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // The whole structure, the column lengths included, must equal the snapshot taken before
        // the call, and the rows must be unchanged.
        QCOMPARE(q->getTableStruct(table), before);
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());

        // A failing createTable of several statements leaves no table behind.
        dropIfExists(q.get(), QStringLiteral("s_fail_new"));
        // The create fails on the key over "missing", after the table itself could have been made.
        // The table must not exist afterwards.
        QVERIFY(!q->createTable(QStringLiteral("s_fail_new"),
                                QVariantMap {{"field", QVariantList {field("a", "INTEGER")}},
                                             {"index", QVariantList {key("UNIQUE", "missing")}}}));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(!q->isTableExists(QStringLiteral("s_fail_new")));

        // The same inside the caller's transaction: the table keeps its name and
        // rows. (PostgreSQL refuses every statement of a failed transaction.)
        if (driver == QLatin1String("QPSQL")) {
            // PostgreSQL is skipped here because, as the comment above says, it refuses every
            // further statement once a transaction has failed.
            return;
        }
        // The migration now runs inside a transaction the test opened. The table must still be
        // there with its rows while that transaction is open.
        QVERIFY(q->begin());
        QVERIFY(!q->replaceTableStruct(table, wanted));
        QVERIFY(q->isTableExists(table));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());
        // rollback is expected to return 0. After it, the structure must equal the snapshot and no
        // "_bakeup" table may be listed.
        QCOMPARE(q->rollback(), 0);
        QCOMPARE(q->getTableStruct(table), before);
        for (const QString &name : q->getTableList()) {
            QVERIFY2(!name.endsWith(QLatin1String("_bakeup")), qPrintable(name));
        }
    }

    // Only PostgreSQL and MariaDB, because these cases change tables in place rather than by the
    // SQLite rebuild.
    void inPlaceKeeps_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
    }

    // A round trip through the portable map leaves the columns it does not
    // change alone; a migration that fails half-way keeps the unique key and
    // cuts no value.
    void inPlaceKeeps()
    {
        // Makes a table whose types (LONGTEXT, BIGINT, TINYINT(1) with a default) are not written
        // by the portable map, then checks that values and keys survive a round trip and a refused
        // shrink.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool maria = driver == QLatin1String("QMYSQL");
        const QString table = QStringLiteral("s_keep");
        dropIfExists(q.get(), table);
        // The two create statements differ only in what each server calls the types. Both put a
        // unique key on x.
        QVERIFY2(q->execSql(maria ? QStringLiteral("CREATE TABLE s_keep (id INT AUTO_INCREMENT PRIMARY KEY, body "
                                                   "LONGTEXT, big BIGINT, flag TINYINT(1) DEFAULT 1, x VARCHAR(20), "
                                                   "UNIQUE (x))")
                                  : QStringLiteral("CREATE TABLE s_keep (id SERIAL PRIMARY KEY, body TEXT, big BIGINT, "
                                                   "flag SMALLINT DEFAULT 1, x VARCHAR(20), UNIQUE (x))")),
                 qPrintable(q->lastError().text()));
        // A 3000-character body and the value 5000000000, which is larger than 2147483647 (the
        // highest 32-bit signed integer), so cutting the text or narrowing the column to a 32-bit
        // type would change what is read back.
        const QString body(3000, QLatin1Char('b'));
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO s_keep (body, big, x) VALUES ('%1', 5000000000, 'abcdefgh')")
                                    .arg(body)),
                 qPrintable(q->lastError().text()));
        const auto keptRow = [&]() {
            return q->selectArrayArray(QStringLiteral("SELECT body, big, x FROM s_keep WHERE id = 1"), QVariantMap());
        };
        // The expected row uses a qlonglong for the big value, matching what the driver returns
        // for BIGINT.
        const QVariantList row {QVariantList {body, 5000000000LL, "abcdefgh"}};
        QCOMPARE(keptRow(), row);

        // MariaDB only: the map as read plus one extra column is handed back. The untouched
        // columns must keep their values, and flag must keep DEFAULT 1, which the next insert
        // relies on.
        if (maria) {
            QVariantMap wanted = q->getTableStruct(table);
            QVariantList fields = wanted.value(QStringLiteral("field")).toList();
            fields.append(field("extra", "INTEGER"));
            wanted.insert(QStringLiteral("field"), fields);
            QVERIFY2(q->replaceTableStruct(table, wanted), qPrintable(q->lastError().text()));
            QCOMPARE(keptRow(), row);
            // The insert leaves flag out, so reading 1 proves that its default survived the
            // migration.
            QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_keep (x) VALUES ('q')")));
            QCOMPARE(q->selectValue(QStringLiteral("SELECT flag FROM s_keep WHERE x = 'q'"), QVariantMap()).toInt(), 1);
            QVERIFY(q->isFieldExists(table, QStringLiteral("extra")));
        }

        // x cannot shrink below its value: refused, not cut; the key stays.
        const QVariantMap shrink {{"field", QVariantList {field("x", "VARCHAR", false, 4), field("more", "INTEGER")}},
                                  {"index", QVariantList {key("PRIMARY", "id"), key("UNIQUE", "x")}}};
        // The migration must fail as a whole: the value is not cut and the unique key on x is
        // still listed.
        QVERIFY(!q->replaceTableStruct(table, shrink));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(keptRow(), row);
        QVERIFY(indexTexts(q->getTableStruct(table)).contains(QStringLiteral("UNIQUE:x")));
        // The unique key still refuses a second 'abcdefgh', and the count stays 1.
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO s_keep (x) VALUES ('abcdefgh')")));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_keep WHERE x = 'abcdefgh'"), QVariantMap())
                         .toInt(),
                 1);
        if (maria) {
            // The session's own mode is back.
            QVERIFY(!q->selectValue(QStringLiteral("SELECT @@SESSION.sql_mode"), QVariantMap()).toString().isNull());
        }
    }

    // Each row names a server, an operation on the s_lot tables, whether it should succeed, the
    // exact catalogue lines expected to change, and an optional sql_mode for the MariaDB session.
    void inPlaceCatalogue_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("mode");
        // The catalogue lines a successful widening of state and label gives on MariaDB. Every
        // other attribute (default, comment, character set, collation) is expected to stay on the
        // new line.
        const QStringList mariaWiden {
                "+ `label` varchar(32) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'it''s' COMMENT 'a\\nb'",
                "+ `state` varchar(40) NOT NULL DEFAULT 'open' COMMENT 'lot state'",
                "- `label` varchar(16) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'it''s' COMMENT 'a\\nb'",
                "- `state` varchar(10) NOT NULL DEFAULT 'open' COMMENT 'lot state'"};
        // The same widening as read from the PostgreSQL catalogue. The defaults and the comment on
        // state carry over unchanged.
        const QStringList pgWiden {
                "+ s_lot column label character varying(32) default 'it''s'::character varying",
                "+ s_lot column state character varying(40) not null default 'open'::character varying comment lot "
                "state",
                "- s_lot column label character varying(16) default 'it''s'::character varying",
                "- s_lot column state character varying(10) not null default 'open'::character varying comment lot "
                "state"};
        // Handing back the map as read must change no line at all.
        QTest::newRow("mariadb, no-op round trip") << "QMYSQL"
                                                   << "same" << true << QStringList() << QString();
        // An added integer column is the only new line. int(11) is how this server writes a plain
        // INT in SHOW CREATE TABLE.
        QTest::newRow("mariadb, column added")
                << "QMYSQL"
                << "add" << true << QStringList {"+ `extra` int(11) DEFAULT NULL"} << QString();
        QTest::newRow("mariadb, columns widened") << "QMYSQL"
                                                  << "widen" << true << mariaWiden << QString();
        QTest::newRow("mariadb, alterField") << "QMYSQL"
                                             << "alter" << true << mariaWiden << QString();
        // qty loses NOT NULL and touched gains it. Both lines keep their default, and qty keeps
        // its comment and CHECK.
        QTest::newRow("mariadb, NULL flags changed")
                << "QMYSQL"
                << "flags" << true
                << QStringList {"+ `qty` int(10) unsigned DEFAULT 7 COMMENT 'pieces' CHECK (`qty` < 1000)",
                                "+ `touched` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE "
                                "current_timestamp()",
                                "- `qty` int(10) unsigned NOT NULL DEFAULT 7 COMMENT 'pieces' CHECK (`qty` < 1000)",
                                "- `touched` timestamp NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()"}
                << QString();
        // The key over (lot, state) is replaced by one over lot alone. fu_code over code is asked
        // for again and must not appear in the changes, so it keeps its name.
        QTest::newRow("mariadb, unique key moved")
                << "QMYSQL"
                << "rekey" << true
                << QStringList {"+ UNIQUE KEY `lot` (`lot`)", "- UNIQUE KEY `uq_lot_state` (`lot`,`state`)"}
                << QString();
        // The refused case (state to length 2) is expected to change nothing.
        QTest::newRow("mariadb, refused") << "QMYSQL"
                                          << "refused" << false << QStringList() << QString();
        // The server takes no NULL flag on a generated column: refused before
        // anything is sent, rather than reported done.
        QTest::newRow("mariadb, generated column made NOT NULL") << "QMYSQL"
                                                                 << "generated" << false << QStringList() << QString();
        QTest::newRow("mariadb, alterField, generated column made NOT NULL")
                << "QMYSQL"
                << "alter generated" << false << QStringList() << QString();
        // The server's own text of a definition reads back as written also
        // where the session reads quotes and backslashes otherwise.
        QTest::newRow("mariadb, widened in an ANSI session")
                << "QMYSQL"
                << "widen" << true << mariaWiden << "ANSI,NO_BACKSLASH_ESCAPES";
        // The same cases on PostgreSQL, where the catalogue lines carry the table name and the
        // casts the server writes into defaults.
        QTest::newRow("postgresql, no-op round trip") << "QPSQL"
                                                      << "same" << true << QStringList() << QString();
        QTest::newRow("postgresql, column added")
                << "QPSQL"
                << "add" << true << QStringList {"+ s_lot column extra integer"} << QString();
        QTest::newRow("postgresql, columns widened") << "QPSQL"
                                                     << "widen" << true << pgWiden << QString();
        QTest::newRow("postgresql, alterField") << "QPSQL"
                                                << "alter" << true << pgWiden << QString();
        QTest::newRow("postgresql, NULL flags changed")
                << "QPSQL"
                << "flags" << true
                << QStringList {"+ s_lot column qty integer default 7",
                                "+ s_lot column touched timestamp without time zone not null default now()",
                                "- s_lot column qty integer not null default 7",
                                "- s_lot column touched timestamp without time zone default now()"}
                << QString();
        // On PostgreSQL the moved unique key shows as both a constraint line and an index line.
        // The new key is named s_lot_lot_key, while fu_code and its index do not change.
        QTest::newRow("postgresql, unique key moved")
                << "QPSQL"
                << "rekey" << true
                << QStringList {"+ index CREATE UNIQUE INDEX s_lot_lot_key ON public.s_lot USING btree (lot)",
                                "+ s_lot constraint s_lot_lot_key UNIQUE (lot)",
                                "- index CREATE UNIQUE INDEX uq_lot_state ON public.s_lot USING btree (lot, state)",
                                "- s_lot constraint uq_lot_state UNIQUE (lot, state)"}
                << QString();
        // A column of the key a foreign key uses: PostgreSQL widens it and
        // keeps the keys; MariaDB refuses the whole migration, and says why.
        QTest::newRow("mariadb, key columns widened") << "QMYSQL"
                                                      << "widen key" << false << QStringList() << QString();
        // On PostgreSQL the columns code and lot widen while the foreign key from s_lot_child
        // stays, since no constraint or index line is in the change list.
        QTest::newRow("postgresql, key columns widened")
                << "QPSQL"
                << "widen key" << true
                << QStringList {"+ s_lot column code character varying(20) not null",
                                "+ s_lot column lot character varying(30) not null",
                                "- s_lot column code character varying(12) not null",
                                "- s_lot column lot character varying(20) not null"}
                << QString();
        QTest::newRow("postgresql, refused") << "QPSQL"
                                             << "refused" << false << QStringList() << QString();
        // The field as it reads, made NOT NULL: jsonb reads as TEXT, and stays jsonb.
        QTest::newRow("postgresql, alterField of a column as it reads")
                << "QPSQL"
                << "alter as read" << true
                << QStringList {"+ s_lot column payload jsonb not null default '{}'::jsonb",
                                "- s_lot column payload jsonb default '{}'::jsonb"}
                << QString();
    }

    // A migration changes what it is asked to and nothing else: keys keep
    // their names, the key a foreign key needs is no obstacle, and a changed
    // column keeps its default, comment, character set and sign. A refused
    // one leaves everything as it was.
    void inPlaceCatalogue()
    {
        // Runs one operation from the data row against freshly made s_lot tables, then compares
        // the server's own catalogue lines before and after.
        QFETCH(QString, driver);
        QFETCH(QString, operation);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, changes);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool maria = driver == QLatin1String("QMYSQL");
        makeLotTables(q.get(), maria);
        const QString table = QStringLiteral("s_lot");
        const QStringList before = lotCatalogue(q.get(), maria);
        // More than ten catalogue lines shows that both tables were made and read. An empty read
        // would otherwise make every later comparison pass.
        QVERIFY(before.size() > 10);
        const QVariantMap read = q->getTableStruct(table);
        QVariantMap wanted = read;
        if (operation == QLatin1String("add")) {
            // "add" appends a nullable INTEGER column named extra.
            wanted = withField(read, field("extra", "INTEGER"));
        } else if (operation == QLatin1String("widen")) {
            // "widen" raises state from 10 to 40 (keeping NOT NULL) and label from 16 to 32.
            wanted = withField(withField(read, field("state", "VARCHAR", true, 40)),
                               field("label", "VARCHAR", false, 32));
        } else if (operation == QLatin1String("flags")) {
            // The NULL flag changes both ways; the type of "touched" stays as it reads.
            QVariantMap touched = read.value(QStringLiteral("field")).toList().at(6).toMap();
            touched.insert(QStringLiteral("notnull"), true);
            // qty is given without NOT NULL, so its flag drops. touched gains NOT NULL.
            wanted = withField(withField(read, field("qty", "INTEGER")), touched);
        } else if (operation == QLatin1String("rekey") || operation == QLatin1String("refused")) {
            // Both "rekey" and "refused" ask for unique keys on code and on lot. The pair (lot,
            // state) is no longer wanted.
            wanted.insert(QStringLiteral("index"),
                          QVariantList {key("PRIMARY", "id"), key("UNIQUE", "code"), key("UNIQUE", "lot")});
        }
        if (operation == QLatin1String("refused")) {
            // 'open' and 'done' do not fit: the other changes do not come either.
            wanted = withField(withField(wanted, field("state", "VARCHAR", true, 2)), field("extra", "INTEGER"));
        }
        if (operation == QLatin1String("widen key")) {
            // code is the column the child's foreign key points at. Widening it succeeds on
            // PostgreSQL and is refused on MariaDB.
            wanted = withField(withField(read, field("code", "VARCHAR", true, 20)), field("lot", "VARCHAR", true, 30));
        }
        // "twice" is the generated column, which exists only in the MariaDB variant of s_lot.
        const QVariantMap notNullTwice = field("twice", "INTEGER", true);
        if (operation == QLatin1String("generated")) {
            // The generated case asks for the NOT NULL "twice" together with a new column. The
            // error must name "twice", and no ALTER may have been sent.
            wanted = withField(withField(read, notNullTwice), field("extra", "INTEGER"));
        }

        // Reads the session's sql_mode on MariaDB. On PostgreSQL it is always an empty string, so
        // the mode checks compare two empty strings.
        const auto sessionMode = [&]() {
            return maria ? q->selectValue(QStringLiteral("SELECT @@SESSION.sql_mode"), QVariantMap()).toString()
                         : QString();
        };
        QFETCH(QString, mode);
        // The session's mode before any change, written back at the end so that later tests run in
        // it.
        const QString ownMode = sessionMode();
        if (!mode.isEmpty()) {
            QVERIFY(q->execSql(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode)));
        }
        // The mode the call starts in, which it must leave behind.
        const QString modeBefore = sessionMode();
        // The capture starts only now, so the SET SESSION above is not among the statements
        // checked below.
        VekLogCapture log;
        bool ok = false;
        // "alter" widens the two columns with two alterField calls instead of one migration. The
        // expected lines are the same as for "widen".
        if (operation == QLatin1String("alter")) {
            ok = q->alterField(table, field("state", "VARCHAR", true, 40))
                 && q->alterField(table, field("label", "VARCHAR", false, 32));
        } else if (operation == QLatin1String("alter generated")) {
            ok = q->alterField(table, notNullTwice);
        } else if (operation == QLatin1String("alter as read")) {
            QVariantMap payload;
            // Picks the payload column out of the map as read, so alterField gets its type text
            // exactly as getTableStruct gave it.
            for (const QVariant &entry : read.value(QStringLiteral("field")).toList()) {
                if (entry.toMap().value(QStringLiteral("name")) == QLatin1String("payload")) {
                    payload = entry.toMap();
                }
            }
            // The type read is "jsonb", and only the NULL flag changes. The expected lines show
            // the column stays jsonb.
            QCOMPARE(payload.value(QStringLiteral("type")).toString(), QStringLiteral("jsonb"));
            payload.insert(QStringLiteral("notnull"), true);
            ok = q->alterField(table, payload);
        } else {
            ok = q->replaceTableStruct(table, wanted);
        }
        // The call's result must match the data row. On a mismatch the query's last error is
        // printed.
        QVERIFY2(ok == succeeds, qPrintable(q->lastError().text()));
        if (!succeeds) {
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        }
        // MariaDB's refusal is expected to pass on the server's own reason, which mentions the
        // foreign key.
        if (operation == QLatin1String("widen key") && maria) {
            QVERIFY2(q->lastError().text().contains(QLatin1String("used in a foreign key constraint")),
                     qPrintable(q->lastError().text()));
        }
        // Covers both generated cases. The refusal must be a "Table error" naming the column, and
        // no ALTER may appear among the logged statements.
        if (operation.endsWith(QLatin1String("generated"))) {
            QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
            QVERIFY2(q->lastError().text().contains(QLatin1String("twice")), qPrintable(q->lastError().text()));
            QVERIFY(log.texts(QStringLiteral("sql")).filter(QRegularExpression(QStringLiteral("^ALTER"))).isEmpty());
        }
        // The session's own mode is back.
        QCOMPARE(sessionMode(), modeBefore);
        // Restores the caller's own mode before reading the catalogue, so SHOW CREATE TABLE writes
        // its lines as the expected texts are written.
        if (!mode.isEmpty()) {
            QVERIFY(q->execSql(QStringLiteral("SET SESSION sql_mode = '%1'").arg(ownMode)));
        }
        const QStringList after = lotCatalogue(q.get(), maria);
        // Compares only the lines that differ, ignoring order and trailing commas.
        QCOMPARE(lineChanges(before, after), changes);
        if (changes.isEmpty()) {
            // With no change expected, the line lists must also be equal as they stand, order and
            // commas included.
            QCOMPARE(after, before);
        }
        // For the no-op round trip every logged statement must be a SELECT or a SHOW.
        if (operation == QLatin1String("same")) {
            for (const QString &sql : log.texts(QStringLiteral("sql"))) {
                QVERIFY2(sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("SHOW")),
                         qPrintable(sql));
            }
        }
        // The rows and the child's reference are all there.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_lot_child JOIN s_lot ON s_lot.code = "
                                               "s_lot_child.code WHERE s_lot.state = 'open'"),
                                QVariantMap())
                         .toInt(),
                 1);
    }

    // Each row makes s_td with a column c and one row, optionally changes the session first, calls
    // alterField on c, and names the expected c line, the warnings logged and the value of c
    // afterwards.
    void alterKeepsAttributes_data()
    {
        QTest::addColumn<QString>("columns"); // of s_td after "id INT PRIMARY KEY"
        QTest::addColumn<QString>("value");   // of c in the one row
        QTest::addColumn<QString>("session"); // what the caller's session SETs first
        QTest::addColumn<QVariantMap>("wanted");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("line");      // c in SHOW CREATE TABLE afterwards
        QTest::addColumn<QStringList>("notes"); // the warnings logged
        QTest::addColumn<QString>("after");     // c in the row afterwards
        // Shorthand for a field map of column c.
        const auto c = [](const QString &iType, bool iNotNull = false, int iLength = 0) {
            return field(QStringLiteral("c"), iType, iNotNull, iLength);
        };
        // Builds the warning expected when an attribute is dropped. For example, lost("DEFAULT
        // ''", "INT") gives "Column c of s_td loses DEFAULT '': its new type INT cannot take it".
        const auto lost = [](const QString &iAttribute, const QString &iType) {
            return QStringLiteral("Column c of s_td loses %1: its new type %2 cannot take it").arg(iAttribute, iType);
        };
        // A timestamp column whose default and ON UPDATE both use CURRENT_TIMESTAMP, shared by two
        // rows below.
        const QString stamp = QStringLiteral("c TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP");
        // A default the new type cannot take is left out and named in the log.
        QTest::newRow("'' to a number") << "c VARCHAR(10) NOT NULL DEFAULT ''"
                                        << "'12'" << QString() << c("INTEGER", true) << true << "`c` int(11) NOT NULL"
                                        << QStringList {lost("DEFAULT ''", "INT")} << "12";
        QTest::newRow("text to a number") << "c VARCHAR(10) DEFAULT 'n/a'"
                                          << "'7'" << QString() << c("INTEGER") << true << "`c` int(11) DEFAULT NULL"
                                          << QStringList {lost("DEFAULT 'n/a'", "INT")} << "7";
        QTest::newRow("text to a date") << "c VARCHAR(10) DEFAULT 'x'"
                                        << "'2024-05-06'" << QString() << c("DATE") << true << "`c` date DEFAULT NULL"
                                        << QStringList {lost("DEFAULT 'x'", "DATE")} << "2024-05-06";
        // An integer 20240506 becomes the date 2024-05-06, and DEFAULT 0 is dropped because a zero
        // is no date.
        QTest::newRow("zero to a date") << "c INT NOT NULL DEFAULT 0"
                                        << "20240506" << QString() << c("DATE", true) << true << "`c` date NOT NULL"
                                        << QStringList {lost("DEFAULT 0", "DATE")} << "2024-05-06";
        // The 'ab' value fits VARCHAR(4), but the 7-character default 'unknown' does not, so only
        // the default is dropped.
        QTest::newRow("text longer than the new length")
                << "c VARCHAR(20) DEFAULT 'unknown'"
                << "'ab'" << QString() << c("VARCHAR", false, 4) << true << "`c` varchar(4) DEFAULT NULL"
                << QStringList {lost("DEFAULT 'unknown'", "VARCHAR(4)")} << "ab";
        // A DATE takes neither CURRENT_TIMESTAMP attribute, so two warnings are logged, in the
        // order the column lists them.
        QTest::newRow("time stamp to a date")
                << stamp << "'2024-05-06 07:08:09'" << QString() << c("DATE") << true << "`c` date DEFAULT NULL"
                << QStringList {lost("DEFAULT current_timestamp()", "DATE"),
                                lost("ON UPDATE current_timestamp()", "DATE")}
                << "2024-05-06";
        // UNIQUE is part of the column so that an AUTO_INCREMENT column is allowed at all, since
        // MariaDB requires such a column to be indexed. The text type then loses AUTO_INCREMENT.
        QTest::newRow("AUTO_INCREMENT to a text")
                << "c INT NOT NULL AUTO_INCREMENT UNIQUE"
                << "5" << QString() << c("VARCHAR", true, 10) << true << "`c` varchar(10) NOT NULL"
                << QStringList {lost("AUTO_INCREMENT", "VARCHAR(10)")} << "5";
        // What the new type takes stays.
        QTest::newRow("number to a number")
                << "c INT DEFAULT 7"
                << "3" << QString() << c("DOUBLE") << true << "`c` double DEFAULT 7" << QStringList() << "3";
        // The numeric default 7 becomes the quoted '7' of the text column, with no warning.
        QTest::newRow("number to a text") << "c INT DEFAULT 7"
                                          << "3" << QString() << c("VARCHAR", false, 5) << true
                                          << "`c` varchar(5) DEFAULT '7'" << QStringList() << "3";
        // The default 'it''s' is four characters, so it fits VARCHAR(4) and stays together with
        // NOT NULL and the comment.
        QTest::newRow("text within the new length")
                << "c VARCHAR(20) NOT NULL DEFAULT 'it''s' COMMENT 'state'"
                << "'ab'" << QString() << c("VARCHAR", true, 4) << true
                << "`c` varchar(4) NOT NULL DEFAULT 'it''s' COMMENT 'state'" << QStringList() << "ab";
        QTest::newRow("expression to a number")
                << "c INT DEFAULT (1 + 1)"
                << "3" << QString() << c("DOUBLE") << true << "`c` double DEFAULT (1 + 1)" << QStringList() << "3";
        // TIMESTAMP is expected to arrive as datetime, keeping both CURRENT_TIMESTAMP attributes.
        QTest::newRow("time stamp to a date and time")
                << stamp << "'2024-05-06 07:08:09'" << QString() << c("TIMESTAMP") << true
                << "`c` datetime DEFAULT current_timestamp() ON UPDATE current_timestamp()" << QStringList()
                << "2024-05-06 07:08:09";
        // A declared type with its own character set or collation takes
        // neither from the column; its default and comment stay.
        const QString binText = QStringLiteral("c VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT 'x' "
                                               "COMMENT 'kept'");
        // The declared character set latin1 replaces the column's utf8mb4 and its binary
        // collation, and the server fills in latin1's default collation.
        QTest::newRow("declared character set")
                << binText << "'ab'" << QString() << c("varchar(20) CHARACTER SET latin1") << true
                << "`c` varchar(20) CHARACTER SET latin1 COLLATE latin1_swedish_ci DEFAULT 'x' COMMENT 'kept'"
                << QStringList() << "ab";
        // Only the collation is declared, so the utf8mb4 character set goes with it.
        QTest::newRow("declared collation")
                << binText << "'ab'" << QString() << c("varchar(20) COLLATE utf8mb4_unicode_ci") << true
                << "`c` varchar(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT 'x' COMMENT 'kept'"
                << QStringList() << "ab";
        // 'COLLATE' inside the enum's quoted values is a value, not a clause, so the column's
        // latin1 character set still applies.
        QTest::newRow("collation word in a quoted value")
                << "c ENUM('a','b') CHARACTER SET latin1 DEFAULT 'a'"
                << "'b'" << QString() << c("enum('a','b','COLLATE')") << true
                << "`c` enum('a','b','COLLATE') CHARACTER SET latin1 COLLATE latin1_swedish_ci DEFAULT 'a'"
                << QStringList() << "b";
        // The caller's session does not change what a definition reads as.
        QTest::newRow("zero dates in a TRADITIONAL session")
                << "c DATETIME NOT NULL DEFAULT '0000-00-00 00:00:00', d DATE DEFAULT '2020-00-00'"
                << "'2024-05-06 07:08:09'"
                << "sql_mode = 'TRADITIONAL'" << c("TIMESTAMP") << true << "`c` datetime DEFAULT '0000-00-00 00:00:00'"
                << QStringList() << "2024-05-06 07:08:09";
        // EMPTY_STRING_IS_NULL would read '' as NULL. Both the default '' and the CHECK must keep
        // '' after the change.
        QTest::newRow("'' in a session reading '' as NULL")
                << "c VARCHAR(10) DEFAULT '' CHECK (c <> '')"
                << "'ab'"
                << "sql_mode = 'EMPTY_STRING_IS_NULL'" << c("VARCHAR", false, 20) << true
                << "`c` varchar(20) DEFAULT '' CHECK (`c` <> '')" << QStringList() << "ab";
        // With sql_quote_show_create = 0 the server writes names without backticks. The column's
        // default and comment must still carry over.
        QTest::newRow("names written bare by SHOW CREATE TABLE")
                << "c VARCHAR(10) DEFAULT 'x' COMMENT 'kept'"
                << "'ab'"
                << "sql_quote_show_create = 0" << c("VARCHAR", false, 20) << true
                << "`c` varchar(20) DEFAULT 'x' COMMENT 'kept'" << QStringList() << "ab";
        // Length 2 cannot hold 'abcdef', so the change is refused. The column stays VARCHAR(10)
        // and the value stays whole.
        QTest::newRow("refused, names written bare by SHOW CREATE TABLE")
                << "c VARCHAR(10) DEFAULT 'x'"
                << "'abcdef'"
                << "sql_quote_show_create = 0" << c("VARCHAR", false, 2) << false << "`c` varchar(10) DEFAULT 'x'"
                << QStringList() << "abcdef";
    }

    // alterField on MariaDB changes a column's type and NULL flag and keeps
    // every other attribute the new type can take, whatever the caller's
    // session reads or writes otherwise; the session is given back as it was.
    void alterKeepsAttributes()
    {
        // Runs one row of alterKeepsAttributes_data on MariaDB and checks the column line, the
        // logged warnings, the value afterwards and the session state.
        QFETCH(QString, columns);
        QFETCH(QString, value);
        QFETCH(QString, session);
        QFETCH(QVariantMap, wanted);
        QFETCH(bool, succeeds);
        QFETCH(QString, line);
        QFETCH(QStringList, notes);
        QFETCH(QString, after);
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        const QString table = QStringLiteral("s_td");
        dropIfExists(q.get(), table);
        // The row's column definitions are pasted after the key column. "id INT PRIMARY KEY"
        // always comes first.
        QVERIFY2(q->execSql(QStringLiteral("CREATE TABLE s_td (id INT PRIMARY KEY, %1)").arg(columns)),
                 qPrintable(q->lastError().text()));
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO s_td (id, c) VALUES (1, %1)").arg(value)),
                 qPrintable(q->lastError().text()));

        // Reads the two session settings that change how definitions are read and written, so they
        // can be compared before and after the call.
        const auto sessionState = [&]() {
            return q->selectArrayArray(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.sql_quote_show_create"),
                                       QVariantMap())
                    .value(0)
                    .toList();
        };
        // The session's settings before the test changes anything, to be written back in the end.
        const QVariantList own = sessionState();
        const auto restoreOwn = [&]() {
            q->execSql(QStringLiteral("SET SESSION sql_mode = '%1', sql_quote_show_create = %2")
                               .arg(own.value(0).toString(), own.value(1).toString()));
        };
        // Writes the original settings back when the function returns, including an early return
        // from a failed QCOMPARE. On the normal path the explicit call below has already done so,
        // and this repeats the same SET.
        const auto restoreOnFailure = qScopeGuard(restoreOwn);
        if (!session.isEmpty()) {
            QVERIFY(q->execSql(QStringLiteral("SET SESSION ") + session));
        }
        // The settings the call starts in, which it must hand back unchanged whether it succeeds
        // or not.
        const QVariantList callers = sessionState();
        VekLogCapture log;
        QCOMPARE(q->alterField(table, wanted), succeeds);
        QCOMPARE(sessionState(), callers);
        // The logged warnings must be exactly the expected list, in order. An empty list means
        // nothing was dropped.
        QCOMPARE(log.texts(QStringLiteral("warn")), notes);
        // Restores the session before SHOW CREATE TABLE, so names are written in backticks as the
        // expected lines are.
        restoreOwn();

        QString created = q->selectArrayArray(QStringLiteral("SHOW CREATE TABLE s_td"), QVariantMap())
                                  .value(0)
                                  .toList()
                                  .value(1)
                                  .toString();
        // Picks out the line of column c only, by its backquoted name at the start of a line.
        const QStringList lines
                = created.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\s*`c` ")));
        QCOMPARE(lines.size(), 1);
        QString actual = lines.first().trimmed();
        // The c line may be followed by other lines and so end in a comma, which the expected text
        // does not have.
        if (actual.endsWith(QLatin1Char(','))) {
            actual.chop(1);
        }
        QCOMPARE(actual, line);
        // The value of c as text, compared with the row's expected value.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT CAST(c AS CHAR) FROM s_td"), QVariantMap()).toString(), after);
        QVERIFY(q->dropTable(table));
    }

    // Each row names the unique keys wanted over columns a and b, whether replaceTableStruct
    // succeeds, the keys that exist afterwards and whether any ALTER is sent.
    void uniqueKeyMatch_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("wanted"); // the unique keys asked for
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("keys"); // the unique keys afterwards
        QTest::addColumn<bool>("alters");      // whether anything is sent
        // The two keys the table starts with, written as name(columns).
        const QStringList both {"k_ab(a,b)", "k_ba(b,a)"};
        for (const QString &driver : {QStringLiteral("QMYSQL"), QStringLiteral("QPSQL")}) {
            const QString server
                    = driver == QLatin1String("QMYSQL") ? QStringLiteral("mariadb") : QStringLiteral("postgresql");
            // Of two keys over the same columns the one in the order asked for stays.
            QTest::addRow("%s, (b,a) asked", qPrintable(server))
                    << driver << QStringList {"b,a"} << true << QStringList {"k_ba(b,a)"} << true;
            QTest::addRow("%s, (a,b) asked", qPrintable(server))
                    << driver << QStringList {"a,b"} << true << QStringList {"k_ab(a,b)"} << true;
            // Asking for both orders matches both existing keys, so nothing is sent.
            QTest::addRow("%s, both asked the other way round", qPrintable(server))
                    << driver << QStringList {"b,a", "a,b"} << true << both << false;
        }
        // Column names ignore case on MariaDB; on PostgreSQL a quoted name
        // in other letters is another column.
        QTest::newRow("mariadb, (A,B) asked")
                << "QMYSQL" << QStringList {"A,B"} << true << QStringList {"k_ab(a,b)"} << true;
        QTest::newRow("mariadb, both asked in capitals")
                << "QMYSQL" << QStringList {"B,A", "A,B"} << true << both << false;
        // On PostgreSQL the columns A and B do not exist, so the change is refused. An ALTER is
        // still logged, and both keys remain.
        QTest::newRow("postgresql, (A,B) asked") << "QPSQL" << QStringList {"A,B"} << false << both << true;
    }

    // A wanted unique key takes the current key over its columns in its own
    // order before one over the same columns in another order.
    void uniqueKeyMatch()
    {
        // Starts from keys k_ab(a,b) and k_ba(b,a), applies the wanted unique keys through
        // replaceTableStruct, then reads the keys straight from the server's catalogue.
        QFETCH(QString, driver);
        QFETCH(QStringList, wanted);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, keys);
        QFETCH(bool, alters);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool maria = driver == QLatin1String("QMYSQL");
        const QString table = QStringLiteral("s_keys");
        dropIfExists(q.get(), table);
        QVERIFY2(q->execSql(QStringLiteral("CREATE TABLE s_keys (id INTEGER PRIMARY KEY, a INTEGER, b INTEGER, "
                                           "CONSTRAINT k_ab UNIQUE (a, b), CONSTRAINT k_ba UNIQUE (b, a))")),
                 qPrintable(q->lastError().text()));
        // The columns stay as read. Only the key list is replaced, by the primary key plus the
        // wanted unique keys.
        QVariantMap structure = q->getTableStruct(table);
        QVariantList indexes {key("PRIMARY", "id")};
        for (const QString &columns : wanted) {
            indexes.append(key("UNIQUE", columns));
        }
        structure.insert(QStringLiteral("index"), indexes);

        VekLogCapture log;
        QCOMPARE(q->replaceTableStruct(table, structure), succeeds);
        // Whether anything was sent is judged by whether any logged statement starts with ALTER.
        QCOMPARE(!log.texts(QStringLiteral("sql")).filter(QRegularExpression(QStringLiteral("^ALTER"))).isEmpty(),
                 alters);
        // Both queries give one line per non-primary key as name(col,col), with the columns in key
        // order and the keys sorted by name.
        const QString sql
                = maria ? QStringLiteral(
                          "SELECT CONCAT(index_name, '(', GROUP_CONCAT(column_name ORDER BY seq_in_index), "
                          "')') FROM information_schema.statistics WHERE table_schema = DATABASE() "
                          "AND table_name = 's_keys' AND index_name <> 'PRIMARY' GROUP BY index_name "
                          "ORDER BY index_name")
                        : QStringLiteral("SELECT c.conname || '(' || string_agg(a.attname, ',' ORDER BY k.n) || ')' "
                                         "FROM pg_constraint c CROSS JOIN LATERAL unnest(c.conkey) WITH ORDINALITY "
                                         "AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = c.conrelid "
                                         "AND a.attnum = k.attnum WHERE c.conrelid = 's_keys'::regclass "
                                         "AND c.contype = 'u' GROUP BY c.conname ORDER BY c.conname");
        QStringList after;
        for (const QVariant &row : q->selectArrayArray(sql, QVariantMap())) {
            after.append(row.toList().value(0).toString());
        }
        QCOMPARE(after, keys);
        QVERIFY(q->dropTable(table));
    }

    // While a second session keeps inserting, a migration that copies the
    // whole table lets no duplicate of its unique key in.
    void concurrentWrites()
    {
        // A writer thread on its own connection keeps inserting while replaceTableStruct changes a
        // column's type and adds one, which copies the whole table.
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        const QString table = QStringLiteral("s_busy");
        // 300000 rows make the migration long, so the writer has time to insert while it runs. The
        // test fails if it never does.
        const int rowCount = 300000;
        dropIfExists(q.get(), table);
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_busy (id INT AUTO_INCREMENT PRIMARY KEY, code INT NOT NULL, "
                                          "weight INT DEFAULT 1, CONSTRAINT uq_code UNIQUE (code))")));
        // Fills the table from MariaDB's seq_1_to_N sequence table, giving codes 1 to rowCount.
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO s_busy (code) SELECT seq FROM seq_1_to_%1").arg(rowCount)),
                 qPrintable(q->lastError().text()));

        // Shared between the test thread and the writer. stop ends the writer's loop, migrating
        // marks the time of the migration, and the counters are read after the writer has
        // finished.
        std::atomic<bool> stop {false};
        std::atomic<bool> migrating {false};
        std::atomic<int> added {0};
        std::atomic<int> duplicatesIn {0};
        std::atomic<int> triesDuring {0};
        // A plain QString written only by the writer. It is read after wait(), which orders the
        // writer's write before the read.
        QString writerError;
        // The writer opens its own named connection, because a QSqlDatabase connection may only be
        // used from the thread that made it.
        std::unique_ptr<QThread> writer(QThread::create([&]() {
            const QString name = QStringLiteral("s_busy_writer");
            {
                // The connection settings come from the same environment variables the MariaDB
                // tests use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                db.setHostName(qEnvironmentVariable("VEK_TEST_MYSQL_HOST"));
                db.setPort(qEnvironmentVariableIntValue("VEK_TEST_MYSQL_PORT"));
                db.setUserName(qEnvironmentVariable("VEK_TEST_MYSQL_USER"));
                db.setPassword(qEnvironmentVariable("VEK_TEST_MYSQL_PASSWORD"));
                db.setDatabaseName(qEnvironmentVariable("VEK_TEST_MYSQL_DATABASE"));
                QSqlQuery insert(db);
                // Each round tries one insert that must be refused and one that must succeed. The
                // loop ends on stop, or when opening the connection fails.
                for (int next = rowCount + 1; db.open() && !stop; ++next) {
                    // Whether the migration is running is sampled before the two inserts, so a
                    // round that began during it counts as during.
                    const bool during = migrating;
                    // A code the table holds: its key refuses it.
                    if (insert.exec(QStringLiteral("INSERT INTO s_busy (code) VALUES (%1)").arg(next % rowCount + 1))) {
                        ++duplicatesIn;
                    } else if (insert.lastError().nativeErrorCode() != QLatin1String("1062")) {
                        writerError = insert.lastError().text();
                        break;
                    }
                    // The code next has not been used yet, so this insert must succeed. Any
                    // failure here is recorded and ends the writer.
                    if (!insert.exec(QStringLiteral("INSERT INTO s_busy (code) VALUES (%1)").arg(next))) {
                        writerError = insert.lastError().text();
                        break;
                    }
                    ++added;
                    // Counts the rounds that started during the migration and ended with a new
                    // row.
                    triesDuring += during ? 1 : 0;
                }
                // After the loop, a connection that is not open explains why the loop ended.
                if (!db.isOpen()) {
                    writerError = db.lastError().text();
                }
            }
            // removeDatabase comes after the block, so the QSqlDatabase and QSqlQuery using the
            // connection are already destroyed when it is removed.
            QSqlDatabase::removeDatabase(name);
        }));
        writer->start();
        // Waits until the writer has added a row, or has ended. An ended writer is reported
        // through writerError below.
        QTRY_VERIFY2_WITH_TIMEOUT(added > 0 || writer->isFinished(), "the writer never started", 30000);

        // weight changes from INT to DOUBLE and a column extra is added.
        QVariantMap wanted = withField(q->getTableStruct(table), field("weight", "DOUBLE"));
        wanted = withField(wanted, field("extra", "INTEGER"));
        // The flag is set just before the call and cleared just after it, so triesDuring counts
        // only rounds that overlap the call.
        migrating = true;
        const bool ok = q->replaceTableStruct(table, wanted);
        migrating = false;
        // Waits for one more row after the migration. This shows the writer still works on the
        // changed table.
        const int addedAfter = added;
        QTRY_VERIFY_WITH_TIMEOUT(added > addedAfter || writer->isFinished(), 30000);
        // stop is set only after that, and the writer gets up to 35 seconds to finish its round.
        stop = true;
        QVERIFY(writer->wait(35000));
        // No duplicate code got in at any time, during the migration included.
        QCOMPARE(int(duplicatesIn), 0);
        QVERIFY2(ok, qPrintable(q->lastError().text()));
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QVERIFY2(triesDuring > 0, "the writer did not write during the migration");
        // COUNT(*) minus COUNT(DISTINCT code) is 0 only if every code is unique.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT code) FROM s_busy"), QVariantMap())
                         .toInt(),
                 0);
        // Each successful round adds exactly one row, because its duplicate insert is refused. So
        // the total is the starting rowCount plus added.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_busy"), QVariantMap()).toInt(),
                 rowCount + added);
        QCOMPARE(indexTexts(q->getTableStruct(table)), (QStringList {"PRIMARY:id", "UNIQUE:code"}));
        // Index 2 is weight (id, code, weight), which now reads as DOUBLE with no length.
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList().at(2).toMap(),
                 field("weight", "DOUBLE"));
        QVERIFY(q->isFieldExists(table, QStringLiteral("extra")));
        QVERIFY(q->dropTable(table));
    }

    // What only the SQLite rebuild has to keep: views, declared types, keys.
    void sqliteRebuild()
    {
        // Covers what a SQLite rebuild must keep beyond the map: a view over the table, NUMERIC
        // storage classes, composite and unique keys, and the legacy_alter_table setting.
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        const QString table = QStringLiteral("s_lite");
        dropIfExists(q.get(), table);
        // The view may be missing, so its result is not checked.
        q->execSql(QStringLiteral("DROP VIEW IF EXISTS s_lite_view"));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_lite (id INTEGER PRIMARY KEY, amount NUMERIC, "
                                          "code VARCHAR(8), tag TEXT)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE INDEX s_lite_plain ON s_lite (tag)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE UNIQUE INDEX s_lite_code ON s_lite (code, tag)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE VIEW s_lite_view AS SELECT amount FROM s_lite")));
        // Under the NUMERIC declared type, 12 is stored as an integer and 7.5 as a real, which the
        // typeof check below reads back.
        QVERIFY(q->execSql(
                QStringLiteral("INSERT INTO s_lite (amount, code, tag) VALUES (12, 'a', 't'), (7.5, 'b', 't')")));

        // A plain index is no unique key; the key's own index is not listed twice.
        QCOMPARE(indexTexts(q->getTableStruct(table)), (QStringList {"PRIMARY:id", "UNIQUE:code,tag"}));

        // addField adds a column. alterField of code to VARCHAR(12) NOT NULL follows.
        QVERIFY2(q->addField(table, field("extra", "INTEGER")), qPrintable(q->lastError().text()));
        QVERIFY2(q->alterField(table, field("code", "VARCHAR", true, 12)), qPrintable(q->lastError().text()));
        // The column nobody redefined keeps its numbers as numbers.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT typeof(amount) FROM s_lite ORDER BY id"), QString(),
                                     QVariantMap()),
                 (QVariantList {"integer", "real"}));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT type FROM pragma_table_info('s_lite') WHERE name = 'amount'"),
                                QVariantMap())
                         .toString(),
                 QStringLiteral("NUMERIC"));
        // The view still reads the table by its name.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT SUM(amount) FROM s_lite_view"), QVariantMap()).toDouble(), 19.5);
        // legacy_alter_table must read 0 after the calls.
        QCOMPARE(q->selectValue(QStringLiteral("PRAGMA legacy_alter_table"), QVariantMap()).toInt(), 0);

        // A column that an index names stays, as SQLite's own DROP COLUMN has it.
        QVERIFY(!q->dropField(table, QStringLiteral("tag")));
        // The refusal passes on SQLite's own error text for a column that an index still names.
        QVERIFY2(q->lastError().text().contains(QLatin1String("after drop column")), qPrintable(q->lastError().text()));
        QCOMPARE(q->getFieldList(table), (QStringList {"id", "amount", "code", "tag", "extra"}));
        // Once both indexes naming tag are gone, the same drop succeeds.
        QVERIFY(q->execSql(QStringLiteral("DROP INDEX s_lite_plain")));
        QVERIFY(q->execSql(QStringLiteral("DROP INDEX s_lite_code")));
        QVERIFY2(q->dropField(table, QStringLiteral("tag")), qPrintable(q->lastError().text()));
        QCOMPARE(q->getFieldList(table), (QStringList {"id", "amount", "code", "extra"}));
        // With both indexes dropped, only the primary key is listed, and the view still counts two
        // rows.
        QCOMPARE(indexTexts(q->getTableStruct(table)), QStringList {"PRIMARY:id"});
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_lite_view"), QVariantMap()).toInt(), 2);

        // A composite key survives a rebuild whole, with its rows.
        dropIfExists(q.get(), QStringLiteral("s_lite_pair"));
        // A composite key of an integer and a text column, with two rows sharing a = 1.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_lite_pair (a INTEGER, b TEXT, PRIMARY KEY (a, b))")));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_lite_pair VALUES (1, 'x'), (1, 'y')")));
        QVERIFY2(q->addField(QStringLiteral("s_lite_pair"), field("c", "INTEGER")), qPrintable(q->lastError().text()));
        const QVariantMap pair = q->getTableStruct(QStringLiteral("s_lite_pair"));
        QCOMPARE(indexTexts(pair), QStringList {"PRIMARY:a,b"});
        // Column a of the composite key reads as plain INTEGER, not SERIAL, and without NOT NULL.
        QCOMPARE(pair.value(QStringLiteral("field")).toList().first().toMap(), field("a", "INTEGER"));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_lite_pair"), QVariantMap()).toInt(), 2);
        // The key (1, 'x') still refuses a duplicate after the change.
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO s_lite_pair (a, b) VALUES (1, 'x')")));
    }

    // rebuilds marks the operations expected to rebuild the table (a type change). Those are also
    // tried inside a transaction, where they must be refused. fields is the column list expected
    // afterwards.
    void sqliteRebuildKeeps_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("rebuilds");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("add in place") << "add" << false << QStringList {"id", "code", "qty", "note", "owner", "extra"};
        QTest::newRow("alter") << "alter" << true << QStringList {"id", "code", "qty", "note", "owner"};
        QTest::newRow("drop") << "drop" << false << QStringList {"id", "code", "qty", "owner"};
        QTest::newRow("migrate in place")
                << "add by migration" << false << QStringList {"id", "code", "qty", "note", "owner", "extra"};
        QTest::newRow("migrate") << "migrate" << true << QStringList {"id", "code", "qty", "note", "owner", "extra"};
    }

    // A rebuild under foreign keys keeps the children, and keeps all that the
    // structure map does not describe: indexes, triggers, the counter,
    // DEFAULT, CHECK and REFERENCES clauses.
    void sqliteRebuildKeeps()
    {
        // Sets up a parent with AUTOINCREMENT, defaults, a CHECK, a reference to rb_owner, two
        // indexes, a trigger and a child with ON DELETE CASCADE, then runs one operation and
        // checks each of these.
        QFETCH(QString, operation);
        QFETCH(bool, rebuilds);
        QFETCH(QStringList, fields);
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        QSqlQuery raw(q->sqlDatabase());
        // Foreign keys are off while the tables are dropped and made, so the order of tables that
        // reference each other does not matter.
        QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
        for (const QString &table : QStringList {"rb_child", "rb_parent", "rb_owner", "rb_log"}) {
            dropIfExists(q.get(), table);
        }
        // Five parents are inserted and ids 4 and 5 deleted, so the AUTOINCREMENT counter stands
        // at 5 while 3 rows remain. The trigger's log is emptied last, so it starts empty.
        const QStringList setup {
                "CREATE TABLE rb_owner (id INTEGER PRIMARY KEY)",
                "INSERT INTO rb_owner VALUES (1)",
                "CREATE TABLE rb_log (pid INTEGER)",
                "CREATE TABLE rb_parent (id INTEGER PRIMARY KEY AUTOINCREMENT, code VARCHAR(8) NOT NULL DEFAULT "
                "'A1', qty INTEGER DEFAULT 5 CHECK (qty >= 0), note TEXT, owner INTEGER REFERENCES rb_owner(id))",
                "CREATE INDEX rb_parent_code ON rb_parent (code)",
                "CREATE INDEX rb_parent_note ON rb_parent (note)",
                "CREATE TRIGGER rb_parent_log AFTER INSERT ON rb_parent BEGIN INSERT INTO rb_log VALUES (new.id); END",
                "CREATE TABLE rb_child (id INTEGER PRIMARY KEY, pid INTEGER REFERENCES rb_parent(id) ON DELETE "
                "CASCADE)",
                "INSERT INTO rb_parent (code, note, owner) VALUES ('a', 'n', 1), ('b', 'n', 1), ('c', 'n', 1), "
                "('d', 'n', 1), ('e', 'n', 1)",
                "DELETE FROM rb_parent WHERE id > 3",
                "INSERT INTO rb_child (pid) VALUES (1), (2)",
                "DELETE FROM rb_log",
        };
        for (const QString &statement : setup) {
            QVERIFY2(raw.exec(statement), qPrintable(statement + raw.lastError().text()));
        }
        // Foreign keys are switched on before the operation, so the rebuild has to cope with an
        // enforced reference from rb_child.
        QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys=ON")));
        const QString table = QStringLiteral("rb_parent");
        // Runs the data row's operation and returns its result. It is called twice in the
        // rebuilding cases: once inside a transaction and once outside.
        const auto change = [&]() {
            if (operation == QLatin1String("add")) {
                return q->addField(table, field("extra", "INTEGER"));
            }
            if (operation == QLatin1String("alter")) {
                return q->alterField(table, field("note", "VARCHAR", false, 40));
            }
            // "drop" must drop rb_parent_note first, since SQLite refuses to drop a column that an
            // index names.
            if (operation == QLatin1String("drop")) {
                // SQLite drops no column that an index names.
                return q->execSql(QStringLiteral("DROP INDEX rb_parent_note"))
                       && q->dropField(table, QStringLiteral("note"));
            }
            // The migration cases start from the structure as read. "migrate" changes the type of
            // note (index 3: id, code, qty, note, owner), which needs a rebuild.
            QVariantMap wanted = q->getTableStruct(table);
            QVariantList wantedFields = wanted.value(QStringLiteral("field")).toList();
            if (operation == QLatin1String("migrate")) {
                wantedFields[3] = field("note", "VARCHAR", false, 40);
            }
            wantedFields.append(field("extra", "INTEGER"));
            wanted.insert(QStringLiteral("field"), wantedFields);
            return q->replaceTableStruct(table, wanted);
        };

        // Inside a transaction the foreign keys cannot be switched off: a
        // rebuild is refused and changes nothing.
        if (rebuilds) {
            // The stored definition before the attempt, compared after the rollback.
            const QString before = q->selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                                                 "'rb_parent'"),
                                                  QVariantMap())
                                           .toString();
            // Foreign keys cannot be switched off inside the transaction, so the rebuild is
            // expected to refuse with a "Table error" that mentions the transaction.
            QVERIFY(q->begin());
            QVERIFY(!change());
            QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
            QVERIFY(q->lastError().text().contains(QLatin1String("transaction")));
            QCOMPARE(q->rollback(), 0);
            QCOMPARE(q->selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'rb_parent'"),
                                    QVariantMap())
                             .toString(),
                     before);
        }

        // The same operation outside a transaction must succeed.
        QVERIFY2(change(), qPrintable(q->lastError().text()));
        QCOMPARE(q->getFieldList(table), fields);
        // foreign_keys reads 1 again, so the call left the connection as it found it.
        QCOMPARE(q->selectValue(QStringLiteral("PRAGMA foreign_keys"), QVariantMap()).toInt(), 1);
        // The children keep their rows and the parent's own name.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM rb_child"), QVariantMap()).toInt(), 2);
        const QString childSql
                = q->selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'rb_child'"), QVariantMap())
                          .toString();
        // The child's stored definition still references rb_parent by name, and foreign_key_check
        // reports no broken reference.
        QVERIFY2(childSql.contains(QLatin1String("REFERENCES rb_parent(id)")), qPrintable(childSql));
        QVERIFY(q->selectArrayMap(QStringLiteral("PRAGMA foreign_key_check"), QVariantMap(), QVariantMap()).isEmpty());
        // Indexes (one over a dropped column goes with it) and the trigger.
        const QStringList indexes {"rb_parent_code", "rb_parent_note"};
        for (const QString &index : indexes) {
            // An index is expected unless the column it covers was dropped. rb_parent_note goes
            // with note in the "drop" case.
            const bool kept = fields.contains(QStringLiteral("note")) || index != QLatin1String("rb_parent_note");
            QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                                   "name = '%1'")
                                            .arg(index),
                                    QVariantMap())
                             .toInt(),
                     kept ? 1 : 0);
        }
        // The next id follows the deleted ones; code and qty come from their DEFAULTs.
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO rb_parent (owner) VALUES (1)")),
                 qPrintable(q->lastError().text()));
        // Ids 4 and 5 were used and deleted, so a kept counter gives 6. A counter rebuilt from the
        // rows would give 4.
        QCOMPARE(q->selectArrayArray(QStringLiteral("SELECT id, code, qty FROM rb_parent WHERE id > 3"), QVariantMap()),
                 (QVariantList {QVariantList {6, "A1", 5}}));
        // The trigger still fires and logs the new id 6.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT pid FROM rb_log"), QString(), QVariantMap()),
                 QVariantList {6});
        // The CHECK and REFERENCES clauses still refuse.
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO rb_parent (qty) VALUES (-1)")));
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO rb_parent (owner) VALUES (9)")));
        // Deleting a parent still cascades to its child.
        QVERIFY(q->execSql(QStringLiteral("DELETE FROM rb_parent WHERE id = 1")));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM rb_child"), QVariantMap()).toInt(), 1);
        for (const QString &name : q->getTableList()) {
            QVERIFY2(!name.endsWith(QLatin1String("_bakeup")), qPrintable(name));
        }
        // Leaves foreign keys off, as the setup of this test expects them.
        QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
    }

    // Maps that a script passes hold script values; they read as plain ones.
    void scriptForms()
    {
        // Builds the structure from JavaScript values wrapped in QVariants and expects the same
        // result as from plain values.
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        dropIfExists(q.get(), QStringLiteral("s_js"));
        QJSEngine engine;
        // The script writes 'serial' and 'primary' in lower case. The read-back map shows them
        // upper-cased.
        const QVariantMap structure {
                {"field",
                 QVariant::fromValue(engine.evaluate(QStringLiteral("[{name: 'a', type: 'serial', notnull: true}]")))},
                {"index", QVariant::fromValue(engine.evaluate(QStringLiteral("[{type: 'primary', field: 'a'}]")))}};
        QVERIFY2(q->replaceTableStruct(QStringLiteral("s_js"), structure), qPrintable(q->lastError().text()));
        // Only the type is a script value here. The name is a plain string.
        const QVariantMap added {{"name", "b"},
                                 {"type", QVariant::fromValue(engine.toScriptValue(QStringLiteral("TEXT")))}};
        QVERIFY2(q->addField(QStringLiteral("s_js"), added), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(QStringLiteral("s_js")),
                 (QVariantMap {{"field", QVariantList {field("a", "SERIAL", true), field("b", "TEXT")}},
                               {"index", QVariantList {key("PRIMARY", "a")}}}));
    }

    void qualifiedNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
    }

    // "schema.table" is one table for the schema operations and the row
    // operations alike, and the catalogue holds it under that schema.
    void qualifiedNames()
    {
        // Runs every schema and row operation on "schema.t7" and checks through information_schema
        // that the table lives in that schema under its bare name.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool maria = driver == QLatin1String("QMYSQL");
        // On MariaDB the schema is the connection's own database, named by the environment. On
        // PostgreSQL a schema s5 is made and dropped around the test.
        const QString schema = maria ? qEnvironmentVariable("VEK_TEST_MYSQL_DATABASE") : QStringLiteral("s5");
        QVERIFY(!schema.isEmpty());
        if (!maria) {
            QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA IF EXISTS s5 CASCADE")));
            QVERIFY(q->execSql(QStringLiteral("CREATE SCHEMA s5")));
        }
        const QString table = schema + QStringLiteral(".t7");
        const QString moved = schema + QStringLiteral(".t8");
        dropIfExists(q.get(), moved);
        // Counts tables of the given schema and name in information_schema, to tell a table in the
        // schema apart from one literally named "schema.t7".
        const auto made = [&](const QString &iSchema, const QString &iName) {
            return q->selectValue(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                                 "WHERE table_schema = '%1' AND table_name = '%2'")
                                          .arg(iSchema, iName),
                                  QVariantMap())
                    .toInt();
        };

        makeRowTable(q.get(), table);
        QCOMPARE(made(schema, QStringLiteral("t7")), 1);
        // No table carries the dotted text as its own name, neither in the schema nor in public.
        QCOMPARE(made(schema, table), 0);
        QCOMPARE(made(QStringLiteral("public"), table), 0);
        QVERIFY(q->isTableExists(table));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList().size(), 3);
        QCOMPARE(indexTexts(q->getTableStruct(table)), QStringList {"PRIMARY:id"});

        // Each call gets the qualified name. A column w is added, retyped and dropped, then v is
        // added through replaceTableStruct.
        QVERIFY2(q->addField(table, field("w", "INTEGER")), qPrintable(q->lastError().text()));
        QVERIFY2(q->alterField(table, field("w", "VARCHAR", false, 30)), qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "x", "n", "w"}));
        QVERIFY2(q->dropField(table, QStringLiteral("w")), qPrintable(q->lastError().text()));
        QVariantMap wanted = q->getTableStruct(table);
        QVariantList fields = wanted.value(QStringLiteral("field")).toList();
        fields.append(field("v", "INTEGER"));
        wanted.insert(QStringLiteral("field"), fields);
        QVERIFY2(q->replaceTableStruct(table, wanted), qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "x", "n", "v"}));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());

        // A rename to schema.t8 moves the table within its schema. Both counts confirm it, and
        // then the drop.
        QVERIFY2(q->renameTable(table, moved), qPrintable(q->lastError().text()));
        QCOMPARE(made(schema, QStringLiteral("t7")), 0);
        QCOMPARE(made(schema, QStringLiteral("t8")), 1);
        QVERIFY(!q->isTableExists(table));
        QVERIFY2(q->dropTable(moved), qPrintable(q->lastError().text()));
        QCOMPARE(made(schema, QStringLiteral("t8")), 0);
        QVERIFY(!q->isTableExists(moved));
        if (!maria) {
            QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA s5 CASCADE")));
        }
    }

    // Each row creates s_decl with the types its server offers, inserts three rows and lists the
    // field maps getTableStruct must return: portable names such as INTEGER and VARCHAR with
    // length for some types, and the server's own type text for the rest.
    void declaredTypes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QVariantList>("fields");
        QTest::addColumn<QStringList>("indexes");
        // Rows inserted out of qty order, so a result read in qty order does not depend on insert
        // order.
        const QString rows = QStringLiteral("INSERT INTO s_decl (store, film, rate, grade, qty, kind) VALUES "
                                            "(1, 30, 2.99, 'G', 3, 'b'), (2, 10, 4.99, 'R', 1, 'a'), "
                                            "(1, 20, 0.99, 'P', 2, 'c')");
        // SQLite: a column with no type (note) reads as BLOB. Types such as "BLOB SUB_TYPE TEXT"
        // and "UNSIGNED BIG INT" read as written.
        QTest::newRow("sqlite")
                << "QSQLITE"
                << QStringList {"DROP TABLE IF EXISTS s_decl",
                                "CREATE TABLE s_decl (store INT NOT NULL, film SMALLINT NOT NULL, rate DECIMAL(4,2) "
                                "DEFAULT 4.99, grade CHAR(1), qty INT, kind varchar(20), at TIMESTAMP DEFAULT "
                                "CURRENT_TIMESTAMP, note, made DATETIME, descr BLOB SUB_TYPE TEXT, "
                                "big UNSIGNED BIG INT, PRIMARY KEY (store, film))",
                                rows}
                << QVariantList {field("store", "INT", true),
                                 field("film", "SMALLINT", true),
                                 field("rate", "DECIMAL(4,2)"),
                                 field("grade", "CHAR(1)"),
                                 field("qty", "INT"),
                                 field("kind", "VARCHAR", false, 20),
                                 field("at", "TIMESTAMP"),
                                 field("note", "BLOB"),
                                 field("made", "DATETIME"),
                                 field("descr", "BLOB SUB_TYPE TEXT"),
                                 field("big", "UNSIGNED BIG INT")}
                << QStringList {"PRIMARY:store,film"};
        // MariaDB: INT reads as INTEGER and VARCHAR as VARCHAR with its length. Others read as the
        // server writes them, such as tinyint(3) unsigned, enum(...), year(4) and timestamp(0).
        QTest::newRow("mariadb")
                << "QMYSQL"
                << QStringList {"DROP TABLE IF EXISTS s_decl",
                                "CREATE TABLE s_decl (store TINYINT UNSIGNED NOT NULL, film SMALLINT NOT NULL, "
                                "rate DECIMAL(4,2) NOT NULL DEFAULT 4.99, grade CHAR(1), rating ENUM('G','PG','NC-17') "
                                "DEFAULT 'G', features SET('Trailers','Deleted Scenes'), year YEAR, pic MEDIUMBLOB, "
                                "qty INT, kind VARCHAR(20), big VARCHAR(3000), at DATETIME(3), last_update TIMESTAMP "
                                "NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                                "PRIMARY KEY (store, film))",
                                rows}
                << QVariantList {field("store", "tinyint(3) unsigned", true),
                                 field("film", "smallint(6)", true),
                                 field("rate", "decimal(4,2)", true),
                                 field("grade", "char(1)"),
                                 field("rating", "enum('G','PG','NC-17')"),
                                 field("features", "set('Trailers','Deleted Scenes')"),
                                 field("year", "year(4)"),
                                 field("pic", "mediumblob"),
                                 field("qty", "INTEGER"),
                                 field("kind", "VARCHAR", false, 20),
                                 field("big", "VARCHAR", false, 3000),
                                 field("at", "datetime(3)"),
                                 field("last_update", "timestamp(0)", true)}
                << QStringList {"PRIMARY:store,film"};
        // PostgreSQL: an enum type, an array, tsvector and jsonb read as the server names them.
        // INT reads as INTEGER, and TIMESTAMP without a given precision as TIMESTAMP with length
        // 6.
        QTest::newRow("postgresql")
                << "QPSQL"
                << QStringList {"DROP TABLE IF EXISTS s_decl", "DROP TYPE IF EXISTS s_mpaa",
                                "CREATE TYPE s_mpaa AS ENUM ('G', 'PG', 'NC-17')",
                                "CREATE TABLE s_decl (store SMALLINT NOT NULL, film SMALLINT NOT NULL, rate "
                                "NUMERIC(4,2) NOT NULL DEFAULT 4.99, grade CHAR(1), rating s_mpaa DEFAULT 'G', "
                                "features TEXT[], qty INT, kind VARCHAR(20), big BIGINT, at TIMESTAMP(3) WITH TIME "
                                "ZONE, fulltext TSVECTOR, payload JSONB, last_update TIMESTAMP NOT NULL DEFAULT now(), "
                                "PRIMARY KEY (store, film))",
                                rows}
                << QVariantList {field("store", "smallint", true),
                                 field("film", "smallint", true),
                                 field("rate", "numeric(4,2)", true),
                                 field("grade", "character(1)"),
                                 field("rating", "s_mpaa"),
                                 field("features", "text[]"),
                                 field("qty", "INTEGER"),
                                 field("kind", "VARCHAR", false, 20),
                                 field("big", "bigint"),
                                 field("at", "timestamp(3) with time zone"),
                                 field("fulltext", "tsvector"),
                                 field("payload", "jsonb"),
                                 field("last_update", "TIMESTAMP", true, 6)}
                << QStringList {"PRIMARY:store,film"};
    }

    // Every column reads as the server declares it, and what was read,
    // handed back field by field and whole, runs nothing and changes no
    // definition, value or storage class; a real change rewrites only the
    // column it names.
    void declaredTypes()
    {
        // Reads s_decl, hands every column and then the whole map back, and expects no changing
        // statement, the same definition and the same stored values. It then checks a copy, one
        // real change, and type texts that smuggle in other statements or clauses.
        QFETCH(QString, driver);
        QFETCH(QStringList, setup);
        QFETCH(QVariantList, fields);
        QFETCH(QStringList, indexes);
        auto q = makeQuery(driver);
        QVERIFY(q);
        for (const QString &statement : qAsConst(setup)) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        const QString table = QStringLiteral("s_decl");
        const QVariantMap read = q->getTableStruct(table);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // On MariaDB the expected fields gain the database collation, as every character column
        // reads with it.
        fields = collated(q.get(), driver, fields);
        QCOMPARE(read.value(QStringLiteral("field")).toList(), fields);
        QCOMPARE(indexTexts(read), indexes);

        const QStringList columns = names(read);
        const QString order = QStringLiteral("qty");
        // Snapshots of the definition and of every value (with its storage class on SQLite), taken
        // before the hand-back.
        const QString definition = storedDefinition(q.get(), driver, table);
        const QVariantList values = storedValues(q.get(), driver, table, columns, order);
        QCOMPARE(values.size(), 3);
        {
            VekLogCapture log;
            for (const QVariant &entry : fields) {
                QVERIFY2(q->alterField(table, entry.toMap()), qPrintable(q->lastError().text()));
            }
            QVERIFY2(q->replaceTableStruct(table, read), qPrintable(q->lastError().text()));
            QCOMPARE(changingStatements(log), QStringList());
        }
        QCOMPARE(storedDefinition(q.get(), driver, table), definition);
        QCOMPARE(storedValues(q.get(), driver, table, columns, order), values);
        // The map must also read back as it did before the hand-back.
        QCOMPARE(q->getTableStruct(table), read);
        // A table made from the map has the same columns.
        const QString copy = QStringLiteral("s_decl_copy");
        dropIfExists(q.get(), copy);
        // A new table made from the map must read back as the same map.
        QVERIFY2(q->createTable(copy, read), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(copy), read);
        QVERIFY(q->dropTable(copy));
        // Integers stay integers: they compare and sort as numbers.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT MAX(film) FROM s_decl"), QVariantMap()).toInt(), 30);

        // A real change rewrites the column it names, only in what differs.
        QVERIFY2(q->alterField(table, field("kind", "VARCHAR", true, 40)), qPrintable(q->lastError().text()));
        QVariantList changed = fields;
        // The changed entry is found by the column's position in the name list.
        changed[columns.indexOf(QStringLiteral("kind"))]
                = collated(q.get(), driver, field("kind", "VARCHAR", true, 40));
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList(), changed);
        QCOMPARE(storedValues(q.get(), driver, table, columns, order), values);
        const QString after = storedDefinition(q.get(), driver, table);
        // Collects the lines of the old definition that are not in the new one.
        QStringList gone;
        for (const QString &line : definition.split(QLatin1Char('\n'))) {
            if (!after.split(QLatin1Char('\n')).contains(line)) {
                gone.append(line);
            }
        }
        if (driver != QLatin1String("QSQLITE")) {
            // Exactly one line may differ, and it names kind. On PostgreSQL this also means the
            // relation line with relfilenode did not change, so the table was not rewritten.
            QCOMPARE(gone.size(), 1);
            QVERIFY2(gone.first().contains(QLatin1String("kind")), qPrintable(gone.first()));
        } else {
            // On SQLite the new stored text must be the old one with only kind's declaration
            // rewritten.
            QCOMPARE(after,
                     QString(definition)
                             .replace(QStringLiteral("kind varchar(20)"), QStringLiteral("kind VARCHAR(40) NOT NULL")));
        }

        // A declared type is written as it stands, so it may not end the statement.
        VekLogCapture log;
        // A type text containing ")); DROP TABLE ..." is refused with "Field error", and the table
        // and column kind are still there afterwards.
        QVERIFY(!q->alterField(table, field("grade", "CHAR(2)); DROP TABLE s_decl; --")));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        // An enum value ending in a backslash and a quote is refused too.
        QVERIFY(!q->addField(table, field("extra", "enum('a\\\\'')")));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        // Nor may it start another clause of the statement.
        QVERIFY(!q->alterField(table, field("qty", "bigint, DROP COLUMN kind")));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        // replaceTableStruct with a type that adds a DROP COLUMN clause is refused as well.
        QVERIFY(!q->replaceTableStruct(table, withField(read, field("qty", "bigint, DROP COLUMN kind"))));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        // None of the refused calls may have run a changing statement.
        QCOMPARE(changingStatements(log), QStringList());
        QVERIFY(q->isTableExists(table));
        QVERIFY(q->isFieldExists(table, QStringLiteral("kind")));
    }

    // Type texts that getTableStruct reports but that a new column would not be allowed: a quoted
    // name with a dash, an inline comment, and a backslash inside an enum value.
    void readTypeHandedBack_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("type"); // of c as it reads
        QTest::newRow("sqlite, a dash in a quoted type name")
                << "QSQLITE"
                << "CREATE TABLE s_rt (id INTEGER PRIMARY KEY, c \"my-type\", d INT)"
                << "my-type";
        QTest::newRow("sqlite, a comment in the type")
                << "QSQLITE"
                << "CREATE TABLE s_rt (id INTEGER PRIMARY KEY, c VARCHAR/*n*/(10), d INT)"
                << "VARCHAR/*n*/(10)";
        QTest::newRow("mariadb, a backslash in a value")
                << "QMYSQL"
                << "CREATE TABLE s_rt (id INT PRIMARY KEY, c ENUM('a\\\\b','c'), d INT)"
                << "enum('a\\\\b','c')";
    }

    // A type the server reports is handed back as read although the same
    // text is refused for a new column: the column's own type is never
    // written, so a change of its NULL flag alone runs too.
    void readTypeHandedBack()
    {
        // Creates s_rt with such a column c, hands c back unchanged, changes only its NULL flag,
        // and expects the same type text to be refused for a new column e.
        QFETCH(QString, driver);
        QFETCH(QString, create);
        QFETCH(QString, type);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_rt");
        dropIfExists(q.get(), table);
        QVERIFY2(q->execSql(create), qPrintable(q->lastError().text()));
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO s_rt (id, c, d) VALUES (1, 'c', 1)")),
                 qPrintable(q->lastError().text()));
        const QVariantMap read = q->getTableStruct(table);
        // Index 1 is c (id, c, d).
        QVariantMap c = read.value(QStringLiteral("field")).toList().value(1).toMap();
        QCOMPARE(c, collated(q.get(), driver, field("c", type)));
        const QString definition = storedDefinition(q.get(), driver, table);
        {
            VekLogCapture log;
            QVERIFY2(q->alterField(table, c), qPrintable(q->lastError().text()));
            QVERIFY2(q->replaceTableStruct(table, read), qPrintable(q->lastError().text()));
            // The hand-back of c alone and of the whole map must run no changing statement.
            QCOMPARE(changingStatements(log), QStringList());
        }
        QCOMPARE(storedDefinition(q.get(), driver, table), definition);

        c.insert(QStringLiteral("notnull"), true);
        // Only the NULL flag changes. The column must read back with the same type text and
        // notnull true.
        QVERIFY2(q->alterField(table, c), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList().value(1).toMap(), c);
        // addField with the read type text is refused with "Field error", and no column e exists
        // afterwards.
        QVERIFY(!q->addField(table, field("e", type)));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY(!q->isFieldExists(table, QStringLiteral("e")));
        QVERIFY(q->dropTable(table));
    }

    // Three tables per server: a key the server numbers, a key it does not number, and a
    // two-column key. The expected fields are their six columns in order. keyless is the table
    // whose key gets no number.
    void numberedKeys_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QVariantList>("fields");
        QTest::addColumn<QString>("keyless");
        // On SQLite an INTEGER PRIMARY KEY reads as SERIAL without NOT NULL. The same key in a
        // WITHOUT ROWID table reads as INTEGER NOT NULL.
        QTest::newRow("sqlite") << "QSQLITE"
                                << QStringList {"CREATE TABLE s_num (a INTEGER PRIMARY KEY, b INT)",
                                                "CREATE TABLE s_num2 (a INTEGER PRIMARY KEY, b INT) WITHOUT ROWID",
                                                "CREATE TABLE s_num3 (a INTEGER, b INTEGER, PRIMARY KEY (a, b))"}
                                << QVariantList {field("a", "SERIAL", false), field("b", "INT"),
                                                 field("a", "INTEGER", true), field("b", "INT"),
                                                 field("a", "INTEGER"),       field("b", "INTEGER")}
                                << "s_num2";
        QTest::newRow("mariadb") << "QMYSQL"
                                 << QStringList {"CREATE TABLE s_num (a INT AUTO_INCREMENT PRIMARY KEY, b INT)",
                                                 "CREATE TABLE s_num2 (a INT PRIMARY KEY, b INT)",
                                                 "CREATE TABLE s_num3 (a INT, b INT, PRIMARY KEY (a, b))"}
                                 << QVariantList {field("a", "SERIAL", true),  field("b", "INTEGER"),
                                                  field("a", "INTEGER", true), field("b", "INTEGER"),
                                                  field("a", "INTEGER", true), field("b", "INTEGER", true)}
                                 << "s_num2";
        // On PostgreSQL both SERIAL and an identity column read as SERIAL. The BIGSERIAL column
        // that is no key reads as bigint NOT NULL.
        QTest::newRow("postgresql")
                << "QPSQL"
                << QStringList {"CREATE TABLE s_num (a SERIAL PRIMARY KEY, b INT GENERATED BY DEFAULT AS IDENTITY)",
                                "CREATE TABLE s_num2 (a INT PRIMARY KEY, b BIGSERIAL)",
                                "CREATE TABLE s_num3 (a INT, b INT, PRIMARY KEY (a, b))"}
                << QVariantList {field("a", "SERIAL", true), field("b", "SERIAL", true),  field("a", "INTEGER", true),
                                 field("b", "bigint", true), field("a", "INTEGER", true), field("b", "INTEGER", true)}
                << "s_num2";
    }

    // "SERIAL" only where the server numbers the column; a composite key is
    // all its columns. A key handed back gets no numbering: an insert that
    // leaves it out still fails.
    void numberedKeys()
    {
        // Reads each table, checks its key, and hands every field and then the whole map back. A
        // hand-back must not add numbering, so inserts that leave the key out still fail.
        QFETCH(QString, driver);
        QFETCH(QStringList, setup);
        QFETCH(QVariantList, fields);
        QFETCH(QString, keyless);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QStringList tables {"s_num", "s_num2", "s_num3"};
        for (const QString &table : tables) {
            dropIfExists(q.get(), table);
        }
        for (const QString &statement : qAsConst(setup)) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        QVariantList read;
        for (const QString &table : tables) {
            const QVariantMap structure = q->getTableStruct(table);
            // The field lists of the three tables are joined in order and compared with the row's
            // six expected maps at the end.
            read += structure.value(QStringLiteral("field")).toList();
            QCOMPARE(indexTexts(structure),
                     QStringList {table == QLatin1String("s_num3") ? "PRIMARY:a,b" : "PRIMARY:a"});
            // A new capture per table, so each table's hand-back must run nothing that changes
            // anything.
            VekLogCapture log;
            for (const QVariant &entry : structure.value(QStringLiteral("field")).toList()) {
                QVERIFY2(q->alterField(table, entry.toMap()), qPrintable(q->lastError().text()));
            }
            QVERIFY2(q->replaceTableStruct(table, structure), qPrintable(q->lastError().text()));
            QCOMPARE(changingStatements(log), QStringList());
        }
        QCOMPARE(read, fields);
        // s_num2's key has no numbering, so an insert without a must fail. It would succeed had
        // the hand-back added numbering.
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO %1 (b) VALUES (1)").arg(keyless)));
        if (driver != QLatin1String("QSQLITE")) { // SQLite lets NULL into a key of several columns
            QVERIFY(!q->execSql(QStringLiteral("INSERT INTO s_num3 (b) VALUES (1)")));
        }
    }

    void tableKinds_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
    }

    // A partitioned parent (PostgreSQL) and a system-versioned table
    // (MariaDB) are listed, read, and changed, or refused with the table as
    // it was.
    void tableKinds()
    {
        // Makes a PostgreSQL table partitioned by range or a MariaDB system-versioned table, and
        // runs list, read, hand-back, add, alter and drop on it.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool maria = driver == QLatin1String("QMYSQL");
        const QString table = QStringLiteral("s_kind");
        // CASCADE on PostgreSQL also drops the partition s_kind_low.
        QVERIFY(q->execSql(maria ? QStringLiteral("DROP TABLE IF EXISTS s_kind")
                                 : QStringLiteral("DROP TABLE IF EXISTS s_kind CASCADE")));
        const QStringList setup
                = maria ? QStringList {"CREATE TABLE s_kind (id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(10) NOT "
                                       "NULL) WITH SYSTEM VERSIONING",
                                       "INSERT INTO s_kind (code) VALUES ('a'), ('b')"}
                        : QStringList {"CREATE TABLE s_kind (id INT NOT NULL, code VARCHAR(10) NOT NULL, PRIMARY KEY "
                                       "(id)) PARTITION BY RANGE (id)",
                                       "CREATE TABLE s_kind_low PARTITION OF s_kind FOR VALUES FROM (0) TO (100)",
                                       "INSERT INTO s_kind (id, code) VALUES (1, 'a'), (2, 'b')"};
        for (const QString &statement : setup) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        QVERIFY(q->getTableList().contains(table));
        QVERIFY(q->isTableExists(table));
        const QVariantMap read = q->getTableStruct(table);
        // The id reads as SERIAL on MariaDB (AUTO_INCREMENT) and as INTEGER on PostgreSQL, where
        // the key is not numbered.
        QCOMPARE(read.value(QStringLiteral("field")).toList(),
                 collated(q.get(), driver,
                          QVariantList {field("id", maria ? "SERIAL" : "INTEGER", true),
                                        field("code", "VARCHAR", true, 10)}));
        QCOMPARE(indexTexts(read), QStringList {"PRIMARY:id"});
        const QString definition = storedDefinition(q.get(), driver, table);
        {
            VekLogCapture log;
            QVERIFY2(q->replaceTableStruct(table, read), qPrintable(q->lastError().text()));
            QCOMPARE(changingStatements(log), QStringList());
        }
        const auto codes = [&]() {
            return q->selectArrayArray(QStringLiteral("SELECT code FROM s_kind ORDER BY id"), QVariantMap());
        };
        const QVariantList rows {QVariantList {"a"}, QVariantList {"b"}};
        // Each result is stored and judged after all three calls, so every call runs even when an
        // earlier one is refused.
        const bool added = q->addField(table, field("note", "TEXT"));
        const bool altered = q->alterField(table, field("code", "VARCHAR", true, 20));
        // The codes read the same after the alter attempt, whether it was refused or widened the
        // column.
        QCOMPARE(codes(), rows);
        const bool dropped = q->dropField(table, QStringLiteral("code"));
        if (maria) {
            // The server keeps a versioned table's history as it is: every change is refused whole.
            QVERIFY(!added && !altered && !dropped);
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
            QVERIFY2(q->lastError().text().contains(QLatin1String("system-versioned")),
                     qPrintable(q->lastError().text()));
            // On MariaDB the definition and the map are exactly as before all three calls.
            QCOMPARE(storedDefinition(q.get(), driver, table), definition);
            QCOMPARE(q->getTableStruct(table), read);
        } else {
            // On PostgreSQL all three succeed: note is added and code dropped, and the two rows
            // are still in the partition.
            QVERIFY2(added && altered && dropped, qPrintable(q->lastError().text()));
            QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "note"}));
            QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM s_kind_low"), QVariantMap()).toInt(), 2);
        }
        QVERIFY(q->execSql(maria ? QStringLiteral("DROP TABLE s_kind") : QStringLiteral("DROP TABLE s_kind CASCADE")));
    }

    void notNullOnRows_data() { addDrivers(); }

    // A NOT NULL column without a default has no value for the rows there
    // are: refused on every server, and the table stays as it was.
    void notNullOnRows()
    {
        // Adds a NOT NULL column without a default to a table with rows. It must fail on every
        // server, and succeed once the rows are gone.
        QFETCH(QString, driver);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_notnull");
        makeRowTable(q.get(), table);
        // The refusal has code SQL_QUERY_ERROR, and no column named must remains.
        QVERIFY(!q->addField(table, field("must", "INTEGER", true)));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(!q->isFieldExists(table, QStringLiteral("must")));
        QVariantMap wanted = q->getTableStruct(table);
        // The same column through replaceTableStruct is refused too, and the three rows are
        // unchanged.
        QVERIFY(!q->replaceTableStruct(table, withField(wanted, field("must", "TEXT", true))));
        QVERIFY(!q->isFieldExists(table, QStringLiteral("must")));
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());

        // With no rows left, the same column is accepted and reads back as INTEGER NOT NULL at the
        // end of the list.
        QVERIFY(q->execSql(QStringLiteral("DELETE FROM s_notnull")));
        QVERIFY2(q->addField(table, field("must", "INTEGER", true)), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList().last().toMap(),
                 field("must", "INTEGER", true));
    }

    // Each type text in the list carries something beyond a type: a USING or ON CONFLICT clause, a
    // constraint, a default, a generated expression, a NULL flag, a position, a comment,
    // AUTO_INCREMENT, or a trailing value. Every server gets every text.
    void clauseInType_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("type");
        const QStringList common {"integer USING 0",
                                  "text USING NULL",
                                  "INT UNIQUE ON CONFLICT REPLACE",
                                  "VARCHAR(50) NOT NULL ON CONFLICT IGNORE",
                                  "INT ON CONFLICT IGNORE",
                                  "INT UNIQUE",
                                  "INT PRIMARY KEY",
                                  "INT REFERENCES s_clause (id)",
                                  "INT CHECK (n > 100)",
                                  "INT DEFAULT 5",
                                  "DEFAULT 5",
                                  "INT GENERATED ALWAYS AS (id * 2) STORED",
                                  "INT AS (id * 2)",
                                  "INT NULL",
                                  "NULL",
                                  "INT NOT NULL",
                                  "INT FIRST",
                                  "INT AFTER id",
                                  "INT CONSTRAINT c_n UNIQUE",
                                  "INT COMMENT 'n'",
                                  "INT AUTO_INCREMENT",
                                  "numeric(4,2)[] USING NULL",
                                  "INT(4) 5"};
        const QList<QPair<QString, QString>> drivers {
                {"postgresql", "QPSQL"}, {"mariadb", "QMYSQL"}, {"sqlite", "QSQLITE"}};
        for (const auto &driver : drivers) {
            for (const QString &type : common) {
                QTest::newRow(qPrintable(driver.first + QLatin1String(": ") + type)) << driver.second << type;
            }
            if (driver.second != QLatin1String("QMYSQL")) { // MariaDB takes a collation of the column's own
                QTest::newRow(qPrintable(driver.first + QLatin1String(": text COLLATE")))
                        << driver.second << "text COLLATE \"C\"";
            }
        }
    }

    // A type text names a type and nothing else: a clause in it, which the
    // server would read as a clause of the statement (USING rewrites every
    // value, ON CONFLICT drops rows in a SQLite rebuild), is refused by every
    // operation, and the table stays as it was.
    void clauseInType()
    {
        // Tries one such type text through alterField, replaceTableStruct, addField and
        // createTable. Each must give "Field error", and nothing may run or change.
        QFETCH(QString, driver);
        QFETCH(QString, type);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_clause");
        makeRowTable(q.get(), table);
        // The definition and the map are taken before any attempt, and the copy's name is made
        // free.
        const QString definition = storedDefinition(q.get(), driver, table);
        const QVariantMap read = q->getTableStruct(table);
        const QString copy = QStringLiteral("s_clause_copy");
        dropIfExists(q.get(), copy);
        VekLogCapture log;
        QVERIFY(!q->alterField(table, field("n", type)));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY(!q->replaceTableStruct(table, withField(read, field("n", type))));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY(!q->addField(table, field("m", type)));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY(!q->createTable(copy, withField(read, field("n", type))));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        // No changing statement was logged, the stored definition and the rows are as before, and
        // no copy table exists.
        QCOMPARE(changingStatements(log), QStringList());
        QCOMPARE(storedDefinition(q.get(), driver, table), definition);
        QCOMPARE(rows(q.get(), table, QStringLiteral("x, n")), expectedRows());
        QVERIFY(!q->isTableExists(copy));
    }

    // A type text that names a type of the server is taken by every
    // operation that writes one, as the server declares it.
    void typeTextAccepted_data()
    {
        // Type texts each server takes although they contain several words, quotes, brackets or
        // clauses of their own. The last SQLite entries contain words that elsewhere start a
        // clause.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("type");
        const QList<QPair<QString, QStringList>> types {
                {"QPSQL",
                 {"double precision", "character varying(20)", "timestamp(3) with time zone", "numeric(10,2)[]",
                  "bit varying(8)", "interval day to second(3)", "integer ARRAY[3]", "\"char\""}},
                {"QMYSQL",
                 {"decimal(10,2) unsigned zerofill", "varchar(20) character set utf8mb4 collate utf8mb4_bin",
                  "enum('a,b','c''d')", "set('x','y')", "double precision", "national char(3)", "nchar varchar(4)",
                  "nvarchar(5)", "char(3) ascii", "varchar(3) unicode", "char(3) byte"}},
                {"QSQLITE",
                 {"VARYING CHARACTER(255)", "NATIVE CHARACTER(70)", "UNSIGNED BIG INT", "DOUBLE PRECISION",
                  // Words SQLite reads as names within a type, though they are keywords elsewhere.
                  "TIMESTAMP WITH TIME ZONE", "timestamp without time zone", "TEXT REPLACE", "INT ROW"}}};
        for (const auto &entry : types) {
            for (const QString &type : entry.second) {
                QTest::newRow(qPrintable(entry.first + QLatin1String(": ") + type)) << entry.first << type;
            }
        }
    }

    // Each type text must be accepted by createTable, by addField, and by alterField when the NULL
    // flag is added.
    void typeTextAccepted()
    {
        QFETCH(QString, driver);
        QFETCH(QString, type);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_type_ok");
        dropIfExists(q.get(), table);
        QVERIFY2(q->createTable(table,
                                QVariantMap {{"field", QVariantList {field("id", "INTEGER", true), field("c", type)}},
                                             {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        QVERIFY2(q->addField(table, field("d", type)), qPrintable(q->lastError().text()));
        QVERIFY2(q->alterField(table, field("d", type, true)), qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "c", "d"}));
        QVERIFY(q->dropTable(table));
    }

    // A rebuild whose copy would hold fewer rows than the table (a conflict
    // clause of the table's own that drops what now collides) changes nothing.
    void rebuildKeepsEveryRow()
    {
        // SQLite only. A unique key with ON CONFLICT IGNORE would make the copy drop rows that
        // collide after a type change. The rebuild must see that and change nothing.
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        const QString table = QStringLiteral("s_lose");
        dropIfExists(q.get(), table);
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_lose (id INTEGER PRIMARY KEY, a TEXT UNIQUE ON CONFLICT "
                                          "IGNORE, b VARCHAR(10))")));
        // Under INTEGER the texts '1' and '01' both become 1 and collide, so a copy would keep 2
        // of its 3 rows, as the error text reports.
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_lose (a, b) VALUES ('1', 'x'), ('01', 'y'), ('2', 'z')")));
        const QString definition = storedDefinition(q.get(), QStringLiteral("QSQLITE"), table);
        const auto values = [&]() {
            return q->selectArrayArray(QStringLiteral("SELECT id, a, typeof(a), b FROM s_lose ORDER BY id"),
                                       QVariantMap());
        };
        const QVariantList before = values();
        QCOMPARE(before.size(), 3);
        // Refused, with the count in the error. replaceTableStruct with the same change is refused
        // too, and the rows keep their ids, values and storage classes.
        QVERIFY(!q->alterField(table, field("a", "INTEGER")));
        QVERIFY2(q->lastError().text().contains(QLatin1String("2 of its 3 rows")), qPrintable(q->lastError().text()));
        QVERIFY(!q->replaceTableStruct(table, withField(q->getTableStruct(table), field("a", "INTEGER"))));
        QCOMPARE(values(), before);
        // Inside a caller's transaction too, which goes on.
        QVERIFY(q->begin(true));
        QVERIFY(!q->alterField(table, field("a", "INTEGER")));
        QVERIFY2(q->lastError().text().contains(QLatin1String("2 of its 3 rows")), qPrintable(q->lastError().text()));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_lose (a, b) VALUES ('3', 'w')")));
        QCOMPARE(q->commit(), 0);
        QCOMPARE(values().size(), 4);
        // The row added in the transaction is removed, so the definition can be compared with the
        // one from the start.
        QVERIFY(q->execSql(QStringLiteral("DELETE FROM s_lose WHERE a = '3'")));
        QCOMPARE(storedDefinition(q.get(), QStringLiteral("QSQLITE"), table), definition);
        // A change that keeps every row goes through.
        QVERIFY2(q->alterField(table, field("b", "VARCHAR", true, 20)), qPrintable(q->lastError().text()));
        QCOMPARE(values().size(), 3);
    }

    // MariaDB keeps a key column NOT NULL without a word: the call says so.
    void ignoredChangeFails()
    {
        // A primary key column keeps NOT NULL on MariaDB whatever is asked. The call must report
        // that instead of returning true.
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        const QString table = QStringLiteral("s_ignored");
        dropIfExists(q.get(), table);
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_ignored (code VARCHAR(10) NOT NULL, n INT, PRIMARY KEY "
                                          "(code))")));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_ignored (code, n) VALUES ('a', 1)")));
        const QVariantMap read = q->getTableStruct(table);
        // Dropping NOT NULL from the key column code is refused with "Field error", and the text
        // names NOT NULL.
        QVERIFY(!q->alterField(table, field("code", "VARCHAR", false, 10)));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QVERIFY2(q->lastError().text().contains(QLatin1String("NOT NULL")), qPrintable(q->lastError().text()));
        // replaceTableStruct with the same change is refused the same way, and the map is as it
        // was read.
        QVERIFY(!q->replaceTableStruct(table, withField(read, field("code", "VARCHAR", false, 10))));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QCOMPARE(q->getTableStruct(table), read);
        // The other column changes as asked.
        QVERIFY2(q->alterField(table, field("n", "INTEGER", true)), qPrintable(q->lastError().text()));
    }

    // A column's own collation is part of the map, so a table made from it
    // compares and returns values as the source does; handed back it changes nothing.
    void columnCollationCopied()
    {
        // MariaDB table with a default collation of utf8mb4_general_ci and two columns with binary
        // collations. The map must carry each collation, a hand-back must change nothing, and a
        // copy must compare as the source does.
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        for (const QString &table : {QStringLiteral("s_coll"), QStringLiteral("s_coll_copy")}) {
            dropIfExists(q.get(), table);
        }
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_coll (id INT PRIMARY KEY, name VARCHAR(20), pass "
                                          "VARCHAR(40) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin, code CHAR(4) "
                                          "COLLATE utf8mb4_bin) DEFAULT CHARSET utf8mb4 COLLATE utf8mb4_general_ci")));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_coll VALUES (1, 'Ann', 'Secret', 'AB'), (2, 'ann', "
                                          "'secret', 'ab')")));
        const QVariantMap read = q->getTableStruct(QStringLiteral("s_coll"));
        // Expected maps: pass with its declared utf8mb3_bin, code with utf8mb4_bin and its type as
        // written, name with the table's utf8mb4_general_ci, and id with no collation.
        QVariantMap pass = field("pass", "VARCHAR", false, 40);
        pass.insert(QStringLiteral("collation"), QStringLiteral("utf8mb3_bin"));
        QVariantMap code = field("code", "char(4)");
        code.insert(QStringLiteral("collation"), QStringLiteral("utf8mb4_bin"));
        // The table's own collation, carried too.
        QVariantMap name = field("name", "VARCHAR", false, 20);
        name.insert(QStringLiteral("collation"), QStringLiteral("utf8mb4_general_ci"));
        QCOMPARE(read.value(QStringLiteral("field")).toList(),
                 (QVariantList {field("id", "INTEGER", true), name, pass, code}));
        {
            VekLogCapture log;
            QVERIFY2(q->replaceTableStruct(QStringLiteral("s_coll"), read), qPrintable(q->lastError().text()));
            QVERIFY2(q->alterField(QStringLiteral("s_coll"), pass), qPrintable(q->lastError().text()));
            QCOMPARE(changingStatements(log), QStringList());
        }
        QVERIFY2(q->createTable(QStringLiteral("s_coll_copy"), read), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(QStringLiteral("s_coll_copy")), read);
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_coll_copy SELECT * FROM s_coll")));
        for (const QString &table : {QStringLiteral("s_coll"), QStringLiteral("s_coll_copy")}) {
            // %1 is filled with the table here, leaving %2, which the next arg() fills with the
            // condition. For example, "SELECT COUNT(*) FROM s_coll WHERE pass = 'secret'".
            const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table);
            // Binary collations tell 'Secret' from 'secret' and 'AB' from 'ab', giving 1 each. The
            // general_ci column finds both 'Ann' and 'ann', giving 2.
            QCOMPARE(q->selectValue(count.arg(QStringLiteral("pass = 'secret'")), QVariantMap()).toInt(), 1);
            QCOMPARE(q->selectValue(count.arg(QStringLiteral("code = 'ab'")), QVariantMap()).toInt(), 1);
            QCOMPARE(q->selectValue(count.arg(QStringLiteral("name = 'ann'")), QVariantMap()).toInt(), 2);
        }
        // The row API returns the values as it does from the source.
        for (const QString &column : {QStringLiteral("pass"), QStringLiteral("code")}) {
            const QString value = QStringLiteral("SELECT %1 FROM %2 WHERE id = 1").arg(column);
            const QVariant source = q->selectValue(value.arg(QStringLiteral("s_coll")), QVariantMap());
            const QVariant copied = q->selectValue(value.arg(QStringLiteral("s_coll_copy")), QVariantMap());
            // Values read from the copy must have the same QVariant type as those from the source,
            // not just the same text.
            QCOMPARE(copied.userType(), source.userType());
            QCOMPARE(copied, source);
        }
        // A collation is a name: anything else is refused before anything runs.
        dropIfExists(q.get(), QStringLiteral("s_coll_copy"));
        QVariantMap bad = pass;
        // A collation text that adds clauses is refused, and no table is made.
        bad.insert(QStringLiteral("collation"), QStringLiteral("utf8mb3_bin NOT NULL DEFAULT 'x'"));
        QVERIFY(!q->createTable(QStringLiteral("s_coll_copy"), withField(read, bad)));
        QVERIFY(!q->isTableExists(QStringLiteral("s_coll_copy")));
    }

    // Every name the table list gives is one that every operation takes:
    // schema and table with blanks and dots are told apart by what exists,
    // and a name that reads as two tables is refused, never taken for one.
    void spacedAndDottedNames()
    {
        // PostgreSQL only. Schemas named "Other Schema" and "s.dot" make one name readable several
        // ways. Each call must act on the one table it means, and refuse a name that could mean
        // two.
        auto q = makeQuery(QStringLiteral("QPSQL"));
        QVERIFY(q);
        for (const QString &schema : {QStringLiteral("Other Schema"), QStringLiteral("s.dot")}) {
            QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema)));
            QVERIFY(q->execSql(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema)));
        }
        // Public tables literally named "Other Schema.My Table" and "s.dot.a b" are removed, since
        // either would add a reading of the names below.
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS \"Other Schema.My Table\"")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS \"s.dot.a b\"")));
        // The definitions of both twins and of the s.dot table, compared before and after the
        // refused calls.
        const auto definitions = [&]() {
            QStringList lines;
            for (const QString &table :
                 {QStringLiteral("\"Other Schema\".\"My Table\""), QStringLiteral("\"Other Schema.My Table\""),
                  QStringLiteral("\"s.dot\".\"a.b c\"")}) {
                lines.append(storedDefinition(q.get(), QStringLiteral("QPSQL"), table));
            }
            return lines;
        };

        // One reading exists: every operation works on it.
        const QString dotted = QStringLiteral("s.dot.a.b c");
        // "s.dot.a.b c" can only mean table "a.b c" in schema "s.dot", so createTable makes it
        // there, and the quoted insert below reaches the same table.
        QVERIFY(!q->isTableExists(dotted));
        QVERIFY2(q->createTable(dotted, QVariantMap {{"field", QVariantList {field("id", "SERIAL", true),
                                                                             field("x", "VARCHAR", false, 20),
                                                                             field("n", "INTEGER")}},
                                                     {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO \"s.dot\".\"a.b c\" (x, n) VALUES ('a', 1), ('b', 2), "
                                          "('c', 3)")));
        QVERIFY(q->getTableList().contains(dotted));
        QVERIFY(q->isTableExists(dotted));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM \"s.dot\".\"a.b c\""), QVariantMap()).toInt(), 3);
        QCOMPARE(names(q->getTableStruct(dotted)), (QStringList {"id", "x", "n"}));
        QCOMPARE(q->getFieldList(dotted), (QStringList {"id", "x", "n"}));
        QVERIFY(q->isFieldExists(dotted, QStringLiteral("n")));
        QVERIFY2(q->addField(dotted, field("w", "INTEGER")), qPrintable(q->lastError().text()));
        QVERIFY2(q->alterField(dotted, field("w", "VARCHAR", false, 30)), qPrintable(q->lastError().text()));
        QVERIFY2(q->dropField(dotted, QStringLiteral("n")), qPrintable(q->lastError().text()));
        QVariantMap wanted = q->getTableStruct(dotted);
        QVERIFY2(q->replaceTableStruct(dotted, withField(wanted, field("v", "bigint"))),
                 qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(dotted)), (QStringList {"id", "x", "w", "v"}));
        // The rename stays in schema "s.dot" with the new table name "a.b d".
        const QString moved = QStringLiteral("s.dot.a.b d");
        QVERIFY2(q->renameTable(dotted, moved), qPrintable(q->lastError().text()));
        QVERIFY(!q->isTableExists(dotted));
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM \"s.dot\".\"a.b d\""), QVariantMap()).toInt(), 3);
        QVERIFY2(q->dropTable(moved), qPrintable(q->lastError().text()));
        QVERIFY(!q->isTableExists(moved));

        // Two readings exist: each is named by its quoted parts, the name
        // both would read as by neither; the list gives the quoted parts.
        const QString twin = QStringLiteral("Other Schema.My Table");
        const QString inSchema = QStringLiteral("\"Other Schema\".\"My Table\"");
        const QString inPublic = QStringLiteral("\"public\".\"Other Schema.My Table\"");
        // Now the schema table and a public table both fit the text "Other Schema.My Table". The
        // s.dot table is made again so its definition is watched too.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE \"Other Schema\".\"My Table\" (id INT PRIMARY KEY, a INT)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE \"Other Schema.My Table\" (id INT PRIMARY KEY, b INT)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE \"s.dot\".\"a.b c\" (id INT)")));
        // The list gives each twin by its quoted parts and never the bare text.
        const QStringList listed = q->getTableList();
        QCOMPARE(listed.count(twin), 0);
        QCOMPARE(listed.count(inSchema), 1);
        QCOMPARE(listed.count(inPublic), 1);
        QVERIFY(q->isTableExists(inSchema));
        QVERIFY(q->isTableExists(inPublic));
        const QStringList before = definitions();
        // The ambiguous name is refused with "Table error" by every call. The definitions compared
        // afterwards show that nothing changed.
        QCOMPARE(q->getTableStruct(twin), QVariantMap());
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QVERIFY(q->getFieldList(twin).isEmpty());
        QVERIFY(!q->addField(twin, field("c", "INTEGER")));
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QVERIFY(!q->alterField(twin, field("a", "bigint")));
        QVERIFY(!q->alterField(twin, field("b", "bigint")));
        QVERIFY(!q->dropField(twin, QStringLiteral("a")));
        QVERIFY(!q->dropField(twin, QStringLiteral("b")));
        QVERIFY(!q->replaceTableStruct(
                twin, QVariantMap {{"field", QVariantList {field("id", "INTEGER", true)}}, {"index", QVariantList()}}));
        QVERIFY(!q->renameTable(twin, QStringLiteral("Other Schema.Your Table")));
        QVERIFY(!q->dropTable(twin));
        QCOMPARE(definitions(), before);
        QCOMPARE(names(q->getTableStruct(inSchema)), (QStringList {"id", "a"}));
        QCOMPARE(names(q->getTableStruct(inPublic)), (QStringList {"id", "b"}));
        // The quoted name reaches only the public table. The schema table keeps its columns id and
        // a.
        QVERIFY2(q->addField(inPublic, field("c", "INTEGER")), qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(inSchema)), (QStringList {"id", "a"}));
        QCOMPARE(names(q->getTableStruct(inPublic)), (QStringList {"id", "b", "c"}));
        QVERIFY2(q->dropTable(inSchema), qPrintable(q->lastError().text()));
        // Now the name reads one way only, and is listed as it is.
        QCOMPARE(q->getTableList().count(twin), 1);
        // With the schema twin dropped, the bare text reaches the public table, with its added
        // column c.
        QCOMPARE(names(q->getTableStruct(twin)), (QStringList {"id", "b", "c"}));
        QVERIFY2(q->dropTable(twin), qPrintable(q->lastError().text()));
        QVERIFY(!q->getTableList().contains(twin));
        for (const QString &schema : {QStringLiteral("Other Schema"), QStringLiteral("s.dot")}) {
            QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema)));
        }
    }

    // A table of the default schema whose whole name reads as quoted parts
    // ("a"."b") is listed under that name: the name stands for it while it
    // alone exists, and is refused once the table b of a also exists, never
    // taken for that other table.
    void quotedLookingName_data()
    {
        // Each row makes a table of the default schema whose whole name looks like quoted parts, a
        // statement that makes the table those parts name, a query listing both tables' columns,
        // and cleanup statements.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("other"); // makes the table the parts name
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("cleanup");
        // On PostgreSQL the table is public."""s_qa"".""b""", where doubled quotes stand for
        // quotes inside the name. The other table is s_qa.b.
        QTest::newRow("postgresql")
                << "QPSQL"
                << QStringList {"DROP SCHEMA IF EXISTS s_qa CASCADE", "CREATE SCHEMA s_qa",
                                "DROP TABLE IF EXISTS \"\"\"s_qa\"\".\"\"b\"\"\"",
                                "CREATE TABLE \"\"\"s_qa\"\".\"\"b\"\"\" (id INT PRIMARY KEY, own INT)"}
                << "\"s_qa\".\"b\""
                << "CREATE TABLE s_qa.b (id INT PRIMARY KEY, other INT)"
                << "SELECT table_schema || ':' || table_name || ':' || column_name FROM information_schema.columns "
                   "WHERE table_schema IN ('public', 's_qa') AND table_name IN ('b', '\"s_qa\".\"b\"') ORDER BY 1"
                << QStringList {"DROP SCHEMA s_qa CASCADE", "DROP TABLE IF EXISTS \"\"\"s_qa\"\".\"\"b\"\"\""};
        // On MariaDB the second database is the test database's name with "2" appended. The
        // table's name is `other`.`b` written with its backticks, inside the connection's own
        // database.
        const QString db = qEnvironmentVariable("VEK_TEST_MYSQL_DATABASE");
        const QString other = db + QStringLiteral("2");
        QTest::newRow("mariadb")
                << "QMYSQL"
                << QStringList {QStringLiteral("DROP TABLE IF EXISTS `%1`.b").arg(other),
                                QStringLiteral("DROP TABLE IF EXISTS ```%1``.``b```").arg(other),
                                QStringLiteral("CREATE TABLE ```%1``.``b``` (id INT PRIMARY KEY, own INT)").arg(other)}
                << QStringLiteral("`%1`.`b`").arg(other)
                << QStringLiteral("CREATE TABLE `%1`.b (id INT PRIMARY KEY, other INT)").arg(other)
                << QStringLiteral("SELECT CONCAT(table_schema = DATABASE(), ':', table_name, ':', column_name) FROM "
                                  "information_schema.columns WHERE table_schema IN (DATABASE(), '%1') AND table_name "
                                  "IN ('b', '`%1`.`b`') ORDER BY 1")
                           .arg(other)
                << QStringList {QStringLiteral("DROP TABLE IF EXISTS `%1`.b").arg(other),
                                QStringLiteral("DROP TABLE IF EXISTS ```%1``.``b```").arg(other)};
    }

    // While the quoted-looking name is the only reading, every call must reach it. Once the table
    // it seems to name exists too, every call must refuse it and leave both tables as they were.
    void quotedLookingName()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, setup);
        QFETCH(QString, listed);
        QFETCH(QString, other);
        QFETCH(QString, columns);
        QFETCH(QStringList, cleanup);
        auto q = makeQuery(driver);
        QVERIFY(q);
        for (const QString &statement : qAsConst(setup)) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        // Joins the column lines of both tables into one text, compared before and after a series
        // of calls.
        const auto read = [&]() {
            QStringList lines;
            for (const QVariant &value : q->selectArrayValue(columns, QString(), QVariantMap(), QVariantMap())) {
                lines.append(value.toString());
            }
            return lines.join(QLatin1Char(' '));
        };
        // The list gives the name with its quotes or backticks as the table's own name.
        QVERIFY(q->getTableList().contains(listed));
        const QString alone = read();
        QCOMPARE(names(q->getTableStruct(listed)), (QStringList {"id", "own"}));
        QVERIFY2(q->addField(listed, field("w", "INTEGER")), qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(listed)), (QStringList {"id", "own", "w"}));
        QVERIFY2(q->dropField(listed, QStringLiteral("w")), qPrintable(q->lastError().text()));
        // Adding and dropping w leaves the columns exactly as they were.
        QCOMPARE(read(), alone);

        // The table the parts name now exists too, so the name could mean either table.
        QVERIFY2(q->execSql(other), qPrintable(q->lastError().text()));
        const QString both = read();
        // An empty map and a "Table error" mean the name is refused. The later calls fail, and the
        // column text shows neither table changed.
        QCOMPARE(q->getTableStruct(listed), QVariantMap());
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QVERIFY(!q->addField(listed, field("w", "INTEGER")));
        QVERIFY(!q->alterField(listed, field("id", "bigint")));
        QVERIFY(!q->dropField(listed, QStringLiteral("own")));
        QVERIFY(!q->dropTable(listed));
        QCOMPARE(read(), both);
        for (const QString &statement : qAsConst(cleanup)) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
    }

    // On MariaDB a listed table whose name holds a dot is taken by every
    // operation, and refused while the name also reads as a table of another
    // database.
    void mariaDottedName()
    {
        // MariaDB only. A table whose own name is "<db>2.b" lives in the connection's database. It
        // must work through every call, and be refused once the other database also holds a table
        // b.
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        const QString other = qEnvironmentVariable("VEK_TEST_MYSQL_DATABASE") + QStringLiteral("2");
        const QString table = other + QStringLiteral(".b");
        // Backticks make the whole text one table name. The second statement removes b of the
        // other database.
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table)));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS `%1`.`b`").arg(other)));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE `%1` (id INT PRIMARY KEY, v INT)").arg(table)));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO `%1` VALUES (1, 1), (2, 2)").arg(table)));
        QVERIFY(q->getTableList().contains(table));
        QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "v"}));
        QVERIFY2(q->addField(table, field("w", "INTEGER")), qPrintable(q->lastError().text()));
        QVERIFY2(q->alterField(table, field("w", "VARCHAR", false, 10)), qPrintable(q->lastError().text()));
        QVERIFY2(q->dropField(table, QStringLiteral("w")), qPrintable(q->lastError().text()));
        QCOMPARE(q->getFieldList(table), (QStringList {"id", "v"}));

        // Now the text could also mean table b of the other database.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE `%1`.`b` (id INT PRIMARY KEY, z INT)").arg(other)));
        const auto definitions = [&]() {
            return QStringList {
                    storedDefinition(q.get(), QStringLiteral("QMYSQL"), QStringLiteral("`%1`").arg(table)),
                    storedDefinition(q.get(), QStringLiteral("QMYSQL"), QStringLiteral("`%1`.`b`").arg(other))};
        };
        const QStringList before = definitions();
        // Every call refuses the name, and both definitions are unchanged. The other table still
        // has its columns id and z.
        QCOMPARE(q->getTableStruct(table), QVariantMap());
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QVERIFY(!q->addField(table, field("w", "INTEGER")));
        QVERIFY(!q->dropField(table, QStringLiteral("id")));
        QVERIFY(!q->dropTable(table));
        QCOMPARE(definitions(), before);
        QCOMPARE(names(q->getTableStruct(QStringLiteral("`%1`.`b`").arg(other))), (QStringList {"id", "z"}));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE `%1`.`b`").arg(other)));
        // Once the other b is dropped, the name means one table again and the drop succeeds.
        QVERIFY2(q->dropTable(table), qPrintable(q->lastError().text()));
        QVERIFY(!q->getTableList().contains(table));
    }

    // A SQLite table whose name holds a dot reads and changes under that
    // name; once a database named by the name's first part is attached, the
    // name could mean its table, and every operation refuses it.
    void sqliteDottedName()
    {
        // SQLite only. A table literally named "a.b" in main works through every call until a
        // database named a is attached and holds a table b.
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        const QString table = QStringLiteral("a.b");
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS \"a.b\"")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE \"a.b\" (id INTEGER PRIMARY KEY, v INT)")));
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO \"a.b\" (v) VALUES (1), (2)")));
        QCOMPARE(names(q->getTableStruct(table)), (QStringList {"id", "v"}));
        // Retyping v works while no database a is attached.
        QVERIFY2(q->alterField(table, field("v", "VARCHAR", false, 10)), qPrintable(q->lastError().text()));

        const QString other = tempDir.path() + QStringLiteral("/attached.db");
        QFile::remove(other);
        // A fresh file is attached as a, so "a.b" could also mean table b of that database.
        QVERIFY(q->execSql(QStringLiteral("ATTACH DATABASE '%1' AS a").arg(other)));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE a.b (id INTEGER PRIMARY KEY, w TEXT)")));
        // Both stored definitions, compared before and after the refused calls.
        const auto definitions = [&]() {
            return q->selectArrayArray(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = 'a.b' "
                                                      "UNION ALL SELECT sql FROM a.sqlite_master WHERE name = 'b'"),
                                       QVariantMap());
        };
        const QVariantList before = definitions();
        QCOMPARE(before.size(), 2);
        // Every call refuses the name with "Table error", and neither definition changes.
        QCOMPARE(q->getTableStruct(table), QVariantMap());
        QCOMPARE(q->lastError().type(), QStringLiteral("Table error"));
        QVERIFY(!q->alterField(table, field("v", "INTEGER")));
        QVERIFY(!q->addField(table, field("x", "INTEGER")));
        QVERIFY(!q->dropField(table, QStringLiteral("v")));
        QVERIFY(!q->replaceTableStruct(table, QVariantMap {{"field", QVariantList {field("id", "INTEGER", true)}},
                                                           {"index", QVariantList()}}));
        QVERIFY(!q->dropTable(table));
        QCOMPARE(definitions(), before);
        // Detaches and drops, so later tests see no database a.
        QVERIFY(q->execSql(QStringLiteral("DETACH DATABASE a")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE \"a.b\"")));
    }

    // PostgreSQL reads one schema, and a column as the server declares it: a
    // key the server does not number is "INTEGER".
    void postgresSchemas()
    {
        // The bare name s_twin must reach public's table and not s_other's. A SERIAL map handed
        // back must run only reads, and next_value must set a new counter's start.
        auto q = makeQuery(QStringLiteral("QPSQL"));
        QVERIFY(q);
        QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA IF EXISTS s_other CASCADE")));
        QVERIFY(q->execSql(QStringLiteral("CREATE SCHEMA s_other")));
        dropIfExists(q.get(), QStringLiteral("s_twin"));
        // Same table name in two schemas, each with different columns and keys.
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_twin (a INTEGER PRIMARY KEY, j JSONB, big BIGINT)")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE s_other.s_twin (z TEXT UNIQUE)")));
        const QVariantMap read = q->getTableStruct(QStringLiteral("s_twin"));
        // The key a is not numbered, so it reads as INTEGER. JSONB and BIGINT read as jsonb and
        // bigint.
        QCOMPARE(read.value(QStringLiteral("field")).toList(),
                 (QVariantList {field("a", "INTEGER", true), field("j", "jsonb"), field("big", "bigint")}));
        QCOMPARE(indexTexts(read), QStringList {"PRIMARY:a"});
        const QVariantMap other = q->getTableStruct(QStringLiteral("s_other.s_twin"));
        // The qualified name reaches s_other's table: z as TEXT, with its unique key.
        QCOMPARE(other.value(QStringLiteral("field")).toList(), QVariantList {field("z", "TEXT")});
        QCOMPARE(indexTexts(other), QStringList {"UNIQUE:z"});

        const QString table = QStringLiteral("s_counter");
        dropIfExists(q.get(), table);
        // Two SERIAL columns, only one of them the key.
        const QVariantMap wanted {{"field", QVariantList {field("pk", "SERIAL", true), field("num", "SERIAL", true)}},
                                  {"index", QVariantList {key("PRIMARY", "pk")}}};
        QVERIFY2(q->createTable(table, wanted), qPrintable(q->lastError().text()));
        VekLogCapture log;
        QVERIFY2(q->replaceTableStruct(table, wanted), qPrintable(q->lastError().text()));
        // Handing back the create map logs only SELECT statements.
        for (const QString &sql : log.texts(QStringLiteral("sql"))) {
            QVERIFY2(sql.startsWith(QLatin1String("SELECT")), qPrintable(sql));
        }
        QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA s_other CASCADE")));

        // A key with a start value numbers from there.
        const QString numbered = QStringLiteral("s_numbered");
        dropIfExists(q.get(), numbered);
        QVariantMap start = field("id", "SERIAL", true);
        // next_value 100 makes the counter start at 100, so the first row inserted gets id 100.
        start.insert(QStringLiteral("next_value"), 100);
        QVERIFY2(q->createTable(numbered, QVariantMap {{"field", QVariantList {start, field("x", "TEXT")}},
                                                       {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        q->insertRow(numbered, QVariantMap {{"x", "a"}}, QStringList());
        QCOMPARE(q->selectValue(QStringLiteral("SELECT id FROM s_numbered"), QVariantMap()).toInt(), 100);
        // The read map carries no next_value, only SERIAL NOT NULL.
        QCOMPARE(q->getTableStruct(numbered).value(QStringLiteral("field")).toList().first().toMap(),
                 field("id", "SERIAL", true));
        // An added column the server numbers is NOT NULL by its nature: no ignored change.
        QVERIFY2(q->replaceTableStruct(numbered, withField(q->getTableStruct(numbered), field("seq", "SERIAL"))),
                 qPrintable(q->lastError().text()));
        // The added SERIAL column was asked without notnull and reads back NOT NULL.
        // replaceTableStruct succeeded, so that difference was not treated as a refused change.
        QCOMPARE(q->getTableStruct(numbered).value(QStringLiteral("field")).toList().last().toMap(),
                 field("seq", "SERIAL", true));
    }

    // A name of an attached database's table ("aux.t"), of main's ("main.t"),
    // or a bare one that SQLite finds in one of them: every structure call
    // works on that table, beside a table of the same name in the other
    // database, which stays as it was. A rebuild keeps the table's rows,
    // counter, index and trigger in its own database.
    void sqliteDatabaseNames_data()
    {
        // Each row names how the table is addressed, the database that holds it, and the database
        // holding its twin, or an empty string for no twin.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("database"); // the table's
        QTest::addColumn<QString>("twin");     // the other table's; empty for none
        QTest::newRow("aux.t beside main.t") << "aux.t"
                                             << "aux"
                                             << "main";
        QTest::newRow("main.t beside aux.t") << "main.t"
                                             << "main"
                                             << "aux";
        // A bare t reaches main's table when main has one, even with aux attached.
        QTest::newRow("bare t of main beside aux.t") << "t"
                                                     << "main"
                                                     << "aux";
        // A bare t reaches aux's table when main has none.
        QTest::newRow("bare t of aux alone") << "t"
                                             << "aux" << QString();
    }

    void sqliteDatabaseNames()
    {
        // Runs every structure call on a t with AUTOINCREMENT, a unique index and a trigger, then
        // checks its rows, counter, index and trigger, and that the twin is unchanged.
        QFETCH(QString, name);
        QFETCH(QString, database);
        QFETCH(QString, twin);
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        const QString file = tempDir.path() + QStringLiteral("/aux.db");
        // Detaches aux if a failed earlier run left it attached. The result is not checked.
        QSqlQuery(q->sqlDatabase()).exec(QStringLiteral("DETACH DATABASE aux"));
        QFile::remove(file);
        QVERIFY(q->execSql(QStringLiteral("ATTACH DATABASE '%1' AS aux").arg(file)));
        for (const QString &table : {QStringLiteral("t"), QStringLiteral("t_moved"), QStringLiteral("t_made")}) {
            QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(table)));
        }
        // The second column is named after its database, such as main_note or aux_note, so the
        // column names show which table a call reached.
        const QString own = database + QStringLiteral("_note");
        for (const QString &db : {database, twin}) {
            if (db.isEmpty()) {
                continue;
            }
            const QString note = db + QStringLiteral("_note");
            // In each database: the table, a unique index on code, and a trigger setting n = id *
            // 10. Rows 1 to 3 are inserted and row 3 deleted, so the counter stands at 3.
            for (const QString &statement :
                 {QStringLiteral("CREATE TABLE %1.t (id INTEGER PRIMARY KEY AUTOINCREMENT, %2 TEXT, code TEXT, n "
                                 "INTEGER)"),
                  QStringLiteral("CREATE UNIQUE INDEX %1.t_code ON t (code)"),
                  QStringLiteral("CREATE TRIGGER %1.t_stamp AFTER INSERT ON t BEGIN UPDATE t SET n = NEW.id * 10 "
                                 "WHERE id = NEW.id; END"),
                  QStringLiteral("INSERT INTO %1.t (%2, code) VALUES ('x1', 'c1'), ('x2', 'c2'), ('x3', 'c3')"),
                  QStringLiteral("DELETE FROM %1.t WHERE id = 3")}) {
                QVERIFY2(q->execSql(statement.arg(db, note)), qPrintable(q->lastError().text()));
            }
        }
        // Everything of a database that a call could touch: its schema entries, its counters and
        // its rows.
        const auto snapshot = [&](const QString &iDatabase) {
            QStringList lines;
            for (const QString &sql :
                 {QStringLiteral("SELECT type || ' ' || name || ' ' || sql FROM %1.sqlite_master ORDER BY 1"),
                  QStringLiteral("SELECT name || ' ' || seq FROM %1.sqlite_sequence ORDER BY 1"),
                  QStringLiteral("SELECT id || ' ' || %1_note || ' ' || code || ' ' || n FROM %1.t ORDER BY id")}) {
                for (const QVariant &row : q->selectArrayArray(sql.arg(iDatabase), QVariantMap())) {
                    lines.append(row.toList().value(0).toString());
                }
            }
            return lines;
        };
        const QStringList twinBefore = twin.isEmpty() ? QStringList() : snapshot(twin);
        // Runs a count query with %1 replaced by the table's database.
        const auto count
                = [&](const QString &iSql) { return q->selectValue(iSql.arg(database), QVariantMap()).toInt(); };

        QVERIFY(q->isTableExists(name));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", own, "code", "n"}));
        QCOMPARE(indexTexts(q->getTableStruct(name)), (QStringList {"PRIMARY:id", "UNIQUE:code"}));
        QCOMPARE(q->getFieldList(name), (QStringList {"id", own, "code", "n"}));
        QVERIFY(q->isFieldExists(name, own));
        // A column w is added, the note column retyped, w dropped, then n made NOT NULL and v
        // added through replaceTableStruct.
        QVERIFY2(q->addField(name, field("w", "INTEGER")), qPrintable(q->lastError().text()));
        // A new type rebuilds the table.
        QVERIFY2(q->alterField(name, field(own, "VARCHAR", false, 40)), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(name).value(QStringLiteral("field")).toList().value(1).toMap(),
                 field(own, "VARCHAR", false, 40));
        QVERIFY2(q->dropField(name, QStringLiteral("w")), qPrintable(q->lastError().text()));
        const QVariantMap read = q->getTableStruct(name);
        QVERIFY2(q->replaceTableStruct(name,
                                       withField(withField(read, field("n", "INTEGER", true)), field("v", "TEXT"))),
                 qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", own, "code", "n", "v"}));
        QCOMPARE(q->getTableStruct(name).value(QStringLiteral("field")).toList().value(3).toMap(),
                 field("n", "INTEGER", true));

        // The rows, the counter, the unique index and the trigger are still the table's.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT group_concat(id || ':' || code || ':' || n, ' ') FROM %1.t")
                                        .arg(database),
                                QVariantMap())
                         .toString(),
                 QStringLiteral("1:c1:10 2:c2:20"));
        // A counter kept at 3 gives the new row id 4, and the trigger makes n 40. A counter taken
        // from the rows would give 3 and n 30.
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO %1.t (code, n) VALUES ('c4', 0)").arg(database)));
        QCOMPARE(count(QStringLiteral("SELECT n FROM %1.t WHERE code = 'c4'")), 40);
        // The unique index still refuses a second c1.
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO %1.t (code, n) VALUES ('c1', 0)").arg(database)));
        // Three entries start with t: the table, the index t_code and the trigger t_stamp. So the
        // rebuild left no extra objects behind.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name LIKE 't%'")), 3);

        // Renamed, the table stays in its database.
        QVERIFY2(q->renameTable(name, QStringLiteral("t_moved")), qPrintable(q->lastError().text()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 't_moved'")), 1);
        QVERIFY2(q->renameTable(database + QStringLiteral(".t_moved"), QStringLiteral("t")),
                 qPrintable(q->lastError().text()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.t")), 3);

        // A table named with its database is made and dropped there.
        const QString made = database + QStringLiteral(".t_made");
        // A name qualified with the database makes the new table there, and dropTable removes it
        // from the same database.
        QVERIFY2(q->createTable(made, QVariantMap {{"field", QVariantList {field("id", "SERIAL", true)}},
                                                   {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 't_made'")), 1);
        QVERIFY2(q->dropTable(made), qPrintable(q->lastError().text()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 't_made'")), 0);

        // Both after the changes and after the drop, the twin's schema, counters and rows are
        // unchanged.
        if (!twin.isEmpty()) {
            QCOMPARE(snapshot(twin), twinBefore);
        }
        QVERIFY2(q->dropTable(name), qPrintable(q->lastError().text()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 't'")), 0);
        if (!twin.isEmpty()) {
            QCOMPARE(snapshot(twin), twinBefore);
        }
        // Detaches aux and drops main.t so the next data row starts clean.
        QVERIFY(q->execSql(QStringLiteral("DETACH DATABASE aux")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS main.t")));
    }

    // With a schema ahead of "public" on the search path, a bare name stands
    // for the table the server reads under it: every call works on that one,
    // and every statement names it with its schema, beside the table of
    // "public", which stays as it was and is listed with its schema.
    void postgresSearchPath()
    {
        // PostgreSQL with search_path = s_app, public: the bare s_sp means s_app's table. Every
        // changing statement must name s_app, and public's s_sp must stay untouched.
        auto q = makeQuery(QStringLiteral("QPSQL"));
        QVERIFY(q);
        for (const QString &statement :
             {QStringLiteral("DROP SCHEMA IF EXISTS s_app CASCADE"), QStringLiteral("CREATE SCHEMA s_app"),
              QStringLiteral("DROP TABLE IF EXISTS public.s_sp"),
              QStringLiteral("CREATE TABLE public.s_sp (id INT PRIMARY KEY, p TEXT)"),
              QStringLiteral("INSERT INTO public.s_sp VALUES (1, 'p1'), (2, 'p2')"),
              QStringLiteral("CREATE TABLE s_app.s_sp (id SERIAL PRIMARY KEY, a TEXT, x INT, code VARCHAR(10) UNIQUE)"),
              QStringLiteral("INSERT INTO s_app.s_sp (a, x, code) VALUES ('a1', 1, 'c1'), ('a2', 2, 'c2')"),
              QStringLiteral("SET search_path = s_app, public")}) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        // Resets search_path when the test leaves, on failure too, so later tests see the default
        // path.
        struct ResetPath
        {
            TSqlQueryV2 *query;
            ~ResetPath() { query->execSql(QStringLiteral("RESET search_path")); }
        } resetPath {q.get()};
        const QString name = QStringLiteral("s_sp");
        // The definition and rows of public.s_sp, compared at the end.
        const auto publicTable = [&]() {
            return QStringList {storedDefinition(q.get(), QStringLiteral("QPSQL"), QStringLiteral("public.s_sp")),
                                q->selectValue(QStringLiteral("SELECT string_agg(id || p, ' ' ORDER BY id) FROM "
                                                              "public.s_sp"),
                                               QVariantMap())
                                        .toString()};
        };
        const QStringList publicBefore = publicTable();
        // Both tables are listed with their schema, and the bare name is not listed.
        const QStringList listed = q->getTableList();
        QVERIFY(listed.contains(QStringLiteral("s_app.s_sp")));
        QVERIFY(listed.contains(QStringLiteral("public.s_sp")));
        QVERIFY(!listed.contains(name));

        VekLogCapture log;
        QVERIFY(q->isTableExists(name));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", "a", "x", "code"}));
        QCOMPARE(indexTexts(q->getTableStruct(name)), (QStringList {"PRIMARY:id", "UNIQUE:code"}));
        QCOMPARE(q->getFieldList(name), (QStringList {"id", "a", "x", "code"}));
        QVERIFY(q->isFieldExists(name, QStringLiteral("x")));
        QVERIFY2(q->addField(name, field("y", "INTEGER")), qPrintable(q->lastError().text()));
        // a becomes VARCHAR(30) NOT NULL, x is dropped, z added through replaceTableStruct, and
        // the table is renamed and renamed back.
        QVERIFY2(q->alterField(name, field("a", "VARCHAR", true, 30)), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(name).value(QStringLiteral("field")).toList().value(1).toMap(),
                 field("a", "VARCHAR", true, 30));
        QVERIFY2(q->dropField(name, QStringLiteral("x")), qPrintable(q->lastError().text()));
        QVERIFY2(q->replaceTableStruct(name, withField(q->getTableStruct(name), field("z", "TEXT"))),
                 qPrintable(q->lastError().text()));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", "a", "code", "y", "z"}));
        QVERIFY2(q->renameTable(name, QStringLiteral("s_sp_moved")), qPrintable(q->lastError().text()));
        QVERIFY(q->selectValue(QStringLiteral("SELECT to_regclass('s_app.s_sp_moved') IS NOT NULL"), QVariantMap())
                        .toBool());
        QVERIFY2(q->renameTable(QStringLiteral("s_sp_moved"), name), qPrintable(q->lastError().text()));
        // A table to make goes where the server makes it, its sequence with it.
        QVariantMap start = field("id", "SERIAL", true);
        start.insert(QStringLiteral("next_value"), 7);
        QVERIFY2(q->createTable(QStringLiteral("s_sp_made"),
                                QVariantMap {{"field", QVariantList {start, field("w", "TEXT")}},
                                             {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        QVERIFY(q->selectValue(QStringLiteral("SELECT to_regclass('s_app.s_sp_made') IS NOT NULL"), QVariantMap())
                        .toBool());
        QCOMPARE(q->selectValue(QStringLiteral("SELECT nextval('s_app.s_sp_made_id_seq')"), QVariantMap()).toInt(), 7);
        QVERIFY2(q->dropTable(QStringLiteral("s_sp_made")), qPrintable(q->lastError().text()));
        // Every changing statement logged since the capture began names the schema as "s_app" in
        // quotes.
        for (const QString &sql : changingStatements(log)) {
            QVERIFY2(sql.contains(QLatin1String("\"s_app\".")), qPrintable(sql));
        }
        // s_app's original rows survive all the changes, and public's table and rows are
        // unchanged.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT string_agg(id || a || code, ' ' ORDER BY id) FROM s_app.s_sp"),
                                QVariantMap())
                         .toString(),
                 QStringLiteral("1a1c1 2a2c2"));
        QCOMPARE(publicTable(), publicBefore);

        // Without the table of s_app the name stands for the one of public.
        QVERIFY2(q->dropTable(name), qPrintable(q->lastError().text()));
        QVERIFY(q->getTableList().contains(name));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", "p"}));
        QVERIFY(q->execSql(QStringLiteral("RESET search_path")));
        QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA s_app CASCADE")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE public.s_sp")));
    }

    // A table made from the structure map of another compares and sorts its
    // values as the source does: the map carries each column's collation
    // where it is not the default of its database, also where the column
    // takes it from its table (MariaDB), and createTable writes it.
    void copyComparesAsSource_data()
    {
        // Each row makes a source table, names the collations the read map must carry, and gives
        // conditions with the row counts they must find in both the source and the copy.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QVariantMap>("collations"); // column -> collation the map carries
        QTest::addColumn<QStringList>("lookups");    // conditions
        QTest::addColumn<QVariantList>("counts");    // the rows each matches
        QTest::addColumn<QString>("columnsSql");     // each column's character set and collation, %1 the table
        // One text per MariaDB table: each column with its character set and collation, in column
        // order.
        const QString mariaColumns
                = QStringLiteral("SELECT GROUP_CONCAT(column_name, ':', COALESCE(character_set_name, ''), ':', "
                                 "COALESCE(collation_name, '') ORDER BY ordinal_position) FROM "
                                 "information_schema.columns WHERE table_schema = DATABASE() AND table_name = '%1'");
        const QStringList mariaDrop {QStringLiteral("DROP TABLE IF EXISTS s_cp"),
                                     QStringLiteral("DROP TABLE IF EXISTS s_cp_copy")};
        // With a utf8mb4_bin table, code 'abc' and note 'x' each find 1 row. name, declared
        // utf8mb4_general_ci, finds 'Ann' and 'ann', giving 2.
        QTest::newRow("mariadb: table COLLATE utf8mb4_bin")
                << "QMYSQL"
                << mariaDrop
                           + QStringList {"CREATE TABLE s_cp (id INT PRIMARY KEY, code VARCHAR(10), note TEXT, kind "
                                          "ENUM('a','b'), name VARCHAR(10) COLLATE utf8mb4_general_ci, n INT) "
                                          "COLLATE utf8mb4_bin",
                                          "INSERT INTO s_cp VALUES (1, 'abc', 'x', 'a', 'Ann', 1), "
                                          "(2, 'ABC', 'X', 'b', 'ann', 2)"}
                << QVariantMap {{"code", "utf8mb4_bin"},
                                {"note", "utf8mb4_bin"},
                                {"kind", "utf8mb4_bin"},
                                {"name", "utf8mb4_general_ci"}}
                << QStringList {"code = 'abc'", "note = 'x'", "name = 'ann'"} << QVariantList {1, 1, 2} << mariaColumns;
        // With a latin1 table, the expected counts of 1 show 'a' and 'ä' stay apart under
        // latin1_swedish_ci, in the source and in the copy.
        QTest::newRow("mariadb: table CHARACTER SET latin1")
                << "QMYSQL"
                << mariaDrop
                           + QStringList {"CREATE TABLE s_cp (id INT PRIMARY KEY, code VARCHAR(10), note TEXT) "
                                          "CHARACTER SET latin1",
                                          "INSERT INTO s_cp VALUES (1, 'a', 'ä'), (2, 'ä', 'a')"}
                << QVariantMap {{"code", "latin1_swedish_ci"}, {"note", "latin1_swedish_ci"}}
                << QStringList {"code = 'a'", "note = 'ä'"} << QVariantList {1, 1} << mariaColumns;
        // On PostgreSQL the ICU collation s_ci is case-insensitive, so code = 'abc' finds 2 rows.
        // Under "C", word < 'a' finds only 'B', because 'B' sorts before 'a' and 'b' does not. The
        // default-collated note finds 1.
        QTest::newRow("postgresql: column collations")
                << "QPSQL"
                << QStringList {"CREATE COLLATION IF NOT EXISTS s_ci (provider = icu, locale = 'und-u-ks-level2', "
                                "deterministic = false)",
                                "DROP TABLE IF EXISTS s_cp", "DROP TABLE IF EXISTS s_cp_copy",
                                "CREATE TABLE s_cp (id INT PRIMARY KEY, code TEXT COLLATE s_ci, word VARCHAR(10) "
                                "COLLATE \"C\", note TEXT)",
                                "INSERT INTO s_cp VALUES (1, 'abc', 'b', 'x'), (2, 'ABC', 'B', 'X')"}
                << QVariantMap {{"code", "public.s_ci"}, {"word", "\"C\""}}
                << QStringList {"code = 'abc'", "word < 'a'", "note = 'x'"} << QVariantList {2, 1, 1}
                << QStringLiteral("SELECT string_agg(a.attname || ':' || COALESCE(c.collname, ''), ',' ORDER BY "
                                  "a.attnum) FROM pg_attribute a LEFT JOIN pg_collation c ON c.oid = a.attcollation "
                                  "WHERE a.attrelid = '%1'::regclass AND a.attnum > 0");
        // On SQLite NOCASE matches 'abc' and 'ABC', RTRIM matches 'x ' and 'x', and BINARY keeps
        // 'x' and 'X' apart. No attribute query is used here.
        QTest::newRow("sqlite: COLLATE NOCASE and RTRIM")
                << "QSQLITE"
                << QStringList {"DROP TABLE IF EXISTS s_cp", "DROP TABLE IF EXISTS s_cp_copy",
                                "CREATE TABLE s_cp (id INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE, tail TEXT "
                                "COLLATE rtrim, note TEXT COLLATE BINARY)",
                                "INSERT INTO s_cp VALUES (1, 'abc', 'x ', 'x'), (2, 'ABC', 'x', 'X')"}
                << QVariantMap {{"code", "NOCASE"}, {"tail", "rtrim"}}
                << QStringList {"code = 'abc'", "tail = 'x'", "note = 'x'"} << QVariantList {2, 2, 1} << QString();
    }

    // Reads the source, compares the carried collations, creates the copy from the map, copies the
    // rows, and runs every condition on both tables.
    void copyComparesAsSource()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, setup);
        QFETCH(QVariantMap, collations);
        QFETCH(QStringList, lookups);
        QFETCH(QVariantList, counts);
        QFETCH(QString, columnsSql);
        auto q = makeQuery(driver);
        QVERIFY(q);
        for (const QString &statement : qAsConst(setup)) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        const QString source = QStringLiteral("s_cp");
        const QString copy = QStringLiteral("s_cp_copy");
        const QVariantMap read = q->getTableStruct(source);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // Gathers each column's carried collation by name. Columns without a collation key are
        // left out.
        QVariantMap carried;
        for (const QVariant &entry : read.value(QStringLiteral("field")).toList()) {
            const QVariantMap map = entry.toMap();
            if (map.contains(QStringLiteral("collation"))) {
                carried.insert(map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("collation")));
            }
        }
        QCOMPARE(carried, collations);
        QCOMPARE(read.keys(), (QStringList {"field", "index"}));

        QVERIFY2(q->createTable(copy, read), qPrintable(q->lastError().text()));
        // The copy must read back as the same map, so createTable wrote every collation.
        QCOMPARE(q->getTableStruct(copy), read);
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO s_cp_copy SELECT * FROM s_cp")),
                 qPrintable(q->lastError().text()));
        for (int i = 0; i < lookups.size(); ++i) {
            for (const QString &table : {source, copy}) {
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, lookups.at(i));
                QVERIFY2(q->selectValue(sql, QVariantMap()).toInt() == counts.at(i).toInt(), qPrintable(sql));
            }
        }
        // The copy's attribute text must match the source's, with the copy's name replaced by the
        // source's in case the text names the table.
        if (!columnsSql.isEmpty()) {
            QCOMPARE(q->selectValue(columnsSql.arg(copy), QVariantMap()).toString().replace(copy, source),
                     q->selectValue(columnsSql.arg(source), QVariantMap()).toString());
        }
        QVERIFY(q->dropTable(copy));
        QVERIFY(q->dropTable(source));
    }

    // A map read on another server may name a collation this one lacks: the
    // column is made without it, and the log says so.
    void foreignCollationLeftOut_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("collation");
        QTest::newRow("postgresql") << "QPSQL"
                                    << "utf8mb4_bin";
        QTest::newRow("mariadb") << "QMYSQL"
                                 << "NOCASE";
        QTest::newRow("sqlite") << "QSQLITE"
                                << "utf8mb4_bin";
        // Names in another server's quotes, which this one cannot write.
        QTest::newRow("mariadb, a quoted name") << "QMYSQL"
                                                << "\"C\"";
        QTest::newRow("mariadb, a quoted name with its schema") << "QMYSQL"
                                                                << "pg_catalog.\"C\"";
        QTest::newRow("postgresql, a name in backticks") << "QPSQL"
                                                         << "`utf8mb4_bin`";
    }

    // Creates a table whose column names a collation in another server's style. The table must
    // still be made, the column must read without it, and exactly one warning must name it.
    void foreignCollationLeftOut()
    {
        QFETCH(QString, driver);
        QFETCH(QString, collation);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_foreign");
        dropIfExists(q.get(), table);
        QVariantMap code = field("code", "VARCHAR", false, 10);
        code.insert(QStringLiteral("collation"), collation);
        VekLogCapture log;
        QVERIFY2(q->createTable(table, QVariantMap {{"field", QVariantList {field("id", "INTEGER", true), code}},
                                                    {"index", QVariantList {key("PRIMARY", "id")}}}),
                 qPrintable(q->lastError().text()));
        // The column reads back without the foreign collation. On MariaDB it carries the database
        // default instead, which collated adds.
        QCOMPARE(q->getTableStruct(table).value(QStringLiteral("field")).toList().value(1).toMap(),
                 collated(q.get(), driver, field("code", "VARCHAR", false, 10)));
        const QStringList warnings = log.texts(QStringLiteral("warn"));
        QVERIFY2(warnings.size() == 1 && warnings.first().contains(collation), qPrintable(warnings.join('\n')));
        QVERIFY(q->dropTable(table));
    }
    // A collation that is no name in any server's quotes is refused before
    // anything runs, and no table is made.
    void collationNoName_data()
    {
        // Four collation texts per server: a name followed by a clause, a second statement, an
        // unclosed quote, and two words.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("collation");
        for (const auto &driver : {qMakePair(QStringLiteral("postgresql"), QStringLiteral("QPSQL")),
                                   qMakePair(QStringLiteral("mariadb"), QStringLiteral("QMYSQL")),
                                   qMakePair(QStringLiteral("sqlite"), QStringLiteral("QSQLITE"))}) {
            for (const QString &collation : {QStringLiteral("\"C\" NOT NULL"), QStringLiteral("x; DROP TABLE s_keep"),
                                             QStringLiteral("\"C"), QStringLiteral("a b")}) {
                QTest::newRow(qPrintable(driver.first + QStringLiteral(": ") + collation))
                        << driver.second << collation;
            }
        }
    }

    // Each such collation must be refused with code SQL_NAME_REFUSED before any changing statement
    // runs, and no table may be made.
    void collationNoName()
    {
        QFETCH(QString, driver);
        QFETCH(QString, collation);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const QString table = QStringLiteral("s_noname");
        dropIfExists(q.get(), table);
        QVariantMap code = field("code", "VARCHAR", false, 10);
        code.insert(QStringLiteral("collation"), collation);
        VekLogCapture log;
        QVERIFY(!q->createTable(table, QVariantMap {{"field", QVariantList {field("id", "INTEGER", true), code}},
                                                    {"index", QVariantList {key("PRIMARY", "id")}}}));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_NAME_REFUSED"));
        QCOMPARE(changingStatements(log), QStringList());
        QVERIFY(!q->isTableExists(table));
    }

    // A name stands for what the server reads under it. Where that is no
    // table (a view, a sequence or a catalogue table ahead of a table of the
    // name on the search path, a view of a database SQLite reads first),
    // every call refuses it and the table behind stays as it was, definition
    // and rows; the table answers to its own qualified name.
    void nonTableAheadOfTable_data()
    {
        // Each row makes a table behind a view, sequence or catalogue table of the same name that
        // the server finds first. It then gives the bare name, the table's qualified name, a
        // column of the thing found first, how the table is listed, and cleanup statements.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("setup"); // %1: a folder for database files
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hidden"); // the table behind, qualified
        QTest::addColumn<QString>("column"); // one of what the server reads under the name
        QTest::addColumn<QString>("listed"); // how the list names the table behind; empty: not checked
        QTest::addColumn<QStringList>("cleanup");
        // PostgreSQL rows start with the default path and a public table s_vw with two rows.
        // s_ahead is set ahead of public on the path last.
        const QStringList pgSetup {"RESET search_path",
                                   "DROP SCHEMA IF EXISTS s_ahead CASCADE",
                                   "CREATE SCHEMA s_ahead",
                                   "DROP TABLE IF EXISTS public.s_vw",
                                   "CREATE TABLE public.s_vw (id INT PRIMARY KEY, pv TEXT)",
                                   "INSERT INTO public.s_vw VALUES (1, 'keep'), (2, 'me')"};
        const QStringList pgCleanup {"RESET search_path", "DROP SCHEMA s_ahead CASCADE", "DROP TABLE public.s_vw"};
        const QString path = QStringLiteral("SET search_path = s_ahead, public");
        QTest::newRow("postgresql: a view ahead on the search path")
                << "QPSQL" << (pgSetup + QStringList {"CREATE VIEW s_ahead.s_vw AS SELECT 7 AS viewcol", path})
                << "s_vw"
                << "public.s_vw"
                << "viewcol"
                << "public.s_vw" << pgCleanup;
        QTest::newRow("postgresql: a materialized view ahead")
                << "QPSQL"
                << (pgSetup + QStringList {"CREATE MATERIALIZED VIEW s_ahead.s_vw AS SELECT 7 AS viewcol", path})
                << "s_vw"
                << "public.s_vw"
                << "viewcol"
                << "public.s_vw" << pgCleanup;
        QTest::newRow("postgresql: a sequence ahead")
                << "QPSQL" << (pgSetup + QStringList {"CREATE SEQUENCE s_ahead.s_vw", path}) << "s_vw"
                << "public.s_vw"
                << "last_value"
                << "public.s_vw" << pgCleanup;
        // No search_path is set here. PostgreSQL searches pg_catalog before the path's schemas
        // unless the path names it, so the bare pg_class means the catalogue table.
        QTest::newRow("postgresql: a table of the system catalogue ahead")
                << "QPSQL"
                << QStringList {"RESET search_path", "DROP TABLE IF EXISTS public.pg_class",
                                "CREATE TABLE public.pg_class (id INT PRIMARY KEY, pv TEXT)",
                                "INSERT INTO public.pg_class VALUES (1, 'keep'), (2, 'me')"}
                << "pg_class"
                << "public.pg_class"
                << "relname" << QString() << QStringList {"DROP TABLE public.pg_class"};
        // SQLite looks in main before attached databases, so main's view hides s_ahead's table.
        QTest::newRow("sqlite: a view of main ahead of a table of an attached database")
                << "QSQLITE"
                << QStringList {"ATTACH DATABASE '%1/s_ahead.db' AS s_ahead",
                                "CREATE TABLE s_ahead.s_vw (id INTEGER PRIMARY KEY, pv TEXT)",
                                "INSERT INTO s_ahead.s_vw VALUES (1, 'keep'), (2, 'me')",
                                "CREATE VIEW main.s_vw AS SELECT 7 AS viewcol"}
                << "s_vw"
                << "s_ahead.s_vw"
                << "viewcol" << QString() << QStringList {"DROP VIEW main.s_vw", "DETACH DATABASE s_ahead"};
        // A temporary view comes before main's table of the same name.
        QTest::newRow("sqlite: a temporary view ahead of a table of main")
                << "QSQLITE"
                << QStringList {"CREATE TABLE main.s_vw (id INTEGER PRIMARY KEY, pv TEXT)",
                                "INSERT INTO main.s_vw VALUES (1, 'keep'), (2, 'me')",
                                "CREATE TEMP VIEW s_vw AS SELECT 7 AS viewcol"}
                << "s_vw"
                << "main.s_vw"
                << "viewcol"
                << "main.s_vw" << QStringList {"DROP VIEW temp.s_vw", "DROP TABLE main.s_vw"};
    }

    // The bare name means what the server finds first. Every call must refuse it with "is not a
    // table", and the table behind must keep its definition and rows.
    void nonTableAheadOfTable()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, setup);
        QFETCH(QString, name);
        QFETCH(QString, hidden);
        QFETCH(QString, column);
        QFETCH(QString, listed);
        QFETCH(QStringList, cleanup);
        auto q = makeQuery(driver);
        QVERIFY(q);
        const bool sqlite = driver == QLatin1String("QSQLITE");
        if (sqlite) {
            // Left by an earlier run that failed half-way.
            QSqlQuery raw(q->sqlDatabase());
            raw.exec(QStringLiteral("DETACH DATABASE s_ahead"));
            raw.exec(QStringLiteral("DROP VIEW IF EXISTS temp.s_vw"));
            raw.exec(QStringLiteral("DROP VIEW IF EXISTS main.s_vw"));
            raw.exec(QStringLiteral("DROP TABLE IF EXISTS main.s_vw"));
            QFile::remove(tempDir.path() + QStringLiteral("/s_ahead.db"));
        }
        for (const QString &statement : qAsConst(setup)) {
            QVERIFY2(q->execSql(statement.arg(tempDir.path())), qPrintable(q->lastError().text()));
        }
        // Runs the row's cleanup statements when the test leaves, whether it passed or not.
        struct Cleanup
        {
            TSqlQueryV2 *query;
            QStringList statements;
            ~Cleanup()
            {
                for (const QString &statement : qAsConst(statements)) {
                    query->execSql(statement);
                }
            }
        } atEnd {q.get(), cleanup};
        // The qualified name is split at its first dot into database and table, for the SQLite
        // definition query.
        const int dot = hidden.indexOf(QLatin1Char('.'));
        // On PostgreSQL the definition is the columns with their types plus relfilenode, so a
        // rewrite would also change the text.
        const QString definitionSql
                = sqlite ? QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE name = '%2'")
                                   .arg(hidden.left(dot), hidden.mid(dot + 1))
                         : QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' "
                                          "ORDER BY attnum) || ' ' || (SELECT relfilenode FROM pg_class WHERE oid = "
                                          "'%1'::regclass) FROM pg_attribute WHERE attrelid = '%1'::regclass AND "
                                          "attnum > 0 AND NOT attisdropped")
                                   .arg(hidden);
        // The definition and both rows of the table behind, compared after the refused calls.
        const auto snapshot = [&]() {
            return QVariantList {q->selectValue(definitionSql, QVariantMap()),
                                 q->selectArrayArray(QStringLiteral("SELECT id, pv FROM %1 ORDER BY id").arg(hidden),
                                                     QVariantMap())};
        };
        const QVariantList before = snapshot();
        QCOMPARE(before.last().toList().size(), 2);
        // Where checked, the list names the table by its qualified name only.
        if (!listed.isEmpty()) {
            QVERIFY(q->getTableList().contains(listed));
            QVERIFY(!q->getTableList().contains(name));
        }

        VekLogCapture log;
        // A refusal must be a "Table error" whose text says the name is not a table.
        const auto refused = [&]() {
            return q->lastError().type() == QLatin1String("Table error")
                   && q->lastError().text().contains(QLatin1String("is not a table"));
        };
        QVERIFY(!q->isTableExists(name));
        QCOMPARE(q->getTableStruct(name), QVariantMap());
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        // Reading its columns reads what the server reads, as a select does.
        QVERIFY(q->getFieldList(name).contains(column));
        QVERIFY(!q->getFieldList(name).contains(QStringLiteral("pv")));
        QVERIFY(!q->addField(name, field("w", "INTEGER")));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        QVERIFY(!q->alterField(name, field("pv", "VARCHAR", true, 5)));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        QVERIFY(!q->dropField(name, QStringLiteral("pv")));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        QVERIFY(!q->replaceTableStruct(
                name, QVariantMap {{"field", QVariantList {field("id", "INTEGER", true)}}, {"index", QVariantList()}}));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        QVERIFY(!q->renameTable(name, QStringLiteral("s_vw_moved")));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        QVERIFY(!q->dropTable(name));
        QVERIFY2(refused(), qPrintable(q->lastError().text()));
        // No call ran a changing statement, and the snapshot of the table behind is unchanged.
        QCOMPARE(changingStatements(log), QStringList());
        QCOMPARE(snapshot(), before);

        // The table answers to its qualified name with its own columns id and pv.
        QCOMPARE(names(q->getTableStruct(hidden)), (QStringList {"id", "pv"}));
        QVERIFY(q->isTableExists(hidden));
    }

    // SQLite compares the names of databases and tables without the case of
    // their ASCII letters: a name in another case reaches the table its
    // statements reach, through every call, beside a table of the same name
    // in the other database, and the table keeps its name as it was made.
    void sqliteNameCase_data()
    {
        // Each row gives a name in other letter case, the database of the table it must reach, and
        // the table's name as made, which must survive every change.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("database"); // the table's
        QTest::addColumn<QString>("stored");   // its name as made
        QTest::newRow("database in capitals") << "S_CASE.s_tab"
                                              << "s_case"
                                              << "S_Tab";
        QTest::newRow("table in capitals") << "s_case.S_TAB"
                                           << "s_case"
                                           << "S_Tab";
        QTest::newRow("quoted parts in other case") << "\"S_Case\".\"s_tAB\""
                                                    << "s_case"
                                                    << "S_Tab";
        QTest::newRow("main in capitals") << "MAIN.S_TAB"
                                          << "main"
                                          << "s_tab";
        QTest::newRow("bare name of main in capitals") << "S_TAB"
                                                       << "main"
                                                       << "s_tab";
    }

    // S_Tab is made in an attached database s_case and s_tab in main. Every call must reach the
    // one table SQLite's own statements would reach, and leave the other untouched.
    void sqliteNameCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, database);
        QFETCH(QString, stored);
        auto q = makeQuery(QStringLiteral("QSQLITE"));
        QVERIFY(q);
        const QString file = tempDir.path() + QStringLiteral("/s_case.db");
        // Detaches s_case if left attached by a failed run. The result is not checked.
        QSqlQuery(q->sqlDatabase()).exec(QStringLiteral("DETACH DATABASE s_case"));
        QFile::remove(file);
        for (const QString &statement :
             {QStringLiteral("ATTACH DATABASE '%1' AS s_case").arg(file),
              QStringLiteral("DROP TABLE IF EXISTS main.s_tab"),
              QStringLiteral("CREATE TABLE s_case.S_Tab (id INTEGER PRIMARY KEY, v TEXT, w TEXT)"),
              QStringLiteral("INSERT INTO s_case.S_Tab VALUES (1, 'a', 'x'), (2, 'b', 'y')"),
              QStringLiteral("CREATE TABLE main.s_tab (id INTEGER PRIMARY KEY, v TEXT, w TEXT)"),
              QStringLiteral("INSERT INTO main.s_tab VALUES (1, 'm', 'x')")}) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        // The other database, whose table must stay as it was.
        const QString twin = database == QLatin1String("main") ? QStringLiteral("s_case") : QStringLiteral("main");
        // A database's schema entries and the rows of its s_tab. The second part alone is compared
        // for the table's own database.
        const auto snapshot = [&](const QString &iDatabase) {
            return QVariantList {
                    q->selectArrayArray(QStringLiteral("SELECT name, sql FROM %1.sqlite_master").arg(iDatabase),
                                        QVariantMap()),
                    q->selectArrayArray(QStringLiteral("SELECT * FROM %1.s_tab ORDER BY id").arg(iDatabase),
                                        QVariantMap())};
        };
        const QVariantList twinBefore = snapshot(twin);
        const QVariantList rowsBefore = snapshot(database).last().toList();

        QVERIFY(q->isTableExists(name));
        QCOMPARE(names(q->getTableStruct(name)), (QStringList {"id", "v", "w"}));
        QCOMPARE(q->getFieldList(name), (QStringList {"id", "v", "w"}));
        QVERIFY2(q->addField(name, field("n", "INTEGER")), qPrintable(q->lastError().text()));
        // A new type rebuilds the table.
        QVERIFY2(q->alterField(name, field("v", "VARCHAR", false, 20)), qPrintable(q->lastError().text()));
        QVERIFY2(q->dropField(name, QStringLiteral("n")), qPrintable(q->lastError().text()));
        QVERIFY2(q->replaceTableStruct(name, withField(q->getTableStruct(name), field("w", "VARCHAR", false, 30))),
                 qPrintable(q->lastError().text()));
        // After the rebuilds, id reads as SERIAL without NOT NULL, v as VARCHAR(20) and w as
        // VARCHAR(30).
        QCOMPARE(q->getTableStruct(name).value(QStringLiteral("field")).toList(),
                 (QVariantList {field("id", "SERIAL"), field("v", "VARCHAR", false, 20),
                                field("w", "VARCHAR", false, 30)}));
        // COLLATE NOCASE finds the table whatever its case, so the stored name can be compared
        // with the one it was made with.
        const QString own = QStringLiteral("FROM %1.sqlite_master WHERE name = 's_tab' COLLATE NOCASE").arg(database);
        QCOMPARE(q->selectValue(QStringLiteral("SELECT name ") + own, QVariantMap()).toString(), stored);
        QCOMPARE(snapshot(database).last().toList(), rowsBefore);
        QCOMPARE(snapshot(twin), twinBefore);
        QVERIFY2(q->dropTable(name), qPrintable(q->lastError().text()));
        // After the drop no entry of any case remains, and the twin is still unchanged.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) ") + own, QVariantMap()).toInt(), 0);
        QCOMPARE(snapshot(twin), twinBefore);
        QVERIFY(q->execSql(QStringLiteral("DETACH DATABASE s_case")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS main.s_tab")));
    }

    // A MariaDB map carries every character column's collation, that of its
    // database's default too: a copy made in a database of another default
    // compares as its source ('ss' and 'ß' are one under
    // utf8mb4_unicode_ci, two under utf8mb4_general_ci).
    void mariaCopyAcrossDatabases_data()
    {
        // Each row copies between the connection's database and the database vektest2, one way or
        // the other.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("copy");
        QTest::newRow("into the connection's database") << "vektest2.s_xdb"
                                                        << "s_xdb_copy";
        QTest::newRow("into another database") << "s_xdb"
                                               << "vektest2.s_xdb_copy";
    }

    // vektest2's default collation is set to utf8mb4_unicode_ci. Every character column of the
    // source must carry its database's default in the map, so the copy compares as the source in
    // either database.
    void mariaCopyAcrossDatabases()
    {
        QFETCH(QString, source);
        QFETCH(QString, copy);
        auto q = makeQuery(QStringLiteral("QMYSQL"));
        QVERIFY(q);
        const QString collationOf = QStringLiteral("SELECT default_collation_name FROM information_schema.schemata "
                                                   "WHERE schema_name = 'vektest2'");
        // Writes vektest2's original default collation back when the test leaves, on failure too.
        struct RestoreDefault
        {
            TSqlQueryV2 *query;
            QString collation;
            ~RestoreDefault() { query->execSql(QStringLiteral("ALTER DATABASE vektest2 COLLATE %1").arg(collation)); }
        } restore {q.get(), q->selectValue(collationOf, QVariantMap()).toString()};
        // An empty collation would leave the destructor with nothing valid to restore.
        QVERIFY(!restore.collation.isEmpty());
        for (const QString &statement :
             {QStringLiteral("ALTER DATABASE vektest2 COLLATE utf8mb4_unicode_ci"),
              QStringLiteral("DROP TABLE IF EXISTS %1, %2").arg(source, copy),
              QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, w VARCHAR(10), t TEXT, k ENUM('ss', 'x'), "
                             "n INT)")
                      .arg(source),
              QStringLiteral("INSERT INTO %1 VALUES (1, 'ss', 'ss', 'ss', 1), (2, 'ß', 'ß', 'x', 2)").arg(source)}) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        const QString ownDefault = QStringLiteral("SELECT @@collation_database");
        // The source's database default: vektest2's when the source lives there, otherwise the
        // connection's own.
        const QString sourceDefault
                = q->selectValue(source.startsWith(QLatin1String("vektest2")) ? collationOf : ownDefault, QVariantMap())
                          .toString();
        const QVariantMap read = q->getTableStruct(source);
        QVariantMap carried;
        for (const QVariant &entry : read.value(QStringLiteral("field")).toList()) {
            if (entry.toMap().contains(QStringLiteral("collation"))) {
                carried.insert(entry.toMap().value(QStringLiteral("name")).toString(),
                               entry.toMap().value(QStringLiteral("collation")));
            }
        }
        // All three character columns w, t and k carry the source default. id and n carry nothing.
        QCOMPARE(carried, (QVariantMap {{"w", sourceDefault}, {"t", sourceDefault}, {"k", sourceDefault}}));
        QVERIFY2(q->createTable(copy, read), qPrintable(q->lastError().text()));
        QCOMPARE(q->getTableStruct(copy), read);
        QVERIFY2(q->execSql(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(copy, source)),
                 qPrintable(q->lastError().text()));
        // Under utf8mb4_unicode_ci 'ss' and 'ß' compare equal, so w = 'ss' finds both rows. Under
        // any other default, 1 row is expected.
        const int expected = sourceDefault == QLatin1String("utf8mb4_unicode_ci") ? 2 : 1;
        for (const QString &table : {source, copy}) {
            for (const QString &column : {QStringLiteral("w"), QStringLiteral("t")}) {
                const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'ss'").arg(table, column);
                QVERIFY2(q->selectValue(sql, QVariantMap()).toInt() == expected, qPrintable(sql));
            }
        }
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE %1, %2").arg(source, copy)));
    }

    // A PostgreSQL collation outside the system's is named with its schema,
    // so a map read in a session whose search path finds it bare makes the
    // copy with it in a session whose search path does not.
    void postgresCollationSchema_data()
    {
        // Each row names a schema and collation, and the qualified text the map must carry, with
        // quotes where the names need them.
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QString>("carried");
        QTest::newRow("plain names") << "s_coll"
                                     << "s_ci_other"
                                     << "s_coll.s_ci_other";
        QTest::newRow("names with blanks and capitals") << "S Coll"
                                                        << "Ci Other"
                                                        << "\"S Coll\".\"Ci Other\"";
    }

    // Reads s_cq with its collation's schema on the path, then resets the path. The map must be
    // unchanged and must make a copy without warnings.
    void postgresCollationSchema()
    {
        QFETCH(QString, schema);
        QFETCH(QString, collation);
        QFETCH(QString, carried);
        auto q = makeQuery(QStringLiteral("QPSQL"));
        QVERIFY(q);
        // Resets search_path at exit, on failure too.
        struct ResetPath
        {
            TSqlQueryV2 *query;
            ~ResetPath() { query->execSql(QStringLiteral("RESET search_path")); }
        } resetPath {q.get()};
        for (const QString &statement :
             {QStringLiteral("DROP TABLE IF EXISTS public.s_cq, public.s_cq_copy"),
              QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema),
              QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema),
              QStringLiteral("CREATE COLLATION \"%1\".\"%2\" (provider = icu, locale = 'und-u-ks-level2', "
                             "deterministic = false)")
                      .arg(schema, collation),
              QStringLiteral("CREATE TABLE public.s_cq (id INT PRIMARY KEY, code TEXT COLLATE \"%1\".\"%2\")")
                      .arg(schema, collation),
              QStringLiteral("INSERT INTO public.s_cq VALUES (1, 'abc'), (2, 'ABC')"),
              QStringLiteral("SET search_path = \"%1\", public").arg(schema)}) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        // The collation is carried with its schema, so the map does not depend on the path it was
        // read under.
        const QVariantMap read = q->getTableStruct(QStringLiteral("s_cq"));
        QCOMPARE(read.value(QStringLiteral("field")).toList().value(1).toMap().value(QStringLiteral("collation")),
                 QVariant(carried));
        QVERIFY(q->execSql(QStringLiteral("RESET search_path")));
        // With the default path, the same map is read, and the copy is made with no warning about
        // a missing collation.
        QCOMPARE(q->getTableStruct(QStringLiteral("s_cq")), read);
        VekLogCapture log;
        QVERIFY2(q->createTable(QStringLiteral("s_cq_copy"), read), qPrintable(q->lastError().text()));
        QCOMPARE(log.texts(QStringLiteral("warn")), QStringList());
        QCOMPARE(q->getTableStruct(QStringLiteral("s_cq_copy")), read);
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO s_cq_copy SELECT * FROM s_cq")));
        // The collation is case-insensitive, so 'abc' finds both rows in both tables.
        for (const QString &table : {QStringLiteral("s_cq"), QStringLiteral("s_cq_copy")}) {
            QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = 'abc'").arg(table),
                                    QVariantMap())
                             .toInt(),
                     2);
        }
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE public.s_cq, public.s_cq_copy")));
        QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema)));
    }

    // Where two tables would be listed under one name (the table of
    // "public" hidden on the search path, and one of "public" named with a
    // dot), each is listed once, by its quoted parts, and that name reaches it.
    void postgresListedNamesUnique()
    {
        // Makes s_ln in s_app and in public, plus a public table literally named "public.s_ln".
        // The path puts s_ln_app first. Each table must be listed once, and its listed name must
        // reach it.
        auto q = makeQuery(QStringLiteral("QPSQL"));
        QVERIFY(q);
        struct ResetPath
        {
            TSqlQueryV2 *query;
            ~ResetPath() { query->execSql(QStringLiteral("RESET search_path")); }
        } resetPath {q.get()};
        for (const QString &statement :
             {QStringLiteral("RESET search_path"), QStringLiteral("DROP SCHEMA IF EXISTS s_ln_app CASCADE"),
              QStringLiteral("DROP TABLE IF EXISTS public.s_ln, public.\"public.s_ln\""),
              QStringLiteral("CREATE SCHEMA s_ln_app"), QStringLiteral("CREATE TABLE s_ln_app.s_ln (a INT)"),
              QStringLiteral("CREATE TABLE public.s_ln (p INT)"),
              QStringLiteral("CREATE TABLE public.\"public.s_ln\" (d INT)"),
              QStringLiteral("SET search_path = s_ln_app, public")}) {
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        const QStringList listed = q->getTableList();
        // No name may appear twice in the list.
        QCOMPARE(listed.size(), QSet<QString>(listed.cbegin(), listed.cend()).size());
        // s_app's table is listed as schema.table. Both public tables are listed by quoted parts,
        // because the unquoted text "public.s_ln" would fit either.
        const QList<QPair<QString, QString>> expected {
                {QStringLiteral("s_ln_app.s_ln"), QStringLiteral("a")},
                {QStringLiteral("\"public\".\"s_ln\""), QStringLiteral("p")},
                {QStringLiteral("\"public\".\"public.s_ln\""), QStringLiteral("d")}};
        for (const auto &table : expected) {
            QVERIFY2(listed.contains(table.first), qPrintable(listed.join(QLatin1Char(' '))));
            QVERIFY(q->isTableExists(table.first));
            QCOMPARE(names(q->getTableStruct(table.first)), QStringList {table.second});
        }
        // The unquoted text is not listed, and the bare s_ln reaches s_ln_app's table, which comes
        // first on the path.
        QVERIFY(!listed.contains(QStringLiteral("public.s_ln")));
        QCOMPARE(names(q->getTableStruct(QStringLiteral("s_ln"))), QStringList {"a"});
        QVERIFY(q->execSql(QStringLiteral("RESET search_path")));
        QVERIFY(q->execSql(QStringLiteral("DROP SCHEMA s_ln_app CASCADE")));
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE public.s_ln, public.\"public.s_ln\"")));
    }
};

// Runs the tests without a GUI application object. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2Schema)
#include "tst_tsqlqueryv2_schema.moc"
