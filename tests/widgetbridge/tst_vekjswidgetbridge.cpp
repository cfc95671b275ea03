// The plug-in class in this process, on the offscreen platform: its rules
// for the base folder and the DPI ratio, the factories' parent rule, the
// ownership of what they make, deletion, and the plug-in file's metadata.
#include "vekjsplugin.h"
#include "vekjswidgetbridge.h"

#include "tcheckbox.h"
#include "tcombobox.h"
#include "tformlayout.h"
#include "theaderviewpopup.h"
#include "tlogger.h"
#include "tmulticheckbox.h"
#include "ttablechooserdialog.h"
#include "ttableview.h"
#include "ttheme.h"
#include "ttitleexpander.h"
#include "vekpane.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QJSEngine>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>

// Hands scripts parentless objects the way any slot does when nobody claims
// them: the engine takes them, so its collector deletes them.
class PlainMaker : public QObject
{
    Q_OBJECT
    //! A property the host converts as takeAll() does.
    Q_PROPERTY(QJSValue all READ none WRITE takeAll)
public:
    QPointer<QObject> last;
    QPointer<QObject> watched;
    QJSValue none() const { return QJSValue(); }

public Q_SLOTS:
    //! Watches an object without holding it.
    void watch(QObject *iObject) { watched = iObject; }
    QObject *make()
    {
        last = new QObject;
        return last;
    }
    //! A widget without parent, the script's as make() is.
    QObject *makeWidget()
    {
        last = new QWidget;
        return last;
    }
    //! The host's own deferred deletion of an object.
    void dropLater(QObject *iObject) { iObject->deleteLater(); }
    //! Converts a list as a careless slot does: it keeps each object it
    //! meets (also in a list in it) as it goes, while each other element
    //! converts to text, which runs script; then notes whether what it kept
    //! is still alive.
    void takeAll(const QJSValue &iList)
    {
        QList<QPointer<QObject>> kept;
        const auto take = [&kept](const QJSValue &iValue) {
            if (iValue.isQObject())
                kept.append(iValue.toQObject());
            else
                iValue.toString();
        };
        const int length = iList.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < length; ++i) {
            const QJSValue element = iList.property(quint32(i));
            if (element.isArray()) {
                const int inner = element.property(QStringLiteral("length")).toInt();
                for (int j = 0; j < inner; ++j)
                    take(element.property(quint32(j)));
            } else {
                take(element);
            }
        }
        allKeptAlive = !kept.isEmpty() && std::all_of(kept.cbegin(), kept.cend(), [](const QPointer<QObject> &iObj) {
            return !iObj.isNull();
        });
    }

public:
    bool allKeptAlive = false;
};

// Event loops for a script to run inside a call: one pass of a nested loop
// (as a dialog's exec() runs one), the end of the application's loop that
// tui.exec() starts next, and a flush of the deferred deletions. It also
// watches one object without holding it.
class NestedLoops : public QObject
{
    Q_OBJECT
public:
    QPointer<QObject> watched;
    bool goneInLoop = false;

public Q_SLOTS:
    //! Runs one pass of a nested event loop.
    void nested()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    //! Runs the deferred deletions that are due, as a test's wait does.
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    //! Runs a dialog that closes on its first pass.
    void dialog()
    {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
    //! Makes the application's event loop, started next, end after one pass.
    void quitSoon()
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }
    //! Watches an object without holding it.
    void watch(QObject *iObject) { watched = iObject; }
    //! Notes whether the watched object is gone by now.
    void note() { goneInLoop = !watched; }
};

// Drives a script that waits in tui.exec() while a form it made is closed:
// it counts the turns of the event loops (the dispatcher wakes once a turn),
// closes the form at a trigger (a script handler of fired(), or, armed with
// armDrop(), the host's own deleteLater()), notes when the closing call has
// returned and when the form is gone, and then ends the application's loop.
// Ended after five seconds whatever happened.
class Stage : public QObject
{
    Q_OBJECT
public:
    Stage()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] { ++turns; });
        QTimer::singleShot(5000, this, [this] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
    }

    QPointer<QObject> watched;
    QPointer<QObject> drop;
    int turns = 0;
    int turnClosed = -1;
    int turnGone = -1;
    bool aliveWhenClosed = false;
    bool aliveAfterNested = false;
    bool timedOut = false;
    // Whether the form's end ends the application's loop that waits for it.
    bool endsLoop = true;
    QJSValue relayed;

public Q_SLOTS:
    //! Watches the form without holding it.
    void watch(QObject *iObject)
    {
        watched = iObject;
        connect(iObject, &QObject::destroyed, this, [this] {
            turnGone = turns;
            if (turnClosed >= 0 && endsLoop)
                exitSoon();
        });
    }
    //! Takes an object and keeps nothing of it.
    void note(QObject *iObject) { Q_UNUSED(iObject) }
    //! Takes a list and a text and keeps neither: the engine converts the
    //! text, which may run script, with the list on its stack.
    void take(const QJSValue &iList, const QString &iText)
    {
        Q_UNUSED(iList)
        Q_UNUSED(iText)
    }
    //! Calls iFunction from a slot of this stage whenever iButton is
    //! clicked, as a host's slot runs a form's function.
    void relay(QObject *iButton, const QJSValue &iFunction)
    {
        relayed = iFunction;
        connect(iButton, SIGNAL(clicked()), this, SLOT(runRelayed()));
    }
    //! Clicks iButton from a timer of this stage, as a user does: the
    //! button's own code sends clicked().
    void clickSoon(QObject *iButton)
    {
        QTimer::singleShot(0, this, [iButton] {
            if (auto *button = qobject_cast<QAbstractButton *>(iButton))
                button->click();
        });
    }
    //! Runs what relay() was given.
    void runRelayed() { relayed.call(); }
    //! Makes the trigger the host's deleteLater() of iObject.
    void armDrop(QObject *iObject) { drop = iObject; }
    //! Emits started() from a timer.
    void startSoon()
    {
        QTimer::singleShot(0, this, [this] { Q_EMIT started(); });
    }
    //! Pulls the trigger from a timer; the host's deleteLater() is a
    //! closing call of its own.
    void triggerSoon()
    {
        QTimer::singleShot(0, this, [this] {
            const bool host = drop;
            trigger();
            if (host)
                closed();
        });
    }
    //! Runs a nested loop that pulls the trigger and then turns five times.
    void nested()
    {
        QEventLoop loop;
        QTimer::singleShot(0, this, [this] { trigger(); });
        QTimer spin;
        int spins = 0;
        connect(&spin, &QTimer::timeout, &loop, [&] {
            if (++spins == 5)
                loop.quit();
        });
        spin.start(0);
        loop.exec();
        aliveAfterNested = watched;
    }
    //! Notes that the closing call, or the call it ran inside, has returned.
    void closed()
    {
        aliveWhenClosed = watched;
        turnClosed = turns;
        if (!watched && endsLoop)
            exitSoon();
    }

Q_SIGNALS:
    void started();
    void fired();

private:
    void trigger()
    {
        if (drop)
            drop->deleteLater();
        else
            Q_EMIT fired();
    }
    static void exitSoon()
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }
};

// One pass of the event loop, as the application's loop makes it.
static void onePass()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

class tst_VekJsWidgetBridge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baseDir_data();
    void baseDir();
    void dpRatioForWidth_data();
    void dpRatioForWidth();
    void pluginFile();
    void factories_data();
    void factories();
    void deleteObjectIsImmediate();
    void deleteObjectRefusesWhatNoFactoryMade_data();
    void deleteObjectRefusesWhatNoFactoryMade();
    void deleteObjectRefusesWhatIsGone_data();
    void deleteObjectRefusesWhatIsGone();
    void deleteObjectInOwnSignal_data();
    void deleteObjectInOwnSignal();
    void collectorLeavesFactoryObjects_data();
    void collectorLeavesFactoryObjects();
    void deleteObjectWhileACallUsesIt_data();
    void deleteObjectWhileACallUsesIt();
    void deleteObjectThenANestedLoop_data();
    void deleteObjectThenANestedLoop();
    void deleteObjectFreedWhileTheScriptWaitsInExec();
    void deleteObjectFromTopLevelCallsFreedInExec_data();
    void deleteObjectFromTopLevelCallsFreedInExec();
    void symbolInAListOrMap_data();
    void symbolInAListOrMap();
    void handedOutPartsStayWithTheirOwners_data();
    void handedOutPartsStayWithTheirOwners();
    void anyDeferredDeletionWaitsForTheCall_data();
    void anyDeferredDeletionWaitsForTheCall();
    void formClosedWhileItsFunctionWaitsInExec_data();
    void formClosedWhileItsFunctionWaitsInExec();
    void objectInAListOrMapASlotConverts_data();
    void objectInAListOrMapASlotConverts();
    void objectDeletedWhileACallWorksOnAList_data();
    void objectDeletedWhileACallWorksOnAList();
    void fieldSendingItsSignalStays_data();
    void fieldSendingItsSignalStays();
};

