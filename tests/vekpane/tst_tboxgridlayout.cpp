/*
 * Qt Test cases for the script-facing grid, horizontal box and vertical box layouts. Each case
 * builds layouts on a throwaway host widget and drives them in one of three ways: directly in C++,
 * by slot name through QMetaObject::invokeMethod, or as script code in a QJSEngine whose globals
 * come from controlstest::expose. Each case then checks item counts, stretches, margins, spacing
 * and object parents. A refused number is detected with a QSignalSpy on TLogger's logWrited and a
 * QTest::ignoreMessage for the matching "[ERROR] ...; nothing changed" debug line, and the layout
 * must then read back exactly what it held before. Description numbers go through the
 * tuiloadertest::Form loader, so the same bounds are checked on that path too.
 */
#include "controlstest.h"
#include "tgridlayout.h"
#include "thboxlayout.h"
#include "tlogger.h"
#include "tst_tuiloadercreator.h"
#include "tvboxlayout.h"

#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

using controlstest::expose;

namespace {

// Any kind other than "grid" or "hbox" yields a vertical box, so a misspelled kind quietly becomes
// "vbox". iParent may be null, which leaves a layout with no widget that the caller must own; with
// a host widget, the tests never delete the layout themselves.
QLayout *makeLayout(const QString &iKind, QWidget *iParent)
{
    if (iKind == QLatin1String("grid"))
        return new TGridLayout(iParent);
    if (iKind == QLatin1String("hbox"))
        return new THBoxLayout(iParent);
    return new TVBoxLayout(iParent);
}

// dynamic_cast gives null for a layout that is not a TuiAbstract; callers use the result without a
// check, so every kind makeLayout builds must derive from it.
TuiAbstract *attrs(QLayout *iLayout) { return dynamic_cast<TuiAbstract *>(iLayout); }

// Packs by slot name, as scripts do; into a grid at row 0, column iColumn.
void pack(QLayout *iLayout, QObject *iObject, bool iAsLayout, int iColumn = 0)
{
    // A grid slot takes a row and a column after the object; a box slot takes the object alone.
    // Only the grid branch passes iColumn, so box callers can ignore it.
    const char *slot = iAsLayout ? "packLayout" : "packWidget";
    // A failing QVERIFY here returns only from this helper, so the calling test goes on to its own
    // checks, which then fail.
    if (qobject_cast<QGridLayout *>(iLayout))
        QVERIFY(QMetaObject::invokeMethod(iLayout, slot, Q_ARG(QObject *, iObject), Q_ARG(int, 0),
                                          Q_ARG(int, iColumn)));
    else
        QVERIFY(QMetaObject::invokeMethod(iLayout, slot, Q_ARG(QObject *, iObject)));
}

// The pixel bound, as docs/scripts.md gives it.
const int Bound = 8192;

// What a row of layoutNumbers reads back.
enum class Probe { Margin, Spacing, HSpacing, VSpacing, RowMinimum, ColumnMinimum, RowStretch, ColumnStretch, Count };

// Reads one number back for layoutNumbers. The row and column used are always 1 because
// layoutNumbers seeds exactly those with 11, 13, 5 and 7. Margin reads only the left side, since
// every margin set in these tests is equal on all four sides. The grid-only probes dereference a
// null pointer for a box, so the data pairs them only with "grid" rows.
int probe(QLayout *iLayout, Probe iProbe)
{
    auto *grid = qobject_cast<QGridLayout *>(iLayout);
    switch (iProbe) {
    case Probe::Margin:
        return iLayout->contentsMargins().left();
    case Probe::Spacing:
        return iLayout->spacing();
    case Probe::HSpacing:
        return grid->horizontalSpacing();
    case Probe::VSpacing:
        return grid->verticalSpacing();
    case Probe::RowMinimum:
        return grid->rowMinimumHeight(1);
    case Probe::ColumnMinimum:
        return grid->columnMinimumWidth(1);
    case Probe::RowStretch:
        return grid->rowStretch(1);
    case Probe::ColumnStretch:
        return grid->columnStretch(1);
    case Probe::Count:
        break;
    }
    // Probe::Count falls through to the item count, which box rows use to see whether a pack added
    // an item.
    return iLayout->count();
}

} // namespace

// Needed so that QTest::addColumn<Probe> and QFETCH can carry the enum through a QVariant.
Q_DECLARE_METATYPE(Probe)

class tst_TBoxGridLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls each *_data slot first and then runs its namesake once per row of the table it
    // fills.
    void attributeKeys_data();
    void attributeKeys();
    void gridCounts();
    void boxPacking_data();
    void boxPacking();
    void wrongKindsPackNothing_data();
    void wrongKindsPackNothing();
    void gridAlignment_data();
    void gridAlignment();
    void gridRowsAndColumns();
    void gridNumbersOutOfRange_data();
    void gridNumbersOutOfRange();
    void gridBounds();
    void layoutNumbers_data();
    void layoutNumbers();
    void worstCaseStaysWithinBound();
    void descriptionNumbers_data();
    void descriptionNumbers();
    void fromScript();
    void packingIntoItselfRefused_data();
    void packingIntoItselfRefused();
    void widgetlessLayoutDropsGoneWidgets_data();
    void widgetlessLayoutDropsGoneWidgets();
};

