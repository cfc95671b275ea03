/*
 * Renders one column-and-value comparison of a where tree as SQL text, keeping field, value,
 * operator and an optional database type in a private record that each node creates in its
 * constructor and deletes in its destructor. Setters return the node, so calls chain. toSql picks
 * two dialects. The LIKE word comes from the node's own type, else the caller's, else the default.
 * Literals and the column name come from the caller's type when one is given. "=" and "==" go to
 * TSqlDataUtilV2, "!=", LIKE and NOT LIKE spread a list value over its elements, and any other
 * operator is written between column and value as given.
 */
#include "tsqlwheresimplev2.h"
#include "tsqlwheresimplev2_p.h"

#include "tsqldatautilv2.h"
#include "tsqldialect_p.h"
#include "tsqlliteral_p.h"

TSqlWhereSimpleV2::TSqlWhereSimpleV2()
    : d_ptr(new TSqlWhereSimpleV2Private(this))
{}

TSqlWhereSimpleV2::TSqlWhereSimpleV2(const QString &iField, const QVariant &iValue, const QString &iOperator)
    : d_ptr(new TSqlWhereSimpleV2Private(this))
{
    setField(iField);
    setValue(iValue);
    setOperator(iOperator);
}

TSqlWhereSimpleV2::TSqlWhereSimpleV2(const TSqlWhereSimpleV2 &iOther)
    : TSqlWhereAbsV2(iOther)
    , d_ptr(new TSqlWhereSimpleV2Private(this))
{
    // Only the TSqlWhereSimpleV2Data part of the private record is assigned, so the properties are
    // copied while this object keeps its own record and whatever that record was built with from
    // this.
    static_cast<TSqlWhereSimpleV2Data &>(*d_ptr) = *iOther.d_ptr;
}

TSqlWhereSimpleV2 &TSqlWhereSimpleV2::operator=(const TSqlWhereSimpleV2 &iOther)
{
    // The same data-part copy as the copy constructor: d_ptr itself is never swapped, so each node
    // goes on owning exactly the record it allocated.
    static_cast<TSqlWhereSimpleV2Data &>(*d_ptr) = *iOther.d_ptr;
    return *this;
}

TSqlWhereSimpleV2::~TSqlWhereSimpleV2() { delete d_ptr; }

QString TSqlWhereSimpleV2::field() const
{
    Q_D(const TSqlWhereSimpleV2);
    return d->field;
}

QVariant TSqlWhereSimpleV2::value() const
{
    Q_D(const TSqlWhereSimpleV2);
    return d->value;
}

QString TSqlWhereSimpleV2::getOperator() const
{
    Q_D(const TSqlWhereSimpleV2);
    return d->op;
}

QString TSqlWhereSimpleV2::databaseType() const
{
    Q_D(const TSqlWhereSimpleV2);
    // Only a null type counts as unset; a type set to an empty but non-null string is returned as
    // it is.
    return d->databaseType.isNull() ? TSqlDialect::defaultDriverName() : d->databaseType;
}

TSqlWhereSimpleV2 &TSqlWhereSimpleV2::setField(const QString &iField)
{
    Q_D(TSqlWhereSimpleV2);
    d->field = iField;
    return *this;
}

TSqlWhereSimpleV2 &TSqlWhereSimpleV2::setValue(const QVariant &iValue)
{
    Q_D(TSqlWhereSimpleV2);
    // A script array must count as a list when the node renders.
    d->value = TSqlLiteral::plain(iValue);
    return *this;
}

TSqlWhereSimpleV2 &TSqlWhereSimpleV2::setOperator(const QString &iOperator)
{
    Q_D(TSqlWhereSimpleV2);
    d->op = iOperator;
    return *this;
}

TSqlWhereSimpleV2 &TSqlWhereSimpleV2::setDatabaseType(const QString &iDatabaseType)
{
    Q_D(TSqlWhereSimpleV2);
    d->databaseType = iDatabaseType;
    return *this;
}

TSqlWhereAbsV2 *TSqlWhereSimpleV2::clone() const { return new TSqlWhereSimpleV2(*this); }

QString TSqlWhereSimpleV2::toSql() const { return toSql(QString()); }

