// Delivery windows on Lao time (checked under the test zone and again with the device in UTC),
// their texts and the order warning; flash-sale checks, states and windows; coupon checks,
// summaries and use counts.

#include "core/money/shop_currency.h"
#include "core/storefront/coupon.h"
#include "core/storefront/flash_sale.h"
#include "core/storefront/storefront_eta.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace {

using base::Json;
using core::Coupon;
using core::CouponDraft;
using core::EtaAlert;
using core::EtaRange;
using core::FlashSale;

using testmoney::lak;

// An instant given on the Lao clock.
qint64 laoMs(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    // The fields are first taken as if they were UTC, then the Lao offset is subtracted: 14:00 in
    // Laos is 07:00 UTC. The device's zone plays no part.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc()).toMSecsSinceEpoch() - core::kLaoOffsetMs;
}

// Sets the process's zone for the scope and puts the previous one back.
class DeviceZone
{
public:
    // The old value has to be read before the body overwrites it.
    explicit DeviceZone(const char *zone) : _old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone, so a changed TZ needs tzset() to take
        // effect.
        tzset();
    }
    // Runs when the scope is left, also when a failed assert returns early, so the zone does not
    // leak into later tests.
    ~DeviceZone()
    {
        qputenv("TZ", _old);
        tzset();
    }

private:
    QByteArray _old;
};

