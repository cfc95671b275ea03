/*
 * A check box that scripts drive through string keys, with an optional badge label pinned inside
 * its right edge. setAttr() stores every key through _setData() first, then maps "value",
 * "tristate" and "text" onto the box; intValue() and setIntValue() use their own numbering
 * instead. tipLabel() builds the badge on first use, and the tip setters store text, colours and
 * font size and then call restyle(). restyle() styles the badge and reserves the badge's width as
 * the box's right margin, so the box's text stops where the badge begins.
 */
#include "tcheckbox.h"
#include "tcheckbox_p.h"

#include "tscriptownership_p.h"
#include "ttheme.h"

#include <QHBoxLayout>
#include <QLabel>

// Does nothing until tipLabel() has made the label. Colour and font-size setters called before
// that only store their values, and the restyle() inside the first tipLabel() call applies them.
void TCheckBoxPrivate::restyle()
{
    Q_Q(TCheckBox);
    if (!tipLabel)
        return;
    const QString sheet = QStringLiteral("padding-left:2px; padding-right:2px; background-color:%1; color:%2; "
                                         "font-size:%3px")
                                  .arg(TTheme::html2StyleSheetColor(tipBgColor),
                                       TTheme::html2StyleSheetColor(tipFgColor), QString::number(tipFontSize));
    tipLabel->setStyleSheet(sheet);
    // The label is measured with its final padding and font before the radius is derived from its
    // height. For example, a label 20px high gets a border-radius of 10.
    tipLabel->adjustSize();
    // Half the height as radius rounds the badge into a pill.
    tipLabel->setStyleSheet(QStringLiteral("%1;border-radius:%2;").arg(sheet).arg(tipLabel->height() / 2));
    // This replaces the box's whole style sheet. The right margin equals the badge width, so the
    // check box's text ends where the badge starts.
    q->setStyleSheet(QStringLiteral("QCheckBox{margin-right:%1px}").arg(tipLabel->width()));
}

TCheckBox::TCheckBox(QWidget *iParent)
    : QCheckBox(iParent)
    , TUiInterface()
    , d(new TCheckBoxPrivate(this))
{
    // Scripts reach the badge through tipLabel(): its type must be known to them.
    qRegisterMetaType<QLabel *>();
}

TCheckBox::TCheckBox(const QString &iText, QWidget *iParent)
    : TCheckBox(iParent)
{
    setText(iText);
}

TCheckBox::~TCheckBox() = default;

void TCheckBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    // The numbers match Qt::CheckState: 2 is Checked, 1 is PartiallyChecked and anything else is
    // Unchecked. getAttr() returns int(checkState()), so reading a key back gives the same number
    // that was written.
    if (iKey == QLatin1String("value")) {
        const int state = value.toInt();
        // An unchanged state returns before setCheckState(), so writing the current value sends no
        // state change. The key has already been stored at this point.
        if (state == getAttr(QStringLiteral("value")).toInt())
            return;
        if (state == 2)
            setCheckState(Qt::Checked);
        else if (state == 1)
            setCheckState(Qt::PartiallyChecked);
        else
            setCheckState(Qt::Unchecked);
    } else if (iKey == QLatin1String("tristate")) {
        // Only a real bool true enables tristate. An int 1 or the string "true" switches it off.
        setTristate(value.userType() == QMetaType::Bool && value.toBool());
    } else if (iKey == QLatin1String("text")) {
        setText(value.toString());
    }
}

QVariant TCheckBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return int(checkState());
    if (iKey == QLatin1String("tristate"))
        return isTristate();
    if (iKey == QLatin1String("text"))
        return text();
    return _getData(this, iKey, iOptions);
}

// This numbering differs from the "value" key. A partially checked box reads -1 here but 1 through
// getAttr("value").
int TCheckBox::intValue() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return -1;
    default:
        return 0;
    }
}

void TCheckBox::setIntValue(int iValueInt)
{
    // Any number other than 1 or -1 unchecks the box, including 2, which "value" treats as
    // checked.
    if (iValueInt == 1)
        setCheckState(Qt::Checked);
    else if (iValueInt == -1)
        setCheckState(Qt::PartiallyChecked);
    else
        setCheckState(Qt::Unchecked);
}

void TCheckBox::setTipText(const QString &iText)
{
    // A non-empty text creates the badge on demand. An empty text never creates one and only
    // clears and hides an existing badge.
    if (!iText.isEmpty()) {
        tipLabel()->setText(iText);
        // restyle() runs before show(), so the badge appears at its final size and the margin is
        // already reserved.
        d->restyle();
        d->tipLabel->show();
    } else if (d->tipLabel) {
        d->tipLabel->setText(QString());
        d->tipLabel->hide();
        // Restyling after the text is cleared re-measures the now-empty label and the margin taken
        // from its width.
        d->restyle();
    }
}

QString TCheckBox::tipText() const { return d->tipLabel ? d->tipLabel->text() : QString(); }

void TCheckBox::setTipFontSize(int iFontSize)
{
    d->tipFontSize = iFontSize;
    d->restyle();
}

int TCheckBox::tipFontSize() const { return d->tipFontSize; }

void TCheckBox::setTipBgColor(const QString &iColor)
{
    d->tipBgColor = iColor;
    d->restyle();
}

QString TCheckBox::tipBgColor() const { return d->tipBgColor; }

void TCheckBox::setTipFgColor(const QString &iColor)
{
    d->tipFgColor = iColor;
    d->restyle();
}

QString TCheckBox::tipFgColor() const { return d->tipFgColor; }

QLabel *TCheckBox::tipLabel()
{
    if (d->tipLabel)
        return TScriptOwnership::kept(d->tipLabel);
    // The layout is made once, on the check box itself. The leading stretch pushes the badge to
    // the right edge, and the margins of 1 keep it just inside the frame.
    if (!d->tipLayout) {
        d->tipLayout = new QHBoxLayout(this);
        d->tipLayout->setContentsMargins(1, 1, 1, 1);
        d->tipLayout->setSpacing(0);
        d->tipLayout->addStretch(1);
    }
    d->tipLabel = new QLabel(this);
    d->tipLayout->addWidget(d->tipLabel, 0, Qt::AlignVCenter);
    d->restyle();
    return TScriptOwnership::kept(d->tipLabel);
}
