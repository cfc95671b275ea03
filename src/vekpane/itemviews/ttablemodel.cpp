/*
 * Keeps a flat table of TTableItem rows that the model owns and deletes. Each row holds its values
 * in the order of the data key list. The header item list describes the row header in element 0
 * and column c in element c + 1; cell data, header text and flags come from cell rules looked up
 * by that element number, and those rules are invalidated whenever the header or the keys change.
 * Every insertion passes through TTableModelPrivate::insertItems, and every reorder passes through
 * moveItem. Visibility is a per-row flag that the model only stores and reports through
 * rowVisibleChanged. Drag mode 1 turns drag and drop into single-row moves.
 */
#include "ttablemodel.h"
#include "ttablemodel_p.h"

#include "titemdatarole.h"
#include "titemdatarole_p.h"
#include "titemmodelsupport_p.h"
#include "tscriptvalue.h"
#include "ttableitem.h"
#include "ttableitem_p.h"
#include "tuiutil.h"

#include <QDataStream>
#include <QMimeData>

#include <algorithm>

namespace {

// The only type offered and accepted: mimeData writes the first dragged row into it as a qint32,
// and dropMimeData reads that row back.
const char dragMimeType[] = "application/vek.tmodel_drag";
// The "flags" role, whose column key "flagsRole" gives a cell's item flags.
const int flagsRole = Qt::UserRole + 6;

} // namespace

// Hands the row's value vector and the model's data callback to the shared rule engine; data() and
// the vertical headerData() both resolve their rules through here.
QVariant TTableModelPrivate::resolve(const TCellRules::Rule &iRule, const QModelIndex &iIndex, int iRole,
                                     TTableItem *iItem) const
{
    return TCellRules::resolve(iRule, iItem->d->values, iIndex, iRole, iItem, dataCallback);
}

TTableModel::TTableModel(QObject *iParent)
    : QAbstractItemModel(iParent)
    , d(new TTableModelPrivate(this))
{
    // Registering these names lets item pointers and item lists travel inside QVariant and through
    // queued signals.
    qRegisterMetaType<TTableItem *>("TTableItem*");
    qRegisterMetaType<QList<TTableItem *>>("QList<TTableItem*>");
}

TTableModel::~TTableModel()
{
    // No views to tell any more: the rows just go.
    qDeleteAll(d->items);
}

QModelIndex TTableModel::index(int iRow, int iColumn, const QModelIndex &iParent) const
{
    // A child index or an out-of-range row or column gives an invalid index, so only the top level
    // has rows. Each valid index carries its row item as the internal pointer.
    if (iParent.isValid() || iRow < 0 || iRow >= d->items.size() || iColumn < 0 || iColumn >= columnCount())
        return QModelIndex();
    return createIndex(iRow, iColumn, d->items.at(iRow));
}

QModelIndex TTableModel::index(TTableItem *iItem) const
{
    if (!iItem)
        return QModelIndex();
    // indexOf answers -1 for an item this model does not hold, and index() then returns an invalid
    // index.
    return index(d->items.indexOf(iItem), 0);
}

QModelIndex TTableModel::parent(const QModelIndex &iIndex) const
{
    // The table is flat, so no index has a parent.
    Q_UNUSED(iIndex)
    return QModelIndex();
}

int TTableModel::rowCount(const QModelIndex &iParent) const { return iParent.isValid() ? 0 : d->items.size(); }

int TTableModel::columnCount(const QModelIndex &iParent) const
{
    if (iParent.isValid())
        return 0;
    // Element 0 describes the row header, so a header of 3 elements gives 2 columns; an empty
    // header gives 0 rather than -1.
    return qMax(d->headerItem.size() - 1, 0);
}

TTableItem *TTableModel::item(const QModelIndex &iIndex) const { return d->itemAt(iIndex); }

QVariant TTableModel::data(const QModelIndex &iIndex, int iRole) const
{
    TTableItem *rowItem = d->itemAt(iIndex);
    if (!rowItem)
        return QVariant();
    // The rule is looked up by column + 1 because rules are numbered like header elements. A
    // direct rule is read straight from the value vector, a Missing rule yields no data, and any
    // other rule is resolved and then converted for the role.
    const TCellRules::Rule &rule = d->cellRule(iIndex.column() + 1, iRole);
    if (rule.direct)
        return TCellRules::directValue(rule, rowItem->d->values);
    if (rule.kind == TCellRules::Rule::Missing)
        return QVariant();
    return roleDataConvert(iRole, d->resolve(rule, iIndex, iRole, rowItem));
}

