#include "vekpeakmemory.h"

#include <QByteArray>
#include <QFile>

namespace {
// A "<name>: <n> kB" line of /proc/self/status, in bytes; -1 when absent.
qint64 statusBytes(const QByteArray &iName)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(iName + ':'))
            return line.mid(iName.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}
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
