/*
 * Tests the theme singleton, which turns a style-sheet template into the application style sheet
 * by dropping conditional lines, replacing `${KEY}` values and expanding `$DP`, `$ALPHA`,
 * `$LIGHTER` and `$DARKER` calls. It also covers pixel scaling, colour text, shadow effects and
 * theme-file loading. Most tests set the ratio, value map and template on `TTheme::instance()`,
 * call `applyTheme`, and compare `qApp->styleSheet()` or the collected log lines. `init` resets
 * that shared instance and reinstalls a handler that gathers every message into `g_messages`. A
 * standalone `TThemePrivate` checks that the one-scan call expansion gives the same text as
 * running the separate passes in order.
 */
#include "ttheme.h"
#include "ttheme_p.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QRandomGenerator>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Shared by every test. `init` clears it before each data row, so a count of matching lines covers
// only that row's work.
QStringList g_messages;

// Ignores the message type and context, so warnings, info lines and the timing line from
// `chainedValues` all end up in the list.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &iMsg) { g_messages.append(iMsg); }

// Plain substring filter: a line counts if it holds the text anywhere.
QStringList messagesContaining(const QString &iText) { return g_messages.filter(iText); }

// The call passes one after the other, as the one-scan rewrite must match them.
QString callPasses(const TThemePrivate &iD, const QString &iText)
{
    // `$DP` goes first so a scaled number is already text when the colour passes read their
    // arguments. For example, `$ALPHA(#ff0000, $DP(1))` becomes `$ALPHA(#ff0000, 1)` before the
    // alpha pass sees it.
    QString out = iD.substituteScaledPixels(iText);
    // This order decides nesting: an `$ALPHA` inside `$LIGHTER` is a colour by the time the
    // lighter pass runs, while a `$DARKER` inside `$ALPHA` is still unexpanded when the alpha pass
    // reads it.
    out = iD.substituteColorFunction(out, TThemePrivate::Alpha);
    out = iD.substituteColorFunction(out, TThemePrivate::Lighter);
    return iD.substituteColorFunction(out, TThemePrivate::Darker);
}

} // namespace

class tst_TTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void conditionalLines_data();
    void conditionalLines();
    void substitution_data();
    void substitution();
    void callsInOneScan_data();
    void callsInOneScan();
    void callsInOneScanMatchThePasses();
    void leftoversAreLoggedOnce();
    void chainedValues_data();
    void chainedValues();
    void dp_data();
    void dp();
    void html2StyleSheetColor_data();
    void html2StyleSheetColor();
    void ssColorFollowsValueMap();
    void shadowEffect_data();
    void shadowEffect();
    void loadThemeConfig();
    void brokenThemeFileKeepsTheme_data();
    void brokenThemeFileKeepsTheme();
    void applyTwiceKeepsTemplate();

private:
    // One temporary directory for the whole run. Each test overwrites or removes the files it
    // writes there.
    QTemporaryDir m_dir;
};

void tst_TTheme::init()
{
    // Earlier rows' messages would otherwise be counted again by the next row's checks.
    g_messages.clear();
    qInstallMessageHandler(collectMessages);
    // The theme is a process-wide instance, so ratio, values and style are reset here to keep one
    // row's settings out of the next.
    TTheme::instance()->setDpRatio(1.0);
    TTheme::instance()->setValueMap(QVariantMap());
    TTheme::instance()->setStyle(QString());
}

// Puts the default handler back so messages after the last test are no longer appended to the
// list.
void tst_TTheme::cleanupTestCase() { qInstallMessageHandler(nullptr); }

