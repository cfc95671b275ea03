#ifndef TSQLDIALECT_P_H
#define TSQLDIALECT_P_H

#include "tsqltypegrammar_p.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <vector>

class QSqlDatabase;
class QSqlError;
class TSqlQueryV2;

// A place where a statement writes a name as it stands, without quotes of its own.
enum class TSqlNameUse {
    Table,      // a table or a sequence, optionally after one schema
    Column,     // a column, optionally after its table and that table's schema
    SelectItem, // a column of a select list, or "*" alone or after a table
    GroupTerm,  // a column, or a position in the select list
    OrderTerm,  // a group term, optionally followed by ASC or DESC and NULLS FIRST or LAST
    Catalog,    // a table name that the driver puts into a literal of its own catalogue query
};

// What a schema operation does with the table a name stands for, which
// decides where the name is looked for.
enum class TSqlTableUse {
    Existing, // reads or changes a table: the one the server reads under the name
    Create,   // makes a table: where the server makes it
    RenameTo, // the new name of a renamed table, which stays where it is
    Columns,  // reads the columns of what the server reads under the name, a view too
};

// A name that a statement will write as it stands, and what it is called in a refusal.
struct TSqlBareName
{
    QString name;
    TSqlNameUse use;
    QString role;
};

// How a select item reads, for counting the rows of its select.
struct TSqlSelectItem
{
    QString expression;     // the item without its alias
    QString alias;          // without quotes; empty when the item has none
    bool aggregate = false; // calls an aggregate function
    bool star = false;      // "*" or "table.*"
};

// One field map of a table structure, as the schema operations read it.
struct TSqlFieldDef
{
    explicit TSqlFieldDef(const QVariant &iField);
    bool isEmpty() const { return name.isEmpty() || type.isEmpty(); }
    // Whether both ask for the same column type: the same portable word and
    // length, or the same declared type text, compared without regard to
    // letter case and blanks outside its quoted values.
    bool sameType(const TSqlFieldDef &iOther) const;
    // Whether both describe the same column: type, length and NOT NULL flag.
    bool sameColumn(const TSqlFieldDef &iOther) const { return sameType(iOther) && notNull == iOther.notNull; }

    QString name;
    QString type;       // upper-cased
    QString storedType; // as the map holds it
    int length = 0;
    bool notNull = false;
    bool portable = false; // type is one of the eight portable words
};

// The statements of one schema change and the way they have to run.
struct TSqlStatementBatch
{
    enum class Run {
        Single,     // the first statement, through execSql
        List,       // one at a time through execSql in one transaction level, rolled back at the first failure
        DirectList, // the same on one plain query: the driver takes no joined statements
    };

    QStringList statements;
    Run run = Run::Single;
    // Set: nothing runs and the operation fails with this error, of refusalType.
    QString refusal;
    QString refusalType = QStringLiteral("Field error");
    // Lines for the log once the statements have run.
    QStringList notes;
};

// What a migration in place changes, as the executor finds it: the dialect
// writes the statements.
struct TSqlMigration
{
    // A column whose wanted definition differs from the current one.
    struct Alter
    {
        TSqlFieldDef wanted;
        TSqlFieldDef current;
        QStringList statements; // the dialect's migrateAlterStatements
    };
    // A unique key to add, under the name it keeps when it has one.
    struct Key
    {
        QString name;
        QString quotedColumns;
    };

    bool isEmpty() const { return alters.empty() && adds.empty() && keyDrops.isEmpty() && keyAdds.empty(); }

    QString table;
    bool oldServer = false;
    std::vector<Alter> alters;      // in wanted-field order
    std::vector<TSqlFieldDef> adds; // in wanted-field order
    QStringList keyDrops;           // unique keys by name, in the order they are dropped
    std::vector<Key> keyAdds;       // in wanted-index order
};

// One change of an existing table, for a database that applies it itself
// (see TSqlDialect::changeTable).
struct TSqlTableChange
{
    enum class Kind { AddColumn, AlterColumn, DropColumn, Migrate };
    Kind kind = Kind::Migrate;
    QVariantMap field;  // AddColumn, AlterColumn: the column's field map
    QString column;     // DropColumn
    QVariantMap wanted; // Migrate: the table structure wanted
    // Opens the transaction level the change runs in: the outermost one by
    // iBeginSql, whose failure fails the call; inside a caller's
    // transaction a nested one.
    std::function<bool(const QString &iBeginSql)> begin;
};

