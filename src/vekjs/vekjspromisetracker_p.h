#ifndef VEKJSPROMISETRACKER_P_H
#define VEKJSPROMISETRACKER_P_H

#include <QHash>
#include <QObject>
#include <QVector>

#include <private/qv4functionobject_p.h>
#include <private/qv4persistent_p.h>

class VekJsEngine;

QT_BEGIN_NAMESPACE
namespace QV4 {
namespace Heap {
struct PromiseObject;
}
} // namespace QV4
QT_END_NAMESPACE

/*
 * The promises of one engine: runs the jobs the engine posts for them and
 * tells which rejections no handler took once those jobs have run.
 *
 * Qt 5.15's engine has no rejection tracker of its own, so the tracker
 * watches the few places where a promise is settled or handled. It does not
 * touch a script: no name, no wrapper a script could see. It redirects the
 * native call of the engine's own function objects, as the engine calls
 * them through each object's call pointer: the Promise constructor (to reach
 * the resolve and reject functions it makes before the executor sees them),
 * those resolve and reject functions (a rejection, and the promise it
 * settles) and Promise.prototype.then (a handler taken after the
 * rejection). Each redirection runs the engine's own function unchanged and
 * only looks at the promise before and after.
 *
 * The job that makes a promise follow a thenable gets the same treatment:
 * it hands the thenable's then() fresh resolve and reject functions, and
 * when then() throws, Qt 5.15 rejects through a function without a promise
 * and crashes. The job's then() is run through a guard that watches the
 * fresh functions and rejects with what then() threw, as the language
 * says.
 *
 * Qt 5.15's reject function, given a promise as the reason, does not
 * reject: it calls that promise's catch() with itself, so the promise
 * follows the reason instead (never settling when the reason is fulfilled
 * or is the promise itself), and the reason counts as handled. The
 * language takes any value as the reason. The redirected reject function
 * rejects such a promise itself, as the engine rejects with any other
 * value: the reason is kept, and a job is posted for each reject reaction
 * waiting, in their order, to the engine's job handler; the tracker runs
 * those jobs as the engine runs its own.
 *
 * Qt 5.15's resolve and reject functions take their argument only when it
 * is the only one, and settle with undefined when more are passed (a
 * resolve handed to forEach, or connected to a signal of two parameters);
 * the language takes the first and ignores the rest. The redirected
 * functions hand the engine's the first argument alone, and undefined for
 * a hole, which the engine would pass on as its internal empty value.
 *
 * By the language a promise's resolve and reject functions share one flag:
 * the first call of either wins, and a later call, or a throw after either
 * was called, changes nothing. Qt 5.15 gives each function a flag of its
 * own, and a resolve with a thenable leaves the promise pending while the
 * adoption job waits, so the reject function of the same pair could still
 * reject it: the executor's pair, a thenable's pair, or either kept and
 * called later. The tracker closes that where it opens: a promise that a
 * resolve left pending is "adopting", and until it settles only the pair
 * the adoption job hands out may settle it; any other function of the
 * promise is spent when called. No record is kept for a promise that is
 * never resolved with a thenable.
 *
 * By the language the pair is resolved before a resolve function reads
 * its value's "then", which may be a getter that calls the promise's
 * functions. Qt 5.15 marks only the resolve function there: the reject
 * function would settle the promise from the getter, and the read would
 * settle it a second time (after a throw, through the list of reject
 * reactions the tracker has replaced by its mark: a crash). While a
 * resolve function runs the engine's, every other function of its promise
 * is spent.
 *
 * Writing a reason may run the script again (its toJSON, a getter), which
 * may reject and post jobs of its own. Reporting is bounded by generations:
 * the program's own rejections and jobs are generation 0; what runs while a
 * reason of generation g is written, and the jobs it posts, are generation
 * g + 1. Generations 0 and 1 are written in full, each rejection once, but
 * the jobs of generation 1 run only up to a budget in each report (a job
 * that posts the next would otherwise never end); generation 2 is refused:
 * its jobs do not run and its rejections are counted in one line. What runs
 * while that line is told is dropped without a count. So a reason whose
 * conversion rejects again, or a host whose receiver does, cannot keep the
 * reporting going.
 *
 * Memory is bounded too: only the first rejections of a report are kept to
 * be written; the rest are counted. Whether a counted rejection is handled
 * later is marked on the promise itself (in its list of reject reactions,
 * which the engine no longer reads once the promise is rejected), so the
 * promise is collected as in an engine without a tracker.
 */
class VekJsPromiseTracker : public QObject
{
public:
    explicit VekJsPromiseTracker(VekJsEngine *iEngine);
    ~VekJsPromiseTracker() override;

    // True while the engine has posted promise jobs that have not run.
    bool hasJobs() const;
    // Runs what is posted until the engine has no jobs left (a job may post
    // more), then reports the rejections no handler took, also those made
    // while reporting.
    void runJobs();
    // Reports the rejections no handler took so far, and runs no job: what
    // writing posts is counted.
    void reportWithoutJobs();

    // What runs while it lives counts as writing a value: one generation on.
    class WritingScope
    {
    public:
        explicit WritingScope(VekJsPromiseTracker *iTracker);
        ~WritingScope();

