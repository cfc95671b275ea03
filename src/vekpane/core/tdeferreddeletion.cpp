#include "tdeferreddeletion_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadStorage>
#include <QVector>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4executablecompilationunit_p.h>
#include <QtQml/private/qv4function_p.h>
#include <QtQml/private/qv4qobjectwrapper_p.h>
#include <QtQml/private/qv4stackframe_p.h>

#include <algorithm>

namespace {

class TDeferredDeletionWatcher;

// Carries one object's deletion: its deferred deletion is Qt's, with Qt's
// rule of when it may run, and nothing else is ever pending for it, so
// posting it never makes Qt look through the queue.
class TDeferredDeletionCarrier : public QObject
{
public:
    TDeferredDeletionCarrier(TDeferredDeletionWatcher *iWatcher, QObject *iObj, quint64 iSerial);

protected:
    bool event(QEvent *iEvent) override;

private:
    const QPointer<TDeferredDeletionWatcher> watcher;
    QObject *const object;
    const quint64 serial;
};

// One per thread: it deletes the objects of its thread that were retired
// there, and in the main thread it watches every deferred deletion.
class TDeferredDeletionWatcher : public QObject
{
    Q_OBJECT
public:
    TDeferredDeletionWatcher();

    void watch(QJSEngine *iEngine);
    void add(QObject *iObj, QJSEngine *iEngine);
    // The carrier of iObj's deletion has come.
    void deliver(QObject *iObj, quint64 iSerial);

protected:
    bool eventFilter(QObject *iWatched, QEvent *iEvent) override;

private:
    // A script function under way when the deletion was asked for, and the
    // instruction it was suspended at, a call it made.
    struct Call
    {
        const QV4::CppStackFrame *frame = nullptr;
        const QV4::Function *function = nullptr;
        int instruction = 0;
        // That call is the next function's, made by the script itself: its
        // arguments are this function's registers.
        bool direct = false;
    };

    struct Entry
    {
        QPointer<QObject> object;
        // Which carrier or hold is this entry's own.
        quint64 serial = 0;
        // Qt's level of the deletion as asked for: the event loops running
        // plus the events being delivered then.
        int level = 0;
        // Its deletion came while a call might use it and was kept back;
        // the dispatcher's next turn looks again.
        bool held = false;
        // Somebody else's deferred deletion (a host's deleteLater(),
        // destroy()), which Qt's rule had let go: it waits only for the
        // calls inside it.
        bool foreign = false;
        // Asked for outside any event loop and event, by a script whose
        // outermost function is a program run from the host: its functions
        // then under way, outermost first.
        QPointer<QJSEngine> engine;
        QVector<Call> calls;
    };

    // What the engines' stacks hold at one moment.
    struct Stacks
    {
        bool scriptRuns = false;
        // Every object a value on a stack refers to, and all their
        // ancestors: deleting any of them deletes what a call holds.
        QSet<const QObject *> held;
    };

    // Qt's level at this point: the event loops running plus the events
    // being delivered, iOwnEvents of them the deletion itself.
    int level(int iOwnEvents) const;
    // The level Qt notes for a deletion asked for now.
    int postedLevel() const;
    bool scriptRuns() const;
    // Whether a value on the engines' stacks refers to iObj or to anything below it.
    bool onEngineStacks(const QObject *iObj) const;
    Stacks stacks() const;
    bool callsReturned(const Entry &iEntry) const;
    bool mayGo(const Entry &iEntry, int iLevel, const Stacks *iStacks) const;
    // The engines that wrap iObj or anything below it join the watched ones.
    void discover(QObject *iObj);
    void post(QObject *iObj, quint64 iSerial);
    void hold(Entry &ioEntry, QObject *iObj);
    void handBack();
    // A cheap summary of where every watched engine stands: the same while
    // no call has started or returned and no loop has started or ended.
    QVector<quintptr> signature() const;

    QHash<QObject *, Entry> entries;
    // The objects held back, and the serial of their hold.
    QVector<QPair<QObject *, quint64>> heldObjects;
    QVector<QPointer<QJSEngine>> engines;
    quint64 serials = 0;
    // Set when an object was held since the dispatcher last looked.
    bool heldSinceLastLook = false;
    QVector<quintptr> lastLook;
    // Every deferred deletion of the thread passes the filter: the main
    // thread's, on the application.
    bool filtersAll = false;
    QMetaObject::Connection awake;
    QMetaObject::Connection aboutToBlock;
};

TDeferredDeletionCarrier::TDeferredDeletionCarrier(TDeferredDeletionWatcher *iWatcher, QObject *iObj, quint64 iSerial)
    : watcher(iWatcher)
    , object(iObj)
    , serial(iSerial)
{}

bool TDeferredDeletionCarrier::event(QEvent *iEvent)
{
    if (iEvent->type() == QEvent::DeferredDelete && watcher)
        watcher->deliver(object, serial);
    return QObject::event(iEvent);
}

TDeferredDeletionWatcher::TDeferredDeletionWatcher()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread()) {
        app->installEventFilter(this);
        filtersAll = true;
    }
}

