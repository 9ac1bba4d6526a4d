// The stock room's dialogs on real widgets, saving into a SQLite store.

#include "core/catalogue/device_unit.h"
#include "support/money_values.h"
#include "core/stock/stock_forms.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/stock/stock_dialogs.h"
#include "ui/stock/stock_room_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Drives the stock room's restock, stock-out, serial, variant and label dialogs through their
// widgets, then checks what reached the store. A test saves its product first, then open()
// installs the shared dialogs into the screen's actions, and clicks, typing or scans lead to
// catalogue and movement documents that are read back. Label printing ends in a callback that
// appends to a list, so no printer is involved. Helpers call settle() after each input, because
// assertions read widgets and store straight afterwards.
class StockDialogsTest : public uitest::StockRoomTest
{
protected:
    void SetUp() override
    {
        StockRoomTest::SetUp();
        // The base SetUp must have run by now, since the dialogs take the shop it prepares. The
        // print callback keeps just the first product's id with the copy mode and count, which is
        // what the label test compares.
        dialogs = std::make_shared<ui::StockDialogs>(*shop, clock, finance, u"s1"_s,
                [this](QWidget *, QString, QList<core::Product> products, core::LabelCopies copies) -> QCoro::Task<> {
                    printed.append({products.front().id, copies.mode, copies.copies});
                    co_return;
                });
    }
    // Connects the dialogs to a fresh set of actions before the screen takes them over by move.
    // Products have to be saved earlier if their rows are to be there for the first click.
    ui::StockManagementScreen *open()
    {
        ui::StockManagementScreen::Actions actions;
        ui::StockDialogs::install(dialogs, actions);
        return openStock(std::move(actions));
    }
    // A missing field fails the test here, but ASSERT_TRUE returns from this helper alone, so the
    // calling test carries on with its next line.
    void type(const QString &name, const QString &text)
    {
        auto *edit = root->findChild<QLineEdit *>(name);
        ASSERT_TRUE(edit) << name.toStdString();
        edit->setText(text);
        settle();
    }
    // Tries a label first and a line edit second, so one helper reads both previews and inputs. An
    // unknown name gives "<missing>", which makes a comparison fail with a readable value instead
    // of dereferencing null.
    QString text(const QString &name) const
    {
        auto *label = root->findChild<QLabel *>(name);
        if (label)
            return label->text();
        auto *edit = root->findChild<QLineEdit *>(name);
        return edit ? edit->text() : u"<missing>"_s;
    }
    // Fills the field and presses Return, the way a keyboard-style scanner ends a code. The Return
    // submits the code, so setting the text alone would not test a scan.
    void scan(const QString &code)
    {
        auto *field = root->findChild<QLineEdit *>(u"serial-imei"_s);
        ASSERT_TRUE(field);
        field->setText(code);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Sorts movements by their date text, so the result does not rest on the order in which the
    // store returns them. Each entry reads "previous→new", which shows whether one movement starts
    // where the one before it ended.
    QStringList chain()
    {
        QStringList out;
        std::vector<Json> moves = shop->documents().docs(u"stock_movements"_s);
        std::sort(moves.begin(), moves.end(), [](const Json &a, const Json &b) { return a["date"] < b["date"]; });
        for (const Json &m : moves)
            out << u"%1→%2"_s.arg(m["previousStock"].get<double>()).arg(m["newStock"].get<double>());
        return out;
    }
    QString bar() const { return root->messageBars()->currentText(); }

    struct Printed
    {
        QString id;
        int mode, copies;
        bool operator==(const Printed &) const = default;
    };
    QList<Printed> printed;
    std::shared_ptr<ui::StockDialogs> dialogs;
};

core::Product plain(const QString &id, double stock, double cost = 0)
{
    core::Product p(id, u"Soap"_s, testmoney::kip(1000), u"Drink"_s, {});
    p.trackStock = true;
    p.stock = stock;
    p.cost = core::UnitCost(cost);
    return p;
}

} // namespace

TEST_F(StockDialogsTest, RestockLeftAsOpenedKeepsTheFullCost)
{
    // The fractional cost shows that an untouched cost field does not round the stored value:
    // 100.5 is displayed and 100.5 must still be there after the restock.
    saveProduct(plain(u"p"_s, 10, 100.5));
    open();
    click(u"stock-restock-p"_s);
    EXPECT_EQ(text(u"restock-cost"_s), u"100.5"_s);
    // Restock counts are whole numbers, so 1.5 disables the button. The following 10 on top of a
    // stock of 10 gives the previewed 20.
    type(u"restock-qty"_s, u"1.5"_s);
    EXPECT_FALSE(root->findChild<QPushButton *>(u"restock-confirm"_s)->isEnabled());
    type(u"restock-qty"_s, u"10"_s);
    EXPECT_EQ(text(u"restock-preview"_s), u"+ 10 ໜ່ວຍຖານ  →  ສະຕັອກໃໝ່: 20"_s);
    click(u"restock-confirm"_s);
    const core::Product after = *shop->catalogue().productById(u"p"_s, testmoney::lak);
    EXPECT_DOUBLE_EQ(after.cost.perUnit(), 100.5);
    EXPECT_EQ(after.stock, 20);
    EXPECT_EQ(bar(), u"✅ ຮັບເຂົ້າ +10 ສຳເລັດ!"_s);
    // The live list shows the new stock.
    auto *row = root->findChild<QWidget *>(u"stock-row-p"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel *>(u"stock-row-stock"_s)->text(), u"ສະຕ໊ອກ: 20"_s);
}

