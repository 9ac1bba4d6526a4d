// The block lists of `config/sf_blocked` in a real local store.

#include "data/storefront/cod_guard.h"

#include "data/repo_fixture.h"

namespace {

using base::Json;

// Exercises a guard that keeps blocked phones and blocked IP addresses as two lists in one stored
// document. The tests change the lists through the guard, then check its answers and, where the
// stored form matters, the raw document, since writing one list has to carry the other along.
// Phones match in any of the spellings used here, addresses only as exact text. Order history is
// counted from stored online orders, or from a list the caller hands in.
class CodGuardTest : public repotest::RepoTest
{
protected:
    // The stored document without the `id` the store reads into it.
    Json blockedDoc()
    {
        Json doc = shop->documents()
                           .doc(QStringLiteral("config"), QStringLiteral("sf_blocked"))
                           .value_or(Json::object());
        doc.erase("id");
        return doc;
    }
};

TEST_F(CodGuardTest, KeepsPhonesAndAddressesApart)
{
    data::CodGuard guard(*shop, clock);
    // Unblocking what is not listed still writes the document, lists unchanged.
    guard.setBlocked(QStringLiteral("020 1111 2222"), false);
    EXPECT_EQ(blockedDoc(), (Json{{"phones", Json::array()}, {"ips", Json::array()}}));

    // Seeds an entry without a time, an element that is no object and a field the guard does not
    // keep, so the next writes start from untidy data.
    shop->documents().setDoc(QStringLiteral("config"), QStringLiteral("sf_blocked"),
            Json{{"phones", Json::array({Json{{"phone", "020 5555 1234"}}, "junk"})},
                    {"extra", 1}});
    guard.setBlocked(QStringLiteral("+856 20 5555 1234"), true, QStringLiteral("Noy"), QStringLiteral("Keo"));
    // Without this step the time check below could not tell a renewed entry from one that kept its
    // first time.
    clock.advance(1000);
    guard.setBlocked(QStringLiteral("020 7777 8888"), true);
    // The seeded 020 5555 1234, the +856 form and this one without its leading 0 all come down to
    // 02055551234, so the number moves behind the other one instead of being listed twice.
    guard.setBlocked(QStringLiteral("2055551234"), true, QStringLiteral("Noy"));
    const auto phones = guard.blockedList();
    ASSERT_EQ(phones.size(), 2u);
    EXPECT_EQ(phones[1]["phone"], "02055551234"); // one entry, the newest, at the end
    EXPECT_EQ(phones[1]["ms"], clock.nowMs());
    EXPECT_TRUE(guard.isBlocked(QStringLiteral("020-5555-1234")));
    EXPECT_FALSE(guard.isBlocked(QStringLiteral("856")));

    const Json phonesBefore = blockedDoc()["phones"];
    guard.setIpBlocked(QStringLiteral("10.0.0.7"), true, QStringLiteral("Noy"));
    guard.setIpBlocked(QStringLiteral("10.0.0.8"), true);
    guard.setIpBlocked(QStringLiteral(""), true);
    const Json doc = blockedDoc();
    EXPECT_EQ(doc["phones"], phonesBefore);
    EXPECT_FALSE(doc.contains("extra"));
    EXPECT_TRUE(guard.isIpBlocked(QStringLiteral("10.0.0.7")));
    EXPECT_FALSE(guard.isIpBlocked(QStringLiteral("10.0.0.7 ")));
    guard.setIpBlocked(QStringLiteral("10.0.0.7"), false);
    EXPECT_EQ(guard.blockedIpList().size(), 1u);

    // Yet another spelling finds the same entry, and removing it leaves the one remaining address
    // in place.
    guard.setBlocked(QStringLiteral("20 5555 1234"), false);
    EXPECT_FALSE(guard.isBlocked(QStringLiteral("02055551234")));
    EXPECT_EQ(blockedDoc()["ips"].size(), 1u);
}

TEST_F(CodGuardTest, ReadsHistoryFromStoredOrders)
{
    data::CodGuard guard(*shop, clock);
    // Of three orders only the two completed ones count as received; their phone is matched
    // although it is spelled differently from the one asked for.
    for (const char *status : {"completed", "completed", "new"})
        shop->documents().addDoc(QStringLiteral("online_orders"),
                Json{{"status", status}, {"customer", Json{{"phone", "020 5555 1234"}}}});
    guard.setBlocked(QStringLiteral("02055551234"), true);
    const core::PhoneHistory h = guard.phoneHistory(QStringLiteral("+856 20 5555 1234"), QStringLiteral("none"));
    EXPECT_EQ(h.received, 2);
    EXPECT_TRUE(h.blocked);
    // A list handed in takes the place of the stored orders, so an empty one gives 0 even though
    // two completed orders are stored.
    const std::vector<Json> given;
    EXPECT_EQ(guard.phoneHistory(QStringLiteral("02055551234"), {}, &given).received, 0);
}

} // namespace
