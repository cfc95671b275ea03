// The plain attribute wrappers: the shape they share, then what each adds.
#include "controlstest.h"
#include "taction.h"
#include "tcalendarwidget.h"
#include "tdockwidget.h"
#include "tdoubleclickcalendarwiget.h"
#include "tfontcombobox.h"
#include "tframe.h"
#include "tgraphicsview.h"
#include "tgroupbox.h"
#include "tmdiarea.h"
#include "tmenu.h"
#include "tmenubar.h"
#include "tprogressbar.h"
#include "tradiobutton.h"
#include "tresource.h"
#include "tscrollarea.h"
#include "tscrollbar.h"
#include "tstackedlayout.h"
#include "tstackedwidget.h"
#include "tstatusbar.h"
#include "ttabwidget.h"
#include "ttoolbar.h"
#include "ttoolbox.h"
#include "twizard.h"
#include "twizardpage.h"

#include <QFocusEvent>
#include <QJSEngine>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using controlstest::types;

namespace {

// Bundles one freshly built wrapper with the name of the Qt class it must derive from directly.
// The factory sets object and ui to the same instance, so the caller owns that instance through
// object alone and deletes it exactly once.
struct Made
{
    QObject *object;
    TUiInterface *ui;
    // Points at a string literal passed to factory(), so it stays valid after the factory's lambda
    // has returned.
    const char *qtBase;
};

using Factory = std::function<Made()>;

// Each call of the returned function heap-allocates a new W, so every data row and every test gets
// its own instance. W must convert to both QObject* and TUiInterface*, or the brace initialisation
// of Made does not compile.
template<typename W>
Factory factory(const char *iQtBase)
{
    return [iQtBase] {
        auto *w = new W;
        return Made {w, w, iQtBase};
    };
}

// A function-local static, built on first use and shared by shape_data and wrapperNamed. Adding an
// entry here adds a shape row automatically. Its name string is both the row tag and the lookup
// key that ownKeys and focusOutPair rows must spell exactly.
const QList<QPair<const char *, Factory>> &allWrappers()
{
    static const QList<QPair<const char *, Factory>> list {
            {"TAction", factory<TAction>("QAction")},
            {"TCalendarWidget", factory<TCalendarWidget>("QCalendarWidget")},
            {"TDockWidget", factory<TDockWidget>("QDockWidget")},
            {"TFontComboBox", factory<TFontComboBox>("QFontComboBox")},
            {"TFrame", factory<TFrame>("QFrame")},
            {"TGraphicsView", factory<TGraphicsView>("QGraphicsView")},
            {"TGroupBox", factory<TGroupBox>("QGroupBox")},
            {"TMdiArea", factory<TMdiArea>("QMdiArea")},
            {"TMenu", factory<TMenu>("QMenu")},
            {"TMenuBar", factory<TMenuBar>("QMenuBar")},
            {"TProgressBar", factory<TProgressBar>("QProgressBar")},
            {"TRadioButton", factory<TRadioButton>("QRadioButton")},
            {"TScrollArea", factory<TScrollArea>("QScrollArea")},
            {"TScrollBar", factory<TScrollBar>("QScrollBar")},
            {"TStackedWidget", factory<TStackedWidget>("QStackedWidget")},
            {"TStatusBar", factory<TStatusBar>("QStatusBar")},
            {"TToolBar", factory<TToolBar>("QToolBar")},
            {"TToolBox", factory<TToolBox>("QToolBox")},
            {"TWizard", factory<TWizard>("QWizard")},
            {"TWizardPage", factory<TWizardPage>("QWizardPage")},
            {"TTabWidget", factory<TTabWidget>("QTabWidget")},
    };
    return list;
}

// Linear search with an exact, case-sensitive match. An unknown name yields an empty
// std::function, and calling that throws std::bad_function_call, so each data row must use a name
// from allWrappers().
Factory wrapperNamed(const QString &iName)
{
    for (const auto &entry : allWrappers()) {
        if (iName == QLatin1String(entry.first))
            return entry.second;
    }
    return {};
}

// Sent straight to the widget with sendEvent, so the wrapper's focus-out handling runs without
// showing a window or moving real focus.
QFocusEvent focusLoss() { return QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason); }

