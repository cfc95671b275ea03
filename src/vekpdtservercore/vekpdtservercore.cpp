#include "vekpdtservercore.h"
#include "vekpdtservercore_p.h"

#include "vekpdtservercrontab.h"
#include "vekpdtserverprocess.h"
#include "vekpdtserverprocess_p.h"
#include "vekpdtserverrunledger_p.h"
#include "vekpdtserverruntable_p.h"
#include "vekpdtserverutil_p.h"

#include "norvex.h"
#include "tdataparse.h"
#include "terror.h"
#include "tfileio.h"
#include "tsqlconnectionpoolv2.h"
#include "tsqldatautilv2.h"
#include "tsqlqueryv2.h"
#include "tsqlselectorv2.h"
#include "tsqlupdaterv2.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVersionNumber>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {

const char kTaskStatement[]
        = "SELECT id,script_name,script_parameter,status,trigger_type,trigger_param,attr_data, S.* "
          "FROM mes_pdt_service_script AS SS LEFT JOIN (SELECT id AS sid, name AS sname, content, type, link_cam, "
          "encrypt "
          "FROM mes_pdt_script WHERE release_status = 'released' AND active_status = 'active') AS S "
          "ON SS.script_name = S.sname WHERE SS.status = 'active'";

// The claim: the ids of at most %2 open requests matching %1, in order,
// locked (%3 passes over rows other sessions hold, where the server can),
// then the update of exactly those. The update repeats "service_flag = 1":
// a row another service has just taken is re-checked and left out.
const char kClaimSelection[] = "SELECT id FROM mes_prod_tooling_request WHERE %1 ORDER BY id ASC LIMIT %2%3";
const char kClaimUpdate[]
        = "UPDATE mes_prod_tooling_request SET service_flag = 0 WHERE service_flag = 1 AND id IN (%1) "
          "RETURNING *";
// Where the server has no UPDATE ... RETURNING (MariaDB; MySQL has no
// RETURNING at all): the update without it, then the rows it took, read in
// the same transaction. The selection holds their locks (the lock clause
// always locks there), so the update takes every one of them. One id per
// statement: for a list of ids in a small table InnoDB scans the whole
// index, and waits for the rows the selection passed over locked.
const char kClaimMark[] = "UPDATE mes_prod_tooling_request SET service_flag = 0 WHERE service_flag = 1 AND id = %1";
const char kClaimRows[] = "SELECT * FROM mes_prod_tooling_request WHERE id IN (%1) ORDER BY id";
// Changes nothing, takes SQLite's write lock.
const char kClaimWriteLock[] = "UPDATE mes_prod_tooling_request SET service_flag = service_flag WHERE 1 = 0";

const int kClaimLimitWithoutCam = 4;

// How long running tasks get to end by themselves when the service stops,
// and then how long after SIGTERM (and again after SIGKILL) their process
// groups get.
const int kShutdownGraceMs = 30000;
// The test-only builds of the service take another grace from their
// environment, so that the crash-point walk need not wait out the whole
// of it in each of its cells; the shipped service has no such knob.
int shutdownGraceMs()
{
#ifdef VEK_PDTSERVER_CRASH_POINTS
    bool isNumber = false;
    const int grace = qEnvironmentVariableIntValue("VEK_PDTSERVER_GRACE_MS", &isNumber);
    if (isNumber && grace > 0)
        return grace;
#endif
    return kShutdownGraceMs;
}
const int kEndGraceMs = 5000;

// The longest wait of a statement of the service for a lock (on SQLite:
// Qt's driver default, unless the configuration sets another), and the
// longest time a statement may take on servers that can bound it: the
// service's one thread runs every task's triggers and its stop.
const qint64 kLockWaitMs = 5000;
const qint64 kStatementMs = 10000;
// How long a request's first give-back waits for a lock: one request held
// by another session must not keep the others from going back. Later tries
// wait as long as any statement.
const qint64 kFirstGiveBackWaitMs = 1000;
// How often requests whose give-back failed are tried again.
const int kGiveBackRetryMs = 10000;
// How long the rows of kept runs wait for those of runs ending after them:
// one statement removes them all.
const int kKeptRowsDelayMs = 1000;
// How long the runs left by a killed service get to end on SIGTERM, all
// together, and then how long after SIGKILL.
const int kLeftRunTermMs = 5000;
const int kLeftRunKillMs = 2000;
// How many requests a start names one by one that stay taken because their
// runs' records are gone or cannot be read; the rest it counts in one line.
const int kNamedRequests = 20;

// The service's record of one run, beside the run's generated files.
const char kRunRecordSuffix[] = ".run";

// iText as the inside of a JSON string, so that a substituted path with a
// backslash or a quote leaves the configuration parseable.
QString jsonEscaped(const QString &iText)
{
    const QByteArray json = QJsonDocument(QJsonArray {iText}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}

// A JSON column read as text and decoded, so that a text that is no JSON
// can be named with its row; blank text and NULL need no decoding. The text
// comes as a string, or as its UTF-8 bytes where the driver hands it over
// so (MariaDB's JSON, whose binary collation flags it binary); bytes that
// are no UTF-8 are refused as such. Qt's parser takes only objects and
// lists: a lone value (a string, a number, true, false or null) is refused
// like broken text, and oLoneKind names it. What is refused is null, as
// the select's own decoding would make it, with the parser's complaint in
// oError.
QVariant decodeJsonColumn(const QVariant &iRaw, QString *oLoneKind, QString *oError)
{
    QByteArray text;
    if (iRaw.userType() == QMetaType::QByteArray) {
        text = iRaw.toByteArray();
        if (text.trimmed().isEmpty())
            return QVariant();
        QTextCodec::ConverterState state;
        QTextCodec::codecForMib(106)->toUnicode(text.constData(), text.size(), &state);
        if (state.invalidChars != 0 || state.remainingChars != 0) {
            *oError = QStringLiteral("its bytes are no UTF-8 text");
            return QVariant();
        }
    } else if (iRaw.userType() != QMetaType::QString || iRaw.toString().trimmed().isEmpty()) {
        return TSqlDataUtilV2::formatSqlValue(iRaw, QStringLiteral("json"));
    } else {
        text = iRaw.toString().toUtf8();
    }
    QJsonParseError where;
    const QJsonDocument document = QJsonDocument::fromJson(text, &where);
    if (where.error == QJsonParseError::NoError)
        return document.isArray() ? QVariant(document.array().toVariantList())
                                  : QVariant(document.object().toVariantMap());
    const QJsonArray wrapped = QJsonDocument::fromJson('[' + text + ']').array();
    const QJsonValue lone = wrapped.size() == 1 ? wrapped.at(0) : QJsonValue(QJsonValue::Undefined);
    switch (lone.type()) {
    case QJsonValue::String:
        *oLoneKind = QStringLiteral("string");
        break;
    case QJsonValue::Double:
        *oLoneKind = QStringLiteral("number");
        break;
    case QJsonValue::Bool:
        *oLoneKind = QStringLiteral("boolean");
        break;
    case QJsonValue::Null:
        *oLoneKind = QStringLiteral("null");
        break;
    default:
        *oError = QStringLiteral("%1 at offset %2").arg(where.errorString()).arg(where.offset);
        break;
    }
    return QVariant();
}

// The JSON columns of a task row.
const char *const kTaskJsonColumns[] = {"script_parameter", "trigger_param", "attr_data"};

void decodeTaskJson(QVariantMap &ioRow, int iTaskId)
{
    for (const char *column : kTaskJsonColumns) {
        const QString key = QLatin1String(column);
        const auto it = ioRow.find(key);
        if (it == ioRow.end())
            continue;
        QString loneKind;
        QString error;
        it.value() = decodeJsonColumn(it.value(), &loneKind, &error);
        if (!loneKind.isEmpty()) {
            VEK_LOG(QStringLiteral("task %1: %2 is a JSON %3, not an object, and is taken as null!")
                            .arg(iTaskId)
                            .arg(key, loneKind),
                    "error", 0);
        } else if (!error.isEmpty()) {
            VEK_LOG(QStringLiteral("task %1: %2 is not valid JSON and is taken as null! ERROR:%3")
                            .arg(iTaskId)
                            .arg(key, error),
                    "error", 0);
        }
    }
}

// The CAM interface list of the service row's attr_data (read as text); a
// list that cannot be read is named with the service, since every CAM task
// would then wait for an interface for ever.
QVariantList serviceCamInterfaces(const QVariant &iAttrData, const QString &iService)
{
    QString loneKind;
    QString error;
    const QVariant attrData = decodeJsonColumn(iAttrData, &loneKind, &error);
    QString problem;
    if (!error.isEmpty())
        problem = QStringLiteral("attr_data is not valid JSON");
    else if (!loneKind.isEmpty())
        problem = QStringLiteral("attr_data is a JSON %1, not an object").arg(loneKind);
    else if (attrData.type() == QVariant::List)
        problem = QStringLiteral("attr_data is a JSON list, not an object");
    const QVariant cams = attrData.toMap().value(QStringLiteral("cam_interface"));
    if (problem.isEmpty() && cams.isValid() && !cams.isNull() && cams.userType() != QMetaType::Nullptr
        && cams.type() != QVariant::List)
        problem = QStringLiteral("cam_interface of attr_data is not a list");
    if (!problem.isEmpty()) {
        VEK_LOG(QStringLiteral("service [%1]: %2, no CAM interface is set up!%3")
                        .arg(iService, problem, error.isEmpty() ? QString() : QStringLiteral(" ERROR:") + error),
                "error", 0);
    }
    return cams.toList();
}

// The file an SQLite configuration names, in oPath; false when it names
// none (an in-memory database). Opening a file that does not exist would
// create it.
bool sqliteDatabaseFile(const QVariantMap &iConfig, QString *oPath)
{
    if (iConfig.value(QStringLiteral("database_type")).toString() != QLatin1String("QSQLITE"))
        return false;
    const QString name = iConfig.value(QStringLiteral("database_name")).toString();
    if (name == QLatin1String(":memory:"))
        return false;
    QString path = name;
    if (iConfig.value(QStringLiteral("database_options")).toString().contains(QLatin1String("QSQLITE_OPEN_URI"))
        && name.startsWith(QLatin1String("file:"))) {
        const QUrl url(name);
        if (QUrlQuery(url).queryItemValue(QStringLiteral("mode")) == QLatin1String("memory")
            || url.path() == QLatin1String(":memory:"))
            return false;
        path = url.path();
    }
    *oPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return true;
}

QVariantMap claimFieldFormat()
{
    QVariantMap format;
    for (const char *column :
         {"layers", "prod_machines", "prod_machine_stations", "prod_workshift", "tags", "sys_tags", "related_lots"})
        format.insert(QLatin1String(column), QStringLiteral("ARRAY"));
    for (const char *column : {"request_data", "prod_json_data", "standard_json_data", "qc_param", "qc_json_data",
                               "qc_result_json_data", "attr_data", "action_data", "extra_data", "sys_data"})
        format.insert(QLatin1String(column), QStringLiteral("JSON"));
    return format;
}

// Copies iFrom's values into ioTo, each pair naming the key in ioTo first
// and the key in iFrom second.
void copyKeys(QVariantMap &ioTo, const QVariantMap &iFrom,
              std::initializer_list<std::pair<const char *, const char *>> iPairs)
{
    for (const auto &pair : iPairs)
        ioTo.insert(QLatin1String(pair.first), iFrom.value(QLatin1String(pair.second)));
}

QString envPathSeparator() { return QString(QDir::listSeparator()); }

// The busy time-out the configuration sets for SQLite ("QSQLITE_BUSY_TIMEOUT"
// in database_options), else the driver's default.
qint64 sqliteBusyTimeout(const QVariantMap &iConfig)
{
    const QStringList options = iConfig.value(QStringLiteral("database_options")).toString().split(QLatin1Char(';'));
    for (const QString &option : options) {
        const QString name = option.section(QLatin1Char('='), 0, 0).trimmed();
        bool isNumber = false;
        const qint64 value = option.section(QLatin1Char('='), 1).trimmed().toLongLong(&isNumber);
        if (name == QLatin1String("QSQLITE_BUSY_TIMEOUT") && isNumber && value >= 0)
            return value;
    }
    return kLockWaitMs;
}

} // namespace

// ----------------------------------------------------------------------
// Private record

VekPdtServerCorePrivate::VekPdtServerCorePrivate(VekPdtServerCore *iQ)
    : serviceStartTime(VekPdtServerUtil::processStartTime(QCoreApplication::applicationPid()))
    , q_ptr(iQ)
{}

void VekPdtServerCorePrivate::dropCrontab()
{
    Q_Q(VekPdtServerCore);
    if (!crontab)
        return;
    // A tick already queued must not reach the dispatcher with the next task table.
    QObject::disconnect(crontab, nullptr, q, nullptr);
    if (VekPdtServerUtil::isStopRequested()) {
#ifdef VEK_PDTSERVER_CRASH_POINTS
        takeInEndsFirst();
#endif
        leaveUnstartedRuns();
    }
    crontab->retire();
    crontab->quit();
    crontab->wait();
    // Deferred: this may run inside one of the old object's own ticks.
    crontab->deleteLater();
    crontab = nullptr;
}

