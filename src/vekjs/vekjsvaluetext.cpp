#include "vekjsconversionguard_p.h"
#include "vekjsvaluetext_p.h"

#include <private/qv4engine_p.h>
#include <private/qv4objectiterator_p.h>
#include <private/qv4objectproto_p.h>
#include <private/qv4proxy_p.h>
#include <private/qv4scopedvalue_p.h>
#include <private/qv4stringobject_p.h>
#include <private/qv4symbol_p.h>

#include <QHash>

#include <cmath>

using namespace QV4;

namespace {

// The engine's kind of a value; its types' own tables are not exported.
int kindOf(const Value &iValue)
{
    const Heap::Base *heap = iValue.heapObject();
    return heap ? int(heap->internalClass->vtable->type) : int(Managed::Type_Invalid);
}

bool isProxy(const Value &iValue) { return kindOf(iValue) == Managed::Type_ProxyObject; }

bool isRevokedProxy(const Value &iValue)
{
    return isProxy(iValue) && !static_cast<const Heap::ProxyObject *>(iValue.heapObject())->handler;
}

// What a Proxy stands for, both of them null once it is revoked.
Heap::Object *proxyTarget(Heap::Base *iProxy) { return static_cast<Heap::ProxyObject *>(iProxy)->target; }
Heap::Object *proxyHandler(Heap::Base *iProxy) { return static_cast<Heap::ProxyObject *>(iProxy)->handler; }

// "Symbol(description)", as String(symbol) writes it; the engine keeps the
// description behind an "@".
QString symbolText(const Value &iSymbol)
{
    const QString text = static_cast<const Heap::StringOrSymbol *>(iSymbol.heapObject())->toQString();
    return QStringLiteral("Symbol(%1)").arg(text.mid(1));
}

} // namespace

VekJsValueText::VekJsValueText(ExecutionEngine *iEngine)
    : m_v4(iEngine)
{}

bool VekJsValueText::failedHere()
{
    if (!m_v4->hasException)
        return false;
    m_v4->catchException();
    m_failed = true;
    return true;
}

QString VekJsValueText::cut(QString iText)
{
    if (iText.size() <= MaxLength)
        return iText;
    int at = MaxLength;
    // Not between the halves of a character.
    if (iText.at(at - 1).isHighSurrogate())
        --at;
    iText.truncate(at);
    return iText + QStringLiteral("...");
}

QString VekJsValueText::finished(const QString &iText) const
{
    if (outOfSteps() && iText.size() <= MaxLength)
        return iText + QStringLiteral("...");
    return cut(iText);
}

bool VekJsValueText::step()
{
    ++m_steps;
    return !outOfSteps();
}

bool VekJsValueText::step(const QString &ioText)
{
    ++m_steps;
    return shows(ioText);
}

QString VekJsValueText::text(const Value &iValue)
{
    const Object *object = iValue.as<Object>();
    if (!object || object->as<FunctionObject>() || isRevokedProxy(iValue))
        return plain(iValue);
    VekJsConversionGuard::Writing writing;
    m_out.clear();
    m_failed = false;
    m_steps = 0;
    m_path.clear();
    const bool written = writeValue(QString(), iValue, 0);
    // As JSON.stringify fails, or gives undefined: the value's String(),
    // within the steps that are left.
    if (!written || m_failed)
        return plainText(iValue);
    return finished(m_out);
}

QString VekJsValueText::plain(const Value &iValue)
{
    VekJsConversionGuard::Writing writing;
    m_steps = 0;
    return plainText(iValue);
}

QString VekJsValueText::plainText(const Value &iValue)
{
    m_converting.clear();
    QString text;
    if (writeString(text, iValue, 0))
        return finished(text);
    const bool callable = iValue.as<FunctionObject>() && !isProxy(iValue);
    return callable ? QStringLiteral("[function]") : QStringLiteral("[object]");
}