// Both the local and the scene position are (2, 2), inside any widget. For a release, the
// held-buttons state is NoButton because the button has just been let go; for a press, it is the
// pressed button. sendEvent delivers synchronously, so the handler has run by the time this
// returns.
void sendMouse(QWidget *iWidget, QEvent::Type iType, Qt::MouseButton iButton)
{
    QMouseEvent event(iType, QPointF(2, 2), QPointF(2, 2), iButton,
                      iType == QEvent::MouseButtonRelease ? Qt::NoButton : iButton, Qt::NoModifier);
    QApplication::sendEvent(iWidget, &event);
}

} // namespace

// Lets std::function travel in a QVariant, which QTest::addColumn<Factory> and QFETCH(Factory,
// ...) need.
Q_DECLARE_METATYPE(Factory)

class tst_TPlainWrappers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shape_data();
    void shape();
    void ownKeys_data();
    void ownKeys();
    void scrollAreaFrameShapeReadsAsEnum();
    void actionIconIsTrimmedAndReadsIconText();
    void focusOutPair_data();
    void focusOutPair();
    void focusOutListenerMayDestroy();
    void graphicsViewFocusOut();
    void radioButtonClicked();
    void frameSizeChanged();
    void stackedLayout();
    void doubleClickCalendar_data();
    void doubleClickCalendar();
    void doubleClickCalendarSharesFlags();
    void doubleClickCalendarObjectEventsStillWork();
};

// One row per wrapper, tagged by its class name, so a failure names the wrapper at fault.
void tst_TPlainWrappers::shape_data()
{
    QTest::addColumn<Factory>("make");
    for (const auto &entry : allWrappers())
        QTest::newRow(entry.first) << entry.second;
}

// Every wrapper: Qt base first, the attribute slots visible to scripts, the
// common keys through setAttr (also "enabled", which no wrapper lists), and
// case-sensitive own keys that fall through to nothing.
void tst_TPlainWrappers::shape()
{
    QFETCH(Factory, make);
    const Made made = make();
    // Owning the object here frees it even when a QCOMPARE or QVERIFY fails and returns early from
    // the test.
    std::unique_ptr<QObject> owner(made.object);
    // inherits() accepts any ancestor. The next line is stricter: the wrapper must derive from the
    // Qt class directly, with no class in between.
    QVERIFY(made.object->inherits(made.qtBase));
    QCOMPARE(made.object->metaObject()->superClass()->className(), made.qtBase);

    const QMetaObject *mo = made.object->metaObject();
    // A signature missing from the meta-object gives -1. An index below methodOffset() means the
    // method is declared only by a base class. Both fail, so each slot must be declared by the
    // wrapper itself, and the signature is passed as the failure message.
    for (const char *sig :
         {"setAttr(QString,QVariant)", "getAttr(QString,QVariant)", "getAttr(QString)", "getAttr()", "set(QJSValue)",
          "get(QVariant)", "setDefault(QJSValue)", "getDefault(QVariant)", "signal(QString,QVariant,QString)"}) {
        QVERIFY2(mo->indexOfMethod(sig) >= mo->methodOffset(), sig);
    }

    // "enabled" is handled by the shared setAttr path and, with an invalid default, reads back as
    // false.
    made.ui->setAttr("enabled", false);
    QCOMPARE(made.object->property("enabled").toBool(), false);
    QCOMPARE(made.ui->getAttr("enabled", QVariant()), QVariant(false));

    QJSEngine engine;
    controlstest::expose(engine, "w", made.object);
    // Setting "no_such_key" must not stop the script, since the last expression still has to yield
    // 7. The JS object {id: 7} must survive the round trip through setAttr and getAttr.
    const QJSValue r = CONTROLS_EVAL(engine, "w.setAttr('tool_tip', 'hint'); w.setAttr('user_data', {id: 7});"
                                             "w.setAttr('no_such_key', 1); w.getAttr('user_data').id");
    QCOMPARE(r.toInt(), 7);
    if (made.object->isWidgetType()) // an action has a key of its own, "tooltip"
        QCOMPARE(made.object->property("toolTip").toString(), QString("hint"));
    // user_data on a widget lands in the dynamic property tui_user_data as a QVariantMap. TAction
    // is the exception and stores it in data() instead (see actionIconIsTrimmedAndReadsIconText).
    QCOMPARE(made.object->property("tui_user_data"), QVariant(QVariantMap {{"id", 7}}));

    // The spy is created after the earlier setAttr calls, so only the validation_state change is
    // counted: exactly one emission, of type validation_state_changed.
    QSignalSpy spy(made.object, SIGNAL(signal(QString, QVariant, QString)));
    made.ui->setAttr("validation_state", "error");
    QCOMPARE(types(spy), QStringList {"validation_state_changed"});
}

