// In-process: what a host sees when it creates engines itself.
#include "vekjsengine.h"

#include <QtTest>

// A host object whose signal has two parameters, as a job's end often has.
class HostJob : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void finished(int iCode, const QString &iText);
};

class tst_VekJsEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pluginRootOutlivesEngines();
    void workingDirAndExtensions();
    void promiseJobsAndRejections();
    void promiseReasonsInTheEventLoop();
    void promiseFunctionsTakeTheFirstArgument_data();
    void promiseFunctionsTakeTheFirstArgument();
    void reportEndsInTheEventLoop();
    void reportEndsWhenTheReceiverRejects_data();
    void reportEndsWhenTheReceiverRejects();
    void writingJobsEndInTheEventLoop();
    void rejectionsAfterAThrow();
    void signalHandlerThrows();
};

void tst_VekJsEngine::pluginRootOutlivesEngines()
{
    // The root object is process-wide: each engine that imports it sets
    // itself as the plug-in's engine and runs initPlugin again, and no
    // engine takes it along when it goes.
    const QString setup = QStringLiteral("__package__.setLibraryPaths('" VEK_TEST_PLUGIN_DIR "');"
                                         "var c = __package__.import('counter');");
    auto *first = new VekJsEngine;
    QCOMPARE(first->evaluate(setup + "c.initCount()").toInt(), 1);
    QCOMPARE(first->evaluate("c === __package__.import('COUNTER')").toBool(), true);
    first->collectGarbage();
    delete first;

    VekJsEngine second;
    QCOMPARE(second.evaluate(setup + "c.initCount()").toInt(), 2);
    QCOMPARE(second.evaluate("c.engineWasSet()").toBool(), true);
    QCOMPARE(second.evaluate("__package__.jsEngine() !== null").toBool(), true);
}

void tst_VekJsEngine::workingDirAndExtensions()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("local.js"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("({v: qsTr('text')})");
    file.close();

    VekJsEngine engine;
    engine.setWorkingDir(dir.path());
    const QJSValue v = engine.evaluate("typeof console.log + ',' + typeof gc + ',' +"
                                       "__package__.import('local').v");
    QCOMPARE(v.toString(), QStringLiteral("function,function,text"));
}

void tst_VekJsEngine::promiseJobsAndRejections()
{
    // A host without an event loop runs the jobs when the program has run;
    // one with a loop gets them run and the rejections reported by it.
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this,
            [&rejections](const QString &iText) { rejections << iText; });
    bool thrown = true;
    engine.evaluateProgram(QStringLiteral("var done = [];\n"
                                          "Promise.resolve(1).then(function (v) { done.push(v); });\n"
                                          "var late = Promise.reject(new Error('late'));\n"
                                          "Promise.resolve().then(function () { late.catch(function () {}); });\n"
                                          "Promise.reject({code: 7});\n"
                                          "Promise.resolve().then(function () { throw new Error('in then'); });"),
                           QStringLiteral("jobs.js"), &thrown);
    QVERIFY(!thrown);
    QCOMPARE(engine.evaluate(QStringLiteral("done.length")).toInt(), 0);
    QVERIFY(rejections.isEmpty());
    engine.runPendingJobs();
    QCOMPARE(engine.evaluate(QStringLiteral("done.join()")).toString(), QStringLiteral("1"));
    QCOMPARE(rejections, (QStringList {QStringLiteral("Uncaught (in promise): {\"code\":7}"),
                                       QStringLiteral("Uncaught (in promise): Line 6: Error: in then")}));

    rejections.clear();
    engine.evaluateProgram(QStringLiteral("Promise.resolve().then(function () { done.push(2); })"
                                          "    .then(function () { return Promise.reject('in the loop'); });"),
                           QStringLiteral("loop.js"), &thrown);
    QTRY_COMPARE(rejections, QStringList {QStringLiteral("Uncaught (in promise): in the loop")});
    QCOMPARE(engine.evaluate(QStringLiteral("done.join()")).toString(), QStringLiteral("1,2"));

    // The program's text is its own: no name is added, a thrown value is
    // told from a completion value.
    engine.evaluateProgram(QStringLiteral("const __vekjs_program_end__ = 1; 'end'"), QStringLiteral("names.js"),
                           &thrown);
    QVERIFY(!thrown);
    const QJSValue value = engine.evaluateProgram(QStringLiteral("throw 'end'"), QStringLiteral("throw.js"), &thrown);
    QVERIFY(thrown);
    QCOMPARE(value.toString(), QStringLiteral("end"));
}

