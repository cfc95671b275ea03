#include "tdeferreddeletion_p.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QHash>
#include <QJSEngine>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadStorage>
#include <QVector>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4executablecompilationunit_p.h>
#include <QtQml/private/qv4function_p.h>
#include <QtQml/private/qv4qobjectwrapper_p.h>
#include <QtQml/private/qv4stackframe_p.h>

#include <algorithm>

namespace {

// One per thread: it watches the deferred deletions of the objects of its
// thread that were handed to it.
class TDeferredDeletionWatcher : public QObject
{
    Q_OBJECT
public:
    void add(QObject *iObj, QJSEngine *iEngine);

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
        // Qt's level of the deletion as asked for: the event loops running
        // plus the events being delivered then.
        int level = 0;
        // Its deferred deletion came while a call might use it and was kept
        // back; the dispatcher's next turn hands it back to Qt.
        bool held = false;
        // Asked for outside any event loop and event, by a script whose
        // outermost function is a program run from the host: its functions
        // then under way, outermost first.
        QPointer<QJSEngine> engine;
        QVector<Call> calls;
    };

    // Qt's level at this point: the event loops running plus the events
    // being delivered, iOwnEvents of them the deletion itself.
    int level(int iOwnEvents) const;
    // The level Qt notes for a deletion asked for now.
    int postedLevel() const;
    bool scriptRuns() const;
    bool onEngineStacks(QObject *iObj) const;
    bool callsReturned(const Entry &iEntry) const;
    bool mayGo(const Entry &iEntry, int iLevel) const;
    void handBack();
    void prune();

    QHash<QObject *, Entry> entries;
    QList<QPointer<QJSEngine>> engines;
    QMetaObject::Connection awake;
    QMetaObject::Connection aboutToBlock;
};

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

bool TDeferredDeletionWatcher::scriptRuns() const
{
    return std::any_of(engines.cbegin(), engines.cend(), [](const QPointer<QJSEngine> &iEngine) {
        const QV4::ExecutionEngine *v4 = iEngine ? iEngine->handle() : nullptr;
        // A bound function or a proxy's trap runs in no script frame of its
        // own; the values it works on lie on the engine's stack all the same.
        return v4 && (v4->currentStackFrame || v4->jsStackTop > restingTop(v4));
    });
}

bool TDeferredDeletionWatcher::onEngineStacks(QObject *iObj) const
{
    // Deleting the object deletes everything below it.
    QList<QObject *> all {iObj};
    for (int i = 0; i < all.size(); ++i)
        all.append(all.at(i)->children());
    const QSet<QObject *> subtree(all.cbegin(), all.cend());
    const auto held = [&subtree](const QV4::Value &iValue) {
        QObject *object = nullptr;
        if (const QV4::QObjectWrapper *wrapper = iValue.as<QV4::QObjectWrapper>())
            object = wrapper->object();
        else if (const QV4::QObjectMethod *method = iValue.as<QV4::QObjectMethod>())
            object = method->object();
        return object && subtree.contains(object);
    };
    // Every call under way keeps its callee, "this" and arguments in values
    // on the stack, which holds nothing else but valid values (the
    // collector marks it whole).
    for (const QPointer<QJSEngine> &engine : engines) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (v4 && std::any_of(restingTop(v4), static_cast<const QV4::Value *>(v4->jsStackTop), held))
            return true;
    }
    return false;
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
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (engine != iEntry.engine && v4 && (v4->currentStackFrame || v4->jsStackTop > restingTop(v4)))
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

bool TDeferredDeletionWatcher::mayGo(const Entry &iEntry, int iLevel) const
{
    if (!scriptRuns())
        return true;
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
    return (iLevel < iEntry.level || callsReturned(iEntry)) && !onEngineStacks(iEntry.object);
}

void TDeferredDeletionWatcher::prune()
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->object)
            ++it;
        else
            it = entries.erase(it);
    }
    engines.removeAll(QPointer<QJSEngine>());
}

void TDeferredDeletionWatcher::add(QObject *iObj, QJSEngine *iEngine)
{
    prune();
    if (iEngine && !engines.contains(iEngine))
        engines.append(iEngine);
    const int now = postedLevel();
    const auto it = entries.find(iObj);
    if (it != entries.end()) {
        // Asked again: the earlier context still counts, and the calls
        // under way then are not known to be those under way now.
        it->level = std::min(it->level, now);
        it->calls.clear();
        if (it->held)
            return;
    } else {
        Entry entry;
        entry.object = iObj;
        entry.level = now;
        const QVector<const QV4::CppStackFrame *> frames = framesOf(iEngine ? iEngine->handle() : nullptr);
        if (now == 0 && !frames.isEmpty() && isProgram(frames.first()->v4Function)) {
            entry.engine = iEngine;
            for (int i = 0; i < frames.size(); ++i) {
                const QV4::CppStackFrame *frame = frames.at(i);
                const auto *registers = reinterpret_cast<const QV4::Value *>(frame->jsFrame);
                const QV4::Value *arguments = i + 1 < frames.size() ? frames.at(i + 1)->originalArguments : nullptr;
                const bool direct = arguments && arguments >= registers
                                    && arguments < registers + frame->requiredJSStackFrameSize();
                entry.calls.append({frame, frame->v4Function, frame->instructionPointer, direct});
            }
        }
        entries.insert(iObj, entry);
        iObj->installEventFilter(this);
    }
    iObj->deleteLater();
}

bool TDeferredDeletionWatcher::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iEvent->type() != QEvent::DeferredDelete)
        return false;
    const auto it = entries.find(iWatched);
    if (it == entries.end() || it->object != iWatched)
        return false;
    if (mayGo(*it, level(1))) {
        entries.erase(it);
        return false;
    }
    it->held = true;
    // None is pending any more: Qt would drop the next deleteLater() as a
    // repeat while any other event waits for the object.
    QObjectPrivate::get(iWatched)->deleteLaterCalled = false;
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
    return true;
}

void TDeferredDeletionWatcher::handBack()
{
    const int now = level(0);
    bool waiting = false;
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->object) {
            it = entries.erase(it);
            continue;
        }
        if (it->held) {
            if (mayGo(*it, now)) {
                // Qt's rule applies again from here; the filter looks once
                // more when the event comes.
                it->held = false;
                it->object->deleteLater();
            } else {
                waiting = true;
            }
        }
        ++it;
    }
    if (!waiting) {
        disconnect(awake);
        disconnect(aboutToBlock);
        awake = {};
        aboutToBlock = {};
    }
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
    // Deleted with its thread; what it still holds back then is left.
    static QThreadStorage<TDeferredDeletionWatcher *> watchers;
    if (!watchers.hasLocalData())
        watchers.setLocalData(new TDeferredDeletionWatcher);
    watchers.localData()->add(iObj, iEngine);
}

#include "tdeferreddeletion.moc"
