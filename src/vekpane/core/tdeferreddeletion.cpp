#include "tdeferreddeletion_p.h"

#include "tscriptvalue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadStorage>
#include <QVector>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qv4calldata_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4executablecompilationunit_p.h>
#include <QtQml/private/qv4function_p.h>
#include <QtQml/private/qv4instr_moth_p.h>
#include <QtQml/private/qv4qobjectwrapper_p.h>
#include <QtQml/private/qv4stackframe_p.h>

#include <algorithm>
#include <cstring>

namespace {

// Where the engine's value stack ends while nothing runs: above the values
// the engine keeps there for its whole life, its built-in objects, strings
// and symbols, the last it puts there when it is made.
const QV4::Value *restingTop(const QV4::ExecutionEngine *iV4)
{
    return iV4->jsSymbols + QV4::ExecutionEngine::NJSSymbols;
}

bool runs(const QV4::ExecutionEngine *iV4)
{
    // A bound function or a proxy's trap runs in no script frame of its
    // own; the values it works on lie on the engine's stack all the same.
    return iV4 && (iV4->currentStackFrame || iV4->jsStackTop > restingTop(iV4));
}

// The object a value on the stack refers to: a wrapper's, or a method's.
const QObject *objectOf(const QV4::Value &iValue)
{
    if (const QV4::QObjectWrapper *wrapper = iValue.as<QV4::QObjectWrapper>())
        return wrapper->object();
    if (const QV4::QObjectMethod *method = iValue.as<QV4::QObjectMethod>())
        return method->object();
    return nullptr;
}

// A program the host runs: below it is the host, which holds nothing the
// script retires, not a call of the script.
bool isProgram(const QV4::Function *iFunction)
{
    const QV4::ExecutableCompilationUnit *unit = iFunction ? iFunction->executableCompilationUnit() : nullptr;
    return unit && unit->unitData() && unit->runtimeFunctions.value(unit->unitData()->indexOfRootFunction) == iFunction;
}

QVector<const QV4::CppStackFrame *> framesOf(const QV4::ExecutionEngine *iV4)
{
    QVector<const QV4::CppStackFrame *> frames;
    for (const QV4::CppStackFrame *frame = iV4 ? iV4->currentStackFrame : nullptr; frame; frame = frame->parent)
        frames.append(frame);
    std::reverse(frames.begin(), frames.end());
    return frames;
}

// The number of operands of each instruction, narrow and wide, in the order
// of the instruction types.
constexpr int kOperandCounts[] = {FOR_EACH_MOTH_INSTR_ALL(MOTH_COLLECT_NARGS)};
constexpr int kInstructionTypes = int(sizeof(kOperandCounts) / sizeof(kOperandCounts[0]));

constexpr bool fitsFourOperands()
{
    for (int count : kOperandCounts) {
        if (count > 4)
            return false;
    }
    return true;
}
static_assert(fitsFourOperands() && sizeof(QV4::Moth::Instr) >= 4 * sizeof(int),
              "an instruction's operands are read as up to four ints");

// The instruction a script function is suspended at: the one that ends at
// its instruction pointer, which the engine sets to the offset after a call
// before it makes one.
struct Suspended
{
    QV4::Moth::Instr::Type type = QV4::Moth::Instr::Type::Nop;
    QV4::Moth::Instr operands {};
};

// The instructions functions were found suspended at, decoded once: a look
// at the calls decodes each function's instruction from the start of its
// line, and a program written on one line is one line. Bounded: emptied
// when full. An entry counts only while the bytes it was decoded from are
// still there.
class TInstructions
{
public:
    bool find(const QV4::Function *iFunction, int iEnd, Suspended *oSuspended);

private:
    // The longest instruction: a prefix, a type and four wide operands.
    static constexpr int kLongest = 2 + 4 * 4;
    static constexpr int kMost = 4096;

    struct Key
    {
        const QV4::Function *function;
        const char *code;
        int end;
        bool operator==(const Key &iOther) const
        {
            return function == iOther.function && code == iOther.code && end == iOther.end;
        }
    };
    friend uint qHash(const Key &iKey, uint iSeed)
    {
        return qHash(quintptr(iKey.function), iSeed) ^ qHash(quintptr(iKey.code), iSeed) ^ qHash(iKey.end, iSeed);
    }
    struct Decoded
    {
        Suspended suspended;
        int start = 0;
        uchar bytes[kLongest] = {};
    };

    static bool decode(const QV4::Function *iFunction, int iEnd, Suspended *oSuspended, int *oStart);

