#pragma once

// The one client of the shop server's storefront ("/api/storefront…") and live-selling
// ("/api/live…") endpoints, shared by the storefront settings, live selling and the online
// orders back office. One object is made when the online orders screen opens and handed to
// every screen and dialog it opens; it keeps nothing between requests (no cache, no queue, no
// retry), so several requests may be in flight at once. Event-loop thread only.
//
// Every request (`send` and all operations built on it):
//  1. reads the session token; none or an empty one fails with 401 "ກະລຸນາເຂົ້າລະບົບ" and
//     nothing is sent;
//  2. sends `Authorization` = the raw token and `Content-Type: application/json`, GET too;
//  3. goes to baseUrl + path; "GET" is sent as a GET without a body, any other method as a
//     POST with the JSON body ("null" when none);
//  4. waits at most timeoutMs (25 s) in all; no reply is code 0
//     "ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ";
//  5. needs a JSON object back (read within the limits of one message), else the reply's
//     status with "ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ";
//  6. succeeds on status 200 alone; any other status fails with the object's "message", or
//     "ບໍ່ສຳເລັດ" without one.
// Everything thrown is a StorefrontError; its message is for the user, no token ever in it.

#include "base/error.h"
#include "base/json.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace data {

class StorefrontError : public base::Error
{
public:
    StorefrontError(int code, QString message, QString detail = {})
        : base::Error(std::move(message), std::move(detail)), _code(code)
    {}
    // The reply's HTTP status; 401 without a session token; 0 when no reply came.
    int code() const { return _code; }

private:
    int _code;
};

// The shop's storefront link: the reply of `info` and `claimSlug`. Each field is the reply
// key's text form, empty when the key is missing or null.
struct StorefrontInfo
{
    QString slug;  // the chosen link name; empty before a first claim
    QString url;   // the public storefront page
    QString qrUrl; // what printed QR materials encode; kept when the slug changes

    static StorefrontInfo fromJson(const base::Json &reply);
};

class StorefrontApi
{
public:
    // The session token now, or none when nobody is signed in.
    using TokenGetter = std::function<std::optional<QString>()>;

    static constexpr int kTimeoutMs = 25000;

    // `baseUrl` is the shop server's address, every path appended unchanged; `nam` must
    // outlive the client. `timeoutMs` bounds each whole request.
    StorefrontApi(QString baseUrl, TokenGetter tokenGetter, QNetworkAccessManager &nam, int timeoutMs = kTimeoutMs);

    const QString &baseUrl() const { return _baseUrl; }

    // GET /api/storefront.
    QCoro::Task<StorefrontInfo> info();
    // POST /api/storefront/slug {slug}; the slug is sent as given.
    QCoro::Task<StorefrontInfo> claimSlug(QString slug);

    // The online order map ("id", "status", "revision", "posRecorded", "slip", …).
    QCoro::Task<base::Json> order(QString id);

    // What `act` may send besides the action, each key only when given.
    struct ActOptions
    {
        std::optional<QString> reason;
        std::optional<qint64> revision;
        std::optional<QString> tracking;
    };
    // POST /api/storefront/orders/{id} {action, revision?, tracking?, reason?}: the order after
    // the action ("confirm", "reject", "trust", "pack", "ship", "complete", "cancel",
    // "return", "recorded", "reversed").
    QCoro::Task<base::Json> act(QString id, QString action, ActOptions options = {});
    // POST /api/storefront/order-claims/{id} {device}: this device becomes the one that records
    // the order as its sale ({"claimed": true}); 409 when another device already claimed or
    // recorded it. Claiming again from the winning device answers the same.
    QCoro::Task<base::Json> claimRecording(QString id, QString device);
    // POST /api/storefront/orders-bulk {ids, action, reason?}: {"done", "failed"}. The caller
    // sends at most kBulkMaxIds ids at a time.
    static constexpr int kBulkMaxIds = 500;
    QCoro::Task<base::Json> bulk(QStringList ids, QString action, QString reason);
    // POST /api/storefront/orders-assist with the caller's body as is: {"order": …}.
    QCoro::Task<base::Json> createAssist(base::Json body);
    // GET /api/storefront/orders-assist: {"items", "couriers", "coupons", "shipping"}.
    QCoro::Task<base::Json> assistCatalog();
    // POST /api/storefront/orders/{id} {action: "edit", revision, customer, courier}.
    QCoro::Task<base::Json> editShipping(QString id, base::Json courier, base::Json customer, qint64 revision);

    // The request frame itself, for clients of other endpoints under this server (live
    // selling): `path` such as "/api/live". Returns the reply object.
    QCoro::Task<base::Json> send(QString method, QString path, std::optional<base::Json> body = std::nullopt);

    // `id` as one path segment ("a/b#c" -> "a%2Fb%23c").
    static QString segment(const QString &id);

private:
    QString _baseUrl;
    TokenGetter _tokenGetter;
    QNetworkAccessManager *_nam;
    int _timeoutMs;
};

} // namespace data
