/*
 * Tests the network file client against a local HTTP peer. The peer stores files by digest, logs
 * every request, and can be told through control commands to fail, misbehave or answer slowly.
 * Each test builds a client aimed at the peer and prepares local files in a temporary folder. It
 * then calls downloadFiles or uploadFiles and checks the returned list, the TError text, the files
 * on disk and the requests the peer logged. The peer is started once for the whole run and reset
 * before every test, so modes and logs do not carry from one test to the next.
 */
#include "httppeer.h"
#include "terror.h"
#include "tlogger.h"
#include "tnetworkfileio.h"
#include "veklogcapture.h"
#include "vekpeakmemory.h"
#include "vektestfiles.h"

#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

namespace {
using VekTest::md5Of;
using VekTest::readFile;
using VekTest::writeFile;

// Unpacks to 128 MB of zeros from about 128 KB on the wire.
const QString Bomb = QStringLiteral("134217728");
// One MiB, 1048576 bytes. It is the reply limit the error texts name, and 16 times it (16 MiB) is
// the memory growth the tests allow, far below what a 128 MB bomb would need if it were inflated.
const qint64 Limit = 1024 * 1024;

// One processInfo notice: bytes done and total of the current file, its 1-based number, and how
// many files the call transfers.
struct Progress
{
    qint64 done;
    qint64 total;
    int number;
    int count;
};
} // namespace

// Every slot works against the same peer and temporary folder; only init between slots restores a
// known state.
class tst_TNetworkFileIo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once: without a running peer and a usable temporary folder no other test can mean
    // anything.
    void initTestCase();
    // Runs before each test slot and data row, clearing stored files, modes and the request log.
    void init();

    void downloadsWhatIsMissing();
    void downloadQueriesEvenWithNothingToAsk();
    void sharedDigestsAreAllFetched();
    void badDownloadKeepsOldFile_data();
    void badDownloadKeepsOldFile();
    void unwritableTargetIsSkipped();
    void namesLeavingTheFolderAreRefused_data();
    void namesLeavingTheFolderAreRefused();
    void failedQueryListsOnlyGoodCopies_data();
    void failedQueryListsOnlyGoodCopies();
    void stopDuringSlowBody();
    void stopDuringQuery();
    void secondCallWhileOneRuns();
    void specialNamesReachTheRightFile();
    void uploadsWhatTheServiceLacks();
    void uploadReportsExactlyTheFailures();
    void uploadAnswersThatAreNoSuccess_data();
    void uploadAnswersThatAreNoSuccess();
    void answersFarPastTheLimitWhileBusy_data();
    void answersFarPastTheLimitWhileBusy();
    void callsWithoutServerOrFilesFail();
    void urlPasswordStaysOutOfLog_data();
    void urlPasswordStaysOutOfLog();
    void digestsInCapitals();
    void sessionCookieGoesAlong();

private:
    // The owner parents the client, so it is freed with the stack QObject at the end of each test.
    // The default folder is the one most tests store into on the peer.
    TNetworkFileIo *newClient(QObject *iOwner, const QString &iDir = QStringLiteral("plant/cam"));
    // Ends in a slash so names, including ones with subfolders, can be appended directly.
    QString localDir(const QString &iName) const { return mLocal.path() + QLatin1Char('/') + iName + QLatin1Char('/'); }
    // Collects, in log order, what was sent to one endpoint, so tests can compare requests
    // exactly.
    QStringList requestsTo(const QString &iEndpoint);

    // Shared by all tests; its state survives only until the next init.
    HttpPeer mPeer;
    // Each test uses its own subfolder of this, so leftovers from other tests cannot match.
    QTemporaryDir mLocal;
};

void tst_TNetworkFileIo::initTestCase()
{
    QString why;
    // On failure the peer's own reason becomes the message.
    QVERIFY2(mPeer.start(&why), qPrintable(why));
    QVERIFY(mLocal.isValid());
}

void tst_TNetworkFileIo::init() { mPeer.control(QStringLiteral("reset")); }

TNetworkFileIo *tst_TNetworkFileIo::newClient(QObject *iOwner, const QString &iDir)
{
    auto *io = new TNetworkFileIo(iOwner);
    io->setConnectParameter(mPeer.baseUrl());
    io->setServerDir(iDir);
    return io;
}

// Matches on the end of the path. For getFileExists it returns the JSON body, which carries the
// asked digests; for other endpoints it returns the raw query string, which carries folder, digest
// and name.
QStringList tst_TNetworkFileIo::requestsTo(const QString &iEndpoint)
{
    QStringList result;
    for (const QVariant &entry : mPeer.requestLog()) {
        const QVariantMap map = entry.toMap();
        if (map.value("path").toString().endsWith(iEndpoint))
            result.append(iEndpoint == QLatin1String("getFileExists") ? map.value("body").toString()
                                                                      : map.value("rawQuery").toString());
    }
    return result;
}

