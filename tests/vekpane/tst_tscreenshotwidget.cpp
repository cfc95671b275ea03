// The screen capture widget, driven on an injected screen image and window
// finder: choosing, annotating, undo, clipboard, saving.
#include "capturetest.h"
#include "pushpoint.h"
#include "selectrect.h"
#include "timageeditwidget.h"
#include "tmessagebox.h"
#include "tscreenshotwidget.h"
#include "tshape.h"
#include "vekfulldisk.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using capturetest::click;
using capturetest::drag;
using capturetest::mouse;

namespace {

// The frozen "screen": every pixel tells where it came from.
QPixmap fixtureScreen(const QSize &iSize)
{
    // Each pixel encodes its position: red is x mod 256, green is y mod 256, and blue adds 50 per
    // 256-column block and 20 per 256-row block to 40. For example, (300, 10) is (44, 10, 90).
    // Crops can therefore be checked against exact screen offsets.
    QImage image(iSize, QImage::Format_RGB32);
    for (int y = 0; y < iSize.height(); ++y) {
        for (int x = 0; x < iSize.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 40 + (x / 256) * 50 + (y / 256) * 20));
    }
    return QPixmap::fromImage(image);
}

// Pretends there is a single window under the cursor. windowAt counts every query and records the
// excluded widget for the tests to inspect; both fields are mutable because windowAt is const.
class FakeWindows : public TCaptureWindowProvider
{
public:
    bool windowAt(const QPoint &iScreenPos, QWidget *iExcluded, QRect *oFrame, QRect *oClient) const override
    {
        ++calls;
        lastExcluded = iExcluded;
        // Outside the frame there is no window and the out parameters are left untouched.
        if (!frame.contains(iScreenPos))
            return false;
        *oFrame = frame;
        *oClient = client;
        return true;
    }
    // The frame covers x 100..399 and y 100..299. The client starts 30 pixels lower, at y 130,
    // leaving a title bar strip above it.
    QRect frame = QRect(100, 100, 300, 200);
    QRect client = QRect(110, 130, 280, 160);
    mutable int calls = 0;
    mutable QWidget *lastExcluded = nullptr;
};

// Acts on the next modal widget of type T once it shows; bounded.
template<typename T>
void whenModal(std::function<void(T *)> iAct)
{
    // Modal exec() blocks the caller, so the action has to run from the nested event loop. The
    // timer polls every 20 ms, acts on the first modal of type T, then stops and deletes itself.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // iAct is captured by value, so the callable outlives this call.
    QObject::connect(timer, &QTimer::timeout, [timer, iAct] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        iAct(modal);
    });
    timer->start();
    // If no such modal shows up within 10 s, the timer is stopped and deleted, so it cannot act on
    // a dialog in a later test. Using the timer as the context drops this shot if the timer is
    // already gone.
    QTimer::singleShot(10000, timer, [timer] {
        timer->stop();
        timer->deleteLater();
    });
}

// Types a name into the file dialog and accepts it.
void chooseFile(QFileDialog *iDialog, const QString &iPath)
{
    // Points the dialog at the file's folder and types the bare name into the line edit called
    // "fileNameEdit". accept() then resolves the name as the Save button would, including any
    // overwrite question.
    iDialog->setDirectory(QFileInfo(iPath).absolutePath());
    iDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(iPath).fileName());
    static_cast<QDialog *>(iDialog)->accept();
}

QAction *action(TScreenShotWidget *iCapture, const char *iName)
{
    // Tool actions are found by object name; a wrong name gives nullptr.
    return iCapture->findChild<QAction *>(QLatin1String(iName));
}

} // namespace

class tst_TScreenShotWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clipWindowRect_data();
    void clipWindowRect();
    void lifecycle();
    void suggestionFollowsCursor();
    void noWindowNoSuggestion();
    void clickTakesSuggestion();
    void toolWidgetPlacement_data();
    void toolWidgetPlacement();
    void drawEachShapeAndFinish();
    void undoMovesAndCreations();
    void undoPastBottomReturns();
    void toolsAreExclusive();
    void penWidthColourAndFont();
    void saveToFile();
    void failedSaveKeepsCapture();
    void okBeforeCaptureCloses();
    void rightClicks();

