/*
 * Pins down how shop records are read from JSON and written back: shifts, expenses, members,
 * rewards, branches, device units and users. Some types have two readers, one for plain maps and
 * one for documents, and these differ in what they refuse, so a value accepted by one may throw in
 * the other. Much of the output is compared as exact text, which makes key order and the form of
 * numbers part of the contract. Readers that may lack a time are given a clock, so the fallback is
 * a known value.
 */
#include "base/clock.h"
#include "core/shop/branch.h"
#include "core/catalogue/device_unit.h"
#include "core/sale/expense.h"
#include "core/membership/member.h"
#include "core/membership/reward.h"
#include "core/shift/shift.h"
#include "core/money/shop_currency.h"
#include "core/staff/shop_user.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock recordsReadClock;

} // namespace

using namespace core;
using base::Json;

namespace {

// 2025-03-01T14:05:09.123 in Vientiane.
constexpr qint64 openMs = 1740812709123;

} // namespace

TEST(Shift, ReadsTimesInEveryStoredForm)
{
    // This time is well away from openMs, so a result equal to it can only have come from the
    // fallback.
    base::ManualClock clock(1700000000000);
    struct Case
    {
        const char *name;
        Json openTime;
        qint64 expectedMs;
    };
    // The real number loses its .9 and is not rounded up to the next millisecond. The ISO text
    // carries no offset, so it reaches openMs only if it is taken as Vientiane time, seven hours
    // ahead of UTC. Text that is no time falls back to the clock without an error.
    const Case cases[] = {
            {"Timestamp", Json::parse(R"({"__ts":1740812709123})"), openMs},
            {"EpochInteger", Json(openMs), openMs},
            {"EpochReal", Json(1740812709123.9), openMs},
            {"IsoText", Json("2025-03-01T14:05:09.123"), openMs},
            {"Unreadable", Json("soon"), 1700000000000},
            {"Missing", Json(), 1700000000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json m = Json::object();
        // The Missing row has to test an absent key, so its null is never put into the map.
        if (!c.openTime.is_null())
            m["openTime"] = c.openTime;
        const Shift s = Shift::fromJson(m, ShopCurrency::kip, clock);
        EXPECT_EQ(s.openTime.toMs(), c.expectedMs);
        EXPECT_FALSE(s.closeTime);
        EXPECT_FALSE(s.isOpen);
    }
    // A document takes only stored timestamps.
    const Json doc =
            Json::parse(R"({"openTime":1740812709123,"closeTime":{"__ts":1740812709999}})");
    // The bare integer that fromJson accepts above is passed over here, and the clock's time is
    // used. An absent isOpen also differs: true from a document, false from a map. The id is the
    // last segment of the path.
    const Shift fromDoc = Shift::fromFirestore("shops/s/shifts/sh1", doc, ShopCurrency::kip, clock);
    EXPECT_EQ(fromDoc.id, QStringLiteral("sh1"));
    EXPECT_EQ(fromDoc.openTime.toMs(), 1700000000000);
    EXPECT_EQ(fromDoc.closeTime->toMs(), 1740812709999);
    EXPECT_TRUE(fromDoc.isOpen);
}

TEST(Shift, ForeignCashRulesDifferByReader)
{
    const Json m =
            Json::parse(R"({"foreignCash":{"THB":500,"USD":"20","CNY":null},"isOpen":true})");
    const Shift doc = Shift::fromFirestore("sh1", m, ShopCurrency::kip, recordsReadClock);
    // The document reader drops the text "20" and the null and keeps the one real number.
    EXPECT_EQ(doc.foreignCash.keys(), QStringList{"THB"});
    // The text amount is what throws, since the next case shows this reader accepting a null.
    EXPECT_THROW(Shift::fromJson(m, ShopCurrency::kip, recordsReadClock), base::DecodeError);

    const Shift json = Shift::fromJson(
            Json::parse(R"({"id":"sh2","foreignCash":{"THB":500,"CNY":null},"isOpen":"yes"})"),
            ShopCurrency::kip, recordsReadClock);
    EXPECT_EQ(json.id, QStringLiteral("sh2"));
    EXPECT_EQ(json.foreignCash.keys(), (QStringList{"THB", "CNY"}));
    // The default of -1 kip would appear if CNY were missing. Getting zero CNY proves that the
    // null was kept as an amount in its own currency.
    EXPECT_EQ(json.foreignCash.value("CNY", testmoney::kip(-1)), testmoney::money(0, "CNY"));
    // A flag that is not a boolean reads as false from a map, while the same kind of mistake in a
    // document throws further down.
    EXPECT_FALSE(json.isOpen);
    // A list where an object belongs gives no foreign cash from a document, but is an error from a
    // map.
    EXPECT_TRUE(Shift::fromFirestore("x", Json::parse(R"({"foreignCash":[1]})"), ShopCurrency::kip, recordsReadClock)
                        .foreignCash.isEmpty());
    EXPECT_THROW(Shift::fromJson(Json::parse(R"({"foreignCash":[1]})"), ShopCurrency::kip, recordsReadClock),
            base::DecodeError);
    EXPECT_THROW(Shift::fromFirestore("x", Json::parse(R"({"isOpen":"true"})"), ShopCurrency::kip, recordsReadClock),
            base::DecodeError);
    EXPECT_THROW(Shift::fromFirestore("x", Json(), ShopCurrency::kip, recordsReadClock), base::DecodeError);
}

TEST(Shift, WritesTimestampsAndOptionalKeys)
{
    Shift s;
    s.id = "sh1";
    s.openTime = DateTime::fromMs(openMs);
    s.startCash = testmoney::kip(100000);
    s.isOpen = true;
    s.openedBy = "Noy";
    // An unset closing time and branch are written as null, whereas the deposit and the two extra
    // foreign maps are left out until they hold something. The id is not written at all, so a
    // reader must get it from elsewhere, as the document path does below.
    EXPECT_EQ(base::dumpJson(s.toJson()),
            QByteArray(
                    R"({"openTime":{"__ts":1740812709123},"closeTime":null,"startCash":100000.0,)"
                    R"("endCash":0.0,"expectedCash":0.0,"totalSales":0.0,"totalExpenses":0.0,"cashSales":0.0,)"
                    R"("cashExpenses":0.0,"cashDifference":0.0,"foreignCash":{},"isOpen":true,)"
                    R"("branchId":null,"openedBy":"Noy","closedBy":""})"));
    s.closeTime = DateTime::fromMs(openMs + 1000);
    s.depositCash = testmoney::kip(5000);
    s.startForeign.insert("THB", testmoney::baht(100));
    s.countedForeign.insert("USD", testmoney::money(90.5, "USD"));
    s.branchId = "b1";
    const Json out = s.toJson();
    EXPECT_EQ(out["depositCash"].dump(), "5000.0");
    EXPECT_EQ(out["startForeign"].dump(), R"({"THB":100.0})");
    EXPECT_EQ(out["countedForeign"].dump(), R"({"USD":90.5})");
    // Comparing the text after a second write catches a field that is written but not read back,
    // without naming the fields one by one.
    const Shift back = Shift::fromFirestore("sh1", out, ShopCurrency::kip, recordsReadClock);
    EXPECT_EQ(base::dumpJson(back.toJson()), base::dumpJson(out));
}

// Stored shift maps read and written back: whole amounts come back as the same numbers; a
// fraction an older device stored is rounded once, to the unit of its currency, as it is read
// (half away from zero), and stays that number from then on. Drawer amounts are in the shop's
// base currency, foreign ones in their own.
TEST(Shift, StoredMapsRoundTripInWholeUnitsOfTheirCurrency)
{
    struct Case
    {
        const char *name;
        const char *shopCurrency;
        const char *stored;
        const char *written; // the amounts of the map written back, in stored order
    };
    // LAK and THB are kept in whole units, USD and CNY in hundredths. So 99999.5 kip becomes
    // 100000 and -2.5 becomes -3, while 12.345 USD becomes 12.35 and -0.005 CNY becomes -0.01. A
    // deposit of 0.4 kip rounds to zero, and its key is then missing from the written map. In the
    // baht shop 1000.5 becomes 1001, and the foreign 50000.5 kip becomes 50001.
    const Case cases[] = {
            {"WholeKip", "LAK",
                    R"({"startCash":500000,"endCash":1739000.0,"expectedCash":1740000,"totalSales":2500000,)"
                    R"("totalExpenses":30000,"cashSales":1270000,"cashExpenses":30000,"cashDifference":-1000,)"
                    R"("depositCash":20000,"foreignCash":{"THB":300,"USD":20.5},"startForeign":{"THB":100},)"
                    R"("countedForeign":{"THB":400}})",
                    R"({"startCash":500000.0,"endCash":1739000.0,"expectedCash":1740000.0,"totalSales":2500000.0,)"
                    R"("totalExpenses":30000.0,"cashSales":1270000.0,"cashExpenses":30000.0,"cashDifference":-1000.0,)"
                    R"("depositCash":20000.0,"foreignCash":{"THB":300.0,"USD":20.5},"startForeign":{"THB":100.0},)"
                    R"("countedForeign":{"THB":400.0}})"},
            {"LegacyFractions", "LAK",
                    R"({"startCash":100000.4,"endCash":99999.5,"expectedCash":100000.5,"totalSales":9005.4,)"
                    R"("totalExpenses":0.49,"cashSales":-2.5,"cashExpenses":0.5,"cashDifference":-1.0000001,)"
                    R"("depositCash":0.4,"foreignCash":{"THB":90.5,"USD":12.345,"CNY":-0.005},)"
                    R"("startForeign":{"USD":1.004},"countedForeign":{"THB":89.49}})",
                    R"({"startCash":100000.0,"endCash":100000.0,"expectedCash":100001.0,"totalSales":9005.0,)"
                    R"("totalExpenses":0.0,"cashSales":-3.0,"cashExpenses":1.0,"cashDifference":-1.0,)"
                    R"("foreignCash":{"THB":91.0,"USD":12.35,"CNY":-0.01},)"
                    R"("startForeign":{"USD":1.0},"countedForeign":{"THB":89.0}})"},
            {"BahtShop", "THB",
                    R"({"startCash":1000.5,"endCash":2000,"expectedCash":2000,"totalSales":3000.25,)"
                    R"("totalExpenses":0,"cashSales":999.5,"cashExpenses":0,"cashDifference":0,)"
                    R"("foreignCash":{"LAK":50000.5}})",
                    R"({"startCash":1001.0,"endCash":2000.0,"expectedCash":2000.0,"totalSales":3000.0,)"
                    R"("totalExpenses":0.0,"cashSales":1000.0,"cashExpenses":0.0,"cashDifference":0.0,)"
                    R"("foreignCash":{"LAK":50001.0}})"},
    };
    // Picks out the amounts in a fixed order and leaves aside times, flags and names, which the
    // rows do not state. A key that was not written stays absent, so the vanished deposit still
    // shows in the comparison.
    const auto amountsOf = [](const Json &map) {
        Json out = Json::object();
        for (const char *key : {"startCash", "endCash", "expectedCash", "totalSales", "totalExpenses",
                     "cashSales", "cashExpenses", "cashDifference", "depositCash", "foreignCash",
                     "startForeign", "countedForeign"})
            if (map.contains(key))
                out[key] = map[key];
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString currency = QString::fromLatin1(c.shopCurrency);
        const Json stored = Json::parse(c.stored);
        // Amounts must come out alike from both readers, although they disagree on malformed
        // input.
        const Shift fromMap = Shift::fromJson(stored, currency, recordsReadClock);
        const Shift fromDoc = Shift::fromFirestore("sh1", stored, currency, recordsReadClock);
        // The stored map does not name the drawer's currency; it comes from the argument, so
        // passing the wrong one would change both the label and the rounding.
        EXPECT_EQ(fromMap.startCash.currency(), currency);
        const Json written = fromMap.toJson();
        EXPECT_EQ(amountsOf(written).dump(), std::string(c.written));
        EXPECT_EQ(amountsOf(fromDoc.toJson()).dump(), std::string(c.written));
        // Read again, the written map gives itself back.
        EXPECT_EQ(base::dumpJson(Shift::fromJson(written, currency, recordsReadClock).toJson()),
                base::dumpJson(written));
    }
}

TEST(Expense, CurrencyAndDateRules)
{
    base::ManualClock clock(1700000000000);
    Expense e;
    e.id = "e1";
    e.title = "ນ້ຳກ້ອນ";
    e.amount = testmoney::kip(20000);
    e.date = DateTime::fromMs(openMs);
    // A kip expense is written without a currency key, and reading such a map gives LAK again.
    const Json lak = e.toJson();
    EXPECT_EQ(base::dumpJson(lak),
            QByteArray(
                    R"({"id":"e1","title":"ນ້ຳກ້ອນ","amount":20000.0,"date":"2025-03-01T14:05:09.123",)"
                    R"("dateMs":1740812709123,"branchId":null,"category":"other","note":"",)"
                    R"("paymentMethod":"cash","recordedBy":"","receipt":""})"));
    EXPECT_EQ(Expense::fromJson(lak, ShopCurrency::kip, recordsReadClock).ccy, QStringLiteral("LAK"));

    e.ccy = "THB";
    // 10000 satang are 100 baht. The native amount has to survive the trip along with the currency
    // code.
    e.amountNative = BahtAmount::ofSatang(10000);
    const Expense thb = Expense::fromJson(e.toJson(), ShopCurrency::kip, recordsReadClock);
    EXPECT_EQ(thb.ccy, QStringLiteral("THB"));
    EXPECT_EQ(thb.amountNative, BahtAmount::ofSatang(10000));

    // A date of the wrong type does no harm while dateMs is readable, and dateMs then decides.
    EXPECT_EQ(Expense::fromJson(Json::parse(R"({"date":5,"dateMs":1740812709123})"), ShopCurrency::kip, clock)
                      .date.toMs(),
            openMs);
    EXPECT_EQ(Expense::fromJson(Json::object(), ShopCurrency::kip, clock).date.toMs(), 1700000000000);
    // Unreadable date text with no dateMs beside it throws, unlike a shift's opening time, which
    // falls back to the clock. Only a wholly absent date gets the clock's time.
    EXPECT_THROW(Expense::fromJson(Json::parse(R"({"date":"last week"})"), ShopCurrency::kip, recordsReadClock), base::DecodeError);
    EXPECT_THROW(Expense::fromJson(Json::parse(R"({"title":5})"), ShopCurrency::kip, recordsReadClock), base::DecodeError);
}

TEST(Member, ReadersAndHistory)
{
    // Numbers are accepted for the id and phone in a map and turned into text. The document reader
    // at the end of this test refuses a numeric phone.
    Member m = Member::fromJson(
            Json::parse(R"({"id":7,"name":"ສົມ","phone":2055555555})"), ShopCurrency::kip);
    EXPECT_EQ(m.id, QStringLiteral("7"));
    EXPECT_EQ(m.phone, QStringLiteral("2055555555"));
    EXPECT_EQ(m.points, 0);
    EXPECT_EQ(m.freeSpins, 0);
    EXPECT_TRUE(m.rewardHistory.isEmpty());
    m.rewardHistory << "01/03 14:05: ກາເຟຟຣີ";
    m.points = 12;
    EXPECT_EQ(base::dumpJson(m.toJson()),
            QByteArray(
                    R"({"id":"7","name":"ສົມ","phone":"2055555555","points":12,"freeSpins":0,)"
                    R"("balance":0.0,"isWholesale":false,"rewardHistory":["01/03 14:05: ກາເຟຟຣີ"]})"));

    // Points must be stored as an integer; 12.0 is refused although its value is whole.
    EXPECT_THROW(Member::fromJson(Json::parse(R"({"points":12.0})"), ShopCurrency::kip),
            base::DecodeError);
    EXPECT_THROW(Member::fromJson(Json::parse(R"({"rewardHistory":"x"})"), ShopCurrency::kip),
            base::DecodeError);
    EXPECT_FALSE(Member::fromJson(Json::parse(R"({"isWholesale":"true"})"), ShopCurrency::kip)
                         .isWholesale);
    // The id in the path wins over the one stored inside the document.
    const Member doc = Member::fromFirestore(
            "shops/s/members/m1", Json::parse(R"({"id":"other","name":"A"})"), ShopCurrency::kip);
    EXPECT_EQ(doc.id, QStringLiteral("m1"));
    EXPECT_THROW(Member::fromFirestore("m1", Json::parse(R"({"phone":123})"), ShopCurrency::kip),
            base::DecodeError);
}

TEST(Reward, ColourRoundTripsAndWeightDefaults)
{
    // 4294901760 is 0xFFFF0000, opaque red. It is too large for a signed 32-bit integer, so it has
    // to be written back as an unsigned number or it would turn negative.
    const Json m = Json::parse(R"({"id":"r1","name":"ກາເຟ","color":4294901760})");
    const Reward r = Reward::fromJson(m);
    EXPECT_EQ(r.weight, 1);
    EXPECT_EQ(qAlpha(r.color), 255);
    EXPECT_EQ(qRed(r.color), 255);
    EXPECT_EQ(qGreen(r.color), 0);
    EXPECT_EQ(base::dumpJson(r.toJson()),
            QByteArray(R"({"id":"r1","name":"ກາເຟ","color":4294901760,"weight":1})"));
    // The id and colour have no default, unlike the weight, and a fractional colour is refused.
    EXPECT_THROW(Reward::fromJson(Json::parse(R"({"id":"r1","name":"x"})")), base::DecodeError);
    EXPECT_THROW(Reward::fromJson(Json::parse(R"({"name":"x","color":1})")), base::DecodeError);
    EXPECT_THROW(Reward::fromJson(Json::parse(R"({"id":"r","name":"x","color":1.5})")),
            base::DecodeError);
}

TEST(Branch, FromDocumentAndWrite)
{
    // A branch with no flag counts as active, but a flag stored as 1 throws and is not taken for
    // true.
    const Branch b = Branch::fromDoc("shops/s/branches/b1", Json::parse(R"({"name":"ສາຂາ 1"})"));
    EXPECT_TRUE(b.isActive);
    EXPECT_EQ(base::dumpJson(b.toJson()),
            QByteArray(R"({"id":"b1","name":"ສາຂາ 1","address":"","phone":"","isActive":true})"));
    EXPECT_THROW(Branch::fromDoc("b1", Json::parse(R"({"isActive":1})")), base::DecodeError);
}

TEST(DeviceUnit, DefaultsAndNulls)
{
    // The numeric IMEI becomes text, and 12.7 is cut to 12. The id inside the document does not
    // appear in the written map.
    const DeviceUnit u = DeviceUnit::fromDoc(
            "u1", Json::parse(R"({"id":"x","imei":356938035643809,"receivedMs":12.7})"));
    EXPECT_EQ(u.status, QStringLiteral("in_stock"));
    EXPECT_EQ(u.imei, QStringLiteral("356938035643809"));
    EXPECT_EQ(u.receivedMs, 12);
    EXPECT_FALSE(u.soldMs);
    const QByteArray out = base::dumpJson(u.toJson());
    EXPECT_EQ(out,
            QByteArray(
                    R"({"productId":"","productName":"","variantLabel":"","imei":"356938035643809",)"
                    R"("status":"in_stock","cost":0.0,"receivedMs":12,"soldMs":null,"orderId":"",)"
                    R"("memberId":"","customerName":"","note":"","warrantyMonths":0,"warrantyEndMs":null})"));
    // Reading its own output must give the same bytes, which also shows that the nulls for soldMs
    // and warrantyEndMs are accepted.
    EXPECT_EQ(base::dumpJson(DeviceUnit::fromJson(base::parseJson(out)).toJson()), out);
    EXPECT_THROW(DeviceUnit::fromJson(Json::parse(R"({"soldMs":"today"})")), base::DecodeError);
}

TEST(ShopUser, NeverWritesPasswordOrVendorFlag)
{
    ShopUser u;
    u.username = "owner@shop.la";
    u.name = "Noy";
    u.role = "Admin";
    u.shopId = "s1";
    // Set so that the text below can show it leaves no trace. The password key is still written,
    // with an empty value.
    u.superAdmin = true;
    EXPECT_EQ(base::dumpJson(u.toJson()),
            QByteArray(
                    R"({"username":"owner@shop.la","password":"","name":"Noy","role":"Admin","shopId":"s1",)"
                    R"("branchId":null})"));
    EXPECT_TRUE(u.password().isEmpty());
}
