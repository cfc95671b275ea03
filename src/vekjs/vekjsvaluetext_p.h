#ifndef VEKJSVALUETEXT_P_H
#define VEKJSVALUETEXT_P_H

#include <QString>
#include <QVarLengthArray>

#include <private/qv4value_p.h>

QT_BEGIN_NAMESPACE
namespace QV4 {
struct ExecutionEngine;
struct FunctionObject;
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
 * A value that holds itself is written as JSON up to the repeat, and the
 * repeat as what it is, "[cyclic array]" or "[cyclic object]": the JSON of
 * an array a that holds itself is [1,2,[cyclic array]]. Where the value is
 * written as String() writes it (an Error's name and message, a value whose
 * toJSON fails), the engine's own conversions that walk into what a value
 * holds (Array.prototype.toString and join, the Errors' toString) are done
 * here, within the same bounds and with the same repeat marks: Qt 5.15's
 * have no cycle check and would recurse until the stack ends. Every other
 * function called to convert a value goes through VekJsConversionGuard, so
 * that a conversion that would call itself for ever fails instead.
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
    // Members and elements of objects and arrays looked at in all, written
    // or not (a member that is undefined or a function writes nothing):
    // past it the text is cut. An object with many members that write
    // nothing, held many times over, would cost the product otherwise.
    static constexpr int MaxLooked = 100000;

    explicit VekJsValueText(QV4::ExecutionEngine *iEngine);

    // An object (not a function) as JSON, when it writes as JSON; any other
    // value, and an object that cannot be written as JSON (a toJSON that
    // throws or gives undefined), as String() writes it.
    QString text(const QV4::Value &iValue);
    // The value as String() writes it ("Error: boom" for an Error).
    QString plain(const QV4::Value &iValue);
    // The "lineNumber" of an Error, 0 when it has none that is a number.
    int lineNumber(const QV4::Value &iError);

private:
    // How a conversion function did: wrote the text, gave an object (the
    // next function is tried, as the engine does), or threw.
    enum Outcome {
        Written,
        NotPrimitive,
        Failed,
    };

    // Writes the value at iKey; false when it writes nothing (undefined, a
    // function, a symbol) or the conversion failed.
    bool writeValue(const QString &iKey, const QV4::Value &iValue, int iDepth);
    void writeArray(QV4::Object *iArray, int iDepth);
    void writeObject(QV4::Object *iObject, int iDepth);
    void writeQuoted(const QString &iText);
    bool full() const { return m_out.size() > MaxLength || m_looked > MaxLooked; }
    // Takes a pending throw back; true when there was one.
    bool failedHere();
    static QString cut(QString iText);

    // String(iValue) appended to ioText; false when the conversion throws
    // or ends on an object.
    bool writeString(QString &ioText, const QV4::Value &iValue, int iDepth);
    // What the conversion function iFunction gives for iObject.
    Outcome writeConverted(QString &ioText, const QV4::FunctionObject *iFunction, QV4::Object *iObject, int iDepth);
    // Array.prototype.toString, join with "," and an Error's toString.
    Outcome writeArrayString(QString &ioText, const QV4::FunctionObject *iToString, QV4::Object *iObject, int iDepth);
    Outcome writeJoined(QString &ioText, QV4::Object *iObject, int iDepth);
    Outcome writeErrorString(QString &ioText, QV4::Object *iError, int iDepth);
    // A value converted by one of those, held by itself or too deep:
    // written as what it is, and true. False: go on and convert it.
    bool writtenAsRepeat(QString &ioText, QV4::Object *iObject, int iDepth);
    // A primitive's text (a symbol's as String() gives it).
    static void appendPrimitive(QString &ioText, const QV4::Value &iValue);
    static void appendCut(QString &ioText, const QString &iText);

    QV4::ExecutionEngine *const m_v4;
    QString m_out;
    bool m_failed = false;
    int m_looked = 0;
    QVarLengthArray<QV4::Heap::Base *, MaxDepth + 1> m_path;
    // The values whose text a conversion done here writes now.
    QVarLengthArray<QV4::Heap::Base *, MaxDepth + 1> m_converting;
};

#endif // VEKJSVALUETEXT_P_H
