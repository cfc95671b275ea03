#include "vekpdtservercrontab.h"
#include "vekpdtservercrontab_p.h"

#include "vekpdtserverutil_p.h"

#include <QTimer>

#include <time.h>

#include <utility>

namespace {

// No calendar time fires sooner than this after the schedule starts counting
// (the service's start, or the trigger's registration): a time that falls
// within it waits until it has passed, and then fires once.
const qint64 kLeadMs = 10000;
// How often an idle schedule notes the moment it reached. It needs to be
// exact only where a calendar time is due (those ticks note it at once);
// between them the note only tells the next start how long the gap was.
const qint64 kNoteEveryMs = 5000;

const qint64 kMsPerDay = 86400000;
const qint64 kEpochJulianDay = 2440588; // 1970-01-01
// No zone changes its offset twice within this span.
const qint64 kProbeStepMs = 3 * 3600 * 1000;
const qint64 kRelearnAfterMs = 3600 * 1000;

qint64 floorDiv(qint64 iValue, qint64 iDivisor) { return iValue / iDivisor - (iValue % iDivisor < 0 ? 1 : 0); }

// Offset of the system zone at iUtcMs, as the C library gives it. Where it
// tells the offset itself, it is asked directly: QDateTime re-reads the zone
// (tzset) for every conversion, and learning a few days takes hundreds of
// them. CrontabLocalZone::clear() has the zone read afresh instead.
qint32 probeOffset(qint64 iUtcMs)
{
#ifdef Q_OS_UNIX
    const time_t secs = time_t(floorDiv(iUtcMs, 1000));
    tm parts {};
    if (localtime_r(&secs, &parts))
        return qint32(parts.tm_gmtoff);
#endif
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(iUtcMs, Qt::LocalTime);
    return qint32((CrontabLocalZone::localMs(local.date(), local.time()) - iUtcMs) / 1000);
}

// The first day of iYear-iMonth as days since the epoch, and its length.
qint64 monthStartDays(int iYear, int iMonth, int *oLength)
{
    const QDate first(iYear, iMonth, 1);
    *oLength = first.daysInMonth();
    return first.toJulianDay() - kEpochJulianDay;
}

// An interval is due up to just under a second early (whole seconds ahead,
// truncated toward zero). A calendar time is due only once it has come, so a
// time a service fired lies before the moment it stopped, and a service that
// starts after that moment never owes it again.
bool isDue(const CrontabTask &iTask, qint64 iNowMs, qint64 iNowMonotonicMs)
{
    if (iTask.kind == CrontabTask::Interval)
        return (iTask.nextRunMs - iNowMonotonicMs) / 1000 <= 0;
    return iTask.nextRunMs <= iNowMs;
}

CrontabTask::Kind kindOf(const QString &iType)
{
    if (iType == QLatin1String("EACH_YEAR"))
        return CrontabTask::EachYear;
    if (iType == QLatin1String("EACH_MONTH"))
        return CrontabTask::EachMonth;
    if (iType == QLatin1String("EACH_WEEK"))
        return CrontabTask::EachWeek;
    if (iType == QLatin1String("EACH_DAY"))
        return CrontabTask::EachDay;
    if (iType == QLatin1String("INTERVAL"))
        return CrontabTask::Interval;
    return CrontabTask::Invalid;
}

} // namespace

qint64 CrontabLocalZone::localMs(const QDate &iDate, const QTime &iTime)
{
    return (iDate.toJulianDay() - kEpochJulianDay) * kMsPerDay + iTime.msecsSinceStartOfDay();
}

qint32 CrontabLocalZone::utcDayOffset(qint64 iDay)
{
    const auto known = utcDays.constFind(iDay);
    if (known != utcDays.constEnd())
        return *known;
    const qint64 start = iDay * kMsPerDay;
    qint32 offset = probeOffset(start);
    for (qint64 probe = start + kProbeStepMs; probe <= start + kMsPerDay; probe += kProbeStepMs) {
        if (probeOffset(probe) != offset) {
            offset = notUniform;
            break;
        }
    }
    utcDays.insert(iDay, offset);
    return offset;
}