int VekJsValueText::lineNumber(const Value &iError)
{
    VekJsConversionGuard::Writing writing;
    Scope scope(m_v4);
    ScopedObject error(scope, iError);
    m_steps = 0;
    if (!error)
        return 0;
    ScopedString name(scope, m_v4->newIdentifier(QStringLiteral("lineNumber")));
    // The engine gives an Error its own: read there, it needs no lookup
    // along a chain that might not end.
    const Heap::InternalClass *plainObject = m_v4->internalClasses(EngineBase::Class_Object);
    ScopedValue line(scope);
    if (error->internalClass()->vtable->getOwnProperty == plainObject->vtable->getOwnProperty) {
        const auto own = error->internalClass()->findValueOrGetter(name->propertyKey());
        if (!own.attrs.isEmpty() && !own.attrs.isAccessor())
            line = *error->propertyData(own.index);
    }
    if (line->isUndefined()) {
        if (!lookupsEnd(error))
            return 0;
        line = error->get(name);
    }
    if (m_v4->hasException) {
        m_v4->catchException();
        return 0;
    }
    return line->isNumber() ? line->toInt32() : 0;
}

bool VekJsValueText::writeValue(const QString &iKey, const Value &iValue, int iDepth)
{
    // What JSON.stringify does for one value, in its order: toJSON first,
    // then the primitive a wrapper object holds.
    Scope scope(m_v4);
    ScopedValue value(scope, iValue);
    ScopedObject object(scope, value);
    if (object) {
        if (!lookupsEnd(object))
            return writtenAsEndless(object);
        ScopedString name(scope, m_v4->newString(QStringLiteral("toJSON")));
        ScopedFunctionObject toJSON(scope, object->get(name));
        if (failedHere())
            return false;
        if (toJSON) {
            if (!lookupsEnd(toJSON))
                return writtenAsEndless(object);
            ScopedValue key(scope, m_v4->newString(iKey));
            ScopedValue holder(scope, value);
            value = VekJsConversionGuard::callOnce(toJSON, holder, key, 1);
            if (failedHere())
                return false;
        }
    }
    switch (kindOf(value)) {
    case Managed::Type_NumberObject:
        value = Encode(static_cast<Heap::NumberObject *>(value->heapObject())->value);
        break;
    case Managed::Type_StringObject:
        value = static_cast<Heap::StringObject *>(value->heapObject())->string;
        break;
    case Managed::Type_BooleanObject:
        value = Encode(static_cast<Heap::BooleanObject *>(value->heapObject())->b);
        break;
    default:
        break;
    }
    if (value->isNull()) {
        m_out += QLatin1String("null");
        return true;
    }
    if (value->isBoolean()) {
        m_out += value->booleanValue() ? QLatin1String("true") : QLatin1String("false");
        return true;
    }
    if (value->isString()) {
        writeQuoted(value->stringValue()->toQString());
        return true;
    }
    if (value->isNumber()) {
        m_out += std::isfinite(value->toNumber()) ? value->toQString() : QStringLiteral("null");
        return true;
    }
    object = value->asReturnedValue();
    if (!object || object->as<FunctionObject>())
        return false;
    // What toJSON gave is read too.
    if (object->d() != iValue.heapObject() && !lookupsEnd(object))
        return writtenAsEndless(object);
    const bool array = object->isArrayLike();
    if (iDepth >= MaxDepth) {
        m_out += array ? QLatin1String("[...]") : QLatin1String("{...}");
        return true;
    }
    // A repeat: JSON.stringify throws there, and String() of an array
    // would recurse for ever. Written as what it is.
    Heap::Base *heap = object->d();
    for (Heap::Base *outer : qAsConst(m_path)) {
        if (outer == heap) {
            m_out += isArray(object) ? QLatin1String("[cyclic array]") : QLatin1String("[cyclic object]");
            return true;
        }
    }
    m_path.append(heap);
    if (array)
        writeArray(object, iDepth + 1);
    else
        writeObject(object, iDepth + 1);
    m_path.removeLast();
    return !m_failed;
}

void VekJsValueText::writeArray(Object *iArray, int iDepth)
{
    Scope scope(m_v4);
    m_out += QLatin1Char('[');
    const qint64 length = iArray->getLength();
    if (failedHere())
        return;
    ScopedValue element(scope);
    for (qint64 i = 0; i < length; ++i) {
        // The text is cut here anyway: the rest is never looked at.
        if (full())
            return;
        if (i > 0)
            m_out += QLatin1Char(',');
        ++m_steps;
        if (!elementEnds(iArray, uint(i))) {
            if (outOfSteps())
                return;
            m_out += QLatin1String("[object]");
            continue;
        }
        bool exists = false;
        element = iArray->get(uint(i), &exists);
        if (failedHere())
            return;
        if (!exists || !writeValue(QString::number(i), element, iDepth)) {
            if (m_failed)
                return;
            m_out += QLatin1String("null");
        }
    }
    m_out += QLatin1Char(']');
}

