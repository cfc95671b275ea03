/*
 * A read-only editable combo box whose model and view come from a TMultiComboBoxPriListWgt, a
 * checkable drop-down that reports interim checks through selectChanged, a confirmed choice
 * through modelDataChanged and closing through finish. d->currentSelection holds the confirmed
 * item maps, and the names, icons, user data and formatted text are all read from it. splitNames
 * and joinNames turn a name list into text in the name format and back. Event filters on the
 * drop-down, the line edit and the box itself do three things: they check the confirmed names
 * again whenever the drop-down opens, they show the tool tip on hover, and they swallow the arrow
 * keys.
 */
#include "tmulticombobox.h"
#include "tmulticombobox_p.h"

#include "timagebudget.h"
#include "tmulticomboboxprilistwgt.h"
#include "tscriptvalue.h"
#include "ttooltip.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// The plain formats drop empty parts, so "a,,b" in "A,B" gives a, b. A format not listed gives an
// empty list.
QStringList splitNames(const QString &iText, const QString &iFormat)
{
    if (iFormat == QLatin1String("A,B"))
        return iText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (iFormat == QLatin1String("A;B"))
        return iText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (iFormat == QLatin1String("|A|B|"))
        return iText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // One leading "[" and one trailing "]" are removed, the text is split at every comma with
    // empty parts kept, and then one quote is stripped from each end of each part: ["a","b"] gives
    // a, b.
    if (iFormat.toUpper() == QLatin1String("JSON")) {
        static const QRegularExpression brackets(QStringLiteral("^\\[|\\]$"));
        static const QRegularExpression quotes(QStringLiteral("^\"|\"$"));
        QStringList names = QString(iText).remove(brackets).split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (QString &name : names)
            name.remove(quotes);
        return names;
    }
    // "(a)(b)" loses its outer parentheses to become "a)(b", then splits at ")(" into a, b.
    if (iFormat == QLatin1String("(A)(B)")) {
        static const QRegularExpression parens(QStringLiteral("^\\(|\\)$"));
        return QString(iText).remove(parens).split(QStringLiteral(")("), Qt::SkipEmptyParts);
    }
    return QStringList();
}

// The separated formats join even an empty list, giving empty text. The decorated formats return
// early for no names, so they never produce "||" or "[]". For example, a, b gives "|a|b|" or
// ["a","b"] without escaping quotes.
QString joinNames(const QStringList &iNames, const QString &iFormat)
{
    if (iFormat == QLatin1String("A,B"))
        return iNames.join(QLatin1Char(','));
    if (iFormat == QLatin1String("A;B"))
        return iNames.join(QLatin1Char(';'));
    if (iNames.isEmpty())
        return QString();
    if (iFormat == QLatin1String("|A|B|"))
        return QStringLiteral("|%1|").arg(iNames.join(QLatin1Char('|')));
    if (iFormat.toUpper() == QLatin1String("JSON")) {
        QStringList quoted;
        for (const QString &name : iNames)
            quoted.append(QStringLiteral("\"%1\"").arg(name));
        return QStringLiteral("[%1]").arg(quoted.join(QLatin1Char(',')));
    }
    if (iFormat == QLatin1String("(A)(B)")) {
        QString text;
        for (const QString &name : iNames)
            text += QStringLiteral("(%1)").arg(name);
        return text;
    }
    return QString();
}

} // namespace

// The comma-joined "text" of each map, as the line edit shows it. A map without "text" adds an
// empty part.
QString TMultiComboBoxPrivate::texts(const QVariantList &iMaps)
{
    QStringList result;
    for (const QVariant &map : iMaps)
        result.append(map.toMap().value(QStringLiteral("text")).toString());
    return result.join(QLatin1Char(','));
}

// One table row, with a cell per chosen item holding its icon path at the tool tip's font size and
// then its text, plus a ", " cell after each. The last separator is chopped off. No choice gives
// empty text, which showToolTip takes as a request to hide.
QString TMultiComboBoxPrivate::toolTipHtml() const
{
    if (currentSelection.isEmpty())
        return QString();
    const QString size = QString::number(toolTip->fontSize());
    QString html = QStringLiteral("<table><tr>");
    for (const QVariant &entry : currentSelection) {
        const QVariantMap map = entry.toMap();
        // Item texts are data, not markup.
        html += QStringLiteral("<td><img src=\"%1\" width=\"%2\" height=\"%3\">%4</td><td>, </td>")
                        .arg(map.value(QStringLiteral("icon")).toString().toHtmlEscaped(), size, size,
                             map.value(QStringLiteral("text")).toString().toHtmlEscaped());
    }
    html.chop(QStringLiteral("<td>, </td>").size());
    return html + QStringLiteral("</tr></table>");
}

