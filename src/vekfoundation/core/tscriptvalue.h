#ifndef TSCRIPTVALUE_H
#define TSCRIPTVALUE_H

#include "vekfoundationcore_export.h"

#include <QVariant>

#include <type_traits>

class QJSValue;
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
        Target(TScriptValue::wrap(iScriptValue));                                                                      \
    }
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

private:
    TScriptValue() = delete;
};

#endif // TSCRIPTVALUE_H