void VekJsValueText::writeObject(Object *iObject, int iDepth)
{
    Scope scope(m_v4);
    m_out += QLatin1Char('{');
    // What a Proxy's traps give the walk the engine reads itself: a list
    // of keys, a descriptor. One whose lookups would not end is refused
    // there (the walk fails, as on a trap that throws). The traps are
    // held here while they are stood in front of.
    prepareLookups();
    ScopedValue keysTrap(scope);
    ScopedValue descriptorTrap(scope);
    if (Heap::Object *handler = isProxy(*iObject) ? proxyHandler(iObject->d()) : nullptr) {
        if (Heap::Base *trap = ownFunction(handler, m_trapNames.at(2), true))
            keysTrap = Value::fromHeapObject(trap);
        if (Heap::Base *trap = ownFunction(handler, m_trapNames.at(1), true))
            descriptorTrap = Value::fromHeapObject(trap);
    }
    const auto check = [](void *iWriter, const Value &iResult) {
        return static_cast<VekJsValueText *>(iWriter)->lookupsEnd(iResult);
    };
    VekJsConversionGuard::CheckedResults keys(keysTrap->heapObject(), check, this);
    VekJsConversionGuard::CheckedResults descriptors(descriptorTrap->heapObject(), check, this);
    // Every own key as the engine passes it, so that each counts a step:
    // a walk of the enumerable ones alone would pass over the others (not
    // enumerable, symbols) inside the engine, uncounted. The members
    // written, their order and what runs (a Proxy's traps, getters) are
    // the same.
    ObjectIterator members(scope, iObject, ObjectIterator::WithSymbols);
    if (failedHere())
        return;
    ScopedProperty property(scope);
    ScopedPropertyKey key(scope);
    ScopedValue member(scope);
    uint passed = 0;
    bool first = true;
    for (;;) {
        // Past the cut: the closing brace would not show either.
        if (full())
            return;
        PropertyAttributes attributes;
        key = members.next(property, &attributes);
        if (failedHere())
            return;
        if (!key->isValid())
            break;
        ++m_steps;
        ++passed;
        const bool symbol = key->isStringOrSymbol() && !key->isString();
        if (symbol || !attributes.isEnumerable())
            continue;
        // A getter is called for the member's value.
        const bool endless = attributes.isAccessor() && !lookupsEnd(property->value);
        if (endless && outOfSteps())
            return;
        member = endless ? Encode::undefined() : members.object->getValue(property->value, attributes);
        if (failedHere())
            return;
        const int at = m_out.size();
        if (!first)
            m_out += QLatin1Char(',');
        const QString name = key->toQString();
        writeQuoted(name);
        m_out += QLatin1Char(':');
        if (endless) {
            m_out += QLatin1String("[object]");
        } else if (!writeValue(name, member, iDepth)) {
            if (m_failed)
                return;
            // A member that writes nothing is left out.
            m_out.truncate(at);
            continue;
        }
        first = false;
    }
    // The walk also passes over, without giving them, the holes of an
    // object's elements and the places of removed members: those count
    // too, or an object with many, held many times over, would cost
    // uncounted.
    if (!isProxy(*iObject)) {
        uint places = iObject->internalClass()->size;
        if (const Heap::ArrayData *elements = iObject->arrayData()) {
            if (elements->type == Heap::ArrayData::Simple)
                places += elements->values.size;
        }
        if (places > passed)
            m_steps += int(qMin<uint>(places - passed, MaxSteps + 1));
    }
    m_out += QLatin1Char('}');
}

