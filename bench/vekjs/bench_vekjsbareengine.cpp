// A bare Qt script engine, the reference the script runner is measured
// against.
//
//   bench_vekjsbareengine             evaluates an empty script: the floor
//                                     the runner's own start-up stands on
//                                     (bench_vekjsstartup)
//   bench_vekjsbareengine SCRIPT      runs SCRIPT as the runner does, on a
//                                     plain QJSEngine with its console: the
//                                     program, then the jobs its promises
//                                     posted until none is left
//
// A throw ends the program with "ERROR: <error>" and exit status 1; a
// rejection no handler took is not noticed, as Qt 5.15 notices none. Run
// side by side with the runner (/usr/bin/time -v) it shows what the runner's
// own work costs in time and memory.

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QTextStream>
#include <QUrl>
#include <QtCore/private/qobject_p.h>

#include <private/qv4engine_p.h>
#include <private/qv4promiseobject_p.h>
#include <private/qv4script_p.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QJSEngine engine;
    if (argc < 2)
        return engine.evaluate(QString()).isError() ? 1 : 0;

    engine.installExtensions(QJSEngine::ConsoleExtension);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream(stderr) << "ERROR: cannot open script file [" << file.fileName() << "].\n";
        return 2;
    }
    const QString source = QString::fromUtf8(file.readAll());

    // As the runner evaluates a program: a throw is told by the engine's
    // state, not by the kind of the value.
    QV4::ExecutionEngine *v4 = engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedValue result(scope);
    QV4::Script script(v4->rootContext(), QV4::Compiler::ContextType::Global, source,
                       QUrl::fromLocalFile(file.fileName()).toString(), 1);
    script.strictMode = false;
    script.inheritContext = true;
    script.parse();
    if (!v4->hasException)
        result = script.run();
    if (v4->hasException) {
        // Only an Error's text: writing any value whole (a sparse array of
        // length 2^32-1) could cost more than the program.
        const QJSValue thrown(v4, v4->catchException());
        QTextStream(stderr) << "ERROR: "
                            << (thrown.isError() ? thrown.toString() : QStringLiteral("a value was thrown")) << '\n';
        return 1;
    }

    QObject *jobs = v4->getPromiseReactionHandler();
    while (jobs && QObjectPrivate::get(jobs)->postedEvents > 0)
        QCoreApplication::sendPostedEvents();
    return 0;
}
