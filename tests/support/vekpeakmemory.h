#ifndef VEKPEAKMEMORY_H
#define VEKPEAKMEMORY_H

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

} // namespace VekTest

#endif // VEKPEAKMEMORY_H