void VekJsValueText::writeQuoted(const QString &iText)
{
    m_out += QLatin1Char('"');
    const int length = iText.size();
    for (int i = 0; i < length && !full(); ++i) {
        const QChar c = iText.at(i);
        switch (c.unicode()) {
        case '"':
            m_out += QLatin1String("\\\"");
            break;
        case '\\':
            m_out += QLatin1String("\\\\");
            break;
        case '\b':
            m_out += QLatin1String("\\b");
            break;
        case '\f':
            m_out += QLatin1String("\\f");
            break;
        case '\n':
            m_out += QLatin1String("\\n");
            break;
        case '\r':
            m_out += QLatin1String("\\r");
            break;
        case '\t':
            m_out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() <= 0x1f) {
                m_out += QLatin1String("\\u00");
                m_out += QLatin1Char(c.unicode() > 0xf ? '1' : '0');
                m_out += QLatin1Char("0123456789abcdef"[c.unicode() & 0xf]);
            } else {
                m_out += c;
            }
        }
    }
    m_out += QLatin1Char('"');
}

void VekJsValueText::appendCut(QString &ioText, const QString &iText)
{
    // What lies past the cut is never shown: a text of many megabytes
    // costs what shows.
    const int room = MaxLength + 1 - ioText.size();
    if (room > 0)
        ioText += iText.leftRef(room);
}

void VekJsValueText::appendPrimitive(QString &ioText, const Value &iValue)
{
    appendCut(ioText, iValue.isSymbol() ? symbolText(iValue) : iValue.toQString());
}

bool VekJsValueText::writeString(QString &ioText, const Value &iValue, int iDepth)
{
    // Past the cut nothing more shows: it is not worked out.
    if (!step(ioText))
        return true;
    if (!iValue.isObject()) {
        appendPrimitive(ioText, iValue);
        return true;
    }
    if (isRevokedProxy(iValue)) {
        appendCut(ioText, QStringLiteral("[revoked Proxy]"));
        return true;
    }
    // As the engine turns an object into text: its Symbol.toPrimitive with
    // the hint "string" when it has one, else toString, then valueOf.
    Scope scope(m_v4);
    ScopedObject object(scope, iValue);
    if (!lookupsEnd(object)) {
        appendEndless(ioText, object);
        return true;
    }
    ScopedFunctionObject function(scope, object->get(m_v4->symbol_toPrimitive()));
    if (failedHere())
        return false;
    if (function) {
        if (!lookupsEnd(function)) {
            appendEndless(ioText, object);
            return true;
        }
        ScopedValue hint(scope, *m_v4->id_string());
        ScopedValue primitive(scope, VekJsConversionGuard::callOnce(function, object, hint, 1));
        if (failedHere() || primitive->isObject())
            return false;
        appendPrimitive(ioText, primitive);
        return true;
    }
    for (String *name : {m_v4->id_toString(), m_v4->id_valueOf()}) {
        function = object->get(name);
        if (failedHere())
            return false;
        if (!function)
            continue;
        switch (writeConverted(ioText, function, object, iDepth)) {
        case Written:
            return true;
        case Failed:
            return false;
        case NotPrimitive:
            break;
        }
    }
    return false;
}

VekJsValueText::Outcome VekJsValueText::writeConverted(QString &ioText, const FunctionObject *iFunction,
                                                       Object *iObject, int iDepth)
{
    switch (VekJsConversionGuard::builtinOf(iFunction)) {
    case VekJsConversionGuard::ArrayToString:
        return writeArrayString(ioText, iFunction, iObject, iDepth);
    case VekJsConversionGuard::ArrayJoin:
        return writeJoined(ioText, iObject, iDepth);
    case VekJsConversionGuard::ErrorToString:
        return writeErrorString(ioText, iObject, iDepth);
    case VekJsConversionGuard::NotBuiltin:
        break;
    }
    if (!lookupsEnd(*iFunction)) {
        appendEndless(ioText, iObject);
        return Written;
    }
    Scope scope(m_v4);
    ScopedValue primitive(scope, VekJsConversionGuard::callOnce(iFunction, *iObject, nullptr, 0));
    if (failedHere())
        return Failed;
    if (primitive->isObject())
        return NotPrimitive;
    appendPrimitive(ioText, primitive);
    return Written;
}

