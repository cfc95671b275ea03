/*
 * Exercises the TSqlDataUtilV2 helpers that turn Qt values into SQL text and back, using Qt Test
 * data-driven slots. Each *_data slot fills a table of rows, and its paired slot reads the columns
 * with QFETCH and compares one helper's output, so that slot runs once per row. The cases cover
 * plain and per-driver quoting, converting variants to bindable values, parsing brace arrays,
 * formatting by a format name, building WHERE clauses as a TSqlWhereCompsiteV2 or as strings,
 * values from a QJSEngine, and ${name} placeholders. No test shares state with another.
 */
#include "tsqldatautilv2.h"
#include "tsqlwherecompsitev2.h"
#include "tsqlwheresimplev2.h"

#include <QJSEngine>
#include <QtTest>

// Qt Test runs each private slot as a test, calling a slot ending in _data first to supply rows
// for the slot of the same name without that suffix.
class tst_TSqlDataUtilV2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quoting_data();
    void quoting();
    void dialectLiteral_data();
    void dialectLiteral();
    void variantToSqlValue_data();
    void variantToSqlValue();
    void nullBecomesNullString();
    void arrayElementsReadBack_data();
    void arrayElementsReadBack();
    void formatSqlValue_data();
    void formatSqlValue();
    void sqlArrayToList_data();
    void sqlArrayToList();
    void fillWhere_data();
    void fillWhere();
    void fillWhereBuildsSimpleNodes();
    void equalWhere_data();
    void equalWhere();
    void andWhere_data();
    void andWhere();
    void scriptValues();
    void placeholders();
};

// singleQuote doubles each single quote and each backslash, while doubleQuote puts a backslash
// before each double quote and leaves backslashes and single quotes alone; in the last row
// backslash-quote becomes a backslash pair followed by a doubled quote inside the single quotes.
void tst_TSqlDataUtilV2::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("dbl");
    QTest::newRow("plain") << "abc"
                           << "'abc'"
                           << "\"abc\"";
    QTest::newRow("empty") << ""
                           << "''"
                           << "\"\"";
    QTest::newRow("single quote") << "O'Brien"
                                  << "'O''Brien'"
                                  << "\"O'Brien\"";
    QTest::newRow("backslash") << "C:\\temp"
                               << "'C:\\\\temp'"
                               << "\"C:\\temp\"";
    QTest::newRow("double quote") << "say \"hi\""
                                  << "'say \"hi\"'"
                                  << "\"say \\\"hi\\\"\"";
    QTest::newRow("backslash before quote") << "\\'"
                                            << "'\\\\'''"
                                            << "\"\\'\"";
}

void tst_TSqlDataUtilV2::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, single);
    QFETCH(QString, dbl);
    QCOMPARE(TSqlDataUtilV2::singleQuote(text), single);
    QCOMPARE(TSqlDataUtilV2::doubleQuote(text), dbl);
}

// For QPSQL a backslash makes the literal get doubled backslashes and an E prefix, but a value
// with only a quote gets no prefix; QSQLITE, QODBC and QOCI keep backslashes single; QMYSQL
// doubles them without a prefix. An empty name, or a name in other letter case, falls back to the
// one-argument form, which doubles backslashes.
void tst_TSqlDataUtilV2::dialectLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("databaseType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pg backslash") << "C:\\temp"
                                  << "QPSQL"
                                  << "E'C:\\\\temp'";
    QTest::newRow("pg quote") << "O'Neil"
                              << "QPSQL"
                              << "'O''Neil'";
    QTest::newRow("pg both") << "a\\'b"
                             << "QPSQL"
                             << "E'a\\\\''b'";
    QTest::newRow("sqlite") << "C:\\it's"
                            << "QSQLITE"
                            << "'C:\\it''s'";
    QTest::newRow("odbc") << "C:\\temp"
                          << "QODBC"
                          << "'C:\\temp'";
    QTest::newRow("oci") << "C:\\temp"
                         << "QOCI"
                         << "'C:\\temp'";
    QTest::newRow("mysql") << "C:\\it's"
                           << "QMYSQL"
                           << "'C:\\\\it''s'";
    QTest::newRow("no type") << "C:\\temp"
                             << ""
                             << "'C:\\\\temp'";
    QTest::newRow("names compare exactly") << "C:\\temp"
                                           << "qpsql"
                                           << "'C:\\\\temp'";
}

