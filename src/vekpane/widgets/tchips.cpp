/*
 * A tag input built from a scroll area whose inner widget holds a flow of ChipItem frames followed
 * by a line edit. d->chips holds the chips in order and is the source of truth. refreshLayout()
 * rebuilds the flow from that list, puts the entry last, fixes the inner widget's size and, while
 * the vertical scroll bar is off, sets the box's height. Chips are added when the entry finishes
 * editing (addChip()). They are removed through a chip's close button (deleteChip to
 * onDeleteChip() to removeChip()) or by Backspace in an empty entry via the event filter. Both
 * removal paths go through dropChip(), which defers the chip's deletion.
 */
#include "tchips.h"
#include "tchips_p.h"

#include "tflowlayout.h"
#include "tresource.h"
#include "tscriptownership_p.h"
#include "tscriptvalue.h"
#include "ttheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

// The chip only reports a click on its close button through deleteChip(); the owning box decides
// whether to remove it. The row is a leading spacing of dp(4), then the label, then the button.
ChipItem::ChipItem(const QString &iText, QWidget *iParent)
    : QFrame(iParent)
    , d(new ChipItemPrivate(this))
{
    TTheme *theme = TTheme::instance();
    d->closeButton = new QToolButton(this);
    d->closeButton->setIcon(TResource::instance()->colorIcon(QStringLiteral("window-close-t.#000000AF")));
    d->label = new QLabel(iText, this);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(theme->dp(2));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(theme->dp(4));
    layout->addWidget(d->label);
    layout->addWidget(d->closeButton);
    connect(d->closeButton, &QAbstractButton::clicked, this, &ChipItem::onDeleteClicked);
}

ChipItem::~ChipItem() = default;

QString ChipItem::text() const { return d->label->text(); }

QAbstractButton *ChipItem::closeButton() const { return d->closeButton; }

void ChipItem::resizeEvent(QResizeEvent *iEvent)
{
    // The label and button are capped at the chip's height so that their size hints cannot push a
    // fixed-height chip taller.
    d->label->setMaximumHeight(height());
    d->closeButton->setMaximumHeight(height());
    QFrame::resizeEvent(iEvent);
}

void ChipItem::onDeleteClicked() { Q_EMIT deleteChip(); }

// The chip is always taken off the list. It is taken out of the flow only if it is there: a chip
// made since the last refreshLayout() pass gives indexOf() -1. Deleting the layout item frees only
// the item, not the chip widget.
void TChipsPrivate::dropChip(int iIndex)
{
    ChipItem *chip = chips.takeAt(iIndex);
    const int at = flow->indexOf(chip);
    if (at >= 0)
        delete flow->takeAt(at);
    // The chip may be inside its own close button's signal, and a listener
    // may delete the whole box meanwhile: off the box, it goes later.
    chip->hide();
    chip->setParent(nullptr);
    chip->deleteLater();
}

TChips::TChips(QWidget *iParent)
    : QScrollArea(iParent)
    , TUiInterface()
    , d(new TChipsPrivate(this))
{
    TTheme *theme = TTheme::instance();
    // Every later createChip() call and the entry use this height until setChipHeight() changes
    // it.
    d->chipHeight = theme->dp(30);
    d->mainWidget = new QWidget(this);
    d->mainWidget->setObjectName(QStringLiteral("MainWidget"));
    d->mainWidget->setStyleSheet(QStringLiteral(".QWidget#MainWidget{background-color:transparent;}"));
    d->flow = new TFlowLayout(d->mainWidget, 0, theme->dp(4), theme->dp(4));
    d->entry = new QLineEdit(d->mainWidget);
    d->entry->setFixedHeight(d->chipHeight);
    d->entry->installEventFilter(this);
    d->flow->addWidget(d->entry);
    setWidget(d->mainWidget);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is laid out at the box's own width: nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QLineEdit also emits editingFinished() when it loses focus, so leaving a non-empty entry
    // turns its text into a chip just as Return does.
    connect(d->entry, &QLineEdit::editingFinished, this, &TChips::addChip);
}

TChips::~TChips()
{
    // The entry loses its focus while the base class deletes it, and its
    // editingFinished() must not reach a box that is half destroyed.
    disconnect(d->entry, nullptr, this, nullptr);
    d->entry->removeEventFilter(this);
}

// This resizes the entry and the existing chips. Later chips take the new height through
// createChip(), but no re-layout is started here.
void TChips::setChipHeight(int iHeight)
{
    d->chipHeight = iHeight;
    d->entry->setFixedHeight(iHeight);
    for (ChipItem *chip : qAsConst(d->chips))
        chip->setFixedHeight(iHeight);
}

