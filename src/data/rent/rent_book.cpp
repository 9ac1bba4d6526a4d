#include "data/rent/rent_book.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/rent/rent_board.h"
#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"
#include "data/orders/service_sale.h"
#include "data/store/pos_repository.h"

#include <QSet>

#include <algorithm>

namespace data {

namespace {

const QString kTenants = QStringLiteral("tenants");
const QString kPayments = QStringLiteral("rent_payments");

} // namespace

RentBook::RentBook(PosRepository &repo)
    : _repo(repo)
{ }

QString RentBook::alreadyCollected()
{
    return QStringLiteral("ງວດນີ້ເກັບແລ້ວ: ");
}

RentLoad RentBook::load()
{
    RentLoad out;
    for (const base::Json &doc : _repo.documents().docs(kTenants))
        if (std::optional<core::Tenant> t = core::Tenant::fromJson(doc))
            out.tenants.push_back(std::move(*t));
    core::sortByStall(out.tenants);
    for (const base::Json &doc : _repo.documents().docs(kPayments))
        if (std::optional<core::RentPayment> p = core::RentPayment::fromJson(doc))
            out.payments.push_back(std::move(*p));
    std::stable_sort(out.payments.begin(), out.payments.end(),
                     [](const core::RentPayment &a, const core::RentPayment &b) { return a.ms > b.ms; });
    const base::Json config = _repo.documents().shopConfig();
    const auto closed = config.find("rentClosed");
    out.closed = core::RentClosed::fromJson(closed != config.end() ? *closed : base::Json());
    return out;
}

core::RentPayment RentBook::collect(const core::Tenant &tenant, const QStringList &keys,
        const QString &method, const QString &by, const std::optional<QString> &shiftId,
        const QString &currency)
{
    const qint64 ms = _repo.clock().nowMs();
    core::RentPayment payment = core::makeRentPayment(tenant, keys, method, ms, by, 0);
    _repo.atomically([&] {
        // What is collected already is read from the store, not from the sheet's copy: a second
        // tap, or a list shown before another collection of this tenant, must not charge a
        // period twice.
        std::vector<core::RentPayment> stored;
        for (const base::Json &doc : _repo.documents().docs(kPayments))
            if (std::optional<core::RentPayment> p = core::RentPayment::fromJson(doc); p && p->tenantId == tenant.id)
                stored.push_back(std::move(*p));
        const QSet<QString> paid = core::paidPeriods(tenant.id, stored);
        QStringList taken;
        for (const QString &k : payment.periods)
            if (paid.contains(k))
                taken << k;
        if (!taken.isEmpty())
            throw base::Error(alreadyCollected() + taken.join(QStringLiteral(", ")),
                    QStringLiteral("rent period collected already"));
        // Every period is its own sale, whose id follows from the tenant, the period and how
        // many voided receipts held it: two devices that collect one period, on receipts that
        // begin alike or not, book one sale for it, and the second device's create meets the
        // first's instead of charging the period again.
        const auto generationOf = [&](const QString &key) {
            return int(std::count_if(stored.begin(), stored.end(),
                    [&](const core::RentPayment &p) { return p.voided && p.periods.contains(key); }));
        };
        const QString first = payment.periods.value(0);
        payment.id = core::rentReceiptId(tenant.id, first, generationOf(first));
        QStringList sales;
        if (!payment.saleId.isEmpty())
            for (const QString &k : payment.periods)
                sales << QStringLiteral("RNT-") + core::rentReceiptId(tenant.id, k, generationOf(k));
        payment.saleId = sales.value(0);
        if (sales.size() > 1)
            payment.saleIds = sales;

        _repo.documents().setDoc(kPayments, payment.id, payment.toJson());
        for (qsizetype i = 0; i < sales.size(); ++i) {
            const QString &k = payment.periods.at(i);
            const core::CartItem line = core::serviceLineQty(QStringLiteral("rent:") + tenant.id,
                    core::rentLineName(tenant, {k}), core::shopMoney(double(tenant.rate), currency), 1);
            const base::Json extra = {{"rentPaymentId", base::toStd(payment.id)},
                    {"tenantId", base::toStd(tenant.id)}, {"rentPeriod", base::toStd(k)}};
            ServiceSale(_repo).record(by, extra, sales.at(i), {line}, payment.method, shiftId);
        }
    });
    return payment;
}

bool RentBook::voidPayment(const QString &paymentId, const QString &by)
{
    bool done = false;
    _repo.atomically([&] {
        const std::optional<base::Json> stored = _repo.documents().doc(kPayments, paymentId);
        if (!stored)
            return;
        const std::optional<core::RentPayment> payment = core::RentPayment::fromJson(*stored);
        if (!payment || payment->voided)
            return;
        _repo.documents().setDoc(kPayments, paymentId,
                {{"voided", true}, {"voidBy", base::toStd(by)}}, PosRepository::Merge::Yes);
        // A period's sale another receipt still holds (the same period collected on two
        // devices) stays: that receipt still charges it.
        QSet<QString> heldElsewhere;
        for (const base::Json &doc : _repo.documents().docs(kPayments))
            if (std::optional<core::RentPayment> p = core::RentPayment::fromJson(doc);
                    p && p->id != payment->id && !p->voided && p->tenantId == payment->tenantId)
                for (const QString &sale : p->sales())
                    heldElsewhere.insert(sale);
        for (const QString &sale : payment->sales())
            if (!heldElsewhere.contains(sale))
                ServiceSale(_repo).reverse(sale, QStringLiteral("ຍົກເລີກໃບຮັບຄ່າເຊົ່າ ") + payment->receiptNo());
        done = true;
    });
    return done;
}

void RentBook::saveTenant(const core::Tenant &tenant)
{
    _repo.documents().setDoc(kTenants, tenant.id, tenant.toJson());
}

void RentBook::saveClosed(const core::RentClosed &closed)
{
    _repo.documents().saveShopConfig({{"rentClosed", closed.toJson()}});
}

} // namespace data
