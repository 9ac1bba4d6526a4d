/*
 * Checks the value rules of the document store: how times are encoded and decoded, how values are
 * ordered, how paths are looked up and how the markers in a write are resolved. A time is stored
 * as a map with the single entry "__ts" in milliseconds, and the encoding, decoding and comparing
 * tests all rest on that form. For writes, resolveFieldValues works out list unions and top-level
 * server times, splitIncrements separates the increments left over, and expandDottedInto merges
 * dotted keys into the stored maps. Many checks compare dump() text, so that key order and the
 * spelling of whole and real numbers count too.
 */
#include "core/docstore/backend/fs_values.h"

#include "base/clock.h"
#include "core/docstore/field_value.h"
#include "core/docstore/timestamp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using base::Json;
using namespace std::chrono;

TEST(FsTimestamp, RoundsMicrosecondsDownAndKeepsTheStoredForm)
{
    // 1999999 microseconds are 1999.999 ms, which becomes 1999 and not 2000.
    const core::MicroTime almostTwo{microseconds(1999999)};
    const Json stored = core::encodeFsValue(almostTwo);
    EXPECT_EQ(stored, Json::parse(R"({"__ts":1999})"));
    EXPECT_EQ(core::Timestamp::fromJson(core::decodeFsValue(stored)), core::Timestamp(1999));

    // Rounding down takes -1 microsecond to -1 ms. Cutting toward zero would give 0.
    EXPECT_EQ(core::Timestamp::fromDate(core::MicroTime{microseconds(-1)}).millisecondsSinceEpoch(),
            -1);
    EXPECT_EQ(core::encodeFsValue(core::Timestamp(0)).dump(), R"({"__ts":0})");

    base::ManualClock clock(1735689600123);
    EXPECT_EQ(core::Timestamp::now(clock).millisecondsSinceEpoch(), 1735689600123);
}

TEST(FsTimestamp, ShowsLocalTimeWithoutZone)
{
    // The tests run in Asia/Vientiane, seven hours ahead of UTC.
    EXPECT_EQ(core::Timestamp(1735689600123).toString(), QStringLiteral("2025-01-01T07:00:00.123"));
    // The epoch is midnight in UTC, so hour 7 shows that toDate() gives local time as well.
    EXPECT_EQ(core::Timestamp(0).toDate().time().hour(), 7);
}