void tst_TTheme::conditionalLines_data()
{
    QTest::addColumn<QString>("bgType");
    QTest::addColumn<QString>("qss");
    QTest::addColumn<QString>("expected");

    // One directive of each kind. The three rows after it show `BG_TYPE` is read without regard to
    // case, and any value other than dark or light drops both branches.
    const QString ifElse = QStringLiteral("a\n#IF DARK\nb\n#ELSE\nc\n#ENDIF\nd");
    QTest::newRow("dark section") << "Dark" << ifElse << "a\nb\nd\n";
    QTest::newRow("else section") << "light" << ifElse << "a\nc\nd\n";
    QTest::newRow("no BG_TYPE drops both") << "" << ifElse << "a\nd\n";
    QTest::newRow("unknown BG_TYPE drops both") << "grey" << ifElse << "a\nd\n";
    QTest::newRow("light section") << "LIGHT"
                                   << "#IF LIGHT\nl\n#ENDIF\n#IF DARK\nk\n#ENDIF\n"
                                   << "l\n";
    // Only `#if` matches here without regard to case. `#endif` stays as text, so `y` remains in
    // the dark section and `#ELSE` then drops `z`.
    QTest::newRow("lower-case if is a directive, lower-case endif is content") << "dark"
                                                                               << "#if dark\nx\n#endif\ny\n#ELSE\nz\n"
                                                                               << "x\n#endif\ny\n";
    // With no `#IF` before it, `#ELSE` acts as the dark branch: `d` is kept under DARK and dropped
    // under LIGHT.
    QTest::newRow("else without if starts a dark section") << "DARK"
                                                           << "#ELSE\nd\n#ENDIF\ne"
                                                           << "d\ne\n";
    QTest::newRow("else without if, light theme") << "LIGHT"
                                                  << "#ELSE\nd\n#ENDIF\ne"
                                                  << "e\n";
    // The inner `#IF LIGHT` switches the mode rather than nesting, so `b` is dropped. The single
    // `#ENDIF` closes everything, and `c` is kept.
    QTest::newRow("no nesting: inner if replaces the mode") << "DARK"
                                                            << "#IF DARK\na\n#IF LIGHT\nb\n#ENDIF\nc"
                                                            << "a\nc\n";
    // Leading spaces or tabs and words after the directive are allowed. Content lines keep their
    // indentation.
    QTest::newRow("indented directive with trailing words")
            << "light"
            << "  #IF LIGHT  -- light only\n  x {}\n\t#ENDIF whatever\ny"
            << "  x {}\ny\n";
    // Line ends are normalised to `\n`, and empty lines survive. The rows show every output line
    // ends with `\n`, while an empty template stays empty.
    QTest::newRow("CRLF and empty lines") << ""
                                          << "a\r\n\r\nb\r\n"
                                          << "a\n\nb\n";
    QTest::newRow("empty template") << "dark"
                                    << ""
                                    << "";
}

void tst_TTheme::conditionalLines()
{
    QFETCH(QString, bgType);
    QFETCH(QString, qss);
    QFETCH(QString, expected);

    QVariantMap values;
    // The key is inserted only when the row gives one, so the empty case tests a map with no
    // `BG_TYPE` at all.
    if (!bgType.isEmpty())
        values.insert(QStringLiteral("BG_TYPE"), bgType);
    TTheme *theme = TTheme::instance();
    theme->setValueMap(values);
    theme->setQssStr(qss);
    theme->applyTheme();
    QCOMPARE(qApp->styleSheet(), expected);
    // Conditional handling must not leave anything behind that the leftover check would report.
    QVERIFY(messagesContaining(QStringLiteral("invalid variable")).isEmpty());
}

