#include "vekpdtserverrunledger_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Ledger = VekPdtServerRunLedger;
using A = Ledger::Action;
Q_DECLARE_METATYPE(Ledger::Observation)
Q_DECLARE_METATYPE(Ledger::Action)

// The run ledger: its recovery table, one test row per table row, and its
// notes on disk as the service and the keeper write them.
class tst_VekPdtServerRunLedger : public QObject
{
    Q_OBJECT

private:
    QSet<int> rowsSeen;

    // A run that is over, for request 7, with a committed claim.
    static Ledger::Observation over()
    {
        Ledger::Observation seen;
        seen.request = true;
        seen.claim = Ledger::Claim::Committed;
        seen.graceOver = true;
        return seen;
    }

    // The keeper's notes, written where it writes them.
    static bool writeAt(const QString &iPath, qint64 iAt, const QByteArray &iText)
    {
        QFile file(iPath);
        return file.open(QIODevice::ReadWrite) && file.seek(iAt) && file.write(iText) == iText.size();
    }

private Q_SLOTS:
    void decide_data()
    {
        QTest::addColumn<Ledger::Observation>("seen");
        QTest::addColumn<Ledger::Action>("action");

        Ledger::Observation seen = over();
        seen.giveBack = Ledger::GiveBack::Settled;
        seen.end = Ledger::End::None;
        seen.released = true;
        QTest::newRow("settled while the folder was read-only: only its files are left") << seen << A::Forget;

        seen = over();
        seen.going = true;
        seen.graceOver = false;
        QTest::newRow("still going within the grace") << seen << A::Wait;
        seen.graceOver = true;
        QTest::newRow("still going after the grace") << seen << A::End;

        seen = Ledger::Observation();
        QTest::newRow("a crontab run") << seen << A::Forget;

        seen = over();
        seen.giveBack = Ledger::GiveBack::InFlight;
        seen.row = 1;
        QTest::newRow("killed in its give-back, which went through") << seen << A::Forget;
        seen.row = 0;
        QTest::newRow("killed in its give-back; taken again (by another service?)") << seen << A::KeepUnknownGiveBack;
        seen.row = -1;
        QTest::newRow("killed in its give-back; the row cannot be read") << seen << A::Leave;

        seen = over();
        seen.giveBack = Ledger::GiveBack::Owed;
        seen.end = Ledger::End::ByService;
        QTest::newRow("a give-back owed (it failed before)") << seen << A::GiveBack;

        seen = over();
        seen.claim = Ledger::Claim::NotCommitted;
        seen.row = 0;
        QTest::newRow("the server says the claim was not committed") << seen << A::Forget;

        seen = over();
        seen.claim = Ledger::Claim::Unknown;
        seen.row = 1;
        QTest::newRow("commit unknown, the request is open") << seen << A::Forget;
        seen.row = 0;
        QTest::newRow("commit unknown, the request is taken (another service on one SQLite file)")
                << seen << A::KeepUnknownClaim;
        seen.row = -1;
        QTest::newRow("commit unknown, the row cannot be read") << seen << A::Leave;

        seen = over();
        seen.released = true;
        seen.end = Ledger::End::ByItself;
        QTest::newRow("ended by itself") << seen << A::KeepDone;
        seen.end = Ledger::End::ByService;
        QTest::newRow("its keeper noted the stop") << seen << A::GiveBack;
        seen.end = Ledger::End::NotStarted;
        QTest::newRow("its program could not start, or the keeper was told not to") << seen << A::GiveBack;

        seen = over();
        seen.released = false;
        QTest::newRow("its keeper never let the program go") << seen << A::GiveBack;

        seen = over();
        seen.released = true;
        QTest::newRow("keeper killed: how the run ended is unknown") << seen << A::KeepUnknownEnd;
    }

    void decide()
    {
        QFETCH(Ledger::Observation, seen);
        QFETCH(Ledger::Action, action);
        QCOMPARE(Ledger::decide(seen), action);
        rowsSeen.insert(Ledger::decideRow(seen));
    }

    // Every row of the table has a test row above.
    void everyTableRowTested()
    {
        int size = 0;
        Ledger::recoveryTable(&size);
        for (int row = 0; row < size; ++row)
            QVERIFY2(rowsSeen.contains(row), qPrintable(QStringLiteral("table row %1 has no test row").arg(row)));
    }

    // The steps on disk: the service's notes and the keeper's, each read
    // back; a later give-back note replaces an earlier one whole.
    void notesOnDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString record = dir.filePath(QStringLiteral("a.run"));
        Ledger ledger;
        QString failure;
        QVERIFY2(ledger.prepare(record, {{QStringLiteral("request_id"), 7}}, &failure), qPrintable(failure));
        QCOMPARE(QFileInfo(ledger.endMarkPath()).size(), qint64(Ledger::markSize));
        Ledger::Mark mark = ledger.mark();
        QVERIFY(!mark.claimCommitted && !mark.released && mark.group == 0);
        QCOMPARE(mark.end, Ledger::End::None);

        ledger.noteClaimCommitted();
        QVERIFY(writeAt(ledger.endMarkPath(), 0, "run 4321 99 4320 98\n"));
        QVERIFY(writeAt(ledger.endMarkPath(), 160, "go\n"));
        QVERIFY(ledger.noteGiveBack(Ledger::GiveBack::InFlight));
        mark = ledger.mark();
        QVERIFY(mark.claimCommitted && mark.released);
        QCOMPARE(mark.group, qint64(4321));
        QCOMPARE(mark.keeper, qint64(4320));
        QCOMPARE(mark.giveBack, Ledger::GiveBack::InFlight);
        QVERIFY(ledger.noteGiveBack(Ledger::GiveBack::Owed));
        QCOMPARE(ledger.mark().giveBack, Ledger::GiveBack::Owed);

        for (const auto &end : {qMakePair(QByteArray("exit 3\n"), Ledger::End::ByItself),
                                qMakePair(QByteArray("signal 9\n"), Ledger::End::ByItself),
                                qMakePair(QByteArray("stopped\n"), Ledger::End::ByService),
                                qMakePair(QByteArray("failed 2\n"), Ledger::End::NotStarted)}) {
            QVERIFY(writeAt(ledger.endMarkPath(), 96, end.first + QByteArray(32 - end.first.size(), '\0')));
            QCOMPARE(ledger.mark().end, end.second);
            QCOMPARE(ledger.mark().endNote, QString::fromLatin1(end.first.trimmed()));
        }
        QVERIFY(ledger.remove());
        QVERIFY(!QFile::exists(record));
        QVERIFY(!QFile::exists(ledger.endMarkPath()));
    }

    // A record that cannot be written leaves nothing behind and names the file.
    void prepareFailsWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString record = dir.filePath(QStringLiteral("missing/a.run"));
        Ledger ledger;
        QString failure;
        QVERIFY(!ledger.prepare(record, QVariantMap(), &failure));
        QVERIFY2(failure.startsWith(QStringLiteral("write run record [") + record), qPrintable(failure));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_VekPdtServerRunLedger)
#include "tst_vekpdtserverrunledger.moc"
