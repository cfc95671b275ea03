/*
 * Runs whole scripts through the runner and checks how they end: exit codes, and the exact ERROR
 * lines written for throws, syntax errors and promise rejections no handler took. Other groups
 * check how reasons of any size or shape are written within fixed bounds, how a promise used as a
 * rejection reason is passed on, that hostile scripts end without a crash, and how
 * __package__.import finds, loads and caches script and plug-in packages. Every test runs its
 * script in a fresh ScriptFixture. rejectionReport and promiseAsReason keep only the error lines
 * starting with "ERROR: " and compare them in order.
 */
#include "vekjsscriptfixture.h"

#include <algorithm>

// Each private slot is one QtTest test, and each X_data slot feeds rows to the slot X.
class tst_VekJsPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runnerExit_data();
    void runnerExit();
    void rejectionReport_data();
    void rejectionReport();
    void promiseAsReason_data();
    void promiseAsReason();
    void hostileScripts_data();
    void hostileScripts();
    void lookup_data();
    void lookup();
    void siteShadowsLib();
    void nativePackagesLoadOnce();
};

void tst_VekJsPackage::runnerExit_data()
{
    QTest::addColumn<QString>("source");
    // false runs the runner on a path to a file that does not exist, so source is ignored.
    QTest::addColumn<bool>("withScript");
    // 0 for success, 1 for a failed script, 2 for a runner that could not start the script.
    QTest::addColumn<int>("exitCode");
    // Text the error output must contain; an empty value matches any output.
    QTest::addColumn<QString>("stderrHas");
    // Text standard output must contain; an empty value matches any output.
    QTest::addColumn<QString>("stdoutHas");

    // An empty script runs and exits 0 with nothing written.
    QTest::newRow("empty script") << "" << true << 0 << ""
                                  << "";
    // The line number is that of the throw, the third line of the script, after the blank line.
    QTest::newRow("top-level throw") << "var a = 1;\n\nthrow new Error('boom');\n"
                                     << true << 1 << "ERROR: Line 3: Error: boom"
                                     << "";
    // A syntax error fails the run with the line where parsing failed.
    QTest::newRow("syntax error") << "var a = ;\n"
                                  << true << 1 << "ERROR: Line 1: SyntaxError"
                                  << "";
    // Any thrown value fails the run, not only an Error; the script stops
    // at the throw.
    const QString after = QStringLiteral("\nvar sys = __package__.import('sys'); sys.stdoutWrite('went on');\n");
    // A non-Error value is written after "Uncaught:" as its text, with no line number, and the
    // code after the throw never runs.
    QTest::newRow("throw text") << "var a = 1;\nthrow 'database not reachable';" + after << true << 1
                                << "ERROR: Uncaught: database not reachable\n"
                                << "";
    // A number is written as its digits.
    QTest::newRow("throw number") << "throw 42;" + after << true << 1 << "ERROR: Uncaught: 42\n"
                                  << "";
    // An object is written as its JSON.
    QTest::newRow("throw object") << "throw {message: 'x'};" + after << true << 1
                                  << "ERROR: Uncaught: {\"message\":\"x\"}\n"
                                  << "";
    // null is written as the word null.
    QTest::newRow("throw null") << "throw null;" + after << true << 1 << "ERROR: Uncaught: null\n"
                                << "";
    // undefined is written as the word undefined, even though it has no JSON form.
    QTest::newRow("throw undefined") << "throw undefined;" + after << true << 1 << "ERROR: Uncaught: undefined\n"
                                     << "";
    // A throw inside a called function is written the same way as one at top level.
    QTest::newRow("throw in a function") << "function f() { throw 'deep'; }\nf();" + after << true << 1
                                         << "ERROR: Uncaught: deep\n"
                                         << "";
    // The line end in the message and the U+2028 separator each become a space, so the error stays
    // on one line.
    QTest::newRow("message of several lines") << "throw new Error('belt 3\\nstopped\\u2028at noon');" + after << true
                                              << 1 << "ERROR: Line 1: Error: belt 3 stopped at noon\n"
                                              << "";
    // Ending on a text value is not a failure: the last expression's value does not decide the
    // exit code.
    QTest::newRow("ends on a text") << "let k = 'done';\nfunction g() {}\nk" << true << 0 << ""
                                    << "";
    // A throw that is caught leaves no error line and exit code 0.
    QTest::newRow("caught text") << "try { throw 'x'; } catch (e) {}\n'x'" << true << 0 << ""
                                 << "";
    // The program runs exactly as written: a script cut short after a
    // statement's head (a partly written file) is a syntax error, not a
    // program completed by text the runner added; it does not run at all.
    const QString before = QStringLiteral("__package__.import('sys').stdoutWrite('went on');\n");
    QTest::newRow("cut short after if") << before + "if (x > 0)" << true << 1 << "ERROR: Line 2: SyntaxError: "
                                        << "";
    QTest::newRow("cut short after else")
            << before + "if (x > 0) x = 1;\nelse" << true << 1 << "ERROR: Line 3: SyntaxError: "
            << "";
    // A while head with no body is cut short the same way as an if head.
    QTest::newRow("cut short after while") << before + "while (n < 1)" << true << 1 << "ERROR: Line 2: SyntaxError: "
                                           << "";
    // No name is the runner's: a script declares what it likes, and what it
    // sets tells the runner nothing.
    const QString out = ScriptFixture::prelude();
    // Declaring __vekjs_program_end__ with let must not stop the script or change its result.
    QTest::newRow("let of a name the runner used")
            << out + "let __vekjs_program_end__ = 1;\nout('ran to its end');" << true << 0 << ""
            << "ran to its end";
    // A const of the same name is equally allowed.
    QTest::newRow("const of a name the runner used")
            << out + "const __vekjs_program_end__ = 'x';\nout('ran to its end');" << true << 0 << ""
            << "ran to its end";
    // Locking the name as a read-only, non-configurable global still lets the script run to its
    // end.
    QTest::newRow("read-only global of a name the runner used")
            << out
                       + "Object.defineProperty(this, '__vekjs_program_end__', {value: 'mine', writable: false,"
                         " configurable: false});\nout('ran to its end');"
            << true << 0 << ""
            << "ran to its end";
    // Giving the same name a value built from the process id must not turn the later throw into a
    // success.
    QTest::newRow("end mark set, then a throw")
            << "var __vekjs_program_end__ = __package__.import('process').pid() + '.1';\nthrow 'after the mark';"
                       + after
            << true << 1 << "ERROR: Uncaught: after the mark\n"
            << "";
    // Promise jobs run once the program has run; a rejection no handler
    // took by then fails the run.
    QTest::newRow("then work done")
            << out
                       + "Promise.resolve(1).then(function (v) { return v + 1; })\n"
                         "    .then(function (v) { out('then ran ' + v); });\nout('program ran');"
            << true << 0 << ""
            << "program ran\nthen ran 2\n";
    // An unhandled Error rejection is written with "Uncaught (in promise):" and the Error's line,
    // and exits 1.
    QTest::newRow("Promise.reject") << out + "\nPromise.reject(new Error('bad'));" << true << 1
                                    << "ERROR: Uncaught (in promise): Line 3: Error: bad\n"
                                    << "";
    // A rejected text is written as it stands, without quotes.
    QTest::newRow("Promise.reject of a text")
            << out + "Promise.reject('no stock');" << true << 1 << "ERROR: Uncaught (in promise): no stock\n"
            << "";
    // A throw in a then handler rejects the promise that then returned; the following then never
    // calls its handler, so "went on" stays absent.
    QTest::newRow("throw in then")
            << out
                       + "Promise.resolve().then(function () {\n    throw {lot: 7};\n}).then(function () {"
                         " out('went on'); });"
            << true << 1 << "ERROR: Uncaught (in promise): {\"lot\":7}\n"
            << "";
    // A rejection counts as handled when a handler is attached before the check, even from a job
    // that runs after the program.
    QTest::newRow("rejection handled later in the same turn")
            << out
                       + "var p = Promise.reject(new Error('late'));\n"
                         "Promise.resolve().then(function () { p.catch(function (e) { out('caught ' + e.message); }); "
                         "});"
            << true << 0 << ""
            << "caught late";
    // A package file follows the same rules: a rejection in it fails the run.
    QTest::newRow("rejection in an imported package")
            << out
                       + "sys.writeFile(__package__.import('process').execFileDir() + '/rejecting.js',"
                         " \"\\nPromise.reject(new Error('in package'));\\n'value'\", 'overwrite', 'UTF-8', false);\n"
                         "out(__package__.import('rejecting'));"
            << true << 1 << "ERROR: Uncaught (in promise): Line 2: Error: in package\n"
            << "value";
    // A file cut inside its last character (bytes of a character the
    // write did not finish) is broken, as the runner and the loader read
    // it; the bytes do not vanish to leave a program that runs.
    QTest::newRow("cut short inside a character")
            << out
                       + "var dir = __package__.import('process').execFileDir();\n"
                         "sys.writeFile(dir + '/cut.js', \"__package__.import('sys').stdoutWrite('went "
                         "on');\\n\\u00e9\","
                         " 'overwrite', 'ISO-8859-1', false);\n"
                         "__package__.import('cut');\nout(sys.exec('"
                       + ScriptFixture::runner() + "', [dir + '/cut.js']));"
            << true << 0 << ""
            << "ERROR: Line 2: SyntaxError";
    // Only a throw fails the run: a script may end on an Error it caught.
    QTest::newRow("ends on an Error it kept")
            << out + "out('ran to its end');\nvar kept;\ntry { throw new Error('handled'); } catch (e) { kept = e; }"
            << true << 0 << ""
            << "ran to its end";
    // A package file's own directive decides its mode, not the importer's.
    QTest::newRow("strict script imports a loose package")
            << "'use strict';\n" + out
                       + "sys.writeFile(__package__.import('process').execFileDir() + '/loose.js',"
                         " \"var o = {n: 1};\\nwith (o) { n = 2; }\\nloose = o.n;\\n'loose ' + loose\", 'overwrite',"
                         " 'UTF-8', false);\nout(__package__.import('loose'));"
            << true << 0 << ""
            << "loose 2";
    // The error line does not depend on what the script did to JSON.
    QTest::newRow("rejection after JSON.stringify is replaced")
            << out + "JSON.stringify = function () { throw new Error('no JSON here'); };\nPromise.reject({lot: 7});"
            << true << 1 << "ERROR: Uncaught (in promise): {\"lot\":7}\n"
            << "";
    // A throw in a function a widget's signal calls writes one error line
    // and fails the run; the form keeps running.
    QTest::newRow("throw in a tui handler")
            << out
                       + "var tui = __package__.import('tui');\nvar button = tui.newPushButton();\n"
                         "button.clicked.connect(function () {\n    throw new Error('in handler');\n});\n"
                         "Promise.resolve().then(function () { button.click(); out('clicked'); tui.exit(); });\n"
                         "tui.exec();\nout('form ran on');"
            << true << 1 << "ERROR: Line 5: Error: in handler\n"
            << "clicked\nform ran on\n";
    // Any other value is written as the program's throw is: an object as JSON.
    QTest::newRow("throw of an object in a tui handler")
            << out
                       + "var tui = __package__.import('tui');\nvar button = tui.newPushButton();\n"
                         "button.clicked.connect(function () {\n    throw {code: 7};\n});\n"
                         "Promise.resolve().then(function () { button.click(); out('clicked'); tui.exit(); });\n"
                         "tui.exec();\nout('form ran on');"
            << true << 1 << "ERROR: Line 5: {\"code\":7}\n"
            << "clicked\nform ran on\n";
    // An array that holds itself in a handler's throw is written with the repeat as [cyclic
    // array], after the line of the throw.
    QTest::newRow("throw of a self-holding array in a tui handler")
            << out
                       + "var tui = __package__.import('tui');\nvar button = tui.newPushButton(), a = [1, 2];\n"
                         "a.push(a); button.clicked.connect(function () {\n    throw a;\n});\n"
                         "Promise.resolve().then(function () { button.click(); out('clicked'); tui.exit(); });\n"
                         "tui.exec();\nout('form ran on');"
            << true << 1 << "ERROR: Line 5: [1,2,[cyclic array]]\n"
            << "clicked\nform ran on\n";
    // The first call of a promise's resolve or reject function wins, on
    // every path: after a resolve with a thenable the promise waits for it,
    // and its reject function, kept and called later or called at once, or
    // a throw in the executor, changes nothing.
    QTest::newRow("time-out guard after a resolve with a promise")
            << out
                       + "var later;\n"
                         "var p = new Promise((resolve, reject) => { resolve(Promise.resolve(42)); later = reject; "
                         "});\n"
                         "p.then(v => out('arrived ' + v));\n"
                         "Promise.resolve().then(() => later(new Error('timeout')));"
            << true << 0 << ""
            << "arrived 42\n";
    // After resolve was called with a thenable, reject('late') is ignored, and the promise takes 7
    // from the thenable.
    QTest::newRow("reject after a resolve with a thenable")
            << out
                       + "new Promise(function (resolve, reject) {\n"
                         "    resolve({then: function (r) { r(7); }}); reject('late');\n"
                         "}).then(function (v) { out('fulfilled ' + v); });"
            << true << 0 << ""
            << "fulfilled 7\n";
    // A throw in the executor after resolve was called with a promise is ignored, and the promise
    // takes 8.
    QTest::newRow("throw after a resolve with a promise")
            << out
                       + "new Promise(function (resolve) { resolve(Promise.resolve(8)); throw new Error('ignored'); "
                         "})\n"
                         "    .then(function (v) { out('fulfilled ' + v); });"
            << true << 0 << ""
            << "fulfilled 8\n";
    // The first resolve tied the promise to the thenable, so the kept resolve called later with
    // 'second' is ignored; the thenable's own later call settles it with 'first'.
    QTest::newRow("kept resolve called after a resolve with a thenable")
            << out
                       + "var again;\n"
                         "new Promise(function (resolve) { again = resolve; resolve({then: function (r) {\n"
                         "    Promise.resolve().then(function () { r('first'); });\n"
                         "}}); }).then(function (v) { out('fulfilled ' + v); });\n"
                         "Promise.resolve().then(function () { again('second'); });"
            << true << 0 << ""
            << "fulfilled first\n";
    // A value that cannot be converted is written as what it is, not as an
    // error of the runner's own.
    QTest::newRow("revoked Proxy as a reason")
            << "var r = Proxy.revocable({}, {});\nr.revoke();\nPromise.reject(r.proxy);" << true << 1
            << "ERROR: Uncaught (in promise): [revoked Proxy]\n"
            << "";
    // A thrown revoked Proxy is written as [revoked Proxy], as the reason above is.
    QTest::newRow("revoked Proxy thrown") << "var r = Proxy.revocable(function () {}, {});\nr.revoke();\nthrow r.proxy;"
                                          << true << 1 << "ERROR: Uncaught: [revoked Proxy]\n"
                                          << "";
    // The Error's toString gives an object, which cannot serve as text, so [object] follows the
    // line of the Error.
    QTest::newRow("Error whose toString gives an object")
            << "var e = new Error('x');\ne.toString = function () { return {}; };\nPromise.reject(e);" << true << 1
            << "ERROR: Uncaught (in promise): Line 1: [object]\n"
            << "";
    // Both toJSON and toString throw, so the value is written as [object] and the run still ends
    // with one error line.
    QTest::newRow("object whose conversions throw")
            << "throw {toJSON: function () { throw 1; }, toString: function () { throw 2; }};" << true << 1
            << "ERROR: Uncaught: [object]\n"
            << "";
    // A Symbol as a reason is written with its description.
    QTest::newRow("Symbol as a reason") << "Promise.reject(Symbol('lot'));" << true << 1
                                        << "ERROR: Uncaught (in promise): Symbol(lot)\n"
                                        << "";
    // A script file that cannot be opened exits 2 and names the file.
    QTest::newRow("missing script") << "" << false << 2 << "ERROR: cannot open script file ["
                                    << "";
}

