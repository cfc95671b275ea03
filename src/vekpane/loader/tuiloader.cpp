/*
 * Builds a Qt form from a script description run in a QJSEngine. The loader evaluates the
 * description text into a function and calls it with the loader and argv. It then walks the
 * returned object tree item by item: each object comes from the host's creator callback, gets its
 * properties, has its script keys bound into a per-object field record, and is placed into its
 * parent by the first matching entry of a container table. After the tree is built, buddies,
 * formula triggers, signal connections, tab order, initial values and init callbacks follow in
 * that order. Values then move through getValue/setValue, loadValues/getAllValues, validation,
 * formulas and state functions, all kept in TUiLoaderPrivate. Any script call can delete the
 * loader, a parent or a field, so each step that runs script is followed by a QPointer check, and
 * eventDepth counts open script scopes so that reset knows whether to delete the old form at once
 * or later.
 */
#include "tuiloader.h"
#include "tuiloader_p.h"

#include "taction.h"
#include "tcheckbox.h"
#include "tchips.h"
#include "tdeferreddeletion_p.h"
#include "terror.h"
#include "tformlayout.h"
#include "timagebudget.h"
#include "tlayoutattrs_p.h"
#include "tlineedit.h"
#include "tlogger.h"
#include "tmulticombobox.h"
#include "tradiobox.h"
#include "tresource.h"
#include "tscriptvalue.h"
#include "ttitleexpander.h"
#include "ttoolbar.h"
#include "tuiabstract.h"
#include "tuihelper.h"
#include "tuiinterface.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDockWidget>
#include <QGridLayout>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtQml/private/qv4engine_p.h>

#include <algorithm>