void tst_VekJsWidgetBridge::baseDir_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain program folder") << "/opt/vek/linux/bin"
                                          << "/opt/vek/linux/bin";
    QTest::newRow("bundle's MacOS folder") << "/Applications/vek/Vek.app/Contents/MacOS"
                                           << "/Applications/vek";
    QTest::newRow("other case is no bundle") << "/Applications/vek/Vek.app/Contents/macos"
                                             << "/Applications/vek/Vek.app/Contents/macos";
    QTest::newRow("trailing slash") << "/opt/vek/Vek.app/Contents/MacOS/"
                                    << "/opt/vek";
}

void tst_VekJsWidgetBridge::baseDir()
{
    QFETCH(QString, appDir);
    QFETCH(QString, base);
    QCOMPARE(VekJsWidgetBridge::baseDir(appDir), base);
}

void tst_VekJsWidgetBridge::dpRatioForWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("ratio");
    QTest::newRow("no screen") << 0 << 1.0;
    QTest::newRow("narrower, never below 1") << 1366 << 1.0;
    QTest::newRow("design width") << 1920 << 1.0;
    QTest::newRow("one pixel wider") << 1921 << 1921 / 1920.0;
    QTest::newRow("2560") << 2560 << 2560 / 1920.0;
    QTest::newRow("3840") << 3840 << 2.0;
}

void tst_VekJsWidgetBridge::dpRatioForWidth()
{
    QFETCH(int, width);
    QFETCH(double, ratio);
    QCOMPARE(VekJsWidgetBridge::dpRatioForWidth(width), ratio);
}

void tst_VekJsWidgetBridge::pluginFile()
{
    // The built plug-in, as the package loader finds it.
    QPluginLoader loader(QStringLiteral(VEK_BIN_DIR "/vekjslib/tui/tuiplugin.so"));
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("com.qarvon.VekJsPlugin"));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), QStringLiteral("VekJsWidgetBridge"));
    QCOMPARE(meta.value(QStringLiteral("MetaData")).toObject(), QJsonObject());

    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    QCOMPARE(loader.instance(), root);
    QVERIFY(root->qt_metacast("VekJsWidgetBridge"));
    QVERIFY(root->qt_metacast("VekJsPlugin"));
    QCOMPARE(root->qt_metacast("com.qarvon.VekJsPlugin"), root->qt_metacast("VekJsPlugin"));
    QVERIFY(!root->qt_metacast("VekJsRunBridge"));
    QVERIFY(qobject_cast<VekJsPlugin *>(root));
    // Destroyed, the next request makes a new object.
    delete root;
    QVERIFY(loader.instance());
}

void tst_VekJsWidgetBridge::factories_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QString>("parentKind"); // none, pane, layout, object
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("childOfPane");

    const QList<QPair<QByteArray, QString>> widgets = {{"newMainWindow", "TMainWindow"},
                                                       {"newLineEdit", "TLineEdit"},
                                                       {"newPushButton", "TPushButton"},
                                                       {"newWidget", "VekPane"},
                                                       {"newComboBox", "TComboBox"}};
    for (const auto &w : widgets) {
        QTest::addRow("%s without parent", w.first.constData()) << w.first << "none" << w.second << false;
        QTest::addRow("%s on a pane", w.first.constData()) << w.first << "pane" << w.second << true;
        QTest::addRow("%s on a layout", w.first.constData()) << w.first << "layout" << w.second << false;
        QTest::addRow("%s on a plain object", w.first.constData()) << w.first << "object" << w.second << false;
    }
    const QList<QPair<QByteArray, QString>> layouts = {{"newHBoxLayout", "THBoxLayout"},
                                                       {"newVBoxLayout", "TVBoxLayout"},
                                                       {"newGridLayout", "TGridLayout"},
                                                       {"newFormLayout", "TFormLayout"}};
    for (const auto &l : layouts) {
        QTest::addRow("%s without parent", l.first.constData()) << l.first << "none" << l.second << false;
        QTest::addRow("%s on a pane", l.first.constData()) << l.first << "pane" << l.second << true;
        QTest::addRow("%s on a layout", l.first.constData()) << l.first << "layout" << l.second << false;
    }
}

void tst_VekJsWidgetBridge::factories()
{
    QFETCH(QByteArray, factory);
    QFETCH(QString, parentKind);
    QFETCH(QString, className);
    QFETCH(bool, childOfPane);

    VekJsWidgetBridge bridge;
    VekPane pane;
    QObject plain;
    TFormLayout *layout = new TFormLayout(); // owned below when it does not get a widget parent
    QScopedPointer<QObject> layoutOwner(layout);
    QObject *parent = nullptr;
    if (parentKind == QLatin1String("pane"))
        parent = &pane;
    else if (parentKind == QLatin1String("layout"))
        parent = layout;
    else if (parentKind == QLatin1String("object"))
        parent = &plain;

    QObject *made = nullptr;
    if (parentKind == QLatin1String("none"))
        QVERIFY(QMetaObject::invokeMethod(&bridge, factory.constData(), Q_RETURN_ARG(QObject *, made)));
    else
        QVERIFY(QMetaObject::invokeMethod(&bridge, factory.constData(), Q_RETURN_ARG(QObject *, made),
                                          Q_ARG(QObject *, parent)));
    QVERIFY(made);
    QScopedPointer<QObject> owner(made->parent() ? nullptr : made);
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), className);
    QCOMPARE(QQmlEngine::objectOwnership(made), QQmlEngine::CppOwnership);
    if (childOfPane) {
        QCOMPARE(made->parent(), &pane);
        if (auto *l = qobject_cast<QLayout *>(made))
            QCOMPARE(pane.layout(), l); // a layout made on a widget is that widget's layout
    } else {
        QCOMPARE(made->parent(), nullptr);
        QVERIFY(!pane.layout());
    }
}

void tst_VekJsWidgetBridge::deleteObjectIsImmediate()
{
    VekJsWidgetBridge bridge;
    VekPane pane;
    QPointer<QObject> child = bridge.newLineEdit(&pane);
    QVERIFY(child);
    bridge.deleteObject(child);
    QVERIFY(!child); // no turn of the event loop in between
    QVERIFY(pane.findChildren<QWidget *>().isEmpty());
    bridge.deleteObject(nullptr); // nothing happens
}

void tst_VekJsWidgetBridge::deleteObjectRefusesWhatNoFactoryMade_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refused"); // class name in the error, empty when deleted
    QTest::newRow("the theme") << QStringLiteral("tui.deleteObject(tui.theme())") << QStringLiteral("TTheme");
    QTest::newRow("the plug-in itself") << QStringLiteral("tui.deleteObject(tui)")
                                        << QStringLiteral("VekJsWidgetBridge");
    QTest::newRow("somebody else's object") << QStringLiteral("tui.deleteObject(other)") << QStringLiteral("QObject");
    QTest::newRow("a child the factory did not make")
            << QStringLiteral("tui.deleteObject(inner)") << QStringLiteral("QWidget");
    QTest::newRow("a number") << QStringLiteral("tui.deleteObject(5)") << QStringLiteral("number");
    QTest::newRow("a plain script object") << QStringLiteral("tui.deleteObject({})") << QStringLiteral("script object");
    QTest::newRow("null does nothing") << QStringLiteral("tui.deleteObject(null); tui.deleteObject(undefined)")
                                       << QString();
}

void tst_VekJsWidgetBridge::deleteObjectRefusesWhatNoFactoryMade()
{
    QFETCH(QString, code);
    QFETCH(QString, refused);
    QJSEngine engine;
    QPointer<VekJsWidgetBridge> bridge = new VekJsWidgetBridge;
    QScopedPointer<VekJsWidgetBridge> bridgeOwner(bridge.data());
    bridge->jsEngine = &engine;
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("tui"), engine.newQObject(bridge));
    QObject other;
    QQmlEngine::setObjectOwnership(&other, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("other"), engine.newQObject(&other));
    QScopedPointer<QObject> made(bridge->newWidget());
    QPointer<QWidget> inner = new QWidget(qobject_cast<QWidget *>(made.data()));
    QQmlEngine::setObjectOwnership(inner, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("inner"), engine.newQObject(inner));

    const QJSValue result = engine.evaluate(code);
    if (refused.isEmpty()) {
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
    } else {
        QVERIFY(result.isError());
        QVERIFY2(result.toString().contains(
                         QStringLiteral("deleteObject deletes only what a tui factory made, not this %1").arg(refused)),
                 qPrintable(result.toString()));
    }
    // Nothing that was refused went away.
    QVERIFY(bridge);
    QVERIFY(inner);
    QVERIFY(TTheme::instance()->metaObject());
    QCOMPARE(other.metaObject()->className(), "QObject");
}