private:
    // A capture started on the fixture, with a region dragged out.
    TScreenShotWidget *startCapture(const QRect &iRegion = QRect());

    // Shared with the widget through setWindowProvider, so the test can read calls and
    // lastExcluded after the widget has queried it.
    std::shared_ptr<FakeWindows> mWindows;
    // Kept so that pixels shown or saved can be compared with the exact source.
    QPixmap mScreen;
};

// Runs before every test. A fresh provider means calls starts at 0. The grabber returns the
// fixture at the primary screen's size, and the cursor starts at (5, 5), outside the fake frame.
void tst_TScreenShotWidget::init()
{
    mWindows = std::make_shared<FakeWindows>();
    TScreenShotWidget::setWindowProvider(mWindows);
    const QSize screenSize = QGuiApplication::primaryScreen()->size();
    mScreen = fixtureScreen(screenSize);
    // Copied into the lambda, so the grabber does not refer to this test object.
    const QPixmap screen = mScreen;
    TScreenShotWidget::setScreenGrabber([screen] { return screen; });
    QCursor::setPos(QPoint(5, 5));
}

void tst_TScreenShotWidget::cleanup()
{
    // The hooks are static, so they are reset to keep later test classes off the fakes. Captures
    // left open are deleted through QPointers, which become null if a capture has already gone.
    TScreenShotWidget::setWindowProvider(nullptr);
    TScreenShotWidget::setScreenGrabber(nullptr);
    QList<QPointer<QWidget>> captures;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TScreenShotWidget *>(window))
            captures << window;
    }
    qDeleteAll(captures);
    // Every capture must restore PushPoint editing when it is destroyed, whatever tool was on.
    QVERIFY(PushPoint::isEditingAllowed());
}

// A null region only starts the capture. Otherwise the region is dragged on the selection layer
// from topLeft() to bottomRight(), which QRect counts as inside, so a 400x300 rect yields exactly
// 400x300.
TScreenShotWidget *tst_TScreenShotWidget::startCapture(const QRect &iRegion)
{
    auto *capture = new TScreenShotWidget;
    capture->getReadyToShot();
    if (!iRegion.isNull()) {
        auto *layer = capture->findChild<SelectRect *>();
        drag(layer, iRegion.topLeft(), iRegion.bottomRight());
    }
    return capture;
}

void tst_TScreenShotWidget::clipWindowRect_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("result");

    // clipWindowRect is checked against a fixed 800x600 screen.
    const QRect frame(100, 100, 300, 200);
    const QRect client(110, 130, 280, 160);
    QTest::newRow("in the client area") << QPoint(200, 200) << frame << client << client;
    // The client's right is 389 and its bottom 289, so (390, 290) lies one pixel past it, yet the
    // client is still chosen.
    QTest::newRow("client's far edge counts as inside") << QPoint(390, 290) << frame << client << client;
    // y 110 is above the client's top at 130, so the whole frame is suggested.
    QTest::newRow("on the title bar") << QPoint(200, 110) << frame << client << frame;
    QTest::newRow("off the left and top")
            << QPoint(10, 10) << QRect(-50, -20, 200, 100) << QRect(0, 0, 0, 0) << QRect(0, 0, 150, 80);
    QTest::newRow("past the right and bottom")
            << QPoint(700, 500) << QRect(600, 500, 400, 300) << QRect() << QRect(600, 500, 200, 100);
    QTest::newRow("larger than the screen")
            << QPoint(5, 5) << QRect(-10, -10, 1000, 1000) << QRect() << QRect(0, 0, 800, 600);
}

void tst_TScreenShotWidget::clipWindowRect()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRect, frame);
    QFETCH(QRect, client);
    QFETCH(QRect, result);

    QCOMPARE(TScreenShotWidget::clipWindowRect(cursor, frame, client, QSize(800, 600)), result);
}