// The common key "enabled" is expected to read back invalid for every kind, since layouts ignore
// it. column_count is set to 3 but expected to read 1, the count an empty grid reports, which
// shows the key is read-only.
void tst_TBoxGridLayout::attributeKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // What get() of the key gives afterwards; it reads the layout's own state.
    QTest::addColumn<QVariant>("expected");

    for (const char *kind : {"grid", "hbox", "vbox"}) {
        QTest::addRow("%s/spacing", kind) << kind << "spacing" << QVariant(6) << QVariant(6);
        QTest::addRow("%s/margin", kind) << kind << "margin" << QVariant(8) << QVariant(8);
        // The text "3" is converted to the number 3 before it is used as a margin.
        QTest::addRow("%s/margin as text", kind) << kind << "margin" << QVariant("3") << QVariant(3);
        QTest::addRow("%s/common key ignored", kind) << kind << "enabled" << QVariant(false) << QVariant();
    }
    QTest::newRow("grid/hspacing") << "grid"
                                   << "hspacing" << QVariant(4) << QVariant(4);
    QTest::newRow("grid/vspacing") << "grid"
                                   << "vspacing" << QVariant(9) << QVariant(9);
    QTest::newRow("grid/column_count is read-only") << "grid"
                                                    << "column_count" << QVariant(3) << QVariant(1);
    QTest::newRow("hbox/hspacing is not a key") << "hbox"
                                                << "hspacing" << QVariant(4) << QVariant();
    QTest::newRow("vbox/vspacing is not a key") << "vbox"
                                                << "vspacing" << QVariant(4) << QVariant();
}

// Besides the get() result, this checks that only the named key changed anything.
void tst_TBoxGridLayout::attributeKeys()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QWidget host;
    QLayout *layout = makeLayout(kind, &host);
    const int spacingBefore = layout->spacing();
    const QMargins marginsBefore = layout->contentsMargins();
    attrs(layout)->set(key, value);
    QCOMPARE(attrs(layout)->get(key), expected);
    // "margin" must set all four sides; for example, a value of 8 gives QMargins(8, 8, 8, 8).
    if (key == QLatin1String("margin")) {
        const int m = expected.toInt();
        QCOMPARE(layout->contentsMargins(), QMargins(m, m, m, m));
    } else {
        QCOMPARE(layout->contentsMargins(), marginsBefore);
    }
    // The check is skipped for grids, because QGridLayout's spacing() reflects both the horizontal
    // and the vertical spacing, so setting "hspacing" or "vspacing" may change it.
    if (key != QLatin1String("spacing") && kind != QLatin1String("grid"))
        QCOMPARE(layout->spacing(), spacingBefore);
    // An ignored key such as "enabled" must not reach the host widget, either as its real property
    // or as a dynamic one.
    QVERIFY(host.isEnabled());
    QVERIFY(host.dynamicPropertyNames().isEmpty());
}

void tst_TBoxGridLayout::gridCounts()
{
    QWidget host;
    auto *grid = new TGridLayout(&host);
    // A single widget at row 2, column 4 makes the counts one past each index: 3 rows and 5
    // columns.
    grid->packWidget(new QLabel(&host), 2, 4);
    QCOMPARE(grid->get("column_count"), QVariant(5));
    QCOMPARE(grid->get("row_count"), QVariant(3));
    // column_count cannot be written; it keeps reporting the layout's real count of 5.
    grid->set("column_count", 9);
    QCOMPARE(grid->get("column_count"), QVariant(5));
    // The margin of a grid whose sides differ reads as -1.
    grid->setContentsMargins(1, 2, 3, 4);
    QCOMPARE(grid->get("margin"), QVariant(-1));
}

void tst_TBoxGridLayout::boxPacking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hbox") << "hbox";
    QTest::newRow("vbox") << "vbox";
}

// Packs five items in order and checks each by index: a label with stretch 2 aligned right, a
// nested layout with stretch 3, a default stretch, a default spacing and a spacing of 12.
void tst_TBoxGridLayout::boxPacking()
{
    QFETCH(QString, kind);
    QWidget host;
    // The static_cast holds only because the data for this test names box kinds alone.
    auto *box = static_cast<QBoxLayout *>(makeLayout(kind, &host));
    auto *label = new QLabel(&host);
    auto *nested = new THBoxLayout;
    // Both twins have the same slots; call them by name as scripts do.
    QVERIFY(QMetaObject::invokeMethod(box, "packWidget", Q_ARG(QObject *, label), Q_ARG(int, 2),
                                      Q_ARG(QString, "AlignRight")));
    QVERIFY(QMetaObject::invokeMethod(box, "packLayout", Q_ARG(QObject *, nested), Q_ARG(int, 3)));
    // With no argument, the stretch item gets stretch 1, as the check on index 2 shows.
    QVERIFY(QMetaObject::invokeMethod(box, "packStretch"));
    // With no argument, the spacing takes no room along the box, as the check on index 3 shows.
    QVERIFY(QMetaObject::invokeMethod(box, "packSpacing"));
    QVERIFY(QMetaObject::invokeMethod(box, "packSpacing", Q_ARG(int, 12)));
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->itemAt(0)->widget(), label);
    QCOMPARE(box->stretch(0), 2);
    QCOMPARE(box->itemAt(0)->alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(box->itemAt(1)->layout(), nested);
    QCOMPARE(box->stretch(1), 3);
    // Packing makes the box the nested layout's parent, so the host frees it and the test does
    // not.
    QCOMPARE(nested->parent(), box);
    QVERIFY(box->itemAt(2)->spacerItem());
    QCOMPARE(box->stretch(2), 1);
    const bool horizontal = kind == QLatin1String("hbox");
    // Measures an item along the direction the box lays out: width for a horizontal box, height
    // for a vertical one.
    auto extent = [horizontal](QLayoutItem *item) {
        return horizontal ? item->sizeHint().width() : item->sizeHint().height();
    };
    QCOMPARE(box->stretch(3), 0);
    QCOMPARE(extent(box->itemAt(3)), 0);
    QCOMPARE(extent(box->itemAt(4)), 12);
}

