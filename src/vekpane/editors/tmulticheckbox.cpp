/*
 * Groups check boxes whose checked names, joined with commas, form the value. Boxes made from an
 * item list are owned and deleted here; those given to addButton are placed but not owned; merged
 * ones are only followed, not placed. The list holds guarded pointers, so boxes deleted elsewhere
 * drop out. The layout is a flow layout, or a grid once the column count is one or more. An
 * optional parent button checks or clears every box when clicked and mirrors their state when one
 * toggles. A counter of running emissions makes clear defer deleting owned boxes.
 */
#include "tmulticheckbox.h"
#include "tmulticheckbox_p.h"

#include "tcheckbox.h"
#include "tdataparse.h"
#include "tflowlayout.h"
#include "tresource.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "ttheme.h"
#include "tuievent_p.h"

#include <QGridLayout>

#include <algorithm>

QList<TCheckBox *> TMultiCheckBoxPrivate::liveButtons() const
{
    // Boxes deleted elsewhere have a null guard and are left out; the order of adding is kept.
    QList<TCheckBox *> result;
    for (const QPointer<TCheckBox> &box : buttons) {
        if (box)
            result.append(box);
    }
    return result;
}

QList<TCheckBox *> TMultiCheckBoxPrivate::placedButtons() const
{
    // Merged boxes sit in another group's layout, so they are left out; the count of the rest is
    // the next grid index.
    QList<TCheckBox *> result = liveButtons();
    result.erase(std::remove_if(result.begin(), result.end(),
                                [this](TCheckBox *iBox) { return mergedButtons.contains(iBox); }),
                 result.end());
    return result;
}

void TMultiCheckBoxPrivate::spacing(int *oMargin, int *oHSpacing, int *oVSpacing) const
{
    *oMargin = *oHSpacing = *oVSpacing = 0;
    // Only the left margin is read; a layout of any other type gives zeros.
    if (auto *flow = qobject_cast<TFlowLayout *>(layout)) {
        *oMargin = flow->contentsMargins().left();
        *oHSpacing = flow->horizontalSpacing();
        *oVSpacing = flow->verticalSpacing();
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        *oMargin = grid->contentsMargins().left();
        *oHSpacing = grid->horizontalSpacing();
        *oVSpacing = grid->verticalSpacing();
    }
}

void TMultiCheckBoxPrivate::place(TCheckBox *iBox, int iIndex, Qt::Alignment iAlignment)
{
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        // Row-major: with 3 columns, index 7 goes to row 2, column 1; a column count below 1
        // counts as 1 here.
        const int columns = qMax(1, columnCount);
        grid->addWidget(iBox, iIndex / columns, iIndex % columns, 1, 1, iAlignment);
    } else {
        // A flow layout appends, ignoring index and alignment.
        layout->addWidget(iBox);
    }
}

TMultiCheckBox::TMultiCheckBox(QWidget *iParent)
    : QWidget(iParent)
    , d(new TMultiCheckBoxPrivate(this))
{
    // Starts as a flow layout with a margin of 1, horizontal spacing dp(16) and vertical spacing
    // dp(8).
    d->layout = new TFlowLayout(this, 1, TTheme::instance()->dp(16), TTheme::instance()->dp(8));
}

TMultiCheckBox::~TMultiCheckBox()
{
    // Disconnects the parent button's clicks from this group before the owned boxes are deleted.
    setParentButton(nullptr);
    clear();
}

void TMultiCheckBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        const QString text = value.toString();
        // Names already checked in this order are not set again; setCurrentName clears every box
        // before checking the named ones.
        if (text != currentName(QStringLiteral(",")))
            setCurrentName(text, QStringLiteral(","));
    } else if (iKey == QLatin1String("current_names")) {
        setCurrentNames(value.toStringList());
    } else if (iKey == QLatin1String("item_list")) {
        setItemList(value.toList());
    } else if (iKey == QLatin1String("column_count")) {
        setColumnCount(value.toInt());
    } else if (iKey == QLatin1String("style")) {
        // Every live box takes the style, merged ones included.
        const QList<TCheckBox *> boxes = d->liveButtons();
        for (TCheckBox *box : boxes)
            box->setAttr(QStringLiteral("style"), value);
    } else if (iKey == QLatin1String("parent_button")) {
        // Only a real object pointer: a number or text is never taken for an address.
        if (value.userType() == QMetaType::QObjectStar
            || QMetaType::typeFlags(value.userType()).testFlag(QMetaType::PointerToQObject)) {
            // Anything that is not a button, a null pointer too, is ignored, so this key cannot
            // clear the parent button.
            if (auto *button = qobject_cast<QAbstractButton *>(value.value<QObject *>()))
                setParentButton(button);
        }
    }
}