// c.txt is in step, a.txt is stale, b is missing locally, and gone.txt is missing both locally and
// on the service. Only a and b are fetched, yet all four appear in the result and no error is set.
void tst_TNetworkFileIo::downloadsWhatIsMissing()
{
    const QString dir = localDir("down");
    const QByteArray a = QByteArray("first file ").repeated(3000);
    const QByteArray b = QByteArray("second file").repeated(5000);
    const QByteArray c("already here");
    const QString md5a = mPeer.storeFile("plant/cam", a);
    const QString md5b = mPeer.storeFile("plant/cam", b);
    const QString md5c = mPeer.storeFile("plant/cam", c);
    const QString md5gone = md5Of("the service lacks this one");
    QVERIFY(writeFile(dir + "c.txt", c));
    QVERIFY(writeFile(dir + "a.txt", "stale copy of a"));

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    QList<Progress> progress;
    // No context object, so the lambda stays connected for as long as io lives.
    connect(io, &TNetworkFileIo::processInfo, [&](qint64 done, qint64 total, int number, int count) {
        progress.append({done, total, number, count});
    });
    QSignalSpy ends(io, &TNetworkFileIo::eventloopStoped);
    TError error;
    const QStringList result = io->downloadFiles(
            {{"a.txt", md5a}, {"sub/dir/b.bin", md5b}, {"c.txt", md5c}, {"gone.txt", md5gone}}, dir, &error);
    // One end per request: the query and two downloads.
    QCOMPARE(ends.count(), 3);

    // Sorted by name, because the QVariantMap argument iterates by key; gone.txt is listed even
    // though nothing was written for it.
    QCOMPARE(result, QStringList({dir + "a.txt", dir + "c.txt", dir + "gone.txt", dir + "sub/dir/b.bin"}));
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    QCOMPARE(readFile(dir + "a.txt"), a);
    QCOMPARE(readFile(dir + "sub/dir/b.bin"), b);
    QCOMPARE(readFile(dir + "c.txt"), c);
    QVERIFY(!QFile::exists(dir + "gone.txt"));

    // The up-to-date copy is neither asked about nor fetched.
    QCOMPARE(requestsTo("getFileExists"),
             QStringList {QStringLiteral(R"({"dir":"plant/cam","md5":["%1","%2","%3"]})").arg(md5a, md5gone, md5b)});
    // Folder and names are percent-encoded in the query, so the slashes in plant/cam and
    // sub/dir/b.bin arrive as %2F.
    QCOMPARE(requestsTo("downloadFile"), QStringList({"dir=plant%2Fcam&md5=" + md5a + "&filename=a.txt",
                                                      "dir=plant%2Fcam&md5=" + md5b + "&filename=sub%2Fdir%2Fb.bin"}));

    // Progress runs through file 1 then file 2, each up to its full size, of a constant count.
    QVERIFY(!progress.isEmpty());
    // The loop checks that the file number stays the same or rises by one, that bytes done never
    // fall within a file, and that they start again at zero when the number rises.
    int lastNumber = 1;
    qint64 lastDone = 0;
    for (const Progress &p : progress) {
        QCOMPARE(p.count, 2);
        QVERIFY(p.number == lastNumber || p.number == lastNumber + 1);
        if (p.number != lastNumber)
            lastDone = 0;
        QVERIFY(p.done >= lastDone);
        lastNumber = p.number;
        lastDone = p.done;
    }
    QCOMPARE(progress.first().number, 1);
    QCOMPARE(progress.last().number, 2);
    // "second file" is 11 bytes repeated 5000 times, so the last notice must report 55000 bytes
    // done.
    QCOMPARE(progress.last().done, qint64(b.size()));
}

// x.txt matches its digest, and none.txt has an empty digest with no local file. There is nothing
// to ask, yet the query is still sent with an empty md5 list and nothing is downloaded.
void tst_TNetworkFileIo::downloadQueriesEvenWithNothingToAsk()
{
    const QString dir = localDir("uptodate");
    QVERIFY(writeFile(dir + "x.txt", "x"));
    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    // An empty digest and a missing file match: nothing to fetch.
    const QStringList result = io->downloadFiles({{"x.txt", md5Of("x")}, {"none.txt", ""}}, dir);
    QCOMPARE(result, QStringList({dir + "none.txt", dir + "x.txt"}));
    QCOMPARE(requestsTo("getFileExists"), QStringList {R"({"dir":"plant/cam","md5":[]})"});
    QVERIFY(requestsTo("downloadFile").isEmpty());
}

// Two names with the same digest each need their own download; neither is dropped as a duplicate.
void tst_TNetworkFileIo::sharedDigestsAreAllFetched()
{
    const QString dir = localDir("shared");
    const QString md5 = mPeer.storeFile("plant/cam", "same content");
    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    const QStringList result = io->downloadFiles({{"one.txt", md5}, {"two.txt", md5}}, dir);
    QCOMPARE(result, QStringList({dir + "one.txt", dir + "two.txt"}));
    QCOMPARE(readFile(dir + "one.txt"), QByteArray("same content"));
    QCOMPARE(readFile(dir + "two.txt"), QByteArray("same content"));
}

