/*
 * Checks the editing side of promotions: the status shown for one, its two-line summary, and the
 * draft that an editor fills in. A draft starts from fresh or from an existing promotion, is
 * changed as text and picked days, is asked for a refusal, and is then written as a JSON document.
 * Several tests read that document back through Promotion::fromJson, so the draft and the reader
 * have to agree on keys, number forms and date texts. Times come from fixed values or a manual
 * clock, never from the machine's own time.
 */
#include "base/clock.h"
#include "support/money_values.h"
#include "core/checkout/promotion_draft.h"
#include "core/checkout/promotion_summary.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

using namespace core;

namespace {

QDateTime when(int y, int m, int d, int h = 10, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// The id is set so that a draft made from this promotion counts as an existing one. Both dates are
// midnights, so a promotion that ends today has an end time already past during the day and must
// still run.
Promotion rulePromo(const QString &type, double value, QDate start, QDate end, bool on = true)
{
    Promotion p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("ລາຄາພິເສດ");
    p.type = type;
    p.discountValue = DiscountRate(value);
    p.startDate = start.startOfDay();
    p.endDate = end.startOfDay(); // stored at 00:00, as the editor picks days
    p.isActive = on;
    return p;
}

TEST(PromotionStatus, FollowsTheEngineDayBoundsAndTheSwitch)
{
    const QDate today(2026, 3, 4);
    struct Case
    {
        const char *name;
        bool on;
        QDate start, end;
        QDateTime now;
        PromotionStatus expected;
    };
    // Expiry is tested before the switch: a promotion switched off reads Expired once its last day
    // is over and Off while its days last. One that is on but has not started also reads Off. The
    // end day is the fourth, so 23:59:59.999 on the fourth still runs and 00:00 on the fifth does
    // not, although the stored end is 00:00 on the fourth.
    const Case cases[] = {
            {"end today, just after midnight", true, today.addDays(-3), today, when(2026, 3, 4, 0, 0),
                    PromotionStatus::Running},
            {"end today, last millisecond", true, today.addDays(-3), today,
                    when(2026, 3, 4, 23, 59, 59, 999), PromotionStatus::Running},
            {"end yesterday", true, today.addDays(-3), today, when(2026, 3, 5, 0, 0),
                    PromotionStatus::Expired},
            {"off after its end", false, today.addDays(-3), today, when(2026, 3, 6),
                    PromotionStatus::Expired},
            {"off within its days", false, today.addDays(-3), today, when(2026, 3, 4),
                    PromotionStatus::Off},
            {"on, starts tomorrow", true, today.addDays(1), today.addDays(9), when(2026, 3, 4, 23, 0),
                    PromotionStatus::Off},
            {"on, starts today", true, today, today.addDays(9), when(2026, 3, 4, 0, 0),
                    PromotionStatus::Running},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(promotionStatus(rulePromo(Promotion::percent, 10, c.start, c.end, c.on), c.now),
                c.expected);
    }
    EXPECT_EQ(promotionStatusText(PromotionStatus::Running), QStringLiteral("ກຳລັງໃຊ້"));
    EXPECT_EQ(promotionStatusText(PromotionStatus::Expired), QStringLiteral("ໝົດອາຍຸ"));
    EXPECT_EQ(promotionStatusText(PromotionStatus::Off), QStringLiteral("ປິດ"));
}

TEST(PromoSummary, ReadsKindTargetDatesAndExtras)
{
    // Cola is the one known product, so the target "deleted" finds no name and the summary falls
    // back to a general label.
    const QList<Product> products{Product("cola", "ໂຄລາ", testmoney::kip(10000), "Drink", "")};
    const QDate start(2026, 1, 1), end(2026, 1, 31);
    struct Case
    {
        const char *name;
        Promotion promotion;
        const char *expected;
    };
    Promotion amount = rulePromo(Promotion::amount, 5000, start, end);
    Promotion percent = rulePromo(Promotion::percent, 12.5, start, end);
    percent.targetProductId = QStringLiteral("cola");
    percent.minOrderAmount = testmoney::kip(50000);
    Promotion gone = rulePromo(Promotion::buyOneGetOne, 0, start, end);
    gone.targetProductId = QStringLiteral("deleted");
    // 0 is read as Sunday and 8 as Monday. The summary neither sorts nor removes repeats, so
    // Friday, Monday, Sunday, Monday come out in that order, with Monday named twice.
    gone.activeDays = {5, 1, 0, 8}; // stored order; 0 and 8 wrap round the week
    Promotion fraction = rulePromo(Promotion::amount, 2500.75, start, end);
    // The two figures follow different rules. The minimum is money and 12,500.5 shows as 12,501,
    // while the discount is a rate and keeps its 2,500.75.
    fraction.minOrderAmount = testmoney::money(12500.5, "LAK");
    const Case cases[] = {
            {"whole-bill amount: two lines, no trailing separator", amount,
                    "ຫຼຸດ 5,000 ₭ · ທັງບິນ\n01/01/26 – 31/01/26"},
            {"percent as stored, on a product, with a minimum", percent,
                    "ຫຼຸດ 12.5% · ໂຄລາ\n01/01/26 – 31/01/26 · ຂັ້ນຕ່ຳ 50,000₭"},
            {"a target gone from the products, days in stored order", gone,
                    "ຊື້ 1 ແຖມ 1 · ສິນຄ້າສະເພາະ\n01/01/26 – 31/01/26 · ສຸ,ຈ,ອາ,ຈ"},
            {"the value's fraction kept, the minimum as money", fraction,
                    "ຫຼຸດ 2,500.75 ₭ · ທັງບິນ\n01/01/26 – 31/01/26 · ຂັ້ນຕ່ຳ 12,501₭"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(promoSummary(c.promotion, products, QStringLiteral("LAK")),
                QString::fromUtf8(c.expected));
    }
}

TEST(PromotionDraft, NewWithOnlyANameStoresTheDefaults)
{
    // A fresh draft starts at the clock's time and ends 30 days later at the same time of day: 4
    // March 09:30 gives 3 April 09:30.
    base::ManualClock clock(when(2026, 3, 4, 9, 30).toMSecsSinceEpoch());
    PromotionDraft draft = PromotionDraft::fresh(clock);
    EXPECT_TRUE(draft.isNew());
    EXPECT_EQ(draft.refusal(), QStringLiteral("ກະລຸນາໃສ່ຊື່ໂປຣ"));
    // The outer spaces are kept in the draft and trimmed when the document is written.
    draft.name = QStringLiteral("  ລົດ 10%  ");
    EXPECT_EQ(draft.refusal(), std::nullopt);
    const base::Json expected = base::Json::parse(R"({"name":"ລົດ 10%","type":"discount_percent",
        "discountValue":0.0,"minOrderAmount":0.0,"targetProductId":"","activeDays":[],
        "startDate":"2026-03-04T09:30:00.000","endDate":"2026-04-03T09:30:00.000",
        "isActive":true})");
    // Comparing the dumped texts is stricter than comparing the JSON values, where 0 and 0.0 are
    // equal. Here a zero written as an integer, or a key in another place, fails.
    EXPECT_EQ(draft.document(testmoney::lak).dump(), expected.dump()) << "keys in the record's order";
}

TEST(PromotionDraft, RefusesABlankNameAndBuyOneGetOneWithoutATarget)
{
    base::ManualClock clock;
    struct Case
    {
        const char *name;
        QString promoName, type, target;
        std::optional<QString> refusal;
    };
    // A missing target is refused for buy one get one alone, because without it there is no
    // product to give away. For an amount, the empty target means the whole bill. A name of spaces
    // counts as no name.
    const Case cases[] = {
            {"blank name", QStringLiteral("   "), Promotion::amount, {},
                    QStringLiteral("ກະລຸນາໃສ່ຊື່ໂປຣ")},
            {"buy one get one, whole bill", QStringLiteral("B1G1"), Promotion::buyOneGetOne, {},
                    QStringLiteral("ຊື້1ແຖມ1 ຕ້ອງເລືອກສິນຄ້າເປົ້າໝາຍ")},
            {"buy one get one, a product", QStringLiteral("B1G1"), Promotion::buyOneGetOne,
                    QStringLiteral("cola"), std::nullopt},
            {"amount, whole bill", QStringLiteral("A"), Promotion::amount, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PromotionDraft d = PromotionDraft::fresh(clock);
        d.name = c.promoName;
        d.type = c.type;
        d.targetProductId = c.target;
        EXPECT_EQ(d.refusal(), c.refusal);
    }
}

TEST(PromotionDraft, EditedValuesRoundTripAsStored)
{
    base::ManualClock clock;
    Promotion p = rulePromo(Promotion::percent, 12.5, QDate(2026, 1, 1), QDate(2026, 1, 31), false);
    p.minOrderAmount = testmoney::kip(12501);
    // Stored out of order on purpose: the document sorts the days, so they come back as 1, 5
    // although everything else returns as it was.
    p.activeDays = {5, 1};
    PromotionDraft d = PromotionDraft::of(p);
    EXPECT_FALSE(d.isNew());
    EXPECT_EQ(d.valueText, QStringLiteral("12.5"));
    // The minimum is shown with a thousands separator, so writing the document has to parse
    // "12,501" back to 12501 and not stop at the comma.
    EXPECT_EQ(d.minimumText, QStringLiteral("12,501"));
    const Promotion back = Promotion::fromJson(d.document(testmoney::lak), testmoney::lak, clock);
    EXPECT_EQ(back.discountValue, DiscountRate(12.5));
    EXPECT_EQ(back.minOrderAmount, testmoney::kip(12501));
    EXPECT_EQ(back.activeDays, (QList<int>{1, 5}));
    // The dates pass through ISO text and back without a change of day or time.
    EXPECT_EQ(back.startDate, p.startDate);
    EXPECT_EQ(back.endDate, p.endDate);
    EXPECT_FALSE(back.isActive) << "the switch is the list's, not the editor's";

    // Nothing typed yet for a promotion without value or minimum.
    EXPECT_EQ(PromotionDraft::of(rulePromo(Promotion::amount, 0, {2026, 1, 1}, {2026, 1, 2}))
                      .valueText,
            QString());
}

TEST(PromotionDraft, BuyOneGetOneStoresNoValueAndDaysSortAscending)
{
    base::ManualClock clock;
    PromotionDraft d =
            PromotionDraft::of(rulePromo(Promotion::amount, 5000, {2026, 1, 1}, {2026, 1, 31}));
    // Changing the type leaves the 5000 from the amount promotion in valueText. The document has
    // to write 0.0 by looking at the type, not at the text.
    d.type = Promotion::buyOneGetOne;
    d.targetProductId = QStringLiteral("cola");
    d.minimumText = QStringLiteral("abc"); // not a number: 0
    d.toggleDay(5); // Friday, then Monday
    d.toggleDay(1);
    d.toggleDay(3);
    d.toggleDay(3); // picked and taken away again
    // Picking a day stores its midnight, as rulePromo does, and replaces the end of 31 January.
    d.setEndDay(QDate(2026, 2, 28));
    const base::Json doc = d.document(testmoney::lak);
    EXPECT_EQ(doc["discountValue"], 0.0) << "the hidden value field counts for nothing";
    EXPECT_EQ(doc["minOrderAmount"], 0.0);
    // Friday was picked before Monday, and Wednesday was picked twice, which removes it. What is
    // left is sorted, so the order of the taps is lost.
    EXPECT_EQ(doc["activeDays"], base::Json::parse("[1,5]"));
    EXPECT_EQ(doc["endDate"], "2026-02-28T00:00:00.000");
    // A minimum of zero adds no part to the summary, so the days follow the dates directly. They
    // read Monday, Friday because the document already sorted them.
    EXPECT_TRUE(QString(promoSummary(Promotion::fromJson(doc, testmoney::lak, clock), {}, QStringLiteral("LAK")))
                        .endsWith(QStringLiteral(" · ຈ,ສຸ")));
}

} // namespace
