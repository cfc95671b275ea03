#include "tsqlsqlitedialect_p.h"

#include "tsqlqueryv2.h"
#include "tsqlsqliterebuild_p.h"
#include "tsqlsqlitetext_p.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

// SQLite compares the names of databases and tables folding ASCII letters
// alone, as COLLATE NOCASE does.
bool sameSqliteName(const QString &iLeft, const QString &iRight)
{
    const auto fold = [](QChar iChar) {
        return iChar >= QLatin1Char('A') && iChar <= QLatin1Char('Z') ? QChar(iChar.unicode() + 32) : iChar;
    };
    return iLeft.size() == iRight.size()
           && std::equal(iLeft.cbegin(), iLeft.cend(), iRight.cbegin(),
                         [&](QChar iA, QChar iB) { return fold(iA) == fold(iB); });
}

} // namespace

QString TSqlSqliteDialect::driverName() const { return QStringLiteral("QSQLITE"); }

// A file opened is a file that answers.
QString TSqlSqliteDialect::probeSql() const { return QString(); }

QString TSqlSqliteDialect::nameQuotes() const { return QStringLiteral("\"`["); }

bool TSqlSqliteDialect::connectsToServer() const { return false; }

// A number: a TEXT column's affinity turns it into '1', which a bound boolean
// stores there; an integer, numeric or untyped column keeps it a number.
QString TSqlSqliteDialect::booleanLiteral(bool iValue) const
{
    return iValue ? QStringLiteral("1") : QStringLiteral("0");
}

// A name between double quotes that matches no column is a string to SQLite,
// so that a condition on it holds for every row or none; between backticks
// it is always a name, and a name that matches none an error.
QString TSqlSqliteDialect::expressionText(const QString &iText) const { return doubleQuotedAsBackticks(iText); }

bool TSqlSqliteDialect::takesExplicitKeys() const { return true; }

QString TSqlSqliteDialect::clockSql(bool iDateOnly) const
{
    return iDateOnly ? QStringLiteral("SELECT DATE(CURRENT_TIMESTAMP,'localtime')")
                     : QStringLiteral("SELECT DATETIME(CURRENT_TIMESTAMP,'localtime')");
}

// SQLite reads a type as a run of names, any identifier but its keywords
// ("UNSIGNED BIG INT", "BLOB SUB_TYPE TEXT"); a keyword ends the type and
// starts a clause (NOT NULL, UNIQUE, ON CONFLICT...). The keywords SQLite
// takes as names where no clause can start (WITH, REPLACE, ROW...) stay
// names in a type ("TIMESTAMP WITH TIME ZONE"), but GENERATED, which starts
// one. The clause words of the other databases (AUTO_INCREMENT, COMMENT,
// KEY, FIRST, AFTER) are refused too.
TSqlTypeGrammar TSqlSqliteDialect::typeGrammar() const
{
    static const QStringList keywords
            = QStringLiteral(
                      "ADD ALL ALTER AND AS AUTOINCREMENT BETWEEN CASE CHECK COLLATE COMMIT CONSTRAINT CREATE CROSS "
                      "DEFAULT DEFERRABLE DELETE DISTINCT DROP ELSE ESCAPE EXCEPT EXISTS FILTER FOREIGN FROM FULL "
                      "GENERATED GROUP HAVING IN INDEX INDEXED INNER INSERT INTERSECT INTO IS ISNULL JOIN LEFT LIMIT "
                      "NATURAL NOT NOTHING NOTNULL NULL ON OR ORDER OUTER OVER PRIMARY REFERENCES RETURNING RIGHT "
                      "SELECT SET TABLE THEN TO TRANSACTION UNION UNIQUE UPDATE USING VALUES WHEN WHERE WINDOW")
                      .split(QLatin1Char(' '));
    TSqlTypeGrammar grammar = TSqlDialect::typeGrammar();
    grammar.words += QStringLiteral("WITH WITHOUT").split(QLatin1Char(' '));
    grammar.anyWord = true;
    grammar.keywords = keywords;
    grammar.nameQuotes = QStringLiteral("\"`");
    return grammar;
}

