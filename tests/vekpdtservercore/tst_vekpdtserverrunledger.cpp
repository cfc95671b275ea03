/*
 * Tests the run ledger's recovery decision and the notes it keeps on disk. decide_data feeds
 * hand-built observations to decide and records in rowsSeen which recovery-table row each one
 * matched. everyTableRowTested then checks that every row was matched, so it relies on Qt Test
 * running slots in declaration order. tableComplete walks every combination of observation fields
 * and checks rules that hold across all of them. The remaining tests write end-mark bytes at fixed
 * offsets, read them back through mark and readMark, and check that a failed prepare leaves
 * nothing behind.
 */
#include "vekpdtserverrunledger_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Ledger = VekPdtServerRunLedger;
using A = Ledger::Action;
// Needed so QTest::addColumn and QFETCH can carry these types through data rows.
Q_DECLARE_METATYPE(Ledger::Observation)
Q_DECLARE_METATYPE(Ledger::Action)

// The run ledger: its recovery table, one test row per table row, and its
// notes on disk as the service and the keeper write them.
class tst_VekPdtServerRunLedger : public QObject
{
    Q_OBJECT

private:
    // Filled by decide over all its data rows and read later by everyTableRowTested; it survives
    // between slots because one test object runs them all.
    QSet<int> rowsSeen;

    // A run that is over, for request 7, whose row the run table holds.
    static Ledger::Observation over()
    {
        // Only these four fields are set; the rest keep Observation's defaults, so each test row
        // starts here and changes one or two fields.
        Ledger::Observation seen;
        seen.request = true;
        seen.row = Ledger::Row::Present;
        seen.graceOver = true;
        seen.released = true;
        return seen;
    }

    // The keeper's notes, written where it writes them.
    static bool writeAt(const QString &iPath, qint64 iAt, const QByteArray &iText)
    {
        QFile file(iPath);
        // ReadWrite creates the file when it is missing and keeps the bytes outside the written
        // range, so a note can go into one slot without disturbing the others; true only when
        // every byte was written.
        return file.open(QIODevice::ReadWrite) && file.seek(iAt) && file.write(iText) == iText.size();
    }

    // All of a literal, its NULs too.
    template<int N>
    static QByteArray bytes(const char (&iText)[N])
    {
        // N - 1 drops only the terminator the literal adds, keeping embedded NULs; e.g.
        // bytes("failed 2\0") has N = 10 and yields 9 bytes, where the const char* constructor
        // would stop at the first NUL.
        return QByteArray(iText, N - 1);
    }

