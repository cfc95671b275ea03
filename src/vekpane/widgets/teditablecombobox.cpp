/*
 * An always-editable combo box configured by string keys for scripts. The "item_list" key installs
 * a new completer built from the list, then refills the items through setItemList(). setItemList()
 * fills the items with the box's signals blocked, so clearing and inserting send no index change,
 * then emits itemListChanged() once. A stored flag gates the mouse wheel. Leaving the box sends
 * two events in order, and either one can stop the base focus-out handling.
 */
#include "teditablecombobox.h"
#include "teditablecombobox_p.h"

#include "tscriptvalue.h"
#include "tuievent_p.h"

#include <QCompleter>
#include <QWheelEvent>

TEditableComboBox::TEditableComboBox(QWidget *iParent)
    : QComboBox(iParent)
    , d(new TEditableComboBoxPrivate(this))
{
    setEditable(true);
}

TEditableComboBox::~TEditableComboBox() = default;

void TEditableComboBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("item_list")) {
        // An invalid value is ignored here, although _setData() has already stored it.
        if (!value.isValid())
            return;
        const QStringList items = value.toStringList();
        // A new completer is installed before the previous one is deleted, so the box always has a
        // live completer.
        auto *completer = new QCompleter(items, this);
        setCompleter(completer);
        delete d->completer;
        d->completer = completer;
        setItemList(items);
    } else if (iKey == QLatin1String("value")) {
        // Only a real string is written; for example, the number 5 leaves the text as it was.
        if (value.userType() == QMetaType::QString)
            setCurrentText(value.toString());
    } else if (iKey == QLatin1String("index")) {
        // Only integer types select an index; a double such as 2.0 is ignored.
        if (value.userType() == QMetaType::Int || value.userType() == QMetaType::UInt)
            setCurrentIndex(value.toInt());
    }
}

QVariant TEditableComboBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    // The list is read back under "itemList", while it is written under "item_list".
    if (iKey == QLatin1String("itemList"))
        return itemList();
    if (iKey == QLatin1String("value"))
        return currentText();
    if (iKey == QLatin1String("index"))
        return currentIndex();
    return _getData(this, iKey, iOptions);
}

QStringList TEditableComboBox::itemList() const { return d->itemList; }

void TEditableComboBox::setItemList(const QStringList &iItemStrLst)
{
    d->itemList = iItemStrLst;
    // The previous blocking state is restored rather than cleared, so a caller that had already
    // blocked the box's signals keeps them blocked.
    const bool wasBlocked = blockSignals(true);
    clear();
    insertItems(0, iItemStrLst);
    blockSignals(wasBlocked);
    Q_EMIT itemListChanged();
}

void TEditableComboBox::writeItemList(const QVariant &iItemList)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iItemList, &plain))
        setItemList(plain.toStringList());
}

bool TEditableComboBox::isWheelEnabled() const { return d->wheelEnabled; }

void TEditableComboBox::setWheelEnabled(bool iYBol) { d->wheelEnabled = iYBol; }

void TEditableComboBox::indexChanged(int newIndx)
{
    TUiEvent::send(this, this, QStringLiteral("index_changed"), newIndx);
}

void TEditableComboBox::wheelEvent(QWheelEvent *iEvent)
{
    // Disabled, the wheel is swallowed, as by the other combo box of the
    // library: it neither changes the item nor travels on to the form.
    if (d->wheelEnabled)
        QComboBox::wheelEvent(iEvent);
    else
        iEvent->accept();
}

void TEditableComboBox::focusOutEvent(QFocusEvent *iEvent)
{
    // If either send returns false, the method returns before the base handler runs. The second
    // event carries whether the current text differs from the stored default.
    if (!TUiEvent::send(this, this, QStringLiteral("editing_finished")))
        return;
    if (!TUiEvent::send(this, this, QStringLiteral("value_changed"),
                        TUiEvent::differsFromStoredDefault(this, currentText())))
        return;
    QComboBox::focusOutEvent(iEvent);
}