VekJsValueText::Outcome VekJsValueText::writeArrayString(QString &ioText, const FunctionObject *iToString,
                                                         Object *iObject, int iDepth)
{
    // Array.prototype.toString: the value's join() when it has one, else
    // Object.prototype.toString.
    Scope scope(m_v4);
    ScopedString joinName(scope, m_v4->newString(QStringLiteral("join")));
    ScopedFunctionObject join(scope, iObject->get(joinName));
    if (failedHere())
        return Failed;
    ScopedValue result(scope);
    if (!join) {
        result = ObjectPrototype::method_toString(iToString, iObject, nullptr, 0);
    } else if (VekJsConversionGuard::builtinOf(join) == VekJsConversionGuard::ArrayJoin) {
        return writeJoined(ioText, iObject, iDepth);
    } else if (!lookupsEnd(join)) {
        appendEndless(ioText, iObject);
        return Written;
    } else {
        result = VekJsConversionGuard::callOnce(join, *iObject, nullptr, 0);
    }
    if (failedHere())
        return Failed;
    if (result->isObject())
        return NotPrimitive;
    appendPrimitive(ioText, result);
    return Written;
}

VekJsValueText::Outcome VekJsValueText::writeJoined(QString &ioText, Object *iObject, int iDepth)
{
    if (writtenAsRepeat(ioText, iObject, iDepth))
        return Written;
    // As join reads the length: an array's own, anything else's "length"
    // as a 32-bit count.
    Scope scope(m_v4);
    quint32 length = 0;
    if (iObject->isArrayObject()) {
        length = quint32(iObject->getLength());
    } else {
        ScopedValue claimed(scope, iObject->get(m_v4->id_length()));
        if (failedHere())
            return Failed;
        length = claimed->isUndefined() ? 0 : claimed->toUInt32();
        if (failedHere())
            return Failed;
    }
    m_converting.append(iObject->d());
    Outcome outcome = Written;
    ScopedValue element(scope);
    // Each element is a step, and writes its comma at least: the cut or
    // the steps end the loop.
    for (quint32 i = 0; i < length && step(ioText); ++i) {
        if (i > 0)
            ioText += QLatin1Char(',');
        if (!elementEnds(iObject, i)) {
            appendEndless(ioText, iObject);
            continue;
        }
        element = iObject->get(i);
        if (failedHere()) {
            outcome = Failed;
            break;
        }
        if (element->isNullOrUndefined())
            continue;
        // The engine's join throws on a symbol.
        if (element->isSymbol() || !writeString(ioText, element, iDepth + 1)) {
            outcome = Failed;
            break;
        }
    }
    m_converting.removeLast();
    return outcome;
}

VekJsValueText::Outcome VekJsValueText::writeErrorString(QString &ioText, Object *iError, int iDepth)
{
    if (writtenAsRepeat(ioText, iError, iDepth))
        return Written;
    // Error.prototype.toString: "name: message", the name "Error" when it
    // is undefined, either alone when the other is empty. Both are written
    // where they show, each a step: a part that would not show is not
    // worked out.
    Scope scope(m_v4);
    m_converting.append(iError->d());
    const int start = ioText.size();
    Outcome outcome = Written;
    ScopedValue part(scope);
    if (step(ioText)) {
        part = iError->get(m_v4->id_name());
        if (failedHere())
            outcome = Failed;
        else if (part->isUndefined())
            appendCut(ioText, QStringLiteral("Error"));
        // The engine's toString throws on a symbol.
        else if (part->isSymbol() || !writeString(ioText, part, iDepth + 1))
            outcome = Failed;
    }
    if (outcome == Written && step(ioText)) {
        const int separator = ioText.size();
        if (separator > start)
            appendCut(ioText, QStringLiteral(": "));
        const int messageAt = ioText.size();
        ScopedString messageName(scope, m_v4->newString(QStringLiteral("message")));
        part = iError->get(messageName);
        if (failedHere() || (!part->isUndefined() && (part->isSymbol() || !writeString(ioText, part, iDepth + 1))))
            outcome = Failed;
        // An empty message, worked out to the end: the name alone.
        else if (ioText.size() == messageAt && shows(ioText))
            ioText.truncate(separator);
    }
    m_converting.removeLast();
    return outcome;
}