void tst_TPlainWrappers::ownKeys_data()
{
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("property"); // Qt property that shows the effect
    QTest::addColumn<QVariant>("effect");
    QTest::addColumn<QVariant>("readBack"); // getAttr(key); invalid: not readable

    // Builds one row, turning the char* names into QString columns.
    auto row = [](const char *name, const char *w, const char *key, const QVariant &value, const char *prop,
                  const QVariant &effect, const QVariant &readBack) {
        QTest::newRow(name) << QString(w) << QString(key) << value << QString(prop) << effect << readBack;
    };
    // An invalid QVariant means "do not check" in the effect column and "getAttr must return an
    // invalid value" in the readBack column.
    const QVariant none;
    row("group box title", "TGroupBox", "title", "Orders", "title", "Orders", "Orders");
    // Keys are case-sensitive: "TITLE" sets nothing, the title stays empty, and nothing reads
    // back.
    row("group box TITLE is no key", "TGroupBox", "TITLE", "x", "title", "", none);
    // The alignment name is turned into the Qt flag. It is compared as an int and cannot be read
    // back.
    row("group box alignment", "TGroupBox", "alignment", "AlignRight", "alignment", int(Qt::AlignRight), none);
    // A number given for a text key is converted, so 5 becomes the title "5".
    row("dock title from a number", "TDockWidget", "window_title", 5, "windowTitle", "5", "5");
    row("calendar value", "TCalendarWidget", "value", "2024-02-29", "selectedDate", QDate(2024, 2, 29), "2024-02-29");
    // currentFont is not compared, because QFont equality is stricter than the family; only the
    // family read back is checked.
    row("font family", "TFontComboBox", "value", "DejaVu Sans", "currentFont", none, "DejaVu Sans");
    // Frame shape names are trimmed and matched regardless of case: " hline " gives QFrame::HLine.
    row("frame shape any case", "TFrame", "frame_shape", " hline ", "frameShape", int(QFrame::HLine), none);
    // An unrecognised shape name gives NoFrame rather than leaving the shape unchanged.
    row("frame shape unknown", "TFrame", "frame_shape", "Round", "frameShape", int(QFrame::NoFrame), none);
    row("frame shadow", "TFrame", "frame_shadow", "Sunken", "frameShadow", int(QFrame::Sunken), none);
    // The line width given as text, "3", is converted to the int 3.
    row("frame line width", "TFrame", "line_width", "3", "lineWidth", 3, none);
    row("frame mid-line width", "TFrame", "mid_line_width", 2, "midLineWidth", 2, none);
    row("scroll area resizable", "TScrollArea", "widget_resizable", true, "widgetResizable", true, true);
    // widget_resizable only takes a real bool. The string "true" is ignored, so the property keeps
    // its starting value, false.
    row("scroll area resizable from text ignored", "TScrollArea", "widget_resizable", "true", "widgetResizable", false,
        false);
    row("scroll area shape", "TScrollArea", "frame_shape", "Box", "frameShape", int(QFrame::Box), int(QFrame::Box));
    // Only a shape name is accepted here. The number is ignored, and the shape stays StyledPanel,
    // the one the scroll area starts with.
    row("scroll area shape from number ignored", "TScrollArea", "frame_shape", int(QFrame::Box), "frameShape",
        int(QFrame::StyledPanel), int(QFrame::StyledPanel));
    row("action text", "TAction", "text", "Save", "text", "Save", "Save");
    row("action tooltip", "TAction", "tooltip", "Saves", "toolTip", "Saves", "Saves");
    // The text is parsed into a QKeySequence, which getAttr does not expose.
    row("action shortcut", "TAction", "shortcut", "Ctrl+S", "shortcut", QKeySequence("Ctrl+S"), none);
}

