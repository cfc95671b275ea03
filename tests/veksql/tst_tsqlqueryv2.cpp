/*
 * Tests how the TSqlQueryV2 executor counts transaction levels, piles up errors, loses and regains
 * server sessions, fails to open, probes connections, closes, and logs its own construction. Each
 * test gets an executor from VEK_TEST_QUERY, given a driver name and the temporary directory.
 * Statements that reach the recording driver are read back from VekFakeSqlLog, and log lines are
 * read back by category ("debug", "error", "sql") through VekLogCapture. The server tests run on
 * PostgreSQL and MariaDB, create their own tables, and drop them at the end.
 */
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Connection, transactions and error recording of the executor.
class tst_TSqlQueryV2 : public QObject
{
    Q_OBJECT

private:
    // Holds the directory whose path every VEK_TEST_QUERY call receives; initTestCase fails the
    // whole run if it could not be made.
    QTemporaryDir tempDir;

private Q_SLOTS:
    void initTestCase()
    {
        // The driver names used below, QODBC among them, must be registered before any executor
        // opens a connection; that is why this runs first.
        VekFakeSqlDriver::registerDrivers();
        // VEKFAKE is registered under a name the executor treats as no known dialect, which the
        // "other driver" row of isConnected relies on.
        QSqlDatabase::registerSqlDriver(QStringLiteral("VEKFAKE"), new QSqlDriverCreator<VekFakeSqlDriver>);
        // Creates the pool singleton once before any test asks it for a connection.
        TSqlConnectionPoolV2::instance();
        QVERIFY(tempDir.isValid());
    }

    // Runs before every test function, so statements recorded by the previous test never count in
    // the next one's event checks.
    void init() { VekFakeSqlLog::clear(); }

    void nestingCounts()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QODBC"), tempDir.path());
        VekLogCapture log;
        // Cleared again after the executor is made, so nothing sent while setting it up counts in
        // the BEGIN and COMMIT tallies below.
        VekFakeSqlLog::clear();

        QVERIFY(q->begin());
        QVERIFY(q->begin());
        // Two begins give depth 2, but only the first BEGIN reaches the driver. The first commit
        // returns the depth left (1) and sends nothing; the second returns 0 and sends the single
        // COMMIT.
        QCOMPARE(q->commit(), 1);
        QVERIFY(!VekFakeSqlLog::events().contains(QStringLiteral("COMMIT")));
        QCOMPARE(q->commit(), 0);
        QCOMPARE(VekFakeSqlLog::events().count(QStringLiteral("BEGIN")), 1);
        QCOMPARE(VekFakeSqlLog::events().count(QStringLiteral("COMMIT")), 1);

        // A nested rollback only counts down; the outermost commit commits.
        VekFakeSqlLog::clear();
        QVERIFY(q->begin());
        QVERIFY(q->begin());
        // At depth 2 the rollback only drops to depth 1 and returns 1. The later commit at depth 1
        // commits everything, so the inner rollback undoes none of the work.
        QCOMPARE(q->rollback(), 1);
        QVERIFY(!VekFakeSqlLog::events().contains(QStringLiteral("ROLLBACK")));
        QCOMPARE(q->commit(), 0);
        QCOMPARE(VekFakeSqlLog::events().count(QStringLiteral("COMMIT")), 1);

        // Outermost, and with nothing open: the driver is called all the same.
        VekFakeSqlLog::clear();
        log.clear();
        // With no level open, each call still reaches the driver and writes its debug line,
        // returns 0 rather than a negative depth, and records no error.
        QCOMPARE(q->rollback(), 0);
        QCOMPARE(q->commit(), 0);
        QCOMPARE(VekFakeSqlLog::events(), (QStringList {"ROLLBACK", "COMMIT"}));
        QCOMPARE(log.texts(QStringLiteral("debug")), (QStringList {"Rollback Transaction", "Commit Transaction"}));
        QVERIFY(!q->lastError().isValid());

