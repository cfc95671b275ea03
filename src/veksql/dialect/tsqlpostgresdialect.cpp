#include "tsqlpostgresdialect_p.h"

#include "tsqldatautilv2.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// PostgreSQL reads one schema: the named one for "schema.table" and for
// "schema"."table" as tableReference() writes it, "public" for a plain name,
// which tableReference() gives only where no table has it.
void splitName(const QString &iTable, QString *oSchema, QString *oTable)
{
    const QStringList parts = TSqlDialect::quotedParts(iTable, QStringLiteral("\""));
    if (parts.size() == 2) {
        *oSchema = parts.at(0);
        *oTable = parts.at(1);
        return;
    }
    const int dot = iTable.indexOf(QLatin1Char('.'));
    *oSchema = dot < 0 ? QStringLiteral("public") : iTable.left(dot);
    *oTable = dot < 0 ? iTable : iTable.mid(dot + 1);
}

} // namespace

QString TSqlPostgresDialect::driverName() const { return QStringLiteral("QPSQL"); }

QString TSqlPostgresDialect::probeSql() const { return QStringLiteral("SELECT DATE 'now'"); }

// A backslash is an escape only in an E'' literal.
QString TSqlPostgresDialect::stringLiteral(const QString &iText) const
{
    if (iText.contains(QLatin1Char('\\'))) {
        return QLatin1Char('E') + TSqlDataUtilV2::singleQuote(iText);
    }
    return TSqlDialect::stringLiteral(iText);
}

QString TSqlPostgresDialect::likeOperator() const { return QStringLiteral(" ILIKE "); }

// Untyped, the literal takes the column's type: a boolean column reads its
// boolean, a text column the text that a bound boolean stores there.
QString TSqlPostgresDialect::booleanLiteral(bool iValue) const
{
    return iValue ? QStringLiteral("'true'") : QStringLiteral("'false'");
}

// USER is CURRENT_USER here, and SYSTEM_USER a function from version 16 on.
const QStringList &TSqlPostgresDialect::valueWords() const
{
    static const QStringList words = standardValueWords()
                                     + QStringLiteral("LOCALTIME LOCALTIMESTAMP CURRENT_USER SESSION_USER USER "
                                                      "CURRENT_ROLE CURRENT_CATALOG CURRENT_SCHEMA SYSTEM_USER")
                                               .split(QLatin1Char(' '));
    return words;
}

bool TSqlPostgresDialect::takesExplicitKeys() const { return true; }

QString TSqlPostgresDialect::clockSql(bool iDateOnly) const
{
    return iDateOnly ? QStringLiteral("SELECT DATE 'now'")
                     : QStringLiteral("SELECT TO_CHAR(TIMESTAMP 'now', 'YYYY-MM-DD HH24:MI:SS')");
}

// Arrays, time zones and interval fields; a type of the user's own
// between double quotes, with its schema.
TSqlTypeGrammar TSqlPostgresDialect::typeGrammar() const
{
    TSqlTypeGrammar grammar = TSqlDialect::typeGrammar();
    grammar.words
            += QStringLiteral("WITH WITHOUT TIME ZONE YEAR MONTH DAY HOUR MINUTE SECOND TO").split(QLatin1Char(' '));
    grammar.arrays = true;
    return grammar;
}

QString TSqlPostgresDialect::typeText(const QString &iWord, int iLength, bool, TypeUse iUse) const
{
    if (iWord == QLatin1String("DOUBLE")) {
        return QStringLiteral("DOUBLE PRECISION");
    }
    if (iUse == TypeUse::AlterField || iUse == TypeUse::MigrateAlter) {
        // The alter statements append the length themselves.
        return iWord;
    }
    if (iWord == QLatin1String("TIMESTAMP")) {
        return QStringLiteral("TIMESTAMP(%1) WITHOUT TIME ZONE").arg(iLength);
    }
    if (iWord == QLatin1String("VARCHAR") && iLength > 0) {
        return lengthType(iWord, iLength);
    }
    return iWord;
}