QVariant TTableModel::headerData(int iSection, Qt::Orientation iOrientation, int iRole) const
{
    if (iOrientation == Qt::Horizontal) {
        // Section s reads header element s + 1 under the role's key; for example, section 0 reads
        // element 1, and a section with no element yields no data.
        if (iSection < 0 || d->headerItem.size() <= iSection + 1)
            return QVariant();
        return roleDataConvert(iRole, d->headerItem.at(iSection + 1).toMap().value(TItemDataRole::key(iRole)));
    }
    // Row headers use rule 0, resolved against the row at that section, and need a non-empty
    // header list.
    if (iOrientation == Qt::Vertical && !d->headerItem.isEmpty()) {
        const QModelIndex rowIndex = index(iSection, 0);
        TTableItem *rowItem = item(rowIndex);
        if (!rowItem)
            return QVariant();
        return roleDataConvert(iRole, d->resolve(d->cellRule(0, iRole), rowIndex, iRole, rowItem));
    }
    return QVariant();
}

Qt::ItemFlags TTableModel::flags(const QModelIndex &iIndex) const
{
    TTableItem *rowItem = item(iIndex);
    // In drag mode 1 an invalid index, which is the empty area below the rows, still accepts
    // drops, so a row can be dropped after the last one.
    if (!rowItem)
        return d->dragMode == 1 ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    // The flags rule is found under the flags role and adjusts the base flags that
    // QAbstractItemModel gives.
    Qt::ItemFlags result = TCellRules::flags(d->cellRule(iIndex.column() + 1, flagsRole), rowItem->d->values,
                                             QAbstractItemModel::flags(iIndex));
    if (d->dragMode == 1)
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return result;
}

bool TTableModel::setData(const QModelIndex &iIndex, const QVariant &iValue, int iRole)
{
    // Only edits and check-state changes are stored; the view's other roles are refused.
    if (iRole != Qt::EditRole && iRole != Qt::CheckStateRole)
        return false;
    TTableItem *rowItem = item(iIndex);
    if (!rowItem)
        return false;
    const int position = TCellRules::writablePosition(d->cellRule(iIndex.column() + 1, iRole), rowItem->d->values);
    // A negative position means the rule does not map this cell to a stored value, so nothing is
    // written.
    if (position < 0)
        return false;
    rowItem->d->values[position] = TCellRules::storedValue(iRole, TScriptValue::toPlain(iValue));
    // Check-state changes raise their own signal before the general dataChanged.
    if (iRole == Qt::CheckStateRole)
        Q_EMIT rowCheckStateChanged(iIndex);
    Q_EMIT dataChanged(iIndex, iIndex);
    return true;
}

QVariant TTableModel::roleDataConvert(int iRole, const QVariant &iValue) const
{
    return TItemDataRolePrivate::convert(iRole, iValue);
}

Qt::Alignment TTableModel::str2alignment(const QString &iText) { return TUiUtil::str2alignment(iText); }

void TTableModel::setDataCallback(const DataCallback &iCallback) { d->dataCallback = iCallback; }

void TTableModel::setHeaderItem(const QVariantList &iList)
{
    // The old and new column counts decide whether the change is bracketed as an insertion, a
    // removal or neither. For example, going from 3 elements (2 columns) to 5 elements (4 columns)
    // inserts columns 2 to 3. Invalidating the rules inside the bracket means that views reading
    // cells at its end already get the new rules.
    const QVariantList list = TScriptValue::toPlain(iList).toList();
    const int oldCount = columnCount();
    const int newCount = qMax(list.size() - 1, 0);
    if (newCount > oldCount) {
        beginInsertColumns(QModelIndex(), oldCount, newCount - 1);
        d->headerItem = list;
        d->cellRules.invalidate();
        endInsertColumns();
    } else if (newCount < oldCount) {
        beginRemoveColumns(QModelIndex(), newCount, oldCount - 1);
        d->headerItem = list;
        d->cellRules.invalidate();
        endRemoveColumns();
    } else {
        d->headerItem = list;
        d->cellRules.invalidate();
    }
    if (newCount > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, newCount - 1);
    // Every column reports its full description with true; setColumnVisible reports only a visible
    // entry with false.
    for (int column = 0; column < newCount; ++column)
        Q_EMIT columnStateChanged(column, list.at(column + 1).toMap(), true);
}

