/*
 * Tests TLineEdit, a QLineEdit that is set up through string keys with set/get, reports user
 * events through one signal(type, data, uuid) and can carry side widgets in a layout of its own.
 * Each slot builds a fresh field and drives it with key presses, mouse clicks, direct or by-name
 * calls, or a QJSEngine script. It then checks what can be observed: the validator, the text, the
 * events sent, the side layout, the text margins and the logger's output. The data-driven slots
 * take their rows from their _data partners, and the uuid of each event is checked against
 * controlstest::hexAddress of the field.
 */
#include "controlstest.h"
#include "tlineedit.h"
#include "tlogger.h"
#include "ttheme.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <climits>
#include <limits>

using controlstest::expose;
using controlstest::types;

class tst_TLineEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void masks_data();
    void masks();
    void maskReplacesOnlyItsOwnValidator();
    void value_data();
    void value();
    void otherKeys();
    void editingFinished_data();
    void editingFinished();
    void listenerMayDeleteTheField();
    void clickedAndFocusIn();
    void sideWidgets();
    void sideWidgetDeletedByScript();
    void nullSideWidgets();
    void sideWidgetIntoItselfRefused_data();
    void sideWidgetIntoItselfRefused();
    void fromScript();
};

// Each row maps a valid_mask string to the validator it should give: "int", "double", "rex" (a
// QRegularExpressionValidator) or "none".
void tst_TLineEdit::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("kind");
    // Bounds and decimals (int: bottom, top; double: bottom, top, decimals) or the pattern.
    QTest::addColumn<QVariantList>("settings");

    const double inf = std::numeric_limits<double>::infinity();
    const QVariantList intDefaults {INT_MIN, INT_MAX};
    QTest::newRow("int bounds") << "INT(0,100)"
                                << "int" << QVariantList {0, 100};
    QTest::newRow("any case, blank before the bracket") << "Int (1,10)"
                                                        << "int" << QVariantList {1, 10};
    // With a part count other than two, the int validator keeps its full range INT_MIN..INT_MAX
    // rather than taking the one bound given.
    QTest::newRow("int one part") << "INT(5)"
                                  << "int" << intDefaults;
    QTest::newRow("int three parts") << "INT(1,2,3)"
                                     << "int" << intDefaults;
    // The empty part is dropped before counting, so "INT(,5)" has one part and falls back to the
    // full range like "INT(5)".
    QTest::newRow("int empty parts dropped") << "INT(,5)"
                                             << "int" << intDefaults;
    // A part that is not a number reads as 0, so "a,7" gives bounds 0 and 7.
    QTest::newRow("int non-numbers count as 0") << "INT(a,7)"
                                                << "int" << QVariantList {0, 7};
    QTest::newRow("double bounds and decimals") << "double(0,1,3)"
                                                << "double" << QVariantList {0.0, 1.0, 3};
    // One part sets only the decimals; the bounds stay at minus and plus infinity.
    QTest::newRow("double decimals only") << "DOUBLE(2)"
                                          << "double" << QVariantList {-inf, inf, 2};
    // Two parts set the bounds and leave the decimals at QDoubleValidator's default of 1000.
    QTest::newRow("double bounds keep decimals") << "DOUBLE(-1.5,2.5)"
                                                 << "double" << QVariantList {-1.5, 2.5, 1000};
    // Four parts match no form, so every setting stays at its default.
    QTest::newRow("double four parts") << "DOUBLE(1,2,3,4)"
                                       << "double" << QVariantList {-inf, inf, 1000};
    QTest::newRow("pattern") << "REX([A-Z]{3})"
                             << "rex" << QVariantList {"[A-Z]{3}"};
    // The pattern is the whole text between the outer brackets: commas are not split and inner
    // brackets are kept.
    QTest::newRow("pattern keeps commas and brackets") << "rex(^(a|b),c$)"
                                                       << "rex" << QVariantList {"^(a|b),c$"};
    QTest::newRow("no brackets") << "INT"
                                 << "none" << QVariantList {};
    QTest::newRow("empty") << ""
                           << "none" << QVariantList {};
    QTest::newRow("unknown name") << "DATE(1,2)"
                                  << "none" << QVariantList {};
    // Text after the closing bracket makes the mask unknown, so no validator is set.
    QTest::newRow("text after the bracket") << "INT(1,2) x"
                                            << "none" << QVariantList {};
}