void tst_TPlainWrappers::ownKeys()
{
    QFETCH(QString, wrapper);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, property);
    QFETCH(QVariant, effect);
    QFETCH(QVariant, readBack);

    // Rows name their wrapper by string; see wrapperNamed for what happens if it is misspelt.
    const Made made = wrapperNamed(wrapper)();
    std::unique_ptr<QObject> owner(made.object);
    made.ui->setAttr(key, value);
    const QVariant shown = made.object->property(qPrintable(property));
    if (effect.isValid()) {
        // Enum-valued properties such as frameShape come back as their own enum types, so an int
        // effect is compared numerically. For example, int(QFrame::HLine) is checked against
        // shown.toInt().
        if (shown.canConvert<int>() && effect.userType() == QMetaType::Int)
            QCOMPARE(shown.toInt(), effect.toInt());
        else
            QCOMPARE(shown, effect);
    }
    const QVariant read = made.ui->getAttr(key, QVariant());
    // Every row with an invalid readBack requires getAttr to return an invalid QVariant; only the
    // user_data key is exempted.
    if (!readBack.isValid()) {
        QVERIFY(!read.isValid() || key == QLatin1String("user_data"));
    } else if (readBack.userType() == QMetaType::Int) {
        QCOMPARE(read.toInt(), readBack.toInt());
    } else {
        QCOMPARE(read, readBack);
    }
}

// TScrollArea's frame_shape reads back typed as the enum QFrame::Shape, not as a plain int or a
// string.
void tst_TPlainWrappers::scrollAreaFrameShapeReadsAsEnum()
{
    TScrollArea area;
    area.setAttr("frame_shape", "Panel");
    const QVariant shape = area.getAttr("frame_shape");
    QCOMPARE(shape.userType(), qMetaTypeId<QFrame::Shape>());
    QCOMPARE(QString(shape.typeName()), QString("QFrame::Shape"));
    QCOMPARE(shape.toInt(), int(QFrame::Panel));
}

void tst_TPlainWrappers::actionIconIsTrimmedAndReadsIconText()
{
    // The icon is written to a fresh directory that is registered with the process-wide TResource
    // icon path, so the lookup below can find "wrapcheck.svg" by its bare name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile svg(dir.filePath("wrapcheck.svg"));
    QVERIFY(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#000'/></svg>");
    svg.close();
    TResource::instance()->appendIconPath(dir.path());

    TAction action("&Open file");
    // The surrounding spaces and the missing ".svg" suffix must not stop the lookup. The 16x16
    // size confirms the SVG written above was loaded.
    action.setAttr("icon", " wrapcheck ");
    QVERIFY(!action.icon().isNull());
    QVERIFY(action.icon().availableSizes().contains(QSize(16, 16)));
    // The name given is not kept: the key reads the action's icon text.
    QCOMPARE(action.getAttr("icon"), QVariant("Open file"));

    // On an action, user_data goes into QAction::data() rather than a dynamic property.
    action.setAttr("user_data", 42);
    QCOMPARE(action.data(), QVariant(42));
    QCOMPARE(action.getAttr("user_data"), QVariant(42));

    // Unregisters the path, so that later icon lookups in the same process do not see the
    // temporary directory.
    TResource::instance()->removeIconPath(dir.path());
}

// A focus-out must report whether the value now differs from the default set through setDefault.
void tst_TPlainWrappers::focusOutPair_data()
{
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");

    QTest::newRow("calendar at its default")
            << "TCalendarWidget" << QVariant("2024-01-02") << QVariant("2024-01-02") << false;
    QTest::newRow("calendar off its default")
            << "TCalendarWidget" << QVariant("2024-01-02") << QVariant("2024-01-03") << true;
    // With no default set, any value counts as changed.
    QTest::newRow("calendar without default") << "TCalendarWidget" << QVariant() << QVariant("2024-01-03") << true;
    QTest::newRow("font at its default") << "TFontComboBox" << QVariant("DejaVu Sans") << QVariant("DejaVu Sans")
                                         << false;
    // The default names a family that differs from the value, so the value counts as changed.
    QTest::newRow("font off its default")
            << "TFontComboBox" << QVariant("No Such Family") << QVariant("DejaVu Sans") << true;
}

void tst_TPlainWrappers::focusOutPair()
{
    QFETCH(QString, wrapper);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, value);
    QFETCH(bool, changed);

    const Made made = wrapperNamed(wrapper)();
    std::unique_ptr<QObject> owner(made.object);
    // The default is set only for rows that have one, then the value is set through the same
    // attribute key that setDefault's map uses.
    if (defaultValue.isValid())
        made.ui->setDefault(QVariantMap {{"value", defaultValue}});
    made.ui->setAttr("value", value);
    // Created after setAttr, so only the signals caused by the focus-out are recorded.
    QSignalSpy spy(made.object, SIGNAL(signal(QString, QVariant, QString)));
    QFocusEvent loss = focusLoss();
    QApplication::sendEvent(made.object, &loss);
    // Order matters: editing_finished (with no data) first, then value_changed, whose second
    // argument is the changed flag and whose third is an empty string.
    QCOMPARE(types(spy), (QStringList {"editing_finished", "value_changed"}));
    QVERIFY(!spy.at(0).at(1).isValid());
    QCOMPARE(spy.at(1).at(1), QVariant(changed));
    QCOMPARE(spy.at(1).at(2), QVariant(QString()));
}

