/*
 * Runs a pick-list dialog: a search column with an entry and a pager, a splitter holding a
 * category tree and a TTableView, and a button row. Scripts set it up through setAttr() and the
 * typed setters, then run() shows it modally and returns the rows selected when the dialog is
 * accepted. A search, a page change or a new category choice all lead to refreshData(). Without a
 * search callback, refreshData() filters the loaded rows in place with applyFilter(). With a
 * callback, it fetches one page, which replaces the table's rows. The chosen categories and the
 * category field are shared state, read both by the local filter and by the fetch request.
 */
#include "ttableviewdialog.h"
#include "ttableviewdialog_p.h"

#include "tcategorytreeview.h"
#include "tdialogbuttonbox.h"
#include "tframelesswindowbar.h"
#include "tpagetool.h"
#include "tpicklistsupport_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "tsearchentry.h"
#include "ttablemodel.h"
#include "ttableview.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

// Builds every child widget. The constructor runs it before any setter, because the setters
// dereference tableView, categoryTreeView, buttonBox and the search parts without checking.
void TTableViewDialogPrivate::layOut()
{
    Q_Q(TTableViewDialog);
    titleBar = q->windowTitleBar();
    QVBoxLayout *column = TPickListSupport::layOutColumn(q, &search);

    // Children cannot be collapsed, and the stretch factors give the table four parts of extra
    // width for each part the category tree gets.
    auto *splitter = new QSplitter(q);
    splitter->setChildrenCollapsible(false);
    categoryTreeView = new TCategoryTreeView(splitter);
    tableView = new TTableView(splitter);
    splitter->addWidget(categoryTreeView);
    splitter->addWidget(tableView);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    column->addWidget(splitter, 1);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Uses the stored flag, so the tree starts shown or hidden as categoryVisible says.
    categoryTreeView->setVisible(categoryVisible);

    buttonBox = TPickListSupport::addButtonRow(q, column);
    buttonBox->setContentsMargins(1, 1, 1, 1);

    // Each entry is the translated label followed by a fixed suffix; clicks reach
    // onButtonClicked(), which hands the button to TPickListSupport::applyButton().
    q->setButtons({TTableViewDialog::tr("Ok") + QStringLiteral(":Ok:Accept"),
                   TTableViewDialog::tr("Cancel") + QStringLiteral(":Cancel:Reject")});

    for (QWidget *tracked : std::initializer_list<QWidget *> {splitter, tableView, buttonBox, categoryTreeView})
        tracked->setMouseTracking(true);

    TPickListSupport::connectControls(q, search, buttonBox, &TTableViewDialog::onDoSearch,
                                      &TTableViewDialog::onPageChanged, &TTableViewDialog::onButtonClicked);

    q->setIcon(QString());
}

// Flattens the "data" field of each chosen category into one list of texts. List data adds each
// element only if that text is not already gathered, while any other data is appended as text
// without a check. Example: categories with data ["a","b"] and then "a" give ["a","b","a"].
QStringList TTableViewDialogPrivate::categoryValues() const
{
    QStringList values;
    for (const QVariant &category : selectedCategoryList) {
        const QVariant data = category.toMap().value(QStringLiteral("data"));
        if (data.userType() == QMetaType::QVariantList || data.userType() == QMetaType::QStringList) {
            const QVariantList list = data.toList();
            for (const QVariant &element : list) {
                const QString text = element.toString();
                if (!values.contains(text))
                    values.append(text);
            }
        } else {
            values.append(data.toString());
        }
    }
    return values;
}

TTableViewDialog::TTableViewDialog(QWidget *iParent)
    : TDialog(iParent)
    , TUiInterface()
    , d(new TTableViewDialogPrivate(this))
{
    resize(400, 400);
    d->layOut();
}

TTableViewDialog::~TTableViewDialog() = default;

