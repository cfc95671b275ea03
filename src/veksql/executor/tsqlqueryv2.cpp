#include "tsqlqueryv2.h"
#include "tsqlqueryv2_p.h"

#include "tsqlconnectionpoolv2.h"
#include "tsqlconnectionpoolv2_p.h"
#include "tsqldatautilv2.h"
#include "tsqldeleterv2.h"
#include "tsqlinserterv2.h"
#include "tsqlliteral_p.h"
#include "tsqlselectorv2.h"
#include "tsqlupdaterv2.h"
#include "tsqlwherecompsitev2.h"
#include "tsqlwheresimplev2.h"

#include "tlogger.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTextCodec>
#include <QVector>

namespace {

QString addressText(const void *iPointer) { return QString::number(quintptr(iPointer), 16); }

QVariantMap plainMap(const QVariantMap &iMap) { return TSqlLiteral::plain(QVariant(iMap)).toMap(); }

// An update or a delete never runs without a condition: an empty one matches
// no row.
QString conditionOrNone(const QString &iWhere) { return iWhere.isEmpty() ? QStringLiteral("(1=0)") : iWhere; }

} // namespace

// ----------------------------------------------------------------------
// TSqlSelectRun

QVariant TSqlSelectRun::value(int iColumn) const
{
    QVariant cell = query.value(iColumn);
    // Without a format only dates change; every other value goes through as
    // the helper would give it, without a call per cell of a large result.
    const int type = cell.userType();
    if (formats.at(iColumn).isEmpty() && type != QMetaType::QDate && type != QMetaType::QDateTime) {
        return cell.isNull() ? QVariant() : cell;
    }
    // Text the driver handed over as bytes is read as the UTF-8 it holds.
    // Bytes that are no UTF-8 are no JSON (null, as text that is none),
    // and no array text either (they stay as they are).
    if (type == QMetaType::QByteArray && !cell.isNull() && !bytesAsText.isEmpty() && bytesAsText.at(iColumn)) {
        const QByteArray bytes = cell.toByteArray();
        QTextCodec::ConverterState state;
        const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars == 0 && state.remainingChars == 0) {
            cell = text;
        } else if (formats.at(iColumn).compare(QLatin1String("ARRAY"), Qt::CaseInsensitive) != 0) {
            return QVariant();
        }
    }
    return TSqlDataUtilV2::formatSqlValue(cell, formats.at(iColumn));
}

QVariantMap TSqlSelectRun::rowMap() const
{
    QVariantMap row;
    for (int column : columns) {
        row.insert(names.at(column), value(column));
    }
    return row;
}

QVariantList TSqlSelectRun::rowList() const
{
    QVariantList row;
    row.reserve(columns.size());
    for (int column : columns) {
        row.append(value(column));
    }
    return row;
}

QStringList TSqlSelectRun::fieldNames() const
{
    QStringList fields;
    for (int column : columns) {
        fields.append(names.at(column));
    }
    return fields;
}

QString TSqlSelectRun::shownName(int iPosition) const
{
    return iPosition < columns.size() ? names.at(columns.at(iPosition)) : QString();
}

// ----------------------------------------------------------------------
// TSqlQueryV2Private

TSqlQueryV2Private::TSqlQueryV2Private(TSqlQueryV2 *iQ)
    : q_ptr(iQ)
{}

void TSqlQueryV2Private::checkQueryError(const QSqlQuery &iQuery) { checkQueryError(iQuery.lastError()); }

void TSqlQueryV2Private::checkQueryError(const QSqlError &iError)
{
    if (!iError.isValid()) {
        return;
    }
    // The server goes on without a transaction: a new one keeps the next
    // statements of the open levels from committing on their own.
    if (transNum > 0 && transactionStarted && dialect && dialect->endsTransaction(iError)) {
        transactionLost = true;
        transactionStarted = database.transaction();
    }
    const QString text = iError.text();
    VEK_LOG(QStringLiteral("SQL_QUERY_ERROR[%1]:%2").arg(int(iError.type())).arg(text), "debug", 5);
    if (text == lastErrorText) {
        return;
    }
    lastErrorText = text;
    error.setError(error.text() + text + QLatin1Char('\n'), QString(QChar(int(iError.type()))),
                   QStringLiteral("SQL_QUERY_ERROR"), QString());
}

namespace {

// Counts the sessions the executors opened on a connection, kept on its
// driver so that every executor sharing the connection sees it.
const char *const kSessionCount = "vekSessionCount";
// Counts the SET statements run through the executors on a connection: one
// may have changed how the session reads literals.
const char *const kSettingCount = "vekSettingCount";

// The address of the driver's native connection, 0 when it gives none.
quintptr nativeHandle(const QSqlDriver *iDriver)
{
    const QVariant handle = iDriver ? iDriver->handle() : QVariant();
    const bool pointer = handle.isValid() && QMetaType::sizeOf(handle.userType()) == int(sizeof(void *))
                         && QByteArray(handle.typeName()).endsWith('*');
    return pointer ? *static_cast<const quintptr *>(handle.constData()) : 0;
}

} // namespace

QString TSqlQueryV2Private::connectionKey() const
{
    // The driver object tells one connection from the next one of the same
    // name; the server and database tell where a connection moved to.
    return database.connectionName() + QLatin1Char('@') + QString::number(quintptr(database.driver()), 16)
           + QLatin1Char('/') + database.hostName() + QLatin1Char(':') + QString::number(database.port())
           + QLatin1Char('/') + database.databaseName();
}

QString TSqlQueryV2Private::sessionKey() const
{
    // A reopen by an executor counts on the driver; one by anybody else gives
    // the driver a new native connection, whose address is all but always new.
    const QSqlDriver *driver = database.driver();
    const QVariant count = driver ? driver->property(kSessionCount) : QVariant();
    return connectionKey() + QLatin1Char('#') + QString::number(nativeHandle(driver), 16) + QLatin1Char('#')
           + count.toString();
}

void TSqlQueryV2Private::startSession()
{
    if (QSqlDriver *driver = database.driver()) {
        driver->setProperty(kSessionCount, driver->property(kSessionCount).toULongLong() + 1);
    }
    dropPreparedInserts();
    forgetConnectionFacts();
}

QString TSqlQueryV2Private::literalType() const
{
    if (!dialect || !dialect->literalsDependOnSession() || !database.isOpen())
        return database.driverName();
    // Asked again in every new session and after every SET through an
    // executor. A literal that takes a backslash as it stands ends early in a
    // session that reads it as an escape, and runs the rest of the value as
    // SQL: that mode is asked for every time, so that a session ended while
    // idle, or a mode set by other means, never meets a stale answer (a dead
    // connection answers nothing, which gives the escaping form).
    const QSqlDriver *driver = database.driver();
    const QString key
            = sessionKey() + QLatin1Char('#') + (driver ? driver->property(kSettingCount).toString() : QString());
    if (key != literalTypeSession || literalTypeCache != database.driverName()) {
        literalTypeSession = key;
        literalTypeCache = dialect->sessionLiteralType(database);
    }
    return literalTypeCache;
}

namespace {

bool holdsNul(const QVariant &iValue)
{
    const QVariant value = TSqlDataUtilV2::variantToSqlValue(iValue);
    return value.userType() == QMetaType::QString && value.toString().contains(QChar(0));
}

// The first key of a condition map (or of the maps in a condition list)
// whose value holds U+0000.
QString nulConditionField(const QVariant &iWhere)
{
    const QVariant where = TSqlLiteral::plain(iWhere);
    if (where.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = where.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QVariant value = it.value().userType() == QMetaType::QVariantMap
                                           ? it.value().toMap().value(QStringLiteral("value"))
                                           : it.value();
            if (holdsNul(value))
                return it.key();
        }
    } else if (TSqlLiteral::isList(where)) {
        const QVariantList list = where.toList();
        for (const QVariant &element : list) {
            const QString field = nulConditionField(element);
            if (!field.isEmpty())
                return field;
        }
    }
    return QString();
}

} // namespace

void TSqlQueryV2Private::setNulError(const QString &iField)
{
    const QString text
            = iField.isEmpty()
                      ? QStringLiteral("A value in the statement holds a NUL character (U+0000), which the database "
                                       "cannot take; nothing was sent.")
                      : QStringLiteral("The value of field \"%1\" holds a NUL character (U+0000), which the database "
                                       "cannot take; nothing was sent.")
                                .arg(iField);
    TLogger::instance()->writeLog(QStringLiteral("SQL_QUERY_ERROR:%1").arg(text), QStringLiteral("debug"), QString(),
                                  TLOG_POS, 5);
    lastErrorText = text;
    error.setError(error.text() + text + QLatin1Char('\n'), QString(QChar(int(QSqlError::StatementError))),
                   QStringLiteral("SQL_QUERY_ERROR"), QString());
}

bool TSqlQueryV2Private::refuseNulValues(const QVariantMap &iData, const QStringList &iFields)
{
    const QStringList fields = iFields.isEmpty() ? QStringList(iData.keys()) : iFields;
    for (const QString &field : fields) {
        if (holdsNul(iData.value(field))) {
            setNulError(field);
            return true;
        }
    }
    return false;
}

bool TSqlQueryV2Private::refuseNulCondition(const QString &iSqlStr, const QVariant &iWhere)
{
    if (!iSqlStr.contains(QChar(0)))
        return false;
    setNulError(nulConditionField(iWhere));
    return true;
}

namespace {

// A where tree nested deeper than this is refused rather than walked.
const int kMaxWhereDepth = 256;

const QString kNameRefused = QStringLiteral("SQL_NAME_REFUSED");

} // namespace

void TSqlQueryV2Private::setRefusal(const QString &iText)
{
    // Outside a transaction the refusal is the call's only failure and no
    // commit will report it; inside one it joins the errors that the
    // caller's commit reports.
    if (transNum > 0) {
        VEK_LOG(QStringLiteral("%1:%2").arg(kNameRefused, iText), "debug", 5);
        lastErrorText = iText;
        error.setError(error.text() + iText + QLatin1Char('\n'), QStringLiteral("Name error"), kNameRefused, QString());
        return;
    }
    VEK_LOG(iText, "error", 0);
    lastErrorText.clear();
    failedStatement.clear();
    error.setError(iText, QStringLiteral("Name error"), kNameRefused, QString());
}

bool TSqlQueryV2Private::refuseName(const QString &iName, TSqlNameUse iUse, const QString &iRole)
{
    if (dialect ? dialect->acceptsName(iName, iUse) : TSqlDialect::acceptsName(iName, iUse, identifierQuote())) {
        return false;
    }
    const QString quotes = dialect ? dialect->nameQuotes() : identifierQuote();
    const QStringList &values = dialect ? dialect->valueWords() : TSqlDialect::standardValueWords();
    // The quoting this connection's own dialect reads, so that the message
    // shows a way that works here.
    QStringList quoting;
    for (const QChar quote : quotes) {
        quoting.append(quote == QLatin1Char('[') ? QStringLiteral("[ ]") : QString(quote));
    }
    // The words this server reads as values are named: bare, they look like names.
    const bool mySql = dialect && dialect->identifierQuote() == QLatin1String("`");
    const QString names
            = QStringLiteral("an identifier (letters, digits, \"_\" and \"$\") or an identifier between %1 quotes, "
                             "optionally qualified; bare, it is none of the words this server reads as a value "
                             "(%2)%3")
                      .arg(quoting.join(QLatin1String(" or ")), values.join(QLatin1String(", ")),
                           mySql ? QStringLiteral(" and no number such as 0x1F, 0b101 or 1e5") : QString());
    QString rule;
    switch (iUse) {
    case TSqlNameUse::Catalog:
        rule = QStringLiteral("the driver writes it into a literal of its own, so it is not empty and holds no "
                              "single quote or NUL");
        break;
    case TSqlNameUse::OrderTerm:
    case TSqlNameUse::GroupTerm:
    case TSqlNameUse::SelectItem:
        rule = QStringLiteral("a term is a name, a column position, a number, a string literal or a call of %1 on "
                              "such terms (DISTINCT in an aggregate or before the first select field, \"*\" in "
                              "COUNT), \"AS\" an alias after a select field, ASC or DESC after an order term; a name "
                              "is %2")
                       .arg(TSqlDialect::reportFunctions().join(QLatin1String(", ")), names);
        break;
    default:
        rule = QStringLiteral("a name is %1").arg(names);
        break;
    }
    setRefusal(QStringLiteral("Refused %1 \"%2\": %3; nothing was sent.").arg(iRole, iName, rule));
    return true;
}

