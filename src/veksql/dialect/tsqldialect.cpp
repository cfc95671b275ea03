/*
 * Holds the behaviour that every dialect shares. It picks one of five dialects, each built once,
 * by driver name. It checks the names and report terms that go into SQL against a small tokenizer
 * and grammar, and quotes names and tables. It reads a table's structure from catalog rows and
 * builds the standard CREATE, ALTER, RENAME and DROP statements. Tables and columns are checked by
 * nameEnd, which walks dotted plain or quoted parts. Select items and group and order terms are
 * tokenized and run through TermParser, which accepts only names, literals, five aggregates and a
 * few scalar functions. Both paths share NameRules, built from the dialect's quotes and value
 * words, so a word the server reads as a value never passes as a name. readStructure calls
 * readKeys before the column rows, because each field is built with the primary key's column.
 */
#include "tsqldialect_p.h"

#include "tsqlmysqldialect_p.h"
#include "tsqloracledialect_p.h"
#include "tsqlpostgresdialect_p.h"
#include "tsqlqueryv2.h"
#include "tsqlsqlitedialect_p.h"
#include "tsqlsqlserverdialect_p.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// Serves both as the key of the structure's field list and as the key of each index map's
// comma-joined column list.
const QString kFieldKey = QStringLiteral("field");
const QString kIndexKey = QStringLiteral("index");

// Keeps the order in which texts were first seen and drops repeats, so a constraint that spans
// several catalog rows is listed once.
void appendOnce(QStringList &ioList, const QString &iText)
{
    if (!ioList.contains(iText)) {
        ioList.append(iText);
    }
}

// ASCII only on purpose: plainLength tests characters beyond ASCII with QChar's own classes, which
// would also accept letters of other scripts here.
bool isAsciiLetter(ushort iCode) { return (iCode >= 'a' && iCode <= 'z') || (iCode >= 'A' && iCode <= 'Z'); }

bool isAsciiDigit(ushort iCode) { return iCode >= '0' && iCode <= '9'; }

// How a dialect writes names: the quotes around them, its own first,
// whether a bare name may begin with a digit or "$", as on MySQL, and the
// bare words that its server reads as values rather than names.
struct NameRules
{
    // Each character is a quote that opens a quoted part; identifierLength tries them in this
    // order. nameRules never leaves it empty.
    QString quotes;
    // Set only from the first quote being a backtick, and it changes what may begin a bare name.
    bool mySql = false;
    // Points at the list given to nameRules, so the rules must not outlive that list; the base
    // dialect hands a function-local static.
    const QStringList *valueWords = nullptr;
};

NameRules nameRules(const QString &iQuotes, const QStringList &iValueWords)
{
    NameRules rules;
    // The double quote is the fallback, so quotes.at(0) on the next line always has a character to
    // read.
    rules.quotes = iQuotes.isEmpty() ? QStringLiteral("\"") : iQuotes;
    // For example, quotes "`\"" gives mySql true, while "\"[" gives false.
    rules.mySql = rules.quotes.at(0) == QLatin1Char('`');
    rules.valueWords = &iValueWords;
    return rules;
}

// The length of the plain identifier at iPos, 0 when none starts there.
// Letters, digits and marks beyond ASCII count as every server reads them
// bare; a surrogate only in a whole pair, which the text codecs keep. On
// MySQL a digit or "$" may come first, but digits alone are a number.
int plainLength(const QString &iName, int iPos, bool iMySql = false)
{
    const int size = iName.size();
    int i = iPos;
    bool digitsOnly = true;
    while (i < size) {
        const QChar c = iName.at(i);
        // On MySQL no position counts as the first one, so a digit or "$" may lead the name.
        const bool first = i == iPos && !iMySql;
        if (c.isHighSurrogate()) {
            // A high surrogate without its low half ends the name. A lone low surrogate fails
            // below through isSurrogate.
            if (i + 1 >= size || !iName.at(i + 1).isLowSurrogate()) {
                break;
            }
            i += 2;
            // A pair is never an ASCII digit, so a name that holds one is never a bare number.
            digitsOnly = false;
            continue;
        }
        const ushort code = c.unicode();
        // In ASCII, letters and "_" are allowed anywhere, and digits and "$" everywhere but first.
        // Beyond ASCII, letters are allowed anywhere, and numbers and marks everywhere but first.
        const bool ok = code < 0x80
                                ? isAsciiLetter(code) || code == '_' || (!first && (isAsciiDigit(code) || code == '$'))
                                : !c.isSurrogate() && (c.isLetter() || (!first && (c.isNumber() || c.isMark())));
        if (!ok) {
            break;
        }
        digitsOnly = digitsOnly && isAsciiDigit(code);
        ++i;
    }
    // Examples: on MySQL "123" gives 0 because it is a number, and "1ab" gives 3. Elsewhere "1ab"
    // gives 0, since its first character fails. "abc def" from 0 gives 3.
    return digitsOnly ? 0 : i - iPos;
}

// The length of the identifier between iQuote quotes at iPos, the quote
// doubled inside ("[" closed by "]", which cannot stand inside); 0 when none
// starts there. It may not be empty, and NUL and broken surrogates, which
// the drivers cut or replace, may not stand in it.
int quotedLength(const QString &iName, int iPos, QChar iQuote)
{
    const int size = iName.size();
    if (iPos >= size || iName.at(iPos) != iQuote) {
        return 0;
    }
    // A bracket name has no doubling: the first "]" closes it.
    const bool bracket = iQuote == QLatin1Char('[');
    const QChar close = bracket ? QLatin1Char(']') : iQuote;
    for (int i = iPos + 1; i < size; ++i) {
        const QChar c = iName.at(i);
        // Refuses a NUL, a high surrogate with no low one after it, and a low surrogate with no
        // high one before it. i - 1 is at least iPos, the opening quote, so it can always be read.
        if (c.isNull() || (c.isHighSurrogate() && (i + 1 >= size || !iName.at(i + 1).isLowSurrogate()))
            || (c.isLowSurrogate() && !iName.at(i - 1).isHighSurrogate())) {
            return 0;
        }
        if (c != close) {
            continue;
        }
        // A doubled closing quote stands for one quote inside the name, so both characters are
        // skipped.
        if (!bracket && i + 1 < size && iName.at(i + 1) == close) {
            ++i;
            continue;
        }
        // Example: the text "a""b".x at 0 skips the pair at 2 and 3 and closes at 5, so the result
        // is 6. An empty "" gives 0.
        return i > iPos + 1 ? i + 1 - iPos : 0;
    }
    // An unclosed quote reaches the end and is refused.
    return 0;
}

bool isHexDigit(ushort iCode)
{
    return isAsciiDigit(iCode) || (iCode >= 'a' && iCode <= 'f') || (iCode >= 'A' && iCode <= 'F');
}