    // Every observation there is, once.
    static QList<Ledger::Observation> everyObservation()
    {
        QList<Ledger::Observation> all;
        // Each loop assumes its enum runs contiguously from 0 up to the named last value
        // (Unreadable, Settled, CutByStop, Cut); endSignal is never varied and keeps its default.
        for (int going = 0; going < 2; ++going)
            for (int grace = 0; grace < 2; ++grace)
                for (int request = 0; request < 2; ++request)
                    for (int row = 0; row <= int(Ledger::Row::Unreadable); ++row)
                        for (int giveBack = 0; giveBack <= int(Ledger::GiveBack::Settled); ++giveBack)
                            for (int released = 0; released < 2; ++released)
                                for (int end = 0; end <= int(Ledger::End::CutByStop); ++end)
                                    for (int watch = 0; watch <= int(Ledger::Watch::Cut); ++watch) {
                                        Ledger::Observation seen;
                                        seen.going = going;
                                        seen.graceOver = grace;
                                        seen.request = request;
                                        seen.row = Ledger::Row(row);
                                        seen.giveBack = Ledger::GiveBack(giveBack);
                                        seen.released = released;
                                        seen.end = Ledger::End(end);
                                        seen.watch = Ledger::Watch(watch);
                                        all << seen;
                                    }
        return all;
    }

private Q_SLOTS:
    // Rows reuse seen and change it step by step, so a row's observation depends on the rows just
    // before it in its group.
    void decide_data()
    {
        QTest::addColumn<Ledger::Observation>("seen");
        QTest::addColumn<Ledger::Action>("action");

        // The folder note says settled, so the run is forgotten even though its row is present and
        // the request is set.
        Ledger::Observation seen = over();
        seen.giveBack = Ledger::GiveBack::Settled;
        QTest::newRow("settled while the folder was read-only: only its files are left") << seen << A::Forget;

        // Only graceOver differs between the next two rows: a live run is waited on within the
        // grace and ended after it.
        seen = over();
        seen.going = true;
        seen.graceOver = false;
        QTest::newRow("still going within the grace") << seen << A::Wait;
        seen.graceOver = true;
        QTest::newRow("still going after the grace") << seen << A::End;

        // A default observation, with no request and no row, is forgotten.
        seen = Ledger::Observation();
        QTest::newRow("a crontab run") << seen << A::Forget;

        // Absent is forgotten even with a give-back in flight, while an unreadable or unknown row
        // turns that same observation into Leave or KeepUnknownOwner.
        seen = over();
        seen.row = Ledger::Row::Absent;
        seen.giveBack = Ledger::GiveBack::InFlight;
        QTest::newRow("no row: never claimed, or its give-back committed") << seen << A::Forget;
        seen.row = Ledger::Row::Unreadable;
        QTest::newRow("the run table cannot be read") << seen << A::Leave;
        seen.row = Ledger::Row::Unknown;
        QTest::newRow("a record of an earlier version, its give-back cut short") << seen << A::KeepUnknownOwner;

        // The folder's own give-back note decides these: Kept keeps, and Owed or InFlight gives
        // back whatever end the keeper noted.
        seen = over();
        seen.giveBack = Ledger::GiveBack::Kept;
        seen.end = Ledger::End::ByItself;
        QTest::newRow("kept before, its row still there") << seen << A::Keep;
        seen.giveBack = Ledger::GiveBack::Owed;
        seen.end = Ledger::End::CutByStop;
        QTest::newRow("a give-back owed (it failed before)") << seen << A::GiveBack;
        seen.giveBack = Ledger::GiveBack::InFlight;
        QTest::newRow("killed in its give-back, before it committed") << seen << A::GiveBack;

        // With end ByItself, watch None or Outlived keeps it as done, but Cut gives it back; watch
        // stays Cut through the next row while end changes.
        seen = over();
        seen.end = Ledger::End::ByItself;
        QTest::newRow("exited, or died of a signal while no stop was on") << seen << A::KeepDone;
        seen.watch = Ledger::Watch::Outlived;
        QTest::newRow("exited, noted by its keeper, as the service saw its keeper gone") << seen << A::KeepDone;
        seen.watch = Ledger::Watch::Cut;
        QTest::newRow("took the service's signal after the grace and exited") << seen << A::GiveBack;
        seen.end = Ledger::End::CutByStop;
        QTest::newRow("died of the service's signal after the grace") << seen << A::GiveBack;
        // Watch is back to None, so these give-backs come from the keeper's end note alone.
        seen.watch = Ledger::Watch::None;
        seen.end = Ledger::End::Stopped;
        QTest::newRow("an earlier keeper noted the stop") << seen << A::GiveBack;
        seen.end = Ledger::End::CutByStop;
        QTest::newRow("died of a signal after a stop reached its keeper") << seen << A::GiveBack;
        seen.end = Ledger::End::NotStarted;
        QTest::newRow("its program could not start, or the keeper was told not to") << seen << A::GiveBack;

        // Everything else as in over(), but the program was never released, which alone forces a
        // give-back.
        seen = over();
        seen.released = false;
        QTest::newRow("the program was never let go (claim committed, service or keeper killed)")
                << seen << A::GiveBack;

        // No end note here, so the watch note alone decides: Cut and None give back, Outlived
        // keeps with an unknown end.
        seen = over();
        seen.watch = Ledger::Watch::Cut;
        QTest::newRow("its program lived when the service ended the group") << seen << A::GiveBack;
        seen.watch = Ledger::Watch::Outlived;
        QTest::newRow("its program outlived its keeper and ended unseen") << seen << A::KeepUnknownEnd;
        seen.watch = Ledger::Watch::None;
        QTest::newRow("nothing lives and nothing shows it outlived its keeper: killed with the service")
                << seen << A::GiveBack;
    }

