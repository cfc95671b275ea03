#include "tsqlsqliterebuild_p.h"

#include "tsqlqueryv2.h"
#include "tsqlsqlitedialect_p.h"

#include "tlogger.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString kSavepoint = QStringLiteral("vek_rebuild");
const QString kStrictSavepoint = QStringLiteral("vek_strict");
const QString kSerial = QStringLiteral("SERIAL");

void logSql(const QString &iSql)
{
    if (TLogger::instance()->debugLevel() >= 4) {
        TLogger::instance()->writeLog(iSql, QStringLiteral("sql"), QString(), QString(), 4);
    }
}

bool sameName(const QString &iLeft, const QString &iRight) { return iLeft.compare(iRight, Qt::CaseInsensitive) == 0; }

bool sameColumns(const QStringList &iLeft, const QStringList &iRight)
{
    return iLeft.size() == iRight.size() && std::equal(iLeft.cbegin(), iLeft.cend(), iRight.cbegin(), sameName);
}

// The same columns in any order: such keys guard the same rows.
bool sameColumnSet(const QStringList &iLeft, const QStringList &iRight)
{
    const auto byName = [](const QString &iA, const QString &iB) { return iA.compare(iB, Qt::CaseInsensitive) < 0; };
    QStringList left = iLeft;
    QStringList right = iRight;
    std::sort(left.begin(), left.end(), byName);
    std::sort(right.begin(), right.end(), byName);
    return sameColumns(left, right);
}

// Each wanted key takes a key of the table over the same columns, in the
// same order first, then in another; false for a wanted key that takes
// none. oTaken: per key of the table, whether a wanted one took it.
QVector<bool> takeKeys(const QList<QStringList> &iWanted, const QList<QStringList> &iTable, QVector<bool> *oTaken)
{
    QVector<bool> found(iWanted.size(), false);
    *oTaken = QVector<bool>(iTable.size(), false);
    for (const auto same : {sameColumns, sameColumnSet}) {
        for (int w = 0; w < iWanted.size(); ++w) {
            for (int t = 0; t < iTable.size() && !found.at(w); ++t) {
                if (!oTaken->at(t) && same(iWanted.at(w), iTable.at(t))) {
                    found[w] = true;
                    (*oTaken)[t] = true;
                }
            }
        }
    }
    return found;
}

bool containsName(const QStringList &iNames, const QString &iName)
{
    return std::any_of(iNames.cbegin(), iNames.cend(), [&](const QString &iOther) { return sameName(iOther, iName); });
}

QString text(const QVariant &iRow, const char *iKey) { return iRow.toMap().value(QLatin1String(iKey)).toString(); }

// The first PRIMARY entry's columns and every UNIQUE entry's of a structure map's "index" list.
void wantedKeys(const QVariantList &iIndexes, QStringList *oPrimary, QList<QStringList> *oUnique)
{
    for (const QVariant &entry : iIndexes) {
        const QString type = text(entry, "type").toUpper();
        const QStringList columns = text(entry, "field").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (type == QLatin1String("PRIMARY") && oPrimary->isEmpty()) {
            *oPrimary = columns;
        } else if (type == QLatin1String("UNIQUE") && !columns.isEmpty()) {
            oUnique->append(columns);
        }
    }
}

// Whether a name, a string or a quoted name of the SQL text reads as iName.
bool textNames(const QString &iSql, const QString &iName)
{
    const QVector<TSqlSqliteText::Token> tokens = TSqlSqliteText::tokenize(iSql);
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const TSqlSqliteText::Token &iToken) {
        using Kind = TSqlSqliteText::Token::Kind;
        return (iToken.kind == Kind::Word || iToken.kind == Kind::String || iToken.kind == Kind::Quoted)
               && sameName(TSqlSqliteText::unquote(iSql.mid(iToken.start, iToken.size)), iName);
    });
}

// " (rowid 3, 7)" for references "rowid|parent"; a table without row ids has none to name.
QString rowIdsText(const QStringList &iReferences)
{
    QStringList ids;
    for (const QString &reference : iReferences) {
        const QString id = reference.section(QLatin1Char('|'), 0, 0);
        if (!id.isEmpty() && ids.size() < 5) {
            ids.append(id);
        }
    }
    const QString more = iReferences.size() > ids.size() && !ids.isEmpty() ? QStringLiteral(", ...") : QString();
    return ids.isEmpty() ? QString() : QStringLiteral(" (rowid %1%2)").arg(ids.join(QStringLiteral(", ")), more);
}

} // namespace

TSqlSqliteRebuild::TSqlSqliteRebuild(TSqlQueryV2 &iQuery, const TSqlDialect &iDialect, const QString &iTable)
    : mQuery(iQuery)
    , mDialect(iDialect)
    , mReference(iTable)
{
    TSqlSqliteDialect::splitName(iTable, &mDatabase, &mTable);
    mShown = mDatabase.isEmpty() ? mTable : mDatabase + QLatin1Char('.') + mTable;
}

bool TSqlSqliteRebuild::apply(const TSqlTableChange &iChange, QString *oCause)
{
    mBegin = iChange.begin;
    if (!plan(iChange, oCause)) {
        return false;
    }
    const bool rebuilds = mNew.text() != mTableSql || !mDroppedIndexes.isEmpty();
    if (!rebuilds && mInPlace.isEmpty()) {
        return true; // the table is as wanted already
    }
    mCheckKeys = mCheckKeys || rebuilds;
    return run(rebuilds, oCause);
}

// ----------------------------------------------------------------------
// What the change does

