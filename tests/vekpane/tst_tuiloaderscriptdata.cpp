// Descriptions and values are script data: reading them runs script (getters,
// proxies, toString), and their values may nest without end.
#include "tst_tuiloadercreator.h"
#include "ttableview.h"
#include "tuiloader.h"

#include <QAbstractButton>
#include <QDialog>
#include <QJSEngine>
#include <QLineEdit>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QtTest>

using tuiloadertest::Form;

namespace {

// Host object that the tests register into a loader's argv as "host", so description functions can
// reach it as argv.host and have C++ delete the form while script is still running inside the
// loader.
class Deleter : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Deletes at once, inside the script call that asked for it. readingDeletesTheForm relies on
    // this to destroy the loader while it is still reading a description and building from it.
    void deleteObject(QObject *iObj) { delete iObj; }
    //! The host's own deferred deletion of what it set as its target.
    void dropTargetLater() { target->deleteLater(); }

public:
    // The hostDeletesTheFormLater tests set this to the loader or to its window before building. A
    // QPointer reads null once the object is gone.
    QPointer<QObject> target;
};

// Event loops for a script to run inside a call: one pass of a plain nested
// loop, and a dialog's exec() that is rejected on its first pass.
class NestedLoops : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    //! Runs one pass of a nested event loop.
    void nested()
    {
        // The zero-time single shot queues quit(), so exec() returns after one pass over pending
        // events. The tests use this to run an event loop inside a loader call that is still under
        // way, then check that the field and loader outlived it.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    //! Runs a dialog that closes on its first pass.
    void dialog()
    {
        // exec() runs the dialog's own modal loop. The queued reject() ends it on its first pass,
        // so script that calls loops.dialog() gets control back at once.
        QDialog dialog;
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
};

// The test creator, and table views for "TableView".
QObject *createWithTables(void *iContext, const QString &iType, const QVariant &iNewParam)
{
    // Matches the type name in upper case, the form in which this creator compares it. Every other
    // type falls through to the shared test creator, with the context and newParam passed on
    // unchanged.
    if (iType == QLatin1String("TABLEVIEW"))
        return new TTableView;
    return tuiloadertest::create(iContext, iType, iNewParam);
}

// One pass of the event loop, as the application's loop makes it.
void onePass()
{
    // Tests call this after a call has returned so that deferred deletions posted during the call
    // get a turn of the event loop.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// Script that leaves 30000 levels of objects and arrays in a variable "deep".
const QString deepScript
        = QStringLiteral("var deep = 'bottom'; for (var i = 0; i < 30000; ++i) deep = (i % 2) ? {a: deep} : [deep];");

// Counts error lines, not occurrences: a line that holds iPart twice counts once. The match is a
// case-sensitive substring. Example: the two error lines "a deeper than 256" and "b" give 1 for
// "deeper than 256".
int linesWith(const VekLogCapture &iLog, const QString &iPart)
{
    const QStringList lines = iLog.texts(QStringLiteral("error"));
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&iPart](const QString &iLine) { return iLine.contains(iPart); }));
}

// The 30000-level script value and the 300-level host list both pass the 256 bound and log this.
// deepValuesFromCpp shows that a 10-level list stays within it.
int deepLines(const VekLogCapture &iLog) { return linesWith(iLog, QStringLiteral("deeper than 256")); }

// Script that leaves an array that holds itself in "selfArray", sparse arrays
// of 2^32 - 1 and 2^31 - 1 elements in "sparseArray" and "sparse31", and an
// object that takes the join of 2^32 - 1 elements as its text in "joiner".
const QString hugeScript = QStringLiteral("var selfArray = ['a']; selfArray.push(['b', selfArray]);"
                                          " var sparseArray = []; sparseArray.length = 4294967295;"
                                          " var sparse31 = [{type:'Label'}]; sparse31.length = 2147483647;"
                                          " var joiner = {length: 4294967295, toString: Array.prototype.join};"
                                          " var selfError = new Error(); selfError.message = [selfError];");

} // namespace

// Each test builds a form whose description or values run script when they are read, or nest past
// a bound. It then checks that the loader is gone, that the rest of the form stands, or that
// exactly one error line was logged.
class tst_TUiLoaderScriptData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each _data slot fills the rows that the test slot of the same name fetches, and QTest runs
    // that test once per row.
    void readingDeletesTheForm_data();
    void readingDeletesTheForm();
    void readingDeletesTheFormLater_data();
    void readingDeletesTheFormLater();
    void descriptionReadOnce();

    void deepDescriptionValues_data();
    void deepDescriptionValues();
    void deepValuesWritten_data();
    void deepValuesWritten();
    void deepValuesFromCpp();
    void deepArraysReadAsText_data();
    void deepArraysReadAsText();

    void rebuiltWhileAFieldIsCalled_data();
    void rebuiltWhileAFieldIsCalled();
    void rebuiltThenANestedLoop_data();
    void rebuiltThenANestedLoop();
    void functionsCallingBackWithoutEnd_data();
    void functionsCallingBackWithoutEnd();
    void hostDeletesTheFormLaterInsideACall_data();
    void hostDeletesTheFormLaterInsideACall();
    void valuesThatAreNoObjectNamedWithinBounds();
    void hostDeletesTheFormLaterInACallback_data();
    void hostDeletesTheFormLaterInACallback();
};

// ------------------------------------------------------------ reading runs script