TEST(FsDecode, OnlyASingleNumericTsEntryIsATime)
{
    struct Case
    {
        const char *name;
        const char *json;
        const char *decoded;
    };
    // Decoding cuts toward zero: 5.9 becomes 5 and -1.5 becomes -1. This differs from the
    // microsecond conversion, which rounds down. The nested case shows that decoding reaches into
    // lists and maps.
    const Case cases[] = {
            {"real truncated", R"({"__ts":5.9})", R"({"__ts":5})"},
            {"text stays a map", R"({"__ts":"5"})", R"({"__ts":"5"})"},
            {"second key stays a map", R"({"__ts":5,"x":1})", R"({"__ts":5,"x":1})"},
            {"nested in list and map", R"({"a":[{"__ts":2.5}],"b":{"c":{"__ts":-1.5}}})",
                    R"({"a":[{"__ts":2}],"b":{"c":{"__ts":-1}}})"},
            {"key order kept", R"({"z":1,"a":2})", R"({"z":1,"a":2})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::decodeFsMap(Json::parse(c.json)).dump(), Json::parse(c.decoded).dump());
    }
    // Text under "__ts" gives an empty result rather than an exception or a time of 0.
    EXPECT_FALSE(core::Timestamp::fromJson(Json::parse(R"({"__ts":"5"})")));
}

TEST(FsCompare, OrdersKindsThenValues)
{
    struct Case
    {
        const char *name;
        const char *a;
        const char *b;
        int sign;
    };
    // The kinds rank none, bool, number, time, text, map, and values matter only within one kind.
    // So a time of 1 ms still sorts after the number 99999999999. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so integers must not be compared as doubles.
    // 18446744073709551615 is what -1 turns into when converted to unsigned, so mixed signs need
    // care as well.
    const Case cases[] = {
            {"none before false", "null", "false", -1},
            {"false before true", "false", "true", -1},
            {"real and integer by value", "2", "1.5", 1},
            {"integer equals whole real", "3", "3.0", 0},
            {"number before text", "10", "\"9\"", -1},
            {"bool before number", "true", "0", -1},
            {"time after number", R"({"__ts":1})", "99999999999", 1},
            {"time before text", R"({"__ts":1})", "\"a\"", -1},
            {"times by ms", R"({"__ts":5})", R"({"__ts":5.7})", 0},
            {"text by code unit", "\"B\"", "\"a\"", -1},
            {"text prefix first", "\"ab\"", "\"abc\"", -1},
            // U+1F600 is a surrogate pair (D83D ...), which sorts before U+FF01 in UTF-16.
            {"astral before high BMP", "\"\\ud83d\\ude00\"", "\"\\uff01\"", -1},
            {"text before map", "\"z\"", R"({"a":1})", -1},
            {"equal maps in any key order", R"({"a":1,"b":[1,2]})", R"({"b":[1,2.0],"a":1})", 0},
            {"lists by text", "[1,2]", "[1,3]", -1},
            {"big integers exactly", "9007199254740993", "9007199254740992", 1},
            {"unsigned against negative", "18446744073709551615", "-1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int r = core::compareFsValues(Json::parse(c.a), Json::parse(c.b));
        // Only the sign is part of the contract, so any positive or negative result is reduced to
        // 1 or -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        // Swapping the operands must flip the sign, or sorting with this comparison would have no
        // defined order.
        const int back = core::compareFsValues(Json::parse(c.b), Json::parse(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(FsReadPath, SplitsAtEveryDot)
{
    const Json nested = Json::parse(R"({"a":{"b":3,"n":null}})");
    EXPECT_EQ(core::readPath(nested, "a.b"), Json(3));
    // The dot splits the path even when the document has a key spelled "a.b", so such a key is not
    // found. A value that is not a map ends the lookup with null as well.
    EXPECT_EQ(core::readPath(Json::parse(R"({"a.b":3})"), "a.b"), Json());
    EXPECT_EQ(core::readPath(Json::parse(R"({"a":7})"), "a.b"), Json());
    EXPECT_EQ(core::readPath(nested, "missing"), Json());
    ASSERT_NE(core::findPath(nested, "a.n"), nullptr); // held with the value null
    // readPath returns null both for a missing field and for one held as null. findPath tells them
    // apart: a null pointer here, a pointer to a null value above.
    EXPECT_EQ(core::findPath(nested, "a.x"), nullptr);
}

TEST(FsResolve, ArrayUnionAddsEachMissingElementOnce)
{
    base::ManualClock clock;
    struct Case
    {
        const char *name;
        const char *stored;
        Json elements;
        const char *expected;
    };
    // Stored elements keep their places and new ones are appended: [2] with [1,1,2] adds 1 once,
    // skips 2 and gives [2,1]. A stored value that is not a list is discarded, and maps count as
    // equal whatever their key order.
    const Case cases[] = {
            {"repeats added once", R"({"t":[2]})", Json::parse("[1,1,2]"), "[2,1]"},
            {"text replaced by list", R"({"t":"x"})", Json::parse("[1,2]"), "[1,2]"},
            {"missing field", R"({})", Json::parse("[1]"), "[1]"},
            {"equal map adds nothing", R"({"t":[{"a":1,"b":2}]})",
                    Json::parse(R"([{"b":2,"a":1}])"), R"([{"a":1,"b":2}])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json data = Json::object();
        data["t"] = core::FieldValue::arrayUnion(c.elements);
        const Json out = core::resolveFieldValues(Json::parse(c.stored), data, clock);
        EXPECT_EQ(out["t"].dump(), Json::parse(c.expected).dump());
    }

    // A dotted key is looked up as a path in the stored document.
    Json dotted = Json::object();
    dotted["a.t"] = core::FieldValue::arrayUnion(Json::parse("[3]"));
    // The union starts from the stored [1] and gives [1,3]. The result stays under the key "a.t",
    // since nesting dotted keys is the work of expandDottedInto.
    EXPECT_EQ(core::resolveFieldValues(Json::parse(R"({"a":{"t":[1]}})"), dotted, clock)["a.t"]
                      .dump(),
            "[1,3]");
}

TEST(FsResolve, ServerTimeAtTopLevelOnlyAndIncrementsLeftForTheBackend)
{
    base::ManualClock clock(5000);
    Json data = Json::object();
    data["at"] = core::FieldValue::serverTimestamp();
    data["n"] = core::FieldValue::increment(2);
    data["inner"] = Json::object();
    // A marker inside a nested map comes through unresolved, while the one at the top level
    // becomes the clock's 5000.
    data["inner"]["at"] = core::FieldValue::serverTimestamp();
    const Json out = core::resolveFieldValues(Json::object(), data, clock);
    EXPECT_EQ(out["at"].dump(), R"({"__ts":5000})");
    EXPECT_EQ(core::FieldValue::kindOf(out["n"]), core::FieldValue::Kind::Increment);
    EXPECT_EQ(
            core::FieldValue::kindOf(out["inner"]["at"]), core::FieldValue::Kind::ServerTimestamp);

    // The increment moves out of the plain part as the pair "n" and 2, and the resolved time stays
    // behind. No key may end up in both parts.
    const core::FsSplitWrite split = core::splitIncrements(out);
    ASSERT_EQ(split.increments.size(), 1u);
    EXPECT_EQ(split.increments[0].first, "n");
    EXPECT_EQ(split.increments[0].second, Json(2));
    EXPECT_FALSE(split.plain.contains("n"));
    EXPECT_TRUE(split.plain.contains("at"));
}

TEST(FsExpand, DottedKeysChangeOnlyTheirLeaves)
{
    struct Case
    {
        const char *name;
        const char *stored;
        const char *data;
        const char *expected;
    };
    // The result holds only the top-level keys that the data touches, so writing k returns no a.
    // In the first case a.x copies the stored map with z, and a.y must build on that copy, or x
    // would be lost. In the last case the dotted key adds to the map given earlier in the same
    // data.
    const Case cases[] = {
            {"two keys under one map", R"({"a":{"z":0}})", R"({"a.x":1,"a.y":2})",
                    R"({"a":{"z":0,"x":1,"y":2}})"},
            {"deep leaf keeps siblings", R"({"a":{"b":{"c":1,"d":2},"e":3}})", R"({"a.b.c":9})",
                    R"({"a":{"b":{"c":9,"d":2},"e":3}})"},
            {"non-map replaced", R"({"a":5})", R"({"a.b":1})", R"({"a":{"b":1}})"},
            {"plain key copied", R"({"a":{"z":0}})", R"({"k":1})", R"({"k":1})"},
            {"plain map then dotted key", R"({})", R"({"a":{"q":1},"a.r":2})",
                    R"({"a":{"q":1,"r":2}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::expandDottedInto(Json::parse(c.stored), Json::parse(c.data)).dump(),
                Json::parse(c.expected).dump());
    }
}

TEST(FsAdd, KeepsIntegersAndRefusesNonNumbers)
{
    // The text "5" rather than "5.0" shows that two integers stay an integer. A null start counts
    // as zero in the next check.
    EXPECT_EQ(core::addToNumber(Json(2), Json(3))->dump(), "5");
    EXPECT_EQ(core::addToNumber(Json(), Json(3))->dump(), "3");
    EXPECT_EQ(core::addToNumber(Json(2), Json(0.5))->dump(), "2.5");
    // Adding -2 to an unsigned 7 must not wrap around to a huge number.
    EXPECT_EQ(core::addToNumber(Json::parse("7"), Json(-2))->dump(), "5"); // parsed unsigned
    // Text is not taken as zero: the result is empty, and the caller has to deal with that.
    EXPECT_FALSE(core::addToNumber(Json("x"), Json(1)));
}

} // namespace