bool TSqlSqliteRebuild::plan(const TSqlTableChange &iChange, QString *oCause)
{
    const TSqlFieldDef field {QVariant(iChange.field)};
    switch (iChange.kind) {
    case TSqlTableChange::Kind::DropColumn:
        return planDrop(iChange.column, oCause);
    case TSqlTableChange::Kind::AddColumn:
        if (!field.notNull && field.type != kSerial) {
            mInPlace.append(
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(qualified(mTable), definition(field, false)));
            return true;
        }
        // SQLite adds neither a NOT NULL column without a default nor a key.
        if (refusesSerial(field, QStringList(), oCause) || !read(oCause)) {
            return false;
        }
        mNew.addColumn(definition(field, false));
        return true;
    case TSqlTableChange::Kind::AlterColumn: {
        // A column asked for as it reads is left as it is, with nothing run.
        const QVariantMap asRead = mDialect.readField(mQuery, mReference, field.name);
        const TSqlFieldDef current {QVariant(asRead)};
        if (!asRead.isEmpty() && field.sameColumn(current)) {
            return true;
        }
        return read(oCause) && planAlter(field, primaryColumns(), oCause, asRead.isEmpty() ? nullptr : &current);
    }
    case TSqlTableChange::Kind::Migrate:
        return read(oCause) && planMigrate(iChange.wanted, oCause);
    }
    return false;
}

bool TSqlSqliteRebuild::read(QString *oCause)
{
    const QString table = literal(mTable);
    // A temporary table (which a bare name finds before one of main) is not
    // rebuilt: its text cannot be read back as a temporary one.
    const bool temporary
            = mDatabase == QLatin1String("temp")
              || (mDatabase.isEmpty()
                  && !rows(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = '%1' "
                                          "COLLATE NOCASE")
                                   .arg(table))
                              .isEmpty());
    if (temporary) {
        *oCause = QStringLiteral("%1: a temporary table cannot be rebuilt: its definition cannot be read").arg(mShown);
        return false;
    }
    mTableSql = mQuery.selectValue(QStringLiteral("SELECT sql FROM %1 WHERE type = 'table' AND name = '%2'")
                                           .arg(master(), table),
                                   QVariantMap(), QVariantMap())
                        .toString();
    mNew = TSqlSqliteText(mTableSql);
    if (!mNew.isValid()) {
        *oCause = QStringLiteral("%1: its definition cannot be read for a rebuild").arg(mShown);
        return false;
    }
    mWithoutRowid = mNew.withoutRowid();
    readIndexes();
    for (const QVariant &row : rows(QStringLiteral("SELECT sql FROM %1 WHERE type = 'trigger' AND tbl_name = '%2' "
                                                   "COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid")
                                            .arg(master(), table))) {
        mTriggers.append(text(row, "sql"));
    }
    for (const QVariant &row : rows(QStringLiteral("SELECT name, sql FROM temp.sqlite_master WHERE type = 'trigger' "
                                                   "AND tbl_name = '%1' COLLATE NOCASE ORDER BY rowid")
                                            .arg(table))) {
        mTempTriggers.append(qMakePair(text(row, "name"), text(row, "sql")));
    }
    for (const QVariant &row : rows(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(%1) ORDER BY cid")
                                            .arg(pragmaArguments(mTable)))) {
        mColumns.append(text(row, "name"));
        if (row.toMap().value(QStringLiteral("hidden")).toInt() == 0) {
            mCopied.append(mColumns.last());
        }
    }
    if (!rows(QStringLiteral("SELECT 1 FROM %1 WHERE name = 'sqlite_sequence'").arg(master())).isEmpty()) {
        mSequence = mQuery.selectValue(QStringLiteral("SELECT seq FROM %1 WHERE name = '%2'")
                                               .arg(qualified(QStringLiteral("sqlite_sequence")), table),
                                       QVariantMap(), QVariantMap());
    }
    return true;
}

// The indexes made by their own statement; the ones a table constraint
// makes come back with the table.
void TSqlSqliteRebuild::readIndexes()
{
    const QVariantList indexRows
            = rows(QStringLiteral("SELECT m.name AS name, m.sql AS sql, l.\"unique\" AS isunique, l.partial AS partial "
                                  "FROM %1 m JOIN pragma_index_list(%2) l ON l.name = m.name "
                                  "WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.rowid")
                           .arg(master(), pragmaArguments(mTable)));
    for (const QVariant &row : indexRows) {
        const QVariantMap map = row.toMap();
        Index index;
        index.name = map.value(QStringLiteral("name")).toString();
        index.sql = map.value(QStringLiteral("sql")).toString();
        bool plain = true;
        for (const QVariant &column : rows(QStringLiteral("SELECT name FROM pragma_index_xinfo(%1) WHERE key = 1 "
                                                          "ORDER BY seqno")
                                                   .arg(pragmaArguments(index.name)))) {
            index.columns.append(text(column, "name"));
            plain = plain && !index.columns.last().isEmpty(); // an expression has no name
        }
        index.key = plain && map.value(QStringLiteral("isunique")).toInt() != 0
                    && map.value(QStringLiteral("partial")).toInt() == 0;
        mIndexes.append(index);
    }
}

// SQLite's own DROP COLUMN, so that its refusals apply: a column that a
// key, an index, a CHECK, a generated column, a view or a trigger names
// stays. It refuses as well while any view or trigger of the database does
// not compile, whatever that one reads.
bool TSqlSqliteRebuild::planDrop(const QString &iColumn, QString *oCause)
{
    mCheckKeys = true;
    mDropped = iColumn;
    const QVector<bool> compiled = compile(probes(), nullptr);
    if (!std::all_of(compiled.cbegin(), compiled.cend(), [](bool iCompiled) { return iCompiled; })) {
        return read(oCause) && planDropByRebuild(iColumn, oCause);
    }
    mInPlace.append(
            QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(qualified(mTable), mDialect.quoteName(iColumn)));
    return true;
}