bool TSqlQueryV2Private::refuseNames(const QStringList &iNames, TSqlNameUse iUse, const QString &iRole)
{
    for (const QString &name : iNames) {
        if (refuseName(name, iUse, iRole)) {
            return true;
        }
    }
    return false;
}

bool TSqlQueryV2Private::refuseNames(const QList<TSqlBareName> &iNames)
{
    for (const TSqlBareName &name : iNames) {
        if (refuseName(name.name, name.use, name.role)) {
            return true;
        }
    }
    return false;
}

bool TSqlQueryV2Private::refuseConditionNames(const QVariant &iWhere)
{
    const QVariant where = TSqlLiteral::plain(iWhere);
    if (where.userType() == QMetaType::QVariantMap) {
        return refuseNames(where.toMap().keys(), TSqlNameUse::Column, QStringLiteral("where field"));
    }
    if (TSqlLiteral::isList(where)) {
        return refuseNames(where.toStringList(), TSqlNameUse::Column, QStringLiteral("where field"));
    }
    return false;
}

bool TSqlQueryV2Private::refuseWhereNames(const TSqlWhereAbsV2 &iNode, int iDepth)
{
    if (const auto *simple = dynamic_cast<const TSqlWhereSimpleV2 *>(&iNode)) {
        return refuseName(simple->field(), TSqlNameUse::Column, QStringLiteral("where field"));
    }
    const auto *composite = dynamic_cast<const TSqlWhereCompsiteV2 *>(&iNode);
    if (!composite) {
        return false;
    }
    if (iDepth >= kMaxWhereDepth) {
        setRefusal(QStringLiteral("Refused a where tree nested deeper than %1 levels; nothing was sent.")
                           .arg(kMaxWhereDepth));
        return true;
    }
    const QList<TSqlWhereAbsV2 *> items = composite->items();
    for (const TSqlWhereAbsV2 *item : items) {
        if (item && refuseWhereNames(*item, iDepth + 1)) {
            return true;
        }
    }
    return false;
}

bool TSqlQueryV2Private::refuseSelectorNames(const TSqlSelectorV2 &iSelector)
{
    // DISTINCT before the first item makes the whole select distinct; the
    // item after it is checked like any other.
    QStringList fields = iSelector.field();
    const QString distinctItem = fields.isEmpty() ? QString() : TSqlDialect::withoutDistinct(fields.first());
    if (!distinctItem.isNull()) {
        fields.first() = distinctItem;
    }
    return refuseName(iSelector.table(), TSqlNameUse::Table, QStringLiteral("table name"))
           || refuseNames(fields, TSqlNameUse::SelectItem, QStringLiteral("select field"))
           || refuseNames(iSelector.group(), TSqlNameUse::GroupTerm, QStringLiteral("group term"))
           || refuseNames(iSelector.order(), TSqlNameUse::OrderTerm, QStringLiteral("order term"))
           || refuseWhereNames(iSelector.where());
}

void TSqlQueryV2Private::logSql(const QString &iSqlStr) const
{
    if (TLogger::instance()->debugLevel() >= 4) {
        TLogger::instance()->writeLog(iSqlStr, QStringLiteral("sql"), QString(), QString(), 4);
    }
}

QString TSqlQueryV2Private::identifierQuote() const
{
    return dialect ? dialect->identifierQuote() : QStringLiteral("\"");
}

QString TSqlQueryV2Private::escapeName(const QString &iName) const
{
    return TSqlDialect::escapeName(iName, identifierQuote());
}

QString TSqlQueryV2Private::quoteName(const QString &iName) const
{
    return TSqlDialect::quoteName(iName, identifierQuote());
}

QString TSqlQueryV2Private::expressionText(const QString &iText) const
{
    return dialect ? dialect->expressionText(iText) : iText;
}

QString TSqlQueryV2Private::quoteTableName(const QString &iName) const
{
    return TSqlDialect::quoteTableName(iName, identifierQuote());
}

bool TSqlQueryV2Private::qualifiedElsewhere(const QString &iTable) const
{
    const int dot = iTable.indexOf(QLatin1Char('.'));
    return dialect && dot > 0 && dialect->acceptsName(iTable, TSqlNameUse::Table) && !iTable.contains(identifierQuote())
           && !dialect->qualifiedTableSql(iTable.left(dot), iTable.mid(dot + 1)).isEmpty();
}

QSqlQuery TSqlQueryV2Private::preparedInsert(const QString &iSqlStr, bool *oPrepared)
{
    dropStalePreparedInserts();
    const auto it = insertCache.constFind(iSqlStr);
    if (it != insertCache.constEnd()) {
        *oPrepared = false;
        return it.value();
    }
    // Inserts of many shapes: keep a bounded set.
    if (insertCache.size() >= 32) {
        dropPreparedInserts();
    }
    *oPrepared = true;
    QSqlQuery query(database);
    query.prepare(iSqlStr);
    // A failed prepare is not kept: the next call prepares and reports again.
    if (!query.lastError().isValid()) {
        insertCache.insert(iSqlStr, query);
    }
    return query;
}

void TSqlQueryV2Private::dropPreparedInserts()
{
    if (transactionStarted) {
        // Bounded where the server frees them in the transaction, and inserts
        // keep failing in it.
        if (retiredInserts.size() >= 64) {
            retiredInserts.clear();
        }
        retiredInserts += insertCache.values();
    }
    insertCache.clear();
}

void TSqlQueryV2Private::dropStalePreparedInserts()
{
    const QString session = sessionKey();
    if (session != insertSession) {
        dropPreparedInserts();
        insertSession = session;
    }
}

namespace {

// A column name as the server lists it: unquoted when written between
// backquotes; empty when qualified or otherwise not a single name.
QString listedColumnName(const QString &iName)
{
    if (iName.size() >= 2 && iName.startsWith(QLatin1Char('`')) && iName.endsWith(QLatin1Char('`'))) {
        const QString inner = iName.mid(1, iName.size() - 2);
        if (inner.count(QLatin1Char('`')) % 2 == 0) {
            QString doubled = inner;
            doubled.remove(QStringLiteral("``"));
            if (!doubled.contains(QLatin1Char('`'))) {
                return QString(inner).replace(QStringLiteral("``"), QStringLiteral("`"));
            }
        }
        return QString();
    }
    if (iName.contains(QLatin1Char('.')) || iName.contains(QLatin1Char('`'))) {
        return QString();
    }
    return iName;
}

// What an insert reads of a table on a server without RETURNING.
struct TableFacts
{
    QString keyColumn; // the auto-increment column
    QStringList columns;

    // Whether a returned field can be read through the key column.
    bool serves(const QString &iReturnField) const
    {
        const QString field = listedColumnName(iReturnField);
        return !keyColumn.isEmpty() && (field.isEmpty() || columns.contains(field, Qt::CaseInsensitive));
    }
};

// The table facts of every connection of the process, asked once per table
// and connection. A schema operation on any connection forgets the table
// on all of them: they may reach the same database.
class TableFactsCache
{
public:
    bool find(const QString &iConnection, const QString &iTable, TableFacts *oFacts)
    {
        QMutexLocker lock(&mutex);
        const auto it = entries.constFind(qMakePair(iConnection, iTable));
        if (it == entries.constEnd()) {
            return false;
        }
        *oFacts = it.value();
        return true;
    }

    void keep(const QString &iConnection, const QString &iTable, const TableFacts &iFacts)
    {
        QMutexLocker lock(&mutex);
        // Connections come and go under new names: keep a bounded set.
        if (entries.size() >= 1024) {
            entries.clear();
        }
        entries.insert(qMakePair(iConnection, iTable), iFacts);
    }