void tst_TScreenShotWidget::lifecycle()
{
    // Before getReadyToShot the widget is hidden, NotStarted, and set to delete itself on close.
    QPointer<TScreenShotWidget> capture = new TScreenShotWidget;
    QCOMPARE(capture->state(), TScreenShotWidget::NotStarted);
    QVERIFY(capture->isHidden());
    QVERIFY(capture->testAttribute(Qt::WA_DeleteOnClose));
    capture->getReadyToShot();
    QCOMPARE(capture->state(), TScreenShotWidget::ChoosingRegion);
    QVERIFY(capture->isVisible());
    // The shown picture is exactly what the injected grabber returned.
    QCOMPARE(capture->pixmap(Qt::ReturnByValue).toImage(), mScreen.toImage());
    QVERIFY(capture->findChild<QLabel *>("TSCREENSHOTWIDGET_OVERLAY")->isVisible());
    // The capture passes itself as the window to skip, so it never suggests its own window.
    QCOMPARE(mWindows->lastExcluded, capture.data());

    capture->slotClose();
    // Deletion on close is deferred, hence the wait.
    QTRY_VERIFY(capture.isNull());
}

void tst_TScreenShotWidget::suggestionFollowsCursor()
{
    TScreenShotWidget *capture = startCapture();
    auto *region = capture->findChild<QLabel *>("TSCREENSHOTWIDGET_REGION");
    const int before = mWindows->calls;

    QCursor::setPos(QPoint(200, 200));
    // Invoked by name, with the spelling the widget uses. Moving the cursor costs exactly one
    // provider query.
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QCOMPARE(mWindows->calls, before + 1);
    QVERIFY(region->isVisible());
    QCOMPARE(region->geometry(), mWindows->client);
    const QImage shown = region->pixmap(Qt::ReturnByValue).toImage();
    // The suggestion picture has a yellow border at its corner, and inside it the screen crop:
    // label pixel (20, 20) is screen pixel (130, 150).
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(shown.pixel(20, 20), mScreen.toImage().pixel(110 + 20, 130 + 20));

    // Staying still asks nothing.
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QCOMPARE(mWindows->calls, before + 1);
    // The same window again does not rebuild the picture.
    const qint64 key = region->pixmap(Qt::ReturnByValue).cacheKey();
    QCursor::setPos(QPoint(220, 210));
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QCOMPARE(mWindows->calls, before + 2);
    QCOMPARE(region->pixmap(Qt::ReturnByValue).cacheKey(), key);
    // Onto the title bar: the frame is suggested.
    QCursor::setPos(QPoint(200, 110));
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QCOMPARE(region->geometry(), mWindows->frame);

    // The timer keeps asking while choosing.
    QCursor::setPos(QPoint(205, 205));
    // No manual call here: the capture's own periodic update must notice the move and switch back
    // from the frame to the client.
    QTRY_COMPARE(region->geometry(), mWindows->client);
}

void tst_TScreenShotWidget::noWindowNoSuggestion()
{
    TScreenShotWidget *capture = startCapture();
    auto *region = capture->findChild<QLabel *>("TSCREENSHOTWIDGET_REGION");
    QCursor::setPos(QPoint(200, 200));
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QVERIFY(region->isVisible());
    // (700, 500) is outside the fake frame, so the provider returns false and the suggestion is
    // hidden.
    QCursor::setPos(QPoint(700, 500));
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    QVERIFY(region->isHidden());
    // A click then chooses nothing.
    click(capture->findChild<SelectRect *>(), QPoint(700, 500));
    QVERIFY(!capture->findChild<SelectRect *>()->hasSelection());
}

void tst_TScreenShotWidget::clickTakesSuggestion()
{
    TScreenShotWidget *capture = startCapture();
    QCursor::setPos(QPoint(200, 200));
    QMetaObject::invokeMethod(capture, "slotUpdateCusorWindowInfo");
    auto *layer = capture->findChild<SelectRect *>();
    // A click without a drag adopts the suggested rect, and the region label shows exactly that
    // crop of the frozen screen.
    click(layer, QPoint(200, 200));
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);
    QVERIFY(layer->hasSelection());
    QCOMPARE(layer->rect(), mWindows->client);
    auto *region = capture->findChild<QLabel *>("TSCREENSHOTWIDGET_REGION");
    QCOMPARE(region->pixmap(Qt::ReturnByValue).toImage(), mScreen.copy(mWindows->client).toImage());

    // Choosing stops the suggestions.
    const int calls = mWindows->calls;
    QCursor::setPos(QPoint(300, 250));
    // With a region chosen, 400 ms pass without a single provider query.
    QTest::qWait(400);
    QCOMPARE(mWindows->calls, calls);
}

