/*
 * Holds a THttpRequest's fields behind its d-pointer, with the default size limit and time-out.
 * copyFields copies every field but q_ptr, so both a copy and an assigned request keep pointing at
 * their own owner.
 */
#ifndef THTTPREQUEST_P_H
#define THTTPREQUEST_P_H

#include "thttprequest.h"

class THttpRequestPrivate
{
    Q_DECLARE_PUBLIC(THttpRequest)
public:
    explicit THttpRequestPrivate(THttpRequest *qptr)
        : q_ptr(qptr)
    {}

    void copyFields(const THttpRequestPrivate &iOther)
    {
        url = iOther.url;
        path = iOther.path;
        queryParams = iOther.queryParams;
        headers = iOther.headers;
        bodyParams = iOther.bodyParams;
        maxReplySize = iOther.maxReplySize;
        transferTimeout = iOther.transferTimeout;
    }

    QString url;
    QString path;
    QVariantMap queryParams;
    QVariantMap headers;
    QVariantMap bodyParams;
    qint64 maxReplySize = THttpRequest::DefaultMaxReplySize;
    int transferTimeout = THttpRequest::DefaultTransferTimeout;
    THttpRequest *q_ptr;
};

#endif // THTTPREQUEST_P_H
