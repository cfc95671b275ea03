/*
 * Lays out form entries on a QGridLayout. Each entry is a field with an optional label, separator
 * and units label, packed left to right into form columns of five grid columns, with two grid rows
 * per line. The pack overloads that take texts first check the field with packable(), then create
 * labels through newLabel(), then call the object overloads. Those check again and hand the field
 * to the private pack() for placement. Each label, units label and separator is recorded per field
 * in three maps, and destroyed signals keep those maps current. set() and get() map script keys
 * onto the checked setters; unknown keys go to TLayoutAttrs and then to the common handling.
 */
#include "tformlayout.h"
#include "tformlayout_p.h"

#include "tcontrolsupport_p.h"
#include "tlayoutattrs_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "ttextimages_p.h"
#include "tuicommonattrs_p.h"
#include "tuihelper.h"

#include <QLabel>

namespace {

// Grid columns per form column: label, separator, field, units, gap.
const int Stride = 5;

// A widget that already has an "SS" selector keeps it; only a widget without one gets the form's
// default.
void setStyleSelector(QWidget *iWidget, const char *iSelector)
{
    if (iWidget->property("SS").toString().isEmpty())
        iWidget->setProperty("SS", QString::fromLatin1(iSelector));
}

QVariantMap plainMap(const QVariantMap &iMap) { return TScriptValue::toPlain(iMap).toMap(); }

// A number for one of the form's own keys, in the setter's range: one that
// an int cannot hold is refused, not wrapped into it.
bool keyNumber(const QString &iKey, const QVariant &iValue, int iMost, int *oValue)
{
    // Errors name the key as TFormLayout "<key>", and the accepted range runs from 0 to iMost.
    return TUiCommonAttrs::checkNumber(QStringLiteral("TFormLayout \"%1\"").arg(iKey), QStringLiteral("value"), iValue,
                                       0, iMost, oValue);
}

} // namespace

// Gives null when the object is not of the asked kind; packable() passes that null on.
QObject *TFormLayoutPrivate::field(QObject *iObject, bool iIsLayout)
{
    return iIsLayout ? static_cast<QObject *>(TLayoutAttrs::asLayout(iObject))
                     : static_cast<QObject *>(TLayoutAttrs::asWidget(iObject));
}

// Returns the field only when it, the span and each given side widget pass the checks. Otherwise
// it returns null, and pack() then returns without placing or recording anything.
QObject *TFormLayoutPrivate::packable(QObject *iObject, bool iIsLayout, int iColSpan, QObject *iLabelPtr,
                                      QObject *iUnitsPtr) const
{
    Q_Q(const TFormLayout);
    QObject *fieldObject = field(iObject, iIsLayout);
    if (!fieldObject)
        return nullptr;
    const char *what = iIsLayout ? "TFormLayout::packLayout" : "TFormLayout::packWidget";
    // A span reaches that many form columns of five grid columns each.
    if (!TLayoutAttrs::checkAtMost(what, "column span", iColSpan, TLayoutAttrs::MaxCells)
        || !TLayoutAttrs::checkPlacement(what, q, fieldObject))
        return nullptr;
    for (QObject *side : {iLabelPtr, iUnitsPtr}) {
        if (!TLayoutAttrs::checkPlacement(what, q, TLayoutAttrs::asWidget(side)))
            return nullptr;
    }
    return fieldObject;
}

// The label is created on the layout's parent widget. Each property is set by name after the text,
// so a "text" entry in the map replaces iText.
QLabel *TFormLayoutPrivate::newLabel(const QString &iText, const QVariantMap &iProperties) const
{
    Q_Q(const TFormLayout);
    auto *label = new QLabel(q->parentWidget());
    // A form's title may be rich text: its images stay within the budget.
    TTextImages::watchLabel(label);
    label->setText(iText);
    for (auto it = iProperties.cbegin(); it != iProperties.cend(); ++it)
        label->setProperty(it.key().toUtf8().constData(), it.value());
    return label;
}

