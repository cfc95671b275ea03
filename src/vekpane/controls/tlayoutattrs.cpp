/*
 * Shared checks and key handling for the script-facing layouts. Numbers a script passes (indices,
 * counts, pixel sizes, stretches, spans) are checked against fixed bounds, and each refusal logs
 * one error line and answers false, so callers skip the Qt call. checkPlacement refuses any
 * insertion that would make an object its own ancestor, and track lets a widget-less layout drop
 * items of destroyed widgets. The box pack helpers chain these checks before calling Qt. bounded
 * and boundedHeight clamp size answers so a layout never asks for more than MaxPixels less its
 * widget's margins.
 */
#include "tlayoutattrs_p.h"

#include "tlogger.h"
#include "tscriptvalue.h"
#include "tuicommonattrs_p.h"
#include "tuihelper.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayoutItem>
#include <QSet>
#include <QVector>
#include <QWidget>

bool TLayoutAttrs::write(QLayout *iLayout, const QString &iKey, const QVariant &iValue)
{
    // The grid keys are matched only when the cast succeeds, so on a box layout "hspacing" returns
    // false and the caller handles it.
    QGridLayout *grid = qobject_cast<QGridLayout *>(iLayout);
    const bool isMargin = iKey == QLatin1String("margin");
    if (!isMargin && iKey != QLatin1String("spacing")
        && !(grid && (iKey == QLatin1String("hspacing") || iKey == QLatin1String("vspacing"))))
        return false;
    // A margin below 0 means nothing; a spacing of -1 is the style's.
    int value = 0;
    // The allowed range is [0, MaxPixels] for a margin and [-1, MaxPixels] for a spacing. When
    // checkNumber refuses a value, the key still counts as handled: true is returned and nothing
    // changes.
    if (!TUiCommonAttrs::checkNumber(
                QStringLiteral("%1 \"%2\"").arg(QLatin1String(iLayout->metaObject()->className()), iKey),
                QStringLiteral("value"), TScriptValue::toPlain(iValue), isMargin ? 0 : -1, TUiCommonAttrs::MaxPixels,
                &value))
        return true;
    // A margin is set on all four sides alike, which is what margin() reads back as one number.
    if (isMargin)
        iLayout->setContentsMargins(value, value, value, value);
    else if (iKey == QLatin1String("spacing"))
        iLayout->setSpacing(value);
    else if (iKey == QLatin1String("hspacing"))
        grid->setHorizontalSpacing(value);
    else
        grid->setVerticalSpacing(value);
    return true;
}

bool TLayoutAttrs::read(const QLayout *iLayout, const QString &iKey, QVariant &oValue)
{
    const QGridLayout *grid = qobject_cast<const QGridLayout *>(iLayout);
    if (iKey == QLatin1String("spacing"))
        oValue = iLayout->spacing();
    else if (iKey == QLatin1String("margin"))
        oValue = margin(iLayout);
    else if (grid && iKey == QLatin1String("hspacing"))
        oValue = grid->horizontalSpacing();
    else if (grid && iKey == QLatin1String("vspacing"))
        oValue = grid->verticalSpacing();
    else
        return false;
    return true;
}

int TLayoutAttrs::margin(const QLayout *iLayout)
{
    const QMargins m = iLayout->contentsMargins();
    // For example, margins 4,4,4,4 give 4, while 4,4,4,6 give -1.
    return (m.left() == m.top() && m.left() == m.right() && m.left() == m.bottom()) ? m.left() : -1;
}

