/*
 * The widget side of a TTreeModel tree: it starts with a tree model of its own, applies the
 * model's column descriptions as column states whenever a model is set, and passes most calls on
 * to the matching TTreeModel method. Expanded state is kept in step both ways: the model's
 * rowExpandedChanged reaches setRowExpanded, while the tree's own expanded and collapsed signals
 * write the model's flag through onExpanded and onColloapsed. Methods that take a key or a value
 * first look up the row with findRow or findRows from the root and then act on that index.
 */
#include "ttreeview.h"
#include "ttreeview_p.h"

#include "titemmodelsupport_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "tstyleditemdelegate.h"
#include "ttreeitem.h"
#include "ttreemodel.h"
#include "tuiutil.h"

// Only a TTreeModel gets the three extra links, which together form a loop: the user expands a
// row, onExpanded sets the model's flag, the model announces it, and setRowExpanded receives it.
// The base connection is made for any model, with the same iConnect.
void TTreeViewPrivate::connectModel(QAbstractItemModel *iModel, bool iConnect)
{
    Q_Q(TTreeView);
    if (auto *tree = qobject_cast<TTreeModel *>(iModel)) {
        link(iConnect, tree, &TTreeModel::rowExpandedChanged, q, &TTreeView::setRowExpanded);
        link(iConnect, q, &QTreeView::expanded, q, &TTreeView::onExpanded);
        link(iConnect, q, &QTreeView::collapsed, q, &TTreeView::onColloapsed);
    }
    TItemViewPrivate::connectModel(iModel, iConnect);
}

// d is built in the initializer list, so it exists before setModel runs in the body. Because the
// call is made inside TTreeView's own constructor, it reaches TTreeView::setModel, which installs
// the model and applies its column states.
TTreeView::TTreeView(QWidget *iParent)
    : QTreeView(iParent)
    , d(new TTreeViewPrivate(this))
{
    setModel(new TTreeModel(this));
    setAlternatingRowColors(true);
    setItemDelegate(new TStyledItemDelegate(this));

    QHeaderView *head = header();
    // Sections cannot be made narrower than 75 pixels, and the last section is not stretched to
    // fill the header.
    head->setMinimumSectionSize(75);
    head->setStretchLastSection(false);
    head->setHighlightSections(false);

    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAutoScroll(false);

    // The custom menu policy set above makes the widget emit customContextMenuRequested instead of
    // showing a default menu.
    connect(this, &QWidget::customContextMenuRequested, this, &TTreeView::showContextMenu);
    d->relayAnyDataChanged();
}

TTreeView::~TTreeView() = default;

// Column c receives element c of the model's header items as its state map, with reset true. For
// example, header items [{name:"A"}, {name:"B"}] lead to setColumnState(0, …, true) and then
// setColumnState(1, …, true). A model that is not a TTreeModel gets no column states.
void TTreeView::setModel(QAbstractItemModel *iModel)
{
    d->installModel(iModel, [this, iModel] {
        QTreeView::setModel(iModel);
        if (auto *tree = qobject_cast<TTreeModel *>(iModel)) {
            const QVariantList columns = tree->headerItem();
            for (int column = 0; column < columns.size(); ++column)
                setColumnState(column, columns.at(column).toMap(), true);
        }
    });
}

QHeaderView::ResizeMode TTreeView::str2resizeMode(const QString &iText) { return TUiUtil::str2resizeMode(iText); }

void TTreeView::setAttr(const QString &iKey, const QVariant &iValue)
{
    // The value is made plain before it is stored, so _setData and the item_list handling below
    // see ordinary maps and lists.
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    // item_list is stored and also loaded. For example, {"data_list": [row1 with IDX "1", row2
    // with IDX "1.1"], "index_key": "IDX"} loads with index key IDX, and row2 becomes row1's
    // child. A missing data_list gives an empty list.
    if (iKey == QLatin1String("item_list")) {
        const QVariantMap map = value.toMap();
        loadFlattenData(map.value(QStringLiteral("data_list")).toList(),
                        map.value(QStringLiteral("index_key")).toString());
    }
}

QVariant TTreeView::getAttr(const QString &iKey, const QVariant &iOptions)
{
    return _getData(this, iKey, TScriptValue::toPlain(iOptions));
}

// --- forwards to the model ---------------------------------------------------

void TTreeView::setHeaderItem(const QVariantList &iList)
{
    // typed<> picks the QVariantList overload by its signature. The model also has a
    // script-argument slot of the same name, so a plain member pointer would be ambiguous.
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QVariantList &)>(&TTreeModel::setHeaderItem), iList);
}

