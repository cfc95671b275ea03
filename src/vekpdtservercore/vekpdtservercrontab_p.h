#ifndef VEKPDTSERVERCRONTAB_P_H
#define VEKPDTSERVERCRONTAB_P_H

#include "vekpdtservercrontab.h"
#include "vekpdtservercrontabnote_p.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHash>

#include <climits>
#include <deque>

//! One registered trigger.
struct CrontabTask
{
    enum Kind : qint8 { EachYear = 0, EachMonth = 1, EachWeek = 2, EachDay = 3, Interval = 4, Invalid = -1 };

    // Widest members first: a schedule holds up to 100,000 of these, and the
    // tick reads every one of them.
    // Calendar kinds: milliseconds since the epoch (UTC). INTERVAL:
    // milliseconds on the monotonic clock, which no setting of the system
    // clock moves.
    qint64 nextRunMs = 0;
    QVariant data;
    int taskId = 0;
    qint32 interval = 0;    // seconds (INTERVAL)
    qint32 timeOfDayMs = 0; // configured time of day (calendar kinds)
    // How far the lead of a start moved the calendar time on: the time
    // itself is nextRunMs - heldMs.
    qint32 heldMs = 0;
    Kind kind = Invalid;
    qint8 month = 1;    // EACH_YEAR
    qint8 day = 1;      // EACH_YEAR, EACH_MONTH
    qint8 weekday = 1;  // EACH_WEEK, 1 Monday to 7 Sunday
    bool never = false; // never due: the trigger could not be understood
    bool waitProcess = false;
    bool armed = true;
};

/*!
 * The local calendar around one local day, as days since 1970-01-01: what
 * every calendar trigger's next run is built from. Made once per local day
 * and not per trigger, so that moving a due trigger on is integer arithmetic.
 */
struct CrontabCalendar
{
    qint64 today = LLONG_MIN; // local days since the epoch
    int weekday = 1;          // of today, 1 Monday to 7 Sunday
    // The first day and the length of this month [0] and the next [1].
    qint64 monthStart[2] = {0, 0};
    int monthLength[2] = {0, 0};
    // The same for every month of this year [0] and the next [1].
    qint64 yearMonthStart[2][12] = {};
    int yearMonthLength[2][12] = {};

    //! Fills the calendar for the local day iDays.
    void setToday(qint64 iDays);
};

/*!
 * The system zone's offsets, learnt a day at a time. Without TZ in the
 * environment the C library checks the zone file at every conversion, and a
 * schedule of many triggers would convert thousands of times per tick, all
 * within days of now. A day whose offset is the same at every probe (three
 * hours apart) converts by arithmetic; a local time within two days of a
 * change of offset goes through QDateTime as it always did, so the C library
 * keeps deciding about times that occur twice or never.
 */
class CrontabLocalZone
{
public:
    //! The local wall-clock time of the instant iUtcMs, as milliseconds
    //! since 1970-01-01 00:00 of that wall clock.
    qint64 toLocal(qint64 iUtcMs);
    //! The instant at which the local clock shows iLocalMs (milliseconds
    //! since 1970-01-01 00:00 of the wall clock).
    qint64 toUtc(qint64 iLocalMs);
    //! The instant iUtcMs in local time, asked of the C library (once per
    //! tick): forgets what was learnt when the zone no longer agrees with it
    //! or when it is an hour old, so a change of the system zone is seen.
    QDateTime refresh(qint64 iUtcMs);

    static qint64 localMs(const QDate &iDate, const QTime &iTime);

private:
    static const qint32 notUniform = INT_MIN;
    struct CachedDate
    {
        qint64 julianDay = LLONG_MIN;
        qint32 offsetSecs = notUniform;
    };

    //! Offset of UTC day iDay (days since the epoch), or notUniform.
    qint32 utcDayOffset(qint64 iDay);
    //! Offset valid for every local time of local day iJulianDay, or notUniform.
    qint32 localDateOffset(qint64 iJulianDay);
    void clear();

    QHash<qint64, qint32> utcDays;
    QHash<qint64, qint32> localDates;
    CachedDate recent[16];
    qint64 learntAt = 0;
};

class VekPdtServerCrontabPrivate
{
    Q_DECLARE_PUBLIC(VekPdtServerCrontab)

public:
    explicit VekPdtServerCrontabPrivate(VekPdtServerCrontab *iQ);