    // Every entry whose table ends in the same name, in any case and quoting
    // (forgetting too much only costs a lookup); all of them for an empty name.
    void forget(const QString &iTable)
    {
        const QString name = plainTableName(iTable);
        QMutexLocker lock(&mutex);
        for (auto it = entries.begin(); it != entries.end();) {
            if (name.isEmpty() || plainTableName(it.key().second) == name) {
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void forgetConnection(const QString &iConnection)
    {
        QMutexLocker lock(&mutex);
        for (auto it = entries.begin(); it != entries.end();) {
            if (it.key().first == iConnection) {
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    static QString plainTableName(const QString &iTable)
    {
        QString name = iTable.toLower();
        name.remove(QLatin1Char('`')).remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }

    QMutex mutex;
    QHash<QPair<QString, QString>, TableFacts> entries;
};

TableFactsCache &tableFactsCache()
{
    static TableFactsCache cache;
    return cache;
}

// The table's columns and its auto-increment column as the server lists
// them; false with the query's error when it cannot be asked.
bool readTableFacts(TSqlQueryV2Private *iD, const QString &iTableStr, TableFacts *oFacts)
{
    // The table name passed the same check as for the insert that follows.
    const QString sql = QStringLiteral("SHOW COLUMNS FROM ") + iTableStr;
    iD->logSql(sql);
    QSqlQuery query(iD->database);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        iD->checkQueryError(query);
        return false;
    }
    while (query.next()) {
        const QString name = query.value(0).toString();
        oFacts->columns.append(name);
        if (oFacts->keyColumn.isEmpty()
            && query.value(5).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)) {
            oFacts->keyColumn = name;
        }
    }
    iD->checkQueryError(query);
    return true;
}

// The table's facts asked of the server, and kept when they serve the
// returned field; false with the query's error when they cannot be asked.
bool lookUpTableFacts(TSqlQueryV2Private *iD, const QString &iTableStr, const QString &iReturnField, TableFacts *oFacts)
{
    *oFacts = TableFacts();
    if (!readTableFacts(iD, iTableStr, oFacts)) {
        return false;
    }
    if (oFacts->serves(iReturnField)) {
        tableFactsCache().keep(iD->connectionKey(), iTableStr, *oFacts);
    }
    return true;
}

// The value the caller gave a column of the row; invalid when none.
QVariant givenValue(const TSqlInsertPlan &iPlan, const QString &iColumn)
{
    for (auto it = iPlan.data.constBegin(); it != iPlan.data.constEnd(); ++it) {
        if (it.key().compare(iColumn, Qt::CaseInsensitive) == 0 && iPlan.fields.contains(it.key())) {
            return it.value();
        }
    }
    return QVariant();
}

// Whether the insert's own answer contradicts the key column looked up: the
// server made no auto-increment value, or another one than the key the
// caller gave that column. Another program made the table anew.
bool contradictsKeyColumn(const TSqlInsertPlan &iPlan, const QVariant &iLastId)
{
    const qlonglong last = iLastId.toLongLong();
    if (last == 0) {
        return true;
    }
    bool numeric = false;
    const QVariant given = givenValue(iPlan, iPlan.keyColumn);
    const qlonglong key = given.isNull() ? 0 : given.toLongLong(&numeric);
    return numeric && key != 0 && key != last;
}

} // namespace

bool TSqlQueryV2Private::returnsThroughKey() const
{
    return dialect && dialect->driverName() == QLatin1String("QMYSQL");
}

void TSqlQueryV2Private::forgetTableFacts(const QString &iTable) { tableFactsCache().forget(iTable); }

void TSqlQueryV2Private::forgetConnectionFacts() { tableFactsCache().forgetConnection(connectionKey()); }

QString TSqlQueryV2Private::insertKeyColumn(const QString &iTableStr, const QString &iReturnField)
{
    TableFacts facts;
    // What no longer serves is asked again: another program may have changed the table.
    if ((!tableFactsCache().find(connectionKey(), iTableStr, &facts) || !facts.serves(iReturnField))
        && !lookUpTableFacts(this, iTableStr, iReturnField, &facts)) {
        return QString();
    }
    if (facts.keyColumn.isEmpty()) {
        setStatementError(QStringLiteral("Table %1 has no auto-increment column: on this server the returned field "
                                         "\"%2\" of a new row is read through it; nothing was inserted.")
                                  .arg(iTableStr, iReturnField));
        return QString();
    }
    if (!facts.serves(iReturnField)) {
        setStatementError(QStringLiteral("Table %1 has no column \"%2\" to return; nothing was inserted.")
                                  .arg(iTableStr, iReturnField));
        return QString();
    }
    return facts.keyColumn;
}

QVariant TSqlQueryV2Private::insertedValue(const QString &iTableStr, const QString &iReturnField,
                                           const QString &iKeyColumn, const QVariant &iKey, bool *oUnread)
{
    if (listedColumnName(iReturnField).compare(iKeyColumn, Qt::CaseInsensitive) == 0) {
        return TSqlDataUtilV2::formatSqlValue(iKey, QStringLiteral("STRING"));
    }
    const QString sql
            = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(iReturnField, iTableStr, quoteName(iKeyColumn));
    logSql(sql);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(iKey);
    query.exec();
    QVariant result;
    if (query.next()) {
        result = TSqlDataUtilV2::formatSqlValue(query.value(0), QStringLiteral("STRING"));
    } else {
        // The table may have changed under the columns looked up for it.
        forgetTableFacts(iTableStr);
        *oUnread = true;
        if (!query.lastError().isValid()) {
            setStatementError(QStringLiteral("The new row of %1 was not found under its key %2 = %3, so its field "
                                             "\"%4\" cannot be returned.")
                                      .arg(iTableStr, iKeyColumn, iKey.toString(), iReturnField));
        }
    }
    checkQueryError(query);
    query.finish();
    return result;
}

void TSqlQueryV2Private::setStatementError(const QString &iText)
{
    TLogger::instance()->writeLog(QStringLiteral("SQL_QUERY_ERROR:%1").arg(iText), QStringLiteral("debug"), QString(),
                                  TLOG_POS, 5);
    lastErrorText = iText;
    error.setError(error.text() + iText + QLatin1Char('\n'), QString(QChar(int(QSqlError::StatementError))),
                   QStringLiteral("SQL_QUERY_ERROR"), QString());
}

void TSqlQueryV2Private::applyConnectOptions()
{
    if (dialect) {
        const QString options = database.connectOptions();
        const QString needed = dialect->connectOptions(options);
        if (needed != options) {
            database.setConnectOptions(needed);
        }
    }
}

void TSqlQueryV2Private::setConnection(const QSqlDatabase &iDatabase)
{
    database = iDatabase;
    dialect = TSqlDialect::forDriver(iDatabase.driverName());
}

bool TSqlQueryV2Private::runSelect(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                                   const QVariantMap &iParamMap, bool iCheckPrepared, bool iFirstRowOnly,
                                   const std::function<void(const TSqlSelectRun &)> &iHeader,
                                   const std::function<void(const TSqlSelectRun &)> &iRow)
{
    Q_Q(TSqlQueryV2);
    const QVariantMap params = plainMap(iParamMap);
    if (refuseNulCondition(iSqlStr, QVariant()) || refuseNulValues(params, QStringList())) {
        return false;
    }
    if (!q->begin(true)) {
        return false;
    }
    const QVariantMap formats = plainMap(iFieldFormat);

    TSqlSelectRun run;
    run.query = QSqlQuery(database);
    logSql(iSqlStr);
    run.query.setForwardOnly(true);
    run.query.prepare(iSqlStr);
    // The statement's first failure is its cause: after a failed prepare or
    // execute the later steps fail too, with texts that no longer say why.
    QSqlError firstError = run.query.lastError();
    if (iCheckPrepared) {
        checkQueryError(firstError);
    }
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        run.query.bindValue(QLatin1Char(':') + it.key(), TSqlDataUtilV2::variantToSqlValue(it.value()));
    }
    run.query.exec();
    if (!firstError.isValid()) {
        firstError = run.query.lastError();
    }

    const QSqlRecord record = run.query.record();
    int paging = -1;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        run.names.append(name);
        run.formats.append(formats.value(name).toString());
        if (dialect && dialect->handsTextAsBytes()) {
            const QString format = run.formats.last().toUpper();
            run.bytesAsText.append(format == QLatin1String("JSON") || format == QLatin1String("JSONB")
                                   || format == QLatin1String("ARRAY"));
        }
        if (paging < 0 && name.compare(QLatin1String("row__number"), Qt::CaseInsensitive) == 0) {
            paging = i;
        } else {
            run.columns.append(i);
        }
    }
    if (iHeader) {
        iHeader(run);
    }
    while (run.query.next()) {
        iRow(run);
        if (iFirstRowOnly) {
            break;
        }
    }
    if (!firstError.isValid()) {
        firstError = run.query.lastError();
    }
    checkQueryError(firstError);
    if (firstError.isValid() && failedStatement.isEmpty()) {
        // Bound values stay out of the log; the text is cut where a long
        // inline list would swamp the line.
        const int maxShown = 2000;
        failedStatement = iSqlStr.size() > maxShown ? iSqlStr.left(maxShown) + QStringLiteral("...") : iSqlStr;
    }
    // Rows left unread keep the statement running, and SQLite and MySQL then
    // refuse the commit.
    run.query.finish();
    q->commit();
    return true;
}

QString TSqlQueryV2Private::insertSql(const QString &iTableStr, const QStringList &iFields) const
{
    QStringList columns;
    QStringList marks;
    for (const QString &field : iFields) {
        columns.append(quoteName(field));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(iTableStr, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

int TSqlQueryV2Private::updateRow(const QString &iTableStr, const QVariantMap &iDataMap, const QVariant &iWhere,
                                  const QVariantMap &iUpdatePolicy, const QStringList &iFields, bool *oFailed)
{
    Q_Q(TSqlQueryV2);
    *oFailed = true;
    if (refuseName(iTableStr, TSqlNameUse::Table, QStringLiteral("table name")) || refuseConditionNames(iWhere)) {
        return -1;
    }
    const QString where = conditionOrNone(TSqlDataUtilV2::variant2AndWhere(iWhere, iDataMap, QString(), literalType()));
    const QStringList fields = iFields.isEmpty() ? QStringList(iDataMap.keys()) : iFields;
    if (refuseNulCondition(where, iWhere) || refuseNulValues(iDataMap, fields)) {
        return -1;
    }
    QStringList assignments;
    for (const QString &field : fields) {
        const QString name = quoteName(field);
        const QString policy = iUpdatePolicy.value(field).toString().toUpper();
        if (policy == QLatin1String("JSON_MERGE")) {
            assignments.append(name + QStringLiteral(" = COALESCE(") + name + QStringLiteral(", '{}'::jsonb) || ?"));
        } else if (policy == QLatin1String("ARRAY_APPEND")) {
            assignments.append(name + QStringLiteral(" = ") + name + QStringLiteral(" || ?"));
        } else {
            assignments.append(name + QStringLiteral(" =  ?"));
        }
    }
    if (!q->begin(true)) {
        return 0;
    }
    const QString sql
            = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(iTableStr, assignments.join(QLatin1Char(',')), where);
    logSql(sql);
    QSqlQuery query(database);
    query.prepare(sql);
    checkQueryError(query);
    for (int i = 0; i < fields.size(); ++i) {
        query.bindValue(i, TSqlDataUtilV2::variantToSqlValue(iDataMap.value(fields.at(i))));
    }
    *oFailed = !query.exec();
    checkQueryError(query);
    q->commit();
    return query.numRowsAffected();
}

// ----------------------------------------------------------------------
// Construction, connection and transactions

TSqlQueryV2::TSqlQueryV2(QObject *iParent)
    : QObject(iParent)
    , d(new TSqlQueryV2Private(this))
{
    VEK_LOG(QStringLiteral("New TSqlQueryV2 0x%1").arg(addressText(this)), "debug", 5);
}

TSqlQueryV2::TSqlQueryV2(const QSqlDatabase &iDatabase, QObject *iParent)
    : QObject(iParent)
    , d(new TSqlQueryV2Private(this))
{
    VEK_LOG(QStringLiteral("New TSqlQueryV2 0x%1").arg(addressText(this)), "debug", 5);
    d->setConnection(iDatabase);
}

TSqlQueryV2::~TSqlQueryV2() { close(); }

bool TSqlQueryV2::open(bool iCheckConnectionBol)
{
    // A session opened here is a new one, also where the driver closed the
    // connection after losing it: nothing prepared or looked up in the old
    // one holds. It gets the options the executor needs, as a pooled one
    // does (MySQL's count of matched rows), also where the caller made it.
    if (!d->database.isOpen()) {
        d->applyConnectOptions();
        if (d->database.open()) {
            d->startSession();
            return true;
        }
    } else if (!iCheckConnectionBol || isConnected()) {
        return true;
    } else {
        d->database.close();
        qDebug() << "close table.....";
        d->applyConnectOptions();
        if (d->database.open()) {
            d->startSession();
            return true;
        }
    }
    const QSqlError dbError = d->database.lastError();
    d->error.setError(dbError.text(), QString(QChar(int(dbError.type()))), QStringLiteral("OPEN_DATABASE_FAILED"),
                      QString());
    qDebug() << "OpenDatabaseError:" << TSqlConnectionPoolV2Private::maskPassword(d->database, d->error.text());
    TSqlConnectionPoolV2Private::logOpenFailure(d->database);
    return false;
}

bool TSqlQueryV2::isConnected()
{
    if (!d->dialect) {
        return false;
    }
    const QString probe = d->dialect->probeSql();
    if (probe.isEmpty()) {
        return true;
    }
    QSqlQuery query(d->database);
    return query.exec(probe);
}

bool TSqlQueryV2::close()
{
    if (d->closed) {
        return false;
    }
    VEK_LOG(QStringLiteral("Close TSqlQueryV2 0x%1").arg(addressText(this)), "debug", 5);
    if (d->transNum > 0) {
        d->database.rollback();
        d->transNum = 0;
        d->transactionStarted = false;
        d->transactionLost = false;
    }
    d->retiredInserts.clear();
    d->dropPreparedInserts();
    TSqlConnectionPoolV2::instance()->releaseConnection(d->database.connectionName());
    d->closed = true;
    return true;
}

bool TSqlQueryV2::begin(bool iCheckConnectionBol) { return d->beginLevel(iCheckConnectionBol, QString()); }

bool TSqlQueryV2Private::beginLevel(bool iCheckConnection, const QString &iBeginSql)
{
    Q_Q(TSqlQueryV2);
    ++transNum;
    if (transNum > 1) {
        return true;
    }
    if (!q->open(iCheckConnection)) {
        transNum = 0;
        return false;
    }
    lastErrorText.clear();
    failedStatement.clear();
    error.clearError();
    transactionLost = false;
    // Outside the transaction: PostgreSQL's driver frees a prepared statement
    // on the session it has now, where the statement of an old session is
    // unknown and the failure would spoil the transaction.
    dropStalePreparedInserts();
    retiredInserts.clear();
    if (iBeginSql.isEmpty()) {
        transactionStarted = database.transaction();
    } else {
        QSqlQuery query(database);
        logSql(iBeginSql);
        transactionStarted = query.exec(iBeginSql);
        if (!transactionStarted) {
            checkQueryError(query);
            transNum = 0;
            return false;
        }
    }
    transNum = 1;
    VEK_LOG(QStringLiteral("Begin Transaction"), "debug", 5);
    return true;
}

int TSqlQueryV2::commit()
{
    if (d->transNum <= 1) {
        VEK_LOG(QStringLiteral("Commit Transaction"), "debug", 5);
        const bool started = d->transNum == 1 && d->transactionStarted;
        // A server that refuses the commit (PostgreSQL after a failed
        // statement rolls back instead) has lost the work: say so.
        // SQLite keeps its transaction open after a refused COMMIT (a
        // reader holds the file): end it, or the connection keeps the write
        // lock and a later begin() nests inside the lost work.
        if (d->transactionLost) {
            d->database.rollback();
            d->setStatementError(QStringLiteral("The database rolled the transaction back on its own after a "
                                                "failed statement; nothing of it was committed."));
        } else if (!d->database.commit() && started) {
            d->checkQueryError(d->database.lastError());
            d->database.rollback();
        }
        d->transactionStarted = false;
        d->transactionLost = false;
        d->retiredInserts.clear();
        d->transNum = 1;
        if (d->error.isValid()) {
            VEK_LOG(d->failedStatement.isEmpty() ? d->error.text()
                                                 : d->error.text() + QStringLiteral("SQL: ") + d->failedStatement,
                    "error", 0);
        }
    }
    return --d->transNum;
}

int TSqlQueryV2::rollback()
{
    if (d->transNum <= 1) {
        VEK_LOG(QStringLiteral("Rollback Transaction"), "debug", 5);
        d->database.rollback();
        d->transactionStarted = false;
        d->transactionLost = false;
        d->retiredInserts.clear();
        d->transNum = 1;
    }
    return --d->transNum;
}

bool TSqlQueryV2::resetTransNum()
{
    if (d->transNum >= 1) {
        d->database.rollback();
        d->transactionStarted = false;
        d->transactionLost = false;
        d->retiredInserts.clear();
        d->transNum = 0;
        return false;
    }
    return true;
}

bool TSqlQueryV2::execSql(const QString &iSqlStr)
{
    if (iSqlStr.trimmed().isEmpty()) {
        return false;
    }
    if (!begin(true)) {
        return false;
    }
    // A statement that may change a table's columns: what was looked up of
    // any table goes, before and after, as for the schema operations.
    static const QRegularExpression schemaChange(QStringLiteral("^\\s*(ALTER|CREATE|DROP|RENAME)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const bool changesSchema = schemaChange.match(iSqlStr).hasMatch();
    if (changesSchema) {
        d->forgetTableFacts(QString());
    }
    QSqlQuery query(d->database);
    d->logSql(iSqlStr);
    const bool ok = query.exec(iSqlStr);
    d->checkQueryError(query);
    if (changesSchema) {
        d->forgetTableFacts(QString());
    }
    static const QRegularExpression setting(QStringLiteral("^\\s*SET\\b"), QRegularExpression::CaseInsensitiveOption);
    QSqlDriver *driver = d->database.driver();
    if (driver && setting.match(iSqlStr).hasMatch()) {
        driver->setProperty(kSettingCount, driver->property(kSettingCount).toULongLong() + 1);
    }
    commit();
    return ok;
}

TError TSqlQueryV2::lastError() const { return d->error; }

QString TSqlQueryV2::errorString() const { return d->error.text(); }

void TSqlQueryV2::clearError()
{
    d->lastErrorText.clear();
    d->failedStatement.clear();
    d->error.clearError();
}

QString TSqlQueryV2::databaseType() const { return d->database.driverName(); }

TSqlQueryV2 &TSqlQueryV2::setDatabase(const QSqlDatabase &iDatabase)
{
    d->dropPreparedInserts();
    d->setConnection(iDatabase);
    return *this;
}

QSqlDatabase TSqlQueryV2::sqlDatabase() const { return d->database; }

// ----------------------------------------------------------------------
// Selects

// The selector overloads build the statement for the dialect of the
// connection actually used, whatever type the caller's selector carries.
TSqlSelectorV2 TSqlQueryV2Private::forConnection(const TSqlSelectorV2 &iSelector) const
{
    TSqlSelectorV2 selector(iSelector);
    selector.setDatabaseType(literalType());
    return selector;
}

namespace {

TSqlSelectorV2 selectorFromMap(const QVariantMap &iDataMap) { return TSqlSelectorV2(plainMap(iDataMap)); }

// A key or value field of the keyed selects: a column name, or a template
// (any text with a "$") whose "${column}" placeholders are filled from the row.
class TSqlFieldPick
{
public:
    TSqlFieldPick() = default;
    explicit TSqlFieldPick(const QString &iField)
        : name(iField)
        , isTemplate(iField.contains(QLatin1Char('$')))
    {
        if (isTemplate) {
            templateNames = TSqlDataUtilV2::strCapDollar(iField);
        }
    }

    // The row's entry under the name (invalid when none), or the filled
    // template as text.
    QVariant value(const QVariantMap &iRow) const
    {
        if (isTemplate) {
            return QVariant(TSqlDataUtilV2::strReplaceDollar(name, templateNames, iRow));
        }
        return iRow.value(name);
    }

    QString name;
    bool isTemplate = false;
    QStringList templateNames;
};

// A key or value field as given, or the name of the result's shown column
// iPosition when it is empty.
QString orColumn(const QString &iField, const TSqlSelectRun &iRun, int iPosition)
{
    return iField.isEmpty() ? iRun.shownName(iPosition) : iField;
}

} // namespace

QVariantList TSqlQueryV2::selectArray(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectArray);
}

QVariantList TSqlQueryV2::selectArray(const QVariantMap &iDataMap) { return selectArray(selectorFromMap(iDataMap)); }

QVariantList TSqlQueryV2::selectArray(const QString &iSqlStr, const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    QVariantList result;
    d->runSelect(iSqlStr, iFieldFormat, iParamMap, true, true, nullptr,
                 [&result](const TSqlSelectRun &iRun) { result = iRun.rowList(); });
    return result;
}

QVariantMap TSqlQueryV2::selectMap(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectMap);
}

QVariantMap TSqlQueryV2::selectMap(const QVariantMap &iDataMap) { return selectMap(selectorFromMap(iDataMap)); }

QVariantMap TSqlQueryV2::selectMap(const QString &iSqlStr, const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    QVariantMap result;
    d->runSelect(iSqlStr, iFieldFormat, iParamMap, false, true, nullptr,
                 [&result](const TSqlSelectRun &iRun) { result = iRun.rowMap(); });
    return result;
}

QVariant TSqlQueryV2::selectValue(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectValue);
}

QVariant TSqlQueryV2::selectValue(const QVariantMap &iDataMap) { return selectValue(selectorFromMap(iDataMap)); }

QVariant TSqlQueryV2::selectValue(const QString &iSqlStr, const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    QVariant result;
    d->runSelect(iSqlStr, iFieldFormat, iParamMap, true, true, nullptr, [&result](const TSqlSelectRun &iRun) {
        if (!iRun.columns.isEmpty()) {
            result = iRun.value(iRun.columns.first());
        }
    });
    return result;
}

QVariantList TSqlQueryV2::selectArrayArray(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectArrayArray);
}

QVariantList TSqlQueryV2::selectArrayArray(const QVariantMap &iDataMap)
{
    return selectArrayArray(selectorFromMap(iDataMap));
}

QVariantList TSqlQueryV2::selectArrayArray(const QString &iSqlStr, const QVariantMap &iFieldFormat,
                                           QVariantMap iParamMap)
{
    QVariantList result;
    d->runSelect(iSqlStr, iFieldFormat, iParamMap, true, false, nullptr,
                 [&result](const TSqlSelectRun &iRun) { result.append(QVariant(iRun.rowList())); });
    return result;
}

QVariantList TSqlQueryV2::selectArrayMap(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectArrayMap);
}

QVariantList TSqlQueryV2::selectArrayMap(const QVariantMap &iDataMap)
{
    return selectArrayMap(selectorFromMap(iDataMap));
}

QVariantList TSqlQueryV2::selectArrayMap(const QString &iSqlStr, const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    QVariantList result;
    d->runSelect(iSqlStr, iFieldFormat, iParamMap, true, false, nullptr,
                 [&result](const TSqlSelectRun &iRun) { result.append(QVariant(iRun.rowMap())); });
    return result;
}

QVariantMap TSqlQueryV2::selectArrayData(const TSqlSelectorV2 &iSqlSelector)
{
    return d->bySelector(iSqlSelector, &TSqlQueryV2::selectArrayData);
}

QVariantMap TSqlQueryV2::selectArrayData(const QVariantMap &iDataMap)
{
    return selectArrayData(selectorFromMap(iDataMap));
}

QVariantMap TSqlQueryV2::selectArrayData(const QString &iSqlStr, const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    QStringList fields;
    QVariantList rows;
    QVariantMap result;
    const bool ran = d->runSelect(
            iSqlStr, iFieldFormat, iParamMap, true, false,
            [&fields](const TSqlSelectRun &iRun) { fields = iRun.fieldNames(); },
            [&rows](const TSqlSelectRun &iRun) { rows.append(QVariant(iRun.rowList())); });
    if (ran) {
        result.insert(QStringLiteral("field"), fields);
        result.insert(QStringLiteral("data"), rows);
    }
    return result;
}

QVariantList TSqlQueryV2::selectArrayValue(const TSqlSelectorV2 &iSqlSelector)
{
    if (d->refuseSelectorNames(iSqlSelector)) {
        return QVariantList();
    }
    const TSqlSelectorV2 selector = d->forConnection(iSqlSelector);
    return selectArrayValue(selector.toSql(), selector.valueField(), selector.fieldFormat(), QVariantMap());
}

QVariantList TSqlQueryV2::selectArrayValue(const QVariantMap &iDataMap)
{
    return selectArrayValue(selectorFromMap(iDataMap));
}

QVariantList TSqlQueryV2::selectArrayValue(const QString &iSqlStr, const QString &iValueField,
                                           const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    // The template test looks at the caller's text only: a column name put in
    // for an empty field is read as a plain column even when it holds a "$".
    TSqlFieldPick value(iValueField);
    QVariantList result;
    d->runSelect(
            iSqlStr, iFieldFormat, iParamMap, true, false,
            [&value](const TSqlSelectRun &iRun) {
                if (value.name.isEmpty()) {
                    value.name = iRun.shownName(0);
                }
            },
            [&](const TSqlSelectRun &iRun) { result.append(value.value(iRun.rowMap())); });
    return result;
}

QVariantMap TSqlQueryV2::selectMapMap(const TSqlSelectorV2 &iSqlSelector)
{
    if (d->refuseSelectorNames(iSqlSelector)) {
        return QVariantMap();
    }
    const TSqlSelectorV2 selector = d->forConnection(iSqlSelector);
    return selectMapMap(selector.toSql(), selector.uniqueField(), selector.fieldFormat(), QVariantMap());
}

QVariantMap TSqlQueryV2::selectMapMap(const QVariantMap &iDataMap) { return selectMapMap(selectorFromMap(iDataMap)); }

QVariantMap TSqlQueryV2::selectMapMap(const QString &iSqlStr, const QString &iKeyField, const QVariantMap &iFieldFormat,
                                      QVariantMap iParamMap)
{
    TSqlFieldPick key;
    QVariantMap result;
    d->runSelect(
            iSqlStr, iFieldFormat, iParamMap, true, false,
            [&](const TSqlSelectRun &iRun) { key = TSqlFieldPick(orColumn(iKeyField, iRun, 0)); },
            [&](const TSqlSelectRun &iRun) {
                const QVariantMap row = iRun.rowMap();
                result.insert(key.value(row).toString(), row);
            });
    return result;
}

QVariantMap TSqlQueryV2::selectMapValue(const TSqlSelectorV2 &iSqlSelector)
{
    if (d->refuseSelectorNames(iSqlSelector)) {
        return QVariantMap();
    }
    const TSqlSelectorV2 selector = d->forConnection(iSqlSelector);
    return selectMapValue(selector.toSql(), selector.uniqueField(), selector.valueField(), selector.fieldFormat(),
                          QVariantMap());
}

QVariantMap TSqlQueryV2::selectMapValue(const QVariantMap &iDataMap)
{
    return selectMapValue(selectorFromMap(iDataMap));
}

QVariantMap TSqlQueryV2::selectMapValue(const QString &iSqlStr, const QString &iKeyField, const QString &iValueField,
                                        const QVariantMap &iFieldFormat, QVariantMap iParamMap)
{
    // Here a column name put in for an empty field is a template when it holds a "$".
    TSqlFieldPick key;
    TSqlFieldPick value;
    QVariantMap result;
    d->runSelect(
            iSqlStr, iFieldFormat, iParamMap, true, false,
            [&](const TSqlSelectRun &iRun) {
                key = TSqlFieldPick(orColumn(iKeyField, iRun, 0));
                value = TSqlFieldPick(orColumn(iValueField, iRun, 1));
            },
            [&](const TSqlSelectRun &iRun) {
                const QVariantMap row = iRun.rowMap();
                result.insert(key.value(row).toString(), value.value(row));
            });
    return result;
}

int TSqlQueryV2::selectCount(const TSqlSelectorV2 &iSqlSelector)
{
    if (d->refuseSelectorNames(iSqlSelector)) {
        return 0;
    }
    // Written for this connection, as the select it counts: the same literals.
    return selectValue(d->forConnection(iSqlSelector).toSelectCountSql(), QVariantMap(), QVariantMap()).toInt();
}

// ----------------------------------------------------------------------
// Row writes and updates

QVariant TSqlQueryV2::insertRow(const QString &iTableStr, const QVariantMap &iDataMap, const QStringList &iFields,
                                bool iReturnLastInsertId, const QString &iReturnField)
{
    TSqlInsertPlan plan;
    plan.table = iTableStr;
    plan.data = plainMap(iDataMap);
    plan.fields = iFields.isEmpty() ? QStringList(plan.data.keys()) : iFields;
    plan.returnId = iReturnLastInsertId;
    plan.returnField = iReturnField;
    if (d->refuseInsert(plan) || !begin(true)) {
        return QVariant();
    }
    bool unread = false;
    const QVariant result = d->planInsert(plan) ? d->runInsert(plan, &unread) : QVariant();
    if (!unread) {
        commit();
        return result;
    }
    // A failed call leaves no row, as where the server reads the field back
    // itself: a caller that tries again would add a second one.
    const bool outermost = d->transNum == 1;
    d->setStatementError(outermost ? QStringLiteral("Nothing was inserted into %1.").arg(iTableStr)
                                   : QStringLiteral("The new row of %1 stays in the open transaction.").arg(iTableStr));
    d->abandonWrite(outermost, QString());
    return QVariant();
}

bool TSqlQueryV2Private::refuseInsert(const TSqlInsertPlan &iPlan)
{
    return refuseName(iPlan.table, TSqlNameUse::Table, QStringLiteral("table name"))
           || (!iPlan.returnField.isEmpty()
               && refuseName(iPlan.returnField, TSqlNameUse::Column, QStringLiteral("returned field")))
           || refuseNulValues(iPlan.data, iPlan.fields);
}

bool TSqlQueryV2Private::planInsert(TSqlInsertPlan &ioPlan)
{
    ioPlan.sql = insertSql(ioPlan.table, ioPlan.fields);
    if (ioPlan.returnField.isEmpty()) {
        return true;
    }
    if (!returnsThroughKey()) {
        ioPlan.sql += QStringLiteral(" RETURNING %1").arg(expressionText(ioPlan.returnField));
        return true;
    }
    if (ioPlan.returnId) {
        ioPlan.keyColumn = insertKeyColumn(ioPlan.table, ioPlan.returnField);
        return !ioPlan.keyColumn.isEmpty();
    }
    return true;
}

QVariant TSqlQueryV2Private::runInsert(const TSqlInsertPlan &iPlan, bool *oUnread)
{
    qDebug() << "sqlStr:" << iPlan.sql;
    logSql(iPlan.sql);
    bool prepared = false;
    QSqlQuery query = preparedInsert(iPlan.sql, &prepared);
    if (prepared) {
        checkQueryError(query);
    }
    for (int i = 0; i < iPlan.fields.size(); ++i) {
        const QVariant value = iPlan.data.value(iPlan.fields.at(i));
        query.bindValue(i, TSqlDataUtilV2::variantToSqlValue(value),
                        value.type() == QVariant::ByteArray ? QSql::In | QSql::Binary : QSql::In);
    }
    if (!query.exec()) {
        // The server may have lost the session, and the driver opened a new
        // one that knows none of the prepared statements.
        dropPreparedInserts();
    }
    if (!iPlan.keyColumn.isEmpty()) {
        const bool inserted = !query.lastError().isValid();
        const QVariant lastId = query.lastInsertId();
        checkQueryError(query);
        query.finish();
        return inserted ? keyedResult(iPlan, lastId, oUnread) : QVariant();
    }
    QVariant result;
    if (iPlan.returnId && !iPlan.returnField.isEmpty()) {
        if (query.next()) {
            result = TSqlDataUtilV2::formatSqlValue(query.value(0), QStringLiteral("STRING"));
        }
        qDebug() << "result=" << result;
    } else if (iPlan.returnId) {
        result = query.lastInsertId();
    }
    checkQueryError(query);
    query.finish();
    return result;
}

QVariant TSqlQueryV2Private::keyedResult(TSqlInsertPlan iPlan, const QVariant &iLastId, bool *oUnread)
{
    // The row is in: the facts that the insert shows wrong are asked again
    // and answer this call.
    if (contradictsKeyColumn(iPlan, iLastId)) {
        forgetTableFacts(iPlan.table);
        TableFacts facts;
        if (!lookUpTableFacts(this, iPlan.table, iPlan.returnField, &facts)) {
            *oUnread = true;
            return QVariant();
        }
        iPlan.keyColumn = facts.keyColumn;
    }
    const QVariant given
            = givenValue(iPlan, iPlan.keyColumn.isEmpty() ? listedColumnName(iPlan.returnField) : iPlan.keyColumn);
    if (iPlan.keyColumn.isEmpty()) {
        if (given.isValid() && !given.isNull()) {
            return TSqlDataUtilV2::formatSqlValue(given, QStringLiteral("STRING"));
        }
        *oUnread = true;
        setStatementError(QStringLiteral("Table %1 has no auto-increment column any more, so the field \"%2\" of "
                                         "the new row cannot be returned.")
                                  .arg(iPlan.table, iPlan.returnField));
        return QVariant();
    }
    // A key the caller gave is not always reported back as the new one.
    const QVariant key = iLastId.toLongLong() != 0 ? iLastId : given;
    if (key.isValid() && !key.isNull()) {
        return insertedValue(iPlan.table, iPlan.returnField, iPlan.keyColumn, key, oUnread);
    }
    *oUnread = true;
    setStatementError(QStringLiteral("The server gave no new value of column %1 for the new row of %2, so its field "
                                     "\"%3\" cannot be returned.")
                              .arg(iPlan.keyColumn, iPlan.table, iPlan.returnField));
    return QVariant();
}

QVariant TSqlQueryV2::insertRow(const QVariantMap &iDataMap) { return insertRow(TSqlInserterV2(plainMap(iDataMap))); }

QVariant TSqlQueryV2::insertRow(const TSqlInserterV2 &iSqlInserter)
{
    return insertRow(iSqlInserter.table(), iSqlInserter.data(), iSqlInserter.field(),
                     !iSqlInserter.autoIncrementField().isEmpty(), iSqlInserter.autoIncrementField());
}

void TSqlQueryV2::batchInsert(const QString &iTableStr, const QStringList &iFields, const QVariantList &iDataList)
{
    if (d->refuseName(iTableStr, TSqlNameUse::Table, QStringLiteral("table name"))) {
        return;
    }
    const QVariantList rows = TSqlLiteral::plain(QVariant(iDataList)).toList();
    for (const QVariant &row : rows) {
        const QVariantMap values = row.type() == QVariant::Map ? row.toMap() : QVariantMap();
        QVariantMap byField = values;
        if (row.type() != QVariant::Map) {
            const QVariantList list = row.toList();
            for (int i = 0; i < iFields.size(); ++i)
                byField.insert(iFields.at(i), list.value(i));
        }
        if (d->refuseNulValues(byField, iFields)) {
            return;
        }
    }
    if (!begin(true)) {
        return;
    }
    // A batch is all or nothing: at the outermost level its transaction is
    // its own; inside a caller's, a savepoint marks where its rows begin.
    const bool outermost = d->transNum == 1;
    const QString savepoint = outermost ? QString() : d->setSavepoint();
    const QString sql = d->insertSql(iTableStr, iFields);
    d->logSql(sql);
    QSqlQuery query(d->database);
    // After a failed prepare the batch would run a statement of the driver's
    // own, whose error text carries the bound values into the log.
    if (!query.prepare(sql)) {
        d->checkQueryError(query);
        d->abandonWrite(outermost, savepoint);
        return;
    }
    for (int i = 0; i < iFields.size(); ++i) {
        QVariantList values;
        values.reserve(rows.size());
        for (const QVariant &row : rows) {
            const QVariant value
                    = row.type() == QVariant::Map ? row.toMap().value(iFields.at(i)) : row.toList().value(i);
            values.append(TSqlDataUtilV2::variantToSqlValue(value));
        }
        query.addBindValue(values);
    }
    const bool ran = query.execBatch();
    d->checkQueryError(query);
    if (!ran && !rows.isEmpty() && !query.lastError().isValid()) {
        // MySQL's driver runs no batch without a bound column, and says nothing.
        d->setStatementError(QStringLiteral("The batch insert into %1 did not run (%2 rows, %3 fields), and the "
                                            "driver gave no reason; nothing was inserted.")
                                     .arg(iTableStr)
                                     .arg(rows.size())
                                     .arg(iFields.size()));
    }
    query.finish();
    if (!ran) {
        d->abandonWrite(outermost, savepoint);
        return;
    }
    if (!savepoint.isEmpty()) {
        d->runSavepointStep(TSqlDialect::SavepointStep::Release, savepoint);
    }
    commit();
}

QString TSqlQueryV2Private::setSavepoint()
{
    if (!dialect || !transactionStarted) {
        return QString();
    }
    const QString name = QStringLiteral("vek_batch_%1").arg(++savepointCount);
    return runSavepointStep(TSqlDialect::SavepointStep::Set, name) ? name : QString();
}

bool TSqlQueryV2Private::runSavepointStep(TSqlDialect::SavepointStep iStep, const QString &iName)
{
    const QString sql = dialect->savepointSql(iStep, iName);
    if (sql.isEmpty()) {
        return true;
    }
    logSql(sql);
    QSqlQuery query(database);
    const bool ok = query.exec(sql);
    checkQueryError(query);
    return ok;
}

void TSqlQueryV2Private::abandonWrite(bool iOutermost, const QString &iSavepoint)
{
    Q_Q(TSqlQueryV2);
    if (iOutermost) {
        // A commit would keep what the write did before it failed, the rows
        // before the failing one of a batch (PostgreSQL refuses it instead, a
        // second failure): roll back, and report the failure as the commit
        // would.
        q->rollback();
        if (error.isValid()) {
            VEK_LOG(error.text(), "error", 0);
        }
        return;
    }
    // A savepoint goes with a transaction that the server rolled back.
    if (!iSavepoint.isEmpty() && !transactionLost) {
        runSavepointStep(TSqlDialect::SavepointStep::RollBack, iSavepoint);
        runSavepointStep(TSqlDialect::SavepointStep::Release, iSavepoint);
    }
    // The caller's transaction goes on; its commit or rollback decides.
    q->commit();
}

int TSqlQueryV2::deleteRow(const QString &iTableStr, const QVariant &iWhere)
{
    // Read once: a script value may answer differently the next time, and the
    // names checked must be the names written.
    const QVariant plainWhere = TSqlLiteral::plain(iWhere);
    if (d->refuseName(iTableStr, TSqlNameUse::Table, QStringLiteral("table name"))
        || d->refuseConditionNames(plainWhere)) {
        return -1;
    }
    const QString where
            = conditionOrNone(TSqlDataUtilV2::variant2AndWhere(plainWhere, QVariantMap(), QString(), d->literalType()));
    if (d->refuseNulCondition(where, plainWhere)) {
        return -1;
    }
    if (!begin(true)) {
        return 0;
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(iTableStr, where);
    d->logSql(sql);
    QSqlQuery query(d->database);
    query.exec(sql);
    d->checkQueryError(query);
    commit();
    return query.numRowsAffected();
}

int TSqlQueryV2::deleteRow(const QVariantMap &iDataMap) { return deleteRow(TSqlDeleterV2(plainMap(iDataMap))); }

int TSqlQueryV2::deleteRow(const TSqlDeleterV2 &iSqlDeleter)
{
    if (d->refuseWhereNames(iSqlDeleter.where())) {
        return -1;
    }
    return deleteRow(iSqlDeleter.table(), QVariant(iSqlDeleter.where().toSql(d->literalType())));
}

QVariant TSqlQueryV2::replaceRow(const QString &iTableStr, const QVariantMap &iDataMap,
                                 const QStringList &iUniqueFields, const QVariantMap &iUpdatePolicy,
                                 const QStringList &iUpdateFields, const QString &iAutoIncrField)
{
    // Checked before the count: a refused insert must not follow a count that ran.
    if (d->refuseName(iTableStr, TSqlNameUse::Table, QStringLiteral("table name"))
        || (!iAutoIncrField.isEmpty()
            && d->refuseName(iAutoIncrField, TSqlNameUse::Column, QStringLiteral("returned field")))) {
        return QVariant();
    }
    const QVariantMap data = plainMap(iDataMap);
    if (iUniqueFields.isEmpty()) {
        return insertRow(iTableStr, data, iUpdateFields, !iAutoIncrField.isEmpty(), iAutoIncrField);
    }
    // Refused before the count, which would otherwise fail and let an
    // insert through.
    if (d->refuseNulValues(data, iUniqueFields) || d->refuseNulValues(data, iUpdateFields)) {
        return QVariant();
    }
    QStringList conditions;
    for (const QString &field : iUniqueFields) {
        conditions.append(TSqlDataUtilV2::variant2EqualWhere(d->escapeName(field), data.value(field),
                                                             d->identifierQuote(), false, d->literalType()));
    }
    const QString condition = conditions.join(QStringLiteral(" AND "));
    // A count always comes back as a row: no value means the test failed, and
    // inserting then could duplicate an existing row.
    const QVariant count = selectValue(
            QStringLiteral("SELECT COUNT(*) FROM ") + iTableStr + QStringLiteral(" WHERE ") + condition, QVariantMap());
    if (!count.isValid()) {
        return QVariant();
    }
    if (count.toInt() < 1) {
        return insertRow(iTableStr, data, iUpdateFields, !iAutoIncrField.isEmpty(), iAutoIncrField);
    }
    bool failed = false;
    d->updateRow(iTableStr, data, QVariant(condition), plainMap(iUpdatePolicy), iUpdateFields, &failed);
    if (failed || iAutoIncrField.isEmpty()) {
        return QVariant();
    }
    if (data.contains(iAutoIncrField)) {
        return data.value(iAutoIncrField);
    }
    return selectValue(QStringLiteral("SELECT ") + d->expressionText(d->quoteName(iAutoIncrField))
                               + QStringLiteral(" FROM ") + iTableStr + QStringLiteral(" WHERE ") + condition,
                       QVariantMap());
}

QVariant TSqlQueryV2::replaceRow(const QVariantMap &iDataMap) { return replaceRow(TSqlInserterV2(plainMap(iDataMap))); }

QVariant TSqlQueryV2::replaceRow(const TSqlInserterV2 &iSqlInserter)
{
    return replaceRow(iSqlInserter.table(), iSqlInserter.data(), iSqlInserter.uniqueField(),
                      iSqlInserter.updatePolicy(), iSqlInserter.field(), iSqlInserter.autoIncrementField());
}

int TSqlQueryV2::updateRow(const QString &iTableStr, const QVariantMap &iDataMap, const QVariant &iWhere,
                           const QVariantMap &iUpdatePolicy, const QStringList &iFields)
{
    bool failed = false;
    return d->updateRow(iTableStr, plainMap(iDataMap), TSqlLiteral::plain(iWhere), plainMap(iUpdatePolicy), iFields,
                        &failed);
}

int TSqlQueryV2::updateRow(const TSqlUpdaterV2 &iSqlUpdater)
{
    if (d->refuseWhereNames(iSqlUpdater.where())) {
        return -1;
    }
    return updateRow(iSqlUpdater.table(), iSqlUpdater.data(), QVariant(iSqlUpdater.where().toSql(d->literalType())),
                     iSqlUpdater.updatePolicy(), iSqlUpdater.field());
}

int TSqlQueryV2::updateRow(const QVariantMap &iDataMap) { return updateRow(TSqlUpdaterV2(plainMap(iDataMap))); }

bool TSqlQueryV2::setAutoIncrementStatus(const QString &iTableStr, const QString &iStatus)
{
    if (!d->dialect) {
        return false;
    }
    if (d->dialect->takesExplicitKeys()) {
        return true;
    }
    const QString sql = d->dialect->identityInsertSql(iTableStr, iStatus);
    if (!sql.isEmpty()) {
        if (d->refuseName(iTableStr, TSqlNameUse::Table, QStringLiteral("table name"))) {
            return false;
        }
        if (iStatus.compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0
            && iStatus.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0) {
            d->setRefusal(QStringLiteral("Refused identity insert status \"%1\": it is ON or OFF; nothing was sent.")
                                  .arg(iStatus));
            return false;
        }
    }
    // A database without the switch has no statement, which execSql refuses.
    return execSql(sql);
}

// ----------------------------------------------------------------------
// Schema operations

#include <algorithm>

namespace {

const QString kFieldKey = QStringLiteral("field");
const QString kIndexKey = QStringLiteral("index");
// A column "id" is neither altered nor added by a migration in place.
const QString kIdColumn = QStringLiteral("id");

QStringList splitFieldText(const QString &iText) { return iText.split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Forgets what was looked up of the tables a schema operation changes, before
// it runs and again when it is over: another thread may have looked them up
// in between, from the tables as they were.
class SchemaChangeScope
{
public:
    SchemaChangeScope(TSqlQueryV2Private *iD, const QStringList &iTables)
        : d(iD)
        , tables(iTables)
    {
        forget();
    }
    ~SchemaChangeScope() { forget(); }
    Q_DISABLE_COPY(SchemaChangeScope)

private:
    void forget() const
    {
        for (const QString &table : tables) {
            d->forgetTableFacts(table);
        }
    }

    TSqlQueryV2Private *const d;
    const QStringList tables;
};

// The checks that adding and altering a field share; false with the
// executor's error set when the request cannot be served.
bool readFieldRequest(TSqlQueryV2Private *iD, const QString &iTableStr, const TSqlFieldDef &iField)
{
    // The column check below reads the table through the driver's catalogue.
    if (iD->refuseName(iTableStr, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return false;
    }
    if (!iD->tableExists(iTableStr)) {
        iD->setSchemaError(QStringLiteral("%1 not exists").arg(iTableStr), QStringLiteral("Table error"));
        return false;
    }
    if (iField.isEmpty()) {
        iD->setSchemaError(QStringLiteral("Field name or type is empty"), QStringLiteral("Field error"));
        return false;
    }
    return true;
}

QStringList fieldNames(const QVariantList &iFields)
{
    QStringList names;
    for (const QVariant &field : iFields) {
        names.append(field.toMap().value(QStringLiteral("name")).toString());
    }
    return names;
}

} // namespace

void TSqlQueryV2Private::setSchemaError(const QString &iText, const QString &iType)
{
    error.setError(iText, iType, QStringLiteral("SQL_QUERY_ERROR"), QString());
}

bool TSqlQueryV2Private::runStatementList(const QStringList &iStatements, bool iDirect)
{
    Q_Q(TSqlQueryV2);
    if (!q->begin(true)) {
        return false;
    }
    QSqlQuery query(database);
    for (const QString &statement : iStatements) {
        bool ok = false;
        if (iDirect) {
            ok = query.exec(statement);
            if (!ok) {
                checkQueryError(query);
            }
        } else {
            ok = q->execSql(statement);
        }
        if (!ok) {
            q->rollback();
            return false;
        }
    }
    if (iDirect) {
        checkQueryError(query);
    }
    q->commit();
    return true;
}

bool TSqlQueryV2Private::runBatch(const TSqlStatementBatch &iBatch)
{
    Q_Q(TSqlQueryV2);
    if (!iBatch.refusal.isEmpty()) {
        setSchemaError(iBatch.refusal, iBatch.refusalType);
        return false;
    }
    if (iBatch.statements.isEmpty()) {
        return true; // nothing differs
    }
    bool ok = false;
    switch (iBatch.run) {
    case TSqlStatementBatch::Run::Single:
        ok = q->execSql(iBatch.statements.value(0));
        break;
    case TSqlStatementBatch::Run::List:
        ok = runStatementList(iBatch.statements, false);
        break;
    case TSqlStatementBatch::Run::DirectList:
        ok = runStatementList(iBatch.statements, true);
        break;
    }
    if (!ok) {
        return false;
    }
    // What the change had to leave out, told once it has happened.
    for (const QString &note : iBatch.notes) {
        VEK_LOG(note, "warn", 0);
    }
    return true;
}

// Keys: table clauses, or statements after the table, as the dialect writes them.
void TSqlQueryV2Private::addCreateKeys(TSqlCreatePlan &ioPlan, const QVariantList &iIndexes) const
{
    for (const QVariant &entry : iIndexes) {
        const QVariantMap index = entry.toMap();
        const QString type = index.value(QStringLiteral("type")).toString().toUpper();
        const bool primary = type == QLatin1String("PRIMARY");
        if (!primary && type != QLatin1String("UNIQUE")) {
            continue;
        }
        const QStringList keyColumns = splitFieldText(index.value(kFieldKey).toString());
        QStringList quoted;
        for (const QString &column : keyColumns) {
            quoted.append(quoteName(column));
        }
        dialect->addKey(ioPlan, primary, keyColumns, quoted.join(QLatin1Char(',')));
    }
}

TSqlCreatePlan TSqlQueryV2Private::createPlan(const QString &iTableStr, const QVariantList &iFields,
                                              const QVariantList &iIndexes, bool iOldServer) const
{
    TSqlCreatePlan plan;
    plan.table = iTableStr;
    plan.oldServer = iOldServer;
    addCreateKeys(plan, iIndexes);
    for (const QVariant &entry : iFields) {
        const TSqlFieldDef field(entry);
        if (field.isEmpty()) {
            continue;
        }
        QString type = dialect->columnType(field, plan.oldServer, TSqlDialect::TypeUse::Create);
        const QString flags = dialect->columnFlags(plan, entry.toMap(), field, &type);
        plan.definitions.append(quoteName(field.name) + QLatin1Char(' ') + type + flags);
    }
    return plan;
}

// Quoted the way another server quotes ("C", pg_catalog."C", [x]): a name
// of a collation this server cannot have, never written.
bool TSqlQueryV2Private::foreignCollation(const QString &iCollation) const
{
    return !dialect->acceptsName(iCollation, TSqlNameUse::Column)
           && TSqlDialect::acceptsName(iCollation, TSqlNameUse::Column, QStringLiteral("\"`["));
}

QVariantList TSqlQueryV2Private::knownCollations(const QVariantList &iFields, QStringList *oNotes)
{
    Q_Q(TSqlQueryV2);
    const QString key = QStringLiteral("collation");
    QHash<QString, bool> known;
    QVariantList fields;
    for (const QVariant &entry : iFields) {
        QVariantMap map = entry.toMap();
        const QString collation = map.value(key).toString();
        const bool foreign = !collation.isEmpty() && foreignCollation(collation);
        if (collation.isEmpty() || (!foreign && !dialect->acceptsName(collation, TSqlNameUse::Column))) {
            fields.append(entry);
            continue;
        }
        auto it = known.find(collation);
        if (it == known.end()) {
            it = known.insert(collation, !foreign && dialect->knowsCollation(*q, collation));
        }
        if (*it) {
            fields.append(entry);
            continue;
        }
        map.remove(key);
        fields.append(map);
        oNotes->append(QStringLiteral("Column %1 is made without its collation %2, which the server does not "
                                      "have")
                               .arg(map.value(QStringLiteral("name")).toString(), collation));
    }
    return fields;
}

// Nothing is asked of the server before the names are checked. A collation
// of another server's name is left out later, not written: it is no name
// to refuse here.
bool TSqlQueryV2Private::refuseCreate(const QString &iTableStr, const QVariantMap &iTableStructVarMap)
{
    if (!dialect) {
        return false;
    }
    QVariantList fields;
    for (const QVariant &entry : iTableStructVarMap.value(kFieldKey).toList()) {
        QVariantMap map = entry.toMap();
        if (foreignCollation(map.value(QStringLiteral("collation")).toString())) {
            map.remove(QStringLiteral("collation"));
            fields.append(map);
        } else {
            fields.append(entry);
        }
    }
    return refuseTypeTexts(QString(), fields)
           || refuseNames(createPlan(iTableStr, fields, iTableStructVarMap.value(kIndexKey).toList(), false).bareNames);
}

bool TSqlQueryV2Private::createTableWith(const QString &iTableStr, const QVariantMap &iTableStructVarMap)
{
    Q_Q(TSqlQueryV2);
    if (!dialect) {
        return false;
    }
    if (refuseCreate(iTableStr, iTableStructVarMap)) {
        return false;
    }
    QStringList notes;
    const QVariantList fields = knownCollations(iTableStructVarMap.value(kFieldKey).toList(), &notes);
    const TSqlCreatePlan plan
            = createPlan(iTableStr, fields, iTableStructVarMap.value(kIndexKey).toList(), dialect->isOldServer(*q));
    if (refuseNames(plan.bareNames)) {
        return false;
    }
    TSqlStatementBatch batch = dialect->createStatements(plan);
    for (const QString &note : qAsConst(notes)) {
        batch.notes.append(QStringLiteral("%1: %2").arg(iTableStr, note));
    }
    return runBatch(batch);
}

// A type outside the portable words goes into the statement as it stands,
// so it must name a type and nothing else: a clause after it (USING, ON
// CONFLICT, DEFAULT...) would change the rows. A type the column of
// iTableStr has already, as the server reads it, is never written, so it
// passes whatever it holds: what was read can always be handed back.
bool TSqlQueryV2Private::refuseTypeTexts(const QString &iTableStr, const QVariantList &iFields)
{
    Q_Q(TSqlQueryV2);
    if (!dialect) {
        return false;
    }
    for (const QVariant &entry : iFields) {
        const TSqlFieldDef field(entry);
        if (!field.isEmpty() && !field.portable && !dialect->acceptsTypeText(field.storedType)) {
            const QVariantMap current
                    = iTableStr.isEmpty() ? QVariantMap() : dialect->readField(*q, iTableStr, field.name);
            if (!current.isEmpty() && field.sameType(TSqlFieldDef(current))) {
                continue;
            }
            setSchemaError(
                    QStringLiteral("The type of column %1 is no column type: %2").arg(field.name, field.storedType),
                    QStringLiteral("Field error"));
            return true;
        }
    }
    return false;
}

// A NOT NULL column without a default has no value for the rows a table
// has: refused as the other servers refuse it, where the server would make
// one up. A SERIAL column numbers them.
bool TSqlQueryV2Private::refuseNotNullAdds(const QString &iTableStr, const QList<TSqlFieldDef> &iAdds)
{
    Q_Q(TSqlQueryV2);
    if (!dialect || !dialect->fillsNewNotNullColumns()) {
        return false;
    }
    for (const TSqlFieldDef &field : iAdds) {
        if (!field.notNull || field.type == QLatin1String("SERIAL")) {
            continue;
        }
        const QVariantList rows
                = q->selectArrayArray(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteTableName(iTableStr)),
                                      QVariantMap(), QVariantMap());
        if (!rows.isEmpty()) {
            setSchemaError(QStringLiteral("%1 has rows: the NOT NULL column %2 has no value for them (the field map "
                                          "gives no default)")
                                   .arg(iTableStr, field.name),
                           QStringLiteral("Field error"));
            return true;
        }
        return false;
    }
    return false;
}

// Looked up once per operation: each schema operation works on the table
// the name stands for, named so that none of its statements can read the
// name otherwise (another schema on the search path, another database).
bool TSqlQueryV2Private::resolveTable(const QString &iName, TSqlTableUse iUse, QString *oTable)
{
    Q_Q(TSqlQueryV2);
    QString refusal;
    *oTable = dialect ? dialect->tableReference(*q, iName, iUse, &refusal) : iName;
    if (refusal.isEmpty()) {
        return true;
    }
    setSchemaError(refusal, QStringLiteral("Table error"));
    return false;
}

// A name resolveTable() qualified is looked up as such, without the table list.
bool TSqlQueryV2Private::tableExists(const QString &iTable)
{
    Q_Q(TSqlQueryV2);
    const QString sql = dialect ? dialect->referenceExistsSql(iTable) : QString();
    return sql.isEmpty() ? q->isTableExists(iTable) : !q->selectArrayArray(sql, QVariantMap(), QVariantMap()).isEmpty();
}

bool TSqlQueryV2Private::hasColumn(const QString &iTableStr, const QString &iColumn)
{
    Q_Q(TSqlQueryV2);
    const QString sql = dialect ? dialect->columnNamesSql(iTableStr) : QString();
    if (sql.isEmpty()) {
        return q->isFieldExists(iTableStr, iColumn);
    }
    return q->selectArrayValue(sql, QString(), QVariantMap(), QVariantMap()).contains(iColumn);
}

// The database applies the change itself; a cause of its own replaces the
// statement errors that led to it.
bool TSqlQueryV2Private::changeTable(const QString &iTableStr, const TSqlTableChange &iChange)
{
    Q_Q(TSqlQueryV2);
    TSqlTableChange change = iChange;
    change.begin = [this](const QString &iBeginSql) { return beginLevel(true, iBeginSql); };
    QString cause;
    if (dialect->changeTable(*q, iTableStr, change, &cause)) {
        return true;
    }
    if (!cause.isEmpty()) {
        setSchemaError(cause, QStringLiteral("Table error"));
    }
    VEK_LOG(error.text(), "error", 0);
    return false;
}

QStringList TSqlQueryV2::getTableList()
{
    if (!begin(true)) {
        return QStringList();
    }
    // Some drivers list only plain tables: the dialect's own statement lists
    // every kind (partitioned, system-versioned) the schema operations serve.
    const QString sql = d->dialect ? d->dialect->tableListSql() : QString();
    QStringList tables;
    if (sql.isEmpty()) {
        tables = d->database.tables(QSql::Tables);
    } else {
        for (const QVariant &name : selectArrayValue(sql, QString(), QVariantMap(), QVariantMap())) {
            tables.append(name.toString());
        }
    }
    commit();
    return tables;
}

bool TSqlQueryV2::isTableExists(const QString &iTableStr)
{
    if (getTableList().contains(iTableStr, Qt::CaseSensitive)) {
        return true;
    }
    if (!d->dialect) {
        return false;
    }
    QString table = iTableStr;
    if (d->dialect->referenceExistsSql(table).isEmpty() && !d->qualifiedElsewhere(table)) {
        // Listed otherwise or not at all, the name still stands for the table
        // the server reads under it: one of a schema ahead of "public" on the
        // search path, of an attached database.
        QString refusal;
        table = d->dialect->tableReference(*this, iTableStr, TSqlTableUse::Existing, &refusal);
        if (table.isEmpty() || table == iTableStr) {
            return false;
        }
        // A name SQLite compares without case stands for the table as stored.
        if (d->dialect->referenceExistsSql(table).isEmpty() && !d->qualifiedElsewhere(table)) {
            return getTableList().contains(table, Qt::CaseSensitive);
        }
    }
    const QString reference = d->dialect->referenceExistsSql(table);
    if (!reference.isEmpty()) {
        return !selectArrayArray(reference, QVariantMap(), QVariantMap()).isEmpty();
    }
    if (!d->qualifiedElsewhere(table)) {
        return false;
    }
    const int dot = table.indexOf(QLatin1Char('.'));
    const QString sql = d->dialect->qualifiedTableSql(table.left(dot), table.mid(dot + 1));
    return !selectArrayArray(sql, QVariantMap(), QVariantMap()).isEmpty();
}

QStringList TSqlQueryV2::getFieldList(const QString &iName)
{
    // Refused before the name is looked up.
    if (d->refuseName(iName, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return QStringList();
    }
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Columns, &table)) {
        return QStringList();
    }
    if (d->refuseName(table, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return QStringList();
    }
    if (!begin(true)) {
        return QStringList();
    }
    QSqlRecord record = d->database.record(table);
    if (record.isEmpty() && d->qualifiedElsewhere(table)) {
        // The MySQL driver looks the name up in the connection's own database
        // only; a query names it the way the row operations do.
        QSqlQuery probe(d->database);
        if (probe.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table))) {
            record = probe.record();
        }
    }
    QStringList fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        fields.append(record.fieldName(i));
    }
    commit();
    // The driver's record cannot read a name of quoted parts: the catalogue can.
    const bool quoted = !TSqlDialect::quotedParts(table, d->identifierQuote()).isEmpty();
    const QString sql = d->dialect && quoted ? d->dialect->columnNamesSql(table) : QString();
    if (fields.isEmpty() && !sql.isEmpty()) {
        for (const QVariant &name : selectArrayValue(sql, QString(), QVariantMap(), QVariantMap())) {
            fields.append(name.toString());
        }
    }
    return fields;
}

bool TSqlQueryV2::isFieldExists(const QString &iTableStr, const QString &iFieldStr)
{
    return getFieldList(iTableStr).contains(iFieldStr, Qt::CaseSensitive);
}

QVariantMap TSqlQueryV2::getTableStruct(const QString &iName)
{
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table) || !d->tableExists(table)) {
        return QVariantMap();
    }
    if (d->dialect) {
        return d->dialect->readStructure(*this, table);
    }
    QVariantMap structure;
    structure.insert(kFieldKey, QVariantList());
    structure.insert(kIndexKey, QVariantList());
    return structure;
}

