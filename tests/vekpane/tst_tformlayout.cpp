/*
 * Qt Test cases for TFormLayout, a QGridLayout that places each packed field with an optional
 * label, separator and units widget in form columns and wraps entries onto new rows. The expected
 * cells show the geometry: form column k uses grid columns 5k to 5k+4 (label, separator, field,
 * units, then a gap column whose minimum width is the column spacing), and each entry line uses
 * two grid rows. The helpers in the anonymous namespace report where an object sits in the grid.
 * Most cases build a host widget, pack into a new form and compare cells, records and properties.
 * The script cases expose objects to a QJSEngine and watch TLogger for the single error that a
 * refused call writes.
 */
#include "controlstest.h"
#include "tformlayout.h"
#include "thboxlayout.h"
#include "tlogger.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

using controlstest::expose;

namespace {

// Index of the layout item holding a widget or a nested layout, -1 when none.
int itemIndex(QGridLayout *iGrid, QObject *iObject)
{
    // Walks the items in index order; a nested layout only matches through item->layout(), so
    // packLayout fields can be found the same way as widgets.
    for (int i = 0; i < iGrid->count(); ++i) {
        QLayoutItem *item = iGrid->itemAt(i);
        if (item->widget() == iObject || (item->layout() && item->layout() == iObject))
            return i;
    }
    return -1;
}

// Row, column, row span, column span of a placed widget or layout; empty when not placed.
QList<int> cell(QGridLayout *iGrid, QObject *iObject)
{
    const int index = itemIndex(iGrid, iObject);
    if (index < 0)
        return {};
    int r, c, rs, cs;
    // getItemPosition fills row, column and both spans for the item index found above.
    iGrid->getItemPosition(index, &r, &c, &rs, &cs);
    return {r, c, rs, cs};
}

// Reads the alignment flags the grid item was added with; this is how the tests see label, units
// and separator alignment.
Qt::Alignment alignment(QGridLayout *iGrid, QObject *iObject)
{
    return iGrid->itemAt(itemIndex(iGrid, iObject))->alignment();
}

} // namespace

// Each private slot is one test run by QTEST_MAIN, and a slot ending in _data feeds rows to the
// slot with the same stem.
class tst_TFormLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void wrapping_data();
    void wrapping();
    void layoutTypes_data();
    void layoutTypes();
    void separators();
    void styleSelectors();
    void labelAlignment();
    void textOverloads();
    void wrongKindsPackNothing();
    void recordsDropDestroyedObjects();
    void attributeKeys_data();
    void attributeKeys();
    void columnCountChangesMoveNothing();
    void numbersOutOfRange_data();
    void numbersOutOfRange();
    void pixelNumbersAtTheBound();
    void largestColumnCount();
    void fromScript();
    void packingIntoItselfRefused_data();
    void packingIntoItselfRefused();
    void widgetlessFormDropsGoneWidgets();
};

void tst_TFormLayout::workedExample()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    QCOMPARE(host.layout(), form);
    // Column 2 is the field column of form column 0, stretched even before any column count is
    // set.
    QCOMPARE(form->columnStretch(2), 1);
    form->setColumnCount(2);
    QList<QWidget *> fields;
    for (int i = 0; i < 3; ++i) {
        auto *field = new QLineEdit(&host);
        auto *label = new QLabel(QStringLiteral("label %1").arg(i), &host);
        auto *units = new QLabel(QStringLiteral("mm"), &host);
        form->packWidget(field, label, units);
        QCOMPARE(form->labelWidget(field), label);
        QCOMPARE(form->unitsWidget(field), units);
        fields.append(field);
    }
    // Each row lists the entry's grid row, then its label, field and units columns; form column 1
    // gives 5+0, 5+2, 5+3 = 5, 7, 8, and the third entry finds no room in two form columns, so it
    // wraps to row 2.
    const QList<QList<int>> expected {{0, 0, 2, 3}, {0, 5, 7, 8}, {2, 0, 2, 3}};
    for (int i = 0; i < 3; ++i) {
        QWidget *f = fields.at(i);
        const int row = expected.at(i).at(0);
        QCOMPARE(cell(form, form->labelWidget(f)), (QList<int> {row, expected.at(i).at(1), 1, 1}));
        QCOMPARE(cell(form, f), (QList<int> {row, expected.at(i).at(2), 1, 1}));
        QCOMPARE(cell(form, form->unitsWidget(f)), (QList<int> {row, expected.at(i).at(3), 1, 1}));
        QVERIFY(!form->separatorWidget(f));
    }
    QCOMPARE(form->columnStretch(2), 1);
    QCOMPARE(form->columnStretch(7), 1);
    // Column 4 is the gap between the two form columns; column 9 would be a gap after the last
    // form column, which gets no minimum width.
    QCOMPARE(form->columnMinimumWidth(4), 20);
    QCOMPARE(form->columnMinimumWidth(9), 0);
}

