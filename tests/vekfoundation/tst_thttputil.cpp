/*
 * Checks THttpRequest, THttpUtil, THttpReply and TFramedAccessManager against a local HttpPeer,
 * which echoes requests back as JSON, stores and serves files, and can be told through control
 * calls to misbehave. initTestCase starts the peer once and checks the temporary folder. init asks
 * the peer to reset before each test, so a control mode or request log from one test does not
 * carry into the next. Most tests build a request, send it synchronously and read the peer's echo
 * through echoOf. The data-driven tests pair a _data function with rows that name the call to make
 * and the error text or payload to expect. VekTest::PeakMemory measures process growth to show
 * that oversized or compressed replies are refused before their bytes pile up.
 */
#include "httppeer.h"
#include "tframedaccessmanager_p.h"
#include "thttpreply.h"
#include "thttprequest.h"
#include "thttputil.h"
#include "tjsonapiresponse.h"
#include "vekpeakmemory.h"
#include "vektestfiles.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {
// Parses the reply's bytes as JSON and returns the top-level object. An empty body, text that is
// not JSON, or a top-level array all give an empty map. A lookup in that map returns an invalid
// QVariant, so the caller's comparisons fail cleanly instead of crashing.
QVariantMap echoOf(const THttpReply &iReply) { return QJsonDocument::fromJson(iReply.byteData()).toVariant().toMap(); }

// The peer's endpoint that a call of the rows below reaches.
QString endpointOf(const QString &iCall)
{
    // Only exact words match. "upload file", "get slow", "reply data" and every other call fall
    // through to the echo endpoint.
    if (iCall == QLatin1String("upload"))
        return QStringLiteral("uploadFile");
    return iCall == QLatin1String("download") ? QStringLiteral("downloadFile") : QStringLiteral("echo");
}

// Unpacks to 128 MB of zeros from about 128 KB on the wire.
const QString BombSize = QStringLiteral("134217728");

using VekTest::md5Of;
using VekTest::readFile;
using VekTest::writeFile;
} // namespace

// QtTest runs the private slots in order of declaration. Each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class tst_THttpUtil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test. If it fails, QtTest runs none of the test functions.
    void initTestCase();
    // QtTest calls this before each test function, and before each data row of a data-driven one.
    void init();

    void requestPathReplacesBasePath();
    void queryValuesReachThePeer_data();
    void queryValuesReachThePeer();
    void getSendsHeaders();
    void postJson();
    void postJsonKeepsCallersContentType();
    void postRawBody();
    void putAndDeleteThroughReplyData();
    void replyDataOfFinishedReply();
    void statusCodesMapToErrors_data();
    void statusCodesMapToErrors();
    void refusedConnection();
    void replyOverLimitIsCancelled_data();
    void replyOverLimitIsCancelled();
    void utilBuildsRequests();
    void compressedRepliesAreRefused_data();
    void compressedRepliesAreRefused();
    void answersOutsideSuccessFail_data();
    void answersOutsideSuccessFail();
    void urlPasswordIsMasked_data();
    void urlPasswordIsMasked();
    void stalledTransferEnds_data();
    void stalledTransferEnds();
    void brokenFramingIsAnError_data();
    void brokenFramingIsAnError();
    void bodyReadInSmallPieces_data();
    void bodyReadInSmallPieces();

    void downloadReplacesFileOnSuccess();
    void downloadFailureKeepsOldFile_data();
    void downloadFailureKeepsOldFile();
    void downloadIntoUnwritablePlace();
    void uploadFileAndBytes();
    void uploadOfUnreadableFileSendsNothing();
    void digestInCapitals();

private:
    // One peer serves every test. Only the reset in init stands between the state one test leaves
    // and the next.
    HttpPeer mPeer;
    // Removed with its contents when the test object is destroyed. Within a run, files left by one
    // test stay, so each test writes under a file name of its own.
    QTemporaryDir mLocal;
};

void tst_THttpUtil::initTestCase()
{
    QString why;
    // The peer fills why when it cannot start, and QVERIFY2 prints that reason.
    QVERIFY2(mPeer.start(&why), qPrintable(why));
    QVERIFY(mLocal.isValid());
}

void tst_THttpUtil::init() { mPeer.control(QStringLiteral("reset")); }

void tst_THttpUtil::requestPathReplacesBasePath()
{
    THttpRequest request;
    // The base URL carries both a path and a query. setPath is expected to replace the whole path,
    // not append to it.
    request.setUrl(mPeer.baseUrl() + QStringLiteral("/api/v1?old=1")).setPath(QStringLiteral("/echo/items"));
    const QUrl url = request.buildRequest().url();
    QCOMPARE(url.path(), QStringLiteral("/echo/items"));
    // The "old=1" from the URL must not survive buildRequest either.
    QVERIFY(!url.hasQuery());
    // The peer sees the same path that buildRequest produced.
    QCOMPARE(echoOf(request.httpGet()).value("path").toString(), QStringLiteral("/echo/items"));
}

void tst_THttpUtil::queryValuesReachThePeer_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("rawQuery");
    // A QVariantMap keeps its keys sorted, so "a" is sent before "b" even though "b" is inserted
    // first.
    QTest::newRow("plain, in name order") << QVariantMap {{"b", "2"}, {"a", "one.txt"}} << "a=one.txt&b=2";
    // Space is expected as %20, not "+". A literal "+" is expected as %2B, so the peer cannot
    // mistake one for the other.
    QTest::newRow("reserved characters") << QVariantMap {{"name", "a&b=c#d?e%f+g h\"i\\j"}}
                                         << "name=a%26b%3Dc%23d%3Fe%25f%2Bg%20h%22i%5Cj";
    // Non-ASCII text goes out as percent-encoded UTF-8. For example, ü becomes the bytes C3 BC,
    // written as %C3%BC, while the hyphen stays as it is.
    QTest::newRow("non-ASCII") << QVariantMap {{"n", QString::fromUtf8("板-ü")}} << "n=%E6%9D%BF-%C3%BC";
}

void tst_THttpUtil::queryValuesReachThePeer()
{
    QFETCH(QVariantMap, params);
    QFETCH(QString, rawQuery);
    THttpRequest request;
    request.setUrl(mPeer.baseUrl()).setPath(QStringLiteral("/echo")).setQueryParam(params);
    const QVariantMap echo = echoOf(request.httpGet());
    // The exact bytes of the query are compared first, before the peer's own decoding of them.
    QCOMPARE(echo.value("rawQuery").toString(), rawQuery);
    const QVariantMap query = echo.value("query").toMap();
    // Equal sizes, together with the per-key loop, rule out both missing and extra keys.
    QCOMPARE(query.size(), params.size());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        QCOMPARE(query.value(it.key()).toList().value(0).toString(), it.value().toString());
}

