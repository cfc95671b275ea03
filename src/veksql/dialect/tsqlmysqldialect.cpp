#include "tsqlmysqldialect_p.h"

#include "tsqldatautilv2.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString autoIncrementFlag(const TSqlFieldDef &iField)
{
    return iField.type == QLatin1String("SERIAL") ? QStringLiteral(" AUTO_INCREMENT") : QString();
}

} // namespace

TSqlMySqlDialect::TSqlMySqlDialect(bool iNoBackslashEscapes)
    : noBackslashEscapes(iNoBackslashEscapes)
{}

QString TSqlMySqlDialect::noBackslashEscapesType() { return QStringLiteral("QMYSQL_NO_BACKSLASH_ESCAPES"); }

QString TSqlMySqlDialect::driverName() const { return QStringLiteral("QMYSQL"); }

QString TSqlMySqlDialect::probeSql() const { return QStringLiteral("SELECT curdate()"); }

QString TSqlMySqlDialect::identifierQuote() const { return QStringLiteral("`"); }

// USER and SESSION_USER are functions only with their parentheses here, so
// bare they name a column.
const QStringList &TSqlMySqlDialect::valueWords() const
{
    static const QStringList words
            = standardValueWords()
              + QStringLiteral("LOCALTIME LOCALTIMESTAMP CURRENT_USER CURRENT_ROLE UTC_DATE UTC_TIME UTC_TIMESTAMP")
                        .split(QLatin1Char(' '));
    return words;
}

// An update counts the rows it matched, as on the other servers, not only
// the rows whose values it changed.
QString TSqlMySqlDialect::connectOptions(const QString &iOptions) const
{
    const QString flag = QStringLiteral("CLIENT_FOUND_ROWS");
    const QStringList options = iOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &option : options) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed() == flag) {
            return iOptions;
        }
    }
    return options.isEmpty() ? flag : iOptions + QLatin1Char(';') + flag;
}

bool TSqlMySqlDialect::literalsDependOnSession() const { return true; }

// A session in NO_BACKSLASH_ESCAPES mode takes a backslash as it stands.
QString TSqlMySqlDialect::sessionLiteralType(const QSqlDatabase &iDatabase) const
{
    QSqlQuery query(iDatabase);
    bool escapesOff = false;
    if (query.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && query.next()) {
        const QStringList modes = query.value(0).toString().toUpper().split(QLatin1Char(','));
        escapesOff = modes.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
    }
    return escapesOff ? noBackslashEscapesType() : driverName();
}

QString TSqlMySqlDialect::stringLiteral(const QString &iText) const
{
    return noBackslashEscapes ? TSqlDialect::stringLiteral(iText) : TSqlDataUtilV2::singleQuote(iText);
}

QString TSqlMySqlDialect::clockSql(bool iDateOnly) const
{
    return iDateOnly ? QStringLiteral("SELECT curdate()") : QStringLiteral("SELECT now()");
}

QString TSqlMySqlDialect::typeText(const QString &iWord, int iLength, bool, TypeUse iUse) const
{
    if (iWord == QLatin1String("SERIAL") || iWord == QLatin1String("INTEGER")) {
        return QStringLiteral("INT");
    }
    if (iWord == QLatin1String("DOUBLE") || iWord == QLatin1String("TEXT") || iWord == QLatin1String("DATE")) {
        return iWord;
    }
    if (iWord == QLatin1String("BYTEA")) {
        return QStringLiteral("BLOB");
    }
    if (iWord == QLatin1String("TIMESTAMP")) {
        return QStringLiteral("DATETIME");
    }
    if (iWord == QLatin1String("VARCHAR")) {
        return (iLength == 0 || iLength >= 4000) ? QStringLiteral("TEXT") : lengthType(iWord, iLength);
    }
    return iUse == TypeUse::Create ? QString() : iWord;
}

QString TSqlMySqlDialect::constraintSql(const QString &iTable) const
{
    return QStringLiteral("SHOW INDEX FROM %1").arg(quoteTableName(iTable));
}

bool TSqlMySqlDialect::constraintCounts(const QVariantMap &iRow) const
{
    return rowInt(iRow, QStringLiteral("non_unique")) == 0;
}

QString TSqlMySqlDialect::constraintName(const QVariantMap &iRow) const
{
    return rowText(iRow, QStringLiteral("key_name"));
}

QString TSqlMySqlDialect::constraintKind(const QVariantMap &iRow) const
{
    return constraintName(iRow).toUpper() == QLatin1String("PRIMARY") ? QStringLiteral("PRIMARY")
                                                                      : QStringLiteral("UNIQUE");
}

bool TSqlMySqlDialect::isUniqueConstraint(const QVariantMap &iRow) const
{
    return constraintCounts(iRow) && constraintName(iRow) != QLatin1String("PRIMARY");
}

// The table list names only the tables of the connection's own database.
QString TSqlMySqlDialect::qualifiedTableSql(const QString &iSchema, const QString &iTable) const
{
    return QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = '%1' AND table_name = '%2'")
            .arg(literalName(iSchema), literalName(iTable));
}

