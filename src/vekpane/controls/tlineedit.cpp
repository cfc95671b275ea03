/*
 * A line edit that scripts drive through set/get keys. The valid_mask text is parsed into a Qt
 * validator owned by the field. Widgets prepended or appended sit inside the field in a lazily
 * made horizontal layout, and the text margins widen to keep text clear of them. Mouse release and
 * focus-in reach QLineEdit only when sendEvent returns true. On editingFinished, a value_changed
 * event goes out when the text differs from the stored default, then editing_finished.
 */
#include "tlineedit.h"
#include "tlineedit_p.h"

#include "tcontrolsupport_p.h"
#include "tlayoutattrs_p.h"
#include "tscriptvalue.h"
#include "ttheme.h"
#include "tuihelper.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Sum of the widths the side widgets take from the text, each with its gap.
int sideWidth(const QList<QPointer<QWidget>> &iWidgets)
{
    int width = 0;
    // QPointer turns null once a widget is destroyed, so dead side widgets add nothing.
    for (const QPointer<QWidget> &widget : iWidgets) {
        if (!widget)
            continue;
        // Sizes the widget to its hint first, so width() measures what it will occupy.
        widget->adjustSize();
        // For example, two live 20-pixel widgets with dp(1) = 1 give 42.
        width += widget->width() + TTheme::instance()->dp(1);
    }
    return width;
}

QValidator *validatorForMask(const QString &iMaskStr, QObject *iParent)
{
    // Matches NAME(args). For example, "INT(0,100)" gives name INT and args "0,100". A string that
    // does not match leaves both empty and gives null.
    static const QRegularExpression grammar(QStringLiteral("^(\\w+)\\s*\\((.*)\\s*\\)$"));
    const QRegularExpressionMatch match = grammar.match(iMaskStr);
    const QString name = match.hasMatch() ? match.captured(1) : QString();
    const QString args = match.hasMatch() ? match.captured(2) : QString();
    // SkipEmptyParts drops empty pieces, so "INT(0,,100)" still gives two parts.
    const QStringList parts = args.split(QLatin1Char(','), Qt::SkipEmptyParts);

    if (name.compare(QLatin1String("INT"), Qt::CaseInsensitive) == 0) {
        auto *validator = new QIntValidator(iParent);
        // Any other part count keeps QIntValidator's default range. A part that fails toInt
        // becomes 0.
        if (parts.size() == 2)
            validator->setRange(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 10));
        return validator;
    }
    if (name.compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0) {
        auto *validator = new QDoubleValidator(iParent);
        // One part sets only the decimals, three parts set bottom, top and decimals, and any other
        // count leaves the defaults.
        if (parts.size() == 1) {
            validator->setDecimals(parts.at(0).toInt(nullptr, 10));
        } else if (parts.size() == 2) {
            // setRange() would also reset the decimals; two parts give only the bounds.
            validator->setBottom(parts.at(0).toDouble());
            validator->setTop(parts.at(1).toDouble());
        } else if (parts.size() == 3) {
            validator->setRange(parts.at(0).toDouble(), parts.at(1).toDouble(), parts.at(2).toInt(nullptr, 10));
        }
        return validator;
    }
    // REX takes the whole argument text as the pattern, commas included.
    if (name.compare(QLatin1String("REX"), Qt::CaseInsensitive) == 0)
        return new QRegularExpressionValidator(QRegularExpression(args), iParent);
    // An unknown name gives null, which leaves the field with no validator.
    return nullptr;
}

} // namespace

QHBoxLayout *TLineEditPrivate::sideLayout()
{
    Q_Q(TLineEdit);
    // Made on the first side widget. The stretch item keeps prepended widgets, inserted at 0 and
    // so to its left, apart from appended ones, added after it.
    if (!layout) {
        layout = new QHBoxLayout(q);
        const int margin = TTheme::instance()->dp(1);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->setSpacing(TTheme::instance()->dp(2));
        layout->addStretch(1);
    }
    return layout;
}

void TLineEditPrivate::updateTextMargins()
{
    Q_Q(TLineEdit);
    q->adjustSize();
    // The left margin covers the prepended widgets and the right margin the appended ones; the top
    // and bottom margins stay 0.
    q->setTextMargins(sideWidth(prependedWidgets), 0, sideWidth(appendedWidgets), 0);
}

