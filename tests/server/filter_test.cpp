/*
 * Tests record filters, the LIKE matcher and sort orders by calling them directly, with no server
 * started. Filter text is parsed first, then the result is matched against one fixed JSON record
 * or asked for a lower bound of `updated`. Text that does not parse must throw FilterError, for
 * sort orders as well. The LIKE test also reads a step count, so cost is judged by work done and
 * not by the clock.
 */
#include "server/filter.h"
#include "server/sort_order.h"
#include "server/value_compare.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using server::Filter;
using server::FilterError;

// The field types matter to the table below: `code` is a number written as text, `meta` is a map
// for dotted paths, `empty` is present but blank, and `missing` is left out. In the raw string
// only JSON undoes the escapes, so `quote` holds say "hi"\now.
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

// The long cases on `updated` and `id` are the condition for reading on after a given row: a later
// time, or the same time and a greater id. The record's id is abc, so it comes after abb but not
// after itself.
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
    // Both texts are well formed, so only size can be the reason to refuse them: 100 nested
    // parentheses, then a 9000-byte literal.
    EXPECT_THROW(Filter::parse(std::string(100, '(') + "a=1" + std::string(100, ')')), FilterError);
    EXPECT_THROW(Filter::parse("a = \"" + std::string(9000, 'x') + "\""), FilterError);
}

// The bound is a value that no matching record's `updated` can be below. `&&` takes the greater
// bound of its sides, a and c giving c, and a bound on one side is enough. `||` takes the smaller,
// c and b giving b, and has none if either side has none. The bound does not say whether the value
// itself matches, so > and >= give the same one.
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

// Three bytes of UTF-8 for a code point of the Thai and Lao blocks.
std::string likeChar3(char32_t c)
{
    // U+0E01 becomes E0 B8 81: its top four bits are 0, the middle six are hex 38 and the low six
    // 01. Three bytes are right only from U+0800 to U+FFFF.
    return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

// The patterns a client may send (at most 512 bytes) that make a backtracking matcher try
// every split of the text: each costs at most one step per character of the text per 64 of
// the pattern, and twice the text costs twice the steps.
TEST(Filter, LikeMatchingStaysLinearOnHostilePatterns)
{
    // 255 pairs make 510 bytes, so the two-byte ending of the failing case brings the pattern to
    // exactly 512.
    std::string manySegments;
    for (int i = 0; i < 255; ++i)
        manySegments += "%a";
    std::string distinctWide;
    for (char32_t c = 0x0E01; c < 0x0E01 + 170; ++c)
        distinctWide += likeChar3(c);
    // Only the first 169 of the 170 characters are used, so the last one of distinctWide never
    // occurs: the pattern can line up for 169 characters and must still fail.
    std::string wideText;
    for (int i = 0; i < 400; ++i)
        wideText += likeChar3(0x0E01 + char32_t(i % 169));
    struct Case
    {
        const char *name;
        std::string pattern;
        std::string text; // repeated to make the texts
        bool matches;
    };
    const Case cases[] = {
            {"runs of percent then a missing letter", std::string(50, '%') + "b", "a", false},
            {"many one-letter segments", manySegments + "%b", "a", false},
            {"many one-letter segments that match", manySegments + "%", "a", true},
            {"one segment of 511 underscores", std::string(511, '_') + "b", "a", false},
            {"a long contains pattern that almost matches", std::string(500, 'a') + "b", "a", false},
            {"underscores and letters anchored at both ends", "a" + std::string(200, '_') + "b", "a", false},
            {"170 distinct wide characters", "%" + distinctWide + "%", wideText, false},
            {"wide text against a letter pattern", std::string(100, '%') + "x_y", wideText, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.pattern.size(), 512u);
        std::string text;
        size_t before = 0;
        // The text grows from the previous size by whole copies of c.text. The wide text has 1200
        // bytes, giving 4800, 8400 and 16800: never more than double the size before, as the
        // growth check below needs.
        for (const size_t bytes : {4000u, 8000u, 16000u}) {
            while (text.size() < bytes)
                text += c.text;
            size_t steps = 0;
            EXPECT_EQ(server::likeMatch(text, c.pattern, steps), c.matches) << bytes;
            if (!c.matches)
                EXPECT_GT(steps, text.size() / 8) << bytes; // the whole text was read
            // A 512-byte pattern is allowed 512 / 64 + 2 = 10 steps per byte of text, so 40000
            // steps at 4000 bytes.
            EXPECT_LE(steps, text.size() * (c.pattern.size() / 64 + 2)) << bytes;
            if (before > 0)
                EXPECT_LE(steps, 2 * before + 64) << bytes;
            before = steps;
        }
    }
    EXPECT_TRUE(server::likeMatch("", "%"));
    EXPECT_TRUE(server::likeMatch("abc", "a_c%"));
    // Cutting 30 bytes drops ten whole characters, which % has to take up; the other 160 match one
    // by one and _ takes the y.
    EXPECT_TRUE(server::likeMatch("x" + distinctWide + "y", "x%" + distinctWide.substr(30) + "_"));
}

TEST(SortOrder, OrdersByKeysWithDirections)
{
    const auto spec = server::SortOrder::parse("-at, id");
    std::vector<Json> rows = {Json{{"id", "b"}, {"at", 1}}, Json{{"id", "a"}, {"at", 2}}, Json{{"id", "a"}, {"at", 1}},
                              Json{{"id", "c"}}};
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return spec.less(a, b); });
    std::vector<std::string> ids;
    // A row without `at` is labelled 0, so c0 stands for the missing value, not for a stored zero.
    for (const auto &r : rows)
        ids.push_back(r["id"].get<std::string>() + std::to_string(r.value("at", 0)));
    EXPECT_EQ(ids, (std::vector<std::string>{"a2", "a1", "b1", "c0"})); // missing sorts as null: last when descending

    // The order has to begin with ascending `updated`; a descending key, or `id` in front, rules
    // the index out.
    EXPECT_TRUE(server::SortOrder::parse("updated,id").followsUpdatedIndex());
    EXPECT_TRUE(server::SortOrder::parse("+updated").followsUpdatedIndex());
    EXPECT_FALSE(server::SortOrder::parse("-updated,id").followsUpdatedIndex());
    EXPECT_FALSE(server::SortOrder::parse("id,updated").followsUpdatedIndex());
    EXPECT_THROW(server::SortOrder::parse("updated;drop"), FilterError);
    EXPECT_THROW(server::SortOrder::parse("-"), FilterError);
}

} // namespace
