// Lists and maps that scripts hand to the widget library's objects. The
// engine's own conversion to a typed list or map (and to JSON) dereferences a
// null pointer on a Symbol anywhere in the value, so every member a script
// reaches takes the script's value as it is and converts it within bounds.
#include "panescriptclasses.h"

#include "tlogger.h"
#include "tscriptvalue.h"
#include "ttheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QJSEngine>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

namespace {

// The meta-object of a class that has one; null for the rest.
template<class T, class = void>
struct MetaObjectOf
{
    // Chosen for any listed type that has no staticMetaObject. scriptVisibleClasses() skips the
    // null it returns.
    static const QMetaObject *get() { return nullptr; }
};

// This specialisation is viable only when &T::staticMetaObject is a valid expression, as it is for
// classes declared with Q_OBJECT or Q_GADGET. Otherwise substitution fails and the primary
// template is used.
template<class T>
struct MetaObjectOf<T, std::void_t<decltype(&T::staticMetaObject)>>
{
    static const QMetaObject *get() { return &T::staticMetaObject; }
};

// Gathers the meta-objects of the classes listed by VEK_PANE_CLASSES, plus TTheme. Both reflection
// tests walk this list, so a class added to the list macro is checked without any change here.
QList<const QMetaObject *> scriptVisibleClasses()
{
    QList<const QMetaObject *> classes;
// VEK_PANE_CLASS is defined only for this expansion of the list macro and undefined right after.
// The same list can then expand into different code elsewhere in this file.
#define VEK_PANE_CLASS(Class)                                                                                          \
    if (const QMetaObject *meta = MetaObjectOf<Class>::get())                                                          \
        classes.append(meta);
    VEK_PANE_CLASSES
#undef VEK_PANE_CLASS
    classes.append(&TTheme::staticMetaObject);
    return classes;
}

// The types the engine converts with its own, unbounded conversion.
bool isConvertedByEngine(const QByteArray &iTypeName)
{
    // Built once, on the first call. qMetaTypeId<QVector<QVariant>>() registers that type if
    // needed and returns its id, because it has no fixed QMetaType enumerator.
    static const QList<int> types {QMetaType::QVariantList,         QMetaType::QVariantMap, QMetaType::QStringList,
                                   QMetaType::QJsonArray,           QMetaType::QJsonObject, QMetaType::QJsonValue,
                                   qMetaTypeId<QVector<QVariant>>()};
    // The name is resolved to an id before the lookup, so two spellings of one registered type
    // match alike. An unknown name yields UnknownType, which is not in the list, so it counts as
    // not converted.
    return types.contains(QMetaType::type(iTypeName.constData()));
}

// One object of the widget library as a form or host hands it to script, as
// "o" in a real engine.
struct ScriptObject
{
    // Builds an object of kind iKind, keeps it owned by C++, and exposes it to the engine as the
    // global o. iKind must be one of the keys in the table below.
    explicit ScriptObject(const QString &iKind)
    {
        // The table is built once per process. Each lambda makes a new object on every call, so
        // each row gets a fresh one.
        static const QHash<QString, std::function<QObject *()>> makers {
                {QStringLiteral("table view"), [] { return new TTableView; }},
                {QStringLiteral("table model"), [] { return new TTableModel; }},
                {QStringLiteral("tree view"), [] { return new TTreeView; }},
                {QStringLiteral("tree model"), [] { return new TTreeModel; }},
                {QStringLiteral("category tree view"), [] { return new TCategoryTreeView; }},
                {QStringLiteral("log view"), [] { return new TLogView; }},
                {QStringLiteral("table chooser view"), [] { return new TTableChooserView; }},
                {QStringLiteral("table view dialog"), [] { return new TTableViewDialog; }},
                {QStringLiteral("tree view dialog"), [] { return new TTreeViewDialog; }},
                {QStringLiteral("table chooser dialog"), [] { return new TTableChooserDialog; }},
                {QStringLiteral("mail address dialog"), [] { return new TMailAdressDialog; }},
                {QStringLiteral("mail sender dialog"), [] { return new TMailSenderDialog; }},
                {QStringLiteral("multi combo box"), [] { return new TMultiComboBox; }},
                {QStringLiteral("multi check box"), [] { return new TMultiCheckBox; }},
                {QStringLiteral("radio box"), [] { return new TRadioBox; }},
                {QStringLiteral("search entry"), [] { return new TSearchEntry; }},
                {QStringLiteral("label"), [] { return new TLabel; }},
                {QStringLiteral("chips"), [] { return new TChips; }},
                {QStringLiteral("editable combo box"), [] { return new TEditableComboBox; }},
                {QStringLiteral("dialog button box"), [] { return new TDialogButtonBox; }},
                {QStringLiteral("file dialog"), [] { return new TFileDialog; }},
                {QStringLiteral("attachment list"), [] { return new TMailAttachmentListWidget; }},
                {QStringLiteral("line edit"), [] { return new TLineEdit; }},
        };
        // The new object goes straight into the unique_ptr, which deletes it when the ScriptObject
        // goes.
        object.reset(makers.value(iKind)());
        // Marked C++-owned so the engine's collector never deletes an object that the unique_ptr
        // also frees.
        QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("o"), engine.newQObject(object.get()));
    }
    // The value of iCode as JSON text, or the error it threw.
    QString evaluate(const QString &iCode)
    {
        // JSON.stringify turns the value into text that can be compared before and after a call. A
        // value stringify cannot represent, such as undefined, comes back as the text undefined.
        const QJSValue value = engine.evaluate(QStringLiteral("JSON.stringify(%1)").arg(iCode));
        // An error the script threw comes back as text starting with "error: ", so callers can
        // tell it from a value.
        return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
    }
    // Declared before object, so object is destroyed first when a ScriptObject ends.
    QJSEngine engine;
    // Owns the object under test. The engine only wraps it.
    std::unique_ptr<QObject> object;
};

} // namespace