    QHash<Key, Decoded> decoded;
};

// Decodes forward from the start of the line the instruction is on (the line
// table holds only instruction starts). False when no instruction ends
// there, which the engine never leaves.
bool TInstructions::decode(const QV4::Function *iFunction, int iEnd, Suspended *oSuspended, int *oStart)
{
    const QV4::CompiledData::Function *compiled = iFunction->compiledFunction;
    const QV4::CompiledData::CodeOffsetToLine *lines = compiled->lineNumberTable();
    const QV4::CompiledData::CodeOffsetToLine *linesEnd = lines + compiled->nLineNumbers;
    const auto after = std::partition_point(lines, linesEnd, [iEnd](const QV4::CompiledData::CodeOffsetToLine &iLine) {
        return quint32(iLine.codeOffset) < quint32(iEnd);
    });
    int at = after == lines ? 0 : int(quint32((after - 1)->codeOffset));
    const auto *code = reinterpret_cast<const uchar *>(iFunction->codeData);
    while (at < iEnd) {
        // A prefix byte marks the types past the first 256.
        int type = code[at];
        int length = 1;
        if (type == int(QV4::Moth::Instr::Type::Nop_Wide)) {
            if (at + 1 >= iEnd)
                return false;
            type = 0x100 | code[at + 1];
            length = 2;
        }
        if (type >= kInstructionTypes)
            return false;
        const bool wide = QV4::Moth::Instr::isWide(QV4::Moth::Instr::Type(type));
        const int count = kOperandCounts[type];
        const int width = wide ? 4 : 1;
        if (at + length + count * width != iEnd) {
            at += length + count * width;
            continue;
        }
        oSuspended->type = QV4::Moth::Instr::narrowInstructionType(QV4::Moth::Instr::Type(type));
        int values[4] = {};
        const uchar *operand = code + at + length;
        for (int i = 0; i < count && i < 4; ++i, operand += width)
            values[i] = wide ? qFromLittleEndian<qint32>(operand) : int(qint8(*operand));
        // Every instruction's operands are ints in the order of its fields.
        std::memcpy(&oSuspended->operands, values, sizeof(values));
        *oStart = at;
        return true;
    }
    return false;
}

bool TInstructions::find(const QV4::Function *iFunction, int iEnd, Suspended *oSuspended)
{
    const QV4::CompiledData::Function *compiled = iFunction ? iFunction->compiledFunction : nullptr;
    if (!compiled || !iFunction->codeData || iEnd <= 0 || quint32(iEnd) > compiled->codeSize)
        return false;
    const Key key {iFunction, iFunction->codeData, iEnd};
    const auto *code = reinterpret_cast<const uchar *>(iFunction->codeData);
    const auto it = decoded.constFind(key);
    if (it != decoded.constEnd() && iEnd - it->start <= kLongest
        && std::memcmp(it->bytes, code + it->start, size_t(iEnd - it->start)) == 0) {
        *oSuspended = it->suspended;
        return true;
    }
    Decoded entry;
    if (!decode(iFunction, iEnd, &entry.suspended, &entry.start) || iEnd - entry.start > kLongest)
        return false;
    std::memcpy(entry.bytes, code + entry.start, size_t(iEnd - entry.start));
    if (decoded.size() >= kMost)
        decoded.clear();
    decoded.insert(key, entry);
    *oSuspended = entry.suspended;
    return true;
}

// Where a call instruction keeps its arguments: argc registers from argv.
struct Arguments
{
    int argv = 0;
    int argc = 0;
};

// The arguments of the call a suspended instruction makes; false for an
// instruction that is no call.
bool argumentsOf(const Suspended &iAt, Arguments *oArguments)
{
    using Type = QV4::Moth::Instr::Type;
    const QV4::Moth::Instr &op = iAt.operands;
    switch (iAt.type) {
#define VEK_CALL_ARGUMENTS(Name)                                                                                       \
    case Type::Name:                                                                                                   \
        *oArguments = {op.Name.argv, op.Name.argc};                                                                    \
        return true;
        VEK_CALL_ARGUMENTS(CallValue)
        VEK_CALL_ARGUMENTS(CallWithReceiver)
        VEK_CALL_ARGUMENTS(CallProperty)
        VEK_CALL_ARGUMENTS(CallPropertyLookup)
        VEK_CALL_ARGUMENTS(CallElement)
        VEK_CALL_ARGUMENTS(CallName)
        VEK_CALL_ARGUMENTS(CallPossiblyDirectEval)
        VEK_CALL_ARGUMENTS(CallGlobalLookup)
        VEK_CALL_ARGUMENTS(CallQmlContextPropertyLookup)
        VEK_CALL_ARGUMENTS(CallWithSpread)
        VEK_CALL_ARGUMENTS(TailCall)
        VEK_CALL_ARGUMENTS(Construct)
        VEK_CALL_ARGUMENTS(ConstructWithSpread)
#undef VEK_CALL_ARGUMENTS
    default:
        return false;
    }
}

// A list or map a call works on, to be looked through: a plain script object
// or array, whose own properties and elements are read without running any
// script (a getter is a function there, a proxy is not looked into). Not the
// global object: every global variable would count.
const QV4::Heap::Object *openable(const QV4::ExecutionEngine *iV4, const QV4::Value &iValue)
{
    if (!iValue.isObject())
        return nullptr;
    const auto *object = static_cast<const QV4::Heap::Object *>(iValue.heapObject());
    // An array's class derives from the plain object's, which its table
    // does not name as parent.
    const QV4::VTable *vtable = object->vtable();
    if (vtable != QV4::Object::staticVTable()
        && !(vtable->type == QV4::Managed::Type_ArrayObject && vtable->parent == nullptr))
        return nullptr;
    if (iV4->globalObject && object == iV4->globalObject->d())
        return nullptr;
    return object;
}

// The most prototypes a base's chain is followed through.
constexpr int kPrototypeDepth = 64;

// Whether a value written to a property of iBase may be converted by the
// host, for a property of one of its objects: unless iBase and every object
// it inherits from are the script's own, whose properties the engine writes
// itself (or hands to a setter, which is a call of its own). A proxy, a
// wrapper or any other object of a class of its own may be the host's.
bool mayWriteToHost(const QV4::Value &iBase)
{
    if (!iBase.isObject() || objectOf(iBase))
        return true;
    const QV4::VTable *plain = QV4::Object::staticVTable();
    const auto *object = static_cast<const QV4::Heap::Object *>(iBase.heapObject());
    for (int depth = 0; object; ++depth, object = object->prototype()) {
        const QV4::VTable *vtable = object->vtable();
        if (depth >= kPrototypeDepth || vtable->put != plain->put || vtable->getOwnProperty != plain->getOwnProperty
            || vtable->getPrototypeOf != plain->getPrototypeOf)
            return true;
    }
    return false;
}

// Where, among values native code keeps on the stack, a call of the host
// begins: the call data the engine copies a slot's or a constructor's "this"
// and arguments into before it converts them (callee, context and
// accumulator unset, then "this", no new target, the count, the arguments).
// The engine's own functions (forEach, map, apply, a promise's jobs) make
// none: they hold objects only as script values, which read undefined
// members once the object is gone. Values that merely look like one make
// their native code count as the host's, which holds more, never less.
// iEnd when there is none.
const QV4::Value *hostCallIn(const QV4::Value *iBegin, const QV4::Value *iEnd)
{
    constexpr int kHeader = QV4::CallData::HeaderSize();
    for (const QV4::Value *at = iBegin; iEnd - at >= kHeader; ++at) {
        if (!at[QV4::CallData::Function].isUndefined() || !at[QV4::CallData::Context].isUndefined()
            || !at[QV4::CallData::Accumulator].isUndefined() || !at[QV4::CallData::NewTarget].isUndefined())
            continue;
        const QV4::Value &count = at[QV4::CallData::Argc];
        if (count.isInteger() && count.int_32() >= 0 && count.int_32() <= iEnd - at - kHeader)
            return at;
    }
    return iEnd;
}

// How a script function under way was called from the one below it.
enum class Reach {
    // By native code that keeps something of its own there: a slot, a
    // signal, the host, a native function working through a list.
    Native,
    // By the instruction the function below is suspended at, itself.
    Direct,
    // By native code the instruction called that only handed it arguments
    // (apply(), call(), a bound function): nothing of that code is there
    // but the called function's own arguments.
    HandedOn,
};

// Hands iTake the values of one engine's stack that belong to calls under
// way, each with whether it is open (a list or map there may hold objects
// the call has taken from it):
// - what native code under way keeps between the script functions'
//   registers (a slot's "this" and arguments, which the engine copies there
//   before it converts them; what a native function works on); not what it
//   merely passes the script function it calls as arguments, which are that
//   function's parameters, and that function's "this" only closed. Where an
//   instruction called a function of the engine's own (forEach, map,
//   apply), what that keeps is closed up to the first call of the host it
//   makes in turn: it may be working on a host object through the object's
//   wrapper (Object.assign() writing a property of it), but it takes no
//   object out of a list to hand to native code;
// - the "this" of every script function under way, closed;
// - the operands of the instruction each script function is suspended at
//   (the object it calls a method of or reads or writes a property of, the
//   callee, the arguments), unless that instruction reached the next script
//   function itself or through native code that only handed the arguments
//   on: then the arguments are merely that function's parameters, and the
//   rest is taken closed. A call that went to a function of the engine's
//   own, not to the host, has its operands taken closed too.
// What else a suspended function's registers hold, its locals and the
// temporaries earlier statements left, is no call; nor are the values the
// engine's own code keeps while it calls the next script function for the
// instruction (the object whose method it calls, the object it constructs),
// which are that function's "this" or the instruction's operands.
template<class F>
void forEachCallValue(const QV4::ExecutionEngine *iV4, TInstructions *ioInstructions, F iTake)
{
    const QV4::Value *bottom = restingTop(iV4);
    const QV4::Value *top = iV4->jsStackTop;
    const QVector<const QV4::CppStackFrame *> frames = framesOf(iV4);

    struct Frame
    {
        const QV4::Value *registers = nullptr;
        int size = 0;
        // Where the values native code keeps below it begin.
        const QV4::Value *below = nullptr;
        bool known = false;
        Suspended at;
        // The instruction may write a property of the host, converting the
        // value written: native code it entered may be the host's own.
        bool hostWrite = true;
        Reach reach = Reach::Native;
        // Where, from below, the values native code keeps below it are
        // taken open; and whether a call of the host is among them.
        const QV4::Value *open = nullptr;
        bool host = false;
    };
    // Native code an instruction that writes a property entered may be the
    // host's own code for a property of its object, converting the value:
    // all of it is open, as is what an instruction not known entered. Any
    // other code (a call, a property read, a value converted, a proxy's
    // trap) is the engine's own up to the host's first call, and so is what
    // the outermost function was called from (the host's call of a
    // function, a promise's job): a property read converts no script value
    // for the host, and the objects the engine's code works on are taken
    // all the same, only not looked through.
    const auto openFrom = [](const QV4::Value *iBegin, const QV4::Value *iEnd, const Frame *iCaller, bool *oHost) {
        const QV4::Value *host = hostCallIn(iBegin, iEnd);
        *oHost = host != iEnd;
        return !iCaller || (iCaller->known && !iCaller->hostWrite) ? host : iBegin;
    };
    // Only a property write passes a value to the host's property code; the
    // interpreter notes the instruction of each (not of arithmetic or of a
    // conversion, which never enter the host's property code).
    const auto writesToHost = [](const Frame &iFrame) {
        using Type = QV4::Moth::Instr::Type;
        const QV4::Moth::Instr &op = iFrame.at.operands;
        const auto base = [&iFrame](int iRegister) {
            return iRegister < 0 || iRegister >= iFrame.size || mayWriteToHost(iFrame.registers[iRegister]);
        };
        switch (iFrame.at.type) {
        case Type::StoreProperty:
            return base(op.StoreProperty.base);
        case Type::SetLookup:
            return base(op.SetLookup.base);
        case Type::StoreElement:
            return base(op.StoreElement.base);
        // The scope's or the super class's object: not looked at.
        case Type::StoreNameStrict:
        case Type::StoreNameSloppy:
        case Type::StoreSuperProperty:
            return true;
        default:
            return false;
        }
    };
    QVector<Frame> info(frames.size());
    const QV4::Value *native = bottom;
    for (int i = 0; i < frames.size(); ++i) {
        const QV4::CppStackFrame *frame = frames.at(i);
        Frame &one = info[i];
        one.below = native;
        one.registers = reinterpret_cast<const QV4::Value *>(frame->jsFrame);
        one.size = one.registers && frame->v4Function ? int(frame->requiredJSStackFrameSize()) : 0;
        // A generator's function keeps its registers off the stack.
        native = one.registers == frame->savedStackTop ? one.registers + one.size : frame->savedStackTop;
        one.known = one.size > 0 && ioInstructions->find(frame->v4Function, frame->instructionPointer, &one.at);
        one.hostWrite = !one.known || writesToHost(one);
        const QV4::Value *begin = std::max(one.below, bottom);
        one.open = openFrom(begin, std::max(begin, std::min<const QV4::Value *>(frame->savedStackTop, top)),
                            i > 0 ? &info.at(i - 1) : nullptr, &one.host);
    }

    // The values native code keeps below frame iAbove, from iBegin: its
    // arguments are skipped, its "this" is taken closed, and so is what
    // lies below where the frame's native code is open. Answers whether
    // anything else there refers to an object or is a list or map.
    const auto nativeBelow = [&](const QV4::Value *iBegin, int iAbove, bool iTakeThem) {
        const QV4::CppStackFrame *above = frames.at(iAbove);
        const QV4::Value *arguments = above->originalArguments;
        const QV4::Value *argumentsEnd = arguments ? arguments + qMax(0, above->originalArgumentsCount) : arguments;
        const Frame &callee = info.at(iAbove);
        const QV4::Value *self = callee.size > 0 ? &callee.registers[QV4::CallData::This] : nullptr;
        bool keeps = false;
        const QV4::Value *end = std::min<const QV4::Value *>(above->savedStackTop, top);
        for (const QV4::Value *value = std::max(iBegin, bottom); value < end; ++value) {
            if (value >= arguments && value < argumentsEnd)
                continue;
            const bool isSelf = self && value->rawValue() == self->rawValue();
            if (!isSelf)
                keeps = keeps || objectOf(*value) || openable(iV4, *value);
            if (iTakeThem)
                iTake(*value, !isSelf && value >= callee.open);
        }
        return keeps;
    };

    for (int i = 1; i < frames.size(); ++i) {
        const Frame &caller = info.at(i - 1);
        const QV4::CppStackFrame *callee = frames.at(i);
        Arguments call;
        if (caller.known && argumentsOf(caller.at, &call)) {
            const QV4::Value *begin = caller.registers + call.argv;
            const QV4::Value *end = begin + qMax(0, call.argc);
            const QV4::Value *arguments = callee->originalArguments;
            const int count = callee->originalArgumentsCount;
            if (arguments == begin && count == call.argc) {
                info[i].reach = Reach::Direct;
                continue;
            }
            // Function.prototype.call() hands on the instruction's own
            // arguments but the first.
            if (arguments && count >= 0 && arguments >= begin && arguments + count <= end) {
                info[i].reach = Reach::HandedOn;
                continue;
            }
            if (!nativeBelow(info.at(i).below, i, false))
                info[i].reach = Reach::HandedOn;
        }
    }

    // What the native code the last function called keeps: the call under
    // way at the top, a slot's "this" and arguments among it.
    const QV4::Value *last = bottom;
    if (!frames.isEmpty()) {
        const QV4::CppStackFrame *frame = frames.last();
        const Frame &one = info.last();
        last = std::max(bottom,
                        one.registers == frame->savedStackTop ? one.registers + one.size : frame->savedStackTop);
    }
    bool topHost = false;
    const QV4::Value *topOpen = openFrom(std::min(last, top), top, frames.isEmpty() ? nullptr : &info.last(), &topHost);

    for (int i = 0; i < frames.size(); ++i) {
        const Frame &one = info.at(i);
        if (one.reach != Reach::Direct)
            nativeBelow(one.below, i, true);
        if (one.size == 0)
            continue;
        const QV4::Value *registers = one.registers;
        const int size = one.size;
        iTake(registers[QV4::CallData::This], false);
        if (!one.known) {
            // Not known: every register may be an operand.
            for (const QV4::Value *value = registers; value < registers + size; ++value)
                iTake(*value, true);
            continue;
        }
        const bool handedOn = i + 1 < frames.size() && info.at(i + 1).reach != Reach::Native;
        Arguments call;
        const bool calls = argumentsOf(one.at, &call);
        const bool toHost = i + 1 < frames.size() ? info.at(i + 1).host : topHost;
        const bool open = !handedOn && (!calls || toHost);
        const auto take = [&](int iRegister) {
            if (iRegister >= 0 && iRegister < size)
                iTake(registers[iRegister], open);
        };
        if (!handedOn && calls) {
            for (int a = 0; a < call.argc && a < size; ++a)
                take(call.argv + a);
        }
        using Type = QV4::Moth::Instr::Type;
        const QV4::Moth::Instr &op = one.at.operands;
        switch (one.at.type) {
        case Type::CallValue:
            take(op.CallValue.name);
            break;
        case Type::CallWithReceiver:
            take(op.CallWithReceiver.name);
            take(op.CallWithReceiver.thisObject);
            break;
        case Type::CallProperty:
            take(op.CallProperty.base);
            break;
        case Type::CallPropertyLookup:
            take(op.CallPropertyLookup.base);
            break;
        case Type::CallElement:
            take(op.CallElement.base);
            break;
        case Type::CallWithSpread:
            take(op.CallWithSpread.func);
            take(op.CallWithSpread.thisObject);
            break;
        case Type::TailCall:
            take(op.TailCall.func);
            take(op.TailCall.thisObject);
            break;
        case Type::Construct:
            take(op.Construct.func);
            break;
        case Type::ConstructWithSpread:
            take(op.ConstructWithSpread.func);
            break;
        // The value written is the accumulator, converted for a property of
        // an object of the host's. Written to the script's own objects, it
        // is no call: a setter there gets it as its parameter.
        case Type::StoreProperty:
            take(op.StoreProperty.base);
            if (one.hostWrite)
                iTake(registers[QV4::CallData::Accumulator], true);
            break;
        case Type::SetLookup:
            take(op.SetLookup.base);
            if (one.hostWrite)
                iTake(registers[QV4::CallData::Accumulator], true);
            break;
        case Type::StoreElement:
            take(op.StoreElement.base);
            if (one.hostWrite)
                iTake(registers[QV4::CallData::Accumulator], true);
            break;
        case Type::LoadElement:
            take(op.LoadElement.base);
            break;
        case Type::DeleteProperty:
            take(op.DeleteProperty.base);
            break;
        case Type::LoadProperty:
        case Type::GetLookup:
            // The object read is the accumulator, which the engine keeps in
            // the frame while it reads.
            iTake(registers[QV4::CallData::Accumulator], false);
            break;
        default:
            break;
        }
    }
    for (const QV4::Value *value = last; value < top; ++value)
        iTake(*value, value >= topOpen);
}

// The most values looked through inside the lists and maps calls work on,
// for each look at the calls: far more than a form's call passes, and a
// look still costs well under a millisecond. An object past it, found in
// nothing looked through, is not taken for one a call is inside: holding
// every object the script was handed instead would keep each one a
// program deletes while such a call waits, for as long as it waits.
constexpr int kLookThrough = 65536;

// What one look at the calls under way on the watched engines finds. The
// objects the calls refer to themselves are known at once; the lists and
// maps they work on are looked through only as far as a question needs,
// each at most once a look, within one budget for the look. Valid while no
// script runs: it reads the engines' memory as it was.
class TCallLook
{
public:
    bool scriptRuns = false;