// What a table creation gathers while the dialect walks the keys and columns.
struct TSqlCreatePlan
{
    QString table; // as given
    bool oldServer = false;

    QStringList keyClauses;    // inside the table statement
    QStringList keyStatements; // after it
    QString primaryColumn;     // a single key column that carries the key in its definition
    bool primarySeen = false;
    QStringList definitions;
    QStringList statements;        // before the table statement
    QStringList serialColumns;     // numbered by statements after the table
    QList<TSqlBareName> bareNames; // checked before anything runs
};

/*
 * The questions that a database answers in its own way: type words,
 * constraints, catalog queries and how their rows read, whether a table is
 * altered in place or rebuilt, quoting and the connection probe. One object
 * per database, chosen once from the connection's driver name; the executor
 * keeps the order of the statements and the transactions around them.
 */
class TSqlDialect
{
public:
    // Where a column type is written: adding and altering spell a few words
    // differently from creating, and the migration differently again.
    enum class TypeUse { Create, AddField, AlterField, MigrateAlter, MigrateAdd };

    virtual ~TSqlDialect();

    // The dialect of a Qt driver name; nullptr for a driver none of them knows.
    static const TSqlDialect *forDriver(const QString &iDriverName);
    // The dialect under which statements write literals for a database type:
    // a driver name, or the type of a session mode (see sessionLiteralType).
    static const TSqlDialect *forLiteralType(const QString &iType);
    // The driver a connection or a statement is for when none is named.
    static QString defaultDriverName();

    virtual QString driverName() const = 0;

    // Connection and quoting.

