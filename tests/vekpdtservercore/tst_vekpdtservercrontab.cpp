#include "vekpdtservercrontab.h"

#include "tlogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <time.h>

// The timetable, driven by a test clock: each kind's next time, month ends,
// leap days, invalid values, catch-up after a stall, the wait flag,
// calendar times close to a (re)start, to midnight and to a change of time,
// and the memory that carries calendar times over a restart.
class tst_VekPdtServerCrontab : public QObject
{
    Q_OBJECT

private:
    QDateTime now;

    // Puts the process into an explicit zone for one test: Qt hands every
    // local-time conversion to the C library, which reads TZ.
    class ZoneGuard
    {
    public:
        explicit ZoneGuard(const char *iZone)
            : had(qEnvironmentVariableIsSet("TZ"))
            , old(qgetenv("TZ"))
        {
            qputenv("TZ", iZone);
            tzset();
        }
        ~ZoneGuard()
        {
            if (had)
                qputenv("TZ", old);
            else
                qunsetenv("TZ");
            tzset();
        }

    private:
        const bool had;
        const QByteArray old;
    };

    static QDateTime utc(const QString &iText)
    {
        return QDateTime(QDate::fromString(iText.left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime::fromString(iText.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
    }

    static QDateTime at(const char *iText)
    {
        return QDateTime::fromString(QString::fromLatin1(iText), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    static QVariantMap trigger(const QString &iType, const QString &iValue, int iTaskId = 1, bool iWait = false)
    {
        return {{QStringLiteral("task_id"), iTaskId},
                {QStringLiteral("trigger_type"), iType},
                {QStringLiteral("value"), iValue},
                {QStringLiteral("wait_process"), iWait},
                {QStringLiteral("data"), QStringLiteral("data-%1").arg(iTaskId)}};
    }
    void setClock(VekPdtServerCrontab &ioCrontab)
    {
        ioCrontab.setClock([this]() { return now; });
    }
    static void tick(VekPdtServerCrontab &ioCrontab)
    {
        QVERIFY(QMetaObject::invokeMethod(&ioCrontab, "onTimerTimeout"));
    }
    static int logLinesWith(const QString &iText)
    {
        int count = 0;
        for (const QVariant &line : TLogger::instance()->historyLogs()) {
            if (line.toStringList().value(0).contains(iText))
                ++count;
        }
        return count;
    }

    // Counts the log lines holding iText from its making on that a log at
    // the level iLevel shows (the log shows every level meanwhile, and its
    // level is restored after).
    class LogCount
    {
    public:
        LogCount(const QString &iText, int iLevel)
            : oldLevel(TLogger::instance()->debugLevel())
        {
            TLogger::instance()->setDebugLevel(5);
            connection = QObject::connect(TLogger::instance(), &TLogger::logWrited,
                                          [this, iText, iLevel](const QString &iLine, const QString &, const QString &,
                                                                const QString &, const QString &iLineLevel) {
                                              if (iLine.contains(iText) && iLineLevel.toInt() <= iLevel)
                                                  ++count;
                                          });
        }
        ~LogCount()
        {
            QObject::disconnect(connection);
            TLogger::instance()->setDebugLevel(oldLevel);
        }
        int count = 0;

    private:
        const int oldLevel;
        QMetaObject::Connection connection;
    };

    // One service's life on the memory iNote, its times in milliseconds
    // from iDue: it starts at iStartMs, registers iTrigger at iLoadMs and
    // then ticks every second, 300 ms after the load's whole seconds as a
    // service's schedule does, up to iEndMs. A stop asked for at iStopMs
    // reaches the ticks from then on, and the schedule is retired at iEndMs
    // (the runs it waited for have ended); without a stop it is dropped at
    // iEndMs as by kill -9. iRanBefore: a service ran on its root before.
    // The moments it fired at.
    QList<qint64> live(const QString &iNote, const QVariantMap &iTrigger, const QDateTime &iDue, qint64 iStartMs,
                       qint64 iLoadMs, qint64 iEndMs, qint64 iStopMs = LLONG_MAX, bool iRanBefore = false)
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        bool stopping = false;
        crontab.setStopCheck([&stopping]() { return stopping; });
        now = iDue.addMSecs(iLoadMs);
        crontab.setDueSince(iDue.addMSecs(iStartMs));
        crontab.setMemoryFile(iNote, iRanBefore);
        crontab.registerTask(iTrigger);
        QList<qint64> firedAt;
        connect(&crontab, &VekPdtServerCrontab::taskTriggered, this,
                [this, &firedAt, &iDue]() { firedAt << iDue.msecsTo(now); });
        for (qint64 ms = iLoadMs + 300; ms <= iEndMs; ms += 1000) {
            now = iDue.addMSecs(ms);
            stopping = ms >= iStopMs;
            tick(crontab);
        }
        if (iStopMs != LLONG_MAX)
            crontab.retire();
        return firedAt;
    }

    // One service's life with twelve daily tasks (ids 1 to 12) due at
    // iDue, on the memory iNote, its times in milliseconds from iDue, ticking
    // as live() does. After stopAfter runs handed out in a tick (0: before
    // the tick at which the first is due) the stop comes, and the service
    // tells that the last notStarted of those did not start. Retired at
    // endMs, else dropped as by kill -9. The tasks whose runs started.
    struct Life
    {
        qint64 startMs = 0;
        qint64 endMs = 60000;
        int stopAfter = -1;
        int notStarted = 0;
        bool retire = true;
        QString value = QStringLiteral("08:00:00");
    };

    QList<int> liveTwelve(const QString &iNote, const QDateTime &iDue, const Life &iLife)
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        bool stopping = false;
        crontab.setStopCheck([&stopping]() { return stopping; });
        now = iDue.addMSecs(iLife.startMs + 500);
        crontab.setDueSince(iDue.addMSecs(iLife.startMs));
        crontab.setMemoryFile(iNote);
        for (int task = 1; task <= 12; ++task)
            crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), iLife.value, task));
        QList<QPair<int, QDateTime>> handedOut;
        connect(&crontab, &VekPdtServerCrontab::taskTriggered, this, [&](int iTaskId) {
            QVERIFY(!stopping);
            QVERIFY(crontab.firingTime().isValid());
            handedOut.append({iTaskId, crontab.firingTime()});
            stopping = handedOut.size() == iLife.stopAfter;
        });
        for (qint64 ms = iLife.startMs + 800; ms <= iLife.endMs; ms += 1000) {
            now = iDue.addMSecs(ms);
            if (iLife.stopAfter == 0 && crontab.nextRun(0) <= now)
                stopping = true;
            tick(crontab);
        }
        QList<int> started;
        for (int i = 0; i < handedOut.size(); ++i) {
            if (stopping && i >= handedOut.size() - iLife.notStarted)
                crontab.leaveToNextStart(handedOut.at(i).first, handedOut.at(i).second);
            else
                started << handedOut.at(i).first;
        }
        if (iLife.retire)
            crontab.retire();
        return started;
    }

    // A schedule started 30 s before iDue on the memory iNote, with iTrigger
    // registered, ticked once just after iDue; the time it fired for.
    QDateTime fireOnce(VekPdtServerCrontab &ioCrontab, const QString &iNote, const QVariantMap &iTrigger,
                       const QDateTime &iDue)
    {
        setClock(ioCrontab);
        now = iDue.addSecs(-30);
        ioCrontab.setDueSince(now);
        ioCrontab.setMemoryFile(iNote);
        ioCrontab.registerTask(iTrigger);
        QDateTime firedFor;
        const QMetaObject::Connection firing
                = connect(&ioCrontab, &VekPdtServerCrontab::taskTriggered, this,
                          [&ioCrontab, &firedFor]() { firedFor = ioCrontab.firingTime(); });
        now = iDue.addMSecs(300);
        tick(ioCrontab);
        disconnect(firing);
        return firedFor;
    }

