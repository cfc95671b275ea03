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
 * says. Qt 5.15 gives each of the two functions a flag of its own where the
 * language has one for both: the guard links them, so that the first call
 * of either wins and a later call, or a throw after either was called,
 * changes nothing.
 *
 * Writing a reason may run the script again (its toJSON, a getter), which
 * may reject and post jobs of its own. Reporting is bounded by generations:
 * the program's own rejections and jobs are generation 0; what runs while a
 * reason of generation g is written, and the jobs it posts, are generation
 * g + 1. Generations 0 and 1 are written in full, each rejection once;
 * generation 2 is refused: its jobs do not run and its rejections are
 * counted in one line. What runs while that line is told is dropped
 * without a count. So a reason whose conversion rejects again, or a host
 * whose receiver does, cannot keep the reporting going.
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
    void rejected(QV4::Heap::PromiseObject *iPromise);
    void postCheck();
    void report();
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
    class GenerationScope;

    // The resolve and reject functions the guard hands a thenable's then():
    // calling one settles the other as well.
    void link(const QV4::Value &iResolve, const QV4::Value &iReject);
    static void settlePartner(VekJsPromiseTracker *iTracker, QV4::Heap::FunctionObject *iFunction);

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
    struct Partner
    {
        QV4::WeakValue self;
        QV4::WeakValue partner;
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
    // Refused since the last report.
    quint64 m_refusedJobs = 0;
    QHash<QV4::Heap::FunctionObject *, Partner> m_partners;
    int m_prunePartnersAt = 64;
    bool m_probing = false;
    bool m_checkPosted = false;
    // Rejected with no handler waiting; the order of the rejections is kept.
    QHash<QV4::Heap::PromiseObject *, Rejection> m_unhandled;
    quint64 m_rejections = 0;
};

#endif // VEKJSPROMISETRACKER_P_H
