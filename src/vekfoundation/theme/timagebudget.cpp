#include "timagebudget.h"

#include "terror.h"
#include "tfileio.h"
#include "tlogger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <limits>

namespace {

quint32 littleEndian(const QByteArray &iData, int iAt, int iBytes)
{
    quint32 value = 0;
    for (int i = iBytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(iData.at(iAt + i));
    return value;
}

quint32 bigEndian(const QByteArray &iData, int iAt)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(iData.at(iAt + i));
    return value;
}

QSize sizeOf(quint32 iWidth, quint32 iHeight)
{
    const quint32 most = std::numeric_limits<int>::max();
    return QSize(int(qMin(iWidth, most)), int(qMin(iHeight, most)));
}

// The logical screen of an animation, which the decoder allocates for every
// frame: Qt's reader reports the first frame's size instead. Empty for other
// data.
QSize canvasSize(const QByteArray &iHead)
{
    if ((iHead.startsWith("GIF87a") || iHead.startsWith("GIF89a")) && iHead.size() >= 10)
        return sizeOf(littleEndian(iHead, 6, 2), littleEndian(iHead, 8, 2));
    // An extended WebP (the only kind that animates) keeps its canvas, less
    // one, in 24 bits each.
    if (iHead.startsWith("RIFF") && iHead.mid(8, 8) == "WEBPVP8X" && iHead.size() >= 30)
        return sizeOf(littleEndian(iHead, 24, 3) + 1, littleEndian(iHead, 27, 3) + 1);
    if (iHead.startsWith("\x8aMNG\r\n\x1a\n") && iHead.mid(12, 4) == "MHDR" && iHead.size() >= 24)
        return sizeOf(bigEndian(iHead, 16), bigEndian(iHead, 20));
    return QSize();
}

// An icon file lists sizes of at most 256 pixels, and its reader reports
// those; an entry that is a PNG is decoded at the size of its own header.
QSize largestIconEntry(QIODevice *ioDevice)
{
    QSize largest;
    if (ioDevice->isSequential())
        return largest;
    const QByteArray head = ioDevice->peek(6);
    if (head.size() < 6)
        return largest;
    const int count = int(littleEndian(head, 4, 2));
    const QByteArray entries = ioDevice->peek(6 + 16 * count);
    const qint64 start = ioDevice->pos();
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= entries.size(); ++i) {
        const int at = 6 + 16 * i;
        const int width = quint8(entries.at(at));
        const int height = quint8(entries.at(at + 1));
        largest = largest.expandedTo(QSize(width ? width : 256, height ? height : 256));
        if (!ioDevice->seek(start + littleEndian(entries, at + 12, 4)))
            continue;
        const QByteArray png = ioDevice->read(24);
        if (png.size() == 24 && png.startsWith("\x89PNG\r\n\x1a\n") && png.mid(12, 4) == "IHDR")
            largest = largest.expandedTo(sizeOf(bigEndian(png, 16), bigEndian(png, 20)));
    }
    ioDevice->seek(start);
    return largest;
}

qint64 pixelsOf(const QSize &iSize) { return qint64(iSize.width()) * iSize.height(); }

void refuse(const QString &iText, TError *oErr)
{
    VEK_LOG(iText, "error", 0);
    if (oErr)
        oErr->setError(iText, QStringLiteral("Error"));
}

bool withinBudget(const QSize &iSize, const QString &iSource, TError *oErr)
{
    if (iSize.isEmpty()) {
        refuse(QStringLiteral("%1: the size of the image cannot be read; not decoded").arg(iSource), oErr);
        return false;
    }
    if (pixelsOf(iSize) > TImageBudget::MaxPixels) {
        refuse(QStringLiteral("%1 is %2 x %3 pixels, more than the %4 pixels an image may have; not decoded")
                       .arg(iSource)
                       .arg(iSize.width())
                       .arg(iSize.height())
                       .arg(TImageBudget::MaxPixels),
               oErr);
        return false;
    }
    return true;
}

enum class FileOpen { Opened, Absent, Refused };