QVariant TMultiCheckBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return currentName(QStringLiteral(","));
    if (iKey == QLatin1String("current_names"))
        return currentNames();
    if (iKey == QLatin1String("item_list"))
        return d->itemList;
    if (iKey == QLatin1String("column_count"))
        return d->columnCount;
    return _getData(this, iKey, iOptions);
}

QStringList TMultiCheckBox::currentNames() const
{
    QStringList names;
    const QList<TCheckBox *> boxes = d->liveButtons();
    // Names come in the order of adding, not the order they were set in; boxes sharing a name each
    // add it.
    for (TCheckBox *box : boxes) {
        if (box->isChecked())
            names.append(box->objectName());
    }
    return names;
}

void TMultiCheckBox::setCurrentNames(const QStringList &iCurNameStrLst)
{
    // Names matching no box are ignored; each box whose state changes emits toggled, so
    // onButtonToggled runs once per change.
    selectAll(false);
    for (const QString &name : iCurNameStrLst) {
        if (TCheckBox *box = checkButton(name))
            box->setChecked(true);
    }
}

void TMultiCheckBox::writeCurrentNames(const QVariant &iCurrentNames)
{
    QVariant plain;
    // When the argument cannot be made plain, the selection is left unchanged.
    if (TScriptValue::argumentToPlain(iCurrentNames, &plain))
        setCurrentNames(plain.toStringList());
}

QString TMultiCheckBox::currentName(const QString &iSepStr) const { return currentNames().join(iSepStr); }

void TMultiCheckBox::setCurrentName(const QString &iCurNameStr, const QString &iSepStr)
{
    // Empty parts are kept: "a,,b" also asks for a box with an empty name.
    setCurrentNames(iCurNameStr.split(iSepStr, Qt::KeepEmptyParts, Qt::CaseSensitive));
}

QList<QIcon> TMultiCheckBox::currentIcons() const
{
    QList<QIcon> icons;
    const QList<TCheckBox *> boxes = d->liveButtons();
    for (TCheckBox *box : boxes) {
        // Same order as currentNames, so the lists line up by index.
        if (box->isChecked())
            icons.append(box->icon());
    }
    return icons;
}

QVariantList TMultiCheckBox::currentUserDatas() const
{
    QVariantList datas;
    const QList<TCheckBox *> boxes = d->liveButtons();
    for (TCheckBox *box : boxes) {
        if (box->isChecked())
            datas.append(box->property("USER_DATA"));
    }
    return datas;
}

void TMultiCheckBox::select(const QString &iNameStr, bool iFlagStr)
{
    // An unknown name does nothing.
    if (TCheckBox *box = checkButton(iNameStr))
        box->setChecked(iFlagStr);
}

void TMultiCheckBox::selectAll(bool iFlagBol)
{
    const QList<TCheckBox *> boxes = d->liveButtons();
    for (TCheckBox *box : boxes)
        box->setChecked(iFlagBol);
}

int TMultiCheckBox::columnCount() const { return d->columnCount; }

void TMultiCheckBox::setColumnCount(int iCountInt)
{
    d->columnCount = iCountInt;
    int margin, hSpacing, vSpacing;
    // Spacing is read before the old layout goes, and carried over to the new one.
    d->spacing(&margin, &hSpacing, &vSpacing);
    const QList<TCheckBox *> placed = d->placedButtons();
    for (TCheckBox *box : placed)
        d->layout->removeWidget(box);
    // A widget has only one layout, so the old one must be gone before the new layout is made with
    // this as parent.
    delete d->layout;
    // A count below 1 goes back to a flow layout.
    if (iCountInt < 1) {
        auto *flow = new TFlowLayout(this, margin, hSpacing, vSpacing);
        d->layout = flow;
    } else {
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(margin, margin, margin, margin);
        grid->setVerticalSpacing(vSpacing);
        grid->setHorizontalSpacing(hSpacing);
        d->layout = grid;
    }
    // Placed boxes return in their earlier order, with no alignment.
    for (int i = 0; i < placed.size(); ++i)
        d->place(placed.at(i), i, Qt::Alignment());
}