void tst_THttpUtil::getSendsHeaders()
{
    THttpRequest request;
    // addHeader returns the request, so the calls chain. Two different names must both be sent.
    request.setUrl(mPeer.baseUrl()).setPath("/echo").addHeader("X-Plant", "P1").addHeader("X-Line", "L2");
    // header reads back a stored value before anything is sent.
    QCOMPARE(request.header("X-Plant"), QStringLiteral("P1"));
    const THttpReply reply = request.httpGet();
    QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
    const QVariantMap echo = echoOf(reply);
    QCOMPARE(echo.value("method").toString(), QStringLiteral("GET"));
    // The echo is looked up under lower-case names, so the check does not depend on the case the
    // request used.
    QCOMPARE(echo.value("headers").toMap().value("x-plant").toString(), QStringLiteral("P1"));
    QCOMPARE(echo.value("headers").toMap().value("x-line").toString(), QStringLiteral("L2"));
}

void tst_THttpUtil::postJson()
{
    THttpRequest request;
    // Sets both body params and a raw byte array. The "json" post is expected to send only the
    // params.
    request.setUrl(mPeer.baseUrl())
            .setPath("/echo")
            .addBodyParam("name", "a \"quoted\" \\ name")
            .addBodyParam("rows", QVariantList {1, 2})
            .setBodyByteArray("raw bytes");
    const QVariantMap echo = echoOf(request.httpPost(QStringLiteral("json")));
    QCOMPARE(echo.value("method").toString(), QStringLiteral("POST"));
    // Quotes and backslashes in a value must be escaped. Keys come out in map order, name before
    // rows, with no spaces.
    QCOMPARE(echo.value("body").toString(), QStringLiteral(R"({"name":"a \"quoted\" \\ name","rows":[1,2]})"));
    QCOMPARE(echo.value("headers").toMap().value("content-type").toString(),
             QStringLiteral("application/json;charset=utf8"));
    // The request keeps what the JSON post changed.
    QVERIFY(!request.bodyParams().contains(THttpRequest::bodyByteArrayKey));
    // The Content-Type added for the post is stored on the request too, so a later send reuses it.
    QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json;charset=utf8"));
}

void tst_THttpUtil::postJsonKeepsCallersContentType()
{
    THttpRequest request;
    // An existing Content-Type under any letter case must be kept as the caller's choice.
    request.setUrl(mPeer.baseUrl()).setPath("/echo").addHeader("content-TYPE", "application/vnd.api+json");
    // The type argument is matched regardless of case: "JSON" behaves like "json".
    const QVariantMap echo = echoOf(request.httpPost(QStringLiteral("JSON")));
    QCOMPARE(echo.value("headers").toMap().value("content-type").toString(),
             QStringLiteral("application/vnd.api+json"));
    // With no body params at all, the JSON body is an empty object rather than nothing.
    QCOMPARE(echo.value("body").toString(), QStringLiteral("{}"));
    // No second Content-Type was added beside the caller's "content-TYPE".
    QCOMPARE(request.headers().size(), 1);
}

void tst_THttpUtil::postRawBody()
{
    const QByteArray xml("<?xml version=\"1.0\"?><panel id=\"7\"/>");
    THttpRequest request;
    request.setUrl(mPeer.baseUrl())
            .setPath("/echo")
            .addHeader("Content-Type", "text/xml")
            .addBodyParam("ignored", 1)
            .setBodyByteArray(xml);
    QVariantMap echo = echoOf(request.httpPost(QStringLiteral("XML")));
    QCOMPARE(echo.value("body").toString().toUtf8(), xml);
    QCOMPARE(echo.value("headers").toMap().value("content-type").toString(), QStringLiteral("text/xml"));
    // Unlike the JSON post, the raw post leaves the byte array stored on the request.
    QVERIFY(request.bodyParams().contains(THttpRequest::bodyByteArrayKey));

    THttpRequest empty;
    // Has a Content-Type but no byte array. Its body must arrive empty, not as a serialised map.
    empty.setUrl(mPeer.baseUrl()).setPath("/echo").addHeader("Content-Type", "text/xml");
    // "Xml" in mixed case is accepted like "XML".
    echo = echoOf(empty.httpPost(QStringLiteral("Xml")));
    QCOMPARE(echo.value("body").toString(), QString());
}

void tst_THttpUtil::putAndDeleteThroughReplyData()
{
    THttpRequest request;
    request.setUrl(mPeer.baseUrl()).setPath("/echo/item/7").addHeader("Content-Type", "application/json");
    // A manager the caller owns: getReplyData only waits on a reply it is handed. It neither
    // starts the reply nor deletes it.
    QNetworkAccessManager manager;

    // The same built request serves both the PUT and the DELETE, since buildRequest does not use
    // up the request.
    QNetworkReply *put = manager.put(request.buildRequest(), QByteArray(R"({"layers":8})"));
    QVariantMap echo = echoOf(THttpRequest::getReplyData(put));
    QCOMPARE(echo.value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(echo.value("body").toString(), QStringLiteral(R"({"layers":8})"));
    // The caller still owns the reply after getReplyData and deletes it here.
    delete put;

    QNetworkReply *del = manager.deleteResource(request.buildRequest());
    echo = echoOf(THttpRequest::getReplyData(del));
    QCOMPARE(echo.value("method").toString(), QStringLiteral("DELETE"));
    QCOMPARE(echo.value("path").toString(), QStringLiteral("/echo/item/7"));
    delete del;
}

void tst_THttpUtil::replyDataOfFinishedReply()
{
    THttpRequest request;
    request.setUrl(mPeer.baseUrl()).setPath("/echo/done");
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request.buildRequest());
    // The spy connects before the wait, so a finished signal emitted while waiting is caught. The
    // wait is bounded at 10 s.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    // Must return what is buffered instead of waiting for a signal that has gone.
    const THttpReply outcome = THttpRequest::getReplyData(reply);
    QCOMPARE(echoOf(outcome).value("path").toString(), QStringLiteral("/echo/done"));
    // The reply was never parented to anything the test deletes, so it is freed here by hand.
    delete reply;
}

