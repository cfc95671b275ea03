/*
 * Keeps a single choice among radio buttons. setItemList() turns each item into a QRadioButton,
 * and addButton() places it in the next grid cell and joins it to one exclusive QButtonGroup.
 * merge() joins buttons of other boxes to that group without placing them. Every getter (name,
 * text, icon, USER_DATA) scans the group for its checked button, so a checked merged button counts
 * too. d->buttons holds only the placed buttons; it is what clear() deletes and setColumnCount()
 * lays out again. Clicks on placed buttons are reported through TUiEvent, and any checked group
 * member emits currentNameChanged.
 */
#include "tradiobox.h"
#include "tradiobox_p.h"

#include "tdataparse.h"
#include "tresource.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "tuievent_p.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

void TRadioBoxPrivate::place(QAbstractButton *iButton, int iIndex)
{
    // Fills the grid row by row; with 4 columns, index 5 goes to row 1, column 1, and index 8
    // starts row 2.
    layout->addWidget(iButton, iIndex / columnCount, iIndex % columnCount, 1, 1);
}

QAbstractButton *TRadioBoxPrivate::checkedButton() const
{
    // Scans the whole group, so the hidden button and merged buttons count; with exclusivity at
    // most one is checked, and the first one found wins.
    const QList<QAbstractButton *> all = buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (button->isChecked())
            return button;
    }
    return nullptr;
}

TRadioBox::TRadioBox(QWidget *iParent)
    : QWidget(iParent)
    , d(new TRadioBoxPrivate(this))
{
    // The hidden button and any merged buttons never get a grid cell; only addButton() places
    // buttons.
    d->layout = new QGridLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->buttonGroup = new QButtonGroup(this);
    d->buttonGroup->setExclusive(true);
    // Kept out of d->buttons, so clear() never deletes it and layouts never place it. It is added
    // to the group first and has an empty name, so setCurrentName("") finds it before any unnamed
    // item button. Its toggled connection announces the empty name when it becomes checked.
    d->emptyButton = new QRadioButton(this);
    d->emptyButton->hide();
    d->buttonGroup->addButton(d->emptyButton, -1);
    connect(d->emptyButton, &QAbstractButton::toggled, this, &TRadioBox::onButtonToggled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Also sets the first stretch column, so the buttons sit at the left from the start.
    setColumnCount(4);
}

TRadioBox::~TRadioBox()
{
    // Merged buttons live on in their own boxes: they must not call back here.
    const QList<QAbstractButton *> all = d->buttonGroup->buttons();
    for (QAbstractButton *button : all)
        disconnect(button, nullptr, this, nullptr);
    clear();
}

void TRadioBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    // Common keys are stored first through _setData(), then the own keys below act on the plain
    // value.
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        // Skipped when the name is already current, so no button is rechecked and no toggle is
        // announced.
        if (value.toString() != currentName())
            setCurrentName(value.toString());
    } else if (iKey == QLatin1String("item_list")) {
        // The event goes out only for the attribute path; a direct setItemList() call emits the
        // itemListChanged signal alone.
        setItemList(value.toList());
        TUiEvent::send(this, this, QStringLiteral("item_list_changed"));
    } else if (iKey == QLatin1String("column_count")) {
        setColumnCount(value.toInt());
    }
}

QVariant TRadioBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return currentName();
    if (iKey == QLatin1String("item_list"))
        return TDataParse::variant2JsonStr(d->itemList, false);
    if (iKey == QLatin1String("column_count"))
        return d->columnCount;
    return _getData(this, iKey, iOptions);
}

void TRadioBox::addButtons(const QList<QAbstractButton *> &iLst)
{
    for (QAbstractButton *button : iLst)
        addButton(button);
}

QVariantList TRadioBox::itemList() const { return d->itemList; }

void TRadioBox::setItemList(const QVariantList &iItemLst)
{
    // Blocks only this widget's signals, so the toggles during the rebuild emit no
    // currentNameChanged; itemListChanged is then emitted once.
    const bool wasBlocked = blockSignals(true);
    clear();
    d->itemList = iItemLst;
    for (const QVariant &item : iItemLst) {
        auto *button = new QRadioButton(this);
        const int type = item.userType();
        // Maps and hashes are both read through the field lambda below; any other value, such as a
        // string or a number, becomes both the name and the text.
        if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
            const QVariantMap map = type == QMetaType::QVariantMap ? item.toMap() : QVariantMap();
            const QVariantHash hash = type == QMetaType::QVariantHash ? item.toHash() : QVariantHash();
            auto field = [&](const char *iKey) {
                const QString key = QLatin1String(iKey);
                return type == QMetaType::QVariantMap ? map.value(key) : hash.value(key);
            };
            button->setIcon(TResource::instance()->icon(field("icon").toString(), QStringLiteral("button"),
                                                        QStringLiteral("body")));
            button->setText(field("text").toString());
            button->setObjectName(field("name").toString());
            // An absent "data" key stores an invalid QVariant, which currentUserData() then
            // returns for that button.
            button->setProperty("USER_DATA", field("data"));
        } else {
            button->setObjectName(item.toString());
            button->setText(item.toString());
        }
        addButton(button);
    }
    blockSignals(wasBlocked);
    Q_EMIT itemListChanged();
}

void TRadioBox::writeItemList(const QVariant &iItemList)
{
    QVariant plain;
    // A value the conversion refuses leaves the current buttons unchanged.
    if (TScriptValue::argumentToPlain(iItemList, &plain))
        setItemList(plain.toList());
}