// Kept apart from the test so that the same tables can run under two device zones.
void checkEtaWindows()
{
    struct Case
    {
        const char *name;
        qint64 nowMs;
        int minDays, maxDays, cutoff;
        EtaRange expected;
    };
    // A window counts whole Lao days and both bounds are Lao midnights. With a cutoff of 14, an
    // order at 13:59:59 on the 5th counts from the 5th and gives 6 to 8, while one at exactly
    // 14:00 counts from the 6th and gives 7 to 9. A cutoff of 0 means none. Ten past midnight on
    // the 6th in Laos is still the 5th in UTC, so a count on UTC dates would be a day early.
    const Case cases[] = {
            {"before the cutoff", laoMs(2026, 9, 5, 13, 59, 59), 1, 3, 14, {laoMs(2026, 9, 6), laoMs(2026, 9, 8)}},
            {"at the cutoff", laoMs(2026, 9, 5, 14), 1, 3, 14, {laoMs(2026, 9, 7), laoMs(2026, 9, 9)}},
            {"late evening, no cutoff", laoMs(2026, 9, 5, 23, 30), 1, 3, 0, {laoMs(2026, 9, 6), laoMs(2026, 9, 8)}},
            {"just past Lao midnight", laoMs(2026, 9, 6, 0, 10), 1, 3, 0, {laoMs(2026, 9, 7), laoMs(2026, 9, 9)}},
            {"over the new year", laoMs(2026, 12, 30, 9), 0, 3, 0, {laoMs(2026, 12, 30), laoMs(2027, 1, 2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::etaDates(c.nowMs, c.minDays, c.maxDays, c.cutoff), c.expected);
    }
    struct Text
    {
        const char *name;
        qint64 fromMs, toMs;
        const char *expected;
    };
    // Only two equal instants collapse to a single date; two times on one Lao day still read
    // "5–5". The month is written once if both ends share month and year. When the years differ
    // both months are named, even the same one, though the year itself is not shown.
    const Text texts[] = {
            {"one instant", laoMs(2026, 9, 25), laoMs(2026, 9, 25), "25 ກັນຍາ"},
            {"one month", laoMs(2026, 9, 23), laoMs(2026, 9, 25), "23–25 ກັນຍາ"},
            {"one Lao day twice", laoMs(2026, 10, 5, 0, 30), laoMs(2026, 10, 5, 23), "5–5 ຕຸລາ"},
            {"two months", laoMs(2026, 9, 30), laoMs(2026, 10, 2), "30 ກັນຍາ – 2 ຕຸລາ"},
            {"two years", laoMs(2026, 12, 30), laoMs(2027, 1, 2), "30 ທັນວາ – 2 ມັງກອນ"},
            {"one month of two years", laoMs(2026, 10, 5), laoMs(2027, 10, 6), "5 ຕຸລາ – 6 ຕຸລາ"},
    };
    for (const Text &t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(core::etaRangeText(t.fromMs, t.toMs), QString::fromUtf8(t.expected));
    }
}

TEST(StorefrontEta, CountsWindowsOnLaoTimeWhateverTheDeviceZone)
{
    checkEtaWindows();
    // The object needs a name: an unnamed one would be destroyed at the end of this statement and
    // the second run would be back in the first zone.
    DeviceZone utc("UTC");
    checkEtaWindows();
}

// The warning depends on the order's status, on a readable window and on where the given moment
// falls in it.
TEST(StorefrontEta, WarnsOnlyForOpenOrdersInsideOrPastTheirWindow)
{
    const qint64 from = laoMs(2026, 9, 6);
    const qint64 to = laoMs(2026, 9, 8);
    auto order = [&](const char *status) {
        // One bound is stored as a whole number and the other as a floating one, since both kinds
        // must be read.
        return Json{{"status", status}, {"eta", Json{{"fromMs", from}, {"toMs", double(to)}}}};
    };
    struct Case
    {
        const char *name;
        Json order;
        qint64 nowMs;
        std::optional<EtaAlert> expected;
    };
    // Both bounds are inclusive towards the stronger state: the first instant is already Soon, and
    // the instant of toMs is already Late. Since toMs is a midnight here, Late begins as the last
    // day begins. Orders that are shipped, completed, rejected or cancelled give no warning. A
    // window that is not an object, or one with a text bound, counts as none.
    const Case cases[] = {
            {"before", order("new"), from - 1, std::nullopt},
            {"at the start", order("confirmed"), from, EtaAlert::Soon},
            {"at the end", order("packed"), to, EtaAlert::Late},
            {"shipped", order("shipped"), to, std::nullopt},
            {"completed", order("completed"), to, std::nullopt},
            {"rejected", order("rejected"), to, std::nullopt},
            {"cancelled", order("cancelled"), to, std::nullopt},
            {"no window", Json{{"status", "new"}, {"eta", "soon"}}, to, std::nullopt},
            {"a text bound", Json{{"status", "new"}, {"eta", Json{{"fromMs", "1"}, {"toMs", to}}}}, to, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::etaAlert(c.order, c.nowMs), c.expected);
    }
}

TEST(StorefrontEta, ReadsSettingsAndTheEditorsEntries)
{
    // Equal bounds read as one number, different ones as a range.
    EXPECT_EQ(core::daysText(7, 7), QStringLiteral("7 ມື້"));
    EXPECT_EQ(core::daysText(2, 4), QStringLiteral("2–4 ມື້"));

    // The text "true" does not switch the window on, and the text "2" is not taken as a number, so
    // the defaults of 1 to 3 days without a cutoff apply.
    const core::ShopEta defaults = core::ShopEta::fromConfig(Json{{"etaOn", "true"}, {"etaMin", "2"}});
    EXPECT_FALSE(defaults.on);
    EXPECT_EQ(defaults.minDays, 1);
    EXPECT_EQ(defaults.maxDays, 3);
    EXPECT_EQ(defaults.cutoffHour, 0);
    // A fractional day count is cut, so 2.9 gives 2.
    const core::ShopEta stored = core::ShopEta::fromConfig(Json{{"etaOn", true}, {"etaMin", 2.9}, {"etaMax", 4}, {"etaCutoff", 13}});
    EXPECT_TRUE(stored.on);
    EXPECT_EQ(stored.minDays, 2);
    EXPECT_EQ(stored.cutoffHour, 13);
    // An hour the dropdown does not offer shows its "none" entry; the preview still applies it.
    EXPECT_EQ(core::etaOfferedCutoff(13), 0);
    EXPECT_EQ(core::etaOfferedCutoff(14), 14);
    EXPECT_EQ(core::etaCutoffLabel(0), QStringLiteral("ບໍ່ມີ (ນັບຈາກມື້ສັ່ງສະເໝີ)"));
    EXPECT_EQ(core::etaCutoffLabel(14), QStringLiteral("ສັ່ງກ່ອນ 14:00"));
    // At 13:30 the cutoff of 13 has passed, so the days count from the 6th and give 7 to 9.
    // Without the cutoff it would be 6 to 8.
    EXPECT_EQ(core::etaPreviewText(laoMs(2026, 9, 5, 13, 30), 1, 3, 13),
              QStringLiteral("ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ 7–9 ກັນຍາ"));

    // A listing without day values, or with both at 0, has no window of its own.
    EXPECT_FALSE(core::listingEtaOf(Json::object()));
    EXPECT_FALSE(core::listingEtaOf(Json{{"etaMin", 0}, {"etaMax", 0}}));
    EXPECT_EQ(core::listingEtaOf(Json{{"etaMin", 3}, {"etaMax", 5}}), core::EtaDays(3, 5));

    struct Custom
    {
        const char *min, *max;
        std::optional<core::EtaDays> expected;
    };
    // Each entry must lie between 1 and 90, both included, and an empty one gives nothing. Entries
    // in the wrong order are swapped and not refused, so 5 and 2 become 2 to 5.
    const Custom customs[] = {{"0", "5", std::nullopt}, {"5", "91", std::nullopt}, {"", "5", std::nullopt},
                              {"5", "2", core::EtaDays(2, 5)}, {"1", "90", core::EtaDays(1, 90)}};
    for (const Custom &c : customs) {
        SCOPED_TRACE(std::string(c.min) + "/" + c.max);
        EXPECT_EQ(core::customEtaDays(QString::fromUtf8(c.min), QString::fromUtf8(c.max)), c.expected);
    }
}

// The price is checked before the window, so a sale with both wrong reports the price.
TEST(FlashSale, ChecksPriceAndWindowInOrder)
{
    const qint64 start = laoMs(2026, 9, 1, 10);
    const QString priceMessage = QStringLiteral("ລາຄາ Flash ຕ້ອງຕ່ຳກວ່າລາຄາປົກກະຕິ (15,000 ກີບ)");
    struct Case
    {
        const char *name;
        std::optional<FlashSale> sale;
        std::optional<QString> expected;
    };
    // The "free" sale also ends before it starts, yet only the price message comes back. The price
    // must be above 0 and below the normal 15,000. The end must come after the start, and a length
    // of exactly 31 days still passes.
    const Case cases[] = {
            {"no sale", std::nullopt, std::nullopt},
            {"equal to the normal price", FlashSale{15000, start, start + 1}, priceMessage},
            {"free", FlashSale{0, start, start - 5}, priceMessage},
            {"ends at its start", FlashSale{9000, start, start}, QStringLiteral("ເວລາຈົບ ຕ້ອງຫຼັງເວລາເລີ່ມ")},
            {"exactly 31 days", FlashSale{9000, start, start + FlashSale::kFlashMaxMs}, std::nullopt},
            {"31 days and 1 ms", FlashSale{9000, start, start + FlashSale::kFlashMaxMs + 1},
                    QStringLiteral("Flash sale ຍາວສຸດ 31 ມື້")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::validateFlash(c.sale, 15000, lak), c.expected);
    }

    // A null gives no sale, while an object gives one even if keys are missing: the absent end
    // reads as 0.
    EXPECT_FALSE(FlashSale::fromJson(Json()));
    EXPECT_EQ(FlashSale::fromJson(Json{{"price", 9000.0}})->endMs, 0);
    EXPECT_EQ((FlashSale{1, 2, 3}.toJson().dump()), R"({"price":1,"startMs":2,"endMs":3})");
}

// A new record is built from the current one, the typed price text and a set of changes, so what
// is not changed has to carry over.
TEST(FlashSale, EmitsRecordsFromTheEditorsState)
{
    // This time is on the device's clock, unlike the Lao instants above, and the presets are
    // compared on that same clock.
    const qint64 now = QDateTime(QDate(2026, 9, 1), QTime(22, 30)).toMSecsSinceEpoch();
    // Switched on with nothing typed: price 0, a two-hour window from now, and the price refusal.
    const FlashSale on = core::flashEmit(std::nullopt, QString(), {}, now);
    EXPECT_EQ(on, (FlashSale{0, now, now + 2 * 3600 * 1000}));
    EXPECT_TRUE(core::validateFlash(on, 15000, lak));
    // The typed price survives a new window, the window survives a new price.
    EXPECT_EQ(core::flashEmit(on, QStringLiteral("12,000"), {}, now + 5).price, 12000);
    // The start stays at the first "now" although this call comes 5 ms later, because an existing
    // window is not restarted.
    EXPECT_EQ(core::flashEmit(on, QStringLiteral("12,000"), {.endMs = now + 9}, now + 5),
              (FlashSale{12000, now, now + 9}));
    // A price given in the changes wins over the typed text, here one without digits.
    EXPECT_EQ(core::flashEmit(on, QStringLiteral("x"), {.price = 7}, now).price, 7);

    // "Tonight" chosen at 22:30 has already ended.
    const auto [tonightStart, tonightEnd] = core::flashPresetWindow(core::FlashPreset::Tonight, now);
    // The start is 20:00 on the current day and does not move to the next one when it is already
    // past.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(tonightStart).time(), QTime(20, 0));
    const FlashSale tonight = core::flashEmit(on, QStringLiteral("9,000"), {.startMs = tonightStart, .endMs = tonightEnd}, now);
    EXPECT_EQ(core::flashState(tonight, now), core::FlashState::Ended);
    EXPECT_EQ(core::flashTitle(tonight, now), QStringLiteral("⚡ Flash Sale · ຈົບແລ້ວ"));
    // The start belongs to the sale: at that millisecond it is running, one earlier it has not
    // begun.
    EXPECT_EQ(core::flashTitle(tonight, tonightStart), QStringLiteral("⚡ Flash Sale · ⚡ ກຳລັງແລ່ນ"));
    EXPECT_EQ(core::flashTitle(tonight, tonightStart - 1), QStringLiteral("⚡ Flash Sale · ຍັງບໍ່ເລີ່ມ"));
    // Without a sale there is no state to show, and the title keeps its trailing space.
    EXPECT_EQ(core::flashTitle(std::nullopt, now), QStringLiteral("⚡ Flash Sale "));

    // The whole-day window runs from 00:01 to 23:59 on the current date.
    const auto [dayStart, dayEnd] = core::flashPresetWindow(core::FlashPreset::AllDay, now);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dayStart).time(), QTime(0, 1));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dayEnd).time(), QTime(23, 59));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dayEnd).date(), QDate(2026, 9, 1));
}

