#pragma once

// One JSON-over-HTTP call on the event loop, shared by every server client (sync targets,
// sign-in, audit, images). It never throws for an HTTP status: the caller reads `status`
// (0 when no reply came: network down, refused, timed out) and decides what it means.

#include "base/json.h"
#include "base/json_parse.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace base {

struct HttpRequest
{
    QByteArray method = "GET"; // GET, POST, PATCH, DELETE, PUT
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;             // sent as is
    QByteArray contentType;      // e.g. "application/json"; empty sends none
    int timeoutMs = 20000;       // whole request; 0 means none
    int idleTimeoutMs = -1;      // no byte moved for this long; -1: timeoutMs, 0: none
    // A reply larger than this is cut off as an error; 0 means no limit. The default bounds
    // what a hostile or broken server can make the program hold.
    qint64 maxBodyBytes = 64 * 1024 * 1024;

    void setHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }

    // Sets a JSON body and its content type.
    void setJson(const Json &v)
    {
        body = dumpJson(v);
        contentType = "application/json";
    }
};

struct HttpReply
{
    int status = 0;          // HTTP status, 0 when none arrived
    bool timedOut = false;
    bool tooLarge = false;
    QString networkError;    // Qt's text when the transport failed (for logs)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool ok() const { return status >= 200 && status < 300; }
    // Body as JSON, or nullopt when it is empty, not JSON or beyond the limits of one message
    // (nesting, keys, values: json_parse.h).
    std::optional<Json> json() const
    {
        if (body.isEmpty())
            return std::nullopt;
        return tryParseBoundedJson(std::string_view(body.constData(), size_t(body.size())), JsonLimits::message());
    }
    QByteArray header(const QByteArray &name) const;
};

// Sends `req` with `nam`; completes when the reply finished, failed or timed out, and also
// (status 0, with a network error) when the reply or its manager is deleted on the way:
// it always resumes, from the event loop.
QCoro::Task<HttpReply> send(QNetworkAccessManager &nam, HttpRequest req);

} // namespace base