// In these rows a pack wraps only when the current form column is at or past the count, not when
// its span overruns the count.
void tst_TFormLayout::wrapping_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("spans");
    // Row and first field column of each entry.
    QTest::addColumn<QList<QList<int>>>("cells");

    QTest::newRow("one column: a line per entry")
            << 1 << QList<int> {1, 1, 1} << QList<QList<int>> {{0, 2}, {2, 2}, {4, 2}};
    // With zero columns even the first pack finds no room at form column 0, so entries start on
    // row 2.
    QTest::newRow("no columns: every pack wraps") << 0 << QList<int> {1, 1} << QList<QList<int>> {{2, 2}, {4, 2}};
    // Form column 1 still has room, so span 3 is placed there across grid columns 7 to 17, and
    // only the next pack wraps.
    QTest::newRow("span past the end is not wrapped")
            << 2 << QList<int> {1, 3, 1} << QList<QList<int>> {{0, 2}, {0, 7}, {2, 2}};
    // Spans 0 and -3 are placed as span 1, so the rows match the previous case.
    QTest::newRow("span below one counts as one")
            << 2 << QList<int> {0, -3, 1} << QList<QList<int>> {{0, 2}, {0, 7}, {2, 2}};
}

void tst_TFormLayout::wrapping()
{
    QFETCH(int, columns);
    QFETCH(QList<int>, spans);
    QFETCH(QList<QList<int>>, cells);
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(columns);
    for (int i = 0; i < spans.size(); ++i) {
        auto *field = new QLineEdit(&host);
        form->packWidget(field, nullptr, nullptr, spans.at(i));
        const int span = qMax(1, spans.at(i));
        // A span of n runs from the first form column's field column to the last one's field
        // column, 5n-4 grid columns: 1 for n=1, 11 for n=3.
        QCOMPARE(cell(form, field), (QList<int> {cells.at(i).at(0), cells.at(i).at(1), 1, 5 * span - 4}));
    }
}

void tst_TFormLayout::layoutTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<QList<int>>("fieldCell");
    QTest::addColumn<QList<int>>("labelCell");
    QTest::addColumn<QList<int>>("unitsCell");

    // Entry in form column 1 of a two-column form, spanning one column.
    QTest::newRow("side by side") << 0 << false << QList<int> {0, 7, 1, 1} << QList<int> {0, 5, 1, 1}
                                  << QList<int> {0, 8, 1, 1};
    // Type numbers outside the known ones fall back to the side-by-side placement.
    QTest::newRow("unknown type is side by side")
            << 7 << false << QList<int> {0, 7, 1, 1} << QList<int> {0, 5, 1, 1} << QList<int> {0, 8, 1, 1};
    // Type 1 puts the label on row 0 across the label, separator and field columns 5 to 7, the
    // units at 8, and the field on row 1 from column 5; a widget spans 4 columns, a layout 5.
    QTest::newRow("label above widget") << 1 << false << QList<int> {1, 5, 1, 4} << QList<int> {0, 5, 1, 3}
                                        << QList<int> {0, 8, 1, 1};
    QTest::newRow("label above layout") << 1 << true << QList<int> {1, 5, 1, 5} << QList<int> {0, 5, 1, 3}
                                        << QList<int> {0, 8, 1, 1};
    // Type 2 places no label or units in the grid: a widget takes the second row and a layout the
    // first, both across all five columns.
    QTest::newRow("widget alone on the second row")
            << 2 << false << QList<int> {1, 5, 1, 5} << QList<int> {} << QList<int> {};
    QTest::newRow("layout alone on the first row")
            << 2 << true << QList<int> {0, 5, 1, 5} << QList<int> {} << QList<int> {};
}

