#include "tsqlmysqldialect_p.h"

#include "tsqldatautilv2.h"
#include "tsqlqueryv2.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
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

// The kinds of type a changed column moves between: a number keeps its sign
// and fill, a text its character set, and a value of the same kind (a
// default, an ON UPDATE clause) stays valid.
enum class TypeFamily { Number, Text, Binary, Date, DateTime, Time, Year, Other };

TypeFamily typeFamily(const QString &iType)
{
    int letters = 0;
    while (letters < iType.size() && iType.at(letters).isLetter()) {
        ++letters;
    }
    static const QHash<QString, TypeFamily> families {
            {QStringLiteral("TINYINT"), TypeFamily::Number},     {QStringLiteral("SMALLINT"), TypeFamily::Number},
            {QStringLiteral("MEDIUMINT"), TypeFamily::Number},   {QStringLiteral("INT"), TypeFamily::Number},
            {QStringLiteral("INTEGER"), TypeFamily::Number},     {QStringLiteral("BIGINT"), TypeFamily::Number},
            {QStringLiteral("DECIMAL"), TypeFamily::Number},     {QStringLiteral("DEC"), TypeFamily::Number},
            {QStringLiteral("NUMERIC"), TypeFamily::Number},     {QStringLiteral("FIXED"), TypeFamily::Number},
            {QStringLiteral("FLOAT"), TypeFamily::Number},       {QStringLiteral("DOUBLE"), TypeFamily::Number},
            {QStringLiteral("REAL"), TypeFamily::Number},        {QStringLiteral("BOOL"), TypeFamily::Number},
            {QStringLiteral("BOOLEAN"), TypeFamily::Number},     {QStringLiteral("CHAR"), TypeFamily::Text},
            {QStringLiteral("VARCHAR"), TypeFamily::Text},       {QStringLiteral("TINYTEXT"), TypeFamily::Text},
            {QStringLiteral("TEXT"), TypeFamily::Text},          {QStringLiteral("MEDIUMTEXT"), TypeFamily::Text},
            {QStringLiteral("LONGTEXT"), TypeFamily::Text},      {QStringLiteral("ENUM"), TypeFamily::Text},
            {QStringLiteral("SET"), TypeFamily::Text},           {QStringLiteral("JSON"), TypeFamily::Text},
            {QStringLiteral("NCHAR"), TypeFamily::Text},         {QStringLiteral("NVARCHAR"), TypeFamily::Text},
            {QStringLiteral("CHARACTER"), TypeFamily::Text},     {QStringLiteral("NATIONAL"), TypeFamily::Text},
            {QStringLiteral("BINARY"), TypeFamily::Binary},      {QStringLiteral("VARBINARY"), TypeFamily::Binary},
            {QStringLiteral("TINYBLOB"), TypeFamily::Binary},    {QStringLiteral("BLOB"), TypeFamily::Binary},
            {QStringLiteral("MEDIUMBLOB"), TypeFamily::Binary},  {QStringLiteral("LONGBLOB"), TypeFamily::Binary},
            {QStringLiteral("DATE"), TypeFamily::Date},          {QStringLiteral("DATETIME"), TypeFamily::DateTime},
            {QStringLiteral("TIMESTAMP"), TypeFamily::DateTime}, {QStringLiteral("TIME"), TypeFamily::Time},
            {QStringLiteral("YEAR"), TypeFamily::Year}};
    return families.value(iType.left(letters).toUpper(), TypeFamily::Other);
}

// What the value after DEFAULT or ON UPDATE is: NULL, a constant (a number
// or a string), or an expression the server works out.
enum class ValueKind { Null, Constant, Expression };

// One attribute after the type, as written with the blank before it. A
// default, an ON UPDATE clause and AUTO_INCREMENT are only valid for some
// types; a default and ON UPDATE carry what their value is.
struct ColumnAttribute
{
    enum Kind { Default, OnUpdate, AutoIncrement, Other };
    Kind kind = Other;
    QString text;
    ValueKind value = ValueKind::Expression;
    int constantLength = -1; // the characters of a constant; -1 where not known
};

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
    QVector<ColumnAttribute> rest;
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