void tst_TBoxGridLayout::wrongKindsPackNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("grid") << "grid";
    QTest::newRow("hbox") << "hbox";
    QTest::newRow("vbox") << "vbox";
}

// Each slot gets objects of the wrong kind: a layout or a plain QObject or null to packWidget, and
// a widget or a plain QObject or null to packLayout. The invokeMethod results are not checked;
// only the outcome counts, which is that nothing is packed and nothing is reparented.
void tst_TBoxGridLayout::wrongKindsPackNothing()
{
    QFETCH(QString, kind);
    QWidget host;
    QLayout *layout = makeLayout(kind, &host);
    auto *nested = new TVBoxLayout;
    auto *widget = new QLabel(&host);
    QObject plain;
    const bool grid = kind == QLatin1String("grid");
    for (QObject *wrong : {static_cast<QObject *>(nested), &plain, static_cast<QObject *>(nullptr)}) {
        if (grid)
            QMetaObject::invokeMethod(layout, "packWidget", Q_ARG(QObject *, wrong), Q_ARG(int, 0), Q_ARG(int, 0));
        else
            QMetaObject::invokeMethod(layout, "packWidget", Q_ARG(QObject *, wrong));
    }
    for (QObject *wrong : {static_cast<QObject *>(widget), &plain, static_cast<QObject *>(nullptr)}) {
        if (grid)
            QMetaObject::invokeMethod(layout, "packLayout", Q_ARG(QObject *, wrong), Q_ARG(int, 0), Q_ARG(int, 0));
        else
            QMetaObject::invokeMethod(layout, "packLayout", Q_ARG(QObject *, wrong));
    }
    QCOMPARE(layout->count(), 0);
    // The nested layout is still parentless, so no layout took it; the test must free it itself.
    QVERIFY(!nested->parent());
    delete nested;
}

// The short form "Right" is used here, where boxPacking uses "AlignRight". An empty alignment lets
// an expanding widget fill its cell.
void tst_TBoxGridLayout::gridAlignment_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<bool>("fills");
    QTest::newRow("Right") << "Right" << false;
    QTest::newRow("empty fills the cell") << "" << true;
}

void tst_TBoxGridLayout::gridAlignment()
{
    QFETCH(QString, alignment);
    QFETCH(bool, fills);
    QWidget host;
    auto *grid = new TGridLayout(&host);
    // A zero margin makes the only cell exactly the 400 by 100 rectangle given to setGeometry.
    grid->set("margin", 0);
    auto *button = new QPushButton(QStringLiteral("OK"), &host);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->packWidget(button, 0, 0, 1, 1, alignment);
    host.resize(400, 100);
    grid->activate();
    grid->setGeometry(QRect(0, 0, 400, 100));
    if (fills) {
        QCOMPARE(button->geometry(), QRect(0, 0, 400, 100));
    } else {
        QCOMPARE(button->width(), button->sizeHint().width());
        // A QRect's right() is left + width - 1, so a widget flush with a 400-pixel-wide cell ends
        // at 399.
        QCOMPARE(button->geometry().right(), 399);
    }
}

// This grid has no widget, so packing does not reparent the label. The label is freed by hand at
// the end while the grid still lists it, which widgetlessLayoutDropsGoneWidgets shows the grid
// copes with. The nested layout becomes the grid's child.
void tst_TBoxGridLayout::gridRowsAndColumns()
{
    TGridLayout grid;
    grid.setColumnMinimumWidth(1, 30);
    grid.setColumnStretch(1, 2);
    grid.setRowMinimumHeight(2, 40);
    grid.setRowStretch(2, 3);
    QCOMPARE(grid.columnMinimumWidth(1), 30);
    QCOMPARE(grid.columnStretch(1), 2);
    QCOMPARE(grid.rowMinimumHeight(2), 40);
    QCOMPARE(grid.rowStretch(2), 3);
    auto *label = new QLabel;
    auto *nested = new TVBoxLayout;
    // Row 1, column 2, spanning 2 rows and 3 columns; getItemPosition below must return those four
    // numbers in that order.
    grid.packWidget(label, 1, 2, 2, 3, "AlignTop");
    grid.packLayout(nested, 0, 0);
    int r, c, rs, cs;
    grid.getItemPosition(grid.indexOf(label), &r, &c, &rs, &cs);
    QCOMPARE((QList<int> {r, c, rs, cs}), (QList<int> {1, 2, 2, 3}));
    QCOMPARE(grid.itemAtPosition(0, 0)->layout(), nested);
    QCOMPARE(grid.itemAtPosition(1, 2)->alignment(), Qt::Alignment(Qt::AlignTop));
    delete label;
}

