/*
 * Runs a full-screen screen capture: the screen is frozen into a pixmap, dimmed, and the window
 * under the cursor is offered as a suggested region until the user drags or clicks a rectangle.
 * Once a region is chosen, a toolbar lets shapes be drawn on a canvas laid over it, and the result
 * is copied to the clipboard, emitted, or saved to a file. The private part holds the shared state
 * (the frozen screen, the suggested and chosen rectangles, the labels stacked over the widget and
 * the current ShotState). Calls must follow a fixed order: construct, then getReadyToShot, which
 * moves from NotStarted to ChoosingRegion; a selection then moves to RegionSelected, and a return
 * goes back to choosing. The screen grabber and the window provider are static, so one setting
 * serves every capture widget.
 */
#include "tscreenshotwidget.h"
#include "tscreenshotwidget_p.h"

#include "pushpoint.h"
#include "returncommand.h"
#include "selectrect.h"
#include "tbasecolorwidget.h"
#include "timageeditwidget.h"
#include "timagesave_p.h"
#include "tmessagebox.h"
#include "tresource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWidgetAction>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Every toolbar and menu icon comes from the shared resource set with the same two style keys, so
// only the icon name varies between buttons.
QIcon toolIcon(const QString &iName)
{
    return TResource::instance()->icon(iName, QStringLiteral("button"), QStringLiteral("body"));
}

// A menu entry: centred text, or a sample line of the given width.
QLabel *createDefaultWgt(const QString &iType, const QString &iData, const QSize &iSize)
{
    auto *label = new QLabel;
    if (iType == QLatin1String("string")) {
        label->setText(iData);
        label->setAlignment(Qt::AlignCenter);
    } else if (iType == QLatin1String("line_width")) {
        // The sample line is drawn across the vertical middle of a transparent pixmap, using the
        // width given as text; a width of 4 gives a 4-pixel pen across a 112x20 image.
        QPixmap pixmap(iSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QPen pen;
        pen.setWidth(iData.toInt());
        painter.setPen(pen);
        painter.drawLine(0, iSize.height() / 2, iSize.width(), iSize.height() / 2);
        painter.end();
        label->setPixmap(pixmap);
    }
    label->setMinimumSize(iSize);
    label->setStyleSheet(QStringLiteral("QWidget:hover{background-color:blue;}QWidget{background-color:white;}"
                                        "QWidget:pressed{background-color:green;}"));
    return label;
}

// On this platform: the application's own visible top-level windows; the
// smallest one holding the point stands for the topmost, since the window
// system does not tell Qt the stacking order.
class TLocalWindowProvider : public TCaptureWindowProvider
{
public:
    // Fills both rectangles in screen coordinates and returns false when no window is found, in
    // which case the caller keeps its empty suggestion.
    bool windowAt(const QPoint &iScreenPos, QWidget *iExcluded, QRect *oFrame, QRect *oClient) const override
    {
#ifdef Q_OS_WIN
        // The capture covers the screen: make it see-through for the query.
        if (iExcluded)
            iExcluded->setWindowOpacity(0.0);
        POINT point = {iScreenPos.x(), iScreenPos.y()};
        HWND window = WindowFromPoint(point);
        if (iExcluded)
            iExcluded->setWindowOpacity(1.0);
        // The window rectangle's right and bottom edges are exclusive, so 1 is taken off each to
        // build an inclusive QRect from two corners.
        RECT outer;
        if (!window || !GetWindowRect(window, &outer))
            return false;
        RECT inner;
        // The client rectangle starts at 0,0 in the window's own coordinates; mapping the origin
        // to the screen gives its position on the screen.
        POINT origin = {0, 0};
        if (!GetClientRect(window, &inner) || !ClientToScreen(window, &origin))
            return false;
        *oFrame = QRect(QPoint(outer.left, outer.top), QPoint(outer.right - 1, outer.bottom - 1));
        *oClient = QRect(origin.x, origin.y, inner.right - inner.left, inner.bottom - inner.top);
        return true;
#else
        QWidget *best = nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            // The capture widget itself, hidden or minimized windows, and popups, tooltips and the
            // desktop are never suggested.
            if (window == iExcluded || !window->isVisible() || window->isMinimized())
                continue;
            const Qt::WindowType type = window->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
                continue;
            if (!window->frameGeometry().contains(iScreenPos))
                continue;
            // The area is computed in 64 bits so that large frames cannot overflow; given an
            // 800x600 window (480000) and a 400x300 dialog (120000) both under the cursor, the
            // dialog wins.
            const qint64 area = qint64(window->frameGeometry().width()) * window->frameGeometry().height();
            if (!best || area < qint64(best->frameGeometry().width()) * best->frameGeometry().height())
                best = window;
        }
        if (!best)
            return false;
        *oFrame = best->frameGeometry();
        *oClient = QRect(best->mapToGlobal(QPoint(0, 0)), best->size());
        return true;
#endif
    }
};

