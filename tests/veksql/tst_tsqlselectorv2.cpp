/*
 * Checks that TSqlSelectorV2 renders the expected SELECT and COUNT statements for each database
 * driver type, and that its setters, map constructor, clear and copies behave as the statements
 * depend on. The data-driven statements slot pairs a selector with its expected query and count
 * query, built from the paged and typed fixtures or from chained setters. The other slots read the
 * selector back through its getters or its where tree rather than through SQL. sortOrderNames
 * covers the static helpers that convert between Qt::SortOrder and text.
 */
#include "tsqlselectorv2.h"
#include "tsqlwheresimplev2.h"

#include <QtTest>

// Lets QTest::addColumn and QFETCH keep a selector in the QVariant-based test data, which needs
// the type to be copyable.
Q_DECLARE_METATYPE(TSqlSelectorV2)

namespace {

// Fields a and b, a = 1, grouped by a, ordered by a descending, page 3 of 10.
TSqlSelectorV2 paged(const QString &iType)
{
    TSqlSelectorV2 s("t");
    s.setField(QStringList {"a", "b"}).setWhere("a", 1, "=").setGroup("a");
    // Page 3 with 10 rows per page gives offset 20 and limit 10, seen below as LIMIT 10 OFFSET 20,
    // or as row numbers 21 to 30 where the dialect counts rows from 1.
    s.addOrder("a", Qt::DescendingOrder).setPage(3, 10).setDatabaseType(iType);
    return s;
}

// A bare selector on t with only the driver type set, for rows where nothing but the dialect
// matters.
TSqlSelectorV2 typed(const QString &iType) { return TSqlSelectorV2("t").setDatabaseType(iType); }

} // namespace

// QtTest runs each slot ending in _data first to fill a table of rows, then runs the matching slot
// once per row.
class tst_TSqlSelectorV2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statements_data();
    void statements();
    void mapConstructor();
    void mapKeysBothForms_data();
    void mapKeysBothForms();
    void listSetters();
    void whereSetters();
    void clearKeepsTypeAndRowCount();
    void copiesAreIndependent();
    void sortOrderNames_data();
    void sortOrderNames();
};