void tst_TSqlDataUtilV2::dialectLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, databaseType);
    QFETCH(QString, expected);
    QCOMPARE(TSqlDataUtilV2::singleQuote(text, databaseType), expected);
}

// Maps become compact JSON, and since QVariantMap iterates keys in sorted order, key a is written
// before b. Lists become brace array text, with null for a null element and a backslash before an
// embedded double quote.
void tst_TSqlDataUtilV2::variantToSqlValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDateTime dt(QDate(2024, 2, 29), QTime(13, 4, 5));
    QTest::newRow("map as compact json") << QVariant(QVariantMap {{"b", 1}, {"a", "x"}})
                                         << QVariant("{\"a\":\"x\",\"b\":1}");
    QTest::newRow("list: number, quote, null")
            << QVariant(QVariantList {1, "x\"y", QVariant()}) << QVariant("{1,x\\\"y,null}");
    QTest::newRow("list of numbers") << QVariant(QVariantList {1.5, qlonglong(7), -2, true})
                                     << QVariant("{1.5,7,-2,true}");
    // Elements are wrapped in double quotes when they are empty, contain a space, brace or comma,
    // or spell NULL in any letter case; inside quotes a backslash is doubled, and plain a stays
    // bare.
    QTest::newRow("string list quoted where needed")
            << QVariant(QStringList {"a", "b c", "", "NULL", "Null", "{x}", "a,b", "back\\slash"})
            << QVariant("{a,\"b c\",\"\",\"NULL\",\"Null\",\"{x}\",\"a,b\",\"back\\\\slash\"}");
    // An empty list yields an invalid QVariant, not the text {}.
    QTest::newRow("empty list") << QVariant(QVariantList()) << QVariant();
    QTest::newRow("empty string list") << QVariant(QStringList()) << QVariant();
    // Dates and times become ISO-style text, with a space between date and time.
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant("2024-02-29");
    QTest::newRow("date-time") << QVariant(dt) << QVariant("2024-02-29 13:04:05");
    QTest::newRow("time") << QVariant(QTime(13, 4, 5)) << QVariant("13:04:05");
    // Strings, bools, numbers and byte arrays come back with the same type and value.
    QTest::newRow("string") << QVariant("text") << QVariant("text");
    QTest::newRow("bool") << QVariant(false) << QVariant(false);
    QTest::newRow("int") << QVariant(0) << QVariant(0);
    QTest::newRow("double") << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("long long") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << QVariant(QByteArray("\x01\x02", 2));
    // An unsigned int is not among the kept types, so it becomes its decimal text.
    QTest::newRow("other type as text") << QVariant(5u) << QVariant("5");
}

void tst_TSqlDataUtilV2::variantToSqlValue()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant result = TSqlDataUtilV2::variantToSqlValue(value);
    // Comparing userType first makes a result with the right content but the wrong type, such as
    // the text 5 for an expected int, fail here.
    QCOMPARE(result.userType(), expected.userType());
    QCOMPARE(result, expected);
}

// Each of the three null inputs, whatever its type, must yield a QString that isNull, so even a
// null date comes back typed as text.
void tst_TSqlDataUtilV2::nullBecomesNullString()
{
    // Binds as SQL NULL, not as an empty text.
    for (const QVariant &value : {QVariant(), QVariant(QString()), QVariant(QDate())}) {
        const QVariant result = TSqlDataUtilV2::variantToSqlValue(value);
        QCOMPARE(result.userType(), int(QMetaType::QString));
        QVERIFY(result.isNull());
    }
}

// The paired slot writes each list with variantToSqlValue and reads it back with sqlArrayToList,
// so the writer's quoting and the parser's unquoting must agree for every row.
void tst_TSqlDataUtilV2::arrayElementsReadBack_data()
{
    QTest::addColumn<QStringList>("elements");
    QTest::newRow("plain") << QStringList {"a", "b"};
    QTest::newRow("separators") << QStringList {"a,b", "{x}", "}", "{"};
    // White space must survive the round trip, including a leading tab.
    QTest::newRow("white space") << QStringList {" lead", "trail ", "in side", "\ttab"};
    QTest::newRow("escapes") << QStringList {"q\"uote", "back\\slash", "\\\"", "\\"};
    // Words spelling NULL in any case must read back as text, not as a null element.
    QTest::newRow("null words") << QStringList {"NULL", "null", "nUlL"};
    QTest::newRow("empty ones") << QStringList {"", "a", ""};
    // A list holding one empty string must not come back as an empty list; the writer emits it as
    // a quoted empty element.
    QTest::newRow("only empty") << QStringList {""};
    QTest::newRow("non-latin") << QStringList {"Lötstopplack", "板"};
}