TEST_F(StockDialogsTest, EnterInTheRestockCountReceivesAsTheButtonDoes)
{
    saveProduct(plain(u"p"_s, 4));
    open();
    click(u"stock-restock-p"_s);
    type(u"restock-qty"_s, u"1.5"_s);
    auto *qty = root->findChild<QLineEdit *>(u"restock-qty"_s);
    ASSERT_TRUE(qty);
    // Enter reaches the dialog without passing through the disabled button, so the same check has
    // to hold on this path. The stock must stay at 4.
    QTest::keyClick(qty, Qt::Key_Return);
    settle();
    EXPECT_EQ(shop->catalogue().productById(u"p"_s, testmoney::lak)->stock, 4) << "a count the button refuses, Enter refuses too";
    type(u"restock-qty"_s, u"6"_s);
    // The refused Enter left the dialog open, so the same field pointer is used again. This time 4
    // + 6 gives 10.
    QTest::keyClick(qty, Qt::Key_Return);
    settle();
    EXPECT_EQ(shop->catalogue().productById(u"p"_s, testmoney::lak)->stock, 10);
    EXPECT_EQ(bar(), u"✅ ຮັບເຂົ້າ +6 ສຳເລັດ!"_s);
}

TEST_F(StockDialogsTest, StockOutWarnsBelowZeroAndNeedsACount)
{
    saveProduct(plain(u"p"_s, 5));
    open();
    click(u"stock-out-p"_s);
    type(u"stock-out-qty"_s, QString());
    EXPECT_FALSE(root->findChild<QPushButton *>(u"stock-out-confirm"_s)->isEnabled());
    // An empty count blocks the confirm button, but going below zero only warns: 5 − 12 is
    // previewed as -7 and is then saved as -7.
    type(u"stock-out-qty"_s, u"12"_s);
    EXPECT_EQ(text(u"stock-out-preview"_s), u"− 12 ອັນ  →  ສະຕັອກໃໝ່: -7 ⚠️ ຕິດລບ!"_s);
    click(u"stock-out-confirm"_s);
    EXPECT_EQ(shop->catalogue().productById(u"p"_s, testmoney::lak)->stock, -7);
    EXPECT_EQ(bar(), u"✅ ຕັດອອກ −12 ສຳເລັດ"_s);
}

TEST_F(StockDialogsTest, AProductDeletedWhileItsDialogIsOpenFailsAndWritesNothing)
{
    saveProduct(plain(u"p"_s, 5));
    open();
    click(u"stock-out-p"_s);
    // Deletes the product behind the open dialog, and settle() lets that change arrive before the
    // confirm click. The confirm must then end in the error dialog without leaving a movement
    // behind.
    shop->catalogue().deleteProduct(u"p"_s);
    settle();
    click(u"stock-out-confirm"_s);
    EXPECT_TRUE(shop->documents().docs(u"stock_movements"_s).empty());
    EXPECT_EQ(labelText("actionTitle"), u"ເກີດຂໍ້ຜິດພາດ"_s);
}

TEST_F(StockDialogsTest, SerialSheetReceivesByScanAndRemovesWithAMovement)
{
    core::Product phone = plain(u"ph"_s, 0, 1500);
    phone.serialized = true;
    saveProduct(phone);
    open();
    click(u"stock-serial-ph"_s);
    EXPECT_EQ(text(u"serial-cost"_s), u"1,500"_s);
    // A warranty that is not a number does not stop receiving; the units are stored with 0 months.
    type(u"serial-warranty"_s, u"x"_s);
    scan(u"111"_s);
    // A blank scan adds nothing, and the repeated 111 is refused with a message. Of the four
    // scans, 111 and 222 therefore become units.
    scan(u"   "_s);
    scan(u"111"_s);
    EXPECT_EQ(bar(), u"IMEI ຊ້ຳ (ມີໃນສະຕັອກແລ້ວ): 111"_s);
    scan(u"222"_s);
    const QList<core::StockedUnit> units =
            core::stockedUnits(shop->documents().docs(u"units"_s), u"ph"_s);
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].unit.cost.perUnit(), 1500);
    EXPECT_EQ(units[0].unit.warrantyMonths, 0);
    click(u"serial-delete-"_s + units[0].id);
    scan(u"333"_s);
    // The steps are 111 in, 222 in, one unit deleted, 333 in. The refused scans leave no movement,
    // and the delete writes its own 2→1.
    EXPECT_EQ(chain(), (QStringList{u"0→1"_s, u"1→2"_s, u"2→1"_s, u"1→2"_s}));
    EXPECT_EQ(shop->catalogue().productById(u"ph"_s, testmoney::lak)->stock, 2);
    const QList<core::StockedUnit> left =
            core::stockedUnits(shop->documents().docs(u"units"_s), u"ph"_s);
    ASSERT_EQ(left.size(), 2);
    // A unit sold meanwhile leaves the open sheet's list by itself.
    EXPECT_TRUE(shown(u"serial-unit-"_s + left[0].id));
    // Merging writes the status into the existing unit document, so the unit keeps its other
    // fields and merely stops counting as stocked.
    shop->documents().setDoc(
            u"units"_s, left[0].id, Json{{"status", "sold"}}, data::PosRepository::Merge::Yes);
    settle();
    EXPECT_FALSE(shown(u"serial-unit-"_s + left[0].id));
    EXPECT_TRUE(shown(u"serial-unit-"_s + left[1].id));
}