QString TSqlPostgresDialect::constraintSql(const QString &iTable) const
{
    QString schema;
    QString table;
    splitName(iTable, &schema, &table);
    return QStringLiteral("SELECT T.table_catalog,\nT.table_schema,\nT.table_name,\nTCU.constraint_name,\n"
                          "TCU.column_name,\nTCU.ordinal_position,\nTC.constraint_type \n"
                          "FROM INFORMATION_SCHEMA.TABLES AS T\n"
                          "LEFT JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS TC\n"
                          "ON tc.table_catalog = t.table_catalog\nAND tc.table_schema = t.table_schema\n"
                          "AND tc.table_name = t.table_name\n"
                          "LEFT JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS TCU\n"
                          "ON TCU.table_catalog = TC.table_catalog\nAND TCU.table_schema = TC.table_schema\n"
                          "AND TCU.table_name = TC.table_name\nAND TCU.constraint_name = TC.constraint_name\n"
                          "WHERE T.table_schema = '%2' AND t.table_name = '%1' ORDER BY ordinal_position ASC")
            .arg(literalName(table), literalName(schema));
}

// The catalogue itself: format_type() writes a type as the server declares
// it, and the default and the identity flag tell whether the server numbers
// the column. A collation of the column's own is named with its schema
// unless it is the system's, so that the name means that collation in a
// session of any search path.
QString TSqlPostgresDialect::columnSql(const QString &iTable) const { return columnSql(iTable, QString()); }

QString TSqlPostgresDialect::columnSql(const QString &iTable, const QString &iColumn) const
{
    QString schema;
    QString table;
    splitName(iTable, &schema, &table);
    const QString column
            = iColumn.isNull() ? QString() : QStringLiteral(" AND a.attname = %1").arg(stringLiteral(iColumn));
    return QStringLiteral("SELECT a.attname AS column_name, a.attnotnull AS notnull, "
                          "format_type(a.atttypid, a.atttypmod) AS column_type, a.attidentity AS identity, "
                          "pg_get_expr(d.adbin, d.adrelid) AS column_default, "
                          "CASE WHEN a.attcollation NOT IN (0, t.typcollation) THEN (SELECT CASE WHEN cn.nspname = "
                          "'pg_catalog' THEN quote_ident(co.collname) ELSE quote_ident(cn.nspname) || '.' || "
                          "quote_ident(co.collname) END FROM pg_collation co JOIN pg_namespace cn ON cn.oid = "
                          "co.collnamespace WHERE co.oid = a.attcollation) END AS column_collation\n"
                          "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid\n"
                          "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum\n"
                          "WHERE n.nspname = %2 AND c.relname = %1 AND a.attnum > 0 AND NOT a.attisdropped%3 "
                          "ORDER BY a.attnum")
            .arg(stringLiteral(table), stringLiteral(schema), column);
}

