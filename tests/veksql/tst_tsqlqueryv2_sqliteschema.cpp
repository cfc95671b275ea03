#include "tsqlqueryv2.h"
#include "vekfulldisk.h"
#include "veklogcapture.h"
#include "vektestsql.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

// SQLite schema changes on tables written the way integrators write them by
// hand: each change alters exactly what it was asked to, and a change that
// fails leaves the database as it was.
class tst_TSqlQueryV2SqliteSchema : public QObject
{
    Q_OBJECT

private:
    // Holds the database file. q opens in initTestCase and is released in cleanupTestCase. Every
    // helper uses q's connection, so only reset clears what one row leaves for the next.
    QTemporaryDir tempDir;
    // Every test reaches the database through q, either with its schema methods or with raw
    // QSqlQuery objects on q->sqlDatabase().
    std::unique_ptr<TSqlQueryV2> q;

    // Everything a change could touch, taken apart from the changed table's own text.
    struct Snapshot
    {
        // The changed table's CREATE text as stored in sqlite_master.
        QString tableSql;
        QStringList master; // every other object: type, name, table and text
        QStringList rows;   // the given columns, each value with its storage class
        // One "name=seq" line per AUTOINCREMENT counter, read only when sqlite_sequence exists.
        // Counters must survive a rebuild.
        QStringList sequence;
        // The foreign_keys and legacy_alter_table values joined, such as "10". A change must put
        // both back as they were.
        QString pragmas;
    };

    // QCOMPARE returns only from this helper, so callers test QTest::currentTestFailed after it.
    static void compare(const Snapshot &iNow, const Snapshot &iWanted)
    {
        QCOMPARE(iNow.tableSql, iWanted.tableSql);
        QCOMPARE(iNow.master, iWanted.master);
        QCOMPARE(iNow.rows, iWanted.rows);
        QCOMPARE(iNow.sequence, iWanted.sequence);
        QCOMPARE(iNow.pragmas, iWanted.pragmas);
    }

    // Returns the first column of every result row as text. A failing statement records a test
    // failure naming the SQL and the driver's error, and returns an empty list, so the caller
    // keeps running.
    QStringList column(const QString &iSql) const
    {
        QStringList values;
        QSqlQuery query(q->sqlDatabase());
        if (!query.exec(iSql)) {
            QTest::qFail(qPrintable(iSql + QLatin1Char('\n') + query.lastError().text()), __FILE__, __LINE__);
            return QStringList();
        }
        while (query.next()) {
            values.append(query.value(0).toString());
        }
        return values;
    }

    // A database holding nothing, foreign keys on.
    void reset()
    {
        QSqlQuery raw(q->sqlDatabase());
        QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys=OFF")));
        for (const QString &schema : {QStringLiteral("temp"), QStringLiteral("main")}) {
            for (const QString &view :
                 column(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'view'").arg(schema))) {
                QVERIFY(raw.exec(QStringLiteral("DROP VIEW %1.\"%2\"").arg(schema, view)));
            }
            // Names starting with sqlite are SQLite's internal tables, such as sqlite_sequence,
            // which are left in place.
            for (QString name : column(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                                      "'table' AND name NOT LIKE 'sqlite%'")
                                               .arg(schema))) {
                // A virtual table takes its own tables with it.
                QVERIFY(raw.exec(
                        QStringLiteral("DROP TABLE IF EXISTS %1.\"%2\"").arg(schema, name.replace('"', "\"\""))));
            }
        }
        // The setup statements after reset run with foreign keys on.
        QVERIFY(raw.exec(QStringLiteral("PRAGMA foreign_keys=ON")));
    }

    // Runs the statements in order on a raw query. The first failure records the statement and
    // error and returns, so callers check currentTestFailed.
    void setUp(const QStringList &iStatements)
    {
        reset();
        QSqlQuery raw(q->sqlDatabase());
        for (const QString &statement : iStatements) {
            QVERIFY2(raw.exec(statement), qPrintable(statement + QLatin1Char('\n') + raw.lastError().text()));
        }
    }

    // The changed table: "tf", unless a row names another.
    QString table;
    QString tableLiteral() const { return QString(table).replace('\'', QStringLiteral("''")); }
    QString tableName() const
    {
        // The name as a quoted identifier: Lot "List" becomes "Lot ""List""".
        return QStringLiteral("\"%1\"").arg(QString(table).replace('"', QStringLiteral("\"\"")));
    }

