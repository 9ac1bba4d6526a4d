// The bounded JSON reader that every decode edge of the program goes through.

#include "base/http.h"
#include "base/json_parse.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

using base::Json;
using base::JsonLimits;
using base::JsonRefusal;

std::string deepArray(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

std::string deepObjects(int depth)
{
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += "{\"a\":";
    return out + "1" + std::string(size_t(depth), '}');
}

std::string objectOfKeys(int n)
{
    std::string out = "{";
    for (int i = 0; i < n; ++i)
        out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return out + "}";
}

TEST(BoundedJson, RefusesWhatBreaksALimitAndSaysWhich)
{
    struct Case
    {
        const char *name;
        std::string text;
        JsonLimits limits;
        JsonRefusal why;
    };
    JsonLimits fewValues;
    fewValues.maxValues = 3;
    JsonLimits shortText;
    shortText.maxBytes = 4;
    const Case cases[] = {
            {"deepTopLevel", deepArray(100000), {}, JsonRefusal::TooDeep},
            {"deepInField", "{\"x\":" + deepArray(65) + "}", {}, JsonRefusal::TooDeep},
            {"deepObjects", deepObjects(100), {}, JsonRefusal::TooDeep},
            {"tooManyKeys", objectOfKeys(1001), JsonLimits::message(), JsonRefusal::TooManyKeys},
            {"tooManyValues", "[1,2,3,4]", fewValues, JsonRefusal::TooManyValues},
            {"tooLong", "[1,2]", shortText, JsonRefusal::TooLarge},
            {"invalidUtf8", "[\"\xff\"]", {}, JsonRefusal::Malformed},
            {"rawNul", std::string("[\"a\0\"]", 6), {}, JsonRefusal::Malformed},
            {"truncated", "{\"a\":", {}, JsonRefusal::Malformed},
            {"trailing", "{} {}", {}, JsonRefusal::Malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JsonRefusal why = JsonRefusal::None;
        EXPECT_FALSE(base::tryParseBoundedJson(c.text, c.limits, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_THROW(base::parseBoundedJson(c.text, c.limits), base::DecodeError);
    }
    // The program's plain readers and server replies refuse the same deep input.
    EXPECT_THROW(base::parseJson(QByteArray::fromStdString(deepArray(100000))), base::DecodeError);
    EXPECT_FALSE(base::tryParseJson(QByteArray::fromStdString("{\"x\":" + deepArray(100000) + "}")));
    base::HttpReply reply;
    reply.status = 200;
    reply.body = QByteArray::fromStdString("{\"items\":" + deepArray(5000) + "}");
    EXPECT_FALSE(reply.json());
    reply.body = QByteArray::fromStdString(objectOfKeys(2000));
    EXPECT_FALSE(reply.json()) << "replies are read under the caps of one message";
}

TEST(BoundedJson, ReadsWhatThePlainParserReads)
{
    const std::string text = R"({"b":1,"a":[true,null,2.5,-3,18446744073709551615,"ກາເຟ\u0000"],"c":{"d":{}},"b":2})";
    const auto v = base::tryParseBoundedJson(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Json::parse(text)); // a repeated key keeps its last value
    EXPECT_EQ(v->begin().key(), "b");  // and keys keep their order
    EXPECT_EQ(v->dump(), Json::parse(text).dump());
    // Objects inside arrays and objects, one past the keys that are looked up by scanning,
    // each with a repeated key; read with room for more keys at the top, which changes
    // nothing read and keeps the keys' order when more are added.
    std::string wide = objectOfKeys(40);
    wide.insert(wide.size() - 1, ",\"k3\":[{\"z\":1,\"y\":2,\"z\":3}],\"k0\":{\"b\":{},\"a\":[]}");
    const std::string mixed = "{\"w\":" + wide + ",\"l\":[" + wide + ",{\"q\":1,\"q\":[" + wide + "]}],\"w\":" + wide + "}";
    for (const std::size_t room : {std::size_t(0), std::size_t(9)}) {
        SCOPED_TRACE(room);
        auto read = base::tryParseBoundedJson(mixed, {}, nullptr, room);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->dump(), Json::parse(mixed).dump());
        (*read)["new"] = 1;
        (*read)["w"] = 2;
        Json plain = Json::parse(mixed);
        plain["new"] = 1;
        plain["w"] = 2;
        EXPECT_EQ(read->dump(), plain.dump());
    }
    const std::string nested = "{\"x\":" + deepArray(62) + "}";
    EXPECT_TRUE(base::tryParseBoundedJson(nested)); // 63 levels: within the limit
}

// The plain parser's key-order-keeping objects cost the square of their keys; this reader
// stays linear, repeated keys included: one object of 100,000 keys costs about what ten of
// 10,000 do (the square would cost ten times that). Timed against each other in this test,
// each turn the same amount of work so a busy machine slows both alike, the fastest of a few
// turns each.
TEST(BoundedJson, ManyKeysCostLinearTime)
{
    const auto withRepeat = [](int keys) {
        std::string text = objectOfKeys(keys);
        text.insert(text.size() - 1, ",\"k5\":\"again\"");
        return text;
    };
    const std::string small = withRepeat(10000);
    const std::string large = withRepeat(100000);
    const auto v = base::tryParseBoundedJson(large);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 100000u);
    EXPECT_EQ((*v)["k5"], "again");
    EXPECT_EQ(std::next(v->begin(), 5).key(), "k5");

    const auto time = [](const std::string &text, int times) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(base::tryParseBoundedJson(text));
        return t.nsecsElapsed();
    };
    qint64 tenSmallNs = std::numeric_limits<qint64>::max(), largeNs = tenSmallNs;
    for (int turn = 0; turn < 3; ++turn) {
        tenSmallNs = std::min(tenSmallNs, time(small, 10));
        largeNs = std::min(largeNs, time(large, 1));
    }
    EXPECT_LT(largeNs, 4 * tenSmallNs) << "ten of 10,000 keys: " << tenSmallNs / 1000 << " us, one of 100,000: "
                                       << largeNs / 1000 << " us";
}

} // namespace
