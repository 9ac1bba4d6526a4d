// A declared preference reads a stored value as base::Prefs' typed getters do: a missing key
// or a value of another kind gives the declared default; a family keys each member by name.

#include "base/pref_key.h"
#include "base/prefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each key bundles a stored name, a reader that carries the default and a writer to JSON. The
// default is part of the reader's type, so callers of read() never pass one.
const base::PrefKey<qint64> kPort{QLatin1String("port"), base::intOr<9100>, base::intJson};
const base::PrefKey<bool> kOn{QLatin1String("on"), base::boolOr<true>, base::boolJson};
// There is no default text here: a missing key and a value that is not text both read as nullopt.
const base::PrefKey<std::optional<QString>> kPath{QLatin1String("path"), base::prefText, base::optTextJson};
// A family holds only the prefix; the member name is given at each call.
const base::PrefFamily<double> kOffset{QLatin1String("offset_"), base::doubleOr0, base::doubleJson};

} // namespace

TEST(PrefKey, AStoredValueOfAnotherKindReadsAsTheDefault)
{
    // Every row stores one value under all three keys, so it shows how each kind reads the same
    // thing. The text "9200" is a path but not a port, which keeps 9100, and the number 9200.7 is
    // cut to 9200, not rounded up.
    const struct
    {
        std::optional<base::Json> stored;
        qint64 port;
        bool on;
        std::optional<QString> path;
    } cases[] = {
            {std::nullopt, 9100, true, std::nullopt},
            {base::Json("9200"), 9100, true, u"9200"_s},
            {base::Json(9200), 9200, true, std::nullopt},
            {base::Json(9200.7), 9200, true, std::nullopt}, // a whole number, as Prefs::getInt
            {base::Json(false), 9100, false, std::nullopt},
            {base::Json(" a "), 9100, true, u" a "_s}, // text is kept as stored
    };
    for (const auto &c : cases) {
        base::MemoryPrefs prefs;
        // With nothing stored no key is written at all, which tests a missing key and not a stored
        // null.
        if (c.stored) {
            prefs.setValue(u"port"_s, *c.stored);
            prefs.setValue(u"on"_s, *c.stored);
            prefs.setValue(u"path"_s, *c.stored);
        }
        const std::string shown = c.stored ? c.stored->dump() : "missing";
        EXPECT_EQ(kPort.read(prefs), c.port) << shown;
        EXPECT_EQ(kOn.read(prefs), c.on) << shown;
        EXPECT_EQ(kPath.read(prefs), c.path) << shown;
        // Comparing with the plain getter, given the same default, keeps the two ways of reading
        // from drifting apart.
        EXPECT_EQ(kPort.read(prefs), prefs.getInt(u"port"_s, 9100)) << shown;
        EXPECT_EQ(kOn.read(prefs), prefs.getBool(u"on"_s, true)) << shown;
    }
}

TEST(PrefKey, WritesUnderItsNameAndClears)
{
    base::MemoryPrefs prefs;
    kPort.write(prefs, 631);
    kPath.write(prefs, u"logo.png"_s);
    EXPECT_EQ(prefs.getInt(u"port"_s), 631);
    EXPECT_EQ(prefs.getString(u"path"_s), u"logo.png"_s);
    EXPECT_TRUE(kPath.isSet(prefs));
    // Clearing must remove the key itself; a null left behind would still count as contained.
    kPath.clear(prefs);
    EXPECT_FALSE(prefs.contains(u"path"_s));

    kOffset.write(prefs, u"AA:BB"_s, 1.5);
    // The member name is appended unchanged to the prefix, colon included.
    EXPECT_EQ(prefs.getDouble(u"offset_AA:BB"_s), 1.5);
    EXPECT_EQ(kOffset.read(prefs, u"AA:BB"_s), 1.5);
    EXPECT_EQ(kOffset.read(prefs, u"CC:DD"_s), 0.0) << "another member reads its default";
    kOffset.clear(prefs, u"AA:BB"_s);
    EXPECT_FALSE(kOffset.isSet(prefs, u"AA:BB"_s));
}
