#include "vekjsengine.h"
#include "vekjsengine_p.h"
#include "vekjspromisetracker_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QJSValue>
#include <QThread>
#include <QtCore/private/qobject_p.h>

#include <private/qv4engine_p.h>
#include <private/qv4promiseobject_p.h>
#include <private/qv4scopedvalue_p.h>

#include <algorithm>
#include <atomic>

using namespace QV4;

namespace {

// The engine's own functions behind the redirected call pointers, and the
// types of the resolve and reject functions it makes for a promise: the same
// for every engine of the process.
std::atomic<VTable::CallAsConstructor> g_construct {nullptr};
std::atomic<VTable::Call> g_then {nullptr};
std::atomic<VTable::Call> g_resolve {nullptr};
std::atomic<VTable::Call> g_reject {nullptr};
std::atomic<const VTable *> g_resolveType {nullptr};
std::atomic<const VTable *> g_rejectType {nullptr};
// The type of what a promise's list of waiting reactions holds; null while
// unknown.
std::atomic<const VTable *> g_reactionType {nullptr};
// The event type of the job that makes a promise follow a thenable; 0 while
// unknown.
std::atomic<int> g_thenableJob {0};

// The then() of that job. Qt 5.15 posts it as a QEvent followed by three
// persistent values: the promise, the thenable and its then(). Reached by
// its place, not by a cast to a type the event is not.
PersistentValue *thenOfThenableJob(QEvent *iEvent)
{
    Q_STATIC_ASSERT(sizeof(QEvent) % alignof(PersistentValue) == 0);
    return reinterpret_cast<PersistentValue *>(reinterpret_cast<char *>(iEvent) + sizeof(QEvent)) + 2;
}

ReturnedValue probeThen(const FunctionObject *, const Value *, const Value *, int) { return Encode::undefined(); }

// Whether the value is one of the reactions a promise keeps. Their type is
// not exported: it is known by its name the first time, then by its
// address. Learnt when needed, so that an engine allocates nothing more as
// it starts (which would move every later value and change the engine's
// own lookups).
bool isReaction(const Value &iValue)
{
    if (!iValue.isManaged())
        return false;
    const VTable *type = iValue.heapObject()->internalClass->vtable;
    const VTable *known = g_reactionType;
    if (known)
        return type == known;
    if (!type->className || qstrcmp(type->className, "PromiseReaction") != 0)
        return false;
    g_reactionType = type;
    return true;
}

// A reject reaction to run with the reason a promise was rejected with,
// when the tracker rejected it in place of the engine.
struct RejectionJob : QEvent
{
    static QEvent::Type eventType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    RejectionJob(ExecutionEngine *iV4, const Value &iReaction, const Value &iReason)
        : QEvent(eventType())
        , reaction(iV4, iReaction)
        , reason(iV4, iReason)
    {}