void tst_VekJsEngine::promiseReasonsInTheEventLoop()
{
    // A promise rejected with a promise has its handlers run and is
    // reported by the host's event loop as any rejection; many of them
    // leave the reports after them as they were.
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this,
            [&rejections](const QString &iText) { rejections << iText; });
    bool thrown = true;
    engine.evaluateProgram(QStringLiteral("var p = Promise.resolve(1), got = 0, all = [];\n"
                                          "for (var i = 0; i < 10000; ++i) all.push(Promise.reject(p));\n"
                                          "Promise.reject(p).catch(function (e) { got += e === p ? 1 : 100; });"),
                           QStringLiteral("many.js"), &thrown);
    QVERIFY(!thrown);
    QStringList expected = QVector<QString>(100, QStringLiteral("Uncaught (in promise): {}")).toList();
    expected << QStringLiteral("Uncaught (in promise): 9900 more promises were rejected with no handler (not written)");
    // Bounded for a loaded host; the state is what is waited on.
    QTRY_COMPARE_WITH_TIMEOUT(rejections, expected, 60000);
    QCOMPARE(engine.evaluate(QStringLiteral("got")).toInt(), 1);

    // Handlers taken late for those counted are no concern of the next
    // report, which tells its own.
    rejections.clear();
    engine.evaluateProgram(
            QStringLiteral("all.forEach(function (o) { o.catch(function (e) { got += e === p ? 1 : 100; }); });\n"
                           "Promise.reject('a');\nvar later;\n"
                           "var o = new Promise(function (resolve, reject) { later = reject; });\n"
                           "o.catch(function (e) { got += e === p ? 1 : 100; });\nlater(p);\n"
                           "Promise.reject(Promise.reject('b'));"),
            QStringLiteral("after.js"), &thrown);
    QVERIFY(!thrown);
    QTRY_COMPARE_WITH_TIMEOUT(
            rejections,
            (QStringList {QStringLiteral("Uncaught (in promise): a"), QStringLiteral("Uncaught (in promise): b"),
                          QStringLiteral("Uncaught (in promise): {}")}),
            60000);
    QCOMPARE(engine.evaluate(QStringLiteral("got")).toInt(), 10002);
}

