#include "tscriptvalue.h"
#include "tscriptvalue_p.h"

#include "terror.h"
#include "tlogger.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueIterator>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/private/qv4engine_p.h>

#include <algorithm>

namespace {

QJSEngine *engineOf(const QJSValue &iValue)
{
    // Qt 5 has no other way from a value to the engine that made it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return iValue.engine();
    QT_WARNING_POP
}

// The objects that conversions of script values under way in this thread
// have taken, which a call still uses: each CallScope open, and each
// conversion outside one, is a frame of them. A conversion joins the
// innermost frame when that is the CallScope of the member it runs
// directly in: the same engine, with its stack as high as when the scope
// opened (a script function run in between would have raised it).
class Taken
{
public:
    struct Frame
    {
        const QV4::ExecutionEngine *engine = nullptr;
        const QV4::Value *height = nullptr;
        int start = 0;
    };

    static Taken &here()
    {
        thread_local Taken taken;
        return taken;
    }

    static const QV4::ExecutionEngine *v4Of(const QJSValue &iValue);
    static const QV4::Value *heightOf(const QV4::ExecutionEngine *iV4) { return iV4 ? iV4->jsStackTop : nullptr; }

    void open(const QV4::ExecutionEngine *iV4) { frames.append({iV4, heightOf(iV4), objects.size()}); }
    bool joins(const QV4::ExecutionEngine *iV4) const
    {
        return !frames.isEmpty() && frames.last().engine == iV4 && frames.last().height == heightOf(iV4);
    }
    void close()
    {
        if (frames.isEmpty())
            return;
        const int start = frames.takeLast().start;
        while (objects.size() > start) {
            const QObject *object = objects.takeLast();
            const auto it = counts.find(object);
            if (it != counts.end() && --it.value() <= 0)
                counts.erase(it);
        }
    }
    void add(const QObject *iObj)
    {
        objects.append(iObj);
        ++counts[iObj];
    }
    bool contains(const QObject *iObj) const { return counts.contains(iObj); }
    bool isEmpty() const { return counts.isEmpty(); }

private:
    QVector<const QObject *> objects;
    QHash<const QObject *, int> counts;
    QVector<Frame> frames;
};

// One conversion. A value that holds itself gives an empty list or map where
// it comes round again, as the engine's own conversion does; a value deeper
// than the limit, or a list longer than its limit, stops the whole conversion.
class Converter
{
public:
    enum Failure { None, TooDeep, TooLong, HoldsItself, HoldsSymbol };

    // For text, the walk answers what the engine's join would run into: a
    // value that holds itself fails, and the elements are counted in all.
    explicit Converter(bool iForText = false)
        : forText(iForText)
        , budget(iForText ? TScriptValue::TextElementLimit : TScriptValue::LengthLimit)
    {}
    ~Converter()
    {
        if (ownFrame)
            Taken::here().close();
    }
    Q_DISABLE_COPY(Converter)

    QVariant fromVariant(const QVariant &iValue, int iDepth);
    QVariant fromScript(const QJSValue &iValue, int iDepth);
    // Whether a value holds a script value anywhere. Most values arriving
    // from C++ hold none, and walking them read-only keeps their (possibly
    // large) lists and maps shared instead of copying every element.
    bool holdsScriptValue(const QVariant &iValue, int iDepth);
    bool failed() const { return failure != None; }

    Failure failure = None;

private:
    bool enter(int iDepth);
    bool count(double iElements);
    bool onPath(const QJSValue &iValue) const;
    bool useEngineOf(const QJSValue &iValue);
    bool isPlainObject(const QJSValue &iValue);
    QVariant oneLevel(const QJSValue &iValue);
    QVariant fromArray(const QJSValue &iArray, int iDepth);
    QVariant fromObject(const QJSValue &iObject, int iDepth);
    // Notes an object the conversion hands on, taken from iFrom.
    QVariant noteTaken(const QJSValue &iFrom, const QVariant &iValue);

