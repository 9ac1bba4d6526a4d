// The spreadsheet import page on real widgets over a SQLite store, reading real .xlsx files
// from a temporary folder: rights on the tabs and the duplicate choice, the preview's tags and
// row cards, category fixes, saving in both modes and its failure, unreadable files, and the
// template download.

#include "ui/imports/excel_import_screen.h"
#include "support/money_values.h"

#include "core/sheet/workbook_writer.h"
#include "core/staff/perms.h"
#include "docs/workbook_check.h"
#include "ui/imports/excel_import_model.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the import page through its own buttons and reads the results back from labels, the
// page's model and the store. A test sets rights and stored products first and then opens the
// page. It then writes a workbook into the temporary folder and hands over its path through
// `picked`, which the page's file callback returns. The page works with the fixture's own
// permission object, so a right changed after opening still takes effect when saving.
QCoro::Task<std::optional<QString>> importPickedPath(std::optional<QString> path)
{
    // The path was taken by value, so the coroutine owns its copy, and it answers without showing
    // a system file dialog.
    co_return path;
}

// The callback given to the page reads `picked` on each call, so one open page can be fed several
// files in turn.
class ExcelImportScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // Tests start with both product rights granted and narrow them with allow(), normally
        // before open().
        staff.perms.setRole(u"Manager"_s);
        allow(true, true);
    }
    void allow(bool add, bool edit)
    {
        // A withheld right is written as an explicit false, not left out, so the result does not
        // rest on what the role grants.
        staff.perms.setOverrides(core::PermOverrides{{u"product.add"_s, add}, {u"product.edit"_s, edit}});
    }
    // Called without arguments, it stands for a shop that has no categories.
    ui::ExcelImportScreen *open(QList<core::CategoryChoice> categories = {})
    {
        ui::ExcelImportScreen::Services s{*shop, staff.perms, finance, &share,
                [this](QWidget *) { return importPickedPath(picked); }};
        // writeBook() encodes with the same module set, so the page reads with what the test wrote
        // with.
        s.modules = testsupport::programModules();
        screen = new ui::ExcelImportScreen(std::move(s), std::move(categories));
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    // A workbook of one sheet with the given rows (texts; a text of digits is written as a number).
    QString writeBook(const char *name, const QList<QStringList> &rows)
    {
        // List indexes become zero-based sheet rows and columns, and row 0 carries the headings
        // the import looks for.
        core::WorkbookWriter book;
        const int s = book.sheet(u"Data"_s);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                bool number = false;
                // The parse decides the kind of cell: "12000" becomes an integer, "coffee" stays
                // text, and an empty string fails the parse and leaves the cell unwritten.
                const qint64 n = rows[r][c].toLongLong(&number);
                if (number)
                    book.setInteger(s, c, r, n);
                else if (!rows[r][c].isEmpty())
                    book.setText(s, c, r, rows[r][c]);
            }
        // Done after the Data sheet was added, so the book has a sheet at every moment.
        book.deleteSheet(u"Sheet1"_s);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // An ASSERT cannot be used here, because it returns without a value and this function must
        // return a path. WriteOnly also empties an existing file, so a test may reuse a name.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The local QFile closes on return, which puts the bytes on disk before the caller picks
        // the path.
        f.write(book.encode(testsupport::programModules()));
        return path;
    }
    void pick(QString path)
    {
        // Must be set before the click, since the click is what makes the page ask for the path.
        picked = std::move(path);
        click("excelImportPick");
    }
    // Saving again under an id that was deleted brings the product back, which the failed-save
    // test relies on.
    core::Product stored(const char *id, const char *name, double stock)
    {
        core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::kip(1000), u"Food"_s, QString());
        p.trackStock = true;
        p.stock = stock;
        shop->catalogue().saveProduct(p);
        return p;
    }
    QList<QWidget *> rowCards() { return root->findChildren<QWidget *>(u"excelImportRow"_s); }
    // Finds a card by its rowIndex property, not by its place among the children. Index 0 is the
    // first row under the headings; a missing row gives null.
    QWidget *card(int i)
    {
        for (QWidget *c : rowCards())
            if (c->property("rowIndex").toInt() == i)
                return c;
        return nullptr;
    }
    QString dialogTitle()
    {
        auto *dialog = root->findChild<ui::ActionDialog *>();
        // An empty title means that no dialog is open, so tests also use it to check that an
        // action succeeded.
        return dialog ? labelText("actionTitle") : QString();
    }
    void closeDialog()
    {
        // Does nothing when no dialog is open.
        if (auto *dialog = root->findChild<ui::ActionDialog *>()) {
            dialog->findChild<QPushButton *>(u"action-close"_s)->click();
            settle();
        }
    }
    // Asks the store, not the page, and compares the exact name, so "coffee" would not match
    // "Coffee".
    bool hasProductNamed(const QString &name)
    {
        const std::vector<core::Product> all = shop->catalogue().loadProducts(testmoney::lak);
        return std::any_of(all.cbegin(), all.cend(), [&](const core::Product &p) { return p.name == name; });
    }
    QString bar() { return root->messageBars()->currentText(); }

    docs_test::WorkbookShareUi share{dir.path()};
    std::optional<QString> picked;
    // Turns null by itself once Qt deletes the page, so a test can ask about a page that has
    // closed.
    QPointer<ui::ExcelImportScreen> screen;
};

} // namespace

