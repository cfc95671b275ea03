/*
 * Runs a panel that collapses to a small arrow button at one side of its parent and expands again
 * when that button is clicked. Two buttons work as a pair: the collapse button sits on the panel
 * and the expand button on the parent, and relayout shows one or the other based on the expanded
 * flag and places it by side, offset and attached flags. No buttons exist until
 * setAccordionLocation is called with a valid side, and relayout does nothing before then.
 */
#include "taccordion.h"
#include "taccordion_p.h"

#include "tresource.h"
#include "tscriptownership_p.h"
#include "ttheme.h"
#include "ttoolbutton.h"

TToolButton *TAccordionPrivate::makeButton(QWidget *iParent)
{
    Q_Q(TAccordion);
    TTheme *theme = TTheme::instance();
    auto *button = new TToolButton(iParent);
    // Every handle button is 16 by 24 theme units, and a click on either one toggles the panel
    // through onHandBtnClicked.
    button->setFixedSize(theme->dp(16), theme->dp(24));
    button->setTuiStyle(QStringLiteral("button_style=icon type=flat"));
    button->setStyleSheet(QStringLiteral("padding:0px;"));
    QObject::connect(button, &QAbstractButton::clicked, q, &TAccordion::onHandBtnClicked);
    return button;
}

void TAccordionPrivate::relayout()
{
    Q_Q(TAccordion);
    if (!expandButton || !collapseButton)
        return;
    const int w = q->width();
    const int h = q->height();
    if (expanded) {
        q->show();
        expandButton->hide();
        collapseButton->show();
        if (collapseAttached) {
            const int bw = collapseButton->width();
            const int bh = collapseButton->height();
            QPoint at;
            switch (location) {
            case TAccordion::LeftSide:
                // The collapse button is placed in panel coordinates; on the left side it hugs the
                // panel's right edge, so a 200-wide panel with a 16-wide button and no offset puts
                // it at x 184.
                at = QPoint(w + collapseX - bw, collapseY);
                break;
            case TAccordion::RightSide:
                at = QPoint(collapseX, collapseY);
                break;
            case TAccordion::UpperSide:
                at = QPoint((w - bw) / 2 + collapseX, h + collapseY - bh);
                break;
            case TAccordion::LowerSide:
                // Mirrors the upper side: centred on the panel's upper edge.
                at = QPoint((w - bw) / 2 + collapseX, collapseY);
                break;
            }
            collapseButton->move(at);
        }
        collapseButton->raise();
        return;
    }
    // Collapsing needs a parent to place the expand button against; without one, the panel stays
    // as it is.
    QWidget *parent = q->parentWidget();
    if (!parent)
        return;
    q->hide();
    collapseButton->hide();
    expandButton->show();
    if (expandAttached) {
        const int pw = parent->width();
        const int ph = parent->height();
        const int bw = expandButton->width();
        const int bh = expandButton->height();
        QPoint at;
        switch (location) {
        case TAccordion::LeftSide:
            at = QPoint(expandX, expandY);
            break;
        case TAccordion::RightSide:
            // The expand button is placed in parent coordinates; on the right side with an
            // 800-wide parent and a 16-wide button it lands at x 784.
            at = QPoint(pw + expandX - bw, expandY);
            break;
        case TAccordion::UpperSide:
            at = QPoint((pw - bw) / 2 + expandX, expandY);
            break;
        case TAccordion::LowerSide:
            // Mirrors the upper side: centred on the parent's lower edge.
            at = QPoint((pw - bw) / 2 + expandX, ph + expandY - bh);
            break;
        }
        expandButton->move(at);
    }
    expandButton->raise();
}

TAccordion::TAccordion(QWidget *iParent)
    : QFrame(iParent)
    , TUiInterface()
    , d(new TAccordionPrivate(this))
{}

TAccordion::~TAccordion()
{
    // The expand button sits on the parent: it must not outlive the panel it brings back.
    if (d->expandButton && d->expandButton->parent() != this)
        delete d->expandButton.data();
}

TUI_WRAPPER_COMMON_KEYS_ONLY(TAccordion)

void TAccordion::setAccordionLocation(TAccordion::AccordionLocation iLocation)
{
    d->location = iLocation;
    // The location is stored before the range check, so an out-of-range value is kept, but no
    // buttons, icons or layout are made for it.
    if (int(iLocation) < LeftSide || int(iLocation) > LowerSide)
        return;
    // Without a parent the expand button stays on the panel rather than become a window of its own.
    if (!d->expandButton)
        d->expandButton = d->makeButton(parentWidget() ? parentWidget() : this);
    if (!d->collapseButton)
        d->collapseButton = d->makeButton(this);

    // One row per side, selected by the location's value: the first icon goes on the expand button
    // and the second on the collapse button.
    static const char *const arrows[4][2] = {{"angle-right", "angle-left"},
                                             {"angle-left", "angle-right"},
                                             {"angle-down", "angle-up"},
                                             {"angle-up", "angle-down"}};
    TResource *resource = TResource::instance();
    const QString button = QStringLiteral("button");
    const QString body = QStringLiteral("body");
    d->expandButton->setIcon(resource->icon(QLatin1String(arrows[iLocation][0]), button, body));
    d->collapseButton->setIcon(resource->icon(QLatin1String(arrows[iLocation][1]), button, body));
    d->relayout();
}

TAccordion::AccordionLocation TAccordion::accordionLocation() const { return d->location; }

void TAccordion::setExpandButtonOffset(int iXoffsetInt, int iYoffsetInt)
{
    // Offsets take effect only at the next relayout, on a resize, a toggle or a change of
    // location.
    d->expandX = iXoffsetInt;
    d->expandY = iYoffsetInt;
}

void TAccordion::setCollapseButtonOffset(int iXoffsetInt, int iYoffsetInt)
{
    d->collapseX = iXoffsetInt;
    d->collapseY = iYoffsetInt;
}

void TAccordion::setAnimationDuration(int iDurationInt) { d->animationDuration = iDurationInt; }

int TAccordion::animationDuration() const { return d->animationDuration; }

void TAccordion::setIsExpanded(bool iIsExpandedBol)
{
    d->expanded = iIsExpandedBol;
    d->relayout();
}

bool TAccordion::isExpanded() const { return d->expanded; }

QToolButton *TAccordion::expandButton() const { return TScriptOwnership::kept(d->expandButton.data()); }

QToolButton *TAccordion::collapseButton() const { return TScriptOwnership::kept(d->collapseButton.data()); }

// The stored flag is the inverse of the argument; a detached button is shown and hidden but never
// moved by relayout.
void TAccordion::setExpandButtonDetached(bool iDetachedBol) { d->expandAttached = !iDetachedBol; }

void TAccordion::setCollapseButtonDetached(bool iDetachedBol) { d->collapseAttached = !iDetachedBol; }

void TAccordion::resizeEvent(QResizeEvent *iEvent)
{
    // The buttons are placed again for the new panel size before the base class handles the event.
    d->relayout();
    QFrame::resizeEvent(iEvent);
}

void TAccordion::onHandBtnClicked()
{
    d->expanded = !d->expanded;
    d->relayout();
}