// initTestCase() runs before the other slots. It registers the pointer types that
// everyObjectHandedOutIsChecked() and handedOutObjectsAreKept() depend on.
class tst_ScriptListArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noReachableMemberTakesATypedListOrMap();
    void everyObjectHandedOutIsChecked();
    void handedOutObjectsAreKept_data();
    void handedOutObjectsAreKept();
    void symbolInAListOrMap_data();
    void symbolInAListOrMap();
    void scriptListsAndMapsArrive_data();
    void scriptListsAndMapsArrive();
};

// Walks the members each script-visible class declares itself. Any method or writable property
// that takes an engine-converted type is collected as an offender. Signals that take one are
// collected apart and must equal typedSignals exactly, so both an unlisted signal and a listed one
// that went away fail the test.
void tst_ScriptListArguments::noReachableMemberTakesATypedListOrMap()
{
    // Scripts call every method that is not private and write every
    // writable property. Signals keep their types, which their C++
    // receivers rely on; the ones there are stay listed here, so that no
    // other joins them unseen.
    const QStringList typedSignals {
            QStringLiteral("TCategoryTreeView::selectionChanged(QVariantList)"),
            QStringLiteral("TMailAttachmentListWidget::attachmentsChanged(QStringList)"),
            QStringLiteral("TMultiCheckBox::currentNamesChanged(QStringList)"),
            QStringLiteral("TMultiComboBox::currentNamesChanged(QStringList)"),
            QStringLiteral("TTableModel::columnStateChanged(int,QVariantMap,bool)"),
            QStringLiteral("TTreeModel::columnStateChanged(int,QVariantMap,bool)"),
            QStringLiteral("TUiLoader::validateMessaged(QVariantMap)"),
    };
    const QList<const QMetaObject *> classes = scriptVisibleClasses();
    // Requiring more than 50 classes guards against the list macro expanding to almost nothing,
    // which would let the checks below pass with nothing checked.
    QVERIFY(classes.size() > 50);
    QStringList typed;
    QStringList signalsSeen;
    for (const QMetaObject *meta : classes) {
        // Starting at methodOffset() takes only the methods this class declares. An inherited
        // method is checked under its declaring class, when that class is listed.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Constructors are skipped because scripts never call them on an existing object.
            if (method.access() == QMetaMethod::Private || method.methodType() == QMetaMethod::Constructor)
                continue;
            const QList<QByteArray> types = method.parameterTypes();
            // Only the parameter types decide; a method that merely returns a list or map is not
            // an offender.
            if (std::none_of(types.cbegin(), types.cend(), isConvertedByEngine))
                continue;
            // The name is Class::signature, the same form typedSignals uses, so the comparison
            // below is plain text.
            const QString name = QStringLiteral("%1::%2").arg(QLatin1String(meta->className()),
                                                              QLatin1String(method.methodSignature()));
            (method.methodType() == QMetaMethod::Signal ? signalsSeen : typed).append(name);
        }
        // Only writable properties count: a read-only property never receives a value from a
        // script.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isWritable() && isConvertedByEngine(property.typeName()))
                typed.append(QStringLiteral("%1::%2 (property)")
                                     .arg(QLatin1String(meta->className()), QLatin1String(property.name())));
        }
    }
    // Dropped so a member reached through two entries of the class list is reported once.
    typed.removeDuplicates();
    // Each offender is logged before the count check, so a failure names every member at once.
    for (const QString &member : qAsConst(typed))
        qWarning("script-visible with a typed list or map: %s", qPrintable(member));
    QCOMPARE(typed.size(), 0);
    signalsSeen.removeDuplicates();
    // Sorted to match the alphabetical order of typedSignals, whatever the order of the class
    // list.
    signalsSeen.sort();
    QCOMPARE(signalsSeen, typedSignals);
}