QVariantList TTreeView::headerItem() { return d->ask(QVariantList(), &TTreeModel::headerItem); }

void TTreeView::setDataKeyList(const QStringList &iKeys)
{
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QStringList &)>(&TTreeModel::setDataKeyList), iKeys);
}

void TTreeView::setPrimaryKey(const QString &iKey) { d->forward(&TTreeModel::setPrimaryKey, iKey); }

void TTreeView::setExpandedKey(const QString &iKey) { d->forward(&TTreeModel::setExpandedKey, iKey); }

void TTreeView::setVisibleKey(const QString &iKey) { d->forward(&TTreeModel::setVisibleKey, iKey); }

// The explicit signature again chooses the typed loadTreeData over the script template of the same
// name.
void TTreeView::loadTreeData(const QVariantList &iData, const QString &iChildKey)
{
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QVariantList &, const QString &)>(
                       &TTreeModel::loadTreeData),
               iData, iChildKey);
}

void TTreeView::loadFlattenData(const QVariantList &iData, const QString &iIndexKey)
{
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QVariantList &, const QString &)>(
                       &TTreeModel::loadFlattenData),
               iData, iIndexKey);
}

void TTreeView::clearData() { d->forward(&TTreeModel::clear); }

QVariantList TTreeView::allDataMap(const QString &iChildKey, const QString &iIndexKey, bool iIncludeHidden,
                                   const QModelIndex &iParent)
{
    return d->ask(QVariantList(), &TTreeModel::allDataMap, iChildKey, iIndexKey, iIncludeHidden, iParent);
}

QModelIndex TTreeView::findRow(const QVariant &iValue, const QString &iColumn, const QModelIndex &iParent)
{
    return d->ask(QModelIndex(), &TTreeModel::findRow, iValue, iColumn, iParent);
}

QModelIndexList TTreeView::findRows(const QVariant &iValue, const QString &iColumn, int iFilter,
                                    const QModelIndex &iParent)
{
    return d->ask(QModelIndexList(),
                  TItemModelSupport::typed<TTreeModel, QModelIndexList(const QVariant &, const QString &, int,
                                                                       const QModelIndex &)>(&TTreeModel::findRows),
                  iValue, iColumn, iFilter, iParent);
}

QModelIndexList TTreeView::findRows(const QVariantList &iValues, const QString &iColumn, int iFilter,
                                    const QModelIndex &iParent)
{
    return d->ask(QModelIndexList(),
                  TItemModelSupport::typed<TTreeModel, QModelIndexList(const QVariantList &, const QString &, int,
                                                                       const QModelIndex &)>(&TTreeModel::findRows),
                  iValues, iColumn, iFilter, iParent);
}

QModelIndexList TTreeView::findRows(const QRegExp &iPattern, const QStringList &iColumns, int iFilter,
                                    const QModelIndex &iParent)
{
    return d->ask(QModelIndexList(),
                  TItemModelSupport::typed<TTreeModel, QModelIndexList(const QRegExp &, const QStringList &, int,
                                                                       const QModelIndex &)>(&TTreeModel::findRows),
                  iPattern, iColumns, iFilter, iParent);
}

QModelIndexList TTreeView::findScriptRows(const QJSValue &iValues, const QJSValue &iColumns, int iFilter,
                                          const QModelIndex &iParent)
{
    // The generic lambda lets TItemModelSupport call findRows with whatever value and column types
    // it derives from the script arguments. Overload resolution then picks one of the three typed
    // findRows above, using the captured filter and parent.
    return TItemModelSupport::findScriptRows(iValues, iColumns, [&](const auto &iFound, const auto &iIn) {
        return findRows(iFound, iIn, iFilter, iParent);
    });
}

void TTreeView::setRowData(const QModelIndex &iIndex, const QVariant &iData, bool iReset)
{
    d->forward(&TTreeModel::setRowData, iIndex, iData, iReset);
}

void TTreeView::setRowKeyValue(const QModelIndex &iIndex, const QString &iKey, const QVariant &iValue, bool iEmitChange)
{
    d->forward(&TTreeModel::setRowKeyValue, iIndex, iKey, iValue, iEmitChange);
}

// An empty column means the primary key, and the search starts at the root, so the first match
// found (parents before children) gets the data.
void TTreeView::setRowDataByPrimaryKey(const QVariant &iPrimaryKey, const QVariant &iData, bool iReset)
{
    if (TTreeModel *tree = d->model())
        tree->setRowData(tree->findRow(iPrimaryKey, QString(), QModelIndex()), iData, iReset);
}