// MySQL reads a bare word that begins with a digit as a number when it is
// hexadecimal (0x1F) or binary (0b101), or when its digits run into an
// exponent (1e5, and 1e5x, a number and an alias); as a name otherwise.
bool isMySqlNumber(const QString &iWord)
{
    const int size = iWord.size();
    // A lone digit is not handled here. plainLength already gives 0 for words made only of digits.
    if (size < 2 || !isAsciiDigit(iWord.at(0).unicode())) {
        return false;
    }
    const ushort base = iWord.at(1).unicode();
    // A hexadecimal or binary prefix needs at least one digit after it. "0x" alone, or "0xg",
    // falls through to the exponent test and stays a name.
    if (iWord.at(0) == QLatin1Char('0') && (base == 'x' || base == 'b') && size > 2) {
        bool digits = true;
        for (int i = 2; i < size && digits; ++i) {
            const ushort code = iWord.at(i).unicode();
            digits = base == 'x' ? isHexDigit(code) : (code == '0' || code == '1');
        }
        if (digits) {
            return true;
        }
    }
    int i = 0;
    while (i < size && isAsciiDigit(iWord.at(i).unicode())) {
        ++i;
    }
    // Examples: "1e5x" stops at i = 1 on "e", followed by "5", so it is a number. "1ex" and "12e"
    // have no digit after the "e", so they are names.
    return i + 1 < size && (iWord.at(i) == QLatin1Char('e') || iWord.at(i) == QLatin1Char('E'))
           && isAsciiDigit(iWord.at(i + 1).unicode());
}

// A bare word that the server reads as a value (a literal, a niladic
// function, a number): in a name's place it would compare a value with a
// value, so a condition on it holds for every row or for none.
bool readsAsValue(const QString &iWord, const NameRules &iRules)
{
    // The word is upper-cased before the lookup, so "true" and "True" both count. Lists of value
    // words must therefore hold upper-case entries.
    return (iRules.valueWords && iRules.valueWords->contains(iWord.toUpper()))
           || (iRules.mySql && isMySqlNumber(iWord));
}

// The length of the plain identifier at iPos that the server reads as a
// name, 0 when none starts there.
int namePartLength(const QString &iName, int iPos, const NameRules &iRules)
{
    const int length = plainLength(iName, iPos, iRules.mySql);
    // A bare NULL or TRUE is refused as a name. A quoted "NULL" never gets here, since
    // identifierLength reads quoted parts first.
    return length > 0 && readsAsValue(iName.mid(iPos, length), iRules) ? 0 : length;
}

// The length of the plain or quoted identifier at iPos, 0 when none.
int identifierLength(const QString &iName, int iPos, const NameRules &iRules)
{
    // Each of the dialect's quotes is tried before the bare form, because a quote character is
    // never part of a plain name.
    for (const QChar quote : iRules.quotes) {
        if (const int length = quotedLength(iName, iPos, quote)) {
            return length;
        }
    }
    return namePartLength(iName, iPos, iRules);
}

// Where the dotted name at the start of iName ends: at most iMaxParts plain
// or quoted parts, the last of them "*" when iStar. -1 when none starts there.
int nameEnd(const QString &iName, const NameRules &iRules, int iMaxParts, bool iStar)
{
    const int size = iName.size();
    int pos = 0;
    for (int part = 1;; ++part) {
        // A star ends the name at once, and only when the caller allows one.
        if (iStar && pos < size && iName.at(pos) == QLatin1Char('*')) {
            return pos + 1;
        }
        const int length = identifierLength(iName, pos, iRules);
        // A part is missing in an empty text, after a leading dot, or after a trailing dot ("a."):
        // the whole name is refused.
        if (length == 0) {
            return -1;
        }
        pos += length;
        // Stops at the part limit even when a dot follows. For a table, "a.b.c" ends at 3, which
        // does not match its size of 5, so acceptsName refuses it.
        if (part == iMaxParts || pos >= size || iName.at(pos) != QLatin1Char('.')) {
            return pos;
        }
        ++pos;
    }
}

// ----------------------------------------------------------------------
// Report terms: the text read as tokens, then by a small grammar.

// Value: a word that the server reads as a value (TRUE, CURRENT_DATE, ...).
enum class TokenKind { Name, Quoted, Number, String, Value, Star, Dot, Comma, Open, Close };

struct Token
{
    TokenKind kind = TokenKind::Name;
    QString text; // a plain name upper-cased, so that words compare
    int at = 0;   // where it starts in the text read
};

// Other whitespace, such as a form feed or a no-break space, matches no token, so tokenize refuses
// text that holds it.
bool isBlank(QChar iChar)
{
    const ushort code = iChar.unicode();
    return code == ' ' || code == '\t' || code == '\n' || code == '\r';
}

// The length of the string literal at iPos, its quotes included; 0 when it
// is not closed or holds a NUL or a backslash (MySQL reads a backslash as an
// escape, the others do not).
int stringLength(const QString &iText, int iPos)
{
    const int size = iText.size();
    for (int end = iPos + 1; end < size; ++end) {
        const QChar in = iText.at(end);
        // A backslash refuses the literal in every dialect, so no literal can be read two ways.
        if (in.isNull() || in == QLatin1Char('\\')) {
            return 0;
        }
        if (in != QLatin1Char('\'')) {
            continue;
        }
        // A doubled quote stays inside: 'it''s' skips the pair at 3 and 4 and closes at 6, so the
        // length is 7.
        if (end + 1 < size && iText.at(end + 1) == QLatin1Char('\'')) {
            ++end;
            continue;
        }
        return end + 1 - iPos;
    }
    return 0;
}

// The length of the number (digits, optionally a dot and digits) at iPos; 0
// when it runs into a name, another digit or a dot.
int numberLength(const QString &iText, int iPos)
{
    const int size = iText.size();
    // Reads false past the end, so the loops below need no separate size test.
    const auto digitAt = [&iText, size](int iAt) { return iAt < size && isAsciiDigit(iText.at(iAt).unicode()); };
    int end = iPos;
    while (digitAt(end)) {
        ++end;
    }
    // The dot counts only when a digit follows it. "1." then stops before the dot and is refused
    // as running on.
    if (end < size && iText.at(end) == QLatin1Char('.') && digitAt(end + 1)) {
        end += 2;
        while (digitAt(end)) {
            ++end;
        }
    }
    // The run-on test uses the MySQL rule, so any letter, digit, "_" or "$" counts. "12abc", "1e5"
    // and "1.2.3" all give 0. "3.14" gives 4.
    const bool runsOn = end < size && (plainLength(iText, end, true) > 0 || iText.at(end) == QLatin1Char('.'));
    return runsOn ? 0 : end - iPos;
}