// Each row names a kind of object, script that prepares it, a call with a Symbol nested somewhere
// in one argument, and a state expression whose JSON must read the same after the call.
void tst_ScriptListArguments::symbolInAListOrMap_data()
{
    // A Symbol anywhere in a list or map a slot, invokable or property takes:
    // one error line, and "state" (JSON of a script expression) is what it
    // was before the call.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("state");

    // A table with one key column, id, a header for it and two rows. The table view and table
    // model rows share it.
    const QString table = QStringLiteral("o.setDataKeyList(['id']); o.setPrimaryKey('id');"
                                         "o.setHeaderItem([{name: 'id', displayRole: '$id'}]);"
                                         "o.loadData([{id: 1}, {id: 2}])");
    // The state spans the keys, the header and every row, so any part of the refused call that was
    // applied shows up.
    const QString tableState = QStringLiteral("[o.dataKeyList(), o.headerItem(), o.allDataMap('', '', false)]");
    QTest::newRow("table view, rows") << "table view" << table << "o.loadData([{id: 3}, Symbol()])" << tableState;
    QTest::newRow("table view, a row's value")
            << "table view" << table << "o.appendRows([{id: [[Symbol('deep')]]}])" << tableState;
    QTest::newRow("table view, data keys as a map")
            << "table view" << table << "o.setDataKeyList({id: Symbol()})" << tableState;
    QTest::newRow("table view, header") << "table view" << table << "o.setHeaderItem([{name: Symbol()}])" << tableState;
    QTest::newRow("table view, values searched")
            << "table view" << table << "o.findRows([1, Symbol()], 'id')" << tableState;
    // The columns to search are given as a map holding the Symbol, next to a RegExp value.
    QTest::newRow("table view, columns searched")
            << "table view" << table << "o.findRows(/1/, {id: Symbol()})" << tableState;
    // Here the state is the selection, the thing selectRows() would change.
    QTest::newRow("table view, keys selected") << "table view" << table << "o.selectRows([1, [Symbol()]])"
                                               << "o.selectedPrimaryKeys()";
    QTest::newRow("table view, column state")
            << "table view" << table << "o.setColumnState(0, {visible: false, size: [Symbol()]})"
            << "o.isColumnVisible(0)";
    QTest::newRow("table view, set") << "table view" << table << "o.set({data_keys: ['x', Symbol()]})" << tableState;
    // The Symbol is three levels down, under a and then b, and the default a must stay unset.
    QTest::newRow("table view, setDefault") << "table view" << table << "o.setDefault({a: {b: [Symbol()]}})"
                                            << "o.getDefault('a')";
    QTest::newRow("table model, rows inserted")
            << "table model" << table << "o.insertRows(0, [{id: Symbol.iterator}])" << tableState;
    QTest::newRow("table model, values searched") << "table model" << table << "o.findRows([Symbol()])" << tableState;

    const QString tree = QStringLiteral("o.setDataKeyList(['id']); o.setPrimaryKey('id');"
                                        "o.setHeaderItem([{name: 'id', displayRole: '$id'}]);"
                                        "o.loadTreeData([{id: 1, CHILDREN: [{id: 2}]}])");
    // The tree's state is its header and all rows, children included.
    const QString treeState = QStringLiteral("[o.headerItem(), o.allDataMap()]");
    QTest::newRow("tree view, nested rows")
            << "tree view" << tree << "o.loadTreeData([{id: 1, CHILDREN: [{id: Symbol()}]}])" << treeState;
    QTest::newRow("tree view, flat rows") << "tree view" << tree << "o.loadFlattenData([Symbol()], 'id')" << treeState;
    QTest::newRow("tree view, expanded states")
            << "tree view" << tree << "o.restoreRowsExpanded({1: Symbol()})" << treeState;
    QTest::newRow("tree model, rows appended")
            << "tree model" << tree << "o.appendRows([{id: 3, CHILDREN: [[Symbol()]]}])" << treeState;
    QTest::newRow("tree model, regexp columns")
            << "tree model" << tree << "o.findRows(/2/, ['id', Symbol()])" << treeState;

    // A state of 1 always stringifies to 1, so these rows check only the single log line and that
    // the call does not throw.
    QTest::newRow("category tree view, items") << "category tree view"
                                               << ""
                                               << "o.setItemList([{name: 'a', text: Symbol()}])"
                                               << "1";
    QTest::newRow("category tree view, counts") << "category tree view"
                                                << ""
                                                << "o.updateCount({a: Symbol()})"
                                                << "1";
    QTest::newRow("log view, log") << "log view"
                                   << ""
                                   << "o.setLog([{TEXT: 'x', TYPE: [Symbol()]}])"
                                   << "1";
    QTest::newRow("log view, search options") << "log view"
                                              << ""
                                              << "o.setSearchOptions([Symbol()])"
                                              << "1";
    QTest::newRow("table chooser view, items") << "table chooser view"
                                               << "o.setItemList([{id: 1}])"
                                               << "o.setItemList([{id: Symbol()}])"
                                               << "o.itemList()";
    QTest::newRow("table chooser view, dialog buttons") << "table chooser view"
                                                        << ""
                                                        << "o.setDialogButtons({ok: Symbol()})"
                                                        << "1";
    QTest::newRow("table view dialog, rows") << "table view dialog"
                                             << ""
                                             << "o.loadData([Symbol()])"
                                             << "1";
    QTest::newRow("table view dialog, search keys") << "table view dialog"
                                                    << "o.setSearchKeys(['id'])"
                                                    << "o.setSearchKeys({id: Symbol()})"
                                                    << "o.searchKeys()";
    QTest::newRow("table view dialog, category counts") << "table view dialog"
                                                        << ""
                                                        << "o.updateCategoryItemCount({a: [Symbol()]})"
                                                        << "1";
    QTest::newRow("tree view dialog, rows") << "tree view dialog"
                                            << ""
                                            << "o.loadTreeData([{CHILDREN: Symbol()}], 'CHILDREN')"
                                            << "1";
    QTest::newRow("tree view dialog, keys selected") << "tree view dialog"
                                                     << ""
                                                     << "o.selectRows([Symbol()])"
                                                     << "1";
    QTest::newRow("table chooser dialog, all rows") << "table chooser dialog"
                                                    << ""
                                                    << "o.loadAllData([{a: Symbol()}])"
                                                    << "1";
    QTest::newRow("table chooser dialog, buttons") << "table chooser dialog"
                                                   << ""
                                                   << "o.setButtons({a: Symbol()})"
                                                   << "1";
    // The Symbol is only in the fifth list, yet the first four empty lists must not be applied
    // either: the To list set up beforehand must survive.
    QTest::newRow("mail address dialog, the last of five lists") << "mail address dialog"
                                                                 << "o.setToList(['a@b.c'])"
                                                                 << "o.loadData([], [], [], [], [Symbol()])"
                                                                 << "[o.getToList(), o.getBccList()]";
    // A map given where a list of recipients is expected, with a Symbol as a value.
    QTest::newRow("mail address dialog, recipients as a map") << "mail address dialog"
                                                              << "o.setToList(['a@b.c'])"
                                                              << "o.setToList({a: Symbol()})"
                                                              << "o.getToList()";
    QTest::newRow("mail sender dialog, categories") << "mail sender dialog"
                                                    << ""
                                                    << "o.setCategoryList([Symbol()])"
                                                    << "o.getToList()";
    QTest::newRow("mail sender dialog, attachments") << "mail sender dialog"
                                                     << ""
                                                     << "o.setAttachments({a: Symbol()})"
                                                     << "o.getAttachments()";

    // Two plain items, used as the starting state of the list-taking widgets below.
    const QString items = QStringLiteral("o.setItemList(['a', 'b'])");
    QTest::newRow("multi combo box, items") << "multi combo box" << items << "o.setItemList(['x', Symbol()])"
                                            << "o.itemList";
    QTest::newRow("multi combo box, item property") << "multi combo box" << items << "o.itemList = [{name: Symbol()}]"
                                                    << "o.itemList";
    QTest::newRow("multi combo box, names property")
            << "multi combo box" << items + QStringLiteral("; o.currentNames = ['a']")
            << "o.currentNames = {a: Symbol()}"
            << "o.currentNames";
    QTest::newRow("multi check box, names") << "multi check box" << items + QStringLiteral("; o.setCurrentNames(['b'])")
                                            << "o.setCurrentNames({b: Symbol()})"
                                            << "o.currentNames";
    // Tip texts given as a map of lists, with the Symbol inside a list.
    QTest::newRow("multi check box, tips") << "multi check box" << items << "o.setTipTexts({a: [Symbol()]})"
                                           << "o.getTipTexts()";
    QTest::newRow("radio box, items") << "radio box" << items << "o.setItemList([{name: 'x', data: Symbol()}])"
                                      << "o.itemList";
    QTest::newRow("radio box, item property") << "radio box" << items << "o.itemList = [Symbol()]"
                                              << "o.itemList";
    QTest::newRow("search entry, options") << "search entry"
                                           << "o.setOptionList([{name: 'a', text: 'A'}])"
                                           << "o.setOptionList([{name: Symbol()}])"
                                           << "o.optionList";
    QTest::newRow("search entry, option property") << "search entry"
                                                   << "o.setOptionList([{name: 'a', text: 'A'}])"
                                                   << "o.optionList = [[Symbol()]]"
                                                   << "o.optionList";
    QTest::newRow("search entry, completer words") << "search entry"
                                                   << ""
                                                   << "o.addCompleterList({a: Symbol()})"
                                                   << "1";
    // The map also holds a valid text beside the Symbol. text must stay 'kept', so no part of the
    // map is applied.
    QTest::newRow("plain wrapper, set") << "label"
                                        << "o.set({text: 'kept'})"
                                        << "o.set({text: 'lost', a: {b: [Symbol()]}})"
                                        << "o.getAttr('text')";
    // The new value 2 for a sits beside the Symbol, so a must not become 2.
    QTest::newRow("plain wrapper, setDefault") << "label"
                                               << "o.setDefault({a: 1})"
                                               << "o.setDefault({a: 2, b: [[[Symbol()]]]})"
                                               << "o.getDefault(['a', 'b'])";
    // A map assigned to a property that holds a list of chips.
    QTest::newRow("chips property") << "chips"
                                    << "o.chips = ['a']"
                                    << "o.chips = {a: Symbol()}"
                                    << "o.chips";
    QTest::newRow("editable combo box, item property") << "editable combo box"
                                                       << "o.itemList = ['a']"
                                                       << "o.itemList = {a: Symbol()}"
                                                       << "o.itemList";
    QTest::newRow("dialog button box") << "dialog button box"
                                       << ""
                                       << "o.setButtons({ok: Symbol()})"
                                       << "1";
    // setHistory is called as an invokable method rather than a property, and history() must still
    // list '/tmp'.
    QTest::newRow("file dialog, invokable") << "file dialog"
                                            << "o.setHistory(['/tmp'])"
                                            << "o.setHistory({a: Symbol()})"
                                            << "o.history()";
    QTest::newRow("attachment list property") << "attachment list"
                                              << ""
                                              << "o.attachments = {a: Symbol()}"
                                              << "o.attachments";
    QTest::newRow("tui class, keys read") << "line edit"
                                          << ""
                                          << "o.get({a: Symbol()})"
                                          << "1";
    QTest::newRow("tui class, defaults read") << "line edit"
                                              << ""
                                              << "o.getDefault({a: [Symbol()]})"
                                              << "1";
}