    // Reads the state a change must keep. iColumns picks the row values to read, so a drop
    // compares only the columns that stay. Other objects, including the table's own indexes and
    // triggers and everything in temp, come from sqlite_master sorted by their text. Each row
    // reads as typeof:quote pairs joined by '|', such as integer:1|text:'x'.
    Snapshot snapshot(const QStringList &iColumns) const
    {
        Snapshot result;
        result.tableSql = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(tableLiteral()))
                                  .value(0);
        result.master = column(QStringLiteral("SELECT type || '|' || name || '|' || tbl_name || '|' || IFNULL(sql, '') "
                                              "FROM main.sqlite_master WHERE name <> '%1' UNION ALL "
                                              "SELECT 'temp ' || type || '|' || name || '|' || tbl_name || '|' || "
                                              "IFNULL(sql, '') FROM temp.sqlite_master ORDER BY 1")
                                       .arg(tableLiteral()));
        QStringList values;
        for (const QString &name : iColumns) {
            values.append(QStringLiteral("typeof(%1) || ':' || quote(%1)")
                                  .arg(QStringLiteral("\"%1\"").arg(QString(name).replace('"', "\"\""))));
        }
        // A rebuild keeps the row ids too, where the table has them.
        if (column(QStringLiteral("SELECT wr FROM pragma_table_list WHERE name = '%1'").arg(tableLiteral())).value(0)
            == QLatin1String("0")) {
            values.prepend(QStringLiteral("_rowid_"));
        }
        result.rows = column(
                QStringLiteral("SELECT %1 FROM %2").arg(values.join(QStringLiteral(" || '|' || ")), tableName()));
        // Sorting makes the comparison independent of the order a rebuild writes the rows in.
        std::sort(result.rows.begin(), result.rows.end());
        // sqlite_sequence exists only after an AUTOINCREMENT table has been created, and reading
        // it otherwise would fail.
        if (!column(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty()) {
            result.sequence = column(QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence ORDER BY name"));
        }
        result.pragmas = column(QStringLiteral("PRAGMA foreign_keys")).value(0)
                         + column(QStringLiteral("PRAGMA legacy_alter_table")).value(0);
        return result;
    }

    // hidden = 0 leaves out generated columns (hidden 2 and 3) and the hidden columns of virtual
    // tables, so only stored ordinary columns are read and compared.
    QStringList columnsOf(const QString &iTable) const
    {
        return column(QStringLiteral("SELECT name FROM pragma_table_xinfo('%1') WHERE hidden = 0")
                              .arg(QString(iTable).replace('\'', QStringLiteral("''"))));
    }

    // Maps a row's operation to a call on q. Any other name migrates to the structure read back by
    // getTableStruct, edited for the three named migrations; "round trip" leaves it unchanged.
    // Reversing the keys turns "code,note" into "note,code". "migrate with a field" appends the
    // argument to the field list, even when a field of that name exists.
    bool change(const QString &iOperation, const QVariant &iArgument)
    {
        if (iOperation == QLatin1String("alter")) {
            return q->alterField(table, iArgument.toMap());
        }
        if (iOperation == QLatin1String("drop")) {
            return q->dropField(table, iArgument.toString());
        }
        if (iOperation == QLatin1String("add")) {
            return q->addField(table, iArgument.toMap());
        }
        QVariantMap wanted = q->getTableStruct(table);
        if (iOperation == QLatin1String("migrate without unique keys")) {
            QVariantList keys;
            for (const QVariant &key : wanted.value(QStringLiteral("index")).toList()) {
                if (key.toMap().value(QStringLiteral("type")) != QLatin1String("UNIQUE")) {
                    keys.append(key);
                }
            }
            wanted.insert(QStringLiteral("index"), keys);
        }
        if (iOperation == QLatin1String("migrate with unique keys reversed")) {
            QVariantList keys;
            for (const QVariant &key : wanted.value(QStringLiteral("index")).toList()) {
                QVariantMap map = key.toMap();
                QStringList columns = map.value(QStringLiteral("field")).toString().split(QLatin1Char(','));
                std::reverse(columns.begin(), columns.end());
                map.insert(QStringLiteral("field"), columns.join(QLatin1Char(',')));
                keys.append(map);
            }
            wanted.insert(QStringLiteral("index"), keys);
        }
        if (iOperation == QLatin1String("migrate with a field")) {
            wanted.insert(QStringLiteral("field"), wanted.value(QStringLiteral("field")).toList() << iArgument);
        }
        return q->replaceTableStruct(table, wanted);
    }

    // The accepted statements must run in order and the refused ones must each fail. The verify
    // query's values joined by commas must equal the expected text.
    void checkBehaviour(const QStringList &iAccepted, const QStringList &iRefused, const QString &iVerify,
                        const QString &iExpected)
    {
        QSqlQuery raw(q->sqlDatabase());
        for (const QString &statement : iAccepted) {
            QVERIFY2(raw.exec(statement), qPrintable(statement + QLatin1Char('\n') + raw.lastError().text()));
        }
        for (const QString &statement : iRefused) {
            QVERIFY2(!raw.exec(statement), qPrintable(statement));
        }
        if (!iVerify.isEmpty()) {
            QCOMPARE(column(iVerify).join(QLatin1Char(',')), iExpected);
        }
    }

private Q_SLOTS:
    // vekTestQuery returns null on failure and writes the reason into why.
    void initTestCase()
    {
        QVERIFY(tempDir.isValid());
        QString why;
        q = vekTestQuery(QStringLiteral("QSQLITE"), tempDir.path(), &why);
        QVERIFY2(q, qPrintable(why));
    }

    void cleanupTestCase() { q.reset(); }
    // Resets the changed table before every row. tableForms sets it again from its data, and the
    // other tests use tf.
    void init() { table = QStringLiteral("tf"); }

    void tableForms_data();
    void tableForms();
    void changeChecks_data();
    void changeChecks();
    void migrateKeys_data();
    void migrateKeys();
    void writeLock_data();
    void writeLock();
    void fullDisk_data();
    void fullDisk();
};

namespace {

// Builds the field description the schema methods take. "length" is added only when positive, so
// fieldMap("qty", "INTEGER") carries none.
QVariantMap fieldMap(const QString &iName, const QString &iType, bool iNotNull = false, int iLength = 0)
{
    QVariantMap map {{"name", iName}, {"type", iType}, {"notnull", iNotNull}};
    if (iLength > 0) {
        map.insert(QStringLiteral("length"), iLength);
    }
    return map;
}

// One way to write a table "tf", what it is for, and what each change does
// to its text. By default the change is to "note TEXT", its last column.
struct Form
{
    // The form's label, used as the prefix of its row names.
    const char *name;
    QStringList setup; // creates tf and what goes with it, and fills it
    // Statements the table must still accept after the change, run in order.
    QStringList accepted;
    // Statements each expected to fail after the change, which shows a constraint still holds.
    QStringList refused;
    // A query and its result, with values joined by commas, that show the form still works as
    // written.
    QString verify;
    QString expected;
    QVariantMap alter = fieldMap("note", "VARCHAR", false, 40); // a column whose type or NOT NULL changes
    QString alterFrom = QStringLiteral("note TEXT");            // its definition before and after
    QString alterTo = QStringLiteral("note VARCHAR(40)");
    QString drop = QStringLiteral("note");           // a column to drop
    QString dropped = QStringLiteral(", note TEXT"); // the text that SQLite's DROP COLUMN takes out
    QString addBefore = QStringLiteral("note TEXT"); // the text a new column goes right after
    QString table = QStringLiteral("tf");            // the changed table's name
};

// Each form is a hand-written table with its constraints, indexes, triggers or views, plus the
// text each change should edit. The defaults assume "note TEXT" is the last column. Forms whose
// text differs there override alter, alterFrom/alterTo, drop/dropped and addBefore, and forms
// named otherwise set table.
QList<Form> forms()
{
    // Worked expectations. In "generated columns", a = 5 gives twice 10 and half 2.5. In "defaults
    // of every kind", 2.5e-1 reads 0.25, CURRENT_DATE has length 10, abs(-7) + 1 is 8 and TRUE is
    // 1. After deleting id 3, the next id is 3 without AUTOINCREMENT (largest plus one) and 4 with
    // it, because sqlite_sequence remembers 3. In "line comment before a column's constraints",
    // the accepted DEFAULT VALUES row and 'a' give "5,5".
    return {
            {"generated columns",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, a INTEGER NOT NULL, "
              "twice INTEGER GENERATED ALWAYS AS (a * 2) STORED, half REAL AS (a / 2.0) VIRTUAL, note TEXT)",
              "CREATE INDEX tf_twice ON tf (twice)", "CREATE INDEX tf_half ON tf (half)",
              "INSERT INTO tf (a, note) VALUES (1, 'x'), (2, 'y')"},
             {"INSERT INTO tf (a) VALUES (5)"},
             {"INSERT INTO tf (a, twice) VALUES (6, 1)", "INSERT INTO tf (id) VALUES (9)"},
             "SELECT twice || '/' || half FROM tf WHERE a = 5",
             "10/2.5"},
            {"line comment before a column",
             {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)", "INSERT INTO tf_owner VALUES (1), (2)",
              "CREATE TABLE tf (\n  id INTEGER PRIMARY KEY,\n  -- the lot's owner, (see tf_owner)\n"
              "  owner INTEGER DEFAULT 1 REFERENCES tf_owner(id) ON DELETE CASCADE,\n"
              "  qty INTEGER CHECK (qty > 0) DEFAULT 1, -- never below one\n  note TEXT\n)",
              "INSERT INTO tf (owner, qty, note) VALUES (1, 3, 'a'), (2, 4, 'b')"},
             {"INSERT INTO tf (qty) VALUES (2)", "DELETE FROM tf_owner WHERE id = 2"},
             {"INSERT INTO tf (owner) VALUES (9)", "INSERT INTO tf (qty) VALUES (-5)"},
             "SELECT owner || ':' || qty FROM tf ORDER BY id",
             "1:3,1:2",
             fieldMap("note", "VARCHAR", false, 40),
             "note TEXT",
             "note VARCHAR(40)",
             "note",
             ", -- never below one\n  note TEXT\n",
             "note TEXT\n"},
            // A removal must not join what follows onto the comment's line.
            {"line comment before a column's constraints",
             {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)", "INSERT INTO tf_owner VALUES (5), (100)",
              "CREATE TABLE tf (\n  id INTEGER PRIMARY KEY,\n  qty INTEGER -- amount\n"
              "  NOT NULL DEFAULT 5 REFERENCES tf_owner(id),\n  note TEXT, CHECK (qty < 100)\n)",
              "INSERT INTO tf (qty, note) VALUES (5, 'a')"},
             {"INSERT INTO tf DEFAULT VALUES"},
             {"INSERT INTO tf (qty) VALUES (7)", "INSERT INTO tf (qty) VALUES (100)"},
             "SELECT qty FROM tf ORDER BY id",
             "5,5",
             fieldMap("qty", "INTEGER"),
             "qty INTEGER -- amount\n  NOT NULL DEFAULT 5",
             "qty INTEGER -- amount\n DEFAULT 5",
             "note",
             ",\n  note TEXT",
             "note TEXT"},
            {"line comment before NOT NULL and the next column",
             {"CREATE TABLE tf (\n  id INTEGER PRIMARY KEY,\n  code TEXT -- lot code\n  NOT NULL,\n"
              "  note TEXT,\n  spare INTEGER -- remark\n)",
              "INSERT INTO tf (code, note) VALUES ('a', 'x')"},
             {"INSERT INTO tf (code, note) VALUES ('b', 'y')"},
             {},
             "SELECT code || note FROM tf ORDER BY id",
             "ax,by",
             fieldMap("code", "TEXT"),
             "code TEXT -- lot code\n  NOT NULL,",
             "code TEXT -- lot code\n,",
             "spare",
             ",\n  spare INTEGER -- remark\n",
             "spare INTEGER -- remark\n"},
            {"block comments",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY /* key, (row id) */, "
              "code TEXT /* a \"quoted\" ) word */ NOT NULL, note TEXT DEFAULT 'n' /* last, ( */)",
              "INSERT INTO tf (code, note) VALUES ('a', 'x')"},
             {"INSERT INTO tf (code) VALUES ('b')"},
             {"INSERT INTO tf (code) VALUES (NULL)"},
             "SELECT code FROM tf ORDER BY id",
             "a,b",
             fieldMap("note", "VARCHAR", true, 40),
             "note TEXT",
             "note VARCHAR(40) NOT NULL",
             "note",
             ", note TEXT DEFAULT 'n' /* last, ( */",
             "DEFAULT 'n' /* last, ( */"},
            {"strict",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, n INTEGER, note TEXT DEFAULT 'n') STRICT",
              "INSERT INTO tf (n, note) VALUES (1, 'x')"},
             {"INSERT INTO tf (n) VALUES ('12')"},
             {"INSERT INTO tf (n) VALUES ('abc')"},
             "SELECT typeof(n) FROM tf ORDER BY id",
             "integer,integer",
             fieldMap("note", "TEXT", true),
             "note TEXT",
             "note TEXT NOT NULL",
             "note",
             ", note TEXT DEFAULT 'n'",
             "note TEXT DEFAULT 'n'"},
            {"without rowid",
             {"CREATE TABLE tf (code TEXT PRIMARY KEY, n INTEGER, note TEXT) WITHOUT ROWID",
              "INSERT INTO tf VALUES ('a', 1, 'x'), ('b', 2, 'y')"},
             {"INSERT INTO tf (code) VALUES ('c')"},
             {"INSERT INTO tf (code) VALUES ('a')"},
             "SELECT wr FROM pragma_table_list WHERE name = 'tf'",
             "1"},
            {"unique on conflict replace",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT UNIQUE ON CONFLICT REPLACE, qty INTEGER, note TEXT)",
              "INSERT INTO tf (code, qty, note) VALUES ('a', 1, 'x'), ('b', 2, 'y')"},
             {"INSERT INTO tf (code, qty) VALUES ('a', 9)"},
             {},
             "SELECT code || ':' || qty FROM tf ORDER BY code",
             "a:9,b:2"},
            {"on delete set null",
             {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)", "INSERT INTO tf_owner VALUES (1), (2)",
              "CREATE TABLE tf (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES tf_owner(id) ON DELETE SET NULL "
              "ON UPDATE CASCADE DEFERRABLE INITIALLY DEFERRED, note TEXT)",
              "INSERT INTO tf (parent, note) VALUES (1, 'x'), (2, 'y')"},
             {"DELETE FROM tf_owner WHERE id = 1", "UPDATE tf_owner SET id = 5 WHERE id = 2"},
             {},
             "SELECT IFNULL(parent, 'null') FROM tf ORDER BY id",
             "null,5"},
            {"unique expression index",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT, note TEXT)",
              "CREATE UNIQUE INDEX tf_code ON tf (lower(code))", "INSERT INTO tf (code, note) VALUES ('Abc', 'x')"},
             {"INSERT INTO tf (code) VALUES ('abd')"},
             {"INSERT INTO tf (code) VALUES ('ABC')"},
             "SELECT COUNT(*) FROM tf",
             "2"},
            {"unique index over a column and an expression",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, grp INTEGER, code TEXT, note TEXT)",
              "CREATE UNIQUE INDEX tf_grp_code ON tf (grp, lower(code))",
              "INSERT INTO tf (grp, code, note) VALUES (1, 'a', 'x'), (2, 'a', 'y')"},
             {"INSERT INTO tf (grp, code) VALUES (1, 'b')"},
             {"INSERT INTO tf (grp, code) VALUES (1, 'A')"},
             "SELECT COUNT(*) FROM tf WHERE grp = 1",
             "2"},
            {"integer primary key without autoincrement",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, qty INTEGER, note TEXT)",
              "INSERT INTO tf (qty, note) VALUES (1, 'x'), (2, 'y'), (3, 'z')", "DELETE FROM tf WHERE id = 3"},
             {"INSERT INTO tf (qty) VALUES (7)"},
             {},
             "SELECT id FROM tf WHERE qty = 7",
             "3"},
            {"autoincrement after deleted rows",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY AUTOINCREMENT, qty INTEGER, note TEXT)",
              "INSERT INTO tf (qty, note) VALUES (1, 'x'), (2, 'y'), (3, 'z')", "DELETE FROM tf WHERE id = 3"},
             {"INSERT INTO tf (qty) VALUES (7)"},
             {},
             "SELECT id FROM tf WHERE qty = 7",
             "4"},
            {"quoted names",
             {"CREATE TABLE tf (\"Lot No\" INTEGER PRIMARY KEY, [my col] TEXT DEFAULT 'x', `back tick` INTEGER, "
              "\"say \"\"hi\"\"\" TEXT, note TEXT)",
              "INSERT INTO tf ([my col], `back tick`, \"say \"\"hi\"\"\") VALUES ('a', 1, 'b')"},
             {"INSERT INTO tf (`back tick`) VALUES (2)"},
             {},
             "SELECT [my col] || `back tick` FROM tf ORDER BY \"Lot No\"",
             "a1,x2",
             fieldMap("my col", "VARCHAR", false, 40),
             "[my col] TEXT",
             "[my col] VARCHAR(40)",
             "say \"hi\"",
             "\"say \"\"hi\"\"\" TEXT, ",
             "note TEXT"},
            {"strings holding parentheses and commas",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, label TEXT DEFAULT 'a, (b', sep TEXT DEFAULT ')', "
              "note TEXT CHECK (note <> 'x,y)') COLLATE NOCASE)",
              "INSERT INTO tf (note) VALUES ('n')"},
             {"INSERT INTO tf DEFAULT VALUES"},
             {},
             "SELECT label || sep FROM tf ORDER BY id",
             "a, (b),a, (b)",
             fieldMap("note", "VARCHAR", false, 40),
             "note TEXT CHECK",
             "note VARCHAR(40) CHECK",
             "note",
             ", note TEXT CHECK (note <> 'x,y)') COLLATE NOCASE",
             "COLLATE NOCASE"},
            {"collate and unique",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE UNIQUE, note TEXT)",
              "CREATE UNIQUE INDEX tf_id ON tf (id)", "INSERT INTO tf (code, note) VALUES ('abc', 'x')"},
             {"INSERT INTO tf (code) VALUES ('abd')"},
             {"INSERT INTO tf (code) VALUES ('ABC')"},
             "SELECT COUNT(*) FROM tf",
             "2"},
            // A temporary trigger on the table is dropped with it, and made again.
            {"temporary trigger",
             {"CREATE TABLE tf_log (qty INTEGER)", "CREATE TABLE tf (id INTEGER PRIMARY KEY, qty INTEGER, note TEXT)",
              "CREATE TEMP TRIGGER tf_temp_log AFTER INSERT ON main.tf BEGIN INSERT INTO tf_log VALUES (new.qty); END",
              "INSERT INTO tf (qty, note) VALUES (1, 'x')"},
             {"INSERT INTO tf (qty) VALUES (7)"},
             {},
             "SELECT qty FROM tf_log ORDER BY rowid",
             "1,7"},
            // SQLite's own grammar, as its documentation writes tables.
            {"checks with nested parentheses, commas and quotes",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT NOT NULL CHECK (length(code) BETWEEN 1 AND 8 AND "
              "(code NOT IN ('a,b', 'it''s', ')(') OR code = '(')), note TEXT CHECK (note IS NULL OR note <> '--'))",
              "INSERT INTO tf (code, note) VALUES ('x', 'n'), ('(', NULL)"},
             {"INSERT INTO tf (code) VALUES ('y')"},
             {"INSERT INTO tf (code) VALUES ('it''s')", "INSERT INTO tf (code) VALUES ('a,b')",
              "INSERT INTO tf (code) VALUES ('123456789')"},
             "SELECT code FROM tf ORDER BY id",
             "x,(,y",
             fieldMap("code", "VARCHAR", true, 8),
             "code TEXT NOT NULL CHECK",
             "code VARCHAR(8) NOT NULL CHECK",
             "note",
             ", note TEXT CHECK (note IS NULL OR note <> '--')",
             "note <> '--')"},
            {"named column constraints in any order",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, qty INTEGER CONSTRAINT qty_default DEFAULT -1 "
              "CONSTRAINT qty_set NOT NULL ON CONFLICT ABORT CONSTRAINT qty_range CHECK (qty <> 0) COLLATE BINARY, "
              "code TEXT COLLATE NOCASE CONSTRAINT code_key UNIQUE DEFAULT ('c' || 'x') NOT NULL, "
              "ratio REAL DEFAULT +2.5, note TEXT)",
              "INSERT INTO tf (qty, code, note) VALUES (3, 'A', 'n')"},
             {"INSERT INTO tf DEFAULT VALUES"},
             {"INSERT INTO tf (code) VALUES ('a')", "INSERT INTO tf (qty, code) VALUES (0, 'b')"},
             "SELECT qty || ':' || code || ':' || ratio FROM tf ORDER BY id",
             "3:A:2.5,-1:cx:2.5",
             fieldMap("qty", "INTEGER"),
             " CONSTRAINT qty_set NOT NULL ON CONFLICT ABORT",
             ""},
            {"defaults of every kind",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, a INTEGER DEFAULT -5, b REAL DEFAULT +2.5e-1, "
              "c TEXT DEFAULT 'it''s, (x)', d BLOB DEFAULT x'00FF', e TEXT DEFAULT CURRENT_DATE, "
              "f INTEGER DEFAULT (abs(-7) + 1), g DEFAULT TRUE, note TEXT DEFAULT NULL)",
              "INSERT INTO tf (note) VALUES ('n')"},
             {"INSERT INTO tf DEFAULT VALUES"},
             {},
             "SELECT a || '|' || b || '|' || c || '|' || hex(d) || '|' || length(e) || '|' || f || '|' || g "
             "FROM tf ORDER BY id",
             "-5|0.25|it's, (x)|00FF|10|8|1,-5|0.25|it's, (x)|00FF|10|8|1",
             fieldMap("a", "INTEGER", true),
             "a INTEGER DEFAULT -5",
             "a INTEGER NOT NULL DEFAULT -5",
             "note",
             ", note TEXT DEFAULT NULL",
             "note TEXT DEFAULT NULL"},
            {"columns without a type and types of several words",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, a, big UNSIGNED BIG INT, label VARYING CHARACTER(20), "
              "amount DECIMAL(10, 5), d DOUBLE PRECISION, note)",
              "INSERT INTO tf (a, big, label, amount, d, note) VALUES ('x', 1, 'l', 1.5, 2.5, 'n')"},
             {"INSERT INTO tf (a, amount) VALUES (7, '3.25')"},
             {},
             "SELECT typeof(a) || typeof(amount) || typeof(d) FROM tf ORDER BY id",
             "textrealreal,integerrealnull",
             fieldMap("note", "VARCHAR", false, 40),
             "note)",
             "note VARCHAR(40))",
             "note",
             ", note",
             "note"},
            {"generated columns written short",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, a INTEGER, neg INTEGER AS (-a), "
              "label TEXT AS ('lot ' || a) NOT NULL, note TEXT)",
              "CREATE INDEX tf_neg ON tf (neg)", "INSERT INTO tf (a, note) VALUES (1, 'x')"},
             {"INSERT INTO tf (a) VALUES (4)"},
             {"INSERT INTO tf (a, neg) VALUES (1, 2)", "INSERT INTO tf (a) VALUES (NULL)"},
             "SELECT neg || label FROM tf ORDER BY id",
             "-1lot 1,-4lot 4",
             fieldMap("a", "INTEGER", true),
             "a INTEGER,",
             "a INTEGER NOT NULL,"},
            {"indexes with collations, orders and conditions",
             {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER, note TEXT)",
              "CREATE UNIQUE INDEX tf_code ON tf (code COLLATE NOCASE DESC)",
              "CREATE INDEX tf_qty ON tf (qty DESC, id ASC) WHERE qty > 0",
              "CREATE UNIQUE INDEX tf_live ON tf (qty) WHERE code IS NOT NULL AND qty > 100",
              "INSERT INTO tf (code, qty, note) VALUES ('a', 200, 'x'), (NULL, 200, 'y')"},
             {"INSERT INTO tf (code, qty) VALUES (NULL, 200)", "INSERT INTO tf (code, qty) VALUES ('b', 50)"},
             {"INSERT INTO tf (code) VALUES ('A')", "INSERT INTO tf (code, qty) VALUES ('c', 200)"},
             "SELECT COUNT(*) FROM tf WHERE qty = 200",
             "3"},
            // Other tables name it: their texts stay as written, and work.
            {"a name in quotes, with a view, a child and triggers",
             {"CREATE TABLE \"Lot \"\"List\"\"\" (id INTEGER PRIMARY KEY, code TEXT UNIQUE, note TEXT)",
              "CREATE TABLE tf_other (x TEXT)", "CREATE TABLE tf_log (x TEXT)",
              "CREATE TRIGGER tf_other_copy AFTER INSERT ON tf_other BEGIN "
              "INSERT INTO \"Lot \"\"List\"\"\" (code) VALUES (new.x); END",
              "CREATE TRIGGER \"Lot \"\"gone\"\"\" AFTER DELETE ON \"Lot \"\"List\"\"\" BEGIN "
              "INSERT INTO tf_log VALUES ('gone ' || old.code); END",
              "CREATE VIEW tf_view AS SELECT code FROM \"Lot \"\"List\"\"\"",
              "CREATE TABLE tf_child (id INTEGER PRIMARY KEY, pid INTEGER REFERENCES \"Lot \"\"List\"\"\"(id) "
              "ON DELETE CASCADE)",
              "INSERT INTO \"Lot \"\"List\"\"\" (code, note) VALUES ('a', 'x'), ('b', 'y')",
              "INSERT INTO tf_child (pid) VALUES (1), (2)"},
             {"INSERT INTO tf_other VALUES ('c')", "DELETE FROM \"Lot \"\"List\"\"\" WHERE code = 'a'"},
             {"INSERT INTO tf_other VALUES ('b')", "INSERT INTO tf_child (pid) VALUES (9)"},
             "SELECT (SELECT group_concat(code) FROM tf_view) || '|' || (SELECT COUNT(*) FROM tf_child) || '|' || "
             "(SELECT group_concat(x) FROM tf_log)",
             "b,c|1|gone a",
             fieldMap("note", "VARCHAR", false, 40),
             "note TEXT",
             "note VARCHAR(40)",
             "note",
             ", note TEXT",
             "note TEXT",
             "Lot \"List\""},
            // Written by hand: mixed case, tabs, a schema, named table
            // constraints with comments between them and no comma, a
            // descending composite key, references without column lists.
            {"hand-written with named table constraints between comments",
             {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)", "INSERT INTO tf_owner VALUES (1), (2)",
              "CREATE TABLE tf_pair (x INTEGER, y TEXT, PRIMARY KEY (x, y))",
              "INSERT INTO tf_pair VALUES (1, 'x'), (2, 'y')",
              "create table if not exists \"main\".\"tf\" (\n\tA\tinteger ,\t-- the key\n"
              "\tB text not null Collate NoCase,\n"
              "\t\"Select\" int references tf_owner on delete cascade deferrable initially deferred,\n"
              "\tnote TEXT,\n"
              "\t/* keys */ constraint tf_pk primary key (A desc, B) /* between */ constraint tf_ck check (A > 0), "
              "-- trailing\n"
              "\tconstraint tf_fk foreign key (\"Select\", B) references tf_pair (x, y) on update cascade\n)",
              "INSERT INTO tf VALUES (1, 'x', 1, 'n'), (2, 'y', 2, 'm')"},
             {"INSERT INTO tf (A, B) VALUES (3, 'c')", "DELETE FROM tf_owner WHERE id = 2"},
             {"INSERT INTO tf (A, B) VALUES (0, 'z')", "INSERT INTO tf (A, B) VALUES (1, 'X')",
              "INSERT INTO tf (A, B, \"Select\") VALUES (5, 'q', 1)"},
             "SELECT A || B FROM tf ORDER BY A",
             "1x,3c",
             fieldMap("note", "VARCHAR", false, 40),
             "note TEXT",
             "note VARCHAR(40)",
             "note",
             "note TEXT,\n\t"},
            // An FTS index over the table finds rows by their row ids.
            {"full-text index over the table",
             {"CREATE TABLE tf (code TEXT, qty INTEGER, note TEXT)",
              "INSERT INTO tf VALUES ('alpha', 1, 'x'), ('beta', 2, 'y'), ('gamma', 3, 'z')",
              "DELETE FROM tf WHERE code = 'alpha'", "CREATE VIRTUAL TABLE tf_search USING fts5(code, content='tf')",
              "INSERT INTO tf_search(tf_search) VALUES ('rebuild')"},
             {},
             {},
             "SELECT code FROM tf_search WHERE tf_search MATCH 'beta OR gamma' ORDER BY rowid",
             "beta,gamma"},
            {"table constraints",
             {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)", "INSERT INTO tf_owner VALUES (1), (2)",
              "CREATE TABLE tf (a INTEGER, b TEXT, lo INTEGER, hi INTEGER, note TEXT, "
              "CONSTRAINT tf_pk PRIMARY KEY (a, b), CONSTRAINT tf_range CHECK (lo <= hi), "
              "FOREIGN KEY (a) REFERENCES tf_owner (id) ON DELETE CASCADE)",
              "INSERT INTO tf VALUES (1, 'x', 0, 1, 'n'), (1, 'w', 0, 1, 'o'), (2, 'y', 0, 1, 'm')",
              "DELETE FROM tf WHERE b = 'w'"},
             {"DELETE FROM tf_owner WHERE id = 2"},
             {"INSERT INTO tf (a, b, lo, hi) VALUES (1, 'x', 0, 0)",
              "INSERT INTO tf (a, b, lo, hi) VALUES (1, 'z', 5, 1)", "INSERT INTO tf (a, b) VALUES (7, 'z')"},
             "SELECT a || b FROM tf",
             "1x"},
    };
}

} // namespace