void tst_VekJsPackage::runnerExit()
{
    QFETCH(QString, source);
    QFETCH(bool, withScript);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(QString, stdoutHas);
    // Widgets on the X display the tests have, not on the offscreen platform;
    // the runner shows no window.
    ScriptFixture fx;
    // Only rows that import tui need a display and the xcb platform.
    if (source.contains(QLatin1String("import('tui')"))) {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no X display: run through scripts/test.sh");
        fx.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    // runRaw passes the path to a file that does not exist as the only argument.
    const ScriptRun r = withScript ? fx.run(source) : fx.runRaw({fx.path("absent.js")});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(stderrHas), r.err.constData());
    // No row may print "went on": every row that has it places it where the run must not get to,
    // or in a script that must not run.
    QVERIFY2(!r.out.contains("went on"), r.out.constData());
    QVERIFY2(QString::fromUtf8(r.out).contains(stdoutHas), r.out.constData());
    // A failed run writes exactly one ERROR line to error output, however it failed.
    if (exitCode == 1)
        QCOMPARE(r.err.count("ERROR: "), 1);
    // The tests run on the offscreen platform: the widget module must load.
    QVERIFY2(!r.err.contains("no widget support"), r.err.constData());

    // Checked on every row: a runner with no arguments exits 2 and prints its usage.
    const ScriptRun noArgs = fx.runRaw({});
    QCOMPARE(noArgs.exitCode, 2);
    QVERIFY(noArgs.err.contains("Usage"));
}

