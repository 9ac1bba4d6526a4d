// Selling a batch of tickets with its sale in one transaction, voiding, and the ticket types
// and event name in the shop configuration, on a real store.

#include "data/tickets/ticket_book.h"

#include "core/money/shop_currency.h"
#include "data/repo_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

class TicketBookTest : public repotest::RepoTest
{
protected:
    static core::TicketType type(const char *id, core::TicketKind kind, qint64 price,
                                 std::optional<core::TimeRate> rate = {})
    {
        core::TicketType t;
        t.id = QString::fromLatin1(id);
        t.name = kind == core::TicketKind::Parking ? u"ລົດຈັກ"_s : u"ຜູ້ໃຫຍ່"_s;
        t.kind = kind;
        t.price = price;
        t.rate = rate;
        return t;
    }
    data::TicketSaleRequest request(core::TicketType t, int count, QString plate = {})
    {
        data::TicketSaleRequest r;
        r.type = std::move(t);
        r.count = count;
        r.plate = std::move(plate);
        r.method = u"Transfer"_s;
        r.by = u"Noy"_s;
        r.shiftId = u"sh1"_s;
        return r;
    }
    void SetUp() override
    {
        RepoTest::SetUp();
        made.emplace(*shop, random);
    }
    std::optional<data::TicketBook> made;
};

TEST_F(TicketBookTest, TenTicketsOneBatchOneSale)
{
    const std::vector<core::Ticket> sold =
            made->sell(request(type("adult", core::TicketKind::Entry, 20000), 10), clock.nowMs(),
                    core::ShopCurrency::kip);
    ASSERT_EQ(sold.size(), 10u);
    std::set<QString> codes;
    base::Json inOrder = base::Json::array();
    for (const core::Ticket &t : sold) {
        codes.insert(t.code);
        inOrder.push_back(t.code.toStdString());
        EXPECT_EQ(t.batch, sold[0].batch);
        EXPECT_EQ(t.issuedMs, clock.nowMs());
        EXPECT_EQ(t.status, u"valid");
        EXPECT_EQ(core::Ticket::fromJson(
                          shop->documents().doc(u"tickets"_s, t.code).value_or(base::Json())),
                t);
    }
    EXPECT_EQ(codes.size(), 10u);
    EXPECT_TRUE(sold[0].batch.startsWith(QStringLiteral("B") + QString::number(clock.nowMs(), 36).toUpper()));
    const std::optional<base::Json> sale = shop->orders().orderDoc(u"TKT-"_s + sold[0].batch);
    ASSERT_TRUE(sale);
    EXPECT_EQ((*sale)["tickets"], inOrder);
    ASSERT_EQ((*sale)["items"].size(), 1u);
    EXPECT_EQ((*sale)["items"][0]["quantity"], 10);
    EXPECT_EQ((*sale)["finalAmount"], 200000.0);
    EXPECT_EQ((*sale)["paymentMethod"], "Transfer");
    EXPECT_EQ((*sale)["shiftId"], "sh1");
}

TEST_F(TicketBookTest, WhatEachKindIssuesAndBooks)
{
    struct Case
    {
        const char *what;
        core::TicketType type;
        int count;
        const char *plate;
        size_t tickets;
        const char *status;
        qint64 price;
        const char *storedPlate;
        const char *line; // the sale's line name, or none booked
    };
    const core::TimeRate hourly{5000, 5000, 60, 0, 10, 30000, 500};
    const Case cases[] = {
            {"timed parking", type("car", core::TicketKind::Parking, 0, hourly), 3, "", 1, "parked", 0, "", nullptr},
            {"flat parking with a plate", type("moto", core::TicketKind::Parking, 2000), 4, " ab 12 ", 1, "valid", 2000,
                    "AB 12", "ປີ້ ລົດຈັກ (AB 12)"},
            {"flat parking without", type("moto", core::TicketKind::Parking, 2000), 1, "", 1, "valid", 2000, "", "ປີ້ ລົດຈັກ"},
            {"free entry", type("kid", core::TicketKind::Entry, 0), 2, "", 2, "valid", 0, "", nullptr},
            {"below the least", type("adult", core::TicketKind::Entry, 1000), 0, "", 1, "valid", 1000, "", "ປີ້ ຜູ້ໃຫຍ່"},
            {"above the most", type("adult", core::TicketKind::Entry, 1000), 51, "", 50, "valid", 1000, "", "ປີ້ ຜູ້ໃຫຍ່"},
    };
    for (const Case &c : cases) {
        clock.advance(1000);
        const std::vector<core::Ticket> sold =
                made->sell(request(c.type, c.count, QString::fromUtf8(c.plate)), clock.nowMs(),
                        core::ShopCurrency::kip);
        ASSERT_EQ(sold.size(), c.tickets) << c.what;
        EXPECT_EQ(sold[0].status, QString::fromLatin1(c.status)) << c.what;
        EXPECT_EQ(sold[0].price, c.price) << c.what;
        EXPECT_EQ(sold[0].plate, QString::fromUtf8(c.storedPlate)) << c.what;
        const std::optional<base::Json> sale = shop->orders().orderDoc(u"TKT-"_s + sold[0].batch);
        ASSERT_EQ(sale.has_value(), c.line != nullptr) << c.what;
        if (sale) {
            EXPECT_EQ((*sale)["items"][0]["product"]["name"], c.line) << c.what;
            EXPECT_EQ((*sale)["items"][0]["quantity"], qint64(c.tickets)) << c.what;
        }
    }
}