// Makes six rows per form: alter, drop, add nullable, add NOT NULL (refused), add NOT NULL to an
// emptied table, and a no-op round trip. Each row carries the text edit expected on success and
// the form's behaviour checks.
void tst_TSqlQueryV2SqliteSchema::tableForms_data()
{
    QTest::addColumn<QString>("changed"); // the table the change is made to
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("from"); // the table's text changes here, when the change succeeds
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<QString>("expected");

    // A nullable column added to a table with rows must succeed.
    const QVariant nullable = fieldMap("extra", "INTEGER");
    // A NOT NULL column with no default; SQLite's rows would have no value for it.
    const QVariant required = fieldMap("req", "INTEGER", true);
    for (const Form &form : forms()) {
        // Returns the QTestData so the remaining columns can be streamed. The first column is
        // always the form's table name.
        const auto row = [&](const char *iOperation) -> QTestData & {
            return QTest::addRow("%s: %s", form.name, iOperation) << form.table;
        };
        // Deletes every row of the form's table, with double quotes in its name doubled.
        const QString emptied
                = QStringLiteral("DELETE FROM \"%1\"").arg(QString(form.table).replace('"', QStringLiteral("\"\"")));
        // The alter edit turns the form's alterFrom into alterTo, such as "note TEXT" into "note
        // VARCHAR(40)".
        row("alter another column") << form.setup << "alter" << QVariant(form.alter) << true << form.alterFrom
                                    << form.alterTo << QString() << form.accepted << form.refused << form.verify
                                    << form.expected;
        // A drop only removes the form's dropped text and replaces nothing.
        row("drop a column") << form.setup << "drop" << QVariant(form.drop) << true << QString() << QString()
                             << form.dropped << form.accepted << form.refused << form.verify << form.expected;
        // The new column's text goes right after addBefore: "note TEXT" becomes note TEXT, "extra"
        // INTEGER.
        row("add a nullable column") << form.setup << "add" << nullable << true << form.addBefore
                                     << form.addBefore + ", \"extra\" INTEGER" << QString() << form.accepted
                                     << form.refused << form.verify << form.expected;
        // The rows hold no value for it: refused, and nothing changes.
        row("add a NOT NULL column") << form.setup << "add" << required << false << QString() << QString() << QString()
                                     << form.accepted << form.refused << form.verify << form.expected;
        // With no rows left, the NOT NULL column is allowed. The form's checks are dropped because
        // they assume the original rows.
        row("add a NOT NULL column to an empty table")
                << form.setup + QStringList {emptied} << "add" << required << true << form.addBefore
                << form.addBefore + ", \"req\" INTEGER NOT NULL" << QString() << QStringList() << QStringList()
                << QString() << QString();
        // Migrating to the table's own structure must succeed, edit nothing and run only reads.
        row("no-op round trip") << form.setup << "round trip" << QVariant() << true << QString() << QString()
                                << QString() << form.accepted << form.refused << form.verify << form.expected;
    }
}

