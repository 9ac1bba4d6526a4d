// A whole sale at the counter, as a cashier makes it, on a real store file: cards tapped,
// "ຄິດເງິນ", the payment dialog, the booking, the receipt on a printer standing on loopback
// and the success dialog.

#include "support/print_devices.h"
#include "ui/checkout/checkout_flow.h"

#include "base/money.h"
#include "base/sqlite.h"
#include "core/display/display_writer.h"
#include "core/docstore/firebase_firestore.h"
#include "core/print/fake_printing.h"
#include "core/shift/shift.h"
#include "data/docstore/repo_fs_backend.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_settings.h"
#include "ui/checkout/payment_dialog.h"
#include "ui/checkout/payment_dialog_model.h"
#include "ui/checkout/pending_payment_model.h"
#include "ui/checkout/pending_payment_screen.h"
#include "ui/checkout/success_dialog.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/pos/product_grid_view.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>

#include <optional>

#include "../pos/counter_fixture.h"

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

using testsupport::LoopbackPrinter;

// Makes a product in the category "Food", the tab that openCounter() selects. Giving a stock above
// zero also turns stock tracking on; with the default of zero the product is untracked, and
// selling it writes no stock movement.
core::Product product(const char *id, const char *name, double price, qint64 stock = 0)
{
    core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), u"Food"_s, QString());
    if (stock > 0) {
        p.trackStock = true;
        p.stock = stock;
    }
    return p;
}

// Drives a sale from card to stored order. Settings and products go in first, then openCounter()
// connects the shift and the printing to this fixture; from there tests tap cards, press the pay
// button, type the cash and confirm. Time is the fixture's own clock, so whatever waits on it
// moves when a test advances it, which waitFor() does between turns of the event loop.
class CheckoutFlowTest : public CounterScreenTest
{
protected:
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        // No system printer answers: a printer that cannot be reached is a failure.
        printing.dialogAnswer = false;
        urls.answer = false;
    }

    // Opens the counter with a shift "sh1" open and its printing over this fixture.
    void openCounter(int width = 1200, bool withShift = true)
    {
        open("Admin", width);
        ASSERT_TRUE(screen()->checkout());
        if (withShift)
            shiftOpen = true;
        // The flag is read at each call, not copied, so a test can open the shift later and the
        // checkout sees it at its next look.
        screen()->checkout()->setShiftSource([this]() -> std::optional<core::Shift> {
            if (!shiftOpen)
                return std::nullopt;
            core::Shift s;
            s.id = u"sh1"_s;
            s.isOpen = true;
            s.branchId = u"b1"_s;
            return s;
        });
        // Builds the context anew at each call from the fixture's settings and fakes, so a printer
        // changed through usePrinter() in mid-test takes effect at the next print. The network
        // passed in is the loopback one, and there is no Bluetooth.
        screen()->checkout()->setPrintContext([this] {
            core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing, urls,
                    testsupport::loopbackNet(), temp.path(), nullptr,
                    testsupport::noBluetooth(), testsupport::programModules()};
            ctx.printRelay = &printRelay;
            return ctx;
        });
        // Selects the "Food" tab, so the rows that tapCard() counts are those of the products made
        // by product().
        QTabBar *tabs = find<QTabBar>("posCategoryTabs");
        const auto &cats = screen()->model()->settings()->categories();
        for (int i = 0; i < cats.size(); ++i)
            if (cats.at(i).value() == u"Food"_s)
                tabs->setCurrentIndex(i);
        testsupport::spin();
    }
    // `row` is the position in the grid of the selected category. The click goes to the viewport
    // because an item view receives its mouse events there and visualRect() is given in its
    // coordinates.
    void tapCard(int row)
    {
        auto *view = find<ui::ProductGridView>("posCategoryGrid");
        ASSERT_TRUE(view);
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        testsupport::spin();
    }
    // Points the network printer settings at a port on this machine.
    void usePrinter(quint16 port)
    {
        prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
        prefs.setInt(u"net_printer_port"_s, port);
    }
    // Runs the clock on until `name` shows (or gives up).
    template<typename T = QWidget> T *waitFor(const char *name, const std::function<void()> &each = {})
    {
        // 400 rounds of 50 ms let 20 seconds pass on the test clock at most. `each` runs once a
        // round, before the events are handled, for tests that must answer something while they
        // wait.
        for (int i = 0; i < 400; ++i) {
            if (T *w = find<T>(name))
                return w;
            if (each)
                each();
            testsupport::spin();
            clock.advance(50);
        }
        return find<T>(name);
    }
    // Types with key clicks, so the field's own grouping takes part: "20000" ends as "20,000".
    void typeCash(const char *text)
    {
        auto *cash = find<QLineEdit>("payCash");
        ASSERT_TRUE(cash);
        QTest::keyClicks(cash, QString::fromLatin1(text));
        testsupport::spin();
    }
    // Three cards (20,000 + 12,000 + 10,000) and the pay button.
    void fillAndPay()
    {
        // Fills the catalogue and stops there; the tests open the counter and press the pay button
        // themselves. Only p1 is given a stock, so it is the only tracked product of the three.
        shop->catalogue().saveProduct(product("p1", "ເຂົ້າຜັດ", 20000, 10));
        shop->catalogue().saveProduct(product("p2", "ເຝີ", 12000));
        shop->catalogue().saveProduct(product("p3", "ນ້ຳ", 10000));
    }

    // A keyboard-wedge scan: `code` typed fast at the window, then Enter.
    void scan(const QString &code)
    {
        // The keys go to the window and not to a chosen widget, 20 ms apart on the test clock, so
        // the program itself has to tell a scan from typing. The code must be ASCII, since each
        // character is sent as Latin-1.
        for (QChar c : code) {
            clock.advance(20);
            QTest::keyClick(root->windowHandle(), c.toLatin1());
        }
        clock.advance(20);
        QTest::keyClick(root->windowHandle(), Qt::Key_Return);
        testsupport::spin();
    }
    // The code of this product is the one the scan test sends.
    void saveCola()
    {
        core::Product cola = product("c1", "Cola", 8000);
        cola.barcode = u"885000000123"_s;
        shop->catalogue().saveProduct(cola);
    }
    // Reads the stored orders from the shop, so tests check what was written and not what a dialog
    // shows.
    std::vector<base::Json> orders() const { return shop->orders().orderDocs(); }

    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    QTemporaryDir temp;
    // Read live by the shift source that openCounter() sets.
    bool shiftOpen = false;
};

} // namespace