QVariantList TTableModel::headerItem() { return d->headerItem; }

// Element 0 describes the row header: column c is element c + 1.
QString TTableModel::columnName(int iColumn)
{
    return iColumn < 0 ? QString() : TItemModelSupport::elementName(d->headerItem, iColumn + 1);
}

int TTableModel::columnNumber(QString iName)
{
    // Found element e is column e - 1, and a negative element stays -1.
    const int element = TItemModelSupport::namedElement(d->headerItem, iName, 1);
    return element < 0 ? -1 : element - 1;
}

void TTableModel::setColumnVisible(QString iName, bool iVisible) { setColumnVisible(columnNumber(iName), iVisible); }

void TTableModel::setColumnVisible(int iColumn, bool iVisible)
{
    // The model stores no column visibility and only emits the change. A name that columnNumber
    // cannot find arrives here as column -1 and is emitted as is.
    Q_EMIT columnStateChanged(iColumn, QVariantMap {{QStringLiteral("visible"), iVisible}}, false);
}

void TTableModel::setColumnsVisible(QMap<QString, bool> iVisibles)
{
    for (auto it = iVisibles.cbegin(); it != iVisibles.cend(); ++it)
        setColumnVisible(it.key(), it.value());
}

// --- keys, conversion, rows ------------------------------------------------

QStringList TTableModel::dataKeyList() { return d->dataKeyList; }

void TTableModel::setDataKeyList(QStringList iKeys)
{
    // Rows already stored keep their value vectors in the old key order. primaryKeyFor decides
    // which primary key goes with the new keys.
    d->dataKeyList = iKeys;
    d->primaryKey = TItemModelSupport::primaryKeyFor(iKeys, d->primaryKey);
    d->cellRules.invalidate();
}

QString TTableModel::primaryKey() { return d->primaryKey; }

// The key is not checked against the key list; a primary key absent from it makes the key lookups
// below find position -1.
void TTableModel::setPrimaryKey(QString iKey) { d->primaryKey = iKey; }

QString TTableModel::visibleKey() { return d->visibleKey; }

void TTableModel::setVisibleKey(QString iKey) { d->visibleKey = iKey; }

QList<TTableItem *> TTableModel::dataList() const { return d->items; }

QString TTableModel::indexString(QModelIndex iIndex)
{
    // The row number as text, and an empty string for an invalid index.
    return iIndex.isValid() ? QString::number(iIndex.row()) : QString();
}

QVariantList TTableModel::variantToItemDataList(QVariant iValue, bool *oVisible)
{
    // Lays the value out in data-key order; the visible flag is taken from the visible key's
    // value, when the caller wants it.
    const QVariantList values = TItemModelSupport::rowValues(TScriptValue::toPlain(iValue), d->dataKeyList);
    if (oVisible)
        *oVisible = TItemModelSupport::rowFlag(values, d->dataKeyList, d->visibleKey);
    return values;
}

TTableItem *TTableModel::itemFromVariant(const QVariant &iValue)
{
    // Built in place: the row's values are not made twice.
    auto *newItem = new TTableItem;
    // The item is not in any model yet: insertItems sets its model pointer, and until then the
    // caller must insert or delete it.
    newItem->d->values = TItemModelSupport::rowVector(TScriptValue::toPlain(iValue), d->dataKeyList);
    newItem->d->visible = TItemModelSupport::rowFlag(newItem->d->values, d->dataKeyList, d->visibleKey);
    return newItem;
}

QList<TTableItem *> TTableModelPrivate::itemsFromVariants(const QVariantList &iValues)
{
    Q_Q(TTableModel);
    QList<TTableItem *> result;
    result.reserve(iValues.size());
    // One item per value, in order, so callers can return the list and have it match their input.
    for (const QVariant &value : iValues)
        result.append(q->itemFromVariant(value));
    return result;
}