QPixmap grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 with sizes of -1 grabs the whole primary screen; with no screen the result is a
    // null pixmap, and the later steps then show nothing.
    return screen ? screen->grabWindow(0, 0, 0, -1, -1) : QPixmap();
}

} // namespace

TCaptureWindowProvider::~TCaptureWindowProvider() = default;

// Both hooks are shared by all instances; an empty grabber selects the primary screen, and an
// empty provider is replaced lazily by windowProvider.
TScreenShotWidget::ScreenGrabber TScreenShotWidgetPrivate::grabber;
std::shared_ptr<TCaptureWindowProvider> TScreenShotWidgetPrivate::provider;

void TScreenShotWidgetPrivate::buildToolWidget()
{
    Q_Q(TScreenShotWidget);
    // The canvas must already exist: its undo stack supplies the undo and redo actions below,
    // which is why the constructor creates it first.
    toolWidget = new QWidget(q);
    toolWidget->setCursor(Qt::ArrowCursor);
    toolWidget->setAutoFillBackground(true);
    QPalette palette = toolWidget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QColor(QStringLiteral("#E1E1E5")));
    toolWidget->setPalette(palette);
    auto *layout = new QHBoxLayout(toolWidget);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *toolBar = new QToolBar(toolWidget);
    toolBar->setProperty("SS", QString());
    toolBar->setStyleSheet(QStringLiteral(".Q{background-color:white}"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolBar);

    const QString noIndicator = QStringLiteral("QToolButton::menu-indicator {image: none}");
    colorButton = new QToolButton(toolBar);
    colorButton->setIcon(toolIcon(QStringLiteral("square-filled.black")));
    colorButton->setToolTip(TScreenShotWidget::tr("Color"));
    colorButton->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_CO_BTN"));
    colorButton->setStyleSheet(noIndicator);
    colorButton->setPopupMode(QToolButton::InstantPopup);
    colorMenu = buildColorMenu();
    colorButton->setMenu(colorMenu);
    toolBar->addWidget(colorButton);

    fontSizeButton = new QToolButton(toolBar);
    fontSizeButton->setIcon(toolIcon(QStringLiteral("text-height")));
    fontSizeButton->setToolTip(TScreenShotWidget::tr("Font Size"));
    fontSizeButton->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_FS_BTN"));
    fontSizeButton->setStyleSheet(noIndicator);
    fontSizeButton->setPopupMode(QToolButton::InstantPopup);
    fontSizeMenu = new QMenu(fontSizeButton);
    auto *sizeBox = new QComboBox;
    sizeBox->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_FS_BOX"));
    sizeBox->setEditable(true);
    sizeBox->setMinimumSize(112, 20);
    for (int size : QFontDatabase::standardSizes())
        sizeBox->addItem(QString::number(size));
    // Starts at size 12 when the standard list has it; otherwise findText gives -1 and the box
    // starts with no selection.
    sizeBox->setCurrentIndex(sizeBox->findText(QStringLiteral("12")));
    // Connected after the first choice, so the canvas keeps its default font
    // until the user picks a size.
    QObject::connect(sizeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), q,
                     [q, sizeBox](int iIndex) { q->textSizeChanged(sizeBox->itemText(iIndex)); });
    auto *sizeAction = new QWidgetAction(fontSizeMenu);
    sizeAction->setDefaultWidget(sizeBox);
    fontSizeMenu->addAction(sizeAction);
    fontSizeButton->setMenu(fontSizeMenu);
    toolBar->addWidget(fontSizeButton);

    struct Tool
    {
        const char *icon;
        const char *tip;
        const char *name;
    };
    // The order of this table matters: addShape maps each button's object name to a shape type
    // index 0 to 6 in this same order.
    static const Tool tools[] = {
            {"rectangular", QT_TRANSLATE_NOOP("TScreenShotWidget", "Rect"), "TSCREENSHOTWIDGET_RE_BTN"},
            {"oval", QT_TRANSLATE_NOOP("TScreenShotWidget", "Ellipse"), "TSCREENSHOTWIDGET_EL_BTN"},
            {"triangle", QT_TRANSLATE_NOOP("TScreenShotWidget", "Triangle"), "TSCREENSHOTWIDGET_TR_BTN"},
            {"arrow-upright", QT_TRANSLATE_NOOP("TScreenShotWidget", "Arrows"), "TSCREENSHOTWIDGET_AR_BTN"},
            {"pencil", QT_TRANSLATE_NOOP("TScreenShotWidget", "Line"), "TSCREENSHOTWIDGET_LI_BTN"},
            {"highlighter", QT_TRANSLATE_NOOP("TScreenShotWidget", "Light Line"), "TSCREENSHOTWIDGET_LL_BTN"},
            {"font", QT_TRANSLATE_NOOP("TScreenShotWidget", "Text"), "TSCREENSHOTWIDGET_TE_BTN"},
    };
    for (const Tool &tool : tools) {
        auto *action = new QAction(toolIcon(QLatin1String(tool.icon)), TScreenShotWidget::tr(tool.tip), toolBar);
        action->setToolTip(TScreenShotWidget::tr(tool.tip));
        action->setObjectName(QLatin1String(tool.name));
        // The actions are checkable but not in an action group; addShape keeps only one of them
        // checked by hand.
        action->setCheckable(true);
        QObject::connect(action, &QAction::triggered, q, &TScreenShotWidget::addShape);
        toolBar->addAction(action);
        toolActions.append(action);
    }

    QAction *undo = canvas->undoStack()->createUndoAction(toolBar, QString());
    undo->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_UNDO"));
    undo->setIcon(toolIcon(QStringLiteral("reply")));
    undo->setPriority(QAction::LowPriority);
    toolBar->addAction(undo);
    QAction *redo = canvas->undoStack()->createRedoAction(toolBar, QString());
    redo->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_REDO"));
    redo->setIcon(toolIcon(QStringLiteral("share")));
    redo->setPriority(QAction::LowPriority);
    toolBar->addAction(redo);

    auto *save = toolBar->addAction(toolIcon(QStringLiteral("save")), TScreenShotWidget::tr("Save"), q,
                                    &TScreenShotWidget::slotSave);
    save->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_SAVE"));
    save->setToolTip(TScreenShotWidget::tr("Save"));
    auto *exit = toolBar->addAction(toolIcon(QStringLiteral("close")), TScreenShotWidget::tr("Exit"), q,
                                    &TScreenShotWidget::slotClose);
    exit->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_EXIT"));
    exit->setToolTip(TScreenShotWidget::tr("Exit"));
    auto *finish = toolBar->addAction(toolIcon(QStringLiteral("check")), TScreenShotWidget::tr("Finish"), q,
                                      &TScreenShotWidget::slotOk);
    finish->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_FINISH"));
    finish->setToolTip(TScreenShotWidget::tr("Finish"));

    // Sized once from its contents and kept hidden until a region is chosen and placeToolWidget
    // shows it.
    toolWidget->resize(toolWidget->sizeHint());
    toolWidget->hide();
}