    void decide()
    {
        QFETCH(Ledger::Observation, seen);
        QFETCH(Ledger::Action, action);
        // decide must match the expected action; decideRow then names the table row that chose it,
        // which everyTableRowTested needs.
        QCOMPARE(Ledger::decide(seen), action);
        rowsSeen.insert(Ledger::decideRow(seen));
    }

    // Every row of the table has a test row above.
    void everyTableRowTested()
    {
        // recoveryTable reports its row count through the pointer; the message adds 1 to name rows
        // counting from one.
        int size = 0;
        Ledger::recoveryTable(&size);
        for (int row = 0; row < size; ++row)
            QVERIFY2(rowsSeen.contains(row), qPrintable(QStringLiteral("table row %1 has no test row").arg(row + 1)));
    }

    // Every observation there is matches a row, and the table keeps its
    // promises over all of them: a request goes back only while the run
    // table says it is the run's, a run that ended by itself is never run
    // again unless the service cut it, one still going is never settled.
    void tableComplete()
    {
        // Every combination, built by everyObservation, is checked against the rules in the
        // comment above; what lists the fields so a failure names its case.
        for (const Ledger::Observation &seen : everyObservation()) {
            const QString what = QStringLiteral("going %1 grace %2 request %3 row %4 note %5 released %6 end %7 "
                                                "watch %8")
                                         .arg(seen.going)
                                         .arg(seen.graceOver)
                                         .arg(seen.request)
                                         .arg(int(seen.row))
                                         .arg(int(seen.giveBack))
                                         .arg(seen.released)
                                         .arg(int(seen.end))
                                         .arg(int(seen.watch));
            // A negative row means no table row matched this observation.
            QVERIFY2(Ledger::decideRow(seen) >= 0, qPrintable(what));
            const A action = Ledger::decide(seen);
            // Any action that gives back or keeps a request needs a request whose run-table row is
            // present.
            if (action == A::GiveBack || action == A::Keep || action == A::KeepDone || action == A::KeepUnknownEnd)
                QVERIFY2(seen.request && seen.row == Ledger::Row::Present, qPrintable(what));
            // Settled is exempt: only a run whose folder is not yet settled must be waited on or
            // ended while it is going.
            if (seen.going && seen.giveBack != Ledger::GiveBack::Settled)
                QVERIFY2(action == A::Wait || action == A::End, qPrintable(what));
            // A run the service cut goes back whatever end its keeper noted;
            // else one that ended by itself is never run again.
            if (!seen.going && seen.request && seen.row == Ledger::Row::Present && seen.end == Ledger::End::ByItself
                && seen.giveBack == Ledger::GiveBack::None)
                QVERIFY2(action == (seen.watch == Ledger::Watch::Cut ? A::GiveBack : A::KeepDone), qPrintable(what));
            // With no give-back note, a stop noted by the keeper (CutByStop or Stopped) or a cut
            // noted by the service always gives the request back.
            if (!seen.going && seen.request && seen.row == Ledger::Row::Present
                && (seen.end == Ledger::End::CutByStop || seen.end == Ledger::End::Stopped
                    || seen.watch == Ledger::Watch::Cut)
                && seen.giveBack == Ledger::GiveBack::None)
                QVERIFY2(action == A::GiveBack, qPrintable(what));
        }
    }

