#include "vekjsengine.h"
#include "vekjsengine_p.h"
#include "vekjspackage.h"

#include <QCoreApplication>
#include <QQmlEngine>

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
    globalObject().setProperty(QStringLiteral("__package__"), newQObject(d->package));
}

VekJsEngine::~VekJsEngine()
{
    // The loader's cache holds script values: release them while the
    // engine they live in still exists.
    delete d->package;
}

void VekJsEngine::setWorkingDir(const QString &iWorkingDir) { d->package->setWorkingDir(iWorkingDir); }

QJSValue VekJsEngine::evaluateProgram(const QString &iProgram, const QString &iFileName, bool *oThrown)
{
    // Qt 5.15's evaluate() hands back a thrown value as if it were the
    // result, so "throw 'text'" would look like a program ending on 'text'.
    // A var statement appended on a line of its own runs only when the
    // program reached its end, leaves the completion value alone (a
    // declaration has none) and keeps the program's own lines and its
    // top-level declarations global. The mark differs on every run: an
    // import that ends while the program runs does not count for it.
    const QString name = QStringLiteral("__vekjs_program_end__");
    const QString mark = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(++d->programCount);
    const QJSValue result = evaluate(iProgram + QStringLiteral("\n;var %1 = \"%2\";").arg(name, mark), iFileName, 1);
    const bool ended = globalObject().property(name).toString() == mark;
    if (oThrown)
        *oThrown = !ended || result.isError();
    return result;
}

QString VekJsEngine::thrownText(const QJSValue &iValue)
{
    if (iValue.isError()) {
        return QStringLiteral("Line %1: %2")
                .arg(iValue.property(QStringLiteral("lineNumber")).toInt())
                .arg(iValue.toString());
    }
    QString text;
    if (iValue.isObject() && !iValue.isCallable()) {
        const QJSValue json = globalObject()
                                      .property(QStringLiteral("JSON"))
                                      .property(QStringLiteral("stringify"))
                                      .call(QJSValueList {iValue});
        if (json.isString())
            text = json.toString();
    }
    if (text.isEmpty())
        text = iValue.toString();
    return QStringLiteral("Uncaught: ") + text;
}