void tst_TScreenShotWidget::toolWidgetPlacement_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QString>("where");

    // Regions are given relative to the real primary screen, which the capture covers.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTest::newRow("wide region") << QRect(20, 100, screen.width() - 40, 100) << "below";
    QTest::newRow("narrow region") << QRect(100, 100, 40, 40) << "below";
    QTest::newRow("at the right edge") << QRect(screen.width() - 60, 100, 50, 50) << "below";
    QTest::newRow("at the bottom: above") << QRect(100, screen.height() - 100, 300, 90) << "above";
    QTest::newRow("full height: inside") << QRect(100, 5, 300, screen.height() - 10) << "inside";
}

void tst_TScreenShotWidget::toolWidgetPlacement()
{
    QFETCH(QRect, region);
    QFETCH(QString, where);

    TScreenShotWidget *capture = startCapture(region);
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);
    // The tool bar is taken as two parent widgets up from the rectangle action.
    auto *tools = capture->findChild<QAction *>("TSCREENSHOTWIDGET_RE_BTN")->parentWidget()->parentWidget();
    QVERIFY(tools->isVisible());
    const QRect placed = tools->geometry();
    const int screenWidth = mScreen.width();
    QVERIFY(placed.right() < screenWidth);
    // Right-aligned with a region wider than the tools, else at its left,
    // and never past the screen's right edge.
    int x = region.width() > placed.width() ? region.right() + 1 - placed.width() : region.left();
    if (x + placed.width() > screenWidth)
        x = screenWidth - placed.width();
    QCOMPARE(placed.left(), x);
    // The gap is 3 pixels: below means top = bottom + 1 + 3, and above means bottom = top - 1 - 3.
    // For a full-height region the tools sit 3 pixels inside it.
    if (where == QLatin1String("below"))
        QCOMPARE(placed.top(), region.bottom() + 1 + 3);
    else if (where == QLatin1String("above"))
        QCOMPARE(placed.bottom(), region.top() - 1 - 3);
    else
        QCOMPARE(placed.top(), region.top() + 3);
}

void tst_TScreenShotWidget::drawEachShapeAndFinish()
{
    const QRect region(100, 80, 400, 300);
    QPointer<TScreenShotWidget> capture = startCapture(region);
    QSignalSpy finished(capture.data(), &TScreenShotWidget::finished);
    auto *canvas = capture->findChild<TImageEditWidget *>();
    // The drawing canvas stays hidden until a tool is chosen.
    QVERIFY(canvas->isHidden());

    const char *const tools[] = {"TSCREENSHOTWIDGET_RE_BTN", "TSCREENSHOTWIDGET_EL_BTN", "TSCREENSHOTWIDGET_TR_BTN",
                                 "TSCREENSHOTWIDGET_AR_BTN", "TSCREENSHOTWIDGET_LI_BTN", "TSCREENSHOTWIDGET_LL_BTN",
                                 "TSCREENSHOTWIDGET_TE_BTN"};
    int row = 0;
    for (const char *tool : tools) {
        // Each tool shows the canvas over exactly the region and turns off PushPoint editing while
        // it is active.
        action(capture, tool)->trigger();
        QVERIFY(canvas->isVisible());
        QCOMPARE(canvas->geometry(), region);
        QVERIFY(!PushPoint::isEditingAllowed());
        // The drags are staggered by (50, 35) per tool, so the shapes do not overlap. The last one
        // spans (310, 220) to (350, 250).
        const QPoint from(10 + 50 * row, 10 + 35 * row);
        drag(canvas, from, from + QPoint(40, 30));
        ++row;
    }
    QCOMPARE(canvas->shapes().size(), 7);
    // The undo stack holds one bottom step plus one step per created shape.
    QCOMPARE(canvas->undoStack()->count(), 1 + 7);

    // The rectangle in red, so that the result shows it.
    canvas->shapes().first()->setPen(QPen(QColor(Qt::red), 3));
    // Finishing emits finished with the annotated crop, puts the same image on the clipboard, and
    // then closes the capture.
    action(capture, "TSCREENSHOTWIDGET_FINISH")->trigger();
    QCOMPARE(finished.count(), 1);
    const QImage result = finished.at(0).at(0).value<QPixmap>().toImage();
    QCOMPARE(result.size(), region.size());
    // The rectangle's left edge starts 3 pixels in, at (13, 20).
    QCOMPARE(QColor(result.pixel(13, 25)).red(), 255);
    // Away from every shape the pixels are the screen's.
    QCOMPARE(result.pixel(390, 290), mScreen.toImage().pixel(100 + 390, 80 + 290));
    // Both images are converted to RGB32, so a different clipboard image format does not fail the
    // comparison.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             result.convertToFormat(QImage::Format_RGB32));
    QTRY_VERIFY(capture.isNull());
}

