// The category manager and the category edit dialog on real widgets, over the document facade
// on a SQLite store.

#include "base/random.h"
#include "core/catalogue/categories/category_list.h"
#include "core/docstore/firebase_firestore.h"
#include "data/catalogue/shop_category_store.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/category_edit_dialog.h"
#include "ui/catalogue/category_manager_screen.h"
#include "ui/catalogue/typing.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Runs the screens over a real store: ShopCategoryStore talks to the document facade, the facade
// to a RepoFsBackend, and that to a SQLite file in a temporary folder. The tests use the shop
// pointer to seed and read the shop's config directly, so what they check is what was stored and
// not what the screen shows.
class CategoryScreens : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        repo = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(u"vexlo_pos.db"_s)));
        // Points into repo without owning it, so it is good only until TearDown resets repo.
        shop = &repo->forShop(u"s1"_s);
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*repo, finance));
    }
    void TearDown() override
    {
        // The order matters. The base class goes first, while the store its screens read from
        // still stands. The facade then lets go of the backend, which was built on *repo, and the
        // repository goes last.
        RootTest::TearDown();
        firestore.useBackend(nullptr);
        repo.reset();
    }

    ui::CategoryManagerScreen *openManager()
    {
        auto *screen = new ui::CategoryManagerScreen(u"s1"_s, store);
        ui::Navigator::of(root.get())->push(screen);
        // Waits for loading to end, whether it worked or failed, so the error test can use this
        // helper too. It is EXPECT and not ASSERT because an ASSERT returns without a value and
        // cannot be used in a function that returns one. The spin after it gives the screen a turn
        // to show the result.
        EXPECT_TRUE(testsupport::spinUntil([screen] { return !screen->model().isLoading(); }));
        testsupport::spin();
        return screen;
    }
    // Walks category-row-0, category-row-1 and so on up to the first number without a row. The
    // result is in display order and relies on the rows being numbered again, without gaps, after
    // each delete or move.
    QStringList rowLabels(QWidget *screen)
    {
        QStringList out;
        for (int i = 0;; ++i) {
            auto *row = screen->findChild<QWidget *>(u"category-row-%1"_s.arg(i));
            if (!row)
                return out;
            out << row->findChild<QLabel *>(u"category-label"_s)->text();
        }
    }
    // Searches the whole window and not just the screen, since the preset and edit dialogs are
    // looked up from the root.
    template <typename T = QWidget> T *inRoot(const QString &name)
    {
        return root->findChild<T *>(name);
    }
    // Runs pending events and then the deferred deletions. Without the second step findChild could
    // return a row or dialog that has already been replaced or closed.
    void settle()
    {
        testsupport::spin();
        uitest::flushDeletes();
    }

    QTemporaryDir dir;
    // A fixed seed, so that whatever the store draws from it is the same on each run.
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
    data::ShopCategoryStore store{firestore};
};

TEST_F(CategoryScreens, DeletingEveryRowCannotBeSaved)
{
    // A config without a "categories" key: the manager fills in five rows of its own, and the last
    // check can tell whether a save added the key.
    shop->documents().saveShopConfig(Json{{"shopName", "Sabai"}});
    QPointer<ui::CategoryManagerScreen> screen = openManager();
    EXPECT_EQ(rowLabels(screen).size(), 5);
    // It is row 0 each time, because the rows move up and are renumbered after a delete. settle()
    // has to run in between, or the next lookup could hit the row just deleted.
    for (int i = 0; i < 5; ++i) {
        screen->findChild<QWidget *>(u"category-row-0"_s)
                ->findChild<QToolButton *>(u"category-delete"_s)
                ->click();
        settle();
    }
    EXPECT_TRUE(rowLabels(screen).isEmpty());
    screen->findChild<QPushButton *>(u"category-save"_s)->click();
    settle();
    ui::MessageBarHost *bar = root->messageBars();
    EXPECT_TRUE(bar->isShowing());
    EXPECT_EQ(bar->currentText(), u"ຕ້ອງມີຢ່າງໜ້ອຍ 1 ໝວດ"_s);
    // The refused save wrote nothing: the key is still absent, not present with an empty list.
    EXPECT_FALSE(shop->documents().shopConfig().contains("categories"));
    EXPECT_TRUE(screen); // still open
}