void tst_TUiLoaderScriptData::readingDeletesTheForm_data()
{
    // Items whose reading deletes the form (close() deletes the loader).
    QTest::addColumn<QString>("item");
    // In each row, reading the named key calls close(). That is a local of the description
    // function which asks the host to delete _this partway through the read.
    QTest::newRow("getter on type") << QStringLiteral("{get type(){ close(); return 'LineEdit'; }, name:'f'}");
    QTest::newRow("getter on name") << QStringLiteral("{type:'LineEdit', get name(){ close(); return 'f'; }}");
    QTest::newRow("name whose text runs script")
            << QStringLiteral("{type:'LineEdit', name:{toString: function(){ close(); return 'f'; }}}");
    QTest::newRow("getter inside property")
            << QStringLiteral("{type:'LineEdit', name:'f', property:{get text(){ close(); return 'x'; }}}");
    QTest::newRow("getter on a formulaTrigger entry")
            << QStringLiteral("{type:'LineEdit', name:'f', formulaTrigger:(function(){ var a = ['LOAD'];"
                              " Object.defineProperty(a, 0, {get: function(){ close(); return 'LOAD'; }});"
                              " return a; })()}");
    QTest::newRow("getter inside newParam")
            << QStringLiteral("{type:'FormLayout', name:'f', newParam:{get n(){ close(); return 2; }}}");
    QTest::newRow("getter inside pack") << QStringLiteral("{type:'VBoxLayout', child:{type:'LineEdit', name:'f',"
                                                          " pack:{get stretch(){ close(); return 1; }}}}");
    // Converting the pack's row to a number runs valueOf, so even a numeric read runs script.
    QTest::newRow("pack number that runs script")
            << QStringLiteral("{type:'GridLayout', child:{type:'LineEdit', name:'f',"
                              " pack:{row:{valueOf: function(){ close(); return 1; }}}}}");
    QTest::newRow("getter on a buddy entry")
            << QStringLiteral("{type:'LineEdit', name:'f', buddy:{get a(){ close(); return 'g'; }}}");
    QTest::newRow("getter on a validateSignal entry") << QStringLiteral(
            "{type:'LineEdit', name:'f', validateSignal:[{toString: function(){ close(); return 'x'; }}]}");
    // A callback that is no function is read as its text for the error, and its toString deletes
    // the form.
    QTest::newRow("callback that is no function") << QStringLiteral(
            "{type:'PushButton', name:'f', callback:{toString: function(){ close(); return 'no'; }}}");
    QTest::newRow("validate that is neither function nor NOTNULL")
            << QStringLiteral("{type:'LineEdit', name:'f', validate:{toString: function(){ close(); return 'no'; }}}");
    QTest::newRow("getter on title") << QStringLiteral(
            "{type:'LineEdit', name:'f', get title(){ close(); return 'T'; }}");
    QTest::newRow("getter on a child entry")
            << QStringLiteral("{type:'Pane', name:'f', child:(function(){ var a = [{type:'Label'}];"
                              " Object.defineProperty(a, 0, {get: function(){ close(); return {type:'Label'}; }});"
                              " return a; })()}");
    // The proxy's get trap runs for every key the loader reads; only a read of 'property' deletes
    // the form.
    QTest::newRow("proxy item") << QStringLiteral("new Proxy({type:'LineEdit', name:'f'}, {get: function(t, k){"
                                                  " if (k === 'property') close(); return t[k]; }})");
    QTest::newRow("form label whose text runs script") << QStringLiteral(
            "{type:'FormLayout', child:{type:'LineEdit', name:'f', title:(function(){"
            " var t = function(){}; t.toString = function(){ close(); return 'T'; }; return t; })()}}");
    QTest::newRow("getter on a form label item")
            << QStringLiteral("{type:'FormLayout', child:{type:'LineEdit', name:'f',"
                              " pack:{label:{get type(){ close(); return 'Label'; }}}}}");
}

// The description is a function(_this, argv), so close() can capture both. Each row's item sits
// between 'before' and 'after', so building was under way when the deletion came.
void tst_TUiLoaderScriptData::readingDeletesTheForm()
{
    QFETCH(QString, item);
    QJSEngine engine;
    Deleter host;
    VekLogCapture log;
    QWidget window;
    // A QPointer, so the test can see that the loader was deleted under its own call.
    QPointer<TUiLoader> loader = new TUiLoader(&window);
    loader->setEngine(&engine);
    loader->setCreator(nullptr, &tuiloadertest::create);
    // Exposes the Deleter to the description's functions as argv.host.
    loader->registerArgvObject(QStringLiteral("host"), &host);
    const QString description = QStringLiteral("function(_this, argv){ var close = function(){"
                                               " argv.host.deleteObject(_this); };"
                                               " return {type:'Pane', child:[{type:'LineEdit', name:'before'}, %1,"
                                               " {type:'LineEdit', name:'after'}]}; }")
                                        .arg(item);
    // The build is expected to fail because the loader running it was deleted while reading the
    // item.
    QVERIFY(!loader->setUiStr(description));
    QVERIFY(!loader);
    // Nothing built before the deletion, such as 'before', is left hanging on the window.
    QVERIFY(window.children().isEmpty());
}

// Unlike readingDeletesTheForm, the trap here fires only after a successful build, inside a later
// loader action.
void tst_TUiLoaderScriptData::readingDeletesTheFormLater_data()
{
    // Values read after the build: what the host does, and the field's keys.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");
    // initCallback adds an enumerable accessor to argv. Validation copies argv, and the getter
    // fires during that copy and deletes the form.
    QTest::newRow("accessor on argv that validation copies")
            << QStringLiteral("validateAll")
            << QStringLiteral("validate:function(){ return ''; }, initCallback:function(_this, obj, argv){"
                              " Object.defineProperty(argv, 'trap', {enumerable:true,"
                              " get: function(){ argv.host.deleteObject(_this); return 1; }}); }");
    QTest::newRow("validator message that runs script")
            << QStringLiteral("validateAll")
            << QStringLiteral("validate:function(_this, arg){ return [{toString: function(){"
                              " arg.host.deleteObject(_this); return 'bad'; }}, 'ERROR', '']; }");
    QTest::newRow("validator answer with a getter")
            << QStringLiteral("validateAll")
            << QStringLiteral("validate:function(_this, arg){ var a = ['x', 'ERROR', ''];"
                              " Object.defineProperty(a, 2, {get: function(){ arg.host.deleteObject(_this);"
                              " return ''; }}); return a; }");
    // With action "load", loadValues() evaluates the state function, whose result is turned into
    // text, and toString deletes the form.
    QTest::newRow("state text that runs script")
            << QStringLiteral("load")
            << QStringLiteral("state:function(_this, obj, argv){ return {toString: function(){"
                              " argv.host.deleteObject(_this); return 'HIDE'; }}; }");
    // argv.form is the loader, registered at the top of the test. With f empty, NOTNULL fails, and
    // reading the title's text for the message deletes the form.
    QTest::newRow("title text that runs script when validated")
            << QStringLiteral("validateAll")
            << QStringLiteral("validate:'NOTNULL', title:{toString: function(){"
                              " argv.host.deleteObject(argv.form); return 'T'; }}");
}

