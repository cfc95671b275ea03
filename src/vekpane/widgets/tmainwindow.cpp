/*
 * A main window for scripts that deletes itself when closed and logs its creation and destruction.
 * get() and set() handle the key "window_modify_changed" themselves and pass every other key to
 * TuiAbstract. A frameless title bar is created only when needed and only while the has-title-bar
 * flag is set. The event hooks keep the window within its size bound on resize, show and layout
 * requests, and pass native messages to the chrome code before Qt's own handling.
 */
#include "tmainwindow.h"
#include "tmainwindow_p.h"

#include "tcontrolsupport_p.h"
#include "tlayoutattrs_p.h"
#include "tscriptvalue.h"
#include "tuicommonattrs_p.h"
#include "twindowchrome_p.h"

#include <QEvent>

TMainWindow::TMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , d(new TMainWindowPrivate(this))
{
    // Closing the window destroys the object, so no other code may use it after close.
    setAttribute(Qt::WA_DeleteOnClose);
    VEK_LOG(QStringLiteral("new mainwindow 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

TMainWindow::~TMainWindow()
{
    VEK_LOG(QStringLiteral("destroy mainwindow 0x%1").arg(TControlSupport::address(this)), "debug", 5);
}

void TMainWindow::set(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    if (iKey == QLatin1String("window_modify_changed"))
        setWindowModified(value.toBool());
    else
        TuiAbstract::set(iKey, value);
}

QVariant TMainWindow::get(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("window_modify_changed"))
        return isWindowModified();
    return TuiAbstract::get(iKey, iOptions);
}

void TMainWindow::setBodyWidget(QObject *iBodyWgt)
{
    // A non-widget, or a body that fails the placement check, leaves the central widget unchanged.
    if (iBodyWgt && iBodyWgt->isWidgetType()
        && TLayoutAttrs::checkPlacement("TMainWindow::setBodyWidget", this, iBodyWgt))
        setCentralWidget(static_cast<QWidget *>(iBodyWgt));
}

void TMainWindow::show()
{
    // The default title bar is built only on the first show() of a top-level window that wants a
    // bar, before the window appears.
    if (isWindow() && d->hasTitleBar && !d->titleBar)
        windowTitleBar()->initDefaultLayout();
    QWidget::show();
}

void TMainWindow::setWindowModified(bool iBol)
{
    const bool old = isWindowModified();
    QWidget::setWindowModified(iBol);
    // The signal is emitted only on a real change; setting true on a window that is already
    // modified sends nothing.
    if (old != iBol)
        Q_EMIT signal(QStringLiteral("window_modify_changed"), QVariant(iBol), TControlSupport::address(this));
}

// Only the flag changes. An existing bar is kept, but windowTitleBar() returns nullptr while the
// flag is off.
void TMainWindow::setHasWindowTitleBar(bool iHas) { d->hasTitleBar = iHas; }

TFramelessWindowBar *TMainWindow::windowTitleBar()
{
    if (!d->hasTitleBar)
        return nullptr;
    if (!d->titleBar) {
        // The bar is created on first request, and setHostWindow() ties it to this window.
        d->titleBar = new TFramelessWindowBar(this);
        d->titleBar->setHostWindow(this);
    }
    return d->titleBar;
}

void TMainWindow::setWindowTitleBar(TFramelessWindowBar *iBar) { TWindowChrome::replaceBar(this, d->titleBar, iBar); }

bool TMainWindow::event(QEvent *iEvent)
{
    // Docks, bars and the body add up, and scripts may also write Qt's own
    // size properties: whatever the sum, the window stays within the bound
    // before its backing store is sized to it.
    if (iEvent->type() == QEvent::Resize || iEvent->type() == QEvent::Show || iEvent->type() == QEvent::LayoutRequest)
        TUiCommonAttrs::boundWindow(this);
    // Room for the bar is reserved after the size has been bounded, and only on resize and show.
    if (iEvent->type() == QEvent::Resize || iEvent->type() == QEvent::Show)
        TWindowChrome::reserveRoom(this, d->titleBar, false);
    return QMainWindow::event(iEvent);
}

bool TMainWindow::nativeEvent(const QByteArray &iEventType, void *iMessage, long *iResult)
{
    // The chrome code sees each native message first; when it reports the message handled, Qt's
    // own handling is skipped.
    if (TWindowChrome::nativeMessage(d->titleBar, iMessage, iResult))
        return true;
    return QWidget::nativeEvent(iEventType, iMessage, iResult);
}
