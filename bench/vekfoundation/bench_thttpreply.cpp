// What a reply body costs the framework's HTTP client against a plain
// QNetworkAccessManager GET of the same body from the same loopback peer
// (http_body_peer.py, a process of its own, so that only the client counts):
// a GET into memory with a Content-Length, the same body chunked, and a file
// download with its MD5 check. Each request, framework or plain, gets a
// manager of its own, as each framework call does.
//
//   bench_thttpreply [--size BYTES] [--rounds N]
//       every case, wall time per request (median of N rounds of 10), and the
//       ratio to the plain GET of the same body
//   bench_thttpreply --case NAME [--count N] [--size BYTES] [--whole]
//       one warm-up request, then N (default 10) requests of one case; under
//       valgrind --tool=callgrind the requests alone are dumped as
//       "requests" (callgrind.out.<pid>.1, line "totals:"), so that
//       instructions compare free of the machine's load. With --whole, no
//       warm-up and no dump: the process's own total counts (start-up, the
//       peer's start and the first use of the network layer included)
//
// Cases: plain-length, plain-chunked, get-length, get-chunked, download.
#include "peerprocess.h"
#include "thttpreply.h"
#include "thttprequest.h"
#include "thttputil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

struct Bench
{
    QString base;
    QString md5;
    QTemporaryDir folder;
    qint64 size = 0;
};

// One request; false, with a line on stderr, when the body did not come whole.
bool plainGet(const Bench &iBench, const QString &iPath)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(iBench.base + iPath)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray body = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError && body.size() == iBench.size;
    if (!ok)
        std::fprintf(stderr, "plain GET %s: %s, %d bytes\n", qPrintable(iPath), qPrintable(reply->errorString()),
                     body.size());
    delete reply;
    return ok;
}

bool framedGet(const Bench &iBench, const QString &iPath)
{
    THttpRequest request;
    request.setUrl(iBench.base).setPath(iPath);
    const THttpReply reply = request.httpGet();
    const bool ok = reply.errorCode() == QNetworkReply::NoError && reply.byteData().size() == iBench.size;
    if (!ok)
        std::fprintf(stderr, "httpGet %s: %s, %d bytes\n", qPrintable(iPath), qPrintable(reply.errorString()),
                     reply.byteData().size());
    return ok;
}

bool download(const Bench &iBench)
{
    THttpUtil util;
    util.setUrl(iBench.base);
    const QString target = iBench.folder.filePath(QStringLiteral("download.bin"));
    const THttpReply reply = util.downloadFile(QStringLiteral("bench"), iBench.md5, target);
    const bool ok = reply.errorCode() == QNetworkReply::NoError && QFileInfo(target).size() == iBench.size;
    if (!ok)
        std::fprintf(stderr, "download: %s\n", qPrintable(reply.errorString()));
    return ok;
}

std::function<bool()> caseOf(const Bench &iBench, const QString &iName)
{
    if (iName == QLatin1String("plain-length"))
        return [&iBench]() { return plainGet(iBench, QStringLiteral("/length")); };
    if (iName == QLatin1String("plain-chunked"))
        return [&iBench]() { return plainGet(iBench, QStringLiteral("/chunked")); };
    if (iName == QLatin1String("get-length"))
        return [&iBench]() { return framedGet(iBench, QStringLiteral("/length")); };
    if (iName == QLatin1String("get-chunked"))
        return [&iBench]() { return framedGet(iBench, QStringLiteral("/chunked")); };
    if (iName == QLatin1String("download"))
        return [&iBench]() { return download(iBench); };
    return {};
}

QString argument(const QStringList &iArgs, const QString &iName, const QString &iDefault)
{
    const int at = iArgs.indexOf(iName);
    return at >= 0 && at + 1 < iArgs.size() ? iArgs.at(at + 1) : iDefault;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Bench bench;
    bench.size = argument(args, QStringLiteral("--size"), QStringLiteral("1048576")).toLongLong();

    PeerProcess peer;
    QString why;
    if (!peer.start({QStringLiteral(VEK_SOURCE_DIR "/bench/vekfoundation/http_body_peer.py"),
                     QString::number(bench.size)},
                    &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    bench.base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(bench.base + QStringLiteral("/md5"))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        bench.md5 = QString::fromLatin1(reply->readAll());
        delete reply;
    }

    const QString only = argument(args, QStringLiteral("--case"), QString());
    if (!only.isEmpty()) {
        const std::function<bool()> run = caseOf(bench, only);
        if (!run) {
            std::fprintf(stderr, "no case %s\n", qPrintable(only));
            return 2;
        }
        const int count = argument(args, QStringLiteral("--count"), QStringLiteral("10")).toInt();
        const bool whole = args.contains(QStringLiteral("--whole"));
        bool ok = whole || run();
        if (!whole)
            CALLGRIND_ZERO_STATS;
        for (int i = 0; i < count; ++i)
            ok &= run();
        if (!whole)
            CALLGRIND_DUMP_STATS_AT("requests");
        std::printf("%s: %d requests of %lld bytes %s\n", qPrintable(only), count, bench.size,
                    ok ? "whole" : "FAILED");
        return ok ? 0 : 1;
    }

    // The machine may be busy: each round runs every case back to back, and
    // the medians count.
    const int rounds = argument(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    const QStringList cases {QStringLiteral("plain-length"), QStringLiteral("plain-chunked"),
                             QStringLiteral("get-length"), QStringLiteral("get-chunked"), QStringLiteral("download")};
    std::vector<std::vector<double>> times(size_t(cases.size()));
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c < cases.size(); ++c) {
            const std::function<bool()> run = caseOf(bench, cases.at(c));
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 10; ++i)
                ok &= run();
            times[size_t(c)].push_back(timer.nsecsElapsed() / 1e7);
        }
    }
    std::vector<double> medians;
    for (auto &t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    std::printf("%-16s %14s %10s\n", "case", "ms/request", "vs plain");
    for (int c = 0; c < cases.size(); ++c) {
        const double plain = medians[cases.at(c).endsWith(QLatin1String("chunked")) ? 1 : 0];
        std::printf("%-16s %14.3f %10.2f\n", qPrintable(cases.at(c)), medians[size_t(c)], medians[size_t(c)] / plain);
    }
    if (!ok)
        std::printf("some requests FAILED\n");
    return ok ? 0 : 1;
}
