// Two counters of one shop acting on the same held bill or awaiting QR sale from lists that
// went stale, kept in step through the real stand-in server on loopback.

#include "core/holds/hold_ticket.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "data/orders/delivery_orders.h"
#include "data/orders/hold_changed_error.h"
#include "data/orders/order_corrections.h"
#include "data/orders/sale_booking.h"
#include "data/shift/shift_book.h"
#include "data/shift/shift_totals.h"
#include "data/sync/stock_reconcile_result.h"
#include "data/two_devices_fixture.h"
#include "local_core/local_db.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/outbox_store.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class TwoCounters : public testsupport::TwoDevicesTest
{
protected:
    TwoCounters()
        : TwoDevicesTest(71, 8000)
    { }
    void SetUp() override { openDevices(first, "first", second, "second"); }

    static core::Product water()
    {
        core::Product p(QStringLiteral("water"), QStringLiteral("Water"), testmoney::kip(10000),
                QStringLiteral("Drink"), QString());
        p.trackStock = true;
        p.stock = 10;
        return p;
    }
    static data::SaleRequest request()
    {
        data::SaleRequest r;
        r.lines = {core::CartItem(water(), QStringLiteral("M"), QString(), {}, 2,
                base::Money::fromDouble(20000, core::ShopCurrency::kip))};
        r.cashierName = QStringLiteral("Noy");
        return r;
    }
    std::optional<qint64> stockOn(testsupport::ServerDevice &d)
    {
        const std::optional<core::Product> p =
                d.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak);
        return p ? std::optional<qint64>(p->stock) : std::nullopt;
    }
    QString statusOn(testsupport::ServerDevice &d, const QString &orderId)
    {
        const std::optional<base::Json> o = d.shop->orders().orderDoc(orderId);
        return o ? QString::fromStdString(o->value("status", std::string())) : QString();
    }

    const QString lak = core::ShopCurrency::kip;
    testsupport::ServerDevice first;
    testsupport::ServerDevice second;
};

TEST_F(TwoCounters, AHeldBillIsPaidOnce)
{
    first.shop->catalogue().saveProduct(water());
    core::HoldTicket hold;
    hold.id = QStringLiteral("HLD-7");
    hold.no = 7;
    hold.deposit = testmoney::kip(5000);
    hold.depositMethod = QStringLiteral("Cash");
    first.shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());
    ASSERT_TRUE(pumpUntil([&] {
        return second.shop->documents().doc(QStringLiteral("holds"), hold.id).has_value()
                && stockOn(second) == 10;
    }));

    // Both counters loaded the ticket; the first one is paid.
    data::SaleRequest r = request();
    r.hold = hold;
    data::SaleBooking(*first.shop).book(r, lak);
    ASSERT_TRUE(pumpUntil([&] {
        const std::optional<base::Json> h =
                second.shop->documents().doc(QStringLiteral("holds"), hold.id);
        return h && h->value("status", std::string()) == "done" && stockOn(second) == 8;
    }));

    const std::size_t ordersBefore = second.shop->orders().orderDocs().size();
    EXPECT_THROW(data::SaleBooking(*second.shop).book(r, lak), data::HoldChangedError);
    EXPECT_EQ(second.shop->orders().orderDocs().size(), ordersBefore);
    EXPECT_EQ(stockOn(second), 8);
}

TEST_F(TwoCounters, AnAwaitingSaleCancelledOnOneIsNotPaidOnTheOther)
{
    using Outcome = data::OrderCorrections::Outcome;
    first.shop->catalogue().saveProduct(water());
    data::SaleRequest r = request();
    r.payment.method = QStringLiteral("QR");
    r.payment.awaiting = true;
    const QString id = data::SaleBooking(*first.shop).book(r, lak).order.id;
    ASSERT_TRUE(pumpUntil([&] { return statusOn(second, id) == u"awaiting" && stockOn(second) == 8; }));

    EXPECT_EQ(data::OrderCorrections(*first.shop, QStringLiteral("Noy")).cancelAwaiting(id, lak),
            Outcome::Done);
    ASSERT_TRUE(pumpUntil([&] { return statusOn(second, id) == u"voided" && stockOn(second) == 10; }));

    // The second counter's list still shows it awaiting.
    EXPECT_EQ(data::OrderCorrections(*second.shop, QStringLiteral("Keo")).confirmAwaitingPaid(id),
            Outcome::AlreadyHandled);
    EXPECT_EQ(data::OrderCorrections(*second.shop, QStringLiteral("Keo")).cancelAwaiting(id, lak),
            Outcome::AlreadyHandled);
    EXPECT_EQ(statusOn(second, id), QStringLiteral("voided"));
    EXPECT_EQ(stockOn(second), 10);
}