void tst_THttpUtil::statusCodesMapToErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    // Empty means the peer answers with a plain status. Otherwise the text is a control mode for a
    // compressed body sent with that status.
    QTest::addColumn<QString>("hostile");
    QTest::newRow("400") << 400 << int(QNetworkReply::ProtocolInvalidOperationError) << QString();
    QTest::newRow("403") << 403 << int(QNetworkReply::ContentAccessDenied) << QString();
    QTest::newRow("404") << 404 << int(QNetworkReply::ContentNotFoundError) << QString();
    QTest::newRow("410") << 410 << int(QNetworkReply::ContentGoneError) << QString();
    QTest::newRow("500") << 500 << int(QNetworkReply::InternalServerError) << QString();
    QTest::newRow("503") << 503 << int(QNetworkReply::ServiceUnavailableError) << QString();
    // The status is the answer, however its body comes.
    QTest::newRow("404 with a gzip body")
            << 404 << int(QNetworkReply::ContentNotFoundError) << "gzip:" + BombSize + ":404";
    QTest::newRow("500 with a deflate body")
            << 500 << int(QNetworkReply::InternalServerError) << "deflate:" + BombSize + ":500";
}

void tst_THttpUtil::statusCodesMapToErrors()
{
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, hostile);
    if (!hostile.isEmpty())
        mPeer.control(QStringLiteral("hostile?endpoint=%1&mode=%2").arg(status).arg(hostile));
    THttpRequest request;
    request.setUrl(mPeer.baseUrl()).setPath(QStringLiteral("/status/%1").arg(status));
    const THttpReply reply = request.httpGet();
    QCOMPARE(int(reply.errorCode()), code);
    // An error reply must still explain itself in text.
    QVERIFY(!reply.errorString().isEmpty());
    // The peer sent a JSON:API body; the reply keeps no bytes of it.
    QVERIFY(reply.byteData().isEmpty());

    const TJsonApiResponse response = reply.toJsonApiResponse();
    QCOMPARE(response.errors().size(), 1);
    // The error code is the numeric QNetworkReply error written as text, not the HTTP status. For
    // example, a 404 gives ContentNotFoundError, which is "203".
    QCOMPARE(response.firstError().code(), QString::number(code));
    // The title repeats the reply's error string, and detail stays empty because no body was kept.
    QCOMPARE(response.firstError().title(), reply.errorString());
    QVERIFY(response.firstError().detail().isEmpty());
    QVERIFY(!response.data().isValid());
}

void tst_THttpUtil::refusedConnection()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Binding to port 0 lets the system pick a port that is free at this moment.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    THttpRequest request;
    request.setUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)).setPath("/echo");
    const THttpReply reply = request.httpGet();
    QCOMPARE(reply.errorCode(), QNetworkReply::ConnectionRefusedError);
    // ConnectionRefusedError is 1 in QNetworkReply's enum, so the JSON:API code is "1".
    QCOMPARE(reply.toJsonApiResponse().firstError().code(), QStringLiteral("1"));
}

void tst_THttpUtil::replyOverLimitIsCancelled_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("cancelled");
    // 1024 * 1024 = 1048576 bytes, the figure that appears in the expected error text.
    const int limit = 1024 * 1024;
    // For a get or post, the last character of the call is sent as the length query value: "1"
    // asks the peer to announce a Content-Length, "0" leaves it out.
    QTest::newRow("announced length over the limit") << "get length=1" << 3 * limit << true;
    QTest::newRow("unannounced length over the limit") << "get length=0" << 3 * limit << true;
    // A reply of exactly the limit passes, so the limit is inclusive.
    QTest::newRow("exactly the limit") << "get length=0" << limit << false;
    QTest::newRow("upload answer over the limit") << "upload" << 3 * limit << true;
    // Far past the limit, every batch must be judged before the next one is
    // read: the busy caller below gives the network thread time to run ahead.
    const int far = 256 * limit;
    // 256 MB, far beyond the 16 MB growth the test allows.
    QTest::newRow("unannounced length far past the limit") << "get length=0" << far << true;
    QTest::newRow("post answer far past the limit") << "post length=0" << far << true;
    QTest::newRow("post answer of announced length far past the limit") << "post length=1" << far << true;
    QTest::newRow("upload answer far past the limit") << "upload" << far << true;
    QTest::newRow("file upload answer far past the limit") << "upload file" << far << true;
}

void tst_THttpUtil::replyOverLimitIsCancelled()
{
    QFETCH(QString, call);
    QFETCH(int, size);
    QFETCH(bool, cancelled);
    // Must match the limit in the data rows and the 1048576 in the expected text.
    const qint64 limit = 1024 * 1024;
    const QString path = mLocal.path() + QStringLiteral("/sent.txt");
    // Only the "upload file" rows send this file. Its content is small, so only the answer is big.
    QVERIFY(writeFile(path, "sent"));
    THttpReply reply;
    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    {
        // Spells end only far past the growth allowed below, so that a pile shows plainly.
        const VekTest::BusySpells busy(peak, 64 * limit);
        QVERIFY(busy.isValid());
        if (call.startsWith(QLatin1String("upload"))) {
            // The peer answers the upload endpoint with size bytes.
            mPeer.control(QStringLiteral("hostile?endpoint=uploadFile&mode=big:%1").arg(size));
            THttpUtil util;
            util.setUrl(mPeer.baseUrl()).setMaxReplySize(limit);
            // Sending through a copy shows that copying carries the reply limit along.
            THttpUtil copy(util);
            reply = call == QLatin1String("upload file") ? copy.uploadFile(path, QStringLiteral("up"))
                                                         : copy.uploadByteArray("bytes", QStringLiteral("up"));
        } else {
            THttpRequest request;
            request.setUrl(mPeer.baseUrl())
                    .setPath("/big")
                    .addQueryParam("size", QString::number(size))
                    .addQueryParam("length", call.right(1))
                    .setMaxReplySize(limit);
            if (call.startsWith(QLatin1String("post")))
                reply = request.setBodyByteArray("question").httpPost(QStringLiteral("raw"));
            else
                reply = request.httpGet();
        }
    }
    // Refused as soon as the limit was passed, however the caller's thread was
    // kept from reading: nothing piled up behind it.
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * limit, qPrintable(QString::number(peak.growth())));
    if (cancelled) {
        QCOMPARE(reply.errorCode(), QNetworkReply::UnknownContentError);
        QCOMPARE(reply.errorString(), QStringLiteral("reply is larger than the limit of 1048576 bytes"));
        // A cancelled reply keeps none of the bytes that did arrive.
        QVERIFY(reply.byteData().isEmpty());
    } else {
        QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
        // The row of exactly the limit delivers all 1048576 bytes.
        QCOMPARE(reply.byteData().size(), size);
    }
}

