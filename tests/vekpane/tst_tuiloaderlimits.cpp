// A host of UI-loader forms that never imports the script plug-in: the
// widget library alone keeps every widget of its forms within 8192 pixels a
// side, whether a description's functions or its property data size it,
// and keeps Qt from opening a pipe that a style sheet names as an image.
#include "tst_tuiloadercreator.h"
#include "tuiloader.h"
#include "vekpipewatchdog.h"

#include <QTemporaryDir>
#include <QtTest>

using tuiloadertest::Form;

class tst_TUiLoaderLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizesWithinBound_data();
    void sizesWithinBound();
    void styleSheetPipes_data();
    void styleSheetPipes();
};

void tst_TUiLoaderLimits::sizesWithinBound_data()
{
    // A form whose widget "w" asks for more than the bound; whether w is
    // shown as a window of its own; its size then, and the one error line.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("line");
    QTest::newRow("field sized by a function of the description")
            << "{type:'Pane', child:{type:'Pane', name:'w', initCallback:function(_this, obj){"
               " obj.maximumHeight = 32; obj.minimumHeight = 32; obj.minimumWidth = 20000; }}}"
            << QSize(8192, 32) << "VekPane: the widget needs at least 20000 x 32 pixels, more than 8192 on a side";
    QTest::newRow("field sized by property data")
            << "{type:'Pane', child:{type:'Frame', name:'w',"
               " property:{maximumHeight:32, minimumHeight:32, minimumWidth:30000}}}"
            << QSize(8192, 32) << "TFrame: the widget needs at least 30000 x 32 pixels, more than 8192 on a side";
    QTest::newRow("floating dock sized by property data")
            << "{type:'MainWindow', child:[{type:'Pane'},"
               " {type:'DockWidget', name:'w', pack:{area:'left'},"
               "  property:{minimumWidth:20000, minimumHeight:100, maximumHeight:100},"
               "  initCallback:function(_this, obj){ obj.floating = true; obj.show(); }}]}"
            << QSize(8192, 100)
            << "TDockWidget: the window needs at least 20000 x 100 pixels, more than 8192 on a side";
    // The scroll area sizes the widget it scrolls to what its layout needs,
    // again each time the widget is cut back.
    QTest::newRow("scrolled widget whose fields need more")
            << "{type:'ScrollArea', property:{widgetResizable:true}, child:{type:'Frame', name:'w',"
               " property:{minimumWidth:100, maximumWidth:100}, child:[{type:'Frame', property:{minimumHeight:5000}},"
               " {type:'Frame', property:{minimumHeight:5000}}]}}"
            << QSize(100, 8192) << "TFrame: the widget is sized";
}

void tst_TUiLoaderLimits::sizesWithinBound()
{
    QFETCH(QString, description);
    QFETCH(QSize, size);
    QFETCH(QString, line);
    Form form;
    QVERIFY(form.build(description));
    auto *w = form.find<QWidget>(QStringLiteral("w"));
    QVERIFY(w);
    // Unbounded, each grab would be as large as the widget asks for.
    for (int i = 0; i < 3; ++i) {
        const QPixmap grabbed = w->grab();
        QVERIFY2(grabbed.width() <= 8192 && grabbed.height() <= 8192,
                 qPrintable(QStringLiteral("%1 x %2").arg(grabbed.width()).arg(grabbed.height())));
    }
    QCOMPARE(w->size(), size);
    QCOMPARE(w->isWindow(), w->inherits("QDockWidget"));
    QCOMPARE(form.log.texts(QStringLiteral("error")).filter(line).size(), 1);
}

void tst_TUiLoaderLimits::styleSheetPipes_data()
{
    // How a form gives its widget "w" a style sheet naming the image %1.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("where");
    // An empty description: the host adds w itself and writes Qt's property
    // by name, as a script does, before the form is first shown.
    QTest::addColumn<QString>("hostSheet");
    const QString sheet = QStringLiteral("QWidget { background-image: url(%1); color: #123456 }");
    QTest::newRow("Qt's property in the description's data")
            << "{type:'Frame', name:'w', property:{styleSheet:'" + sheet + "'}}"
            << "TUiLoader: the style sheet of" << QString();
    QTest::newRow("the shared key in the description's data")
            << "{type:'Pane', name:'w', property:{stylesheet:'" + sheet + "'}}"
            << "VekPane \"stylesheet\"" << QString();
    QTest::newRow("Qt's property written before the widget is shown") << "{type:'Pane', name:'holder'}"
                                                                      << "the style sheet of TFrame" << sheet;
    // Validation runs once the form is shown, and restyles the field at once.
    QTest::newRow("the sheet a validator gives")
            << "{type:'LineEdit', name:'w', validate:function(){ return ['bad', 'ERROR', '" + sheet + "']; }}"
            << "TUiLoader: the style sheet a validator gives" << QString();
}

void tst_TUiLoaderLimits::styleSheetPipes()
{
    QFETCH(QString, description);
    QFETCH(QString, where);
    QFETCH(QString, hostSheet);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    VekTest::PipeWatchdog pipe(dir.filePath(QStringLiteral("pipe.png")));
    QVERIFY(pipe.isValid());
    Form form;
    QVERIFY(form.build(description.arg(pipe.path())));
    if (!hostSheet.isEmpty()) {
        auto *frame = new TFrame(form.find<QWidget>(QStringLiteral("holder")));
        frame->setObjectName(QStringLiteral("w"));
        QVERIFY(frame->setProperty("styleSheet", hostSheet.arg(pipe.path())));
    }
    auto *w = form.find<QWidget>(QStringLiteral("w"));
    QVERIFY(w);
    form.loader.resize(200, 100);
    form.loader.show();
    QVERIFY(!form.loader.grab().isNull());
    form.live();
    form.loader.validateAll(QStringLiteral("SAVE"));
    QVERIFY(!form.loader.grab().isNull());
    QVERIFY2(!pipe.rescued(), "the pipe was opened for reading");

    // The image goes, the rest of the sheet stays and applies.
    QCOMPARE(w->styleSheet(), QStringLiteral("QWidget { background-image: url(); color: #123456 }"));
    QCOMPARE(w->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    const QStringList lines = form.log.texts(QStringLiteral("error"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).contains(where) && lines.at(0).contains(pipe.path())
                     && lines.at(0).contains(QLatin1String("not a regular file")),
             qPrintable(lines.at(0)));
}

QTEST_MAIN(tst_TUiLoaderLimits)
#include "tst_tuiloaderlimits.moc"