QString TSqlMySqlDialect::columnSql(const QString &iTable) const
{
    return QStringLiteral("SHOW COLUMNS FROM %1").arg(quoteTableName(iTable));
}

QVariantMap TSqlMySqlDialect::fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const
{
    const QString name = rowText(iRow, QStringLiteral("field"));
    const bool notNull = rowText(iRow, QStringLiteral("null")).toUpper() == QLatin1String("NO");
    const QString t = rowText(iRow, QStringLiteral("type")).toUpper();
    QString word;
    int length = 0;
    if (t.startsWith(QLatin1String("INT"))) {
        word = name == iKeyColumn ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (t == QLatin1String("DOUBLE") || t == QLatin1String("TEXT") || t == QLatin1String("DATE")) {
        word = t;
    } else if (t.startsWith(QLatin1String("VARCHAR"))) {
        word = QStringLiteral("VARCHAR");
        length = declaredLength(t);
        if (length >= 2148) {
            length = 0;
        }
    } else if (t == QLatin1String("BLOB")) {
        word = QStringLiteral("BYTEA");
    } else if (t == QLatin1String("DATETIME")) {
        word = QStringLiteral("TIMESTAMP");
    }
    return fieldMap(name, word, length, notNull);
}

void TSqlMySqlDialect::addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &,
                              const QString &iQuotedColumns) const
{
    ioPlan.keyClauses.append(
            (iPrimary ? QStringLiteral("PRIMARY KEY (%1)") : QStringLiteral("UNIQUE KEY (%1)")).arg(iQuotedColumns));
}

QString TSqlMySqlDialect::columnFlags(TSqlCreatePlan &, const QVariantMap &, const TSqlFieldDef &iField,
                                      QString *) const
{
    QString flags;
    if (iField.notNull) {
        flags += QStringLiteral(" NOT NULL");
    }
    if (iField.type == QLatin1String("SERIAL")) {
        flags += QStringLiteral(" AUTO_INCREMENT ");
    }
    return flags;
}

TSqlStatementBatch TSqlMySqlDialect::addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                                         const QString &iDefinition) const
{
    TSqlStatementBatch batch;
    batch.statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                                    .arg(quoteTableName(iTable), iDefinition + autoIncrementFlag(iField)));
    return batch;
}

QString TSqlMySqlDialect::modifyColumnSql(const QString &iTable, const TSqlFieldDef &iField, const QString &iType) const
{
    return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(quoteTableName(iTable), quoteName(iField.name), iType)
           + (iField.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL")) + autoIncrementFlag(iField)
           + QLatin1Char(';');
}

TSqlStatementBatch TSqlMySqlDialect::alterColumnStatements(TSqlQueryV2 &, const QString &iTable,
                                                           const TSqlFieldDef &iField, const QString &iType) const
{
    TSqlStatementBatch batch;
    batch.statements.append(modifyColumnSql(iTable, iField, iType));
    return batch;
}

QString TSqlMySqlDialect::renameTableSql(const QString &iFrom, const QString &iTo) const
{
    return QStringLiteral("RENAME TABLE %1 TO %2;").arg(quoteTableName(iFrom), quoteTableName(iTo));
}

// A column wanted as it reads now is left alone: its type read back through
// the portable words may be narrower than the one it has.
QStringList TSqlMySqlDialect::migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted,
                                                     const TSqlFieldDef &iCurrent, bool iOldServer) const
{
    if (iWanted.type == iCurrent.type && iWanted.length == iCurrent.length && iWanted.notNull == iCurrent.notNull) {
        return QStringList();
    }
    return QStringList {modifyColumnSql(iTable, iWanted,
                                        typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAlter))};
}

QString TSqlMySqlDialect::migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted, bool iOldServer) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                   .arg(quoteTableName(iTable), quoteName(iWanted.name),
                        typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAdd))
           + (iWanted.notNull ? QStringLiteral(" NOT NULL") : QString()) + autoIncrementFlag(iWanted)
           + QLatin1Char(';');
}

QString TSqlMySqlDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    return QStringLiteral("ALTER TABLE %1 DROP INDEX %2;").arg(quoteTableName(iTable), quoteName(iName));
}

bool TSqlMySqlDialect::commitsEachStatement() const { return true; }

QString TSqlMySqlDialect::strictSessionSql(TSqlQueryV2 &iQuery, QString *oRestore) const
{
    const QVariantList rows = selectRows(iQuery, QStringLiteral("SELECT @@SESSION.sql_mode AS mode"));
    const QString mode = rows.isEmpty() ? QString() : rowText(rows.first().toMap(), QStringLiteral("mode"));
    *oRestore = QStringLiteral("SET SESSION sql_mode = '%1'").arg(literalName(mode));
    QStringList modes = mode.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!modes.contains(QLatin1String("STRICT_ALL_TABLES"))) {
        modes.append(QStringLiteral("STRICT_ALL_TABLES"));
    }
    return QStringLiteral("SET SESSION sql_mode = '%1'").arg(literalName(modes.join(QLatin1Char(','))));
}