// Same setup as readingDeletesTheForm, plus the loader registered as "form". The build must
// succeed so that the deletion happens inside validateAll() or loadValues().
void tst_TUiLoaderScriptData::readingDeletesTheFormLater()
{
    QFETCH(QString, action);
    QFETCH(QString, keys);
    QJSEngine engine;
    Deleter host;
    VekLogCapture log;
    QWidget window;
    QPointer<TUiLoader> loader = new TUiLoader(&window);
    loader->setEngine(&engine);
    loader->setCreator(nullptr, &tuiloadertest::create);
    loader->registerArgvObject(QStringLiteral("host"), &host);
    loader->registerArgvObject(QStringLiteral("form"), loader);
    // 'g' carries NOTNULL so validation has a second field to go on to after f's trap deletes the
    // form.
    QVERIFY(loader->setUiStr(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', %1},"
                                            " {type:'LineEdit', name:'g', validate:'NOTNULL'}]}")
                                     .arg(keys)));
    loader->setBlockChange(false);
    loader->setBlockValidate(false);
    if (action == QLatin1String("validateAll"))
        loader->validateAll(QStringLiteral("SAVE"));
    else
        QVERIFY(!loader->loadValues(QVariant(QVariantMap {{QStringLiteral("f"), 1}})));
    // The action ran on after its loader was deleted. The loader must be gone and the window left
    // empty.
    QVERIFY(!loader);
    QVERIFY(window.children().isEmpty());
}

// Checks that the loader reads each key of an item once, before it builds anything from it.
void tst_TUiLoaderScriptData::descriptionReadOnce()
{
    // Every key of an item is read once, before anything is made from it.
    Form form;
    // The proxy counts every get, including keys the item lacks, such as 'pack' and 'child'. A
    // loader that tested a key and then read it again would push that count to 2 and fail the loop
    // below.
    const QJSValue description = form.js(QStringLiteral(
            "var reads = {};"
            " var item = new Proxy({type:'LineEdit', name:'f', title:'F', property:{placeholder_text:'x'}, tabOrder:1},"
            " {get: function(t, k){ reads[k] = (reads[k] || 0) + 1; return t[k]; }});"
            " ({type:'FormLayout', child:[item]})"));
    QVERIFY(form.loader.setUiValue(description));
    // Confirms the counted reads were still used: placeholder_text reached the field and title
    // reached the form's label.
    QCOMPARE(form.find<TLineEdit>(QStringLiteral("f"))->placeholderText(), QStringLiteral("x"));
    QCOMPARE(form.loader.getTitle(QStringLiteral("f")), QStringLiteral("F"));
    const QJSValue reads = form.js(QStringLiteral("reads"));
    for (const QString &key : {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("title"),
                               QStringLiteral("property"), QStringLiteral("pack"), QStringLiteral("child")})
        QVERIFY2(reads.property(key).toInt() == 1, qPrintable(key + QLatin1Char(' ') + reads.property(key).toString()));
}

// ------------------------------------------------------------ deep values

void tst_TUiLoaderScriptData::deepDescriptionValues_data()
{
    // An item with a deep value, whether the item itself is made.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("made");
    // A deep newParam stops the FormLayout itself from being made. In the two rows below, the
    // field is made and only the deep property is dropped.
    QTest::newRow("newParam") << QStringLiteral("{type:'FormLayout', name:'f', newParam:deep}") << false;
    QTest::newRow("property of the attribute interface")
            << QStringLiteral("{type:'LineEdit', name:'f', property:{placeholder_text:'kept', tool_tip:deep}}") << true;
    QTest::newRow("Qt property") << QStringLiteral(
            "{type:'LineEdit', name:'f', property:{placeholder_text:'kept', windowTitle:deep}}")
                                 << true;
}

// A deep value inside one item must cost only that value or that item. The build reports failure
// and logs one error line, while 'before' and 'after' are still built under 'top'.
void tst_TUiLoaderScriptData::deepDescriptionValues()
{
    QFETCH(QString, item);
    QFETCH(bool, made);
    Form form;
    const QJSValue description
            = form.js(deepScript
                      + QStringLiteral("({type:'Pane', name:'top', child:[{type:'LineEdit', name:'before'},"
                                       " %1, {type:'LineEdit', name:'after'}]})")
                                .arg(item));
    QVERIFY(description.isObject());
    const bool built = form.loader.setUiValue(description);
    QCOMPARE(deepLines(form.log), 1);
    QVERIFY(!built);
    // Looked up with findChild so that an absent 'f' gives false rather than a failed lookup.
    QCOMPARE(form.loader.findChild<QObject *>(QStringLiteral("f")) != nullptr, made);
    QVERIFY(form.find(QStringLiteral("before")));
    QCOMPARE(form.find(QStringLiteral("after"))->parentWidget(), form.find(QStringLiteral("top")));
    // Where the field was made, its shallow placeholder_text still applies despite the deep
    // sibling property.
    if (TLineEdit *edit = form.find<TLineEdit>(QStringLiteral("f")))
        QCOMPARE(edit->placeholderText(), QStringLiteral("kept"));
}

void tst_TUiLoaderScriptData::deepValuesWritten_data()
{
    // How the deep value is written to the field "f", which holds "old"
    // before (the initial value: nothing), and what "f" and "g" hold after.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("g");
    // Only in this row is f built with value:deep, so f stays empty. In every other row f is built
    // with 'old' and keeps it.
    QTest::newRow("initial value") << QStringLiteral("value") << 1 << QString() << QStringLiteral("old");
    QTest::newRow("setValue from script")
            << QStringLiteral("_this.setValue('f', deep)") << 1 << QStringLiteral("old") << QStringLiteral("old");
    // Per-field refusal: f keeps 'old' while g takes 'new'. Compare the "variant" row, where the
    // whole load is refused and g stays 'old'.
    QTest::newRow("loadValues from script") << QStringLiteral("_this.loadValues({f: deep, g: 'new'}, false)") << 1
                                            << QStringLiteral("old") << QStringLiteral("new");
    // An array takes the variant form; its names are no fields.
    QTest::newRow("loadValues of an array from script")
            << QStringLiteral("_this.loadValues([deep], false)") << 0 << QStringLiteral("old") << QStringLiteral("old");
    // The QJSValue is wrapped in a QVariant inside a host's QVariantMap, the C++ path rather than
    // the script one.
    QTest::newRow("script value inside a host's map")
            << QStringLiteral("variant") << 1 << QStringLiteral("old") << QStringLiteral("old");
}