void tst_TScreenShotWidget::undoMovesAndCreations()
{
    TScreenShotWidget *capture = startCapture(QRect(100, 80, 400, 300));
    auto *canvas = capture->findChild<TImageEditWidget *>();
    QAction *undo = action(capture, "TSCREENSHOTWIDGET_UNDO");
    QAction *redo = action(capture, "TSCREENSHOTWIDGET_REDO");
    action(capture, "TSCREENSHOTWIDGET_RE_BTN")->trigger();
    drag(canvas, QPoint(20, 20), QPoint(120, 100));
    // Leave the tool, then move the rectangle.
    action(capture, "TSCREENSHOTWIDGET_RE_BTN")->trigger();
    QCOMPARE(canvas->mode(), int(TImageEditWidget::IdleMode));
    QVERIFY(PushPoint::isEditingAllowed());
    TShape *shape = canvas->shapes().first();
    // A drag starting inside the rectangle moves it by (100, 30): (20, 20) becomes (120, 50).
    drag(canvas, QPoint(60, 60), QPoint(160, 90));
    QCOMPARE(shape->startPoint(), QPoint(120, 50));

    // Undo first reverts the move and then the creation; the two redos replay both, in order.
    undo->trigger();
    QCOMPARE(shape->startPoint(), QPoint(20, 20));
    QCOMPARE(canvas->shapes().size(), 1);
    undo->trigger();
    QVERIFY(canvas->shapes().isEmpty());
    redo->trigger();
    redo->trigger();
    QCOMPARE(canvas->shapes().size(), 1);
    QCOMPARE(shape->startPoint(), QPoint(120, 50));
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);
}

void tst_TScreenShotWidget::undoPastBottomReturns()
{
    TScreenShotWidget *capture = startCapture(QRect(100, 80, 400, 300));
    auto *canvas = capture->findChild<TImageEditWidget *>();
    action(capture, "TSCREENSHOTWIDGET_AR_BTN")->trigger();
    drag(canvas, QPoint(20, 20), QPoint(120, 100));
    QAction *undo = action(capture, "TSCREENSHOTWIDGET_UNDO");
    undo->trigger();
    QVERIFY(canvas->shapes().isEmpty());
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);
    // Undoing past the bottom step leaves the chosen region: the state returns to ChoosingRegion,
    // the tools are cleared and the selection is dropped.
    undo->trigger();
    QTRY_COMPARE(capture->state(), TScreenShotWidget::ChoosingRegion);
    QVERIFY(canvas->isHidden());
    QVERIFY(!action(capture, "TSCREENSHOTWIDGET_AR_BTN")->isChecked());
    QVERIFY(PushPoint::isEditingAllowed());
    QVERIFY(!capture->findChild<SelectRect *>()->hasSelection());
    QVERIFY(capture->findChild<QLabel *>("TSCREENSHOTWIDGET_OVERLAY")->isVisible());
    // The frozen screen is shown again, not grabbed again.
    QCOMPARE(capture->pixmap(Qt::ReturnByValue).toImage(), mScreen.toImage());
    // A fresh bottom step comes back for the next region.
    QTRY_COMPARE(canvas->undoStack()->count(), 1);

    // The next region starts without the old annotations.
    drag(capture->findChild<SelectRect *>(), QPoint(50, 50), QPoint(250, 250));
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);
    QVERIFY(canvas->shapes().isEmpty());
}

