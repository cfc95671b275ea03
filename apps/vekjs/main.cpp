// vekjs SCRIPT [ARGFILE]: evaluates one script file in a VekJsEngine whose
// working folder is the script's folder (none for a task script of the
// production service, see packageFolder). The service starts it for every
// JavaScript task, so it does as little as it can before the script runs.
// The event loop runs only when the script starts it (the package "tui"
// does); the jobs its promises posted run once the program has run.
//
// Every failure writes one line "ERROR: ..." to the error output, which the
// service logs, and makes the exit status 1: a throw or a syntax error in
// the program (nothing after it runs; the rejections it left unhandled are
// written before its line), a rejection no handler took, and a throw in a
// function a signal called (the form keeps running).

#include "vekjsengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

bool hasDisplay()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

// The widget module beside the program: on Linux found through the
// program's own path, elsewhere through the library search, which starts
// at the program's folder.
QString guiModulePath()
{
#ifdef Q_OS_LINUX
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absoluteDir().filePath(QStringLiteral("vekjsgui"));
#else
    return QStringLiteral("vekjsgui");
#endif
}

// A QApplication when there is a display and the widget module loads, else
// a QCoreApplication.
QCoreApplication *createApplication(int &argc, char **argv)
{
    // No Qt::AA_ShareOpenGLContexts: with it the application makes an OpenGL
    // context as it starts, and on X that loads the GL driver (some 60 MB,
    // and a second on a software renderer) for every form. Qt WebEngine,
    // the one user of shared contexts, comes only with a web view and makes
    // its context then.
    if (hasDisplay()) {
        using Factory = QCoreApplication *(*) (int &, char **);
        QLibrary module(guiModulePath());
        if (auto create = reinterpret_cast<Factory>(module.resolve("vekJsCreateGuiApplication")))
            return create(argc, argv);
        QTextStream(stderr) << "vekjs: no widget support (" << module.errorString() << ")\n";
    }
    return new QCoreApplication(argc, argv);
}

#ifdef Q_OS_LINUX
// Deeply nested data (JSON.stringify of an array nested 200,000 deep) runs
// the engine's C++ recursion far past the usual 8 MB. The main thread's
// stack grows up to the soft limit in force when it grows, so the limit is
// raised before the engine exists; a stack overflow that still happens ends
// the runner with a script error instead of a crash.
constexpr rlim_t kScriptStack = rlim_t(256) * 1024 * 1024;
uintptr_t g_stackLow = 0;
uintptr_t g_stackHigh = 0;

void onSegv(int, siginfo_t *iInfo, void *)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(iInfo->si_addr);
    // Only a fault at the end of the stack is an overflow; anything else is
    // a crash and is left to the default action.
    if (address + 1024 * 1024 >= g_stackLow && address < g_stackHigh) {
        static const char text[] = "ERROR: script nested too deeply (stack overflow)\n";
        const ssize_t written = write(STDERR_FILENO, text, sizeof(text) - 1);
        Q_UNUSED(written)
        _exit(1);
    }
    signal(SIGSEGV, SIG_DFL);
}

void prepareScriptStack()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kScriptStack) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kScriptStack : std::min(limit.rlim_max, kScriptStack);
        setrlimit(RLIMIT_STACK, &limit);
    }
    // The stack's top as the current frame tells it, its lowest address by
    // the limit now in force.
    char here = 0;
    g_stackHigh = reinterpret_cast<uintptr_t>(&here) + 64 * 1024;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        g_stackLow = g_stackHigh - std::min<uintptr_t>(limit.rlim_cur, g_stackHigh);

    static char altStack[64 * 1024];
    stack_t alt {};
    alt.ss_sp = altStack;
    alt.ss_size = sizeof(altStack);
    if (g_stackLow != 0 && sigaltstack(&alt, nullptr) == 0) {
        struct sigaction action
        {};
        action.sa_sigaction = onSegv;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, nullptr);
    }
}
#else
void prepareScriptStack() {}
#endif

bool isSameFolder(const QString &iA, const QString &iB)
{
    const QFileInfo a(iA);
    const QFileInfo b(iB);
    const QString canonicalA = a.canonicalFilePath();
    return canonicalA.isEmpty() ? QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath())
                                : canonicalA == b.canonicalFilePath();
}

// The folder searched first for a package's ".js" file: the script's own.
// The production service writes the scripts of all its tasks into its
// temporary folder, which its argument file names as "app_temp_path": a
// script there finds only its own file beside it, never a package, or a
// task script named like one would answer every other task's import.
QString packageFolder(const QFileInfo &iScript, const QStringList &iArgs)
{
    const QString folder = iScript.absolutePath();
    if (iArgs.size() < 3)
        return folder;
    QFile argFile(iArgs.at(2));
    if (!argFile.open(QIODevice::ReadOnly))
        return folder;
    const QString tempPath
            = QJsonDocument::fromJson(argFile.readAll()).object().value(QStringLiteral("app_temp_path")).toString();
    return !tempPath.isEmpty() && isSameFolder(tempPath, folder) ? QString() : folder;
}