void tst_VekJsEngine::promiseFunctionsTakeTheFirstArgument_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("outcome"); // what the handlers of "o" saw
    QTest::addColumn<QStringList>("rejections");

    // A promise settled twice runs its handlers twice: both are told.
    const QString before = QStringLiteral("var outcome = 'pending'; function seen(t) {"
                                          " outcome = outcome === 'pending' ? t : outcome + ', then ' + t; }\n");
    const QString handlers = QStringLiteral("\no.then(function (v) { seen('fulfilled ' + v); },\n"
                                            "       function (e) { seen('rejected ' + e); });");
    const QStringList none;

    // Where a script gets a promise's resolve and reject functions, and how
    // it calls them: "%1" is the call.
    const struct
    {
        const char *name;
        const char *make;
    } paths[] = {
            {"the executor's", "var o = new Promise(function (resolve, reject) { %1; });"},
            {"a subclass's executor's",
             "class Lot extends Promise {}\nvar o = new Lot(function (resolve, reject) { %1; });"},
            {"a thenable's then's", "var o = Promise.resolve({then: function (resolve, reject) { %1; }});"},
    };
    const struct
    {
        const char *call;
        const char *outcome;
    } calls[] = {
            {"resolve()", "fulfilled undefined"},
            {"resolve(5)", "fulfilled 5"},
            {"resolve(5, 'extra')", "fulfilled 5"},
            {"resolve(5, 'extra', 'more')", "fulfilled 5"},
            {"reject()", "rejected undefined"},
            {"reject(5)", "rejected 5"},
            {"reject(5, 'extra')", "rejected 5"},
            {"reject(5, 'extra', 'more')", "rejected 5"},
            {"[7].forEach(resolve)", "fulfilled 7"},
            {"[7].forEach(reject)", "rejected 7"},
            // The test emits finished(3, "done").
            {"host.finished.connect(resolve)", "fulfilled 3"},
            {"host.finished.connect(reject)", "rejected 3"},
            // A hole is undefined, not the engine's own empty value.
            {"resolve.apply(null, [,])", "fulfilled undefined"},
            {"resolve.apply(null, [, 'extra'])", "fulfilled undefined"},
            {"reject.apply(null, [,])", "rejected undefined"},
            {"reject.apply(null, [, 'extra'])", "rejected undefined"},
            // The pair is resolved before the value's "then" is read: what
            // a getter there calls of it is ignored, and its throw rejects.
            {"resolve({get then() { reject(1); throw 2; }}, 'extra')", "rejected 2"},
            {"[{get then() { reject(1); throw 2; }}].forEach(resolve)", "rejected 2"},
            {"resolve({get then() { reject(1); return null; }})", "fulfilled [object Object]"},
            {"resolve({get then() { reject(1); resolve(2); return function (r) { r('inner'); }; }})",
             "fulfilled inner"},
    };
    for (const auto &path : paths) {
        for (const auto &call : calls) {
            QTest::addRow("%s %s", path.name, call.call)
                    << before + QString::fromLatin1(path.make).arg(QLatin1String(call.call)) + handlers
                    << QString::fromLatin1(call.outcome) << none;
        }
    }

    // The first argument is taken as one alone would be: a promise or a
    // thenable given to resolve is adopted, a promise given to reject is the
    // reason; the first call still wins.
    const QString executor = before + "var o = new Promise(function (resolve, reject) { %1; });";
    QTest::newRow("resolve with a promise and more")
            << executor.arg("resolve(Promise.resolve(4), 'extra')") + handlers << "fulfilled 4" << none;
    QTest::newRow("resolve with a thenable and more")
            << executor.arg("resolve({then: function (r) { r(4, 'extra'); }}, 'extra')") + handlers << "fulfilled 4"
            << none;
    QTest::newRow("reject with a promise and more")
            << executor.arg("reject(Promise.resolve(4), 'extra')")
                       + "\no.catch(function (e) { outcome = 'rejected ' + (e instanceof Promise); });"
            << "rejected true" << none;
    QTest::newRow("the first call wins") << executor.arg("resolve(1, 'a'); reject(2, 'b'); resolve(3, 'c')") + handlers
                                         << "fulfilled 1" << none;
    QTest::newRow("unhandled reject of an Error and more")
            << executor.arg("reject(new Error('lost text'), 'extra')") << "pending"
            << QStringList {QStringLiteral("Uncaught (in promise): Line 2: Error: lost text")};
    QTest::newRow("unhandled throw of then's getter after a reject")
            << executor.arg("resolve({get then() { reject(1); throw 2; }})") << "pending"
            << QStringList {QStringLiteral("Uncaught (in promise): 2")};
    QTest::newRow("reject in then's getter, not told")
            << executor.arg("resolve({get then() { reject(new Error('never')); return null; }})") << "pending" << none;
    // Another promise resolved from the getter: the first pair stays spent.
    QTest::newRow("reject in then's getter of a promise resolved in then's getter")
            << executor.arg("resolve({get then() {\n"
                            "    new Promise(function (r) { r({get then() { reject(1); return null; }}); });\n"
                            "    throw 2;\n"
                            "}})")
                       + handlers
            << "rejected 2" << none;
}

void tst_VekJsEngine::promiseFunctionsTakeTheFirstArgument()
{
    // The language takes a resolve or reject function's first argument and
    // ignores the rest, wherever the script got the function.
    QFETCH(QString, source);
    QFETCH(QString, outcome);
    QFETCH(QStringList, rejections);
    // With a parent, the engine does not take it over.
    QObject owner;
    HostJob host(&owner);
    VekJsEngine engine;
    engine.globalObject().setProperty(QStringLiteral("host"), engine.newQObject(&host));
    QStringList told;
    connect(&engine, &VekJsEngine::unhandledRejection, this, [&told](const QString &iText) { told << iText; });
    bool thrown = true;
    engine.evaluateProgram(source, QStringLiteral("args.js"), &thrown);
    QVERIFY(!thrown);
    // Connected by the executor or by a job: emitted once both have run.
    engine.runPendingJobs();
    Q_EMIT host.finished(3, QStringLiteral("done"));
    engine.runPendingJobs();
    QCOMPARE(engine.evaluate(QStringLiteral("outcome")).toString(), outcome);
    QCOMPARE(told, rejections);
}