void tst_VekJsPackage::rejectionReport_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errorLines"); // the whole error output
    QTest::addColumn<QString>("stdoutHas");

    // Gives scripts the out function, used by rows that print to standard output.
    const QString out = ScriptFixture::prelude();
    // Writing a reason runs its toJSON. A rejection that toJSON makes is
    // written too, once; what writing that one makes in turn is counted,
    // so the report ends however the script goes on rejecting.
    QTest::newRow("toJSON rejects again in a job it posts")
            << "function reason(n) {\n"
               "    return {toJSON: function () {\n"
               "        Promise.resolve().then(function () { Promise.reject(reason(n + 1)); });\n"
               "        return {n: n};\n"
               "    }};\n"
               "}\nPromise.reject(reason(0));"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): {\"n\":0}", "ERROR: Uncaught (in promise): {\"n\":1}",
                            "ERROR: Uncaught (in promise): writing the reasons above posted 1 job (not run)"}
            << "";
    // Writing reason(0) rejects reason(1) and 0 and returns 'r0'; both are written in turn.
    // Writing reason(1) rejects reason(2) and 1, which are only counted: 2 more, not written.
    QTest::newRow("toJSON rejects again at once")
            << "function reason(n) {\n"
               "    return {toJSON: function () { Promise.reject(reason(n + 1)); Promise.reject(n); return 'r' + n; "
               "}};\n"
               "}\nPromise.reject(reason(0));"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): \"r0\"", "ERROR: Uncaught (in promise): \"r1\"",
                            "ERROR: Uncaught (in promise): 0",
                            "ERROR: Uncaught (in promise): writing the reasons above rejected 2 more promises "
                            "(not written)"}
            << "";
    // All five rejections made while the first reason is written are themselves written, each with
    // the line of the loop that made it.
    QTest::newRow("five rejections made while writing")
            << "Promise.reject({toJSON: function () {\n"
               "    for (var i = 1; i <= 5; ++i) Promise.reject(new Error('made ' + i));\n"
               "    return 'first';\n"
               "}});"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): \"first\"",
                            "ERROR: Uncaught (in promise): Line 2: Error: made 1",
                            "ERROR: Uncaught (in promise): Line 2: Error: made 2",
                            "ERROR: Uncaught (in promise): Line 2: Error: made 3",
                            "ERROR: Uncaught (in promise): Line 2: Error: made 4",
                            "ERROR: Uncaught (in promise): Line 2: Error: made 5"}
            << "";
    // The jobs that writing posts run before what it rejected is written:
    // a handler they attach takes the rejection.
    QTest::newRow("rejection made while writing, handled by a job it posted")
            << out
                       + "Promise.reject({toJSON: function () {\n"
                         "    var late = Promise.reject('late');\n"
                         "    Promise.resolve().then(function () { late.catch(function (e) { out('caught ' + e); }); "
                         "});\n"
                         "    return 'first';\n"
                         "}});"
            << 1 << QStringList {"ERROR: Uncaught (in promise): \"first\""} << "caught late";
    // The first of a thenable's resolve and reject wins; a later call, or
    // a throw, changes nothing.
    const QString inner = out + "var inner = Promise.resolve(5);\n";
    // Appended after each row below: prints how p settled, fulfilled with its value or rejected
    // with its reason.
    const QString settled
            = "\np.then(function (v) { out('fulfilled ' + v); }, function (e) { out('rejected ' + e); });";
    // resolve(inner) ties p to inner, so the throw after it is ignored and p fulfils with 5.
    QTest::newRow("thenable resolves with a promise, then throws")
            << inner
                       + "var p = Promise.resolve({then: function (resolve) { resolve(inner); throw new "
                         "Error('ignored'); }});"
                       + settled
            << 0 << QStringList() << "fulfilled 5";
    // The thenable returned from a then handler resolves with another thenable and then throws;
    // the throw is ignored and p fulfils with 6.
    QTest::newRow("thenable resolves with a thenable, then throws")
            << inner
                       + "var p = Promise.resolve().then(function () {\n"
                         "    return {then: function (resolve) {\n"
                         "        resolve({then: function (r) { r(6); }});\n"
                         "        throw 'ignored';\n"
                         "    }};\n"
                         "});"
                       + settled
            << 0 << QStringList() << "fulfilled 6";
    // resolve came first, so both the reject and the throw after it are ignored.
    QTest::newRow("thenable resolves, then rejects and throws")
            << inner
                       + "var p = Promise.resolve({then: function (resolve, reject) {\n"
                         "    resolve(inner); reject('later'); throw 'ignored';\n"
                         "}});"
                       + settled
            << 0 << QStringList() << "fulfilled 5";
    // reject came first, so the resolve and the throw after it are ignored and p is rejected with
    // 'first'.
    QTest::newRow("thenable rejects, then resolves and throws")
            << inner
                       + "var p = Promise.resolve({then: function (resolve, reject) {\n"
                         "    reject('first'); resolve(inner); throw 'ignored';\n"
                         "}});"
                       + settled
            << 0 << QStringList() << "rejected first";
    // The throw comes before any resolve call and rejects p; the kept resolve called later from a
    // job is ignored.
    QTest::newRow("thenable resolves later, after throwing")
            << inner
                       + "var later;\n"
                         "var p = Promise.resolve({then: function (resolve) { later = resolve; throw 'thrown'; }});"
                       + settled + "\nPromise.resolve().then(function () { later(inner); });"
            << 0 << QStringList() << "rejected thrown";
    // What writing a reason posts runs within a budget: a job that posts
    // the next ends there, counted; so do the rejections they made.
    QTest::newRow("toJSON starts an endless chain of jobs")
            << "function next() { Promise.resolve().then(next); }\n"
               "Promise.reject({toJSON: function () { next(); return 'r'; }});"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): \"r\"",
                            "ERROR: Uncaught (in promise): writing the reasons above posted 1 job (not run)"}
            << "";
    // Writing 'r' posts next, and the budgeted jobs each reject n++ and post the next one. The
    // expected report writes reasons 0 to 99, counts the other 900 of 1,000, and counts the one
    // job still waiting as not run.
    QStringList chainLines {"ERROR: Uncaught (in promise): \"r\""};
    for (int i = 0; i < 100; ++i)
        chainLines << QStringLiteral("ERROR: Uncaught (in promise): %1").arg(i);
    chainLines << "ERROR: Uncaught (in promise): 900 more promises were rejected with no handler (not written)"
               << "ERROR: Uncaught (in promise): writing the reasons above posted 1 job (not run)";
    QTest::newRow("toJSON starts an endless chain of rejecting jobs")
            << "var n = 0;\nfunction next() { Promise.reject(n++); Promise.resolve().then(next); }\n"
               "Promise.reject({toJSON: function () { Promise.resolve().then(next); return 'r'; }});"
            << 1 << chainLines << "";
    // The getter of the Error's name starts the chain while the Error is being written; its text
    // still shows, after the Error's line.
    QTest::newRow("Error whose name getter starts an endless chain of jobs")
            << "function next() { Promise.resolve().then(next); }\nvar e = new Error('m');\n"
               "Object.defineProperty(e, 'name', {get: function () { next(); return 'E'; }});\nPromise.reject(e);"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): Line 2: E: m",
                            "ERROR: Uncaught (in promise): writing the reasons above posted 1 job (not run)"}
            << "";
    // The first rejections of a report are written, the rest counted; one
    // handled later is not counted.
    QStringList manyLines;
    // The first 100 rejections of a report are written with their numbers 0 to 99.
    for (int i = 0; i < 100; ++i)
        manyLines << QStringLiteral("ERROR: Uncaught (in promise): %1").arg(i);
    // Of 1,000 unhandled rejections, 100 are written and the other 900 are counted in a single
    // line.
    QTest::newRow("1,000 unhandled rejections")
            << "for (var i = 0; i < 1000; ++i) Promise.reject(i);" << 1
            << (QStringList(manyLines)
                << "ERROR: Uncaught (in promise): 900 more promises were rejected with no handler (not written)")
            << "";
    // The 997 handled by a later job drop out; the three left are numbers 997 to 999, past the
    // first 100 made, so they are counted and none is written.
    QTest::newRow("1,000 rejections, all but three handled later")
            << "var all = [];\nfor (var i = 0; i < 1000; ++i) all.push(Promise.reject(i));\n"
               "Promise.resolve().then(function () {\n"
               "    all.forEach(function (p, i) { if (i < 997) p.catch(function () {}); });\n"
               "});"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): 3 more promises were rejected with no handler (not "
                            "written)"}
            << "";
    // A value's text is cut at a fixed size and depth, and costs what it
    // writes: the run ends at once, however large or deep the value.
    QString nulls = QStringLiteral("[null");
    // Builds "[null,null,..." past 2,000 characters; the expected text is its first 2,000
    // characters followed by "...".
    while (nulls.size() <= 2000)
        nulls += QStringLiteral(",null");
    const QString cutNulls = nulls.left(2000) + QStringLiteral("...");
    QString deepText;
    // Twenty levels of {"a": then {...} and twenty closing braces: the text of a value cut after
    // twenty levels of depth.
    for (int i = 0; i < 20; ++i)
        deepText += QStringLiteral("{\"a\":");
    deepText += QStringLiteral("{...}") + QString(20, QLatin1Char('}'));
    // Builds an object nested 100,000 levels deep through the member a.
    const QString deep = QStringLiteral("var o = {};\nfor (var i = 0; i < 100000; ++i) o = {a: o};\n");
    // An array of length 2^32-1 with no elements is written as nulls and cut at 2,000 characters
    // without visiting every index.
    QTest::newRow("sparse array of length 2^32-1 as a reason")
            << "var a = [];\na.length = 4294967295;\nPromise.reject(a);" << 1
            << QStringList {"ERROR: Uncaught (in promise): " + cutNulls} << "";
    QTest::newRow("sparse array of length 2^32-1 thrown") << "var a = [];\na.length = 4294967295;\nthrow a;" << 1
                                                          << QStringList {"ERROR: Uncaught: " + cutNulls} << "";
    // Five million holes are written as nulls and cut in the same way.
    QTest::newRow("Array(5e6) as a reason")
            << "Promise.reject(Array(5e6));" << 1 << QStringList {"ERROR: Uncaught (in promise): " + cutNulls} << "";
    QTest::newRow("object 100,000 deep as a reason")
            << deep + "Promise.reject(o);" << 1 << QStringList {"ERROR: Uncaught (in promise): " + deepText} << "";
    QTest::newRow("object 100,000 deep thrown")
            << deep + "throw o;" << 1 << QStringList {"ERROR: Uncaught: " + deepText} << "";
    // A text is cut after 2,000 characters and marked with "...".
    QTest::newRow("text of a million characters")
            << "Promise.reject('x'.repeat(1000000));" << 1
            << QStringList {"ERROR: Uncaught (in promise): " + QString(2000, QLatin1Char('x')) + "..."} << "";
    // A throw ends the program and its jobs, but every rejection left
    // unhandled is written, those made while the thrown value is written
    // too; the throw's line comes last.
    QTest::newRow("rejection made while writing a thrown value")
            << "throw {toJSON: function () { Promise.reject('made while writing'); return 'thrown'; }};" << 1
            << QStringList {"ERROR: Uncaught (in promise): made while writing", "ERROR: Uncaught: \"thrown\""} << "";
    // The rejection made before the throw is written first; the job posted before the throw never
    // runs, so its 'never' appears nowhere.
    QTest::newRow("rejection left before a throw")
            << "Promise.reject(new Error('left'));\nPromise.resolve().then(function () { throw 'never'; });\n"
               "throw 'stop';"
            << 1 << QStringList {"ERROR: Uncaught (in promise): Line 1: Error: left", "ERROR: Uncaught: stop"} << "";
    // A thenable whose then throws rejects the outer promise with the thrown value.
    QTest::newRow("thenable throws before settling, unhandled")
            << "Promise.resolve({then: function () { throw {code: 7}; }});" << 1
            << QStringList {"ERROR: Uncaught (in promise): {\"code\":7}"} << "";
    // A value that holds itself is written up to the repeat, and the repeat
    // as what it is; Qt's String() of such an array recurses for ever. The
    // rejections around it are written too, and the run ends at once.
    struct Cyclic
    {
        // Row name pasted into the three rows made for each shape.
        const char *name;
        // Script lines that define a.
        QString source; // defines a
        // Expected written form of a; a repeat is marked [cyclic array] or [cyclic object] by the
        // kind of value repeated.
        QString text;
    };
    // In the tree, every link back to a parent is a repeat, so each one is marked instead of being
    // written again; in the last shape a member pointing at its own object becomes [cyclic
    // object].
    const QVector<Cyclic> cyclic {
            {"self-holding array", QStringLiteral("var a = [1, 2];\na.push(a);\n"),
             QStringLiteral("[1,2,[cyclic array]]")},
            {"tree of arrays with a parent link",
             QStringLiteral("function node(name, parent) {\n"
                            "    var n = [name, parent];\n"
                            "    if (parent) parent.push(n);\n"
                            "    return n;\n"
                            "}\n"
                            "var a = node('root', null);\nnode('b', node('a', a));\nnode('c', a);\n"),
             QStringLiteral("[\"root\",null,[\"a\",[cyclic array],[\"b\",[cyclic array]]],[\"c\",[cyclic array]]]")},
            {"object holding a self-holding array",
             QStringLiteral("var t = [1, 2];\nt.push(t);\nvar a = {lot: 7, trays: t};\na.self = a;\n"),
             QStringLiteral("{\"lot\":7,\"trays\":[1,2,[cyclic array]],\"self\":[cyclic object]}")},
    };
    const QString before = QStringLiteral("ERROR: Uncaught (in promise): before");
    const QString after = QStringLiteral("ERROR: Uncaught (in promise): after");
    // Each shape is checked three ways: as a reason, thrown in a job, which rejects that job's
    // promise, and thrown at top level, where the throw's line comes last.
    for (const Cyclic &c : cyclic) {
        QTest::addRow("%s as a reason", c.name)
                << "Promise.reject('before');\n" + c.source + "Promise.reject(a);\nPromise.reject('after');" << 1
                << QStringList {before, "ERROR: Uncaught (in promise): " + c.text, after} << "";
        QTest::addRow("%s thrown in a job", c.name)
                << "Promise.reject('before');\n" + c.source
                           + "Promise.resolve().then(function () { throw a; });\n"
                             "Promise.resolve().then(function () { Promise.reject('after'); });"
                << 1 << QStringList {before, "ERROR: Uncaught (in promise): " + c.text, after} << "";
        // Both rejections are made before the throw, so both are written ahead of the throw's
        // line.
        QTest::addRow("%s thrown", c.name)
                << "Promise.reject('before');\nPromise.reject('after');\n" + c.source + "throw a;" << 1
                << QStringList {before, after, "ERROR: Uncaught: " + c.text} << "";
    }
    // Where a value is written as its text, not as JSON, the engine's own
    // conversions of what it holds are done by the writer, bounded, with
    // the same marks; what a script runs meanwhile ends too.
    const QString selfHolding = QStringLiteral("var a = [1, 2];\na.push(a);\n");
    // An Error's message is converted to text, joining the array with commas, so the repeat
    // appears as [cyclic array] inside the list.
    QTest::newRow("Error with a self-holding array as its message")
            << "Promise.reject('before');\n" + selfHolding
                       + "var e = new Error('x');\ne.message = a;\nPromise.reject(e);\nPromise.reject('after');"
            << 1 << QStringList {before, "ERROR: Uncaught (in promise): Line 4: Error: 1,2,[cyclic array]", after}
            << "";
    // The TypeError inside its own message is a repeat and shows as [cyclic object].
    QTest::newRow("Error with itself as its message, thrown")
            << "Promise.reject('before');\nvar e = new TypeError('x');\ne.message = [e, 'again'];\nthrow e;" << 1
            << QStringList {before, "ERROR: Line 2: TypeError: [cyclic object],again"} << "";
    // toJSON gives undefined, so the array is written as text, with the repeat marked.
    QTest::newRow("self-holding array whose toJSON gives nothing")
            << selfHolding + "a.toJSON = function () {};\nthrow a;" << 1
            << QStringList {"ERROR: Uncaught: 1,2,[cyclic array]"} << "";
    // Inside toJSON the engine's own join and String turn the repeated array into empty text, so
    // the reason written is "1-2-|1,2,".
    QTest::newRow("toJSON that joins a self-holding array")
            << selfHolding + "Promise.reject({toJSON: function () { return a.join('-') + '|' + String([a]); }});" << 1
            << QStringList {"ERROR: Uncaught (in promise): \"1-2-|1,2,\""} << "";
    // With trim as its toString, converting the Error leads back to itself; the writer writes
    // [object] after the Error's line and still writes 'after'.
    QTest::newRow("Error whose toString calls itself natively")
            << "var e = new Error('x');\ne.toString = String.prototype.trim;\nPromise.reject(e);\n"
               "Promise.reject('after');"
            << 1 << QStringList {"ERROR: Uncaught (in promise): Line 1: [object]", after} << "";
    // Members that write nothing count as well: an object with many of
    // them, held many times over, is cut instead of walked each time.
    // So do the members a walk passes over without writing them: those
    // not enumerable, symbols, the holes deleted elements leave.
    const QString heldOften = QStringLiteral("var all = [];\nfor (var j = 0; j < 1000; ++j) all.push(y);\n"
                                             "Promise.reject(all);");
    const struct
    {
        const char *name;
        // Statement run 110,000 times with i as the counter, giving y members the walk passes over
        // without writing them.
        const char *members;
        // Expected start of the cut text; the deleted elements leave y written as {}, and the cut
        // follows it.
        const char *text;
    } passedOver[] = {
            {"members that write nothing", "y['k' + i] = undefined;", "[{..."},
            {"members that are not enumerable", "Object.defineProperty(y, 'k' + i, {value: i});", "[{..."},
            {"symbol-keyed members", "y[Symbol()] = i;", "[{..."},
            {"deleted elements", "y[i] = i;\nfor (var i = 0; i < 110000; ++i) delete y[i];", "[{}..."},
    };
    // One row per kind of member, each with y held 1,000 times in one array.
    for (const auto &c : passedOver) {
        QTest::addRow("object with 110,000 %s, held 1,000 times", c.name)
                << "var y = {};\nfor (var i = 0; i < 110000; ++i) " + QString::fromLatin1(c.members) + "\n" + heldOften
                << 1 << QStringList {"ERROR: Uncaught (in promise): " + QString::fromLatin1(c.text)} << "";
    }
    // The text of an Error is worked out only as far as it shows, and
    // within the same count: Errors whose name and message are each the
    // one below would double the work at every level.
    QTest::newRow("Errors 16 deep whose name and message are the one below, all empty, held 2,000 times")
            << "Promise.reject('before');\nvar e = new Error('');\ne.name = '';\n"
               "for (var k = 0; k < 16; ++k) { var n = new Error(''); n.name = e; n.message = e; e = n; }\n"
               "var m = [];\nfor (var i = 0; i < 2000; ++i) m.push(e);\n"
               "var r = new Error('x');\nr.message = m;\nPromise.reject(r);\nPromise.reject('after');"
            << 1 << QStringList {before, "ERROR: Uncaught (in promise): Line 7: Error: ...", after} << "";
    // Builds the repeated "{...}: " text, to be cut at 2,000 characters.
    QString doubled;
    while (doubled.size() < 2000)
        doubled += QStringLiteral("{...}: ");
    // Each Error's name and message are the Error below, so its full text would grow twofold at
    // each of the 30 levels; every one of the 100 rejections is cut at 2,000 characters instead.
    QTest::newRow("Errors 30 deep whose name and message are the one below, rejected 100 times")
            << "var e = new Error('leaf');\n"
               "for (var k = 0; k < 30; ++k) { var n = new Error(''); n.name = e; n.message = e; e = n; }\n"
               "for (var i = 0; i < 100; ++i) Promise.reject(e);"
            << 1
            << QStringList(QVector<QString>(100, "ERROR: Uncaught (in promise): Line 2: " + doubled.left(2000) + "...")
                                   .toList())
            << "";
    // A lookup the engine would never end (a prototype chain that returns
    // to itself through a Proxy, Proxies nested past any stack) is not
    // made: the value is written as what it is.
    const QString cycle = QStringLiteral("var t = {};\nvar p = new Proxy(t, {});\nObject.setPrototypeOf(t, p);\n");
    // Following the prototype chain of t would lead back to t through the Proxy p, so t is written
    // as [object] and the rejections around it are still written.
    QTest::newRow("object whose prototype chain returns to itself through a Proxy, as a reason")
            << "Promise.reject('before');\n" + cycle + "Promise.reject(t);\nPromise.reject('after');" << 1
            << QStringList {before, "ERROR: Uncaught (in promise): [object]", after} << "";
    // Thrown instead of rejected, t is written the same way.
    QTest::newRow("object whose prototype chain returns to itself through a Proxy, thrown")
            << "Promise.reject('before');\n" + cycle + "throw t;" << 1
            << QStringList {before, "ERROR: Uncaught: [object]"} << "";
    const struct
    {
        // Row name, after which the loop adds its own words.
        const char *name;
        const char *source; // rejects with it
        const char *text;
    } endless[] = {
            {"that object held among other values", "Promise.reject([1, t, {a: 2, b: p}]);",
             "[1,[object],{\"a\":2,\"b\":[object]}]"},
            {"that object in an Error's message", "var e = new Error('x');\ne.message = [1, t];\nPromise.reject(e);",
             "Line 5: Error: 1,[object]"},
            {"Error whose prototype chain returns to itself through a Proxy",
             "var e = new TypeError('x');\nObject.setPrototypeOf(e, p);\nPromise.reject(e);", "Line 5: [object]"},
            {"prototype chain that returns to itself through a Proxy with has and getPrototypeOf traps",
             "var u = {};\nvar traps = {has: function () { return true; }};\n"
             "traps.getPrototypeOf = function () { return null; };\n"
             "Object.setPrototypeOf(u, new Proxy(u, traps));\nPromise.reject({u: u, v: 1});",
             "{\"u\":[object],\"v\":1}"},
            {"Proxy whose handler's prototype chain returns to it",
             "var h = {};\nvar q = new Proxy({}, h);\nObject.setPrototypeOf(h, q);\n"
             "Promise.reject(q);",
             "[object]"},
            {"a Proxy of a Proxy 100,000 deep",
             "var q = {};\nfor (var i = 0; i < 100000; ++i) q = new Proxy(q, {});\nPromise.reject(q);", "[object]"},
            {"a Proxy 900 deep",
             "var q = {a: 1};\nfor (var i = 0; i < 900; ++i) q = new Proxy(q, {});\nPromise.reject(q);", "{\"a\":1}"},
            // The engine's walk doubles at every level: cut at once.
            {"Proxies 500 deep, each the target and handler of the next",
             "var q = {a: 1};\nfor (var i = 0; i < 500; ++i) q = new Proxy(q, q);\nPromise.reject(q);", "..."},
            // What the trap gives, the engine reads itself: the walk
            // fails, as on a trap that throws, and the text is written.
            {"Proxy whose ownKeys trap gives a list with that prototype chain",
             "var keys = [, 'a'];\nObject.setPrototypeOf(keys, p);\n"
             "Promise.reject(new Proxy({a: 1}, {ownKeys: function () { return keys; }}));",
             "[object ProxyObject]"},
            {"getters that are a Proxy of a function 100,000 deep",
             "var f = function () { return 1; };\nfor (var i = 0; i < 100000; ++i) f = new Proxy(f, {});\n"
             "var o = {a: 1};\nObject.defineProperty(o, 'b', {get: f, enumerable: true});\n"
             "var w = {};\nObject.defineProperty(w, 'toJSON', {get: f});\n"
             "Promise.reject([o, w, {toJSON: f}]);",
             "[{\"a\":1,\"b\":[object]},[object],[object]]"},
    };
    // Every source runs after cycle, so t and p exist, and each reason is placed between two plain
    // rejections that must also be written.
    for (const auto &c : endless) {
        QTest::addRow("%s, between two rejections", c.name)
                << "Promise.reject('before');\n" + cycle + QString::fromLatin1(c.source) + "\nPromise.reject('after');"
                << 1 << QStringList {before, "ERROR: Uncaught (in promise): " + QString::fromLatin1(c.text), after}
                << "";
    }
    // A Proxy of an array that holds itself is an array that holds itself.
    QTest::newRow("Proxy of a self-holding array")
            << "var a = [1, 2];\nvar p = new Proxy(a, {});\na.push(p);\nPromise.reject(p);\n"
               "var e = new Error('x');\ne.message = p;\nPromise.reject(e);"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): {\"0\":1,\"1\":2,\"2\":[cyclic array]}",
                            "ERROR: Uncaught (in promise): Line 5: Error: 1,2,[cyclic array]"}
            << "";
    // A native conversion met again for the same value through the
    // program's script is what the program meant, however deep: a Date
    // whose toString compares the Date (its Symbol.toPrimitive once more),
    // a toISOString that calls toJSON, a toString that converts the Date
    // again 60 levels deep.
    QTest::newRow("conversions that meet themselves again and end")
            << "var deadline = new Date(1000);\nvar d = new Date(0);\n"
               "d.toString = function () { return this < deadline ? 'on time' : 'late'; };\n"
               "var e = new Error('x');\ne.message = d;\nPromise.reject(e);\n"
               "var c = new Date(0), inner = false;\n"
               "c.toISOString = function () {\n"
               "    if (inner)\n        return 'X';\n"
               "    inner = true;\n    try { return 'outer:' + this.toJSON(); } finally { inner = false; }\n"
               "};\nPromise.reject(c);\n"
               "var n = 0, deep = new Date(0);\n"
               "deep.toString = function () { return ++n < 60 ? String(this) : 'deep ' + n; };\n"
               "var f = new Error('y');\nf.message = deep;\nPromise.reject(f);"
            << 1
            << QStringList {"ERROR: Uncaught (in promise): Line 4: Error: on time",
                            "ERROR: Uncaught (in promise): \"outer:X\"",
                            "ERROR: Uncaught (in promise): Line 17: Error: deep 60"}
            << "";
}