void tst_TSqlDataUtilV2::arrayElementsReadBack()
{
    QFETCH(QStringList, elements);
    const QString literal = TSqlDataUtilV2::variantToSqlValue(elements).toString();
    QCOMPARE(TSqlDataUtilV2::sqlArrayToList(literal), elements);
}

// Format names work in either letter case, as the json and JSON rows and the string and STRING
// rows show.
void tst_TSqlDataUtilV2::formatSqlValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("expected");
    const QDate d(2024, 2, 29);
    const QDateTime dt(d, QTime(13, 4, 5));
    // An invalid value and a null string both give an invalid result whatever the format.
    QTest::newRow("invalid") << QVariant() << "" << QVariant();
    QTest::newRow("null string") << QVariant(QString()) << "JSON" << QVariant();
    QTest::newRow("date, no format") << QVariant(d) << "" << QVariant("2024-02-29");
    // A date with a year-month format is cut to 2024-02, but a format that asks for time fields
    // leaves the QDate unchanged.
    QTest::newRow("date, month") << QVariant(d) << "yyyy-mm" << QVariant("2024-02");
    QTest::newRow("date, time format kept") << QVariant(d) << "YYYY-MM-DD HH:MM:SS" << QVariant(d);
    QTest::newRow("date-time, no format") << QVariant(dt) << "" << QVariant("2024-02-29 13:04:05");
    // A date-time is cut to minutes, hours or the bare date, while a year-month format leaves the
    // QDateTime as it is.
    QTest::newRow("date-time, minutes") << QVariant(dt) << "YYYY-MM-DD HH:MM" << QVariant("2024-02-29 13:04");
    QTest::newRow("date-time, hours") << QVariant(dt) << "YYYY-MM-DD HH" << QVariant("2024-02-29 13");
    QTest::newRow("date-time, date") << QVariant(dt) << "yyyy-mm-dd" << QVariant("2024-02-29");
    QTest::newRow("date-time, month kept") << QVariant(dt) << "YYYY-MM" << QVariant(dt);
    // The array format parses brace text into a QStringList; JSON formats parse text into a map or
    // list, and text that fails to parse gives an invalid result.
    QTest::newRow("array") << QVariant("{a,\"b c\"}") << "array" << QVariant(QStringList {"a", "b c"});
    QTest::newRow("json object") << QVariant("{\"k\":1}") << "json" << QVariant(QVariantMap {{"k", 1}});
    QTest::newRow("jsonb array") << QVariant("[1,2]") << "JSONB" << QVariant(QVariantList {1, 2});
    QTest::newRow("bad json") << QVariant("{\"k\":") << "JSON" << QVariant();
    // Under STRING, 64-bit signed and unsigned integers become decimal text, while a plain int
    // keeps its type.
    QTest::newRow("long long as text") << QVariant(qlonglong(9007199254740993LL)) << "string"
                                       << QVariant("9007199254740993");
    QTest::newRow("unsigned as text") << QVariant(qulonglong(18446744073709551615ULL)) << "STRING"
                                      << QVariant("18446744073709551615");
    QTest::newRow("int kept under STRING") << QVariant(5) << "STRING" << QVariant(5);
    // An unknown or empty format leaves a string unchanged, even one that looks like an array.
    QTest::newRow("unknown format") << QVariant("x") << "WHATEVER" << QVariant("x");
    QTest::newRow("string, no format") << QVariant("{a}") << "" << QVariant("{a}");
}

void tst_TSqlDataUtilV2::formatSqlValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QVariant, expected);
    const QVariant result = TSqlDataUtilV2::formatSqlValue(value, format);
    // Rows that expect an invalid result compare only validity, since the type of an invalid
    // result is not checked.
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(result.userType(), expected.userType());
        QCOMPARE(result, expected);
    }
}

