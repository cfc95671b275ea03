#include "vekjsengine.h"
#include "vekjsengine_p.h"
#include "vekjshandlerguard_p.h"

#include <QJSValue>
#include <QUrl>
#include <QtCore/private/qobject_p.h>

#include <private/qv4engine_p.h>
#include <private/qv4qobjectwrapper_p.h>
#include <private/qv4scopedvalue_p.h>

#include <atomic>
#include <vector>

using namespace QV4;

namespace {

// The engine's Function.prototype.connect: the same for every engine.
std::atomic<VTable::Call> g_connect {nullptr};

// A handler whose next call is the one Qt's slot makes: its own call
// function is put back as that call begins, so a call the handler makes of
// itself is not caught.
struct Armed
{
    Heap::FunctionObject *handler = nullptr;
    VTable::Call original = nullptr;
    VekJsHandlerGuard *guard = nullptr;
    bool entered = false;
};
thread_local std::vector<Armed> t_armed;

ReturnedValue guardedCall(const FunctionObject *iHandler, const Value *iThis, const Value *iArgv, int iArgc)
{
    Heap::FunctionObject *heap = iHandler->d();
    int at = int(t_armed.size()) - 1;
    while (at >= 0 && (t_armed[size_t(at)].handler != heap || t_armed[size_t(at)].entered))
        --at;
    if (at < 0)
        return iHandler->vtable()->call(iHandler, iThis, iArgv, iArgc);
    // Taken out first: the handler may emit signals that arm it again.
    t_armed[size_t(at)].entered = true;
    const VTable::Call original = t_armed[size_t(at)].original;
    VekJsHandlerGuard *guard = t_armed[size_t(at)].guard;
    heap->jsCall = original;

    Scope scope(iHandler);
    ScopedValue result(scope, original(iHandler, iThis, iArgv, iArgc));
    if (!scope.hasException())
        return result->asReturnedValue();
    StackTrace trace;
    ScopedValue thrown(scope, scope.engine->catchException(&trace));
    ScopedString name(scope, iHandler->name());
    guard->writeThrown(thrown, trace.isEmpty() ? nullptr : &trace.first(), name ? name->toQString() : QString());
    return Encode::undefined();
}

} // namespace

// Stands in front of Qt's slot of one connection.
class VekJsHandlerSlot : public QtPrivate::QSlotObjectBase
{
public:
    VekJsHandlerSlot(VekJsHandlerGuard *iGuard, QtPrivate::QSlotObjectBase *iQtSlot, ExecutionEngine *iEngine,
                     const Value &iHandler)
        : QSlotObjectBase(&impl)
        , guard(iGuard)
        , qtSlot(iQtSlot)
        , handler(iEngine, iHandler)
    {}

    // Null once the engine is gone.
    VekJsHandlerGuard *guard;

private:
    ~VekJsHandlerSlot() = default;
    static void impl(int iWhich, QSlotObjectBase *iSelf, QObject *iReceiver, void **iArgs, bool *oRet);

    QtPrivate::QSlotObjectBase *const qtSlot;
    PersistentValue handler;
};

void VekJsHandlerSlot::impl(int iWhich, QSlotObjectBase *iSelf, QObject *iReceiver, void **iArgs, bool *oRet)
{
    auto *self = static_cast<VekJsHandlerSlot *>(iSelf);
    switch (iWhich) {
    case Destroy:
        if (self->guard)
            self->guard->m_slots.remove(self);
        self->qtSlot->destroyIfLastRef();
        delete self;
        break;
    case Call: {
        // Qt holds this slot while it calls it; the handler lives as long.
        const FunctionObject *function = self->guard ? self->handler.as<FunctionObject>() : nullptr;
        if (!function) {
            self->qtSlot->call(iReceiver, iArgs);
            break;
        }
        Heap::FunctionObject *heap = function->d();
        t_armed.push_back(Armed {heap, heap->jsCall, self->guard, false});
        heap->jsCall = &guardedCall;
        self->qtSlot->call(iReceiver, iArgs);
        // Not called when the engine is gone or the signal's arguments
        // could not be handed over.
        const Armed armed = t_armed.back();
        t_armed.pop_back();
        if (!armed.entered)
            heap->jsCall = armed.original;
        break;
    }
    case Compare:
        // disconnect() asks Qt's slot, which knows the handler as given.
        *oRet = self->qtSlot->compare(iArgs);
        break;
    default:
        break;
    }
}