// The name a reader given iFileName opens: the name itself, else the first
// one with a format's suffix added that exists, as QImageReader probes a
// name it cannot open. Empty when there is none.
QString existingImageName(const QString &iFileName)
{
    if (iFileName.isEmpty())
        return QString();
    if (QFileInfo::exists(iFileName))
        return iFileName;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats) {
        const QString candidate = iFileName + QLatin1Char('.') + QString::fromLatin1(format);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

// The first of iFileName's variants for denser screens ("name@2x.png" up to
// "@9x") that exists and is not a regular file or a link to one, else
// empty. An icon or a style sheet given the name opens the variant for the
// screen by its name.
QString irregularVariant(const QString &iFileName)
{
    if (iFileName.isEmpty() || iFileName.startsWith(QLatin1Char(':')))
        return QString();
    // Where Qt puts the "@Nx": before the suffix, before ".9" of a nine-patch.
    int dot = iFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = iFileName.size();
    else if (dot >= 2 && iFileName.at(dot - 1) == QLatin1Char('9') && iFileName.at(dot - 2) == QLatin1Char('.'))
        dot -= 2;
    for (int n = 2; n <= 9; ++n) {
        QString variant = iFileName;
        variant.insert(dot, QStringLiteral("@%1x").arg(n));
        const QFileInfo info(variant);
        if (info.exists() && !info.isFile())
            return variant;
    }
    return QString();
}

// Opens ioReader on the file iFileName names when it is a regular file, a
// link to one or a resource. A name that nothing has stays as quiet as a
// reader's failed open; anything else is refused with one error line. The
// type is taken from the opened descriptor, and the open does not wait for
// a pipe's writer.
FileOpen openImageFile(QFile *ioFile, QImageReader *ioReader, const QString &iFileName, TError *oErr)
{
    const QString name = existingImageName(iFileName);
    if (name.isEmpty())
        return FileOpen::Absent;
    TError failure;
    if (!TFileIo::openRegularFile(ioFile, name, &failure)) {
        refuse(QStringLiteral("%1; not decoded").arg(failure.text()), oErr);
        return FileOpen::Refused;
    }
    ioReader->setDevice(ioFile);
    // Opened by its descriptor, the file has no name the reader could take
    // the format from: a format that its content does not tell (TGA) is
    // found by the suffix, as a reader given the name finds it.
    if (!ioReader->canRead())
        ioReader->setFormat(QFileInfo(name).suffix().toLatin1());
    return FileOpen::Opened;
}

// What Qt would open for an url() of a style sheet naming iPath when that
// is neither a resource nor a regular file or a link to one: empty when it
// opens nothing (no file has the name) or only such a file. A name that
// nothing has is read, as a reader reads it, with a format's suffix added;
// a denser screen reads a variant of the name.
QString sheetRefusal(const QString &iPath)
{
    if (iPath.isEmpty() || iPath.startsWith(QLatin1Char(':'))
        || iPath.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive))
        return QString();
    const QString name = existingImageName(iPath);
    if (!name.isEmpty() && !QFileInfo(name).isFile())
        return name;
    return irregularVariant(iPath);
}

