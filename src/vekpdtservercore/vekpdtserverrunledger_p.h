#ifndef VEKPDTSERVERRUNLEDGER_P_H
#define VEKPDTSERVERRUNLEDGER_P_H

#include "tautotestexport.h"
#include "vekpdtservercore_export.h"

#include <QString>
#include <QVariantMap>

/*!
 * The ledger of one task run: its record (a JSON file in the service's
 * temporary folder naming the task, the claimed request and the run's
 * files) and its end mark beside it, a file of fixed size made with its room
 * reserved on the disk, where each step of the run is noted in place before
 * the next one begins:
 *
 * | step            | noted by | note in the end mark                        |
 * |-----------------|----------|---------------------------------------------|
 * | prepared        | service  | the record and the empty mark exist          |
 * | group made      | keeper   | "run GROUP GROUP_START KEEPER KEEPER_START" |
 * | released        | program  | "go", by the program's own process once the keeper let it go, before its exec |
 * | ended           | keeper   | "exit N" (it exited), "signal N" (died of a signal, no stop on), "stopped" + "stopped N" (died of signal N after a stop reached the keeper), "failed N" (never started); "stopped" alone: an earlier keeper's |
 * | keeper lost     | service  | "outlived": its program lived on after its keeper ended (or a start found its group so) |
 * | ended by service| service  | "cut": the service ended the group while its program lived (noted before it signals) |
 * | giving back     | service  | "giveback" before the transaction, "owed" when it failed |
 * | kept            | service  | "kept": the request stays taken, its run row is still to go |
 * | settled         | service  | "settled"; then record and mark are removed |
 *
 * Whether the request is the run's at all is not the ledger's to say: the
 * run table of the database (VekPdtServerRunTable) holds a row for the run
 * from the claim's commit to the give-back's (or the settlement's), written
 * in the same transactions. The service holds the mark open from the
 * preparation on, so that it can note also in a folder that turned
 * read-only meanwhile. What a start, or the end of a run, decides is the
 * pure function decide() of what can be observed (recoveryTable()).
 */
class VEK_AUTOTEST_EXPORT(VEKPDTSERVERCORE_EXPORT) VekPdtServerRunLedger
{
public:
    //! The run's row in the run table: whether the request is this run's.
    enum class Row {
        Present,   //!< the claim committed; no give-back nor settlement has yet
        Absent,    //!< never claimed, or given back or settled already
        Unknown,   //!< no row to ask for: a record an earlier version of the service left
        Unreadable //!< the run table cannot be read now
    };
    //! How the run ended, as far as its keeper noted it.
    enum class End {
        None,       //!< not noted: the keeper was lost
        ByItself,   //!< it exited (whatever its status), or died of a signal while no stop was on
        Stopped,    //!< an earlier keeper's "stopped": a stop came while the program ran; how it ended is not noted
        NotStarted, //!< it never started ("failed N")
        CutByStop   //!< it died of a signal after a stop reached its keeper (or its service ended it without one)
    };
    //! What the service noted of the request's settlement.
    enum class GiveBack { None, Owed, InFlight, Kept, Settled };
    //! What a service saw of the program: after its keeper was gone, or
    //! as it ended the run.
    enum class Watch {
        None,     //!< nothing: the keeper never ended while a service watched the program
        Outlived, //!< the program lived on after its keeper ended
        Cut       //!< a service ended the run's group while its program still lived (noted before its signals)
    };
    //! What becomes of a run and its request.
    enum class Action {
        Forget,           //!< remove the files; the request is not this run's to touch
        Wait,             //!< the run still goes: wait within the grace period
        End,              //!< the grace is over: continue the keeper, ask it to stop, end the group
        GiveBack,         //!< the request goes back (service_flag 1), its run row goes
        Keep,             //!< the request stays taken, as decided before; its run row goes
        KeepDone,         //!< the run did its work: the request stays taken, its run row goes
        KeepUnknownEnd,   //!< stays taken and named: the program outlived its keeper and ended unseen
        KeepUnknownOwner, //!< stays taken and named: a record of an earlier version, its claim or give-back unknown
        Leave             //!< the run table cannot be read now: the record stays for a later start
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
        Row row = Row::Unknown;
        GiveBack giveBack = GiveBack::None;
        //! The program was let go ("go"), or the service started it itself.
        bool released = false;
        End end = End::None;
        Watch watch = Watch::None;
        //! The signal that ended the program, where noted (0: none); for
        //! the log only, no row of the table reads it.
        int endSignal = 0;
    };

