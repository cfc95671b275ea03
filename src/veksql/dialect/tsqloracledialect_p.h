/*
 * Declares the Oracle dialect as a subclass of TSqlDialect. It overrides the base hooks for
 * probing the server, clock and savepoint SQL, paged selects, type text and grammar, reading
 * constraints and columns, and building the statements that create, alter, rename and migrate
 * tables. Two private helpers are used only by this class.
 */
#ifndef TSQLORACLEDIALECT_P_H
#define TSQLORACLEDIALECT_P_H

#include "tsqldialect_p.h"

// Oracle ("QOCI"): serial columns numbered by a sequence and a trigger,
// statements run one at a time and never joined, and CLOB and BLOB columns
// left as they are.
class TSqlOracleDialect : public TSqlDialect
{
public:
    QString driverName() const override;
    QString probeSql() const override;
    QString pagedSelect(const QString &iSelect, const QString &iOrderClause, const QStringList &iOrderTerms, int iLimit,
                        int iOffset) const override;
    QString clockSql(bool iDateOnly) const override;
    QString savepointSql(SavepointStep iStep, const QString &iName) const override;
    const QStringList &valueWords() const override;
    QString typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const override;
    TSqlTypeGrammar typeGrammar() const override;

    QString constraintSql(const QString &iTable) const override;
    bool isUniqueConstraint(const QVariantMap &iRow) const override;

    // ioPlan and ioType are taken by non-const reference and pointer, so this call may change both
    // the plan and the column's type text as well as return its flags.
    QString columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                        QString *ioType) const override;
    TSqlStatementBatch createStatements(const TSqlCreatePlan &iPlan) const override;

    TSqlStatementBatch addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                           const QString &iDefinition) const override;
    // Among the statement builders here, only this one takes a query, which lets it read from the
    // server while building the batch.
    TSqlStatementBatch alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlFieldDef &iField,
                                             const QString &iType, const QVariantMap &iCurrent) const override;
    QString renameTableSql(const QString &iFrom, const QString &iTo) const override;
    QString dropColumnSql(const QString &iTable, const QString &iColumn) const override;

    QStringList migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted, const TSqlFieldDef &iCurrent,
                                       bool iOldServer) const override;
    QString migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted, bool iOldServer) const override;
    QString dropUniqueSql(const QString &iTable, const QString &iName) const override;
    // The default argument of a virtual override binds to the static type of the call, so a call
    // through a TSqlDialect reference uses the base declaration's default instead.
    QString addUniqueSql(const QString &iTable, const QString &iQuotedColumns,
                         const QString &iName = QString()) const override;
    bool runsStatementsDirectly() const override;

protected:
    bool constraintCounts(const QVariantMap &iRow) const override;
    QString columnSql(const QString &iTable) const override;
    QVariantMap fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const override;

private:
    // The sequence and the trigger that number a "SERIAL" column.
    QStringList serialStatements(const QString &iTable, const QString &iColumn) const;
    // iCurrentNotNull carries the column's present nullability next to the wanted field, so the
    // statement can be built from the two together.
    QString modifySql(const QString &iTable, const TSqlFieldDef &iField, const QString &iType,
                      bool iCurrentNotNull) const;
};

#endif // TSQLORACLEDIALECT_P_H