bool isHexDigit(QChar iChar)
{
    const char c = iChar.toLatin1();
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The sheet as Qt's style-sheet scanner sees it: up to six hex digits after
// a backslash stand for one character. oFrom gets, for each character and
// for the end, the position in iSheet it starts at.
QString decodeHexEscapes(const QString &iSheet, QVector<int> *oFrom)
{
    QString out;
    out.reserve(iSheet.size());
    oFrom->clear();
    oFrom->reserve(iSheet.size() + 1);
    int i = 0;
    while (i < iSheet.size()) {
        if (iSheet.at(i) != QLatin1Char('\\')) {
            out.append(iSheet.at(i));
            oFrom->append(i++);
            continue;
        }
        int digits = 0;
        while (i + 1 + digits < iSheet.size() && digits < 7 && isHexDigit(iSheet.at(i + 1 + digits)))
            ++digits;
        digits = qMin(digits, 6);
        bool ok = false;
        const ushort code = digits ? iSheet.midRef(i + 1, digits).toUShort(&ok, 16) : 0;
        if (ok) {
            out.append(QChar(code));
            oFrom->append(i);
            i += 1 + digits;
        } else {
            // The backslash stays, and the next character is read as ever.
            out.append(iSheet.at(i));
            oFrom->append(i++);
        }
    }
    oFrom->append(iSheet.size());
    return out;
}

bool isNameChar(QChar iChar)
{
    return iChar.isLetterOrNumber() || iChar == QLatin1Char('-') || iChar == QLatin1Char('_');
}

// The url() at iAt of a decoded sheet: oPath gets the name as Qt reads it
// (quotes gone, a backslash taking the next character as it is) and the
// result is the position after the closing parenthesis, or -1 when none
// closes it.
int readUrl(const QString &iText, int iAt, QString *oPath)
{
    int i = iAt + 4;
    QChar quote;
    // Qt skips blanks and comments before the name, not within or after it.
    for (;;) {
        while (i < iText.size() && iText.at(i).isSpace())
            ++i;
        if (!iText.midRef(i, 2).startsWith(QLatin1String("/*")))
            break;
        const int close = iText.indexOf(QLatin1String("*/"), i + 2);
        if (close < 0)
            return -1;
        i = close + 2;
    }
    if (i < iText.size() && (iText.at(i) == QLatin1Char('"') || iText.at(i) == QLatin1Char('\'')))
        quote = iText.at(i++);
    QString path;
    for (; i < iText.size(); ++i) {
        const QChar c = iText.at(i);
        if (c == QLatin1Char('\\') && i + 1 < iText.size()) {
            path.append(iText.at(++i));
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (quote.isNull() && c == QLatin1Char(')')) {
            *oPath = path.trimmed();
            return i + 1;
        } else {
            path.append(c);
        }
    }
    return -1;
}

// The sheet text with every refused url() emptied, each with an error line
// when iLog; oRefused counts them. iBase, when not empty, is the folder a
// relative name is read against (an application sheet from a file); with
// iWriteOutRelative every other relative name is then written out in full,
// for a text that no longer comes from that file.
QString vetUrls(const QString &iSheet, const QString &iBase, const QString &iWhere, bool iLog, bool iWriteOutRelative,
                int *oRefused)
{
    bool changed = false;
    *oRefused = 0;
    QVector<int> from;
    const QString text = decodeHexEscapes(iSheet, &from);
    QString out;
    int copied = 0; // position in iSheet up to which out holds the sheet
    int at = 0;
    while ((at = text.indexOf(QLatin1String("url("), at, Qt::CaseInsensitive)) >= 0) {
        if (at > 0 && isNameChar(text.at(at - 1))) {
            at += 4;
            continue;
        }
        QString path;
        const int end = readUrl(text, at, &path);
        if (end < 0)
            break;
        const bool relative = !iBase.isEmpty() && !path.isEmpty() && !path.startsWith(QLatin1Char(':'))
                              && QFileInfo(path).isRelative();
        const QString resolved = relative ? QDir(iBase).filePath(path) : path;
        QString replacement;
        const QString refused = sheetRefusal(resolved);
        if (!refused.isEmpty()) {
            if (iLog)
                refuse(QStringLiteral("%1: the image %2 is not a regular file; it is not shown").arg(iWhere, refused),
                       nullptr);
            ++*oRefused;
            replacement = QStringLiteral("url()");
        } else if (relative && iWriteOutRelative) {
            QString quoted = resolved;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            replacement = QStringLiteral("url(\"%1\")").arg(quoted);
        }
        if (!replacement.isNull()) {
            out.append(iSheet.midRef(copied, from.at(at) - copied));
            out.append(replacement);
            copied = from.at(end);
            changed = true;
        }
        at = end;
    }
    if (!changed)
        return iSheet;
    out.append(iSheet.midRef(copied));
    return out;
}

} // namespace

QSize TImageBudget::decodedSize(QImageReader &ioReader)
{
    if (!ioReader.canRead())
        return QSize();
    // The header is looked at before the reader takes the size: some readers
    // leave the device elsewhere.
    QSize wider;
    if (QIODevice *device = ioReader.device()) {
        wider = canvasSize(device->peek(32));
        const QByteArray format = ioReader.format();
        if (format == "ico" || format == "cur")
            wider = wider.expandedTo(largestIconEntry(device));
    }
    const QSize size = ioReader.size();
    return size.isValid() && wider.isValid() ? size.expandedTo(wider) : size;
}

bool TImageBudget::fits(QImageReader &ioReader, const QString &iSource, TError *oErr)
{
    // Data that is no image stays as quiet as its failed decoding would be.
    if (!ioReader.canRead())
        return false;
    return withinBudget(decodedSize(ioReader), iSource, oErr);
}

QImage TImageBudget::read(QImageReader &ioReader, const QString &iSource, TError *oErr)
{
    return fits(ioReader, iSource, oErr) ? ioReader.read() : QImage();
}

QImage TImageBudget::readInDocument(QImageReader &ioReader, const QString &iSource, qint64 iUsed, TError *oErr)
{
    if (!ioReader.canRead())
        return QImage();
    const QSize size = decodedSize(ioReader);
    if (!withinBudget(size, iSource, oErr) || !fitsDocument(size, iUsed, iSource, oErr))
        return QImage();
    return ioReader.read();
}

bool TImageBudget::fitsDocument(const QSize &iSize, qint64 iUsed, const QString &iSource, TError *oErr)
{
    if (iUsed + pixelsOf(iSize) <= MaxDocumentPixels)
        return true;
    refuse(QStringLiteral("%1 is %2 x %3 pixels, more than the %4 pixels left of the %5 pixels the images of one "
                          "document may have together; not decoded")
                   .arg(iSource)
                   .arg(iSize.width())
                   .arg(iSize.height())
                   .arg(qMax<qint64>(0, MaxDocumentPixels - iUsed))
                   .arg(MaxDocumentPixels),
           oErr);
    return false;
}

QImage TImageBudget::readFile(const QString &iFileName, TError *oErr)
{
    QFile file;
    QImageReader reader;
    if (openImageFile(&file, &reader, iFileName, oErr) != FileOpen::Opened)
        return QImage();
    return read(reader, iFileName, oErr);
}

QImage TImageBudget::readFileInDocument(const QString &iFileName, qint64 iUsed, TError *oErr)
{
    QFile file;
    QImageReader reader;
    if (openImageFile(&file, &reader, iFileName, oErr) != FileOpen::Opened)
        return QImage();
    return readInDocument(reader, iFileName, iUsed, oErr);
}

QImage TImageBudget::readData(const QByteArray &iData, const QString &iSource, TError *oErr)
{
    QByteArray data = iData;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, iSource, oErr);
}