void TTableModelPrivate::insertItems(int iRow, const QList<TTableItem *> &iItems)
{
    Q_Q(TTableModel);
    QList<TTableItem *> newItems;
    newItems.reserve(iItems.size());
    for (TTableItem *newItem : iItems) {
        // Null entries are dropped, and an empty result returns before any begin/end pair is sent.
        if (newItem)
            newItems.append(newItem);
    }
    if (newItems.isEmpty())
        return;
    // Out-of-range rows are clamped: with 5 rows, row 9 appends at 5, and row -1, which is what
    // addRowBefore passes for an invalid index, inserts at 0.
    const int row = qBound(0, iRow, items.size());
    q->beginInsertRows(QModelIndex(), row, row + newItems.size() - 1);
    for (TTableItem *newItem : qAsConst(newItems))
        newItem->d->model = q;
    if (row == items.size()) {
        items.append(newItems);
    } else {
        // One pass over the list, however many rows go in.
        QList<TTableItem *> merged;
        merged.reserve(items.size() + newItems.size());
        merged.append(items.mid(0, row));
        merged.append(newItems);
        merged.append(items.mid(row));
        items.swap(merged);
    }
    q->endInsertRows();
}

void TTableModel::loadData(QVariantList iRows)
{
    // Clearing resets the views, and refreshRowVisible then reports each loaded row's visible flag
    // so rows loaded as hidden are hidden.
    clear();
    appendRows(TScriptValue::toPlain(iRows).toList());
    refreshRowVisible();
}

TTableItem *TTableModel::appendRow(QVariant iValue)
{
    // The returned item is owned by the model from now on.
    TTableItem *newItem = itemFromVariant(iValue);
    d->insertItems(d->items.size(), {newItem});
    return newItem;
}

TTableItem *TTableModel::prependRow(QVariant iValue)
{
    TTableItem *newItem = itemFromVariant(iValue);
    d->insertItems(0, {newItem});
    return newItem;
}

QList<TTableItem *> TTableModel::appendRows(QVariantList iValues)
{
    const QList<TTableItem *> newItems = d->itemsFromVariants(TScriptValue::toPlain(iValues).toList());
    d->insertItems(d->items.size(), newItems);
    return newItems;
}

QList<TTableItem *> TTableModel::prependRows(QVariantList iValues)
{
    const QList<TTableItem *> newItems = d->itemsFromVariants(TScriptValue::toPlain(iValues).toList());
    d->insertItems(0, newItems);
    return newItems;
}

QList<TTableItem *> TTableModel::insertRows(int iRow, QVariantList iValues)
{
    const QList<TTableItem *> newItems = d->itemsFromVariants(TScriptValue::toPlain(iValues).toList());
    d->insertItems(iRow, newItems);
    return newItems;
}

void TTableModel::appendRows(const QList<TTableItem *> &iItems) { d->insertItems(d->items.size(), iItems); }

void TTableModel::prependRows(const QList<TTableItem *> &iItems) { d->insertItems(0, iItems); }

void TTableModel::insertRows(int iRow, const QList<TTableItem *> &iItems) { d->insertItems(iRow, iItems); }

TTableItem *TTableModel::addRowBefore(QVariant iValue, QModelIndex iIndex)
{
    // An invalid index gives row -1, which insertItems clamps to the top; the same index in
    // addRowAfter gives row 0.
    return insertRows(iIndex.row(), QVariantList {iValue}).value(0);
}

TTableItem *TTableModel::addRowAfter(QVariant iValue, QModelIndex iIndex)
{
    return insertRows(iIndex.row() + 1, QVariantList {iValue}).value(0);
}

QList<TTableItem *> TTableModel::addRowsBefore(QVariantList iValues, QModelIndex iIndex)
{
    return insertRows(iIndex.row(), iValues);
}

QList<TTableItem *> TTableModel::addRowsAfter(QVariantList iValues, QModelIndex iIndex)
{
    return insertRows(iIndex.row() + 1, iValues);
}

void TTableModel::addRowsBefore(const QList<TTableItem *> &iItems, const QModelIndex &iIndex)
{
    d->insertItems(iIndex.row(), iItems);
}