    PersistentValue reaction;
    PersistentValue reason;
};

// Resolves its promise with an object whose then() does nothing.
ReturnedValue probeExecutor(const FunctionObject *iExecutor, const Value *, const Value *iArgv, int iArgc)
{
    Scope scope(iExecutor);
    ScopedFunctionObject resolveFunction(scope, iArgc > 0 ? iArgv[0] : Value::undefinedValue());
    ScopedObject thenable(scope, scope.engine->newObject());
    ScopedString thenName(scope, scope.engine->newIdentifier(QStringLiteral("then")));
    thenable->defineDefaultProperty(thenName, &probeThen, 2);
    ScopedValue undefined(scope, Value::undefinedValue());
    if (resolveFunction)
        resolveFunction->call(undefined, thenable, 1);
    return Encode::undefined();
}

constexpr QEvent::Type kCheck = QEvent::User;

// The last generation whose rejections are written and whose jobs run.
constexpr int kWrittenGenerations = 1;
// What runs while the count of the refused is told: counting it in turn
// would need another count, and so on for ever.
constexpr int kUncountedGeneration = kWrittenGenerations + 2;
// Jobs of the written generations past 0 (posted by writing a reason) run
// in one report: a job that posts the next would never end.
constexpr quint64 kWritingJobBudget = 1000;
// Rejections kept to be written in one report; the rest are counted.
constexpr int kKeptRejections = 100;

// A rejected promise's list of reject reactions, which the engine reads no
// more, holds what the tracker made of the rejection: a small integer, the
// kind in the low bits and, for a counted one, the report it is counted in.
enum RejectionMark {
    Unmarked = 0,
    Kept = 1,
    NotKept = 2,
    Refused = 3,
};
constexpr int kMarkBits = 2;
constexpr int kReportMask = 0xffffff;

int markOf(const Heap::PromiseObject *iPromise)
{
    const Value &mark = iPromise->rejectReactions;
    return mark.isInteger() ? mark.integerValue() : Unmarked;
}

// A handler that was waiting when the promise was rejected. The engine
// keeps the list of waiting reactions after it has run them.
bool hasWaitingHandler(ExecutionEngine *iV4, Heap::PromiseObject *iPromise)
{
    Scope scope(iV4);
    ScopedObject reactions(scope, iPromise->rejectReactions);
    return reactions && reactions->getLength() > 0;
}

// What a resolve or reject function takes: its first argument, undefined
// without one. A hole (apply over a sparse array) is the engine's empty
// value, which a script must never get.
Value firstArgument(const Value *iArgv, int iArgc)
{
    return iArgc > 0 && !iArgv[0].isEmpty() ? iArgv[0] : Value::undefinedValue();
}

} // namespace

class VekJsPromiseTracker::GenerationScope
{
public:
    GenerationScope(VekJsPromiseTracker *iTracker, int iGeneration)
        : m_tracker(iTracker)
        , m_outer(iTracker->m_generation)
    {
        m_tracker->setGeneration(iGeneration);
    }
    ~GenerationScope() { m_tracker->setGeneration(m_outer); }

private:
    VekJsPromiseTracker *const m_tracker;
    const int m_outer;
    Q_DISABLE_COPY(GenerationScope)
};

VekJsPromiseTracker::VekJsPromiseTracker(VekJsEngine *iEngine)
    : m_engine(iEngine)
{
    ExecutionEngine *v4 = iEngine->handle();
    Scope scope(v4);
    FunctionObject *ctor = v4->promiseCtor();
    g_construct = ctor->d()->jsConstruct;
    ctor->d()->jsConstruct = &VekJsPromiseTracker::construct;

    ScopedObject prototype(scope, v4->promisePrototype());
    ScopedString thenName(scope, v4->newIdentifier(QStringLiteral("then")));
    ScopedFunctionObject thenFunction(scope, prototype->get(thenName));
    if (thenFunction) {
        g_then = thenFunction->d()->jsCall;
        thenFunction->d()->jsCall = &VekJsPromiseTracker::then;
    }

    ScopedString noName(scope, v4->newString(QString()));
    m_executorShim.set(v4, FunctionObject::createBuiltinFunction(v4, noName, &VekJsPromiseTracker::executor, 2));
    m_thenGuard.set(v4, FunctionObject::createBuiltinFunction(v4, thenName, &VekJsPromiseTracker::thenableThen, 2));
    probe();
}

void VekJsPromiseTracker::probe()
{
    ExecutionEngine *v4 = m_engine->handle();
    Scope scope(v4);
    ScopedString noName(scope, v4->newString(QString()));
    ScopedFunctionObject executorFunction(scope, FunctionObject::createBuiltinFunction(v4, noName, &probeExecutor, 2));
    ScopedValue promise(scope, v4->promiseCtor()->callAsConstructor(executorFunction, 1));
    if (v4->hasException)
        v4->catchException();
    // The engine's first promise makes its job handler: the one job queued
    // is the adoption.
    m_jobs = v4->getPromiseReactionHandler();
    if (!m_jobs)
        return;
    m_jobs->installEventFilter(this);
    m_probing = true;
    QCoreApplication::sendPostedEvents(m_jobs, 0);
    m_probing = false;
}

