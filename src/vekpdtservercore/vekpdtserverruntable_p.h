#ifndef VEKPDTSERVERRUNTABLE_P_H
#define VEKPDTSERVERRUNTABLE_P_H

#include "tautotestexport.h"
#include "vekpdtservercore_export.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

/*!
 * The service's own table in the plant database, "vek_pdt_service_run":
 * one row for each run of a claimed tooling request, from the claim's
 * commit to the give-back's (or the run's settlement), written in those
 * very transactions. It says, on every server, whether a claim or a
 * give-back that a kill cut short was committed: a row is there exactly
 * while the request is its run's.
 *
 * | column       | type         | what                                         |
 * |--------------|--------------|----------------------------------------------|
 * | run_id       | VARCHAR(36)  | the run's id (its ledger's name), the key    |
 * | request_id   | VARCHAR(255) | the claimed request's id, as text            |
 * | service_name | VARCHAR(255) | the service that claimed it                  |
 * | claimed_at   | VARCHAR(19)  | when, "yyyy-MM-dd hh:mm:ss" (local time)     |
 *
 * Each service reads and removes only the rows of its own ledgers.
 * Statements are bounded by the session's bounds, which the caller sets.
 */
class VEK_AUTOTEST_EXPORT(VEKPDTSERVERCORE_EXPORT) VekPdtServerRunTable
{
public:
    //! The table's name.
    static QString name();
    //! Whether iRunId may be a run's id (a UUID as the ledger names it).
    static bool isRunId(const QString &iRunId);

    //! The privileges the service's database user needs on the table: one
    //! for each kind of statement the service runs on it.
    static QStringList privileges();

    //! What ensure() found.
    enum class State {
        Ready,     //!< there, and (where the server tells) every privilege held
        Missing,   //!< not there, and making it failed
        Denied,    //!< there, but the service's user lacks a privilege on it
        Unreadable //!< there, the privileges held (or not told), but it cannot be read now
    };
    struct Check
    {
        State state = State::Missing;
        //! Made by this call.
        bool created = false;
        //! The privileges() the user lacks, where the server tells.
        QStringList lacking;
        //! The error of the statement that failed for the state: the
        //! reading for Denied and Unreadable (empty when the reading went
        //! through), the making for Missing.
        QString error;
        //! Missing: the error of the reading that found no table.
        QString readError;
    };
    //! Makes the table when it is missing (another service may make it at
    //! the same moment). Whether it is there, and what the user may do
    //! with it, the server's catalog says, not the text of an error.
    static Check ensure(const QSqlDatabase &iDatabase);

    //! One row to insert.
    struct Entry
    {
        QString runId;
        //! The request's id as a literal of the database's dialect.
        QString requestLiteral;
    };
    //! The statement that inserts iEntries for service iService, to be run
    //! in the claim's open transaction; empty for no entries.
    static QString insertStatement(const QSqlDatabase &iDatabase, const QList<Entry> &iEntries,
                                   const QString &iService);

    //! Which of iRunIds have a row, in oPresent; false with oError when the
    //! table cannot be read (oPresent then holds nothing sure).
    static bool present(const QSqlDatabase &iDatabase, const QStringList &iRunIds, QSet<QString> *oPresent,
                        QString *oError);
    //! Removes the rows of iRunIds; the ids whose rows are surely gone go to
    //! oRemoved. False with oError when a statement failed.
    static bool remove(const QSqlDatabase &iDatabase, const QStringList &iRunIds, QStringList *oRemoved,
                       QString *oError);

    //! What a give-back did.
    enum class GiveBack {
        Failed,     //!< nothing changed (oError says why)
        NotTheRuns, //!< the run had no row: the request is not the run's (any more)
        GivenBack,  //!< the row is gone and the request open again
        NotTaken    //!< the row is gone; the request was not marked taken (or is gone)
    };
    //! In one transaction: removes run iRunId's row and, when it was there,
    //! marks the request iRequestLiteral untaken (service_flag 1).
    static GiveBack giveBack(const QSqlDatabase &iDatabase, const QString &iRunId, const QString &iRequestLiteral,
                             QString *oError);

    //! A row of the table.
    struct Row
    {
        QString runId;
        QString requestId;
        QString claimedAt;
    };
    //! The rows of service iService whose runs have no record: reads the
    //! service's rows, then asks iRecords for the runs that have a record
    //! (their ids, in lower case), then reads the rows again. A row counts
    //! only when it was there both times: a run that ended in between took
    //! its row and then its record along, and one claimed in between wrote
    //! its record first. The first iFirst of them go to oFirst, how many
    //! there are to oCount. False with oError when a reading failed.
    static bool unrecorded(const QSqlDatabase &iDatabase, const QString &iService,
                           const std::function<QSet<QString>()> &iRecords, int iFirst, QList<Row> *oFirst, int *oCount,
                           QString *oError);
    //! The request of each of iRunIds that has a row, by run id (lower case).
    static bool requests(const QSqlDatabase &iDatabase, const QStringList &iRunIds, QHash<QString, QString> *oRequests,
                         QString *oError);

private:
    //! How many ids one statement names.
    static constexpr int chunk = 500;
};

#endif // VEKPDTSERVERRUNTABLE_P_H
