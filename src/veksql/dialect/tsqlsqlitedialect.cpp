#include "tsqlsqlitedialect_p.h"

#include "tsqlqueryv2.h"
#include "tsqlsqliterebuild_p.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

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
    const QVariantList indexRows
            = selectRows(iQuery, QStringLiteral("PRAGMA INDEX_LIST('%1')").arg(literalName(iTable)));
    const bool keyIndex = std::any_of(indexRows.cbegin(), indexRows.cend(), [](const QVariant &iRow) {
        return rowText(iRow.toMap(), QStringLiteral("origin")) == QLatin1String("pk");
    });
    if (!keyColumn.isEmpty() && !keyIndex && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        ioKeys.keyColumn = keyColumn;
    }
    ioKeys.indexes += uniqueIndexes(iQuery, indexRows, keyColumn);
}

QVariantList TSqlSqliteDialect::uniqueIndexes(TSqlQueryV2 &iQuery, const QVariantList &iIndexRows,
                                              const QString &iKeyColumn) const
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
                iQuery,
                QStringLiteral("PRAGMA INDEX_INFO('%1')").arg(literalName(rowText(map, QStringLiteral("name")))));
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

// The key pass has read the columns already.
QVariantList TSqlSqliteDialect::readColumnRows(TSqlQueryV2 &, const QString &, const TableKeys &iKeys) const
{
    return iKeys.columnRows;
}

QString TSqlSqliteDialect::columnSql(const QString &iTable) const
{
    return QStringLiteral("PRAGMA TABLE_INFO('%1')").arg(literalName(iTable));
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
    return declaredFieldMap(name, word, length, declared.isEmpty() ? QStringLiteral("BLOB") : declared, notNull);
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

QString TSqlSqliteDialect::columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &, const TSqlFieldDef &iField,
                                       QString *) const
{
    QString flags;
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

// The driver's record leaves generated columns out, and takes a table name
// that starts or ends with a double quote, or holds a dot, for quoted or
// qualified; the pragma reads the name as given. Hidden columns of virtual
// tables are not the table's own.
// A dotted name is "database.table" to SQLite where such a database is
// attached: a table of the connection's own whose name holds a dot would
// then be read under its whole name and changed in the other database, so
// it is refused.
QString TSqlSqliteDialect::tableReference(TSqlQueryV2 &iQuery, const QString &iName, QString *oRefusal) const
{
    if (!iName.contains(QLatin1Char('.')) || !quotedParts(iName, identifierQuote()).isEmpty()) {
        return iName;
    }
    QStringList databases;
    for (int dot = iName.indexOf(QLatin1Char('.')); dot >= 0; dot = iName.indexOf(QLatin1Char('.'), dot + 1)) {
        databases.append(QStringLiteral("'%1'").arg(literalName(iName.left(dot))));
    }
    const QString sql = QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name IN (%2) AND EXISTS (SELECT 1 "
                                       "FROM sqlite_master WHERE type = 'table' AND name = '%1' UNION ALL SELECT 1 "
                                       "FROM sqlite_temp_master WHERE type = 'table' AND name = '%1')")
                                .arg(literalName(iName), databases.join(QLatin1Char(',')));
    if (selectRows(iQuery, sql).isEmpty()) {
        return iName;
    }
    *oRefusal = QStringLiteral("%1 cannot be told apart: it names a table of the main database and reads as a table "
                               "of an attached one")
                        .arg(iName);
    return QString();
}

QString TSqlSqliteDialect::columnNamesSql(const QString &iTable) const
{
    return QStringLiteral("SELECT name FROM pragma_table_xinfo('%1') WHERE hidden <> 1").arg(literalName(iTable));
}

bool TSqlSqliteDialect::changeTable(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlTableChange &iChange,
                                    QString *oCause) const
{
    return TSqlSqliteRebuild(iQuery, *this, iTable).apply(iChange, oCause);
}