void tst_TSqlSelectorV2::statements_data()
{
    // Each row gives a selector, its expected toSql() text and its expected toSelectCountSql()
    // text.
    QTest::addColumn<TSqlSelectorV2>("selector");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("countSql");

    // Grouped: the groups are counted, without order and paging, and without
    // the select list, whose names may repeat (a, t.a).
    const QString countPaged = "SELECT COUNT(*) FROM (SELECT 1 AS n FROM t WHERE ((a = '1')) GROUP BY a) count__rows";

    // With no type set, the default QPSQL dialect gives the plain statement and a plain count.
    QTest::newRow("table only") << TSqlSelectorV2("t") << "SELECT * FROM t"
                                << "SELECT COUNT(*) FROM t";
    QTest::newRow("pg paged") << paged("QPSQL")
                              << "SELECT a,b FROM t WHERE ((a = '1')) GROUP BY a ORDER BY a DESC LIMIT 10 OFFSET 20"
                              << countPaged;
    // Oracle wraps the query and filters on ROWNUM: offset 20 plus 1 gives the lower bound 21, and
    // 20 plus the limit 10 plus 1 gives the exclusive upper bound 31.
    QTest::newRow("oracle paged")
            << paged("QOCI")
            << "SELECT * FROM (SELECT ROWNUM AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM ("
               "SELECT a,b FROM t WHERE ((a = '1')) GROUP BY a ORDER BY a DESC ) ROWNUM__ALIAS__TABLE ) "
               "WHERE \"row__number\" >= 21 AND \"row__number\" < 31"
            << countPaged;
    // A limit alone gives only an upper bound: 5 rows means row__number < 6.
    QTest::newRow("oracle limit only")
            << typed("QOCI").setLimit(5)
            << "SELECT * FROM (SELECT ROWNUM AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM (SELECT * FROM t ) "
               "ROWNUM__ALIAS__TABLE ) WHERE \"row__number\" < 6"
            << "SELECT COUNT(*) FROM t";
    // An offset alone gives only a lower bound: skipping 7 rows starts at row__number 8.
    QTest::newRow("oracle offset only")
            << typed("QOCI").setOffset(7)
            << "SELECT * FROM (SELECT ROWNUM AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM (SELECT * FROM t ) "
               "ROWNUM__ALIAS__TABLE ) WHERE \"row__number\" >= 8"
            << "SELECT COUNT(*) FROM t";
    // Page 0 is read as page 1, so the offset is 0 and only the upper bound 11 appears.
    QTest::newRow("oracle page 0 is the first page")
            << typed("QOCI").setPage(0, 10)
            << "SELECT * FROM (SELECT ROWNUM AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM (SELECT * FROM t ) "
               "ROWNUM__ALIAS__TABLE ) WHERE \"row__number\" < 11"
            << "SELECT COUNT(*) FROM t";
    // With neither limit nor offset, Oracle gets the plain statement and no wrapper.
    QTest::newRow("oracle unpaged") << typed("QOCI").addOrder("a", Qt::AscendingOrder)
                                    << "SELECT * FROM t ORDER BY a ASC"
                                    << "SELECT COUNT(*) FROM t";
    QTest::newRow("sql server unpaged") << typed("QODBC").setOrder(QStringList {"a ASC", "b"})
                                        << "SELECT * FROM t ORDER BY a ASC,b"
                                        << "SELECT COUNT(*) FROM t";
    // SQL Server numbers the rows with ROW_NUMBER over the same order, filters on the same bounds
    // as Oracle, and repeats ORDER BY on the outer query.
    QTest::newRow("sql server paged")
            << paged("QODBC")
            << "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY a DESC) AS \"row__number\", ROWNUM__ALIAS__TABLE.* "
               "FROM (SELECT a,b FROM t WHERE ((a = '1')) GROUP BY a) AS ROWNUM__ALIAS__TABLE) AS ROWNUM__ALIAS__OUTER "
               "WHERE \"row__number\" >= 21 AND \"row__number\" < 31 ORDER BY a DESC"
            << countPaged;
    // With no order terms, ROW_NUMBER is given ORDER BY (SELECT NULL), because SQL Server requires
    // an ORDER BY inside OVER.
    QTest::newRow("sql server paged, no order")
            << typed("QODBC").setLimit(5)
            << "SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY (SELECT NULL)) AS \"row__number\", "
               "ROWNUM__ALIAS__TABLE.* FROM (SELECT * FROM t) AS ROWNUM__ALIAS__TABLE) AS ROWNUM__ALIAS__OUTER "
               "WHERE \"row__number\" < 6"
            << "SELECT COUNT(*) FROM t";
    // A limit of 0 adds no LIMIT clause, the same as having no limit.
    QTest::newRow("limit 0") << typed("QSQLITE").setLimit(0) << "SELECT * FROM t"
                             << "SELECT COUNT(*) FROM t";
    // For QMYSQL an offset without a limit is rendered as a bare OFFSET clause.
    QTest::newRow("offset without limit") << typed("QMYSQL").setOffset(20) << "SELECT * FROM t OFFSET 20"
                                          << "SELECT COUNT(*) FROM t";
    // Page 0 in the default dialect gives LIMIT 10 and no OFFSET.
    QTest::newRow("page 0") << TSqlSelectorV2("t").setPage(0, 10) << "SELECT * FROM t LIMIT 10"
                            << "SELECT COUNT(*) FROM t";
    // A lower-case type given to setDatabaseType renders the same as QOCI.
    QTest::newRow("lower-case type set") << paged("qoci") << paged("QOCI").toSql() << countPaged;
    // A lower-case type read from the map yields the plain LIMIT form, not the Oracle ROWNUM
    // wrapper.
    QTest::newRow("lower-case type from map")
            << TSqlSelectorV2(QVariantMap {{"TABLE", "t"}, {"DATABASE_TYPE", "qoci"}, {"LIMIT", 5}})
            << "SELECT * FROM t LIMIT 5"
            << "SELECT COUNT(*) FROM t";
    // An empty raw condition and an empty composite add no WHERE clause at all.
    QTest::newRow("all-empty where") << TSqlSelectorV2("t").setWhere("").addWhere(TSqlWhereCompsiteV2())
                                     << "SELECT * FROM t"
                                     << "SELECT COUNT(*) FROM t";
    // An aggregate without GROUP BY returns one row, so the count wraps a COUNT(*) AS n subquery
    // instead of counting the table.
    QTest::newRow("aggregate gives one row")
            << TSqlSelectorV2("t").setField("count(DISTINCT a)").setWhere("b", 2, ">")
            << "SELECT count(DISTINCT a) FROM t WHERE ((b > '2'))"
            << "SELECT COUNT(*) FROM (SELECT COUNT(*) AS n FROM t WHERE ((b > '2'))) count__rows";
    // Scalar calls and a string literal that contains "max(" are not treated as aggregates, so the
    // table itself is counted.
    QTest::newRow("scalar function counts the table")
            << TSqlSelectorV2("t").setField(QStringList {"upper(a)", "'max(' AS m"})
            << "SELECT upper(a),'max(' AS m FROM t"
            << "SELECT COUNT(*) FROM t";
    // A group term may name a select item by its alias or its position.
    QTest::newRow("grouped by alias and position")
            << TSqlSelectorV2("t")
                       .setField(QStringList {"t.a", "lower(b) AS \"L\"", "max(c) AS m"})
                       .setGroup(QStringList {"l", "1"})
            << "SELECT t.a,lower(b) AS \"L\",max(c) AS m FROM t GROUP BY l,1"
            << "SELECT COUNT(*) FROM (SELECT lower(b) AS \"L\" FROM t GROUP BY l,t.a) count__rows";
    // A position term over * cannot be matched to a named item, so the count keeps the whole
    // SELECT *.
    QTest::newRow("grouped by a position into *") << TSqlSelectorV2("t").setGroup("1") << "SELECT * FROM t GROUP BY 1"
                                                  << "SELECT COUNT(*) FROM (SELECT * FROM t GROUP BY 1) count__rows";
    // For SQLite, double-quoted names in fields, where and group become backticks, while the
    // bracketed [n] in the order is left as written; grouping makes the count select 1 AS n.
    QTest::newRow("sqlite names in expressions")
            << typed("QSQLITE")
                       .setField(QStringList {"\"a\"", "count(\"b\") AS \"n\""})
                       .setWhere("\"a\"", 1, "=")
                       .setGroup("\"a\"")
                       .setOrder("[n]", Qt::AscendingOrder)
            << "SELECT `a`,count(`b`) AS `n` FROM t WHERE ((`a` = '1')) GROUP BY `a` ORDER BY [n] ASC"
            << "SELECT COUNT(*) FROM (SELECT 1 AS n FROM t WHERE ((`a` = '1')) GROUP BY `a`) count__rows";
    // DISTINCT before the first item: the count keeps the whole list, each
    // item under a name of its own but those a group term names.
    QTest::newRow("distinct")
            << TSqlSelectorV2("t")
                       .setField(QStringList {"DISTINCT lot", "t.lot", "lower(b) AS l"})
                       .setWhere("a", 1, "=")
            << "SELECT DISTINCT lot,t.lot,lower(b) AS l FROM t WHERE ((a = '1'))"
            << "SELECT COUNT(*) FROM (SELECT DISTINCT lot AS count__c1,t.lot AS count__c2,lower(b) AS count__c3 FROM t "
               "WHERE ((a = '1'))) count__rows";
    // The count upper-cases DISTINCT and renames min(c) AS m to count__c1, because no group term
    // names m; l is kept because the group term l names it, and 1 is passed through unchanged.
    QTest::newRow("distinct grouped")
            << TSqlSelectorV2("t").setField(QStringList {"distinct min(c) AS m", "lower(b) AS l"}).setGroup({"l", "1"})
            << "SELECT distinct min(c) AS m,lower(b) AS l FROM t GROUP BY l,1"
            << "SELECT COUNT(*) FROM (SELECT DISTINCT min(c) AS count__c1,lower(b) AS l FROM t GROUP BY l,1) "
               "count__rows";
    // An empty FIELD from the map leaves an empty select list, which gives two spaces, and an
    // empty ORDER adds no ORDER BY.
    QTest::newRow("empty field from map")
            << TSqlSelectorV2(QVariantMap {{"TABLE", "t"}, {"FIELD", ""}, {"ORDER", ""}}) << "SELECT  FROM t"
            << "SELECT COUNT(*) FROM t";

    // Conditions the selector builds itself follow its dialect.
    const QVariantMap like {{"TABLE", "t"},
                            {"WHERE", QVariantMap {{"n", QVariantMap {{"value", "a%"}, {"operator", "LIKE"}}}}}};
    // The default QPSQL dialect turns a LIKE built from the map into ILIKE, in the count as well.
    QTest::newRow("map LIKE on pg") << TSqlSelectorV2(like) << "SELECT * FROM t WHERE ((n ILIKE 'a%'))"
                                    << "SELECT COUNT(*) FROM t WHERE ((n ILIKE 'a%'))";
    // QMYSQL keeps LIKE unchanged.
    QTest::newRow("map LIKE on mysql") << TSqlSelectorV2(like).setDatabaseType("QMYSQL")
                                       << "SELECT * FROM t WHERE ((n LIKE 'a%'))"
                                       << "SELECT COUNT(*) FROM t WHERE ((n LIKE 'a%'))";
    // A node with its own QPSQL type keeps ILIKE even under a QSQLITE selector.
    QTest::newRow("node keeps its own type")
            << typed("QSQLITE").addWhere(TSqlWhereSimpleV2("n", "a%", "LIKE").setDatabaseType("QPSQL"))
            << "SELECT * FROM t WHERE ((n ILIKE 'a%'))"
            << "SELECT COUNT(*) FROM t WHERE ((n ILIKE 'a%'))";
    // The C++ literal holds C:\temp with one backslash; SQLite keeps it as it is.
    QTest::newRow("backslash on sqlite") << typed("QSQLITE").setWhere("p", "C:\\temp", "=")
                                         << "SELECT * FROM t WHERE ((p = 'C:\\temp'))"
                                         << "SELECT COUNT(*) FROM t WHERE ((p = 'C:\\temp'))";
    // On QPSQL the literal becomes an E'' string with the backslash doubled.
    QTest::newRow("backslash on pg") << typed("QPSQL").setWhere("p", "C:\\temp", "=")
                                     << "SELECT * FROM t WHERE ((p = E'C:\\\\temp'))"
                                     << "SELECT COUNT(*) FROM t WHERE ((p = E'C:\\\\temp'))";
}