TEST_F(TwoCounters, AVariantSoldOnBothCountsBothSales)
{
    core::Product shirt(QStringLiteral("shirt"), QStringLiteral("Shirt"), testmoney::kip(50000),
            QStringLiteral("Wear"), QString());
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, QString(), {}, {}),
            core::ProductVariant(QStringLiteral("L"), QStringLiteral("Red"), 2, QString(), {}, {})};
    first.shop->catalogue().saveProduct(shirt);
    const auto redM = [](testsupport::ServerDevice &d) -> std::optional<double> {
        const std::optional<core::Product> p =
                d.shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
        if (!p)
            return std::nullopt;
        for (const core::ProductVariant &v : p->variants)
            if (v.label() == u"M · Red")
                return v.stock;
        return std::nullopt;
    };
    ASSERT_TRUE(pumpUntil([&] { return redM(second) == 5.0; }));

    // Each counter sells one Red/M from the product as it holds it.
    for (testsupport::ServerDevice *d : {&first, &second}) {
        data::SaleRequest r;
        core::CartItem line(*d->shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak),
                QStringLiteral("M"), QString(), {}, 1, base::Money::fromDouble(50000, lak));
        line.variantLabel = QStringLiteral("M · Red");
        r.lines = {line};
        r.cashierName = QStringLiteral("Noy");
        data::SaleBooking(*d->shop).book(r, lak);
    }
    EXPECT_TRUE(pumpUntil([&] { return redM(first) == 3.0 && redM(second) == 3.0; }))
            << "first " << redM(first).value_or(-1) << ", second " << redM(second).value_or(-1);

    // A later edit of the price on the first counter, from a copy showing 5, moves no stock.
    core::Product edited = shirt;
    edited.priceM = testmoney::kip(55000);
    first.shop->catalogue().saveProduct(
            edited, 0, data::RepositoryCatalogue::variantStockChanges(shirt, edited));
    ASSERT_TRUE(pumpUntil([&] {
        const std::optional<core::Product> p =
                second.shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
        return p && p->priceM == testmoney::kip(55000);
    }));
    EXPECT_EQ(redM(first), 3.0);
    EXPECT_EQ(redM(second), 3.0);
}

// Two counters edit the same product: the second renames it while its push is refused, the
// first changes the price. Whichever put lands last lays only its own change over the other's:
// both counters end with the new name and the new price.
TEST_F(TwoCounters, TwoEditsOfOneProductBothStay)
{
    first.shop->catalogue().saveProduct(water());
    ASSERT_TRUE(pumpUntil([&] {
        return second.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak).has_value();
    }));

    server.addFault({.method = "PATCH", .path = QStringLiteral("/api/collections/docs/records"), .status = 500});
    core::Product renamed = *second.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak);
    renamed.name = QStringLiteral("Water 1L");
    second.shop->catalogue().saveProduct(renamed);
    ASSERT_TRUE(pumpUntil([&] { return second.shop->lastError().has_value(); })) << "the rename waits";
    server.clearFaults();
    core::Product repriced = *first.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak);
    repriced.priceM = testmoney::kip(12000);
    first.shop->catalogue().saveProduct(repriced);

    const auto both = [](testsupport::ServerDevice &d) {
        const std::optional<core::Product> p =
                d.shop->catalogue().productById(QStringLiteral("water"), testmoney::lak);
        return p && p->name == u"Water 1L" && p->priceM == testmoney::kip(12000);
    };
    testsupport::run(first.shop->syncNow());
    // The second counter's next push, without waiting out its back-off.
    testsupport::run(second.shop->syncNow());
    EXPECT_TRUE(pumpUntil([&] { return both(first) && both(second); }));
}