QMenu *TScreenShotWidgetPrivate::buildColorMenu()
{
    Q_Q(TScreenShotWidget);
    auto *menu = new QMenu(q);
    menu->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_CO_MENU"));
    // The widths 1, 2 and 4 are stored as the action data that setLineStyle reads back as the pen
    // width.
    for (int width : {1, 2, 4}) {
        auto *action = new QWidgetAction(menu);
        action->setCheckable(true);
        action->setData(width);
        action->setDefaultWidget(
                createDefaultWgt(QStringLiteral("line_width"), QString::number(width), QSize(112, 20)));
        QObject::connect(action, &QAction::triggered, q, &TScreenShotWidget::setLineStyle);
        menu->addAction(action);
    }
    auto *titleAction = new QWidgetAction(menu);
    auto *title = new QLabel(TScreenShotWidget::tr("Line Color"));
    title->setAlignment(Qt::AlignCenter);
    titleAction->setDefaultWidget(title);
    menu->addAction(titleAction);

    auto *swatchAction = new QWidgetAction(menu);
    auto *swatches = new TBaseColorWidget(menu);
    QObject::connect(swatches, &TBaseColorWidget::selectedColor, q,
                     QOverload<const QColor &>::of(&TScreenShotWidget::setLineColor));
    swatchAction->setDefaultWidget(swatches);
    menu->addAction(swatchAction);

    auto *otherAction = new QWidgetAction(menu);
    otherAction->setDefaultWidget(
            createDefaultWgt(QStringLiteral("string"), TScreenShotWidget::tr("Other Color"), QSize(112, 20)));
    // Only this entry opens the colour dialog; the swatches above hand their colour directly to
    // the other setLineColor overload.
    QObject::connect(otherAction, &QAction::triggered, q, QOverload<>::of(&TScreenShotWidget::setLineColor));
    menu->addAction(otherAction);
    return menu;
}