TEST(Coupons, CheckTheDialogsFieldsInOrder)
{
    // The first coupon is stored in small letters and switched off, which the duplicate check and
    // the last check of this test rely on.
    const std::vector<Coupon> all{Coupon::fromJson(Json{{"code", "live20"}, {"active", false}}),
                                  Coupon::fromJson(Json{{"code", "VIP"}})};
    // Minimum spend, use limit and expiry start out empty, so a case differs only in the fields
    // under test.
    auto draft = [](const char *code, Coupon::Type type, const char *value, const char *cap = "") {
        return CouponDraft{QString::fromUtf8(code), type, QString::fromUtf8(value), QString::fromUtf8(cap), {}, {}, 0};
    };
    struct Case
    {
        const char *name;
        CouponDraft draft;
        // The index in the list of the coupon being edited, or nothing for a new one.
        std::optional<size_t> editing;
        const char *refusal; // nullptr: passes
    };
    const auto P = Coupon::Type::Percent;
    const auto A = Coupon::Type::Amount;
    // A code has 3 to 20 letters or digits and is compared without regard to case, so "Live20"
    // clashes with "live20". The coupon at the editing index is left out of that comparison, or it
    // could not be saved under its own code. A percentage runs from 1 to 90, both included, and an
    // amount must not be empty.
    const Case cases[] = {
            {"two characters", draft("ab", P, "10"), std::nullopt, "ໂຄ້ດຕ້ອງມີ 3–20 ຕົວ"},
            {"a sign in it", draft("AB-C", P, "10"), std::nullopt, "ໂຄ້ດຕ້ອງມີ 3–20 ຕົວ"},
            {"another coupon's code", draft("Live20", P, "10"), std::nullopt, "ມີໂຄ້ດນີ້ແລ້ວ"},
            {"its own code", draft("LIVE20", P, "10"), 0, nullptr},
            {"0 per cent", draft("NEW1", P, "0"), std::nullopt, "ຫຼຸດໄດ້ 1–90%"},
            {"91 per cent", draft("NEW1", P, "91"), std::nullopt, "ຫຼຸດໄດ້ 1–90%"},
            {"90 per cent", draft("NEW1", P, "90"), std::nullopt, nullptr},
            {"no amount", draft("NEW1", A, ""), std::nullopt, "ກະລຸນາໃສ່ຈຳນວນເງິນ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result holds either the refusal text or the finished coupon. Asking std::get for the
        // wrong one throws, which also fails the test.
        const auto result = core::checkCoupon(c.draft, all, c.editing);
        if (c.refusal)
            EXPECT_EQ(std::get<QString>(result), QString::fromUtf8(c.refusal));
        else
            EXPECT_TRUE(std::holds_alternative<Coupon>(result));
    }

    // The code is typed with blanks and small letters. The cap of 50,000 is typed for an amount
    // coupon, where it has no use, so it is saved as 0.
    CouponDraft typed = draft(" live30 ", A, "10,000", "50,000");
    typed.minSpend = QStringLiteral("100,000");
    typed.maxUses = QStringLiteral("50");
    // The expiry is the last second of the chosen day, 23:59:59 on the device's clock, so the
    // coupon is good for that whole day.
    typed.expiresMs = core::couponExpiryOf(QDate(2026, 12, 31));
    const Coupon made = std::get<Coupon>(core::checkCoupon(typed, all, std::nullopt));
    EXPECT_EQ(made.toJson().dump(),
              R"({"code":"LIVE30","type":"amount","value":10000,"minSpend":100000,"maxDiscount":0,"maxUses":50,)"
              R"("expiresMs":)" + std::to_string(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch())
                      + R"(,"active":true})");
    // Editing keeps the switched-off state of the stored coupon, whereas the new one above starts
    // active.
    EXPECT_FALSE(std::get<Coupon>(core::checkCoupon(draft("LIVE20", P, "5"), all, 0)).active);
}

TEST(Coupons, SummarisesAndCountsUses)
{
    const qint64 now = QDateTime(QDate(2026, 9, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // A coupon's amount may be stored as text: "10000" is read as a number and grouped.
    const Coupon amount = Coupon::fromJson(Json{{"code", "A1"}, {"type", "amount"}, {"value", "10000"}});
    EXPECT_EQ(core::couponSummary(amount, 0, now, lak), QStringLiteral("ຫຼຸດ 10,000 ກີບ · ໃຊ້ແລ້ວ 0"));
    // An unknown type is treated as a percentage. All optional parts are set here, and the expiry
    // lies 1 ms in the past, so the summary says it has expired and shows no date.
    const Coupon percent = Coupon::fromJson(Json{{"code", "P1"},
                                                 {"type", "weird"},
                                                 {"value", 10},
                                                 {"maxDiscount", 50000.0},
                                                 {"minSpend", 100000},
                                                 {"maxUses", 50},
                                                 {"expiresMs", now - 1}});
    // With a use limit the count reads 3/50; without one only the count is shown.
    EXPECT_EQ(core::couponSummary(percent, 3, now, lak),
            QStringLiteral("ຫຼຸດ 10% (ສູງສຸດ 50,000 ກີບ) · ຊື້ຄົບ 100,000 · ໃຊ້ແລ້ວ 3/50 · ໝົດອາຍຸແລ້ວ"));
    // A missing type also means a percentage, and an expiry still ahead is shown as its date.
    EXPECT_EQ(core::couponSummary(Coupon::fromJson(Json{{"value", 5},
                                          {"expiresMs", core::couponExpiryOf(QDate(2026, 9, 30))}}),
                      0, now, lak),
            QStringLiteral("ຫຼຸດ 5% · ໃຊ້ແລ້ວ 0 · ຮອດ 30/09/2026"));

    // Two of these six count. Cancelled and rejected orders give their use back, and a coupon
    // stored as a bare text is not read.
    const std::vector<Json> orders{Json{{"status", "new"}, {"coupon", Json{{"code", "LIVE20"}}}},
                                   Json{{"status", "completed"}, {"coupon", Json{{"code", "LIVE20"}}}},
                                   Json{{"status", "cancelled"}, {"coupon", Json{{"code", "LIVE20"}}}},
                                   Json{{"status", "rejected"}, {"coupon", Json{{"code", "LIVE20"}}}},
                                   Json{{"status", "new"}, {"coupon", "LIVE20"}},
                                   Json{{"status", "new"}, {"coupon", Json{{"code", "live20"}}}}};
    // The code asked for is raised to capitals, so "live20" finds the two "LIVE20" orders. The
    // code in an order is compared as stored, which is why the last order, in small letters, is
    // not a third.
    EXPECT_EQ(core::couponUsedCount(orders, QStringLiteral("live20")), 2);
}

} // namespace