// A size both counters held before its changes travelled as movements: the server has none of
// its stock. The first count of each counter puts that stock on the server once (the second's
// opening is refused as the first's duplicate), so a later count sets a figure gone astray to
// the true one instead of counting the old stock away.
TEST_F(TwoCounters, AVariantHeldBeforeItsChangesMovedIsOpenedOnceByTheCount)
{
    const QString label = QStringLiteral("M · Red");
    for (testsupport::ServerDevice *d : {&first, &second}) {
        local_core::LocalProduct held;
        held.shopId = d->shop->shopId();
        held.id = QStringLiteral("shirt");
        held.name = QStringLiteral("Shirt");
        held.priceM = 50000;
        held.raw = base::Json{{"id", "shirt"}, {"name", "Shirt"}, {"priceM", 50000},
                {"variants", base::Json::array({base::Json{{"size", "M"}, {"color", "Red"},
                                     {"stock", 5}}})}};
        d->repo->localDb().catalogue().upsertProduct(held);
        // As a store from before: its shop was never counted with variants.
        d->repo->localDb().setMeta(QStringLiteral("variant_openings_") + d->shop->shopId(), {});
    }
    const auto redM = [&](testsupport::ServerDevice &d) -> std::optional<double> {
        const std::optional<core::Product> p =
                d.shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
        if (!p)
            return std::nullopt;
        for (const core::ProductVariant &v : p->variants)
            if (v.label() == label)
                return v.stock;
        return std::nullopt;
    };
    for (testsupport::ServerDevice *d : {&first, &second}) {
        data::SaleRequest r;
        core::CartItem line(*d->shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak),
                QStringLiteral("M"), QString(), {}, 1, base::Money::fromDouble(50000, lak));
        line.variantLabel = label;
        r.lines = {line};
        r.cashierName = QStringLiteral("Noy");
        data::SaleBooking(*d->shop).book(r, lak);
    }
    ASSERT_TRUE(pumpUntil([&] { return redM(first) == 3.0 && redM(second) == 3.0; }));

    // Both count before either opening reached the server.
    for (testsupport::ServerDevice *d : {&first, &second}) {
        const data::StockReconcileResult r = testsupport::run(d->shop->reconcileStockFromServer());
        EXPECT_EQ(r.message, std::nullopt);
        EXPECT_EQ(redM(*d), 3.0) << "the stock held is kept";
    }
    ASSERT_TRUE(pumpUntil([&] {
        return first.repo->localDb().outbox().outboxCount() == 0
                && second.repo->localDb().outbox().outboxCount() == 0;
    }));

    // A figure gone astray on the second counter: the count sets it to what was sold from 5.
    second.repo->localDb().catalogue().applyVariantStockDeltaLocal(
            second.shop->shopId(), QStringLiteral("shirt"), label, 6);
    ASSERT_EQ(redM(second), 9.0);
    const data::StockReconcileResult fixed =
            testsupport::run(second.shop->reconcileStockFromServer());
    ASSERT_EQ(fixed.changes.size(), 1u);
    EXPECT_EQ(fixed.changes[0]["variant"], "M · Red");
    EXPECT_EQ(fixed.changes[0]["after"], 3);
    EXPECT_EQ(redM(second), 3.0);
    EXPECT_TRUE(testsupport::run(first.shop->reconcileStockFromServer()).changes.empty());
    EXPECT_EQ(redM(first), 3.0);
}