bool VekPdtServerCorePrivate::settleCalendarRun(VekPdtServerProcess *iRun, bool iEnded)
{
    const auto it = calendarRuns.find(iRun);
    if (it == calendarRuns.end())
        return true;
    // Each flag is set before the run's thread ends, and none is undone
    // once the stop was asked for.
    const bool stopped = iRun->isStoppedBeforeStart();
    if (!stopped && !iEnded && !iRun->isProgramStarted())
        return false;
    const QDateTime time = it.value();
    calendarRuns.erase(it);
    // A run whose program failed to start for a reason of its own is named
    // by its own line, and is not run again.
    if (!stopped)
        return true;
    const int taskId = iRun->processArgv().value(QStringLiteral("task_id")).toInt();
    if (crontab) {
        crontab->leaveToNextStart(taskId, time);
    } else {
        VEK_LOG(QStringLiteral("task %1 did not run for its calendar time %2: the service stops, and its schedule "
                               "is gone; the next start does not run it")
                        .arg(taskId)
                        .arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                "error", 0);
    }
    return true;
}

void VekPdtServerCorePrivate::leaveUnstartedRuns()
{
    // Once the stop is asked for, a run handed out either has started its
    // program or never will: the start sees the stop and gives up, at once
    // unless a keeper is slow to answer. The runs whose ends came first
    // were settled as they ended; the rest are settled here. One still
    // undecided after the bound counts as started, so that no time fires
    // twice.
    const int boundMs = 2000;
    const QDeadlineTimer bound(boundMs);
    for (;;) {
        VekPdtServerProcess *undecided = nullptr;
        for (VekPdtServerProcess *run : calendarRuns.keys()) {
            if (!settleCalendarRun(run, run->isFinished()))
                undecided = run;
        }
        if (!undecided)
            return;
        if (bound.hasExpired())
            break;
        undecided->wait(QDeadlineTimer(qMin<qint64>(10, bound.remainingTime())));
    }
    for (auto it = calendarRuns.cbegin(); it != calendarRuns.cend(); ++it) {
        VEK_LOG(QStringLiteral("task %1 may not run for its calendar time %2: its run had not started its program %3 "
                               "s into the stop; counted as started, the next start does not run it")
                        .arg(it.key()->processArgv().value(QStringLiteral("task_id")).toString(),
                             it.value().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                             QString::number(boundMs / 1000)),
                "error", 0);
    }
    // Named: their ends settle nothing more.
    calendarRuns.clear();
}

#ifdef VEK_PDTSERVER_CRASH_POINTS
void VekPdtServerCorePrivate::stopAtRun()
{
    // VEK_PDTSERVER_STOP_AT_RUN=N: the service is signalled to stop as it
    // hands out its N-th run of a calendar time, once the runs handed out
    // before have started their programs or ended: that run, and no other,
    // is one the stop keeps from starting.
    static int handedOut = 0;
    if (++handedOut != qEnvironmentVariableIntValue("VEK_PDTSERVER_STOP_AT_RUN"))
        return;
    const QDeadlineTimer bound(10000);
    for (VekPdtServerProcess *run : calendarRuns.keys()) {
        // Its program may go on for long: looked at every 10 ms.
        while (!run->isProgramStarted() && !run->isFinished() && !bound.hasExpired())
            run->wait(QDeadlineTimer(qMin<qint64>(10, bound.remainingTime())));
    }
    ::raise(SIGTERM);
}

void VekPdtServerCorePrivate::takeInEndsFirst()
{
    Q_Q(VekPdtServerCore);
    // VEK_PDTSERVER_ENDS_FIRST: the ends of the runs that did not start
    // reach the bookkeeping before the stop hands its runs over, the order
    // a loaded host may take.
    if (!qEnvironmentVariableIsSet("VEK_PDTSERVER_ENDS_FIRST"))
        return;
    const QDeadlineTimer bound(10000);
    for (auto it = calendarRuns.cbegin(); it != calendarRuns.cend(); ++it) {
        if (!it.key()->isProgramStarted())
            it.key()->wait(bound);
    }
    QCoreApplication::sendPostedEvents(q, QEvent::MetaCall);
}

void VekPdtServerCorePrivate::loadUntilStopped()
{
    // VEK_PDTSERVER_LOAD_UNTIL_STOPPED: the load, its schedule's memory
    // opened, lasts until a stop is asked for (a minute at most), as a load
    // of thousands of tasks on a slow disk does.
    if (!qEnvironmentVariableIsSet("VEK_PDTSERVER_LOAD_UNTIL_STOPPED"))
        return;
    const QDeadlineTimer bound(60000);
    while (!VekPdtServerUtil::isStopRequested() && !bound.hasExpired())
        QThread::msleep(10);
}
#endif

QVariantMap VekPdtServerCorePrivate::baseProcessArgv(const QVariantMap &iTask)
{
    Q_Q(VekPdtServerCore);
    QVariantMap argv;
    copyKeys(argv, taskDbArgs,
             {{"database_host", "database_host"},
              {"database_port", "database_port"},
              {"database_name", "database_name"},
              {"database_user", "database_user"},
              {"database_pwd", "database_pwd"},
              {"database_options", "database_options"}});
    const QString binPath = q->appBinPath();
    const QString platformPath = QFileInfo(binPath).absolutePath();
    argv.insert(QStringLiteral("app_root_path"), QFileInfo(platformPath).absolutePath());
    argv.insert(QStringLiteral("app_platform_path"), platformPath);
    argv.insert(QStringLiteral("app_bin_path"), binPath);
    argv.insert(QStringLiteral("app_temp_path"), q->appTempPath());
    copyKeys(argv, iTask,
             {{"trigger_type", "trigger_type"},
              {"task_id", "id"},
              {"link_cam", "link_cam"},
              {"script_name", "script_name"},
              {"script_type", "type"},
              {"script_parameter", "script_parameter"},
              {"script_attr_data", "attr_data"}});
    argv.insert(QStringLiteral("script_file"),
                q->getScriptFilePath(iTask.value(QStringLiteral("script_name")).toString()));
    return argv;
}

void VekPdtServerCorePrivate::lendCamInterface(const QString &iUser, QVariantMap &ioArgv)
{
    camBusy[iUser] = true;
    copyKeys(ioArgv, camInterfaces.value(iUser),
             {{"cam_type", "type"},
              {"cam_bin_path", "bin_path"},
              {"cam_home_path", "home_path"},
              {"cam_user", "user"},
              {"cam_edir", "cam_edir"},
              {"cam_ver", "cam_ver"},
              {"cam_dir", "cam_dir"}});
}

VekPdtServerProcess *VekPdtServerCorePrivate::prepareRun(const QVariantMap &iArgv, QString *oFailure)
{
    Q_Q(VekPdtServerCore);
    auto *process = new VekPdtServerProcess(q);
    process->setProcessArgv(iArgv);
    QVariantMap record;
    record.insert(QStringLiteral("service_pid"), QCoreApplication::applicationPid());
    record.insert(QStringLiteral("service_start"), serviceStartTime);
    record.insert(QStringLiteral("task_id"), iArgv.value(QStringLiteral("task_id")));
    const QVariant requestId = claimedRequest(iArgv);
    if (requestId.isValid()) {
        record.insert(QStringLiteral("request_id"), requestId);
        // The claim writes the run's row in the run table; a record
        // without this is one of an earlier version of the service.
        record.insert(QStringLiteral("run_row"), true);
    }
    record.insert(QStringLiteral("files"), process->runFiles());
    const QString recordPath = iArgv.value(QStringLiteral("app_temp_path")).toString() + QLatin1Char('/')
                               + TDataParse::getUuid() + QLatin1String(kRunRecordSuffix);
    Ledger ledger(new VekPdtServerRunLedger);
    QString failure;
    if (ledger->prepare(recordPath, record, &failure)) {
        if (process->writeRunFiles(&failure)) {
            process->setRunRecordFile(recordPath);
            runLedgers.insert(process, ledger);
            return process;
        }
        ledger->remove();
    }
    delete process;
    *oFailure = failure;
    return nullptr;
}

void VekPdtServerCorePrivate::dropPreparedRun(VekPdtServerProcess *iProcess)
{
    const QVariantMap argv = iProcess->processArgv();
    const QString user = argv.value(QStringLiteral("cam_user")).toString();
    if (argv.value(QStringLiteral("link_cam")).toInt() > 0 && camBusy.contains(user))
        camBusy.insert(user, false);
    for (const QString &file : iProcess->runFiles())
        QFile::remove(file);
    const Ledger ledger = runLedgers.take(iProcess);
    if (ledger)
        ledger->remove();
    delete iProcess;
}

bool VekPdtServerCorePrivate::ensureRunTable(bool iLog)
{
    using State = VekPdtServerRunTable::State;
    const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
    boundStatements(database);
    const VekPdtServerRunTable::Check check = VekPdtServerRunTable::ensure(database);
    runTableReady = check.state == State::Ready;
    runTableReadable = runTableReady || (check.state == State::Denied && check.error.isEmpty());
    runTableMadeNow = runTableMadeNow || check.created;
    if (check.created && runTableSeen) {
        // Gone while the service ran: only this service knows the rows went
        // with it. A service of this database that was stopped meanwhile
        // finds a table at its start and takes its runs' rows as settled.
        VEK_LOG(QStringLiteral("run table [%1] made anew: it was gone while the service ran, and the rows of the runs "
                               "going then, of every service of this database, went with it; their requests stay "
                               "taken where those runs cannot be settled, and a service stopped meanwhile cannot "
                               "tell at its start which of its requests lost their rows (docs/service.md, \"The run "
                               "ledger and the recovery table\")")
                        .arg(VekPdtServerRunTable::name()),
                "error", 0);
    } else if (check.created) {
        VEK_LOG(QStringLiteral("run table [%1] made").arg(VekPdtServerRunTable::name()), "info", 1);
    }
    runTableSeen = runTableSeen || check.state != VekPdtServerRunTable::State::Missing;
    if (runTableReady || !iLog)
        return runTableReady;
    const QString table = VekPdtServerRunTable::name();
    const QString grants = VekPdtServerRunTable::privileges().join(QStringLiteral(", "));
    QString line;
    switch (check.state) {
    case State::Missing:
        line = QStringLiteral("run table [%1] cannot be found, and making it failed: %2 (reading it: %3); no tooling "
                              "request is claimed until it is there: make it and grant the service's database user "
                              "%4 on it")
                       .arg(table, check.error.simplified(), check.readError.simplified(), grants);
        break;
    case State::Denied:
        line = QStringLiteral("run table [%1] is there, but the service's database user lacks %2 on it%3; no tooling "
                              "request is claimed until it has them: grant it %4 on it")
                       .arg(table, check.lacking.join(QStringLiteral(", ")),
                            check.error.isEmpty() ? QString() : QStringLiteral(": ") + check.error.simplified(),
                            grants);
        break;
    case State::Unreadable:
    case State::Ready:
        line = QStringLiteral("run table [%1] is there, but cannot be read now: %2; no tooling request is claimed "
                              "until it can be (the service's database user needs %3 on it)")
                       .arg(table, check.error.simplified(), grants);
        break;
    }
    VEK_LOG(line + QStringLiteral(" (docs/service.md, \"The run ledger and the recovery table\")"), "error", 0);
    return false;
}

bool VekPdtServerCorePrivate::mayClaim(int iTaskId)
{
    if (runTableReady)
        return true;
    // Tried again every few seconds, not at every tick of every task.
    if (!runTableRetry.hasExpired()) {
        VEK_LOG(QStringLiteral("task %1 claims nothing: the run table cannot be used yet").arg(iTaskId), "debug", 5);
        return false;
    }
    runTableRetry = QDeadlineTimer(kGiveBackRetryMs);
    return ensureRunTable(true);
}

QString VekPdtServerCorePrivate::requestIdText(const QVariant &iRequestId, const QSqlDatabase &iDatabase)
{
    // An id the driver read as text stays text, also where it reads as a
    // number: '007' compared with 7 would be refused by PostgreSQL, match
    // nothing on SQLite, and on MySQL match '7' as well.
    const int type = iRequestId.userType();
    // An unsigned id past the signed range (MariaDB's SERIAL is BIGINT
    // UNSIGNED) would wrap to a negative number and match nothing.
    if (type == QMetaType::ULongLong || type == QMetaType::UInt)
        return QString::number(iRequestId.toULongLong());
    bool isNumber = false;
    const qlonglong number = iRequestId.toLongLong(&isNumber);
    if (type == QMetaType::QString || type == QMetaType::QByteArray || !isNumber)
        return TSqlDataUtilV2::singleQuote(iRequestId.toString(), iDatabase.driverName());
    return QString::number(number);
}

