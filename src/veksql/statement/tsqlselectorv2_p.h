#ifndef TSQLSELECTORV2_P_H
#define TSQLSELECTORV2_P_H

#include "tsqlselectorv2.h"

#include "tsqldialect_p.h"

struct TSqlSelectorV2Data
{
    QString connectionName {QLatin1String("")};
    QString table {QLatin1String("")};
    QStringList field;
    TSqlWhereCompsiteV2 where;
    QStringList group;
    QStringList order;
    int offset = 0;
    int limit = -1;
    QString uniqueField {QLatin1String("")};
    int fieldCaseType = -1;
    bool returnRowCount = false;
    QVariant userData;
    QVariantMap fieldFormat;
    QString databaseType {TSqlDialect::defaultDriverName()};
    QString valueField;
};

class TSqlSelectorV2Private : public TSqlSelectorV2Data
{
    Q_DECLARE_PUBLIC(TSqlSelectorV2)
public:
    explicit TSqlSelectorV2Private(TSqlSelectorV2 *qptr)
        : q_ptr(qptr)
    {}

    void readMap(const QVariantMap &iMap);
    // SELECT, columns, FROM, WHERE and GROUP BY: the statement before any
    // ordering or paging.
    QString plainSelect() const;
    QString whereClause() const;
    QString groupClause() const;
    QString orderClause() const;
    // Select items, group or order terms as the dialect writes them in an expression.
    QStringList expressions(const QStringList &iTerms) const;
    // The dialect that reads the select items and terms: the statement's,
    // PostgreSQL's for a type none knows.
    const TSqlDialect *termDialect() const;
    // The grouped select whose rows a count counts: the group terms as they
    // stand, a position replaced by the item it points at, and of the select
    // list only the items that a group term names by their alias.
    QString groupedCountSelect() const;
    // The distinct select whose rows a count counts: its whole list, each
    // item under a name of its own but those a group term names.
    QString distinctCountSelect() const;

    TSqlSelectorV2 *q_ptr;
};

#endif // TSQLSELECTORV2_P_H
