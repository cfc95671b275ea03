#ifndef TTEXTIMAGES_P_H
#define TTEXTIMAGES_P_H

#include "vekpane_export.h"

#include <QUrl>
#include <QVariant>

class QEvent;
class QLabel;
class QObject;
class QTextDocument;

/*
 * The images of rich text. A document left to itself decodes an <img> from a
 * file or a data: URL at whatever size its header claims; the framework's
 * rich-text widgets hand their images to this loader instead, which decodes
 * them through the image budget.
 */
namespace TTextImages {

// The image a document shows for iName: iFound when it is an image already,
// else decoded from iFound's bytes (what a text browser found), from the
// data: URL or from the file the name stands for. Anything that cannot be
// shown, refused ones included, gives Qt's broken-image placeholder and never
// an empty result: the document would then decode the file itself.
// The images of ioDocument (when given) stay together within
// TImageBudget::MaxDocumentPixels; one beyond that is refused like one above
// the budget. *oRefused, when given, tells whether the image was refused (and
// an error line written). iPath, when given, is the file that iName stands
// for (a text browser finds it along its own search paths).
QVariant image(QTextDocument *ioDocument, const QUrl &iName, const QVariant &iFound = QVariant(),
               bool *oRefused = nullptr, const QString &iPath = QString());

// A label's document (QLabel, every label made from it, Qt's tool tips)
// loads its images itself and has no loader to hand them to. Called with
// every object and event an application-wide event filter sees, this finds
// each such document as it is made and, each time its text changes, puts
// the images in it through image() before the label lays the text out.
// Every image the document reads while it parses the text (backgrounds)
// goes through image() as well.
VEKPANE_EXPORT void watchLabels(QObject *iWatched, QEvent *iEvent);

// What watchLabels() does for every label of a process, for one label of the
// framework's own, in any host: made before its first text is set.
VEKPANE_EXPORT void watchLabel(QLabel *ioLabel);

} // namespace TTextImages

#endif // TTEXTIMAGES_P_H
