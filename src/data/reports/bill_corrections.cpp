/*
 * Each correction does its lookup, checks and writes inside one `atomically` block and starts from
 * the document `storedOrThrow` fetches there, so decisions rest on the stored bill and not on a
 * copy held by a screen. Plain fields go through `orders().updateOrder`, while the moves of stock,
 * points and debt are handed to `OrderCorrections`. The checks stand before the first write and
 * refuse by throwing out of the block.
 */
#include "data/reports/bill_corrections.h"

#include "base/error.h"
#include "data/orders/order_corrections.h"
#include "data/store/pos_repository.h"
#include "local_core/store_state_error.h"

#include <nlohmann/json.hpp>

namespace data {

BillCorrections::BillCorrections(PosRepository &repo, OrderCorrections &corrections)
    : _repo(repo)
    , _corrections(corrections)
{ }

base::Json BillCorrections::storedOrThrow(const QString &orderId)
{
    std::optional<base::Json> stored = _repo.orders().orderDoc(orderId);
    if (!stored)
        throw local_core::StoreStateError(QStringLiteral("ບໍ່ພົບບິນ ") + orderId);
    return *stored;
}

void BillCorrections::changePayment(const QString &orderId, const QString &method,
        const std::optional<base::Json> &split, const QString &currency)
{
    _repo.atomically([&] {
        const core::Order order = core::Order::fromJson(storedOrThrow(orderId), currency, _repo.clock());
        if (order.paymentMethod == u"Credit" && order.creditBalance.isPositive() && method != u"Credit")
            throw base::Error(QStringLiteral("ບິນນີ້ຍັງມີໜີ້ຄ້າງ — ຮັບຊຳລະໜີ້ກ່ອນ ແລ້ວຈຶ່ງປ່ຽນວິທີຈ່າຍ"),
                    QStringLiteral("credit bill with an open debt"));
        base::Json fields = base::Json::object();
        fields["paymentMethod"] = method.toStdString();
        // Every method but "Split" sends null here, so the amounts of an earlier split do not
        // linger beside the new method; "Split" without amounts sends null too.
        fields["splitPayments"] = method == u"Split" && split ? *split : base::Json();
        if (method == u"Cash")
            fields["amountReceived"] = base::jReal(order.finalAmount.toDouble());
        _repo.orders().updateOrder(orderId, fields);
    });
}

bool BillCorrections::voidBill(
        const QString &orderId, const QString &reason, const QString &currency)
{
    bool done = false;
    _repo.atomically([&] {
        // Called for its throw alone, which keeps a missing bill apart from the false that means
        // already voided.
        storedOrThrow(orderId);
        done = _corrections.voidStored(orderId, reason, currency);
    });
    return done;
}

QString BillCorrections::voidedNotEditable()
{
    return QStringLiteral("ບິນນີ້ຖືກຍົກເລີກແລ້ວ — ແກ້ໄຂບໍ່ໄດ້");
}

void BillCorrections::editBill(const core::Order &old, const core::Order &edited, const QString &currency)
{
    _repo.atomically([&] {
        // The stock and points come back from the bill as stored now, not from the copy the
        // editor was opened with: a second edit from one copy, or a bill changed on another
        // counter meanwhile, would otherwise move them from amounts the store no longer holds.
        const core::Order stored = core::Order::fromJson(storedOrThrow(old.id), currency, _repo.clock());
        if (stored.status == u"voided")
            throw base::Error(voidedNotEditable(), QStringLiteral("edit of a voided bill"));
        base::Json fields = edited.toJson();
        // `edited` carries the status of the editor's copy, so the stored one has to overwrite it
        // before the update.
        fields["status"] = base::toStd(stored.status);
        _repo.orders().updateOrder(old.id, fields);
        // `stored` was read before the update above and still holds the old lines; a fresh read
        // here would give the edited bill on both sides.
        _corrections.applyEdit(stored, edited);
    });
}

} // namespace data
