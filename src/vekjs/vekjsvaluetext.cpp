#include "vekjsconversionguard_p.h"
#include "vekjsvaluetext_p.h"

#include <private/qv4engine_p.h>
#include <private/qv4objectiterator_p.h>
#include <private/qv4objectproto_p.h>
#include <private/qv4proxy_p.h>
#include <private/qv4scopedvalue_p.h>
#include <private/qv4stringobject_p.h>
#include <private/qv4symbol_p.h>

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
    VekJsConversionGuard::Writing writing;
    m_out.clear();
    m_failed = false;
    m_looked = 0;
    m_path.clear();
    const bool written = writeValue(QString(), iValue, 0);
    // As JSON.stringify fails, or gives undefined: the value's String().
    if (!written || m_failed)
        return plain(iValue);
    if (m_looked > MaxLooked && m_out.size() <= MaxLength)
        return m_out + QStringLiteral("...");
    return cut(m_out);
}

QString VekJsValueText::plain(const Value &iValue)
{
    VekJsConversionGuard::Writing writing;
    m_converting.clear();
    QString text;
    if (writeString(text, iValue, 0))
        return cut(text);
    const bool callable = iValue.as<FunctionObject>() && !isProxy(iValue);
    return callable ? QStringLiteral("[function]") : QStringLiteral("[object]");
}

int VekJsValueText::lineNumber(const Value &iError)
{
    VekJsConversionGuard::Writing writing;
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
            m_out += array ? QLatin1String("[cyclic array]") : QLatin1String("[cyclic object]");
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
        ++m_looked;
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
    for (;;) {
        // Past the cut: the closing brace would not show either.
        if (full())
            return;
        name = members.nextPropertyNameAsString(member);
        if (failedHere())
            return;
        if (name->isNull())
            break;
        ++m_looked;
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
    ScopedFunctionObject function(scope, object->get(m_v4->symbol_toPrimitive()));
    if (failedHere())
        return false;
    if (function) {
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
    // Each element writes its comma at least: the cut ends the loop.
    for (quint32 i = 0; i < length && ioText.size() <= MaxLength; ++i) {
        if (i > 0)
            ioText += QLatin1Char(',');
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
    // is undefined, either alone when the other is empty.
    Scope scope(m_v4);
    m_converting.append(iError->d());
    QString name;
    QString message;
    bool written = false;
    ScopedValue part(scope, iError->get(m_v4->id_name()));
    if (!failedHere()) {
        if (part->isUndefined())
            name = QStringLiteral("Error");
        // The engine's toString throws on a symbol.
        if (part->isUndefined() || (!part->isSymbol() && writeString(name, part, iDepth + 1))) {
            ScopedString messageName(scope, m_v4->newString(QStringLiteral("message")));
            part = iError->get(messageName);
            written = !failedHere()
                      && (part->isUndefined() || (!part->isSymbol() && writeString(message, part, iDepth + 1)));
        }
    }
    m_converting.removeLast();
    if (!written)
        return Failed;
    if (!name.isEmpty()) {
        appendCut(ioText, name);
        if (!message.isEmpty())
            appendCut(ioText, QStringLiteral(": "));
    }
    appendCut(ioText, message);
    return Written;
}

bool VekJsValueText::writtenAsRepeat(QString &ioText, Object *iObject, int iDepth)
{
    const bool array = iObject->isArrayLike();
    for (Heap::Base *outer : qAsConst(m_converting)) {
        if (outer == iObject->d()) {
            appendCut(ioText, array ? QStringLiteral("[cyclic array]") : QStringLiteral("[cyclic object]"));
            return true;
        }
    }
    if (iDepth >= MaxDepth) {
        appendCut(ioText, array ? QStringLiteral("[...]") : QStringLiteral("{...}"));
        return true;
    }
    return false;
}
