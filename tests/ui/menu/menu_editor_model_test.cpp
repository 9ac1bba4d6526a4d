/*
 * Checks the menu editor's model without widgets. Each test gives it the ids offered to this user,
 * the ids hidden so far and a language, switches some of them, and reads the counts, the labels
 * and the set to be saved. Hidden ids that were not offered must come out of it unchanged.
 */
#include "ui/menu/menu_editor_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

core::MenuIdSet ids(std::initializer_list<const char16_t *> list)
{
    core::MenuIdSet out;
    for (const char16_t *s : list)
        out.insert(QString::fromUtf16(s));
    return out;
}

TEST(MenuEditorModel, KeepsHiddenIdsItWasNotOffered)
{
    // A cashier is not offered stock or staff; a manager hid them earlier.
    ui::MenuEditorModel model(ids({u"pos", u"tickets", u"members", u"debt"}),
            ids({u"stock", u"staff", u"tickets", u"debt"}), u"lo"_s);
    // Four ids are hidden, but just tickets and debt are offered, and the count covers those.
    EXPECT_EQ(model.hiddenCount(), 2);
    model.setShown(u"tickets"_s, true);
    model.setShown(u"members"_s, false);
    model.setShown(u"stock"_s, true); // not offered: cannot be switched
    EXPECT_EQ(model.result(), ids({u"stock", u"staff", u"debt", u"members"}));
    // rent was never touched here; it is listed as shown because the hidden set lacks it.
    EXPECT_EQ(core::menuConfigOf(model.result()),
            base::parseJson(R"({"menuHidden": ["debt", "members", "staff", "stock"],
                                  "menuShown": ["rent", "tickets"]})"));
}

TEST(MenuEditorModel, AlwaysShownIdsAreLockedOn)
{
    // pos comes in as hidden, yet it stays on and is not counted.
    ui::MenuEditorModel model(ids({u"pos", u"settings", u"stock"}), ids({u"pos"}), u"en"_s);
    EXPECT_TRUE(model.isLocked(u"pos"_s));
    EXPECT_TRUE(model.isShown(u"pos"_s));
    EXPECT_EQ(model.rowSubtitle(u"pos"_s), u"Always shown"_s);
    EXPECT_EQ(model.rowSubtitle(u"stock"_s), QString());
    EXPECT_EQ(model.hiddenCount(), 0);
    EXPECT_FALSE(model.canShowAll());
    model.setShown(u"settings"_s, false);
    EXPECT_TRUE(model.isShown(u"settings"_s));
    EXPECT_EQ(model.saveLabel(), u"Save"_s);
}

TEST(MenuEditorModel, ShowAllAndLabelsFollowTheCount)
{
    ui::MenuEditorModel model(ids({u"pos", u"kitchen", u"tickets", u"rent"}),
            ids({u"tickets", u"rent", u"audit"}), u"lo"_s);
    QSignalSpy changed(&model, &ui::MenuEditorModel::changed);
    EXPECT_TRUE(model.canShowAll());
    EXPECT_EQ(model.saveLabel(), u"ບັນທຶກ · ເຊື່ອງ 2 ລາຍການ"_s);
    model.setShown(u"kitchen"_s, true); // already shown: nothing changes
    EXPECT_EQ(changed.count(), 0);
    model.setShown(u"kitchen"_s, false);
    EXPECT_EQ(model.saveLabel(), u"ບັນທຶກ · ເຊື່ອງ 3 ລາຍການ"_s);
    model.showAll();
    // One signal for hiding kitchen and one for showAll(), although that brings back three ids.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.saveLabel(), u"ບັນທຶກ"_s);
    EXPECT_FALSE(model.canShowAll());
    EXPECT_EQ(model.result(), ids({u"audit"}));
}

TEST(MenuEditorModel, SectionsInGroupOrderWithOfferedIdsOnly)
{
    ui::MenuEditorModel model(
            ids({u"admin", u"debt", u"pos", u"members", u"unknown"}), {}, u"en"_s);
    // An offered id that the menu does not know gets no section. Rows follow the menu's order, so
    // members comes before debt.
    ASSERT_EQ(model.sections().size(), 3);
    EXPECT_EQ(model.sections()[0].group, core::MenuGroup::Sell);
    EXPECT_EQ(model.sections()[1].ids, (QStringList{u"members"_s, u"debt"_s}));
    EXPECT_EQ(model.sections()[2].ids, (QStringList{u"admin"_s}));
    EXPECT_EQ(model.rowLabel(u"debt"_s), u"Debtors"_s);
}

} // namespace