// The fixture grid has 3 rows and 4 columns, because its one label sits at row 2, column 3. Reads
// outside it give 0 and log nothing; for example, column 4 equals the column count and so is one
// past the last column. Writes past the limits must be refused. Index 999 is the last one accepted
// (see gridBounds), so row 1000, or row 999 with a span of 2, goes past. A size or stretch above
// the 8192 bound is refused as well.
void tst_TBoxGridLayout::gridNumbersOutOfRange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("refused"); // one error logged, the grid unchanged

    // Reads beyond the grid give the neutral 0 and log nothing.
    QTest::newRow("rowStretch far past the rows") << QStringLiteral("grid.rowStretch(1000000)") << QVariant(0) << false;
    QTest::newRow("columnStretch negative") << QStringLiteral("grid.columnStretch(-1)") << QVariant(0) << false;
    QTest::newRow("rowMinimumHeight most negative")
            << QStringLiteral("grid.rowMinimumHeight(-2147483648)") << QVariant(0) << false;
    QTest::newRow("columnMinimumWidth at the count")
            << QStringLiteral("grid.columnMinimumWidth(4)") << QVariant(0) << false;
    QTest::newRow("rowStretch in range") << QStringLiteral("grid.rowStretch(1)") << QVariant(5) << false;

    // An invalid placeholder; refused rows never compare a result.
    const QVariant none; // not looked at
    QTest::newRow("setColumnStretch most negative")
            << QStringLiteral("grid.setColumnStretch(-2147483648, -1)") << none << true;
    QTest::newRow("setRowStretch far row") << QStringLiteral("grid.setRowStretch(1000000, 1)") << none << true;
    QTest::newRow("setRowMinimumHeight past the bound")
            << QStringLiteral("grid.setRowMinimumHeight(1000, 5)") << none << true;
    QTest::newRow("setColumnMinimumWidth negative size")
            << QStringLiteral("grid.setColumnMinimumWidth(2, -1)") << none << true;
    QTest::newRow("setRowStretch huge stretch") << QStringLiteral("grid.setRowStretch(1, 2147483647)") << none << true;
    QTest::newRow("packWidget column 1e9") << QStringLiteral("grid.packWidget(extra, 0, 1e9)") << none << true;
    QTest::newRow("packLayout negative row") << QStringLiteral("grid.packLayout(nested, -1, 0)") << none << true;
    QTest::newRow("packWidget column span 5000")
            << QStringLiteral("grid.packWidget(extra, 0, 0, 1, 5000)") << none << true;
    QTest::newRow("packWidget row span past the bound")
            << QStringLiteral("grid.packWidget(extra, 999, 0, 2)") << none << true;
}

// The seeded numbers 5, 7, 11 and 13 at row 1 and column 2 are checked again at the end. This is
// how a refused call shows that it changed nothing, and how a read shows that it had no side
// effect.
void tst_TBoxGridLayout::gridNumbersOutOfRange()
{
    QFETCH(QString, code);
    QFETCH(QVariant, result);
    QFETCH(bool, refused);
    QWidget host;
    auto *grid = new TGridLayout(&host);
    grid->packWidget(new QLabel(&host), 2, 3);
    grid->setRowStretch(1, 5);
    grid->setColumnStretch(2, 7);
    grid->setRowMinimumHeight(1, 11);
    grid->setColumnMinimumWidth(2, 13);
    auto *extra = new QLabel(&host);
    auto *nested = new TVBoxLayout;
    // The packLayout row is refused, so the grid never takes the nested layout and the scoped
    // pointer frees it.
    QScopedPointer<QLayout> nestedOwner(nested);
    QJSEngine engine;
    expose(engine, QStringLiteral("grid"), grid);
    expose(engine, QStringLiteral("extra"), extra);
    expose(engine, QStringLiteral("nested"), nested);

    // The spy is attached just before the evaluation, so it counts only the log lines written by
    // the code under test.
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    if (refused)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    const QJSValue value = CONTROLS_EVAL(engine, code);
    QVERIFY(!value.isError());
    if (!refused)
        QCOMPARE(value.toVariant(), result);
    QCOMPARE(logged.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(logged.at(0).at(1).toString(), QStringLiteral("ERROR"));

    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->count(), 1);
    QCOMPARE((QList<int> {grid->rowStretch(1), grid->columnStretch(2), grid->rowMinimumHeight(1),
                          grid->columnMinimumWidth(2)}),
             (QList<int> {5, 7, 11, 13}));
}