// Every key is first converted to plain values and stored through _setData(). The dialog's own
// keys then call their setters, and a key not listed here only reaches _setData().
void TTableViewDialog::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("buttons"))
        setButtons(value.toStringList());
    else if (iKey == QLatin1String("title"))
        setTitle(value.toString());
    else if (iKey == QLatin1String("icon"))
        setIcon(value.toString());
    else if (iKey == QLatin1String("header_item"))
        setHeaderItem(value.toList());
    else if (iKey == QLatin1String("data_key_list"))
        setDataKeyList(value.toStringList());
    else if (iKey == QLatin1String("primary_key"))
        setPrimaryKey(value.toString());
    else if (iKey == QLatin1String("table_data"))
        loadData(value.toList());
    else if (iKey == QLatin1String("search_key"))
        setSearchKeys(value.toStringList());
    else if (iKey == QLatin1String("search_text"))
        setSearchText(value.toString());
    else if (iKey == QLatin1String("category_visible"))
        setCategoryVisible(value.toBool());
    else if (iKey == QLatin1String("category_checkable"))
        setCategoryCheckable(value.toBool());
    else if (iKey == QLatin1String("category_itemlist"))
        setCategoryItemList(value.toList());
    else if (iKey == QLatin1String("category_head_label"))
        setCategoryHeadLabel(value.toString());
    else if (iKey == QLatin1String("category_search_string"))
        setCategorySearchString(value.toString());
}

// The dialog has no keys of its own to read; every key and its options go to _getData().
QVariant TTableViewDialog::getAttr(const QString &iKey, const QVariant &iOptions)
{
    return _getData(this, iKey, TScriptValue::toPlain(iOptions));
}

// iIncludeHidden is passed as the options of the table's "selected_data" key. An accepted dialog
// returns the selected rows' data, and any other result returns an empty list.
QVariantList TTableViewDialog::run(bool iIncludeHidden, int *oAnswer)
{
    // Whoever owns the dialog may delete it while it runs (its parent closing).
    QPointer<TTableViewDialog> self(this);
    const int result = exec();
    // If the dialog was deleted during exec(), the answer is reported as Rejected and nothing
    // after this touches the dialog.
    if (oAnswer)
        *oAnswer = self ? result : int(QDialog::Rejected);
    if (!self)
        return QVariantList();
    QVariantList rows;
    if (result == QDialog::Accepted)
        rows = d->tableView->getAttr(QStringLiteral("selected_data"), iIncludeHidden).toList();
    // close() runs on accept and on reject, after the rows are read.
    close();
    return rows;
}

TTableView *TTableViewDialog::tableView() { return TScriptOwnership::kept(d->tableView); }

TDialogButtonBox *TTableViewDialog::buttonBox() { return TScriptOwnership::kept(d->buttonBox); }

TSearchEntry *TTableViewDialog::searchEntry() { return TScriptOwnership::kept(d->search.entry); }

TPageTool *TTableViewDialog::pageTool() { return TScriptOwnership::kept(d->search.pager); }

TCategoryTreeView *TTableViewDialog::categoryTreeView() { return TScriptOwnership::kept(d->categoryTreeView); }

void TTableViewDialog::setButtons(const QStringList &iButtons) { d->buttonBox->setButtons(iButtons); }

void TTableViewDialog::setTitle(const QString &iTitle) { setWindowTitle(iTitle); }

void TTableViewDialog::setIcon(const QString &iName) { TPickListSupport::setDialogIcon(this, iName); }

void TTableViewDialog::setHeaderItem(const QVariantList &iList) { d->tableView->setHeaderItem(iList); }

// Goes through the table's setAttr(), so the table's own handling of the "data_keys" key applies.
void TTableViewDialog::setDataKeyList(const QStringList &iKeys)
{
    d->tableView->setAttr(QStringLiteral("data_keys"), iKeys);
}

void TTableViewDialog::setPrimaryKey(const QString &iKey)
{
    d->tableView->setAttr(QStringLiteral("primary_key"), iKey);
}

void TTableViewDialog::loadData(const QVariantList &iRows) { d->tableView->loadData(iRows); }

void TTableViewDialog::setSelectionMode(QAbstractItemView::SelectionMode iMode)
{
    d->tableView->setSelectionMode(iMode);
}

void TTableViewDialog::setSearchKeys(const QStringList &iKeys) { d->search.setKeys(iKeys); }

QStringList TTableViewDialog::searchKeys() { return d->search.keys; }

void TTableViewDialog::setSearchText(const QString &iText) { d->search.entry->setText(iText); }

void TTableViewDialog::setSearchDelayTime(int iMilliseconds) { d->search.entry->setSearchDelayTime(iMilliseconds); }

void TTableViewDialog::selectRows(const QVariantList &iKeys, bool iClearBefore)
{
    TPickListSupport::selectRows(d->tableView, iKeys, iClearBefore);
}

// Hiding the tree drops the chosen categories, so later filters and fetches no longer narrow by
// category.
void TTableViewDialog::setCategoryVisible(bool iVisible)
{
    d->categoryVisible = iVisible;
    d->categoryTreeView->setVisible(iVisible);
    if (!iVisible)
        d->selectedCategoryList.clear();
}