QString TSqlSqliteDialect::typeText(const QString &iWord, int iLength, bool, TypeUse iUse) const
{
    if (iWord == QLatin1String("SERIAL") || iWord == QLatin1String("INTEGER")) {
        return QStringLiteral("INTEGER");
    }
    if (iWord == QLatin1String("DOUBLE") || iWord == QLatin1String("TEXT") || iWord == QLatin1String("BYTEA")
        || iWord == QLatin1String("DATE")) {
        return iWord;
    }
    if (iWord == QLatin1String("TIMESTAMP") || iWord == QLatin1String("VARCHAR")) {
        return iLength > 0 ? lengthType(iWord, iLength) : iWord;
    }
    return iUse == TypeUse::Create ? QString() : iWord;
}

// A single INTEGER key column of a table with row ids is the row id
// itself, which SQLite numbers; any other key has an index of its own
// ("pk" in the index list), the key of a WITHOUT ROWID table and
// INTEGER PRIMARY KEY DESC among them.
void TSqlSqliteDialect::readKeys(TSqlQueryV2 &iQuery, const QString &iTable, TableKeys &ioKeys) const
{
    QString database;
    QString table;
    splitName(iTable, &database, &table);
    ioKeys.columnRows = selectRows(iQuery, columnSql(iTable));
    QMap<int, QString> keyColumns;
    QString keyType;
    for (const QVariant &row : qAsConst(ioKeys.columnRows)) {
        const QVariantMap map = row.toMap();
        const int position = rowInt(map, QStringLiteral("pk"));
        if (position > 0) {
            keyColumns.insert(position, rowText(map, QStringLiteral("name")));
            keyType = rowText(map, QStringLiteral("type"));
        }
    }
    const QString keyColumn = keyColumns.size() == 1 ? keyColumns.first() : QString();
    if (!keyColumns.isEmpty()) {
        ioKeys.indexes.append(
                indexMap(QStringLiteral("PRIMARY"), QStringList(keyColumns.values()).join(QLatin1Char(','))));
    }
    const QVariantList indexRows = selectRows(
            iQuery, QStringLiteral("PRAGMA %1INDEX_LIST('%2')").arg(databasePrefix(database), literalName(table)));
    const bool keyIndex = std::any_of(indexRows.cbegin(), indexRows.cend(), [](const QVariant &iRow) {
        return rowText(iRow.toMap(), QStringLiteral("origin")) == QLatin1String("pk");
    });
    if (!keyColumn.isEmpty() && !keyIndex && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        ioKeys.keyColumn = keyColumn;
    }
    ioKeys.indexes += uniqueIndexes(iQuery, database, indexRows, keyColumn);
}

QVariantList TSqlSqliteDialect::uniqueIndexes(TSqlQueryV2 &iQuery, const QString &iDatabase,
                                              const QVariantList &iIndexRows, const QString &iKeyColumn) const
{
    QVariantList indexes;
    for (const QVariant &row : iIndexRows) {
        const QVariantMap map = row.toMap();
        // A partial index is unique only where its condition holds.
        if (rowInt(map, QStringLiteral("unique")) == 0 || rowInt(map, QStringLiteral("partial")) != 0
            || rowText(map, QStringLiteral("origin")) == QLatin1String("pk")) {
            continue;
        }
        const QVariantList infoRows = selectRows(
                iQuery, QStringLiteral("PRAGMA %1INDEX_INFO('%2')")
                                .arg(databasePrefix(iDatabase), literalName(rowText(map, QStringLiteral("name")))));
        QStringList columns;
        for (const QVariant &info : infoRows) {
            columns.append(rowText(info.toMap(), QStringLiteral("name")));
        }
        // An expression has no name.
        if (columns.contains(QString())) {
            continue;
        }
        if (columns.size() == 1 && !iKeyColumn.isEmpty() && columns.first() == iKeyColumn) {
            continue;
        }
        indexes.append(indexMap(QStringLiteral("UNIQUE"), columns.join(QLatin1Char(','))));
    }
    return indexes;
}

