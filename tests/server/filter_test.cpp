#include "server/filter.h"
#include "server/sort_order.h"
#include "server/value_compare.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using server::Filter;
using server::FilterError;

const Json kRecord = Json::parse(R"({
    "id": "abc", "shop": "s1", "updated": "2025-01-01 10:00:00.123Z", "queue_no": 7,
    "total": 12.5, "deleted": false, "note": "Hello World", "code": "42", "quote": "say \"hi\"\\now",
    "meta": {"status": "paid", "n": 3}, "empty": ""
})");

struct MatchCase
{
    const char *filter;
    bool expected;
};

const MatchCase kMatchCases[] = {
        {"", true},
        {"   ", true},
        {"shop = \"s1\"", true},
        {"shop='s1'", true},
        {"shop != \"s1\"", false},
        {"shop = \"s2\" || shop != \"s2\"", true},
        {"shop = \"s1\" && queue_no > 5", true},
        {"shop = \"s1\" && queue_no > 7", false},
        {"queue_no >= 7 && queue_no <= 7", true},
        {"queue_no < 7.5", true},
        {"total = 12.5", true},
        {"code = 42", true},           // numeric text against a number
        {"code > 41", true},
        {"deleted = false", true},
        {"deleted != true", true},
        {"missing = null", true},
        {"missing = \"\"", true},      // a field never written reads as empty
        {"missing = false", true},
        {"missing = 0", true},
        {"missing != \"x\"", true},
        {"missing > 0", false},
        {"empty = null", true},
        {"note ~ \"world\"", true},     // contains, any case
        {"note ~ \"Hello%\"", true},
        {"note ~ \"%World\"", true},
        {"note ~ \"H_llo W%\"", true},
        {"note ~ \"planet\"", false},
        {"meta.status = \"paid\"", true},
        {"meta.n > 2", true},
        {"meta.missing.deeper = null", true},
        {"note.inner = null", true},   // a path through a text reads as missing
        {"updated > \"2025-01-01 10:00:00.122Z\"", true},
        {"updated > \"2025-01-01 10:00:00.123Z\"", false},
        {"shop=\"s1\" && (updated>\"2025-01-01 10:00:00.123Z\" || (updated=\"2025-01-01 10:00:00.123Z\" && id>\"abb\"))", true},
        {"shop=\"s1\" && (updated>\"2025-01-01 10:00:00.123Z\" || (updated=\"2025-01-01 10:00:00.123Z\" && id>\"abc\"))", false},
        {"quote = \"say \\\"hi\\\"\\\\now\"", true},   // the escaping clients apply: \\ and \"
        {"quote = 'say \"hi\"\\\\now'", true},
        {"\"s1\" = shop", true},
        {"5 < queue_no", true},
        {"(((shop = \"s1\")))", true},
        {"shop = \"s1\" || queue_no = 1 && queue_no = 2", true}, // && binds tighter
        {"(shop = \"s1\" || queue_no = 1) && queue_no = 2", false},
        {"meta = \"x\"", false},
        {"meta > 1", false},           // maps have no order
};

TEST(Filter, MatchesRecordsByTable)
{
    for (const auto &c : kMatchCases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Filter::parse(c.filter).matches(kRecord), c.expected);
    }
}

TEST(Filter, RefusesMalformedText)
{
    const char *bad[] = {
            "shop =",              "= \"s1\"",        "shop \"s1\"",   "shop = \"s1",     "(shop = \"s1\"",
            "shop = \"s1\")",      "shop == \"s1\"",  "shop = s1 &&",  "shop = 's1' |",   "shop = 1.2.3",
            "@request.auth.id = \"x\"", "shop; DROP TABLE records", "a..b = 1", "shop = \"a\" shop = \"b\"",
    };
    for (const char *f : bad) {
        SCOPED_TRACE(f);
        EXPECT_THROW(Filter::parse(f), FilterError);
    }
    EXPECT_THROW(Filter::parse(std::string(100, '(') + "a=1" + std::string(100, ')')), FilterError);
    EXPECT_THROW(Filter::parse("a = \"" + std::string(9000, 'x') + "\""), FilterError);
}

TEST(Filter, LowerBoundOfUpdatedFollowsTheTree)
{
    struct Case
    {
        const char *filter;
        std::optional<std::string> bound;
    };
    const Case cases[] = {
            {"shop = \"s\"", std::nullopt},
            {"updated > \"b\"", "b"},
            {"updated >= \"b\"", "b"},
            {"updated = \"b\"", "b"},
            {"updated < \"b\"", std::nullopt},
            {"\"b\" < updated", "b"},
            {"updated > 5", std::nullopt},
            {"shop = \"s\" && updated > \"b\"", "b"},
            {"updated > \"a\" && updated > \"c\"", "c"},
            {"updated > \"c\" || updated = \"b\"", "b"},
            {"updated > \"c\" || shop = \"s\"", std::nullopt},
            {"shop=\"s\" && (updated>\"u\" || (updated=\"u\" && id>\"i\"))", "u"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Filter::parse(c.filter).lowerBound("updated"), c.bound);
    }
}

TEST(Filter, LikeMatchingStaysLinearOnHostilePatterns)
{
    const std::string text(5000, 'a');
    EXPECT_FALSE(server::likeMatch(text, std::string(50, '%') + "b"));
    EXPECT_TRUE(server::likeMatch("", "%"));
    EXPECT_TRUE(server::likeMatch("abc", "a_c%"));
}

TEST(SortOrder, OrdersByKeysWithDirections)
{
    const auto spec = server::SortOrder::parse("-at, id");
    std::vector<Json> rows = {Json{{"id", "b"}, {"at", 1}}, Json{{"id", "a"}, {"at", 2}}, Json{{"id", "a"}, {"at", 1}},
                              Json{{"id", "c"}}};
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return spec.less(a, b); });
    std::vector<std::string> ids;
    for (const auto &r : rows)
        ids.push_back(r["id"].get<std::string>() + std::to_string(r.value("at", 0)));
    EXPECT_EQ(ids, (std::vector<std::string>{"a2", "a1", "b1", "c0"})); // missing sorts as null: last when descending

    EXPECT_TRUE(server::SortOrder::parse("updated,id").followsUpdatedIndex());
    EXPECT_TRUE(server::SortOrder::parse("+updated").followsUpdatedIndex());
    EXPECT_FALSE(server::SortOrder::parse("-updated,id").followsUpdatedIndex());
    EXPECT_FALSE(server::SortOrder::parse("id,updated").followsUpdatedIndex());
    EXPECT_THROW(server::SortOrder::parse("updated;drop"), FilterError);
    EXPECT_THROW(server::SortOrder::parse("-"), FilterError);
}

} // namespace