    const bool forText;
    // Elements the conversion may still read.
    double budget;
    // The arrays and objects from the top down to the one being converted.
    QList<QJSValue> path;
    QJSEngine *engine = nullptr;
    TScriptValueProbe *probe = nullptr;
    QJSValue take;
    QJSValue objectPrototype;
    // Whether the objects taken are noted, and in a frame of its own.
    bool noting = false;
    bool ownFrame = false;
};

const QV4::ExecutionEngine *Taken::v4Of(const QJSValue &iValue)
{
    const QJSEngine *engine = engineOf(iValue);
    return engine ? engine->handle() : nullptr;
}

QVariant Converter::noteTaken(const QJSValue &iFrom, const QVariant &iValue)
{
    // Text is only walked; what it reads is handed on to nobody.
    const int type = iValue.userType();
    if (forText
        || !(type == QMetaType::QObjectStar || QMetaType::typeFlags(type).testFlag(QMetaType::PointerToQObject)))
        return iValue;
    const QObject *object = iValue.value<QObject *>();
    if (!object)
        return iValue;
    Taken &taken = Taken::here();
    if (!noting) {
        // Decided at the first object, with no script function of the
        // conversion running: the engine's stack is back where it began.
        noting = true;
        const QV4::ExecutionEngine *v4 = Taken::v4Of(iFrom);
        ownFrame = !taken.joins(v4);
        if (ownFrame)
            taken.open(v4);
    }
    taken.add(object);
    return iValue;
}

bool Converter::enter(int iDepth)
{
    if (iDepth > TScriptValue::DepthLimit && !failed())
        failure = TooDeep;
    return !failed();
}

bool Converter::count(double iElements)
{
    // A script claims any length for a sparse array, up to 2^32 - 1, at no
    // cost of its own, and one list may stand in many places of a value:
    // each claim is counted before anything is read.
    if (!failed() && !(iElements <= budget))
        failure = TooLong;
    budget -= iElements;
    return !failed();
}

bool Converter::onPath(const QJSValue &iValue) const
{
    return std::any_of(path.cbegin(), path.cend(),
                       [&iValue](const QJSValue &iOnPath) { return iOnPath.strictlyEquals(iValue); });
}

bool Converter::holdsScriptValue(const QVariant &iValue, int iDepth)
{
    const int type = iValue.userType();
    if (type == qMetaTypeId<QJSValue>())
        return true;
    if (type != QMetaType::QVariantList && type != QMetaType::QVariantMap)
        return false;
    if (!enter(iDepth))
        return false;
    const auto holds
            = [this, iDepth](const QVariant &iChild) { return holdsScriptValue(iChild, iDepth + 1) || failed(); };
    if (type == QMetaType::QVariantList) {
        const QVariantList list = iValue.toList();
        return std::any_of(list.cbegin(), list.cend(), holds) && !failed();
    }
    const QVariantMap map = iValue.toMap();
    return std::any_of(map.cbegin(), map.cend(), holds) && !failed();
}

QVariant Converter::fromVariant(const QVariant &iValue, int iDepth)
{
    const int type = iValue.userType();
    if (type == qMetaTypeId<QJSValue>()) {
        const QJSValue js = iValue.value<QJSValue>();
        if (js.isUndefined() || js.isNull())
            return QVariant();
        return fromScript(js, iDepth);
    }
    if (type == QMetaType::QVariantList) {
        if (!enter(iDepth))
            return QVariant();
        QVariantList list = iValue.toList();
        for (QVariant &v : list) {
            v = fromVariant(v, iDepth + 1);
            if (failed())
                return QVariant();
        }
        return list;
    }
    if (type == QMetaType::QVariantMap) {
        if (!enter(iDepth))
            return QVariant();
        QVariantMap map = iValue.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            it.value() = fromVariant(it.value(), iDepth + 1);
            if (failed())
                return QVariant();
        }
        return map;
    }
    return iValue;
}