void tst_TUiLoaderScriptData::deepValuesWritten()
{
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(QString, f);
    QFETCH(QString, g);
    Form form;
    form.js(deepScript);
    // The deep value goes into f's description only for the "value" row; every other row starts f
    // at 'old'.
    QVERIFY(form.build(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', value:%1},"
                                      " {type:'LineEdit', name:'g', value:'old'}]}")
                               .arg(how == QLatin1String("value") ? QStringLiteral("deep") : QStringLiteral("'old'"))));
    form.live();
    if (how == QLatin1String("variant")) {
        // The whole load is refused, as for a host's own list.
        const QJSValue deep = form.js(QStringLiteral("deep"));
        QVERIFY(!form.loader.loadValues(QVariant(QVariantMap {{QStringLiteral("f"), QVariant::fromValue(deep)},
                                                              {QStringLiteral("g"), QStringLiteral("new")}}),
                                        false));
    } else if (how != QLatin1String("value")) {
        // The row's code runs in a function whose _this is the loader wrapped for the engine, the
        // way a form's own functions see it.
        const QJSValue result = form.js(QStringLiteral("(function(_this){ %1; return true; })").arg(how))
                                        .call({form.engine.newQObject(&form.loader)});
        // Refusing a deep value must log an error, not throw into the calling script.
        QVERIFY(!result.isError());
    }
    QCOMPARE(deepLines(form.log), lines);
    QCOMPARE(form.find<TLineEdit>(QStringLiteral("f"))->text(), f);
    QCOMPARE(form.find<TLineEdit>(QStringLiteral("g"))->text(), g);
}