// Follows one sale through everything it touches: the customer display before and after paying,
// the receipt's bytes, the success dialog, the order, the stock and its movement, and last a
// reprint on a printer that is gone.
TEST_F(CheckoutFlowTest, AWholeCashSaleIsStoredPrintedAndShown)
{
    LoopbackPrinter printer;
    // The printer listens before its port is written to the settings, as the port is not known
    // earlier.
    usePrinter(printer.server.serverPort());
    prefs.setBool(u"autoPrint"_s, true);
    // Turns the customer display on under the key "d1", which is the document read from `displays`
    // below.
    prefs.setBool(u"customer_display_on"_s, true);
    prefs.setString(u"display_key"_s, u"d1"_s);
    fillAndPay();
    openCounter();
    tapCard(0);
    tapCard(1);
    tapCard(2);
    ASSERT_EQ(counter().lineCount(), 3);
    clickInPanel("cartMainButton");
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog")) << "ຄິດເງິນ opens the payment dialog";

    typeCash("50000");
    // 50,000 received less 20,000 + 12,000 + 10,000 = 42,000 leaves 8,000.
    EXPECT_EQ(ui::plainText(find<QLabel>("payChange")), u"ເງິນທອນ: 8,000 ກີບ"_s);
    // The open sheet reaches the customer display through the shop's display board, the
    // store the paid state below is written to.
    clock.advance(core::DisplayWriter::debounceMs);
    // Display writes are held back for debounceMs, so the document is read only after the clock
    // has passed that time.
    const std::optional<base::Json> paying = shop->documents().doc(u"displays"_s, u"d1"_s);
    ASSERT_TRUE(paying) << "the payment sheet's display write";
    EXPECT_DOUBLE_EQ((*paying)["total"].get<double>(), 42000);
    click("payConfirm");
    auto *closed = find<ui::PaymentDialog>("payDialog");
    // A closed dialog may already be deleted or may still wait for its deletion, so either a null
    // pointer or a finished dialog counts as closed.
    EXPECT_TRUE(!closed || closed->isFinished()) << "the dialog closes first";

    bool bytesBeforeDialog = false;
    auto *success = waitFor<ui::SuccessDialog>("saleSuccess");
    // Sampled as soon as the success dialog is found and before more events run, since later bytes
    // would prove nothing about the order. A connection not yet accepted counts too: the sender
    // has then already reached the printer.
    bytesBeforeDialog = !printer.stream().isEmpty() || printer.server.hasPendingConnections();
    ASSERT_TRUE(success);
    // The ending is checked after the connection has closed, when the stream is complete.
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed > 0; }));
    EXPECT_TRUE(bytesBeforeDialog) << "the receipt reached the printer before the dialog showed";
    EXPECT_TRUE(printer.stream().endsWith(QByteArray::fromHex("1d5600"))) << "a whole receipt, cut";

    // The order number comes from the dialog, and the stored order is then looked up by it, which
    // ties what the cashier sees to what was saved.
    const QString id = success->order().id;
    EXPECT_EQ(labelText("saleSuccessOrder"), u"ເລກບິນ: "_s + id);
    EXPECT_EQ(labelText("saleSuccessAmount"), u"ຍອດເງິນ: 42,000 ₭"_s);
    EXPECT_EQ(counter().lineCount(), 0) << "the cart is emptied";
    const std::optional<base::Json> display = shop->documents().doc(u"displays"_s, u"d1"_s);
    ASSERT_TRUE(display);
    EXPECT_EQ((*display)["state"], "paid");
    EXPECT_DOUBLE_EQ((*display)["total"].get<double>(), 42000);
    EXPECT_DOUBLE_EQ((*display)["change"].get<double>(), 8000);
    EXPECT_EQ((*display)["queue"], 1);
    clock.advance(ui::SaleCompletion::paidDisplayMs);
    // Once paidDisplayMs has passed the same document turns from "paid" to "idle".
    EXPECT_EQ((*shop->documents().doc(u"displays"_s, u"d1"_s))["state"], "idle")
            << "the paid state stays 8 s";
    // The counter's own list of sales has taken in the new one.
    EXPECT_EQ(screen()->model()->lists()->sales().size(), 1);

    const std::optional<base::Json> stored = shop->orders().orderDoc(id);
    ASSERT_TRUE(stored);
    const base::Json &o = *stored;
    EXPECT_EQ(o["status"], "completed");
    EXPECT_EQ(o["paymentMethod"], "Cash");
    // There is no discount, so total and final amount agree. The received amount is the 50,000
    // handed over, not the amount due.
    EXPECT_DOUBLE_EQ(o["totalAmount"].get<double>(), 42000);
    EXPECT_DOUBLE_EQ(o["finalAmount"].get<double>(), 42000);
    EXPECT_DOUBLE_EQ(o["amountReceived"].get<double>(), 50000);
    EXPECT_EQ(o["queueNumber"], 1);
    EXPECT_EQ(o["cashierName"], "Noy");
    EXPECT_EQ(o["branchId"], "b1");
    // The shift and branch are those of the shift source set in openCounter().
    EXPECT_EQ(o["shiftId"], "sh1");
    EXPECT_EQ(o["items"].size(), 3u);
    // One piece of p1 was sold: 10 - 1 = 9. The other two products are untracked and leave no
    // movement.
    EXPECT_EQ(shop->catalogue().productById(u"p1"_s, testmoney::lak)->stock, 9)
            << "the tracked product's stock went out";
    const std::vector<base::Json> moves = shop->documents().docs(u"stock_movements"_s);
    ASSERT_EQ(moves.size(), 1u) << "only the tracked product moves";
    EXPECT_EQ(moves[0]["quantityChange"], -1);
    EXPECT_EQ(moves[0]["reason"], "ຂາຍອອກ (Sale)");

    // The printer gone: printing again shows the printer problem; the sale stays.
    printer.server.close();
    quint16 closedPort = 0;
    {
        // Listening on port 0 makes the system choose a free port. The probe gives it up at the
        // end of this block, so nothing listens there when the print tries to connect.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    usePrinter(closedPort);
    click("saleSuccessPrint");
    auto *problem = waitFor<ui::ActionDialog>("actionDialog");
    ASSERT_TRUE(problem) << "the printer-problem dialog";
    EXPECT_EQ(ui::plainText(problem->findChild<QLabel *>(u"actionTitle"_s)), u"ພິມໃບບິນບໍ່ໄດ້"_s);
    EXPECT_TRUE(find<ui::SuccessDialog>("saleSuccess")) << "ພິມໃບບິນ keeps the dialog open";
    EXPECT_TRUE(shop->orders().orderDoc(id).has_value());
}

