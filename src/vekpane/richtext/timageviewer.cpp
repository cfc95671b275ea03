/*
 * Shows one image in a scroll area and lets the user pan, zoom, rotate it, or replace it with a
 * screenshot. The label inside the scroll area stretches its pixmap to whatever size it is given,
 * so zooming only resizes the label. adjustImageSize() picks that size from the view type
 * "normal", "fixed" or "fit". d->image holds the full pixmap, d->scale the zoom relative to it,
 * and d->imageName the file it came from. Rotation and screenshots go through replaceImg(), which
 * writes the new pixels to that file before showing them, so nothing changes on screen unless the
 * save succeeds.
 */
#include "timageviewer.h"
#include "timageviewer_p.h"

#include "timagebudget.h"
#include "timagesave_p.h"
#include "tlogger.h"
#include "tresource.h"
#include "tscreenshotwidget.h"
#include "tscriptownership_p.h"
#include "tuicommonattrs_p.h"
#include "tuiwrapper_p.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {
// The label keeps a scaled copy of the whole image, so its size is bounded:
// the pixels a decoded image may have, and no side beyond what the library
// lets any widget have (a label cut back there would show a cropped image at
// a scale it no longer has).
const double kPixelBudget = double(TImageBudget::MaxPixels);
const double kMaxSide = double(TUiCommonAttrs::MaxPixels);
} // namespace

// Each branch turns off widget resizing, which the constructor turned on, so the label keeps the
// size set here instead of filling the viewport. "fit" scales the image size into the scroll area
// keeping the aspect ratio: a 1600×900 image in an 800×600 area gets 800×450. Any other view type
// leaves the label as it is.
void TImageViewerPrivate::adjustImageSize()
{
    if (viewType == QLatin1String("normal")) {
        scrollArea->setWidgetResizable(false);
        imageLabel->setPixmap(image);
        imageLabel->adjustSize();
    } else if (viewType == QLatin1String("fixed")) {
        scrollArea->setWidgetResizable(false);
        imageLabel->resize(fixedSize);
    } else if (viewType == QLatin1String("fit")) {
        scrollArea->setWidgetResizable(false);
        imageLabel->resize(image.size().scaled(scrollArea->size(), Qt::KeepAspectRatio));
    }
}

// Turns the image by iDegrees about its centre, nearest-pixel, and hands the result to
// replaceImg(): a 400×300 image turned by 90 comes out 300×400. The turn shows only once it has
// been saved over the loaded file, so with no file loaded nothing changes.
void TImageViewerPrivate::rotate(double iDegrees)
{
    Q_Q(TImageViewer);
    if (image.isNull())
        return;
    const QImage source = image.toImage();
    QTransform turn;
    turn.translate(source.width() / 2.0, source.height() / 2.0);
    turn.rotate(iDegrees);
    // transformed() moves the result to the origin, so the centre drops out.
    q->replaceImg(QPixmap::fromImage(source.transformed(turn, Qt::FastTransformation)));
}

// The largest zoom for the label's current pixmap that keeps both the pixel count within
// kPixelBudget and each side within kMaxSide. Zooming by s multiplies the pixel count by s², hence
// the square root: a 1000×500 pixmap has 500,000 pixels, so s may reach sqrt(kPixelBudget /
// 500000). With no pixmap the bound is so high that it never applies.
double TImageViewerPrivate::maxScale() const
{
    const QPixmap shown = imageLabel->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return 1e9;
    const double w = shown.width();
    const double h = shown.height();
    return qMin(std::sqrt(kPixelBudget / (w * h)), qMin(kMaxSide / w, kMaxSide / h));
}