void tst_TTheme::substitution_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("qss");
    QTest::addColumn<QString>("expected");

    // Eight-digit colours become rgba with the last byte as alpha. For example, `AF` is 175, and
    // 175/255 = 0.686275, while `FF` gives 1. Six-digit colours and numbers are written as they
    // are.
    const QVariantMap accent {{QStringLiteral("COLOR_ACCENT_4"), QStringLiteral("#3F82B0AF")},
                              {QStringLiteral("OPAQUE"), QStringLiteral("#3F82B0FF")},
                              {QStringLiteral("PLAIN"), QStringLiteral("#3F82B0")},
                              {QStringLiteral("NUM"), 12}};
    QTest::newRow("values and colour notation")
            << 1.0 << accent << "a{color:${COLOR_ACCENT_4};b:${OPAQUE};c:${PLAIN};n:${NUM}px}"
            << "a{color:rgba(63, 130, 176, 0.686275);b:rgba(63, 130, 176, 1);c:#3F82B0;n:12px}\n";
    QTest::newRow("same key twice, keys are case-sensitive") << 1.0 << accent << "${NUM}${NUM}${num}"
                                                             << "1212${num}\n";
    // The two rows agree with keys being replaced one after another in the map's sorted order.
    // `A`'s value brings in `${B}`, which `B` then replaces. When `B`'s value brings in `${A}`,
    // `A` has already been handled, so it stays.
    QTest::newRow("value naming a later key is expanded") << 1.0 << QVariantMap {{"A", "${B}"}, {"B", "x"}} << "[${A}]"
                                                          << "[x]\n";
    QTest::newRow("value naming an earlier key is not") << 1.0 << QVariantMap {{"A", "x"}, {"B", "${A}"}} << "[${B}]"
                                                        << "[${A}]\n";
    // `${A}` becomes `B`, which forms `${B}`; that is then replaced with `z`.
    QTest::newRow("reference formed by a replacement") << 1.0 << QVariantMap {{"A", "B"}, {"B", "z"}} << "${${A}}"
                                                       << "z\n";
    // Replacing `${A}` with nothing turns `$` and `{B}` into `${B}`, which becomes `z`.
    QTest::newRow("empty value joins its neighbours") << 1.0 << QVariantMap {{"A", ""}, {"B", "z"}} << "$${A}{B}"
                                                      << "z\n";
    // At ratio 1.5: 10 gives 15, 2.5 gives 3.75, which is written as 3, and 1 and 1.0 both give 1.
    QTest::newRow("scaled pixels") << 1.5 << QVariantMap() << "a:$DP(10);b:$DP( 2.5 );c:$DP(1) $DP(1.0);d:$DP(0)"
                                   << "a:15;b:3;c:1 1;d:0\n";
    // At ratio 2, a trailing space, a tab or `3.` still read as 3, giving 6. Forms like `.5`, a
    // missing `)`, `1.25.` and `+1` are left as written. The last call loses its `)` to the
    // dropped `#IF DARK` line and stays as it is.
    QTest::newRow("scaled pixel forms") << 2.0 << QVariantMap()
                                        << "$DP(3 )|$DP(\t3.)|$DP(.5)|$DP(3|$DP(1.25.)|$DP(+1)|$DP(2\n#IF DARK\n)"
                                        << "6|6|$DP(.5)|$DP(3|$DP(1.25.)|$DP(+1)|$DP(2\n";
    // The argument may span lines with whitespace around it: 4 at ratio 2 gives 8.
    QTest::newRow("scaled pixels across lines") << 2.0 << QVariantMap() << "a$DP(\n4 \n)b"
                                                << "a8b\n";
    // Values are substituted before calls are expanded, so a `$DP` brought in by `${W}` is still
    // scaled.
    QTest::newRow("scaled pixels from a value") << 2.0 << QVariantMap {{"W", "$DP(3)"}} << "w:${W}"
                                                << "w:6\n";
    // The alpha figures match QColor keeping alpha in 16 bits. 0.5 × 65535 rounds to 32768, and
    // 32768/65535 = 0.500008. In the same way, 0.3 gives 0.300008. Spaces around a named colour
    // are accepted.
    QTest::newRow("alpha")
            << 1.0 << accent << "$ALPHA(#ff0000, 0.5) $ALPHA( red ,1) $ALPHA(${COLOR_ACCENT_4}, 0.3) $ALPHA(#00ff00,0)"
            << "rgba(255, 0, 0, 0.500008) rgba(255, 0, 0, 1) rgba(63, 130, 176, 0.300008) rgba(0, 255, 0, 0)\n";
    QTest::newRow("alpha of an unreadable colour is black")
            << 1.0 << QVariantMap() << "$ALPHA(nosuchcolour, 0.5)|$ALPHA(, 1)"
            << "rgba(0, 0, 0, 0.500008)|rgba(0, 0, 0, 1)\n";
    // At factor 150, #80 (128) becomes 192 = #c0, and at factor 200 it becomes 64 = #40 through
    // `$DARKER`. In these rows black stays black, a factor with a fraction leaves the colour
    // unchanged, an unreadable name gives black, and factor 0 leaves red as it is.
    QTest::newRow("lighter and darker")
            << 1.0 << accent
            << "$LIGHTER(#000000, 150) $LIGHTER(#808080, 1.5) $DARKER(#808080, 200) $LIGHTER(#808080,150) "
               "$DARKER(${OPAQUE}, 100) $LIGHTER(bogus, 120) $DARKER(#FF0000, 0)"
            << "#000000 #808080 #404040 #c0c0c0 #3f82b0 #000000 #ff0000\n";
    // An rgba colour with an empty part is not treated as a call argument, so the whole text is
    // kept.
    QTest::newRow("rgba colour with an empty part stays") << 1.0 << QVariantMap() << "$LIGHTER(rgba(1,,2,3), 150)"
                                                          << "$LIGHTER(rgba(1,,2,3), 150)\n";
}

void tst_TTheme::substitution()
{
    QFETCH(double, ratio);
    QFETCH(QVariantMap, values);
    QFETCH(QString, qss);
    QFETCH(QString, expected);

    TTheme *theme = TTheme::instance();
    theme->setDpRatio(ratio);
    theme->setValueMap(values);
    theme->setQssStr(qss);
    theme->applyTheme();
    QCOMPARE(qApp->styleSheet(), expected);
}

