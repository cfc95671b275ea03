#ifndef VEKPDTSERVERCRONTAB_H
#define VEKPDTSERVERCRONTAB_H

#include "tautotestexport.h"
#include "vekpdtservercore_export.h"

#include <QDateTime>
#include <QThread>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class VekPdtServerCrontabPrivate;

/*!
 * The service's timetable. The object lives on the thread that creates it
 * (the service core's); only the 1000 ms tick timer lives in the worker
 * thread, whose event loop does nothing else. Every tick is therefore
 * handled, and taskTriggered() emitted, on the owner thread, which must run
 * an event loop.
 *
 * A trigger map holds "task_id", "trigger_type" (EACH_YEAR "MM-dd HH:mm:ss",
 * EACH_MONTH "dd HH:mm:ss", EACH_WEEK "d HH:mm:ss" with 1 Monday to 7
 * Sunday, EACH_DAY "HH:mm:ss", or INTERVAL in seconds, any letter case),
 * "value", and optionally "data" (handed out with every firing) and
 * "wait_process" (fire again only after rearmTask()). Calendar triggers
 * follow the wall clock and fire at the first tick at or after their time,
 * and with a memory (setMemoryFile()) a restart fires once what came while
 * no schedule ran; INTERVAL triggers count on the monotonic clock, so
 * setting the system clock neither holds them back nor makes them catch up.
 *
 * Internal to the service library.
 */
class VEK_AUTOTEST_EXPORT(VEKPDTSERVERCORE_EXPORT) VekPdtServerCrontab : public QThread
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using MonotonicClock = std::function<qint64()>;

    explicit VekPdtServerCrontab(QObject *iParent = nullptr);
    //! Stops the worker first when it still runs.
    ~VekPdtServerCrontab() override;

    //! Replaces the source of the current time (tests drive the calendar
    //! with it): the instant it gives is read in the system's local time. An
    //! empty function restores the system clock. Without a monotonic clock
    //! of their own (setMonotonicClock()), intervals follow it too.
    void setClock(const Clock &iClock);
    //! Replaces the clock INTERVAL triggers count on (milliseconds; by
    //! default the system's monotonic clock, which a change of the wall
    //! clock does not move). An empty function restores the default.
    void setMonotonicClock(const MonotonicClock &iClock);
    //! Calendar triggers registered from now on count from iSince instead
    //! of the moment they are registered, when that is earlier. A calendar
    //! trigger is first due at its first time at or after the moment it
    //! counts from, but not sooner than 10 s after that moment: a time
    //! within those 10 s fires once when they have passed, and a time that
    //! fell between iSince and the registration fires once at the first
    //! tick. The service hands it the moment its process started, so that
    //! neither a slow start nor what the start waited for makes a daily
    //! task skip its day. An invalid instant restores the default.
    void setDueSince(const QDateTime &iSince);
    /*!
     * The schedule's memory: the file iPath, in which the schedule notes as
     * it runs up to which moment it has considered calendar times: every
     * time up to it was fired or handed out, and one held back or not yet
     * fired lies after it (noted at once, as the moment this schedule
     * counts from; before a tick fires one; on the disk by retire()), and
     * the runs of calendar times a stop kept from starting
     * (leaveToNextStart()), so that the next start fires once each time
     * that came after that moment, and those runs. Reads what the schedule
     * of a stopped service noted there: calendar triggers registered from
     * now on count from just after that moment instead of from
     * setDueSince()'s when the start is a restart (it began at most 5
     * minutes after that moment) or the wall clock is behind that moment by
     * up to a day; after a longer outage, or when the
     * moment lies more than a day ahead (a wrong clock's, disregarded and
     * noted afresh), from setDueSince()'s. A time at or before the moment
     * noted never fires again, unless its run was left. A note that is
     * torn, garbled or cannot be kept is logged and not trusted; a missing
     * one is logged as lost when iRanBefore (a service ran on this root
     * before). Call it after setDueSince(); the file and its folder are made
     * owner-only when missing.
     */
    void setMemoryFile(const QString &iPath, bool iRanBefore = false);
    //! While iStopping() is true a tick considers nothing: no trigger fires
    //! or moves on, and the memory stays where it is, so that the next
    //! start fires the calendar times that come while the service stops.
    //! A tick checks it again before each trigger it fires: a calendar time
    //! it does not fire then is left to the next start.
    void setStopCheck(const std::function<bool()> &iStopping);
    //! While taskTriggered() is emitted for a calendar time: that time;
    //! else (an interval, or no trigger being fired) an invalid instant.
    QDateTime firingTime() const;
    //! The run of task iTaskId for its calendar time iTime (firingTime() as
    //! it fired) did not start: a stop kept it from starting. The memory
    //! leaves it to the next start, which runs it once when it is a
    //! restart, and the log says so. Call it before retire(): after it, as
    //! without a memory, the run is lost, and the log says so as an error.
    void leaveToNextStart(int iTaskId, const QDateTime &iTime);
    //! Ends the schedule: ticks from now on consider nothing, and the
    //! memory is put on the disk and closed. The service calls it as it
    //! stops, once the runs it handed out have started or not, before it
    //! waits for them, and before a reload replaces the schedule.
    void retire();
    //! Number of registered triggers.
    int taskCount() const;
    //! When trigger iIndex is next due; invalid when it never is.
    QDateTime nextRun(int iIndex) const;

Q_SIGNALS:
    //! A trigger of task iTaskId is due; iData is the trigger's "data".
    void taskTriggered(int iTaskId, const QVariant &iData);

public Q_SLOTS:
    //! Adds one trigger and computes its first due time. A value that does
    //! not parse, an unknown type or an interval that is not positive is
    //! logged once and never becomes due.
    void registerTask(const QVariantMap &iData);
    //! Removes every trigger.
    void clearTask();
    //! Lets the "wait_process" triggers of task iTaskId fire again: the
    //! run they started has ended.
    void rearmTask(int iTaskId);

private Q_SLOTS:
    void onTimerTimeout();

protected:
    void run() override;

private:
    Q_DECLARE_PRIVATE_D(d, VekPdtServerCrontab)
    const std::unique_ptr<VekPdtServerCrontabPrivate> d;
    Q_DISABLE_COPY(VekPdtServerCrontab)
};

#endif // VEKPDTSERVERCRONTAB_H