// Each row puts the peer into a mode that spoils only downloadFile answers, from plain errors to
// redirects, truncation, a stalled body and compressed bombs.
void tst_TNetworkFileIo::badDownloadKeepsOldFile_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("corrupted body") << "corrupt?endpoint=downloadFile";
    QTest::newRow("server error") << "fail?endpoint=downloadFile&status=500";
    QTest::newRow("redirect page") << "hostile?endpoint=downloadFile&mode=redirect";
    QTest::newRow("empty success") << "hostile?endpoint=downloadFile&mode=empty";
    QTest::newRow("cut short without length") << "hostile?endpoint=downloadFile&mode=truncated";
    QTest::newRow("307 redirect") << "hostile?endpoint=downloadFile&mode=redirect:307";
    QTest::newRow("gzip bomb") << "hostile?endpoint=downloadFile&mode=gzip:" + Bomb;
    QTest::newRow("deflate bomb") << "hostile?endpoint=downloadFile&mode=deflate:" + Bomb;
    QTest::newRow("body stops half-way") << "hostile?endpoint=downloadFile&mode=stall";
}

// job.tgz comes first by key and is spoiled; other.txt comes second and must still arrive. The
// counted ends are the query plus two downloads.
void tst_TNetworkFileIo::badDownloadKeepsOldFile()
{
    QFETCH(QString, control);
    const QString dir = localDir("bad");
    QVERIFY(writeFile(dir + "job.tgz", "old good copy"));
    QVERIFY(writeFile(dir + "other.txt", "old other"));
    const QString md5 = mPeer.storeFile("plant/cam", "new release");
    const QString md5Other = mPeer.storeFile("plant/cam", "new other");
    mPeer.control(control);

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    // A second is short on a loaded machine: only the row that stalls gets it.
    io->setTransferTimeout(control.contains("stall") ? 1000 : 60000);
    QSignalSpy ends(io, &TNetworkFileIo::eventloopStoped);
    TError error;
    // Measures memory growth during the call. When the measure is not exact, the growth check
    // below is skipped rather than trusted.
    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    const QStringList result = io->downloadFiles({{"job.tgz", md5}, {"other.txt", md5Other}}, dir, &error);
    // A compressed body is not inflated on its way to the disk either.
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * Limit, qPrintable(QString::number(peak.growth())));
    // Three ends even though one transfer failed, so a failure does not skip or double an end.
    QCOMPARE(ends.count(), 3);
    // The failed file is left out and reported; the walk goes on with the next one.
    QCOMPARE(result, QStringList {dir + "other.txt"});
    QCOMPARE(readFile(dir + "job.tgz"), QByteArray("old good copy"));
    QCOMPARE(readFile(dir + "other.txt"), QByteArray("new other"));
    QVERIFY(error.isValid());
    QVERIFY2(error.text().contains("job.tgz"), qPrintable(error.text()));
    // Only the two target files are in the folder, so no partial or temporary file is left behind.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList({"job.tgz", "other.txt"}));
}

// blocker is a plain file, so blocker/x.txt cannot be created. That entry is refused before any
// download, and ok.txt still lands.
void tst_TNetworkFileIo::unwritableTargetIsSkipped()
{
    const QString dir = localDir("blocked");
    QVERIFY(writeFile(dir + "blocker", "a plain file where a folder is needed"));
    const QString md5 = mPeer.storeFile("plant/cam", "cannot land");
    const QString md5Ok = mPeer.storeFile("plant/cam", "lands");

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    TError error;
    const QStringList result = io->downloadFiles({{"blocker/x.txt", md5}, {"ok.txt", md5Ok}}, dir, &error);
    QCOMPARE(result, QStringList {dir + "ok.txt"});
    QVERIFY2(error.text().contains("blocker/x.txt"), qPrintable(error.text()));
    QCOMPARE(readFile(dir + "ok.txt"), QByteArray("lands"));
    // Nothing is fetched that could not be stored.
    QCOMPARE(requestsTo("downloadFile").size(), 1);
}

// Two relative names climb above the target folder; the third is an absolute path into the
// temporary root, which is also outside it.
void tst_TNetworkFileIo::namesLeavingTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../escaped.dat";
    QTest::newRow("parent through a subfolder") << "sub/../../escaped.dat";
    QTest::newRow("absolute") << mLocal.path() + "/escaped.dat";
}

void tst_TNetworkFileIo::namesLeavingTheFolderAreRefused()
{
    QFETCH(QString, name);
    // The data tag gives each row its own folder, so one row's ok.txt cannot satisfy the next.
    const QString dir = localDir(QStringLiteral("contained-") + QTest::currentDataTag());
    const QString md5 = mPeer.storeFile("plant/cam", "must not escape");
    const QString md5Ok = mPeer.storeFile("plant/cam", "stays inside");

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    TError error;
    const QStringList result = io->downloadFiles({{name, md5}, {"ok.txt", md5Ok}}, dir, &error);
    QCOMPARE(result, QStringList {dir + "ok.txt"});
    QVERIFY2(error.text().contains(name) && error.text().contains("leaves the local folder"),
             qPrintable(error.text()));
    QVERIFY(!QFile::exists(mLocal.path() + "/escaped.dat"));
    QCOMPARE(readFile(dir + "ok.txt"), QByteArray("stays inside"));
    QCOMPARE(requestsTo("downloadFile").size(), 1);

    // Alone in the map it is refused without asking the service anything.
    TError alone;
    // With the only entry refused, the call returns nothing and still reports the name.
    QVERIFY(io->downloadFiles({{name, md5}}, dir, &alone).isEmpty());
    QVERIFY2(alone.text().contains(name), qPrintable(alone.text()));
    QVERIFY(!QFile::exists(mLocal.path() + "/escaped.dat"));
}

