/*
 * Builds SELECT and row-count statements from the stored description of one select. The setters
 * and the map reader fill the TSqlSelectorV2Data part reached through d_ptr. toSql and
 * toSelectCountSql then assemble text from the private helpers, which write the where tree in the
 * statement's dialect and pass lists through that dialect's expression text. toSql hands the plain
 * select and its order to the dialect for paging, or uses a generic LIMIT/OFFSET form when the
 * type names no dialect. toSelectCountSql picks one of four shapes from grouping, aggregates and
 * DISTINCT, wrapping a derived table named count__rows where needed.
 */
#include "tsqlselectorv2.h"
#include "tsqlselectorv2_p.h"

#include "tsqldatautilv2.h"
#include "tsqldialect_p.h"
#include "tsqlliteral_p.h"
#include "tsqlstatementdata_p.h"

#include <algorithm>

// Walks each key of the map through TSqlStatementKeys::forEach; is() accepts either spelling where
// two are given. Where conditions are added to the existing tree by fillWhere rather than
// replacing it, and keys that match no branch are ignored.
void TSqlSelectorV2Private::readMap(const QVariantMap &iMap)
{
    using TSqlStatementKeys::is;
    TSqlStatementKeys::forEach(iMap, [&](const QString &key, const QVariant &value) {
        // Keys that readCommon reports as handled go no further; it receives the connection name,
        // table and user data to fill.
        if (TSqlStatementKeys::readCommon(key, value, connectionName, table, userData))
            return;
        if (is(key, "FIELD")) {
            TSqlStatementKeys::appendTexts(field, value);
        } else if (is(key, "WHERE")) {
            TSqlDataUtilV2::fillWhere(where, value);
        } else if (is(key, "GROUP")) {
            TSqlStatementKeys::appendTexts(group, value);
        } else if (is(key, "ORDER")) {
            // A list is taken term by term; a single value is added only when its text is
            // non-empty, so a null or empty ORDER puts no empty term into ORDER BY.
            if (TSqlLiteral::isList(value))
                TSqlStatementKeys::appendTexts(order, value);
            else if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
                order << value.toString();
        } else if (is(key, "OFFSET")) {
            // toInt gives 0 for text that is not a number, and the same holds for LIMIT and
            // CASETYPE below.
            offset = value.toInt();
        } else if (is(key, "LIMIT")) {
            limit = value.toInt();
        } else if (is(key, "CASETYPE", "CASE_TYPE")) {
            fieldCaseType = value.toInt();
        } else if (is(key, "UNIQUEFIELD", "UNIQUE_FIELD")) {
            uniqueField = value.toString();
        } else if (is(key, "RETURNROWCOUNT", "RETURN_ROW_COUNT")) {
            returnRowCount = value.toBool();
        } else if (is(key, "DATABASETYPE", "DATABASE_TYPE")) {
            databaseType = value.toString();
        } else if (is(key, "FIELDFORMAT", "FIELD_FORMAT")) {
            fieldFormat = value.toMap();
        } else if (is(key, "VALUEFIELD", "VALUE_FIELD")) {
            valueField = value.toString();
        }
    });
}

QString TSqlSelectorV2Private::whereClause() const
{
    // Conditions follow the statement's dialect unless a node has its own.
    const QString sql = where.toSql(databaseType);
    // An empty tree writes nothing, so no bare WHERE keyword appears.
    return sql.isEmpty() ? QString() : QLatin1String(" WHERE ") + sql;
}

const TSqlDialect *TSqlSelectorV2Private::termDialect() const
{
    // Falls back to the default driver's dialect, so the count builders can still read items and
    // term names when the type names no literal dialect.
    const TSqlDialect *dialect = TSqlDialect::forLiteralType(databaseType);
    return dialect ? dialect : TSqlDialect::forDriver(TSqlDialect::defaultDriverName());
}

