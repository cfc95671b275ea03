// The image budget: the size read from the header (an animation's logical
// screen, an icon file's embedded PNG), refusal before decoding with one
// error line naming the source, and the icons of the resource finder.
#include "terror.h"
#include "timagebudget.h"
#include "tresource.h"
#include "vekimagebombs.h"
#include "veklogcapture.h"
#include "vekpipewatchdog.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Encodes a 64 x 48 image, 3,072 pixels, as PNG in memory: the fixture, far under the budget, that
// the rows expecting acceptance read.
QByteArray smallPng()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Builds an SVG whose width and height attributes claim iSize while it draws only a 10 x 10
// square, so the document stays a few hundred bytes whatever size it claims.
QByteArray svg(const QSize &iSize)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                          "<rect width='10' height='10' fill='#336699'/></svg>")
            .arg(iSize.width())
            .arg(iSize.height())
            .toUtf8();
}

// Spells a size the way the expected error lines do, e.g. QSize(8200, 8200) gives "8200 x 8200
// pixels"; the refusal checks search the logged lines for this text.
QString sizeText(const QSize &iSize) { return QStringLiteral("%1 x %2 pixels").arg(iSize.width()).arg(iSize.height()); }

} // namespace

class tst_TImageBudget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decodedSize_data();
    void decodedSize();
    void budgetBoundary();
    void refusedBeforeDecoding_data();
    void refusedBeforeDecoding();
    void iconFile_data();
    void iconFile();
    void resourceIcons_data();
    void resourceIcons();
    void onlyRegularFilesRead_data();
    void onlyRegularFilesRead();
    void styleSheetUrls_data();
    void styleSheetUrls();
    void denserScreenVariants_data();
    void denserScreenVariants();

private:
    // Writes iData to iName inside the shared folder, truncating any file an earlier row left
    // there, and returns the full path, or an empty string when opening or writing fails so the
    // caller's check on the path stops the row.
    QString write(const QString &iName, const QByteArray &iData);

    // One folder for the whole run: every test function and row writes here, so a file left by one
    // stays visible to later ones unless overwritten or removed.
    QTemporaryDir mDir;
};

QString tst_TImageBudget::write(const QString &iName, const QByteArray &iData)
{
    const QString path = mDir.filePath(iName);
    QFile file(path);
    // QFile::write returns the count written, so a short write fails the same way as an open that
    // failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(iData) != iData.size())
        return QString();
    return path;
}

void tst_TImageBudget::initTestCase()
{
    // All fixtures of the later tests are written into this folder.
    QVERIFY(mDir.isValid());
    // Names without a dot are looked up in the icon folders.
    QVERIFY(!mDir.path().contains(QLatin1Char('.')));
}

void tst_TImageBudget::decodedSize_data()
{
    // Each row pairs image bytes with the size decodedSize must report; an invalid QSize means no
    // format was recognised.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");
    QTest::newRow("gif: its logical screen, not its 1 x 1 frame")
            << VekImageBombs::gif(QSize(16000, 16000)) << QSize(16000, 16000);
    QTest::newRow("jpeg") << VekImageBombs::jpeg(QSize(65000, 65000)) << QSize(65000, 65000);
    QTest::newRow("png") << VekImageBombs::png(QSize(8200, 8200)) << QSize(8200, 8200);
    QTest::newRow("icon file: its PNG entry, not the listed 16 x 16")
            << VekImageBombs::icoHolding(VekImageBombs::png(QSize(8200, 8200))) << QSize(8200, 8200);
    QTest::newRow("small png") << smallPng() << QSize(64, 48);
    // No reader handles this text, so decodedSize returns the default, invalid QSize.
    QTest::newRow("no image") << QByteArray("plain text, no image") << QSize();
}

void tst_TImageBudget::decodedSize()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    QCOMPARE(TImageBudget::decodedSize(reader), size);
    // Reading the size leaves the reader at the start of the image.
    if (size == QSize(64, 48))
        QCOMPARE(reader.read().size(), size);
}

