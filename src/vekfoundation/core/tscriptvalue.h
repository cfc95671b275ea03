#ifndef TSCRIPTVALUE_H
#define TSCRIPTVALUE_H

#include "vekfoundationcore_export.h"

#include <QVariant>

#include <type_traits>

class QJSValue;
class QObject;
class TError;

/*
 * Declares the slot Name that scripts call with a list or map, beside a C++
 * overload of that name typed QVariantList or QVariantMap. The engine's own
 * conversion to a typed list or map crashes on a Symbol in it, so scripts
 * reach a slot that takes their value as it is; Target, a member taking a
 * const QVariant &, gets it wrapped (wrap()) for TScriptValue to convert.
 * For moc it is a slot taking a QJSValue; for the compiler a template that
 * only a QJSValue selects, so a braced list from C++ still picks the typed
 * overload.
 */
#ifdef Q_MOC_RUN
#define VEK_SCRIPT_VALUE_SLOT(Name, Target) void Name(const QJSValue &iScriptValue);
#else
#define VEK_SCRIPT_VALUE_SLOT(Name, Target)                                                                            \
    template<class TScriptArg, std::enable_if_t<std::is_same<TScriptArg, QJSValue>::value, int> = 0>                   \
    void Name(const TScriptArg &iScriptValue)                                                                          \
    {                                                                                                                  \
        const TScriptValue::CallScope scriptCall(iScriptValue);                                                        \
        Target(TScriptValue::wrap(iScriptValue));                                                                      \
    }
#endif

/*
 * The general form of the above for a member that takes lists or maps among
 * other parameters, or more than one, beside C++ overloads typed
 * QVariantList, QVariantMap or QStringList:
 *
 *     VEK_SCRIPT_TEMPLATE void loadData(const VEK_SCRIPT_ARG &iRows, int iFrom = 0)
 *     {
 *         QVariantList rows;
 *         if (TScriptValue::argumentToList(iRows, &rows))
 *             loadData(rows, iFrom);
 *     }
 *
 * moc sees a slot whose list parameters are QJSValue, so scripts reach it
 * with their value as it is; the compiler sees a template that only QJSValue
 * arguments select, so C++ callers keep the typed overload.
 */
#ifdef Q_MOC_RUN
#define VEK_SCRIPT_TEMPLATE
#define VEK_SCRIPT_ARG QJSValue
#else
#define VEK_SCRIPT_TEMPLATE                                                                                            \
    template<class TScriptArg, std::enable_if_t<std::is_same<TScriptArg, QJSValue>::value, int> = 0>
#define VEK_SCRIPT_ARG TScriptArg
#endif

/*
 * The slot Name taking a script's list (QVariantList), map (QVariantMap) or
 * list of texts (QStringList) as VEK_SCRIPT_VALUE_SLOT does, beside the
 * member Name typed so: the value is converted within TScriptValue's bounds,
 * and one it refuses is one error line and calls nothing.
 */
#ifdef Q_MOC_RUN
#define VEK_SCRIPT_LIST_SLOT(Name) void Name(const QJSValue &iScriptValue);
#define VEK_SCRIPT_MAP_SLOT(Name) void Name(const QJSValue &iScriptValue);
#define VEK_SCRIPT_STRINGS_SLOT(Name) void Name(const QJSValue &iScriptValue);
#else
#define VEK_SCRIPT_CONVERTING_SLOT(Name, Type, Convert)                                                                \
    VEK_SCRIPT_TEMPLATE void Name(const VEK_SCRIPT_ARG &iScriptValue)                                                  \
    {                                                                                                                  \
        const TScriptValue::CallScope scriptCall(iScriptValue);                                                        \
        Type value;                                                                                                    \
        if (TScriptValue::Convert(iScriptValue, &value))                                                               \
            Name(value);                                                                                               \
    }
#define VEK_SCRIPT_LIST_SLOT(Name) VEK_SCRIPT_CONVERTING_SLOT(Name, QVariantList, argumentToList)
#define VEK_SCRIPT_MAP_SLOT(Name) VEK_SCRIPT_CONVERTING_SLOT(Name, QVariantMap, argumentToMap)
#define VEK_SCRIPT_STRINGS_SLOT(Name) VEK_SCRIPT_CONVERTING_SLOT(Name, QStringList, argumentToStringList)
#endif

