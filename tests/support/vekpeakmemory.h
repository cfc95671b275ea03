#ifndef VEKPEAKMEMORY_H
#define VEKPEAKMEMORY_H

#include <QTimer>
#include <QtGlobal>

namespace VekTest {

/*!
 * The most resident memory this process has used since the object was made,
 * read from the kernel (VmHWM of /proc/self/status, whose high-water mark the
 * constructor resets through /proc/self/clear_refs).
 */
class PeakMemory
{
public:
    PeakMemory();

    //! Whether the kernel let the mark be reset; without it growth() means nothing.
    bool isValid() const { return mValid; }
    //! Whether growth() is the code's own: AddressSanitizer keeps freed memory
    //! in quarantine, so that there the peak counts every byte that passed.
    static constexpr bool isExact()
    {
#ifdef __SANITIZE_ADDRESS__
        return false;
#else
        return true;
#endif
    }
    //! Bytes the peak since construction lies above the memory in use then.
    qint64 growth() const;

private:
    qint64 mStart = 0;
    bool mValid = false;
};

/*!
 * Keeps the thread that waits for a reply busy, as an application's own work
 * does: every turn of its event loop is blocked for a spell that lasts as
 * long as the process goes on reading from its sockets (until the peak lies
 * iBound above the start, five seconds at most) and ends once reading has
 * stood still for a tenth of a second. A network thread that goes on reading
 * while nobody takes the bytes piles them up meanwhile; one that waits for its
 * reader keeps the spells short.
 */
class BusySpells
{
public:
    BusySpells(const PeakMemory &iPeak, qint64 iBound);

    //! Whether the bytes the process reads can be counted; without it each spell is a tenth of a second.
    bool isValid() const { return mValid; }

private:
    Q_DISABLE_COPY(BusySpells)
    void spell();

    const PeakMemory &mPeak;
    qint64 mBound;
    bool mValid;
    QTimer mTimer;
};

} // namespace VekTest

#endif // VEKPEAKMEMORY_H
