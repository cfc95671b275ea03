// The real runner importing "tui" on the offscreen platform and with no
// display at all, and the plug-in's start-up read of the product folders:
// resource bundles, theme file and style-sheet template; the image budget in
// the plain Qt labels of a script's forms; and packing calls that would
// make a widget its own ancestor or leave a layout holding a deleted widget.
#include "tuirunner.h"
#include "vekimagebombs.h"

#include <QtEndian>

// Starts a script runner as a child process and checks its stdout lines, its stderr and how it
// ended. Each test builds a script from the runner's prelude plus snippets that import "tui". It
// runs that script under a chosen platform environment, sometimes from a runner copy installed
// into a made-up product tree. Data-driven tests pair a _data method, which fills QTest columns,
// with a test method that fetches one row per run. The private bundle helper writes a one-file
// .qrc and compiles it with rcc into a binary bundle. It hands back the bundle's bytes, so rows
// can install them or corrupt them.
class tst_VekJsTui : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formOffscreen();
    void noDisplay_data();
    void noDisplay();
    void productFolders_data();
    void productFolders();
    void iconBundleAtImport_data();
    void iconBundleAtImport();
    void themeBundlesChecked();
    void labelImagesWithinBudget();
    void packingIntoItselfRefused_data();
    void packingIntoItselfRefused();
    void widgetlessLayoutOutlivesItsWidgets_data();
    void widgetlessLayoutOutlivesItsWidgets();
    void deletedThenANestedLoop_data();
    void deletedThenANestedLoop();

private:
    // Compiles iContent, stored as iFile, into the binary bundle at path iName. Returns the
    // bundle's bytes, or an empty array if any file step or the rcc run fails, so callers test
    // isEmpty().
    static QByteArray bundle(const TuiRunner &iRunner, const QString &iName, const QString &iFile,
                             const QByteArray &iContent);
};