// A trigger in the store's own database aborts each insert into orders, so the failure comes from
// the booking itself after the cashier has confirmed. The dialog before it works as usual.
TEST_F(CheckoutFlowTest, AFailedBookingKeepsTheCartAndShowsNoSuccess)
{
    fillAndPay();
    openCounter();
    tapCard(1);
    clickInPanel("cartMainButton");
    typeCash("20000");
    // The store refuses the order.
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER refuse BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    // The trigger has to be in place before this press, which starts the booking.
    click("payConfirm");
    testsupport::spin(5);
    EXPECT_TRUE(find<ui::ModalDialog>("payError")) << "the error is shown";
    EXPECT_FALSE(find<ui::SuccessDialog>("saleSuccess"));
    EXPECT_EQ(counter().lineCount(), 1) << "the cart is kept for another try";
    EXPECT_TRUE(shop->documents().docs(u"stock_movements"_s).empty());
}

// At a width of 799 the cart is opened as a sheet over the counter. With automatic printing the
// sale ends without a success dialog here, while the wide counter in the first test shows one.
TEST_F(CheckoutFlowTest, NarrowWithAutomaticPrintingClosesTheSheetAndShowsNoDialog)
{
    LoopbackPrinter printer;
    usePrinter(printer.server.serverPort());
    prefs.setBool(u"autoPrint"_s, true);
    fillAndPay();
    openCounter(799);
    tapCard(0);
    screen()->showCartSheet();
    testsupport::spin();
    auto *sheet = find<ui::ModalDialog>("posCartSheet");
    ASSERT_TRUE(sheet);
    // Looked up inside the sheet, because this press must come from the sheet's own pay button and
    // not from one elsewhere on the screen.
    auto *pay = sheet->findChild<QPushButton *>(u"cartMainButton"_s);
    ASSERT_TRUE(pay);
    pay->click();
    testsupport::spin();
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog"));
    typeCash("20000");
    click("payConfirm");
    // Waits like waitFor(), but for the printer's connection to close, since no widget marks the
    // end of this sale.
    for (int i = 0; i < 400 && printer.closed == 0; ++i) {
        testsupport::spin();
        clock.advance(50);
    }
    ASSERT_GT(printer.closed, 0u) << "the receipt was printed";
    // Another 20 rounds, 1,000 ms on the test clock, give a success dialog time to appear; without
    // them its absence would prove little.
    for (int i = 0; i < 20; ++i) {
        testsupport::spin();
        clock.advance(50);
    }
    uitest::flushDeletes();
    EXPECT_FALSE(find<ui::ModalDialog>("posCartSheet")) << "the cart sheet closes";
    EXPECT_FALSE(find<ui::SuccessDialog>("saleSuccess"));
}

// Paying without an open shift asks first. Declining calls no shift manager and keeps the cart;
// accepting calls it once, and the payment dialog then follows without a second press.
TEST_F(CheckoutFlowTest, WithoutAShiftThePromptComesFirst)
{
    fillAndPay();
    openCounter(1200, false);
    tapCard(0);
    int asked = 0;
    // Returns at once while the shift opens 250 ms later, so the flow has to go on looking for the
    // shift after the manager is done. Checking once would find none.
    screen()->checkout()->setShiftManager([&] {
        ++asked;
        // The shift arrives a little later through the shift watch.
        clock.callAfter(250, nullptr, [this] { shiftOpen = true; });
        return ui::CheckoutFlow::noWait();
    });

    clickInPanel("cartMainButton");
    auto *prompt = find<ui::ModalDialog>("payShiftPrompt");
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(find<ui::PaymentDialog>("payDialog"));
    prompt->done(false);
    testsupport::spin();
    // Clears the declined prompt away, so the next lookup finds the new one.
    uitest::flushDeletes();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(counter().lineCount(), 1) << "declining keeps the cart";
    EXPECT_FALSE(find<ui::PaymentDialog>("payDialog"));

    clickInPanel("cartMainButton");
    prompt = find<ui::ModalDialog>("payShiftPrompt");
    ASSERT_TRUE(prompt);
    prompt->done(true);
    // The clock moves 50 ms a round, so the shift opens after about five rounds of this wait.
    auto *pay = waitFor<ui::PaymentDialog>("payDialog");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(pay) << "the shift arrived in time: the dialog opens by itself";
}