    static bool writeFile(const QString &iPath, const QByteArray &iBytes, qint64 iAt = -1)
    {
        QFile file(iPath);
        if (!file.open(iAt < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite))
            return false;
        return (iAt < 0 || file.seek(iAt)) && file.write(iBytes) == iBytes.size();
    }

private Q_SLOTS:
    void firstRun_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("registeredAt");
        QTest::addColumn<QDateTime>("expected");

        QTest::newRow("day later today") << "EACH_DAY"
                                         << "08:00:00" << at("2026-03-10 07:00:00") << at("2026-03-10 08:00:00");
        QTest::newRow("day 5 s before waits out the lead")
                << "EACH_DAY"
                << "08:00:00" << at("2026-03-10 07:59:55") << at("2026-03-10 08:00:05");
        QTest::newRow("day 10 s before is today")
                << "EACH_DAY"
                << "08:00:00" << at("2026-03-10 07:59:50") << at("2026-03-10 08:00:00");
        QTest::newRow("day in lower case") << "each_day"
                                           << "08:00:00" << at("2026-03-10 09:00:00") << at("2026-03-11 08:00:00");
        QTest::newRow("week Monday from Wednesday")
                << "EACH_WEEK"
                << "1 09:00:00" << at("2026-03-11 12:00:00") << at("2026-03-16 09:00:00");
        QTest::newRow("week Monday on Monday morning")
                << "EACH_WEEK"
                << "1 09:00:00" << at("2026-03-09 08:00:00") << at("2026-03-09 09:00:00");
        QTest::newRow("week Sunday from Tuesday")
                << "EACH_WEEK"
                << "7 18:00:00" << at("2026-03-10 08:00:00") << at("2026-03-15 18:00:00");
        QTest::newRow("month 15th from the 20th")
                << "EACH_MONTH"
                << "15 12:00:00" << at("2026-03-20 08:00:00") << at("2026-04-15 12:00:00");
        QTest::newRow("month 31st in April") << "EACH_MONTH"
                                             << "31 08:00:00" << at("2026-04-10 08:00:00") << at("2026-04-30 08:00:00");
        QTest::newRow("month 31st after January's")
                << "EACH_MONTH"
                << "31 08:00:00" << at("2026-01-31 09:00:00") << at("2026-02-28 08:00:00");
        QTest::newRow("month 31st after February's")
                << "EACH_MONTH"
                << "31 08:00:00" << at("2026-02-28 09:00:00") << at("2026-03-31 08:00:00");
        QTest::newRow("month 31st in a leap February")
                << "EACH_MONTH"
                << "31 08:00:00" << at("2028-02-10 09:00:00") << at("2028-02-29 08:00:00");
        QTest::newRow("month over the year end")
                << "EACH_MONTH"
                << "01 00:10:00" << at("2026-12-05 00:00:00") << at("2027-01-01 00:10:00");
        QTest::newRow("year last second") << "EACH_YEAR"
                                          << "12-31 23:59:59" << at("2026-12-31 23:59:55") << at("2027-01-01 00:00:05");
        QTest::newRow("year later this year")
                << "EACH_YEAR"
                << "03-15 06:30:00" << at("2026-01-01 00:00:00") << at("2026-03-15 06:30:00");
        QTest::newRow("leap day in a common year")
                << "EACH_YEAR"
                << "02-29 06:00:00" << at("2027-01-01 00:00:00") << at("2027-02-28 06:00:00");
        QTest::newRow("leap day in a leap year")
                << "EACH_YEAR"
                << "02-29 06:00:00" << at("2028-01-01 00:00:00") << at("2028-02-29 06:00:00");
        QTest::newRow("leap day after a common year's")
                << "EACH_YEAR"
                << "02-29 06:00:00" << at("2027-03-01 00:00:00") << at("2028-02-29 06:00:00");
        QTest::newRow("interval") << "INTERVAL"
                                  << "60" << at("2026-03-10 07:00:00") << at("2026-03-10 07:00:58");
    }

    void firstRun()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QDateTime, registeredAt);
        QFETCH(QDateTime, expected);
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = registeredAt;
        crontab.registerTask(trigger(type, value));
        QCOMPARE(crontab.taskCount(), 1);
        QCOMPARE(crontab.nextRun(0), expected);
    }

    void firstRunAcrossDaylightSavingChanges_data()
    {
        // Europe/Berlin in 2026: clocks go forward at 01:00 UTC on 29 March
        // and back at 01:00 UTC on 25 October.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("registeredAtUtc");
        QTest::addColumn<QString>("expectedUtc");

        QTest::newRow("day over the spring change") << "EACH_DAY"
                                                    << "08:00:00"
                                                    << "2026-03-28 08:00:00"
                                                    << "2026-03-29 06:00:00";
        QTest::newRow("day over the autumn change") << "EACH_DAY"
                                                    << "08:00:00"
                                                    << "2026-10-24 07:00:00"
                                                    << "2026-10-25 07:00:00";
        QTest::newRow("lead on the change day") << "EACH_DAY"
                                                << "08:00:00"
                                                << "2026-03-29 05:59:55"
                                                << "2026-03-29 06:00:05";
        QTest::newRow("day before the change, due today") << "EACH_DAY"
                                                          << "23:30:00"
                                                          << "2026-03-28 12:00:00"
                                                          << "2026-03-28 22:30:00";
        QTest::newRow("week over the spring change") << "EACH_WEEK"
                                                     << "1 09:00:00"
                                                     << "2026-03-25 12:00:00"
                                                     << "2026-03-30 07:00:00";
        QTest::newRow("month over the autumn change") << "EACH_MONTH"
                                                      << "01 00:10:00"
                                                      << "2026-10-05 10:00:00"
                                                      << "2026-10-31 23:10:00";
        QTest::newRow("year from winter into summer") << "EACH_YEAR"
                                                      << "06-01 12:00:00"
                                                      << "2026-01-10 12:00:00"
                                                      << "2026-06-01 10:00:00";
        QTest::newRow("interval counts real seconds") << "INTERVAL"
                                                      << "3600"
                                                      << "2026-03-29 00:30:00"
                                                      << "2026-03-29 01:29:58";
    }

    void firstRunAcrossDaylightSavingChanges()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, registeredAtUtc);
        QFETCH(QString, expectedUtc);
        const ZoneGuard zone("Europe/Berlin");
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = utc(registeredAtUtc).toLocalTime();
        crontab.registerTask(trigger(type, value));
        QCOMPARE(crontab.nextRun(0).toUTC(), utc(expectedUtc));
    }

    void dailyFiringsFollowTheZoneAcrossTheChange()
    {
        const ZoneGuard zone("Europe/Berlin");
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = utc(QStringLiteral("2026-03-28 06:00:00")).toLocalTime();
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"), 1));
        // 02:30 does not exist on the day clocks go forward: it still fires once that day.
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("02:30:00"), 2));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        QList<QString> firedAt;
        connect(&crontab, &VekPdtServerCrontab::taskTriggered, this, [this, &firedAt](int iTaskId) {
            firedAt << QStringLiteral("%1 %2").arg(iTaskId).arg(now.toUTC().toString(Qt::ISODate));
        });
        // A tick every minute from Saturday morning to Monday morning.
        for (; now < utc(QStringLiteral("2026-03-30 05:00:00")); now = now.addSecs(60))
            tick(crontab);
        QCOMPARE(firedAt.size(), 4);
        QCOMPARE(firedAt.at(0), QStringLiteral("1 2026-03-28T07:00:00Z"));
        QVERIFY2(firedAt.at(1) >= QStringLiteral("2 2026-03-29T00:30:00Z")
                         && firedAt.at(1) <= QStringLiteral("2 2026-03-29T01:30:00Z"),
                 qPrintable(firedAt.at(1)));
        QCOMPARE(firedAt.at(2), QStringLiteral("1 2026-03-29T06:00:00Z"));
        QCOMPARE(firedAt.at(3), QStringLiteral("2 2026-03-30T00:30:00Z"));
        QCOMPARE(crontab.nextRun(0).toUTC(), utc(QStringLiteral("2026-03-30 06:00:00")));
    }

    void invalidTriggerIsNeverDue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("hour 25") << "EACH_DAY"
                                 << "25:00:00"
                                 << "is not a valid time";
        QTest::newRow("day 32") << "EACH_MONTH"
                                << "32 08:00:00"
                                << "is not a valid time";
        QTest::newRow("month 13") << "EACH_YEAR"
                                  << "13-01 08:00:00"
                                  << "is not a valid time";
        QTest::newRow("empty day") << "EACH_DAY"
                                   << ""
                                   << "is not a valid time";
        QTest::newRow("interval 0") << "INTERVAL"
                                    << "0"
                                    << "is not a positive number";
        QTest::newRow("interval negative") << "INTERVAL"
                                           << "-5"
                                           << "is not a positive number";
        QTest::newRow("interval text") << "INTERVAL"
                                       << "often"
                                       << "is not a positive number";
        QTest::newRow("unknown kind") << "HOURLY"
                                      << "10"
                                      << "is unknown";
    }

    void invalidTriggerIsNeverDue()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, message);
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = at("2026-03-10 07:00:00");
        const int before = logLinesWith(message);
        crontab.registerTask(trigger(type, value));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        for (int i = 0; i < 5; ++i) {
            tick(crontab);
            now = now.addSecs(1);
        }
        now = now.addDays(400);
        tick(crontab);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!crontab.nextRun(0).isValid());
        QCOMPARE(logLinesWith(message), before + 1);
    }

    void intervalKeepsItsPaceAndCatchesUp()
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        const QDateTime t0 = at("2026-03-10 07:00:00");
        now = t0;
        crontab.registerTask(trigger(QStringLiteral("INTERVAL"), QStringLiteral("60"), 7));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);

        now = t0.addSecs(57);
        tick(crontab);
        QCOMPARE(spy.count(), 0);
        // Up to just under a second early counts as due.
        now = t0.addMSecs(57100);
        tick(crontab);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 7);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("data-7"));
        QCOMPARE(crontab.nextRun(0), t0.addSecs(118));

        // A stall: the missed firings come one per tick, from the previous due time.
        now = t0.addSecs(300);
        for (int i = 0; i < 6; ++i)
            tick(crontab);
        QCOMPARE(spy.count(), 5);
        QCOMPARE(crontab.nextRun(0), t0.addSecs(358));
    }

    // Intervals count on the monotonic clock: the wall clock set back or
    // ahead neither holds them back nor makes them catch up; calendar
    // triggers beside them keep following the wall clock.
    void intervalIgnoresWallClockSteps()
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        qint64 monotonicMs = 1000000;
        crontab.setMonotonicClock([&monotonicMs]() { return monotonicMs; });
        now = at("2026-03-10 07:59:00");
        crontab.registerTask(trigger(QStringLiteral("INTERVAL"), QStringLiteral("10"), 1));
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"), 2));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        auto firings = [&spy](int iTaskId) {
            int count = 0;
            for (const QList<QVariant> &args : qAsConst(spy))
                count += args.at(0).toInt() == iTaskId;
            return count;
        };
        // One tick a second for 60 s; the wall clock goes back an hour
        // after 20 s, then two hours ahead after 40 s.
        for (int second = 0; second < 60; ++second) {
            if (second == 20)
                now = now.addSecs(-3600);
            if (second == 40)
                now = now.addSecs(7200);
            tick(crontab);
            monotonicMs += 1000;
            now = now.addSecs(1);
        }
        // Due at 8, 18, 28, 38, 48 and 58 s.
        QCOMPARE(firings(1), 6);
        // The daily trigger fired once, when the step ahead took the wall
        // clock past 08:00.
        QCOMPARE(firings(2), 1);
        QCOMPARE(crontab.nextRun(0), now.addMSecs(8000));
    }

    void calendarFiresOncePerPeriod()
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = at("2026-04-29 07:00:00");
        crontab.registerTask(trigger(QStringLiteral("EACH_MONTH"), QStringLiteral("31 08:00:00")));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        now = at("2026-04-30 08:00:00");
        tick(crontab);
        tick(crontab);
        now = now.addSecs(1);
        tick(crontab);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(crontab.nextRun(0), at("2026-05-31 08:00:00"));
    }

    // A start that waited (for runs a killed service left) before loading
    // its tasks: a calendar time that fell within the wait fires once,
    // right away, instead of at its next period; what was due before the
    // start, or is due later, is as without the wait.
    void calendarTimeWithinTheStartFiresOnce_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("startedAt");
        QTest::addColumn<QDateTime>("loadedAt");
        QTest::addColumn<int>("firings");
        QTest::addColumn<QDateTime>("next");

        const QDateTime started = at("2026-03-10 07:59:40");
        const QDateTime loaded = at("2026-03-10 08:00:17");
        QTest::newRow("day within the wait") << "EACH_DAY"
                                             << "08:00:00" << started << loaded << 1 << at("2026-03-11 08:00:00");
        QTest::newRow("day less than 10 s after the start")
                << "EACH_DAY"
                << "07:59:45" << started << loaded << 1 << at("2026-03-11 07:59:45");
        QTest::newRow("day after the wait") << "EACH_DAY"
                                            << "08:00:30" << started << loaded << 0 << at("2026-03-10 08:00:30");
        // Tuesday 23:59:40 to Wednesday 00:00:20.
        QTest::newRow("week over midnight") << "EACH_WEEK"
                                            << "3 00:00:05" << at("2026-03-10 23:59:40") << at("2026-03-11 00:00:20")
                                            << 1 << at("2026-03-18 00:00:05");
        QTest::newRow("interval as ever") << "INTERVAL"
                                          << "60" << started << loaded << 0 << at("2026-03-10 08:01:15");
    }

    void calendarTimeWithinTheStartFiresOnce()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QDateTime, startedAt);
        QFETCH(QDateTime, loadedAt);
        QFETCH(int, firings);
        QFETCH(QDateTime, next);
        VekPdtServerCrontab crontab;
        setClock(crontab);
        crontab.setDueSince(startedAt);
        now = loadedAt;
        crontab.registerTask(trigger(type, value));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        tick(crontab);
        now = now.addSecs(1);
        tick(crontab);
        QCOMPARE(spy.count(), firings);
        QCOMPARE(crontab.nextRun(0), next);
    }

    // A calendar time close to a (re)start: the time falls within the lead
    // after the start or within the start itself. It fires once, at the
    // first tick at or after its time and at least 10 s after the start,
    // and its next time is one period on. The ticks come a second apart
    // 300 ms after whole seconds, as a running service's do.
    void calendarTimeNearTheStartFiresOnce_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("time");     // the local time due near the start
        QTest::addColumn<int>("startMs");      // when the start began, from the time
        QTest::addColumn<int>("loadMs");       // when the trigger is registered
        QTest::addColumn<int>("dueMs");        // fires at the first tick from then on
        QTest::addColumn<QString>("nextTime"); // the local time after it

        const char *const day = "2026-03-11 08:00:00";
        const char *const nextDay = "2026-03-12 08:00:00";
        for (int before = 1; before <= 9; ++before) {
            QTest::addRow("day, start %d s before", before)
                    << QByteArray("UTC") << "EACH_DAY"
                    << "08:00:00" << day << -before * 1000 << -before * 1000 + 500 << (10 - before) * 1000 << nextDay;
        }
        QTest::newRow("day, start and registration within the lead")
                << QByteArray("UTC") << "EACH_DAY"
                << "08:00:00" << day << -6000 << -1000 << 4000 << nextDay;
        QTest::newRow("day, held past the time by a wait") << QByteArray("UTC") << "EACH_DAY"
                                                           << "08:00:00" << day << -2000 << 20000 << 20000 << nextDay;
        QTest::newRow("day, held past the lead by a wait") << QByteArray("UTC") << "EACH_DAY"
                                                           << "08:00:00" << day << -9000 << 3000 << 3000 << nextDay;
        QTest::newRow("day, at the registration") << QByteArray("UTC") << "EACH_DAY"
                                                  << "08:00:00" << day << 0 << 0 << 10000 << nextDay;
        QTest::newRow("day, at the start, held") << QByteArray("UTC") << "EACH_DAY"
                                                 << "08:00:00" << day << 0 << 15000 << 15000 << nextDay;
        // 2026-03-11 is a Wednesday.
        QTest::newRow("week, start 3 s before")
                << QByteArray("UTC") << "EACH_WEEK"
                << "3 08:00:00" << day << -3000 << -2500 << 7000 << "2026-03-18 08:00:00";
        QTest::newRow("month, start 3 s before")
                << QByteArray("UTC") << "EACH_MONTH"
                << "11 08:00:00" << day << -3000 << -2500 << 7000 << "2026-04-11 08:00:00";
        QTest::newRow("month's 31st in April, start 3 s before")
                << QByteArray("UTC") << "EACH_MONTH"
                << "31 08:00:00"
                << "2026-04-30 08:00:00" << -3000 << -2500 << 7000 << "2026-05-31 08:00:00";
        QTest::newRow("year, start 3 s before")
                << QByteArray("UTC") << "EACH_YEAR"
                << "03-11 08:00:00" << day << -3000 << -2500 << 7000 << "2027-03-11 08:00:00";
        // Over midnight the start's day is not the time's day.
        QTest::newRow("day at midnight, start 3 s before")
                << QByteArray("UTC") << "EACH_DAY"
                << "00:00:00"
                << "2026-03-11 00:00:00" << -3000 << -2500 << 7000 << "2026-03-12 00:00:00";
        QTest::newRow("day after midnight, start before it")
                << QByteArray("UTC") << "EACH_DAY"
                << "00:00:04"
                << "2026-03-11 00:00:04" << -6000 << -5500 << 4000 << "2026-03-12 00:00:04";
        // A tick in the last second before midnight: the time it is due for
        // is the next day's, once.
        QTest::newRow("day at midnight, registered an hour before")
                << QByteArray("UTC") << "EACH_DAY"
                << "00:00:00"
                << "2026-03-11 00:00:00" << -3600000 << -3600000 << 0 << "2026-03-12 00:00:00";
        QTest::newRow("week's Monday at midnight, registered an hour before")
                << QByteArray("UTC") << "EACH_WEEK"
                << "1 00:00:00"
                << "2026-03-16 00:00:00" << -3600000 << -3600000 << 0 << "2026-03-23 00:00:00";
        QTest::newRow("month's first at midnight, registered an hour before")
                << QByteArray("UTC") << "EACH_MONTH"
                << "01 00:00:00"
                << "2026-04-01 00:00:00" << -3600000 << -3600000 << 0 << "2026-05-01 00:00:00";
        QTest::newRow("new year at midnight, registered an hour before")
                << QByteArray("UTC") << "EACH_YEAR"
                << "01-01 00:00:00"
                << "2027-01-01 00:00:00" << -3600000 << -3600000 << 0 << "2028-01-01 00:00:00";
        // Europe/Berlin goes to summer time at 02:00 on 29 March 2026 and back
        // at 03:00 on 25 October.
        QTest::newRow("day, start 3 s before, on the spring change day")
                << QByteArray("Europe/Berlin") << "EACH_DAY"
                << "08:00:00"
                << "2026-03-29 08:00:00" << -3000 << -2500 << 7000 << "2026-03-30 08:00:00";
        QTest::newRow("day just after the spring change, start before it")
                << QByteArray("Europe/Berlin") << "EACH_DAY"
                << "03:00:02"
                << "2026-03-29 03:00:02" << -4000 << -3500 << 6000 << "2026-03-30 03:00:02";
        QTest::newRow("day just after the autumn change, start before it")
                << QByteArray("Europe/Berlin") << "EACH_DAY"
                << "03:00:02"
                << "2026-10-25 03:00:02" << -4000 << -3500 << 6000 << "2026-10-26 03:00:02";
    }

    void calendarTimeNearTheStartFiresOnce()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, time);
        QFETCH(int, startMs);
        QFETCH(int, loadMs);
        QFETCH(int, dueMs);
        QFETCH(QString, nextTime);
        const ZoneGuard zoneGuard(zone.constData());
        const QDateTime due = at(qPrintable(time));
        const QDateTime next = at(qPrintable(nextTime));
        QVERIFY(due.isValid() && next.isValid());

        VekPdtServerCrontab crontab;
        setClock(crontab);
        if (startMs != loadMs)
            crontab.setDueSince(due.addMSecs(startMs));
        now = due.addMSecs(loadMs);
        crontab.registerTask(trigger(type, value));
        QList<QDateTime> firedAt;
        connect(&crontab, &VekPdtServerCrontab::taskTriggered, this, [this, &firedAt]() { firedAt << now; });

        // Ticks from the registration until a minute past the expected
        // firing (all offsets are whole half seconds from the time).
        const int firstTickMs = loadMs + (loadMs % 1000 == 0 ? 300 : 800);
        const int expectedMs = qMax(loadMs, dueMs);
        QDateTime expected;
        for (int ms = firstTickMs; ms <= expectedMs + 60000; ms += 1000) {
            now = due.addMSecs(ms);
            if (!expected.isValid() && ms >= expectedMs)
                expected = now;
            tick(crontab);
        }
        QCOMPARE(firedAt, QList<QDateTime> {expected});
        QCOMPARE(crontab.nextRun(0), next);

        // And a period on, once more.
        firedAt.clear();
        for (now = next.addMSecs(-60000 + 300); now < next.addSecs(60); now = now.addSecs(1))
            tick(crontab);
        QCOMPARE(firedAt, QList<QDateTime> {next.addMSecs(300)});
    }

    // A service that fired a calendar time and stopped right after it, then
    // started again at once (kill -9 and a restart): the time is not owed
    // again, whatever the start waits for; its next period comes as usual.
    void calendarTimeFiredBeforeARestartIsNotFiredAgain_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("heldMs"); // the start's wait before loading
        QTest::addColumn<QString>("nextTime");

        QTest::newRow("day") << "EACH_DAY"
                             << "08:00:00"
                             << "2026-03-11 08:00:00" << 0 << "2026-03-12 08:00:00";
        QTest::newRow("day, held") << "EACH_DAY"
                                   << "08:00:00"
                                   << "2026-03-11 08:00:00" << 22000 << "2026-03-12 08:00:00";
        QTest::newRow("week, held") << "EACH_WEEK"
                                    << "3 08:00:00"
                                    << "2026-03-11 08:00:00" << 22000 << "2026-03-18 08:00:00";
        QTest::newRow("month at midnight") << "EACH_MONTH"
                                           << "01 00:00:00"
                                           << "2026-04-01 00:00:00" << 0 << "2026-05-01 00:00:00";
    }

    void calendarTimeFiredBeforeARestartIsNotFiredAgain()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, time);
        QFETCH(int, heldMs);
        QFETCH(QString, nextTime);
        const ZoneGuard zoneGuard("UTC");
        const QDateTime due = at(qPrintable(time));
        QDateTime stoppedAt;
        {
            VekPdtServerCrontab first;
            setClock(first);
            now = due.addSecs(-3600);
            first.registerTask(trigger(type, value));
            QSignalSpy spy(&first, &VekPdtServerCrontab::taskTriggered);
            for (now = due.addMSecs(-30000 + 300); spy.isEmpty() && now < due.addSecs(30); now = now.addSecs(1))
                tick(first);
            QCOMPARE(spy.count(), 1);
            // Killed 100 ms after the tick that fired it.
            stoppedAt = now.addMSecs(-1000 + 100);
        }
        VekPdtServerCrontab again;
        setClock(again);
        again.setDueSince(stoppedAt.addMSecs(100));
        now = stoppedAt.addMSecs(200 + heldMs);
        again.registerTask(trigger(type, value));
        QSignalSpy spy(&again, &VekPdtServerCrontab::taskTriggered);
        for (int i = 0; i < 120; ++i, now = now.addSecs(1))
            tick(again);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(again.nextRun(0), at(qPrintable(nextTime)));
    }

    // A service stops or is killed near a calendar time and starts again:
    // the time fires once, from the service that was there when it came or
    // from the start after it, never from both. Times in milliseconds from
    // the calendar time; the second service ticks until a minute past the
    // firing, and the time after it is one period on.
    void memoryCarriesATimeOverARestart_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("firstStartMs"); // also its load, half a second later
        QTest::addColumn<qint64>("stopMs");       // LLONG_MAX: killed at endMs
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<qint64>("startMs"); // the second service; loaded half a second later
        QTest::addColumn<int>("firstFirings");
        QTest::addColumn<qint64>("dueMs"); // the second's firing: at its first tick from then on; -1 none
        QTest::addColumn<QString>("nextTime");

        const qint64 killed = LLONG_MAX;
        const char *const day = "2026-03-11 08:00:00";
        const char *const nextDay = "2026-03-12 08:00:00";
        QTest::newRow("stopped 5 s before, its runs hold the stop past the time")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-60000) << qint64(-5000) << qint64(25000) << qint64(25400) << 0
                << qint64(35400) << nextDay;
        QTest::newRow("stop asked for in the second of the time, before its tick")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-60000) << qint64(100) << qint64(30000) << qint64(30400) << 0
                << qint64(40400) << nextDay;
        QTest::newRow("stopped after the time fired") << "EACH_DAY"
                                                      << "08:00:00" << day << qint64(-60000) << qint64(1000)
                                                      << qint64(20000) << qint64(20400) << 1 << qint64(-1) << nextDay;
        QTest::newRow("killed 3 s before, back 3 s after")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-60000) << killed << qint64(-3000) << qint64(3000) << 0 << qint64(13000)
                << nextDay;
        QTest::newRow("killed right after the tick that fired it, back at once")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-60000) << killed << qint64(900) << qint64(1000) << 1 << qint64(-1)
                << nextDay;
        // Stopped (its last tick 100.2 s before the time, noted exactly as it
        // stops; a killed one may have noted a few seconds less), then away
        // for just under or just over 5 minutes.
        QTest::newRow("back just within the bound")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-160000) << qint64(-100000) << qint64(-99000) << qint64(199000) << 0
                << qint64(209000) << nextDay;
        QTest::newRow("back past the bound: not caught up")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-160000) << qint64(-100000) << qint64(-99000) << qint64(200100) << 0
                << qint64(-1) << nextDay;
        QTest::newRow("killed, back within the bound less what it had not noted")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-160000) << killed << qint64(-100000) << qint64(194000) << 0
                << qint64(204000) << nextDay;
        // The time falls within the first start's lead, and the service is
        // killed before the lead is over: it is still owed.
        QTest::newRow("started 5 s before, killed within the lead")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-5000) << killed << qint64(3000) << qint64(4000) << 0 << qint64(14000)
                << nextDay;
        QTest::newRow("started 5 s before, stopped within the lead")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-5000) << qint64(1500) << qint64(2000) << qint64(3000) << 0
                << qint64(13000) << nextDay;
        QTest::newRow("started 5 s before, fired after the lead, killed")
                << "EACH_DAY"
                << "08:00:00" << day << qint64(-5000) << killed << qint64(6000) << qint64(6500) << 1 << qint64(-1)
                << nextDay;
        // 2026-03-11 is a Wednesday.
        QTest::newRow("week, killed before, back after")
                << "EACH_WEEK"
                << "3 08:00:00" << day << qint64(-60000) << killed << qint64(-3000) << qint64(3000) << 0
                << qint64(13000) << "2026-03-18 08:00:00";
        QTest::newRow("month's 31st in April, stopped before, back after")
                << "EACH_MONTH"
                << "31 08:00:00"
                << "2026-04-30 08:00:00" << qint64(-60000) << qint64(-5000) << qint64(25000) << qint64(25400) << 0
                << qint64(35400) << "2026-05-31 08:00:00";
        QTest::newRow("year, killed before, back after")
                << "EACH_YEAR"
                << "03-11 08:00:00" << day << qint64(-60000) << killed << qint64(-3000) << qint64(3000) << 0
                << qint64(13000) << "2027-03-11 08:00:00";
        QTest::newRow("day at midnight, killed before, back after")
                << "EACH_DAY"
                << "00:00:00"
                << "2026-03-11 00:00:00" << qint64(-60000) << killed << qint64(-3000) << qint64(3000) << 0
                << qint64(13000) << "2026-03-12 00:00:00";
    }

    void memoryCarriesATimeOverARestart()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, time);
        QFETCH(qint64, firstStartMs);
        QFETCH(qint64, stopMs);
        QFETCH(qint64, endMs);
        QFETCH(qint64, startMs);
        QFETCH(int, firstFirings);
        QFETCH(qint64, dueMs);
        QFETCH(QString, nextTime);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("state/schedule"));
        const QDateTime due = at(qPrintable(time));
        const QVariantMap calendar = trigger(type, value);

        const QList<qint64> first = live(note, calendar, due, firstStartMs, firstStartMs + 500, endMs, stopMs);
        QCOMPARE(first.size(), firstFirings);
        const qint64 loadMs = startMs + 500;
        const qint64 lastMs = qMax(dueMs, startMs + 10000) + 60000;
        const QList<qint64> second = live(note, calendar, due, startMs, loadMs, lastMs);
        if (dueMs < 0) {
            QCOMPARE(second, QList<qint64>());
        } else {
            // The first tick at or after it.
            qint64 expected = loadMs + 300;
            while (expected < dueMs)
                expected += 1000;
            QCOMPARE(second, QList<qint64> {expected});
        }
        // Owner-only from their creation on.
        QCOMPARE(int(QFileInfo(note).permissions() & 0x0077), 0);
        QCOMPARE(int(QFileInfo(dir.filePath(QStringLiteral("state"))).permissions() & 0x0077), 0);

        // The period after it as usual.
        VekPdtServerCrontab again;
        setClock(again);
        now = due.addMSecs(lastMs + 1000);
        again.setMemoryFile(note);
        again.registerTask(calendar);
        QCOMPARE(again.nextRun(0), at(qPrintable(nextTime)));
    }

    // Every moment of a stop or a kill near a calendar time, half a second
    // apart, followed by a start: the time fires once in all, never twice
    // and never not at all.
    void everyRestartFiresTheTimeOnce_data()
    {
        QTest::addColumn<bool>("stopped"); // SIGTERM, else kill -9
        QTest::addColumn<qint64>("stopLastsMs");
        QTest::addColumn<qint64>("gapMs"); // from the end to the next start
        QTest::newRow("kill -9, back at once") << false << qint64(0) << qint64(400);
        QTest::newRow("kill -9, back 5 s later") << false << qint64(0) << qint64(5000);
        QTest::newRow("SIGTERM, nothing to wait for") << true << qint64(200) << qint64(400);
        QTest::newRow("SIGTERM, runs hold the stop 30 s") << true << qint64(30000) << qint64(400);
    }

    void everyRestartFiresTheTimeOnce()
    {
        QFETCH(bool, stopped);
        QFETCH(qint64, stopLastsMs);
        QFETCH(qint64, gapMs);
        const ZoneGuard zoneGuard("UTC");
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        for (qint64 atMs = -20000; atMs <= 20000; atMs += 500) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString note = dir.filePath(QStringLiteral("schedule"));
            const qint64 endMs = atMs + stopLastsMs;
            const QList<qint64> first = live(note, daily, due, -120000, -119500, endMs, stopped ? atMs : LLONG_MAX);
            const QList<qint64> second = live(note, daily, due, endMs + gapMs, endMs + gapMs + 700, 60000 + endMs);
            QVERIFY2(first.size() + second.size() == 1,
                     qPrintable(QStringLiteral("ended at %1 ms: fired %2 times before and %3 times after the restart")
                                        .arg(atMs)
                                        .arg(first.size())
                                        .arg(second.size())));
            // Never before its time.
            QVERIFY((first + second).first() >= 0);
        }
    }

    // A start that ends before its schedule's first tick (stopped or
    // killed while it loads its tasks, 6 s into its lead, with the calendar
    // time come meanwhile), and a start again a second later: the time
    // fires once, at the second start, whatever the memory held before the
    // first one; the moment the first noted lies before the time.
    void startEndedBeforeItsFirstTick_data()
    {
        QTest::addColumn<QString>("memory");
        QTest::addColumn<bool>("stopped"); // SIGTERM, else kill -9
        for (const char *memory : {"nothing", "a restart's moment", "an outage's moment", "garbled"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, stopped").arg(QLatin1String(memory))))
                    << QString::fromLatin1(memory) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, killed").arg(QLatin1String(memory))))
                    << QString::fromLatin1(memory) << false;
        }
    }

    void startEndedBeforeItsFirstTick()
    {
        QFETCH(QString, memory);
        QFETCH(bool, stopped);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        if (memory == QLatin1String("a restart's moment"))
            QVERIFY(live(note, daily, due, -60000, -59500, -20000, -20000).isEmpty());
        if (memory == QLatin1String("an outage's moment"))
            QVERIFY(live(note, daily, due, -900000, -899500, -600000, -600000).isEmpty());
        if (memory == QLatin1String("garbled"))
            QVERIFY(writeFile(note, QByteArray(8192, '\x5a')));
        {
            VekPdtServerCrontab first;
            setClock(first);
            now = due.addMSecs(-6000);
            first.setDueSince(now);
            first.setMemoryFile(note);
            now = due.addMSecs(1500);
            first.registerTask(daily);
            if (stopped)
                first.retire();
        }
        const LogCount before(QStringLiteral("the schedule goes on from 2026-03-11 07:59:"), 1);
        QCOMPARE(live(note, daily, due, 2500, 3000, 60000), QList<qint64> {13300});
        QCOMPARE(before.count, 1);
    }

    // A service killed while a tick hands out its runs, and started again
    // at once: the time the tick fires is noted before the first run
    // starts, so the next start does not owe it again.
    void timeNotedBeforeItsRunsStart()
    {
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        VekPdtServerCrontab first;
        setClock(first);
        now = due.addSecs(-60);
        first.setMemoryFile(note);
        first.registerTask(daily);
        QDateTime nextOfAStartThen;
        connect(&first, &VekPdtServerCrontab::taskTriggered, this, [this, &note, &daily, &nextOfAStartThen]() {
            VekPdtServerCrontab again;
            setClock(again);
            again.setDueSince(now.addMSecs(100));
            again.setMemoryFile(note);
            again.registerTask(daily);
            nextOfAStartThen = again.nextRun(0);
        });
        for (now = due.addMSecs(-59700); now < due.addSecs(2); now = now.addSecs(1))
            tick(first);
        QCOMPARE(nextOfAStartThen, at("2026-03-12 08:00:00"));
    }

    // The wall clock set back over a calendar time that fired: not while
    // the service runs on, nor after a restart, does it fire again; the
    // start that finds the clock behind says so.
    void clockSetBackFiresNoTimeTwice_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("set back while the service ran") << true;
        QTest::newRow("set back while it was down") << false;
    }

    void clockSetBackFiresNoTimeTwice()
    {
        QFETCH(bool, whileRunning);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        int firings = 0;
        qint64 backAtMs = 0;
        {
            VekPdtServerCrontab first;
            setClock(first);
            now = due.addSecs(-60);
            first.setMemoryFile(note);
            first.registerTask(daily);
            connect(&first, &VekPdtServerCrontab::taskTriggered, this, [&firings]() { ++firings; });
            for (now = due.addMSecs(-59700); now < due.addSecs(20); now = now.addSecs(1))
                tick(first);
            QCOMPARE(firings, 1);
            // An hour back, and on for a minute, then killed.
            if (whileRunning) {
                for (now = now.addSecs(-3600); now < due.addSecs(-3600 + 80); now = now.addSecs(1))
                    tick(first);
                backAtMs = due.msecsTo(now);
            } else {
                backAtMs = due.msecsTo(now) - 3600000;
            }
        }
        const LogCount behind(QStringLiteral("s behind the moment the schedule had reached"), 0);
        VekPdtServerCrontab again;
        setClock(again);
        now = due.addMSecs(backAtMs + 500);
        again.setDueSince(now);
        again.setMemoryFile(note);
        again.registerTask(daily);
        connect(&again, &VekPdtServerCrontab::taskTriggered, this, [&firings]() { ++firings; });
        // Through the time once more, as the clock now shows it.
        for (; now < due.addSecs(60); now = now.addSecs(1))
            tick(again);
        QCOMPARE(firings, 1);
        QCOMPARE(again.nextRun(0), at("2026-03-12 08:00:00"));
        QCOMPARE(behind.count, 1);
    }

    // What a start finds in its memory, whole or not: a torn copy leaves the
    // other (they lie 4 KiB apart, so that a torn sector or page takes one
    // at most); a note with no whole copy, or none that can be kept, is
    // named in the log and not trusted, and the start counts from its own
    // beginning, as a first start does; so does one whose note is missing,
    // and it says that the gap is lost when a service ran on the root
    // before. The service was killed 3 s before the time and is back 3 s
    // after it.
    void damagedMemoryIsNotTrusted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("ranBefore");
        QTest::addColumn<int>("firings");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("level"); // the lowest log level that shows it
        QTest::newRow("whole") << "none" << true << 1 << "the schedule goes on from" << 1;
        QTest::newRow("first copy torn") << "tear 0" << true << 1 << "the schedule goes on from" << 1;
        QTest::newRow("second copy torn") << "tear 1" << true << 1 << "the schedule goes on from" << 1;
        QTest::newRow("the first 4 KiB garbled") << "page 0" << true << 1 << "the schedule goes on from" << 1;
        QTest::newRow("both copies torn") << "tear both" << true << 0 << "is torn or garbled and is not trusted" << 0;
        QTest::newRow("cut short") << "cut" << true << 0 << "is torn or garbled and is not trusted" << 0;
        QTest::newRow("text in its place") << "text" << true << 0 << "is torn or garbled and is not trusted" << 0;
        QTest::newRow("emptied") << "empty" << true << 0 << "holds no moment yet" << 1;
        QTest::newRow("missing, on a first start") << "remove" << false << 0 << "holds no moment yet" << 1;
        QTest::newRow("missing, after a service ran on the root")
                << "remove" << true << 0 << "is missing, though a service ran on this root before" << 0;
        QTest::newRow("a folder in its place") << "folder" << true << 0 << "cannot be kept" << 0;
        QTest::newRow("a link in its place") << "link" << true << 0 << "cannot be kept" << 0;
    }

    void damagedMemoryIsNotTrusted()
    {
        QFETCH(QString, damage);
        QFETCH(bool, ranBefore);
        QFETCH(int, firings);
        QFETCH(QString, logged);
        QFETCH(int, level);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        QVERIFY(live(note, daily, due, -60000, -59500, -3000).isEmpty());
        QCOMPARE(QFileInfo(note).size(), qint64(8192));

        const QByteArray torn("\x13\x37\x13\x37\x13\x37\x13\x37");
        if (damage == QLatin1String("tear 0") || damage == QLatin1String("tear both"))
            QVERIFY(writeFile(note, torn, 8));
        if (damage == QLatin1String("tear 1") || damage == QLatin1String("tear both"))
            QVERIFY(writeFile(note, torn, 4096 + 8));
        if (damage == QLatin1String("page 0"))
            QVERIFY(writeFile(note, QByteArray(4096, '\x5a'), 0));
        if (damage == QLatin1String("cut"))
            QVERIFY(QFile::resize(note, 20));
        if (damage == QLatin1String("text"))
            QVERIFY(writeFile(note, QByteArray("2026-03-11 07:59:57\n")));
        if (damage == QLatin1String("empty"))
            QVERIFY(QFile::resize(note, 0));
        if (damage == QLatin1String("remove"))
            QVERIFY(QFile::remove(note));
        if (damage == QLatin1String("folder"))
            QVERIFY(QFile::remove(note) && QDir().mkdir(note));
        if (damage == QLatin1String("link")) {
            QVERIFY(QFile::rename(note, note + QStringLiteral(".elsewhere")));
            QVERIFY(QFile::link(note + QStringLiteral(".elsewhere"), note));
        }

        const LogCount lines(logged, level);
        QCOMPARE(live(note, daily, due, 3000, 3500, 80000, LLONG_MAX, ranBefore).size(), firings);
        QCOMPARE(lines.count, 1);
        if (damage == QLatin1String("link"))
            QVERIFY(QFileInfo(note).isSymLink());
    }

    // What a start makes of the gap between the moment its memory noted and
    // its own beginning, and what it says of it at the level the user
    // reads: a restart goes on (said at the info level); an outage is not
    // caught up, and says so as a warning; a note less than a second ahead
    // (the start's moment is known to the clock's tick) is a restart; a
    // clock set back up to a day fires nothing twice and warns; a note more
    // than a day ahead is a wrong clock's: said as an error, disregarded,
    // and noted afresh. Moments in ms from a daily task's time; the first
    // service starts 80 s before it stops, the second runs to 60 s after the
    // time and is killed, and a third starts 2 s later: a restart each time.
    void whatAStartMakesOfTheGap_data()
    {
        QTest::addColumn<qint64>("firstStopMs");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<int>("firings");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("level");          // the lowest log level that shows it
        QTest::addColumn<QString>("thenLogged"); // by a start 2 s after the second service was killed
        const qint64 day = 86400000;
        const char *const goesOn = "the schedule goes on from";
        const char *const behind = "s behind the moment the schedule had reached";
        const char *const wrong = "taken for the note of a wrong clock and disregarded";
        QTest::newRow("restart") << qint64(-20000) << qint64(10000) << 1 << goesOn << 1 << goesOn;
        QTest::newRow("outage") << qint64(-600000) << qint64(10000) << 0
                                << "calendar times in between are not caught up" << 0 << goesOn;
        QTest::newRow("half a second ahead") << qint64(20000) << qint64(19500) << 0 << goesOn << 1 << goesOn;
        QTest::newRow("an hour ahead") << qint64(20000) << qint64(20000 - 3600000) << 0 << behind << 0 << behind;
        QTest::newRow("a day less a minute ahead")
                << qint64(20000) << qint64(20000 - day + 60000) << 0 << behind << 0 << behind;
        QTest::newRow("a day and a minute ahead")
                << qint64(20000) << qint64(20000 - day - 60000) << 1 << wrong << 0 << goesOn;
        QTest::newRow("a month ahead") << qint64(30 * day) << qint64(-60000) << 1 << wrong << 0 << goesOn;
    }

    void whatAStartMakesOfTheGap()
    {
        QFETCH(qint64, firstStopMs);
        QFETCH(qint64, startMs);
        QFETCH(int, firings);
        QFETCH(QString, logged);
        QFETCH(int, level);
        QFETCH(QString, thenLogged);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        live(note, daily, due, firstStopMs - 80000, firstStopMs - 79500, firstStopMs, firstStopMs);
        // Two minutes at most: through the time when it starts before it.
        const qint64 endMs = qMin<qint64>(60000, startMs + 120000);
        {
            const LogCount lines(logged, level);
            const LogCount quiet(logged, level - 1);
            QCOMPARE(live(note, daily, due, startMs, startMs + 500, endMs).size(), firings);
            QCOMPARE(lines.count, 1);
            QCOMPARE(quiet.count, 0);
        }
        // The note is one to go on from, whatever this start found.
        const LogCount then(thenLogged, 1);
        QVERIFY(live(note, daily, due, endMs + 2000, endMs + 2500, endMs + 20000).isEmpty());
        QCOMPARE(then.count, 1);
    }

    // A stop whose signal comes while a tick hands out the runs of twelve
    // daily tasks due in the same second: the tick fires none after it, and
    // the service tells which of those it fired did not start. Each time
    // that did not run fires once at a restart (none after an outage), and
    // none that ran fires again, also when the stopping service is killed
    // before it retires its schedule. Each run left is named in the log,
    // and again, as lost, by a start too late to run it.
    void stopWhileATickFiresLeavesTheRestToTheNextStart_data()
    {
        QTest::addColumn<int>("emitted");    // before the stop; 0: the stop comes before the tick
        QTest::addColumn<int>("notStarted"); // of those, the last ones
        QTest::addColumn<bool>("retired");
        QTest::addColumn<qint64>("gapMs"); // from the stop to the next start
        QTest::addColumn<bool>("caughtUp");
        QTest::newRow("stop before the tick") << 0 << 0 << true << qint64(3000) << true;
        QTest::newRow("stop after the first") << 1 << 0 << true << qint64(3000) << true;
        QTest::newRow("stop after the first, which did not start") << 1 << 1 << true << qint64(3000) << true;
        QTest::newRow("stop after five, two did not start") << 5 << 2 << true << qint64(3000) << true;
        QTest::newRow("stop after the last, which did not start") << 12 << 1 << true << qint64(3000) << true;
        QTest::newRow("stop after all started") << 12 << 0 << true << qint64(3000) << true;
        QTest::newRow("stop after five, killed before it retired") << 5 << 2 << false << qint64(3000) << true;
        QTest::newRow("stop after five, back after the bound") << 5 << 2 << true << qint64(400000) << false;
    }

    void stopWhileATickFiresLeavesTheRestToTheNextStart()
    {
        QFETCH(int, emitted);
        QFETCH(int, notStarted);
        QFETCH(bool, retired);
        QFETCH(qint64, gapMs);
        QFETCH(bool, caughtUp);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        Life first;
        first.stopAfter = emitted;
        first.notStarted = notStarted;
        first.retire = retired;
        first.endMs = 20000;
        const LogCount left(QStringLiteral("did not run for its calendar time"), 0);
        const QList<int> ran = liveTwelve(note, due, first);
        QCOMPARE(ran.size(), emitted - notStarted);
        QCOMPARE(left.count, emitted > 0 ? 12 - ran.size() : 0);

        Life second;
        second.startMs = first.endMs + gapMs;
        second.endMs = second.startMs + 60000;
        const LogCount lost(QStringLiteral("left to this start: this start began more than 5 minutes after it"), 0);
        const QList<int> ranThen = liveTwelve(note, due, second);
        QCOMPARE(lost.count, caughtUp ? 0 : notStarted + (emitted > 0 ? 12 - emitted : 0));
        QList<int> all = ran + ranThen;
        std::sort(all.begin(), all.end());
        QList<int> once;
        for (int task = 1; task <= 12; ++task)
            once << task;
        if (caughtUp)
            QCOMPARE(all, once);
        else
            QCOMPARE(ranThen, QList<int>());
    }

    void runLeftWhileTheServiceGoesOnHoldsTheBound_data()
    {
        QTest::addColumn<int>("goesOnS");
        QTest::addColumn<bool>("runs");
        QTest::newRow("stopped 10 s later") << 10 << true;
        QTest::newRow("stopped 6 minutes later") << 360 << false;
    }

    // A run whose keeper alone was stopped is left to the next start while
    // the service goes on, and the moment the memory notes moves on past
    // its time: the next start runs it only within the bound of its time,
    // and names it where it does not.
    void runLeftWhileTheServiceGoesOnHoldsTheBound()
    {
        QFETCH(int, goesOnS);
        QFETCH(bool, runs);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        const qint64 endMs = goesOnS * 1000;
        {
            VekPdtServerCrontab crontab;
            bool stopping = false;
            crontab.setStopCheck([&stopping]() { return stopping; });
            const QDateTime firedFor = fireOnce(crontab, note, daily, due);
            QCOMPARE(firedFor, due);
            const LogCount keeperStopped(QStringLiteral("task 1 did not run for its calendar time 2026-03-11 08:00:00: "
                                                        "its keeper was stopped before its program started; the "
                                                        "next start runs it"),
                                         0);
            crontab.leaveToNextStart(1, firedFor);
            QCOMPARE(keeperStopped.count, 1);
            for (qint64 ms = 1300; ms <= endMs; ms += 1000) {
                now = due.addMSecs(ms);
                tick(crontab);
            }
            stopping = true;
            crontab.retire();
        }
        const LogCount lost(QStringLiteral("task 1 does not run for its calendar time 2026-03-11 08:00:00, which the "
                                           "stopped service left to this start: this start began more than 5 "
                                           "minutes after it"),
                            0);
        QCOMPARE(live(note, daily, due, endMs + 2000, endMs + 3000, endMs + 30000).size(), runs ? 1 : 0);
        QCOMPARE(lost.count, runs ? 0 : 1);
    }

    // A run handed over once the schedule retired (its memory on the disk
    // and closed) can no longer be owed: it is named as lost, as an error,
    // and the next start does not run it.
    void runLeftAfterTheScheduleRetiredIsNamedLost()
    {
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        const QVariantMap daily = trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"));
        {
            VekPdtServerCrontab crontab;
            const QDateTime firedFor = fireOnce(crontab, note, daily, due);
            QCOMPARE(firedFor, due);
            crontab.setStopCheck([] { return true; });
            crontab.retire();
            int errors = 0;
            const QMetaObject::Connection counting = connect(
                    TLogger::instance(), &TLogger::logWrited, this,
                    [&errors](const QString &iLine, const QString &iType) {
                        errors += iType == QLatin1String("ERROR")
                                  && iLine.startsWith(QLatin1String("task 1 did not run for its calendar time "
                                                                    "2026-03-11 08:00:00: the service stops; the "
                                                                    "schedule's memory was closed already"));
                    });
            crontab.leaveToNextStart(1, firedFor);
            disconnect(counting);
            QCOMPARE(errors, 1);
        }
        QCOMPARE(live(note, daily, due, 3000, 3000, 60000), QList<qint64>());
    }

    // Runs a stop left stay owed until they fire: a start killed within its
    // lead leaves them to the one after it, and a stop that keeps one from
    // starting again leaves it again; a run left for a time its task no
    // longer has is named and not run.
    void leftRunsStayOwedUntilTheyFire_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("secondRuns");
        QTest::addColumn<int>("thirdRuns");
        QTest::newRow("the next start is killed within its lead") << "killed" << 0 << 7;
        QTest::newRow("the next start's stop keeps two from starting") << "stopped" << 5 << 2;
        QTest::newRow("the tasks' time changed meanwhile") << "changed" << 0 << 0;
    }

    void leftRunsStayOwedUntilTheyFire()
    {
        QFETCH(QString, then);
        QFETCH(int, secondRuns);
        QFETCH(int, thirdRuns);
        const ZoneGuard zoneGuard("UTC");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString note = dir.filePath(QStringLiteral("schedule"));
        const QDateTime due = at("2026-03-11 08:00:00");
        Life first;
        first.stopAfter = 7;
        first.notStarted = 2;
        first.endMs = 20000;
        const QList<int> ran = liveTwelve(note, due, first);
        QCOMPARE(ran.size(), 5);

        Life second;
        second.startMs = 22000;
        second.retire = then != QLatin1String("killed");
        second.endMs = second.retire ? 40000 : 28000;
        if (then == QLatin1String("stopped")) {
            second.stopAfter = 7;
            second.notStarted = 2;
        }
        if (then == QLatin1String("changed"))
            second.value = QStringLiteral("07:00:00");
        const LogCount gone(QStringLiteral("which the stopped service left to this start: the task no longer has that "
                                           "time"),
                            0);
        const QList<int> ranThen = liveTwelve(note, due, second);
        QCOMPARE(ranThen.size(), secondRuns);
        QCOMPARE(gone.count, then == QLatin1String("changed") ? 7 : 0);

        Life third;
        third.startMs = second.endMs + 2000;
        third.endMs = third.startMs + 60000;
        const QList<int> ranLast = liveTwelve(note, due, third);
        QCOMPARE(ranLast.size(), thirdRuns);
        QList<int> all = ran + ranThen + ranLast;
        std::sort(all.begin(), all.end());
        QCOMPARE(std::unique(all.begin(), all.end()), all.end());
        if (then != QLatin1String("changed"))
            QCOMPARE(all.size(), 12);
    }

    void waitProcessHoldsUntilRearmed_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<QList<int>>("firingsPerDay");
        QTest::newRow("without wait") << false << QList<int> {1, 2, 3, 4};
        QTest::newRow("with wait") << true << QList<int> {1, 1, 2, 2};
    }

    void waitProcessHoldsUntilRearmed()
    {
        QFETCH(bool, wait);
        QFETCH(QList<int>, firingsPerDay);
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = at("2026-03-10 07:00:00");
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("08:00:00"), 3, wait));
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("23:00:00"), 4));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        QList<int> counts;
        for (int day = 0; day < 4; ++day) {
            now = at("2026-03-10 08:00:00").addDays(day);
            tick(crontab);
            if (day == 1)
                crontab.rearmTask(3); // the run of the first firing has ended
            int count = 0;
            for (const QList<QVariant> &args : qAsConst(spy))
                count += args.at(0).toInt() == 3;
            counts << count;
        }
        QCOMPARE(counts, firingsPerDay);
    }

    void dueTriggersFireInRegistrationOrder()
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = at("2026-03-10 07:00:00");
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("07:30:00"), 5));
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("07:30:00"), 2));
        crontab.registerTask(trigger(QStringLiteral("EACH_DAY"), QStringLiteral("07:20:00"), 9));
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        now = at("2026-03-10 07:30:00");
        tick(crontab);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toInt(), 5);
        QCOMPARE(spy.at(1).at(0).toInt(), 2);
        QCOMPARE(spy.at(2).at(0).toInt(), 9);
    }

    void clearTaskLeavesNothingToFire()
    {
        VekPdtServerCrontab crontab;
        setClock(crontab);
        now = at("2026-03-10 07:00:00");
        crontab.registerTask(trigger(QStringLiteral("INTERVAL"), QStringLiteral("1")));
        crontab.clearTask();
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        now = now.addSecs(10);
        tick(crontab);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(crontab.taskCount(), 0);
    }

    void workerTicksReachTheOwnerThread()
    {
        VekPdtServerCrontab crontab;
        crontab.registerTask(trigger(QStringLiteral("INTERVAL"), QStringLiteral("1"), 11));
        QThread *firedOn = nullptr;
        connect(&crontab, &VekPdtServerCrontab::taskTriggered, this,
                [&firedOn]() { firedOn = QThread::currentThread(); });
        QSignalSpy spy(&crontab, &VekPdtServerCrontab::taskTriggered);
        crontab.start();
        QVERIFY(spy.wait(5000));
        QCOMPARE(firedOn, QThread::currentThread());
        // Destroyed while running: it stops its worker first.
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerCrontab)
#include "tst_vekpdtservercrontab.moc"
