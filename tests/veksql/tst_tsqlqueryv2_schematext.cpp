/*
 * Checks the statement texts that TSqlQueryV2 produces for SQL Server (QODBC) and Oracle (QOCI)
 * when it creates, alters, reads and migrates tables. It runs against a fake driver whose log,
 * VekFakeSqlLog, records each statement text and hands back results queued under a text fragment
 * such as "SERVERPROPERTY" or "USER_TAB_COLUMNS". Each slot starts from a cleared log and gets a
 * query from the connection pool. It queues the version and catalogue rows it needs, calls one
 * schema method, and then compares what ran. The helpers statements(), texts() and alters() filter
 * the log in growing steps, so a test can check either the transaction events or the bare
 * statement order.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QtTest>

#include <memory>

using Rows = QList<QVariantList>;

// SQL Server and Oracle statement texts, checked through the recording driver.
class tst_TSqlQueryV2SchemaText : public QObject
{
    Q_OBJECT

private:
    // The connect parameters must be set for this driver name before getSqlDatabase asks the pool
    // for a database under the same name. Each call builds a fresh query over that database.
    std::unique_ptr<TSqlQueryV2> makeQuery(const QString &iDriver)
    {
        QString why;
        const QVariantMap params = vekTestParams(iDriver, QString(), &why);
        TSqlConnectionPoolV2::instance()->setConnectParameter(params, iDriver);
        return std::make_unique<TSqlQueryV2>(TSqlConnectionPoolV2::instance()->getSqlDatabase(iDriver));
    }

    // What ran, without the connection probes that every outermost begin adds.
    static QStringList statements()
    {
        QStringList result;
        for (const QString &event : VekFakeSqlLog::events()) {
            // The comparison is exact, so a probe text that appears inside a longer statement is
            // kept.
            if (event != QLatin1String("SELECT GETDATE()") && event != QLatin1String("SELECT count(1) FROM DUAL")) {
                result.append(event);
            }
        }
        return result;
    }

    // Statement texts only, transaction events left out.
    static QStringList texts()
    {
        QStringList result = statements();
        // removeAll drops every occurrence. A rollback that follows a failed step therefore
        // disappears from texts() but still shows in statements().
        result.removeAll(QStringLiteral("BEGIN"));
        result.removeAll(QStringLiteral("COMMIT"));
        result.removeAll(QStringLiteral("ROLLBACK"));
        return result;
    }

    // Builds one field map in the shape the schema methods take and getTableStruct returns. The
    // "length" key is added only for a positive length, so the expected maps in readStructure
    // match exactly. For example, field("v", "VARCHAR", false, 3999) gives {name: v, type:
    // VARCHAR, notnull: false, length: 3999}, while field("x", "VARCHAR") has no length key.
    static QVariantMap field(const QString &iName, const QString &iType, bool iNotNull = false, int iLength = 0)
    {
        QVariantMap map {{"name", iName}, {"type", iType}, {"notnull", iNotNull}};
        if (iLength > 0) {
            map.insert(QStringLiteral("length"), iLength);
        }
        return map;
    }

    // Queues one row with one column "v" for the statement containing SERVERPROPERTY. In
    // createTable, "15.0.2000.5" expects DATE and DATETIME2 types, while "9.00.1399" expects
    // VARCHAR(16) and VARCHAR(32) in their place.
    static void queueVersion(const QString &iVersion)
    {
        VekFakeSqlLog::addResult(QStringLiteral("SERVERPROPERTY"), QStringList {"v"}, Rows {{iVersion}});
    }

    // Table "t" with the columns id and x, as the catalogue calls see it.
    static void existingTable()
    {
        VekFakeSqlLog::setTables(QStringList {"t"});
        VekFakeSqlLog::setRecord(QStringLiteral("t"), QStringList {"id", "x"});
    }

    // The structure a migration reads first: no keys, and these columns, each
    // {name, Oracle type, SQL Server type}, the first NOT NULL.
    static void queueCurrentColumns(bool iOracle, const QList<QStringList> &iColumns)
    {
        // Queues an empty key result first. The constraint rows that migrate and migrateKeys queue
        // afterwards under the same fragment follow this one.
        VekFakeSqlLog::addResult(iOracle ? QStringLiteral("USER_CONS_COLUMNS") : QStringLiteral("TABLE_CONSTRAINTS"),
                                 QStringList(), Rows());
        Rows rows;
        // Each row carries both nullability spellings (Oracle's N/Y and SQL Server's NO/YES), with
        // the type picked per driver. For example, {"x", "VARCHAR2", "varchar"} as a second column
        // gives {"x", "Y", "YES", "VARCHAR2"} on Oracle and {"x", "Y", "YES", "varchar"} on SQL
        // Server.
        for (const QStringList &column : iColumns) {
            const bool first = rows.isEmpty();
            rows.append(QVariantList {column.at(0), first ? "N" : "Y", first ? "NO" : "YES",
                                      iOracle ? column.at(1) : column.at(2)});
        }
        VekFakeSqlLog::addResult(iOracle ? QStringLiteral("USER_TAB_COLUMNS")
                                         : QStringLiteral("INFORMATION_SCHEMA.COLUMNS"),
                                 QStringList {"COLUMN_NAME", "NULLABLE", "IS_NULLABLE", "DATA_TYPE"}, rows);
    }

    // The ALTER statements that ran, in order.
    static QStringList alters()
    {
        QStringList ran = texts();
        // The erase–remove idiom keeps only texts starting with "ALTER", in their original order.
        // Version queries, catalogue reads, CREATE and EXEC statements drop out.
        ran.erase(std::remove_if(ran.begin(), ran.end(),
                                 [](const QString &iText) { return !iText.startsWith(QLatin1String("ALTER")); }),
                  ran.end());
        return ran;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The drivers are registered once, before the pool singleton is first created. Every later
        // makeQuery relies on both.
        VekFakeSqlDriver::registerDrivers();
        TSqlConnectionPoolV2::instance();
    }

    // Qt Test calls init before each test function and before each data row, so every row sees
    // only its own log and queued results.
    void init() { VekFakeSqlLog::clear(); }

    void createTable_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("expected");
        // SQL Server expectations for this structure. "primary" in lower case still gives PRIMARY
        // KEY. SERIAL becomes INT NOT NULL IDENTITY(1,1), and JSON yields an empty type word. The
        // field with no name and the field with no type leave no column. The quote in q"x is
        // doubled. The unique list ",name,,d," loses its empty parts, and the FOREIGN index
        // produces no clause.
        QTest::newRow("sql server")
                << "QODBC"
                << "15.0.2000.5"
                << QStringList {"SELECT SERVERPROPERTY('productversion')",
                                "CREATE TABLE \"t\" (\n \"id\" INT NOT NULL IDENTITY(1,1) ,\n\"name\" VARCHAR(MAX),\n"
                                "\"d\" DATE,\n\"t0\" DATETIME,\n\"t7\" DATETIME2(7),\n\"b\" VARBINARY(MAX),\n"
                                "\"v\" VARCHAR(3999),\n\"j\" ,\n\"q\"\"x\" FLOAT,\nPRIMARY KEY (\"id\"),\n"
                                "UNIQUE (\"name\",\"d\") \n);"};
        // With version 9 the date columns fall back to text: DATE to VARCHAR(16), and both
        // TIMESTAMP forms to VARCHAR(32).
        QTest::newRow("sql server 9")
                << "QODBC"
                << "9.00.1399"
                << QStringList {"SELECT SERVERPROPERTY('productversion')",
                                "CREATE TABLE \"t\" (\n \"id\" INT NOT NULL IDENTITY(1,1) ,\n\"name\" VARCHAR(MAX),\n"
                                "\"d\" VARCHAR(16),\n\"t0\" VARCHAR(32),\n\"t7\" VARCHAR(32),\n\"b\" VARBINARY(MAX),\n"
                                "\"v\" VARCHAR(3999),\n\"j\" ,\n\"q\"\"x\" FLOAT,\nPRIMARY KEY (\"id\"),\n"
                                "UNIQUE (\"name\",\"d\") \n);"};
        // QString::arg replaces every %1, so one call fills the column name in both the sequence
        // name and the trigger body.
        const QString sequence = QStringLiteral(
                "CREATE SEQUENCE \"t_%1_SEQ\" INCREMENT BY 1 \nSTART WITH 1 NOMAXVALUE NOMINVALUE NOCACHE");
        const QString trigger
                = QStringLiteral("CREATE OR REPLACE TRIGGER \"t_%1_TRIGGER\"\nBEFORE INSERT ON \"t\"\nFOR EACH ROW\n"
                                 "BEGIN\nSELECT \"t_%1_SEQ\".NEXTVAL INTO :NEW.\"%1\" FROM DUAL;\nEND;");
        // Oracle reads no version and gives dates fixed text widths. DATE becomes VARCHAR(10),
        // TIMESTAMP becomes VARCHAR(20), and TIMESTAMP with length 7 becomes VARCHAR(27). A
        // varchar without a length becomes CLOB. The CREATE TABLE has no trailing semicolon. Each
        // SERIAL column then gets its own sequence and trigger, in field order.
        QTest::newRow("oracle")
                << "QOCI"
                << ""
                << QStringList {
                           "CREATE TABLE \"t\" (\n \"id\" NUMBER NOT NULL,\n\"name\" CLOB,\n\"d\" VARCHAR(10),\n"
                           "\"t0\" VARCHAR(20),\n\"t7\" VARCHAR(27),\n\"b\" BLOB,\n\"v\" VARCHAR(3999),\n"
                           "\"j\" ,\n\"q\"\"x\" NUMBER,\nPRIMARY KEY (\"id\"),\nUNIQUE (\"name\",\"d\") \n)",
                           sequence.arg("id"), trigger.arg("id"), sequence.arg("q\"\"x"),
                           QStringLiteral(
                                   "CREATE OR REPLACE TRIGGER \"t_q\"\"x_TRIGGER\"\nBEFORE INSERT ON \"t\"\nFOR EACH "
                                   "ROW\n"
                                   "BEGIN\nSELECT \"t_q\"\"x_SEQ\".NEXTVAL INTO :NEW.\"q\"\"x\" FROM DUAL;\nEND;")};
    }

    // Every type word, flags, key clauses, and the version-dependent dates.
    void createTable()
    {
        QFETCH(QString, driver);
        QFETCH(QString, version);
        QFETCH(QStringList, expected);
        auto q = makeQuery(driver);
        queueVersion(version);
        const bool oracle = driver == QLatin1String("QOCI");
        // "q\"x" is SERIAL only on Oracle, so that driver has to emit two sequence and trigger
        // pairs. On SQL Server, where the column is DOUBLE, it becomes a plain FLOAT column.
        const QVariantMap structure {
                {"field",
                 QVariantList {field("id", "SERIAL", true), field("name", "varchar"), field("d", "DATE"),
                               field("t0", "TIMESTAMP"), field("t7", "TIMESTAMP", false, 7), field("b", "BYTEA"),
                               field("v", "VARCHAR", false, 3999), field("j", "JSON"), field("", "TEXT"),
                               field("skipped", ""), field("q\"x", oracle ? "SERIAL" : "DOUBLE")}},
                {"index", QVariantList {QVariantMap {{"type", "primary"}, {"field", "id"}},
                                        QVariantMap {{"type", "UNIQUE"}, {"field", ",name,,d,"}},
                                        QVariantMap {{"type", "FOREIGN"}, {"field", "x"}}}}};
        QVERIFY(q->createTable(QStringLiteral("t"), structure));
        QCOMPARE(texts(), expected);
        if (oracle) {
            // One transaction around the table, sequences and triggers.
            QCOMPARE(statements().first(), QStringLiteral("BEGIN"));
            QCOMPARE(statements().last(), QStringLiteral("COMMIT"));
            // statements() has the probes removed, so exactly one BEGIN shows that the sequence
            // and trigger statements do not open transactions of their own.
            QCOMPARE(statements().count(QStringLiteral("BEGIN")), 1);
        }
    }

    void oracleFailingTrigger()
    {
        auto q = makeQuery(QStringLiteral("QOCI"));
        // Any statement containing this text is made to fail. Here that is only the trigger for
        // column b.
        VekFakeSqlLog::setFailingText(QStringLiteral("TRIGGER \"t_b_TRIGGER\""));
        QVERIFY(!q->createTable(QStringLiteral("t"),
                                QVariantMap {{"field", QVariantList {field("a", "SERIAL"), field("b", "SERIAL"),
                                                                     field("c", "SERIAL")}}}));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        const QStringList events = statements();
        QCOMPARE(events.last(), QStringLiteral("ROLLBACK"));
        // The failed trigger is still recorded, just before the ROLLBACK. The statements for a and
        // b's sequence ran before it.
        QVERIFY(events.at(events.size() - 2).contains(QLatin1String("t_b_TRIGGER")));
        // Nothing for column c ran after the failure, not even its sequence.
        QVERIFY(!events.join(QLatin1Char('|')).contains(QLatin1String("t_c_SEQ")));
        QVERIFY(!events.contains(QStringLiteral("COMMIT")));
    }

    void fieldStatements_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("fieldMap");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        // In these rows, SQL Server ALTER statements end in ";" and Oracle ALTER statements do
        // not. The type "-" in the drop, rename and drop-table rows carries no meaning. Only the
        // name is passed on.
        QTest::newRow("sql server add date") << "QODBC"
                                             << "add" << field("d", "DATE") << "15.0"
                                             << "ALTER TABLE \"t\" ADD \"d\" VARCHAR(16);";
        QTest::newRow("sql server add serial") << "QODBC"
                                               << "add" << field("s", "SERIAL", true) << "15.0"
                                               << "ALTER TABLE \"t\" ADD \"s\" INT NOT NULL IDENTITY(1,1);";
        QTest::newRow("sql server 9 add timestamp") << "QODBC"
                                                    << "add" << field("s", "TIMESTAMP") << "9.0"
                                                    << "ALTER TABLE \"t\" ADD \"s\" VARCHAR(32);";
        QTest::newRow("sql server add other word") << "QODBC"
                                                   << "add" << field("s", "money") << "15.0"
                                                   << "ALTER TABLE \"t\" ADD \"s\" MONEY;";
        // SQL Server alters always state NULL or NOT NULL. A TIMESTAMP with length 3 becomes
        // DATETIME2(3).
        QTest::newRow("sql server alter timestamp") << "QODBC"
                                                    << "alter" << field("x", "TIMESTAMP", false, 3) << ""
                                                    << "ALTER TABLE \"t\" ALTER COLUMN \"x\" DATETIME2(3) NULL;";
        QTest::newRow("sql server alter date") << "QODBC"
                                               << "alter" << field("x", "DATE", true) << ""
                                               << "ALTER TABLE \"t\" ALTER COLUMN \"x\" DATE NOT NULL;";
        // The current x is nullable, so asking for NOT NULL adds the keyword. In the next row the
        // wanted nullability equals the current one, so Oracle writes no nullability word at all.
        QTest::newRow("oracle alter, flag changes") << "QOCI"
                                                    << "alter" << field("x", "VARCHAR", true, 50) << ""
                                                    << "ALTER TABLE \"t\" MODIFY \"x\" VARCHAR(50) NOT NULL";
        QTest::newRow("oracle alter, flag kept") << "QOCI"
                                                 << "alter" << field("x", "SERIAL") << ""
                                                 << "ALTER TABLE \"t\" MODIFY \"x\" NUMBER";
        QTest::newRow("oracle drop") << "QOCI"
                                     << "drop" << field("x", "-") << ""
                                     << "ALTER TABLE \"t\" DROP(\"x\")";
        QTest::newRow("sql server drop") << "QODBC"
                                         << "drop" << field("x", "-") << ""
                                         << "ALTER TABLE \"t\" DROP COLUMN \"x\";";
        QTest::newRow("oracle rename") << "QOCI"
                                       << "rename" << field("u", "-") << ""
                                       << "RENAME \"t\" TO \"u\";";
        QTest::newRow("sql server rename") << "QODBC"
                                           << "rename" << field("u", "-") << ""
                                           << "EXEC sp_rename \"t\", \"u\";";
        QTest::newRow("oracle drop table") << "QOCI"
                                           << "droptable" << field("t", "-") << ""
                                           << "DROP TABLE \"t\";";
    }

    void fieldStatements()
    {
        QFETCH(QString, driver);
        QFETCH(QString, operation);
        QFETCH(QVariantMap, fieldMap);
        QFETCH(QString, version);
        QFETCH(QString, expected);
        auto q = makeQuery(driver);
        existingTable();
        // The queued version is read only where the driver asks for it. Oracle rows never show a
        // SERVERPROPERTY statement.
        queueVersion(version);
        // Oracle's current column x may be NULL.
        VekFakeSqlLog::addResult(QStringLiteral("USER_TAB_COLUMNS"),
                                 QStringList {"COLUMN_NAME", "NULLABLE", "DATA_TYPE", "DATA_LENGTH"},
                                 Rows {{"x", "Y", "VARCHAR2", 20}});
        // Depending on the row, the map's name is the column to drop, the new table name or the
        // table to drop.
        const QString name = fieldMap.value(QStringLiteral("name")).toString();
        bool ok = false;
        if (operation == QLatin1String("add")) {
            ok = q->addField(QStringLiteral("t"), fieldMap);
        } else if (operation == QLatin1String("alter")) {
            ok = q->alterField(QStringLiteral("t"), fieldMap);
        } else if (operation == QLatin1String("drop")) {
            ok = q->dropField(QStringLiteral("t"), name);
        } else if (operation == QLatin1String("rename")) {
            ok = q->renameTable(QStringLiteral("t"), name);
        } else {
            ok = q->dropTable(name);
        }
        QVERIFY(ok);
        // Only the last text is compared, so the catalogue and version reads that come before it
        // do not affect the row.
        QCOMPARE(texts().last(), expected);
    }

    void oracleRefusals()
    {
        auto q = makeQuery(QStringLiteral("QOCI"));
        existingTable();
        // A text target type is refused before any statement runs. texts() stays empty, and the
        // error carries its own text, type and code.
        QVERIFY(!q->alterField(QStringLiteral("t"), field("x", "text")));
        QCOMPARE(q->lastError().text(), QStringLiteral("Oracle can't modify clob blob field"));
        QCOMPARE(q->lastError().type(), QStringLiteral("Field error"));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(texts().isEmpty());

        // The column added with its sequence and trigger in one transaction.
        QVERIFY(q->addField(QStringLiteral("t"), field("s", "SERIAL", true)));
        // The log was not cleared after the refusal, so the first text is this ALTER. On Oracle an
        // added column is wrapped in parentheses and followed by its sequence and trigger, which
        // makes three texts.
        QCOMPARE(texts().first(), QStringLiteral("ALTER TABLE \"t\" ADD (\"s\" NUMBER NOT NULL)"));
        QCOMPARE(texts().size(), 3);
        QVERIFY(texts().at(2).startsWith(QLatin1String("CREATE OR REPLACE TRIGGER \"t_s_TRIGGER\"")));
    }

    void readStructure_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("constraintColumns");
        QTest::addColumn<Rows>("constraintRows");
        QTest::addColumn<QStringList>("columnColumns");
        QTest::addColumn<Rows>("columnRows");
        QTest::addColumn<QVariantMap>("expected");
        // SQL Server rows. The two UQ_x rows merge into one UNIQUE over "x,y", and the foreign key
        // comes back with an empty type. The int id turns into SERIAL with next_value 42, which is
        // the queued max(id) of 41 plus 1. A varchar length of -1 leaves no length. datetime2
        // precision 3 gives length 3, while datetime drops its precision. bit becomes VARCHAR with
        // length 255.
        QTest::newRow("sql server")
                << "QODBC" << QStringList {"CONSTRAINT_NAME", "COLUMN_NAME", "CONSTRAINT_TYPE"}
                << Rows {{"PK_t", "id", "PRIMARY KEY"},
                         {"UQ_x", "x", "UNIQUE"},
                         {"UQ_x", "y", "UNIQUE"},
                         {"FK_y", "y", "FOREIGN KEY"}}
                << QStringList {"COLUMN_NAME", "IS_NULLABLE", "DATA_TYPE", "DATETIME_PRECISION",
                                "CHARACTER_MAXIMUM_LENGTH"}
                << Rows {{"id", "NO", "int", 0, 0},
                         {"x", "YES", "varchar", 0, -1},
                         {"y", "YES", "datetime2", 3, 0},
                         {"z", "NO", "datetime", 3, 0},
                         {"w", "YES", "bit", 0, 0}}
                << QVariantMap {
                           {"field", QVariantList {QVariantMap {{"name", "id"},
                                                                {"type", "SERIAL"},
                                                                {"notnull", true},
                                                                {"next_value", 42}},
                                                   field("x", "VARCHAR"), field("y", "TIMESTAMP", false, 3),
                                                   field("z", "TIMESTAMP", true), field("w", "VARCHAR", false, 255)}},
                           {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}},
                                                   QVariantMap {{"type", "UNIQUE"}, {"field", "x,y"}},
                                                   QVariantMap {{"type", ""}, {"field", "y"}}}}};
        // Oracle rows. P maps to PRIMARY and U to UNIQUE, while the R and C rows produce no index.
        // The SERIAL id carries no next_value here. VARCHAR2 keeps a length of 3999 but drops
        // 4000. TIMESTAMP(6) takes its scale, 6, as the length. CLOB becomes TEXT.
        QTest::newRow("oracle")
                << "QOCI" << QStringList {"OWNER", "CONSTRAINT_NAME", "COLUMN_NAME", "CONSTRAINT_TYPE"}
                << Rows {{"me", "SYS_C1", "ID", "P"},
                         {"me", "SYS_C2", "A", "U"},
                         {"me", "SYS_C3", "B", "R"},
                         {"me", "SYS_C4", "A", "C"}}
                << QStringList {"COLUMN_NAME", "NULLABLE", "DATA_TYPE", "DATA_LENGTH", "DATA_SCALE"}
                << Rows {{"ID", "N", "NUMBER", 22, 0},
                         {"A", "Y", "VARCHAR2", 3999, 0},
                         {"B", "Y", "VARCHAR2", 4000, 0},
                         {"C", "Y", "TIMESTAMP(6)", 11, 6},
                         {"D", "Y", "CLOB", 4000, 0}}
                << QVariantMap {{"field", QVariantList {field("ID", "SERIAL", true), field("A", "VARCHAR", false, 3999),
                                                        field("B", "VARCHAR"), field("C", "TIMESTAMP", false, 6),
                                                        field("D", "TEXT")}},
                                {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "ID"}},
                                                        QVariantMap {{"type", "UNIQUE"}, {"field", "A"}}}}};
    }

    // The catalogue rows of SQL Server and Oracle read into portable words.
    void readStructure()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, constraintColumns);
        QFETCH(Rows, constraintRows);
        QFETCH(QStringList, columnColumns);
        QFETCH(Rows, columnRows);
        QFETCH(QVariantMap, expected);
        auto q = makeQuery(driver);
        existingTable();
        const bool oracle = driver == QLatin1String("QOCI");
        VekFakeSqlLog::addResult(oracle ? QStringLiteral("USER_CONS_COLUMNS") : QStringLiteral("TABLE_CONSTRAINTS"),
                                 constraintColumns, constraintRows);
        VekFakeSqlLog::addResult(oracle ? QStringLiteral("USER_TAB_COLUMNS")
                                        : QStringLiteral("INFORMATION_SCHEMA.COLUMNS"),
                                 columnColumns, columnRows);
        // The answer to the max(id) query. The expected next_value 42 on SQL Server is this 41
        // plus 1.
        VekFakeSqlLog::addResult(QStringLiteral("SELECT max(id) FROM t"), QStringList {"m"}, Rows {{41}});
        // QVariantMap equality needs the same keys and values, so an extra or missing "length" or
        // "next_value" key fails the row.
        QCOMPARE(q->getTableStruct(QStringLiteral("t")), expected);
        if (!oracle) {
            // The catalogue query text is pinned exactly, with the table name inlined in single
            // quotes and the columns read in ordinal order.
            QVERIFY(texts().contains(QStringLiteral("SELECT column_name,is_nullable,\ndata_type,datetime_precision,\n"
                                                    "character_maximum_length\nFROM INFORMATION_SCHEMA.COLUMNS\n"
                                                    "WHERE table_name = 't' ORDER BY ordinal_position")));
        }
        // The tables list holds only "t", and looking up "T" gives an empty map.
        QVERIFY(q->getTableStruct(QStringLiteral("T")).isEmpty());
    }

    void migrate_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("expected");
        // SQL Server 9 expectations. Constraint names are bracketed with "]" doubled, so UQ_a]
        // becomes [UQ_a]]]. The repeated UQ_a] row is dropped once, and PK is not dropped. Altered
        // dates use the version-9 text types, while the added n and m still get DATETIME2(7) and
        // DATETIME. The nameless and typeless fields are skipped. The unique "x,,n" becomes (x,
        // n), and no primary key over k is added.
        QTest::newRow("sql server 9") << "QODBC"
                                      << "9.00"
                                      << QStringList {"ALTER TABLE \"t\" DROP CONSTRAINT [UQ_b];",
                                                      "ALTER TABLE \"t\" DROP CONSTRAINT [UQ_a]]];",
                                                      "ALTER TABLE \"t\" ALTER COLUMN \"x\" VARCHAR(16) NOT NULL;",
                                                      "ALTER TABLE \"t\" ALTER COLUMN \"ID\" VARCHAR(32) NULL;",
                                                      "ALTER TABLE \"t\" ADD \"n\" DATETIME2(7);",
                                                      "ALTER TABLE \"t\" ADD \"m\" DATETIME NOT NULL;",
                                                      "ALTER TABLE \"t\" ADD \"k\" INT IDENTITY(1,1);",
                                                      "ALTER TABLE \"t\" ADD UNIQUE (\"x\",\"n\");"};
        // Oracle quotes constraint names instead of bracketing them. The TIMESTAMP widths are 20
        // plus the length: 12 gives VARCHAR(32), 7 gives VARCHAR(27) and 3 gives VARCHAR(23). The
        // SERIAL k is added as a plain NUMBER.
        QTest::newRow("oracle") << "QOCI"
                                << ""
                                << QStringList {"ALTER TABLE \"t\" DROP CONSTRAINT \"UQ_b\"",
                                                "ALTER TABLE \"t\" DROP CONSTRAINT \"UQ_a]\"",
                                                "ALTER TABLE \"t\" MODIFY \"x\" VARCHAR(10) NOT NULL",
                                                "ALTER TABLE \"t\" MODIFY \"ID\" VARCHAR(32)",
                                                "ALTER TABLE \"t\" ADD \"n\" VARCHAR(27)",
                                                "ALTER TABLE \"t\" ADD \"m\" VARCHAR(23) NOT NULL",
                                                "ALTER TABLE \"t\" ADD \"k\" NUMBER",
                                                "ALTER TABLE \"t\" ADD UNIQUE (\"x\",\"n\")"};
    }

    // Drops, alters, adds, then unique adds; "id" and a text column left alone.
    void migrate()
    {
        QFETCH(QString, driver);
        QFETCH(QString, version);
        QFETCH(QStringList, expected);
        auto q = makeQuery(driver);
        existingTable();
        const bool oracle = driver == QLatin1String("QOCI");
        queueVersion(version);
        // Current structure: id, x, ID, doc (a text column).
        queueCurrentColumns(oracle, {{"id", "NUMBER", "int"},
                                     {"x", "VARCHAR2", "varchar"},
                                     {"ID", "NUMBER", "int"},
                                     {"doc", "CLOB", "text"}});
        // Queued after the empty key result from queueCurrentColumns, so these rows answer a later
        // constraint read.
        VekFakeSqlLog::addResult(oracle ? QStringLiteral("USER_CONS_COLUMNS") : QStringLiteral("TABLE_CONSTRAINTS"),
                                 QStringList {"CONSTRAINT_NAME", "CONSTRAINT_TYPE"},
                                 Rows {{"UQ_a]", oracle ? "U" : "UNIQUE"},
                                       {"UQ_b", oracle ? "U" : "UNIQUE"},
                                       {"PK", oracle ? "P" : "PRIMARY KEY"},
                                       {"UQ_a]", oracle ? "U" : "UNIQUE"}});
        const QVariantMap wanted {
                {"field", QVariantList {field("id", "TEXT"), field("x", "DATE", true),
                                        field("ID", "TIMESTAMP", false, 12), field("doc", "INTEGER"),
                                        field("n", "TIMESTAMP", false, 7), field("m", "TIMESTAMP", true, 3),
                                        field("k", "SERIAL"), field("", "TEXT"), field("e", "")}},
                {"index", QVariantList {QVariantMap {{"type", "unique"}, {"field", "x,,n"}},
                                        QVariantMap {{"type", "PRIMARY"}, {"field", "k"}}}}};
        VekFakeSqlLog::setFailingText(QString());
        QVERIFY(q->replaceTableStruct(QStringLiteral("t"), wanted));
        QStringList ran = alters();
        if (!oracle) {
            // The text column is altered too on SQL Server.
            expected.insert(4, QStringLiteral("ALTER TABLE \"t\" ALTER COLUMN \"doc\" INT NULL;"));
        }
        QCOMPARE(ran, expected);
        // The migration is committed once all its statements have run.
        QCOMPARE(statements().last(), QStringLiteral("COMMIT"));
    }

    void migrateKeys_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("pair"); // the wanted key over k and g
        QTest::addColumn<QStringList>("expected");
        // SQL Server alters no column a constraint depends on: the key over x
        // goes first and comes back under its own name.
        const QStringList sqlServer {"ALTER TABLE \"t\" DROP CONSTRAINT [UQ_x];",
                                     "ALTER TABLE \"t\" DROP CONSTRAINT [UQ_gone];",
                                     "ALTER TABLE \"t\" ALTER COLUMN \"x\" VARCHAR(40) NULL;",
                                     "ALTER TABLE \"t\" ADD \"n\" INT;",
                                     "ALTER TABLE \"t\" ADD CONSTRAINT [UQ_x] UNIQUE (\"x\");",
                                     "ALTER TABLE \"t\" ADD UNIQUE (\"n\");"};
        QTest::newRow("sql server") << "QODBC"
                                    << "g,k" << sqlServer;
        // Its column names ignore case.
        QTest::newRow("sql server, names in capitals") << "QODBC"
                                                       << "G,K" << sqlServer;
        QTest::newRow("oracle") << "QOCI"
                                << "g,k"
                                << QStringList {"ALTER TABLE \"t\" DROP CONSTRAINT \"UQ_gone\"",
                                                "ALTER TABLE \"t\" MODIFY \"x\" VARCHAR(40)",
                                                "ALTER TABLE \"t\" MODIFY \"k\" NUMBER",
                                                "ALTER TABLE \"t\" MODIFY \"g\" NUMBER",
                                                "ALTER TABLE \"t\" ADD \"n\" NUMBER",
                                                "ALTER TABLE \"t\" ADD UNIQUE (\"n\")"};
    }

    // A unique key over the columns a wanted one names stays, whatever their
    // order; the others go, and the new ones come.
    void migrateKeys()
    {
        QFETCH(QString, driver);
        QFETCH(QString, pair);
        QFETCH(QStringList, expected);
        auto q = makeQuery(driver);
        existingTable();
        const bool oracle = driver == QLatin1String("QOCI");
        queueVersion(QStringLiteral("15.0"));
        queueCurrentColumns(oracle, {{"id", "NUMBER", "int"},
                                     {"x", "VARCHAR2", "varchar"},
                                     {"k", "NUMBER", "int"},
                                     {"g", "NUMBER", "int"}});
        const QString constraints = oracle ? QStringLiteral("USER_CONS_COLUMNS") : QStringLiteral("TABLE_CONSTRAINTS");
        const QString unique = oracle ? QStringLiteral("U") : QStringLiteral("UNIQUE");
        // One row per key column, so UQ_pair spans k and g through two rows. The wanted "g,k" or
        // "G,K" matches it in either order and case, and only UQ_gone over g alone goes.
        VekFakeSqlLog::addResult(constraints, QStringList {"CONSTRAINT_NAME", "COLUMN_NAME", "CONSTRAINT_TYPE"},
                                 Rows {{"PK", "id", oracle ? "P" : "PRIMARY KEY"},
                                       {"UQ_x", "x", unique},
                                       {"UQ_pair", "k", unique},
                                       {"UQ_gone", "g", unique},
                                       {"UQ_pair", "g", unique},
                                       {"FK_g", "g", oracle ? "R" : "FOREIGN KEY"}});
        const QVariantMap wanted {{"field", QVariantList {field("x", "VARCHAR", false, 40), field("k", "INTEGER"),
                                                          field("g", "INTEGER"), field("n", "INTEGER")}},
                                  {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}},
                                                          QVariantMap {{"type", "UNIQUE"}, {"field", "x"}},
                                                          QVariantMap {{"type", "UNIQUE"}, {"field", pair}},
                                                          QVariantMap {{"type", "UNIQUE"}, {"field", "n"}}}}};
        QVERIFY(q->replaceTableStruct(QStringLiteral("t"), wanted));
        QCOMPARE(alters(), expected);
    }

    // The first refused statement ends the migration, and the rest does not run.
    void migrateFailure()
    {
        auto q = makeQuery(QStringLiteral("QOCI"));
        existingTable();
        // No version or key result is queued here. Oracle's column read sees only x.
        VekFakeSqlLog::addResult(QStringLiteral("USER_TAB_COLUMNS"),
                                 QStringList {"COLUMN_NAME", "NULLABLE", "DATA_TYPE"}, Rows {{"x", "Y", "NUMBER"}});
        // The first ADD, for a, fails. The test then expects an error code, a final ROLLBACK and
        // no ADD for b.
        VekFakeSqlLog::setFailingText(QStringLiteral("ADD \"a\""));
        QVERIFY(!q->replaceTableStruct(
                QStringLiteral("t"),
                QVariantMap {{"field", QVariantList {field("a", "INTEGER"), field("b", "INTEGER")}}}));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(statements().last(), QStringLiteral("ROLLBACK"));
        QVERIFY(!statements().join(QLatin1Char('|')).contains(QLatin1String("ADD \"b\"")));
    }

    // A driver outside the five: nothing runs and no error is set.
    void otherDriver()
    {
        // A default QSqlDatabase has no driver. Every call here returns false or an empty string,
        // and neither an error nor a log event appears.
        TSqlQueryV2 none {QSqlDatabase()};
        QVERIFY(!none.createTable(QStringLiteral("t"), QVariantMap {{"field", QVariantList {field("a", "INTEGER")}}}));
        QVERIFY(!none.renameTable(QStringLiteral("t"), QStringLiteral("u")));
        QVERIFY(!none.lastError().isValid());
        QCOMPARE(none.getNow(), QString());
        QCOMPARE(none.getToday(), QString());
        QVERIFY(VekFakeSqlLog::events().isEmpty());
    }
};

// Runs the tests on a QCoreApplication with no GUI. The class is declared with Q_OBJECT in this
// .cpp, so the generated .moc file has to be included below it.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2SchemaText)
#include "tst_tsqlqueryv2_schematext.moc"