// Writes the derived table for counting the groups of a non-distinct select: same table, where
// tree and GROUP BY, with a list of only the items a group term names by alias, or 1 AS n when
// none is, so the list is never empty.
QString TSqlSelectorV2Private::groupedCountSelect() const
{
    const TSqlDialect *dialect = termDialect();
    QList<TSqlSelectItem> items;
    for (const QString &item : field) {
        items.append(dialect->readSelectItem(item));
    }
    QStringList kept;
    QStringList terms;
    for (const QString &term : group) {
        bool isPosition = false;
        // A whole-number term refers to a select item by 1-based position. Example: fields a, b, c
        // with group 2 groups by the expression of b; group 0, group 4 or a position landing on a
        // star item cannot be resolved here, so plainSelect is used instead.
        const int position = term.trimmed().toInt(&isPosition);
        if (isPosition) {
            // A position into "*" is a column that only the server knows.
            if (position < 1 || position > items.size() || items.at(position - 1).star) {
                return plainSelect();
            }
            terms.append(items.at(position - 1).expression);
            continue;
        }
        terms.append(term);
        // A named term keeps each item whose alias matches its name case-insensitively, once, so
        // GROUP BY on an alias still finds that alias inside the derived table.
        const QString name = dialect->termName(term);
        for (int i = 0; i < items.size() && !name.isEmpty(); ++i) {
            if (items.at(i).alias.compare(name, Qt::CaseInsensitive) == 0 && !kept.contains(field.at(i))) {
                kept.append(field.at(i));
            }
        }
    }
    return QLatin1String("SELECT ")
           + (kept.isEmpty() ? QStringLiteral("1 AS n") : expressions(kept).join(QLatin1Char(',')))
           + QLatin1String(" FROM ") + table + whereClause() + QLatin1String(" GROUP BY ")
           + expressions(terms).join(QLatin1Char(','));
}

QString TSqlSelectorV2Private::distinctCountSelect() const
{
    // Its rows depend on every item, so the list stays; two items of one name
    // (lot, t.lot) would be refused in the derived table on MariaDB.
    const TSqlDialect *dialect = termDialect();
    QStringList groupNames;
    for (const QString &term : group) {
        groupNames.append(dialect->termName(term));
    }
    QStringList items;
    for (int i = 0; i < field.size(); ++i) {
        // The first item loses its DISTINCT because this statement writes SELECT DISTINCT itself.
        const QString item = i == 0 ? TSqlDialect::withoutDistinct(field.first()) : field.at(i);
        const TSqlSelectItem read = dialect->readSelectItem(item);
        // Star items and items whose alias a group term names stay as written, so GROUP BY still
        // resolves; every other item gets a numbered alias, e.g. the third becomes its expression
        // AS count__c3, keeping column names unique.
        if (read.star || (!read.alias.isEmpty() && groupNames.contains(read.alias, Qt::CaseInsensitive))) {
            items.append(item);
        } else {
            items.append(read.expression + QStringLiteral(" AS count__c%1").arg(i + 1));
        }
    }
    return QLatin1String("SELECT DISTINCT ") + expressions(items).join(QLatin1Char(',')) + QLatin1String(" FROM ")
           + table + whereClause() + groupClause();
}

// Rewrites each term through the dialect's expressionText; when the type names no literal dialect,
// the terms are returned exactly as given.
QStringList TSqlSelectorV2Private::expressions(const QStringList &iTerms) const
{
    const TSqlDialect *dialect = TSqlDialect::forLiteralType(databaseType);
    if (!dialect) {
        return iTerms;
    }
    QStringList terms;
    terms.reserve(iTerms.size());
    for (const QString &term : iTerms) {
        terms.append(dialect->expressionText(term));
    }
    return terms;
}

QString TSqlSelectorV2Private::orderClause() const
{
    return order.isEmpty() ? QString() : QLatin1String(" ORDER BY ") + expressions(order).join(QLatin1Char(','));
}

QString TSqlSelectorV2Private::groupClause() const
{
    return group.isEmpty() ? QString() : QLatin1String(" GROUP BY ") + expressions(group).join(QLatin1Char(','));
}

QString TSqlSelectorV2Private::plainSelect() const
{
    // With no fields the list is *. Order is not added here but only by toSql, so the count
    // statements never carry ORDER BY.
    return QLatin1String("SELECT ")
           + (field.isEmpty() ? QStringLiteral("*") : expressions(field).join(QLatin1Char(',')))
           + QLatin1String(" FROM ") + table + whereClause() + groupClause();
}

// Each constructor creates its own private part pointing back at this object; the destructor
// deletes it.
TSqlSelectorV2::TSqlSelectorV2()
    : d_ptr(new TSqlSelectorV2Private(this))
{}

TSqlSelectorV2::TSqlSelectorV2(const QString &iTable)
    : d_ptr(new TSqlSelectorV2Private(this))
{
    d_ptr->table = iTable;
}