// A column reads as a portable word only where that word is written back
// as the same type; any other type reads as format_type() writes it.
QVariantMap TSqlPostgresDialect::fieldFromRow(const QVariantMap &iRow, const QString &) const
{
    static const QRegularExpression varchar(QStringLiteral("^character varying(?:\\((\\d+)\\))?$"));
    static const QRegularExpression timestamp(QStringLiteral("^timestamp(?:\\((\\d+)\\))? without time zone$"));
    const QString name = rowText(iRow, QStringLiteral("column_name"));
    const bool notNull = rowValue(iRow, QStringLiteral("notnull")).toBool();
    const QString declared = rowText(iRow, QStringLiteral("column_type"));
    QString word;
    int length = 0;
    QRegularExpressionMatch match;
    if (declared == QLatin1String("integer")) {
        const bool identity = !rowText(iRow, QStringLiteral("identity")).trimmed().isEmpty();
        const bool sequence = rowText(iRow, QStringLiteral("column_default")).startsWith(QLatin1String("nextval("));
        word = identity || sequence ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (declared == QLatin1String("double precision")) {
        word = QStringLiteral("DOUBLE");
    } else if (declared == QLatin1String("text") || declared == QLatin1String("bytea")
               || declared == QLatin1String("date")) {
        word = declared.toUpper();
    } else if ((match = varchar.match(declared)).hasMatch()) {
        word = QStringLiteral("VARCHAR");
        length = match.captured(1).toInt();
    } else if ((match = timestamp.match(declared)).hasMatch()) {
        word = QStringLiteral("TIMESTAMP");
        // Without a precision of its own the column keeps six digits.
        length = match.captured(1).isEmpty() ? 6 : match.captured(1).toInt();
    }
    QVariantMap field = declaredFieldMap(name, word, length, declared, notNull);
    // A collation of the column's own, which its type does not give it.
    takeCollation(iRow, &field);
    return field;
}

QVariantMap TSqlPostgresDialect::readField(TSqlQueryV2 &iQuery, const QString &iTable, const QString &iColumn) const
{
    const QVariantList rows = selectRows(iQuery, columnSql(iTable, iColumn));
    return rows.isEmpty() ? QVariantMap() : fieldFromRow(rows.first().toMap(), QString());
}

bool TSqlPostgresDialect::readsDeclaredTypes() const { return true; }

// Partitioned tables too, which the driver leaves out; names outside
// "public" carry their schema, as the driver writes them. A table of
// "public" that a relation of a schema ahead on the search path hides (a
// view too) carries it as well: the bare name stands for that other
// relation. Where two tables would be listed under one name (the table t
// of "public" and one named "public.t"), each is listed by its quoted
// parts, which name it alone.
QString TSqlPostgresDialect::tableListSql() const
{
    return QStringLiteral(
            "SELECT CASE WHEN COUNT(*) OVER (PARTITION BY l.name) > 1 THEN '\"' || replace(l.nspname, '\"', "
            "'\"\"') || '\".\"' || replace(l.relname, '\"', '\"\"') || '\"' ELSE l.name END AS name FROM (SELECT "
            "n.nspname, c.relname, CASE WHEN n.nspname = 'public' AND NOT EXISTS (SELECT 1 FROM pg_class o JOIN "
            "pg_namespace m ON m.oid = o.relnamespace JOIN unnest(current_schemas(true)) WITH ORDINALITY AS s(name, "
            "pos) ON s.name = m.nspname WHERE o.relname = c.relname AND m.nspname <> 'public' AND s.pos < "
            "COALESCE((SELECT p.pos FROM unnest(current_schemas(true)) WITH ORDINALITY AS p(name, pos) WHERE p.name "
            "= 'public'), 2147483647)) THEN c.relname ELSE n.nspname || '.' || c.relname END AS name FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') AND c.relname !~ '^pg_' "
            "AND n.nspname <> 'information_schema') l ORDER BY 1");
}

// A listed name is "schema.table" where schema and table may hold dots and
// blanks themselves: every way of reading it is looked up, and it stands for
// the one table that exists, or for the table to make in the one schema that
// exists. A name that reads as two tables names neither. A name of quoted
// parts ("a"."b") names the table b of the schema a, unless a table of the
// public schema bears that whole name, which the table list gives as it is.
QString TSqlPostgresDialect::tableReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                                            QString *oRefusal) const
{
    const QStringList parts = quotedParts(iName, identifierQuote());
    QStringList readings {QStringLiteral("('public', %1)").arg(stringLiteral(iName))};
    if (parts.size() == 2) {
        readings.append(QStringLiteral("(%1, %2)").arg(stringLiteral(parts.at(0)), stringLiteral(parts.at(1))));
        const QVariantList found = selectRows(iQuery, tablesReadSql(readings));
        return found.isEmpty() ? iName : readingFound(iName, found, oRefusal);
    }
    if (!parts.isEmpty()) {
        return iName;
    }
    if (!iName.contains(QLatin1Char('.'))) {
        return bareReference(iQuery, iName, iUse, oRefusal);
    }
    QStringList schemas;
    for (int dot = iName.indexOf(QLatin1Char('.')); dot >= 0; dot = iName.indexOf(QLatin1Char('.'), dot + 1)) {
        readings.append(
                QStringLiteral("(%1, %2)").arg(stringLiteral(iName.left(dot)), stringLiteral(iName.mid(dot + 1))));
        schemas.append(stringLiteral(iName.left(dot)));
    }
    QVariantList found = selectRows(iQuery, tablesReadSql(readings));
    if (found.isEmpty()) {
        found = selectRows(iQuery, QStringLiteral("SELECT nspname AS part FROM pg_namespace WHERE nspname IN (%1)")
                                           .arg(schemas.join(QStringLiteral(", "))));
    }
    return readingFound(iName, found, oRefusal);
}