// Tools behave as an exclusive group: checking text unchecks the ellipse, and the canvas stays in
// CreateMode.
void tst_TScreenShotWidget::toolsAreExclusive()
{
    TScreenShotWidget *capture = startCapture(QRect(100, 80, 400, 300));
    auto *canvas = capture->findChild<TImageEditWidget *>();
    action(capture, "TSCREENSHOTWIDGET_EL_BTN")->trigger();
    QCOMPARE(canvas->shapeType(), int(TImageEditWidget::EllipseType));
    action(capture, "TSCREENSHOTWIDGET_TE_BTN")->trigger();
    QCOMPARE(canvas->shapeType(), int(TImageEditWidget::TextType));
    QVERIFY(!action(capture, "TSCREENSHOTWIDGET_EL_BTN")->isChecked());
    QVERIFY(action(capture, "TSCREENSHOTWIDGET_TE_BTN")->isChecked());
    QCOMPARE(canvas->mode(), int(TImageEditWidget::CreateMode));
    QVERIFY(!PushPoint::isEditingAllowed());

    // Closed with a tool on: later captures can still reshape their regions.
    delete capture;
    QVERIFY(PushPoint::isEditingAllowed());
}

void tst_TScreenShotWidget::penWidthColourAndFont()
{
    TScreenShotWidget *capture = startCapture(QRect(100, 80, 400, 300));
    auto *canvas = capture->findChild<TImageEditWidget *>();
    const QFont initialFont = canvas->font();

    // The size box starts at "12" without changing the canvas font. Picking "20" sets a pixel size
    // of 20.
    auto *sizes = capture->findChild<QComboBox *>("TSCREENSHOTWIDGET_FS_BOX");
    QCOMPARE(sizes->currentText(), QStringLiteral("12"));
    QCOMPARE(canvas->font(), initialFont);
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("20")));
    QCOMPARE(canvas->font().pixelSize(), 20);

    auto *menu = capture->findChild<QMenu *>("TSCREENSHOTWIDGET_CO_MENU");
    QVERIFY(menu);
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 6);
    // The third of the six pen-width entries gives width 4.
    entries.at(2)->trigger();
    QCOMPARE(canvas->pen().width(), 4);
    // Changing the colour keeps the width chosen earlier.
    QMetaObject::invokeMethod(capture, "setLineColor", Q_ARG(QColor, QColor(Qt::green)));
    QCOMPARE(canvas->pen().color(), QColor(Qt::green));
    QCOMPARE(canvas->pen().width(), 4);
}

void tst_TScreenShotWidget::saveToFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QRect region(100, 80, 200, 150);
    QPointer<TScreenShotWidget> capture = startCapture(region);
    const QString path = dir.filePath(QStringLiteral("capture.png"));
    // Registered before slotSave, because slotSave blocks in the dialog's exec().
    whenModal<QFileDialog>([path](QFileDialog *dialog) { chooseFile(dialog, path); });
    capture->slotSave();
    QImage saved(path);
    QCOMPARE(saved.size(), region.size());
    // The saved file is the region's crop: its pixel (50, 50) is screen pixel (150, 130). A
    // successful save then closes the capture.
    QCOMPARE(saved.pixel(50, 50), mScreen.toImage().pixel(150, 130));
    QTRY_VERIFY(capture.isNull());

    // The proposed name (date and time, no suffix) gets the chosen filter's.
    QPointer<TScreenShotWidget> second = startCapture(region);
    QString proposed;
    whenModal<QFileDialog>([&dir, &proposed](QFileDialog *dialog) {
        // The proposed name is 14 digits with no suffix, and the suffix of the chosen filter is
        // appended, so the image lands in proposed + ".bmp".
        dialog->selectNameFilter(QStringLiteral("(*.bmp)"));
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        chooseFile(dialog, dir.filePath(proposed));
    });
    second->slotSave();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}$")).match(proposed).hasMatch(), qPrintable(proposed));
    QCOMPARE(QImage(dir.filePath(proposed + QStringLiteral(".bmp"))).size(), region.size());
    QTRY_VERIFY(second.isNull());
}

