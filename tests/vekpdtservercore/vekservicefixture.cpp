/*
 * Builds throwaway installations of the service for tests, called plants, then drives and inspects
 * them. A plant gets a root tree holding copies of the service programs, plus a fresh database on
 * SQLite, PostgreSQL or MariaDB, opened under a named Qt SQL connection and seeded with the
 * service tables. The database settings collected while opening become the JSON config file the
 * server reads. The expected order is makePlantOn, then addScript and addTask, then writeConfig
 * with the plant's params, then startServer and stopServer, and closePlant last to release the
 * connection and drop any server database.
 */
#include "vekservicefixture.h"

#include "vektestservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <csignal>

namespace VekServiceFixture {

namespace {

// QFile::copy does not overwrite an existing target, so any earlier copy is removed first; on
// failure oWhy names both paths.
bool copyProgram(const QString &iFrom, const QString &iTo, QString *oWhy)
{
    QDir().mkpath(QFileInfo(iTo).absolutePath());
    QFile::remove(iTo);
    if (!QFile::copy(iFrom, iTo)) {
        *oWhy = QStringLiteral("cannot copy %1 to %2").arg(iFrom, iTo);
        return false;
    }
    return true;
}

// Open and drop both derive the database name here, so they always agree; for example connection
// "PlantA" gives "vekservice_planta".
QString databaseOf(const QString &iConnection) { return QStringLiteral("vekservice_") + iConnection.toLower(); }

} // namespace

// Lays out linux/bin, config and tmp under iRoot, copies four programs and links two entries back
// to iBinDir; the first failure stops the build with oWhy set.
bool makeRoot(const QString &iRoot, const QString &iBinDir, QString *oWhy)
{
    const QString bin = iRoot + QStringLiteral("/linux/bin");
    for (const char *dir : {"/linux/bin", "/config", "/tmp"})
        QDir().mkpath(iRoot + QLatin1String(dir));
    // vekperl goes to linux/vekperl/bin rather than linux/bin.
    if (!copyProgram(iBinDir + QStringLiteral("/vekpdtserver"), bin + QStringLiteral("/vekpdtserver"), oWhy)
        || !copyProgram(iBinDir + QStringLiteral("/vekpdtkeeper"), bin + QStringLiteral("/vekpdtkeeper"), oWhy)
        || !copyProgram(iBinDir + QStringLiteral("/vekjs"), bin + QStringLiteral("/vekjs"), oWhy)
        || !copyProgram(iBinDir + QStringLiteral("/vekperl"), iRoot + QStringLiteral("/linux/vekperl/bin/vekperl"),
                        oWhy))
        return false;
    // The runner finds its plug-ins and its widget module beside itself.
    for (const char *entry : {"vekjslib", "libvekjsgui.so"}) {
        // QFile::link makes a symbolic link and fails if the name already exists, so building the
        // same root twice fails here.
        if (!QFile::link(iBinDir + QLatin1Char('/') + QLatin1String(entry),
                         bin + QLatin1Char('/') + QLatin1String(entry))) {
            *oWhy = QStringLiteral("cannot link %1").arg(QLatin1String(entry));
            return false;
        }
    }
    return true;
}

namespace {

// A fresh database named after iConnection on the test server of iDriver
// ("QPSQL" or "QMYSQL"), opened as iConnection; the test user may make and
// drop databases of that prefix on both.
bool openServerDatabase(const QString &iDriver, const QString &iConnection, QVariantMap *oParams, QString *oWhy)
{
    // Without server settings there is nothing to connect to; the reason from serverParams is
    // passed on.
    VekTest::ServerParams server;
    if (!VekTest::serverParams(iDriver, &server, oWhy))
        return false;
    const bool mariadb = iDriver == QLatin1String("QMYSQL");
    const QString name = databaseOf(iConnection);
    {
        // The admin connection logs into the server's own database, because the test database is
        // dropped and re-created and cannot be the one it is connected to.
        QSqlDatabase admin = QSqlDatabase::addDatabase(iDriver, iConnection + QStringLiteral("_admin"));
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setPassword(server.password);
        admin.setDatabaseName(server.database);
        if (!admin.open()) {
            *oWhy = QStringLiteral("cannot reach %1: ")
                            .arg(mariadb ? QStringLiteral("MariaDB") : QStringLiteral("PostgreSQL"))
                    + admin.lastError().text();
            return false;
        }
        QSqlQuery query(admin);
        // The result is ignored: this only clears a database left by an earlier run, and the
        // CREATE below is what must succeed.
        query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        // For MariaDB this reads, e.g., "CREATE DATABASE vekservice_planta CHARACTER SET utf8mb4";
        // PostgreSQL gets no suffix.
        if (!query.exec(QStringLiteral("CREATE DATABASE %1%2")
                                .arg(name, mariadb ? QStringLiteral(" CHARACTER SET utf8mb4") : QString()))) {
            *oWhy = query.lastError().text();
            return false;
        }
    }
    // The block above has already destroyed the admin handle and query, so removing the connection
    // does not leave one in use.
    QSqlDatabase::removeDatabase(iConnection + QStringLiteral("_admin"));

    // The test's own connection is registered under iConnection, which the plant builders then
    // fetch by that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(iDriver, iConnection);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(name);
    if (!db.open()) {
        *oWhy = db.lastError().text();
        return false;
    }
    oParams->insert(QStringLiteral("database_type"), iDriver);
    // The server gets host and port as one string, such as "localhost:5432".
    oParams->insert(QStringLiteral("database_host"),
                    QString(server.host + QLatin1Char(':') + QString::number(server.port)));
    oParams->insert(QStringLiteral("database_name"), name);
    oParams->insert(QStringLiteral("database_user"), server.user);
    oParams->insert(QStringLiteral("database_pwd"),
                    QString::fromLatin1(server.password.toUtf8().toBase64().toBase64()));
    oParams->insert(QStringLiteral("database_encrypt"), QStringLiteral("EB642"));
    return true;
}

void dropServerDatabase(const QString &iDriver, const QString &iConnection)
{
    // The test's connection is closed and removed first, so this process holds no session on the
    // database being dropped; false keeps the lookup from opening it.
    QSqlDatabase::database(iConnection, false).close();
    QSqlDatabase::removeDatabase(iConnection);
    VekTest::ServerParams server;
    QString why;
    // Without server settings the drop is skipped silently.
    if (!VekTest::serverParams(iDriver, &server, &why))
        return;
    QSqlDatabase admin = QSqlDatabase::addDatabase(iDriver, iConnection + QStringLiteral("_admin"));
    admin.setHostName(server.host);
    admin.setPort(server.port);
    admin.setUserName(server.user);
    admin.setPassword(server.password);
    admin.setDatabaseName(server.database);
    // PostgreSQL ends the sessions a service left; MariaDB waits for their
    // transactions, within a bound.
    if (admin.open()) {
        if (iDriver == QLatin1String("QMYSQL"))
            QSqlQuery(admin).exec(QStringLiteral("SET SESSION lock_wait_timeout = 30"));
        // WITH (FORCE) makes PostgreSQL end other sessions on the database before dropping it.
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1%2")
                                      .arg(databaseOf(iConnection), iDriver == QLatin1String("QPSQL")
                                                                            ? QStringLiteral(" WITH (FORCE)")
                                                                            : QString()));
    }
    // The handle is cleared before removeDatabase so the connection is no longer referenced.
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(iConnection + QStringLiteral("_admin"));
}

} // namespace

