#include "vekservicefixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace VekServiceFixture;

// The real service restarted around the time of a daily task, on the wall
// clock: a stop held past the time by a run, a stop in the middle of a
// tick that hands out many runs, a slow start, kill -9 before and after the
// time, and the clock set back over it. Every time fires once, never twice,
// and never not at all without an error line that names it.
class tst_VekPdtServerRestart : public QObject
{
    Q_OBJECT

private:
    // Perl that leaves OUT/<what>-<pid>, then runs iThen.
    static QString markPerl(const QString &iOut, const QString &iWhat, const QString &iThen = QString())
    {
        return QStringLiteral("open(my $o, '>', '%1/%2-' . $$) or die; close $o;\n%3").arg(iOut, iWhat, iThen);
    }

    static int dailyRuns(const Plant &iPlant) { return filesIn(iPlant.out, QStringLiteral("daily-*")).size(); }

    // A whole second iSecs from now.
    static QDateTime wholeSecondIn(int iSecs)
    {
        const QDateTime now = QDateTime::currentDateTime();
        return now.addMSecs(-now.time().msec()).addSecs(iSecs);
    }

    static void waitUntil(const QDateTime &iMoment)
    {
        const qint64 ms = QDateTime::currentDateTime().msecsTo(iMoment);
        if (ms > 0)
            QTest::qWait(int(ms));
    }

    // A plant whose task 1 runs daily at iDue and leaves OUT/daily-<pid>;
    // on SQLite, or on PostgreSQL when iPostgres.
    static bool makeDailyPlant(Plant &ioPlant, const QString &iConnection, const QDateTime &iDue, QString *oWhy,
                               bool iPostgres = false)
    {
        return (iPostgres ? makePostgresPlant(ioPlant, iConnection, oWhy) : makePlant(ioPlant, iConnection, oWhy))
               && addScript(ioPlant, 1, QStringLiteral("daily.pl"), QStringLiteral("PERL"),
                            markPerl(ioPlant.out, QStringLiteral("daily")), oWhy)
               && addTask(ioPlant, 1, QStringLiteral("daily.pl"), QStringLiteral("crontab"),
                          QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                  .arg(iDue.toString(QStringLiteral("HH:mm:ss"))),
                          QString(), oWhy)
               && writeConfig(ioPlant.root, ioPlant.params, QStringLiteral("svc"), 1);
    }

    // A plant whose tasks 1 to iTasks run daily at iDue, each leaving
    // OUT/d<task>-<pid>.
    static bool makeBatchPlant(Plant &ioPlant, const QString &iConnection, const QDateTime &iDue, int iTasks,
                               QString *oWhy)
    {
        if (!makePlant(ioPlant, iConnection, oWhy))
            return false;
        for (int task = 1; task <= iTasks; ++task) {
            const QString name = QStringLiteral("d%1.pl").arg(task);
            if (!addScript(ioPlant, task, name, QStringLiteral("PERL"),
                           markPerl(ioPlant.out, QStringLiteral("d%1").arg(task)), oWhy)
                || !addTask(ioPlant, task, name, QStringLiteral("crontab"),
                            QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                    .arg(iDue.toString(QStringLiteral("HH:mm:ss"))),
                            QString(), oWhy))
                return false;
        }
        return writeConfig(ioPlant.root, ioPlant.params, QStringLiteral("svc"), 1);
    }

    // The tasks from iFirst to iLast that an error line of iLog names as not
    // run for their calendar time.
    static QList<int> lostTasks(const QByteArray &iLog, int iFirst, int iLast)
    {
        QSet<int> named;
        const QRegularExpression lost(QStringLiteral(
                R"(\btask (\d+) (?:may not run|did not run|does not run for its calendar time|not started))"));
        for (const QByteArray &line : iLog.split('\n')) {
            if (!line.contains("[ERROR]"))
                continue;
            const QRegularExpressionMatch match = lost.match(QString::fromUtf8(line));
            if (match.hasMatch())
                named.insert(match.captured(1).toInt());
        }
        QList<int> tasks;
        for (int task = iFirst; task <= iLast; ++task) {
            if (named.contains(task))
                tasks << task;
        }
        return tasks;
    }

