#pragma once

// The gate's question to the shop's server about one ticket: POST "/api/tickets/scan" with
// the code, "check" or "redeem", the gate's name and the fee taken. The server redeems a
// ticket once, so two gates never admit it twice. Every reply that carries a `verdict` is
// an answer, whatever its status; a 403 without one is the server refusing the account
// (`invalid`); anything else (no session, no server, no network, 8 s passed, an error page)
// is no answer, and the gate falls back to its own copy of the tickets. Never throws. Event
// loop only.

#include "core/tickets/ticket.h"
#include "data/net/json_request.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace data {

struct TicketScanResult
{
    core::ScanVerdict verdict = core::ScanVerdict::Invalid;
    std::optional<core::Ticket> ticket; // the server's copy, when it sent a readable one
    QString message; // "" when none
};

// "ok", "collect", "used", "voided" and "unknown" as they are; anything else is `invalid`
// (the server never says `otherShop`: only a gate's reading of a QR payload does).
core::ScanVerdict verdictFromServer(const base::Json &value);

class TicketsApi
{
public:
    static constexpr int kTimeoutMs = 8000;

    // `baseUrl` without a trailing "/"; may be empty when no server is set.
    TicketsApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs = kTimeoutMs);

    // `fee` is sent when given (0 too); `gate` only when not empty.
    QCoro::Task<std::optional<TicketScanResult>> scan(QString code, QString gate, std::optional<qint64> fee = {},
                                                      bool redeem = false);

private:
    QString _baseUrl;
    TokenProvider _token;
    QNetworkAccessManager *_nam;
    int _timeoutMs;
};

} // namespace data