// sqlite_master and the rows before and after, then what the form is for.
void tst_TSqlQueryV2SqliteSchema::tableForms()
{
    // Makes one change and compares the whole database with what it should be. It then proves the
    // form's constraints still act. A failing setup or comparison returns early, since later
    // checks would only add noise.
    QFETCH(QString, changed);
    table = changed;
    QFETCH(QStringList, setup);
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(bool, ok);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, dropped);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, refused);
    QFETCH(QString, verify);
    QFETCH(QString, expected);
    setUp(setup);
    if (QTest::currentTestFailed()) {
        return;
    }
    // A dropped column is left out of both snapshots, so the rows can be compared column by
    // column.
    QStringList kept = columnsOf(table);
    if (operation == QLatin1String("drop")) {
        kept.removeAll(argument.toString());
    }
    // Taken before the change and then edited into the state expected after it.
    Snapshot wanted = snapshot(kept);

    VekLogCapture log;
    QCOMPARE(change(operation, argument), ok);
    if (ok) {
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The edit text must occur exactly once, so the replace below changes only the intended
        // place.
        QVERIFY2(from.isEmpty() || wanted.tableSql.count(from) == 1, qPrintable(wanted.tableSql));
        QVERIFY2(dropped.isEmpty() || wanted.tableSql.count(dropped) == 1, qPrintable(wanted.tableSql));
        // For alters and adds "from" is replaced by "to". For drops "dropped" is removed.
        wanted.tableSql.replace(from, to).remove(dropped);
    } else {
        // The only refused row is the NOT NULL add to a table with rows, and its error must say
        // so.
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY2(q->lastError().text().contains(QLatin1String("NOT NULL")), qPrintable(q->lastError().text()));
    }
    if (operation == QLatin1String("round trip")) {
        for (const QString &sql : log.texts(QStringLiteral("sql"))) {
            QVERIFY2(sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("PRAGMA")),
                     qPrintable(sql));
        }
    }
    compare(snapshot(kept), wanted);
    if (QTest::currentTestFailed()) {
        return;
    }
    checkBehaviour(accepted, refused, verify, expected);
}