    void note(const QV4::ExecutionEngine *iV4, const QV4::Value &iValue, bool iOpen);
    // Whether a call is inside iObj or anything below it. iNamed: a script
    // value may name one of them (the engine wrapped one).
    bool holds(const QObject *iObj, bool iNamed);

private:
    void open();

    // Every object a call is found inside, and all their ancestors: deleting
    // any of them deletes what a call is inside.
    QSet<const QObject *> inside;
    struct Container
    {
        const QV4::ExecutionEngine *v4;
        const QV4::Heap::Object *object;
    };
    QVector<Container> toOpen;
    QSet<const QV4::Heap::Object *> seen;
    int budget = kLookThrough;
};

void TCallLook::note(const QV4::ExecutionEngine *iV4, const QV4::Value &iValue, bool iOpen)
{
    // Ancestors already seen have theirs in the set too.
    for (const QObject *object = objectOf(iValue); object && !inside.contains(object); object = object->parent())
        inside.insert(object);
    const QV4::Heap::Object *container = iOpen ? openable(iV4, iValue) : nullptr;
    if (container && !seen.contains(container)) {
        seen.insert(container);
        toOpen.append({iV4, container});
    }
}

void TCallLook::open()
{
    // Every slot read holds a valid value: the collector marks them all.
    const Container container = toOpen.takeLast();
    const QV4::Heap::Object *object = container.object;
    const QV4::Heap::InternalClass *shape = object->internalClass;
    const uint properties = shape->size;
    const QV4::Heap::ArrayData *elements = object->arrayData;
    // A plain array's live elements lie from its offset round its slots; a
    // sparse one's free slots hold numbers.
    const bool simple = elements && elements->type == QV4::Heap::ArrayData::Simple;
    const uint count = !elements ? 0 : simple ? elements->values.size : elements->values.alloc;
    // A list longer than what is left of the budget is looked through as
    // far as it goes, its first values first.
    uint room = uint(budget);
    const uint shown = std::min(properties, room);
    room -= shown;
    const uint elementsShown = std::min(count, room);
    room -= elementsShown;
    budget = int(room);
    for (uint i = 0; i < shown; ++i) {
        // A deleted property leaves its slot behind, out of reach.
        if (i < shape->propertyData.d->size() && shape->propertyData.at(i).isEmpty())
            continue;
        note(container.v4, *object->propertyData(i), true);
    }
    for (uint i = 0; i < elementsShown; ++i) {
        const uint slot = simple ? static_cast<const QV4::Heap::SimpleArrayData *>(elements)->mappedIndex(i) : i;
        note(container.v4, elements->values.values[slot], true);
    }
    if (budget == 0)
        toOpen.clear();
}

bool TCallLook::holds(const QObject *iObj, bool iNamed)
{
    if (inside.contains(iObj))
        return true;
    // No script value refers to an object the engine never wrapped.
    if (!iNamed)
        return false;
    while (!toOpen.isEmpty()) {
        open();
        if (inside.contains(iObj))
            return true;
    }
    return false;
}

// What an object and everything below it are to the calls under way.
struct TSubtree
{
    // An engine wrapped one of them: a script value may name it.
    bool named = false;
    // A signal is being delivered to one of them, or sent by one.
    bool signalled = false;
    // A conversion under way took one of them from a script value.
    bool taken = false;
};

// Whether a signal is being delivered to a slot or a script handler of iObj
// right now (the engine connects a script's handler of an object's signal
// with that object as receiver), or one of its own signals is being sent:
// the code that sends it is the object's, and goes on when the receivers
// have returned. A signal being sent holds the sender's connection data.
bool signalled(const QObject *iObj)
{
    const QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(iObj)->connections.loadRelaxed();
    return connections && (connections->currentSender || connections->ref.loadAcquire() > 1);
}

class TDeferredDeletionWatcher;

// Carries one object's deletion: its deferred deletion is Qt's, with Qt's
// rule of when it may run, and nothing else is ever pending for it, so
// posting it never makes Qt look through the queue.
class TDeferredDeletionCarrier : public QObject
{
public:
    TDeferredDeletionCarrier(TDeferredDeletionWatcher *iWatcher, QObject *iObj, quint64 iSerial);

protected:
    bool event(QEvent *iEvent) override;

private:
    const QPointer<TDeferredDeletionWatcher> watcher;
    QObject *const object;
    const quint64 serial;
};

// One per thread: it deletes the objects of its thread that were retired
// there, and in the main thread it watches every deferred deletion.
class TDeferredDeletionWatcher : public QObject
{
    Q_OBJECT
public:
    TDeferredDeletionWatcher();