void VekPdtServerCorePrivate::startProcess(VekPdtServerProcess *iProcess)
{
    Q_Q(VekPdtServerCore);
    VekPdtServerProcess *process = iProcess;
    runningProcesses.insert(process, true);
    // A run of a calendar time: a stop that keeps it from starting leaves
    // the time to the next start.
    const QDateTime calendarTime = crontab ? crontab->firingTime() : QDateTime();
    if (calendarTime.isValid()) {
#ifdef VEK_PDTSERVER_CRASH_POINTS
        stopAtRun();
#endif
        calendarRuns.insert(process, calendarTime);
    }
    // On the run's own thread, as it ends: a stop that waits for the runs
    // learns of each end at once.
    QObject::connect(
            process, &QThread::finished, process,
            [this, process]() {
                QMutexLocker locker(&endedMutex);
                endedRuns.insert(process);
                runEnded.release();
            },
            Qt::DirectConnection);
    QObject::connect(process, &QThread::finished, q, &VekPdtServerCore::onProcessFinished);
    QObject::connect(process, &QThread::finished, process, &QObject::deleteLater);
    process->start(QThread::InheritPriority);
}

QVariant VekPdtServerCorePrivate::claimedRequest(const QVariantMap &iArgv)
{
    const QVariant request = iArgv.value(QStringLiteral("tooling_request_data"));
    return request.isValid() ? request.toMap().value(QStringLiteral("id")) : QVariant();
}

bool VekPdtServerCorePrivate::giveBack(const Ledger &iLedger, const Settlement &iRun, qint64 iLockWaitMs)
{
    const QString request = iRun.requestId.toString();
    // At stop (and at start) a locked database must not hold the service
    // past its bound: what is left of it bounds the wait for the lock, and a
    // request that cannot go back is named (its ledger keeps it).
    if (stopDeadline.hasExpired()) {
        VEK_LOG(QStringLiteral("give back tooling request %1 of task %2 failed: no time is left for it")
                        .arg(request)
                        .arg(iRun.taskId),
                "error", 0);
        return false;
    }
    // The run table says whether the give-back went through: the note only
    // tells the next start that it was decided, which for a left run it
    // decides again the same way from what lies on disk.
    if (!iLedger->isAdopted())
        iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::InFlight);
    VEK_CRASH_POINT("service-give-back");
    const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
    boundStatements(database, iLockWaitMs);
    const QString requestLiteral = requestIdText(iRun.requestId, database);
    QString error;
    VekPdtServerRunTable::GiveBack done = VekPdtServerRunTable::GiveBack::Failed;
    if (iRun.legacy) {
        // Only a request still marked taken goes back.
        QSqlQuery query(database);
        if (query.exec(QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 1 WHERE id = %1 AND "
                                      "service_flag = 0")
                               .arg(requestLiteral)))
            done = query.numRowsAffected() != 0 ? VekPdtServerRunTable::GiveBack::GivenBack
                                                : VekPdtServerRunTable::GiveBack::NotTaken;
        else
            error = query.lastError().text();
    } else {
        done = VekPdtServerRunTable::giveBack(database, iLedger->runId(), requestLiteral, &error);
    }
    if (done == VekPdtServerRunTable::GiveBack::Failed) {
        VEK_LOG(QStringLiteral("give back tooling request %1 of task %2 failed: %3")
                        .arg(request)
                        .arg(iRun.taskId)
                        .arg(error),
                "error", 0);
        if (!iLedger->isAdopted())
            iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::Owed);
        return false;
    }
    VEK_CRASH_POINT("service-give-back-committed");
    // Said only of a request that went back.
    if (done == VekPdtServerRunTable::GiveBack::GivenBack) {
        VEK_LOG(QStringLiteral("tooling request %1 of task %2 given back: %3")
                        .arg(request)
                        .arg(iRun.taskId)
                        .arg(iRun.why),
                "info", 1);
    } else if (done == VekPdtServerRunTable::GiveBack::NotTheRuns) {
        VEK_LOG(QStringLiteral("tooling request %1 of task %2 not given back: its run holds no row in %3 any more, so "
                               "the request is not the run's to give back")
                        .arg(request)
                        .arg(iRun.taskId)
                        .arg(VekPdtServerRunTable::name()),
                "error", 0);
    }
    settleLedger(iLedger);
    return true;
}

void VekPdtServerCorePrivate::settleLedger(const Ledger &iLedger)
{
    // Noted first through the mark the service holds open: a folder that
    // cannot be written keeps the files, and the next start then only
    // removes them. A left run's ledger notes it only then: the run table
    // tells the same of a request, and opening each mark anew would cost a
    // start with many left runs dearly.
    if (!iLedger->isAdopted())
        iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::Settled);
    VEK_CRASH_POINT("service-settled");
    if (!iLedger->remove()) {
        if (iLedger->isAdopted())
            iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::Settled);
        staleLedgers.append(iLedger);
        startRetryTimer();
    }
}

void VekPdtServerCorePrivate::startRetryTimer()
{
    Q_Q(VekPdtServerCore);
    if (!giveBackTimer) {
        giveBackTimer = new QTimer(q);
        giveBackTimer->setSingleShot(true);
        giveBackTimer->setInterval(kGiveBackRetryMs);
        QObject::connect(giveBackTimer, &QTimer::timeout, q, [this]() { retryGiveBacks(); });
    }
    if (!VekPdtServerUtil::isStopRequested() && !giveBackTimer->isActive())
        giveBackTimer->start();
}

void VekPdtServerCorePrivate::keepForGiveBack(const Ledger &iLedger, const Settlement &iRun)
{
    // The ledger says what this service owes: a service that starts after
    // this one ended gives the request back (its row is still there). A
    // left run's ledger needs no note: it is decided the same way again.
    if (!iLedger->isAdopted())
        iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::Owed);
    keptRequests.append({iLedger, iRun});
    startRetryTimer();
}

void VekPdtServerCorePrivate::keepRequest(const Ledger &iLedger, const Settlement &iRun)
{
    Q_Q(VekPdtServerCore);
    if (iRun.legacy || !iLedger->hasRunRow()) {
        settleLedger(iLedger);
        return;
    }
    // A left run is decided by what lies on disk and in the run table, the
    // same again at a later start: only a live run's decision, which took
    // in what its thread saw, needs the note.
    if (!iLedger->isAdopted())
        iLedger->noteGiveBack(VekPdtServerRunLedger::GiveBack::Kept);
    VEK_CRASH_POINT("service-kept");
    keptLedgers.append(iLedger);
    // The rows of the runs that end meanwhile go in the same statement.
    if (!keptTimer) {
        keptTimer = new QTimer(q);
        keptTimer->setSingleShot(true);
        keptTimer->setInterval(kKeptRowsDelayMs);
        QObject::connect(keptTimer, &QTimer::timeout, q, [this]() { flushKeptRows(kFirstGiveBackWaitMs); });
    }
    if (!VekPdtServerUtil::isStopRequested() && !keptTimer->isActive())
        keptTimer->start();
}

void VekPdtServerCorePrivate::flushKeptRows(qint64 iLockWaitMs)
{
    if (keptLedgers.isEmpty())
        return;
    QString error;
    QStringList removed;
    bool done = false;
    if (stopDeadline.hasExpired()) {
        error = QStringLiteral("no time is left for it");
    } else {
        QStringList ids;
        for (const Ledger &ledger : qAsConst(keptLedgers))
            ids << ledger->runId();
        const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
        boundStatements(database, iLockWaitMs);
        done = VekPdtServerRunTable::remove(database, ids, &removed, &error);
    }
    const QSet<QString> gone(removed.cbegin(), removed.cend());
    const QList<Ledger> kept = keptLedgers;
    keptLedgers.clear();
    for (const Ledger &ledger : kept) {
        if (gone.contains(ledger->runId().toLower()) || !VekPdtServerRunTable::isRunId(ledger->runId()))
            settleLedger(ledger);
        else
            keptLedgers.append(ledger);
    }
    // The requests stay taken all the same; only the rows wait, and a start
    // after this service finds them by the ledgers kept with them.
    if (!done) {
        VEK_LOG(QStringLiteral("remove the rows of %1 settled runs from %2 failed: %3; tried again later")
                        .arg(keptLedgers.size())
                        .arg(VekPdtServerRunTable::name(), error),
                "error", 0);
        startRetryTimer();
    }
}

void VekPdtServerCorePrivate::retryGiveBacks()
{
    // Files of settled runs that could not be removed before.
    const QList<Ledger> stale = staleLedgers;
    staleLedgers.clear();
    for (const Ledger &ledger : stale) {
        if (!ledger->remove())
            staleLedgers.append(ledger);
    }
    // While the service runs, a pass waits for locks about as long as one
    // first give-back, however many requests other sessions hold: the tasks
    // go on meanwhile, and the requests not tried come first next time. At
    // stop every request is tried, within what is left of the stop.
    const bool stopping = VekPdtServerUtil::isStopRequested();
    const QDeadlineTimer budget(kFirstGiveBackWaitMs);
    const QList<KeptRequest> kept = keptRequests;
    keptRequests.clear();
    QList<KeptRequest> failed;
    for (const KeptRequest &request : kept) {
        if (!stopping && budget.hasExpired()) {
            keptRequests.append(request);
            continue;
        }
        const qint64 lockWaitMs = stopping ? kLockWaitMs : qMax<qint64>(1, budget.remainingTime());
        if (!giveBack(request.ledger, request.run, lockWaitMs))
            failed.append(request);
    }
    keptRequests += failed;
    if (!keptLedgers.isEmpty() && (stopping || !budget.hasExpired()))
        flushKeptRows(stopping ? kLockWaitMs : qMax<qint64>(1, budget.remainingTime()));
    if ((!keptRequests.isEmpty() || !staleLedgers.isEmpty() || !keptLedgers.isEmpty()) && !stopping)
        startRetryTimer();
}

VekPdtServerRunLedger::Action VekPdtServerCorePrivate::decideRun(const VekPdtServerRunLedger::Observation &iSeen,
                                                                 const Ledger &iLedger, int iTaskId)
{
    const int row = VekPdtServerRunLedger::decideRow(iSeen);
    VEK_LOG(QStringLiteral("run [%1] of task %2: recovery table row %3")
                    .arg(iLedger->runId())
                    .arg(iTaskId)
                    .arg(row + 1),
            "debug", 5);
    return VekPdtServerRunLedger::decide(iSeen);
}

void VekPdtServerCorePrivate::settle(const Ledger &iLedger, VekPdtServerRunLedger::Action iAction,
                                     const Settlement &iRun)
{
    using A = VekPdtServerRunLedger::Action;
    const QString request = iRun.requestId.toString();
    auto named = [&](const QString &iWhy, bool iError) {
        const QString line = QStringLiteral("tooling request %1 of task %2 %3").arg(request).arg(iRun.taskId).arg(iWhy);
        if (iError) {
            VEK_LOG(line, "error", 0);
        } else {
            VEK_LOG(line, "info", 1);
        }
    };
    switch (iAction) {
    case A::GiveBack:
        if (!giveBack(iLedger, iRun, kFirstGiveBackWaitMs))
            keepForGiveBack(iLedger, iRun);
        return;
    case A::Leave:
        named(QStringLiteral("left as it is: the run table cannot be read now; a later start looks at it again"), true);
        return;
    case A::KeepUnknownEnd:
        named(QStringLiteral("stays taken: the program of its run outlived its keeper and ended unseen, whether it "
                             "did its work is unknown"),
              true);
        keepRequest(iLedger, iRun);
        return;
    case A::KeepUnknownOwner:
        named(QStringLiteral("is left as it is: its run's record holds no row in %1 (an earlier version of the "
                             "service wrote it, or the table was dropped), so whether its claim or its give-back "
                             "went through is unknown")
                      .arg(VekPdtServerRunTable::name()),
              true);
        settleLedger(iLedger);
        return;
    case A::KeepDone:
        if (iRun.left)
            named(QStringLiteral("stays taken: its run ended by itself (%1) while no service watched it")
                          .arg(iRun.endNote),
                  false);
        keepRequest(iLedger, iRun);
        return;
    case A::Keep:
        keepRequest(iLedger, iRun);
        return;
    case A::Forget:
    case A::Wait:
    case A::End:
        break;
    }
    settleLedger(iLedger);
}

void VekPdtServerCorePrivate::boundStatements(const QSqlDatabase &iDatabase, qint64 iLockWaitMs)
{
    // The first statement of the service comes after this: the bounds go
    // on the session it will run on.
    QSqlDatabase opened = iDatabase;
    if (!opened.isOpen() && !opened.open())
        return;
    const QString driver = iDatabase.driverName();
    // SQLite keeps the busy time-out the configuration chose.
    qint64 lockMs = driver == QLatin1String("QSQLITE") ? sqliteBusyTimeout(config) : kLockWaitMs;
    if (iLockWaitMs >= 0)
        lockMs = qMin(lockMs, iLockWaitMs);
    qint64 statementMs = kStatementMs;
    if (!stopDeadline.isForever()) {
        const qint64 left = qMax<qint64>(1, stopDeadline.remainingTime());
        lockMs = qMin(lockMs, left);
        statementMs = qMin(statementMs, left);
    }
    QSqlQuery query(iDatabase);
    if (driver == QLatin1String("QPSQL")) {
        query.exec(QStringLiteral("SET lock_timeout = %1").arg(lockMs));
        query.exec(QStringLiteral("SET statement_timeout = %1").arg(statementMs));
    } else if (driver == QLatin1String("QMYSQL")) {
        // Qt's driver settles for three-byte UTF-8 with MariaDB's client
        // library, and the server hands a character past it over as "?": a
        // row the run gets would not be the row, and a text id holding one
        // would match nothing. A server without utf8mb4 keeps what it has.
        query.exec(QStringLiteral("SET NAMES utf8mb4"));
        // InnoDB counts whole seconds; MariaDB bounds any statement, MySQL
        // only selects.
        query.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1")
                           .arg(qMax<qint64>(1, (lockMs + 999) / 1000)));
        if (!query.exec(QStringLiteral("SET SESSION max_statement_time = %1").arg(double(statementMs) / 1000.0)))
            query.exec(QStringLiteral("SET SESSION max_execution_time = %1").arg(statementMs));
    } else if (driver == QLatin1String("QSQLITE")) {
        query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(lockMs));
    }
}