// A bare name stands for what the server reads under it: the first relation
// of that name, of any kind, in the schemas of the session's search path (a
// temporary one first, the system catalogue as the server places it), else
// the table of "public", which the table list gives bare also where the
// search path leaves "public" out. Where that first relation is no table of
// the application (a view ahead of a table, a catalogue table), the name is
// refused rather than taken for a table behind it. A table to make goes
// where the server makes it, into the first schema of the search path that
// exists. The new name of a renamed table stays bare: the table keeps its
// schema.
QString TSqlPostgresDialect::bareReference(TSqlQueryV2 &iQuery, const QString &iName, TSqlTableUse iUse,
                                           QString *oRefusal) const
{
    if (iUse == TSqlTableUse::RenameTo || iName.isEmpty() || iName.contains(QChar(0))) {
        return iName;
    }
    const QString sql
            = iUse == TSqlTableUse::Create
                      ? QStringLiteral("SELECT current_schema() AS part")
                      : QStringLiteral("SELECT n.nspname AS part, c.relkind::text AS kind FROM pg_class c JOIN "
                                       "pg_namespace n ON n.oid = c.relnamespace LEFT JOIN "
                                       "unnest(current_schemas(true)) WITH ORDINALITY AS s(name, pos) ON s.name = "
                                       "n.nspname WHERE c.relname = %1 AND (s.pos IS NOT NULL OR (n.nspname = "
                                       "'public' AND c.relkind IN ('r', 'p'))) ORDER BY s.pos NULLS LAST LIMIT 1")
                                .arg(stringLiteral(iName));
    const QVariantList rows = selectRows(iQuery, sql);
    const QVariantMap row = rows.isEmpty() ? QVariantMap() : rows.first().toMap();
    const QString schema = rowText(row, QStringLiteral("part"));
    if (schema.isEmpty()) {
        return iName;
    }
    const QString reference = quoteName(schema) + QLatin1Char('.') + quoteName(iName);
    const QString kind = rowText(row, QStringLiteral("kind"));
    const bool table = kind == QLatin1String("r") || kind == QLatin1String("p");
    if (iUse == TSqlTableUse::Create || (table && schema != QLatin1String("pg_catalog"))) {
        return reference;
    }
    if (iUse == TSqlTableUse::Columns) {
        return iName;
    }
    static const QHash<QString, QString> kinds {{QStringLiteral("r"), QStringLiteral("table of the system catalogue")},
                                                {QStringLiteral("p"), QStringLiteral("table of the system catalogue")},
                                                {QStringLiteral("v"), QStringLiteral("view")},
                                                {QStringLiteral("m"), QStringLiteral("materialized view")},
                                                {QStringLiteral("f"), QStringLiteral("foreign table")},
                                                {QStringLiteral("S"), QStringLiteral("sequence")},
                                                {QStringLiteral("i"), QStringLiteral("index")},
                                                {QStringLiteral("I"), QStringLiteral("partitioned index")},
                                                {QStringLiteral("c"), QStringLiteral("composite type")},
                                                {QStringLiteral("t"), QStringLiteral("TOAST table")}};
    *oRefusal = QStringLiteral("%1 is not a table: the server reads it as the %2 %3")
                        .arg(iName, kinds.value(kind, QStringLiteral("relation")), reference);
    return QString();
}

// The tables of the (schema, table) readings given, as rows of "part" and "rest".
QString TSqlPostgresDialect::tablesReadSql(const QStringList &iReadings)
{
    return QStringLiteral("SELECT n.nspname AS part, c.relname AS rest FROM pg_class c JOIN pg_namespace n ON "
                          "n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') AND (n.nspname, c.relname) IN (%1)")
            .arg(iReadings.join(QStringLiteral(", ")));
}