void TMultiCheckBox::clear()
{
    // The list is copied and emptied first, so nothing reached during the loop still finds these
    // boxes.
    const QList<QPointer<TCheckBox>> listed = d->buttons;
    d->buttons.clear();
    for (const QPointer<TCheckBox> &box : listed) {
        if (!box)
            continue;
        disconnect(box, nullptr, this, nullptr);
        // Merged boxes belong to another layout: they are only disconnected.
        if (d->mergedButtons.contains(box))
            continue;
        d->layout->removeWidget(box);
        // Boxes given through addButton are removed from the layout but not deleted.
        if (!d->ownButtons.contains(box))
            continue;
        // While a signal from a box is being reported, the box is only hidden and deleted later,
        // as that emission may still be running inside it.
        if (d->reporting > 0) {
            box->hide();
            box->deleteLater();
        } else {
            delete box;
        }
    }
    d->ownButtons.clear();
    d->mergedButtons.clear();
}

void TMultiCheckBox::addButton(TCheckBox *iButtonPtr)
{
    if (!iButtonPtr)
        return;
    // Goes after the boxes already placed, left-aligned, taking the group's style; it is not
    // owned, so clear never deletes it.
    d->place(iButtonPtr, d->placedButtons().size(), Qt::AlignLeft);
    iButtonPtr->setAttr(QStringLiteral("style"), getAttr(QStringLiteral("style")));
    d->buttons.append(iButtonPtr);
    connect(iButtonPtr, &QAbstractButton::toggled, this, &TMultiCheckBox::onButtonToggled);
    connect(iButtonPtr, &TCheckBox::signal, this, &TMultiCheckBox::onNotification);
}

QList<TCheckBox *> TMultiCheckBox::buttons() const { return d->liveButtons(); }

void TMultiCheckBox::merge(TCheckBox *iButtonPtr)
{
    if (!iButtonPtr)
        return;
    // A merged box counts for names, toggles and the parent button, but its notifications are not
    // forwarded.
    d->buttons.append(iButtonPtr);
    d->mergedButtons.insert(iButtonPtr);
    connect(iButtonPtr, &QAbstractButton::toggled, this, &TMultiCheckBox::onButtonToggled);
}

void TMultiCheckBox::merge(TMultiCheckBox *iCheckBoxPtr)
{
    if (!iCheckBoxPtr || iCheckBoxPtr == this)
        return;
    // Takes the other group's live boxes as they stand now; boxes it gains later are not followed.
    const QList<TCheckBox *> boxes = iCheckBoxPtr->buttons();
    for (TCheckBox *box : boxes)
        merge(box);
}

QAbstractButton *TMultiCheckBox::parentButton() const { return TScriptOwnership::kept(d->parentButton); }

void TMultiCheckBox::setParentButton(QAbstractButton *iButtonPtr)
{
    // The old button is disconnected before it is replaced.
    if (d->parentButton)
        disconnect(d->parentButton, &QAbstractButton::clicked, this, &TMultiCheckBox::selectAll);
    d->parentButton = iButtonPtr;
    // clicked carries the checked state to selectAll, so checking the parent checks every box and
    // unchecking it clears them.
    if (iButtonPtr)
        connect(iButtonPtr, &QAbstractButton::clicked, this, &TMultiCheckBox::selectAll);
}

QVariantList TMultiCheckBox::itemList() const { return d->itemList; }

void TMultiCheckBox::setItemList(const QVariantList &iItemLst)
{
    // Lists are compared as JSON text; equal contents skip the rebuild and the event.
    if (TDataParse::variant2JsonStr(iItemLst) == TDataParse::variant2JsonStr(d->itemList))
        return;
    // Blocks this group's own signals while boxes are built; clear also drops boxes from addButton
    // and merge.
    const bool wasBlocked = blockSignals(true);
    clear();
    const QVariantList oldList = d->itemList;
    d->itemList = iItemLst;
    // Each item is a map; keys name, value, icon, text and data are read when present.
    for (const QVariant &item : iItemLst) {
        const QVariantMap map = item.toMap();
        auto *box = new TCheckBox(this);
        if (map.contains(QStringLiteral("name")))
            box->setObjectName(map.value(QStringLiteral("name")).toString());
        if (map.contains(QStringLiteral("value")))
            box->setAttr(QStringLiteral("value"), map.value(QStringLiteral("value")));
        if (map.contains(QStringLiteral("icon")))
            box->setIcon(TResource::instance()->icon(map.value(QStringLiteral("icon")).toString(),
                                                     QStringLiteral("button"), QStringLiteral("body")));
        if (map.contains(QStringLiteral("text")))
            box->setText(map.value(QStringLiteral("text")).toString());
        if (map.contains(QStringLiteral("data")))
            box->setProperty("USER_DATA", map.value(QStringLiteral("data")));
        d->ownButtons.insert(box);
        addButton(box);
    }
    blockSignals(wasBlocked);
    // Sent after signals are unblocked, with both the old and the new list.
    TUiEvent::send(this, this, QStringLiteral("item_list_changed"),
                   QVariantMap {{QStringLiteral("old"), oldList}, {QStringLiteral("new"), iItemLst}});
}