void TTableModel::addRowsAfter(const QList<TTableItem *> &iItems, const QModelIndex &iIndex)
{
    d->insertItems(iIndex.row() + 1, iItems);
}

bool TTableModel::removeRow(QModelIndex iIndex)
{
    if (!item(iIndex))
        return false;
    const int row = iIndex.row();
    beginRemoveRows(QModelIndex(), row, row);
    // The item is taken out inside the bracket but deleted only after endRemoveRows, once views
    // are done with the row.
    TTableItem *removed = d->items.takeAt(row);
    endRemoveRows();
    delete removed;
    return true;
}

bool TTableModel::removeRows(QModelIndexList iIndexes)
{
    // Persistent indexes follow rows as earlier removals shift them. For example, removing rows 1
    // and 3: after row 1 goes, the index for old row 3 reads row 2. A duplicate becomes invalid
    // once its row is gone and is skipped.
    QList<QPersistentModelIndex> persistent;
    persistent.reserve(iIndexes.size());
    for (const QModelIndex &rowIndex : qAsConst(iIndexes)) {
        if (item(rowIndex))
            persistent.append(rowIndex);
    }
    for (const QPersistentModelIndex &rowIndex : qAsConst(persistent)) {
        if (rowIndex.isValid())
            removeRow(index(rowIndex.row(), 0));
    }
    return true;
}

void TTableModel::clear()
{
    beginResetModel();
    // The list is emptied before the items are deleted, so nothing within the reset can reach a
    // freed row.
    const QList<TTableItem *> removed = d->items;
    d->items.clear();
    qDeleteAll(removed);
    endResetModel();
}

QVariantList TTableModel::rowDataList(QModelIndex iIndex)
{
    TTableItem *rowItem = item(iIndex);
    // Values come in data-key order, and an invalid index gives an empty list.
    return rowItem ? rowItem->d->values.toList() : QVariantList();
}

QVariantMap TTableModelPrivate::rowMap(TTableItem *iItem, int iRow, const QString &iIndexKey,
                                       const QString &iVisibleKey) const
{
    // Without data keys no map can be built, so the result is empty.
    if (!iItem || dataKeyList.isEmpty())
        return QVariantMap();
    QVariantMap map = TItemModelSupport::valueMap(iItem->d->values, dataKeyList);
    if (!iIndexKey.isEmpty())
        map.insert(iIndexKey, iRow >= 0 ? QString::number(iRow) : QString());
    if (!iVisibleKey.isEmpty())
        map.insert(iVisibleKey, iItem->d->visible ? 1 : 0);
    return map;
}

QVariantMap TTableModel::rowDataMap(QModelIndex iIndex, QString iIndexKey, QString iVisibleKey)
{
    TTableItem *rowItem = item(iIndex);
    return d->rowMap(rowItem, rowItem ? iIndex.row() : -1, iIndexKey, iVisibleKey);
}

QVariantMap TTableModel::rowDataMap(TTableItem *iItem, const QString &iIndexKey, const QString &iVisibleKey)
{
    if (!iItem)
        return QVariantMap();
    return d->rowMap(iItem, d->items.indexOf(iItem), iIndexKey, iVisibleKey);
}

QVariantList TTableModel::allDataMap(QString iIndexKey, QString iVisibleKey, bool iIncludeHidden)
{
    QVariantList result;
    result.reserve(d->items.size());
    for (int row = 0; row < d->items.size(); ++row) {
        TTableItem *rowItem = d->items.at(row);
        // Hidden rows are skipped unless iIncludeHidden is set; the index key still holds each
        // row's real row number.
        if (iIncludeHidden || rowItem->d->visible)
            result.append(d->rowMap(rowItem, row, iIndexKey, iVisibleKey));
    }
    return result;
}

QVariant TTableModel::rowPrimaryKey(QModelIndex iIndex)
{
    TTableItem *rowItem = item(iIndex);
    // A primary key missing from the key list gives position -1 and an empty result.
    const int position = d->dataKeyList.indexOf(d->primaryKey);
    if (!rowItem || position < 0)
        return QVariant();
    return rowItem->d->values.value(position);
}

