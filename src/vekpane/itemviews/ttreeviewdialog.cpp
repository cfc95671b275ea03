/*
 * Builds the modal row-picking dialog. layOut() stacks the search row, a single-selection tree of
 * whole rows and the button row, and routes search, page and button signals to the private slots
 * through TPickListSupport. setAttr() turns a script value into plain data, hands it to _setData()
 * for the common keys, then sends the dialog's own keys to the typed setters, which mostly forward
 * to the tree. refreshData() takes one of two paths: without a callback the tree filters the rows
 * it already holds; with one, the search state fetches a page and its rows replace the tree's.
 * run() executes modally and reads the selection back as maps.
 */
#include "ttreeviewdialog.h"
#include "ttreeviewdialog_p.h"

#include "tdialogbuttonbox.h"
#include "tpagetool.h"
#include "tpicklistsupport_p.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "tsearchentry.h"
#include "ttheme.h"
#include "ttreeview.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void TTreeViewDialogPrivate::layOut()
{
    Q_Q(TTreeViewDialog);
    // The returned column takes the tree and then the button row, so they stack below the search
    // controls in that order.
    QVBoxLayout *column = TPickListSupport::layOutColumn(q, &search);

    treeView = new TTreeView(q);
    treeView->setMouseTracking(true);
    treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretch factor 1 gives the tree all spare height.
    column->addWidget(treeView, 1);

    buttonBox = TPickListSupport::addButtonRow(q, column);

    // The default Ok and Cancel go through setButtons(), so they get the same styling and shadows
    // as any later set; buttonBox must already exist here.
    q->setButtons({TTreeViewDialog::tr("Ok") + QStringLiteral(":Ok:Accept"),
                   TTreeViewDialog::tr("Cancel") + QStringLiteral(":Cancel:Reject")});

    // A new search goes to onDoSearch() and a page change to onPageChanged(); both end in
    // refreshData().
    TPickListSupport::connectControls(q, search, buttonBox, &TTreeViewDialog::onDoSearch,
                                      &TTreeViewDialog::onPageChanged, &TTreeViewDialog::onButtonClicked);

    q->setIcon(QString());
}

TTreeViewDialog::TTreeViewDialog(QWidget *iParent)
    : TDialog(iParent)
    , TUiInterface()
    , d(new TTreeViewDialogPrivate(this))
{
    d->layOut();
}

TTreeViewDialog::~TTreeViewDialog() = default;

void TTreeViewDialog::setAttr(const QString &iKey, const QVariant &iValue)
{
    // Converting once means _setData() and the typed setters below all see the same plain value.
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("buttons")) {
        setButtons(value.toStringList());
    } else if (iKey == QLatin1String("title")) {
        setTitle(value.toString());
    } else if (iKey == QLatin1String("icon")) {
        setIcon(value.toString());
    } else if (iKey == QLatin1String("header_item")) {
        setHeaderItem(value.toList());
    } else if (iKey == QLatin1String("data_key_list")) {
        setDataKeyList(value.toStringList());
    } else if (iKey == QLatin1String("primary_key")) {
        setPrimaryKey(value.toString());
    } else if (iKey == QLatin1String("tree_data")) {
        const QVariantMap map = value.toMap();
        // A missing "child_key" passes an empty string on as is, not the "CHILDREN" default of
        // loadTreeData().
        loadTreeData(map.value(QStringLiteral("data_list")).toList(),
                     map.value(QStringLiteral("child_key")).toString());
    } else if (iKey == QLatin1String("search_key")) {
        setSearchKeys(value.toStringList());
    } else if (iKey == QLatin1String("search_text")) {
        setSearchText(value.toString());
    }
}

QVariant TTreeViewDialog::getAttr(const QString &iKey, const QVariant &iOptions)
{
    return _getData(this, iKey, TScriptValue::toPlain(iOptions));
}

QVariantList TTreeViewDialog::run(bool iIcludeHiddlenBol, int *oAnswerInt)
{
    // Whoever owns the dialog may delete it while it runs (its parent closing).
    QPointer<TTreeViewDialog> self(this);
    // exec() runs a nested event loop, so self must be checked afterwards before anything touches
    // d.
    const int result = exec();
    if (oAnswerInt)
        *oAnswerInt = self ? result : int(QDialog::Rejected);
    if (!self || result != QDialog::Accepted)
        return QVariantList();
    return d->treeView->selectedRowDataMaps(iIcludeHiddlenBol);
}