// A script engine with the plug-in as "tui" and a watcher as "maker".
struct ScriptBench
{
    ScriptBench()
    {
        bridge.jsEngine = &engine;
        QQmlEngine::setObjectOwnership(&bridge, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(&maker, QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("tui"), engine.newQObject(&bridge));
        engine.globalObject().setProperty(QStringLiteral("maker"), engine.newQObject(&maker));
    }
    QJSEngine engine;
    VekJsWidgetBridge bridge;
    PlainMaker maker;
};

void tst_VekJsWidgetBridge::deleteObjectRefusesWhatIsGone_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("deleted twice") << QStringLiteral(
            "var w = tui.newWidget(); tui.deleteObject(w); tui.deleteObject(w)");
    QTest::newRow("gone with its parent")
            << QStringLiteral("var w = tui.newWidget(); var e = tui.newLineEdit(w); tui.deleteObject(w); "
                              "tui.deleteObject(e)");
    QTest::newRow("gone with its parent from inside its own signal")
            << QStringLiteral("var w = tui.newWidget(); var b = tui.newPushButton(w); var caught = '';"
                              "b.clicked.connect(function () { tui.deleteObject(w);"
                              "  try { tui.deleteObject(b); } catch (e) { caught = String(e); } });"
                              "b.click(); if (caught) throw new Error(caught);");
}

