#ifndef TFRAMEDREPLY_P_H
#define TFRAMEDREPLY_P_H

// An HTTP/1.1 exchange over a socket of its own whose answer is read by its
// framing: a body announced by Content-Length must bring exactly that many
// bytes, a chunked body must end with its last chunk, every size line must
// be a number the body then holds. Whatever breaks the framing fails the
// reply, naming the cause, where the network layer's own reader would end
// the body early and report success (it takes an unreadable chunk size for
// the last chunk, and a close before the announced length for the end).

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <deque>

class QAbstractSocket;
class QSslError;

class TFramedReply : public QNetworkReply
{
    Q_OBJECT
public:
    //! Whether this reply can carry the request instead of the network
    //! layer: plain http or https, no proxy, no redirects to follow, a body
    //! whose size is known.
    static bool canCarry(const QNetworkAccessManager *iManager, QNetworkAccessManager::Operation iOperation,
                         const QNetworkRequest &iRequest, QIODevice *iOutgoing);

    //! Starts the exchange from the event loop; iOutgoing, if any, is read as the body.
    TFramedReply(QNetworkAccessManager::Operation iOperation, const QNetworkRequest &iRequest, QIODevice *iOutgoing,
                 QObject *iParent = nullptr);
    ~TFramedReply() override;

    void abort() override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 iSize) override;
    void ignoreSslErrors() override;

protected:
    qint64 readData(char *oData, qint64 iMaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }
    void ignoreSslErrorsImplementation(const QList<QSslError> &) override;

private:
    enum class Stage { Connecting, Head, Body, Chunk, ChunkData, ChunkEnd, Trailer, Done };

    void start();
    void sendHead();
    void sendBody();
    void onReadable();
    void onSocketError();
    void onSslErrors(const QList<QSslError> &iErrors);
    // Takes what the socket holds as far as the framing and the read
    // buffer allow; false once the reply has ended.
    bool consume();
    // Room in the read buffer; takes up to iMax more bytes from the socket.
    qint64 room() const;
    bool pull(qint64 iMax);
    // What was received and not taken yet; valid until mRaw changes.
    QByteArray unparsed() const;
    int unparsedSize() const { return mRaw.size() - mRawPos; }
    void skip(int iBytes);
    qint64 bodyHeld() const { return mHeld; }
    void clearBody();
    // Whether nothing more will come: the peer closed and the socket holds nothing more.
    bool peerDone() const;
    // The length of the status line and headers, the empty line included; -1 while incomplete.
    int headEnd() const;
    bool parseHead(const QByteArray &iHead);
    bool parseChunkSize(const QByteArray &iLine);
    void takeBody(qint64 iMax);
    void completeBody();
    void failFraming(const QString &iText);
    void fail(QNetworkReply::NetworkError iCode, const QString &iText);
    void finishReply();
    void release();

    QAbstractSocket *mSocket = nullptr;
    QPointer<QIODevice> mOutgoing;
    QByteArray mVerb;
    qint64 mBodySize = 0; // of the request
    qint64 mSent = 0;
    bool mHeadSent = false;
    bool mIgnoreSslErrors = false;

    Stage mStage = Stage::Connecting;
    // Taken from the front by an offset: moving what is left to the front
    // on every step would cost a body's size per read.
    QByteArray mRaw; // received; from mRawPos on, not taken yet
    int mRawPos = 0;
    // Decoded, not read yet: bytes [from, to) of pieces as they were
    // received, shared rather than copied, so that a body is copied once,
    // into the reader's buffer. Small pieces are copied together into a
    // buffer of the reply's own instead (gathering), so that a trickle of
    // them costs no more memory than their bytes.
    struct Slice
    {
        QByteArray bytes;
        int from;
        int to;
        bool gathering;
    };
    std::deque<Slice> mBody;
    qint64 mHeld = 0; // bytes in mBody
    qint64 mBodyRead = 0; // decoded bytes handed on or buffered
    qint64 mLength = -1;  // announced, for a body framed by Content-Length
    bool mChunked = false;
    bool mUntilClose = false;
    qint64 mChunkSize = 0;
    qint64 mChunkLeft = 0;
    int mStatus = 0;
    bool mPeerClosed = false;
    qint64 mReadBuffer = 0; // 0: no cap
    int mHeadBytes = 0;
    bool mEnded = false;
};

#endif // TFRAMEDREPLY_P_H