qint32 CrontabLocalZone::localDateOffset(qint64 iJulianDay)
{
    const auto known = localDates.constFind(iJulianDay);
    if (known != localDates.constEnd())
        return *known;
    // The local day lies within two UTC days under its offset. With two more
    // days of that offset on either side, no other offset (they differ by at
    // most 26 hours) can reach it: every local time of the day exists once.
    const qint64 dayStart = (iJulianDay - kEpochJulianDay) * kMsPerDay;
    qint32 offset = utcDayOffset(floorDiv(dayStart, kMsPerDay));
    if (offset != notUniform) {
        const qint64 first = floorDiv(dayStart - qint64(offset) * 1000, kMsPerDay);
        for (qint64 day = first - 2; day <= first + 3; ++day) {
            if (utcDayOffset(day) != offset) {
                offset = notUniform;
                break;
            }
        }
    }
    localDates.insert(iJulianDay, offset);
    return offset;
}

qint64 CrontabLocalZone::toLocal(qint64 iUtcMs)
{
    const qint32 offset = utcDayOffset(floorDiv(iUtcMs, kMsPerDay));
    if (offset != notUniform)
        return iUtcMs + qint64(offset) * 1000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(iUtcMs, Qt::LocalTime);
    return localMs(local.date(), local.time());
}

qint64 CrontabLocalZone::toUtc(qint64 iLocalMs)
{
    const qint64 julianDay = floorDiv(iLocalMs, kMsPerDay) + kEpochJulianDay;
    CachedDate &slot = recent[julianDay & 15];
    if (slot.julianDay != julianDay) {
        slot.julianDay = julianDay;
        slot.offsetSecs = localDateOffset(julianDay);
    }
    if (slot.offsetSecs != notUniform)
        return iLocalMs - qint64(slot.offsetSecs) * 1000;
    // Near a change of offset: the C library decides, as it always did.
    const qint64 msOfDay = iLocalMs - (julianDay - kEpochJulianDay) * kMsPerDay;
    return QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(int(msOfDay)))
            .toMSecsSinceEpoch();
}

QDateTime CrontabLocalZone::refresh(qint64 iUtcMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(iUtcMs, Qt::LocalTime);
    const auto known = utcDays.constFind(floorDiv(iUtcMs, kMsPerDay));
    const bool disagrees = known != utcDays.constEnd() && *known != notUniform
                           && qint64(*known) * 1000 != localMs(local.date(), local.time()) - iUtcMs;
    if (disagrees || qAbs(iUtcMs - learntAt) > kRelearnAfterMs) {
        clear();
        learntAt = iUtcMs;
    }
    return local;
}

void CrontabLocalZone::clear()
{
#ifdef Q_OS_UNIX
    // What is learnt next comes from the zone as it is now.
    tzset();
#endif
    utcDays.clear();
    localDates.clear();
    for (CachedDate &slot : recent)
        slot = CachedDate();
}

void CrontabCalendar::setToday(qint64 iDays)
{
    today = iDays;
    const QDate date = QDate::fromJulianDay(iDays + kEpochJulianDay);
    weekday = date.dayOfWeek();
    monthStart[0] = monthStartDays(date.year(), date.month(), &monthLength[0]);
    const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
    monthStart[1] = monthStartDays(next.year(), next.month(), &monthLength[1]);
    for (int year = 0; year < 2; ++year) {
        for (int month = 0; month < 12; ++month)
            yearMonthStart[year][month] = monthStartDays(date.year() + year, month + 1, &yearMonthLength[year][month]);
    }
}

VekPdtServerCrontabPrivate::VekPdtServerCrontabPrivate(VekPdtServerCrontab *iQ)
    : q_ptr(iQ)
{
    monotonic.start();
}