TEST_F(TicketBookTest, OneMillisecondTwoCountersTwoSales)
{
    const core::TicketType adult = type("adult", core::TicketKind::Entry, 20000);
    const std::vector<core::Ticket> a =
            made->sell(request(adult, 1), clock.nowMs(), core::ShopCurrency::kip);
    const std::vector<core::Ticket> b =
            made->sell(request(adult, 1), clock.nowMs(), core::ShopCurrency::kip);
    EXPECT_NE(a[0].batch, b[0].batch);
    EXPECT_TRUE(shop->orders().orderDoc(u"TKT-"_s + a[0].batch));
    EXPECT_TRUE(shop->orders().orderDoc(u"TKT-"_s + b[0].batch));
}

TEST_F(TicketBookTest, AFailingSaleLeavesNoTickets)
{
    exec("CREATE TRIGGER ticket_sale_fails BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(made->sell(request(type("adult", core::TicketKind::Entry, 20000), 3),
            clock.nowMs(), core::ShopCurrency::kip));
    EXPECT_TRUE(shop->documents().docs(u"tickets"_s).empty());
}

TEST_F(TicketBookTest, AParkingExitStoresTheTicketWithItsFeeOrNeither)
{
    const core::TicketType moto = type("moto", core::TicketKind::Parking, 0);
    const core::Ticket parked =
            made->sell(request(moto, 1, u"ກທ 1234"_s), clock.nowMs(), core::ShopCurrency::kip)[0];
    clock.advance(90 * 60 * 1000);
    const qint64 now = clock.nowMs();
    data::TicketExit exit{parked, parked.used(now, u"Noy"_s, 3000), false, 3000, now, u"Cash"_s,
            u"Noy"_s, u"sh1"_s};

    exec("CREATE TRIGGER prk_fails BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(made->settleExit(exit, core::ShopCurrency::kip));
    EXPECT_EQ(shop->documents().doc(u"tickets"_s, parked.code).value_or(base::Json())["status"],
            parked.status.toStdString())
            << "a refused sale leaves the ticket as it was";
    exec("DROP TRIGGER prk_fails");

    made->settleExit(exit, core::ShopCurrency::kip);
    EXPECT_EQ(shop->documents().doc(u"tickets"_s, parked.code).value_or(base::Json())["status"], "used");
    std::optional<base::Json> sale = shop->orders().orderDoc(u"PRK-"_s + parked.code);
    ASSERT_TRUE(sale);
    const std::string lines = (*sale)["items"].dump();
    EXPECT_NE(lines.find("ຄ່າຈອດ ລົດຈັກ ກທ 1234 (1 ຊມ 30 ນາທີ)"), std::string::npos) << lines;
    EXPECT_EQ((*sale)["tickets"], base::Json::array({parked.code.toStdString()}));
}

TEST_F(TicketBookTest, VoidsAndKeepsTheConfiguration)
{
    const std::vector<core::Ticket> sold =
            made->sell(request(type("adult", core::TicketKind::Entry, 20000), 1), clock.nowMs(),
                    core::ShopCurrency::kip);
    clock.advance(60000);
    made->voidTicket(sold[0].code, u"Keo"_s, clock.nowMs());
    const base::Json doc = shop->documents().doc(u"tickets"_s, sold[0].code).value_or(base::Json());
    EXPECT_EQ(doc["status"], "void");
    EXPECT_EQ(doc["voidBy"], "Keo");
    EXPECT_EQ(doc["voidMs"], clock.nowMs());
    EXPECT_EQ(doc["price"], 20000) << "merged, not replaced";

    shop->documents().saveShopConfig(base::Json{{"shopName", "ຕະຫຼາດ"}});
    made->saveTypes({type("adult", core::TicketKind::Entry, 20000), type("moto", core::TicketKind::Parking, 2000)});
    made->saveEvent(u"  ຄອນເສີດ  "_s);
    const base::Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["shopName"], "ຕະຫຼາດ");
    EXPECT_EQ(config["ticketEvent"], "ຄອນເສີດ");
    const std::vector<core::TicketType> types = core::ticketTypesFromConfig(config);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].id, u"moto");
}

} // namespace