TEST_F(ExcelImportScreenTest, WithoutAddRightOpensOnCountAndRefusesTheProductTab)
{
    // Both rights are off, so opening on the count also shows that counting needs neither of them.
    allow(false, false);
    open();
    EXPECT_EQ(screen->model().mode(), core::ImportMode::Stock);
    EXPECT_EQ(labelText("excelImportIntroTitle"), u"📦 ນັບສະຕັອກເປັນຊຸດ"_s);
    EXPECT_TRUE(find<QWidget>("excelImportLedgerNote"));
    click("excelImportTabProducts");
    EXPECT_EQ(dialogTitle(), u"ບໍ່ມີສິດເພີ່ມສິນຄ້າ"_s);
    // The refusal must leave the mode alone as well as show the dialog.
    EXPECT_EQ(screen->model().mode(), core::ImportMode::Stock);
}

TEST_F(ExcelImportScreenTest, ProductRowsTagsChoicesCategoryFixAndSave)
{
    allow(true, false);
    stored("p1", "Coffee", 5);
    open({{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s}, {u"Food"_s, u"ອາຫານ"_s}});
    EXPECT_EQ(labelText("excelImportIntroTitle"), u"📋 ເພີ່ມສິນຄ້າຈາກ Excel"_s);
    EXPECT_FALSE(find<QWidget>("excelImportLedgerNote"));
    // The three rows cover three cases: "coffee" repeats the stored Coffee despite its case,
    // "Juice" is no category of the shop, and Cake has nothing wrong.
    pick(writeBook("items.xlsx",
            {{u"ຊື່ສິນຄ້າ"_s, u"ໝວດໝູ່"_s, u"ລາຄາຂາຍ"_s}, {u"coffee"_s, u"Drink"_s, u"12000"_s},
                    {u"Tea"_s, u"Juice"_s, u"8000"_s}, {u"Cake"_s, u"Food"_s, u"15000"_s}}));
    EXPECT_EQ(labelText("excelImportFile"), u"📄 items.xlsx"_s);
    EXPECT_EQ(labelText("excelImportTagTotal"), u"ທັງໝົດ 3"_s);
    // Ready and error add up to the total, 2 + 1 = 3. The duplicate is counted among the ready
    // rows too.
    EXPECT_EQ(labelText("excelImportTagReady"), u"ພ້ອມ 2"_s);
    EXPECT_EQ(labelText("excelImportTagDup"), u"ຊ້ຳ 1"_s);
    EXPECT_EQ(labelText("excelImportTagError"), u"ຜິດ 1"_s);
    EXPECT_EQ(find<QPushButton>("excelImportSave")->text(), u"ບັນທຶກ 2 ລາຍການ"_s);
    EXPECT_EQ(card(0)->findChild<QLabel *>(u"excelImportRowDup"_s)->text(), u"🔄 ຊ້ຳກັບສິນຄ້າເດີມ"_s);
    EXPECT_EQ(card(2)->findChild<QLabel *>(u"excelImportRowLine"_s)->text(), u"Food · 15,000 ກີບ"_s);
    // The number is the row in the sheet: index 2, plus one for the heading row and one for
    // counting from 1, gives 4.
    EXPECT_EQ(card(2)->findChild<QLabel *>(u"excelImportRowNo"_s)->text(), u"#4"_s);

    // Without the edit right the duplicate choice has no "update".
    auto *policy = find<QComboBox>("excelImportDupPolicy");
    ASSERT_TRUE(policy);
    ASSERT_EQ(policy->count(), 2);
    EXPECT_EQ(policy->itemData(1).toString(), u"add"_s);

    // The row in error cannot be ticked; its category choice clears the error and ticks it.
    auto *tick = card(1)->findChild<QCheckBox *>(u"excelImportRowTick"_s);
    EXPECT_FALSE(tick->isEnabled());
    EXPECT_FALSE(tick->isChecked());
    auto *category = card(1)->findChild<QComboBox *>(u"excelImportRowCategory"_s);
    ASSERT_TRUE(category);
    // Nothing is preselected, so an unknown category is not quietly turned into the first one
    // offered.
    EXPECT_EQ(category->currentIndex(), -1);
    EXPECT_EQ(category->count(), 2);
    category->setCurrentIndex(0);
    // QComboBox emits activated only for a person's choice, not for setCurrentIndex(), so the
    // signal is sent by hand after the index is in place.
    Q_EMIT category->activated(0);
    settle();
    EXPECT_EQ(labelText("excelImportTagReady"), u"ພ້ອມ 3"_s);
    EXPECT_FALSE(find<QLabel>("excelImportTagError"));
    EXPECT_EQ(screen->model().rows()[1].category, u"Drink"_s);

    // Unticking a ready row takes it out of the count.
    card(2)->findChild<QCheckBox *>(u"excelImportRowTick"_s)->click();
    settle();
    // Three rows were ready and Cake is now unticked, which leaves coffee and Tea.
    EXPECT_EQ(find<QPushButton>("excelImportSave")->text(), u"ບັນທຶກ 2 ລາຍການ"_s);

    click("excelImportSave");
    // Of the two ticked rows Tea is added and coffee is skipped, because the duplicate choice was
    // left as it opened.
    EXPECT_EQ(bar(), u"✅ ເພີ່ມ 1 · ອັບເດດ 0 · ຂ້າມ 1"_s);
    // After a save the page may be deleted already or only taken off the screen; either counts as
    // closed.
    EXPECT_TRUE(!screen || !ui::isMounted(screen));
    EXPECT_TRUE(hasProductNamed(u"Tea"_s));
    EXPECT_FALSE(hasProductNamed(u"Cake"_s));
    // The stored spelling survives, so the skipped duplicate wrote nothing.
    EXPECT_EQ(shop->catalogue().productById(u"p1"_s, testmoney::lak)->name, u"Coffee"_s);
}