void tst_VekJsWidgetBridge::deleteObjectRefusesWhatIsGone()
{
    QFETCH(QString, code);
    ScriptBench bench;
    const QJSValue result = bench.engine.evaluate(code);
    QVERIFY(result.isError());
    QVERIFY2(result.toString().contains(QStringLiteral("was deleted already")), qPrintable(result.toString()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_VekJsWidgetBridge::deleteObjectInOwnSignal_data()
{
    // How the object is made and watched, how its handler is connected (it
    // calls gone(target) once), and what makes it emit.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("events"); // what reached the script, in order

    const QString button = QStringLiteral(
            "var w = tui.newPushButton(); var target = w; w.checkable = true;"
            "['pressed', 'toggled', 'released', 'clicked'].forEach(function (n) {"
            "  w[n].connect(function () { seen.events.push(n); if (n === deleteOn) gone(target); }); });");
    const QString combo = QStringLiteral("var w = tui.newComboBox(); var target = w; w.set('item_list', ['a', 'b']);"
                                         "w.signal.connect(function (t) { seen.events.push(t);"
                                         "  if (t === deleteOn) gone(target); });");
    const QString edit = QStringLiteral("var w = tui.newLineEdit(); var target = w;"
                                        "w.signal.connect(function (t) { seen.events.push(t);"
                                        "  if (t === deleteOn) gone(target); });");
    QTest::newRow("checkable push button from toggled")
            << "var deleteOn = 'toggled';" + button << "w.click()" << QStringList {"pressed", "toggled"};
    QTest::newRow("push button from clicked") << "var deleteOn = 'clicked';" + button << "w.click()"
                                              << QStringList {"pressed", "toggled", "released", "clicked"};
    QTest::newRow("push button from pressed")
            << "var deleteOn = 'pressed';" + button << "w.click()" << QStringList {"pressed"};
    QTest::newRow("combo box from value_changed")
            << "var deleteOn = 'value_changed';" + combo << "w.setCurrentIndex(1)" << QStringList {"value_changed"};
    QTest::newRow("combo box from editing_finished")
            << "var deleteOn = 'editing_finished';" + combo << "w.setCurrentIndex(1)"
            << QStringList {"value_changed", "editing_finished"};
    QTest::newRow("line edit from value_changed")
            << "var deleteOn = 'value_changed';" + edit << "w.editingFinished()" << QStringList {"value_changed"};
    QTest::newRow("line edit from a script's own event")
            << "var deleteOn = 'mine';" + edit << "w.emitSignal('mine', 1, '')" << QStringList {"mine"};
    QTest::newRow("pane from the signal of a line edit in it")
            << QStringLiteral("var deleteOn = 'value_changed'; var target = tui.newWidget();"
                              "var w = tui.newLineEdit(target); var inner = tui.newPushButton(target);"
                              "w.signal.connect(function (t) { seen.events.push(t);"
                              "  if (t === deleteOn) { gone(target); seen.child = use(inner); } });")
            << "w.editingFinished()" << QStringList {"value_changed"};
    // A run-once handler: its connection is gone by the time it deletes.
    QTest::newRow("pane from its own event, handler disconnected first")
            << QStringLiteral("var w = tui.newWidget(); var target = w;"
                              "function once(t) { w.signal.disconnect(once); seen.events.push(t); gone(target); }"
                              "w.signal.connect(once);")
            << "w.emitSignal('mine', 1, '')" << QStringList {"mine"};
}

void tst_VekJsWidgetBridge::deleteObjectInOwnSignal()
{
    QFETCH(QString, setup);
    QFETCH(QString, trigger);
    QFETCH(QStringList, events);

    ScriptBench bench;
    const QJSValue seen = bench.engine.evaluate(
            QStringLiteral(
                    "var seen = {events: []};"
                    "function use(o) { try { o.set('enabled', true); return 'used'; }"
                    "                  catch (e) { return String(e); } }"
                    "function gone(o) {"
                    "  maker.watch(o); tui.deleteObject(o);"
                    "  seen.use = use(o);"
                    "  seen.read = typeof o.objectName;"
                    "  try { tui.deleteObject(o); seen.again = 'deleted'; } catch (e) { seen.again = String(e); }"
                    "}"
                    "%1; %2; seen")
                    .arg(setup, trigger));
    QVERIFY2(!seen.isError(), qPrintable(seen.toString()));
    QStringList reached;
    const QVariantList got = seen.property(QStringLiteral("events")).toVariant().toList();
    for (const QVariant &event : got)
        reached.append(event.toString());
    QCOMPARE(reached, events);

    // Gone for the script at once: every use is an error, and so is a second
    // deletion.
    QVERIFY2(seen.property(QStringLiteral("use")).toString().startsWith(QStringLiteral("TypeError")),
             qPrintable(seen.property(QStringLiteral("use")).toString()));
    QCOMPARE(seen.property(QStringLiteral("read")).toString(), QStringLiteral("undefined"));
    QVERIFY2(seen.property(QStringLiteral("again")).toString().contains(QStringLiteral("was deleted already")),
             qPrintable(seen.property(QStringLiteral("again")).toString()));
    if (!seen.property(QStringLiteral("child")).isUndefined())
        QVERIFY(seen.property(QStringLiteral("child")).toString().startsWith(QStringLiteral("TypeError")));

    // The object itself waits for the event loop, out of sight.
    QPointer<QObject> target = bench.maker.watched;
    QVERIFY(target);
    if (target->isWidgetType())
        QVERIFY(!static_cast<QWidget *>(target.data())->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!target);

    const QJSValue again = bench.engine.evaluate(QStringLiteral("tui.deleteObject(target)"));
    QVERIFY(again.isError());
    QVERIFY2(again.toString().contains(QStringLiteral("was deleted already")), qPrintable(again.toString()));
}

void tst_VekJsWidgetBridge::collectorLeavesFactoryObjects_data()
{
    QTest::addColumn<QString>("factory");
    QTest::newRow("main window") << "newMainWindow";
    QTest::newRow("line edit") << "newLineEdit";
    QTest::newRow("layout") << "newVBoxLayout";
}

void tst_VekJsWidgetBridge::collectorLeavesFactoryObjects()
{
    QFETCH(QString, factory);
    QJSEngine engine;
    VekJsWidgetBridge bridge;
    QQmlEngine::setObjectOwnership(&bridge, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("tui"), engine.newQObject(&bridge));

    PlainMaker maker;
    QQmlEngine::setObjectOwnership(&maker, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("maker"), engine.newQObject(&maker));

    // The script shows a window without parent and drops its only reference;
    // for comparison it does the same with an object nobody claims.
    const QJSValue value = engine.evaluate(QStringLiteral("(function () { var w = tui.%1(); "
                                                          "if (w.show) w.show(); maker.watch(w); "
                                                          "maker.make(); return 0; })()")
                                                   .arg(factory));
    QVERIFY2(!value.isError(), qPrintable(value.toString()));
    QPointer<QObject> made = maker.watched;
    QVERIFY(made);
    QPointer<QObject> scriptOwned = maker.last;
    QVERIFY(scriptOwned);

    for (int i = 0; i < 3; ++i) {
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QVERIFY(!scriptOwned);
    QVERIFY(made);
    bridge.deleteObject(made);
    QVERIFY(!made);
}

void tst_VekJsWidgetBridge::deleteObjectWhileACallUsesIt_data()
{
    // A pane holding a box layout, a button "b" and a combo box "c"; the
    // code deletes "target" (one of them) while the engine is about to call
    // into it or to pass it on.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("atOnce"); // nothing can be under way

    QTest::newRow("argument, by toString of another argument")
            << "box.packWidget(b, 0, {toString() { tui.deleteObject(b); return 'Left'; }})"
            << "b" << false;
    QTest::newRow("argument, by valueOf of another argument")
            << "box.packWidget(b, {valueOf() { tui.deleteObject(b); return 1; }}, 'Left')"
            << "b" << false;
    QTest::newRow("argument's parent, by toString of another argument")
            << "box.packWidget(b, 0, {toString() { tui.deleteObject(holder); return 'Left'; }})"
            << "holder" << false;
    QTest::newRow("argument, by a bound deleteObject as toString")
            << "box.packWidget(b, 0, {toString: tui.deleteObject.bind(tui, b)})"
            << "b" << false;
    QTest::newRow("argument, by a proxy whose trap is deleteObject")
            << "box.packWidget(b, 0, new Proxy(b, {get: tui.deleteObject}))"
            << "b" << false;
    QTest::newRow("callee, by toString of its argument")
            << "c.setWindowTitle({toString() { tui.deleteObject(c); return 'x'; }})"
            << "c" << false;
    QTest::newRow("callee, by valueOf of its argument")
            << "c.setCurrentIndex({valueOf() { tui.deleteObject(c); return 1; }})"
            << "c" << false;
    QTest::newRow("callee, by a getter of its map argument")
            << "c.set({get enabled() { tui.deleteObject(c); return false; }})"
            << "c" << false;
    QTest::newRow("callee, by a getter of its list argument")
            << "c.setItemList([{get name() { tui.deleteObject(c); return 'n'; }}])"
            << "c" << false;
    QTest::newRow("callee, by a bound deleteObject as valueOf")
            << "c.setCurrentIndex({valueOf: tui.deleteObject.bind(tui, c)})"
            << "c" << false;
    QTest::newRow("callee, by a bound deleteObject as a getter of its map argument")
            << "c.set(Object.defineProperty({}, 'enabled', {get: tui.deleteObject.bind(tui, c), enumerable: true}))"
            << "c" << false;
    QTest::newRow("from a function with nothing else under way") << "(function () { tui.deleteObject(c); })()"
                                                                 << "c" << false;
    QTest::newRow("retired argument packed and used as parent")
            << "box.packWidget(b, 0, {toString() { tui.deleteObject(b); return 'Left'; }});"
               "var e = tui.newLineEdit(b); box.packWidget(b); box.packWidget(e)"
            << "b" << false;
    QTest::newRow("top-level code") << "tui.deleteObject(c)"
                                    << "c" << true;
    QTest::newRow("top-level code through call()") << "tui.deleteObject.call(tui, c)"
                                                   << "c" << true;
}

void tst_VekJsWidgetBridge::deleteObjectWhileACallUsesIt()
{
    QFETCH(QString, code);
    QFETCH(QString, target);
    QFETCH(bool, atOnce);

    ScriptBench bench;
    const QJSValue setup = bench.engine.evaluate(
            QStringLiteral("var pane = tui.newWidget(); var box = tui.newHBoxLayout(pane);"
                           "var holder = tui.newWidget(pane); var b = tui.newPushButton(holder);"
                           "var c = tui.newComboBox(pane); c.setItemList(['a', 'b']);"
                           "maker.watch(%1)")
                    .arg(target));
    QVERIFY2(!setup.isError(), qPrintable(setup.toString()));
    QPointer<QObject> watched = bench.maker.watched;
    QPointer<QObject> pane = bench.engine.globalObject().property(QStringLiteral("pane")).toQObject();
    QVERIFY(watched);

    // The call goes on with the object it took; what it does then is its
    // own, as long as nothing is used after it is freed.
    bench.engine.evaluate(code);
    if (atOnce) {
        QVERIFY(!watched);
    } else {
        QVERIFY(watched);
        if (watched->isWidgetType())
            QVERIFY(!static_cast<QWidget *>(watched.data())->isVisible());
    }
    // Gone for the script either way.
    const QJSValue gone = bench.engine.evaluate(
            QStringLiteral("var r; try { tui.deleteObject(%1); r = 'deleted'; } catch (e) { r = String(e); } r")
                    .arg(target));
    QVERIFY2(gone.toString().contains(QStringLiteral("deleted already")), qPrintable(gone.toString()));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched);
    // What holds it lives on and goes at once.
    QVERIFY(pane);
    const QJSValue rest = bench.engine.evaluate(QStringLiteral("tui.deleteObject(pane)"));
    QVERIFY2(!rest.isError(), qPrintable(rest.toString()));
    QVERIFY(!pane);
}

void tst_VekJsWidgetBridge::deleteObjectThenANestedLoop_data()
{
    // A pane with a box layout, a button "b" in a pane "holder", a combo box
    // "c", a line edit "e", and a form layout "form" with a line edit "fe":
    // the code retires "target" while the engine holds it for a call, then
    // runs an event loop (LOOP) before the call goes on.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("target");

    const QList<QPair<QString, QString>> cases {
            {"box layout, argument, by toString of another argument",
             "box.packWidget(b, 0, {toString() { tui.deleteObject(b); LOOP; return 'Left'; }})|b"},
            {"box layout, argument's parent, by toString of another argument",
             "box.packWidget(b, 0, {toString() { tui.deleteObject(holder); LOOP; return 'Left'; }})|holder"},
            {"line edit, map form of set(), callee by a getter",
             "e.set({get value() { tui.deleteObject(e); LOOP; return 'x'; }})|e"},
            {"line edit, key form of set(), callee by a getter of the value",
             "e.set('value', {get a() { tui.deleteObject(e); LOOP; return 'x'; }})|e"},
            {"combo box, window title, callee by toString",
             "c.setWindowTitle({toString() { tui.deleteObject(c); LOOP; return 'x'; }})|c"},
            {"form layout, field, by valueOf of its column span",
             "form.packWidget(fe, 'L', 'mm', {valueOf() { tui.deleteObject(fe); LOOP; return 1; }})|fe"},
            {"form layout, callee, by valueOf of a column span",
             "form.packWidget(fe, 'L', 'mm', {valueOf() { tui.deleteObject(form); LOOP; return 1; }})|form"},
            {"push button, map form of set(), callee by a getter",
             "b.set({get text() { tui.deleteObject(b); LOOP; return 't'; }})|b"},
    };
    const QList<QPair<QString, QString>> loops {{"tui.exec()", "loops.quitSoon(); tui.exec()"},
                                                {"nested loop", "loops.nested()"},
                                                {"deletions flushed by hand", "loops.flush()"}};
    for (const auto &loop : loops) {
        for (const auto &item : cases) {
            const QStringList parts = item.second.split(QLatin1Char('|'));
            QTest::newRow(qPrintable(item.first + QStringLiteral(", ") + loop.first))
                    << QString(parts.at(0)).replace(QLatin1String("LOOP"), loop.second) << parts.at(1);
        }
    }
    // The loop the call runs delivers a handler that retires what the call
    // holds; the loop ends, and tui.exec() flushes deletions on its way out.
    QTest::newRow("box layout, argument, by a handler the call's tui.exec() runs")
            << "t.clicked.connect(function () { tui.deleteObject(b); tui.exit(); });"
               "box.packWidget(b, 0, {toString() { t.animateClick(0); tui.exec(); return 'Left'; }})"
            << "b";
}

void tst_VekJsWidgetBridge::deleteObjectThenANestedLoop()
{
    QFETCH(QString, code);
    QFETCH(QString, target);

    ScriptBench bench;
    NestedLoops loops;
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("loops"), bench.engine.newQObject(&loops));
    const QJSValue setup = bench.engine.evaluate(
            QStringLiteral("var pane = tui.newWidget(); var box = tui.newHBoxLayout(pane);"
                           "var holder = tui.newWidget(pane); var b = tui.newPushButton(holder);"
                           "var c = tui.newComboBox(pane); var e = tui.newLineEdit(pane);"
                           "var form = tui.newFormLayout(); var fe = tui.newLineEdit(); var t = tui.newPushButton();"
                           "maker.watch(%1)")
                    .arg(target));
    QVERIFY2(!setup.isError(), qPrintable(setup.toString()));
    QPointer<QObject> watched = bench.maker.watched;
    QPointer<QObject> pane = bench.engine.globalObject().property(QStringLiteral("pane")).toQObject();

    // The call went on with what it took, through the loop.
    bench.engine.evaluate(code);
    QVERIFY(watched);
    if (watched->isWidgetType())
        QVERIFY(!static_cast<QWidget *>(watched.data())->isVisible());
    const QJSValue gone = bench.engine.evaluate(
            QStringLiteral("var r; try { tui.deleteObject(%1); r = 'deleted'; } catch (e) { r = String(e); } r")
                    .arg(target));
    QVERIFY2(gone.toString().contains(QStringLiteral("deleted already")), qPrintable(gone.toString()));

    // Once the script has returned, the next turn of the event loop frees it.
    onePass();
    QVERIFY(!watched);
    QVERIFY(pane);
    const QJSValue rest = bench.engine.evaluate(QStringLiteral("tui.deleteObject(pane); [form, fe, t].forEach(function "
                                                               "(o) { try { tui.deleteObject(o); } catch (e) {} })"));
    QVERIFY2(!rest.isError(), qPrintable(rest.toString()));
    QVERIFY(!pane);
    onePass();
}

void tst_VekJsWidgetBridge::deleteObjectFreedWhileTheScriptWaitsInExec()
{
    // The usual script: it builds its windows, then waits in tui.exec(),
    // where its handlers delete what they no longer need. The script never
    // returns while the application runs, so what it deletes must not wait
    // for that: it goes once its handler has returned.
    ScriptBench bench;
    NestedLoops loops;
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("loops"), bench.engine.newQObject(&loops));
    const QJSValue result = bench.engine.evaluate(
            QStringLiteral("var done = [];"
                           "(function () {"
                           "  var w = tui.newPushButton(); var first = tui.newPushButton();"
                           "  var second = tui.newPushButton(); done = [first, second];"
                           "  loops.watch(w);"
                           "  w.clicked.connect(function () { tui.deleteObject(w); first.animateClick(0); });"
                           "  first.clicked.connect(function () { second.animateClick(0); });"
                           "  second.clicked.connect(function () { loops.note(); tui.exit(); });"
                           "  w.animateClick(0);"
                           "})();"
                           "tui.exec(); done.forEach(function (o) { tui.deleteObject(o); });"));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(loops.goneInLoop);
    QVERIFY(!loops.watched);
}

void tst_VekJsWidgetBridge::deleteObjectFromTopLevelCallsFreedInExec_data()
{
    // The program itself runs outside any event loop and stays under way
    // while it waits in tui.exec(); a call it made that retired "w" has
    // returned by then, so "w" must not wait for the script's end (a loop
    // doing this would keep every such object). An argument the program
    // itself passes stays in its registers until they are reused, so the
    // rows retire "w" where the program does not hold it.
    QTest::addColumn<QString>("code");

    QTest::newRow("a getter of an argument of the program's call")
            << "w.set({get text() { tui.deleteObject(w); return 't'; }})";
    QTest::newRow("a function called inside a function") << "(function () { drop(w); })()";
    QTest::newRow("a getter of a call made inside a function")
            << "(function () { w.set({get text() { tui.deleteObject(w); return 't'; }}); })()";
}

void tst_VekJsWidgetBridge::deleteObjectFromTopLevelCallsFreedInExec()
{
    QFETCH(QString, code);
    ScriptBench bench;
    NestedLoops loops;
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("loops"), bench.engine.newQObject(&loops));
    const QJSValue result
            = bench.engine.evaluate(QStringLiteral("function drop(o) { tui.deleteObject(o); }"
                                                   "var w = tui.newPushButton(); var first = tui.newPushButton();"
                                                   "var second = tui.newPushButton(); loops.watch(w);"
                                                   "first.clicked.connect(function () { second.animateClick(0); });"
                                                   "second.clicked.connect(function () { loops.note(); tui.exit(); });"
                                                   "%1;"
                                                   "first.animateClick(0); tui.exec();"
                                                   "tui.deleteObject(first); tui.deleteObject(second);")
                                            .arg(code));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(loops.goneInLoop);
    QVERIFY(!loops.watched);
}

