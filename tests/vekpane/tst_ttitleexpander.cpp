// The title expander and the accordion.
#include "controlstest.h"
#include "taccordion.h"
#include "tlogger.h"
#include "tresource.h"
#include "ttitleexpander.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Registers the location enum with the meta-type system so that accordionButtons_data can use it
// as a column type and accordionButtons can read it back with QFETCH.
Q_DECLARE_METATYPE(TAccordion::AccordionLocation)

namespace {

// Depends on the indicator being the last label listed under TITLE_FRAME. A null frame would crash
// here, so every test that calls this helper first relies on the expander creating that named
// frame.
QLabel *indicator(TTitleExpander &iExpander)
{
    // The indicator is the title frame's label that is neither icon nor title.
    const QList<QLabel *> all = iExpander.findChild<QFrame *>("TITLE_FRAME")->findChildren<QLabel *>();
    return all.last();
}

// Sends a press and then a release at the same point with no modifiers, so the expander receives a
// complete click. The same helper serves clicks inside and outside the title band and with either
// mouse button.
void release(QWidget *iWidget, Qt::MouseButton iButton, const QPoint &iPos)
{
    QTest::mousePress(iWidget, iButton, Qt::NoModifier, iPos);
    QTest::mouseRelease(iWidget, iButton, Qt::NoModifier, iPos);
}

} // namespace

// QtTest runs these slots in the order they are declared. initTestCase must therefore write the
// icons before any slot checks a pixmap, and cleanupTestCase takes them away after all the other
// slots have run.
class tst_TTitleExpander : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void initialState();
    void expandShowsBodyOnce();
    void titleBandClicks_data();
    void titleBandClicks();
    void notCollapsibleIgnoresClicks();
    void toggleButtonDrivesExpansion();
    void toggleButtonRemovedBringsIndicatorBack();
    void titleWidgetsAndIcon();
    void placingIntoItselfRefused_data();
    void placingIntoItselfRefused();
    void keys();
    void raisedGetsShadow();

    void accordionWithoutLocationOnlyStores();
    void accordionButtons_data();
    void accordionButtons();
    void accordionButtonClicksToggle();
    void accordionDetachedButtonsStay();
    void accordionExpandButtonGoesWithIt();

private:
    // Holds the SVG icons for the whole run. The directory is deleted with the test object, which
    // happens after cleanupTestCase has already removed its path from TResource.
    QTemporaryDir m_icons;
};

void tst_TTitleExpander::initTestCase()
{
    QVERIFY(m_icons.isValid());
    // These are the expander's default arrows, the two arrows set in keys, and the icon used in
    // titleWidgetsAndIcon. Each one is a 16 x 16 black square, so a pixmap made from it is never
    // null.
    for (const char *name : {"angle-down", "angle-left", "angle-right", "angle-up", "gear"}) {
        QFile svg(m_icons.filePath(QLatin1String(name) + ".svg"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                  "<rect width='16' height='16' fill='#000'/></svg>");
    }
    // Lets names such as "gear" resolve to the files above. Without this, the pixmap checks in
    // later slots would see null pixmaps.
    TResource::instance()->appendIconPath(m_icons.path());
}

// Keeps the shared TResource from searching a directory that is about to be deleted.
void tst_TTitleExpander::cleanupTestCase() { TResource::instance()->removeIconPath(m_icons.path()); }

void tst_TTitleExpander::initialState()
{
    TTitleExpander expander;
    QVERIFY(!expander.isExpanded());
    QVERIFY(expander.isCollapsible());
    QCOMPARE(expander.expandedIcon(), QString("angle-down"));
    QCOMPARE(expander.collapsedIcon(), QString("angle-left"));
    QCOMPARE(expander.iconSize(), QSize(16, 16));
    QCOMPARE(expander.titleLabel()->objectName(), QString("TITLE_LABEL"));
    // The title frame is capped at 20 pixels. The clickable band tested in titleBandClicks still
    // reaches y 24, so it is not limited to the frame.
    QCOMPARE(expander.findChild<QFrame *>("TITLE_FRAME")->maximumHeight(), 20);
    // The collapsed arrow only exists because initTestCase wrote angle-left.svg.
    QVERIFY(!indicator(expander)->pixmap(Qt::ReturnByValue).isNull()); // the collapsed arrow
    QVERIFY(!expander.toggleButton());
    QVERIFY(!expander.bodyWidget());
}

// While collapsed the body is hidden. toggled fires only when the state really changes. The
// frame's SS_EXPANDED property follows the state.
void tst_TTitleExpander::expandShowsBodyOnce()
{
    TTitleExpander expander;
    auto *body = new QLabel("body");
    expander.setBodyWidget(body);
    QVERIFY(body->isHidden());
    QCOMPARE(expander.bodyWidget(), body);
    QSignalSpy spy(&expander, &TTitleExpander::toggled);

    expander.setExpanded(false); // unchanged: nothing
    QVERIFY(spy.isEmpty());
    // With no argument, setExpanded expands, as the spy's single true argument shows.
    expander.setExpanded();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0), QVariant(true));
    QVERIFY(!body->isHidden());
    QCOMPARE(expander.findChild<QFrame *>("TITLE_FRAME")->property("SS_EXPANDED"), QVariant(true));
    expander.setExpanded(true);
    QCOMPARE(spy.count(), 1);
    // Writing the "expanded" property follows the same path as setExpanded: the body is hidden,
    // one more toggled is emitted, and SS_EXPANDED goes back to false.
    expander.setProperty("expanded", false);
    QVERIFY(body->isHidden());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(expander.findChild<QFrame *>("TITLE_FRAME")->property("SS_EXPANDED"), QVariant(false));
}