void tst_TLineEdit::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, kind);
    QFETCH(QVariantList, settings);
    TLineEdit edit;
    // Every row starts from a working int validator, so the "none" rows prove that a new mask
    // removes the old validator rather than just not adding one.
    edit.set("valid_mask", "INT(1,2)");
    edit.set("valid_mask", mask);
    // The mask text is kept exactly as given, even when it makes no validator, and reads back the
    // same through the accessor, the key and the Qt property.
    QCOMPARE(edit.validMask(), mask);
    QCOMPARE(edit.get("valid_mask"), QVariant(mask));
    QCOMPARE(edit.property("validMask"), QVariant(mask));
    const QValidator *v = edit.validator();
    if (kind == QLatin1String("none")) {
        QVERIFY(!v);
    } else if (kind == QLatin1String("int")) {
        auto *iv = qobject_cast<const QIntValidator *>(v);
        QVERIFY(iv);
        QCOMPARE((QVariantList {iv->bottom(), iv->top()}), settings);
    } else if (kind == QLatin1String("double")) {
        auto *dv = qobject_cast<const QDoubleValidator *>(v);
        QVERIFY(dv);
        QCOMPARE((QVariantList {dv->bottom(), dv->top(), dv->decimals()}), settings);
    } else {
        auto *rv = qobject_cast<const QRegularExpressionValidator *>(v);
        QVERIFY(rv);
        QCOMPARE(rv->regularExpression().pattern(), settings.at(0).toString());
    }
    // A validator made from a mask is a child of the field.
    if (v)
        QCOMPARE(v->parent(), &edit);
}

void tst_TLineEdit::maskReplacesOnlyItsOwnValidator()
{
    TLineEdit edit;
    edit.setValidMask("INT(0,10)");
    QPointer<const QValidator> first = edit.validator();
    edit.setValidMask("DOUBLE(2)");
    // The validator made by the first mask is deleted when the next mask replaces it.
    QVERIFY(first.isNull());

    // A validator the caller set and owns is dropped from the field, not deleted.
    QObject owner;
    QPointer<QIntValidator> shared = new QIntValidator(&owner);
    // This validator belongs to the caller's object, so a new mask takes it off the field but
    // leaves it alive.
    edit.setValidator(shared);
    edit.setValidMask("REX(x+)");
    QVERIFY(!shared.isNull());
    QVERIFY(qobject_cast<const QRegularExpressionValidator *>(edit.validator()));
    edit.setValidator(shared);
    // An empty mask clears the validator and again leaves the caller's one undeleted.
    edit.setValidMask(QString());
    QVERIFY(!shared.isNull());
    QVERIFY(!edit.validator());
}

void tst_TLineEdit::value_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Doubles are shown with six significant digits: 3.14159265 becomes "3.14159", and 10000000.0
    // switches to exponent form "1e+07".
    QTest::newRow("double, six significant digits") << QVariant(3.14159265) << "3.14159";
    QTest::newRow("large double") << QVariant(10000000.0) << "1e+07";
    QTest::newRow("int") << QVariant(42) << "42";
    QTest::newRow("text") << QVariant("abc") << "abc";
    // An invalid value clears the field.
    QTest::newRow("invalid clears") << QVariant() << "";
}