// Each row is a setup, a change and whether it must succeed. For refusals, "expected" is text the
// error must contain; for successes, it is text the new table definition must contain.
void tst_TSqlQueryV2SqliteSchema::changeChecks_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("ok");
    // A refused change: a text of its cause. One that goes through: a text
    // of the table's definition afterwards.
    QTest::addColumn<QString>("expected");

    // code is UNIQUE, so the child in family can use it as a foreign key.
    const QString parent = QStringLiteral("CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT UNIQUE, note TEXT)");
    // The child row points at 'a'. The parent also has 'b', which changeChecks later inserts into
    // the child.
    const QStringList family {"CREATE TABLE tf_child (id INTEGER PRIMARY KEY, pcode TEXT REFERENCES tf(code))",
                              "INSERT INTO tf (code, note) VALUES ('a', 'x'), ('b', 'y')",
                              "INSERT INTO tf_child (pcode) VALUES ('a')"};
    const QString plain = QStringLiteral("CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT, note TEXT)");
    const QString rows = QStringLiteral("INSERT INTO tf (code, note) VALUES ('a', 'x'), ('b', 'y')");
    const QString other = QStringLiteral("CREATE TABLE tf_other (x INTEGER)");

    // SQLite's own DROP COLUMN refuses, and says why.
    QTest::newRow("drop a unique column a child's key names")
            << (QStringList {parent} + family) << "drop" << QVariant("code") << false << "cannot drop UNIQUE column";
    // SQLite's DROP COLUMN refuses, and its own message is expected in the error.
    QTest::newRow("drop a column an index names")
            << QStringList {plain, "CREATE INDEX tf_note ON tf (note)", rows} << "drop" << QVariant("note") << false
            << "error in index tf_note after drop column";
    // The view's text still names note, so SQLite refuses the drop.
    QTest::newRow("drop a column a view uses")
            << QStringList {plain, "CREATE VIEW tf_view AS SELECT note FROM tf", rows} << "drop" << QVariant("note")
            << false << "error in view tf_view after drop column";
    // The trigger belongs to tf_other but reads tf.note, so it stops compiling without the column.
    QTest::newRow("drop a column another table's trigger reads")
            << QStringList {plain, other, rows,
                            "CREATE TRIGGER tf_other_log AFTER INSERT ON tf_other BEGIN "
                            "INSERT INTO tf_other SELECT note FROM tf WHERE 0; END"}
            << "drop" << QVariant("note") << false << "error in trigger tf_other_log after drop column";
    // SQLite's own check passes this one by: the trigger compiles no more.
    QTest::newRow("drop a column another table's trigger sets")
            << QStringList {plain, other, rows,
                            "CREATE TRIGGER tf_other_log AFTER INSERT ON tf_other BEGIN "
                            "UPDATE tf SET note = new.x; END"}
            << "drop" << QVariant("note") << false << "the triggers on tf_other: no such column: note";
    // Between double quotes a name that names no column reads as a text:
    // SQLite's own check lets a view or trigger written so go on with a constant.
    QTest::newRow("drop a column a view names between double quotes")
            << QStringList {plain, "CREATE VIEW tf_view AS SELECT id, \"note\" FROM tf", rows} << "drop"
            << QVariant("note") << false << "the change breaks view tf_view: it names the column note between double";
    // The trigger uses "note" as a value. Without the column it would read as the text 'note', so
    // the change must refuse.
    QTest::newRow("drop a column another table's trigger reads between double quotes")
            << QStringList {plain, other, rows,
                            "CREATE TRIGGER tf_other_log AFTER INSERT ON tf_other BEGIN "
                            "UPDATE tf SET code = \"note\" WHERE id = new.x; END"}
            << "drop" << QVariant("note") << false
            << "the triggers on tf_other: it names the column note between double";
    // Here "note" names tf_notes' own column, so dropping tf.note breaks nothing and goes through.
    QTest::newRow("drop a column whose name a view reads from another table between double quotes")
            << QStringList {plain, rows, "CREATE TABLE tf_notes (note TEXT)",
                            "CREATE VIEW tf_view AS SELECT \"note\", 'note' AS label FROM tf_notes WHERE \"note\" IS "
                            "NOT NULL"}
            << "drop" << QVariant("note") << true << "CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT)";
    // An external-content FTS index reads note from tf. The drop must refuse and name the virtual
    // table.
    QTest::newRow("drop a column an FTS index over the table reads")
            << QStringList {plain, rows,
                            "CREATE VIRTUAL TABLE tf_search USING fts5(code, note, content='tf', "
                            "content_rowid='id')",
                            "INSERT INTO tf_search(tf_search) VALUES ('rebuild')"}
            << "drop" << QVariant("note") << false << "the change breaks virtual table tf_search";
    // twice is computed from a, so a cannot go.
    QTest::newRow("drop a column a generated column uses")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, a INTEGER, twice INTEGER AS (a * 2))",
                            "INSERT INTO tf (a) VALUES (1)"}
            << "drop" << QVariant("a") << false << "after drop column";
    // The driver's record of a table leaves generated columns out, and
    // cannot read a name that ends in a double quote; the changes see them.
    const QString generated = QStringLiteral("CREATE TABLE tf (id INTEGER PRIMARY KEY, a INTEGER, "
                                             "twice INTEGER AS (a * 2) STORED, half REAL AS (a / 2.0), note TEXT)");
    const QString generatedRows = QStringLiteral("INSERT INTO tf (a, note) VALUES (1, 'x'), (2, 'y')");
    // The expected text keeps half and note as written, without twice.
    QTest::newRow("drop a generated column")
            << QStringList {generated, generatedRows} << "drop" << QVariant("twice") << true
            << "(id INTEGER PRIMARY KEY, a INTEGER, half REAL AS (a / 2.0), note TEXT)";
    // The type and NOT NULL go before the AS clause, and the expression stays.
    QTest::newRow("alter a generated column")
            << QStringList {generated, generatedRows} << "alter" << QVariant(fieldMap("half", "DOUBLE", true)) << true
            << "half DOUBLE NOT NULL AS (a / 2.0), note TEXT)";
    // The same edit reached through replaceTableStruct, with the generated column named in the
    // field list.
    QTest::newRow("migrate naming a generated column")
            << QStringList {generated, generatedRows} << "migrate with a field"
            << QVariant(fieldMap("half", "DOUBLE", true)) << true << "half DOUBLE NOT NULL AS (a / 2.0), note TEXT)";
    // The add succeeds, and the expected text keeps the generated half unchanged.
    QTest::newRow("add a column a generated one has the name of")
            << QStringList {generated, generatedRows} << "add" << QVariant(fieldMap("half", "INTEGER")) << true
            << "half REAL AS (a / 2.0), note TEXT)";

    // The key a child's foreign key needs: the check itself fails.
    QTest::newRow("migration drops the unique constraint a child's key needs")
            << (QStringList {parent} + family) << "migrate without unique keys" << QVariant() << false
            << "foreign key mismatch";
    // The key over the same columns stays as written, with its name and conflict clause.
    QTest::newRow("migration asks for a unique key's columns in another order")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT, note TEXT, "
                            "CONSTRAINT tf_pair UNIQUE (code, note) ON CONFLICT REPLACE)",
                            rows}
            << "migrate with unique keys reversed" << QVariant() << true
            << "note TEXT, CONSTRAINT tf_pair UNIQUE (code, note) ON CONFLICT REPLACE)";
    // The same mismatch, with the unique key written as a separate index rather than inline.
    QTest::newRow("migration drops the unique index a child's key needs")
            << (QStringList {plain, "CREATE UNIQUE INDEX tf_code ON tf (code)"} + family)
            << "migrate without unique keys" << QVariant() << false << "foreign key mismatch";

    // A change that a view or another table's trigger no longer compiles with.
    QTest::newRow("add a column a view's union breaks with")
            << QStringList {plain, rows, "CREATE VIEW tf_view AS SELECT * FROM tf UNION ALL SELECT 0, 'z', 'z'"}
            << "add" << QVariant(fieldMap("extra", "INTEGER")) << false << "view tf_view";
    // The trigger inserts three values into tf. With a fourth column that no longer compiles.
    QTest::newRow("add a column another table's trigger breaks with")
            << QStringList {plain, other, rows,
                            "CREATE TRIGGER tf_other_copy AFTER INSERT ON tf_other BEGIN "
                            "INSERT INTO tf VALUES (NULL, new.x, 'copied'); END"}
            << "add" << QVariant(fieldMap("extra", "TEXT")) << false << "the triggers on tf_other";

    // A STRICT table allows only SQLite's own type names, so VARCHAR(40) is refused.
    QTest::newRow("a type a STRICT table does not know")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, note TEXT) STRICT"} << "alter"
            << QVariant(fieldMap("note", "VARCHAR", false, 40)) << false << "unknown datatype";

    // Only the changed table and the tables that refer to it are checked.
    const QStringList orphans {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)",
                               "PRAGMA foreign_keys=OFF",
                               "CREATE TABLE tf_elsewhere (owner INTEGER REFERENCES tf_owner(id))",
                               "INSERT INTO tf_elsewhere VALUES (9)",
                               plain,
                               rows,
                               "CREATE TABLE tf_child (id INTEGER PRIMARY KEY, pid INTEGER REFERENCES tf(id))",
                               "PRAGMA foreign_keys=ON"};
    // Retyping note is the change used by the orphan rows and the rows next to broken objects.
    const QVariant retyped = fieldMap("note", "VARCHAR", false, 40);
    // tf_elsewhere's dangling row 9 has nothing to do with tf, and must not block the change.
    QTest::newRow("an orphan in an unrelated table") << orphans << "alter" << retyped << true << "note VARCHAR(40)";
    // Rows written while foreign keys were off are not the change's doing.
    QTest::newRow("an orphan in a child table") << (QStringList(orphans) << "PRAGMA foreign_keys=OFF"
                                                                         << "INSERT INTO tf_child (pid) VALUES (7)"
                                                                         << "PRAGMA foreign_keys=ON")
                                                << "alter" << retyped << true << "note VARCHAR(40)";
    // Even the changed table's own dangling owner 9, written with foreign keys off, does not block
    // the change.
    QTest::newRow("an orphan in the changed table")
            << QStringList {"CREATE TABLE tf_owner (id INTEGER PRIMARY KEY)",
                            "INSERT INTO tf_owner VALUES (1)",
                            "CREATE TABLE tf (id INTEGER PRIMARY KEY, owner REFERENCES tf_owner(id), note TEXT)",
                            "PRAGMA foreign_keys=OFF",
                            "INSERT INTO tf (owner, note) VALUES (1, 'x'), (9, 'y')",
                            "PRAGMA foreign_keys=ON"}
            << "alter" << retyped << true << "note VARCHAR(40)";
    // As text the parent's 1 reads "1.0": the child's "1" no longer matches.
    QTest::newRow("an orphan beside the one the change makes")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code REAL UNIQUE, note TEXT)",
                            "CREATE TABLE tf_child (id INTEGER PRIMARY KEY, pval TEXT REFERENCES tf(code))",
                            "INSERT INTO tf (code, note) VALUES (1, 'x'), (2, 'y')",
                            "PRAGMA foreign_keys=OFF",
                            "INSERT INTO tf_child (pval) VALUES ('7')",
                            "PRAGMA foreign_keys=ON",
                            "INSERT INTO tf_child (pval) VALUES ('1')"}
            << "alter" << QVariant(fieldMap("code", "VARCHAR", false, 40)) << false
            << "would break 1 foreign key reference(s) in tf_child (rowid 2)";

    // A view or trigger that no longer compiles, whatever it reads, makes
    // SQLite's own DROP COLUMN refuse: the column is dropped by a rebuild,
    // whose checks refuse what SQLite's would about the table.
    const QStringList brokenObjects {other, "CREATE TABLE tf_gone (a)",
                                     "CREATE TRIGGER tf_other_gone AFTER INSERT ON tf_other BEGIN "
                                     "INSERT INTO tf_gone VALUES (new.x); END",
                                     "CREATE VIEW tf_gone_view AS SELECT * FROM tf_gone", "DROP TABLE tf_gone"};
    // tf_gone is dropped after the trigger and view that name it, so neither compiles any more.
    // SQLite's own DROP COLUMN then refuses every drop.
    const QStringList broken = QStringList {plain, rows} + brokenObjects;
    // The rebuild goes past the broken trigger and view, which do not read tf.
    QTest::newRow("drop beside a broken trigger and view")
            << broken << "drop" << QVariant("note") << true << "CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT)";
    // Dropping the first column also removes its comma. The comment that followed it stays before
    // note.
    QTest::newRow("drop the first column beside a broken trigger")
            << (QStringList {"CREATE TABLE tf (code TEXT, -- the code\n note TEXT)", rows} + brokenObjects) << "drop"
            << QVariant("code") << true << "CREATE TABLE tf (-- the code\n note TEXT)";
    // SQLite's own ADD COLUMN and the rebuild mind only what they break.
    QTest::newRow("add beside a broken trigger and view")
            << broken << "add" << QVariant(fieldMap("extra", "INTEGER")) << true << "note TEXT, \"extra\" INTEGER)";
    // Nothing in the broken objects reads tf, so the alter goes through.
    QTest::newRow("alter beside a broken trigger and view")
            << broken << "alter" << retyped << true << "note VARCHAR(40))";
    // The rebuild must still refuse what SQLite would: an index over the dropped column.
    QTest::newRow("drop beside a broken trigger: a column an index names")
            << (QStringList(broken) << "CREATE INDEX tf_note ON tf (note)") << "drop" << QVariant("note") << false
            << "no such column: note";
    QTest::newRow("drop beside a broken trigger: a column a view uses")
            << (QStringList(broken) << "CREATE VIEW tf_view AS SELECT note FROM tf") << "drop" << QVariant("note")
            << false << "the change breaks view tf_view";
    // The CHECK uses "note" in double quotes. The rebuild names the check or generated column as
    // the cause.
    QTest::newRow("drop beside a broken trigger: a column a check names between double quotes")
            << (QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT CHECK (code <> \"note\"), note TEXT)",
                             rows}
                + brokenObjects)
            << "drop" << QVariant("note") << false << "tf: cannot drop note: a CHECK or a generated column names it";
    // A partial index's WHERE clause names the column in double quotes.
    QTest::newRow("drop beside a broken trigger: a column a partial index names between double quotes")
            << (QStringList(broken) << "CREATE INDEX tf_code ON tf (code) WHERE \"note\" IS NOT NULL") << "drop"
            << QVariant("note") << false << "tf: cannot drop note: the index tf_code names it";
    // These three rows expect the rebuild's own messages for the refusals SQLite's DROP COLUMN
    // would give.
    QTest::newRow("drop beside a broken trigger: a unique column")
            << (QStringList {parent, rows} + brokenObjects) << "drop" << QVariant("code") << false
            << "tf: cannot drop UNIQUE column: code";
    QTest::newRow("drop beside a broken trigger: the key column")
            << broken << "drop" << QVariant("id") << false << "tf: cannot drop PRIMARY KEY column: id";
    // A table cannot be left with no columns.
    QTest::newRow("drop beside a broken trigger: the only column")
            << (QStringList {"CREATE TABLE tf (note TEXT)"} + brokenObjects) << "drop" << QVariant("note") << false
            << "no other columns exist";

    // SERIAL becomes an auto-numbered key, so it is refused on a column that is not the key.
    QTest::newRow("SERIAL on a column that is not the key")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, n INTEGER, note TEXT)"} << "alter"
            << QVariant(fieldMap("n", "SERIAL")) << false << "n is not the table's key";
    // Adding a SERIAL column that is not the key is refused in the same way.
    QTest::newRow("a new SERIAL column")
            << QStringList {"CREATE TABLE tf (id INTEGER PRIMARY KEY, n INTEGER, note TEXT)"} << "add"
            << QVariant(fieldMap("nid", "SERIAL")) << false << "nid is not the table's key";
    // A temporary table cannot be rebuilt, and the change is refused.
    QTest::newRow("a temporary table") << QStringList {"CREATE TEMP TABLE tf (id INTEGER PRIMARY KEY, note TEXT)"}
                                       << "alter" << retyped << false << "a temporary table cannot be rebuilt";
    // The name tf resolves to the temp table first, so the change is refused and main's table
    // stays as it was.
    QTest::newRow("a temporary table hiding one in main")
            << QStringList {plain, rows, "CREATE TEMP TABLE tf (id INTEGER PRIMARY KEY, note TEXT)"} << "alter"
            << retyped << false << "a temporary table cannot be rebuilt";
}