void tst_VekJsEngine::reportEndsInTheEventLoop()
{
    // A reason whose toJSON rejects again from a job ends the report when
    // an event loop runs the jobs, as it does when the host runs them.
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this,
            [&rejections](const QString &iText) { rejections << iText; });
    bool thrown = true;
    engine.evaluateProgram(
            QStringLiteral("function reason(n) {\n"
                           "    return {toJSON: function () {\n"
                           "        Promise.resolve().then(function () { Promise.reject(reason(n + 1)); });\n"
                           "        return {n: n};\n"
                           "    }};\n"
                           "}\nPromise.reject(reason(0));"),
            QStringLiteral("again.js"), &thrown);
    QVERIFY(!thrown);
    const QStringList expected {
            QStringLiteral("Uncaught (in promise): {\"n\":0}"), QStringLiteral("Uncaught (in promise): {\"n\":1}"),
            QStringLiteral("Uncaught (in promise): writing the reasons above posted 1 job (not run)")};
    QTRY_COMPARE(rejections, expected);
    engine.runPendingJobs();
    QCOMPARE(rejections, expected);

    // The program's own rejections after that are told as before.
    rejections.clear();
    engine.evaluateProgram(QStringLiteral("Promise.resolve().then(function () { throw 'after'; });"),
                           QStringLiteral("after.js"), &thrown);
    QTRY_COMPARE(rejections, QStringList {QStringLiteral("Uncaught (in promise): after")});
}

void tst_VekJsEngine::reportEndsWhenTheReceiverRejects_data()
{
    QTest::addColumn<bool>("eventLoop");
    QTest::newRow("host runs the jobs") << false;
    QTest::newRow("event loop runs the jobs") << true;
}

void tst_VekJsEngine::reportEndsWhenTheReceiverRejects()
{
    // A host whose receiver runs script, which rejects and posts a job each
    // time it is told: what it makes while the refused count is told is not
    // counted again, or the count would be told for ever.
    QFETCH(bool, eventLoop);
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this, [&](const QString &iText) {
        rejections << iText;
        // Bounded here, so that a report that does not end fails the test
        // instead of running it for ever.
        if (rejections.size() < 20)
            engine.evaluate(QStringLiteral("Promise.reject('told ' + (++told));\n"
                                           "Promise.resolve().then(function () { ++ran; });"));
    });
    bool thrown = true;
    engine.evaluateProgram(QStringLiteral("var told = 0, ran = 0;\nPromise.reject('program');"),
                           QStringLiteral("receiver.js"), &thrown);
    QVERIFY(!thrown);
    const QStringList expected {QStringLiteral("Uncaught (in promise): program"),
                                QStringLiteral("Uncaught (in promise): told 1"),
                                QStringLiteral("Uncaught (in promise): writing the reasons above rejected 1 more "
                                               "promise (not written) and posted 1 job (not run)")};
    if (eventLoop) {
        QTRY_COMPARE(rejections, expected);
        // Nothing more comes once the loop has run what is posted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    engine.runPendingJobs();
    QCOMPARE(rejections, expected);
    // The job the receiver posted while the first line was told ran; those
    // of the later lines did not.
    QCOMPARE(engine.evaluate(QStringLiteral("told + ',' + ran")).toString(), QStringLiteral("3,1"));
}

void tst_VekJsEngine::writingJobsEndInTheEventLoop()
{
    // A reason whose toJSON starts a job that posts the next: the event
    // loop runs what writing posts within a budget, and the rest is
    // counted, so the report ends as it does when the host runs the jobs.
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this,
            [&rejections](const QString &iText) { rejections << iText; });
    bool thrown = true;
    engine.evaluateProgram(QStringLiteral("var ran = 0;\n"
                                          "function next() { ++ran; Promise.resolve().then(next); }\n"
                                          "Promise.reject({toJSON: function () { next(); return 'r'; }});"),
                           QStringLiteral("chain.js"), &thrown);
    QVERIFY(!thrown);
    const QStringList expected {
            QStringLiteral("Uncaught (in promise): \"r\""),
            QStringLiteral("Uncaught (in promise): writing the reasons above posted 1 job (not run)")};
    QTRY_COMPARE(rejections, expected);
    QCOMPARE(engine.evaluate(QStringLiteral("ran")).toInt(), 1001);

    // The budget is the next report's again.
    rejections.clear();
    engine.evaluateProgram(QStringLiteral("ran = 0;\nPromise.reject({toJSON: function () { next(); return 's'; }});"),
                           QStringLiteral("again.js"), &thrown);
    QTRY_COMPARE(rejections.size(), 2);
    QCOMPARE(rejections.first(), QStringLiteral("Uncaught (in promise): \"s\""));
    QCOMPARE(engine.evaluate(QStringLiteral("ran")).toInt(), 1001);
}

