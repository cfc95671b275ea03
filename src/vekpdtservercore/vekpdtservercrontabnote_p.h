#ifndef VEKPDTSERVERCRONTABNOTE_P_H
#define VEKPDTSERVERCRONTABNOTE_P_H

#include <QString>
#include <QVector>
#include <QtGlobal>

/*!
 * The schedule's memory across processes: one small file in which the
 * running schedule notes up to which moment it has considered calendar
 * times, so that the next start fires those that came after it, and never
 * one at or before it; and, when a stop kept the runs of calendar times it
 * had reached from starting, those times, so that the next start fires
 * them.
 *
 * The file holds two copies of a record, 4 KiB apart (no one sector holds
 * both), written in turn in place: a copy torn by a power loss leaves the
 * other one. A record holds a mark, the moment (milliseconds since the
 * epoch), a count of writes (the higher one is the newer copy), the runs
 * left, and a check sum of all that. A copy that is all zero bytes was
 * never written.
 *
 * What a start finds decides what it owes (start(), walked by the
 * schedule's tests row by row), S being the moment the start began and M
 * the moment noted:
 *
 * | the note                              | start          | calendar times owed   |
 * |---------------------------------------|----------------|-----------------------|
 * | no file, or never written             | Fresh          | from S on             |
 * | cannot be opened or kept              | Unusable       | from S on (logged)    |
 * | no copy whole: torn or garbled        | Garbled        | from S on (logged)    |
 * | M more than a day after S             | ClockFarBehind | from S on (logged)    |
 * | M a second to a day after S           | ClockBehind    | after M (logged), and the runs left |
 * | M before S by at most the bound, or after it by less than a second | Restart | after M, and the runs left |
 * | M earlier than that                   | Outage         | from S on (logged)    |
 *
 * While the schedule runs, the moment it notes never goes back, not even
 * when the wall clock does; only a start that disregards a note far ahead
 * puts it back (restartAt()).
 */
class VekPdtServerCrontabNote
{
public:
    //! What open() found in the file.
    enum class Found { Nothing, Unusable, Garbled, Moment };
    //! What a start owes, by the table above.
    enum class Start { Fresh, Unusable, Garbled, ClockFarBehind, ClockBehind, Restart, Outage };

    //! A calendar time of a task (milliseconds since the epoch) that the
    //! schedule had reached, but whose run a stop kept from starting.
    struct Left
    {
        qint64 timeMs = 0;
        int taskId = 0;
        bool operator==(const Left &iOther) const { return timeMs == iOther.timeMs && taskId == iOther.taskId; }
    };

    //! The longest gap between the moment noted and a start that counts as
    //! a restart: times in a longer outage are not caught up.
    static const qint64 restartBoundMs = 5 * 60 * 1000;
    //! How far the moment noted may lie after a start before it is taken
    //! for the note of a wrong clock and disregarded.
    static const qint64 aheadBoundMs = 24 * 3600 * 1000;
    //! Less than this after a start is no clock set back: the moment a
    //! process started is known to a few milliseconds only.
    static const qint64 behindFromMs = 1000;
    //! How many runs left one record holds.
    static const int maxLeft;

    VekPdtServerCrontabNote() = default;
    //! Closes the file, on the disk first.
    ~VekPdtServerCrontabNote();

    //! Opens iPath (made owner-only, with its folder, when missing) and
    //! reads the moment and the runs left noted there. Unusable, with
    //! oReason, when the file cannot be kept (then nothing is noted);
    //! Garbled when no copy is whole (noting goes on over it).
    Found open(const QString &iPath, QString *oReason);
    bool isOpen() const { return fd >= 0; }
    //! Whether open() made the file (it was missing).
    bool wasMade() const { return made; }
    //! The moment open() read, in milliseconds since the epoch; 0 when none.
    qint64 readMs() const { return found; }
    //! The runs left that open() read.
    const QVector<Left> &readLeft() const { return foundLeft; }
    //! What a start that began at iSinceMs owes, by what open() found; the
    //! calendar times owed come after *oAfterMs (exclusive), and the runs
    //! left (readLeft()) with them unless the start is Fresh, Unusable,
    //! Garbled, ClockFarBehind or Outage.
    Start start(qint64 iSinceMs, qint64 *oAfterMs) const;

    //! Notes that calendar times up to iMs were considered (the moment noted
    //! stays where it is when iMs is before it), and that the runs iLeft
    //! are owed (at most maxLeft; an empty list: none). Written when either
    //! changed. The note is in the file, which a process killed right after
    //! keeps; iFlush also starts putting it on the disk, without waiting for
    //! that. False, with oReason, when the file cannot be written.
    bool note(qint64 iMs, const QVector<Left> &iLeft, bool iFlush, QString *oReason);
    //! Puts the moment noted back to iMs, with no runs left, and on the
    //! disk: what open() read was a wrong clock's. False, with oReason,
    //! when the file cannot be written.
    bool restartAt(qint64 iMs, QString *oReason);
    //! On the disk, then closed. False, with oReason, when the last notes
    //! may not have reached the disk.
    bool close(QString *oReason);

private:
    Q_DISABLE_COPY(VekPdtServerCrontabNote)
    bool write(qint64 iMs, const QVector<Left> &iLeft, QString *oReason);
    int fd = -1;
    qint64 found = 0;
    QVector<Left> foundLeft;
    //! What was last noted (read or written), and whether it is known to
    //! be on the disk.
    qint64 noted = 0;
    QVector<Left> notedLeft;
    quint64 writes = 0;
    bool durable = true;
    bool made = false;
    Found what = Found::Nothing;
    int nextSlot = 0;
};

#endif // VEKPDTSERVERCRONTABNOTE_P_H