// Each click lands at x 50 of a 200 x 100 expander. Left clicks from y 0 through y 24 toggle, y 25
// is the first point outside the band, and a right click never toggles.
void tst_TTitleExpander::titleBandClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("left in the band") << int(Qt::LeftButton) << 24 << true;
    QTest::newRow("left at the top") << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("left at y 25") << int(Qt::LeftButton) << 25 << false;
    QTest::newRow("right in the band") << int(Qt::RightButton) << 5 << false;
}

// The expander starts collapsed, so one toggling click leaves isExpanded equal to toggles.
void tst_TTitleExpander::titleBandClicks()
{
    QFETCH(int, button);
    QFETCH(int, y);
    QFETCH(bool, toggles);
    TTitleExpander expander;
    expander.resize(200, 100);
    QSignalSpy spy(&expander, &TTitleExpander::toggled);
    release(&expander, Qt::MouseButton(button), QPoint(50, y));
    QCOMPARE(expander.isExpanded(), toggles);
    QCOMPARE(spy.count(), toggles ? 1 : 0);
}

// When the expander is not collapsible, the arrow is hidden and band clicks do nothing. Making it
// collapsible again through the property brings the arrow back.
void tst_TTitleExpander::notCollapsibleIgnoresClicks()
{
    TTitleExpander expander;
    expander.resize(200, 100);
    expander.setCollapsible(false);
    QVERIFY(indicator(expander)->isHidden());
    release(&expander, Qt::LeftButton, QPoint(50, 5));
    QVERIFY(!expander.isExpanded());
    expander.setProperty("collapsible", true);
    QVERIFY(!indicator(expander)->isHidden());
}

// The button is placed in the title frame and takes the arrow's place. A band click checks the
// button, which in turn expands the expander. Two toggled emissions for two changes show that the
// band click does not also toggle the expander directly.
void tst_TTitleExpander::toggleButtonDrivesExpansion()
{
    TTitleExpander expander;
    expander.resize(200, 100);
    auto *toggle = new QCheckBox;
    expander.setToggleButton(toggle, 0);
    QCOMPARE(expander.toggleButton(), toggle);
    QVERIFY(indicator(expander)->isHidden());
    QCOMPARE(toggle->parentWidget(), expander.findChild<QFrame *>("TITLE_FRAME"));

    QSignalSpy spy(&expander, &TTitleExpander::toggled);
    release(&expander, Qt::LeftButton, QPoint(150, 10)); // the band toggles the button
    QVERIFY(toggle->isChecked());
    QVERIFY(expander.isExpanded());
    toggle->click();
    QVERIFY(!expander.isExpanded());
    QCOMPARE(spy.count(), 2);
}