// The redirected functions stay with the engine: without a tracker they
// only run the engine's own.
VekJsPromiseTracker::~VekJsPromiseTracker() = default;

VekJsPromiseTracker *VekJsPromiseTracker::of(const FunctionObject *iFunction)
{
    // Only engines of this library have redirected functions.
    auto *engine = static_cast<VekJsEngine *>(iFunction->engine()->jsEngine());
    return engine ? VekJsEnginePrivate::get(engine)->tracker.get() : nullptr;
}

ReturnedValue VekJsPromiseTracker::construct(const FunctionObject *iCtor, const Value *iArgv, int iArgc,
                                             const Value *iNewTarget)
{
    const VTable::CallAsConstructor original = g_construct;
    VekJsPromiseTracker *tracker = of(iCtor);
    if (!tracker || iArgc < 1 || !iArgv[0].as<FunctionObject>())
        return original(iCtor, iArgv, iArgc, iNewTarget);

    // The constructor calls the executor at once, with the promise's resolve
    // and reject functions: the shim takes them, then calls the script's
    // executor with them, as the constructor would have.
    Scope scope(iCtor);
    Value *args = scope.alloc(iArgc);
    std::copy(iArgv, iArgv + iArgc, args);
    ScopedValue given(scope, iArgv[0]);
    args[0] = tracker->m_executorShim.value();
    const Value *outer = tracker->m_givenExecutor;
    tracker->m_givenExecutor = given.ptr;
    ScopedValue promise(scope, original(iCtor, args, iArgc, iNewTarget));
    tracker->m_givenExecutor = outer;
    return promise->asReturnedValue();
}

ReturnedValue VekJsPromiseTracker::executor(const FunctionObject *iShim, const Value *iThis, const Value *iArgv,
                                            int iArgc)
{
    VekJsPromiseTracker *tracker = of(iShim);
    Scope scope(iShim);
    ScopedFunctionObject given(scope, tracker && tracker->m_givenExecutor ? *tracker->m_givenExecutor
                                                                          : Value::undefinedValue());
    if (tracker)
        tracker->m_givenExecutor = nullptr;
    if (!given)
        return scope.engine->throwTypeError();
    if (iArgc >= 2) {
        // Called only by the constructor, so these are the engine's own.
        const FunctionObject *resolveFunction = iArgv[0].as<FunctionObject>();
        const FunctionObject *rejectFunction = iArgv[1].as<FunctionObject>();
        if (resolveFunction && rejectFunction && !g_rejectType) {
            g_resolve = resolveFunction->d()->jsCall;
            g_reject = rejectFunction->d()->jsCall;
            g_resolveType = resolveFunction->vtable();
            g_rejectType = rejectFunction->vtable();
        }
        watch(iArgv[0]);
        watch(iArgv[1]);
    }
    return given->call(iThis, iArgv, iArgc);
}

void VekJsPromiseTracker::watch(const Value &iFunction)
{
    const FunctionObject *function = iFunction.as<FunctionObject>();
    if (!function || !g_rejectType)
        return;
    Heap::FunctionObject *heap = function->d();
    if (function->vtable() == g_resolveType && heap->jsCall == g_resolve)
        heap->jsCall = &VekJsPromiseTracker::resolve;
    else if (function->vtable() == g_rejectType && heap->jsCall == g_reject)
        heap->jsCall = &VekJsPromiseTracker::reject;
}