// 999 is the highest row and column index accepted. A span of -1 reaches the last row and column,
// so with the corner label at (999, 999) the spread label covers 1000 rows and 1000 columns from
// (0, 0).
void tst_TBoxGridLayout::gridBounds()
{
    // The last row and column within the bound, and spans to the far edge,
    // are taken as they come.
    QWidget host;
    auto *grid = new TGridLayout(&host);
    auto *corner = new QLabel(&host);
    auto *spread = new QLabel(&host);
    grid->packWidget(corner, 999, 999);
    grid->packWidget(spread, 0, 0, -1, -1);
    grid->setRowStretch(999, 2);
    grid->setColumnMinimumWidth(999, Bound);
    QCOMPARE(grid->rowCount(), 1000);
    QCOMPARE(grid->columnCount(), 1000);
    QCOMPARE(grid->rowStretch(999), 2);
    QCOMPARE(grid->columnMinimumWidth(999), Bound);
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(spread), &r, &c, &rs, &cs);
    QCOMPARE((QList<int> {r, c, rs, cs}), (QList<int> {0, 0, 1000, 1000}));
}

// Every number is tried at the bound, where it is taken, and just past it, where it is refused.
// 4294967301 is 2^32 + 5, so a 32-bit wrap would quietly turn it into a margin of 5; it must be
// refused instead. Spacing accepts -1, which means the style's spacing, so that row only requires
// that the value changed from the seeded 3. Each key is tried both through set() and as a plain
// property assignment.
void tst_TBoxGridLayout::layoutNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Probe>("probe");
    // What the probe gives afterwards; invalid: only that it changed.
    QTest::addColumn<QVariant>("expected");
    // Refused: one error line, and the probe gives what it gave before.
    QTest::addColumn<bool>("refused");

    // An invalid expected value means the test checks only that the probe moved away from its
    // value before the call.
    const QVariant changed;
    for (const char *kind : {"grid", "hbox", "vbox"}) {
        auto row = [kind](const char *name, const char *code, Probe probe, const QVariant &expected, bool refused) {
            QTest::addRow("%s/%s", kind, name) << kind << code << probe << expected << refused;
        };
        row("margin at the bound", "l.set('margin', 8192)", Probe::Margin, Bound, false);
        row("margin 0", "l.set('margin', 0)", Probe::Margin, 0, false);
        row("margin as text", "l.set('margin', '12')", Probe::Margin, 12, false);
        row("margin past the bound", "l.set('margin', 8193)", Probe::Margin, QVariant(), true);
        row("margin negative", "l.set('margin', -1)", Probe::Margin, QVariant(), true);
        row("margin that an int would wrap to 5", "l.set('margin', 4294967301)", Probe::Margin, QVariant(), true);
        row("margin as text beyond int", "l.set('margin', '99999999999')", Probe::Margin, QVariant(), true);
        row("margin not a number", "l.set('margin', NaN)", Probe::Margin, QVariant(), true);
        row("spacing at the bound", "l.set('spacing', 8192)", Probe::Spacing, Bound, false);
        row("spacing -1 is the style's", "l.set('spacing', -1)", Probe::Spacing, changed, false);
        row("spacing past the bound", "l.set('spacing', 8193)", Probe::Spacing, QVariant(), true);
        row("spacing below -1", "l.set('spacing', -2)", Probe::Spacing, QVariant(), true);
        row("spacing property at the bound", "l.spacing = 8192", Probe::Spacing, Bound, false);
        row("spacing property past the bound", "l.spacing = 8193", Probe::Spacing, QVariant(), true);
        row("margin property at the bound", "l.margin = 8192", Probe::Margin, Bound, false);
        row("margin property negative", "l.margin = -3", Probe::Margin, QVariant(), true);
    }
    // These rows are grid-only, because boxes have no separate horizontal and vertical spacing and
    // no row or column numbers.
    auto grid = [](const char *name, const char *code, Probe probe, const QVariant &expected, bool refused) {
        QTest::addRow("grid/%s", name) << "grid" << code << probe << expected << refused;
    };
    grid("hspacing at the bound", "l.set('hspacing', 8192)", Probe::HSpacing, Bound, false);
    grid("hspacing below -1", "l.set('hspacing', -2)", Probe::HSpacing, QVariant(), true);
    grid("vspacing past the bound", "l.set('vspacing', 8193)", Probe::VSpacing, QVariant(), true);
    grid("row minimum at the bound", "l.setRowMinimumHeight(1, 8192)", Probe::RowMinimum, Bound, false);
    grid("column minimum past the bound", "l.setColumnMinimumWidth(1, 8193)", Probe::ColumnMinimum, QVariant(), true);
    grid("row stretch at the bound", "l.setRowStretch(1, 8192)", Probe::RowStretch, Bound, false);
    grid("column stretch past the bound", "l.setColumnStretch(1, 8193)", Probe::ColumnStretch, QVariant(), true);

    // Box rows probe the item count. Each box starts with one seeded label, so a pack that is
    // taken gives 2.
    for (const char *kind : {"hbox", "vbox"}) {
        auto box = [kind](const char *name, const char *code, const QVariant &expected, bool refused) {
            QTest::addRow("%s/%s", kind, name) << kind << code << Probe::Count << expected << refused;
        };
        box("packSpacing at the bound", "l.packSpacing(8192)", 2, false);
        box("packSpacing past the bound", "l.packSpacing(8193)", QVariant(), true);
        box("packSpacing negative", "l.packSpacing(-1)", QVariant(), true);
        box("packStretch at the bound", "l.packStretch(8192)", 2, false);
        box("packStretch past the bound", "l.packStretch(8193)", QVariant(), true);
        box("packStretch negative", "l.packStretch(-1)", QVariant(), true);
        box("packWidget stretch at the bound", "l.packWidget(w, 8192)", 2, false);
        box("packWidget stretch past the bound", "l.packWidget(w, 8193, 'Left')", QVariant(), true);
        box("packLayout stretch negative", "l.packLayout(n, -1)", QVariant(), true);
    }
}