void tst_VekJsEngine::rejectionsAfterAThrow()
{
    // A host whose program threw runs no job, but is told of the
    // rejections left unhandled, those made while writing the thrown value
    // too; the jobs that writing posted are counted, not run.
    VekJsEngine engine;
    QStringList rejections;
    connect(&engine, &VekJsEngine::unhandledRejection, this,
            [&rejections](const QString &iText) { rejections << iText; });
    bool thrown = false;
    const QJSValue value
            = engine.evaluateProgram(QStringLiteral("var ran = false;\nPromise.reject('left');\n"
                                                    "throw {toJSON: function () {\n"
                                                    "    Promise.reject('while writing');\n"
                                                    "    Promise.resolve().then(function () { ran = true; });\n"
                                                    "    return 'thrown';\n"
                                                    "}};"),
                                     QStringLiteral("throw.js"), &thrown);
    QVERIFY(thrown);
    QCOMPARE(engine.thrownText(value), QStringLiteral("Uncaught: \"thrown\""));
    QVERIFY(rejections.isEmpty());
    engine.reportUnhandledRejections();
    QCOMPARE(rejections, (QStringList {QStringLiteral("Uncaught (in promise): left"),
                                       QStringLiteral("Uncaught (in promise): while writing"),
                                       QStringLiteral("Uncaught (in promise): writing the reasons above posted 1 job "
                                                      "(not run)")}));
    QCOMPARE(engine.evaluate(QStringLiteral("ran")).toBool(), false);
}

void tst_VekJsEngine::signalHandlerThrows()
{
    // A handler's throw is written as Qt writes it, with the value's text
    // as a program's throw gets it; the connection is Qt's own otherwise.
    // With a parent, the engine does not take it over.
    QObject owner;
    QObject sender(&owner);
    auto *engine = new VekJsEngine;
    engine->globalObject().setProperty(QStringLiteral("sender"), engine->newQObject(&sender));
    bool thrown = true;
    engine->evaluateProgram(
            QStringLiteral("var seen = [];\n"
                           "sender.objectNameChanged.connect(function (n) {\n"
                           "    throw {name: n};\n"
                           "});\n"
                           "var depth = 0;\n"
                           "function again(n) {\n"
                           "    if (++depth === 1) { try { again(n); } catch (e) { seen.push('caught ' + e); } }\n"
                           "    else throw 'own call';\n"
                           "}\n"
                           "sender.objectNameChanged.connect(again);\n"
                           "var owner = {tag: 'owner'};\n"
                           "sender.objectNameChanged.connect(owner, function (n) { seen.push(this.tag + ' ' + n); "
                           "});\n"
                           "function dropped() { seen.push('dropped ran'); }\n"
                           "sender.objectNameChanged.connect(dropped);\n"
                           "sender.objectNameChanged.disconnect(dropped);\n"
                           "sender.objectNameChanged.connect(function () { throw new Error('plain'); });"),
            QStringLiteral("/handlers.js"), &thrown);
    QVERIFY(!thrown);
    QTest::ignoreMessage(QtWarningMsg, "file:///handlers.js:3: {\"name\":\"belt\"}");
    QTest::ignoreMessage(QtWarningMsg, "file:///handlers.js:16: Error: plain");
    sender.setObjectName(QStringLiteral("belt"));
    QCOMPARE(engine->evaluate(QStringLiteral("seen.join()")).toString(), QStringLiteral("caught own call,owner belt"));

    // The connections outlive the engine: a signal then does nothing.
    delete engine;
    sender.setObjectName(QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(tst_VekJsEngine)
#include "tst_vekjsengine.moc"