// Returns an empty string, with not even the prelude in it, when form.js cannot be opened.
static QString formScript(const QString &iPrefix = QString())
{
    QFile f(QStringLiteral(VEK_TEST_DATA_DIR "/form.js"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // iPrefix runs after the prelude and before the form code, so a caller can put setup code
    // ahead of form.js.
    return TuiRunner::prelude() + iPrefix + QString::fromUtf8(f.readAll());
}

void tst_VekJsTui::formOffscreen()
{
    TuiRunner runner;
    const TuiRun r = runner.run(formScript(), TuiRunner::environment(QStringLiteral("offscreen")));
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    const FormReport report = FormReport::check(r);
    // FormReport::check can fail the test on its own, and this guard stops the report's values
    // being read after such a failure.
    if (QTest::currentTestFailed())
        return;
    // The offscreen screen is 800 pixels wide.
    QCOMPARE(report.boxes.value(QStringLiteral("dp_ratio")).toDouble(), 1.0);
}

// In the second and third rows the first import throws and is caught, and the next import still
// returns the module. The failing call is therefore the later factory call or exec, not the
// import.
void tst_VekJsTui::noDisplay_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failing"); // the call named in the error

    QTest::newRow("import") << "var tui = __package__.import('tui'); out('imported');"
                            << "import";
    QTest::newRow("factory after a caught import error")
            << "try { __package__.import('tui'); } catch (e) { out('caught'); }"
               "var tui = __package__.import('tui'); out('cached'); tui.newMainWindow(); out('made');"
            << "newMainWindow";
    QTest::newRow("event loop") << "try { __package__.import('tui'); } catch (e) {}"
                                   "__package__.import('tui').exec(); out('ran');"
                                << "exec";
}

void tst_VekJsTui::noDisplay()
{
    QFETCH(QString, script);
    QFETCH(QString, failing);
    TuiRunner runner;
    // An empty platform name gives the run no display, and the script must still finish without
    // crashing but exit non-zero.
    const TuiRun r = runner.run(TuiRunner::prelude() + script, TuiRunner::environment(QString()));
    QVERIFY2(r.finished && !r.crashed, r.err.constData());
    QVERIFY(r.exitCode != 0);
    const QString err = QString::fromUtf8(r.err);
    // Libraries the plug-in loads may warn first (Qt WebEngine does without a
    // GUI application); the script's own end is the one "ERROR: " line.
    const QStringList errorLines = err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^ERROR: ")));
    QVERIFY2(errorLines.size() == 1, r.err.constData());
    // The message names the row's call. An import failure in the later rows would print "import"
    // there and not match.
    QVERIFY2(err.contains(QStringLiteral("tui: %1 needs a widget application").arg(failing)), r.err.constData());
    // Only markers printed before the failing call may reach stdout. A line such as "imported",
    // "made" or "ran" would mean that call went through.
    for (const QString &line : r.outLines())
        QVERIFY2(line == QLatin1String("caught") || line == QLatin1String("cached"), qPrintable(line));
}

QByteArray tst_VekJsTui::bundle(const TuiRunner &iRunner, const QString &iName, const QString &iFile,
                                const QByteArray &iContent)
{
    // A compiled bundle holding one file under ":/t".
    const QString work = iRunner.path(QStringLiteral("rcc-") + iFile);
    // The work folder is named after iFile, so the two calls using two.txt share one folder. They
    // rewrite its inputs in turn, and each rcc run finishes before the next call begins.
    QDir().mkpath(work);
    QFile content(work + QLatin1Char('/') + iFile);
    QFile qrc(work + QStringLiteral("/b.qrc"));
    if (!content.open(QIODevice::WriteOnly) || !qrc.open(QIODevice::WriteOnly))
        return QByteArray();
    content.write(iContent);
    content.close();
    // The file sits under prefix /t, so scripts read it back as ':/t/' plus iFile.
    qrc.write(QStringLiteral("<RCC><qresource prefix=\"/t\"><file>%1</file></qresource></RCC>").arg(iFile).toUtf8());
    qrc.close();
    QProcess rcc;
    // -binary makes rcc write a loadable bundle file at iName; the rcc executable is the one named
    // by VEK_RCC.
    rcc.start(QStringLiteral(VEK_RCC), {QStringLiteral("-binary"), qrc.fileName(), QStringLiteral("-o"), iName});
    // Waits up to 30 seconds; a timeout or a non-zero exit gives an empty result.
    if (!rcc.waitForFinished(30000) || rcc.exitCode() != 0)
        return QByteArray();
    // The bytes are read back from iName so callers can check them, or corrupt them and write them
    // over the file.
    QFile out(iName);
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// Rows vary where the runner sits relative to the theme folder and what default.thm holds. The
// expected JSON is the script's one report: MARK, the style-sheet text, and the text of one.txt,
// two.txt and def.txt, empty where no loaded bundle holds them.
void tst_VekJsTui::productFolders_data()
{
    QTest::addColumn<QString>("binDir");   // the runner's folder
    QTest::addColumn<QString>("themeDir"); // where the theme folder is written
    QTest::addColumn<QByteArray>("theme"); // default.thm; empty: no file
    QTest::addColumn<QString>("expected"); // the script's report

    // Bundles in every theme folder: one.rcc, " two.rcc", two.rcc and default.rcc
    // give the files one, two (" two.rcc": "2", "two.rcc": "trimmed") and def.
    QTest::newRow("program folder, bundles listed with empty parts")
            << "prod/bin"
            << "prod/resource/theme"
            << QByteArray(R"({"MARK": "plain", "QSS_FILE": "form.qss", "RESOURCES": ",one.rcc,, two.rcc,"})")
            << R"({"mark":"plain","qss":"QLineEdit { color: red; }\n","res":["1","2",""]})";
    // A runner inside .app/Contents/MacOS finds its theme at the top-level resource/theme, not
    // inside the .app folder. With no RESOURCES key only default.rcc loads, giving "D".
    QTest::newRow("bundle folder: the product beside the bundle")
            << "prod/Vek.app/Contents/MacOS"
            << "resource/theme" << QByteArray(R"({"MARK": "bundle"})")
            << R"({"mark":"bundle","qss":"","res":["","","D"]})";
    // With lower-case macos the folder counts like bin, so its parent Contents holds the theme.
    // RESOURCES set to an empty string loads no bundle at all, not even default.rcc, unlike a
    // missing key.
    QTest::newRow("lower-case macos is a plain folder")
            << "prod/Vek.app/Contents/macos"
            << "prod/Vek.app/Contents/resource/theme" << QByteArray(R"({"MARK": "macos", "RESOURCES": ""})")
            << R"({"mark":"macos","qss":"","res":["","",""]})";
    // No default.thm gives an empty mark and style sheet, yet default.rcc still loads.
    QTest::newRow("no theme file: default bundle, empty theme")
            << "prod/bin"
            << "prod/resource/theme" << QByteArray() << R"({"mark":"","qss":"","res":["","","D"]})";
    // Truncated JSON is handled like a missing file and does not stop the script, which must still
    // exit with 0.
    QTest::newRow("theme file not JSON") << "prod/bin"
                                         << "prod/resource/theme" << QByteArray("{\"MARK\": ")
                                         << R"({"mark":"","qss":"","res":["","","D"]})";
    // A QSS_FILE that no folder holds leaves qss empty, while MARK is still read and default.rcc
    // still loads.
    QTest::newRow("template that no folder holds")
            << "prod/bin"
            << "prod/resource/theme" << QByteArray(R"({"MARK": "m", "QSS_FILE": "gone.qss"})")
            << R"({"mark":"m","qss":"","res":["","","D"]})";
}

void tst_VekJsTui::productFolders()
{
    QFETCH(QString, binDir);
    QFETCH(QString, themeDir);
    QFETCH(QByteArray, theme);
    QFETCH(QString, expected);

    TuiRunner runner;
    // The runner copy under binDir is what the plug-in's start-up read locates the product folders
    // from.
    const QString program = runner.installRunner(binDir);
    QVERIFY(!program.isEmpty());
    const QString themes = runner.path(themeDir);
    QVERIFY(QDir().mkpath(themes));
    QVERIFY(!bundle(runner, themes + QStringLiteral("/one.rcc"), QStringLiteral("one.txt"), "1").isEmpty());
    QVERIFY(!bundle(runner, themes + QStringLiteral("/ two.rcc"), QStringLiteral("two.txt"), "2").isEmpty());
    QVERIFY(!bundle(runner, themes + QStringLiteral("/two.rcc"), QStringLiteral("two.txt"), "trimmed").isEmpty());
    QVERIFY(!bundle(runner, themes + QStringLiteral("/default.rcc"), QStringLiteral("def.txt"), "D").isEmpty());
    // form.qss is written in every row, so only the row that names it as QSS_FILE sees its text.
    runner.write(themeDir + QStringLiteral("/form.qss"), "QLineEdit { color: red; }\n");
    if (!theme.isEmpty())
        runner.write(themeDir + QStringLiteral("/default.thm"), theme);

    // th.value('MARK') || '' turns a missing key into an empty string. A file that no loaded
    // bundle holds reads as empty, which gives the empty slots in expected.
    const TuiRun r = runner.run(TuiRunner::prelude()
                                        + "var th = __package__.import('tui').theme();"
                                          "out({mark: String(th.value('MARK') || ''), qss: th.qssStr(),"
                                          " res: ['one', 'two', 'def'].map(function (n) {"
                                          "   return sys.readFileAll(':/t/' + n + '.txt'); })});",
                                TuiRunner::environment(QStringLiteral("offscreen")), program);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    // The whole output must be this one line, so the key order and escaping that out() produces
    // must match exactly.
    QCOMPARE(r.outLines(), QStringList {expected});
}

void tst_VekJsTui::iconBundleAtImport_data()
{
    QTest::addColumn<QByteArray>("bundle"); // resource/res/zul.rcc; null: none
    QTest::addColumn<QString>("fault");     // in the error line; empty: loaded

    QFile good(QStringLiteral(VEK_ZUL_RCC_DIR "/zul.rcc"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // A copy of the sound bundle with one byte zeroed, so that only the tree is wrong while the
    // size and the header stay as they were.
    QByteArray rootIsAFile = bytes;
    // The low byte of the root entry's flags: the tree's offset is at 8.
    rootIsAFile[qFromBigEndian<quint32>(bytes.constData() + 8) + 5] = 0;

    QTest::newRow("good") << bytes << QString();
    // A null array writes no file; the next row's array is empty but not null, and it writes a
    // zero-byte file.
    QTest::newRow("missing") << QByteArray() << "does not exist";
    QTest::newRow("empty") << QByteArray("") << "is empty";
    QTest::newRow("foreign") << QByteArray("<svg/>") << "is not a resource bundle";
    // Half the bytes keep the start of the bundle but cut off everything after it.
    QTest::newRow("cut short") << bytes.left(bytes.size() / 2) << "is damaged";
    QTest::newRow("damaged tree") << rootIsAFile << "is damaged";
}

void tst_VekJsTui::iconBundleAtImport()
{
    // A bad bundle is one error line naming it and one line telling what
    // the import goes on without; the script runs all the same.
    QFETCH(QByteArray, bundle);
    QFETCH(QString, fault);
    TuiRunner runner;
    const QString program = runner.installRunner(QStringLiteral("prod/bin"));
    QVERIFY(!program.isEmpty());
    QVERIFY(QDir().mkpath(runner.path(QStringLiteral("prod/resource/res"))));
    // The test uses isNull, not isEmpty, so the "empty" row still puts a zero-byte zul.rcc in
    // place.
    if (!bundle.isNull())
        runner.write(QStringLiteral("prod/resource/res/zul.rcc"), bundle);

    // Setting an icon by name and reading ':/system/icon/check.svg' show whether zul.rcc was
    // registered. "no icons" together with a zero exit shows the import went on without it.
    const TuiRun r = runner.run(TuiRunner::prelude()
                                        + "var tui = __package__.import('tui'); var b = tui.newPushButton();"
                                          "b.set('icon', 'check'); out(sys.readFileAll(':/system/icon/check.svg') ? "
                                          "'icons' : 'no icons');",
                                TuiRunner::environment(QStringLiteral("offscreen")), program);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    const QStringList err = QString::fromUtf8(r.err).split(QLatin1Char('\n'));
    const QStringList errors = r.errorLines();
    const QStringList goingOn = err.filter(QStringLiteral("going on without the icon bundle zul.rcc"));
    // With the sound bundle, icons are served and neither an error line nor the going-on line
    // appears.
    if (fault.isEmpty()) {
        QCOMPARE(r.outLines(), QStringList {QStringLiteral("icons")});
        QVERIFY2(errors.isEmpty() && goingOn.isEmpty(), r.err.constData());
        return;
    }
    QCOMPARE(r.outLines(), QStringList {QStringLiteral("no icons")});
    QVERIFY2(errors.size() == 1, r.err.constData());
    // The bundle's path is followed by "] " and the fault, for example ".../zul.rcc] is empty" in
    // the empty row.
    QVERIFY2(errors.first().contains(QStringLiteral("prod/resource/res/zul.rcc] ") + fault), r.err.constData());
    // The going-on line is a warning, matched without regard to case, and it appears exactly once.
    QVERIFY2(goingOn.size() == 1 && goingOn.first().contains(QStringLiteral(" [warn] "), Qt::CaseInsensitive),
             r.err.constData());
}

void tst_VekJsTui::themeBundlesChecked()
{
    // The theme's bundles pass the icon bundle's check: a damaged one is
    // refused with one error line naming it, a missing one stays silent as
    // the theme's default "default.rcc" always has, and the sound one serves.
    TuiRunner runner;
    const QString program = runner.installRunner(QStringLiteral("prod/bin"));
    QVERIFY(!program.isEmpty());
    const QString themes = runner.path(QStringLiteral("prod/resource/theme"));
    QVERIFY(QDir().mkpath(themes) && QDir().mkpath(runner.path(QStringLiteral("prod/resource/res"))));
    // A sound zul.rcc is installed so the icon bundle adds no error line of its own, and the one
    // error counted comes from the theme.
    QVERIFY(QFile::copy(QStringLiteral(VEK_ZUL_RCC_DIR "/zul.rcc"),
                        runner.path(QStringLiteral("prod/resource/res/zul.rcc"))));
    QByteArray damaged = bundle(runner, themes + QStringLiteral("/bad.rcc"), QStringLiteral("bad.txt"), "B");
    QVERIFY(!damaged.isEmpty());
    damaged[qFromBigEndian<quint32>(damaged.constData() + 8) + 5] = 0; // the root is no folder
    runner.write(QStringLiteral("prod/resource/theme/bad.rcc"), damaged);
    QVERIFY(!bundle(runner, themes + QStringLiteral("/good.rcc"), QStringLiteral("good.txt"), "G").isEmpty());
    // The list runs bad, missing, good, so neither the refusal nor the missing name may stop
    // good.rcc loading after them.
    runner.write(QStringLiteral("prod/resource/theme/default.thm"), R"({"RESOURCES": "bad.rcc,gone.rcc,good.rcc"})");

    const TuiRun r = runner.run(TuiRunner::prelude()
                                        + "__package__.import('tui');"
                                          "out(['bad', 'good'].map(function (n) {"
                                          "   return sys.readFileAll(':/t/' + n + '.txt'); }));",
                                TuiRunner::environment(QStringLiteral("offscreen")), program);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    // bad.txt reads as empty because the damaged bundle was refused, while good.txt gives "G".
    QCOMPARE(r.outLines(), QStringList {QStringLiteral(R"(["","G"])")});
    const QStringList errors = r.errorLines();
    QVERIFY2(errors.size() == 1, r.err.constData());
    QVERIFY2(errors.first().contains(
                     QStringLiteral("prod/resource/theme/bad.rcc] is damaged: its root is not a folder")),
             r.err.constData());
}

void tst_VekJsTui::labelImagesWithinBudget()
{
    // A form label is a plain Qt label: rich text in it loads its images
    // itself. A JPEG of a few hundred bytes claims 65,000 x 65,000 pixels,
    // 16 GB once decoded.
    TuiRunner runner;
    // VekImageBombs::jpeg builds the small file whose header claims the given size.
    runner.write(QStringLiteral("claims.jpg"), VekImageBombs::jpeg(QSize(65000, 65000)));
    const TuiRun r = runner.run(
            TuiRunner::prelude()
                    + "var tui = __package__.import('tui');"
                      "var pane = tui.newWidget();"
                      "var form = tui.newFormLayout(pane);"
                      "form.packWidget(tui.newLineEdit(pane), '<b>Panel</b> <img src=\"claims.jpg\">', '');"
                      "pane.show();"
                      "out([pane.width < 1000, pane.height < 1000]);",
            TuiRunner::environment(QStringLiteral("offscreen")));
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    // Both sizes below 1000 show that the label was not laid out at the size the image claims.
    QCOMPARE(r.outLines(), QStringList {QStringLiteral("[true,true]")});
    // The count must be exactly 1, not merely present, so repeated layouts must not print the
    // refusal again.
    QCOMPARE(r.err.count("claims.jpg is 65000 x 65000 pixels, more than"), 1);
}

void tst_VekJsTui::packingIntoItselfRefused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("refusal"); // the start of the one error line

    // Rows that refuse a widget made by tui.newWidget share this tail. Rows that refuse a layout,
    // a main window or a line edit match only up to "cannot go", after the name of the refused
    // object's type.
    const QString box = QStringLiteral(": a VekPane cannot go into itself or into anything it holds; nothing changed");
    QTest::newRow("row: the widget it lays out")
            << "var p = tui.newWidget(); var row = tui.newHBoxLayout(p); row.packWidget(p);"
            << "THBoxLayout::packWidget" + box;
    QTest::newRow("column: an ancestor of its widget")
            << "var top = tui.newWidget(); var p = tui.newWidget(top); var col = tui.newVBoxLayout(p);"
               "col.packWidget(top, 1, 'Left');"
            << "TVBoxLayout::packWidget" + box;
    // a already holds b, so b.packLayout(a) would make a its own ancestor; the refusal names a's
    // type.
    QTest::newRow("row: a layout holding it")
            << "var a = tui.newHBoxLayout(); var b = tui.newHBoxLayout(); a.packLayout(b); b.packLayout(a);"
            << "THBoxLayout::packLayout: a THBoxLayout cannot go";
    // a holds top, top is an ancestor of inner, and col lays out inner. Packing a into col would
    // therefore close a loop through the widget tree.
    QTest::newRow("column: a layout holding an ancestor of its widget")
            << "var top = tui.newWidget(); var inner = tui.newWidget(top); var a = tui.newHBoxLayout();"
               "a.packWidget(top); var col = tui.newVBoxLayout(inner); col.packLayout(a);"
            << "TVBoxLayout::packLayout: a THBoxLayout cannot go";
    QTest::newRow("grid: the widget it lays out")
            << "var p = tui.newWidget(); var g = tui.newGridLayout(p); g.packWidget(p, 0, 0);"
            << "TGridLayout::packWidget" + box;
    QTest::newRow("grid: a layout holding it")
            << "var g = tui.newGridLayout(); var row = tui.newHBoxLayout(); row.packLayout(g);"
               "g.packLayout(row, 0, 0);"
            << "TGridLayout::packLayout: a THBoxLayout cannot go";
    QTest::newRow("form: the widget it lays out, as the field")
            << "var p = tui.newWidget(); var f = tui.newFormLayout(p); f.packWidget(p, 'Panel', 'mm');"
            << "TFormLayout::packWidget" + box;
    QTest::newRow("form: an ancestor of its widget, as the label")
            << "var top = tui.newWidget(); var p = tui.newWidget(top); var f = tui.newFormLayout(p);"
               "f.packWidget(tui.newLineEdit(p), top);"
            << "TFormLayout::packWidget" + box;
    QTest::newRow("form: an ancestor of its widget, as the units")
            << "var top = tui.newWidget(); var p = tui.newWidget(top); var f = tui.newFormLayout(p);"
               "f.packWidget(tui.newLineEdit(p), 'Panel', top);"
            << "TFormLayout::packWidget" + box;
    QTest::newRow("form: a layout holding it")
            << "var f = tui.newFormLayout(); var row = tui.newHBoxLayout(); row.packLayout(f); f.packLayout(row);"
            << "TFormLayout::packLayout: a THBoxLayout cannot go";
    // setLayout on a pane is checked like packLayout, because row holds top, which is p's parent.
    QTest::newRow("pane: a layout holding an ancestor")
            << "var top = tui.newWidget(); var p = tui.newWidget(top); var row = tui.newHBoxLayout();"
               "row.packWidget(top); p.setLayout(row);"
            << "VekPane::setLayout: a THBoxLayout cannot go";
    // Here the refused object is the window itself, so the message names TMainWindow rather than
    // VekPane.
    QTest::newRow("main window: itself as the body") << "var w = tui.newMainWindow(); w.setBodyWidget(w);"
                                                     << "TMainWindow::setBodyWidget: a TMainWindow cannot go";
    QTest::newRow("main window: an ancestor as the body")
            << "var top = tui.newWidget(); var w = tui.newMainWindow(top); w.setBodyWidget(top);"
            << "TMainWindow::setBodyWidget" + box;
    QTest::newRow("line edit: itself at the end") << "var e = tui.newLineEdit(); e.appendWidget(e);"
                                                  << "TLineEdit::appendWidget: a TLineEdit cannot go";
    QTest::newRow("line edit: an ancestor at the start")
            << "var p = tui.newWidget(); var e = tui.newLineEdit(p); e.prependWidget(p);"
            << "TLineEdit::prependWidget" + box;
}

void tst_VekJsTui::packingIntoItselfRefused()
{
    // Qt would make the object its own ancestor, and the next walk up the
    // parents (the call itself, finding the window) would never end.
    QFETCH(QString, script);
    QFETCH(QString, refusal);
    TuiRunner runner;
    const TuiRun r
            = runner.run(TuiRunner::prelude() + "var tui = __package__.import('tui');" + script + "out('carried on');",
                         TuiRunner::environment(QStringLiteral("offscreen")), QString(), {}, 30000);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    // "carried on" after the snippet shows the refusal did not end the script.
    QCOMPARE(r.outLines(), QStringList {QStringLiteral("carried on")});
    const QStringList errors = r.errorLines();
    // Exactly one error line is allowed, so the refusal must not bring follow-on errors with it.
    QVERIFY2(errors.size() == 1 && errors.first().contains(refusal), r.err.constData());
}

void tst_VekJsTui::widgetlessLayoutOutlivesItsWidgets_data()
{
    QTest::addColumn<QString>("script");

    // Each builds layouts that lay out no widget, packs into them, deletes
    // what was packed, and then asks for sizes, lays out and deletes.
    const QString ask = QStringLiteral("var host = tui.newWidget(); host.setLayout(%1); host.show();"
                                       "out([host.minimumSizeHint.width >= 0, host.sizeHint.height >= 0]);");
    QTest::newRow("deleted, then the layout goes on a widget")
            << "var row = tui.newHBoxLayout(); var b = tui.newPushButton(); row.packWidget(b);"
               "tui.deleteObject(b);"
                       + ask.arg(QStringLiteral("row")) + "tui.deleteObject(host);";
    QTest::newRow("its parent deleted")
            << "var p = tui.newWidget(); var col = tui.newVBoxLayout(); var b = tui.newPushButton(p);"
               "col.packWidget(b, 1); col.packStretch(); tui.deleteObject(p);"
                       + ask.arg(QStringLiteral("col")) + "tui.deleteObject(host);";
    // This row never puts a layout on a widget, so it prints [true,true] itself to give the same
    // output as the other rows.
    QTest::newRow("two layouts, both deleted after it")
            << "var a = tui.newHBoxLayout(); var g = tui.newGridLayout(); var e = tui.newLineEdit();"
               "a.packWidget(e); g.packWidget(e, 1, 1); tui.deleteObject(e);"
               "tui.deleteObject(a); tui.deleteObject(g); out([true, true]);";
    // Only b is deleted and c stays, so inner still holds one live widget when outer goes on the
    // host.
    QTest::newRow("nested in a second layout, which goes on a widget")
            << "var outer = tui.newVBoxLayout(); var inner = tui.newHBoxLayout(); var b = tui.newPushButton();"
               "var c = tui.newPushButton(); inner.packWidget(b); inner.packWidget(c); outer.packLayout(inner);"
               "tui.deleteObject(b);"
                       + ask.arg(QStringLiteral("outer")) + "tui.deleteObject(host);";
    // Here the label is a widget, and it is deleted before the field.
    QTest::newRow("form field and its label")
            << "var f = tui.newFormLayout(); var e = tui.newLineEdit(); var l = tui.newPushButton();"
               "f.packWidget(e, l, 'mm'); tui.deleteObject(l); tui.deleteObject(e);"
                       + ask.arg(QStringLiteral("f")) + "tui.deleteObject(host);";
}

void tst_VekJsTui::widgetlessLayoutOutlivesItsWidgets()
{
    QFETCH(QString, script);
    TuiRunner runner;
    const TuiRun r
            = runner.run(TuiRunner::prelude() + "var tui = __package__.import('tui');" + script + "out('carried on');",
                         TuiRunner::environment(QStringLiteral("offscreen")), QString(), {}, 30000);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    // "[true,true]" shows the size queries ran, and "carried on" shows that deleting host
    // afterwards did not stop the script.
    QCOMPARE(r.outLines(), (QStringList {QStringLiteral("[true,true]"), QStringLiteral("carried on")}));
    // Neither casing of the error tag may appear anywhere on stderr.
    QVERIFY2(!r.err.contains("[error]") && !r.err.contains("[ERROR]"), r.err.constData());
}

void tst_VekJsTui::deletedThenANestedLoop_data()
{
    QTest::addColumn<QString>("script");

    // Each deletes what a call holds from inside the conversion of one of
    // its arguments, then runs one pass of tui.exec() before the call goes on.
    QTest::newRow("box layout, argument")
            << "box.packWidget(b, 0, {toString() { tui.deleteObject(b); spin(); return 'Left'; }});";
    // The getter for value deletes e while set() is still reading its argument object.
    QTest::newRow("line edit, callee of set()") << "e.set({get value() { tui.deleteObject(e); spin(); return 'x'; }});";
    QTest::newRow("pane, callee of setWindowTitle()")
            << "pane.setWindowTitle({toString() { tui.deleteObject(pane); spin(); return 'x'; }});";
}

void tst_VekJsTui::deletedThenANestedLoop()
{
    QFETCH(QString, script);
    TuiRunner runner;
    // spin() queues a click on t with animateClick(0). The click handler calls tui.exit(), so
    // tui.exec() returns after that pass.
    const TuiRun r = runner.run(TuiRunner::prelude()
                                        + "var tui = __package__.import('tui');"
                                          "var t = tui.newPushButton(); t.clicked.connect(function () { tui.exit(); });"
                                          "function spin() { t.animateClick(0); tui.exec(); }"
                                          "var pane = tui.newWidget(); var box = tui.newHBoxLayout(pane);"
                                          "var b = tui.newPushButton(pane); var e = tui.newLineEdit(pane);"
                                        + script + "out('carried on');",
                                TuiRunner::environment(QStringLiteral("offscreen")), QString(), {}, 30000);
    QVERIFY2(r.finished && !r.crashed && r.exitCode == 0, r.err.constData());
    QCOMPARE(r.outLines(), QStringList {QStringLiteral("carried on")});
    // No error lines are allowed: each call must go on quietly after its object is deleted, and
    // "carried on" must still be printed.
    QVERIFY2(r.errorLines().isEmpty(), r.err.constData());
}

// The test process itself starts no GUI application; all widget work happens in the child runs.
QTEST_GUILESS_MAIN(tst_VekJsTui)
#include "tst_vekjstui.moc"
