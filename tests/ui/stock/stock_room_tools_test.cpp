// The stock room's find by code, reconcile, export and product editing on real widgets over a
// SQLite store.

#include "base/error.h"
#include "support/money_values.h"
#include "support/system_services.h"
#include "core/docstore/firebase_firestore.h"
#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "docs/excel_service.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/pos/fake_product_forms.h"
#include "ui/stock/stock_room_fixture.h"
#include "ui/stock/stock_room_tools.h"

#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// A save dialog that saves where the test says and keeps nothing else.
class SavingShareUi final : public data::ShareUi
{
public:
    // Records the proposed file name for the test to check and answers with path. Answering from a
    // copy leaves path set, so the test can still look at the saved file afterwards.
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString name) override
    {
        asked = name;
        std::optional<QString> answer = path; // a member would be moved from
        co_return answer;
    }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList, QString) override { co_return; }
    QCoro::Task<> shareText(QString) override { co_return; }
    QString asked;
    std::optional<QString> path;
};

// Adds the real StockRoomTools to the stock room fixture, with fake product forms in place of the
// dialogs. Tests reach the tools through the screen's buttons or call them directly.
class StockTools : public uitest::StockRoomTest
{
protected:
    // Builds new tools for each call and installs them into the actions before those are moved
    // into the screen; installing after the move would not reach the screen. Without an exportFn
    // the tools get an empty function, so tests that press export pass one.
    ui::StockManagementScreen *open(ui::StockRoomTools::ExportFn exportFn = {})
    {
        tools = std::make_shared<ui::StockRoomTools>(*shop, forms, staff.perms, std::move(exportFn));
        ui::StockManagementScreen::Actions actions;
        ui::StockRoomTools::install(tools, actions);
        return openStock(std::move(actions));
    }
    // The category is Drink for every product made here, so a filter on Food matches none of them.
    core::Product coded(const QString &id, const QString &name, const QString &barcode)
    {
        core::Product p(id, name, testmoney::kip(1000), u"Drink"_s, {});
        p.barcode = barcode;
        return p;
    }
    QString bar() const { return root->messageBars()->currentText(); }
    // Calls the tools directly, without the scan sheet, and settles so that the bar or dialog can
    // be checked at once.
    void find(ui::StockManagementScreen *screen, const QString &code)
    {
        tools->findByCode(screen, code);
        settle();
    }

    countertest::FakeProductForms forms;
    std::shared_ptr<ui::StockRoomTools> tools;
};

} // namespace

// Codes match whole, after trimming on both sides. " 885 " fits p1 (" 885 ") and p2 ("885"); p1
// wins by id although p2 was saved first. "777" finds the tea through its box unit. "999" belongs
// to a variant and is not found, and "88" shows that the start of a code is not enough.
TEST_F(StockTools, FindByCodeMatchesTrimmedProductOrPackCodesInIdOrder)
{
    core::Product boxed = coded(u"b"_s, u"Boxed tea"_s, {});
    core::ProductUnit box;
    box.name = u"box"_s;
    box.qty = 12;
    box.barcode = u" 777 "_s;
    boxed.units = {box};
    core::Product shirt = coded(u"s"_s, u"Shirt"_s, {});
    core::ProductVariant v;
    v.size = u"M"_s;
    v.barcode = u"999"_s;
    shirt.variants = {v};
    saveProduct(coded(u"p2"_s, u"Coffee later"_s, u"885"_s));
    saveProduct(coded(u"p1"_s, u"Coffee"_s, u" 885 "_s));
    saveProduct(coded(u"x"_s, u"Other"_s, u"123"_s));
    saveProduct(boxed);
    saveProduct(shirt);
    auto *screen = open();

    struct Case
    {
        const char *code;
        const char *found; // nullptr: the not-found dialog
    };
    // The first two cases expect a product name, the last two expect the dialog.
    for (const Case &c : {Case{" 885 ", "Coffee"}, Case{"777", "Boxed tea"}, Case{"999", nullptr}, Case{"88", nullptr}}) {
        // Each round starts from a filter that hides every product here, so a find that left the
        // category alone would fail the check for All below.
        click(u"stock-chip-Food"_s); // the find puts every filter back
        find(screen, QString::fromLatin1(c.code));
        if (c.found) {
            EXPECT_EQ(bar(), u"✅ ພບ: "_s + QString::fromUtf8(c.found)) << c.code;
            EXPECT_EQ(root->findChild<QLineEdit *>(u"stock-search"_s)->text(), QString::fromUtf8(c.found));
            EXPECT_EQ(screen->model().filter().category, u"All"_s);
            // Row x is the one to check because its name contains neither found name, while
            // "Coffee later" also contains "Coffee".
            EXPECT_FALSE(shown(u"stock-row-x"_s));
        } else {
            EXPECT_EQ(labelText("actionTitle"), u"ບໍ່ພົບສິນຄ້າ"_s) << c.code;
            // Closed before the next case; otherwise the title left by "999" could satisfy the
            // check for "88".
            click(u"action-close"_s);
        }
    }
    // The scan sheet hands what the scanner typed to the same find.
    click(u"stock-action-find"_s);
    auto *field = root->findChild<QLineEdit *>(u"stock-scan-field"_s);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, u"777"_s);
    // Return ends the code, as it does with a scanner that types like a keyboard.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(bar(), u"✅ ພບ: Boxed tea"_s);
}