// A change refused by SQLite or by the checks before the commit leaves the
// database as it was and names its cause; the checks block nothing else.
void tst_TSqlQueryV2SqliteSchema::changeChecks()
{
    // Makes one change. On success it checks the new definition and that nothing else moved. On
    // refusal it checks the error text, the error log and that the whole database is unchanged. A
    // child that uses tf's key must still take matching rows.
    QFETCH(QStringList, setup);
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    // On a refusal the "expected" text is the cause the error must name.
    const QString &cause = expected;
    setUp(setup);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList columns = columnsOf(QStringLiteral("tf"));
    QStringList kept = columns;
    if (operation == QLatin1String("drop")) {
        kept.removeAll(argument.toString());
    }
    // Both snapshots are taken before the change. The full one is compared after a refusal, and
    // the one without the dropped column after a success.
    const Snapshot before = snapshot(columns);
    const Snapshot keptBefore = snapshot(kept);
    // Gives "1" when tf_child exists, which decides the last check.
    const QStringList children = column(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tf_child'"));

    VekLogCapture log;
    QCOMPARE(change(operation, argument), ok);
    if (ok) {
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        const Snapshot after = snapshot(kept);
        QVERIFY2(after.tableSql.contains(expected), qPrintable(after.tableSql));
        QCOMPARE(after.master, keptBefore.master);
        QCOMPARE(after.rows, keptBefore.rows);
        QCOMPARE(after.pragmas, keptBefore.pragmas);
        return;
    }
    const QString text = q->lastError().text();
    // The cause must appear both in the error record and in at least one logged error line.
    QVERIFY2(text.contains(cause), qPrintable(text));
    QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
    const QStringList errors = log.texts(QStringLiteral("error"));
    QVERIFY2(std::any_of(errors.cbegin(), errors.cend(), [&](const QString &iLine) { return iLine.contains(cause); }),
             qPrintable(errors.join(QLatin1Char('\n'))));
    // After a refusal even the dropped column's values must still be there.
    compare(snapshot(columns), before);
    if (QTest::currentTestFailed()) {
        return;
    }
    // A child keeps taking rows that match its parent.
    if (children.value(0) == QLatin1String("1") && columnsOf(QStringLiteral("tf_child")).contains("pcode")) {
        // 'b' exists in tf. The insert only passes if tf.code is still a unique key the child's
        // foreign key can use.
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO tf_child (pcode) VALUES ('b')")));
    }
}

// Each row is a starting table, fields the migration adds, the wanted key list as "TYPE:columns"
// entries, and the exact table text expected afterwards.
void tst_TSqlQueryV2SqliteSchema::migrateKeys_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QVariantList>("added"); // fields the migration adds
    QTest::addColumn<QStringList>("keys");   // the wanted index list, "TYPE:columns"
    QTest::addColumn<QString>("result");     // the table's text afterwards

    // An inline primary key and a named unique key with a conflict clause, for the rows below to
    // move or drop.
    const QString keyed = QStringLiteral("CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT NOT NULL, note TEXT, "
                                         "CONSTRAINT tf_code UNIQUE (code) ON CONFLICT IGNORE)");
    // The named key on code goes away, and a new unnamed UNIQUE on "note" is appended with its
    // name quoted.
    QTest::newRow("a unique key moves")
            << keyed << QVariantList() << QStringList {"PRIMARY:id", "UNIQUE:note"}
            << "CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT NOT NULL, note TEXT, UNIQUE (\"note\"))";
    // id loses its inline PRIMARY KEY. The unique key on code stays as written, name and conflict
    // clause included, and a composite key is appended.
    QTest::newRow("the primary key moves to two columns")
            << keyed << QVariantList() << QStringList {"PRIMARY:code,note", "UNIQUE:code"}
            << "CREATE TABLE tf (id INTEGER, code TEXT NOT NULL, note TEXT, CONSTRAINT tf_code UNIQUE (code) ON "
               "CONFLICT IGNORE, PRIMARY KEY (\"code\",\"note\"))";
    // Only the word UNIQUE goes. The comment, DEFAULT and CHECK around it stay in place.
    QTest::newRow("a unique key after a line comment")
            << "CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT -- lot code\n UNIQUE DEFAULT 'none' "
               "CHECK (code <> ''), note TEXT)"
            << QVariantList() << QStringList {"PRIMARY:id"}
            << "CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT -- lot code\n DEFAULT 'none' CHECK (code <> ''), "
               "note TEXT)";
    // With no keys wanted, id loses PRIMARY KEY and the named unique constraint is removed.
    QTest::newRow("no key is wanted") << keyed << QVariantList() << QStringList()
                                      << "CREATE TABLE tf (id INTEGER, code TEXT NOT NULL, note TEXT)";
    // A SERIAL field becomes INTEGER PRIMARY KEY AUTOINCREMENT, with NOT NULL kept.
    QTest::newRow("a new numbered key column")
            << "CREATE TABLE tf (code TEXT NOT NULL, note TEXT)" << QVariantList {fieldMap("nid", "SERIAL", true)}
            << QStringList {"PRIMARY:nid"}
            << "CREATE TABLE tf (code TEXT NOT NULL, note TEXT, \"nid\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL)";
}

