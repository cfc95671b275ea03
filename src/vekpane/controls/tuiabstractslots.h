#ifndef TUIABSTRACTSLOTS_H
#define TUIABSTRACTSLOTS_H

#include "tscriptvalue.h"
#include "tuiabstract.h"

/*
 * The part of the TuiAbstract slot set that every script-facing class
 * exposes unchanged, plus the widget event signal. A class declares its own
 * set() and get() (key forms) and its own slots, then ends its slot list with
 * TUI_ABSTRACT_SLOTS. moc expands the macro, so the slots stay script-visible.
 */
#define TUI_ABSTRACT_SLOTS                                                                                               \
public:                                                                                                                  \
    /*! Sets every entry through the key form of set(), in ascending key order. */                                       \
    void set(const QVariantMap &iAttrMap) override { TuiAbstract::set(iAttrMap); }                                       \
    /*! Stores each entry as the default of its key. */                                                                  \
    void setDefault(const QVariantMap &iDataMap) override { TuiAbstract::setDefault(iDataMap); }                         \
    /*! Map from every key to the key form of get() of it. */                                                            \
    QVariantMap get(const QStringList &iKeys) override { return TuiAbstract::get(iKeys); }                               \
    /*! Map from every key to its stored default. */                                                                     \
    QVariantMap getDefault(const QStringList &iKeys) override { return TuiAbstract::getDefault(iKeys); }                 \
                                                                                                                         \
public Q_SLOTS:                                                                                                          \
    /*! set() of a map as a script hands it, converted within TScriptValue's                                           \
        bounds; one it refuses changes nothing and gives an error line. */ \
    VEK_SCRIPT_VALUE_SLOT(set, TuiAbstract::setScriptMap)                                                                \
    /*! get() of the keys a script hands, converted as set() does; an empty                                            \
        map when they are refused. */ \
    VEK_SCRIPT_TEMPLATE QVariantMap get(const VEK_SCRIPT_ARG &iKeys)                                                     \
    {                                                                                                                    \
        QStringList keys;                                                                                                \
        return TScriptValue::argumentToStringList(iKeys, &keys) ? get(keys) : QVariantMap();                             \
    }                                                                                                                    \
    /*! setDefault() of a map as a script hands it, converted as set() does. */                                          \
    VEK_SCRIPT_VALUE_SLOT(setDefault, TuiAbstract::setScriptDefaults)                                                    \
    /*! The stored default of a key; invalid when none. */                                                               \
    QVariant getDefault(const QString &iKey) override { return TuiAbstract::getDefault(iKey); }                          \
    /*! getDefault() of the keys a script hands, as get() of them. */                                                    \
    VEK_SCRIPT_TEMPLATE QVariantMap getDefault(const VEK_SCRIPT_ARG &iKeys)                                              \
    {                                                                                                                    \
        QStringList keys;                                                                                                \
        return TScriptValue::argumentToStringList(iKeys, &keys) ? getDefault(keys) : QVariantMap();                      \
    }                                                                                                                    \
    /*! Sends the widget event: emits signal() with the same three values. */                                            \
    void emitSignal(const QString &iType, const QVariant &iData = QVariant(), const QString &iUuid = QString())          \
            override                                                                                                     \
    {                                                                                                                    \
        Q_EMIT signal(iType, iData, iUuid);                                                                              \
    }                                                                                                                    \
                                                                                                                         \
Q_SIGNALS:                                                                                                               \
    /*! The widget event: its type, its data and the sender's id. */                                                     \
    void signal(const QString &iType, const QVariant &iData, const QString &iUuid);                                      \
                                                                                                                         \
private:

#endif // TUIABSTRACTSLOTS_H
