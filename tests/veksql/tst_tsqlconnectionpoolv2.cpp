/*
 * Exercises the connection pool singleton. It covers how parameters given as JSON text, XML text
 * or a map become QSqlDatabase settings, and how base names are normalised. It also covers how
 * connections are handed out per thread, reused after release, closed after idling and removed,
 * and what is logged when opening fails. Most slots set parameters on a base with
 * setConnectParameter, take connections with getSqlDatabase and release them before
 * removeSqlDatabase, so the shared pool carries nothing over into the next slot. Connection names
 * have the form BASE/{uuid}, and several checks compare or sort them.
 */
#include "tlogger.h"
#include "tsqlconnectionpoolv2.h"
#include "tsqlqueryv2.h"
#include "vekfakesqldriver.h"
#include "vektestsql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

// Runs iWork on a thread of its own and waits for it.
void runInThread(const std::function<void()> &iWork)
{
    // wait() blocks until iWork has returned, so the locals it captures by reference stay valid,
    // and deleting the finished thread afterwards is fine.
    QThread *thread = QThread::create(iWork);
    thread->start();
    thread->wait();
    delete thread;
}

// Every line given to Qt's message output while a capture is installed.
QStringList *qtMessages = nullptr;

// Used only while qtMessages points at a live list; openFailureIsLogged puts the previous handler
// back before clearing the pointer, so no message can reach a null list.
void keepQtMessage(QtMsgType, const QMessageLogContext &, const QString &iMessage) { qtMessages->append(iMessage); }

} // namespace

// All slots share one pool instance and one temporary folder, so each slot gives its own SQLite
// file name and its own base name.
class tst_TSqlConnectionPoolV2 : public QObject
{
    Q_OBJECT

private:
    TSqlConnectionPoolV2 *pool = nullptr;
    QTemporaryDir tempDir;