ReturnedValue VekJsPromiseTracker::then(const FunctionObject *iThen, const Value *iThis, const Value *iArgv, int iArgc)
{
    // The job that makes a promise follow another promise hands then() the
    // following promise's fresh resolve and reject functions.
    for (int i = 0; i < qMin(iArgc, 2); ++i)
        watch(iArgv[i]);
    Scope scope(iThen);
    ScopedValue result(scope, g_then.load()(iThen, iThis, iArgv, iArgc));
    VekJsPromiseTracker *tracker = of(iThen);
    if (tracker && !scope.hasException() && iThis) {
        const PromiseObject *promise = iThis->as<PromiseObject>();
        if (promise && promise->d()->state == Heap::PromiseObject::Rejected)
            tracker->handled(promise->d());
    }
    return result->asReturnedValue();
}

ReturnedValue VekJsPromiseTracker::resolve(const FunctionObject *iResolve, const Value *iThis, const Value *iArgv,
                                           int iArgc)
{
    auto *wrapper = static_cast<Heap::ResolveWrapper *>(iResolve->d());
    if (wrapper->alreadyResolved)
        return Encode::undefined();
    Heap::PromiseObject *promise = wrapper->promise;
    const bool pending = promise && promise->state == Heap::PromiseObject::Pending;
    VekJsPromiseTracker *tracker = of(iResolve);
    if (tracker && pending && tracker->spent(promise, wrapper)) {
        wrapper->alreadyResolved = true;
        return Encode::undefined();
    }
    Scope scope(iResolve);
    // Given as the only argument: with more, the engine takes undefined.
    ScopedValue value(scope, firstArgument(iArgv, iArgc));
    // It may read the value's "then", which may call the promise's
    // functions: the pair is resolved before that read, so they are spent.
    Resolving resolving {promise, tracker ? tracker->m_resolving : nullptr};
    if (tracker && pending)
        tracker->m_resolving = &resolving;
    ScopedValue result(scope, g_resolve.load()(iResolve, iThis, value, 1));
    if (tracker && pending) {
        tracker->m_resolving = resolving.outer;
        tracker->calledFor(promise, true);
    }
    return result->asReturnedValue();
}

ReturnedValue VekJsPromiseTracker::reject(const FunctionObject *iReject, const Value *iThis, const Value *iArgv,
                                          int iArgc)
{
    auto *wrapper = static_cast<Heap::RejectWrapper *>(iReject->d());
    if (wrapper->alreadyResolved)
        return Encode::undefined();
    Heap::PromiseObject *promise = wrapper->promise;
    const bool pending = promise && promise->state == Heap::PromiseObject::Pending;
    VekJsPromiseTracker *tracker = of(iReject);
    if (tracker && pending && tracker->spent(promise, wrapper)) {
        wrapper->alreadyResolved = true;
        return Encode::undefined();
    }
    // The first argument is the reason, whatever follows it; of the reasons
    // the engine follows only a promise.
    Scope scope(iReject);
    ScopedValue reason(scope, firstArgument(iArgv, iArgc));
    if (tracker && pending && reason->as<PromiseObject>() && tracker->rejectWithPromise(promise, reason)) {
        wrapper->alreadyResolved = true;
        tracker->calledFor(promise, false);
        return Encode::undefined();
    }
    ScopedValue result(scope, g_reject.load()(iReject, iThis, reason, 1));
    if (tracker && pending)
        tracker->calledFor(promise, false);
    return result->asReturnedValue();
}

bool VekJsPromiseTracker::rejectWithPromise(Heap::PromiseObject *iPromise, const Value &iReason)
{
    if (!m_jobs)
        return false;
    ExecutionEngine *v4 = m_engine->handle();
    Scope scope(v4);
    ScopedObject reactions(scope, iPromise->rejectReactions);
    const qint64 count = reactions ? reactions->getLength() : 0;
    ScopedValue reaction(scope);
    for (qint64 i = 0; i < count; ++i) {
        reaction = reactions->get(uint(i));
        if (!isReaction(reaction))
            return false;
    }
    // What the engine's reject does with any other reason: the reactions
    // it held stay, as a handler that was waiting tells the rejection is
    // handled.
    iPromise->state = Heap::PromiseObject::Rejected;
    iPromise->resolution.set(v4, iReason);
    for (qint64 i = 0; i < count; ++i) {
        reaction = reactions->get(uint(i));
        QCoreApplication::postEvent(m_jobs, new RejectionJob(v4, reaction, iReason));
    }
    return true;
}

