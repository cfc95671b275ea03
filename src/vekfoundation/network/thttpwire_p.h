#ifndef THTTPWIRE_P_H
#define THTTPWIRE_P_H

// Code shared by the HTTP client and the file transfer: query encoding, the
// wait on one reply, and the temporary file a download is written to.

#include "tfilewriter.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace THttpWire {

using QueryItems = QList<QPair<QString, QString>>;

//! Names and values percent-encoded ("+", "&", "#" included), joined in the given order.
QString encodeQuery(const QueryItems &iItems);

//! Sets the URL's query from the items; no items leave it without a query.
void setQuery(QUrl &ioUrl, const QueryItems &iItems);

//! Runs a local loop until the reply has finished or closed; a reply that has
//! already finished is not waited for. iOnData is called for every batch of
//! data and once more afterwards for what is still buffered.
void waitForReply(QNetworkReply *iReply, const std::function<void()> &iOnData, QEventLoop::ProcessEventsFlags iFlags);

//! Bytes a download reply may hold before the network layer pauses; keeps
//! memory flat when the disk is slower than the network.
constexpr qint64 kReadBufferSize = 1024 * 1024;

//! Whether a reply held in memory, iHeld bytes so far, goes past iMaxSize
//! (negative: no limit) by its announced length or by what has arrived.
bool exceedsLimit(QNetworkReply *iReply, qint64 iHeld, qint64 iMaxSize);
//! The error text of a reply cancelled for its size.
QString limitText(qint64 iMaxSize);

} // namespace THttpWire

/*!
 * Where a download goes: a temporary file beside the target. The digest
 * covers the bytes that reached the file, each write checked. The target is
 * replaced only by commit(), once the file is on disk; otherwise the old file
 * stays and the temporary one is removed.
 */
class TDownloadSink
{
public:
    TDownloadSink() = default;
    ~TDownloadSink();

    //! Creates missing parent folders and opens the temporary file.
    bool open(const QString &iPath);
    bool write(const QByteArray &iBytes);
    QString md5() const;
    bool commit();
    void discard();

    //! Why the download must not replace the target, or an empty text: a
    //! failed reply, a status outside 2xx (a redirect page or an error page is
    //! not the file), or content whose MD5 is not iMd5.
    QString rejection(QNetworkReply *iReply, const QString &iMd5) const;

    bool targetExists() const;
    QString path() const;
    QString errorString() const;

private:
    Q_DISABLE_COPY(TDownloadSink)
    TFileWriter mFile;
    QString mPath;
    QCryptographicHash mHash {QCryptographicHash::Md5};
    QString mError;
};

#endif // THTTPWIRE_P_H
