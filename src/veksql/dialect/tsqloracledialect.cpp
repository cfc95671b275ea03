/*
 * Oracle ("QOCI") dialect: it maps the generic type words to Oracle column types and reads them
 * back from the USER_ data dictionary views, wraps paged selects in ROWNUM queries, and runs its
 * statement lists directly. SERIAL columns are collected by columnFlags into the create plan, and
 * each one gets a sequence and a BEFORE INSERT trigger, added after CREATE TABLE or ADD. A wanted
 * TEXT or BYTEA type is refused by alterColumnStatements, and migrateAlterStatements yields
 * nothing for a column currently stored as one.
 */
#include "tsqloracledialect_p.h"

#include "tsqlqueryv2.h"

namespace {

// True for the two generic words that typeText turns into CLOB and BLOB when creating.
bool isLargeObject(const QString &iType) { return iType == QLatin1String("TEXT") || iType == QLatin1String("BYTEA"); }

} // namespace

QString TSqlOracleDialect::driverName() const { return QStringLiteral("QOCI"); }

QString TSqlOracleDialect::probeSql() const { return QStringLiteral("SELECT count(1) FROM DUAL"); }

QString TSqlOracleDialect::pagedSelect(const QString &iSelect, const QString &iOrderClause, const QStringList &,
                                       int iLimit, int iOffset) const
{
    const QString sql = iSelect + iOrderClause;
    // With neither a limit nor an offset, the select and its order clause pass through unchanged;
    // the unnamed column list is ignored in every case.
    if (iLimit <= 0 && iOffset <= 0) {
        return sql;
    }
    // The inner query numbers the ordered rows with ROWNUM as "row__number", and the outer WHERE
    // filters on that number; the bounds text comes from rowNumberBounds with the offset given
    // first.
    return QLatin1String("SELECT * FROM (SELECT ROWNUM AS \"row__number\", ROWNUM__ALIAS__TABLE.* FROM (") + sql
           + QLatin1String(" ) ROWNUM__ALIAS__TABLE ) WHERE ") + rowNumberBounds(iOffset, iLimit);
}

// A savepoint ends with its transaction; there is no release.
QString TSqlOracleDialect::savepointSql(SavepointStep iStep, const QString &iName) const
{
    // Release gives an empty string, and the other steps use the base form.
    return iStep == SavepointStep::Release ? QString() : TSqlDialect::savepointSql(iStep, iName);
}

// The pseudo-columns that read as one value for the row or the session.
const QStringList &TSqlOracleDialect::valueWords() const
{
    // Built once on first use: the standard words followed by the Oracle pseudo-columns.
    static const QStringList words
            = standardValueWords()
              + QStringLiteral("LOCALTIMESTAMP USER UID SYSDATE SYSTIMESTAMP SESSIONTIMEZONE DBTIMEZONE ROWNUM")
                        .split(QLatin1Char(' '));
    return words;
}

QString TSqlOracleDialect::clockSql(bool iDateOnly) const
{
    // Both forms read SYSDATE through DUAL as text, matching the VARCHAR forms that typeText gives
    // DATE and TIMESTAMP.
    return iDateOnly ? QStringLiteral("SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD') FROM DUAL")
                     : QStringLiteral("SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD HH24:MI:SS') FROM DUAL");
}

TSqlTypeGrammar TSqlOracleDialect::typeGrammar() const
{
    TSqlTypeGrammar grammar = TSqlDialect::typeGrammar();
    // Adds the words of Oracle's multi-word types and RAW to the base grammar's word list.
    grammar.words += QStringLiteral("WITH LOCAL TIME ZONE YEAR MONTH DAY SECOND TO RAW").split(QLatin1Char(' '));
    return grammar;
}