TEST_F(CheckoutFlowTest, AwaitingSalesAreListedConfirmedAndCancelledWithTheirStockBack)
{
    // Puts the store file behind the Firestore interface, so the pending list reads and writes the
    // same orders that the bookings below create.
    firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device, finance));
    staff.perms.setRole(u"Admin"_s);
    fillAndPay();
    // Books two pieces of p1 for 40,000 directly, without the counter, and returns the order's id.
    // `awaiting` decides whether the sale still waits for its payment.
    auto book = [&](bool awaiting) {
        data::SaleRequest r;
        r.lines = {core::CartItem(*shop->catalogue().productById(u"p1"_s, testmoney::lak), u"M"_s, QString(), {}, 2,
                base::Money::fromDouble(40000, core::ShopCurrency::kip))};
        r.payment.method = u"QR"_s;
        r.payment.awaiting = awaiting;
        r.cashierName = u"Noy"_s;
        return data::SaleBooking(*shop).book(r, finance.code()).order.id;
    };
    const QString first = book(true);
    // Sets the two waiting sales a second apart, which gives "newest first" a definite answer.
    clock.advance(1000);
    const QString second = book(true);
    // A paid sale that must not be listed: three sales are stored but the screen shows two.
    book(false);
    // Sales awaiting payment take their stock at booking, like paid ones: 10 - 3 x 2 = 4.
    EXPECT_EQ(shop->catalogue().productById(u"p1"_s, testmoney::lak)->stock, 4);

    auto *screen = new ui::PendingPaymentScreen(
            u"s1"_s, finance.code(), shop, u"Noy"_s, firestore, staff.perms);
    root->navigator()->push(screen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->isLoaded(); }));
    testsupport::spin();
    QList<QWidget *> cards = screen->findChildren<QWidget *>(u"pendingCard"_s);
    ASSERT_EQ(screen->model()->orders().size(), 2);
    EXPECT_EQ(screen->model()->orders()[0].id, second) << "newest first";
    EXPECT_EQ(labelText("pendingSummaryCount"), u"ລໍຖ້າຊຳລະ 2 ບິນ"_s);
    // The two waiting sales at 40,000 each.
    EXPECT_EQ(labelText("pendingSummaryTotal"), u"80,000 ກີບ"_s);
    EXPECT_FALSE(find<QLabel>("pendingWarning")->isVisibleTo(root.get()));

    // Cancelling the older one: it goes voided and its two pieces come back.
    auto cardOf = [&](const QString &id) -> QWidget * {
        // Finds the card by the order id it carries and passes over hidden cards. It searches
        // again at each call, because the cards change when the list does. Null means that no card
        // is shown for the order.
        for (QWidget *c : screen->findChildren<QWidget *>(u"pendingCard"_s))
            if (c->property("orderId").toString() == id && !c->isHidden())
                return c;
        return nullptr;
    };
    ASSERT_TRUE(cardOf(first));
    cardOf(first)->findChild<QPushButton *>(u"pendingCancel"_s)->click();
    testsupport::spin();
    auto *ask = find<ui::ModalDialog>("pendingCancelDialog");
    ASSERT_TRUE(ask);
    ask->done(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->orders().size() == 1; }));
    // The cancelled order stays in the store under a new status, and its two pieces return: 4 + 2
    // = 6.
    EXPECT_EQ((*shop->orders().orderDoc(first))["status"], "voided");
    EXPECT_EQ(shop->catalogue().productById(u"p1"_s, testmoney::lak)->stock, 6)
            << "the cancelled sale's stock is back";

    // Confirming the other: completed, and the list empties.
    testsupport::spin();
    ASSERT_TRUE(cardOf(second));
    cardOf(second)->findChild<QPushButton *>(u"pendingPaid"_s)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->orders().isEmpty(); }));
    // Confirming changes the status of the order already stored, and the screen then shows its
    // empty state.
    EXPECT_EQ((*shop->orders().orderDoc(second))["status"], "completed");
    EXPECT_TRUE(find<QWidget>("pendingEmpty")->isVisibleTo(root.get()));

    // Without the right to void there is no cancel button.
    staff.perms.setRole(u"Cashier"_s);
    // The override takes the right away explicitly, so the result does not hang on what the role
    // grants by default.
    staff.perms.setOverrides(base::Json{{"sale.void", false}});
    book(true);
    // Waits until the new sale is listed, so that finding no cancel button below is not just a
    // matter of having no card.
    ASSERT_TRUE(testsupport::spinUntil([&] { return screen->model()->orders().size() == 1; }));
    testsupport::spin();
    EXPECT_EQ(staff.perms.can(u"sale.void"_s), false);
    bool anyCancel = false;
    for (QWidget *c : screen->findChildren<QWidget *>(u"pendingCard"_s))
        if (!c->isHidden() && c->findChild<QPushButton *>(u"pendingCancel"_s))
            anyCancel = true;
    EXPECT_FALSE(anyCancel);
    staff.perms.reset();
}