void tst_VekJsPackage::rejectionReport()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errorLines);
    QFETCH(QString, stdoutHas);
    ScriptFixture fx;
    // The source runs as it stands, with no prelude added.
    const ScriptRun r = fx.run(source);
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    // Lines are split on line ends and empty lines dropped before filtering.
    QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // Qt's own notes on the environment are not the script's.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &iLine) { return !iLine.startsWith(QLatin1String("ERROR: ")); }),
                lines.end());
    // The order of error lines counts, as well as their text.
    QCOMPARE(lines, errorLines);
    QVERIFY2(QString::fromUtf8(r.out).contains(stdoutHas), r.out.constData());
}

void tst_VekJsPackage::promiseAsReason_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("outLines");   // the whole standard output
    QTest::addColumn<QStringList>("errorLines"); // the whole error output
    // 0 when every rejection found a handler, 1 otherwise.
    QTest::addColumn<int>("exitCode");

    // A promise rejected with a promise is rejected at once, with that very
    // object as its reason: seen(p) tells whether a handler got p itself.
    const QString out = ScriptFixture::prelude()
                        + "function seen(p) {\n"
                          "    return function (e) { out('rejected ' + (e === p) + ' ' + (e instanceof Promise)); };\n"
                          "}\n"
                          "function ok(v) { out('fulfilled ' + v); }\n";
    // What seen(p) prints when the handler got p itself and p is a Promise.
    const QStringList seenIt {"rejected true true"};
    // Empty list, for rows with no expected output or no expected error lines.
    const QStringList none;
    // A promise has no members JSON can write, so a promise left as a reason is written as {}.
    const QString uncaughtPromise = QStringLiteral("ERROR: Uncaught (in promise): {}");

    // The ways a promise comes to be rejected, each with a fulfilled, a
    // pending and a rejected promise, and with itself.
    const struct
    {
        const char *name;
        const char *rejectWith; // rejects "o" with "p"
    } ways[] = {
            {"the executor's reject", "var o = new Promise(function (resolve, reject) { reject(p); });"},
            {"a reject kept and called later",
             "var later;\nvar o = new Promise(function (resolve, reject) { later = reject; });\nlater(p);"},
            {"Promise.reject", "var o = Promise.reject(p);"},
            {"a throw in the executor", "var o = new Promise(function () { throw p; });"},
            {"a throw in a then handler", "var o = Promise.resolve().then(function () { throw p; });"},
            {"a throw in a catch handler", "var o = Promise.reject(0).catch(function () { throw p; });"},
            {"a thenable whose then throws", "var o = Promise.resolve({then: function () { throw p; }});"},
            {"a thenable whose then rejects", "var o = Promise.resolve({then: function (res, rej) { rej(p); }});"},
    };
    const struct
    {
        const char *name;
        // Statements that define p in the given state.
        const char *make;
    } reasons[] = {
            {"fulfilled", "var p = Promise.resolve(1);\n"},
            {"pending", "var p = new Promise(function () {});\n"},
            {"rejected and handled", "var p = Promise.reject(2);\np.catch(function () {});\n"},
    };
    // Eight ways times three states, each as a caught and an unhandled row: 48 rows in all.
    for (const auto &way : ways) {
        for (const auto &reason : reasons) {
            const QString rejecting = QString::fromLatin1(reason.make) + QString::fromLatin1(way.rejectWith);
            // With a handler, it must receive p itself; nothing is logged and the run exits 0.
            QTest::addRow("%s with a %s promise, caught", way.name, reason.name)
                    << out + rejecting + "\no.then(ok, seen(p));" << seenIt << none << 0;
            // Without one, the single error line is the promise written as {} and the run exits 1.
            QTest::addRow("%s with a %s promise, unhandled", way.name, reason.name)
                    << out + rejecting << none << QStringList {uncaughtPromise} << 1;
        }
    }
    // The reject is called from a job because o is not yet assigned while the executor runs.
    QTest::newRow("the executor's reject with the promise itself")
            << out
                       + "var o = new Promise(function (resolve, reject) { Promise.resolve().then(function () { "
                         "reject(o); "
                         "}); });\no.then(ok, seen(o));"
            << seenIt << none << 0;
    // Rejected with itself and left alone, o is written as {}.
    QTest::newRow("a promise rejected with itself, unhandled")
            << "var later;\nvar o = new Promise(function (resolve, reject) { later = reject; });\nlater(o);" << none
            << QStringList {uncaughtPromise} << 1;

    // The reason passes on as any other: through a then() without a reject
    // handler, to Promise.all and Promise.race, to a handler attached later.
    const QString fulfilled = out + "var p = Promise.resolve(1);\n";
    // A then with only a fulfil handler passes the reason on to the next then unchanged.
    QTest::newRow("then() without a reject handler passes it on")
            << fulfilled + "Promise.reject(p).then(ok).then(ok, seen(p));" << seenIt << none << 0;
    // The promise that then returns holds the reason too, and with no handler it is reported.
    QTest::newRow("then() without a reject handler, unhandled")
            << fulfilled + "Promise.reject(p).then(ok);" << none << QStringList {uncaughtPromise} << 1;
    // Promise.all rejects with the reason of the member that rejected, here p itself.
    QTest::newRow("Promise.all") << fulfilled
                                            + "Promise.all([Promise.resolve(3), Promise.reject(p)]).then(ok, seen(p));"
                                 << seenIt << none << 0;
    // Promise.race takes the first to settle; the other never settles.
    QTest::newRow("Promise.race")
            << fulfilled
                       + "Promise.race([Promise.reject(p), new Promise(function () {})]).then(ok, "
                         "seen(p));"
            << seenIt << none << 0;
    // A handler attached by a job that runs after the program still takes the rejection.
    QTest::newRow("handler attached in a later job")
            << fulfilled + "var o = Promise.reject(p);\nPromise.resolve().then(function () { o.catch(seen(p)); });"
            << seenIt << none << 0;
    // Waiting handlers run in the order they were attached, in the order of
    // the jobs around the rejection.
    QTest::newRow("waiting handlers and the jobs around them")
            << fulfilled
                       + "var later;\nvar o = new Promise(function (resolve, reject) { later = reject; });\n"
                         "o.catch(function (e) { out('first ' + (e === p)); });\n"
                         "o.then(ok, function (e) { out('second ' + (e === p)); });\n"
                         "Promise.resolve().then(function () { out('posted before'); });\n"
                         "later(p);\n"
                         "Promise.resolve().then(function () { out('posted after'); });"
            << QStringList {"posted before", "first true", "second true", "posted after"} << none << 0;
    // The first call rejects with p; the resolve, the second reject and the throw are ignored.
    QTest::newRow("the first call wins")
            << fulfilled
                       + "var o = new Promise(function (resolve, reject) { reject(p); resolve(2); reject(3); throw 4; "
                         "});\no.then(ok, seen(p));"
            << seenIt << none << 0;
    // The promise given as the reason is neither followed nor handled: a
    // rejected one no handler takes is told once, before the promise
    // rejected with it.
    QTest::newRow("rejected promise otherwise unhandled, outer caught")
            << out + "var p = Promise.reject('inner');\nPromise.reject(p).catch(seen(p));" << seenIt
            << QStringList {"ERROR: Uncaught (in promise): inner"} << 1;
    // The inner promise is rejected before the outer, so its line comes between 'before' and the
    // {} of the outer.
    QTest::newRow("rejected promise otherwise unhandled, outer unhandled")
            << "Promise.reject('before');\nPromise.reject(Promise.reject('inner'));\nPromise.reject('after');" << none
            << QStringList {"ERROR: Uncaught (in promise): before", "ERROR: Uncaught (in promise): inner",
                            uncaughtPromise, "ERROR: Uncaught (in promise): after"}
            << 1;
    // The outer's handler attaches a catch to the inner promise in time, so neither rejection is
    // reported.
    QTest::newRow("rejected promise handled by the outer's handler")
            << out
                       + "Promise.reject(Promise.reject('inner')).catch(function (e) {\n"
                         "    e.catch(function (v) { out('then ' + v); });\n"
                         "});"
            << QStringList {"then inner"} << none << 0;
    // o keeps p as its reason even after p fulfils, and the handler can still follow p to 5.
    QTest::newRow("pending promise fulfilled after the rejection")
            << out
                       + "var settle;\nvar p = new Promise(function (resolve) { settle = resolve; });\n"
                         "var o = Promise.reject(p);\nsettle(5);\n"
                         "o.then(ok, function (e) { out((e === p) + ' ' + (e instanceof Promise)); e.then(ok); });"
            << QStringList {"true true", "fulfilled 5"} << none << 0;
    // What is not a promise was never followed, and a resolve still adopts.
    QTest::newRow("thenable that is not a promise")
            << out
                       + "var t = {then: function () { out('then called'); }};\nPromise.reject(t).catch(function (e) { "
                         "out(e === t); });"
            << QStringList {"true"} << none << 0;
    // A Proxy of a promise is kept as given, so the reason is the Proxy.
    QTest::newRow("Proxy of a promise")
            << fulfilled + "var x = new Proxy(p, {});\nPromise.reject(x).catch(function (e) { out(e === x); });"
            << QStringList {"true"} << none << 0;
    // Unlike reject, resolve adopts the promise given to it; the adoption takes extra jobs, so the
    // other chain's 'fulfilled 4' prints first.
    QTest::newRow("resolve with a rejected promise adopts it")
            << out
                       + "new Promise(function (resolve) { resolve(Promise.reject('adopted')); }).then(ok, function "
                         "(e) { "
                         "out('rejected ' + e); });\nPromise.resolve(Promise.resolve(4)).then(ok);"
            << QStringList {"fulfilled 4", "rejected adopted"} << none << 0;
    // A subclass's reject returns an instance of the subclass with p as its reason, and a subclass
    // instance passed to Promise.reject is kept as it is.
    QTest::newRow("promise of a subclass")
            << out
                       + "class Lot extends Promise {}\nvar p = Lot.resolve(1);\nvar o = Lot.reject(p);\n"
                         "out(o instanceof Lot);\no.catch(seen(p));\nPromise.reject(new Lot(function () {})).then(ok, "
                         "function (e) { out(e instanceof Lot); });"
            << QStringList {"true", "rejected true true", "true"} << none << 0;
}