// Quoted elements may hold commas, and a backslash escapes a double quote inside them.
void tst_TSqlDataUtilV2::sqlArrayToList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain, comma, escaped quote") << "{a,\"b,c\",\"d\\\"e\"}" << QStringList {"a", "b,c", "d\"e"};
    QTest::newRow("empty array") << "{}" << QStringList();
    // A trailing empty unquoted element is dropped while a leading one is kept, and a quoted empty
    // element is kept even in last place.
    QTest::newRow("trailing comma") << "{a,}" << QStringList {"a"};
    QTest::newRow("leading comma") << "{,a}" << QStringList {"", "a"};
    QTest::newRow("quoted empty last") << "{a,\"\"}" << QStringList {"a", ""};
    // A two-character input yields an empty list.
    QTest::newRow("too short") << "ab" << QStringList();
    // A backslash escapes the next character outside quotes as well, so the backslash before b is
    // removed and the b kept.
    QTest::newRow("backslash escapes unquoted too") << "{a\\b,x\\\"y}" << QStringList {"ab", "x\"y"};
    QTest::newRow("escaped backslash") << "{\"x\\\\y\"}" << QStringList {"x\\y"};
    // Spaces around unquoted elements are kept, and NULL comes back as the text NULL.
    QTest::newRow("not trimmed") << "{ a , b }" << QStringList {" a ", " b "};
    QTest::newRow("NULL stays text") << "{NULL}" << QStringList {"NULL"};
    // The first and last characters are dropped without checking that they are braces, so abc
    // reads as the single element b.
    QTest::newRow("no braces") << "abc" << QStringList {"b"};
}

void tst_TSqlDataUtilV2::sqlArrayToList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(TSqlDataUtilV2::sqlArrayToList(text), expected);
}

// A map adds one condition per key in sorted key order. A plain value means equality with the
// value quoted as text, and a map with value and operator sets both. Lowercase like renders as
// ILIKE when no dialect is given, and != without a value becomes IS NOT NULL. Each condition sits
// in parentheses, and the whole group in another pair.
void tst_TSqlDataUtilV2::fillWhere_data()
{
    QTest::addColumn<QVariant>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("map, key order, operator forms")
            << QVariant(QVariantMap {{"c", QVariantMap {{"value", 3}}},
                                     {"b", QVariantMap {{"value", "x%"}, {"operator", "like"}}},
                                     {"a", 1},
                                     {"d", QVariantMap {{"operator", "!="}}}})
            << "((a = '1') AND (b ILIKE 'x%') AND (c = '3') AND (d IS NOT NULL))";
    // A list mixes maps, handled as above, with raw SQL text used as given; a list value gives an
    // IN list.
    QTest::newRow("list of maps and texts")
            << QVariant(QVariantList {QVariantMap {{"a", 1}}, "x > 2", QVariantMap {{"b", QVariantList {1, 2}}}})
            << "((a = '1') AND (x > 2) AND (b IN ('1','2')))";
    QTest::newRow("string list as raw texts") << QVariant(QStringList {"a = 1", "b = 2"}) << "((a = 1) AND (b = 2))";
    QTest::newRow("text") << QVariant("id = 5") << "((id = 5))";
    // An invalid value or an empty map adds nothing, so toSql returns an empty string.
    QTest::newRow("nothing") << QVariant() << "";
    QTest::newRow("empty map") << QVariant(QVariantMap()) << "";
}

void tst_TSqlDataUtilV2::fillWhere()
{
    QFETCH(QVariant, condition);
    QFETCH(QString, expected);
    TSqlWhereCompsiteV2 where;
    TSqlDataUtilV2::fillWhere(where, condition);
    QCOMPARE(where.toSql(), expected);
}