TImageViewer::TImageViewer(QWidget *iParent)
    : QWidget(iParent)
    , TUiInterface()
    , d(new TImageViewerPrivate(this))
{
    // With tracking on, mouseMoveEvent is called even while no button is held.
    setAttribute(Qt::WA_MouseTracking);

    d->imageLabel = new QLabel;
    d->imageLabel->setBackgroundRole(QPalette::Base);
    // The ignored size policy and scaled contents let the label take any size the zoom code gives
    // it and stretch the pixmap to fill it; the pixmap itself is never rescaled for zooming.
    d->imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    d->imageLabel->setScaledContents(true);

    d->scrollArea = new QScrollArea;
    d->scrollArea->setBackgroundRole(QPalette::Dark);
    // Until the first adjustImageSize() the label simply fills the viewport.
    d->scrollArea->setWidgetResizable(true);
    d->scrollArea->setWidget(d->imageLabel);
    d->scrollArea->setAlignment(Qt::AlignCenter);

    auto icon = [](const char *iName) {
        return TResource::instance()->icon(QLatin1String(iName), QStringLiteral("button"), QStringLiteral("body"));
    };
    d->screenshotAction = new QAction(icon("camera"), tr("Screenshot"), this);
    d->screenshotAction->setToolTip(tr("Screenshot"));
    connect(d->screenshotAction, &QAction::triggered, this, &TImageViewer::screenshot);
    d->rRotateAction = new QAction(icon("rotate-right"), tr("RotateRight"), this);
    d->rRotateAction->setToolTip(tr("RotateRight"));
    connect(d->rRotateAction, &QAction::triggered, this, &TImageViewer::rRotate);
    d->lRotateAction = new QAction(icon("rotate-left"), tr("RotateLeft"), this);
    d->lRotateAction->setToolTip(tr("RotateLeft"));
    connect(d->lRotateAction, &QAction::triggered, this, &TImageViewer::lRotate);

    auto *toolBar = new QToolBar;
    toolBar->setProperty("SS_BG", QStringLiteral("PANEL"));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addAction(d->lRotateAction);
    toolBar->addAction(d->rRotateAction);
    toolBar->addAction(d->screenshotAction);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(d->scrollArea);

    // The menu itself comes from showContextMenu(), which refuses it while no image is loaded.
    d->scrollArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->scrollArea, &QWidget::customContextMenuRequested, this, &TImageViewer::showContextMenu);
    setContextMenu();

    // The widget's size at construction, used by the "fixed" view type until setFixedSize()
    // replaces it.
    d->fixedSize = QSize(width(), height());
}

TImageViewer::~TImageViewer() = default;

TUI_WRAPPER_COMMON_KEYS_ONLY(TImageViewer)

double TImageViewer::scale() const { return d->scale; }

bool TImageViewer::loadFile(const QString &iFileName)
{
    // An empty name changes nothing and still answers true.
    if (iFileName.isEmpty())
        return true;
    // A small file can claim a huge image: the budget reads the header
    // before anything is decoded.
    const QImage loaded = TImageBudget::readFile(iFileName);
    // On a failed read the label and the window path are cleared; d->image and d->imageName are
    // not touched.
    if (loaded.isNull()) {
        setWindowFilePath(QString());
        d->imageLabel->setPixmap(QPixmap());
        d->imageLabel->adjustSize();
        return false;
    }
    d->image = QPixmap::fromImage(loaded);
    d->pixelSize = d->image.size();
    d->imageLabel->setPixmap(d->image);
    // A new image starts at its natural zoom; the current view type then sets the label's size.
    d->scale = 1.0;
    d->adjustImageSize();
    // This path is where replaceImg() later writes rotated or captured images.
    d->imageName = iFileName;
    setWindowFilePath(iFileName);
    return true;
}

// Saves first and changes the view only on success, so the screen never shows an image the file
// does not hold. Without a loaded file there is nowhere to save, and the call fails.
bool TImageViewer::replaceImg(const QPixmap &iImage)
{
    if (iImage.isNull() || d->imageName.isEmpty())
        return false;
    QString cause;
    if (!TImageSave::toFile(iImage.toImage(), d->imageName, &cause)) {
        VEK_LOG(QStringLiteral("save image %1 failed, error : %2").arg(d->imageName, cause), "error", 0);
        return false;
    }
    d->image = iImage;
    // resizeEvent() takes its fit ratio from pixelSize, so it must follow the new size.
    d->pixelSize = iImage.size();
    d->imageLabel->setPixmap(d->image);
    d->adjustImageSize();
    return true;
}

QString TImageViewer::viewType() const { return d->viewType; }

void TImageViewer::setViewType(const QString &iViewType) { d->viewType = iViewType; }

QSize TImageViewer::fixedSize() const { return d->fixedSize; }

void TImageViewer::setFixedSize(const QSize &iFixedSize) { d->fixedSize = iFixedSize; }

void TImageViewer::fitWindow()
{
    d->viewType = QStringLiteral("fit");
    d->adjustImageSize();
    // fitScale is the ratio the last resizeEvent() computed; it is not recomputed here.
    d->scale = d->fitScale;
}

void TImageViewer::normalSize()
{
    d->viewType = QStringLiteral("normal");
    d->scale = 1.0;
    d->adjustImageSize();
}

// 1.25 and 0.8 are reciprocals, so one step in and one step out return to the same scale unless
// maxScale() cut the step in short.
void TImageViewer::zoomIn() { scaleImage(1.25); }

void TImageViewer::zoomOut() { scaleImage(0.8); }

QString TImageViewer::getImageName() const { return d->imageName; }

void TImageViewer::screenshot()
{
    // The capture's finished signal goes to replaceImg(), so a taken screenshot is saved over the
    // loaded file and then shown. getReadyToShot() runs only while the capture reports NotStarted.
    auto *capture = new TScreenShotWidget(nullptr);
    connect(capture, &TScreenShotWidget::finished, this, &TImageViewer::replaceImg);
    if (capture->state() == TScreenShotWidget::NotStarted)
        capture->getReadyToShot();
}

void TImageViewer::rRotate() { d->rotate(90.0); }