// Each row spoils only the existence query. reason is the exact tail of the expected error text;
// an empty reason means only that an error is set.
void tst_TNetworkFileIo::failedQueryListsOnlyGoodCopies_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("reason");
    QTest::newRow("query fails") << "fail?endpoint=getFileExists&status=503"
                                 << "";
    QTest::newRow("answer is not json") << "garbage?endpoint=getFileExists"
                                        << "unexpected answer";
    // 3145728 bytes is 3 MiB, three times the limit the test sets.
    QTest::newRow("answer over the limit") << "hostile?endpoint=getFileExists&mode=big:3145728"
                                           << "reply is larger than the limit of 1048576 bytes";
    QTest::newRow("redirect") << "hostile?endpoint=getFileExists&mode=redirect:302"
                              << "HTTP status 302 Found";
    QTest::newRow("gzip bomb") << "hostile?endpoint=getFileExists&mode=gzip:" + Bomb
                               << "reply is encoded as gzip, which was not asked for";
    QTest::newRow("chunked gzip bomb") << "hostile?endpoint=getFileExists&mode=gzip-chunked:" + Bomb
                                       << "reply is encoded as gzip, which was not asked for";
    QTest::newRow("deflate bomb") << "hostile?endpoint=getFileExists&mode=deflate:" + Bomb
                                  << "reply is encoded as deflate, which was not asked for";
    QTest::newRow("answer stops half-way") << "hostile?endpoint=getFileExists&mode=stall"
                                           << "the transfer made no progress for 1000 ms";
    QTest::newRow("no answer at all") << "hostile?endpoint=getFileExists&mode=silent"
                                      << "the transfer made no progress for 1000 ms";
}

// When the query fails, nothing is downloaded. The result keeps good.txt, whose local digest
// already matches, and drops fresh.txt.
void tst_TNetworkFileIo::failedQueryListsOnlyGoodCopies()
{
    QFETCH(QString, control);
    QFETCH(QString, reason);
    const QString dir = localDir("query");
    QVERIFY(writeFile(dir + "good.txt", "good"));
    const QString md5 = mPeer.storeFile("plant/cam", "fresh");
    mPeer.control(control);

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    io->setMaxReplySize(Limit);
    // The 1000 ms timeout is what the "no progress for 1000 ms" reasons quote.
    io->setTransferTimeout(reason.contains("no progress") ? 1000 : 60000);
    TError error;
    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    const QStringList result = io->downloadFiles({{"good.txt", md5Of("good")}, {"fresh.txt", md5}}, dir, &error);
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * Limit, qPrintable(QString::number(peak.growth())));
    QCOMPARE(result, QStringList {dir + "good.txt"});
    QVERIFY(error.isValid());
    if (!reason.isEmpty())
        QCOMPARE(error.text(), "check files on server failed: " + reason);
    QVERIFY(requestsTo("downloadFile").isEmpty());
    QVERIFY(!QFile::exists(dir + "fresh.txt"));
}

// 1 MiB sent in 2048-byte chunks every 20 ms is 512 chunks, about 10 s. The first notice with
// bytes done calls stop.
void tst_TNetworkFileIo::stopDuringSlowBody()
{
    const QString dir = localDir("slow");
    QVERIFY(writeFile(dir + "big.bin", "old big"));
    // Dribbled for about ten seconds: only a working stop leaves the old file in place.
    const QByteArray big = QByteArray(1024 * 1024, 'b');
    const QString md5 = mPeer.storeFile("plant/cam", big);
    mPeer.control("dribble?chunk=2048&delay=20");

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    int stopsAt = -1;
    // io is the context object, so the handler runs on io's thread and goes away with io; stopsAt
    // keeps it to a single stop.
    connect(io, &TNetworkFileIo::processInfo, io, [&](qint64 done, qint64) {
        if (done > 0 && stopsAt < 0) {
            stopsAt = int(done);
            io->stop();
        }
    });
    const QStringList result = io->downloadFiles({{"big.bin", md5}}, dir);
    // The stop came mid-body: some bytes were seen but not all 1048576.
    QVERIFY(stopsAt > 0 && stopsAt < big.size());
    QVERIFY(result.isEmpty());
    QCOMPARE(readFile(dir + "big.bin"), QByteArray("old big"));
    // After the stop the old file is untouched and no partial file is left next to it.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList {"big.bin"});

    // The same object works again after a stop.
    mPeer.control("reset");
    // Removes the stopping handler so the second, undisturbed download can complete.
    disconnect(io, &TNetworkFileIo::processInfo, io, nullptr);
    QCOMPARE(io->downloadFiles({{"big.bin", md5}}, dir), QStringList {dir + "big.bin"});
    QCOMPARE(readFile(dir + "big.bin"), big);
}