void tst_TLineEdit::value()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    TLineEdit edit;
    // The field starts with text, so each row, the empty one too, changes the text exactly once
    // and textChanged counts 1.
    edit.setText("before");
    QSignalSpy events(&edit, SIGNAL(signal(QString, QVariant, QString)));
    QSignalSpy textChanged(&edit, &QLineEdit::textChanged);
    edit.set("value", value);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.get("value"), QVariant(text));
    // Setting the value by key sends no event through the field's own signal, only QLineEdit's
    // textChanged.
    QCOMPARE(events.count(), 0);
    QCOMPARE(textChanged.count(), 1);
}

void tst_TLineEdit::otherKeys()
{
    TLineEdit edit;
    // A map applies several keys in one call; tool_tip is handled as well as the field's own keys.
    edit.set(QVariantMap {
            {"echo_mode", "Password"}, {"readonly", true}, {"placeholder_text", "name"}, {"tool_tip", "common key"}});
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    // The echo mode reads back as the enum's name, not its number.
    QCOMPARE(edit.get("echo_mode"), QVariant("Password"));
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.get("readonly"), QVariant(true));
    QCOMPARE(edit.get("placeholder_text"), QVariant("name"));
    QCOMPARE(edit.toolTip(), QStringLiteral("common key"));
    // An empty key gives an invalid QVariant.
    QVERIFY(!edit.get(QString()).isValid());
    edit.set("echo_mode", "NoEcho");
    QCOMPARE(edit.get("echo_mode"), QVariant("NoEcho"));
}

void tst_TLineEdit::editingFinished_data()
{
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("events");

    // value_changed comes before editing_finished whenever the text differs from the default
    // value; with no default it is always sent, even for empty text.
    QTest::newRow("no default: always changed")
            << QVariant() << "abc" << QStringList {"value_changed", "editing_finished"};
    QTest::newRow("no default, empty text") << QVariant() << "" << QStringList {"value_changed", "editing_finished"};
    QTest::newRow("default equals text") << QVariant("abc") << "abc" << QStringList {"editing_finished"};
    QTest::newRow("default differs") << QVariant("old") << "abc" << QStringList {"value_changed", "editing_finished"};
    // The default 12 is compared as the text "12", so no change is reported.
    QTest::newRow("number default compared as text") << QVariant(12) << "12" << QStringList {"editing_finished"};
}

void tst_TLineEdit::editingFinished()
{
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, typed);
    QFETCH(QStringList, events);
    TLineEdit edit;
    edit.setDefault(QVariantMap {{"value", defaultValue}});
    QSignalSpy spy(&edit, SIGNAL(signal(QString, QVariant, QString)));
    QTest::keyClicks(&edit, typed);
    // Return and Enter each end editing, so each row's events appear twice in the spy.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    // Both ends of editing compare with the same default: it is not updated.
    QCOMPARE(types(spy), events + events);
    const QString uuid = controlstest::hexAddress(&edit);
    for (const QList<QVariant> &args : qAsConst(spy)) {
        QCOMPARE(args.at(2).toString(), uuid);
        if (args.at(0) == QLatin1String("value_changed")) {
            // value_changed carries a map with the default as "old" and the field's text as "new".
            QCOMPARE(args.at(1), QVariant(QVariantMap {{"old", defaultValue}, {"new", typed}}));
        } else {
            // Every other event type here carries no data.
            QVERIFY(!args.at(1).isValid());
        }
    }
}

void tst_TLineEdit::listenerMayDeleteTheField()
{
    auto *edit = new TLineEdit;
    QStringList seen;
    // The handler deletes the field on value_changed. With no default set, that event comes first
    // in onEditFinished.
    connect(edit, &TLineEdit::signal, this, [&](const QString &type) {
        seen.append(type);
        if (type == QLatin1String("value_changed"))
            delete edit;
    });
    QPointer<TLineEdit> guard(edit);
    // Called by name: a QLineEdit deleted inside its own key handling is
    // beyond rescue, but the field's report of the end of editing is not.
    QVERIFY(QMetaObject::invokeMethod(edit, "onEditFinished"));
    QVERIFY(guard.isNull());
    // After the deletion, onEditFinished sends nothing more, so editing_finished never reaches the
    // handler.
    QCOMPARE(seen, QStringList {"value_changed"});
}