QString VekPdtServerCorePrivate::claimLockClause(const QSqlDatabase &iDatabase)
{
    if (serverSkipsLocked < 0 && iDatabase.isOpen()) {
        QSqlQuery query(iDatabase);
        const QString driver = iDatabase.driverName();
        if (driver == QLatin1String("QPSQL")) {
            if (query.exec(QStringLiteral("SHOW server_version_num")) && query.next())
                serverSkipsLocked = query.value(0).toInt() >= 90500 ? 1 : 0;
        } else if (driver == QLatin1String("QMYSQL")) {
            if (query.exec(QStringLiteral("SELECT VERSION()")) && query.next()) {
                const QString text = query.value(0).toString();
                const QVersionNumber version = QVersionNumber::fromString(text);
                serverSkipsLocked = text.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
                                            ? version >= QVersionNumber(10, 6)
                                            : version >= QVersionNumber(8, 0, 1);
            }
        } else {
            serverSkipsLocked = 0;
        }
    }
    if (serverSkipsLocked > 0)
        return QStringLiteral(" FOR UPDATE SKIP LOCKED");
    // The claim's rows are read after its update there, which must take
    // every id selected: the selection locks them, waiting within the
    // lock bound for rows another session holds.
    return iDatabase.driverName() == QLatin1String("QMYSQL") ? QStringLiteral(" FOR UPDATE") : QString();
}

void VekPdtServerCorePrivate::finishRun(VekPdtServerProcess *iProcess)
{
    runningProcesses.remove(iProcess);
    settleCalendarRun(iProcess, true);
    {
        QMutexLocker locker(&endedMutex);
        endedRuns.remove(iProcess);
    }
    const QVariantMap argv = iProcess->processArgv();
    const int taskId = argv.value(QStringLiteral("task_id")).toInt();
    VEK_LOG(QStringLiteral("process 0x%1 of task %2 finished!")
                    .arg(QString::number(quintptr(iProcess), 16), argv.value(QStringLiteral("task_id")).toString()),
            "debug", 5);
    if (argv.value(QStringLiteral("link_cam")).toInt() > 0) {
        const QString user = argv.value(QStringLiteral("cam_user")).toString();
        if (!user.isEmpty() && camBusy.contains(user)) {
            camBusy.insert(user, false);
            VEK_LOG(QStringLiteral("return back cam interface of %1").arg(user), "debug", 5);
        }
    }
    forcedRuns.remove(iProcess);
    const Ledger ledger = runLedgers.take(iProcess);
    if (!ledger)
        return;
    // The same table as for a run a stopped service left: the request is
    // the run's (it started only once its claim committed), and what its
    // keeper noted (or the service saw itself, without a keeper) says how it
    // ended; where the keeper was lost, what the service saw of its program.
    using End = VekPdtServerRunLedger::End;
    VekPdtServerRunLedger::Observation seen;
    seen.request = claimedRequest(argv).isValid();
    seen.row = VekPdtServerRunLedger::Row::Present;
    const bool started = iProcess->isProgramStarted();
    const bool byService = iProcess->isEndedByService();
    const End told = !started ? End::NotStarted : byService ? End::CutByStop : End::ByItself;
    // What the run's thread saw counts also where it could not be noted.
    VekPdtServerRunLedger::Watch seenByThread = VekPdtServerRunLedger::Watch::None;
    {
        QMutexLocker locker(&iProcess->d->programMutex);
        seenByThread = iProcess->d->watch;
    }
    if (iProcess->hasKeeper()) {
        const VekPdtServerRunLedger::Mark mark = ledger->mark();
        seen.released = mark.released || (started && !iProcess->isEndUnknown());
        seen.end = mark.end;
        seen.endSignal = mark.endSignal;
        // A keeper that told the service how the run ended noted it too;
        // a mark that cannot be read does not unsay it.
        if (seen.end == End::None && !iProcess->isEndUnknown())
            seen.end = told;
        seen.watch = qMax(mark.watch, seenByThread);
    } else {
        // Without a keeper the service knows only its own stop.
        seen.released = started;
        seen.end = told;
        seen.watch = byService ? VekPdtServerRunLedger::Watch::Cut : seenByThread;
    }
    Settlement run;
    run.requestId = claimedRequest(argv);
    run.taskId = taskId;
    run.why = VekPdtServerRunLedger::giveBackReason(seen);
    VEK_CRASH_POINT("service-run-ended");
    settle(ledger, decideRun(seen, ledger, taskId), run);
}

void VekPdtServerCorePrivate::settleEndedRuns()
{
    QList<VekPdtServerProcess *> ended;
    {
        QMutexLocker locker(&endedMutex);
        for (VekPdtServerProcess *process : qAsConst(endedRuns)) {
            if (runningProcesses.contains(process))
                ended << process;
        }
    }
    for (VekPdtServerProcess *process : qAsConst(ended)) {
        // Told from the thread as it ends: what is left of it is quick.
        process->wait();
        const QString id = QString::number(quintptr(process), 16);
        if (process->isEndedByService()) {
            VEK_LOG(QStringLiteral("process thread %1 of task %2 ended by the service")
                            .arg(id, process->processArgv().value(QStringLiteral("task_id")).toString()),
                    "error", 0);
        } else {
            VEK_LOG(QStringLiteral("wait process thread %1 finish").arg(id), "info", 1);
        }
        finishRun(process);
    }
}

bool VekPdtServerCorePrivate::isTaskRunning(int iTaskId) const
{
    for (auto it = runningProcesses.cbegin(); it != runningProcesses.cend(); ++it) {
        if (it.key()->processArgv().value(QStringLiteral("task_id")).toInt() == iTaskId)
            return true;
    }
    return false;
}

// ----------------------------------------------------------------------
// Object, paths and configuration

VekPdtServerCore *VekPdtServerCore::instance()
{
    static VekPdtServerCore core;
    return &core;
}

VekPdtServerCore::VekPdtServerCore()
    : QObject(nullptr)
    , d(new VekPdtServerCorePrivate(this))
{
    // Constructed before us, these are destroyed after us: the destructor
    // logs at process exit, through the log (which keeps Qt's default logging
    // category alive itself) and the local time.
    TLogger::instance();
    getNow();
    // The same for the connection pool and what it stands on: Qt's table of
    // connections and the driver plug-ins, which must outlive the pool's
    // connections, come first, then the pool.
    QSqlDatabase::drivers();
    QSqlDatabase::contains(QString());
    TSqlConnectionPoolV2::instance();
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &VekPdtServerCore::appAboutToQuit);
}

QString VekPdtServerCore::appBinPath() const
{
    QDir dir(QCoreApplication::applicationDirPath());
    if (dir.dirName() == QLatin1String("MacOS")) {
        dir.cdUp();
        dir.cdUp();
        dir.cdUp();
    }
    return dir.absolutePath();
}

QString VekPdtServerCore::appPlatformPath() const { return QFileInfo(appBinPath()).absolutePath(); }

QString VekPdtServerCore::appRootPath() const { return QFileInfo(appPlatformPath()).absolutePath(); }

QString VekPdtServerCore::getPlatform() const { return QFileInfo(appPlatformPath()).fileName(); }

void VekPdtServerCore::setAppTempPath(const QString &iTmpPath) { d->tempPath = iTmpPath; }

QString VekPdtServerCore::appTempPath() const { return d->tempPath.isEmpty() ? QDir::tempPath() : d->tempPath; }

QString VekPdtServerCore::logDir() const { return TLogger::instance()->logDir(); }

void VekPdtServerCore::setLogDir(const QString &iDirStr) { TLogger::instance()->setLogDir(iDirStr); }

QString VekPdtServerCore::getOs() const
{
#ifdef Q_OS_WIN
    return QStringLiteral("WIN32").toLower();
#else
    return QSysInfo::kernelType();
#endif
}

void VekPdtServerCore::appendEnvPath(const QString &iPath)
{
    const QString old = QString::fromLocal8Bit(qgetenv("PATH"));
    qputenv("PATH", (old.isEmpty() ? iPath : old + envPathSeparator() + iPath).toLocal8Bit());
}

void VekPdtServerCore::prependEnvPath(const QString &iPath)
{
    const QString old = QString::fromLocal8Bit(qgetenv("PATH"));
    qputenv("PATH", (old.isEmpty() ? iPath : iPath + envPathSeparator() + old).toLocal8Bit());
}

bool VekPdtServerCore::readConfig(const QString &iFile)
{
    const QString file = iFile.isEmpty() ? appRootPath() + QStringLiteral("/config/vekpdtserver.cfg") : iFile;
    if (!QFileInfo::exists(file)) {
        VEK_LOG(QStringLiteral("config file [%1] does not exists!").arg(file), "error", 0);
        return false;
    }
    TError err;
    QString text = TFileIo::readFileString(file, QStringLiteral("UTF-8"), &err);
    if (err.isValid()) {
        VEK_LOG(QStringLiteral("read config file [%1] failed! ERROR:%2").arg(file, err.text()), "error", 0);
        return false;
    }

    QVariantMap variables;
    variables.insert(QStringLiteral("APP_ROOT_PATH"), jsonEscaped(appRootPath()));
    variables.insert(QStringLiteral("APP_PLATFORM_PATH"), jsonEscaped(appPlatformPath()));
    variables.insert(QStringLiteral("APP_BIN_PATH"), jsonEscaped(appBinPath()));
    variables.insert(QStringLiteral("APP_CONFIG_PATH"), jsonEscaped(appRootPath() + QStringLiteral("/config")));
    text = TDataParse::strReplaceDollar(text, variables);

    const QVariant parsed = TDataParse::jsonStr2Variant(text, &err);
    if (err.isValid() || parsed.type() != QVariant::Map) {
        const QString reason = err.isValid() ? err.text() : QStringLiteral("the top-level value is not an object");
        VEK_LOG(QStringLiteral("config file [%1] is not a valid json format! ERROR:%2").arg(file, reason), "error", 0);
        return false;
    }
    d->config = parsed.toMap();
    TLogger::instance()->setDebugLevel(d->config.value(QStringLiteral("debug_mode")).toInt());
    return true;
}

void VekPdtServerCore::setDebugLevel(int iDebugLevel) { TLogger::instance()->setDebugLevel(iDebugLevel); }

QString VekPdtServerCore::serviceName() const { return d->config.value(QStringLiteral("service_name")).toString(); }

QString VekPdtServerCore::getNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void VekPdtServerCore::appAboutToQuit()
{
    qDebug() << "app about to quit";
    // Left to the destructor, the running tasks would end during the
    // process's exit, when the static objects their threads still use may
    // already be gone. Here no new run starts and the running ones end while
    // everything they use is alive.
    VekPdtServerUtil::setStopRequested();
    if (d->giveBackTimer)
        d->giveBackTimer->stop();
    if (d->keptTimer)
        d->keptTimer->stop();
    d->dropCrontab();
    waitRunningProcesses();
    // Requests whose give-back failed get one more try, and the rows of the
    // kept runs go; what still fails stays in its run record for the next
    // start.
    if (!d->keptRequests.isEmpty() || !d->keptLedgers.isEmpty())
        d->retryGiveBacks();
}

void VekPdtServerCore::requestStop() { VekPdtServerUtil::setStopRequested(); }

void VekPdtServerCore::setStartedAt(const QDateTime &iMoment) { d->hostStartedAt = iMoment; }

// ----------------------------------------------------------------------
// Registration and CAM interfaces

