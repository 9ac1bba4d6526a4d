/*
 * Checks a category definition in both directions through JSON and the kind it resolves to.
 * Reading fills gaps, with value and label standing in for each other and "box" for a missing
 * icon, while writing leaves out an unset kind and unset size names. effectiveKind then combines
 * the stored kind with value, label and icon.
 */
#include "core/catalogue/category_def.h"

#include "base/error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes UTF-8 text; an exception from parsing or from reading the fields reaches the caller.
core::CategoryDef read(const char *json)
{
    return core::CategoryDef::fromJson(base::parseJson(QByteArray(json)));
}

TEST(CategoryDef, ReadsWithDefaults)
{
    struct Case
    {
        const char *name;
        const char *json;
        core::CategoryDef expected;
    };
    // Expected values that stop after the icon have an empty kind and no size names. In the first
    // case the names are trimmed and the unknown size "X" is dropped.
    const Case cases[] = {
            {"all fields",
                    R"({"value": "Drink", "label": "ເຄື່ອງດື່ມ", "icon": "drink", "kind": "food",
                 "sizeNames": {"L": " ໃຫຍ່ ", "S": "ນ້ອຍ", "X": "drop"}})",
                    {u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s, u"food"_s,
                            core::TextMap{{u"S"_s, u"ນ້ອຍ"_s}, {u"L"_s, u"ໃຫຍ່"_s}}}},
            {"value from label", R"({"label": "ຢາ"})", {u"ຢາ"_s, u"ຢາ"_s, u"box"_s}},
            {"label from value", R"({"value": "pill", "icon": null})",
                    {u"pill"_s, u"pill"_s, u"box"_s}},
            {"empty map", "{}", {QString(), QString(), u"box"_s}},
            {"size names not a map", R"({"value": "a", "sizeNames": ["S"]})",
                    {u"a"_s, u"a"_s, u"box"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.json), c.expected);
    }
    // A number as the value throws, unlike a null icon or size names of the wrong shape, which
    // fall back to defaults.
    EXPECT_THROW(read(R"({"value": 12})"), base::DecodeError);
}

TEST(CategoryDef, WritesOptionalFieldsOnlyWhenSet)
{
    const core::CategoryDef plain(u"wash"_s, u"ລ້າງລົດ"_s, u"clean"_s);
    EXPECT_EQ(base::dumpJson(plain.toJson()),
            QByteArray(R"({"value":"wash","label":"ລ້າງລົດ","icon":"clean"})"));
    const core::CategoryDef full(u"Coffee"_s, u"ກາເຟ"_s, u"coffee"_s, u"drink"_s,
            core::TextMap{{u"M"_s, u"ທຳມະດາ"_s}, {u"L"_s, u"ພິເສດ"_s}});
    EXPECT_EQ(base::dumpJson(full.toJson()),
            QByteArray(R"({"value":"Coffee","label":"ກາເຟ","icon":"coffee","kind":"drink",)"
                       R"("sizeNames":{"M":"ທຳມະດາ","L":"ພິເສດ"}})"));
    // Equality covers the optional fields too, so a field lost on the way would show here.
    EXPECT_EQ(core::CategoryDef::fromJson(full.toJson()), full);
}

TEST(CategoryDef, EffectiveKind)
{
    struct Case
    {
        core::CategoryDef def;
        const char *kind;
    };
    // The fields are value, label, icon, kind. The last two rows have no telling value or icon, so
    // words in the label decide: the spicy word wins over the coffee word, and upper case does not
    // matter.
    const Case cases[] = {
            {{u"Coffee"_s, u"x"_s, u"pill"_s}, "drink"}, // the value decides before the icon
            {{u"Drink"_s, u"x"_s, u"box"_s, u"topping"_s},
                    "drink"}, // explicit topping is not taken
            {{u"med"_s, u"ຢາ"_s, u"box"_s, u"spicy"_s}, "spicy"},
            {{u"med_tab"_s, u"ຢາເມັດ"_s, u"pill"_s}, "retail"},
            {{u"x"_s, u"ຕຳ ກາເຟ"_s, u"box"_s}, "spicy"},
            {{u"own"_s, u"Iced COFFEE"_s, QString()}, "drink"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.def.label().toStdString());
        EXPECT_EQ(c.def.effectiveKind(), QString::fromLatin1(c.kind));
    }
}

} // namespace
