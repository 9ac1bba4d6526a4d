/*
 * Checks the conversion between stored menu settings and the set of menu ids that are hidden.
 * Reading goes through menuHiddenOf, writing through menuConfigOf, and the round trip chains the
 * two through JSON text. The ids tickets and rent are hidden unless menuShown names them, while
 * other ids are hidden only when menuHidden names them. Always-shown ids drop out of the set on
 * the way, and isMenuIdHidden refuses them again when asked about a single id.
 */
#include "core/menu/menu_hidden_set.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

core::MenuIdSet ids(std::initializer_list<const char16_t *> list)
{
    core::MenuIdSet out;
    for (const char16_t *s : list)
        out.insert(QString::fromUtf16(s));
    return out;
}

base::Json parse(const char *text)
{
    return base::parseJson(QByteArray(text));
}

TEST(MenuHiddenSet, ReadsTheStoredLists)
{
    struct Case
    {
        const char *name;
        const char *config;
        core::MenuIdSet expected;
    };
    const Case cases[] = {
            {"neither key", "{}", ids({u"tickets", u"rent"})},
            {"not a map", "[1, 2]", ids({u"tickets", u"rent"})},
            {"hidden ids", R"({"menuHidden": ["stock", "debt"]})",
                    ids({u"stock", u"debt", u"tickets", u"rent"})},
            {"shown switches default-hidden on", R"({"menuShown": ["rent"]})", ids({u"tickets"})},
            {"both shown", R"({"menuShown": ["tickets", "rent"], "menuHidden": []})", ids({})},
            // Always-shown ids never hide, and menuHidden alone does not decide tickets.
            {"always shown and default hidden in menuHidden",
                    R"({"menuHidden": ["pos", "settings", "tickets", "kitchen"], "menuShown": ["tickets"]})",
                    ids({u"kitchen", u"rent"})},
            {"unknown ids are kept", R"({"menuHidden": ["gone"]})",
                    ids({u"gone", u"tickets", u"rent"})},
            {"wrong shapes are skipped", R"({"menuHidden": "stock", "menuShown": {"rent": true}})",
                    ids({u"tickets", u"rent"})},
            {"mixed element types",
                    R"({"menuHidden": [1, null, "debt", ["x"], {"a": 1}], "menuShown": [true, "rent", 3]})",
                    ids({u"debt", u"tickets"})},
    };
    for (const Case &c : cases) {
        // Every row reaches the same EXPECT line, so the trace is what tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::menuHiddenOf(parse(c.config)), c.expected);
    }
}

TEST(MenuHiddenSet, WritesSortedLists)
{
    // tickets and rent are hidden without being named, so the default state writes two empty
    // lists; both keys are still written.
    EXPECT_EQ(core::menuConfigOf(ids({u"tickets", u"rent"})),
            parse(R"({"menuHidden": [], "menuShown": []})"));
    EXPECT_EQ(core::menuConfigOf(ids({})),
            parse(R"({"menuHidden": [], "menuShown": ["rent", "tickets"]})"));
    // Editor switched tickets on and stock off; both lists come out sorted.
    EXPECT_EQ(core::menuConfigOf(ids({u"stock", u"rent", u"debt", u"audit"})),
            parse(R"({"menuHidden": ["audit", "debt", "stock"], "menuShown": ["tickets"]})"));
    // Comparing the text as well pins the key order and the compact form without spaces.
    EXPECT_EQ(base::dumpJson(core::menuConfigOf(ids({}))),
            QByteArray(R"({"menuHidden":[],"menuShown":["rent","tickets"]})"));
}

TEST(MenuHiddenSet, RoundTripsMinusAlwaysShown)
{
    const core::MenuIdSet sets[] = {
            ids({}),
            ids({u"tickets"}),
            ids({u"rent", u"stock", u"members"}),
            ids({u"pos", u"shift", u"kitchen", u"tickets", u"unknownId"}),
            ids({u"settings", u"manual", u"admin"}),
    };
    for (const core::MenuIdSet &h : sets) {
        core::MenuIdSet expected = h;
        // An always-shown id does not survive storing, so the set holding pos comes back without
        // it. An unknown id such as unknownId does survive.
        expected.subtract(core::alwaysShownMenuIds());
        const base::Json stored = base::parseJson(base::dumpJson(core::menuConfigOf(h)));
        EXPECT_EQ(core::menuHiddenOf(stored), expected) << base::dumpJson(stored).toStdString();
    }
}

TEST(MenuHiddenSet, AlwaysShownIdsAreNeverHidden)
{
    // pos is in the set and still answers false, because the always-shown rule overrides
    // membership; debt answers false simply because it is absent.
    const core::MenuIdSet all = ids({u"pos", u"stock"});
    EXPECT_FALSE(core::isMenuIdHidden(u"pos"_s, all));
    EXPECT_TRUE(core::isMenuIdHidden(u"stock"_s, all));
    EXPECT_FALSE(core::isMenuIdHidden(u"debt"_s, all));
}

} // namespace
