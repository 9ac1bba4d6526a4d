/*
 * Checks how storefront settings resolve to a template, and how categories are drawn from
 * products, configured labels and chosen pictures. The first test puts JSON settings in and reads
 * a template id out; the second derives the categories, then reads and edits the `catImages` list.
 * An edit returns a new list and leaves `sf` alone, so the same `sf` serves each call.
 */
#include "core/storefront/storefront_template.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using base::Json;

TEST(StoreTemplates, WhichTemplateAndWhoUsesACover)
{
    struct Case
    {
        Json sf;
        const char *id;
    };
    // The match is exact and case-sensitive: "Premium" falls back to "basic" just as a missing,
    // empty or numeric value does.
    for (const Case &c : {Case{Json::object(), "basic"}, Case{{{"template", ""}}, "basic"},
                 Case{{{"template", "Premium"}}, "basic"}, Case{{{"template", 3}}, "basic"},
                 Case{{{"template", "premium"}}, "premium"}, Case{{{"template", "lookbook"}}, "lookbook"}}) {
        SCOPED_TRACE(c.sf.dump());
        EXPECT_EQ(core::storeTemplateOf(c.sf), QString::fromLatin1(c.id));
    }
    EXPECT_TRUE(core::templateUsesCover(QStringLiteral("social")));
    EXPECT_TRUE(core::templateUsesCover(QStringLiteral("premium")));
    EXPECT_FALSE(core::templateUsesCover(QStringLiteral("lookbook")));
    EXPECT_FALSE(core::templateUsesCover(QStringLiteral("basic")));
}

TEST(StoreTemplates, CategoriesTheirLabelsAndPictures)
{
    // " Drinks" and "Drinks " must trim to one category, and the blank one of product 3 yields
    // none, so four products give two categories.
    std::vector<core::Product> products{
            core::Product(QStringLiteral("1"), QStringLiteral("a"), testmoney::kip(1), QStringLiteral(" Drinks"), QStringLiteral("/local.png")),
            core::Product(QStringLiteral("2"), QStringLiteral("b"), testmoney::kip(1), QStringLiteral("Drinks "), QStringLiteral("https://img/b.png")),
            core::Product(QStringLiteral("3"), QStringLiteral("c"), testmoney::kip(1), QStringLiteral("  "), QStringLiteral("https://img/c.png")),
            core::Product(QStringLiteral("4"), QStringLiteral("d"), testmoney::kip(1), QStringLiteral("Food"), QString()),
    };
    const Json config{{"categories", Json::array({Json{{"value", "Drinks"}, {"label", "ເຄື່ອງດື່ມ"}},
                                             Json{{"value", "Food"}, {"label", ""}}})}};
    const QList<core::StoreCategory> cats = core::storeCategories(products, config);
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats[0].value, QStringLiteral("Drinks"));
    EXPECT_EQ(cats[0].label, QStringLiteral("ເຄື່ອງດື່ມ"));
    EXPECT_EQ(cats[0].autoPicture, QStringLiteral("https://img/b.png")) << "the local path is passed over";
    EXPECT_EQ(cats[1].label, QStringLiteral("Food")) << "an empty label is ignored";
    EXPECT_EQ(cats[1].autoPicture, QString());

    const Json sf{{"catImages", Json::array({Json{{"cat", "Food"}, {"image", ""}}, "junk", Json{{"cat", "Drinks"}, {"image", "x"}}})}};
    // An empty choice and no choice differ: the first holds an empty string, the second holds no
    // value.
    EXPECT_EQ(core::chosenCatImage(sf, QStringLiteral("Food")), QString()) << "an empty image still counts as chosen";
    EXPECT_FALSE(core::chosenCatImage(sf, QStringLiteral("Other")));
    // Setting drops the old Food entry and the "junk" string, keeps Drinks and appends the new
    // entry last.
    EXPECT_EQ(core::withCatImage(sf, QStringLiteral("Food"), QStringLiteral("y")),
            Json::array({Json{{"cat", "Drinks"}, {"image", "x"}}, Json{{"cat", "Food"}, {"image", "y"}}}));
    // nullopt removes the entry itself, whereas an empty picture stays stored, as Food's does
    // here.
    EXPECT_EQ(core::withCatImage(sf, QStringLiteral("Drinks"), std::nullopt), Json::array({Json{{"cat", "Food"}, {"image", ""}}}));
}
