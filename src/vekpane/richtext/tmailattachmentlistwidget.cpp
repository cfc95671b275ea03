/*
 * Keeps a mail's attachments in a list widget whose items show a file's icon and name and carry
 * the full path in Qt::UserRole. getAttachments() reads that role back row by row, so the items
 * are the only store. Every addition goes through the private append(), which skips empty or
 * missing paths. The batch setters take a snapshot first, so notifyIfChanged() emits
 * attachmentsChanged at most once per call and only for a real difference. Deletion asks first and
 * guards against the widget being destroyed while it asks.
 */
#include "tmailattachmentlistwidget.h"
#include "tmailattachmentlistwidget_p.h"

#include "tscriptvalue.h"

#include "tmessagebox.h"
#include "tresource.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>

// An empty path, or one with no file behind it, is refused. Nothing checks for duplicates, so the
// same path may be added twice. The item shows only the file name but stores the path as given,
// which getAttachments() hands back.
bool TMailAttachmentListWidgetPrivate::append(const QString &iFileStr)
{
    Q_Q(TMailAttachmentListWidget);
    const QFileInfo info(iFileStr);
    if (iFileStr.isEmpty() || !info.exists())
        return false;
    auto *item = new QListWidgetItem(QFileIconProvider().icon(info), info.fileName());
    item->setData(Qt::UserRole, iFileStr);
    q->addItem(item);
    return true;
}

// Compares whole path lists, so order counts. Setting [a, b] over [a, b] rebuilds the items but
// emits nothing. Setting it over [b, a], or after b's file vanished, emits the new list.
void TMailAttachmentListWidgetPrivate::notifyIfChanged(const QStringList &iBefore)
{
    Q_Q(TMailAttachmentListWidget);
    const QStringList now = q->getAttachments();
    if (now != iBefore)
        Q_EMIT q->attachmentsChanged(now);
}

TMailAttachmentListWidget::TMailAttachmentListWidget(QWidget *iParent)
    : QListWidget(iParent)
    , d(new TMailAttachmentListWidgetPrivate(this))
{
    // Contiguous selection lets Delete remove a run of entries at once.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWrapping(true);
    setFlow(QListView::LeftToRight);

    TResource *resource = TResource::instance();
    d->menu = new QMenu(this);
    d->openAction = d->menu->addAction(
            resource->icon(QStringLiteral("desktop"), QStringLiteral("button"), QStringLiteral("body")), tr("Open"));
    d->deleteAction = d->menu->addAction(
            resource->icon(QStringLiteral("remove"), QStringLiteral("button"), QStringLiteral("body")), tr("Delete"));
    connect(d->openAction, &QAction::triggered, this, &TMailAttachmentListWidget::onOpenTrigged);
    connect(d->deleteAction, &QAction::triggered, this, &TMailAttachmentListWidget::onDeleteTrigged);
}

TMailAttachmentListWidget::~TMailAttachmentListWidget() = default;

void TMailAttachmentListWidget::addAttachment(const QString &iFileStr)
{
    // Emits only when the file was really added.
    if (d->append(iFileStr))
        Q_EMIT attachmentsChanged(getAttachments());
}

void TMailAttachmentListWidget::addAttachments(const QStringList &iFileStrLst)
{
    const QStringList before = getAttachments();
    for (const QString &file : iFileStrLst)
        d->append(file);
    d->notifyIfChanged(before);
}

void TMailAttachmentListWidget::setAttachments(const QStringList &iFileStrLst)
{
    const QStringList before = getAttachments();
    // clear() deletes every item before the new ones are appended.
    clear();
    for (const QString &file : iFileStrLst)
        d->append(file);
    d->notifyIfChanged(before);
}

void TMailAttachmentListWidget::writeAttachments(const QVariant &iAttachments)
{
    QVariant plain;
    // A value TScriptValue refuses leaves the list as it was.
    if (TScriptValue::argumentToPlain(iAttachments, &plain))
        setAttachments(plain.toStringList());
}

QStringList TMailAttachmentListWidget::getAttachments() const
{
    QStringList files;
    files.reserve(count());
    for (int row = 0; row < count(); ++row)
        files.append(item(row)->data(Qt::UserRole).toString());
    return files;
}

void TMailAttachmentListWidget::contextMenuEvent(QContextMenuEvent *iEvent)
{
    const bool anySelected = !selectedItems().isEmpty();
    d->openAction->setEnabled(anySelected);
    d->deleteAction->setEnabled(anySelected);
    iEvent->accept();
    // exec() blocks until the menu closes; a chosen action's slot runs within it.
    d->menu->exec(QCursor::pos());
}

void TMailAttachmentListWidget::onOpenTrigged()
{
    // Only the first selected file is opened, even when several are selected.
    const QList<QListWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    // Built from the local path, so "#", "%" and blanks in file names survive.
    QDesktopServices::openUrl(QUrl::fromLocalFile(items.first()->data(Qt::UserRole).toString()));
}

void TMailAttachmentListWidget::onDeleteTrigged()
{
    if (selectedItems().isEmpty())
        return;
    // The question runs its own event loop: the list may be gone when it returns.
    QPointer<TMailAttachmentListWidget> self(this);
    const QString answer = TMessageBox::msgbox(this, tr("Are you sure to delete the attachments?"), QString(),
                                               QStringLiteral("Question"), tr("Question"),
                                               {QStringLiteral("Yes"), QStringLiteral("No")}, QString());
    // Both a destroyed widget and any answer but "Yes" end here; self is tested first, since
    // nothing below may touch a widget that is gone.
    if (!self || answer != QLatin1String("Yes"))
        return;
    // The snapshot is taken after the question, so it matches the list the deletion starts from.
    const QStringList before = getAttachments();
    // Read again: the selection may have changed while the question was open.
    qDeleteAll(selectedItems());
    // Deleting an item removes it from the list widget, so the comparison sees the shortened list.
    d->notifyIfChanged(before);
}
