#include "ttextimages_p.h"

#include "terror.h"
#include "timagebudget.h"

#include <QBuffer>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <memory>

namespace {

// The pixels the images of one document have taken since it was last empty,
// each name counted once: a new text, which passes through an empty
// document, starts again from nothing.
class DocumentImages : public QObject
{
public:
    qint64 used = 0;
    QHash<QString, qint64> counted;
};

const char documentImagesName[] = "_vek_document_images";

DocumentImages *documentImages(QTextDocument *ioDocument)
{
    if (!ioDocument)
        return nullptr;
    if (QObject *found = ioDocument->findChild<QObject *>(QLatin1String(documentImagesName), Qt::FindDirectChildrenOnly))
        return static_cast<DocumentImages *>(found);
    auto *images = new DocumentImages;
    images->setObjectName(QLatin1String(documentImagesName));
    images->setParent(ioDocument);
    QObject::connect(ioDocument, &QTextDocument::contentsChange, images, [ioDocument, images] {
        if (ioDocument->isEmpty()) {
            images->used = 0;
            images->counted.clear();
        }
    });
    return images;
}

QImage readBytes(const QByteArray &iBytes, const QString &iSource, qint64 iUsed, TError *oErr)
{
    QByteArray data = iBytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return TImageBudget::readInDocument(reader, iSource, iUsed, oErr);
}

QImage readPath(const QString &iPath, qint64 iUsed, TError *oErr)
{
    return TImageBudget::readFileInDocument(iPath, iUsed, oErr);
}

// Pixmaps belong to the GUI thread; a document laid out elsewhere takes
// images, as Qt's own loading does.
bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QVariant shown(const QImage &iImage)
{
    QImage image = iImage;
    if (image.isNull()) {
        image = QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (image.isNull()) {
            image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
    }
    if (onGuiThread())
        return QPixmap::fromImage(image);
    return image;
}

// The bytes of a data: URL, read the lenient way Qt reads them (a "?" or "#"
// in the payload belongs to it).
QByteArray dataUrlPayload(const QUrl &iUrl)
{
    const QByteArray data
            = QByteArray::fromPercentEncoding(iUrl.url(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1());
    const int comma = data.indexOf(',');
    if (comma < 0)
        return QByteArray();
    const QByteArray payload = data.mid(comma + 1);
    if (data.left(comma).trimmed().toLower().endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

// The file a name stands for, resolved as a document resolves it: a "qrc"
// URL is a resource, a name without a scheme a path.
QString localPath(const QUrl &iName)
{
    if (iName.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
        return QLatin1Char(':') + iName.path();
    if (iName.isLocalFile())
        return iName.toLocalFile();
    if (iName.scheme().isEmpty())
        return iName.path();
    return QString();
}

// The name Qt's image handler asks a document for, for an image's name.
QUrl resourceName(QString iImageName)
{
    if (iImageName.startsWith(QLatin1String(":/")))
        iImageName.prepend(QLatin1String("qrc"));
    return QUrl(iImageName);
}

// Every image of the document, handed to the document as its resource: the
// label then lays out and paints these and loads nothing itself. ioProvided
// holds the names handed over since the document was last empty, so that
// laying out and restyling the same text read no image again; a new text
// passes through an empty document, and so does the one call (clear()) that
// drops the resources.
void provideImages(QTextDocument *ioDocument, QSet<QString> &ioProvided)
{
    if (ioDocument->isEmpty()) {
        // A new text drops what the old one showed (the document would keep
        // every image it was ever handed): what it names is handed over
        // again before it is laid out.
        for (const QString &name : qAsConst(ioProvided))
            ioDocument->addResource(QTextDocument::ImageResource, resourceName(name), QVariant());
        ioProvided.clear();
        return;
    }
    for (QTextBlock block = ioDocument->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (ioProvided.contains(name))
                continue;
            ioProvided.insert(name);
            const QUrl url = resourceName(name);
            ioDocument->addResource(QTextDocument::ImageResource, url, TTextImages::image(ioDocument, url));
        }
    }
}

// What a label's document asks its parent for each resource it has not been
// handed: the images it reads as it parses the text, the background of a
// table or cell and a CSS background image, before any slot could hand them
// over. The label's own text control answers nothing, and the document would
// then decode the file or data: URL itself.
class LabelImageLoader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QVariant loadResource(int iType, const QUrl &iName)
    {
        if (iType != QTextDocument::ImageResource)
            return QVariant();
        return TTextImages::image(findChild<QTextDocument *>(QString(), Qt::FindDirectChildrenOnly), iName);
    }
};

// Follows one label down to its document: the label makes its text control,
// the control its document, as the first rich text is set, and again after
// a plain text let them go.
class LabelFollower : public QObject
{
public:
    explicit LabelFollower(QLabel *iLabel)
        : QObject(iLabel)
        , mLabel(iLabel)
    {}

    bool eventFilter(QObject *iWatched, QEvent *iEvent) override
    {
        if (iEvent->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(iEvent)->child();
            if (child != this && (iWatched == mLabel || iWatched->parent() == mLabel) && !child->isWidgetType())
                child->installEventFilter(this);
            TTextImages::watchLabels(iWatched, iEvent);
        }
        return false;
    }

private:
    QLabel *mLabel;
};

} // namespace

QVariant TTextImages::image(QTextDocument *ioDocument, const QUrl &iName, const QVariant &iFound, bool *oRefused,
                            const QString &iPath)
{
    DocumentImages *images = documentImages(ioDocument);
    const QString key = iName.toString();
    const bool isData = iName.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
    // The same name asked for again replaces what it took.
    const qint64 used = images ? images->used - images->counted.value(key) : 0;
    TError refusal;
    QImage decoded;
    QVariant image;
    QSize size;
    const int type = iFound.userType();
    if (type == QMetaType::QImage || type == QMetaType::QPixmap) {
        // Decoded already by whoever found it: it still counts.
        size = type == QMetaType::QImage ? iFound.value<QImage>().size() : iFound.value<QPixmap>().size();
        if (TImageBudget::fitsDocument(size, used, key, &refusal))
            image = iFound;
        else
            size = QSize();
    } else if (type == QMetaType::QByteArray) {
        decoded = readBytes(iFound.toByteArray(), isData ? TImageBudget::dataUrlSource(key) : key, used, &refusal);
    } else if (isData) {
        decoded = readBytes(dataUrlPayload(iName), TImageBudget::dataUrlSource(key), used, &refusal);
    } else {
        const QString path = iPath.isEmpty() ? localPath(iName) : iPath;
        if (!path.isEmpty())
            decoded = readPath(path, used, &refusal);
    }
    if (!image.isValid()) {
        image = shown(decoded);
        size = decoded.size();
    }
    if (images && !size.isEmpty()) {
        const qint64 pixels = qint64(size.width()) * size.height();
        images->used = used + pixels;
        images->counted.insert(key, pixels);
    }
    if (oRefused)
        *oRefused = refusal.isValid();
    return image;
}

void TTextImages::watchLabels(QObject *iWatched, QEvent *iEvent)
{
    // The label's text control makes its document, and the document its
    // first children (root frame, layout), before any text is set.
    if (iEvent->type() != QEvent::ChildAdded)
        return;
    auto *document = qobject_cast<QTextDocument *>(iWatched);
    if (!document || !document->parent() || !qobject_cast<QLabel *>(document->parent()->parent()))
        return;
    static const char kWatched[] = "_vek_label_images";
    if (document->property(kWatched).toBool())
        return;
    document->setProperty(kWatched, true);
    // The document asks its parent for what it reads while it parses.
    QObject *control = document->parent();
    document->setParent(new LabelImageLoader(control));
    // contentsChange comes before the document lays the new text out
    // (contentsChanged only after): the images are in place by then.
    auto provided = std::make_shared<QSet<QString>>();
    QObject::connect(document, &QTextDocument::contentsChange, document,
                     [document, provided] { provideImages(document, *provided); });
}

void TTextImages::watchLabel(QLabel *ioLabel)
{
    ioLabel->installEventFilter(new LabelFollower(ioLabel));
}

#include "ttextimages.moc"
