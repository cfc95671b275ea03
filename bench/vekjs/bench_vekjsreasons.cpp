// Processor time and peak memory of the script runner writing the reasons
// that cost it most to write, beside a bare Qt engine running the same
// script (which writes no reason at all: the floor, or a crash where the
// engine's own conversion or lookup does not end).
//
//   bench_vekjsreasons [RUNS] [RUNNER]   (default 5 runs; the runner built
//                                         beside the bench)
//
// Each case runs alternately with the others. The table gives the median
// processor time (user + system) of a case's runs, the largest peak
// resident memory, and how many error lines the runner wrote. A run is
// ended after 300 seconds. Passing an older runner shows a change's
// effect: the same scripts, before and after.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Case
{
    const char *name;
    const char *source;
};

const Case kCases[] = {
        {"rejection of a number", "Promise.reject(1);"},
        {"self-holding array as a reason", "var a = [1, 2]; a.push(a); Promise.reject(a);"},
        {"self-holding array thrown", "var a = [1, 2]; a.push(a); throw a;"},
        {"tree of arrays with a parent link as a reason",
         "function node(name, parent) { var n = [name, parent]; if (parent) parent.push(n); return n; }\n"
         "var a = node('root', null); for (var i = 0; i < 50; ++i) node('b', node('a' + i, a));\n"
         "Promise.reject(a);"},
        {"self-holding array between two rejections",
         "Promise.reject('before'); var a = [1, 2]; a.push(a); Promise.reject(a); Promise.reject('after');"},
        {"Error with a self-holding array as its message",
         "var a = [1, 2]; a.push(a); var e = new Error('x'); e.message = a; throw e;"},
        {"object with 200,000 members that write nothing, held 1,000 times",
         "var y = {}; for (var i = 0; i < 200000; ++i) y['k' + i] = undefined;\n"
         "var all = []; for (var j = 0; j < 1000; ++j) all.push(y); Promise.reject(all);"},
        {"object with 200,000 members not enumerable, held 1,000 times",
         "var y = {}; for (var i = 0; i < 200000; ++i) Object.defineProperty(y, 'k' + i, {value: 1});\n"
         "var all = []; for (var j = 0; j < 1000; ++j) all.push(y); Promise.reject(all);"},
        {"object with 200,000 symbol-keyed members, held 1,000 times",
         "var y = {}; for (var i = 0; i < 200000; ++i) y[Symbol()] = 1;\n"
         "var all = []; for (var j = 0; j < 1000; ++j) all.push(y); Promise.reject(all);"},
        {"object whose 200,000 elements were deleted, held 1,000 times",
         "var y = {}; for (var i = 0; i < 200000; ++i) y[i] = 1; for (var i = 0; i < 200000; ++i) delete y[i];\n"
         "var all = []; for (var j = 0; j < 1000; ++j) all.push(y); Promise.reject(all);"},
        // Work that doubles at every level for a text that stays empty.
        {"Errors 16 deep, name and message the one below, held 2,000 times",
         "var e = new Error(''); e.name = '';\n"
         "for (var k = 0; k < 16; ++k) { var n = new Error(''); n.name = e; n.message = e; e = n; }\n"
         "var m = []; for (var i = 0; i < 2000; ++i) m.push(e); var r = new Error('x'); r.message = m;\n"
         "Promise.reject('before'); Promise.reject(r); Promise.reject('after');"},
        {"Errors 30 deep, name and message the one below, rejected 100 times",
         "var e = new Error('leaf');\n"
         "for (var k = 0; k < 30; ++k) { var n = new Error(''); n.name = e; n.message = e; e = n; }\n"
         "for (var i = 0; i < 100; ++i) Promise.reject(e);"},
        // Lookups the engine would not end, or ends only after doubling its
        // walk at every level.
        {"prototype chain back to itself through a Proxy, between two rejections",
         "Promise.reject('before'); var t = {}; var p = new Proxy(t, {}); Object.setPrototypeOf(t, p);\n"
         "Promise.reject(t); Promise.reject('after');"},
        {"Proxy of a Proxy 1,000,000 deep, between two rejections",
         "Promise.reject('before'); var q = {}; for (var i = 0; i < 1000000; ++i) q = new Proxy(q, {});\n"
         "Promise.reject(q); Promise.reject('after');"},
        {"Proxies 28 deep, each the target and handler of the next",
         "var q = {a: 1}; for (var i = 0; i < 28; ++i) q = new Proxy(q, q); Promise.reject(q);"},
};