void tst_THttpUtil::utilBuildsRequests()
{
    THttpUtil util;
    // The second "X-A" replaces the first value instead of adding a second header. removeHeader
    // drops "X-B".
    util.setUrl(mPeer.baseUrl()).addHeader("X-A", "1").addHeader("X-B", "2").addHeader("X-A", "3").removeHeader("X-B");
    QCOMPARE(util.headers(), (QVariantMap {{"X-A", "3"}}));
    // An absent name gives a null string, not an error.
    QCOMPARE(util.header("X-B"), QString());

    // The map passed here becomes body params, not query params. The URL stays the bare base, and
    // the JSON body carries "lot".
    THttpRequest request = util.httpRequest(QStringLiteral("/echo/api"), {{"lot", "L-9"}});
    QCOMPARE(request.url(), mPeer.baseUrl());
    QVERIFY(request.queryParams().isEmpty());
    const THttpReply reply = request.httpPost("json");
    const QVariantMap echo = echoOf(reply);
    QCOMPARE(echo.value("headers").toMap().value("x-a").toString(), QStringLiteral("3"));
    QCOMPARE(echo.value("body").toString(), QStringLiteral(R"({"lot":"L-9"})"));

    // A JSON:API answer read through the reply.
    THttpRequest api = util.httpRequest(QStringLiteral("/status/409"));
    // A 409 maps to ContentConflictError, and its numeric value is the JSON:API code.
    QCOMPARE(api.httpGet().toJsonApiResponse().firstError().code(),
             QString::number(QNetworkReply::ContentConflictError));

    // The copy owns its own headers: clearing the original's headers leaves the copy's intact.
    THttpUtil copy(util);
    util.clearHeader();
    QCOMPARE(copy.header("X-A"), QStringLiteral("3"));
    QVERIFY(util.headers().isEmpty());
}

void tst_THttpUtil::compressedRepliesAreRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("error");
    // The error text quotes the reply's encoding header verbatim, as the "x-vek, gzip" and
    // "gzip;q=0" rows show.
    const QString gzip = QStringLiteral("reply is encoded as gzip, which was not asked for");
    QTest::newRow("gzip bomb") << "get"
                               << "gzip:" + BombSize << gzip;
    QTest::newRow("deflate bomb") << "get"
                                  << "deflate:" + BombSize << "reply is encoded as deflate, which was not asked for";
    QTest::newRow("chunked gzip bomb") << "get"
                                       << "gzip-chunked:" + BombSize << gzip;
    QTest::newRow("gzip bomb to a post") << "post"
                                         << "gzip:" + BombSize << gzip;
    QTest::newRow("gzip bomb answering an upload") << "upload"
                                                   << "gzip:" + BombSize << gzip;
    QTest::newRow("gzip bomb to a download") << "download"
                                             << "gzip:" + BombSize << gzip;
    QTest::newRow("chunked gzip bomb to a download") << "download"
                                                     << "gzip-chunked:" + BombSize << gzip;
    QTest::newRow("br") << "get"
                        << "encoding:br"
                        << "reply is encoded as br, which was not asked for";
    QTest::newRow("unknown encoding") << "get"
                                      << "encoding:x-vek, gzip"
                                      << "reply is encoded as x-vek, gzip, which was not asked for";
    // identity counts as no encoding. The peer's plain body of 1000 'x' bytes must arrive
    // untouched.
    QTest::newRow("identity is no encoding") << "get"
                                             << "encoding:identity"
                                             << "";
    // A quality of zero does not make gzip acceptable; the header is still refused as written.
    QTest::newRow("gzip with a quality of zero") << "get"
                                                 << "encoding:gzip;q=0"
                                                 << "reply is encoded as gzip;q=0, which was not asked for";
    // The network layer takes the chunks apart and would hand on the rest as the body.
    const QString transfer = QStringLiteral("reply is transferred as gzip, chunked, which was not asked for");
    QTest::newRow("gzip as transfer coding") << "get"
                                             << "gzip-transfer:" + BombSize << transfer;
    QTest::newRow("gzip as transfer coding to a download") << "download"
                                                           << "gzip-transfer:" + BombSize << transfer;
    // An empty header is no choice: the network layer would ask for gzip and inflate it.
    QTest::newRow("gzip bomb, the caller's Accept-Encoding empty") << "get empty"
                                                                   << "gzip:" + BombSize << gzip;
    // Asked for, it comes as sent: still compressed, held within the limit.
    QTest::newRow("gzip asked for by the caller") << "get gzip"
                                                  << "gzip:" + BombSize << "";
    // Nothing came, so nothing came compressed.
    QTest::newRow("no body under gzip answering an upload") << "upload"
                                                            << "encoded-empty:204"
                                                            << "";
}

void tst_THttpUtil::compressedRepliesAreRefused()
{
    QFETCH(QString, call);
    QFETCH(QString, mode);
    QFETCH(QString, error);
    // "get gzip", "get empty" and "post" all go to the echo endpoint.
    const QString endpoint = endpointOf(call);
    // The two-argument arg fills %1 and %2 in one pass, so a "%" inside a mode is not substituted
    // again.
    mPeer.control(QStringLiteral("hostile?endpoint=%1&mode=%2").arg(endpoint, mode));
    const QString target = mLocal.path() + QStringLiteral("/bomb.bin");
    // The target starts with known content, so a refused download can be shown to have left it
    // alone.
    QVERIFY(writeFile(target, "good copy"));
    const qint64 limit = 1024 * 1024;
    THttpUtil util;
    util.setUrl(mPeer.baseUrl()).setMaxReplySize(limit);

    const VekTest::PeakMemory peak;
    QVERIFY(peak.isValid());
    THttpReply reply;
    if (call == QLatin1String("upload")) {
        reply = util.uploadByteArray("bytes", QStringLiteral("up"));
    } else if (call == QLatin1String("download")) {
        // The digest never matters here: the rows expect the encoding error, so the encoding is
        // judged before any digest check.
        reply = util.downloadFile(QStringLiteral("d"), md5Of("anything"), target);
    } else {
        THttpRequest request = util.httpRequest(QStringLiteral("/echo"));
        if (call == QLatin1String("get gzip"))
            request.addHeader(QStringLiteral("accept-encoding"), QStringLiteral("gzip"));
        else if (call == QLatin1String("get empty"))
            request.addHeader(QStringLiteral("Accept-Encoding"), QStringLiteral(""));
        reply = call == QLatin1String("post") ? request.httpPost(QStringLiteral("json")) : request.httpGet();
    }
    // Nothing was inflated: the process never grew by much more than the limit.
    QVERIFY2(!peak.isExact() || peak.growth() < 16 * limit, qPrintable(QString::number(peak.growth())));

    if (error.isEmpty()) {
        QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
        if (call == QLatin1String("get gzip"))
            QVERIFY(reply.byteData().startsWith("\x1f\x8b") && reply.byteData().size() < limit);
        else if (mode.startsWith(QLatin1String("encoded-empty")))
            QVERIFY(reply.byteData().isEmpty());
        else
            QCOMPARE(reply.byteData(), QByteArray(1000, 'x'));
        return;
    }
    QCOMPARE(reply.errorCode(), QNetworkReply::UnknownContentError);
    QCOMPARE(reply.errorString(), error);
    QVERIFY(reply.byteData().isEmpty());
    // A refused download leaves the old file's content in place.
    QCOMPARE(readFile(target), QByteArray("good copy"));
    // Only bomb.bin matches, so no partial or temporary file was left beside it.
    QCOMPARE(QDir(mLocal.path()).entryList({"bomb*"}, QDir::Files), QStringList {"bomb.bin"});
}

