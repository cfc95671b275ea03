#ifndef VEKJSHANDLERGUARD_P_H
#define VEKJSHANDLERGUARD_P_H

#include <QSet>

#include <private/qv4functionobject_p.h>

class VekJsEngine;
class VekJsHandlerSlot;

QT_BEGIN_NAMESPACE
namespace QV4 {
struct StackFrame;
}
QT_END_NAMESPACE

/*
 * Writes what a script function a signal calls throws the way a program's
 * throw is written: an object as JSON, not as "[object Object]".
 *
 * Qt 5.15 catches such a throw itself, turns the value into text with its
 * toString() and writes the warning "<url>:<line>: <text>". The guard
 * redirects the native call of the engine's Function.prototype.connect:
 * the connection that call makes is handed a slot of its own in front of
 * Qt's, which lets the handler's own call through a catch while the signal
 * is delivered. The warning keeps Qt's form; only the value's text is the
 * engine's. Nothing a script sees changes: the handler, disconnect() and
 * the arguments are Qt's own.
 */
class VekJsHandlerGuard
{
public:
    explicit VekJsHandlerGuard(VekJsEngine *iEngine);
    ~VekJsHandlerGuard();

    // Writes a value a handler threw, as Qt would, with the value's text.
    void writeThrown(const QV4::Value &iThrown, const QV4::StackFrame *iWhere, const QString &iHandlerName);

private:
    friend class VekJsHandlerSlot;

    static QV4::ReturnedValue connect(const QV4::FunctionObject *iConnect, const QV4::Value *iThis,
                                      const QV4::Value *iArgv, int iArgc);
    // Puts a slot of the guard in front of the connection that connect()
    // just made, if it made one.
    void guardNewest(QObject *iSender, uint iLastId, const QV4::Value &iHandler);

    VekJsEngine *const m_engine;
    // The slots in front of Qt's; they outlive the guard when the
    // connections outlive the engine, and then only hand the call on.
    QSet<VekJsHandlerSlot *> m_slots;
    Q_DISABLE_COPY(VekJsHandlerGuard)
};

#endif // VEKJSHANDLERGUARD_P_H