QVariantMap TMultiCheckBox::getTipTexts() const
{
    QVariantMap tips;
    const QList<TCheckBox *> boxes = d->liveButtons();
    // Keyed by name; when names repeat, the last box wins.
    for (TCheckBox *box : boxes)
        tips.insert(box->objectName(), box->tipText());
    return tips;
}

void TMultiCheckBox::setTipTexts(const QVariantMap &iData)
{
    const QList<TCheckBox *> boxes = d->liveButtons();
    for (TCheckBox *box : boxes) {
        // Boxes whose name is missing from the map keep their tip.
        if (iData.contains(box->objectName()))
            box->setTipText(iData.value(box->objectName()).toString());
    }
}

TCheckBox *TMultiCheckBox::checkButton(const QString &iName) const
{
    const QList<TCheckBox *> boxes = d->liveButtons();
    for (TCheckBox *box : boxes) {
        // The first box with the name wins.
        if (box->objectName() == iName)
            return TScriptOwnership::kept(box);
    }
    return nullptr;
}

int TMultiCheckBox::horizontalSpacing() const
{
    int margin, hSpacing, vSpacing;
    d->spacing(&margin, &hSpacing, &vSpacing);
    return hSpacing;
}

int TMultiCheckBox::verticalSpacing() const
{
    int margin, hSpacing, vSpacing;
    d->spacing(&margin, &hSpacing, &vSpacing);
    return vSpacing;
}

int TMultiCheckBox::margin() const
{
    int margin, hSpacing, vSpacing;
    d->spacing(&margin, &hSpacing, &vSpacing);
    return margin;
}

void TMultiCheckBox::setHorizontalSpacing(int iSpace)
{
    if (auto *flow = qobject_cast<TFlowLayout *>(d->layout))
        flow->setHorizontalSpacing(iSpace);
    else if (auto *grid = qobject_cast<QGridLayout *>(d->layout))
        grid->setHorizontalSpacing(iSpace);
}

void TMultiCheckBox::setVerticalSpacing(int iSpace)
{
    if (auto *flow = qobject_cast<TFlowLayout *>(d->layout))
        flow->setVerticalSpacing(iSpace);
    else if (auto *grid = qobject_cast<QGridLayout *>(d->layout))
        grid->setVerticalSpacing(iSpace);
}

void TMultiCheckBox::setMargin(int iMargin)
{
    // All four sides take the same margin; other layout types are left alone.
    if (qobject_cast<TFlowLayout *>(d->layout) || qobject_cast<QGridLayout *>(d->layout))
        d->layout->setContentsMargins(iMargin, iMargin, iMargin, iMargin);
}

void TMultiCheckBox::onButtonToggled()
{
    const QStringList names = currentNames();
    if (QAbstractButton *parent = d->parentButton) {
        auto *parentBox = qobject_cast<QCheckBox *>(parent);
        const int total = d->liveButtons().size();
        // Example: with 2 of 3 boxes checked, a parent that is a check box shows partly checked;
        // any other button is left as it is.
        if (names.isEmpty()) {
            parent->setChecked(false);
        } else if (names.size() == total) {
            parent->setChecked(true);
            if (parentBox)
                parentBox->setCheckState(Qt::Checked);
        } else if (parentBox) {
            parentBox->setCheckState(Qt::PartiallyChecked);
        }
    }
    // The count tells clear that a report is running; if a listener destroyed the group, the guard
    // is null and nothing is touched.
    ++d->reporting;
    const QPointer<TMultiCheckBox> guard(this);
    Q_EMIT currentNamesChanged(names);
    if (guard)
        --d->reporting;
}

void TMultiCheckBox::onNotification(const QString &iType, const QVariant &iData, const QString &iUuid)
{
    // Only editing_finished is passed on.
    if (iType != QLatin1String("editing_finished"))
        return;
    ++d->reporting;
    const QPointer<TMultiCheckBox> guard(this);
    Q_EMIT signal(iType, iData, iUuid);
    if (!guard)
        return;
    const QString value = currentName(QStringLiteral(","));
    // value_changed is sent only when the joined names differ from those last reported; the new
    // value is stored before sending.
    if (value != d->lastValue) {
        d->lastValue = value;
        if (!TUiEvent::send(this, this, QStringLiteral("value_changed"), TUiEvent::differsFromDefaultText(this, value)))
            return;
    }
    --d->reporting;
}
