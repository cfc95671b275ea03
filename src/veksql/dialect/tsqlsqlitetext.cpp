/*
 * Splits SQLite CREATE TABLE text into tokens and parses its column list into items (columns or
 * table constraints), each with the span of its constraints, so that edits can change the text in
 * place. tokenize cuts the text into contiguous space, comment, string, quoted-name, word and
 * symbol tokens, and parse keeps the indexes of the significant ones; every position that isWord,
 * isSymbol, groupEnd and the items use counts significant tokens, not characters. Each edit (type,
 * NOT NULL, constraint or column removal, column or table-constraint addition) goes through
 * replace, which rewrites the text and parses it again, so item and constraint indexes read before
 * an edit must be looked up afresh after it. The static helpers backticked and quotesInGroups work
 * on any other statement text with the same tokenizer.
 */
#include "tsqlsqlitetext_p.h"

#include <algorithm>

namespace {

using Kind = TSqlSqliteText::Token::Kind;
using Part = TSqlSqliteText::Part;

// Letters, digits, "_", "$" and every character from 0x80 up stay in one word, so names with
// non-ASCII letters are one token; numberEnd uses the same test, which keeps "0x1F" or "1e5"
// together.
bool isIdChar(QChar iChar)
{
    return iChar.isLetterOrNumber() || iChar == QLatin1Char('_') || iChar == QLatin1Char('$')
           || iChar.unicode() >= 0x80;
}

bool isBlank(QChar iChar) { return iChar.isSpace(); }

// The first position at or after iPos whose character fails iKeeps, or the text size.
int runEnd(const QString &iText, int iPos, bool (*iKeeps)(QChar))
{
    while (iPos < iText.size() && iKeeps(iText.at(iPos))) {
        ++iPos;
    }
    return iPos;
}

// The end of a text between two iQuote characters; a doubled quote stands for itself.
int quotedEnd(const QString &iText, int iPos, QChar iQuote)
{
    // The search starts after the opening quote. Example: "'a''b'" from 0 finds a quote at 2
    // followed by one at 3, resumes at 4, finds 5 and returns 6.
    int from = iPos + 1;
    for (;;) {
        const int at = iText.indexOf(iQuote, from);
        if (at < 0) {
            // An unclosed text runs to the end.
            return iText.size();
        }
        if (at + 1 < iText.size() && iText.at(at + 1) == iQuote) {
            from = at + 2;
            continue;
        }
        return at + 1;
    }
}

// The end of a token that SQLite closes with a delimiter (blanks, comments,
// strings, blobs and quoted names); -1 when iPos starts no such token.
int delimitedEnd(const QString &iText, int iPos, Kind *oKind)
{
    const QChar c = iText.at(iPos);
    const QChar next = iPos + 1 < iText.size() ? iText.at(iPos + 1) : QChar();
    int end = -1;
    if (c.isSpace()) {
        *oKind = Kind::Space;
        end = runEnd(iText, iPos, isBlank);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        *oKind = Kind::Comment;
        // A "--" comment ends before its newline, which then becomes a space token; replace relies
        // on this.
        end = iText.indexOf(QLatin1Char('\n'), iPos);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        *oKind = Kind::Comment;
        end = iText.indexOf(QLatin1String("*/"), iPos + 2);
        end = end < 0 ? end : end + 2;
    } else if (c == QLatin1Char('\'')
               || ((c == QLatin1Char('x') || c == QLatin1Char('X')) && next == QLatin1Char('\''))) {
        *oKind = Kind::String;
        // For a blob the quote search starts at the quote after the x, so the token covers x'...'
        // whole.
        end = quotedEnd(iText, c == QLatin1Char('\'') ? iPos : iPos + 1, QLatin1Char('\''));
    } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
        *oKind = Kind::Quoted;
        end = quotedEnd(iText, iPos, c);
    } else if (c == QLatin1Char('[')) {
        *oKind = Kind::Quoted;
        // A bracketed name has no escape: the first "]" closes it.
        end = iText.indexOf(QLatin1Char(']'), iPos);
        end = end < 0 ? end : end + 1;
    } else {
        return -1;
    }
    // An unclosed comment, string or name runs to the end of the text.
    return end < 0 ? iText.size() : end;
}