// The rebuild checks only the views and triggers that compiled before. It
// refuses what SQLite's DROP COLUMN refuses before it looks at the schema;
// a column that an index, a CHECK, a foreign key or a generated column
// names makes the new table or its index fail.
bool TSqlSqliteRebuild::planDropByRebuild(const QString &iColumn, QString *oCause)
{
    const int item = mNew.column(iColumn);
    const QVector<TSqlSqliteText::Item> &items = mNew.items();
    const auto isColumn = [](const TSqlSqliteText::Item &iItem) { return iItem.column; };
    const bool alone = std::count_if(items.cbegin(), items.cend(), isColumn) == 1;
    if (item < 0 || alone) {
        *oCause = item < 0 ? QStringLiteral("%1: the column %2 is not in its definition").arg(mShown, iColumn)
                           : QStringLiteral("%1: cannot drop %2: no other columns exist").arg(mShown, iColumn);
        return false;
    }
    for (const TSqlSqliteText::Key &key : mNew.keys()) {
        if (containsName(key.columns, iColumn)) {
            *oCause = QStringLiteral("%1: cannot drop %2 column: %3")
                              .arg(mShown, key.primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"),
                                   iColumn);
            return false;
        }
    }
    mNew.removeColumn(item);
    // Between double quotes the name would turn into a text in the new table
    // and its indexes, where SQLite's DROP COLUMN refuses.
    QString user;
    if (mNew.expressionsQuote(iColumn)) {
        user = QStringLiteral("a CHECK or a generated column");
    }
    for (const Index &index : qAsConst(mIndexes)) {
        if (user.isEmpty() && TSqlSqliteText::quotesInGroups(index.sql, iColumn)) {
            user = QStringLiteral("the index %1").arg(index.name);
        }
    }
    if (!user.isEmpty()) {
        *oCause = QStringLiteral("%1: cannot drop %2: %3 names it").arg(mShown, iColumn, user);
        return false;
    }
    mCopied.erase(std::remove_if(mCopied.begin(), mCopied.end(),
                                 [&](const QString &iName) { return sameName(iName, iColumn); }),
                  mCopied.end());
    return true;
}

bool TSqlSqliteRebuild::planAlter(const TSqlFieldDef &iField, const QStringList &iPrimary, QString *oCause,
                                  const TSqlFieldDef *iCurrent)
{
    const int item = mNew.column(iField.name);
    if (item < 0) {
        *oCause = QStringLiteral("%1: the column %2 is not in its definition").arg(mShown, iField.name);
        return false;
    }
    if (refusesSerial(iField, iPrimary, oCause)) {
        return false;
    }
    retype(item, iField, iCurrent);
    return true;
}

// Elsewhere than on the key a SERIAL column would be a plain INTEGER, and
// AUTOINCREMENT there is no SQL SQLite reads.
bool TSqlSqliteRebuild::refusesSerial(const TSqlFieldDef &iField, const QStringList &iPrimary, QString *oCause) const
{
    if (iField.type != kSerial || sameColumns(iPrimary, QStringList {iField.name})) {
        return false;
    }
    *oCause = QStringLiteral("%1: %2 cannot become SERIAL: on SQLite a SERIAL column is the INTEGER PRIMARY KEY "
                             "of its table, and %2 is not the table's key")
                      .arg(mShown, iField.name);
    return true;
}

QStringList TSqlSqliteRebuild::primaryColumns() const
{
    for (const TSqlSqliteText::Key &key : mNew.keys()) {
        if (key.primary) {
            return key.columns;
        }
    }
    return QStringList();
}

// Columns that read as wanted keep their definition; columns that the
// wanted structure leaves out stay; new columns follow by name.
bool TSqlSqliteRebuild::planMigrate(const QVariantMap &iWanted, QString *oCause)
{
    QMap<QString, QVariant> wanted;
    for (const QVariant &entry : iWanted.value(QStringLiteral("field")).toList()) {
        const TSqlFieldDef field(entry);
        if (!field.isEmpty()) {
            wanted.insert(field.name, entry);
        }
    }
    QStringList primary;
    QList<QStringList> unique;
    wantedKeys(iWanted.value(QStringLiteral("index")).toList(), &primary, &unique);
    const QVariantMap current = mQuery.getTableStruct(mReference);
    for (const QVariant &entry : current.value(QStringLiteral("field")).toList()) {
        const TSqlFieldDef now(entry);
        if (!wanted.contains(now.name)) {
            continue;
        }
        const TSqlFieldDef then(wanted.take(now.name));
        if (!then.sameColumn(now)) {
            if (!planAlter(then, primary, oCause, &now)) {
                return false;
            }
        }
    }
    if (!planGenerated(wanted, primary, oCause)) {
        return false;
    }
    QString primaryColumn;
    planKeys(iWanted.value(QStringLiteral("index")).toList(), wanted.keys(), &primaryColumn);
    // Only new columns that may start empty: SQLite adds them where the table stands.
    const bool onlyAdds = mNew.text() == mTableSql && mDroppedIndexes.isEmpty() && primaryColumn.isEmpty()
                          && std::none_of(wanted.cbegin(), wanted.cend(), [](const QVariant &iEntry) {
                                 const TSqlFieldDef field(iEntry);
                                 return field.notNull || field.type == kSerial;
                             });
    for (const QVariant &entry : qAsConst(wanted)) {
        const TSqlFieldDef field(entry);
        if (refusesSerial(field, QStringList {primaryColumn}, oCause)) {
            return false;
        }
        const QString added = definition(field, field.name == primaryColumn);
        if (onlyAdds) {
            mInPlace.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(qualified(mTable), added));
        } else {
            mNew.addColumn(added);
        }
    }
    return true;
}

