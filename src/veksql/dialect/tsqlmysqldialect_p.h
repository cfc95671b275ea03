#ifndef TSQLMYSQLDIALECT_P_H
#define TSQLMYSQLDIALECT_P_H

#include "tsqldialect_p.h"

// MySQL and MariaDB ("QMYSQL"): backquoted names, keys read from its index
// list, and every ALTER committed at once.
class TSqlMySqlDialect : public TSqlDialect
{
public:
    // iNoBackslashEscapes: literals for a session in NO_BACKSLASH_ESCAPES
    // mode, where a backslash is an ordinary character.
    explicit TSqlMySqlDialect(bool iNoBackslashEscapes = false);

    // The database type under which literals are written for a session in
    // NO_BACKSLASH_ESCAPES mode: only quotes are doubled.
    static QString noBackslashEscapesType();

    QString driverName() const override;
    QString probeSql() const override;
    QString identifierQuote() const override;
    const QStringList &valueWords() const override;
    QString connectOptions(const QString &iOptions) const override;
    bool literalsDependOnSession() const override;
    QString sessionLiteralType(const QSqlDatabase &iDatabase) const override;
    QString stringLiteral(const QString &iText) const override;
    bool endsTransaction(const QSqlError &iError) const override;
    bool handsTextAsBytes() const override;
    QString clockSql(bool iDateOnly) const override;
    QString typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const override;
    TSqlTypeGrammar typeGrammar() const override;

    QString constraintSql(const QString &iTable) const override;
    bool isUniqueConstraint(const QVariantMap &iRow) const override;
    QString constraintName(const QVariantMap &iRow) const override;

    void addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &iColumns,
                const QString &iQuotedColumns) const override;
    QString columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                        QString *ioType) const override;

    TSqlStatementBatch addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                           const QString &iDefinition) const override;
    TSqlStatementBatch alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlFieldDef &iField,
                                             const QString &iType, const QVariantMap &iCurrent) const override;
    QVariantMap readField(TSqlQueryV2 &iQuery, const QString &iTable, const QString &iColumn) const override;
    bool readsDeclaredTypes() const override;
    QString tableListSql() const override;
    static QString tablesReadSql(const QStringList &iReadings);
    QString tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                           QString *oRefusal) const override;
    QString referenceExistsSql(const QString &iName) const override;
    QString columnNamesSql(const QString &iTable) const override;
    bool fillsNewNotNullColumns() const override;
    bool knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const override;
    QString renameTableSql(const QString &iFrom, const QString &iTo) const override;

    QStringList migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted, const TSqlFieldDef &iCurrent,
                                       bool iOldServer) const override;
    QString dropUniqueSql(const QString &iTable, const QString &iName) const override;
    // One ALTER TABLE with every change as a clause of it: the server applies
    // it whole or not at all, and no other session sees the table between.
    TSqlStatementBatch migrationBatch(TSqlQueryV2 &iQuery, const TSqlMigration &iMigration) const override;
    Qt::CaseSensitivity columnNameCase() const override;
    QString strictSessionSql(TSqlQueryV2 &iQuery, QString *oRestore) const override;

protected:
    bool constraintCounts(const QVariantMap &iRow) const override;
    QString constraintKind(const QVariantMap &iRow) const override;
    QString qualifiedTableSql(const QString &iSchema, const QString &iTable) const override;
    QString columnSql(const QString &iTable) const override;
    QVariantList readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &iKeys) const override;
    QVariantMap fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const override;

private:
    void splitName(const QString &iTable, QString *oSchema, QString *oTable) const;
    const bool noBackslashEscapes;
    QString modifyColumnSql(const QString &iTable, const TSqlFieldDef &iField, const QString &iType) const;
    QString addColumnClause(const TSqlFieldDef &iField, bool iOldServer) const;
    // The MODIFY COLUMN clauses of the alters, each from the column's own
    // definition in iCreateTable, with the log lines of what a new type
    // cannot keep in ioBatch; false, with ioBatch's refusal, when a column
    // has no definition there or cannot be changed as asked.
    bool modifyClauses(const TSqlMigration &iMigration, const QString &iCreateTable, QStringList *oClauses,
                       TSqlStatementBatch &ioBatch) const;
};

#endif // TSQLMYSQLDIALECT_P_H
