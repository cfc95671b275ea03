#include "vekpdtserverruntable_p.h"

#include "tsqldatautilv2.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

const char kTable[] = "vek_pdt_service_run";

// The same text on every server the service runs on; the key makes each
// lookup and removal one index probe, however many rows other services
// keep.
const char kCreate[] = "CREATE TABLE vek_pdt_service_run (run_id VARCHAR(36) NOT NULL PRIMARY KEY,"
                       " request_id VARCHAR(255) NOT NULL, service_name VARCHAR(255), claimed_at VARCHAR(19))";
const char kProbe[] = "SELECT run_id FROM vek_pdt_service_run WHERE 1 = 0";

QString quoted(const QString &iText, const QSqlDatabase &iDatabase)
{
    return TSqlDataUtilV2::singleQuote(iText, iDatabase.driverName());
}

// 'a','b',... for ids already checked to be run ids.
QString idList(const QStringList &iRunIds)
{
    return QLatin1Char('\'') + iRunIds.join(QStringLiteral("','")) + QLatin1Char('\'');
}

} // namespace

QString VekPdtServerRunTable::name() { return QString::fromLatin1(kTable); }

bool VekPdtServerRunTable::isRunId(const QString &iRunId)
{
    // What the ledger's names are made of; nothing else goes into a statement.
    if (iRunId.size() != 36)
        return false;
    for (const QChar c : iRunId) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == '-'))
            return false;
    }
    return true;
}

QStringList VekPdtServerRunTable::privileges()
{
    // SELECT: a start reads the rows of left runs; INSERT: a claim writes
    // its runs' rows; DELETE: a give-back, and the settlement of a run whose
    // request stays taken, remove them. Nothing updates a row.
    return {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("DELETE")};
}

namespace {

// What the server's catalog says of the table: whether it is there as the
// service's statements name it (-1: not told), and which privileges the
// session's user lacks on it (where the server tells).
struct Catalog
{
    int exists = -1;
    QStringList lacking;
};

Catalog lookUp(const QSqlDatabase &iDatabase)
{
    Catalog found;
    if (iDatabase.driverName() == QLatin1String("QPSQL")) {
        // The table the unqualified name finds on the search path, as the
        // service's statements find it, and the user's privileges on it.
        QSqlQuery query(iDatabase);
        const QStringList privileges = VekPdtServerRunTable::privileges();
        QString statement = QStringLiteral("SELECT c IS NOT NULL");
        for (const QString &privilege : privileges)
            statement += QStringLiteral(", has_table_privilege(c, '%1')").arg(privilege);
        statement += QStringLiteral(" FROM (SELECT to_regclass('%1') AS c) AS t").arg(QLatin1String(kTable));
        if (query.exec(statement) && query.next()) {
            found.exists = query.value(0).toBool() ? 1 : 0;
            for (int i = 0; found.exists == 1 && i < privileges.size(); ++i) {
                if (!query.value(i + 1).toBool())
                    found.lacking << privileges.at(i);
            }
            return found;
        }
    }
    // Elsewhere the driver's list of tables (MySQL's lists only the tables
    // the user holds some privilege on).
    const QStringList tables = iDatabase.tables(QSql::Tables);
    found.exists = tables.contains(QLatin1String(kTable), Qt::CaseInsensitive) ? 1 : 0;
    return found;
}

} // namespace

