/*
 * Carries one HTTP/1.1 exchange over its own TCP or TLS socket and parses the answer in stages
 * (head, length-framed or close-framed body, chunks, trailer), failing with ProtocolFailure when
 * the framing breaks. The constructor queues start(), which opens the socket; connected (or
 * encrypted for https) runs sendHead, and sendBody tops up the upload on each bytesWritten. Socket
 * reads, closes and errors lead to onReadable, which runs consume: pull moves socket bytes into
 * mRaw, and takeBody moves body bytes into the slice queue that readData copies out. room() caps
 * what is held at the reader's buffer size, and readData or setReadBufferSize queue onReadable
 * again once there is space. Every end goes through fail or finishReply, both of which release the
 * socket, and mEnded makes every later entry point return early.
 */
#include "tframedreply_p.h"

#include <QMetaObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>
#include <limits>

namespace {

// What is taken from the socket at a time (of a body, what the read buffer
// has room for, when one is set), and what the socket may hold unread: past
// it the sender waits, so memory stays flat whatever comes.
const qint64 kPiece = 64 * 1024;
// Also caps the unsent upload bytes queued in the socket by sendBody, so a large body is read from
// its device only as the socket drains.
const qint64 kSocketBuffer = 256 * 1024;
// Body pieces from this size on are handed on without a copy.
const int kShared = 4096;
// A status line with its header lines, and a chunk-size or trailer line.
const int kMaxHead = 256 * 1024;
// Passing either limit fails the reply with ProtocolFailure instead of letting the unparsed buffer
// grow.
const int kMaxLine = 8 * 1024;

// A line of the reply as an error text shows it: short, printable.
QString shown(const QByteArray &iLine)
{
    // Example: a 50-byte line shows its first 40 bytes, each control or non-ASCII byte as '?',
    // followed by "...".
    QByteArray text = iLine.left(40);
    for (char &c : text) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            c = '?';
    }
    return QString::fromLatin1(text) + (iLine.size() > 40 ? QStringLiteral("...") : QString());
}

// Maps an HTTP error status to the code finishReply reports; unlisted codes above 500 (e.g. 502)
// become UnknownServerError, and other unlisted ones (e.g. 429) become UnknownContentError.
QNetworkReply::NetworkError statusError(int iStatus)
{
    switch (iStatus) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return iStatus > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The index just past the first line end at or after iFrom, or -1.
int lineEnd(const QByteArray &iBytes, int iFrom = 0)
{
    const int at = iBytes.indexOf('\n', iFrom);
    return at < 0 ? -1 : at + 1;
}

// Accepts CRLF or a bare LF as a line end.
QByteArray chopLineEnd(QByteArray iLine)
{
    if (iLine.endsWith('\n'))
        iLine.chop(1);
    if (iLine.endsWith('\r'))
        iLine.chop(1);
    return iLine;
}

} // namespace

// Decides whether the request fits this reply's single direct exchange; a false here leaves the
// request to the standard network layer.
bool TFramedReply::canCarry(const QNetworkAccessManager *iManager, QNetworkAccessManager::Operation iOperation,
                            const QNetworkRequest &iRequest, QIODevice *iOutgoing)
{
    const QUrl url = iRequest.url();
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    // https needs a TLS backend for QSslSocket.
    if (scheme == QLatin1String("https") && !QSslSocket::supportsSsl())
        return false;
    // Without a known verb there is nothing to put on the request line.
    if (iOperation == QNetworkAccessManager::UnknownOperation
        || (iOperation == QNetworkAccessManager::CustomOperation
            && iRequest.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray().isEmpty())) {
        return false;
    }
    // What the network layer does beyond one exchange stays with it.
    if (iManager->redirectPolicy() != QNetworkRequest::ManualRedirectPolicy
        || iRequest.attribute(QNetworkRequest::RedirectPolicyAttribute, int(QNetworkRequest::ManualRedirectPolicy))
                           .toInt()
                   != int(QNetworkRequest::ManualRedirectPolicy)
        || iRequest.attribute(QNetworkRequest::Http2AllowedAttribute).toBool() || iManager->transferTimeout() > 0
        || iRequest.transferTimeout() > 0 || iManager->proxyFactory() || iManager->cache()) {
        return false;
    }
    // Only an unset or explicit no-proxy setting is accepted, since start() always opens the
    // socket with NoProxy.
    if (iManager->proxy().type() != QNetworkProxy::DefaultProxy && iManager->proxy().type() != QNetworkProxy::NoProxy)
        return false;
    if (iManager->proxy().type() == QNetworkProxy::DefaultProxy) {
        // With the default setting, the application-wide proxy lookup for this URL must also give
        // no real proxy.
        for (const QNetworkProxy &proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
            if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy)
                return false;
        }
    }
    // A body of unknown length would have to be sent chunked.
    return !iOutgoing || !iOutgoing->isSequential() || iRequest.header(QNetworkRequest::ContentLengthHeader).isValid();
}

