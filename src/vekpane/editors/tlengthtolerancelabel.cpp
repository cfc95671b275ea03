/*
 * Shows a nominal value with its tolerance in a label, filling a format string's placeholders from
 * three followed entries: the base value, the minus tolerance and the plus tolerance.
 * setFormatString parses the placeholders once, and follow ties each entry to onValueEntryChanged.
 * That slot does nothing until all three entries are set; then it asks replacement for the text of
 * each placeholder and shows the result. Tolerances are first brought into the base entry's unit,
 * then into the placeholder's unit or into a percentage of the nominal value.
 */
#include "tlengthtolerancelabel.h"
#include "tlengthtolerancelabel_p.h"

#include "tlengthformat_p.h"
#include "tlengthunits_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"

#include <cmath>

namespace {

// Units are compared upper-cased, which leaves "%" as it is.
const QString percent = QStringLiteral("%");

// Below this a nominal value cannot carry a percentage.
const double tinyBase = 1e-07;

// A tolerance in the nominal value's unit.
double inBaseUnits(double iTolerance, const QString &iUnit, double iBase, const QString &iBaseUnit)
{
    // For example, 5 percent of a nominal 2.0 gives 5 * 2.0 / 100 = 0.1 in the base unit.
    if (iUnit == percent)
        return iTolerance * iBase / 100;
    return TLengthUnits::convert(iTolerance, iUnit, iBaseUnit);
}

} // namespace

// Reads the placeholder's type, units and precision; a type other than TOL or RANGE gives the
// placeholder back as ${inner}, so it stays visible in the label.
QString TLengthToleranceLabelPrivate::replacement(const QString &iInner, const QVariantMap &iFields) const
{
    const QString type = iFields.value(QStringLiteral("type")).toString();
    const QString unit = iFields.value(QStringLiteral("units")).toString();
    const int precision = iFields.value(QStringLiteral("precision")).toInt();
    auto shown = [precision](double iValue) { return TLengthUnits::roundedText(iValue, precision, precision); };

    // Text that is not a number reads as 0; units are upper-cased so that unit names match
    // regardless of case.
    const double nominal = base.entry->text().toDouble();
    const QString baseUnit = base.entry->units().toUpper();
    double minus = inBaseUnits(minTol.entry->text().toDouble(), minTol.entry->units().toUpper(), nominal, baseUnit);
    double plus = inBaseUnits(maxTol.entry->text().toDouble(), maxTol.entry->units().toUpper(), nominal, baseUnit);
    // When a percentage is asked for but the nominal value is about zero, neither branch below
    // runs, and the values stay in the base unit.
    const bool percentOfBase = unit == percent && std::abs(nominal) > tinyBase;

    // Example: nominal 2 mm, minus 0.1 mm, plus 0.1 mm, asked in "%": both become 5, so one shared
    // text is shown after a plus-minus sign.
    if (type == QLatin1String("TOL")) {
        if (percentOfBase) {
            minus = minus / nominal * 100;
            plus = plus / nominal * 100;
        } else if (unit != percent) {
            minus = TLengthUnits::convert(minus, baseUnit, unit);
            plus = TLengthUnits::convert(plus, baseUnit, unit);
        }
        const QString minusText = shown(minus);
        const QString plusText = shown(plus);
        // Compared after rounding, so tolerances that differ only past the precision still share
        // one sign.
        if (minusText == plusText)
            return QChar(0x00B1) + plusText;
        // Plus comes first, then minus, as in "+0.2/-0.1".
        return QStringLiteral("+%1/-%2").arg(plusText, minusText);
    }
    // Example: nominal 2, minus 0.05, plus 0.1 gives the limits 1.95 and 2.1.
    if (type == QLatin1String("RANGE")) {
        double low = nominal - minus;
        double high = nominal + plus;
        if (percentOfBase) {
            // The limits as percentages of the nominal value (97.5~105).
            low = low / nominal * 100;
            high = high / nominal * 100;
        } else if (unit != percent) {
            low = TLengthUnits::convert(low, baseUnit, unit);
            high = TLengthUnits::convert(high, baseUnit, unit);
        }
        return QStringLiteral("%1~%2").arg(shown(low), shown(high));
    }
    const QString placeholder = QLatin1String("${") + iInner + QLatin1Char('}');
    return placeholder;
}

TLengthToleranceLabel::TLengthToleranceLabel(QWidget *iParent)
    : QLabel(iParent)
    , d(new TLengthToleranceLabelPrivate(this))
{
    // Scripts hand the entries over by pointer.
    qRegisterMetaType<TLengthValueEntry *>();
}

TLengthToleranceLabel::~TLengthToleranceLabel() = default;

// The label text is not rebuilt here; the new format shows at the next change of a followed entry.
void TLengthToleranceLabel::setFormatString(const QString &iFormatStr)
{
    d->formatString = iFormatStr;
    d->placeholders = TLengthFormat::fields(iFormatStr, true);
}

QString TLengthToleranceLabel::formatString() const { return d->formatString; }

void TLengthToleranceLabel::setBaseValueEntry(TLengthValueEntry *iEntry)
{
    d->base.follow(iEntry, this, &TLengthToleranceLabel::onValueEntryChanged);
}

TLengthValueEntry *TLengthToleranceLabel::baseValueEntry() const { return TScriptOwnership::kept(d->base.entry); }

void TLengthToleranceLabel::setMinTolValueEntry(TLengthValueEntry *iEntry)
{
    d->minTol.follow(iEntry, this, &TLengthToleranceLabel::onValueEntryChanged);
}

TLengthValueEntry *TLengthToleranceLabel::minTolValueEntry() const { return TScriptOwnership::kept(d->minTol.entry); }

void TLengthToleranceLabel::setMaxTolValueEntry(TLengthValueEntry *iEntry)
{
    d->maxTol.follow(iEntry, this, &TLengthToleranceLabel::onValueEntryChanged);
}

TLengthValueEntry *TLengthToleranceLabel::maxTolValueEntry() const { return TScriptOwnership::kept(d->maxTol.entry); }

void TLengthToleranceLabel::setAttr(const QString &iKey, const QVariant &iData)
{
    const QVariant plain = TScriptValue::toPlain(iData);
    // If _setData leads to the label being destroyed, the guard is null and the label's own keys
    // are skipped.
    QPointer<TLengthToleranceLabel> guard(this);
    _setData(this, iKey, plain);
    if (guard)
        TLengthFormat::setOwnKey(this, iKey, plain);
}

QVariant TLengthToleranceLabel::getAttr(const QString &iKey, const QVariant &iOptions)
{
    // An own key of the label wins; an invalid result means the key is not one, and the generic
    // data answers instead.
    const QVariant own = TLengthFormat::ownKey(this, iKey);
    return own.isValid() ? own : _getData(this, iKey, iOptions);
}

QVariant TLengthToleranceLabel::getAttr(const QString &iKey) { return getAttr(iKey, QVariant()); }

QVariant TLengthToleranceLabel::getAttr() { return getAttr(QStringLiteral("value"), QVariant()); }

void TLengthToleranceLabel::onValueEntryChanged()
{
    // The text stays as it was until all three entries are given.
    if (!d->base.entry || !d->minTol.entry || !d->maxTol.entry)
        return;
    QString text = d->formatString;
    for (auto it = d->placeholders.cbegin(); it != d->placeholders.cend(); ++it)
        text = TLengthFormat::substitute(text, it.key(), d->replacement(it.key(), it.value().toMap()));
    TLengthFormat::show(this, text);
}