namespace {

// Keys every script-facing widget understands through the shared attribute
// code; on a widget of the attribute interface they must not be taken for
// Qt properties of the same name ("size", "enabled").
const QStringList &commonKeys()
{
    // A function-local static: the list is built on the first call and shared by
    // applyItemProperties and keepAsProperty for the life of the program.
    static const QStringList keys {
            QStringLiteral("enabled"),        QStringLiteral("style"),          QStringLiteral("validation_state"),
            QStringLiteral("size_policy"),    QStringLiteral("size"),           QStringLiteral("contents_margins"),
            QStringLiteral("tool_tip"),       QStringLiteral("stylesheet"),     QStringLiteral("fixed_width"),
            QStringLiteral("minimum_width"),  QStringLiteral("maximum_width"),  QStringLiteral("fixed_height"),
            QStringLiteral("minimum_height"), QStringLiteral("maximum_height"), QStringLiteral("minimum_size"),
            QStringLiteral("maximum_size"),   QStringLiteral("window_title"),   QStringLiteral("icon"),
            QStringLiteral("user_data")};
    return keys;
}

// The engine makes text or a number of an array by joining its elements
// natively, one stack frame per level and element by element, and does not
// stop at an array that holds itself: an object is converted only once the
// framework's walk finds it within the bounds of depth and length and free of
// cycles. One that is not gives no text and 0, and one error line. An error's
// text holds its message, so an error is walked like any other object. The
// bound is for data: the value is walked here and read again when converted,
// so a getter that answers otherwise the second time is not caught.
bool convertible(const QJSValue &iValue)
{
    TError error;
    // The check walks the value once with the framework's depth, length and cycle bounds; on
    // success the caller converts the same value again with Qt's own conversion.
    if (TScriptValue::canConvertToText(iValue, &error))
        return true;
    // A refused value is logged here once, so boundedText and boundedInt callers only see an empty
    // text or 0 and never log it themselves.
    VEK_LOG(QStringLiteral("UI description: a value is not read as text or number: %1").arg(error.text()), "error", 0);
    return false;
}

// An error object converts like any other object, so the report lambdas get "Name: message" text
// through here.
QString boundedText(const QJSValue &iValue) { return convertible(iValue) ? iValue.toString() : QString(); }

// Used for line numbers of error objects and for pack numbers; an unbounded or cyclic value reads
// as 0, which packers then treat as their default.
int boundedInt(const QJSValue &iValue) { return convertible(iValue) ? iValue.toInt() : 0; }

QString textOf(const QJSValue &iValue)
{
    // Absent and null keys give empty text without a check or a log line, so leaving a key out of
    // a description is silent while a malformed value is reported.
    if (iValue.isUndefined() || iValue.isNull())
        return QString();
    return boundedText(iValue);
}

// Undefined and null both count as "not given"; false, 0 and "" count as given.
bool isSet(const QJSValue &iValue) { return !iValue.isUndefined() && !iValue.isNull(); }

// Every loader error goes through the host logger at level "error" with code 0.
void logError(const QString &iText) { VEK_LOG(iText, "error", 0); }

QMetaMethod widgetSignal(const QObject *iObj)
{
    // Normalized once: the widgets' shared change signal is looked up by this one signature on
    // each object.
    static const QByteArray signature = QMetaObject::normalizedSignature("signal(QString,QVariant,QString)");
    const int index = iObj->metaObject()->indexOfSignal(signature.constData());
    // An object without that signal gives an invalid QMetaMethod, and connectItemSignals then
    // skips it.
    return index < 0 ? QMetaMethod() : iObj->metaObject()->method(index);
}

QMetaMethod loaderSlot(const QObject *iLoader, const char *iSignature)
{
    const QMetaObject *meta = iLoader->metaObject();
    // indexOfSlot gives -1 for an unknown signature, and method(-1) yields an invalid QMetaMethod,
    // so a connect with it simply fails.
    return meta->method(meta->indexOfSlot(QMetaObject::normalizedSignature(iSignature).constData()));
}

// Tool buttons of a tool bar carry the action's style keys as "SS_" properties.
void copyActionStyle(QAction *iAction, QWidget *iButton)
{
    // widgetForAction may return null for an action the bar shows no widget for, so a missing
    // button is allowed.
    if (!iButton)
        return;
    static const QRegularExpression blanksAroundEquals(QStringLiteral("\\s*=\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString style = iAction->property("zul_style").toString();
    style.replace(blanksAroundEquals, QStringLiteral("="));
    // Example: "bold  color = red" becomes "bold  color=red", then "BOLD  COLOR=RED"; values are
    // upper-cased along with the keys.
    style = style.trimmed().toUpper();
    // Blank runs split the style into parts: ["BOLD", "COLOR=RED"] in the example.
    const QStringList parts = style.split(blanks, Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='));
        // A bare word becomes a true flag: "BOLD" sets SS_BOLD to true.
        if (pieces.size() == 1) {
            iButton->setProperty(QString(QStringLiteral("SS_") + part).toUtf8().constData(), true);
        } else {
            // A "KEY=VALUE" part sets SS_KEY to the text after the last '=': "COLOR=RED" sets
            // SS_COLOR to "RED".
            iButton->setProperty(QString(QStringLiteral("SS_") + pieces.first()).toUtf8().constData(),
                                 pieces.last());
        }
    }
}

} // namespace

// ---------------------------------------------------------------- loader

TUiLoader::TUiLoader(QWidget *iParent)
    : QFrame(iParent)
    , d(new TUiLoaderPrivate(this))
{
    // The loader's own column: setUiValue passes it as the parent of the description's top-level
    // items, and reset keeps it while deleting everything else.
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
}

TUiLoader::~TUiLoader()
{
    // Created objects may outlive this body (Qt children die in ~QWidget):
    // their connections into the private must go first. Objects that were
    // never placed have no parent and would leak.
    d->resetting = true;
    // The destroyed-to-forget connection is among those removed here, so no record is looked up in
    // a private that is going away.
    for (const QPointer<QObject> &obj : qAsConst(d->objects)) {
        if (!obj)
            continue;
        disconnect(obj, nullptr, this, nullptr);
    }
    // A copy of the list is walked; deleting a parentless object also deletes its Qt children,
    // whose QPointers then read null and are skipped.
    const QList<QPointer<QObject>> objects = d->objects;
    for (const QPointer<QObject> &obj : objects) {
        // Objects that still have a parent are left to Qt's child deletion when the loader's
        // QWidget base is destroyed.
        if (obj && !obj->parent())
            delete obj.data();
    }
}

void TUiLoader::setEngine(QJSEngine *iEngine)
{
    // Setting the same engine again keeps argv entries and compiled snippets.
    if (d->engine == iEngine)
        return;
    d->engine = iEngine;
    // A deferred deletion of the form, or of anything a call of the engine
    // is inside, waits for that call, whoever asks for it.
    TDeferredDeletion::watch(iEngine);
    // A new engine gets a fresh argv, so entries registered with the old engine are gone; with no
    // engine argv is undefined until one is set.
    d->argv = iEngine ? iEngine->newObject() : QJSValue();
    // Compiled snippets belong to the old engine and cannot be called in a new one.
    d->snippets.clear();
    // Where the engine's value stack ends while nothing runs, when that can
    // be seen now: what a native call of the engine works on lies above it.
    const QV4::ExecutionEngine *v4 = iEngine ? iEngine->handle() : nullptr;
    // With a frame running, no resting mark is taken (null), and scriptRuns then relies on
    // currentStackFrame alone.
    d->restingStackTop = v4 && !v4->currentStackFrame ? v4->jsStackTop : nullptr;
}

void TUiLoader::setCreator(void *iContext, Creator iCreator)
{
    d->creatorContext = iContext;
    d->creator = iCreator;
}

bool TUiLoader::setUiStr(QString iUiStr)
{
    if (!d->engine) {
        logError(QStringLiteral("UI description not evaluated: no script engine is set"));
        return false;
    }
    // The closing parenthesis goes on a line of its own so that a trailing
    // line comment in the text cannot swallow it; the opening one keeps a
    // text that starts with a line break from becoming an empty return.
    // Blanks and line breaks before a function expression are no reason to
    // take it for an object description.
    int start = 0;
    // Only leading blanks are skipped for the "function" test; the text wrapped below is the full
    // original.
    while (start < iUiStr.size() && iUiStr.at(start).isSpace())
        ++start;
    // Example: "{type:'VBOX'}" becomes "(function(_this, argv){return ({type:'VBOX'}\n);})", while
    // "function(_this, argv){...}" becomes "(function(_this, argv){...}\n)"; in both cases a
    // correct text evaluates to a callable.
    const QString code = iUiStr.midRef(start).startsWith(QLatin1String("function"))
            ? QStringLiteral("(") + iUiStr + QStringLiteral("\n)")
            : QStringLiteral("(function(_this, argv){return (") + iUiStr + QStringLiteral("\n);})");
    // Scripts may delete the loader from inside any call into them (a
    // "Close" button that deletes its form): after each call nothing of
    // this object may be touched unless it is still there.
    const QPointer<TUiLoader> alive(this);
    QJSValue function;
    {
        // The scope raises eventDepth, so a form rebuilt from inside the evaluation defers
        // deleting the old form.
        const TUiLoaderScriptScope scope(d.get());
        function = d->engine->evaluate(code, QString(), 1);
    }
    // The evaluated text may itself have run code that deleted the loader.
    if (!alive)
        return false;
    // Reads lineNumber and the message through bounded conversions, since the error value is
    // script data of any shape.
    const auto report = [](const QJSValue &iError) {
        logError(QStringLiteral("UI File Error: Line %1: %2 ")
                         .arg(boundedInt(iError.property(QStringLiteral("lineNumber"))))
                         .arg(boundedText(iError)));
    };
    // A syntax error arrives as an error object; any other non-callable result means the text was
    // neither a function nor an object description.
    if (!function.isCallable()) {
        if (function.isError())
            report(function);
        else
            logError(QStringLiteral("UI File Error: the description is not a function or an object"));
        return false;
    }
    QJSValue description;
    // Checked before the call: a description function that calls setUiStr again would otherwise
    // nest one loader frame per level.
    if (d->eventDepth > TUiLoaderPrivate::ScriptNestingLimit) {
        logError(QStringLiteral("UI description not built: the form's functions call the loader back more than %1 "
                                "levels deep")
                         .arg(TUiLoaderPrivate::ScriptNestingLimit));
        return false;
    }
    {
        const TUiLoaderScriptScope scope(d.get());
        // The description function receives the loader as _this and argv as its second argument,
        // matching the parameters of the wrapper built above.
        description = function.call({d->wrap(this), d->argv});
    }
    if (!alive) {
        logError(QStringLiteral("UI description not built: its function deleted the loader"));
        return false;
    }
    // A thrown exception in the description function comes back as an error value, not as a C++
    // exception.
    if (description.isError()) {
        report(description);
        return false;
    }
    // The built form replaces the current one only after the description function has returned an
    // object.
    return setUiValue(description);
}

bool TUiLoader::setUiValue(QJSValue iValue)
{
    if (!d->engine) {
        logError(QStringLiteral("UI description not built: no script engine is set"));
        return false;
    }
    // A creator, setter or init callback that calls setUiValue during a build is refused here
    // instead of resetting the half-built form.
    if (d->building) {
        logError(QStringLiteral("UI description not built: a form cannot be replaced while it is being built"));
        return false;
    }
    // An array, a string or a number at the top is refused; only an object starts a build.
    if (!iValue.isObject()) {
        logError(QStringLiteral("UI description not built: it is not an object but [%1]").arg(iValue.toString()));
        return false;
    }
    const QPointer<TUiLoader> alive(this);
    // The old form goes first: reset deletes it now or, when script is running, detaches it and
    // deletes it later.
    d->reset();
    // Both flags stay set after a successful build, since applyInitialValues restores blockChange
    // to this same true value; loadValues or the public setters clear them.
    d->blockChange = true;
    d->blockValidate = true;
    d->building = true;
    // Each skipped child, unplaced item or refused property raises failures; the build goes on and
    // only the return value reports it.
    d->failures = 0;
    d->buildPath.clear();
    d->openItems.clear();
    // The host's creator, setters and init callbacks may delete the loader.
    d->createChildren(iValue, d->layout);
    // The creator, the description's getters and the init callbacks can all delete the loader;
    // after that nothing of this object may be touched.
    if (!alive)
        return false;
    // Buddies and triggers name other items, so they are resolved only after every item is
    // registered in nameMap.
    d->resolveBuddies();
    d->resolveFormulaTriggers();
    d->connectItemSignals();
    d->applyTabOrder();
    // Initial values are written before init callbacks, so a callback reads the values the
    // description set; a false result means the loader was deleted.
    if (!d->applyInitialValues() || !d->runInitCallbacks())
        return false;
    // building is cleared only when the whole sequence ran, and the call is true only if nothing
    // was skipped.
    d->building = false;
    return d->failures == 0;
}

bool TUiLoader::setUiFile(QString iFile)
{
    Q_UNUSED(iFile)
    return false;
}

void TUiLoader::registerArgvObject(QString iKey, QObject *iObj)
{
    if (!d->engine)
        return;
    // argv is made again if it is not an object, so registering works even when argv was undefined
    // before.
    if (!d->argv.isObject())
        d->argv = d->engine->newObject();
    // The object is wrapped with C++ ownership, so the engine's collector never deletes it.
    d->argv.setProperty(iKey, d->wrap(iObj));
}

void TUiLoader::registerArgv(QString iKey, QJSValue iValue)
{
    if (!d->engine)
        return;
    if (!d->argv.isObject())
        d->argv = d->engine->newObject();
    d->argv.setProperty(iKey, iValue);
}

bool TUiLoader::isChanged() { return d->changed; }

void TUiLoader::setChanged(bool iChanged) { d->changed = iChanged; }

// While set, onItemChanged emits no dataChanged, and triggerFormula and refreshState return at
// once.
bool TUiLoader::isBlockChange() { return d->blockChange; }

void TUiLoader::setBlockChange(bool iBlock) { d->blockChange = iBlock; }

// While set, validate returns an empty map and onEditingValidate returns before looking at the
// sender.
bool TUiLoader::isBlockValidate() { return d->blockValidate; }

void TUiLoader::setBlockValidate(bool iBlock) { d->blockValidate = iBlock; }

void TUiLoader::setMargin(int iMargin)
{
    // A value refused by checkPixels leaves the margins as they were.
    if (TLayoutAttrs::checkPixels("TUiLoader::setMargin", "margin", iMargin))
        d->layout->setContentsMargins(iMargin, iMargin, iMargin, iMargin);
}

// Reads only the left margin; setMargin always sets all four sides to the same value.
int TUiLoader::margin() { return d->layout->contentsMargins().left(); }

void TUiLoader::keyPressEvent(QKeyEvent *iEvent)
{
    // The keypad Enter walks the form like Tab; no key leaves the form.
    if (iEvent->key() == Qt::Key_Enter)
        focusNextChild();
    // Every key event stops at the loader, handled or not, so none reaches the parent widget.
    iEvent->accept();
}

// ---------------------------------------------------------------- script helpers

TUiLoaderScriptScope::TUiLoaderScriptScope(TUiLoaderPrivate *iD)
    : loader(iD->q_ptr)
    , d(iD)
{
    // Every script call of the loader runs inside a scope: reset reads eventDepth to know whether
    // a rebuild comes from inside script.
    ++d->eventDepth;
}

TUiLoaderScriptScope::~TUiLoaderScriptScope()
{
    // When the loader, and the private with it, has been deleted during the scope, the counter no
    // longer exists and is left alone.
    if (loader)
        --d->eventDepth;
}

QJSValue TUiLoaderPrivate::wrap(QObject *iObj) const
{
    // A missing engine or object gives script null, so callbacks see null instead of undefined.
    if (!engine || !iObj)
        return QJSValue(QJSValue::NullValue);
    // A wrapped object without parent would otherwise belong to the script
    // engine and could be collected while the form still uses it.
    QQmlEngine::setObjectOwnership(iObj, QQmlEngine::CppOwnership);
    // Wrapping the same object again gives a new script value for the same QObject.
    return engine->newQObject(iObj);
}

// Snippets are keyed by their full code text, so the same getter key compiles once for any number
// of fields.
QJSValue TUiLoaderPrivate::evaluateSnippet(const QString &iCode, const QString &iWhat)
{
    if (!engine)
        return QJSValue();
    // Snippets keep no state: one compiled function serves every field.
    const auto cached = snippets.constFind(iCode);
    // A cached function is returned without evaluating the code again.
    if (cached != snippets.cend())
        return *cached;
    const QJSValue value = engine->evaluate(iCode, QString(), 1);
    // A non-callable result is not cached: the same code is evaluated and logged again on each
    // request.
    if (!value.isCallable()) {
        logError(QStringLiteral("%1 does not evaluate to a function: %2").arg(iWhat, boundedText(value)));
        return QJSValue();
    }
    snippets.insert(iCode, value);
    return value;
}

// Returns the script's result, or an error value when the nesting limit is exceeded or the
// function threw; callers test isError on it.
QJSValue TUiLoaderPrivate::call(const QJSValue &iFunction, const QJSValueList &iArgs, const QString &iWhat,
                                QObject *iObj) const
{
    if (!engine || !iFunction.isCallable())
        return QJSValue();
    QJSValue function = iFunction;
    // The call may delete the object and the loader with this private: from
    // here on only locals are touched.
    const QPointer<QObject> obj(iObj);
    // A function that calls the loader back, which calls it again, puts the
    // loader's frames between the engine's own each time: the engine's check
    // of its stack would come too late.
    QJSValue result;
    // Over the limit, an error object is made instead of a call, so callers take the same error
    // path as a function that threw.
    if (eventDepth > ScriptNestingLimit) {
        result = engine->newErrorObject(
                QJSValue::RangeError,
                QStringLiteral("the form's functions call the loader back more than %1 levels deep").arg(ScriptNestingLimit));
    } else {
        result = function.call(iArgs);
    }
    // The error is logged with the object's name if it still exists; the deleted case is named in
    // the message rather than read through a dangling pointer.
    if (result.isError()) {
        logError(QStringLiteral("%1 of [%2] failed: Line %3: %4")
                         .arg(iWhat, obj ? displayName(obj) : QStringLiteral("a deleted object"))
                         .arg(boundedInt(result.property(QStringLiteral("lineNumber"))))
                         .arg(boundedText(result)));
    }
    return result;
}

// Turns a script value into names: "a" gives ["a"], ["a","b"] gives ["a","b"], {x:"a", y:"b"}
// gives ["a","b"]; a number, boolean, undefined or null gives an empty list.
QStringList TUiLoaderPrivate::nameList(const QJSValue &iValue)
{
    QStringList names;
    if (iValue.isString()) {
        names.append(iValue.toString());
    } else if (iValue.isArray()) {
        // A sparse array claims any length: the list is checked whole first.
        if (!convertible(iValue))
            return names;
        // The length is read only after the whole array passed the bounds check, so a huge sparse
        // length never reaches the loop.
        const int length = iValue.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < length; ++i)
            names.append(textOf(iValue.property(quint32(i))));
    } else if (iValue.isObject()) {
        // An object's own values are taken in the iterator's order; keys are dropped.
        QJSValueIterator it(iValue);
        while (it.hasNext()) {
            it.next();
            // A "length" property is skipped, so an array-like object with a length does not add
            // its length as a name.
            if (it.name() != QLatin1String("length"))
                names.append(textOf(it.value()));
        }
    }
    return names;
}

QString TUiLoaderPrivate::quoted(const QString &iText)
{
    // The text goes between single quotes of a script snippet.
    QString text = iText;
    // Backslashes are escaped first, so the backslashes added for quotes and line breaks are not
    // doubled. Example: it's becomes it\'s.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

QString TUiLoaderPrivate::displayName(QObject *iObj)
{
    if (!iObj)
        return QString();
    const QString name = iObj->objectName();
    // Falls back to the class name, so log lines always name something even for unnamed objects.
    return name.isEmpty() ? QString::fromLatin1(iObj->metaObject()->className()) : name;
}

void TUiLoaderPrivate::reportCallable(QObject *iObj, const QString &iKey, const TUiLoaderScriptKey &iValue)
{
    // Only a key that was given and is not a function is reported; an absent key says nothing.
    if (iValue.given && !iValue.function.isCallable()) {
        logError(QStringLiteral("[%1] of [%2] is not a function and is ignored: %3")
                         .arg(iKey, displayName(iObj), iValue.text));
    }
}

// ---------------------------------------------------------------- reset

void TUiLoaderPrivate::reset()
{
    Q_Q(TUiLoader);
    // While resetting, forget leaves the records alone; the maps are cleared in one step at the
    // end.
    resetting = true;
    const QList<QPointer<QObject>> created = objects;
    // Deleting at once is done only when no loader scope is open and the engine runs no script,
    // since a sender or an argument under conversion may still be on the stack.
    if (eventDepth == 0 && !scriptRuns()) {
        // Reverse creation order: items are made before their children, so children are deleted
        // before the containers that hold them.
        for (int i = created.size() - 1; i >= 0; --i)
            delete created.at(i).data();
        // Layouts that remain under the loader's own column go next, looked at through guards
        // because deleting one may delete another.
        const QList<QObject *> layoutChildren = layout->children();
        QList<QPointer<QObject>> guarded(layoutChildren.cbegin(), layoutChildren.cend());
        for (const QPointer<QObject> &child : qAsConst(guarded))
            delete child.data();
        const QList<QObject *> ownChildren = q->children();
        guarded = QList<QPointer<QObject>>(ownChildren.cbegin(), ownChildren.cend());
        for (const QPointer<QObject> &child : qAsConst(guarded)) {
            // The loader's column and an engine parented to the loader survive; action groups and
            // other objects the loader owns do not.
            if (child && child != layout && child != engine)
                delete child.data();
        }
    } else {
        // Rebuilt from inside a widget event, a callback or any other
        // script: the sender, or a field whose slot the engine has taken and
        // is converting the arguments of, is still on the stack. The old
        // form leaves the loader now and is deleted once control is back in
        // the event loop and no call holds it, also when that script runs an
        // event loop of its own first.
        const QList<QObject *> layoutChildren = layout->children();
        // Child layouts of the column are only scheduled; they stay in place until deletion runs.
        for (QObject *child : layoutChildren)
            TDeferredDeletion::deleteLater(child, engine);
        const QList<QObject *> ownChildren = q->children();
        for (QObject *child : ownChildren) {
            if (child == layout || child == engine)
                continue;
            // Detaching now takes the old form out of the loader at once, so the new form is built
            // into an empty column.
            if (QWidget *widget = qobject_cast<QWidget *>(child)) {
                widget->hide();
                widget->setParent(nullptr);
            } else {
                child->setParent(nullptr);
            }
            TDeferredDeletion::deleteLater(child, engine);
        }
        // Late signals of old objects must not reach the loader's slots, which will then serve the
        // new form.
        for (const QPointer<QObject> &obj : created) {
            if (obj) {
                QObject::disconnect(obj, nullptr, q, nullptr);
                // Parented objects go with their parents; only orphans are scheduled on their own.
                if (!obj->parent())
                    TDeferredDeletion::deleteLater(obj, engine);
            }
        }
    }
    // The maps are cleared in both branches, so lookups by name or object see nothing of the old
    // form from here on.
    objects.clear();
    nameMap.clear();
    fields.clear();
    loadTriggerTargets.clear();
    tabOrder.clear();
    actionGroups.clear();
    resetting = false;
}

bool TUiLoaderPrivate::scriptRuns() const
{
    // Script that the loader did not start reaches it too: the host's own
    // script at its top level, or a handler it connected to a field's signal
    // (a bound function among them, which runs in no script frame). The
    // engine takes a field, then converts the other arguments of the call,
    // which may rebuild the form, and calls on with what it took.
    if (!engine)
        return false;
    // An engine without a handle is treated as running no script.
    const QV4::ExecutionEngine *v4 = engine->handle();
    if (!v4)
        return false;
    // Script is running if a frame is active, or if the value stack reaches above the mark taken
    // when the engine was set and idle.
    return v4->currentStackFrame || (restingStackTop && static_cast<const void *>(v4->jsStackTop) > restingStackTop);
}

void TUiLoaderPrivate::forget(QObject *iObj)
{
    // Names, trigger links, attached widgets and tab positions hold guarded
    // pointers: the record is all there is to drop.
    if (!resetting)
        fields.remove(iObj);
}

void TUiLoaderPrivate::registerObject(QObject *iObj, const QString &iName)
{
    Q_Q(TUiLoader);
    // objects keeps creation order; initial values, init callbacks, validation and state refresh
    // all walk it in that order.
    objects.append(iObj);
    // A fresh record replaces any earlier one for the same pointer.
    fields.insert(iObj, TUiLoaderField());
    if (!iName.isEmpty()) {
        // The name becomes the Qt object name too, which displayName and validation results
        // report.
        iObj->setObjectName(iName);
        nameMap.insert(iName, iObj);
    }
    // The loader is the connection's context, so the connection goes away when the loader does.
    QObject::connect(iObj, &QObject::destroyed, q, [this](QObject *iGone) { forget(iGone); });
}

// ---------------------------------------------------------------- building

void TUiLoaderPrivate::createChildren(const QJSValue &iChild, QObject *iParent)
{
    // Reading elements and building items runs script; the loader and the parent are both
    // re-checked through these guards.
    const QPointer<TUiLoader> alive(q_ptr);
    const QPointer<QObject> parent(iParent);
    if (iChild.isArray()) {
        // An array is put on the build path like an item, so an array that holds itself is caught.
        if (!enterBuildPath(iChild, iParent))
            return;
        // A sparse array claims any length, up to 2^32 - 1, at no cost.
        const double claimed = iChild.property(QStringLiteral("length")).toNumber();
        // Reading length may call a getter that deleted the loader.
        if (!alive)
            return;
        // Written as a negated test so that a NaN length, which compares false, is refused as
        // well.
        if (!(claimed <= TScriptValue::LengthLimit)) {
            ++failures;
            logError(QStringLiteral("TUiLoader::createOneItem children of [%1] are more than %2 and are skipped")
                             .arg(parent ? displayName(iParent) : QStringLiteral("a deleted object"))
                             .arg(TScriptValue::LengthLimit));
            buildPath.removeLast();
            return;
        }
        // The claimed length passed the limit, so the conversion to int cannot overflow.
        const int length = int(claimed);
        for (int i = 0; i < length; ++i) {
            // An element may be a getter, and the item below it script.
            const QJSValue element = iChild.property(quint32(i));
            // The element's getter may have deleted the loader.
            if (!alive)
                return;
            // A parent deleted by an earlier element's script stops the rest of the array with one
            // error.
            if (!parent) {
                ++failures;
                logError(QStringLiteral("TUiLoader::createOneItem children of a deleted object are skipped"));
                break;
            }
            // Elements recurse: an element that is itself an array is walked the same way.
            createChildren(element, iParent);
            if (!alive)
                return;
        }
        buildPath.removeLast();
    } else if (iChild.isObject() && !iChild.isCallable()) {
        // A plain object is an item; a function is not and falls to the error below.
        createOneItem(iChild, iParent);
    } else if (isSet(iChild)) {
        // toString of a value may run script, hence the check after it.
        const QString text = iChild.toString();
        if (!alive)
            return;
        // A given value that is neither array nor item counts as a failure; undefined and null
        // fall through silently.
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem child of [%1] is not an item: %2")
                         .arg(parent ? displayName(iParent) : QStringLiteral("a deleted object"), text));
    }
}

QObject *TUiLoaderPrivate::createByCreator(const QString &iType, const QVariant &iNewParam)
{
    if (!creator)
        return nullptr;
    // The type reaches the creator upper-cased; with no creator set every type fails as "no object
    // for the type".
    return creator(creatorContext, iType.toUpper(), iNewParam);
}

void TUiLoaderPrivate::packSpecial(const QString &iType, int iStretch, QObject *iParent)
{
    // A separator only goes into a tool bar, a menu or a menu bar; in any other parent it is
    // dropped.
    if (iType == QLatin1String("SEPARATOR")) {
        if (QToolBar *bar = qobject_cast<TToolBar *>(iParent))
            bar->addSeparator();
        else if (QMenu *menu = qobject_cast<QMenu *>(iParent))
            menu->addSeparator();
        else if (QMenuBar *menuBar = qobject_cast<QMenuBar *>(iParent))
            menuBar->addSeparator();
        return;
    }
    // An expanding empty widget stands in for space where a stretch has no native form.
    const auto spacer = []() {
        QWidget *widget = new QWidget;
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return widget;
    };
    // Any other special item becomes a spacer in a tool bar or a form; in a box only STRETCH adds
    // space, and only with a stretch that passes the check.
    if (QToolBar *bar = qobject_cast<TToolBar *>(iParent)) {
        bar->addWidget(spacer());
    } else if (TFormLayout *form = qobject_cast<TFormLayout *>(iParent)) {
        // Packed with layout type 2, the form's path without label or units.
        form->packWidget(spacer(), static_cast<QObject *>(nullptr), static_cast<QObject *>(nullptr), 1, QString(),
                         2);
    } else if (QBoxLayout *box = qobject_cast<QBoxLayout *>(iParent)) {
        if (iType == QLatin1String("STRETCH")
            && TLayoutAttrs::checkStretch("TUiLoader stretch item", "stretch", iStretch))
            box->addStretch(iStretch);
    }
}

bool TUiLoaderPrivate::enterBuildPath(const QJSValue &iValue, QObject *iParent)
{
    // Descriptions are script data: an item or array may hold itself, and
    // nesting has no natural end. Both would recurse until the stack is gone.
    for (const QJSValue &onPath : qAsConst(buildPath)) {
        // strictlyEquals compares object identity, so two equal but separate objects are not taken
        // for a cycle.
        if (onPath.strictlyEquals(iValue)) {
            ++failures;
            logError(QStringLiteral("TUiLoader::createOneItem child of [%1] contains itself and is skipped")
                             .arg(displayName(iParent)));
            return false;
        }
    }
    // The depth counts items and arrays alike on the current path.
    if (buildPath.size() >= TScriptValue::DepthLimit) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem children of [%1] are nested deeper than %2 levels "
                                "and are skipped")
                         .arg(displayName(iParent))
                         .arg(TScriptValue::DepthLimit));
        return false;
    }
    // Every true return must be matched by one removeLast by the caller.
    buildPath.append(iValue);
    return true;
}