// Scans the same product again while the payment dialog is open. The cart, the dialog and the
// stored order must all stay at one piece.
TEST_F(CheckoutFlowTest, AScanWhilePayingLeavesTheOrderAsPaid)
{
    saveCola();
    openCounter();
    // The scans are sent to the window, so the root is made the active one first.
    QApplication::setActiveWindow(root.get());
    scan(u"885000000123"_s);
    ASSERT_EQ(counter().lineCount(), 1);
    clickInPanel("cartMainButton");
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog"));
    typeCash("8000");
    auto *confirm = find<QPushButton>("payConfirm");
    // Confirm gets the focus on purpose: it is the button that the Enter at the end of the scan
    // would press.
    confirm->setFocus();
    testsupport::spin();

    scan(u"885000000123"_s);
    // A scan that reached the cart would have made this 2.
    EXPECT_EQ(counter().cartModel().lines().at(0).quantity, 1) << "no lookup under the dialog";
    auto *dialog = find<ui::PaymentDialog>("payDialog");
    ASSERT_TRUE(dialog && !dialog->isFinished()) << "the scan's Enter did not press Confirm";

    click("payConfirm");
    ASSERT_TRUE(waitFor<ui::SuccessDialog>("saleSuccess"));
    const std::vector<base::Json> stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    const base::Json &o = stored[0];
    ASSERT_EQ(o["items"].size(), 1u);
    EXPECT_EQ(o["items"][0]["quantity"], 1);
    EXPECT_DOUBLE_EQ(o["finalAmount"].get<double>(), 8000);
    EXPECT_DOUBLE_EQ(o["amountReceived"].get<double>(), 8000);
}

// The dialog holds the cart it was opened with. When the counter's cart no longer matches,
// confirming books nothing, says why, and leaves both the dialog and the cart as they are.
TEST_F(CheckoutFlowTest, ConfirmRefusesAndKeepsEverythingWhenTheCartChangedUnderTheDialog)
{
    fillAndPay();
    openCounter();
    tapCard(1);
    clickInPanel("cartMainButton");
    typeCash("20000");
    // A line arrives by another way than the wedge (a second device's table round, a picker).
    QList<core::CartItem> lines = counter().cartModel().lines();
    // Doubles the first line and puts the list straight into the cart model, past the scan and tap
    // paths that the dialog covers.
    lines.append(lines.at(0));
    counter().cartModel().replaceLines(lines);
    testsupport::spin();

    click("payConfirm");
    EXPECT_TRUE(find<ui::ModalDialog>("payCartChanged")) << "the cashier is told why";
    auto *dialog = find<ui::PaymentDialog>("payDialog");
    ASSERT_TRUE(dialog && !dialog->isFinished()) << "the dialog stays with what was typed";
    EXPECT_EQ(find<QLineEdit>("payCash")->text(), u"20,000"_s);
    EXPECT_EQ(counter().lineCount(), 2) << "the cart is kept";
    EXPECT_TRUE(orders().empty());

    // Booking itself checks the lines once more.
    bool done = false;
    // Calls the booking step directly with the dialog's one line against two in the cart. The
    // lambda is a coroutine called on the spot, so what it needs comes as parameters, which are
    // kept in the coroutine's frame; captures would go away with the lambda object.
    auto t = [](ui::CheckoutFlow *flow, QList<core::CartItem> paid, bool *out) -> QCoro::Task<> {
        core::Payment p;
        p.received = testmoney::kip(20000);
        co_await flow->onConfirm(p, paid);
        *out = true;
    }(screen()->checkout(), dialog->model()->state().inputs().cart, &done);
    testsupport::spinUntil([&] { return done; });
    EXPECT_TRUE(orders().empty());
    EXPECT_EQ(counter().lineCount(), 2);
}

// Enter means different things by focus: on a choice button it selects, on Confirm it pays. The
// test passes through both and checks that no order is stored after the first.
TEST_F(CheckoutFlowTest, TheKeyboardPaysFromTheCashFieldAndEnterConfirms)
{
    fillAndPay();
    openCounter();
    tapCard(1);
    clickInPanel("cartMainButton");
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog"));
    testsupport::spin();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName(), u"payCash"_s) << "typing starts at the money received";
    // Enter on a focused choice chooses it and pays nothing yet.
    auto *dineIn = find<QPushButton>("payTypeDineIn");
    // Moves the focus away from the cash field, so that Enter lands on a choice button.
    dineIn->setFocus();
    QTest::keyClick(dineIn, Qt::Key_Return);
    testsupport::spin();
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog"));
    EXPECT_EQ(find<ui::PaymentDialog>("payDialog")->model()->state().orderType, u"Dine-in"_s);
    EXPECT_TRUE(orders().empty());
    find<QLineEdit>("payCash")->setFocus();
    QTest::keyClicks(focus, u"20000"_s);
    QTest::keyClick(focus, Qt::Key_Tab);
    // One Tab leads from the cash field to Confirm, so the sale can be finished without the mouse.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"payConfirm"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    testsupport::spin();
    ASSERT_TRUE(waitFor<ui::SuccessDialog>("saleSuccess"));
    const std::vector<base::Json> stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0]["amountReceived"].get<double>(), 20000);
}