// A number: digits with a fraction and an exponent, or a hexadecimal run.
int numberEnd(const QString &iText, int iPos)
{
    // A number starting with a digit takes a whole identifier run, which covers hexadecimal and a
    // bare exponent. Example "1.5e-3": the run gives "1", the fraction run gives "5e", the "e"
    // followed by "-" lets a third run take "3", and the token ends at 6.
    int end = iText.at(iPos) == QLatin1Char('.') ? iPos : runEnd(iText, iPos, isIdChar);
    if (end < iText.size() && iText.at(end) == QLatin1Char('.')) {
        end = runEnd(iText, end + 1, isIdChar);
    }
    // The sign belongs to the number only right after a trailing e, as in "2E+10"; otherwise "+"
    // or "-" becomes a symbol of its own.
    if (end > iPos && end < iText.size() && iText.at(end - 1).toLower() == QLatin1Char('e')
        && (iText.at(end) == QLatin1Char('+') || iText.at(end) == QLatin1Char('-'))) {
        end = runEnd(iText, end + 1, isIdChar);
    }
    return end;
}

TSqlSqliteText::Token nextToken(const QString &iText, int iPos)
{
    // Delimited tokens are tried first; then a number (a digit, or "." followed by a digit), a
    // word, and otherwise a one-character symbol, so "||" yields two symbol tokens.
    Kind kind = Kind::Symbol;
    int end = delimitedEnd(iText, iPos, &kind);
    if (end < 0) {
        const QChar c = iText.at(iPos);
        const bool fraction = c == QLatin1Char('.') && iPos + 1 < iText.size() && iText.at(iPos + 1).isDigit();
        if (c.isDigit() || fraction) {
            kind = Kind::Word;
            end = numberEnd(iText, iPos);
        } else if (isIdChar(c)) {
            kind = Kind::Word;
            end = runEnd(iText, iPos, isIdChar);
        } else {
            kind = Kind::Symbol;
            end = iPos + 1;
        }
    }
    return TSqlSqliteText::Token {kind, iPos, end - iPos};
}

} // namespace

QVector<TSqlSqliteText::Token> TSqlSqliteText::tokenize(const QString &iText)
{
    QVector<Token> tokens;
    // Every token is at least one character long and starts where the previous one ended, so the
    // loop always advances and the tokens cover the text without gaps.
    for (int pos = 0; pos < iText.size();) {
        tokens.append(nextToken(iText, pos));
        pos += tokens.last().size;
    }
    return tokens;
}

// Texts shorter than two characters and unquoted tokens come back unchanged, keeping their case.
// Brackets are stripped without unescaping; for the three quote characters a doubled quote becomes
// one, e.g. "a""b" in double quotes gives a"b.
QString TSqlSqliteText::unquote(const QString &iToken)
{
    if (iToken.size() < 2) {
        return iToken;
    }
    const QChar first = iToken.at(0);
    if (first == QLatin1Char('[')) {
        return iToken.mid(1, iToken.size() - 2);
    }
    if (first == QLatin1Char('"') || first == QLatin1Char('`') || first == QLatin1Char('\'')) {
        return iToken.mid(1, iToken.size() - 2).replace(QString(2, first), QString(first));
    }
    return iToken;
}

namespace {

bool isDoubleQuoted(const QString &iToken, const QString &iName)
{
    // Names compare without case, as SQLite compares identifiers.
    return iToken.startsWith(QLatin1Char('"'))
           && TSqlSqliteText::unquote(iToken).compare(iName, Qt::CaseInsensitive) == 0;
}

} // namespace