TSqlSelectorV2::TSqlSelectorV2(const QVariantMap &iMap)
    : d_ptr(new TSqlSelectorV2Private(this))
{
    d_ptr->readMap(iMap);
}

TSqlSelectorV2::TSqlSelectorV2(const TSqlSelectorV2 &iOther)
    : d_ptr(new TSqlSelectorV2Private(this))
{
    // Only the TSqlSelectorV2Data part is copied, so the private part keeps its pointer to this
    // object rather than to iOther.
    static_cast<TSqlSelectorV2Data &>(*d_ptr) = *iOther.d_ptr;
}

TSqlSelectorV2 &TSqlSelectorV2::operator=(const TSqlSelectorV2 &iOther)
{
    if (&iOther != this)
        static_cast<TSqlSelectorV2Data &>(*d_ptr) = *iOther.d_ptr;
    return *this;
}

TSqlSelectorV2::~TSqlSelectorV2() { delete d_ptr; }

QString TSqlSelectorV2::connectionName() const
{
    Q_D(const TSqlSelectorV2);
    return d->connectionName;
}

TSqlSelectorV2 &TSqlSelectorV2::setConnectionName(const QString &iName)
{
    Q_D(TSqlSelectorV2);
    d->connectionName = iName;
    return *this;
}

QString TSqlSelectorV2::table() const
{
    Q_D(const TSqlSelectorV2);
    return d->table;
}

TSqlSelectorV2 &TSqlSelectorV2::setTable(const QString &iTable)
{
    Q_D(TSqlSelectorV2);
    d->table = iTable;
    return *this;
}

QStringList TSqlSelectorV2::field() const
{
    Q_D(const TSqlSelectorV2);
    return d->field;
}

// The reference stays valid as long as this selector does; changes made through it are read by the
// next toSql.
QStringList &TSqlSelectorV2::fieldRef()
{
    Q_D(TSqlSelectorV2);
    return d->field;
}

TSqlSelectorV2 &TSqlSelectorV2::setField(const QString &iField) { return setField(QStringList {iField}); }

