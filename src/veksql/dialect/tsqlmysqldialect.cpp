#include "tsqlmysqldialect_p.h"

#include "tsqldatautilv2.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

namespace {

QString autoIncrementFlag(const TSqlFieldDef &iField)
{
    return iField.type == QLatin1String("SERIAL") ? QStringLiteral(" AUTO_INCREMENT") : QString();
}

// ----------------------------------------------------------------------
// Column definitions as SHOW CREATE TABLE writes them

// One piece of a column definition.
struct DefinitionToken
{
    enum Kind { Word, Name, String, Group, Comment, Punctuation };
    Kind kind;
    int start;
    int end;
};

bool isQuote(QChar iChar)
{
    return iChar == QLatin1Char('\'') || iChar == QLatin1Char('"') || iChar == QLatin1Char('`');
}

// Where the quoted text that starts at iPos ends: a quote doubled stands for
// itself, and in a string (not a name) a backslash escapes what follows.
int quotedEnd(const QString &iText, int iPos)
{
    const QChar quote = iText.at(iPos);
    const bool escapes = quote != QLatin1Char('`');
    const int size = iText.size();
    for (int i = iPos + 1; i < size; ++i) {
        const QChar c = iText.at(i);
        if (escapes && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == quote) {
            if (i + 1 >= size || iText.at(i + 1) != quote) {
                return i + 1;
            }
            ++i;
        }
    }
    return size;
}

// Where the parenthesised group that starts at iPos ends, quotes inside read as such.
int groupEnd(const QString &iText, int iPos)
{
    int depth = 0;
    int i = iPos;
    while (i < iText.size()) {
        const QChar c = iText.at(i);
        if (isQuote(c)) {
            i = quotedEnd(iText, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return iText.size();
}

bool startsComment(const QString &iText, int iPos) { return iText.midRef(iPos, 2) == QLatin1String("/*"); }

int wordEnd(const QString &iText, int iPos)
{
    int i = iPos;
    while (i < iText.size()) {
        const QChar c = iText.at(i);
        if (c.isSpace() || isQuote(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')
            || startsComment(iText, i)) {
            break;
        }
        ++i;
    }
    return i;
}

DefinitionToken nextToken(const QString &iText, int iPos)
{
    const QChar c = iText.at(iPos);
    if (c == QLatin1Char('`')) {
        return DefinitionToken {DefinitionToken::Name, iPos, quotedEnd(iText, iPos)};
    }
    if (isQuote(c)) {
        return DefinitionToken {DefinitionToken::String, iPos, quotedEnd(iText, iPos)};
    }
    if (c == QLatin1Char('(')) {
        return DefinitionToken {DefinitionToken::Group, iPos, groupEnd(iText, iPos)};
    }
    if (startsComment(iText, iPos)) {
        const int close = iText.indexOf(QLatin1String("*/"), iPos + 2);
        return DefinitionToken {DefinitionToken::Comment, iPos, close < 0 ? int(iText.size()) : close + 2};
    }
    const int end = wordEnd(iText, iPos);
    return end > iPos ? DefinitionToken {DefinitionToken::Word, iPos, end}
                      : DefinitionToken {DefinitionToken::Punctuation, iPos, iPos + 1};
}

QVector<DefinitionToken> definitionTokens(const QString &iText)
{
    QVector<DefinitionToken> tokens;
    int i = 0;
    while (i < iText.size()) {
        if (iText.at(i).isSpace()) {
            ++i;
            continue;
        }
        tokens.append(nextToken(iText, i));
        i = tokens.last().end;
    }
    return tokens;
}

// The definition of a column in the server's CREATE TABLE text, which
// writes each column on a line of its own; empty when there is none.
QString columnDefinition(const QString &iCreateTable, const QString &iColumn)
{
    for (const QString &line : iCreateTable.split(QLatin1Char('\n'))) {
        QString text = line.trimmed();
        if (!text.startsWith(QLatin1Char('`'))) {
            continue; // the table's own line, a key or a constraint
        }
        const int end = quotedEnd(text, 0);
        if (text.mid(1, end - 2).replace(QStringLiteral("``"), QStringLiteral("`")) != iColumn) {
            continue;
        }
        if (text.endsWith(QLatin1Char(','))) {
            text.chop(1);
        }
        return text;
    }
    return QString();
}

// What a changed type keeps of the old one: sign and fill of a number, the
// character set of a text.
enum class TypeFamily { Number, Text, Binary, Other };

TypeFamily typeFamily(const QString &iType)
{
    int letters = 0;
    while (letters < iType.size() && iType.at(letters).isLetter()) {
        ++letters;
    }
    const QString word = iType.left(letters).toUpper();
    static const QStringList numbers {
            QStringLiteral("TINYINT"), QStringLiteral("SMALLINT"), QStringLiteral("MEDIUMINT"),
            QStringLiteral("INT"),     QStringLiteral("INTEGER"),  QStringLiteral("BIGINT"),
            QStringLiteral("DECIMAL"), QStringLiteral("DEC"),      QStringLiteral("NUMERIC"),
            QStringLiteral("FIXED"),   QStringLiteral("FLOAT"),    QStringLiteral("DOUBLE"),
            QStringLiteral("REAL")};
    static const QStringList texts {
            QStringLiteral("CHAR"),    QStringLiteral("VARCHAR"),    QStringLiteral("TINYTEXT"),
            QStringLiteral("TEXT"),    QStringLiteral("MEDIUMTEXT"), QStringLiteral("LONGTEXT"),
            QStringLiteral("ENUM"),    QStringLiteral("SET"),        QStringLiteral("JSON"),
            QStringLiteral("NCHAR"),   QStringLiteral("NVARCHAR"),   QStringLiteral("CHARACTER"),
            QStringLiteral("NATIONAL")};
    static const QStringList binaries {QStringLiteral("BINARY"),     QStringLiteral("VARBINARY"),
                                       QStringLiteral("TINYBLOB"),   QStringLiteral("BLOB"),
                                       QStringLiteral("MEDIUMBLOB"), QStringLiteral("LONGBLOB")};
    if (numbers.contains(word)) {
        return TypeFamily::Number;
    }
    if (texts.contains(word)) {
        return TypeFamily::Text;
    }
    return binaries.contains(word) ? TypeFamily::Binary : TypeFamily::Other;
}

// A column definition taken apart: the name, the type, what qualifies the
// type (sign, fill, compression), the character set and collation, and
// every other attribute as written, without the NULL flag.
struct ColumnParts
{
    bool valid = false;
    QString name;
    QString type;
    QString options;
    QString charset;
    QString rest;
    bool generated = false;
    bool autoIncrement = false;
};

bool isWord(const QString &iText, const DefinitionToken &iToken, QLatin1String iWord)
{
    return iToken.kind == DefinitionToken::Word
           && iText.midRef(iToken.start, iToken.end - iToken.start).compare(iWord, Qt::CaseInsensitive) == 0;
}

// Past the sign, fill and the comments the server writes after a type.
int typeOptionsEnd(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom)
{
    int k = iFrom;
    while (k < iTokens.size()
           && (iTokens.at(k).kind == DefinitionToken::Comment || isWord(iText, iTokens.at(k), QLatin1String("UNSIGNED"))
               || isWord(iText, iTokens.at(k), QLatin1String("SIGNED"))
               || isWord(iText, iTokens.at(k), QLatin1String("ZEROFILL")))) {
        ++k;
    }
    return k;
}

// Past CHARACTER SET, CHARSET and COLLATE with their names.
int charsetEnd(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom)
{
    int k = iFrom;
    for (;;) {
        if (k + 2 < iTokens.size() && isWord(iText, iTokens.at(k), QLatin1String("CHARACTER"))
            && isWord(iText, iTokens.at(k + 1), QLatin1String("SET"))) {
            k += 3;
        } else if (k + 1 < iTokens.size()
                   && (isWord(iText, iTokens.at(k), QLatin1String("CHARSET"))
                       || isWord(iText, iTokens.at(k), QLatin1String("COLLATE")))) {
            k += 2;
        } else {
            return k;
        }
    }
}

// Whether the column is generated: its value comes from AS (expression).
bool isGenerated(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom)
{
    for (int k = iFrom; k + 1 < iTokens.size(); ++k) {
        if (isWord(iText, iTokens.at(k), QLatin1String("AS")) && iTokens.at(k + 1).kind == DefinitionToken::Group) {
            return true;
        }
    }
    return false;
}

// The attributes from token iFrom on, each with the blank before it. The
// NULL flag is left out, unless the column is generated, where it stays as
// written; DEFAULT NULL is left out too when the column becomes NOT NULL.
void readRest(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom, bool iNotNull,
              ColumnParts &ioParts)
{
    int written = iTokens.at(iFrom - 1).end;
    const auto keep = [&](int iLast) {
        ioParts.rest += iText.mid(written, iTokens.at(iLast).end - written);
        written = iTokens.at(iLast).end;
    };
    for (int k = iFrom; k < iTokens.size(); ++k) {
        const bool nextIsNull = k + 1 < iTokens.size() && isWord(iText, iTokens.at(k + 1), QLatin1String("NULL"));
        const bool isDefault = isWord(iText, iTokens.at(k), QLatin1String("DEFAULT"));
        const bool nullFlag = isWord(iText, iTokens.at(k), QLatin1String("NULL"))
                              || (isWord(iText, iTokens.at(k), QLatin1String("NOT")) && nextIsNull);
        if (nullFlag && !ioParts.generated) {
            k += isWord(iText, iTokens.at(k), QLatin1String("NOT")) ? 1 : 0;
            written = iTokens.at(k).end;
        } else if (isDefault && nextIsNull && iNotNull) {
            written = iTokens.at(++k).end;
        } else {
            ioParts.autoIncrement
                    = ioParts.autoIncrement || isWord(iText, iTokens.at(k), QLatin1String("AUTO_INCREMENT"));
            // A default with its value, which may be the word NULL.
            keep(isDefault && k + 1 < iTokens.size() ? ++k : k);
        }
    }
}

ColumnParts columnParts(const QString &iDefinition, bool iNotNull)
{
    ColumnParts parts;
    const QVector<DefinitionToken> tokens = definitionTokens(iDefinition);
    if (tokens.size() < 2 || tokens.at(0).kind != DefinitionToken::Name || tokens.at(1).kind != DefinitionToken::Word) {
        return parts;
    }
    const auto text = [&](int iFrom, int iTo) { return iDefinition.mid(iFrom, iTo - iFrom); };
    int k = 2;
    if (k < tokens.size() && tokens.at(k).kind == DefinitionToken::Group && tokens.at(k).start == tokens.at(1).end) {
        ++k;
    }
    parts.name = text(tokens.at(0).start, tokens.at(0).end);
    parts.type = text(tokens.at(1).start, tokens.at(k - 1).end);
    const int options = typeOptionsEnd(iDefinition, tokens, k);
    parts.options = text(tokens.at(k - 1).end, tokens.at(options - 1).end);
    const int charset = charsetEnd(iDefinition, tokens, options);
    parts.charset = text(tokens.at(options - 1).end, tokens.at(charset - 1).end);
    parts.generated = isGenerated(iDefinition, tokens, charset);
    readRest(iDefinition, tokens, charset, iNotNull, parts);
    parts.valid = true;
    return parts;
}

// The server's definition of a column with the type and NULL flag a change
// asks for; every other attribute (default, comment, character set, ON
// UPDATE, AUTO_INCREMENT, check, generation, visibility) stays as written.
// A type that reads as wanted stays as written too. Empty when iDefinition
// is none.
QString changedDefinition(const QString &iDefinition, const TSqlFieldDef &iWanted, const TSqlFieldDef &iCurrent,
                          const QString &iNewType)
{
    const ColumnParts parts = columnParts(iDefinition, iWanted.notNull);
    if (!parts.valid) {
        return QString();
    }
    QString definition = parts.name + QLatin1Char(' ');
    if (iWanted.type == iCurrent.type && iWanted.length == iCurrent.length) {
        definition += parts.type + parts.options + parts.charset;
    } else {
        const TypeFamily was = typeFamily(parts.type);
        const bool sameFamily = was == typeFamily(iNewType) && was != TypeFamily::Other;
        definition += iNewType + (sameFamily ? parts.options : QString())
                      + (sameFamily && was == TypeFamily::Text ? parts.charset : QString());
    }
    // A generated column keeps the flag it has.
    if (!parts.generated) {
        definition += iWanted.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    }
    definition += parts.rest;
    if (iWanted.type == QLatin1String("SERIAL") && !parts.autoIncrement) {
        definition += QStringLiteral(" AUTO_INCREMENT");
    }
    return definition;
}

// Session modes under which SHOW CREATE TABLE writes a definition that the
// statements of a migration would read otherwise, or leaves attributes out.
const QStringList &definitionModes()
{
    static const QStringList modes {QStringLiteral("ANSI_QUOTES"),
                                    QStringLiteral("NO_BACKSLASH_ESCAPES"),
                                    QStringLiteral("NO_FIELD_OPTIONS"),
                                    QStringLiteral("NO_KEY_OPTIONS"),
                                    QStringLiteral("NO_TABLE_OPTIONS"),
                                    QStringLiteral("ANSI"),
                                    QStringLiteral("DB2"),
                                    QStringLiteral("MAXDB"),
                                    QStringLiteral("MSSQL"),
                                    QStringLiteral("MYSQL323"),
                                    QStringLiteral("MYSQL40"),
                                    QStringLiteral("ORACLE"),
                                    QStringLiteral("POSTGRESQL")};
    return modes;
}

} // namespace

TSqlMySqlDialect::TSqlMySqlDialect(bool iNoBackslashEscapes)
    : noBackslashEscapes(iNoBackslashEscapes)
{}

QString TSqlMySqlDialect::noBackslashEscapesType() { return QStringLiteral("QMYSQL_NO_BACKSLASH_ESCAPES"); }

QString TSqlMySqlDialect::driverName() const { return QStringLiteral("QMYSQL"); }

QString TSqlMySqlDialect::probeSql() const { return QStringLiteral("SELECT curdate()"); }

QString TSqlMySqlDialect::identifierQuote() const { return QStringLiteral("`"); }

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

// The column's own definition with the type and NULL flag asked for.
TSqlStatementBatch TSqlMySqlDialect::alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable,
                                                           const TSqlFieldDef &iField, const QString &) const
{
    TSqlMigration change;
    change.table = iTable;
    for (const QVariant &entry : readStructure(iQuery, iTable).value(QStringLiteral("field")).toList()) {
        const TSqlFieldDef current(entry);
        if (current.name == iField.name) {
            change.alters.push_back(TSqlMigration::Alter {iField, current, QStringList()});
            break;
        }
    }
    if (change.alters.empty()) {
        TSqlStatementBatch batch;
        batch.refusal = QStringLiteral("The definition of column %1 could not be read").arg(iField.name);
        return batch;
    }
    return migrationBatch(iQuery, change);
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

QString TSqlMySqlDialect::addColumnClause(const TSqlFieldDef &iField, bool iOldServer) const
{
    return QStringLiteral("ADD COLUMN %1 %2")
                   .arg(quoteName(iField.name), typeText(iField.type, iField.length, iOldServer, TypeUse::MigrateAdd))
           + (iField.notNull ? QStringLiteral(" NOT NULL") : QString()) + autoIncrementFlag(iField);
}

QString TSqlMySqlDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    return QStringLiteral("ALTER TABLE %1 DROP INDEX %2;").arg(quoteTableName(iTable), quoteName(iName));
}

bool TSqlMySqlDialect::modifyClauses(const TSqlMigration &iMigration, const QString &iCreateTable,
                                     QStringList *oClauses, QString *oMissing) const
{
    for (const TSqlMigration::Alter &alter : iMigration.alters) {
        const QString type
                = typeText(alter.wanted.type, alter.wanted.length, iMigration.oldServer, TypeUse::MigrateAlter);
        const QString definition = changedDefinition(columnDefinition(iCreateTable, alter.current.name), alter.wanted,
                                                     alter.current, type);
        if (definition.isEmpty()) {
            *oMissing = alter.current.name;
            return false;
        }
        oClauses->append(QStringLiteral("MODIFY COLUMN ") + definition);
    }
    return true;
}

TSqlStatementBatch TSqlMySqlDialect::migrationBatch(TSqlQueryV2 &iQuery, const TSqlMigration &iMigration) const
{
    TSqlStatementBatch batch;
    QStringList clauses;
    for (const QString &name : iMigration.keyDrops) {
        clauses.append(QStringLiteral("DROP INDEX ") + quoteName(name));
    }
    if (!iMigration.alters.empty()) {
        const QVariantList rows
                = selectRows(iQuery, QStringLiteral("SHOW CREATE TABLE %1").arg(quoteTableName(iMigration.table)));
        const QString created
                = rows.isEmpty() ? QString() : rowText(rows.first().toMap(), QStringLiteral("Create Table"));
        QString missing;
        if (!modifyClauses(iMigration, created, &clauses, &missing)) {
            batch.refusal = QStringLiteral("The definition of column %1 could not be read").arg(missing);
            return batch;
        }
    }
    for (const TSqlFieldDef &field : iMigration.adds) {
        clauses.append(addColumnClause(field, iMigration.oldServer));
    }
    for (const TSqlMigration::Key &key : iMigration.keyAdds) {
        clauses.append(key.name.isEmpty()
                               ? QStringLiteral("ADD UNIQUE (%1)").arg(key.quotedColumns)
                               : QStringLiteral("ADD UNIQUE KEY %1 (%2)").arg(quoteName(key.name), key.quotedColumns));
    }
    batch.statements.append(QStringLiteral("ALTER TABLE %1 %2;")
                                    .arg(quoteTableName(iMigration.table), clauses.join(QStringLiteral(", "))));
    return batch;
}

// A value that no longer fits is refused, not cut; the definitions that
// SHOW CREATE TABLE writes read back as the server meant them.
QString TSqlMySqlDialect::strictSessionSql(TSqlQueryV2 &iQuery, QString *oRestore) const
{
    const QVariantList rows = selectRows(iQuery, QStringLiteral("SELECT @@SESSION.sql_mode AS mode"));
    const QString mode = rows.isEmpty() ? QString() : rowText(rows.first().toMap(), QStringLiteral("mode"));
    *oRestore = QStringLiteral("SET SESSION sql_mode = '%1'").arg(literalName(mode));
    QStringList modes;
    for (const QString &name : mode.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!definitionModes().contains(name.toUpper())) {
            modes.append(name);
        }
    }
    if (!modes.contains(QLatin1String("STRICT_ALL_TABLES"))) {
        modes.append(QStringLiteral("STRICT_ALL_TABLES"));
    }
    return QStringLiteral("SET SESSION sql_mode = '%1'").arg(literalName(modes.join(QLatin1Char(','))));
}