VekJsHandlerGuard::VekJsHandlerGuard(VekJsEngine *iEngine)
    : m_engine(iEngine)
{
    ExecutionEngine *v4 = iEngine->handle();
    Scope scope(v4);
    ScopedObject prototype(scope, v4->functionPrototype());
    ScopedString connectName(scope, v4->newIdentifier(QStringLiteral("connect")));
    ScopedFunctionObject connectFunction(scope, prototype->get(connectName));
    if (!connectFunction)
        return;
    VTable::Call expected = nullptr;
    g_connect.compare_exchange_strong(expected, connectFunction->d()->jsCall);
    if (connectFunction->d()->jsCall == g_connect)
        connectFunction->d()->jsCall = &VekJsHandlerGuard::connect;
}

VekJsHandlerGuard::~VekJsHandlerGuard()
{
    for (VekJsHandlerSlot *slot : qAsConst(m_slots))
        slot->guard = nullptr;
}

ReturnedValue VekJsHandlerGuard::connect(const FunctionObject *iConnect, const Value *iThis, const Value *iArgv,
                                         int iArgc)
{
    const VTable::Call original = g_connect;
    // Only engines of this library have the redirected function.
    auto *engine = static_cast<VekJsEngine *>(iConnect->engine()->jsEngine());
    VekJsHandlerGuard *guard = engine ? VekJsEnginePrivate::get(engine)->handlerGuard.get() : nullptr;
    const QObjectMethod *signal = iThis ? iThis->as<QObjectMethod>() : nullptr;
    QObject *sender = signal ? signal->object() : nullptr;
    if (!guard || !sender)
        return original(iConnect, iThis, iArgv, iArgc);

    Scope scope(iConnect);
    ScopedValue handler(scope, iArgc == 1 ? iArgv[0] : iArgc >= 2 ? iArgv[1] : Value::undefinedValue());
    const QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(sender)->connections.loadRelaxed();
    const uint lastId = connections ? connections->currentConnectionId.loadRelaxed() : 0;
    ScopedValue result(scope, original(iConnect, iThis, iArgv, iArgc));
    if (!scope.hasException() && handler->as<FunctionObject>())
        guard->guardNewest(sender, lastId, handler);
    return result->asReturnedValue();
}

void VekJsHandlerGuard::guardNewest(QObject *iSender, uint iLastId, const Value &iHandler)
{
    // Qt's slot receives on the sender itself, and a receiver's newest
    // connection comes first in its list.
    QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(iSender)->connections.loadRelaxed();
    QObjectPrivate::Connection *connection = connections ? connections->senders : nullptr;
    if (!connection || connection->id <= iLastId || !connection->isSlotObject || connection->sender != iSender
        || connection->receiver.loadRelaxed() != iSender)
        return;
    auto *slot = new VekJsHandlerSlot(this, connection->slotObj, m_engine->handle(), iHandler);
    connection->slotObj = slot;
    m_slots.insert(slot);
}

void VekJsHandlerGuard::writeThrown(const Value &iThrown, const StackFrame *iWhere, const QString &iHandlerName)
{
    // Qt's warning, word for word, but for the value's text: an Error as
    // its toString() gives it, anything else as a program's throw is
    // written (an object as JSON).
    const QJSValue value(m_engine->handle(), iThrown.asReturnedValue());
    VekJsEnginePrivate *engine = VekJsEnginePrivate::get(m_engine);
    QString text = value.isError() ? engine->errorText(value) : engine->valueText(value);
    if (text.isEmpty())
        text = QStringLiteral("Unknown exception occurred during evaluation of connected function: ") + iHandlerName;
    QUrl url;
    int line = -1;
    int column = -1;
    if (iWhere) {
        url = QUrl(iWhere->source);
        line = qAbs(iWhere->line) > 0 ? qAbs(iWhere->line) : -1;
        column = line != -1 && iWhere->column > 0 ? iWhere->column : -1;
    }
    QString where = url.isEmpty() || (url.isLocalFile() && url.path().isEmpty()) ? QStringLiteral("<Unknown File>")
                                                                                 : url.toString();
    if (line != -1) {
        where += QLatin1Char(':') + QString::number(line);
        if (column != -1)
            where += QLatin1Char(':') + QString::number(column);
    }
    const QByteArray file = url.toString().toLatin1();
    QMessageLogger(file.constData(), line, nullptr).warning().noquote() << where + QStringLiteral(": ") + text;
}