TSqlSelectorV2 &TSqlSelectorV2::setField(const QStringList &iFields)
{
    Q_D(TSqlSelectorV2);
    d->field = iFields;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addField(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->field.append(iField);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::removeField(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->field.removeAll(iField);
    return *this;
}

TSqlWhereCompsiteV2 TSqlSelectorV2::where() const
{
    Q_D(const TSqlSelectorV2);
    return d->where;
}

TSqlWhereCompsiteV2 &TSqlSelectorV2::whereRef()
{
    Q_D(TSqlSelectorV2);
    return d->where;
}

TSqlSelectorV2 &TSqlSelectorV2::setWhere(const QString &iSql)
{
    Q_D(TSqlSelectorV2);
    // clear() returns the tree itself, so the new condition lands in the emptied tree.
    d->where.clear().append(iSql);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::setWhere(const QString &iField, const QVariant &iValue, const QString &iOperator)
{
    Q_D(TSqlSelectorV2);
    d->where.clear().append(iField, iValue, iOperator);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::setWhere(const TSqlWhereCompsiteV2 &iWhere)
{
    Q_D(TSqlSelectorV2);
    d->where = iWhere;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addWhere(const QString &iSql)
{
    Q_D(TSqlSelectorV2);
    d->where.append(iSql);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addWhere(const QString &iField, const QVariant &iValue, const QString &iOperator)
{
    Q_D(TSqlSelectorV2);
    d->where.append(iField, iValue, iOperator);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addWhere(const TSqlWhereAbsV2 &iNode)
{
    Q_D(TSqlSelectorV2);
    d->where.append(iNode);
    return *this;
}

QStringList TSqlSelectorV2::group() const
{
    Q_D(const TSqlSelectorV2);
    return d->group;
}

QStringList &TSqlSelectorV2::groupRef()
{
    Q_D(TSqlSelectorV2);
    return d->group;
}

TSqlSelectorV2 &TSqlSelectorV2::setGroup(const QString &iField) { return setGroup(QStringList {iField}); }

TSqlSelectorV2 &TSqlSelectorV2::setGroup(const QStringList &iFields)
{
    Q_D(TSqlSelectorV2);
    d->group = iFields;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addGroup(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->group.append(iField);
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::removeGroup(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->group.removeAll(iField);
    return *this;
}

QStringList TSqlSelectorV2::order() const
{
    Q_D(const TSqlSelectorV2);
    return d->order;
}

QStringList &TSqlSelectorV2::orderRef()
{
    Q_D(TSqlSelectorV2);
    return d->order;
}

TSqlSelectorV2 &TSqlSelectorV2::setOrder(const QString &iField, Qt::SortOrder iOrder)
{
    Q_D(TSqlSelectorV2);
    // Emptied first and refilled through addOrder, so the single term has the same " ASC" or "
    // DESC" form.
    d->order.clear();
    return addOrder(iField, iOrder);
}

TSqlSelectorV2 &TSqlSelectorV2::setOrder(const QStringList &iOrders)
{
    Q_D(TSqlSelectorV2);
    d->order = iOrders;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::addOrder(const QString &iField, Qt::SortOrder iOrder)
{
    Q_D(TSqlSelectorV2);
    // Any order other than AscendingOrder writes DESC.
    d->order.append(iField + (iOrder == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    return *this;
}

int TSqlSelectorV2::offset() const
{
    Q_D(const TSqlSelectorV2);
    return d->offset;
}

TSqlSelectorV2 &TSqlSelectorV2::setOffset(int iOffset)
{
    Q_D(TSqlSelectorV2);
    d->offset = iOffset;
    return *this;
}

int TSqlSelectorV2::limit() const
{
    Q_D(const TSqlSelectorV2);
    return d->limit;
}

TSqlSelectorV2 &TSqlSelectorV2::setLimit(int iLimit)
{
    Q_D(TSqlSelectorV2);
    d->limit = iLimit;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::setPage(int iPage, int iPageSize)
{
    Q_D(TSqlSelectorV2);
    d->limit = iPageSize;
    // Example: page 3 with 20 rows per page gives limit 20 and offset 40; page 1 gives offset 0.
    d->offset = (iPage - 1) * iPageSize;
    return *this;
}

QString TSqlSelectorV2::uniqueField() const
{
    Q_D(const TSqlSelectorV2);
    return d->uniqueField;
}

TSqlSelectorV2 &TSqlSelectorV2::setUniqueField(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->uniqueField = iField;
    return *this;
}

int TSqlSelectorV2::fieldCaseType() const
{
    Q_D(const TSqlSelectorV2);
    return d->fieldCaseType;
}

TSqlSelectorV2 &TSqlSelectorV2::setFieldCaseType(int iType)
{
    Q_D(TSqlSelectorV2);
    d->fieldCaseType = iType;
    return *this;
}

bool TSqlSelectorV2::isReturnRowCount() const
{
    Q_D(const TSqlSelectorV2);
    return d->returnRowCount;
}

TSqlSelectorV2 &TSqlSelectorV2::setReturnRowCount(bool iReturn)
{
    Q_D(TSqlSelectorV2);
    d->returnRowCount = iReturn;
    return *this;
}

QVariant TSqlSelectorV2::userData() const
{
    Q_D(const TSqlSelectorV2);
    return d->userData;
}

TSqlSelectorV2 &TSqlSelectorV2::setUserData(const QVariant &iData)
{
    Q_D(TSqlSelectorV2);
    d->userData = iData;
    return *this;
}

QVariantMap TSqlSelectorV2::fieldFormat() const
{
    Q_D(const TSqlSelectorV2);
    return d->fieldFormat;
}

QVariant TSqlSelectorV2::fieldFormat(const QString &iField) const
{
    Q_D(const TSqlSelectorV2);
    return d->fieldFormat.value(iField);
}

TSqlSelectorV2 &TSqlSelectorV2::setFieldFormat(const QVariantMap &iFormats)
{
    Q_D(TSqlSelectorV2);
    d->fieldFormat = iFormats;
    return *this;
}

TSqlSelectorV2 &TSqlSelectorV2::setFieldFormat(const QString &iField, const QVariant &iFormat)
{
    Q_D(TSqlSelectorV2);
    d->fieldFormat.insert(iField, iFormat);
    return *this;
}

QString TSqlSelectorV2::databaseType() const
{
    Q_D(const TSqlSelectorV2);
    return d->databaseType;
}

TSqlSelectorV2 &TSqlSelectorV2::setDatabaseType(const QString &iType)
{
    Q_D(TSqlSelectorV2);
    // Dialects are looked up by this text in toSql and the count builders.
    d->databaseType = iType.toUpper();
    return *this;
}

QString TSqlSelectorV2::valueField() const
{
    Q_D(const TSqlSelectorV2);
    return d->valueField;
}

TSqlSelectorV2 &TSqlSelectorV2::setValueField(const QString &iField)
{
    Q_D(TSqlSelectorV2);
    d->valueField = iField;
    return *this;
}

// Resets by assigning a default-built data part, then sets the connection name, table and unique
// field to null strings and puts back the saved database type and row-count flag.
TSqlSelectorV2 &TSqlSelectorV2::clear()
{
    Q_D(TSqlSelectorV2);
    const QString databaseType = d->databaseType;
    const bool returnRowCount = d->returnRowCount;
    static_cast<TSqlSelectorV2Data &>(*d) = TSqlSelectorV2Data();
    d->connectionName = QString();
    d->table = QString();
    d->uniqueField = QString();
    d->databaseType = databaseType;
    d->returnRowCount = returnRowCount;
    return *this;
}

QString TSqlSelectorV2::toSql() const
{
    Q_D(const TSqlSelectorV2);
    const TSqlDialect *dialect = TSqlDialect::forLiteralType(d->databaseType);
    // Without a literal dialect for the type, the select with its ORDER BY goes to the generic
    // limitOffsetSelect. With one, pagedSelect receives the select, the order clause and the
    // rewritten order terms separately, so the dialect decides where the paging text goes.
    if (!dialect) {
        return TSqlDialect::limitOffsetSelect(d->plainSelect() + d->orderClause(), d->limit, d->offset);
    }
    return dialect->pagedSelect(d->plainSelect(), d->orderClause(), d->expressions(d->order), d->limit, d->offset);
}

QString TSqlSelectorV2::toSelectCountSql() const
{
    Q_D(const TSqlSelectorV2);
    // Grouped, the select returns a row per group; with an aggregate and no
    // group, one row whatever the table holds, but the table and the where
    // tree still have to be there. Its own list stays out of the derived
    // table, where two columns of one name (a, t.a) would be refused.
    // DISTINCT, the select returns a row per distinct list of its items.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ");
    // withoutDistinct returns a null string when the first item has no DISTINCT, so a non-null
    // result marks a distinct select.
    const bool distinct = !d->field.isEmpty() && !TSqlDialect::withoutDistinct(d->field.first()).isNull();
    // Grouping is tested first, so a grouped select is counted by its groups even when it also has
    // aggregates. Example: GROUP BY lot gives SELECT COUNT(*) FROM (SELECT ... GROUP BY lot)
    // count__rows.
    if (!d->group.isEmpty()) {
        return count + QLatin1Char('(') + (distinct ? d->distinctCountSelect() : d->groupedCountSelect())
               + QLatin1String(") count__rows");
    }
    const TSqlDialect *dialect = d->termDialect();
    const bool aggregate = std::any_of(d->field.cbegin(), d->field.cend(), [dialect](const QString &iField) {
        return dialect->readSelectItem(iField).aggregate;
    });
    // Example: fields SUM(x) and no group give SELECT COUNT(*) FROM (SELECT COUNT(*) AS n FROM t
    // WHERE ...) count__rows, which is 1.
    if (aggregate) {
        return count + QLatin1String("(SELECT COUNT(*) AS n FROM ") + d->table + d->whereClause()
               + QLatin1String(") count__rows");
    }
    if (distinct) {
        return count + QLatin1Char('(') + d->distinctCountSelect() + QLatin1String(") count__rows");
    }
    // A plain select counts the filtered table directly; order and paging are left out.
    return count + d->table + d->whereClause();
}

QString TSqlSelectorV2::sortOrderToString(Qt::SortOrder iOrder)
{
    return iOrder == Qt::DescendingOrder ? QStringLiteral("Descending") : QStringLiteral("Ascending");
}

Qt::SortOrder TSqlSelectorV2::sortOrderFromString(const QString &iStr)
{
    // asc is tested first, so a text holding both reads as ascending, and anything else, empty
    // included, is ascending. The texts of sortOrderToString read back correctly, since Descending
    // holds no asc.
    if (iStr.contains(QLatin1String("asc"), Qt::CaseInsensitive))
        return Qt::AscendingOrder;
    if (iStr.contains(QLatin1String("desc"), Qt::CaseInsensitive))
        return Qt::DescendingOrder;
    return Qt::AscendingOrder;
}