// Keeps the outgoing device without reading from it yet; an operation not listed below, such as
// GetOperation, sends GET.
TFramedReply::TFramedReply(QNetworkAccessManager::Operation iOperation, const QNetworkRequest &iRequest,
                           QIODevice *iOutgoing, QObject *iParent)
    : QNetworkReply(iParent)
    , mOutgoing(iOutgoing)
{
    setRequest(iRequest);
    setUrl(iRequest.url());
    setOperation(iOperation);
    switch (iOperation) {
    case QNetworkAccessManager::HeadOperation:
        mVerb = "HEAD";
        break;
    case QNetworkAccessManager::PutOperation:
        mVerb = "PUT";
        break;
    case QNetworkAccessManager::PostOperation:
        mVerb = "POST";
        break;
    case QNetworkAccessManager::DeleteOperation:
        mVerb = "DELETE";
        break;
    case QNetworkAccessManager::CustomOperation:
        mVerb = iRequest.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        break;
    default:
        mVerb = "GET";
        break;
    }
    if (iOutgoing) {
        const QVariant length = iRequest.header(QNetworkRequest::ContentLengthHeader);
        // A declared Content-Length wins; otherwise the device's remaining bytes are sent, e.g. a
        // 1000-byte buffer at position 200 sends 800.
        mBodySize = length.isValid() ? length.toLongLong() : qMax<qint64>(0, iOutgoing->size() - iOutgoing->pos());
    }
    // Unbuffered: readData serves bytes straight from the body slices, and bytesAvailable adds
    // bodyHeld to the base count.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The caller connects to the reply first, as with the network layer.
    QMetaObject::invokeMethod(this, &TFramedReply::start, Qt::QueuedConnection);
}

TFramedReply::~TFramedReply()
{
    // Disconnects first so the abort raises no signals into a reply that is being destroyed.
    if (mSocket) {
        mSocket->disconnect(this);
        mSocket->abort();
    }
}

void TFramedReply::start()
{
    // An abort before this queued call ran has already ended the reply, so no socket is opened.
    if (mEnded)
        return;
    const QUrl target = url();
    const bool tls = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // An explicit port in the URL wins over the scheme's default.
    const quint16 port = quint16(target.port(tls ? 443 : 80));
    if (tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSslConfiguration(request().sslConfiguration());
        // The certificate is checked against the URL host.
        ssl->setPeerVerifyName(target.host());
        connect(ssl, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this, &TFramedReply::onSslErrors);
        // Over TLS the head goes out only after the handshake, not on connected.
        connect(ssl, &QSslSocket::encrypted, this, [this]() {
            setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
            Q_EMIT encrypted();
            sendHead();
        });
        mSocket = ssl;
    } else {
        mSocket = new QTcpSocket(this);
        connect(mSocket, &QAbstractSocket::connected, this, &TFramedReply::sendHead);
    }
    mSocket->setProxy(QNetworkProxy::NoProxy);
    // Bounds what the socket holds unread; once that is full, TCP flow control stalls the sender
    // until pull takes bytes.
    mSocket->setReadBufferSize(kSocketBuffer);
    connect(mSocket, &QIODevice::readyRead, this, &TFramedReply::onReadable);
    // Each drained write lets sendBody queue more of the upload.
    connect(mSocket, &QIODevice::bytesWritten, this, &TFramedReply::sendBody);
    connect(mSocket, &QAbstractSocket::errorOccurred, this, &TFramedReply::onSocketError);
    // A close may leave bytes still to read and may be the end of a close-framed body, so it goes
    // through the parser rather than failing.
    connect(mSocket, &QAbstractSocket::disconnected, this, [this]() {
        mPeerClosed = true;
        onReadable();
    });
    if (tls)
        static_cast<QSslSocket *>(mSocket)->connectToHostEncrypted(target.host(), port);
    else
        mSocket->connectToHost(target.host(), port);
}