QString TRadioBox::currentName() const
{
    const QAbstractButton *button = d->checkedButton();
    return button ? button->objectName() : QString();
}

void TRadioBox::setCurrentName(const QString &iCurNameStr)
{
    const QList<QAbstractButton *> all = d->buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (button->objectName() == iCurNameStr) {
            button->setChecked(true);
            return;
        }
    }
}

QString TRadioBox::currentText() const
{
    const QAbstractButton *button = d->checkedButton();
    return button ? button->text() : QString();
}

QIcon TRadioBox::currentIcon() const
{
    const QAbstractButton *button = d->checkedButton();
    return button ? button->icon() : QIcon();
}

QVariant TRadioBox::currentUserData() const
{
    const QAbstractButton *button = d->checkedButton();
    return button ? button->property("USER_DATA") : QVariant();
}

int TRadioBox::columnCount() const { return d->columnCount; }

void TRadioBox::setColumnCount(int iCountInt)
{
    // Every placement divides by the count.
    const int count = qMax(1, iCountInt);
    const int oldColumns = d->layout->columnCount();
    d->columnCount = count;
    // Every placed button is taken out and placed again, so the order of d->buttons decides the
    // new cells.
    for (QAbstractButton *button : qAsConst(d->buttons))
        d->layout->removeWidget(button);
    for (int i = 0; i < d->buttons.size(); ++i)
        d->place(d->buttons.at(i), i);
    // Clears stretch over the wider of the old and new layouts, so the spacer column of the
    // previous count stops taking width.
    for (int c = 0; c < qMax(oldColumns, count); ++c)
        d->layout->setColumnStretch(c, 0);
    // The column just past the last button column takes all spare width; with 3 columns, column 3
    // stretches.
    d->layout->setColumnStretch(count, 1);
}

void TRadioBox::clear()
{
    // Works on a copy and empties d->buttons first, so nothing reached during the deletions sees
    // the old list.
    const QList<QAbstractButton *> listed = d->buttons;
    d->buttons.clear();
    for (QAbstractButton *button : listed) {
        d->buttonGroup->removeButton(button);
        d->layout->removeWidget(button);
        disconnect(button, nullptr, this, nullptr);
        // While onClicked() is reporting, the clicked button may still be handling its own signal,
        // so it is only hidden and deleted later.
        if (d->reporting > 0) {
            button->hide();
            button->deleteLater();
        } else {
            delete button;
        }
    }
}

void TRadioBox::clearValue()
{
    // An exclusive group refuses to uncheck its last checked button, so exclusivity is lifted for
    // the loop and then restored.
    d->buttonGroup->setExclusive(false);
    const QList<QAbstractButton *> all = d->buttonGroup->buttons();
    for (QAbstractButton *button : all)
        button->setChecked(false);
    d->buttonGroup->setExclusive(true);
}

QButtonGroup *TRadioBox::buttonGroup() const { return TScriptOwnership::kept(d->buttonGroup); }

void TRadioBox::addButton(QAbstractButton *iButtonPtr)
{
    if (!iButtonPtr)
        return;
    // The cell index is the count before appending, so buttons fill the cells in order of
    // addition.
    d->place(iButtonPtr, d->buttons.size());
    d->buttonGroup->addButton(iButtonPtr, -1);
    d->buttons.append(iButtonPtr);
    connect(iButtonPtr, &QAbstractButton::toggled, this, &TRadioBox::onButtonToggled);
    connect(iButtonPtr, &QAbstractButton::clicked, this, &TRadioBox::onClicked);
}

QList<QAbstractButton *> TRadioBox::buttons() const { return d->buttons; }

void TRadioBox::merge(QAbstractButton *iButtonPtr)
{
    if (!iButtonPtr)
        return;
    // QButtonGroup takes a button out of any group it was in, so a merged button leaves its own
    // box's group. UniqueConnection keeps a button merged twice from announcing twice.
    d->buttonGroup->addButton(iButtonPtr, -1);
    connect(iButtonPtr, &QAbstractButton::toggled, this, &TRadioBox::onButtonToggled, Qt::UniqueConnection);
}

void TRadioBox::merge(TRadioBox *iRadioBoxPtr)
{
    if (iRadioBoxPtr && iRadioBoxPtr != this)
        merge(iRadioBoxPtr->buttonGroup());
}

void TRadioBox::merge(QButtonGroup *iButtonGroupPtr)
{
    if (!iButtonGroupPtr || iButtonGroupPtr == d->buttonGroup)
        return;
    const QList<QAbstractButton *> all = iButtonGroupPtr->buttons();
    // The other group's hidden button moves over too, since it is a member like the others.
    for (QAbstractButton *button : all)
        merge(button);
}

void TRadioBox::onButtonToggled()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    // Only the button that became checked is announced; the toggle of the button losing the check
    // is ignored.
    if (button && button->isChecked())
        Q_EMIT currentNameChanged(button->objectName());
}

void TRadioBox::onClicked()
{
    // Raised while events go out, so clear() defers deletions. A false return from send() leaves
    // the counter raised and touches d no more.
    ++d->reporting;
    bool alive = TUiEvent::send(this, this, QStringLiteral("editing_finished"));
    if (alive) {
        const QString name = currentName();
        // A click on the button that is already chosen sends only editing_finished; value_changed
        // needs a name differing from the last reported one.
        if (name != d->lastValue) {
            d->lastValue = name;
            alive = TUiEvent::send(this, this, QStringLiteral("value_changed"),
                                   TUiEvent::differsFromDefaultText(this, name));
        }
    }
    if (alive)
        --d->reporting;
}
