#pragma once

// Who changed what in the shop: product edits, stock adjustments, edits, payment-method changes,
// voids and deletions of bills, staff and permission changes. Entries wait in a queue that is
// kept in the shop's store file (AuditQueueStore: an entry recorded inside a store transaction
// is written by it, so neither a rollback nor a crash after the commit leaves the log and the
// store apart; without a store, in the device preferences) and go to the shop server in
// batches for the change-history screen. One object over its clock, preferences, network
// access and random source, made by the runtime and handed down to what records (tests make
// their own). A flush or a flush timer still pending when the log ends does nothing more.
// Event-loop thread only.
//
// Invariants:
//  1. Nothing is recorded and nothing is sent until `configure`.
//  2. No call reports an error to its caller: recording, saving and loading swallow failures,
//     and a failed send only schedules another.
//  3. An entry leaves the queue only when the server answers 200 or 400 to a batch holding it,
//     or when the queue passes 3000 entries and the oldest are dropped.
//  4. At most one flush runs and at most one flush timer is pending.
//
// Sending, one flush (`flush`):
//   [no url, token or shop] -> stop (nothing is rescheduled; the next recording schedules)
//   batch of <= 100 entries of the current shop -> POST /api/vexlo/audit
//     200 / 400 -> drop the batch, save, next batch
//     404       -> stop (the server has no audit endpoint)
//     other     -> schedule a flush in 120 s, stop

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace core {
class ActiveCashier;
}

namespace data {

class AuditQueueStore;

class AuditLog
{
public:
    using TextProvider = std::function<QString()>;
    using TokenProvider = std::function<std::optional<QString>()>;

    // What the log works with; the clock and random source are required. The queue
    // is kept in `queueStore` when given (a queue saved in `prefs` by an earlier version moves
    // into it once), else in `prefs`, else not across restarts; without network nothing is sent.
    // Entries are stamped with the active cashier of `cashier`.
    struct Services
    {
        base::Clock *clock = nullptr;
        base::Prefs *prefs = nullptr;
        QNetworkAccessManager *network = nullptr;
        base::Random *random = nullptr;
        AuditQueueStore *queueStore = nullptr;
        // Who is at the till, read as each entry is recorded; none: entries name nobody.
        const core::ActiveCashier *cashier = nullptr;
    };

    static constexpr int kMaxQueue = 3000;
    static constexpr int kBatchSize = 100;
    static constexpr qint64 kFoldMs = 5000;
    static constexpr qint64 kRecordFlushMs = 3000;
    static constexpr qint64 kConfigureFlushMs = 5000;
    static constexpr qint64 kRetryMs = 120000;
    static constexpr int kTimeoutMs = 15000;

    explicit AuditLog(Services services);
    // Ends a running flush for those waiting on it (from the event loop) and cancels the
    // flush timer.
    ~AuditLog();
    AuditLog(const AuditLog &) = delete;
    AuditLog &operator=(const AuditLog &) = delete;

    // The queue is kept in `store` from here on (the runtime opens the store file after
    // making the log): a queue already read from the preferences moves into it, and it is read
    // again from there, as it may hold entries of an earlier run.
    void useQueueStore(AuditQueueStore *store);

    // Turns the log on with providers evaluated at each use, loads the saved queue (once per
    // log) and schedules a flush in 5 seconds.
    void configure(TextProvider baseUrl, TextProvider shopId, TokenProvider token);
    bool enabled() const;
    void setDeviceName(const QString &name);

    // What a log holds, shared with the flushes and holds that may outlive it.
    struct State;

    // Entries recorded while a hold lives wait for its end: they join the queue when the
    // outermost hold ends kept, and an inner or outer hold ending without keep() drops what
    // was recorded within it. PosRepository::atomically holds one over its transaction on the
    // repository's log, so a rolled-back change leaves no entry. A hold on no log does nothing.
    class Hold
    {
    public:
        explicit Hold(AuditLog *log);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        void keep() { _kept = true; }

    private:
        std::shared_ptr<State> _state;
        std::size_t _start = 0;
        bool _kept = false;
    };

    void record(const QString &action, const QString &kind, const QString &targetId,
            const QString &targetName, base::Json changes = base::Json::array(),
            const QString &note = {});

    // `before` is none for a new product. The map forms take stored product maps (the form of
    // `Product::toJson`), as the repository holds them.
    void productSaved(const std::optional<core::Product> &before, const core::Product &after);
    void productSaved(const std::optional<base::Json> &before, const base::Json &after);
    static base::Json productChanges(
            const std::optional<core::Product> &before, const core::Product &after);
    static base::Json productChanges(
            const std::optional<base::Json> &before, const base::Json &after);
    void stock(double newStock, double oldStock, const QString &productId,
            const QString &productName, const QString &note = {});
    // `before` is the stored order map, `patch` the fields about to be written into it.
    void orderUpdated(const QString &orderId, const base::Json &before, const base::Json &patch);

    // Display form of a changed value: "" for none, "ເປີດ"/"ປິດ" for flags, grouped whole
    // numbers ("1,234"), other numbers with two decimals ("-0.50"), texts as they are.
    static QString fmt(const base::Json &value);

    // Sends the queue now; while a flush runs, further calls complete with that one.
    // The log may end while the flush waits for the server: the task then completes without
    // touching anything of it.
    QCoro::Task<> flush();
    // A copy of the entries not yet accepted by the server, oldest first.
    base::Json pending() const;

    // Preference key of the saved queue.
    static QString prefsKey();

private:
    // Shared with a flush under way and with the holds, which may end after the log.
    std::shared_ptr<State> _state;
};

} // namespace data