// The server-age flag is ignored.
QString TSqlOracleDialect::typeText(const QString &iWord, int iLength, bool, TypeUse iUse) const
{
    if (iWord == QLatin1String("SERIAL") || iWord == QLatin1String("INTEGER")) {
        return QStringLiteral("NUMBER");
    }
    if (iWord == QLatin1String("DOUBLE")) {
        return QStringLiteral("FLOAT");
    }
    if (iWord == QLatin1String("TEXT")) {
        return iUse == TypeUse::MigrateAlter ? iWord : QStringLiteral("CLOB");
    }
    if (iWord == QLatin1String("BYTEA")) {
        return iUse == TypeUse::MigrateAlter ? iWord : QStringLiteral("BLOB");
    }
    if (iWord == QLatin1String("DATE")) {
        // A date is kept as text of ten characters, the 'YYYY-MM-DD' form.
        return QStringLiteral("VARCHAR(10)");
    }
    if (iWord == QLatin1String("TIMESTAMP")) {
        // The timestamp text is 20 characters plus the given length, so a length of 3 gives a
        // length of 23.
        return lengthType(QStringLiteral("VARCHAR"), iLength + 20);
    }
    if (iWord == QLatin1String("VARCHAR")) {
        // A length of 0, or of 4000 or more, becomes CLOB; for example, 255 keeps VARCHAR with
        // length 255.
        return (iLength == 0 || iLength >= 4000) ? QStringLiteral("CLOB") : lengthType(iWord, iLength);
    }
    // An unknown word gives an empty type for Create and passes through unchanged for the other
    // uses.
    return iUse == TypeUse::Create ? QString() : iWord;
}

QString TSqlOracleDialect::constraintSql(const QString &iTable) const
{
    // Gives one row per column of each constraint on the table, with the constraint's type letter
    // joined in from USER_CONSTRAINTS.
    return QStringLiteral("SELECT CU.*,\nAU.CONSTRAINT_TYPE\nFROM USER_CONS_COLUMNS CU,\n"
                          "USER_CONSTRAINTS AU\nWHERE CU.CONSTRAINT_NAME = AU.CONSTRAINT_NAME\n"
                          "AND AU.TABLE_NAME = '%1'")
            .arg(literalName(iTable));
}

bool TSqlOracleDialect::constraintCounts(const QVariantMap &iRow) const
{
    const QString type = rowText(iRow, QStringLiteral("constraint_type"));
    // Only unique (U) and primary key (P) constraints count; rows of any other type are skipped.
    return type == QLatin1String("U") || type == QLatin1String("P");
}

bool TSqlOracleDialect::isUniqueConstraint(const QVariantMap &iRow) const
{
    return rowText(iRow, QStringLiteral("constraint_type")) == QLatin1String("U");
}

QString TSqlOracleDialect::columnSql(const QString &iTable) const
{
    // The join with USER_COL_COMMENTS adds each column's comment to its row.
    return QStringLiteral("SELECT T.*,\nC.COMMENTS\nFROM USER_TAB_COLUMNS T,\n"
                          "USER_COL_COMMENTS C\nWHERE T.TABLE_NAME = C.TABLE_NAME\n"
                          "AND T.COLUMN_NAME = C.COLUMN_NAME\nAND T.TABLE_NAME = '%1'")
            .arg(literalName(iTable));
}

QVariantMap TSqlOracleDialect::fieldFromRow(const QVariantMap &iRow, const QString &iKeyColumn) const
{
    const QString name = rowText(iRow, QStringLiteral("column_name"));
    const bool notNull = rowText(iRow, QStringLiteral("nullable")).toUpper() == QLatin1String("N");
    const QString t = rowText(iRow, QStringLiteral("data_type")).toUpper();
    QString word;
    int length = 0;
    if (t == QLatin1String("NUMBER")) {
        // NUMBER reads as SERIAL only for the key column, so any other NUMBER column reads back as
        // INTEGER.
        word = name == iKeyColumn ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    } else if (t == QLatin1String("FLOAT")) {
        word = QStringLiteral("DOUBLE");
    } else if (t == QLatin1String("VARCHAR2")) {
        word = QStringLiteral("VARCHAR");
        length = rowInt(iRow, QStringLiteral("data_length"));
        // A length of 4000 or more reads as 0, the length that typeText writes as CLOB.
        if (length >= 4000) {
            length = 0;
        }
    } else if (t == QLatin1String("CLOB")) {
        word = QStringLiteral("TEXT");
    } else if (t == QLatin1String("BLOB")) {
        word = QStringLiteral("BYTEA");
    } else if (t.startsWith(QLatin1String("TIMESTAMP"))) {
        word = QStringLiteral("TIMESTAMP");
        // For a timestamp, the length is taken from the scale, so TIMESTAMP(6) reads with length
        // 6.
        length = rowInt(iRow, QStringLiteral("data_scale"));
    } else if (t == QLatin1String("DATE")) {
        word = t;
    }
    // A data type matched by none of the branches leaves the type word empty.
    return fieldMap(name, word, length, notNull);
}