// UniqueConnection keeps a single connection per object, even when the object is recorded several
// times or in several maps.
void TFormLayoutPrivate::record(QMap<QObject *, QWidget *> &ioMap, QObject *iField, QWidget *iWidget)
{
    ioMap.insert(iField, iWidget);
    connect(iField, &QObject::destroyed, this, &TFormLayoutPrivate::forget, Qt::UniqueConnection);
    connect(iWidget, &QObject::destroyed, this, &TFormLayoutPrivate::forget, Qt::UniqueConnection);
}

// Runs from destroyed, so it compares pointers only; the object is dropped both as a key and as a
// recorded widget in all three maps.
void TFormLayoutPrivate::forget(QObject *iObject)
{
    for (QMap<QObject *, QWidget *> *map : {&labelMap, &unitsMap, &separatorMap}) {
        map->remove(iObject);
        for (auto it = map->begin(); it != map->end();) {
            if (static_cast<QObject *>(it.value()) == iObject)
                it = map->erase(it);
            else
                ++it;
        }
    }
}

// Only the gap columns between form columns get the minimum width. With three form columns these
// are grid columns 4 and 9; the gap after the last form column gets none.
void TFormLayoutPrivate::applyColumnSpacing()
{
    Q_Q(TFormLayout);
    for (int k = 1; k < columnCount; ++k)
        q->QGridLayout::setColumnMinimumWidth(Stride * k - 1, columnSpacing);
}

void TFormLayoutPrivate::pack(QObject *iField, QObject *iLabelPtr, QObject *iUnitsPtr, int iColSpan,
                              const QString &iLabelAlign, int iLayoutType)
{
    Q_Q(TFormLayout);
    QWidget *fieldWidget = qobject_cast<QWidget *>(iField);
    QLayout *fieldLayout = qobject_cast<QLayout *>(iField);
    if (!fieldWidget && !fieldLayout)
        return;
    QWidget *label = TLayoutAttrs::asWidget(iLabelPtr);
    QWidget *units = TLayoutAttrs::asWidget(iUnitsPtr);
    if (label) {
        setStyleSelector(label, "FORM_LABEL");
        record(labelMap, iField, label);
    }
    if (units) {
        setStyleSelector(units, "FORM_UNITS");
        record(unitsMap, iField, units);
    }
    // A full line moves on two grid rows. With one form column per line, entries start on rows 0,
    // 2, 4 and so on, each with its second row below it.
    if (nextColumn >= columnCount) {
        lineRow += 2;
        nextColumn = 0;
    }
    // A span below one would give the grid negative column spans.
    const int s = qMax(1, iColSpan);
    const int r = lineRow;
    const int c = nextColumn;
    // An alignment named in the call wins over the form's labelAlignment.
    const Qt::Alignment a = iLabelAlign.isEmpty() ? labelAlignment : TuiHelper::str2alignment(iLabelAlign);
    // Units keep the label's vertical alignment but always align left: AlignRight|AlignVCenter
    // becomes AlignLeft|AlignVCenter.
    const Qt::Alignment u = (a & ~Qt::Alignment(Qt::AlignRight)) | Qt::AlignLeft;
    // For c=1 and s=2 the entry starts at grid column 5, and its units take column 13, the units
    // column of the last form column it covers.
    const int first = Stride * c;
    const int unitsColumn = Stride * (c + s) - 2;

    // Only widgets are passed to TLayoutAttrs::track(); a nested layout is only added.
    auto place = [q](QWidget *iWidget, QLayout *iLayout, int iRow, int iColumn, int iColumnSpan, Qt::Alignment iAlign) {
        if (iWidget) {
            q->addWidget(iWidget, iRow, iColumn, 1, iColumnSpan, iAlign);
            TLayoutAttrs::track(q, iWidget);
        } else if (iLayout)
            q->addLayout(iLayout, iRow, iColumn, 1, iColumnSpan, iAlign);
    };

    // With layout type 1, the label covers the label, separator and field columns, 5s-2 of them
    // (columns 0 to 2 for c=0, s=1). The units sit beside it on the first row.
    if (iLayoutType == 1) {
        place(label, nullptr, r, first, Stride * s - 2, a);
        place(units, nullptr, r, unitsColumn, 1, u);
        // A widget reaches through the units column, a layout through the gap column too.
        place(fieldWidget, fieldLayout, r + 1, first, fieldWidget ? Stride * s - 1 : Stride * s, Qt::Alignment());
    } else if (iLayoutType == 2) {
        // Type 2 places neither the label nor the units. A widget goes on the second row and a
        // layout on the first, across all 5s columns.
        place(fieldWidget, fieldLayout, fieldWidget ? r + 1 : r, first, Stride * s, Qt::Alignment());
    } else {
        // Any other type puts the label in column 5c and the separator beside it. The field starts
        // at 5c+2 and covers 5s-4 columns (one for s=1, six for s=2), with the units after it, all
        // on the first row.
        place(label, nullptr, r, first, 1, a);
        // A separator is made only beside an actual label and only when the separator text is not
        // empty; it takes the separator properties and gets its own record.
        if (label && !separator.isEmpty()) {
            QLabel *sep = newLabel(separator, separatorProperties);
            setStyleSelector(sep, "FORM_SEP");
            place(sep, nullptr, r, first + 1, 1, a);
            record(separatorMap, iField, sep);
        }
        place(fieldWidget, fieldLayout, r, first + 2, Stride * s - 4, Qt::Alignment());
        place(units, nullptr, r, unitsColumn, 1, u);
    }
    // nextColumn may pass columnCount when the span is wide; the next pack then wraps to a new
    // line.
    nextColumn += s;
}

