#ifndef TFILEWRITER_H
#define TFILEWRITER_H

#include "vekfoundationcore_export.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <memory>

class QFileDevice;
class TFileWriterPrivate;

/*!
 * Replaces a file's contents with a complete new copy, or leaves it as it
 * was. The bytes go to a temporary file beside the target, unnamed until
 * the rename (a writer that dies leaves nothing), each write checked,
 * unbuffered; commit() syncs it to the disk, gives it the target's owner,
 * group, whole mode and extended attributes (its access control list among
 * them), and only then renames it over the target. A short or failed write,
 * a failed sync or close leaves the old file byte for byte and names the
 * cause ("No space left on device", "File too large"). A write past the
 * process's file-size limit fails so too instead of ending the process:
 * SIGXFSZ is blocked for the writing thread while it writes (not ignored,
 * which programs the process starts would inherit). appendCounted(), for
 * logs, catches the signal instead of blocking it per line.
 *
 * A symbolic link stays a link: the file it points at is replaced. Where a
 * replacement would change what the file is, the target is written in
 * place, as a plain open would: a target that is no regular file (a device,
 * a pipe, a kernel file, a descriptor's name such as /dev/stdout), a file
 * with more names than one, a file whose owner, group or attributes the
 * writer cannot give a new file, a file in a folder that does not let the
 * process create or rename files. A read-only target is refused, as opening
 * it for writing would be.
 *
 * Not thread-safe; one writer per replacement.
 */
class VEKFOUNDATIONCORE_EXPORT TFileWriter
{
public:
    enum Option {
        NoOptions = 0x0,
        //! A regular file is never overwritten before commit(): the contents
        //! go to a temporary file, also where commit() then copies them in
        //! place, and where no temporary file can be made beside the target,
        //! open() fails. For contents that are still to be checked when the
        //! last byte is written.
        NoInPlaceFallback = 0x1,
    };
    Q_DECLARE_FLAGS(Options, Option)

    TFileWriter();
    //! Discards what was not committed.
    ~TFileWriter();

    //! Prepares the replacement of iPath; false with errorString() when it cannot be written.
    bool open(const QString &iPath, Options iOptions = NoOptions);
    //! When writing in place, makes sure iSize bytes fit (size limit, free space) before the
    //! first old byte is overwritten: allocates them, or where the file system cannot, checks
    //! that its free space holds them; a failure gives the space back. True at once otherwise.
    bool reserve(qint64 iSize);
    //! Appends to the new contents; after a failure every later write and commit() fail.
    bool write(const char *iData, qint64 iSize);
    bool write(const QByteArray &iData);
    //! Puts the new contents in place; false, the old file kept, when anything failed.
    bool commit();
    //! Drops the new contents; the target stays as it was.
    void discard();

    bool isOpen() const;
    //! Whether open() chose to write the target in place.
    bool isInPlace() const;
    QString fileName() const;
    //! The cause of the last failure, in the system's words.
    QString errorString() const;

    //! open(), reserve(), write() and commit() in one; oError takes the cause of a failure.
    static bool replace(const QString &iPath, const QByteArray &iData, QString *oError = nullptr);

    /*!
     * Appends iData to iPath, creating the file, whole or not at all: what a
     * failed write left is cut off again, and a file the call created is
     * removed. A pipe without a reader fails at once.
     */
    static bool append(const QString &iPath, const QByteArray &iData, QString *oError = nullptr);

    /*!
     * Appends iData whole or not at all to a file already open for appending
     * without a buffer (QIODevice::Unbuffered): what a failed write left is
     * cut off again. When that cut fails as well, the file keeps a fragment
     * and its size tells. What would pass the file-size limit is refused
     * before its first byte ("File too large").
     */
    static bool append(QFileDevice *ioFile, const QByteArray &iData, QString *oError = nullptr);

    /*!
     * Readies the process for appendCounted() on a file just opened: reads
     * the file-size limit, and makes a write past it fail in every thread
     * instead of ending the process. Where SIGXFSZ has its default action it
     * gets a handler that does nothing, which programs the process starts do
     * not inherit (they get the default back); a disposition the program set
     * itself is kept.
     */
    static void prepareAppends();

    /*!
     * append(QFileDevice *) for a file that takes many small appends (a log),
     * at the cost of the write alone: *ioSize is the caller's count of the
     * file's size, its size when opened plus what was appended since, and
     * the limit is the one prepareAppends() or a failure last read. What
     * would pass it is refused before its first byte, after both are read
     * afresh (the file may have been cut short, the limit raised); a limit
     * lowered since fails the write, and what it left is cut off. After a
     * failure *ioSize is the size the file reports, or -1 where a fragment
     * could not be cut off.
     */
    static bool appendCounted(QFileDevice *ioFile, const QByteArray &iData, qint64 *ioSize,
                              QString *oError = nullptr);

private:
    Q_DISABLE_COPY(TFileWriter)
    const std::unique_ptr<TFileWriterPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFileWriter::Options)

#endif // TFILEWRITER_H