void tst_TScreenShotWidget::failedSaveKeepsCapture()
{
    QTemporaryDir dir;
    QPointer<TScreenShotWidget> capture = startCapture(QRect(100, 80, 200, 150));
    const QString path = dir.filePath(QStringLiteral("capture.nosuchformat"));
    QString message;
    // The message box watcher is registered from inside the dialog callback, before accept()
    // triggers the failed write.
    whenModal<QFileDialog>([path, &message](QFileDialog *dialog) {
        whenModal<TMessageBox>([&message](TMessageBox *box) {
            message = box->text();
            box->findChild<QPushButton *>(QStringLiteral("Ok"))->click();
        });
        chooseFile(dialog, path);
    });
    capture->slotSave();
    // An unknown suffix fails the save. The message names the path, no file is left behind, and
    // the capture stays open in RegionSelected.
    QVERIFY(message.contains(path));
    QVERIFY(!QFileInfo::exists(path));
    // Gives a deferred close time to happen, if one had been scheduled.
    QTest::qWait(50);
    QVERIFY(!capture.isNull());
    QCOMPARE(capture->state(), TScreenShotWidget::RegionSelected);

    // Cancelling the dialog keeps it too.
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    capture->slotSave();
    QTest::qWait(50);
    QVERIFY(!capture.isNull());

    // A disk that fills up (files may not grow past 100 bytes) during a save
    // over an existing image keeps that image, and the message names the cause.
    const QString existing = dir.filePath(QStringLiteral("existing.png"));
    QVERIFY(QImage(QSize(8, 8), QImage::Format_RGB32).save(existing));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    old.close();
    message.clear();
    whenModal<QFileDialog>([existing, &message](QFileDialog *dialog) {
        whenModal<TMessageBox>([&message](TMessageBox *box) {
            message = box->text();
            box->findChild<QPushButton *>(QStringLiteral("Ok"))->click();
        });
        // Asked whether to replace the file: yes.
        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        chooseFile(dialog, existing);
    });
    {
        // The limit applies only inside this block, while slotSave runs.
        VekTest::FileSizeLimit full(100);
        capture->slotSave();
    }
    QVERIFY2(message.contains(existing) && message.contains(QLatin1String("File too large")), qPrintable(message));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldBytes);
    // Hidden files are listed too, so a leftover temporary copy named after the image would show
    // up here.
    QCOMPARE(QDir(dir.path()).entryList({"*existing*"}, QDir::Files | QDir::Hidden), QStringList {"existing.png"});
    QTest::qWait(50);
    QVERIFY(!capture.isNull());
}

void tst_TScreenShotWidget::okBeforeCaptureCloses()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QPointer<TScreenShotWidget> capture = new TScreenShotWidget;
    QSignalSpy finished(capture.data(), &TScreenShotWidget::finished);
    // slotSave before any capture has started shows no dialog and does not close the widget.
    capture->slotSave();
    QVERIFY(!capture.isNull());
    // Closing without a chosen region emits no finished signal and leaves the clipboard text
    // untouched.
    capture->slotOk();
    QTRY_VERIFY(capture.isNull());
    QCOMPARE(finished.count(), 0);

    // Started but nothing chosen: no image goes out either.
    QPointer<TScreenShotWidget> started = startCapture();
    QSignalSpy none(started.data(), &TScreenShotWidget::finished);
    started->slotOk();
    QTRY_VERIFY(started.isNull());
    QCOMPARE(none.count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void tst_TScreenShotWidget::rightClicks()
{
    // Right click outside the region while it is chosen: back to choosing.
    QPointer<TScreenShotWidget> capture = startCapture(QRect(100, 80, 200, 150));
    auto *layer = capture->findChild<SelectRect *>();
    // (600, 500) is outside the region 100..299 by 80..229. A right click there drops the region
    // and returns to choosing.
    click(layer, QPoint(600, 500), Qt::RightButton);
    QTRY_COMPARE(capture->state(), TScreenShotWidget::ChoosingRegion);
    QVERIFY(!capture.isNull());
    // While choosing: the capture ends.
    click(layer, QPoint(600, 500), Qt::RightButton);
    QTRY_VERIFY(capture.isNull());

    // A double click inside the region finishes.
    QPointer<TScreenShotWidget> second = startCapture(QRect(100, 80, 200, 150));
    QSignalSpy finished(second.data(), &TScreenShotWidget::finished);
    auto *secondLayer = second->findChild<SelectRect *>();
    // A double click inside the region finishes just as the finish action does: one finished
    // signal, then the capture closes.
    mouse(secondLayer, QEvent::MouseButtonDblClick, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(second.isNull());
}

QTEST_MAIN(tst_TScreenShotWidget)
#include "tst_tscreenshotwidget.moc"