int TDeferredDeletionWatcher::level(int iOwnEvents) const
{
    const QThreadData *data = QObjectPrivate::get(this)->threadData.loadRelaxed();
    return data ? data->loopLevel + data->scopeLevel - iOwnEvents : 0;
}

int TDeferredDeletionWatcher::postedLevel() const
{
    const QThreadData *data = QObjectPrivate::get(this)->threadData.loadRelaxed();
    if (!data)
        return 0;
    // Inside a loop but outside any event counts as inside one.
    return data->loopLevel + (data->scopeLevel == 0 && data->loopLevel != 0 ? 1 : data->scopeLevel);
}

// Where the engine's value stack ends while nothing runs: above the values
// the engine keeps there for its whole life, its built-in objects, strings
// and symbols, the last it puts there when it is made.
const QV4::Value *restingTop(const QV4::ExecutionEngine *iV4)
{
    return iV4->jsSymbols + QV4::ExecutionEngine::NJSSymbols;
}

bool runs(const QV4::ExecutionEngine *iV4)
{
    // A bound function or a proxy's trap runs in no script frame of its
    // own; the values it works on lie on the engine's stack all the same.
    return iV4 && (iV4->currentStackFrame || iV4->jsStackTop > restingTop(iV4));
}

// The object a value on the stack refers to: a wrapper's, or a method's.
const QObject *objectOf(const QV4::Value &iValue)
{
    if (const QV4::QObjectWrapper *wrapper = iValue.as<QV4::QObjectWrapper>())
        return wrapper->object();
    if (const QV4::QObjectMethod *method = iValue.as<QV4::QObjectMethod>())
        return method->object();
    return nullptr;
}

bool TDeferredDeletionWatcher::scriptRuns() const
{
    return std::any_of(engines.cbegin(), engines.cend(),
                       [](const QPointer<QJSEngine> &iEngine) { return iEngine && runs(iEngine->handle()); });
}

bool TDeferredDeletionWatcher::onEngineStacks(const QObject *iObj) const
{
    // Every call under way keeps its callee, "this" and arguments in values
    // on the stack, which holds nothing else but valid values (the
    // collector marks it whole). Deleting the object deletes everything
    // below it: a value counts when iObj is its object or an ancestor of it.
    const auto holds = [iObj](const QV4::Value &iValue) {
        for (const QObject *object = objectOf(iValue); object; object = object->parent()) {
            if (object == iObj)
                return true;
        }
        return false;
    };
    for (const QPointer<QJSEngine> &engine : engines) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (runs(v4) && std::any_of(restingTop(v4), static_cast<const QV4::Value *>(v4->jsStackTop), holds))
            return true;
    }
    return false;
}

TDeferredDeletionWatcher::Stacks TDeferredDeletionWatcher::stacks() const
{
    Stacks result;
    for (const QPointer<QJSEngine> &engine : engines) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (!runs(v4))
            continue;
        result.scriptRuns = true;
        for (const QV4::Value *value = restingTop(v4); value < v4->jsStackTop; ++value) {
            // Ancestors already seen have theirs in the set too.
            for (const QObject *object = objectOf(*value); object && !result.held.contains(object);
                 object = object->parent())
                result.held.insert(object);
        }
    }
    return result;
}

// A program the host runs: below it is the host, which holds nothing the
// script retires, not a call of the script.
bool isProgram(const QV4::Function *iFunction)
{
    const QV4::ExecutableCompilationUnit *unit = iFunction ? iFunction->executableCompilationUnit() : nullptr;
    return unit && unit->unitData() && unit->runtimeFunctions.value(unit->unitData()->indexOfRootFunction) == iFunction;
}

QVector<const QV4::CppStackFrame *> framesOf(const QV4::ExecutionEngine *iV4)
{
    QVector<const QV4::CppStackFrame *> frames;
    for (const QV4::CppStackFrame *frame = iV4 ? iV4->currentStackFrame : nullptr; frame; frame = frame->parent)
        frames.prepend(frame);
    return frames;
}