QString TSqlPostgresDialect::referenceExistsSql(const QString &iName) const
{
    const QStringList parts = quotedParts(iName, identifierQuote());
    if (parts.size() != 2) {
        return QString();
    }
    return QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.relkind IN ('r', 'p') AND n.nspname = %1 AND c.relname = %2")
            .arg(stringLiteral(parts.at(0)), stringLiteral(parts.at(1)));
}

// The driver's record splits a name at its first dot and folds its case.
QString TSqlPostgresDialect::columnNamesSql(const QString &iTable) const
{
    QString schema;
    QString table;
    splitName(iTable, &schema, &table);
    return QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = %2 AND c.relname = %1 "
                          "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
            .arg(stringLiteral(table), stringLiteral(schema));
}

// A collation as a column's read names it, with its schema or without where
// the search path finds it.
bool TSqlPostgresDialect::knowsCollation(TSqlQueryV2 &iQuery, const QString &iCollation) const
{
    return !selectRows(iQuery,
                       QStringLiteral("SELECT 1 FROM pg_collation co JOIN pg_namespace cn ON cn.oid = co.collnamespace "
                                      "WHERE %1 IN (quote_ident(cn.nspname) || '.' || quote_ident(co.collname), CASE "
                                      "WHEN pg_collation_is_visible(co.oid) THEN quote_ident(co.collname) END) LIMIT 1")
                               .arg(stringLiteral(iCollation)))
                    .isEmpty();
}

// RENAME TO takes the new name without a schema: the table stays in its own.
QString TSqlPostgresDialect::renameTableSql(const QString &iFrom, const QString &iTo) const
{
    QString fromSchema;
    QString fromTable;
    QString toSchema;
    QString toTable;
    splitName(iFrom, &fromSchema, &fromTable);
    splitName(iTo, &toSchema, &toTable);
    if (!quotedParts(iFrom, identifierQuote()).isEmpty() || !quotedParts(iTo, identifierQuote()).isEmpty()) {
        return QStringLiteral("ALTER TABLE %1 RENAME TO %2;")
                .arg(quoteTableName(iFrom), fromSchema == toSchema ? quoteName(toTable) : quoteTableName(iTo));
    }
    return TSqlDialect::renameTableSql(iFrom, iTo);
}

void TSqlPostgresDialect::addKey(TSqlCreatePlan &ioPlan, bool iPrimary, const QStringList &,
                                 const QString &iQuotedColumns) const
{
    ioPlan.keyStatements.append((iPrimary ? QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2);")
                                          : QStringLiteral("ALTER TABLE %1 ADD UNIQUE (%2);"))
                                        .arg(quoteTableName(ioPlan.table), iQuotedColumns));
}

QString TSqlPostgresDialect::columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &iEntry, const TSqlFieldDef &iField,
                                         QString *ioType) const
{
    // A collation of the column's own, checked as a name before anything runs.
    QString flags = collationFlag(ioPlan, iEntry, iField);
    // A serial column that goes on from a given number draws from a sequence
    // of its own, which starts there.
    if (iField.type == QLatin1String("SERIAL") && iEntry.contains(QStringLiteral("next_value"))) {
        // Written bare, so that its case folds the way the nextval literal's
        // does, in the table's schema where the table is named with it.
        const QStringList parts = quotedParts(ioPlan.table, identifierQuote());
        const QString schema = parts.size() == 2 ? quoteName(parts.first()) + QLatin1Char('.') : QString();
        const QString sequence
                = schema
                  + QStringLiteral("%1_%2_seq").arg(parts.size() == 2 ? parts.last() : ioPlan.table, iField.name);
        ioPlan.bareNames.append(TSqlBareName {
                sequence, TSqlNameUse::Table,
                QStringLiteral("sequence name (table \"%1\", column \"%2\")").arg(ioPlan.table, iField.name)});
        ioPlan.statements.append(QStringLiteral("DROP SEQUENCE IF EXISTS %1;").arg(sequence));
        ioPlan.statements.append(QStringLiteral("CREATE SEQUENCE %1 START %2;")
                                         .arg(sequence)
                                         .arg(iEntry.value(QStringLiteral("next_value")).toLongLong()));
        *ioType = QStringLiteral("INTEGER");
        flags += QStringLiteral(" DEFAULT nextval('%1')").arg(literalName(sequence));
    }
    if (iField.notNull) {
        flags += QStringLiteral(" NOT NULL");
    }
    return flags;
}

