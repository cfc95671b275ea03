#include "tfilewriter.h"
#include "timagesave_p.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

bool TImageSave::toFile(const QImage &iImage, const QString &iFilePath, QString *oError)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format a save to the path would take from its name.
    QImageWriter writer(&buffer, QFileInfo(iFilePath).suffix().toLower().toLatin1());
    if (!writer.write(iImage)) {
        if (oError)
            *oError = writer.errorString();
        return false;
    }
    return TFileWriter::replace(iFilePath, bytes, oError);
}