// Passing null removes the button: the arrow returns and the button's checked state no longer
// reaches the expander.
void tst_TTitleExpander::toggleButtonRemovedBringsIndicatorBack()
{
    TTitleExpander expander;
    QCheckBox toggle;
    expander.setToggleButton(&toggle);
    expander.setToggleButton(nullptr);
    QVERIFY(!indicator(expander)->isHidden());
    toggle.setChecked(true); // disconnected
    QVERIFY(!expander.isExpanded());
    expander.setToggleButton(nullptr); // nothing to disconnect
}

// A title widget is placed in the frame, and a null one is ignored. Setting the icon size before
// the icon makes the 16 x 16 SVG render at 12 x 12. An empty icon name hides the icon label.
void tst_TTitleExpander::titleWidgetsAndIcon()
{
    TTitleExpander expander;
    auto *extra = new QLabel("extra");
    expander.addTitleWidget(extra, 0, 0, Qt::AlignVCenter);
    QCOMPARE(extra->parentWidget(), expander.findChild<QFrame *>("TITLE_FRAME"));
    expander.addTitleWidget(nullptr); // ignored

    expander.setIconSize(QSize(12, 12));
    expander.setIcon("gear");
    const QList<QLabel *> labels = expander.findChild<QFrame *>("TITLE_FRAME")->findChildren<QLabel *>();
    // The icon label is taken as the first label of the frame, ahead of the extra label added just
    // above.
    QLabel *icon = labels.first();
    QVERIFY(!icon->isHidden());
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(12, 12));
    expander.setIcon("");
    QVERIFY(icon->isHidden());

    expander.setTextAlignment(Qt::AlignRight);
    QCOMPARE(expander.textAlignment(), Qt::Alignment(Qt::AlignRight));
}

void tst_TTitleExpander::placingIntoItselfRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("itself"); // else the expander's parent
    for (const char *call : {"setBodyWidget", "addTitleWidget"}) {
        QTest::addRow("%s/itself", call) << call << true;
        QTest::addRow("%s/its parent", call) << call << false;
    }
    // Only a button goes there, and the expander is none.
    QTest::newRow("setToggleButton/its parent") << "setToggleButton" << false;
}

// Each row tries to place into the expander either the expander itself or one of its ancestors.
// The call must be refused with one log line, and it must leave no body, no toggle button, no new
// children and the same parent.
void tst_TTitleExpander::placingIntoItselfRefused()
{
    QFETCH(QString, call);
    QFETCH(bool, itself);
    // A button is the only kind the toggle slot takes: the expander sits in
    // one to be its parent.
    QToolButton top;
    // The expander is a child of top, so putting top inside the expander would make top its own
    // ancestor.
    auto *expander = new TTitleExpander(&top);
    QWidget *placed = itself ? static_cast<QWidget *>(expander) : &top;
    // Counted before the call, so any widget or layout the refused call leaves behind changes the
    // count.
    const int children = expander->findChildren<QObject *>().size();
    QSignalSpy logged(TLogger::instance(), &TLogger::logWrited);
    // Expects the refusal to be printed as a debug message that matches this pattern, and keeps
    // that message out of the test output.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\[ERROR\\].*; nothing changed")));
    if (call == QLatin1String("setBodyWidget"))
        expander->setBodyWidget(placed);
    else if (call == QLatin1String("addTitleWidget"))
        expander->addTitleWidget(placed);
    else
        expander->setToggleButton(&top);
    QCOMPARE(logged.count(), 1);
    // The logged text must name the call it came from, for example "TTitleExpander::setBodyWidget:
    // a ".
    QVERIFY2(logged.at(0).at(0).toString().startsWith(QStringLiteral("TTitleExpander::%1: a ").arg(call)),
             qPrintable(logged.at(0).at(0).toString()));
    QVERIFY(!expander->bodyWidget());
    QVERIFY(!expander->toggleButton());
    QCOMPARE(expander->findChildren<QObject *>().size(), children);
    QCOMPARE(expander->parent(), &top);
}

// setAttr keys are mapped onto the setters. Expanding through "expanded" emits toggled once.
// getAttr gives an invalid value for "expanded", while "text" can also be read as a Qt property.
void tst_TTitleExpander::keys()
{
    TTitleExpander expander;
    QSignalSpy spy(&expander, &TTitleExpander::toggled);
    expander.setAttr("text", "Drilling");
    expander.setAttr("icon", "gear");
    expander.setAttr("expanded", true);
    expander.setAttr("expanded_icon", "angle-up");
    expander.setAttr("collapsed_icon", "angle-right");
    QCOMPARE(expander.text(), QString("Drilling"));
    QCOMPARE(expander.getAttr("text"), QVariant("Drilling"));
    QCOMPARE(expander.getAttr("icon"), QVariant("gear"));
    QVERIFY(expander.isExpanded());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(expander.expandedIcon(), QString("angle-up"));
    QCOMPARE(expander.collapsedIcon(), QString("angle-right"));
    QVERIFY(!expander.getAttr("expanded").isValid()); // written only
    QCOMPARE(expander.property("text"), QVariant("Drilling"));
}