// Runs once per row of statements_data.
void tst_TSqlSelectorV2::statements()
{
    QFETCH(TSqlSelectorV2, selector);
    QFETCH(QString, sql);
    QFETCH(QString, countSql);
    QCOMPARE(selector.toSql(), sql);
    // toSql is checked again after toSelectCountSql to show that building the count does not alter
    // the selector.
    QCOMPARE(selector.toSelectCountSql(), countSql);
    // Rendering leaves the selector as it was.
    QCOMPARE(selector.toSql(), sql);
}

void tst_TSqlSelectorV2::mapConstructor()
{
    // Lower-case keys are accepted, the string "5" is read as an int offset, and the unknown key
    // is ignored without error.
    const QVariantMap map {{"connection_name", "plant"},
                           {"table", "orders"},
                           {"field", QStringList {"a", "b"}},
                           {"where", QVariantMap {{"state", "open"}}},
                           {"group", "a"},
                           {"order", QVariantList {"a DESC"}},
                           {"offset", "5"},
                           {"limit", 10},
                           {"case_type", 1},
                           {"unique_field", "id"},
                           {"return_row_count", true},
                           {"database_type", "QMYSQL"},
                           {"user_data", QVariantList {1}},
                           {"field_format", QVariantMap {{"d", "YYYY-MM"}}},
                           {"value_field", "name"},
                           {"unknown", 1}};
    const TSqlSelectorV2 s(map);
    QCOMPARE(s.connectionName(), QString("plant"));
    QCOMPARE(s.table(), QString("orders"));
    QCOMPARE(s.field(), QStringList({"a", "b"}));
    QCOMPARE(s.where().toSql(), QString("((state = 'open'))"));
    QCOMPARE(s.group(), QStringList {"a"});
    QCOMPARE(s.order(), QStringList {"a DESC"});
    QCOMPARE(s.offset(), 5);
    QCOMPARE(s.limit(), 10);
    QCOMPARE(s.fieldCaseType(), 1);
    QCOMPARE(s.uniqueField(), QString("id"));
    QVERIFY(s.isReturnRowCount());
    QCOMPARE(s.databaseType(), QString("QMYSQL"));
    QCOMPARE(s.userData(), QVariant(QVariantList {1}));
    QCOMPARE(s.fieldFormat("d"), QVariant("YYYY-MM"));
    // A format key that was never set gives an invalid QVariant.
    QVERIFY(!s.fieldFormat("x").isValid());
    QCOMPARE(s.valueField(), QString("name"));

    // The extra parentheses make this a variable definition rather than a function declaration; an
    // empty map gives limit -1, meaning no limit, and the QPSQL type.
    const TSqlSelectorV2 defaults((QVariantMap()));
    QCOMPARE(defaults.limit(), -1);
    QCOMPARE(defaults.offset(), 0);
    QCOMPARE(defaults.fieldCaseType(), -1);
    QCOMPARE(defaults.databaseType(), QString("QPSQL"));
    QVERIFY(defaults.valueField().isNull());
    QVERIFY(!defaults.isReturnRowCount());
}