QString TSqlSqliteText::backticked(const QString &iText, const QString &iName)
{
    // Tokens are walked from last to first, so each replacement leaves the starts of the earlier
    // tokens valid in result.
    const QVector<Token> tokens = tokenize(iText);
    QString result = iText;
    bool found = false;
    for (auto token = tokens.crbegin(); token != tokens.crend(); ++token) {
        const QString quoted = iText.mid(token->start, token->size);
        if (token->kind == Token::Kind::Quoted && isDoubleQuoted(quoted, iName)) {
            // A backtick inside the name is doubled, e.g. "a`b" becomes `a``b`.
            const QString name = unquote(quoted).replace(QLatin1Char('`'), QStringLiteral("``"));
            result.replace(token->start, token->size, QLatin1Char('`') + name + QLatin1Char('`'));
            found = true;
        }
    }
    // Empty when the text never names iName between double quotes.
    return found ? result : QString();
}

bool TSqlSqliteText::quotesInGroups(const QString &iText, const QString &iName)
{
    const QVector<Token> tokens = tokenize(iText);
    bool inGroups = false;
    for (const Token &token : tokens) {
        const QString text = iText.mid(token.start, token.size);
        // Once the first "(" symbol is seen every later token counts, so a double-quoted name
        // before it, such as the object's own name, is not reported.
        inGroups = inGroups || (token.kind == Token::Kind::Symbol && text == QLatin1String("("));
        if (inGroups && token.kind == Token::Kind::Quoted && isDoubleQuoted(text, iName)) {
            return true;
        }
    }
    return false;
}

TSqlSqliteText::TSqlSqliteText(const QString &iCreateSql)
    : mText(iCreateSql)
{
    // The text is parsed at once; an invalid text leaves no items.
    parse();
}

void TSqlSqliteText::parse()
{
    mTokens = tokenize(mText);
    // mSignificant maps the positions used everywhere else onto token indexes, skipping spaces and
    // comments.
    mSignificant.clear();
    for (int i = 0; i < mTokens.size(); ++i) {
        if (mTokens.at(i).kind != Kind::Space && mTokens.at(i).kind != Kind::Comment) {
            mSignificant.append(i);
        }
    }
    mItems.clear();
    mWithoutRowid = false;
    // sqlite_master holds "CREATE TABLE" and the name, whatever the statement said before the name.
    mValid = isWord(0, "CREATE") && isWord(1, "TABLE") && parseList();
    if (!mValid) {
        mItems.clear();
    }
}

bool TSqlSqliteText::parseList()
{
    for (mOpen = 2; mOpen < mSignificant.size() && !isSymbol(mOpen, '('); ++mOpen) {
        // "AS" before any "(" is a CREATE TABLE ... AS SELECT, which has no column list to edit.
        if (isWord(mOpen, "AS")) {
            return false;
        }
    }
    mClose = groupEnd(mOpen);
    // groupEnd answers past the end when nothing closes the list, and isSymbol then fails.
    if (!isSymbol(mClose, ')')) {
        return false;
    }
    int first = mOpen + 1;
    for (int pos = first; pos < mClose; ++pos) {
        if (isSymbol(pos, '(')) {
            // Commas inside nested groups, as in DECIMAL(10, 2) or CHECK (a IN (1, 2)), do not
            // split items.
            pos = groupEnd(pos);
        } else if (isSymbol(pos, ',')) {
            mItems.append(parseItem(first, pos - 1));
            first = pos + 1;
        }
    }
    mItems.append(parseItem(first, mClose - 1));
    for (int pos = mClose + 1; pos < mSignificant.size(); ++pos) {
        // WITHOUT ROWID counts anywhere after the closing parenthesis.
        mWithoutRowid = mWithoutRowid || (isWord(pos, "WITHOUT") && isWord(pos + 1, "ROWID"));
    }
    // An empty item, as in "()", "a,,b" or a trailing comma, makes the whole text invalid.
    return std::all_of(mItems.cbegin(), mItems.cend(), [](const Item &iItem) { return iItem.first <= iItem.last; });
}