// The token at iPos and its length; 0 for anything the grammar has no token
// for: a ";", a comment, an operator, an unclosed quote, or a number running
// into a name.
int nextToken(const QString &iText, int iPos, const NameRules &iRules, Token *oToken)
{
    // iPos is always inside the text here; tokenize only calls while pos < size.
    const QChar c = iText.at(iPos);
    static const QString singles = QStringLiteral("*.,()");
    const int single = singles.indexOf(c);
    if (single >= 0) {
        // Its order matches the characters of singles one for one.
        static const TokenKind kinds[]
                = {TokenKind::Star, TokenKind::Dot, TokenKind::Comma, TokenKind::Open, TokenKind::Close};
        *oToken = Token {kinds[single], QString(c)};
        return 1;
    }
    int length = 0;
    TokenKind kind = TokenKind::Name;
    if (c == QLatin1Char('\'')) {
        length = stringLength(iText, iPos);
        kind = TokenKind::String;
    } else if (iRules.quotes.contains(c)) {
        length = quotedLength(iText, iPos, c);
        kind = TokenKind::Quoted;
    } else if (isAsciiDigit(c.unicode()) && !(iRules.mySql && namePartLength(iText, iPos, iRules) > 0)) {
        length = numberLength(iText, iPos);
        kind = TokenKind::Number;
    } else {
        length = plainLength(iText, iPos, iRules.mySql);
        // Value words keep their written case as Value tokens. The grammar accepts them as
        // literals, never as names.
        if (length > 0 && readsAsValue(iText.mid(iPos, length), iRules)) {
            kind = TokenKind::Value;
        }
    }
    const QString text = iText.mid(iPos, length);
    *oToken = Token {kind, kind == TokenKind::Name ? text.toUpper() : text};
    return length;
}

bool tokenize(const QString &iText, const NameRules &iRules, QList<Token> *oTokens)
{
    // Appends to oTokens without clearing it. Blanks are skipped but not required, so "a,b" is
    // three tokens.
    const int size = iText.size();
    int pos = 0;
    while (pos < size) {
        if (isBlank(iText.at(pos))) {
            ++pos;
            continue;
        }
        Token token;
        const int length = nextToken(iText, pos, iRules, &token);
        if (length == 0) {
            return false;
        }
        token.at = pos;
        oTokens->append(token);
        pos += length;
    }
    return true;
}

const QStringList &aggregateFunctions()
{
    // These take one argument. Only COUNT also takes "*".
    static const QStringList names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                      QStringLiteral("MAX"), QStringLiteral("AVG")};
    return names;
}

// Scalar functions and how many arguments they take (-1: one or more).
const QHash<QString, int> &scalarFunctions()
{
    // The arity is an upper bound: ROUND takes one or two arguments, and COALESCE takes any number
    // from one.
    static const QHash<QString, int> arities
            = {{QStringLiteral("LOWER"), 1},  {QStringLiteral("UPPER"), 1}, {QStringLiteral("ABS"), 1},
               {QStringLiteral("LENGTH"), 1}, {QStringLiteral("ROUND"), 2}, {QStringLiteral("COALESCE"), -1}};
    return arities;
}

// Words that are never a bare name here: they would start a clause or a
// statement of their own.
bool isReservedWord(const QString &iUpper)
{
    // identifier() never takes these as names, so "a AS FROM" is refused. A quoted "FROM" is still
    // a name.
    static const QStringList words
            = {QStringLiteral("SELECT"),   QStringLiteral("UNION"), QStringLiteral("FROM"),  QStringLiteral("INTO"),
               QStringLiteral("DISTINCT"), QStringLiteral("AS"),    QStringLiteral("ASC"),   QStringLiteral("DESC"),
               QStringLiteral("NULLS"),    QStringLiteral("ALL"),   QStringLiteral("WHERE"), QStringLiteral("EXCEPT"),
               QStringLiteral("INTERSECT")};
    return words.contains(iUpper);
}

// A cursor over the tokens. A failed rule may leave the cursor moved, so each attempt needs a
// fresh parser, as acceptsReportTerm does.
class TermParser
{
public:
    explicit TermParser(const QList<Token> &iTokens)
        : mTokens(iTokens)
    {}

    bool atEnd() const { return mPos >= mTokens.size(); }
    bool take(TokenKind iKind)
    {
        if (!atEnd() && mTokens.at(mPos).kind == iKind) {
            ++mPos;
            return true;
        }
        return false;
    }
    bool takeWord(const char *iWord)
    {
        // Matches only bare names, so a quoted "AS" or "DESC" counts as an identifier, never as a
        // keyword.
        if (!atEnd() && mTokens.at(mPos).kind == TokenKind::Name && mTokens.at(mPos).text == QLatin1String(iWord)) {
            ++mPos;
            return true;
        }
        return false;
    }
    bool identifier()
    {
        if (atEnd()) {
            return false;
        }
        const Token &token = mTokens.at(mPos);
        // Quoted tokens are always identifiers. A bare one qualifies only when it is neither a
        // value word (those are Value tokens) nor a reserved word.
        if (token.kind == TokenKind::Quoted || (token.kind == TokenKind::Name && !isReservedWord(token.text))) {
            ++mPos;
            return true;
        }
        return false;
    }
    // A column of up to three parts, or "*" after a table when iStar.
    bool name(bool iStar)
    {
        // A name has up to three parts. A star is taken only after a dot, as in "t.*" or "s.t.*".
        // A trailing "t." fails, because an identifier must follow the dot.
        for (int part = 1;; ++part) {
            if (iStar && part > 1 && take(TokenKind::Star)) {
                return true;
            }
            if (!identifier()) {
                return false;
            }
            // After the third part the dot is left unread, so "a.b.c.d" leaves ".d" behind and the
            // caller's atEnd check refuses it.
            if (part == 3 || !take(TokenKind::Dot)) {
                return true;
            }
        }
    }
    bool expression(int iDepth)
    {
        // Nesting deeper than kMaxDepth calls is refused rather than recursed into, which bounds
        // the stack.
        if (atEnd() || iDepth > kMaxDepth) {
            return false;
        }
        const Token &token = mTokens.at(mPos);
        if (token.kind == TokenKind::Number || token.kind == TokenKind::String || token.kind == TokenKind::Value) {
            ++mPos;
            return true;
        }
        // A name directly followed by "(" is a call. Anything else goes to name(false), which also
        // refuses stray stars, commas and brackets.
        if (token.kind == TokenKind::Name && mPos + 1 < mTokens.size()
            && mTokens.at(mPos + 1).kind == TokenKind::Open) {
            return call(iDepth);
        }
        return name(false);
    }
    bool call(int iDepth)
    {
        const QString function = mTokens.at(mPos).text;
        // Skips the function name and the "(" that expression already saw.
        mPos += 2;
        int arguments = 0;
        if (aggregateFunctions().contains(function)) {
            // COUNT(*) is the only form with a star. SUM(*) goes on to expression, which refuses
            // the star.
            if (function == QLatin1String("COUNT") && take(TokenKind::Star)) {
                return take(TokenKind::Close);
            }
            takeWord("DISTINCT");
            // DISTINCT is optional and is taken once. An aggregate holds exactly one expression,
            // so "COUNT(a, b)" fails on the missing ")".
            return expression(iDepth + 1) && take(TokenKind::Close);
        }
        const auto arity = scalarFunctions().constFind(function);
        // Any other function is refused, whatever its name.
        if (arity == scalarFunctions().constEnd()) {
            return false;
        }
        do {
            if (!expression(iDepth + 1)) {
                return false;
            }
            ++arguments;
        } while (take(TokenKind::Comma));
        // The do-loop requires at least one argument, so "LOWER()" fails. "ROUND(a, 2)" passes
        // with 2 ≤ 2, and "ROUND(a, 2, 3)" fails.
        return take(TokenKind::Close) && (*arity < 0 || arguments <= *arity);
    }

private:
    static constexpr int kMaxDepth = 16;
    const QList<Token> &mTokens;
    int mPos = 0;
};