void tst_VekJsWidgetBridge::symbolInAListOrMap_data()
{
    // A Symbol anywhere in a list or map a slot or property takes; "check"
    // is an expression that must still hold afterwards: what was there stays.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check");

    const QString items = QStringLiteral("c.itemList.length === 2 && c.itemList[1].name === 'b'");
    QTest::newRow("set, map form") << "c.set({item_list: ['x', Symbol()]})" << items;
    QTest::newRow("set, Symbol as a value") << "c.set({enabled: Symbol('s')})"
                                            << "c.enabled === true";
    QTest::newRow("set, key form") << "c.set('item_list', [[Symbol()]])" << items;
    QTest::newRow("set, key form of a line edit") << "e.set('value', 'kept'); e.set('value', {a: Symbol()})"
                                                  << "e.text === 'kept'";
    QTest::newRow("set, key form of a form layout") << "f.set('label_property', {objectName: Symbol()})"
                                                    << "f.labelProperty.objectName === 'kept'";
    QTest::newRow("setDefault") << "c.setDefault({a: {b: [Symbol()]}})"
                                << "c.getDefault('a') === undefined";
    QTest::newRow("setItemList") << "c.setItemList(['x', Symbol()])" << items;
    QTest::newRow("itemList property") << "c.itemList = [{name: Symbol(), text: 't'}]" << items;
    QTest::newRow("form's label property") << "f.labelProperty = {objectName: Symbol()}"
                                           << "f.labelProperty.objectName === 'kept'";
    QTest::newRow("form's label property through its slot") << "f.setLabelProperty({objectName: [Symbol()]})"
                                                            << "f.labelProperty.objectName === 'kept'";
    QTest::newRow("form's units property") << "f.unitsProperty = [Symbol()]"
                                           << "f.unitsProperty.objectName === 'kept'";
    QTest::newRow("form's separator property") << "f.separatorProperty = {a: [1, Symbol.iterator]}"
                                               << "f.separatorProperty.objectName === 'kept'";
    QTest::newRow("theme's value map") << "tui.theme().setValueMap({COLOR: Symbol()})"
                                       << "tui.theme().value('KEPT') === 'yes'";
}

void tst_VekJsWidgetBridge::symbolInAListOrMap()
{
    QFETCH(QString, code);
    QFETCH(QString, check);

    TTheme::instance()->setValueMap(QVariantMap {{QStringLiteral("KEPT"), QStringLiteral("yes")}});
    ScriptBench bench;
    const QJSValue setup = bench.engine.evaluate(
            QStringLiteral("var c = tui.newComboBox(); c.setItemList(['a', 'b']); var f = tui.newFormLayout(); var e = "
                           "tui.newLineEdit();"
                           "f.labelProperty = {objectName: 'kept'}; f.unitsProperty = {objectName: 'kept'};"
                           "f.separatorProperty = {objectName: 'kept'}; 0"));
    QVERIFY2(!setup.isError(), qPrintable(setup.toString()));

    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    const QJSValue result = bench.engine.evaluate(code);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QStringList lines;
    for (const QList<QVariant> &line : qAsConst(logged))
        lines.append(line.at(0).toString());
    QCOMPARE(lines, QStringList {QStringLiteral(
                            "script value refused: it holds a Symbol, which has no value outside the script")});
    const QJSValue kept = bench.engine.evaluate(check);
    QVERIFY2(kept.isBool() && kept.toBool(), qPrintable(check + QStringLiteral(": ") + kept.toString()));

    bench.engine.evaluate(QStringLiteral("tui.deleteObject(c); tui.deleteObject(f); tui.deleteObject(e)"));
    TTheme::instance()->setValueMap(QVariantMap());
}

void tst_VekJsWidgetBridge::handedOutPartsStayWithTheirOwners_data()
{
    // A part a widget made and keeps, as a script gets it (PART): a form's
    // label and units of a field (the form made without parent, so that its
    // labels have none either), an expander's title label, a check box's tip
    // label, a table view's header pop-up and the table its chooser dialog
    // shows. The script frees it with destroy() or lets the collector (gc())
    // have it, inside a call with a nested loop or before one, and the owner
    // goes on using it. OWNER_CALL is a call into the owner whose argument
    // runs BODY as it is converted.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("loopAfter");

    struct Part
    {
        const char *name;
        QString part;
        QString ownerCall;
    };
    const QString titleCall = QStringLiteral("OWNER.setWindowTitle({toString: function () { BODY; return 't'; }})");
    const QList<Part> parts {
            {"form label", "form.labelWidget(fe)", "form.setColumnCount({valueOf: function () { BODY; return 2; }})"},
            {"form units", "form.unitsWidget(fe)", "form.setColumnCount({valueOf: function () { BODY; return 2; }})"},
            {"expander's title label", "expander.titleLabel()", QString(titleCall).replace("OWNER", "expander")},
            {"check box's tip label", "check.tipLabel()", QString(titleCall).replace("OWNER", "check")},
            {"table view's header pop-up", "view.headerPopup()", QString(titleCall).replace("OWNER", "view")},
            {"chooser dialog's table view (its model with it)", "chooser.tableView()",
             QString(titleCall).replace("OWNER", "chooser")},
    };
    // BODY is what runs inside the owner's call, where the way has one.
    struct Way
    {
        const char *name;
        QString code;
        QString body;
        bool loopAfter;
    };
    const QList<Way> ways {
            {"destroy() inside a call into it, then a nested loop",
             "var p = PART; loops.watch(p); p.setWindowTitle({toString: function () {"
             " try { p.destroy(); } catch (e) { refusals.push(String(e)); } loops.nested(); return 'renamed'; }});",
             QString(), false},
            {"destroy() inside a call into its owner, then a dialog",
             "(function () { loops.watch(PART); })(); OWNER_CALL",
             "(function () { try { PART.destroy(); } catch (e) { refusals.push(String(e)); } })(); loops.dialog()",
             false},
            {"destroy(), then a loop",
             "(function () { var p = PART; loops.watch(p); try { p.destroy(); } catch (e) {"
             " refusals.push(String(e)); } })();",
             QString(), true},
            {"gc() inside a call into its owner, then a nested loop",
             "(function () { loops.watch(PART); })(); OWNER_CALL", "(function () { PART; })(); gc(); loops.nested()",
             false},
            {"gc(), then a loop", "(function () { loops.watch(PART); })(); (function () { PART; })(); gc();", QString(),
             true},
    };
    for (const Part &part : parts) {
        for (const Way &way : ways) {
            QString code = way.code;
            code.replace(QLatin1String("OWNER_CALL"), QString(part.ownerCall).replace(QLatin1String("BODY"), way.body));
            code.replace(QLatin1String("PART"), part.part);
            QTest::newRow(qPrintable(QLatin1String(part.name) + QStringLiteral(", ") + QLatin1String(way.name)))
                    << QString::fromLatin1(part.name) << code << way.loopAfter;
        }
    }
}