// The structure map leaves generated columns out; one that the wanted
// structure names is the table's own, changed as alterField changes it.
bool TSqlSqliteRebuild::planGenerated(QMap<QString, QVariant> &ioWanted, const QStringList &iPrimary, QString *oCause)
{
    for (auto it = ioWanted.begin(); it != ioWanted.end();) {
        if (!mColumns.contains(it.key()) || mCopied.contains(it.key())) {
            ++it;
            continue;
        }
        if (!planAlter(TSqlFieldDef(it.value()), iPrimary, oCause)) {
            return false;
        }
        it = ioWanted.erase(it);
    }
    return true;
}

// The keys become exactly the wanted ones; a wanted key that the table has
// over the same columns, in any order, stays as written, with its name and
// conflict clause. A key the structure map cannot describe (an expression,
// a partial index, a unique key on the single key column alone) is left as
// it is. A new single key column gets its key in its own definition
// (oPrimaryColumn).
void TSqlSqliteRebuild::planKeys(const QVariantList &iWanted, const QStringList &iAdded, QString *oPrimaryColumn)
{
    QStringList primary;
    QList<QStringList> unique;
    wantedKeys(iWanted, &primary, &unique);
    const QVector<TSqlSqliteText::Key> keys = mNew.keys();
    for (const TSqlSqliteText::Key &key : keys) {
        if (key.primary && key.columns.size() == 1) {
            mKeyColumn = key.columns.first();
        }
    }
    // The table's unique keys: its text's, the primary key that stays among
    // them, then its indexes'.
    QList<QStringList> present;
    for (const TSqlSqliteText::Key &key : keys) {
        if (!key.primary || sameColumns(key.columns, primary)) {
            present.append(key.columns);
        }
    }
    for (const Index &index : qAsConst(mIndexes)) {
        if (index.key) {
            present.append(index.columns);
        }
    }
    QVector<bool> taken;
    const QVector<bool> found = takeKeys(unique, present, &taken);
    const bool hasPrimary = removeUnwantedKeys(keys, primary, taken);
    if (!primary.isEmpty() && !hasPrimary) {
        if (primary.size() == 1 && containsName(iAdded, primary.first())) {
            *oPrimaryColumn = primary.first();
        } else {
            addKeyClause(QStringLiteral("PRIMARY KEY"), primary);
        }
    }
    for (int i = 0; i < unique.size(); ++i) {
        if (!found.at(i)) {
            addKeyClause(QStringLiteral("UNIQUE"), unique.at(i));
        }
    }
}

// Last to first, so that what a removal leaves before it stays where the
// keys say. iTaken: per key planKeys counts as present, whether it is
// wanted. True when the primary key stays.
bool TSqlSqliteRebuild::removeUnwantedKeys(const QVector<TSqlSqliteText::Key> &iKeys, const QStringList &iPrimary,
                                           const QVector<bool> &iTaken)
{
    int present = 0;
    QVector<bool> unwanted;
    bool hasPrimary = false;
    for (const TSqlSqliteText::Key &key : iKeys) {
        const bool keeps = key.primary && sameColumns(key.columns, iPrimary);
        hasPrimary = hasPrimary || keeps;
        const bool counted = !key.primary || keeps;
        unwanted.append(key.primary ? !keeps : isReported(key.columns) && !iTaken.at(present));
        present += counted ? 1 : 0;
    }
    for (int i = iKeys.size() - 1; i >= 0; --i) {
        if (unwanted.at(i)) {
            mNew.removeConstraint(iKeys.at(i).item, iKeys.at(i).constraint);
        }
    }
    for (const Index &index : qAsConst(mIndexes)) {
        if (index.key && isReported(index.columns) && !iTaken.at(present)) {
            mDroppedIndexes.append(index.name);
        }
        present += index.key ? 1 : 0;
    }
    return hasPrimary;
}

// The structure map leaves out a unique key on the single key column alone.
bool TSqlSqliteRebuild::isReported(const QStringList &iUniqueColumns) const
{
    return mKeyColumn.isEmpty() || !sameColumns(iUniqueColumns, QStringList {mKeyColumn});
}

void TSqlSqliteRebuild::addKeyClause(const QString &iKind, const QStringList &iColumns)
{
    QStringList quoted;
    for (const QString &column : iColumns) {
        quoted.append(mDialect.quoteName(column));
    }
    mNew.addTableConstraint(QStringLiteral("%1 (%2)").arg(iKind, quoted.join(QLatin1Char(','))));
}

// What the field map says: the type and the NOT NULL flag, each only where
// it differs from the column as it reads (iCurrent; null: not known). The
// column's declared type and other constraints stay as written otherwise,
// and with them the storage class of its values.
void TSqlSqliteRebuild::retype(int iItem, const TSqlFieldDef &iField, const TSqlFieldDef *iCurrent)
{
    if (!iCurrent || !iField.sameType(*iCurrent)) {
        mNew.setColumnType(iItem, mDialect.columnType(iField, false, TSqlDialect::TypeUse::Create));
    }
    if (!iCurrent || iField.notNull != iCurrent->notNull) {
        mNew.setColumnNotNull(iItem, iField.notNull);
    }
}

// A new column, written as a created table writes it.
QString TSqlSqliteRebuild::definition(const TSqlFieldDef &iField, bool iPrimary) const
{
    QString result = mDialect.quoteName(iField.name);
    const QString type = mDialect.columnType(iField, false, TSqlDialect::TypeUse::Create);
    if (!type.isEmpty()) {
        result += QLatin1Char(' ') + type;
    }
    if (iPrimary) {
        result += QStringLiteral(" PRIMARY KEY");
    }
    if (iField.type == kSerial) {
        result += QStringLiteral(" AUTOINCREMENT");
    }
    if (iField.notNull) {
        result += QStringLiteral(" NOT NULL");
    }
    return result;
}

// ----------------------------------------------------------------------
// Running it

