// What a shop's card reads and which shops the filter and the search keep, on a manual clock.

#include "ui/admin/admin_panel_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using base::Json;

// Runs a table of shop records through the card builder and the filter at one fixed moment, then
// tries several search texts on a single shop. Whether a shop is new is checked on the card and
// through the "new" filter, so the two have to agree.
TEST(AdminShopCard, TitleContactFactsAndStorefrontFollowTheShop)
{
    // Five minutes past midnight, so that days must be counted by date: the login at 21:00 is
    // about three hours old but reads as yesterday, while one a minute ago is still today.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 5));
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 created = QDateTime(QDate(2026, 3, 8), QTime(9, 0)).toMSecsSinceEpoch();
    const qint64 lastEvening = QDateTime(QDate(2026, 3, 9), QTime(21, 0)).toMSecsSinceEpoch();
    // s1 has a link, s2 an entry with an empty slug, and s3 no entry: the card shows the link,
    // says that none is set, or has no storefront line.
    const std::map<QString, Json> fronts{{u"s1"_s, Json{{"shop", "s1"}, {"slug", "noodles"}}},
            {u"s2"_s, Json{{"shop", "s2"}, {"slug", ""}}}};
    const struct
    {
        Json shop;
        QString title, contact, facts;
        std::optional<QString> front;
        // s1 was created 39 hours before now and is new. s3, at 73 hours, is past the limit, and
        // s2 has no creation time, which also counts as not new.
        bool isNew;
    } cases[] = {
        {Json{{"id", "s1"}, {"shopName", "Noodles"}, {"name", "Ana"}, {"phone", "020 1"}, {"email", "a@x.la"},
                 {"createdMs", created}, {"lastLoginMs", lastEvening}, {"orders", 12345}, {"staff", 2}},
                u"Noodles"_s, u"Ana · 020 1 · a@x.la"_s,
                u"ສະໝັກ 08/03/2026 · ເຂົ້າລ່າສຸດ ມື້ວານ · ບິນ 12,345 · ພະນັກງານ 2 ຄົນ"_s,
                u"🛍️ ຂາຍອອນລາຍ: /s/noodles"_s, true},
        {Json{{"id", "s2"}, {"name", "Ana"}, {"email", "a@x.la"}, {"lastLoginMs", nowMs - 60000}}, u"Ana"_s,
                u"a@x.la"_s, u"ເຂົ້າລ່າສຸດ ມື້ນີ້ · ພະນັກງານ 0 ຄົນ"_s, u"🛍️ ຂາຍອອນລາຍ: ຍັງບໍ່ຕັ້ງລິ້ງ"_s, false},
        {Json{{"id", "s3"}, {"shopName", ""}, {"createdMs", nowMs - 73 * 3600000LL}}, u"ບໍ່ມີຊື່"_s, u"-"_s,
                u"ສະໝັກ 06/03/2026 · ເຂົ້າລ່າສຸດ ຍັງບໍ່ເຂົ້າໃຊ້ · ພະນັກງານ 0 ຄົນ"_s, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shop.dump());
        const ui::AdminShopCard card = ui::adminShopCard(c.shop, fronts, now);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.contact, c.contact);
        EXPECT_EQ(card.facts, c.facts);
        EXPECT_EQ(card.storefront, c.front);
        EXPECT_EQ(card.isNew, c.isNew);
        EXPECT_EQ(ui::adminMatch(u"new"_s, c.shop, nowMs), c.isNew);
        EXPECT_TRUE(ui::adminMatch(u"all"_s, c.shop, nowMs));
    }
    const Json shop{{"shopName", "Noodles"}, {"email", "Ana@X.la"}, {"phone", "020 5555"}};
    for (const QString &q : {u""_s, u"noodles"_s, u"ana@x"_s, u"5555"_s})
        EXPECT_TRUE(ui::adminSearchHit(q, shop)) << q.toStdString();
    EXPECT_FALSE(ui::adminSearchHit(u"rice"_s, shop));
}