void TTreeView::setRowKeyValueByPrimaryKey(const QVariant &iPrimaryKey, const QString &iKey, const QVariant &iValue,
                                           bool iEmitChange)
{
    if (TTreeModel *tree = d->model())
        tree->setRowKeyValue(tree->findRow(iPrimaryKey, QString(), QModelIndex()), iKey, iValue, iEmitChange);
}

QVariant TTreeView::currentPrimaryKey() { return d->readCurrent(&TTreeModel::rowPrimaryKey); }

QVariant TTreeView::currentRowDataMap()
{
    // A lambda is used here instead of a member pointer because rowDataMap has a defaulted index
    // key. Calling it with one argument leaves that key empty, so the map carries no dotted index
    // path.
    return d->readCurrent([](TTreeModel *iTree, const QModelIndex &iIndex) { return iTree->rowDataMap(iIndex); });
}

QVariant TTreeView::currentRowDataList() { return d->readCurrent(&TTreeModel::rowDataList); }

// --- selection -----------------------------------------------------------------

QModelIndexList TTreeView::selectedIndexes() { return d->selectedIndexes(); }

// Both selection readers share one helper: false asks for primary keys and true for row maps.
QVariantList TTreeView::selectedPrimaryKeys(bool iIncludeHidden) { return d->selectedRows(iIncludeHidden, false); }

QVariantList TTreeView::selectedRowDataMaps(bool iIncludeHidden) { return d->selectedRows(iIncludeHidden, true); }

void TTreeView::selectRow(const QModelIndex &iIndex, QItemSelectionModel::SelectionFlags iFlags)
{
    d->selectRow(iIndex, iFlags);
}

// Selects the first row, parents before children, whose primary key equals iKey.
void TTreeView::selectRow(const QVariant &iKey, QItemSelectionModel::SelectionFlags iFlags)
{
    if (TTreeModel *tree = d->model())
        selectRow(tree->findRow(iKey, QString(), QModelIndex()), iFlags);
}

void TTreeView::selectRows(const QModelIndexList &iIndexes, QItemSelectionModel::SelectionFlags iFlags)
{
    d->selectRows(iIndexes, iFlags);
}

void TTreeView::selectRows(const QVariantList &iKeys, QItemSelectionModel::SelectionFlags iFlags)
{
    // Filter 0: selecting by key must not hide the rows that are not selected.
    if (TTreeModel *tree = d->model())
        selectRows(tree->findRows(TScriptValue::toPlain(iKeys).toList(), QString(), 0, QModelIndex()), iFlags);
}

void TTreeView::unselectAll() { d->unselectAll(); }

// --- moving rows -----------------------------------------------------------------

void TTreeView::moveRowsUp(const QModelIndexList &iIndexes) { d->forward(&TTreeModel::moveRowsUp, iIndexes); }

void TTreeView::moveRowsDown(const QModelIndexList &iIndexes) { d->forward(&TTreeModel::moveRowsDown, iIndexes); }

void TTreeView::moveRowsTop(const QModelIndexList &iIndexes) { d->forward(&TTreeModel::moveRowsTop, iIndexes); }

void TTreeView::moveRowsBottom(const QModelIndexList &iIndexes) { d->forward(&TTreeModel::moveRowsBottom, iIndexes); }

// The model moves sibling rows as one block. In the single-selection mode set in the constructor,
// this is usually one row.
void TTreeView::moveSelectedRowsUp() { moveRowsUp(selectedIndexes()); }

void TTreeView::moveSelectedRowsDown() { moveRowsDown(selectedIndexes()); }

void TTreeView::moveSelectedRowsTop() { moveRowsTop(selectedIndexes()); }

void TTreeView::moveSelectedRowsBottom() { moveRowsBottom(selectedIndexes()); }

// --- row flags -------------------------------------------------------------------

void TTreeView::setRowVisible(const QModelIndex &iIndex, bool iVisible)
{
    // A change the model announced is only mirrored; a caller's change goes to the model's flag first.
    if (sender() != model()) {
        if (TTreeModel *tree = d->model())
            tree->setRowVisible(iIndex, iVisible);
    }
    // The row is hidden under its own parent by its row number, so the index must belong to the
    // current model.
    if (d->isLive(iIndex))
        setRowHidden(iIndex.row(), iIndex.parent(), !iVisible);
}