bool openPostgres(const QString &iConnection, QVariantMap *oParams, QString *oWhy)
{
    return openServerDatabase(QStringLiteral("QPSQL"), iConnection, oParams, oWhy);
}

void dropPostgres(const QString &iConnection) { dropServerDatabase(QStringLiteral("QPSQL"), iConnection); }

bool openMariadb(const QString &iConnection, QVariantMap *oParams, QString *oWhy)
{
    return openServerDatabase(QStringLiteral("QMYSQL"), iConnection, oParams, oWhy);
}

void dropMariadb(const QString &iConnection) { dropServerDatabase(QStringLiteral("QMYSQL"), iConnection); }

// Opening creates the file if absent; there is no host or user, and the 10000 ms busy timeout
// makes the server wait on locks held by the test rather than fail.
bool openSqlite(const QString &iConnection, const QString &iFile, QVariantMap *oParams, QString *oWhy)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), iConnection);
    db.setDatabaseName(iFile);
    if (!db.open()) {
        *oWhy = db.lastError().text();
        return false;
    }
    oParams->insert(QStringLiteral("database_type"), QStringLiteral("QSQLITE"));
    oParams->insert(QStringLiteral("database_name"), iFile);
    oParams->insert(QStringLiteral("database_options"), QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    return true;
}

