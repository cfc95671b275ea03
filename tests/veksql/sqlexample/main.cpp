#include <tsqlconnectionpoolv2.h>
#include <tsqlqueryv2.h>
#include <tsqlselectorv2.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTextStream>

// Work orders in an SQLite file: a table from a structure map, rows in,
// a report out, and a name that is refused.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plant.db");
    const auto json = [](const QVariant &iValue) {
        return QString::fromUtf8(QJsonDocument::fromVariant(iValue).toJson(QJsonDocument::Compact));
    };

    // One parameter set per connection base; each thread gets its own connection.
    TSqlConnectionPoolV2 *pool = TSqlConnectionPoolV2::instance();
    pool->setConnectParameter(QVariantMap {{"database_type", "QSQLITE"}, {"database_name", file}}, "plant");
    TSqlQueryV2 query(pool->getSqlDatabase("plant"));
    if (!query.open()) {
        out << "open failed: " << query.lastError().text() << '\n';
        return 1;
    }

    // The structure map: "field" lists the columns, "index" the keys.
    query.dropTable("work_order");
    const QVariantMap structure {
            {"field",
             QVariantList {QVariantMap {{"name", "id"}, {"type", "SERIAL"}, {"notnull", true}},
                           QVariantMap {{"name", "lot"}, {"type", "VARCHAR"}, {"length", 20}, {"notnull", true}},
                           QVariantMap {{"name", "status"}, {"type", "VARCHAR"}, {"length", 10}},
                           QVariantMap {{"name", "qty"}, {"type", "INTEGER"}}}},
            {"index",
             QVariantList {QVariantMap {{"type", "PRIMARY"}, {"field", "id"}},
                           QVariantMap {{"type", "UNIQUE"}, {"field", "lot"}}}}};
    if (!query.createTable("work_order", structure)) {
        out << "createTable failed: " << query.lastError().text() << '\n';
        return 1;
    }

    // Row operations: one row with its new key, then a batch.
    const QVariant id = query.insertRow("work_order", {{"lot", "L-1"}, {"status", "open"}, {"qty", 5}},
                                        QStringList(), true, "id");
    out << "new id " << id.toString() << '\n';
    query.batchInsert("work_order", {"lot", "status", "qty"},
                      {QVariantList {"L-2", "open", 7}, QVariantList {"L-3", "done", 2},
                       QVariantList {"L-4", "open", 1}, QVariantList {"L-5", "done", 10}});
    out << "updated " << query.updateRow("work_order", {{"qty", 6}}, QVariantMap {{"lot", "L-1"}}) << '\n';

    // The select builder: a filtered, ordered page.
    const QVariantList page = query.selectArrayMap(TSqlSelectorV2("work_order")
                                                           .setField(QStringList {"lot", "qty"})
                                                           .setWhere("status", "open", "=")
                                                           .setOrder("qty", Qt::DescendingOrder)
                                                           .setLimit(2));
    out << "page " << json(page) << '\n';

    // An aggregate report: counts and sums per status, biggest first.
    const QVariantList report = query.selectArrayMap(
            TSqlSelectorV2("work_order")
                    .setField(QStringList {"status", "COUNT(*) AS orders", "SUM(qty) AS total"})
                    .setGroup("status")
                    .setOrder(QStringList {"SUM(qty) DESC"}));
    out << "report " << json(report) << '\n';

    // Statement text with named parameters.
    const QVariant big = query.selectValue("SELECT COUNT(*) FROM work_order WHERE qty >= :least", QVariantMap(),
                                           QVariantMap {{"least", 6}});
    out << "at least 6: " << big.toString() << '\n';

    // A select field that carries SQL is refused before anything is sent.
    query.selectArrayMap(TSqlSelectorV2("work_order").setField("lot; DROP TABLE work_order"));
    out << "refused " << query.lastError().code() << '\n';

    out << "deleted " << query.deleteRow("work_order", QVariantMap {{"status", "done"}}) << '\n';
    pool->releaseConnection(query.sqlDatabase().connectionName());
    return 0;
}
