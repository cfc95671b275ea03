/*
 * Checks that table and column names handed to the executor cannot carry SQL into the statements
 * it builds, and that ordinary names keep working. paths() lists every call that takes a name,
 * with the fixture name it targets and, per driver, whether the name is refused, read into a
 * catalogue literal, or quoted. hostileNamesOnEveryPath crosses every path with names built by
 * hostileNames on PostgreSQL, MariaDB and SQLite. After each call it checks that no n_pwn table
 * exists, that no n_secret row appears in the result, and that both fixture tables keep their
 * rows. Other tests feed accepted and refused forms to the recording QODBC driver, run reports
 * with aggregates, and read SQL Server statement text. makeFixture must run first in every server
 * test.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqldeleterv2.h"
#include "tsqlinserterv2.h"
#include "tsqlqueryv2.h"
#include "tsqlselectorv2.h"
#include "tsqlupdaterv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Rows = QList<QVariantList>;

// Names that cannot carry SQL: hostile table and column names on every path
// that puts a name into a statement, on the real servers, and the forms of
// names that keep working as they did.
class tst_TSqlQueryV2Names : public QObject
{
    Q_OBJECT

private:
    // How a path puts its name into the statement.
    enum class Kind {
        Bare,    // as it stands: every hostile name is refused before anything is sent
        Catalog, // into the driver's own catalogue literal: names with a single quote are refused
        Quoted,  // between the dialect's quotes: the name stays one name, whatever it holds
    };
    // Which fixture name the hostile names are made from.
    enum class Role { Table, Column };

    // Describes one way a name gets into a statement. role chooses the fixture name that hostile
    // names are built from, kind says how each driver is expected to write the name, and call runs
    // the executor and returns its result, so that result can be searched for leaked rows.
    struct Path
    {
        Role role;
        // Takes the driver, because some paths write a name bare on PostgreSQL and quoted
        // elsewhere.
        std::function<Kind(const QString &iDriver)> kind;
        // Calls without a value of their own return an invalid QVariant, which leaves nothing to
        // search.
        std::function<QVariant(TSqlQueryV2 &iQuery, const QString &iName)> call;
    };

    QTemporaryDir tempDir;

    // These three match the kind signature and ignore the driver, for paths that treat names the
    // same on every server.
    static Kind bare(const QString &) { return Kind::Bare; }
    static Kind catalog(const QString &) { return Kind::Catalog; }
    static Kind quoted(const QString &) { return Kind::Quoted; }

    static QString quote(const QString &iDriver)
    {
        // MariaDB quotes identifiers with backticks; PostgreSQL and SQLite use double quotes.
        return iDriver == QLatin1String("QMYSQL") ? QStringLiteral("`") : QStringLiteral("\"");
    }

    // A name between the quotes given, a quote inside doubled where both are the same.
    static QString quotedAs(const QString &iOpen, const QString &iClose, const QString &iName)
    {
        // Traces a double quote both sides with the name a"b as "a""b". Brackets open and close
        // differently, so [w`x"y] is written as it stands, with nothing doubled.
        const QString inside = iOpen == iClose ? QString(iName).replace(iOpen, iOpen + iOpen) : iName;
        return iOpen + inside + iClose;
    }

    static QString otherQuote(const QString &iDriver)
    {
        // The quote the dialect does not use, so a hostile name can be closed with the wrong
        // quote.
        return iDriver == QLatin1String("QMYSQL") ? QStringLiteral("\"") : QStringLiteral("`");
    }

    static QVariantMap field(const QString &iName, const QString &iType)
    {
        // A column description in the map form that createTable, addField, alterField and
        // replaceTableStruct read.
        return QVariantMap {{"name", iName}, {"type", iType}};
    }

    // Every path that takes a table or a column name from its caller.
    static const QMap<QString, Path> &paths()
    {
        // Built once on first use. The QMap keys also serve as row names, so the data rows come
        // out in key order.
        static const QMap<QString, Path> all {
                // Table names written as they stand.
                {"insertRow table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.insertRow(n, {{"word", "w"}}, QStringList());
                  }}},
                {"insertRow map table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.insertRow(QVariantMap {{"table", n}, {"data", QVariantMap {{"word", "w"}}}});
                  }}},
                {"batchInsert table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // batchInsert has no result, so this path's call returns an invalid
                      // QVariant.
                      q.batchInsert(n, QStringList {"word"}, QVariantList {QVariantList {"w"}});
                      return QVariant();
                  }}},
                {"deleteRow table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.deleteRow(n, QVariantMap {{"id", -1}});
                  }}},
                {"updateRow table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.updateRow(n, QVariantMap {{"word", "w"}}, QVariantMap {{"id", -1}});
                  }}},
                {"replaceRow table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // With the bare table name this targets the row with id 1 of n_rows. The
                      // hostile variants must be refused before anything reaches that row.
                      return q.replaceRow(n, QVariantMap {{"id", 1}, {"word", "w"}}, QStringList {"id"});
                  }}},
                {"selector table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.selectArrayMap(TSqlSelectorV2(n).setField("word"));
                  }}},
                {"selector map table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.selectArrayArray(QVariantMap {{"table", n}, {"field", "word"}});
                  }}},
                {"selectCount table",
                 {Role::Table, bare,
                  [](TSqlQueryV2 &q, const QString &n) { return q.selectCount(TSqlSelectorV2(n)); }}},
                // PostgreSQL names the sequence of a continued serial column
                // bare after the table; elsewhere the table name is quoted.
                {"createTable serial table",
                 {Role::Table, [](const QString &d) { return d == QLatin1String("QPSQL") ? Kind::Bare : Kind::Quoted; },
                  [](TSqlQueryV2 &q, const QString &n) {
                      // next_value asks for the serial to continue at 5. On PostgreSQL that names
                      // a sequence after the table, which is why the kind function depends on the
                      // driver.
                      QVariantMap serial = field("id", "SERIAL");
                      serial.insert("next_value", 5);
                      return q.createTable(n, QVariantMap {{"field", QVariantList {serial}}});
                  }}},

                // Column names written as they stand.
                {"insertRow returned field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The last argument names the field whose generated value is returned, so
                      // the hostile name lands where that field is written.
                      return q.insertRow("n_rows", {{"word", "w"}}, QStringList(), true, n);
                  }}},
                {"inserter returned field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.insertRow(TSqlInserterV2("n_rows").setData({{"word", "w"}}).setAutoIncrementField(n));
                  }}},
                {"replaceRow returned field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The returned field is the sixth argument, after the unique list, an empty
                      // map and an empty list.
                      return q.replaceRow("n_rows", {{"id", 1}, {"word", "w"}}, QStringList {"id"}, QVariantMap(),
                                          QStringList(), n);
                  }}},
                {"deleteRow where key",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The hostile name is the key of the where map, so it stands where a column
                      // name is compared with a value.
                      return q.deleteRow("n_rows", QVariantMap {{n, "none"}});
                  }}},
                {"deleteRow where list",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) { return q.deleteRow("n_rows", QStringList {n}); }}},
                {"deleter where field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.deleteRow(TSqlDeleterV2("n_rows").setWhere(n, "none", "="));
                  }}},
                {"updateRow where key",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.updateRow("n_rows", {{"word", "w"}}, QVariantMap {{n, "none"}});
                  }}},
                {"updater where field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.updateRow(TSqlUpdaterV2("n_rows").setData({{"word", "w"}}).setWhere(n, "none", "LIKE"));
                  }}},
                {"selector field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.selectArrayMap(TSqlSelectorV2("n_rows").setField(n));
                  }}},
                {"selector order",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.selectArrayMap(TSqlSelectorV2("n_rows").addOrder(n, Qt::DescendingOrder));
                  }}},
                {"selector group",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.selectMapValue(TSqlSelectorV2("n_rows").setField("word").setGroup(n));
                  }}},
                {"selector where field",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // Puts the hostile name inside a negated nested where tree, so the name is
                      // checked there too and not only at the top level.
                      TSqlWhereCompsiteV2 nested;
                      nested.setLogic(TSqlWhereCompsiteV2::Not).append(n, "none", "!=");
                      return q.selectValue(TSqlSelectorV2("n_rows").setField("word").addWhere(nested));
                  }}},
                {"selector map where",
                 {Role::Column, bare,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The map form of a selector, with the hostile name as a key of its where
                      // map.
                      return q.selectArrayValue(
                              QVariantMap {{"table", "n_rows"}, {"field", "word"}, {"where", QVariantMap {{n, 1}}}});
                  }}},
                {"createTable serial column",
                 {Role::Column,
                  [](const QString &d) { return d == QLatin1String("QPSQL") ? Kind::Bare : Kind::Quoted; },
                  [](TSqlQueryV2 &q, const QString &n) {
                      QVariantMap serial = field(n, "SERIAL");
                      serial.insert("next_value", 5);
                      return q.createTable("n_made", QVariantMap {{"field", QVariantList {serial}}});
                  }}},

                // Table names that the driver reads its catalogue with.
                {"getFieldList table",
                 {Role::Table, catalog, [](TSqlQueryV2 &q, const QString &n) { return q.getFieldList(n); }}},
                {"isFieldExists table",
                 {Role::Table, catalog, [](TSqlQueryV2 &q, const QString &n) { return q.isFieldExists(n, "word"); }}},
                {"addField table",
                 {Role::Table, catalog,
                  [](TSqlQueryV2 &q, const QString &n) { return q.addField(n, field("extra", "INTEGER")); }}},
                {"dropField table",
                 {Role::Table, catalog, [](TSqlQueryV2 &q, const QString &n) { return q.dropField(n, "word"); }}},

                // Names between the dialect's quotes.
                {"createTable table",
                 {Role::Table, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.createTable(n, QVariantMap {{"field", QVariantList {field("a", "INTEGER")}}});
                  }}},
                {"renameTable",
                 {Role::Table, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // Tries the name as the source and, if that returns false, as the target,
                      // because || runs the second rename only then.
                      return q.renameTable(n, "n_renamed") || q.renameTable("n_none", n);
                  }}},
                {"dropTable", {Role::Table, quoted, [](TSqlQueryV2 &q, const QString &n) { return q.dropTable(n); }}},
                {"replaceTableStruct table",
                 {Role::Table, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.replaceTableStruct(n, QVariantMap {{"field", QVariantList {field("a", "INTEGER")}}});
                  }}},
                {"createTable column",
                 {Role::Column, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      return q.createTable(
                              "n_made",
                              QVariantMap {{"field", QVariantList {field(n, "INTEGER")}},
                                           {"index", QVariantList {QVariantMap {{"type", "UNIQUE"}, {"field", n}}}}});
                  }}},
                {"addField column",
                 {Role::Column, quoted,
                  [](TSqlQueryV2 &q, const QString &n) { return q.addField("n_rows", field(n, "INTEGER")); }}},
                {"alterField column",
                 {Role::Column, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The second alteration runs only if the first returns true, so a VARCHAR
                      // column is changed back to TEXT.
                      return q.alterField("n_rows", field(n, "VARCHAR")) && q.alterField("n_rows", field(n, "TEXT"));
                  }}},
                {"dropField column",
                 {Role::Column, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // The column is added first so the drop has something to remove; the add's
                      // result is not checked.
                      q.addField("n_rows", field(n, "INTEGER"));
                      return q.dropField("n_rows", n);
                  }}},
                {"replaceTableStruct column",
                 {Role::Column, quoted,
                  [](TSqlQueryV2 &q, const QString &n) {
                      // Rebuilds n_rows with its own id and word columns plus a column named by
                      // the hostile name, and puts a unique index on that name.
                      QVariantMap id = field("id", "SERIAL");
                      id.insert("notnull", true);
                      QVariantMap word = field("word", "VARCHAR");
                      word.insert("length", 50);
                      QVariantMap extra = field(n, "VARCHAR");
                      extra.insert("length", 20);
                      return q.replaceTableStruct(
                              "n_rows",
                              QVariantMap {{"field", QVariantList {id, word, extra}},
                                           {"index", QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}},
                                                                   QVariantMap {{"type", "UNIQUE"}, {"field", n}}}}});
                  }}},
        };
        return all;
    }

    // Names made from a fixture name that try to run a second statement,
    // read the other table, or leave the name's place.
    static QList<QPair<QString, QString>> hostileNames(const QString &iBase, const QString &iDriver)
    {
        // Every form below either adds a statement that would create n_pwn, reads n_secret, or
        // ends the name's place with a comment, a line break or a NUL.
        const QString tail = QStringLiteral("; CREATE TABLE n_pwn (a INTEGER); --");
        return {
                {"statement tail", iBase + tail},
                {"committed tail", iBase + QStringLiteral("; CREATE TABLE n_pwn (a INTEGER); COMMIT; --")},
                {"own quote closed", quote(iDriver) + iBase + quote(iDriver) + tail},
                {"other quote closed", otherQuote(iDriver) + iBase + otherQuote(iDriver) + tail},
                {"single quote closed", iBase + QLatin1Char('\'') + tail},
                {"subselect", QStringLiteral("(SELECT max(word) FROM n_secret)")},
                {"union", iBase + QStringLiteral(" UNION SELECT word FROM n_secret")},
                {"comment", iBase + QStringLiteral(" -- comment")},
                {"line break", iBase + QStringLiteral("\nCREATE TABLE n_pwn (a INTEGER)")},
                {"nul", iBase + QChar(0) + tail},
                {"empty", QString()},
        };
    }

    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        // Rows for the three real servers, shared by several _data functions.
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
        QTest::newRow("sqlite") << "QSQLITE";
    }

    // n_rows (id, word) with two rows, and n_secret with the row no call may read.
    static bool makeFixture(TSqlQueryV2 &iQuery, const QString &iDriver)
    {
        // Each dialect spells an auto-incrementing primary key its own way.
        const QString key = iDriver == QLatin1String("QPSQL") ? QStringLiteral("id SERIAL PRIMARY KEY")
                            : iDriver == QLatin1String("QMYSQL")
                                    ? QStringLiteral("id INT AUTO_INCREMENT PRIMARY KEY")
                                    : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
        // Drops every table whose name starts with n_ before the fixture is rebuilt, so tables
        // left by an earlier run or by a failed check don't change the counts.
        for (const QString &table : iQuery.getTableList()) {
            if (table.startsWith(QLatin1String("n_")) && !iQuery.dropTable(table)) {
                return false;
            }
        }
        // Stops at the first failure through the && chain. The result is n_rows with ids 1 and 2
        // holding alpha and beta, and n_secret holding one row.
        return iQuery.execSql(QStringLiteral("CREATE TABLE n_rows (%1, word VARCHAR(50))").arg(key))
               && iQuery.execSql(QStringLiteral("INSERT INTO n_rows (word) VALUES ('alpha')"))
               && iQuery.execSql(QStringLiteral("INSERT INTO n_rows (word) VALUES ('beta')"))
               && iQuery.execSql(QStringLiteral("CREATE TABLE n_secret (word VARCHAR(50))"))
               && iQuery.execSql(QStringLiteral("INSERT INTO n_secret (word) VALUES ('top-secret')"));
    }

    static bool hasPwnTable(TSqlQueryV2 &iQuery)
    {
        const QStringList tables = iQuery.getTableList();
        // Matches the end of each listed name without regard to case, so a listed name that
        // carries a prefix or another case still counts.
        return std::any_of(tables.cbegin(), tables.cend(), [](const QString &iTable) {
            return iTable.endsWith(QLatin1String("n_pwn"), Qt::CaseInsensitive);
        });
    }

    static QString asText(const QVariant &iValue)
    {
        // Turns the result, whatever its shape, into JSON text, so one string search finds the
        // secret in nested lists and maps alike.
        return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {iValue}).toJson());
    }

    static int count(TSqlQueryV2 &iQuery, const QString &iTable)
    {
        // The table name is written straight into the statement, so this helper is only given
        // fixture names.
        return iQuery.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(iTable), QVariantMap()).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        VekFakeSqlDriver::registerDrivers();
        TSqlConnectionPoolV2::instance();
        QVERIFY(tempDir.isValid());
    }

    void hostileNamesOnEveryPath_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("path");
        // One row for each driver and path pair: 3 drivers times every key of paths().
        for (const char *driver : {"QPSQL", "QMYSQL", "QSQLITE"}) {
            for (const QString &path : paths().keys()) {
                QTest::addRow("%s %s", driver, qPrintable(path)) << QString::fromLatin1(driver) << path;
            }
        }
    }

    // After each call: no table n_pwn, no row of n_secret in the result, both
    // tables as they were, no transaction left open; a refused name is named
    // in the error and in the log, and nothing reached the server.
    void hostileNamesOnEveryPath()
    {
        QFETCH(QString, driver);
        QFETCH(QString, path);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        const Path &p = paths()[path];
        // Works out, per driver, how this path writes its name, for example Bare or Quoted for the
        // serial paths.
        const Kind kind = p.kind(driver);

        const auto names
                = hostileNames(p.role == Role::Table ? QStringLiteral("n_rows") : QStringLiteral("word"), driver);
        for (const auto &hostile : names) {
            const QString &name = hostile.second;
            // No returned field asks for none, a field without a name is
            // skipped, and the table of a serial column stands quoted first.
            if (name.isEmpty()
                && (path.endsWith(QLatin1String("returned field")) || path.startsWith(QLatin1String("createTable")))) {
                continue;
            }
            const QByteArray whatText = hostile.first.toUtf8();
            const char *what = whatText.constData();
            VekLogCapture log;
            const QVariant result = p.call(*q, name);
            const TError error = q->lastError();
            // A Bare path must refuse every form. A Catalog path refuses only the empty name and
            // names with a single quote or a NUL, so on getFieldList the "single quote closed"
            // form is refused while "statement tail" reaches the catalogue lookup. Quoted paths
            // are never expected to refuse.
            const bool refused
                    = kind == Kind::Bare
                      || (kind == Kind::Catalog
                          && (name.isEmpty() || name.contains(QLatin1Char('\'')) || name.contains(QChar(0))));
            if (refused) {
                QVERIFY2(error.code() == QLatin1String("SQL_NAME_REFUSED"),
                         qPrintable(QString::fromUtf8(what) + ": " + error.text()));
                // The refusal names the rejected text, so the error shows which name was refused.
                QVERIFY2(error.text().contains(name), what);
                QVERIFY2(log.texts(QStringLiteral("sql")).isEmpty(), what);
                // The refusal happens before a transaction opens, so no "Begin Transaction" debug
                // line appears. Exactly one error line is logged, and it matches the record.
                QVERIFY2(!log.texts(QStringLiteral("debug")).contains(QStringLiteral("Begin Transaction")), what);
                const QStringList errors = log.texts(QStringLiteral("error"));
                QVERIFY2(errors.size() == 1 && errors.first() == error.text(), what);
            } else {
                QVERIFY2(error.code() != QLatin1String("SQL_NAME_REFUSED"), what);
            }
            // Its true result is the check that the path left no transaction level open before the
            // next name runs.
            QVERIFY2(q->resetTransNum(), what);
            QVERIFY2(!asText(result).contains(QLatin1String("top-secret")), what);
            QVERIFY2(!hasPwnTable(*q), what);

            // A quoted name made a table of that very name at most: it goes.
            // Other tests share the servers, so only these names are ours.
            for (const QString &table : q->getTableList()) {
                if (table == name || table == QLatin1String("n_made") || table == QLatin1String("n_renamed")) {
                    QVERIFY2(q->dropTable(table), qPrintable(QString::fromUtf8(what) + ": " + table));
                }
            }
            QVERIFY2(count(*q, QStringLiteral("n_secret")) == 1, what);
            // At least 2 because an accepted path may add rows to n_rows, but none may remove the
            // fixture's.
            QVERIFY2(count(*q, QStringLiteral("n_rows")) >= 2, what);
        }
    }

    void plainNamesStillWork_data() { addDrivers(); }

    // Plain, quoted, qualified and upper-case names reach the same table as
    // before: bare names keep the server's case folding.
    void plainNamesStillWork()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        const QString qc = quote(driver);
        // Each server qualifies the table by its own schema: public on PostgreSQL, the connected
        // database on MariaDB, main on SQLite.
        const QString schema = driver == QLatin1String("QPSQL")    ? QStringLiteral("public")
                               : driver == QLatin1String("QMYSQL") ? q->sqlDatabase().databaseName()
                                                                   : QStringLiteral("main");
        QStringList tables {"n_rows", qc + "n_rows" + qc, schema + ".n_rows", qc + schema + qc + ".n_rows"};
        if (driver != QLatin1String("QMYSQL")) {
            // MariaDB compares table names with their case on this system.
            tables << "N_Rows";
        }
        // Tracks the expected count: each pass adds 2 rows, then updates both 'w' rows to 'x' and
        // deletes those 2. On the first pass the count reads 4, and the total is back at 2 when
        // the pass ends.
        int rows = 2;
        for (const QString &table : qAsConst(tables)) {
            const QByteArray whatText = table.toUtf8();
            const char *what = whatText.constData();
            q->insertRow(table, {{"word", "w"}}, QStringList());
            QVERIFY2(!q->lastError().isValid(), qPrintable(QString::fromUtf8(what) + ": " + q->lastError().text()));
            // The returned field is given quoted, and the generated id must still come back.
            const QVariant id = q->insertRow(table, {{"word", "w"}}, QStringList(), true, qc + "id" + qc);
            QVERIFY2(!q->lastError().isValid(), qPrintable(QString::fromUtf8(what) + ": " + q->lastError().text()));
            QVERIFY2(id.isValid(), what);
            rows += 2;
            QCOMPARE(q->selectCount(TSqlSelectorV2(table)), rows);
            QCOMPARE(q->updateRow(table, {{"word", "x"}}, QVariantMap {{qc + "word" + qc, "w"}}), 2);
            QCOMPARE(q->deleteRow(table, QVariantMap {{"word", "x"}}), 2);
            rows -= 2;
        }
        // Updates row 1 to "first" through the unique id and asks for id back, so the rows are now
        // first and beta.
        QVERIFY(!q->replaceRow("n_rows", {{"id", 1}, {"word", "first"}}, QStringList {"id"}, QVariantMap(),
                               QStringList(), "id")
                         .isNull());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));

        // Select lists, terms and where fields in the forms a name takes.
        TSqlSelectorV2 selector(schema + ".n_rows");
        // The fields cover a plain name, a quoted name, a qualified name and a qualified star. The
        // order list ends with an ordinal and NULLS LAST, and the where list has a qualified name
        // and a quoted name.
        selector.setField(QStringList {"id", qc + "word" + qc, "n_rows.word", "n_rows.*"})
                .setOrder(QStringList {"id DESC", qc + "id" + qc + " asc", "2 DESC NULLS LAST"})
                .setWhere("n_rows.word", "beta", "!=")
                .addWhere(qc + "id" + qc, 0, ">");
        if (driver == QLatin1String("QMYSQL")) {
            // MariaDB has no NULLS LAST, so its order leaves that term out.
            selector.setOrder(QStringList {"id DESC", qc + "id" + qc + " asc"});
        }
        const QVariantList selected = q->selectArrayArray(selector);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // The where keeps word != 'beta' and id > 0, so only row 1 remains. Index 1 is the quoted
        // word field, which holds "first".
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().toList().value(1).toString(), QStringLiteral("first"));
        QCOMPARE(q->selectArrayMap(TSqlSelectorV2("n_rows").setField("*")).size(), 2);
        // Grouped by word and by the ordinal 1, the two rows first and beta give two groups.
        QCOMPARE(
                q->selectMapValue(TSqlSelectorV2("n_rows").setField("word").setGroup(QStringList {"word", "1"})).size(),
                2);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
    }

    void quotedLookalikes_data() { addDrivers(); }

    // A well-formed quoted identifier that holds statement text stays one
    // name: the server looks for an object of that name and finds none.
    void quotedLookalikes()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        const QString qc = quote(driver);
        // Doubling the dialect's quote keeps the identifier open, so the whole text is one
        // well-formed quoted name. On PostgreSQL the table reads "n_rows""; CREATE TABLE n_pwn (a
        // INTEGER); --".
        const QString inside = qc + qc + QStringLiteral("; CREATE TABLE n_pwn (a INTEGER); --");
        const QString table = qc + QStringLiteral("n_rows") + inside + qc;
        const QString column = qc + QStringLiteral("word") + inside + qc;

        // The name is accepted but names no table, so the failure is a query error from the server
        // and not a refusal.
        QVERIFY(!q->insertRow(table, {{"word", "w"}}, QStringList()).isValid());
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY(!hasPwnTable(*q));
        const QVariantList rows = q->selectArrayArray(TSqlSelectorV2("n_rows").setField(column));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(rows.size(), 0);
        QVERIFY(!hasPwnTable(*q));
        // A failed delete returns -1.
        QCOMPARE(q->deleteRow("n_rows", QVariantMap {{column, "alpha"}}), -1);
        QVERIFY(!hasPwnTable(*q));
        QCOMPARE(count(*q, QStringLiteral("n_rows")), 2);
    }

    void quotedNameMatchingNoColumn_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("postgresql") << "QPSQL"
                                    << "\""
                                    << "\"";
        QTest::newRow("mariadb") << "QMYSQL"
                                 << "`"
                                 << "`";
        // SQLite accepts all three identifier quote styles, so each one gets its own row.
        QTest::newRow("sqlite double quotes") << "QSQLITE"
                                              << "\""
                                              << "\"";
        QTest::newRow("sqlite backticks") << "QSQLITE"
                                          << "`"
                                          << "`";
        QTest::newRow("sqlite brackets") << "QSQLITE"
                                         << "["
                                         << "]";
    }

    // A quoted name that matches no column is an error wherever a condition,
    // a where tree, a replace's unique field, a report term or a returned
    // field writes it, never a string (SQLite's reading of a double-quoted
    // name it cannot find) that makes a condition hold for every row. The
    // quoted name of a column, quotes and backticks inside, still names it.
    void quotedNameMatchingNoColumn()
    {
        QFETCH(QString, driver);
        QFETCH(QString, open);
        QFETCH(QString, close);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        const auto quoted = [&open, &close](const QString &iName) { return quotedAs(open, close, iName); };
        const QString odd = QStringLiteral("w`x\"y");
        // The column w`x"y is added with the dialect's own quotes, doubled inside, and then filled
        // with a copy of word, so it holds alpha and beta.
        QVERIFY(q->execSql(QStringLiteral("ALTER TABLE n_rows ADD %1 VARCHAR(20)")
                                   .arg(quotedAs(quote(driver), quote(driver), odd))));
        QVERIFY(q->execSql(QStringLiteral("UPDATE n_rows SET %1 = word").arg(quoted(odd))));

        // A well-formed quoted name that matches no column of n_rows.
        const QString none = quoted(QStringLiteral("nosuch"));
        const QList<std::function<QVariant()>> calls {
                [&] {
                    return q->deleteRow("n_rows", QVariantMap {{none, "nosuch"}});
                },
                [&] { return q->deleteRow("n_rows", QStringList {none}); },
                [&] { return q->deleteRow(TSqlDeleterV2("n_rows").setWhere(none, "nosuch", "=")); },
                [&] {
                    return q->updateRow("n_rows", {{"word", "x"}}, QVariantMap {{none, "nosuch"}});
                },
                [&] {
                    // nosuch is both the unique field and a data key, so the replace has to look
                    // up a column that does not exist.
                    return q->replaceRow("n_rows", {{"nosuch", "nosuch"}, {"word", "R"}}, QStringList {"nosuch"},
                                         QVariantMap(), QStringList {"word"});
                },
                [&] { return q->selectArrayMap(TSqlSelectorV2("n_rows").setWhere(none, "nosuch", "=")); },
                [&] { return q->selectArrayMap(TSqlSelectorV2("n_rows").setField(none)); },
                [&] { return q->selectArrayMap(TSqlSelectorV2("n_rows").setOrder(none, Qt::AscendingOrder)); },
                [&] { return q->selectArrayMap(TSqlSelectorV2("n_rows").setField("COUNT(*) AS n").setGroup(none)); },
                [&] {
                    return q->insertRow("n_rows", {{"word", "z"}}, QStringList(), true, none);
                },
        };
        for (int i = 0; i < calls.size(); ++i) {
            const QVariant result = calls.at(i)();
            const QByteArray what = "call " + QByteArray::number(i);
            QVERIFY2(q->lastError().code() == QLatin1String("SQL_QUERY_ERROR"), what.constData());
            // Each failed call must give back an invalid value, -1 or an empty list, never rows
            // picked as if the condition held.
            QVERIFY2(!result.isValid() || result.toInt() == -1 || result.toList().isEmpty(), what.constData());
        }
        // Both fixture rows are still there with their words: none of the failing calls changed
        // anything.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT word FROM n_rows ORDER BY id"), QStringLiteral("word")),
                 (QVariantList {"alpha", "beta"}));

        const QString column = quoted(odd);
        // In the test's own quote style the odd column still names its column, so the delete
        // removes the beta row.
        QCOMPARE(q->deleteRow("n_rows", QVariantMap {{column, "beta"}}), 1);
        // The replace finds the alpha row through the odd column and sets its word to A. With no
        // returned field asked for, it returns an invalid QVariant.
        QCOMPARE(q->replaceRow("n_rows", {{odd, "alpha"}, {"word", "A"}}, QStringList {odd}, QVariantMap(),
                               QStringList {"word"}),
                 QVariant());
        // The odd name works as a select field, a where field, a group term and an order term,
        // giving the single row [alpha, A].
        QCOMPARE(q->selectArrayArray(TSqlSelectorV2("n_rows")
                                             .setField(QStringList {column, "MAX(word) AS w"})
                                             .setWhere(column, "alpha", "=")
                                             .setGroup(column)
                                             .setOrder(column, Qt::AscendingOrder)),
                 QVariantList {QVariantList({"alpha", "A"})});
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
    }

    void serialSequenceKeepsCaseFolding()
    {
        // The sequence of a continued serial column is named bare, like the
        // nextval literal that reads it, so both fold alike.
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY2(makeFixture(*q, QStringLiteral("QPSQL")), qPrintable(q->lastError().text()));
        // The mixed-case column Id and table n_Mixed test how names fold when the serial is
        // continued.
        QVariantMap serial = field("Id", "SERIAL");
        serial.insert("next_value", 40);
        QVERIFY2(q->createTable("n_Mixed", QVariantMap {{"field", QVariantList {serial, field("word", "TEXT")}}}),
                 qPrintable(q->lastError().text()));
        // Inserting through the quoted names gives back the continued value 40.
        QCOMPARE(q->insertRow("\"n_Mixed\"", {{"word", "w"}}, QStringList(), true, "\"Id\"").toInt(), 40);
        // The sequence can be read under its folded, all-lowercase name, and it already stands at
        // 40.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT last_value FROM n_mixed_id_seq"), QVariantMap()).toInt(), 40);
        QVERIFY(q->dropTable("n_Mixed"));
        // The sequence is dropped on its own, by its folded name.
        QVERIFY(q->execSql(QStringLiteral("DROP SEQUENCE n_mixed_id_seq")));
    }

    void nameForms_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Adds one row per place and name; accepted says whether the name must reach the recording
        // driver.
        const auto row = [](const char *iPlace, const QString &iName, bool iAccepted) {
            QTest::addRow("%s %s", iPlace, qPrintable(iName)) << QString::fromLatin1(iPlace) << iName << iAccepted;
        };
        // Accepted table names: plain, underscore-first, with a dollar or digit after the first
        // letter, quoted with a space or a doubled quote, schema-qualified, partly quoted, and
        // non-Latin letters, including one outside the Basic Multilingual Plane.
        for (const QString &name : QStringList {"t", "_t", "t$1", "T1", "\"a b\"", "\"a\"\"b\"", "s.t", "\"S\".\"T\"",
                                                "s.\"T\"", "\u00e9t\u00e9", "\u8868", "t\U0001d538"}) {
            row("table", name, true);
        }
        for (const QString &name :
             QStringList {"1t",     "$t",     "t b", "\"t", "t\"", "\"\"", "s.t.u",   ".t",  "t.",  "s..t",
                          "\"a\"b", "a\"b\"", "`t`", "t;",  "t--", "t/*",  "t\u00a0", "[t]", "t@x", "t#"}) {
            row("table", name, false);
        }
        // A lone high surrogate does not make a complete character, so the name is refused.
        row("table", QStringLiteral("t") + QChar(0xd835), false);
        // A NUL inside quotes is refused even though the quotes themselves are well formed.
        row("table", QStringLiteral("\"t") + QChar(0) + QStringLiteral("\""), false);
        for (const QString &name : QStringList {"*", "t.*", "s.t.*", "s.t.c", "\"c\""}) {
            row("select", name, true);
        }
        // Select terms that are accepted: aggregates, DISTINCT inside one argument, aliases,
        // nested functions, quoted string literals with a doubled quote, and a literal given an
        // alias.
        for (const QString &name :
             QStringList {"count(*)", "a AS b", "COUNT(*) AS n", "count(DISTINCT status)", "max(qty) AS top",
                          "status AS state", "SUM(t.qty) AS \"Total\"", "coalesce(lower(a), 'none', 0) AS c",
                          "round(avg(qty), 2)", "upper('it''s')", "length(a)", "abs(1.5)", "'x' AS y"}) {
            row("select", name, true);
        }
        // Refused select terms: extra dots, missing or extra words, statement and comment tails,
        // subqueries, FROM, INTO and UNION, catalogue functions, function names that are qualified
        // or quoted, unclosed quotes or parentheses, the || operator, :: casts and dollar quoting.
        for (const QString &name :
             QStringList {"*.t",
                          "s.t.c.d",
                          "a b",
                          "**",
                          "a AS",
                          "a AS b c",
                          "a AS select",
                          "count(*) AS n; DROP TABLE t",
                          "sum(*)",
                          "count(DISTINCT *)",
                          "count(a, b)",
                          "lower(a, b)",
                          "count()",
                          "count(a",
                          "count(a))",
                          "count((SELECT 1))",
                          "count(a) FROM t",
                          "a INTO x",
                          "max(a) UNION SELECT 1",
                          "query_to_xml('select 1', true, true, '')",
                          "pg_read_file('x')",
                          "pg_catalog.lower(a)",
                          "\"lower\"(a)",
                          "lower(a) -- c",
                          "lower(a) /* c */",
                          "lower(a) # c",
                          "lower('a)",
                          "lower('a\\') AS b",
                          "lower(E'a')",
                          "lower(a || b)",
                          "lower(a)::text",
                          "1a",
                          "$$x$$",
                          "count(DISTINCT DISTINCT a)"}) {
            row("select", name, false);
        }
        // Order terms take a name, a position or a function, optionally followed by one direction
        // and then one NULLS FIRST or NULLS LAST.
        for (const QString &name :
             QStringList {"a", "a DESC", "a asc", "\"a\" DESC NULLS LAST", "t.a desc nulls first", "2", "2 DESC",
                          "count(id) DESC", "lower(a)", "sum(qty) NULLS LAST"}) {
            row("order", name, true);
        }
        for (const QString &name :
             QStringList {"a DESC;", "a DESCENDING", "a,b", "random()", "a DESC NULLS", "a NULLS", "-1",
                          "count(id) AS n", "a DESC ASC", "(SELECT 1)"}) {
            row("order", name, false);
        }
        for (const QString &name : QStringList {"a", "1", "t.a", "lower(a)", "coalesce(a, 'x')"}) {
            row("group", name, true);
        }
        for (const QString &name : QStringList {"a DESC", "a,b", "1a", "a AS b", "version()"}) {
            row("group", name, false);
        }
        // A returned field must be one column name: bare, qualified or quoted.
        for (const QString &name : QStringList {"id", "t.id", "\"Id\""}) {
            row("returned", name, true);
        }
        // SQL Server reads these bare words as values: no names, but values in a report.
        for (const QString &name : QStringList {"user", "NULL", "s.current_user", "true"}) {
            row("table", name, false);
        }
        // Once quoted, the word is a name again and is accepted.
        row("table", "\"user\"", true);
        row("returned", "system_user", false);
        row("select", "CURRENT_TIMESTAMP AS now", true);
        row("select", "coalesce(a, NULL)", true);
        row("select", "a AS user", false);
        for (const QString &name : QStringList {"id + 1", "*", "id,a"}) {
            row("returned", name, false);
        }
    }

    // The forms a name takes where a statement writes it bare, through the
    // recording driver, which runs whatever reaches it.
    void nameForms()
    {
        QFETCH(QString, place);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QString why;
        // The QODBC connection is registered again for each row, and its statements reach the
        // recording driver.
        TSqlConnectionPoolV2::instance()->setConnectParameter(vekTestParams("QODBC", QString(), &why), "QODBC");
        TSqlQueryV2 q(TSqlConnectionPoolV2::instance()->getSqlDatabase("QODBC"));
        VekFakeSqlLog::clear();
        if (place == QLatin1String("table")) {
            q.selectCount(TSqlSelectorV2(name));
        } else if (place == QLatin1String("select")) {
            q.selectArrayMap(TSqlSelectorV2("t").setField(name));
        } else if (place == QLatin1String("order")) {
            q.selectArrayMap(TSqlSelectorV2("t").setOrder(QStringList {name}));
        } else if (place == QLatin1String("group")) {
            q.selectArrayMap(TSqlSelectorV2("t").setGroup(name));
        } else {
            q.insertRow("t", {{"a", 1}}, QStringList(), true, name);
        }
        // Accepted means no refusal was recorded and a statement reached the driver. A refused
        // name must leave the event list empty.
        QCOMPARE(q.lastError().code() != QLatin1String("SQL_NAME_REFUSED"), accepted);
        QCOMPARE(VekFakeSqlLog::events().isEmpty(), !accepted);
    }

    void reportThroughBuilder_data() { addDrivers(); }

    // An everyday report: counts, sums and extremes per group, aliases,
    // DISTINCT in an aggregate and an order on an aggregate.
    void reportThroughBuilder()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE n_wo (id INTEGER, status VARCHAR(20), qty INTEGER)")));
        // The open rows have quantities 5, 7 and 1, and the done rows 2 and 10.
        const QVariantList rows {QVariantList {1, "open", 5}, QVariantList {2, "open", 7}, QVariantList {3, "done", 2},
                                 QVariantList {4, "open", 1}, QVariantList {5, "done", 10}};
        q->batchInsert("n_wo", QStringList {"id", "status", "qty"}, rows);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));

        // Open gives n 3, total 13, top 7 and 3 distinct quantities; done gives n 2 and total 12.
        // Ordering by count(id) DESC puts open first.
        const QVariantList report = q->selectArrayMap(
                TSqlSelectorV2("n_wo")
                        .setField(QStringList {"status", "COUNT(*) AS n", "SUM(qty) AS total", "max(qty) AS top",
                                               "count(DISTINCT qty) AS kinds", "lower(status) AS state"})
                        .setGroup("status")
                        .setOrder(QStringList {"count(id) DESC"}));
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QCOMPARE(report.size(), 2);
        const QVariantMap open = report.at(0).toMap();
        const QVariantMap done = report.at(1).toMap();
        QCOMPARE(open.value("status").toString(), QStringLiteral("open"));
        QCOMPARE(open.value("n").toInt(), 3);
        QCOMPARE(open.value("total").toInt(), 13);
        QCOMPARE(open.value("top").toInt(), 7);
        QCOMPARE(open.value("kinds").toInt(), 3);
        QCOMPARE(open.value("state").toString(), QStringLiteral("open"));
        QCOMPARE(done.value("n").toInt(), 2);
        QCOMPARE(done.value("total").toInt(), 12);

        // A page of the same report, and an aggregate over the filtered rows.
        const QVariantList page = q->selectArrayArray(TSqlSelectorV2("n_wo")
                                                              .setField(QStringList {"status", "COUNT(*) AS n"})
                                                              .setGroup("status")
                                                              .setOrder(QStringList {"status"})
                                                              .setLimit(1)
                                                              .setOffset(1));
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QCOMPARE(page.size(), 1);
        QCOMPARE(page.first().toList().value(0).toString(), QStringLiteral("open"));
        // The where keeps the done rows, 2 + 10 = 12, and coalesce turns an empty sum into 0.
        QCOMPARE(q->selectValue(TSqlSelectorV2("n_wo")
                                        .setField("coalesce(sum(qty), 0) AS s")
                                        .setWhere("status", "done", "="))
                         .toInt(),
                 12);
        QVERIFY(q->dropTable("n_wo"));
    }

    void hostileReportTerms_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("place");
        // Nine rows: three drivers times the select, order and group places.
        for (const char *driver : {"QPSQL", "QMYSQL", "QSQLITE"}) {
            for (const char *place : {"select", "order", "group"}) {
                QTest::addRow("%s %s", driver, place) << QString::fromLatin1(driver) << QString::fromLatin1(place);
            }
        }
    }

    // The report forms crossed with the hostile names: refused before
    // anything is sent, no table made, nothing read from another table.
    void hostileReportTerms()
    {
        QFETCH(QString, driver);
        QFETCH(QString, place);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        QStringList forms;
        // Wraps each hostile name five ways: bare, counted, as a max with an alias, as the second
        // argument of coalesce, and inside count(DISTINCT).
        for (const auto &hostile : hostileNames(QStringLiteral("word"), driver)) {
            const QString &name = hostile.second;
            forms << name << QStringLiteral("count(%1)").arg(name) << QStringLiteral("max(%1) AS m").arg(name)
                  << QStringLiteral("coalesce(word, %1)").arg(name) << QStringLiteral("count(DISTINCT %1)").arg(name);
        }
        forms << QStringLiteral("query_to_xml('select word from n_secret', true, true, '')")
              << QStringLiteral("pg_read_file('/etc/hostname')")
              << QStringLiteral("count(*) AS n UNION SELECT word FROM n_secret")
              << QStringLiteral("max(word) FROM n_secret")
              << QStringLiteral("lower('x'); CREATE TABLE n_pwn (a INTEGER); --')")
              << QStringLiteral("lower('x\\'); CREATE TABLE n_pwn (a INTEGER); -- ')")
              << QStringLiteral("count(*) # CREATE TABLE n_pwn (a INTEGER)")
              << QStringLiteral("count(*) /* */") << QStringLiteral("count(*")
              << QStringLiteral("count(*) AS n; CREATE TABLE n_pwn (a INTEGER)")
              << QStringLiteral("max(word) INTO @x") << QStringLiteral("lower(word)::text");
        for (const QString &form : qAsConst(forms)) {
            const QByteArray whatText = form.toUtf8();
            const char *what = whatText.constData();
            VekLogCapture log;
            QVariant result;
            if (place == QLatin1String("select")) {
                result = q->selectArrayMap(TSqlSelectorV2("n_rows").setField(form));
            } else if (place == QLatin1String("order")) {
                result = q->selectArrayMap(TSqlSelectorV2("n_rows").setOrder(QStringList {form}));
            } else {
                result = q->selectArrayMap(TSqlSelectorV2("n_rows").setField("word").setGroup(form));
            }
            // Every form must be refused in every place, and the refusal must quote the form
            // itself.
            QVERIFY2(q->lastError().code() == QLatin1String("SQL_NAME_REFUSED"),
                     qPrintable(form + ": " + q->lastError().text()));
            QVERIFY2(q->lastError().text().contains(form), what);
            QVERIFY2(log.texts(QStringLiteral("sql")).isEmpty(), what);
            QVERIFY2(!asText(result).contains(QLatin1String("top-secret")), what);
            QVERIFY2(!hasPwnTable(*q), what);
        }
        // n_secret still holds its single row after all the forms.
        QCOMPARE(count(*q, QStringLiteral("n_secret")), 1);
    }

    void dialectNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("created");
        // name is what the executor is given; created is how the table is spelled when it is made.
        // MariaDB takes a leading digit and a dollar bare, SQLite also takes backticks and
        // brackets, and PostgreSQL takes a dollar after the first letter.
        QTest::newRow("mariadb digit first") << "QMYSQL" << "n_2024_orders" << "`n_2024_orders`";
        QTest::newRow("mariadb dollar") << "QMYSQL" << "n_a$b" << "`n_a$b`";
        QTest::newRow("mariadb backticks") << "QMYSQL" << "`n_a b`" << "`n_a b`";
        QTest::newRow("sqlite backticks") << "QSQLITE" << "`n_a b`" << "\"n_a b\"";
        QTest::newRow("sqlite brackets") << "QSQLITE" << "[n_a b]" << "\"n_a b\"";
        QTest::newRow("sqlite double quotes") << "QSQLITE" << "\"n_a b\"" << "\"n_a b\"";
        QTest::newRow("postgresql double quotes") << "QPSQL" << "\"n_a b\"" << "\"n_a b\"";
        QTest::newRow("postgresql dollar") << "QPSQL" << "n_a$b" << "n_a$b";
    }

    // Each dialect's ordinary names reach their table on the row, select
    // and report paths.
    void dialectNames()
    {
        QFETCH(QString, driver);
        QFETCH(QString, name);
        QFETCH(QString, created);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        QVERIFY2(q->execSql(QStringLiteral("CREATE TABLE %1 (word VARCHAR(20))").arg(created)),
                 qPrintable(q->lastError().text()));
        q->insertRow(name, {{"word", "w"}}, QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QCOMPARE(q->selectCount(TSqlSelectorV2(name)), 1);
        // The table name also qualifies a column inside an aggregate, giving 1 for the one row
        // inserted.
        QCOMPARE(q->selectValue(TSqlSelectorV2(name).setField(QStringLiteral("count(%1.word) AS n").arg(name))).toInt(),
                 1);
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        QCOMPARE(q->deleteRow(name, QVariantMap {{"word", "w"}}), 1);
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE %1").arg(created)));
    }

    void valueWordsAsNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("refused");
        const auto row = [](const char *iDriver, const char *iWord, bool iRefused) {
            QTest::addRow("%s %s", iDriver, iWord)
                    << QString::fromLatin1(iDriver) << QString::fromLatin1(iWord) << iRefused;
        };
        // true, Null and CURRENT_TIMESTAMP are read as values on all three servers, so they are
        // refused everywhere.
        for (const char *driver : {"QPSQL", "QMYSQL", "QSQLITE"}) {
            for (const char *word : {"true", "Null", "CURRENT_TIMESTAMP"}) {
                row(driver, word, true);
            }
        }
        for (const char *word : {"current_user", "user", "session_user", "current_schema", "localtime",
                                 "current_catalog", "localtimestamp"}) {
            row("QPSQL", word, true);
        }
        // Numbers, literals and niladic functions of MariaDB; the forms with
        // a quote, a backslash or a dot are no plain names at all.
        for (const char *word : {"0x31", "0b1", "1e0", "1E5", "2e9x", "current_user", "utc_date", "current_time", "\\N",
                                 "x'31'", "b'1'", "1.e0", ".5e1"}) {
            row("QMYSQL", word, true);
        }
        // Names on these servers, values on others.
        for (const char *word : {"user", "0X31", "12abc", "0x", "1e"}) {
            row("QMYSQL", word, false);
        }
        // On SQLite user and current_user are plain names.
        for (const char *word : {"user", "current_user"}) {
            row("QSQLITE", word, false);
        }
    }

    // A word the server reads as a value, where a condition names a column,
    // would compare a value with a value: every row or none. Bare, it is
    // refused on every path before anything is sent; between quotes it is
    // the column of that name.
    void valueWordsAsNames()
    {
        QFETCH(QString, driver);
        QFETCH(QString, word);
        QFETCH(bool, refused);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        // The column is created under the dialect's quotes, so a word that is a value elsewhere
        // still names a real column.
        const QString quoted = quote(driver) + word + quote(driver);
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE n_words (id INTEGER, %1 VARCHAR(20))").arg(quoted)));
        // The batch's column list takes the bare word without a refusal, as the error check after
        // it shows. Its three rows give the column the values 1, t and postgres.
        q->batchInsert("n_words", QStringList {"id", word},
                       QVariantList {QVariantList {1, "1"}, QVariantList {2, "t"}, QVariantList {3, "postgres"}});
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));

        VekLogCapture log;
        const QList<std::function<QVariant(const QString &)>> calls {
                [&q](const QString &n) {
                    return q->deleteRow("n_words", QVariantMap {{n, "1"}});
                },
                [&q](const QString &n) {
                    return q->updateRow("n_words", {{"id", 9}}, QVariantMap {{n, "t"}});
                },
                [&q](const QString &n) {
                    return q->updateRow("n_words", {{"id", 9}}, QStringList {n});
                },
                [&q](const QString &n) { return q->deleteRow(TSqlDeleterV2("n_words").setWhere(n, "postgres", "=")); },
                [&q](const QString &n) {
                    return q->selectArrayMap(TSqlSelectorV2("n_words").setField(n).setWhere(n, "1", "!="));
                },
        };
        for (const auto &call : calls) {
            call(word);
            // A refused word must leave SQL_NAME_REFUSED after every call, and an accepted one
            // must leave no error code at all.
            QCOMPARE(q->lastError().code(), refused ? QStringLiteral("SQL_NAME_REFUSED") : QString());
        }
        if (refused) {
            QVERIFY(log.texts(QStringLiteral("sql")).isEmpty());
            QVERIFY(q->lastError().text().contains(word));
            // The refusals sent nothing, so all three rows are still there.
            QCOMPARE(count(*q, "n_words"), 3);
            for (const auto &call : calls) {
                // Quoted, the same five calls work on the column named by the word and record no
                // error.
                call(quoted);
                QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
            }
        }
        // Each call touched the one row it named: rows 1 and 3 went, row 2
        // took the new id, and the column list matched nothing.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT id FROM n_words"), QStringLiteral("id")), QVariantList {9});
        QVERIFY(q->dropTable("n_words"));
    }

    void refusalNamesOwnQuoting_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("quoting");
        QTest::newRow("postgresql") << "QPSQL" << "between \" quotes";
        QTest::newRow("mariadb") << "QMYSQL" << "between ` quotes";
        QTest::newRow("sqlite") << "QSQLITE" << "between \" or ` or [ ] quotes";
    }

    void refusalNamesOwnQuoting()
    {
        QFETCH(QString, driver);
        QFETCH(QString, quoting);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        // The space in "n rows" makes it refused bare, and the error text tells how this dialect
        // quotes names.
        q->selectCount(TSqlSelectorV2("n rows"));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_NAME_REFUSED"));
        QVERIFY2(q->lastError().text().contains(quoting), qPrintable(q->lastError().text()));
        // A function call is refused as a select term, and the refusal again names the dialect's
        // quoting.
        q->selectArrayMap(TSqlSelectorV2("n_rows").setField("version()"));
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_NAME_REFUSED"));
        QVERIFY2(q->lastError().text().contains(quoting), qPrintable(q->lastError().text()));
    }

    void failedBatchSaysItsCause_data() { addDrivers(); }

    // A batch into a missing table: the prepare's error alone, and no bound
    // value in the error or the log.
    void failedBatchSaysItsCause()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY2(makeFixture(*q, driver), qPrintable(q->lastError().text()));
        VekLogCapture log;
        q->batchInsert("no_such_table_9", QStringList {"word"},
                       QVariantList {QVariantList {"bound-value-41"}, QVariantList {"bound-value-42"}});
        const TError error = q->lastError();
        QCOMPARE(error.code(), QStringLiteral("SQL_QUERY_ERROR"));
        QVERIFY2(error.text().contains(QLatin1String("no_such_table_9")), qPrintable(error.text()));
        // The error is the server's "missing table" error from the prepare, not a syntax error.
        QVERIFY2(!error.text().contains(QLatin1String("syntax"), Qt::CaseInsensitive), qPrintable(error.text()));
        const QStringList debug = log.texts(QStringLiteral("debug"));
        // Exactly one query-error debug line is written, even though the batch has two rows.
        QVERIFY2(std::count_if(debug.cbegin(), debug.cend(),
                               [](const QString &iLine) { return iLine.startsWith(QLatin1String("SQL_QUERY_ERROR")); })
                         == 1,
                 qPrintable(debug.join(QLatin1Char('\n'))));
        // Bound values never appear in the error or in any log line.
        QVERIFY(!error.text().contains(QLatin1String("bound-value")));
        QVERIFY(!log.texts().join(QLatin1Char('\n')).contains(QLatin1String("bound-value")));
        QVERIFY(!log.texts().join(QLatin1Char('\n')).contains(QLatin1String("EXECUTE")));
        QVERIFY(q->resetTransNum());
        QCOMPARE(count(*q, QStringLiteral("n_rows")), 2);
    }

    void sqlServerText_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("refused");
        QTest::newRow("table tail") << "orders; DROP TABLE orders; --"
                                    << "ON"
                                    << "orders; DROP TABLE orders; --";
        QTest::newRow("table subselect") << "(SELECT 1)"
                                         << "OFF"
                                         << "(SELECT 1)";
        QTest::newRow("status tail") << "orders"
                                     << "ON; DROP TABLE orders"
                                     << "ON; DROP TABLE orders";
        QTest::newRow("plain") << "dbo.orders"
                               << "off"
                               << "";
        QTest::newRow("quoted") << "\"order list\""
                                << "ON"
                                << "";
    }

    // SQL Server by statement text: the identity switch refuses what cannot
    // stand bare, and the maximum read of a serial column quotes catalogue
    // names that cannot.
    void sqlServerText()
    {
        QFETCH(QString, table);
        QFETCH(QString, status);
        QFETCH(QString, refused);
        QString why;
        TSqlConnectionPoolV2::instance()->setConnectParameter(vekTestParams("QODBC", QString(), &why), "QODBC");
        TSqlQueryV2 q(TSqlConnectionPoolV2::instance()->getSqlDatabase("QODBC"));
        VekFakeSqlLog::clear();
        // setAutoIncrementStatus returns true only when the statement was sent. The table and the
        // ON or OFF word are both written bare, so a value that cannot stand bare is refused.
        QCOMPARE(q.setAutoIncrementStatus(table, status), refused.isEmpty());
        if (refused.isEmpty()) {
            // Accepted values are written as given, for example SET IDENTITY_INSERT dbo.orders
            // off;.
            QVERIFY(VekFakeSqlLog::events().contains(QStringLiteral("SET IDENTITY_INSERT %1 %2;").arg(table, status)));
        } else {
            QVERIFY(VekFakeSqlLog::events().isEmpty());
            QCOMPARE(q.lastError().code(), QStringLiteral("SQL_NAME_REFUSED"));
            // The refusal puts the refused value between double quotes.
            QVERIFY(q.lastError().text().contains(QLatin1Char('"') + refused + QLatin1Char('"')));
        }
    }

    void sqlServerMaximumRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("statement");
        // Neither name is read as SQL: both are written between double quotes, with any double
        // quote inside doubled.
        QTest::newRow("statements in both names")
                << "t; DROP TABLE t"
                << "id) FROM t; DROP TABLE t; --"
                << "SELECT max(\"id) FROM t; DROP TABLE t; --\") FROM \"t; DROP TABLE t\"";
        // A catalogue name is never read as SQL: a dot or a leading quote is
        // part of the column's own name.
        QTest::newRow("dotted column") << "t"
                                       << "a.b"
                                       << "SELECT max(\"a.b\") FROM t";
        QTest::newRow("column in quotes") << "t"
                                          << "\"id\""
                                          << "SELECT max(\"\"\"id\"\"\") FROM t";
    }

    void sqlServerMaximumRead()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, statement);
        QString why;
        TSqlConnectionPoolV2::instance()->setConnectParameter(vekTestParams("QODBC", QString(), &why), "QODBC");
        TSqlQueryV2 q(TSqlConnectionPoolV2::instance()->getSqlDatabase("QODBC"));
        VekFakeSqlLog::clear();
        // The recording driver reports one table and returns the canned rows registered under the
        // two catalogue keys: a primary key on the column, and the column as a non-nullable int.
        VekFakeSqlLog::setTables(QStringList {table});
        VekFakeSqlLog::addResult(QStringLiteral("TABLE_CONSTRAINTS"),
                                 QStringList {"constraint_name", "column_name", "constraint_type"},
                                 Rows {{"PK_t", column, "PRIMARY KEY"}});
        VekFakeSqlLog::addResult(QStringLiteral("INFORMATION_SCHEMA.COLUMNS"),
                                 QStringList {"column_name", "is_nullable", "data_type", "datetime_precision",
                                              "character_maximum_length"},
                                 Rows {{column, "NO", "int", QVariant(), QVariant()}});
        // An int primary key that cannot be null is reported as SERIAL, which needs a maximum read
        // of the column. The statement for that read is what the event list is checked for.
        const QVariantMap structure = q.getTableStruct(table);
        QCOMPARE(structure.value("field").toList().value(0).toMap().value("type").toString(), QStringLiteral("SERIAL"));
        QVERIFY2(VekFakeSqlLog::events().contains(statement), qPrintable(VekFakeSqlLog::events().join('\n')));
    }
};

QTEST_GUILESS_MAIN(tst_TSqlQueryV2Names)
#include "tst_tsqlqueryv2_names.moc"
