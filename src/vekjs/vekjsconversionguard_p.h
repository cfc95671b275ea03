#ifndef VEKJSCONVERSIONGUARD_P_H
#define VEKJSCONVERSIONGUARD_P_H

#include <QtGlobal>

#include <private/qv4value_p.h>

QT_BEGIN_NAMESPACE
namespace QV4 {
struct ExecutionEngine;
struct FunctionObject;
namespace Heap {
struct Base;
struct FunctionObject;
} // namespace Heap
} // namespace QV4
QT_END_NAMESPACE

/*
 * Keeps the engine's conversions to text finite while a value is written
 * for an error line (VekJsValueText).
 *
 * Qt 5.15's Array.prototype.join (which Array.prototype.toString calls),
 * Array.prototype.toLocaleString and the toString of the Error prototypes
 * convert what a value holds, its elements or its name and message, with
 * no guard against the value holding itself: String(a) of an array that
 * holds a recurses in native code until the stack ends, and no script
 * frame is there to stop it. The guard redirects the native call of those
 * function objects, as the engine calls them through each object's call
 * pointer. Outside writing the redirection only runs the engine's own
 * function. While a value is written (a Writing lives on the thread), a
 * call on a value whose conversion by the same function is already under
 * way gives "" at once, as engines with a cycle check in join do: what a
 * script runs while it is written (a toJSON that joins) gets a text.
 *
 * The writer does these conversions itself, bounded, and writes a repeat
 * as what it is; builtinOf() tells it the engine's functions, whatever
 * name a script gave them. Any other function that the writer calls
 * natively to convert a value goes through callOnce(), which stops a
 * native function that the same conversion reaches again for the same
 * value with only native code in between, nested more than MaxReentry
 * deep (a String method made an object's toString calls itself for
 * ever). A script on the way is left to run as in the program: a Date
 * whose script toString compares the Date reaches its Symbol.toPrimitive
 * once more for each level, and ends.
 */
class VekJsConversionGuard
{
public:
    enum Builtin {
        NotBuiltin,
        ArrayToString,
        ArrayJoin,
        ErrorToString,
    };

    // Calls of one native function on one value, with no script frame
    // between them, that callOnce() lets nest: a native function that
    // calls itself for ever stops here, a few hundred kilobytes of stack
    // in. Calls with a script frame between them do not count: the
    // program's script may convert the value again, as deep as it likes,
    // and the engine bounds the script's own recursion.
    static constexpr int MaxReentry = 32;

    // Once per engine, before any script runs: the functions are taken
    // from the engine's prototypes as the engine made them.
    static void install(QV4::ExecutionEngine *iEngine);

    // Whether iObject is a function made by bind(): calling it calls the
    // function it was made from.
    static bool isBoundFunction(const QV4::Heap::Base *iObject);

    // Which of the engine's conversion functions iFunction is.
    static Builtin builtinOf(const QV4::FunctionObject *iFunction);

    // Calls iFunction to convert iThis as the writer does. A script
    // function is called as it is: the engine bounds its recursion. A
    // native one that this call reaches again for the same this with no
    // script frame between, nested past MaxReentry, throws a TypeError
    // there instead of recursing for ever.
    static QV4::ReturnedValue callOnce(const QV4::FunctionObject *iFunction, const QV4::Value &iThis,
                                       const QV4::Value *iArgv, int iArgc);

    // While one lives, what the function iFunction gives back is checked
    // by iCheck before the engine goes on with it: a result iCheck refuses
    // is a TypeError there instead. For a Proxy's traps, whose results the
    // engine reads itself. A function that is not one, or that something
    // here already stands in front of, is left as it is. The caller keeps
    // iFunction reachable (in a scope) while this lives.
    class CheckedResults
    {
    public:
        using Check = bool (*)(void *iContext, const QV4::Value &iResult);
        CheckedResults(QV4::Heap::Base *iFunction, Check iCheck, void *iContext);
        ~CheckedResults();

    private:
        QV4::Heap::FunctionObject *m_function = nullptr;
        Q_DISABLE_COPY(CheckedResults)
    };

    // While one lives, the engine's conversions on this thread are guarded.
    class Writing
    {
    public:
        Writing();
        ~Writing();

    private:
        Q_DISABLE_COPY(Writing)
    };

private:
    static QV4::ReturnedValue join(const QV4::FunctionObject *iFunction, const QV4::Value *iThis,
                                   const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue toLocaleString(const QV4::FunctionObject *iFunction, const QV4::Value *iThis,
                                             const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue errorToString(const QV4::FunctionObject *iFunction, const QV4::Value *iThis,
                                            const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue once(const QV4::FunctionObject *iFunction, const QV4::Value *iThis,
                                   const QV4::Value *iArgv, int iArgc);
    static QV4::ReturnedValue checked(const QV4::FunctionObject *iFunction, const QV4::Value *iThis,
                                      const QV4::Value *iArgv, int iArgc);
};

#endif // VEKJSCONVERSIONGUARD_P_H