// Each of the four keys is tried with and without its underscore and in upper and lower case, 16
// rows in all; property is the key with its underscores removed.
void tst_TSqlSelectorV2::mapKeysBothForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("property");
    for (const char *pair : {"CONNECTIONNAME", "CONNECTION_NAME", "UNIQUEFIELD", "UNIQUE_FIELD", "VALUEFIELD",
                             "VALUE_FIELD", "DATABASETYPE", "DATABASE_TYPE"}) {
        const QString key = QString::fromLatin1(pair);
        QTest::newRow(pair) << key << QString(key).remove('_');
        QTest::newRow(qPrintable(key.toLower())) << key.toLower() << QString(key).remove('_');
    }
}

void tst_TSqlSelectorV2::mapKeysBothForms()
{
    QFETCH(QString, key);
    QFETCH(QString, property);
    const TSqlSelectorV2 s(QVariantMap {{key, "v"}});
    // Maps each property name to its getter so that one body can check whichever key the row set.
    const QMap<QString, QString> read {{"CONNECTIONNAME", s.connectionName()},
                                       {"UNIQUEFIELD", s.uniqueField()},
                                       {"VALUEFIELD", s.valueField()},
                                       {"DATABASETYPE", s.databaseType()}};
    QCOMPARE(read.value(property), QString("v"));
}

