// The image viewer: loading, view types, zoom, panning, quarter turns saved
// back to the file, and a capture replacing the image.
#include "capturetest.h"
#include "selectrect.h"
#include "timageviewer.h"
#include "tlogger.h"
#include "tscreenshotwidget.h"
#include "vekimagebombs.h"
#include "veklogcapture.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cmath>

namespace {

// Four coloured quadrants, so that turns are visible in the pixels.
QImage quadrants(const QSize &iSize)
{
    // Splits at w / 2 and h / 2 with integer division, so 120 x 80 gives four 60 x 40 blocks: red
    // top-left, green top-right, blue bottom-left and yellow bottom-right.
    QImage image(iSize, QImage::Format_RGB32);
    const int w = iSize.width();
    const int h = iSize.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            image.setPixel(x, y,
                           bottom ? (right ? qRgb(255, 255, 0) : qRgb(0, 0, 255))
                                  : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

// Every test reads the shown image through this label, the widget held by the viewer's scroll
// area; qobject_cast yields null if that widget is not a QLabel.
QLabel *imageLabel(TImageViewer &iViewer)
{
    return qobject_cast<QLabel *>(iViewer.findChild<QScrollArea *>()->widget());
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase first, so the shared 120 x
// 80 PNG exists before any test loads it.
class tst_TImageViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loading();
    void oversizedImageIsRefused();
    void claimsBeyondTheBudgetAreRefused_data();
    void claimsBeyondTheBudgetAreRefused();
    void viewTypes();
    void zoom();
    void zoomIsBounded();
    void zoomStopsAtTheWidgetBound();
    void resizeSetsFitScale();
    void wheelAndPanning();
    void quarterTurnsAreSaved();
    void turnOfJpegReplacesFile();
    void captureReplacesImage();
    void contextMenu();
    void commonKeys();

private:
    // The temporary directory holds every file the tests write and is removed with the test
    // object.
    QTemporaryDir mDir;
    QString mPng;
};

void tst_TImageViewer::initTestCase()
{
    QVERIFY(mDir.isValid());
    mPng = mDir.filePath(QStringLiteral("picture.png"));
    QVERIFY(quadrants(QSize(120, 80)).save(mPng));
}

void tst_TImageViewer::loading()
{
    TImageViewer viewer;
    // An empty path counts as success and leaves the image name empty; the last line of this test
    // checks that this still holds after a failed load.
    QVERIFY(viewer.loadFile(QString()));
    QVERIFY(viewer.getImageName().isEmpty());

    QVERIFY(viewer.loadFile(mPng));
    QCOMPARE(viewer.getImageName(), mPng);
    QCOMPARE(viewer.windowFilePath(), mPng);
    QCOMPARE(imageLabel(viewer)->pixmap(Qt::ReturnByValue).size(), QSize(120, 80));
    QCOMPARE(viewer.scale(), 1.0);

    // Not an image: the label empties, the loaded image stays the one acted on.
    const QString text = mDir.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // The .png suffix does not help: text content fails to load, clears the pixmap and the window
    // file path, yet getImageName still reports the earlier good file.
    QVERIFY(!viewer.loadFile(text));
    QVERIFY(imageLabel(viewer)->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(viewer.windowFilePath().isEmpty());
    QCOMPARE(viewer.getImageName(), mPng);
    QVERIFY(!viewer.loadFile(mDir.filePath(QStringLiteral("missing.png"))));
    QVERIFY(viewer.loadFile(QString()));
}

void tst_TImageViewer::oversizedImageIsRefused()
{
    // A small file whose header claims 20000 x 20000 pixels: one bit each
    // and all zero, it compresses to a few hundred kilobytes.
    const QString bomb = mDir.filePath(QStringLiteral("bomb.png"));
    {
        QImage image(20000, 20000, QImage::Format_Mono);
        image.fill(0);
        QVERIFY(image.save(bomb));
    }
    // The file stays under 2 MiB, so a refusal can only come from the 20000 x 20000 size in the
    // header, not from the file's size.
    QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
    // QImageReader reports the claimed size from the header without decoding any pixels.
    QCOMPARE(QImageReader(bomb).size(), QSize(20000, 20000));

    TImageViewer viewer;
    viewer.resize(400, 300);
    QVERIFY(viewer.loadFile(mPng));
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // The error is also echoed as a debug message; ignoreMessage both expects that message and
    // keeps it out of the test output.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*20000 x 20000 pixels")));
    QVERIFY(!viewer.loadFile(bomb));
    // Exactly one log entry, and it names the refused path.
    QCOMPARE(logged.count(), 1);
    QVERIFY(logged.at(0).at(0).toString().contains(bomb));
    // Refused like a file that is no image: nothing of it was decoded.
    QVERIFY(imageLabel(viewer)->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(viewer.getImageName(), mPng);
    QVERIFY(viewer.windowFilePath().isEmpty());
}

void tst_TImageViewer::claimsBeyondTheBudgetAreRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    // Each row pairs the file bytes with the size the refusal message must quote; an invalid QSize
    // marks a row that must load.
    QTest::addColumn<QSize>("claimed"); // invalid: the image loads
    // The reader reports the first frame (1 x 1); the decoder allocates the screen.
    QTest::newRow("35-byte gif") << VekImageBombs::gif(QSize(16000, 16000)) << QSize(16000, 16000);
    QTest::newRow("jpeg") << VekImageBombs::jpeg(QSize(65000, 65000)) << QSize(65000, 65000);
    QTest::newRow("png") << VekImageBombs::png(QSize(8200, 8200)) << QSize(8200, 8200);
    // The reader reports the entry's listed 16 x 16.
    QTest::newRow("icon file holding a png")
            << VekImageBombs::icoHolding(VekImageBombs::png(QSize(8200, 8200))) << QSize(8200, 8200);
    // A 100 x 50 screen stays inside the budget, so the same builder that makes the bombs also
    // makes a loadable image.
    QTest::newRow("gif within the budget") << VekImageBombs::gif(QSize(100, 50)) << QSize();
}

void tst_TImageViewer::claimsBeyondTheBudgetAreRefused()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, claimed);
    // The file has no suffix, so each row depends only on its bytes.
    const QString path = mDir.filePath(QStringLiteral("claim"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), qint64(data.size()));
    }
    TImageViewer viewer;
    viewer.resize(400, 300);
    // Only the error lines gathered during the load are checked.
    VekLogCapture log;
    const bool loaded = viewer.loadFile(path);
    const QStringList lines = log.texts(QStringLiteral("error"));
    // Rows with an invalid claimed size must load with no error line, showing the full 100 x 50
    // screen.
    if (!claimed.isValid()) {
        QVERIFY(loaded);
        QCOMPARE(imageLabel(viewer)->pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
        QVERIFY(lines.isEmpty());
        return;
    }
    QVERIFY(!loaded);
    QVERIFY(imageLabel(viewer)->pixmap(Qt::ReturnByValue).isNull());
    // A fresh viewer is used here, so the name stays empty after a refusal, unlike
    // oversizedImageIsRefused, where the earlier file's name survives.
    QVERIFY(viewer.getImageName().isEmpty());
    QCOMPARE(lines.size(), 1);
    // For the png row this is "8200 x 8200 pixels", the decoded size rather than the size the
    // reader reports.
    const QString size = QStringLiteral("%1 x %2 pixels").arg(claimed.width()).arg(claimed.height());
    QVERIFY2(lines.at(0).contains(path) && lines.at(0).contains(size), qPrintable(lines.at(0)));
}

void tst_TImageViewer::viewTypes()
{
    TImageViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    QCOMPARE(viewer.viewType(), QStringLiteral("normal"));
    // Both settings are exposed as the viewType and fixedSize properties.
    viewer.setViewType(QStringLiteral("fixed"));
    viewer.setFixedSize(QSize(50, 200));
    QCOMPARE(viewer.property("viewType").toString(), QStringLiteral("fixed"));
    QCOMPARE(viewer.property("fixedSize").toSize(), QSize(50, 200));
    // Stored only: nothing is laid out until the next load.
    QVERIFY(viewer.loadFile(mPng));
    QCOMPARE(imageLabel(viewer)->size(), QSize(50, 200));

    viewer.fitWindow();
    QCOMPARE(viewer.viewType(), QStringLiteral("fit"));
    const QSize area = viewer.findChild<QScrollArea *>()->size();
    // Fit scales the 3:2 image to the scroll area with the aspect kept, so one side matches the
    // area and the other is smaller.
    QCOMPARE(imageLabel(viewer)->size(), QSize(120, 80).scaled(area, Qt::KeepAspectRatio));

    viewer.normalSize();
    QCOMPARE(viewer.viewType(), QStringLiteral("normal"));
    QCOMPARE(imageLabel(viewer)->size(), QSize(120, 80));
    QCOMPARE(viewer.scale(), 1.0);
}

void tst_TImageViewer::zoom()
{
    TImageViewer viewer;
    QVERIFY(viewer.loadFile(mPng));
    for (int i = 0; i < 10; ++i)
        viewer.zoomIn();
    // Ten steps of 1.25 give about 9.3132; the label is 120 x 9.3132 = 1117.59, rounded to 1118,
    // by 80 x 9.3132 = 745.06, rounded to 745.
    QVERIFY(qAbs(viewer.scale() - std::pow(1.25, 10)) < 1e-9);
    QCOMPARE(imageLabel(viewer)->size(), QSize(qRound(120 * std::pow(1.25, 10)), qRound(80 * std::pow(1.25, 10))));
    viewer.zoomOut();
    // Floating-point products are compared within 1e-9, not exactly.
    QVERIFY(qAbs(viewer.scale() - std::pow(1.25, 10) * 0.8) < 1e-9);
}

void tst_TImageViewer::zoomIsBounded()
{
    const QString big = mDir.filePath(QStringLiteral("big.png"));
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QVERIFY(image.save(big));
    TImageViewer viewer;
    QVERIFY(viewer.loadFile(big));
    for (int i = 0; i < 30; ++i)
        viewer.zoomIn();
    const QSize shown = imageLabel(viewer)->size();
    // The shown label must stay within 64 x 1024 x 1024 = 67,108,864 pixels, with 1% slack for
    // rounding.
    QVERIFY(double(shown.width()) * shown.height() <= 64.0 * 1024 * 1024 * 1.01);
    // Capped between four and five steps by the widest side the library
    // lets a widget have (1.25^4 < 8192 / 3000 < 1.25^5), inside the pixel
    // budget's 3.27.
    QVERIFY(viewer.scale() > std::pow(1.25, 4) && viewer.scale() < std::pow(1.25, 5));
    // Zooming out still works from there.
    const double top = viewer.scale();
    viewer.zoomOut();
    // The clamped scale does not block zooming out, which multiplies by 0.8 as usual.
    QVERIFY(qAbs(viewer.scale() - top * 0.8) < 1e-9);
}

void tst_TImageViewer::zoomStopsAtTheWidgetBound()
{
    // A long strip is far inside the pixel budget, so the side is what stops
    // the zoom: the label must still show the whole image at the scale the
    // viewer reports, not a copy cut back by the library's size rule.
    const QString strip = mDir.filePath(QStringLiteral("strip.png"));
    QImage image(2000, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QVERIFY(image.save(strip));
    TImageViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    QVERIFY(viewer.loadFile(strip));
    for (int i = 0; i < 30; ++i)
        viewer.zoomIn();
    // Pending layout events are processed before the label's size is read.
    QCoreApplication::processEvents();
    const QSize shown = imageLabel(viewer)->size();
    QVERIFY2(shown.width() <= 8192, qPrintable(QString::number(shown.width())));
    // The label must match the reported scale exactly: a clamp at 8192 / 2000 = 4.096 would give
    // 8192 x 410.
    QCOMPARE(shown, QSize(qRound(2000 * viewer.scale()), qRound(100 * viewer.scale())));
}

void tst_TImageViewer::resizeSetsFitScale()
{
    TImageViewer viewer;
    viewer.show();
    QVERIFY(viewer.loadFile(mPng));
    viewer.resize(600, 200);
    // The resize must be processed before the scale is read.
    QApplication::processEvents();
    // The smaller of 600 / 120 and 200 / 80.
    QCOMPARE(viewer.scale(), 2.5);
    viewer.zoomIn();
    // A zoom from the fit scale multiplies it as usual: 2.5 x 1.25 = 3.125.
    QCOMPARE(viewer.scale(), 2.5 * 1.25);
    viewer.normalSize();
    viewer.fitWindow();
    // After normalSize reset the scale to 1, fitWindow gives 2.5 again for the unchanged 600 x 200
    // window.
    QCOMPARE(viewer.scale(), 2.5);
}

void tst_TImageViewer::wheelAndPanning()
{
    TImageViewer viewer;
    viewer.resize(300, 200);
    viewer.show();
    // Sends a vertical wheel event at (50, 50) straight to the viewer with angle delta iDelta and
    // returns whether it was accepted.
    auto wheel = [&viewer](int iDelta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, iDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&viewer, &event);
        return event.isAccepted();
    };
    // Without an image nothing zooms.
    QVERIFY(wheel(120));
    QCOMPARE(viewer.scale(), 1.0);

    QVERIFY(viewer.loadFile(mPng));
    viewer.normalSize();
    // A delta of +120 is one step in (x1.25) and -120 is one step out (x0.8); a delta of 0 changes
    // nothing.
    wheel(120);
    QCOMPARE(viewer.scale(), 1.25);
    wheel(-120);
    // The expectation is written as the product because 1.25 x 0.8 in doubles need not equal 1.0
    // exactly.
    QCOMPARE(viewer.scale(), 1.25 * 0.8);
    wheel(0);
    QCOMPARE(viewer.scale(), 1.25 * 0.8);

    // Six more steps make the image larger than the viewport, so both scroll bars have range to
    // pan.
    for (int i = 0; i < 6; ++i)
        viewer.zoomIn();
    QApplication::processEvents();
    auto *area = viewer.findChild<QScrollArea *>();
    area->horizontalScrollBar()->setValue(100);
    area->verticalScrollBar()->setValue(100);
    // Dragging from (100, 100) to (80, 70) moves the mouse by (-20, -30); the scroll bars move the
    // opposite way, from 100 to 120 and from 100 to 130.
    capturetest::mouse(&viewer, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    capturetest::mouse(&viewer, QEvent::MouseMove, QPoint(80, 70), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(area->horizontalScrollBar()->value(), 120);
    QCOMPARE(area->verticalScrollBar()->value(), 130);
}

void tst_TImageViewer::quarterTurnsAreSaved()
{
    const QString path = mDir.filePath(QStringLiteral("turn.png"));
    const QImage original = quadrants(QSize(120, 80));
    QVERIFY(original.save(path));
    TImageViewer viewer;
    QVERIFY(viewer.loadFile(path));

    // The turn is written to the file at once, so the image is re-read from disk here.
    viewer.rRotate();
    const QImage right(path);
    QCOMPARE(right.size(), QSize(80, 120));
    // The red top-left quadrant is now top-right.
    QCOMPARE(right.pixelColor(70, 10), QColor(255, 0, 0));
    QCOMPARE(right.pixelColor(10, 10), QColor(0, 0, 255));
    QCOMPARE(imageLabel(viewer)->pixmap(Qt::ReturnByValue).size(), QSize(80, 120));

    viewer.lRotate();
    const QImage back(path);
    // The format is converted before comparing because the saved PNG may read back in another
    // pixel format.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), original);

    // Without a file to save to, nothing turns.
    TImageViewer empty;
    // With no loaded file this turn does nothing, and no name appears.
    empty.rRotate();
    QVERIFY(empty.getImageName().isEmpty());
}

void tst_TImageViewer::turnOfJpegReplacesFile()
{
    const QString path = mDir.filePath(QStringLiteral("turn.jpg"));
    QVERIFY(quadrants(QSize(64, 32)).save(path));
    TImageViewer viewer;
    QVERIFY(viewer.loadFile(path));
    viewer.lRotate();
    // JPEG is lossy, so only the swapped size is checked: 64 x 32 becomes 32 x 64 after a left
    // turn.
    QCOMPARE(QImage(path).size(), QSize(32, 64));
    // A null image is refused and changes nothing.
    QVERIFY(!viewer.replaceImg(QPixmap()));
    QCOMPARE(QImage(path).size(), QSize(32, 64));
}

void tst_TImageViewer::captureReplacesImage()
{
    QImage screen(QGuiApplication::primaryScreen()->size(), QImage::Format_RGB32);
    screen.fill(QColor(10, 200, 30));
    // Each grab returns a plain green image the size of the primary screen; the grabber is reset
    // at the end of this test.
    TScreenShotWidget::setScreenGrabber([screen] { return QPixmap::fromImage(screen); });

    // Before any file is loaded the capture changes nothing.
    TImageViewer empty;
    empty.screenshot();
    // The capture window is looked up among the top-level widgets; the last match found wins.
    auto *capture = qobject_cast<TScreenShotWidget *>(QApplication::activeWindow());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<TScreenShotWidget *>(window))
            capture = found;
    }
    QVERIFY(capture);
    QCOMPARE(capture->state(), TScreenShotWidget::ChoosingRegion);
    // A drag from (10, 10) to (49, 29), with both ends included, selects a 40 x 20 region.
    capturetest::drag(capture->findChild<SelectRect *>(), QPoint(10, 10), QPoint(49, 29));
    // The QPointer becomes null once the capture widget is deleted; QTRY_VERIFY runs the event
    // loop until that happens.
    QPointer<TScreenShotWidget> guard(capture);
    capture->slotOk();
    QTRY_VERIFY(guard.isNull());
    // Confirming a capture on a viewer with no file saves nothing and sets no name.
    QVERIFY(empty.getImageName().isEmpty());

    const QString path = mDir.filePath(QStringLiteral("captured.png"));
    QVERIFY(quadrants(QSize(120, 80)).save(path));
    TImageViewer viewer;
    QVERIFY(viewer.loadFile(path));
    viewer.screenshot();
    // The pointer is cleared so the deleted first capture widget cannot be picked up again.
    capture = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<TScreenShotWidget *>(window))
            capture = found;
    }
    QVERIFY(capture);
    capturetest::drag(capture->findChild<SelectRect *>(), QPoint(10, 10), QPoint(49, 29));
    guard = capture;
    capture->slotOk();
    QTRY_VERIFY(guard.isNull());
    const QImage saved(path);
    // The loaded file is overwritten with the 40 x 20 green region.
    QCOMPARE(saved.size(), QSize(40, 20));
    QCOMPARE(saved.pixelColor(5, 5), QColor(10, 200, 30));
    TScreenShotWidget::setScreenGrabber(nullptr);
}