// The key pass has read the columns already. The collation of a column is
// no pragma's: the table's own text declares it.
QVariantList TSqlSqliteDialect::readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &iKeys) const
{
    QString database;
    QString table;
    splitName(iTable, &database, &table);
    const QVariantList texts
            = selectRows(iQuery, QStringLiteral("SELECT sql FROM %1sqlite_master WHERE type = 'table' AND name = '%2'")
                                         .arg(databasePrefix(database), literalName(table)));
    const TSqlSqliteText text(texts.isEmpty() ? QString() : rowText(texts.first().toMap(), QStringLiteral("sql")));
    QVariantList rows = iKeys.columnRows;
    if (!text.isValid()) {
        return rows;
    }
    for (QVariant &row : rows) {
        QVariantMap map = row.toMap();
        const int item = text.column(rowText(map, QStringLiteral("name")));
        const QString collation = item < 0 ? QString() : text.columnCollation(item);
        if (!collation.isEmpty() && collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0) {
            map.insert(QStringLiteral("column_collation"), collation);
            row = map;
        }
    }
    return rows;
}

QString TSqlSqliteDialect::columnSql(const QString &iTable) const
{
    QString database;
    QString table;
    splitName(iTable, &database, &table);
    return QStringLiteral("PRAGMA %1TABLE_INFO('%2')").arg(databasePrefix(database), literalName(table));
}

// The declared type reads as a portable word only where that word is
// written back as the same text; any other type (none included) reads as
// declared. A column declared without a type reads as "BLOB", which gives
// its values the same affinity.
QVariantMap TSqlSqliteDialect::fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const
{
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|TIMESTAMP)(?:\\((\\d+)\\))?$"));
    const QString name = rowText(iRow, QStringLiteral("name"));
    const bool notNull = rowInt(iRow, QStringLiteral("notnull")) == 1;
    const QString declared = rowText(iRow, QStringLiteral("type"));
    const QString t = declared.toUpper();
    QString word;
    int length = 0;
    QRegularExpressionMatch match;
    if (t == QLatin1String("INTEGER")) {
        word = name == iKeyColumn ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (t == QLatin1String("DOUBLE") || t == QLatin1String("TEXT") || t == QLatin1String("BYTEA")
               || t == QLatin1String("DATE")) {
        word = t;
    } else if ((match = sized.match(t)).hasMatch() && (match.captured(2).isEmpty() || match.captured(2).toInt() > 0)) {
        word = match.captured(1);
        length = match.captured(2).toInt();
    }
    QVariantMap field
            = declaredFieldMap(name, word, length, declared.isEmpty() ? QStringLiteral("BLOB") : declared, notNull);
    // A collation of the column's own: the database's default is BINARY.
    takeCollation(iRow, &field);
    return field;
}

bool TSqlSqliteDialect::readsDeclaredTypes() const { return true; }

void TSqlSqliteDialect::addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &iColumns,
                               const QString &iQuotedColumns) const
{
    if (!iPrimary) {
        ioPlan.keyClauses.append(QStringLiteral("UNIQUE (%1)").arg(iQuotedColumns));
    } else if (!ioPlan.primarySeen) {
        // A single key column carries the key in its definition (and with it
        // the auto-increment); a composite key is a clause.
        ioPlan.primarySeen = true;
        if (iColumns.size() == 1) {
            ioPlan.primaryColumn = iColumns.first();
        } else if (iColumns.size() > 1) {
            ioPlan.keyClauses.append(QStringLiteral("PRIMARY KEY (%1)").arg(iQuotedColumns));
        }
    }
}

QString TSqlSqliteDialect::columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                                       QString *) const
{
    // A collation of the column's own, checked as a name before anything runs.
    QString flags = collationFlag(ioPlan, iEntry, iField);
    if (iField.name == ioPlan.primaryColumn) {
        flags += QStringLiteral(" PRIMARY KEY ");
    }
    if (iField.type == QLatin1String("SERIAL")) {
        flags += QStringLiteral(" AUTOINCREMENT ");
    }
    if (iField.notNull) {
        flags += QStringLiteral(" NOT NULL");
    }
    return flags;
}

bool TSqlSqliteDialect::rebuildsTables() const { return true; }

void TSqlSqliteDialect::splitName(const QString &iTable, QString *oDatabase, QString *oTable)
{
    const QStringList parts = quotedParts(iTable, QStringLiteral("\""));
    *oDatabase = parts.size() == 2 ? parts.first() : QString();
    *oTable = parts.size() == 2 ? parts.last() : iTable;
}

