/*
 * Builds the SQL Server text that the shared dialect base asks for: the ODBC connection string,
 * paged selects, savepoints, type names, catalogue queries and ALTER statements. typeText maps the
 * shared type words (SERIAL, INTEGER, DOUBLE, BYTEA, DATE, TIMESTAMP, VARCHAR) to server types,
 * and fieldFromRow maps INFORMATION_SCHEMA rows back to those words, so the two have to stay in
 * step for a migration to compare like with like. A SERIAL column becomes INT with IDENTITY(1,1),
 * through columnFlags when a table is created and through identityFlag when a column is added or
 * altered. The type and migration methods take an iOldServer flag, which turns DATE and TIMESTAMP
 * into VARCHAR columns in some uses.
 */
#include "tsqlsqlserverdialect_p.h"

#include "tsqlqueryv2.h"

namespace {

// Only SERIAL gets the identity suffix, seeded at 1 and stepping by 1. Any other type gives an
// empty string, so callers can append the result unconditionally.
QString identityFlag(const TSqlFieldDef &iField)
{
    return iField.type == QLatin1String("SERIAL") ? QStringLiteral(" IDENTITY(1,1)") : QString();
}

// The order of the checks matters: MigrateAdd is tested before the old-server case. A column added
// by a migration therefore gets a real date type even on a version 9 server. Lengths up to 3 give
// DATETIME and 7 gives DATETIME2(7).
QString timestampType(int iLength, bool iOldServer, TSqlDialect::TypeUse iUse)
{
    if (iUse == TSqlDialect::TypeUse::MigrateAdd) {
        return iLength <= 3 ? QStringLiteral("DATETIME") : QStringLiteral("DATETIME2(%1)").arg(iLength);
    }
    // An old server stores timestamps as text, except when a field is altered. In other uses,
    // length 0 gives DATETIME and 3 gives DATETIME2(3).
    if (iOldServer && iUse != TSqlDialect::TypeUse::AlterField) {
        return QStringLiteral("VARCHAR(32)");
    }
    return iLength != 0 ? QStringLiteral("DATETIME2(%1)").arg(iLength) : QStringLiteral("DATETIME");
}

} // namespace

QString TSqlSqlServerDialect::driverName() const { return QStringLiteral("QODBC"); }

QString TSqlSqlServerDialect::probeSql() const { return QStringLiteral("SELECT GETDATE()"); }

QString TSqlSqlServerDialect::connectionDatabaseName(const QString &iHost, const QString &iName) const
{
    // iHost and iName go into the ODBC string exactly as given.
    return QStringLiteral("DRIVER={SQL SERVER};SERVER=%1;DATABASE=%2").arg(iHost, iName);
}

QString TSqlSqlServerDialect::pagedSelect(const QString &iSelect, const QString &iOrderClause,
                                          const QStringList &iOrderTerms, int iLimit, int iOffset) const
{
    // With no limit and no offset, the select is returned with only its order clause appended and
    // no wrapping.
    if (iLimit <= 0 && iOffset <= 0) {
        return iSelect + iOrderClause;
    }
    // SQL Server takes no ORDER BY inside a derived table and wants every
    // derived table named; without order terms the numbering is arbitrary.
    const QString rowOrder
            = iOrderTerms.isEmpty() ? QStringLiteral("(SELECT NULL)") : iOrderTerms.join(QLatin1Char(','));
    // The inner select is numbered by ROW_NUMBER over the order terms, and the outer WHERE keeps
    // the rows whose row__number falls within rowNumberBounds(iOffset, iLimit). The order clause
    // comes last so that the kept rows come out in the wanted order. Because the outer select is
    // SELECT *, the result also carries the row__number column.
    return QLatin1String("SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY ") + rowOrder
           + QLatin1String(") AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM (") + iSelect
           + QLatin1String(") AS ROWNUM__ALIAS__TABLE) AS ROWNUM__ALIAS__OUTER WHERE ")
           + rowNumberBounds(iOffset, iLimit) + iOrderClause;
}

