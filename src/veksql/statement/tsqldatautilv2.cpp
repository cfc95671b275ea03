/*
 * Turns values into SQL literal text and fetched values back into script values.
 * TSqlLiteral::plain first reduces script and JSON values to plain variants. variantToSqlValue
 * then brings each value to a type a driver or literal can take, with lists written as brace
 * arrays by arrayElement. quote and singleQuote write the literal in the dialect that
 * TSqlDialect::forLiteralType finds, or in a generic form when it finds none. formatSqlValue and
 * sqlArrayToList read results back. fillWhere, variant2EqualWhere and variant2AndWhere build
 * conditions from maps, lists or text.
 */
#include "tsqldatautilv2.h"

#include "tsqldialect_p.h"
#include "tsqlliteral_p.h"
#include "tsqlwherecompsitev2.h"

#include "tdataparse.h"
#include "tscriptvalue.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTime>

#include <algorithm>

namespace {

// An array element must be double-quoted when the server (or sqlArrayToList)
// would otherwise split it, trim it, read it as NULL or lose its escapes. A
// double quote alone needs no quoting: it is written backslash-escaped, which
// the server reads back as the quote itself.
bool arrayElementNeedsQuotes(const QString &iText)
{
    // Empty text and any casing of NULL are quoted, so "null" written by a caller stays text and
    // an empty element is not lost.
    if (iText.isEmpty() || iText.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QChar c : iText) {
        switch (c.unicode()) {
        case ',':
        case '{':
        case '}':
        case '\\':
            return true;
        default:
            // Whitespace anywhere forces quotes, which keeps leading and trailing spaces and inner
            // blanks inside the element.
            if (c.isSpace())
                return true;
        }
    }
    return false;
}

QString arrayElement(const QVariant &iElement)
{
    // An invalid or null element becomes the bare word null, which the array reader takes as a
    // missing value.
    if (!iElement.isValid() || iElement.isNull())
        return QStringLiteral("null");
    switch (iElement.userType()) {
    // Numbers go out through toString unquoted, e.g. 1.5 as 1.5; a bool is not listed and becomes
    // true or false through the text path.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return iElement.toString();
    default:
        break;
    }
    QString text = iElement.toString();
    if (!arrayElementNeedsQuotes(text))
        return text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // Backslashes are doubled before quotes are escaped, so the backslash added in front of a
    // quote is not doubled again: a\b"c becomes "a\\b\"c".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QVariant formatDate(const QDate &iDate, const QString &iFormat)
{
    // iFormat arrives upper-cased from formatSqlValue; an unknown format gives an invalid
    // QVariant, and the caller then keeps the original value.
    if (iFormat == QLatin1String("YYYY-MM-DD"))
        return iDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (iFormat == QLatin1String("YYYY-MM"))
        return iDate.toString(QStringLiteral("yyyy-MM"));
    return QVariant();
}

QVariant formatDateTime(const QDateTime &iDateTime, const QString &iFormat)
{
    static const QMap<QString, QString> patterns {
            {QStringLiteral("YYYY-MM-DD HH:MM:SS"), QStringLiteral("yyyy-MM-dd hh:mm:ss")},
            {QStringLiteral("YYYY-MM-DD HH:MM"), QStringLiteral("yyyy-MM-dd hh:mm")},
            {QStringLiteral("YYYY-MM-DD HH"), QStringLiteral("yyyy-MM-dd hh")},
            {QStringLiteral("YYYY-MM-DD"), QStringLiteral("yyyy-MM-dd")},
    };
    // Keys are the upper-case format names; a format not in the map gives an invalid QVariant.
    const auto it = patterns.constFind(iFormat);
    return it == patterns.cend() ? QVariant() : QVariant(iDateTime.toString(*it));
}

// One condition per key of a map, whether it came as the condition itself
// or as an element of a list.
void appendMapConditions(TSqlWhereCompsiteV2 &oWhere, const QVariantMap &iMap)
{
    for (auto it = iMap.cbegin(); it != iMap.cend(); ++it) {
        // A nested map supplies its own operator, "=" by default, and its value, e.g. {"age":
        // {"operator": ">", "value": 3}} appends age > 3; a missing "value" key gives an invalid
        // value.
        if (it.value().userType() == QMetaType::QVariantMap) {
            const QVariantMap condition = it.value().toMap();
            const QString op = condition.contains(QStringLiteral("operator"))
                                       ? condition.value(QStringLiteral("operator")).toString()
                                       : QStringLiteral("=");
            oWhere.append(it.key(), condition.value(QStringLiteral("value")), op);
        } else {
            oWhere.append(it.key(), it.value(), QStringLiteral("="));
        }
    }
}

} // namespace

bool TSqlLiteral::isList(const QVariant &iValue)
{
    const int type = iValue.userType();
    // A QStringList counts as a list as well as a QVariantList.
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

namespace {

bool isJsonType(int iType)
{
    return iType == QMetaType::QJsonValue || iType == QMetaType::QJsonArray || iType == QMetaType::QJsonObject;
}

// Whether a value holds a JSON value anywhere: most hold none, and walking
// them read-only keeps their lists and maps shared.
bool holdsJson(const QVariant &iValue, int iDepth)
{
    const int type = iValue.userType();
    // The type is tested before the depth limit, so a JSON value at the limit is still found.
    if (isJsonType(type)) {
        return true;
    }
    // Below the depth limit nothing more is examined, and the answer is false.
    if (iDepth > TScriptValue::DepthLimit) {
        return false;
    }
    const auto holds = [iDepth](const QVariant &iChild) { return holdsJson(iChild, iDepth + 1); };
    if (type == QMetaType::QVariantList) {
        const QVariantList list = iValue.toList();
        return std::any_of(list.cbegin(), list.cend(), holds);
    }
    if (type == QMetaType::QVariantMap) {
        const QVariantMap map = iValue.toMap();
        return std::any_of(map.cbegin(), map.cend(), holds);
    }
    return false;
}

QVariant fromJson(const QVariant &iValue, int iDepth)
{
    const int type = iValue.userType();
    if (type == QMetaType::QJsonValue) {
        const QJsonValue json = iValue.toJsonValue();
        // A JSON null or undefined becomes an invalid QVariant; any other JSON value is converted
        // and walked again, because it may hold lists or maps.
        return json.isNull() || json.isUndefined() ? QVariant() : fromJson(json.toVariant(), iDepth);
    }
    if (type == QMetaType::QJsonArray) {
        return fromJson(iValue.toJsonArray().toVariantList(), iDepth);
    }
    if (type == QMetaType::QJsonObject) {
        return fromJson(iValue.toJsonObject().toVariantMap(), iDepth);
    }
    if (type == QMetaType::Nullptr) {
        return QVariant(); // a JSON null inside an array or object
    }
    // Past the limit a value is returned as it stands, together with any JSON nested inside it.
    if (iDepth > TScriptValue::DepthLimit) {
        return iValue;
    }
    if (type == QMetaType::QVariantList) {
        // Only here are the containers copied for writing, since plain walks in only after
        // holdsJson has found JSON.
        QVariantList list = iValue.toList();
        for (QVariant &element : list) {
            element = fromJson(element, iDepth + 1);
        }
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        QVariantMap map = iValue.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            it.value() = fromJson(it.value(), iDepth + 1);
        }
        return map;
    }
    return iValue;
}

} // namespace

QVariant TSqlLiteral::plain(const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    // The walk starts at depth 1; a value with no JSON in it comes back unchanged.
    return holdsJson(value, 1) ? fromJson(value, 1) : value;
}

QString TSqlLiteral::quote(const QVariant &iValue, const QString &iDatabaseType)
{
    const QVariant value = TSqlDataUtilV2::variantToSqlValue(iValue);
    if (value.userType() == QMetaType::Bool) {
        // As text, 'true' is 0 to MySQL and no number to SQLite: a condition
        // on a boolean column would match the other rows, or none.
        const TSqlDialect *dialect = TSqlDialect::forLiteralType(iDatabaseType);
        if (dialect) {
            return dialect->booleanLiteral(value.toBool());
        }
        // With no dialect for the type, a bool becomes the quoted text '1' or '0'.
        return value.toBool() ? QStringLiteral("'1'") : QStringLiteral("'0'");
    }
    // Every other value is written as a string literal, by the dialect when forLiteralType knows
    // the type.
    return TSqlDataUtilV2::singleQuote(value.toString(), iDatabaseType);
}

QString TSqlDataUtilV2::doubleQuote(const QString &iStr)
{
    QString text = iStr;
    // Only double quotes are escaped, with a backslash; backslashes stay as they are.
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString TSqlDataUtilV2::singleQuote(const QString &iStr)
{
    QString text = iStr;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString TSqlDataUtilV2::singleQuote(const QString &iStr, const QString &iDatabaseType)
{
    // A backslash is an escape only in MySQL literals and PostgreSQL E'' ones;
    // the standard literal of the other servers takes it as it stands.
    const TSqlDialect *dialect = TSqlDialect::forLiteralType(iDatabaseType);
    return dialect ? dialect->stringLiteral(iStr) : singleQuote(iStr);
}

QVariant TSqlDataUtilV2::variantToSqlValue(const QVariant &iValue)
{
    const QVariant value = TSqlLiteral::plain(iValue);
    // Null and invalid values come back as a null value of type QString.
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType::QString, nullptr);

    switch (value.userType()) {
    case QMetaType::QVariantMap:
        // A map is written as JSON text.
        return TDataParse::variant2JsonStr(value, true);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        // An empty list gives an invalid QVariant, not the text {}.
        if (list.isEmpty())
            return QVariant();
        QStringList elements;
        elements.reserve(list.size());
        for (const QVariant &e : list)
            elements << arrayElement(e);
        // For example, [1, "a b", null] becomes {1,"a b",null}.
        return QString(QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // These types are handed on unchanged; any other type, such as UInt or ULongLong, becomes text
    // through toString.
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::QByteArray:
        return value;
    default:
        return value.toString();
    }
}

QVariant TSqlDataUtilV2::formatSqlValue(const QVariant &iValue, const QString &iFormat)
{
    // A null value stays null whatever the format.
    if (!iValue.isValid() || iValue.isNull())
        return QVariant();

    const int type = iValue.userType();
    // The format is matched in upper case; with no format, dates and date-times take the defaults
    // below and other values come back as they are.
    QString format = iFormat.toUpper();
    if (format.isEmpty()) {
        if (type == QMetaType::QDate)
            format = QStringLiteral("YYYY-MM-DD");
        else if (type == QMetaType::QDateTime)
            format = QStringLiteral("YYYY-MM-DD HH:MM:SS");
        else
            return iValue;
    }

    QVariant result;
    switch (type) {
    case QMetaType::QDate:
        result = formatDate(iValue.toDate(), format);
        break;
    case QMetaType::QDateTime:
        result = formatDateTime(iValue.toDateTime(), format);
        break;
    case QMetaType::QString:
        // Under ARRAY, text is parsed into a QStringList; under JSON or JSONB it is parsed by
        // TDataParse.
        if (format == QLatin1String("ARRAY"))
            return sqlArrayToList(iValue.toString());
        if (format == QLatin1String("JSON") || format == QLatin1String("JSONB"))
            return TDataParse::jsonStr2Variant(iValue.toString(), nullptr);
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Under STRING, a 64-bit integer is returned as its decimal text.
        if (format == QLatin1String("STRING"))
            return iValue.toString();
        break;
    default:
        break;
    }
    // A format that matched nothing leaves result invalid, so the fetched value is returned.
    return result.isValid() ? result : iValue;
}

QStringList TSqlDataUtilV2::sqlArrayToList(const QString &iStr)
{
    QStringList result;
    // Text shorter than three characters, such as {}, gives an empty list; the first and last
    // characters are skipped without checking that they are braces.
    if (iStr.size() < 3)
        return result;

    bool quoted = false;
    bool escaped = false;
    // A last element written as "" is an empty text, not a trailing comma.
    bool hadQuotes = false;
    QString element;
    for (int i = 1; i < iStr.size() - 1; ++i) {
        const QChar c = iStr.at(i);
        // The server honours a backslash escape outside quotes as well, and
        // unquoted elements written by variantToSqlValue rely on it.
        if (escaped) {
            element += c;
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (!quoted) {
            if (c == QLatin1Char('"')) {
                quoted = true;
                hadQuotes = true;
            } else if (c == QLatin1Char(',')) {
                // Only a comma outside quotes ends an element.
                result << element;
                element.clear();
                hadQuotes = false;
            } else {
                element += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = false;
        } else {
            element += c;
        }
    }
    // For example, {a,""} gives ["a", ""] because hadQuotes is set, while {a,} gives only ["a"].
    if (!element.isEmpty() || hadQuotes)
        result << element;
    return result;
}

void TSqlDataUtilV2::fillWhere(TSqlWhereCompsiteV2 &oWhere, const QVariant &iCondition)
{
    const QVariant condition = TSqlLiteral::plain(iCondition);
    // A map gives one condition per key. Each map element of a list expands the same way, and any
    // other element is appended as condition text. Any other value is appended as its text.
    if (condition.userType() == QMetaType::QVariantMap) {
        appendMapConditions(oWhere, condition.toMap());
        return;
    }
    if (TSqlLiteral::isList(condition)) {
        const QVariantList elements = condition.toList();
        for (const QVariant &e : elements) {
            if (e.userType() == QMetaType::QVariantMap)
                appendMapConditions(oWhere, e.toMap());
            else
                oWhere.append(e.toString());
        }
        return;
    }
    oWhere.append(condition.toString());
}

QString TSqlDataUtilV2::variant2EqualWhere(const QString &iField, const QVariant &iValue, const QString &iQuote,
                                           bool iListAsIn, const QString &iDatabaseType)
{
    const TSqlDialect *dialect = TSqlDialect::forLiteralType(iDatabaseType);
    // iQuote is put on both sides of the field without escaping anything inside it; the dialect
    // may then rewrite the name through expressionText.
    const QString quoted = iQuote + iField + iQuote;
    const QString field = dialect ? dialect->expressionText(quoted) : quoted;
    if (!iValue.isValid() || iValue.isNull())
        return field + QLatin1String(" IS NULL");
    if (iListAsIn && TSqlLiteral::isList(iValue)) {
        const QVariantList elements = iValue.toList();
        // An empty list gives (1=0), which matches no row, instead of writing an IN with no
        // values.
        if (elements.isEmpty())
            return QStringLiteral("(1=0)");
        QStringList literals;
        literals.reserve(elements.size());
        for (const QVariant &e : elements)
            literals << TSqlLiteral::quote(e, iDatabaseType);
        return field + QLatin1String(" IN (") + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // When iListAsIn is false, a list value is compared as one array literal through quote.
    return field + QLatin1String(" = ") + TSqlLiteral::quote(iValue, iDatabaseType);
}

QString TSqlDataUtilV2::variant2AndWhere(const QVariant &iCondition, const QVariantMap &iValueMap,
                                         const QString &iQuote, const QString &iDatabaseType)
{
    const QVariant condition = TSqlLiteral::plain(iCondition);
    // A string condition is the caller's SQL and is returned only trimmed.
    if (condition.userType() == QMetaType::QString)
        return condition.toString().trimmed();

    QStringList parts;
    if (condition.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = condition.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << variant2EqualWhere(it.key(), it.value(), iQuote, true, iDatabaseType);
    } else if (TSqlLiteral::isList(condition)) {
        const QVariantMap values = TSqlLiteral::plain(iValueMap).toMap();
        const QVariantList names = condition.toList();
        for (const QVariant &name : names) {
            const QString field = name.toString();
            parts << variant2EqualWhere(field, values.value(field), iQuote, true, iDatabaseType);
        }
    }
    return parts.join(QLatin1String(" AND "));
}

QStringList TSqlDataUtilV2::strCapDollar(const QString &iStr) { return TDataParse::strCapDollar(iStr); }

QString TSqlDataUtilV2::strReplaceDollar(const QString &iStr, const QStringList &iNames, const QVariantMap &iValues)
{
    QString text = iStr;
    // Each ${name} is replaced by the text of its value, without quoting; a name missing from
    // iValues becomes empty text.
    for (const QString &name : iNames)
        text.replace(QLatin1String("${") + name + QLatin1Char('}'), iValues.value(name).toString());
    return text;
}