void tst_THttpUtil::answersOutsideSuccessFail_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The expected text is "HTTP status", the code and its standard reason phrase.
    QTest::newRow("301 to an upload") << "upload bytes" << 301 << "HTTP status 301 Moved Permanently";
    QTest::newRow("302 to an upload") << "upload bytes" << 302 << "HTTP status 302 Found";
    QTest::newRow("303 to an upload") << "upload bytes" << 303 << "HTTP status 303 See Other";
    QTest::newRow("307 to an upload") << "upload bytes" << 307 << "HTTP status 307 Temporary Redirect";
    QTest::newRow("308 to an upload") << "upload bytes" << 308 << "HTTP status 308 Permanent Redirect";
    QTest::newRow("302 to a file upload") << "upload file" << 302 << "HTTP status 302 Found";
    QTest::newRow("302 to a get") << "get" << 302 << "HTTP status 302 Found";
    QTest::newRow("307 to a post") << "post" << 307 << "HTTP status 307 Temporary Redirect";
}

void tst_THttpUtil::answersOutsideSuccessFail()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(QString, text);
    const bool upload = call.startsWith(QLatin1String("upload"));
    mPeer.control(QStringLiteral("hostile?endpoint=%1&mode=redirect:%2")
                          .arg(upload ? QLatin1String("uploadFile") : QLatin1String("echo"))
                          .arg(status));
    const QString path = mLocal.path() + QStringLiteral("/redirected.bin");
    // The content "redirected" also names the stored file the last check looks for, through its
    // md5.
    QVERIFY(writeFile(path, "redirected"));
    THttpUtil util;
    util.setUrl(mPeer.baseUrl());
    THttpReply reply;
    if (call == QLatin1String("upload bytes"))
        reply = util.uploadByteArray("redirected", QStringLiteral("up"));
    else if (call == QLatin1String("upload file"))
        reply = util.uploadFile(path, QStringLiteral("up"));
    else if (call == QLatin1String("get"))
        reply = util.httpRequest(QStringLiteral("/echo")).httpGet();
    else
        reply = util.httpRequest(QStringLiteral("/echo")).httpPost(QStringLiteral("json"));
    QCOMPARE(reply.errorCode(), QNetworkReply::UnknownContentError);
    QCOMPARE(reply.errorString(), text);
    QVERIFY(reply.byteData().isEmpty());
    // The redirect was not followed and the file never reached the service.
    QCOMPARE(mPeer.requestLog().size(), 1);
    QVERIFY(!QFile::exists(mPeer.storePath() + "/up/" + md5Of("redirected")));
}

void tst_THttpUtil::urlPasswordIsMasked_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("written");
    // Percent-encodes the way QUrl does, with upper-case hex digits.
    const auto encoded = [](const QString &iText) { return QString::fromLatin1(QUrl::toPercentEncoding(iText)); };
    QTest::newRow("reserved characters") << "p@ss:w0rd"
                                         << "p%40ss%3Aw0rd";
    // The same password with lower-case hex. QUrl decodes both spellings to the same text.
    QTest::newRow("lower-case hex") << "p@ss:w0rd"
                                    << "p%40ss%3aw0rd";
    QTest::newRow("percent, slash, at, colon") << "50%/a@b:c" << encoded("50%/a@b:c");
    const QString nonAscii = QString::fromUtf8("pä:ß@€/x%");
    QTest::newRow("non-ASCII encoded") << nonAscii << encoded(nonAscii);
    // Non-ASCII typed straight into the URL rather than encoded.
    QTest::newRow("non-ASCII as typed") << QString::fromUtf8("pässwörd€") << QString::fromUtf8("pässwörd€");
    QTest::newRow("plain") << "TopSecret99"
                           << "TopSecret99";
}

void tst_THttpUtil::urlPasswordIsMasked()
{
    QFETCH(QString, password);
    QFETCH(QString, written);
    // Makes uploads fail with 500, so all three calls below end in an error string.
    mPeer.control(QStringLiteral("fail?endpoint=uploadFile&status=500"));
    THttpUtil util;
    util.setUrl(QString(mPeer.baseUrl()).replace("http://", "http://alice:" + written + "@"));
    // Confirms that QUrl reads the written form back as the intended password before any masking
    // is tested.
    QCOMPARE(QUrl(util.url()).password(), password);
    const QByteArray utf8 = password.toUtf8();
    // Every spelling the password could take in a message: plain, as written, encoded in upper and
    // lower case, and QUrl's fully encoded and pretty-decoded forms.
    const QStringList forms {password,
                             written,
                             QString::fromLatin1(QUrl::toPercentEncoding(password)),
                             QString::fromLatin1(QUrl::toPercentEncoding(password).toLower()),
                             QUrl(util.url()).password(QUrl::FullyEncoded),
                             QUrl(util.url()).password(QUrl::PrettyDecoded)};

    // Covers the three paths that report errors: a 404 get, a download of a digest the peer never
    // stored, and a failing upload.
    const QList<THttpReply> replies {
            util.httpRequest(QStringLiteral("/status/404")).httpGet(),
            util.downloadFile(QStringLiteral("d"), md5Of("missing"), mLocal.path() + QStringLiteral("/never.bin")),
            util.uploadByteArray("bytes", QStringLiteral("up"))};
    for (const THttpReply &reply : replies) {
        QVERIFY(reply.errorCode() != QNetworkReply::NoError);
        // The network layer names the URL; its password is masked, whatever its spelling.
        QVERIFY2(reply.errorString().contains(QStringLiteral("alice:******@")), qPrintable(reply.errorString()));
        for (const QString &form : forms)
            QVERIFY2(!reply.errorString().contains(form), qPrintable(form + " in " + reply.errorString()));
    }
}