void tst_TSqlSelectorV2::listSetters()
{
    TSqlSelectorV2 s("t");
    // a,b,a after the adds; removeField drops every a, which leaves only b.
    s.setField("a").addField("b").addField("a").removeField("a");
    QCOMPARE(s.field(), QStringList {"b"});
    // fieldRef returns the stored list itself, so appending to it changes the selector.
    s.fieldRef() << "c";
    QCOMPARE(s.field(), QStringList({"b", "c"}));

    // g,h,g minus every g leaves h, then i is appended.
    s.setGroup(QStringList {"g", "h", "g"}).removeGroup("g").addGroup("i");
    QCOMPARE(s.group(), QStringList({"h", "i"}));
    s.groupRef().clear();

    // addOrder appends the name with ASC or DESC; the setOrder(QStringList) form keeps the terms
    // exactly as given.
    s.setOrder(QStringList {"x", "y DESC"}).addOrder("z", Qt::AscendingOrder);
    QCOMPARE(s.order(), QStringList({"x", "y DESC", "z ASC"}));
    // The name-and-order form of setOrder replaces the whole list.
    s.setOrder("w", Qt::DescendingOrder);
    QCOMPARE(s.order(), QStringList {"w DESC"});
    // Any value other than Qt::AscendingOrder renders as DESC.
    s.addOrder("v", static_cast<Qt::SortOrder>(5));
    QCOMPARE(s.order().last(), QString("v DESC"));

    // Later keys in key order win for single values; lists collect.
    const TSqlSelectorV2 m(
            QVariantMap {{"FIELD", QVariantList {"a"}}, {"field", "b"}, {"TABLE", "first"}, {"table", "second"}});
    // QVariantMap sorts keys case-sensitively, so FIELD comes before field and TABLE before table;
    // the field lists join as a,b and the later table wins.
    QCOMPARE(m.field(), QStringList({"a", "b"}));
    QCOMPARE(m.table(), QString("second"));

    // The map form and the single-key form of setFieldFormat add to the same map, so both entries
    // survive.
    s.setFieldFormat(QVariantMap {{"a", "JSON"}}).setFieldFormat("b", "ARRAY");
    QCOMPARE(s.fieldFormat(), QVariantMap({{"a", "JSON"}, {"b", "ARRAY"}}));
}