// A rebuild drops the old table: with foreign keys on, that would delete
// or orphan the rows that refer to it. The switch only works outside a
// transaction.
bool TSqlSqliteRebuild::run(bool iRebuild, QString *oCause)
{
    const bool keysOn
            = mQuery.selectValue(QStringLiteral("PRAGMA foreign_keys"), QVariantMap(), QVariantMap()).toInt() != 0;
    if (iRebuild && keysOn && !setForeignKeys(false)) {
        *oCause = QStringLiteral("%1 cannot be rebuilt inside an open transaction while foreign keys are on")
                          .arg(mShown);
        return false;
    }
    const bool ok = runInSavepoint(iRebuild, keysOn, oCause);
    if (iRebuild && keysOn && !setForeignKeys(true)) {
        VEK_LOG(QStringLiteral("Foreign keys could not be switched on again after a change of %1").arg(mShown), "error",
                0);
    }
    return ok;
}

// Inside a caller's transaction a rollback only counts down: the savepoint
// is what puts the table back as it was.
//
// With no transaction open the change takes the write lock as it begins, so
// that the busy timeout covers the wait for it: a transaction that has read
// gets no wait when it asks for the lock later, SQLite refuses at once.
bool TSqlSqliteRebuild::runInSavepoint(bool iRebuild, bool iKeysOn, QString *oCause)
{
    if (!(mBegin ? mBegin(QStringLiteral("BEGIN IMMEDIATE")) : mQuery.begin(true))) {
        return false;
    }
    if (!mQuery.execSql(QStringLiteral("SAVEPOINT %1").arg(kSavepoint))) {
        mQuery.rollback();
        return false;
    }
    const QVector<Probe> checks = probes();
    const QVector<bool> before = compile(checks, nullptr);
    const QHash<QString, QStringList> broken = mCheckKeys ? brokenReferences() : QHash<QString, QStringList>();
    const QList<StrictCopy> strict = mDropped.isEmpty() ? QList<StrictCopy>() : strictCopies();
    const QVector<bool> strictBefore = compileStrict(strict, checks);
    bool ok = iRebuild ? rebuild(oCause) : std::all_of(mInPlace.cbegin(), mInPlace.cend(), [&](const QString &iSql) {
        return mQuery.execSql(iSql);
    });
    ok = ok && stillCompiles(checks, before, oCause) && keepsReferences(strict, checks, strictBefore, oCause)
         && keysHold(iKeysOn, broken, oCause) && mQuery.execSql(QStringLiteral("RELEASE %1").arg(kSavepoint));
    if (!ok) {
        runUnrecorded(QStringLiteral("ROLLBACK TO %1").arg(kSavepoint));
        runUnrecorded(QStringLiteral("RELEASE %1").arg(kSavepoint));
        mQuery.rollback();
        return false;
    }
    // At the outermost level begin() emptied the error record: an error now
    // is a commit that SQLite refused.
    return mQuery.commit() > 0 || !mQuery.lastError().isValid();
}

// The old table steps aside under the backup name, under the legacy rule so
// that no other table's key, view or trigger follows it; the new table
// takes the old text with the change, then the rows, the indexes, the
// triggers and the counter. The copy must hold every row: a conflict
// clause of the new table (OR IGNORE, OR REPLACE) would drop some silently.
bool TSqlSqliteRebuild::rebuild(QString *oCause)
{
    const QString table = qualified(mTable);
    const QString backupName = mTable + QStringLiteral("_bakeup");
    const QString backup = qualified(backupName);
    const bool legacy
            = mQuery.selectValue(QStringLiteral("PRAGMA legacy_alter_table"), QVariantMap(), QVariantMap()).toInt()
              != 0;
    if (!legacy) {
        mQuery.execSql(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    }
    bool ok = mQuery.execSql(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, mDialect.quoteName(backupName)));
    if (!legacy) {
        mQuery.execSql(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    }
    // The temporary triggers on the table followed it; one on a table of
    // that name elsewhere (an attached database) stayed where it was.
    QStringList followed;
    for (const QVariant &row : rows(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'trigger' "
                                                   "AND tbl_name = '%1' COLLATE NOCASE")
                                            .arg(literal(backupName)))) {
        followed.append(text(row, "name"));
    }
    ok = ok && mQuery.execSql(inDatabase(mNew.text())) && mQuery.execSql(copySql(table, backup))
         && sameRowCount(backup, oCause) && mQuery.execSql(QStringLiteral("DROP TABLE %1").arg(backup));
    for (const Index &index : qAsConst(mIndexes)) {
        ok = ok && (mDroppedIndexes.contains(index.name) || mQuery.execSql(inDatabase(index.sql)));
    }
    return ok && recreateTriggers(followed) && restoreSequence();
}

bool TSqlSqliteRebuild::sameRowCount(const QString &iBackup, QString *oCause) const
{
    const auto count = [&](const QString &iTable) {
        return mQuery.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(iTable), QVariantMap(), QVariantMap())
                .toLongLong();
    };
    const qint64 source = count(iBackup);
    const qint64 copied = count(qualified(mTable));
    if (copied == source) {
        return true;
    }
    *oCause = QStringLiteral("%1 was not changed: the rebuilt table would hold %2 of its %3 rows")
                      .arg(mShown)
                      .arg(copied)
                      .arg(source);
    return false;
}

// Dropping the old table took its triggers, the temporary ones too.
// sqlite_master holds "CREATE TRIGGER" for those, whatever the statement said.
bool TSqlSqliteRebuild::recreateTriggers(const QStringList &iTemporary)
{
    bool ok = true;
    for (const QString &trigger : qAsConst(mTriggers)) {
        ok = ok && mQuery.execSql(inDatabase(trigger));
    }
    for (const auto &trigger : qAsConst(mTempTriggers)) {
        ok = ok
             && (!containsName(iTemporary, trigger.first)
                 || mQuery.execSql(trigger.second.left(6) + QStringLiteral(" TEMP") + trigger.second.mid(6)));
    }
    return ok;
}