void tst_TNetworkFileIo::stopDuringQuery()
{
    const QString dir = localDir("stopq");
    const QString md5 = mPeer.storeFile("plant/cam", "q");
    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    // A zero timer fires only once the call is waiting in its event loop, so the stop lands while
    // the query is in flight.
    QTimer::singleShot(0, io, &TNetworkFileIo::stop);
    QVERIFY(io->downloadFiles({{"q.txt", md5}}, dir).isEmpty());
    QVERIFY(!QFile::exists(dir + "q.txt"));

    // The same client, once stopped, downloads normally on the next call.
    QCOMPARE(io->downloadFiles({{"q.txt", md5}}, dir), QStringList {dir + "q.txt"});
    QCOMPARE(readFile(dir + "q.txt"), QByteArray("q"));
}

// 64 KiB in 4096-byte chunks every 10 ms gives 16 chunks, so the first progress notice arrives
// while the body is still flowing.
void tst_TNetworkFileIo::secondCallWhileOneRuns()
{
    const QString dir = localDir("nested");
    QVERIFY(writeFile(dir + "up.txt", "nested upload"));
    const QByteArray body = QByteArray(64 * 1024, 'n');
    const QString md5 = mPeer.storeFile("plant/cam", body);
    mPeer.control("dribble?chunk=4096&delay=10");

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    // A handler of the running call's notices starts another on the same object.
    QStringList nestedUpload {QStringLiteral("not called")};
    QStringList nestedDownload {QStringLiteral("not called")};
    TError upError;
    TError downError;
    bool tried = false;
    connect(io, &TNetworkFileIo::processInfo, io, [&](qint64 done, qint64) {
        if (done == 0 || tried)
            return;
        tried = true;
        // A refused upload lists its file as failed, while a refused download returns no paths;
        // both set the same error text.
        nestedUpload = io->uploadFiles({dir + "up.txt"}, QStringLiteral("elsewhere"), &upError);
        nestedDownload = io->downloadFiles({{"other.txt", md5}}, dir, &downError);
    });
    TError error;
    const QStringList result = io->downloadFiles({{"big.bin", md5}}, dir, &error);

    // The second call is refused and leaves the running one alone.
    QCOMPARE(nestedUpload, QStringList {dir + "up.txt"});
    QCOMPARE(upError.text(), QStringLiteral("A transfer is already running!"));
    QVERIFY(nestedDownload.isEmpty());
    QCOMPARE(downError.text(), QStringLiteral("A transfer is already running!"));
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    QCOMPARE(result, QStringList {dir + "big.bin"});
    QCOMPARE(readFile(dir + "big.bin"), body);
    QVERIFY(!QFile::exists(dir + "other.txt"));
    QVERIFY(requestsTo("uploadFile").isEmpty());
    // Only the outer call queried the service; the refused calls sent nothing.
    QCOMPARE(requestsTo("getFileExists").size(), 1);

    // Once it has ended, the object takes the next call, with the directory it had.
    mPeer.control("reset");
    TError later;
    // An empty upload folder falls back to the client's folder, plant/cam; the earlier refused
    // call with "elsewhere" did not change it. An empty list means no failures.
    QVERIFY(io->uploadFiles({dir + "up.txt"}, QString(), &later).isEmpty());
    QVERIFY2(!later.isValid(), qPrintable(later.text()));
    QCOMPARE(readFile(mPeer.storePath() + "/plant/cam/" + md5Of("nested upload")), QByteArray("nested upload"));
}