// The last token of the value that starts at token iAt: a string or a
// parenthesised group written right after a word belongs to it (now(),
// b'101', _latin1'x').
int valueEnd(const QVector<DefinitionToken> &iTokens, int iAt)
{
    int k = iAt;
    while (k + 1 < iTokens.size() && iTokens.at(k + 1).start == iTokens.at(k).end
           && (iTokens.at(k + 1).kind == DefinitionToken::Group || iTokens.at(k + 1).kind == DefinitionToken::String)) {
        ++k;
    }
    return k;
}

// The characters a quoted string stands for: a doubled quote and a
// backslash with what it escapes are one each.
int stringLength(const QString &iText, const DefinitionToken &iToken)
{
    int length = 0;
    for (int i = iToken.start + 1; i < iToken.end - 1; ++i) {
        if (iText.at(i) == QLatin1Char('\\') || iText.at(i) == iText.at(iToken.start)) {
            ++i;
        }
        ++length;
    }
    return length;
}

// The value from token iFrom to iLast: its kind and, for a constant, its length.
void readValue(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom, int iLast,
               ColumnAttribute &ioAttribute)
{
    const DefinitionToken &first = iTokens.at(iFrom);
    if (iFrom != iLast || first.kind == DefinitionToken::Group) {
        return; // a function call, an expression, or a constant with a prefix: an expression here
    }
    if (first.kind == DefinitionToken::String) {
        ioAttribute.value = ValueKind::Constant;
        ioAttribute.constantLength = stringLength(iText, first);
    } else if (isWord(iText, first, QLatin1String("NULL"))) {
        ioAttribute.value = ValueKind::Null;
    } else {
        bool number = false;
        iText.midRef(first.start, first.end - first.start).toDouble(&number);
        if (number) {
            ioAttribute.value = ValueKind::Constant;
            ioAttribute.constantLength = first.end - first.start;
        }
    }
}