// The listener deletes the calendar from inside the first signal of its focus-out handling. The
// wrapper must not touch itself after that emission; the QPointer shows that the object is gone
// and that the handling returned without using it.
void tst_TPlainWrappers::focusOutListenerMayDestroy()
{
    QPointer<TCalendarWidget> calendar = new TCalendarWidget;
    // Capturing the QPointer by reference lets the lambda see it cleared once the calendar is
    // deleted. The connection dies with its sender, so later emissions reach nothing.
    connect(calendar.data(), &TCalendarWidget::signal, this, [&calendar] { delete calendar.data(); });
    QFocusEvent loss = focusLoss();
    QApplication::sendEvent(calendar.data(), &loss);
    QVERIFY(calendar.isNull());
}

// A graphics view has no value, so focus-out yields editing_finished alone, with no value_changed.
void tst_TPlainWrappers::graphicsViewFocusOut()
{
    TGraphicsView view;
    QSignalSpy spy(&view, &TGraphicsView::signal);
    QFocusEvent loss = focusLoss();
    QApplication::sendEvent(&view, &loss);
    QCOMPARE(types(spy), QStringList {"editing_finished"});
}

void tst_TPlainWrappers::radioButtonClicked()
{
    TRadioButton radio;
    QSignalSpy spy(&radio, &TRadioButton::signal);
    // With auto-exclusive on, clicking an unchecked radio button checks it. After auto-exclusive
    // is turned off, a second click unchecks it, so the two signals carry true and then false.
    radio.click();
    radio.setAutoExclusive(false);
    radio.click();
    QCOMPARE(types(spy), (QStringList {"clicked", "clicked"}));
    QCOMPARE(spy.at(0).at(1), QVariant(true));
    QCOMPARE(spy.at(1).at(1), QVariant(false));
    QCOMPARE(spy.at(1).at(2), QVariant(QString()));
}

void tst_TPlainWrappers::frameSizeChanged()
{
    TFrame frame;
    // sizeChanged carries the new size as its first argument.
    QSignalSpy spy(&frame, &TFrame::sizeChanged);
    frame.resize(120, 40);
    frame.show(); // resize events reach a widget once it is shown
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.resize(150, 60);
    // Resize events of a shown top-level may arrive through the event loop, so this waits. The
    // last emission must carry the final size, 150x60.
    QTRY_VERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toSize(), QSize(150, 60));
}

void tst_TPlainWrappers::stackedLayout()
{
    QWidget host;
    // Constructing with a parent installs the layout on that widget.
    auto *layout = new TStackedLayout(&host);
    QCOMPARE(host.layout(), layout);
    // The class name is TStackedLayout only if the subclass has its own meta-object; otherwise it
    // would report QStackedLayout.
    QCOMPARE(QString(layout->metaObject()->className()), QString("TStackedLayout"));
    layout->addWidget(new QWidget);
    QCOMPARE(layout->count(), 1);
}