// The server folder and file names carry characters that have meaning in URLs and JSON: ampersand,
// hash, question mark, percent, plus, quote, backslash and non-ASCII text.
void tst_TNetworkFileIo::specialNamesReachTheRightFile()
{
    const QString serverDir = QStringLiteral("line 3/a&b#c?d%e+f");
    const QString dir = localDir("special");
    const QStringList names {"a&b #1?.txt", "c%2B+d.txt", "quote\"back\\slash.txt", QString::fromUtf8("板 ü.txt")};
    QVariantMap files;
    for (const QString &name : names)
        files.insert(name, mPeer.storeFile(serverDir, name.toUtf8()));

    QObject owner;
    TNetworkFileIo *io = newClient(&owner, serverDir);
    TError error;
    const QStringList result = io->downloadFiles(files, dir, &error);
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    QCOMPARE(result.size(), names.size());
    for (const QString &name : names)
        QCOMPARE(readFile(dir + name), name.toUtf8());

    // The peer decoded the same names and folder that were sent.
    for (const QVariant &entry : mPeer.requestLog()) {
        const QVariantMap map = entry.toMap();
        if (!map.value("path").toString().endsWith("downloadFile"))
            continue;
        const QVariantMap query = map.value("query").toMap();
        // The peer logs each query key as a list of values; the first must decode back to the
        // exact folder sent.
        QCOMPARE(query.value("dir").toList().value(0).toString(), serverDir);
        QVERIFY(names.contains(query.value("filename").toList().value(0).toString()));
    }
    // In the JSON body the folder appears as it is, with no URL encoding.
    QVERIFY(requestsTo("getFileExists").value(0).contains(R"("dir":"line 3/a&b#c?d%e+f")"));
}

// held.txt already exists on the service under uploads/new, so only one.bin and two.txt are sent.
// The query still lists all three digests in the order given.
void tst_TNetworkFileIo::uploadsWhatTheServiceLacks()
{
    const QString dir = localDir("up");
    const QByteArray one = QByteArray("one ").repeated(40000);
    const QByteArray two("two");
    const QByteArray held("held");
    QVERIFY(writeFile(dir + "one.bin", one));
    QVERIFY(writeFile(dir + "two.txt", two));
    QVERIFY(writeFile(dir + "held.txt", held));
    // The returned digest is not needed; the file only has to be present so the query reports it.
    mPeer.storeFile("uploads/new", held);

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    QList<Progress> progress;
    connect(io, &TNetworkFileIo::processInfo, [&](qint64 done, qint64 total, int number, int count) {
        progress.append({done, total, number, count});
    });
    TError error;
    const QStringList failed = io->uploadFiles({dir + "one.bin", dir + "held.txt", dir + "two.txt"},
                                               QStringLiteral("uploads/new"), &error);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(", ")));
    QVERIFY(!error.isValid());
    QCOMPARE(readFile(mPeer.storePath() + "/uploads/new/" + md5Of(one)), one);
    QCOMPARE(readFile(mPeer.storePath() + "/uploads/new/" + md5Of(two)), two);
    // The upload directory names both the query and the uploads.
    QCOMPARE(requestsTo("getFileExists"), QStringList {QStringLiteral(R"({"dir":"uploads/new","md5":["%1","%2","%3"]})")
                                                               .arg(md5Of(one), md5Of(held), md5Of(two))});
    QCOMPARE(requestsTo("uploadFile"),
             QStringList({"dir=uploads%2Fnew&md5=" + md5Of(one), "dir=uploads%2Fnew&md5=" + md5Of(two)}));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first().number, 1);
    QCOMPARE(progress.last().number, 2);
    // The count is 2, the number of files actually sent, not the 3 that were queried.
    for (const Progress &p : progress)
        QCOMPARE(p.count, 2);
}

// The peer fails only the first uploadFile request. missing.txt cannot be read, so it fails
// without a request; that is why the peer sees just two uploads.
void tst_TNetworkFileIo::uploadReportsExactlyTheFailures()
{
    const QString dir = localDir("upfail");
    QVERIFY(writeFile(dir + "rejected.txt", "rejected"));
    QVERIFY(writeFile(dir + "fine.txt", "fine"));
    const QString missing = dir + "missing.txt";
    mPeer.control("fail?endpoint=uploadFile&status=500&count=1");

    QObject owner;
    TNetworkFileIo *io = newClient(&owner, QStringLiteral("up2"));
    TError error;
    // An empty folder argument sends to the client's folder, up2.
    const QStringList failed = io->uploadFiles({dir + "rejected.txt", missing, dir + "fine.txt"}, QString(), &error);
    // Failed paths come back in the order given, and fine.txt is not among them.
    QCOMPARE(failed, QStringList({dir + "rejected.txt", missing}));
    QVERIFY(error.isValid());
    QVERIFY(error.text().contains("missing.txt"));
    QCOMPARE(readFile(mPeer.storePath() + "/up2/" + md5Of("fine")), QByteArray("fine"));
    QCOMPARE(requestsTo("uploadFile").size(), 2);
}

// Redirect answers and oversized, compressed or absent replies to an upload must each count as a
// failed upload. 67108864 bytes is 64 MiB.
void tst_TNetworkFileIo::uploadAnswersThatAreNoSuccess_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("301") << "redirect:301"
                         << "HTTP status 301 Moved Permanently";
    QTest::newRow("302, a login page") << "redirect"
                                       << "HTTP status 302 Found";
    QTest::newRow("303") << "redirect:303"
                         << "HTTP status 303 See Other";
    QTest::newRow("307") << "redirect:307"
                         << "HTTP status 307 Temporary Redirect";
    QTest::newRow("answer over the limit") << "big:67108864"
                                           << "reply is larger than the limit of 1048576 bytes";
    QTest::newRow("gzip bomb") << "gzip:" + Bomb << "reply is encoded as gzip, which was not asked for";
    QTest::newRow("answer never comes") << "silent"
                                        << "the transfer made no progress for 1000 ms";
}