// The attributes from token iFrom on, each with the blank before it. The
// NULL flag is left out, unless the column is generated, where it stays as
// written; DEFAULT NULL is left out too when the column becomes NOT NULL.
void readRest(const QString &iText, const QVector<DefinitionToken> &iTokens, int iFrom, bool iNotNull,
              ColumnParts &ioParts)
{
    int written = iTokens.at(iFrom - 1).end;
    // Keeps the tokens up to iLast; a value starts at iValue.
    const auto keep = [&](int iLast, ColumnAttribute::Kind iKind, int iValue) {
        ColumnAttribute attribute;
        attribute.kind = iKind;
        attribute.text = iText.mid(written, iTokens.at(iLast).end - written);
        if (iKind == ColumnAttribute::Default || iKind == ColumnAttribute::OnUpdate) {
            readValue(iText, iTokens, iValue, iLast, attribute);
        }
        ioParts.rest.append(attribute);
        written = iTokens.at(iLast).end;
    };
    for (int k = iFrom; k < iTokens.size(); ++k) {
        const bool hasNext = k + 1 < iTokens.size();
        const bool nextIsNull = hasNext && isWord(iText, iTokens.at(k + 1), QLatin1String("NULL"));
        const bool isDefault = hasNext && isWord(iText, iTokens.at(k), QLatin1String("DEFAULT"));
        const bool nullFlag = isWord(iText, iTokens.at(k), QLatin1String("NULL"))
                              || (isWord(iText, iTokens.at(k), QLatin1String("NOT")) && nextIsNull);
        if (nullFlag && !ioParts.generated) {
            k += isWord(iText, iTokens.at(k), QLatin1String("NOT")) ? 1 : 0;
            written = iTokens.at(k).end;
        } else if (isDefault && nextIsNull && iNotNull) {
            written = iTokens.at(++k).end;
        } else if (isDefault) {
            const int value = k + 1;
            k = valueEnd(iTokens, value);
            keep(k, ColumnAttribute::Default, value);
        } else if (k + 2 < iTokens.size() && isWord(iText, iTokens.at(k), QLatin1String("ON"))
                   && isWord(iText, iTokens.at(k + 1), QLatin1String("UPDATE"))) {
            const int value = k + 2;
            k = valueEnd(iTokens, value);
            keep(k, ColumnAttribute::OnUpdate, value);
        } else if (isWord(iText, iTokens.at(k), QLatin1String("AUTO_INCREMENT"))) {
            ioParts.autoIncrement = true;
            keep(k, ColumnAttribute::AutoIncrement, k);
        } else {
            keep(k, ColumnAttribute::Other, k);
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

// Whether a column whose type changes from iWas to iNew can keep the
// attribute: a default of the same kind, or a constant that a text (or, from
// a text, a binary string) holds within iNewLength characters, 0 for no
// limit; ON UPDATE only on a date and time; AUTO_INCREMENT only on a number.
bool newTypeTakes(const ColumnAttribute &iAttribute, TypeFamily iWas, TypeFamily iNew, int iNewLength)
{
    switch (iAttribute.kind) {
    case ColumnAttribute::Other:
        return true;
    case ColumnAttribute::AutoIncrement:
        return iNew == TypeFamily::Number;
    case ColumnAttribute::OnUpdate:
        return iNew == TypeFamily::DateTime;
    case ColumnAttribute::Default:
        break;
    }
    const bool sameKind = iWas == iNew && iWas != TypeFamily::Other;
    const bool strings = iNew == TypeFamily::Text || iNew == TypeFamily::Binary;
    switch (iAttribute.value) {
    case ValueKind::Null:
        return true;
    case ValueKind::Expression:
        return sameKind;
    case ValueKind::Constant:
        break;
    }
    if (!strings) {
        return sameKind;
    }
    const bool fits = iNewLength <= 0 || (iAttribute.constantLength >= 0 && iAttribute.constantLength <= iNewLength);
    return fits && (sameKind || iNew == TypeFamily::Text || iWas == TypeFamily::Text);
}

// Whether a declared type states one of the words iWords (alternatives of a
// pattern) itself, outside its quoted values ("enum('unsigned')" does not).
bool statesOwn(const QString &iType, const QString &iWords)
{
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    const QRegularExpression words(QStringLiteral("\\b(?:%1)\\b").arg(iWords),
                                   QRegularExpression::CaseInsensitiveOption);
    return QString(iType).remove(quoted).contains(words);
}

// A column definition with the type and NULL flag a change asks for, and
// the attributes left out because the new type cannot take them.
struct ChangedColumn
{
    QString definition;
    QStringList dropped;
};

// The server's definition of a column with the type and NULL flag a change
// asks for; every other attribute (default, comment, character set, ON
// UPDATE, AUTO_INCREMENT, check, generation, visibility) stays as written
// where the new type can take it. A type that reads as wanted stays as
// written too.
ChangedColumn changedColumn(const ColumnParts &iParts, const TSqlFieldDef &iWanted, const TSqlFieldDef &iCurrent,
                            const QString &iNewType, int iNewLength)
{
    ChangedColumn changed;
    QString &definition = changed.definition;
    definition = iParts.name + QLatin1Char(' ');
    const TypeFamily was = typeFamily(iParts.type);
    TypeFamily now = was;
    const bool typeChanges = !iWanted.sameType(iCurrent);
    if (!typeChanges) {
        definition += iParts.type + iParts.options + iParts.charset;
    } else {
        now = typeFamily(iNewType);
        const bool sameFamily = was == now && was != TypeFamily::Other;
        // A declared type that states its own sign or fill, or its own
        // character set or collation, takes none of the old one: the server
        // refuses a second CHARACTER SET after the type. NATIONAL, NCHAR,
        // ASCII and UNICODE state a character set too.
        const bool ownOptions = statesOwn(iNewType, QStringLiteral("UNSIGNED|SIGNED|ZEROFILL"));
        const bool ownCharset = statesOwn(
                iNewType, QStringLiteral("CHARACTER\\s+SET|CHARSET|COLLATE|NATIONAL|NCHAR|NVARCHAR|ASCII|UNICODE"));
        definition += iNewType + (sameFamily && !ownOptions ? iParts.options : QString())
                      + (sameFamily && was == TypeFamily::Text && !ownCharset ? iParts.charset : QString());
    }
    // A generated column keeps the flag it has.
    if (!iParts.generated) {
        definition += iWanted.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    }
    for (const ColumnAttribute &attribute : iParts.rest) {
        if (!typeChanges || newTypeTakes(attribute, was, now, iNewLength)) {
            definition += attribute.text;
        } else {
            changed.dropped.append(attribute.text.trimmed());
        }
    }
    if (iWanted.type == QLatin1String("SERIAL") && !iParts.autoIncrement) {
        definition += QStringLiteral(" AUTO_INCREMENT");
    }
    return changed;
}

// Session modes a schema change runs without: those under which SHOW
// CREATE TABLE writes a definition that the statements of a migration would
// read otherwise (ANSI_QUOTES, NO_BACKSLASH_ESCAPES, EMPTY_STRING_IS_NULL,
// which reads '' as NULL) or leaves attributes out, the modes that bring
// those back, and the ones that refuse a zero date the table already holds
// as a default, which every ALTER TABLE checks again.
const QStringList &definitionModes()
{
    static const QStringList modes {QStringLiteral("ANSI_QUOTES"),
                                    QStringLiteral("NO_BACKSLASH_ESCAPES"),
                                    QStringLiteral("EMPTY_STRING_IS_NULL"),
                                    QStringLiteral("NO_FIELD_OPTIONS"),
                                    QStringLiteral("NO_KEY_OPTIONS"),
                                    QStringLiteral("NO_TABLE_OPTIONS"),
                                    QStringLiteral("NO_ZERO_DATE"),
                                    QStringLiteral("NO_ZERO_IN_DATE"),
                                    QStringLiteral("ANSI"),
                                    QStringLiteral("DB2"),
                                    QStringLiteral("MAXDB"),
                                    QStringLiteral("MSSQL"),
                                    QStringLiteral("MYSQL323"),
                                    QStringLiteral("MYSQL40"),
                                    QStringLiteral("ORACLE"),
                                    QStringLiteral("POSTGRESQL"),
                                    QStringLiteral("TRADITIONAL")};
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
// the rows whose values it changed. The client library does not reconnect
// by itself: after a lost session it would run the next statements of the
// caller's transaction on their own, where its rollback no longer reaches
// them; the executor reconnects at the next outermost begin instead.
QString TSqlMySqlDialect::connectOptions(const QString &iOptions) const
{
    const QString flag = QStringLiteral("CLIENT_FOUND_ROWS");
    const QStringList given = iOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList options;
    bool found = false;
    for (const QString &option : given) {
        const QString name = option.section(QLatin1Char('='), 0, 0).trimmed();
        if (name != QLatin1String("MYSQL_OPT_RECONNECT")) {
            options.append(option);
        }
        found = found || name == flag;
    }
    if (!found) {
        options.append(flag);
    }
    return found && options.size() == given.size() ? iOptions : options.join(QLatin1Char(';'));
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

// InnoDB answers a deadlock (ER_LOCK_DEADLOCK) by rolling back the whole
// transaction of its victim, where other failures take back the statement alone.
bool TSqlMySqlDialect::endsTransaction(const QSqlError &iError) const
{
    return iError.nativeErrorCode() == QLatin1String("1213");
}

bool TSqlMySqlDialect::handsTextAsBytes() const { return true; }

QString TSqlMySqlDialect::clockSql(bool iDateOnly) const
{
    return iDateOnly ? QStringLiteral("SELECT curdate()") : QStringLiteral("SELECT now()");
}

// Sign, fill, a binary collation, and a character set and collation of
// the column's own; names between backticks only (a double-quoted text is
// a string unless the session says otherwise).
TSqlTypeGrammar TSqlMySqlDialect::typeGrammar() const
{
    TSqlTypeGrammar grammar = TSqlDialect::typeGrammar();
    grammar.words += QStringLiteral("UNSIGNED SIGNED ZEROFILL BINARY ASCII UNICODE BYTE VARCHAR VARBINARY")
                             .split(QLatin1Char(' '));
    grammar.charsetClauses = true;
    grammar.nameQuotes = QStringLiteral("`");
    return grammar;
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

// The database and table a name stands for: its quoted parts, its plain
// parts ("db.table"), or the table of the connection's own database, an
// empty database.
void TSqlMySqlDialect::splitName(const QString &iTable, QString *oSchema, QString *oTable) const
{
    const QStringList parts = quotedParts(iTable, identifierQuote());
    const int dot = iTable.indexOf(QLatin1Char('.'));
    if (parts.size() == 2) {
        *oSchema = parts.at(0);
        *oTable = parts.at(1);
    } else if (quoteTableName(iTable) != quoteName(iTable)) {
        *oSchema = iTable.left(dot);
        *oTable = iTable.mid(dot + 1);
    } else {
        oSchema->clear();
        *oTable = iTable;
    }
}

// A table of the connection's own database may hold a dot in its name
// ("a.b"), which also reads as the table b of the database a: every
// reading is looked up, and the name stands for the one table that exists,
// or for a table to make in the one database that exists. A name of
// quoted parts (`a`.`b`) names the table b of the database a, unless a
// table of the connection's own database bears that whole name.
QString TSqlMySqlDialect::tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse,
                                         QString *oRefusal) const
{
    const QStringList parts = quotedParts(iName, identifierQuote());
    QStringList readings {QStringLiteral("(table_schema = DATABASE() AND table_name = :w)")};
    QVariantMap params {{QStringLiteral("w"), iName}};
    if (parts.size() == 2) {
        readings.append(QStringLiteral("(table_schema = :s AND table_name = :t)"));
        params.insert(QStringLiteral("s"), parts.at(0));
        params.insert(QStringLiteral("t"), parts.at(1));
        const QVariantList found = iQuery.selectArrayMap(tablesReadSql(readings), QVariantMap(), params);
        return found.isEmpty() ? iName : readingFound(iName, found, oRefusal);
    }
    if (!iName.contains(QLatin1Char('.')) || !parts.isEmpty()) {
        return iName;
    }
    QStringList schemas;
    QVariantMap schemaParams;
    int k = 0;
    for (int dot = iName.indexOf(QLatin1Char('.')); dot >= 0; dot = iName.indexOf(QLatin1Char('.'), dot + 1), ++k) {
        readings.append(QStringLiteral("(table_schema = :s%1 AND table_name = :t%1)").arg(k));
        schemas.append(QStringLiteral(":s%1").arg(k));
        params.insert(QStringLiteral("s%1").arg(k), iName.left(dot));
        params.insert(QStringLiteral("t%1").arg(k), iName.mid(dot + 1));
        schemaParams.insert(QStringLiteral("s%1").arg(k), iName.left(dot));
    }
    QVariantList found = iQuery.selectArrayMap(tablesReadSql(readings), QVariantMap(), params);
    if (found.isEmpty()) {
        found = iQuery.selectArrayMap(QStringLiteral("SELECT schema_name AS part FROM information_schema.schemata "
                                                     "WHERE schema_name IN (%1)")
                                              .arg(schemas.join(QStringLiteral(", "))),
                                      QVariantMap(), schemaParams);
    }
    return readingFound(iName, found, oRefusal);
}

// The tables of the readings given, as rows of "part" and "rest".
QString TSqlMySqlDialect::tablesReadSql(const QStringList &iReadings)
{
    return QStringLiteral("SELECT table_schema AS part, table_name AS rest FROM information_schema.tables WHERE "
                          "table_type IN ('BASE TABLE', 'SYSTEM VERSIONED') AND (%1)")
            .arg(iReadings.join(QStringLiteral(" OR ")));
}

QString TSqlMySqlDialect::referenceExistsSql(const QString &iName) const
{
    const QStringList parts = quotedParts(iName, identifierQuote());
    return parts.size() == 2 ? qualifiedTableSql(parts.at(0), parts.at(1)) : QString();
}

// The driver's record cannot read a name of quoted parts.
QString TSqlMySqlDialect::columnNamesSql(const QString &iTable) const
{
    return QStringLiteral("SHOW COLUMNS FROM %1").arg(quoteTableName(iTable));
}

// With each column's collation.
QString TSqlMySqlDialect::columnSql(const QString &iTable) const
{
    return QStringLiteral("SHOW FULL COLUMNS FROM %1").arg(quoteTableName(iTable));
}

// Every character column carries its collation, which brings its character
// set: a table made from the map compares and returns its values as the
// source does in a database of any default, also where the column takes
// its collation from a table of its own (COLLATE utf8mb4_bin, CHARACTER SET
// latin1) or from its database.
QVariantList TSqlMySqlDialect::readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &) const
{
    QVariantList rows = selectRows(iQuery, columnSql(iTable));
    for (QVariant &row : rows) {
        QVariantMap map = row.toMap();
        const QString collation = rowText(map, QStringLiteral("collation"));
        if (!collation.isEmpty()) {
            map.insert(QStringLiteral("column_collation"), collation);
            row = map;
        }
    }
    return rows;
}

// The type is COLUMN_TYPE as the server writes it; it reads as a portable
// word only where that word is written back as the same type, and as
// "SERIAL" only where the server numbers the column (AUTO_INCREMENT).
QVariantMap TSqlMySqlDialect::fieldFromRow(const QVariantMap &iRow, const QString &) const
{
    static const QRegularExpression integer(QStringLiteral("^int(?:\\(\\d+\\))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString name = rowText(iRow, QStringLiteral("field"));
    const bool notNull = rowText(iRow, QStringLiteral("null")).toUpper() == QLatin1String("NO");
    QString declared = rowText(iRow, QStringLiteral("type"));
    const QString t = declared.toUpper();
    QString word;
    int length = 0;
    QRegularExpressionMatch match;
    if (t == QLatin1String("TIMESTAMP")) {
        // The portable TIMESTAMP is written DATETIME here: the server's own
        // timestamp reads with its precision, the same type spelt apart.
        declared += QStringLiteral("(0)");
    } else if (integer.match(declared).hasMatch()) {
        const bool numbered
                = rowText(iRow, QStringLiteral("extra")).contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        word = numbered ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (t == QLatin1String("DOUBLE") || t == QLatin1String("TEXT") || t == QLatin1String("DATE")) {
        word = t;
    } else if ((match = varchar.match(declared)).hasMatch() && match.captured(1).toInt() > 0
               && match.captured(1).toInt() < 4000) {
        // Longer, or without a length, "VARCHAR" is written as TEXT.
        word = QStringLiteral("VARCHAR");
        length = match.captured(1).toInt();
    } else if (t == QLatin1String("BLOB")) {
        word = QStringLiteral("BYTEA");
    } else if (t == QLatin1String("DATETIME")) {
        word = QStringLiteral("TIMESTAMP");
    }
    QVariantMap field = declaredFieldMap(name, word, length, declared, notNull);
    takeCollation(iRow, &field);
    return field;
}

QVariantMap TSqlMySqlDialect::readField(TSqlQueryV2 &iQuery, const QString &iTable, const QString &iColumn) const
{
    // Without the index list; the name is compared here, not in a literal
    // whose escapes depend on the session's mode.
    for (const QVariant &row : selectRows(iQuery, columnSql(iTable))) {
        if (rowText(row.toMap(), QStringLiteral("field")) == iColumn) {
            return fieldFromRow(row.toMap(), QString());
        }
    }
    return QVariantMap();
}

bool TSqlMySqlDialect::readsDeclaredTypes() const { return true; }

// MariaDB's system-versioned tables too, which the driver leaves out.
QString TSqlMySqlDialect::tableListSql() const
{
    return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                          "AND table_type IN ('BASE TABLE', 'SYSTEM VERSIONED')");
}

bool TSqlMySqlDialect::fillsNewNotNullColumns() const { return true; }

bool TSqlMySqlDialect::knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const
{
    const QStringList parts = quotedParts(iCollation, identifierQuote());
    const QString name
            = iCollation.startsWith(QLatin1Char('`')) && parts.isEmpty()
                      ? iCollation.mid(1, iCollation.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"))
                      : iCollation;
    return !iQuery.selectArrayArray(QStringLiteral("SELECT 1 FROM information_schema.collations WHERE collation_name "
                                                   "= :c"),
                                    QVariantMap(), QVariantMap {{QStringLiteral("c"), name}})
                    .isEmpty();
}

void TSqlMySqlDialect::addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &,
                              const QString &iQuotedColumns) const
{
    ioPlan.keyClauses.append(
            (iPrimary ? QStringLiteral("PRIMARY KEY (%1)") : QStringLiteral("UNIQUE KEY (%1)")).arg(iQuotedColumns));
}

QString TSqlMySqlDialect::columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                                      QString *) const
{
    // A collation of the column's own, checked as a name before anything runs.
    QString flags = collationFlag(ioPlan, iEntry, iField);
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
    return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3")
                   .arg(quoteTableName(iTable), quoteName(iField.name), iType)
           + (iField.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL")) + autoIncrementFlag(iField)
           + QLatin1Char(';');
}

// The column's own definition with the type and NULL flag asked for.
TSqlStatementBatch TSqlMySqlDialect::alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable,
                                                           const TSqlFieldDef &iField, const QString &,
                                                           const QVariantMap &iCurrent) const
{
    if (iCurrent.isEmpty()) {
        TSqlStatementBatch batch;
        batch.refusal = QStringLiteral("The definition of column %1 could not be read").arg(iField.name);
        return batch;
    }
    TSqlMigration change;
    change.table = iTable;
    change.alters.push_back(TSqlMigration::Alter {iField, TSqlFieldDef(iCurrent), QStringList()});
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
    if (iWanted.sameColumn(iCurrent)) {
        return QStringList();
    }
    return QStringList {modifyColumnSql(iTable, iWanted, columnType(iWanted, iOldServer, TypeUse::MigrateAlter))};
}

QString TSqlMySqlDialect::addColumnClause(const TSqlFieldDef &iField, bool iOldServer) const
{
    return QStringLiteral("ADD COLUMN %1 %2")
                   .arg(quoteName(iField.name), columnType(iField, iOldServer, TypeUse::MigrateAdd))
           + (iField.notNull ? QStringLiteral(" NOT NULL") : QString()) + autoIncrementFlag(iField);
}

QString TSqlMySqlDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    return QStringLiteral("ALTER TABLE %1 DROP INDEX %2;").arg(quoteTableName(iTable), quoteName(iName));
}

bool TSqlMySqlDialect::modifyClauses(const TSqlMigration &iMigration, const QString &iCreateTable,
                                     QStringList *oClauses, TSqlStatementBatch &ioBatch) const
{
    for (const TSqlMigration::Alter &alter : iMigration.alters) {
        const QString &name = alter.current.name;
        const ColumnParts parts = columnParts(columnDefinition(iCreateTable, name), alter.wanted.notNull);
        if (!parts.valid) {
            ioBatch.refusal = QStringLiteral("The definition of column %1 could not be read").arg(name);
            return false;
        }
        // The server takes no NULL flag on a generated column; sending the
        // column unchanged would report a change that never happened.
        if (parts.generated && alter.wanted.notNull) {
            ioBatch.refusal = QStringLiteral("Column %1 of %2 is generated: a generated column cannot be NOT NULL")
                                      .arg(name, iMigration.table);
            ioBatch.refusalType = QStringLiteral("Table error");
            return false;
        }
        const QString type = columnType(alter.wanted, iMigration.oldServer, TypeUse::MigrateAlter);
        const ChangedColumn changed
                = changedColumn(parts, alter.wanted, alter.current, type, declaredLength(type.toUpper()));
        oClauses->append(QStringLiteral("MODIFY COLUMN ") + changed.definition);
        for (const QString &attribute : changed.dropped) {
            ioBatch.notes.append(QStringLiteral("Column %1 of %2 loses %3: its new type %4 cannot take it")
                                         .arg(name, iMigration.table, attribute, type));
        }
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
        if (!modifyClauses(iMigration, created, &clauses, batch)) {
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

// Column names ignore case, also where table names do not.
Qt::CaseSensitivity TSqlMySqlDialect::columnNameCase() const { return Qt::CaseInsensitive; }

// A value that no longer fits is refused, not cut; the definitions that
// SHOW CREATE TABLE writes read back as the server meant them, with every
// name quoted. oRestore gives the session its own mode and quoting back.
QString TSqlMySqlDialect::strictSessionSql(TSqlQueryV2 &iQuery, QString *oRestore) const
{
    const QVariantList rows = selectRows(
            iQuery, QStringLiteral("SELECT @@SESSION.sql_mode AS mode, @@SESSION.sql_quote_show_create AS quoting"));
    const QVariantMap row = rows.value(0).toMap();
    const QString mode = rowText(row, QStringLiteral("mode"));
    const QString session = QStringLiteral("SET SESSION sql_mode = '%1', SESSION sql_quote_show_create = %2");
    const bool quoting = rowText(row, QStringLiteral("quoting")) != QLatin1String("0");
    *oRestore = session.arg(literalName(mode), quoting ? QStringLiteral("1") : QStringLiteral("0"));
    QStringList modes;
    for (const QString &name : mode.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!definitionModes().contains(name.toUpper())) {
            modes.append(name);
        }
    }
    if (!modes.contains(QLatin1String("STRICT_ALL_TABLES"))) {
        modes.append(QStringLiteral("STRICT_ALL_TABLES"));
    }
    return session.arg(literalName(modes.join(QLatin1Char(','))), QStringLiteral("1"));
}