void TScreenShotWidgetPrivate::startChoosing()
{
    Q_Q(TScreenShotWidget);
    // A zero-size rectangle at -100,-100 marks "nothing suggested or chosen"; showSuggestion and
    // showChosenRect both ignore rectangles with no area.
    suggestedRect = QRect(QPoint(-100, -100), QSize(0, 0));
    chosenRect = suggestedRect;
    // The layers are sized from this widget: make it cover the screen now,
    // not when the window system gets round to it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        q->setGeometry(screen->geometry());
    q->setPixmap(screenPixmap);
    QPixmap dim(q->size());
    // Dark grey at half alpha dims the whole frozen screen; the region label later shows the
    // undimmed pixels of the chosen area above it.
    dim.fill(QColor(25, 25, 25, 127));
    overlayLabel->resize(q->size());
    overlayLabel->setPixmap(dim);
    overlayLabel->show();
    regionPixmap = QPixmap();
    regionExists = true;
    // Set to the same off-screen point so that the immediate update below sees a cursor move and
    // queries the window under it at once.
    lastCursorPos = QPoint(-100, -100);
    selectRect->reset();
    state = TScreenShotWidget::ChoosingRegion;
    q->showFullScreen();
    q->setCursor(Qt::CrossCursor);
    q->slotUpdateCusorWindowInfo();
    // From here the window under the cursor is polled every 300 ms until a region is chosen, which
    // stops the timer.
    cursorTimer->start();
}

