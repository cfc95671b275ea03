/*
 * Routes each request that TFramedReply::canCarry accepts to a new TFramedReply parented to this
 * manager, and every other request to the standard QNetworkAccessManager handling.
 */
#include "tframedaccessmanager_p.h"
#include "tframedreply_p.h"

TFramedAccessManager::TFramedAccessManager(QObject *iParent)
    : QNetworkAccessManager(iParent)
{}

QNetworkReply *TFramedAccessManager::createRequest(Operation iOperation, const QNetworkRequest &iRequest,
                                                   QIODevice *iOutgoing)
{
    if (TFramedReply::canCarry(this, iOperation, iRequest, iOutgoing))
        return new TFramedReply(iOperation, iRequest, iOutgoing, this);
    return QNetworkAccessManager::createRequest(iOperation, iRequest, iOutgoing);
}