void VekJsPromiseTracker::runRejectionJob(QEvent *iJob)
{
    // As the engine runs a reaction: the handler gets the reason, with the
    // promise then() made as "this", and what it returns or throws settles
    // that promise; without a handler the rejection passes on.
    auto *job = static_cast<RejectionJob *>(iJob);
    ExecutionEngine *v4 = m_engine->handle();
    Scope scope(v4);
    ScopedValue reactionValue(scope, job->reaction.value());
    ScopedValue reason(scope, job->reason.value());
    auto *reaction = static_cast<Heap::PromiseReaction *>(reactionValue->heapObject());
    Heap::PromiseCapability *capability = reaction ? reaction->capability.get() : nullptr;
    if (!capability)
        return;
    ScopedValue derived(scope, capability->promise);
    ScopedValue outcome(scope, reason);
    ScopedFunctionObject settle(scope, capability->reject);
    ScopedFunctionObject handler(scope, reaction->handler);
    if (reaction->type == Heap::PromiseReaction::Function && handler) {
        outcome = handler->call(derived, reason, 1);
        if (scope.hasException())
            outcome = v4->catchException();
        else
            settle = capability->resolve;
    } else if (reaction->type == Heap::PromiseReaction::Identity) {
        settle = capability->resolve;
    }
    // A throw of the settling function (a subclass's own) is left to the
    // engine, as its own jobs leave it.
    if (settle)
        settle->call(derived, outcome, 1);
}

void VekJsPromiseTracker::rejected(Heap::PromiseObject *iPromise)
{
    ExecutionEngine *v4 = m_engine->handle();
    if (hasWaitingHandler(v4, iPromise) || m_generation >= kUncountedGeneration)
        return;
    int mark = Kept;
    if (m_generation > kWrittenGenerations) {
        mark = Refused;
        ++m_refusedRejections;
    } else if (m_unhandled.size() >= kKeptRejections) {
        mark = NotKept;
        ++m_notKept;
    } else {
        m_unhandled.insert(iPromise, Rejection {++m_rejections, m_generation,
                                                PersistentValue(v4, Value::fromHeapObject(iPromise))});
    }
    if (mark != Kept)
        mark |= m_report << kMarkBits;
    // The reactions it held have run: a rejected promise takes no more.
    iPromise->rejectReactions.set(v4, Value::fromInt32(mark));
    postCheck();
}

void VekJsPromiseTracker::handled(Heap::PromiseObject *iPromise)
{
    const int mark = markOf(iPromise);
    if (mark == Unmarked)
        return;
    iPromise->rejectReactions.set(m_engine->handle(), Value::fromInt32(Unmarked));
    const bool thisReport = (mark >> kMarkBits) == m_report;
    switch (mark & ((1 << kMarkBits) - 1)) {
    case Kept:
        m_unhandled.remove(iPromise);
        break;
    case NotKept:
        if (thisReport && m_notKept > 0)
            --m_notKept;
        break;
    case Refused:
        if (thisReport && m_refusedRejections > 0)
            --m_refusedRejections;
        break;
    }
}

bool VekJsPromiseTracker::spent(Heap::PromiseObject *iPromise, Heap::FunctionObject *iFunction)
{
    for (const Resolving *resolving = m_resolving; resolving; resolving = resolving->outer) {
        if (resolving->promise == iPromise)
            return true;
    }
    if (m_adopting.isEmpty())
        return false;
    const auto found = m_adopting.find(iPromise);
    if (found == m_adopting.end())
        return false;
    // The key may be a collected promise's address, used again.
    const PromiseObject *promise = found->promise.as<PromiseObject>();
    if (!promise || promise->d() != iPromise) {
        m_adopting.erase(found);
        return false;
    }
    return iFunction != found->resolve && iFunction != found->reject;
}