QString TSqlQueryV2::getNow()
{
    const QString sql = d->dialect ? d->dialect->clockSql(false) : QString();
    return sql.isEmpty() ? QString() : selectValue(sql, QVariantMap(), QVariantMap()).toString();
}

QString TSqlQueryV2::getToday()
{
    const QString sql = d->dialect ? d->dialect->clockSql(true) : QString();
    return sql.isEmpty() ? QString() : selectValue(sql, QVariantMap(), QVariantMap()).toString();
}

bool TSqlQueryV2::createTable(const QString &iName, const QVariantMap &iTableStructVarMap)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    const QVariantMap structure = plainMap(iTableStructVarMap);
    QString table;
    return !d->refuseCreate(iName, structure) && d->resolveTable(iName, TSqlTableUse::Create, &table)
           && d->createTableWith(table, structure);
}

bool TSqlQueryV2::addField(const QString &iName, const QVariantMap &iFieldStructVarMap)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    // The checks read the table through the driver's catalogue: refused
    // before the name is looked up.
    if (d->refuseName(iName, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return false;
    }
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table)) {
        return false;
    }
    const QVariantMap fieldMap = plainMap(iFieldStructVarMap);
    const TSqlFieldDef field {QVariant(fieldMap)};
    if (!readFieldRequest(d.get(), table, field)) {
        return false;
    }
    if (d->hasColumn(table, field.name)) {
        return true;
    }
    if (!d->dialect || d->refuseTypeTexts(QString(), {fieldMap}) || d->refuseNotNullAdds(table, {field})) {
        return false;
    }
    if (d->dialect->rebuildsTables()) {
        TSqlTableChange change;
        change.kind = TSqlTableChange::Kind::AddColumn;
        change.field = fieldMap;
        return d->changeTable(table, change);
    }
    const bool oldServer = d->dialect->isOldServer(*this);
    const QString definition = d->quoteName(field.name) + QLatin1Char(' ')
                               + d->dialect->columnType(field, oldServer, TSqlDialect::TypeUse::AddField)
                               + (field.notNull ? QStringLiteral(" NOT NULL") : QString());
    return d->runBatch(d->dialect->addColumnStatements(table, field, definition));
}

