/*
 * A collapsible section: a fixed-height title frame with an optional icon, a title, extra title
 * widgets and an expand indicator, above one body widget that is shown only while expanded.
 * setExpanded is the one place the state changes. It updates the frame's SS_EXPANDED property, the
 * indicator pixmap and the body's visibility, then emits toggled. A left release in the title band
 * toggles the state, through the toggle button when one is set, whose toggled signal then calls
 * setExpanded.
 */
#include "ttitleexpander.h"
#include "ttitleexpander_p.h"

#include "tlayoutattrs_p.h"
#include "tresource.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "ttheme.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// Releases within this many pixels of the upper edge hit the title band.
const int TitleBand = 25;

QPixmap iconPixmap(const QString &iName, const QSize &iSize)
{
    return TResource::instance()->icon(iName, QStringLiteral("button"), QStringLiteral("body")).pixmap(iSize);
}
} // namespace

// Picks one of two pixmaps rendered in advance. Each icon setter refreshes the indicator only when
// its pixmap is the one matching the current state.
void TTitleExpanderPrivate::showIndicator() { indicatorLabel->setPixmap(expanded ? expandedPixmap : collapsedPixmap); }

TTitleExpander::TTitleExpander(QWidget *iParent)
    : QFrame(iParent)
    , TUiInterface()
    , d(new TTitleExpanderPrivate(this))
{
    TTheme *theme = TTheme::instance();
    d->mainLayout = new QVBoxLayout(this);
    d->mainLayout->setContentsMargins(0, 0, 0, 0);
    d->mainLayout->setSpacing(2);

    d->titleFrame = new QFrame(this);
    d->titleFrame->setObjectName(QStringLiteral("TITLE_FRAME"));
    // Sizes go through the theme's dp(), so they scale with the theme.
    d->titleFrame->setFixedHeight(theme->dp(20));
    auto *frameLayout = new QHBoxLayout(d->titleFrame);
    frameLayout->setContentsMargins(0, 0, theme->dp(4), 0);

    // The nested row holds the icon, the title, the toggle button and added title widgets, left of
    // the indicator. Positions passed to setToggleButton and addTitleWidget index into this row,
    // where the icon is 0 and the title 1 at first.
    d->titleRow = new QHBoxLayout;
    d->titleRow->setContentsMargins(theme->dp(4), 0, 0, 0);
    d->titleRow->setSpacing(theme->dp(4));
    d->iconLabel = new QLabel(d->titleFrame);
    d->iconLabel->hide();
    d->titleLabel = new QLabel(d->titleFrame);
    d->titleLabel->setObjectName(QStringLiteral("TITLE_LABEL"));
    d->titleRow->addWidget(d->iconLabel);
    d->titleRow->addWidget(d->titleLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
    frameLayout->addLayout(d->titleRow, 1);

    d->indicatorLabel = new QLabel(d->titleFrame);
    frameLayout->addWidget(d->indicatorLabel, 0, Qt::AlignRight);
    d->mainLayout->addWidget(d->titleFrame);

    // Default indicator icons. The setter for the current state puts its pixmap on the indicator.
    setExpandedIcon(QStringLiteral("angle-down"));
    setCollapsedIcon(QStringLiteral("angle-left"));
}

TTitleExpander::~TTitleExpander() = default;

void TTitleExpander::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("icon"))
        setIcon(value.toString());
    else if (iKey == QLatin1String("text"))
        setText(value.toString());
    else if (iKey == QLatin1String("expanded"))
        setExpanded(value.toBool());
    else if (iKey == QLatin1String("expanded_icon"))
        setExpandedIcon(value.toString());
    else if (iKey == QLatin1String("collapsed_icon"))
        setCollapsedIcon(value.toString());

    // setGraphicsEffect() deletes the shadow it replaces.
    if (property("SS_TYPE").toString() == QLatin1String("RAISED"))
        setGraphicsEffect(TTheme::instance()->getShadowEffect(1, QStringLiteral("center")));
}

QVariant TTitleExpander::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("icon"))
        return d->iconName;
    if (iKey == QLatin1String("text"))
        return text();
    return _getData(this, iKey, iOptions);
}

QString TTitleExpander::icon() const { return d->iconName; }

void TTitleExpander::setIcon(const QString &iName)
{
    d->iconName = iName;
    // An empty name clears and hides the icon, so it takes no room in the row. The pixmap uses the
    // iconSize current now, so set the size first.
    d->iconLabel->setPixmap(iName.isEmpty() ? QPixmap() : iconPixmap(iName, d->iconSize));
    d->iconLabel->setVisible(!iName.isEmpty());
}

QSize TTitleExpander::iconSize() const { return d->iconSize; }

// Only later setIcon calls use the new size.
void TTitleExpander::setIconSize(const QSize &iSize) { d->iconSize = iSize; }

QString TTitleExpander::text() const { return d->titleLabel->text(); }