// Prepares the object and records its state as JSON. It then runs the call while spying on the
// logger, and requires exactly one refusal line and the same state afterwards.
void tst_ScriptListArguments::symbolInAListOrMap()
{
    QFETCH(QString, kind);
    QFETCH(QString, setup);
    QFETCH(QString, call);
    QFETCH(QString, state);

    ScriptObject script(kind);
    // The object must have been made for the row's kind.
    QVERIFY(script.object);
    const QJSValue prepared = script.engine.evaluate(setup);
    // A failing setup stops the row here, so the failure is not blamed on the call.
    QVERIFY2(!prepared.isError(), qPrintable(prepared.toString()));
    const QString before = script.evaluate(state);
    // The state must be readable before the call, or the comparison afterwards proves nothing.
    QVERIFY2(!before.startsWith(QLatin1String("error: ")), qPrintable(before));

    // The spy is attached after setup, so only lines logged by the call are counted.
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    const QJSValue result = script.engine.evaluate(call);
    // The refusal must not reach the script as a thrown error; the call returns normally.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QStringList lines;
    // The first argument of each logWrited emission is taken as the line's text.
    for (const QList<QVariant> &line : qAsConst(logged))
        lines.append(line.at(0).toString());
    // Exactly one line, with this exact text: a second refusal or any other message fails the row.
    QCOMPARE(lines, QStringList {QStringLiteral(
                            "script value refused: it holds a Symbol, which has no value outside the script")});
    // Same JSON as before the call, so nothing of the refused value was applied.
    QCOMPARE(script.evaluate(state), before);
}

