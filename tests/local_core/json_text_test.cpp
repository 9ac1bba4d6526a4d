// The store's JSON text against the library's own compact dump (invalid UTF-8 replaced), byte
// for byte: every stored map and job is written through it.

#include "local_core/json_text.h"
#include "local_core/sql_values.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using base::Json;

// The replace handler matters: under the library's default one, dump() throws on malformed UTF-8
// and the broken texts could not be compared at all. With ASCII escaping off, Lao text stays as
// UTF-8 bytes.
std::string libraryText(const Json &v)
{
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends byte by byte, so a zero in the list becomes part of the string instead of ending it.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int b : values)
        s += char(b);
    return s;
}

// Texts of every kind the writer tells apart: plain, escaped, well-formed UTF-8 of each length
// and each edge of table 3-7, and what is not UTF-8 (overlong forms, surrogates, past
// U+10FFFF, cut sequences, stray continuation bytes), alone and among other text.
std::vector<std::string> edgeTexts()
{
    std::vector<std::string> texts = {"", "plain", "a\"b\\c/d", "\b\f\n\r\t", bytes({0, 1, 0x1f, 0x7f}),
            "ນາງ ແກ້ວ", "€ 𝄞 ß", bytes({0xc2, 0x80}), bytes({0xdf, 0xbf}), bytes({0xe0, 0xa0, 0x80}),
            bytes({0xed, 0x9f, 0xbf}), bytes({0xee, 0x80, 0x80}), bytes({0xf0, 0x90, 0x80, 0x80}),
            bytes({0xf4, 0x8f, 0xbf, 0xbf}), bytes({0xc0, 0x80}), bytes({0xc1, 0xbf}),
            bytes({0xe0, 0x9f, 0xbf}), bytes({0xed, 0xa0, 0x80}), bytes({0xf0, 0x8f, 0xbf, 0xbf}),
            bytes({0xf4, 0x90, 0x80, 0x80}), bytes({0xf5, 0x80, 0x80, 0x80}), bytes({0xff}),
            bytes({0x80}), bytes({0xe0, 0xa0}), bytes({0xf0, 0x90, 0x80})};
    // A copy, because the loop appends to texts and growth would invalidate the iterators of a
    // loop over texts itself.
    const std::vector<std::string> plain = texts;
    // Puts the text before a Lao letter and again before "y": the cut pair e0 a0 is followed once
    // by another lead byte, e0, and once by ASCII.
    for (const std::string &t : plain)
        texts.push_back("x\"" + t + "ນ\n" + t + "y");
    return texts;
}

// Arrays and objects are drawn up to depth 3; from depth 4 the draw is among the six scalar kinds,
// which ends the recursion.
Json randomValue(std::mt19937 &rng, int depth, const std::vector<std::string> &texts)
{
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    switch (pick(depth > 3 ? 6 : 8)) {
    case 0: return Json();
    case 1: return Json(pick(2) == 0);
    case 2: return Json(qint64(rng()) * (pick(2) ? 1 : -1) * (pick(3) ? 1 : 1000003));
    case 3: {
        const double reals[] = {0.0, -0.0, 0.1, 1.5, -2.25, 15000.0, -15000.0, 999999999999999.0,
                -999999999999999.0, 123000000000000.0, 1e14, 1e15, -1e15, 1e16, 9007199254740993.0,
                1e-4, 1e-5,
                123456789.125, 5e-324, 1.7976931348623157e308,
                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()};
        if (pick(2))
            return Json(reals[pick(int(std::size(reals)))]);
        // Scales a signed difference of two draws by a power of two from -100 to 99, so the digits
        // and exponents vary widely.
        return Json(std::ldexp(double(rng()) - double(rng()), pick(200) - 100));
    }
    // Lies above the largest qint64, so it has to be held and written as an unsigned number.
    case 4: return Json(quint64(std::numeric_limits<quint64>::max() - rng()));
    case 5: return Json(texts[size_t(pick(int(texts.size())))]);
    case 6: {
        Json a = Json::array();
        for (int n = pick(5); n > 0; --n)
            a.push_back(randomValue(rng, depth + 1, texts));
        return a;
    }
    default: {
        Json m = Json::object();
        for (int n = pick(5); n > 0; --n)
            m[texts[size_t(pick(int(texts.size())))]] = randomValue(rng, depth + 1, texts);
        return m;
    }
    }
}

TEST(JsonText, WritesEveryValueAsTheLibrarysDump)
{
    const std::vector<std::string> texts = edgeTexts();
    for (const std::string &t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(local_core::dumpText(Json(t)), libraryText(Json(t)));
        EXPECT_EQ(local_core::dumpText(Json{{t, t}}), libraryText(Json{{t, t}}));
    }
    // The binary and discarded values have no JSON form of their own, yet dump() gives text for
    // both and the writer must match it.
    const Json fixed[] = {Json::object(), Json::array(), Json(std::numeric_limits<qint64>::min()),
            Json(std::numeric_limits<qint64>::max()), Json(std::numeric_limits<quint64>::max()),
            Json::binary({1, 2, 3}, 7), Json(Json::value_t::discarded),
            Json{{"a", Json::array({1, 2.0, "x", nullptr, true})}, {"b", Json::object()}}};
    for (const Json &v : fixed)
        EXPECT_EQ(local_core::dumpText(v), libraryText(v));

    // The fixed seed repeats the same draws on each run, so the index in a failure message leads
    // back to the same value.
    std::mt19937 rng(166);
    for (int i = 0; i < 3000; ++i) {
        const Json v = randomValue(rng, 0, texts);
        ASSERT_EQ(local_core::dumpText(v), libraryText(v)) << "value " << i;
    }
}

TEST(JsonText, WritesAQStringAsTheLibraryWritesItsUtf8)
{
    // The embedded zero must not cut the output short. The lone surrogate has no UTF-8 form, so
    // the expected text is whatever Qt's own conversion makes of it.
    const QString texts[] = {QString(), QStringLiteral("INV-1"), QStringLiteral("a\"b\\c"),
            QString::fromUtf8("ນາງ ແກ້ວ \"ໃໝ່\"\n"), QString(QChar(0x7f)) + QChar(0x1f) + QChar(0),
            QString(QChar(0xd800)) + QStringLiteral("x"), QString::fromUtf8("𝄞")};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        // Starting with a bracket shows that the text is added to the buffer and does not replace
        // it.
        std::string out = "[";
        local_core::appendJsonString(out, QStringView(t));
        EXPECT_EQ(out, "[" + libraryText(Json(t.toStdString())));
    }
}

} // namespace