void tst_TImageBudget::budgetBoundary()
{
    // A GIF's screen is what its decoder allocates: exactly the budget fits,
    // one row more does not. Only the header is read.
    QCOMPARE(qint64(8192) * 8192, TImageBudget::MaxPixels);
    // The capture spans both calls: the fitting image must log nothing, the refused one exactly
    // one error line.
    VekLogCapture log;
    QByteArray atBudget = VekImageBombs::gif(QSize(8192, 8192));
    QBuffer fitting(&atBudget);
    fitting.open(QIODevice::ReadOnly);
    QImageReader fittingReader(&fitting);
    QVERIFY(TImageBudget::fits(fittingReader, QStringLiteral("at budget")));
    QVERIFY(log.texts().isEmpty());

    QByteArray overBudget = VekImageBombs::gif(QSize(8192, 8193));
    QBuffer over(&overBudget);
    over.open(QIODevice::ReadOnly);
    QImageReader overReader(&over);
    TError error;
    // Passing an error object does not silence the log: the refusal is logged once and stored in
    // error with the same text.
    QVERIFY(!TImageBudget::fits(overReader, QStringLiteral("one row over"), &error));
    QCOMPARE(log.texts(QStringLiteral("error")).size(), 1);
    QVERIFY(error.isValid());
    QCOMPARE(error.text(), log.texts().value(0));
}

void tst_TImageBudget::refusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("claimed"); // invalid: the image fits
    // Each over the budget: 16000 x 16000 = 256,000,000; 65000 x 65000 = 4,225,000,000, past the
    // range of a signed 32-bit int; 8200 x 8200 = 67,240,000, which is 131,136 above 67,108,864.
    QTest::newRow("35-byte gif") << VekImageBombs::gif(QSize(16000, 16000)) << QSize(16000, 16000);
    QTest::newRow("jpeg") << VekImageBombs::jpeg(QSize(65000, 65000)) << QSize(65000, 65000);
    QTest::newRow("png") << VekImageBombs::png(QSize(8200, 8200)) << QSize(8200, 8200);
    QTest::newRow("icon file holding a png")
            << VekImageBombs::icoHolding(VekImageBombs::png(QSize(8200, 8200))) << QSize(8200, 8200);
    // An invalid claimed size sends the row to the accepting branch of the test.
    QTest::newRow("small png") << smallPng() << QSize();
    QTest::newRow("small gif") << VekImageBombs::gif(QSize(100, 50)) << QSize();
}

void tst_TImageBudget::refusedBeforeDecoding()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, claimed);
    // Keeps the point of the rows: a file of under 2 MiB whose header claims tens of megapixels or
    // more.
    QVERIFY2(data.size() < 2 * 1024 * 1024, "the fixture is a small file");
    // Named without a suffix, so readFile has to recognise the format from the bytes.
    const QString path = write(QStringLiteral("image"), data);
    QVERIFY(!path.isEmpty());
    const QString source = QStringLiteral("bytes of the test");

    VekLogCapture log;
    TError fileError;
    // The file is read before the data, so its refusal is the first logged line and the data's the
    // second.
    const QImage fromFile = TImageBudget::readFile(path, &fileError);
    TError dataError;
    const QImage fromData = TImageBudget::readData(data, source, &dataError);

    const QStringList lines = log.texts(QStringLiteral("error"));
    if (!claimed.isValid()) {
        QVERIFY(!fromFile.isNull());
        // Both ways of reading the same bytes must give the same size.
        QCOMPARE(fromData.size(), fromFile.size());
        QVERIFY(lines.isEmpty());
        QVERIFY(!fileError.isValid());
        return;
    }
    // Refused like data that is no image, with one line for each source.
    QVERIFY(fromFile.isNull());
    QVERIFY(fromData.isNull());
    QCOMPARE(lines.size(), 2);
    // The file's line names its path and the data's line names the source text given to readData,
    // each with the claimed size.
    QVERIFY2(lines.at(0).contains(path) && lines.at(0).contains(sizeText(claimed)), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(source) && lines.at(1).contains(sizeText(claimed)), qPrintable(lines.at(1)));
    QCOMPARE(fileError.text(), lines.at(0));
    QCOMPARE(dataError.text(), lines.at(1));
}

void tst_TImageBudget::iconFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("refused");
    // Every over-budget fixture of the earlier tables must also be refused when loaded as an icon,
    // with one line naming the file.
    QTest::newRow("gif") << "bomb.gif" << VekImageBombs::gif(QSize(16000, 16000)) << true;
    QTest::newRow("jpeg") << "bomb.jpg" << VekImageBombs::jpeg(QSize(65000, 65000)) << true;
    QTest::newRow("png") << "bomb.png" << VekImageBombs::png(QSize(8200, 8200)) << true;
    QTest::newRow("icon file holding a png")
            << "bomb.ico" << VekImageBombs::icoHolding(VekImageBombs::png(QSize(8200, 8200))) << true;
    // Each frame fits, but QIcon decodes all five at once.
    QTest::newRow("gif of frames that fit one by one")
            << "frames.gif" << VekImageBombs::gif(QSize(4096, 4096), 5) << true;
    QTest::newRow("small png") << "small.png" << smallPng() << false;
    // Five frames of 32 x 32 total 5,120 pixels: many frames alone are no reason to refuse.
    QTest::newRow("small gif of frames") << "frames-small.gif" << VekImageBombs::gif(QSize(32, 32), 5) << false;
    // Drawn at the size asked for: nothing to refuse.
    QTest::newRow("svg claiming a huge page") << "page.svg" << svg(QSize(20000, 20000)) << false;
    // An empty name stands for a file never written: no error line, and the icon draws nothing.
    QTest::newRow("no such file") << QString() << QByteArray() << false;
}