// The seeds match what probe() reads: margin 5, spacing 3, and row and column 1 set to 11, 13, 5
// and 7 on grids; boxes get one label instead.
void tst_TBoxGridLayout::layoutNumbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(Probe, probe);
    QFETCH(QVariant, expected);
    QFETCH(bool, refused);
    QWidget host;
    QLayout *layout = makeLayout(kind, &host);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    if (auto *grid = qobject_cast<TGridLayout *>(layout)) {
        grid->setRowMinimumHeight(1, 11);
        grid->setColumnMinimumWidth(1, 13);
        grid->setRowStretch(1, 5);
        grid->setColumnStretch(1, 7);
    } else {
        layout->addWidget(new QLabel(&host));
    }
    auto *widget = new QLabel(&host);
    auto *nested = new TVBoxLayout;
    QJSEngine engine;
    expose(engine, QStringLiteral("l"), layout);
    expose(engine, QStringLiteral("w"), widget);
    expose(engine, QStringLiteral("n"), nested);
    // The scope operator is needed because the local variable probe hides the free function of the
    // same name.
    const int before = ::probe(layout, probe);

    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    if (refused)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    QVERIFY(!CONTROLS_EVAL(engine, code).isError());
    QCOMPARE(logged.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(::probe(layout, probe), before);
    else if (expected.isValid())
        QCOMPARE(::probe(layout, probe), expected.toInt());
    else
        QVERIFY(::probe(layout, probe) != before);
    // When a pack succeeds, the layout owns the nested layout; otherwise the test frees it.
    if (!nested->parent())
        delete nested;
}

// The numbers would add up far past the bound. For example, five row minimums of 8192 alone would
// make the grid 40960 tall, before any spacing or margins are added. Yet every size asked for or
// applied must stay at 8192 in each direction.
void tst_TBoxGridLayout::worstCaseStaysWithinBound()
{
    // Every number at the bound, with rows, spaces and margins that add up
    // to many times the bound: the window asks for no more than the bound,
    // and gets no more when its layout is applied (no screen needed).
    QWidget window;
    // Half the bound on each side already makes the window's own margins add up to the full bound.
    window.setContentsMargins(Bound / 2, Bound / 2, Bound / 2, Bound / 2);
    auto *column = new TVBoxLayout(&window);
    auto *grid = new TGridLayout;
    auto *row = new THBoxLayout;
    QJSEngine engine;
    expose(engine, QStringLiteral("column"), column);
    expose(engine, QStringLiteral("grid"), grid);
    expose(engine, QStringLiteral("row"), row);
    expose(engine, QStringLiteral("a"), new QLabel(QStringLiteral("a"), &window));
    expose(engine, QStringLiteral("b"), new QLabel(QStringLiteral("b"), &window));
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    QVERIFY(!CONTROLS_EVAL(engine, "column.set({margin: 8192, spacing: 8192});"
                                   "grid.set({margin: 8192, hspacing: 8192, vspacing: 8192});"
                                   "for (var i = 0; i < 5; ++i) {"
                                   "  grid.setRowMinimumHeight(i, 8192); grid.setColumnMinimumWidth(i, 8192);"
                                   "  grid.setRowStretch(i, 8192); grid.setColumnStretch(i, 8192);"
                                   "}"
                                   "grid.packWidget(a, 4, 4);"
                                   "row.margin = 8192;"
                                   "row.packSpacing(8192); row.packWidget(b, 8192); row.packStretch(8192);"
                                   "column.packLayout(grid, 8192); column.packLayout(row, 8192);"
                                   "column.packSpacing(8192);")
                     .isError());
    QCOMPARE(logged.count(), 0);
    QCOMPARE(grid->minimumSize(), QSize(Bound, Bound));
    QCOMPARE(row->sizeHint(), QSize(Bound, Bound));
    QVERIFY(grid->heightForWidth(100) <= Bound);
    // activate() applies the layout to the window, which sets the window's minimum size and
    // resizes it; no window needs to be shown.
    column->activate();
    const QSize bound(Bound, Bound);
    QCOMPARE(window.minimumSize(), bound);
    QCOMPARE(window.size(), bound);
    QCOMPARE(column->totalSizeHint().boundedTo(bound), column->totalSizeHint());
}