QObject *TUiLoaderPrivate::createOneItem(const QJSValue &iItem, QObject *iParent)
{
    // A refused item makes no object and is counted and logged in enterBuildPath.
    if (!enterBuildPath(iItem, iParent))
        return nullptr;
    const QPointer<TUiLoader> alive(q_ptr);
    QObject *obj = createPathItem(iItem, iParent);
    // A deleted loader took buildPath with it, so the path is popped only while the loader lives.
    if (alive)
        buildPath.removeLast();
    return obj;
}

// ---------------------------------------------------------------- reading an item

TUiLoaderScriptKey TUiLoaderPrivate::readScriptKey(const QJSValue &iValue)
{
    // Records how a script key was given: a function, false, a string, or other text; readers pick
    // what they need.
    TUiLoaderScriptKey key;
    key.given = isSet(iValue);
    // A function is all that is kept; isFalse, isString and text stay at their defaults.
    if (iValue.isCallable()) {
        key.function = iValue;
        return key;
    }
    // Only a literal false sets isFalse: getter: false turns the default getter off, while 0 or ""
    // do not.
    key.isFalse = iValue.isBool() && !iValue.toBool();
    key.isString = iValue.isString();
    if (key.given)
        key.text = textOf(iValue);
    return key;
}

TUiLoaderPackKey TUiLoaderPrivate::readPackKey(const QJSValue &iValue, TUiLoaderPackKey::Kind iKind)
{
    // Only the conversion the container makes: each may run script.
    TUiLoaderPackKey key;
    // The raw value is kept, so an item used as a label or units can be built later from it.
    key.value = iValue;
    key.given = isSet(iValue);
    key.isString = iValue.isString();
    switch (iKind) {
    case TUiLoaderPackKey::Number:
        key.number = boundedInt(iValue);
        break;
    case TUiLoaderPackKey::Text:
        key.text = textOf(iValue);
        break;
    case TUiLoaderPackKey::Flag:
        // Example: collapsible: 0 gives false and collapsible: "no" gives true, by script
        // truthiness.
        key.flag = iValue.toBool();
        break;
    case TUiLoaderPackKey::ItemOrText:
        // An object that is not a function is kept as an item for packIntoForm to build; anything
        // else is read as text.
        key.isItem = iValue.isObject() && !iValue.isCallable();
        if (!key.isItem)
            key.text = textOf(iValue);
        break;
    }
    return key;
}

TUiLoaderPackKeys TUiLoaderPrivate::packKeys(QObject *iParent)
{
    // In the order of the container table: a form is a grid, a title
    // expander and a line edit are widgets.
    using K = TUiLoaderPackKey;
    // Turns a literal table of names and kinds into the list readPack walks in order.
    const auto keys = [](std::initializer_list<QPair<const char *, K::Kind>> iKeys) {
        TUiLoaderPackKeys list;
        for (const auto &key : iKeys)
            list.append(qMakePair(QString::fromLatin1(key.first), key.second));
        return list;
    };
    // Each parent kind reads only its own pack keys, so a description's other pack keys are never
    // touched or converted.
    if (qobject_cast<QBoxLayout *>(iParent))
        return keys({{"stretch", K::Number}, {"alignment", K::Text}});
    if (qobject_cast<TFormLayout *>(iParent))
        return keys({{"column_span", K::Number},
                     {"layout_type", K::Number},
                     {"label_alignment", K::Text},
                     {"label", K::ItemOrText},
                     {"units", K::ItemOrText}});
    if (qobject_cast<QGridLayout *>(iParent))
        return keys({{"row", K::Number},
                     {"column", K::Number},
                     {"row_span", K::Number},
                     {"column_span", K::Number},
                     {"alignment", K::Text}});
    if (qobject_cast<QTabWidget *>(iParent))
        return keys({{"icon", K::Text}, {"label", K::Text}});
    if (qobject_cast<TTitleExpander *>(iParent))
        return keys({{"area", K::Text}, {"position", K::Number}, {"stretch", K::Number}, {"alignment", K::Text}});
    if (qobject_cast<QSplitter *>(iParent))
        return keys({{"stretch_factor", K::Number}, {"stretch", K::Number}, {"collapsible", K::Flag}});
    if (qobject_cast<QMainWindow *>(iParent))
        return keys({{"area", K::Text}, {"orientation", K::Text}, {"tabified", K::Text}});
    if (qobject_cast<TLineEdit *>(iParent))
        return keys({{"position", K::Text}});
    // Stacks, scroll areas, docks, tool bars, menus and plain widgets read no pack keys.
    return TUiLoaderPackKeys();
}

TUiLoaderPack TUiLoaderPrivate::readPack(const QJSValue &iPack, const TUiLoaderPackKeys &iKeys)
{
    TUiLoaderPack pack;
    // A missing pack gives all keys absent, and every packer then uses its defaults.
    if (!iPack.isObject())
        return pack;
    for (const auto &key : iKeys) {
        pack.keys.insert(key.first, readPackKey(iPack.property(key.first), key.second));
        // Presence is kept apart from "given": pack {label: undefined} has a label key, which
        // stops the item's title from being used as the form label.
        if (key.first == QLatin1String("label") && key.second == TUiLoaderPackKey::ItemOrText)
            pack.hasLabel = iPack.hasProperty(key.first);
        else if (key.first == QLatin1String("units"))
            pack.hasUnits = iPack.hasProperty(key.first);
        else if (key.first == QLatin1String("stretch_factor"))
            pack.hasStretchFactor = iPack.hasProperty(key.first);
    }
    return pack;
}

void TUiLoaderPrivate::readProperties(const QJSValue &iProps, TUiLoaderItem *oItem)
{
    // Every own property is taken; each value is converted to a plain variant now, so applying it
    // later runs no script.
    QJSValueIterator it(iProps);
    while (it.hasNext()) {
        it.next();
        TUiLoaderProperty property;
        property.key = it.name();
        const QJSValue value = it.value();
        TError error;
        // A value that cannot be converted is kept as a refused key with the reason, and reported
        // once the object exists.
        property.value = TScriptValue::toVariant(value, &error);
        if (error.isValid()) {
            oItem->refusedProperties.append(qMakePair(property.key, error.text()));
            continue;
        }
        // These three keys also keep a text form, used as a name or an icon path when the
        // properties are applied.
        if (property.key == QLatin1String("buddy") || property.key == QLatin1String("actionGroup")
            || property.key == QLatin1String("icon"))
            property.text = value.isString() ? property.value.toString() : textOf(value);
        oItem->properties.append(property);
    }
}

void TUiLoaderPrivate::readItemHead(const QJSValue &iItem, const TUiLoaderPackKeys &iPackKeys, TUiLoaderItem *oItem)
{
    // Upper-cased here, so "vbox" and "VBOX" name the same type.
    oItem->type = boundedText(iItem.property(QStringLiteral("type"))).toUpper();
    if (oItem->type == QLatin1String("STRETCH")) {
        // Only a STRETCH item reads property.stretch, and only a number or a variant value;
        // anything else leaves the default stretch.
        const QJSValue factor = iItem.property(QStringLiteral("property")).property(QStringLiteral("stretch"));
        if (factor.isNumber() || factor.isVariant())
            oItem->stretch = TScriptValue::toVariant(factor).toInt();
    }
    // Special items are placed by packSpecial, so no name, pack or body is read from them.
    if (oItem->isSpecial())
        return;
    oItem->nameValue = iItem.property(QStringLiteral("name"));
    oItem->name = textOf(oItem->nameValue);
    const QJSValue pack = iItem.property(QStringLiteral("pack"));
    // An array, a function or a primitive is refused as pack; an absent pack is fine.
    if (isSet(pack) && (!pack.isObject() || pack.isArray() || pack.isCallable())) {
        oItem->badPack = true;
        oItem->packText = boundedText(pack);
    } else {
        oItem->pack = readPack(pack, iPackKeys);
    }
}