void TFramedReply::sendHead()
{
    // Guards against a second call and against a reply that has already ended.
    if (mEnded || mHeadSent)
        return;
    const QUrl target = url();
    QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!path.startsWith('/'))
        path.prepend('/');
    // Host carries the port when the URL has one, but never the user info.
    QByteArray head = mVerb + ' ' + path + " HTTP/1.1\r\nHost: "
                      + target.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() + "\r\n";
    const QNetworkRequest asked = request();
    bool hasLength = false;
    bool hasType = false;
    bool hasAgent = false;
    bool hasAuthorization = false;
    bool hasCookie = false;
    // The caller's headers go out as given, except Connection and Host, which are set here; the
    // flags keep the defaults below from being sent twice.
    for (const QByteArray &name : asked.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        // One exchange per connection: the reply ends where the server closes.
        if (lower == "connection" || lower == "host")
            continue;
        hasLength |= lower == "content-length";
        hasType |= lower == "content-type";
        hasAgent |= lower == "user-agent";
        hasAuthorization |= lower == "authorization";
        hasCookie |= lower == "cookie";
        head += name + ": " + asked.rawHeader(name) + "\r\n";
    }
    // The manager's cookies go along as the network layer sends them: a
    // service may keep a session in one that an earlier answer set.
    QNetworkCookieJar *jar = manager() ? manager()->cookieJar() : nullptr;
    // A Cookie header set by the caller replaces the jar's cookies, and a request set to manual
    // cookie loading gets none from the jar.
    if (!hasCookie && jar
        && asked.attribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic).toInt()
                   == QNetworkRequest::Automatic) {
        QList<QByteArray> pairs;
        for (const QNetworkCookie &cookie : jar->cookiesForUrl(target))
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        if (!pairs.isEmpty())
            head += "Cookie: " + pairs.join("; ") + "\r\n";
    }
    // POST and PUT always state a length, even when no device was given.
    const bool withBody = mOutgoing || mVerb == "POST" || mVerb == "PUT";
    if (withBody && !hasLength)
        head += "Content-Length: " + QByteArray::number(mBodySize) + "\r\n";
    if (mVerb == "POST" && !hasType)
        head += "Content-Type: application/x-www-form-urlencoded\r\n";
    if (!hasAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    // User info in the URL becomes Basic credentials: user "a" with password "b" sends the base64
    // form of "a:b".
    if (!hasAuthorization && !target.userName().isEmpty()) {
        const QByteArray credentials = target.userName().toUtf8() + ':' + target.password().toUtf8();
        head += "Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    // The server closes after this reply, so a body without a length ends at the close and the
    // socket is never reused.
    head += "Connection: close\r\n\r\n";
    mHeadSent = true;
    mSocket->write(head);
    // Starts the upload at once; the rest follows on bytesWritten.
    sendBody();
}

void TFramedReply::sendBody()
{
    // bytesWritten can arrive before the head is written, or after release has cleared the socket.
    if (mEnded || !mHeadSent || !mSocket)
        return;
    const qint64 before = mSent;
    // Stops once 256 KiB wait unsent; e.g. a 1 MiB body goes out in 64 KiB pieces over several
    // bytesWritten rounds.
    while (mOutgoing && mSent < mBodySize && mSocket->bytesToWrite() < kSocketBuffer) {
        const QByteArray piece = mOutgoing->read(qMin(kPiece, mBodySize - mSent));
        // An empty read before the declared length means the device held less than was announced;
        // the server would go on waiting for the missing bytes.
        if (piece.isEmpty()) {
            fail(QNetworkReply::UnknownNetworkError,
                 QStringLiteral("the body to send ended after %1 of its %2 bytes").arg(mSent).arg(mBodySize));
            return;
        }
        mSocket->write(piece);
        mSent += piece.size();
    }
    // Reports progress only when bytes went out, so rounds that write nothing stay quiet.
    if (mSent != before)
        Q_EMIT uploadProgress(mSent, mBodySize);
}

void TFramedReply::onSslErrors(const QList<QSslError> &iErrors)
{
    // A slot connected to sslErrors may delete the reply; the guard keeps the socket from being
    // touched after that.
    const QPointer<TFramedReply> self(this);
    Q_EMIT sslErrors(iErrors);
    // Only errors ignored while the signal ran, by a slot calling ignoreSslErrors, let the
    // handshake go on; otherwise the socket reports SslHandshakeFailedError.
    if (self && mIgnoreSslErrors && mSocket)
        static_cast<QSslSocket *>(mSocket)->ignoreSslErrors();
}

void TFramedReply::ignoreSslErrors() { mIgnoreSslErrors = true; }

// The given list is not compared with the errors reported: every error is ignored.
void TFramedReply::ignoreSslErrorsImplementation(const QList<QSslError> &) { mIgnoreSslErrors = true; }

void TFramedReply::onSocketError()
{
    // An ended reply keeps its first error.
    if (mEnded || !mSocket)
        return;
    const QAbstractSocket::SocketError error = mSocket->error();
    // A close ends a body framed by it; any other body it cuts short.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        mPeerClosed = true;
        onReadable();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(QNetworkReply::HostNotFoundError, QStringLiteral("Host %1 not found").arg(url().host()));
        break;
    case QAbstractSocket::SocketTimeoutError:
        fail(QNetworkReply::TimeoutError, mSocket->errorString());
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        fail(QNetworkReply::SslHandshakeFailedError, mSocket->errorString());
        break;
    // A network failure after the request was sent counts as the peer dropping the connection.
    case QAbstractSocket::NetworkError:
        fail(mHeadSent ? QNetworkReply::RemoteHostClosedError : QNetworkReply::UnknownNetworkError,
             mSocket->errorString());
        break;
    default:
        fail(QNetworkReply::UnknownNetworkError, mSocket->errorString());
        break;
    }
}

