// The live-selling records over odd replies, the quick claim line, the click-to-chat link and
// the buyer's chat message.

#include "core/storefront/live_records.h"
#include "core/storefront/live_text.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using core::LiveBuyer;
using core::LiveDetail;
using core::LiveItem;
using core::LiveItemInput;
using core::LiveStatus;
using core::QuickCf;

// Numbers, texts and lists are each read by their own rule: a wrong type gives a default or is
// skipped and does not fail the whole reply.
TEST(LiveRecords, ReadRepliesByTheirRules)
{
    // Variant -1 stands for no variant, so the key is left out. The code is trimmed and
    // upper-cased, "  a12 " giving "A12".
    EXPECT_EQ((LiveItemInput{QStringLiteral("p1"), -1, 2, 500, QStringLiteral("  a12 ")}.toJson().dump()),
              R"({"productId":"p1","qty":2,"price":500,"code":"A12"})");
    // Variant 0 is a real index and must be written, unlike -1. A code of blanks trims to nothing
    // and its key is dropped.
    EXPECT_EQ((LiveItemInput{QStringLiteral("p1"), 0, 1, 0, QStringLiteral("   ")}.toJson().dump()),
              R"({"productId":"p1","variant":0,"qty":1,"price":0})");

    // This reply has no variant, a fractional "left", a text price and a numeric code, so one
    // record meets several rules at once.
    const LiveItem item(Json{{"productId", "p1"}, {"qty", 10}, {"left", 3.9}, {"price", "12"}, {"code", 7}});
    EXPECT_EQ(item.variant(), -1);
    // The fraction is cut, not rounded, so 3.9 leaves 3 and the taken count is 10 - 3 = 7.
    EXPECT_EQ(item.left(), 3);
    EXPECT_EQ(item.taken(), 7);
    EXPECT_EQ(item.price(), 0);                  // a text is not a number
    EXPECT_EQ(item.code(), QStringLiteral("7")); // a number reads as its text form
    EXPECT_EQ(item.label(), QString());
    // Going back to an input keeps -1 as the variant, so an item without one does not turn into
    // variant 0.
    const LiveItemInput back = item.toInput();
    EXPECT_EQ(back.variant, -1);
    EXPECT_EQ(back.qty, 10);

    // No session here, a null list, and a text among the claims. The text is skipped, which makes
    // "c2" the second of two claims.
    const LiveDetail bare = LiveDetail::fromJson(
            Json{{"cfs", Json::array({Json{{"id", "c1"}}, "text", Json{{"id", "c2"}, {"heldUntil", nullptr}}})},
                 {"items", nullptr}});
    EXPECT_EQ(bare.key(), QString());
    EXPECT_EQ(bare.title(), QString());
    EXPECT_FALSE(bare.isOpen());
    EXPECT_EQ(bare.holdHours(), 0);
    EXPECT_TRUE(bare.items.empty());
    ASSERT_EQ(bare.cfs.size(), 2u);
    EXPECT_EQ(bare.cfs[1].id(), QStringLiteral("c2"));
    EXPECT_EQ(bare.cfs[1].heldUntil(), 0);
    EXPECT_EQ(bare.overlayUrl, QString());

    // Only an object counts as an open session, so the text "yes" leaves the optional empty.
    EXPECT_FALSE(LiveStatus::fromJson(Json{{"open", "yes"}, {"recent", Json::array({1, Json::object()})}}).open);
    // The number 1 is skipped, while an empty object is kept as an entry.
    EXPECT_EQ(LiveStatus::fromJson(Json{{"recent", Json::array({1, Json::object()})}}).recent.size(), 1u);
    // The status sits one level down, under "session". The assert must come before the dereference
    // on the next line.
    const LiveStatus open = LiveStatus::fromJson(Json{{"open", Json{{"session", Json{{"status", "open"}}}}}});
    ASSERT_TRUE(open.open);
    EXPECT_TRUE(open.open->isOpen());

    EXPECT_EQ(LiveBuyer(Json{{"codes", Json::array({"A1", 2})}}).codes(),
              (QStringList{QStringLiteral("A1"), QStringLiteral("2")}));
}