bool TDeferredDeletionWatcher::callsReturned(const Entry &iEntry) const
{
    if (iEntry.calls.isEmpty() || !iEntry.engine)
        return false;
    for (const QPointer<QJSEngine> &engine : engines) {
        if (engine != iEntry.engine && engine && runs(engine->handle()))
            return false;
    }
    // A native call holds what it took until it returns, and the function
    // that made it stays at that call meanwhile. Once a function of the
    // chain then under way is at another instruction, or gone, with each
    // below it at its call still and that call a direct one to the next
    // function (no native call between them), the calls it and the
    // functions above it made have returned. A frame at the same place
    // running the same function counts as the same one: that only holds the
    // object longer.
    const QVector<const QV4::CppStackFrame *> now = framesOf(iEntry.engine->handle());
    for (int i = 0; i < iEntry.calls.size(); ++i) {
        const Call &call = iEntry.calls.at(i);
        if (i >= now.size() || now.at(i) != call.frame || now.at(i)->v4Function != call.function
            || now.at(i)->instructionPointer != call.instruction)
            return true;
        if (!call.direct)
            return false;
    }
    return false;
}

bool TDeferredDeletionWatcher::mayGo(const Entry &iEntry, int iLevel, const Stacks *iStacks) const
{
    if (!(iStacks ? iStacks->scriptRuns : scriptRuns()))
        return true;
    const bool onStacks = iStacks ? iStacks->held.contains(iEntry.object.data()) : onEngineStacks(iEntry.object);
    // Somebody else's deletion, which Qt's rule had let go: only the calls
    // inside the object keep it.
    if (iEntry.foreign)
        return !onStacks;
    // Qt's own rule holds (the event or loop that asked for the deletion has
    // returned): the calls of the script still under way were suspended in
    // this loop, or below it, before that event began. One that took the
    // object keeps it on the stack. Where Qt would run the deletion in a
    // loop that started later (asked for outside any loop, or flushed by
    // hand at its own level), that loop may run inside one of the calls
    // under way then, which may hold the object where the stack does not
    // show it (inside a list or map it is converting): it waits until those
    // calls have returned, or for the script to end.
    // A script run outside any event loop keeps its program under way
    // while it waits in tui.exec(): there it is enough that the calls under
    // way then have returned.
    return (iLevel < iEntry.level || callsReturned(iEntry)) && !onStacks;
}

void TDeferredDeletionWatcher::watch(QJSEngine *iEngine)
{
    if (!iEngine || engines.contains(iEngine))
        return;
    // Engines come and go seldom: the list is swept as one joins.
    engines.removeAll(QPointer<QJSEngine>());
    engines.append(iEngine);
}

void TDeferredDeletionWatcher::discover(QObject *iObj)
{
    // The engine that first wrapped an object keeps its wrapper with the
    // object (others keep theirs to themselves and are watched when given).
    QVector<QObject *> all {iObj};
    for (int i = 0; i < all.size(); ++i) {
        QObject *object = all.at(i);
        const QQmlData *data = QQmlData::get(object);
        const QV4::ExecutionEngine *v4 = data ? data->jsWrapper.engine() : nullptr;
        if (v4)
            watch(v4->jsEngine());
        const QObjectList &children = object->children();
        for (QObject *child : children)
            all.append(child);
    }
}

void TDeferredDeletionWatcher::post(QObject *iObj, quint64 iSerial)
{
    // No parent: the carrier leaves no list behind that grows with the
    // deletions under way.
    (new TDeferredDeletionCarrier(this, iObj, iSerial))->deleteLater();
}

void TDeferredDeletionWatcher::hold(Entry &ioEntry, QObject *iObj)
{
    ioEntry.held = true;
    ioEntry.serial = ++serials;
    heldObjects.append({iObj, ioEntry.serial});
    heldSinceLastLook = true;
    if (!awake) {
        // Not a timer: nothing is posted while the script runs. The loop that
        // comes back once the calls have returned looks again.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
            awake = connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TDeferredDeletionWatcher::handBack,
                            Qt::DirectConnection);
            aboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                   &TDeferredDeletionWatcher::handBack, Qt::DirectConnection);
        }
    }
}

void TDeferredDeletionWatcher::add(QObject *iObj, QJSEngine *iEngine)
{
    watch(iEngine);
    const int now = postedLevel();
    auto it = entries.find(iObj);
    if (it != entries.end() && it->object == iObj) {
        // Asked again: the earlier context still counts, and the calls
        // under way then are not known to be those under way now. Its
        // carrier is on its way, or the dispatcher looks again.
        it->level = it->foreign ? now : std::min(it->level, now);
        it->foreign = false;
        it->calls.clear();
        heldSinceLastLook = true;
        return;
    }
    if (it != entries.end())
        entries.erase(it);
    Entry entry;
    entry.object = iObj;
    entry.level = now;
    entry.serial = ++serials;
    const QVector<const QV4::CppStackFrame *> frames = framesOf(iEngine ? iEngine->handle() : nullptr);
    if (now == 0 && !frames.isEmpty() && isProgram(frames.first()->v4Function)) {
        entry.engine = iEngine;
        for (int i = 0; i < frames.size(); ++i) {
            const QV4::CppStackFrame *frame = frames.at(i);
            const auto *registers = reinterpret_cast<const QV4::Value *>(frame->jsFrame);
            const QV4::Value *arguments = i + 1 < frames.size() ? frames.at(i + 1)->originalArguments : nullptr;
            const bool direct
                    = arguments && arguments >= registers && arguments < registers + frame->requiredJSStackFrameSize();
            entry.calls.append({frame, frame->v4Function, frame->instructionPointer, direct});
        }
    }
    const quint64 serial = entry.serial;
    entries.insert(iObj, entry);
    // Others' deferred deletions of it wait for its own; in the main thread
    // the filter on the application sees them.
    if (!filtersAll)
        iObj->installEventFilter(this);
    post(iObj, serial);
}

