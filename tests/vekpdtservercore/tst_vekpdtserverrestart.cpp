#include "vekservicefixture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace VekServiceFixture;

// The real service restarted around the time of a daily task, on the wall
// clock: a stop held past the time by a run, a stop in the middle of a
// tick, a slow start, kill -9 before and after the time, and the clock set
// back over it. Every time fires
// once, never twice, and never not at all.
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

    // A plant whose task 1 runs daily at iDue and leaves OUT/daily-<pid>.
    static bool makeDailyPlant(Plant &ioPlant, const QString &iConnection, const QDateTime &iDue, QString *oWhy)
    {
        return makePlant(ioPlant, iConnection, oWhy)
               && addScript(ioPlant, 1, QStringLiteral("daily.pl"), QStringLiteral("PERL"),
                            markPerl(ioPlant.out, QStringLiteral("daily")), oWhy)
               && addTask(ioPlant, 1, QStringLiteral("daily.pl"), QStringLiteral("crontab"),
                          QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                  .arg(iDue.toString(QStringLiteral("HH:mm:ss"))),
                          QString(), oWhy)
               && writeConfig(ioPlant.root, ioPlant.params, QStringLiteral("svc"), 1);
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

    // A SIGTERM that comes while a tick hands out the runs of twelve daily
    // tasks due in the same second, and a start again: each task runs once,
    // from the stopping service or from the next start, never twice and
    // never not at all. Where the signal lands within the tick varies from
    // run to run; every landing must hold.
    void stopWhileATickHandsOutRuns()
    {
        Plant plant;
        QString why;
        const QDateTime due = wholeSecondIn(16);
        QVERIFY2(makePlant(plant, QStringLiteral("restartmidtick"), &why), qPrintable(why));
        for (int task = 1; task <= 12; ++task) {
            const QString name = QStringLiteral("d%1.pl").arg(task);
            QVERIFY2(addScript(plant, task, name, QStringLiteral("PERL"),
                               markPerl(plant.out, QStringLiteral("d%1").arg(task)), &why),
                     qPrintable(why));
            QVERIFY2(addTask(plant, task, name, QStringLiteral("crontab"),
                             QStringLiteral("{\"trigger_type\": \"EACH_DAY\", \"value\": \"%1\"}")
                                     .arg(due.toString(QStringLiteral("HH:mm:ss"))),
                             QString(), &why),
                     qPrintable(why));
        }
        QVERIFY(writeConfig(plant.root, plant.params, QStringLiteral("svc"), 1));
        QProcess first;
        startServer(first, plant.root);
        QVERIFY(first.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!logText(plant.root).contains("task 1 triggered") && waited.elapsed() < 30000)
            QThread::msleep(2);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);

        QProcess second;
        startServer(second, plant.root);
        QVERIFY(second.waitForStarted());
        QTest::qWait(16000);
        QVERIFY(stopServer(second));
        QStringList counts;
        bool once = true;
        for (int task = 1; task <= 12; ++task) {
            const int runs = filesIn(plant.out, QStringLiteral("d%1-*").arg(task)).size();
            counts << QString::number(runs);
            once = once && runs == 1;
        }
        QVERIFY2(once, qPrintable(QStringLiteral("runs of each task: ") + counts.join(QLatin1Char(' '))));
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