    void watch(QJSEngine *iEngine);
    void add(QObject *iObj, QJSEngine *iEngine);
    // The carrier of iObj's deletion has come.
    void deliver(QObject *iObj, quint64 iSerial);

protected:
    bool eventFilter(QObject *iWatched, QEvent *iEvent) override;

private:
    // A script function under way when the deletion was asked for, and the
    // instruction it was suspended at, a call it made.
    struct Call
    {
        const QV4::CppStackFrame *frame = nullptr;
        const QV4::Function *function = nullptr;
        int instruction = 0;
        // That call is the next function's, made by the script itself: its
        // arguments are this function's registers.
        bool direct = false;
    };

    struct Entry
    {
        QPointer<QObject> object;
        // Which carrier or hold is this entry's own.
        quint64 serial = 0;
        // Qt's level of the deletion as asked for: the event loops running
        // plus the events being delivered then.
        int level = 0;
        // Its deletion came while a call might use it and was kept back;
        // the dispatcher's next turn looks again.
        bool held = false;
        // Somebody else's deferred deletion (a host's deleteLater(),
        // destroy()), which Qt's rule had let go: it waits only for the
        // calls inside it.
        bool foreign = false;
        // Asked for outside any event loop and event, by a script whose
        // outermost function is a program run from the host: its functions
        // then under way, outermost first.
        QPointer<QJSEngine> engine;
        QVector<Call> calls;
    };

