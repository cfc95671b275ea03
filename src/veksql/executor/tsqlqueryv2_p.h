#ifndef TSQLQUERYV2_P_H
#define TSQLQUERYV2_P_H

#include "tsqlqueryv2.h"

#include "terror.h"
#include "tsqldialect_p.h"
#include "tsqlselectorv2.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <functional>

// One running select: the query and what every row shaper needs of its columns.
class TSqlSelectRun
{
public:
    QSqlQuery query;
    QStringList names;    // every column, in result order
    QVector<int> columns; // the column indexes shown, the paging column left out
    QStringList formats;  // field format per column index
    // Per column index: a format that reads text, on a driver that hands
    // some text over as bytes (empty when it never does).
    QVector<bool> bytesAsText;

    QVariant value(int iColumn) const;
    QVariantMap rowMap() const;
    QVariantList rowList() const;
    QStringList fieldNames() const;
    // The name of the n-th shown column; empty when there are fewer.
    QString shownName(int iPosition) const;
};

// One insertRow call: what it writes and what it gives back.
struct TSqlInsertPlan
{
    QString table;
    QVariantMap data;
    QStringList fields;
    bool returnId = false;
    QString returnField;
    // The table's auto-increment column, when the returned field is read through it.
    QString keyColumn;
    QString sql;
};

class TSqlQueryV2Private
{
    Q_DECLARE_PUBLIC(TSqlQueryV2)

public:
    explicit TSqlQueryV2Private(TSqlQueryV2 *iQ);

    void checkQueryError(const QSqlQuery &iQuery);
    // Adds a driver failure to the error record, once per distinct text.
    void checkQueryError(const QSqlError &iError);
    void logSql(const QString &iSqlStr) const;
    // The identifier quote of the dialect.
    QString identifierQuote() const;
    // A name between identifier quotes, quote characters inside it doubled.
    QString quoteName(const QString &iName) const;
    QString quoteTableName(const QString &iName) const;
    // A name or term as the dialect writes it in an expression (see TSqlDialect).
    QString expressionText(const QString &iText) const;
    // Whether iTable is a plain "schema.table" that the driver's table list
    // leaves out, so that the catalogue is asked by schema instead.
    bool qualifiedElsewhere(const QString &iTable) const;
    // A name prepared to sit between identifier quotes that a helper adds.
    QString escapeName(const QString &iName) const;

    // Runs one select by the common steps and hands every fetched row to
    // iRow; iHeader sees the columns before the first row. False when the
    // connection could not be opened (nothing ran).
    bool runSelect(const QString &iSqlStr, const QVariantMap &iFieldFormat, const QVariantMap &iParamMap,
                   bool iCheckPrepared, bool iFirstRowOnly, const std::function<void(const TSqlSelectRun &)> &iHeader,
                   const std::function<void(const TSqlSelectRun &)> &iRow);

    // Runs a text overload of the executor with the statement a selector
    // writes for this connection's dialect.
    template<typename R>
    R bySelector(const TSqlSelectorV2 &iSelector,
                 R (TSqlQueryV2::*iTextForm)(const QString &, const QVariantMap &, QVariantMap));
    TSqlSelectorV2 forConnection(const TSqlSelectorV2 &iSelector) const;

    int updateRow(const QString &iTableStr, const QVariantMap &iDataMap, const QVariant &iWhere,
                  const QVariantMap &iUpdatePolicy, const QStringList &iFields, bool *oFailed);
    // The insert statement of one row of iFields, one placeholder a column.
    QString insertSql(const QString &iTableStr, const QStringList &iFields) const;

    // The prepared statement for an insert text, reused while the session
    // lasts: preparing costs a round trip per row otherwise. *oPrepared
    // tells whether it was prepared just now.
    QSqlQuery preparedInsert(const QString &iSqlStr, bool *oPrepared);
    void dropPreparedInserts();
    // Drops the prepared inserts of another session than the connection's
    // own now (a reconnect by another executor on the connection): the
    // server knows none of them.
    void dropStalePreparedInserts();

    // insertRow in its steps: the checks before anything is sent, the
    // statement (false, with the error set, when the returned field cannot
    // be read), and the run with its result.
    bool refuseInsert(const TSqlInsertPlan &iPlan);
    bool planInsert(TSqlInsertPlan &ioPlan);
    // *oUnread: the row went in, but its returned field could not be read.
    QVariant runInsert(const TSqlInsertPlan &iPlan, bool *oUnread);
    // The returned field of the row just inserted through the plan's key
    // column, given the driver's last insert id; *oUnread as for runInsert.
    QVariant keyedResult(TSqlInsertPlan iPlan, const QVariant &iLastId, bool *oUnread);