bool TTableViewDialog::isCategoryVisible() { return d->categoryVisible; }

void TTableViewDialog::setCategoryItemList(const QVariantList &iList) { d->categoryTreeView->setItemList(iList); }

void TTableViewDialog::setCategoryHeadLabel(const QString &iLabel) { d->categoryTreeView->setHeaderLabel(iLabel); }

void TTableViewDialog::setCategorySelectionMode(QAbstractItemView::SelectionMode iMode)
{
    d->categoryTreeView->setSelectionMode(iMode);
}

void TTableViewDialog::updateCategoryItemCount(const QVariantMap &iCounts)
{
    d->categoryTreeView->updateCount(iCounts);
}

void TTableViewDialog::setCategoryCheckable(bool iCheckable) { d->categoryTreeView->setCheckable(iCheckable); }

void TTableViewDialog::setCategoryDisplayFormat(const QString &iFormat)
{
    d->categoryTreeView->setDisplayFormat(iFormat);
}

// With no field set, applyFilter() skips category narrowing, even when categories are chosen.
void TTableViewDialog::setCategorySearchString(const QString &iField)
{
    d->categoryField = iField;
    // Once is enough: a second connection would search twice per choice.
    connect(d->categoryTreeView, &TCategoryTreeView::selectionChanged, this,
            &TTableViewDialog::onSelectedCategoryListChanged, Qt::UniqueConnection);
}

// Two passes. The first is a regular-expression search that hides every row not matching. The
// second hides matched rows whose category value is not among the chosen ones.
void TTableViewDialog::applyFilter()
{
    // The entry's active options name the searched columns; when none are active, every search key
    // is searched.
    QStringList columns = d->search.entry->activeOptions();
    if (columns.isEmpty())
        columns = d->search.keys;
    const QModelIndexList matched = d->tableView->findRows(d->search.pattern(), columns, 1);

    // The second pass is skipped when no category is chosen, no field is set, any chosen value is
    // "all" in any case, or the model is no TTableModel.
    if (d->selectedCategoryList.isEmpty() || d->categoryField.isEmpty())
        return;
    const QStringList values = d->categoryValues();
    if (values.contains(QStringLiteral("all"), Qt::CaseInsensitive))
        return;
    auto *table = qobject_cast<TTableModel *>(d->tableView->model());
    if (!table)
        return;
    // Each matched row is read by its own index, in table order: a selection
    // would hand the rows back in the order the user picked them.
    for (const QModelIndex &row : matched) {
        // Example: with field "type" and values ["a","b"], a matched row whose "type" is "c" is
        // hidden, and rows with "a" or "b" stay shown.
        const QString value = table->rowDataMap(row, QString(), QString()).value(d->categoryField).toString();
        if (!values.contains(value))
            d->tableView->setRowVisible(row, false);
    }
    // After the category pass the selection is emptied, so no row it has just hidden stays
    // selected.
    d->tableView->clearSelection();
}

void TTableViewDialog::setPageSize(int iSize) { d->search.pager->setPageSize(iSize, false); }

void TTableViewDialog::setSearchCallback(const TTableViewDialog::SearchCallback &iCallback)
{
    d->search.setCallback(iCallback);
}

// Without a callback the rows already loaded are filtered locally and nothing is fetched.
void TTableViewDialog::refreshData(bool iResetPage)
{
    if (!d->search.callback) {
        applyFilter();
        return;
    }
    TTableView *table = d->tableView;
    // The fetch carries the category field and the chosen categories. The rows it returns replace
    // the table's rows through loadData().
    d->search.fetchPage(this, iResetPage,
                        {{QStringLiteral("categoryField"), d->categoryField},
                         {QStringLiteral("selectedCategoryList"), d->selectedCategoryList}},
                        [table](const QVariantList &iRows) { table->loadData(iRows); });
}

void TTableViewDialog::onButtonClicked(QAbstractButton *iButton)
{
    TPickListSupport::applyButton(d->tableView, iButton);
}

// A new category choice starts again from the first page, like a new search; only onPageChanged()
// keeps the current page.
void TTableViewDialog::onSelectedCategoryListChanged(const QVariantList &iList)
{
    d->selectedCategoryList = iList;
    refreshData(true);
}

void TTableViewDialog::onDoSearch() { refreshData(true); }

void TTableViewDialog::onPageChanged() { refreshData(false); }
