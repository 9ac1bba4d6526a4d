/*
 * Checks how a live sale answers claims, reads a typed quantity and picks the code shown on
 * screen. The quantity and featuring checks share one live with codes A1 and A2, where A2 is
 * featured. A quantity change starts from typed text and ends in a full list of inputs for the
 * live's items.
 */
#include "core/storefront/live_claims.h"

#include <gtest/gtest.h>

using base::Json;

namespace {

core::LiveDetail claimsLive()
{
    return core::LiveDetail::fromJson(
            {{"session", {{"key", "k1"}, {"status", "open"}, {"featured", "A2"}}},
                    {"items", Json::array({Json{{"productId", "p1"}, {"variant", 0}, {"qty", 5}, {"price", 1000}, {"code", "A1"}},
                                      Json{{"productId", "p2"}, {"qty", 2}, {"price", 3000}, {"code", "A2"}}})}});
}

} // namespace

TEST(LiveClaims, RepliesQuantitiesAndFeaturing)
{
    EXPECT_EQ(core::liveCfMessage({{"status", "held"}}, QStringLiteral("Keo"), QStringLiteral("A12")), QStringLiteral("✓ Keo ໄດ້ A12"));
    EXPECT_EQ(core::liveCfMessage({{"status", "queued"}, {"queue", 2}}, QStringLiteral("Keo"), QStringLiteral("A12")),
            QStringLiteral("⏳ Keo ຄິວສຳຮອງທີ 2 · A12"));

    struct Case
    {
        const char *typed;
        std::optional<qint64> qty;
        bool refused;
    };
    // Only a negative whole number is refused with an error. Text that is no whole number gives
    // neither a quantity nor an error.
    for (const Case &c : {Case{" 0 ", 0, false}, Case{"+7", 7, false}, Case{"abc", std::nullopt, false},
                 Case{"2.5", std::nullopt, false}, Case{"-2", std::nullopt, true}, Case{"", std::nullopt, false}}) {
        SCOPED_TRACE(c.typed);
        const core::LiveQtyAnswer a = core::liveQtyAnswer(QString::fromLatin1(c.typed));
        EXPECT_EQ(a.qty, c.qty);
        EXPECT_EQ(a.error.has_value(), c.refused);
    }

    const core::LiveDetail live = claimsLive();
    // The inputs cover each item of the live, not just the changed one. An unknown code gives no
    // list at all.
    const auto inputs = core::liveQtyInputs(live, QStringLiteral("A2"), 0);
    ASSERT_TRUE(inputs);
    ASSERT_EQ(inputs->size(), 2);
    EXPECT_EQ((*inputs)[0].qty, 5) << "the others go unchanged";
    EXPECT_EQ((*inputs)[0].code, QStringLiteral("A1"));
    EXPECT_EQ((*inputs)[1].qty, 0);
    EXPECT_FALSE(core::liveQtyInputs(live, QStringLiteral("Z9"), 1));

    // Choosing the code already featured clears it.
    EXPECT_EQ(core::liveNextFeatured(live, QStringLiteral("A2")), QString());
    EXPECT_EQ(core::liveNextFeatured(live, QStringLiteral("A1")), QStringLiteral("A1"));
    EXPECT_EQ(core::liveFeaturedMessage(QString()), QStringLiteral("ເອົາອອກຈາກຈໍແລ້ວ"));
    EXPECT_EQ(core::liveFeaturedMessage(QStringLiteral("A1")), QStringLiteral("📺 ກຳລັງໂຊວ໌ A1 ຂຶ້ນຈໍ"));
}
