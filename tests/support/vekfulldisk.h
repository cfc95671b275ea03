#ifndef VEKFULLDISK_H
#define VEKFULLDISK_H

// A disk that fills up at a chosen size, without root and without a mount:
// the kernel's limit on the size of the files a process writes. Past it a
// write fails with EFBIG ("File too large"), after writing what still fits,
// as it fails with ENOSPC on a full disk.

#include <QString>

#include <functional>

#include <sys/resource.h>

class TError;

namespace VekTest {

/*!
 * While it lives, files may not grow past iLimit bytes, in this process and
 * in the programs it starts meanwhile. The kernel's signal for that is
 * ignored from then on, so that a write fails instead of ending the process.
 */
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 iLimit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit mOld;
};

struct ChildOutcome
{
    bool ok = false;
    QString text;
};

/*!
 * Runs iAct in a child process and hands back its result and the text of the
 * error it reported. The child's files may not grow past iSizeLimit bytes
 * when that is not negative; with iAsNobody, a test running as root runs iAct
 * as the user "nobody". A child that cannot be made, or that dies, gives
 * false and says so.
 */
ChildOutcome inChild(const std::function<bool(TError *)> &iAct, qint64 iSizeLimit = -1, bool iAsNobody = false);

} // namespace VekTest

#endif // VEKFULLDISK_H
