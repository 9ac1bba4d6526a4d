/*
 * Checks how a shop type label leads to menu features, and how features left out hide menu
 * entries. defaultFeaturesFor turns the label into a set of feature ids, and hiddenFromFeatures
 * turns such a set into the ids of the entries to hide. Entries that no feature governs must stay
 * visible whatever the set holds.
 */
#include "core/menu/menu_feature.h"

#include "core/menu/menu_entry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QSet<QString> set(std::initializer_list<const char16_t *> list)
{
    QSet<QString> out;
    for (const char16_t *s : list)
        out.insert(QString::fromUtf16(s));
    return out;
}

struct TypeCase
{
    const char16_t *label;
    QSet<QString> features;
};

// Sets shared by several shop types. Hardware is retail plus docs; food has tables, delivery and
// ingredients, but neither stock nor debt.
const QSet<QString> food = set({u"tables", u"delivery", u"online", u"ingredients", u"members"});
const QSet<QString> hardware = set({u"online", u"stock", u"members", u"debt", u"docs"});
const QSet<QString> retail = set({u"online", u"stock", u"members", u"debt"});

TEST(MenuFeatures, DefaultsOfEveryShopType)
{
    const TypeCase cases[] = {
            {u"☕ ກາເຟ / ຊານົມ", food},
            {u"🍜 ອາຫານ / ຕາມສັ່ງ", food},
            {u"🧋 ຊານົມໄຂ່ມຸກ", food},
            {u"💊 ຮ້ານຂາຍຢາ", retail},
            {u"🛒 ຂອງຊຳ / ມິນິມາດ", retail},
            {u"💄 ເຄື່ອງສຳອາງ", retail},
            {u"👕 ເສື້ອຜ້າ / ແຟຊັ່ນ", retail},
            {u"📱 ໄອທີ / ມືຖື", hardware},
            {u"⚽ ກິລາ / ອຸປະກອນກິລາ", retail},
            {u"🧁 ເບເກີຣີ / ເຄ້ກ", food},
            {u"🐶 ສັດລ້ຽງ", retail},
            {u"✏️ ເຄື່ອງຂຽນ / ໜັງສື", retail},
            {u"🌸 ດອກໄມ້ / ຂອງຂວັນ", retail},
            {u"🔧 ຮາດແວຣ໌ / ຊ່າງ", hardware},
            {u"🧱 ວັດສະດຸກໍ່ສ້າງ", hardware},
            {u"🍼 ແມ່ ແລະ ເດັກ", retail},
            {u"🚗 ລ້າງລົດ / ບໍລິການ", set({u"members", u"debt"})},
            // Venue rule: no built-in label reaches it, but typed labels may.
            {u"ຕະຫຼາດນັດ", set({u"service", u"members", u"debt"})},
            {u"ຫໍພັກ", set({u"service", u"members", u"debt"})},
            // The first matching rule wins.
            {u"ອາຫານ ບໍລິການ", food},
            {u"ບໍລິການ ຫ້ອງເຊົ່າ", set({u"members", u"debt"})},
            {u"", retail},
    };
    for (const TypeCase &c : cases) {
        const QString label = QString::fromUtf16(c.label);
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(core::defaultFeaturesFor(label), c.features);
    }
    // No label at all differs from an empty one: nullopt turns all 11 features on, while the empty
    // label in the table gives the retail set.
    EXPECT_EQ(core::defaultFeaturesFor(std::nullopt), core::allMenuFeatureIds());
    EXPECT_EQ(core::allMenuFeatureIds().size(), 11);
}

TEST(MenuFeatures, CarWashHidesEverythingButMembersAndDebt)
{
    const core::MenuIdSet hidden =
            core::hiddenFromFeatures(core::defaultFeaturesFor(u"🚗 ລ້າງລົດ / ບໍລິການ"_s));
    // With 2 of the 11 features on, these 16 entries go. An entry newly placed under one of the
    // other features has to be added here.
    const core::MenuIdSet expected = set({u"tables", u"kitchen", u"tableQr", u"delivery", u"qrMenu",
            u"online", u"stock", u"purchasing", u"catalog", u"ingredients", u"docs", u"display",
            u"luckyGame", u"slot", u"tickets", u"rent"});
    EXPECT_EQ(hidden, expected);
    EXPECT_FALSE(hidden.contains(u"promo"_s));
}

TEST(MenuFeatures, UngovernedIdsAreNeverHidden)
{
    // With no feature on, the hidden ids must be exactly the union of those the features list. The
    // loop also looks each one up in the menu, since a misspelt id would hide nothing.
    const core::MenuIdSet hidden = core::hiddenFromFeatures({});
    QSet<QString> governed;
    for (const core::MenuFeature &f : core::menuFeatures()) {
        for (const QString &id : f.menuIds) {
            EXPECT_TRUE(core::findMenuEntry(id)) << id.toStdString();
            governed.insert(id);
        }
    }
    EXPECT_EQ(hidden, governed);
    // These ids are written out so that placing one of them under a feature fails here; the
    // comparison above would still hold, as both of its sides would grow.
    for (const char16_t *id :
            {u"pos", u"pending", u"holds", u"backdate", u"pinSwitch", u"shift", u"shiftHistory",
                    u"expenses", u"report", u"staffSales", u"commission", u"agri", u"branches",
                    u"staff", u"audit", u"settings", u"ai", u"update", u"manual", u"admin"})
        EXPECT_FALSE(hidden.contains(QString::fromUtf16(id)))
                << QString::fromUtf16(id).toStdString();
    EXPECT_TRUE(core::hiddenFromFeatures(core::allMenuFeatureIds()).isEmpty());
}

TEST(MenuFeatures, GamesShareTheLuckyDrawIcon)
{
    // Games is taken by its position, so a feature inserted before index 9 breaks this test.
    const core::MenuFeature &games = core::menuFeatures().at(9);
    EXPECT_EQ(games.id, u"games"_s);
    EXPECT_EQ(games.icon, core::findMenuEntry(u"luckyGame"_s)->icon);
    EXPECT_FALSE(games.icon.isEmpty());
}

} // namespace