void TTreeView::setRowExpanded(const QModelIndex &iIndex, bool iExpanded)
{
    // A call that comes from the model's own signal does not write back to the model; writing back
    // would make the model announce the flag once more.
    if (sender() != model()) {
        if (TTreeModel *tree = d->model())
            tree->setRowExpanded(iIndex, iExpanded);
    }
    // The model announces every flag it sets, also one set from onExpanded():
    // only a real change may reach the tree, or the two would call each other.
    if (d->isLive(iIndex) && isExpanded(iIndex) != iExpanded)
        setExpanded(iIndex, iExpanded);
}

void TTreeView::refreshRowVisible(TTreeItem *iRoot) { d->forward(&TTreeModel::refreshRowVisible, iRoot); }

// The model announces each flag again, and through the link made in connectModel each announcement
// reaches setRowExpanded. This brings the tree back in line with the stored flags.
void TTreeView::refreshRowExpanded(TTreeItem *iRoot) { d->forward(&TTreeModel::refreshRowExpanded, iRoot); }

void TTreeView::restoreRowsVisible(const QVariantMap &iStates, const QModelIndex &iParent)
{
    // The signature picks the QVariantMap overload over the script template that shares the name.
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QVariantMap &, const QModelIndex &)>(
                       &TTreeModel::restoreRowsVisible),
               iStates, iParent);
}

void TTreeView::restoreRowsExpanded(const QVariantMap &iStates, const QModelIndex &iParent)
{
    d->forward(TItemModelSupport::typed<TTreeModel, void(const QVariantMap &, const QModelIndex &)>(
                       &TTreeModel::restoreRowsExpanded),
               iStates, iParent);
}

void TTreeView::setRowAllParentVisible(const QModelIndex &iIndex)
{
    // QOverload picks the index form; the model also offers a TTreeItem* form.
    d->forward(QOverload<const QModelIndex &>::of(&TTreeModel::setRowAllParentVisible), iIndex);
}

void TTreeView::setRowAllParentExpanded(const QModelIndex &iIndex)
{
    d->forward(QOverload<const QModelIndex &>::of(&TTreeModel::setRowAllParentExpanded), iIndex);
}

// An invalid parent passes a null item, which makes the model start from its root. Mode 1 shows
// the ancestors of visible children, and mode 2 also expands each such child's parent.
void TTreeView::syncParentItemVisible(int iFilterMode, const QModelIndex &iParent)
{
    TTreeModel *tree = d->model();
    // A parent that names no row is no reason to walk the first level.
    if (tree && (!iParent.isValid() || tree->item(iParent)))
        tree->syncParentItemVisible(iFilterMode, tree->item(iParent));
}

// This stores the flag as true. The model then announces it, and setRowExpanded receives it with
// the model as sender; because the tree already shows the row as expanded, isExpanded matches and
// setExpanded is not called again.
void TTreeView::onExpanded(const QModelIndex &iIndex)
{
    d->forward(QOverload<const QModelIndex &, bool>::of(&TTreeModel::setRowExpanded), iIndex, true);
}

// This is the mirror of onExpanded: it stores false when the tree collapses a row, and the
// returning announcement finds the row already collapsed.
void TTreeView::onColloapsed(const QModelIndex &iIndex)
{
    d->forward(QOverload<const QModelIndex &, bool>::of(&TTreeModel::setRowExpanded), iIndex, false);
}

// --- columns ---------------------------------------------------------------------

void TTreeView::setColumnState(int iColumn, const QVariantMap &iState, bool iReset)
{
    d->setColumnState(iColumn, iState, iReset);
}

void TTreeView::setColumnVisible(int iColumn, bool iVisible) { d->setColumnVisible(iColumn, iVisible); }

void TTreeView::setColumnVisible(const QString &iName, bool iVisible) { d->setColumnVisible(iName, iVisible); }

void TTreeView::setColumnVisible(const QMap<QString, bool> &iVisibles) { d->setColumnVisible(iVisibles); }

bool TTreeView::isColumnVisible(int iColumn) { return d->isColumnVisible(iColumn); }

bool TTreeView::isColumnVisible(const QString &iName) { return d->isColumnVisible(iName); }

QMap<QString, bool> TTreeView::isColumnVisible(const QStringList &iNames) { return d->isColumnVisible(iNames); }

// --- drag mode and context menu ----------------------------------------------------

int TTreeView::dragMode() { return d->dragMode; }

void TTreeView::setDragMode(int iMode) { d->setDragMode(iMode); }

void TTreeView::setContextMenu(QMenu *iMenu) { d->contextMenu = iMenu; }

QMenu *TTreeView::contextMenu() { return TScriptOwnership::kept(d->contextMenu); }

void TTreeView::showContextMenu(const QPoint &iPos)
{
    Q_UNUSED(iPos)
    d->showContextMenu();
}