// Parses what has come and tells the reader; any signal can run code that deletes the reply, hence
// the guard after each one.
void TFramedReply::onReadable()
{
    if (mEnded || !mSocket)
        return;
    const qint64 before = mBodyRead;
    const QPointer<TFramedReply> self(this);
    const bool more = consume();
    if (!self)
        return;
    if (mBodyRead != before) {
        Q_EMIT readyRead();
        if (!self)
            return;
        // The total is -1 when the length is not known in advance, as with a chunked or
        // close-framed body.
        Q_EMIT downloadProgress(mBodyRead, mChunked || mUntilClose ? -1 : mLength);
        if (!self)
            return;
    }
    // The reply finishes as soon as the whole stream is parsed, even with body bytes still held;
    // readData goes on serving those after the end.
    if (!more && mStage == Stage::Done && !mEnded)
        finishReply();
}

// How many more body bytes may be held: the reader's buffer size minus what is held, or one 64 KiB
// step when unlimited; e.g. a 100 KiB buffer with 70 KiB held leaves 30 KiB.
qint64 TFramedReply::room() const { return mReadBuffer > 0 ? qMax<qint64>(0, mReadBuffer - bodyHeld()) : kPiece; }

// Returns false when nothing could be read, which callers take as a cue to wait or to check for
// the end.
bool TFramedReply::pull(qint64 iMax)
{
    if (iMax <= 0 || !mSocket || mSocket->bytesAvailable() <= 0)
        return false;
    // No more than the socket holds: the piece is allocated at the size
    // asked for, and kept as long as a part of it is unread. What the socket
    // holds is handed over whole where it can be, without a copy.
    const QByteArray more = mSocket->read(qMin(iMax, mSocket->bytesAvailable()));
    if (more.isEmpty())
        return false;
    if (unparsedSize() == 0) {
        // Nothing waits before it: taken as it came, without a copy.
        mRaw = more;
    } else {
        // Only a line or a line end still to be completed waits (a body is
        // pulled for once all before it is taken). Joined in a new buffer:
        // the old one may hold body slices still to be read.
        QByteArray joined;
        joined.reserve(unparsedSize() + more.size());
        joined.append(mRaw.constData() + mRawPos, unparsedSize());
        joined.append(more);
        mRaw = joined;
    }
    mRawPos = 0;
    return true;
}

// A view into mRaw without a copy, valid only until mRaw is next replaced or cleared.
QByteArray TFramedReply::unparsed() const
{
    return QByteArray::fromRawData(mRaw.constData() + mRawPos, unparsedSize());
}

// Dropping the buffer once it is fully taken lets the next pull take its read as it came instead
// of joining.
void TFramedReply::skip(int iBytes)
{
    mRawPos += iBytes;
    if (mRawPos >= mRaw.size()) {
        mRaw.clear();
        mRawPos = 0;
    }
}

void TFramedReply::clearBody()
{
    mBody.clear();
    mHeld = 0;
}

bool TFramedReply::peerDone() const
{
    // What is left unparsed (a line without its end) will never be completed.
    if (!mSocket)
        return true;
    // Bytes still in the socket after a close are parsed first; only then does the stream count as
    // ended.
    return (mPeerClosed || mSocket->state() == QAbstractSocket::UnconnectedState) && mSocket->bytesAvailable() <= 0;
}