namespace {

void refuse(const char *iWhat, const char *iName, int iValue, const QString &iWhy)
{
    // Logs lines such as "<call>: row span 50 is more than 10; nothing changed" at error level.
    VEK_LOG(QStringLiteral("%1: %2 %3 %4; nothing changed")
                    .arg(QLatin1String(iWhat), QLatin1String(iName))
                    .arg(iValue)
                    .arg(iWhy),
            "error", 0);
}

bool inRange(const char *iWhat, const char *iName, int iValue, int iLast)
{
    return TUiCommonAttrs::checkRange(QLatin1String(iWhat), QLatin1String(iName), iValue, 0, iLast);
}

// Caps iValue at iBound and treats a negative bound as 0: bound(500, -20) is 0, and bound(-1, 100)
// stays -1.
int bound(int iValue, int iBound) { return qMin(iValue, qMax(0, iBound)); }

// "Class::slot" for an error line.
QByteArray slotName(const QObject *iObject, const char *iSlot)
{
    // Uses the runtime class, so a subclass's own name appears in the log line.
    return QByteArray(iObject->metaObject()->className()) + "::" + iSlot;
}

bool spanInRange(const char *iWhat, const char *iName, int iStart, int iSpan)
{
    // Zero and negative spans are QGridLayout's own business: a negative one
    // reaches the far edge, zero draws a warning from it.
    return iSpan <= 0 || TLayoutAttrs::checkAtMost(iWhat, iName, iSpan, TLayoutAttrs::MaxCells - iStart);
}

} // namespace

bool TLayoutAttrs::checkAtMost(const char *iWhat, const char *iName, int iValue, int iMax)
{
    if (iValue <= iMax)
        return true;
    refuse(iWhat, iName, iValue, QStringLiteral("is more than %1").arg(iMax));
    return false;
}

bool TLayoutAttrs::checkIndex(const char *iWhat, const char *iName, int iValue)
{
    // The highest index is MaxCells - 1 because index MaxCells would need MaxCells + 1 rows or
    // columns.
    return inRange(iWhat, iName, iValue, MaxCells - 1);
}

bool TLayoutAttrs::checkCount(const char *iWhat, const char *iName, int iValue)
{
    return inRange(iWhat, iName, iValue, MaxCells);
}

bool TLayoutAttrs::checkPixels(const char *iWhat, const char *iName, int iValue)
{
    return inRange(iWhat, iName, iValue, TUiCommonAttrs::MaxPixels);
}

bool TLayoutAttrs::checkStretch(const char *iWhat, const char *iName, int iValue)
{
    return inRange(iWhat, iName, iValue, TUiCommonAttrs::MaxPixels);
}

bool TLayoutAttrs::checkCell(const char *iWhat, int iRow, int iColumn, int iRowSpan, int iColumnSpan)
{
    return checkIndex(iWhat, "row", iRow) && checkIndex(iWhat, "column", iColumn)
           && spanInRange(iWhat, "row span", iRow, iRowSpan) && spanInRange(iWhat, "column span", iColumn, iColumnSpan);
}

QWidget *TLayoutAttrs::asWidget(QObject *iObject) { return qobject_cast<QWidget *>(iObject); }

QLayout *TLayoutAttrs::asLayout(QObject *iObject) { return qobject_cast<QLayout *>(iObject); }

bool TLayoutAttrs::checkPlacement(const char *iWhat, const QObject *iHost, const QObject *iObject)
{
    if (!iHost || !iObject)
        return true;
    // carried starts with iObject itself, so inserting an object into itself is caught directly.
    QSet<const QObject *> carried {iObject};
    QVector<const QLayout *> pending;
    // Only layouts are expanded. A widget's descendants are its QObject children, so the parent
    // walk from the host already reaches the widget.
    if (const QLayout *layout = qobject_cast<const QLayout *>(iObject))
        pending.append(layout);
    while (!pending.isEmpty()) {
        // Depth-first over nested layouts. The contains test keeps a layout reachable twice from
        // being walked again.
        const QLayout *layout = pending.takeLast();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (const QWidget *widget = item->widget()) {
                carried.insert(widget);
            } else if (const QLayout *nested = item->layout()) {
                if (!carried.contains(nested)) {
                    carried.insert(nested);
                    pending.append(nested);
                }
            }
        }
    }
    // Whatever sits below a carried object is carried along with it, so the
    // chain above the host meets a carried object exactly when it meets one
    // of those collected here.
    for (const QObject *above = iHost; above; above = above->parent()) {
        // Walks from the host through each QObject parent. A host that is a layout inside a
        // carried widget is caught when the walk reaches that widget.
        if (carried.contains(above)) {
            VEK_LOG(QStringLiteral("%1: a %2 cannot go into itself or into anything it holds; nothing changed")
                            .arg(QLatin1String(iWhat), QLatin1String(iObject->metaObject()->className())),
                    "error", 0);
            return false;
        }
    }
    return true;
}

