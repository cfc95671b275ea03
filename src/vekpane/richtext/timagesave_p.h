#ifndef TIMAGESAVE_P_H
#define TIMAGESAVE_P_H

#include <QString>

class QImage;

namespace TImageSave {

/*!
 * Saves iImage over iFilePath in the format its suffix names, at the default
 * quality. The image is encoded in memory first and the file replaced only
 * by a complete copy on disk: a failure leaves the old file as it was and
 * puts the cause in oError.
 */
bool toFile(const QImage &iImage, const QString &iFilePath, QString *oError = nullptr);

} // namespace TImageSave

#endif // TIMAGESAVE_P_H
