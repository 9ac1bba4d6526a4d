// The back-dated sale screen on real widgets over a SQLite store: the bill's time and its
// pickers, item and lump-sum bills, the confirmation, saving with and without stock, the
// immediate void and the success bar, and store failures.

#include "ui/backdated/backdated_sale_screen.h"
#include "support/money_values.h"

#include "base/random.h"
#include "base/sqlite.h"
#include "core/catalogue/product.h"
#include "core/money/shop_currency.h"
#include "core/sale/backdated_bill.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "ui/backdated/backdated_sale_model.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// A product priced in LAK with stock tracking on, so that a bill which deducts stock has a count
// to change. Without a barcode argument the product can be found by name only.
core::Product tracked(
        const char *id, const char *name, double price, qint64 stock, const char *barcode = "")
{
    core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), u"Food"_s, QString());
    p.trackStock = true;
    p.stock = stock;
    p.barcode = QString::fromLatin1(barcode);
    return p;
}

// Opens the back-dated sale screen over a SQLite store with two tracked products. Tests act
// through named widgets, then read the result twice: on the screen, and in the stored orders,
// stock counts and stock movements. Failures are real ones, made with SQL triggers on the same
// database.
class BackdatedSaleTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // Now is 20 March 2025, 09:00 local time. The dates expected in the tests are counted from
        // it, so "yesterday" is 19 March at 09:00. It is set before a screen is built, since the
        // screen picks its first date from the clock.
        clock.setNowMs(QDateTime(QDate(2025, 3, 20), QTime(9, 0)).toMSecsSinceEpoch());
        device = testsupport::run(
                data::PosRepository::open({&clock, &random}, dir.filePath(u"vexlo_pos.db"_s)));
        shop = &device->forShop(u"s1"_s);
        // Water costs 5,000 with 100 in stock and has a barcode. Rice costs 12,000 with 40 in
        // stock and has none. The totals and stock counts in the tests follow from these figures.
        shop->catalogue().saveProduct(tracked("water", "Water", 5000, 100, "885001"));
        shop->catalogue().saveProduct(tracked("rice", "Rice", 12000, 40));
    }
    void TearDown() override
    {
        // The base comes down first because the screen was given `shop`, which points into
        // `device`. The repository has to outlast the widgets.
        RootTest::TearDown();
        device.reset();
    }

    // Pushes a new screen on the navigator and returns a plain pointer to it. The test uses that
    // pointer to reach the model and doesn't delete it.
    ui::BackdatedSaleScreen *open()
    {
        auto *screen = new ui::BackdatedSaleScreen(shop, u"Noy"_s, finance.code(), clock);
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    void settle()
    {
        testsupport::spin();
        uitest::flushDeletes();
    }
    // Demands a button that is both present and enabled, because click() on a disabled QPushButton
    // silently does nothing. A failed ASSERT leaves this helper, not the test that called it.
    void click(const char *name)
    {
        auto *button = find<QPushButton>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        settle();
    }
    // Finds the rows afresh on each call, so a caller doesn't keep pointers to rows that a search
    // or a tap may have replaced. With no picker open the list is empty.
    QList<QPushButton *> pickRows()
    {
        auto *picker = find<ui::ModalDialog>("backdatedPicker");
        return picker ? picker->findChildren<QPushButton *>(u"backdatedPickRow"_s)
                      : QList<QPushButton *>{};
    }
    // Taps the products in the picker in turn, then "ແລ້ວ".
    void pick(const QStringList &ids)
    {
        // An id may be given more than once: water, rice, water gives two lines, with water at
        // quantity 2.
        click("backdatedPickButton");
        for (const QString &id : ids) {
            bool found = false;
            for (QPushButton *row : pickRows()) {
                if (row->property("productId").toString() == id) {
                    row->click();
                    settle();
                    found = true;
                    // Leaves the loop at once, since settle() may have deleted the rows that this
                    // list still points to.
                    break;
                }
            }
            ASSERT_TRUE(found) << id.toStdString();
        }
        click("backdatedPickerDone");
    }
    // "ບັນທຶກບິນ" and then `answer` in the confirmation.
    void saveAnswering(const char *answer = "backdatedConfirmSave")
    {
        click("backdatedSave");
        // The first button only asks. Nothing is stored until the confirmation is answered.
        ASSERT_TRUE(find<ui::ModalDialog>("backdatedConfirm"));
        click(answer);
    }
    // Runs a statement on the repository's own database handle. A trigger that raises ABORT makes
    // the next matching write fail inside SQLite, as a full disk would, and dropping the trigger
    // lets writes through again.
    void refuse(const char *sql)
    {
        base::Statement(device->localDb().database().handle(), sql).run();
    }
    // Reads the count from the catalogue, not from the screen. The id has to belong to a saved
    // product.
    qint64 stockOf(const char *id)
    {
        return shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak)->stock;
    }
    // Each stock movement as "product quantity reason", sorted.
    QStringList movements()
    {
        // Built from the stored documents and sorted, so that a comparison doesn't depend on the
        // order in which the store returns them.
        QStringList out;
        for (const Json &d : shop->documents().docs(u"stock_movements"_s))
            out << QStringLiteral("%1 %2 %3")
                            .arg(QString::fromStdString(d["productId"].get<std::string>()))
                            .arg(d["quantityChange"].get<double>())
                            .arg(QString::fromStdString(d["reason"].get<std::string>()));
        out.sort();
        return out;
    }
    QString shown(const char *name) { return labelText(name); }
    bool selected(const char *name) { return find<QWidget>(name)->property("selected").toBool(); }
    // The order ids carried by the rows of the saved-bills card, which link what the screen lists
    // to the documents in the store.
    QStringList savedRowIds()
    {
        QStringList out;
        for (QWidget *row : root->findChildren<QWidget *>(u"backdatedSavedRow"_s))
            out << row->property("orderId").toString();
        return out;
    }
    // The currency word follows the fixture's finance setting, so expected totals are not tied to
    // one currency.
    QString word() const { return core::ccyWord(finance.code()); }

    QTemporaryDir dir;
    base::SeededRandom random{7};
    std::unique_ptr<data::PosRepository> device;
    // Points into `device`, which owns it, and is valid only until TearDown() resets the
    // repository.
    data::PosRepository *shop = nullptr;
};