void tst_ScriptListArguments::scriptListsAndMapsArrive_data()
{
    // The script forms still hand plain lists and maps on, and pick the
    // form a script meant: "check" must hold after "code".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check");

    // Two rows are given as maps and the third as a plain array, so three rows load in all.
    const QString table = QStringLiteral("o.setDataKeyList(['id', 'name']); o.setPrimaryKey('id');"
                                         "o.setHeaderItem([{name: 'id', displayRole: '$id'}]);"
                                         "o.loadData([{id: 1, name: 'a'}, {id: 2, name: 'b'}, [3, 'ab']]);");
    QTest::newRow("table view, rows") << "table view" << table << "o.allDataMap().length === 3";
    // A list of values matches any of them: ids 1 and 3 find two rows.
    QTest::newRow("table view, a list of values")
            << "table view" << table + QStringLiteral("var found = o.findRows([1, 3], 'id', 0)")
            << "found.length === 2";
    // A single value is accepted where a list is: id 2 finds one row.
    QTest::newRow("table view, one value")
            << "table view" << table + QStringLiteral("var found = o.findRows(2, 'id', 0)") << "found.length === 1";
    // A RegExp over a list of columns: /a/ on name matches 'a' and 'ab', so two rows.
    QTest::newRow("table view, a RegExp over columns")
            << "table view" << table + QStringLiteral("var found = o.findRows(/a/, ['name'], 0)")
            << "found.length === 2";
    // A RegExp over one column named as a string: /b/ matches 'b' and 'ab', so two rows.
    QTest::newRow("table view, a RegExp over one column")
            << "table view" << table + QStringLiteral("var found = o.findRows(/b/, 'name', 0)") << "found.length === 2";
    // An array row shorter than the key list is still appended, taking the count from 3 to 4.
    QTest::newRow("table view, appended rows")
            << "table view" << table + QStringLiteral("o.appendRows([[4]])") << "o.allDataMap().length === 4";
    // The array [0, 'z'] fills id and name in key order and is inserted at row 0, so the first
    // row's name reads 'z'.
    QTest::newRow("table model, rows inserted")
            << "table model" << table + QStringLiteral("o.insertRows(0, [[0, 'z']])")
            << "o.allDataMap()[0].name === 'z'";
    // CHILDREN carries the nested rows: the single top row must keep its one child.
    QTest::newRow("tree view, nested rows")
            << "tree view"
            << "o.setDataKeyList(['id']); o.setPrimaryKey('id'); o.loadTreeData([{id: 1, CHILDREN: [{id: 2}]}])"
            << "o.allDataMap()[0].CHILDREN.length === 1";
    // Both properties take plain script arrays: a list of item maps and a list of names.
    QTest::newRow("multi combo box, properties") << "multi combo box"
                                                 << "o.itemList = [{name: 'a'}, {name: 'b'}]; o.currentNames = ['b']"
                                                 << "o.itemList.length === 2 && o.currentNames[0] === 'b'";
    // A plain string assigned to the list property becomes a list of one.
    QTest::newRow("chips, one text as a list of one") << "chips"
                                                      << "o.chips = 'a'"
                                                      << "o.chips.length === 1 && o.chips[0] === 'a'";
    QTest::newRow("plain wrapper, set and setDefault") << "label"
                                                       << "o.set({text: 't'}); o.setDefault({a: [1]})"
                                                       << "o.getAttr('text') === 't' && o.getDefault('a')[0] === 1";
    // get() with a list of keys returns a map, while get() with one key returns the bare value.
    QTest::newRow("tui class, keys read") << "line edit"
                                          << "o.set('value', 'v')"
                                          << "o.get(['value']).value === 'v' && o.get('value') === 'v'";
    // loadData() with three lists resets the ones left out: the Bcc list set beforehand ends
    // empty, and the third list fills the To list.
    QTest::newRow("mail address dialog, defaults of a shorter call")
            << "mail address dialog"
            << "o.setBccList(['x@y.z']); o.loadData([], [], ['a@b.c'])"
            << "o.getToList().length === 1 && o.getBccList().length === 0";
}

// Runs code, then requires check to evaluate to the boolean true. Anything else, a truthy
// non-boolean included, fails with the check and its value in the message.
void tst_ScriptListArguments::scriptListsAndMapsArrive()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, check);

    // The object must have been made for the row's kind.
    ScriptObject script(kind);
    QVERIFY(script.object);
    const QJSValue result = script.engine.evaluate(code);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    const QJSValue holds = script.engine.evaluate(check);
    QVERIFY2(holds.isBool() && holds.toBool(), qPrintable(check + QStringLiteral(": ") + holds.toString()));
}

