#include "base/http.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace base {

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QCoro::Task<HttpReply> send(QNetworkAccessManager &nam, HttpRequest req)
{
    QNetworkRequest request(req.url);
    for (const auto &[k, v] : req.headers)
        request.setRawHeader(k, v);
    if (!req.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, req.contentType);
    request.setTransferTimeout(req.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *raw = req.body.isEmpty() && (req.method == "GET" || req.method == "DELETE")
            ? nam.sendCustomRequest(request, req.method)
            : nam.sendCustomRequest(request, req.method, req.body);
    QPointer<QNetworkReply> reply(raw);
    bool tooLarge = false;
    if (req.maxBodyBytes > 0) {
        const qint64 limit = req.maxBodyBytes;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit, &tooLarge](qint64 received, qint64 total) {
            if (received > limit || total > limit) {
                tooLarge = true;
                raw->abort();
            }
        });
    }
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));

    HttpReply out;
    if (!reply)
        co_return out;
    out.tooLarge = tooLarge;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError && !tooLarge)
        out.timedOut = true;
    if (reply->error() == QNetworkReply::TimeoutError)
        out.timedOut = true;
    if (reply->error() != QNetworkReply::NoError && out.status == 0)
        out.networkError = reply->errorString();
    if (!tooLarge)
        out.body = reply->readAll();
    else
        out.status = 0;
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.append(pair);
    reply->deleteLater();
    co_return out;
}

} // namespace base
