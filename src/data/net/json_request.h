#pragma once

// One JSON request to the shop's server from a client that calls its own endpoints (ticket
// scans, the staff list, the vendor console): the server address and the path, the signed-in
// session's token in `Authorization` as it is (no scheme word), JSON in and out, one time
// limit. It never throws for a status or a lost connection; the caller reads the status and
// decides what it means. Event loop only.

#include "base/json.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace data {

// The token of the signed-in session, asked afresh for every request; none when nobody is.
using TokenProvider = std::function<std::optional<QString>()>;

struct JsonRequest
{
    QByteArray method = "GET"; // GET, POST, DELETE
    QString path; // after the server address: "/api/tickets/scan"
    QUrlQuery query;
    std::optional<base::Json> body; // sent as JSON (UTF-8) when set
    int timeoutMs = 20000;
};

struct JsonReply
{
    int status = 0; // 0: no reply (refused, network down, timed out)
    bool timedOut = false;
    std::optional<base::Json> json; // the body as JSON within a message's limits, when it is
};

// The headers every such request carries; none when there is no server address, no token or
// an empty one (and then no request is ever sent).
std::optional<QList<QPair<QByteArray, QByteArray>>> sessionHeaders(const QString &baseUrl, const TokenProvider &token);

// None when sessionHeaders() gives none: nothing was sent.
QCoro::Task<std::optional<JsonReply>> sendJsonRequest(QNetworkAccessManager &nam, QString baseUrl,
                                                      TokenProvider token, JsonRequest request);

} // namespace data