bool acceptsReportTerm(const QString &iText, TSqlNameUse iUse, const NameRules &iRules)
{
    QList<Token> tokens;
    // Empty or blank text, and text with any untokenizable character, is refused.
    if (!tokenize(iText, iRules, &tokens) || tokens.isEmpty()) {
        return false;
    }
    if (iUse == TSqlNameUse::SelectItem) {
        // A select item may be a lone "*" or "t.*". This is tried on its own parser so that the
        // expression parse starts again at the first token.
        TermParser star(tokens);
        if ((star.take(TokenKind::Star) || star.name(true)) && star.atEnd()) {
            return true;
        }
    }
    TermParser parser(tokens);
    if (!parser.expression(0)) {
        return false;
    }
    // Only select items take an alias, and only after AS. "a b" leaves "b" unread and is refused
    // below.
    if (iUse == TSqlNameUse::SelectItem && parser.takeWord("AS") && !parser.identifier()) {
        return false;
    }
    if (iUse == TSqlNameUse::OrderTerm) {
        // Order terms allow ASC or DESC, then NULLS, which must be followed by FIRST or LAST. "a
        // NULLS" alone is refused.
        if (!parser.takeWord("ASC")) {
            parser.takeWord("DESC");
        }
        if (parser.takeWord("NULLS") && !parser.takeWord("FIRST") && !parser.takeWord("LAST")) {
            return false;
        }
    }
    // Leftover tokens refuse the term. A group term is one bare expression.
    return parser.atEnd();
}

// The name a single identifier token stands for, its quotes taken off.
QString unquotedName(const QString &iText, const Token &iToken)
{
    // Reads from the token's start to the end of the text. Callers pass the last or the only
    // token, so this is the token with any trailing blanks trimmed.
    const QString text = iText.mid(iToken.at).trimmed();
    if (iToken.kind != TokenKind::Quoted) {
        return text;
    }
    const QString inside = text.mid(1, text.size() - 2);
    const QChar quote = text.at(0);
    // Bracket names are taken as they are, while other quotes have doubled pairs halved: "a""b"
    // gives a"b.
    return quote == QLatin1Char('[') ? inside : QString(inside).replace(QString(quote) + quote, QString(quote));
}

} // namespace

TSqlFieldDef::TSqlFieldDef(const QVariant &iField)
{
    // Reads the keys name, type, length and notnull. A missing length gives 0.
    const QVariantMap map = iField.toMap();
    name = map.value(QStringLiteral("name")).toString();
    storedType = map.value(QStringLiteral("type")).toString();
    type = storedType.toUpper();
    length = map.value(QStringLiteral("length")).toInt();
    notNull = map.value(QStringLiteral("notnull")).toBool();
    // The whole upper-cased type must be a portable word: "varchar" becomes the portable VARCHAR,
    // but "varchar(20)" is not portable.
    portable = TSqlDialect::portableWords().contains(type);
}

namespace {

// A declared type text as the server compares it: letter case and blanks
// count only inside quoted values and names ("enum('a','B')").
QString typeKey(const QString &iType)
{
    QString key;
    QChar quote;
    bool blank = false;
    for (const QChar c : iType.trimmed()) {
        // Inside quotes each character is copied as it is, including the closing quote. A doubled
        // quote closes and then reopens, so both of its characters are kept.
        if (!quote.isNull()) {
            key += c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        const bool joins = c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')
                           || c == QLatin1Char('[') || c == QLatin1Char(']');
        const bool afterJoin = !key.isEmpty()
                               && (key.endsWith(QLatin1Char('(')) || key.endsWith(QLatin1Char(','))
                                   || key.endsWith(QLatin1Char('[')));
        // Blanks collapse to one space between words. No space is kept next to brackets or commas:
        // "numeric ( 10 , 2 )" becomes NUMERIC(10,2), and "double   precision" becomes DOUBLE
        // PRECISION.
        if (blank && !joins && !afterJoin && !key.isEmpty()) {
            key += QLatin1Char(' ');
        }
        blank = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        }
        key += c.toUpper();
    }
    return key;
}

} // namespace

bool TSqlFieldDef::sameType(const TSqlFieldDef &iOther) const
{
    // A declared "timestamp" is no portable TIMESTAMP where that is written otherwise.
    if (portable != iOther.portable) {
        return false;
    }
    // Portable types compare their word and length. Others compare their normalised declared text,
    // so "enum('a','B')" differs from "enum('a','b')".
    if (portable) {
        return type == iOther.type && length == iOther.length;
    }
    return typeKey(storedType) == typeKey(iOther.storedType);
}

TSqlDialect::~TSqlDialect() = default;

const TSqlDialect *TSqlDialect::forDriver(const QString &iDriverName)
{
    // Built once, on first use. The pointers returned stay valid for the rest of the program.
    static const TSqlPostgresDialect postgres;
    static const TSqlSqliteDialect sqlite;
    static const TSqlSqlServerDialect sqlServer;
    static const TSqlMySqlDialect mySql;
    static const TSqlOracleDialect oracle;
    static const TSqlDialect *const dialects[] = {&postgres, &sqlite, &sqlServer, &mySql, &oracle};
    for (const TSqlDialect *dialect : dialects) {
        if (iDriverName == dialect->driverName()) {
            return dialect;
        }
    }
    // An unknown driver name gives nullptr, which callers must check.
    return nullptr;
}

const TSqlDialect *TSqlDialect::forLiteralType(const QString &iType)
{
    // A second MySQL dialect, constructed with true, answers for one special type name. Every
    // other type is looked up as a driver name.
    static const TSqlMySqlDialect noBackslashEscapes(true);
    if (iType == TSqlMySqlDialect::noBackslashEscapesType()) {
        return &noBackslashEscapes;
    }
    return forDriver(iType);
}

// Builds a temporary Postgres dialect just to ask its driver name.
QString TSqlDialect::defaultDriverName() { return TSqlPostgresDialect().driverName(); }

QString TSqlDialect::identifierQuote() const { return QStringLiteral("\""); }

QString TSqlDialect::escapeName(const QString &iName) const { return escapeName(iName, identifierQuote()); }

QString TSqlDialect::quoteName(const QString &iName) const { return quoteName(iName, identifierQuote()); }

QString TSqlDialect::escapeName(const QString &iName, const QString &iQuote)
{
    // Every occurrence of the quote is doubled, so a"b becomes a""b, and quoteName then gives
    // "a""b".
    return QString(iName).replace(iQuote, iQuote + iQuote);
}

QString TSqlDialect::quoteName(const QString &iName, const QString &iQuote)
{
    return iQuote + escapeName(iName, iQuote) + iQuote;
}

QString TSqlDialect::quoteTableName(const QString &iName) const { return quoteTableName(iName, identifierQuote()); }