    // What a give-back's line says ended the run: the service's own stop
    // (it notes "cut" before it signals), a stop from outside with the
    // signal the program died of, an earlier keeper's note that says
    // nothing more, or a run that never went.
    void giveBackReason_data()
    {
        // Rows build on each other as in decide_data; each observation must also decide GiveBack,
        // which giveBackReason checks first.
        QTest::addColumn<Ledger::Observation>("seen");
        QTest::addColumn<QString>("reason");
        Ledger::Observation seen = over();
        seen.end = Ledger::End::CutByStop;
        seen.endSignal = 15;
        seen.watch = Ledger::Watch::Cut;
        QTest::newRow("the service's stop") << seen << "its run was ended by the service";
        // Without the service's cut note, the same CutByStop end reads as a stop from outside and
        // quotes endSignal.
        seen.watch = Ledger::Watch::None;
        QTest::newRow("a stop from outside") << seen << "its run was ended by a signal from outside (signal 15)";
        // endSignal is reset so the Stopped rows carry no signal; releasing or not leaves their
        // reason unchanged.
        seen.end = Ledger::End::Stopped;
        seen.endSignal = 0;
        QTest::newRow("an earlier keeper's note")
                << seen << "its keeper, of an earlier version, noted a stop and not how its program ended";
        seen.released = false;
        QTest::newRow("an earlier keeper's note, its go not read")
                << seen << "its keeper, of an earlier version, noted a stop and not how its program ended";
        seen.released = true;
        // The service's cut note outranks the earlier keeper's Stopped note and names the service.
        seen.watch = Ledger::Watch::Cut;
        QTest::newRow("an earlier keeper's note of the service's stop") << seen << "its run was ended by the service";
        seen = over();
        seen.end = Ledger::End::NotStarted;
        QTest::newRow("a stop kept it from starting") << seen << "its run never started";
        // A run never released reads as never started, like NotStarted.
        seen = over();
        seen.released = false;
        QTest::newRow("never let go") << seen << "its run never started";
    }

    void giveBackReason()
    {
        QFETCH(Ledger::Observation, seen);
        QFETCH(QString, reason);
        // Checked first so a reason is only asked of observations that really give back.
        QCOMPARE(Ledger::decide(seen), A::GiveBack);
        QCOMPARE(Ledger::giveBackReason(seen), reason);
    }

    // The steps on disk: the service's notes and the keeper's, each read
    // back; a later note replaces an earlier one of its kind whole.
    void notesOnDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file name without its ".run" suffix becomes runId, as checked below.
        const QString record = dir.filePath(QStringLiteral("0b7e5d6c-1111-4222-8333-944455556666.run"));
        Ledger ledger;
        QString failure;
        // prepare takes the record's fields as a map; run_row set true is what makes hasRunRow
        // report true.
        QVERIFY2(ledger.prepare(record, {{QStringLiteral("request_id"), 7}, {QStringLiteral("run_row"), true}},
                                &failure),
                 qPrintable(failure));
        QCOMPARE(ledger.runId(), QStringLiteral("0b7e5d6c-1111-4222-8333-944455556666"));
        QVERIFY(ledger.hasRunRow());
        // prepare also creates the end mark at exactly markSize bytes, read back here as empty
        // notes.
        QCOMPARE(QFileInfo(ledger.endMarkPath()).size(), qint64(Ledger::markSize));
        Ledger::Mark mark = ledger.mark();
        QVERIFY(!mark.claimNoted && !mark.released && mark.group == 0);
        QCOMPARE(mark.end, Ledger::End::None);
        QCOMPARE(mark.watch, Ledger::Watch::None);

