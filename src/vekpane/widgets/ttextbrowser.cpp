/*
 * A read-only rich text view that scripts drive by attribute keys and that sizes itself to its
 * text between a minimum and a maximum row count. Image resources skip the base loader: a data:
 * URL goes straight to TTextImages, and any other name is first turned by browserFile() into the
 * file the base class would have found, so the image is decoded through the image budget. setAttr
 * stores every key with _setData before acting on the known ones, and getAttr answers those live
 * and the rest from stored data.
 */
#include "ttextbrowser.h"
#include "ttextbrowser_p.h"

#include "tscriptvalue.h"
#include "ttextattrs_p.h"
#include "ttextautoheight_p.h"
#include "ttextimages_p.h"

#include <QDir>
#include <QFileInfo>

using TTextAttrs::isInt;
using TTextAttrs::isString;

TTextBrowser::TTextBrowser(QWidget *iParent)
    : QTextBrowser(iParent)
    , d(new TTextBrowserPrivate(this))
{}

TTextBrowser::~TTextBrowser() = default;

namespace {

// The file QTextBrowser::loadResource reads for iName: resolved against the
// shown source, then looked up along the search paths.
QString browserFile(const QTextBrowser *iBrowser, const QUrl &iName)
{
    QUrl url = iName;
    const QUrl current = iBrowser->source();
    // A relative name resolves against the shown source when that source is a remote or absolute
    // file URL, or when the name is a bare fragment such as "#part". Otherwise it resolves against
    // the folder of the shown file, and only if that file exists; if not, it stays as given.
    if (url.isRelative()) {
        if (!(current.isRelative()
              || (current.scheme() == QLatin1String("file") && !QFileInfo(current.toLocalFile()).isAbsolute()))
            || (url.hasFragment() && url.path().isEmpty())) {
            url = current.resolved(url);
        } else {
            const QFileInfo shown(current.toLocalFile());
            if (shown.exists())
                url = QUrl::fromLocalFile(shown.absolutePath() + QDir::separator()).resolved(url);
        }
    }
    // A qrc URL becomes a resource path and a scheme-less URL becomes its path. Any other URL
    // becomes its local file, which is empty for a non-file scheme.
    QString name;
    if (url.scheme() == QLatin1String("qrc"))
        name = QLatin1String(":/") + url.path();
    else if (url.scheme().isEmpty())
        name = url.path();
    else
        name = url.toLocalFile();
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    // The first readable candidate wins. For example, the search path "docs" and the name
    // "img/a.png" give "docs/img/a.png". When no candidate is readable, the bare name is returned.
    const QStringList paths = iBrowser->searchPaths();
    for (QString path : paths) {
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
        path.append(name);
        if (QFileInfo(path).isReadable())
            return path;
    }
    return name;
}

} // namespace

QVariant TTextBrowser::loadResource(int iType, const QUrl &iName)
{
    // The browser finds files along its search paths and would read all of
    // any file it finds, a pipe's open waiting for ever: an image is found
    // the same way but read through the image loader, from a regular file
    // only and its header first.
    if (iType != QTextDocument::ImageResource)
        return QTextBrowser::loadResource(iType, iName);
    if (iName.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return TTextImages::image(document(), iName);
    // Handing over the resolved path makes TTextImages read the same file the browser itself would
    // have picked.
    return TTextImages::image(document(), iName, QVariant(), nullptr, browserFile(this, iName));
}

// Every key is stored first. "value", "min" and "max" take effect only when TTextAttrs accepts the
// value as a string or an int; any other value is just kept.
void TTextBrowser::setAttr(const QString &iKey, const QVariant &iValue)
{
    const QVariant value = TScriptValue::toPlain(iValue);
    _setData(this, iKey, value);
    if (iKey == QLatin1String("value")) {
        if (isString(value))
            setText(value.toString());
    } else if (iKey == QLatin1String("min")) {
        if (isInt(value))
            setMinRowCount(value.toInt());
    } else if (iKey == QLatin1String("max")) {
        if (isInt(value))
            setMaxRowCount(value.toInt());
    }
}

QVariant TTextBrowser::getAttr(const QString &iKey, const QVariant &iOptions)
{
    // "value" returns the plain text, not any markup that was set.
    if (iKey == QLatin1String("value"))
        return toPlainText();
    if (iKey == QLatin1String("min"))
        return minRowCount();
    if (iKey == QLatin1String("max"))
        return maxRowCount();
    return _getData(this, iKey, iOptions);
}

int TTextBrowser::minRowCount() const { return d->minRowCount; }

void TTextBrowser::setMinRowCount(int iCountInt) { d->minRowCount = iCountInt; }

int TTextBrowser::maxRowCount() const { return d->maxRowCount; }

void TTextBrowser::setMaxRowCount(int iCountInt) { d->maxRowCount = iCountInt; }

void TTextBrowser::paintEvent(QPaintEvent *iEvent)
{
    // The height is recomputed before every paint, so it follows width changes as well as text
    // changes.
    adjustTextAreaHeight();
    QTextBrowser::paintEvent(iEvent);
}

void TTextBrowser::focusOutEvent(QFocusEvent *iEvent)
{
    QTextBrowser::focusOutEvent(iEvent);
    TTextAttrs::sendFocusOutEvents(this);
}

void TTextBrowser::adjustTextAreaHeight()
{
    // The needed height of the current text goes to the minimum rule, bounded by the two row
    // counts.
    TTextAutoHeight::applyMinimumRule(this, d->minRowCount, d->maxRowCount, TTextAutoHeight::neededHeight(this));
}