void tst_VekJsPackage::promiseAsReason()
{
    QFETCH(QString, source);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errorLines);
    QFETCH(int, exitCode);
    ScriptFixture fx;
    const ScriptRun r = fx.run(source);
    QVERIFY2(!r.crashed, r.err.constData());
    // Only lines starting with "ERROR: " are kept, so notes the process prints on its own do not
    // affect the comparison.
    QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &iLine) { return !iLine.startsWith(QLatin1String("ERROR: ")); }),
                lines.end());
    QCOMPARE(lines, errorLines);
    // Standard output must match line for line, with nothing extra.
    QCOMPARE(r.outLines(), outLines);
    QCOMPARE(r.exitCode, exitCode);
}

void tst_VekJsPackage::hostileScripts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    // 200,001 nested arrays write as 200,001 opening and 200,001 closing brackets: 400,002
    // characters.
    QTest::newRow("200,000-deep JSON.stringify")
            << "var a = []; for (var i = 0; i < 200000; ++i) a = [a];\n"
               "if (JSON.stringify(a).length !== 400002) throw new Error('wrong text');\n"
            << 0 << "";
    // Doubling s without end must stop with a script error and exit 1.
    QTest::newRow("string past a gigabyte") << "var s = 'x'; while (true) s += s;\n" << 1 << "ERROR: ";
}