// The keys of a migrated table are the wanted ones; the rows stay.
void tst_TSqlQueryV2SqliteSchema::migrateKeys()
{
    // Migrates tf to a struct with the given keys. It checks the exact table text, that the row
    // ids and values survive, and that reading the struct back gives the same key list.
    QFETCH(QString, create);
    QFETCH(QVariantList, added);
    QFETCH(QStringList, keys);
    QFETCH(QString, result);
    // The two rows get row ids 1 and 2, which the check on the rows expects to keep.
    setUp({create, "INSERT INTO tf (code, note) VALUES ('a', 'x'), ('b', 'y')"});
    if (QTest::currentTestFailed()) {
        return;
    }
    QVariantMap wanted = q->getTableStruct(QStringLiteral("tf"));
    wanted.insert(QStringLiteral("field"), wanted.value(QStringLiteral("field")).toList() + added);
    QVariantList index;
    for (const QString &key : keys) {
        // "PRIMARY:code,note" becomes type PRIMARY and field "code,note"; everything after the
        // first colon is the field list.
        index.append(QVariantMap {{"type", key.section(':', 0, 0)}, {"field", key.section(':', 1)}});
    }
    wanted.insert(QStringLiteral("index"), index);
    QVERIFY2(q->replaceTableStruct(QStringLiteral("tf"), wanted), qPrintable(q->lastError().text()));
    QCOMPARE(column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tf'")), QStringList {result});
    // The row ids must be kept even when id stops being the key or a new key column appears: 1 and
    // 2, with a/x and b/y.
    QCOMPARE(column(QStringLiteral("SELECT _rowid_ || code || note FROM tf ORDER BY code")),
             (QStringList {"1ax", "2by"}));
    QStringList read;
    for (const QVariant &entry : q->getTableStruct(QStringLiteral("tf")).value(QStringLiteral("index")).toList()) {
        read.append(entry.toMap().value(QStringLiteral("type")).toString() + QLatin1Char(':')
                    + entry.toMap().value(QStringLiteral("field")).toString());
    }
    // Reading the struct back must give the same keys in the same order.
    QCOMPARE(read, keys);
}

// There are 16 rows: four operations, each with a write lock or a read lock that the other
// connection either releases or holds.
void tst_TSqlQueryV2SqliteSchema::writeLock_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("released"); // whether the other connection lets go while the change waits
    QTest::addColumn<bool>("reads");    // whether it holds a read rather than the write lock

    for (const bool reads : {false, true}) {
        for (const bool released : {true, false}) {
            const char *const how = released ? "released" : "held";
            const char *const what = reads ? "read" : "write";
            QTest::addRow("add, %s %s", what, how)
                    << "add" << QVariant(fieldMap("extra", "INTEGER")) << released << reads;
            QTest::addRow("drop, %s %s", what, how) << "drop" << QVariant("note") << released << reads;
            QTest::addRow("alter, %s %s", what, how)
                    << "alter" << QVariant(fieldMap("note", "VARCHAR", false, 40)) << released << reads;
            QTest::addRow("migrate, %s %s", what, how)
                    << "migrate without unique keys" << QVariant() << released << reads;
        }
    }
}