TEST_F(BackdatedSaleTest, OpensOnYesterdayAsACashItemBillWithoutStock)
{
    ui::BackdatedSaleScreen *screen = open();
    EXPECT_EQ(screen->model()->when(), clock.nowLocal().addDays(-1));
    EXPECT_EQ(shown("backdatedWhenText"), u"19/03/2025 · 09:00"_s);
    EXPECT_TRUE(selected("backdatedQuick1"));
    EXPECT_FALSE(selected("backdatedQuick2"));
    EXPECT_FALSE(selected("backdatedQuick7"));
    EXPECT_TRUE(selected("backdatedModeItems"));
    EXPECT_FALSE(selected("backdatedModeLump"));
    EXPECT_TRUE(selected("backdatedCash"));
    EXPECT_FALSE(find<QCheckBox>("backdatedDeductStock")->isChecked());
    // These widgets exist in both modes and are only shown or hidden, so visibility is what has to
    // be checked here.
    EXPECT_TRUE(find<QWidget>("backdatedNoLines")->isVisible());
    EXPECT_FALSE(find<QWidget>("backdatedSavedCard")->isVisible());
    EXPECT_FALSE(find<QWidget>("backdatedLumpTotal")->isVisible());
    EXPECT_EQ(shown("backdatedTotal"), u"0 "_s + word());
    EXPECT_FALSE(find<QPushButton>("backdatedSave")->isEnabled());
    EXPECT_TRUE(pages.contains(ui::pages::backdatedSale)) << "the side menu opens it by id";
}

