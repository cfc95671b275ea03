/*
 * Qt Test cases for VekPane. The pane accepts only a layout object through setLayout, and it
 * refuses a layout that holds the pane or one of the pane's ancestors. It shares the common
 * control keys (enabled, tool_tip, style), the default values and the signal(type, value, address)
 * signal. traceLines also covers several T-prefixed controls and layouts, reading the constructor
 * and destructor lines that TLogger emits at debug level 5. fromScript drives the same calls from
 * JavaScript through a QJSEngine after controlstest::expose.
 */
#include "controlstest.h"
#include "tcombobox.h"
#include "tformlayout.h"
#include "tgridlayout.h"
#include "thboxlayout.h"
#include "tlineedit.h"
#include "tlogger.h"
#include "tvboxlayout.h"
#include "vekpane.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using controlstest::expose;

class tst_VekPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setLayout_data();
    void setLayout();
    void setLayoutRefused_data();
    void setLayoutRefused();
    void commonKeysReachThePane();
    void focusOutIsEditingFinished();
    void fromScript();
    void traceLines_data();
    void traceLines();
};

// Each row names what setLayout receives and whether the pane should keep it. Only a real layout
// is taken; a widget, a plain QObject and nullptr all leave the pane without a layout.
void tst_VekPane::setLayout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("installed");
    QTest::newRow("layout") << "layout" << true;
    QTest::newRow("widget") << "widget" << false;
    QTest::newRow("plain object") << "object" << false;
    QTest::newRow("null") << "null" << false;
}

void tst_VekPane::setLayout()
{
    QFETCH(QString, kind);
    QFETCH(bool, installed);
    VekPane pane;
    // The widget and the plain object get the pane as parent, so they are freed with it. The
    // layout starts without a parent. In the null row the object stays nullptr.
    QObject *object = nullptr;
    if (kind == QLatin1String("layout"))
        object = new THBoxLayout;
    else if (kind == QLatin1String("widget"))
        object = new QPushButton(&pane);
    else if (kind == QLatin1String("object"))
        object = new QObject(&pane);
    pane.setLayout(object);
    // For the installed row, the pane must hand back the very object it was given, not a copy or a
    // wrapper.
    QCOMPARE(pane.layout() != nullptr, installed);
    if (installed)
        QCOMPARE(static_cast<QObject *>(pane.layout()), object);
}

// Each row builds a layout that contains the pane, its parent, or an inner layout holding the
// parent. In every case, installing it would put the layout inside something it holds.
void tst_VekPane::setLayoutRefused_data()
{
    QTest::addColumn<QString>("holds"); // what the layout holds
    QTest::newRow("the pane") << "pane";
    QTest::newRow("the pane's parent") << "top";
    QTest::newRow("the pane's parent, one layout down") << "nested";
}

void tst_VekPane::setLayoutRefused()
{
    QFETCH(QString, holds);
    QWidget top;
    auto *pane = new VekPane(&top);
    // The QScopedPointer owns the layout because a refused layout never gains a parent that would
    // delete it; the check that it has no parent comes further down.
    QScopedPointer<THBoxLayout> layout(new THBoxLayout);
    if (holds == QLatin1String("pane")) {
        layout->packWidget(pane);
    } else if (holds == QLatin1String("top")) {
        layout->packWidget(&top);
    } else {
        auto *inner = new TVBoxLayout;
        inner->packWidget(&top);
        layout->packLayout(inner);
    }
    // The spy is set up before the call, so exactly the one refusal line is counted.
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // ignoreMessage both silences and requires the message. The refusal must also go out as a
    // qDebug line that carries [ERROR] and ends in "; nothing changed", or the case fails.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    pane->setLayout(layout.data());
    QCOMPARE(logged.count(), 1);
    QCOMPARE(logged.at(0).at(0).toString(),
             QStringLiteral("VekPane::setLayout: a THBoxLayout cannot go into itself or into anything it holds; "
                            "nothing changed"));
    // "Nothing changed" is checked three ways: the pane has no layout, the layout has no parent,
    // and neither the pane nor top moved in the object tree.
    QVERIFY(!pane->layout());
    QVERIFY(!layout->parent());
    QCOMPARE(pane->parent(), &top);
    QVERIFY(!top.parent());
}

void tst_VekPane::commonKeysReachThePane()
{
    VekPane pane;
    // The pane takes no keyboard focus of its own.
    QCOMPARE(pane.focusPolicy(), Qt::NoFocus);
    auto *layout = new TVBoxLayout(&pane);
    auto *edit = new QLineEdit;
    layout->packWidget(edit);
    // Disabling the pane also disables the edit packed into its layout, because Qt passes the
    // enabled state down to child widgets.
    pane.set("enabled", false);
    QVERIFY(!pane.isEnabled());
    QVERIFY(!edit->isEnabled());
    QCOMPARE(pane.get("enabled"), QVariant(false));
    pane.set(QVariantMap {{"tool_tip", "pane"}, {"style", "raised"}, {"value", 1}});
    QCOMPARE(pane.toolTip(), QStringLiteral("pane"));
    // The style value reads back uppercased: "raised" becomes "RAISED".
    QCOMPARE(pane.get("style"), QVariant("RAISED"));
    // "value" is not a key set() stores on the pane, so get() gives an invalid QVariant.
    // setDefault still keeps a default under that key, as the next two lines show.
    QVERIFY(!pane.get("value").isValid());
    pane.setDefault({{"value", "x"}});
    QCOMPARE(pane.getDefault(QString("value")), QVariant("x"));
}

