/*
 * A grid layout that scripts drive through set/get keys and checked pack calls. Spacing and margin
 * keys go through TLayoutAttrs first, and any other key falls back to TuiAbstract. A pack call
 * takes an object only when it is of the right kind, its cell and spans are in range, and placing
 * it would not make it its own ancestor. Row and column setters check the index and the value
 * before QGridLayout sees them. TUI_LAYOUT_BOUNDS supplies the bounded size answers and the
 * spacing/margin property setters.
 */
#include "tgridlayout.h"
#include "tgridlayout_p.h"

#include "tcontrolsupport_p.h"
#include "tlayoutattrs_p.h"
#include "tuihelper.h"

TGridLayout::TGridLayout(QWidget *iParent)
    : QGridLayout(iParent)
    , d(new TGridLayoutPrivate(this))
{
    VEK_LOG(QStringLiteral("new gridlayout 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

TGridLayout::~TGridLayout()
{
    VEK_LOG(QStringLiteral("destroy gridlayout 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

void TGridLayout::set(const QString &iKey, const QVariant &iValue)
{
    // write answers true both when it applies a value and when it refuses one with an error line,
    // so only keys it does not know reach TuiAbstract::set.
    if (!TLayoutAttrs::write(this, iKey, iValue))
        TuiAbstract::set(iKey, iValue);
}

QVariant TGridLayout::get(const QString &iKey, const QVariant &iOptions)
{
    QVariant value;
    // read covers spacing, margin (-1 when the four sides differ), hspacing and vspacing; any
    // other key falls through to the grid's own keys.
    if (TLayoutAttrs::read(this, iKey, value))
        return value;
    if (iKey == QLatin1String("column_count"))
        return columnCount();
    if (iKey == QLatin1String("row_count"))
        return rowCount();
    return TuiAbstract::get(iKey, iOptions);
}

void TGridLayout::packWidget(QObject *iWgt, int iRow, int iColumn, int iRowSpan, int iColumnSpan,
                             const QString &iAlignment)
{
    const char *what = "TGridLayout::packWidget";
    // asWidget is a qobject_cast, so a layout or any other object gives null and the call does
    // nothing, without a log line.
    QWidget *widget = TLayoutAttrs::asWidget(iWgt);
    // The checks short-circuit: a cell out of range logs one error and the placement walk is not
    // run.
    if (widget && TLayoutAttrs::checkCell(what, iRow, iColumn, iRowSpan, iColumnSpan)
        && TLayoutAttrs::checkPlacement(what, this, widget)) {
        addWidget(widget, iRow, iColumn, iRowSpan, iColumnSpan, TuiHelper::str2alignment(iAlignment));
        // track connects only while the grid has no parent widget; afterwards the parent widget's
        // own layout handling drops dead children.
        TLayoutAttrs::track(this, widget);
    }
}

void TGridLayout::packLayout(QObject *iLayout, int iRow, int iColumn, int iRowSpan, int iColumnSpan,
                             const QString &iAlignment)
{
    const char *what = "TGridLayout::packLayout";
    // Layouts are not tracked; only widgets get the destroyed hook.
    QLayout *layout = TLayoutAttrs::asLayout(iLayout);
    if (layout && TLayoutAttrs::checkCell(what, iRow, iColumn, iRowSpan, iColumnSpan)
        && TLayoutAttrs::checkPlacement(what, this, layout))
        addLayout(layout, iRow, iColumn, iRowSpan, iColumnSpan, TuiHelper::str2alignment(iAlignment));
}

// QGridLayout indexes its per-row and per-column vectors unchecked, and grows
// them to any row or column it is given: a script's number is checked first.

void TGridLayout::setColumnMinimumWidth(int iColumn, int iMinSize)
{
    const char *what = "TGridLayout::setColumnMinimumWidth";
    // For example, column 1000 is refused because checkIndex allows 0 to MaxCells - 1.
    if (TLayoutAttrs::checkIndex(what, "column", iColumn) && TLayoutAttrs::checkPixels(what, "minimum width", iMinSize))
        QGridLayout::setColumnMinimumWidth(iColumn, iMinSize);
}

void TGridLayout::setColumnStretch(int iColumn, int iStretch)
{
    const char *what = "TGridLayout::setColumnStretch";
    if (TLayoutAttrs::checkIndex(what, "column", iColumn) && TLayoutAttrs::checkStretch(what, "stretch", iStretch))
        QGridLayout::setColumnStretch(iColumn, iStretch);
}

void TGridLayout::setRowMinimumHeight(int iRow, int iMinSize)
{
    const char *what = "TGridLayout::setRowMinimumHeight";
    if (TLayoutAttrs::checkIndex(what, "row", iRow) && TLayoutAttrs::checkPixels(what, "minimum height", iMinSize))
        QGridLayout::setRowMinimumHeight(iRow, iMinSize);
}

void TGridLayout::setRowStretch(int iRow, int iStretch)
{
    const char *what = "TGridLayout::setRowStretch";
    if (TLayoutAttrs::checkIndex(what, "row", iRow) && TLayoutAttrs::checkStretch(what, "stretch", iStretch))
        QGridLayout::setRowStretch(iRow, iStretch);
}

// Beyond the grid's rows and columns nothing is set: the neutral 0.

int TGridLayout::rowMinimumHeight(int iRow) const
{
    // For example, on a grid with 3 rows, rowMinimumHeight(5) answers 0 without reaching
    // QGridLayout.
    return iRow >= 0 && iRow < rowCount() ? QGridLayout::rowMinimumHeight(iRow) : 0;
}

int TGridLayout::columnMinimumWidth(int iColumn) const
{
    return iColumn >= 0 && iColumn < columnCount() ? QGridLayout::columnMinimumWidth(iColumn) : 0;
}

int TGridLayout::rowStretch(int iRow) const
{
    return iRow >= 0 && iRow < rowCount() ? QGridLayout::rowStretch(iRow) : 0;
}

int TGridLayout::columnStretch(int iColumn) const
{
    return iColumn >= 0 && iColumn < columnCount() ? QGridLayout::columnStretch(iColumn) : 0;
}

// Expands to sizeHint, minimumSize, the two height-for-width answers and the spacing/margin
// property accessors, all clamped or routed through set.
TUI_LAYOUT_BOUNDS(TGridLayout, QGridLayout)