    // Qt's level at this point: the event loops running plus the events
    // being delivered, iOwnEvents of them the deletion itself.
    int level(int iOwnEvents) const;
    // The level Qt notes for a deletion asked for now.
    int postedLevel() const;
    bool scriptRuns() const;
    // A look at the calls under way on the watched engines now.
    TCallLook look();
    bool callsReturned(const Entry &iEntry) const;
    bool mayGo(const Entry &iEntry, int iLevel, TCallLook *ioLook);
    // What iObj and everything below it are to the calls under way; the
    // engines of this thread that wrap any of them join the watched ones.
    TSubtree subtree(const QObject *iObj);
    void post(QObject *iObj, quint64 iSerial);
    void hold(Entry &ioEntry, QObject *iObj);
    void handBack();
    // A cheap summary of where every watched engine stands: the same while
    // no call has started or returned and no loop has started or ended.
    QVector<quintptr> signature() const;

    TInstructions instructions;
    QHash<QObject *, Entry> entries;
    // The objects held back, and the serial of their hold.
    QVector<QPair<QObject *, quint64>> heldObjects;
    QVector<QPointer<QJSEngine>> engines;
    quint64 serials = 0;
    // Set when an object was held since the dispatcher last looked.
    bool heldSinceLastLook = false;
    QVector<quintptr> lastLook;
    // Every deferred deletion of the thread passes the filter: the main
    // thread's, on the application.
    bool filtersAll = false;
    QMetaObject::Connection awake;
    QMetaObject::Connection aboutToBlock;
};

TDeferredDeletionCarrier::TDeferredDeletionCarrier(TDeferredDeletionWatcher *iWatcher, QObject *iObj, quint64 iSerial)
    : watcher(iWatcher)
    , object(iObj)
    , serial(iSerial)
{}

bool TDeferredDeletionCarrier::event(QEvent *iEvent)
{
    if (iEvent->type() == QEvent::DeferredDelete && watcher)
        watcher->deliver(object, serial);
    return QObject::event(iEvent);
}

TDeferredDeletionWatcher::TDeferredDeletionWatcher()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread()) {
        app->installEventFilter(this);
        filtersAll = true;
    }
}