/*!
 * Scripts hand arrays and objects to QVariant slot parameters as a QJSValue
 * wrapped in the variant. Every script-visible entry point passes its values
 * through here first, so C++ and script callers are served by the same code.
 *
 * The engine's own conversion recurses once per level without bound and
 * reads every property again on each conversion. Here every property is read
 * once, and lists and maps nested deeper than DepthLimit, or holding more
 * than LengthLimit elements in all, are refused, and so is a value that holds
 * a Symbol anywhere: the result is then an invalid variant, and the error
 * goes to oError or, when the caller passes none, to the log.
 */
class VEKFOUNDATIONCORE_EXPORT TScriptValue
{
public:
    //! How many levels of lists and maps a converted value may hold.
    static constexpr int DepthLimit = 256;
    //! How many list elements and map entries a converted value may hold in
    //! all, a list counted each time it appears: a script claims any length
    //! for a sparse array, up to 2^32 - 1, at no cost, and may put one list
    //! into another many times over.
    static constexpr int LengthLimit = 1 << 22;
    //! How many list elements and map entries a value taken as text may hold
    //! in all: the text of a name or a message, not of a table.
    static constexpr int TextElementLimit = 1 << 16;

    //! Turns a wrapped QJSValue, and any nested inside lists and maps, into
    //! plain QVariantList / QVariantMap / scalar variants. Other values are
    //! returned unchanged.
    static QVariant toPlain(const QVariant &iValue, TError *oError = nullptr);
    //! toPlain() of a value a script handed a slot typed QVariant in place
    //! of a list or map: false when it is refused, with the error in the
    //! log and oPlain left as it was.
    static bool argumentToPlain(const QVariant &iValue, QVariant *oPlain);
    //! A list a script hands a member, converted as argumentToPlain()
    //! converts: false when it is refused, with the error in the log and
    //! oList left as it was. A value that is no list gives what
    //! QVariant::toList() makes of it.
    static bool argumentToList(const QJSValue &iValue, QVariantList *oList);
    //! argumentToList() for a map; QVariant::toMap() of a value that is none.
    static bool argumentToMap(const QJSValue &iValue, QVariantMap *oMap);
    //! argumentToList() for a list of texts, each element as
    //! QVariant::toStringList() gives it; a single text is a list of one.
    static bool argumentToStringList(const QJSValue &iValue, QStringList *oList);
    //! The value wrapped in a variant, as the engine hands a QVariant
    //! parameter an array or object.
    static QVariant wrap(const QJSValue &iValue);
    //! What QJSValue::toVariant gives for the value, within DepthLimit.
    static QVariant toVariant(const QJSValue &iValue, TError *oError = nullptr);
    //! Whether the engine can make text or a number of the value without
    //! running away. It joins arrays natively, element by element and one
    //! stack frame per level, and never stops at one that holds itself: a
    //! value nested deeper than DepthLimit, holding itself, or holding more
    //! than TextElementLimit elements in all is refused, with the error in
    //! oError or, when the caller passes none, in the log.
    static bool canConvertToText(const QJSValue &iValue, TError *oError = nullptr);

    /*!
     * Open while a member converts a value a script handed it and then uses
     * what it got (the slots the macros above declare open one). The
     * objects that conversions made directly inside it take from script
     * values count as used by a call under way until it closes, so that a
     * deferred deletion of them waits (the widget library asks
     * takenByCallUnderWay()); a script function those conversions or the
     * member run is a call of its own, whose conversions count for their
     * own length. A conversion made outside any counts what it took for its
     * own length.
     */
    class VEKFOUNDATIONCORE_EXPORT CallScope
    {
    public:
        explicit CallScope(const QJSValue &iValue);
        ~CallScope();

    private:
        Q_DISABLE_COPY(CallScope)
    };

    //! Whether a conversion or a CallScope under way in this thread has
    //! taken iObj from a script value.
    static bool takenByCallUnderWay(const QObject *iObj);
    //! Whether any has taken an object.
    static bool anyTakenByCallUnderWay();

private:
    TScriptValue() = delete;
};

#endif // TSCRIPTVALUE_H
