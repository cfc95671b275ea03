/*
 * Checks how a single comparison node turns a field, a value and an operator into SQL text for
 * different dialects, and how a raw-string node passes its text through unchanged.
 * rendering_data() builds a table of inputs with the exact text each should give. rendering()
 * builds one node per row, gives it a type of its own only when the row names one, and renders it
 * with or without a dialect argument. It then renders the node again through a base-class
 * reference. defaultsAndCopies() covers the default state, clone(), assignment and copying, and
 * stringNode() covers the raw node and the base class's empty behaviour.
 */
#include "tsqlwheresimplev2.h"
#include "tsqlwherestringv2.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QtTest>

// QTest runs each private slot as a test function in declaration order. Because of the _data
// suffix, rendering_data() feeds rendering() one row at a time.
class tst_TSqlWhereSimpleV2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendering_data();
    void rendering();
    void defaultsAndCopies();
    void stringNode();
};

// Each newRow() below must stream its six values in the order the columns are added, since QTest
// matches them by position.
void tst_TSqlWhereSimpleV2::rendering_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("nodeType");   // empty: the node gets no type of its own
    QTest::addColumn<QString>("renderType"); // empty: toSql() without a dialect
    QTest::addColumn<QString>("expected");

    // An invalid QVariant. The rows expect it written as IS NULL or IS NOT NULL for =, == and !=,
    // and as an empty pattern under LIKE.
    const QVariant none;
    // A QStringList with no items. Rows that must match expect the constant-false (1=0), and rows
    // that must not match expect the constant-true (1=1), because an empty IN list is not valid
    // SQL.
    const QVariant emptyList = QVariant(QStringList());
    // A QVariantList rather than a QStringList. With = it expands to IN (...), and with == it is
    // kept as one value written in braces.
    const QVariant pair = QVariant(QVariantList {1, 2});

    // Numbers are quoted like text in these rows: 1 becomes '1'.
    QTest::newRow("= scalar") << "a" << QVariant(1) << "="
                              << ""
                              << ""
                              << "a = '1'";
    QTest::newRow("= null") << "a" << none << "="
                            << ""
                            << ""
                            << "a IS NULL";
    // Each list item is quoted and the items are joined by a comma with no space: {1, 2} gives IN
    // ('1','2').
    QTest::newRow("= list") << "a" << pair << "="
                            << ""
                            << ""
                            << "a IN ('1','2')";
    // IN over nothing matches no row, so the row expects (1=0) in its place.
    QTest::newRow("= empty list") << "a" << emptyList << "="
                                  << ""
                                  << ""
                                  << "(1=0)";
    // == keeps the whole list as one literal instead of expanding it: {1, 2} gives '{1,2}'.
    QTest::newRow("== list") << "a" << pair << "=="
                             << ""
                             << ""
                             << "a = '{1,2}'";
    // == still maps a null value to IS NULL, the same as =.
    QTest::newRow("== null") << "a" << none << "=="
                             << ""
                             << ""
                             << "a IS NULL";
    // != maps a null value to IS NOT NULL, since a plain comparison with NULL never holds.
    QTest::newRow("!= null") << "field" << none << "!="
                             << ""
                             << ""
                             << "field IS NOT NULL";
    // NOT IN over nothing holds for every row, so the row expects (1=1).
    QTest::newRow("!= empty list") << "a" << emptyList << "!="
                                   << ""
                                   << ""
                                   << "(1=1)";
    // != over a list expands to NOT IN, quoting each item.
    QTest::newRow("!= list") << "a" << pair << "!="
                             << ""
                             << ""
                             << "a NOT IN ('1','2')";
    // A text scalar under != is quoted and the operator is kept as written.
    QTest::newRow("!= scalar") << "a" << QVariant("x") << "!="
                               << ""
                               << ""
                               << "a != 'x'";
    // An empty list under LIKE gives (1=0), the same as under =.
    QTest::newRow("like empty list") << "a" << emptyList << "LIKE"
                                     << ""
                                     << ""
                                     << "(1=0)";
    // The operator word is matched without regard to case, so "like" works. A list gives one
    // pattern test per item, joined by OR inside parentheses. With no dialect the PostgreSQL form
    // is written, so each test is ILIKE.
    QTest::newRow("like list") << "a" << QVariant(QStringList {"x%", "y%"}) << "like"
                               << ""
                               << ""
                               << "(a ILIKE 'x%' OR a ILIKE 'y%')";
    // A node typed QPSQL writes LIKE as ILIKE.
    QTest::newRow("like pg") << "name" << QVariant("ab%") << "LIKE"
                             << "QPSQL"
                             << ""
                             << "name ILIKE 'ab%'";
    // A node typed QMYSQL keeps LIKE as it is.
    QTest::newRow("like mysql") << "name" << QVariant("ab%") << "LIKE"
                                << "QMYSQL"
                                << ""
                                << "name LIKE 'ab%'";
    // A null value under LIKE is written as the empty pattern '' rather than IS NULL.
    QTest::newRow("like null") << "a" << none << "LIKE"
                               << ""
                               << ""
                               << "a ILIKE ''";
    // NOT LIKE over an empty list gives (1=1), the counterpart of LIKE's (1=0).
    QTest::newRow("not like empty list") << "a" << emptyList << "NOT LIKE"
                                         << ""
                                         << ""
                                         << "(1=1)";
    // notlike, written without a space, is accepted as NOT LIKE. A list gives one test per item
    // joined by AND, since the value must differ from every pattern: x and y give two NOT LIKE
    // tests.
    QTest::newRow("notlike list") << "a" << QVariant(QStringList {"x", "y"}) << "notlike"
                                  << ""
                                  << ""
                                  << "(a NOT LIKE 'x' AND a NOT LIKE 'y')";
    // Only the positive LIKE becomes ILIKE on PostgreSQL. NOT LIKE stays as written.
    QTest::newRow("not like on pg") << "a" << QVariant("x%") << "not like"
                                    << "QPSQL"
                                    << ""
                                    << "a NOT LIKE 'x%'";
    // Operators outside the special ones pass through, and the value is quoted: >= with 5 gives
    // age >= '5'.
    QTest::newRow("number quoted") << "age" << QVariant(5) << ">="
                                   << ""
                                   << ""
                                   << "age >= '5'";
    // An operator word that is not recognised is written exactly as given, lower case included.
    QTest::newRow("other word as written") << "a" << QVariant("^x") << "regexp"
                                           << ""
                                           << ""
                                           << "a regexp '^x'";
    // ilike is not read as a spelling of LIKE, so it passes through unchanged even for MySQL.
    QTest::newRow("ilike is not LIKE") << "a" << QVariant("x") << "ilike"
                                       << "QMYSQL"
                                       << ""
                                       << "a ilike 'x'";
    // A single quote inside a value is doubled, the standard SQL escape inside a quoted literal.
    QTest::newRow("single quote") << "n" << QVariant("O'Neil") << "="
                                  << ""
                                  << ""
                                  << "n = 'O''Neil'";
    // The field is written as given, so an expression such as lower(n) can stand on the left.
    QTest::newRow("expression field") << "lower(n)" << QVariant("x") << "<>"
                                      << ""
                                      << ""
                                      << "lower(n) <> 'x'";

    // Which dialect a node writes: its own type when it was given one,
    // otherwise the one it is rendered for, otherwise PostgreSQL.
    QTest::newRow("follows render type") << "n" << QVariant("a%") << "LIKE"
                                         << ""
                                         << "QSQLITE"
                                         << "n LIKE 'a%'";
    // The node's own QPSQL wins over the QMYSQL it is rendered for, so LIKE becomes ILIKE.
    QTest::newRow("own type wins") << "n" << QVariant("a%") << "LIKE"
                                   << "QPSQL"
                                   << "QMYSQL"
                                   << "n ILIKE 'a%'";
    // Its own type picks only the LIKE word: literals and names are written
    // for the server the statement goes to, which reads them.
    QTest::newRow("own type, statement's literal") << "p" << QVariant("C:\\temp") << "LIKE"
                                                   << "QPSQL"
                                                   << "QMYSQL"
                                                   << "p ILIKE 'C:\\\\temp'";
    // The node's QPSQL does not decide the rest: the QSQLITE render type turns the double-quoted
    // name into a backtick-quoted one and true into an unquoted 1.
    QTest::newRow("own type, statement's boolean") << "\"closed\"" << QVariant(true) << "="
                                                   << "QPSQL"
                                                   << "QSQLITE"
                                                   << "`closed` = 1";
    // With no dialect the PostgreSQL form is written. The backslash in C:\temp is doubled and the
    // literal takes the E prefix, giving E'C:\\temp'.
    QTest::newRow("pg backslash") << "p" << QVariant("C:\\temp") << "="
                                  << ""
                                  << ""
                                  << "p = E'C:\\\\temp'";
    // SQLite reads a backslash as an ordinary character, so the value is written unchanged.
    QTest::newRow("sqlite backslash") << "p" << QVariant("C:\\temp") << "="
                                      << ""
                                      << "QSQLITE"
                                      << "p = 'C:\\temp'";
    // Rendered for MySQL, the backslash is doubled but the literal gets no E prefix, and LIKE
    // stays LIKE.
    QTest::newRow("mysql backslash") << "p" << QVariant("C:\\temp") << "LIKE"
                                     << ""
                                     << "QMYSQL"
                                     << "p LIKE 'C:\\\\temp'";
    // For QOCI the backslash in a list item stays single, and != over the list gives NOT IN.
    QTest::newRow("oci list backslash") << "p" << QVariant(QStringList {"a\\b"}) << "!="
                                        << "QOCI"
                                        << ""
                                        << "p NOT IN ('a\\b')";

    // A boolean is what a boolean column reads as true or false and a text
    // column as the text a bound boolean stores, never 'true' on MySQL (which
    // reads it as 0) or an unquoted number there (which makes it compare text
    // as a number): PostgreSQL's untyped 'true', SQLite's 1, '1' elsewhere.
    QTest::newRow("bool on pg") << "closed" << QVariant(true) << "="
                                << ""
                                << ""
                                << "closed = 'true'";
    // Rendered for MySQL, true becomes the quoted '1'.
    QTest::newRow("bool on mysql") << "closed" << QVariant(true) << "="
                                   << ""
                                   << "QMYSQL"
                                   << "closed = '1'";
    // A node typed QSQLITE writes false as an unquoted 0, here under !=.
    QTest::newRow("bool on sqlite, not equal") << "closed" << QVariant(false) << "!="
                                               << "QSQLITE"
                                               << ""
                                               << "closed != 0";
    // Each boolean in a list rendered for QODBC becomes '1' or '0' inside IN.
    QTest::newRow("bool list on sql server") << "flag" << QVariant(QVariantList {true, false}) << "="
                                             << ""
                                             << "QODBC"
                                             << "flag IN ('1','0')";
    // On QOCI, false becomes '0', and <> passes through unchanged.
    QTest::newRow("bool on oracle") << "flag" << QVariant(false) << "<>"
                                    << "QOCI"
                                    << ""
                                    << "flag <> '0'";

    // SQLite reads a double-quoted name that matches no column as a string;
    // between backticks it stays a name. Other quotes stay as they are.
    QTest::newRow("sqlite double-quoted name") << "t.\"c`d\"" << QVariant("x") << "!="
                                               << ""
                                               << "QSQLITE"
                                               << "t.`c``d` != 'x'";
    // Square brackets around a name are left as written, even for SQLite.
    QTest::newRow("sqlite bracketed name") << "[c d]" << QVariant("x") << "LIKE"
                                           << "QSQLITE"
                                           << ""
                                           << "[c d] LIKE 'x'";
    // On PostgreSQL a double-quoted name is kept as it is.
    QTest::newRow("pg double-quoted name") << "\"c d\"" << QVariant("x") << "="
                                           << ""
                                           << ""
                                           << "\"c d\" = 'x'";

    // JSON values mean what their plain values mean: a JSON number is no
    // empty text, a JSON null is null, a JSON array a list.
    QTest::newRow("json bool on mysql") << "closed" << QVariant(QJsonValue(true)) << "="
                                        << "QMYSQL"
                                        << ""
                                        << "closed = '1'";
    // A JSON number is quoted like a plain number: 2.5 gives '2.5'.
    QTest::newRow("json number") << "a" << QVariant(QJsonValue(2.5)) << ">"
                                 << ""
                                 << ""
                                 << "a > '2.5'";
    // A JSON null under = gives IS NULL, like an invalid QVariant.
    QTest::newRow("json null") << "a" << QVariant(QJsonValue(QJsonValue::Null)) << "="
                               << ""
                               << ""
                               << "a IS NULL";
    // A JSON array under = expands to IN like a QVariantList, quoting the number and the string
    // alike.
    QTest::newRow("json array") << "a" << QVariant(QJsonArray {1, "x"}) << "="
                                << "QSQLITE"
                                << ""
                                << "a IN ('1','x')";
}