// Follows one date through the quick buttons and both pickers. The hour of 18:30 is set first
// because it differs from the clock's 09:00, which shows whether a step keeps the chosen hour or
// falls back to the current one.
TEST_F(BackdatedSaleTest, QuickDaysKeepTheHourAndPickersRefuseTheFuture)
{
    ui::BackdatedSaleScreen *screen = open();
    screen->model()->setWhen(QDateTime(QDate(2025, 3, 19), QTime(18, 30)));
    click("backdatedQuick7");
    // Seven days are counted from today, 20 March, and not from the date chosen before: that gives
    // 13 March, still at 18:30.
    EXPECT_EQ(screen->model()->when(), QDateTime(QDate(2025, 3, 13), QTime(18, 30)));
    EXPECT_TRUE(selected("backdatedQuick7"));
    EXPECT_FALSE(selected("backdatedQuick1"));

    // Date, then time: today at a later hour becomes now, with the message.
    click("backdatedWhenRow");
    auto *calendar = find<QCalendarWidget>("backdatedCalendar");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 13));
    // The calendar reaches from today back to the same day a year earlier.
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 3, 20));
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 3, 20));
    calendar->setSelectedDate(QDate(2025, 3, 20));
    click("backdatedDateOk");
    auto *time = find<QTimeEdit>("backdatedTimeEdit");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->time(), QTime(18, 30));
    // Today is a date the calendar allows, so the future can only be caught once the time is
    // known: 17:45 lies after 09:00 and is replaced by now.
    time->setTime(QTime(17, 45));
    click("backdatedTimeOk");
    EXPECT_EQ(screen->model()->when(), clock.nowLocal());
    EXPECT_EQ(root->messageBars()->currentText(), core::backdated::futureRefused());

    // A cancelled time picker keeps the hour and minute; a cancelled date picker changes nothing.
    screen->model()->setWhen(QDateTime(QDate(2025, 3, 19), QTime(18, 30)));
    click("backdatedWhenRow");
    find<QCalendarWidget>("backdatedCalendar")->setSelectedDate(QDate(2025, 3, 1));
    click("backdatedDateOk");
    click("backdatedTimeCancel");
    // The new date was already accepted, so 1 March is combined with the old 18:30.
    EXPECT_EQ(screen->model()->when(), QDateTime(QDate(2025, 3, 1), QTime(18, 30)));
    click("backdatedWhenRow");
    find<QCalendarWidget>("backdatedCalendar")->setSelectedDate(QDate(2025, 2, 1));
    click("backdatedDateCancel");
    EXPECT_FALSE(find<ui::ModalDialog>("backdatedTimePicker"));
    // Still 1 March: the 1 February picked in the cancelled calendar was dropped, and no time was
    // asked for.
    EXPECT_EQ(shown("backdatedWhenText"), u"01/03/2025 · 18:30"_s);
}

TEST_F(BackdatedSaleTest, ThePickerFindsByNameOrBarcodeAndAddsInARow)
{
    ui::BackdatedSaleScreen *screen = open();
    click("backdatedPickButton");
    EXPECT_EQ(pickRows().size(), 2);
    // "8850" is the start of water's barcode. It occurs in neither name, so the single hit comes
    // from the barcode.
    QTest::keyClicks(find<QLineEdit>("backdatedPickerSearch"), u"8850"_s);
    settle();
    ASSERT_EQ(pickRows().size(), 1);
    EXPECT_EQ(pickRows().at(0)->property("productId").toString(), u"water"_s);
    // Two taps on the same product make one line with quantity 2, not two lines. The row is looked
    // up again for the second tap.
    pickRows().at(0)->click();
    settle();
    pickRows().at(0)->click();
    settle();
    EXPECT_TRUE(find<ui::ModalDialog>("backdatedPicker")) << "the sheet stays open";
    EXPECT_EQ(root->messageBars()->currentText(), u"ເພີ່ມ Water ແລ້ວ"_s);
    auto *search = find<QLineEdit>("backdatedPickerSearch");
    search->setText(u" Milk"_s);
    settle();
    EXPECT_TRUE(pickRows().isEmpty());
    // The search text is shown as typed, with its leading space.
    EXPECT_EQ(shown("backdatedPickerEmpty"), u"ບໍ່ພົບສິນຄ້າ “ Milk”"_s);
    click("backdatedPickerDone");

    ASSERT_EQ(screen->model()->lines().size(), 1);
    EXPECT_EQ(shown("backdatedLineQty"), u"2"_s);
    // 2 × 5,000 = 10,000.
    EXPECT_EQ(shown("backdatedLineTotal"), u"10,000"_s);
    EXPECT_EQ(shown("backdatedTotal"), u"10,000 "_s + word());
    // Lines survive a trip through the lump-sum mode; minus at 1 removes the line.
    click("backdatedModeLump");
    click("backdatedModeItems");
    EXPECT_EQ(shown("backdatedLineQty"), u"2"_s);
    click("backdatedLineMinus");
    click("backdatedLineMinus");
    EXPECT_TRUE(screen->model()->lines().isEmpty());
    EXPECT_FALSE(find<QPushButton>("backdatedSave")->isEnabled());
}