    // The statement that tells whether an open connection still answers;
    // empty when there is nothing to ask.
    virtual QString probeSql() const = 0;
    virtual QString identifierQuote() const;
    // A name prepared to sit between identifier quotes, quote characters doubled.
    QString escapeName(const QString &iName) const;
    QString quoteName(const QString &iName) const;
    // The same with the quote given, for callers that have no dialect.
    static QString escapeName(const QString &iName, const QString &iQuote);
    static QString quoteName(const QString &iName, const QString &iQuote);
    // A table name for a schema statement: "schema.table" written with plain
    // parts names the same table as a row statement does, so each part is
    // quoted on its own; any other name is quoted whole, as quoteName() does.
    QString quoteTableName(const QString &iName) const;
    static QString quoteTableName(const QString &iName, const QString &iQuote);
    // The parts of a name written as quoted identifiers joined by dots
    // ("schema"."table"), without their quotes; empty for any other name.
    // Such a name is written as it is: each part names one thing.
    static QStringList quotedParts(const QString &iName, const QString &iQuote);
    // The name a schema operation writes for the table iName stands for,
    // found once so that every statement of the operation names that table:
    // the table the server reads under the name, as quoted parts where
    // another table of the name could stand in the way (a schema ahead on
    // the search path, an attached database); on a server whose table list
    // gives names that a dot alone cannot split ("Other Schema.My Table"),
    // the table that exists under one reading. Empty with oRefusal set where
    // the name reads as more than one table, or where what the server reads
    // under it is no table (a view, a sequence ahead of a table on the
    // search path), which the call then does not reach past; for Columns
    // such a name stays as it is. By default the name itself.
    virtual QString tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                                   QString *oRefusal) const;
    // SQL that yields a row when a name of tableReference()'s quoted form
    // names a table; empty for any other name.
    virtual QString referenceExistsSql(const QString &iName) const;
    // SQL that yields a row when the qualified table iSchema.iTable exists, for
    // servers whose table list leaves out other schemas; empty when the table
    // list already names them.
    virtual QString qualifiedTableSql(const QString &iSchema, const QString &iTable) const;
    // Whether iName may stand as it is where a statement writes it without
    // quotes: plain identifiers (a letter or "_", then letters, digits, "_"
    // or "$") or identifiers between this dialect's quotes (the quote doubled
    // inside), joined by dots as far as the place allows. Every name that
    // goes bare into a statement passes here first. Such places are checked
    // rather than quoted, as quotes would change how PostgreSQL folds the
    // case of a plain name.
    //
    // Select items, group and order terms also take calls of the functions
    // of reportFunctions() on such names, numbers, string literals and the
    // words of valueWords(), DISTINCT inside an aggregate, and a select item
    // "AS" an alias. Read as
    // tokens, nothing else passes: no subquery, UNION, FROM, INTO, ";",
    // comment, other function or unbalanced quote or parenthesis.
    //
    // A bare word that the server reads as a value is no name: a literal, a
    // niladic function or a keyword of valueWords(), and on MySQL a number
    // written like a name (0x1F, 0b101, 1e5). Between quotes it is a name.
    // In a name's place it would make a condition hold for every row or none.
    bool acceptsName(const QString &iName, TSqlNameUse iUse) const;
    // iQuotes: the quotes a name may stand between, the dialect's own first
    // (see nameQuotes); a backtick first reads names as MySQL does.
    static bool acceptsName(const QString &iName, TSqlNameUse iUse, const QString &iQuotes,
                            const QStringList &iValueWords = standardValueWords());
    // The identifier quotes that names may stand between, the dialect's own
    // first; "[" stands for a name between "[" and "]".
    virtual QString nameQuotes() const;
    // The bare words, upper case, that the server reads as values: the
    // standard's literals and date functions, and the dialect's own.
    virtual const QStringList &valueWords() const;
    static const QStringList &standardValueWords();
    // The functions that select items, group and order terms may call, upper case.
    static QStringList reportFunctions();
    // Whether literals are written by a mode of the session, which only the
    // server can tell; sessionLiteralType() asks it.
    virtual bool literalsDependOnSession() const;
    virtual QString sessionLiteralType(const QSqlDatabase &iDatabase) const;

    // Connection parameters.

    // Whether the connection goes to a server, with a host and a login.
    virtual bool connectsToServer() const;
    // The database name that the driver is given for a database on a host.
    virtual QString connectionDatabaseName(const QString &iHost, const QString &iName) const;
    // The driver's connect options: the caller's, and what the executor
    // needs of every connection of the dialect.
    virtual QString connectOptions(const QString &iOptions) const;

    // Statement texts.

    // A string literal; by default only single quotes are doubled.
    virtual QString stringLiteral(const QString &iText) const;
    // A name or a report term (a where field, a select item, a group or
    // order term) as an expression writes it; by default as it stands. Table
    // texts and other DDL are not expressions and stay as written.
    virtual QString expressionText(const QString &iText) const;
    // A select item read as tokens of this dialect; an item that does not
    // read as such is its own expression, with no alias.
    TSqlSelectItem readSelectItem(const QString &iItem) const;
    // The first select item after a leading DISTINCT, which makes the whole
    // select distinct; a null string when the item has none.
    static QString withoutDistinct(const QString &iFirstItem);
    // The name a group or order term stands for when it is one identifier,
    // without quotes; empty otherwise.
    QString termName(const QString &iTerm) const;
    // The operator of a LIKE condition, spaces around it.
    virtual QString likeOperator() const;
    // A boolean in a condition, written so that a boolean or integer column
    // reads it as its true or false and a text column as the text a bound
    // boolean stores there: '1' or '0' by default.
    virtual QString booleanLiteral(bool iValue) const;
    // A select with its order clause, limited to iLimit rows after skipping
    // iOffset (either not above 0: no bound).
    virtual QString pagedSelect(const QString &iSelect, const QString &iOrderClause, const QStringList &iOrderTerms,
                                int iLimit, int iOffset) const;
    // The LIMIT and OFFSET form of a paged select.
    static QString limitOffsetSelect(const QString &iSelect, int iLimit, int iOffset);

    // Row writes.

    // A savepoint inside a transaction: setting it, rolling back to it, and
    // releasing it (empty where the server has no such statement).
    enum class SavepointStep { Set, RollBack, Release };
    virtual QString savepointSql(SavepointStep iStep, const QString &iName) const;
    // Whether a statement that failed this way inside a transaction made the
    // server roll the whole transaction back and go on without one, so that
    // later statements would each commit on their own.
    virtual bool endsTransaction(const QSqlError &iError) const;

    // Row reads.

    // Whether the driver hands some text columns over as bytes: MySQL's
    // flags a column of a binary collation (MariaDB's JSON among them) as
    // binary, and Qt's driver then gives a byte array.
    virtual bool handsTextAsBytes() const;

    // Whether a key column takes explicit values without being switched.
    virtual bool takesExplicitKeys() const;
    // The statement that lets explicit values into an identity column or
    // stops it; empty when the database has none.
    virtual QString identityInsertSql(const QString &iTable, const QString &iStatus) const;

    // The statement that reads the server's clock, the date and time or the date alone.
    virtual QString clockSql(bool iDateOnly) const = 0;

    // Column types.

    // The column type written for a portable type word. Words outside the
    // eight stand for themselves, except in a created table of the databases
    // other than PostgreSQL, which write no type for them.
    virtual QString typeText(const QString &iWord, int iLength, bool iOldServer, TypeUse iUse) const = 0;
    // The column type written for a field: typeText() of a portable word;
    // on a database whose structure map carries declared types (see
    // readsDeclaredTypes), any other type as the map holds it.
    QString columnType(const TSqlFieldDef &iField, bool iOldServer, TypeUse iUse) const;
    // Whether the structure map reads every column type as the server
    // declares it, a type outside the portable words included, so that a
    // field handed back as read asks for no change.
    virtual bool readsDeclaredTypes() const;
    // Whether a type text names a type of this database and nothing else,
    // so that it may stand in a column definition as it is (see TSqlTypeGrammar).
    bool acceptsTypeText(const QString &iType) const;
    // The grammar of this database's type texts.
    virtual TSqlTypeGrammar typeGrammar() const;
    // The portable type words, upper case.
    static const QStringList &portableWords();
    // Whether the server has a collation of that name (a name as
    // acceptsName() takes it), which a column then takes as its own where
    // a table is made; by default every name, for a database whose created
    // columns take none.
    virtual bool knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const;
    // Whether an added NOT NULL column without a default gets a value the
    // server makes up (0, '') in the rows a table has, where the other
    // servers refuse it.
    virtual bool fillsNewNotNullColumns() const;
    // Whether the server is of a version that some types are spelt
    // differently for; asking may run a statement.
    virtual bool isOldServer(TSqlQueryV2 &iQuery) const;

    // Table structure.

    // The portable structure of an existing table: its "field" and "index" lists.
    QVariantMap readStructure(TSqlQueryV2 &iQuery, const QString &iTable) const;
    // The field map of one column of an existing table, empty when it has no
    // such column; by default read with the whole structure.
    virtual QVariantMap readField(TSqlQueryV2 &iQuery, const QString &iTable, const QString &iColumn) const;
    // A statement whose rows name every table of the connection in their
    // first value, as QSqlDatabase::tables() names them, for a server whose
    // driver leaves some kinds of table out; empty to ask the driver.
    virtual QString tableListSql() const;
    // The catalog query whose rows name the table's constraints.
    virtual QString constraintSql(const QString &iTable) const;
    // Whether a constraint row names a unique constraint that a migration drops.
    virtual bool isUniqueConstraint(const QVariantMap &iRow) const;
    virtual QString constraintName(const QVariantMap &iRow) const;

    // Creation.

    virtual void addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &iColumns,
                        const QString &iQuotedColumns) const;
    // What follows a column's type in its definition; may replace the type.
    virtual QString columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                                QString *ioType) const;
    virtual TSqlStatementBatch createStatements(const TSqlCreatePlan &iPlan) const;

    // Changes of an existing table.

    // Whether a table changes through changeTable, which rebuilds it where
    // the database's own ALTER TABLE cannot, instead of by statements that
    // alter it in place.
    virtual bool rebuildsTables() const;
    // A statement whose rows name every column of an existing table in
    // their first value, for a database whose driver record leaves some out
    // or cannot read every table name; empty where the record names them all.
    virtual QString columnNamesSql(const QString &iTable) const;
    // Adds, alters or drops a column, or migrates the table, on a database
    // that rebuilds tables. False with the cause in oCause, which stays empty
    // when the executor has recorded a statement's own error.
    virtual bool changeTable(TSqlQueryV2 &iQuery, const QString &iTable, const TSqlTableChange &iChange,
                             QString *oCause) const;
    // iDefinition: the quoted name, the type and the null flag.
    virtual TSqlStatementBatch addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                                   const QString &iDefinition) const;
    // iCurrent: the column as it reads now; empty where it was not read.
    virtual TSqlStatementBatch alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable,
                                                     const TSqlFieldDef &iField, const QString &iType,
                                                     const QVariantMap &iCurrent) const;
    virtual QString renameTableSql(const QString &iFrom, const QString &iTo) const;
    virtual QString dropTableSql(const QString &iTable) const;
    virtual QString dropColumnSql(const QString &iTable, const QString &iColumn) const;

    // Migration in place.

    // The statements that bring the column iCurrent to iWanted; none when it
    // is already as wanted.
    virtual QStringList migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted,
                                               const TSqlFieldDef &iCurrent, bool iOldServer) const;
    virtual QString migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted, bool iOldServer) const;
    virtual QString dropUniqueSql(const QString &iTable, const QString &iName) const;
    // iName: the name a key that is made again keeps; empty for a new key,
    // which the server names.
    virtual QString addUniqueSql(const QString &iTable, const QString &iQuotedColumns,
                                 const QString &iName = QString()) const;
    // Whether a unique key stays in place while a column of it is altered;
    // where it cannot, the key is dropped first and made again under its name.
    virtual bool keepsKeysOfAlteredColumns() const;
    // How the server compares the column names of a key: exactly, as every
    // name written here is quoted, or regardless of letter case.
    virtual Qt::CaseSensitivity columnNameCase() const;
    // The statements of a migration: by default the key drops, the column
    // alters, the column adds and the key adds, one after the other in one
    // transaction level.
    virtual TSqlStatementBatch migrationBatch(TSqlQueryV2 &iQuery, const TSqlMigration &iMigration) const;
    // Whether statement lists run on a plain query rather than through execSql.
    virtual bool runsStatementsDirectly() const;
    // The statement that puts the session into the mode a schema change runs
    // in (a value that no longer fits is refused, not cut), and in oRestore
    // the one that undoes it; empty where the server needs none.
    virtual QString strictSessionSql(TSqlQueryV2 &iQuery, QString *oRestore) const;

    // Metadata rows come keyed by the server's own letter case of the column names.
    static QVariant rowValue(const QVariantMap &iRow, const QString &iName);
    static QString rowText(const QVariantMap &iRow, const QString &iName);
    static int rowInt(const QVariantMap &iRow, const QString &iName);
    // A name inside a single-quoted literal.
    static QString literalName(const QString &iName);