void VekJsPromiseTracker::calledFor(Heap::PromiseObject *iPromise, bool iResolve)
{
    if (iPromise->state != Heap::PromiseObject::Pending) {
        if (!m_adopting.isEmpty())
            m_adopting.remove(iPromise);
        // Resolving with an object whose "then" cannot be read rejects at
        // once.
        if (iPromise->state == Heap::PromiseObject::Rejected)
            rejected(iPromise);
        return;
    }
    // Still pending after a resolve: the engine posted the adoption of a
    // thenable. A reject leaves it pending only where the engine followed
    // a promise (the tracker could not post the jobs): left as it is.
    if (!iResolve)
        return;
    const auto found = m_adopting.find(iPromise);
    if (found != m_adopting.end()) {
        const PromiseObject *promise = found->promise.as<PromiseObject>();
        if (promise && promise->d() == iPromise) {
            found->resolve = nullptr;
            found->reject = nullptr;
            return;
        }
        m_adopting.erase(found);
    }
    if (m_adopting.size() >= m_pruneAdoptingAt) {
        // An adoption that never ends stays until its promise is collected.
        for (auto it = m_adopting.begin(); it != m_adopting.end();) {
            const PromiseObject *promise = it->promise.as<PromiseObject>();
            if (!promise || promise->d() != it.key() || promise->d()->state != Heap::PromiseObject::Pending)
                it = m_adopting.erase(it);
            else
                ++it;
        }
        m_pruneAdoptingAt = qMax(64, 2 * m_adopting.size());
    }
    Adoption adoption;
    adoption.promise.set(m_engine->handle(), Value::fromHeapObject(iPromise));
    m_adopting.insert(iPromise, adoption);
}

void VekJsPromiseTracker::handOver(const Value &iResolve, const Value &iReject)
{
    const FunctionObject *resolveFunction = iResolve.as<FunctionObject>();
    const FunctionObject *rejectFunction = iReject.as<FunctionObject>();
    if (m_adopting.isEmpty() || !resolveFunction || !rejectFunction || resolveFunction->vtable() != g_resolveType
        || rejectFunction->vtable() != g_rejectType)
        return;
    Heap::PromiseObject *promise = static_cast<Heap::ResolveWrapper *>(resolveFunction->d())->promise;
    if (static_cast<Heap::RejectWrapper *>(rejectFunction->d())->promise != promise)
        return;
    const auto found = m_adopting.find(promise);
    if (found == m_adopting.end())
        return;
    found->resolve = resolveFunction->d();
    found->reject = rejectFunction->d();
}

ReturnedValue VekJsPromiseTracker::thenableThen(const FunctionObject *iGuard, const Value *iThis, const Value *iArgv,
                                                int iArgc)
{
    VekJsPromiseTracker *tracker = of(iGuard);
    Scope scope(iGuard);
    ScopedFunctionObject thenFunction(scope, tracker ? tracker->m_guardedThen.value() : Encode::undefined());
    if (tracker)
        tracker->m_guardedThen.clear();
    for (int i = 0; i < qMin(iArgc, 2); ++i)
        watch(iArgv[i]);
    if (tracker && iArgc >= 2)
        tracker->handOver(iArgv[0], iArgv[1]);
    if (!thenFunction)
        return Encode::undefined();
    thenFunction->call(iThis, iArgv, iArgc);
    if (scope.hasException()) {
        ScopedValue thrown(scope, scope.engine->catchException());
        ScopedFunctionObject rejectFunction(scope, iArgc >= 2 ? iArgv[1] : Value::undefinedValue());
        ScopedValue undefined(scope, Value::undefinedValue());
        // Once either function was called, the throw is ignored: the
        // reject function is spent then.
        if (rejectFunction)
            rejectFunction->call(undefined, thrown, 1);
    }
    return Encode::undefined();
}