TSqlSqliteText::Item TSqlSqliteText::parseItem(int iFirst, int iLast) const
{
    Item item;
    item.first = iFirst;
    item.last = iLast;
    if (iFirst > iLast) {
        return item;
    }
    // A quoted first token is never a keyword, so a column whose name is a quoted PRIMARY or CHECK
    // is still a column.
    item.column = !isWord(iFirst, "CONSTRAINT") && !isWord(iFirst, "PRIMARY") && !isWord(iFirst, "UNIQUE")
                  && !isWord(iFirst, "CHECK") && !isWord(iFirst, "FOREIGN");
    if (item.column) {
        parseColumn(item);
        return item;
    }
    // Table constraints may follow each other without a comma.
    for (int pos = iFirst; pos <= iLast;) {
        // Each constraint spans at least one token, so the loop always advances.
        item.constraints.append(tableConstraint(pos, iLast));
        pos = item.constraints.last().last + 1;
    }
    return item;
}

void TSqlSqliteText::parseColumn(Item &ioItem) const
{
    // The name is the first token, unquoted.
    ioItem.name = unquote(tokenText(ioItem.first));
    int pos = ioItem.first + 1;
    while (pos <= ioItem.last && !startsConstraint(pos)) {
        // The type runs until the first word that can start a constraint; its parenthesized groups
        // are skipped whole, so "price DECIMAL(10, 2) NOT NULL" gets DECIMAL ( 10 , 2 ) as its
        // type.
        pos = isSymbol(pos, '(') ? groupEnd(pos) + 1 : pos + 1;
    }
    if (pos > ioItem.first + 1) {
        ioItem.typeFirst = ioItem.first + 1;
        // qMin keeps the type inside the item when a group runs past its end. Without tokens
        // between name and constraints, typeFirst is left as it was.
        ioItem.typeLast = qMin(pos, ioItem.last + 1) - 1;
    }
    while (pos <= ioItem.last) {
        ioItem.constraints.append(columnConstraint(pos, ioItem.last));
        pos = ioItem.constraints.last().last + 1;
    }
}

TSqlSqliteText::Constraint TSqlSqliteText::columnConstraint(int iPos, int iLast) const
{
    struct Start
    {
        const char *word;
        Part part;
    };
    static const Start starts[]
            = {{"PRIMARY", Part::PrimaryKey},    {"UNIQUE", Part::Unique},       {"NULL", Part::Null},
               {"CHECK", Part::Check},           {"DEFAULT", Part::Default},     {"COLLATE", Part::Collate},
               {"REFERENCES", Part::References}, {"GENERATED", Part::Generated}, {"AS", Part::Generated}};
    Constraint constraint;
    constraint.first = iPos;
    // A "CONSTRAINT name" prefix is passed over to find the constraint's leading word.
    const int at = isWord(iPos, "CONSTRAINT") ? iPos + 2 : iPos;
    for (const Start &start : starts) {
        if (isWord(at, start.word)) {
            constraint.part = start.part;
        }
    }
    // NOT alone is not in the table above, so NOT NULL is recognised here; the NULL entry matches
    // a bare NULL.
    if (isWord(at, "NOT") && isWord(at + 1, "NULL")) {
        constraint.part = Part::NotNull;
    }
    // qBound keeps the constraint within the item and at least one token long. Example:
    // "CONSTRAINT nn NOT NULL ON CONFLICT FAIL" at 0 gives at 2, NotNull, tail 4 plus 3, so the
    // constraint ends at 6.
    constraint.last = qBound(iPos, constraintTail(constraint.part, at) - 1, iLast);
    return constraint;
}

