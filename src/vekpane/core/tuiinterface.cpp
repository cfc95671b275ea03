/*
 * Supplies the shared attribute plumbing of script-facing widgets. Map and list forms of set(),
 * get(), setDefault() and getDefault() loop over the class's own setAttr()/getAttr() and the
 * defaults kept in the private object, which the destructor deletes. Script-facing slots first
 * convert their argument with TScriptValue and do nothing when it is refused. _setData() and
 * _getData() delegate the shared keys to TUiCommonAttrs, with signal() as the target of
 * "validation_state_changed".
 */
#include "tuiinterface.h"
#include "tuiinterface_p.h"

#include "tscriptvalue.h"
#include "tuicommonattrs_p.h"

#include <QStringList>

namespace {

// get() and getDefault() share their key forms: one text, or a list of texts.
template<typename Read>
QVariant readKeys(const QVariant &iKeys, Read iRead)
{
    const QVariant keys = TScriptValue::toPlain(iKeys);
    const int type = keys.userType();
    if (type == QMetaType::QString)
        return iRead(keys.toString());
    QVariantMap result;
    // Keys listed twice produce one map entry; a key that is neither text nor a list yields an
    // empty map.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = keys.toList();
        for (const QVariant &key : list)
            result.insert(key.toString(), iRead(key.toString()));
    }
    return result;
}

} // namespace

TUiInterface::TUiInterface()
    : d_ptr(new TUiInterfacePrivate(this))
{}

TUiInterface::~TUiInterface() { delete d_ptr; }

bool TUiInterface::isTuiReturnable() const { return false; }

void TUiInterface::set(const QVariantMap &iAttrMap)
{
    // A copy: a handler may change the caller's map while we walk it.
    const QVariantMap attrs = iAttrMap;
    // Iteration follows QVariantMap order, ascending by key, so a handler that depends on another
    // key sees the keys that sort before it already applied.
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it)
        setAttr(it.key(), TScriptValue::toPlain(it.value()));
}

void TUiInterface::setScriptMap(const QVariant &iMap)
{
    QVariant plain;
    // A refused conversion leaves plain unused, and nothing is set.
    if (TScriptValue::argumentToPlain(iMap, &plain))
        set(plain.toMap());
}

void TUiInterface::setScriptDefaults(const QVariant &iMap)
{
    QVariant plain;
    if (TScriptValue::argumentToPlain(iMap, &plain))
        setDefault(plain.toMap());
}

QVariant TUiInterface::get(const QVariant &iKeys)
{
    return readKeys(iKeys, [this](const QString &key) { return getAttr(key, QVariant()); });
}

void TUiInterface::setDefault(const QVariantMap &iDataMap)
{
    const QVariantMap defaults = iDataMap;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        setDefaultData(it.key(), TScriptValue::toPlain(it.value()));
}

QVariant TUiInterface::getDefault(const QVariant &iKeys)
{
    return readKeys(iKeys, [this](const QString &key) { return getDefaultData(key, QVariant()); });
}

void TUiInterface::setDefaultData(const QString &iKey, const QVariant &iValue)
{
    Q_D(TUiInterface);
    // Stored only in this object's map; nothing here writes it to the widget.
    d->defaults.insert(iKey, TScriptValue::toPlain(iValue));
}

QVariant TUiInterface::getDefaultData(const QString &iKey, const QVariant &iOptions)
{
    Q_UNUSED(iOptions)
    Q_D(TUiInterface);
    return d->defaults.value(iKey);
}

void TUiInterface::_setData(QObject *iObject, const QString &iKey, const QVariant &iValue)
{
    // The sink routes the event through the class's own Qt signal, so script listeners get it with
    // an empty uuid.
    TUiCommonAttrs::write(
            iObject, iKey, iValue,
            [this](const QString &iType, const QVariant &iData, const QString &iUuid) { signal(iType, iData, iUuid); });
}

QVariant TUiInterface::_getData(QObject *iObject, const QString &iKey, const QVariant &iOptions)
{
    Q_UNUSED(iOptions)
    if (iKey.isEmpty())
        return getAttr(QStringLiteral("value"), QVariant());
    return TUiCommonAttrs::read(iObject, iKey);
}

void TUiInterface::emitSignal(const QString &iType, const QVariant &iData, const QString &iUuid)
{
    signal(iType, iData, iUuid);
}

void TUiInterface::setTuiStyle(const QString &iStyle) { setAttr(QStringLiteral("style"), iStyle); }