void tst_VekJsWidgetBridge::handedOutPartsStayWithTheirOwners()
{
    QFETCH(QString, part);
    QFETCH(QString, code);
    QFETCH(bool, loopAfter);

    // As a process that has used these types knows them: the engine calls
    // a method only when it knows its return type.
    qRegisterMetaType<THeaderViewPopup *>();
    qRegisterMetaType<TTableView *>();
    ScriptBench bench;
    bench.engine.installExtensions(QJSEngine::GarbageCollectionExtension);
    NestedLoops loops;
    TTitleExpander expander;
    TCheckBox check;
    TTableView view;
    TTableChooserDialog chooser;
    const QList<QPair<QString, QObject *>> globals {
            {"loops", &loops}, {"expander", &expander}, {"check", &check}, {"view", &view}, {"chooser", &chooser}};
    for (const auto &global : globals) {
        QQmlEngine::setObjectOwnership(global.second, QQmlEngine::CppOwnership);
        bench.engine.globalObject().setProperty(global.first, bench.engine.newQObject(global.second));
    }
    const QJSValue setup = bench.engine.evaluate(
            QStringLiteral("var refusals = []; var form = tui.newFormLayout(); var fe = tui.newLineEdit();"
                           "form.packWidget(fe, 'Lot', 'mm'); 0"));
    QVERIFY2(!setup.isError(), qPrintable(setup.toString()));
    auto *form = qobject_cast<TFormLayout *>(bench.engine.globalObject().property("form").toQObject());
    QObject *fe = bench.engine.globalObject().property("fe").toQObject();
    QVERIFY(form && fe);

    const QJSValue result = bench.engine.evaluate(code);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(loops.watched);
    if (loopAfter) {
        onePass();
        bench.engine.collectGarbage();
        onePass();
    }
    // The part is the owner's still, and alive.
    QPointer<QObject> kept = loops.watched;
    QVERIFY2(kept, "the script freed a part its owner keeps");
    const QStringList refusals = bench.engine.globalObject().property("refusals").toVariant().toStringList();
    for (const QString &refusal : refusals)
        QVERIFY2(refusal.contains(QLatin1String("indestructible")), qPrintable(refusal));
    QCOMPARE(QQmlEngine::objectOwnership(kept), QQmlEngine::CppOwnership);
    // The owner uses it.
    if (part == QLatin1String("form label")) {
        QCOMPARE(static_cast<QObject *>(form->labelWidget(fe)), kept.data());
        form->setColumnCount(1);
        QCOMPARE(qobject_cast<QLabel *>(kept)->text(), QStringLiteral("Lot"));
    } else if (part == QLatin1String("form units")) {
        QCOMPARE(static_cast<QObject *>(form->unitsWidget(fe)), kept.data());
        form->setColumnCount(1);
        QCOMPARE(qobject_cast<QLabel *>(kept)->text(), QStringLiteral("mm"));
    } else if (part.startsWith(QLatin1String("expander"))) {
        expander.setText(QStringLiteral("after"));
        QCOMPARE(static_cast<QObject *>(expander.titleLabel()), kept.data());
        QCOMPARE(expander.titleLabel()->text(), QStringLiteral("after"));
    } else if (part.startsWith(QLatin1String("check box"))) {
        check.setTipText(QStringLiteral("after"));
        QCOMPARE(static_cast<QObject *>(check.tipLabel()), kept.data());
        QCOMPARE(check.tipLabel()->text(), QStringLiteral("after"));
    } else if (part.startsWith(QLatin1String("table view"))) {
        QCOMPARE(static_cast<QObject *>(view.headerPopup()), kept.data());
        view.headerPopup()->setItemView(&view);
    } else {
        QCOMPARE(static_cast<QObject *>(chooser.tableView()), kept.data());
        chooser.tableView()->loadData(QVariantList {QVariantMap {{QStringLiteral("a"), 1}}});
    }
    bench.engine.evaluate(QStringLiteral("tui.deleteObject(form); tui.deleteObject(fe)"));
    onePass();
}

void tst_VekJsWidgetBridge::anyDeferredDeletionWaitsForTheCall_data()
{
    // An object a call of the script is inside (the callee, or below it)
    // is given a deferred deletion by somebody else while the call converts
    // its argument, and an event loop runs before the call goes on: the
    // engine's destroy() of an object the script owns, the host's
    // deleteLater() of that object, of one a factory made or of its parent.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("target");

    const QList<QPair<QString, QString>> cases {
            {"destroy() of a widget the script owns, callee",
             "var w = maker.makeWidget(); loops.watch(w);"
             " w.setWindowTitle({toString: function () { w.destroy(); LOOP; return 'x'; }})|w"},
            {"destroy() of a widget the script owns, argument",
             "var w = maker.makeWidget(); loops.watch(w); var box = tui.newHBoxLayout(tui.newWidget());"
             " box.packWidget(w, 0, {toString: function () { w.destroy(); LOOP; return 'Left'; }})|w"},
            {"host's deleteLater() of a widget the script owns",
             "var w = maker.makeWidget(); loops.watch(w);"
             " w.setWindowTitle({toString: function () { maker.dropLater(w); LOOP; return 'x'; }})|w"},
            {"host's deleteLater() of a factory's widget",
             "var w = tui.newPushButton(); loops.watch(w);"
             " w.set({get text() { maker.dropLater(w); LOOP; return 't'; }})|w"},
            {"host's deleteLater() of the parent of the callee",
             "var pane = tui.newWidget(); var w = tui.newLineEdit(pane); loops.watch(pane);"
             " w.set({get value() { maker.dropLater(pane); LOOP; return 'v'; }})|pane"},
            {"host's deleteLater() inside a function's call",
             "(function () { var w = tui.newPushButton(); loops.watch(w);"
             " w.setWindowTitle({toString: function () { maker.dropLater(w); LOOP; return 'x'; }}); })()|w"},
    };
    const QList<QPair<QString, QString>> loops {{"nested loop", "loops.nested()"},
                                                {"dialog", "loops.dialog()"},
                                                {"deletions flushed by hand", "loops.flush()"}};
    for (const auto &loop : loops) {
        for (const auto &item : cases) {
            const QStringList parts = item.second.split(QLatin1Char('|'));
            QTest::newRow(qPrintable(item.first + QStringLiteral(", ") + loop.first))
                    << QString(parts.at(0)).replace(QLatin1String("LOOP"), loop.second) << parts.at(1);
        }
    }
}

void tst_VekJsWidgetBridge::anyDeferredDeletionWaitsForTheCall()
{
    QFETCH(QString, code);
    QFETCH(QString, target);

    ScriptBench bench;
    NestedLoops loops;
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("loops"), bench.engine.newQObject(&loops));
    // A factory's call, as every script of the package makes one: its engine
    // is watched from then on.
    bench.engine.evaluate(QStringLiteral("tui.deleteObject(tui.newWidget())"));

    const QJSValue result = bench.engine.evaluate(code);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // The call went on with the object; it goes once the script has returned.
    QVERIFY(loops.watched);
    onePass();
    onePass();
    QVERIFY(!loops.watched);
}