// Splits a name that is already two or more quoted parts joined by dots, with quotes un-doubled.
// For example, "s"."t" gives [s, t]. A single quoted part, an unquoted part ("s".t), or an
// unclosed quote gives an empty list.
QStringList TSqlDialect::quotedParts(const QString &iName, const QString &iQuote)
{
    QStringList parts;
    if (iQuote.isEmpty()) {
        return parts;
    }
    const QChar quote = iQuote.at(0);
    int i = 0;
    while (i < iName.size() && iName.at(i) == quote) {
        QString part;
        int end = i + 1;
        for (; end < iName.size(); ++end) {
            if (iName.at(end) != quote) {
                part += iName.at(end);
            } else if (end + 1 < iName.size() && iName.at(end + 1) == quote) {
                part += quote;
                ++end;
            } else {
                break;
            }
        }
        if (end >= iName.size()) {
            return QStringList();
        }
        parts.append(part);
        i = end + 1;
        if (i == iName.size()) {
            // A single quoted part is not split, so quoteTableName quotes it again whole.
            return parts.size() > 1 ? parts : QStringList();
        }
        if (iName.at(i) != QLatin1Char('.')) {
            return QStringList();
        }
        ++i;
    }
    return QStringList();
}

QString TSqlDialect::quoteTableName(const QString &iName, const QString &iQuote)
{
    // A name already written as quoted parts is returned unchanged.
    if (!quotedParts(iName, iQuote).isEmpty()) {
        return iName;
    }
    const int dot = iName.indexOf(QLatin1Char('.'));
    const bool plain = !iQuote.isEmpty() && !iName.contains(iQuote.at(0));
    // A plain two-part name is split at its dot: s.t becomes "s"."t". Anything else is quoted
    // whole, such as a name with three parts or one holding the quote, so a.b.c becomes the single
    // name "a.b.c".
    if (dot < 0 || !plain || !acceptsName(iName, TSqlNameUse::Table, iQuote)) {
        return quoteName(iName, iQuote);
    }
    return quoteName(iName.left(dot), iQuote) + QLatin1Char('.') + quoteName(iName.mid(dot + 1), iQuote);
}

QString TSqlDialect::qualifiedTableSql(const QString &, const QString &) const { return QString(); }

QString TSqlDialect::tableReference(TSqlQueryV2 &, const QString &iName, TSqlTableUse, QString *) const
{
    return iName;
}

QString TSqlDialect::referenceExistsSql(const QString &) const { return QString(); }

QString TSqlDialect::readingFound(const QString &iName, const QVariantList &iRows, QString *oRefusal) const
{
    // No catalog rows means the name is kept as it was given.
    if (iRows.isEmpty()) {
        return iName;
    }
    QStringList names;
    for (const QVariant &row : iRows) {
        const QString schema = rowText(row.toMap(), QStringLiteral("part"));
        // When the row gives no rest, the table is what follows the schema and its dot. For
        // example, "a.b.c" with schema a gives "a"."b.c".
        const QString table = rowValue(row.toMap(), QStringLiteral("rest")).isNull()
                                      ? iName.mid(schema.size() + 1)
                                      : rowText(row.toMap(), QStringLiteral("rest"));
        names.append(quoteName(schema) + QLatin1Char('.') + quoteName(table));
    }
    if (names.size() == 1) {
        return names.first();
    }
    *oRefusal = QStringLiteral("%1 cannot be told apart: it reads as %2; name one of them with its parts quoted")
                        .arg(iName, names.join(QStringLiteral(" and ")));
    return QString();
}

bool TSqlDialect::acceptsName(const QString &iName, TSqlNameUse iUse) const
{
    return acceptsName(iName, iUse, nameQuotes(), valueWords());
}

bool TSqlDialect::acceptsName(const QString &iName, TSqlNameUse iUse, const QString &iQuotes,
                              const QStringList &iValueWords)
{
    // The driver writes a catalog name unescaped inside single quotes, so a single quote or a NUL
    // in it is refused.
    if (iUse == TSqlNameUse::Catalog) {
        // The driver writes the name between single quotes without doubling them.
        return !iName.isEmpty() && !iName.contains(QLatin1Char('\'')) && !iName.contains(QChar(0));
    }
    const NameRules rules = nameRules(iQuotes, iValueWords);
    switch (iUse) {
    case TSqlNameUse::Table:
        // The whole text must be the name: tables take up to two parts and columns up to three. A
        // trailing blank or any extra character refuses it.
        return nameEnd(iName, rules, 2, false) == iName.size();
    case TSqlNameUse::Column:
        return nameEnd(iName, rules, 3, false) == iName.size();
    case TSqlNameUse::SelectItem:
    case TSqlNameUse::GroupTerm:
    case TSqlNameUse::OrderTerm:
        return acceptsReportTerm(iName, iUse, rules);
    // Catalog is answered above; this case only completes the switch.
    case TSqlNameUse::Catalog:
        break;
    }
    return false;
}

QString TSqlDialect::nameQuotes() const { return identifierQuote(); }

const QStringList &TSqlDialect::standardValueWords()
{
    // Upper case, because readsAsValue upper-cases each word before looking it up.
    static const QStringList words
            = QStringLiteral("TRUE FALSE NULL UNKNOWN CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP")
                      .split(QLatin1Char(' '));
    return words;
}

const QStringList &TSqlDialect::valueWords() const { return standardValueWords(); }

QStringList TSqlDialect::reportFunctions()
{
    // The function names that TermParser accepts as calls, sorted.
    QStringList names = aggregateFunctions() + scalarFunctions().keys();
    names.sort();
    return names;
}

bool TSqlDialect::literalsDependOnSession() const { return false; }

QString TSqlDialect::sessionLiteralType(const QSqlDatabase &) const { return driverName(); }

bool TSqlDialect::connectsToServer() const { return true; }

QString TSqlDialect::connectionDatabaseName(const QString &, const QString &iName) const { return iName; }

QString TSqlDialect::connectOptions(const QString &iOptions) const { return iOptions; }

