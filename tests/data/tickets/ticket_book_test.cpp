// Selling a batch of tickets with its sale in one transaction, voiding, and the ticket types
// and event name in the shop configuration, on a real store.

#include "data/tickets/ticket_book.h"

#include "core/money/shop_currency.h"
#include "core/tickets/ticket_list.h"
#include "data/repo_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// The book is held in an optional because it needs the shop, which is there only once the base
// class's SetUp has run.
class TicketBookTest : public repotest::RepoTest
{
protected:
    // The name depends on the kind alone, and the expected sale line names below are built from
    // it.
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
    // Ten tickets at 20000 make one sale with a single line of quantity 10 and a final amount of
    // 200000, not ten sales or ten lines.
    const std::vector<core::Ticket> sold =
            made->sell(request(type("adult", core::TicketKind::Entry, 20000), 10), clock.nowMs(),
                    core::ShopCurrency::kip);
    ASSERT_EQ(sold.size(), 10u);
    std::set<QString> codes;
    // Codes are collected in the order sold, since the sale must list them in that same order; the
    // set beside it only shows that none repeats.
    base::Json inOrder = base::Json::array();
    for (const core::Ticket &t : sold) {
        codes.insert(t.code);
        inOrder.push_back(t.code.toStdString());
        EXPECT_EQ(t.batch, sold[0].batch);
        EXPECT_EQ(t.issuedMs, clock.nowMs());
        EXPECT_EQ(t.status, u"valid");
        // The stored document is parsed and compared with the returned ticket, so a field that is
        // set in memory but not saved, or the reverse, is caught.
        EXPECT_EQ(core::Ticket::fromJson(
                          shop->documents().doc(u"tickets"_s, t.code).value_or(base::Json())),
                t);
    }
    EXPECT_EQ(codes.size(), 10u);
    // The batch starts with "B" and the sale time in base 36, where 35 is written Z and 36 is
    // written 10. Only the start is compared because more follows, which keeps batches of the same
    // millisecond apart.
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
        // A null pointer means that no sale may exist at all, which differs from a sale with an
        // empty name.
        const char *line; // the sale's line name, or none booked
    };
    const core::TimeRate hourly{5000, 5000, 60, 0, 10, 30000, 500};
    // Parking gives one ticket whatever count is asked for, while entry counts are held between 1
    // and 50: 0 becomes 1 and 51 becomes 50. Timed parking starts as parked with price 0, because
    // its fee is settled at the exit. The plate " ab 12 " is trimmed and put in capitals, then
    // added to the line name in brackets.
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
        // Moves time on so that each case sells at a moment of its own.
        clock.advance(1000);
        const std::vector<core::Ticket> sold =
                made->sell(request(c.type, c.count, QString::fromUtf8(c.plate)), clock.nowMs(),
                        core::ShopCurrency::kip);
        // This has to stop the test on a mismatch, because the lines below read sold[0] and would
        // go out of range on an empty result.
        ASSERT_EQ(sold.size(), c.tickets) << c.what;
        EXPECT_EQ(sold[0].status, QString::fromLatin1(c.status)) << c.what;
        EXPECT_EQ(sold[0].price, c.price) << c.what;
        EXPECT_EQ(sold[0].plate, QString::fromUtf8(c.storedPlate)) << c.what;
        const std::optional<base::Json> sale = shop->orders().orderDoc(u"TKT-"_s + sold[0].batch);
        // Checked in both directions: a priced ticket must have its sale, and a free or timed one
        // must not book an empty sale.
        ASSERT_EQ(sale.has_value(), c.line != nullptr) << c.what;
        if (sale) {
            EXPECT_EQ((*sale)["items"][0]["product"]["name"], c.line) << c.what;
            // The quantity booked is the number of tickets issued, not the number asked for: flat
            // parking asked for 4 books 1.
            EXPECT_EQ((*sale)["items"][0]["quantity"], qint64(c.tickets)) << c.what;
        }
    }
}