// The failing SQL is put in front of the driver's message so the reason shows which statement
// broke.
bool exec(QSqlDatabase iDb, const QString &iSql, QString *oWhy)
{
    QSqlQuery query(iDb);
    if (!query.exec(iSql)) {
        *oWhy = iSql + QStringLiteral(": ") + query.lastError().text();
        return false;
    }
    return true;
}

// The four tables are created in order, stopping at the first failure; only column types common to
// all three backends are used.
bool createPlantTables(QSqlDatabase iDb, QString *oWhy)
{
    return exec(iDb,
                QStringLiteral("CREATE TABLE mes_pdt_service (id INTEGER PRIMARY KEY, name VARCHAR(64), attr_data TEXT,"
                               " host_name TEXT, host_ip TEXT, last_start_time TEXT, status TEXT)"),
                oWhy)
           && exec(iDb,
                   QStringLiteral("CREATE TABLE mes_pdt_script (id INTEGER PRIMARY KEY, name VARCHAR(64), content TEXT,"
                                  " type TEXT, link_cam INTEGER, encrypt INTEGER, release_status TEXT,"
                                  " active_status TEXT)"),
                   oWhy)
           && exec(iDb,
                   QStringLiteral(
                           "CREATE TABLE mes_pdt_service_script (id INTEGER PRIMARY KEY, script_name VARCHAR(64),"
                           " script_parameter TEXT, status TEXT, trigger_type TEXT, trigger_param TEXT,"
                           " attr_data TEXT)"),
                   oWhy)
           && exec(iDb,
                   QStringLiteral("CREATE TABLE mes_prod_tooling_request (id INTEGER PRIMARY KEY, service_flag INTEGER,"
                                  " kind TEXT, request_data TEXT)"),
                   oWhy);
}

bool writeConfig(const QString &iRoot, const QVariantMap &iDbParams, const QString &iServiceName, int iDebugMode)
{
    // The database keys come from the open call, and service_name and debug_mode are added beside
    // them.
    QVariantMap config = iDbParams;
    config.insert(QStringLiteral("service_name"), iServiceName);
    config.insert(QStringLiteral("debug_mode"), iDebugMode);
    QFile file(iRoot + QStringLiteral("/config/vekpdtserver.cfg"));
    // config must already exist from makeRoot; a failed open or an empty write gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(QJsonObject::fromVariantMap(config)).toJson()) > 0;
}

void startServer(QProcess &ioProcess, const QString &iRoot, const QVariantMap &iExtraEnv)
{
    // Each iExtraEnv value is converted to a string and overrides any inherited variable of the
    // same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Task runners need no display; they start faster without one.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    for (auto it = iExtraEnv.cbegin(); it != iExtraEnv.cend(); ++it)
        env.insert(it.key(), it.value().toString());
    ioProcess.setProcessEnvironment(env);
    // Forwarding the channels puts the server's output into the test's own output.
    ioProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    // Start returns at once; waiting for the server to come up is left to the caller.
    ioProcess.start(iRoot + QStringLiteral("/linux/bin/vekpdtserver"), QStringList());
}

