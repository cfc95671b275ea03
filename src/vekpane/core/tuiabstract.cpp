/*
 * Reads and writes a widget's attributes by key for scripts: set() turns script values into plain
 * ones through TScriptValue and hands each to TUiCommonAttrs::write(), whose change reports come
 * back as this object's signals, while get() reads through TUiCommonAttrs::read(). Defaults are
 * kept apart, as dynamic properties of the widget named by TUiCommonAttrs::defaultPropertyName().
 */
#include "tuiabstract.h"

#include "tscriptvalue.h"
#include "tuicommonattrs_p.h"

#include <QWidget>

TuiAbstract::~TuiAbstract() = default;

// Yields null when the object is not a QWidget; set() and setDefault() then do nothing and
// getDefault() returns an invalid QVariant.
QWidget *TuiAbstract::asWidget()
{
    // The implementing class inherits a Qt widget or layout next to us.
    return dynamic_cast<QWidget *>(this);
}

void TuiAbstract::set(const QString &iKey, const QVariant &iValue)
{
    QWidget *widget = asWidget();
    if (!widget)
        return;
    // The callback turns each report of write() into emitSignal() with its type, data and uuid.
    TUiCommonAttrs::write(widget, iKey, iValue,
                          [this](const QString &iType, const QVariant &iData, const QString &iUuid) {
                              emitSignal(iType, iData, iUuid);
                          });
}

void TuiAbstract::set(const QVariantMap &iAttrMap)
{
    const QVariantMap attrs = iAttrMap;
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it)
        set(it.key(), TScriptValue::toPlain(it.value()));
}

void TuiAbstract::setScriptMap(const QVariant &iMap)
{
    QVariant plain;
    // When argumentToPlain() returns false, nothing is set.
    if (TScriptValue::argumentToPlain(iMap, &plain))
        set(plain.toMap());
}

void TuiAbstract::setScriptDefaults(const QVariant &iMap)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iMap, &plain))
        setDefault(plain.toMap());
}

QVariant TuiAbstract::get(const QString &iKey, const QVariant &iOptions)
{
    Q_UNUSED(iOptions)
    return TUiCommonAttrs::read(asWidget(), iKey);
}

QVariantMap TuiAbstract::get(const QStringList &iKeys)
{
    QVariantMap result;
    const QStringList keys = iKeys;
    // A key listed twice holds one entry in the result.
    for (const QString &key : keys)
        result.insert(key, get(key, QVariant()));
    return result;
}

void TuiAbstract::setDefault(const QVariantMap &iDataMap)
{
    QWidget *widget = asWidget();
    if (!widget)
        return;
    const QVariantMap defaults = iDataMap;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        widget->setProperty(TUiCommonAttrs::defaultPropertyName(it.key()).constData(),
                            TScriptValue::toPlain(it.value()));
}

QVariant TuiAbstract::getDefault(const QString &iKey)
{
    QWidget *widget = asWidget();
    return widget ? widget->property(TUiCommonAttrs::defaultPropertyName(iKey).constData()) : QVariant();
}

QVariantMap TuiAbstract::getDefault(const QStringList &iKeys)
{
    QVariantMap result;
    QWidget *widget = asWidget();
    if (!widget)
        return result;
    const QStringList keys = iKeys;
    for (const QString &key : keys)
        result.insert(key, widget->property(TUiCommonAttrs::defaultPropertyName(key).constData()));
    return result;
}