// Runs the parser until it needs more bytes, must wait for the reader to make room, or the reply
// ends; it returns true only when waiting for room.
bool TFramedReply::consume()
{
    while (!mEnded && mStage != Stage::Done) {
        switch (mStage) {
        case Stage::Connecting:
        // An interim 1xx head is parsed and skipped here, after which the loop looks for the next
        // head.
        case Stage::Head: {
            const int blank = headEnd();
            if (blank < 0) {
                // Checked before reading more, so the unparsed head stays within about kMaxHead
                // plus one piece.
                if (unparsedSize() > kMaxHead) {
                    failFraming(QStringLiteral("reply headers are larger than %1 bytes").arg(kMaxHead));
                    return false;
                }
                if (pull(kPiece))
                    continue;
                if (peerDone()) {
                    // If nothing at all was received, the connection simply closed; this is not a
                    // framing error.
                    if (mHeadBytes == 0 && unparsedSize() == 0)
                        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
                    else
                        failFraming(QStringLiteral("reply ended inside its headers"));
                }
                return false;
            }
            if (!parseHead(unparsed().left(blank)))
                return false;
            skip(blank);
            break;
        }
        case Stage::Body: {
            // Without a length the body is close-framed and runs without bound until the peer
            // closes.
            const qint64 left = mLength >= 0 ? mLength - mBodyRead : std::numeric_limits<qint64>::max();
            if (left == 0) {
                completeBody();
                break;
            }
            // Reads no more than the reader's room and the rest of the body allow.
            if (unparsedSize() == 0 && !pull(qMin(room(), left))) {
                // Stopped for room rather than for data: onReadable resumes once readData frees
                // space or the buffer limit grows.
                if (room() <= 0)
                    return true; // waits for the reader
                if (peerDone()) {
                    // A close ends a close-framed body; with a length, fewer bytes than announced
                    // fail, e.g. 600 of 1000.
                    if (mLength < 0)
                        completeBody();
                    else
                        failFraming(QStringLiteral("reply ended after %1 of its %2 bytes").arg(mBodyRead).arg(mLength));
                }
                return false;
            }
            takeBody(qMin(left, room()));
            // When the reader's room runs out before the body ends, parsing waits for readData.
            if (room() <= 0 && mBodyRead != mLength)
                return true;
            break;
        }
        case Stage::Chunk: {
            const int end = lineEnd(unparsed());
            if (end < 0) {
                if (unparsedSize() > kMaxLine) {
                    failFraming(QStringLiteral("reply chunk size line is longer than %1 bytes").arg(kMaxLine));
                    return false;
                }
                if (pull(kPiece))
                    continue;
                if (peerDone())
                    failFraming(QStringLiteral("reply ended before its last chunk"));
                return false;
            }
            // A chunk-size line may carry CR before its LF.
            const QByteArray line = chopLineEnd(unparsed().left(end));
            skip(end);
            if (!parseChunkSize(line))
                return false;
            break;
        }
        case Stage::ChunkData: {
            if (mChunkLeft == 0) {
                mStage = Stage::ChunkEnd;
                break;
            }
            if (unparsedSize() == 0 && !pull(qMin(room(), mChunkLeft))) {
                if (room() <= 0)
                    return true;
                if (peerDone())
                    failFraming(QStringLiteral("reply ended before its last chunk"));
                return false;
            }
            const qint64 before = mBodyRead;
            takeBody(qMin(mChunkLeft, room()));
            // Reduced by what takeBody actually moved, which can be less than asked when fewer
            // bytes are buffered.
            mChunkLeft -= mBodyRead - before;
            if (room() <= 0 && mChunkLeft > 0)
                return true;
            break;
        }
        case Stage::ChunkEnd: {
            // The chunk's data ends with its line end, or it was longer than its size.
            const QByteArray rest = unparsed();
            // Two bytes are needed to tell CRLF from a chunk that runs past its size, except a
            // lone LF, which already settles it.
            if (rest.size() < 2 && !(rest.size() == 1 && rest.at(0) == '\n')) {
                if (pull(kPiece))
                    continue;
                if (peerDone())
                    failFraming(QStringLiteral("reply ended before its last chunk"));
                return false;
            }
            if (rest.startsWith("\r\n")) {
                skip(2);
            } else if (rest.startsWith('\n')) {
                skip(1);
            } else {
                failFraming(QStringLiteral("reply chunk is longer than its size of %1 bytes").arg(mChunkSize));
                return false;
            }
            mStage = Stage::Chunk;
            break;
        }
        case Stage::Trailer: {
            const int end = lineEnd(unparsed());
            if (end < 0) {
                if (unparsedSize() > kMaxLine) {
                    failFraming(QStringLiteral("reply trailer line is longer than %1 bytes").arg(kMaxLine));
                    return false;
                }
                if (pull(kPiece))
                    continue;
                // The last chunk came: a server that closes without the
                // empty line after it has sent the whole body.
                if (peerDone())
                    completeBody();
                return false;
            }
            const QByteArray line = chopLineEnd(unparsed().left(end));
            skip(end);
            // Trailer lines count toward the same limit as the head.
            mHeadBytes += end;
            if (mHeadBytes > kMaxHead) {
                failFraming(QStringLiteral("reply headers are larger than %1 bytes").arg(kMaxHead));
                return false;
            }
            // Trailer contents are read past, not stored; the empty line ends the body.
            if (line.isEmpty())
                completeBody();
            break;
        }
        case Stage::Done:
            break;
        }
    }
    return false;
}

