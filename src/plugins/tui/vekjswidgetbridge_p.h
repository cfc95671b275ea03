#ifndef VEKJSWIDGETBRIDGE_P_H
#define VEKJSWIDGETBRIDGE_P_H

#include <QList>
#include <QObject>
#include <QSet>

class QJSEngine;
namespace QV4 {
struct ExecutionEngine;
}

class VekJsWidgetBridgePrivate
{
public:
    // The object and everything below it, parents first.
    static QList<QObject *> subtree(QObject *iRoot);
    // True while a signal is being delivered to any object of a subtree():
    // its code is still on the stack.
    static bool isInOwnSignal(const QList<QObject *> &iSubtree);
    // True while a call of the engine may still use an object of iSubtree
    // once deleteObject() returns: the script runs inside a call (a
    // function, a getter, toString() of an argument) or inside another
    // native call. iOwnArgs is the count of arguments the engine passed to
    // the slot now running, -1 for a C++ caller.
    static bool mayBeInUse(QV4::ExecutionEngine *iEngine, const QList<QObject *> &iSubtree, int iOwnArgs);
    // Gone for the script now, deleted once control is back in the event
    // loop and no call of iEngine (the caller's) holds it; iSubtree is its
    // subtree().
    void retire(QObject *iObj, const QList<QObject *> &iSubtree, QJSEngine *iEngine);

    // What the factories made and is still alive: the only objects that
    // deleteObject() may delete. The theme, the plug-in itself and objects of
    // other owners are not the script's to delete.
    QSet<QObject *> made;
    // Deleted for the script, waiting until nothing uses them to be deleted.
    QSet<QObject *> retired;
};

// What a script's process needs of every widget, including those it did not
// make: any label or tool tip shows the rich text a script gives it, whose
// images must be decoded within the image budget. (Sizes are bounded by the
// widget library for every host.)
class VekJsApplicationFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Once per application, however often the package is imported.
    static void install();

protected:
    bool eventFilter(QObject *iWatched, QEvent *iEvent) override;
};

#endif // VEKJSWIDGETBRIDGE_P_H