void tst_THttpUtil::stalledTransferEnds_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("stalls");
    // The peer sends part of the body and then goes quiet.
    QTest::newRow("body stops half-way") << "get"
                                         << "stall" << true;
    // The peer accepts the request but sends nothing back.
    QTest::newRow("no answer at all") << "get"
                                      << "silent" << true;
    QTest::newRow("upload answer never comes") << "upload"
                                               << "silent" << true;
    QTest::newRow("download stops half-way") << "download"
                                             << "stall" << true;
    // Twenty pauses of a tenth of the time-out: slow, but never still for long.
    QTest::newRow("slow body that keeps moving") << "get slow"
                                                 << "" << false;
}

void tst_THttpUtil::stalledTransferEnds()
{
    QFETCH(QString, call);
    QFETCH(QString, mode);
    QFETCH(bool, stalls);
    const QString endpoint = endpointOf(call);
    if (!mode.isEmpty())
        mPeer.control(QStringLiteral("hostile?endpoint=%1&mode=%2").arg(endpoint, mode));
    const QString target = mLocal.path() + QStringLiteral("/stalled.bin");
    QVERIFY(writeFile(target, "good copy"));
    THttpUtil util;
    // 1000 ms without progress ends a transfer. The slow row stays within that, at 100 ms between
    // chunks.
    util.setUrl(mPeer.baseUrl()).setTransferTimeout(1000);
    const THttpUtil copy(util);
    QCOMPARE(copy.transferTimeout(), 1000);
    // Both a copy of the util and the requests it builds inherit the time-out.
    QCOMPARE(util.httpRequest(QStringLiteral("/echo")).transferTimeout(), 1000);

    QElapsedTimer timer;
    timer.start();
    THttpReply reply;
    if (call == QLatin1String("upload")) {
        // A temporary copy of a const copy, so the time-out must survive two copies.
        reply = THttpUtil(copy).uploadByteArray("bytes", QStringLiteral("up"));
    } else if (call == QLatin1String("download")) {
        // storeFile returns the digest of "new", so only the stall can make this download fail.
        reply = util.downloadFile(QStringLiteral("d"), mPeer.storeFile("d", "new"), target);
    } else {
        THttpRequest request = util.httpRequest(QStringLiteral("/echo"));
        if (call == QLatin1String("get slow"))
            request.setPath(QStringLiteral("/slow"))
                    .setQueryParam({{"size", "20480"}, {"chunk", "1024"}, {"delay", "100"}});
        reply = request.httpGet();
    }
    if (!stalls) {
        QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
        QCOMPARE(reply.byteData(), QByteArray(20480, 'x'));
        return;
    }
    QCOMPARE(reply.errorCode(), QNetworkReply::TimeoutError);
    QCOMPARE(reply.errorString(), QStringLiteral("the transfer made no progress for 1000 ms"));
    QVERIFY(reply.byteData().isEmpty());
    // The stall ends well within 20 s, not after some far longer default.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    // The half-received download did not replace the existing file.
    QCOMPARE(readFile(target), QByteArray("good copy"));
}

void tst_THttpUtil::brokenFramingIsAnError_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("error"); // empty: the whole body arrives
    const QStringList calls {"get", "post", "upload"};
    // The rows are the cross product of three calls and these nine framings: 27 rows, plus the
    // caller's-reply row.
    const QList<QPair<QString, QString>> framings {
            {"chunked:zz", "reply chunk size \"zz\" is not a hexadecimal number"},
            {"chunked:huge", "reply chunk size ffffffffffffffff is too large"},
            {"chunked:overlong", "reply chunk is longer than its size of 5 bytes"},
            {"short-length", "reply ended after 40 of its 100 bytes"},
            // A close inside a line that never gets its end.
            {"chunked:cut-size", "reply ended before its last chunk"},
            {"chunked:cut-line-end", "reply ended before its last chunk"},
            {"cut-head", "reply ended inside its headers"},
            {"chunked:good", ""},
            {"chunked:with-length", ""},
    };
    for (const QString &call : calls) {
        for (const auto &framing : framings)
            QTest::addRow("%s, %s", qPrintable(framing.first), qPrintable(call))
                    << call << framing.first << framing.second;
    }
    // A reply the caller started on a manager of its own is judged by its length.
    QTest::newRow("short-length, caller's reply") << "reply data"
                                                  << "short-length"
                                                  << "reply ended after 40 of its 100 bytes";
}

void tst_THttpUtil::brokenFramingIsAnError()
{
    QFETCH(QString, call);
    QFETCH(QString, mode);
    QFETCH(QString, error);
    mPeer.control(QStringLiteral("hostile?endpoint=%1&mode=%2").arg(endpointOf(call), mode));
    THttpUtil util;
    // A reply left waiting on its peer's close shows as a time-out, not a hung test.
    util.setUrl(mPeer.baseUrl()).setMaxReplySize(1024 * 1024).setTransferTimeout(20000);
    THttpReply reply;
    if (call == QLatin1String("upload")) {
        reply = util.uploadByteArray("bytes", QStringLiteral("up"));
    } else if (call == QLatin1String("reply data")) {
        QNetworkAccessManager manager;
        // The unique_ptr is declared after the manager, so the reply is deleted first when the
        // block ends.
        std::unique_ptr<QNetworkReply> started(manager.get(util.httpRequest(QStringLiteral("/echo")).buildRequest()));
        reply = THttpRequest::getReplyData(started.get());
    } else {
        THttpRequest request = util.httpRequest(QStringLiteral("/echo"));
        reply = call == QLatin1String("post") ? request.httpPost(QStringLiteral("json")) : request.httpGet();
    }
    // For a reply started on the caller's manager, only the failure and the empty body are
    // checked, not the exact text.
    if (call == QLatin1String("reply data")) {
        QVERIFY(reply.errorCode() != QNetworkReply::NoError);
        QVERIFY(reply.byteData().isEmpty());
        return;
    }
    if (error.isEmpty()) {
        QVERIFY2(reply.errorCode() == QNetworkReply::NoError, qPrintable(reply.errorString()));
        QCOMPARE(reply.byteData(), QByteArray("hello world"));
        return;
    }
    // Each broken framing is reported as ProtocolFailure with a text that names the fault.
    QCOMPARE(reply.errorCode(), QNetworkReply::ProtocolFailure);
    QCOMPARE(reply.errorString(), error);
    QVERIFY(reply.byteData().isEmpty());
}