namespace {

// Whether a script-visible method hands an object to the script: it returns
// a pointer to a QObject, which the engine takes as its own unless the
// object was marked otherwise. A pointer type Qt does not know is counted
// too (the engine refuses to call it, but nothing should depend on that).
bool handsOutAnObject(const QMetaMethod &iMethod)
{
    // Only the return type is examined. Qt gives it in normalized form, so const char* is written
    // without a space before the star.
    const QByteArray type = iMethod.typeName();
    // Non-pointer returns and the char and void pointers are excluded, since none of them is a
    // QObject pointer.
    if (!type.endsWith('*') || type == "char*" || type == "const char*" || type == "void*")
        return false;
    // Before enrollPointerTypes() has run, a library pointer type lands in the UnknownType branch.
    // After it, the type has an id flagged PointerToQObject. Either way the method counts.
    const int id = QMetaType::type(type.constData());
    return id == QMetaType::UnknownType || (QMetaType::typeFlags(id) & QMetaType::PointerToQObject);
}

// A pointer type the engine knows: only then does it call a method that
// returns one. A process knows those that anything in it has used so far (a
// signal connected across threads, a variant made of one, a class that
// registers its own); here all of the library's, and the Qt classes its
// members hand out, are known from the start.
template<class T, class = void>
struct PointerType
{
    // Classes in the list that do not derive from QObject are left unregistered.
    static void enroll() {}
};

template<class T>
struct PointerType<T, std::enable_if_t<std::is_base_of<QObject, T>::value>>
{
    // Registering T* gives it a type id flagged PointerToQObject, so handsOutAnObject() matches it
    // by flag.
    static void enroll() { qRegisterMetaType<T *>(); }
};

// Called once, from initTestCase(), before any engine is made or any test reads the registry.
void enrollPointerTypes()
{
// Each listed class that derives from QObject gets its pointer type registered.
#define VEK_PANE_CLASS(Class) PointerType<Class>::enroll();
    VEK_PANE_CLASSES
#undef VEK_PANE_CLASS
    qRegisterMetaType<TTableItem *>("TTableItem*");
    qRegisterMetaType<TTreeItem *>("TTreeItem*");
    // Qt widget and helper classes that library members return, registered here so those methods
    // can be called.
    qRegisterMetaType<QAbstractButton *>();
    qRegisterMetaType<QButtonGroup *>();
    qRegisterMetaType<QGraphicsDropShadowEffect *>();
    qRegisterMetaType<QLabel *>();
    qRegisterMetaType<QLineEdit *>();
    qRegisterMetaType<QMenu *>();
    qRegisterMetaType<QTextEdit *>();
    qRegisterMetaType<QToolButton *>();
}

// Objects a row passes to the object under test, a new one each time one is
// read: kept here, and marked as nothing, so that only the member that hands
// one out again can keep the script from freeing it. (A property, unlike a
// method, hands an object out without making it the script's.)
class Parts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *lineEdit READ lineEdit)
    Q_PROPERTY(QObject *lengthEntry READ lengthEntry)
    Q_PROPERTY(QObject *checkBox READ checkBox)
    Q_PROPERTY(QObject *textEdit READ textEdit)
    Q_PROPERTY(QObject *menu READ menu)
public:
    // Each read makes a new widget, kept by Parts until the test's Parts object is destroyed.
    QObject *lineEdit() { return keep(new TLineEdit); }
    QObject *lengthEntry() { return keep(new TLengthValueEntry); }
    QObject *checkBox() { return keep(new TCheckBox); }
    QObject *textEdit() { return keep(new QTextEdit); }
    QObject *menu() { return keep(new QMenu); }

private:
    // Hands ownership of iWidget to made and returns the plain pointer for the property read.
    QObject *keep(QWidget *iWidget)
    {
        made.emplace_back(iWidget);
        return iWidget;
    }
    // The widgets made for a row, owned here rather than by a parent or by the engine.
    std::vector<std::unique_ptr<QWidget>> made;
};

// The rows of handedOutObjectsAreKept(): the member, the kind of object, the
// set-up and the call. Kinds are class names.
struct HandOut
{
    // The signature in the form everyObjectHandedOutIsChecked() builds, Class::method(args). It
    // must match that text exactly, and it doubles as the row name.
    const char *member;
    // A class name passed to makeByName().
    const char *kind;
    // Runs before the call and may read the parts properties to hand the object a widget. It may
    // be empty.
    const char *setup;
    // An expression that yields the handed-out object. The test evaluates it three times, so each
    // run must return the same object.
    const char *call;
};