// The raised style installs a drop shadow. A later setAttr call replaces it: the QPointer becomes
// null once the first effect is deleted, and a new effect takes its place.
void tst_TTitleExpander::raisedGetsShadow()
{
    TTitleExpander expander;
    expander.setAttr("text", "flat");
    QVERIFY(!expander.graphicsEffect());
    expander.setAttr("style", "type=raised");
    QPointer<QGraphicsEffect> first = expander.graphicsEffect();
    QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(first.data()));
    expander.setAttr("text", "again");
    QVERIFY(first.isNull());
    QVERIFY(expander.graphicsEffect());
}

// Until a location is set there are no buttons, so setIsExpanded only records the state and
// neither hides nor moves anything. The default duration is 300. A location cast from 7 creates no
// buttons either.
void tst_TTitleExpander::accordionWithoutLocationOnlyStores()
{
    QWidget parent;
    auto *accordion = new TAccordion(&parent);
    QVERIFY(accordion->isExpanded());
    QCOMPARE(accordion->animationDuration(), 300);
    accordion->setAnimationDuration(120);
    QCOMPARE(accordion->animationDuration(), 120);
    accordion->setIsExpanded(false);
    QVERIFY(!accordion->isExpanded());
    QVERIFY(!accordion->isHidden()); // no buttons: nothing moves or hides
    QVERIFY(!accordion->expandButton());
    QVERIFY(!accordion->collapseButton());
    accordion->setAccordionLocation(TAccordion::AccordionLocation(7));
    QVERIFY(!accordion->expandButton());
}

// Worked values for the left row: the collapse button sits at 100 - 16 + 3 = 87, 4, so its right
// edge plus the offset lies on the accordion's right edge. The expand button sits at the offset
// alone, 5, 6, in the parent. For the upper row the collapse button is at x (100 - 16) / 2 + 3 =
// 45 and y 80 + 4 - 24 = 60.
void tst_TTitleExpander::accordionButtons_data()
{
    QTest::addColumn<TAccordion::AccordionLocation>("location");
    QTest::addColumn<QPoint>("collapseAt"); // in the accordion, expanded
    QTest::addColumn<QPoint>("expandAt");   // in the parent, collapsed

    // Parent 400 x 300, accordion 100 x 80, buttons 16 x 24, offsets (3, 4) and (5, 6).
    QTest::newRow("left") << TAccordion::LeftSide << QPoint(100 + 3 - 16, 4) << QPoint(5, 6);
    QTest::newRow("right") << TAccordion::RightSide << QPoint(3, 4) << QPoint(400 + 5 - 16, 6);
    QTest::newRow("upper") << TAccordion::UpperSide << QPoint((100 - 16) / 2 + 3, 80 + 4 - 24)
                           << QPoint((400 - 16) / 2 + 5, 6);
    QTest::newRow("lower") << TAccordion::LowerSide << QPoint((100 - 16) / 2 + 3, 4)
                           << QPoint((400 - 16) / 2 + 5, 300 + 6 - 24);
}