    // The end of a write that failed after it began to change rows: none of
    // its rows stay. At the outermost level it rolls back; inside a caller's
    // transaction iSavepoint (empty when none was set) takes back its own
    // rows and keeps the caller's.
    void abandonWrite(bool iOutermost, const QString &iSavepoint);
    // A savepoint set inside the caller's transaction; empty when there is none.
    QString setSavepoint();
    bool runSavepointStep(TSqlDialect::SavepointStep iStep, const QString &iName);
    int savepointCount = 0;

    // Whether an insert's returned field is read through the table's
    // auto-increment column instead of a RETURNING clause: MySQL has no such
    // clause, and Qt's MySQL driver hands back no row from MariaDB's.
    bool returnsThroughKey() const;
    // The table's auto-increment column, looked up before anything is sent
    // (once per table and connection); empty, with the error set, when the
    // returned field cannot be read through it.
    QString insertKeyColumn(const QString &iTableStr, const QString &iReturnField);
    // Forgets what was looked up of a table (of every table when iTable is
    // empty): a schema operation may have changed it.
    void forgetTableFacts(const QString &iTable);
    // Forgets what was looked up of the tables of this connection.
    void forgetConnectionFacts();
    // Tells this connection from any other, also from a later one of the
    // same name and from the same one moved to another server or database.
    QString connectionKey() const;
    // Tells the connection's session from any other: a reopen starts a new one.
    QString sessionKey() const;
    // After the connection was opened anew: counts the session on the
    // driver, so that the other executors on the connection see it, and
    // drops what this executor prepared or looked up in the old one.
    void startSession();
    // The returned field of the row just inserted under iKey.
    QVariant insertedValue(const QString &iTableStr, const QString &iReturnField, const QString &iKeyColumn,
                           const QVariant &iKey, bool *oUnread);
    // Records a failure that the executor finds itself like a driver's.
    void setStatementError(const QString &iText);

    // The database type under which literals are written for this
    // connection: the driver name, except for a MySQL or MariaDB session in
    // NO_BACKSLASH_ESCAPES mode, which the server is asked for once per
    // session, again after a SET through an executor, and every time while
    // the session is in that mode.
    QString literalType() const;
    mutable QString literalTypeSession;
    mutable QString literalTypeCache;

    // U+0000 cuts a statement in the drivers and cannot be stored in
    // PostgreSQL text: such a value is refused before anything is sent. These
    // set the error record and give true when they refuse.
    bool refuseNulValues(const QVariantMap &iData, const QStringList &iFields);
    bool refuseNulCondition(const QString &iSqlStr, const QVariant &iWhere);
    void setNulError(const QString &iField);

    // A name that a statement would write as it stands is refused unless the
    // dialect accepts it for its place: before anything is sent and before
    // any transaction level is opened. These set the error record (code
    // "SQL_NAME_REFUSED", the name in the text) and give true when they refuse.
    bool refuseName(const QString &iName, TSqlNameUse iUse, const QString &iRole);
    bool refuseNames(const QStringList &iNames, TSqlNameUse iUse, const QString &iRole);
    bool refuseNames(const QList<TSqlBareName> &iNames);
    // The column names of a condition map or list; a condition text is the caller's SQL.
    bool refuseConditionNames(const QVariant &iWhere);
    // The fields of the simple nodes of a where tree; string nodes are the caller's SQL.
    bool refuseWhereNames(const TSqlWhereAbsV2 &iNode, int iDepth = 0);
    bool refuseSelectorNames(const TSqlSelectorV2 &iSelector);
    void setRefusal(const QString &iText);

    // Takes the connection and the dialect of its driver.
    void setConnection(const QSqlDatabase &iDatabase);
    // Adds the driver options the dialect needs to a connection about to open.
    void applyConnectOptions();
    // begin(); iBeginSql, when given, opens the outermost level instead of
    // the driver's own begin, and its failure fails the call, where a
    // failed driver begin leaves each statement to commit on its own.
    bool beginLevel(bool iCheckConnection, const QString &iBeginSql);

    int transNum = 0;
    QSqlDatabase database;
    // The dialect of the connection's driver; nullptr for a driver none knows.
    const TSqlDialect *dialect = nullptr;
    TError error;
    QString lastErrorText;
    // The first select of the transaction that failed: the commit names it
    // with the error record. Emptied with the record.
    QString failedStatement;
    bool closed = false;
    // Whether the outermost begin got a transaction from the driver, so that a
    // refused commit can be told from a commit with nothing to commit.
    bool transactionStarted = false;
    // The server rolled the open transaction back on its own (see
    // TSqlDialect::endsTransaction). The statements after it run in a new
    // one, so that none commits on its own, and the outermost commit rolls
    // that back too: nothing of the transaction stays, as on a server that
    // refuses every statement of a spoilt transaction.
    bool transactionLost = false;
    QHash<QString, QSqlQuery> insertCache;
    // Prepared inserts dropped while the database transaction is open, freed
    // once it has ended: PostgreSQL frees no statement in a transaction that
    // a failure spoilt, and keeps it for the rest of the session.
    QList<QSqlQuery> retiredInserts;
    // The session (see sessionKey) that insertCache was prepared in.
    QString insertSession;
    TSqlQueryV2 *q_ptr;