void tst_TFormLayout::layoutTypes()
{
    QFETCH(int, type);
    QFETCH(bool, nested);
    QFETCH(QList<int>, fieldCell);
    QFETCH(QList<int>, labelCell);
    QFETCH(QList<int>, unitsCell);
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(2);
    // A first entry fills form column 0, so the entry under test lands in form column 1, grid
    // columns 5 to 9.
    form->packWidget(new QLineEdit(&host));
    // The nested layout is made without a parent; packLayout is what puts it into the form.
    QObject *field = nested ? static_cast<QObject *>(new QVBoxLayout) : new QLineEdit(&host);
    auto *label = new QLabel(QStringLiteral("L"), &host);
    auto *units = new QLabel(QStringLiteral("U"), &host);
    if (nested)
        form->packLayout(field, label, units, 1, QString(), type);
    else
        form->packWidget(field, label, units, 1, QString(), type);
    QCOMPARE(cell(form, field), fieldCell);
    // Recorded also when the type leaves them out of the grid.
    QCOMPARE(form->labelWidget(field), label);
    QCOMPARE(form->unitsWidget(field), units);
    QCOMPARE(cell(form, label), labelCell);
    QCOMPARE(cell(form, units), unitsCell);
}

void tst_TFormLayout::separators()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(2);
    // The separator text only matters for entries that have a label.
    form->setSeparator(QStringLiteral(":"));
    // Each listed property is set on each separator label the form makes: a dynamic SS and
    // QLabel's own margin.
    form->setSeparatorProperty({{"SS", "MY_SEP"}, {"margin", 4}});
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *withLabel = new QLineEdit(&host);
    auto *withoutLabel = new QLineEdit(&host);
    form->packWidget(withLabel, new QLabel(QStringLiteral("Name"), &host));
    form->packWidget(withoutLabel);
    auto *sep = qobject_cast<QLabel *>(form->separatorWidget(withLabel));
    QVERIFY(sep);
    QCOMPARE(sep->text(), QStringLiteral(":"));
    QCOMPARE(sep->parentWidget(), &host);
    QCOMPARE(sep->property("SS"), QVariant("MY_SEP"));
    QCOMPARE(sep->margin(), 4);
    // The separator sits in grid column 1, between label and field, and takes the label alignment.
    QCOMPARE(cell(form, sep), (QList<int> {0, 1, 1, 1}));
    QCOMPARE(alignment(form, sep), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!form->separatorWidget(withoutLabel));
    // Only the Name label and its separator exist; the field packed without a label got no
    // separator.
    QCOMPARE(host.findChildren<QLabel *>().size(), 2);
    // A later change acts on later packs only.
    form->setSeparator(QString());
    auto *third = new QLineEdit(&host);
    // Empty units text makes no units label.
    form->packWidget(third, QStringLiteral("Third"), QString());
    QVERIFY(!form->separatorWidget(third));
    QCOMPARE(sep->text(), QStringLiteral(":"));
}

void tst_TFormLayout::styleSelectors()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setSeparator(QStringLiteral("-"));
    auto *field = new QLineEdit(&host);
    auto *label = new QLabel(&host);
    auto *units = new QLabel(&host);
    // A non-empty SS on a given label is kept, while an empty SS counts as unset and gets the
    // form's default selector.
    label->setProperty("SS", QStringLiteral("TITLE"));
    units->setProperty("SS", QString());
    form->packWidget(field, label, units);
    QCOMPARE(label->property("SS"), QVariant("TITLE"));
    QCOMPARE(units->property("SS"), QVariant("FORM_UNITS"));
    QCOMPARE(form->separatorWidget(field)->property("SS"), QVariant("FORM_SEP"));

    auto *second = new QLineEdit(&host);
    // Labels the form builds from text get FORM_LABEL and FORM_UNITS.
    form->packWidget(second, QStringLiteral("Plain"), QStringLiteral("kg"));
    QCOMPARE(form->labelWidget(second)->property("SS"), QVariant("FORM_LABEL"));
    QCOMPARE(form->unitsWidget(second)->property("SS"), QVariant("FORM_UNITS"));
}

