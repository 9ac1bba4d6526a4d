/*
 * Gets the session headers first and stops there if there are none; otherwise it builds the
 * request, awaits the reply and copies its status, timeout flag and parsed body out.
 */
#include "data/net/json_request.h"

#include "base/http.h"

#include <QUrl>

namespace data {

std::optional<QList<QPair<QByteArray, QByteArray>>> sessionHeaders(const QString &baseUrl, const TokenProvider &token)
{
    // An unset provider is caught here because calling an empty std::function throws.
    if (baseUrl.isEmpty() || !token)
        return std::nullopt;
    const std::optional<QString> value = token();
    if (!value || value->isEmpty())
        return std::nullopt;
    QList<QPair<QByteArray, QByteArray>> headers;
    headers.append({QByteArrayLiteral("Authorization"), value->toUtf8()});
    return headers;
}

QCoro::Task<std::optional<JsonReply>> sendJsonRequest(QNetworkAccessManager &nam, QString baseUrl,
                                                      TokenProvider token, JsonRequest request)
{
    const auto headers = sessionHeaders(baseUrl, token);
    if (!headers)
        co_return std::nullopt;
    base::HttpRequest req;
    req.method = request.method;
    QUrl url(baseUrl + request.path);
    // setQuery replaces the whole query, so it is skipped when empty to keep one already written
    // in `path`.
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    req.url = url;
    req.headers = *headers;
    req.timeoutMs = request.timeoutMs;
    if (request.body)
        req.setJson(*request.body);
    else
        req.contentType = "application/json";
    JsonReply out;
    // Text such as "shop/api" parses as a valid relative URL, hence the separate scheme test. The
    // caller gets status 0 here, not none.
    if (!req.url.isValid() || req.url.scheme().isEmpty()) {
        co_return out; // no usable address: as if no reply came
    }
    auto sending = base::send(nam, std::move(req));
    const base::HttpReply reply = co_await sending;
    out.status = reply.status;
    out.timedOut = reply.timedOut;
    out.json = reply.json();
    co_return out;
}

} // namespace data
