/*
 * Fetches blocks of document numbers from the shop's server. docNumbersFromServer returns a
 * callable; each call starts askDocNumbers, which posts the request and passes the reply through
 * docNumberBlockOf. Failures of the request and unusable replies both end as "no block".
 */
#include "data/documents/doc_numbers_api.h"

#include "base/json_reader.h"
#include "data/net/json_request.h"

#include <QNetworkAccessManager>

#include <memory>

namespace data {

namespace {

// Parameters are taken by value: the coroutine outlives the call that starts it, and its copy of
// `nam` keeps the network manager alive while the request waits.
QCoro::Task<std::optional<DocNumberBlock>> askDocNumbers(ServerAccess server,
        std::shared_ptr<QNetworkAccessManager> nam, int timeoutMs, QString prefix, int count, qint64 atLeast)
{
    try {
        JsonRequest req;
        req.method = "POST";
        req.path = QStringLiteral("/api/docs/numbers");
        req.body = base::Json{{"prefix", prefix.toStdString()}, {"count", count}, {"atLeast", atLeast}};
        req.timeoutMs = timeoutMs;
        // Without a token provider, one that yields no token stands in, so the request code always
        // has something to call.
        TokenProvider token = server.token ? server.token : TokenProvider([] { return std::optional<QString>(); });
        auto sending = sendJsonRequest(*nam, server.urlNow(), std::move(token), std::move(req));
        const std::optional<JsonReply> reply = co_await sending;
        if (!reply || reply->status != 200 || !reply->json)
            co_return std::nullopt;
        co_return docNumberBlockOf(*reply->json, prefix, count);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

std::optional<DocNumberBlock> docNumberBlockOf(const base::Json &reply, const QString &prefix, int count)
{
    if (!reply.is_object() || base::jTextOnly(reply, "prefix") != prefix)
        return std::nullopt;
    const auto from = reply.find("from");
    const auto to = reply.find("to");
    if (from == reply.end() || to == reply.end() || !from->is_number_integer() || !to->is_number_integer())
        return std::nullopt;
    // Both ends are inclusive: for a count of 5, 41 to 45 is accepted since 45 - 41 + 1 = 5, while
    // 41 to 44 is refused.
    const DocNumberBlock b{from->get<qint64>(), to->get<qint64>()};
    // A block of other size than asked, or out of order, is no answer of this server.
    if (b.from < 1 || b.to < b.from || b.to - b.from + 1 != count)
        return std::nullopt;
    return b;
}

DocNumberSource docNumbersFromServer(ServerAccess server, int timeoutMs)
{
    auto nam = std::make_shared<QNetworkAccessManager>();
    return [server = std::move(server), nam, timeoutMs](QString prefix, int count, qint64 atLeast) {
        return askDocNumbers(server, nam, timeoutMs, std::move(prefix), count, atLeast);
    };
}

} // namespace data