void TScreenShotWidgetPrivate::showSuggestion(const QRect &iRect)
{
    // An empty rectangle, or no frozen screen, hides the suggestion instead of drawing a frame
    // with no area.
    if (iRect.width() <= 0 || iRect.height() <= 0 || screenPixmap.isNull()) {
        regionLabel->hide();
        return;
    }
    QPixmap copy = screenPixmap.copy(iRect);
    QPainter painter(&copy);
    painter.setPen(QPen(QBrush(Qt::yellow), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // The frame is drawn at width-1 and height-1 so that its right and bottom lines stay inside
    // the copied pixels.
    painter.drawRect(0, 0, iRect.width() - 1, iRect.height() - 1);
    painter.end();
    regionLabel->setPixmap(copy);
    regionLabel->resize(iRect.size());
    regionLabel->move(iRect.topLeft());
    regionLabel->show();
    regionLabel->raise();
    // The selection layer goes back above the label so that it keeps getting the mouse presses
    // that pick a region.
    selectRect->raise();
}

void TScreenShotWidgetPrivate::showChosenRect()
{
    if (chosenRect.width() <= 0 || chosenRect.height() <= 0 || screenPixmap.isNull())
        return;
    // regionPixmap keeps the plain pixels of the choice; annotatedRegion later draws the shapes
    // onto a copy of it.
    regionPixmap = screenPixmap.copy(chosenRect);
    regionLabel->setPixmap(regionPixmap);
    regionLabel->resize(chosenRect.size());
    regionLabel->move(chosenRect.topLeft());
    regionLabel->show();
    placeToolWidget(chosenRect);
}

void TScreenShotWidgetPrivate::placeToolWidget(const QRect &iRect)
{
    Q_Q(TScreenShotWidget);
    const int toolWidth = toolWidget->width();
    const int toolHeight = toolWidget->height();
    const int bottom = iRect.y() + iRect.height();
    int y;
    bool above = false;
    // Below the region when it fits, else above it, else overlapping its top; for example, a
    // region at y 900 with height 150 on a 1080-high screen and a 40-high toolbar goes above, at y
    // 860.
    if (bottom + toolHeight <= q->height()) {
        y = bottom;
    } else if (iRect.y() - toolHeight >= 0) {
        y = iRect.y() - toolHeight;
        above = true;
    } else {
        y = iRect.y();
    }
    // Right-aligned with the region when the region is wider than the toolbar, left-aligned
    // otherwise, then pulled back so it ends at the screen's right edge.
    int x = iRect.width() > toolWidth ? iRect.x() + iRect.width() - toolWidth : iRect.x();
    if (x + toolWidth > screenPixmap.width())
        x = screenPixmap.width() - toolWidth;
    // Leaves a 3-pixel gap from the region, moving up when the toolbar sits above it and down
    // otherwise; the y of 860 above becomes 857.
    y += above ? -3 : 3;
    toolWidget->move(x, y);
    toolWidget->show();
    toolWidget->raise();
}

QPixmap TScreenShotWidgetPrivate::annotatedRegion() const
{
    // Drawing on a copy leaves regionPixmap plain, so a later save or finish never draws shapes
    // twice.
    QPixmap copy = regionPixmap.copy();
    if (!copy.isNull())
        canvas->renderShapes(&copy);
    return copy;
}

void TScreenShotWidgetPrivate::setEditingAllowed(bool iAllowed)
{
    // The PushPoint flag is global to all captures; editingLocked records that this instance
    // turned it off, so the destructor and slotReturn can turn it back on.
    PushPoint::setEditingAllowed(iAllowed);
    editingLocked = !iAllowed;
}

TScreenShotWidget::TScreenShotWidget(QWidget *iParent)
    : QLabel(iParent)
    , d(new TScreenShotWidgetPrivate(this))
{
    // Shown full screen and then hidden at the end, so the child layers below are created against
    // its full-screen size; startChoosing sets the geometry again before each capture.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    showFullScreen();
    setAttribute(Qt::WA_DeleteOnClose);

    d->overlayLabel = new QLabel(this);
    d->overlayLabel->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_OVERLAY"));
    d->overlayLabel->resize(size());
    d->overlayLabel->show();
    d->regionLabel = new QLabel(this);
    d->regionLabel->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_REGION"));
    d->regionLabel->hide();

    d->cursorTimer = new QTimer(this);
    d->cursorTimer->setInterval(300);
    connect(d->cursorTimer, &QTimer::timeout, this, &TScreenShotWidget::slotUpdateCusorWindowInfo);

    d->selectRect = new SelectRect(this);
    // The selection layer's mouse events pass through eventFilter, which opens the context menu
    // and handles double clicks.
    d->selectRect->installEventFilter(this);
    connect(d->selectRect, &SelectRect::rectChanged, this, &TScreenShotWidget::slotRectChanged);
    connect(d->selectRect, &SelectRect::releaseWithoutMove, this, &TScreenShotWidget::slotAutoPixSelect);

    d->canvas = new TImageEditWidget(this);
    d->canvas->hide();
    // The stack starts with this command as its first entry; slotReturn clears the stack and
    // pushes the same kind of command again through addCommand.
    d->canvas->undoStack()->push(new ReturnCommand(this));

    d->buildToolWidget();
    hide();
    // Nothing is captured until getReadyToShot is called.
    d->state = NotStarted;
}

TScreenShotWidget::~TScreenShotWidget()
{
    d->cursorTimer->stop();
    // A capture closed with a drawing tool on must not leave every later
    // capture's handles frozen.
    if (d->editingLocked)
        PushPoint::setEditingAllowed(true);
    // The commands refer to this widget and its shapes: drop them first.
    d->canvas->undoStack()->clear();
}

void TScreenShotWidget::getReadyToShot()
{
    // The frozen screen is taken before the widget is shown, so the capture's own dim layer is not
    // in the image.
    d->screenPixmap = TScreenShotWidgetPrivate::grabber ? TScreenShotWidgetPrivate::grabber() : grabPrimaryScreen();
    d->startChoosing();
}

TScreenShotWidget::ShotState TScreenShotWidget::state() const { return d->state; }

QRect TScreenShotWidget::clipWindowRect(const QPoint &iCursor, const QRect &iFrame, const QRect &iClient,
                                        const QSize &iScreenSize)
{
    // The client counts as hit up to one pixel past its right and bottom edges; a valid client
    // that holds the cursor is preferred to the whole frame.
    const bool inClient = iCursor.x() >= iClient.left() && iCursor.x() <= iClient.left() + iClient.width()
                          && iCursor.y() >= iClient.top() && iCursor.y() <= iClient.top() + iClient.height();
    QRect rect = (iClient.isValid() && inClient) ? iClient : iFrame;
    int x = rect.x();
    int y = rect.y();
    int w = rect.width();
    int h = rect.height();
    // Clips to the screen; for example, a frame at -10,50 of size 300x200 on a 1920x1080 screen
    // becomes 0,50 of size 290x200.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > iScreenSize.width())
        w = iScreenSize.width() - x;
    if (y + h > iScreenSize.height())
        h = iScreenSize.height() - y;
    return QRect(x, y, w, h);
}

void TScreenShotWidget::setWindowProvider(const std::shared_ptr<TCaptureWindowProvider> &iProvider)
{
    TScreenShotWidgetPrivate::provider = iProvider;
}

std::shared_ptr<TCaptureWindowProvider> TScreenShotWidget::windowProvider()
{
    // A local provider is created on first use when none was set, and it is then kept for all
    // later calls.
    if (!TScreenShotWidgetPrivate::provider)
        TScreenShotWidgetPrivate::provider = std::make_shared<TLocalWindowProvider>();
    return TScreenShotWidgetPrivate::provider;
}

void TScreenShotWidget::setScreenGrabber(const ScreenGrabber &iGrabber)
{
    TScreenShotWidgetPrivate::grabber = iGrabber;
}

void TScreenShotWidget::slotRectChanged(const QRect &iRect)
{
    d->state = RegionSelected;
    d->cursorTimer->stop();
    // Normalizing turns a drag toward the upper left, which has a negative width or height, into
    // the same rectangle with positive size.
    d->chosenRect = iRect.normalized();
    d->showChosenRect();
}

void TScreenShotWidget::slotAutoPixSelect()
{
    d->state = RegionSelected;
    d->cursorTimer->stop();
    // A click without a drag takes the suggested window; if nothing was suggested, showChosenRect
    // shows nothing, although the state is still RegionSelected.
    d->chosenRect = d->suggestedRect.normalized();
    d->showChosenRect();
    // The selection layer gets the suggested rectangle so that its handles match the region that
    // was taken.
    d->selectRect->setRect(d->chosenRect);
}

void TScreenShotWidget::slotUpdateCusorWindowInfo()
{
    if (d->state != ChoosingRegion)
        return;
    const QPoint cursor = QCursor::pos();
    // Between timer ticks with no mouse movement, the window query is skipped.
    if (cursor == d->lastCursorPos)
        return;
    d->lastCursorPos = cursor;
    QRect frame;
    QRect client;
    QRect found = QRect(QPoint(-100, -100), QSize(0, 0));
    if (windowProvider()->windowAt(cursor, this, &frame, &client)) {
        // The provider speaks screen coordinates; the frozen screen starts at
        // this widget's origin.
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        found = clipWindowRect(cursor - origin, frame.translated(-origin), client.translated(-origin),
                               d->screenPixmap.size());
    }
    // The label is redrawn only when the rectangle under the cursor changes.
    if (found == d->suggestedRect)
        return;
    d->suggestedRect = found.normalized();
    d->showSuggestion(d->suggestedRect);
}

void TScreenShotWidget::addShape()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !d->canvas)
        return;
    // A checked tool lays the canvas exactly over the region label, so that shapes are placed in
    // region coordinates.
    if (action->isChecked()) {
        d->canvas->setMode(TImageEditWidget::CreateMode);
        d->canvas->resize(d->regionLabel->size());
        d->canvas->move(d->regionLabel->pos());
        // Only the first tool turned on shows the canvas and locks PushPoint editing; switching
        // between tools only changes the shape type.
        if (d->canvas->isHidden()) {
            d->canvas->show();
            d->canvas->raise();
            d->toolWidget->raise();
            d->setEditingAllowed(false);
        }
        for (QAction *tool : qAsConst(d->toolActions))
            tool->setChecked(false);
        action->setChecked(true);
        static const char *const names[]
                = {"TSCREENSHOTWIDGET_RE_BTN", "TSCREENSHOTWIDGET_EL_BTN", "TSCREENSHOTWIDGET_TR_BTN",
                   "TSCREENSHOTWIDGET_AR_BTN", "TSCREENSHOTWIDGET_LI_BTN", "TSCREENSHOTWIDGET_LL_BTN",
                   "TSCREENSHOTWIDGET_TE_BTN"};
        // The index of the matching name is the shape type; the count of 7 matches the tools table
        // in buildToolWidget.
        for (int type = 0; type < 7; ++type) {
            if (action->objectName() == QLatin1String(names[type]))
                d->canvas->setShapeType(type);
        }
    } else {
        // Unchecking the active tool resets the canvas mode and gives editing back, but the canvas
        // and its shapes stay shown.
        d->canvas->reset();
        d->setEditingAllowed(true);
    }
}