QString TSqlSqliteDialect::databasePrefix(const QString &iDatabase)
{
    return iDatabase.isEmpty() ? QString() : quoteName(iDatabase, QStringLiteral("\"")) + QLatin1Char('.');
}

// SQLite reads a bare name in the temporary database first, then in main,
// then in the attached databases in the order they were attached, a table
// and a view alike, and compares names without the case of ASCII letters:
// the name stands for the first table it finds there, named as stored,
// with its database where that is not main. Where the first it finds is a
// view, the name is refused rather than taken for a table behind it. A
// table to make goes to main, and the new name of a renamed table stays
// bare: the table keeps its database.
//
// A dotted name is "database.table" to SQLite where such a database is
// attached. A table of the connection's own whose whole name holds the dot
// would then be read under its whole name and changed in the other
// database, so it is refused.
QString TSqlSqliteDialect::tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                                          QString *oRefusal) const
{
    const bool dotted = iName.contains(QLatin1Char('.'));
    const bool reads = iUse == TSqlTableUse::Existing || iUse == TSqlTableUse::Columns;
    const QStringList parts = quotedParts(iName, identifierQuote());
    if (iName.isEmpty() || iName.contains(QChar(0)) || (!dotted && !reads) || (!parts.isEmpty() && !reads)
        || parts.size() > 2) {
        return iName;
    }
    const QStringList databases = databaseList(iQuery);
    const auto storedDatabase = [&](const QString &iDatabase) {
        const auto it = std::find_if(databases.cbegin(), databases.cend(),
                                     [&](const QString &iStored) { return sameSqliteName(iStored, iDatabase); });
        return it == databases.cend() ? QString() : *it;
    };
    if (parts.size() == 2) {
        // Named as stored, where it names a table.
        const QString database = storedDatabase(parts.first());
        const QVariantMap found = database.isEmpty() ? QVariantMap() : relation(iQuery, database, parts.last());
        return rowText(found, QStringLiteral("type")) == QLatin1String("table")
                       ? quoteName(database) + QLatin1Char('.') + quoteName(rowText(found, QStringLiteral("name")))
                       : iName;
    }
    if (!dotted) {
        return firstRelation(iQuery, databases, iName, iUse, oRefusal);
    }
    QVariantList readings;
    for (int dot = iName.indexOf(QLatin1Char('.')); dot >= 0; dot = iName.indexOf(QLatin1Char('.'), dot + 1)) {
        const QString database = storedDatabase(iName.left(dot));
        if (!database.isEmpty()) {
            readings.append(
                    QVariantMap {{QStringLiteral("part"), database}, {QStringLiteral("rest"), iName.mid(dot + 1)}});
        }
    }
    if (readings.isEmpty()) {
        return iName;
    }
    const QString whole = QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE "
                                         "NOCASE UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND "
                                         "name = '%1' COLLATE NOCASE")
                                  .arg(literalName(iName));
    if (!selectRows(iQuery, whole).isEmpty()) {
        *oRefusal = QStringLiteral("%1 cannot be told apart: it names a table of the main database and reads as a "
                                   "table of an attached one")
                            .arg(iName);
        return QString();
    }
    if (reads) {
        QVariantList existing;
        for (const QVariant &reading : qAsConst(readings)) {
            QVariantMap map = reading.toMap();
            const QVariantMap found
                    = relation(iQuery, rowText(map, QStringLiteral("part")), rowText(map, QStringLiteral("rest")));
            if (rowText(found, QStringLiteral("type")) == QLatin1String("table")) {
                map.insert(QStringLiteral("rest"), rowText(found, QStringLiteral("name")));
                existing.append(map);
            }
        }
        readings = existing;
    }
    return readingFound(iName, readings, oRefusal);
}

// In the order SQLite reads a bare name in them.
QStringList TSqlSqliteDialect::databaseList(TSqlQueryV2 &iQuery) const
{
    QStringList databases;
    for (const QVariant &row : selectRows(iQuery, QStringLiteral("SELECT name FROM pragma_database_list ORDER BY "
                                                                 "CASE name WHEN 'temp' THEN -1 ELSE seq END"))) {
        databases.append(rowText(row.toMap(), QStringLiteral("name")));
    }
    return databases;
}