bool TSqlQueryV2::alterField(const QString &iName, const QVariantMap &iFieldStructVarMap)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    // The checks read the table through the driver's catalogue: refused
    // before the name is looked up.
    if (d->refuseName(iName, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return false;
    }
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table)) {
        return false;
    }
    const QVariantMap fieldMap = plainMap(iFieldStructVarMap);
    const TSqlFieldDef field {QVariant(fieldMap)};
    if (!readFieldRequest(d.get(), table, field)) {
        return false;
    }
    if (field.name == kIdColumn) {
        return true;
    }
    if (!d->hasColumn(table, field.name)) {
        return addField(table, fieldMap);
    }
    if (!d->dialect || d->refuseTypeTexts(table, {fieldMap})) {
        return false;
    }
    if (d->dialect->rebuildsTables()) {
        TSqlTableChange change;
        change.kind = TSqlTableChange::Kind::AlterColumn;
        change.field = fieldMap;
        return d->changeTable(table, change);
    }
    // Read once: a column asked for as it reads runs nothing, and the
    // statements change only what differs.
    QVariantMap current;
    if (d->dialect->readsDeclaredTypes()) {
        current = d->dialect->readField(*this, table, field.name);
        if (!current.isEmpty() && field.sameColumn(TSqlFieldDef(current))) {
            return true;
        }
    }
    const QString type = d->dialect->columnType(field, false, TSqlDialect::TypeUse::AlterField);
    return d->runInSchemaSession([&]() {
        return d->runBatch(d->dialect->alterColumnStatements(*this, table, field, type, current));
    }) && d->changesTookHold(table, {field});
}

