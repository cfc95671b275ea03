#ifndef VEKJSENGINE_H
#define VEKJSENGINE_H

#include "vekjs_export.h"

#include <memory>

#include <QJSEngine>

class VekJsEnginePrivate;

/*!
 * The script engine a host creates. It owns the package loader and
 * publishes it to scripts as the global object "__package__", and it
 * installs the translation, console and garbage-collection extensions.
 *
 * A value that a script function connected to a signal throws is written
 * as Qt writes it, a warning "<url>:<line>: <text>", but with the text a
 * program's throw gets: an Error as its toString() gives it, an object as
 * JSON ({"code":7}, not "[object Object]").
 */
class VEKJS_EXPORT VekJsEngine : public QJSEngine
{
    Q_OBJECT
public:
    explicit VekJsEngine(QObject *iParent = nullptr);
    ~VekJsEngine() override;

    //! Evaluates a program like evaluate(), exactly as written, and tells a
    //! throw from a normal end by the engine's own state: oThrown is set
    //! when the program threw (a value of any kind, a syntax error, an
    //! interruption); a program that ends on an Error value ends normally.
    //! The result is the thrown value then, else the program's completion
    //! value. The program's own directive decides strict mode, also when
    //! it runs inside another (a package file that a script imports).
    QJSValue evaluateProgram(const QString &iProgram, const QString &iFileName, bool *oThrown);

    //! The error line's text for a value a program threw: "Line N: text"
    //! for an Error, else "Uncaught: " and the value (an object as JSON).
    //! The value's text is cut at a bounded length and depth, a value
    //! that cannot be converted is written as what it is ("[object]",
    //! "[revoked Proxy]"), and one that holds itself up to the repeat
    //! ("[1,2,[cyclic array]]"). What writing it runs (a toJSON) is treated as
    //! what writing a rejection's reason runs: see unhandledRejection().
    QString thrownText(const QJSValue &iValue);

    //! Runs the jobs the engine has posted for its promises (the reactions
    //! of settled promises, the adoption of thenables) until none is left,
    //! a job may post more; then reports through unhandledRejection() every
    //! rejection that no handler took. A running event loop runs the jobs
    //! and reports by itself; a host without one calls this, on the engine's
    //! thread, once its program has run.
    void runPendingJobs();

    //! Reports through unhandledRejection() every rejection no handler has
    //! taken so far, and runs no job: for a host whose program threw, whose
    //! jobs are not run. Call it after thrownText(), so that what writing
    //! the thrown value rejected is reported too.
    void reportUnhandledRejections();

Q_SIGNALS:
    //! A promise was rejected and no handler had taken the rejection once
    //! the jobs posted by then had run. iText is "Uncaught (in promise): "
    //! and the value as thrownText() writes an Error's ("Line N: text") or
    //! another value. Each rejection is told once, also one made while a
    //! reason was written (writing runs the reason's toJSON): those come
    //! after the jobs posted meanwhile have run. Reporting is bounded:
    //! - at most 100 rejections are told one by one in each report; the
    //!   rest are told as a count, "Uncaught (in promise): N more promises
    //!   were rejected with no handler (not written)", and no rejected
    //!   promise is kept for them;
    //! - the jobs that writing posts run up to 1,000 in each report;
    //! - what writing a reason made while writing rejects or posts in turn
    //!   is refused;
    //! what is refused is told in one text "Uncaught (in promise): writing
    //! the reasons above rejected N more promises (not written) and posted
    //! N jobs (not run)". What a receiver runs while that text is told (its
    //! rejections, its jobs) is dropped untold: a count of it would need a
    //! count in turn. Without a receiver the text goes to Qt's warning
    //! output.
    void unhandledRejection(const QString &iText);

public Q_SLOTS:
    //! Sets the folder searched first for a package's ".js" file; empty:
    //! packages come from the library paths only.
    void setWorkingDir(const QString &iWorkingDir);

private:
    Q_DECLARE_PRIVATE_D(d, VekJsEngine)
    const std::unique_ptr<VekJsEnginePrivate> d;
    Q_DISABLE_COPY(VekJsEngine)
};

#endif // VEKJSENGINE_H
