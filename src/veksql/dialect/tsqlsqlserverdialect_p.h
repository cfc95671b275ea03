/*
 * Declares the SQL Server dialect: overrides of TSqlDialect's hooks plus two private helpers.
 * bracketName quotes constraint names, and alterColumnSql builds the one ALTER COLUMN statement
 * that both the alter path and the migrate path use.
 */
#ifndef TSQLSQLSERVERDIALECT_P_H
#define TSQLSQLSERVERDIALECT_P_H

#include "tsqldialect_p.h"

// SQL Server through ODBC ("QODBC"): identity columns, constraint names in
// brackets, and dates kept as text on a server of version 9.
class TSqlSqlServerDialect : public TSqlDialect
{
public:
    QString driverName() const override;
    QString probeSql() const override;
    QString connectionDatabaseName(const QString &iHost, const QString &iName) const override;
    QString pagedSelect(const QString &iSelect, const QString &iOrderClause, const QStringList &iOrderTerms, int iLimit,
                        int iOffset) const override;
    // iTable and iStatus are both inserted verbatim.
    QString identityInsertSql(const QString &iTable, const QString &iStatus) const override;
    QString savepointSql(SavepointStep iStep, const QString &iName) const override;
    const QStringList &valueWords() const override;
    QString clockSql(bool iDateOnly) const override;
    QString typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const override;
    // Runs a query against the server; true when the product version starts with '9'.
    bool isOldServer(TSqlQueryV2 &iQuery) const override;

    QString constraintSql(const QString &iTable) const override;

    // Only the field is read; the plan, the entry and ioType are left alone.
    QString columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                        QString *ioType) const override;

    TSqlStatementBatch addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                           const QString &iDefinition) const override;
    TSqlStatementBatch alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlFieldDef &iField,
                                             const QString &iType, const QVariantMap &iCurrent) const override;
    QString renameTableSql(const QString &iFrom, const QString &iTo) const override;

    // Empty when type, length and not-null already match.
    QStringList migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted, const TSqlFieldDef &iCurrent,
                                       bool iOldServer) const override;
    QString migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted, bool iOldServer) const override;
    QString dropUniqueSql(const QString &iTable, const QString &iName) const override;
    // An empty name falls back to the base class's unnamed constraint.
    QString addUniqueSql(const QString &iTable, const QString &iQuotedColumns,
                         const QString &iName = QString()) const override;
    bool keepsKeysOfAlteredColumns() const override;
    Qt::CaseSensitivity columnNameCase() const override;

protected:
    // The three protected hooks read the catalogue. columnSql lists the columns, fieldFromRow
    // turns each row into a field map, and completeField adds next_value to SERIAL fields only,
    // running a max() query to get it.
    QString columnSql(const QString &iTable) const override;
    QVariantMap fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const override;
    void completeField(TSqlQueryV2 &iQuery, const QString &iTable, QVariantMap &ioField) const override;

private:
    // Static: it needs no dialect state and doubles each ']' in the name.
    static QString bracketName(const QString &iName);
    QString alterColumnSql(const QString &iTable, const TSqlFieldDef &iField, const QString &iType) const;
};

#endif // TSQLSQLSERVERDIALECT_P_H