QVariantList TTableModel::allPrimaryKey(bool iIncludeHidden)
{
    // When the primary key is not among the data keys, position is -1 and value() gives an invalid
    // QVariant, one for each counted row.
    const int position = d->dataKeyList.indexOf(d->primaryKey);
    QVariantList result;
    result.reserve(d->items.size());
    for (TTableItem *rowItem : qAsConst(d->items)) {
        if (iIncludeHidden || rowItem->d->visible)
            result.append(rowItem->d->values.value(position));
    }
    return result;
}

void TTableModelPrivate::emitRowChanged(int iRow)
{
    Q_Q(TTableModel);
    const int columns = q->columnCount();
    // The change covers the whole row, and nothing is emitted when there are no columns.
    if (columns > 0)
        Q_EMIT q->dataChanged(q->index(iRow, 0), q->index(iRow, columns - 1));
}

void TTableModel::setRowData(QModelIndex iIndex, QVariant iRowData, bool iReset)
{
    TTableItem *rowItem = item(iIndex);
    if (!rowItem)
        return;
    const QVariant rowData = TScriptValue::toPlain(iRowData);
    // A reset rebuilds the whole vector; otherwise only a map is merged, key by key, and other
    // data changes nothing but the change is still emitted.
    if (iReset) {
        rowItem->d->values = TItemModelSupport::rowVector(rowData, d->dataKeyList);
    } else if (rowData.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = rowData.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            rowItem->setData(d->dataKeyList.indexOf(it.key()), it.value());
    }
    d->emitRowChanged(iIndex.row());
}

void TTableModel::setRowKeyValue(QModelIndex iIndex, QString iKey, QVariant iValue, bool iEmitChange)
{
    TTableItem *rowItem = item(iIndex);
    if (!rowItem)
        return;
    const int position = d->dataKeyList.indexOf(iKey);
    // Unknown keys and positions beyond the row's vector are ignored.
    if (position < 0 || position >= rowItem->d->values.size())
        return;
    rowItem->d->values[position] = TScriptValue::toPlain(iValue);
    // With iEmitChange false a caller can set several keys and emit once.
    if (iEmitChange)
        d->emitRowChanged(iIndex.row());
}

bool TTableModel::foreachItem(const ForeachFunction &iFunction, const QVariantList &iArgs, QVariantList *oOut)
{
    // Returns whether some call returned true; iteration stops at the first one. An empty model or
    // a missing function answers false.
    if (d->items.isEmpty() || !iFunction)
        return false;
    for (int row = 0; row < d->items.size(); ++row) {
        if (iFunction(index(row, 0), this, iArgs, oOut))
            return true;
    }
    return false;
}

// --- visibility and search --------------------------------------------------

void TTableModel::setRowVisible(QModelIndex iIndex, bool iVisible)
{
    TTableItem *rowItem = item(iIndex);
    if (!rowItem)
        return;
    rowItem->d->visible = iVisible;
    // The signal always names column 0 of the row, whatever column the given index had.
    Q_EMIT rowVisibleChanged(createIndex(iIndex.row(), 0, rowItem), iVisible);
}

void TTableModel::setRowsVisible(QModelIndexList iIndexes, bool iVisible)
{
    for (const QModelIndex &rowIndex : qAsConst(iIndexes))
        setRowVisible(rowIndex, iVisible);
}

void TTableModel::setAllRowsVisible(bool iVisible)
{
    for (int row = 0; row < d->items.size(); ++row) {
        TTableItem *rowItem = d->items.at(row);
        rowItem->d->visible = iVisible;
        Q_EMIT rowVisibleChanged(createIndex(row, 0, rowItem), iVisible);
    }
}

void TTableModel::refreshRowVisible()
{
    for (int row = 0; row < d->items.size(); ++row) {
        TTableItem *rowItem = d->items.at(row);
        // Stored flags are only re-reported and are never changed here.
        Q_EMIT rowVisibleChanged(createIndex(row, 0, rowItem), rowItem->d->visible);
    }
}

void TTableModelPrivate::applyFilter(const QVector<bool> &iMatches, int iFilter)
{
    Q_Q(TTableModel);
    // Filter 0 means search only, and visibility is left alone. Any other value sets every row's
    // flag to whether it matched, hiding each row that did not.
    if (iFilter == 0)
        return;
    for (int row = 0; row < items.size(); ++row) {
        TTableItem *rowItem = items.at(row);
        rowItem->d->visible = iMatches.at(row);
        Q_EMIT q->rowVisibleChanged(q->createIndex(row, 0, rowItem), rowItem->d->visible);
    }
}