bool VekJsPromiseTracker::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iWatched != m_jobs)
        return false;
    const int type = iEvent->type();
    const quint64 number = ++m_jobsRun;
    if (m_probing) {
        // Learnt once per process; the types are the same in every engine.
        if (g_thenableJob == 0)
            g_thenableJob = type;
        return false;
    }
    const int generation = generationOfJob(number);
    if (generation >= kUncountedGeneration)
        return true;
    if (generation > kWrittenGenerations || (generation > 0 && m_writingJobsRun >= kWritingJobBudget)) {
        // Told in the next report.
        ++m_refusedJobs;
        postCheck();
        return true;
    }
    if (generation > 0)
        ++m_writingJobsRun;
    if (type == g_thenableJob) {
        PersistentValue *then = thenOfThenableJob(iEvent);
        m_guardedThen = *then;
        then->set(m_engine->handle(), m_thenGuard.value());
    }
    const bool own = type == RejectionJob::eventType();
    if (generation == 0) {
        if (own)
            runRejectionJob(iEvent);
        return own;
    }
    // Run here, so that what it does is of its generation.
    GenerationScope scope(this, generation);
    if (own)
        runRejectionJob(iEvent);
    else
        m_jobs->event(iEvent);
    return true;
}

bool VekJsPromiseTracker::hasJobs() const { return m_jobs && QObjectPrivate::get(m_jobs)->postedEvents > 0; }

quint64 VekJsPromiseTracker::postedJobs() const
{
    return m_jobs ? m_jobsRun + quint64(qMax(0, int(QObjectPrivate::get(m_jobs)->postedEvents))) : 0;
}

void VekJsPromiseTracker::setGeneration(int iGeneration)
{
    const quint64 posted = postedJobs();
    if (m_generation > 0 && posted > m_postedMark) {
        if (!m_marked.isEmpty() && m_marked.last().generation == m_generation && m_marked.last().last == m_postedMark)
            m_marked.last().last = posted;
        else
            m_marked.append(MarkedJobs {m_postedMark + 1, posted, m_generation});
    }
    m_postedMark = posted;
    m_generation = iGeneration;
}

int VekJsPromiseTracker::generationOfJob(quint64 iNumber)
{
    // Delivered in the order posted: marks behind the job are done with.
    int done = 0;
    while (done < m_marked.size() && m_marked.at(done).last < iNumber)
        ++done;
    m_marked.remove(0, done);
    return !m_marked.isEmpty() && m_marked.first().first <= iNumber ? m_marked.first().generation : 0;
}

void VekJsPromiseTracker::runJobs()
{
    // The jobs are posted to the engine's thread: only there do they run.
    if (!m_jobs || QThread::currentThread() != m_jobs->thread())
        return;
    for (;;) {
        const bool delivered = runPosted();
        // The check posted last may not have come yet. Writing a reason may
        // run script that rejects and posts jobs again: a rejection it made
        // is reported in a round of its own, and the generations end the
        // rounds.
        report();
        if (hasReport())
            continue;
        if (!delivered || !hasJobs())
            return;
    }
}

bool VekJsPromiseTracker::runPosted()
{
    bool stuck = false;
    while (hasJobs() && !stuck) {
        // As the event loop would run them, with everything else posted
        // and the timers that are due; without an event dispatcher (no
        // application), what is posted only. Delivering the jobs alone,
        // by receiver, would leave the thread's queue uncompacted and each
        // pass slower.
        const quint64 before = m_jobsRun;
        if (QAbstractEventDispatcher::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_jobsRun == before)
            QCoreApplication::sendPostedEvents();
        // Jobs that cannot be delivered from where the host called end
        // the wait instead of making it spin.
        stuck = m_jobsRun == before;
    }
    return !stuck;
}