protected:
    TSqlDialect() = default;
    Q_DISABLE_COPY(TSqlDialect)

    // iText with every name between double quotes written between backticks
    // instead (backticks inside doubled); unchanged when it does not read as
    // tokens of this dialect.
    QString doubleQuotedAsBackticks(const QString &iText) const;

    // The row-number bounds of the paged forms that number the rows. A
    // negative offset (page 0) counts as none, as it does for LIMIT and OFFSET.
    static QString rowNumberBounds(int iOffset, int iLimit);

    // What the key pass of a structure read finds.
    struct TableKeys
    {
        QString keyColumn; // the column that a "SERIAL" stands for
        QVariantList indexes;
        QVariantList columnRows; // when the key pass has read the columns already
    };

    static QVariantList selectRows(TSqlQueryV2 &iQuery, const QString &iSql);
    // tableReference() from the readings of iName that exist: rows of
    // "part" (a schema) and "rest" (a table; none for a schema alone, whose
    // table is the rest of the name). iName itself where none exists.
    QString readingFound(const QString &iName, const QVariantList &iRows, QString *oRefusal) const;
    static QVariantMap indexMap(const QString &iType, const QString &iFields);
    // The field map of a read column; an unknown type reads as "VARCHAR" of 255.
    static QVariantMap fieldMap(const QString &iName, const QString &iWord, int iLength, bool iNotNull);
    // The field map of a read column whose type is a portable word (iWord)
    // or, with iWord empty, its declared type text as the server gives it.
    static QVariantMap declaredFieldMap(const QString &iName, const QString &iWord, int iLength,
                                        const QString &iDeclared, bool iNotNull);
    static QString lengthType(const QString &iWord, int iLength);
    // Puts the collation a column read has of its own ("column_collation")
    // into its field map.
    static void takeCollation(const QVariantMap &iRow, QVariantMap *ioField);
    // " COLLATE name" for a column entry that names a collation, its name
    // noted in ioPlan to be checked before anything runs; empty otherwise.
    static QString collationFlag(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField);
    // The length that a native type text declares, "VARCHAR(40)" giving 40; 0 when none.
    static int declaredLength(const QString &iUpperType);

    // The key pass: by default the constraint rows, grouped by name.
    virtual void readKeys(TSqlQueryV2 &iQuery, const QString &iTable, TableKeys &ioKeys) const;
    virtual bool constraintCounts(const QVariantMap &iRow) const;
    // "PRIMARY", "UNIQUE" or empty.
    virtual QString constraintKind(const QVariantMap &iRow) const;
    virtual QVariantList readColumnRows(TSqlQueryV2 &iQuery, const QString &iTable, const TableKeys &iKeys) const;
    virtual QString columnSql(const QString &iTable) const = 0;
    virtual QVariantMap fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const = 0;
    // Adds what the column's row does not tell.
    virtual void completeField(TSqlQueryV2 &iQuery, const QString &iTable, QVariantMap &ioField) const;
};

#endif // TSQLDIALECT_P_H