TEST_F(CheckoutFlowTest, APromotionOfTheShopGivesItsDiscountOnTheDialogAndTheOrder)
{
    // Written before the counter opens: ten percent off, active and with no minimum amount.
    shop->documents().setDoc(u"promotions"_s, u"pr1"_s,
            base::Json{{"name", "ລົດ 10%"}, {"type", "discount_percent"}, {"discountValue", 10},
                    {"minOrderAmount", 0}, {"isActive", true}});
    fillAndPay();
    openCounter();
    tapCard(1);
    // The total is read from the cart, so the figures below follow from whichever product was
    // tapped. For one at 12,000 the discount would be 1,200 and the amount due 10,800.
    const double total = counter().cart().total().toDouble();
    const QString net = base::formatWhole(total * 0.9) + u" ₭"_s;
    clickInPanel("cartMainButton");
    auto *dialog = find<ui::PaymentDialog>("payDialog");
    ASSERT_TRUE(dialog);
    bool promoRow = false;
    // Looks through all labels of the summary, as the row of the promotion is known by its text.
    for (QLabel *l : find<QWidget>("paySummary")->findChildren<QLabel *>())
        promoRow = promoRow || ui::plainText(l) == u"🎁 ໂປຣໂມຊັນ"_s;
    EXPECT_TRUE(promoRow);
    EXPECT_EQ(labelText("payTotal"), net);
    EXPECT_EQ(labelText("payDue"), net);
    typeCash("50000");
    click("payConfirm");
    ASSERT_TRUE(waitFor<ui::SuccessDialog>("saleSuccess"));
    const std::vector<base::Json> stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    const base::Json &o = stored[0];
    // The promotion is the only discount, so both discount fields hold the same tenth. totalAmount
    // keeps the price before it and finalAmount the price after it.
    EXPECT_DOUBLE_EQ(o["promoDiscount"].get<double>(), total * 0.1);
    EXPECT_DOUBLE_EQ(o["discount"].get<double>(), total * 0.1);
    EXPECT_DOUBLE_EQ(o["finalAmount"].get<double>(), total * 0.9);
    EXPECT_DOUBLE_EQ(o["totalAmount"].get<double>(), total);
}

// A shop of 20,000 products: the counter shows its first tiles, a search narrows them, a sale
// books and the sold product's stock follows, and none of it reads the whole catalogue again.
TEST_F(CheckoutFlowTest, TwentyThousandProductsShowSearchAndSellWithoutReadingTheCatalogueAgain)
{
    constexpr int kProducts = 20000;
    local_core::LocalDb &store = device->localDb();
    // One transaction for the whole loop, since committing 20,000 products one by one would be
    // slow.
    store.atomically([&] {
        for (int i = 1; i < kProducts; ++i) {
            // The number is padded to five digits, so ids sort as text in the same order as their
            // numbers, with p00000 in front.
            const QString id = u"p%1"_s.arg(i, 5, 10, QLatin1Char('0'));
            store.pulls().applyRemoteProduct(u"s1"_s, id,
                    core::Product(id, u"Item "_s + id, testmoney::money(1000 + i, "LAK"), u"Food"_s, {}).toJson());
        }
    });
    // Named apart from the loop: "ສິນຄ້າ" and its number.
    for (int i = 1; i < kProducts; i += 997)
        store.pulls().applyRemoteProduct(u"s1"_s, u"p%1"_s.arg(i, 5, 10, QLatin1Char('0')),
                core::Product(u"p%1"_s.arg(i, 5, 10, QLatin1Char('0')),
                        u"ສິນຄ້າ %1"_s.arg(i, 5, 10, QLatin1Char('0')), testmoney::money(1000 + i, "LAK"), u"Food"_s, {})
                        .toJson());
    // The loop runs from 1 to 19,999, so this product completes the 20,000. It is tracked with a
    // stock of 10, which the end of the test relies on.
    shop->catalogue().saveProduct(
            product("p00000", "Coffee", 20000, 10)); // first in the store's order
    openCounter();

    auto *grid = find<ui::ProductGridView>("posCategoryGrid");
    ASSERT_TRUE(grid);
    // Rows must be there already, without waiting for the full list; the wait for all 20,000 comes
    // after this check.
    ASSERT_GT(grid->model()->rowCount(), 0) << "the first screenful shows before the rest";
    EXPECT_TRUE(grid->visualRect(grid->model()->index(0, 0)).intersects(grid->viewport()->rect()));
    ui::CounterLists *lists = screen()->model()->lists();
    ASSERT_TRUE(testsupport::spinUntil([&] { return lists->products().size() == kProducts; }, 30000));
    EXPECT_EQ(grid->model()->rowCount(), kProducts);
    // Taken once the list is complete. The search, the sale and the stock update that follow must
    // leave the count unchanged.
    const quint64 reads = shop->catalogue().catalogueReads();

    find<QLineEdit>("posSearch")->setText(u"ສິນຄ້າ 1"_s); // QTest types ASCII only
    testsupport::spin();
    auto *results = find<ui::ProductGridView>("posSearchGrid");
    ASSERT_TRUE(results);
    // The renamed products run from 1 in steps of 997. Those from 10,000 up are 10,968 to 19,941,
    // which makes ten, and their names alone go on with a 1 after the blank.
    EXPECT_EQ(results->model()->rowCount(), 10) << "the ten named 1xxxx";
    find<QLineEdit>("posSearch")->clear();
    // Emptying the search brings back the category grid, on which tapCard() works.
    testsupport::spin();

    tapCard(0);
    ASSERT_EQ(counter().lineCount(), 1);
    clickInPanel("cartMainButton");
    typeCash("20000");
    click("payConfirm");
    auto *success = waitFor<ui::SuccessDialog>("saleSuccess");
    ASSERT_TRUE(success);
    EXPECT_TRUE(shop->orders().orderDoc(success->order().id)) << "the sale is booked";
    // The list entry is updated in place of a reload: 10 - 1 = 9 at the same position, with the
    // size of the list unchanged.
    ASSERT_TRUE(testsupport::spinUntil([&] { return lists->products().at(0).stock == 9; }))
            << "the counter follows the sold product's stock";
    EXPECT_EQ(lists->products().size(), kProducts);
    EXPECT_EQ(shop->catalogue().catalogueReads(), reads)
            << "no whole-catalogue read after the counter is ready";
}