// Another connection holds the write lock as the change starts, or reads
// the table until the change would commit: the change waits for it within
// the busy timeout, or fails with everything as before.
void tst_TSqlQueryV2SqliteSchema::writeLock()
{
    // Another connection locks the file from a thread while the change runs. If it lets go within
    // the busy timeout, the change must succeed. If not, the change must fail with "database is
    // locked", leave everything as before, and go through once the lock is gone.
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(bool, released);
    QFETCH(bool, reads);
    setUp({"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT UNIQUE, note TEXT)",
           "INSERT INTO tf (code, note) VALUES ('a', 'x'), ('b', 'y')"});
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList columns = columnsOf(QStringLiteral("tf"));
    const Snapshot before = snapshot(columns);
    // The current busy timeout is saved so the scope guard can put it back for the later tests.
    const QString timeout = column(QStringLiteral("PRAGMA busy_timeout")).value(0);
    QSqlQuery raw(q->sqlDatabase());
    // 20000 ms outlasts the roughly one-second hold. 200 ms makes the change give up quickly while
    // the lock is held.
    QVERIFY(raw.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(released ? 20000 : 200)));

    // The holder opens the same file through its own connection.
    const QString file = q->sqlDatabase().databaseName();
    QSemaphore held;
    QSemaphore done;
    bool holderOk = false;
    // A QSqlDatabase may only be used in the thread that created it, so the thread adds, opens and
    // removes its own connection.
    std::unique_ptr<QThread> holder(QThread::create([&]() {
        const QString name = QStringLiteral("tf_lock_holder");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            QSqlQuery lock(db);
            QSqlQuery read(db);
            // BEGIN IMMEDIATE takes the write lock at once. A deferred BEGIN plus a SELECT with
            // one row fetched holds a read lock instead. holderOk records whether the lock was
            // actually taken.
            holderOk = db.open() && lock.exec(reads ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))
                       && (!reads || (read.exec(QStringLiteral("SELECT code FROM tf")) && read.next()));
            // Tells the main thread the lock is in place, before the change starts.
            held.release();
            // Released: about a second, well inside the busy timeout. Held:
            // until the change has given up.
            done.tryAcquire(1, released ? 1000 : 30000);
            // Finishing the read releases its statement before the rollback ends the transaction.
            read.finish();
            holderOk = lock.exec(QStringLiteral("ROLLBACK")) && holderOk;
        }
        // Called after the block has destroyed db and the queries, since the connection may only
        // be removed once no object uses it.
        QSqlDatabase::removeDatabase(name);
    }));
    holder->start();
    // Also runs when a QVERIFY returns early. The extra release is harmless after the thread has
    // already finished.
    const auto letGo = qScopeGuard([&]() {
        done.release();
        holder->wait(30000);
        QSqlQuery(q->sqlDatabase()).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeout));
    });
    QVERIFY(held.tryAcquire(1, 30000));
    // Made while the other connection still holds its lock.
    const bool changed = change(operation, argument);
    // Copied at once, before the later calls can replace the record.
    const TError error = q->lastError();
    done.release();
    QVERIFY(holder->wait(30000));
    QVERIFY(holderOk);

    // The change succeeds exactly when the other connection let go in time.
    QCOMPARE(changed, released);
    if (released) {
        QVERIFY2(!error.isValid(), qPrintable(error.text()));
        // A successful change must have altered the table's text.
        QVERIFY(column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tf'")).value(0) != before.tableSql);
        return;
    }
    // The held lock must make the change fail with SQLite's locked message, and leave the database
    // unchanged.
    QVERIFY2(error.text().contains(QLatin1String("database is locked")), qPrintable(error.text()));
    compare(snapshot(columns), before);
    if (QTest::currentTestFailed()) {
        return;
    }
    // No transaction or lock is left behind: once the other connection has
    // let go, the same change goes through.
    QVERIFY2(change(operation, argument), qPrintable(q->lastError().text()));
    // The second attempt, after the lock is gone, must also change the table's text.
    QVERIFY(column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tf'")).value(0) != before.tableSql);
}

void tst_TSqlQueryV2SqliteSchema::fullDisk_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariant>("argument");
    // Both rebuild the table, which holds it twice until the old one goes.
    QTest::newRow("alter") << "alter" << QVariant(fieldMap("note", "VARCHAR", false, 400));
    QTest::newRow("migrate") << "migrate with a field" << QVariant(fieldMap("note", "VARCHAR", false, 400));
}

// The file cannot grow as far as the change needs: it fails, says so, and
// leaves the table, its rows and the connection as they were.
void tst_TSqlQueryV2SqliteSchema::fullDisk()
{
    // Fills tf so that the rebuild needs more room than the file may grow. The change must fail
    // with a disk error and leave the table, its rows and the file's integrity intact. The
    // connection must still make a later change.
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    // Four thousand rows, each with 200 hex digits in note, all indexed as well.
    setUp({"CREATE TABLE tf (id INTEGER PRIMARY KEY, code TEXT, note TEXT)", "CREATE INDEX tf_note ON tf (note)",
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
           "INSERT INTO tf (code, note) SELECT 'c' || i, hex(randomblob(100)) FROM n"});
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList columns = columnsOf(table);
    const Snapshot before = snapshot(columns);
    // The file's size before the change, as the base for the limit below.
    const qint64 size = QFileInfo(q->sqlDatabase().databaseName()).size();
    bool changed = true;
    TError error;
    {
        // Built from the current size plus 64 KiB and kept only around the change, so the checks
        // after it run without the limit.
        const VekTest::FileSizeLimit limit(size + 64 * 1024);
        changed = change(operation, argument);
        error = q->lastError();
    }
    // The change must fail with an error whose text mentions the disk.
    QVERIFY(!changed);
    QCOMPARE(error.code(), QStringLiteral("SQL_QUERY_ERROR"));
    QVERIFY2(error.text().contains(QLatin1String("disk")), qPrintable(error.text()));
    compare(snapshot(columns), before);
    // integrity_check returns the single line "ok" when the file is intact.
    QVERIFY(column(QStringLiteral("PRAGMA integrity_check")) == QStringList {"ok"});
    // An add after the failure must work, so no transaction or lock is left on the connection.
    QVERIFY2(q->addField(table, fieldMap("extra", "INTEGER")), qPrintable(q->lastError().text()));
}

// Builds main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2SqliteSchema)
#include "tst_tsqlqueryv2_sqliteschema.moc"
