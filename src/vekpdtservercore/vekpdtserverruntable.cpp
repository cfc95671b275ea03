#include "vekpdtserverruntable_p.h"

#include "tsqldatautilv2.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

bool VekPdtServerRunTable::ensure(const QSqlDatabase &iDatabase, bool *oCreated, QString *oError)
{
    *oCreated = false;
    QSqlQuery query(iDatabase);
    if (query.exec(QString::fromLatin1(kProbe)))
        return true;
    if (query.exec(QString::fromLatin1(kCreate))) {
        *oCreated = true;
        return true;
    }
    // Another service may have made it in between.
    const QString why = query.lastError().text();
    if (query.exec(QString::fromLatin1(kProbe)))
        return true;
    *oError = why;
    return false;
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
    QStringList ids;
    for (const QString &id : iRunIds) {
        if (isRunId(id))
            ids << id.toLower();
    }
    QSqlQuery query(iDatabase);
    query.setForwardOnly(true);
    for (int at = 0; at < ids.size(); at += chunk) {
        if (!query.exec(QStringLiteral("SELECT run_id FROM %1 WHERE run_id IN (%2)")
                                .arg(QLatin1String(kTable), idList(ids.mid(at, chunk))))) {
            *oError = query.lastError().text();
            return false;
        }
        while (query.next())
            oPresent->insert(query.value(0).toString().toLower());
    }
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
