#ifndef TSQLSQLITETEXT_P_H
#define TSQLSQLITETEXT_P_H

#include <QString>
#include <QStringList>
#include <QVector>

/*
 * The text of an SQLite CREATE TABLE statement as SQLite reads it: comments,
 * quoted names, strings and nested parentheses are taken for what they are.
 * It finds the column definitions, their type and constraints, the table
 * constraints and the table options, and edits the text in place, so that
 * whatever an edit does not touch stays exactly as written.
 */
class TSqlSqliteText
{
public:
    struct Token
    {
        enum class Kind { Space, Comment, String, Quoted, Word, Symbol };
        Kind kind;
        int start;
        int size;
    };

    // What a constraint of a column or of the table is.
    enum class Part {
        PrimaryKey,
        Unique,
        NotNull,
        Null,
        Check,
        Default,
        Collate,
        References,
        Generated,
        ForeignKey,
        Other
    };

    // Token positions below count the significant tokens only (no space, no comment).
    struct Constraint
    {
        Part part = Part::Other;
        int first = 0;
        int last = 0;
        QStringList columns; // a table key's columns
    };

    // One definition between the parentheses: a column or a table constraint.
    struct Item
    {
        bool column = false;
        QString name; // a column's name, unquoted
        int first = 0;
        int last = 0;
        int typeFirst = -1; // the column's type, -1 when it has none
        int typeLast = -1;
        QVector<Constraint> constraints;
    };

    // A PRIMARY KEY or UNIQUE that the text declares.
    struct Key
    {
        int item;
        int constraint;
        bool primary;
        QStringList columns;
    };

    static QVector<Token> tokenize(const QString &iText);
    // iText with every name between double quotes that reads as iName
    // written between backticks, which SQLite never reads as a text; empty
    // when it holds none.
    static QString backticked(const QString &iText, const QString &iName);
    // Whether iName stands between double quotes from the first "(" on: in
    // an index, among the columns and in the condition.
    static bool quotesInGroups(const QString &iText, const QString &iName);
    // A name as SQLite reads it: quotes of any of its kinds taken off.
    static QString unquote(const QString &iToken);

    explicit TSqlSqliteText(const QString &iCreateSql = QString());

    // Whether the text is an ordinary CREATE TABLE with a column list.
    bool isValid() const { return mValid; }
    const QString &text() const { return mText; }
    bool withoutRowid() const { return mWithoutRowid; }
    bool hasAutoincrement() const;
    const QVector<Item> &items() const { return mItems; }
    // The item of a column, names compared as SQLite does; -1 when none.
    int column(const QString &iName) const;
    // The collation a column declares, without quotes (the last one where
    // it declares several, as SQLite takes it); empty when it declares none.
    QString columnCollation(int iItem) const;
    // Whether a CHECK or a generated column names iName between double quotes.
    bool expressionsQuote(const QString &iName) const;
    QVector<Key> keys() const;

    // Edits. Each keeps every character it does not replace.
    void setColumnType(int iItem, const QString &iType);
    void setColumnNotNull(int iItem, bool iNotNull);
    // A table constraint that stands alone goes with its item and comma.
    void removeConstraint(int iItem, int iConstraint);
    // A column with its comma; nothing when it is the only item.
    void removeColumn(int iItem);
    // After the last column, as SQLite's ADD COLUMN writes it.
    void addColumn(const QString &iDefinition);
    void addTableConstraint(const QString &iClause);

private:
    void parse();
    bool parseList();
    Item parseItem(int iFirst, int iLast) const;
    void parseColumn(Item &ioItem) const;
    Constraint columnConstraint(int iPos, int iLast) const;
    Constraint tableConstraint(int iPos, int iLast) const;
    int constraintTail(Part iPart, int iPos) const;
    int skipForeign(int iPos) const;
    int findPart(int iItem, Part iPart) const;
    int skipConflict(int iPos) const;
    int skipGroup(int iPos) const;
    int skipWord(int iPos, const char *iWord) const;
    int groupEnd(int iPos) const;
    QStringList groupColumns(int iPos) const;

    bool isWord(int iPos, const char *iWord) const;
    bool isSymbol(int iPos, char iSymbol) const;
    bool startsConstraint(int iPos) const;
    QString tokenText(int iPos) const;
    int tokenStart(int iPos) const;
    int tokenEnd(int iPos) const;
    // Where a removal starts: before the blanks that lead to the token.
    int spaceBefore(int iPos) const;
    // Whether a "--" comment ends right at the text position iAt.
    bool endsLineComment(int iAt) const;
    void replace(int iFrom, int iTo, const QString &iText);

    QString mText;
    QVector<Token> mTokens;
    QVector<int> mSignificant; // indexes into mTokens
    QVector<Item> mItems;
    int mOpen = -1;
    int mClose = -1;
    bool mValid = false;
    bool mWithoutRowid = false;
};

#endif // TSQLSQLITETEXT_P_H