void tst_TTheme::callsInOneScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Calls inside calls: the passes replace $DP first, then $ALPHA, $LIGHTER
    // and $DARKER, so an inner call of a later pass stays in an earlier one.
    QTest::newRow("alpha inside lighter") << "$LIGHTER($ALPHA(#ff0000, 0.5), 150)"
                                          << "#ff7f7f";
    // `#404040` lightened by 200 is `#808080`. Darkening that by 200 brings it back to `#404040`.
    QTest::newRow("lighter inside darker") << "$DARKER($LIGHTER(#404040, 200), 200)"
                                           << "#404040";
    // Darker is expanded in a later pass than alpha, so the outer `$ALPHA` sees an unexpanded call
    // and stays.
    QTest::newRow("darker inside alpha stays") << "$ALPHA($DARKER(#808080, 200), 0.5)"
                                               << "$ALPHA(#404040, 0.5)";
    // Each call kind is expanded once. The outer `$ALPHA` then holds an rgba text, not a call, and
    // is left as written.
    QTest::newRow("alpha inside alpha: the outer stays") << "$ALPHA($ALPHA(#ff0000, 1), 0.5)"
                                                         << "$ALPHA(rgba(255, 0, 0, 1), 0.5)";
    QTest::newRow("scaled pixels as the number") << "$ALPHA(#ff0000, $DP(1))"
                                                 << "rgba(255, 0, 0, 1)";
    // `$DP(25)` at ratio 1 gives 25, making the factor 125. Then 128 × 1.25 = 160 = `#a0`.
    QTest::newRow("scaled pixels completing the number") << "$LIGHTER(#808080, 1$DP(25))"
                                                         << "#a0a0a0";
    // `$DP(8)` gives `8`, which is no readable colour, so darkening gives black.
    QTest::newRow("scaled pixels as the colour") << "$DARKER($DP(8), 100)"
                                                 << "#000000";
    // The `$x` inside the colour does not stop the call. The colour reads as unreadable and
    // becomes black.
    QTest::newRow("a mark inside an rgba colour") << "$ALPHA(rgba($x, 1, 2, 3), 0.5)"
                                                  << "rgba(0, 0, 0, 0.500008)";
    QTest::newRow("arguments across lines") << "$ALPHA(#ff0000,\n 0.5\n)"
                                            << "rgba(255, 0, 0, 0.500008)";
    // A lone `$` before a call, a `$DP` with a non-numeric argument, and a trailing `$` are all
    // kept as text beside the expanded calls.
    QTest::newRow("neighbours and stray marks") << "$$ALPHA(#ff0000,1)$DP(2)$$DP(x)$"
                                                << "$rgba(255, 0, 0, 1)2$$DP(x)$";
    // The inner `$DP` is expanded in its own pass. That leaves `0.5 1` as the alpha argument,
    // which is no number, so the `$ALPHA` stays.
    QTest::newRow("a call ended early is no call") << "$ALPHA(#ff0000, 0.5 $DP(1))"
                                                   << "$ALPHA(#ff0000, 0.5 1)";
    // `$DARKER` writes six-digit hex, so the rgba alpha of 4 does not appear in `#010203`.
    QTest::newRow("empty rgba part is no call") << "$ALPHA(rgba(1,,2,3), 0.5) $DARKER(rgba(1, 2, 3, 4), 100)"
                                                << "$ALPHA(rgba(1,,2,3), 0.5) #010203";
}

void tst_TTheme::callsInOneScan()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Built on the instance but used only for its substitution helpers. No style sheet is applied
    // here.
    TThemePrivate d(TTheme::instance());
    // Both the one-scan method and the pass sequence must give the row's expected text.
    QCOMPARE(d.substituteCalls(text), expected);
    QCOMPARE(callPasses(d, text), expected);
}

