#include "tscriptownership_p.h"

#include <QQmlEngine>

void TScriptOwnership::keep(QObject *iObj)
{
    // Explicitly: the engine marks an object it gets from a method as its
    // own unless the mark was set so.
    if (iObj)
        QQmlEngine::setObjectOwnership(iObj, QQmlEngine::CppOwnership);
}