    // The smallest map the pool accepts for SQLite. The file lies inside tempDir, so it is removed
    // together with the folder when the test ends.
    QVariantMap sqliteParams(const QString &iFile) const
    {
        return QVariantMap {{QStringLiteral("database_type"), QStringLiteral("QSQLITE")},
                            {QStringLiteral("database_name"), tempDir.filePath(iFile)}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fake drivers are registered before the pool is first asked, so the connections made
        // later can find them.
        VekFakeSqlDriver::registerDrivers();
        // The pool's idle timers live in the thread that asks first: this one.
        pool = TSqlConnectionPoolV2::instance();
        QVERIFY(tempDir.isValid());
    }

    void parameters_data()
    {
        // Each row gives the parameters as JSON text, XML text or a map, together with the
        // settings the pool must put on the QSqlDatabase; a port of -1 means no port was set.
        QTest::addColumn<QVariant>("params");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        // database_host is split at a colon, so "db1:5432" gives host db1 and port 5432.
        QTest::newRow("json host and port") << QVariant(
                QStringLiteral(R"({"database_type":"QOCI","database_host":"db1:5432","database_name":"mes"})"))
                                            << "QOCI"
                                            << "db1" << 5432 << "mes"
                                            << ""
                                            << "";
        // An empty part after the colon leaves the port unset at -1, while the host is still kept.
        QTest::newRow("colon without port")
                << QVariant(QStringLiteral(R"({"database_type":"QOCI","database_host":"db1:"})")) << "QOCI"
                << "db1" << -1 << ""
                << ""
                << "";
        QTest::newRow("port not a number")
                << QVariant(QStringLiteral(R"({"database_type":"QOCI","database_host":"db1:abc"})")) << "QOCI"
                << "db1" << -1 << ""
                << ""
                << "";
        QTest::newRow("port alone") << QVariant(QStringLiteral(R"({"database_type":"QOCI","database_host":":5432"})"))
                                    << "QOCI"
                                    << "" << 5432 << ""
                                    << ""
                                    << "";
        // Only the first two colon-separated parts are read, and a separate database_port key is
        // not used, so the 7 never appears.
        QTest::newRow("extra part ignored, port key ignored") << QVariant(
                QStringLiteral(R"({"database_type":"QOCI","database_host":"db1:5432:x","database_port":7})"))
                                                              << "QOCI"
                                                              << "db1" << 5432 << ""
                                                              << ""
                                                              << "";
        // Whitespace before the brace is still read as JSON, and the numeric password 12 comes
        // back as the text "12".
        QTest::newRow("blanks before json, user, number as text") << QVariant(
                QStringLiteral(" \n {\"database_type\":\"QOCI\",\"database_user\":\"mes\",\"database_pwd\":12}"))
                                                                  << "QOCI"
                                                                  << "" << -1 << ""
                                                                  << "mes"
                                                                  << "12";
        // When database_encrypt is EB642 in any case, the password is base64-decoded twice and
        // read as UTF-8, so its non-ASCII character comes through intact.
        QTest::newRow("password encoded twice, mode in lower case") << QVariant(
                QVariantMap {{"database_type", "QOCI"},
                             {"database_pwd", QString::fromLatin1(QByteArray("s3cr\xc3\xa9t").toBase64().toBase64())},
                             {"database_encrypt", "eb642"}}) << "QOCI"
                                                                    << "" << -1 << ""
                                                                    << "" << QString::fromUtf8("s3cr\xc3\xa9t");
        // Any other database_encrypt word passes the password through unchanged, without decoding
        // it.
        QTest::newRow("other encryption word keeps the password") << QVariant(
                QVariantMap {{"database_type", "QOCI"}, {"database_pwd", "c2VjcmV0"}, {"database_encrypt", "yes"}})
                                                                  << "QOCI"
                                                                  << "" << -1 << ""
                                                                  << ""
                                                                  << "c2VjcmV0";
        // For QODBC the database name becomes a connection string that carries the host but not
        // the port, while the port is still set on the QSqlDatabase.
        QTest::newRow("odbc connection string keeps the port") << QVariant(
                QVariantMap {{"database_type", "QODBC"}, {"database_host", "sql01:1433"}, {"database_name", "mes"}})
                                                               << "QODBC"
                                                               << "sql01" << 1433
                                                               << "DRIVER={SQL SERVER};SERVER=sql01;DATABASE=mes"
                                                               << ""
                                                               << "";
        // XML tag names are matched in any case under any root element, and their text is trimmed.
        // For QSQLITE the host, the port and the user are dropped, so only the file path remains.
        QTest::newRow("xml, any root, tags in any case; sqlite ignores host and user")
                << QVariant(QStringLiteral(
                                    "  <conf><DATABASE_TYPE>QSQLITE</DATABASE_TYPE>"
                                    "<database_name>  %1  </database_name>"
                                    "<Database_Host>db1:5432</Database_Host><database_user>u</database_user></conf>")
                                    .arg(tempDir.filePath(QStringLiteral("x.db"))))
                << "QSQLITE"
                << "" << -1 << tempDir.filePath(QStringLiteral("x.db")) << ""
                << "";
    }

    void parameters()
    {
        QFETCH(QVariant, params);
        QFETCH(QString, driver);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);

        // A base per data tag keeps the rows from sharing parameters with each other.
        const QString base = QStringLiteral("params_%1").arg(QTest::currentDataTag());
        pool->setConnectParameter(params, base);
        {
            // The scope ends this handle before removeSqlDatabase, so no local QSqlDatabase still
            // refers to the connection when its base is removed.
            QSqlDatabase db = pool->getSqlDatabase(base);
            QVERIFY(db.isValid());
            QCOMPARE(db.driverName(), driver);
            QCOMPARE(db.hostName(), host);
            QCOMPARE(db.port(), port);
            QCOMPARE(db.databaseName(), database);
            QCOMPARE(db.userName(), user);
            QCOMPARE(db.password(), password);
            // None of the rows gives database_options, so no connect options may be set.
            QCOMPARE(db.connectOptions(), QString());
            pool->releaseConnection(db.connectionName());
        }
        pool->removeSqlDatabase(base);
    }