void TScreenShotWidget::setLineStyle()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QPen pen = d->canvas->pen();
    // The action data is the 1, 2 or 4 set in buildColorMenu.
    pen.setWidth(action->data().toInt());
    d->canvas->setPen(pen);
}

void TScreenShotWidget::setLineColor(const QColor &iColor)
{
    if (d->colorMenu)
        d->colorMenu->hide();
    d->lineColor = iColor;
    QPen pen = d->canvas->pen();
    pen.setColor(iColor);
    d->canvas->setPen(pen);
    // QColor::name gives "#rrggbb", so red asks for the icon "square-filled.#ff0000".
    d->colorButton->setIcon(toolIcon(QStringLiteral("square-filled.%1").arg(iColor.name())));
}

void TScreenShotWidget::setLineColor()
{
    const QColor color = QColorDialog::getColor(d->lineColor, this, tr("Select underline color"));
    d->lineColor = color;
    // The dialog returns an invalid colour when it is cancelled; the pen, icon and menu then stay
    // as they were.
    if (!color.isValid())
        return;
    QPen pen = d->canvas->pen();
    pen.setColor(color);
    d->canvas->setPen(pen);
    d->colorButton->setIcon(toolIcon(QStringLiteral("square-filled.%1").arg(color.name())));
    QMenu *old = d->colorMenu;
    // The menu is rebuilt and the old one deleted later rather than at once, since its actions may
    // still be in use while the dialog's result is handled.
    d->colorMenu = d->buildColorMenu();
    d->colorButton->setMenu(d->colorMenu);
    if (old)
        old->deleteLater();
}