bool VekPdtServerCore::initServiceInfo()
{
    VEK_LOG(QStringLiteral("init service info."), "info", 1);
    d->startedAt = QDateTime::currentDateTime();
    if (d->hostStartedAt.isValid() && d->hostStartedAt < d->startedAt)
        d->startedAt = d->hostStartedAt;
    TSqlConnectionPoolV2::instance()->setConnectParameter(QVariant(d->config), QString());

    const QStringList hostParts = d->config.value(QStringLiteral("database_host")).toString().split(QLatin1Char(':'));
    d->taskDbArgs.insert(QStringLiteral("database_host"), hostParts.value(0));
    d->taskDbArgs.insert(QStringLiteral("database_port"), hostParts.value(1));
    copyKeys(d->taskDbArgs, d->config,
             {{"database_name", "database_name"},
              {"database_type", "database_type"},
              {"database_user", "database_user"},
              {"database_options", "database_options"}});
    QVariant password = d->config.value(QStringLiteral("database_pwd"));
    if (d->config.value(QStringLiteral("database_encrypt")).toString().toUpper() == QLatin1String("EB642"))
        password = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromBase64(password.toString().toUtf8())));
    d->taskDbArgs.insert(QStringLiteral("database_pwd"), password);

    QStringList addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol
            && address != QHostAddress(QHostAddress::LocalHost))
            addresses << address.toString();
    }
    QVariantMap row;
    row.insert(QStringLiteral("host_name"), QHostInfo::localHostName());
    row.insert(QStringLiteral("host_ip"), addresses.join(QLatin1Char(';')));
    row.insert(QStringLiteral("last_start_time"), getNow());
    row.insert(QStringLiteral("status"), QStringLiteral("running"));

    // Checked here, not by the pool: a host of its own may want SQLite to
    // create its database, the service never does.
    QString sqliteFile;
    if (sqliteDatabaseFile(d->config, &sqliteFile) && !QFileInfo(sqliteFile).isFile()) {
        VEK_LOG(QStringLiteral("SQLite database file [%1] does not exist!").arg(sqliteFile), "error", 0);
        return false;
    }

    QVariantMap service;
    {
        // Bounded like every later statement: a row another session holds
        // locked must not hold the start (nor a stop asked for meanwhile)
        // for longer.
        const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
        d->boundStatements(database);
        TSqlQueryV2 query(database);
        TSqlSelectorV2 selector;
        selector.setTable(QStringLiteral("mes_pdt_service"))
                .setField(QStringList {QStringLiteral("id"), QStringLiteral("attr_data")})
                .setWhere(QStringLiteral("name"), serviceName(), QStringLiteral("="));
        service = query.selectMap(selector);
        if (query.lastError().isValid()) {
            VEK_LOG(QStringLiteral("database error: %1").arg(query.lastError().text()), "error", 0);
            return false;
        }
        if (service.isEmpty()) {
            VEK_LOG(QStringLiteral("vekpdtservice [%1] does not exists in mes_pdt_service table!").arg(serviceName()),
                    "error", 0);
            return false;
        }
        d->serviceId = service.value(QStringLiteral("id")).toInt();
        TSqlUpdaterV2 updater;
        updater.setTable(QStringLiteral("mes_pdt_service"))
                .setData(row)
                .setWhere(QStringLiteral("id"), d->serviceId, QStringLiteral("="));
        query.updateRow(updater);
        if (query.lastError().isValid()) {
            VEK_LOG(QStringLiteral("save service info failed!: %1").arg(query.lastError().text()), "error", 0);
            return false;
        }
    }
    VEK_LOG(QStringLiteral("service info saved into database."), "info", 1);
    // The service's own table, made when missing: what it cannot make keeps
    // the tooling requests open, the tasks of the calendar run all the same.
    d->ensureRunTable(true);

    const QVariantList cams = serviceCamInterfaces(service.value(QStringLiteral("attr_data")), serviceName());
    for (const QVariant &entry : cams) {
        QVariantMap cam = entry.toMap();
        const QString user = cam.value(QStringLiteral("user")).toString();
        if (cam.value(QStringLiteral("type")).toString() == QLatin1String("incam"))
            continue;
        if (!VekPdtServerUtil::isSafePathPart(user)) {
            VEK_LOG(QStringLiteral("cam interface user [%1] is not a valid folder name!")
                            .arg(VekPdtServerUtil::printableName(user)),
                    "error", 0);
            continue;
        }
        const QString binFolder = QFileInfo(cam.value(QStringLiteral("bin_path")).toString()).absolutePath();
        const QString edir = QFileInfo(binFolder).absolutePath();
        cam.insert(QStringLiteral("cam_edir"), edir);
        cam.insert(QStringLiteral("cam_ver"), QFileInfo(edir).fileName().mid(1));
        cam.insert(QStringLiteral("cam_dir"), QFileInfo(edir).absolutePath());
        const QString home = appRootPath() + QStringLiteral("/cam_env_home/") + user;
        cam.insert(QStringLiteral("home_path"), home);

        // The folder and the file hold the account's password: owner-only
        // from their creation.
        const QString loginDir = home + QStringLiteral("/.genesis");
        VekPdtServerUtil::makePrivateDir(loginDir);
        const QString loginFile = loginDir + QStringLiteral("/login");
        if (VekPdtServerUtil::writePrivateFile(
                    loginFile,
                    QStringLiteral("%1\n%2").arg(user, cam.value(QStringLiteral("password")).toString()).toUtf8(),
                    VekPdtServerUtil::privateFile)) {
            VEK_LOG(QStringLiteral("write cam autologin file [%1] success!").arg(loginFile), "info", 1);
        } else {
            VEK_LOG(QStringLiteral("write cam autologin file [%1] failed!").arg(loginFile), "error", 0);
        }
        d->camInterfaces.insert(user, cam);
        // An interface a running task holds stays lent.
        d->camBusy.insert(user, d->camBusy.value(user, false));
    }
    VEK_LOG(QStringLiteral("init service info finish."), "info", 1);
    return true;
}

QStringList VekPdtServerCore::getAvailableCamInterface()
{
    QStringList free;
    for (auto it = d->camBusy.cbegin(); it != d->camBusy.cend(); ++it) {
        if (!it.value())
            free << it.key();
    }
    return free;
}

// ----------------------------------------------------------------------
// Task loading

VekPdtServerCrontab *VekPdtServerCorePrivate::openSchedule(const QDateTime &iSince)
{
    Q_Q(VekPdtServerCore);
    auto *schedule = new VekPdtServerCrontab(nullptr);
    schedule->setDueSince(iSince);
    // A name no script buffer file can take (".."). A service ran on this
    // root before when the log folder holds a file besides this start's
    // own (each start begins one): a memory missing then was lost.
    const QFileInfo thisLog(TLogger::instance()->currentLogFileName());
    const QString logDir = TLogger::instance()->logDir();
    bool ranBefore = false;
    if (!logDir.isEmpty()) {
        // Stops at the first other file: a folder of years of logs is not
        // listed whole.
        QDirIterator logs(logDir, QDir::Files);
        while (!ranBefore && logs.hasNext())
            ranBefore = QFileInfo(logs.next()).absoluteFilePath() != thisLog.absoluteFilePath();
    }
    schedule->setMemoryFile(q->appTempPath() + QStringLiteral("/service..state/schedule"), ranBefore);
    schedule->setStopCheck(&VekPdtServerUtil::isStopRequested);
    return schedule;
}

void VekPdtServerCore::noteUnloadedStart()
{
    if (d->crontab || appTempPath().isEmpty())
        return;
    // Opening the memory notes where this start counts from; a schedule
    // without triggers fires nothing, and retiring it puts that on the disk.
    const std::unique_ptr<VekPdtServerCrontab> schedule(
            d->openSchedule(d->startedAt.isValid() ? d->startedAt : d->hostStartedAt));
    schedule->retire();
}