// Built once. Row order does not matter, because both sides are sorted before the comparison.
const QList<HandOut> &handOuts()
{
    // The TFormLayout rows first pack a fresh line edit with a label and a units text, so the
    // layout has widgets to return for that field.
    static const QList<HandOut> rows {
            {"TFormLayout::labelWidget(QObject*)", "TFormLayout", "var f = parts.lineEdit; o.packWidget(f, 'L', 'mm')",
             "o.labelWidget(f)"},
            {"TFormLayout::unitsWidget(QObject*)", "TFormLayout", "var f = parts.lineEdit; o.packWidget(f, 'L', 'mm')",
             "o.unitsWidget(f)"},
            {"TFormLayout::separatorWidget(QObject*)", "TFormLayout",
             "o.separator = ':'; var f = parts.lineEdit; o.packWidget(f, 'L', 'mm')", "o.separatorWidget(f)"},
            {"TLengthToleranceLabel::baseValueEntry()", "TLengthToleranceLabel",
             "o.setBaseValueEntry(parts.lengthEntry)", "o.baseValueEntry()"},
            {"TLengthToleranceLabel::minTolValueEntry()", "TLengthToleranceLabel",
             "o.setMinTolValueEntry(parts.lengthEntry)", "o.minTolValueEntry()"},
            {"TLengthToleranceLabel::maxTolValueEntry()", "TLengthToleranceLabel",
             "o.setMaxTolValueEntry(parts.lengthEntry)", "o.maxTolValueEntry()"},
            {"TLengthValueEntry::baseValueEntry()", "TLengthValueEntry", "o.setBaseValueEntry(parts.lengthEntry)",
             "o.baseValueEntry()"},
            {"TLengthValueLabel::valueEntry()", "TLengthValueLabel", "o.setValueEntry(parts.lengthEntry)",
             "o.valueEntry()"},
            {"TMultiCheckBox::parentButton()", "TMultiCheckBox", "o.setParentButton(parts.checkBox)",
             "o.parentButton()"},
            {"TMultiCheckBox::checkButton(QString)", "TMultiCheckBox", "o.setItemList([{name: 'a', text: 'A'}])",
             "o.checkButton('a')"},
            {"TTableChooserDialog::tableView()", "TTableChooserDialog", "", "o.tableView()"},
            {"TTableChooserDialog::selectedTableView()", "TTableChooserDialog", "", "o.selectedTableView()"},
            {"TTableChooserDialog::buttonBox()", "TTableChooserDialog", "", "o.buttonBox()"},
            {"TTableChooserDialog::searchEntry()", "TTableChooserDialog", "", "o.searchEntry()"},
            {"TTableView::contextMenu()", "TTableView", "o.setContextMenu(parts.menu)", "o.contextMenu()"},
            {"TTableView::headerPopup()", "TTableView", "", "o.headerPopup()"},
            {"TTableViewDialog::tableView()", "TTableViewDialog", "", "o.tableView()"},
            {"TTableViewDialog::buttonBox()", "TTableViewDialog", "", "o.buttonBox()"},
            {"TTableViewDialog::searchEntry()", "TTableViewDialog", "", "o.searchEntry()"},
            {"TTableViewDialog::pageTool()", "TTableViewDialog", "", "o.pageTool()"},
            {"TTableViewDialog::categoryTreeView()", "TTableViewDialog", "", "o.categoryTreeView()"},
            {"TTreeView::contextMenu()", "TTreeView", "o.setContextMenu(parts.menu)", "o.contextMenu()"},
            {"TTreeViewDialog::treeView()", "TTreeViewDialog", "", "o.treeView()"},
            {"TTreeViewDialog::buttonBox()", "TTreeViewDialog", "", "o.buttonBox()"},
            {"TTreeViewDialog::searchEntry()", "TTreeViewDialog", "", "o.searchEntry()"},
            {"TTreeViewDialog::pageTool()", "TTreeViewDialog", "", "o.pageTool()"},
            // The property of the same name hides the slot from scripts; reading it
            // runs the same member.
            {"REvedudTextToolBar::textEdit()", "REvedudTextToolBar", "o.setTextEdit(parts.textEdit)", "o.textEdit"},
            {"TImageViewer::contextMenu()", "TImageViewer", "", "o.contextMenu()"},
            {"TAccordion::expandButton()", "TAccordion", "o.setAccordionLocation(0)", "o.expandButton()"},
            {"TAccordion::collapseButton()", "TAccordion", "o.setAccordionLocation(0)", "o.collapseButton()"},
            {"TCheckBox::tipLabel()", "TCheckBox", "", "o.tipLabel()"},
            {"TChips::createChip(QString)", "TChips", "", "o.createChip('x')"},
            {"TRadioBox::buttonGroup()", "TRadioBox", "", "o.buttonGroup()"},
            {"TSearchEntry::lineEdit()", "TSearchEntry", "", "o.lineEdit()"},
            {"TTitleBox::searchEntry()", "TTitleBox", "", "o.searchEntry()"},
            {"TTitleExpander::toggleButton()", "TTitleExpander", "o.setToggleButton(parts.checkBox)",
             "o.toggleButton()"},
            {"TTitleExpander::bodyWidget()", "TTitleExpander", "o.setBodyWidget(parts.lineEdit)", "o.bodyWidget()"},
            {"TTitleExpander::titleLabel()", "TTitleExpander", "", "o.titleLabel()"},
    };
    return rows;
}

// A new object of a class the library exports, by its name; null for a
// class that has no plain constructor.
template<class T, class = void>
struct MakerOf
{
    // Chosen for non-QObject classes, classes without a default constructor and abstract classes,
    // so makeByName() returns null for them.
    static QObject *make() { return nullptr; }
};

// Viable only for a concrete QObject subclass that can be built with no arguments.
template<class T>
struct MakerOf<T, std::enable_if_t<std::is_base_of<QObject, T>::value && std::is_default_constructible<T>::value
                                   && !std::is_abstract<T>::value>>
{
    static QObject *make() { return new T; }
};