bool stopServer(QProcess &ioProcess, int iTimeoutMs)
{
    // A process that never started or already ended counts as a failed stop.
    if (ioProcess.state() == QProcess::NotRunning)
        return false;
    ::kill(pid_t(ioProcess.processId()), SIGTERM);
    // If it outlives the timeout it is killed and reaped, and the stop reports false.
    if (!ioProcess.waitForFinished(iTimeoutMs)) {
        ioProcess.kill();
        ioProcess.waitForFinished();
        return false;
    }
    // Only a normal exit with code 0 counts as a clean stop.
    return ioProcess.exitStatus() == QProcess::NormalExit && ioProcess.exitCode() == 0;
}

// Sets up a SQLite plant: the database file plant.db sits in the plant's folder beside root and
// out, not inside root.
bool makePlant(Plant &ioPlant, const QString &iConnection, QString *oWhy)
{
    if (!ioPlant.dir.isValid()) {
        *oWhy = QStringLiteral("no temporary folder");
        return false;
    }
    ioPlant.root = ioPlant.dir.filePath(QStringLiteral("root"));
    ioPlant.out = ioPlant.dir.filePath(QStringLiteral("out"));
    ioPlant.connection = iConnection;
    QDir().mkpath(ioPlant.out);
    // VEK_BIN_DIR is the directory the programs are copied and linked from.
    if (!makeRoot(ioPlant.root, QStringLiteral(VEK_BIN_DIR), oWhy)
        || !openSqlite(iConnection, ioPlant.dir.filePath(QStringLiteral("plant.db")), &ioPlant.params, oWhy))
        return false;
    ioPlant.db = QSqlDatabase::database(iConnection);
    // Every plant starts with one service row, id 1 named 'svc'.
    return createPlantTables(ioPlant.db, oWhy)
           && exec(ioPlant.db, QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'svc')"), oWhy);
}

bool makePostgresPlant(Plant &ioPlant, const QString &iConnection, QString *oWhy)
{
    if (!ioPlant.dir.isValid()) {
        *oWhy = QStringLiteral("no temporary folder");
        return false;
    }
    ioPlant.root = ioPlant.dir.filePath(QStringLiteral("root"));
    ioPlant.out = ioPlant.dir.filePath(QStringLiteral("out"));
    ioPlant.connection = iConnection;
    // The flag is set before the database is opened so that closePlant still drops the server
    // database when a later step fails.
    ioPlant.postgres = true;
    QDir().mkpath(ioPlant.out);
    if (!makeRoot(ioPlant.root, QStringLiteral(VEK_BIN_DIR), oWhy) || !openPostgres(iConnection, &ioPlant.params, oWhy))
        return false;
    ioPlant.db = QSqlDatabase::database(iConnection);
    return createPlantTables(ioPlant.db, oWhy)
           && exec(ioPlant.db, QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'svc')"), oWhy);
}

bool makeMariadbPlant(Plant &ioPlant, const QString &iConnection, QString *oWhy)
{
    if (!ioPlant.dir.isValid()) {
        *oWhy = QStringLiteral("no temporary folder");
        return false;
    }
    ioPlant.root = ioPlant.dir.filePath(QStringLiteral("root"));
    ioPlant.out = ioPlant.dir.filePath(QStringLiteral("out"));
    ioPlant.connection = iConnection;
    // Same as the PostgreSQL builder, with the MariaDB flag set before opening for the same
    // reason.
    ioPlant.mariadb = true;
    QDir().mkpath(ioPlant.out);
    if (!makeRoot(ioPlant.root, QStringLiteral(VEK_BIN_DIR), oWhy) || !openMariadb(iConnection, &ioPlant.params, oWhy))
        return false;
    ioPlant.db = QSqlDatabase::database(iConnection);
    return createPlantTables(ioPlant.db, oWhy)
           && exec(ioPlant.db, QStringLiteral("INSERT INTO mes_pdt_service (id, name) VALUES (1, 'svc')"), oWhy);
}

bool makePlantOn(Plant &ioPlant, const QString &iBackend, const QString &iConnection, QString *oWhy)
{
    if (iBackend == QLatin1String("postgresql"))
        return makePostgresPlant(ioPlant, iConnection, oWhy);
    if (iBackend == QLatin1String("mariadb"))
        return makeMariadbPlant(ioPlant, iConnection, oWhy);
    // Any other backend name, including an empty one, gives a SQLite plant.
    return makePlant(ioPlant, iConnection, oWhy);
}