TSqlSqliteText::Constraint TSqlSqliteText::tableConstraint(int iPos, int iLast) const
{
    Constraint constraint;
    constraint.first = iPos;
    const int at = isWord(iPos, "CONSTRAINT") ? iPos + 2 : iPos;
    // A word this code does not recognise forms a constraint of one token.
    int end = at + 1;
    if (isWord(at, "PRIMARY") || isWord(at, "UNIQUE")) {
        const bool primary = isWord(at, "PRIMARY");
        constraint.part = primary ? Part::PrimaryKey : Part::Unique;
        const int group = primary ? skipWord(at + 1, "KEY") : at + 1;
        constraint.columns = groupColumns(group);
        // Example "UNIQUE (a, b) ON CONFLICT REPLACE": the columns are a and b, and the constraint
        // ends after REPLACE.
        end = skipConflict(skipGroup(group));
    } else if (isWord(at, "CHECK") || isWord(at, "FOREIGN")) {
        constraint.part = isWord(at, "CHECK") ? Part::Check : Part::ForeignKey;
        end = constraintTail(constraint.part, at);
    }
    constraint.last = qBound(iPos, end - 1, iLast);
    return constraint;
}

// The position after a constraint whose leading word stands at iPos.
int TSqlSqliteText::constraintTail(Part iPart, int iPos) const
{
    switch (iPart) {
    case Part::PrimaryKey: {
        // PRIMARY KEY, then optional ASC or DESC, a conflict clause and AUTOINCREMENT, in that
        // order.
        const int order = skipWord(skipWord(skipWord(iPos + 1, "KEY"), "ASC"), "DESC");
        return skipWord(skipConflict(order), "AUTOINCREMENT");
    }
    case Part::Unique:
    case Part::Null:
        return skipConflict(iPos + 1);
    case Part::NotNull:
        return skipConflict(iPos + 2);
    case Part::Check:
        return skipConflict(skipGroup(iPos + 1));
    case Part::Default: {
        // A signed value such as DEFAULT -1 takes three tokens; a parenthesized expression runs to
        // its ")"; a string or number is one token.
        const int value = isSymbol(iPos + 1, '+') || isSymbol(iPos + 1, '-') ? iPos + 2 : iPos + 1;
        return isSymbol(value, '(') ? groupEnd(value) + 1 : value + 1;
    }
    case Part::Collate:
        // COLLATE and its collation name.
        return iPos + 2;
    case Part::References:
        return skipForeign(iPos);
    case Part::Generated: {
        // Both GENERATED ALWAYS AS (...) and the short AS (...) reach the group, which may be
        // followed by STORED or VIRTUAL.
        const int group = skipWord(skipWord(skipWord(iPos, "GENERATED"), "ALWAYS"), "AS");
        return skipWord(skipWord(skipGroup(group), "STORED"), "VIRTUAL");
    }
    case Part::ForeignKey: {
        const int after = skipGroup(skipWord(iPos + 1, "KEY"));
        return isWord(after, "REFERENCES") ? skipForeign(after) : after;
    }
    case Part::Other:
        break;
    }
    // Anything else is one token, or a whole group when it starts with "(".
    return isSymbol(iPos, '(') ? groupEnd(iPos) + 1 : iPos + 1;
}

// REFERENCES at iPos: the table, its columns, then its actions and deferral in any order.
int TSqlSqliteText::skipForeign(int iPos) const
{
    // iPos + 1 is the parent table and iPos + 2 its optional column group.
    int pos = skipGroup(iPos + 2);
    for (;;) {
        if (isWord(pos, "ON")) {
            // SET NULL, SET DEFAULT and NO ACTION are two words, so those clauses take four
            // tokens; CASCADE and RESTRICT take three.
            pos += isWord(pos + 2, "SET") || isWord(pos + 2, "NO") ? 4 : 3;
        } else if (isWord(pos, "MATCH")) {
            pos += 2;
        } else if (isWord(pos, "NOT") && isWord(pos + 1, "DEFERRABLE")) {
            // NOT steps to DEFERRABLE, which the next round takes.
            ++pos;
        } else if (isWord(pos, "DEFERRABLE")) {
            // DEFERRABLE INITIALLY DEFERRED or IMMEDIATE takes three tokens.
            pos += isWord(pos + 1, "INITIALLY") ? 3 : 1;
        } else {
            return pos;
        }
    }
}

