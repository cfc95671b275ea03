#ifndef TSQLQUERYV2_H
#define TSQLQUERYV2_H

#include "veksql_export.h"

#include "terror.h"

#include <memory>

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class TSqlDeleterV2;
class TSqlInserterV2;
class TSqlQueryV2Private;
class TSqlSelectorV2;
class TSqlUpdaterV2;

/*!
 * Runs statements on one database connection, usually one that
 * TSqlConnectionPoolV2 handed to the calling thread. Every operation brings
 * its work between begin() and commit(), which count nesting levels: only
 * the outermost level starts and ends a database transaction. Failures are
 * never thrown; an operation returns its empty result and leaves the reason
 * in lastError(). Every public operation is a slot, so scripts reach it by
 * name. An executor is used from one thread at a time.
 *
 * A name that a statement writes as it stands (the table of a row write or
 * of a selector, a returned field, a where field or condition key, a select
 * column or term, a sequence) is a plain identifier (letters, digits, "_"
 * and "$") or an identifier between the dialect's quotes, optionally
 * qualified; any other is refused with the code "SQL_NAME_REFUSED" before
 * anything is sent. So is a bare word that the server reads as a value
 * rather than a name (TRUE, NULL, CURRENT_USER, on PostgreSQL USER, on MySQL
 * 0x1F or 1e5, ...): a condition on it would hold for every row or none.
 * Between the dialect's quotes such a word is a name. Names that the schema
 * operations write between quotes may hold anything but, where the driver
 * reads its catalogue by a table name, a single quote.
 *
 * Condition values are written as literals of the connection's dialect, a
 * boolean as the literal that a boolean or integer column reads as its true
 * or false and a text column as the text a bound boolean stores there
 * ('true' or 'false' on PostgreSQL, 1 or 0 on SQLite, '1' or '0' elsewhere);
 * JSON values as their plain values; row values are bound.
 */
class VEKSQL_EXPORT TSqlQueryV2 : public QObject
{
    Q_OBJECT

public:
    explicit TSqlQueryV2(QObject *iParent = nullptr);
    explicit TSqlQueryV2(const QSqlDatabase &iDatabase, QObject *iParent = nullptr);
    ~TSqlQueryV2() override;

public Q_SLOTS:
    // ------------------------------------------------------------------
    // Connection and transactions

    //! Opens the connection when needed; with iCheckConnectionBol an open
    //! connection is probed and reopened when the probe fails.
    bool open(bool iCheckConnectionBol = true);
    //! Whether the dialect's probe statement runs on the connection.
    bool isConnected();
    //! Rolls back an open transaction and hands the connection back to the
    //! pool; false when the executor was closed already.
    bool close();
    //! Opens a transaction, or a nested level of the open one; false when the
    //! connection could not be opened.
    bool begin(bool iCheckConnectionBol = true);
    //! Leaves a nested level, or commits at the outermost one; returns the
    //! nesting depth afterwards (0 after a real commit). Where the server
    //! rolled the transaction back on its own (a deadlock on MySQL and
    //! MariaDB), the statements after that ran in a new one, which the
    //! outermost commit rolls back too, with an error saying so.
    int commit();
    //! Leaves a nested level, or rolls back at the outermost one; returns the
    //! nesting depth afterwards.
    int rollback();
    //! Rolls back every open level at once; true when nothing was open.
    bool resetTransNum();
    //! Runs one statement text in its own transaction level.
    bool execSql(const QString &iSqlStr);
    //! A copy of the last failure.
    TError lastError() const;
    //! The text of the last failure.
    QString errorString() const;
    //! Forgets the last failure.
    void clearError();
    //! The driver name of the connection ("QPSQL", "QSQLITE", "QODBC", "QMYSQL", "QOCI").
    QString databaseType() const;
    //! Replaces the connection the statements run on; opens and releases nothing.
    TSqlQueryV2 &setDatabase(const QSqlDatabase &iDatabase);
    //! A copy of the connection handle.
    QSqlDatabase sqlDatabase() const;

    // ------------------------------------------------------------------
    // Selects