// Each row uploads into its own server folder, answers/<tag>. Otherwise a file stored by an
// earlier row would be reported present and skipped.
void tst_TNetworkFileIo::uploadAnswersThatAreNoSuccess()
{
    QFETCH(QString, mode);
    QFETCH(QString, reason);
    const QString dir = localDir("upanswer");
    QVERIFY(writeFile(dir + "first.txt", "first"));
    QVERIFY(writeFile(dir + "second.txt", "second"));
    mPeer.control("hostile?endpoint=uploadFile&mode=" + mode);
    const QString serverDir = QStringLiteral("answers/") + QTest::currentDataTag();

    QObject owner;
    TNetworkFileIo *io = newClient(&owner, serverDir);
    io->setMaxReplySize(Limit);
    io->setTransferTimeout(reason.contains("no progress") ? 1000 : 60000);
    QSignalSpy ends(io, &TNetworkFileIo::eventloopStoped);
    TError error;
    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    const QStringList failed = io->uploadFiles({dir + "first.txt", dir + "second.txt"}, QString(), &error);
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * Limit, qPrintable(QString::number(peak.growth())));
    // Query plus two uploads: the failed first upload still ends its own loop.
    QCOMPARE(ends.count(), 3);
    // The answer to the first upload was no success: that file is reported, the second is sent.
    QCOMPARE(failed, QStringList {dir + "first.txt"});
    // Upload errors name the local path in brackets followed by the reason.
    QCOMPARE(error.text(), QStringLiteral("upload failed: [%1] %2").arg(dir + "first.txt", reason));
    QVERIFY(!QFile::exists(mPeer.storePath() + "/" + serverDir + "/" + md5Of("first")));
    QCOMPARE(readFile(mPeer.storePath() + "/" + serverDir + "/" + md5Of("second")), QByteArray("second"));
}

// The two non-download answers whose bodies are read into memory.
void tst_TNetworkFileIo::answersFarPastTheLimitWhileBusy_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("existence query") << "getFileExists";
    QTest::newRow("upload answer") << "uploadFile";
}

// A 256 MB answer is sent while the calling thread is kept busy. The client must refuse it as soon
// as the limit is passed rather than buffer what arrives meanwhile.
void tst_TNetworkFileIo::answersFarPastTheLimitWhileBusy()
{
    QFETCH(QString, endpoint);
    const QString dir = localDir("far");
    QVERIFY(writeFile(dir + "first.txt", "first"));
    // 256 MB: the busy caller below gives the network thread time to run
    // ahead of every batch that is judged against the limit.
    mPeer.control("hostile?endpoint=" + endpoint + "&mode=big:268435456");

    QObject owner;
    // A folder per row keeps the upload row's stored file out of the download row's query.
    TNetworkFileIo *io = newClient(&owner, QStringLiteral("far/") + QTest::currentDataTag());
    io->setMaxReplySize(Limit);
    io->setTransferTimeout(60000);
    TError error;
    QStringList result;
    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    {
        // Spells end only far past the growth allowed below, so that a pile shows plainly.
        const VekTest::BusySpells busy(peak, 64 * Limit);
        // The test cannot measure a pile-up unless the busy helper could start.
        QVERIFY(busy.isValid());
        if (endpoint == QLatin1String("uploadFile"))
            result = io->uploadFiles({dir + "first.txt"}, QString(), &error);
        else
            result = io->downloadFiles({{"first.txt", md5Of("first")}}, dir, &error);
    }
    // Refused as soon as the limit was passed: nothing piled up while the caller was busy.
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * Limit, qPrintable(QString::number(peak.growth())));
    // Both endpoints fail with the same refusal; only the prefix around it differs.
    const QString refusal = QStringLiteral("reply is larger than the limit of 1048576 bytes");
    if (endpoint == QLatin1String("uploadFile")) {
        QCOMPARE(result, QStringList {dir + "first.txt"}); // failed
        QCOMPARE(error.text(), QStringLiteral("upload failed: [%1] %2").arg(dir + "first.txt", refusal));
    } else {
        QCOMPARE(result, QStringList {dir + "first.txt"}); // the copy already in step
        QCOMPARE(error.text(), "check files on server failed: " + refusal);
    }
}

// A default-constructed client has no server, and with no server both calls fail; upload returns
// its file as failed.
void tst_TNetworkFileIo::callsWithoutServerOrFilesFail()
{
    TNetworkFileIo io;
    TError error;
    QVERIFY(io.downloadFiles({{"a", "b"}}, localDir("none"), &error).isEmpty());
    QVERIFY(error.isValid());
    error.clearError();
    QCOMPARE(io.uploadFiles({"/tmp/x"}, "d", &error), QStringList {"/tmp/x"});
    QVERIFY(error.isValid());

    // An explicitly empty connect parameter fails the same way.
    io.setConnectParameter(QString());
    error.clearError();
    QVERIFY(io.downloadFiles({{"a", "b"}}, localDir("none"), &error).isEmpty());
    QVERIFY(error.isValid());

    io.setConnectParameter(mPeer.baseUrl());
    error.clearError();
    // With a server but an empty map, the call fails with its own text before any request, as the
    // empty peer log confirms.
    QVERIFY(io.downloadFiles(QVariantMap(), localDir("none"), &error).isEmpty());
    QCOMPARE(error.text(), QStringLiteral("File info is invalid!"));
    QVERIFY(mPeer.requestLog().isEmpty());
}