TSqlStatementBatch TSqlPostgresDialect::createStatements(const TSqlCreatePlan &iPlan) const
{
    TSqlStatementBatch batch;
    batch.run = TSqlStatementBatch::Run::List;
    batch.statements = iPlan.statements;
    batch.statements.append(QStringLiteral("CREATE TABLE %1 (\n %2 \n) WITH (OIDS=FALSE);")
                                    .arg(quoteTableName(iPlan.table), iPlan.definitions.join(QStringLiteral(",\n"))));
    batch.statements += iPlan.keyStatements;
    return batch;
}

QString TSqlPostgresDialect::typeStatement(const QString &iTable, const QString &iColumn, const QString &iType,
                                           bool iSized, int iLength) const
{
    if (!iSized) {
        return QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3;")
                .arg(quoteTableName(iTable), quoteName(iColumn), iType);
    }
    return QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3(%4);")
            .arg(quoteTableName(iTable), quoteName(iColumn), iType)
            .arg(iLength);
}

QString TSqlPostgresDialect::nullStatement(const QString &iTable, const QString &iColumn, bool iNotNull) const
{
    return (iNotNull ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL;")
                     : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL;"))
            .arg(quoteTableName(iTable), quoteName(iColumn));
}

// Only what differs from the column as it reads: a type that reads as the
// one asked for stays as it is.
TSqlStatementBatch TSqlPostgresDialect::alterColumnStatements(TSqlQueryV2 &, const QString &iTable,
                                                              const TSqlFieldDef &iField, const QString &iType,
                                                              const QVariantMap &iCurrent) const
{
    const TSqlFieldDef current {QVariant(iCurrent)};
    const bool known = !iCurrent.isEmpty();
    const bool sized = iField.portable
                       && (iField.type == QLatin1String("VARCHAR") || iField.type == QLatin1String("TIMESTAMP"))
                       && iField.length >= 1;
    TSqlStatementBatch batch;
    batch.run = TSqlStatementBatch::Run::List;
    if (!known || !iField.sameType(current)) {
        batch.statements.append(typeStatement(iTable, iField.name, iType, sized, iField.length));
    }
    if (!known || iField.notNull != current.notNull) {
        batch.statements.append(nullStatement(iTable, iField.name, iField.notNull));
    }
    return batch;
}

QStringList TSqlPostgresDialect::migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted,
                                                        const TSqlFieldDef &iCurrent, bool iOldServer) const
{
    TSqlFieldDef w = iWanted;
    // Only the key reads back as "SERIAL"; elsewhere the column is a plain
    // integer, and "SERIAL" is no type an ALTER accepts.
    if (w.type == QLatin1String("SERIAL") && iCurrent.type != QLatin1String("SERIAL")) {
        w.type = QStringLiteral("INTEGER");
    }
    const bool sizable = w.portable && (w.type == QLatin1String("VARCHAR") || w.type == QLatin1String("TIMESTAMP"));
    const QString type = columnType(w, iOldServer, TypeUse::MigrateAlter);
    const bool sameWord = w.portable ? w.type == iCurrent.type : w.sameType(iCurrent);
    QStringList statements;
    if (!sameWord) {
        statements.append(typeStatement(iTable, w.name, type, sizable && w.length > 0, w.length));
    }
    if (w.notNull != iCurrent.notNull) {
        statements.append(nullStatement(iTable, w.name, w.notNull));
    }
    if (sameWord && sizable && w.length != iCurrent.length) {
        // A VARCHAR without a length has no limit; PostgreSQL refuses a length of 0.
        const bool unlimited = w.type == QLatin1String("VARCHAR") && w.length <= 0;
        statements.append(typeStatement(iTable, w.name, type, !unlimited, w.length));
    }
    return statements;
}