TEST_F(BackdatedSaleTest, SavedWithStockAndUndoneFromTheBar)
{
    ui::BackdatedSaleScreen *screen = open();
    // Two lines and three units: 2 × 5,000 + 1 × 12,000 = 22,000. The confirmation, the stored
    // order and the success bar must all show this total.
    pick({u"water"_s, u"rice"_s, u"water"_s});
    click("backdatedTransfer");
    find<QCheckBox>("backdatedDeductStock")->setChecked(true);
    QTest::keyClicks(find<QLineEdit>("backdatedNote"), u" paper 12 "_s);
    settle();

    // "ກັບຄືນ" writes nothing.
    saveAnswering("backdatedConfirmBack");
    EXPECT_TRUE(shop->orders().orderDocs().empty());
    // Going back keeps the form as well, so the second save below needs no new input.
    EXPECT_EQ(screen->model()->lines().size(), 2);

    click("backdatedSave");
    EXPECT_EQ(shown("confirmWhen"), u"19/03/2025 · 09:00"_s);
    EXPECT_EQ(shown("confirmItems"), u"2 ລາຍການ · 3 ໜ່ວຍ"_s);
    EXPECT_EQ(shown("confirmTotal"), u"22,000 "_s + word());
    EXPECT_EQ(shown("confirmMethod"), u"ໂອນ"_s);
    EXPECT_EQ(shown("confirmStock"), u"ຫັກສະຕັອກນຳ"_s);
    EXPECT_EQ(shown("confirmBy"), u"Noy"_s);
    click("backdatedConfirmSave");

    const QStringList ids = savedRowIds();
    ASSERT_EQ(ids.size(), 1);
    EXPECT_TRUE(ids[0].startsWith(u"BKD-"_s));
    const Json order = *shop->orders().orderDoc(ids[0]);
    EXPECT_EQ(order["paymentMethod"], "Transfer");
    // The blanks typed around the note are trimmed before it is stored.
    EXPECT_EQ(order["note"], "paper 12");
    EXPECT_EQ(order["cashierName"], "Noy");
    EXPECT_EQ(order["finalAmount"], 22000.0);
    // The order carries the chosen time, a day before the clock's.
    EXPECT_EQ(order["dateMs"], QDateTime(QDate(2025, 3, 19), QTime(9, 0)).toMSecsSinceEpoch());
    // 100 - 2 = 98 for water, and 40 - 1 = 39 for rice on the next line.
    EXPECT_EQ(stockOf("water"), 98);
    EXPECT_EQ(stockOf("rice"), 39);
    // The form is ready for the next bill of the same day.
    EXPECT_TRUE(screen->model()->lines().isEmpty());
    EXPECT_TRUE(find<QLineEdit>("backdatedNote")->text().isEmpty());
    // Lines and note belong to one bill and are cleared. The stock switch and the payment method
    // stay for the next one.
    EXPECT_TRUE(find<QCheckBox>("backdatedDeductStock")->isChecked());
    EXPECT_TRUE(selected("backdatedTransfer"));
    EXPECT_EQ(shown("backdatedSuccessText"), u"ບັນທຶກບິນ 19/03 ແລ້ວ · 22,000 "_s + word());

    // The bar waits for its answer well past its display time.
    clock.advance(ui::BackdatedSaleScreen::successDurationMs * 10);
    settle();
    EXPECT_TRUE(find<QWidget>("backdatedSuccessBar")->isVisible());
    click("backdatedSuccessUndo");
    EXPECT_FALSE(find<QWidget>("backdatedSuccessBar")->isVisible());

    // An undone bill stays in the store, marked as voided and with the reason for it, and is not
    // deleted.
    EXPECT_EQ((*shop->orders().orderDoc(ids[0]))["status"], "voided");
    EXPECT_EQ((*shop->orders().orderDoc(ids[0]))["voidReason"], "ຍົກເລີກທັນທີຫຼັງບັນທຶກຍ້ອນຫຼັງ");
    EXPECT_EQ(stockOf("water"), 100);
    EXPECT_EQ(stockOf("rice"), 40);
    // The void adds opposite movements and leaves the sale's own in place, so each product has two
    // and their sum is zero.
    QStringList expected{u"water -2 ຂາຍຍ້ອນຫຼັງ"_s, u"rice -1 ຂາຍຍ້ອນຫຼັງ"_s, u"water 2 ຍົກເລີກບິນຍ້ອນຫຼັງ"_s,
            u"rice 1 ຍົກເລີກບິນຍ້ອນຫຼັງ"_s};
    expected.sort();
    EXPECT_EQ(movements(), expected);
    EXPECT_EQ(
            root->messageBars()->currentText(), ui::BackdatedSaleModel::voidedMessage());
    EXPECT_EQ(shown("backdatedSavedSub"), u"ຍົກເລີກແລ້ວ"_s);
    EXPECT_FALSE(find<QPushButton>("backdatedSavedVoid")) << "a voided entry offers no void";
    // A second void is refused with false, so the stock can't be put back twice.
    EXPECT_FALSE(screen->model()->voidSaved(0));
}