    //! The first row's values in column order.
    QVariantList selectArray(const TSqlSelectorV2 &iSqlSelector);
    //! The first row's values in column order, the selector read from a map.
    QVariantList selectArray(const QVariantMap &iDataMap);
    //! The first row's values in column order; iParamMap binds ":name" placeholders.
    QVariantList selectArray(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                             QVariantMap iParamMap = QVariantMap());
    //! The first row as column name to value.
    QVariantMap selectMap(const TSqlSelectorV2 &iSqlSelector);
    //! The first row as column name to value, the selector read from a map.
    QVariantMap selectMap(const QVariantMap &iDataMap);
    //! The first row as column name to value; iParamMap binds ":name" placeholders.
    QVariantMap selectMap(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                          QVariantMap iParamMap = QVariantMap());
    //! The first column of the first row.
    QVariant selectValue(const TSqlSelectorV2 &iSqlSelector);
    //! The first column of the first row, the selector read from a map. The
    //! "where" field names of the map forms are checked names; an operator
    //! given with a value ({"value": v, "operator": op}) is written as it
    //! stands: operators must never come from untrusted input.
    QVariant selectValue(const QVariantMap &iDataMap);
    //! The first column of the first row; iParamMap binds ":name" placeholders.
    QVariant selectValue(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                         QVariantMap iParamMap = QVariantMap());
    //! Every row as a list of values.
    QVariantList selectArrayArray(const TSqlSelectorV2 &iSqlSelector);
    //! Every row as a list of values, the selector read from a map.
    QVariantList selectArrayArray(const QVariantMap &iDataMap);
    //! Every row as a list of values; iParamMap binds ":name" placeholders.
    QVariantList selectArrayArray(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                                  QVariantMap iParamMap = QVariantMap());
    //! Every row as column name to value.
    QVariantList selectArrayMap(const TSqlSelectorV2 &iSqlSelector);
    //! Every row as column name to value, the selector read from a map.
    QVariantList selectArrayMap(const QVariantMap &iDataMap);
    //! Every row as column name to value; iParamMap binds ":name" placeholders.
    QVariantList selectArrayMap(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                                QVariantMap iParamMap = QVariantMap());
    //! {"field": column names, "data": one list of values per row}.
    QVariantMap selectArrayData(const TSqlSelectorV2 &iSqlSelector);
    //! {"field": column names, "data": rows}, the selector read from a map.
    QVariantMap selectArrayData(const QVariantMap &iDataMap);
    //! {"field": column names, "data": rows}; iParamMap binds ":name" placeholders.
    QVariantMap selectArrayData(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                                QVariantMap iParamMap = QVariantMap());
    //! Per row the selector's value field (a column, or a "${column}" template).
    QVariantList selectArrayValue(const TSqlSelectorV2 &iSqlSelector);
    //! Per row the value field, the selector read from a map.
    QVariantList selectArrayValue(const QVariantMap &iDataMap);
    //! Per row the value of iValueField (a column, or a "${column}" template;
    //! empty means the first column).
    QVariantList selectArrayValue(const QString &iSqlStr, const QString &iValueField,
                                  const QVariantMap &iFieldFormat = QVariantMap(),
                                  QVariantMap iParamMap = QVariantMap());
    //! Rows keyed by the selector's unique field.
    QVariantMap selectMapMap(const TSqlSelectorV2 &iSqlSelector);
    //! Rows keyed by the unique field, the selector read from a map.
    QVariantMap selectMapMap(const QVariantMap &iDataMap);
    //! Rows keyed by iKeyField (a column, or a "${column}" template; empty
    //! means the first column); a later row replaces an earlier one.
    QVariantMap selectMapMap(const QString &iSqlStr, const QString &iKeyField,
                             const QVariantMap &iFieldFormat = QVariantMap(), QVariantMap iParamMap = QVariantMap());
    //! Values of the selector's value field keyed by its unique field.
    QVariantMap selectMapValue(const TSqlSelectorV2 &iSqlSelector);
    //! Values keyed by the unique field, the selector read from a map.
    QVariantMap selectMapValue(const QVariantMap &iDataMap);
    //! Values of iValueField keyed by iKeyField (columns or templates; empty
    //! means the first and the second column).
    QVariantMap selectMapValue(const QString &iSqlStr, const QString &iKeyField, const QString &iValueField,
                               const QVariantMap &iFieldFormat = QVariantMap(), QVariantMap iParamMap = QVariantMap());
    //! The number of rows the selector's statement returns without paging:
    //! of a grouped select the groups, of a DISTINCT select the distinct
    //! rows, of an aggregate select one.
    int selectCount(const TSqlSelectorV2 &iSqlSelector);

    // ------------------------------------------------------------------
    // Row writes and updates