void TImageViewer::lRotate() { d->rotate(-90.0); }

QMenu *TImageViewer::contextMenu() const { return TScriptOwnership::kept(d->contextMenu); }

void TImageViewer::mousePressEvent(QMouseEvent *iEvent)
{
    if (!d->image.isNull()) {
        d->lastX = iEvent->pos().x();
        d->lastY = iEvent->pos().y();
    }
    iEvent->accept();
}

void TImageViewer::mouseMoveEvent(QMouseEvent *iEvent)
{
    if (!d->image.isNull()) {
        const int x = iEvent->pos().x();
        const int y = iEvent->pos().y();
        QScrollBar *vertical = d->scrollArea->verticalScrollBar();
        QScrollBar *horizontal = d->scrollArea->horizontalScrollBar();
        // Scrolls against the pointer's motion so the image follows it: a move 10 px to the right
        // lowers the horizontal value by 10. QScrollBar clamps each value to its range.
        vertical->setValue(vertical->value() + (d->lastY - y));
        horizontal->setValue(horizontal->value() + (d->lastX - x));
        d->lastX = x;
        d->lastY = y;
    }
    iEvent->accept();
}

void TImageViewer::wheelEvent(QWheelEvent *iEvent)
{
    if (!d->image.isNull()) {
        // Only the vertical wheel counts, and each event zooms one step whatever its size; a
        // purely horizontal scroll gives 0 and does nothing.
        const int delta = iEvent->angleDelta().y();
        if (delta > 0)
            scaleImage(1.25);
        else if (delta < 0)
            scaleImage(0.8);
    }
    iEvent->accept();
}

void TImageViewer::resizeEvent(QResizeEvent *iEvent)
{
    QWidget::resizeEvent(iEvent);
    // The pixel-size check keeps the ratio below from dividing by zero.
    if (!d->image.isNull() && d->pixelSize.width() > 0 && d->pixelSize.height() > 0) {
        d->adjustImageSize();
        // The ratio fits the image into the whole widget, tool bar included: 1600×900 in 800×600
        // gives min(0.5, 0.667) = 0.5. Every resize sets the current scale to it, whatever the
        // view type.
        const double ratio = qMin(double(iEvent->size().width()) / d->pixelSize.width(),
                                  double(iEvent->size().height()) / d->pixelSize.height());
        d->scale = ratio;
        d->fitScale = ratio;
    }
    iEvent->accept();
}

void TImageViewer::setContextMenu()
{
    // Parented to the scroll area, the menu is deleted along with it.
    d->contextMenu = new QMenu(d->scrollArea);
    d->contextMenu->addAction(tr("Fit Window"), this, &TImageViewer::fitWindow);
    d->contextMenu->addAction(tr("NormalSize"), this, &TImageViewer::normalSize);
}

void TImageViewer::showContextMenu(const QPoint &iPos)
{
    Q_UNUSED(iPos)
    if (d->image.isNull()) {
        d->contextMenu->hide();
        return;
    }
    // Shown at the global cursor position; iPos is in scroll-area coordinates and is not needed.
    d->contextMenu->popup(QCursor::pos());
}

void TImageViewer::scaleImage(double iFactor)
{
    const QPixmap shown = d->imageLabel->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return;
    const double wanted = d->scale * iFactor;
    const double bounded = qMin(wanted, d->maxScale());
    // At the cap a zoom in would change nothing, so it stops here; zoom out has no lower bound.
    if (bounded <= d->scale && iFactor > 1.0)
        return;
    // The step actually taken: scale 1.0, iFactor 1.25 and a cap of 1.1 give 1.1. The scroll bars
    // must move by this, not by iFactor.
    const double factor = bounded / d->scale;
    d->scale = bounded;
    // The label's size is the pixmap's size times the scale, rounded; scaled contents stretch the
    // pixmap to it.
    d->imageLabel->resize(QSize(qRound(shown.width() * d->scale), qRound(shown.height() * d->scale)));
    adjustZoomScrollBar(d->scrollArea->horizontalScrollBar(), factor);
    adjustZoomScrollBar(d->scrollArea->verticalScrollBar(), factor);
}

// Keeps the point at the centre of the view in place. The centre is value + pageStep/2, and after
// scaling it sits at factor times that. Subtracting half a page gives factor·value +
// (factor−1)·pageStep/2. With value 100, page 200 and factor 1.25: 125 + 25 = 150.
void TImageViewer::adjustZoomScrollBar(QScrollBar *iScrollBar, double iFactor)
{
    iScrollBar->setValue(int(iFactor * iScrollBar->value() + ((iFactor - 1) * iScrollBar->pageStep() / 2)));
}

// Moves the bar by iFactor units, truncated to an int; QScrollBar clamps the result to its range.
void TImageViewer::adjustScrollBar(QScrollBar *iScrollBar, double iFactor)
{
    iScrollBar->setValue(int(iScrollBar->value() + iFactor));
}