    void defaultDriverAndOptions()
    {
        // A closed port on loopback: the connection is created, fails to open
        // and is handed out unopened.
        pool->setConnectParameter(
                QStringLiteral(R"({"database_host":"127.0.0.1:1","database_options":"connect_timeout=2"})"),
                QStringLiteral("nodriver"));
        {
            const QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("nodriver"));
            // No database_type was given, so the pool falls back to QPSQL; database_options is
            // passed through unchanged as the connect options.
            QCOMPARE(db.driverName(), QStringLiteral("QPSQL"));
            QCOMPARE(db.connectOptions(), QStringLiteral("connect_timeout=2"));
            // The open failed, but the handle is still valid and carries the error; the two-second
            // timeout keeps this failure short.
            QVERIFY(!db.isOpen());
            QVERIFY(db.lastError().isValid());
            pool->releaseConnection(db.connectionName());
        }
        pool->removeSqlDatabase(QStringLiteral("nodriver"));
    }

    void mysqlCountsMatchedRows_data()
    {
        // database_options goes in and the expected connect options come out. CLIENT_FOUND_ROWS is
        // appended after the caller's options with a semicolon unless it is already present, and
        // MYSQL_OPT_RECONNECT is removed.
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("connectOptions");
        QTest::newRow("none") << ""
                              << "CLIENT_FOUND_ROWS";
        QTest::newRow("the caller's kept") << "MYSQL_OPT_CONNECT_TIMEOUT=5"
                                           << "MYSQL_OPT_CONNECT_TIMEOUT=5;CLIENT_FOUND_ROWS";
        // When the option is already there with a value, the whole text is kept as written, spaces
        // included.
        QTest::newRow("given already") << "CLIENT_COMPRESS; CLIENT_FOUND_ROWS=1"
                                       << "CLIENT_COMPRESS; CLIENT_FOUND_ROWS=1";
        QTest::newRow("no reconnect by the client library") << "MYSQL_OPT_RECONNECT=1;MYSQL_OPT_CONNECT_TIMEOUT=5"
                                                            << "MYSQL_OPT_CONNECT_TIMEOUT=5;CLIENT_FOUND_ROWS";
    }

    // A MariaDB connection counts the rows an update matched, as the other
    // servers do, and keeps the caller's own options but a reconnect by the
    // client library, which would take statements out of their transaction.
    void mysqlCountsMatchedRows()
    {
        QFETCH(QString, options);
        QFETCH(QString, connectOptions);
        QString why;
        // An empty map from the test server helper fails this test with the reason rather than
        // skipping it.
        QVariantMap params = vekTestServerParams(QStringLiteral("QMYSQL"), &why);
        QVERIFY2(!params.isEmpty(), qPrintable(why));
        params.insert(QStringLiteral("database_options"), options);
        pool->setConnectParameter(params, QStringLiteral("foundrows"));
        {
            TSqlQueryV2 q(pool->getSqlDatabase(QStringLiteral("foundrows")));
            QCOMPARE(q.sqlDatabase().connectOptions(), connectOptions);
            // A temporary table exists only on this connection, so nothing is left behind on the
            // server.
            QVERIFY(q.execSql(QStringLiteral("CREATE TEMPORARY TABLE p_same (a INTEGER)")));
            QVERIFY(q.execSql(QStringLiteral("INSERT INTO p_same VALUES (5)")));
            // Setting a to 5 where it is already 5 changes nothing. Without CLIENT_FOUND_ROWS,
            // MariaDB would report 0 changed rows; with it, the one matched row counts.
            QCOMPARE(q.updateRow(QStringLiteral("p_same"), QVariantMap {{"a", 5}}, QStringLiteral("a = 5")), 1);
        }
        pool->removeSqlDatabase(QStringLiteral("foundrows"));
    }

    void badParameters_data()
    {
        QTest::addColumn<QVariant>("params");
        QTest::addColumn<QString>("message");
        // A JSON array, an absent value and an empty string all get the same format message.
        // Broken text instead gets the parser's message, of which only the start is compared.
        QTest::newRow("json array") << QVariant(QStringLiteral(" [1,2]"))
                                    << "database connnect parameters must be a json or xml format!";
        QTest::newRow("absent") << QVariant() << "database connnect parameters must be a json or xml format!";
        QTest::newRow("empty") << QVariant(QString()) << "database connnect parameters must be a json or xml format!";
        QTest::newRow("broken json") << QVariant(QStringLiteral("{\"database_type\":"))
                                     << "database connnect parameters is not a valid json format! ERROR:";
        QTest::newRow("broken xml")
                << QVariant(QStringLiteral("<a><b></a>"))
                << "database connnect parameters is not a valid xml format! ERROR:Parse Xml data failed at line";
    }

    void badParameters()
    {
        QFETCH(QVariant, params);
        QFETCH(QString, message);
        // Collects the log lines written while it is in scope, and lets them be read back by
        // level.
        VekLogCapture log;
        pool->setConnectParameter(params, QStringLiteral("bad"));
        QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("bad"));
        // Bad parameters give an invalid handle rather than an unopened one, together with exactly
        // one error line.
        QVERIFY(!db.isValid());
        const QStringList errors = log.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));

        // The same thread retries the same name once the parameters are good.
        pool->setConnectParameter(sqliteParams(QStringLiteral("bad.db")), QStringLiteral("bad"));
        QString name;
        {
            const QSqlDatabase again = pool->getSqlDatabase(QStringLiteral("bad"));
            // The retry must succeed under the same base, so the earlier failure left nothing that
            // blocks this name.
            QVERIFY(again.isOpen());
            name = again.connectionName();
        }
        // Two equal "get database connection" debug lines show that the failed call and the retry
        // asked for the same name.
        const QStringList gets = log.texts(QStringLiteral("debug")).filter(QStringLiteral("get database connection"));
        QCOMPARE(gets.size(), 2);
        QCOMPARE(gets.at(0), gets.at(1));
        pool->releaseConnection(name);
        pool->removeSqlDatabase(QStringLiteral("bad"));
    }

    void baseNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        // An empty name, "null" and any case of "default" all map to the pool's default base; any
        // other name is upper-cased.
        QTest::newRow("empty") << ""
                               << "TSQLPOOL_DEFAULT_CNT_NAME";
        QTest::newRow("null") << "null"
                              << "TSQLPOOL_DEFAULT_CNT_NAME";
        QTest::newRow("Default") << "Default"
                                 << "TSQLPOOL_DEFAULT_CNT_NAME";
        QTest::newRow("DEFAULT") << "DEFAULT"
                                 << "TSQLPOOL_DEFAULT_CNT_NAME";
        QTest::newRow("lower case") << "mes"
                                    << "MES";
    }

    void baseNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        pool->setConnectParameter(sqliteParams(QStringLiteral("names.db")), base);
        // The parameters were stored under the normalised base and are read back under the raw
        // name, so both names reach the same entry.
        QCOMPARE(pool->connectParameter(name), QVariant(sqliteParams(QStringLiteral("names.db"))));
        const QString connection = pool->getSqlDatabase(name).connectionName();
        // The expected name is the base, a slash, and a 36-character lowercase UUID in braces.
        const QRegularExpression pattern(QStringLiteral("^%1/\\{[0-9a-f-]{36}\\}$").arg(base));
        QVERIFY2(pattern.match(connection).hasMatch(), qPrintable(connection));
        // Asking again without releasing gives the same connection.
        QCOMPARE(pool->getSqlDatabase(name.toUpper()).connectionName(), connection);
        pool->releaseConnection(connection);
        pool->removeSqlDatabase(base);
    }

    void reuseAcrossThreads()
    {
        pool->setConnectParameter(sqliteParams(QStringLiteral("threads.db")), QStringLiteral("mes"));
        // The long idle time-out keeps the released connection alive between the two threads, so
        // the second thread can take it over.
        pool->setAutocloseTimeout(60000);
        QString first;
        QString second;
        QString held;
        bool ranThere = false;
        // The first thread creates the table and then frees its connection for the next thread.
        runInThread([&] {
            QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("mes"));
            first = db.connectionName();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (a INTEGER)"));
            pool->releaseConnection(first);
        });
        runInThread([&] {
            QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("mes"));
            second = db.connectionName();
            // Qt refuses a connection whose driver lives in another thread:
            // a working statement proves the hand-over.
            QSqlQuery query(db);
            ranThere = query.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            // Held by this thread: a third thread gets a new connection.
            runInThread([&] {
                held = pool->getSqlDatabase(QStringLiteral("mes")).connectionName();
                pool->releaseConnection(held);
            });
            pool->releaseConnection(second);
        });
        // The second thread got the name the first thread released, so a free connection is reused
        // by a different thread.
        QCOMPARE(second, first);
        QVERIFY(ranThere);
        QVERIFY(held != first);
        QVERIFY(!held.isEmpty());

        // The main thread takes a free one and can use it.
        {
            QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("mes"));
            // Both connections are free at this point, and either one may be handed to the main
            // thread.
            QVERIFY(db.connectionName() == first || db.connectionName() == held);
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("SELECT COUNT(*) FROM t")));
            pool->releaseConnection(db.connectionName());
        }
        // Removing the base closes each of its free connections, so neither name is still known to
        // Qt afterwards.
        pool->removeSqlDatabase(QStringLiteral("mes"));
        QVERIFY(!QSqlDatabase::contains(first));
        QVERIFY(!QSqlDatabase::contains(held));
    }

    void firstFreeInNameOrder()
    {
        // A thread that holds one connection and asks again gets the first
        // usable name in ascending order: its own, or a free one before it.
        pool->setConnectParameter(sqliteParams(QStringLiteral("order.db")), QStringLiteral("order"));
        QString held;
        QString freed;
        QString again;
        // holding signals that the holder owns its connection. released lets the holder ask again
        // only after another thread has created a second connection and freed it.
        QSemaphore holding;
        QSemaphore released;
        QThread *holder = QThread::create([&] {
            held = pool->getSqlDatabase(QStringLiteral("order")).connectionName();
            holding.release();
            released.acquire();
            again = pool->getSqlDatabase(QStringLiteral("order")).connectionName();
            // again is one of the two names, so releasing both gives back everything that was
            // taken in this slot.
            pool->releaseConnection(held);
            pool->releaseConnection(freed);
        });
        holder->start();
        holding.acquire();
        // held is taken, so this thread must get a new name, which it frees at once.
        runInThread([&] {
            freed = pool->getSqlDatabase(QStringLiteral("order")).connectionName();
            pool->releaseConnection(freed);
        });
        released.release();
        holder->wait();
        delete holder;
        QVERIFY(held != freed);
        // The names share their base prefix and differ only in the UUID, so qMin picks the one
        // that sorts first.
        QCOMPARE(again, qMin(held, freed));
        pool->removeSqlDatabase(QStringLiteral("order"));
        QVERIFY(!QSqlDatabase::contains(held));
        QVERIFY(!QSqlDatabase::contains(freed));
    }

    void manyThreadsWithExecutors()
    {
        // Eight threads take, use and release connections through executors
        // over and over: every statement runs, so no thread ever got a
        // connection whose driver belonged to another one.
        pool->setConnectParameter(sqliteParams(QStringLiteral("stress.db")), QStringLiteral("stress"));
        // Atomic, because all eight workers may count a failure at the same time.
        QAtomicInt failures;
        QVector<QThread *> workers;
        for (int t = 0; t < 8; ++t) {
            workers.append(QThread::create([this, &failures] {
                for (int i = 0; i < 50; ++i) {
                    // There is no explicit release here: the executor gives the connection back.
                    // That makes 8 × 50 = 400 takes that run interleaved.
                    TSqlQueryV2 query(pool->getSqlDatabase(QStringLiteral("stress")));
                    if (query.selectValue(QStringLiteral("SELECT 1"), QVariantMap()).toInt() != 1)
                        failures.ref();
                }
            }));
            workers.last()->start();
        }
        for (QThread *worker : qAsConst(workers)) {
            worker->wait();
            delete worker;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        pool->removeSqlDatabase(QStringLiteral("stress"));
    }

    void idleClose()
    {
        VekLogCapture log;
        pool->setConnectParameter(sqliteParams(QStringLiteral("idle.db")), QStringLiteral("idle"));
        // 50 ms makes the idle close observable inside the test; the getter returns the value as a
        // long.
        pool->setAutocloseTimeout(50);
        QCOMPARE(pool->autocloseTimeout(), 50L);
        QString name;
        // The take and the release happen in a thread that then ends. The close comes later, from
        // the pool's timer in the main thread, driven by the event loop that QTRY runs.
        runInThread([&] {
            name = pool->getSqlDatabase(QStringLiteral("idle")).connectionName();
            pool->releaseConnection(name);
        });
        // The connection is still present right after release, because closing waits for the
        // time-out to pass.
        QVERIFY(QSqlDatabase::contains(name));
        QTRY_VERIFY_WITH_TIMEOUT(!QSqlDatabase::contains(name), 5000);
        // The debug line names both the database file and the connection that was removed.
        QVERIFY(log.texts(QStringLiteral("debug"))
                        .contains(QStringLiteral("remove database %1 connection %2.")
                                          .arg(tempDir.filePath(QStringLiteral("idle.db")), name)));

        // A new time-out applies from the next release, not to a running timer.
        const QString shortLived = pool->getSqlDatabase(QStringLiteral("idle")).connectionName();
        pool->releaseConnection(shortLived);
        pool->setAutocloseTimeout(600000);
        QTRY_VERIFY_WITH_TIMEOUT(!QSqlDatabase::contains(shortLived), 5000);
        // The short time-out is set back so the next step uses it.
        pool->setAutocloseTimeout(50);

        // Taken again before the time-out: the timer is stopped and nothing closes.
        const QString kept = pool->getSqlDatabase(QStringLiteral("idle")).connectionName();
        pool->releaseConnection(kept);
        // Taking the connection again before the time-out gives the same name back and stops its
        // timer.
        QCOMPARE(pool->getSqlDatabase(QStringLiteral("idle")).connectionName(), kept);
        // 200 ms is four times the time-out; had the timer kept running after the take, the
        // connection would be gone by now.
        QTest::qWait(200);
        QVERIFY(QSqlDatabase::contains(kept));
        pool->releaseConnection(kept);
        // A long time-out is restored so that the following slots do not lose idle connections
        // halfway through.
        pool->setAutocloseTimeout(120000);
        pool->removeSqlDatabase(QStringLiteral("idle"));
    }

    void removeWaitsForHolder()
    {
        pool->setConnectParameter(sqliteParams(QStringLiteral("remove.db")), QStringLiteral("rm"));
        // The main thread holds free until after the holder takes its own, so the holder must get
        // a second connection.
        const QString free = pool->getSqlDatabase(QStringLiteral("rm")).connectionName();
        QString held;
        bool usable = false;
        QSemaphore taken;
        QSemaphore removed;
        QThread *holder = QThread::create([&] {
            QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("rm"));
            held = db.connectionName();
            taken.release();
            removed.acquire();
            // Still usable: the removal waits for this thread's release.
            usable = QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
            // The handle is cleared before release. Because the base was already removed, the pool
            // drops this connection as soon as it is released.
            db = QSqlDatabase();
            pool->releaseConnection(held);
        });
        holder->start();
        taken.acquire();
        pool->releaseConnection(free);
        QVERIFY(free != held);

        // The upper-case RM reaches the base rm. Removal closes the free connection at once and
        // leaves the one held by the other thread open.
        pool->removeSqlDatabase(QStringLiteral("RM"));
        QVERIFY(!QSqlDatabase::contains(free));
        QVERIFY(QSqlDatabase::contains(held));
        removed.release();
        holder->wait();
        delete holder;
        QVERIFY(usable);
        QVERIFY(!QSqlDatabase::contains(held));

        // The parameters stay: the base hands out connections again.
        QString again;
        // The parameters outlived the removal, so the base opens a new connection.
        QVERIFY(pool->getSqlDatabase(QStringLiteral("rm")).isOpen());
        // The main thread still holds that connection, so asking again returns the same name.
        again = pool->getSqlDatabase(QStringLiteral("rm")).connectionName();
        // One full connection name removes just that one.
        pool->setConnectParameter(sqliteParams(QStringLiteral("remove2.db")), QStringLiteral("rm2"));
        const QString other = pool->getSqlDatabase(QStringLiteral("rm2")).connectionName();
        pool->releaseConnection(again);
        pool->releaseConnection(other);
        // A full connection name, rather than a base, removes only that one connection; rm2's
        // connection stays until its own base is removed.
        pool->removeSqlDatabase(again);
        QVERIFY(!QSqlDatabase::contains(again));
        QVERIFY(QSqlDatabase::contains(other));
        pool->removeSqlDatabase(QStringLiteral("rm2"));
        QVERIFY(!QSqlDatabase::contains(other));
    }

    void newSqlDatabaseCopiesParameters()
    {
        pool->setConnectParameter(sqliteParams(QStringLiteral("report.db")), QStringLiteral("mes"));
        QString name;
        {
            // newSqlDatabase copies mes's parameters to a new base, report, stored as REPORT, and
            // returns an open connection of that base.
            const QSqlDatabase db = pool->newSqlDatabase(QStringLiteral("report"), QStringLiteral("mes"));
            QVERIFY(db.isOpen());
            name = db.connectionName();
        }
        QCOMPARE(pool->connectParameter(QStringLiteral("REPORT")), pool->connectParameter(QStringLiteral("mes")));
        QVERIFY(name.startsWith(QLatin1String("REPORT/{")));
        pool->releaseConnection(name);
        pool->removeSqlDatabase(QStringLiteral("report"));
        pool->removeSqlDatabase(QStringLiteral("mes"));
    }

    void openFailureIsLogged_data()
    {
        // One row per driver; each failure must name the driver, the host and the database but
        // never the password.
        QTest::addColumn<QString>("driver");
        QTest::newRow("postgresql") << "QPSQL";
        QTest::newRow("mariadb") << "QMYSQL";
        QTest::newRow("sqlite") << "QSQLITE";
        // The recording driver's complaint repeats the password.
        QTest::newRow("sql server") << "QODBC";
    }

    // A connection that does not open leaves one error line for each
    // attempt, the pool's and the executor's, naming the driver, the host and
    // the database and never the password; nor does Qt's debug output show it.
    void openFailureIsLogged()
    {
        QFETCH(QString, driver);
        const QString password = QStringLiteral("Wr0ng-Secret-4711");
        QVariantMap params {{"database_type", driver}, {"database_pwd", password}};
        QString host;
        QString database = tempDir.filePath(QStringLiteral("no/such/folder/x.db"));
        // QODBC uses a made-up host and database. QPSQL and QMYSQL use the real test servers with
        // a database that does not exist and the wrong password. QSQLITE uses a file in a missing
        // folder, with an empty host.
        if (driver == QLatin1String("QODBC")) {
            params.insert(QStringLiteral("database_host"), QStringLiteral("fakehost:1433"));
            host = QStringLiteral("fakehost");
            database = QStringLiteral("vek_no_such_db");
        } else if (driver != QLatin1String("QSQLITE")) {
            QString why;
            params = vekTestServerParams(driver, &why);
            QVERIFY2(!params.isEmpty(), qPrintable(why));
            // Only the host part before any colon is expected in the log line.
            host = params.value(QStringLiteral("database_host")).toString().section(QLatin1Char(':'), 0, 0);
            database = QStringLiteral("vek_no_such_db");
            params.insert(QStringLiteral("database_pwd"), password);
        }
        params.insert(QStringLiteral("database_name"), database);
        pool->setConnectParameter(params, QStringLiteral("badopen"));
        // A QCOMPARE or QVERIFY failing inside the lambda returns only from the lambda, which is
        // why currentTestFailed is checked after it.
        const auto checkLine = [&](const QStringList &iErrors) {
            QCOMPARE(iErrors.size(), 1);
            const QString &line = iErrors.first();
            QVERIFY2(line.contains(driver) && line.contains(database) && line.contains(host), qPrintable(line));
            QVERIFY2(!line.contains(password), qPrintable(line));
        };

        VekLogCapture log;
        const QSqlDatabase db = pool->getSqlDatabase(QStringLiteral("badopen"));
        QVERIFY(db.isValid());
        QVERIFY(!db.isOpen());
        checkLine(log.texts(QStringLiteral("error")));
        if (QTest::currentTestFailed()) {
            return;
        }
        // Cleared so that the second check counts only the executor's own error line.
        log.clear();
        QStringList messages;
        {
            TSqlQueryV2 query(db);
            qtMessages = &messages;
            // Qt's own messages are captured only around the open, then the previous handler is
            // put back before the list pointer is cleared.
            const QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
            const bool opened = query.open();
            qInstallMessageHandler(previous);
            qtMessages = nullptr;
            QVERIFY(!opened);
            QCOMPARE(query.lastError().code(), QStringLiteral("OPEN_DATABASE_FAILED"));
        }
        checkLine(log.texts(QStringLiteral("error")));
        // Qt printed something during the failed open, so the password check below has output to
        // examine.
        QVERIFY(!messages.isEmpty());
        for (const QString &message : qAsConst(messages)) {
            QVERIFY2(!message.contains(password), qPrintable(message));
        }
        pool->releaseConnection(db.connectionName());
        pool->removeSqlDatabase(QStringLiteral("badopen"));
    }

    void unknownNamesChangeNothing()
    {
        // An empty name and an unknown name given to release or remove must be ignored. NOPE/{x}
        // has the base-slash-brace form, but no base of that name exists.
        pool->releaseConnection(QString());
        pool->releaseConnection(QStringLiteral("NOPE/{x}"));
        pool->removeSqlDatabase(QStringLiteral("NOPE/{x}"));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("NOPE/{x}")));
    }
};

QTEST_GUILESS_MAIN(tst_TSqlConnectionPoolV2)
#include "tst_tsqlconnectionpoolv2.moc"