QString TSqlSqlServerDialect::identityInsertSql(const QString &iTable, const QString &iStatus) const
{
    // Both iTable and iStatus go in verbatim, so the caller passes a table name that is already
    // written as SQL, together with ON or OFF.
    return QStringLiteral("SET IDENTITY_INSERT %1 %2;").arg(iTable, iStatus);
}

// A savepoint is a named transaction here, and it is never released.
QString TSqlSqlServerDialect::savepointSql(SavepointStep iStep, const QString &iName) const
{
    // The name is appended unquoted. Release yields an empty string, so it gives nothing to run.
    switch (iStep) {
    case SavepointStep::Set:
        return QStringLiteral("SAVE TRANSACTION ") + iName;
    case SavepointStep::RollBack:
        return QStringLiteral("ROLLBACK TRANSACTION ") + iName;
    case SavepointStep::Release:
        break;
    }
    return QString();
}

// TRUE and FALSE are no literals here, but USER and its kin are values.
const QStringList &TSqlSqlServerDialect::valueWords() const
{
    // Built once, on the first call, and shared by every instance. It is the standard list
    // followed by the four user words.
    static const QStringList words
            = standardValueWords()
              + QStringLiteral("CURRENT_USER SESSION_USER SYSTEM_USER USER").split(QLatin1Char(' '));
    return words;
}

QString TSqlSqlServerDialect::clockSql(bool iDateOnly) const
{
    // Style 20 truncated to VARCHAR(10) gives only yyyy-mm-dd. Style 120 gives yyyy-mm-dd
    // hh:mi:ss.
    return iDateOnly ? QStringLiteral("SELECT CONVERT(VARCHAR(10),GETDATE(),20)")
                     : QStringLiteral("SELECT CONVERT(VARCHAR(100), CURRENT_TIMESTAMP, 120)");
}

QString TSqlSqlServerDialect::typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const
{
    if (iWord == QLatin1String("SERIAL") || iWord == QLatin1String("INTEGER")) {
        return QStringLiteral("INT");
    }
    if (iWord == QLatin1String("DOUBLE")) {
        return QStringLiteral("FLOAT");
    }
    if (iWord == QLatin1String("BYTEA")) {
        return QStringLiteral("VARBINARY(MAX)");
    }
    if (iWord == QLatin1String("DATE")) {
        // AddField always turns DATE into text. On a version 9 server, Create and MigrateAlter do
        // too; any other use keeps DATE.
        const bool old = iUse == TypeUse::AddField
                         || (iOldServer && (iUse == TypeUse::Create || iUse == TypeUse::MigrateAlter));
        return old ? QStringLiteral("VARCHAR(16)") : iWord;
    }
    if (iWord == QLatin1String("TIMESTAMP")) {
        return timestampType(iLength, iOldServer, iUse);
    }
    if (iWord == QLatin1String("VARCHAR")) {
        // Length 0, which includes the -1 that fieldFromRow folds to 0, gives VARCHAR(MAX). Length
        // 50 gives lengthType's text for VARCHAR.
        return iLength >= 1 ? lengthType(iWord, iLength) : QStringLiteral("VARCHAR(MAX)");
    }
    // Any other word is returned unchanged, except when creating, where it gives an empty string
    // unless the word is TEXT. For example, BOOLEAN with Create gives "".
    return iUse == TypeUse::Create && iWord != QLatin1String("TEXT") ? QString() : iWord;
}

bool TSqlSqlServerDialect::isOldServer(TSqlQueryV2 &iQuery) const
{
    // The product version begins with '9' only on that series, so "9.00..." counts as old while
    // "10.50..." and "15.0..." do not.
    return iQuery.selectValue(QStringLiteral("SELECT SERVERPROPERTY('productversion')"), QVariantMap(), QVariantMap())
            .toString()
            .startsWith(QLatin1Char('9'));
}

QString TSqlSqlServerDialect::constraintSql(const QString &iTable) const
{
    // The constraints are joined to their columns by constraint name alone, and the table filter
    // is applied to the usage side. The table name passes through literalName before it is placed
    // between quotes.
    return QStringLiteral("SELECT Tab.constraint_name,\nCol.column_name,\nTab.constraint_type\n"
                          "FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS Tab\n"
                          "INNER JOIN INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE AS Col\n"
                          "ON Tab.Constraint_Name = Col.Constraint_Name\nAND Col.Table_Name = '%1'")
            .arg(literalName(iTable));
}

