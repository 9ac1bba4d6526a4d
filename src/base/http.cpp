#include "base/http.h"

#include "base/async/shared_outcome.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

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
    request.setTransferTimeout(req.idleTimeoutMs < 0 ? req.timeoutMs : req.idleTimeoutMs);
    // A request that carries credentials follows redirects within its own origin (scheme,
    // host and port) only: a redirect elsewhere would hand that server the shop's token. The
    // redirect's own reply (3xx) is then what the caller gets. Others may go anywhere but
    // from https down to http.
    const bool credentials = std::any_of(req.headers.cbegin(), req.headers.cend(), [](const auto &h) {
        return h.first.compare("Authorization", Qt::CaseInsensitive) == 0
                || h.first.compare("Cookie", Qt::CaseInsensitive) == 0;
    });
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
            credentials ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *raw = req.body.isEmpty() && (req.method == "GET" || req.method == "DELETE")
            ? nam.sendCustomRequest(request, req.method)
            : nam.sendCustomRequest(request, req.method, req.body);
    const QPointer<QNetworkReply> reply(raw);
    // Why the reply was aborted, if it was: set by the handlers below, which belong to the
    // reply and so never outlive it.
    enum class Cut { None, TooLarge, TimedOut };
    const auto cut = std::make_shared<Cut>(Cut::None);
    if (req.maxBodyBytes > 0) {
        const qint64 limit = req.maxBodyBytes;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, limit, cut](qint64 received, qint64 total) {
            if (*cut == Cut::None && (received > limit || total > limit)) {
                *cut = Cut::TooLarge;
                raw->abort();
            }
        });
    }
    if (req.timeoutMs > 0) {
        // The inactivity time-out alone lets a server that trickles bytes hold a request for
        // ever; this bounds the whole of it.
        auto *whole = new QTimer(raw);
        whole->setSingleShot(true);
        QObject::connect(whole, &QTimer::timeout, raw, [raw, cut] {
            if (*cut == Cut::None && raw->isRunning()) {
                *cut = Cut::TimedOut;
                raw->abort();
            }
        });
        whole->start(req.timeoutMs);
    }
    if (!raw->isFinished())
        co_await untilSignal(raw, &QNetworkReply::finished); // nullopt: deleted on the way

    HttpReply out;
    if (!reply) {
        out.networkError = QStringLiteral("request ended before its reply (its network access went away)");
        co_return out;
    }
    const bool tooLarge = *cut == Cut::TooLarge;
    out.tooLarge = tooLarge;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*cut == Cut::TimedOut || reply->error() == QNetworkReply::TimeoutError
            || (reply->error() == QNetworkReply::OperationCanceledError && !tooLarge))
        out.timedOut = true;
    if (reply->error() != QNetworkReply::NoError && out.status == 0)
        out.networkError = reply->errorString();
    // An aborted reply is closed: reading it would only log "device not open". What came
    // of it is no reply.
    if (*cut != Cut::None || out.timedOut)
        out.status = 0;
    else if (reply->isOpen())
        out.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.append(pair);
    reply->deleteLater();
    co_return out;
}

} // namespace base
