/*
 * Tests VekPdtServerRunTable against SQLite, and against PostgreSQL and MariaDB where a test
 * server is configured. Table::ensure makes or checks the run table and returns a Check holding a
 * state, a created flag, the lacking privileges and the errors it met. insertStatement builds the
 * rows a claim writes inside its own transaction, while present, giveBack, remove and unrecorded
 * read those rows and settle them. Each slot opens a named connection with open or openRole,
 * prepares mes_prod_tooling_request and the run table, then calls Table's static methods and
 * checks their results with direct SQL. cleanup drops both tables and removes every connection
 * except the role ones, which closeRole tears down through a scope guard.
 */
#include "vekpdtserverruntable_p.h"

#include "vektestservers.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Table = VekPdtServerRunTable;
// Registers Table::State as a metatype so it can be a QTest data column, which
// privilegesNamed_data, privilegesNamedOnMariadb_data and readOnlySqlite_data need for
// addColumn<Table::State>.
Q_DECLARE_METATYPE(Table::State)

// The service's run table on each server it runs on: a row written in a
// claim's transaction is there exactly when the transaction committed, a
// give-back takes the row and the request back together and only once, and
// nothing but run ids reaches a statement.
class tst_VekPdtServerRunTable : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole test object: every SQLite connection made by open uses the same plant.db
    // inside it, and readOnlySqlite adds its own files next to it. QTemporaryDir removes the
    // directory when the object is destroyed.
    QTemporaryDir dir;

    // Builds a 36-character run id whose last group is iRun zero-padded to 12 digits. For example,
    // 7 gives a last group of 000000000007, and unrecordedRows reads the run number back from
    // those 12 characters.
    static QString idOf(int iRun)
    {
        return QStringLiteral("0b7e5d6c-1111-4222-8333-%1").arg(iRun, 12, 10, QLatin1Char('0'));
    }

    // A connection named iName to the server of iDriver (an SQLite file
    // here), with the run table and the request table dropped.
    bool open(const QString &iDriver, const QString &iName, QString *oWhy)
    {
        // The connection is registered under iName, so callers fetch it by that name and cleanup
        // later removes it, even if opening fails below.
        QSqlDatabase db = QSqlDatabase::addDatabase(iDriver, iName);
        // SQLite needs no server, and every SQLite connection opens the same file in dir. Tables
        // made under one connection name are therefore seen by the next unless they were dropped
        // first.
        if (iDriver == QLatin1String("QSQLITE")) {
            db.setDatabaseName(dir.filePath(QStringLiteral("plant.db")));
        } else {
            VekTest::ServerParams server;
            // serverParams supplies host, port, user, password and database for the driver, or
            // fails with oWhy. A false here makes the caller's QVERIFY2 report that reason.
            if (!VekTest::serverParams(iDriver, &server, oWhy))
                return false;
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(server.user);
            db.setPassword(server.password);
            db.setDatabaseName(server.database);
        }
        // On failure oWhy receives the driver's error text, and the connection stays registered,
        // so cleanup still removes it.
        if (!db.open()) {
            *oWhy = db.lastError().text();
            return false;
        }
        return true;
    }

    // Runs one statement and logs the SQL with the driver's error on failure. It returns true only
    // when the query holds no valid error, so it serves both inside QVERIFY and for best-effort
    // drops whose result is ignored.
    static bool exec(QSqlDatabase iDb, const QString &iSql)
    {
        QSqlQuery query(iDb);
        if (!query.exec(iSql))
            qWarning("%s: %s", qPrintable(iSql), qPrintable(query.lastError().text()));
        return !query.lastError().isValid();
    }

    // Reads one request's service_flag. It returns -1 when the query fails or the id has no row,
    // so a missing request shows up as a mismatch instead of passing as 0 or 1.
    static int flag(QSqlDatabase iDb, int iRequest)
    {
        QSqlQuery query(iDb);
        if (!query.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = %1").arg(iRequest))
            || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // Wraps Table::present and returns found as that call left it. On failure it also logs the
    // error, so a refused read compares as whatever subset was filled.
    static QSet<QString> present(QSqlDatabase iDb, const QStringList &iIds)
    {
        QSet<QString> found;
        QString error;
        if (!Table::present(iDb, iIds, &found, &error))
            qWarning("%s", qPrintable(error));
        return found;
    }

    // Makes each data-driven slot run once per driver. The PostgreSQL and MariaDB rows rely on
    // serverParams finding their servers.
    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("SQLite") << "QSQLITE";
        QTest::newRow("PostgreSQL") << "QPSQL";
        QTest::newRow("MariaDB") << "QMYSQL";
    }

    // A database of its own on the PostgreSQL test server and a login role
    // on it that holds what a DBA granted it: the connection "admin" (the
    // server's superuser) and the connection "role". False with oWhy.
    bool openRole(const QString &iRole, QString *oWhy)
    {
        VekTest::ServerParams server;
        if (!VekTest::serverParams(QStringLiteral("QPSQL"), &server, oWhy))
            return false;
        // The database name is fixed and the database is dropped WITH (FORCE) and made anew, so
        // rows left by an aborted earlier run cannot leak into this one.
        const QString database = QStringLiteral("vekruntable_grants");
        {
            // The "server" connection stays registered after this block. PostgreSQL cannot drop a
            // database through a connection to that same database, so closeRole drops the database
            // and the role through this one.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server"));
            admin.setHostName(server.host);
            admin.setPort(server.port);
            admin.setUserName(server.user);
            admin.setPassword(server.password);
            admin.setDatabaseName(server.database);
            if (!admin.open()) {
                *oWhy = admin.lastError().text();
                return false;
            }
            // The database is dropped before the role, which removes anything the role owned
            // inside it. The role name goes into the SQL unquoted, so callers pass a plain
            // identifier.
            for (const QString &sql : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
                                       QStringLiteral("DROP ROLE IF EXISTS %1").arg(iRole),
                                       QStringLiteral("CREATE DATABASE %1").arg(database),
                                       QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'vek-grants'").arg(iRole)}) {
                QSqlQuery query(admin);
                if (!query.exec(sql)) {
                    *oWhy = sql + QStringLiteral(": ") + query.lastError().text();
                    return false;
                }
            }
        }
        // Two connections to the new database: "admin" as the superuser sets up the tables and
        // grants, and "role" as the fresh login is the user that Table::ensure is checked as.
        for (const QString &name : {QStringLiteral("admin"), QStringLiteral("role")}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(name == QLatin1String("role") ? iRole : server.user);
            db.setPassword(name == QLatin1String("role") ? QStringLiteral("vek-grants") : server.password);
            db.setDatabaseName(database);
            if (!db.open()) {
                *oWhy = db.lastError().text();
                return false;
            }
        }
        return true;
    }

    // Closes "role" and "admin" before dropping the database through "server", and removes every
    // name so the next data row can register them again. It runs from a scope guard, so it must
    // cope with openRole having stopped partway; database(name, false) and the isOpen check allow
    // for that.
    void closeRole(const QString &iRole)
    {
        for (const QString &name : {QStringLiteral("role"), QStringLiteral("admin")}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        {
            QSqlDatabase server = QSqlDatabase::database(QStringLiteral("server"), false);
            if (server.isOpen()) {
                exec(server, QStringLiteral("DROP DATABASE IF EXISTS vekruntable_grants WITH (FORCE)"));
                exec(server, QStringLiteral("DROP ROLE IF EXISTS %1").arg(iRole));
            }
            server.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
    }

private Q_SLOTS:
    // SQLite connections and readOnlySqlite all need the directory, so the whole test object stops
    // here if it could not be made.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Runs after every test function and every data row. The three skipped names belong to
    // openRole and are removed by closeRole. All other connections get both tables dropped, so the
    // next driver row starts from an empty schema.
    void cleanup()
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (name == QLatin1String("server") || name == QLatin1String("admin") || name == QLatin1String("role"))
                continue;
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.isOpen()) {
                    exec(db, QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
                    exec(db, QStringLiteral("DROP TABLE IF EXISTS mes_prod_tooling_request"));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }

    void claimAndGiveBack_data() { addDrivers(); }

    // Made once (the second call finds it); rows of a claim that rolled
    // back are not there, those of one that committed are; a give-back
    // takes the row and the request back together, once; a request the
    // run no longer holds stays as it is.
    void claimAndGiveBack()
    {
        QFETCH(QString, driver);
        QString why;
        QVERIFY2(open(driver, QStringLiteral("a"), &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("a"));
        // Dropped here too, because a connection to the same server from an earlier run may have
        // left the tables behind.
        exec(db, QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
        exec(db, QStringLiteral("DROP TABLE IF EXISTS mes_prod_tooling_request"));
        QVERIFY(exec(db, QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY, service_flag "
                                        "INTEGER)")));
        // Requests 1 to 3 start taken (flag 0), as a claim leaves them, and request 4 starts open
        // (flag 1); the give-backs below move flags from 0 to 1.
        QVERIFY(exec(db, QStringLiteral("INSERT INTO mes_prod_tooling_request VALUES (1, 0), (2, 0), (3, 0), (4, 1)")));

        // The first ensure must report making the table and the second must report finding it, so
        // created separates making from finding.
        Table::Check check = Table::ensure(db);
        QVERIFY2(check.state == Table::State::Ready && check.created, qPrintable(check.error));
        check = Table::ensure(db);
        QVERIFY2(check.state == Table::State::Ready && !check.created, qPrintable(check.error));

        // A claim that rolls back leaves no row.
        QVERIFY(db.transaction());
        // The insert is rolled back with its transaction, so present finds no row for run 9: a row
        // exists only when the claim committed.
        QVERIFY(exec(db, Table::insertStatement(db, {{idOf(9), QStringLiteral("4")}}, QStringLiteral("svc"))));
        QVERIFY(db.rollback());
        QCOMPARE(present(db, {idOf(9)}), QSet<QString>());

        QVERIFY(db.transaction());
        // The request id '3' with its quotes and the service name with an apostrophe go through
        // insertStatement. exec succeeding shows the built statement stays valid SQL for such
        // values, and run 9 remains absent afterwards.
        QVERIFY(exec(db, Table::insertStatement(db,
                                                {{idOf(1), QStringLiteral("1")},
                                                 {idOf(2), QStringLiteral("2")},
                                                 {idOf(3), QStringLiteral("'3'")}},
                                                QStringLiteral("it's svc"))));
        QVERIFY(db.commit());
        QCOMPARE(present(db, {idOf(1), idOf(2), idOf(3), idOf(9)}), (QSet<QString> {idOf(1), idOf(2), idOf(3)}));

        // Request 1 is taken (flag 0), so giveBack removes run 1's row and sets the flag to 1
        // together.
        QCOMPARE(Table::giveBack(db, idOf(1), QStringLiteral("1"), &why), Table::GiveBack::GivenBack);
        QCOMPARE(flag(db, 1), 1);
        // Taken again by someone else: the run's give-back, repeated, leaves it.
        QVERIFY(exec(db, QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 0 WHERE id = 1")));
        // Run 1's row is already gone and the request was taken again by hand. NotTheRuns means
        // the repeated give-back left the flag at 0.
        QCOMPARE(Table::giveBack(db, idOf(1), QStringLiteral("1"), &why), Table::GiveBack::NotTheRuns);
        QCOMPARE(flag(db, 1), 0);
        // Opened by hand meanwhile: the row goes all the same.
        QVERIFY(exec(db, QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 1 WHERE id = 2")));
        // Request 2 was already open, so the result is NotTaken, but run 2's row is still removed,
        // as present confirms.
        QCOMPARE(Table::giveBack(db, idOf(2), QStringLiteral("2"), &why), Table::GiveBack::NotTaken);
        QCOMPARE(present(db, {idOf(2)}), QSet<QString>());

        // Kept: the rows go, the requests stay taken.
        QStringList removed;
        // remove touches rows only. Run 9 never had a row yet is expected in removed, and request
        // 3 keeps flag 0.
        QVERIFY2(Table::remove(db, {idOf(3), idOf(9)}, &removed, &why), qPrintable(why));
        QCOMPARE(removed, (QStringList {idOf(3), idOf(9)}));
        QCOMPARE(present(db, {idOf(1), idOf(2), idOf(3)}), QSet<QString>());
        QCOMPARE(flag(db, 3), 0);
    }

    void manyRuns_data() { addDrivers(); }

    // More ids than one statement names.
    void manyRuns()
    {
        QFETCH(QString, driver);
        QString why;
        QVERIFY2(open(driver, QStringLiteral("b"), &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("b"));
        exec(db, QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
        QCOMPARE(Table::ensure(db).state, Table::State::Ready);
        QList<Table::Entry> entries;
        QStringList ids;
        // 1203 entries, of which the 602 even runs (0, 2, ..., 1202) are removed, leaving 601
        // rows. present and remove must each handle all of them in a single call.
        for (int run = 0; run < 1203; ++run) {
            entries.append({idOf(run), QString::number(run)});
            if (run % 2 == 0)
                ids << idOf(run);
        }
        // One insertStatement carries all 1203 entries and runs as a single statement.
        QVERIFY(exec(db, Table::insertStatement(db, entries, QStringLiteral("svc"))));
        QStringList all;
        for (const Table::Entry &entry : qAsConst(entries))
            all << entry.runId;
        QCOMPARE(present(db, all).size(), 1203);
        QStringList removed;
        QVERIFY2(Table::remove(db, ids, &removed, &why), qPrintable(why));
        QCOMPARE(removed.size(), ids.size());
        QCOMPARE(present(db, all).size(), 1203 - ids.size());
    }

    // Only the server databases are raced here.
    void madeByTwoAtOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("PostgreSQL") << "QPSQL";
        QTest::newRow("MariaDB") << "QMYSQL";
    }

    // Two services starting together on one database: both find the table
    // there, whichever made it.
    void madeByTwoAtOnce()
    {
        QFETCH(QString, driver);
        QString why;
        QVERIFY2(open(driver, QStringLiteral("c"), &why), qPrintable(why));
        exec(QSqlDatabase::database(QStringLiteral("c")), QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
        // Each thread writes only its own slot i, and the main thread reads the slots only after
        // wait, so no lock is needed.
        bool ok[2] = {false, false};
        bool made[2] = {false, false};
        QString errors[2];
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i) {
            threads << QThread::create([this, driver, i, &ok, &made, &errors]() {
                // Each thread registers its own connection name, because a Qt SQL connection may
                // be used only in the thread that made it. The thread removes that name before it
                // ends.
                const QString name = QStringLiteral("race%1").arg(i);
                QString failure;
                if (open(driver, name, &failure)) {
                    const Table::Check check = Table::ensure(QSqlDatabase::database(name));
                    ok[i] = check.state == Table::State::Ready;
                    made[i] = check.created;
                    errors[i] = check.error;
                } else {
                    errors[i] = failure;
                }
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            // Each thread gets 30 seconds; a hang fails the test instead of blocking the run.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        for (int i = 0; i < 2; ++i)
            QVERIFY2(ok[i], qPrintable(errors[i]));
        // Both threads must see Ready and at least one must report creating the table; both
        // reporting created is also accepted.
        QVERIFY(made[0] || made[1]);
    }

    // Only run ids reach a statement: anything else is no row of the table.
    void onlyRunIdsReachStatements()
    {
        // Ids carrying SQL text, a trailing quote, a null string, or a last group one digit too
        // long must all be rejected by isRunId.
        for (const QString &id :
             {QStringLiteral("x') OR ('1'='1"), QStringLiteral("0b7e5d6c-1111-4222-8333-94445555666'"), QString(),
              QStringLiteral("0b7e5d6c-1111-4222-8333-9444555566667")})
            QVERIFY2(!Table::isRunId(id), qPrintable(id));
        QVERIFY(Table::isRunId(idOf(7)));
        QString why;
        QVERIFY2(open(QStringLiteral("QSQLITE"), QStringLiteral("d"), &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("d"));
        QCOMPARE(Table::ensure(db).state, Table::State::Ready);
        // One real row exists, so a condition that matched everything would show up as a found row
        // or a removed one.
        QVERIFY(exec(db, Table::insertStatement(db, {{idOf(1), QStringLiteral("1")}}, QStringLiteral("svc"))));
        QCOMPARE(present(db, {QStringLiteral("x') OR ('1'='1")}), QSet<QString>());
        // The result is Failed, not NotTheRuns: the id is refused before any statement runs, and
        // run 1's row survives.
        QCOMPARE(Table::giveBack(db, QStringLiteral("' OR 1=1 --"), QStringLiteral("1"), &why),
                 Table::GiveBack::Failed);
        QCOMPARE(present(db, {idOf(1)}), QSet<QString> {idOf(1)});
    }

    void privilegesNamed_data()
    {
        // "made" says whether the superuser creates the run table. "granted" is either CREATE on
        // schema public or a privilege list for the table, and is empty when nothing is granted.
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("granted");
        QTest::addColumn<Table::State>("state");
        QTest::addColumn<QStringList>("lacking");
        QTest::addColumn<QString>("error");
        // privileges() is the full list ensure reports when the user holds nothing; the other rows
        // expect a sublist in the same order.
        const QStringList all = Table::privileges();
        QTest::newRow("missing, the user may not make it") << false << QString() << Table::State::Missing
                                                           << QStringList() << "permission denied for schema public";
        // With CREATE on the schema, the role makes the table itself, so ensure reports Ready and
        // created.
        QTest::newRow("the user may make it") << false << "CREATE" << Table::State::Ready << QStringList() << QString();
        QTest::newRow("made by the DBA, nothing granted") << true << QString() << Table::State::Denied << all
                                                          << "permission denied for table vek_pdt_service_run";
        QTest::newRow("SELECT alone") << true << "SELECT" << Table::State::Denied
                                      << QStringList {QStringLiteral("INSERT"), QStringLiteral("DELETE")} << QString();
        QTest::newRow("SELECT and INSERT") << true << "SELECT, INSERT" << Table::State::Denied
                                           << QStringList {QStringLiteral("DELETE")} << QString();
        QTest::newRow("what the docs grant")
                << true << "SELECT, INSERT, DELETE" << Table::State::Ready << QStringList() << QString();
    }

    // A PostgreSQL user of the plant that may not make the table, or was
    // granted too little on it: the check names the error of the statement
    // that applies (the reading's refusal, not the making's), and every
    // privilege it lacks, from the server's catalog. Granted what it says,
    // the user may run every statement the service runs on the table; a
    // user it finds wanting cannot.
    void privilegesNamed()
    {
        QFETCH(bool, made);
        QFETCH(QString, granted);
        QFETCH(Table::State, state);
        QFETCH(QStringList, lacking);
        QFETCH(QString, error);
        // The role name carries the process id so concurrent runs on one server do not collide.
        // Digits and an underscore keep it a plain identifier for the unquoted SQL.
        const QString role = QStringLiteral("vekruntable_%1").arg(QCoreApplication::applicationPid());
        QString why;
        // The guard is set before openRole, so a setup that fails partway still drops the database
        // and the role.
        const auto closing = qScopeGuard([&] { closeRole(role); });
        QVERIFY2(openRole(role, &why), qPrintable(why));
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("role"));
        QVERIFY(exec(admin, QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY, "
                                           "service_flag INTEGER)")));
        QVERIFY(exec(admin, QStringLiteral("INSERT INTO mes_prod_tooling_request VALUES (1, 0)")));
        // The role always gets SELECT and UPDATE on the request table, so only the run table's
        // privileges vary between rows.
        QVERIFY(exec(admin, QStringLiteral("GRANT SELECT, UPDATE ON mes_prod_tooling_request TO %1").arg(role)));
        if (granted == QLatin1String("CREATE"))
            QVERIFY(exec(admin, QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(role)));
        if (made) {
            // The superuser makes the table, so the role does not own it and holds only the
            // privileges granted next.
            QVERIFY(exec(admin, QStringLiteral("CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY "
                                               "KEY, request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255),"
                                               " claimed_at VARCHAR(19))")));
            if (!granted.isEmpty())
                QVERIFY(exec(admin, QStringLiteral("GRANT %1 ON vek_pdt_service_run TO %2").arg(granted, role)));
        }

        const Table::Check check = Table::ensure(db);
        QCOMPARE(check.state, state);
        QCOMPARE(check.lacking, lacking);
        // created is expected only when the role made the table itself, which is the CREATE row.
        QCOMPARE(check.created, !made && state == Table::State::Ready);
        if (error.isEmpty())
            QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        else
            QVERIFY2(check.error.contains(error), qPrintable(check.error));
        // For a missing table, readError keeps the read's own refusal apart from error, which
        // holds the refused make.
        if (state == Table::State::Missing)
            QVERIFY2(check.readError.contains(QLatin1String("does not exist")), qPrintable(check.readError));

        // The service's statements on the table, as that user: a claim's
        // row, the reading of it, a give-back, a kept run's removal.
        if (state == Table::State::Missing)
            return;
        QString failure;
        QSet<QString> found;
        QStringList removed;
        // The insert runs in a transaction, as a claim does. A refused insert is rolled back so
        // the following statements can run, since PostgreSQL rejects statements inside an aborted
        // transaction.
        QVERIFY(db.transaction());
        const bool inserted = QSqlQuery(db).exec(Table::insertStatement(
                db, {{idOf(1), QStringLiteral("1")}, {idOf(2), QStringLiteral("1")}}, QStringLiteral("svc")));
        QVERIFY(inserted ? db.commit() : db.rollback());
        const bool read = Table::present(db, {idOf(1)}, &found, &failure);
        const bool givenBack
                = Table::giveBack(db, idOf(1), QStringLiteral("1"), &failure) == Table::GiveBack::GivenBack;
        const bool kept = Table::remove(db, {idOf(2)}, &removed, &failure);
        // All four statements succeed exactly when ensure said Ready.
        QCOMPARE(inserted && read && givenBack && kept, state == Table::State::Ready);
        QCOMPARE(inserted, !check.lacking.contains(QStringLiteral("INSERT")));
        QCOMPARE(read, !check.lacking.contains(QStringLiteral("SELECT")));
    }

    void privilegesNamedOnMariadb_data()
    {
        QTest::addColumn<QString>("granted");
        QTest::addColumn<Table::State>("state");
        QTest::addColumn<QStringList>("lacking");
        QTest::addColumn<QString>("error");
        // As the row name says, the table is not listed for a user granted nothing, so ensure sees
        // it Missing, with a command-denied error.
        QTest::newRow("nothing granted: not listed")
                << QString() << Table::State::Missing << QStringList() << "command denied";
        QTest::newRow("INSERT and DELETE, no SELECT")
                << "INSERT, DELETE" << Table::State::Denied << QStringList {QStringLiteral("SELECT")}
                << "SELECT command denied";
        // SELECT alone counts as Ready here: the missing INSERT and DELETE are expected to show
        // only when a claim runs.
        QTest::newRow("SELECT alone: the rest shows at the claim")
                << "SELECT" << Table::State::Ready << QStringList() << QString();
        QTest::newRow("what the docs grant")
                << "SELECT, INSERT, DELETE" << Table::State::Ready << QStringList() << QString();
    }

    // A MariaDB user of the plant granted some of what the service needs on
    // the table a DBA made: the server's catalog tells no privileges there,
    // but a reading it refuses to the user is a SELECT the user lacks, not a
    // table that cannot be read now.
    void privilegesNamedOnMariadb()
    {
        QFETCH(QString, granted);
        QFETCH(Table::State, state);
        QFETCH(QStringList, lacking);
        QFETCH(QString, error);
        VekTest::ServerParams server;
        QString why;
        QVERIFY2(VekTest::serverParams(QStringLiteral("QMYSQL"), &server, &why), qPrintable(why));
        // The grantee account exists outside the test, made by the script the message names. The
        // test only grants privileges to it and revokes them.
        const QString grantee = qEnvironmentVariable("VEK_TEST_MYSQL_GRANTEE");
        QVERIFY2(!grantee.isEmpty(), "VEK_TEST_MYSQL_GRANTEE is not set: run the tests through scripts/test.sh");
        const QString database = QStringLiteral("vekservice_runtablegrants");
        const QString table = database + QStringLiteral(".vek_pdt_service_run");
        // Grants are addressed to the grantee at the server host taken from serverParams.
        const QString user = QStringLiteral("'%1'@'%2'").arg(grantee, server.host);
        // Runs on every exit path. Only the admin connection revokes and drops, and only when it
        // opened.
        const auto closing = qScopeGuard([&] {
            for (const QString &name : {QStringLiteral("mysqlrole"), QStringLiteral("mysqladmin")}) {
                {
                    QSqlDatabase db = QSqlDatabase::database(name, false);
                    if (name == QLatin1String("mysqladmin") && db.isOpen()) {
                        // A table's grants outlive its database.
                        QSqlQuery(db).exec(QStringLiteral("REVOKE ALL PRIVILEGES ON %1 FROM %2").arg(table, user));
                        exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            }
        });
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("mysqladmin"));
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setPassword(server.password);
        admin.setDatabaseName(server.database);
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        // Revoked and dropped first as well, in case an aborted earlier run left grants or the
        // database behind. The revoke's failure when nothing is granted is ignored.
        QSqlQuery(admin).exec(QStringLiteral("REVOKE ALL PRIVILEGES ON %1 FROM %2").arg(table, user));
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        QVERIFY(exec(admin, QStringLiteral("CREATE DATABASE %1").arg(database)));
        QVERIFY(exec(admin, QStringLiteral("CREATE TABLE %1.mes_prod_tooling_request (id INTEGER PRIMARY KEY, "
                                           "service_flag INTEGER)")
                                    .arg(database)));
        QVERIFY(exec(admin, QStringLiteral("INSERT INTO %1.mes_prod_tooling_request VALUES (1, 0)").arg(database)));
        QVERIFY(exec(admin,
                     QStringLiteral("GRANT SELECT, UPDATE ON %1.mes_prod_tooling_request TO %2").arg(database, user)));
        QVERIFY(exec(admin, QStringLiteral("CREATE TABLE %1 (run_id VARCHAR(36) NOT NULL PRIMARY KEY, request_id "
                                           "VARCHAR(255) NOT NULL, service_name VARCHAR(255), claimed_at VARCHAR(19))")
                                    .arg(table)));
        if (!granted.isEmpty())
            QVERIFY(exec(admin, QStringLiteral("GRANT %1 ON %2 TO %3").arg(granted, table, user)));

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("mysqlrole"));
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(grantee);
        db.setPassword(qEnvironmentVariable("VEK_TEST_MYSQL_GRANTEE_PASSWORD"));
        db.setDatabaseName(database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        const Table::Check check = Table::ensure(db);
        QCOMPARE(check.state, state);
        QCOMPARE(check.lacking, lacking);
        // The admin always makes the table here, so ensure never reports creating it.
        QVERIFY(!check.created);
        if (error.isEmpty())
            QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        else
            QVERIFY2(check.error.contains(error) || check.readError.contains(error),
                     qPrintable(check.error + QStringLiteral(" / ") + check.readError));
        // A user told it lacks SELECT cannot read the rows; the others can.
        QSet<QString> found;
        QString failure;
        // Reading succeeds exactly when SELECT was granted, including the SELECT-alone row that
        // ensure calls Ready.
        QCOMPARE(Table::present(db, {idOf(1)}, &found, &failure), granted.contains(QLatin1String("SELECT")));
    }

    void readOnlySqlite_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<Table::State>("state");
        QTest::newRow("the table there") << true << Table::State::Ready;
        QTest::newRow("the table missing") << false << Table::State::Missing;
    }

    // SQLite has no users: a file the service may only read holds a table
    // it can read (a claim then names the file's refusal), and one it
    // cannot make, with the reason the file gives.
    void readOnlySqlite()
    {
        QFETCH(bool, made);
        QFETCH(Table::State, state);
        // Each data row gets its own file, named by made (0 or 1), so the two rows never share a
        // file.
        const QString file = dir.filePath(QStringLiteral("readonly-%1.db").arg(made));
        {
            // A writable connection prepares the file: ensure makes the run table, and for the
            // missing row it is dropped again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(exec(db, QStringLiteral("CREATE TABLE plant (id INTEGER)")));
            QCOMPARE(Table::ensure(db).state, Table::State::Ready);
            if (!made)
                QVERIFY(exec(db, QStringLiteral("DROP TABLE vek_pdt_service_run")));
            db.close();
        }
        // The writer is removed before the read-only connection opens the same file.
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        Table::Check check;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(file);
            // QSQLITE_OPEN_READONLY makes every write fail, so ensure cannot make the table in the
            // missing row.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            check = Table::ensure(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        QCOMPARE(check.state, state);
        // SQLite has no grants, so nothing is listed as lacking in either row.
        QVERIFY(check.lacking.isEmpty());
        if (!made) {
            QVERIFY2(check.error.contains(QLatin1String("readonly")), qPrintable(check.error));
            QVERIFY2(check.readError.contains(QLatin1String("no such table")), qPrintable(check.readError));
        }
    }

    void unrecordedRows_data() { addDrivers(); }

    // The rows of one service whose runs have no record: those of another
    // service, those whose records are there and those a run took along
    // while the records were listed are not among them; a claim that came
    // meanwhile is not either. The first few come whole, all are counted.
    void unrecordedRows()
    {
        QFETCH(QString, driver);
        QString why;
        QVERIFY2(open(driver, QStringLiteral("e"), &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("e"));
        exec(db, QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
        QCOMPARE(Table::ensure(db).state, Table::State::Ready);
        QList<Table::Entry> own;
        QList<Table::Entry> other;
        // Runs 1 to 25 belong to svc with requests 101 to 125; runs 26 to 30 belong to "other"
        // with requests 126 to 130.
        for (int run = 1; run <= 30; ++run)
            (run <= 25 ? own : other).append({idOf(run), QString::number(100 + run)});
        QVERIFY(exec(db, Table::insertStatement(db, own, QStringLiteral("svc"))));
        QVERIFY(exec(db, Table::insertStatement(db, other, QStringLiteral("other"))));
        // A row no run of the service wrote, without a record of course.
        QVERIFY(exec(db, QStringLiteral("INSERT INTO vek_pdt_service_run VALUES ('by hand', '7', 'svc', NULL)")));

        int listed = 0;
        // Stands in for the listing of run records, and unrecorded must call it exactly once. On
        // that call it deletes run 4's row and claims run 40, then returns records for runs 1, 2,
        // 3 and 26.
        const auto records = [&]() {
            // Meanwhile run 4 ended (row and record gone) and run 40 was
            // claimed (its record written first, after the listing here).
            if (++listed == 1) {
                exec(db, QStringLiteral("DELETE FROM vek_pdt_service_run WHERE run_id = '%1'").arg(idOf(4)));
                exec(db, Table::insertStatement(db, {{idOf(40), QStringLiteral("140")}}, QStringLiteral("svc")));
            }
            return QSet<QString> {idOf(1), idOf(2), idOf(3), idOf(26)};
        };
        QList<Table::Row> first;
        int count = 0;
        // Limit 5: first holds at most five rows, while count covers all of them. Runs 5 to 25
        // give 21, plus the row written by hand, so 22; run 40 is excluded because its claim came
        // after the listing.
        QVERIFY2(Table::unrecorded(db, QStringLiteral("svc"), records, 5, &first, &count, &why), qPrintable(why));
        QCOMPARE(listed, 1);
        // 5..25 and the one by hand.
        QCOMPARE(count, 22);
        QCOMPARE(first.size(), 5);
        QSet<QString> named;
        for (const Table::Row &row : qAsConst(first)) {
            named.insert(row.runId);
            // The hand-written row has no numbered id, so only its request is checked.
            if (row.runId == QLatin1String("by hand")) {
                QCOMPARE(row.requestId, QStringLiteral("7"));
                continue;
            }
            // right(12) recovers the run number from idOf's padded group; for example,
            // 000000000017 gives 17 and request 117.
            const int run = row.runId.right(12).toInt();
            QVERIFY2(run >= 5 && run <= 25, qPrintable(row.runId));
            QCOMPARE(row.requestId, QString::number(100 + run));
            // Rows written by insertStatement carry a claimedAt 19 characters long, the length of
            // a date and a time to the second.
            QCOMPARE(row.claimedAt.size(), 19);
        }
        // Five distinct ids show that no row appears twice in first.
        QCOMPARE(named.size(), 5);

        // Nothing of the service left without its record.
        first.clear();
        // A service with no rows: count comes back 0 and first stays empty.
        QVERIFY2(Table::unrecorded(db, QStringLiteral("nobody"), records, 5, &first, &count, &why), qPrintable(why));
        QCOMPARE(count, 0);
        QVERIFY(first.isEmpty());
    }
};

// Main without a GUI: a QCoreApplication runs the slots in order, which applicationPid and the SQL
// drivers rely on.
QTEST_GUILESS_MAIN(tst_VekPdtServerRunTable)
#include "tst_vekpdtserverruntable.moc"