// Two products sold from the keyboard alone: typed names, Enter to add, Tab to the pay button and
// Enter, the cash typed, Enter to pay and Enter to close.
TEST_F(CheckoutFlowTest, ASaleIsMadeByTheKeyboardAlone)
{
    shop->catalogue().saveProduct(product("k1", "Coffee", 20000));
    shop->catalogue().saveProduct(product("k2", "Tea", 12000));
    openCounter();
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    // Takes the focus from any field that has it, so the first letters typed go to the counter as
    // a whole and must find their way to the search.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    testsupport::spin();
    // Sends the key to the window, so the program's own focus decides who gets it.
    const auto key = [&](int k) {
        QTest::keyClick(root->windowHandle(), Qt::Key(k));
        testsupport::spin();
    };
    // Lower-case text on purpose: "coffee" has to find "Coffee".
    const auto type = [&](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(root->windowHandle(), *c);
        testsupport::spin();
    };
    type("coffee");
    key(Qt::Key_Return);
    type("tea");
    key(Qt::Key_Return);
    ASSERT_EQ(counter().lineCount(), 2);

    QWidget *pay = find<QWidget>("cartMainButton");
    // Tabs until the pay button has the focus. The limit of 60 turns a button that cannot be
    // reached into a failure instead of an endless loop.
    for (int i = 0; i < 60 && QApplication::focusWidget() != pay; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pay) << "Tab reaches the pay button";
    key(Qt::Key_Return);
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog")) << "Enter on the pay button opens payment";
    // Typed without choosing a field, which works because the dialog opens with the cash field
    // focused.
    type("50000");
    key(Qt::Key_Return);
    auto *success = waitFor<ui::SuccessDialog>("saleSuccess");
    ASSERT_TRUE(success);
    // Noted through the signal, because the dialog may be deleted by the time Enter has been
    // handled and its pointer could then not be read.
    bool closed = false;
    QObject::connect(success, &ui::ModalDialog::finished, success, [&](bool) { closed = true; });
    key(Qt::Key_Return);
    EXPECT_TRUE(closed) << "Enter closes the success dialog";

    const std::vector<base::Json> stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    const base::Json &o = stored[0];
    ASSERT_EQ(o["items"].size(), 2u);
    // Coffee and tea: 20,000 + 12,000.
    EXPECT_DOUBLE_EQ(o["finalAmount"].get<double>(), 32000);
    EXPECT_DOUBLE_EQ(o["amountReceived"].get<double>(), 50000);
    EXPECT_EQ(counter().lineCount(), 0);
}

// The same sale through accessibility alone, as a screen reader or an automation tool makes it:
// the search's text set through its editable text, product cards and buttons pressed by their
// press action, the cash field's text set. No mouse and no key.
TEST_F(CheckoutFlowTest, ASaleIsMadeByAccessibilityActionsAlone)
{
    shop->catalogue().saveProduct(product("k1", "Coffee", 20000));
    shop->catalogue().saveProduct(product("k2", "Tea", 12000));
    openCounter();
    // Sets the text through the accessibility interface and first requires that the widget offers
    // editable text there.
    const auto setText = [](QWidget *w, const QString &text) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(iface && iface->editableTextInterface()) << w->objectName().toStdString();
        iface->setText(QAccessible::Value, text);
        testsupport::spin();
    };
    // Presses through the accessible action. A null interface fails here, which also covers a card
    // that was not found.
    const auto press = [](QAccessibleInterface *iface) {
        ASSERT_TRUE(iface && iface->actionInterface());
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()))
                << iface->text(QAccessible::Name).toStdString();
        // A button's press is an animated click: it lands a moment later.
        auto *button = qobject_cast<QAbstractButton *>(iface->object());
        // The spy is set up before the action, so a click that lands at once is counted. Product
        // cards are not buttons and have nothing to spy on; for them the action is simply followed
        // by a turn of the event loop.
        std::optional<QSignalSpy> clicked;
        if (button)
            clicked.emplace(button, &QAbstractButton::clicked);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (clicked)
            ASSERT_TRUE(clicked->count() > 0 || clicked->wait(30000)) << "the press lands";
        testsupport::spin();
    };
    // The card named `name` among the search results.
    const auto card = [&](const QString &name) -> QAccessibleInterface * {
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(find<QWidget>("posSearchGrid"));
        for (int i = 0; grid && i < grid->childCount(); ++i)
            if (QAccessibleInterface *c = grid->child(i); c && c->text(QAccessible::Name) == name)
                return c;
        return nullptr;
    };
    auto *search = find<QLineEdit>("posSearch");
    for (const char *name : {"Coffee", "Tea"}) {
        // Setting the text replaces the earlier search, so the field needs no clearing between
        // products.
        setText(search, QString::fromLatin1(name));
        press(card(QString::fromLatin1(name)));
    }
    ASSERT_EQ(counter().lineCount(), 2);
    press(QAccessible::queryAccessibleInterface(inPanel<QWidget>("cartMainButton")));
    ASSERT_TRUE(find<ui::PaymentDialog>("payDialog"));
    setText(find<QLineEdit>("payCash"), u"50000"_s);
    press(QAccessible::queryAccessibleInterface(find<QWidget>("payConfirm")));
    // A guarded pointer, since closing may delete the dialog; null then counts as closed in the
    // check below.
    QPointer<ui::SuccessDialog> success = waitFor<ui::SuccessDialog>("saleSuccess");
    ASSERT_TRUE(success);
    press(QAccessible::queryAccessibleInterface(find<QWidget>("saleSuccessClose")));
    EXPECT_TRUE(!success || success->isFinished());

    const std::vector<base::Json> stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["items"].size(), 2u);
    EXPECT_DOUBLE_EQ(stored[0]["finalAmount"].get<double>(), 32000);
    EXPECT_DOUBLE_EQ(stored[0]["amountReceived"].get<double>(), 50000);
}