qint64 VekPdtServerCrontabPrivate::nowUtcMs() const
{
    return clock ? clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

qint64 VekPdtServerCrontabPrivate::sinceMs(qint64 iNowMs) const
{
    return dueSinceMs > 0 ? qMin(dueSinceMs, iNowMs) : iNowMs;
}

void VekPdtServerCrontabPrivate::noteConsidered(qint64 iNowMs, bool iFlush)
{
    qint64 upToMs = iNowMs;
    if (iNowMs < holdUntilMs) {
        upToMs = qMin(iNowMs, holdAtMs);
    } else {
        holdAtMs = LLONG_MAX;
        holdUntilMs = LLONG_MIN;
    }
    consideredMs = qMax(consideredMs, upToMs);
    if (!iFlush && upToMs < notedMs + kNoteEveryMs)
        return;
    notedMs = qMax(notedMs, upToMs);
    if (!note.isOpen())
        return;
    QString reason;
    noteFailed(!note.note(upToMs, leftToNote(), iFlush, &reason), reason);
}

void VekPdtServerCrontabPrivate::noteOwed()
{
    if (!note.isOpen())
        return;
    QString reason;
    noteFailed(!note.note(consideredMs, leftToNote(), true, &reason), reason);
}

void VekPdtServerCrontabPrivate::noteFailed(bool iFailed, const QString &iReason)
{
    if (!iFailed) {
        noteFailing = false;
        return;
    }
    if (!noteFailing) {
        VEK_LOG(QStringLiteral("write the schedule's memory [%1] failed: %2; a restart may fire again a calendar "
                               "time fired since, or miss one that comes")
                        .arg(VekPdtServerUtil::printableName(notePath), iReason),
                "error", 0);
    }
    noteFailing = true;
}

void VekPdtServerCrontabPrivate::leave(int iTaskId, qint64 iTimeMs)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(iTimeMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QString next;
    // A warning while the next start still owes it; an error where it is lost.
    bool lost = true;
    if (retired) {
        next = QStringLiteral("the schedule's memory was closed already, and the next start does not run it");
    } else if (!note.isOpen()) {
        next = QStringLiteral("the schedule keeps no memory, and the next start does not run it");
    } else if (owed.contains({iTimeMs, iTaskId})) {
        // Left already (by another of its runs, or as owed since the start).
        return;
    } else if (owed.size() + unclaimed.size() >= VekPdtServerCrontabNote::maxLeft) {
        next = QStringLiteral("the schedule's memory holds no more than %1 such runs, and the next start does not "
                              "run it")
                       .arg(VekPdtServerCrontabNote::maxLeft);
    } else {
        owed.append({iTimeMs, iTaskId});
        lost = false;
        next = QStringLiteral("the next start runs it, when it begins within %1 minutes")
                       .arg(VekPdtServerCrontabNote::restartBoundMs / 60000);
    }
    // A stop may reach the run's keeper before the service, or the keeper
    // alone.
    const QString text = QStringLiteral("task %1 did not run for its calendar time %2: %3; %4")
                                 .arg(iTaskId)
                                 .arg(time,
                                      isStopping() ? QStringLiteral("the service stops")
                                                   : QStringLiteral("its keeper was stopped before its program "
                                                                    "started"),
                                      next);
    if (lost)
        VEK_LOG(text, "error", 0);
    else
        VEK_LOG(text, "warn", 0);
}

void VekPdtServerCrontabPrivate::logLost(const QString &iWhy)
{
    for (const VekPdtServerCrontabNote::Left &left : note.readLeft())
        VEK_LOG(lostRunText(left, iWhy), "error", 0);
}

QString VekPdtServerCrontabPrivate::lostRunText(const VekPdtServerCrontabNote::Left &iLeft, const QString &iWhy)
{
    return QStringLiteral("task %1 does not run for its calendar time %2, which the stopped service left to this "
                          "start: %3")
            .arg(iLeft.taskId)
            .arg(QDateTime::fromMSecsSinceEpoch(iLeft.timeMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), iWhy);
}

QString VekPdtServerCrontabPrivate::pastTheBound()
{
    return QStringLiteral("this start began more than %1 minutes after it")
            .arg(VekPdtServerCrontabNote::restartBoundMs / 60000);
}

QVector<VekPdtServerCrontabNote::Left> VekPdtServerCrontabPrivate::takeRecentLeft(qint64 iSinceMs) const
{
    // A run may be left while the service goes on (its keeper alone was
    // stopped), and the moment noted moves on after it: the bound holds
    // for the time itself, not only for the moment.
    QVector<VekPdtServerCrontabNote::Left> recent;
    for (const VekPdtServerCrontabNote::Left &left : note.readLeft()) {
        if (iSinceMs - left.timeMs <= VekPdtServerCrontabNote::restartBoundMs) {
            recent << left;
            continue;
        }
        VEK_LOG(lostRunText(left, pastTheBound()), "error", 0);
    }
    return recent;
}

bool VekPdtServerCrontabPrivate::isStopping() const { return stopping && stopping(); }

void VekPdtServerCrontabPrivate::dropUnclaimed()
{
    // Every trigger is registered by now: a run the stopped service left
    // that none has claimed is for a time its task no longer has.
    if (unclaimed.isEmpty())
        return;
    for (const VekPdtServerCrontabNote::Left &left : qAsConst(unclaimed))
        VEK_LOG(lostRunText(left, QStringLiteral("the task no longer has that time")), "warn", 0);
    unclaimed.clear();
}

void VekPdtServerCrontabPrivate::noteBeforeFiring(int iTaskId, qint64 iTimeMs, qint64 iNowMs, bool iNoted)
{
    // Noted before the first calendar time fires: a service killed while
    // its runs start does not leave it owed to the next start (as a timer
    // stamps a job as run when it starts it). A run owed is no longer owed
    // once it fires.
    const int owedAt = owed.isEmpty() ? -1 : owed.indexOf({iTimeMs, iTaskId});
    if (owedAt >= 0)
        owed.remove(owedAt);
    if (!iNoted || owedAt >= 0)
        noteConsidered(iNowMs, true);
}

bool VekPdtServerCrontabPrivate::fire(CrontabTask &ioTask, qint64 iTimeMs)
{
    Q_Q(VekPdtServerCrontab);
    ioTask.armed = false;
    // Copies: the receiver may change the list, and ioTask with it.
    const int taskId = ioTask.taskId;
    const QVariant data = ioTask.data;
    firingMs = iTimeMs;
    Q_EMIT q->taskTriggered(taskId, data);
    firingMs = 0;
    return !retired;
}

qint64 VekPdtServerCrontabPrivate::nowMonotonicMs() const
{
    if (monotonicClock)
        return monotonicClock();
    return clock ? clock().toMSecsSinceEpoch() : monotonic.elapsed();
}

bool VekPdtServerCrontabPrivate::parseCalendarValue(CrontabTask::Kind iKind, const QString &iValue, QDate *oDate,
                                                    QTime *oTime)
{
    QHash<QString, ParsedValue> &known = parsedValues[iKind];
    auto it = known.constFind(iValue);
    if (it == known.constEnd()) {
        QDateTime configured;
        switch (iKind) {
        case CrontabTask::EachYear:
            // Against a leap year, so that "02-29" is a date; other years fire on the 28th.
            configured = QDateTime::fromString(QStringLiteral("2000-") + iValue, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case CrontabTask::EachMonth:
            configured = QDateTime::fromString(iValue, QStringLiteral("dd HH:mm:ss"));
            break;
        case CrontabTask::EachWeek:
            configured = QDateTime::fromString(iValue, QStringLiteral("d HH:mm:ss"));
            break;
        default:
            configured = QDateTime::fromString(iValue, QStringLiteral("HH:mm:ss"));
            break;
        }
        ParsedValue parsed;
        parsed.valid = configured.isValid();
        if (parsed.valid) {
            parsed.date = configured.date();
            parsed.time = configured.time();
        }
        it = QHash<QString, ParsedValue>::const_iterator(known.insert(iValue, parsed));
    }
    *oDate = it->date;
    *oTime = it->time;
    return it->valid;
}

const CrontabCalendar &VekPdtServerCrontabPrivate::calendarOf(qint64 iLocalDays)
{
    if (calendar.today != iLocalDays)
        calendar.setToday(iLocalDays);
    return calendar;
}

qint64 VekPdtServerCrontabPrivate::periodDay(const CrontabTask &iTask, const CrontabCalendar &iCalendar, int iPeriod)
{
    // A day of the month past the month's end is its last day.
    switch (iTask.kind) {
    case CrontabTask::EachYear: {
        const int m = iTask.month - 1;
        return iCalendar.yearMonthStart[iPeriod][m] + qMin<int>(iTask.day, iCalendar.yearMonthLength[iPeriod][m]) - 1;
    }
    case CrontabTask::EachMonth:
        return iCalendar.monthStart[iPeriod] + qMin<int>(iTask.day, iCalendar.monthLength[iPeriod]) - 1;
    case CrontabTask::EachWeek:
        return iCalendar.today + (iTask.weekday - iCalendar.weekday) + 7 * iPeriod;
    default:
        return iCalendar.today + iPeriod;
    }
}

void VekPdtServerCrontabPrivate::computeNextRun(CrontabTask &ioTask, qint64 iAfterMs, const CrontabCalendar &iCalendar,
                                                qint64 iNotBeforeMs)
{
    if (ioTask.never)
        return;
    if (ioTask.kind == CrontabTask::Interval) {
        // From the previous due time, not from now: no drift.
        ioTask.nextRunMs += qint64(ioTask.interval) * 1000;
        return;
    }
    // This period's time, or the next period's when this one's is not after
    // iAfterMs: the one before this period lies before the calendar's day.
    qint64 time = zone.toUtc(periodDay(ioTask, iCalendar, 0) * kMsPerDay + ioTask.timeOfDayMs);
    if (time <= iAfterMs)
        time = zone.toUtc(periodDay(ioTask, iCalendar, 1) * kMsPerDay + ioTask.timeOfDayMs);
    ioTask.nextRunMs = qMax(time, iNotBeforeMs);
}

VekPdtServerCrontab::VekPdtServerCrontab(QObject *iParent)
    : QThread(iParent)
    , d(new VekPdtServerCrontabPrivate(this))
{}

VekPdtServerCrontab::~VekPdtServerCrontab()
{
    // The tick timer belongs to the worker and dies with its loop.
    if (isRunning()) {
        quit();
        wait();
    }
}

void VekPdtServerCrontab::setClock(const Clock &iClock) { d->clock = iClock; }

void VekPdtServerCrontab::setMonotonicClock(const MonotonicClock &iClock) { d->monotonicClock = iClock; }

void VekPdtServerCrontab::setDueSince(const QDateTime &iSince)
{
    d->dueSinceMs = iSince.isValid() ? iSince.toMSecsSinceEpoch() : 0;
}

void VekPdtServerCrontab::setMemoryFile(const QString &iPath, bool iRanBefore)
{
    QString reason;
    d->note.close(&reason);
    d->notePath = iPath;
    d->noteFailing = false;
    d->consideredMs = 0;
    d->notedMs = 0;
    d->owed.clear();
    d->unclaimed.clear();
    if (iPath.isEmpty())
        return;
    d->note.open(iPath, &reason);
    const QString shownPath = VekPdtServerUtil::printableName(iPath);
    const qint64 sinceMs = d->sinceMs(d->nowUtcMs());
    const auto shown = [](qint64 iMs) {
        return QDateTime::fromMSecsSinceEpoch(iMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    const QString noted = shown(d->note.readMs());
    qint64 afterMs = 0;
    switch (d->note.start(sinceMs, &afterMs)) {
    case VekPdtServerCrontabNote::Start::Fresh:
        // The memory goes with the temporary folder (a new container, a
        // folder in memory): the times of the gap are lost, and said so.
        if (iRanBefore && d->note.wasMade()) {
            VEK_LOG(QStringLiteral("the schedule's memory [%1] is missing, though a service ran on this root before: "
                                   "calendar times that came between its stop and this start cannot be caught up; "
                                   "calendar times count from this start")
                            .arg(shownPath),
                    "warn", 0);
        } else {
            VEK_LOG(QStringLiteral("the schedule's memory [%1] holds no moment yet: calendar times count from this "
                                   "start")
                            .arg(shownPath),
                    "info", 1);
        }
        break;
    case VekPdtServerCrontabNote::Start::Unusable:
        VEK_LOG(QStringLiteral("the schedule's memory [%1] cannot be kept: %2; calendar times count from this start, "
                               "and the next start will not fire those that come while none runs")
                        .arg(shownPath, reason),
                "error", 0);
        break;
    case VekPdtServerCrontabNote::Start::Garbled:
        VEK_LOG(QStringLiteral("the schedule's memory [%1] is torn or garbled and is not trusted: calendar times count "
                               "from this start")
                        .arg(shownPath),
                "error", 0);
        break;
    case VekPdtServerCrontabNote::Start::ClockFarBehind: {
        // Held to, it would hold every calendar task back for as long.
        const bool rewritten = d->note.restartAt(sinceMs - 1, &reason);
        VEK_LOG(QStringLiteral("the schedule's memory [%1] had reached %2, %3 s after this start at %4: taken for the "
                               "note of a wrong clock and disregarded; calendar times count from this start%5")
                        .arg(shownPath, noted, QString::number((d->note.readMs() - sinceMs) / 1000), shown(sinceMs),
                             rewritten ? QString() : QStringLiteral(" (noting it afresh failed: %1)").arg(reason)),
                "error", 0);
        d->logLost(QStringLiteral("the memory it was left in is a wrong clock's"));
        break;
    }
    case VekPdtServerCrontabNote::Start::ClockBehind:
        d->unclaimed = d->note.readLeft();
        VEK_LOG(QStringLiteral("the wall clock is %1 s behind the moment the schedule had reached (%2): no calendar "
                               "time up to then fires again")
                        .arg((d->note.readMs() - sinceMs) / 1000)
                        .arg(noted),
                "warn", 0);
        break;
    case VekPdtServerCrontabNote::Start::Restart:
        d->unclaimed = d->takeRecentLeft(sinceMs);
        VEK_LOG(QStringLiteral("the schedule goes on from %1, where the stopped service left it %2 s before this "
                               "start: a calendar time in between fires once%3")
                        .arg(noted)
                        .arg(qMax<qint64>(0, sinceMs - d->note.readMs()) / 1000)
                        .arg(d->unclaimed.isEmpty()
                                     ? QString()
                                     : QStringLiteral(", and so do the %1 runs of calendar times its stop kept from "
                                                      "starting")
                                               .arg(d->unclaimed.size())),
                "info", 1);
        break;
    case VekPdtServerCrontabNote::Start::Outage:
        VEK_LOG(QStringLiteral("the schedule stopped at %1, %2 s before this start at %3: calendar times in between "
                               "are not caught up")
                        .arg(noted)
                        .arg((sinceMs - d->note.readMs()) / 1000)
                        .arg(shown(sinceMs)),
                "warn", 0);
        d->logLost(VekPdtServerCrontabPrivate::pastTheBound());
        break;
    }
    // Noted at once: a stop or a kill before the first tick (while the
    // tasks load, or within the lead) leaves the next start every calendar
    // time from the moment this start counts from, not a memory that holds
    // nothing of it.
    d->consideredMs = qMax<qint64>(afterMs, 0);
    d->notedMs = d->consideredMs;
    if (d->note.isOpen() && d->consideredMs > 0) {
        reason.clear();
        d->noteFailed(!d->note.note(d->consideredMs, d->leftToNote(), false, &reason), reason);
    }
}

void VekPdtServerCrontab::setStopCheck(const std::function<bool()> &iStopping) { d->stopping = iStopping; }

QDateTime VekPdtServerCrontab::firingTime() const
{
    return d->firingMs > 0 ? QDateTime::fromMSecsSinceEpoch(d->firingMs) : QDateTime();
}

void VekPdtServerCrontab::leaveToNextStart(int iTaskId, const QDateTime &iTime)
{
    if (!iTime.isValid())
        return;
    d->leave(iTaskId, iTime.toMSecsSinceEpoch());
    d->noteOwed();
}

void VekPdtServerCrontab::retire()
{
    if (d->retired)
        return;
    d->retired = true;
    // Up to the last tick it handled, with the runs owed, then on the disk.
    QString reason;
    bool kept = !d->note.isOpen() || d->note.note(d->consideredMs, d->leftToNote(), false, &reason);
    QString closeReason;
    if (!d->note.close(&closeReason)) {
        kept = false;
        reason = closeReason;
    }
    if (!kept) {
        VEK_LOG(QStringLiteral("put the schedule's memory [%1] on the disk failed: %2")
                        .arg(VekPdtServerUtil::printableName(d->notePath), reason),
                "error", 0);
    }
}

int VekPdtServerCrontab::taskCount() const { return int(d->tasks.size()); }

QDateTime VekPdtServerCrontab::nextRun(int iIndex) const
{
    if (iIndex < 0 || iIndex >= taskCount() || d->tasks[size_t(iIndex)].never)
        return QDateTime();
    const CrontabTask &task = d->tasks[size_t(iIndex)];
    if (task.kind == CrontabTask::Interval)
        return QDateTime::fromMSecsSinceEpoch(d->nowUtcMs() + task.nextRunMs - d->nowMonotonicMs());
    return QDateTime::fromMSecsSinceEpoch(task.nextRunMs);
}

void VekPdtServerCrontab::registerTask(const QVariantMap &iData)
{
    CrontabTask task;
    task.taskId = iData.value(QStringLiteral("task_id")).toInt();
    task.waitProcess = iData.value(QStringLiteral("wait_process"), false).toBool();
    task.data = iData.value(QStringLiteral("data"));
    const QString type = iData.value(QStringLiteral("trigger_type")).toString().toUpper();
    const QString value = iData.value(QStringLiteral("value")).toString();
    task.kind = kindOf(type);

    const qint64 nowMs = d->nowUtcMs();
    task.nextRunMs = nowMs;

    switch (task.kind) {
    case CrontabTask::EachYear:
    case CrontabTask::EachMonth:
    case CrontabTask::EachWeek:
    case CrontabTask::EachDay: {
        QDate date;
        QTime time;
        if (d->parseCalendarValue(task.kind, value, &date, &time)) {
            task.timeOfDayMs = time.msecsSinceStartOfDay();
            task.month = qint8(date.month());
            task.day = qint8(date.day());
            task.weekday = qint8(date.dayOfWeek());
        } else {
            VEK_LOG(QStringLiteral("value [%1] of %2 trigger of task %3 is not a valid time, "
                                   "the trigger is not scheduled!")
                            .arg(value, type)
                            .arg(task.taskId),
                    "error", 0);
            task.never = true;
        }
        break;
    }
    case CrontabTask::Interval: {
        bool ok = false;
        task.interval = value.trimmed().toInt(&ok);
        if (!ok || task.interval <= 0) {
            VEK_LOG(QStringLiteral("interval [%1] of task %2 is not a positive number of seconds, "
                                   "the trigger is not scheduled!")
                            .arg(value)
                            .arg(task.taskId),
                    "error", 0);
            task.never = true;
        }
        task.nextRunMs = d->nowMonotonicMs() - 2000;
        break;
    }
    case CrontabTask::Invalid:
        VEK_LOG(QStringLiteral("trigger type [%1] of task %2 is unknown, the trigger is not scheduled!")
                        .arg(type)
                        .arg(task.taskId),
                "error", 0);
        task.never = true;
        break;
    }

    if (!task.never && task.kind != CrontabTask::Interval) {
        // Every time from the moment the schedule counts from on is owed
        // (after a restart: every time after the one the memory noted),
        // none sooner than the lead after the start; a time already behind
        // us then fires at the first tick, once.
        const qint64 sinceMs = d->sinceMs(nowMs);
        qint64 afterMs = 0;
        d->note.start(sinceMs, &afterMs);
        d->computeNextRun(task, afterMs, d->calendarOf(floorDiv(d->zone.toLocal(afterMs), kMsPerDay)));
        const qint64 notBeforeMs = sinceMs + kLeadMs;
        // A run of this task that the stopped service's stop kept from
        // starting, at a time this trigger has: owed, once.
        for (int i = 0; i < d->unclaimed.size(); ++i) {
            const VekPdtServerCrontabNote::Left left = d->unclaimed.at(i);
            if (left.taskId != task.taskId || left.timeMs >= task.nextRunMs || notBeforeMs - left.timeMs > INT_MAX)
                continue;
            CrontabTask probe = task;
            d->computeNextRun(probe, left.timeMs - 1,
                              d->calendarOf(floorDiv(d->zone.toLocal(left.timeMs - 1), kMsPerDay)));
            if (probe.nextRunMs != left.timeMs)
                continue;
            task.nextRunMs = left.timeMs;
            d->owed.append(left);
            d->unclaimed.remove(i);
            break;
        }
        if (task.nextRunMs < notBeforeMs) {
            d->holdAtMs = qMin(d->holdAtMs, task.nextRunMs - 1);
            d->holdUntilMs = qMax(d->holdUntilMs, notBeforeMs);
            task.heldMs = qint32(notBeforeMs - task.nextRunMs);
            task.nextRunMs = notBeforeMs;
        }
    } else
        d->computeNextRun(task, nowMs, d->calendar);
    d->tasks.push_back(std::move(task));
}

void VekPdtServerCrontab::clearTask()
{
    d->tasks.clear();
    // Nothing is owed any more.
    d->holdAtMs = LLONG_MAX;
    d->holdUntilMs = LLONG_MIN;
}

void VekPdtServerCrontab::rearmTask(int iTaskId)
{
    for (CrontabTask &task : d->tasks) {
        if (task.taskId == iTaskId)
            task.armed = true;
    }
}

void VekPdtServerCrontab::onTimerTimeout()
{
    // One reading of the clock and one local-time conversion for the whole
    // tick; the due triggers' next runs are computed from them.
    d->tickPending.storeRelease(0);
    // A stopping service starts no run: what comes now is the next start's.
    if (d->retired || d->isStopping())
        return;
    d->dropUnclaimed();
    const qint64 nowMs = d->nowUtcMs();
    const qint64 nowMonotonicMs = d->nowMonotonicMs();
    // A copy: a receiver that registers triggers may move the shared one on.
    const CrontabCalendar calendar = d->calendarOf(d->zone.refresh(nowMs).date().toJulianDay() - kEpochJulianDay);
    // By index: a receiver may re-arm, clear or add triggers while we emit.
    bool noted = false;
    bool stopped = false;
    for (size_t i = 0; i < d->tasks.size(); ++i) {
        CrontabTask &task = d->tasks[i];
        if (task.never || !isDue(task, nowMs, nowMonotonicMs))
            continue;
        const bool calendarKind = task.kind != CrontabTask::Interval;
        const bool fires = !task.waitProcess || task.armed;
        const qint64 timeMs = task.nextRunMs - task.heldMs;
        // Asked before each trigger: a stop whose signal comes while this
        // tick starts runs leaves the times it has not fired yet to the next
        // start (those it has not noted yet are the next start's anyway).
        stopped = stopped || d->isStopping();
        if (stopped) {
            if (noted && calendarKind && fires)
                d->leave(task.taskId, timeMs);
            continue;
        }
        if (calendarKind) {
            d->noteBeforeFiring(task.taskId, timeMs, nowMs, noted);
            noted = true;
        }
        // Its next time is the first one after now: a stall fires a missed
        // time once, and the one just due never again.
        d->computeNextRun(task, nowMs, calendar);
        task.heldMs = 0;
        // A receiver that retired the schedule (a stop, a reload) ends the
        // tick.
        if (fires && !d->fire(task, calendarKind ? timeMs : 0))
            return;
    }
    if (stopped) {
        if (noted)
            d->noteOwed();
        return;
    }
    if (!noted)
        d->noteConsidered(nowMs, false);
}

void VekPdtServerCrontab::run()
{
    VEK_LOG(QStringLiteral("start crontab timer thread"), "info", 1);
    // Made and destroyed here, in the worker: the timer belongs to this thread.
    QTimer timer;
    timer.setInterval(1000);
    // Handled on the owner thread. While a tick waits there, the next ones
    // add nothing: the tick that comes reads the clock afresh, and a long
    // trigger leaves no burst of ticks behind it.
    connect(&timer, &QTimer::timeout, &timer, [this]() {
        if (d->tickPending.testAndSetAcquire(0, 1))
            QMetaObject::invokeMethod(this, &VekPdtServerCrontab::onTimerTimeout, Qt::QueuedConnection);
    });
    timer.start();
    exec();
    timer.stop();
}
