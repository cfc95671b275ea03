#ifndef VEKPDTSERVERCRONTABNOTE_P_H
#define VEKPDTSERVERCRONTABNOTE_P_H

#include <QString>
#include <QtGlobal>

/*!
 * The schedule's memory across processes: one small file in which the
 * running schedule notes up to which moment it has considered calendar
 * times, so that the next start fires those that came after it, and never
 * one at or before it.
 *
 * The file holds two copies of a 32-byte record (a mark, the moment in
 * milliseconds since the epoch, a check sum of both), written in turn in
 * place: a copy torn by a power loss leaves the other one. A copy that is
 * all zero bytes was never written.
 *
 * What a start finds decides what it owes (start(), walked by the
 * schedule's tests row by row), S being the moment the start began and M
 * the moment noted:
 *
 * | the note                          | start      | calendar times owed |
 * |-----------------------------------|------------|---------------------|
 * | no file, or never written         | Fresh      | from S on           |
 * | cannot be opened or kept          | Unusable   | from S on (logged)  |
 * | no copy whole: torn or garbled    | Garbled    | from S on (logged)  |
 * | M at or after S (clock set back)  | ClockBehind| after M (logged)    |
 * | M before S, by at most the bound  | Restart    | after M             |
 * | M earlier than that               | Outage     | from S on           |
 *
 * While the schedule runs, the moment it notes never goes back, not even
 * when the wall clock does.
 */
class VekPdtServerCrontabNote
{
public:
    //! What open() found in the file.
    enum class Found { Nothing, Unusable, Garbled, Moment };
    //! What a start owes, by the table above.
    enum class Start { Fresh, Unusable, Garbled, ClockBehind, Restart, Outage };

    //! The longest gap between the moment noted and a start that counts as
    //! a restart: times in a longer outage are not caught up.
    static const qint64 restartBoundMs = 5 * 60 * 1000;

    VekPdtServerCrontabNote() = default;
    //! Closes the file, on the disk first.
    ~VekPdtServerCrontabNote();

    //! Opens iPath (made owner-only, with its folder, when missing) and
    //! reads the moment noted there. Unusable, with oReason, when the file
    //! cannot be kept (then nothing is noted); Garbled when no copy is whole
    //! (noting goes on over it).
    Found open(const QString &iPath, QString *oReason);
    bool isOpen() const { return fd >= 0; }
    //! The moment open() read, in milliseconds since the epoch; 0 when none.
    qint64 readMs() const { return found; }
    //! What a start that began at iSinceMs owes, by what open() found; the
    //! calendar times owed come after *oAfterMs (exclusive).
    Start start(qint64 iSinceMs, qint64 *oAfterMs) const;

    //! Notes that calendar times up to iMs were considered (a moment before
    //! the one noted changes nothing). The note is in the file, which a
    //! process killed right after keeps; iFlush also starts putting it on
    //! the disk, without waiting for that. False, with oReason, when the
    //! file cannot be written.
    bool note(qint64 iMs, bool iFlush, QString *oReason);
    //! On the disk, then closed. False, with oReason, when the last notes
    //! may not have reached the disk.
    bool close(QString *oReason);

private:
    Q_DISABLE_COPY(VekPdtServerCrontabNote)
    int fd = -1;
    qint64 found = 0;
    //! The moment last noted (read or written), and whether it is known to
    //! be on the disk.
    qint64 noted = 0;
    bool durable = true;
    Found what = Found::Nothing;
    int nextSlot = 0;
};

#endif // VEKPDTSERVERCRONTABNOTE_P_H
