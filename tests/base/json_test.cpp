/*
 * Checks the JSON helpers in two steps. A compact document is parsed and dumped back byte for
 * byte, then the typed readers are run against one flat object. There a missing or null field
 * falls back to the caller's default, while a value of the wrong kind throws DecodeError.
 */
#include "base/json.h"

#include <gtest/gtest.h>

using base::Json;

TEST(JsonModel, KeepsKeyOrderAndNumberKinds)
{
    // The keys are out of alphabetical order and 15000.0 has an empty fraction, so sorting keys or
    // shortening the number would fail the comparison.
    const QByteArray text = R"({"z":1,"a":15000.0,"m":"x","n":3})";
    const Json v = base::parseJson(text);
    EXPECT_EQ(base::dumpJson(v), text);
    EXPECT_TRUE(v["a"].is_number_float());
    EXPECT_TRUE(v["n"].is_number_integer());
    EXPECT_EQ(base::dumpJson(base::jReal(15000)), QByteArray("15000.0"));
}

TEST(JsonModel, ReadersDefaultMissingAndRefuseWrongKind)
{
    const Json m = Json::parse(R"({"name":"ກາເຟ","price":"12000","qty":2,"flag":true,"snake_key":"t","nul":null})");
    EXPECT_EQ(base::jString(m, "missing", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(base::jString(m, "nul", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(base::jString(m, "name"), QStringLiteral("ກາເຟ"));
    // "snakeKey" is absent, so the value comes from the fallback key.
    EXPECT_EQ(base::jString(m, "snakeKey", {}, "snake_key"), QStringLiteral("t"));
    EXPECT_EQ(base::jInt(m, "qty"), 2);
    EXPECT_DOUBLE_EQ(base::jDouble(m, "qty"), 2.0);
    EXPECT_DOUBLE_EQ(base::jNumber(m, "price"), 12000.0);
    EXPECT_THROW(base::jDouble(m, "price"), base::DecodeError);
    EXPECT_THROW(base::jString(m, "qty"), base::DecodeError);
    EXPECT_THROW(base::jBool(m, "name"), base::DecodeError);
    EXPECT_THROW(base::jNumber(m, "name"), base::DecodeError);
    EXPECT_THROW(base::parseJson("{bad"), base::DecodeError);
    EXPECT_FALSE(base::tryParseJson("{bad").has_value());
}