// Host-built QVariantLists nest the same way: 300 levels pass the 256 bound, so the load is
// refused, one line is logged and f keeps 'old'.
void tst_TUiLoaderScriptData::deepValuesFromCpp()
{
    // A host's own lists count their levels the same way.
    Form form;
    QVERIFY(form.build(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', value:'old'}]}")));
    form.live();
    QVariant deep = QStringLiteral("bottom");
    for (int i = 0; i < 300; ++i)
        deep = QVariantList {deep};
    QVERIFY(!form.loader.loadValues(QVariant(QVariantMap {{QStringLiteral("f"), deep}})));
    QCOMPARE(deepLines(form.log), 1);
    QCOMPARE(form.find<TLineEdit>(QStringLiteral("f"))->text(), QStringLiteral("old"));
    // Within the limit the same shape loads.
    QVariant shallow = QStringLiteral("bottom");
    for (int i = 0; i < 10; ++i)
        shallow = QVariantList {shallow};
    // 10 levels stay within the bound. They sit under "unknown", a key that names no field, yet
    // the load still succeeds and f takes 'new'.
    QVERIFY(form.loader.loadValues(QVariant(
            QVariantMap {{QStringLiteral("f"), QStringLiteral("new")}, {QStringLiteral("unknown"), shallow}})));
    QCOMPARE(form.find<TLineEdit>(QStringLiteral("f"))->text(), QStringLiteral("new"));
}

void tst_TUiLoaderScriptData::deepArraysReadAsText_data()
{
    // Where a description's value is taken as text or as a number, an array
    // of 30,000 levels: the engine's own join of it overflows the stack.
    QTest::addColumn<QString>("item");
    QTest::newRow("type") << QStringLiteral("{type:deepArray, name:'f'}");
    QTest::newRow("name") << QStringLiteral("{type:'LineEdit', name:deepArray}");
    QTest::newRow("pack that is no object") << QStringLiteral("{type:'LineEdit', name:'f', pack:deepArray}");
    QTest::newRow("pack text") << QStringLiteral("{type:'LineEdit', name:'f', pack:{alignment:deepArray}}");
    QTest::newRow("pack number") << QStringLiteral("{type:'LineEdit', name:'f', pack:{stretch:deepArray}}");
    QTest::newRow("property that is no object") << QStringLiteral("{type:'LineEdit', name:'f', property:deepArray}");
    QTest::newRow("getter that is no function") << QStringLiteral("{type:'LineEdit', name:'f', getter:deepArray}");
    QTest::newRow("formulaTrigger entry") << QStringLiteral("{type:'LineEdit', name:'f', formulaTrigger:[deepArray]}");
    QTest::newRow("tabOrder") << QStringLiteral("{type:'LineEdit', name:'f', tabOrder:deepArray}");
    QTest::newRow("validator's message") << QStringLiteral(
            "{type:'LineEdit', name:'f', validate:function(){ return [deepArray]; }}");
    // An error's text holds its message.
    QTest::newRow("name that is an error") << QStringLiteral("{type:'LineEdit', name:deepError}");
    QTest::newRow("validator's message that is an error")
            << QStringLiteral("{type:'LineEdit', name:'f', validate:function(){ return [deepError]; }}");
    // Too deep to compare with nothing: the field holds something.
    QTest::newRow("NOTNULL field's value") << QStringLiteral(
            "{type:'LineEdit', name:'f', validate:'NOTNULL', getter:function(){ return deepArray; }}");
    QTest::newRow("NOTNULL check box's value") << QStringLiteral(
            "{type:'CheckBox', name:'f', validate:'NOTNULL', getter:function(){ return deepArray; }}");
    // The engine's join recurses without end on an array that holds itself,
    // and allocates for every element a sparse array claims.
    QTest::newRow("type that holds itself") << QStringLiteral("{type:selfArray, name:'f'}");
    // sparseArray has 4294967295 empty slots; joining it would allocate for each one.
    QTest::newRow("name of 2^32 - 1 elements") << QStringLiteral("{type:'LineEdit', name:sparseArray}");
    QTest::newRow("name that joins 2^32 - 1 elements") << QStringLiteral("{type:'LineEdit', name:joiner}");
    QTest::newRow("name that is an error holding itself") << QStringLiteral("{type:'LineEdit', name:selfError}");
    QTest::newRow("validateSignal that holds itself")
            << QStringLiteral("{type:'LineEdit', name:'f', validateSignal:selfArray}");
    QTest::newRow("validateSignal entry of 2^32 - 1 elements")
            << QStringLiteral("{type:'LineEdit', name:'f', validateSignal:['x', sparseArray]}");
    QTest::newRow("formulaTrigger of 2^31 - 1 elements")
            << QStringLiteral("{type:'LineEdit', name:'f', formulaTrigger:sparse31}");
    QTest::newRow("formulaTrigger entry that holds itself")
            << QStringLiteral("{type:'LineEdit', name:'f', formulaTrigger:[selfArray]}");
    QTest::newRow("buddy that holds itself") << QStringLiteral("{type:'LineEdit', name:'f', buddy:selfArray}");
    QTest::newRow("buddy property of 2^32 - 1 elements")
            << QStringLiteral("{type:'Label', name:'f', property:{buddy:sparseArray}}");
    // sparse31 holds a Label item at index 0, then 2147483646 empty slots.
    QTest::newRow("property of 2^31 - 1 elements")
            << QStringLiteral("{type:'LineEdit', name:'f', property:{tool_tip:sparse31}}");
    QTest::newRow("newParam of 2^31 - 1 elements")
            << QStringLiteral("{type:'FormLayout', name:'f', newParam:sparse31}");
    QTest::newRow("children of 2^31 - 1 items") << QStringLiteral("{type:'Pane', name:'f', child:sparse31}");
    QTest::newRow("pack number that holds itself")
            << QStringLiteral("{type:'LineEdit', name:'f', pack:{stretch:selfArray}}");
    QTest::newRow("title that holds itself, validated")
            << QStringLiteral("{type:'LineEdit', name:'f', validate:'NOTNULL', title:selfArray, value:'x'}");
    QTest::newRow("validator's state of 2^32 - 1 elements")
            << QStringLiteral("{type:'LineEdit', name:'f', validate:function(){ return [selfArray, sparseArray]; }}");
    QTest::newRow("state text that holds itself")
            << QStringLiteral("{type:'LineEdit', name:'f', state:function(){ return selfArray; }}");
    QTest::newRow("value of 2^31 - 1 elements") << QStringLiteral("{type:'LineEdit', name:'f', value:sparse31}");
}

// Each row's item sits in a VBoxLayout before 'after'. The form must be built past it and stay
// usable through validation and a state refresh.
void tst_TUiLoaderScriptData::deepArraysReadAsText()
{
    QFETCH(QString, item);
    Form form;
    // deepArray nests 30000 levels of single-element arrays; deepError's message is that array.
    form.js(QStringLiteral("var deepArray = []; for (var i = 0; i < 30000; ++i) deepArray = [deepArray];"
                           " var deepError = new Error(); deepError.message = deepArray;")
            + hugeScript);
    const QJSValue description
            = form.js(QStringLiteral("({type:'VBoxLayout', child:[%1, {type:'LineEdit', name:'after'}]})").arg(item));
    QVERIFY(description.isObject());
    // The result is ignored because some rows build and others are refused; only the later checks
    // matter.
    form.loader.setUiValue(description);
    form.live();
    // Validation must return an empty result here, whatever the row stored in f.
    QCOMPARE(form.loader.validateAll(QStringLiteral("SAVE")).size(), 0);
    form.loader.refreshState();
    // The rest of the form is built and the value was refused, not joined.
    QVERIFY(form.find(QStringLiteral("after")));
    // At most one line, because rows refused for self-reference or sparseness may log other text,
    // or nothing about depth.
    QVERIFY(deepLines(form.log) <= 1);
}

// ------------------------------------------------------------ rebuilt under a call

void tst_TUiLoaderScriptData::rebuiltWhileAFieldIsCalled_data()
{
    // A function of the field "f" calls a slot of a field with an argument
    // whose conversion rebuilds the form: the engine holds the field and calls
    // it once the argument is converted, and set() converts inside the field.
    // REBUILD and REBUILD_TEXT stand for such arguments; the host's action
    // runs the function.
    QTest::addColumn<QString>("keys");
    // The action is the loader call that runs f's function, or, for the host rows, script or
    // typing that reaches the field without going through the loader.
    QTest::addColumn<QString>("action");
    // f's setter calls set() on its own field with a getter object whose read rebuilds the form.
    // That converts inside the field while the loader's setValue() is still on the stack.
    QTest::newRow("setter") << QStringLiteral("setter:function(_this, obj, v){ obj.set('value', REBUILD); }")
                            << QStringLiteral("setValue");
    QTest::newRow("setter of a loaded value")
            << QStringLiteral("setter:function(_this, obj, v){ if (v !== null) obj.set('value', REBUILD); }")
            << QStringLiteral("loadValues");
    QTest::newRow("getter") << QStringLiteral("getter:function(_this, obj){ obj.set('value', REBUILD); return 1; }")
                            << QStringLiteral("getAllValues");
    QTest::newRow("validator") << QStringLiteral(
            "validate:function(_this, arg){ arg.object.set('value', REBUILD); return ''; }")
                               << QStringLiteral("validateAll");
    // REBUILD_TEXT runs the rebuild from toString, for slots whose argument is converted to text.
    QTest::newRow("validator, text argument")
            << QStringLiteral("validate:function(_this, arg){ arg.object.setText(REBUILD_TEXT); return ''; }")
            << QStringLiteral("validateAll");
    QTest::newRow("formula") << QStringLiteral("formulaTrigger:'LOAD', formula:function(_this, obj){"
                                               " obj.set('value', REBUILD); return 'y'; }")
                             << QStringLiteral("loadValues");
    QTest::newRow("state function, text argument")
            << QStringLiteral("state:function(_this, obj){ obj.setText(REBUILD_TEXT); return ''; }")
            << QStringLiteral("refreshState");
    // The rebuild happens inside g's setter, the one defined in the form built in the test, which
    // is reached from f's setter.
    QTest::newRow("another field's setter")
            << QStringLiteral("setter:function(_this, obj, v){ _this.setValue('g', REBUILD); }")
            << QStringLiteral("setValue");
    // Script the loader did not start: the host's own, at its top level
    // ("script:" and the code), and a handler connected to the field's
    // signal, run as the user types ("type").
    const QString keep = QStringLiteral("initCallback:function(_this, obj){ kept = {loader: _this, field: obj}; }");
    // initCallback stores the loader and f in the global "kept", so host script can call the field
    // later with no loader frame under it.
    QTest::newRow("host script, set()") << keep << QStringLiteral("script:kept.field.set('value', REBUILD)");
    QTest::newRow("host script, map form of set()")
            << keep << QStringLiteral("script:kept.field.set({value: REBUILD})");
    QTest::newRow("host script, text argument") << keep << QStringLiteral("script:kept.field.setText(REBUILD_TEXT)");
    QTest::newRow("host script, the loader's call with the field")
            << keep << QStringLiteral("script:kept.loader.setState(kept.field, REBUILD_TEXT)");
    QTest::newRow("handler of the field's own signal")
            << QStringLiteral("initCallback:function(_this, obj){ obj.textChanged.connect(function(t){"
                              " if (t === 'typed') obj.setText(REBUILD_TEXT); }); }")
            << QStringLiteral("type");
    // With bind, no script function of the form wraps the conversion: toString is setUiStr itself,
    // bound to the loader and to the new description.
    QTest::newRow("bound handler of the field's own signal, bound conversion")
            << QStringLiteral("initCallback:function(_this, obj){ obj.textChanged.connect(obj.setText.bind(obj,"
                              " {toString: _this.setUiStr.bind(_this, \"{type:'LineEdit', name:'next'}\")})); }")
            << QStringLiteral("type");
}

void tst_TUiLoaderScriptData::rebuiltWhileAFieldIsCalled()
{
    QFETCH(QString, keys);
    QFETCH(QString, action);
    Form form;
    // The host's script reaches the loader through what the field kept.
    const QString rebuild = action.startsWith(QLatin1String("script:"))
                                    ? QStringLiteral("kept.loader.setUiStr(\"{type:'LineEdit', name:'next'}\")")
                                    : QStringLiteral("_this.setUiStr(\"{type:'LineEdit', name:'next'}\")");
    // REBUILD_TEXT must be replaced before REBUILD, because "REBUILD" is a prefix of it. In the
    // other order, "REBUILD_TEXT" would become "{get a(){...}}_TEXT".
    for (QString *text : {&keys, &action}) {
        text->replace(QLatin1String("REBUILD_TEXT"),
                      QStringLiteral("{toString: function(){ %1; return 'x'; }}").arg(rebuild));
        text->replace(QLatin1String("REBUILD"), QStringLiteral("{get a(){ %1; return 'x'; }}").arg(rebuild));
    }
    QVERIFY(form.build(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', %1},"
                                      " {type:'LineEdit', name:'g', setter:function(_this, obj, v){"
                                      " obj.set('value', v); }}]}")
                               .arg(keys)));
    form.live();
    // QPointers, so the test can tell when f and g are deleted after the rebuild.
    const QPointer<QWidget> old = form.find(QStringLiteral("f"));
    const QPointer<QWidget> other = form.find(QStringLiteral("g"));
    if (action == QLatin1String("setValue"))
        form.loader.setValue(QStringLiteral("f"), QJSValue(QStringLiteral("v")));
    else if (action == QLatin1String("loadValues"))
        form.loader.loadValues(QVariant(QVariantMap {{QStringLiteral("f"), QStringLiteral("v")}}));
    else if (action == QLatin1String("getAllValues"))
        form.loader.getAllValues();
    else if (action == QLatin1String("validateAll"))
        form.loader.validateAll(QStringLiteral("SAVE"));
    else if (action.startsWith(QLatin1String("script:")))
        form.js(action.mid(7));
    else if (action == QLatin1String("type"))
        static_cast<QLineEdit *>(old.data())->setText(QStringLiteral("typed"));
    else
        form.loader.refreshState();
    // The new form is there; the old one is off the loader, and deleted once
    // the event loop has its turn.
    QVERIFY(form.find(QStringLiteral("next")));
    // Neither old field may be deleted inside the call that rebuilt the form.
    QVERIFY(old && other);
    // Yet both are already detached from the loader, so the new form stands alone.
    QVERIFY(!form.loader.isAncestorOf(old) && !form.loader.isAncestorOf(other));
    // QTRY_VERIFY spins the event loop until the deferred deletions land, or until its timeout.
    QTRY_VERIFY(!old && !other);
    // The turns of the event loop that deleted the old fields leave the new form in place.
    QVERIFY(form.find(QStringLiteral("next")));
}

void tst_TUiLoaderScriptData::rebuiltThenANestedLoop_data()
{
    // The field "f" of the given type, with the given keys, is called with an
    // argument whose conversion rebuilds the form (REBUILD) and then runs an
    // event loop (LOOP) before the call goes on. The action is the host's
    // script ("script:" and the code, with the loader and the field kept by
    // the field's init callback) or the loader's setValue().
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("action");

    const QString keep = QStringLiteral("initCallback:function(_this, obj){ kept = {loader: _this, field: obj}; }");
    // Order matters: the rebuild first, then an event loop, then a return so the conversion
    // completes and the call goes on with the old field.
    const QString convert = QStringLiteral("REBUILD; LOOP; return 'x';");
    struct Case
    {
        const char *name;
        QString type;
        QString keys;
        QString action;
    };
    const QList<Case> cases {
            {"line edit, map form of set()", "LineEdit", keep,
             "script:kept.field.set({get value(){ " + convert + " }})"},
            {"line edit, key form of set()", "LineEdit", keep,
             "script:kept.field.set('value', {get a(){ " + convert + " }})"},
            {"line edit, text argument", "LineEdit", keep,
             "script:kept.field.setText({toString: function(){ " + convert + " }})"},
            {"line edit, set() in its setter", "LineEdit",
             "setter:function(_this, obj, v){ obj.set({get value(){ " + convert + " }}); }", "setValue"},
            {"table view, a row's getter", "TableView", keep,
             "script:kept.field.loadData([{get A(){ REBUILD; LOOP; return 1; }}])"},
    };
    // Every case runs once under each kind of loop, 5 × 2 = 10 rows.
    const QList<QPair<QString, QString>> loops {{"nested loop", "loops.nested()"}, {"dialog", "loops.dialog()"}};
    for (const auto &loop : loops) {
        for (const Case &item : cases) {
            // Host actions reach the loader through kept.loader.
            QString action = item.action;
            action.replace(QLatin1String("REBUILD"),
                           QStringLiteral("kept.loader.setUiValue({type:'LineEdit', name:'next'})"))
                    .replace(QLatin1String("LOOP"), loop.second);
            // Keys use _this instead, the loader as the setter sees it; only the "set() in its
            // setter" row has markers to replace.
            QString keys = item.keys;
            keys.replace(QLatin1String("REBUILD"), QStringLiteral("_this.setUiValue({type:'LineEdit', name:'next'})"))
                    .replace(QLatin1String("LOOP"), loop.second);
            QTest::newRow(qPrintable(QLatin1String(item.name) + QStringLiteral(", ") + loop.first))
                    << item.type << keys << action;
        }
    }
}

void tst_TUiLoaderScriptData::rebuiltThenANestedLoop()
{
    QFETCH(QString, type);
    QFETCH(QString, keys);
    QFETCH(QString, action);
    Form form;
    // Needed so the "TableView" row gets a TTableView, whose loadData() reads each row's getters.
    form.loader.setCreator(&form.made, &createWithTables);
    NestedLoops loops;
    // C++ ownership stops the engine from deleting this stack object when its script wrapper is
    // collected.
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    form.engine.globalObject().setProperty(QStringLiteral("loops"), form.engine.newQObject(&loops));
    QVERIFY(form.build(QStringLiteral("{type:'Pane', child:[{type:'%1', name:'f', %2}]}").arg(type, keys)));
    form.live();
    const QPointer<QWidget> old = form.find(QStringLiteral("f"));
    QVERIFY(old);
    if (action.startsWith(QLatin1String("script:"))) {
        // mid(7) drops the "script:" prefix, which is 7 characters long.
        const QJSValue result = form.js(action.mid(7));
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
    } else {
        form.loader.setValue(QStringLiteral("f"), QJSValue(QStringLiteral("v")));
    }
    // The call went on with the old field, through the loop; the new form
    // is there, and the old one goes with the next turn of the event loop.
    QVERIFY(form.find(QStringLiteral("next")));
    // The old field must have lived through the event loop that ran inside the call.
    QVERIFY(old);
    QVERIFY(!form.loader.isAncestorOf(old));
    // Unlike rebuiltWhileAFieldIsCalled, a single pass is expected to be enough to delete the old
    // field.
    onePass();
    QVERIFY(!old);
    QVERIFY(form.find(QStringLiteral("next")));
}

void tst_TUiLoaderScriptData::functionsCallingBackWithoutEnd_data()
{
    // A function of the field "f" that calls the loader back into itself,
    // and the host's action that starts it: each round puts the loader's
    // frames between the engine's, whose own stack check comes too late.
    QTest::addColumn<QString>("keys");
    // Each row's function calls back into the same loader action that started it, so the recursion
    // never ends unless the loader stops it.
    QTest::addColumn<QString>("action");
    QTest::newRow("getter reading all values")
            << QStringLiteral("getter:function(_this){ return _this.getAllValues(); }")
            << QStringLiteral("getAllValues");
    QTest::newRow("state function refreshing states")
            << QStringLiteral("state:function(_this){ _this.refreshState(); return ''; }")
            << QStringLiteral("refreshState");
}

// The loader must cut the recursion off with its own error rather than leaving it to the engine's
// stack check.
void tst_TUiLoaderScriptData::functionsCallingBackWithoutEnd()
{
    QFETCH(QString, keys);
    QFETCH(QString, action);
    Form form;
    QVERIFY(form.build(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', %1},"
                                      " {type:'LineEdit', name:'g'}]}")
                               .arg(keys)));
    form.live();
    if (action == QLatin1String("getAllValues"))
        form.loader.getAllValues();
    else if (action == QLatin1String("loadValues"))
        form.loader.loadValues(QVariant(QVariantMap {{QStringLiteral("f"), 1}}));
    else if (action == QLatin1String("validateAll"))
        form.loader.validateAll(QStringLiteral("SAVE"));
    else
        form.loader.refreshState();
    // The cut-off depth is 100 loader re-entries, as the logged text states.
    QVERIFY(form.logged(QStringLiteral("the form's functions call the loader back more than 100 levels deep")));
    // The form goes on working.
    form.loader.setValue(QStringLiteral("g"), QJSValue(QStringLiteral("kept")));
    // After the cut-off, values still round-trip through g, so no state is left stuck from the
    // aborted recursion.
    QCOMPARE(form.loader.getValue(QStringLiteral("g")).toString(), QStringLiteral("kept"));
}