// Returns the index just past the empty line that ends the head, or -1; an empty line at the very
// start is not taken as the end. E.g. "HTTP/1.1 200 OK\r\n\r\n" gives 19.
int TFramedReply::headEnd() const
{
    const QByteArray raw = unparsed();
    for (int from = 0;;) {
        const int end = lineEnd(raw, from);
        if (end < 0)
            return -1;
        // An empty line: its line end alone.
        const int length = end - from;
        if (from > 0 && (length == 1 || (length == 2 && raw.at(from) == '\r')))
            return end;
        from = end;
    }
}

// Reads the status and headers, stores them on the reply, and chooses how the body is framed; it
// returns false once the reply has ended.
bool TFramedReply::parseHead(const QByteArray &iHead)
{
    // Every head, interim ones included, counts toward kMaxHead along with the trailer lines.
    mHeadBytes += iHead.size();
    QList<QByteArray> lines;
    for (int from = 0; from < iHead.size();) {
        const int end = lineEnd(iHead, from);
        // Lines are split on LF alone, and each is stripped of its CR.
        lines.append(chopLineEnd(iHead.mid(from, (end < 0 ? iHead.size() : end) - from)));
        from = end < 0 ? iHead.size() : end;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray status = lines.value(0);
    const QList<QByteArray> parts = status.split(' ');
    bool ok = false;
    const int code = parts.value(1).toInt(&ok);
    // E.g. "HTTP/1.1 404 Not Found" gives code 404, while "HTTP/2 200" or a code of 600 fails.
    if (!status.startsWith("HTTP/1.") || parts.size() < 2 || !ok || code < 100 || code > 599) {
        failFraming(QStringLiteral("reply does not start with an HTTP status line: %1").arg(shown(status)));
        return false;
    }
    // An interim answer (100 Continue) is followed by the real one.
    if (code / 100 == 1 && code != 101)
        return true;
    if (code == 101) {
        failFraming(QStringLiteral("reply switches protocols, which was not asked for"));
        return false;
    }
    mStatus = code;
    QList<QPair<QByteArray, QByteArray>> headers;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines without a name before a colon are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        bool merged = false;
        for (auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                // Repeated headers are joined with ", ", but Set-Cookie values with a newline, the
                // separator the SetCookieHeader parsing splits on.
                header.second += (name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + value;
                merged = true;
                break;
            }
        }
        if (!merged)
            headers.append({name, value});
    }
    for (const auto &header : headers)
        setRawHeader(header.first, header.second);
    QNetworkCookieJar *jar = manager() ? manager()->cookieJar() : nullptr;
    if (jar
        && request().attribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic).toInt()
                   == QNetworkRequest::Automatic) {
        // Stored cookies take the reply URL as their origin, so a later request to that URL sends
        // them from sendHead.
        const auto cookies = header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        if (!cookies.isEmpty())
            jar->setCookiesFromUrl(cookies, url());
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, code);
    // The reason phrase is everything after the second space, e.g. "Not Found" from "HTTP/1.1 404
    // Not Found".
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 QString::fromLatin1(status.mid(status.indexOf(' ', status.indexOf(' ') + 1) + 1).trimmed()));

    const QByteArray transfer = rawHeader("Transfer-Encoding").trimmed().toLower();
    const QByteArray length = rawHeader("Content-Length");
    // These answers carry no body, whatever their headers say.
    if (mVerb == "HEAD" || code == 204 || code == 304) {
        completeBody();
    } else if (!transfer.isEmpty()) {
        // Chunked only as the last coding; anything else runs to the close.
        mChunked = transfer.split(',').last().trimmed() == "chunked";
        mUntilClose = !mChunked;
        mStage = mChunked ? Stage::Chunk : Stage::Body;
    } else if (!length.isEmpty()) {
        // Repeated headers must agree.
        qint64 announced = -1;
        for (const QByteArray &item : length.split(',')) {
            const QByteArray digits = item.trimmed();
            // Up to 18 decimal digits always fit a qint64.
            bool number = !digits.isEmpty() && digits.size() <= 18;
            for (char c : digits)
                number &= c >= '0' && c <= '9';
            const qint64 value = number ? digits.toLongLong() : -1;
            // E.g. "10, 10" gives 10, while "10, 12" or "-1" fails.
            if (!number || (announced >= 0 && value != announced)) {
                failFraming(QStringLiteral("reply has a Content-Length of \"%1\"").arg(shown(length)));
                return false;
            }
            announced = value;
        }
        mLength = announced;
        mStage = Stage::Body;
    } else {
        mUntilClose = true;
        mStage = Stage::Body;
    }
    const QPointer<TFramedReply> self(this);
    // A slot may abort or delete the reply; the parse then stops.
    Q_EMIT metaDataChanged();
    return self && !mEnded;
}