    // Schema operations
    // Sets the executor's error record to a refusal of the operation itself.
    void setSchemaError(const QString &iText, const QString &iType);
    // Runs a dialect's statements the way it asks.
    bool runBatch(const TSqlStatementBatch &iBatch);
    // Runs statements one at a time inside one transaction level, stopping
    // and rolling back at the first failure. iDirect runs them on a plain
    // query instead of through execSql.
    bool runStatementList(const QStringList &iStatements, bool iDirect);
    bool createTableWith(const QString &iTableStr, const QVariantMap &iTableStructVarMap);
    // True with the error set for a type text or a name of the table's
    // definition that cannot stand in it; asks the server nothing.
    bool refuseCreate(const QString &iTableStr, const QVariantMap &iTableStructVarMap);
    // The plan of a table creation: its keys, its column definitions and
    // the names it writes as they stand. Runs nothing.
    TSqlCreatePlan createPlan(const QString &iTableStr, const QVariantList &iFields, const QVariantList &iIndexes,
                              bool iOldServer) const;
    // The fields with each collation the server lacks left out, with a line
    // for the log in oNotes: a map read on another server may name one, in
    // that server's quotes too. A collation that is no name stays, for the
    // plan to refuse.
    QVariantList knownCollations(const QVariantList &iFields, QStringList *oNotes);
    // Whether a collation is a name only in another server's quotes.
    bool foreignCollation(const QString &iCollation) const;
    void addCreateKeys(TSqlCreatePlan &ioPlan, const QVariantList &iIndexes) const;
    // False, or true with the error set for a field whose declared type
    // could end the definition early; iTableStr (empty: none yet) is the
    // table whose columns the fields describe.
    bool refuseTypeTexts(const QString &iTableStr, const QVariantList &iFields);
    // True with the error set where an added NOT NULL column would take a
    // value the server makes up in the table's rows.
    bool refuseNotNullAdds(const QString &iTableStr, const QList<TSqlFieldDef> &iAdds);
    // The name every statement of a schema operation writes for the table
    // iName stands for (see TSqlDialect::tableReference); false with the
    // error set where the name reads as more than one table.
    bool resolveTable(const QString &iName, TSqlTableUse iUse, QString *oTable);
    // Whether the table now declares each column as asked, by its presence
    // and NULL flag; sets the error where the server ignored a change.
    bool changesTookHold(const QString &iTableStr, const QList<TSqlFieldDef> &iWanted);
    // Whether the table a resolved name stands for exists.
    bool tableExists(const QString &iTable);
    // Whether the table has the column, as the changes of a table see it.
    bool hasColumn(const QString &iTableStr, const QString &iColumn);
    // Hands a change to a dialect that applies it itself; false with the
    // cause recorded and logged.
    bool changeTable(const QString &iTableStr, const TSqlTableChange &iChange);

    // Migration by statements that alter the table in place.
    bool migrateInPlace(const QString &iTableStr, const QVariantMap &iWanted);
    void migrationAlters(const QVariantList &iWanted, const QVariantList &iCurrent, TSqlMigration &ioMigration) const;
    void migrationAdds(const QVariantList &iWanted, const QStringList &iExisting, TSqlMigration &ioMigration) const;
    // The table's unique keys by name, each with its columns in key order.
    QMap<QString, QStringList> currentUniqueKeys(const QString &iTableStr);
    // Which unique keys the migration drops and adds.
    void planUniqueKeys(const QVariantList &iIndexes, TSqlMigration &ioMigration);
    // Runs a schema change in the session mode the dialect asks for, and
    // gives the session its own mode back afterwards.
    bool runInSchemaSession(const std::function<bool()> &iWork);
};

template<typename R>
R TSqlQueryV2Private::bySelector(const TSqlSelectorV2 &iSelector,
                                 R (TSqlQueryV2::*iTextForm)(const QString &, const QVariantMap &, QVariantMap))
{
    if (refuseSelectorNames(iSelector)) {
        return R();
    }
    const TSqlSelectorV2 selector = forConnection(iSelector);
    return (q_ptr->*iTextForm)(selector.toSql(), selector.fieldFormat(), QVariantMap());
}

#endif // TSQLQUERYV2_P_H
