#ifndef VEKJSVALUETEXT_P_H
#define VEKJSVALUETEXT_P_H

#include <QString>
#include <QVarLengthArray>

#include <private/qv4value_p.h>

QT_BEGIN_NAMESPACE
namespace QV4 {
struct ExecutionEngine;
struct Object;
namespace Heap {
struct Base;
}
} // namespace QV4
QT_END_NAMESPACE

/*
 * The text an error line shows for a value a program threw or rejected
 * with. It is written as the engine's JSON.stringify writes an object
 * (toJSON, getters and a Proxy's traps run as they would there) and as
 * String() writes anything else, but it never costs more than it writes: a
 * text past MaxLength characters is cut there and ends with "...", and an
 * object or array nested deeper than MaxDepth is written "{...}" or
 * "[...]", however long or deep the value itself is. A sparse array of
 * length 2^32-1 or a chain nested 100,000 deep is written in about the time
 * a short value takes.
 *
 * Nothing it runs can make it fail: a value whose conversion throws (or
 * gives an object where a text is due) is written as what it is,
 * "[object]", "[function]" or "[revoked Proxy]", and the throw is taken
 * back, so the engine is left as it was found.
 */
class VekJsValueText
{
public:
    // Characters of a value's text before it is cut.
    static constexpr int MaxLength = 2000;
    // Levels of objects and arrays written before the rest is elided.
    static constexpr int MaxDepth = 20;

    explicit VekJsValueText(QV4::ExecutionEngine *iEngine);

    // An object (not a function) as JSON, when it writes as JSON; any other
    // value, and an object that cannot be written as JSON (a cycle, a
    // toJSON that throws or gives undefined), as String() writes it.
    QString text(const QV4::Value &iValue);
    // The value as String() writes it ("Error: boom" for an Error).
    QString plain(const QV4::Value &iValue);
    // The "lineNumber" of an Error, 0 when it has none that is a number.
    int lineNumber(const QV4::Value &iError);

private:
    // Writes the value at iKey; false when it writes nothing (undefined, a
    // function, a symbol) or the conversion failed.
    bool writeValue(const QString &iKey, const QV4::Value &iValue, int iDepth);
    void writeArray(QV4::Object *iArray, int iDepth);
    void writeObject(QV4::Object *iObject, int iDepth);
    void writeQuoted(const QString &iText);
    bool full() const { return m_out.size() > MaxLength; }
    // Takes a pending throw back; true when there was one.
    bool failedHere();
    static QString cut(QString iText);

    QV4::ExecutionEngine *const m_v4;
    QString m_out;
    bool m_failed = false;
    QVarLengthArray<QV4::Heap::Base *, MaxDepth + 1> m_path;
};

#endif // VEKJSVALUETEXT_P_H