QString TSqlSqlServerDialect::columnSql(const QString &iTable) const
{
    // Ordered by ordinal_position so that the fields come back in the table's column order.
    return QStringLiteral("SELECT column_name,is_nullable,\ndata_type,datetime_precision,\n"
                          "character_maximum_length\nFROM INFORMATION_SCHEMA.COLUMNS\n"
                          "WHERE table_name = '%1' ORDER BY ordinal_position")
            .arg(literalName(iTable));
}

QVariantMap TSqlSqlServerDialect::fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const
{
    const QString name = rowText(iRow, QStringLiteral("column_name"));
    const bool notNull = rowText(iRow, QStringLiteral("is_nullable")).toUpper() == QLatin1String("NO");
    const QString t = rowText(iRow, QStringLiteral("data_type")).toUpper();
    QString word;
    int length = 0;
    // An INT column reads back as SERIAL only when it is iKeyColumn, whether or not it has
    // IDENTITY. Any data type outside this chain leaves the word empty.
    if (t == QLatin1String("INT")) {
        word = name == iKeyColumn ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (t == QLatin1String("FLOAT")) {
        word = QStringLiteral("DOUBLE");
    } else if (t == QLatin1String("VARCHAR")) {
        word = QStringLiteral("VARCHAR");
        // -1 stands for VARCHAR(MAX).
        length = qMax(rowInt(iRow, QStringLiteral("character_maximum_length")), 0);
    } else if (t == QLatin1String("TEXT") || t == QLatin1String("DATE")) {
        word = t;
    } else if (t == QLatin1String("VARBINARY")) {
        // Every VARBINARY becomes BYTEA with length 0, which typeText writes as VARBINARY(MAX),
        // whatever the column's own length.
        word = QStringLiteral("BYTEA");
    } else if (t == QLatin1String("DATETIME")) {
        word = QStringLiteral("TIMESTAMP");
    } else if (t == QLatin1String("DATETIME2")) {
        word = QStringLiteral("TIMESTAMP");
        // Only DATETIME2 carries a precision. A plain DATETIME keeps length 0, which typeText
        // writes back as DATETIME.
        length = rowInt(iRow, QStringLiteral("datetime_precision"));
    }
    return fieldMap(name, word, length, notNull);
}

void TSqlSqlServerDialect::completeField(TSqlQueryV2 &iQuery, const QString &iTable, QVariantMap &ioField) const
{
    // Only SERIAL fields get a next_value; every other field is left untouched.
    if (ioField.value(QStringLiteral("type")).toString() != QLatin1String("SERIAL")) {
        return;
    }
    // The next number the column would hand out. Both names are the
    // catalogue's own: one that cannot stand bare is quoted, which keeps it
    // exact here, as quotes do not change how SQL Server compares names.
    const QString column = ioField.value(QStringLiteral("name")).toString();
    // A name that acceptsName allows bare is written as it stands; any other name goes through
    // quoteName.
    const auto written = [this](const QString &iName, TSqlNameUse iUse) {
        return acceptsName(iName, iUse) ? iName : quoteName(iName);
    };
    // The column's name is raw, never SQL: a dot or a leading quote is part
    // of it and would otherwise name another column.
    const bool plainColumn = !column.contains(QLatin1Char('.')) && !column.startsWith(identifierQuote());
    // On an empty table max() is NULL, toLongLong gives 0, and next_value becomes 1. A maximum of
    // 41 gives 42.
    const qlonglong maximum
            = iQuery.selectValue(QStringLiteral("SELECT max(%1) FROM %2")
                                         .arg(plainColumn ? written(column, TSqlNameUse::Column) : quoteName(column),
                                              written(iTable, TSqlNameUse::Table)),
                                 QVariantMap(), QVariantMap())
                      .toLongLong();
    ioField.insert(QStringLiteral("next_value"), maximum + 1);
}

// The plan, the entry and the type pointer are ignored. A NOT NULL SERIAL gives " NOT NULL
// IDENTITY(1,1) ", trailing space included.
QString TSqlSqlServerDialect::columnFlags(TSqlCreatePlan &, const QVariantMap &, const TSqlFieldDef &iField,
                                          QString *) const
{
    QString flags;
    if (iField.notNull) {
        flags += QStringLiteral(" NOT NULL");
    }
    if (iField.type == QLatin1String("SERIAL")) {
        flags += QStringLiteral(" IDENTITY(1,1) ");
    }
    return flags;
}

TSqlStatementBatch TSqlSqlServerDialect::addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                                             const QString &iDefinition) const
{
    TSqlStatementBatch batch;
    // The caller's definition is used as built, with IDENTITY(1,1) appended for SERIAL.
    batch.statements.append(
            QStringLiteral("ALTER TABLE %1 ADD %2;").arg(quoteName(iTable), iDefinition + identityFlag(iField)));
    return batch;
}