// Texts built at random from the pieces of calls, nested and broken, give
// what the passes give.
void tst_TTheme::callsInOneScanMatchThePasses()
{
    // Whole calls, broken fragments, separators and stray marks are mixed so random joins produce
    // nesting, early ends and empty parts.
    static const char *const pieces[]
            = {"$DP(", "$ALPHA(", "$LIGHTER(", "$DARKER(", "rgba(", "#ff0000", "red", "1", "25", ".5", "0.5",
               ",", ", ", ",,", " ", "\t", "\n", "(", ")", "))", "$", "${A}", "x", "150",
               "$DP(2) ", "$ALPHA(#00ff00, 0.5) ", "$LIGHTER(red,150) ", "$DARKER( rgba(1, 2, 3, 4) , 200) ",
               "$ALPHA(, 1)", "$DARKER(#123456,"};
    TThemePrivate d(TTheme::instance());
    // Set to 1.5 so a `$DP` result differs from its argument and a wrongly ordered expansion shows
    // up.
    d.dpRatio = 1.5;
    // A fixed seed makes every run build the same 20000 texts, so a failure can be repeated.
    QRandomGenerator random(20261211);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Between 1 and 14 pieces per text, since `bounded(14)` returns 0 to 13.
        const int count = 1 + random.bounded(14);
        for (int i = 0; i < count; ++i)
            text += QLatin1String(pieces[random.bounded(int(sizeof pieces / sizeof *pieces))]);
        const QString passes = callPasses(d, text);
        const QString oneScan = d.substituteCalls(text);
        // The message holds the input and both outputs, so a failing case can be copied into
        // `callsInOneScan_data`.
        if (oneScan != passes)
            QFAIL(qPrintable(QStringLiteral("[%1]: passes [%2], one scan [%3]").arg(text, passes, oneScan)));
    }
}

void tst_TTheme::leftoversAreLoggedOnce()
{
    TTheme *theme = TTheme::instance();
    theme->setDpRatio(1.5);
    theme->setValueMap({{QStringLiteral("K"), QStringLiteral("v")}});
    // It has a known key, a missing key used twice, a negative scale and an unknown call name.
    theme->setQssStr(QStringLiteral("a:${K};b:${MISSING};c:$DP(-2);d:${MISSING};e:$FOO(1, 2)"));
    theme->applyTheme();
    // Everything that was not expanded stays in the sheet exactly as written.
    QCOMPARE(qApp->styleSheet(), QStringLiteral("a:v;b:${MISSING};c:$DP(-2);d:${MISSING};e:$FOO(1, 2)\n"));
    const QStringList lines = messagesContaining(QStringLiteral("style sheet file have invalid variable ("));
    QCOMPARE(lines.size(), 1);
    // Leftovers are reported once, in one line, with no duplicates and in sorted order. `D` and
    // `F` come before `{` in character order.
    QVERIFY2(lines.first().contains(
                     QStringLiteral("style sheet file have invalid variable ($DP(-2),$FOO(1, 2),${MISSING}).")),
             qPrintable(lines.first()));
    // The line names the method that wrote it.
    QVERIFY(lines.first().contains(QStringLiteral("TTheme::applyTheme")));
}

void tst_TTheme::chainedValues_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("complete");
    // Each value names the next key twice, so the text doubles at every key.
    QTest::newRow("short chain expands whole") << 10 << true;
    // 24 keys would give 2^23 characters, twice the 2^22 bound checked below.
    QTest::newRow("24 keys stop at the output limit") << 24 << false;
    QTest::newRow("60 keys stop at the output limit") << 60 << false;
}

void tst_TTheme::chainedValues()
{
    QFETCH(int, keys);
    QFETCH(bool, complete);

    QVariantMap values;
    // Zero padding to two digits keeps the map's sorted order the same as the numeric order: `K02`
    // comes before `K10`, which `K2` would not.
    const auto key = [](int i) { return QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i + 1 < keys; ++i)
        values.insert(key(i), QStringLiteral("${%1}${%1}").arg(key(i + 1)));
    values.insert(key(keys - 1), QStringLiteral("x"));

    TTheme *theme = TTheme::instance();
    theme->setValueMap(values);
    theme->setQssStr(QStringLiteral("a{b:${K00}}"));
    QElapsedTimer timer;
    timer.start();
    theme->applyTheme();
    // Only logged. The time is not compared against anything.
    qInfo("%d chained keys applied in %lld ms", keys, timer.elapsed());

    const QString sheet = qApp->styleSheet();
    const QStringList leftovers = messagesContaining(QStringLiteral("style sheet file have invalid variable ("));
    if (complete) {
        // `1 << (keys - 1)` copies of `x`, with the rule around them and a final newline.
        QCOMPARE(sheet, QStringLiteral("a{b:%1}\n").arg(QString(1 << (keys - 1), QLatin1Char('x'))));
        QVERIFY(leftovers.isEmpty());
    } else {
        // Stopped short of the doubling: the key that would have passed the
        // limit is left as written and reported.
        QVERIFY2(sheet.size() <= (1 << 22) + 16, qPrintable(QString::number(sheet.size())));
        QVERIFY(sheet.startsWith(QLatin1String("a{b:${K")));
        QCOMPARE(leftovers.size(), 1);
        // No `x` means the last key was never reached: the chain stopped while text was still
        // `${K..}` references.
        QVERIFY(!sheet.contains(QLatin1Char('x')));
    }
}

