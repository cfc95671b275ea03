#include "vekjsengine.h"
#include "vekjsconversionguard_p.h"
#include "vekjsengine_p.h"
#include "vekjshandlerguard_p.h"
#include "vekjspackage.h"
#include "vekjspromisetracker_p.h"
#include "vekjsvaluetext_p.h"

#include <QMetaMethod>
#include <QQmlEngine>
#include <QUrl>

#include <private/qjsvalue_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4script_p.h>

VekJsEnginePrivate::VekJsEnginePrivate(VekJsEngine *iQ)
    : q_ptr(iQ)
{}

VekJsEnginePrivate::~VekJsEnginePrivate() = default;

VekJsEngine::VekJsEngine(QObject *iParent)
    : QJSEngine(iParent)
    , d(new VekJsEnginePrivate(this))
{
    qRegisterMetaType<VekJsEngine *>();
    // Scripts reach the engine through __package__.jsEngine(); the host owns
    // it, so the script side must never collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    d->package = new VekJsPackage(this);
    QQmlEngine::setObjectOwnership(d->package, QQmlEngine::CppOwnership);
    installExtensions(QJSEngine::AllExtensions);
    // Before any script can rename the engine's conversion functions.
    VekJsConversionGuard::install(handle());
    globalObject().setProperty(QStringLiteral("__package__"), newQObject(d->package));
    d->tracker.reset(new VekJsPromiseTracker(this));
    d->handlerGuard.reset(new VekJsHandlerGuard(this));
}

VekJsEngine::~VekJsEngine()
{
    // The loader's cache and the tracker hold script values: release them
    // while the engine they live in still exists.
    delete d->package;
    d->tracker.reset();
    d->handlerGuard.reset();
}

void VekJsEngine::setWorkingDir(const QString &iWorkingDir) { d->package->setWorkingDir(iWorkingDir); }

QJSValue VekJsEngine::evaluateProgram(const QString &iProgram, const QString &iFileName, bool *oThrown)
{
    // What QJSEngine::evaluate() does, but the engine's exception state is
    // read before the exception is taken: Qt 5.15's evaluate() hands back a
    // thrown value as if it were the result, so "throw 'text'" would look
    // like a program ending on 'text'.
    QV4::ExecutionEngine *v4 = handle();
    QV4::Scope scope(v4);
    QV4::ScopedValue result(scope);

    QUrl url;
    if (iFileName.startsWith(QLatin1Char(':'))) {
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(iFileName.mid(1));
    } else {
        url = QUrl::fromLocalFile(iFileName);
    }
    QV4::Script script(v4->rootContext(), QV4::Compiler::ContextType::Global, iProgram, url.toString(), 1);
    // A package file is a program of its own: its own "use strict" decides
    // its mode, not the code that imports it (evaluate() takes the caller's).
    script.strictMode = false;
    script.inheritContext = true;
    script.parse();
    if (!v4->hasException)
        result = script.run();
    bool thrown = v4->hasException;
    if (thrown)
        result = v4->catchException();
    if (v4->isInterrupted.loadAcquire()) {
        result = v4->newErrorObject(QStringLiteral("Interrupted"));
        thrown = true;
    }
    // A program may well end on an Error it caught and kept: only a throw
    // counts.
    if (oThrown)
        *oThrown = thrown;
    return QJSValue(v4, result->asReturnedValue());
}

QString VekJsEnginePrivate::valueText(const QJSValue &iValue)
{
    QV4::ExecutionEngine *v4 = q_ptr->handle();
    QV4::Scope scope(v4);
    QV4::ScopedValue value(scope, QJSValuePrivate::convertedToValue(v4, iValue));
    VekJsValueText writer(v4);
    if (iValue.isError())
        return QStringLiteral("Line %1: %2").arg(writer.lineNumber(value)).arg(writer.plain(value));
    return writer.text(value);
}

QString VekJsEnginePrivate::errorText(const QJSValue &iError)
{
    QV4::ExecutionEngine *v4 = q_ptr->handle();
    QV4::Scope scope(v4);
    QV4::ScopedValue value(scope, QJSValuePrivate::convertedToValue(v4, iError));
    return VekJsValueText(v4).plain(value);
}

QString VekJsEngine::thrownText(const QJSValue &iValue)
{
    // Writing the value may run script (its toJSON, a getter): what that
    // rejects or posts is reported as what writing a reason makes is.
    VekJsPromiseTracker::WritingScope writing(d->tracker.get());
    const QString text = d->valueText(iValue);
    return iValue.isError() ? text : QStringLiteral("Uncaught: ") + text;
}

void VekJsEnginePrivate::unhandledRejection(const QJSValue &iReason)
{
    tellRejection(QStringLiteral("Uncaught (in promise): ") + valueText(iReason));
}

void VekJsEnginePrivate::notWritten(quint64 iRejections)
{
    tellRejection(iRejections == 1
                          ? QStringLiteral("Uncaught (in promise): 1 more promise was rejected with no handler "
                                           "(not written)")
                          : QStringLiteral("Uncaught (in promise): %1 more promises were rejected with no handler "
                                           "(not written)")
                                    .arg(iRejections));
}

void VekJsEnginePrivate::refusedWhileReporting(quint64 iRejections, quint64 iJobs)
{
    QStringList refused;
    if (iRejections > 0) {
        refused << (iRejections == 1 ? QStringLiteral("rejected 1 more promise (not written)")
                                     : QStringLiteral("rejected %1 more promises (not written)").arg(iRejections));
    }
    if (iJobs > 0) {
        refused << (iJobs == 1 ? QStringLiteral("posted 1 job (not run)")
                               : QStringLiteral("posted %1 jobs (not run)").arg(iJobs));
    }
    tellRejection(QStringLiteral("Uncaught (in promise): writing the reasons above ")
                  + refused.join(QStringLiteral(" and ")));
}

void VekJsEnginePrivate::tellRejection(const QString &iText)
{
    Q_Q(VekJsEngine);
    if (q->isSignalConnected(QMetaMethod::fromSignal(&VekJsEngine::unhandledRejection)))
        Q_EMIT q->unhandledRejection(iText);
    else
        qWarning("%s", qPrintable(iText));
}

void VekJsEngine::runPendingJobs() { d->tracker->runJobs(); }

void VekJsEngine::reportUnhandledRejections() { d->tracker->reportWithoutJobs(); }
