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

    // "Line N: text" for an Error, else the value (an object as JSON), cut
    // to a bounded length and depth.
    QString valueText(const QJSValue &iValue);
    // An Error's text as its toString() gives it, cut as valueText() is.
    QString errorText(const QJSValue &iError);
    // Tells the host of a rejection no handler took.
    void unhandledRejection(const QJSValue &iReason);
    // Tells the host what writing the reasons made that was not reported:
    // rejections and jobs past the generations that are written.
    void refusedWhileReporting(quint64 iRejections, quint64 iJobs);
    // Tells the host of rejections no handler took that were counted, not
    // kept to be written.
    void notWritten(quint64 iRejections);
    void tellRejection(const QString &iText);

    VekJsPackage *package = nullptr;
    // Null while the engine goes: its redirected functions then run only
    // the engine's own.
    std::unique_ptr<VekJsPromiseTracker> tracker;
    // Null while the engine goes, as the tracker.
    std::unique_ptr<VekJsHandlerGuard> handlerGuard;
    VekJsEngine *q_ptr;
};

#endif // VEKJSENGINE_P_H