// The expand button lives in the parent, so it stays visible once the accordion hides. The
// collapse button lives inside the accordion. Each state shows exactly one of the two buttons.
void tst_TTitleExpander::accordionButtons()
{
    QFETCH(TAccordion::AccordionLocation, location);
    QFETCH(QPoint, collapseAt);
    QFETCH(QPoint, expandAt);

    QWidget parent;
    parent.resize(400, 300);
    auto *accordion = new TAccordion(&parent);
    accordion->resize(100, 80);
    accordion->setCollapseButtonOffset(3, 4);
    accordion->setExpandButtonOffset(5, 6);
    accordion->setAccordionLocation(location);
    QCOMPARE(accordion->accordionLocation(), location);
    QToolButton *expand = accordion->expandButton();
    QToolButton *collapse = accordion->collapseButton();
    QVERIFY(expand && collapse);
    QCOMPARE(expand->parentWidget(), &parent);
    QCOMPARE(collapse->parentWidget(), accordion);
    QCOMPARE(expand->size(), QSize(16, 24));
    QCOMPARE(expand->property("SS_TYPE"), QVariant("FLAT"));
    QVERIFY(!expand->icon().isNull());

    QVERIFY(!accordion->isHidden());
    QVERIFY(expand->isHidden());
    QVERIFY(!collapse->isHidden());
    QCOMPARE(collapse->pos(), collapseAt);

    accordion->setIsExpanded(false);
    QVERIFY(accordion->isHidden());
    QVERIFY(collapse->isHidden());
    QVERIFY(!expand->isHidden());
    QCOMPARE(expand->pos(), expandAt);

    // A second location keeps the same buttons.
    accordion->setAccordionLocation(location);
    QCOMPARE(accordion->expandButton(), expand);
    // findChildren searches recursively, so this count includes the collapse button inside the
    // accordion. The count shows that setting the location again created no extra buttons.
    QCOMPARE(parent.findChildren<QToolButton *>().size(), 2);
}

// Each button click flips the state. After the location changes, a single click must still
// collapse the accordion; a second connection would make it toggle twice and end up expanded
// again.
void tst_TTitleExpander::accordionButtonClicksToggle()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *accordion = new TAccordion(&parent);
    accordion->setAccordionLocation(TAccordion::LeftSide);
    accordion->collapseButton()->click();
    QVERIFY(!accordion->isExpanded());
    QVERIFY(accordion->isHidden());
    accordion->expandButton()->click();
    QVERIFY(accordion->isExpanded());
    QVERIFY(!accordion->isHidden());
    // Both were connected once: one click, one toggle.
    accordion->setAccordionLocation(TAccordion::RightSide);
    accordion->collapseButton()->click();
    QVERIFY(!accordion->isExpanded());
}

// Detached buttons keep the positions they were moved to, through state changes and through
// resizes that lay the accordion out again.
void tst_TTitleExpander::accordionDetachedButtonsStay()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *accordion = new TAccordion(&parent);
    accordion->resize(100, 80);
    parent.show(); // resize events reach only a visible panel
    accordion->setAccordionLocation(TAccordion::RightSide);
    accordion->setExpandButtonDetached(true);
    accordion->setCollapseButtonDetached(true);
    accordion->expandButton()->move(1, 2);
    accordion->collapseButton()->move(3, 4);
    accordion->setIsExpanded(false);
    QCOMPARE(accordion->expandButton()->pos(), QPoint(1, 2));
    QVERIFY(!accordion->expandButton()->isHidden());
    accordion->setIsExpanded(true);
    QCOMPARE(accordion->collapseButton()->pos(), QPoint(3, 4));
    accordion->resize(150, 80); // a resize lays out again
    QCOMPARE(accordion->collapseButton()->pos(), QPoint(3, 4));
    accordion->setCollapseButtonDetached(false);
    accordion->resize(160, 80);
    // Once attached again, the next resize puts the collapse button at the right-side position
    // with the default zero offsets, which is 0, 0. In the right row of accordionButtons the
    // offset of 3, 4 gave 3, 4.
    QCOMPARE(accordion->collapseButton()->pos(), QPoint(0, 0));
}

// The expand button is parented to the accordion's parent, yet it is deleted together with the
// accordion. Without a parent the button is placed on the accordion itself, and collapsing only
// changes the state.
void tst_TTitleExpander::accordionExpandButtonGoesWithIt()
{
    QWidget parent;
    auto *accordion = new TAccordion(&parent);
    accordion->setAccordionLocation(TAccordion::UpperSide);
    QPointer<QToolButton> expand = accordion->expandButton();
    delete accordion;
    QVERIFY(expand.isNull());

    // Without a parent the button stays on the panel instead of becoming a window.
    TAccordion lonely;
    lonely.setAccordionLocation(TAccordion::LeftSide);
    QCOMPARE(lonely.expandButton()->parentWidget(), &lonely);
    lonely.setIsExpanded(false); // no parent to fold into
    QVERIFY(!lonely.isExpanded());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TTitleExpander)
#include "tst_ttitleexpander.moc"