void tst_TImageBudget::iconFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, refused);
    const QString path = name.isEmpty() ? mDir.filePath(QStringLiteral("missing.png")) : write(name, data);
    QVERIFY(!path.isEmpty());
    VekLogCapture log;
    const QIcon icon = TImageBudget::iconFile(path);
    const QStringList lines = log.texts(QStringLiteral("error"));
    if (refused) {
        QVERIFY(icon.isNull());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).contains(path), qPrintable(lines.at(0)));
    } else {
        QVERIFY(lines.isEmpty());
        // A readable file gives a 16 x 16 pixmap; only the missing file gives a null one.
        QCOMPARE(icon.pixmap(16, 16).isNull(), name.isEmpty());
    }
}

void tst_TImageBudget::resourceIcons_data()
{
    QTest::addColumn<QString>("name"); // what TResource is asked for; %1 is the folder
    QTest::addColumn<QString>("file"); // the file named in the error line; empty: not refused
    // Names without a dot are resolved in the prepended folder, where the fixtures are written
    // without a suffix or as SVG; the error line names the file found, e.g. "huge" is found as
    // huge.svg.
    QTest::newRow("icon: gif") << "bombgif"
                               << "bombgif";
    QTest::newRow("icon: jpeg") << "bombjpeg"
                                << "bombjpeg";
    QTest::newRow("icon: png") << "bombpng"
                               << "bombpng";
    // Unlike TImageBudget::iconFile, the resource finder refuses this SVG: it is drawn at the
    // 20000 x 20000 the document claims.
    QTest::newRow("icon: svg drawn at the size it claims") << "huge"
                                                           << "huge.svg";
    QTest::newRow("icon: small") << "small" << QString();
    QTest::newRow("icon: small svg") << "vector" << QString();
    // The part after the dot is a colour, so lookup still lands on the file bombgif.
    QTest::newRow("icon with a colour: gif") << "bombgif.#FF0000"
                                             << "bombgif";
    // %1 becomes the folder, so the icon is asked for by full path with its suffix kept.
    QTest::newRow("icon by path with a suffix: gif") << "%1/bomb.gif"
                                                     << "bomb.gif";
    QTest::newRow("icon by path with a suffix: small") << "%1/small.png" << QString();
}

void tst_TImageBudget::resourceIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // All fixtures are rewritten for every row; write truncates, so the content always matches
    // this list.
    for (const auto &entry :
         {qMakePair(QStringLiteral("bombgif"), VekImageBombs::gif(QSize(16000, 16000))),
          qMakePair(QStringLiteral("bombjpeg"), VekImageBombs::jpeg(QSize(65000, 65000))),
          qMakePair(QStringLiteral("bombpng"), VekImageBombs::png(QSize(8200, 8200))),
          qMakePair(QStringLiteral("bomb.gif"), VekImageBombs::gif(QSize(16000, 16000))),
          qMakePair(QStringLiteral("huge.svg"), svg(QSize(20000, 20000))),
          qMakePair(QStringLiteral("vector.svg"), svg(QSize(24, 24))), qMakePair(QStringLiteral("small"), smallPng()),
          qMakePair(QStringLiteral("small.png"), smallPng())})
        QVERIFY(!write(entry.first, entry.second).isEmpty());
    TResource *resource = TResource::instance();
    // Puts the fixture folder into the search path of the shared TResource instance for this row
    // only.
    resource->prependIconPath(mDir.path());

    VekLogCapture log;
    // For the by-path rows %1 becomes the temporary folder, e.g. "%1/bomb.gif" becomes that
    // folder's bomb.gif; other names pass unchanged.
    const QString asked = QString(name).replace(QLatin1String("%1"), mDir.path());
    // Asked for again at every paint: a refusal is named once.
    QIcon icon;
    for (int paint = 0; paint < 3; ++paint)
        icon = resource->icon(asked, QStringLiteral("button"), QStringLiteral("body"));
    const QStringList lines = log.texts(QStringLiteral("error"));
    // Removed before the checks, because a failing QVERIFY returns at once and would otherwise
    // leave the folder in the singleton's search path for later rows.
    resource->removeIconPath(mDir.path());
    if (file.isEmpty()) {
        QVERIFY(lines.isEmpty());
        QVERIFY(!icon.pixmap(16, 16).isNull());
        return;
    }
    QVERIFY(icon.isNull());
    QCOMPARE(lines.size(), 1);
    // The line names the resolved file in the folder, not the name that was asked.
    QVERIFY2(lines.at(0).contains(mDir.filePath(file)), qPrintable(lines.at(0)));
}