void TUiLoaderPrivate::readItemBody(const QJSValue &iItem, bool iInForm, TUiLoaderItem *oItem)
{
    TError error;
    // newParam is converted to a plain variant for the creator; a conversion error stops the item
    // before it is made.
    oItem->newParam = TScriptValue::toVariant(iItem.property(QStringLiteral("newParam")), &error);
    oItem->newParamError = error.text();
    const QJSValue triggers = iItem.property(QStringLiteral("formulaTrigger"));
    // The trigger names are kept as text until every item exists and resolveFormulaTriggers can
    // look them up.
    oItem->hasFormulaTriggers = isSet(triggers);
    if (oItem->hasFormulaTriggers)
        oItem->formulaTriggers = nameList(triggers);
    const QJSValue props = iItem.property(QStringLiteral("property"));
    if (props.isObject() && !props.isArray() && !props.isCallable()) {
        oItem->hasProperties = true;
        readProperties(props, oItem);
    } else if (isSet(props)) {
        oItem->badProperties = true;
        oItem->propertiesText = boundedText(props);
    }
    oItem->getter = readScriptKey(iItem.property(QStringLiteral("getter")));
    oItem->setter = readScriptKey(iItem.property(QStringLiteral("setter")));
    oItem->validate = readScriptKey(iItem.property(QStringLiteral("validate")));
    oItem->validateSignals = nameList(iItem.property(QStringLiteral("validateSignal")));
    oItem->changeSignals = nameList(iItem.property(QStringLiteral("changeSignal")));
    oItem->formula = readScriptKey(iItem.property(QStringLiteral("formula")));
    oItem->state = readScriptKey(iItem.property(QStringLiteral("state")));
    oItem->callback = readScriptKey(iItem.property(QStringLiteral("callback")));
    oItem->data = iItem.property(QStringLiteral("data"));
    const QJSValue title = iItem.property(QStringLiteral("title"));
    // Only a form item reads title as label data; elsewhere title is text for getTitle alone.
    if (iInForm)
        oItem->titleLabel = readPackKey(title, TUiLoaderPackKey::ItemOrText);
    // Example: {name: 'age'} without a title gives the title 'age', the same value the name was
    // read from.
    if (!title.isUndefined())
        oItem->title = title;
    else if (iItem.hasProperty(QStringLiteral("name")))
        oItem->title = oItem->nameValue;
    const QJSValue order = iItem.property(QStringLiteral("tabOrder"));
    // Only a number counts; a string tabOrder is ignored.
    oItem->hasTabOrder = order.isNumber();
    if (oItem->hasTabOrder)
        oItem->tabOrder = order.toNumber();
    oItem->initCallback = readScriptKey(iItem.property(QStringLiteral("initCallback")));
    oItem->value = iItem.property(QStringLiteral("value"));
    if (iInForm)
        oItem->units = readPackKey(iItem.property(QStringLiteral("units")), TUiLoaderPackKey::ItemOrText);
    oItem->buddies = nameList(iItem.property(QStringLiteral("buddy")));
    // The child value is only read here; createPathItem walks it after the object has been made.
    oItem->child = iItem.property(QStringLiteral("child"));
}

// ---------------------------------------------------------------- building

QObject *TUiLoaderPrivate::createPathItem(const QJSValue &iItem, QObject *iParent)
{
    // Reading the item runs script that may delete the form, the parent or,
    // later on, the object made: each is looked at through its guard after
    // a step that can run script, and nothing else of the item is read.
    const QPointer<TUiLoader> alive(q_ptr);
    // The parent is guarded separately, since an item's script can delete its parent while the
    // loader lives on.
    const QPointer<QObject> parent(iParent);
    TUiLoaderItem item;
    // True when the loader is gone, or when a parent was given and is now deleted; parentless
    // items, such as form labels, only depend on the loader.
    const auto lost = [&](const QString &iWhat) {
        if (!alive)
            return true;
        if (!iParent || parent)
            return false;
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem create %1 failed: its parent was deleted %2")
                         .arg(item.name, iWhat));
        return true;
    };

    // What the parent's container reads, while the parent is surely there.
    const TUiLoaderPackKeys keys = packKeys(iParent);
    // Read before any script of the item runs, while the parent is certain to exist.
    const bool inForm = qobject_cast<TFormLayout *>(iParent);
    readItemHead(iItem, keys, &item);
    if (lost(QStringLiteral("while it was read")))
        return nullptr;
    // A special item makes no object: only its place in the parent is filled.
    if (item.isSpecial()) {
        packSpecial(item.type, item.stretch, iParent);
        return nullptr;
    }
    // A copy, so the form's label and units can be added to it without changing the item record.
    TUiLoaderPack pack = item.pack;
    if (item.badPack) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem pack of [%1] is not an object and is ignored: %2")
                         .arg(item.name, item.packText));
    }
    // An action stands in several menus and tool bars: its name places the
    // one made before again. Only an action: any other object of that name
    // may be a container around this very item.
    TAction *action = nullptr;
    // A reused action is only placed again; its body, properties and bindings are neither read nor
    // applied a second time.
    if (item.type == QLatin1String("ACTION") && !item.name.isEmpty())
        action = qobject_cast<TAction *>(nameMap.value(item.name));
    if (action) {
        if (!packItem(action, pack, iParent)) {
            if (!alive)
                return nullptr;
            ++failures;
            logError(QStringLiteral("TUiLoader::createOneItem create %1 failed").arg(item.name));
            return nullptr;
        }
        return action;
    }

    // The body is read only after a reused action was ruled out, so its getters run once per new
    // object.
    readItemBody(iItem, inForm, &item);
    if (lost(QStringLiteral("while it was read")))
        return nullptr;
    // The creator is not called when newParam could not be converted.
    if (!item.newParamError.isEmpty()) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem create %1 failed: newParam %2")
                         .arg(item.name, item.newParamError));
        return nullptr;
    }
    // The creator is host code and may run script that deletes the loader.
    QObject *obj = createByCreator(item.type, item.newParam);
    if (!alive)
        return nullptr;
    if (!obj) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem create %1 failed: no object for the type [%2]")
                         .arg(item.name, item.type));
        return nullptr;
    }
    // Registered before its properties are applied, so a buddy property finds the record and the
    // name resolves for later items.
    registerObject(obj, item.name);
    const QPointer<QObject> object(obj);
    if (lost(QStringLiteral("while it was made")))
        return nullptr;

    // Only items that named triggers get them; others keep an empty list.
    if (item.hasFormulaTriggers)
        fields[obj].formulaTriggerNames = item.formulaTriggers;
    if (item.hasProperties) {
        applyItemProperties(obj, item.properties);
        if (lost(QStringLiteral("while its properties were applied")))
            return nullptr;
        if (!object)
            return nullptr;
        for (const auto &refused : qAsConst(item.refusedProperties)) {
            ++failures;
            logError(QStringLiteral("TUiLoader::createOneItem property [%1] of [%2] is ignored: %3")
                             .arg(refused.first, displayName(obj), refused.second));
        }
    } else if (item.badProperties) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem property of [%1] is not an object and is ignored: %2")
                         .arg(displayName(obj), item.propertiesText));
    }
    bindGetter(obj, item.getter);
    bindSetter(obj, item.setter);
    bindValidator(obj, item.validate, item.validateSignals);
    bindChangeSignals(obj, item.changeSignals);
    bindFormula(obj, item.formula);
    bindStateFunction(obj, item.state);
    bindCallback(obj, item.callback);
    // data, title and value keep their script values and are only read later, at getUserData,
    // getTitle and the initial-values pass.
    if (!item.data.isUndefined())
        fields[obj].userData = item.data;
    if (!item.title.isUndefined())
        fields[obj].title = item.title;
    if (item.hasTabOrder)
        tabOrder.append(qMakePair(item.tabOrder, QPointer<QObject>(obj)));
    // A non-callable initCallback is reported and dropped; a callable one runs after the whole
    // form exists.
    if (item.initCallback.function.isCallable())
        fields[obj].initCallback = item.initCallback.function;
    else
        reportCallable(obj, QStringLiteral("initCallback"), item.initCallback);
    if (!item.value.isUndefined())
        fields[obj].initialValue = item.value;
    // Buddy names are stored now and resolved once all items have been made.
    fields[obj].buddyNames = item.buddies;

    // The object goes on openItems while its children are built, so a child that holds it is
    // caught by wouldHoldItself.
    if (!item.child.isUndefined()) {
        openItems.append(obj);
        createChildren(item.child, obj);
        if (!alive)
            return nullptr;
        // Popped only while the loader lives; a deleted loader took the list with it.
        openItems.removeLast();
        if (lost(QStringLiteral("while its children were built")))
            return nullptr;
        if (!object) {
            ++failures;
            logError(QStringLiteral("TUiLoader::createOneItem %1 was deleted while its children were built")
                             .arg(item.name));
            return nullptr;
        }
    }

    // The pack object itself is never changed: one may be shared by several
    // items of a description.
    if (inForm) {
        // A form row gets the item's title as label and its units key unless the pack names them
        // itself.
        if (!pack.hasLabel)
            pack.keys.insert(QStringLiteral("label"), item.titleLabel);
        if (!pack.hasUnits)
            pack.keys.insert(QStringLiteral("units"), item.units);
    }
    // A parentless item is returned unplaced; packIntoForm places such label and units items
    // itself.
    if (!iParent)
        return obj;
    // Placing a form row may build label and units items, which runs script.
    const bool packed = packItem(obj, pack, iParent);
    if (!alive)
        return nullptr;
    if (!packed) {
        ++failures;
        logError(QStringLiteral("TUiLoader::createOneItem create %1 failed: it cannot be placed into [%2]")
                         .arg(object ? displayName(obj) : item.name,
                              parent ? displayName(iParent) : QStringLiteral("a deleted object")));
        return nullptr;
    }
    // May be null if packing ran script that deleted the object.
    return object.data();
}

bool TUiLoaderPrivate::applyItemProperties(QObject *iObj, const QList<TUiLoaderProperty> &iProps)
{
    if (!iObj)
        return false;
    // The values are plain already: no script runs here.
    for (const TUiLoaderProperty &property : iProps) {
        // The key is converted to UTF-8 once per property for the property-name lookups below.
        const QString &key = property.key;
        const QByteArray rawKey = key.toUtf8();
        // A label's buddy is only recorded here; resolveBuddies links it once every named item
        // exists.
        if (key == QLatin1String("buddy") && qobject_cast<QLabel *>(iObj)) {
            if (TUiLoaderField *record = field(iObj))
                record->labelBuddy = property.text;
        } else if (key == QLatin1String("actionGroup") && qobject_cast<TAction *>(iObj)) {
            // Groups are shared by name across the form: two actions with actionGroup "align" join
            // the same group.
            QActionGroup *group = actionGroups.value(property.text);
            if (!group) {
                // The group is a child of the loader, so reset's pass over the loader's children
                // deletes it.
                group = new QActionGroup(q_ptr);
                actionGroups.insert(property.text, group);
            }
            static_cast<TAction *>(iObj)->setActionGroup(group);
        } else if (key == QLatin1String("icon")
                   && QString::fromLatin1(iObj->property("icon").typeName()).toUpper() == QLatin1String("QICON")) {
            // Only an object whose icon property is a QIcon gets a loaded icon; others take "icon"
            // through the branches below.
            iObj->setProperty("icon", TResource::instance()->icon(property.text, QStringLiteral("body"),
                                                                  QStringLiteral("button")));
        } else if (TuiAbstract *abstract = dynamic_cast<TuiAbstract *>(iObj)) {
            // Objects of TuiAbstract take every key through set and also keep it as a dynamic
            // property where keepAsProperty allows.
            abstract->set(key, property.value);
            keepAsProperty(iObj, key, rawKey, property.value);
        } else if (TUiInterface *face = dynamic_cast<TUiInterface *>(iObj);
                   face && (commonKeys().contains(key) || iObj->metaObject()->indexOfProperty(rawKey.constData()) < 0)) {
            // The widget's own and the shared keys go through its attribute
            // interface; its Qt properties are still set by name.
            face->setAttr(key, property.value);
            // Example: "enabled" goes to setAttr although QWidget has an enabled property, because
            // it is a shared key; "text" on a widget with a Qt text property is set by name below.
            keepAsProperty(iObj, key, rawKey, property.value);
        } else if (key == QLatin1String("styleSheet") && iObj->isWidgetType()
                   && property.value.userType() == QMetaType::QString) {
            // Qt opens what the sheet's url()s name as it parses it.
            const QString where = QStringLiteral("TUiLoader: the style sheet of %1").arg(displayName(iObj));
            // Only a text style sheet on a widget is vetted; other values go through the plain
            // setProperty below.
            iObj->setProperty(rawKey.constData(), TImageBudget::vetStyleSheet(property.value.toString(), where));
        } else {
            // An unknown name creates a dynamic property on the object.
            iObj->setProperty(rawKey.constData(), property.value);
        }
    }
    return true;
}

void TUiLoaderPrivate::keepAsProperty(QObject *iObj, const QString &iKey, const QByteArray &iRawKey,
                                      const QVariant &iValue)
{
    // The attribute interfaces drop keys they do not know, but descriptions
    // also carry style selectors ("SS") and action styles ("zul_style") that
    // only live as dynamic properties. A shared key is always handled, and a
    // property the widget wrote itself under that name is its own.
    if (commonKeys().contains(iKey) || iObj->property(iRawKey.constData()).isValid())
        return;
    // Example: "SS" given as "TRANSPARENT" is stored as a dynamic property; "enabled" never is.
    iObj->setProperty(iRawKey.constData(), iValue);
}

QWidget *TUiLoaderPrivate::widgetForItem(QObject *iObj)
{
    if (QWidget *widget = qobject_cast<QWidget *>(iObj))
        return widget;
    QLayout *layoutObj = qobject_cast<QLayout *>(iObj);
    if (!layoutObj)
        return nullptr;
    // A layout already in a widget is placed as that widget.
    if (layoutObj->parentWidget())
        return layoutObj->parentWidget();
    // A loose layout gets a transparent wrapper widget so containers that take only widgets can
    // hold it.
    QWidget *wrapper = new QWidget;
    wrapper->setProperty("SS", QStringLiteral("TRANSPARENT"));
    wrapper->setStyleSheet(QStringLiteral(".QWidget[SS=\"TRANSPARENT\"]{background:transparent}"));
    const QString name = layoutObj->objectName();
    wrapper->setObjectName(name);
    wrapper->setLayout(layoutObj);
    // Registering the wrapper makes reset delete it, and its name maps to the wrapper, so lookups
    // by the layout's name find the placed widget.
    registerObject(wrapper, QString());
    if (!name.isEmpty())
        nameMap.insert(name, wrapper);
    return wrapper;
}

