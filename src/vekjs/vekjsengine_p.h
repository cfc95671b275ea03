#ifndef VEKJSENGINE_P_H
#define VEKJSENGINE_P_H

#include "vekjsengine.h"

#include <memory>

class VekJsHandlerGuard;
class VekJsPackage;
class VekJsPromiseTracker;

class VekJsEnginePrivate
{
    Q_DECLARE_PUBLIC(VekJsEngine)
public:
    explicit VekJsEnginePrivate(VekJsEngine *iQ);
    ~VekJsEnginePrivate();

    static VekJsEnginePrivate *get(VekJsEngine *iEngine) { return iEngine->d.get(); }

    // "Line N: text" for an Error, else the value (an object as JSON).
    QString valueText(const QJSValue &iValue);
    // Tells the host of a rejection no handler took.
    void unhandledRejection(const QJSValue &iReason);
    // Tells the host what writing the reasons made that was not reported:
    // rejections and jobs past the generations that are written.
    void refusedWhileReporting(int iRejections, quint64 iJobs);
    void tellRejection(const QString &iText);

    VekJsPackage *package = nullptr;
    // The engine's own JSON.stringify, for the error line of a thrown or
    // rejected object whatever the script did to the global one.
    QJSValue stringify;
    // Null while the engine goes: its redirected functions then run only
    // the engine's own.
    std::unique_ptr<VekJsPromiseTracker> tracker;
    // Null while the engine goes, as the tracker.
    std::unique_ptr<VekJsHandlerGuard> handlerGuard;
    VekJsEngine *q_ptr;
};

#endif // VEKJSENGINE_P_H