    // Starts the service again on the plant of a stopped one and waits
    // until each of the tasks iFirst to iLast ran or is named lost; then,
    // once nothing more comes, each ran exactly once, or not at all and is
    // named.
    static void expectEachOnceAfterARestart(Plant &ioPlant, int iFirst, int iLast)
    {
        const auto runsOf
                = [&ioPlant](int iTask) { return filesIn(ioPlant.out, QStringLiteral("d%1-*").arg(iTask)).size(); };
        const auto accountedFor = [&]() {
            const QList<int> lost = lostTasks(logText(ioPlant.root), iFirst, iLast);
            for (int task = iFirst; task <= iLast; ++task) {
                if (runsOf(task) == 0 && !lost.contains(task))
                    return false;
            }
            return true;
        };
        QProcess second;
        startServer(second, ioPlant.root);
        QVERIFY(second.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!accountedFor() && waited.elapsed() < 40000)
            QTest::qWait(200);
        QTest::qWait(3000);
        QVERIFY(stopServer(second));
        const QList<int> lost = lostTasks(logText(ioPlant.root), iFirst, iLast);
        QStringList wrong;
        for (int task = iFirst; task <= iLast; ++task) {
            const int runs = runsOf(task);
            if (runs > 1 || (runs == 0 && !lost.contains(task)))
                wrong << QStringLiteral("task %1: %2 runs").arg(task).arg(runs);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    // The service started by a shell that waits iSecs and then becomes the
    // service (exec): one process whose start lies iSecs before the
    // service's own first step.
    static void startSlowly(QProcess &ioProcess, const QString &iRoot, int iSecs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        ioProcess.setProcessEnvironment(env);
        ioProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        ioProcess.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("sleep %1; exec \"$0\"").arg(iSecs),
                         iRoot + QStringLiteral("/linux/bin/vekpdtserver")});
    }