void tst_VekPane::focusOutIsEditingFinished()
{
    VekPane pane;
    // The signal is looked up by its signature string. Each emission carries the event type, a
    // value and the sender's address.
    QSignalSpy spy(&pane, SIGNAL(signal(QString, QVariant, QString)));
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&pane, &out);
    QCOMPARE(spy.count(), 1);
    // A focus-out for any reason, here a popup, counts as editing_finished. It emits an invalid
    // value and the pane's hex address as the third argument.
    QCOMPARE(spy.at(0), (QVariantList {"editing_finished", QVariant(), controlstest::hexAddress(&pane)}));
}

void tst_VekPane::fromScript()
{
    VekPane pane;
    auto *layout = new TGridLayout;
    QSignalSpy spy(&pane, SIGNAL(signal(QString, QVariant, QString)));
    QJSEngine engine;
    // expose makes the pane and the layout reachable by these names inside the script.
    expose(engine, "pane", &pane);
    expose(engine, "layout", layout);
    // The size array [120, 40] becomes QSize(120, 40). validation_state 'warn' reads back as WARN
    // and emits validation_state_changed before the script's own 'mine'. enabled keeps its default
    // of true.
    const QJSValue r = CONTROLS_EVAL(engine, "pane.setLayout(layout);"
                                             "pane.set({size: [120, 40], validation_state: 'warn'});"
                                             "pane.emitSignal('mine');"
                                             "[pane.get('validation_state'), pane.get('enabled')].join('|')");
    QVERIFY(!r.isError());
    QCOMPARE(r.toString(), QStringLiteral("WARN|true"));
    QCOMPARE(pane.layout(), layout);
    QCOMPARE(pane.size(), QSize(120, 40));
    QCOMPARE(controlstest::types(spy), (QStringList {"validation_state_changed", "mine"}));
}

// Each row pairs a class with the text its constructor and destructor log and the class name
// expected in the Func: part of the location.
void tst_VekPane::traceLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("destroyed");
    QTest::addColumn<QString>("function");

    QTest::newRow("pane") << "pane"
                          << "new widget"
                          << "destroy widget"
                          << "VekPane";
    QTest::newRow("line edit") << "lineedit"
                               << "new lineedit"
                               << "destroy lineedit"
                               << "TLineEdit";
    QTest::newRow("combo box") << "combobox"
                               << "new combobox"
                               << "destroy combobox"
                               << "TComboBox";
    QTest::newRow("form layout") << "form"
                                 << "new fromlayout"
                                 << "destroy formlayout"
                                 << "TFormLayout";
    QTest::newRow("grid layout") << "grid"
                                 << "new gridlayout"
                                 << "destroy gridlayout"
                                 << "TGridLayout";
    QTest::newRow("row layout") << "hbox"
                                << "new hboxlayout"
                                << "destroy hboxlayout"
                                << "THBoxLayout";
    QTest::newRow("column layout") << "vbox"
                                   << "new vboxlayout"
                                   << "destroy vboxlayout"
                                   << "TVBoxLayout";
}

void tst_VekPane::traceLines()
{
    QFETCH(QString, kind);
    QFETCH(QString, created);
    QFETCH(QString, destroyed);
    QFETCH(QString, function);
    TLogger *logger = TLogger::instance();
    // Level 5 turns on the lifetime trace. It is set back to 0 after the delete so that later
    // objects are not traced.
    logger->setDebugLevel(5);
    QSignalSpy lines(logger, &TLogger::logWrited);
    QObject *object = nullptr;
    if (kind == QLatin1String("pane"))
        object = new VekPane;
    else if (kind == QLatin1String("lineedit"))
        object = new TLineEdit;
    else if (kind == QLatin1String("combobox"))
        object = new TComboBox;
    else if (kind == QLatin1String("form"))
        object = new TFormLayout;
    else if (kind == QLatin1String("grid"))
        object = new TGridLayout;
    else if (kind == QLatin1String("hbox"))
        object = new THBoxLayout;
    else
        object = new TVBoxLayout;
    // The address is taken before the delete so the destroy line can still be matched against it.
    const QString address = controlstest::hexAddress(object);
    delete object;
    logger->setDebugLevel(0);

    // Exactly two lines are expected: one at construction, one at destruction. Argument 0 is
    // "<text> 0x<address>", 1 the level name, 3 the location and 4 the numeric level. For the hbox
    // row: "new hboxlayout 0x…", then a location ending in "Func:THBoxLayout::THBoxLayout".
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("%1 0x%2").arg(created, address));
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("%1 0x%2").arg(destroyed, address));
    QCOMPARE(lines.at(0).at(1).toString(), QStringLiteral("DEBUG"));
    QCOMPARE(lines.at(0).at(4).toString(), QStringLiteral("5"));
    QVERIFY2(lines.at(0).at(3).toString().endsWith(QStringLiteral("Func:%1::%1").arg(function)),
             qPrintable(lines.at(0).at(3).toString()));
    QVERIFY2(lines.at(1).at(3).toString().endsWith(QStringLiteral("Func:%1::~%1").arg(function)),
             qPrintable(lines.at(1).at(3).toString()));
    QVERIFY(lines.at(0).at(3).toString().startsWith(QStringLiteral("File:")));
}

QTEST_MAIN(tst_VekPane)
#include "tst_vekpane.moc"
