#pragma once

// The sync target that carries one shop's outbox to the shop server's record API and reads
// other devices' changes back from it: list, create and update records of `orders`, `docs`,
// `stock_moves` and `users`. Every failure of the server or the network becomes a
// SyncFailure whose kind tells the engine whether to end the pass (retryable) or go on with
// the next job (permanent). The stock operation lives in InventorySyncTarget, the class the
// sync driver builds. Lives on the event-loop thread; one network manager per target.
//
// Invariants:
//  1. No filter value can close its string: `_q` doubles backslashes first, then escapes
//     double quotes; query values are percent-encoded whole ("+" too, which the server
//     would read as a space).
//  2. A read-modify-write (order update, merge put, increment) never overwrites a change
//     that reached the server between its read and its write: the write names the
//     record's `updated` in If-Match, and a 412 (or a create that finds the record made
//     meanwhile) reads again and redoes the change, a few times at most. A server that
//     ignores If-Match takes the write unconditionally.
//  3. The target keeps no record ids between calls: every update looks its record up again.
//  4. Every create and PATCH of a job carries the job's key as Idempotency-Key: a server
//     that keeps keys answers a repeat (a retry after a lost reply, Qt resending on a
//     closed keep-alive connection) with its first outcome, so an increment is added once.
//     Only the job's one successful write is kept under the key; a server that ignores the
//     header behaves as before.

#include "base/http.h"
#include "base/json.h"
#include "local_core/sync/sync_target.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace data {

class PocketBaseTarget : public local_core::SyncTarget
{
public:
    static constexpr int kTimeoutMs = 20000;
    // Lookup-and-write rounds of one read-modify-write before it gives up (retryable).
    static constexpr int kWriteAttempts = 5;

    // Checks the address with guardServerUrl (core::ArgumentError when refused; nothing is
    // sent). `token` goes unchanged into every request's Authorization header. `timeoutMs`
    // bounds each request.
    PocketBaseTarget(QString token, QString serverUrl, int timeoutMs = kTimeoutMs);
    ~PocketBaseTarget() override;

    QCoro::Task<> createOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> updateOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> deleteOrder(base::Json payload, QString jobKey) override;
    QCoro::Task<> putDoc(base::Json payload, QString jobKey) override;
    QCoro::Task<> deleteDoc(base::Json payload, QString jobKey) override;
    QCoro::Task<> incDocField(base::Json payload, QString jobKey) override;

    QCoro::Task<std::vector<local_core::RemoteOrder>> fetchOrdersSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;
    QCoro::Task<std::vector<local_core::RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;
    QCoro::Task<std::vector<local_core::RemoteStockMove>> fetchStockMovesSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override;
    QCoro::Task<std::optional<qint64>> countDocs(QString shopId, QString col) override;

    const QUrl &baseUrl() const { return _base; }

    // The address check shared with the realtime channel.
    static QUrl guard(const QString &serverUrl);
    // A value made safe to stand between the double quotes of a filter (invariant 1).
    static QString q(const QString &text);
    // A timestamp map {"__ts": ms} as ISO-8601 UTC text with milliseconds; anything else as is.
    static base::Json pbValue(const base::Json &value);
    // A record's `payload`: an object as is, JSON text of an object parsed, else empty.
    static base::Json decodePayload(const base::Json &value);
    // The body when it has at most 200 characters, else its first 200 and "…".
    static QString shortText(const QString &text);
    // True for a reply body naming a uniqueness violation.
    static bool isDuplicate(const QByteArray &body);

    // Query parameters, in the order they are sent.
    using Query = QList<QPair<QString, QString>>;

protected:
    // `path` resolved against the server's root (a path in the configured address is
    // dropped), with `query` percent-encoded whole.
    QUrl endpoint(const QString &path, const Query &query = {}) const;
    // A request with the JSON content type, the token and the time-out.
    base::HttpRequest request(const QByteArray &method, const QString &path,
            const Query &query = {}) const;
    // Names the job's key on a write request (invariant 4); an empty key names none.
    static void setJobKey(base::HttpRequest &req, const QString &jobKey);
    int timeoutMs() const { return _timeoutMs; }
    // What went wrong on the way, for a reply that never came (status 0).
    static QString transportText(const base::HttpReply &reply);

private:
    enum class Created { Stored, AlreadyThere };

    // Every write names its job's key (Idempotency-Key; none when empty).
    QCoro::Task<Created> createRecordOnce(QString collection, base::Json body, QString jobKey);
    QCoro::Task<> createRecord(QString collection, base::Json body, QString jobKey);
    // False when the record changed since `ifUpdated` (412); true when stored.
    QCoro::Task<bool> patchRecord(QString collection, QString id, base::Json body,
            QString jobKey, std::optional<QString> ifUpdated = {});
    QCoro::Task<bool> patchOrder(QString id, base::Json body, QString ifUpdated, QString jobKey);
    QCoro::Task<std::optional<base::Json>> findOrder(QString orderId);
    QCoro::Task<std::optional<base::Json>> findDocFull(QString docUid);
    QCoro::Task<std::vector<base::Json>> fetchPage(
            QString collection, QString shop, std::optional<QString> cursor, int pageSize);
    QCoro::Task<> patchUser(base::Json payload, QString jobKey);
    enum class DocWrite { Replace, Merge, Increment };
    // The put and increment of a document: look it up, compute the new payload from the
    // stored one, write it, and go again when the record changed meanwhile (invariant 2).
    QCoro::Task<> writeDoc(base::Json payload, DocWrite kind, QString jobKey);

    QUrl _base;
    QString _token;
    int _timeoutMs;
    std::unique_ptr<QNetworkAccessManager> _nam;
};

} // namespace data
