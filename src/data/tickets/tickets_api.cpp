/*
 * Sends one scan request and sorts the reply into an answer or none. The JSON body is looked at
 * before the HTTP status: a `verdict` is translated by verdictFromServer, and the status counts
 * only when there is none.
 */
#include "data/tickets/tickets_api.h"

#include "base/json_reader.h"

namespace data {

core::ScanVerdict verdictFromServer(const base::Json &value)
{
    if (!value.is_string())
        return core::ScanVerdict::Invalid;
    // The reference avoids a copy; get_ref throws on another kind of value, hence the string test
    // above.
    const std::string &v = value.get_ref<const std::string &>();
    if (v == "ok")
        return core::ScanVerdict::Ok;
    if (v == "collect")
        return core::ScanVerdict::Collect;
    if (v == "used")
        return core::ScanVerdict::Used;
    if (v == "voided")
        return core::ScanVerdict::Voided;
    if (v == "unknown")
        return core::ScanVerdict::Unknown;
    return core::ScanVerdict::Invalid;
}

TicketsApi::TicketsApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs)
    : _baseUrl(std::move(baseUrl)), _token(std::move(tokenProvider)), _nam(&nam), _timeoutMs(timeoutMs)
{}

QCoro::Task<std::optional<TicketScanResult>> TicketsApi::scan(QString code, QString gate, std::optional<qint64> fee,
                                                              bool redeem)
{
    try {
        base::Json body = base::Json::object();
        body["code"] = code.toStdString();
        body["mode"] = redeem ? "redeem" : "check";
        if (!gate.isEmpty())
            body["gate"] = gate.toStdString();
        if (fee)
            body["fee"] = *fee;
        JsonRequest req;
        req.method = "POST";
        req.path = QStringLiteral("/api/tickets/scan");
        req.body = std::move(body);
        req.timeoutMs = _timeoutMs;
        auto sending = sendJsonRequest(*_nam, _baseUrl, _token, std::move(req));
        const std::optional<JsonReply> reply = co_await sending;
        // Status 0 means that no HTTP answer came. A body that is not an object, such as an error
        // page or a bare array, has no fields to look up.
        if (!reply || reply->status == 0 || !reply->json || !reply->json->is_object())
            co_return std::nullopt;
        const base::Json &j = *reply->json;
        const auto message = j.find("message");
        const bool hasMessage = message != j.end() && !message->is_null();
        // Tested before the 403 below, so a refusal that names a verdict keeps it: a 403 with
        // "used" gives Used, not Invalid.
        if (const auto verdict = j.find("verdict"); verdict != j.end()) {
            TicketScanResult r;
            r.verdict = verdictFromServer(*verdict);
            // An unreadable ticket leaves only this field empty; the verdict still stands.
            if (const auto ticket = j.find("ticket"); ticket != j.end())
                r.ticket = core::Ticket::fromJson(*ticket);
            r.message = hasMessage ? base::jTextOf(*message) : QString();
            co_return r;
        }
        // A 403 with {} gives Invalid with the built-in text, while a 500 carrying just a message
        // falls through to no answer.
        if (reply->status == 403) {
            TicketScanResult r;
            r.verdict = core::ScanVerdict::Invalid;
            r.message = hasMessage ? base::jTextOf(*message) : QStringLiteral("ບໍ່ມີສິດ");
            co_return r;
        }
        co_return std::nullopt;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace data