// Each item is inserted into the child list of an HBoxLayout named "row". A refused stretch leaves
// the row empty and logs the given refusal line.
void tst_TBoxGridLayout::descriptionNumbers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("count");       // items the row holds afterwards
    QTest::addColumn<QString>("refusal"); // the error line; empty when the number is taken
    QTest::newRow("pack stretch at the bound") << "{type:'Label', pack:{stretch:8192}}" << 1 << QString();
    QTest::newRow("pack stretch past the bound")
            << "{type:'Label', pack:{stretch:8193}}" << 0 << "TUiLoader box pack: stretch 8193 is outside 0..8192";
    QTest::newRow("layout pack stretch negative")
            << "{type:'VBoxLayout', pack:{stretch:-1}}" << 0 << "TUiLoader box pack: stretch -1 is outside 0..8192";
    QTest::newRow("stretch item at the bound") << "{type:'Stretch', property:{stretch:8192}}" << 1 << QString();
    QTest::newRow("stretch item past the bound") << "{type:'Stretch', property:{stretch:8193}}" << 0
                                                 << "TUiLoader stretch item: stretch 8193 is outside 0..8192";
}

// tuiloadertest::Form builds a Pane whose layout is the row, then finds the row by name.
void tst_TBoxGridLayout::descriptionNumbers()
{
    // A description's numbers reach the row through the loader, checked as the layout's own.
    QFETCH(QString, item);
    QFETCH(int, count);
    QFETCH(QString, refusal);
    tuiloadertest::Form form;
    form.build(QStringLiteral("{type:'Pane', child:{type:'HBoxLayout', name:'row', child:[%1]}}").arg(item));
    auto *row = form.find<QBoxLayout>(QStringLiteral("row"));
    QVERIFY(row);
    QCOMPARE(row->count(), count);
    // A refused pack is also a failed one, which the loader logs on its own.
    if (refusal.isEmpty())
        QVERIFY(form.log.texts(QStringLiteral("error")).isEmpty());
    else
        QVERIFY2(form.logged(refusal), qPrintable(form.log.texts().join(QLatin1Char('\n'))));

    // The loader's own margin setter keeps the last value it accepted: 8192 is taken, and 8193 is
    // refused with a log line.
    form.loader.setMargin(Bound);
    form.loader.setMargin(Bound + 1);
    QCOMPARE(form.loader.margin(), Bound);
    QVERIFY(form.logged(QStringLiteral("TUiLoader::setMargin: margin 8193 is outside 0..8192")));
}

// The expected "3|2|7|2|" is built like this. The row reads spacing 3 and margin 2, and the grid
// reads hspacing 7. column_count is 2, because the column layout spans columns 0 and 1. The last
// field is empty because "enabled" is ignored, and join() turns a missing value into an empty
// string.
void tst_TBoxGridLayout::fromScript()
{
    QWidget host;
    auto *grid = new TGridLayout(&host);
    auto *row = new THBoxLayout;
    auto *column = new TVBoxLayout;
    auto *a = new QLabel(QStringLiteral("a"), &host);
    auto *b = new QLabel(QStringLiteral("b"), &host);
    // The layout's signal(QString, QVariant, QString) is what emitSignal raises; the spy records
    // its three arguments.
    QSignalSpy spy(grid, SIGNAL(signal(QString, QVariant, QString)));
    QJSEngine engine;
    expose(engine, "grid", grid);
    expose(engine, "row", row);
    expose(engine, "column", column);
    expose(engine, "a", a);
    expose(engine, "b", b);
    const QJSValue r = CONTROLS_EVAL(
            engine, "row.set({spacing: 3, margin: 2});"
                    "row.packWidget(a, 1, 'Left');"
                    "row.packStretch();"
                    "column.packWidget(b);"
                    "column.packSpacing(10);"
                    "grid.packLayout(row, 0, 0);"
                    "grid.packLayout(column, 1, 0, 1, 2);"
                    "grid.set('hspacing', 7);"
                    "grid.emitSignal('built', {rows: grid.get('row_count')});"
                    "var m = grid.get(['hspacing', 'column_count', 'enabled']);"
                    "[row.get('spacing'), row.get('margin'), m.hspacing, m.column_count, m.enabled].join('|')");
    QVERIFY(!r.isError());
    QCOMPARE(r.toString(), QStringLiteral("3|2|7|2|"));
    QCOMPARE(row->count(), 2);
    // The packStretch() call with no argument sits at index 1 of the row, after label a, with
    // stretch 1.
    QCOMPARE(row->stretch(1), 1);
    QCOMPARE(column->itemAt(1)->sizeHint().height(), 10);
    QCOMPARE(spy.count(), 1);
    // row_count is 2 because the grid holds rows 0 and 1. The third signal argument comes through
    // as an empty QString.
    QCOMPARE(spy.at(0), (QVariantList {"built", QVariantMap {{"rows", 2}}, QString()}));
}

// The refusal names the class of the object being packed: a plain QWidget for inner or top, and
// THBoxLayout for the holder. Each of the four cases would create a cycle in the widget or layout
// tree.
void tst_TBoxGridLayout::packingIntoItselfRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("packed");
    QTest::addColumn<QString>("refusal"); // the error line after the slot's name

    const QString widget = QStringLiteral("a QWidget cannot go into itself or into anything it holds; nothing changed");
    const QString layout
            = QStringLiteral("a THBoxLayout cannot go into itself or into anything it holds; nothing changed");
    for (const char *kind : {"grid", "hbox", "vbox"}) {
        QTest::addRow("%s/the widget it lays out", kind) << kind << "own widget" << widget;
        QTest::addRow("%s/an ancestor of that widget", kind) << kind << "ancestor" << widget;
        QTest::addRow("%s/the layout holding it", kind) << kind << "holder" << layout;
        QTest::addRow("%s/a layout holding the ancestor", kind) << kind << "holder of ancestor" << layout;
    }
}