int TDeferredDeletionWatcher::level(int iOwnEvents) const
{
    const QThreadData *data = QObjectPrivate::get(this)->threadData.loadRelaxed();
    return data ? data->loopLevel + data->scopeLevel - iOwnEvents : 0;
}

int TDeferredDeletionWatcher::postedLevel() const
{
    const QThreadData *data = QObjectPrivate::get(this)->threadData.loadRelaxed();
    if (!data)
        return 0;
    // Inside a loop but outside any event counts as inside one.
    return data->loopLevel + (data->scopeLevel == 0 && data->loopLevel != 0 ? 1 : data->scopeLevel);
}

bool TDeferredDeletionWatcher::scriptRuns() const
{
    return std::any_of(engines.cbegin(), engines.cend(),
                       [](const QPointer<QJSEngine> &iEngine) { return iEngine && runs(iEngine->handle()); });
}

bool TDeferredDeletionWatcher::callsReturned(const Entry &iEntry) const
{
    if (iEntry.calls.isEmpty() || !iEntry.engine)
        return false;
    for (const QPointer<QJSEngine> &engine : engines) {
        if (engine != iEntry.engine && engine && runs(engine->handle()))
            return false;
    }
    // A native call holds what it took until it returns, and the function
    // that made it stays at that call meanwhile. Once a function of the
    // chain then under way is at another instruction, or gone, with each
    // below it at its call still and that call a direct one to the next
    // function (no native call between them), the calls it and the
    // functions above it made have returned. A frame at the same place
    // running the same function counts as the same one: that only holds the
    // object longer.
    const QVector<const QV4::CppStackFrame *> now = framesOf(iEntry.engine->handle());
    for (int i = 0; i < iEntry.calls.size(); ++i) {
        const Call &call = iEntry.calls.at(i);
        if (i >= now.size() || now.at(i) != call.frame || now.at(i)->v4Function != call.function
            || now.at(i)->instructionPointer != call.instruction)
            return true;
        if (!call.direct)
            return false;
    }
    return false;
}

