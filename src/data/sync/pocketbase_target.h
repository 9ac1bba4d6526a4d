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
//  2. A read-modify-write (order update, merge put) names the record's `updated` in
//     If-Match, and a 412 (or a create that finds the record made meanwhile) reads again
//     and redoes the change, a few times at most. A server that ignores If-Match takes
//     the write unconditionally.
//  3. The target keeps no record ids between calls: every update looks its record up again.
//  4. Every create and PATCH of a job carries the job's key as Idempotency-Key: a server
//     that keeps keys answers a repeat (a retry after a lost reply, Qt resending on a
//     closed keep-alive connection) with its first outcome. That is a second guard only:
//     the shops' own servers ignore the header (and If-Match), so nothing below relies on
//     it.
//  5. Every create names a record id derived from its job (derivedId), and most also a
//     unique key (order_uid, doc_uid, movementKey): sending the same job again is refused
//     as not unique, which the target takes as done.
//  6. An increment is never a PATCH that a repeat would add again: it is a ledger record of
//     its own in `docs` (kind "inc", inc_of = the document's doc_uid, field, delta) under
//     an id derived from its job, so it is stored once however often it is sent. A
//     document that has increments carries `inc_base`, the value of each counted field
//     that its increments are added to; its readable value is inc_base + the sum of its
//     ledger. Pulls compute that value from the ledger itself (fetchDocsSince), so a late
//     or lost write of the document's payload, which the target also keeps up to date for
//     other readers, never changes what a device sees.
//  7. A whole put never overwrites silently a document another device changed after this
//     device last had it: when the server's copy differs from the put's `base`, the keys
//     this device changed take its values and every other key keeps the newer one. The check
//     reads the server at push time, so a put that waited in the outbox is caught; one that
//     the server applies late, after its sender timed out, is not (no conditional writes on
//     the shops' servers). An order update does the same with the order as the device held
//     it before its first waiting update (its job's `base`): only what the device changed is
//     laid over the server's copy.
//  8. A job's read-modify-write happens once: its write names a mark derived from the job's
//     key in the record's `writes` (the latest 16 kept), and a send that finds its mark there
//     already (the reply of an earlier send was lost) writes nothing, so it never undoes a
//     change another device made since. The server keeps `writes` as any other field.
//  9. Print jobs (`print_jobs` documents) name their sender's relay id in the record's
//     `device`. With a docs scope set, pulls of `docs` also hold the scope's clause: a device
//     that is no print station reads only its own jobs and deletions, never the pictures and
//     bytes other devices send to the station. A deleted job's record keeps no payload. A
//     server whose `docs` have no `device` refuses the clause (400): the pull then goes on
//     without it for the rest of the session, as before jobs named their sender.

#include "base/http.h"
#include "base/json.h"
#include "data/sync/sync_links.h"
#include "local_core/sync/sync_target.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace base {
class SecretStore;
}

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

    // A filter clause every pull of `docs` also holds, asked again for every page (empty:
    // none); see printJobScope.
    using DocsScope = std::function<QString()>;
    void setDocsScope(DocsScope scope) { _docsScope = std::move(scope); }
    // The clause of a device that is no print station, whose relay id is `deviceId`: every
    // document but print jobs, its own jobs, and deletions.
    static QString printJobScope(const QString &deviceId);

    // The credential store the staff PIN verifiers of a pulled `config/main` go to (see
    // core::takePinVerifiers): the document reaches the store with each entry's `pin` marked,
    // the verifiers sit under pinVerifiersKey(shop). A page that brings verifiers replaces
    // what was held; one whose entries carry none (a staff session, which the server sends
    // none) leaves it; one with no entries at all removes it. A store that cannot keep them
    // leaves them out (logged): nothing is kept in the clear. None: documents stay as pulled.
    void setSecrets(base::SecretStore *secrets) { _secrets = secrets; }
    // The credential-store key of the PIN verifiers of `shopId`.
    static QString pinVerifiersKey(const QString &shopId);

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
    // A record id of 15 characters of a-z and 0-9 taken from SHA-256 of `seed`: the same
    // job always creates under the same id (invariant 5).
    static QString derivedId(const QString &seed);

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
    // The sums of a document's ledger by field (invariant 6).
    QCoro::Task<base::Json> ledgerSums(QString docUid);
    // Makes sure the document's record exists and carries the base of `field` before an
    // increment of it is counted; returns the record.
    QCoro::Task<base::Json> prepareCounted(base::Json payload, QString jobKey);
    // Writes the document's payload as its ledger gives it, and checks it by reading back.
    QCoro::Task<> foldLedger(QString docUid, QString jobKey);
    // Documents of a page with their counted fields taken from their ledgers.
    QCoro::Task<std::vector<local_core::RemoteDoc>> resolveDocs(std::vector<base::Json> items, QString shopId);
    QCoro::Task<> createRecord(QString collection, base::Json body, QString jobKey);
    // False when the record changed since `ifUpdated` (412); true when stored.
    QCoro::Task<bool> patchRecord(QString collection, QString id, base::Json body,
            QString jobKey, std::optional<QString> ifUpdated = {});
    QCoro::Task<bool> patchOrder(QString id, base::Json body, QString ifUpdated, QString jobKey);
    QCoro::Task<std::optional<base::Json>> findOrder(QString orderId);
    QCoro::Task<std::optional<base::Json>> findDocFull(QString docUid);
    QCoro::Task<std::vector<base::Json>> fetchPage(QString collection, QString shop,
            std::optional<QString> cursor, int pageSize, QString scope = {});
    QCoro::Task<> patchUser(base::Json payload, QString jobKey);
    enum class DocWrite { Replace, Merge };
    // The put of a document: look it up, compute the new payload from the stored one, write
    // it, and go again when the record changed meanwhile (invariant 2). A whole put that
    // carries `base` (the document as the device held it before the change) and finds the
    // server's copy moved past it merges instead (invariant 7).
    QCoro::Task<> writeDoc(base::Json payload, DocWrite kind, QString jobKey);

    QUrl _base;
    QString _token;
    int _timeoutMs;
    std::unique_ptr<QNetworkAccessManager> _nam;
    DocsScope _docsScope;
    bool _docsScopeRefused = false;
    base::SecretStore *_secrets = nullptr;
    // Moves the PIN verifiers of each `config/main` of `docs` into the credential store.
    QCoro::Task<> holdPinVerifiers(std::vector<local_core::RemoteDoc> &docs, QString shopId);
};

// `links` whose record targets keep the staff PIN verifiers of their pulls in `secrets`
// (PocketBaseTarget::setSecrets), which must outlive them.
SyncLinks keepingPinVerifiersIn(SyncLinks links, base::SecretStore *secrets);

} // namespace data
