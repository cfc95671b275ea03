#ifndef TSCRIPTOWNERSHIP_P_H
#define TSCRIPTOWNERSHIP_P_H

#include "vekpane_export.h"

#include <QPointer>

/*
 * The one rule for every object the library hands to a script that it, or
 * anything else, owns or keeps: a widget's own parts (a form's labels, an
 * expander's title label, a check box's tip label, a view's header pop-up
 * and menus, a dialog's views and buttons) and what a caller gave a widget
 * to hold. The script engine takes an object that a script-visible method
 * returns as its own unless it is told otherwise: its destroy() would then
 * free the object at once and its garbage collector, for one without parent,
 * as soon as the script drops it, while the owner still uses it.
 *
 * Every script-visible method that returns an object hands it out through
 * kept(), which marks it owned by C++ first; a walk over the library's
 * classes in the tests keeps the list of them complete.
 */
namespace TScriptOwnership {

//! Marks iObj (may be null) owned by C++: the engine neither destroy()s nor
//! collects it.
VEKPANE_EXPORT void keep(QObject *iObj);

//! keep() of iObj, which is returned.
template<class T>
T *kept(T *iObj)
{
    keep(iObj);
    return iObj;
}

//! kept() of what iObj guards.
template<class T>
T *kept(const QPointer<T> &iObj)
{
    return kept(iObj.data());
}

} // namespace TScriptOwnership

#endif // TSCRIPTOWNERSHIP_P_H