QVariant Converter::fromScript(const QJSValue &iValue, int iDepth)
{
    if (!iValue.isObject()) {
        // The one primitive that is none of these is a Symbol: it has no
        // value outside the script, and the engine's own conversion of a
        // list or map that holds one crashes. Text is the engine's to refuse.
        const bool symbol = !iValue.isUndefined() && !iValue.isNull() && !iValue.isBool() && !iValue.isNumber()
                            && !iValue.isString();
        if (symbol && !forText) {
            if (!failed())
                failure = HoldsSymbol;
            return QVariant();
        }
        return iValue.toVariant();
    }
    if (iValue.isArray())
        return fromArray(iValue, iDepth);
    if (forText && !iValue.isQObject()) {
        // Any script object may take the array's join as its text (an
        // inherited toString, or one set on it): its length is what the join
        // reads. A C++ object's properties are its own.
        const QJSValue length = iValue.property(QStringLiteral("length"));
        if (length.isNumber() && !count(length.toNumber()))
            return QVariant();
    }
    // The engine's conversion gives functions no value.
    if (iValue.isCallable())
        return QVariant();
    if (iValue.isQObject())
        return noteTaken(iValue, iValue.toVariant());
    if (iValue.isDate() || iValue.isRegExp() || iValue.isQMetaObject())
        return iValue.toVariant();
    // A wrapped variant is handed back as it is, but it may hold lists.
    if (iValue.isVariant())
        return noteTaken(iValue, fromVariant(iValue.toVariant(), iDepth));
    // Object literals, the common case, need not ask the engine: the values
    // it converts as themselves all have prototypes of their own.
    if (isPlainObject(iValue))
        return fromObject(iValue, iDepth);
    const QVariant one = oneLevel(iValue);
    if (one.userType() != qMetaTypeId<QJSValue>())
        return noteTaken(iValue, one);
    return fromObject(iValue, iDepth);
}

bool Converter::useEngineOf(const QJSValue &iValue)
{
    QJSEngine *own = engineOf(iValue);
    if (own != engine) {
        engine = own;
        probe = nullptr;
        take = QJSValue();
        objectPrototype = QJSValue();
    }
    return engine != nullptr;
}

bool Converter::isPlainObject(const QJSValue &iValue)
{
    if (!useEngineOf(iValue))
        return false;
    // Not the global Object's: a script may replace it or put a getter there.
    if (objectPrototype.isUndefined())
        objectPrototype = engine->newObject().prototype();
    return objectPrototype.isObject() && iValue.prototype().strictlyEquals(objectPrototype);
}

QVariant Converter::oneLevel(const QJSValue &iValue)
{
    // Without the engine's word the value is walked as an object.
    const QVariant asObject = QVariant::fromValue(iValue);
    if (!useEngineOf(iValue))
        return asObject;
    if (!probe) {
        probe = engine->findChild<TScriptValueProbe *>(QString(), Qt::FindDirectChildrenOnly);
        if (!probe)
            probe = new TScriptValueProbe(engine);
        QQmlEngine::setObjectOwnership(probe, QQmlEngine::CppOwnership);
        take = engine->newQObject(probe).property(QStringLiteral("take"));
    }
    if (!take.isCallable())
        return asObject;
    // Only the engine's type tests run here, never script.
    const QJSValue result = take.call({iValue});
    QVariant one;
    std::swap(one, probe->taken);
    return result.isError() ? asObject : one;
}

QVariant Converter::fromArray(const QJSValue &iArray, int iDepth)
{
    if (onPath(iArray)) {
        if (forText)
            failure = HoldsItself;
        return QVariantList();
    }
    if (!enter(iDepth))
        return QVariant();
    const double length = iArray.property(QStringLiteral("length")).toNumber();
    if (!count(length))
        return QVariant();
    path.append(iArray);
    QVariantList list;
    for (int i = 0; i < int(length) && !failed(); ++i) {
        const QVariant element = fromScript(iArray.property(quint32(i)), iDepth + 1);
        // For text only the walk counts.
        if (!forText)
            list.append(element);
    }
    path.removeLast();
    return failed() ? QVariant() : QVariant(list);
}

