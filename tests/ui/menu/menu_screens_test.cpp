/*
 * Drives the grouped menu and its editor as real widgets. The menu tests pass in items whose
 * actions write to a list, then check the rows, the badge, the note and the edit row. The editor
 * tests start a coroutine that opens the editor, run the event loop until it is visible, press its
 * buttons, and run the loop again until the coroutine returns the new hidden set or nothing.
 */
#include "support/async_test.h"
#include "ui/kit/theme/app_theme.h"
#include "ui/menu/grouped_menu.h"
#include "ui/menu/menu_editor_model.h"
#include "ui/menu/menu_editor_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

// Each item's action appends its own id to tapped through the pointer, so that list must live as
// long as the items do.
QList<core::MenuItemData> offer(QStringList ids, QStringList *tapped)
{
    QList<core::MenuItemData> items;
    for (const QString &id : ids)
        items << core::MenuItemData{id, [tapped, id] { *tapped << id; }, 0, std::nullopt};
    return items;
}

// findChildren follows the order in which children were added, so this gives the order on screen
// as long as rows are created from top to bottom. The edit row has the same prefix and is
// included.
QStringList rowOrder(QWidget *menu)
{
    QStringList out;
    for (QPushButton *b : menu->findChildren<QPushButton *>()) {
        if (b->objectName().startsWith(u"menu-"_s))
            out << b->objectName();
    }
    return out;
}

TEST(GroupedMenuScreen, RowsInTableOrderTapAndEdit)
{
    QStringList tapped;
    auto items = offer({u"settings"_s, u"online"_s, u"pos"_s, u"stock"_s, u"tickets"_s}, &tapped);
    items[1].badge = 2;
    items[0].note = u"v0.4.15"_s;
    QStringList edited;
    ui::GroupedMenu menu(items, {u"tickets"_s, u"stock"_s, u"pos"_s}, u"en"_s, u"pos"_s,
            [&edited](const QStringList &ids) { edited = ids; });
    menu.show();
    EXPECT_EQ(menu.objectName(), u"grouped-menu"_s);
    // The items came in with settings first, but rows follow the menu's own order. tickets and
    // stock are hidden; pos is in the hidden set too and still has its row.
    EXPECT_EQ(rowOrder(&menu),
            (QStringList{u"menu-pos"_s, u"menu-online"_s, u"menu-settings"_s, u"menu-edit"_s}));
    auto *online = menu.findChild<QPushButton *>(u"menu-online"_s);
    ASSERT_TRUE(online);
    EXPECT_EQ(online->findChild<QLabel *>(u"badge"_s)->text(), u"2 new"_s);
    EXPECT_EQ(menu.findChild<QPushButton *>(u"menu-settings"_s)
                      ->findChild<QLabel *>(u"note"_s)
                      ->text(),
            u"v0.4.15"_s);
    online->click();
    EXPECT_EQ(tapped, QStringList{u"online"_s});

    auto *edit = menu.findChild<QPushButton *>(u"menu-edit"_s);
    // Counts 2 and not 3, as pos cannot be hidden.
    EXPECT_EQ(edit->text(), u"Edit menu · 2 hidden"_s);
    edit->click();
    // The edit action receives all offered ids in the order given, hidden ones included, so the
    // editor can offer them again.
    EXPECT_EQ(
            edited, (QStringList{u"settings"_s, u"online"_s, u"pos"_s, u"stock"_s, u"tickets"_s}));
}

TEST(GroupedMenuScreen, NoEditRowWithoutAction)
{
    QStringList tapped;
    ui::GroupedMenu menu(offer({u"pos"_s}, &tapped), {}, u"lo"_s, u"pos"_s);
    EXPECT_FALSE(menu.findChild<QPushButton *>(u"menu-edit"_s));
    auto *pos = menu.findChild<QPushButton *>(u"menu-pos"_s);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->findChild<QLabel *>(u"label"_s)->text(), u"ໜ້າຂາຍ"_s);
}

// Null means that the editor has no row for this id, which is how a test sees that it was not
// offered.
QCheckBox *switchOf(QWidget *editor, const QString &id)
{
    QWidget *row = editor->findChild<QWidget *>(u"menu-toggle-"_s + id);
    return row ? row->findChild<QCheckBox *>() : nullptr;
}

// Of the three hidden ids just tickets is offered; rent and staff are there to show that they
// survive the editing.
QCoro::Task<std::optional<core::MenuIdSet>> openEditor(QWidget *parent)
{
    return ui::showMenuEditor(parent, {u"pos"_s, u"stock"_s, u"tickets"_s, u"members"_s},
            {u"tickets"_s, u"rent"_s, u"staff"_s}, u"en"_s);
}

// The editor is opened by a coroutine, so it is looked for while the event loop runs. Callers must
// check for null, which is what they get if it never appears.
ui::MenuEditorScreen *openedEditor(QWidget *parent)
{
    ui::MenuEditorScreen *editor = nullptr;
    testsupport::spinUntil([&] {
        editor = parent->findChild<ui::MenuEditorScreen *>();
        return editor && editor->isVisible();
    });
    return editor;
}