QString TSqlOracleDialect::columnFlags(TSqlCreatePlan &ioPlan, const QVariantMap &, const TSqlFieldDef &iField,
                                       QString *) const
{
    // The column is recorded here so that createStatements can add its sequence and trigger; only
    // the null flag goes into the definition.
    if (iField.type == QLatin1String("SERIAL")) {
        ioPlan.serialColumns.append(iField.name);
    }
    return iField.notNull ? QStringLiteral(" NOT NULL") : QString();
}

QStringList TSqlOracleDialect::serialStatements(const QString &iTable, const QString &iColumn) const
{
    // The names are built from the table and column, so table ITEMS with column ID gives
    // ITEMS_ID_SEQ and ITEMS_ID_TRIGGER.
    const QString sequence = escapeName(QStringLiteral("%1_%2_SEQ").arg(iTable, iColumn));
    const QString trigger = escapeName(QStringLiteral("%1_%2_TRIGGER").arg(iTable, iColumn));
    // The trigger sets the column from the sequence on every inserted row, replacing any value the
    // insert gave.
    return QStringList {
            QStringLiteral("CREATE SEQUENCE \"%1\" INCREMENT BY 1 \nSTART WITH 1 NOMAXVALUE NOMINVALUE NOCACHE")
                    .arg(sequence),
            QStringLiteral("CREATE OR REPLACE TRIGGER \"%1\"\nBEFORE INSERT ON \"%2\"\nFOR EACH ROW\nBEGIN\n"
                           "SELECT \"%3\".NEXTVAL INTO :NEW.\"%4\" FROM DUAL;\nEND;")
                    .arg(trigger, escapeName(iTable), sequence, escapeName(iColumn))};
}

TSqlStatementBatch TSqlOracleDialect::createStatements(const TSqlCreatePlan &iPlan) const
{
    TSqlStatementBatch batch;
    batch.run = TSqlStatementBatch::Run::DirectList;
    // The plan's own statements run first, then CREATE TABLE with the definitions followed by the
    // key clauses, then each serial column's sequence and trigger, which need the table to exist.
    batch.statements = iPlan.statements;
    batch.statements.append(QStringLiteral("CREATE TABLE %1 (\n %2 \n)")
                                    .arg(quoteTableName(iPlan.table),
                                         (iPlan.definitions + iPlan.keyClauses).join(QStringLiteral(",\n"))));
    for (const QString &column : iPlan.serialColumns) {
        batch.statements += serialStatements(iPlan.table, column);
    }
    return batch;
}

TSqlStatementBatch TSqlOracleDialect::addColumnStatements(const QString &iTable, const TSqlFieldDef &iField,
                                                          const QString &iDefinition) const
{
    TSqlStatementBatch batch;
    batch.run = TSqlStatementBatch::Run::DirectList;
    batch.statements.append(QStringLiteral("ALTER TABLE %1 ADD (%2)").arg(quoteTableName(iTable), iDefinition));
    if (iField.type == QLatin1String("SERIAL")) {
        // The sequence and trigger come after the ADD, once the column exists.
        batch.statements += serialStatements(iTable, iField.name);
    }
    return batch;
}