    // The moment the schedule's memory had reached, as the start that goes
    // on from it says; invalid when none says so.
    static QDateTime wentOnFrom(const QString &iRoot)
    {
        const QByteArray text("the schedule goes on from ");
        const QByteArray log = logText(iRoot);
        const int at = log.indexOf(text);
        if (at < 0)
            return QDateTime();
        return QDateTime::fromString(QString::fromLatin1(log.mid(at + text.size(), 19)),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // Puts the test-only build of the service in place of the shipped one.
    static bool useCrashPointBuild(const Plant &iPlant)
    {
        const QString bin = iPlant.root + QStringLiteral("/linux/bin/vekpdtserver");
        return QFile::remove(bin) && QFile::copy(QStringLiteral(VEK_CRASH_BIN_DIR "/vekpdtserver-crashpoints"), bin);
    }

    // When the service logged a line holding iText first (its log lines
    // begin with the local date and time).
    static QDateTime loggedAt(const QString &iRoot, const QByteArray &iText)
    {
        for (const QByteArray &line : logText(iRoot).split('\n')) {
            if (line.contains(iText))
                return QDateTime::fromString(QString::fromLatin1(line.left(19)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return QDateTime();
    }

    // Debian's libfaketime: fakes the wall clock of the programs it is
    // preloaded into, and only that when asked.
    static QString libFaketime()
    {
        for (const QFileInfo &dir : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = dir.filePath() + QStringLiteral("/faketime/libfaketime.so.1");
            if (QFileInfo::exists(path))
                return path;
        }
        return QString();
    }

private Q_SLOTS:
    // A restart (systemctl restart, a deployment) 5 s before the time while
    // a run goes on: the stopping service waits for the run past the time
    // and starts nothing; the next start fires the time, once.
    void stopBeforeTheTimeWithARunGoing()
    {
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(22);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("restartstop"), due, &why), qPrintable(why));
        QVERIFY2(addScript(plant, 2, QStringLiteral("long.pl"), QStringLiteral("PERL"),
                           markPerl(plant.out, QStringLiteral("long"), QStringLiteral("sleep 25;\n")), &why),
                 qPrintable(why));
        QVERIFY2(addTask(plant, 2, QStringLiteral("long.pl"), QStringLiteral("crontab"),
                         QStringLiteral("{\"trigger_type\": \"INTERVAL\", \"value\": 1, \"wait_process\": true}"),
                         QString(), &why),
                 qPrintable(why));
        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(plant.out, QStringLiteral("long-*")).isEmpty(), 20000);
        waitUntil(due.addSecs(-5));
        QVERIFY2(QDateTime::currentDateTime().msecsTo(due) > 3000, "the stop was to come before the time");
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(QDateTime::currentDateTime() > due, "the run was to hold the stop past the time");
        QCOMPARE(dailyRuns(plant), 0);

        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_service_script SET status = 'inactive' WHERE id = 2"),
                      &why),
                 qPrintable(why));
        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        QTest::qWait(3000);
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(second));
        QVERIFY(logText(plant.root).contains("the schedule goes on from"));
        closePlant(plant);
    }

    // A start that takes seconds on a loaded host: the process starts 1 to
    // 9 s before the time, the service reads its configuration after it.
    // The time falls within the start and fires once.
    void slowStartBeforeTheTime_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("1 s before") << 1;
        QTest::newRow("5 s before") << 5;
        QTest::newRow("9 s before") << 9;
    }

    void slowStartBeforeTheTime()
    {
        QFETCH(int, before);
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(before + 2);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("slowstart%1").arg(before), due, &why), qPrintable(why));
        waitUntil(due.addSecs(-before));
        QProcess server;
        startSlowly(server, plant.root, before + 2);
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        QTest::qWait(3000);
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(server));
        const QDateTime read = loggedAt(plant.root, "init service info.");
        QVERIFY2(read.isValid() && read >= due, "the configuration was to be read after the time");
        closePlant(plant);
    }

    // A start begun 6 s before the time, so that the time is held until 10 s
    // after the start began, stopped 1.5 s after the time, and a start
    // again a second later: the time runs once, at that start, which goes
    // on from a moment before it. The stop lands once the shipped service
    // has loaded its task (within a second, here), or, with the test-only
    // service, whose load lasts until the stop comes, while the tasks load,
    // before the schedule's first tick: as a start of thousands of tasks on
    // a slow disk is stopped.
    void stopWhileTheLeadHoldsTheTime_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("whileLoading");
        QTest::newRow("SQLite, once loaded") << false << false;
        QTest::newRow("SQLite, while the tasks load") << false << true;
        QTest::newRow("PostgreSQL, once loaded") << true << false;
        QTest::newRow("PostgreSQL, while the tasks load") << true << true;
    }

    void stopWhileTheLeadHoldsTheTime()
    {
        QFETCH(bool, postgres);
        QFETCH(bool, whileLoading);
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(9);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("restartheld%1_%2").arg(int(postgres)).arg(int(whileLoading)),
                                due, &why, postgres),
                 qPrintable(why));
        QVariantMap env;
        if (whileLoading) {
            QVERIFY(useCrashPointBuild(plant));
            env.insert(QStringLiteral("VEK_PDTSERVER_LOAD_UNTIL_STOPPED"), 1);
        }
        waitUntil(due.addSecs(-6));
        QProcess first;
        startServer(first, plant.root, env);
        QVERIFY(first.waitForStarted());
        waitUntil(due.addMSecs(1500));
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(dailyRuns(plant), 0);
        const QByteArray firstLog = logText(plant.root);
        QVERIFY2(!firstLog.contains("task 1 triggered"), "the time was to be held when the stop came");

        QTest::qWait(1000);
        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        QTest::qWait(3000);
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(second));
        const QDateTime from = wentOnFrom(plant.root);
        QVERIFY2(from.isValid() && from < due, logText(plant.root).right(3000).constData());
        closePlant(plant);
    }

    // A stop that comes before the service's handler could take it in (the
    // test-only service signals itself at its first instruction, the stop
    // signals blocked): it stops while it starts, with its line and status
    // 0, and loads no task. It began half a second before a daily task's
    // time, and the next start begins after the time: that start runs the
    // time, once.
    void stopBeforeTheHandlerIsInPlace()
    {
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(4);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("restartlaunch"), due, &why), qPrintable(why));
        QVERIFY(useCrashPointBuild(plant));
        waitUntil(due.addMSecs(-500));
        QProcess first;
        startServer(first, plant.root, {{QStringLiteral("VEK_PDTSERVER_STOP_AT_LAUNCH"), 1}});
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        const QByteArray firstLog = logText(plant.root);
        QVERIFY2(firstLog.contains("the service stops while it starts: no task is loaded"), firstLog.constData());
        QVERIFY(!firstLog.contains("init service info."));
        QVERIFY(!firstLog.contains("start load task"));

        waitUntil(due.addMSecs(1000));
        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        QTest::qWait(3000);
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(second));
        closePlant(plant);
    }

    // kill -9 and a start again, across the time: fired once, by the
    // service that was there when it came or by the start after it.
    void killAcrossTheTime_data()
    {
        QTest::addColumn<int>("killAt"); // s from the time
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("firedBefore");
        QTest::newRow("killed 3 s before, back 3 s after") << -3 << 3 << 0;
        QTest::newRow("killed 2 s after it fired, back at once") << 2 << 2 << 1;
    }

    void killAcrossTheTime()
    {
        QFETCH(int, killAt);
        QFETCH(int, startAt);
        QFETCH(int, firedBefore);
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(16);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("restartkill%1").arg(killAt + 10), due, &why), qPrintable(why));
        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        waitUntil(due.addSecs(killAt));
        if (firedBefore > 0)
            QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 5000);
        first.kill();
        QVERIFY(first.waitForFinished());
        QCOMPARE(dailyRuns(plant), firedBefore);

        waitUntil(due.addSecs(startAt));
        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        if (firedBefore == 0)
            QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        else
            waitUntil(due.addSecs(startAt + 14));
        QTest::qWait(3000);
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(second));
        closePlant(plant);
    }

    // A SIGTERM that comes while a tick hands out the runs of many daily
    // tasks due in the same second (a plant's midnight batch), and a start
    // again: each task runs once, from the stopping service or from the next
    // start, never twice, and where neither runs it an error line names it.
    // The signal lands as the first, a middle or the last run is handed
    // out, or at a moment after the time; where exactly within the tick
    // varies from run to run, and every landing must hold.
    void stopWhileATickHandsOutRuns_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("stopAtTask");  // as "task N triggered" is logged; 0: at stopAfterMs
        QTest::addColumn<int>("stopAfterMs"); // after the time
        QTest::newRow("12 tasks, as the first is handed out") << 12 << 1 << 0;
        QTest::newRow("60 tasks, as the first is handed out") << 60 << 1 << 0;
        QTest::newRow("60 tasks, as the 30th is handed out") << 60 << 30 << 0;
        QTest::newRow("60 tasks, as the last is handed out") << 60 << 60 << 0;
        QTest::newRow("60 tasks, 0.5 s after the time") << 60 << 0 << 500;
        QTest::newRow("60 tasks, 1 s after the time") << 60 << 0 << 1000;
        QTest::newRow("60 tasks, 2 s after the time") << 60 << 0 << 2000;
    }

    void stopWhileATickHandsOutRuns()
    {
        QFETCH(int, tasks);
        QFETCH(int, stopAtTask);
        QFETCH(int, stopAfterMs);
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(16);
        QVERIFY2(makeBatchPlant(plant, QStringLiteral("restartmidtick%1_%2").arg(tasks).arg(stopAtTask + stopAfterMs),
                                due, tasks, &why),
                 qPrintable(why));
        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        if (stopAtTask > 0) {
            const QByteArray handedOut = QByteArray("task ") + QByteArray::number(stopAtTask) + " triggered";
            QElapsedTimer waited;
            waited.start();
            while (!logText(plant.root).contains(handedOut) && waited.elapsed() < 30000)
                QThread::msleep(2);
        } else {
            waitUntil(due.addMSecs(stopAfterMs));
        }
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        // A moment after the time may still come before the tick that fires
        // it (the ticks keep their own phase): then the next start fires all.
        if (stopAtTask > 0)
            QVERIFY2(logText(plant.root).contains("triggered"), "the stop was to come once the time had fired");
        expectEachOnceAfterARestart(plant, 1, tasks);
        closePlant(plant);
    }

    // The same with the stop put where it is to land by the test-only build
    // of the service: its N-th run handed out, once those before it have
    // started their programs (or failed to), is the one the stop keeps from
    // starting, and the tick leaves the rest. With "its end first" that run's
    // end reaches the service's bookkeeping before the stop hands its runs
    // over to the schedule (the order a loaded host may take). Task 1's
    // script has no runner: its run fails on its own, before the stop, and
    // is not run again. Tasks 2 to 61 run once each, none of them lost.
    void stopKeepsTheRunAtHandFromStarting_data()
    {
        QTest::addColumn<int>("stopAtRun");
        QTest::addColumn<bool>("endsFirst");
        QTest::newRow("the second run, its end first") << 2 << true;
        QTest::newRow("the 30th run, its end first") << 30 << true;
        QTest::newRow("the last run, its end first") << 61 << true;
        QTest::newRow("the 30th run, in the order the host takes") << 30 << false;
    }

    void stopKeepsTheRunAtHandFromStarting()
    {
        QFETCH(int, stopAtRun);
        QFETCH(bool, endsFirst);
        const int tasks = 61;
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(16);
        QVERIFY2(makeBatchPlant(plant, QStringLiteral("restartstopat%1_%2").arg(stopAtRun).arg(int(endsFirst)), due,
                                tasks, &why),
                 qPrintable(why));
        QVERIFY2(exec(plant.db, QStringLiteral("UPDATE mes_pdt_script SET type = 'PY' WHERE id = 1"), &why),
                 qPrintable(why));
        const QString bin = plant.root + QStringLiteral("/linux/bin/vekpdtserver");
        QVERIFY(QFile::remove(bin));
        QVERIFY(QFile::copy(QStringLiteral(VEK_CRASH_BIN_DIR "/vekpdtserver-crashpoints"), bin));
        QVariantMap env {{QStringLiteral("VEK_PDTSERVER_STOP_AT_RUN"), stopAtRun}};
        if (endsFirst)
            env.insert(QStringLiteral("VEK_PDTSERVER_ENDS_FIRST"), 1);
        QProcess first;
        startServer(first, plant.root, env);
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        const QByteArray firstLog = logText(plant.root);
        QVERIFY2(firstLog.contains(QByteArray("did not start task ") + QByteArray::number(stopAtRun) + " script"),
                 "the stop was to keep the run at hand from starting");
        for (int task = 2; task <= tasks; ++task) {
            const int runs = filesIn(plant.out, QStringLiteral("d%1-*").arg(task)).size();
            QVERIFY2(runs == (task < stopAtRun ? 1 : 0), qPrintable(QStringLiteral("task %1 ran %2 times before the "
                                                                                   "stop")
                                                                            .arg(task)
                                                                            .arg(runs)));
        }
        expectEachOnceAfterARestart(plant, 2, tasks);
        QCOMPARE(logText(plant.root).count("for task 1 script [d1.pl]"), 1);
        QCOMPARE(lostTasks(logText(plant.root), 1, tasks), QList<int>());
        closePlant(plant);
    }

    void keepersStoppedBeforeTheService_data()
    {
        QTest::addColumn<bool>("serviceStops");
        QTest::newRow("the service's own stop follows") << true;
        QTest::newRow("the service goes on") << false;
    }

    // A stop signal that reaches a run's keeper before the service takes in
    // its own (a stop of the whole control group on a loaded host), or that
    // reaches the keeper alone, while a tick hands out the runs of sixty
    // daily tasks: the keeper, stopped before its program was let go,
    // cancels the run. Its task still runs once that day, at the next
    // start, or an error line names it. (The test-only build of the service
    // signals the keeper of task 30 at the moment that shows it.)
    void keepersStoppedBeforeTheService()
    {
        QFETCH(bool, serviceStops);
        const int tasks = 60;
        const int stopped = 30;
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(16);
        QVERIFY2(makeBatchPlant(plant, QStringLiteral("keepersfirst%1").arg(int(serviceStops)), due, tasks, &why),
                 qPrintable(why));
        const QString bin = plant.root + QStringLiteral("/linux/bin/vekpdtserver");
        QVERIFY(QFile::remove(bin));
        QVERIFY(QFile::copy(QStringLiteral(VEK_CRASH_BIN_DIR "/vekpdtserver-crashpoints"), bin));
        QProcess first;
        startServer(first, plant.root, {{QStringLiteral("VEK_PDTSERVER_STOP_KEEPER_OF_TASK"), stopped}});
        QVERIFY(first.waitForStarted());
        const QByteArray cancelled = QByteArray("did not start task ") + QByteArray::number(stopped) + " script";
        QTRY_VERIFY_WITH_TIMEOUT(logText(plant.root).contains(cancelled), 40000);
        if (!serviceStops) {
            // Every other run of the tick has ended: the service went on.
            QTRY_COMPARE_WITH_TIMEOUT(filesIn(plant.out, QStringLiteral("d*-*")).size(), tasks - 1, 40000);
            QVERIFY2(logText(plant.root)
                             .contains(QByteArray("task ") + QByteArray::number(stopped)
                                       + " did not run for its calendar time "
                                       + due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                       + ": its keeper was stopped before its program started; the next start runs it"),
                     logText(plant.root).right(3000).constData());
        }
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        expectEachOnceAfterARestart(plant, 1, tasks);
        QCOMPARE(lostTasks(logText(plant.root), 1, tasks), QList<int>());
        closePlant(plant);
    }

    // The wall clock set back 20 s over a time the stopped service fired
    // (libfaketime; the monotonic clock left alone): the next start, on
    // the clock that shows the time again, does not fire it again, and
    // says that the clock is behind.
    void clockSetBackOverAFiredTime()
    {
        const QString faketime = libFaketime();
        QVERIFY2(!faketime.isEmpty(), "libfaketime is missing (scripts/test.sh installs it)");
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(14);
        QVERIFY2(makeDailyPlant(plant, QStringLiteral("restartclock"), due, &why), qPrintable(why));
        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(dailyRuns(plant) == 1, 30000);
        waitUntil(due.addSecs(3));
        QVERIFY(stopServer(first));

        const QString offset = plant.dir.filePath(QStringLiteral("offset"));
        QFile offsetFile(offset);
        QVERIFY(offsetFile.open(QIODevice::WriteOnly) && offsetFile.write("-20") > 0);
        offsetFile.close();
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        const QVariantMap env {
                {QStringLiteral("LD_PRELOAD"), faketime},
                {QStringLiteral("ASAN_OPTIONS"), QString((asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                                                         + QStringLiteral("verify_asan_link_order=0"))},
                {QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offset},
                {QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1")},
                {QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1")}};
        QProcess second;
        startServer(second, plant.root, env);
        QVERIFY(second.waitForStarted());
        // Its clock shows the time 20 s after it came; then 12 s more.
        waitUntil(due.addSecs(20 + 12));
        QCOMPARE(dailyRuns(plant), 1);
        QVERIFY(stopServer(second));
        QVERIFY(logText(plant.root).contains("s behind the moment the schedule had reached"));
        closePlant(plant);
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerRestart)
#include "tst_vekpdtserverrestart.moc"