// The holder is never given a parent, as the checks below confirm, so the scoped pointer frees it.
// In the "holder" case the layout is the holder's child, so it is freed along with it.
void tst_TBoxGridLayout::packingIntoItselfRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, packed);
    QFETCH(QString, refusal);
    QWidget top;
    auto *inner = new QWidget(&top);
    auto *holder = new THBoxLayout;
    QScopedPointer<QLayout> holderOwner(holder);
    QLayout *layout = nullptr;
    QObject *object = nullptr;
    if (packed == QLatin1String("holder")) {
        // A layout with no widget, packed into a second one, and that one
        // then packed back into it.
        layout = makeLayout(kind, nullptr);
        holder->packLayout(layout);
        QCOMPARE(layout->parent(), holder);
        object = holder;
    } else {
        layout = makeLayout(kind, inner);
        object = packed == QLatin1String("own widget") ? inner : &top;
        if (packed == QLatin1String("holder of ancestor")) {
            // The holder has no widget, so packing top into it does not reparent top; top stays a
            // window, as checked below.
            holder->packWidget(&top);
            object = holder;
        }
    }
    // Only the holder is packed as a layout; inner and top go in through packWidget.
    const bool asLayout = object == holder;
    const int holderItems = holder->count();

    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    pack(layout, object, asLayout);
    QCOMPARE(logged.count(), 1);
    // The logged text starts with the class name and slot of the layout being packed into, for
    // example "TGridLayout::packLayout: ".
    const QString slot = QStringLiteral("%1::%2: ")
                                 .arg(QLatin1String(layout->metaObject()->className()),
                                      QLatin1String(asLayout ? "packLayout" : "packWidget"));
    QCOMPARE(logged.at(0).at(0).toString(), slot + refusal);

    // Nothing moved: no item, and every parent as it was.
    QCOMPARE(layout->count(), 0);
    QCOMPARE(holder->count(), holderItems);
    QVERIFY(!top.parent());
    QCOMPARE(inner->parent(), &top);
    QCOMPARE(holder->parent(), nullptr);
    QCOMPARE(inner->window(), &top);
    if (packed == QLatin1String("holder"))
        QCOMPARE(layout->parent(), holder);
    else
        QCOMPARE(layout->parent(), inner);
}

// parentDeleted selects the case: either gone's parent widget is deleted, taking gone with it, or
// gone alone is deleted.
void tst_TBoxGridLayout::widgetlessLayoutDropsGoneWidgets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("parentDeleted"); // else the widget itself is deleted
    for (const char *kind : {"grid", "hbox", "vbox"}) {
        QTest::addRow("%s/deleted", kind) << kind << false;
        QTest::addRow("%s/its parent deleted", kind) << kind << true;
    }
}

// The same button is packed into two layouts with no widget, so both must drop their items when it
// goes. In the grid, "stays" goes to column 1 so that it does not take gone's cell.
void tst_TBoxGridLayout::widgetlessLayoutDropsGoneWidgets()
{
    // A layout that lays out no widget hears of no child leaving a parent;
    // it must still not keep an item pointing at a freed widget.
    QFETCH(QString, kind);
    QFETCH(bool, parentDeleted);
    QScopedPointer<QLayout> layout(makeLayout(kind, nullptr));
    QScopedPointer<QLayout> second(new TVBoxLayout);
    auto *parent = new QWidget;
    auto *gone = new QPushButton(QStringLiteral("gone"), parent);
    QScopedPointer<QLabel> stays(new QLabel(QStringLiteral("stays")));
    pack(layout.data(), gone, false, 0);
    pack(layout.data(), stays.data(), false, 1);
    pack(second.data(), gone, false);
    QCOMPARE(layout->count(), 2);
    QCOMPARE(second->count(), 1);

    if (parentDeleted)
        delete parent;
    else
        delete gone;
    // Only gone's item disappears from each layout; stays remains as the first item.
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), stays.data());
    QCOMPARE(second->count(), 0);
    // Neither asks the freed widget (the one left, never shown, takes no room).
    QVERIFY(layout->minimumSize().isValid());
    QVERIFY(second->sizeHint().isValid());
    layout->setGeometry(QRect(0, 0, 200, 100));

    // The layout still works once it goes on a widget.
    QWidget host;
    // setLayout moves the widgets the layout holds under host, so host now parents stays.
    host.setLayout(layout.take());
    QCOMPARE(stays->parent(), &host);
    host.show();
    QVERIFY(stays->isVisible());
    QVERIFY(host.minimumSizeHint().width() >= stays->minimumSizeHint().width());
    // Host now owns stays, so the scoped pointer releases it to avoid freeing it twice.
    stays.take();
    // If only gone was deleted, its former parent is still alive and is freed here.
    if (!parentDeleted)
        delete parent;
}

// QTEST_MAIN supplies main(). The moc include that follows is needed because the Q_OBJECT test
// class is declared in this .cpp file.
QTEST_MAIN(tst_TBoxGridLayout)
#include "tst_tboxgridlayout.moc"