void tst_TLineEdit::clickedAndFocusIn()
{
    TLineEdit edit;
    QSignalSpy spy(&edit, SIGNAL(signal(QString, QVariant, QString)));
    // A left click sends "clicked" and the FocusIn event sends "focus_in", in that order and with
    // nothing else.
    QTest::mouseClick(&edit, Qt::LeftButton);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &focusIn);
    QCOMPARE(types(spy), (QStringList {"clicked", "focus_in"}));
    QCOMPARE(spy.at(0).at(2).toString(), controlstest::hexAddress(&edit));
    // focus_in carries no data.
    QVERIFY(!spy.at(1).at(1).isValid());
}

void tst_TLineEdit::sideWidgets()
{
    TLineEdit edit;
    auto *a = new QLabel(QStringLiteral("A"));
    auto *b = new QLabel(QStringLiteral("BBBB"));
    auto *c = new QToolButton;
    // Each prepended widget goes before the ones already there, so b ends up first and a second.
    edit.prependWidget(a);
    edit.prependWidget(b);
    edit.appendWidget(c);
    QLayout *side = edit.layout();
    QVERIFY(side);
    const int gap = TTheme::instance()->dp(1);
    // The side layout has a dp(1) margin on every edge and dp(2) between items.
    QCOMPARE(side->contentsMargins(), QMargins(gap, gap, gap, gap));
    QCOMPARE(side->spacing(), TTheme::instance()->dp(2));
    // B, A, the stretch, C.
    QCOMPARE(side->count(), 4);
    QCOMPARE(side->itemAt(0)->widget(), b);
    QCOMPARE(side->itemAt(1)->widget(), a);
    QVERIFY(side->itemAt(2)->spacerItem());
    QCOMPARE(side->itemAt(3)->widget(), c);
    QCOMPARE(a->parentWidget(), &edit);
    const QMargins margins = edit.textMargins();
    // The text margin on each side is the sum of that side's widget widths plus one dp(1) gap per
    // widget. Two prepended widgets give a->width() + b->width() + 2 * gap, and one appended
    // widget gives c->width() + gap.
    QCOMPARE(margins.left(), a->width() + b->width() + 2 * gap);
    QCOMPARE(margins.right(), c->width() + gap);
    QCOMPARE(margins.top(), 0);

    // The layout is activated at a real width so the widgets' geometries can be compared from left
    // to right.
    edit.resize(300, edit.sizeHint().height());
    side->activate();
    QVERIFY(b->geometry().right() < a->geometry().left());
    QVERIFY(a->geometry().right() < c->geometry().left());
    // The stretch has no alignment, while the side widgets are centred vertically.
    QCOMPARE(side->itemAt(2)->alignment(), Qt::Alignment());
    QCOMPARE(side->itemAt(0)->alignment(), Qt::Alignment(Qt::AlignVCenter));
}

void tst_TLineEdit::sideWidgetDeletedByScript()
{
    TLineEdit edit;
    auto *gone = new QLabel(QStringLiteral("gone"));
    auto *kept = new QLabel(QStringLiteral("kept"));
    edit.prependWidget(gone);
    edit.prependWidget(kept);
    // A side widget deleted from outside drops out of the layout. The next append recomputes both
    // margins from the widgets still there, so only "kept" and its one gap count on the left.
    delete gone;
    auto *right = new QLabel(QStringLiteral("R"));
    edit.appendWidget(right);
    QCOMPARE(edit.textMargins().left(), kept->width() + TTheme::instance()->dp(1));
    QCOMPARE(edit.textMargins().right(), right->width() + TTheme::instance()->dp(1));
}

void tst_TLineEdit::nullSideWidgets()
{
    TLineEdit edit;
    // Null widgets are ignored: no side layout is made and the text margins stay at zero.
    edit.prependWidget(nullptr);
    edit.appendWidget(nullptr);
    QVERIFY(!edit.layout());
    QCOMPARE(edit.textMargins(), QMargins());
}