QVariantMap TSqlSqliteDialect::relation(TSqlQueryV2 &iQuery, const QString &iDatabase, const QString &iName) const
{
    const QVariantList rows = selectRows(
            iQuery, QStringLiteral("SELECT type, name FROM %1sqlite_master WHERE type IN ('table', 'view') "
                                   "AND name = '%2' COLLATE NOCASE")
                            .arg(databasePrefix(iDatabase), literalName(iName)));
    return rows.isEmpty() ? QVariantMap() : rows.first().toMap();
}

// One statement asks every database; the first in SQLite's order that
// holds the name is the one SQLite reads.
QString TSqlSqliteDialect::firstRelation(TSqlQueryV2 &iQuery, const QStringList &iDatabases, const QString &iName,
                                         TSqlTableUse iUse, QString *oRefusal) const
{
    QStringList selects;
    for (const QString &database : iDatabases) {
        selects.append(QStringLiteral("SELECT '%1' AS part, type, name FROM %2sqlite_master WHERE type IN ('table', "
                                      "'view') AND name = '%3' COLLATE NOCASE")
                               .arg(literalName(database), databasePrefix(database), literalName(iName)));
    }
    const QVariantList rows = selectRows(iQuery, selects.join(QStringLiteral(" UNION ALL ")));
    for (const QString &database : iDatabases) {
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            if (rowText(map, QStringLiteral("part")) != database) {
                continue;
            }
            const QString stored = rowText(map, QStringLiteral("name"));
            const QString reference = quoteName(database) + QLatin1Char('.') + quoteName(stored);
            if (rowText(map, QStringLiteral("type")) == QLatin1String("table")) {
                return database == QLatin1String("main") ? stored : reference;
            }
            if (iUse == TSqlTableUse::Columns) {
                return iName;
            }
            *oRefusal = QStringLiteral("%1 is not a table: SQLite reads it as the view %2").arg(iName, reference);
            return QString();
        }
    }
    return iName;
}

QString TSqlSqliteDialect::referenceExistsSql(const QString &iName) const
{
    QString database;
    QString table;
    splitName(iName, &database, &table);
    if (database.isEmpty()) {
        return QString();
    }
    return QStringLiteral("SELECT 1 FROM %1sqlite_master WHERE type = 'table' AND name = '%2' COLLATE NOCASE")
            .arg(databasePrefix(database), literalName(table));
}

// The driver's record leaves generated columns out, and takes a table name
// that starts or ends with a double quote, or holds a dot, for quoted or
// qualified; the pragma reads the name as given. Hidden columns of virtual
// tables are not the table's own.
QString TSqlSqliteDialect::columnNamesSql(const QString &iTable) const
{
    QString database;
    QString table;
    splitName(iTable, &database, &table);
    const QString in = database.isEmpty() ? QString() : QStringLiteral(", '%1'").arg(literalName(database));
    return QStringLiteral("SELECT name FROM pragma_table_xinfo('%1'%2) WHERE hidden <> 1").arg(literalName(table), in);
}

// The tables of main and of the temporary database, as the driver lists
// them, but a table of main that a table or view of the temporary database
// hides, which the bare name does not reach: it is listed as "main.t".
QString TSqlSqliteDialect::tableListSql() const
{
    return QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM temp.sqlite_master o WHERE o.type IN ('table', "
                          "'view') AND o.name = m.name COLLATE NOCASE) THEN 'main.' || m.name ELSE m.name END AS name "
                          "FROM main.sqlite_master m WHERE m.type = 'table' UNION ALL SELECT name FROM "
                          "temp.sqlite_master WHERE type = 'table'");
}

// The collations SQLite has built in, and those the connection has registered.
bool TSqlSqliteDialect::knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const
{
    return !selectRows(iQuery, QStringLiteral("SELECT 1 FROM pragma_collation_list WHERE name = '%1' COLLATE NOCASE")
                                       .arg(literalName(TSqlSqliteText::unquote(iCollation))))
                    .isEmpty();
}

bool TSqlSqliteDialect::changeTable(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlTableChange &iChange,
                                    QString *oCause) const
{
    return TSqlSqliteRebuild(iQuery, *this, iTable).apply(iChange, oCause);
}