QString TSqlDialect::stringLiteral(const QString &iText) const
{
    // Only single quotes are doubled: it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(iText).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString TSqlDialect::expressionText(const QString &iText) const { return iText; }

TSqlSelectItem TSqlDialect::readSelectItem(const QString &iItem) const
{
    TSqlSelectItem item;
    item.expression = iItem.trimmed();
    QList<Token> tokens;
    // An item that cannot be tokenized is kept as its trimmed text, with no star, aggregate or
    // alias.
    if (!tokenize(iItem, nameRules(nameQuotes(), valueWords()), &tokens) || tokens.isEmpty()) {
        return item;
    }
    const int size = tokens.size();
    // Star covers a lone "*" and a final ".*", as in "t.*".
    item.star = tokens.last().kind == TokenKind::Star && (size == 1 || tokens.at(size - 2).kind == TokenKind::Dot);
    for (int i = 0; i + 1 < size; ++i) {
        // An aggregate at any depth counts, so "ROUND(SUM(a), 2)" is marked aggregate.
        item.aggregate = item.aggregate
                         || (tokens.at(i).kind == TokenKind::Name && tokens.at(i + 1).kind == TokenKind::Open
                             && aggregateFunctions().contains(tokens.at(i).text));
    }
    const Token &last = tokens.last();
    if (size >= 3 && tokens.at(size - 2).kind == TokenKind::Name && tokens.at(size - 2).text == QLatin1String("AS")
        && (last.kind == TokenKind::Name || last.kind == TokenKind::Quoted)) {
        // The alias is read from the item's own text, so it keeps its written case. "SUM(x) AS
        // total" gives the alias total and the expression SUM(x).
        item.alias = unquotedName(iItem, last);
        item.expression = iItem.left(tokens.at(size - 2).at).trimmed();
    }
    return item;
}

QString TSqlDialect::withoutDistinct(const QString &iFirstItem)
{
    static const QRegularExpression distinct(QStringLiteral("^\\s*DISTINCT\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = distinct.match(iFirstItem);
    // Empty when there is no leading DISTINCT, and at least one blank must follow it: "DISTINCT a"
    // gives a, and "DISTINCTa" gives nothing.
    return match.hasMatch() ? iFirstItem.mid(match.capturedEnd()) : QString();
}

QString TSqlDialect::termName(const QString &iTerm) const
{
    QList<Token> tokens;
    // Only a single bare or quoted name has a term name. Expressions, value words and several
    // tokens give an empty result.
    if (!tokenize(iTerm, nameRules(nameQuotes(), valueWords()), &tokens) || tokens.size() != 1
        || (tokens.first().kind != TokenKind::Name && tokens.first().kind != TokenKind::Quoted)) {
        return QString();
    }
    return unquotedName(iTerm, tokens.first());
}

QString TSqlDialect::doubleQuotedAsBackticks(const QString &iText) const
{
    if (!iText.contains(QLatin1Char('"'))) {
        return iText;
    }
    // Works only when the dialect's quotes include the double quote. Otherwise nextToken cannot
    // read it, and the text comes back unchanged.
    const NameRules rules = nameRules(nameQuotes(), valueWords());
    const int size = iText.size();
    QString text;
    int pos = 0;
    while (pos < size) {
        if (isBlank(iText.at(pos))) {
            text += iText.at(pos++);
            continue;
        }
        Token token;
        const int length = nextToken(iText, pos, rules, &token);
        if (length == 0) {
            return iText; // no term: the executor refuses it as it stands
        }
        const QString part = iText.mid(pos, length);
        // A double-quoted name is un-doubled and re-quoted with backticks, with any backtick
        // doubled: "a`b" becomes `a``b`. Strings and other tokens are copied as written.
        if (token.kind == TokenKind::Quoted && part.startsWith(QLatin1Char('"'))) {
            const QString name = part.mid(1, length - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            text += QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
        } else {
            text += part;
        }
        pos += length;
    }
    return text;
}

QString TSqlDialect::likeOperator() const { return QStringLiteral(" LIKE "); }

// Quoted: an integer or bit column converts it to its number, a text column
// compares it as the text, where an unquoted number would make MySQL compare
// the text as a number ('1abc' = 1).
QString TSqlDialect::booleanLiteral(bool iValue) const
{
    return iValue ? QStringLiteral("'1'") : QStringLiteral("'0'");
}

QString TSqlDialect::savepointSql(SavepointStep iStep, const QString &iName) const
{
    // The name is appended as given, without quoting. Release is built by the return below the
    // switch.
    switch (iStep) {
    case SavepointStep::Set:
        return QStringLiteral("SAVEPOINT ") + iName;
    case SavepointStep::RollBack:
        return QStringLiteral("ROLLBACK TO SAVEPOINT ") + iName;
    case SavepointStep::Release:
        break;
    }
    return QStringLiteral("RELEASE SAVEPOINT ") + iName;
}

QString TSqlDialect::pagedSelect(const QString &iSelect, const QString &iOrderClause, const QStringList &, int iLimit,
                                 int iOffset) const
{
    return limitOffsetSelect(iSelect + iOrderClause, iLimit, iOffset);
}

QString TSqlDialect::limitOffsetSelect(const QString &iSelect, int iLimit, int iOffset)
{
    QString sql = iSelect;
    // Zero or a negative value omits a clause. An offset alone gives OFFSET without LIMIT.
    if (iLimit > 0)
        sql += QLatin1String(" LIMIT ") + QString::number(iLimit);
    if (iOffset > 0)
        sql += QLatin1String(" OFFSET ") + QString::number(iOffset);
    return sql;
}

QString TSqlDialect::rowNumberBounds(int iOffset, int iLimit)
{
    // 64 bits, so first + iLimit cannot overflow even with the largest int limit.
    const qint64 first = qMax(iOffset, 0) + qint64(1);
    QStringList bounds;
    if (iOffset > 0)
        bounds << QStringLiteral("\"row__number\" >= ") + QString::number(first);
    if (iLimit > 0)
        bounds << QStringLiteral("\"row__number\" < ") + QString::number(first + iLimit);
    // Example: offset 20 and limit 10 give "row__number" >= 21 AND "row__number" < 31. Offset 0
    // keeps only the upper bound, and with both 0 the result is empty.
    return bounds.join(QLatin1String(" AND "));
}

bool TSqlDialect::endsTransaction(const QSqlError &) const { return false; }

bool TSqlDialect::handsTextAsBytes() const { return false; }

bool TSqlDialect::takesExplicitKeys() const { return false; }

QString TSqlDialect::identityInsertSql(const QString &, const QString &) const { return QString(); }

bool TSqlDialect::isOldServer(TSqlQueryV2 &) const { return false; }

bool TSqlDialect::fillsNewNotNullColumns() const { return false; }

bool TSqlDialect::knowsCollation(TSqlQueryV2 &, const QString &) const { return true; }

const QStringList &TSqlDialect::portableWords()
{
    static const QStringList words
            = QStringLiteral("SERIAL INTEGER DOUBLE VARCHAR TEXT BYTEA DATE TIMESTAMP").split(QLatin1Char(' '));
    return words;
}

QString TSqlDialect::columnType(const TSqlFieldDef &iField, bool iOldServer, TypeUse iUse) const
{
    // A declared, non-portable type is repeated as written only where the dialect reads declared
    // types. Otherwise it is rebuilt from its upper-cased word and length.
    if (!iField.portable && readsDeclaredTypes()) {
        return iField.storedType.trimmed();
    }
    return typeText(iField.type, iField.length, iOldServer, iUse);
}

bool TSqlDialect::readsDeclaredTypes() const { return false; }

bool TSqlDialect::acceptsTypeText(const QString &iType) const { return typeGrammar().accepts(iType); }

// The standard's words that continue a type name: DOUBLE PRECISION,
// CHARACTER VARYING, NATIONAL CHARACTER.
TSqlTypeGrammar TSqlDialect::typeGrammar() const
{
    TSqlTypeGrammar grammar;
    grammar.words = QStringLiteral("PRECISION VARYING CHARACTER CHAR NATIONAL").split(QLatin1Char(' '));
    grammar.nameQuotes = identifierQuote();
    return grammar;
}

// ----------------------------------------------------------------------
// Table structure

QVariantMap TSqlDialect::readStructure(TSqlQueryV2 &iQuery, const QString &iTable) const
{
    TableKeys keys;
    readKeys(iQuery, iTable, keys);
    QVariantList fields;
    const QVariantList rows = readColumnRows(iQuery, iTable, keys);
    for (const QVariant &row : rows) {
        QVariantMap field = fieldFromRow(row.toMap(), keys.keyColumn);
        completeField(iQuery, iTable, field);
        fields.append(field);
    }
    QVariantMap structure;
    structure.insert(kFieldKey, fields);
    // The structure holds a "field" list of column maps and an "index" list from readKeys.
    structure.insert(kIndexKey, keys.indexes);
    return structure;
}

void TSqlDialect::readKeys(TSqlQueryV2 &iQuery, const QString &iTable, TableKeys &ioKeys) const
{
    const QVariantList rows = selectRows(iQuery, constraintSql(iTable));
    QStringList names;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        // The first pass collects constraint names in the order rows first show them. When several
        // rows are PRIMARY, the last one sets the key column, so a composite key leaves its last
        // column.
        if (!constraintCounts(map)) {
            continue;
        }
        const QString name = constraintName(map);
        if (!name.isEmpty()) {
            appendOnce(names, name);
        }
        // A primary row with an empty constraint name still sets the key column, although it forms
        // no index below.
        if (constraintKind(map) == QLatin1String("PRIMARY")) {
            ioKeys.keyColumn = rowText(map, QStringLiteral("column_name"));
        }
    }
    for (const QString &name : qAsConst(names)) {
        QStringList columns;
        QString type;
        // The second pass gathers each constraint's columns in row order, and takes its type from
        // its last row with a known kind.
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            if (!constraintCounts(map) || constraintName(map) != name) {
                continue;
            }
            columns.append(rowText(map, QStringLiteral("column_name")));
            const QString kind = constraintKind(map);
            if (!kind.isEmpty()) {
                type = kind;
            }
        }
        // The type stays empty when none of the constraint's rows had a known kind.
        ioKeys.indexes.append(indexMap(type, columns.join(QLatin1Char(','))));
    }
}

QString TSqlDialect::constraintSql(const QString &) const { return QString(); }

bool TSqlDialect::constraintCounts(const QVariantMap &) const { return true; }

QString TSqlDialect::constraintName(const QVariantMap &iRow) const
{
    return rowText(iRow, QStringLiteral("constraint_name"));
}

QString TSqlDialect::constraintKind(const QVariantMap &iRow) const
{
    const QString type = rowText(iRow, QStringLiteral("constraint_type")).toUpper();
    // Accepts both the spelled-out forms and the one-letter codes. For example, "PRIMARY KEY" and
    // "P" both give PRIMARY.
    if (type == QLatin1String("UNIQUE") || type == QLatin1String("U")) {
        return QStringLiteral("UNIQUE");
    }
    if (type == QLatin1String("PRIMARY KEY") || type == QLatin1String("P")) {
        return QStringLiteral("PRIMARY");
    }
    return QString();
}

bool TSqlDialect::isUniqueConstraint(const QVariantMap &iRow) const
{
    // Unlike constraintKind, only the exact text "UNIQUE" matches, and case counts.
    return rowText(iRow, QStringLiteral("constraint_type")) == QLatin1String("UNIQUE");
}

QVariantList TSqlDialect::readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &) const
{
    return selectRows(iQuery, columnSql(iTable));
}

void TSqlDialect::completeField(TSqlQueryV2 &, const QString &, QVariantMap &) const {}

QVariantMap TSqlDialect::readField(TSqlQueryV2 &iQuery, const QString &iTable, const QString &iColumn) const
{
    // Reads the whole structure to find one column. The name must match exactly, and an empty map
    // means there is no such column.
    for (const QVariant &entry : readStructure(iQuery, iTable).value(kFieldKey).toList()) {
        if (entry.toMap().value(QStringLiteral("name")).toString() == iColumn) {
            return entry.toMap();
        }
    }
    return QVariantMap();
}

QString TSqlDialect::tableListSql() const { return QString(); }

// ----------------------------------------------------------------------
// Creation and changes: the standard forms, which most databases share

void TSqlDialect::addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &,
                         const QString &iQuotedColumns) const
{
    ioPlan.keyClauses.append(
            (iPrimary ? QStringLiteral("PRIMARY KEY (%1)") : QStringLiteral("UNIQUE (%1)")).arg(iQuotedColumns));
}