void VekJsPromiseTracker::postCheck()
{
    if (m_checkPosted)
        return;
    m_checkPosted = true;
    QCoreApplication::postEvent(this, new QEvent(kCheck));
}

void VekJsPromiseTracker::customEvent(QEvent *iEvent)
{
    if (iEvent->type() != kCheck)
        return;
    m_checkPosted = false;
    // Events posted meanwhile come after this one: the check waits for the
    // jobs they are.
    if (hasJobs())
        postCheck();
    else
        report();
}

void VekJsPromiseTracker::report()
{
    ExecutionEngine *v4 = m_engine->handle();
    Scope scope(v4);
    // Taken out first: writing a value may run script that rejects again.
    QVector<Rejection> found = m_unhandled.values().toVector();
    m_unhandled.clear();
    std::sort(found.begin(), found.end(), [](const Rejection &iA, const Rejection &iB) { return iA.order < iB.order; });
    QVector<QPair<QJSValue, int>> reasons;
    reasons.reserve(found.size());
    for (const Rejection &rejection : qAsConst(found)) {
        Scoped<PromiseObject> promise(scope, rejection.promise.value());
        reasons.append({QJSValue(v4, promise->d()->resolution.asReturnedValue()), rejection.generation});
    }
    found.clear();
    const quint64 notKept = m_notKept;
    const quint64 refused = m_refusedRejections;
    const quint64 refusedJobs = m_refusedJobs;
    m_notKept = 0;
    m_refusedRejections = 0;
    m_refusedJobs = 0;
    m_writingJobsRun = 0;
    // What is counted from now on is the next report's.
    m_report = (m_report + 1) & kReportMask;
    VekJsEnginePrivate *engine = VekJsEnginePrivate::get(m_engine);
    for (const auto &reason : qAsConst(reasons)) {
        GenerationScope generation(this, reason.second + 1);
        engine->unhandledRejection(reason.first);
    }
    if (notKept > 0) {
        GenerationScope generation(this, kWrittenGenerations + 1);
        engine->notWritten(notKept);
    }
    if (refused > 0 || refusedJobs > 0) {
        // What the host's receiver makes of it is dropped: the count is the
        // last text.
        GenerationScope generation(this, kUncountedGeneration);
        engine->refusedWhileReporting(refused, refusedJobs);
    }
}

void VekJsPromiseTracker::reportWithoutJobs()
{
    if (m_jobs && QThread::currentThread() != m_jobs->thread())
        return;
    // Each round writes what the one before made while writing; the
    // generations end the rounds.
    do {
        report();
    } while (hasReport());
    // What writing posted does not run either.
    const quint64 waiting = writingJobsWaiting();
    if (waiting > 0) {
        GenerationScope generation(this, kUncountedGeneration);
        VekJsEnginePrivate::get(m_engine)->refusedWhileReporting(0, waiting);
    }
}

bool VekJsPromiseTracker::hasReport() const
{
    return !m_unhandled.isEmpty() || m_notKept > 0 || m_refusedRejections > 0 || m_refusedJobs > 0;
}

quint64 VekJsPromiseTracker::writingJobsWaiting() const
{
    quint64 waiting = 0;
    for (const MarkedJobs &marked : m_marked) {
        const quint64 first = qMax(marked.first, m_jobsRun + 1);
        if (marked.generation > 0 && marked.last >= first)
            waiting += marked.last - first + 1;
    }
    return waiting;
}

VekJsPromiseTracker::WritingScope::WritingScope(VekJsPromiseTracker *iTracker)
    : m_tracker(iTracker)
    , m_outer(iTracker ? iTracker->m_generation : 0)
{
    if (m_tracker)
        m_tracker->setGeneration(m_outer + 1);
}

VekJsPromiseTracker::WritingScope::~WritingScope()
{
    if (m_tracker)
        m_tracker->setGeneration(m_outer);
}