QString TSqlWhereSimpleV2::toSql(const QString &iDatabaseType) const
{
    Q_D(const TSqlWhereSimpleV2);
    // The node's own type picks the LIKE word. Literals and names are read by
    // the server the statement goes to: written for another one, a boolean
    // or a quoted name there could match other rows than it names.
    const QString ownType = d->databaseType.isNull() ? iDatabaseType : d->databaseType;
    // Example: node type null, caller "QSQLITE" gives ownType, likeType and dialect all "QSQLITE";
    // node type "QPSQL", caller "QSQLITE" keeps the LIKE word of QPSQL but writes literals for
    // QSQLITE; toSql() with no argument falls to the default driver for both.
    const QString likeType = ownType.isEmpty() ? TSqlDialect::defaultDriverName() : ownType;
    const QString dialect = iDatabaseType.isEmpty() ? likeType : iDatabaseType;

    const TSqlDialect *literals = TSqlDialect::forLiteralType(dialect);
    const TSqlDialect *likeDialect = TSqlDialect::forLiteralType(likeType);
    // When no dialect is known for the type, the field goes out exactly as stored.
    const QString f = literals ? literals->expressionText(d->field) : d->field;
    const QVariant &value = d->value;
    // The operator is matched case-insensitively here, but the fallback at the end writes d->op in
    // its original spelling.
    const QString op = d->op.toUpper();
    const bool isList = TSqlLiteral::isList(value);
    // Stays empty for a scalar value, so eachElement yields nothing unless the value is a list.
    const QVariantList elements = isList ? value.toList() : QVariantList();

    // Every element of a list as a quoted literal after a common prefix.
    auto eachElement = [&](const QString &iBefore) {
        QStringList parts;
        parts.reserve(elements.size());
        for (const QVariant &e : elements)
            parts << iBefore + TSqlLiteral::quote(e, dialect);
        return parts;
    };

    // "=" and "==" share one renderer and differ only in the boolean passed as its fourth
    // argument.
    if (op == QLatin1String("="))
        return TSqlDataUtilV2::variant2EqualWhere(f, value, QString(), true, dialect);
    if (op == QLatin1String("=="))
        return TSqlDataUtilV2::variant2EqualWhere(f, value, QString(), false, dialect);
    if (op == QLatin1String("!=")) {
        // An invalid or null value turns "!=" into a null test rather than a comparison with a
        // literal.
        if (!value.isValid() || value.isNull())
            return f + QLatin1String(" IS NOT NULL");
        if (!isList)
            return f + QLatin1String(" != ") + TSqlLiteral::quote(value, dialect);
        // An empty list excludes nothing, so the condition lets every row through.
        if (elements.isEmpty())
            return QStringLiteral("(1=1)");
        // Example: field a and the list [1, 2] give "a NOT IN (" followed by each element quoted
        // for the dialect, joined by commas, then ")".
        return f + QLatin1String(" NOT IN (") + eachElement(QString()).join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (op == QLatin1String("LIKE")) {
        // Without a known dialect for likeType, the plain LIKE word is used.
        const QString like = likeDialect ? likeDialect->likeOperator() : QStringLiteral(" LIKE ");
        if (!isList)
            return f + like + TSqlLiteral::quote(value, dialect);
        // An empty list has nothing to match, so no row passes.
        if (elements.isEmpty())
            return QStringLiteral("(1=0)");
        // Each element gets its own "f LIKE literal" term and the terms are ORed, so a row
        // matching any pattern passes.
        return QLatin1Char('(') + eachElement(f + like).join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    if (op == QLatin1String("NOTLIKE") || op == QLatin1String("NOT LIKE")) {
        // Unlike LIKE, the negated word is the same on every dialect.
        const QString notLike = QStringLiteral(" NOT LIKE ");
        if (!isList)
            return f + notLike + TSqlLiteral::quote(value, dialect);
        // An empty list forbids no pattern, so every row passes; non-empty lists AND their terms,
        // so a row must miss every pattern.
        if (elements.isEmpty())
            return QStringLiteral("(1=1)");
        return QLatin1Char('(') + eachElement(f + notLike).join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    // Example: operator ">=" with value 5 gives "f >= " followed by 5 quoted for the dialect; a
    // list value here goes to quote whole, not element by element.
    return f + QLatin1Char(' ') + d->op + QLatin1Char(' ') + TSqlLiteral::quote(value, dialect);
}