TEST_F(ExcelImportScreenTest, WhatTheCategoryChoiceOffersTheRowCheckAccepts)
{
    // The label of "fresh" begins with the whole label of "Food", so matching on part of a label
    // could give the wrong category.
    open({{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s}, {u"Food"_s, u"ອາຫານ"_s}, {u"fresh"_s, u"ອາຫານສົດ"_s}});
    // A row may name its category by the label the screens show; it takes the category's value.
    pick(writeBook("labels.xlsx",
            {{u"ຊື່ສິນຄ້າ"_s, u"ໝວດໝູ່"_s, u"ລາຄາຂາຍ"_s}, {u"Tea"_s, u"Juice"_s, u"8000"_s},
                    {u"Fish"_s, u"ອາຫານສົດ"_s, u"30000"_s}, {u"Cola"_s, u"Drink"_s, u"9000"_s}}));
    ASSERT_EQ(screen->model().rows().size(), 3);
    EXPECT_TRUE(screen->model().rows()[0].error);
    EXPECT_FALSE(screen->model().rows()[1].error);
    EXPECT_EQ(screen->model().rows()[1].category, u"fresh"_s);
    EXPECT_EQ(screen->model().rows()[2].category, u"Drink"_s);

    auto *choice = card(0)->findChild<QComboBox *>(u"excelImportRowCategory"_s);
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 3);
    // The texts are copied out because the combo box goes away with its card when the next file is
    // read.
    QStringList offered;
    for (int i = 0; i < choice->count(); ++i)
        offered << choice->itemText(i);
    // Each file is read afresh after the preview is put away.
    const auto readAgain = [&](QString path) {
        click("excelImportCancel");
        pick(std::move(path));
    };
    for (int i = 0; i < offered.size(); ++i) {
        // Pick the entry as a person does, by what it shows...
        readAgain(writeBook("labels.xlsx",
                {{u"ຊື່ສິນຄ້າ"_s, u"ໝວດໝູ່"_s, u"ລາຄາຂາຍ"_s}, {u"Tea"_s, u"Juice"_s, u"8000"_s}}));
        // Looked up anew on each pass, since the earlier card belonged to a preview that was
        // cancelled.
        choice = card(0)->findChild<QComboBox *>(u"excelImportRowCategory"_s);
        ASSERT_TRUE(choice);
        const int at = choice->findText(offered[i]);
        ASSERT_GE(at, 0);
        choice->setCurrentIndex(at);
        Q_EMIT choice->activated(at);
        settle();
        // A copy, because the reads below replace the model's rows. It hides the fixture's
        // `picked`, which pick() goes on setting.
        const core::ImportRow picked = screen->model().rows()[0];
        EXPECT_TRUE(picked.isReady()) << offered[i].toStdString();
        // ...and the row check takes what it gave, read back from a sheet, and by what it showed.
        for (const QString &written : {picked.category, offered[i]}) {
            readAgain(writeBook("again.xlsx",
                    {{u"ຊື່ສິນຄ້າ"_s, u"ໝວດໝູ່"_s, u"ລາຄາຂາຍ"_s}, {u"Tea"_s, written, u"8000"_s}}));
            ASSERT_EQ(screen->model().rows().size(), 1);
            EXPECT_FALSE(screen->model().rows()[0].error) << written.toStdString();
            // Value and label must both lead to the same stored value: "fresh" and its label each
            // give "fresh".
            EXPECT_EQ(screen->model().rows()[0].category, picked.category) << written.toStdString();
        }
    }
}