void tst_TPlainWrappers::doubleClickCalendar_data()
{
    // Event types sent to the calendar, and how many doubleClick() follow.
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<int>("clicks");

    // Event types are stored as ints because the column is a QList<int>. LayoutRequest is sent as
    // a plain QEvent, and the others as left-button mouse events.
    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    const int layout = QEvent::LayoutRequest;
    // The rows expect that each press and each LayoutRequest makes the calendar ignore one later
    // release, and that any release not ignored emits doubleClick. So {press, layout, release,
    // release, release} gives 1.
    QTest::newRow("bare release") << QList<int> {release} << 1;
    QTest::newRow("press then release") << QList<int> {press, release} << 0;
    QTest::newRow("second release of a press") << QList<int> {press, release, release} << 1;
    QTest::newRow("relayout swallows one release") << QList<int> {layout, release, release} << 1;
    QTest::newRow("press and relayout swallow two") << QList<int> {press, layout, release, release, release} << 1;
}

void tst_TPlainWrappers::doubleClickCalendar()
{
    QFETCH(QList<int>, events);
    QFETCH(int, clicks);

    TDoubleClickCalendarWiget calendar;
    // Let the calendar's own relayouts pass, then start from clear flags.
    QCoreApplication::sendPostedEvents();
    sendMouse(&calendar, QEvent::MouseButtonRelease, Qt::LeftButton);
    sendMouse(&calendar, QEvent::MouseButtonRelease, Qt::LeftButton);
    // A known date, so the date carried by doubleClick can be checked.
    calendar.setSelectedDate(QDate(2024, 5, 6));

    QSignalSpy spy(&calendar, &TDoubleClickCalendarWiget::doubleClick);
    for (int type : events) {
        if (type == QEvent::LayoutRequest) {
            QEvent e(QEvent::LayoutRequest);
            // The calendar must report the LayoutRequest as handled: sendEvent must return true.
            QVERIFY(QApplication::sendEvent(&calendar, &e));
        } else {
            sendMouse(&calendar, QEvent::Type(type), Qt::LeftButton);
        }
    }
    QCOMPARE(spy.count(), clicks);
    if (clicks)
        QCOMPARE(spy.last().at(0).toDate(), QDate(2024, 5, 6));
}

// The ignore-next-release state is shared between instances. A press on the first calendar makes
// the second one swallow its next release, and only the release after that emits.
void tst_TPlainWrappers::doubleClickCalendarSharesFlags()
{
    QWidget parent;
    TDoubleClickCalendarWiget first(&parent);
    QCOMPARE(first.parentWidget(), nullptr); // the chooser places it
    TDoubleClickCalendarWiget second;
    // As in doubleClickCalendar: let queued relayouts pass, then use up pending swallows before
    // the spy exists.
    QCoreApplication::sendPostedEvents();
    sendMouse(&first, QEvent::MouseButtonRelease, Qt::LeftButton);
    sendMouse(&first, QEvent::MouseButtonRelease, Qt::LeftButton);

    QSignalSpy spy(&second, &TDoubleClickCalendarWiget::doubleClick);
    sendMouse(&first, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(&second, QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(spy.count(), 0); // the press on the first swallowed it
    sendMouse(&second, QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

// The calendar's event handling must still pass ordinary object events on. Both the queued call
// and deleteLater arrive as posted events; the call is posted first, so it must run before the
// deferred delete.
void tst_TPlainWrappers::doubleClickCalendarObjectEventsStillWork()
{
    QPointer<TDoubleClickCalendarWiget> calendar = new TDoubleClickCalendarWiget;
    bool called = false;
    QMetaObject::invokeMethod(
            calendar.data(), [&called] { called = true; }, Qt::QueuedConnection);
    calendar->deleteLater();
    // QTRY_VERIFY spins the event loop, which delivers both posted events.
    QTRY_VERIFY(calendar.isNull());
    QVERIFY(called);
}

QTEST_MAIN(tst_TPlainWrappers)
#include "tst_tplainwrappers.moc"