bool TUiLoaderPrivate::packIntoForm(QObject *iObj, const TUiLoaderPack &iPack, TFormLayout *iForm)
{
    const bool isWidget = iObj->isWidgetType();
    // Only widgets and layouts go into a form row.
    if (!isWidget && !qobject_cast<QLayout *>(iObj))
        return false;
    // A column span below 1, including 0 from an absent key, becomes 1.
    const int span = qMax(1, iPack.key("column_span").number);
    const int layoutType = iPack.key("layout_type").number;
    const QString labelAlign = iPack.text("label_alignment");
    const TUiLoaderPackKey label = iPack.key("label");
    const TUiLoaderPackKey units = iPack.key("units");
    // Layout type 2 packs without label or units, and any label or units item is never built.
    if (layoutType == 2) {
        if (isWidget)
            iForm->packWidget(iObj, static_cast<QObject *>(nullptr), static_cast<QObject *>(nullptr), span,
                              labelAlign, 2);
        else
            iForm->packLayout(iObj, static_cast<QObject *>(nullptr), static_cast<QObject *>(nullptr), span,
                              labelAlign, 2);
    } else {
        // Label and units items are built from script: the field, the form
        // and the label made first may be gone after either.
        const QPointer<TUiLoader> alive(q_ptr);
        const QPointer<QObject> object(iObj);
        const QPointer<TFormLayout> form(iForm);
        // Label items are made without a parent and placed by the form; their own pack keys are
        // ignored.
        const QPointer<QObject> labelObj = label.isItem ? createOneItem(label.value, nullptr) : nullptr;
        if (!alive)
            return false;
        // After both builds the field or the form may be gone, and neither may be used.
        const QPointer<QObject> unitsObj = units.isItem ? createOneItem(units.value, nullptr) : nullptr;
        if (!alive || !object || !form)
            return false;
        const QString labelText = label.isItem ? QString() : label.text;
        const QString unitsText = units.isItem ? QString() : units.text;
        // The four calls differ only in whether label and units are objects or text, matching
        // packWidget's overloads.
        if (isWidget) {
            if (label.isItem && units.isItem)
                iForm->packWidget(iObj, labelObj.data(), unitsObj.data(), span, labelAlign, layoutType);
            else if (label.isItem)
                iForm->packWidget(iObj, labelObj.data(), unitsText, span, labelAlign, layoutType);
            else if (units.isItem)
                iForm->packWidget(iObj, labelText, unitsObj.data(), span, labelAlign, layoutType);
            else
                iForm->packWidget(iObj, labelText, unitsText, span, labelAlign, layoutType);
        } else {
            if (label.isItem && units.isItem)
                iForm->packLayout(iObj, labelObj.data(), unitsObj.data(), span, labelAlign, layoutType);
            else if (label.isItem)
                iForm->packLayout(iObj, labelObj.data(), unitsText, span, labelAlign, layoutType);
            else if (units.isItem)
                iForm->packLayout(iObj, labelText, unitsObj.data(), span, labelAlign, layoutType);
            else
                iForm->packLayout(iObj, labelText, unitsText, span, labelAlign, layoutType);
        }
        // An item object as label keeps the field's own title.
        if (!label.isItem && label.given)
            if (TUiLoaderField *record = field(iObj))
                record->title = label.value;
    }
    // The form's label, units and separator widgets follow the field in setState, so hiding a
    // field hides its row.
    if (TUiLoaderField *record = field(iObj)) {
        for (QWidget *attached : {iForm->labelWidget(iObj), iForm->unitsWidget(iObj), iForm->separatorWidget(iObj)}) {
            if (attached)
                record->attachedWidgets.append(attached);
        }
    }
    return true;
}

namespace {

bool isMenuHost(QObject *iObj, QObject *iParent)
{
    // Menus and actions go into menu bars and menus; other objects under a menu fall through to
    // later packers.
    return (qobject_cast<QMenuBar *>(iParent) || qobject_cast<QMenu *>(iParent))
           && (qobject_cast<QMenu *>(iObj) || qobject_cast<TAction *>(iObj));
}

bool isMenuButton(QObject *iObj, QObject *iParent)
{
    // A menu under a push button, a tool button or an action becomes that owner's drop-down menu.
    return qobject_cast<QMenu *>(iObj)
           && (qobject_cast<QPushButton *>(iParent) || qobject_cast<QToolButton *>(iParent)
               || qobject_cast<TAction *>(iParent));
}

template<typename Container>
bool isParent(QObject *, QObject *iParent)
{
    // Takes any object as long as the parent is of the given kind.
    return qobject_cast<Container *>(iParent);
}

// One kind of container: whether it takes the object, and how. The first
// kind that takes it decides, whether the placing then works or not.
struct Packer
{
    // Decides from the object and the parent alone; no pack keys are read.
    bool (*takes)(QObject *iObj, QObject *iParent);
    // A member function pointer, so each packer runs on the private with the parent already known
    // to be of its kind.
    bool (TUiLoaderPrivate::*pack)(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent);
};

// In this order: a form is a grid, a title expander and a tool bar are
// widgets, and a line edit takes widgets only.
const Packer packers[] = {
        {&isParent<QBoxLayout>, &TUiLoaderPrivate::packIntoBox},
        {&isParent<TFormLayout>, &TUiLoaderPrivate::packIntoFormLayout},
        {&isParent<QGridLayout>, &TUiLoaderPrivate::packIntoGrid},
        {&isParent<QTabWidget>, &TUiLoaderPrivate::packIntoTabs},
        {&isParent<QStackedWidget>, &TUiLoaderPrivate::packIntoStack},
        {&isParent<TTitleExpander>, &TUiLoaderPrivate::packIntoTitleExpander},
        {&isParent<QSplitter>, &TUiLoaderPrivate::packIntoSplitter},
        {&isParent<QScrollArea>, &TUiLoaderPrivate::packIntoScrollArea},
        {&isParent<QMainWindow>, &TUiLoaderPrivate::packIntoMainWindow},
        {&isParent<QDockWidget>, &TUiLoaderPrivate::packIntoDock},
        {&isParent<TToolBar>, &TUiLoaderPrivate::packIntoToolBar},
        {&isMenuHost, &TUiLoaderPrivate::packIntoMenu},
        {&isMenuButton, &TUiLoaderPrivate::packMenuIntoButton},
        {[](QObject *iObj, QObject *iParent) { return qobject_cast<TLineEdit *>(iParent) && iObj->isWidgetType(); },
         &TUiLoaderPrivate::packIntoLineEdit},
        {&isParent<QWidget>, &TUiLoaderPrivate::packIntoWidget},
};

} // namespace

bool TUiLoaderPrivate::wouldHoldItself(QObject *iObj, QObject *iParent) const
{
    // What is placed: a layout that has a widget goes as that widget.
    QObject *placed = iObj;
    // A layout inside a widget is placed as that widget, so both are checked against the parent
    // chain.
    if (QLayout *layoutObj = qobject_cast<QLayout *>(iObj); layoutObj && layoutObj->parentWidget())
        placed = layoutObj->parentWidget();
    // Walks the QObject parent chain from a start point and reports whether the object or its
    // placed widget is on it.
    const auto holds = [iObj, placed](QObject *iFrom) {
        for (QObject *at = iFrom; at; at = at->parent()) {
            if (at == iObj || at == placed)
                return true;
        }
        return false;
    };
    // The parent and what holds it now, and the items still being built
    // around it: each is placed into the one before once its children are.
    if (holds(iParent))
        return true;
    // Items still being built are not yet children of their containers, so their chains are walked
    // too.
    return std::any_of(openItems.cbegin(), openItems.cend(),
                       [&holds](const QPointer<QObject> &iOpen) { return iOpen && holds(iOpen); });
}

bool TUiLoaderPrivate::packItem(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_Q(TUiLoader);
    // A parentless item reaching here has nothing to go into.
    if (!iObj || !iParent)
        return false;
    // Qt walks parents without end once an object is its own ancestor.
    if (wouldHoldItself(iObj, iParent)) {
        // Logged here without counting a failure; the caller counts the failed placement.
        logError(QStringLiteral("TUiLoader::createOneItem [%1] is not placed into [%2], which it holds")
                         .arg(displayName(iObj), displayName(iParent)));
        return false;
    }
    // The first packer whose test matches decides; when its packing fails, no later packer is
    // tried.
    for (const Packer &packer : packers) {
        if (!packer.takes(iObj, iParent))
            continue;
        if (!(this->*packer.pack)(iObj, iPack, iParent))
            return false;
        // A main window made as an item has no parent after packing, and the loader adopts it so
        // reset deletes it.
        QMainWindow *createdWindow = qobject_cast<QMainWindow *>(iObj);
        if (createdWindow && !createdWindow->parent())
            createdWindow->setParent(q);
        return true;
    }
    // No container kind took the pair, for example an action under a plain layout.
    return false;
}

bool TUiLoaderPrivate::packIntoBox(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    QBoxLayout *box = static_cast<QBoxLayout *>(iParent);
    // A missing stretch is 0; an out-of-range one fails the pack.
    const int stretch = iPack.number("stretch", 0);
    if (!TLayoutAttrs::checkStretch("TUiLoader box pack", "stretch", stretch))
        return false;
    if (QWidget *widget = qobject_cast<QWidget *>(iObj)) {
        box->addWidget(widget, stretch, TuiHelper::str2alignment(iPack.text("alignment")));
        return true;
    }
    QLayout *layoutObj = qobject_cast<QLayout *>(iObj);
    // A layout that already has a parent is refused; Qt allows a layout in one place only.
    if (!layoutObj || layoutObj->parent())
        return false;
    box->addLayout(layoutObj, stretch);
    return true;
}

bool TUiLoaderPrivate::packIntoFormLayout(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    return packIntoForm(iObj, iPack, static_cast<TFormLayout *>(iParent));
}

bool TUiLoaderPrivate::packIntoGrid(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    QGridLayout *grid = static_cast<QGridLayout *>(iParent);
    const int row = iPack.number("row", 0);
    const int column = iPack.number("column", 0);
    // Spans below 1 become 1; a missing row or column is 0.
    const int rowSpan = qMax(1, iPack.number("row_span", 1));
    const int columnSpan = qMax(1, iPack.number("column_span", 1));
    const Qt::Alignment alignment = TuiHelper::str2alignment(iPack.text("alignment"));
    // The grid allocates every row and column up to the one named: a stray
    // number from a description would cost gigabytes before the pack fails.
    if (!TLayoutAttrs::checkCell("TUiLoader grid pack", row, column, rowSpan, columnSpan))
        return false;
    if (QWidget *widget = qobject_cast<QWidget *>(iObj)) {
        grid->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
        return true;
    }
    QLayout *layoutObj = qobject_cast<QLayout *>(iObj);
    if (!layoutObj || layoutObj->parent())
        return false;
    grid->addLayout(layoutObj, row, column, rowSpan, columnSpan, alignment);
    return true;
}

bool TUiLoaderPrivate::packIntoTabs(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    QTabWidget *tabs = static_cast<QTabWidget *>(iParent);
    QWidget *page = widgetForItem(iObj);
    if (!page)
        return false;
    const TUiLoaderPackKey icon = iPack.key("icon");
    const QString label = iPack.text("label");
    // Only a string icon is loaded; a missing or non-text icon gives a tab with the label alone.
    if (icon.isString) {
        tabs->addTab(page, TResource::instance()->icon(icon.text, QStringLiteral("body"), QStringLiteral("button")),
                     label);
    } else {
        tabs->addTab(page, label);
    }
    return true;
}

bool TUiLoaderPrivate::packIntoStack(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QWidget *page = widgetForItem(iObj);
    if (!page)
        return false;
    static_cast<QStackedWidget *>(iParent)->addWidget(page);
    return true;
}

bool TUiLoaderPrivate::packIntoTitleExpander(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    TTitleExpander *expander = static_cast<TTitleExpander *>(iParent);
    const QString area = iPack.text("area").toUpper();
    // Area CHECK takes only buttons, which become the expander's toggle at the given position, -1
    // if none.
    if (area == QLatin1String("CHECK")) {
        QAbstractButton *button = qobject_cast<QAbstractButton *>(iObj);
        if (!button)
            return false;
        expander->setToggleButton(button, iPack.number("position", -1));
        return true;
    }
    // The stretch is checked only for the title area, the only place it is used.
    const int stretch = iPack.number("stretch", 0);
    if (area == QLatin1String("TITLE") && !TLayoutAttrs::checkStretch("TUiLoader title pack", "stretch", stretch))
        return false;
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    if (area == QLatin1String("TITLE")) {
        expander->addTitleWidget(widget, iPack.number("position", -1), stretch,
                                 TuiHelper::str2alignment(iPack.text("alignment")));
    } else {
        // Any area other than TITLE or CHECK, the empty area included, sets the body; a second
        // body item replaces the first.
        expander->setBodyWidget(widget);
    }
    return true;
}

bool TUiLoaderPrivate::packIntoSplitter(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    QSplitter *splitter = static_cast<QSplitter *>(iParent);
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    splitter->addWidget(widget);
    const int index = splitter->indexOf(widget);
    // stretch_factor wins when present, even as undefined; otherwise the shared "stretch" key is
    // used.
    const TUiLoaderPackKey factor = iPack.hasStretchFactor ? iPack.key("stretch_factor") : iPack.key("stretch");
    // Only a given factor changes the splitter; 0 from an unset key is never applied.
    if (factor.given)
        splitter->setStretchFactor(index, factor.number);
    const TUiLoaderPackKey collapsible = iPack.key("collapsible");
    if (collapsible.given)
        splitter->setCollapsible(index, collapsible.flag);
    return true;
}

bool TUiLoaderPrivate::packIntoScrollArea(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QScrollArea *scroll = static_cast<QScrollArea *>(iParent);
    // A scroll area holds one widget; a second item fails to pack.
    if (scroll->widget())
        return false;
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    scroll->setWidget(widget);
    return true;
}