void tst_VekJsWidgetBridge::formClosedWhileItsFunctionWaitsInExec_data()
{
    // A script made a main window (it deletes itself on close), keeps it in
    // a function's variable and waits in tui.exec() there, and the window is
    // closed from a handler: by close(), by tui.deleteObject() or by the
    // host's deleteLater(). A name of it in a frame that only waits holds
    // nothing: it is deleted in the first turn of the loop after the closing
    // call returns. Closed while a call into one of its children runs (a
    // slot of its line edit converting its argument, a handler of its button
    // Qt's click runs), it waits for that call, and then goes the same way.
    // The handlers reach the window through "forms", not through the
    // variable, which therefore stays in the function's own frame.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("duringCall");

    const QList<QPair<QString, QString>> programs {
            {"a local of the function that runs tui.exec()",
             "function main() { var log = make(); log.show(); BODY; tui.exec(); } main();"},
            {"a local of an immediately-called function",
             "(function () { var log = make(); log.show(); BODY; tui.exec(); })();"},
            {"a parameter of the function that runs tui.exec()",
             "function run(log) { log.show(); BODY; tui.exec(); } run(make());"},
            {"a global variable set to null, a temporary of the program naming it",
             "var log = make(); log.show(); BODY; stage.note(log); log = null; tui.exec();"},
            // A generator keeps its registers off the stack; a strict
            // function returns what it calls as a tail call.
            {"a local of a generator",
             "function* steps() { var log = make(); log.show(); BODY; yield tui.exec(); } steps().next();"},
            {"a local of a strict function that returns tui.exec()",
             "function main() { 'use strict'; var log = make(); log.show(); BODY; return tui.exec(); } main();"},
            // The engine keeps the receiver, the object constructed and the
            // function called on its stack while it calls a method or a
            // constructor: they are the function's "this", no call.
            {"a member of the object whose method runs tui.exec()",
             "var app = {log: null, run: function () { this.log = make(); this.log.show(); BODY; tui.exec(); }};"
             " app.run();"},
            {"a parameter of a method",
             "var app = {run: function (log) { log.show(); BODY; tui.exec(); }}; app.run(make());"},
            {"a member of the object a constructor makes",
             "function App() { this.log = make(); this.log.show(); BODY; tui.exec(); } new App();"},
            {"a local of a method of an object holding 70,000 numbers",
             "var app = {rows: [], run: function () { var log = make(); log.show(); BODY; tui.exec(); }};"
             " for (var i = 0; i < 70000; ++i) app.rows.push(i); app.run();"},
            // Handed to the function by native code that only passes it on.
            {"an argument bound to the function",
             "function run(log) { log.show(); BODY; tui.exec(); } run.bind(null, make())();"},
            {"an argument in the list apply() passes",
             "function run(log) { log.show(); BODY; tui.exec(); } run.apply(null, [make()]);"},
            {"an argument call() passes",
             "function run(log) { log.show(); BODY; tui.exec(); } run.call(null, make());"},
            // The engine's own functions working through a list of the
            // window hold it as a script value only.
            {"an element of the list forEach works through",
             "[make()].forEach(function (log) { log.show(); BODY; tui.exec(); });"},
            {"an element of the list map works through",
             "[make()].map(function (log) { log.show(); BODY; tui.exec(); return log; });"},
            // The engine's own code for a property of the script's objects
            // hands the window on: a setter's parameter, a proxy's target.
            {"the value a setter of a plain object is handed",
             "var app = {set window(log) { log.show(); BODY; tui.exec(); }}; app.window = make();"},
            {"a member of the target of a proxy whose trap runs tui.exec()",
             "function main() { var p = new Proxy({log: make()},"
             " {get: function (t, k) { t.log.show(); BODY; tui.exec(); return 1; }}); p.run; } main();"},
            {"the value of a promise the function handles",
             "function run(log) { log.show(); BODY; tui.exec(); } Promise.resolve(make()).then(run);"},
    };
    const QList<QPair<QString, QString>> ways {
            {"close()", "stage.fired.connect(function () { forms.log.close(); AFTER });"},
            {"tui.deleteObject", "stage.fired.connect(function () { tui.deleteObject(forms.log); AFTER });"},
            {"the host's deleteLater from a timer", "stage.armDrop(forms.log);"},
    };
    const QList<QPair<QString, QString>> calls {
            {"", "stage.triggerSoon()"},
            {", while a slot of its line edit converts its argument",
             "stage.started.connect(function () {"
             " forms.edit.setWindowTitle({toString: function () { stage.nested(); return 'Lot'; }});"
             " stage.closed(); }); stage.startSoon()"},
            {", while a handler of its button runs",
             "forms.button.clicked.connect(function () { stage.nested(); stage.closed(); });"
             " forms.button.animateClick(0)"},
    };
    for (const auto &call : calls) {
        // A promise's function runs once the program has returned, with no
        // call of the stage's to start from.
        for (int p = 0; p < programs.size() - (call.first.isEmpty() ? 0 : 1); ++p) {
            for (const auto &way : ways) {
                QString body = way.second + call.second;
                body.replace(QLatin1String("AFTER"),
                             call.first.isEmpty() ? QStringLiteral("stage.closed();") : QString());
                QTest::newRow(qPrintable(programs.at(p).first + QStringLiteral(", ") + way.first + call.first))
                        << QString(programs.at(p).second).replace(QLatin1String("BODY"), body) << !call.first.isEmpty();
            }
        }
    }
}

void tst_VekJsWidgetBridge::formClosedWhileItsFunctionWaitsInExec()
{
    QFETCH(QString, program);
    QFETCH(bool, duringCall);

    ScriptBench bench;
    Stage stage;
    QQmlEngine::setObjectOwnership(&stage, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("stage"), bench.engine.newQObject(&stage));
    const QJSValue result = bench.engine.evaluate(
            QStringLiteral("var forms = {};"
                           "function make() {"
                           "  var w = tui.newMainWindow(); var pane = tui.newWidget(w);"
                           "  forms.edit = tui.newLineEdit(pane); forms.button = tui.newPushButton(pane);"
                           "  w.setBodyWidget(pane); forms.log = w; stage.watch(w); return w;"
                           "}")
            + program);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // Work the program left in the event queue (a promise's reaction) is
    // the host's to deliver.
    if (stage.turnClosed < 0)
        QCoreApplication::sendPostedEvents();
    QVERIFY(!stage.timedOut);
    QVERIFY(stage.turnClosed >= 0);
    // The closing call returned before the window went, at the next turn.
    QVERIFY(stage.aliveWhenClosed);
    QVERIFY2(stage.turnGone >= 0, "the window is still there");
    QVERIFY2(stage.turnGone - stage.turnClosed <= 1,
             qPrintable(QStringLiteral("gone %1 turns after the closing call").arg(stage.turnGone - stage.turnClosed)));
    // While the call into its child ran, it stayed.
    if (duringCall)
        QVERIFY(stage.aliveAfterNested);
    bench.engine.evaluate(QStringLiteral("forms = null"));
    onePass();
}

void tst_VekJsWidgetBridge::objectInAListOrMapASlotConverts_data()
{
    // A slot converts a list or map that holds a button it keeps, and a
    // later element runs a nested loop as it converts, where a handler
    // retires the button or the host deletes it later. The list or map is
    // built in a function that has returned, so no temporary of the script
    // names the button: only what the slot is converting holds it. "call"
    // is the slot's call, "holder()" the list or map.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("arm");

    const QString later = QStringLiteral("{enumerable: true, get: function () { stage.nested(); return 1; }}");
    const QString button = QStringLiteral("{enumerable: true, get: function () { return forms.button; }}");
    const QList<QStringList> holders {
            {"a multi check box's map, its parent button",
             "var map = {parent_button: forms.button}; Object.defineProperty(map, 'zz', LATER); return map;",
             "box.set(holder())"},
            // Read through a getter, the button is in nothing of the script
            // while the conversion goes on: only in what it has converted.
            {"a multi check box's map, its parent button read through a getter",
             "var map = {a: 1}; Object.defineProperty(map, 'parent_button', BUTTON);"
             " Object.defineProperty(map, 'zz', LATER); return map;",
             "box.set(holder())"},
            {"a multi check box's map, its parent button read through a getter, a map in it later",
             "var inner = {}; Object.defineProperty(inner, 'zz', LATER); var map = {};"
             " Object.defineProperty(map, 'parent_button', BUTTON); map.a = inner; return map;",
             "box.set(holder())"},
            {"a multi check box's map, the parent button it has read through a getter again, a style later",
             "box.set('parent_button', forms.button); var style = {}; Object.defineProperty(style, 'x', LATER);"
             " var map = {}; Object.defineProperty(map, 'parent_button', BUTTON); map.style = style; return map;",
             "box.set(holder())"},
            {"a host slot's list", "var list = [forms.button]; Object.defineProperty(list, 1, LATER); return list;",
             "maker.takeAll(holder())"},
            // The host converts a property's value as it converts a
            // slot's, also written through an object of the script's.
            {"a host property's list", "var list = [forms.button]; Object.defineProperty(list, 1, LATER); return list;",
             "maker.all = holder()"},
            {"a host property's list, written through an object inheriting from the host's",
             "var list = [forms.button]; Object.defineProperty(list, 1, LATER); return list;",
             "Object.create(maker).all = holder()"},
            {"a host property's list, written through a proxy of the host's object",
             "var list = [forms.button]; Object.defineProperty(list, 1, LATER); return list;",
             "new Proxy(maker, {}).all = holder()"},
            {"a list in a host slot's list",
             "var list = [[forms.button]]; Object.defineProperty(list, 1, LATER); return list;",
             "maker.takeAll(holder())"},
            // Longer than is looked through: its first values are.
            {"a host slot's list of 70,000",
             "var list = [forms.button]; for (var i = 1; i < 70000; ++i) list.push(i);"
             " Object.defineProperty(list, list.length, LATER); return list;",
             "maker.takeAll(holder())"},
    };
    const QList<QPair<QString, QString>> ways {
            {"tui.deleteObject", "stage.fired.connect(function () { tui.deleteObject(forms.button); });"},
            {"the host's deleteLater", "stage.armDrop(forms.button);"},
    };
    for (const QStringList &holder : holders) {
        for (const auto &way : ways) {
            QTest::newRow(qPrintable(holder.at(0) + QStringLiteral(", ") + way.first))
                    << QString(holder.at(1))
                               .replace(QLatin1String("LATER"), later)
                               .replace(QLatin1String("BUTTON"), button)
                    << holder.at(2) << way.second;
        }
    }
}

