#pragma once

// The sync target the sync driver builds: the record target plus the stock operation, which
// records one stock movement of the outbox as a `stock_moves` record. The movement carries a
// key derived from the device and the job's own ref id, so sending the same job again (after
// a lost reply) can never record the movement twice: the server refuses a second record with
// that key, and the target takes the refusal as done. Event-loop thread; one network
// manager of its own for the stock requests.

#include "data/sync/pocketbase_target.h"

#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace local_core {
class LocalDb;
}

namespace data {

class InventorySyncTarget final : public PocketBaseTarget
{
public:
    // Jobs with this many tries are parked by the engine and never looked up here.
    static constexpr int kTryLimit = 5;

    // `store` is the store whose outbox holds the jobs; it must outlive the target.
    InventorySyncTarget(QString token, QString serverUrl, local_core::LocalDb &store,
            int timeoutMs = kTimeoutMs);
    ~InventorySyncTarget() override;

    // `refId` is the job's own ref id (the engine passes it). Empty: the ref id of the first
    // waiting stock job of the outbox with the same shop, product, device and delta.
    QString stockMoveKey(const QString &device, const QString &refId) const override
    {
        return movementKey(device, refId);
    }
    QCoro::Task<> applyStockDelta(base::Json payload, QString refId) override;

    // 64 lower-case hex digits: SHA-256 of the compact JSON array [device, refId], the
    // device left empty for a variant's opening (local_core::variantOpeningRef) and a
    // change made once in the shop (local_core::onceStockRef).
    static QString movementKey(const QString &device, const QString &refId);

private:
    QString refIdFromOutbox(const base::Json &payload) const;

    local_core::LocalDb &_store;
    std::unique_ptr<QNetworkAccessManager> _stockNam;
};

} // namespace data
