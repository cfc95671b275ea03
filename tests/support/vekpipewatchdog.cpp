#include "vekpipewatchdog.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VekTest {

PipeWatchdog::PipeWatchdog(const QString &iPath)
    : mPath(iPath)
{
    mValid = ::mkfifo(QFile::encodeName(iPath).constData(), 0600) == 0;
    if (mValid)
        mThread = std::thread([this] { watch(); });
}

PipeWatchdog::~PipeWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mDone = true;
    }
    mDisarmed.notify_all();
    if (mThread.joinable())
        mThread.join();
    if (mValid)
        QFile::remove(mPath);
}

void PipeWatchdog::watch()
{
    // Far longer than any refusal takes, also under the sanitizers: this is
    // no measure of speed, only the point where a wait is for ever.
    std::unique_lock<std::mutex> lock(mMutex);
    if (mDisarmed.wait_for(lock, std::chrono::seconds(30), [this] { return mDone; }))
        return;
    const QByteArray path = QFile::encodeName(mPath);
    while (!mDone) {
        // Without a reader waiting the open fails at once (ENXIO).
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            mRescued = true;
            ::close(fd);
        }
        mDisarmed.wait_for(lock, std::chrono::milliseconds(100), [this] { return mDone; });
    }
}

} // namespace VekTest
