#ifndef TSQLSQLITEDIALECT_P_H
#define TSQLSQLITEDIALECT_P_H

#include "tsqldialect_p.h"

// SQLite ("QSQLITE"): a table changes by SQLite's own ALTER TABLE where it
// can and else by a rebuild from its own definition (TSqlSqliteRebuild), its
// structure is read from pragmas, a single key column carries the key (and
// with it the auto-increment) in its own definition, and a name stands for
// the table SQLite reads under it, in an attached database too.
class TSqlSqliteDialect : public TSqlDialect
{
public:
    QString driverName() const override;
    QString probeSql() const override;
    bool connectsToServer() const override;
    QString nameQuotes() const override;
    QString booleanLiteral(bool iValue) const override;
    QString expressionText(const QString &iText) const override;
    bool takesExplicitKeys() const override;
    QString clockSql(bool iDateOnly) const override;
    QString typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const override;
    TSqlTypeGrammar typeGrammar() const override;

    void addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &iColumns,
                const QString &iQuotedColumns) const override;
    QString columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                        QString *ioType) const override;

    bool readsDeclaredTypes() const override;
    bool rebuildsTables() const override;
    QString columnNamesSql(const QString &iTable) const override;
    QString tableListSql() const override;
    QString tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                           QString *oRefusal) const override;
    QString referenceExistsSql(const QString &iName) const override;
    bool knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const override;
    bool changeTable(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlTableChange &iChange,
                     QString *oCause) const override;

    // The database and the table a name stands for: "db"."table" as
    // tableReference() writes it, or no database where SQLite finds the
    // table itself (main, for the tables the schema operations change).
    static void splitName(const QString &iTable, QString *oDatabase, QString *oTable);
    // What precedes a pragma or a table to name it in iDatabase: "db".,
    // or nothing for none.
    static QString databasePrefix(const QString &iDatabase);

protected:
    void readKeys(TSqlQueryV2 &iQuery, const QString &iTable, TableKeys &ioKeys) const override;
    QVariantList readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &iKeys) const override;
    QString columnSql(const QString &iTable) const override;
    QVariantMap fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const override;

private:
    // The databases of the connection, in the order SQLite reads a bare name in them.
    QStringList databaseList(TSqlQueryV2 &iQuery) const;
    // The table or view of a database whose name SQLite takes for iName,
    // as a row of "type" and "name" (as stored); empty for none.
    QVariantMap relation(TSqlQueryV2 &iQuery, const QString &iDatabase, const QString &iName) const;
    // What a bare name stands for among iDatabases (see tableReference()).
    QString firstRelation(TSqlQueryV2 &iQuery, const QStringList &iDatabases, const QString &iName, TSqlTableUse iUse,
                          QString *oRefusal) const;
    // The unique keys other than the primary one, read index by index:
    // those over columns alone, which the structure map can describe.
    QVariantList uniqueIndexes(TSqlQueryV2 &iQuery, const QString &iDatabase, const QVariantList &iIndexRows,
                               const QString &iKeyColumn) const;
};

#endif // TSQLSQLITEDIALECT_P_H