// Runs one row of rendering_data(). It builds the node from field, value and operator, sets a type
// only when the row names one, and compares the rendered text with the expected text twice.
void tst_TSqlWhereSimpleV2::rendering()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, op);
    QFETCH(QString, nodeType);
    QFETCH(QString, renderType);
    QFETCH(QString, expected);

    TSqlWhereSimpleV2 node(field, value, op);
    // An empty nodeType leaves the node with its default type. defaultsAndCopies() checks that
    // this default is QPSQL, which is why rows with no dialect expect PostgreSQL output.
    if (!nodeType.isEmpty())
        node.setDatabaseType(nodeType);
    // An empty renderType calls the overload without an argument, so both overloads of toSql() get
    // exercised across the rows.
    QCOMPARE(renderType.isEmpty() ? node.toSql() : node.toSql(renderType), expected);

    // Rendering through the base class gives the same text.
    const TSqlWhereAbsV2 &base = node;
    // Both overloads must reach the node's own rendering through the base type and give the same
    // text.
    QCOMPARE(renderType.isEmpty() ? base.toSql() : base.toSql(renderType), expected);
}

// The default state checked first is the one rendering() relies on for rows that set no type. The
// rest checks that clone, assignment and copy carry all four settings.
void tst_TSqlWhereSimpleV2::defaultsAndCopies()
{
    TSqlWhereSimpleV2 node;
    QCOMPARE(node.field(), QString(""));
    QVERIFY(!node.value().isValid());
    QCOMPARE(node.getOperator(), QString("="));
    QCOMPARE(node.databaseType(), QString("QPSQL"));

    // Each setter returns the node by reference, so the calls chain and all act on node.
    node.setField("n").setValue("a%").setOperator("LIKE").setDatabaseType("QMYSQL");
    // clone() hands back a new object through a base-class pointer. QScopedPointer deletes it when
    // the test ends.
    QScopedPointer<TSqlWhereAbsV2> clone(node.clone());
    // dynamic_cast yields null unless the clone really is a TSqlWhereSimpleV2, and QVERIFY then
    // fails.
    auto *copy = dynamic_cast<TSqlWhereSimpleV2 *>(clone.data());
    QVERIFY(copy);
    QCOMPARE(copy->field(), QString("n"));
    QCOMPARE(copy->value(), QVariant("a%"));
    QCOMPARE(copy->getOperator(), QString("LIKE"));
    QCOMPARE(copy->databaseType(), QString("QMYSQL"));

    TSqlWhereSimpleV2 assigned;
    assigned = node;
    // Changing node after the assignment must not reach assigned, so the assignment copies the
    // value rather than sharing it.
    node.setValue("changed");
    // assigned kept the QMYSQL type, so LIKE is not turned into ILIKE, and it still holds 'a%'
    // rather than 'changed'.
    QCOMPARE(assigned.toSql(), QString("n LIKE 'a%'"));
    // The copy constructor carries QMYSQL as well, and that type wins over the QPSQL passed in, so
    // the word stays LIKE.
    QCOMPARE(TSqlWhereSimpleV2(assigned).toSql("QPSQL"), QString("n LIKE 'a%'"));
}

void tst_TSqlWhereSimpleV2::stringNode()
{
    // The C++ literal holds a single backslash, so the SQL text is a LIKE against C:\x.
    TSqlWhereStringV2 node("a LIKE 'C:\\x'");
    // Raw SQL is the caller's own: never rewritten for a dialect.
    QCOMPARE(node.toSql("QPSQL"), QString("a LIKE 'C:\\x'"));
    // The clone must keep the old text after setString() changes the original, so clone() copies
    // rather than shares.
    QScopedPointer<TSqlWhereAbsV2> clone(node.clone());
    node.setString("b = 1");
    QCOMPARE(clone->toSql(), QString("a LIKE 'C:\\x'"));
    QCOMPARE(node.string(), QString("b = 1"));
    // A string node built with no text renders as an empty string.
    QCOMPARE(TSqlWhereStringV2().toSql(), QString(""));
    // The base class's clone() returns null.
    QVERIFY(!TSqlWhereAbsV2().clone());
    // The base class renders nothing, even when a dialect is given.
    QVERIFY(TSqlWhereAbsV2().toSql("QPSQL").isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_TSqlWhereSimpleV2)
#include "tst_tsqlwheresimplev2.moc"
