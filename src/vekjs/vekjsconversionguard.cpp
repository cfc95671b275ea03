#include "vekjsconversionguard_p.h"

#include <QPair>
#include <QSet>
#include <QVarLengthArray>

#include <private/qv4engine_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4scopedvalue_p.h>
#include <private/qv4stackframe_p.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>

using namespace QV4;

namespace {

// The engine's own functions behind the redirected call pointers, and the
// one that is only told apart: the same for every engine of the process.
std::atomic<VTable::Call> g_join {nullptr};
std::atomic<VTable::Call> g_toLocaleString {nullptr};
std::atomic<VTable::Call> g_errorToString {nullptr};
std::atomic<VTable::Call> g_arrayToString {nullptr};
// The type of what bind() makes; Qt does not export it.
std::atomic<const VTable *> g_boundFunction {nullptr};

thread_local int t_writing = 0;

// The guarded conversions under way while a value is written: which
// function (by its original) on which value.
using Conversion = QPair<quintptr, quint64>;
thread_local QSet<Conversion> t_converting;

// A call of a native function on a value, and the innermost script frame
// live when it was made.
struct Reentry
{
    quint64 self;
    const CppStackFrame *frame;
};

// A native function callOnce() stands in front of, and the values it
// converts now.
struct Once
{
    Heap::FunctionObject *function = nullptr;
    VTable::Call original = nullptr;
    QVarLengthArray<Reentry, 4> converting;
};
thread_local QVarLengthArray<Once, 4> t_once;

// A function whose results CheckedResults checks.
struct Checked
{
    Heap::FunctionObject *function = nullptr;
    VTable::Call original = nullptr;
    VekJsConversionGuard::CheckedResults::Check check = nullptr;
    void *context = nullptr;
};
thread_local QVarLengthArray<Checked, 4> t_checked;

ReturnedValue guarded(std::atomic<VTable::Call> &iOriginal, const FunctionObject *iFunction, const Value *iThis,
                      const Value *iArgv, int iArgc)
{
    const VTable::Call original = iOriginal.load();
    if (t_writing == 0 || !iThis || !iThis->isObject())
        return original(iFunction, iThis, iArgv, iArgc);
    const Conversion conversion(quintptr(&iOriginal), iThis->rawValue());
    // The value holds itself: its text there is empty.
    if (t_converting.contains(conversion))
        return Encode(iFunction->engine()->newString());
    t_converting.insert(conversion);
    Scope scope(iFunction);
    ScopedValue result(scope, original(iFunction, iThis, iArgv, iArgc));
    t_converting.remove(conversion);
    return result->asReturnedValue();
}

FunctionObject *functionOf(Scope &iScope, Object *iPrototype, String *iName, ScopedFunctionObject &oFunction)
{
    oFunction = iPrototype->get(iName);
    if (iScope.hasException()) {
        iScope.engine->catchException();
        return nullptr;
    }
    return oFunction;
}

void learn(Scope &iScope, Object *iPrototype, String *iName, std::atomic<VTable::Call> &oCall)
{
    ScopedFunctionObject function(iScope);
    if (functionOf(iScope, iPrototype, iName, function) && function->d()->jsCall)
        oCall = function->d()->jsCall;
}

void learnBoundFunction(Scope &iScope)
{
    ExecutionEngine *engine = iScope.engine;
    ScopedString bindName(iScope, engine->newIdentifier(QStringLiteral("bind")));
    ScopedFunctionObject bind(iScope);
    ScopedFunctionObject prototype(iScope, engine->functionPrototype());
    if (!functionOf(iScope, engine->functionPrototype(), bindName, bind) || !prototype)
        return;
    // Function.prototype is a function: bound, it gives one of the kind.
    ScopedObject bound(iScope, bind->call(prototype, nullptr, 0));
    if (iScope.hasException()) {
        engine->catchException();
        return;
    }
    if (bound)
        g_boundFunction = bound->vtable();
}

void redirect(Scope &iScope, Object *iPrototype, String *iName, std::atomic<VTable::Call> &oOriginal,
              VTable::Call iGuard)
{
    ScopedFunctionObject function(iScope);
    if (!functionOf(iScope, iPrototype, iName, function) || !function->d()->jsCall || function->d()->jsCall == iGuard)
        return;
    oOriginal = function->d()->jsCall;
    function->d()->jsCall = iGuard;
}

} // namespace

void VekJsConversionGuard::install(ExecutionEngine *iEngine)
{
    Scope scope(iEngine);
    ScopedString joinName(scope, iEngine->newIdentifier(QStringLiteral("join")));
    ScopedString toStringName(scope, iEngine->id_toString());
    ScopedString toLocaleStringName(scope, iEngine->id_toLocaleString());
    learn(scope, iEngine->arrayPrototype(), toStringName, g_arrayToString);
    learnBoundFunction(scope);
    redirect(scope, iEngine->arrayPrototype(), joinName, g_join, &VekJsConversionGuard::join);
    redirect(scope, iEngine->arrayPrototype(), toLocaleStringName, g_toLocaleString,
             &VekJsConversionGuard::toLocaleString);
    // Each kind of Error has a toString of its own.
    for (Object *prototype : {iEngine->errorPrototype(), iEngine->evalErrorPrototype(), iEngine->rangeErrorPrototype(),
                              iEngine->referenceErrorPrototype(), iEngine->syntaxErrorPrototype(),
                              iEngine->typeErrorPrototype(), iEngine->uRIErrorPrototype()})
        redirect(scope, prototype, toStringName, g_errorToString, &VekJsConversionGuard::errorToString);
}