// Conditions from fillWhere go after items already in the composite, here the raw text at index 0,
// and the map entry becomes a TSqlWhereSimpleV2 that keeps the operator spelled exactly as given.
void tst_TSqlDataUtilV2::fillWhereBuildsSimpleNodes()
{
    TSqlWhereCompsiteV2 where;
    where.append("kept = 1");
    TSqlDataUtilV2::fillWhere(where, QVariantMap {{"name", QVariantMap {{"value", "a%"}, {"operator", "LIKE"}}}});
    const QList<TSqlWhereAbsV2 *> items = where.items();
    QCOMPARE(items.size(), 2);
    // dynamic_cast gives null if the item is some other subclass, and QVERIFY then fails before
    // the pointer is used.
    const auto *simple = dynamic_cast<TSqlWhereSimpleV2 *>(items.at(1));
    QVERIFY(simple);
    QCOMPARE(simple->field(), QString("name"));
    QCOMPARE(simple->value(), QVariant("a%"));
    QCOMPARE(simple->getOperator(), QString("LIKE"));
    // Filled conditions follow the dialect of the statement that renders them.
    QCOMPARE(where.toSql("QMYSQL"), QString("((kept = 1) AND (name LIKE 'a%'))"));
    QCOMPARE(where.toSql("QPSQL"), QString("((kept = 1) AND (name ILIKE 'a%'))"));
}

// Invalid and null-string values give IS NULL. An empty list with listAsIn gives (1=0), which
// matches no row, and with listAsIn false a list is written as one quoted array literal.
void tst_TSqlDataUtilV2::equalWhere_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<bool>("listAsIn");
    QTest::addColumn<QString>("databaseType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invalid") << "a" << QVariant() << "" << true << ""
                             << "a IS NULL";
    QTest::newRow("null string") << "a" << QVariant(QString()) << "\"" << true << ""
                                 << "\"a\" IS NULL";
    QTest::newRow("empty list as IN") << "a" << QVariant(QVariantList()) << "" << true << ""
                                      << "(1=0)";
    QTest::newRow("list as IN") << "a" << QVariant(QVariantList {1, "x"}) << "\"" << true << ""
                                << "\"a\" IN ('1','x')";
    QTest::newRow("list as literal") << "a" << QVariant(QVariantList {1, "x"}) << "" << false << ""
                                     << "a = '{1,x}'";
    // Numbers are written as quoted text, and the name is wrapped in the given quote character.
    QTest::newRow("number quoted") << "a" << QVariant(5) << "`" << true << ""
                                   << "`a` = '5'";
    QTest::newRow("quote doubled") << "a" << QVariant("O'Neil") << "" << true << "QSQLITE"
                                   << "a = 'O''Neil'";
    // Value escaping follows the driver as singleQuote does: an E prefix and doubled backslashes
    // for QPSQL, single backslashes for QSQLITE and QODBC.
    QTest::newRow("pg backslash") << "a" << QVariant("C:\\temp") << "" << true << "QPSQL"
                                  << "a = E'C:\\\\temp'";
    QTest::newRow("sqlite backslash") << "a" << QVariant("C:\\temp") << "" << true << "QSQLITE"
                                      << "a = 'C:\\temp'";
    // SQLite reads a double-quoted name that matches no column as a string;
    // between backticks it stays a name.
    QTest::newRow("sqlite quoted name") << "a\"\"b`c" << QVariant("x") << "\"" << true << "QSQLITE"
                                        << "`a\"b``c` = 'x'";
    QTest::newRow("in list for a dialect") << "a" << QVariant(QStringList {"x\\y"}) << "" << true << "QODBC"
                                           << "a IN ('x\\y')";
    // A bool becomes '1' with no driver, but 'false' inside an IN list for QPSQL.
    QTest::newRow("bool, no dialect") << "a" << QVariant(true) << "" << true << ""
                                      << "a = '1'";
    QTest::newRow("bool in list for pg") << "a" << QVariant(QVariantList {false, "x"}) << "\"" << true << "QPSQL"
                                         << "\"a\" IN ('false','x')";
}

void tst_TSqlDataUtilV2::equalWhere()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, quote);
    QFETCH(bool, listAsIn);
    QFETCH(QString, databaseType);
    QFETCH(QString, expected);
    QCOMPARE(TSqlDataUtilV2::variant2EqualWhere(field, value, quote, listAsIn, databaseType), expected);
}