    private:
        VekJsPromiseTracker *const m_tracker;
        const int m_outer;
        Q_DISABLE_COPY(WritingScope)
    };

protected:
    // The check posted after a rejection: it runs once the jobs posted
    // before it have run, when the script's event loop runs them.
    void customEvent(QEvent *iEvent) override;
    // Sees the engine's jobs before they run.
    bool eventFilter(QObject *iWatched, QEvent *iEvent) override;

private:
    static VekJsPromiseTracker *of(const QV4::FunctionObject *iFunction);
    static QV4::ReturnedValue construct(const QV4::FunctionObject *iCtor, const QV4::Value *iArgv, int iArgc,
                                        const QV4::Value *iNewTarget);
    static QV4::ReturnedValue executor(const QV4::FunctionObject *iShim, const QV4::Value *iThis,
                                       const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue then(const QV4::FunctionObject *iThen, const QV4::Value *iThis, const QV4::Value *iArgv,
                                   int iArgc);
    static QV4::ReturnedValue resolve(const QV4::FunctionObject *iResolve, const QV4::Value *iThis,
                                      const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue reject(const QV4::FunctionObject *iReject, const QV4::Value *iThis,
                                     const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue thenableThen(const QV4::FunctionObject *iGuard, const QV4::Value *iThis,
                                           const QV4::Value *iArgv, int iArgc);

    // Makes one promise follow a thenable: the engine then knows the types
    // of its resolve and reject functions and of the job that adopts.
    void probe();
    // Redirects a resolve or reject function the engine made for a promise.
    static void watch(const QV4::Value &iFunction);
    // Rejects the pending iPromise with the promise iReason, where the
    // engine's reject would follow iReason; false (and nothing done) when
    // the jobs cannot be posted.
    bool rejectWithPromise(QV4::Heap::PromiseObject *iPromise, const QV4::Value &iReason);
    // Runs one reject reaction posted by rejectWithPromise().
    void runRejectionJob(QEvent *iJob);
    void rejected(QV4::Heap::PromiseObject *iPromise);
    // A handler was taken for a rejected promise.
    void handled(QV4::Heap::PromiseObject *iPromise);
    void postCheck();
    void report();
    // Something is left to report.
    bool hasReport() const;
    // Runs the posted jobs until none is left; false when they cannot be
    // delivered from where the host called.
    bool runPosted();

    // Jobs posted so far, run or not: a job's number in the order of
    // posting, which is the order the thread delivers them in.
    quint64 postedJobs() const;
    // Makes what runs from now on generation iGeneration; the jobs posted
    // meanwhile are marked with the generation that ends.
    void setGeneration(int iGeneration);
    int generationOfJob(quint64 iNumber);
    // Jobs of a generation past 0 posted and not run.
    quint64 writingJobsWaiting() const;
    class GenerationScope;

    // Whether iFunction, one of the promise's resolve and reject functions,
    // may no longer settle it: another function started its adoption, or a
    // resolve function is reading its value's "then".
    bool spent(QV4::Heap::PromiseObject *iPromise, QV4::Heap::FunctionObject *iFunction);
    // After a call of one of the promise's functions: it adopts a thenable
    // now (no function may settle it until the job hands out a pair), or
    // it settled.
    void calledFor(QV4::Heap::PromiseObject *iPromise, bool iResolve);
    // The pair the adoption job hands the thenable's then(): from now on
    // the only functions that may settle the promise.
    void handOver(const QV4::Value &iResolve, const QV4::Value &iReject);

    struct Rejection
    {
        quint64 order = 0;
        int generation = 0;
        QV4::PersistentValue promise;
    };
    struct MarkedJobs
    {
        quint64 first = 0;
        quint64 last = 0;
        int generation = 0;
    };
    struct Adoption
    {
        QV4::WeakValue promise;
        QV4::Heap::FunctionObject *resolve = nullptr;
        QV4::Heap::FunctionObject *reject = nullptr;
    };
    // A promise whose resolve function runs the engine's, and the one
    // around it: kept on the stack of the calls.
    struct Resolving
    {
        QV4::Heap::PromiseObject *promise;
        const Resolving *outer;
    };

    VekJsEngine *const m_engine;
    QObject *m_jobs = nullptr;
    // The executor the script passed to the constructor call under way.
    const QV4::Value *m_givenExecutor = nullptr;
    QV4::PersistentValue m_executorShim;
    // The then() of the thenable whose job is about to run, and its guard.
    QV4::PersistentValue m_guardedThen;
    QV4::PersistentValue m_thenGuard;
    quint64 m_jobsRun = 0;
    // The generation of what runs now, and the jobs of a generation past 0,
    // in the order of their numbers.
    int m_generation = 0;
    quint64 m_postedMark = 0;
    QVector<MarkedJobs> m_marked;
    // Jobs of generation 1 run since the last report.
    quint64 m_writingJobsRun = 0;
    // Refused since the last report.
    quint64 m_refusedJobs = 0;
    quint64 m_refusedRejections = 0;
    // Rejected with no handler past the ones kept, since the last report.
    quint64 m_notKept = 0;
    // Counted rejections are marked with the report they belong to.
    int m_report = 0;
    QHash<QV4::Heap::PromiseObject *, Adoption> m_adopting;
    // The innermost of the promises being resolved now.
    const Resolving *m_resolving = nullptr;
    int m_pruneAdoptingAt = 64;
    bool m_probing = false;
    bool m_checkPosted = false;
    // Rejected with no handler waiting, kept to be written; the order of
    // the rejections is kept.
    QHash<QV4::Heap::PromiseObject *, Rejection> m_unhandled;
    quint64 m_rejections = 0;
};

#endif // VEKJSPROMISETRACKER_P_H