bool VekJsConversionGuard::isBoundFunction(const Heap::Base *iObject)
{
    const VTable *bound = g_boundFunction.load();
    return bound && iObject->internalClass->vtable == bound;
}

VekJsConversionGuard::Builtin VekJsConversionGuard::builtinOf(const FunctionObject *iFunction)
{
    const VTable::Call call = iFunction->d()->jsCall;
    if (!call)
        return NotBuiltin;
    if (call == &VekJsConversionGuard::join)
        return ArrayJoin;
    if (call == &VekJsConversionGuard::errorToString)
        return ErrorToString;
    if (call == g_arrayToString.load())
        return ArrayToString;
    return NotBuiltin;
}

ReturnedValue VekJsConversionGuard::join(const FunctionObject *iFunction, const Value *iThis, const Value *iArgv,
                                         int iArgc)
{
    return guarded(g_join, iFunction, iThis, iArgv, iArgc);
}

ReturnedValue VekJsConversionGuard::toLocaleString(const FunctionObject *iFunction, const Value *iThis,
                                                   const Value *iArgv, int iArgc)
{
    return guarded(g_toLocaleString, iFunction, iThis, iArgv, iArgc);
}

ReturnedValue VekJsConversionGuard::errorToString(const FunctionObject *iFunction, const Value *iThis,
                                                  const Value *iArgv, int iArgc)
{
    return guarded(g_errorToString, iFunction, iThis, iArgv, iArgc);
}

ReturnedValue VekJsConversionGuard::callOnce(const FunctionObject *iFunction, const Value &iThis, const Value *iArgv,
                                             int iArgc)
{
    Heap::FunctionObject *function = iFunction->d();
    // Already stood in front of (a writer called from inside the call), or
    // nothing to stand in front of.
    if (iFunction->function() || !function->jsCall || function->jsCall == &VekJsConversionGuard::once)
        return iFunction->call(&iThis, iArgv, iArgc);
    Once entry;
    entry.function = function;
    entry.original = function->jsCall;
    t_once.append(entry);
    function->jsCall = &VekJsConversionGuard::once;
    Scope scope(iFunction);
    ScopedValue result(scope, iFunction->call(&iThis, iArgv, iArgc));
    // Those stood in front of within the call are gone again: this is
    // last. A call pointer someone else set meanwhile is left as it is.
    if (function->jsCall == &VekJsConversionGuard::once)
        function->jsCall = t_once.last().original;
    t_once.removeLast();
    return result->asReturnedValue();
}

ReturnedValue VekJsConversionGuard::once(const FunctionObject *iFunction, const Value *iThis, const Value *iArgv,
                                         int iArgc)
{
    int at = t_once.size() - 1;
    while (at >= 0 && t_once.at(at).function != iFunction->d())
        --at;
    if (at < 0)
        return iFunction->engine()->throwTypeError();
    // Only calls with no script frame between them count: a native function
    // that meets itself again with nothing but native code in between
    // runs the same way every time. A script on the way is the program's
    // own, may end (a Date whose toString converts the Date once more, as
    // deep as it likes) and is bounded by the engine's script stack.
    const Reentry self {iThis ? iThis->rawValue() : 0, iFunction->engine()->currentStackFrame};
    const QVarLengthArray<Reentry, 4> &converting = t_once.at(at).converting;
    const auto same = [&self](const Reentry &iOther) { return iOther.self == self.self && iOther.frame == self.frame; };
    if (std::count_if(converting.begin(), converting.end(), same) >= MaxReentry)
        return iFunction->engine()->throwTypeError(QStringLiteral("The conversion of a value does not end"));
    t_once[at].converting.append(self);
    Scope scope(iFunction);
    ScopedValue result(scope, t_once.at(at).original(iFunction, iThis, iArgv, iArgc));
    // Entries after this one came and went within the call.
    t_once[at].converting.removeLast();
    return result->asReturnedValue();
}

VekJsConversionGuard::CheckedResults::CheckedResults(Heap::Base *iFunction, Check iCheck, void *iContext)
{
    if (!iFunction || !Value::fromHeapObject(iFunction).as<FunctionObject>())
        return;
    Heap::FunctionObject *function = static_cast<Heap::FunctionObject *>(iFunction);
    if (!function->jsCall || function->jsCall == &VekJsConversionGuard::once
        || function->jsCall == &VekJsConversionGuard::checked)
        return;
    m_function = function;
    t_checked.append({function, function->jsCall, iCheck, iContext});
    function->jsCall = &VekJsConversionGuard::checked;
}

VekJsConversionGuard::CheckedResults::~CheckedResults()
{
    if (!m_function)
        return;
    // Those stood in front of after this one are gone again. A call
    // pointer someone else set meanwhile is left as it is.
    if (m_function->jsCall == &VekJsConversionGuard::checked)
        m_function->jsCall = t_checked.last().original;
    t_checked.removeLast();
}

ReturnedValue VekJsConversionGuard::checked(const FunctionObject *iFunction, const Value *iThis, const Value *iArgv,
                                            int iArgc)
{
    int at = t_checked.size() - 1;
    while (at >= 0 && t_checked.at(at).function != iFunction->d())
        --at;
    if (at < 0)
        return iFunction->engine()->throwTypeError();
    const Checked entry = t_checked.at(at);
    Scope scope(iFunction);
    ScopedValue result(scope, entry.original(iFunction, iThis, iArgv, iArgc));
    if (!scope.hasException() && result->isObject() && !entry.check(entry.context, result))
        return scope.engine->throwTypeError(QStringLiteral("A trap gave an object whose lookups do not end"));
    return result->asReturnedValue();
}

VekJsConversionGuard::Writing::Writing() { ++t_writing; }

VekJsConversionGuard::Writing::~Writing() { --t_writing; }