void closePlant(Plant &ioPlant)
{
    // The plant's handle is released first, so no copy outlives the connection removal below.
    ioPlant.db = QSqlDatabase();
    if (ioPlant.postgres) {
        dropPostgres(ioPlant.connection);
        return;
    }
    if (ioPlant.mariadb) {
        dropMariadb(ioPlant.connection);
        return;
    }
    // SQLite needs only the connection closed and removed; the file stays in the plant's folder.
    QSqlDatabase::database(ioPlant.connection, false).close();
    QSqlDatabase::removeDatabase(ioPlant.connection);
}

// Adds a script that is always released, active, not linked and not encrypted; the bind order
// follows the placeholders.
bool addScript(Plant &ioPlant, int iId, const QString &iName, const QString &iType, const QString &iContent,
               QString *oWhy)
{
    QSqlQuery insert(ioPlant.db);
    insert.prepare(
            QStringLiteral("INSERT INTO mes_pdt_script (id, name, content, type, link_cam, encrypt, release_status,"
                           " active_status) VALUES (?, ?, ?, ?, 0, 0, 'released', 'active')"));
    insert.addBindValue(iId);
    insert.addBindValue(iName);
    insert.addBindValue(iContent);
    insert.addBindValue(iType);
    if (!insert.exec()) {
        *oWhy = insert.lastError().text();
        return false;
    }
    return true;
}

// iKind fills trigger_type, and every task is stored as active.
bool addTask(Plant &ioPlant, int iId, const QString &iScript, const QString &iKind, const QString &iTrigger,
             const QString &iAttr, QString *oWhy)
{
    QSqlQuery insert(ioPlant.db);
    insert.prepare(QStringLiteral(
            "INSERT INTO mes_pdt_service_script (id, script_name, status, trigger_type, trigger_param, attr_data)"
            " VALUES (?, ?, 'active', ?, ?, ?)"));
    insert.addBindValue(iId);
    insert.addBindValue(iScript);
    insert.addBindValue(iKind);
    insert.addBindValue(iTrigger);
    // An empty iAttr is stored as NULL rather than an empty string.
    insert.addBindValue(iAttr.isEmpty() ? QVariant() : QVariant(iAttr));
    if (!insert.exec()) {
        *oWhy = insert.lastError().text();
        return false;
    }
    return true;
}

// Makes a script that reads the argument file named by process.argv(1) as JSON and writes an empty
// file into iOut; task_id 7 with /x/args.json makes "<iOut>/7-args.json".
QString touchJs(const QString &iOut)
{
    return QStringLiteral("var sys = __package__.import('sys');\n"
                          "var process = __package__.import('process');\n"
                          "var argv = JSON.parse(sys.readFileAll(process.argv(1)));\n"
                          "sys.writeFile('%1/' + argv.task_id + '-' + process.argv(1).split('/').pop(), '',"
                          " 'overwrite', 'UTF-8', false);\n")
            .arg(iOut);
}

QStringList filesIn(const QString &iDir, const QString &iPattern)
{
    // Only files match, hidden ones included, sorted by name, so callers get a stable order.
    return QDir(iDir).entryList({iPattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Joins every *.log under root/log in name order; unreadable files are skipped and a missing
// folder gives an empty result.
QByteArray logText(const QString &iRoot)
{
    QByteArray text;
    for (const QString &name : filesIn(iRoot + QStringLiteral("/log"), QStringLiteral("*.log"))) {
        QFile log(iRoot + QStringLiteral("/log/") + name);
        if (log.open(QIODevice::ReadOnly))
            text += log.readAll();
    }
    return text;
}

int serviceFlag(QSqlDatabase iDb, int iRequest)
{
    QSqlQuery query(iDb);
    // -1 means the query failed or no request has id iRequest; a NULL flag reads as 0.
    if (!query.exec(QStringLiteral("SELECT service_flag FROM mes_prod_tooling_request WHERE id = %1").arg(iRequest))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace VekServiceFixture