TEST(MenuEditorScreen, SwitchesAndSaves)
{
    QWidget page;
    page.show();
    // The outer optional is filled when the coroutine ends; the inner one is empty when the user
    // left without saving.
    std::optional<std::optional<core::MenuIdSet>> result;
    // The lambda takes pointers as parameters and captures nothing: parameters are copied into the
    // coroutine's frame, while captures would stay in the lambda object.
    auto task = [](QWidget *parent,
                        std::optional<std::optional<core::MenuIdSet>> *out) -> QCoro::Task<> {
        *out = co_await openEditor(parent);
    };
    auto running = task(&page, &result);

    ui::MenuEditorScreen *editor = openedEditor(&page);
    ASSERT_TRUE(editor);
    auto *save = editor->findChild<QPushButton *>(u"menu-save"_s);
    auto *showAll = editor->findChild<QPushButton *>(u"menu-show-all"_s);
    EXPECT_EQ(save->text(), u"Save · 1 hidden"_s);
    EXPECT_TRUE(showAll->isVisible());
    ASSERT_TRUE(switchOf(editor, u"pos"_s));
    EXPECT_FALSE(switchOf(editor, u"pos"_s)->isEnabled());
    EXPECT_TRUE(switchOf(editor, u"pos"_s)->isChecked());
    EXPECT_FALSE(switchOf(editor, u"tickets"_s)->isChecked());
    EXPECT_FALSE(switchOf(editor, u"staff"_s)); // not offered: no row

    switchOf(editor, u"tickets"_s)->click();
    switchOf(editor, u"stock"_s)->click();
    // One was switched on and another off, so the count is still 1.
    EXPECT_EQ(save->text(), u"Save · 1 hidden"_s);
    save->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // stock was added and tickets taken out, while rent and staff went through untouched.
    EXPECT_EQ(**result, (core::MenuIdSet{u"stock"_s, u"rent"_s, u"staff"_s}));
    EXPECT_EQ(core::menuConfigOf(**result),
            base::parseJson(R"({"menuHidden": ["staff", "stock"], "menuShown": ["tickets"]})"));
}

TEST(MenuEditorScreen, BackGivesNothingAndShowAllClearsOffered)
{
    QWidget page;
    page.show();
    std::optional<std::optional<core::MenuIdSet>> result;
    auto task = [](QWidget *parent,
                        std::optional<std::optional<core::MenuIdSet>> *out) -> QCoro::Task<> {
        *out = co_await openEditor(parent);
    };
    auto running = task(&page, &result);
    ui::MenuEditorScreen *editor = openedEditor(&page);
    ASSERT_TRUE(editor);
    editor->findChild<QPushButton *>(u"menu-show-all"_s)->click();
    EXPECT_TRUE(switchOf(editor, u"tickets"_s)->isChecked());
    EXPECT_TRUE(editor->findChild<QPushButton *>(u"menu-show-all"_s)->isHidden());
    // Showing all clears just the offered tickets; rent and staff stay hidden.
    EXPECT_EQ(editor->model()->result(), (core::MenuIdSet{u"rent"_s, u"staff"_s}));
    editor->findChild<QPushButton *>(u"menu-back"_s)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    // The model had changed by then, but going back drops the changes.
    EXPECT_FALSE(result->has_value());
}

TEST(MenuEditorScreen, ParentClosingEndsTheWait)
{
    // Held by pointer so that the page can be destroyed in the middle of the test.
    auto page = std::make_unique<QWidget>();
    page->show();
    std::optional<std::optional<core::MenuIdSet>> result;
    auto task = [](QWidget *parent,
                        std::optional<std::optional<core::MenuIdSet>> *out) -> QCoro::Task<> {
        *out = co_await openEditor(parent);
    };
    auto running = task(page.get(), &result);
    ASSERT_TRUE(openedEditor(page.get()));
    // The editor goes with its parent while the coroutine still waits for an answer. The wait must
    // end with nothing rather than hang.
    page.reset();
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

} // namespace

namespace {

TEST(MenuEditorScreen, SwitchesAreLargeEnoughToTapOnRowsOfTheirOwn)
{
    // The style sheet belongs to the whole application, so the old one is kept and put back for
    // the tests that follow.
    const QString before = qApp->styleSheet();
    ui::AppTheme::apply(false);
    {
        // The inner block destroys the page before the old style sheet returns.
        QWidget page;
        page.show();
        auto running = openEditor(&page);
        ui::MenuEditorScreen *editor = openedEditor(&page);
        ASSERT_TRUE(editor);
        QCheckBox *toggle = switchOf(editor, u"stock"_s);
        ASSERT_TRUE(toggle);
        QStyleOptionButton option;
        option.initFrom(toggle);
        // Asks the style for the box itself under the theme just applied; the widget as a whole
        // may be larger.
        const QRect box = toggle->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, toggle);
        EXPECT_GE(box.width(), 22);
        EXPECT_GE(box.height(), 22);
        QWidget *row = toggle->parentWidget();
        EXPECT_EQ(row->property("uiRole").toString(), u"menuRow"_s);
        EXPECT_TRUE(row->testAttribute(Qt::WA_StyledBackground)) << "the row draws its card";
        // Closes the editor and runs the loop once more, so the waiting coroutine can finish
        // before the page goes.
        editor->reject();
        testsupport::spin();
    }
    qApp->setStyleSheet(before);
}

} // namespace