// Both counters, apart, take the payment of one delivery order of two lines of one product
// and a size of another: each takes the stock there. Once both have synced the stock is
// taken once on both and on the server, the history holds each movement once, the shift's
// bills count the order once, and the cash both counters took stays in the shift's figures.
TEST_F(TwoCounters, ADeliveryOrderPaidOnBothWhileApartTakesItsStockOnce)
{
    const QString label = QStringLiteral("M · Red");
    core::Product shirt(QStringLiteral("shirt"), QStringLiteral("Shirt"), testmoney::kip(50000),
            QStringLiteral("Wear"), QString());
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, QString(), {}, {})};
    first.shop->catalogue().saveProduct(water());
    first.shop->catalogue().saveProduct(shirt);
    core::CartItem shirtLine(
            shirt, QStringLiteral("M"), QString(), {}, 1, base::Money::fromDouble(50000, lak));
    shirtLine.variantLabel = label;
    const base::Json items =
            base::Json::array({core::CartItem(water(), QStringLiteral("M"), QString(), {}, 2,
                                       base::Money::fromDouble(20000, lak))
                                       .toJson(),
                    core::CartItem(water(), QStringLiteral("M"), QString(), {}, 1,
                            base::Money::fromDouble(10000, lak))
                            .toJson(),
                    shirtLine.toJson()});
    first.shop->orders().saveOrderMap({{"id", "DLV-1"}, {"orderType", "Delivery"},
            {"status", "Pending"}, {"paymentMethod", "Pending"}, {"totalAmount", 80000},
            {"finalAmount", 80000}, {"dateMs", clock.nowMs()}, {"items", items}});
    const qint64 openMs = clock.nowMs();
    const QString shiftId = data::ShiftBook(*first.shop).open(
            {{"isOpen", true}, {"startCash", 0}, {"openedBy", "Noy"}});
    const auto redM = [&](testsupport::ServerDevice &d) -> std::optional<double> {
        const std::optional<core::Product> p = d.shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
        if (p)
            for (const core::ProductVariant &v : p->variants)
                if (v.label() == label)
                    return v.stock;
        return std::nullopt;
    };
    ASSERT_TRUE(pumpUntil([&] {
        return second.shop->orders().orderDoc(QStringLiteral("DLV-1")).has_value()
                && data::ShiftBook(*second.shop).openShiftId() == shiftId && stockOn(second) == 10
                && redM(second) == 5.0;
    }));
    ASSERT_TRUE(pumpUntilFirstReconcile(first));
    ASSERT_TRUE(pumpUntilFirstReconcile(second));

    // Neither hears of the other's payment before both are made.
    data::DeliveryOrders(*first.shop, QStringLiteral("Noy"), shiftId).pay(QStringLiteral("DLV-1"), QStringLiteral("Cash"), lak);
    data::DeliveryOrders(*second.shop, QStringLiteral("Keo"), shiftId).pay(QStringLiteral("DLV-1"), QStringLiteral("Cash"), lak);
    EXPECT_EQ(stockOn(first), 7);
    EXPECT_EQ(stockOn(second), 7);

    const auto serverStock = [&] {
        std::map<QString, double> sum;
        const base::HttpReply r = server.get(QStringLiteral("/api/collections/stock_moves/records?perPage=500"), owner.token);
        const std::optional<base::Json> j = r.json();
        if (j)
            for (const base::Json &m : j->value("items", base::Json::array()))
                sum[QString::fromStdString(m.value("product", std::string()) + "|" + m.value("variant", std::string()))] +=
                        m.value("delta", 0.0);
        return sum;
    };
    const auto shiftCash = [&](testsupport::ServerDevice &d) {
        return d.shop->documents().doc(QStringLiteral("shifts"), shiftId).value_or(base::Json::object()).value("cashSales", 0.0);
    };
    // Both sent everything and heard of the other's payment.
    ASSERT_TRUE(pumpUntil([&] {
        return first.repo->localDb().outbox().outboxCount() == 0 && second.repo->localDb().outbox().outboxCount() == 0
                && shiftCash(first) == 160000.0 && shiftCash(second) == 160000.0;
    })) << shiftCash(first) << " / " << shiftCash(second);
    // Then each pulls whatever else the server holds.
    for (testsupport::ServerDevice *d : {&first, &second})
        testsupport::run(d->shop->syncNow());

    const std::map<QString, double> onServer = serverStock();
    EXPECT_EQ(onServer.at(QStringLiteral("water|")), 7.0);
    EXPECT_EQ(onServer.at(QStringLiteral("shirt|M · Red")), 4.0);
    for (testsupport::ServerDevice *d : {&first, &second}) {
        SCOPED_TRACE(d == &first ? "first" : "second");
        EXPECT_EQ(stockOn(*d), 7);
        EXPECT_EQ(redM(*d), 4.0);
        // Recounting from the server changes nothing.
        EXPECT_TRUE(testsupport::run(d->shop->reconcileStockFromServer()).changes.empty());
        int delivered = 0;
        for (const base::Json &m : d->shop->documents().docs(QStringLiteral("stock_movements")))
            delivered += m.value("reason", std::string()) == data::DeliveryOrders::deliverySaleReason().toStdString();
        EXPECT_EQ(delivered, 3) << "each line's movement once in the history";
        EXPECT_EQ(data::shiftTotalsFromStore(*d->shop, shiftId, openMs, lak).cashSales, testmoney::kip(80000))
                << "the order's bill counted once";
    }
}

} // namespace