void VekPdtServerCore::loadTask()
{
    VEK_LOG(QStringLiteral("start load task"), "info", 1);
    d->dropCrontab();
    // A reload counts from its own beginning, for every trigger alike: the
    // lead of each then ends at one moment, and no tick fires some of the
    // times it holds while the memory notes a moment before them all.
    d->crontab = d->openSchedule(d->startedAt.isValid() ? d->startedAt : QDateTime::currentDateTime());
    d->startedAt = QDateTime();
#ifdef VEK_PDTSERVER_CRASH_POINTS
    d->loadUntilStopped();
#endif

    VEK_LOG(QStringLiteral("start read task from database"), "info", 1);
    QVariantList rows;
    {
        TSqlQueryV2 query(TSqlConnectionPoolV2::instance()->getSqlDatabase(QString()));
        rows = query.selectArrayMap(QString::fromLatin1(kTaskStatement), QVariantMap(), QVariantMap());
        if (query.lastError().isValid())
            VEK_LOG(QStringLiteral("load task list failed: %1").arg(query.lastError().text()), "error", 0);
    }

    // Several released, active scripts of one name give the task once per
    // script, and each copy would run on every trigger: one row per task,
    // the script with the highest id, and a warning.
    {
        QVariantList single;
        QHash<int, int> slot;
        QHash<int, int> matches;
        for (const QVariant &rowVar : qAsConst(rows)) {
            const QVariantMap row = rowVar.toMap();
            const int id = row.value(QStringLiteral("id")).toInt();
            const int at = slot.value(id, -1);
            ++matches[id];
            if (at < 0) {
                slot.insert(id, single.size());
                single.append(rowVar);
            } else if (row.value(QStringLiteral("sid")).toLongLong()
                       > single.at(at).toMap().value(QStringLiteral("sid")).toLongLong()) {
                single[at] = rowVar;
            }
        }
        for (auto it = matches.cbegin(); it != matches.cend(); ++it) {
            if (it.value() < 2)
                continue;
            const QVariantMap row = single.at(slot.value(it.key())).toMap();
            VEK_LOG(QStringLiteral("task %1: %2 released, active scripts are named [%3]; script %4 is taken")
                            .arg(it.key())
                            .arg(it.value())
                            .arg(VekPdtServerUtil::printableName(row.value(QStringLiteral("script_name")).toString()))
                            .arg(row.value(QStringLiteral("sid")).toLongLong()),
                    "warn", 0);
        }
        rows = single;
    }

    d->tasks.clear();
    d->scriptBuffers.clear();
    d->scriptBufferDir = appTempPath();
    for (const QVariant &rowVar : qAsConst(rows)) {
        QVariantMap row = rowVar.toMap();
        const int id = row.value(QStringLiteral("id")).toInt();
        const QString scriptName = row.value(QStringLiteral("script_name")).toString();
        VEK_LOG(QStringLiteral("start load task"), "info", 1);
        decodeTaskJson(row, id);
        if (row.value(QStringLiteral("sname")).toString().isEmpty()) {
            VEK_LOG(QStringLiteral("task %1 script_name not exists!").arg(id), "error", 0);
            continue;
        }
        if (!VekPdtServerUtil::isSafePathPart(scriptName)) {
            VEK_LOG(QStringLiteral("script_name [%1] of task %2 is not a valid file name!")
                            .arg(VekPdtServerUtil::printableName(scriptName))
                            .arg(id),
                    "error", 0);
            continue;
        }

        const QString path = d->scriptBufferDir + QLatin1Char('/') + scriptName;
        // The name is the database's: shown so that it cannot forge or
        // reorder log lines.
        const QString shownName = VekPdtServerUtil::printableName(scriptName);
        const QString shownPath = VekPdtServerUtil::printableName(path);
        VEK_LOG(QStringLiteral("script buffer path = %1").arg(shownPath), "debug", 5);
        // A file that is not there yet (the first load on a root) is no
        // failure to report.
        if (!QFile::remove(path) && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
            VEK_LOG(QStringLiteral("remove script buffer file [%1] failed!").arg(shownPath), "error", 0);

        const QString content = row.value(QStringLiteral("content")).toString();
        // Each failure below is logged here; a task whose file is missing
        // then claims nothing until the file is written again.
        VekPdtServerCorePrivate::ScriptBuffer &buffer = d->scriptBuffers[scriptName];
        buffer.failing = true;
        if (!content.isEmpty()) {
            // Decoded scripts are nobody else's business: owner-only from
            // their creation.
            bool written = false;
            if (row.value(QStringLiteral("encrypt")).toInt() == 1) {
                QByteArray bytes = content.toUtf8();
                if (Norvex::d2(bytes)) {
                    written = VekPdtServerUtil::writePrivateFile(path, bytes, VekPdtServerUtil::privateFile);
                    buffer.bytes = bytes;
                } else {
                    VEK_LOG(QStringLiteral("decrypt script [%1] failed!").arg(shownName), "error", 0);
                }
            } else {
                // UTF-8 with a byte-order mark.
                QByteArray bytes("\xEF\xBB\xBF");
                bytes += content.toUtf8();
                written = VekPdtServerUtil::writePrivateFile(path, bytes, VekPdtServerUtil::privateFile);
                buffer.bytes = bytes;
            }
            if (!written) {
                QFile::remove(path);
                VEK_LOG(QStringLiteral("write script buffer file [%1] failed!").arg(shownPath), "error", 0);
            }
            buffer.failing = !written;
        } else {
            VEK_LOG(QStringLiteral("content of script [%1] is empty!").arg(shownName), "error", 0);
        }

        const QVariant triggerParam = row.value(QStringLiteral("trigger_param"));
        const QVariantList triggers
                = triggerParam.type() == QVariant::List ? triggerParam.toList() : QVariantList {triggerParam};
        const int firstTrigger = d->crontab->taskCount();
        for (const QVariant &triggerVar : triggers) {
            QVariantMap trigger = triggerVar.toMap();
            trigger.insert(QStringLiteral("task_id"), id);
            d->crontab->registerTask(trigger);
            VEK_LOG(QStringLiteral("register task [%1] of script [%2] to crontab task list")
                            .arg(trigger.value(QStringLiteral("task_id")).toString(), shownName),
                    "info", 1);
        }
        // Each unusable trigger has said why; this says what it means.
        bool scheduled = false;
        for (int i = firstTrigger; !scheduled && i < d->crontab->taskCount(); ++i)
            scheduled = d->crontab->nextRun(i).isValid();
        if (!scheduled) {
            VEK_LOG(QStringLiteral("task %1 of script [%2] has no usable trigger in trigger_param and never runs!")
                            .arg(id)
                            .arg(shownName),
                    "error", 0);
        }

        QVariantMap task;
        copyKeys(task, row,
                 {{"id", "id"},
                  {"trigger_type", "trigger_type"},
                  {"link_cam", "link_cam"},
                  {"script_name", "script_name"},
                  {"type", "type"},
                  {"script_parameter", "script_parameter"},
                  {"attr_data", "attr_data"}});
        d->tasks.insert(id, task);
        VEK_LOG(QStringLiteral("load task %1 finish.").arg(id), "info", 1);
    }

    connect(d->crontab, &VekPdtServerCrontab::taskTriggered, this, &VekPdtServerCore::onCrontabTriggered);
    d->crontab->start(QThread::InheritPriority);
}

// ----------------------------------------------------------------------
// Dispatch

QString VekPdtServerCore::getScriptFilePath(const QString &iScriptName)
{
    if (d->config.value(QStringLiteral("debug_mode")).toInt() > 0) {
        const QString debugPath
                = d->config.value(QStringLiteral("script_path")).toString() + QLatin1Char('/') + iScriptName;
        if (QFileInfo::exists(debugPath))
            return debugPath;
    }
    return d->scriptBufferDir + QLatin1Char('/') + iScriptName;
}

void VekPdtServerCore::onCrontabTriggered(int taskId, const QVariant &iData)
{
    Q_UNUSED(iData)
    // Whatever happens below, a trigger that waits for its run would wait
    // for ever when none started.
    const auto rearm = qScopeGuard([this, taskId]() {
        if (d->crontab && !d->isTaskRunning(taskId))
            d->crontab->rearmTask(taskId);
    });
    // Ticks handled after a stop was asked for (queued behind a long
    // trigger when the signal came) start nothing.
    if (VekPdtServerUtil::isStopRequested()) {
        const QDateTime calendarTime = d->crontab ? d->crontab->firingTime() : QDateTime();
        if (calendarTime.isValid())
            d->crontab->leaveToNextStart(taskId, calendarTime);
        else
            VEK_LOG(QStringLiteral("task %1 not triggered: the service stops").arg(taskId), "debug", 5);
        return;
    }
    VEK_LOG(QStringLiteral("task %1 triggered").arg(taskId), "info", 1);
    const QVariantMap task = d->tasks.value(taskId);
    if (TLogger::instance()->debugLevel() >= 5) {
        VEK_LOG(QStringLiteral("task %1 info = ").arg(taskId) + TDataParse::variant2JsonStr(task, false), "debug", 5);
    }

    const QString kind = task.value(QStringLiteral("trigger_type")).toString();
    // Without its script a run could only fail, and would use up its
    // tooling request.
    QString missing;
    bool newlyMissing = false;
    if (!d->haveScriptBuffer(task, &missing, &newlyMissing)) {
        // Every calendar time lost is named; a request tick, which comes
        // again soon, once for each time the file goes missing (the load
        // names its own failure).
        if (kind == QLatin1String("crontab"))
            VEK_LOG(QStringLiteral("task %1 not started: %2").arg(taskId).arg(missing), "error", 0);
        else if (newlyMissing)
            VEK_LOG(QStringLiteral("task %1 claims no tooling request: %2").arg(taskId).arg(missing), "error", 0);
        else
            VEK_LOG(QStringLiteral("task %1 claims no tooling request: %2").arg(taskId).arg(missing), "debug", 5);
        return;
    }

    const QVariantMap base = d->baseProcessArgv(task);
    const bool linkCam = task.value(QStringLiteral("link_cam")).toInt() >= 1;

    if (kind == QLatin1String("tooling_request")) {
        QStringList free;
        int limit = kClaimLimitWithoutCam;
        if (linkCam) {
            free = getAvailableCamInterface();
            limit = free.size();
        }
        if (limit > 0) {
            for (VekPdtServerProcess *run : d->claimRuns(taskId, task, base, free, limit))
                d->startProcess(run);
        }
    } else if (kind == QLatin1String("crontab")) {
        d->startCrontabRun(taskId, base, linkCam);
    }
}

bool VekPdtServerCorePrivate::haveScriptBuffer(const QVariantMap &iTask, QString *oFailure, bool *oNewlyMissing)
{
    Q_Q(VekPdtServerCore);
    const QString scriptName = iTask.value(QStringLiteral("script_name")).toString();
    const QString path = scriptBufferDir + QLatin1Char('/') + scriptName;
    if (QFileInfo::exists(path) || q->getScriptFilePath(scriptName) != path)
        return true;
    ScriptBuffer &buffer = scriptBuffers[scriptName];
    const QString shownPath = VekPdtServerUtil::printableName(path);
    QString reason = QStringLiteral("no content to write");
    if (!buffer.bytes.isEmpty()
        && VekPdtServerUtil::writePrivateFile(path, buffer.bytes, VekPdtServerUtil::privateFile, &reason)) {
        VEK_LOG(QStringLiteral("script buffer file [%1] written again").arg(shownPath), "info", 0);
        buffer.failing = false;
        return true;
    }
    *oFailure = QStringLiteral("script buffer file [%1] is missing and cannot be written: %2").arg(shownPath, reason);
    *oNewlyMissing = !buffer.failing;
    buffer.failing = true;
    return false;
}

void VekPdtServerCorePrivate::startCrontabRun(int iTaskId, const QVariantMap &iBase, bool iLinkCam)
{
    Q_Q(VekPdtServerCore);
    QVariantMap argv = iBase;
    if (iLinkCam) {
        const QStringList free = q->getAvailableCamInterface();
        if (free.isEmpty())
            return;
        lendCamInterface(free.first(), argv);
    }
    QString failure;
    if (VekPdtServerProcess *run = prepareRun(argv, &failure)) {
        startProcess(run);
        return;
    }
    // Lent for nothing: free again.
    if (iLinkCam)
        camBusy.insert(argv.value(QStringLiteral("cam_user")).toString(), false);
    VEK_LOG(QStringLiteral("task %1 not started: %2").arg(iTaskId).arg(failure), "error", 0);
}

QStringList VekPdtServerCorePrivate::selectClaimIds(TSqlQueryV2 &ioQuery, const QString &iFilter, int iLimit,
                                                    QString *oStatement)
{
    // One pass: a "%1" inside the filter stays as written.
    const QString condition = QStringLiteral("service_flag = 1 AND (") + iFilter + QLatin1Char(')');
    const QString select = QString::fromLatin1(kClaimSelection)
                                   .arg(condition, QString::number(iLimit), claimLockClause(ioQuery.sqlDatabase()));
    // SQLite: the write lock first, so that the update after the selection
    // never meets a writer it cannot wait for.
    if (ioQuery.databaseType() == QLatin1String("QSQLITE")) {
        *oStatement = QString::fromLatin1(kClaimWriteLock);
        ioQuery.execSql(*oStatement);
    }
    // The ids are read into the service, and only they are updated: a
    // server may evaluate a LIMIT inside a statement more than once, and
    // each time pass over other locked rows.
    QStringList ids;
    if (ioQuery.lastError().isValid())
        return ids;
    *oStatement = select;
    for (const QVariant &row : ioQuery.selectArrayMap(select, QVariantMap(), QVariantMap()))
        ids << requestIdText(row.toMap().value(QStringLiteral("id")), ioQuery.sqlDatabase());
    return ids;
}

QVariantList VekPdtServerCorePrivate::takeRequests(TSqlQueryV2 &ioQuery, const QStringList &iIds, QString *oStatement)
{
    const QString ids = iIds.join(QLatin1Char(','));
    const QString driver = ioQuery.databaseType();
    if (driver == QLatin1String("QPSQL") || driver == QLatin1String("QSQLITE")) {
        *oStatement = QString::fromLatin1(kClaimUpdate).arg(ids);
        return ioQuery.selectArrayMap(*oStatement, claimFieldFormat(), QVariantMap());
    }
    for (const QString &id : iIds) {
        *oStatement = QString::fromLatin1(kClaimMark).arg(id);
        ioQuery.execSql(*oStatement);
        if (ioQuery.lastError().isValid())
            return QVariantList();
    }
    *oStatement = QString::fromLatin1(kClaimRows).arg(ids);
    return ioQuery.selectArrayMap(*oStatement, claimFieldFormat(), QVariantMap());
}

QList<VekPdtServerProcess *> VekPdtServerCorePrivate::claimRuns(int iTaskId, const QVariantMap &iTask,
                                                                const QVariantMap &iBase, QStringList iFree,
                                                                int iLimit)
{
    Q_Q(VekPdtServerCore);
    // Without the run table no claim could be known to have committed: the
    // requests stay open.
    if (!mayClaim(iTaskId))
        return QList<VekPdtServerProcess *>();
    const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
    boundStatements(database);
    TSqlQueryV2 query(database);
    // The claim commits only once every file of its runs is on disk, and
    // with it the runs' rows in the run table: a service killed in between
    // leaves either no claim and no rows, or both.
    query.begin();
    // The statement at hand, named with the claim's failure: the log shows
    // statement texts only at its most detailed levels.
    QString statement;
    const QStringList ids = selectClaimIds(
            query,
            iTask.value(QStringLiteral("attr_data")).toMap().value(QStringLiteral("request_filter_sql")).toString(),
            iLimit, &statement);
    QVariantList claimed;
    if (!query.lastError().isValid() && !ids.isEmpty())
        claimed = takeRequests(query, ids, &statement);
    // A stop asked for while the claim waited: what it took goes back unrun.
    const bool stopping = VekPdtServerUtil::isStopRequested();
    QString failure;
    QList<VekPdtServerProcess *> runs;
    if (!query.lastError().isValid() && !stopping) {
        QList<VekPdtServerRunTable::Entry> rows;
        for (const QVariant &request : qAsConst(claimed)) {
            QVariantMap argv = iBase;
            argv.insert(QStringLiteral("tooling_request_data"), request.toMap());
            if (!iFree.isEmpty())
                lendCamInterface(iFree.takeFirst(), argv);
            VekPdtServerProcess *run = prepareRun(argv, &failure);
            if (!run)
                break;
            runs << run;
            rows.append({runLedgers.value(run)->runId(), requestIdText(claimedRequest(argv), database)});
        }
        if (failure.isEmpty() && !rows.isEmpty()) {
            statement = VekPdtServerRunTable::insertStatement(database, rows, q->serviceName());
            query.execSql(statement);
            // Refused by the run table (dropped, or its grants revoked, while
            // the service ran): the next claim looks at the table first, and
            // the log says what it found.
            if (query.lastError().isValid())
                runTableReady = false;
        }
    }
    if (!runs.isEmpty())
        VEK_CRASH_POINT("service-claim-prepared");
    bool committed = false;
    if (!query.lastError().isValid() && !stopping && failure.isEmpty()) {
        statement = QStringLiteral("COMMIT");
        query.commit();
        committed = !query.lastError().isValid();
    } else {
        query.rollback();
    }
    if (committed && !runs.isEmpty()) {
        VEK_CRASH_POINT("service-claim-committed");
        return runs;
    }
    // The rows come back before the commit: a refused commit leaves them
    // unclaimed, and running them would run them again on the next claim.
    if (query.lastError().isValid() || !failure.isEmpty()) {
        VEK_LOG(failure.isEmpty() ? QStringLiteral("claim tooling requests of task %1 failed: %2; its statement: %3")
                                            .arg(iTaskId)
                                            .arg(query.lastError().text().simplified(), statement)
                                  : QStringLiteral("claim tooling requests of task %1 rolled back, the requests stay "
                                                   "open: %2")
                                            .arg(iTaskId)
                                            .arg(failure),
                "error", 0);
    } else if (stopping) {
        for (const QVariant &request : qAsConst(claimed)) {
            VEK_LOG(QStringLiteral("tooling request %1 of task %2 given back: the service stops before its run "
                                   "started")
                            .arg(request.toMap().value(QStringLiteral("id")).toString())
                            .arg(iTaskId),
                    "info", 1);
        }
    }
    for (VekPdtServerProcess *run : qAsConst(runs))
        dropPreparedRun(run);
    return QList<VekPdtServerProcess *>();
}

// ----------------------------------------------------------------------
// Run bookkeeping and shutdown

void VekPdtServerCore::recoverLeftRuns()
{
    QList<VekPdtServerCorePrivate::LeftRun> left = d->findLeftRuns();
#ifdef Q_OS_UNIX
    // A run about to end by itself must not be ended and run again: the
    // runs get the grace period of a stop, all together, to end (and their
    // keepers to note how). Those that outlast it neither go on beside new
    // runs of their tasks nor keep their files: they are ended, all within
    // one bound, before the tasks are loaded and their times reckoned. A
    // stop asked for meanwhile cuts the grace short.
    const QDeadlineTimer grace(shutdownGraceMs());
    for (;;) {
        // The table's first rows: a run going is waited for within the
        // grace, and ended after it.
        bool waiting = false;
        for (VekPdtServerCorePrivate::LeftRun &run : left) {
            VekPdtServerRunLedger::Observation seen;
            seen.going = d->isLeftRunGoing(run);
            seen.graceOver = grace.hasExpired() || VekPdtServerUtil::isStopRequested();
            if (!seen.going)
                continue;
            const int row = VekPdtServerRunLedger::decideRow(seen);
            if (row != run.row) {
                run.row = row;
                VEK_LOG(QStringLiteral("run [%1] of task %2: recovery table row %3")
                                .arg(run.ledger->runId())
                                .arg(run.taskId)
                                .arg(row + 1),
                        "debug", 5);
            }
            waiting = waiting || VekPdtServerRunLedger::decide(seen) == VekPdtServerRunLedger::Action::Wait;
        }
        if (!waiting)
            break;
        QThread::msleep(200);
    }
    d->endLeftRuns(left);
#endif
    // What the other ledgers say now, read from the folder before the
    // clock starts.
    for (VekPdtServerCorePrivate::LeftRun &run : left) {
        if (!run.markFinal)
            run.mark = run.ledger->mark();
    }
    // At most one bound for all the statements; what fails is tried again
    // while the service runs.
    d->stopDeadline = QDeadlineTimer(kLockWaitMs);
    d->readLeftRows(left);
    for (VekPdtServerCorePrivate::LeftRun &run : left)
        d->settleLeftRun(run);
    // The rows of the requests that stay taken, in few statements.
    d->flushKeptRows(kLockWaitMs);
    d->stopDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    if (d->unreadableRecords > kNamedRequests)
        VEK_LOG(QStringLiteral("%1 more tooling requests stay taken: the records of their runs in [%2] cannot be read "
                               "(%3 named above)")
                        .arg(d->unreadableRecords - kNamedRequests)
                        .arg(appTempPath())
                        .arg(kNamedRequests),
                "error", 0);
    d->removeOrphanMarks();
    d->nameUnrecordedRequests();
    // The tasks are loaded next, with the usual bounds, not with what was
    // left of this one.
    d->boundStatements(TSqlConnectionPoolV2::instance()->getSqlDatabase(QString()));
}

QList<VekPdtServerCorePrivate::LeftRun> VekPdtServerCorePrivate::findLeftRuns()
{
    Q_Q(VekPdtServerCore);
    const QDir folder(q->appTempPath());
    const qint64 self = QCoreApplication::applicationPid();
    QList<LeftRun> left;
    // A record half replaced when its service died is read like the record,
    // which comes first when both are there.
    const QStringList names
            = folder.entryList({QStringLiteral("*") + QLatin1String(kRunRecordSuffix),
                                QStringLiteral("*") + QLatin1String(kRunRecordSuffix) + QStringLiteral(".new")},
                               QDir::Files | QDir::Hidden, QDir::Name);
    QSet<QString> seen;
    for (const QString &name : names) {
        QString record = folder.filePath(name);
        const QVariantMap content = VekPdtServerUtil::readJsonFile(record);
        if (name.endsWith(QLatin1String(".new")))
            record.chop(4);
        if (seen.contains(record))
            continue;
        seen.insert(record);
        const qint64 servicePid = content.value(QStringLiteral("service_pid")).toLongLong();
        const qint64 serviceStart = content.value(QStringLiteral("service_start")).toLongLong();
        if (servicePid == self ? serviceStart == serviceStartTime
                               : VekPdtServerUtil::isSameProcessAlive(servicePid, serviceStart))
            continue; // the run of a live service
        LeftRun run;
        run.ledger = Ledger(new VekPdtServerRunLedger);
        run.ledger->adopt(record, content);
        run.taskId = content.value(QStringLiteral("task_id")).toInt();
        run.requestId = content.value(QStringLiteral("request_id"));
        // Every record the service writes holds its task: one that holds
        // nothing cannot be read, which is not the same as a record that
        // is gone; the run table says whether it was a request's.
        if (content.isEmpty()) {
            QFile file(folder.filePath(name));
            run.unreadable
                    = file.open(QIODevice::ReadOnly) ? QStringLiteral("it holds no run record") : file.errorString();
        }
        VEK_LOG(QStringLiteral("run of task %1 left by a stopped service (%2): cleaning up").arg(run.taskId).arg(name),
                "info", 1);
        watchLeftRun(run);
        left << run;
    }
    return left;
}

void VekPdtServerCorePrivate::watchLeftRun(LeftRun &ioRun)
{
    // The keeper notes the group in the end mark; a record of an earlier
    // service may hold it itself.
    const VekPdtServerRunLedger::Mark mark = ioRun.ledger->mark();
    const QVariantMap &content = ioRun.ledger->record();
    qint64 group = mark.group;
    qint64 groupStart = mark.groupStart;
    if (group <= 0) {
        group = content.value(QStringLiteral("group")).toLongLong();
        groupStart = content.value(QStringLiteral("group_start")).toLongLong();
    }
    // The group is the run's when its first process is still the one
    // noted, or when that process is gone and the group lives on (its
    // number is not handed out again while the group exists).
    const qint64 leaderStart = VekPdtServerUtil::processStartTime(group);
    if (group > 0 && (leaderStart == 0 || leaderStart == groupStart) && VekPdtServerUtil::isGroupAlive(group)) {
        ioRun.group = group;
        ioRun.groupStart = groupStart;
    }
    if (mark.keeper > 0 && VekPdtServerUtil::isSameProcessAlive(mark.keeper, mark.keeperStart)) {
        ioRun.keeper = mark.keeper;
        ioRun.keeperStart = mark.keeperStart;
    }
    // A keeper writes nothing after the end it noted, and of a run of
    // which nothing lives nobody else writes the mark: the mark read above
    // is then what it says for good, and a start with many left runs opens
    // each once. Without an end noted, a keeper may have noted it since.
    const bool going = isLeftRunGoing(ioRun);
    ioRun.mark = mark;
    ioRun.markFinal = !going && mark.end != VekPdtServerRunLedger::End::None;
    if (going) {
        VEK_LOG(QStringLiteral("run of task %1 left by a stopped service still runs: waiting up to %2 s for it "
                               "to end")
                        .arg(ioRun.taskId)
                        .arg(shutdownGraceMs() / 1000),
                "info", 1);
    }
}

bool VekPdtServerCorePrivate::isLeftRunGoing(LeftRun &ioRun)
{
    if (ioRun.group > 0 && !VekPdtServerUtil::isGroupAlive(ioRun.group))
        ioRun.group = 0;
    if (ioRun.keeper > 0 && !VekPdtServerUtil::isSameProcessAlive(ioRun.keeper, ioRun.keeperStart))
        ioRun.keeper = 0;
    // What of the run lives on without its keeper shows that its program
    // outlived it: its end is then nobody's to note. The ledger keeps that
    // for any later start: were this one ended before the request is
    // settled, the next would find nothing living and take the run for one
    // killed with its keeper, and run a request again that this start named
    // as taken. A run this or an earlier start ended keeps its "cut".
    if (ioRun.group > 0 && ioRun.keeper == 0 && !ioRun.outlived) {
        ioRun.outlived = true;
        if (ioRun.ledger->mark().watch == VekPdtServerRunLedger::Watch::None
            && !ioRun.ledger->noteWatch(VekPdtServerRunLedger::Watch::Outlived))
            VEK_LOG(QStringLiteral("note in end mark [%1] failed: the program of a run of task %2 outlived its "
                                   "keeper")
                            .arg(ioRun.ledger->endMarkPath())
                            .arg(ioRun.taskId),
                    "error", 0);
    }
    return ioRun.group > 0 || ioRun.keeper > 0;
}

bool VekPdtServerCorePrivate::anyLeftRunGoing(QList<LeftRun> &ioLeft)
{
    bool going = false;
    for (LeftRun &run : ioLeft)
        going = isLeftRunGoing(run) || going;
    return going;
}

#ifdef Q_OS_UNIX
void VekPdtServerCorePrivate::endLeftRuns(QList<LeftRun> &ioLeft)
{
    for (const LeftRun &run : qAsConst(ioLeft)) {
        if (run.group > 0)
            VEK_LOG(QStringLiteral("run of task %1 left by a stopped service still runs: ending process group %2")
                            .arg(run.taskId)
                            .arg(run.group),
                    "error", 0);
        else if (run.keeper > 0)
            VEK_LOG(QStringLiteral("run of task %1 left by a stopped service still runs: ending its keeper %2")
                            .arg(run.taskId)
                            .arg(run.keeper),
                    "error", 0);
    }
    // A program that still lives did not finish by then: the ledger says
    // that this start ends it before it is ended, for this start and any
    // after it, keeper or not, so that its request goes back whatever end
    // the keeper notes next; the note also tells a stop of the service's
    // from one from outside.
    for (LeftRun &run : ioLeft) {
        if (run.group > 0 && run.groupStart > 0 && VekPdtServerUtil::isSameProcessAlive(run.group, run.groupStart)
            && (run.keeper == 0 || run.ledger->mark().released)) {
            run.ledger->noteWatch(VekPdtServerRunLedger::Watch::Cut);
            run.cut = true;
        }
    }
    for (const int signal : {SIGTERM, SIGKILL}) {
        // The keeper first: told of the stop, it notes the run as stopped;
        // a stopped keeper is continued after that, so that it takes in the
        // stop first and then notes the end (also one that came by itself
        // while it was stopped). The keeper itself is never killed: its
        // note is what tells the run's end.
        for (const LeftRun &run : qAsConst(ioLeft)) {
            if (run.keeper > 0 && VekPdtServerUtil::isSameProcessAlive(run.keeper, run.keeperStart)) {
                if (signal == SIGTERM)
                    ::kill(pid_t(run.keeper), SIGTERM);
                ::kill(pid_t(run.keeper), SIGCONT);
            }
            if (run.group > 0)
                ::kill(-pid_t(run.group), signal);
        }
        const QDeadlineTimer deadline(signal == SIGTERM ? kLeftRunTermMs : kLeftRunKillMs);
        while (anyLeftRunGoing(ioLeft) && !deadline.hasExpired())
            QThread::msleep(50);
    }
    for (const LeftRun &run : qAsConst(ioLeft)) {
        if (run.group > 0)
            VEK_LOG(QStringLiteral("process group %1 of a stopped service does not end; left behind").arg(run.group),
                    "error", 0);
    }
}
#endif

bool VekPdtServerCorePrivate::asksRunTable(LeftRun &ioRun) const
{
    using Row = VekPdtServerRunLedger::Row;
    const VekPdtServerRunLedger::Mark &mark = ioRun.mark;
    // A table made at this start lost the rows of the runs before it.
    const bool askable = !runTableMadeNow && VekPdtServerRunTable::isRunId(ioRun.ledger->runId());
    // A record that cannot be read: its row says whether it was a request's.
    if (!ioRun.unreadable.isEmpty() && askable) {
        ioRun.tableRow = Row::Unreadable;
        return true;
    }
    if (!ioRun.requestId.isValid() || mark.giveBack == VekPdtServerRunLedger::GiveBack::Settled)
        return false;
    if (!ioRun.ledger->hasRunRow()) {
        // An earlier version's record: its notes say whether the claim
        // committed (no program starts before), unless a give-back was
        // under way, whose end no row tells.
        const bool committed = mark.claimNoted || mark.group > 0 || mark.released
                               || mark.end != VekPdtServerRunLedger::End::None
                               || mark.giveBack == VekPdtServerRunLedger::GiveBack::Owed
                               || ioRun.ledger->record().contains(QStringLiteral("give_back"));
        ioRun.tableRow
                = committed && mark.giveBack != VekPdtServerRunLedger::GiveBack::InFlight ? Row::Present : Row::Unknown;
        return false;
    }
    ioRun.tableRow = askable ? Row::Unreadable : Row::Unknown;
    return askable;
}

void VekPdtServerCorePrivate::readLeftRows(QList<LeftRun> &ioLeft)
{
    using Row = VekPdtServerRunLedger::Row;
    QStringList ids;
    for (LeftRun &run : ioLeft) {
        if (asksRunTable(run))
            ids << run.ledger->runId();
    }
    if (ids.isEmpty())
        return;
    // Read is all this needs: a privilege the give-backs lack fails them,
    // and they are tried again while the service runs.
    if (!runTableReadable) {
        ensureRunTable(true);
        if (!runTableReadable)
            return;
    }
    const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
    boundStatements(database);
    QSet<QString> present;
    QString error;
    if (!VekPdtServerRunTable::present(database, ids, &present, &error)) {
        VEK_LOG(QStringLiteral("read the runs of a stopped service from %1 failed: %2")
                        .arg(VekPdtServerRunTable::name(), error),
                "error", 0);
        return;
    }
    QStringList unreadable;
    for (LeftRun &run : ioLeft) {
        if (run.tableRow == Row::Unreadable)
            run.tableRow = present.contains(run.ledger->runId().toLower()) ? Row::Present : Row::Absent;
        if (run.tableRow == Row::Present && !run.unreadable.isEmpty())
            unreadable << run.ledger->runId();
    }
    // The requests of the runs whose records cannot be read, from their rows.
    QHash<QString, QString> requests;
    if (!unreadable.isEmpty() && !VekPdtServerRunTable::requests(database, unreadable, &requests, &error))
        VEK_LOG(QStringLiteral("read the requests of unreadable run records from %1 failed: %2")
                        .arg(VekPdtServerRunTable::name(), error.simplified()),
                "error", 0);
    for (LeftRun &run : ioLeft) {
        if (!run.unreadable.isEmpty() && requests.contains(run.ledger->runId().toLower()))
            run.requestId = requests.value(run.ledger->runId().toLower());
    }
}

VekPdtServerRunLedger::Observation VekPdtServerCorePrivate::observeLeftRun(const LeftRun &iRun)
{
    using Watch = VekPdtServerRunLedger::Watch;
    const VekPdtServerRunLedger::Mark &mark = iRun.mark;
    VekPdtServerRunLedger::Observation seen;
    seen.going = iRun.group > 0 || iRun.keeper > 0;
    seen.graceOver = true;
    seen.request = iRun.requestId.isValid();
    seen.row = iRun.tableRow;
    seen.giveBack = mark.giveBack;
    // A record of an earlier service that owes a give-back says so itself.
    if (seen.giveBack == VekPdtServerRunLedger::GiveBack::None
        && iRun.ledger->record().contains(QStringLiteral("give_back")))
        seen.giveBack = VekPdtServerRunLedger::GiveBack::Owed;
    // The program notes "go" itself once let go; an earlier keeper noted a
    // group only when the program might run.
    seen.released = mark.released || (!iRun.ledger->hasRunRow() && mark.group > 0);
    seen.end = mark.end;
    seen.endSignal = mark.endSignal;
    seen.watch = iRun.cut                   ? Watch::Cut
                 : mark.watch == Watch::Cut ? Watch::Cut
                 : iRun.outlived            ? Watch::Outlived
                                            : mark.watch;
    return seen;
}

void VekPdtServerCorePrivate::settleLeftRun(LeftRun &ioRun)
{
    using A = VekPdtServerRunLedger::Action;
    Q_Q(VekPdtServerCore);
    // A record that cannot be read, of a run whose row the run table holds
    // (or may hold): its request is taken, and nothing tells how the run
    // went. The record stays for a later start that can read it.
    if (!ioRun.unreadable.isEmpty()
        && (ioRun.tableRow == VekPdtServerRunLedger::Row::Present
            || ioRun.tableRow == VekPdtServerRunLedger::Row::Unreadable)) {
        if (++unreadableRecords <= kNamedRequests)
            VEK_LOG(QStringLiteral("tooling request %1 stays taken: the record of its run [%2] cannot be read (%3), "
                                   "and %4 %5; record and end mark stay for a start that can read them")
                            .arg(ioRun.requestId.isValid() ? VekPdtServerUtil::printableName(ioRun.requestId.toString())
                                                           : QStringLiteral("(unknown)"),
                                 ioRun.ledger->recordPath(), ioRun.unreadable, VekPdtServerRunTable::name(),
                                 ioRun.tableRow == VekPdtServerRunLedger::Row::Present
                                         ? QStringLiteral("holds the run's row")
                                         : QStringLiteral("cannot be read now")),
                    "error", 0);
        return;
    }
    const VekPdtServerRunLedger::Observation seen = observeLeftRun(ioRun);
    A action = decideRun(seen, ioRun.ledger, ioRun.taskId);
    const QString folder = QFileInfo(q->appTempPath()).absoluteFilePath();
    for (const QString &file : ioRun.ledger->record().value(QStringLiteral("files")).toStringList()) {
        const QFileInfo info(file);
        if (info.absolutePath() == folder && VekPdtServerUtil::isSafePathPart(info.fileName()))
            QFile::remove(file);
    }
    // Still going after SIGKILL (a process the system cannot end): it may
    // yet do its work, so its request stays taken.
    const bool stuck = action == A::Wait || action == A::End;
    if (stuck && seen.request) {
        VEK_LOG(QStringLiteral("tooling request %1 of task %2 stays taken: its run does not end, and may yet do its "
                               "work")
                        .arg(ioRun.requestId.toString())
                        .arg(ioRun.taskId),
                "error", 0);
        action = seen.row == VekPdtServerRunLedger::Row::Present ? A::Keep : A::Forget;
    } else if (stuck) {
        action = A::Forget;
    }
    Settlement run;
    run.requestId = ioRun.requestId;
    run.taskId = ioRun.taskId;
    run.left = true;
    run.legacy = !ioRun.ledger->hasRunRow();
    run.why = VekPdtServerRunLedger::giveBackReason(seen);
    run.endNote = ioRun.mark.endNote;
    settle(ioRun.ledger, action, run);
}

void VekPdtServerCorePrivate::removeOrphanMarks()
{
    Q_Q(VekPdtServerCore);
    // End marks whose records are gone (a service killed while it removed them).
    const QDir folder(q->appTempPath());
    const QStringList marks
            = folder.entryList({QStringLiteral("*") + QLatin1String(kRunRecordSuffix) + QStringLiteral(".ended*")},
                               QDir::Files | QDir::Hidden);
    for (const QString &name : marks) {
        const QString record = folder.filePath(name.left(name.indexOf(QLatin1String(".ended"))));
        if (!QFileInfo::exists(record) && !QFileInfo::exists(record + QStringLiteral(".new")))
            QFile::remove(folder.filePath(name));
    }
}

void VekPdtServerCorePrivate::nameUnrecordedRequests()
{
    Q_Q(VekPdtServerCore);
    // A table made at this start holds no earlier rows; one that cannot be
    // read was named as such.
    if (runTableMadeNow || !runTableReadable || VekPdtServerUtil::isStopRequested())
        return;
    const QString folder = q->appTempPath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable() || !folderInfo.isExecutable()) {
        VEK_LOG(QStringLiteral("[%1] cannot be listed: tooling requests whose runs lost their records are not looked "
                               "for")
                        .arg(folder),
                "error", 0);
        return;
    }
    // Every record in the folder counts, those of live services on this
    // root and those this start could not read included: only a run
    // without any has lost it.
    const auto records = [folder]() {
        QSet<QString> ids;
        const QString suffix = QLatin1String(kRunRecordSuffix);
        for (const QString &name : QDir(folder).entryList(
                     {QStringLiteral("*") + suffix, QStringLiteral("*") + suffix + QStringLiteral(".new")},
                     QDir::Files | QDir::Hidden))
            ids.insert(name.left(name.indexOf(suffix)).toLower());
        return ids;
    };
    // Its own bound, as the left runs' statements had theirs.
    stopDeadline = QDeadlineTimer(kLockWaitMs);
    const QSqlDatabase database = TSqlConnectionPoolV2::instance()->getSqlDatabase(QString());
    boundStatements(database);
    QList<VekPdtServerRunTable::Row> first;
    int count = 0;
    QString error;
    const bool read = VekPdtServerRunTable::unrecorded(database, q->serviceName(), records, kNamedRequests, &first,
                                                       &count, &error);
    stopDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    const QString table = VekPdtServerRunTable::name();
    if (!read) {
        VEK_LOG(QStringLiteral("look in %1 for tooling requests whose runs lost their records failed: %2; a later "
                               "start looks again")
                        .arg(table, error.simplified()),
                "error", 0);
        return;
    }
    using VekPdtServerUtil::printableName;
    for (const VekPdtServerRunTable::Row &row : qAsConst(first)) {
        VEK_LOG(QStringLiteral("tooling request %1 stays taken: its run [%2], claimed %3, holds a row in %4 but has "
                               "no record in [%5]")
                        .arg(printableName(row.requestId), printableName(row.runId),
                             row.claimedAt.isEmpty() ? QStringLiteral("at a time not noted")
                                                     : printableName(row.claimedAt),
                             table, folder),
                "error", 0);
    }
    if (count == 0)
        return;
    const QString service = printableName(q->serviceName());
    VEK_LOG(QStringLiteral("tooling requests of service [%1] that stay taken without a run record: %2 (%3): [%4] was "
                           "lost or cleared while their runs went (it must outlast the service), or a service of the "
                           "same name on another root holds them. Whether such a run still goes, or did its work, "
                           "its record alone could tell, so none is given back. For each: make sure its run is over "
                           "and whether its work was done, set its service_flag to 1 to have it run again (or leave "
                           "it taken), and remove its row (DELETE FROM %5 WHERE run_id = '<its run>'); "
                           "docs/service.md, \"The run ledger and the recovery table\"")
                    .arg(service, QString::number(count),
                         count > first.size()
                                 ? QStringLiteral("the first %1 named above; SELECT run_id, request_id, claimed_at "
                                                  "FROM %2 WHERE service_name = '%3' lists the rows")
                                           .arg(QString::number(first.size()), table, service)
                                 : QStringLiteral("named above"),
                         folder, table),
            "error", 0);
}

