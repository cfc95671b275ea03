#ifndef TSQLSQLITEREBUILD_P_H
#define TSQLSQLITEREBUILD_P_H

#include "tsqldialect_p.h"
#include "tsqlsqlitetext_p.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QVariant>

/*
 * One change of an existing SQLite table. SQLite's own ALTER TABLE does
 * what it can (a column that may start empty is added, a column is
 * dropped), so that its own checks apply. Anything else rebuilds the table
 * from its own CREATE TABLE text, changed only where the change asks, with
 * its indexes and triggers made again from their own texts.
 *
 * Everything runs inside a savepoint, which is rolled back when a statement
 * fails, when a view or trigger that compiled before no longer compiles, or
 * when a foreign key of the table or of a table referring to it breaks.
 */
class TSqlSqliteRebuild
{
public:
    TSqlSqliteRebuild(TSqlQueryV2 &iQuery, const TSqlDialect &iDialect, const QString &iTable);

    // False with the cause in oCause, or with oCause empty when the
    // executor has recorded the failing statement's own error.
    bool apply(const TSqlTableChange &iChange, QString *oCause);

private:
    struct Index
    {
        QString name;
        QString sql;
        QStringList columns;
        bool key = false; // a unique key that the table structure map reports
    };

    // A statement that compiles only while a view or the triggers of a table
    // work, written anew each time: an update names the columns of the moment.
    // A virtual table that reads the table (an FTS index over its columns)
    // finds them only when it runs: its probe reads a row.
    struct Probe
    {
        enum class Kind { Select, Insert, Update, Delete, Read };
        Kind kind;
        QString object; // how the cause names it
        QString target; // the view or table, quoted
        QString table;  // the table whose columns an update sets
        QString database; // the database that holds it; empty where SQLite finds it
    };

    bool plan(const TSqlTableChange &iChange, QString *oCause);
    bool read(QString *oCause);
    void readIndexes();
    bool planDrop(const QString &iColumn, QString *oCause);
    bool planDropByRebuild(const QString &iColumn, QString *oCause);
    // iPrimary: the key columns the table has, or is to have. iCurrent: the
    // column as it reads; null where the structure map does not describe it.
    bool planAlter(const TSqlFieldDef &iField, const QStringList &iPrimary, QString *oCause,
                   const TSqlFieldDef *iCurrent = nullptr);
    QStringList primaryColumns() const;
    // True, with the cause, for a SERIAL column that is not iPrimary alone.
    bool refusesSerial(const TSqlFieldDef &iField, const QStringList &iPrimary, QString *oCause) const;
    bool planMigrate(const QVariantMap &iWanted, QString *oCause);
    bool planGenerated(QMap<QString, QVariant> &ioWanted, const QStringList &iPrimary, QString *oCause);
    void planKeys(const QVariantList &iWanted, const QStringList &iAdded, QString *oPrimaryColumn);
    bool removeUnwantedKeys(const QVector<TSqlSqliteText::Key> &iKeys, const QStringList &iPrimary,
                            const QVector<bool> &iTaken);
    bool isReported(const QStringList &iUniqueColumns) const;
    void addKeyClause(const QString &iKind, const QStringList &iColumns);
    void retype(int iItem, const TSqlFieldDef &iField, const TSqlFieldDef *iCurrent);
    QString definition(const TSqlFieldDef &iField, bool iPrimary) const;

    bool run(bool iRebuild, QString *oCause);
    bool runInSavepoint(bool iRebuild, bool iKeysOn, QString *oCause);
    bool rebuild(QString *oCause);
    // Whether the rebuilt table holds as many rows as the one it replaces.
    bool sameRowCount(const QString &iBackup, QString *oCause) const;
    // iTemporary: the temporary triggers that were on the table.
    bool recreateTriggers(const QStringList &iTemporary);
    QString copySql(const QString &iTo, const QString &iFrom) const;
    bool restoreSequence();
    bool setForeignKeys(bool iOn);
    // A view or trigger that names the dropped column between double
    // quotes, and its text with the name between backticks.
    struct StrictCopy
    {
        QString drop;
        QString create;
    };

    QVector<Probe> probes() const;
    // The virtual tables whose definition names the table.
    QVector<Probe> readerProbes() const;
    QString probeSql(const Probe &iProbe) const;
    QVector<bool> compile(const QVector<Probe> &iProbes, QString *oFirstError) const;
    bool stillCompiles(const QVector<Probe> &iProbes, const QVector<bool> &iBefore, QString *oCause) const;
    QList<StrictCopy> strictCopies() const;
    // What compiles while the copies stand in for the views and triggers;
    // empty without copies.
    QVector<bool> compileStrict(const QList<StrictCopy> &iCopies, const QVector<Probe> &iProbes) const;
    bool keepsReferences(const QList<StrictCopy> &iCopies, const QVector<Probe> &iProbes, const QVector<bool> &iBefore,
                         QString *oCause) const;
    QStringList keyTables() const;
    // Per table of keyTables(), the references that break its keys; a table
    // whose check fails has none.
    QHash<QString, QStringList> brokenReferences() const;
    // One "rowid|parent" a broken reference; false with the check's own error.
    bool brokenReferences(const QString &iTable, QStringList *oBroken, QString *oError) const;
    bool keysHold(bool iKeysOn, const QHash<QString, QStringList> &iBefore, QString *oCause) const;

    // The table's own database in statements: a name in it, its
    // sqlite_master, and the arguments of a pragma function on a name in
    // it. Without a database, main is the table's and SQLite finds the name.
    QString qualified(const QString &iName) const;
    QString master() const;
    QString pragmaArguments(const QString &iName) const;
    QString pragmaArguments(const QString &iName, const QString &iDatabase) const;
    // The same for the views, triggers and virtual tables that read the
    // table, written with their database.
    QString ownPrefix() const;
    QString ownMaster() const;
    // A CREATE text of sqlite_master made in the table's database.
    QString inDatabase(const QString &iCreateSql) const;

    QVariantList rows(const QString &iSql) const;
    // Runs a statement whose failure is read rather than recorded.
    bool runUnrecorded(const QString &iSql) const;
    QString literal(const QString &iName) const;

    TSqlQueryV2 &mQuery;
    const TSqlDialect &mDialect;
    // The table as the executor names it, its database (empty: main, found
    // by SQLite) and its own name, and how causes name it.
    const QString mReference;
    QString mDatabase;
    QString mTable;
    QString mShown;
    std::function<bool(const QString &)> mBegin;

    // The table as it is.
    QString mTableSql;
    bool mWithoutRowid = false;
    QList<Index> mIndexes;
    QStringList mTriggers;
    // The temporary triggers that may be on the table, in their order: name and text.
    QList<QPair<QString, QString>> mTempTriggers;
    QStringList mColumns; // every column, the generated ones included
    QStringList mCopied;  // the columns that hold stored values
    QVariant mSequence;

    // What the change does: statements run where the table stands, or a
    // new definition to rebuild the table from.
    QStringList mInPlace;
    TSqlSqliteText mNew;
    QStringList mDroppedIndexes;
    QString mKeyColumn; // the single key column the text declares
    QString mDropped;   // the column a drop takes out
    bool mCheckKeys = false;
};

#endif // TSQLSQLITEREBUILD_P_H
