/*
 * Holds a THttpUtil's base URL, default headers, size limit and time-out, with the same defaults
 * as a new THttpRequest. copyFields copies only these four, so q_ptr keeps pointing at its own
 * owner.
 */
#ifndef THTTPUTIL_P_H
#define THTTPUTIL_P_H

#include "thttputil.h"

class THttpUtilPrivate
{
    Q_DECLARE_PUBLIC(THttpUtil)
public:
    explicit THttpUtilPrivate(THttpUtil *qptr)
        : q_ptr(qptr)
    {}

    void copyFields(const THttpUtilPrivate &iOther)
    {
        url = iOther.url;
        headers = iOther.headers;
        maxReplySize = iOther.maxReplySize;
        transferTimeout = iOther.transferTimeout;
    }

    THttpRequest uploadRequest(const QString &iServerDir, const QString &iMd5) const;

    QString url;
    QVariantMap headers;
    qint64 maxReplySize = THttpRequest::DefaultMaxReplySize;
    int transferTimeout = THttpRequest::DefaultTransferTimeout;
    THttpUtil *q_ptr;
};

#endif // THTTPUTIL_P_H