TEST_F(StockDialogsTest, VariantLotAddsToEveryCountAndSaveKeepsUnreadableOnes)
{
    core::Product shirt(u"sh"_s, u"Shirt"_s, testmoney::kip(1000), u"Drink"_s, {});
    // The colours cover three cases: " BLACK " has to be matched despite its spaces and capitals,
    // "teal" gets no dot, and the last size has no colour.
    const std::tuple<const char *, const char *, double> sizes[] = {{"S", " BLACK ", 2}, {"M", "teal", 0}, {"L", "", 5}};
    for (auto [size, color, stock] : sizes) {
        core::ProductVariant v;
        v.size = QString::fromLatin1(size);
        v.color = QString::fromLatin1(color);
        v.stock = stock;
        v.wholesale = testmoney::kip(700);
        shirt.variants.append(v);
    }
    saveProduct(shirt);
    open();
    click(u"stock-variants-sh"_s);
    EXPECT_EQ(root->findChild<QLabel *>(u"variant-dot-0"_s)->property("dotColor").toString(), u"#222222"_s);
    EXPECT_FALSE(root->findChild<QLabel *>(u"variant-dot-1"_s));
    // The count is already 0, so minus must leave it there instead of going negative.
    click(u"variant-minus-1"_s);
    EXPECT_EQ(text(u"variant-count-1"_s), u"0"_s);
    click(u"variant-lot"_s);
    type(u"lot-count"_s, u"10"_s);
    click(u"lot-ok"_s);
    // The lot adds 10 to each of the three sizes: 2, 0 and 5 become 12, 10 and 15, together 37.
    EXPECT_EQ(text(u"variant-total"_s), u"ລວມ 37 ອັນ"_s);
    type(u"variant-count-2"_s, u"1.5"_s);
    // The unreadable 1.5 counts as nothing in the total, leaving 12 + 10 = 22.
    EXPECT_EQ(text(u"variant-total"_s), u"ລວມ 22 ອັນ"_s);
    click(u"variant-save"_s);
    const core::Product after = *shop->catalogue().productById(u"sh"_s, testmoney::lak);
    EXPECT_EQ(after.variants[0].stock, 12);
    EXPECT_EQ(after.variants[1].stock, 10);
    // An unreadable count keeps the stored 5 on saving; neither 0 nor the 15 from the lot is
    // written. That size gets no movement either, which is why two are expected below.
    EXPECT_EQ(after.variants[2].stock, 5);
    EXPECT_EQ(after.variants[0].wholesale, testmoney::kip(700));
    EXPECT_EQ(shop->documents().docs(u"stock_movements"_s).size(), 2u);
}

TEST_F(StockDialogsTest, LabelCopiesAreHeldWithinOneTo999AndCancelPrintsNothing)
{
    struct Case
    {
        int mode;
        const char *text;
        int copies;
    };
    // The text is read before it is limited: "5,000" is understood with its comma and cut to 999,
    // "0" is raised to 1, and empty or unreadable text falls back to 1.
    for (const Case &c : {Case{1, "", 1}, Case{1, "5,000", 999}, Case{1, "0", 1}, Case{2, "7", 7}, Case{0, "abc", 1}})
        EXPECT_EQ(core::labelCopiesOf(c.mode, QString::fromLatin1(c.text)).copies, c.copies) << c.text;

    saveProduct(plain(u"p"_s, 5));
    open();
    click(u"stock-label-p"_s);
    click(u"copies-cancel"_s);
    EXPECT_TRUE(printed.isEmpty());
    click(u"stock-label-p"_s);
    root->findChild<QLineEdit *>(u"copies-count"_s)->clear();
    // The field is cleared first so that the keys produce exactly 25. No radio button is clicked,
    // so typing a count has to leave mode 1 chosen by itself.
    QTest::keyClicks(root->findChild<QLineEdit *>(u"copies-count"_s), u"25"_s);
    settle();
    EXPECT_TRUE(root->findChild<QRadioButton *>(u"copies-mode-1"_s)->isChecked());
    click(u"copies-print"_s);
    EXPECT_EQ(printed, (QList<Printed>{{u"p"_s, 1, 25}}));
}