VekPdtServerRunTable::Check VekPdtServerRunTable::ensure(const QSqlDatabase &iDatabase)
{
    Check check;
    QSqlQuery query(iDatabase);
    QString readError;
    // MySQL's catalog tells no privileges here, but its refusal has a
    // number of its own: the table (1142) or its column (1143) may not be
    // read by this user.
    bool selectDenied = false;
    auto readTable = [&query, &readError, &selectDenied, &iDatabase]() {
        const bool read = query.exec(QString::fromLatin1(kProbe));
        readError = read ? QString() : query.lastError().text();
        const QString code = query.lastError().nativeErrorCode();
        selectDenied = !read && iDatabase.driverName() == QLatin1String("QMYSQL")
                       && (code == QLatin1String("1142") || code == QLatin1String("1143"));
        return read;
    };
    // Twice at most: a table another service made after this one found
    // none is taken as it is then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool read = readTable();
        const Catalog found = lookUp(iDatabase);
        // Made by another service between the reading and the look-up:
        // read again, as it is now.
        if (!read && found.exists == 1 && found.lacking.isEmpty())
            read = readTable();
        if (read || found.exists == 1) {
            check.lacking = found.lacking;
            if (!read && selectDenied && check.lacking.isEmpty())
                check.lacking << QStringLiteral("SELECT");
            check.error = readError;
            check.state = !check.lacking.isEmpty() ? State::Denied : read ? State::Ready : State::Unreadable;
            return check;
        }
        check.readError = readError;
        if (attempt > 0)
            break;
        if (query.exec(QString::fromLatin1(kCreate))) {
            check.created = true;
            check.state = State::Ready;
            return check;
        }
        check.error = query.lastError().text();
    }
    check.state = State::Missing;
    return check;
}

QString VekPdtServerRunTable::insertStatement(const QSqlDatabase &iDatabase, const QList<Entry> &iEntries,
                                              const QString &iService)
{
    if (iEntries.isEmpty())
        return QString();
    const QString service = quoted(iService, iDatabase);
    const QString now = quoted(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), iDatabase);
    QString statement = QStringLiteral("INSERT INTO %1 (run_id, request_id, service_name, claimed_at) VALUES ")
                                .arg(QLatin1String(kTable));
    for (int i = 0; i < iEntries.size(); ++i) {
        const Entry &entry = iEntries.at(i);
        // The request's id goes in as text whatever its column's type.
        const QString request = entry.requestLiteral.startsWith(QLatin1Char('\''))
                                        ? entry.requestLiteral
                                        : quoted(entry.requestLiteral, iDatabase);
        statement += QStringLiteral("%1('%2', %3, %4, %5)")
                             .arg(i == 0 ? QString() : QStringLiteral(", "), entry.runId, request, service, now);
    }
    return statement;
}

bool VekPdtServerRunTable::present(const QSqlDatabase &iDatabase, const QStringList &iRunIds, QSet<QString> *oPresent,
                                   QString *oError)
{
    QHash<QString, QString> rows;
    if (!requests(iDatabase, iRunIds, &rows, oError))
        return false;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        oPresent->insert(it.key());
    return true;
}

bool VekPdtServerRunTable::remove(const QSqlDatabase &iDatabase, const QStringList &iRunIds, QStringList *oRemoved,
                                  QString *oError)
{
    QStringList ids;
    for (const QString &id : iRunIds) {
        if (isRunId(id))
            ids << id.toLower();
    }
    QSqlQuery query(iDatabase);
    for (int at = 0; at < ids.size(); at += chunk) {
        const QStringList part = ids.mid(at, chunk);
        if (!query.exec(
                    QStringLiteral("DELETE FROM %1 WHERE run_id IN (%2)").arg(QLatin1String(kTable), idList(part)))) {
            *oError = query.lastError().text();
            return false;
        }
        *oRemoved += part;
    }
    return true;
}

VekPdtServerRunTable::GiveBack VekPdtServerRunTable::giveBack(const QSqlDatabase &iDatabase, const QString &iRunId,
                                                              const QString &iRequestLiteral, QString *oError)
{
    if (!isRunId(iRunId)) {
        *oError = QStringLiteral("[%1] is no run id").arg(iRunId);
        return GiveBack::Failed;
    }
    QSqlDatabase database = iDatabase;
    if (!database.transaction()) {
        *oError = database.lastError().text();
        return GiveBack::Failed;
    }
    QSqlQuery query(database);
    // The row first: only the run that holds it may give the request back,
    // once, whoever else took the request since.
    if (!query.exec(
                QStringLiteral("DELETE FROM %1 WHERE run_id = '%2'").arg(QLatin1String(kTable), iRunId.toLower()))) {
        *oError = query.lastError().text();
        query.finish();
        database.rollback();
        return GiveBack::Failed;
    }
    if (query.numRowsAffected() == 0) {
        query.finish();
        database.rollback();
        return GiveBack::NotTheRuns;
    }
    if (!query.exec(QStringLiteral("UPDATE mes_prod_tooling_request SET service_flag = 1 WHERE id = %1 AND "
                                   "service_flag = 0")
                            .arg(iRequestLiteral))) {
        *oError = query.lastError().text();
        query.finish();
        database.rollback();
        return GiveBack::Failed;
    }
    const bool changed = query.numRowsAffected() != 0;
    query.finish();
    if (!database.commit()) {
        *oError = database.lastError().text();
        database.rollback();
        return GiveBack::Failed;
    }
    return changed ? GiveBack::GivenBack : GiveBack::NotTaken;
}