TEST_F(TicketBookTest, OneMillisecondTwoCountersTwoSales)
{
    const core::TicketType adult = type("adult", core::TicketKind::Entry, 20000);
    // The clock stands still between the two sales, so only the part of the batch after the time
    // can differ. As the sale's id is built from the batch, equal batches would make both sales
    // claim one order id.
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
    // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction open.
    // Tickets written before the order would therefore stay unless the whole transaction is rolled
    // back.
    exec("CREATE TRIGGER ticket_sale_fails BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(made->sell(request(type("adult", core::TicketKind::Entry, 20000), 3),
            clock.nowMs(), core::ShopCurrency::kip));
    EXPECT_TRUE(shop->documents().docs(u"tickets"_s).empty());
}

// A car leaves through a gate that could not ask the server: the ticket and its fee's sale
// together. A second gate settling it from the copy it showed before the first exit reached
// it is refused from the stored ticket, and books nothing.
TEST_F(TicketBookTest, AParkedCarLeavesOnceAndPaysItsFeeOnce)
{
    const core::TimeRate hourly{5000, 5000, 60, 0, 0, 30000, 500};
    const core::Ticket parked =
            made->sell(request(type("car", core::TicketKind::Parking, 0, hourly), 1), clock.nowMs(),
                    core::ShopCurrency::kip)
                    .front();
    // One hour passes, but the fee of 5000 is given by the test and not worked out from the rate;
    // settling an exit books the fee it is handed.
    clock.advance(3600000);
    data::TicketBook::Exit exit;
    // This builds a settled copy and leaves parked unchanged, so the second gate can start from
    // the same outdated ticket further down.
    exit.settled = parked.used(clock.nowMs(), u"A · Noy"_s, 5000);
    exit.offline = true;
    exit.fee = 5000;
    exit.lineName = u"ຄ່າຈອດ ລົດຈັກ"_s;
    exit.by = u"Noy"_s;
    exit.shiftId = u"sh1"_s;
    ASSERT_TRUE(made->settleExit(exit, core::ShopCurrency::kip));
    // The sale's id comes from the ticket code and not from the time, so one ticket has one
    // possible fee sale.
    const auto sale = shop->orders().orderDoc(u"PRK-"_s + parked.code);
    ASSERT_TRUE(sale);
    EXPECT_EQ((*sale)["finalAmount"], 5000.0);
    EXPECT_EQ((*sale)["shiftId"], "sh1");
    EXPECT_EQ(made->stored(parked.code)->status, u"used"_s);
    EXPECT_EQ(shop->documents().doc(u"tickets"_s, parked.code).value()["offline"], true);

    // Joins the order count, the outbox count and the full content of docs into one string, so a
    // stray write to any of them shows. Without coalesce, an empty docs table would give NULL, and
    // joining NULL makes the whole string NULL.
    const auto snapshot = [&] {
        return scalar("SELECT (SELECT count(*) FROM orders) || '|' || (SELECT count(*) FROM outbox) || '|'"
                      " || (SELECT coalesce(group_concat(id || '=' || json), '') FROM docs)");
    };
    const QString before = snapshot();
    // Only the settled ticket is replaced, with a later time and another gate; the fee and the
    // other fields stay, so a second sale would be possible if the stored status were not checked.
    exit.settled = parked.used(clock.nowMs() + 60000, u"B · Keo"_s, 5000);
    EXPECT_FALSE(made->settleExit(exit, core::ShopCurrency::kip));
    EXPECT_EQ(snapshot(), before) << "nothing written";
    EXPECT_EQ(made->stored(parked.code)->usedBy, u"A · Noy"_s);
}