void tst_TUiLoaderScriptData::valuesThatAreNoObjectNamedWithinBounds()
{
    // A function handed to loadValues() is no object of values: the error
    // line names it by its text, which a function whose toString is the
    // array join of 2^32 - 1 elements would make gigabytes of.
    Form form;
    QVERIFY(form.build(QStringLiteral("{type:'LineEdit', name:'f'}")));
    // Array.prototype.join treats f as array-like with 4294967295 undefined elements. Only the
    // function's text is at risk, not its call.
    const QJSValue joiner = form.js(QStringLiteral("(function(){ var f = function(){};"
                                                   " Object.defineProperty(f, 'length', {value: 4294967295});"
                                                   " f.toString = Array.prototype.join; return f; })()"));
    QVERIFY(joiner.isCallable());
    // A callable is refused as the object of values.
    QVERIFY(!form.loader.loadValues(joiner));
    // The error names the value as "[]" rather than joining its full text.
    QVERIFY(form.logged(QStringLiteral("values not loaded: [] is not an object")));
    // A second line records that the value was not read as text or number.
    QVERIFY(form.logged(QStringLiteral("is not read as text or number")));
}

void tst_TUiLoaderScriptData::hostDeletesTheFormLaterInsideACall_data()
{
    // A getter read while a field's slot converts its argument asks the host
    // to deleteLater() the form (DROP: the loader, or the window that holds
    // it); an event loop (LOOP) then runs inside that call. The field is the
    // host's script's, kept by its init callback.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("action");

    // The order of the marker template: schedule the deletion, run an event loop, then return so
    // the slot's conversion completes.
    const QString convert = QStringLiteral("DROP; LOOP; return 'x';");
    const QList<QPair<QString, QString>> cases {
            {"setDefault() of a map", "kept.field.setDefault({get a(){ " + convert + " }})"},
            {"map form of set()", "kept.field.set({get value(){ " + convert + " }})"},
            {"key form of set()", "kept.field.set('value', {get a(){ " + convert + " }})"},
            {"text argument", "kept.field.setText({toString: function(){ " + convert + " }})"},
            {"the loader's own setValue()", "kept.loader.setValue('f', {get a(){ " + convert + " }})"},
            {"the loader's own loadValues()", "kept.loader.loadValues({get f(){ " + convert + " }})"},
    };
    const QList<QPair<QString, QString>> loops {{"dialog", "loops.dialog()"}, {"nested loop", "loops.nested()"}};
    // 2 targets × 2 loops × 6 cases = 24 rows.
    for (const QString &target : {QStringLiteral("loader"), QStringLiteral("window")}) {
        for (const auto &loop : loops) {
            for (const auto &item : cases) {
                QString action = item.second;
                // argv is the parameter of the wrapper built in the test, bound to kept.argv.
                action.replace(QLatin1String("DROP"), QStringLiteral("argv.host.dropTargetLater()"))
                        .replace(QLatin1String("LOOP"), loop.second);
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(target, item.first, loop.first)))
                        << target << action;
            }
        }
    }
}