void tst_THttpUtil::bodyReadInSmallPieces_data()
{
    QTest::addColumn<int>("chunk"); // bytes per chunk; 0: framed by a Content-Length
    QTest::addColumn<int>("piece"); // bytes the reader takes at a time
    QTest::addColumn<int>("cap");   // the reply's read buffer; 0: none
    QTest::addColumn<bool>("eager"); // takes all it can on each notice, or one piece
    // A Content-Length-framed body read 1000 bytes per notice through a 10000-byte buffer.
    QTest::newRow("length, one piece a notice, capped") << 0 << 1000 << 10000 << false;
    QTest::newRow("length, odd pieces, no cap") << 0 << 777 << 0 << false;
    QTest::newRow("length, all at once, capped") << 0 << 4096 << 65536 << true;
    QTest::newRow("chunked, one piece a notice, capped") << 16384 << 1000 << 10000 << false;
    QTest::newRow("chunked, chunks larger than a read from the socket") << 70000 << 4096 << 0 << true;
    QTest::newRow("chunked, cap below a chunk") << 5000 << 100 << 3000 << false;
    // Chunks of 7 bytes, far smaller than any read, force many chunk headers into each read.
    QTest::newRow("chunked, tiny chunks, odd pieces") << 7 << 333 << 2000 << true;
}

void tst_THttpUtil::bodyReadInSmallPieces()
{
    QFETCH(int, chunk);
    QFETCH(int, piece);
    QFETCH(int, cap);
    QFETCH(bool, eager);
    // Bytes that differ from place to place, so that a piece handed on twice,
    // lost or out of order shows.
    QByteArray content(300 * 1000 + 11, Qt::Uninitialized);
    quint32 x = 2463534242u;
    // xorshift steps: deterministic, so every run stores and expects the same bytes.
    for (char &c : content) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    // The peer stores the content under the directory "pieces" and returns its md5, which
    // addresses it in the download.
    const QString md5 = mPeer.storeFile(QStringLiteral("pieces"), content);
    QUrl url(mPeer.baseUrl() + QStringLiteral("/system/downloadFile"));
    // A chunk of 0 asks the peer to frame the body by Content-Length. Any other value sets the
    // chunk size in bytes.
    url.setQuery(QStringLiteral("dir=pieces&md5=%1&chunk=%2").arg(md5).arg(chunk));

    TFramedAccessManager manager;
    // The reply is declared after the manager, so it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    if (cap > 0)
        reply->setReadBufferSize(cap);
    QByteArray got;
    // Reads at most piece bytes at a time. An eager reader loops until read returns nothing;
    // otherwise it takes one piece per notice and leaves the rest buffered.
    const auto take = [&]() {
        do {
            const QByteArray bytes = reply->read(piece);
            if (bytes.isEmpty())
                break;
            got += bytes;
        } while (eager);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A 60 s guard. Either the finish or the guard ends the loop, and isFinished below tells which
    // one did.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY2(reply->isFinished(), "the reply did not finish");
    QVERIFY2(reply->error() == QNetworkReply::NoError, qPrintable(reply->errorString()));
    // A reader that takes one piece per notice can leave bytes behind after the finish. They are
    // drained here.
    while (reply->bytesAvailable() > 0)
        got += reply->read(piece);
    QCOMPARE(got.size(), content.size());
    // Comparing the bytes, not only the size, catches pieces that were duplicated, lost or
    // reordered.
    QVERIFY(got == content);
}

void tst_THttpUtil::downloadReplacesFileOnSuccess()
{
    const QByteArray content = QByteArray("panel data ").repeated(5000);
    const QString md5 = mPeer.storeFile(QStringLiteral("cam/jobs"), content);
    // Neither folder exists yet, and the name holds a space and an ampersand that must be encoded
    // in the query.
    const QString target = mLocal.path() + QStringLiteral("/new/nested/job 1&2.tgz");
    THttpUtil util;
    util.setUrl(mPeer.baseUrl()).addHeader("X-Not-Sent", "1");

    THttpReply reply = util.downloadFile(QStringLiteral("cam/jobs"), md5, target);
    QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
    // A download writes its bytes to the file, and the reply keeps none of them.
    QVERIFY(reply.byteData().isEmpty());
    QCOMPARE(readFile(target), content);

    const QVariantMap logged = mPeer.requestLog().last().toMap();
    // The query carries dir, filename and md5. The filename is the target's name: "job 1&2.tgz"
    // becomes job%201%262.tgz.
    QCOMPARE(logged.value("rawQuery").toString(), QStringLiteral("dir=cam%2Fjobs&filename=job%201%262.tgz&md5=") + md5);

    // An existing, writable file is replaced.
    const QByteArray other("second version");
    // A second store in the same directory returns the new digest, which then replaces the
    // existing target.
    reply = util.downloadFile(QStringLiteral("cam/jobs"), mPeer.storeFile("cam/jobs", other), target);
    QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
    QCOMPARE(readFile(target), other);
    // Only the target remains in its folder, with no temporary file left behind.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList {"job 1&2.tgz"});
}

void tst_THttpUtil::downloadFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // Rows expecting this code fail after the body arrived, on its status or its content.
    const int badContent = int(QNetworkReply::UnknownContentError);
    const QString wrongDigest = QStringLiteral("received content has md5 ");
    // An empty control: the md5 asked for was never stored, so the peer answers 404.
    QTest::newRow("unknown digest") << "" << int(QNetworkReply::ContentNotFoundError) << "";
    QTest::newRow("server error") << "fail?endpoint=downloadFile&status=500" << int(QNetworkReply::InternalServerError)
                                  << "";
    QTest::newRow("redirect page") << "hostile?endpoint=downloadFile&mode=redirect" << badContent
                                   << "HTTP status 302 Found";
    QTest::newRow("empty success") << "hostile?endpoint=downloadFile&mode=empty" << badContent
                                   << wrongDigest + md5Of(QByteArray());
    QTest::newRow("cut short without length") << "hostile?endpoint=downloadFile&mode=truncated" << badContent
                                              << wrongDigest + md5Of(QByteArray(300, 't'));
    // The digest of a corrupted body is not known in advance, so only the prefix is compared.
    QTest::newRow("corrupted body") << "corrupt?endpoint=downloadFile" << badContent << wrongDigest;
}