void tst_TImageViewer::contextMenu()
{
    TImageViewer viewer;
    viewer.show();
    QMenu *menu = viewer.contextMenu();
    QVERIFY(menu);
    // The menu holds two actions, and the scroll area sends custom context menu requests.
    QCOMPARE(menu->actions().size(), 2);
    auto *area = viewer.findChild<QScrollArea *>();
    QCOMPARE(area->contextMenuPolicy(), Qt::CustomContextMenu);
    Q_EMIT area->customContextMenuRequested(QPoint(5, 5));
    // With no image loaded the request is ignored; after a load the same request shows the menu.
    QVERIFY(!menu->isVisible());
    QVERIFY(viewer.loadFile(mPng));
    Q_EMIT area->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(menu->isVisible());
    // The popup is hidden so it does not stay open after the test.
    menu->hide();
}

void tst_TImageViewer::commonKeys()
{
    TImageViewer viewer;
    // The "tool_tip" key sets the widget's tooltip, and "enabled" reads back through getAttr as
    // the same value.
    viewer.setAttr(QStringLiteral("tool_tip"), QStringLiteral("picture"));
    QCOMPARE(viewer.toolTip(), QStringLiteral("picture"));
    viewer.setAttr(QStringLiteral("enabled"), false);
    QCOMPARE(viewer.getAttr(QStringLiteral("enabled")), QVariant(false));
    // The tool bar holds the turns and the capture, in that order.
    QStringList texts;
    for (QAction *action : viewer.findChild<QToolBar *>()->actions())
        texts << action->text();
    // The expected texts go through tr as well, so the check holds under any loaded translation.
    QCOMPARE(texts, (QStringList {TImageViewer::tr("RotateLeft"), TImageViewer::tr("RotateRight"),
                                  TImageViewer::tr("Screenshot")}));
}

// Q_OBJECT is declared in this .cpp, so the moc output is included right after the main.
QTEST_MAIN(tst_TImageViewer)
#include "tst_timageviewer.moc"