// Compares iClass with each listed class's name as it is written in the list macro. An unknown
// name, or a class MakerOf cannot build, gives null, which the test reports with the kind.
QObject *makeByName(const QString &iClass)
{
// #Class turns the macro argument into a string literal, so the match is on the exact spelling in
// the list.
#define VEK_PANE_CLASS(Class)                                                                                          \
    if (iClass == QLatin1String(#Class))                                                                               \
        return MakerOf<Class>::make();
    VEK_PANE_CLASSES
#undef VEK_PANE_CLASS
    return nullptr;
}

} // namespace

// Registers the pointer types first, so the reflection check and the engine both see them as
// known.
void tst_ScriptListArguments::initTestCase() { enrollPointerTypes(); }

// Collects every non-private, non-signal method of each script-visible class and all its base
// classes that returns an object pointer. The result must equal the members named in handOuts(),
// apart from the two made for the script.
void tst_ScriptListArguments::everyObjectHandedOutIsChecked()
{
    // Made for the caller, who owns it as it owns any new object: a shadow
    // effect the script puts on a widget of its own.
    const QStringList madeForTheScript {QStringLiteral("TTheme::getShadowEffect(int)"),
                                        QStringLiteral("TTheme::getShadowEffect(int,QString)")};
    // Every method a script can call that hands it an object, the widget
    // library's own and those of the Qt classes below them, has its row in
    // handedOutObjectsAreKept(): a new one cannot join unseen.
    QStringList found;
    for (const QMetaObject *meta : scriptVisibleClasses()) {
        // Walks up the superclass chain so Qt base classes are included. Each method is named
        // under the class that declares it, through its methodOffset().
        for (const QMetaObject *declaring = meta; declaring; declaring = declaring->superClass()) {
            for (int i = declaring->methodOffset(); i < declaring->methodCount(); ++i) {
                const QMetaMethod method = declaring->method(i);
                if (method.access() == QMetaMethod::Private || method.methodType() == QMetaMethod::Signal
                    || method.methodType() == QMetaMethod::Constructor || !handsOutAnObject(method))
                    continue;
                found.append(QStringLiteral("%1::%2").arg(QLatin1String(declaring->className()),
                                                          QLatin1String(method.methodSignature())));
            }
        }
    }
    // A base class shared by many listed classes would otherwise add its methods once per
    // subclass.
    found.removeDuplicates();
    // Each method made for the script must be found exactly once and is then removed, so what
    // remains are only the methods that need a row.
    for (const QString &member : madeForTheScript)
        QVERIFY2(found.removeAll(member) == 1, qPrintable(member));
    found.sort();
    QStringList checked;
    for (const HandOut &row : handOuts())
        checked.append(QLatin1String(row.member));
    checked.sort();
    // Each found method without a row is logged before the comparison, so a failure names it.
    for (const QString &member : qAsConst(found)) {
        if (!checked.contains(member))
            qWarning("hands out an object without a row: %s", qPrintable(member));
    }
    // Comparing whole lists also fails when a row names a member that is no longer found.
    QCOMPARE(found, checked);
}

// The row names are the member signatures, so a failing row names the member at fault.
void tst_ScriptListArguments::handedOutObjectsAreKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("call");
    for (const HandOut &row : handOuts())
        QTest::newRow(row.member) << QString::fromLatin1(row.kind) << QString::fromLatin1(row.setup)
                                  << QString::fromLatin1(row.call);
}

// Makes the object of the row's kind and exposes it and a Parts object to a fresh engine, then
// runs the setup. The call's result must be C++-owned, must refuse destroy(), and must outlive a
// collection and the processing of deferred deletes.
void tst_ScriptListArguments::handedOutObjectsAreKept()
{
    // What the call hands out is its owner's (or kept by it): marked owned
    // by C++ before the script sees it, so that the script's destroy() is
    // refused and its collector leaves it, also without parent.
    QFETCH(QString, kind);
    QFETCH(QString, setup);
    QFETCH(QString, call);

    // object is declared before engine, so the engine is destroyed before object is freed.
    std::unique_ptr<QObject> object(makeByName(kind));
    QVERIFY2(object, qPrintable(kind));
    QJSEngine engine;
    // The extension adds the script function gc(), used below to collect from script.
    engine.installExtensions(QJSEngine::GarbageCollectionExtension);
    Parts parts;
    // The object and parts are marked C++-owned up front, so what is tested is only the marking of
    // the handed-out object.
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&parts, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("o"), engine.newQObject(object.get()));
    engine.globalObject().setProperty(QStringLiteral("parts"), engine.newQObject(&parts));
    const QJSValue prepared = engine.evaluate(setup);
    QVERIFY2(!prepared.isError(), qPrintable(prepared.toString()));

    // The result is held in a local variable and returned from a function, so the value read here
    // is what the member returned.
    const QJSValue handed = engine.evaluate(QStringLiteral("(function () { var r = %1; return r; })()").arg(call));
    QVERIFY2(!handed.isError(), qPrintable(handed.toString()));
    // A QPointer turns null if the object is deleted, which the final check relies on.
    const QPointer<QObject> part = handed.toQObject();
    QVERIFY2(part, qPrintable(call + QStringLiteral(" handed out nothing")));
    // The mark must already be set when the script receives the object.
    QCOMPARE(QQmlEngine::objectOwnership(part), QQmlEngine::CppOwnership);
    const QJSValue destroyed = engine.evaluate(
            QStringLiteral(
                    "(function () { try { %1.destroy(); return 'destroyed'; } catch (e) { return String(e); } })()")
                    .arg(call));
    // The engine refuses destroy() on a C++-owned object with an error calling it indestructible.
    // The catch returns that message as text.
    QVERIFY2(destroyed.toString().contains(QLatin1String("indestructible")), qPrintable(destroyed.toString()));
    // Dropped by the script: the collector leaves it.
    engine.evaluate(QStringLiteral("(function () { %1; })(); gc()").arg(call));
    // A collection from C++ follows, then deferred deletes are sent and events processed. An
    // object the engine owned would be freed through deleteLater(), which only takes effect when
    // those events run.
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The object is still alive, so neither the collector nor a deferred delete freed it.
    QVERIFY(part);
}

// QTEST_MAIN makes a QApplication, which the widgets under test need.
QTEST_MAIN(tst_ScriptListArguments)
#include "tst_scriptlistarguments.moc"
