#ifndef TDEFERREDDELETION_P_H
#define TDEFERREDDELETION_P_H

#include "vekpane_export.h"

class QJSEngine;
class QObject;

/*
 * deleteLater() for objects a script may still be using. A call of the
 * engine takes the object (as callee or argument), converts the rest of its
 * arguments, which runs script, and calls on with what it took. That script
 * may retire the object and run an event loop (tui.exec(), a dialog's
 * exec()); Qt runs a deferred deletion posted outside any event loop in the
 * first loop that starts, also one that runs inside the call.
 *
 * Here the object's deferred deletion goes ahead only when no script runs on
 * the engines watched, or when Qt's own rule lets it go (the event or loop
 * that retired it has returned) and no call is inside the object or anything
 * below it. Otherwise the object waits, still hidden, and is deleted the
 * next time the thread's event dispatcher runs with that no longer so.
 *
 * A call is inside an object while the engine calls a slot of it or reads
 * or writes a property of it, converting the arguments included; while a
 * slot holds it among what it took from a script's list or map (the
 * conversions note what they take, TScriptValue::takenByCallUnderWay());
 * while a script function runs as its method (its "this"); while a signal
 * is being delivered to a slot of it or to a script's handler, which the
 * engine connects with the object as receiver, or one of its own signals is
 * being sent; while native code under way keeps it on the stack; and while
 * a call of the host keeps it in the live elements of a plain list or map
 * it works on there (a slot's arguments, also when one of the engine's own
 * functions such as apply() called the slot). The list an engine's own
 * function such as forEach works through is no call of the host: it holds
 * its elements as script values, which read undefined members once the
 * object is gone. The engine's stack shows these: the operands of the
 * instruction each script function is suspended at, the "this" of each,
 * and the values native code keeps between the functions' registers. A name
 * of the object in a function that only waits is no call: a local or a
 * parameter of the function that runs tui.exec(), an argument it passed to
 * a script function it called (also through bind, apply, call, forEach, map
 * or a promise), a member of the plain object it runs as a method of or
 * constructs, the value a setter of the script's own objects is handed, a
 * member of the target of a proxy whose trap it is (only a property write
 * of the host converts the value written; a read converts none), an
 * argument a signal or the host passed it, a temporary an
 * earlier statement left in its registers. It holds nothing, and the script finds the object gone as the
 * engine has it (undefined members, a TypeError on calls). Lists and maps
 * are looked through for the object being deleted within a bound for each
 * look; an object only the values past it hold does not wait (docs/scripts.md
 * names the one case that leaves open).
 *
 * The same holds for every deferred deletion of the main thread, whoever
 * asks for it (a host's deleteLater(), close() of a window that deletes
 * itself on close, the engine's destroy() or its collector): while a call is
 * inside the object or anything below it, the deletion waits until none is,
 * whatever event loops run meanwhile.
 *
 * Each retired object's deletion is carried by an event of its own, posted to
 * a small object that has nothing else pending: retiring N objects costs time
 * and memory linear in N, also while they still have events of their own
 * waiting (Qt looks through the whole queue for a repeat when an object with
 * pending events is given a deferred deletion).
 */
class TDeferredDeletion
{
public:
    // Deletes iObj later as above; iEngine (may be null) joins the engines
    // watched in this thread. An object of another thread gets Qt's plain
    // deleteLater().
    VEKPANE_EXPORT static void deleteLater(QObject *iObj, QJSEngine *iEngine);
    // iEngine (may be null) joins the engines watched in this thread (an
    // engine of another thread does not); in the main thread every deferred
    // deletion is watched from now on.
    VEKPANE_EXPORT static void watch(QJSEngine *iEngine);
};

#endif // TDEFERREDDELETION_P_H