bool TFramedReply::parseChunkSize(const QByteArray &iLine)
{
    // Extensions after ";" are not read.
    const int semicolon = iLine.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? iLine : iLine.left(semicolon)).trimmed();
    bool hex = !digits.isEmpty();
    for (char c : digits)
        hex &= (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) {
        failFraming(QStringLiteral("reply chunk size \"%1\" is not a hexadecimal number").arg(shown(iLine)));
        return false;
    }
    QByteArray significant = digits;
    // Leading zeros are dropped so that the 16-digit limit counts only significant digits, e.g.
    // "000000000000000000ff" is 255.
    while (significant.size() > 1 && significant.startsWith('0'))
        significant.remove(0, 1);
    bool ok = significant.size() <= 16;
    const qulonglong size = ok ? significant.toULongLong(&ok, 16) : 0;
    // E.g. "ffffffffffffffff" fits in 16 digits but is beyond the qint64 range, so it fails.
    if (!ok || size > qulonglong(std::numeric_limits<qint64>::max())) {
        failFraming(QStringLiteral("reply chunk size %1 is too large").arg(shown(digits)));
        return false;
    }
    mChunkSize = qint64(size);
    mChunkLeft = mChunkSize;
    // A zero-size chunk is the last one, and trailer lines follow it.
    mStage = mChunkSize == 0 ? Stage::Trailer : Stage::ChunkData;
    return true;
}

// Moves up to iMax buffered bytes into the body queue: pieces under 4096 bytes are copied into a
// gathering slice, and larger ones become slices sharing mRaw's storage.
void TFramedReply::takeBody(qint64 iMax)
{
    if (unparsedSize() == 0 && !pull(iMax))
        return;
    const int n = int(qMin<qint64>(iMax, unparsedSize()));
    if (n <= 0)
        return;
    if (n < kShared) {
        // Small pieces fill one gathering slice until it would pass 64 KiB, so many tiny chunks do
        // not each keep a buffer.
        if (mBody.empty() || !mBody.back().gathering || mBody.back().bytes.size() + n > kPiece) {
            QByteArray gathered;
            gathered.reserve(kShared);
            mBody.push_back({gathered, 0, 0, true});
        }
        Slice &back = mBody.back();
        back.bytes.append(mRaw.constData() + mRawPos, n);
        back.to += n;
    } else if (!mBody.empty() && !mBody.back().gathering && mBody.back().bytes.constData() == mRaw.constData()
               && mBody.back().to == mRawPos) {
        // Taken in two steps from one piece (the reader made room between).
        mBody.back().to += n;
    } else {
        // Shares mRaw's storage; pull builds a new buffer rather than changing this one, so the
        // slice keeps its bytes.
        mBody.push_back({mRaw, mRawPos, mRawPos + n, false});
    }
    mHeld += n;
    skip(n);
    mBodyRead += n;
}