void tst_TImageBudget::onlyRegularFilesRead_data()
{
    // What a name stands for; whether each reading by name refuses it. A
    // pipe without writer would hold the open for ever.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("pipe") << "pipe" << "pipe.png" << true;
    QTest::newRow("pipe named as vector image") << "pipe" << "pipe.svg" << true;
    // "probed" has no dot, so the pipe sits at probed.png and is found only by adding a suffix.
    QTest::newRow("pipe found by an added suffix") << "pipe" << "probed" << true;
    // A folder named like an image is refused like the pipe.
    QTest::newRow("folder") << "folder" << "folder.png" << true;
    // A symbolic link to a regular PNG is followed and read.
    QTest::newRow("link to an image") << "link" << "link.png" << false;
    QTest::newRow("image found by an added suffix") << "image" << "plain" << false;
}

void tst_TImageBudget::onlyRegularFilesRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // A name without a suffix is read as the reader reads it: the first
    // name with an image format's suffix added that exists.
    const QString onDisk = mDir.filePath(name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png"));
    // Set only for the pipe rows; rescued() being true means the pipe was opened for reading, as
    // the failure message below says.
    std::unique_ptr<VekTest::PipeWatchdog> pipe;
    if (kind == QLatin1String("pipe")) {
        pipe.reset(new VekTest::PipeWatchdog(onDisk));
        QVERIFY(pipe->isValid());
    } else if (kind == QLatin1String("folder")) {
        // mkdir takes the name, e.g. folder.png, relative to the temporary folder.
        QVERIFY(QDir(mDir.path()).mkdir(name));
    } else if (kind == QLatin1String("link")) {
        // QFile::link makes onDisk a symbolic link to the freshly written target.png.
        QVERIFY(QFile::link(write(QStringLiteral("target.png"), smallPng()), onDisk));
    } else {
        QVERIFY(!write(QFileInfo(onDisk).fileName(), smallPng()).isEmpty());
    }
    // The readings get the name as asked, without the added suffix; onDisk is what they must
    // resolve it to.
    const QString path = mDir.filePath(name);

    VekLogCapture log;
    TError error;
    const QImage image = TImageBudget::readFile(path, &error);
    // Each of the four readings runs the same check and logs its own refusal, so all four must run
    // before the log is inspected.
    const bool fits = TImageBudget::fitsFile(path);
    const QImage inDocument = TImageBudget::readFileInDocument(path, 0);
    const QIcon icon = TImageBudget::iconFile(path);
    QVERIFY2(!pipe || !pipe->rescued(), "a pipe was opened for reading");

    const QStringList lines = log.texts(QStringLiteral("error"));
    if (!refused) {
        QCOMPARE(image.size(), QSize(64, 48));
        QVERIFY(fits);
        QCOMPARE(inDocument.size(), QSize(64, 48));
        QVERIFY(!icon.pixmap(16, 16).isNull());
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY(image.isNull());
    QVERIFY(!fits);
    QVERIFY(inDocument.isNull());
    QVERIFY(icon.isNull());
    // One line for each of the four readings, naming what was refused.
    QCOMPARE(lines.size(), 4);
    for (const QString &line : lines)
        QVERIFY2(line.contains(onDisk) && line.contains(QLatin1String("not a regular file")), qPrintable(line));
    // readFile ran first, so its error text is the first line.
    QCOMPARE(error.text(), lines.at(0));
}

void tst_TImageBudget::styleSheetUrls_data()
{
    // A sheet naming the pipe "pipe.png" (%1 is the folder, with its slash)
    // the way Qt's style-sheet parser reads it; the sheet as vetted. Qt
    // opens what the url() names as it parses the sheet.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("vetted");
    QTest::newRow("plain") << "a { b: url(%1pipe.png) }"
                           << "a { b: url() }";
    QTest::newRow("quoted, beside an image that is kept") << "a { b: url(\"%1pipe.png\"); c: url(%1image.png) }"
                                                          << "a { b: url(); c: url(%1image.png) }";
    // \65 and \72 are CSS hex escapes, so the parser reads pipe.png and url in these rows and the
    // vetting must read them the same way.
    QTest::newRow("escape in the name") << "a { b: url(%1pip\\65.png) }"
                                        << "a { b: url() }";
    QTest::newRow("escape in the function") << "a { b: u\\72l(%1pipe.png) }"
                                            << "a { b: url() }";
    // Comments inside url() are skipped by the parser, so the vetting must look past them too.
    QTest::newRow("comment before the name") << "a { b: url( /* x */ \"%1pipe.png\") }"
                                             << "a { b: url() }";
    // A bare pipe resolves to pipe.png once a format's suffix is added, so it is emptied like the
    // full name.
    QTest::newRow("name a format's suffix completes") << "a { b: url(%1pipe) }"
                                                      << "a { b: url() }";
    // Nothing exists under this name with or without a suffix, so the sheet comes back unchanged
    // and nothing is logged.
    QTest::newRow("name that nothing has") << "a { b: url(%1none) }"
                                           << "a { b: url(%1none) }";
}

void tst_TImageBudget::styleSheetUrls()
{
    QFETCH(QString, sheet);
    QFETCH(QString, vetted);
    // A new pipe per row at pipe.png; image.png beside it is a regular PNG whose url must survive
    // vetting.
    VekTest::PipeWatchdog pipe(mDir.filePath(QStringLiteral("pipe.png")));
    QVERIFY(pipe.isValid());
    QVERIFY(!write(QStringLiteral("image.png"), smallPng()).isEmpty());
    // The folder with its trailing slash, so "%1pipe.png" becomes a full path.
    const QString folder = mDir.path() + QLatin1Char('/');

    VekLogCapture log;
    QCOMPARE(TImageBudget::vetStyleSheet(sheet.arg(folder), QStringLiteral("the test")), vetted.arg(folder));
    const QStringList lines = log.texts(QStringLiteral("error"));
    // Only the row whose sheet is kept whole logs nothing; every other row empties one url and
    // logs one line naming the caller's source and the pipe.
    QCOMPARE(lines.size(), vetted == sheet ? 0 : 1);
    for (const QString &line : lines)
        QVERIFY2(line.contains(QLatin1String("the test")) && line.contains(pipe.path()), qPrintable(line));
}

void tst_TImageBudget::denserScreenVariants_data()
{
    // An icon or a style sheet given "variant.png" reads "variant@2x.png"
    // instead on a screen of twice the density; here that is a pipe.
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("baseExists");
    QTest::newRow("icon") << "icon" << true;
    QTest::newRow("icon of a name that nothing has") << "icon" << false;
    QTest::newRow("style sheet") << "sheet" << true;
}

void tst_TImageBudget::denserScreenVariants()
{
    QFETCH(QString, reading);
    QFETCH(bool, baseExists);
    VekTest::PipeWatchdog pipe(mDir.filePath(QStringLiteral("variant@2x.png")));
    QVERIFY(pipe.isValid());
    const QString base = mDir.filePath(QStringLiteral("variant.png"));
    // variant.png may remain from the earlier row, so it is removed first; the row without a base
    // needs it absent.
    QFile::remove(base);
    if (baseExists)
        QVERIFY(!write(QStringLiteral("variant.png"), smallPng()).isEmpty());

    VekLogCapture log;
    if (reading == QLatin1String("icon")) {
        // Even with no base file the reading probes the @2x name and refuses the pipe found there.
        QVERIFY(TImageBudget::iconFile(base).isNull());
    } else {
        QCOMPARE(TImageBudget::vetStyleSheet(QStringLiteral("a { b: url(%1) }").arg(base), QStringLiteral("the test")),
                 QStringLiteral("a { b: url() }"));
    }
    QVERIFY2(!pipe.rescued(), "a pipe was opened for reading");
    const QStringList lines = log.texts(QStringLiteral("error"));
    // Exactly one line, naming the pipe rather than the base file, whichever reading ran.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).contains(pipe.path()) && lines.at(0).contains(QLatin1String("not a regular file")),
             qPrintable(lines.at(0)));
}

// Creates the QApplication that QIcon and QPixmap need, then runs the private slots in their
// declared order.
QTEST_MAIN(tst_TImageBudget)
#include "tst_timagebudget.moc"