void TMultiComboBoxPrivate::showToolTip()
{
    Q_Q(TMultiComboBox);
    const QString html = toolTipHtml();
    if (html.isEmpty()) {
        if (toolTip->isVisible())
            toolTip->hide();
        return;
    }
    toolTip->setText(html);
    if (!toolTip->isVisible()) {
        // The tip goes 40 pixels above the box's top-left corner in global coordinates. It is
        // placed only when it first shows, so one already open keeps its place while its text
        // changes.
        toolTip->move(q->mapToGlobal(QPoint(0, 0)) - QPoint(0, 40));
        toolTip->show();
    }
}

TMultiComboBox::TMultiComboBox(QWidget *iParent)
    : QComboBox(iParent)
    , d(new TMultiComboBoxPrivate(this))
{
    // Making the box editable but read-only lets the line edit show joined texts that no row
    // holds. NoInsert and the missing completer keep that text from becoming an item.
    d->toolTip = new TToolTip(this);
    d->listWidget = new TMultiComboBoxPriListWgt;
    setModel(d->listWidget->model());
    setView(d->listWidget);
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    d->listWidget->installEventFilter(this);
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
    // Each of these slots shares its name with the script form its slot macro declares, and the
    // cast picks the QVariantList form.
    connect(d->listWidget, &TMultiComboBoxPriListWgt::selectChanged, this,
            static_cast<void (TMultiComboBox::*)(const QVariantList &)>(&TMultiComboBox::doSelectChanged));
    connect(d->listWidget, &TMultiComboBoxPriListWgt::modelDataChanged, this,
            static_cast<void (TMultiComboBox::*)(const QVariantList &)>(&TMultiComboBox::doModelDataChanged));
    connect(d->listWidget, &TMultiComboBoxPriListWgt::finish, this, &TMultiComboBox::hideListWidget);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TMultiComboBox::onLineEditTextChanged);
    setCurrentIndex(-1);
}

TMultiComboBox::~TMultiComboBox()
{
    // The drop-down confirms on hide; nothing of this box may hear it now.
    disconnect(d->listWidget, nullptr, this, nullptr);
}

void TMultiComboBox::setAttr(const QString &iKey, const QVariant &iValue)
{
    // The value is made plain before the common keys see it. For "value", text equal to the
    // current one is not written again.
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        const QString text = value.toString();
        if (text != currentName())
            setCurrentName(text);
    } else if (iKey == QLatin1String("item_list")) {
        setItemList(value.toList());
    } else if (iKey == QLatin1String("name_format")) {
        setNameFormat(value.toString());
    } else if (iKey == QLatin1String("current_names")) {
        setCurrentNames(value.toStringList());
    }
}

QVariant TMultiComboBox::getAttr(const QString &iKey, const QVariant &iOptions)
{
    if (iKey == QLatin1String("value"))
        return currentName();
    if (iKey == QLatin1String("item_list"))
        return itemList();
    if (iKey == QLatin1String("current_names"))
        return currentNames();
    // The current row's Qt::UserRole + 1 data is read as a position in itemList(), and a hash item
    // is copied into a map. "name" and "icon" come back as text and "user_data" as it is. Any
    // other option falls through to the common reader.
    if (iKey == QLatin1String("row")) {
        if (currentIndex() < 0)
            return QVariant();
        const QVariant entry
                = itemList().value(view()->model()->index(currentIndex(), 0).data(Qt::UserRole + 1).toInt());
        QVariantMap item = entry.toMap();
        if (entry.userType() == QMetaType::QVariantHash) {
            const QVariantHash hash = entry.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                item.insert(it.key(), it.value());
        }
        if (!iOptions.isValid())
            return item;
        const QString option = iOptions.toString();
        if (option == QLatin1String("name") || option == QLatin1String("icon"))
            return item.value(option).toString();
        if (option == QLatin1String("user_data"))
            return item.value(option);
    }
    return _getData(this, iKey, iOptions);
}

QVariantList TMultiComboBox::itemList() const { return d->listWidget->data(); }

void TMultiComboBox::setItemList(const QVariantList &iItemLst)
{
    // Every call empties the choice and emits itemListChanged, even when the list is equal to the
    // old one.
    d->listWidget->setData(iItemLst);
    Q_EMIT itemListChanged();
    setCurrentIndex(-1);
}