TEST_F(CategoryScreens, PresetReplacedAndSaved)
{
    // The name and the VAT rate have nothing to do with categories; they are here to show that
    // saving leaves the rest of the config alone.
    shop->documents().saveShopConfig(Json{{"shopName", "Sabai"}, {"vatRate", 7}});
    QPointer<ui::CategoryManagerScreen> screen = openManager();
    screen->findChild<QPushButton *>(u"category-presets"_s)->click();
    settle();
    inRoot<QPushButton>(u"preset-row-3"_s)->click(); // "💊 ຮ້ານຂາຍຢາ"
    settle();
    inRoot<QPushButton>(u"preset-replace"_s)->click();
    settle();
    EXPECT_EQ(rowLabels(screen),
            (QStringList{u"ຢາເມັດ"_s, u"ຢານ້ຳ"_s, u"ອາຫານເສີມ"_s, u"ອຸປະກອນການແພດ"_s, u"ຂອງໃຊ້"_s}));
    // Picking a preset changes the screen's list and not the store; that waits for the save
    // button.
    EXPECT_FALSE(shop->documents().shopConfig().contains("categories")); // nothing saved yet

    screen->findChild<QPushButton *>(u"category-save"_s)->click();
    ui::Navigator *nav = ui::Navigator::of(root.get());
    // The screen closes itself once the save is through, so its leaving the top of the navigator
    // is the sign that the config can be read.
    ASSERT_TRUE(testsupport::spinUntil([&] { return nav->top() != screen; })); // closed
    const Json config = shop->documents().shopConfig();
    ASSERT_EQ(config["categories"].size(), 5u);
    // The fifth category is labelled ຂອງໃຊ້ but stored under the key "general": key and label are
    // separate values.
    EXPECT_EQ(config["categories"][4]["value"], "general");
    EXPECT_EQ(config["shopName"], "Sabai");
    EXPECT_EQ(config["vatRate"], 7);
}

TEST_F(CategoryScreens, AppendPresetDragAndKindLine)
{
    QPointer<ui::CategoryManagerScreen> screen = openManager();
    screen->findChild<QPushButton *>(u"category-presets"_s)->click();
    settle();
    inRoot<QPushButton>(u"preset-row-0"_s)->click(); // "☕ ກາເຟ / ຊານົມ"
    settle();
    inRoot<QPushButton>(u"preset-append"_s)->click();
    settle();
    // Append keeps the rows that were there and adds the preset's at the end. The count of seven
    // also fixes the name of the row added further down.
    EXPECT_EQ(rowLabels(screen).size(), 7);
    EXPECT_EQ(rowLabels(screen).last(), u"ເຂົ້າໜົມ"_s);

    // The first row's handle dropped between the third and the fourth row.
    QWidget *list = screen->findChild<QWidget *>(u"category-list"_s);
    QWidget *third = screen->findChild<QWidget *>(u"category-row-2"_s);
    QWidget *fourth = screen->findChild<QWidget *>(u"category-row-3"_s);
    // Halfway between the centres of the third and fourth rows is the gap between them, whatever
    // height the rows have.
    const int y = (third->geometry().center().y() + fourth->geometry().center().y()) / 2;
    QWidget *handle = screen->findChild<QWidget *>(u"category-row-0"_s)
                              ->findChild<QWidget *>(u"category-handle"_s);
    QTest::mousePress(handle, Qt::LeftButton);
    // The event takes a position in the handle's own coordinates, so the point is mapped over from
    // the list. No move event is sent: the release position alone has to decide where the row
    // lands.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(list, QPoint(10, y)));
    settle();
    // The row dropped before the fourth ends up third, since its own place at the top closes: A B
    // C | D becomes B C A D.
    EXPECT_EQ(rowLabels(screen).mid(0, 3),
            (QStringList{u"ອາຫານ"_s, u"ຍຳ&ຕຳ"_s, u"ເຄື່ອງດື່ມ"_s}));

    // A milk-tea row without a kind reads as a drink.
    screen->model().put(core::CategoryDef(u"milktea"_s, u"ຊານົມ"_s, u"box"_s), std::nullopt);
    settle();
    auto *last = screen->findChild<QWidget *>(u"category-row-7"_s);
    EXPECT_EQ(last->findChild<QLabel *>(u"category-detail"_s)->text(), u"🥤 ເຄື່ອງດື່ມ"_s);
}

