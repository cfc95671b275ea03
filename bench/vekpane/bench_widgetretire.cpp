// A script function that makes N push buttons through the tui package and
// retires each with tui.deleteObject() at once, then the event loop that
// frees them: the time from the call to the last button gone, the CPU time
// and the peak resident size, each N in a process of its own. Retiring is
// meant to cost time and memory linear in N; the run fails when 100,000
// take longer than the bound (seconds, 60 by default).
// Run by hand: build/bench/bench_widgetretire [counts...] [--bound seconds]
#include "vekjswidgetbridge.h"

#include "benchprocess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJSEngine>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QTextStream>
#include <QTimer>

namespace {

const char childFlag[] = "--child";

// One run: N buttons made and retired in one function, then freed.
int runChild(int iCount)
{
    QJSEngine engine;
    VekJsWidgetBridge bridge;
    bridge.jsEngine = &engine;
    QQmlEngine::setObjectOwnership(&bridge, QQmlEngine::CppOwnership);
    // Held, as a runner holds script values: otherwise the engine's store of
    // them would give its last page back after every call with an argument
    // it keeps as a value (deleteObject's), and take a new one for the next,
    // and that system call would be most of what is measured.
    QJSValue global = engine.globalObject();
    global.setProperty(QStringLiteral("tui"), engine.newQObject(&bridge));
    // Called from the script's own program, as a script calls its functions:
    // every deletion is then one a call may still need, and is retired.
    engine.evaluate(QStringLiteral("function retire(n) { for (var i = 0; i < n; ++i) {"
                                   " var w = tui.newPushButton(); tui.deleteObject(w); } }"));
    const int before = QApplication::allWidgets().size();
    QElapsedTimer timer;
    timer.start();
    const QJSValue result = engine.evaluate(QStringLiteral("retire(%1)").arg(iCount));
    const double scriptMs = timer.nsecsElapsed() / 1e6;
    if (result.isError()) {
        QTextStream(stderr) << "script error: " << result.toString() << '\n';
        return 1;
    }
    // The event loop runs what is due, as tui.exec() does; a pass or two.
    int passes = 0;
    while (QApplication::allWidgets().size() > before && passes < 100) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        ++passes;
    }
    const double totalMs = timer.nsecsElapsed() / 1e6;
    const int left = QApplication::allWidgets().size() - before;
    QTextStream(stdout) << "script_ms " << scriptMs << "\ntotal_ms " << totalMs << "\nleft " << left << '\n';
    return left == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String(childFlag))
        return runChild(args.at(2).toInt());

    QList<int> counts;
    double boundSeconds = 60;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--bound") && i + 1 < args.size())
            boundSeconds = args.at(++i).toDouble();
        else if (args.at(i).toInt() > 0)
            counts.append(args.at(i).toInt());
    }
    if (counts.isEmpty())
        counts = {4000, 32000, 100000};

    QTextStream out(stdout);
    out << "widgets made and retired with tui.deleteObject in one function, then freed by the event loop; "
           "each count in a process of its own\n";
    out << "count | script ms | until freed ms | CPU ms | peak RSS MiB\n";
    bool ok = true;
    for (int count : qAsConst(counts)) {
        const benchprocess::ChildRun run = benchprocess::run(
                QCoreApplication::applicationFilePath(), {QLatin1String(childFlag), QString::number(count)},
                QProcessEnvironment::systemEnvironment(), int(boundSeconds * 1000 * 4));
        const double total = benchprocess::valueOf(run.out, "total_ms");
        out << count << " | " << benchprocess::valueOf(run.out, "script_ms") << " | " << total << " | " << run.cpuMs
            << " | " << run.maxRssMiB << (run.ok ? "" : " (failed or timed out)") << '\n';
        out.flush();
        if (!run.ok || (count >= 100000 && !(total >= 0 && total <= boundSeconds * 1000)))
            ok = false;
    }
    if (!ok)
        out << "FAILED: a run failed, or 100,000 widgets took longer than " << boundSeconds << " s\n";
    return ok ? 0 : 1;
}