// "ພິມໃບບິນ" on the success dialog with the system print dialog: the cashier cancelling it gets a
// plain note, a dialog that printed nothing gets the printer-problem dialog.
TEST_F(CheckoutFlowTest, ACancelledPrintDialogIsNotBlamedOnThePrinter)
{
    fillAndPay();
    openCounter();
    // Both cases print nothing and differ only in whether the cashier cancelled. That alone
    // decides between the note on the success dialog and the problem dialog.
    const struct
    {
        const char *name;
        bool cancelled;
        bool problemShown;
    } cases[] = {{"cancelled", true, false}, {"failed", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        printing.dialogCancelled = c.cancelled;
        printing.dialogAnswer = false;
        // Each case makes a sale of its own, as the success dialog with its print button comes
        // from a finished sale.
        tapCard(1);
        clickInPanel("cartMainButton");
        typeCash("20000");
        click("payConfirm");
        QPointer<ui::SuccessDialog> success = waitFor<ui::SuccessDialog>("saleSuccess");
        ASSERT_TRUE(success);
        // The list of print dialogs grows across the cases, so the wait compares with its size
        // before the press.
        const size_t dialogsBefore = printing.dialogs.size();
        click("saleSuccessPrint");
        ASSERT_TRUE(testsupport::spinUntil([&] { return printing.dialogs.size() > dialogsBefore; }));
        testsupport::spin();
        auto *note = success->findChild<QLabel *>(u"saleSuccessPrintNote"_s);
        ASSERT_TRUE(note);
        auto *problem = find<QWidget>("actionDialog");
        EXPECT_EQ(problem != nullptr, c.problemShown);
        EXPECT_EQ(note->isVisibleTo(success), c.cancelled);
        if (c.cancelled)
            EXPECT_EQ(ui::plainText(note), u"ບໍ່ໄດ້ພິມ"_s);
        // The cast gives null when there is no problem dialog, so the cancelled case passes over
        // this step.
        if (auto *d = qobject_cast<ui::ModalDialog *>(problem))
            d->done(false);
        // Closes the success dialog and clears it away, so the next case starts from a free
        // counter.
        success->done(true);
        testsupport::spin();
        uitest::flushDeletes();
    }
}

// A device relaying its printing learns at the counter what the station could not print: the
// receipt's refusal, or, once the receipt printed, the kitchen slips'. Before, both were only
// written to the log.
TEST_F(CheckoutFlowTest, WhatTheStationCouldNotPrintIsShownAtTheCounter)
{
    fillAndPay();
    prefs.setBool(u"autoPrint"_s, true);
    // With relaying on, print jobs are written as documents to `print_jobs`, where the station
    // below picks them up.
    prefs.setBool(u"print_relay_send"_s, true);
    openCounter();
    // One case for each kind of job that can be refused. Jobs of the kind "png" carry the receipt,
    // those of the kind "kitchen" the kitchen slips, and each has its own message at the counter.
    const struct
    {
        const char *name;
        const char *refusedKind;
        QString shown;
    } cases[] = {
            {"receipt", "png", u"ພິມໃບບິນບໍ່ໄດ້: ສະຖານີພິມພິມບໍ່ອອກ: ກະດາດໝົດ"_s},
            {"kitchen", "kitchen", u"ພິມໃບຄົວບໍ່ໄດ້: ສະຖານີພິມພິມບໍ່ອອກ: ກະດາດໝົດ"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The station of the shop: prints (and deletes) every job but the refused kind.
        auto station = [&] {
            for (const base::Json &job : shop->documents().docs(u"print_jobs"_s)) {
                if (job.value("status", std::string()) != "new")
                    continue;
                const QString id = QString::fromStdString(job.value("id", std::string()));
                if (job.value("kind", std::string()) == c.refusedKind)
                    shop->documents().setDoc(u"print_jobs"_s, id,
                            {{"status", "error"}, {"by", "st0000001"}, {"error", "ກະດາດໝົດ"}},
                            data::PosRepository::Merge::Yes);
                else
                    shop->documents().deleteDoc(u"print_jobs"_s, id);
            }
        };
        tapCard(1);
        clickInPanel("cartMainButton");
        typeCash("20000");
        click("payConfirm");
        bool shown = false;
        // The station answers anew in each round because the jobs need not come together: the
        // kitchen slips' result is shown once the receipt has printed. The loop ends as soon as
        // the bar shows the expected text.
        for (int i = 0; i < 400 && !shown; ++i) {
            station();
            testsupport::spin();
            clock.advance(50);
            shown = root->messageBars()->currentText() == c.shown;
        }
        EXPECT_TRUE(shown) << root->messageBars()->currentText().toStdString();
        if (auto *success = find<ui::SuccessDialog>("saleSuccess"))
            success->done(true);
        // Lets the time of the failure message run out before the next sale, so that the second
        // case does not begin under the first one's message.
        clock.advance(ui::CheckoutFlow::printFailureMs);
        testsupport::spin();
        uitest::flushDeletes();
    }
    // A refused print leaves the sale itself untouched.
    EXPECT_EQ(orders().size(), 2u) << "both sales are stored";
}