void tst_TFormLayout::labelAlignment()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    // The default label alignment is AlignLeft.
    QCOMPARE(form->labelAlignment(), Qt::Alignment(Qt::AlignLeft));
    // label_alignment is taken by set, but get returns no value for it.
    form->set("label_alignment", "Right");
    QVERIFY(!form->get("label_alignment").isValid());
    auto *field = new QLineEdit(&host);
    form->packWidget(field, QStringLiteral("Label"), QStringLiteral("mm"));
    QCOMPARE(alignment(form, form->labelWidget(field)), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(alignment(form, form->unitsWidget(field)), Qt::Alignment(Qt::AlignLeft));
    // The field is added with no alignment, so it fills its cell.
    QCOMPARE(alignment(form, field), Qt::Alignment());

    // The alignment text of a pack call wins over the stored one.
    auto *second = new QLineEdit(&host);
    // Per-pack alignment text: its horizontal part goes to the label, its vertical part to the
    // label and units alike, while units keep AlignLeft.
    form->packWidget(second, QStringLiteral("Label"), QStringLiteral("mm"), 1, QStringLiteral("AlignRight|AlignTop"));
    QCOMPARE(alignment(form, form->labelWidget(second)), Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(alignment(form, form->unitsWidget(second)), Qt::AlignLeft | Qt::AlignTop);
}

void tst_TFormLayout::textOverloads()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    // These properties go onto labels the form makes from text; wordWrap shows that ordinary
    // QLabel properties are set as well.
    form->setLabelProperty({{"SS", "BOLD"}, {"wordWrap", true}});
    form->setUnitsProperty({{"indent", 3}});
    auto *a = new QLineEdit(&host);
    auto *b = new QLineEdit(&host);
    auto *c = new QLineEdit(&host);
    auto *d = new QLineEdit(&host);
    auto *unitsWidget = new QLabel(QStringLiteral("m"), &host);
    auto *labelWidget = new QLabel(QStringLiteral("given"), &host);
    // The text overloads take empty text to mean no widget, and mix freely with given widgets.
    form->packWidget(a, QStringLiteral("Name"), QString());
    form->packWidget(b, QString(), QStringLiteral("kg"));
    form->packWidget(c, QStringLiteral("Length"), unitsWidget);
    form->packWidget(d, labelWidget, QStringLiteral("s"));

    auto *nameLabel = qobject_cast<QLabel *>(form->labelWidget(a));
    QVERIFY(nameLabel);
    QCOMPARE(nameLabel->text(), QStringLiteral("Name"));
    QCOMPARE(nameLabel->parentWidget(), &host);
    QCOMPARE(nameLabel->property("SS"), QVariant("BOLD"));
    QVERIFY(nameLabel->wordWrap());
    QVERIFY(!form->unitsWidget(a));
    QVERIFY(!form->labelWidget(b));
    auto *kg = qobject_cast<QLabel *>(form->unitsWidget(b));
    QVERIFY(kg);
    QCOMPARE(kg->indent(), 3);
    // setUnitsProperty without SS leaves the default FORM_UNITS selector in place.
    QCOMPARE(kg->property("SS"), QVariant("FORM_UNITS"));
    QCOMPARE(qobject_cast<QLabel *>(form->labelWidget(c))->text(), QStringLiteral("Length"));
    QCOMPARE(form->unitsWidget(c), unitsWidget);
    QCOMPARE(form->labelWidget(d), labelWidget);
    QCOMPARE(qobject_cast<QLabel *>(form->unitsWidget(d))->text(), QStringLiteral("s"));
    // No column count is set, so entries go one per line; d is the fourth, on row 6, and units use
    // grid column 3.
    QCOMPARE(cell(form, form->unitsWidget(d)), (QList<int> {6, 3, 1, 1}));
}

void tst_TFormLayout::wrongKindsPackNothing()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    auto *widget = new QLineEdit(&host);
    auto *nested = new QVBoxLayout;
    QObject plain;
    // Children are counted before the failed packs, so any label made for them would show.
    const int children = host.children().size();
    // packWidget takes only QWidget fields and packLayout only QLayout fields; null, the other
    // kind and a plain QObject are ignored.
    form->packWidget(nullptr, QStringLiteral("Label"), QStringLiteral("mm"));
    form->packWidget(nested, QStringLiteral("Label"), QStringLiteral("mm"));
    form->packLayout(widget, QStringLiteral("Label"), QStringLiteral("mm"));
    // This QLabel is made here by the test and is the one extra child counted below.
    form->packLayout(&plain, new QLabel(&host), QStringLiteral("mm"));
    form->packWidget(&plain);
    QCOMPARE(form->count(), 0);
    // No orphan labels were left on the form for text arguments.
    QCOMPARE(host.children().size(), children + 1);
    // The packing position did not move either.
    form->packWidget(widget, &plain, &plain);
    // Label and units that are plain QObjects are dropped, while the widget itself is still placed
    // at the first cell.
    QCOMPARE(cell(form, widget), (QList<int> {0, 2, 1, 1}));
    QVERIFY(!form->labelWidget(widget));
    // The form never took the nested layout, so the test deletes it.
    delete nested;
}