QModelIndex TTableModel::findRow(QVariant iValue, QString iKey)
{
    // An empty key means the primary key. The first row whose value compares equal wins.
    const int position = d->dataKeyList.indexOf(iKey.isEmpty() ? d->primaryKey : iKey);
    if (position < 0)
        return QModelIndex();
    const QVariant value = TScriptValue::toPlain(iValue);
    for (int row = 0; row < d->items.size(); ++row) {
        if (d->items.at(row)->d->values.value(position) == value)
            return index(row, 0);
    }
    return QModelIndex();
}

QModelIndexList TTableModel::findRows(QVariant iValue, QString iKey, int iFilter)
{
    return findRows(QVariantList {TScriptValue::toPlain(iValue)}, iKey, iFilter);
}

QModelIndexList TTableModel::findRows(QVariantList iValues, QString iKey, int iFilter)
{
    QModelIndexList result;
    const int position = d->dataKeyList.indexOf(iKey.isEmpty() ? d->primaryKey : iKey);
    if (position < 0)
        return result;
    const QVariantList values = TScriptValue::toPlain(iValues).toList();
    QVector<bool> matches(d->items.size());
    for (int row = 0; row < d->items.size(); ++row) {
        // A row matches when its value at the key equals any given value. For example, with values
        // [2, 5] and key values 1, 2, 5 in rows 0 to 2, rows 1 and 2 are returned, and a non-zero
        // filter hides row 0.
        matches[row] = values.contains(d->items.at(row)->d->values.value(position));
        if (matches.at(row))
            result.append(index(row, 0));
    }
    d->applyFilter(matches, iFilter);
    return result;
}

QModelIndexList TTableModel::findRows(QRegExp iExpression, QStringList iKeys, int iFilter)
{
    QModelIndexList result;
    const QVector<int> positions = TItemModelSupport::keyPositions(iKeys, d->dataKeyList, d->primaryKey);
    if (positions.isEmpty())
        return result;
    QVector<bool> matches(d->items.size());
    for (int row = 0; row < d->items.size(); ++row) {
        // keyPositions chooses the searched positions from iKeys, the key list and the primary
        // key; a row matches when matchesAny reports a hit for the pattern.
        matches[row] = TItemModelSupport::matchesAny(iExpression, d->items.at(row)->d->values, positions);
        if (matches.at(row))
            result.append(index(row, 0));
    }
    d->applyFilter(matches, iFilter);
    return result;
}

QModelIndexList TTableModel::findScriptRows(const QJSValue &iValues, const QJSValue &iColumns, int iFilter)
{
    // The support code unpacks the script arguments and calls back findRows with the same filter.
    return TItemModelSupport::findScriptRows(
            iValues, iColumns, [&](const auto &iFound, const auto &iIn) { return findRows(iFound, iIn, iFilter); });
}

// --- moves -------------------------------------------------------------------

QList<QPersistentModelIndex> TTableModelPrivate::chosenRows(const QModelIndexList &iIndexes) const
{
    Q_Q(const TTableModel);
    QVector<int> rows;
    for (const QModelIndex &rowIndex : iIndexes) {
        if (q->item(rowIndex))
            rows.append(rowIndex.row());
    }
    // Rows are sorted and duplicates dropped; invalid indexes were skipped above. Persistent
    // indexes keep naming the same rows while earlier moves shift them.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QPersistentModelIndex> result;
    result.reserve(rows.size());
    for (int row : qAsConst(rows))
        result.append(QPersistentModelIndex(q->createIndex(row, 0, items.at(row))));
    return result;
}

void TTableModelPrivate::moveItem(int iFrom, int iTo)
{
    Q_Q(TTableModel);
    // Moving a row onto itself sends no notification; a move Qt refuses changes nothing.
    if (iFrom == iTo)
        return;
    // Qt names the row the moved one is placed before.
    if (!q->beginMoveRows(QModelIndex(), iFrom, iFrom, QModelIndex(), iTo > iFrom ? iTo + 1 : iTo))
        return;
    // After the removal the row ends at iTo. For example, from 2 to 5 tells Qt "before 6", and
    // from 5 to 2 tells Qt "before 2".
    items.move(iFrom, iTo);
    q->endMoveRows();
}

