/*
 * Checks that the shop's lists survive being written to a backup and read again. encodeBackup
 * writes all five lists as one JSON object, and decodeBackup returns an optional for each list, so
 * that a key that was not in the file stays distinct from an empty list. A file with one bad part
 * throws and gives no lists at all.
 */
#include "core/counter/counter_backup.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

namespace {

// The clock a record without a readable time is read on.
const base::ManualClock backupReadClock;

} // namespace

using namespace Qt::StringLiterals;

namespace {

TEST(CounterBackup, EmptyListsGiveTheFiveKeysInOrder)
{
    EXPECT_EQ(core::encodeBackup({}),
            R"({"products":[],"sales":[],"expenses":[],"members":[],"rewards":[]})");
}

TEST(CounterBackup, ListsRoundTripAndMissingKeysStayUnread)
{
    core::CounterBackup lists;
    core::Member noy(u"m1"_s, u"ນ້ອຍ"_s, u"020"_s);
    noy.points = 40;
    lists.members = {noy};
    lists.rewards = {core::Reward(u"r1"_s, u"ນ້ຳ"_s, 0xFFF57C00, 3)};
    const core::RestoredLists back =
            core::decodeBackup(core::encodeBackup(lists), core::ShopCurrency::kip, backupReadClock);
    // products was written as an empty list and has to come back present. The assertion also
    // guards the dereferences below.
    ASSERT_TRUE(back.members && back.rewards && back.products);
    EXPECT_EQ(back.members->at(0).name, u"ນ້ອຍ"_s);
    EXPECT_EQ(back.members->at(0).points, 40);
    EXPECT_EQ(back.rewards->at(0).color, 0xFFF57C00u);
    EXPECT_TRUE(back.products->isEmpty());

    const core::RestoredLists only = core::decodeBackup(
            R"({"members":[{"id":"m2","name":"Ka"}],"sales":null,"rewards":[{"id":"r","name":"x","color":1}]})",
            core::ShopCurrency::kip, backupReadClock);
    // A null counts the same as a missing key, so neither of them turns into an empty list.
    EXPECT_FALSE(only.products || only.sales || only.expenses);
    ASSERT_TRUE(only.members && only.rewards);
    EXPECT_EQ(only.members->at(0).phone, QString()) << "a missing text reads empty";
    EXPECT_EQ(only.rewards->at(0).weight, 1) << "weight defaults to 1";
    EXPECT_TRUE(core::restoreSuccessText(only).contains(u"ສະມາຊິກ 1"_s));
}

TEST(CounterBackup, BadFilesAreRefusedWhole)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The case with sales as an object also holds a valid product list, which shows that a good
    // list is not returned beside a bad one. The byte 0xFF cannot occur in UTF-8. A reward must
    // have its color, although its weight may be left out.
    const Case cases[] = {
            {"not utf-8", QByteArray("{\"members\":[{\"id\":\"a\",\"name\":\"\xff\"}]}")},
            {"not json", "members: none"},
            {"not an object", "[]"},
            {"sales an object", R"({"products":[{"id":"p","name":"a"}],"sales":{"id":"o"}})"},
            {"element not an object", R"({"members":[1]})"},
            {"reward without color", R"({"rewards":[{"id":"r","name":"x","weight":2}]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(core::decodeBackup(c.bytes, core::ShopCurrency::kip, backupReadClock), base::DecodeError);
    }
}

} // namespace