TEST_F(ExcelImportScreenTest, SaveWithoutAddRightSaysSoAndKeepsRows)
{
    open();
    // English headings, and price before category: columns are found by their heading, not by
    // position.
    pick(writeBook("one.xlsx", {{u"name"_s, u"price"_s, u"category"_s}, {u"Cake"_s, u"15000"_s, u"Food"_s}}));
    allow(false, false); // the right was taken away while the rows were shown
    // The right is checked again at the moment of saving, not only when the page opens.
    click("excelImportSave");
    EXPECT_EQ(dialogTitle(), u"ບໍ່ມີສິດເພີ່ມສິນຄ້າ"_s);
    EXPECT_EQ(rowCards().size(), 1);
    EXPECT_FALSE(hasProductNamed(u"Cake"_s));
}

TEST_F(ExcelImportScreenTest, CountRowsLinesSaveAndFailedSave)
{
    allow(false, false);
    stored("a", "Rice", 10);
    stored("b", "Salt", 10);
    stored("c", "Oil", 10);
    open();
    // The page shows counted less current stock: 7 - 10 = -3, 12 - 10 = +2 and 10 - 10 = 0.
    const QString file = writeBook("count.xlsx",
            {{u"ລະຫັດ (ຫ້າມແກ້)"_s, u"ຊື່ສິນຄ້າ"_s, u"ສະຕັອກປັດຈຸບັນ"_s, u"ຈຳນວນນັບຈິງ"_s},
                    {u"a"_s, u"Rice"_s, u"10"_s, u"7"_s}, {u"b"_s, u"Salt"_s, u"10"_s, u"12"_s},
                    {u"c"_s, u"Oil"_s, u"10"_s, u"10"_s}});
    pick(file);
    struct Case
    {
        const char *text;
        ui::ExcelImportModel::Tone tone;
        bool ticked;
    };
    // Listed in the order of the sheet's rows, as the loop uses one index for both. A row without
    // a difference starts unticked.
    const Case cases[] = {{"ເດີມ 10 → ນັບໄດ້ 7  (-3)", ui::ExcelImportModel::Tone::Down, true},
            {"ເດີມ 10 → ນັບໄດ້ 12  (+2)", ui::ExcelImportModel::Tone::Up, true},
            {"ເດີມ 10 → ນັບໄດ້ 10  (0)", ui::ExcelImportModel::Tone::Same, false}};
    ASSERT_EQ(rowCards().size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *line = card(i)->findChild<QLabel *>(u"excelImportRowLine"_s);
        EXPECT_EQ(line->text(), QString::fromUtf8(cases[i].text));
        EXPECT_EQ(line->property("tone").toInt(), int(cases[i].tone));
        EXPECT_EQ(card(i)->findChild<QCheckBox *>(u"excelImportRowTick"_s)->isChecked(), cases[i].ticked);
    }

    // A product deleted meanwhile fails the whole save: the dialog shows, the rows stay.
    shop->catalogue().deleteProduct(u"b"_s);
    click("excelImportSave");
    EXPECT_EQ(dialogTitle(), u"ບັນທຶກບໍ່ໄດ້"_s);
    closeDialog();
    EXPECT_EQ(rowCards().size(), 3);
    // Rice comes before the deleted Salt in the sheet and still keeps its 10, so a failed save
    // leaves no part of itself behind.
    EXPECT_EQ(shop->catalogue().productById(u"a"_s, testmoney::lak)->stock, 10);

    // With the product back, the rows still on the page can be saved without reading the file
    // again.
    stored("b", "Salt", 10);
    click("excelImportSave");
    // The unticked Oil row counts neither as adjusted nor as skipped.
    EXPECT_EQ(bar(), u"✅ ປັບຍອດ 2 ລາຍການ · ຂ້າມ 0"_s);
    EXPECT_EQ(shop->catalogue().productById(u"a"_s, testmoney::lak)->stock, 7);
    EXPECT_EQ(shop->catalogue().productById(u"b"_s, testmoney::lak)->stock, 12);
}