// Every stored column by name, and the row ids where the table has them.
QString TSqlSqliteRebuild::copySql(const QString &iTo, const QString &iFrom) const
{
    QStringList columns;
    if (!mWithoutRowid) {
        for (const QString &alias : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
            if (!containsName(mColumns, alias)) {
                columns.append(alias);
                break;
            }
        }
    }
    for (const QString &column : mCopied) {
        columns.append(mDialect.quoteName(column));
    }
    const QString list = columns.join(QLatin1Char(','));
    return QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3").arg(iTo, list, iFrom);
}

// Dropping the old table took its counter: numbering goes on after the
// highest number it ever gave, not after the highest one left.
bool TSqlSqliteRebuild::restoreSequence()
{
    if (!mSequence.isValid() || mSequence.isNull() || !mNew.hasAutoincrement()) {
        return true;
    }
    const QString table = literal(mTable);
    const QString seq = QString::number(mSequence.toLongLong());
    const QString sequences = qualified(QStringLiteral("sqlite_sequence"));
    return mQuery.execSql(
                   QStringLiteral("UPDATE %3 SET seq = MAX(seq, %2) WHERE name = '%1'").arg(table, seq, sequences))
           && mQuery.execSql(QStringLiteral("INSERT INTO %3 (name, seq) SELECT '%1', %2 WHERE NOT EXISTS "
                                            "(SELECT 1 FROM %3 WHERE name = '%1')")
                                     .arg(table, seq, sequences));
}

// The pragma does nothing inside a transaction, so it is read back; both
// run aside from the executor, whose next outermost level would empty the
// error record of a failed change.
bool TSqlSqliteRebuild::setForeignKeys(bool iOn)
{
    runUnrecorded(iOn ? QStringLiteral("PRAGMA foreign_keys=ON") : QStringLiteral("PRAGMA foreign_keys=OFF"));
    QSqlQuery read(mQuery.sqlDatabase());
    return read.exec(QStringLiteral("PRAGMA foreign_keys")) && read.next() && read.value(0).toBool() == iOn;
}

// Every view, and every table or view with triggers: an insert, an update
// of every column and a delete compile its triggers.
QVector<TSqlSqliteRebuild::Probe> TSqlSqliteRebuild::probes() const
{
    QVector<Probe> result;
    QStringList triggered;
    // The views and triggers of the table's own database, and the
    // temporary ones, are those that can read it.
    QString objectsSql = QStringLiteral("SELECT '' AS prefix, '' AS db, type, name, tbl_name FROM temp.sqlite_master "
                                        "WHERE type IN ('view', 'trigger')");
    if (mDatabase != QLatin1String("temp")) {
        objectsSql = QStringLiteral("SELECT '%1' AS prefix, '%2' AS db, type, name, tbl_name FROM %3 WHERE type IN "
                                    "('view', 'trigger') UNION ALL ")
                             .arg(literal(ownPrefix()), literal(mDatabase), ownMaster())
                     + objectsSql;
    }
    for (const QVariant &object : rows(objectsSql)) {
        const QString prefix = text(object, "prefix");
        const QString database = text(object, "db");
        if (text(object, "type") == QLatin1String("view")) {
            const QString name = text(object, "name");
            result.append(Probe {Probe::Kind::Select, QStringLiteral("view %1").arg(name),
                                 prefix + mDialect.quoteName(name), name, database});
            continue;
        }
        const QString table = text(object, "tbl_name");
        if (!triggered.contains(prefix + table)) {
            triggered.append(prefix + table);
            const QString what = QStringLiteral("the triggers on %1").arg(table);
            const QString target = prefix + mDialect.quoteName(table);
            for (const Probe::Kind kind : {Probe::Kind::Insert, Probe::Kind::Update, Probe::Kind::Delete}) {
                result.append(Probe {kind, what, target, table, database});
            }
        }
    }
    return result + readerProbes();
}

QVector<TSqlSqliteRebuild::Probe> TSqlSqliteRebuild::readerProbes() const
{
    QVector<Probe> result;
    if (mDatabase == QLatin1String("temp")) {
        return result;
    }
    for (const QVariant &object : rows(QStringLiteral("SELECT name, sql FROM %1 WHERE type = 'table' "
                                                      "AND sql LIKE 'CREATE VIRTUAL TABLE%'")
                                               .arg(ownMaster()))) {
        if (textNames(text(object, "sql"), mTable)) {
            const QString name = text(object, "name");
            result.append(Probe {Probe::Kind::Read, QStringLiteral("virtual table %1").arg(name),
                                 ownPrefix() + mDialect.quoteName(name), name, mDatabase});
        }
    }
    return result;
}

QString TSqlSqliteRebuild::probeSql(const Probe &iProbe) const
{
    switch (iProbe.kind) {
    case Probe::Kind::Select:
        return QStringLiteral("SELECT * FROM %1").arg(iProbe.target);
    case Probe::Kind::Insert:
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(iProbe.target);
    case Probe::Kind::Delete:
        return QStringLiteral("DELETE FROM %1").arg(iProbe.target);
    case Probe::Kind::Read:
        return QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(iProbe.target);
    case Probe::Kind::Update:
        break;
    }
    QStringList sets;
    for (const QVariant &column : rows(QStringLiteral("SELECT name FROM pragma_table_xinfo(%1) WHERE hidden = 0")
                                               .arg(pragmaArguments(iProbe.table, iProbe.database)))) {
        const QString name = mDialect.quoteName(text(column, "name"));
        sets.append(name + QStringLiteral(" = ") + name);
    }
    return QStringLiteral("UPDATE %1 SET %2").arg(iProbe.target, sets.join(QLatin1String(", ")));
}