bool TSqlQueryV2::renameTable(const QString &iSrctableStr, const QString &iDesttableStr)
{
    const SchemaChangeScope forgetting(d.get(), {iSrctableStr, iDesttableStr});
    QString from;
    QString to;
    if (!d->resolveTable(iSrctableStr, TSqlTableUse::Existing, &from)
        || !d->resolveTable(iDesttableStr, TSqlTableUse::RenameTo, &to)) {
        return false;
    }
    // An unknown driver gets no statement, which execSql refuses.
    return execSql(d->dialect ? d->dialect->renameTableSql(from, to) : QString());
}

bool TSqlQueryV2::dropTable(const QString &iName)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table)) {
        return false;
    }
    return execSql(d->dialect ? d->dialect->dropTableSql(table)
                              : QStringLiteral("DROP TABLE %1;").arg(d->quoteTableName(table)));
}

bool TSqlQueryV2::dropField(const QString &iName, const QString &iFieldNameStr)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    if (d->refuseName(iName, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return false;
    }
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table)) {
        return false;
    }
    // The column check below reads the table through the driver's catalogue.
    if (d->refuseName(table, TSqlNameUse::Catalog, QStringLiteral("table name"))) {
        return false;
    }
    if (!d->tableExists(table)) {
        d->setSchemaError(QStringLiteral("%1 not exists").arg(table), QStringLiteral("Table error"));
        return false;
    }
    if (!d->hasColumn(table, iFieldNameStr)) {
        return true;
    }
    if (!d->dialect) {
        return false;
    }
    if (!d->dialect->rebuildsTables()) {
        return execSql(d->dialect->dropColumnSql(table, iFieldNameStr));
    }
    TSqlTableChange change;
    change.kind = TSqlTableChange::Kind::DropColumn;
    change.column = iFieldNameStr;
    return d->changeTable(table, change);
}

