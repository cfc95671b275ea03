/*
 * A pane widget whose key forms of set() and get() pass straight to TuiAbstract. It logs its
 * creation and destruction at debug level, takes a layout only after a placement check, and
 * reports leaving focus as an editing_finished event.
 */
#include "vekpane.h"
#include "vekpane_p.h"

#include "tcontrolsupport_p.h"
#include "tlayoutattrs_p.h"

#include <QLayout>

VekPane::VekPane(QWidget *iParent)
    : QWidget(iParent)
    , d(new VekPanePrivate(this))
{
    VEK_LOG(QStringLiteral("new widget 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

VekPane::~VekPane() { VEK_LOG(QStringLiteral("destroy widget 0x%1").arg(TControlSupport::address(this)), "debug", 5); }

void VekPane::set(const QString &iKey, const QVariant &iValue) { TuiAbstract::set(iKey, iValue); }

QVariant VekPane::get(const QString &iKey, const QVariant &iOptions) { return TuiAbstract::get(iKey, iOptions); }

void VekPane::setLayout(QObject *iLayout)
{
    QLayout *layout = TLayoutAttrs::asLayout(iLayout);
    // An object that is not a layout, or one that fails the placement check, is ignored, and the
    // pane keeps its current layout.
    if (!layout || !TLayoutAttrs::checkPlacement("VekPane::setLayout", this, layout))
        return;
    QWidget::setLayout(layout);
}

void VekPane::focusOutEvent(QFocusEvent *iEvent)
{
    // The pane as a whole is one field of a form: leaving it ends its editing.
    Q_UNUSED(iEvent)
    TControlSupport::sendEvent(this, this, QStringLiteral("editing_finished"));
}