// password is the real secret, written is how it appears in the URL, and failing picks which
// request fails so its error text can be checked too. The lower-case hex row checks that %3a is
// masked as well as %3A.
void tst_TNetworkFileIo::urlPasswordStaysOutOfLog_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("failing");
    const QString tricky = QString::fromUtf8("50%/ä@b:c€");
    QTest::newRow("plain, a download fails") << "TopSecret99"
                                             << "TopSecret99"
                                             << "fail?endpoint=downloadFile&status=500";
    QTest::newRow("encoded, the query finds nothing") << "p@ss:w0rd"
                                                      << "p%40ss%3Aw0rd"
                                                      << "fail?endpoint=getFileExists&status=404";
    QTest::newRow("lower-case hex, a download fails") << "p@ss:w0rd"
                                                      << "p%40ss%3aw0rd"
                                                      << "fail?endpoint=downloadFile&status=500";
    QTest::newRow("every delimiter and non-ASCII, an upload fails")
            << tricky << QString::fromLatin1(QUrl::toPercentEncoding(tricky)) << "fail?endpoint=uploadFile&status=500";
}

// Credentials go in the URL, and every log line and error text is captured. The masked
// user:******@ form must appear, and no spelling of the password may.
void tst_TNetworkFileIo::urlPasswordStaysOutOfLog()
{
    QFETCH(QString, password);
    QFETCH(QString, written);
    QFETCH(QString, failing);
    const QString dir = localDir("secret");
    // Content of its own, so that every row's upload is sent.
    QVERIFY(writeFile(dir + "up.txt", QTest::currentDataTag()));
    const QString md5 = mPeer.storeFile("plant/cam", "fetched");
    const QString md5Failing = mPeer.storeFile("plant/cam", "fails");
    mPeer.control(failing);
    VekLogCapture log;
    QObject owner;
    auto *io = new TNetworkFileIo(&owner);
    // Inserts the user and the encoded password before the host of the peer's URL.
    io->setConnectParameter(QString(mPeer.baseUrl()).replace("http://", "http://alice:" + written + "@"));
    io->setServerDir("plant/cam");
    TError error;
    io->downloadFiles({{"a.txt", md5Failing}, {"b.txt", md5}}, dir, &error);
    TError upError;
    io->uploadFiles({dir + "up.txt"}, QString(), &upError);
    // When the query fails nothing is downloaded, so b.txt can only be checked in the other rows.
    if (!failing.contains("getFileExists"))
        QCOMPARE(readFile(dir + "b.txt"), QByteArray("fetched"));

    // Every request and the failure were logged, none with the password in any spelling.
    const QStringList texts = log.texts();
    // At least three logged lines show the masked credentials, one per request sent.
    QVERIFY(texts.filter("alice:******@").size() >= 3);
    // The download error is checked when set; otherwise the upload error, which the upload row
    // fails.
    const QString failure = error.isValid() ? error.text() : upError.text();
    QVERIFY2(failure.contains("alice:******@"), qPrintable(failure));
    const QStringList forms {password, written, QString::fromLatin1(QUrl::toPercentEncoding(password)),
                             QString::fromLatin1(QUrl::toPercentEncoding(password).toLower())};
    for (const QString &form : forms) {
        QVERIFY2(texts.filter(form).isEmpty(), qPrintable(texts.filter(form).join('\n')));
        QVERIFY2(!error.text().contains(form) && !upError.text().contains(form), qPrintable(failure));
    }
    // The masking function, called directly, also hides a password that contains a percent escape.
    QCOMPARE(TLogger::maskUrl(QUrl("http://u:p%40ss@h/x")), QStringLiteral("http://u:******@h/x"));
}

// Digests given in capitals must match local digests compared without regard to case. The peer
// stores the new file under its upper-case digest.
void tst_TNetworkFileIo::digestsInCapitals()
{
    const QString dir = localDir("capitals");
    QVERIFY(writeFile(dir + "here.txt", "here"));
    const QString upper = md5Of("fetched in capitals").toUpper();
    mPeer.storeFile("plant/cam", "fetched in capitals", upper);

    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    TError error;
    const QStringList result
            = io->downloadFiles({{"here.txt", md5Of("here").toUpper()}, {"new.txt", upper}}, dir, &error);
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    QCOMPARE(result, QStringList({dir + "here.txt", dir + "new.txt"}));
    QCOMPARE(readFile(dir + "new.txt"), QByteArray("fetched in capitals"));
    // The copy in step is not fetched again for the case of its digest.
    QCOMPARE(requestsTo("downloadFile").size(), 1);
}

// The peer sets a cookie in its first answer, and the download that follows must send it back.
void tst_TNetworkFileIo::sessionCookieGoesAlong()
{
    // A service that keeps a session in a cookie set by its first answer.
    mPeer.control(QStringLiteral("session"));
    const QString dir = localDir("session");
    const QString md5 = mPeer.storeFile("plant/cam", "in a session");
    QObject owner;
    TNetworkFileIo *io = newClient(&owner);
    TError error;
    QCOMPARE(io->downloadFiles({{"s.txt", md5}}, dir, &error), QStringList {dir + "s.txt"});
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
    QStringList cookies;
    for (const QVariant &entry : mPeer.requestLog())
        cookies.append(entry.toMap().value("cookie").toString());
    // Two requests, the query then the download: the first has no cookie and the second carries
    // the one the peer set.
    QCOMPARE(cookies, QStringList({"", "session=s1"}));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_TNetworkFileIo)
#include "tst_tnetworkfileio.moc"