bool TImageBudget::fitsFile(const QString &iFileName, TError *oErr)
{
    QFile file;
    QImageReader reader;
    if (openImageFile(&file, &reader, iFileName, oErr) != FileOpen::Opened)
        return false;
    return fits(reader, iFileName, oErr);
}

QIcon TImageBudget::iconFile(const QString &iFileName, TError *oErr)
{
    // QIcon picks its engine by the suffix, or by the content's type when
    // there is none. The vector engine draws at the size asked for, so
    // nothing is decoded here; every other file is decoded at once, all of
    // its frames or entries.
    // Whatever the engine, it opens the file by name: only a regular one.
    QFile file;
    QImageReader reader;
    const FileOpen opened = openImageFile(&file, &reader, iFileName, oErr);
    if (opened == FileOpen::Refused)
        return QIcon();
    const QString variant = irregularVariant(iFileName);
    if (!variant.isEmpty()) {
        refuse(QStringLiteral("read file %1 refused: it is not a regular file; not decoded").arg(variant), oErr);
        return QIcon();
    }
    const QFileInfo info(iFileName);
    QString suffix = info.suffix();
    if (suffix.isEmpty() && info.isFile())
        suffix = QMimeDatabase().mimeTypeForFile(info).preferredSuffix();
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("svgz"), Qt::CaseInsensitive) == 0)
        return QIcon(iFileName);

    if (opened == FileOpen::Absent || !reader.canRead())
        return QIcon(iFileName);
    const QSize size = decodedSize(reader);
    if (!withinBudget(size, iFileName, oErr))
        return QIcon();
    const int count = qMax(1, reader.imageCount());
    if (count > 1 && pixelsOf(size) * count > MaxPixels) {
        refuse(QStringLiteral("%1 holds %2 images of up to %3 x %4 pixels, more than the %5 pixels an icon may "
                              "decode at once; not decoded")
                       .arg(iFileName)
                       .arg(count)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(MaxPixels),
               oErr);
        return QIcon();
    }
    return QIcon(iFileName);
}

QString TImageBudget::vetStyleSheet(const QString &iSheet, const QString &iWhere)
{
    // An escape may spell the function's name too.
    if (!iSheet.contains(QLatin1String("url"), Qt::CaseInsensitive) && !iSheet.contains(QLatin1Char('\\'))
        && !iSheet.startsWith(QLatin1String("file:///")))
        return iSheet;
    int refused = 0;
    if (!iSheet.startsWith(QLatin1String("file:///")))
        return vetUrls(iSheet, QString(), iWhere, true, false, &refused);
    // Qt reads an application sheet so named from the file, and its relative
    // names against the file's folder.
    const QString path = iSheet.mid(8);
    if (!QFileInfo::exists(path))
        return iSheet;
    TError failure;
    const QString text = TFileIo::readBoundedFileString(path, qint64(16) << 20, QStringLiteral("UTF-8"), &failure);
    if (text.isNull()) {
        refuse(QStringLiteral("%1: %2; the style sheet is not applied").arg(iWhere, failure.text()), nullptr);
        return QString();
    }
    const QString folder = QFileInfo(path).absolutePath();
    vetUrls(text, folder, iWhere, true, false, &refused);
    if (refused == 0)
        return iSheet;
    return vetUrls(text, folder, iWhere, false, true, &refused);
}

QString TImageBudget::dataUrlSource(const QString &iUrl)
{
    const int shown = 48;
    return QStringLiteral("data: URL \"%1%2\"")
            .arg(iUrl.left(shown), iUrl.size() > shown ? QStringLiteral("...") : QString());
}