// A lump-sum bill has no products, only a typed total. The test follows it from the grouped input
// to the stored order and through a void that must leave the stock alone.
TEST_F(BackdatedSaleTest, ALumpSumBillWithoutStockIsVoidedWithoutStock)
{
    ui::BackdatedSaleScreen *screen = open();
    click("backdatedModeLump");
    EXPECT_FALSE(find<QPushButton>("backdatedSave")->isEnabled());
    QTest::keyClicks(find<QLineEdit>("backdatedLumpTotal"), u"1250000"_s);
    QTest::keyClicks(find<QLineEdit>("backdatedNote"), u"   "_s);
    settle();
    // The digits were typed plain and the field groups them itself.
    EXPECT_EQ(find<QLineEdit>("backdatedLumpTotal")->text(), u"1,250,000"_s);
    EXPECT_EQ(shown("backdatedTotal"), u"1,250,000 "_s + word());
    click("backdatedSave");
    EXPECT_EQ(shown("confirmItems"), u"ຍອດລວມ"_s);
    EXPECT_EQ(shown("confirmStock"), u"ບໍ່ຫັກ"_s);
    EXPECT_EQ(shown("confirmMethod"), u"ເງິນສົດ"_s);
    click("backdatedConfirmSave");

    ASSERT_EQ(savedRowIds().size(), 1);
    const Json order = *shop->orders().orderDoc(savedRowIds()[0]);
    ASSERT_EQ(order["items"].size(), 1u);
    const Json &line = order["items"][0];
    // The order still needs a line, so it gets one stand-alone product with a fixed id, cost 0 and
    // quantity 1, whose price is the whole total.
    EXPECT_EQ(line["product"]["id"], "manual-backdated");
    EXPECT_EQ(line["product"]["cost"], 0.0);
    EXPECT_EQ(line["quantity"], 1);
    EXPECT_EQ(line["totalPrice"], 1250000.0);
    EXPECT_FALSE(order.contains("note")) << "a note of blanks is no note";
    EXPECT_TRUE(find<QLineEdit>("backdatedLumpTotal")->text().isEmpty());

    // The entry's own choice decides, not the switch as it is now.
    find<QCheckBox>("backdatedDeductStock")->setChecked(true);
    settle();
    click("backdatedSavedVoid");
    EXPECT_EQ((*shop->orders().orderDoc(savedRowIds()[0]))["status"], "voided");
    // The bill was saved with the switch off, so no stock left and none may come back, although
    // the switch is on by now.
    EXPECT_TRUE(movements().isEmpty());
    EXPECT_EQ(stockOf("water"), 100);
    EXPECT_TRUE(screen->model()->savedBills().at(0).voided);
}