void tst_THttpUtil::downloadFailureKeepsOldFile()
{
    QFETCH(QString, control);
    QFETCH(int, code);
    QFETCH(QString, reason);
    if (!control.isEmpty())
        mPeer.control(control);
    const QString target = mLocal.path() + QStringLiteral("/keep.bin");
    QVERIFY(writeFile(target, "good copy"));
    THttpUtil util;
    util.setUrl(mPeer.baseUrl());
    // Rows with a control store real content, so only the control can make them fail.
    const QString md5 = control.isEmpty() ? md5Of("never stored") : mPeer.storeFile("d", "new content");
    const THttpReply reply = util.downloadFile(QStringLiteral("d"), md5, target);
    QCOMPARE(int(reply.errorCode()), code);
    // An empty reason is a prefix of any text, so those rows check only the code.
    QVERIFY2(reply.errorString().startsWith(reason), qPrintable(reply.errorString()));
    QCOMPARE(readFile(target), QByteArray("good copy"));
    // No temporary file is left next to keep.bin.
    QCOMPARE(QDir(mLocal.path()).entryList({"keep*"}, QDir::Files), QStringList {"keep.bin"});
}

void tst_THttpUtil::downloadIntoUnwritablePlace()
{
    const QString md5 = mPeer.storeFile("d", "x");
    THttpUtil util;
    util.setUrl(mPeer.baseUrl());

    // The target is a folder: it exists and cannot be replaced by a file.
    const QString folder = mLocal.path() + QStringLiteral("/a-folder");
    QVERIFY(QDir().mkpath(folder));
    // The target path is an existing folder rather than a file.
    THttpReply reply = util.downloadFile("d", md5, folder);
    QCOMPARE(reply.errorCode(), QNetworkReply::ContentAccessDenied);
    // The whole text is compared, including the system's reason appended at its end.
    QCOMPARE(reply.errorString(),
             QStringLiteral("file %1 alrealy exists and can not be replaced! Is a directory").arg(folder));
    // The folder still exists as a folder.
    QVERIFY(QFileInfo(folder).isDir());

    // A parent that is a plain file cannot hold the new file.
    const QString plain = mLocal.path() + QStringLiteral("/plain");
    QVERIFY(writeFile(plain, "p"));
    const QString below = plain + QStringLiteral("/x.bin");
    // Its parent is a plain file, so the folder for it cannot be created.
    reply = util.downloadFile("d", md5, below);
    QCOMPARE(reply.errorCode(), QNetworkReply::ContentAccessDenied);
    QCOMPARE(reply.errorString(), QStringLiteral("can not write file %1 ! can not create folder %2").arg(below, plain));
    // The plain file that stood in the way is untouched.
    QCOMPARE(readFile(plain), QByteArray("p"));
}

void tst_THttpUtil::uploadFileAndBytes()
{
    const QByteArray content = QByteArray("gerber\n").repeated(20000);
    // A space in the file name. The upload names the stored file by its md5 rather than by this
    // name.
    const QString path = mLocal.path() + QStringLiteral("/up load.gbr");
    QVERIFY(writeFile(path, content));
    THttpUtil util;
    util.setUrl(mPeer.baseUrl()).addHeader("X-Not-Sent", "1");

    // The target directory holds a slash, a space and "#". In the query they appear as
    // up%2Fdir%20%231.
    THttpReply reply = util.uploadFile(path, QStringLiteral("up/dir #1"));
    QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
    // The peer answers with the md5 of what it stored, which must equal the file's own.
    QCOMPARE(QJsonDocument::fromJson(reply.byteData()).toVariant().toMap().value("md5").toString(), md5Of(content));
    // The peer stores each upload under its directory, named by the content's md5.
    QCOMPARE(readFile(mPeer.storePath() + "/up/dir #1/" + md5Of(content)), content);

    // Bytes upload through the same endpoint and are stored by their md5 in the same way.
    reply = util.uploadByteArray("small bytes", QStringLiteral("up"));
    QCOMPARE(reply.errorCode(), QNetworkReply::NoError);
    QCOMPARE(readFile(mPeer.storePath() + "/up/" + md5Of("small bytes")), QByteArray("small bytes"));

    const QVariantList log = mPeer.requestLog();
    // init cleared the log, so these are exactly the two uploads above.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).toMap().value("rawQuery").toString(), "dir=up%2Fdir%20%231&md5=" + md5Of(content));
    QCOMPARE(log.at(1).toMap().value("path").toString(), QStringLiteral("/system/uploadFile"));
}

void tst_THttpUtil::uploadOfUnreadableFileSendsNothing()
{
    THttpUtil util;
    util.setUrl(mPeer.baseUrl());
    const QString missing = mLocal.path() + QStringLiteral("/missing.bin");
    const THttpReply reply = util.uploadFile(missing, QStringLiteral("up"));
    // A file that cannot be opened gives ContentNotFoundError before any request is made.
    QCOMPARE(reply.errorCode(), QNetworkReply::ContentNotFoundError);
    // The system's reason follows the prefix, so only the prefix is compared.
    QVERIFY(reply.errorString().startsWith(QStringLiteral("open file %1 failed, error : ").arg(missing)));
    // An empty log shows that nothing reached the peer.
    QVERIFY(mPeer.requestLog().isEmpty());
}

void tst_THttpUtil::digestInCapitals()
{
    const QByteArray content("capital digest");
    // The peer is given the upper-case digest when storing the file. The download asks with that
    // same spelling and must still succeed.
    const QString upper = md5Of(content).toUpper();
    const QString target = mLocal.path() + QStringLiteral("/capital.bin");
    THttpUtil util;
    util.setUrl(mPeer.baseUrl());
    const THttpReply reply = util.downloadFile(QStringLiteral("d"), mPeer.storeFile("d", content, upper), target);
    QVERIFY2(reply.errorCode() == QNetworkReply::NoError, qPrintable(reply.errorString()));
    QCOMPARE(readFile(target), content);
}

// Creates a QCoreApplication without GUI support and runs every slot above.
QTEST_GUILESS_MAIN(tst_THttpUtil)
#include "tst_thttputil.moc"