void VekPdtServerCore::onProcessFinished()
{
    auto *process = qobject_cast<VekPdtServerProcess *>(sender());
    // Not listed: already accounted for at shutdown.
    if (!process || !d->runningProcesses.contains(process))
        return;
    d->runEnded.tryAcquire();
    const int taskId = process->processArgv().value(QStringLiteral("task_id")).toInt();
    d->finishRun(process);
    if (d->crontab && !d->isTaskRunning(taskId))
        d->crontab->rearmTask(taskId);
}

void VekPdtServerCore::waitRunningProcesses()
{
    // Once: the bound of a stop holds for the whole stop, not for each
    // caller (the quit and then the destructor).
    if (d->runsAwaited)
        return;
    d->runsAwaited = true;
    for (auto it = d->runningProcesses.cbegin(); it != d->runningProcesses.cend(); ++it)
        VEK_LOG(QStringLiteral("start wait process thread %1").arg(QString::number(quintptr(it.key()), 16)), "info", 1);
    // Every run gets the same grace period, counted from the first wait;
    // then the groups left get SIGTERM and, later, SIGKILL. Each run is
    // accounted for as it ends, its request given back then when it did not
    // end by itself, within what is left of the period it ended in.
    QDeadlineTimer phaseEnd(shutdownGraceMs());
    int phase = 0;
    for (;;) {
        d->stopDeadline = phaseEnd;
        d->settleEndedRuns();
        if (d->runningProcesses.isEmpty())
            break;
        if (!phaseEnd.hasExpired()) {
            d->runEnded.tryAcquire(1, int(qBound<qint64>(0, phaseEnd.remainingTime(), qint64(shutdownGraceMs()))));
            continue;
        }
        const QList<VekPdtServerProcess *> late = d->runningProcesses.keys();
        if (phase == 2) {
            for (VekPdtServerProcess *process : late)
                VEK_LOG(QStringLiteral("process thread %1 does not end; left behind")
                                .arg(QString::number(quintptr(process), 16)),
                        "error", 0);
            break;
        }
        // Never abandoned silently: each run ended is named in the log.
        for (VekPdtServerProcess *process : late) {
            if (phase == 0) {
                d->forcedRuns.insert(process);
                const qint64 group = process->programGroup();
                VEK_LOG(QStringLiteral("process thread %1 of task %2 did not end within %3 s: %4")
                                .arg(QString::number(quintptr(process), 16),
                                     process->processArgv().value(QStringLiteral("task_id")).toString())
                                .arg(shutdownGraceMs() / 1000)
                                .arg(group > 0 ? QStringLiteral("ending process group %1").arg(group)
                                               : QStringLiteral("ending its run")),
                        "error", 0);
            }
            // Also what the task started and left behind in its group.
            process->endProgram(phase == 1);
        }
        ++phase;
        phaseEnd = QDeadlineTimer(kEndGraceMs);
    }
    // What is left for the give-backs that failed meanwhile: after SIGKILL
    // the rest of its period.
    d->stopDeadline = phase == 2 ? phaseEnd : QDeadlineTimer(kEndGraceMs);
}