void TChips::refreshLayout(int iWidth)
{
    // Measure after the chips are back in the flow and shown: chips made
    // since the last pass (a whole list set at once) are in no layout yet,
    // and a child the layout would only show later takes no room.
    const auto place = [this](QWidget *iWidget) {
        d->flow->addWidget(iWidget);
        // A widget stays hidden only if it was hidden explicitly. For example, a chip a caller hid
        // with hide() keeps its state, while a new chip that was never shown becomes visible.
        if (!(iWidget->isHidden() && iWidget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            iWidget->setVisible(true);
    };
    for (ChipItem *chip : qAsConst(d->chips))
        place(chip);
    place(d->entry);
    // The flow decides the height for the given width. The inner widget takes exactly that size,
    // so the chips wrap into rows at the box's width.
    d->mainWidget->setFixedSize(iWidth, d->flow->heightForWidth(iWidth));
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        setFixedHeight(d->mainWidget->height() + TTheme::instance()->dp(6));
}

QLineEdit *TChips::lineEdit() const { return d->entry; }

void TChips::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value"))
        setChips(value.toStringList());
}

QVariant TChips::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return chips();
    return _getData(this, iKey, iOptions);
}

void TChips::addChip()
{
    const QString text = d->entry->text();
    if (!text.isEmpty()) {
        d->chips.append(createChip(text));
        d->entry->clear();
        // A listener of either signal may delete the box. The guard stops the method before it
        // touches members of a destroyed object.
        QPointer<TChips> guard(this);
        Q_EMIT valueChanged();
        if (guard.isNull())
            return;
        Q_EMIT editingFinished();
        if (guard.isNull())
            return;
        refreshLayout(width());
        // The layout runs once now and again about a millisecond later, from the event loop, at
        // the inner widget's width at that moment.
        QTimer::singleShot(1, this, &TChips::onRefresh);
    }
    // This runs even when the entry was empty, so finishing an empty edit still scrolls to the end
    // when the bar is always on.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

ChipItem *TChips::createChip(const QString &iText)
{
    // The chip is parented to the inner widget but is neither listed nor placed in the flow; the
    // caller appends it to d->chips.
    auto *chip = new ChipItem(iText, d->mainWidget);
    chip->setFixedHeight(d->chipHeight);
    connect(chip, &ChipItem::deleteChip, this, &TChips::onDeleteChip);
    return TScriptOwnership::kept(chip);
}

void TChips::setChips(const QStringList &iChipsList)
{
    // Calling clearChips() first also empties the entry's text. No signal is emitted for the whole
    // replacement.
    clearChips();
    for (const QString &text : iChipsList)
        d->chips.append(createChip(text));
    refreshLayout(d->mainWidget->width());
}

void TChips::writeChips(const QVariant &iChips)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iChips, &plain))
        setChips(plain.toStringList());
}

QStringList TChips::chips() const
{
    QStringList result;
    for (ChipItem *chip : qAsConst(d->chips))
        result.append(chip->text());
    return result;
}

void TChips::clearChips()
{
    // Chips are taken from the back so that the indexes still to be taken stay valid.
    for (int i = d->chips.size() - 1; i >= 0; --i)
        d->dropChip(i);
    d->entry->clear();
}

void TChips::removeChip(int iIndex)
{
    // An index without a chip does nothing and emits nothing. For example, -1 from an unknown
    // sender or from an empty box is ignored here.
    if (iIndex < 0 || iIndex >= d->chips.size())
        return;
    d->dropChip(iIndex);
    refreshLayout(d->mainWidget->width());
    QPointer<TChips> guard(this);
    Q_EMIT valueChanged();
    if (!guard.isNull())
        Q_EMIT editingFinished();
}

void TChips::onDeleteChip()
{
    // If the sender is not a listed chip, indexOf() gives -1, which removeChip() ignores.
    const int index = d->chips.indexOf(static_cast<ChipItem *>(sender()));
    removeChip(index);
}

void TChips::onRefresh() { refreshLayout(d->mainWidget->width()); }

void TChips::mousePressEvent(QMouseEvent *iEvent)
{
    // A click anywhere on the box, outside its children, puts the cursor into the entry.
    d->entry->setFocus();
    QScrollArea::mousePressEvent(iEvent);
}

void TChips::resizeEvent(QResizeEvent *iEvent)
{
    refreshLayout(iEvent->size().width());
    QScrollArea::resizeEvent(iEvent);
}

bool TChips::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iWatched == d->entry) {
        if (iEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(iEvent)->key() == Qt::Key_Backspace) {
            // Removal is decided on release, but only if the entry was already empty when the key
            // went down. For example, with entry text "a", the press sees text, the character is
            // deleted, and the release removes no chip. The next Backspace, pressed on an empty
            // entry, removes the last chip.
            d->backspaceOnEmpty = d->entry->text().isEmpty();
        } else if (iEvent->type() == QEvent::KeyRelease
                   && static_cast<QKeyEvent *>(iEvent)->key() == Qt::Key_Backspace) {
            const bool remove = d->backspaceOnEmpty && d->entry->text().isEmpty();
            d->backspaceOnEmpty = false;
            if (remove)
                removeChip(d->flow->count() - 2);
        }
    }
    // The filter never consumes the key, so the entry still handles Backspace itself.
    return QScrollArea::eventFilter(iWatched, iEvent);
}