// Makes the save fail first and the void afterwards, and repeats each once the store works again.
// After a failure the screen must offer the same action again, and the stock must match what is
// really stored.
TEST_F(BackdatedSaleTest, AStoreFailureShowsTheErrorAndKeepsTheForm)
{
    ui::BackdatedSaleScreen *screen = open();
    pick({u"rice"_s});
    find<QCheckBox>("backdatedDeductStock")->setChecked(true);
    QTest::keyClicks(find<QLineEdit>("backdatedNote"), u"bill 7"_s);
    // Refuses new orders only. Reading and the rest of the store go on working.
    refuse("CREATE TRIGGER refuse BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); "
           "END");
    saveAnswering();
    auto *error = find<QLabel>("actionTitle");
    ASSERT_TRUE(error) << "the error dialog is shown";
    EXPECT_EQ(ui::plainText(error), u"ເກີດຂໍ້ຜິດພາດ"_s);
    EXPECT_FALSE(find<QWidget>("backdatedSuccessBar")->isVisible());
    EXPECT_EQ(screen->model()->lines().size(), 1) << "the lines stay for another try";
    EXPECT_EQ(find<QLineEdit>("backdatedNote")->text(), u"bill 7"_s);
    EXPECT_TRUE(savedRowIds().isEmpty());
    // The save asked for a stock deduction, yet the count is still 40: without the order no stock
    // is taken.
    EXPECT_EQ(stockOf("rice"), 40);
    find<ui::ModalDialog>("actionDialog")->done(false);
    settle();

    // A failed void keeps the entry for another try, which puts the stock back once.
    refuse("DROP TRIGGER refuse");
    // Nothing is entered again: the second try saves the rice line that the form kept.
    saveAnswering();
    ASSERT_EQ(savedRowIds().size(), 1);
    EXPECT_EQ(stockOf("rice"), 39);
    // Voiding changes the existing order row, so this time the trigger has to stand on UPDATE, not
    // INSERT.
    refuse("CREATE TRIGGER refuse BEFORE UPDATE ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); "
           "END");
    click("backdatedSuccessUndo");
    ASSERT_TRUE(find<QLabel>("actionTitle"));
    find<ui::ModalDialog>("actionDialog")->done(false);
    settle();
    EXPECT_FALSE(screen->model()->savedBills().at(0).voided);
    EXPECT_TRUE(find<QPushButton>("backdatedSavedVoid"));
    // Had the failed void put the rice back, this would read 40, and the second try would make it
    // 41.
    EXPECT_EQ(stockOf("rice"), 39);
    refuse("DROP TRIGGER refuse");
    // The second try goes through the entry's own button and not the success bar, so both ways to
    // void are covered.
    click("backdatedSavedVoid");
    EXPECT_TRUE(screen->model()->savedBills().at(0).voided);
    EXPECT_EQ(stockOf("rice"), 40);
}

} // namespace

namespace {

// Without widgets: a void that fails half-way goes on from the failed line when tried again.
TEST_F(BackdatedSaleTest, AVoidTriedAgainPutsEachLineBackOnce)
{
    // The model works on the shop directly, so an exception reaches the test instead of becoming
    // an error dialog.
    ui::BackdatedSaleModel model(shop, u"Noy"_s, finance.code(), clock);
    model.addProduct(*shop->catalogue().productById(u"water"_s, testmoney::lak));
    model.addProduct(*shop->catalogue().productById(u"rice"_s, testmoney::lak));
    model.setDeductStock(true);
    model.save(model.billLines());
    ASSERT_EQ(stockOf("water"), 99);
    ASSERT_EQ(stockOf("rice"), 39);

    // Only rice's row is refused. Water can still be updated, so the void has work it could have
    // done before or after the failure.
    refuse("CREATE TRIGGER refuse BEFORE UPDATE ON products WHEN NEW.id = 'rice'"
           " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(model.voidSaved(0));
    EXPECT_FALSE(model.savedBills().at(0).voided);
    // Water sold one and stays at 99. If the failed void had kept its part, this would read 100
    // and the retry would give 101.
    EXPECT_EQ(stockOf("water"), 99) << "nothing of a failed void stays";
    EXPECT_EQ((*shop->orders().orderDoc(model.savedBills().at(0).id))["status"], "completed");
    refuse("DROP TRIGGER refuse");
    EXPECT_TRUE(model.voidSaved(0));
    EXPECT_EQ(stockOf("water"), 100) << "each line comes back once";
    EXPECT_EQ(stockOf("rice"), 40);
    EXPECT_EQ((*shop->orders().orderDoc(model.savedBills().at(0).id))["status"], "voided");
}

} // namespace