TEST_F(CategoryScreens, UnreadableShopShowsTheErrorAndLoadsAgain)
{
    // A category of the shop's own, so that after the retry its label proves the list came from
    // the store and not from a preset.
    shop->documents().saveShopConfig(
            Json{{"categories", Json::array({Json{{"value", "Mine"}, {"label", "ຂອງຂ້ອຍ"}}})}});
    // Holds on to the backend while the facade is without one, so that the same store can be put
    // back for the retry.
    auto backend = firestore.backend();
    firestore.useBackend(nullptr); // no store to read from
    QPointer<ui::CategoryManagerScreen> screen = openManager();
    EXPECT_FALSE(screen->findChild<QWidget *>(u"category-load-error"_s)->isHidden());
    EXPECT_FALSE(screen->findChild<QLabel *>(u"category-load-error-text"_s)->text().isEmpty());
    // With the save button out of reach, a list that could not be read cannot be written over the
    // shop's own. isVisibleTo() asks about the button relative to the screen, whatever the state
    // of the window.
    EXPECT_FALSE(screen->findChild<QPushButton *>(u"category-save"_s)->isVisibleTo(screen));
    EXPECT_TRUE(rowLabels(screen).isEmpty());

    firestore.useBackend(backend);
    // The retry loads into the same screen and model; no new screen is pushed.
    screen->findChild<QPushButton *>(u"category-retry"_s)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    settle();
    EXPECT_EQ(rowLabels(screen), QStringList{u"ຂອງຂ້ອຍ"_s});
    EXPECT_TRUE(screen->findChild<QPushButton *>(u"category-save"_s)->isVisibleTo(screen));
}

TEST_F(CategoryScreens, EditDialogNewAndRename)
{
    QPointer<ui::CategoryManagerScreen> screen = openManager();
    screen->findChild<QPushButton *>(u"category-add"_s)->click();
    settle();
    auto *dialog = inRoot<ui::CategoryEditDialog>(u"category-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton *>(u"category-save-one"_s)->click(); // blank name: nothing
    settle();
    // Looked up again instead of reusing the pointer: had the blank name closed the dialog,
    // settle() would have deleted it.
    ASSERT_TRUE(inRoot(u"category-edit-dialog"_s));
    cattest::type(dialog->findChild<QLineEdit *>(u"category-name"_s), u"ຢາເມັດ"_s);
    dialog->findChild<QPushButton *>(u"icon-pill"_s)->click();
    // No kind was clicked: the dialog works this one out from what was entered and shows it as
    // selected. It remains a suggestion, as the saved category has an empty kind.
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"kind-retail"_s)));
    dialog->findChild<QPushButton *>(u"category-save-one"_s)->click();
    settle();
    const core::CategoryDef added = screen->model().categories().last();
    // A new category takes the typed name as both its key and its label.
    EXPECT_EQ(added.value(), u"ຢາເມັດ"_s);
    EXPECT_EQ(added.label(), u"ຢາເມັດ"_s);
    EXPECT_EQ(added.icon(), u"pill"_s);
    EXPECT_TRUE(added.kind().isEmpty());
    EXPECT_TRUE(added.sizeNames().isEmpty());

    // Renaming "Drink" keeps its key; the bowl preset stores its names.
    screen->findChild<QWidget *>(u"category-row-0"_s)
            ->findChild<QToolButton *>(u"category-edit"_s)
            ->click();
    settle();
    dialog = inRoot<ui::CategoryEditDialog>(u"category-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    cattest::retype(dialog->findChild<QLineEdit *>(u"category-name"_s), u"ນ້ຳດື່ມ"_s);
    // "Drink" has no size names of its own, which the dialog shows as the S/M/L preset, with the
    // fields for custom names hidden.
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"size-preset-sml"_s)));
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"category-size-row"_s)->isHidden());
    dialog->findChild<QPushButton *>(u"size-preset-bowl"_s)->click();
    dialog->findChild<QPushButton *>(u"category-save-one"_s)->click();
    settle();
    const core::CategoryDef renamed = screen->model().categories().first();
    EXPECT_EQ(renamed.value(), u"Drink"_s);
    EXPECT_EQ(renamed.label(), u"ນ້ຳດື່ມ"_s);
    EXPECT_EQ(renamed.sizeNames().value(u"L"_s), u"ຖ້ວຍໃຫຍ່"_s);
    // The detail line lists the bowl names from small to large, so the preset is read back from
    // what was stored.
    EXPECT_TRUE(screen->findChild<QWidget *>(u"category-row-0"_s)
                        ->findChild<QLabel *>(u"category-detail"_s)
                        ->text()
                        .endsWith(u" · ຂະໜາດ: ຖ້ວຍນ້ອຍ / ຖ້ວຍກາງ / ຖ້ວຍໃຫຍ່"_s));
}