        // The keeper's notes are written straight into their slots, the run note at offset 0 and
        // "go" at 160, as the keeper would write them.
        QVERIFY(writeAt(ledger.endMarkPath(), 0, "run 4321 99 4320 98\n"));
        QVERIFY(writeAt(ledger.endMarkPath(), 160, "go\n"));
        // The service's own notes go through the ledger and read back alongside the keeper's.
        QVERIFY(ledger.noteGiveBack(Ledger::GiveBack::InFlight));
        QVERIFY(ledger.noteWatch(Ledger::Watch::Outlived));
        mark = ledger.mark();
        QVERIFY(mark.released);
        QCOMPARE(mark.group, qint64(4321));
        QCOMPARE(mark.groupStart, qint64(99));
        QCOMPARE(mark.keeper, qint64(4320));
        QCOMPARE(mark.giveBack, Ledger::GiveBack::InFlight);
        QCOMPARE(mark.watch, Ledger::Watch::Outlived);
        // Each give-back note replaces the one before it whole, so only the latest shows in
        // mark().
        for (const auto &note : {qMakePair(Ledger::GiveBack::Owed, Ledger::GiveBack::Owed),
                                 qMakePair(Ledger::GiveBack::Kept, Ledger::GiveBack::Kept),
                                 qMakePair(Ledger::GiveBack::Settled, Ledger::GiveBack::Settled)}) {
            QVERIFY(ledger.noteGiveBack(note.first));
            QCOMPARE(ledger.mark().giveBack, note.second);
        }
        QVERIFY(ledger.noteWatch(Ledger::Watch::Cut));
        QCOMPARE(ledger.mark().watch, Ledger::Watch::Cut);

        for (const auto &end : {qMakePair(QByteArray("exit 3\n"), Ledger::End::ByItself),
                                qMakePair(QByteArray("signal 9\n"), Ledger::End::ByItself),
                                qMakePair(QByteArray("stopped\n"), Ledger::End::Stopped),
                                qMakePair(QByteArray("failed 2\n"), Ledger::End::NotStarted)}) {
            // The end note's slot at 96 is padded to 32 bytes with NULs so a shorter note wipes a
            // longer one; "exit 3\n" gets 25 NULs.
            QVERIFY(writeAt(ledger.endMarkPath(), 96, end.first + QByteArray(32 - end.first.size(), '\0')));
            QCOMPARE(ledger.mark().end, end.second);
            // endNote keeps the note's text without its trailing newline.
            QCOMPARE(ledger.mark().endNote, QString::fromLatin1(end.first.trimmed()));
        }
        // An earlier version's commit note is still read.
        QVERIFY(writeAt(ledger.endMarkPath(), 128, "claim\n"));
        QVERIFY(ledger.mark().claimNoted);