void TTitleExpander::setText(const QString &iText) { d->titleLabel->setText(iText); }

Qt::Alignment TTitleExpander::textAlignment() const { return d->titleLabel->alignment(); }

void TTitleExpander::setTextAlignment(Qt::Alignment iAlignment) { d->titleLabel->setAlignment(iAlignment); }

QString TTitleExpander::expandedIcon() const { return d->expandedIconName; }

void TTitleExpander::setExpandedIcon(const QString &iName)
{
    const int side = TTheme::instance()->dp(16);
    d->expandedIconName = iName;
    d->expandedPixmap = iconPixmap(iName, QSize(side, side));
    if (d->expanded)
        d->showIndicator();
}

QString TTitleExpander::collapsedIcon() const { return d->collapsedIconName; }

void TTitleExpander::setCollapsedIcon(const QString &iName)
{
    const int side = TTheme::instance()->dp(16);
    d->collapsedIconName = iName;
    d->collapsedPixmap = iconPixmap(iName, QSize(side, side));
    if (!d->expanded)
        d->showIndicator();
}

bool TTitleExpander::isExpanded() const { return d->expanded; }

void TTitleExpander::setExpanded(bool iExpanedBol)
{
    // Setting the current state again does nothing and emits no toggled signal.
    if (d->expanded == iExpanedBol)
        return;
    d->expanded = iExpanedBol;
    d->titleFrame->setProperty("SS_EXPANDED", iExpanedBol);
    // Re-applying the style sheet makes the theme's selectors see the new state.
    d->titleFrame->setStyleSheet(d->titleFrame->styleSheet());
    d->showIndicator();
    // Without a body, only the title reflects the state.
    if (d->body)
        d->body->setVisible(iExpanedBol);
    Q_EMIT toggled(iExpanedBol);
}

QAbstractButton *TTitleExpander::toggleButton() const { return TScriptOwnership::kept(d->toggleButton.data()); }

void TTitleExpander::setToggleButton(QAbstractButton *iButtonPtr, int iPositionInt)
{
    if (!TLayoutAttrs::checkPlacement("TTitleExpander::setToggleButton", this, iButtonPtr))
        return;
    // The old button stays in the row; only its signal is cut, so it no longer drives the state.
    if (d->toggleButton)
        disconnect(d->toggleButton.data(), &QAbstractButton::toggled, this, &TTitleExpander::setExpanded);
    d->toggleButton = iButtonPtr;
    if (iButtonPtr) {
        d->titleRow->insertWidget(iPositionInt, iButtonPtr, 0, Qt::AlignVCenter);
        connect(iButtonPtr, &QAbstractButton::toggled, this, &TTitleExpander::setExpanded);
        // From now on the button shows the state, so the indicator is hidden.
        d->indicatorLabel->hide();
    } else {
        d->indicatorLabel->show();
    }
}

QWidget *TTitleExpander::bodyWidget() const { return TScriptOwnership::kept(d->body.data()); }

void TTitleExpander::setBodyWidget(QWidget *iWidget)
{
    if (!TLayoutAttrs::checkPlacement("TTitleExpander::setBodyWidget", this, iWidget))
        return;
    d->body = iWidget;
    if (!iWidget)
        return;
    // The body takes the remaining height (stretch 1) and starts with the visibility of the
    // current state.
    d->mainLayout->addWidget(iWidget, 1);
    iWidget->setVisible(d->expanded);
}

QLabel *TTitleExpander::titleLabel() const { return TScriptOwnership::kept(d->titleLabel); }

void TTitleExpander::addTitleWidget(QWidget *iWidgetPtr, int iPositionInt, int iStretchInt, Qt::Alignment iAlign)
{
    // A null widget is ignored. Otherwise TLayoutAttrs checks the placement before the widget
    // enters the title row.
    if (iWidgetPtr && TLayoutAttrs::checkPlacement("TTitleExpander::addTitleWidget", this, iWidgetPtr))
        d->titleRow->insertWidget(iPositionInt, iWidgetPtr, iStretchInt, iAlign);
}

bool TTitleExpander::isCollapsible() const { return d->collapsible; }

void TTitleExpander::setCollapsible(bool iCollapsible)
{
    d->collapsible = iCollapsible;
    // The indicator follows this flag even when a toggle button had hidden it.
    d->indicatorLabel->setVisible(iCollapsible);
}

void TTitleExpander::mouseReleaseEvent(QMouseEvent *iEvent)
{
    // Only left releases within the top 25 pixels toggle, and only while collapsible. For example,
    // a release at y = 30 falls through to QFrame.
    if (d->collapsible && iEvent->button() == Qt::LeftButton && iEvent->pos().y() < TitleBand) {
        if (d->toggleButton)
            d->toggleButton->setChecked(!d->toggleButton->isChecked());
        else
            setExpanded(!d->expanded);
        iEvent->accept();
        return;
    }
    QFrame::mouseReleaseEvent(iEvent);
}