void tst_TTheme::dp_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("pix");
    QTest::addColumn<int>("intResult");
    QTest::addColumn<double>("realResult");
    // Integer `dp` gives 4 for 4.5, -4 for -4.5 and 12 for 12.5, so halves go toward zero in these
    // rows. The double version keeps the fraction.
    QTest::newRow("1.5, 3") << 1.5 << 3 << 4 << 4.5;
    QTest::newRow("1.5, -3") << 1.5 << -3 << -4 << -4.5;
    QTest::newRow("1, 7") << 1.0 << 7 << 7 << 7.0;
    QTest::newRow("1.25, 10") << 1.25 << 10 << 12 << 12.5;
}

void tst_TTheme::dp()
{
    QFETCH(double, ratio);
    QFETCH(int, pix);
    QFETCH(int, intResult);
    QFETCH(double, realResult);
    TTheme *theme = TTheme::instance();
    theme->setDpRatio(ratio);
    QCOMPARE(theme->dpRatio(), ratio);
    QCOMPARE(theme->dp(pix), intResult);
    QCOMPARE(theme->dp(static_cast<double>(pix)), realResult);
}

void tst_TTheme::html2StyleSheetColor_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Only a `#` followed by eight hex digits is rewritten. The nine-character row without `#`
    // shows length alone is not enough.
    QTest::newRow("AF") << "#3F82B0AF"
                        << "rgba(63, 130, 176, 0.686275)";
    QTest::newRow("FF") << "#3F82B0FF"
                        << "rgba(63, 130, 176, 1)";
    QTest::newRow("00") << "#ffffff00"
                        << "rgba(255, 255, 255, 0)";
    QTest::newRow("six digits unchanged") << "#3F82B0"
                                          << "#3F82B0";
    QTest::newRow("name unchanged") << "red"
                                    << "red";
    QTest::newRow("nine characters without #") << "123456789"
                                               << "123456789";
}

void tst_TTheme::html2StyleSheetColor()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(TTheme::html2StyleSheetColor(in), out);
}

void tst_TTheme::ssColorFollowsValueMap()
{
    TTheme *theme = TTheme::instance();
    theme->setValueMap({{"BLACK", "#000000FF"}, {"HALF", "#FF000080"}, {"NAMED", "teal"}});
    // Alpha is written as a percentage: `FF` gives 100% and `80` (128/255) gives 50%. A named
    // colour is returned as it is, and an unknown key gives an empty string.
    QCOMPARE(theme->getSsColor("BLACK"), QStringLiteral("rgba(0, 0, 0, 100%)"));
    QCOMPARE(theme->getSsColor("HALF"), QStringLiteral("rgba(255, 0, 0, 50%)"));
    QCOMPARE(theme->getSsColor("NAMED"), QStringLiteral("teal"));
    QCOMPARE(theme->getSsColor("ABSENT"), QString());
    // A theme switch must reach colours that were asked for before.
    theme->setValueMap({{"BLACK", "#FFFFFF00"}});
    // Each call reads the current value map. After the switch, `BLACK` follows the new value and
    // `NAMED`, now absent, is empty.
    QCOMPARE(theme->getSsColor("BLACK"), QStringLiteral("rgba(255, 255, 255, 0%)"));
    QCOMPARE(theme->getSsColor("NAMED"), QString());
}