namespace {

// A row's run id as a value, null for anything that is no UUID.
QUuid uuidOf(const QString &iRunId) { return QUuid::fromString(QStringView(iRunId)); }

} // namespace

bool VekPdtServerRunTable::unrecorded(const QSqlDatabase &iDatabase, const QString &iService,
                                      const std::function<QSet<QString>()> &iRecords, int iFirst, QList<Row> *oFirst,
                                      int *oCount, QString *oError)
{
    *oCount = 0;
    const QString where = QStringLiteral(" FROM %1 WHERE service_name = %2")
                                  .arg(QLatin1String(kTable), quoted(iService, iDatabase));
    QSqlQuery query(iDatabase);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT run_id") + where)) {
        *oError = query.lastError().text();
        return false;
    }
    // The ids as 16 bytes each, sorted: a service may hold very many rows.
    // A row whose id is no UUID (none the service wrote) is kept as text.
    std::vector<QUuid> ids;
    QSet<QString> odd;
    while (query.next()) {
        const QString id = query.value(0).toString();
        const QUuid uuid = uuidOf(id);
        if (uuid.isNull())
            odd.insert(id.toLower());
        else
            ids.push_back(uuid);
    }
    // A reading cut short (a time-out while the rows came) is no answer.
    if (query.lastError().isValid()) {
        *oError = query.lastError().text();
        return false;
    }
    query.finish();
    std::sort(ids.begin(), ids.end());
    std::vector<QUuid> recorded;
    for (const QString &id : iRecords()) {
        const QUuid uuid = uuidOf(id);
        if (!uuid.isNull())
            recorded.push_back(uuid);
        odd.remove(id);
    }
    std::sort(recorded.begin(), recorded.end());
    std::vector<QUuid> candidates;
    candidates.reserve(ids.size());
    std::set_difference(ids.cbegin(), ids.cend(), recorded.cbegin(), recorded.cend(), std::back_inserter(candidates));
    ids = std::vector<QUuid>();
    if (candidates.empty() && odd.isEmpty())
        return true;
    if (!query.exec(QStringLiteral("SELECT run_id, request_id, claimed_at") + where)) {
        *oError = query.lastError().text();
        return false;
    }
    while (query.next()) {
        const QString id = query.value(0).toString();
        const QUuid uuid = uuidOf(id);
        if (uuid.isNull() ? !odd.contains(id.toLower())
                          : !std::binary_search(candidates.cbegin(), candidates.cend(), uuid))
            continue;
        if (++*oCount <= iFirst)
            oFirst->append({id, query.value(1).toString(), query.value(2).toString()});
    }
    if (query.lastError().isValid()) {
        *oError = query.lastError().text();
        return false;
    }
    return true;
}

bool VekPdtServerRunTable::requests(const QSqlDatabase &iDatabase, const QStringList &iRunIds,
                                    QHash<QString, QString> *oRequests, QString *oError)
{
    QStringList ids;
    for (const QString &id : iRunIds) {
        if (isRunId(id))
            ids << id.toLower();
    }
    QSqlQuery query(iDatabase);
    query.setForwardOnly(true);
    for (int at = 0; at < ids.size(); at += chunk) {
        if (!query.exec(QStringLiteral("SELECT run_id, request_id FROM %1 WHERE run_id IN (%2)")
                                .arg(QLatin1String(kTable), idList(ids.mid(at, chunk))))) {
            *oError = query.lastError().text();
            return false;
        }
        while (query.next())
            oRequests->insert(query.value(0).toString().toLower(), query.value(1).toString());
    }
    return true;
}
