// A script function that makes N push buttons through the tui package and
// retires each with tui.deleteObject() at once, then the event loop that
// frees them: the time from the call to the last button gone, the CPU time
// and the peak resident size, each N in a process of its own. It runs twice:
// called from the program, and called from a handler while the program
// waits in tui.exec(), where every deletion is looked at while a script
// runs. Retiring is meant to cost time and memory linear in N; the run
// fails when 100,000 take longer than the bound (seconds, 60 by default).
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
const char inExecFlag[] = "--in-exec";

// One run: N buttons made and retired in one function, then freed.
int runChild(int iCount, bool iInExec)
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
    double scriptMs = 0;
    double totalMs = 0;
    int left = 0;
    QJSValue result;
    if (iInExec) {
        // The program keeps a window in a local and waits in tui.exec(); the
        // host calls retire() from the loop, then looks on every pass until
        // the buttons are freed and ends the loop.
        QTimer::singleShot(0, [&] {
            timer.start();
            result = engine.globalObject().property(QStringLiteral("retire")).call({iCount});
            scriptMs = timer.nsecsElapsed() / 1e6;
            auto *poll = new QTimer(QCoreApplication::instance());
            int passes = 0;
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (QApplication::allWidgets().size() > before + 1 && ++passes < 1000)
                    return;
                totalMs = timer.nsecsElapsed() / 1e6;
                // The window the program keeps is no retired button.
                left = QApplication::allWidgets().size() - before - 1;
                poll->stop();
                QCoreApplication::exit(0);
            });
            poll->start(0);
        });
        const QJSValue program = engine.evaluate(
                QStringLiteral("function main() { var keep = tui.newWidget(); tui.exec(); tui.deleteObject(keep); }"
                               " main()"));
        if (program.isError())
            result = program;
    } else {
        timer.start();
        result = engine.evaluate(QStringLiteral("retire(%1)").arg(iCount));
        scriptMs = timer.nsecsElapsed() / 1e6;
        // The event loop runs what is due, as tui.exec() does; a pass or two.
        int passes = 0;
        while (QApplication::allWidgets().size() > before && passes < 100) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            ++passes;
        }
        totalMs = timer.nsecsElapsed() / 1e6;
        left = QApplication::allWidgets().size() - before;
    }
    if (result.isError()) {
        QTextStream(stderr) << "script error: " << result.toString() << '\n';
        return 1;
    }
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
    if (args.size() >= 3 && args.at(1) == QLatin1String(childFlag))
        return runChild(args.at(2).toInt(), args.size() > 3 && args.at(3) == QLatin1String(inExecFlag));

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
    out << "called from | count | script ms | until freed ms | CPU ms | peak RSS MiB\n";
    bool ok = true;
    for (const bool inExec : {false, true}) {
        for (int count : qAsConst(counts)) {
            QStringList childArgs {QLatin1String(childFlag), QString::number(count)};
            if (inExec)
                childArgs << QLatin1String(inExecFlag);
            const benchprocess::ChildRun run
                    = benchprocess::run(QCoreApplication::applicationFilePath(), childArgs,
                                        QProcessEnvironment::systemEnvironment(), int(boundSeconds * 1000 * 4));
            const double total = benchprocess::valueOf(run.out, "total_ms");
            out << (inExec ? "a handler in tui.exec()" : "the program") << " | " << count << " | "
                << benchprocess::valueOf(run.out, "script_ms") << " | " << total << " | " << run.cpuMs << " | "
                << run.maxRssMiB << (run.ok ? "" : " (failed or timed out)") << '\n';
            out.flush();
            if (!run.ok || (count >= 100000 && !(total >= 0 && total <= boundSeconds * 1000)))
                ok = false;
        }
    }
    if (!ok)
        out << "FAILED: a run failed, or 100,000 widgets took longer than " << boundSeconds << " s\n";
    return ok ? 0 : 1;
}