QString TSqlOracleDialect::modifySql(const QString &iTable, const TSqlFieldDef &iField, const QString &iType,
                                     bool iCurrentNotNull) const
{
    QString sql
            = QStringLiteral("ALTER TABLE %1 MODIFY %2 %3").arg(quoteTableName(iTable), quoteName(iField.name), iType);
    // Oracle refuses to set the null flag a column already has.
    if (iCurrentNotNull != iField.notNull) {
        sql += iField.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
    }
    return sql;
}

TSqlStatementBatch TSqlOracleDialect::alterColumnStatements(TSqlQueryV2 &iQuery, const QString &iTable,
                                                            const TSqlFieldDef &iField, const QString &iType,
                                                            const QVariantMap &) const
{
    TSqlStatementBatch batch;
    // A wanted TEXT or BYTEA type returns only the refusal, with no statements.
    if (isLargeObject(iField.type)) {
        batch.refusal = QStringLiteral("Oracle can't modify clob blob field");
        return batch;
    }
    // The current null flag comes from the table's structure; a column that is not found counts as
    // nullable, so a wanted NOT NULL is always written.
    bool currentNotNull = false;
    const QVariantList fields = iQuery.getTableStruct(iTable).value(QStringLiteral("field")).toList();
    for (const QVariant &field : fields) {
        const QVariantMap map = field.toMap();
        if (map.value(QStringLiteral("name")).toString() == iField.name) {
            currentNotNull = map.value(QStringLiteral("notnull")).toBool();
            break;
        }
    }
    batch.statements.append(modifySql(iTable, iField, iType, currentNotNull));
    return batch;
}

QString TSqlOracleDialect::renameTableSql(const QString &iFrom, const QString &iTo) const
{
    // This form keeps a trailing ";", unlike the statements that Oracle refuses with one.
    return QStringLiteral("RENAME %1 TO %2;").arg(quoteTableName(iFrom), quoteTableName(iTo));
}

QString TSqlOracleDialect::dropColumnSql(const QString &iTable, const QString &iColumn) const
{
    // Oracle's parenthesised DROP form.
    return QStringLiteral("ALTER TABLE %1 DROP(%2)").arg(quoteTableName(iTable), quoteName(iColumn));
}

// A column whose current type is compared as stored: CLOB and BLOB stay.
QStringList TSqlOracleDialect::migrateAlterStatements(const QString &iTable, const TSqlFieldDef &iWanted,
                                                      const TSqlFieldDef &iCurrent, bool iOldServer) const
{
    if (isLargeObject(iCurrent.storedType)) {
        return QStringList();
    }
    // With MigrateAlter, TEXT and BYTEA keep their generic word, and the current null flag limits
    // the statement to a real change of nullability.
    return QStringList {modifySql(iTable, iWanted,
                                  typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAlter),
                                  iCurrent.notNull)};
}

QString TSqlOracleDialect::migrateAddStatement(const QString &iTable, const TSqlFieldDef &iWanted,
                                               bool iOldServer) const
{
    // Unlike addColumnStatements, this adds no sequence or trigger for a SERIAL column.
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                   .arg(quoteTableName(iTable), quoteName(iWanted.name),
                        typeText(iWanted.type, iWanted.length, iOldServer, TypeUse::MigrateAdd))
           + (iWanted.notNull ? QStringLiteral(" NOT NULL") : QString());
}

QString TSqlOracleDialect::dropUniqueSql(const QString &iTable, const QString &iName) const
{
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(quoteTableName(iTable), quoteName(iName));
}

QString TSqlOracleDialect::addUniqueSql(const QString &iTable, const QString &iQuotedColumns,
                                        const QString &iName) const
{
    // The statement without its ";", which Oracle refuses.
    QString statement = TSqlDialect::addUniqueSql(iTable, iQuotedColumns, iName);
    // chop removes the last character whatever it is, so this depends on the base statement ending
    // in ";".
    statement.chop(1);
    return statement;
}

bool TSqlOracleDialect::runsStatementsDirectly() const { return true; }