TFormLayout::TFormLayout(QWidget *iParent)
    : QGridLayout(iParent)
    , d(new TFormLayoutPrivate(this))
{
    // Starts with one form column, so grid column 2, the field column, stretches.
    setColumnCount(1);
    VEK_LOG(QStringLiteral("new fromlayout 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

TFormLayout::~TFormLayout()
{
    VEK_LOG(QStringLiteral("destroy formlayout 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

void TFormLayout::set(const QString &iKey, const QVariant &iValue)
{
    // A refused value (too deep or large, holding a Symbol) leaves the key
    // as it was.
    QVariant value;
    if (!TScriptValue::argumentToPlain(iValue, &value))
        return;
    int number = 0;
    // Both numeric keys return whether or not the number passes, so a refused number never reaches
    // the common handling.
    if (iKey == QLatin1String("column_count")) {
        if (keyNumber(iKey, value, TLayoutAttrs::MaxCells, &number))
            setColumnCount(number);
        return;
    }
    if (iKey == QLatin1String("column_spacing")) {
        if (keyNumber(iKey, value, TUiCommonAttrs::MaxPixels, &number))
            setColumnSpacing(number);
        return;
    }
    // The other form keys store the value for entries packed later. Any remaining key is offered
    // to TLayoutAttrs::write() first and reaches the common handling only when write() declines
    // it.
    if (iKey == QLatin1String("label_alignment"))
        d->labelAlignment = TuiHelper::str2alignment(value.toString());
    else if (iKey == QLatin1String("separator"))
        d->separator = value.toString();
    else if (iKey == QLatin1String("label_property"))
        d->labelProperties = value.toMap();
    else if (iKey == QLatin1String("units_property"))
        d->unitsProperties = value.toMap();
    else if (iKey == QLatin1String("separator_property"))
        d->separatorProperties = value.toMap();
    else if (!TLayoutAttrs::write(this, iKey, value))
        TuiAbstract::set(iKey, value);
}

QVariant TFormLayout::get(const QString &iKey, const QVariant &iOptions)
{
    // TLayoutAttrs::read() fills this when it knows the key.
    QVariant value;
    if (iKey == QLatin1String("column_count"))
        return d->columnCount;
    if (iKey == QLatin1String("column_spacing"))
        return d->columnSpacing;
    if (iKey == QLatin1String("separator"))
        return d->separator;
    if (iKey == QLatin1String("label_property"))
        return d->labelProperties;
    if (iKey == QLatin1String("units_property"))
        return d->unitsProperties;
    if (iKey == QLatin1String("separator_property"))
        return d->separatorProperties;
    if (TLayoutAttrs::read(this, iKey, value))
        return value;
    return TuiAbstract::get(iKey, iOptions);
}

int TFormLayout::columnCount() const { return d->columnCount; }

void TFormLayout::setColumnCount(int iColumnCountInt)
{
    // Every form column sets up grid columns, one by one.
    if (!TLayoutAttrs::checkCount("TFormLayout::setColumnCount", "column count", iColumnCountInt))
        return;
    d->columnCount = iColumnCountInt;
    d->applyColumnSpacing();
    // Each form column's field column, 5k+2, gets stretch 1, so spare width goes to fields rather
    // than to labels or units.
    for (int k = 0; k < iColumnCountInt; ++k)
        QGridLayout::setColumnStretch(Stride * k + 2, 1);
}

Qt::Alignment TFormLayout::labelAlignment() const { return d->labelAlignment; }

void TFormLayout::setLabelAlignment(Qt::Alignment iAlignment) { d->labelAlignment = iAlignment; }

QVariantMap TFormLayout::labelProperty() const { return d->labelProperties; }

void TFormLayout::writeLabelProperty(const QVariant &iPropVarMap)
{
    QVariant map;
    if (TScriptValue::argumentToPlain(iPropVarMap, &map))
        setLabelProperty(map.toMap());
}

void TFormLayout::writeUnitsProperty(const QVariant &iPropVarMap)
{
    QVariant map;
    if (TScriptValue::argumentToPlain(iPropVarMap, &map))
        setUnitsProperty(map.toMap());
}

void TFormLayout::writeSeparatorProperty(const QVariant &iPropVarMap)
{
    QVariant map;
    if (TScriptValue::argumentToPlain(iPropVarMap, &map))
        setSeparatorProperty(map.toMap());
}

void TFormLayout::setLabelProperty(const QVariantMap &iPropVarMap) { d->labelProperties = plainMap(iPropVarMap); }

QVariantMap TFormLayout::unitsProperty() const { return d->unitsProperties; }

void TFormLayout::setUnitsProperty(const QVariantMap &iPropVarMap) { d->unitsProperties = plainMap(iPropVarMap); }

QVariantMap TFormLayout::separatorProperty() const { return d->separatorProperties; }

void TFormLayout::setSeparatorProperty(const QVariantMap &iPropVarMap)
{
    d->separatorProperties = plainMap(iPropVarMap);
}

QString TFormLayout::separator() const { return d->separator; }

void TFormLayout::setSeparator(const QString &iSeparatorStr) { d->separator = iSeparatorStr; }

int TFormLayout::columnSpacing() const { return d->columnSpacing; }

void TFormLayout::setColumnSpacing(int iSpacingInt)
{
    if (!TLayoutAttrs::checkPixels("TFormLayout::setColumnSpacing", "spacing", iSpacingInt))
        return;
    d->columnSpacing = iSpacingInt;
    d->applyColumnSpacing();
}

QWidget *TFormLayout::labelWidget(QObject *iObjectPtr) const
{
    // A field that was never recorded gives null from the map before kept() sees it.
    return TScriptOwnership::kept(d->labelMap.value(iObjectPtr));
}

QWidget *TFormLayout::unitsWidget(QObject *iObjectPtr) const
{
    return TScriptOwnership::kept(d->unitsMap.value(iObjectPtr));
}

QWidget *TFormLayout::separatorWidget(QObject *iObjectPtr) const
{
    return TScriptOwnership::kept(d->separatorMap.value(iObjectPtr));
}

void TFormLayout::packWidget(QObject *iWidgetPtr, QObject *iLabelPtr, QObject *iUnitsPtr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    // A rejection by packable() arrives as a null field, which pack() ignores.
    d->pack(d->packable(iWidgetPtr, false, iColSpanInt, iLabelPtr, iUnitsPtr), iLabelPtr, iUnitsPtr, iColSpanInt,
            iLabelAlign, iLayoutTypeInt);
}

void TFormLayout::packWidget(QObject *iWidgetPtr, const QString &iLabelStr, const QString &iUnitsStr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    // Labels are made only for a field that will be packed: a label nobody
    // places would show up at the parent's top-left corner.
    if (d->packable(iWidgetPtr, false, iColSpanInt))
        packWidget(iWidgetPtr, createLabelWidget(iLabelStr), createUnitsWidget(iUnitsStr), iColSpanInt, iLabelAlign,
                   iLayoutTypeInt);
}

void TFormLayout::packWidget(QObject *iWidgetPtr, const QString &iLabelStr, QObject *iUnitsPtr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    // The label does not exist yet, so only the units object is checked here; the object overload
    // checks the new label again.
    if (d->packable(iWidgetPtr, false, iColSpanInt, nullptr, iUnitsPtr))
        packWidget(iWidgetPtr, createLabelWidget(iLabelStr), iUnitsPtr, iColSpanInt, iLabelAlign, iLayoutTypeInt);
}

void TFormLayout::packWidget(QObject *iWidgetPtr, QObject *iLabelPtr, const QString &iUnitsStr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    if (d->packable(iWidgetPtr, false, iColSpanInt, iLabelPtr))
        packWidget(iWidgetPtr, iLabelPtr, createUnitsWidget(iUnitsStr), iColSpanInt, iLabelAlign, iLayoutTypeInt);
}

void TFormLayout::packLayout(QObject *iLayoutPtr, QObject *iLabelPtr, QObject *iUnitsPtr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    d->pack(d->packable(iLayoutPtr, true, iColSpanInt, iLabelPtr, iUnitsPtr), iLabelPtr, iUnitsPtr, iColSpanInt,
            iLabelAlign, iLayoutTypeInt);
}

void TFormLayout::packLayout(QObject *iLayoutPtr, const QString &iLabelStr, const QString &iUnitsStr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    // Same order as for widgets: check the field, create the labels, then pack through the object
    // overload.
    if (d->packable(iLayoutPtr, true, iColSpanInt))
        packLayout(iLayoutPtr, createLabelWidget(iLabelStr), createUnitsWidget(iUnitsStr), iColSpanInt, iLabelAlign,
                   iLayoutTypeInt);
}

void TFormLayout::packLayout(QObject *iLayoutPtr, const QString &iLabelStr, QObject *iUnitsPtr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    if (d->packable(iLayoutPtr, true, iColSpanInt, nullptr, iUnitsPtr))
        packLayout(iLayoutPtr, createLabelWidget(iLabelStr), iUnitsPtr, iColSpanInt, iLabelAlign, iLayoutTypeInt);
}

void TFormLayout::packLayout(QObject *iLayoutPtr, QObject *iLabelPtr, const QString &iUnitsStr, int iColSpanInt,
                             const QString &iLabelAlign, int iLayoutTypeInt)
{
    if (d->packable(iLayoutPtr, true, iColSpanInt, iLabelPtr))
        packLayout(iLayoutPtr, iLabelPtr, createUnitsWidget(iUnitsStr), iColSpanInt, iLabelAlign, iLayoutTypeInt);
}

QWidget *TFormLayout::createLabelWidget(const QString &iText)
{
    // An empty text gives no label at all. A created label takes the label properties as they
    // stand at this call, so later changes do not reach it.
    return iText.isEmpty() ? nullptr : d->newLabel(iText, d->labelProperties);
}

QWidget *TFormLayout::createUnitsWidget(const QString &iText)
{
    return iText.isEmpty() ? nullptr : d->newLabel(iText, d->unitsProperties);
}

TUI_LAYOUT_BOUNDS(TFormLayout, QGridLayout)
