// Cost of booking a whole counter sale against saving its order map alone.
//
//  - WholeSale: three taps put two products into the cart (the second tap on the first
//    product merges into its line), the payment names a member, and the booking stores the
//    order, takes stock from a tracked product and from a recipe's ingredient with their
//    movements, books the member's points and pays a held bill with a deposit (read again
//    and completed), all in one transaction. The held bill is put in place untimed.
//  - SaveOrderMap: saveOrderMap of the same sale's prebuilt map with a fresh id, the order
//    row, its lines and its job in one transaction.
// Both commit once per sale, so the booking's extra rows are what the comparison shows:
// each side counts the rows it writes ("rows": inserts, updates and deletes, triggers'
// included) and the pages it writes to the write-ahead log ("pages") per sale.
//
// Run: build/bench/sale_booking_bench [--benchmark_filter=...]

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/catalogue/product.h"
#include "core/checkout/payment.h"
#include "core/holds/hold_ticket.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart.h"
#include "data/orders/sale_booking.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "bench/bench_main.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using base::Json;
using data::PosRepository;

struct Fixture
{
    Fixture()
    {
        device = QCoro::waitFor(PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));

        water = core::Product(QStringLiteral("water"), QStringLiteral("Water"), base::Money::ofUnits(5000, QStringLiteral("LAK")),
                QStringLiteral("Drink"), QString());
        water.trackStock = true;
        water.stock = 1000000;
        shop->catalogue().saveProduct(water);
        core::Product milk(QStringLiteral("milk"), QStringLiteral("Milk"), base::Money::ofUnits(0, QStringLiteral("LAK")),
                QStringLiteral("Ingredient"), QString());
        milk.isIngredient = true;
        milk.stock = 1000000;
        shop->catalogue().saveProduct(milk);
        latte = core::Product(QStringLiteral("latte"), QStringLiteral("Latte"), base::Money::ofUnits(25000, QStringLiteral("LAK")),
                QStringLiteral("Drink"), QString());
        latte.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 0.25,
                0.5, 0, QStringLiteral("both"))};
        shop->catalogue().saveProduct(latte);
        shop->documents().setDoc(QStringLiteral("members"), QStringLiteral("m1"),
                {{"name", "Keo"}, {"phone", "020"}, {"points", 0}, {"balance", 0.0}});
        member = core::Member(QStringLiteral("m1"), QStringLiteral("Keo"), QStringLiteral("020"));
    }

    // Three taps: water, latte, water again.
    core::Cart tapThree() const
    {
        const core::StockGate gate = [](const QString &, qint64) { return false; };
        core::Cart cart;
        cart.add(core::CartItem(water, QStringLiteral("M"), QString(), {}, 1,
                         base::Money::fromDouble(5000, lak)),
                gate);
        cart.add(core::CartItem(latte, QStringLiteral("M"), QString(), {}, 1,
                         base::Money::fromDouble(25000, lak)),
                gate);
        cart.add(core::CartItem(water, QStringLiteral("M"), QString(), {}, 1,
                         base::Money::fromDouble(5000, lak)),
                gate);
        return cart;
    }

    data::SaleRequest request(const core::Cart &cart) const
    {
        data::SaleRequest r;
        r.lines = cart.lines();
        r.payment.method = QStringLiteral("Cash");
        r.payment.received = core::shopMoney(50000, lak);
        r.payment.member = member;
        r.cashierName = QStringLiteral("Ann");
        return r;
    }

    const QString lak = core::ShopCurrency::kip;
    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{1};
    std::unique_ptr<PosRepository> device;
    PosRepository *shop = nullptr;
    core::Product water;
    core::Product latte;
    core::Member member;
};

// What the device's connection has written since it opened: rows changed and pages written
// (to the write-ahead log).
struct Written
{
    double rows = 0;
    double pages = 0;

    static Written of(PosRepository &repo)
    {
        sqlite3 *db = repo.localDb().database().handle();
        int pages = 0;
        int highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &pages, &highest, 0);
        return {double(sqlite3_total_changes64(db)), double(pages)};
    }
};

void countWritten(benchmark::State &state, const Written &sum, qint64 sales)
{
    state.counters["rows"] = sum.rows / double(sales);
    state.counters["pages"] = sum.pages / double(sales);
}

void BM_WholeSale(benchmark::State &state)
{
    Fixture f;
    data::SaleBooking booking(*f.shop);
    qint64 no = 0;
    Written sum;
    for (auto _ : state) {
        state.PauseTiming();
        core::HoldTicket hold;
        hold.no = ++no;
        hold.id = QStringLiteral("HLD-%1").arg(hold.no);
        hold.deposit = core::shopMoney(10000, f.lak);
        hold.depositMethod = QStringLiteral("Cash");
        f.shop->documents().setDoc(QStringLiteral("holds"), hold.id, hold.toMap());
        const Written before = Written::of(*f.shop);
        state.ResumeTiming();
        const core::Cart cart = f.tapThree();
        data::SaleRequest r = f.request(cart);
        r.hold = hold;
        benchmark::DoNotOptimize(booking.book(r, f.lak));
        f.clock.advance(1);
        state.PauseTiming();
        const Written after = Written::of(*f.shop);
        sum.rows += after.rows - before.rows;
        sum.pages += after.pages - before.pages;
        state.ResumeTiming();
    }
    countWritten(state, sum, no);
}
BENCHMARK(BM_WholeSale)->Unit(benchmark::kMillisecond);

void BM_SaveOrderMap(benchmark::State &state)
{
    Fixture f;
    const data::SaleRequest r = f.request(f.tapThree());
    const data::BookedSale booked = data::SaleBooking(*f.shop).book(r, f.lak);
    Json map = data::SaleBooking::storedMap(booked.order, r);
    qint64 sales = 0;
    const Written before = Written::of(*f.shop);
    for (auto _ : state) {
        map["id"] = f.shop->counterSaleId().toStdString();
        f.shop->orders().saveOrderMap(map);
        f.clock.advance(1);
        ++sales;
    }
    const Written after = Written::of(*f.shop);
    countWritten(state, {after.rows - before.rows, after.pages - before.pages}, sales);
}
BENCHMARK(BM_SaveOrderMap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