void tst_TFormLayout::recordsDropDestroyedObjects()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setSeparator(QStringLiteral(":"));
    auto *field = new QLineEdit(&host);
    auto *other = new QLineEdit(&host);
    auto *label = new QLabel(QStringLiteral("a"), &host);
    form->packWidget(field, label, QStringLiteral("mm"));
    form->packWidget(other, QStringLiteral("b"), QStringLiteral("kg"));
    QVERIFY(form->separatorWidget(field));
    // Deleting only the label clears its record; the field's units and separator records stay.
    delete label;
    QVERIFY(!form->labelWidget(field));
    QVERIFY(form->unitsWidget(field));
    QVERIFY(form->separatorWidget(field));
    // The pointer is kept only as a lookup key; after the delete no record may remain under it.
    QObject *key = field;
    delete field;
    QVERIFY(!form->unitsWidget(key));
    QVERIFY(!form->separatorWidget(key));
    // The records of other fields stay.
    QVERIFY(form->labelWidget(other));
    QVERIFY(form->unitsWidget(other));
}

// Each key set through set() must come back unchanged from get().
void tst_TFormLayout::attributeKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("column_count") << "column_count" << QVariant(3) << QVariant(3);
    QTest::newRow("column_spacing") << "column_spacing" << QVariant(12) << QVariant(12);
    QTest::newRow("separator") << "separator" << QVariant(":") << QVariant(":");
    QTest::newRow("label_property") << "label_property" << QVariant(QVariantMap {{"SS", "X"}})
                                    << QVariant(QVariantMap {{"SS", "X"}});
    QTest::newRow("units_property") << "units_property" << QVariant(QVariantMap {{"indent", 2}})
                                    << QVariant(QVariantMap {{"indent", 2}});
    QTest::newRow("separator_property") << "separator_property" << QVariant(QVariantMap {{"a", 1}})
                                        << QVariant(QVariantMap {{"a", 1}});
    QTest::newRow("spacing") << "spacing" << QVariant(5) << QVariant(5);
    QTest::newRow("margin") << "margin" << QVariant(7) << QVariant(7);
    QTest::newRow("hspacing") << "hspacing" << QVariant(4) << QVariant(4);
    QTest::newRow("vspacing") << "vspacing" << QVariant(9) << QVariant(9);
    // A key that applies to widgets has no effect on a layout: get returns nothing and the host
    // stays enabled.
    QTest::newRow("common key does nothing on a layout") << "enabled" << QVariant(false) << QVariant();
}

void tst_TFormLayout::attributeKeys()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->set(key, value);
    QCOMPARE(form->get(key), expected);
    QVERIFY(host.isEnabled());
}

void tst_TFormLayout::columnCountChangesMoveNothing()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    // Three form columns: gap columns 4 and 9 get the default spacing 20, and 12 is the field
    // column of form column 2.
    form->set("column_count", 3);
    QCOMPARE(form->columnMinimumWidth(4), 20);
    QCOMPARE(form->columnMinimumWidth(9), 20);
    QCOMPARE(form->columnStretch(12), 1);
    form->set("column_spacing", 30);
    QCOMPARE(form->columnMinimumWidth(9), 30);
    auto *a = new QLineEdit(&host);
    auto *b = new QLineEdit(&host);
    form->packWidget(a);
    form->packWidget(b);
    form->setColumnCount(1);
    // b stays in form column 1 after the count drops to one.
    QCOMPARE(cell(form, b), (QList<int> {0, 7, 1, 1}));
    // Lowering the count keeps what the wider form set up.
    QCOMPARE(form->columnMinimumWidth(9), 30);
    QCOMPARE(form->columnStretch(12), 1);
    auto *c = new QLineEdit(&host);
    // The next position, form column 2, is past the single column, so c wraps to row 2, field
    // column 2.
    form->packWidget(c);
    QCOMPARE(cell(form, c), (QList<int> {2, 2, 1, 1}));
}