TEST_F(CategoryScreens, EditDialogKindsAndSizeNames)
{
    // Opens the edit dialog without the manager behind it; the save handler copies the result into
    // out, which therefore has to outlive the dialog. The result is a QPointer because closing may
    // delete the dialog.
    auto open = [this](std::optional<core::CategoryDef> existing,
                        std::optional<core::CategoryDef> *out) {
        auto *d = new ui::CategoryEditDialog(
                std::move(existing), [out](const core::CategoryDef &c) { *out = c; });
        d->open(root.get());
        testsupport::spin();
        return QPointer<ui::CategoryEditDialog>(d);
    };
    std::optional<core::CategoryDef> out;
    auto dialog = open(std::nullopt, &out);
    cattest::type(dialog->findChild<QLineEdit *>(u"category-name"_s), u"ກາເຟເຢັນ"_s);
    // The typed name selects the drink kind by itself, and the line below the chips tells what
    // that kind will ask for at the sale.
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"kind-drink"_s)));
    EXPECT_EQ(dialog->findChild<QLabel *>(u"kind-line"_s)->text(),
            u"→ ຖາມຂະໜາດ · ນ້ຳກ້ອນ · ທັອບປິ້ງເຄື່ອງດື່ມ"_s);
    dialog->findChild<QPushButton *>(u"kind-food"_s)->click();
    // ເຄື່ອງດື່ມ in the name would point to a drink, but a kind picked by hand stays: later typing
    // does not move it.
    cattest::type(dialog->findChild<QLineEdit *>(u"category-name"_s), u" ເຄື່ອງດື່ມ"_s);
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"kind-food"_s)));
    dialog->findChild<QPushButton *>(u"size-preset-sml"_s)->click();
    dialog->findChild<QPushButton *>(u"category-save-one"_s)->click();
    settle();
    ASSERT_TRUE(out);
    // A kind that was clicked is stored, unlike the suggested one in the test before. The S/M/L
    // preset is stored as no size names at all.
    EXPECT_EQ(out->kind(), u"food"_s);
    EXPECT_TRUE(out->sizeNames().isEmpty());

    dialog = open(core::CategoryDef(u"Cup"_s, u"ຈອກ"_s, u"drink"_s, {},
                          {{u"S"_s, u"ນ້ອຍ"_s}, {u"M"_s, u"ກາງ"_s}, {u"L"_s, u"ໃຫຍ່"_s}}),
            &out);
    // These three names are exactly those of a built-in preset, so the dialog selects that preset
    // and keeps the custom fields hidden.
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"size-preset-size"_s)));
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"category-size-row"_s)->isHidden());
    dialog->findChild<QPushButton *>(u"category-cancel"_s)->click();
    settle();

    dialog = open(core::CategoryDef(u"AB"_s, u"AB"_s, u"box"_s, {},
                          {{u"S"_s, u"A"_s}, {u"M"_s, u"B"_s}}),
            &out);
    // A and B match no preset, so the custom chip is chosen and the fields are shown. The category
    // has no name for L, and its field is simply blank.
    EXPECT_TRUE(ui::isChipSelected(dialog->findChild<QPushButton *>(u"size-preset-custom"_s)));
    EXPECT_FALSE(dialog->findChild<QWidget *>(u"category-size-row"_s)->isHidden());
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"category-size-S"_s)->text(), u"A"_s);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"category-size-L"_s)->text(), u""_s);
    dialog->findChild<QPushButton *>(u"category-cancel"_s)->click();
    settle();
}

} // namespace
