/*
 * Decides whether a text is a column type that a given TSqlTypeGrammar allows. accepts first
 * splits the text into tokens through typeTokens and nextToken, refusing any character that cannot
 * belong to a type, such as ';', '=' or "--". TypeReader then walks the tokens once: a name that
 * may be dotted, at most one parenthesised group, then charset or collate clauses, further name
 * words, and finally array suffixes. The grammar's fields steer each step: nameQuotes chooses
 * which characters open a quoted name, words and anyWord decide which words may continue a name,
 * keywords and startsClause bar the words that begin a clause, and charsetClauses and arrays
 * switch those suffixes on.
 */
#include "tsqltypegrammar_p.h"

#include <QVector>

namespace {

// Only words and numbers carry text. Quoted names, strings and marks keep an empty text, because
// the reader tests only their kind.
struct TypeToken
{
    enum Kind { Word, Name, String, Number, Open, Close, Comma, Dot, Sign, Star, OpenBracket, CloseBracket };
    Kind kind;
    QString text; // a word upper-cased
};

// Past the closing quote of the quoted text at iPos; -1 when it has none or
// holds a backslash, which the servers read apart (an escape or a character).
int quotedEnd(const QString &iText, int iPos)
{
    // A doubled quote stands for the quote character itself, so 'it''s' ends just past its last
    // quote. A text with no closing quote returns -1.
    const QChar quote = iText.at(iPos);
    for (int i = iPos + 1; i < iText.size(); ++i) {
        const QChar c = iText.at(i);
        if (c == QLatin1Char('\\') || c.isNull()) {
            return -1;
        }
        if (c == quote) {
            if (i + 1 < iText.size() && iText.at(i + 1) == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return -1;
}

bool isWordChar(QChar iChar)
{
    // '$' counts as part of a word, and so does a digit at any position.
    return iChar.isLetterOrNumber() || iChar == QLatin1Char('_') || iChar == QLatin1Char('$');
}

// The one-character tokens; false for any other character.
bool punctuation(QChar iChar, TypeToken::Kind *oKind)
{
    // marks and kinds are parallel: a mark's index in marks selects its kind, so the two must keep
    // the same order.
    static const QString marks = QStringLiteral("(),.*[]");
    static const TypeToken::Kind kinds[]
            = {TypeToken::Open, TypeToken::Close,       TypeToken::Comma,       TypeToken::Dot,
               TypeToken::Star, TypeToken::OpenBracket, TypeToken::CloseBracket};
    const int at = marks.indexOf(iChar);
    if (at < 0) {
        return false;
    }
    *oKind = kinds[at];
    return true;
}

// The token at iPos and where it ends; an end of -1 for text that is no
// token of a type (a comment, a statement end, an operator...).
int nextToken(const QString &iText, int iPos, const QString &iNameQuotes, QVector<TypeToken> &ioTokens)
{
    const QChar c = iText.at(iPos);
    TypeToken::Kind kind = TypeToken::Word;
    // Checked first, so that a quote character is never read as a mark. A quoted token whose end
    // is -1 makes the caller fail.
    if (c == QLatin1Char('\'') || iNameQuotes.contains(c)) {
        const int end = quotedEnd(iText, iPos);
        ioTokens.append(TypeToken {c == QLatin1Char('\'') ? TypeToken::String : TypeToken::Name, QString()});
        return end;
    }
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        // A signed number, never "--".
        ioTokens.append(TypeToken {TypeToken::Sign, QString()});
        // "+5" gives a Sign followed by a Number. A sign before anything but a digit, "--"
        // included, returns -1, and the whole text is refused.
        return iPos + 1 < iText.size() && iText.at(iPos + 1).isDigit() ? iPos + 1 : -1;
    }
    if (punctuation(c, &kind)) {
        ioTokens.append(TypeToken {kind, QString()});
        return iPos + 1;
    }
    if (!isWordChar(c)) {
        return -1;
    }
    int end = iPos;
    while (end < iText.size() && isWordChar(iText.at(end))) {
        ++end;
    }
    const QString text = iText.mid(iPos, end - iPos);
    // A run counts as a number only when every character is a digit, so "10ABC" is a Word.
    bool number = true;
    for (const QChar d : text) {
        number = number && d.isDigit();
    }
    // Upper-casing lets every keyword list be compared in upper case.
    ioTokens.append(TypeToken {number ? TypeToken::Number : TypeToken::Word, text.toUpper()});
    return end;
}

bool typeTokens(const QString &iText, const QString &iNameQuotes, QVector<TypeToken> *oTokens)
{
    int i = 0;
    while (i < iText.size()) {
        // White space produces no token, so "NUMERIC ( 10 )" reads the same as "NUMERIC(10)".
        if (iText.at(i).isSpace()) {
            ++i;
            continue;
        }
        i = nextToken(iText, i, iNameQuotes, *oTokens);
        if (i < 0) {
            return false;
        }
    }
    return true;
}

// Words that start a clause of a column definition, not a type: a type
// name may be any identifier (a type of the user's own), but none of these.
bool startsClause(const QString &iWord)
{
    // Built once; tokens are compared against it already upper-cased.
    static const QStringList words
            = QStringLiteral("NOT NULL DEFAULT PRIMARY UNIQUE CHECK REFERENCES FOREIGN KEY INDEX CONSTRAINT COLLATE "
                             "CHARSET GENERATED AS USING ON FIRST AFTER COMMENT AUTO_INCREMENT AUTOINCREMENT "
                             "IDENTITY WITH WITHOUT ARRAY VISIBLE INVISIBLE")
                      .split(QLatin1Char(' '));
    return words.contains(iWord);
}

class TypeReader
{
public:
    // Holds references to the grammar and the tokens, so it must not outlive them; accepts builds
    // and uses it within one expression.
    TypeReader(const TSqlTypeGrammar &iGrammar, const QVector<TypeToken> &iTokens)
        : grammar(iGrammar)
        , tokens(iTokens)
    {}

    bool read()
    {
        if (!readName()) {
            return false;
        }
        // Only one group is allowed, so "NUMERIC(10)(2)" is refused.
        bool grouped = false;
        while (pos < tokens.size()) {
            const TypeToken &token = tokens.at(pos);
            if (token.kind == TypeToken::Open) {
                if (grouped || !readGroup()) {
                    return false;
                }
                grouped = true;
            } else if (grammar.arrays && (token.kind == TypeToken::OpenBracket || isWord(pos, "ARRAY"))) {
                return readArrays();
            } else if (const int keyword = charsetKeyword()) {
                pos += keyword;
                // The charset or collation is a single token: a word, a quoted name or a string.
                if (!takeKind({TypeToken::Word, TypeToken::Name, TypeToken::String})) {
                    return false;
                }
            } else if (token.kind == TypeToken::Word && continuesName(token.text)) {
                ++pos;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    bool continuesName(const QString &iWord) const
    {
        // Words listed in the grammar always continue a name; with anyWord, any other word does
        // too unless it is a grammar keyword or starts a clause.
        return grammar.words.contains(iWord)
               || (grammar.anyWord && !grammar.keywords.contains(iWord) && !startsClause(iWord));
    }

    bool isWord(int iAt, const char *iWord) const
    {
        return iAt < tokens.size() && tokens.at(iAt).kind == TypeToken::Word
               && tokens.at(iAt).text == QLatin1String(iWord);
    }

    bool isKind(int iAt, TypeToken::Kind iKind) const { return iAt < tokens.size() && tokens.at(iAt).kind == iKind; }

    // The first kind that matches consumes one token; when none matches, pos stays where it was.
    bool takeKind(std::initializer_list<TypeToken::Kind> iKinds)
    {
        for (const TypeToken::Kind kind : iKinds) {
            if (isKind(pos, kind)) {
                ++pos;
                return true;
            }
        }
        return false;
    }

    // The tokens of CHARACTER SET, CHARSET or COLLATE at the position; 0 for none.
    int charsetKeyword() const
    {
        if (!grammar.charsetClauses) {
            return 0;
        }
        if (isWord(pos, "CHARACTER") && isWord(pos + 1, "SET")) {
            return 2;
        }
        return isWord(pos, "CHARSET") || isWord(pos, "COLLATE") ? 1 : 0;
    }

    bool readName()
    {
        // Only a bare first word is checked against the clause starters and keywords, so a quoted
        // name passes, and so do the parts after a dot, as in "schema.type".
        if (isKind(pos, TypeToken::Word)
            && (startsClause(tokens.at(pos).text) || grammar.keywords.contains(tokens.at(pos).text))) {
            return false;
        }
        if (!takeKind({TypeToken::Word, TypeToken::Name})) {
            return false;
        }
        while (isKind(pos, TypeToken::Dot)) {
            ++pos;
            if (!takeKind({TypeToken::Word, TypeToken::Name})) {
                return false;
            }
        }
        return true;
    }

    bool readGroup()
    {
        // Steps past "(". An empty "()" is refused, because readItem does not take a Close.
        ++pos;
        for (;;) {
            if (!readItem()) {
                return false;
            }
            if (takeKind({TypeToken::Close})) {
                return true;
            }
            if (!takeKind({TypeToken::Comma})) {
                return false;
            }
        }
    }

    bool readItem()
    {
        // An item is a string, "*", a word such as MAX, or a number with an optional sign and an
        // optional unit word, for example "(-5)" or "(10 CHAR)".
        if (takeKind({TypeToken::String, TypeToken::Star, TypeToken::Word})) {
            return true;
        }
        takeKind({TypeToken::Sign});
        if (!takeKind({TypeToken::Number})) {
            return false;
        }
        takeKind({TypeToken::Word}); // a unit: "10 BYTE", "10 CHAR"
        return true;
    }

    // "[n]" and ARRAY, ARRAY[n]: nothing follows them but more of them.
    bool readArrays()
    {
        while (pos < tokens.size()) {
            // Accepts "INT[]", "INT[3][4]", "INT ARRAY" and "INT ARRAY[5]". A bare ARRAY is
            // skipped, so the next token must be another ARRAY or a "[".
            if (isWord(pos, "ARRAY")) {
                ++pos;
                if (!isKind(pos, TypeToken::OpenBracket)) {
                    continue;
                }
            }
            if (!takeKind({TypeToken::OpenBracket})) {
                return false;
            }
            takeKind({TypeToken::Number});
            if (!takeKind({TypeToken::CloseBracket})) {
                return false;
            }
        }
        return true;
    }

    const TSqlTypeGrammar &grammar;
    const QVector<TypeToken> &tokens;
    int pos = 0;
};

} // namespace

bool TSqlTypeGrammar::accepts(const QString &iType) const
{
    QVector<TypeToken> tokens;
    // An empty or all-blank text yields no tokens and is refused.
    if (!typeTokens(iType, nameQuotes, &tokens) || tokens.isEmpty()) {
        return false;
    }
    return TypeReader(*this, tokens).read();
}
