#include "data/sync/inventory_sync_target.h"

#include "base/json_reader.h"
#include "local_core/local_db.h"
#include "local_core/local_product.h"
#include "local_core/store/outbox_store.h"
#include "local_core/sync/sync_failure.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>

namespace data {

using base::Json;
using local_core::SyncFailure;
using local_core::SyncFailureKind;

namespace {

Json valueOf(const Json &map, const char *key)
{
    auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

Json moveBody(const Json &job, const QString &key)
{
    Json body = Json::object();
    body["id"] = PocketBaseTarget::derivedId(QStringLiteral("stock_moves/") + key).toStdString();
    body["shop"] = valueOf(job, "shopId");
    body["product"] = valueOf(job, "productId");
    body["delta"] = valueOf(job, "delta");
    body["device"] = valueOf(job, "device");
    if (const Json variant = valueOf(job, "variant"); variant.is_string())
        body["variant"] = variant;
    // The sale whose own movement this is (its stock out, or put back by its void or edit).
    if (const Json sale = valueOf(job, "sale"); sale.is_string())
        body["sale"] = sale;
    body["movementKey"] = key.toStdString();
    return body;
}

bool sameMovement(const Json &a, const Json &b)
{
    for (const char *k : {"shopId", "productId", "device", "delta", "variant", "sale"})
        if (valueOf(a, k) != valueOf(b, k))
            return false;
    return true;
}

} // namespace

InventorySyncTarget::InventorySyncTarget(QString token, QString serverUrl, local_core::LocalDb &store,
        int timeoutMs)
    : PocketBaseTarget(std::move(token), std::move(serverUrl), timeoutMs)
    , _store(store)
    , _stockNam(std::make_unique<QNetworkAccessManager>())
{}

InventorySyncTarget::~InventorySyncTarget() = default;

QString InventorySyncTarget::movementKey(const QString &device, const QString &refId)
{
    Json pair = Json::array();
    // A variant's opening is one per variant, and a change made once in the shop (a delivery
    // order's payment) one per change, whichever device sends it: the server keeps the
    // first and refuses the others as its duplicates.
    const bool anyDevice = local_core::isVariantOpeningRef(refId) || local_core::isOnceStockRef(refId);
    pair.push_back(anyDevice ? std::string() : device.toStdString());
    pair.push_back(refId.toStdString());
    return QString::fromLatin1(QCryptographicHash::hash(base::dumpJson(pair), QCryptographicHash::Sha256).toHex());
}

QString InventorySyncTarget::refIdFromOutbox(const Json &payload) const
{
    for (const local_core::OutboxEntry &job : _store.outbox().outboxTake(int(_store.outbox().outboxCount()))) {
        if (job.op == QStringLiteral("stock_delta") && job.tries < kTryLimit && sameMovement(job.payload, payload))
            return job.refId;
    }
    throw base::Error(QStringLiteral("ບໍ່ພົບງານສະຕັອກໃນຄິວ"), QStringLiteral("no matching stock_delta job"));
}

QCoro::Task<> InventorySyncTarget::applyStockDelta(Json payload, QString refId)
{
    if (refId.isEmpty())
        refId = refIdFromOutbox(payload);
    const QString key = movementKey(base::jTextOnly(payload, "device"), refId);
    base::HttpRequest req = request("POST", QStringLiteral("/api/collections/stock_moves/records"));
    req.setHeader("X-Vexlo-Inventory-Version", "1");
    req.body = base::dumpJson(moveBody(payload, key));
    setJobKey(req, key);
    const base::HttpReply r = co_await base::send(*_stockNam, std::move(req));
    if (r.status == 200 || r.status == 201)
        co_return;
    if (r.status == 0)
        throw SyncFailure(SyncFailureKind::retryable, QStringLiteral("Stock sync: ") + transportText(r));
    if (r.status == 401 || r.status == 429 || r.status >= 500)
        throw SyncFailure(SyncFailureKind::retryable, QStringLiteral("Stock sync %1").arg(r.status));
    // The server already holds a movement under this key: an earlier send of this very job
    // reached it and only the reply was lost. Done, so the job leaves the outbox and the
    // stock reconciliation does not add it to the server's totals a second time.
    if (r.body.contains("validation_not_unique"))
        co_return;
    SyncFailure refusal(SyncFailureKind::permanent,
                        QStringLiteral("Stock sync %1: ").arg(r.status) + QString::fromUtf8(r.body).left(300));
    // The server's role rules refusing this account the movement: no try will pass.
    if (r.status == 403)
        refusal.parkingAtOnce();
    throw refusal;
}

} // namespace data
