#ifndef TWIDGETRULES_P_H
#define TWIDGETRULES_P_H

#include "vekpane_export.h"

#include <QObject>
#include <QSet>
#include <QString>

class QWidget;

/*
 * What every widget of a process that uses the library is held to, whoever
 * made it (the library, a host's widget creator, a script) and however it is
 * sized or styled: Qt's own properties (minimumWidth, size, styleSheet, ...)
 * are as open to a script or a UI description as the library's keys.
 *
 * - No widget is larger than TUiCommonAttrs::MaxPixels a side: a window's
 *   backing store and a grab cost as much memory as the widget is large.
 * - A widget's style sheet, and those of its parents, name images only by
 *   regular files or resources (TImageBudget::vetStyleSheet) when Qt first
 *   parses them: as the widget is polished, and as a frame takes its first
 *   sheet. Qt opens what an url() names as it parses the sheet. A sheet
 *   written through Qt's property on a widget already polished is parsed
 *   at once, with no event before; the library's own keys vet theirs.
 *
 * The library installs it on the widget application as soon as both exist;
 * a host has nothing to do.
 */
class VEKPANE_EXPORT TWidgetRules : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Once per application; nothing for an application without widgets.
    static void install();

protected:
    bool eventFilter(QObject *iWatched, QEvent *iEvent) override;

private:
    void boundSize(QWidget *iWidget);
    void vetStyleSheets(QWidget *iWidget);

    // The widgets being cut back to the bound right now.
    QSet<QObject *> mBounding;

    // Sheets seen to name nothing but files and resources: most widgets
    // share a few sheets, and polishing them should not look at the disk.
    QSet<QString> mCleanSheets;
};

#endif // TWIDGETRULES_P_H