// Each row is a script call with one number out of range; together they show column counts and
// spans capped at 1000, pixel values at 8192, and spacing refused below -1.
void tst_TFormLayout::numbersOutOfRange_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("setColumnCount most positive") << QStringLiteral("form.setColumnCount(2147483647)");
    QTest::newRow("column_count key most positive") << QStringLiteral("form.set('column_count', 2147483647)");
    QTest::newRow("column count past the bound") << QStringLiteral("form.columnCount = 1001");
    QTest::newRow("column count negative") << QStringLiteral("form.setColumnCount(-1)");
    QTest::newRow("column spacing negative") << QStringLiteral("form.setColumnSpacing(-5)");
    QTest::newRow("column_spacing key most positive") << QStringLiteral("form.set('column_spacing', 2147483647)");
    // 4294967301 is 2^32 + 5; it must be refused, not taken as 5.
    QTest::newRow("column_count key that an int would wrap to 5")
            << QStringLiteral("form.set('column_count', 4294967301)");
    QTest::newRow("column_count key as text that an int would wrap to 5")
            << QStringLiteral("form.set('column_count', '4294967301')");
    QTest::newRow("column_spacing key that an int would wrap to 5")
            << QStringLiteral("form.set('column_spacing', 4294967301)");
    QTest::newRow("widget span most positive") << QStringLiteral("form.packWidget(field, 'Name', 'mm', 2147483647)");
    QTest::newRow("layout span past the bound") << QStringLiteral("form.packLayout(nested, null, null, 1001)");
    // A text label is given here too, which the test uses to check that refusal makes no label.
    QTest::newRow("layout span from text overload") << QStringLiteral("form.packLayout(nested, 'Name', null, 1001)");
    QTest::newRow("column spacing past the pixel bound") << QStringLiteral("form.setColumnSpacing(8193)");
    QTest::newRow("column spacing property past the pixel bound") << QStringLiteral("form.columnSpacing = 8193");
    QTest::newRow("margin key past the pixel bound") << QStringLiteral("form.set('margin', 8193)");
    QTest::newRow("spacing property below -1") << QStringLiteral("form.spacing = -2");
}

void tst_TFormLayout::numbersOutOfRange()
{
    // Refused with one error; the form, its grid and the host stay as they were.
    QFETCH(QString, code);
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(2);
    auto *field = new QLineEdit(&host);
    auto *nested = new QVBoxLayout;
    // A refused packLayout never takes the nested layout, so a scoped pointer owns it.
    QScopedPointer<QLayout> nestedOwner(nested);
    QJSEngine engine;
    expose(engine, QStringLiteral("form"), form);
    expose(engine, QStringLiteral("field"), field);
    expose(engine, QStringLiteral("nested"), nested);
    // QGridLayout::columnCount counts grid columns, not the form columns that form->columnCount()
    // reports.
    const int columns = form->QGridLayout::columnCount();
    const int children = host.children().size();

    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // Expects one debug-level message with the error text and keeps it out of the test output.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    // The script does not throw; the refusal shows only in the log.
    QVERIFY(!CONTROLS_EVAL(engine, code).isError());
    QCOMPARE(logged.count(), 1);
    // Argument 1 of logWrited carries the level text.
    QCOMPARE(logged.at(0).at(1).toString(), QStringLiteral("ERROR"));
    QCOMPARE(form->columnCount(), 2);
    // 20 is the default column spacing.
    QCOMPARE(form->columnSpacing(), 20);
    QCOMPARE(form->QGridLayout::columnCount(), columns);
    QCOMPARE(form->count(), 0);
    // No label was made for a field that is not packed.
    QCOMPARE(host.children().size(), children);
}

void tst_TFormLayout::pixelNumbersAtTheBound()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(3);
    QJSEngine engine;
    expose(engine, QStringLiteral("form"), form);
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // One set call with an object sets several keys; each value is exactly at its bound, and -1 is
    // accepted for vspacing.
    QVERIFY(!CONTROLS_EVAL(engine, "form.set({column_spacing: 8192, margin: 8192, hspacing: 0, vspacing: -1})")
                     .isError());
    // Values at the bound log nothing.
    QCOMPARE(logged.count(), 0);
    QCOMPARE(form->columnSpacing(), 8192);
    // Gap column 9 follows the new spacing.
    QCOMPARE(form->columnMinimumWidth(9), 8192);
    QCOMPARE(form->contentsMargins(), QMargins(8192, 8192, 8192, 8192));
    QCOMPARE(form->horizontalSpacing(), 0);
    // Two gaps and the margins, each at the bound: the form asks for no more than the bound.
    QCOMPARE(form->minimumSize().width(), 8192);
}

