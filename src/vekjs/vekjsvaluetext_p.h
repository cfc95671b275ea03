#ifndef VEKJSVALUETEXT_P_H
#define VEKJSVALUETEXT_P_H

#include <QString>
#include <QVarLengthArray>

#include <private/qv4propertykey_p.h>
#include <private/qv4value_p.h>
#include <private/qv4vtable_p.h>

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
 * Every step of the work counts against one budget, MaxSteps: each member
 * and element looked at (written or not, and the members a walk passes
 * over without writing them: those not enumerable, symbols, holes), each
 * conversion to text, each part of an Error's text, and each object a
 * lookup passes through. Past it the text is cut and ends with "...", and
 * past the cut nothing more is worked out: writing costs what it shows.
 *
 * The engine looks a member up along the prototype chain, and through a
 * Proxy with no trap on to its target, by calling itself: a chain that
 * returns to itself through a Proxy, or Proxies nested a million deep,
 * would recurse until the stack ends. Before a value's members are read
 * (toJSON, toString, name, ...) or a function found there is called, every
 * way such a lookup or call can take inside the engine is followed, with a
 * visited record, a bound on the nesting (MaxNested) and each object a
 * step: the prototype chain, a Proxy's handler, the traps found there and
 * its target, a bound function's target, and the getters of the members
 * the writer reads (and of a member's getter in a JSON walk). A value
 * whose lookups would not end is written "[object]" in its place (a
 * function "[function]", or left out of JSON as a function is). The list
 * a Proxy's ownKeys trap gives a walk, which the engine reads itself, is
 * checked so too. What a function of the program does when it runs (a
 * toJSON, a getter, a trap) is its own, as it would be in the program.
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
    // Steps of work in all (see above), written or not: past it the text
    // is cut. An object with many members that write nothing, held many
    // times over, or Errors whose name and message are each the one below,
    // would cost the product of their sizes otherwise.
    static constexpr int MaxSteps = 100000;
    // Proxies, bound functions and other objects whose lookups call the
    // engine again, nested in one lookup's way: past it a lookup is taken
    // as one that does not end.
    static constexpr int MaxNested = 1000;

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
    bool full() const { return m_out.size() > MaxLength || outOfSteps(); }
    bool outOfSteps() const { return m_steps > MaxSteps; }
    // Counts one step; false when the steps ran out.
    bool step();
    // Counts one step of the text form; false when nothing more of ioText
    // would show.
    bool step(const QString &ioText);
    bool shows(const QString &ioText) const { return ioText.size() <= MaxLength && !outOfSteps(); }
    // Takes a pending throw back; true when there was one.
    bool failedHere();
    static QString cut(QString iText);
    // The text written so far, cut, and marked so when the steps ran out.
    QString finished(const QString &iText) const;
    QString plainText(const QV4::Value &iValue);

    // Whether every lookup the engine can make on iValue (an object's
    // member, a function's call) ends: false when one may recurse without
    // end, or when the steps ran out on the way.
    bool lookupsEnd(const QV4::Value &iValue);
    // Learns what lookupsEnd() looks for, once.
    void prepareLookups();
    // The iWay-th way a lookup goes on from iObject, null for none there;
    // oMore false past the last.
    QV4::Heap::Base *wayOut(QV4::Heap::Base *iObject, int iWay, bool *oMore);
    // The function iObject holds at iName as a plain member (a getter only,
    // unless iAlongChain: then found along a chain of plain objects, as a
    // Proxy's trap is), null when there is none that can be read without
    // running anything.
    QV4::Heap::Base *ownFunction(QV4::Heap::Object *iObject, QV4::PropertyKey iName, bool iAlongChain);
    // A value whose lookups may not end, written as what it is; nothing
    // once the steps ran out. writtenAsEndless() gives writeValue()'s
    // result for it.
    bool writtenAsEndless(const QV4::Object *iObject);
    void appendEndless(QString &ioText, const QV4::Object *iObject);
    // Whether the getter of iObject's element at iIndex, if it has one,
    // ends as lookupsEnd() tells.
    bool elementEnds(QV4::Object *iObject, uint iIndex);
    // Array.isArray(iObject), as the engine sees it through a Proxy.
    static bool isArray(const QV4::Object *iObject);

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
    int m_steps = 0;
    // What lookupsEnd() looks for: the engine's own lookup of a plain
    // object, the members the writer reads, the traps it makes a Proxy run.
    QV4::VTable::Get m_plainGet = nullptr;
    QVarLengthArray<QV4::PropertyKey, 11> m_readNames;
    QVarLengthArray<QV4::PropertyKey, 4> m_trapNames;
    QVarLengthArray<QV4::Heap::Base *, MaxDepth + 1> m_path;
    // The values whose text a conversion done here writes now.
    QVarLengthArray<QV4::Heap::Base *, MaxDepth + 1> m_converting;
};

#endif // VEKJSVALUETEXT_P_H