void tst_TLineEdit::sideWidgetIntoItselfRefused_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("itself"); // else the field's parent
    // Each slot gets two rows: the field itself and the field's parent, since both would put a
    // widget inside itself.
    for (const char *slot : {"prependWidget", "appendWidget"}) {
        QTest::addRow("%s/itself", slot) << slot << true;
        QTest::addRow("%s/its parent", slot) << slot << false;
    }
}

void tst_TLineEdit::sideWidgetIntoItselfRefused()
{
    QFETCH(QString, slot);
    QFETCH(bool, itself);
    QWidget top;
    auto *edit = new TLineEdit(&top);
    QWidget *side = itself ? static_cast<QWidget *>(edit) : &top;
    // Each refusal must write exactly one message to the logger.
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // The logger also prints the message as a debug line tagged [ERROR]; ignoreMessage expects
    // that line and keeps it out of the output.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    // Called by name so one test body covers both slots.
    QVERIFY(QMetaObject::invokeMethod(edit, slot.toLatin1().constData(), Q_ARG(QWidget *, side)));
    QCOMPARE(logged.count(), 1);
    // The message names the slot and the class of the refused widget.
    QCOMPARE(logged.at(0).at(0).toString(),
             QStringLiteral("TLineEdit::%1: a %2 cannot go into itself or into anything it holds; nothing changed")
                     .arg(slot, QLatin1String(itself ? "TLineEdit" : "QWidget")));
    // Nothing changed: no layout, no margins, and neither the field nor its parent was reparented.
    QVERIFY(!edit->layout());
    QCOMPARE(edit->textMargins(), QMargins());
    QCOMPARE(edit->parent(), &top);
    QVERIFY(!top.parent());
}

void tst_TLineEdit::fromScript()
{
    TLineEdit edit;
    auto *button = new QToolButton;
    QJSEngine engine;
    expose(engine, "edit", &edit);
    expose(engine, "button", button);
    // The handler records each event's type, "old>new" when data is present, and whether the uuid
    // is non-empty.
    CONTROLS_EVAL(engine,
                  "var seen = [];"
                  "edit.signal.connect(function (type, data, uuid) {"
                  "    seen.push(type + (data ? ':' + data.old + '>' + data['new'] : '') + '@' + (uuid.length > 0));"
                  "});"
                  "edit.set({value: 2.5, valid_mask: 'DOUBLE(0,10,2)', placeholder_text: 'mm'});"
                  "edit.setDefault({value: '2.5'});"
                  "edit.appendWidget(button);");
    QCOMPARE(edit.text(), QStringLiteral("2.5"));
    QVERIFY(qobject_cast<const QDoubleValidator *>(edit.validator()));
    // The appended button is item 1, because the stretch comes before appended widgets.
    QCOMPARE(edit.layout()->itemAt(1)->widget(), button);
    // The first Return finds the text "2.5" equal to the default, so only editing_finished is
    // sent.
    QTest::keyClick(&edit, Qt::Key_Return);
    // "5" goes in at the end, giving "2.55", which the two-decimal validator accepts; the next
    // Return reports the change from the unchanged default "2.5".
    QTest::keyClicks(&edit, "5");
    QTest::keyClick(&edit, Qt::Key_Return);
    const QJSValue seen = CONTROLS_EVAL(engine, "seen.join(' ')");
    QCOMPARE(seen.toString(),
             QStringLiteral("editing_finished@true value_changed:2.5>2.55@true editing_finished@true"));
    // The mask and the other keys can be read back from the script too.
    QCOMPARE(CONTROLS_EVAL(engine, "[edit.validMask, edit.get('placeholder_text')].join('|')").toString(),
             QStringLiteral("DOUBLE(0,10,2)|mm"));
}

QTEST_MAIN(tst_TLineEdit)
#include "tst_tlineedit.moc"