void tst_VekJsWidgetBridge::objectInAListOrMapASlotConverts()
{
    QFETCH(QString, holder);
    QFETCH(QString, call);
    QFETCH(QString, arm);

    ScriptBench bench;
    Stage stage;
    stage.endsLoop = false;
    TMultiCheckBox box;
    const QList<QPair<QString, QObject *>> globals {{"stage", &stage}, {"box", &box}};
    for (const auto &global : globals) {
        QQmlEngine::setObjectOwnership(global.second, QQmlEngine::CppOwnership);
        bench.engine.globalObject().setProperty(global.first, bench.engine.newQObject(global.second));
    }
    const QJSValue result = bench.engine.evaluate(
            QStringLiteral("var forms = {button: tui.newPushButton()}; stage.watch(forms.button); %1"
                           "function holder() { %2 }"
                           "function main() { %3; stage.closed(); } main();")
                    .arg(arm, holder, call));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // The slot went on with the button alive, and it went once the call had
    // returned.
    QVERIFY(stage.aliveAfterNested);
    QVERIFY(stage.aliveWhenClosed);
    if (call.startsWith(QLatin1String("box")))
        QCOMPARE(static_cast<QObject *>(box.parentButton()), stage.watched.data());
    else
        QVERIFY(bench.maker.allKeptAlive);
    onePass();
    QVERIFY(!stage.watched);
    QVERIFY(!box.parentButton());
    bench.engine.evaluate(QStringLiteral("forms = null"));
}

void tst_VekJsWidgetBridge::objectDeletedWhileACallWorksOnAList_data()
{
    // A slot of the host takes a list, and converting its other argument
    // runs a nested loop in which an object is deleted: by a handler's
    // tui.deleteObject() or the host's deleteLater(). Only the list can keep
    // the object: "held" says whether it stays through the loop. A list
    // holds what its live elements hold; one too large to look through all
    // of holds what is in the part looked through, and nothing else. The
    // slot holds it also when a function of the engine's own calls it.
    // "call" is the slot's call, TEXT its other argument.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("arm");
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("held");

    const QList<QPair<QString, QString>> ways {
            {"tui.deleteObject", "stage.fired.connect(function () { tui.deleteObject(forms.log); });"},
            {"the host's deleteLater", "stage.armDrop(forms.log);"},
    };
    struct Row
    {
        const char *name;
        const char *list;
        bool held;
    };
    const QList<Row> rows {
            {"a list holding the form", "var list = [forms.log];", true},
            {"a list emptied by setting its length to 0", "var list = [forms.log]; list.length = 0;", false},
            {"a list whose first element, the form, was shifted off", "var list = [forms.log, 1]; list.shift();",
             false},
            {"a list of 70,001 numbers and the form",
             "var list = [forms.log]; while (list.length < 70001) list.push(1);", true},
            {"a list of 70,001 numbers", "var list = []; while (list.length < 70001) list.push(1);", false},
    };
    const QString direct = QStringLiteral("stage.take(list, TEXT)");
    for (const Row &row : rows) {
        for (const auto &way : ways) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(row.name), way.first)))
                    << QString::fromLatin1(row.list) << direct << way.second << true << row.held;
        }
    }
    const QList<QPair<QString, QString>> throughEngine {
            {"called by apply()", "stage.take.apply(stage, [list, TEXT])"},
            {"called by Reflect.apply()", "Reflect.apply(stage.take, stage, [list, TEXT])"},
            {"called from a function forEach runs", "[TEXT].forEach(function (t) { stage.take(list, t); })"},
            {"called by forEach", "[list].forEach(stage.take.bind(stage, list, TEXT))"},
    };
    for (const auto &through : throughEngine) {
        for (const auto &way : ways) {
            QTest::newRow(qPrintable(QStringLiteral("a list holding the form, %1, %2").arg(through.first, way.first)))
                    << QStringLiteral("var list = [forms.log];") << through.second << way.second << true << true;
        }
    }
    QTest::newRow("a list of 70,001 numbers, an object the script was never handed, the host's deleteLater")
            << QStringLiteral("var list = []; while (list.length < 70001) list.push(1);") << direct << QString()
            << false << false;
}

void tst_VekJsWidgetBridge::objectDeletedWhileACallWorksOnAList()
{
    QFETCH(QString, list);
    QFETCH(QString, call);
    QFETCH(QString, arm);
    QFETCH(bool, form);
    QFETCH(bool, held);

    ScriptBench bench;
    Stage stage;
    stage.endsLoop = false;
    QQmlEngine::setObjectOwnership(&stage, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("stage"), bench.engine.newQObject(&stage));
    QPointer<QObject> unhanded;
    if (!form) {
        unhanded = new QObject;
        stage.watch(unhanded);
        stage.drop = unhanded;
    }
    const QJSValue result = bench.engine.evaluate(
            QStringLiteral("var forms = {log: tui.newMainWindow()}; if (%1) stage.watch(forms.log); %2"
                           "function main() { %3 %4; stage.closed(); } main();")
                    .arg(form ? QStringLiteral("true") : QStringLiteral("false"), arm, list,
                         QString(call).replace(
                                 QLatin1String("TEXT"),
                                 QLatin1String("{toString: function () { stage.nested(); return 'x'; }}"))));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(stage.aliveAfterNested, held);
    onePass();
    QVERIFY(!stage.watched);
    bench.engine.evaluate(QStringLiteral("forms = null"));
    delete unhanded.data();
}

void tst_VekJsWidgetBridge::fieldSendingItsSignalStays_data()
{
    // A button of a form is clicked (from a timer, as a user does) while
    // the program waits in tui.exec(); its clicked() goes to a slot of the
    // host, which runs the form's function, and that runs a nested loop in
    // which the button is deleted. The button's own code sends the signal
    // and goes on when the receivers have returned: the button stays until
    // then, and goes in the next turn.
    QTest::addColumn<QString>("arm");
    QTest::newRow("tui.deleteObject") << QStringLiteral(
            "stage.fired.connect(function () { tui.deleteObject(forms.button); });");
    QTest::newRow("the host's deleteLater") << QStringLiteral("stage.armDrop(forms.button);");
}

void tst_VekJsWidgetBridge::fieldSendingItsSignalStays()
{
    QFETCH(QString, arm);

    ScriptBench bench;
    Stage stage;
    QQmlEngine::setObjectOwnership(&stage, QQmlEngine::CppOwnership);
    bench.engine.globalObject().setProperty(QStringLiteral("stage"), bench.engine.newQObject(&stage));
    const QJSValue result = bench.engine.evaluate(
            QStringLiteral("var forms = {};"
                           "function main() {"
                           "  var log = tui.newMainWindow(); var pane = tui.newWidget(log);"
                           "  forms.button = tui.newPushButton(pane); log.setBodyWidget(pane); log.show();"
                           "  stage.watch(forms.button); %1"
                           "  stage.relay(forms.button, function () { stage.nested(); stage.closed(); });"
                           "  stage.clickSoon(forms.button); tui.exec(); tui.deleteObject(log);"
                           "} main();")
                    .arg(arm));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(!stage.timedOut);
    QVERIFY(stage.aliveAfterNested);
    QVERIFY(stage.aliveWhenClosed);
    QVERIFY2(stage.turnGone >= 0, "the button is still there");
    QVERIFY(stage.turnGone - stage.turnClosed <= 1);
    bench.engine.evaluate(QStringLiteral("forms = null"));
    onePass();
}

QTEST_MAIN(tst_VekJsWidgetBridge)
#include "tst_vekjswidgetbridge.moc"
