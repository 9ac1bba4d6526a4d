#pragma once

// The purchasing module's one way to the shop server: it loads every purchasing record page
// by page, keeps the last good load on the device, and sends changes as commands, one at a
// time. A command is written to the device preferences before it is sent and stays there
// until the server has answered it for good, so a command whose answer was lost is sent again
// with the same request id (the server answers a repeat with its first reply) instead of
// being lost or entered twice.
//
// Preference keys: "purchasing.v1." + server address + "." + shop id, then ".cache" (the
// last load, JSON text) and ".pending" (the unanswered command, JSON text).
//
// A pending command is dropped only on a definite refusal: a JSON reply whose status is a
// 4xx other than 401, 408 and 429 (a stale revision's 409 included, which would otherwise
// come back at every retry). No reply, an unreadable reply, a 5xx, 401, 408 or 429 keep it.
//
// Work runs on the event loop; the object may go while a request waits (the request then
// finishes on its own state and touches nothing else).

#include "base/error.h"
#include "base/json.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace data {

// A reply with a status other than 200 whose body is a JSON object; message() is the
// reply's `message`, or "ບັນທຶກບໍ່ໄດ້" when it has none.
class PurchasingRejected : public base::Error
{
public:
    PurchasingRejected(int status, QString message)
        : base::Error(std::move(message), QStringLiteral("purchasing refused with %1").arg(status)), _status(status)
    {}
    int status() const { return _status; }

private:
    int _status;
};

class PurchasingApi
{
public:
    using TokenSource = std::function<std::optional<QString>()>;

    static constexpr int kTimeoutMs = 25000;
    static constexpr int kMaxPages = 500;

    // `prefs` and `clock` must outlive the object and every request it started.
    PurchasingApi(QString baseUrl, QString shopId, TokenSource token, base::Prefs &prefs, const base::Clock &clock,
                  int timeoutMs = kTimeoutMs);
    ~PurchasingApi();
    PurchasingApi(const PurchasingApi &) = delete;
    PurchasingApi &operator=(const PurchasingApi &) = delete;

    // {"enabled", "items", "loadedMs"} of every page, also stored as the cached copy. A
    // failure leaves the cached copy as it was.
    QCoro::Task<base::Json> load();
    // The cached load result; none when there is none or it is not a JSON object.
    std::optional<base::Json> cached() const;
    // Stores the command with a new request id, then sends it. Fails with "ກຳລັງບັນທຶກ"
    // while a send runs, "ມີລາຍການລໍຢືນຢັນ — ກົດກວດຄືນກ່ອນ" while one is pending and
    // "ບັນທຶກຄຳສັ່ງໃນເຄື່ອງບໍ່ໄດ້" when it cannot be stored (nothing is sent then).
    QCoro::Task<> submit(QString action, base::Json body);
    // Sends the pending command again; nothing when none is pending or a send runs.
    QCoro::Task<> retry();
    bool hasPending() const;
    bool busy() const;
    // Ends the HTTP client: requests under way fail, later ones too.
    void dispose();

    QString key() const;

    // What the requests under way share with the object (they keep it while they run).
    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace data