void TDeferredDeletionWatcher::deliver(QObject *iObj, quint64 iSerial)
{
    const auto it = entries.find(iObj);
    if (it == entries.end() || it->serial != iSerial || it->held)
        return;
    if (!it->object) {
        entries.erase(it);
        return;
    }
    if (mayGo(*it, level(1), nullptr)) {
        entries.erase(it);
        // As Qt deletes an object in its own deferred deletion.
        delete iObj;
        return;
    }
    hold(*it, iObj);
}

bool TDeferredDeletionWatcher::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iEvent->type() != QEvent::DeferredDelete || dynamic_cast<TDeferredDeletionCarrier *>(iWatched))
        return false;
    const auto it = entries.find(iWatched);
    if (it != entries.end() && it->object == iWatched) {
        // Its deletion is under way here already; it goes with that.
        QObjectPrivate::get(iWatched)->deleteLaterCalled = false;
        return true;
    }
    if (it != entries.end())
        entries.erase(it);
    // Somebody else's: Qt's rule lets it go now. It waits while a call may
    // be inside it.
    discover(iWatched);
    if (!scriptRuns() || !onEngineStacks(iWatched))
        return false;
    Entry entry;
    entry.object = iWatched;
    entry.level = level(1);
    entry.foreign = true;
    hold(*entries.insert(iWatched, entry), iWatched);
    // None is pending any more: Qt would drop the next deleteLater() as a
    // repeat while any other event waits for the object.
    QObjectPrivate::get(iWatched)->deleteLaterCalled = false;
    return true;
}

QVector<quintptr> TDeferredDeletionWatcher::signature() const
{
    QVector<quintptr> result {quintptr(level(0))};
    for (const QPointer<QJSEngine> &engine : engines) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (!v4)
            continue;
        const QV4::CppStackFrame *frame = v4->currentStackFrame;
        result << quintptr(v4) << quintptr(frame) << quintptr(v4->jsStackTop)
               << quintptr(frame ? frame->v4Function : nullptr) << quintptr(frame ? frame->instructionPointer : -1);
    }
    return result;
}

void TDeferredDeletionWatcher::handBack()
{
    // The held objects wait for calls to return or loops to end: while
    // neither has happened, and nothing was held since, nothing changed for
    // any of them. Looking again only when something did keeps a loop that
    // runs while many objects wait from costing their number on every turn.
    const QVector<quintptr> now = signature();
    if (!heldSinceLastLook && now == lastLook)
        return;
    heldSinceLastLook = false;
    lastLook = now;
    const Stacks onStacks = stacks();
    const int current = level(0);
    QVector<QPair<QObject *, quint64>> still;
    for (const QPair<QObject *, quint64> &held : qAsConst(heldObjects)) {
        const auto it = entries.find(held.first);
        if (it == entries.end() || it->serial != held.second)
            continue;
        if (!it->object) {
            entries.erase(it);
            continue;
        }
        if (mayGo(*it, current, &onStacks)) {
            // Qt's rule applies again from here; the carrier's delivery
            // looks once more.
            it->held = false;
            it->serial = ++serials;
            post(held.first, it->serial);
        } else {
            still.append(held);
        }
    }
    heldObjects = still;
    if (heldObjects.isEmpty()) {
        disconnect(awake);
        disconnect(aboutToBlock);
        awake = {};
        aboutToBlock = {};
    }
}

TDeferredDeletionWatcher *watcher()
{
    // Deleted with its thread; what it still holds back then is left.
    static QThreadStorage<TDeferredDeletionWatcher *> watchers;
    if (!watchers.hasLocalData())
        watchers.setLocalData(new TDeferredDeletionWatcher);
    return watchers.localData();
}

} // namespace

void TDeferredDeletion::deleteLater(QObject *iObj, QJSEngine *iEngine)
{
    if (!iObj)
        return;
    if (iObj->thread() != QThread::currentThread()) {
        iObj->deleteLater();
        return;
    }
    watcher()->add(iObj, iEngine);
}

void TDeferredDeletion::watch(QJSEngine *iEngine) { watcher()->watch(iEngine); }

#include "tdeferreddeletion.moc"
