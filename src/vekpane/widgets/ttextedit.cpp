/*
 * An editable rich text field for scripts that reports edits as value_changed and editing_finished
 * events, caps its content by a byte count and sizes itself between row bounds. Setting "value"
 * and losing focus both send the events through sendEditEvents(). Every textChanged signal passes
 * the text through TTextByteLimit with the current maximum. Images named in the text are read by
 * TTextImages, and other resources by QTextEdit.
 */
#include "ttextedit.h"
#include "ttextedit_p.h"

#include "tscriptvalue.h"
#include "ttextautoheight_p.h"
#include "ttextbytelimit_p.h"
#include "ttextimages_p.h"
#include "tuievent_p.h"
#include "tuiutil.h"

bool TTextEditPrivate::sendEditEvents()
{
    Q_Q(TTextEdit);
    const bool changed = TUiEvent::differsFromDefaultText(q, q->toPlainText());
    // value_changed carries whether the text differs from the default text. editing_finished is
    // sent only when the first send returns true, because && short-circuits.
    return TUiEvent::send(q, q, QStringLiteral("value_changed"), changed)
           && TUiEvent::send(q, q, QStringLiteral("editing_finished"));
}

TTextEdit::TTextEdit(QWidget *iParent)
    : QTextEdit(iParent)
    , d(new TTextEditPrivate(this))
{
    // Connected here so the byte limit covers typed, pasted and set text alike.
    connect(this, &QTextEdit::textChanged, this, &TTextEdit::onTextChange);
}

TTextEdit::~TTextEdit() = default;

QVariant TTextEdit::loadResource(int iType, const QUrl &iName)
{
    if (iType == QTextDocument::ImageResource)
        return TTextImages::image(document(), iName);
    return QTextEdit::loadResource(iType, iName);
}

void TTextEdit::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        const QString text = value.toString();
        // An edit since the last set makes the same text a new value again.
        if (text == d->lastValue && !document()->isModified())
            return;
        // Clearing the modified flag after setText lets a later user edit set it again. For
        // example, set "a", the user types "ab", then set "a" again: modified is true, so "a" is
        // restored and the events are sent.
        setText(text);
        document()->setModified(false);
        d->lastValue = text;
        // A set value sends the edit events as if the user had finished editing.
        d->sendEditEvents();
    } else if (iKey == QLatin1String("min_row_count")) {
        // The counts use toInt(), so a value that is not a number becomes 0.
        setMinRowCount(value.toInt());
    } else if (iKey == QLatin1String("max_row_count")) {
        setMaxRowCount(value.toInt());
    } else if (iKey == QLatin1String("max_byte_count")) {
        setMaxByteCount(value.toInt());
    } else if (iKey == QLatin1String("vertical_scroll_bar_policy")) {
        setVerticalScrollBarPolicy(TUiUtil::str2scrollBarPolicy(value.toString()));
    } else if (iKey == QLatin1String("horizontal_scroll_bar_policy")) {
        setHorizontalScrollBarPolicy(TUiUtil::str2scrollBarPolicy(value.toString()));
    } else if (iKey == QLatin1String("accept_rich_text")) {
        setAcceptRichText(value.toBool());
    } else if (iKey == QLatin1String("read_only")) {
        setReadOnly(value.toBool());
    }
}

QVariant TTextEdit::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return toPlainText();
    if (iKey == QLatin1String("min_row_count"))
        return minRowCount();
    if (iKey == QLatin1String("max_row_count"))
        return maxRowCount();
    if (iKey == QLatin1String("max_byte_count"))
        return maxByteCount();
    return _getData(this, iKey, iOptions);
}

int TTextEdit::minRowCount() const { return d->minRowCount; }

void TTextEdit::setMinRowCount(int iCountInt) { d->minRowCount = iCountInt; }

int TTextEdit::maxRowCount() const { return d->maxRowCount; }

void TTextEdit::setMaxRowCount(int iCountInt) { d->maxRowCount = iCountInt; }

int TTextEdit::maxByteCount() const { return d->maxByteCount; }

void TTextEdit::setMaxByteCount(int iCountInt) { d->maxByteCount = iCountInt; }

void TTextEdit::paintEvent(QPaintEvent *iEvent)
{
    adjustTextAreaHeight();
    QTextEdit::paintEvent(iEvent);
}

void TTextEdit::focusOutEvent(QFocusEvent *iEvent)
{
    QTextEdit::focusOutEvent(iEvent);
    d->sendEditEvents();
}

void TTextEdit::adjustTextAreaHeight()
{
    // Unlike the text browser, this widget uses the fixed rule.
    TTextAutoHeight::applyFixedRule(this, d->minRowCount, d->maxRowCount, TTextAutoHeight::neededHeight(this));
}

// The limit is read at every change, so a new maxByteCount applies from the next change on.
void TTextEdit::onTextChange() { TTextByteLimit::enforceOn(this, d->maxByteCount); }
