#include "vekpeakmemory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {
// The number on a "<name>: <n>" line of a file under /proc/self; -1 when absent.
qint64 procValue(const QString &iFile, const QByteArray &iName)
{
    QFile file(QStringLiteral("/proc/self/") + iFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(iName + ':'))
            return line.mid(iName.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A "<name>: <n> kB" line of /proc/self/status, in bytes; -1 when absent.
qint64 statusBytes(const QByteArray &iName)
{
    const qint64 kilobytes = procValue(QStringLiteral("status"), iName);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

// Bytes the process has read through system calls, sockets included.
qint64 bytesRead() { return procValue(QStringLiteral("io"), "rchar"); }
} // namespace

VekTest::PeakMemory::PeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    mValid = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
    refs.close();
    mStart = statusBytes("VmRSS");
    mValid = mValid && mStart > 0 && statusBytes("VmHWM") >= 0;
}

qint64 VekTest::PeakMemory::growth() const { return statusBytes("VmHWM") - mStart; }

VekTest::BusySpells::BusySpells(const PeakMemory &iPeak, qint64 iBound)
    : mPeak(iPeak)
    , mBound(iBound)
    , mValid(bytesRead() >= 0)
{
    // A spell every turn: the bytes of an answer then arrive while nobody
    // reads them, whenever they come.
    mTimer.setInterval(0);
    QObject::connect(&mTimer, &QTimer::timeout, [this]() { spell(); });
    mTimer.start();
}

void VekTest::BusySpells::spell()
{
    // Less than this counts as standing still: reading the proc files adds a
    // few hundred bytes a time.
    const qint64 going = 256 * 1024;
    QElapsedTimer spell;
    spell.start();
    QElapsedTimer still;
    still.start();
    qint64 mark = bytesRead();
    do {
        QThread::msleep(10);
        const qint64 now = bytesRead();
        if (now - mark >= going) {
            mark = now;
            still.restart();
        }
    } while (spell.elapsed() < 5000 && mPeak.growth() < mBound && still.elapsed() < 100);
}