TEST(LiveRecords, ParsesTheQuickClaimLine)
{
    struct Case
    {
        const char *line;
        std::optional<QuickCf> expected;
    };
    // The texts go through UTF-8 because some names are in Lao script.
    auto cf = [](const char *code, const char *name, const char *phone) {
        return std::optional<QuickCf>(QuickCf{QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(phone)});
    };
    // A leading "cf" is dropped with or without a space, but "CF1" stays whole because dropping it
    // would leave "1", a code with no letter. A phone at the end is taken off before the name is
    // judged, so "A12 020 5555 1234" has no name left and is refused. Inner runs of blanks in a
    // name shrink to one.
    const Case cases[] = {
            {"a12 Keo", cf("A12", "Keo", "")},
            {"cf A12 Keo 020 5555 1234", cf("A12", "Keo", "02055551234")},
            {"CFA12-XL ນ້ອຍ", cf("A12-XL", "ນ້ອຍ", "")},
            {"CF1 Keo", cf("CF1", "Keo", "")},
            {"  a12    Keo   Noy  ", cf("A12", "Keo Noy", "")},
            {"A12 Keo +856 20 5555 1234", cf("A12", "Keo", "+8562055551234")},
            {"b7 Keo 030 1234 5678", cf("B7", "Keo", "03012345678")},
            {"A12", std::nullopt},
            {"12 Keo", std::nullopt},
            {"A1234567 Keo", std::nullopt},
            {"A12 020 5555 1234", std::nullopt},
            {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = core::parseQuickCf(QString::fromUtf8(c.line));
        // Asserting here keeps the dereferences below valid on both sides; a mismatch ends the
        // test at that case.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->code, c.expected->code);
            EXPECT_EQ(got->name, c.expected->name);
            EXPECT_EQ(got->phone, c.expected->phone);
        }
    }
}

TEST(LiveRecords, BuildsChatLinksAndTheBuyerMessage)
{
    const QString text = QStringLiteral("ສະບາຍດີ & ok?");
    // The local form loses its leading 0 and gains 856, so 020 5555 1234 and +856 20 5555 1234
    // must build the same link.
    const auto local = core::whatsappUri(QStringLiteral("020 5555 1234"), text);
    const auto international = core::whatsappUri(QStringLiteral("+856 20 5555 1234"), text);
    ASSERT_TRUE(local && international);
    EXPECT_EQ(*local, *international);
    EXPECT_TRUE(local->toString(QUrl::FullyEncoded).startsWith(QStringLiteral("https://wa.me/8562055551234?text=")));
    EXPECT_EQ(local->toString(QUrl::FullyEncoded).count(QLatin1Char('&')), 0); // the text stays one value
    // The first five characters of the query are "text=", and decoding the rest must give the
    // message back, Lao letters and ampersand included.
    EXPECT_EQ(QUrl::fromPercentEncoding(local->query(QUrl::FullyEncoded).mid(5).toUtf8()), text);
    // Seven digits without a mobile prefix give no link at all.
    EXPECT_FALSE(core::whatsappUri(QStringLiteral("555 1234"), text));
    // The third argument replaces the default wa.me base.
    EXPECT_EQ(core::whatsappUri(QStringLiteral("02055551234"), {}, QStringLiteral("https://chat.example/"))->host(),
              QStringLiteral("chat.example"));

    const LiveBuyer keo(Json{{"name", "Keo"}, {"codes", Json::array({"A1", "B2"})}, {"total", 1250000}, {"url", "https://p/1"}});
    EXPECT_EQ(core::buyerMessage(keo, QStringLiteral("₭"), 24, QStringLiteral("ສົ່ງທ້າຍປີ")),
              QStringLiteral("ສະບາຍດີ Keo 🙏\n"
                             "ລາຍການ CF ຈາກໄລບ໌ \"ສົ່ງທ້າຍປີ\": A1, B2\n"
                             "ລວມ 1,250,000 ₭\n"
                             "ກົດລິ້ງເພື່ອໃສ່ທີ່ຢູ່ ແລະ ຊຳລະພາຍໃນ 24 ຊົ່ວໂມງ:\n"
                             "https://p/1"));
    // With no codes, total, link or title the message still has five lines: the quoted title goes,
    // the total reads 0 and the last line is empty. Splitting keeps that empty line, so the count
    // holds.
    const LiveBuyer none(Json{{"name", "Noy"}});
    const QStringList lines = core::buyerMessage(none, QStringLiteral("ບາດ"), 12, {}).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("ລາຍການ CF ຈາກໄລບ໌: "));
    EXPECT_EQ(lines[2], QStringLiteral("ລວມ 0 ບາດ"));
    EXPECT_EQ(lines[4], QString());
}

} // namespace