QString TSqlDialect::columnFlags(TSqlCreatePlan &, const QVariantMap &, const TSqlFieldDef &iField, QString *) const
{
    return iField.notNull ? QStringLiteral(" NOT NULL") : QString();
}

TSqlStatementBatch TSqlDialect::createStatements(const TSqlCreatePlan &iPlan) const
{
    TSqlStatementBatch batch;
    // Column definitions come first, then key clauses, joined by a comma and a line break.
    batch.statements.append(QStringLiteral("CREATE TABLE %1 (\n %2 \n);")
                                    .arg(quoteTableName(iPlan.table),
                                         (iPlan.definitions + iPlan.keyClauses).join(QStringLiteral(",\n"))));
    return batch;
}

bool TSqlDialect::rebuildsTables() const { return false; }

QString TSqlDialect::columnNamesSql(const QString &) const { return QString(); }

bool TSqlDialect::changeTable(TSqlQueryV2 &, const QString &, const TSqlTableChange &, QString *) const
{
    return false;
}

TSqlStatementBatch TSqlDialect::addColumnStatements(const QString &iTable, const TSqlFieldDef &,
                                                    const QString &iDefinition) const
{
    TSqlStatementBatch batch;
    batch.statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(quoteTableName(iTable), iDefinition));
    return batch;
}

TSqlStatementBatch TSqlDialect::alterColumnStatements(TSqlQueryV2 &, const QString &, const TSqlFieldDef &,
                                                      const QString &, const QVariantMap &) const
{
    return TSqlStatementBatch();
}

QString TSqlDialect::renameTableSql(const QString &iFrom, const QString &iTo) const
{
    // RENAME TO takes the new name without a schema: the table stays in its own.
    const QStringList fromParts = quotedParts(iFrom, identifierQuote());
    const QStringList toParts = quotedParts(iTo, identifierQuote());
    if (!fromParts.isEmpty() || !toParts.isEmpty()) {
        // When both names are quoted parts with the same first part, only the new last part
        // follows RENAME TO: "s"."a" to "s"."b" gives RENAME TO "b".
        const bool sameSchema = !toParts.isEmpty() && !fromParts.isEmpty() && fromParts.first() == toParts.first();
        return QStringLiteral("ALTER TABLE %1 RENAME TO %2;")
                .arg(quoteTableName(iFrom), sameSchema ? quoteName(toParts.last()) : quoteTableName(iTo));
    }
    const int dot = iFrom.indexOf(QLatin1Char('.'));
    // For plain names, the new name's schema prefix is dropped when it repeats the old one: s.a to
    // s.b renames to "b", while s.a to t.b keeps "t"."b".
    const QString to = (dot > 0 && iTo.startsWith(iFrom.left(dot + 1))) ? iTo.mid(dot + 1) : iTo;
    return QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(quoteTableName(iFrom), quoteTableName(to));
}