        // resetTransNum abandons every level at once, without a log line.
        VekFakeSqlLog::clear();
        log.clear();
        QVERIFY(q->begin());
        QVERIFY(q->begin());
        QVERIFY(q->begin());
        // With three levels open, the first call returns false and the second true. Only one
        // ROLLBACK reaches the driver in all, and the commit afterwards returns 0, which shows the
        // count is back at zero.
        QCOMPARE(q->resetTransNum(), false);
        QVERIFY(q->resetTransNum());
        QCOMPARE(VekFakeSqlLog::events().count(QStringLiteral("ROLLBACK")), 1);
        QVERIFY(!log.texts(QStringLiteral("debug")).contains(QStringLiteral("Rollback Transaction")));
        QCOMPARE(q->commit(), 0);
    }

    // Runs on the two servers that really hold transactions, where visibility to another session
    // can be checked.
    void outermostCommitOnServer_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
    }

    void outermostCommitOnServer()
    {
        QFETCH(QString, driver);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS tx_nest")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE tx_nest (a INTEGER)")));

        // An observer on a connection of its own sees nothing before the outermost commit.
        QSqlDatabase observerDb = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("observer_") + driver);
        // The clone is a separate session, so it sees only committed rows. The executor's own
        // connection would also see its uncommitted ones.
        QVERIFY(observerDb.open());
        // Gives -1 if the count query returns no row, so a failed query cannot pass for a count of
        // 0.
        auto seen = [&observerDb] {
            QSqlQuery query(observerDb);
            query.exec(QStringLiteral("SELECT COUNT(*) FROM tx_nest"));
            return query.next() ? query.value(0).toInt() : -1;
        };

        QVERIFY(q->begin());
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO tx_nest VALUES (1)")));
        QVERIFY(q->begin());
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO tx_nest VALUES (2)")));
        // Rows 1 and 2 both stay in the one open server transaction. The inner rollback removes
        // neither, and the observer sees 0 until the commit at depth 1 makes both visible.
        QCOMPARE(q->rollback(), 1);
        QCOMPARE(seen(), 0);
        QCOMPARE(q->commit(), 0);
        QCOMPARE(seen(), 2);

        // The outermost rollback undoes everything of its transaction.
        QVERIFY(q->begin());
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO tx_nest VALUES (3)")));
        // Row 3 was inserted at depth 1, so this rollback is the outermost one and really discards
        // it, leaving the committed 2.
        QCOMPARE(q->rollback(), 0);
        QCOMPARE(seen(), 2);

        // Qt requires every QSqlDatabase handle to a connection to be released before
        // removeDatabase; otherwise it warns that the connection is still in use.
        observerDb.close();
        observerDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("observer_") + driver);
        q->execSql(QStringLiteral("DROP TABLE tx_nest"));
    }

    void errorPiling()
    {
        // SQLite holds no tables here, so every select below fails on the server with a query
        // error.
        VEK_TEST_QUERY(q, QStringLiteral("QSQLITE"), tempDir.path());
        VekLogCapture log;
        QVERIFY(q->begin());
        QVERIFY(!q->execSql(QStringLiteral("SELECT * FROM missing_table")));
        QVERIFY(!q->execSql(QStringLiteral("SELECT * FROM missing_table")));
        QVERIFY(!q->execSql(QStringLiteral("SELECT * FROM other_missing")));
        const QStringList lines = log.texts(QStringLiteral("debug")).filter(QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(lines.size(), 3);
        // The debug line puts the error's type in brackets after the code; type 2 is the one
        // reported for query errors.
        QVERIFY2(lines.first().startsWith(QLatin1String("SQL_QUERY_ERROR[2]:")), qPrintable(lines.first()));

        const TError error = q->lastError();
        QCOMPARE(error.code(), QStringLiteral("SQL_QUERY_ERROR"));
        QCOMPARE(error.type(), QString(QChar(2)));
        // Three failures, two of them the same, leave two newline-ended lines in the record: the
        // second failure on missing_table adds nothing new.
        QCOMPARE(error.text().count(QLatin1Char('\n')), 2);
        QVERIFY(error.text().endsWith(QLatin1Char('\n')));
        QVERIFY(error.text().contains(QLatin1String("missing_table")));
        QVERIFY(error.text().contains(QLatin1String("other_missing")));
        QCOMPARE(q->errorString(), error.text());

        // Forgotten errors are recorded again.
        q->clearError();
        QVERIFY(!q->lastError().isValid());
        q->execSql(QStringLiteral("SELECT * FROM other_missing"));
        QCOMPARE(q->lastError().text().count(QLatin1Char('\n')), 1);

        // The outermost commit logs the collected text as an error.
        log.clear();
        // At the outermost commit the whole collected text goes to the error log as one line, and
        // the record stays readable after the commit.
        QCOMPARE(q->commit(), 0);
        QCOMPARE(log.texts(QStringLiteral("error")), QStringList {q->lastError().text()});
        // The next outermost begin starts clean.
        QVERIFY(q->begin());
        QVERIFY(!q->lastError().isValid());
        q->commit();
    }

    void refusedCommitIsReported()
    {
        // Needs PostgreSQL, which marks a transaction failed after any statement error and answers
        // its COMMIT with a rollback.
        VEK_TEST_QUERY(q, QStringLiteral("QPSQL"), tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS tx_refused")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE tx_refused (a INTEGER)")));
        QVERIFY(q->begin());
        QVERIFY(q->execSql(QStringLiteral("INSERT INTO tx_refused VALUES (1)")));
        QVERIFY(!q->execSql(QStringLiteral("INSERT INTO tx_refused VALUES ('x')")));
        // The server turns the commit of a failed transaction into a rollback:
        // the first insert is lost, and the record says the commit failed.
        const QString before = q->lastError().text();
        QCOMPARE(q->commit(), 0);
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        // The commit's own failure is added to the text already recorded, so the text only grows.
        QVERIFY2(q->lastError().text().size() > before.size(), qPrintable(q->lastError().text()));
        // Outside any transaction the successful select leaves no error record behind, as the
        // check after it confirms.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM tx_refused"), QVariantMap()).toInt(), 0);
        QVERIFY(!q->lastError().isValid());
        q->execSql(QStringLiteral("DROP TABLE tx_refused"));
    }

    // Makes six rows: two servers, each crossed with the three calls that may notice the lost
    // session first. The session column gives the statement that reads the server's id for the
    // current session, and %1 in end takes that id.
    void lostSessionCostsOneCall_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("noticer"); // the call that meets the lost session first
        const auto rows
                = [](const char *iName, const char *iDriver, const char *iKey, const char *iSession, const char *iEnd) {
                      for (const char *noticer : {"insert", "select", "another executor"}) {
                          QTest::addRow("%s, %s", iName, noticer) << iDriver << iKey << iSession << iEnd << noticer;
                      }
                  };
        rows("postgresql", "QPSQL", "id SERIAL", "SELECT pg_backend_pid()", "SELECT pg_terminate_backend(%1)");
        rows("mariadb", "QMYSQL", "id INTEGER AUTO_INCREMENT PRIMARY KEY", "SELECT CONNECTION_ID()", "KILL %1");
    }

    // The server ends the session: inside a transaction the calls up to the
    // commit fail and say so, an insert, a select or another executor on the
    // same connection meeting the loss first. The next calls of every
    // executor on the connection run on a new session, which knows none of
    // the statements prepared on the old one: no call fails for them.
    void lostSessionCostsOneCall()
    {
        QFETCH(QString, driver);
        QFETCH(QString, key);
        QFETCH(QString, session);
        QFETCH(QString, end);
        QFETCH(QString, noticer);
        // Every QVERIFY returns early, and the qScopeGuard below still closes and removes the
        // second connection when that happens.
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS tx_lost")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE tx_lost (%1, a INTEGER)").arg(key)));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(q->sqlDatabase(), QStringLiteral("ender_") + driver);
        QVERIFY(other.open());
        const auto drop = qScopeGuard([&other, &driver] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("ender_") + driver);
        });
        const QVariantMap row {{"a", 1}};
        // A second executor on the very same connection, so a loss noticed through one shows up
        // for the other.
        TSqlQueryV2 sharing(q->sqlDatabase());
        // Adds three rows per call: two through q, one of them asking for the generated id, and
        // one through sharing. Every call must leave no error behind.
        auto insertBoth = [&q, &sharing, &row] {
            QVERIFY(q->insertRow(QStringLiteral("tx_lost"), row, QStringList(), true, QStringLiteral("id")).isValid());
            QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
            q->insertRow(QStringLiteral("tx_lost"), row, QStringList());
            QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
            sharing.insertRow(QStringLiteral("tx_lost"), row, QStringList());
            QVERIFY2(!sharing.lastError().isValid(), qPrintable(sharing.lastError().text()));
        };
        insertBoth();
        // The "another executor" rows end the session outside any transaction, and there the
        // sharing executor's select must still return a value.
        const bool inTransaction = noticer != QLatin1String("another executor");
        if (inTransaction) {
            QVERIFY(q->begin());
            q->insertRow(QStringLiteral("tx_lost"), row, QStringList());
            QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        }
        // Read through q, so the id is that of q's own session and the kill below ends it.
        const QString id = q->selectValue(session, QVariantMap()).toString();
        QSqlQuery ending(other);
        QVERIFY2(ending.exec(end.arg(id)), qPrintable(ending.lastError().text()));
        if (noticer == QLatin1String("insert")) {
            q->insertRow(QStringLiteral("tx_lost"), row, QStringList(), true, QStringLiteral("id"));
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        } else if (noticer == QLatin1String("select")) {
            q->selectValue(QStringLiteral("SELECT COUNT(*) FROM tx_lost"), QVariantMap());
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        } else {
            // Outside a transaction, the lost session costs this call nothing it can see: the
            // select returns a valid value.
            QVERIFY(sharing.selectValue(QStringLiteral("SELECT COUNT(*) FROM tx_lost"), QVariantMap()).isValid());
        }
        if (inTransaction) {
            // Inside the transaction the commit still records a query error, because the work of
            // the killed session is gone.
            q->commit();
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        }

        for (int i = 0; i < 3; ++i) {
            insertBoth();
        }
        // Traces 12 as 3 rows from the first insertBoth plus 3 × 3 from the loop. The row inserted
        // inside the transaction, and any insert that met the lost session, are not counted.
        QCOMPARE(q->selectValue(QStringLiteral("SELECT COUNT(*) FROM tx_lost"), QVariantMap()).toInt(), 12);
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE tx_lost")));
    }

    // Makes four rows: two servers, each with the batch sent alone and inside a transaction.
    void sessionEndedInsideBatch_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("trigger"); // ends the session at the row a = 5
        QTest::addColumn<bool>("inTransaction");
        // Ending the session from a PostgreSQL trigger takes a function and then a trigger, two
        // statements; MariaDB does it in one trigger body.
        const QStringList postgres {
                "CREATE OR REPLACE FUNCTION tx_batch_end() RETURNS trigger AS $$ BEGIN IF NEW.a = 5 THEN "
                "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                "CREATE TRIGGER tx_batch_end BEFORE INSERT ON tx_batch FOR EACH ROW EXECUTE FUNCTION tx_batch_end()"};
        const QStringList mariadb {"CREATE TRIGGER tx_batch_end BEFORE INSERT ON tx_batch FOR EACH ROW "
                                   "BEGIN IF NEW.a = 5 THEN KILL CONNECTION_ID(); END IF; END"};
        for (const bool inTransaction : {false, true}) {
            const char *where = inTransaction ? "in a transaction" : "alone";
            QTest::addRow("postgresql, %s", where) << "QPSQL" << postgres << inTransaction;
            QTest::addRow("mariadb, %s", where) << "QMYSQL" << mariadb << inTransaction;
        }
    }

    // The server ends the session in the middle of a batch: none of the
    // batch's rows stay, the calls up to the caller's commit fail and say so,
    // and the next call runs on a new session.
    void sessionEndedInsideBatch()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, trigger);
        QFETCH(bool, inTransaction);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE IF EXISTS tx_batch")));
        QVERIFY(q->execSql(QStringLiteral("CREATE TABLE tx_batch (a INTEGER)")));
        for (const QString &statement : trigger) {
            // Each statement goes separately, because execSql is called once per list entry.
            QVERIFY2(q->execSql(statement), qPrintable(q->lastError().text()));
        }
        QVariantList rows;
        // Rows a = 1 to 8, each a one-value list that matches the single column named in
        // batchInsert.
        for (int a = 1; a <= 8; ++a) {
            rows.append(QVariant(QVariantList {a}));
        }
        if (inTransaction) {
            QVERIFY(q->begin());
            // Row 100 goes into the transaction before the batch, so it is lost with the session
            // as well.
            q->insertRow(QStringLiteral("tx_batch"), QVariantMap {{"a", 100}}, QStringList());
        }
        q->batchInsert(QStringLiteral("tx_batch"), QStringList {"a"}, rows);
        QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        if (inTransaction) {
            // Row 101 is sent after the loss; together with the commit it shows that calls up to
            // the caller's commit keep failing.
            q->insertRow(QStringLiteral("tx_batch"), QVariantMap {{"a", 101}}, QStringList());
            QCOMPARE(q->commit(), 0);
            QCOMPARE(q->lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        }
        q->insertRow(QStringLiteral("tx_batch"), QVariantMap {{"a", 200}}, QStringList());
        QVERIFY2(!q->lastError().isValid(), qPrintable(q->lastError().text()));
        // Only 200 remains: rows 1 to 4 of the batch, 100 and 101 all went with the ended session.
        QCOMPARE(q->selectArrayValue(QStringLiteral("SELECT a FROM tx_batch"), QStringLiteral("a")),
                 QVariantList {200});
        QVERIFY(q->execSql(QStringLiteral("DROP TABLE tx_batch")));
    }

    // A MariaDB connection whose options ask the client library to reconnect
    // by itself: after the server ends the session inside a transaction, the
    // calls up to the rollback fail instead of running on their own in a new
    // session, where the rollback would not reach them.
    void mariadbReconnectsBetweenTransactions()
    {
        QString why;
        // Fails with the reason from vekTestServerParams when no MariaDB server is configured.
        QVariantMap params = vekTestServerParams(QStringLiteral("QMYSQL"), &why);
        QVERIFY2(!params.isEmpty(), qPrintable(why));
        // Asks the client library to reconnect by itself after a lost connection.
        params.insert(QStringLiteral("database_options"), QStringLiteral("MYSQL_OPT_RECONNECT=1"));
        TSqlConnectionPoolV2 *pool = TSqlConnectionPoolV2::instance();
        pool->setConnectParameter(params, QStringLiteral("autoreconnect"));
        // Removes the pooled connection on every exit, including early returns from failed checks.
        const auto remove = qScopeGuard([pool] { pool->removeSqlDatabase(QStringLiteral("autoreconnect")); });
        TSqlQueryV2 q(pool->getSqlDatabase(QStringLiteral("autoreconnect")));
        QVERIFY(q.execSql(QStringLiteral("DROP TABLE IF EXISTS tx_auto")));
        QVERIFY(q.execSql(QStringLiteral("CREATE TABLE tx_auto (a INTEGER)")));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(q.sqlDatabase(), QStringLiteral("ender_auto"));
        QVERIFY(other.open());
        const auto drop = qScopeGuard([&other] {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("ender_auto"));
        });

        QVERIFY(q.begin());
        q.insertRow(QStringLiteral("tx_auto"), QVariantMap {{"a", 1}}, QStringList());
        const QString id = q.selectValue(QStringLiteral("SELECT CONNECTION_ID()"), QVariantMap()).toString();
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("KILL %1").arg(id)));
        // Rows 2 and 3 must fail, not be run on a quietly reconnected session outside the
        // transaction, where the rollback below could not undo them.
        for (int a = 2; a <= 3; ++a) {
            q.insertRow(QStringLiteral("tx_auto"), QVariantMap {{"a", a}}, QStringList());
            QCOMPARE(q.lastError().code(), QStringLiteral("SQL_QUERY_ERROR"));
        }
        QCOMPARE(q.rollback(), 0);
        // After the rollback the executor runs on a working session again, and only row 4 stays:
        // row 1 went with the killed session and rows 2 and 3 never ran.
        q.insertRow(QStringLiteral("tx_auto"), QVariantMap {{"a", 4}}, QStringList());
        QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
        QCOMPARE(q.selectArrayValue(QStringLiteral("SELECT a FROM tx_auto"), QStringLiteral("a")), QVariantList {4});
        QVERIFY(q.execSql(QStringLiteral("DROP TABLE tx_auto")));
    }

    void openFailure()
    {
        // Nothing listens on port 1 of the loopback.
        TSqlConnectionPoolV2::instance()->setConnectParameter(QVariantMap {{"database_host", "127.0.0.1:1"},
                                                                           {"database_name", "x"},
                                                                           {"database_user", "x"},
                                                                           {"database_options", "connect_timeout=2"}},
                                                              QStringLiteral("closedport"));
        // Connecting is deferred until the first call that needs the server; connect_timeout=2
        // bounds how long that call waits.
        TSqlQueryV2 q(TSqlConnectionPoolV2::instance()->getSqlDatabase(QStringLiteral("closedport")));
        VekLogCapture log;
        QVERIFY(!q.begin());
        QCOMPARE(q.lastError().code(), QStringLiteral("OPEN_DATABASE_FAILED"));
        QVERIFY(!q.lastError().text().isEmpty());
        // Type 1 marks an open failure, as against type 2 for query errors.
        QCOMPARE(q.lastError().type(), QString(QChar(1)));
        // The counter went back to 0: the next begin is an outermost one again.
        QVERIFY(!q.begin());
        // Each later call fails quietly with its empty value, 0 or invalid value, and the empty
        // "sql" log shows no statement was ever sent.
        QCOMPARE(q.commit(), 0);
        QVERIFY(q.selectArrayMap(QStringLiteral("SELECT 1"), QVariantMap()).isEmpty());
        QVERIFY(q.selectArrayData(QStringLiteral("SELECT 1"), QVariantMap()).isEmpty());
        QCOMPARE(q.updateRow(QStringLiteral("t"), QVariantMap {{"a", 1}}, QStringLiteral("a = 1")), 0);
        QCOMPARE(q.deleteRow(QStringLiteral("t"), QStringLiteral("a = 1")), 0);
        QVERIFY(!q.insertRow(QStringLiteral("t"), QVariantMap {{"a", 1}}, QStringList(), true, "id").isValid());
        QVERIFY(log.texts(QStringLiteral("sql")).isEmpty());
    }

    // Gives, per driver, whether isConnected is expected to report true and which probe statement,
    // if any, it sends. An empty probe means no statement reaches the recording driver.
    void isConnected_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("probe");
        QTest::newRow("sqlite") << "QSQLITE" << true << "";
        QTest::newRow("sql server") << "QODBC" << true << "SELECT GETDATE()";
        QTest::newRow("oracle") << "QOCI" << true << "SELECT count(1) FROM DUAL";
        QTest::newRow("other driver") << "VEKFAKE" << false << "";
        QTest::newRow("postgresql") << "QPSQL" << true << "";
        QTest::newRow("mariadb") << "QMYSQL" << true << "";
    }

    void isConnected()
    {
        QFETCH(QString, driver);
        QFETCH(bool, connected);
        QFETCH(QString, probe);
        VEK_TEST_QUERY(q, driver, tempDir.path());
        VekFakeSqlLog::clear();
        // For SQL Server and Oracle isConnected is answered by running the listed probe. VEKFAKE,
        // a driver of no known dialect, is reported as not connected without any statement.
        QCOMPARE(q->isConnected(), connected);
        QCOMPARE(VekFakeSqlLog::events(), probe.isEmpty() ? QStringList() : QStringList {probe});
    }

    void closeReleases()
    {
        VEK_TEST_QUERY(q, QStringLiteral("QODBC"), tempDir.path());
        const QString name = q->sqlDatabase().connectionName();
        VekLogCapture log;
        // A transaction left open at close must not reach whoever gets the connection next, so
        // close rolls it back: ROLLBACK is the only event.
        QVERIFY(q->begin());
        VekFakeSqlLog::clear();
        QVERIFY(q->close());
        QCOMPARE(VekFakeSqlLog::events(), QStringList {"ROLLBACK"});
        const QStringList closes = log.texts(QStringLiteral("debug")).filter(QStringLiteral("Close TSqlQueryV2"));
        // The address is written in lowercase hex with no padding, as QString::arg with base 16
        // produces.
        QCOMPARE(closes, QStringList {QStringLiteral("Close TSqlQueryV2 0x%1").arg(quintptr(q.get()), 0, 16)});
        // A second close returns false, because the executor no longer holds the connection.
        QVERIFY(!q->close());
        // A released connection goes to the next thread that asks.
        QCOMPARE(TSqlConnectionPoolV2::instance()->getSqlDatabase(QStringLiteral("QODBC")).connectionName(), name);
        TSqlConnectionPoolV2::instance()->releaseConnection(name);
        // Destroying the executor after close writes no second Close line, as the count of 1
        // checks.
        q.reset();
        QCOMPARE(log.texts(QStringLiteral("debug")).filter(QStringLiteral("Close TSqlQueryV2")).size(), 1);
    }

    void constructionLine()
    {
        VekLogCapture log;
        TSqlQueryV2 q;
        // Construction writes exactly one debug line, which holds the object's own address.
        QCOMPARE(log.texts(QStringLiteral("debug")),
                 QStringList {QStringLiteral("New TSqlQueryV2 0x%1").arg(quintptr(&q), 0, 16)});
        // The first line captured in any category is that same line, in lowercase hex.
        QVERIFY(QRegularExpression(QStringLiteral("^New TSqlQueryV2 0x[0-9a-f]+$"))
                        .match(log.texts().first())
                        .hasMatch());
        // A statement of only spaces is rejected without sending anything, and leaves no error
        // record.
        QVERIFY(!q.execSql(QStringLiteral("   ")));
        QVERIFY(!q.lastError().isValid());
    }
};

// Runs the tests under a QCoreApplication, without any GUI. The moc include is needed because the
// class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_TSqlQueryV2)
#include "tst_tsqlqueryv2.moc"