TEST_F(ExcelImportScreenTest, UnreadableFileAllErrorsTabSwitchAndNoCategories)
{
    open();
    // Row A has a price of 0 and row B an empty category cell, so no row is left to save.
    pick(writeBook("bad.xlsx", {{u"name"_s, u"price"_s, u"category"_s}, {u"A"_s, u"0"_s, u"Food"_s},
                                       {u"B"_s, u"5"_s, QString()}}));
    EXPECT_FALSE(find<QPushButton>("excelImportSave")->isEnabled());
    // A shop without categories offers no choice for a row without one.
    EXPECT_FALSE(card(1)->findChild<QComboBox *>(u"excelImportRowCategory"_s));

    click("excelImportCancel");
    EXPECT_TRUE(rowCards().isEmpty());

    const QString junk = dir.filePath(u"junk.xlsx"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closed by hand because `f` lives until the end of the test, and its bytes could still be
    // buffered when the page reads the file.
    f.close();
    pick(junk);
    EXPECT_EQ(dialogTitle(), u"ອ່ານໄຟລ໌ບໍ່ໄດ້"_s);
    closeDialog();
    EXPECT_TRUE(rowCards().isEmpty());
    EXPECT_TRUE(find<QWidget>("excelImportIntro"));

    // An empty sheet says so and stays on the introduction.
    pick(writeBook("empty.xlsx", {{u"name"_s, u"price"_s}}));
    EXPECT_EQ(bar(), u"ບໍ່ພົບຂໍ້ມູນໃນໄຟລ໌ (ກວດວ່າໃຊ້ແບບຟອມຖືກບໍ)"_s);

    pick(writeBook("ok.xlsx", {{u"name"_s, u"price"_s, u"category"_s}, {u"A"_s, u"5"_s, u"Food"_s}}));
    ASSERT_EQ(rowCards().size(), 1);
    // Rows read for one mode are dropped on switching to the other.
    click("excelImportTabStock");
    EXPECT_TRUE(rowCards().isEmpty());
    EXPECT_EQ(labelText("excelImportIntroTitle"), u"📦 ນັບສະຕັອກເປັນຊຸດ"_s);
}

TEST_F(ExcelImportScreenTest, TemplatesAreSavedAndAFailedOneIsShown)
{
    // The fraction shows how the count template writes stock: 2.7 comes out as 2, cut off and not
    // rounded to 3.
    stored("a", "Rice", 2.7);
    open({{u"Food"_s, u"ອາຫານ"_s}});
    click("excelImportTemplate");
    EXPECT_EQ(share.askedName, u"ແບບຟອມ_ເພີ່ມສິນຄ້າ.xlsx"_s);
    // The sample row takes its category from the shop's own list, by value and not by label.
    EXPECT_EQ(docs_test::ReadBack(share.savedBytes()).text(u"ສິນຄ້າ"_s, "B2"), u"Food"_s);
    EXPECT_FALSE(dialogTitle().size());

    click("excelImportTabStock");
    click("excelImportTemplate");
    EXPECT_EQ(share.askedName, u"ແບບຟອມ_ນັບສະຕັອກ.xlsx"_s);
    const docs_test::ReadBack count(share.savedBytes());
    EXPECT_EQ(count.text(u"ນັບສະຕັອກ"_s, "A2"), u"a"_s);
    EXPECT_EQ(count.integer(u"ນັບສະຕັອກ"_s, "E2"), 2);
    // The button must be usable again once the template is written.
    EXPECT_TRUE(find<QPushButton>("excelImportTemplate")->isEnabled());

    // A workbook the writer refuses (a text past the format's limit) is a failure shown.
    screen->deleteLater();
    // Lets the deferred deletion run, so lookups by object name do not find the old page beside
    // the new one.
    settle();
    // An .xlsx cell holds at most 32,767 characters. The category value goes into the sample row,
    // so these 40,000 reach the writer.
    open({{QString(40000, u'x'), u"long"_s}});
    click("excelImportTemplate");
    EXPECT_EQ(dialogTitle(), u"ສ້າງແບບຟອມບໍ່ໄດ້"_s);
}