QString TSqlSqlServerDialect::alterColumnSql(const QString &iTable, const TSqlFieldDef &iField,
                                             const QString &iType) const
{
    // NULL or NOT NULL is always written out, so the statement states the column's nullability
    // explicitly either way.
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(quoteName(iTable), quoteName(iField.name), iType)
           + (iField.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL")) + identityFlag(iField)
           + QLatin1Char(';');
}

// The query and the current field are ignored; the batch holds exactly one statement.
TSqlStatementBatch TSqlSqlServerDialect::alterColumnStatements(TSqlQueryV2 &, const QString &iTable,
                                                               const TSqlFieldDef &iField, const QString &iType,
                                                               const QVariantMap &) const
{
    TSqlStatementBatch batch;
    batch.statements.append(alterColumnSql(iTable, iField, iType));
    return batch;
}

QString TSqlSqlServerDialect::renameTableSql(const QString &iFrom, const QString &iTo) const
{
    return QStringLiteral("EXEC sp_rename %1, %2;").arg(quoteName(iFrom), quoteName(iTo));
}

// A column wanted as it reads now is left alone.
QStringList TSqlSqlServerDialect::migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted,
                                                         const TSqlFieldDef &iCurrent, bool iOldServer) const
{
    // Only type, length and notNull are compared; a difference anywhere else yields no statement.
    if (iWanted.type == iCurrent.type && iWanted.length == iCurrent.length && iWanted.notNull == iCurrent.notNull) {
        return QStringList();
    }
    return QStringList {
            alterColumnSql(iTable, iWanted, typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAlter))};
}

QString TSqlSqlServerDialect::migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted,
                                                  bool iOldServer) const
{
    // This uses the MigrateAdd type use, so a TIMESTAMP added on a version 9 server gets DATETIME
    // or DATETIME2. NOT NULL is written only when it is set.
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                   .arg(quoteName(iTable), quoteName(iWanted.name),
                        typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAdd))
           + (iWanted.notNull ? QStringLiteral(" NOT NULL") : QString()) + identityFlag(iWanted) + QLatin1Char(';');
}

QString TSqlSqlServerDialect::bracketName(const QString &iName)
{
    // Every ']' is doubled, so a]b becomes [a]]b].
    return QLatin1Char('[') + QString(iName).replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

QString TSqlSqlServerDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    // The table is quoted by quoteName, while the constraint name always goes in brackets.
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;").arg(quoteName(iTable), bracketName(iName));
}

QString TSqlSqlServerDialect::addUniqueSql(const QString &iTable, const QString &iQuotedColumns,
                                           const QString &iName) const
{
    // With no name, the base class's unnamed form is used; SQL Server then picks the name itself.
    if (iName.isEmpty()) {
        return TSqlDialect::addUniqueSql(iTable, iQuotedColumns);
    }
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3);")
            .arg(quoteName(iTable), bracketName(iName), iQuotedColumns);
}

// ALTER COLUMN refuses a column that a constraint depends on.
bool TSqlSqlServerDialect::keepsKeysOfAlteredColumns() const { return false; }

// Column names follow the catalogue's collation, which ignores case unless
// a database is set up otherwise.
Qt::CaseSensitivity TSqlSqlServerDialect::columnNameCase() const { return Qt::CaseInsensitive; }
