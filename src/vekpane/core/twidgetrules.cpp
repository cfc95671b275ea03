#include "twidgetrules_p.h"

#include "timagebudget.h"
#include "tlogger.h"
#include "tuicommonattrs_p.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

namespace {

// Any host linking the library gets the rules with its application, and a
// plug-in loading the library into a running application gets them at once.
void installRules() { TWidgetRules::install(); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installRules)

void TWidgetRules::install()
{
    QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, &TWidgetRules::install, Qt::QueuedConnection);
        return;
    }
    if (app->findChild<TWidgetRules *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new TWidgetRules(app));
}

bool TWidgetRules::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    // The same moments as the main window's own check: before a shown
    // window's backing store is sized, and after every change of size. A
    // grab sends a hidden widget's pending resize before it sizes the image,
    // so no grab is larger either.
    const QEvent::Type type = iEvent->type();
    if ((type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) && iWatched->isWidgetType())
        boundSize(static_cast<QWidget *>(iWatched));
    else if ((type == QEvent::Polish || type == QEvent::StyleChange) && iWatched->isWidgetType())
        vetStyleSheets(static_cast<QWidget *>(iWatched));
    return false;
}

void TWidgetRules::boundSize(QWidget *iWidget)
{
    if (!mBounding.contains(iWidget)) {
        mBounding.insert(iWidget);
        TUiCommonAttrs::boundWidget(iWidget);
        mBounding.remove(iWidget);
        return;
    }
    // Sized past the bound again while it was being cut back: whoever
    // handles its resize insists (a scroll area sizes the widget it scrolls
    // to what the widget's layout needs). Cutting it back once more would
    // only start the same again, without end; a maximum is what every such
    // party keeps to.
    const int most = TUiCommonAttrs::MaxPixels;
    if (iWidget->width() <= most && iWidget->height() <= most)
        return;
    VEK_LOG(QStringLiteral("%1: the widget is sized %2 x %3 pixels where it is placed, more than %4 on a side; "
                           "it is kept within %4")
                    .arg(QLatin1String(iWidget->metaObject()->className()))
                    .arg(iWidget->width())
                    .arg(iWidget->height())
                    .arg(most),
            "error", 0);
    iWidget->setMaximumSize(iWidget->maximumSize().boundedTo(QSize(most, most)));
}

void TWidgetRules::vetStyleSheets(QWidget *iWidget)
{
    // The rules of a widget come from its own sheet and from every parent's;
    // a child may be polished before its parent is.
    for (QWidget *widget = iWidget; widget; widget = widget->parentWidget()) {
        const QString sheet = widget->styleSheet();
        if (sheet.isEmpty() || mCleanSheets.contains(sheet))
            continue;
        const QString vetted = TImageBudget::vetStyleSheet(
                sheet, QStringLiteral("the style sheet of %1").arg(QLatin1String(widget->metaObject()->className())));
        if (vetted != sheet) {
            widget->setStyleSheet(vetted);
            continue;
        }
        if (mCleanSheets.size() >= 256)
            mCleanSheets.clear();
        mCleanSheets.insert(sheet);
    }
}