bool TUiLoaderPrivate::packIntoMainWindow(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    QMainWindow *window = static_cast<QMainWindow *>(iParent);
    if (QDockWidget *dock = qobject_cast<QDockWidget *>(iObj)) {
        Qt::DockWidgetArea area = TuiHelper::str2dockWidgetArea(iPack.text("area"));
        // Example: area "top" on a dock that allows only left and right goes to the first allowed
        // area in the order left, right, top, bottom, here left.
        if (!dock->isAreaAllowed(area)) {
            for (Qt::DockWidgetArea allowed :
                 {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
                if (dock->isAreaAllowed(allowed)) {
                    area = allowed;
                    break;
                }
            }
        }
        if (iPack.key("orientation").given)
            window->addDockWidget(area, dock, TuiHelper::str2orientation(iPack.text("orientation")));
        else
            window->addDockWidget(area, dock);
        const QString tabified = iPack.text("tabified");
        // The dock to tabify with is looked up by name, so it must come earlier in the
        // description; an empty name or the dock itself is ignored.
        if (QDockWidget *first = qobject_cast<QDockWidget *>(nameMap.value(tabified));
            first && first != dock && !tabified.isEmpty()) {
            window->tabifyDockWidget(first, dock);
        }
        return true;
    }
    if (TToolBar *bar = qobject_cast<TToolBar *>(iObj)) {
        if (iPack.key("area").given)
            window->addToolBar(TuiHelper::str2toolbarArea(iPack.text("area")), bar);
        else
            window->addToolBar(bar);
        return true;
    }
    if (QMenuBar *menuBar = qobject_cast<QMenuBar *>(iObj)) {
        window->setMenuBar(menuBar);
        return true;
    }
    // Any other item becomes the central widget; Qt deletes a central widget that is replaced.
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    window->setCentralWidget(widget);
    return true;
}

bool TUiLoaderPrivate::packIntoDock(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    static_cast<QDockWidget *>(iParent)->setWidget(widget);
    return true;
}

bool TUiLoaderPrivate::packIntoToolBar(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    TToolBar *bar = static_cast<TToolBar *>(iParent);
    if (TAction *action = qobject_cast<TAction *>(iObj)) {
        bar->addAction(action);
        // The tool button made for the action takes the action's style keys as SS_ properties.
        copyActionStyle(action, bar->widgetForAction(action));
        return true;
    }
    QWidget *widget = widgetForItem(iObj);
    if (!widget)
        return false;
    bar->addWidget(widget);
    return true;
}

bool TUiLoaderPrivate::packIntoMenu(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QWidget *menuHost = static_cast<QWidget *>(iParent);
    if (QMenu *menu = qobject_cast<QMenu *>(iObj)) {
        if (QMenuBar *bar = qobject_cast<QMenuBar *>(menuHost))
            bar->addMenu(menu);
        else
            static_cast<QMenu *>(menuHost)->addMenu(menu);
    } else {
        // isMenuHost let only menus and actions in, so a non-menu here is an action.
        menuHost->addAction(static_cast<TAction *>(iObj));
    }
    return true;
}

bool TUiLoaderPrivate::packMenuIntoButton(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QMenu *menu = static_cast<QMenu *>(iObj);
    // isMenuButton guarantees the parent is one of these three kinds.
    if (QPushButton *push = qobject_cast<QPushButton *>(iParent))
        push->setMenu(menu);
    else if (QToolButton *tool = qobject_cast<QToolButton *>(iParent))
        tool->setMenu(menu);
    else
        static_cast<TAction *>(iParent)->setMenu(menu);
    return true;
}

bool TUiLoaderPrivate::packIntoLineEdit(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    TLineEdit *edit = static_cast<TLineEdit *>(iParent);
    QWidget *widget = static_cast<QWidget *>(iObj);
    // Only "left", in any case, prepends; any other or missing position appends.
    if (iPack.text("position").toUpper() == QLatin1String("LEFT"))
        edit->prependWidget(widget);
    else
        edit->appendWidget(widget);
    return true;
}

bool TUiLoaderPrivate::packIntoWidget(QObject *iObj, const TUiLoaderPack &iPack, QObject *iParent)
{
    Q_UNUSED(iPack)
    QWidget *parentWidget = static_cast<QWidget *>(iParent);
    if (QWidget *widget = qobject_cast<QWidget *>(iObj)) {
        // A container keeps adding to the box its first child made.
        QBoxLayout *column = qobject_cast<QBoxLayout *>(parentWidget->layout());
        // A widget with no layout gets a zero-margin, zero-spacing column on its first child; a
        // later child finds and reuses it.
        if (!column && !parentWidget->layout()) {
            column = new QVBoxLayout(parentWidget);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
        }
        // A parent whose layout is not a box (a grid, for example) takes no more widgets this way.
        if (!column)
            return false;
        column->addWidget(widget, 1);
        return true;
    }
    QLayout *layoutObj = qobject_cast<QLayout *>(iObj);
    // A layout goes in only as the parent's first and sole layout, and only if nothing else owns
    // it.
    if (!layoutObj || parentWidget->layout() || layoutObj->parent())
        return false;
    parentWidget->setLayout(layoutObj);
    return true;
}

void TUiLoaderPrivate::resolveBuddies()
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QLabel *label = qobject_cast<QLabel *>(it.key());
        // A name that maps to nothing or to a non-widget leaves the label without a buddy.
        QWidget *target = qobject_cast<QWidget *>(nameMap.value(it->labelBuddy));
        if (!label || !target)
            continue;
        label->setBuddy(target);
        if (TUiLoaderField *record = field(target))
            record->attachedWidgets.append(label);
    }
    // The second pass makes an item's own buddy names into attached widgets, which follow it in
    // setState.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        for (const QString &name : qAsConst(it->buddyNames)) {
            if (QWidget *buddy = qobject_cast<QWidget *>(nameMap.value(name)))
                it->attachedWidgets.append(buddy);
        }
        // The names are needed once; clearing them keeps a later pass from attaching twice.
        it->labelBuddy.clear();
        it->buddyNames.clear();
    }
}

void TUiLoaderPrivate::applyTabOrder()
{
    // Stable sort: equal numbers keep creation order. Example: items with tabOrder 2, 1, 1 end up
    // in the order second, third, first.
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const QPair<double, QPointer<QObject>> &iA, const QPair<double, QPointer<QObject>> &iB) {
                         return iA.first < iB.first;
                     });
    // Non-widgets are skipped without breaking the chain: the next widget follows the last widget
    // placed.
    QWidget *previous = nullptr;
    for (const auto &entry : qAsConst(tabOrder)) {
        QWidget *widget = qobject_cast<QWidget *>(entry.second);
        if (!widget)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // The list is used once per build and emptied.
    tabOrder.clear();
}

// ---------------------------------------------------------------- values

void TUiLoaderPrivate::bindGetter(QObject *iObj, const TUiLoaderScriptKey &iGetter)
{
    // getter: false leaves the record without a getter, so getValue gives undefined and
    // getAllValues skips the field.
    TUiLoaderField &record = fields[iObj];
    if (iGetter.function.isCallable()) {
        record.getter = iGetter.function;
        return;
    }
    if (iGetter.isFalse)
        return;
    // Without a key a field is read where the default setter writes it.
    const QString key = iGetter.isString ? iGetter.text : QStringLiteral("value");
    // Example: key "checked" compiles "(function(_this, obj){return obj.get('checked');})", one
    // function shared by every field with that key.
    const QJSValue getter
            = evaluateSnippet(QStringLiteral("(function(_this, obj){return obj.get('%1');})").arg(quoted(key)),
                              QStringLiteral("getter of [%1]").arg(displayName(iObj)));
    if (!getter.isCallable())
        return;
    record.getter = getter;
    // Fields of the attribute interfaces are read natively by getValue; the snippet stays stored
    // so tests of isCallable still pass.
    if (dynamic_cast<TuiAbstract *>(iObj) || dynamic_cast<TUiInterface *>(iObj)) {
        record.nativeGet = true;
        record.nativeGetKey = key;
    }
}

void TUiLoaderPrivate::bindSetter(QObject *iObj, const TUiLoaderScriptKey &iSetter)
{
    TUiLoaderField &record = fields[iObj];
    if (iSetter.function.isCallable()) {
        record.setter = iSetter.function;
        return;
    }
    if (iSetter.isFalse)
        return;
    // An empty string is not a key here: "" and any non-string fall back to "value".
    const QString key = iSetter.isString && !iSetter.text.isEmpty() ? iSetter.text : QStringLiteral("value");
    // Widgets of the attribute interface take one key through setAttr: their
    // set() takes a whole map.
    const QString code = dynamic_cast<TUiInterface *>(iObj)
            ? QStringLiteral("(function(_this,obj,value){obj.setAttr('%1', value);})")
            : QStringLiteral("(function(_this,obj,value){obj.set('%1', value);})");
    // The snippet is compiled in full before any field is written, so a failed compile leaves the
    // field without a setter.
    const QJSValue setter = evaluateSnippet(code.arg(quoted(key)),
                                            QStringLiteral("setter of [%1]").arg(displayName(iObj)));
    if (!setter.isCallable())
        return;
    record.setter = setter;
    // A native setter converts the value once in C++ instead of calling the snippet.
    if (dynamic_cast<TuiAbstract *>(iObj) || dynamic_cast<TUiInterface *>(iObj)) {
        record.nativeSet = true;
        record.nativeSetKey = key;
    }
}

// What the default snippets do, without a script call per field: a form of
// hundreds of fields is read and written through these on every load.
QJSValue TUiLoaderPrivate::readAttribute(QObject *iObj, const QString &iKey) const
{
    QVariant value;
    // Reads a plain variant through get and hands it to the engine as a script value.
    if (TuiAbstract *abstract = dynamic_cast<TuiAbstract *>(iObj))
        value = abstract->get(iKey, QVariant());
    else if (TUiInterface *face = dynamic_cast<TUiInterface *>(iObj))
        value = face->get(QVariant(iKey));
    // getValue checks the engine before it reaches this.
    return engine->toScriptValue(value);
}

void TUiLoaderPrivate::writeAttribute(QObject *iObj, const QString &iKey, const QVariant &iValue)
{
    if (TuiAbstract *abstract = dynamic_cast<TuiAbstract *>(iObj))
        abstract->set(iKey, iValue);
    else if (TUiInterface *face = dynamic_cast<TUiInterface *>(iObj))
        face->setAttr(iKey, iValue);
}

bool TUiLoaderPrivate::isNullForNotNull(QObject *iObj, const QJSValue &iValue)
{
    // The script's own loose comparison: a check box is empty at -1, any
    // other field when it holds nothing (a number 0 is a value). Comparing
    // makes text of an object, so one too deep for that holds something.
    if (!convertible(iValue))
        return false;
    // Loose equality: -1 and "-1" both count as an empty check box.
    if (qobject_cast<TCheckBox *>(iObj))
        return iValue.equals(QJSValue(-1));
    // Example: undefined, null and "" are empty; 0 is not, since a number is never compared with
    // ''; " " is not, since text is compared as text.
    return iValue.isUndefined() || iValue.isNull() || (!iValue.isNumber() && iValue.equals(QJSValue(QString())));
}

void TUiLoaderPrivate::bindCallback(QObject *iObj, const TUiLoaderScriptKey &iCallback)
{
    Q_Q(TUiLoader);
    if (!iObj)
        return;
    if (!iCallback.function.isCallable()) {
        reportCallable(iObj, QStringLiteral("callback"), iCallback);
        return;
    }
    fields[iObj].callback = iCallback.function;
    // Only buttons and actions are connected; any other object keeps the callback without a signal
    // to run it.
    if (QAbstractButton *button = qobject_cast<QAbstractButton *>(iObj))
        QObject::connect(button, SIGNAL(clicked(bool)), q, SLOT(runCallback(bool)));
    else if (TAction *action = qobject_cast<TAction *>(iObj))
        QObject::connect(action, SIGNAL(triggered(bool)), q, SLOT(runCallback(bool)));
}

void TUiLoaderPrivate::bindChangeSignals(QObject *iObj, const QStringList &iSignals)
{
    // Empty names are dropped; with none left the default "value_changed" is used, so the list is
    // never empty.
    QStringList names = iSignals;
    names.removeAll(QString());
    if (names.isEmpty())
        names.append(QStringLiteral("value_changed"));
    fields[iObj].changeSignals = names;
}

void TUiLoaderPrivate::connectItemSignals()
{
    Q_Q(TUiLoader);
    // Both slots are looked up once for the whole pass.
    const QMetaMethod onChange = loaderSlot(q, "onItemChanged(QString,QVariant,QString)");
    const QMetaMethod editing = loaderSlot(q, "onEditingValidate(QString,QVariant,QString)");
    for (const QPointer<QObject> &obj : qAsConst(objects)) {
        if (!obj)
            continue;
        const QMetaMethod signal = widgetSignal(obj);
        if (!signal.isValid())
            continue;
        const TUiLoaderField *record = field(obj);
        if (!record)
            continue;
        // Since changeSignals is never empty, every field that has the shared signal reaches
        // onItemChanged.
        if (!record->changeSignals.isEmpty())
            QObject::connect(obj, signal, q, onChange, Qt::UniqueConnection);
        // Both slots hang off the same signal; onEditingValidate filters by the signal's type
        // text.
        if (!record->validateSignals.isEmpty())
            QObject::connect(obj, signal, q, editing, Qt::UniqueConnection);
    }
}

bool TUiLoaderPrivate::applyInitialValues()
{
    Q_Q(TUiLoader);
    const QPointer<TUiLoader> alive(q);
    const bool wasBlocked = blockChange;
    // Writing initial values would otherwise emit dataChanged as if a user had edited.
    blockChange = true;
    const QList<QPointer<QObject>> created = objects;
    for (const QPointer<QObject> &obj : created) {
        TUiLoaderField *record = field(obj);
        if (!record || record->initialValue.isUndefined())
            continue;
        const QJSValue value = record->initialValue;
        // Cleared before the write, so each initial value is applied once even if the setter
        // rebuilds or re-enters.
        record->initialValue = QJSValue();
        // Validation is held back here too, since setUiValue keeps blockValidate on during the
        // build.
        q->setValue(obj.data(), value);
        if (!alive)
            return false;
    }
    // Restored only on the normal path; a deleted loader has no flag left to restore.
    blockChange = wasBlocked;
    return true;
}