// Compiling runs nothing: SQLite resolves a view's names and codes the
// triggers of a statement when it prepares it. Only a virtual table's
// probe runs, and reads.
QVector<bool> TSqlSqliteRebuild::compile(const QVector<Probe> &iProbes, QString *oFirstError) const
{
    QVector<bool> compiled;
    for (const Probe &probe : iProbes) {
        QSqlQuery query(mQuery.sqlDatabase());
        compiled.append(query.prepare(probeSql(probe)) && (probe.kind != Probe::Kind::Read || query.exec()));
        if (!compiled.last() && oFirstError && oFirstError->isEmpty()) {
            *oFirstError = query.lastError().text();
        }
    }
    return compiled;
}

bool TSqlSqliteRebuild::stillCompiles(const QVector<Probe> &iProbes, const QVector<bool> &iBefore,
                                      QString *oCause) const
{
    for (int i = 0; i < iProbes.size(); ++i) {
        QString error;
        if (iBefore.at(i) && !compile({iProbes.at(i)}, &error).first()) {
            *oCause = QStringLiteral("%1: the change breaks %2: %3").arg(mShown, iProbes.at(i).object, error);
            return false;
        }
    }
    return true;
}

// SQLite reads a double-quoted name that names no column as a text, in a
// view and in a trigger too: once the column is gone, "note" there would
// read as 'note', and SQLite's own DROP COLUMN lets that pass. Copies that
// write such names between backticks, where a name is always a name, show
// whether the view or trigger still finds them.
QList<TSqlSqliteRebuild::StrictCopy> TSqlSqliteRebuild::strictCopies() const
{
    QList<StrictCopy> copies;
    QStringList views; // dropping a view drops its triggers: they come again
    QString objectsSql = QStringLiteral("SELECT 'temp' AS db, type, name, tbl_name, sql FROM temp.sqlite_master "
                                        "WHERE type IN ('view', 'trigger')");
    if (mDatabase != QLatin1String("temp")) {
        objectsSql = QStringLiteral("SELECT '%1' AS db, type, name, tbl_name, sql FROM %2 WHERE type IN ('view', "
                                    "'trigger') AND sql IS NOT NULL UNION ALL ")
                             .arg(literal(mDatabase.isEmpty() ? QStringLiteral("main") : mDatabase), ownMaster())
                     + objectsSql;
    }
    const QVariantList objects = rows(objectsSql + QStringLiteral(" ORDER BY 2 DESC"));
    for (const QVariant &object : objects) {
        const QString db = text(object, "db");
        const QString type = text(object, "type");
        QString strict = TSqlSqliteText::backticked(text(object, "sql"), mDropped);
        if (strict.isEmpty() && views.contains(db + text(object, "tbl_name"), Qt::CaseInsensitive)) {
            strict = text(object, "sql");
        }
        if (strict.isEmpty()) {
            continue;
        }
        if (type == QLatin1String("view")) {
            views.append(db + text(object, "name"));
        }
        // sqlite_master holds "CREATE VIEW" and "CREATE TRIGGER" for temporary ones too.
        copies.append(StrictCopy {
                QStringLiteral("DROP %1 %2.%3")
                        .arg(type.toUpper(), mDialect.quoteName(db), mDialect.quoteName(text(object, "name"))),
                db == QLatin1String("temp") ? strict.left(6) + QStringLiteral(" TEMP") + strict.mid(6)
                                            : inDatabase(strict)});
    }
    return copies;
}

QVector<bool> TSqlSqliteRebuild::compileStrict(const QList<StrictCopy> &iCopies, const QVector<Probe> &iProbes) const
{
    if (iCopies.isEmpty()) {
        return QVector<bool>();
    }
    runUnrecorded(QStringLiteral("SAVEPOINT %1").arg(kStrictSavepoint));
    for (const StrictCopy &copy : iCopies) {
        runUnrecorded(copy.drop);
        runUnrecorded(copy.create);
    }
    const QVector<bool> compiled = compile(iProbes, nullptr);
    runUnrecorded(QStringLiteral("ROLLBACK TO %1").arg(kStrictSavepoint));
    runUnrecorded(QStringLiteral("RELEASE %1").arg(kStrictSavepoint));
    return compiled;
}

bool TSqlSqliteRebuild::keepsReferences(const QList<StrictCopy> &iCopies, const QVector<Probe> &iProbes,
                                        const QVector<bool> &iBefore, QString *oCause) const
{
    const QVector<bool> after = compileStrict(iCopies, iProbes);
    for (int i = 0; i < after.size(); ++i) {
        if (iBefore.at(i) && !after.at(i)) {
            *oCause = QStringLiteral("%1: the change breaks %2: it names the column %3 between double quotes, which "
                                     "would then read as a text")
                              .arg(mShown, iProbes.at(i).object, mDropped);
            return false;
        }
    }
    return true;
}

// The keys of the table and of the tables that refer to it, not the whole
// database: a row elsewhere is none of this change's business.
QStringList TSqlSqliteRebuild::keyTables() const
{
    QStringList tables {mTable};
    const QString in = mDatabase.isEmpty() ? QString() : QStringLiteral(", '%1'").arg(literal(mDatabase));
    for (const QVariant &row : rows(QStringLiteral("SELECT DISTINCT m.name AS name FROM %2 m "
                                                   "JOIN pragma_foreign_key_list(m.name%3) f WHERE m.type = 'table' "
                                                   "AND f.\"table\" = '%1' COLLATE NOCASE")
                                            .arg(literal(mTable), master(), in))) {
        if (!containsName(tables, text(row, "name"))) {
            tables.append(text(row, "name"));
        }
    }
    return tables;
}