void TTableModel::moveRowsUp(QModelIndexList iIndexes)
{
    const QList<QPersistentModelIndex> rows = d->chosenRows(iIndexes);
    if (rows.isEmpty())
        return;
    // The chosen rows gather as one block starting one above the first of them, keeping their
    // order. For example, with [a,b,c,d,e] and c, e chosen, the target is 1: e moves to 1, then c
    // moves to 1, giving [a,c,e,b,d].
    const int target = qMax(rows.first().row() - 1, 0);
    for (int i = rows.size() - 1; i >= 0; --i)
        d->moveItem(rows.at(i).row(), target);
}

void TTableModel::moveRowsDown(QModelIndexList iIndexes)
{
    const QList<QPersistentModelIndex> rows = d->chosenRows(iIndexes);
    if (rows.isEmpty())
        return;
    // The block ends one below the last chosen row, capped at the final row. For example, with 5
    // rows and rows 1 and 2 chosen, the target is 3 and the result is [a,d,b,c,e].
    const int last = qMin(rows.last().row() + 2, d->items.size()) - 1;
    for (const QPersistentModelIndex &rowIndex : rows)
        d->moveItem(rowIndex.row(), last);
}

void TTableModel::moveRowsTop(QModelIndexList iIndexes)
{
    const QList<QPersistentModelIndex> rows = d->chosenRows(iIndexes);
    // Moving the last chosen row first, each to row 0, leaves the chosen rows at the top in their
    // original order.
    for (int i = rows.size() - 1; i >= 0; --i)
        d->moveItem(rows.at(i).row(), 0);
}

void TTableModel::moveRowsBottom(QModelIndexList iIndexes)
{
    const QList<QPersistentModelIndex> rows = d->chosenRows(iIndexes);
    // Moving the first chosen row first, each to the final row, leaves them at the bottom in their
    // original order.
    for (const QPersistentModelIndex &rowIndex : rows)
        d->moveItem(rowIndex.row(), d->items.size() - 1);
}

// --- drag and drop -----------------------------------------------------------

int TTableModel::dragMode() { return d->dragMode; }

// Mode 1 is the only value this model acts on: it enables dragging rows and dropping them as
// moves.
void TTableModel::setDragMode(int iMode) { d->dragMode = iMode; }

Qt::DropActions TTableModel::supportedDropActions() const
{
    return d->dragMode == 1 ? Qt::MoveAction : QAbstractItemModel::supportedDropActions();
}

QStringList TTableModel::mimeTypes() const { return QStringList {QLatin1String(dragMimeType)}; }

QMimeData *TTableModel::mimeData(const QModelIndexList &iIndexes) const
{
    // Only the first index's row is carried, so a drag moves a single row.
    if (iIndexes.isEmpty())
        return nullptr;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << qint32(iIndexes.first().row());
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(dragMimeType), payload);
    return mime;
}

bool TTableModel::dropMimeData(const QMimeData *iData, Qt::DropAction iAction, int iRow, int iColumn,
                               const QModelIndex &iParent)
{
    Q_UNUSED(iColumn)
    if (iAction != Qt::MoveAction)
        return true;
    if (!iData || !iData->hasFormat(QLatin1String(dragMimeType)) || iRow < -1)
        return false;
    const QByteArray payload = iData->data(QLatin1String(dragMimeType));
    QDataStream stream(payload);
    qint32 source = -1;
    stream >> source;
    if (stream.status() != QDataStream::Ok || source < 0 || source >= d->items.size())
        return false;
    int target = iRow;
    // Row -1 means a drop onto an item, which targets that item's row, or onto empty space, which
    // targets the end.
    if (iRow == -1)
        target = iParent.isValid() ? iParent.row() : d->items.size();
    target = qMin(target, d->items.size());
    // Target is a gap between rows; gaps source and source + 1 leave the row where it is. A gap
    // below the source loses one for the row's own removal: source 1 dropped at gap 4 becomes
    // moveItem(1, 3).
    if (target != source && target != source + 1)
        d->moveItem(source, target > source ? target - 1 : target);
    return true;
}
