#include "vekjsvaluetext_p.h"

#include <private/qv4engine_p.h>
#include <private/qv4jscall_p.h>
#include <private/qv4objectiterator_p.h>
#include <private/qv4proxy_p.h>
#include <private/qv4runtime_p.h>
#include <private/qv4scopedvalue_p.h>
#include <private/qv4stringobject_p.h>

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

QString VekJsValueText::text(const Value &iValue)
{
    const Object *object = iValue.as<Object>();
    if (!object || object->as<FunctionObject>() || isRevokedProxy(iValue))
        return plain(iValue);
    m_out.clear();
    m_failed = false;
    m_path.clear();
    const bool written = writeValue(QString(), iValue, 0);
    // As JSON.stringify fails, or gives undefined: the value's String().
    if (!written || m_failed)
        return plain(iValue);
    return cut(m_out);
}

QString VekJsValueText::plain(const Value &iValue)
{
    Scope scope(m_v4);
    if (iValue.isSymbol())
        return cut(symbolText(iValue));
    if (!iValue.isObject())
        return cut(iValue.toQString());
    if (isRevokedProxy(iValue))
        return QStringLiteral("[revoked Proxy]");
    const Object *object = iValue.as<Object>();
    const bool callable = object->as<FunctionObject>() && !isProxy(iValue);
    ScopedValue primitive(scope, RuntimeHelpers::objectDefaultValue(object, STRING_HINT));
    if (m_v4->hasException) {
        m_v4->catchException();
        return callable ? QStringLiteral("[function]") : QStringLiteral("[object]");
    }
    if (primitive->isSymbol())
        return cut(symbolText(primitive));
    return cut(primitive->toQString());
}

int VekJsValueText::lineNumber(const Value &iError)
{
    Scope scope(m_v4);
    ScopedObject error(scope, iError);
    if (!error)
        return 0;
    ScopedString name(scope, m_v4->newString(QStringLiteral("lineNumber")));
    ScopedValue line(scope, error->get(name));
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
        ScopedString name(scope, m_v4->newString(QStringLiteral("toJSON")));
        ScopedFunctionObject toJSON(scope, object->get(name));
        if (failedHere())
            return false;
        if (toJSON) {
            JSCallData call(scope, 1);
            *call->thisObject = value;
            call->args[0] = m_v4->newString(iKey);
            value = toJSON->call(call);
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
    const bool array = object->isArrayLike();
    if (iDepth >= MaxDepth) {
        m_out += array ? QLatin1String("[...]") : QLatin1String("{...}");
        return true;
    }
    // A cycle: JSON.stringify throws there.
    Heap::Base *heap = object->d();
    for (Heap::Base *outer : qAsConst(m_path)) {
        if (outer == heap) {
            m_failed = true;
            return false;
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
        if (i > 0)
            m_out += QLatin1Char(',');
        // The text is cut here anyway: the rest is never looked at.
        if (full())
            return;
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
    ObjectIterator members(scope, iObject, ObjectIterator::EnumerableOnly);
    if (failedHere())
        return;
    ScopedValue name(scope);
    ScopedValue member(scope);
    bool first = true;
    while (!full()) {
        name = members.nextPropertyNameAsString(member);
        if (failedHere())
            return;
        if (name->isNull())
            break;
        const int at = m_out.size();
        if (!first)
            m_out += QLatin1Char(',');
        const QString key = name->toQString();
        writeQuoted(key);
        m_out += QLatin1Char(':');
        if (!writeValue(key, member, iDepth)) {
            if (m_failed)
                return;
            // A member that writes nothing is left out.
            m_out.truncate(at);
            continue;
        }
        first = false;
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