void TMultiComboBox::writeItemList(const QVariant &iItemList)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iItemList, &plain))
        setItemList(plain.toList());
}

QStringList TMultiComboBox::currentNames() const
{
    QStringList names;
    for (const QVariant &map : qAsConst(d->currentSelection))
        names.append(map.toMap().value(QStringLiteral("name")).toString());
    return names;
}

// The choice is read back from the drop-down, so unknown names drop out. No currentNamesChanged is
// emitted here; only a confirmed choice emits it.
void TMultiComboBox::setCurrentNames(const QStringList &iCurNameStrLst)
{
    d->listWidget->setCurrentNames(iCurNameStrLst);
    d->currentSelection = d->listWidget->currentDatasMap();
}

void TMultiComboBox::writeCurrentNames(const QVariant &iCurrentNames)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iCurrentNames, &plain))
        setCurrentNames(plain.toStringList());
}

QString TMultiComboBox::nameFormat() const { return d->nameFormat; }

void TMultiComboBox::setNameFormat(const QString &iFormatStr) { d->nameFormat = iFormatStr; }

// For names a, b and the format "A;B" this gives "a;b".
QString TMultiComboBox::currentName() const { return joinNames(currentNames(), d->nameFormat); }

void TMultiComboBox::setCurrentName(const QString &iCurNameStr)
{
    setCurrentNames(splitNames(iCurNameStr, d->nameFormat));
}

QList<QIcon> TMultiComboBox::currentIcons() const
{
    QList<QIcon> icons;
    for (const QVariant &map : qAsConst(d->currentSelection))
        icons.append(TImageBudget::iconFile(map.toMap().value(QStringLiteral("icon")).toString()));
    return icons;
}

QVariantList TMultiComboBox::currentUserDatas() const
{
    QVariantList datas;
    for (const QVariant &map : qAsConst(d->currentSelection))
        datas.append(map.toMap().value(QStringLiteral("user_data")));
    return datas;
}

void TMultiComboBox::select(const QString &iNameStr, bool iFlagBol) { d->listWidget->select(iNameStr, iFlagBol); }

void TMultiComboBox::selectAll(bool iFlagBol) { d->listWidget->selectAll(iFlagBol); }

// Only the shown text follows the interim checks, while currentSelection waits for a confirmed
// choice.
void TMultiComboBox::doSelectChanged(const QVariantList &iMapVarLst)
{
    lineEdit()->setText(TMultiComboBoxPrivate::texts(iMapVarLst));
}

void TMultiComboBox::doModelDataChanged(const QVariantList &iMapVarLst)
{
    // A confirmed choice replaces the stored one before it is announced, so slots that read
    // currentNames() see the new names.
    d->currentSelection = iMapVarLst;
    QStringList names;
    for (const QVariant &map : iMapVarLst)
        names.append(map.toMap().value(QStringLiteral("name")).toString());
    Q_EMIT currentNamesChanged(names);
    hidePopup();
}

// Closing without a confirmed choice puts the texts of the stored choice back over any interim
// text.
void TMultiComboBox::hideListWidget()
{
    hidePopup();
    lineEdit()->setText(TMultiComboBoxPrivate::texts(d->currentSelection));
}

bool TMultiComboBox::eventFilter(QObject *iWatched, QEvent *iEvent)
{
    if (iWatched == d->listWidget) {
        // Checking the stored names again when the list opens drops checks left unconfirmed from
        // the last opening.
        if (iEvent->type() == QEvent::Show)
            setCurrentNames(currentNames());
    } else if (iWatched == this) {
        if (iEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(iEvent)->key();
            // Swallowing Up and Down keeps the keyboard from moving the box's current row.
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                return true;
        }
    } else if (iWatched == lineEdit()) {
        switch (iEvent->type()) {
        case QEvent::Enter:
            if (!d->listWidget->isVisible())
                d->showToolTip();
            break;
        case QEvent::Leave:
            if (!d->listWidget->isVisible())
                d->toolTip->hide();
            break;
        // A click on the line edit hides the tip, resets the checks to the stored choice and opens
        // the drop-down.
        case QEvent::MouseButtonRelease:
            d->toolTip->hide();
            setCurrentNames(currentNames());
            showPopup();
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(iWatched, iEvent);
}

// Any text other than the texts of the drop-down's current checks is overwritten at once, so the
// line edit never keeps text of its own.
void TMultiComboBox::onLineEditTextChanged()
{
    const QString shown = TMultiComboBoxPrivate::texts(d->listWidget->currentDatasMap());
    if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
}
