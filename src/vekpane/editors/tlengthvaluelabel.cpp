/*
 * Shows one followed entry's value in a label through a format string. setFormatString stores the
 * string and parses its placeholders; setValueEntry ties the entry to onValueEntryChanged, which
 * converts the entry's current text into each placeholder's unit and number format and shows the
 * result. Attributes go first to _setData and then to the label's own keys, which getAttr asks
 * before the generic data.
 */
#include "tlengthvaluelabel.h"
#include "tlengthvaluelabel_p.h"

#include "tlengthunits_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"

TLengthValueLabel::TLengthValueLabel(QWidget *iParent)
    : QLabel(iParent)
    , d(new TLengthValueLabelPrivate(this))
{
    // Scripts hand the entries over by pointer.
    qRegisterMetaType<TLengthValueEntry *>();
}

TLengthValueLabel::~TLengthValueLabel() = default;

void TLengthValueLabel::setFormatString(const QString &iFormatStr)
{
    d->formatString = iFormatStr;
    // The label text is not rebuilt here; the new format shows at the next change of the entry.
    d->placeholders = TLengthFormat::fields(iFormatStr, false);
}

QString TLengthValueLabel::formatString() const { return d->formatString; }

void TLengthValueLabel::setValueEntry(TLengthValueEntry *iEntry)
{
    d->value.follow(iEntry, this, &TLengthValueLabel::onValueEntryChanged);
}

TLengthValueEntry *TLengthValueLabel::valueEntry() const { return TScriptOwnership::kept(d->value.entry); }

void TLengthValueLabel::setAttr(const QString &iKey, const QVariant &iData)
{
    const QVariant plain = TScriptValue::toPlain(iData);
    QPointer<TLengthValueLabel> guard(this);
    // If _setData leads to the label being destroyed, the guard is null and the label's own keys
    // are skipped.
    _setData(this, iKey, plain);
    if (guard)
        TLengthFormat::setOwnKey(this, iKey, plain);
}

QVariant TLengthValueLabel::getAttr(const QString &iKey, const QVariant &iOptions)
{
    const QVariant own = TLengthFormat::ownKey(this, iKey);
    return own.isValid() ? own : _getData(this, iKey, iOptions);
}

QVariant TLengthValueLabel::getAttr(const QString &iKey) { return getAttr(iKey, QVariant()); }

QVariant TLengthValueLabel::getAttr() { return getAttr(QStringLiteral("value"), QVariant()); }

void TLengthValueLabel::onValueEntryChanged()
{
    const TLengthValueEntry *entry = d->value.entry;
    // With no entry the label keeps its current text.
    if (!entry)
        return;
    // The text as it stands: a half-typed "0.1in" reads as 0 until editing finishes.
    const double value = entry->text().toDouble();
    const QString entryUnit = entry->units().toUpper();
    QString text = d->formatString;
    for (auto it = d->placeholders.cbegin(); it != d->placeholders.cend(); ++it) {
        const QVariantMap fields = it.value().toMap();
        const QString unit = fields.value(QStringLiteral("units")).toString();
        const int precision = fields.value(QStringLiteral("precision")).toInt();
        // A placeholder without a unit shows the value in the entry's own unit, unconverted.
        const double shown = unit.isEmpty() ? value : TLengthUnits::convert(value, entryUnit, unit);
        // A format character "f" gives fixed decimals; any other uses the rounded text with the
        // same precision.
        const QString number = fields.value(QStringLiteral("formatChar")).toString() == QLatin1String("f")
                                       ? QString::number(shown, 'f', TLengthUnits::usablePrecision(precision))
                                       : TLengthUnits::roundedText(shown, precision, precision);
        text = TLengthFormat::substitute(text, it.key(), number);
    }
    TLengthFormat::show(this, text);
}