// Marks the stream as fully parsed and drops the socket; onReadable then finishes the reply.
void TFramedReply::completeBody()
{
    mStage = Stage::Done;
    // One exchange per connection: nothing more is read.
    release();
}

void TFramedReply::failFraming(const QString &iText)
{
    // A body whose framing broke is no body: not a byte of it is handed on.
    clearBody();
    fail(QNetworkReply::ProtocolFailure, iText);
}

// Ends the reply only once: it releases the socket, sets the error, then emits errorOccurred, the
// old error signal when it is declared, readChannelFinished and finished, checking after each that
// the reply still exists.
void TFramedReply::fail(QNetworkReply::NetworkError iCode, const QString &iText)
{
    if (mEnded)
        return;
    mEnded = true;
    mStage = Stage::Done;
    release();
    setError(iCode, iText);
    const QPointer<TFramedReply> self(this);
    Q_EMIT errorOccurred(iCode);
    if (!self)
        return;
    // The signal's older name, for code that still listens to it.
    if (metaObject()->indexOfSignal("error(QNetworkReply::NetworkError)") >= 0) {
        QMetaObject::invokeMethod(this, "error", Qt::DirectConnection, Q_ARG(QNetworkReply::NetworkError, iCode));
        if (!self)
            return;
    }
    setFinished(true);
    Q_EMIT readChannelFinished();
    if (!self)
        return;
    Q_EMIT finished();
}

void TFramedReply::finishReply()
{
    if (mEnded)
        return;
    // A status of 400 or more ends as an error, e.g. 404 as ContentNotFoundError, but unlike
    // failFraming the body is kept.
    if (mStatus >= 400) {
        // As the network layer words it; the body stays for the caller to read.
        fail(statusError(mStatus),
             QStringLiteral("Error transferring %1 - server replied: %2")
                     .arg(url().toString(), attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    mEnded = true;
    release();
    setFinished(true);
    const QPointer<TFramedReply> self(this);
    Q_EMIT readChannelFinished();
    if (self)
        Q_EMIT finished();
}

// Clears the member before aborting and detaches, so the abort raises no further calls into this
// reply.
void TFramedReply::release()
{
    if (!mSocket)
        return;
    QAbstractSocket *socket = mSocket;
    mSocket = nullptr;
    socket->disconnect(this);
    socket->abort();
    // It may be the sender of the notice being handled.
    socket->deleteLater();
}

// Unlike an HTTP error status, a cancel drops any body not yet read.
void TFramedReply::abort()
{
    if (mEnded)
        return;
    clearBody();
    fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void TFramedReply::close()
{
    abort();
    // The abort has already emitted finished; this then closes the device itself.
    QNetworkReply::close();
}

qint64 TFramedReply::bytesAvailable() const { return QNetworkReply::bytesAvailable() + bodyHeld(); }

// Growing or removing the limit can release bytes the parser left in the socket, so parsing is
// queued again; shrinking needs nothing.
void TFramedReply::setReadBufferSize(qint64 iSize)
{
    QNetworkReply::setReadBufferSize(iSize);
    const bool wider = iSize <= 0 || iSize > mReadBuffer;
    mReadBuffer = qMax<qint64>(0, iSize);
    if (wider && !mEnded)
        QMetaObject::invokeMethod(this, &TFramedReply::onReadable, Qt::QueuedConnection);
}

// Copies from the front slices and frees each one once it is read through; returns -1 only when
// the reply has ended and nothing can be copied.
qint64 TFramedReply::readData(char *oData, qint64 iMaxSize)
{
    const qint64 held = bodyHeld();
    if (qMin(iMaxSize, held) <= 0)
        return mEnded ? -1 : 0;
    // Only a reader that had filled the buffer can have left the parser stopped for room.
    const bool wasFull = mReadBuffer > 0 && held >= mReadBuffer;
    qint64 n = 0;
    while (n < iMaxSize && !mBody.empty()) {
        Slice &front = mBody.front();
        const int step = int(qMin<qint64>(iMaxSize - n, front.to - front.from));
        std::memcpy(oData + n, front.bytes.constData() + front.from, size_t(step));
        front.from += step;
        n += step;
        if (front.from == front.to)
            mBody.pop_front();
    }
    // mHeld tracks the total of all slices, which room() and bytesAvailable rely on.
    mHeld -= n;
    // Room again: what waits in the socket is taken once the reader is done.
    if (wasFull && !mEnded)
        QMetaObject::invokeMethod(this, &TFramedReply::onReadable, Qt::QueuedConnection);
    return n;
}