TLineEdit::TLineEdit(QWidget *iParent)
    : QLineEdit(iParent)
    , d(new TLineEditPrivate(this))
{
    VEK_LOG(QStringLiteral("new lineedit 0x%1").arg(TControlSupport::address(this)), "debug", 5);
    // Feeds onEditFinished, which turns Qt's signal into script events.
    connect(this, &QLineEdit::editingFinished, this, &TLineEdit::onEditFinished);
}

TLineEdit::~TLineEdit()
{
    VEK_LOG(QStringLiteral("destroy lineedit 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

void TLineEdit::set(const QString &iKey, const QVariant &iValue)
{
    // A refused value (too deep or large, holding a Symbol) leaves the key
    // as it was.
    QVariant value;
    // Plain conversion runs before any key is matched, so one refused value aborts the whole call.
    if (!TScriptValue::argumentToPlain(iValue, &value))
        return;
    if (iKey == QLatin1String("value")) {
        // Doubles keep 6 significant digits: 3.14159265 shows as 3.14159.
        setText(value.userType() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 6) : value.toString());
    } else if (iKey == QLatin1String("valid_mask")) {
        setValidMask(value.toString());
    } else if (iKey == QLatin1String("echo_mode")) {
        setEchoMode(TuiHelper::str2echoMode(value.toString()));
    } else if (iKey == QLatin1String("readonly")) {
        setReadOnly(value.toBool());
    } else if (iKey == QLatin1String("placeholder_text")) {
        setPlaceholderText(value.toString());
    } else {
        TuiAbstract::set(iKey, value);
    }
}

QVariant TLineEdit::get(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return text();
    if (iKey == QLatin1String("valid_mask"))
        return validMask();
    if (iKey == QLatin1String("echo_mode"))
        return TuiHelper::echoMode2str(echoMode());
    if (iKey == QLatin1String("readonly"))
        return isReadOnly();
    if (iKey == QLatin1String("placeholder_text"))
        return placeholderText();
    return TuiAbstract::get(iKey, iOptions);
}

QString TLineEdit::validMask() const { return d->validMask; }

void TLineEdit::setValidMask(const QString &iMaskStr)
{
    // Stored before the validator is built, so validMask returns the text even when it yields no
    // validator.
    d->validMask = iMaskStr;
    // Only a validator made here is ours to delete; one set through
    // QLineEdit::setValidator() may be shared with other fields.
    const QValidator *old = validator();
    // Cleared first so the field never holds a pointer to the validator about to be deleted.
    setValidator(nullptr);
    if (old && old->parent() == this)
        delete old;
    setValidator(validatorForMask(iMaskStr, this));
}

void TLineEdit::prependWidget(QWidget *iWgt)
{
    // Refuses the line edit itself or any of its ancestors as a side widget.
    if (!iWgt || !TLayoutAttrs::checkPlacement("TLineEdit::prependWidget", this, iWgt))
        return;
    d->prependedWidgets.append(iWgt);
    // Inserting at 0 puts each new prepended widget left of the earlier ones.
    d->sideLayout()->insertWidget(0, iWgt, 0, Qt::AlignVCenter);
    d->updateTextMargins();
}

void TLineEdit::appendWidget(QWidget *iWgt)
{
    if (!iWgt || !TLayoutAttrs::checkPlacement("TLineEdit::appendWidget", this, iWgt))
        return;
    d->appendedWidgets.append(iWgt);
    d->sideLayout()->addWidget(iWgt, 0, Qt::AlignVCenter);
    d->updateTextMargins();
}

void TLineEdit::mouseReleaseEvent(QMouseEvent *iEvent)
{
    // A false answer from sendEvent keeps QLineEdit's default handling from running.
    if (TControlSupport::sendEvent(this, this, QStringLiteral("clicked")))
        QLineEdit::mouseReleaseEvent(iEvent);
}

void TLineEdit::focusInEvent(QFocusEvent *iEvent)
{
    if (TControlSupport::sendEvent(this, this, QStringLiteral("focus_in")))
        QLineEdit::focusInEvent(iEvent);
}

void TLineEdit::onEditFinished()
{
    // The stored value is compared as a string; an invalid one always counts as a change.
    const QVariant oldValue = getDefault(QStringLiteral("value"));
    const QString newValue = text();
    if (!oldValue.isValid() || oldValue.toString() != newValue) {
        const QVariantMap change {{QStringLiteral("old"), oldValue}, {QStringLiteral("new"), newValue}};
        // When the value_changed handler answers false, editing_finished is not sent.
        if (!TControlSupport::sendEvent(this, this, QStringLiteral("value_changed"), change))
            return;
    }
    TControlSupport::sendEvent(this, this, QStringLiteral("editing_finished"));
}