struct Result
{
    double cpuMs = -1;
    long maxRssKb = 0;
    int errorLines = 0;
};

// Runs PROGRAM SCRIPT with its error output in ERRFILE; the child's own
// resource use, as wait4 reports it.
Result runOnce(const QString &iProgram, const QString &iScript, const QString &iErrFile)
{
    Result result;
    const QByteArray program = QFile::encodeName(iProgram);
    const QByteArray script = QFile::encodeName(iScript);
    const QByteArray errFile = QFile::encodeName(iErrFile);
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int err = open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        if (err < 0 || null < 0)
            _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execl(program.constData(), program.constData(), script.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    rusage usage {};
    int status = 0;
    for (int waited = 0;; waited += 10) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return result;
        if (waited >= 300000)
            kill(pid, SIGKILL);
        usleep(10000);
    }
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                   + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    result.maxRssKb = usage.ru_maxrss;
    QFile err(iErrFile);
    if (err.open(QIODevice::ReadOnly))
        result.errorLines = err.readAll().count("ERROR: ");
    return result;
}

double median(QVector<double> iValues)
{
    std::sort(iValues.begin(), iValues.end());
    return iValues.isEmpty() ? 0 : iValues.at(iValues.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString runner = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VEK_BIN_DIR "/vekjs");
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_vekjsbareengine");
    // No display: the runner makes a QCoreApplication, as for a service task.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        qunsetenv(name);

    QTemporaryDir dir;
    const int count = int(sizeof(kCases) / sizeof(kCases[0]));
    QVector<QString> scripts;
    for (int i = 0; i < count; ++i) {
        scripts << dir.filePath(QStringLiteral("case%1.js").arg(i));
        QFile file(scripts.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(kCases[i].source) < 0) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    const QString errFile = dir.filePath(QStringLiteral("err.txt"));

    QVector<QVector<double>> runnerCpu(count);
    QVector<QVector<double>> bareCpu(count);
    QVector<long> runnerRss(count, 0);
    QVector<long> bareRss(count, 0);
    QVector<int> lines(count, 0);
    for (int r = 0; r < runs; ++r) {
        for (int i = 0; i < count; ++i) {
            const Result own = runOnce(runner, scripts.at(i), errFile);
            const Result floor = runOnce(bare, scripts.at(i), errFile);
            if (own.cpuMs < 0 || floor.cpuMs < 0) {
                fprintf(stderr, "%s: cannot run\n", kCases[i].name);
                return 1;
            }
            runnerCpu[i] << own.cpuMs;
            bareCpu[i] << floor.cpuMs;
            runnerRss[i] = qMax(runnerRss.at(i), own.maxRssKb);
            bareRss[i] = qMax(bareRss.at(i), floor.maxRssKb);
            lines[i] = own.errorLines;
        }
    }

    printf("%-72s %10s %9s %6s %10s %9s\n", "case", "cpu ms", "max MB", "lines", "bare cpu", "bare MB");
    for (int i = 0; i < count; ++i) {
        printf("%-72s %10.1f %9.1f %6d %10.1f %9.1f\n", kCases[i].name, median(runnerCpu.at(i)),
               runnerRss.at(i) / 1024.0, lines.at(i), median(bareCpu.at(i)), bareRss.at(i) / 1024.0);
    }
    printf("(runner %s; medians of %d runs, largest peak memory)\n", qPrintable(runner), runs);
    return 0;
}