        // Taken over by a later start: notes go through a descriptor opened
        // for each of them.
        {
            Ledger adopted;
            // Adopted with an empty map, so it has no run row; its note lands in the same end mark
            // and shows through the first ledger.
            adopted.adopt(record, QVariantMap());
            QVERIFY(!adopted.hasRunRow());
            QVERIFY(adopted.noteGiveBack(Ledger::GiveBack::Kept));
            QCOMPARE(ledger.mark().giveBack, Ledger::GiveBack::Kept);
        }
        // remove deletes both the record and its end mark.
        QVERIFY(ledger.remove());
        QVERIFY(!QFile::exists(record));
        QVERIFY(!QFile::exists(ledger.endMarkPath()));
    }

    void readMark_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("read");
        // 256 NUL bytes read as every field zero and an empty endNote.
        QTest::newRow("empty") << QByteArray(256, '\0') << "0 0 0 0 claim 0 go 0 [] end 0 note 0 watch 0 signal 0";
        QTest::newRow("the keeper's run note")
                << bytes("run 4321 99 4320 98\n") << "4321 99 4320 98 claim 0 go 0 [] end 0 note 0 watch 0 signal 0";
        // A run note with three of its four numbers is ignored whole.
        QTest::newRow("a torn run note") << bytes("run 4321 99 4320\n")
                                         << "0 0 0 0 claim 0 go 0 [] end 0 note 0 watch 0 signal 0";
        // End values as read: exit or signal is 1, stopped alone is 2, failed is 3, stopped with a
        // signal is 4.
        QTest::newRow("an end by itself, among blanks and NULs")
                << bytes("\0\0 \t exit  3\r\n\0") << "0 0 0 0 claim 0 go 0 [exit 3] end 1 note 0 watch 0 signal 0";
        QTest::newRow("died of a signal, no stop on")
                << bytes("signal 11\n") << "0 0 0 0 claim 0 go 0 [signal 11] end 1 note 0 watch 0 signal 11";
        // The later line "stopped 15" replaces "stopped", giving end 4 and signal 15.
        QTest::newRow("cut by a stop: both lines, as the keeper writes them")
                << bytes("stopped\nstopped 15\n") << "0 0 0 0 claim 0 go 0 [stopped 15] end 4 note 0 watch 0 signal 15";
        QTest::newRow("an earlier keeper's stop, or the second line torn off")
                << bytes("stopped\nstopp") << "0 0 0 0 claim 0 go 0 [stopped] end 2 note 0 watch 0 signal 0";
        // An end whose number does not parse is dropped, leaving end 0 and no endNote.
        QTest::newRow("an end without its number")
                << bytes("signal x\n") << "0 0 0 0 claim 0 go 0 [] end 0 note 0 watch 0 signal 0";
        QTest::newRow("never started") << bytes("failed 2\0")
                                       << "0 0 0 0 claim 0 go 0 [failed 2] end 3 note 0 watch 0 signal 0";
        QTest::newRow("a later end note wins")
                << bytes("exit 0\nstopped\n") << "0 0 0 0 claim 0 go 0 [stopped] end 2 note 0 watch 0 signal 0";
        // Later notes of a kind win: settled after giveback gives note 4, and cut after outlived
        // gives watch 2.
        QTest::newRow("one-word notes, each on its line") << bytes("claim\ngo\n\0giveback\nsettled\noutlived\0cut\n")
                                                          << "0 0 0 0 claim 1 go 1 [] end 0 note 4 watch 2 signal 0";
        // "go on" and "kept now" have a word too many and "hello" is no note, so only "owed"
        // counts.
        QTest::newRow("a note with a word too many, and a foreign one")
                << bytes("go on\nkept now\nhello\nowed\n") << "0 0 0 0 claim 0 go 0 [] end 0 note 1 watch 0 signal 0";
    }

    // What an end mark says, line by line: a line names a note only with
    // its own word count, whatever blanks and NULs lie around it; a later
    // note of a kind overrides an earlier one.
    void readMark()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.run.ended"));
        QVERIFY(writeAt(path, 0, text));
        const Ledger::Mark mark = Ledger::readMark(path);
        // All fields go into one string so each row is compared whole and a mismatch shows every
        // field.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 claim %5 go %6 [%7] end %8 note %9 watch %10 signal %11")
                         .arg(mark.group)
                         .arg(mark.groupStart)
                         .arg(mark.keeper)
                         .arg(mark.keeperStart)
                         .arg(int(mark.claimNoted))
                         .arg(int(mark.released))
                         .arg(mark.endNote)
                         .arg(int(mark.end))
                         .arg(int(mark.giveBack))
                         .arg(int(mark.watch))
                         .arg(mark.endSignal),
                 read);
    }

    // A record that cannot be written leaves nothing behind and names the file.
    void prepareFailsWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The subdirectory does not exist, so the record cannot be written.
        const QString record = dir.filePath(QStringLiteral("missing/a.run"));
        Ledger ledger;
        QString failure;
        QVERIFY(!ledger.prepare(record, QVariantMap(), &failure));
        // The failure message starts with "write run record [" and the record's path.
        QVERIFY2(failure.startsWith(QStringLiteral("write run record [") + record), qPrintable(failure));
        // Nothing is left in the directory: no record, no end mark, and no subdirectory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_VekPdtServerRunLedger)
#include "tst_vekpdtserverrunledger.moc"