TCallLook TDeferredDeletionWatcher::look()
{
    TCallLook result;
    for (const QPointer<QJSEngine> &engine : qAsConst(engines)) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (!runs(v4))
            continue;
        result.scriptRuns = true;
        forEachCallValue(v4, &instructions,
                         [&result, v4](const QV4::Value &iValue, bool iOpen) { result.note(v4, iValue, iOpen); });
    }
    return result;
}

bool TDeferredDeletionWatcher::mayGo(const Entry &iEntry, int iLevel, TCallLook *ioLook)
{
    const TSubtree below = subtree(iEntry.object);
    // What a conversion under way took is used by its call whether or not
    // a script runs meanwhile.
    if (below.taken)
        return false;
    if (!(ioLook ? ioLook->scriptRuns : scriptRuns()))
        return true;
    // No script value refers to a subtree the engine never wrapped: the
    // stacks are read only where one may.
    bool inUse = below.signalled;
    TCallLook own;
    if (!inUse && below.named) {
        if (!ioLook) {
            own = look();
            ioLook = &own;
        }
        inUse = ioLook->holds(iEntry.object, true);
    }
    // Somebody else's deletion, which Qt's rule had let go: only the calls
    // inside the object keep it.
    if (iEntry.foreign)
        return !inUse;
    // Qt's own rule holds (the event or loop that asked for the deletion has
    // returned): the calls of the script still under way were suspended in
    // this loop, or below it, before that event began; one inside the
    // object keeps it. Where Qt would run the deletion in a loop that
    // started later (asked for outside any loop, or flushed by hand at its
    // own level), that loop may run inside one of the calls under way then,
    // which may hold the object where its operands do not show it (inside a
    // list or map it is converting): it waits until those calls have
    // returned, or for the script to end.
    // A script run outside any event loop keeps its program under way
    // while it waits in tui.exec(): there it is enough that the calls under
    // way then have returned.
    return (iLevel < iEntry.level || callsReturned(iEntry)) && !inUse;
}

void TDeferredDeletionWatcher::watch(QJSEngine *iEngine)
{
    // An engine of another thread runs beside this one: its stack is not
    // ours to read.
    if (!iEngine || iEngine->thread() != thread() || engines.contains(iEngine))
        return;
    // Engines come and go seldom: the list is swept as one joins.
    engines.removeAll(QPointer<QJSEngine>());
    engines.append(iEngine);
}

TSubtree TDeferredDeletionWatcher::subtree(const QObject *iObj)
{
    TSubtree result;
    if (!iObj)
        return result;
    const bool anyTaken = TScriptValue::anyTakenByCallUnderWay();
    QVector<const QObject *> all {iObj};
    for (int i = 0; i < all.size(); ++i) {
        const QObject *object = all.at(i);
        result.signalled = result.signalled || signalled(object);
        result.taken = result.taken || (anyTaken && TScriptValue::takenByCallUnderWay(object));
        // An object the engine ever wrapped keeps the engine's data for
        // good. The engine that first wrapped it keeps its wrapper with the
        // object (others keep theirs to themselves and are watched when
        // given).
        if (const QQmlData *data = QQmlData::get(object)) {
            result.named = true;
            if (const QV4::ExecutionEngine *v4 = data->jsWrapper.engine())
                watch(v4->jsEngine());
        }
        const QObjectList &children = object->children();
        for (const QObject *child : children)
            all.append(child);
    }
    return result;
}

void TDeferredDeletionWatcher::post(QObject *iObj, quint64 iSerial)
{
    // No parent: the carrier leaves no list behind that grows with the
    // deletions under way.
    (new TDeferredDeletionCarrier(this, iObj, iSerial))->deleteLater();
}

void TDeferredDeletionWatcher::hold(Entry &ioEntry, QObject *iObj)
{
    ioEntry.held = true;
    ioEntry.serial = ++serials;
    heldObjects.append({iObj, ioEntry.serial});
    heldSinceLastLook = true;
    if (!awake) {
        // Not a timer: nothing is posted while the script runs. The loop that
        // comes back once the calls have returned looks again.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
            awake = connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TDeferredDeletionWatcher::handBack,
                            Qt::DirectConnection);
            aboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                   &TDeferredDeletionWatcher::handBack, Qt::DirectConnection);
        }
    }
}