VekPdtServerCore::~VekPdtServerCore()
{
    VEK_LOG(QStringLiteral("start destroy VekPdtServerCore"), "info", 1);
    VekPdtServerUtil::setStopRequested();
    if (d->crontab) {
        QObject::disconnect(d->crontab, nullptr, this, nullptr);
        d->crontab->quit();
        d->crontab->wait();
        delete d->crontab;
        d->crontab = nullptr;
    }
    // The quit tried the rows of the kept runs while everything was alive;
    // what failed then stays with its ledger for the next start: at the
    // process's exit the connection pool and the database drivers may be
    // gone already.
    const bool quitBefore = d->runsAwaited;
    waitRunningProcesses();
    // A host that quit no application: the rows of the kept runs go while
    // the database drivers are still there; else they stay with their
    // ledgers, and the next start removes them.
    if (!quitBefore && !d->keptLedgers.isEmpty() && QCoreApplication::instance())
        d->flushKeptRows(kLockWaitMs);
    // A thread that would not end must not be destroyed while it runs.
    for (auto it = d->runningProcesses.cbegin(); it != d->runningProcesses.cend(); ++it) {
        if (it.key()->isRunning())
            it.key()->setParent(nullptr);
    }
    VEK_LOG(QStringLiteral("destroy VekPdtServer finish"), "info", 1);
}
