#ifndef TFRAMEDACCESSMANAGER_P_H
#define TFRAMEDACCESSMANAGER_P_H

#include "tautotestexport.h"
#include "vekfoundation_export.h"

#include <QNetworkAccessManager>

/*!
 * The access manager of the framework's own requests: what a TFramedReply
 * can carry (plain http or https without a proxy) goes through it, so that
 * a reply whose framing breaks fails instead of ending early as a success;
 * everything else goes to the network layer as before.
 */
class VEK_AUTOTEST_EXPORT(VEKFOUNDATION_EXPORT) TFramedAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit TFramedAccessManager(QObject *iParent = nullptr);

protected:
    QNetworkReply *createRequest(Operation iOperation, const QNetworkRequest &iRequest,
                                 QIODevice *iOutgoing = nullptr) override;
};

#endif // TFRAMEDACCESSMANAGER_P_H
