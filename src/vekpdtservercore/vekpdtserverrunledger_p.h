#ifndef VEKPDTSERVERRUNLEDGER_P_H
#define VEKPDTSERVERRUNLEDGER_P_H

#include "tautotestexport.h"
#include "vekpdtservercore_export.h"

#include <QString>
#include <QVariantMap>

/*!
 * The ledger of one task run: its record (a JSON file in the service's
 * temporary folder naming the task, the claimed request, the claim's
 * transaction where the server has one, and the run's files) and its end
 * mark beside it, a file of fixed size made with its room reserved on the
 * disk, where each step of the run is noted in place before the next one
 * begins:
 *
 * | step            | noted by | note in the end mark                        |
 * |-----------------|----------|---------------------------------------------|
 * | prepared        | service  | the record and the empty mark exist          |
 * | claim committed | service  | "claim", once the claim's commit returned    |
 * | group made      | keeper   | "run GROUP GROUP_START KEEPER KEEPER_START" |
 * | released        | keeper   | "go", just before the program may run       |
 * | ended           | keeper   | "exit N", "signal N" (by itself), "stopped" (ended from outside), "failed N" (never started) |
 * | giving back     | service  | "giveback" before the statement, "owed" when it failed |
 * | settled         | service  | "settled"; then record and mark are removed |
 *
 * A run "ended" without an end note after "go" lost its keeper: how it
 * ended is unknown. The service holds the mark open from the preparation
 * on, so that it can note the settlement also in a folder that turned
 * read-only meanwhile. What a start, or the end of a run, decides is the
 * pure function decide() of what can be observed (recoveryTable()).
 */
class VEK_AUTOTEST_EXPORT(VEKPDTSERVERCORE_EXPORT) VekPdtServerRunLedger
{
public:
    //! Whether the claim of the run's request was committed.
    enum class Claim { Committed, NotCommitted, Unknown };
    //! How the run ended, as far as anyone noted it.
    enum class End { None, ByItself, ByService, NotStarted };
    //! Where the give-back of the run's request stands.
    enum class GiveBack { None, Owed, InFlight, Settled };
    //! What becomes of a run and its request.
    enum class Action {
        Forget, //!< remove the files; the request is not this run's to touch
        Wait, //!< the run still goes: wait within the grace period
        End, //!< the grace is over: continue the keeper, ask it to stop, end the group
        GiveBack, //!< the request goes back (service_flag 1)
        KeepDone, //!< the run did its work: the request stays taken
        KeepUnknownEnd, //!< stays taken and named: the run's keeper was lost
        KeepUnknownClaim, //!< stays taken and named: the claim's commit is unknown
        KeepUnknownGiveBack, //!< stays taken and named: whether a give-back went through is unknown
        Leave //!< the request's row cannot be read now: the record stays for a later start
    };

    //! What can be observed of a run.
    struct Observation
    {
        //! Its keeper or its process group still lives.
        bool going = false;
        //! The grace period for runs still going is over.
        bool graceOver = false;
        //! The run was for a tooling request.
        bool request = false;
        Claim claim = Claim::Unknown;
        GiveBack giveBack = GiveBack::None;
        //! The request's service_flag: 1 open, 0 taken, -1 not known.
        int row = -1;
        //! The keeper let the program go ("go"), or the service started it.
        bool released = false;
        End end = End::None;
    };

    //! One row of the recovery table; -1 matches anything.
    struct TableRow
    {
        int going;
        int graceOver;
        int request;
        int claim;
        int giveBack;
        int row;
        int released;
        int end;
        Action action;
    };
    //! The recovery table, in the order its rows are tried; the last row
    //! matches anything left.
    static const TableRow *recoveryTable(int *oSize);
    //! The index of the first row of the table that matches iSeen.
    static int decideRow(const Observation &iSeen);
    //! The action of the first row of the table that matches iSeen.
    static Action decide(const Observation &iSeen);

    //! What an end mark says.
    struct Mark
    {
        //! The run's process group and when its first process started (0: not noted).
        qint64 group = 0;
        qint64 groupStart = 0;
        //! The keeper and when it started.
        qint64 keeper = 0;
        qint64 keeperStart = 0;
        bool claimCommitted = false;
        bool released = false;
        //! The end note as written ("exit 0", "stopped", ...); empty when none.
        QString endNote;
        End end = End::None;
        GiveBack giveBack = GiveBack::None;
    };
    //! Reads the end mark iPath (also one written whole by an earlier keeper).
    static Mark readMark(const QString &iPath);
    //! The end mark of the run record iRecord.
    static QString markPath(const QString &iRecord);
    //! The end mark's reserved size.
    static constexpr int markSize = 256;

    VekPdtServerRunLedger() = default;
    ~VekPdtServerRunLedger();
    Q_DISABLE_COPY(VekPdtServerRunLedger)

    //! Step "prepared": writes the record iRecord as iPath (on disk before
    //! it counts) and the empty end mark beside it, and keeps the mark open.
    //! False with the file and the cause in oFailure, nothing left behind.
    bool prepare(const QString &iPath, const QVariantMap &iRecord, QString *oFailure);
    //! Takes over the ledger of a run a stopped service left at iPath.
    void adopt(const QString &iPath, const QVariantMap &iRecord);
    //! Step "claim committed": to be called once the commit returned.
    void noteClaimCommitted();
    //! Notes where the give-back stands; false when it cannot be noted.
    //! "in flight" and "settled" are on disk before this returns.
    bool noteGiveBack(GiveBack iState);
    //! Removes record and mark; false, each file named in the log, when
    //! one stays (its folder cannot be written).
    bool remove();

    QString recordPath() const { return path; }
    QString endMarkPath() const { return markPath(path); }
    const QVariantMap &record() const { return content; }
    //! The end mark as it is now.
    Mark mark() const { return readMark(endMarkPath()); }

private:
    bool note(int iAt, int iRoom, const char *iText, bool iSync);

    QString path;
    QVariantMap content;
    int markFd = -1;
};

#endif // VEKPDTSERVERRUNLEDGER_P_H
