#ifndef VEKPDTSERVERRUNTABLE_P_H
#define VEKPDTSERVERRUNTABLE_P_H

#include "tautotestexport.h"
#include "vekpdtservercore_export.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

    //! Makes the table when it is missing (another service may make it at
    //! the same moment); true when it is there. oCreated: made by this call.
    static bool ensure(const QSqlDatabase &iDatabase, bool *oCreated, QString *oError);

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

private:
    //! How many ids one statement names.
    static constexpr int chunk = 500;
};

#endif // VEKPDTSERVERRUNTABLE_P_H