void TScreenShotWidget::addCommand() { d->canvas->undoStack()->push(new ReturnCommand(this)); }

void TScreenShotWidget::textSizeChanged(const QString &iSizeStr)
{
    bool ok = false;
    // The box is editable, so typed text such as "abc" or "0" is ignored; a valid number becomes a
    // pixel size, not a point size.
    const int size = iSizeStr.toInt(&ok, 10);
    if (!ok || size <= 0)
        return;
    QFont font = d->canvas->font();
    font.setPixelSize(size);
    d->canvas->setFont(font);
}

void TScreenShotWidget::slotOk()
{
    // Hidden first, so the capture window is gone from the screen before the clipboard is set and
    // the result is emitted.
    hide();
    // Nothing chosen yet: there is no image to hand out, and the clipboard
    // keeps what it held.
    if (!d->regionExists || d->regionPixmap.isNull()) {
        close();
        return;
    }
    const QPixmap result = d->annotatedRegion();
    auto *mime = new QMimeData;
    // The clipboard gets the annotated image, the same pixmap that is emitted; close then deletes
    // the widget, since it is deleted on close.
    mime->setImageData(result.toImage());
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    Q_EMIT finished(result);
    close();
}

void TScreenShotWidget::slotSave()
{
    if (!d->regionExists || d->regionPixmap.isNull())
        return;
    const QPixmap result = d->annotatedRegion();
    QString filter;
    // The proposed name is the current time as digits from year to second, with no suffix.
    QString name = QFileDialog::getSaveFileName(this, tr("Save Image"),
                                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")),
                                                QStringLiteral("(*.jpg);;(*.png);;(*.bmp)"), &filter);
    if (name.isEmpty())
        return;
    // The proposed name has no suffix: take the one of the chosen filter, so
    // the format is known.
    if (QFileInfo(name).suffix().isEmpty()) {
        // For the filter "(*.png)" the text after "*." is "png)", and removing the bracket gives
        // "png"; with no filter text, jpg is used.
        const int star = filter.indexOf(QLatin1String("*."));
        const QString suffix = star >= 0 ? filter.mid(star + 2).remove(QLatin1Char(')')) : QStringLiteral("jpg");
        name += QLatin1Char('.') + suffix;
    }
    QString cause;
    // On failure the widget stays open with the region and its shapes, so the user can try another
    // name.
    if (!TImageSave::toFile(result.toImage(), name, &cause)) {
        TMessageBox::msgbox(this, tr("The image could not be saved to %1: %2").arg(name, cause), QString(),
                            QStringLiteral("Critical"), tr("Save Image"), {QStringLiteral("Ok")}, QString());
        return;
    }
    close();
}

