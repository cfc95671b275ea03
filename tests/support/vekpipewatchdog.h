#ifndef VEKPIPEWATCHDOG_H
#define VEKPIPEWATCHDOG_H

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace VekTest {

/*!
 * A named pipe that no test can hang on. Opening a pipe for reading waits
 * for a writer; code that should refuse the pipe never opens it, but code
 * that does would wait for ever. Once the watchdog has waited long enough
 * without being disarmed, it becomes that writer, again and again, so that
 * every such open returns (and reads nothing) and the test goes on to fail
 * on rescued().
 */
class PipeWatchdog
{
public:
    //! Makes the pipe at iPath; isValid() tells whether it could.
    explicit PipeWatchdog(const QString &iPath);
    //! Disarms the watchdog and removes the pipe.
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    bool isValid() const { return mValid; }
    QString path() const { return mPath; }
    //! Whether somebody waited on the pipe until the watchdog let it go.
    bool rescued() const { return mRescued; }

private:
    void watch();

    const QString mPath;
    bool mValid = false;
    std::atomic<bool> mRescued {false};
    std::mutex mMutex;
    std::condition_variable mDisarmed;
    bool mDone = false;
    std::thread mThread;
};

} // namespace VekTest

#endif // VEKPIPEWATCHDOG_H
