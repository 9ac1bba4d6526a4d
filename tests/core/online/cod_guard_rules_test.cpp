// The cash-on-delivery guard's rules: the phone form, a buyer's record, suspicion marks and
// the deposit of an order.

#include "core/storefront/cod_guard.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Buyers are matched on the text normPhone gives, so the different ways of typing one number must
// all come to the same digits.
TEST(CodGuardRules, NormalisesPhones)
{
    // The first three rows lose punctuation and the 856 prefix and gain a leading 0: "20 5555
    // 1234" becomes 02055551234. A bare "856" has nothing left after the prefix and gives an empty
    // text, as does input without digits. In the last row the 0 comes first, so the 856 behind it
    // is not taken as a prefix and stays.
    const struct { const char *typed, *want; } cases[] = {
        {"+856 20 5555 1234", "02055551234"},
        {"020-5555-1234", "02055551234"},
        {"20 5555 1234", "02055551234"},
        {"856", ""},
        {"no digits", ""},
        {"0856 20 1234", "085620 1234"},
    };
    // Spaces are taken out of the wanted text before comparing, so the last row's "085620 1234"
    // stands for 0856201234.
    for (const auto &c : cases)
        EXPECT_EQ(core::normPhone(QString::fromUtf8(c.typed)), QString::fromUtf8(c.want).remove(QLatin1Char(' ')))
                << c.typed;
}

// The phone sits one level down, under customer, which is where phoneHistoryOf has to find it.
Json guardOrder(const char *id, const char *status, const char *phone)
{
    return Json{{"id", id}, {"status", status}, {"customer", Json{{"phone", phone}}}};
}

TEST(CodGuardRules, CountsABuyersOtherOrders)
{
    std::vector<Json> orders;
    // Three completed orders, c0 to c2. One of them is later passed as the viewed order, so the
    // count must come to 2 and not 3.
    for (int i = 0; i < 3; ++i)
        orders.push_back(guardOrder(("c" + std::to_string(i)).c_str(), "completed", "020 5555 1234"));
    orders.push_back(guardOrder("r1", "returned", "+856 20 5555 1234"));
    // Orders still under way have the buyer's number too, but they must move neither the received
    // nor the returned count.
    for (const char *st : {"shipped", "packed", "confirmed", "new"})
        orders.push_back(guardOrder(st, st, "02055551234"));
    orders.push_back(guardOrder("x1", "cancelled", "02099990000"));           // another buyer
    // Here customer is a plain text instead of an object. The order must be passed over without an
    // exception; if its number were read, received would be 3.
    orders.push_back(Json{{"id", "bad"}, {"status", "completed"}, {"customer", "02055551234"}});

    // The number is given without its 0 and still matches every spelling above. The third argument
    // is the id to leave out, the last one the blocked mark.
    core::PhoneHistory h = core::phoneHistoryOf(orders, QStringLiteral("2055551234"), QStringLiteral("c0"), false);
    EXPECT_EQ(h.received, 2); // the viewed order c0 left out
    EXPECT_EQ(h.returned, 1);
    // One returned parcel outweighs two received ones.
    EXPECT_EQ(h.kind(), core::BuyerKind::Returned);
    EXPECT_EQ(h.label(), QStringLiteral("ເຄີຍຕີກັບ 1 ເທື່ອ"));
    // kind() works from the fields at the time of the call, so setting the mark afterwards is
    // enough, and blocked wins over returned.
    h.blocked = true;
    EXPECT_EQ(h.kind(), core::BuyerKind::Blocked);

    // Only cancellations: still new, but with the count line.
    const std::vector<Json> cancelled{guardOrder("a", "rejected", "020 1"), guardOrder("b", "cancelled", "0201")};
    // An empty id leaves nothing out. "020 1" and "0201" are the same number, and rejected counts
    // together with cancelled, which makes 2.
    const core::PhoneHistory c = core::phoneHistoryOf(cancelled, QStringLiteral("0201"), {}, false);
    EXPECT_EQ(c.label(), QStringLiteral("ລູກຄ້າໃໝ່"));
    EXPECT_EQ(c.countLine(), QStringLiteral("ຮັບເຄື່ອງ 0 · ຕີກັບ 0 · ຍົກເລີກ 2"));
    // A first order, viewed: no count line.
    const core::PhoneHistory first = core::phoneHistoryOf({guardOrder("o", "new", "0201")}, QStringLiteral("0201"),
            QStringLiteral("o"), false);
    // The only order is the one being viewed, so there is no past to count.
    EXPECT_EQ(first.kind(), core::BuyerKind::New);
    EXPECT_TRUE(first.countLine().isEmpty());
}

TEST(CodGuardRules, ReadsSuspicionAndDeposit)
{
    // The empty text is dropped, the blank one is kept, and the number 7 is turned into text.
    const Json marks{{"suspect", Json::array({"slip used twice", "", "  ", 7})}};
    EXPECT_EQ(core::suspectReasons(marks), (QStringList{QStringLiteral("slip used twice"), QStringLiteral("  "),
                                                        QStringLiteral("7")}));
    // A bare text is not a list of reasons, so it raises no suspicion.
    EXPECT_FALSE(core::isSuspectOrder(Json{{"suspect", "bot"}}));
    EXPECT_FALSE(core::isSuspectOrder(Json{{"suspect", Json::array({""})}}));
    EXPECT_TRUE(core::isSuspectOrder(Json{{"suspect", Json::array({" "})}}));

    EXPECT_EQ(core::depositOf(Json{{"payment", Json{{"method", "cod"}, {"deposit", 20000}}}}), 20000);
    // A deposit stored as text is read as a number and rounded to whole units, the half upwards:
    // 2500.5 gives 2501.
    EXPECT_EQ(core::depositOf(Json{{"payment", Json{{"method", "cod"}, {"deposit", "2500.5"}}}}), 2501);
    EXPECT_EQ(core::depositOf(Json{{"payment", Json{{"method", "cod"}}}}), 0);
    // A deposit counts for cash on delivery alone; with another method the stored 20000 is
    // ignored.
    EXPECT_EQ(core::depositOf(Json{{"payment", Json{{"method", "qr"}, {"deposit", 20000}}}}), 0);
    // A payment that is not an object reads as no deposit and must not throw.
    EXPECT_EQ(core::depositOf(Json{{"payment", "cod"}}), 0);
}

} // namespace