TEST_F(TicketBookTest, VoidsAndKeepsTheConfiguration)
{
    const std::vector<core::Ticket> sold =
            made->sell(request(type("adult", core::TicketKind::Entry, 20000), 1), clock.nowMs(),
                    core::ShopCurrency::kip);
    // With a minute between sale and voiding, voidMs cannot pass by being a copy of the issue
    // time.
    clock.advance(60000);
    made->voidTicket(sold[0].code, u"Keo"_s, clock.nowMs());
    const base::Json doc = shop->documents().doc(u"tickets"_s, sold[0].code).value_or(base::Json());
    EXPECT_EQ(doc["status"], "void");
    EXPECT_EQ(doc["voidBy"], "Keo");
    EXPECT_EQ(doc["voidMs"], clock.nowMs());
    EXPECT_EQ(doc["price"], 20000) << "merged, not replaced";

    // The shop name is saved first, so its survival shows that saving the types and the event
    // merges into the configuration.
    shop->documents().saveShopConfig(base::Json{{"shopName", "ຕະຫຼາດ"}});
    made->saveTypes({type("adult", core::TicketKind::Entry, 20000), type("moto", core::TicketKind::Parking, 2000)});
    // The spaces around the name are there to be trimmed, as the stored value below shows.
    made->saveEvent(u"  ຄອນເສີດ  "_s);
    const base::Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["shopName"], "ຕະຫຼາດ");
    EXPECT_EQ(config["ticketEvent"], "ຄອນເສີດ");
    const std::vector<core::TicketType> types = core::ticketTypesFromConfig(config);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].id, u"moto");
}

} // namespace