TTreeView *TTreeViewDialog::treeView() { return TScriptOwnership::kept(d->treeView); }

TDialogButtonBox *TTreeViewDialog::buttonBox() { return TScriptOwnership::kept(d->buttonBox); }

TSearchEntry *TTreeViewDialog::searchEntry() { return TScriptOwnership::kept(d->search.entry); }

TPageTool *TTreeViewDialog::pageTool() { return TScriptOwnership::kept(d->search.pager); }

void TTreeViewDialog::setButtons(const QStringList &iButtons)
{
    d->buttonBox->setButtons(iButtons);
    TTheme *theme = TTheme::instance();
    const QList<QAbstractButton *> buttons = d->buttonBox->buttons();
    for (QAbstractButton *button : buttons) {
        auto *push = qobject_cast<QPushButton *>(button);
        if (!push)
            continue;
        // Buttons that are the standard No or play the reject role get the normal title style
        // instead of the default one.
        if (d->buttonBox->standardButton(push) == QDialogButtonBox::No
            || d->buttonBox->buttonRole(push) == QDialogButtonBox::RejectRole) {
            push->setProperty("SS", QStringLiteral("TITLE_%1").arg(QStringLiteral("NORMAL")));
            // Makes the theme's selectors read the property set just now.
            push->setStyleSheet(QStringLiteral(".Q{}"));
        }
        // Zero offset makes the shadow an even halo around the button; its blur follows the
        // theme's density scale.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 0);
        shadow->setBlurRadius(theme->dp(5));
        push->setGraphicsEffect(shadow);
    }
}

void TTreeViewDialog::setTitle(const QString &iTitle) { setWindowTitle(iTitle); }

void TTreeViewDialog::setIcon(const QString &iName) { TPickListSupport::setDialogIcon(this, iName); }

void TTreeViewDialog::setHeaderItem(const QVariantList &iList) { d->treeView->setHeaderItem(iList); }

void TTreeViewDialog::setDataKeyList(const QStringList &iKeys) { d->treeView->setDataKeyList(iKeys); }

void TTreeViewDialog::setPrimaryKey(const QString &iKey) { d->treeView->setPrimaryKey(iKey); }

void TTreeViewDialog::loadTreeData(const QVariantList &iRows, const QString &iChildKey)
{
    d->treeView->loadTreeData(iRows, iChildKey);
}

void TTreeViewDialog::setSelectionMode(QAbstractItemView::SelectionMode iMode) { d->treeView->setSelectionMode(iMode); }

void TTreeViewDialog::setSearchKeys(const QStringList &iKeys) { d->search.setKeys(iKeys); }

void TTreeViewDialog::setSearchText(const QString &iText) { d->search.entry->setText(iText); }

void TTreeViewDialog::setSearchDelayTime(int iMilliseconds) { d->search.entry->setSearchDelayTime(iMilliseconds); }

void TTreeViewDialog::selectRows(const QVariantList &iKeys, bool iClearBefore)
{
    TPickListSupport::selectRows(d->treeView, iKeys, iClearBefore);
}

void TTreeViewDialog::setPageSize(int iSize) { d->search.pager->setPageSize(iSize, false); }

void TTreeViewDialog::setSearchCallback(const TTreeViewDialog::SearchCallback &iCallback)
{
    d->search.setCallback(iCallback);
}

void TTreeViewDialog::refreshData(bool iResetPage)
{
    if (!d->search.callback) {
        // Local filtering: mode 1 hides rows that don't match, keeps their parents shown and loads
        // nothing new.
        d->treeView->findRows(d->search.pattern(), d->search.keys, 1, QModelIndex());
        return;
    }
    TTreeView *tree = d->treeView;
    // Each fetched page replaces the tree's rows wholesale, read as nested rows under "CHILDREN"
    // as the reply format expects.
    d->search.fetchPage(this, iResetPage, QVariantMap(),
                        [tree](const QVariantList &iRows) { tree->loadTreeData(iRows, QStringLiteral("CHILDREN")); });
}

void TTreeViewDialog::onButtonClicked(QAbstractButton *iButton) { TPickListSupport::applyButton(d->treeView, iButton); }

// A new search restarts at the first page, while a page change keeps the current search.
void TTreeViewDialog::onDoSearch() { refreshData(true); }

void TTreeViewDialog::onPageChanged() { refreshData(false); }