// Text conditions are trimmed, and blank text gives an empty result; a map gives one equality per
// key in sorted order joined with AND, with list values written as IN.
void tst_TSqlDataUtilV2::andWhere_data()
{
    QTest::addColumn<QVariant>("condition");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("expected");
    const QVariantMap onlyA {{"a", 1}};
    QTest::newRow("text trimmed") << QVariant("  id = 5 \n") << QVariantMap() << ""
                                  << "id = 5";
    QTest::newRow("blank text") << QVariant("   ") << QVariantMap() << ""
                                << "";
    QTest::newRow("map in key order") << QVariant(QVariantMap {{"b", 2}, {"a", 1}}) << QVariantMap() << ""
                                      << "a = '1' AND b = '2'";
    QTest::newRow("map with list") << QVariant(QVariantMap {{"id", QVariantList {1, 2}}}) << QVariantMap() << "\""
                                   << "\"id\" IN ('1','2')";
    // A list of names takes each value from the values map, and a name missing there gives IS
    // NULL.
    QTest::newRow("names, one missing") << QVariant(QVariantList {"a", "b"}) << onlyA << ""
                                        << "a = '1' AND b IS NULL";
    QTest::newRow("string list names") << QVariant(QStringList {"a"}) << onlyA << "`"
                                       << "`a` = '1'";
    // A number or an empty map adds no condition and yields an empty string.
    QTest::newRow("number") << QVariant(5) << onlyA << ""
                            << "";
    QTest::newRow("empty map") << QVariant(QVariantMap()) << onlyA << ""
                               << "";
}

void tst_TSqlDataUtilV2::andWhere()
{
    QFETCH(QVariant, condition);
    QFETCH(QVariantMap, values);
    QFETCH(QString, quote);
    QFETCH(QString, expected);
    QCOMPARE(TSqlDataUtilV2::variant2AndWhere(condition, values, quote), expected);
}

// Values evaluated by QJSEngine arrive as a QJSValue wrapped in a QVariant, and the helpers must
// treat a script array like a list, a script object like a map and script null like a null value.
void tst_TSqlDataUtilV2::scriptValues()
{
    QJSEngine engine;
    auto js = [&engine](const char *script) {
        const QJSValue value = engine.evaluate(QString::fromLatin1(script));
        return QVariant::fromValue(value);
    };

    QCOMPARE(TSqlDataUtilV2::variantToSqlValue(js("['a', 'b c']")), QVariant("{a,\"b c\"}"));
    QCOMPARE(TSqlDataUtilV2::variantToSqlValue(js("({k: 'v'})")), QVariant("{\"k\":\"v\"}"));
    QVERIFY(TSqlDataUtilV2::variantToSqlValue(js("null")).isNull());

    TSqlWhereCompsiteV2 where;
    // A script object fills the composite like a QVariantMap, with an array giving IN and
    // lowercase like rendering as ILIKE by default.
    TSqlDataUtilV2::fillWhere(where, js("({id: ['1', '2'], name: {value: 'a%', operator: 'like'}})"));
    QCOMPARE(where.toSql(), QString("((id IN ('1','2')) AND (name ILIKE 'a%'))"));

    QCOMPARE(TSqlDataUtilV2::variant2AndWhere(js("({id: ['7']})"), QVariantMap(), QString()), QString("id IN ('7')"));
    // Here the values map holds a script array, which must also become an IN list.
    QCOMPARE(TSqlDataUtilV2::variant2AndWhere(js("['id']"), QVariantMap {{"id", js("['7']")}}, QString()),
             QString("id IN ('7')"));
}

// strCapDollar returns every ${name} occurrence in order, duplicates included. It skips names with
// a space, empty braces and a $ without braces, and from ${x${y}} takes only the inner y.
void tst_TSqlDataUtilV2::placeholders()
{
    QCOMPARE(TSqlDataUtilV2::strCapDollar("${a} ${b c} ${a} ${} $x ${x${y}}"), QStringList({"a", "a", "y"}));
    // Only names in the given list are replaced: a listed name missing from the map becomes empty
    // text, and an unlisted name such as c is left as ${c}.
    QCOMPARE(TSqlDataUtilV2::strReplaceDollar("a=${a}, b=${b}, a=${a}, c=${c}", {"a", "b"}, {{"a", 1}}),
             QString("a=1, b=, a=1, c=${c}"));
    // Values go in unquoted and case matters in names.
    QCOMPARE(TSqlDataUtilV2::strReplaceDollar("x = ${A}", {"a", "A"}, {{"A", "'q'"}}), QString("x = 'q'"));
}

// Creates a core application without a GUI and runs every slot of the class.
QTEST_GUILESS_MAIN(tst_TSqlDataUtilV2)
#include "tst_tsqldatautilv2.moc"
