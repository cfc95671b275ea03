/*
 * A title bar that shows an icon and a text side by side, with a search entry added on demand.
 * Scripts set the text, the icon size and the icon name through setAttr, which stores every key
 * with _setData and applies only values of the expected type. The icon pixmap is rendered at the
 * width and height current when setIconFile runs, so the size must be set before the icon. The
 * search entry is created on the first request and then becomes the focus proxy.
 */
#include "ttitlebox.h"
#include "ttitlebox_p.h"

#include "tresource.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "tsearchentry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {
bool isInteger(const QVariant &iValue)
{
    // Only a signed or unsigned int counts, so a double such as 24.0 is rejected even though it
    // would convert.
    return iValue.userType() == QMetaType::Int || iValue.userType() == QMetaType::UInt;
}
} // namespace

TTitleBox::TTitleBox(QWidget *iParent)
    : QWidget(iParent)
    , TUiInterface()
    , d(new TTitleBoxPrivate(this))
{
    d->iconLabel = new QLabel(this);
    d->textLabel = new QLabel(this);
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(5, 5, 5, 5);
    // The icon keeps its own size and stays centred. The text label takes the remaining width
    // (stretch 1) and is left-aligned.
    d->layout->addWidget(d->iconLabel, 0, Qt::AlignCenter);
    d->layout->addWidget(d->textLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

TTitleBox::~TTitleBox() = default;

void TTitleBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        if (value.userType() == QMetaType::QString)
            setText(value.toString());
    } else if (iKey == QLatin1String("icon_height")) {
        if (isInteger(value))
            setIconHeight(value.toInt());
    } else if (iKey == QLatin1String("icon_width")) {
        if (isInteger(value))
            setIconWidth(value.toInt());
    } else if (iKey == QLatin1String("icon_str")) {
        if (value.userType() == QMetaType::QString) {
            setIconFile(value.toString());
            // The name is kept as a dynamic property because the label holds only the pixmap;
            // getAttr reads it back from there.
            setProperty("icon_str", value);
        }
    }
}

QVariant TTitleBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return text();
    if (iKey == QLatin1String("icon_height"))
        return d->iconHeight;
    if (iKey == QLatin1String("icon_width"))
        return d->iconWidth;
    if (iKey == QLatin1String("icon_str"))
        return property("icon_str");
    return _getData(this, iKey, iOptions);
}

int TTitleBox::iconWidth() const { return d->iconWidth; }

// Changing the size does not redraw an icon that is already shown; the new size applies at the
// next setIconFile.
void TTitleBox::setIconWidth(int iWidthInt) { d->iconWidth = iWidthInt; }

int TTitleBox::iconHeight() const { return d->iconHeight; }

void TTitleBox::setIconHeight(int iHeightInt) { d->iconHeight = iHeightInt; }

QString TTitleBox::text() const { return d->textLabel->text(); }

void TTitleBox::setText(const QString &iTextStr) { d->textLabel->setText(iTextStr); }

void TTitleBox::setIconFile(const QString &iFileStr)
{
    const QIcon icon = TResource::instance()->icon(iFileStr, QStringLiteral("button"), QStringLiteral("body"));
    d->iconLabel->setPixmap(icon.pixmap(d->iconWidth, d->iconHeight));
}

TSearchEntry *TTitleBox::searchEntry()
{
    // The entry is created once, and later calls return the same entry. It is added at the end of
    // the row, after the text label, and takes keyboard focus given to the title box.
    if (!d->searchEntry) {
        d->searchEntry = new TSearchEntry(this);
        d->layout->addWidget(d->searchEntry);
        setFocusProxy(d->searchEntry);
    }
    return TScriptOwnership::kept(d->searchEntry);
}

void TTitleBox::paintEvent(QPaintEvent *iEvent)
{
    Q_UNUSED(iEvent)
    // A plain QWidget subclass ignores its style-sheet background unless it draws it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