void tst_TUiLoaderScriptData::hostDeletesTheFormLaterInsideACall()
{
    QFETCH(QString, target);
    QFETCH(QString, action);
    QJSEngine engine;
    Deleter host;
    NestedLoops loops;
    VekLogCapture log;
    // The window is heap-allocated and parentless, with a QPointer so the test sees it go when it
    // is itself the target.
    QPointer<QWidget> window = new QWidget;
    QPointer<TUiLoader> loader = new TUiLoader(window);
    // C++ ownership stops the engine from deleting this stack object when its script wrapper is
    // collected.
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("loops"), engine.newQObject(&loops));
    loader->setEngine(&engine);
    loader->setCreator(nullptr, &tuiloadertest::create);
    loader->registerArgvObject(QStringLiteral("host"), &host);
    // The cast gives both branches of the conditional the same type, since TUiLoader* and QWidget*
    // differ.
    host.target = target == QLatin1String("loader") ? static_cast<QObject *>(loader.data()) : window.data();
    // initCallback keeps the loader, f and f's argv in the global "kept" for the host script
    // below.
    QVERIFY(loader->setUiStr(QStringLiteral("{type:'Pane', child:[{type:'LineEdit', name:'f', initCallback:"
                                            "function(_this, obj, argv){ kept = {loader: _this, field: obj,"
                                            " argv: argv}; }}]}")));
    loader->setBlockChange(false);
    loader->setBlockValidate(false);
    const QPointer<QObject> field = loader->findChild<QObject *>(QStringLiteral("f"));
    QVERIFY(field);

    // The action runs as host script; the only loader frames on the stack are those of the slot or
    // loader method it calls.
    const QJSValue result = engine.evaluate(QStringLiteral("(function(argv){ %1; })(kept.argv)").arg(action));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // The call went on with the field, through the loop; the form goes with
    // the next turn of the event loop, as the host asked.
    QVERIFY(field);
    QVERIFY(loader);
    // Two passes of the event loop, after which the deletion the host asked for must have
    // happened.
    onePass();
    onePass();
    // If the window was the target, the loader goes with it as its child.
    QVERIFY(!loader);
    QVERIFY(!field);
    // Frees the window when the loader alone was deleted. If the window was the target, data() is
    // null and this delete does nothing.
    delete window.data();
}