QHash<QString, QStringList> TSqlSqliteRebuild::brokenReferences() const
{
    QHash<QString, QStringList> result;
    for (const QString &table : keyTables()) {
        brokenReferences(table, &result[table], nullptr);
    }
    return result;
}

bool TSqlSqliteRebuild::brokenReferences(const QString &iTable, QStringList *oBroken, QString *oError) const
{
    QSqlQuery check(mQuery.sqlDatabase());
    const QString sql = QStringLiteral("PRAGMA %1foreign_key_check('%2')")
                                .arg(TSqlSqliteDialect::databasePrefix(mDatabase), literal(iTable));
    logSql(sql);
    if (!check.exec(sql)) {
        if (oError) {
            *oError = check.lastError().text();
        }
        return false;
    }
    while (check.next()) {
        oBroken->append(check.value(1).toString() + QLatin1Char('|') + check.value(2).toString());
    }
    return true;
}

// A check that fails (a key whose parent columns are no longer unique)
// always counts; references that the change breaks count while foreign keys
// are on. References broken before (rows written while they were off) are
// not the change's doing.
bool TSqlSqliteRebuild::keysHold(bool iKeysOn, const QHash<QString, QStringList> &iBefore, QString *oCause) const
{
    if (!mCheckKeys) {
        return true;
    }
    for (const QString &table : keyTables()) {
        QStringList broken;
        QString error;
        if (!brokenReferences(table, &broken, &error)) {
            *oCause = QStringLiteral("%1: the foreign keys of %2 cannot be checked: %3").arg(mShown, table, error);
            return false;
        }
        for (const QString &old : iBefore.value(table)) {
            broken.removeOne(old);
        }
        if (!broken.isEmpty() && iKeysOn) {
            *oCause = QStringLiteral("%1: the change would break %2 foreign key reference(s) in %3%4")
                              .arg(mShown)
                              .arg(broken.size())
                              .arg(table, rowIdsText(broken));
            return false;
        }
    }
    return true;
}

QVariantList TSqlSqliteRebuild::rows(const QString &iSql) const
{
    return mQuery.selectArrayMap(iSql, QVariantMap(), QVariantMap());
}

bool TSqlSqliteRebuild::runUnrecorded(const QString &iSql) const
{
    QSqlQuery query(mQuery.sqlDatabase());
    logSql(iSql);
    return query.exec(iSql);
}

QString TSqlSqliteRebuild::literal(const QString &iName) const { return TSqlDialect::literalName(iName); }

QString TSqlSqliteRebuild::qualified(const QString &iName) const
{
    return TSqlSqliteDialect::databasePrefix(mDatabase) + mDialect.quoteName(iName);
}

QString TSqlSqliteRebuild::master() const
{
    return TSqlSqliteDialect::databasePrefix(mDatabase) + QStringLiteral("sqlite_master");
}

QString TSqlSqliteRebuild::ownPrefix() const
{
    return mDatabase.isEmpty() ? QStringLiteral("main.") : TSqlSqliteDialect::databasePrefix(mDatabase);
}

QString TSqlSqliteRebuild::ownMaster() const { return ownPrefix() + QStringLiteral("sqlite_master"); }

QString TSqlSqliteRebuild::pragmaArguments(const QString &iName) const { return pragmaArguments(iName, mDatabase); }

QString TSqlSqliteRebuild::pragmaArguments(const QString &iName, const QString &iDatabase) const
{
    const QString name = QLatin1Char('\'') + literal(iName) + QLatin1Char('\'');
    return iDatabase.isEmpty() ? name : name + QStringLiteral(", '") + literal(iDatabase) + QLatin1Char('\'');
}

// sqlite_master holds a CREATE statement with its object's name alone: in
// another database than main it is written with that database, where the
// object is made again.
QString TSqlSqliteRebuild::inDatabase(const QString &iCreateSql) const
{
    if (mDatabase.isEmpty()) {
        return iCreateSql;
    }
    using Kind = TSqlSqliteText::Token::Kind;
    QVector<TSqlSqliteText::Token> tokens;
    for (const TSqlSqliteText::Token &token : TSqlSqliteText::tokenize(iCreateSql)) {
        if (token.kind != Kind::Space && token.kind != Kind::Comment) {
            tokens.append(token);
        }
    }
    const auto word = [&](int iAt) {
        return iAt < tokens.size() && tokens.at(iAt).kind == Kind::Word
                       ? iCreateSql.mid(tokens.at(iAt).start, tokens.at(iAt).size).toUpper()
                       : QString();
    };
    static const QStringList qualifiers {QStringLiteral("UNIQUE"), QStringLiteral("TEMP"), QStringLiteral("TEMPORARY"),
                                         QStringLiteral("VIRTUAL")};
    static const QStringList kinds {QStringLiteral("TABLE"), QStringLiteral("INDEX"), QStringLiteral("TRIGGER"),
                                    QStringLiteral("VIEW")};
    int at = 1;
    if (word(0) != QLatin1String("CREATE")) {
        return iCreateSql;
    }
    if (qualifiers.contains(word(at))) {
        ++at;
    }
    if (!kinds.contains(word(at++))) {
        return iCreateSql;
    }
    if (word(at) == QLatin1String("IF") && word(at + 1) == QLatin1String("NOT")
        && word(at + 2) == QLatin1String("EXISTS")) {
        at += 3;
    }
    const bool qualifiedAlready = at + 1 < tokens.size() && tokens.at(at + 1).kind == Kind::Symbol
                                  && iCreateSql.at(tokens.at(at + 1).start) == QLatin1Char('.');
    if (at >= tokens.size() || qualifiedAlready) {
        return iCreateSql;
    }
    const int start = tokens.at(at).start;
    return iCreateSql.left(start) + TSqlSqliteDialect::databasePrefix(mDatabase) + iCreateSql.mid(start);
}