    //! One row of the recovery table; -1 matches anything.
    struct TableRow
    {
        int going;
        int graceOver;
        int request;
        int row;
        int giveBack;
        int released;
        int end;
        int watch;
        Action action;
    };
    //! The recovery table, in the order its rows are tried; every
    //! observation matches one of them.
    static const TableRow *recoveryTable(int *oSize);
    //! The index of the first row of the table that matches iSeen; -1 for
    //! none (which the table's completeness rules out).
    static int decideRow(const Observation &iSeen);
    //! The action of the first row of the table that matches iSeen.
    static Action decide(const Observation &iSeen);
    //! Why a request goes back, for the log, by what was observed.
    static QString giveBackReason(const Observation &iSeen);

    //! What an end mark says.
    struct Mark
    {
        //! The run's process group and when its first process started (0: not noted).
        qint64 group = 0;
        qint64 groupStart = 0;
        //! The keeper and when it started.
        qint64 keeper = 0;
        qint64 keeperStart = 0;
        //! "claim": the commit note an earlier version of the service wrote.
        bool claimNoted = false;
        bool released = false;
        //! The end note as written ("exit 0", "stopped 15", ...); empty when none.
        QString endNote;
        End end = End::None;
        //! The signal of "signal N" and "stopped N"; 0 otherwise.
        int endSignal = 0;
        GiveBack giveBack = GiveBack::None;
        Watch watch = Watch::None;
    };
    //! Reads the end mark iPath (also one written whole by an earlier keeper).
    static Mark readMark(const QString &iPath);
    //! The end mark of the run record iRecord.
    static QString markPath(const QString &iRecord);
    //! The end mark's reserved size.
    static constexpr int markSize = 256;
    //! Notes iWatch in the end mark open as iMarkFd, on disk before it
    //! returns; false when it cannot be noted.
    static bool noteWatch(int iMarkFd, Watch iWatch);
    //! Opens the end mark iPath for notes in place; -1 when it cannot be.
    static int openMark(const QString &iPath);

    VekPdtServerRunLedger() = default;
    ~VekPdtServerRunLedger();
    Q_DISABLE_COPY(VekPdtServerRunLedger)

    //! Step "prepared": writes the record iRecord as iPath (on disk before
    //! it counts) and the empty end mark beside it, and keeps the mark open.
    //! False with the file and the cause in oFailure, nothing left behind.
    bool prepare(const QString &iPath, const QVariantMap &iRecord, QString *oFailure);
    //! Takes over the ledger of a run a stopped service left at iPath.
    void adopt(const QString &iPath, const QVariantMap &iRecord);
    //! Notes where the request's settlement stands; false when it cannot
    //! be noted. "in flight" is on disk before this returns.
    bool noteGiveBack(GiveBack iState);
    //! Notes iWatch (on disk before this returns); false when it cannot.
    bool noteWatch(Watch iWatch);
    //! Removes record and mark; false, each file named in the log, when
    //! one stays (its folder cannot be written).
    bool remove();

    //! Taken over from a stopped service (adopt()): every note opens the
    //! mark anew.
    bool isAdopted() const { return adopted; }
    QString recordPath() const { return path; }
    QString endMarkPath() const { return markPath(path); }
    //! The run's id: its record's name without the folder and the suffix;
    //! the key of its row in the run table.
    QString runId() const;
    const QVariantMap &record() const { return content; }
    //! Whether the record comes with a row in the run table (a request's
    //! run recorded by this version of the service).
    bool hasRunRow() const;
    //! The end mark as it is now.
    Mark mark() const { return readMark(endMarkPath()); }

private:
    bool note(int iAt, int iRoom, const char *iText, bool iSync);

    QString path;
    QVariantMap content;
    int markFd = -1;
    //! Taken over from a stopped service: the mark is opened for each note.
    bool adopted = false;
};

#endif // VEKPDTSERVERRUNLEDGER_P_H