void tst_TUiLoaderScriptData::hostDeletesTheFormLaterInACallback_data()
{
    // A button's callback asks the host to deleteLater() the form, then runs
    // an event loop: the button's click, the loader's slot and the callback
    // are all under way meanwhile.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("loop");
    // 2 targets × 2 loops = 4 rows.
    for (const QString &target : {QStringLiteral("loader"), QStringLiteral("window")}) {
        QTest::newRow(qPrintable(target + QStringLiteral(", dialog"))) << target << QStringLiteral("loops.dialog()");
        QTest::newRow(qPrintable(target + QStringLiteral(", nested loop")))
                << target << QStringLiteral("loops.nested()");
    }
}

void tst_TUiLoaderScriptData::hostDeletesTheFormLaterInACallback()
{
    QFETCH(QString, target);
    QFETCH(QString, loop);
    QJSEngine engine;
    Deleter host;
    NestedLoops loops;
    VekLogCapture log;
    QPointer<QWidget> window = new QWidget;
    QPointer<TUiLoader> loader = new TUiLoader(window);
    QQmlEngine::setObjectOwnership(&loops, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("loops"), engine.newQObject(&loops));
    loader->setEngine(&engine);
    loader->setCreator(nullptr, &tuiloadertest::create);
    loader->registerArgvObject(QStringLiteral("host"), &host);
    host.target = target == QLatin1String("loader") ? static_cast<QObject *>(loader.data()) : window.data();
    // The callback's argv carries host; the deletion is queued before the event loop runs inside
    // the click.
    QVERIFY(loader->setUiStr(
            QStringLiteral("{type:'PushButton', name:'b', callback:function(_this, obj, checked, argv){"
                           " argv.host.dropTargetLater(); %1; }}")
                    .arg(loop)));
    const QPointer<QAbstractButton> button = loader->findChild<QAbstractButton *>(QStringLiteral("b"));
    QVERIFY(button);
    // click() runs the callback within this line, including the deleteLater and the nested loop.
    button->click();
    // The button survives its own click and the loop inside it.
    QVERIFY(button);
    QVERIFY(loader);
    // Two passes of the event loop, after which the loader and the button must be gone.
    onePass();
    onePass();
    QVERIFY(!loader);
    QVERIFY(!button);
    // Frees the window if only the loader was deleted; a null data() makes this a no-op.
    delete window.data();
}

// QTEST_MAIN supplies main(); the .moc include is needed because Q_OBJECT classes are declared in
// this .cpp file.
QTEST_MAIN(tst_TUiLoaderScriptData)
#include "tst_tuiloaderscriptdata.moc"