bool TUiLoaderPrivate::runInitCallbacks()
{
    Q_Q(TUiLoader);
    const QPointer<TUiLoader> alive(q);
    const QList<QPointer<QObject>> created = objects;
    for (const QPointer<QObject> &obj : created) {
        TUiLoaderField *record = field(obj);
        if (!record || !record->initCallback.isCallable())
            continue;
        const QJSValue callback = record->initCallback;
        // Cleared before the call, so a callback that triggers this pass again does not run twice.
        record->initCallback = QJSValue();
        // Called with the loader, the field and argv, in creation order.
        call(callback, {wrap(q), wrap(obj), argv}, QStringLiteral("initCallback"), obj);
        if (!alive)
            return false;
    }
    return true;
}

QJSValue TUiLoader::getValue(QObject *iObj)
{
    const TUiLoaderField *record = d->field(iObj);
    // No engine, no record or a field with getter: false gives undefined.
    if (!d->engine || !record || !record->getter.isCallable())
        return QJSValue();
    const TUiLoaderScriptScope scope(d.get());
    // The native path reads the attribute without calling the snippet.
    if (record->nativeGet)
        return d->readAttribute(iObj, record->nativeGetKey);
    return d->call(record->getter, {d->wrap(this), d->wrap(iObj), d->argv}, QStringLiteral("getter"), iObj);
}

QJSValue TUiLoader::getValue(QString iName) { return getValue(d->nameMap.value(iName)); }

void TUiLoader::setValue(QObject *iObj, QJSValue iValue)
{
    TUiLoaderField *record = d->field(iObj);
    // settingValue stops a setter that writes its own field again; blockSetValue is set by
    // validateAll while it runs.
    if (d->blockSetValue || !d->engine || !record || !record->setter.isCallable() || record->settingValue)
        return;
    record->settingValue = true;
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    QPointer<QObject> guard(iObj);
    // Native fields: the value is converted once to a plain variant and written straight through
    // the attribute interface.
    if (record->nativeSet) {
        // The one conversion the widget would make of it, bounded; reading
        // the value runs its getters, which may drop the record.
        const QString key = record->nativeSetKey;
        TError error;
        const QVariant value = TScriptValue::toVariant(iValue, &error);
        if (!alive)
            return;
        // A value that cannot be converted is logged and dropped: neither the write nor the
        // validation runs.
        if (guard && error.isValid()) {
            logError(QStringLiteral("value of [%1] not written: %2").arg(d->displayName(iObj), error.text()));
            if (TUiLoaderField *after = d->field(iObj))
                after->settingValue = false;
            return;
        }
        // Reading the value may have deleted the field; then nothing is written.
        if (guard)
            d->writeAttribute(iObj, key, value);
    } else {
        d->call(record->setter, {d->wrap(this), d->wrap(iObj), iValue, d->argv}, QStringLiteral("setter"), iObj);
    }
    if (!alive)
        return;
    // Every write is validated as EDIT unless validation is held back.
    if (guard && !d->blockValidate) {
        validate(iObj, QStringLiteral("EDIT"));
        if (!alive)
            return;
    }
    // The setter may have deleted the field, and its record with it.
    if (TUiLoaderField *after = d->field(iObj))
        after->settingValue = false;
}

void TUiLoader::setValue(QString iName, QJSValue iValue)
{
    if (d->blockSetValue)
        return;
    // An unknown name is ignored without a log line.
    if (QObject *obj = d->nameMap.value(iName))
        setValue(obj, iValue);
}

bool TUiLoader::loadValues(QJSValue iValues, bool iClearBefore)
{
    if (!d->engine)
        return false;
    // A C++ map handed over as a variant is read as a plain map; a script object is read through
    // its properties.
    const QVariant wrapped = iValues.isVariant() ? iValues.toVariant() : QVariant();
    const bool isMap = wrapped.canConvert<QVariantMap>();
    // Undefined and null are taken as empty values; any other non-object is refused.
    if (!isMap && !(iValues.isObject() && !iValues.isCallable()) && isSet(iValues)) {
        logError(QStringLiteral("values not loaded: [%1] is not an object").arg(boundedText(iValues)));
        return false;
    }
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    // Entries are collected before anything is written: reading them runs getters, which may
    // delete the loader.
    QList<QPair<QString, QJSValue>> entries;
    if (isMap) {
        // The engine walks a variant's lists without a bound of its own.
        TError error;
        const QVariantMap map = TScriptValue::toPlain(wrapped, &error).toMap();
        if (error.isValid()) {
            logError(QStringLiteral("values not loaded: %1").arg(error.text()));
            return false;
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.value().isValid())
                entries.append(qMakePair(it.key(), d->engine->toScriptValue(it.value())));
        }
    } else if (iValues.isObject()) {
        QJSValueIterator it(iValues);
        while (it.hasNext()) {
            it.next();
            const QJSValue value = it.value();
            if (!alive)
                return false;
            // An undefined value means "no value", so that field keeps what it holds.
            if (!value.isUndefined())
                entries.append(qMakePair(it.name(), value));
        }
    }
    // While values are written, dataChanged and validation are both held back.
    d->blockChange = true;
    d->blockValidate = true;
    // With clearing on, every named field is emptied first, apart from native fields that the
    // entries are about to overwrite.
    if (iClearBefore) {
        // A field that its attribute interface's own setter is about to
        // overwrite needs no emptying first: the widget would change twice.
        QSet<QObject *> overwritten;
        for (const auto &entry : qAsConst(entries)) {
            QObject *obj = d->nameMap.value(entry.first);
            const TUiLoaderField *record = d->field(obj);
            if (record && record->nativeSet)
                overwritten.insert(obj);
        }
        if (!d->clearFields(overwritten))
            return false;
    }
    // Names without a field are skipped by setValue.
    for (const auto &entry : qAsConst(entries)) {
        setValue(entry.first, entry.second);
        if (!alive)
            return false;
    }
    d->blockValidate = false;
    // Validation runs once for the whole form with moment LOAD, and its messages are not returned.
    validateAll(QStringLiteral("LOAD"), false, QStringLiteral("All"));
    if (!alive)
        return false;
    d->blockChange = false;
    // Formulas whose trigger list names LOAD run now, with the loader as source, then every state
    // function.
    triggerFormula(this);
    if (!alive)
        return false;
    refreshState();
    if (!alive)
        return false;
    return true;
}

bool TUiLoader::loadValues(QVariant iValues, bool iClearBefore)
{
    if (!d->engine)
        return false;
    // A script's object or array arrives as a QJSValue inside the variant.
    if (iValues.userType() == qMetaTypeId<QJSValue>())
        return loadValues(iValues.value<QJSValue>(), iClearBefore);
    // A host's own values: the engine walks their lists without a bound.
    TError error;
    // A host's variant is made plain with bounds first; a script value wrapped in the variant
    // takes the path above instead.
    const QVariant plain = TScriptValue::toPlain(iValues, &error);
    if (error.isValid()) {
        logError(QStringLiteral("values not loaded: %1").arg(error.text()));
        return false;
    }
    // The plain result is handed back in as a script value and loaded like any other.
    return loadValues(d->engine->toScriptValue(plain), iClearBefore);
}

void TUiLoader::clearValues() { d->clearFields(QSet<QObject *>()); }

bool TUiLoaderPrivate::clearFields(const QSet<QObject *> &iOverwritten)
{
    Q_Q(TUiLoader);
    // Setters are scripts: any of them may delete fields further on.
    const TUiLoaderScriptScope scope(this);
    // A snapshot: clearing runs setters, which may delete other fields or rebuild the form.
    const QList<QPointer<QObject>> named = nameMap.values();
    const QPointer<TUiLoader> alive(q);
    for (const QPointer<QObject> &obj : named) {
        // Emptying a choice field sends its change event to whoever listens.
        if (!alive)
            return false;
        if (!obj)
            continue;
        // Choice widgets are emptied through their own calls; any other field gets null through
        // its setter.
        if (TRadioBox *radio = qobject_cast<TRadioBox *>(obj))
            radio->clearValue();
        else if (TMultiComboBox *multi = qobject_cast<TMultiComboBox *>(obj))
            multi->setCurrentNames(QStringList());
        else if (TChips *chips = qobject_cast<TChips *>(obj))
            chips->setChips(QStringList());
        else if (!iOverwritten.contains(obj))
            q->setValue(obj.data(), QJSValue(QJSValue::NullValue));
    }
    // False means the loader was deleted while clearing.
    return !alive.isNull();
}

QJSValue TUiLoader::getAllValues(bool iIncludeInvisible)
{
    if (!d->engine)
        return QJSValue();
    QJSValue values = d->engine->newObject();
    // Getters are scripts: any of them may delete fields further on.
    QList<QPair<QString, QPointer<QObject>>> fields;
    // Names and guarded objects are copied first, since getters may delete fields or change
    // nameMap.
    for (auto it = d->nameMap.cbegin(); it != d->nameMap.cend(); ++it)
        fields.append(qMakePair(it.key(), it.value()));
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    for (const auto &field : qAsConst(fields)) {
        QObject *obj = field.second;
        const TUiLoaderField *record = d->field(obj);
        if (!record || !record->getter.isCallable())
            continue;
        // Fields hidden by setState are left out unless asked for; a field with getter: false is
        // skipped above.
        if (!iIncludeInvisible && obj->property("STATE").toString() == QLatin1String("HIDE"))
            continue;
        // Each value goes through getValue, so a native getter costs no script call.
        const QJSValue value = getValue(obj);
        if (!alive)
            return values;
        // A setter that a script put on Object.prototype runs here too.
        values.setProperty(field.first, value);
        if (!alive)
            return values;
    }
    return values;
}

QJSValue TUiLoader::getUserData(QObject *iObj)
{
    const TUiLoaderField *record = d->field(iObj);
    // No record gives undefined, whether the object is unknown or the item gave no data.
    return record ? record->userData : QJSValue();
}

QJSValue TUiLoader::getUserData(QString iName) { return getUserData(d->nameMap.value(iName)); }

QString TUiLoader::getTitle(QObject *iObj)
{
    const TUiLoaderField *record = d->field(iObj);
    if (!record)
        return QString();
    // A copy: the text of an object is script, which may drop the record.
    const QJSValue title = record->title;
    const TUiLoaderScriptScope scope(d.get());
    // The title is converted under a script scope, since an object title runs toString.
    return textOf(title);
}

QString TUiLoader::getTitle(QString iName) { return getTitle(d->nameMap.value(iName)); }

void TUiLoader::runCallback(bool iChecked)
{
    // sender() is the clicked button or the triggered action bound by bindCallback.
    QObject *source = sender();
    const TUiLoaderField *record = d->field(source);
    if (!record || !record->callback.isCallable())
        return;
    const QJSValue callback = record->callback;
    const TUiLoaderScriptScope scope(d.get());
    // The callback gets the loader, the source, the checked flag and argv.
    d->call(callback, {d->wrap(this), d->wrap(source), iChecked, d->argv}, QStringLiteral("callback"), source);
}

void TUiLoader::onItemChanged(QString iType, QVariant iValue, QString iUid)
{
    Q_UNUSED(iType)
    Q_UNUSED(iValue)
    Q_UNUSED(iUid)
    if (d->blockChange)
        return;
    // A listener may rebuild the form while the sender is still in its event.
    const TUiLoaderScriptScope scope(d.get());
    // The signal's arguments are ignored: only the fact of a change reaches dataChanged.
    Q_EMIT dataChanged();
}

// ---------------------------------------------------------------- validation, formulas, state

void TUiLoaderPrivate::bindValidator(QObject *iObj, const TUiLoaderScriptKey &iValidate, const QStringList &iSignals)
{
    QStringList names = iSignals;
    names.removeAll(QString());
    // Default is "editing_finished", so a field validates when its shared signal reports that
    // type.
    if (names.isEmpty())
        names.append(QStringLiteral("editing_finished"));
    TUiLoaderField &record = fields[iObj];
    record.validateSignals = names;

    // Without a validate key the signal names are still stored, but no validator is set.
    if (!iValidate.given)
        return;
    // A function is used as given; the string NOTNULL, in any case, selects the built-in test.
    if (iValidate.function.isCallable()) {
        record.validator = iValidate.function;
    } else if (iValidate.isString && iValidate.text.toUpper() == QLatin1String("NOTNULL")) {
        // A check box is empty when neither checked nor unchecked; any other
        // field when it holds nothing (a number 0 is a value).
        const QString code = qobject_cast<TCheckBox *>(iObj)
                ? QStringLiteral("(function(_this,obj,val,title){if(val == -1){return [title + '%1', 'ERROR', "
                                 "''];}else{return '';}})")
                : QStringLiteral("(function(_this,obj,val,title){if(val === undefined || val === null || "
                                 "(val == '' && typeof val !== 'number')){return [title + '%1', 'ERROR', "
                                 "''];}else{return '';}})");
        // The message is translated and quoted into the snippet; the snippet keeps the validator
        // callable for tests of isCallable, while validate runs isNullForNotNull instead.
        const QJSValue validator = evaluateSnippet(code.arg(quoted(TUiLoader::tr(" can not be null!"))),
                                                   QStringLiteral("NOTNULL validator of [%1]").arg(displayName(iObj)));
        if (!validator.isCallable())
            return;
        record.validator = validator;
        // Marks the validator as the built-in one, so validate skips the script call.
        record.builtinValidator = true;
    } else {
        logError(QStringLiteral("[validate] of [%1] is neither a function nor NOTNULL and is ignored: %2")
                         .arg(displayName(iObj), iValidate.text));
        return;
    }
    // The widget's sheet before any validation, restored by validate when a state changes without
    // a sheet of its own.
    if (iObj->isWidgetType())
        iObj->setProperty("ORG_STYLESHEET", iObj->property("styleSheet"));
}

void TUiLoaderPrivate::bindFormula(QObject *iObj, const TUiLoaderScriptKey &iFormula)
{
    // Only a function is kept; any other given value is reported and dropped.
    if (iFormula.function.isCallable())
        fields[iObj].formula = iFormula.function;
    else
        reportCallable(iObj, QStringLiteral("formula"), iFormula);
}