void tst_TTheme::shadowEffect_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<double>("blur");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("alpha");

    // Depths outside 0 to 5 give no effect at all.
    QTest::newRow("depth -1") << 1.0 << -1 << "center" << false << 0.0 << QPointF() << 0;
    QTest::newRow("depth 6") << 1.0 << 6 << "center" << false << 0.0 << QPointF() << 0;
    // In these rows, depths 0 to 2 and 4 scale blur and offset by the ratio. For example, depth 2
    // has blur 12 at ratio 1 and 18 at 1.5. Direction is read without regard to case and changes
    // only the offset signs, and alpha 100 for "right".
    QTest::newRow("0 any") << 1.5 << 0 << "left" << true << 7.5 << QPointF(0, 0) << 120;
    QTest::newRow("1 left") << 1.5 << 1 << "left" << true << 7.5 << QPointF(1, 1) << 120;
    QTest::newRow("1 top") << 1.0 << 1 << "TOP" << true << 5.0 << QPointF(1, 1) << 120;
    QTest::newRow("1 right") << 1.0 << 1 << "right" << true << 5.0 << QPointF(-1, 1) << 100;
    QTest::newRow("1 bottom") << 1.0 << 1 << "bottom" << true << 5.0 << QPointF(-1, -1) << 120;
    QTest::newRow("1 center") << 1.0 << 1 << "center" << true << 5.0 << QPointF(0, 0) << 120;
    QTest::newRow("2 left") << 1.5 << 2 << "Left" << true << 18.0 << QPointF(3, 3) << 150;
    QTest::newRow("2 right") << 1.5 << 2 << "right" << true << 18.0 << QPointF(-3, 3) << 150;
    QTest::newRow("2 bottom") << 1.0 << 2 << "bottom" << true << 12.0 << QPointF(-2, -2) << 150;
    QTest::newRow("2 other") << 1.0 << 2 << "" << true << 12.0 << QPointF(0, 0) << 150;
    QTest::newRow("3") << 1.3 << 3 << "left" << true << 31.0 << QPointF(0, 5.2) << 180;
    QTest::newRow("4") << 1.5 << 4 << "center" << true << 54.0 << QPointF(0, 12) << 180;
    QTest::newRow("5") << 1.0 << 5 << "center" << true << 48.0 << QPointF(0, 12) << 180;
}

void tst_TTheme::shadowEffect()
{
    QFETCH(double, ratio);
    QFETCH(int, depth);
    QFETCH(QString, direction);
    QFETCH(bool, exists);
    QFETCH(double, blur);
    QFETCH(QPointF, offset);
    QFETCH(int, alpha);

    TTheme::instance()->setDpRatio(ratio);
    // The effect comes back without a parent, so the scoped pointer must own it and delete it.
    QScopedPointer<QGraphicsDropShadowEffect> effect(TTheme::instance()->getShadowEffect(depth, direction));
    QCOMPARE(!effect.isNull(), exists);
    if (!exists)
        return;
    QVERIFY(!effect->parent());
    QCOMPARE(effect->blurRadius(), blur);
    QCOMPARE(effect->offset(), offset);
    QCOMPARE(effect->color(), QColor(0, 0, 0, alpha));
}

void tst_TTheme::loadThemeConfig()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("dark.thm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Includes a non-ASCII value, so the file is read as UTF-8 JSON.
    file.write(R"({"STYLE": "Windows", "BG_TYPE": "dark", "COLOR_ACCENT_4": "#3F82B0AF", "SIZE": 4, "NAME": "暗"})");
    file.close();

    TTheme *theme = TTheme::instance();
    QVERIFY(theme->loadThemeConfig(path));
    QCOMPARE(theme->bgType(), TTheme::Dark);
    QCOMPARE(theme->value("SIZE").toInt(), 4);
    QCOMPARE(theme->value("NAME").toString(), QStringLiteral("暗"));
    // Keys are case-sensitive: `size` does not find `SIZE`.
    QVERIFY(!theme->value("size").isValid());

    theme->setQssStr(QString());
    theme->applyTheme();
    // The `STYLE` value from the file sets the application style when the theme is applied.
    QCOMPARE(qApp->style()->metaObject()->className(), "QWindowsStyle");
    theme->setQssStr(QStringLiteral("#IF DARK\nx:${COLOR_ACCENT_4}\n#ENDIF"));
    theme->applyTheme();
    // `BG_TYPE` from the file selects the `#IF DARK` section, and the accent colour is rewritten
    // as rgba.
    QCOMPARE(qApp->styleSheet(), QStringLiteral("x:rgba(63, 130, 176, 0.686275)\n"));

    // setValueMap leaves the background kind where the last file put it.
    theme->setValueMap({{"BG_TYPE", "LIGHT"}});
    QCOMPARE(theme->bgType(), TTheme::Dark);

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"BG_TYPE": "Light"})");
    file.close();
    QVERIFY(theme->loadThemeConfig(path));
    QCOMPARE(theme->bgType(), TTheme::Light);
    // Loading a second file replaces the whole value map, so `SIZE` from the first file is gone.
    QVERIFY(!theme->value("SIZE").isValid());

    // Valid JSON that is no object reads as a theme without values.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A JSON array loads successfully but clears the values, `BG_TYPE` included.
    file.write("[1, 2]");
    file.close();
    QVERIFY(theme->loadThemeConfig(path));
    QVERIFY(!theme->value("BG_TYPE").isValid());
}