bool TSqlQueryV2::replaceTableStruct(const QString &iName, const QVariantMap &iTableStructVarMap)
{
    const SchemaChangeScope forgetting(d.get(), {iName});
    QString table;
    if (!d->resolveTable(iName, TSqlTableUse::Existing, &table)) {
        return false;
    }
    const QVariantMap wanted = plainMap(iTableStructVarMap);
    if (!d->tableExists(table)) {
        return createTable(table, wanted);
    }
    if (!d->dialect || d->refuseTypeTexts(table, wanted.value(kFieldKey).toList())) {
        return false;
    }
    if (d->dialect->rebuildsTables()) {
        TSqlTableChange change;
        change.kind = TSqlTableChange::Kind::Migrate;
        change.wanted = wanted;
        return d->changeTable(table, change);
    }
    return d->migrateInPlace(table, wanted);
}

// The changes run as drops of the unique keys that are no longer wanted,
// then alters and adds in wanted-field order, then the wanted unique keys
// the table does not have yet; a key whose columns stay is left alone.
bool TSqlQueryV2Private::migrateInPlace(const QString &iTableStr, const QVariantMap &iWanted)
{
    Q_Q(TSqlQueryV2);
    TSqlMigration migration;
    migration.table = iTableStr;
    migration.oldServer = dialect->isOldServer(*q);
    const QVariantList wantedFields = iWanted.value(kFieldKey).toList();
    const QVariantList currentFields = q->getTableStruct(iTableStr).value(kFieldKey).toList();
    migrationAlters(wantedFields, currentFields, migration);
    migrationAdds(wantedFields, fieldNames(currentFields), migration);
    if (refuseNotNullAdds(iTableStr, QList<TSqlFieldDef>(migration.adds.cbegin(), migration.adds.cend()))) {
        return false;
    }
    planUniqueKeys(iWanted.value(kIndexKey).toList(), migration);
    if (migration.isEmpty()) {
        return true;
    }
    if (!runInSchemaSession([&]() { return runBatch(dialect->migrationBatch(*q, migration)); })) {
        return false;
    }
    QList<TSqlFieldDef> changed(migration.adds.cbegin(), migration.adds.cend());
    for (const TSqlMigration::Alter &alter : migration.alters) {
        changed.append(alter.wanted);
    }
    return changesTookHold(iTableStr, changed);
}