QVariant Converter::fromObject(const QJSValue &iObject, int iDepth)
{
    if (onPath(iObject)) {
        if (forText)
            failure = HoldsItself;
        return QVariantMap();
    }
    if (!enter(iDepth))
        return QVariant();
    path.append(iObject);
    QVariantMap map;
    // Own names, each value read once. The engine's conversion leaves out the
    // few own names that are not enumerable, but asking costs a script call
    // per name: ten times the conversion for a list of rows.
    QJSValueIterator it(iObject);
    while (!failed() && it.hasNext()) {
        it.next();
        if (!count(1))
            break;
        const QVariant value = fromScript(it.value(), iDepth + 1);
        // For text only the walk counts.
        if (!forText)
            map.insert(it.name(), value);
    }
    path.removeLast();
    return failed() ? QVariant() : QVariant(map);
}

QVariant refuse(Converter::Failure iFailure, bool iForText, TError *oError)
{
    QString text;
    switch (iFailure) {
    case Converter::TooLong:
        text = QStringLiteral("script value refused: its lists and maps hold more than %1 elements in all")
                       .arg(iForText ? TScriptValue::TextElementLimit : TScriptValue::LengthLimit);
        break;
    case Converter::HoldsItself:
        text = QStringLiteral("script value refused: a list or map in it holds itself");
        break;
    case Converter::HoldsSymbol:
        text = QStringLiteral("script value refused: it holds a Symbol, which has no value outside the script");
        break;
    default:
        text = QStringLiteral("script value refused: its lists and maps are nested deeper than %1 levels")
                       .arg(TScriptValue::DepthLimit);
        break;
    }
    if (oError)
        oError->setError(text, QStringLiteral("Error"));
    else
        VEK_LOG(text, "error", 0);
    return QVariant();
}

} // namespace

QVariant TScriptValue::toPlain(const QVariant &iValue, TError *oError)
{
    Converter converter;
    if (!converter.holdsScriptValue(iValue, 1))
        return converter.failed() ? refuse(converter.failure, false, oError) : iValue;
    const QVariant plain = converter.fromVariant(iValue, 1);
    return converter.failed() ? refuse(converter.failure, false, oError) : plain;
}

bool TScriptValue::argumentToPlain(const QVariant &iValue, QVariant *oPlain)
{
    TError error;
    const QVariant plain = toPlain(iValue, &error);
    if (error.isValid()) {
        VEK_LOG(error.text(), "error", 0);
        return false;
    }
    *oPlain = plain;
    return true;
}

bool TScriptValue::argumentToList(const QJSValue &iValue, QVariantList *oList)
{
    QVariant plain;
    if (!argumentToPlain(wrap(iValue), &plain))
        return false;
    *oList = plain.toList();
    return true;
}

bool TScriptValue::argumentToMap(const QJSValue &iValue, QVariantMap *oMap)
{
    QVariant plain;
    if (!argumentToPlain(wrap(iValue), &plain))
        return false;
    *oMap = plain.toMap();
    return true;
}

bool TScriptValue::argumentToStringList(const QJSValue &iValue, QStringList *oList)
{
    QVariant plain;
    if (!argumentToPlain(wrap(iValue), &plain))
        return false;
    *oList = plain.toStringList();
    return true;
}

QVariant TScriptValue::wrap(const QJSValue &iValue) { return QVariant::fromValue(iValue); }

TScriptValue::CallScope::CallScope(const QJSValue &iValue) { Taken::here().open(Taken::v4Of(iValue)); }

TScriptValue::CallScope::~CallScope() { Taken::here().close(); }

bool TScriptValue::takenByCallUnderWay(const QObject *iObj) { return iObj && Taken::here().contains(iObj); }

bool TScriptValue::anyTakenByCallUnderWay() { return !Taken::here().isEmpty(); }

QVariant TScriptValue::toVariant(const QJSValue &iValue, TError *oError)
{
    Converter converter;
    const QVariant plain = converter.fromScript(iValue, 1);
    return converter.failed() ? refuse(converter.failure, false, oError) : plain;
}

bool TScriptValue::canConvertToText(const QJSValue &iValue, TError *oError)
{
    if (!iValue.isObject())
        return true;
    Converter converter(true);
    converter.fromScript(iValue, 1);
    if (!converter.failed())
        return true;
    refuse(converter.failure, true, oError);
    return false;
}