void tst_TTheme::brokenThemeFileKeepsTheme_data()
{
    // The file's content, or what stands there instead ("<none>": nothing,
    // "<device>": the zero device, "<pipe>": a pipe without writer,
    // "<large>": a regular file one byte past the bound); and the end of the
    // log line, after "theme file [name] ".
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    const QString badJson = QStringLiteral("is not a valid json format!");
    // `%1` is later filled with the path. Lines without it are compared as written.
    const QString notRegular = QStringLiteral("cannot be read: read file %1 refused: it is not a regular file");
    QTest::newRow("syntax error") << QByteArray("{\"A\": ") << badJson;
    QTest::newRow("empty file") << QByteArray() << badJson;
    QTest::newRow("missing file") << QByteArray("<none>") << badJson;
    QTest::newRow("zero device") << QByteArray("<device>") << notRegular;
    QTest::newRow("pipe without writer") << QByteArray("<pipe>") << notRegular;
    QTest::newRow("file past the bound")
            << QByteArray("<large>")
            << QStringLiteral("cannot be read: read file %1 refused: it is larger than ")
                       + QString::number(TTheme::MaxFileBytes) + QStringLiteral(" bytes");
}

void tst_TTheme::brokenThemeFileKeepsTheme()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    QString path = m_dir.filePath(QStringLiteral("broken.thm"));
    // Starts each row with no file, so "missing file" truly has none and `mkfifo` does not fail on
    // a name that already exists.
    QFile::remove(path);
    if (content == "<device>") {
        // Only read, never touched.
        path = QStringLiteral("/dev/zero");
    } else if (content == "<pipe>") {
#ifdef Q_OS_UNIX
        // Creates a FIFO at the path with no process ever opening it for writing.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
        QSKIP("pipes in the file system are a Unix thing");
#endif
    } else if (content != "<none>") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content == "<large>") {
            // Valid JSON all the same: only the size is refused.
            const QByteArray head("{\"A\": \"");
            file.write(head);
            // The 7-byte head, `MaxFileBytes` − 8 bytes of `x` and the 2-byte tail add up to
            // `MaxFileBytes` + 1 bytes.
            file.write(QByteArray(int(TTheme::MaxFileBytes) - head.size() - 1, 'x'));
            file.write("\"}");
            QCOMPARE(file.size(), TTheme::MaxFileBytes + 1);
        } else {
            file.write(content);
        }
    }
    TTheme *theme = TTheme::instance();
    // Set before the failing load, so the check below proves a failed load leaves the old values
    // in place.
    theme->setValueMap({{"KEEP", "me"}});
    QVERIFY(!theme->loadThemeConfig(path));
    QCOMPARE(theme->value("KEEP").toString(), QStringLiteral("me"));
    const QStringList lines
            = messagesContaining(QStringLiteral("theme file [%1] %2").arg(path, line.contains(QLatin1String("%1")) ? line.arg(path) : line));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("TTheme::loadThemeConfig")));
    // Removes the FIFO or file so the next row's creation starts clean.
    QFile::remove(m_dir.filePath(QStringLiteral("broken.thm")));
}

void tst_TTheme::applyTwiceKeepsTemplate()
{
    TTheme *theme = TTheme::instance();
    // One `$DP` and one value, so the second apply can show both the new ratio and the new value
    // taking effect.
    const QString qss = QStringLiteral("w:$DP(10);c:${C}");
    theme->setQssStr(qss);
    theme->setValueMap({{"C", "red"}});
    theme->applyTheme();
    QCOMPARE(qApp->styleSheet(), QStringLiteral("w:10;c:red\n"));
    theme->setDpRatio(2);
    theme->setValueMap({{"C", "blue"}});
    theme->applyTheme();
    // 10 at ratio 2 gives 20, and `C` now reads blue. Both are expanded from the stored template,
    // not from the previous sheet.
    QCOMPARE(qApp->styleSheet(), QStringLiteral("w:20;c:blue\n"));
    // `qssStr` still returns the unexpanded template after two applies.
    QCOMPARE(theme->qssStr(), qss);
}

QTEST_MAIN(tst_TTheme)
#include "tst_ttheme.moc"