void tst_TFormLayout::largestColumnCount()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    form->setColumnCount(1000);
    QCOMPARE(form->columnCount(), 1000);
    // 4997 is the field column of the last form column, 999.
    QCOMPARE(form->columnStretch(5 * 999 + 2), 1);
    // 4994 is the gap column just before the last form column.
    QCOMPARE(form->columnMinimumWidth(5 * 999 - 1), 20);
    auto *field = new QLineEdit(&host);
    form->packWidget(field, nullptr, nullptr, 1000);
    // 5*1000-4 = 4996 columns from column 2 end at column 4997, the last field column.
    QCOMPARE(cell(form, field), (QList<int> {0, 2, 1, 4996}));
}

void tst_TFormLayout::fromScript()
{
    QWidget host;
    auto *form = new TFormLayout(&host);
    auto *name = new QLineEdit(&host);
    auto *length = new QLineEdit(&host);
    auto *nested = new QVBoxLayout;
    QJSEngine engine;
    expose(engine, "form", form);
    expose(engine, "name", name);
    expose(engine, "length", length);
    expose(engine, "nested", nested);
    // Sets several keys at once, packs through the text overloads and packs a type 2 layout
    // spanning two form columns.
    const QJSValue r = CONTROLS_EVAL(
            engine,
            "form.set({column_count: 2, separator: ':', label_property: {SS: 'FROM_SCRIPT'}});"
            "form.packWidget(name, 'Name', '');"
            "form.packWidget(length, 'Length', 'mm', 1, 'Right');"
            "form.packLayout(nested, null, null, 2, '', 2);"
            "[form.columnCount, form.separator, form.labelWidget(name).text, form.get('label_property').SS].join('|')");
    QVERIFY(!r.isError());
    // name was packed with empty units text, so it has only a label.
    QCOMPARE(r.toString(), QStringLiteral("2|:|Name|FROM_SCRIPT"));
    // length is the second entry, so form column 1: label 5, separator 6, units 8.
    QCOMPARE(cell(form, form->labelWidget(length)), (QList<int> {0, 5, 1, 1}));
    QCOMPARE(alignment(form, form->labelWidget(length)), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(cell(form, form->unitsWidget(length)), (QList<int> {0, 8, 1, 1}));
    QCOMPARE(cell(form, form->separatorWidget(length)), (QList<int> {0, 6, 1, 1}));
    // nested finds form column 2 past the count, wraps to row 2, column 0, and as a type 2 layout
    // covers five grid columns per form column, 10 for span 2.
    QCOMPARE(cell(form, nested), (QList<int> {2, 0, 1, 10}));
}

void tst_TFormLayout::packingIntoItselfRefused_data()
{
    // What is packed where: the field, the label and the units; "top" is the
    // form's widget's parent, "pane" the form's widget, "edit" a sound field.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("units"); // an object name, or text for a units label
    QTest::addColumn<QString>("refusal");

    // The refusal texts are compared in full, including the packing method and the class of the
    // object refused.
    const QString widget = QStringLiteral("TFormLayout::packWidget: a QWidget cannot go into itself or into anything "
                                          "it holds; nothing changed");
    // pane is the widget the form lays out, and it also holds the form's fields.
    QTest::newRow("the form's widget as the field") << "pane"
                                                    << ""
                                                    << "mm" << widget;
    // top is pane's parent, so packing it as a label would place it inside itself.
    QTest::newRow("an ancestor as the label") << "edit"
                                              << "top"
                                              << "mm" << widget;
    QTest::newRow("an ancestor as the units") << "edit"
                                              << "label"
                                              << "top" << widget;
    // holder already holds the form, so packing holder into the form would close a loop.
    QTest::newRow("a layout holding the form") << "holder"
                                               << ""
                                               << "mm"
                                               << "TFormLayout::packLayout: a THBoxLayout cannot go into itself or "
                                                  "into anything it holds; nothing changed";
}

void tst_TFormLayout::packingIntoItselfRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, units);
    QFETCH(QString, refusal);
    QWidget top;
    auto *pane = new QWidget(&top);
    auto *holder = new THBoxLayout;
    QScopedPointer<QLayout> holderOwner(holder);
    // The form lays out the pane, or, to be packed back into the layout it
    // went into, nothing.
    const bool viaHolder = field == QLatin1String("holder");
    auto *form = new TFormLayout(viaHolder ? nullptr : pane);
    if (viaHolder)
        holder->packLayout(form);
    auto *edit = new QLineEdit(pane);
    auto *own = new QLabel(QStringLiteral("label"), pane);
    // Names not in this map, such as "" or "mm", give nullptr from value(), and units not in the
    // map are passed as text.
    const QHash<QString, QObject *> named {
            {"top", &top}, {"pane", pane}, {"edit", edit}, {"label", own}, {"holder", holder}};
    const int children = pane->children().size();

    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    QObject *fieldObject = named.value(field);
    QObject *labelObject = named.value(label);
    // The holder case needs packLayout; the other branches pick the widget or text overloads from
    // what the row named.
    if (viaHolder) {
        form->packLayout(fieldObject, QStringLiteral("Label"), units);
    } else if (named.contains(units)) {
        form->packWidget(fieldObject, labelObject, named.value(units));
    } else if (labelObject) {
        form->packWidget(fieldObject, labelObject, units);
    } else {
        form->packWidget(fieldObject, QStringLiteral("Label"), units);
    }
    // Exactly one log entry, whose argument 0 is the full refusal text.
    QCOMPARE(logged.count(), 1);
    QCOMPARE(logged.at(0).at(0).toString(), refusal);

    // Nothing placed, no label made, every parent as it was.
    QCOMPARE(form->count(), 0);
    QCOMPARE(pane->children().size(), children);
    QVERIFY(!form->labelWidget(fieldObject));
    // The refusal comes before any reparenting, so every parent link is as it was.
    QVERIFY(!top.parent());
    QCOMPARE(pane->parent(), &top);
    QCOMPARE(holder->parent(), nullptr);
    QCOMPARE(pane->window(), &top);
    // The same form still takes a sound field in the first place.
    if (!viaHolder) {
        // The earlier refusal moved nothing, so edit still goes to the first cell.
        form->packWidget(edit, QStringLiteral("Order"), QStringLiteral("mm"));
        QCOMPARE(cell(form, edit), (QList<int> {0, 2, 1, 1}));
    }
}

