#ifndef TMAILADRESSDIALOG_H
#define TMAILADRESSDIALOG_H

#include "tscriptvalue.h"
#include "vekpane_export.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>

class TMailAdressDialogPrivate;

/*!
 * The address book of the mail composer: the user picks contacts from a
 * table, narrowed by a category tree and a search, and moves them into a To
 * list and a Cc list. It only collects addresses.
 *
 * A contact is a list of display name, mail address and group (the "name"
 * of its category). A category is a map with "name", "text", "icon" and
 * "CHILDREN". A recipient is written "<display name>address", the form
 * TMail::parseUser() reads. A Bcc list has no place on screen; it passes
 * in and out through setBccList(), getBccList() and run().
 */
class VEKPANE_EXPORT TMailAdressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMailAdressDialog(QWidget *iParent = nullptr);
    ~TMailAdressDialog() override;

public:
    // The typed forms for C++ callers. Scripts reach the slots of these
    // names, which take lists and maps as they are and convert them within
    // TScriptValue's bounds: a value it refuses is one error line and
    // changes nothing.
    //! Loads the category tree, with a root row "All" in front.
    void setCategoryList(const QVariantList &iVariantLst);
    //! Stores the contacts and shows them all.
    void setMailList(const QVariantList &iVariantLst);
    //! Replaces the To recipients ("<name>address" each).
    void setToList(const QStringList &iStrLst);
    //! Replaces the Cc recipients.
    void setCcList(const QStringList &iStrLst);
    //! Replaces the Bcc recipients.
    void setBccList(const QStringList &iStrLst);
    //! setCategoryList(), setMailList(), then the three recipient lists.
    void loadData(const QVariantList &iCategoryVarLst, const QVariantList &iMailVarLst,
                  const QStringList &iToStrLst = QStringList(), const QStringList &iCcStrLst = QStringList(),
                  const QStringList &iBccStrLst = QStringList());

public Q_SLOTS:
    //! Loads the category tree, with a root row "All" in front.
    VEK_SCRIPT_LIST_SLOT(setCategoryList)
    //! Stores the contacts and shows them all.
    VEK_SCRIPT_LIST_SLOT(setMailList)
    //! Replaces the To recipients ("<name>address" each).
    VEK_SCRIPT_STRINGS_SLOT(setToList)
    //! Replaces the Cc recipients.
    VEK_SCRIPT_STRINGS_SLOT(setCcList)
    //! Replaces the Bcc recipients.
    VEK_SCRIPT_STRINGS_SLOT(setBccList)
    //! The To recipients in table order, "<name>address" each.
    QStringList getToList();
    //! The Cc recipients in table order.
    QStringList getCcList();
    //! The Bcc recipients in table order.
    QStringList getBccList();
    //! setCategoryList(), setMailList(), then the three recipient lists.
    VEK_SCRIPT_TEMPLATE void loadData(const VEK_SCRIPT_ARG &iCategoryVarLst, const VEK_SCRIPT_ARG &iMailVarLst,
                                      const VEK_SCRIPT_ARG &iToStrLst = VEK_SCRIPT_ARG(),
                                      const VEK_SCRIPT_ARG &iCcStrLst = VEK_SCRIPT_ARG(),
                                      const VEK_SCRIPT_ARG &iBccStrLst = VEK_SCRIPT_ARG())
    {
        QVariantList categoryVarLstValue;
        QVariantList mailVarLstValue;
        QStringList toStrLstValue;
        QStringList ccStrLstValue;
        QStringList bccStrLstValue;
        if (TScriptValue::argumentToList(iCategoryVarLst, &categoryVarLstValue)
            && TScriptValue::argumentToList(iMailVarLst, &mailVarLstValue)
            && TScriptValue::argumentToStringList(iToStrLst, &toStrLstValue)
            && TScriptValue::argumentToStringList(iCcStrLst, &ccStrLstValue)
            && TScriptValue::argumentToStringList(iBccStrLst, &bccStrLstValue))
            loadData(categoryVarLstValue, mailVarLstValue, toStrLstValue, ccStrLstValue, bccStrLstValue);
    }
    /*!
     * Runs the dialog modally. On Ok, writes the recipient lists into the
     * pointers that are not null and answers true; on Cancel answers false
     * and leaves them alone.
     */
    bool run(QStringList *oToLstPtr = nullptr, QStringList *oCcLstPtr = nullptr, QStringList *oBccLstPtr = nullptr);

private Q_SLOTS:
    void onDoSearch(const QString &iSearchTextStr, const QVariant &iOptionsVar);
    void onAddTo();
    void onAddCc();
    void onRemoveTo();
    void onRemoveCc();
    void onAllAddTo();
    void onAllAddCc();
    void onAllRemoveTo();
    void onAllRemoveCc();
    void onSelectionChanged();

private:
    void initTreeView();
    void initTableView();

    Q_DISABLE_COPY(TMailAdressDialog)
    Q_DECLARE_PRIVATE_D(d, TMailAdressDialog)
    const std::unique_ptr<TMailAdressDialogPrivate> d;
};

#endif // TMAILADRESSDIALOG_H