// One line, also for a message with line breaks in it: the service logs the
// last line a run wrote.
int fail(const QString &iText, int iCode)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    QTextStream err(stderr);
    err << QString(iText).replace(lineBreaks, QStringLiteral(" ")) << '\n';
    return iCode;
}

// Qt's engine takes a value that a script function called by a signal
// throws, and writes it as a warning "<url>:<line>[:<column>]: <text>" whose
// context holds the script's URL (as Latin-1) and line, and no function. The
// text after the position is the value's; nothing else writes that form.
bool signalHandlerError(QtMsgType iType, const QMessageLogContext &iContext, const QString &iMessage, QString *oText)
{
    if (iType != QtWarningMsg || iContext.function || !iContext.file || !iContext.category
        || qstrcmp(iContext.category, "default") != 0)
        return false;
    // An empty URL is written as "<Unknown File>"; the context's URL went
    // through Latin-1, so the message's is compared the same way.
    const QByteArray url = *iContext.file ? QByteArray(iContext.file) : QByteArrayLiteral("<Unknown File>");
    int at = url.size();
    if (iMessage.left(at).toLatin1() != url)
        return false;
    if (iContext.line > 0) {
        const QString line = QLatin1Char(':') + QString::number(iContext.line);
        if (iMessage.midRef(at, line.size()) != line)
            return false;
        at += line.size();
        // The column, when the engine knows it.
        if (iMessage.midRef(at, 1) == QLatin1String(":") && at + 1 < iMessage.size() && iMessage.at(at + 1).isDigit()) {
            ++at;
            while (at < iMessage.size() && iMessage.at(at).isDigit())
                ++at;
        }
    }
    if (iMessage.midRef(at, 2) != QLatin1String(": "))
        return false;
    const QString text = iMessage.mid(at + 2);
    *oText = iContext.line > 0 ? QStringLiteral("Line %1: %2").arg(iContext.line).arg(text) : text;
    return true;
}

std::atomic<int> g_failures {0};
QtMessageHandler g_qtHandler = nullptr;

void onMessage(QtMsgType iType, const QMessageLogContext &iContext, const QString &iMessage)
{
    QString text;
    if (signalHandlerError(iType, iContext, iMessage, &text)) {
        ++g_failures;
        fail(QStringLiteral("ERROR: ") + text, 1);
        return;
    }
    g_qtHandler(iType, iContext, iMessage);
}

} // namespace

int runScript(int argc, char *argv[]);

int main(int argc, char *argv[])
{
    // The engine keeps script values on a stack of its own, 4 MB unless told
    // otherwise, and deep recursion in its built-ins (JSON.stringify) runs
    // past its end unchecked. The space is only reserved until used.
    if (!qEnvironmentVariableIsSet("QV4_JS_MAX_STACK_SIZE"))
        qputenv("QV4_JS_MAX_STACK_SIZE", QByteArray::number(64 * 1024 * 1024));
    prepareScriptStack();
#ifdef Q_OS_LINUX
    // Under a file-size limit (ulimit -f) a write past it would end the
    // runner by SIGXFSZ: the engine's own memory file is grown past any
    // small limit at start-up. Ignored, such a write fails with "File too
    // large" and the script hears of it; programs the script starts get
    // the default back.
    signal(SIGXFSZ, SIG_IGN);
#endif
    // A script that asks for more memory than there is (a string past a
    // gigabyte) ends with a script error, where the engine lets the failure
    // through to here.
    try {
        return runScript(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fputs("ERROR: out of memory\n", stderr);
        return 1;
    }
}

int runScript(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app(createApplication(argc, argv));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEK_VERSION));

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return fail(QStringLiteral("Usage: vekjs SCRIPT [ARGFILE]"), 2);

    const QFileInfo script(args.at(1));
    QFile file(script.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("ERROR: cannot open script file [%1].").arg(args.at(1)), 2);
    // Bytes cut off inside the last character become U+FFFD, as such bytes
    // do anywhere else: a file cut short there does not run as if it ended
    // before them. A byte-order mark chooses UTF-16 or UTF-32.
    const QByteArray bytes = file.readAll();
    file.close();
    const QString source = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"))->toUnicode(bytes);

    g_qtHandler = qInstallMessageHandler(onMessage);
    int code = 0;
    {
        VekJsEngine engine;
        engine.setWorkingDir(packageFolder(script, args));
        QObject::connect(&engine, &VekJsEngine::unhandledRejection, [](const QString &iText) {
            ++g_failures;
            fail(QStringLiteral("ERROR: ") + iText, 1);
        });
        bool thrown = false;
        const QJSValue result = engine.evaluateProgram(source, script.absoluteFilePath(), &thrown);
        // A throw ends the script: the jobs it left do not run, but the
        // rejections no handler took by then are reported, those that
        // writing the thrown value made too. The throw's line comes last:
        // the service logs the last line.
        if (thrown) {
            const QString text = engine.thrownText(result);
            engine.reportUnhandledRejections();
            code = fail(QStringLiteral("ERROR: ") + text, 1);
        } else {
            // A script whose jobs keep posting jobs runs on, as a loop that
            // never ends does; the service ends such a run when it stops.
            engine.runPendingJobs();
        }
        if (g_failures > 0)
            code = 1;
    }
    qInstallMessageHandler(g_qtHandler);
    return code;
}