bool VekJsValueText::writtenAsRepeat(QString &ioText, Object *iObject, int iDepth)
{
    for (Heap::Base *outer : qAsConst(m_converting)) {
        if (outer == iObject->d()) {
            appendCut(ioText, isArray(iObject) ? QStringLiteral("[cyclic array]") : QStringLiteral("[cyclic object]"));
            return true;
        }
    }
    if (iDepth >= MaxDepth) {
        appendCut(ioText, iObject->isArrayLike() ? QStringLiteral("[...]") : QStringLiteral("{...}"));
        return true;
    }
    return false;
}

bool VekJsValueText::elementEnds(Object *iObject, uint iIndex)
{
    // Only an object whose elements have attributes has a getter among
    // them.
    Heap::ArrayData *elements = iObject->d()->arrayData;
    if (!elements || !elements->attrs)
        return true;
    Scope scope(m_v4);
    ScopedProperty element(scope);
    PropertyAttributes attributes;
    if (!elements->getProperty(iIndex, element, &attributes) || !attributes.isAccessor())
        return true;
    return lookupsEnd(element->value);
}

bool VekJsValueText::isArray(const Object *iObject)
{
    // Array.isArray looks through a Proxy to its target, running no trap;
    // on a revoked one it throws.
    Heap::Base *heap = iObject->d();
    for (int i = 0; heap && i <= MaxNested; ++i) {
        if (heap->internalClass->vtable->type != Managed::Type_ProxyObject) {
            const int type = heap->internalClass->vtable->type;
            return type == Managed::Type_ArrayObject || type == Managed::Type_QmlSequence;
        }
        heap = proxyTarget(heap);
    }
    return false;
}

bool VekJsValueText::writtenAsEndless(const Object *iObject)
{
    if (outOfSteps())
        return true;
    // JSON leaves a function out.
    if (iObject->as<FunctionObject>())
        return false;
    m_out += QLatin1String("[object]");
    return true;
}

void VekJsValueText::appendEndless(QString &ioText, const Object *iObject)
{
    if (outOfSteps())
        return;
    const bool callable = iObject->as<FunctionObject>() && !isProxy(*iObject);
    appendCut(ioText, callable ? QStringLiteral("[function]") : QStringLiteral("[object]"));
}

void VekJsValueText::prepareLookups()
{
    if (m_plainGet)
        return;
    m_plainGet = m_v4->internalClasses(EngineBase::Class_Object)->vtable->get;
    for (String *name : {m_v4->id_toString(), m_v4->id_valueOf(), m_v4->id_name(), m_v4->id_length()})
        m_readNames.append(name->propertyKey());
    // Object.prototype.toString reads Symbol.toStringTag, a Date's toJSON
    // its toISOString.
    m_readNames.append(m_v4->symbol_toPrimitive()->propertyKey());
    m_readNames.append(m_v4->symbol_toStringTag()->propertyKey());
    for (const char *name : {"toJSON", "join", "message", "lineNumber", "toISOString"})
        m_readNames.append(m_v4->newIdentifier(QLatin1String(name))->identifier);
    for (const char *name : {"get", "getOwnPropertyDescriptor", "ownKeys", "apply"})
        m_trapNames.append(m_v4->newIdentifier(QLatin1String(name))->identifier);
}

Heap::Base *VekJsValueText::wayOut(Heap::Base *iObject, int iWay, bool *oMore)
{
    *oMore = true;
    Heap::Object *object = static_cast<Heap::Object *>(iObject);
    if (object->internalClass->vtable->type == Managed::Type_ProxyObject) {
        // The engine reads the handler for the trap, then calls the trap,
        // or goes on to the target.
        if (iWay == 0)
            return proxyHandler(object);
        if (iWay == 1)
            return proxyTarget(object);
        if (iWay - 2 < m_trapNames.size())
            return proxyHandler(object) ? ownFunction(proxyHandler(object), m_trapNames.at(iWay - 2), true) : nullptr;
    } else if (VekJsConversionGuard::isBoundFunction(object)) {
        if (iWay == 0)
            return static_cast<Heap::BoundFunction *>(iObject)->target;
        if (iWay == 1)
            return object->prototype();
    } else {
        if (iWay == 0)
            return object->prototype();
        // A getter of a member the writer reads is called there.
        if (iWay - 1 < m_readNames.size())
            return ownFunction(object, m_readNames.at(iWay - 1), false);
    }
    *oMore = false;
    return nullptr;
}