int TSqlSqliteText::skipConflict(int iPos) const
{
    // ON CONFLICT and its resolution word.
    return isWord(iPos, "ON") && isWord(iPos + 1, "CONFLICT") ? iPos + 3 : iPos;
}

int TSqlSqliteText::skipGroup(int iPos) const { return isSymbol(iPos, '(') ? groupEnd(iPos) + 1 : iPos; }

int TSqlSqliteText::skipWord(int iPos, const char *iWord) const { return isWord(iPos, iWord) ? iPos + 1 : iPos; }

// The ")" that closes the "(" at iPos; past the end when nothing closes it.
int TSqlSqliteText::groupEnd(int iPos) const
{
    // iPos is expected on "("; depth counts nesting, so in "( a ( b ) )" the last ")" is returned.
    int depth = 0;
    for (int pos = iPos; pos < mSignificant.size(); ++pos) {
        if (isSymbol(pos, '(')) {
            ++depth;
        } else if (isSymbol(pos, ')') && --depth == 0) {
            return pos;
        }
    }
    return mSignificant.size();
}

// The leading name of each column of a key's "(...)".
QStringList TSqlSqliteText::groupColumns(int iPos) const
{
    // Only the first token of each comma-separated entry is taken, so "a COLLATE NOCASE DESC"
    // yields a; an entry that begins with a group yields nothing.
    QStringList columns;
    if (!isSymbol(iPos, '(')) {
        return columns;
    }
    const int end = groupEnd(iPos);
    bool leading = true;
    for (int pos = iPos + 1; pos < end; ++pos) {
        if (isSymbol(pos, '(')) {
            pos = groupEnd(pos);
        } else if (isSymbol(pos, ',')) {
            leading = true;
            continue;
        } else if (leading) {
            columns.append(unquote(tokenText(pos)));
        }
        leading = false;
    }
    return columns;
}

bool TSqlSqliteText::isWord(int iPos, const char *iWord) const
{
    // Positions outside the list answer false, so callers probe pos + 1 or pos + 2 without range
    // checks. Only word tokens match, without case.
    return iPos >= 0 && iPos < mSignificant.size() && mTokens.at(mSignificant.at(iPos)).kind == Kind::Word
           && tokenText(iPos).compare(QLatin1String(iWord), Qt::CaseInsensitive) == 0;
}

bool TSqlSqliteText::isSymbol(int iPos, char iSymbol) const
{
    // Symbols are one character, so comparing the first character is enough.
    return iPos >= 0 && iPos < mSignificant.size() && mTokens.at(mSignificant.at(iPos)).kind == Kind::Symbol
           && mText.at(tokenStart(iPos)) == QLatin1Char(iSymbol);
}

bool TSqlSqliteText::startsConstraint(int iPos) const
{
    // The words that end a column's type; AS is here for the short generated-column form.
    static const char *const words[] = {"CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
                                        "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS"};
    return std::any_of(std::begin(words), std::end(words), [&](const char *iWord) { return isWord(iPos, iWord); });
}

QString TSqlSqliteText::tokenText(int iPos) const
{
    // iPos must be a valid significant position; nothing checks it.
    const Token &token = mTokens.at(mSignificant.at(iPos));
    return mText.mid(token.start, token.size);
}

int TSqlSqliteText::tokenStart(int iPos) const { return mTokens.at(mSignificant.at(iPos)).start; }

int TSqlSqliteText::tokenEnd(int iPos) const
{
    const Token &token = mTokens.at(mSignificant.at(iPos));
    return token.start + token.size;
}

int TSqlSqliteText::spaceBefore(int iPos) const
{
    const int index = mSignificant.at(iPos);
    // Where the single space token directly before the token starts, so a removal from there takes
    // that blank with it; a comment before the token stops it.
    return index > 0 && mTokens.at(index - 1).kind == Kind::Space ? mTokens.at(index - 1).start : tokenStart(iPos);
}