// The gate's day and its search read through the store's indexes what the whole season read
// and filtered shows: the same figures, the same rows, the same search hits in the same
// order, at the edges of a Vientiane day, for fractions of milliseconds, parking tickets of
// long ago, unknown and missing fields, damaged documents, Lao plates and ties.
TEST_F(TicketBookTest, DayAndSearchShowWhatTheWholeSeasonShows)
{
    // The day includes its start and excludes its end: a ticket issued at startMs is today's, one
    // at endMs is tomorrow's.
    const core::TicketDay day(clock.nowMs()); // 2025-01-01 in Vientiane
    const qint64 start = day.startMs;
    const qint64 end = day.endMs;
    // The LL suffix is needed: 40 * 86400000 is 3456000000, which is more than a 32-bit int can
    // hold.
    const qint64 longAgo = start - 40LL * 86400000;
    // Each document is stored under the same code that it carries, and gets a type id unless the
    // caller gave one.
    auto put = [&](base::Json doc) {
        const QString code = core::newTicketCode(random);
        doc["code"] = code.toStdString();
        if (!doc.contains("typeId"))
            doc["typeId"] = "adult";
        shop->documents().setDoc(u"tickets"_s, code, doc);
        return code;
    };
    using J = base::Json;
    put({{"issuedMs", start - 1}, {"status", "valid"}, {"price", 100}}); // yesterday's last
    put({{"issuedMs", start}, {"status", "valid"}, {"price", 200}}); // today's first
    put({{"issuedMs", end - 1}, {"status", "valid"}, {"price", 300}});
    put({{"issuedMs", end}, {"status", "valid"}, {"price", 400}}); // tomorrow's first
    // Dropping the fraction turns start - 0.5 into start - 1, which is yesterday, and end - 0.5
    // into end - 1, which is still today. An index comparing the raw fractions must land on the
    // same side.
    put({{"issuedMs", double(start) - 0.5}, {"status", "valid"}}); // cut to yesterday
    put({{"issuedMs", double(end) - 0.5}, {"status", "valid"}, {"price", 50}}); // cut to today
    // Issued 40 days ago but used today, so selecting the day by issue time alone would miss both
    // the use and its fee. The next ticket was used one millisecond too early to count.
    put({{"issuedMs", longAgo}, {"status", "used"}, {"usedMs", start + 5}, {"fee", 7}});
    put({{"issuedMs", longAgo}, {"status", "used"}, {"usedMs", start - 1}});
    put({{"issuedMs", longAgo}, {"status", "valid"}}); // an old entry ticket never used
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", "parked"}, {"plate", "ກຂ 1234"}});
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", "valid"}, {"plate", "AB-12 34"}});
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"plate", "ກຂ 9999"}}); // no status: open
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", "gone"}}); // unknown: open
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", 3}});
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", "used"}, {"usedMs", longAgo + 9}});
    put({{"issuedMs", longAgo}, {"kind", "parking"}, {"status", "void"}});
    put({{"issuedMs", start + 9}, {"kind", "parking"}, {"status", "void"}, {"price", 999}});
    put({{"issuedMs", "soon"}, {"kind", "parking"}, {"status", "parked"}}); // damaged
    put({{"kind", "parking"}, {"status", "parked"}, {"plate", "ກຂ 1"}}); // no issue time
    put({{"issuedMs", longAgo}, {"kind", 1}, {"status", "parked"}}); // an entry ticket
    put({{"issuedMs", start + 60}, {"status", "valid"}, {"plate", "ກຂ 77"}}); // a tie with
    put({{"issuedMs", start + 60}, {"status", "valid"}, {"plate", "ກ ຂ77"}}); // this one
    put({{"issuedMs", start + 60}, {"status", "valid"}, {"plate", 1234}}); // a number plate
    // Written without put, so its id and its code field disagree, unlike those of the tickets
    // above.
    shop->documents().setDoc(u"tickets"_s, u"notacode"_s, J{{"issuedMs", start}, {"code", "x"}});
    // Five tickets share one plate, so a search for it can find more than the smaller limit of 3
    // lets through.
    for (int i = 0; i < 5; ++i)
        put({{"issuedMs", start + 100 + i}, {"kind", "parking"}, {"status", "parked"},
                {"plate", "ກຂ 12"}});

    // This is the reference: read all documents, keep those that parse, and filter in memory. The
    // indexed reads must agree with it.
    std::vector<core::Ticket> whole;
    for (const base::Json &doc : shop->documents().docs(u"tickets"_s))
        if (std::optional<core::Ticket> t = core::Ticket::fromJson(doc))
            whole.push_back(*t);
    const std::vector<core::Ticket> ofDay = made->ofDay(day);
    // The day's read must be smaller than the season, or equal figures would prove nothing about
    // the selection.
    EXPECT_LT(ofDay.size(), whole.size());
    EXPECT_EQ(core::TicketStats::of(ofDay, clock.nowMs()), core::TicketStats::of(whole, clock.nowMs()));
    // Codes are sorted because only the set of rows is compared here; the order of hits is checked
    // in the search below.
    auto codes = [](const core::TicketList &list) {
        QStringList out;
        for (const core::Ticket *t : list.rows)
            out << t->code;
        out.sort();
        return out;
    };
    for (const core::TicketFilter filter : {core::TicketFilter::Inside, core::TicketFilter::Today}) {
        // The rows are pointers to tickets, not copies, so both vectors must outlive the lists and
        // stay unchanged while these are in use.
        const core::TicketList fromDay = core::ticketList(core::ticketPointers(ofDay), {}, filter, clock.nowMs());
        const core::TicketList fromWhole = core::ticketList(core::ticketPointers(whole), {}, filter, clock.nowMs());
        EXPECT_EQ(codes(fromDay), codes(fromWhole));
        EXPECT_EQ(fromDay.inside, fromWhole.inside);
        EXPECT_EQ(fromDay.today, fromWhole.today);
        // At least three rows are required, so that two empty lists cannot pass as equal.
        EXPECT_GE(fromWhole.rows.size(), 3u);
    }

    for (const char *typed : {"ກຂ12", "ກຂ 1", "ab-1", "1234", "ຂ77", "9", "zzz"}) {
        SCOPED_TRACE(typed);
        const QString query = QString::fromUtf8(typed);
        const core::TicketList fromWhole = core::ticketList(
                core::ticketPointers(whole), query, core::TicketFilter::Today, clock.nowMs());
        // The expected hits are the first rows of the whole season's list up to the limit, so the
        // search must sort before it cuts. Comparing vectors checks the order too, including that
        // of tickets issued in the same millisecond.
        for (const size_t limit : {size_t(3), size_t(core::TicketList::kSearchLimit)}) {
            std::vector<QString> expected;
            for (const core::Ticket *t : fromWhole.rows)
                if (expected.size() < limit)
                    expected.push_back(t->code);
            std::vector<QString> found;
            // The search takes text that is already normalized, while ticketList above is given
            // the query as typed.
            for (const core::Ticket &t : made->search(core::normalizeTicketCode(query), int(limit)))
                found.push_back(t.code);
            EXPECT_EQ(found, expected);
        }
    }
    // An empty query finds nothing; it does not mean every ticket, even with room for 100.
    EXPECT_TRUE(made->search({}, 100).empty());
}