// Goes through the question twice: Escape must end it with no result dialog, and the primary
// button must start the run. The fixture opens its repository with a clock and a random source and
// no server, so the confirmed run ends in the failure dialog.
TEST_F(StockTools, ReconcileAsksFirstAndShowsWhyItFailed)
{
    open();
    click(u"stock-action-reconcile"_s);
    EXPECT_EQ(labelText("actionTitle"), u"ດຶງຍອດສະຕັອກຈາກເຊີເວີ?"_s);
    QTest::keyClick(root->findChild<QWidget *>(u"actionDialog"_s), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(root->findChild<QWidget *>(u"reconcile-result-dialog"_s));

    click(u"stock-action-reconcile"_s);
    click(u"action-primary"_s);
    settle();
    EXPECT_EQ(labelText("reconcile-result-title"), u"ດຶງຍອດສະຕັອກບໍ່ສຳເລັດ"_s);
    EXPECT_EQ(labelText("reconcile-result-body"), u"ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່ເຊີເວີ\n\nກວດເນັດ ແລ້ວລອງໃໝ່"_s);
    // The progress display has to go on failure too, not just on success.
    EXPECT_FALSE(root->findChild<QWidget *>(u"reconcile-progress"_s));
}

// Hands a ready-made result to the dialog, so the rows can be checked without a server or a run.
TEST_F(StockTools, ReconcileResultRowsReadBeforeAndAfter)
{
    data::StockReconcileResult result;
    // Row b is deliberately odd: its name is a number and it has no before value. It must read
    // "42" and "0 → 5" instead of failing. Row a shows the thousands separator, 1,200.
    result.changes = {Json{{"id", "a"}, {"name", "Tea"}, {"before", 1200}, {"after", 0}},
            Json{{"id", "b"}, {"name", 42}, {"after", 5}}, Json{{"id", "c"}, {"name", "Rice"}, {"before", 0}, {"after", 3}}};
    ui::showStockReconcileResult(root.get(), result);
    settle();
    EXPECT_EQ(labelText("reconcile-result-title"), u"📦 ປັບສະຕັອກໃຫ້ກົງເຊີເວີ 3 ລາຍການ"_s);
    auto figures = [&](int row) {
        auto *line = root->findChild<QWidget *>(u"reconcile-row-%1"_s.arg(row));
        return line ? line->findChild<QLabel *>(u"reconcile-row-figures"_s)->text() : u"<none>"_s;
    };
    EXPECT_EQ(figures(0), u"1,200 → 0"_s);
    EXPECT_EQ(figures(1), u"0 → 5"_s);
    EXPECT_EQ(root->findChild<QWidget *>(u"reconcile-row-1"_s)->findChild<QLabel *>(u"reconcile-row-name"_s)->text(), u"42"_s);
    click(u"reconcile-result-ok"_s);
    // An empty result still opens the dialog, with a title and body saying nothing had to change.
    // The first dialog was closed with its button above, so the labels read next belong to this
    // one.
    ui::showStockReconcileResult(root.get(), {});
    settle();
    EXPECT_EQ(labelText("reconcile-result-title"), u"✅ ສະຕັອກກົງກັບເຊີເວີແລ້ວ"_s);
    EXPECT_EQ(labelText("reconcile-result-body"), u"ບໍ່ມີສິນຄ້າໃດຕ້ອງປັບ"_s);
}

// Covers an export that works and one that throws, each with its own screen and its own export
// function.
TEST_F(StockTools, ExportHandsEveryProductToTheWorkbookAndShowsItsFailure)
{
    saveProduct(coded(u"a"_s, u"Tea"_s, {}));
    saveProduct(coded(u"b"_s, u"Rice"_s, {}));
    // Gets one inner list per call, so the comparison below checks both the products handed over
    // and that the export ran exactly once.
    QList<QStringList> handed;
    open([&](QList<core::Product> products) -> QCoro::Task<> {
        QStringList ids;
        for (const auto &p : products)
            ids << p.id;
        handed << ids;
        co_return;
    });
    click(u"stock-card-out"_s); // filters do not narrow the export
    click(u"stock-action-export"_s);
    EXPECT_EQ(handed, (QList<QStringList>{{u"a"_s, u"b"_s}}));
    // The first screen goes before the second opens, so the next click reaches the button wired to
    // the throwing export.
    ui::Navigator::of(root.get())->pop();
    settle();

    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // error is therefore carried by the task and surfaces when that is awaited, not while the
    // function is being called.
    open([](QList<core::Product>) -> QCoro::Task<> {
        throw base::Error(u"ບັນທຶກໄຟລ໌ບໍ່ໄດ້"_s, u"disk full"_s);
        co_return;
    });
    click(u"stock-action-export"_s);
    EXPECT_EQ(labelText("actionTitle"), u"Export ບໍ່ໄດ້"_s);
}

// Runs the real Excel service behind the export button with no product saved; just the save dialog
// is replaced.
TEST_F(StockTools, ExportOfAnEmptyShopSavesTheHeaderAndTotalWorkbook)
{
    SavingShareUi shareUi;
    shareUi.path = dir.filePath(u"out.xlsx"_s);
    data::FileShare share(&shareUi, dir.path());
    docs::ExcelService excel(share, clock, firestore, testsupport::programModules());
    open([&](QList<core::Product> products) -> QCoro::Task<> {
        auto t = excel.exportStock(std::move(products), QStringLiteral("LAK"));
        co_await t;
    });
    click(u"stock-action-export"_s);
    EXPECT_TRUE(shareUi.asked.startsWith(u"Stock_"_s));
    // QFileInfo gives size 0 for a missing file as well, so this one check covers both that the
    // workbook exists and that it has content.
    EXPECT_GT(QFileInfo(*shareUi.path).size(), 0) << shareUi.path->toStdString();
}

// Takes one product through refusal, edit and delete, with an add in between. The fake form
// returns whatever forms.answer holds, so the test sets that before each press.
TEST_F(StockTools, ProductEditingFromTheStockRoomLogsNoStockMove)
{
    core::Product tea = coded(u"t"_s, u"Tea"_s, {});
    tea.trackStock = true;
    tea.stock = 4;
    tea.lowStockThreshold = 9;
    saveProduct(tea);
    // The shop's single ingredient; the edit form below must be handed a list of exactly one.
    saveProduct([] {
        core::Product milk(u"milk"_s, u"Milk"_s, testmoney::kip(0), u"Drink"_s, {});
        milk.isIngredient = true;
        return milk;
    }());

    grant({"stock.manage"}); // neither add nor edit: no dialog at all
    auto *screen = open();
    // Called on the tools themselves, so the refusal checked is theirs and does not depend on
    // which buttons the screen shows.
    tools->editProduct(screen, tea);
    tools->addProduct(screen);
    settle();
    EXPECT_EQ(forms.edits + forms.adds, 0);
    ui::Navigator::of(root.get())->pop();
    settle();

    grant({"stock.manage", "product.edit", "product.add"});
    // Tools is the one category stored for the shop, and the add form further down is expected to
    // open on it.
    testsupport::run(firestore.collection(u"shops"_s).doc(u"s1"_s)
                    .set(Json{{"categories", Json::array({Json{{"value", "Tools"}, {"label", "ເຄື່ອງມື"}}})}}));
    screen = open();
    core::Product edited = tea;
    edited.stock = 10;
    edited.name = u"Green tea"_s;
    forms.answer = edited;
    click(u"stock-edit-t"_s);
    // Read back from the repository, not from the screen. Stock went from 4 to 10 and the
    // threshold stayed 9, as in the copy the form returned.
    const core::Product stored = *shop->catalogue().productById(u"t"_s, testmoney::lak);
    EXPECT_EQ(stored.name, u"Green tea"_s);
    EXPECT_EQ(stored.stock, 10);
    EXPECT_EQ(stored.lowStockThreshold, 9);
    EXPECT_EQ(bar(), u"ບັນທຶກສຳເລັດ! ✅"_s);
    // The edit changed the stock by 6, yet it is saved as a product change and leaves no document
    // among the movements.
    EXPECT_TRUE(shop->documents().docs(u"stock_moves"_s).empty());
    EXPECT_EQ(forms.lastIngredients.size(), 1);

    core::Product fresh(u"form-id"_s, u"Soap"_s, testmoney::kip(500), u"Tools"_s, {});
    forms.answer = fresh;
    click(u"stock-add-product"_s);
    EXPECT_EQ(forms.lastCategory, u"Tools"_s);
    EXPECT_EQ(bar(), u"ເພີ່ມສິນຄ້າສຳເລັດ! ✅"_s);
    EXPECT_FALSE(shop->catalogue().productById(u"form-id"_s, testmoney::lak)); // the store made its own id
    // The id was made by the store, so the row is looked up by the product's name. If Soap were
    // missing, the name would be a bare "stock-row-", which matches no product row here.
    EXPECT_TRUE(shown(u"stock-row-"_s + [&] {
        for (const auto &p : screen->model().allProducts())
            if (p.name == u"Soap")
                return p.id;
        return QString();
    }()));

    forms.answer.reset();
    click(u"stock-edit-t"_s);
    // Stands for the delete button inside the edit form. The confirm dialog comes next, and its
    // primary button carries the deletion out.
    forms.pressDelete();
    settle();
    EXPECT_EQ(labelText("actionTitle"), u"ຢືນຢັນການລົບ"_s);
    click(u"action-primary"_s);
    EXPECT_FALSE(shop->catalogue().productById(u"t"_s, testmoney::lak));
    // The edit form must close along with the deletion, as its product is gone.
    EXPECT_EQ(forms.formsClosed, 1);
    EXPECT_EQ(bar(), u"ລົບສິນຄ້າແລ້ວ"_s);
}
