#include "vekpdtserverruntable_p.h"

#include "vektestservers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using Table = VekPdtServerRunTable;

// The service's run table on each server it runs on: a row written in a
// claim's transaction is there exactly when the transaction committed, a
// give-back takes the row and the request back together and only once, and
// nothing but run ids reaches a statement.
class tst_VekPdtServerRunTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QString idOf(int iRun)
    {
        return QStringLiteral("0b7e5d6c-1111-4222-8333-%1").arg(iRun, 12, 10, QLatin1Char('0'));
    }

    // A connection named iName to the server of iDriver (an SQLite file
    // here), with the run table and the request table dropped.
    bool open(const QString &iDriver, const QString &iName, QString *oWhy)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(iDriver, iName);
        if (iDriver == QLatin1String("QSQLITE")) {
            db.setDatabaseName(dir.filePath(QStringLiteral("plant.db")));
        } else {
            VekTest::ServerParams server;
            if (!VekTest::serverParams(iDriver, &server, oWhy))
                return false;
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(server.user);
            db.setPassword(server.password);
            db.setDatabaseName(server.database);
        }
        if (!db.open()) {
            *oWhy = db.lastError().text();
            return false;
        }
        return true;
    }

    static bool exec(QSqlDatabase iDb, const QString &iSql)
    {
        QSqlQuery query(iDb);
        if (!query.exec(iSql))
            qWarning("%s: %s", qPrintable(iSql), qPrintable(query.lastError().text()));
        return !query.lastError().isValid();
    }

    static int flag(QSqlDatabase iDb, int iRequest)
    {
        QSqlQuery query(iDb);
        if (!query.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = %1").arg(iRequest))
            || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    static QSet<QString> present(QSqlDatabase iDb, const QStringList &iIds)
    {
        QSet<QString> found;
        QString error;
        if (!Table::present(iDb, iIds, &found, &error))
            qWarning("%s", qPrintable(error));
        return found;
    }

    static void addDrivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("SQLite") << "QSQLITE";
        QTest::newRow("PostgreSQL") << "QPSQL";
        QTest::newRow("MariaDB") << "QMYSQL";
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        for (const QString &name : QSqlDatabase::connectionNames()) {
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
        exec(db, QStringLiteral("DROP TABLE IF EXISTS vek_pdt_service_run"));
        exec(db, QStringLiteral("DROP TABLE IF EXISTS mes_prod_tooling_request"));
        QVERIFY(exec(db, QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY, service_flag "
                                        "INTEGER)")));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO mes_prod_tooling_request VALUES (1, 0), (2, 0), (3, 0), (4, 1)")));

        bool created = false;
        QVERIFY2(Table::ensure(db, &created, &why), qPrintable(why));
        QVERIFY(created);
        QVERIFY2(Table::ensure(db, &created, &why), qPrintable(why));
        QVERIFY(!created);

        // A claim that rolls back leaves no row.
        QVERIFY(db.transaction());
        QVERIFY(exec(db, Table::insertStatement(db, {{idOf(9), QStringLiteral("4")}}, QStringLiteral("svc"))));
        QVERIFY(db.rollback());
        QCOMPARE(present(db, {idOf(9)}), QSet<QString>());

        QVERIFY(db.transaction());
        QVERIFY(exec(db, Table::insertStatement(db,
                                                {{idOf(1), QStringLiteral("1")},
                                                 {idOf(2), QStringLiteral("2")},
                                                 {idOf(3), QStringLiteral("'3'")}},
                                                QStringLiteral("it's svc"))));
        QVERIFY(db.commit());
        QCOMPARE(present(db, {idOf(1), idOf(2), idOf(3), idOf(9)}), (QSet<QString> {idOf(1), idOf(2), idOf(3)}));

        QCOMPARE(Table::giveBack(db, idOf(1), QStringLiteral("1"), &why), Table::GiveBack::GivenBack);
        QCOMPARE(flag(db, 1), 1);
        // Taken again by someone else: the run's give-back, repeated, leaves it.
        QVERIFY(exec(db, QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 0 WHERE id = 1")));
        QCOMPARE(Table::giveBack(db, idOf(1), QStringLiteral("1"), &why), Table::GiveBack::NotTheRuns);
        QCOMPARE(flag(db, 1), 0);
        // Opened by hand meanwhile: the row goes all the same.
        QVERIFY(exec(db, QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 1 WHERE id = 2")));
        QCOMPARE(Table::giveBack(db, idOf(2), QStringLiteral("2"), &why), Table::GiveBack::NotTaken);
        QCOMPARE(present(db, {idOf(2)}), QSet<QString>());

        // Kept: the rows go, the requests stay taken.
        QStringList removed;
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
        bool created = false;
        QVERIFY2(Table::ensure(db, &created, &why), qPrintable(why));
        QList<Table::Entry> entries;
        QStringList ids;
        for (int run = 0; run < 1203; ++run) {
            entries.append({idOf(run), QString::number(run)});
            if (run % 2 == 0)
                ids << idOf(run);
        }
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
        bool ok[2] = {false, false};
        bool made[2] = {false, false};
        QString errors[2];
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i) {
            threads << QThread::create([this, driver, i, &ok, &made, &errors]() {
                const QString name = QStringLiteral("race%1").arg(i);
                QString failure;
                if (open(driver, name, &failure))
                    ok[i] = Table::ensure(QSqlDatabase::database(name), &made[i], &errors[i]);
                else
                    errors[i] = failure;
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        for (int i = 0; i < 2; ++i)
            QVERIFY2(ok[i], qPrintable(errors[i]));
        QVERIFY(made[0] || made[1]);
    }

    // Only run ids reach a statement: anything else is no row of the table.
    void onlyRunIdsReachStatements()
    {
        for (const QString &id :
             {QStringLiteral("x') OR ('1'='1"), QStringLiteral("0b7e5d6c-1111-4222-8333-94445555666'"), QString(),
              QStringLiteral("0b7e5d6c-1111-4222-8333-9444555566667")})
            QVERIFY2(!Table::isRunId(id), qPrintable(id));
        QVERIFY(Table::isRunId(idOf(7)));
        QString why;
        QVERIFY2(open(QStringLiteral("QSQLITE"), QStringLiteral("d"), &why), qPrintable(why));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("d"));
        bool created = false;
        QVERIFY2(Table::ensure(db, &created, &why), qPrintable(why));
        QVERIFY(exec(db, Table::insertStatement(db, {{idOf(1), QStringLiteral("1")}}, QStringLiteral("svc"))));
        QCOMPARE(present(db, {QStringLiteral("x') OR ('1'='1")}), QSet<QString>());
        QCOMPARE(Table::giveBack(db, QStringLiteral("' OR 1=1 --"), QStringLiteral("1"), &why),
                 Table::GiveBack::Failed);
        QCOMPARE(present(db, {idOf(1)}), QSet<QString> {idOf(1)});
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerRunTable)
#include "tst_vekpdtserverruntable.moc"