void TScreenShotWidget::slotClose() { close(); }

void TScreenShotWidget::slotReturn()
{
    // Drops the chosen region and its annotations, then starts a new choice on the same frozen
    // screen; no new screenshot is taken.
    d->state = NotStarted;
    d->regionLabel->clear();
    d->regionLabel->hide();
    d->canvas->hide();
    d->canvas->undoStack()->clear();
    // The annotations belong to the region that is being dropped.
    d->canvas->clearShapes();
    d->canvas->reset();
    // Pushes the base command back after the stack was cleared, so the undo stack starts from the
    // same base entry the constructor gave it.
    QTimer::singleShot(1, this, &TScreenShotWidget::addCommand);
    clear();
    d->overlayLabel->clear();
    d->overlayLabel->hide();
    d->toolWidget->hide();
    d->colorButton->setChecked(false);
    for (QAction *tool : qAsConst(d->toolActions))
        tool->setChecked(false);
    // Editing is turned back on only if this capture had locked it, so a flag turned off elsewhere
    // is left alone.
    if (d->editingLocked)
        d->setEditingAllowed(true);
    d->regionPixmap = QPixmap();
    d->selectRect->clear();
    d->startChoosing();
}

bool TScreenShotWidget::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iWatched != d->selectRect)
        return QLabel::eventFilter(iWatched, iEvent);
    if (iEvent->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(iEvent);
        if (mouse->button() == Qt::RightButton) {
            // A right click inside the chosen region opens the action menu; outside it, a chosen
            // region is dropped; while still choosing, the capture is closed.
            if (d->state == RegionSelected && d->chosenRect.contains(mouse->pos())) {
                auto *menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("TSCREENSHOTWIDGET_CONTEXT"));
                menu->addAction(toolIcon(QStringLiteral("return")), tr("Return"), this, &TScreenShotWidget::slotReturn);
                menu->addAction(toolIcon(QStringLiteral("save")), tr("Save"), this, &TScreenShotWidget::slotSave);
                menu->addAction(toolIcon(QStringLiteral("exit")), tr("Close"), this, &TScreenShotWidget::slotClose);
                menu->addAction(toolIcon(QStringLiteral("check_mark1")), tr("Ok"), this, &TScreenShotWidget::slotOk);
                // The menu belongs to this widget; the guard skips deleteLater when the menu was
                // already destroyed while exec ran.
                QPointer<QMenu> guard(menu);
                menu->exec(QCursor::pos());
                if (guard)
                    guard->deleteLater();
            } else if (d->state != ChoosingRegion) {
                // Deferred: the layer that reports this event is reset by the return.
                QMetaObject::invokeMethod(this, "slotReturn", Qt::QueuedConnection);
            } else {
                // Queued, so the widget is not closed and deleted while its own event filter is
                // still running.
                QMetaObject::invokeMethod(this, "slotClose", Qt::QueuedConnection);
            }
        }
    } else if (iEvent->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(iEvent);
        if (mouse->button() == Qt::LeftButton && d->state == RegionSelected)
            QMetaObject::invokeMethod(this, "slotOk", Qt::QueuedConnection);
    }
    // The events are passed on rather than consumed, so the selection layer still handles the same
    // press or double click itself.
    return QLabel::eventFilter(iWatched, iEvent);
}
