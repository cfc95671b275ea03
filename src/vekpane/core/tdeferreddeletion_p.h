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
 * that retired it has returned) and no value on those engines' stacks, where
 * every call under way keeps its callee and arguments, refers to the object
 * or to anything below it. Otherwise the object waits, still hidden, and is
 * deleted the next time the thread's event dispatcher runs with that no
 * longer so.
 *
 * The same holds for every deferred deletion of the main thread, whoever
 * asks for it (a host's deleteLater(), the engine's destroy() or its
 * collector): while a value on a watched engine's stack refers to the object
 * or to anything below it, a call may be inside it, and the deletion waits
 * until none does, whatever event loops run meanwhile.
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
    // iEngine (may be null) joins the engines watched in this thread; in the
    // main thread every deferred deletion is watched from now on.
    VEKPANE_EXPORT static void watch(QJSEngine *iEngine);
};

#endif // TDEFERREDDELETION_P_H