void tst_TFormLayout::widgetlessFormDropsGoneWidgets()
{
    // A form that lays out no widget yet makes parentless labels, and hears
    // of nothing that leaves a parent: deleted fields, labels and units must
    // not stay behind in it.
    QScopedPointer<TFormLayout> form(new TFormLayout);
    form->setSeparator(QStringLiteral(":"));
    auto *parent = new QWidget;
    auto *field = new QLineEdit(parent);
    auto *label = new QLabel(QStringLiteral("given"));
    auto *other = new QLineEdit;
    form->packWidget(field, label, QStringLiteral("mm"));
    form->packWidget(other, QStringLiteral("Other"), QStringLiteral("kg"));
    // Each entry gives four items: field, label, separator and units, so two entries give 8.
    QCOMPARE(form->count(), 8);
    delete label;
    // Only the label's item goes; its separator stays in the form.
    QCOMPARE(form->count(), 7);
    QWidget *units = form->unitsWidget(field);
    QVERIFY(units);
    // Deleting parent destroys field, and only the field's item leaves, giving 6.
    delete parent;
    QCOMPARE(form->count(), 6);
    // The units label has no parent, so it outlives the field and is deleted here, leaving 5.
    delete units;
    QCOMPARE(form->count(), 5);
    QVERIFY(form->minimumSize().isValid());

    QWidget host;
    // take() hands the form to host, and setLayout reparents the widgets still in it to host.
    host.setLayout(form.take());
    host.adjustSize();
    QCOMPARE(other->parent(), &host);
    // other was the second entry of a one-column form, so row 2, field column 2.
    QCOMPARE(cell(qobject_cast<QGridLayout *>(host.layout()), other), (QList<int> {2, 2, 1, 1}));
}

// QTEST_MAIN builds main, and the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(tst_TFormLayout)
#include "tst_tformlayout.moc"