Heap::Base *VekJsValueText::ownFunction(Heap::Object *iObject, PropertyKey iName, bool iAlongChain)
{
    // Only what can be read without running anything: members of plain
    // objects, a getter itself rather than what it gives.
    for (Heap::Object *object = iObject; object && object->internalClass->vtable->get == m_plainGet;
         object = iAlongChain ? object->prototype() : nullptr) {
        const auto found = object->internalClass->findValueOrGetter(iName);
        if (found.attrs.isEmpty())
            continue;
        const Value &member = *object->propertyData(found.index);
        return member.isObject() && (iAlongChain || found.attrs.isAccessor()) ? member.heapObject() : nullptr;
    }
    return nullptr;
}

bool VekJsValueText::lookupsEnd(const Value &iValue)
{
    Heap::Base *start = iValue.isObject() ? iValue.heapObject() : nullptr;
    if (!start)
        return true;
    prepareLookups();
    // The engine walks a prototype chain in a loop, and calls itself for
    // an object that looks its members up its own way (a Proxy, a String
    // object, ...): those nest. From a Proxy it goes on to its handler and
    // the traps there, and to its target; from a bound function to the
    // function it calls; from a member the writer reads to its getter.
    const auto nests = [this](Heap::Base *iObject) {
        return iObject->internalClass->vtable->get != m_plainGet || VekJsConversionGuard::isBoundFunction(iObject);
    };

    // Most values: a chain with no other way, which cannot lead back.
    int nested = 0;
    Heap::Base *at = start;
    for (; at; at = static_cast<Heap::Object *>(at)->prototype()) {
        if (at->internalClass->vtable->type == Managed::Type_ProxyObject || VekJsConversionGuard::isBoundFunction(at))
            break;
        // Its prototype is its first way: any other is a getter.
        bool more = true;
        Heap::Base *getter = nullptr;
        for (int way = 1; more && !getter; ++way)
            getter = wayOut(at, way, &more);
        if (getter)
            break;
        if (!step() || (nests(at) && ++nested > MaxNested))
            return false;
    }
    if (!at)
        return true;

    // Else every way, depth first, each object's ways once: an object met
    // again on the way that leads to it is a way back. The engine takes
    // each way anew wherever it meets an object, so an object met again
    // on another way costs its whole walk again: with Proxies whose target
    // and handler are the one below, that walk doubles at every level.
    struct Visit
    {
        Heap::Base *object;
        int way;
        int nested; // the most nesting found below it so far
        int walk;   // the objects its ways pass through so far
    };
    struct Below
    {
        int nested; // -1 while on the path
        int walk;
    };
    QVarLengthArray<Visit, 16> path;
    QHash<Heap::Base *, Below> seen;
    nested = nests(start) ? 1 : 0;
    path.append({start, 0, 0, 1});
    seen.insert(start, {-1, 0});
    while (!path.isEmpty()) {
        Visit &top = path.last();
        bool more = false;
        Heap::Base *to = wayOut(top.object, top.way++, &more);
        if (!more) {
            const int own = nests(top.object) ? 1 : 0;
            const Below below {top.nested + own, top.walk};
            seen.insert(top.object, below);
            nested -= own;
            path.removeLast();
            if (!path.isEmpty()) {
                path.last().nested = qMax(path.last().nested, below.nested);
                path.last().walk = qMin(path.last().walk + below.walk, MaxSteps + 1);
            }
            continue;
        }
        if (!to)
            continue;
        const auto known = seen.constFind(to);
        if (known != seen.constEnd()) {
            if (known->nested < 0 || nested + known->nested > MaxNested)
                return false;
            // Walked again: each of its objects is a step again.
            m_steps = qMin(m_steps + known->walk, MaxSteps + 1);
            if (!step())
                return false;
            top.nested = qMax(top.nested, known->nested);
            top.walk = qMin(top.walk + known->walk, MaxSteps + 1);
            continue;
        }
        if (!step())
            return false;
        const int own = nests(to) ? 1 : 0;
        if (nested + own > MaxNested)
            return false;
        nested += own;
        seen.insert(to, {-1, 0});
        path.append({to, 0, 0, 1});
    }
    return true;
}