// A server may leave a column as it was without an error (MariaDB keeps a
// key column NOT NULL): the statements ran, but the change did not happen.
// The table stays as the server has it; the call fails. Only where the map
// reads the columns as the server declares them can it tell.
bool TSqlQueryV2Private::changesTookHold(const QString &iTableStr, const QList<TSqlFieldDef> &iWanted)
{
    Q_Q(TSqlQueryV2);
    if (iWanted.isEmpty() || !dialect->readsDeclaredTypes()) {
        return true;
    }
    // One column reads on its own, more at once with the whole table.
    const QVariantList fields = iWanted.size() == 1
                                        ? QVariantList {dialect->readField(*q, iTableStr, iWanted.first().name)}
                                        : q->getTableStruct(iTableStr).value(kFieldKey).toList();
    QHash<QString, TSqlFieldDef> declared;
    for (const QVariant &entry : fields) {
        const TSqlFieldDef field(entry);
        declared.insert(field.name, field);
    }
    for (const TSqlFieldDef &wanted : iWanted) {
        const auto it = declared.constFind(wanted.name);
        QString text;
        if (it == declared.constEnd()) {
            text = QStringLiteral("Column %1 of %2 is missing after the change: the server did not make it");
        } else if (it->notNull != wanted.notNull && wanted.type != QLatin1String("SERIAL")) {
            // (A column the server numbers is NOT NULL by its nature.)
            text = wanted.notNull ? QStringLiteral("Column %1 of %2 stays NULL: the server ignored NOT NULL")
                                  : QStringLiteral("Column %1 of %2 stays NOT NULL: the server ignored the change "
                                                   "(it keeps a primary-key column NOT NULL)");
        }
        if (!text.isEmpty()) {
            setSchemaError(text.arg(wanted.name, iTableStr), QStringLiteral("Field error"));
            return false;
        }
    }
    return true;
}

bool TSqlQueryV2Private::runInSchemaSession(const std::function<bool()> &iWork)
{
    Q_Q(TSqlQueryV2);
    QString restoreMode;
    const QString mode = dialect->strictSessionSql(*q, &restoreMode);
    if (mode.isEmpty()) {
        return iWork();
    }
    if (!q->execSql(mode)) {
        return false;
    }
    const bool ok = iWork();
    QSqlQuery restore(database);
    if (!restore.exec(restoreMode)) {
        VEK_LOG(QStringLiteral("The session mode could not be restored: %1").arg(restore.lastError().text()), "error",
                0);
    }
    return ok;
}

// A column "id" is neither altered nor added.
void TSqlQueryV2Private::migrationAlters(const QVariantList &iWanted, const QVariantList &iCurrent,
                                         TSqlMigration &ioMigration) const
{
    for (const QVariant &wantedEntry : iWanted) {
        const TSqlFieldDef w(wantedEntry);
        if (w.name == kIdColumn || w.isEmpty()) {
            continue;
        }
        for (const QVariant &currentEntry : iCurrent) {
            const TSqlFieldDef e(currentEntry);
            if (e.name == kIdColumn || e.name != w.name) {
                continue;
            }
            const QStringList statements
                    = dialect->migrateAlterStatements(ioMigration.table, w, e, ioMigration.oldServer);
            if (!statements.isEmpty()) {
                ioMigration.alters.push_back(TSqlMigration::Alter {w, e, statements});
            }
        }
    }
}

void TSqlQueryV2Private::migrationAdds(const QVariantList &iWanted, const QStringList &iExisting,
                                       TSqlMigration &ioMigration) const
{
    for (const QVariant &wantedEntry : iWanted) {
        const TSqlFieldDef w(wantedEntry);
        if (w.name != kIdColumn && !iExisting.contains(w.name) && !w.isEmpty()) {
            ioMigration.adds.push_back(w);
        }
    }
}

QMap<QString, QStringList> TSqlQueryV2Private::currentUniqueKeys(const QString &iTableStr)
{
    Q_Q(TSqlQueryV2);
    const QVariantList rows = q->selectArrayMap(dialect->constraintSql(iTableStr), QVariantMap(), QVariantMap());
    QMap<QString, QStringList> keys;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        if (dialect->isUniqueConstraint(map)) {
            QStringList &columns = keys[dialect->constraintName(map)];
            const QString column = TSqlDialect::rowText(map, QStringLiteral("column_name"));
            if (!column.isEmpty()) {
                columns.append(column);
            }
        }
    }
    return keys;
}

namespace {

QStringList foldedNames(const QStringList &iNames, Qt::CaseSensitivity iCase)
{
    if (iCase == Qt::CaseSensitive) {
        return iNames;
    }
    QStringList folded;
    for (const QString &name : iNames) {
        folded.append(name.toCaseFolded());
    }
    return folded;
}

// Whether two keys name the same columns, in the same order or, with
// iAnyOrder, in any: such keys guard the same rows.
bool sameColumns(const QStringList &iFirst, const QStringList &iSecond, bool iAnyOrder, Qt::CaseSensitivity iCase)
{
    QStringList first = foldedNames(iFirst, iCase);
    QStringList second = foldedNames(iSecond, iCase);
    if (iAnyOrder) {
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
    }
    return first == second;
}

bool namesAny(const QStringList &iColumns, const std::vector<TSqlMigration::Alter> &iAlters, Qt::CaseSensitivity iCase)
{
    return std::any_of(iAlters.cbegin(), iAlters.cend(), [&](const TSqlMigration::Alter &iAlter) {
        return iColumns.contains(iAlter.current.name, iCase);
    });
}

// For each wanted key the name of the current key it takes, empty for none;
// the keys taken leave ioCurrent. A key over the same columns in the same
// order is taken first, so that of two keys over (a,b) and (b,a) each stays
// with the wanted key that reads as it does.
QStringList takeKeys(const QList<QStringList> &iWanted, QMap<QString, QStringList> &ioCurrent,
                     Qt::CaseSensitivity iCase)
{
    QVector<QString> taken(iWanted.size());
    for (const bool anyOrder : {false, true}) {
        for (int i = 0; i < iWanted.size(); ++i) {
            if (!taken.at(i).isEmpty()) {
                continue;
            }
            const auto match = std::find_if(ioCurrent.begin(), ioCurrent.end(), [&](const QStringList &iKey) {
                return sameColumns(iKey, iWanted.at(i), anyOrder, iCase);
            });
            if (match != ioCurrent.end()) {
                taken[i] = match.key();
                ioCurrent.erase(match);
            }
        }
    }
    return taken.toList();
}

} // namespace

// Each wanted unique key takes a current key over the same columns, which
// stays as it is, under its name; the current keys no wanted one takes are
// dropped, and the wanted keys that take none are added.
void TSqlQueryV2Private::planUniqueKeys(const QVariantList &iIndexes, TSqlMigration &ioMigration)
{
    QList<QStringList> wanted;
    for (const QVariant &entry : iIndexes) {
        const QVariantMap index = entry.toMap();
        if (index.value(QStringLiteral("type")).toString().toUpper() == QLatin1String("UNIQUE")) {
            wanted.append(splitFieldText(index.value(kFieldKey).toString()));
        }
    }
    QMap<QString, QStringList> current = currentUniqueKeys(ioMigration.table);
    const Qt::CaseSensitivity nameCase = dialect->columnNameCase();
    const QStringList taken = takeKeys(wanted, current, nameCase);
    const bool keepAltered = dialect->keepsKeysOfAlteredColumns();
    QStringList drops;
    for (int i = 0; i < wanted.size(); ++i) {
        const QStringList &columns = wanted.at(i);
        TSqlMigration::Key key;
        if (!taken.at(i).isEmpty()) {
            if (keepAltered || !namesAny(columns, ioMigration.alters, nameCase)) {
                continue;
            }
            // Dropped for the alter and made again under its own name.
            key.name = taken.at(i);
            drops.append(key.name);
        }
        QStringList quoted;
        for (const QString &column : columns) {
            quoted.append(quoteName(column));
        }
        key.quotedColumns = quoted.join(QLatin1Char(','));
        ioMigration.keyAdds.push_back(key);
    }
    drops += current.keys();
    std::sort(drops.begin(), drops.end(), std::greater<QString>());
    ioMigration.keyDrops = drops;
}