void TUiLoaderPrivate::bindStateFunction(QObject *iObj, const TUiLoaderScriptKey &iState)
{
    // A state function returns a state text that refreshState hands to setState.
    if (iState.function.isCallable())
        fields[iObj].stateFunction = iState.function;
    else
        reportCallable(iObj, QStringLiteral("state"), iState);
}

void TUiLoaderPrivate::resolveFormulaTriggers()
{
    for (const QPointer<QObject> &obj : qAsConst(objects)) {
        TUiLoaderField *record = field(obj);
        // Fields without trigger names, or whose names were already resolved, are skipped.
        if (!record || record->formulaTriggerNames.isEmpty())
            continue;
        const QStringList names = record->formulaTriggerNames;
        record->formulaTriggerNames.clear();
        for (const QString &name : names) {
            // The name "LOAD" makes the field's formula run on every loadValues.
            if (name == QLatin1String("LOAD")) {
                loadTriggerTargets.append(obj);
            } else if (TUiLoaderField *source = field(nameMap.value(name))) {
                // Example: total with formulaTrigger ['price', 'qty'] joins the trigger targets of
                // both; a name with no field is dropped.
                source->triggerTargets.append(obj);
            }
        }
    }
}

QVariantMap TUiLoader::validate(QObject *iObj, QString iMoment)
{
    QVariantMap result;
    TUiLoaderField *record = d->field(iObj);
    // validating stops a validator that validates its own field again.
    if (d->blockValidate || !d->engine || !record || !record->validator.isCallable() || record->validating)
        return result;
    // Every return path below clears this flag through done, or leaves it on a record that is
    // already gone.
    record->validating = true;
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    QPointer<QObject> guard(iObj);
    const QJSValue validator = record->validator;
    const bool builtin = record->builtinValidator;
    // Scripts run from here on: the record is looked up again afterwards.
    const auto done = [this, iObj]() {
        if (TUiLoaderField *after = d->field(iObj))
            after->validating = false;
    };
    // Whether the form and the field are still there after a step that can run script.
    const auto lost = [&]() {
        if (!alive)
            return true;
        if (!guard)
            done();
        return !guard;
    };
    // The title is read first, since the built-in message and the validator argument both use it.
    const QString title = getTitle(iObj);
    if (lost())
        return result;
    // The value comes from the field's getter, which may run script.
    const QJSValue value = getValue(iObj);
    if (lost())
        return result;
    QJSValue answer;
    bool empty = false;
    // The built-in check needs no validator call; a non-empty result leads to the fixed message
    // below.
    if (builtin) {
        // NOTNULL is ours: its test runs here instead of as a script call
        // for every field of every pass.
        empty = d->isNullForNotNull(iObj, value);
    } else {
        // Copying argv runs the accessors a script put on it, and setting a
        // name runs any setter put on Object.prototype: only locals until
        // the guards are looked at again.
        QJSValue argument = d->engine->newObject();
        const QJSValue object = d->wrap(iObj);
        const QJSValue argv = d->argv;
        argument.setProperty(QStringLiteral("object"), object);
        argument.setProperty(QStringLiteral("title"), title);
        argument.setProperty(QStringLiteral("value"), value);
        argument.setProperty(QStringLiteral("moment"), iMoment);
        // argv's entries are set after the fixed keys, so an argv entry named "value" or "title"
        // replaces them in the argument.
        if (argv.isObject()) {
            QJSValueIterator it(argv);
            while (it.hasNext()) {
                it.next();
                argument.setProperty(it.name(), it.value());
            }
        }
        if (lost())
            return result;
        // The validator receives the loader and the argument object.
        answer = d->call(validator, {d->wrap(this), argument}, QStringLiteral("validator"), iObj);
    }
    if (lost())
        return result;

    // Reading the answer runs script too (getters, toString).
    QString message;
    QString state;
    QString sheet;
    // Example: ['Too big', 'warning'] gives message 'Too big' and state WARNING; ['Bad'] gives
    // ERROR; 'Bad' gives ERROR; '' or any other answer gives no state.
    if (empty) {
        message = title + tr(" can not be null!");
        state = QStringLiteral("ERROR");
    } else if (answer.isError()) {
        message = boundedText(answer);
        state = QStringLiteral("ERROR");
    } else if (answer.isArray()) {
        // Array answers are read as message, state and style sheet, each by bounded text.
        message = textOf(answer.property(0));
        state = textOf(answer.property(1));
        sheet = textOf(answer.property(2));
        if (state.isEmpty() && !message.isEmpty())
            state = QStringLiteral("ERROR");
    } else if (answer.isString() && !answer.toString().isEmpty()) {
        message = answer.toString();
        state = QStringLiteral("ERROR");
    }
    if (lost())
        return result;
    // State names are upper-cased, so 'warning' and 'WARNING' select the same style.
    state = state.toUpper();
    if (QWidget *widget = qobject_cast<QWidget *>(iObj)) {
        // Qt opens what the sheet's url()s name as the field is restyled.
        if (!sheet.isEmpty())
            sheet = TImageBudget::vetStyleSheet(
                    sheet, QStringLiteral("TUiLoader: the style sheet a validator gives %1").arg(d->displayName(iObj)));
        // The tool tip always shows the latest message; an empty message clears it.
        if (widget->toolTip() != message)
            widget->setToolTip(message);
        // Restyling is the dear part of a validation: the style is touched
        // only when the state changes (the first validation always sets it),
        // or when the validator names a style sheet of its own.
        const QVariant previous = widget->property("SS_VALIDATEION_STATE");
        // A widget validated for the first time has no state property, which counts as a change.
        const bool stateChanged = !previous.isValid() || previous.toString() != state;
        if (stateChanged || !sheet.isEmpty()) {
            if (sheet.isEmpty())
                sheet = widget->property("ORG_STYLESHEET").toString();
            if (sheet.isEmpty())
                sheet = QStringLiteral(".Q{}");
            widget->setProperty("SS_VALIDATEION_STATE", state);
            // A new sheet restyles the widget; the same sheet with a new state needs an explicit
            // unpolish and polish.
            if (widget->styleSheet() != sheet) {
                widget->setStyleSheet(sheet);
            } else if (stateChanged) {
                // The state property is a style selector: the style must look again.
                widget->style()->unpolish(widget);
                widget->style()->polish(widget);
            }
        }
    }
    // A valid field gives an empty map, which validateAll skips.
    if (!state.isEmpty()) {
        result.insert(QStringLiteral("type"), state);
        result.insert(QStringLiteral("message"), message);
        result.insert(QStringLiteral("name"), iObj->objectName());
        result.insert(QStringLiteral("title"), title);
    }
    done();
    return result;
}

QVariantList TUiLoader::validateAll(QString iMoment, bool iBlockSetValue, QString iReturnErrorType)
{
    QVariantList results;
    // Held for the whole pass, so setters do not write while validators read; restored only if the
    // loader survives.
    const bool wasBlocked = d->blockSetValue;
    d->blockSetValue = iBlockSetValue;
    // "ALL" keeps every message; any other type keeps only messages of that type, compared in
    // upper case.
    const QString wanted = iReturnErrorType.toUpper();
    const QList<QPointer<QObject>> created = d->objects;
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    for (const QPointer<QObject> &obj : created) {
        const TUiLoaderField *record = d->field(obj);
        if (!record || !record->validator.isCallable())
            continue;
        const QVariantMap message = validate(obj, iMoment);
        if (!alive)
            return results;
        if (message.isEmpty())
            continue;
        // Example: "error" keeps messages typed ERROR and drops WARNING ones.
        if (wanted == QLatin1String("ALL") || message.value(QStringLiteral("type")).toString().toUpper() == wanted)
            results.append(message);
    }
    d->blockSetValue = wasBlocked;
    return results;
}

void TUiLoader::onEditingValidate(QString iType, QVariant iValue, QString iUid)
{
    Q_UNUSED(iValue)
    Q_UNUSED(iUid)
    // sender() walks every connection into the loader: not for the events
    // of a load, while validation is held back anyway.
    if (d->blockValidate)
        return;
    QObject *source = sender();
    const TUiLoaderField *record = d->field(source);
    // The shared signal's type text must be one of the field's validate signals.
    if (!record || !record->validateSignals.contains(iType))
        return;
    const TUiLoaderScriptScope scope(d.get());
    // An editing event validates with moment EDIT.
    validate(source, QStringLiteral("EDIT"));
}

void TUiLoader::triggerFormula(QObject *iObj)
{
    if (d->blockChange || !d->engine)
        return;
    // Called without an object, the sender is the source, as when the function runs as a slot.
    QObject *source = iObj ? iObj : sender();
    if (!source)
        return;
    // Formulas run in the creation order of their fields.
    QList<QPointer<QObject>> guarded;
    // The loader as source stands for LOAD: its targets are the formulas whose trigger lists name
    // LOAD.
    if (source == this) {
        guarded = d->loadTriggerTargets;
    } else if (const TUiLoaderField *record = d->field(source)) {
        guarded = record->triggerTargets;
    }
    const QPointer<TUiLoader> alive(this);
    const TUiLoaderScriptScope scope(d.get());
    for (const QPointer<QObject> &target : qAsConst(guarded)) {
        TUiLoaderField *record = d->field(target);
        if (!record || !record->formula.isCallable())
            continue;
        // A field still being computed or written further up this chain
        // means the fields trigger each other.
        if (record->computingFormula || record->settingValue) {
            // A target already computing, or being written further up the call chain, means a
            // trigger cycle; it is skipped for this pass.
            logError(QStringLiteral("formula of [%1] not run: its fields trigger each other in a cycle")
                             .arg(d->displayName(target)));
            continue;
        }
        // Marked before the call, so a formula that triggers itself through the fields is caught
        // above.
        record->computingFormula = true;
        const QJSValue formula = record->formula;
        const QJSValue result
                = d->call(formula, {d->wrap(this), d->wrap(target), d->argv}, QStringLiteral("formula"), target);
        if (!alive)
            return;
        // A formula that throws leaves its field as it was.
        if (target && !result.isError()) {
            // The formula's result is written through the field's setter, which also validates it.
            setValue(target.data(), result);
            if (!alive)
                return;
        }
        if (TUiLoaderField *after = d->field(target))
            after->computingFormula = false;
    }
}

void TUiLoader::refreshState()
{
    if (d->blockChange || !d->engine)
        return;
    const QList<QPointer<QObject>> created = d->objects;
    const TUiLoaderScriptScope scope(d.get());
    const QPointer<TUiLoader> alive(this);
    for (const QPointer<QObject> &obj : created) {
        const TUiLoaderField *record = d->field(obj);
        if (!record || !record->stateFunction.isCallable())
            continue;
        const QJSValue function = record->stateFunction;
        // Each state function gets the loader, the field and argv, in creation order.
        const QJSValue state
                = d->call(function, {d->wrap(this), d->wrap(obj), d->argv}, QStringLiteral("state function"), obj);
        if (!alive)
            return;
        // A state function that throws leaves its field's state as it was.
        if (state.isError())
            continue;
        // The text of an object is script as well.
        const QString text = textOf(state);
        if (!alive)
            return;
        // The field may have been deleted by its own state function.
        if (obj)
            setState(obj.data(), text);
    }
}

void TUiLoader::setState(QObject *iObj, QString iState)
{
    if (!iObj)
        return;
    // The upper-cased state is kept in STATE, which getAllValues reads to leave out hidden fields.
    const QString state = iState.toUpper();
    iObj->setProperty("STATE", state);
    // Example: "hide" hides and disables; "disable" keeps visible and disables; any other text, ""
    // included, shows and enables.
    const bool visible = state != QLatin1String("HIDE");
    const bool enabled = visible && state != QLatin1String("DISABLE");
    const auto apply = [visible, enabled](QObject *iTarget) {
        if (QWidget *widget = qobject_cast<QWidget *>(iTarget)) {
            // A field that was never placed stays off screen instead of
            // popping up as a window of its own.
            if (!visible || !widget->isWindow())
                widget->setVisible(visible);
            // Enabling is applied even to a window that stays hidden.
            widget->setEnabled(enabled);
        } else if (QAction *action = qobject_cast<TAction *>(iTarget)) {
            action->setVisible(visible);
            action->setEnabled(enabled);
        }
    };
    apply(iObj);
    const TUiLoaderField *record = d->field(iObj);
    // A copy of the attached list: applying visibility may run widget code that changes the
    // record.
    const QList<QPointer<QObject>> attached = record ? record->attachedWidgets : QList<QPointer<QObject>>();
    for (const QPointer<QObject> &widget : attached) {
        if (widget && widget->isWidgetType())
            apply(widget);
    }
}

void TUiLoader::setState(QString iName, QString iState)
{
    if (QObject *obj = d->nameMap.value(iName))
        setState(obj, iState);
}

void TUiLoader::setBgColor(QString iName, QString iColor)
{
    // Only named widgets can be coloured; an action or unknown name is ignored.
    QWidget *widget = qobject_cast<QWidget *>(d->nameMap.value(iName));
    if (!widget)
        return;
    widget->setStyleSheet(iColor.isEmpty() ? QStringLiteral(".Q{}")
                                           : QStringLiteral(".%1{background:%2}")
                                                     .arg(QString::fromLatin1(widget->metaObject()->className()),
                                                          iColor));
}

void TUiLoader::setFgColor(QString iName, QString iColor)
{
    QWidget *widget = qobject_cast<QWidget *>(d->nameMap.value(iName));
    if (!widget)
        return;
    // Same rule as the background, for the text colour; a later setBgColor replaces this sheet.
    widget->setStyleSheet(iColor.isEmpty() ? QStringLiteral(".Q{}")
                                           : QStringLiteral(".%1{color:%2}")
                                                     .arg(QString::fromLatin1(widget->metaObject()->className()),
                                                          iColor));
}