// Scripts that exhaust the stack or the memory end with a script error or
// succeed, never with a crash. Slow on a loaded machine: a generous bound.
void tst_VekJsPackage::hostileScripts()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer makes every native frame several times larger and
    // keeps its own stack bounds, so the nesting the runner's stack holds in
    // a normal build is not what it holds here.
    if (source.contains(QLatin1String("200000")))
        QSKIP("stack depth differs under AddressSanitizer");
#endif
    ScriptFixture fx;
    // 240000 is the generous time bound the run is given here.
    const ScriptRun r = fx.run(source, QStringList(), QByteArray(), QString(), 240000);
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(stderrHas), r.err.constData());
}

void tst_VekJsPackage::lookup_data()
{
    QTest::addColumn<QVariantMap>("files");    // relative path -> content
    QTest::addColumn<QVariantMap>("links");    // relative path -> link target ($PLUGINS: test plug-ins)
    QTest::addColumn<QString>("script");       // $DIR: the temporary folder
    QTest::addColumn<QStringList>("expected"); // standard output lines

    // $DIR is replaced in lookup with the fixture's folder, so every row searches its own lib
    // folder.
    const QString libPaths = "__package__.setLibraryPaths(['$DIR/lib']);";
    // foo.js in the working folder is found before lib/foo/foo.js.
    QTest::newRow("working folder before library paths")
            << QVariantMap {{"foo.js", "'local'"}, {"lib/foo/foo.js", "'lib'"}} << QVariantMap()
            << libPaths + "out(__package__.import('foo'));" << QStringList {"local"};
    // When the working-folder file throws, its error is printed and the library copy is used
    // instead.
    QTest::newRow("failing working-folder file gives way")
            << QVariantMap {{"foo.js", "\nthrow new Error('x');"}, {"lib/foo/foo.js", "'lib'"}} << QVariantMap()
            << libPaths + "out(__package__.import('foo'));" << QStringList {"ERROR: Line 2: Error: x", "lib"};
    // A thrown text gives way to the library copy the same way.
    QTest::newRow("working-folder file throwing a text gives way")
            << QVariantMap {{"foo.js", "'never';\nthrow 'no database';"}, {"lib/foo/foo.js", "'lib'"}} << QVariantMap()
            << libPaths + "out(__package__.import('foo'));" << QStringList {"ERROR: Uncaught: no database", "lib"};
    // A package that throws has no value: import prints the throw and a not-found error, and
    // returns undefined.
    QTest::newRow("package throwing a value is not found")
            << QVariantMap {{"lib/foo/foo.js", "throw 7;"}} << QVariantMap()
            << libPaths + "out(String(__package__.import('foo')));"
            << QStringList {"ERROR: Uncaught: 7", "ERROR: cannot found package foo.", "undefined"};
    // Folder and file names are matched without regard to case.
    QTest::newRow("folder and file in any case")
            << QVariantMap {{"lib/Alpha/ALPHA.js", "({v: 'alpha'})"}} << QVariantMap()
            << libPaths + "out(__package__.import('aLpHa').v);" << QStringList {"alpha"};
    // The plug-in's folder and file name are matched without regard to case as well; the link
    // points at a test plug-in.
    QTest::newRow("plug-in folder and file in any case")
            << QVariantMap() << QVariantMap {{"lib/COUNTER/COUNTERplugin.so", "$PLUGINS/counter/counterplugin.so"}}
            << libPaths + "out(__package__.import('Counter').initCount());" << QStringList {"1"};
    // Paths are trimmed and the last given goes first, so b is searched first and wins.
    QTest::newRow("last added path is searched first")
            << QVariantMap {{"a/foo/foo.js", "'a'"}, {"b/foo/foo.js", "'b'"}} << QVariantMap()
            << "__package__.setLibraryPaths(['$DIR/a', ' $DIR/b ']); out(__package__.libraryPaths());"
               "out(__package__.import('foo'));"
            << QStringList {"[\"$DIR/b\",\"$DIR/a\"]", "b"};
    // A single text is taken as one path, a number or plain object adds nothing, and an array adds
    // its texts in front.
    QTest::newRow("addLibraryPath ignores other types")
            << QVariantMap() << QVariantMap()
            << "__package__.setLibraryPaths('$DIR/x'); __package__.addLibraryPath(5);"
               "__package__.addLibraryPath({a: 1}); __package__.addLibraryPath(['$DIR/y']);"
               "out(__package__.libraryPaths());"
            << QStringList {"[\"$DIR/y\",\"$DIR/x\"]"};
    // A sparse array claiming length 2^31-1 is read only up to index 4095, with a warning; element
    // 4096 is left out. The list comes back in reverse order, so p[0] is the last path taken.
    QTest::newRow("addLibraryPath reads a claimed length only so far")
            << QVariantMap() << QVariantMap()
            << "var a = []; a[0] = '$DIR/first'; a[4095] = '$DIR/last'; a[4096] = '$DIR/left out';"
               "a.length = 2147483647; __package__.setLibraryPaths(a); var p = __package__.libraryPaths();"
               "out([p.length, p[0], p[4095]]);"
            << QStringList {"WARNING: only the first 4096 of 2147483647 library paths are taken.",
                            "[4096,\"$DIR/last\",\"$DIR/first\"]"};
    // A script file beside a plug-in of the same name is used instead of the plug-in.
    QTest::newRow("script beside plug-in wins")
            << QVariantMap {{"lib/counter/counter.js", "'script'"}}
            << QVariantMap {{"lib/counter/counterplugin.so", "$PLUGINS/counter/counterplugin.so"}}
            << libPaths + "out(__package__.import('counter'));" << QStringList {"script"};
    // When that script throws, its error is printed and the plug-in is loaded instead.
    QTest::newRow("failing script beside plug-in gives the plug-in")
            << QVariantMap {{"lib/counter/counter.js", "throw new Error('bad');"}}
            << QVariantMap {{"lib/counter/counterplugin.so", "$PLUGINS/counter/counterplugin.so"}}
            << libPaths + "out(__package__.import('counter').initCount());"
            << QStringList {"ERROR: Line 1: Error: bad", "1"};
    // bad is given last and so searched first; its plug-in fails to load, and the script in next
    // is used.
    QTest::newRow("plug-in without the interface, next path taken")
            << QVariantMap {{"next/nointerface/nointerface.js", "'next'"}}
            << QVariantMap {{"bad/nointerface/nointerfaceplugin.so", "$PLUGINS/nointerface/nointerfaceplugin.so"}}
            << "__package__.setLibraryPaths(['$DIR/next', '$DIR/bad']); out(__package__.import('nointerface'));"
            << QStringList {"ERROR: load plugin $DIR/bad/nointerface/nointerfaceplugin.so failed!", "next"};
    // With no other candidate, the failed plug-in leaves the package not found, and import returns
    // undefined.
    QTest::newRow("plug-in without the interface alone")
            << QVariantMap()
            << QVariantMap {{"lib/nointerface/nointerfaceplugin.so", "$PLUGINS/nointerface/nointerfaceplugin.so"}}
            << libPaths + "out(String(__package__.import('nointerface')));"
            << QStringList {"ERROR: load plugin $DIR/lib/nointerface/nointerfaceplugin.so failed!",
                            "ERROR: cannot found package nointerface.", "undefined"};
    // The error names the package with its spaces, as passed in.
    QTest::newRow("missing package keeps the name as passed")
            << QVariantMap() << QVariantMap() << "out(String(__package__.import(' no such ')));"
            << QStringList {"ERROR: cannot found package  no such .", "undefined"};
    // A file ending in a function declaration yields undefined, and that undefined is still
    // cached, so the second import does not run the file again and loads stays 1.
    QTest::newRow("function declaration imports as cached undefined")
            << QVariantMap {{"lib/fn/fn.js", "var loads = (typeof loads === 'undefined') ? 1 : loads + 1;\n"
                                             "function f() {}\n"}}
            << QVariantMap()
            << libPaths
                       + "out(String(__package__.import('fn'))); out(String(__package__.import('FN')));"
                         "out(loads);"
            << QStringList {"undefined", "undefined", "1"};
    // The cached object is returned again, so a change made to it shows through a later import
    // spelled with other spacing and case.
    QTest::newRow("first value is cached")
            << QVariantMap {{"lib/obj/obj.js", "({n: 1})"}} << QVariantMap()
            << libPaths
                       + "var a = __package__.import('obj'); a.n = 2;"
                         "out(__package__.import(' OBJ ') === a); out(__package__.import('obj').n);"
            << QStringList {"true", "2"};
    // A package may import another package; the inner one is found on the same library paths.
    QTest::newRow("packages import packages")
            << QVariantMap {{"lib/outer/outer.js", "__package__.import('inner').v + 1"},
                            {"lib/inner/inner.js", "({v: 41})"}}
            << QVariantMap() << libPaths + "out(__package__.import('outer'));" << QStringList {"42"};
    // The engine object stays alive after the script drops it and collects.
    QTest::newRow("engine stays with the host")
            << QVariantMap() << QVariantMap()
            << "var e = __package__.jsEngine(); out(typeof e); e = null; gc(); out(typeof __package__.jsEngine());"
            << QStringList {"object", "object"};
}