void tst_TSqlSelectorV2::whereSetters()
{
    TSqlSelectorV2 s("t");
    s.addWhere("x = 1");
    TSqlWhereCompsiteV2 any;
    any.setLogic(TSqlWhereCompsiteV2::Or).append("a = 1").append("b = 2");
    // setWhere with a composite replaces the tree, including its Or logic, and stores a copy.
    s.setWhere(any);
    // Appending to the local composite afterwards does not reach the selector, as the next two
    // checks show.
    any.append("c = 3");
    QCOMPARE(s.where().logic(), TSqlWhereCompsiteV2::Or);
    QCOMPARE(s.where().toSql(), QString("((a = 1) OR (b = 2))"));

    // The other setWhere forms clear the tree, logic included.
    s.setWhere("id", 5, "=").addWhere("state", "open", "=");
    QCOMPARE(s.where().logic(), TSqlWhereCompsiteV2::And);
    QCOMPARE(s.where().toSql(), QString("((id = '5') AND (state = 'open'))"));
    s.setWhere("raw = 1");
    QCOMPARE(s.where().toSql(), QString("((raw = 1))"));
    // whereRef gives write access to the stored tree; Not logic renders as a NOT prefix before the
    // grouped conditions.
    s.whereRef().setLogic(TSqlWhereCompsiteV2::Not);
    QCOMPARE(s.toSql(), QString("SELECT * FROM t WHERE NOT ((raw = 1))"));
}

// clear resets every setting except the database type and the return-row-count flag.
void tst_TSqlSelectorV2::clearKeepsTypeAndRowCount()
{
    TSqlSelectorV2 s = paged("QOCI");
    s.setReturnRowCount(true)
            .setConnectionName("c")
            .setUniqueField("u")
            .setValueField("v")
            .setFieldCaseType(2)
            .setUserData(1)
            .setFieldFormat("a", "JSON");
    s.clear();
    QCOMPARE(s.databaseType(), QString("QOCI"));
    QVERIFY(s.isReturnRowCount());
    QCOMPARE(s.limit(), -1);
    QCOMPARE(s.offset(), 0);
    QCOMPARE(s.fieldCaseType(), -1);
    QVERIFY(s.table().isNull());
    QVERIFY(s.connectionName().isNull());
    QVERIFY(s.uniqueField().isNull());
    QVERIFY(s.valueField().isNull());
    QVERIFY(s.field().isEmpty() && s.group().isEmpty() && s.order().isEmpty());
    QVERIFY(s.where().isEmpty());
    QVERIFY(!s.userData().isValid());
    QVERIFY(s.fieldFormat().isEmpty());
}

// Copy construction and assignment must deep-copy the where tree, so changes made through one
// selector never show in another.
void tst_TSqlSelectorV2::copiesAreIndependent()
{
    TSqlSelectorV2 first = paged("QPSQL");
    const QString before = first.toSql();
    TSqlSelectorV2 copy(first);
    TSqlSelectorV2 assigned;
    assigned = first;
    copy.addWhere("b", 2, "=").addField("c").setDatabaseType("QOCI");
    // Clearing the assigned copy's tree leaves first untouched.
    assigned.whereRef().clear();
    // The first node of the copy is the a = 1 condition from paged, so it is cast to a simple node
    // to change its value; first still renders the same text.
    static_cast<TSqlWhereSimpleV2 *>(copy.whereRef().items().at(0))->setValue(7);
    QCOMPARE(first.toSql(), before);
    QCOMPARE(copy.where().toSql(), QString("((a = '7') AND (b = '2'))"));
}

// Only DESC and Descending map to descending; an empty string and any other text fall back to
// ascending.
void tst_TSqlSelectorV2::sortOrderNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("order");
    QTest::newRow("DESC") << "DESC" << int(Qt::DescendingOrder);
    QTest::newRow("Descending") << "Descending" << int(Qt::DescendingOrder);
    QTest::newRow("Ascending") << "Ascending" << int(Qt::AscendingOrder);
    QTest::newRow("empty") << "" << int(Qt::AscendingOrder);
    QTest::newRow("other") << "up" << int(Qt::AscendingOrder);
}

void tst_TSqlSelectorV2::sortOrderNames()
{
    QFETCH(QString, text);
    QFETCH(int, order);
    QCOMPARE(int(TSqlSelectorV2::sortOrderFromString(text)), order);
    // The reverse conversion gives the full words, not ASC or DESC.
    QCOMPARE(TSqlSelectorV2::sortOrderToString(Qt::DescendingOrder), QString("Descending"));
    QCOMPARE(TSqlSelectorV2::sortOrderToString(Qt::AscendingOrder), QString("Ascending"));
}

// Builds a main that creates a QCoreApplication without a GUI; the .moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_TSqlSelectorV2)
#include "tst_tsqlselectorv2.moc"