    //! The clock's instant, as milliseconds since the epoch; no zone involved.
    qint64 nowUtcMs() const;
    //! Milliseconds on the monotonic clock that intervals count on.
    qint64 nowMonotonicMs() const;
    //! Moves the task's next run on: a calendar trigger to its first time
    //! after the instant iAfterMs, which lies on the local day the calendar
    //! holds, and not sooner than iNotBeforeMs; an interval by one interval.
    void computeNextRun(CrontabTask &ioTask, qint64 iAfterMs, const CrontabCalendar &iCalendar,
                        qint64 iNotBeforeMs = 0);
    //! The local day of the task's time in the period (of its kind) that
    //! holds the calendar's day (iPeriod 0), or in the period after it (1).
    static qint64 periodDay(const CrontabTask &iTask, const CrontabCalendar &iCalendar, int iPeriod);
    //! The calendar of the local day iLocalDays, rebuilt when the day changed.
    const CrontabCalendar &calendarOf(qint64 iLocalDays);
    //! The configured date and time of a calendar value, parsed once per
    //! distinct value; false when it is not valid.
    bool parseCalendarValue(CrontabTask::Kind iKind, const QString &iValue, QDate *oDate, QTime *oTime);
    //! The moment a calendar trigger registered at iNowMs counts from:
    //! setDueSince()'s, or the registration's when that is earlier.
    qint64 sinceMs(qint64 iNowMs) const;
    //! Notes in the memory that a tick at iNowMs considered the calendar
    //! times up to it (up to a held one), with the runs owed; iFlush: starts
    //! putting it on the disk too.
    void noteConsidered(qint64 iNowMs, bool iFlush);
    //! Writes the runs owed into the memory at once, and starts putting it
    //! on the disk.
    void noteOwed();
    //! What the memory keeps owed: the runs owed, then those left unclaimed.
    QVector<VekPdtServerCrontabNote::Left> leftToNote() const { return unclaimed.isEmpty() ? owed : owed + unclaimed; }
    //! The run of task iTaskId for its calendar time iTimeMs did not start,
    //! because the service stops: owed to the next start, and logged.
    void leave(int iTaskId, qint64 iTimeMs);
    //! Logs as lost, for iWhy, each run the stopped schedule left to this
    //! start (a start that does not go on from its memory).
    void logLost(const QString &iWhy);
    //! The line that names the run iLeft the stopped schedule left as not
    //! run, for iWhy.
    static QString lostRunText(const VekPdtServerCrontabNote::Left &iLeft, const QString &iWhy);
    //! Why a start past the restart bound runs no run left to it.
    static QString pastTheBound();
    //! Whether the service stops (setStopCheck()).
    bool isStopping() const;
    //! The times the stopped service left, within the bound of this start
    //! (from iSinceMs); those past it are named as lost.
    QVector<VekPdtServerCrontabNote::Left> takeRecentLeft(qint64 iSinceMs) const;
    //! Logs and forgets the runs the stopped schedule left that no
    //! registered trigger claimed: their tasks no longer have those times.
    void dropUnclaimed();
    //! Before the calendar time iTimeMs of task iTaskId fires at a tick at
    //! iNowMs: no longer owed, and the memory notes the tick's moment
    //! unless iNoted says it did already and nothing owed changed.
    void noteBeforeFiring(int iTaskId, qint64 iTimeMs, qint64 iNowMs, bool iNoted);
    //! Emits taskTriggered() for ioTask, whose calendar time is iTimeMs (0
    //! for an interval); false when the receiver retired the schedule.
    bool fire(CrontabTask &ioTask, qint64 iTimeMs);
    //! Logs that writing the memory failed (once while it keeps failing).
    void noteFailed(bool iFailed, const QString &iReason);

    struct ParsedValue
    {
        QDate date;
        QTime time;
        bool valid = false;
    };

    // Blocks that never move: registering 100,000 triggers touches each
    // record's memory once instead of copying the list at every growth
    // (first touches of memory are what registration mostly costs).
    std::deque<CrontabTask> tasks;
    VekPdtServerCrontab::Clock clock;
    VekPdtServerCrontab::MonotonicClock monotonicClock;
    QElapsedTimer monotonic;
    //! Set by the worker when it posts a tick, cleared when the tick is
    //! handled: ticks that fall due while the owner thread is held up by a
    //! long trigger are one tick, not a queue of them.
    QAtomicInt tickPending;
    //! setDueSince(), as milliseconds since the epoch; 0: none.
    qint64 dueSinceMs = 0;
    //! The memory (setMemoryFile()), and its path for the log.
    VekPdtServerCrontabNote note;
    QString notePath;
    //! Set while writing the note fails, so that the log says so once.
    bool noteFailing = false;
    //! The last moment the ticks considered, and the last one noted.
    qint64 consideredMs = 0;
    qint64 notedMs = 0;
    //! Calendar times a start owes that the lead holds back (they fire at
    //! the first tick at or after holdUntilMs): until then the memory notes
    //! no moment past holdAtMs, so that a start after this one still owes
    //! them.
    qint64 holdAtMs = LLONG_MAX;
    qint64 holdUntilMs = LLONG_MIN;
    //! Runs of calendar times a stopped schedule left, as the memory holds
    //! them: those no registered trigger has claimed yet.
    QVector<VekPdtServerCrontabNote::Left> unclaimed;
    //! Runs owed: those of the stopped schedule that a trigger claimed and
    //! has not fired yet, and those this schedule leaves as it stops. The
    //! memory holds them until they fire.
    QVector<VekPdtServerCrontabNote::Left> owed;
    //! While taskTriggered() is emitted for a calendar time: that time.
    qint64 firingMs = 0;
    std::function<bool()> stopping;
    bool retired = false;
    CrontabLocalZone zone;
    CrontabCalendar calendar;
    QHash<QString, ParsedValue> parsedValues[4];
    VekPdtServerCrontab *q_ptr;
};

#endif // VEKPDTSERVERCRONTAB_P_H