    //! Inserts one row; with iReturnLastInsertId gives back the new key
    //! (iReturnField through " RETURNING", else the driver's last insert id).
    //! On MySQL and MariaDB iReturnField is read through the table's
    //! auto-increment column instead, looked up once per table and
    //! connection (a schema operation on the table forgets it); a table
    //! without one is an error and nothing is inserted, and a new row that
    //! cannot be read back through it is taken back (inside a caller's
    //! transaction it stays until the caller's commit or rollback).
    QVariant insertRow(const QString &iTableStr, const QVariantMap &iDataMap, const QStringList &iFields,
                       bool iReturnLastInsertId = false, const QString &iReturnField = QString());
    //! Inserts one row described by a map (see TSqlInserterV2).
    QVariant insertRow(const QVariantMap &iDataMap);
    //! Inserts one row described by an inserter.
    QVariant insertRow(const TSqlInserterV2 &iSqlInserter);
    //! Inserts rows, maps keyed by column or lists in column order, with one
    //! prepared statement. All or nothing: when a row fails, none of the
    //! batch's rows stay; inside a caller's transaction a savepoint takes
    //! back the batch's rows alone.
    void batchInsert(const QString &iTableStr, const QStringList &iFields, const QVariantList &iDataList);
    //! Deletes the rows matching the condition: a map {column: value} (a
    //! list value gives IN, null gives IS NULL), a list of columns compared
    //! with null, or SQL text, which is written as it stands and must never
    //! come from untrusted input. An empty condition deletes nothing. The
    //! keys of a map and the columns of a list are names, refused when they
    //! are not (see above); values are literals. Returns the rows deleted, -1
    //! when the statement failed or a name or a value holding U+0000 was
    //! refused.
    int deleteRow(const QString &iTableStr, const QVariant &iWhere);
    //! Deletes rows described by a map (see TSqlDeleterV2); its "where"
    //! field names are checked names, its operators are written as they stand.
    int deleteRow(const QVariantMap &iDataMap);
    //! Deletes rows described by a deleter.
    int deleteRow(const TSqlDeleterV2 &iSqlDeleter);
    //! Updates the rows identified by iUniqueFields, or inserts the row when
    //! there is none; gives back the value of iAutoIncrField.
    QVariant replaceRow(const QString &iTableStr, const QVariantMap &iDataMap, const QStringList &iUniqueFields,
                        const QVariantMap &iUpdatePolicy = QVariantMap(),
                        const QStringList &iUpdateFields = QStringList(), const QString &iAutoIncrField = QString());
    //! Replaces a row described by a map (see TSqlInserterV2).
    QVariant replaceRow(const QVariantMap &iDataMap);
    //! Replaces a row described by an inserter.
    QVariant replaceRow(const TSqlInserterV2 &iSqlInserter);
    //! Updates the rows matching iWhere (text, map or column list, as for
    //! deleteRow; a column of the list takes its value from iDataMap); an
    //! empty condition updates nothing. Policies "JSON_MERGE" and
    //! "ARRAY_APPEND" merge into a column. Returns the rows the condition
    //! matched, also those that already held the values (on MySQL and
    //! MariaDB through the connect option CLIENT_FOUND_ROWS, which the pool
    //! and the executor add to a connection they open), -1 when it failed.
    int updateRow(const QString &iTableStr, const QVariantMap &iDataMap, const QVariant &iWhere,
                  const QVariantMap &iUpdatePolicy = QVariantMap(), const QStringList &iFields = QStringList());
    //! Updates rows described by an updater.
    int updateRow(const TSqlUpdaterV2 &iSqlUpdater);
    //! Updates rows described by a map (see TSqlUpdaterV2); its "where"
    //! field names are checked names, its operators are written as they stand.
    int updateRow(const QVariantMap &iDataMap);
    //! SQL Server: switches explicit values for the identity column of a
    //! table ("ON"/"OFF"); true at once on PostgreSQL and SQLite, false elsewhere.
    bool setAutoIncrementStatus(const QString &iTableStr, const QString &iStatus);

    // ------------------------------------------------------------------
    // Schema operations

    //! The connection's user tables (no views, no system tables).
    QStringList getTableList();
    //! Whether the table is among getTableList(), compared case-sensitively.
    bool isTableExists(const QString &iTableStr);
    //! The table's column names in the driver's record order; empty for a missing table.
    QStringList getFieldList(const QString &iTableStr);
    //! Whether the table has a column of exactly that name.
    bool isFieldExists(const QString &iTableStr, const QString &iFieldStr);
    //! The table's structure map {"field": [...], "index": [...]} in portable
    //! type words; the empty map for a missing table.
    QVariantMap getTableStruct(const QString &iTableStr);
    //! The server's current date and time, "yyyy-MM-dd hh:mm:ss".
    QString getNow();
    //! The server's current date, "yyyy-MM-dd".
    QString getToday();
    //! Creates a table from a structure map: columns, keys and auto-increment
    //! columns in the dialect of the connection.
    bool createTable(const QString &iTableStr, const QVariantMap &iTableStructVarMap);
    //! Adds one column; true also when a column of that name exists already.
    bool addField(const QString &iTableStr, const QVariantMap &iFieldStructVarMap);
    //! Changes the type, length and NOT NULL flag of one column; a missing
    //! column is added, a column named "id" is left alone.
    bool alterField(const QString &iTableStr, const QVariantMap &iFieldStructVarMap);
    //! Renames a table.
    bool renameTable(const QString &iSrctableStr, const QString &iDesttableStr);
    //! Drops a table.
    bool dropTable(const QString &iTableStr);
    //! Drops one column; true also when the table has no such column.
    bool dropField(const QString &iTableStr, const QString &iFieldNameStr);
    //! Brings a table to the wanted structure map, keeping its rows and every
    //! column the map leaves out; a missing table is created.
    bool replaceTableStruct(const QString &iTableStr, const QVariantMap &iTableStructVarMap);

private:
    Q_DECLARE_PRIVATE_D(d, TSqlQueryV2)
    const std::unique_ptr<TSqlQueryV2Private> d;
    Q_DISABLE_COPY(TSqlQueryV2)
};

#endif // TSQLQUERYV2_H