bool TSqlSqliteText::hasAutoincrement() const
{
    // Only the column list is searched; an invalid text answers false.
    for (int pos = mOpen + 1; mValid && pos < mClose; ++pos) {
        if (isWord(pos, "AUTOINCREMENT")) {
            return true;
        }
    }
    return false;
}

QString TSqlSqliteText::columnCollation(int iItem) const
{
    QString collation;
    for (const Constraint &constraint : mItems.at(iItem).constraints) {
        // The last COLLATE wins; last > first makes sure the name token is inside the constraint.
        // Empty without COLLATE.
        if (constraint.part == Part::Collate && constraint.last > constraint.first) {
            collation = unquote(tokenText(constraint.last));
        }
    }
    return collation;
}

int TSqlSqliteText::column(const QString &iName) const
{
    for (int i = 0; i < mItems.size(); ++i) {
        // Matches without case and skips table-constraint items; -1 when no column has the name.
        if (mItems.at(i).column && mItems.at(i).name.compare(iName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool TSqlSqliteText::expressionsQuote(const QString &iName) const
{
    for (const Item &item : mItems) {
        for (const Constraint &constraint : item.constraints) {
            if (constraint.part != Part::Check && constraint.part != Part::Generated) {
                continue;
            }
            // The expression is in parentheses, after the constraint's own name.
            int pos = constraint.first;
            // The search starts at "(" so that a double-quoted constraint name is not taken for
            // the expression.
            while (pos <= constraint.last && !isSymbol(pos, '(')) {
                ++pos;
            }
            for (; pos <= constraint.last; ++pos) {
                if (mTokens.at(mSignificant.at(pos)).kind == Kind::Quoted && isDoubleQuoted(tokenText(pos), iName)) {
                    return true;
                }
            }
        }
    }
    return false;
}

QVector<TSqlSqliteText::Key> TSqlSqliteText::keys() const
{
    QVector<Key> keys;
    for (int i = 0; i < mItems.size(); ++i) {
        const Item &item = mItems.at(i);
        for (int j = 0; j < item.constraints.size(); ++j) {
            const Constraint &constraint = item.constraints.at(j);
            if (constraint.part == Part::PrimaryKey || constraint.part == Part::Unique) {
                // One key per PRIMARY KEY or UNIQUE, with its item and constraint indexes; a
                // column constraint names its own column, a table constraint its group columns.
                keys.append(Key {i, j, constraint.part == Part::PrimaryKey,
                                 item.column ? QStringList {item.name} : constraint.columns});
            }
        }
    }
    return keys;
}

int TSqlSqliteText::findPart(int iItem, Part iPart) const
{
    const QVector<Constraint> &constraints = mItems.at(iItem).constraints;
    for (int i = 0; i < constraints.size(); ++i) {
        // The first constraint of that part, or -1.
        if (constraints.at(i).part == iPart) {
            return i;
        }
    }
    return -1;
}

void TSqlSqliteText::setColumnType(int iItem, const QString &iType)
{
    const Item &item = mItems.at(iItem);
    if (item.typeFirst < 0) {
        if (!iType.isEmpty()) {
            // A column without a type gets one after its name; an empty type changes nothing.
            replace(tokenEnd(item.first), tokenEnd(item.first), QLatin1Char(' ') + iType);
        }
        return;
    }
    // Removing the type also takes the blank before it: "a INTEGER NOT NULL" becomes "a NOT NULL".
    const int from = iType.isEmpty() ? spaceBefore(item.typeFirst) : tokenStart(item.typeFirst);
    replace(from, tokenEnd(item.typeLast), iType);
}

void TSqlSqliteText::setColumnNotNull(int iItem, bool iNotNull)
{
    const Part unwanted = iNotNull ? Part::Null : Part::NotNull;
    // Each removal re-parses the text, so the next unwanted constraint is looked up again rather
    // than taken from an old index.
    for (int found = findPart(iItem, unwanted); found >= 0; found = findPart(iItem, unwanted)) {
        removeConstraint(iItem, found);
    }
    if (iNotNull && findPart(iItem, Part::NotNull) < 0) {
        const Item &item = mItems.at(iItem);
        const int at = tokenEnd(item.typeFirst >= 0 ? item.typeLast : item.first);
        // Example: "a INT NULL" with iNotNull true loses " NULL" and gains " NOT NULL" after INT;
        // with false, NOT NULL is removed and nothing is added.
        replace(at, at, QStringLiteral(" NOT NULL"));
    }
}

void TSqlSqliteText::removeConstraint(int iItem, int iConstraint)
{
    const Item &item = mItems.at(iItem);
    if (!item.column && item.constraints.size() == 1) {
        // A table-constraint item holding only this constraint goes whole, with the comma before
        // it, so no empty item is left.
        replace(isSymbol(item.first - 1, ',') ? tokenStart(item.first - 1) : tokenStart(item.first),
                tokenEnd(item.last), QString());
        return;
    }
    const Constraint &constraint = item.constraints.at(iConstraint);
    replace(spaceBefore(constraint.first), tokenEnd(constraint.last), QString());
}

void TSqlSqliteText::removeColumn(int iItem)
{
    const Item &item = mItems.at(iItem);
    // With a comma before it, the item goes with that comma.
    if (isSymbol(item.first - 1, ',')) {
        replace(tokenStart(item.first - 1), tokenEnd(item.last), QString());
        return;
    }
    // With no comma on either side the item is the only one, and the text is left as it is.
    if (!isSymbol(item.last + 1, ',')) {
        return;
    }
    // The first item: its comma and the blanks after it go, a comment on
    // the next item stays.
    const int comma = mSignificant.at(item.last + 1);
    const bool blank = comma + 1 < mTokens.size() && mTokens.at(comma + 1).kind == Kind::Space;
    // Example: removing a from "(a INT, b INT)" takes "a INT, " and leaves "(b INT)".
    replace(tokenStart(item.first),
            blank ? mTokens.at(comma + 1).start + mTokens.at(comma + 1).size : tokenEnd(item.last + 1), QString());
}

void TSqlSqliteText::addColumn(const QString &iDefinition)
{
    if (!mValid) {
        return;
    }
    int at = mClose;
    for (const Item &item : qAsConst(mItems)) {
        if (!item.column) {
            // New columns go before the comma of the first table constraint, keeping columns ahead
            // of table constraints: adding "b INT" to "(a, PRIMARY KEY(a))" gives "(a, b INT,
            // PRIMARY KEY(a))". With none, they go before ")".
            at = item.first - 1;
            break;
        }
    }
    const int start = tokenStart(at);
    replace(start, start, QStringLiteral(", ") + iDefinition);
}

void TSqlSqliteText::addTableConstraint(const QString &iClause)
{
    if (!mValid) {
        return;
    }
    // Table constraints are appended just before the closing parenthesis.
    const int start = tokenStart(mClose);
    replace(start, start, QStringLiteral(", ") + iClause);
}

bool TSqlSqliteText::endsLineComment(int iAt) const
{
    // Whether a "--" comment ends exactly at character iAt, which is just before its newline or at
    // the end of the text.
    return std::any_of(mTokens.cbegin(), mTokens.cend(), [&](const Token &iToken) {
        return iToken.kind == Kind::Comment && iToken.start + iToken.size == iAt
               && mText.at(iToken.start) == QLatin1Char('-');
    });
}

void TSqlSqliteText::replace(int iFrom, int iTo, const QString &iText)
{
    // A "--" comment runs to the end of its line: whatever an edit joins
    // onto that line would become part of it.
    const bool joins = endsLineComment(iFrom) && !iText.startsWith(QLatin1Char('\n'))
                       && (!iText.isEmpty() || iTo >= mText.size() || mText.at(iTo) != QLatin1Char('\n'));
    mText.replace(iFrom, iTo - iFrom, joins ? QLatin1Char('\n') + iText : iText);
    // Parsing again keeps positions and items in step with the new text.
    parse();
}
