/*
 * Checks how offered menu items become the sections of the menu. groupMenu orders them by a fixed
 * table, drops hidden items and ids the table does not know, and leaves out groups with nothing
 * left. The tests build items with offer and flatten the sections with shape, so a whole menu
 * compares as one list of strings. The rest covers the table itself, labels, widget keys and an
 * accent colour.
 */
#include "core/menu/menu_layout.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QList<core::MenuItemData> offer(std::initializer_list<const char16_t *> ids)
{
    QList<core::MenuItemData> items;
    for (const char16_t *id : ids)
        items << core::MenuItemData{QString::fromUtf16(id), {}, 0, std::nullopt};
    return items;
}

// Gives one string per section, such as "Sell: pos,tables", so a comparison fails on a wrong group
// order, a wrong item order or a wrong English label.
QStringList shape(const QList<core::MenuSection> &sections)
{
    QStringList out;
    for (const core::MenuSection &s : sections) {
        QStringList ids;
        for (const core::MenuItemData &item : s.items)
            ids << item.id;
        out << core::menuGroupLabel(s.group, u"en"_s) + u": "_s + ids.join(u',');
    }
    return out;
}

TEST(MenuLayout, TableHasThirtyNineDistinctRowsWithDistinctIcons)
{
    // Sets drop repeats, so a size equal to the row count proves that no id or icon is used twice.
    QSet<QString> ids, icons;
    for (const core::MenuEntryRow &row : core::menuEntries()) {
        ids.insert(row.id);
        icons.insert(row.entry.icon);
        EXPECT_FALSE(row.entry.icon.isEmpty()) << row.id.toStdString();
    }
    EXPECT_EQ(core::menuEntries().size(), 39);
    EXPECT_EQ(ids.size(), 39);
    EXPECT_EQ(icons.size(), 39);
}

TEST(MenuLayout, GroupsInTableOrderWhateverTheOfferedOrder)
{
    auto items = offer({u"settings", u"members", u"pos", u"report", u"stock", u"kitchen", u"online",
            u"shift", u"tables", u"promo"});
    EXPECT_EQ(shape(core::groupMenu(items, {})),
            (QStringList{u"Sell: pos,tables,kitchen"_s, u"Online: online"_s,
                    u"Money & reports: shift,report"_s, u"Customers: members,promo"_s,
                    u"Products & stock: stock"_s, u"Shop: settings"_s}));
}

TEST(MenuLayout, HiddenItemsLeaveAndEmptyGroupsDisappear)
{
    auto items = offer({u"pos", u"online", u"qrMenu", u"stock", u"settings", u"gone"});
    const core::MenuIdSet hidden = {
            u"online"_s, u"qrMenu"_s, u"pos"_s, u"settings"_s, u"tickets"_s};
    // pos and settings are always shown; the Online group loses both items and its header;
    // an id outside the table is left out.
    EXPECT_EQ(shape(core::groupMenu(items, hidden)),
            (QStringList{u"Sell: pos"_s, u"Products & stock: stock"_s, u"Shop: settings"_s}));
    // Only online and qrMenu count: pos and settings are in the hidden set but always shown, and
    // tickets is hidden but was not offered.
    EXPECT_EQ(core::hiddenOfferedCount(items, hidden), 2);
}

TEST(MenuLayout, LaterItemWithTheSameIdWins)
{
    auto items = offer({u"online", u"online"});
    // Only the second of the two equal items gets a badge, so finding 3 in the section shows which
    // one was kept.
    items[1].badge = 3;
    const auto sections = core::groupMenu(items, {});
    ASSERT_EQ(sections.size(), 1);
    ASSERT_EQ(sections[0].items.size(), 1);
    EXPECT_EQ(sections[0].items[0].badge, 3);
    // offeredIds does not merge duplicates, unlike groupMenu.
    EXPECT_EQ(core::offeredIds(items), (QStringList{u"online"_s, u"online"_s}));
}

TEST(MenuLayout, EntryOfAnItemAndLabels)
{
    core::MenuItemData item{u"debt"_s, {}, 0, std::nullopt};
    EXPECT_EQ(item.entry().label(u"en"_s), u"Debtors"_s);
    EXPECT_EQ(item.entry().label(u"lo"_s), u"ລູກໜີ້ (ຕິດໜີ້)"_s);
    EXPECT_EQ(item.entry().label(u"th"_s), u"ລູກໜີ້ (ຕິດໜີ້)"_s);
    EXPECT_EQ(item.entry().group, core::MenuGroup::Customers);
    // An id outside the table still yields an entry, labelled with the id itself.
    core::MenuItemData stray{u"nope"_s, {}, 0, std::nullopt};
    EXPECT_EQ(stray.entry().label(u"en"_s), u"nope"_s);
    EXPECT_EQ(core::menuGroupAccent(core::MenuGroup::Online), 0xFFD81B60u);
    EXPECT_EQ(core::menuRowKey(u"pos"_s), u"menu-pos"_s);
    EXPECT_EQ(core::menuToggleKey(u"pos"_s), u"menu-toggle-pos"_s);
    // The result follows the table, not the list passed in: staff comes before admin, and pos
    // falls out because it belongs to another group.
    EXPECT_EQ(core::menuIdsOfGroup(core::MenuGroup::Shop, {u"admin"_s, u"staff"_s, u"pos"_s}),
            (QStringList{u"staff"_s, u"admin"_s}));
}

} // namespace
