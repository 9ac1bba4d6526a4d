// Where a storefront order is listed and what can be done with it.

#include "core/online/order_status.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

TEST(OnlineOrderStatus, ListsAndOffersByStatus)
{
    // A blank text still counts as a reason, unlike the empty one in the third row below.
    const Json suspect = Json::array({" "});
    // Trust is offered only on the suspect order, between reject and edit. A completed order can
    // still be returned, while a returned or unknown one offers nothing.
    const struct { const char *status; Json suspect; core::OnlineTab tab; const char *actions; } cases[] = {
        {"new", Json(), core::OnlineTab::New, "confirm reject edit"},
        {"new", suspect, core::OnlineTab::Suspect, "confirm reject trust edit"},
        {"new", Json::array({""}), core::OnlineTab::New, "confirm reject edit"},
        {"packed", Json(), core::OnlineTab::Preparing, "ship cancel edit"},
        {"completed", Json(), core::OnlineTab::Closed, "return"},
        {"returned", Json(), core::OnlineTab::Closed, ""},
        {"lost", Json(), core::OnlineTab::None, ""},
    };
    for (const auto &c : cases) {
        Json o{{"status", c.status}};
        // A null means the key is left out altogether, which is different from storing a null
        // under it.
        if (!c.suspect.is_null())
            o["suspect"] = c.suspect;
        EXPECT_EQ(core::onlineTabOf(o), c.tab) << c.status;
        // Joining the actions checks their order too, and an empty text stands for no actions.
        EXPECT_EQ(core::onlineActionsOf(o).join(QLatin1Char(' ')), QString::fromLatin1(c.actions)) << c.status;
    }
    // An unknown status is shown as its raw text.
    EXPECT_EQ(core::onlineStatusLabel(QStringLiteral("lost")), QStringLiteral("lost"));
    EXPECT_EQ(core::onlineStatusColor(QStringLiteral("lost")), QStringLiteral("#C62828"));
    EXPECT_EQ(core::onlineStatusLabel(QStringLiteral("shipped")), QStringLiteral("ສົ່ງແລ້ວ"));
    // Input that is not an object belongs to no tab and must not throw.
    EXPECT_TRUE(core::onlineTabOf(Json::array()) == core::OnlineTab::None);
}

} // namespace