QString TSqlDialect::dropTableSql(const QString &iTable) const
{
    return QStringLiteral("DROP TABLE %1;").arg(quoteTableName(iTable));
}

QString TSqlDialect::dropColumnSql(const QString &iTable, const QString &iColumn) const
{
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;").arg(quoteTableName(iTable), quoteName(iColumn));
}

QStringList TSqlDialect::migrateAlterStatements(const QString &, const TSqlFieldDef &, const TSqlFieldDef &, bool) const
{
    return QStringList();
}

QString TSqlDialect::migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted, bool iOldServer) const
{
    // Builds the type for the MigrateAdd use, with NOT NULL added when the field requires it.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                   .arg(quoteTableName(iTable), quoteName(iWanted.name),
                        columnType(iWanted, iOldServer, TypeUse::MigrateAdd))
           + (iWanted.notNull ? QStringLiteral(" NOT NULL") : QString()) + QLatin1Char(';');
}

QString TSqlDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;").arg(quoteTableName(iTable), quoteName(iName));
}

QString TSqlDialect::addUniqueSql(const QString &iTable, const QString &iQuotedColumns, const QString &iName) const
{
    // An empty name lets the server name the constraint.
    if (!iName.isEmpty()) {
        return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3);")
                .arg(quoteTableName(iTable), quoteName(iName), iQuotedColumns);
    }
    return QStringLiteral("ALTER TABLE %1 ADD UNIQUE (%2);").arg(quoteTableName(iTable), iQuotedColumns);
}

bool TSqlDialect::keepsKeysOfAlteredColumns() const { return true; }

Qt::CaseSensitivity TSqlDialect::columnNameCase() const { return Qt::CaseSensitive; }

TSqlStatementBatch TSqlDialect::migrationBatch(TSqlQueryV2 &, const TSqlMigration &iMigration) const
{
    TSqlStatementBatch batch;
    batch.run = runsStatementsDirectly() ? TSqlStatementBatch::Run::DirectList : TSqlStatementBatch::Run::List;
    // Order matters: unique keys are dropped before their columns change, and re-added only after
    // the altered and added columns exist.
    for (const QString &name : iMigration.keyDrops) {
        batch.statements.append(dropUniqueSql(iMigration.table, name));
    }
    for (const TSqlMigration::Alter &alter : iMigration.alters) {
        batch.statements += alter.statements;
    }
    for (const TSqlFieldDef &field : iMigration.adds) {
        batch.statements.append(migrateAddStatement(iMigration.table, field, iMigration.oldServer));
    }
    for (const TSqlMigration::Key &key : iMigration.keyAdds) {
        batch.statements.append(addUniqueSql(iMigration.table, key.quotedColumns, key.name));
    }
    return batch;
}

bool TSqlDialect::runsStatementsDirectly() const { return false; }

QString TSqlDialect::strictSessionSql(TSqlQueryV2 &, QString *) const { return QString(); }

// ----------------------------------------------------------------------
// Helpers

QVariant TSqlDialect::rowValue(const QVariantMap &iRow, const QString &iName)
{
    // A case-blind linear search. When keys differ only in case, the first one in key order wins.
    // A missing key gives a null QVariant, so rowText gives an empty string and rowInt gives 0.
    for (auto it = iRow.constBegin(); it != iRow.constEnd(); ++it) {
        if (it.key().compare(iName, Qt::CaseInsensitive) == 0) {
            return it.value();
        }
    }
    return QVariant();
}

QString TSqlDialect::rowText(const QVariantMap &iRow, const QString &iName) { return rowValue(iRow, iName).toString(); }

int TSqlDialect::rowInt(const QVariantMap &iRow, const QString &iName) { return rowValue(iRow, iName).toInt(); }

QString TSqlDialect::literalName(const QString &iName)
{
    // Doubles single quotes for use inside a literal, but adds no quotes around the name.
    return QString(iName).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QVariantList TSqlDialect::selectRows(TSqlQueryV2 &iQuery, const QString &iSql)
{
    return iQuery.selectArrayMap(iSql, QVariantMap(), QVariantMap());
}

QVariantMap TSqlDialect::indexMap(const QString &iType, const QString &iFields)
{
    QVariantMap index;
    index.insert(QStringLiteral("type"), iType);
    index.insert(kFieldKey, iFields);
    return index;
}

QVariantMap TSqlDialect::fieldMap(const QString &iName, const QString &iWord, int iLength, bool iNotNull)
{
    const bool known = !iWord.isEmpty();
    // An unknown word becomes VARCHAR of length 255. For example, fieldMap("n", "", 0, false)
    // stores length 255, and a known word with length 0 stores no length.
    const int length = known ? iLength : 255;
    QVariantMap field;
    field.insert(QStringLiteral("name"), iName);
    field.insert(QStringLiteral("type"), known ? iWord : QStringLiteral("VARCHAR"));
    field.insert(QStringLiteral("notnull"), iNotNull);
    if (length > 0) {
        field.insert(QStringLiteral("length"), length);
    }
    return field;
}

void TSqlDialect::takeCollation(const QVariantMap &iRow, QVariantMap *ioField)
{
    const QString collation = rowText(iRow, QStringLiteral("column_collation"));
    if (!collation.isEmpty()) {
        ioField->insert(QStringLiteral("collation"), collation);
    }
}

QString TSqlDialect::collationFlag(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField)
{
    const QString collation = iEntry.value(QStringLiteral("collation")).toString();
    if (collation.isEmpty()) {
        return QString();
    }
    // The collation is written into SQL unquoted, so it is recorded as a bare name to be checked
    // by the column rule, labelled with its field.
    ioPlan.bareNames.append(TSqlBareName {collation, TSqlNameUse::Column,
                                          QStringLiteral("collation of column \"%1\"").arg(iField.name)});
    return QStringLiteral(" COLLATE ") + collation;
}

QVariantMap TSqlDialect::declaredFieldMap(const QString &iName, const QString &iWord, int iLength,
                                          const QString &iDeclared, bool iNotNull)
{
    // A known word gives the same map as fieldMap. Otherwise the declared text is kept as the
    // type, with no length.
    if (!iWord.isEmpty()) {
        return fieldMap(iName, iWord, iLength, iNotNull);
    }
    QVariantMap field;
    field.insert(QStringLiteral("name"), iName);
    field.insert(QStringLiteral("type"), iDeclared);
    field.insert(QStringLiteral("notnull"), iNotNull);
    return field;
}

QString TSqlDialect::lengthType(const QString &iWord, int iLength)
{
    // For example, VARCHAR and 20 give VARCHAR(20).
    return QStringLiteral("%1(%2)").arg(iWord).arg(iLength);
}

int TSqlDialect::declaredLength(const QString &iUpperType)
{
    // Only a whole upper-case WORD(n) matches: "VARCHAR(20)" gives 20, while "NUMERIC(10,2)" and
    // "varchar(20)" give 0.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)\\((\\d+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(iUpperType);
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}