void TLayoutAttrs::track(QLayout *iLayout, QWidget *iWidget)
{
    // A layout that already has a parent widget hears of removed children through that widget, so
    // only a widget-less layout connects.
    if (iLayout->parentWidget())
        return;
    // The widget is compared by address only: when the signal comes, its
    // destructor is under way.
    QObject::connect(iWidget, &QObject::destroyed, iLayout, [iLayout, iWidget]() {
        // Walks backwards so that takeAt does not shift items not yet visited. Each matching item
        // is deleted, the QLayoutItem and not the widget.
        for (int i = iLayout->count() - 1; i >= 0; --i) {
            if (iLayout->itemAt(i)->widget() == iWidget)
                delete iLayout->takeAt(i);
        }
        // Drops cached geometry so the next size answer leaves out the removed item.
        iLayout->invalidate();
    });
}

void TLayoutAttrs::packWidget(QBoxLayout *iBox, QObject *iWgt, int iStretch, const QString &iAlignment)
{
    QWidget *widget = asWidget(iWgt);
    // Produces the error-line prefix from the runtime class name, for example
    // "QHBoxLayout::packWidget" on a plain box subclass without its own meta-object.
    const QByteArray what = slotName(iBox, "packWidget");
    if (widget && checkStretch(what.constData(), "stretch", iStretch)
        && checkPlacement(what.constData(), iBox, widget)) {
        iBox->addWidget(widget, iStretch, TuiHelper::str2alignment(iAlignment));
        track(iBox, widget);
    }
}

void TLayoutAttrs::packLayout(QBoxLayout *iBox, QObject *iLayout, int iStretch)
{
    QLayout *layout = asLayout(iLayout);
    const QByteArray what = slotName(iBox, "packLayout");
    if (layout && checkStretch(what.constData(), "stretch", iStretch) && checkPlacement(what.constData(), iBox, layout))
        iBox->addLayout(layout, iStretch);
}

void TLayoutAttrs::packStretch(QBoxLayout *iBox, int iStretch)
{
    if (checkStretch(slotName(iBox, "packStretch").constData(), "stretch", iStretch))
        iBox->addStretch(iStretch);
}

void TLayoutAttrs::packSpacing(QBoxLayout *iBox, int iSpacing)
{
    if (checkPixels(slotName(iBox, "packSpacing").constData(), "spacing", iSpacing))
        iBox->addSpacing(iSpacing);
}

QSize TLayoutAttrs::bounded(const QLayout *iLayout, const QSize &iSize)
{
    // Each side starts at the global bound and shrinks by the margins Qt will add on top.
    int width = TUiCommonAttrs::MaxPixels;
    int height = TUiCommonAttrs::MaxPixels;
    // A widget's own layout is the one whose parent is that widget; Qt adds
    // the widget's margins to what this layout asks for.
    const QObject *parent = iLayout->parent();
    // For example, with left and right margins of 10 each, the width cap becomes MaxPixels - 20.
    if (parent && parent->isWidgetType()) {
        const QMargins m = static_cast<const QWidget *>(parent)->contentsMargins();
        width -= m.left() + m.right();
        height -= m.top() + m.bottom();
    }
    return QSize(bound(iSize.width(), width), bound(iSize.height(), height));
}

int TLayoutAttrs::boundedHeight(const QLayout *iLayout, int iHeight)
{
    // A negative answer, such as -1 for no height-for-width, passes through unclamped.
    return iHeight < 0 ? iHeight : bounded(iLayout, QSize(0, iHeight)).height();
}