void tst_VekJsPackage::lookup()
{
    QFETCH(QVariantMap, files);
    QFETCH(QVariantMap, links);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    ScriptFixture fx;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        fx.write(it.key(), it.value().toString().toUtf8());
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        fx.link(it.key(), it.value().toString().replace("$PLUGINS", VEK_TEST_PLUGIN_DIR));

    // $DIR in the script becomes the fixture's folder before the run.
    const ScriptRun r = fx.run(ScriptFixture::prelude() + QString(script).replace("$DIR", fx.path()));
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // Expected lines get the same replacement, so paths printed by the script can be compared.
    QCOMPARE(r.outLines(), expected.replaceInStrings("$DIR", fx.path()));
}

void tst_VekJsPackage::siteShadowsLib()
{
    // A copy of the runner in a folder of its own: its default library paths
    // are that folder's vekjssite and vekjslib.
    ScriptFixture fx;
    const QString bin = fx.path("bin");
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::copy(ScriptFixture::runner(), bin + "/vekjs"));
    // The copy's vekjslib gets the built sys package as a link.
    fx.link("bin/vekjslib/sys", VEK_BIN_DIR "/vekjslib/sys");
    fx.write("bin/vekjslib/pkg/pkg.js", "'lib'");
    // The same package name under vekjssite, to show which of the two default paths wins.
    fx.write("bin/vekjssite/pkg/pkg.js", "'site'");
    fx.write("bin/vekjslib/onlylib/onlylib.js", "'lib only'");

    // The fourth argument runs the copied runner instead of the built one.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                                       + "out(__package__.libraryPaths()); out(__package__.import('pkg'));"
                                         "out(__package__.import('onlylib'));",
                               {}, {}, bin + "/vekjs");
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    // vekjssite comes first in the path list, so pkg resolves to the site copy, while onlylib,
    // found only in vekjslib, still loads.
    QCOMPARE(r.outLines(), (QStringList {QString("[\"%1/vekjssite\",\"%1/vekjslib\"]").arg(bin), "site", "lib only"}));
}

void tst_VekJsPackage::nativePackagesLoadOnce()
{
    ScriptFixture fx;
    // sys is the same object whatever the case or spacing of its name. counter, imported twice
    // from the test plug-in folder, must report one initialization and that it was given the
    // engine.
    const ScriptRun r = fx.run(ScriptFixture::prelude()
                               + "out([sys === __package__.import(' sys '), sys === __package__.import('SYS')]);"
                                 "__package__.addLibraryPath('" VEK_TEST_PLUGIN_DIR "');"
                                 "var c = __package__.import('counter'); __package__.import('COUNTER');"
                                 "out([c.initCount(), c.engineWasSet()]);");
    QVERIFY2(!r.crashed && r.exitCode == 0, r.err.constData());
    QCOMPARE(r.outLines(), (QStringList {"[true,true]", "[1,true]"}));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_VekJsPackage)
#include "tst_vekjspackage.moc"