void TDeferredDeletionWatcher::add(QObject *iObj, QJSEngine *iEngine)
{
    watch(iEngine);
    const int now = postedLevel();
    auto it = entries.find(iObj);
    if (it != entries.end() && it->object == iObj) {
        // Asked again: the earlier context still counts, and the calls
        // under way then are not known to be those under way now. Its
        // carrier is on its way, or the dispatcher looks again.
        it->level = it->foreign ? now : std::min(it->level, now);
        it->foreign = false;
        it->calls.clear();
        heldSinceLastLook = true;
        return;
    }
    if (it != entries.end())
        entries.erase(it);
    Entry entry;
    entry.object = iObj;
    entry.level = now;
    entry.serial = ++serials;
    const QVector<const QV4::CppStackFrame *> frames = framesOf(iEngine ? iEngine->handle() : nullptr);
    if (now == 0 && !frames.isEmpty() && isProgram(frames.first()->v4Function)) {
        entry.engine = iEngine;
        for (int i = 0; i < frames.size(); ++i) {
            const QV4::CppStackFrame *frame = frames.at(i);
            const auto *registers = reinterpret_cast<const QV4::Value *>(frame->jsFrame);
            const QV4::Value *arguments = i + 1 < frames.size() ? frames.at(i + 1)->originalArguments : nullptr;
            const bool direct
                    = arguments && arguments >= registers && arguments < registers + frame->requiredJSStackFrameSize();
            entry.calls.append({frame, frame->v4Function, frame->instructionPointer, direct});
        }
    }
    const quint64 serial = entry.serial;
    entries.insert(iObj, entry);
    // Others' deferred deletions of it wait for its own; in the main thread
    // the filter on the application sees them.
    if (!filtersAll)
        iObj->installEventFilter(this);
    post(iObj, serial);
}

void TDeferredDeletionWatcher::deliver(QObject *iObj, quint64 iSerial)
{
    const auto it = entries.find(iObj);
    if (it == entries.end() || it->serial != iSerial || it->held)
        return;
    if (!it->object) {
        entries.erase(it);
        return;
    }
    if (mayGo(*it, level(1), nullptr)) {
        entries.erase(it);
        // As Qt deletes an object in its own deferred deletion.
        delete iObj;
        return;
    }
    hold(*it, iObj);
}

bool TDeferredDeletionWatcher::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iEvent->type() != QEvent::DeferredDelete || dynamic_cast<TDeferredDeletionCarrier *>(iWatched))
        return false;
    const auto it = entries.find(iWatched);
    if (it != entries.end() && it->object == iWatched) {
        // Its deletion is under way here already; it goes with that.
        QObjectPrivate::get(iWatched)->deleteLaterCalled = false;
        return true;
    }
    if (it != entries.end())
        entries.erase(it);
    // Somebody else's: Qt's rule lets it go now. It waits while a call is
    // inside it.
    const TSubtree below = subtree(iWatched);
    if (!below.taken) {
        if (!below.signalled && !below.named)
            return false;
        if (!scriptRuns())
            return false;
        if (!below.signalled) {
            TCallLook now = look();
            if (!now.holds(iWatched, true))
                return false;
        }
    }
    Entry entry;
    entry.object = iWatched;
    entry.level = level(1);
    entry.foreign = true;
    hold(*entries.insert(iWatched, entry), iWatched);
    // None is pending any more: Qt would drop the next deleteLater() as a
    // repeat while any other event waits for the object.
    QObjectPrivate::get(iWatched)->deleteLaterCalled = false;
    return true;
}

QVector<quintptr> TDeferredDeletionWatcher::signature() const
{
    QVector<quintptr> result {quintptr(level(0))};
    for (const QPointer<QJSEngine> &engine : engines) {
        const QV4::ExecutionEngine *v4 = engine ? engine->handle() : nullptr;
        if (!v4)
            continue;
        const QV4::CppStackFrame *frame = v4->currentStackFrame;
        result << quintptr(v4) << quintptr(frame) << quintptr(v4->jsStackTop)
               << quintptr(frame ? frame->v4Function : nullptr) << quintptr(frame ? frame->instructionPointer : -1);
    }
    return result;
}

void TDeferredDeletionWatcher::handBack()
{
    // The held objects wait for calls to return or loops to end: while
    // neither has happened, and nothing was held since, nothing changed for
    // any of them. Looking again only when something did keeps a loop that
    // runs while many objects wait from costing their number on every turn.
    const QVector<quintptr> now = signature();
    if (!heldSinceLastLook && now == lastLook)
        return;
    heldSinceLastLook = false;
    lastLook = now;
    TCallLook underWay = look();
    const int current = level(0);
    QVector<QPair<QObject *, quint64>> still;
    for (const QPair<QObject *, quint64> &held : qAsConst(heldObjects)) {
        const auto it = entries.find(held.first);
        if (it == entries.end() || it->serial != held.second)
            continue;
        if (!it->object) {
            entries.erase(it);
            continue;
        }
        if (mayGo(*it, current, &underWay)) {
            // Qt's rule applies again from here; the carrier's delivery
            // looks once more.
            it->held = false;
            it->serial = ++serials;
            post(held.first, it->serial);
        } else {
            still.append(held);
        }
    }
    heldObjects = still;
    if (heldObjects.isEmpty()) {
        disconnect(awake);
        disconnect(aboutToBlock);
        awake = {};
        aboutToBlock = {};
    }
}

TDeferredDeletionWatcher *watcher()
{
    // Deleted with its thread; what it still holds back then is left.
    static QThreadStorage<TDeferredDeletionWatcher *> watchers;
    if (!watchers.hasLocalData())
        watchers.setLocalData(new TDeferredDeletionWatcher);
    return watchers.localData();
}

} // namespace

void TDeferredDeletion::deleteLater(QObject *iObj, QJSEngine *iEngine)
{
    if (!iObj)
        return;
    if (iObj->thread() != QThread::currentThread()) {
        iObj->deleteLater();
        return;
    }
    watcher()->add(iObj, iEngine);
}

void TDeferredDeletion::watch(QJSEngine *iEngine) { watcher()->watch(iEngine); }

#include "tdeferreddeletion.moc"
