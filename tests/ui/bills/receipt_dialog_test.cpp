// The bill dialog offscreen: what it offers by state, rights and read-only, its totals, the
// chat link and bill text, the payment change and the void's prompt, and printing to a
// loopback printer with the printer-problem dialog on failure.

#include "ui/bills/receipt_dialog.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "core/print/fake_printing.h"
#include "core/print/relay/print_routes.h"
#include "core/print/transport/system_printing.h"
#include "core/reports/bill_rules.h"
#include "core/staff/perms.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "ui/bills/bill_payment_dialog.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/pages/root_window.h"
#include "ui/print_set.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Keeps the URLs it is asked to open instead of launching them, so a test can read back the link.
// Its answer is what the caller is told: set to false, it plays a system that cannot open the URL.
class RecordedUrls final : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

// A finished cash bill with one line, two Lattes of size L. The 30,000 kip is the price of the
// whole line, not of one cup, and it equals both the total and the final amount, so the plain
// sample has no discount. Tests change a copy of it to reach other states.
core::Order sampleBill()
{
    core::Order o;
    o.id = u"INV-7"_s;
    o.cashierName = u"Noy"_s;
    o.paymentMethod = u"Cash"_s;
    o.date = core::DateTime::fromMs(QDateTime(QDate(2025, 3, 5), QTime(9, 30)).toMSecsSinceEpoch());
    core::Product p;
    p.id = u"P1"_s;
    p.name = u"Latte"_s;
    core::CartItem line(
            p, u"L"_s, QString(), {}, 2, base::Money::fromDouble(30000, core::ShopCurrency::kip));
    line.note = u"less sugar"_s;
    o.items = {line};
    o.totalAmount = testmoney::kip(30000);
    o.finalAmount = testmoney::kip(30000);
    return o;
}

class ReceiptDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        perms.setRole(u"Admin"_s);
        ui::RootWindow::Options o;
        o.home = [] { return new QWidget; };
        o.perms = &perms;
        root = std::make_unique<ui::RootWindow>(clock, std::move(o));
        root->resize(900, 700);
        root->show();
    }
    void TearDown() override
    {
        // The window goes before the fixture's members do, because it holds pointers to clock and
        // perms, and the handlers of its dialogs write into lists declared after root. The spin
        // then runs the events that the teardown posted.
        root.reset();
        testsupport::spin();
    }
    // Opens the bill over the root window and lets it settle for one spin. The handlers only
    // record, so closing the bill is the dialog's own work and not the effect of a handler.
    ui::ReceiptDialog *open(core::Order order, bool readOnly = false)
    {
        ui::BillArgs a;
        a.order = std::move(order);
        a.readOnly = readOnly;
        a.onVoid = [this](const QString &r) { voids << r; };
        a.onEdit = [this](const core::Order &) { ++edits; };
        a.onChangePayment = [this](const QString &m, const std::optional<base::Json> &split) {
            payments.append({m, split});
        };
        ui::PrintingServices services;
        services.prefs = &prefs;
        services.urls = &urls;
        services.printing = &printing;
        services.clock = &clock;
        auto *d = new ui::ReceiptDialog(std::move(a), uitest::onThisComputer(services), perms);
        d->open(root.get());
        testsupport::spin();
        return d;
    }
    // Spins with the clock running on (the printer's waits are on it).
    bool runUntil(const std::function<bool()> &done)
    {
        // At most 600 turns of 50 ms, which is 30 seconds on the manual clock and far less in real
        // time. The condition is asked once more after the loop, so one that comes true on the
        // last turn still counts.
        for (int i = 0; i < 600 && !done(); ++i) {
            testsupport::spin();
            clock.advance(50);
        }
        return done();
    }
    // Names the action buttons that exist, in the fixed order of this list and not in layout
    // order, so that whole lists can be compared. findChild also finds hidden widgets: a name
    // missing here means the button is not there, not that it is merely hidden.
    QStringList buttons(QWidget *d)
    {
        QStringList out;
        for (const char *n : {"billPrint", "billA4", "billEdit", "billPayMethod", "billVoid", "billMore", "billClose"}) {
            if (d->findChild<QWidget *>(QLatin1String(n)))
                out << QLatin1String(n);
        }
        return out;
    }
    // The total rows share one object name and are told apart by their "key" property. The result
    // reads "label | amount", and a missing row gives an empty string, which the tests use to
    // check that a row is left out.
    QString totalOf(QWidget *d, const char *key)
    {
        for (QWidget *row : d->findChildren<QWidget *>(u"billTotal"_s)) {
            if (row->property("key").toString() == QLatin1String(key))
                return row->findChild<QLabel *>(u"billTotalLabel"_s)->text() + u" | "_s
                        + row->findChild<QLabel *>(u"billTotalAmount"_s)->text();
        }
        return {};
    }

    base::ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toMSecsSinceEpoch()};
    base::MemoryPrefs prefs;
    RecordedUrls urls;
    testsupport::FakePrinting printing; // no system printer to fall back on
    core::Perms perms; // the rights of the person at the till
    std::unique_ptr<ui::RootWindow> root;
    QStringList voids;
    int edits = 0;
    QList<std::pair<QString, std::optional<base::Json>>> payments;
};

TEST_F(ReceiptDialogTest, OffersByStateRightsAndReadOnly)
{
    core::Order voided = sampleBill();
    voided.status = u"voided"_s;
    voided.voidReason = u"wrong table"_s;
    // Opened with the Admin role and not read-only, so it is the voided state alone that takes
    // away A4, edit, payment and void.
    ui::ReceiptDialog *d = open(voided);
    EXPECT_TRUE(d->findChild<QWidget *>(u"billStatus"_s)->property("voided").toBool());
    EXPECT_EQ(d->findChild<QLabel *>(u"billVoidNote"_s)->text(), u"ບິນຍົກເລີກ: wrong table"_s);
    EXPECT_EQ(buttons(d), (QStringList{"billPrint", "billMore", "billClose"}));
    d->done(false);

    // Read-only outranks the Admin role: the three actions that change the bill are gone, while
    // both ways of printing stay.
    d = open(sampleBill(), true);
    EXPECT_EQ(buttons(d), (QStringList{"billPrint", "billA4", "billMore", "billClose"}));
    d->done(false);
    d = open(sampleBill());
    EXPECT_EQ(buttons(d), (QStringList{"billPrint", "billA4", "billEdit", "billPayMethod", "billVoid", "billMore", "billClose"}));
    // Edit closes the bill as well as calling the handler, and calls it once.
    d->findChild<QPushButton *>(u"billEdit"_s)->click();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(d->isFinished());
}

TEST_F(ReceiptDialogTest, TotalsAndChips)
{
    core::Order o = sampleBill();
    o.paymentMethod = u"QR"_s;
    // The promotion is part of the discount, not an addition to it. Here 5,000 − 5,000 leaves
    // nothing, so there is no discount row; below, 7,000 − 5,000 leaves a row of 2,000.
    o.promoDiscount = testmoney::kip(5000);
    o.discount = testmoney::kip(5000);
    o.pointsRedeemed = 150;
    ui::ReceiptDialog *d = open(o);
    EXPECT_EQ(totalOf(d, "promo"), u"ໂປຣໂມຊັນ | − 5,000 ₭"_s);
    EXPECT_EQ(totalOf(d, "discount"), QString());
    EXPECT_EQ(totalOf(d, "points"), u"ແຕ້ມທີ່ໃຊ້ | − 150 ₭"_s);
    // Chips share an object name too, so the payment chip is picked by its "kind" property.
    QWidget *method = nullptr;
    for (QWidget *chip : d->findChildren<QWidget *>(u"billChip"_s))
        if (chip->property("kind").toString() == u"method")
            method = chip;
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->findChild<QLabel *>(u"billChipText"_s)->text(), u"QR"_s);
    EXPECT_FALSE(method->property("danger").toBool());
    d->done(false);
    o.promoFreeQty = 2;
    o.discount = testmoney::kip(7000);
    d = open(o);
    EXPECT_EQ(totalOf(d, "promo"), u"ໂປຣໂມຊັນ (ຟຣີ 2) | − 5,000 ₭"_s);
    EXPECT_EQ(totalOf(d, "discount"), u"ສ່ວນຫຼຸດ | − 2,000 ₭"_s);
    EXPECT_EQ(d->findChild<QLabel *>(u"billDeliveryNote"_s), nullptr);
    d->done(false);
    // The sample has neither an address nor a phone, yet a delivery bill still shows its note,
    // with a dash in each place.
    o.orderType = u"Delivery"_s;
    d = open(o);
    EXPECT_EQ(d->findChild<QLabel *>(u"billDeliveryNote"_s)->text(), u"📍 -\n☎ -"_s);
}

TEST_F(ReceiptDialogTest, ShareLinkAndBillText)
{
    core::Order o = sampleBill();
    const QString text = core::bill::billText(o);
    EXPECT_TRUE(text.contains(u"\n2x Latte (L)  30,000 ກີບ\n   - less sugar\n"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"ໂທ:"_s));
    // Three spellings of one number: with the leading 0 and separators, with the country code 856,
    // and with neither. Each must end as 8562055551234: "020 5555-1234" loses its space, dash and
    // 0 and gains 856. Without a phone the path is a bare slash, and the text is still sent.
    const std::pair<std::optional<QString>, const char *> phones[] = {
            {u"020 5555-1234"_s, "/8562055551234"}, {u"8562055551234"_s, "/8562055551234"},
            {u"2055551234"_s, "/8562055551234"}, {std::nullopt, "/"}};
    for (const auto &[phone, path] : phones) {
        o.customerPhone = phone;
        ui::ReceiptDialog *d = open(o);
        d->shareBill();
        ASSERT_FALSE(urls.opened.isEmpty());
        // Taking the URL off the list leaves it empty for the next phone, so the check above
        // cannot pass on a link from an earlier round.
        const QUrl url = urls.opened.takeLast();
        EXPECT_EQ(url.path(), QLatin1String(path));
        EXPECT_EQ(QUrlQuery(url).queryItemValue(u"text"_s, QUrl::FullyDecoded), core::bill::billText(o));
        d->done(false);
    }
    // A space becomes %20 and & becomes %26, since a bare & would end the query value early. The
    // marks !~*'() stay as they are, the same set that JavaScript's encodeURIComponent leaves
    // alone.
    EXPECT_EQ(core::bill::encodeComponent(u"a b&c!~*'()"_s), QByteArray("a%20b%26c!~*'()"));
}

TEST_F(ReceiptDialogTest, PaymentChange)
{
    core::Order o = sampleBill();
    // The dialog has no separate choice for a stored "Transfer": it comes up as QR, and choice()
    // gives "QR" back.
    o.paymentMethod = u"Transfer"_s;
    o.finalAmount = testmoney::kip(100000);
    {
        ui::BillPaymentDialog pay(o);
        EXPECT_TRUE(pay.findChild<QPushButton *>(u"payQR"_s)->isChecked());
        EXPECT_EQ(pay.choice(), u"QR"_s);
        EXPECT_FALSE(pay.split());
    }
    o.paymentMethod = u"Split"_s;
    o.splitPayments = base::Json{{"Cash", 40000}, {"Transfer", 60000}};
    ui::BillPaymentDialog pay(o);
    auto *field = pay.findChild<QLineEdit *>(u"payCashField"_s);
    EXPECT_EQ(field->text(), u"40,000"_s);
    EXPECT_EQ(pay.findChild<QLabel *>(u"payTransferLine"_s)->text(), u"ໂອນ = 60,000 ກີບ (ສ່ວນທີ່ເຫຼືອ)"_s);
    // Cash above the final amount is cut to it: 150,000 of 100,000 becomes 100,000, and the
    // transfer part stops at 0 instead of going negative. An emptied field counts as 0 cash, so
    // the transfer part takes the whole amount.
    field->setText(u"150,000"_s);
    EXPECT_EQ(*pay.split(), (base::Json{{"Cash", 100000.0}, {"Transfer", 0.0}}));
    field->clear();
    EXPECT_EQ(*pay.split(), (base::Json{{"Cash", 0.0}, {"Transfer", 100000.0}}));
    // A typed fraction is rounded once: what is shown is what is stored, and the parts make
    // the total.
    field->setText(u"1,000.5"_s);
    // Cash is rounded to 1,001 and the transfer is what remains, 98,999. Rounding both halves on
    // their own would give 1,001 + 99,000, one kip too many.
    EXPECT_EQ(*pay.split(), (base::Json{{"Cash", 1001.0}, {"Transfer", 98999.0}}));
    EXPECT_EQ(pay.findChild<QLabel *>(u"payTransferLine"_s)->text(), u"ໂອນ = 98,999 ກີບ (ສ່ວນທີ່ເຫຼືອ)"_s);
    // Leaving the split choice drops the split, although the cash field still holds an amount.
    pay.findChild<QPushButton *>(u"payCash"_s)->click();
    EXPECT_EQ(pay.choice(), u"Cash"_s);
    EXPECT_FALSE(pay.split());

    // Saved through the bill: the change dialog and the bill close, then the handler hears it.
    ui::ReceiptDialog *d = open(o);
    ui::ModalDialog *change = d->changePayment();
    testsupport::spin();
    change->findChild<QPushButton *>(u"payQR"_s)->click();
    change->findChild<QPushButton *>(u"paySave"_s)->click();
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].first, u"QR"_s);
    EXPECT_FALSE(payments[0].second);
    EXPECT_TRUE(d->isFinished());
}

TEST_F(ReceiptDialogTest, VoidPromptAndLostRight)
{
    ui::ReceiptDialog *d = open(sampleBill());
    ui::ModalDialog *confirm = d->confirmVoid();
    ASSERT_NE(confirm, nullptr);
    testsupport::spin();
    // An empty reason stops the void: the handler is not called and the prompt stays open for
    // another try.
    confirm->findChild<QPushButton *>(u"voidConfirmButton"_s)->click();
    EXPECT_TRUE(voids.isEmpty());
    EXPECT_FALSE(confirm->isFinished());
    confirm->findChild<QLineEdit *>(u"voidReason"_s)->setText(u"  "_s);
    confirm->findChild<QPushButton *>(u"voidConfirmButton"_s)->click();
    EXPECT_EQ(voids, QStringList{u"  "_s}); // blanks pass unchanged
    EXPECT_TRUE(d->isFinished());

    d = open(sampleBill());
    // The right is lost while the bill is already open, so confirmVoid() has to ask perms when it
    // is called and cannot rely on what held when the bill was built.
    perms.setRole(u"Cashier"_s);
    ASSERT_FALSE(perms.can(u"sale.void"_s));
    EXPECT_EQ(d->confirmVoid(), nullptr);
    testsupport::spin();
    // The prompt from the first half may still wait for its deferred deletion, and findChild would
    // find it. Flushing first makes the check below speak of the refused prompt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->findChild<QWidget *>(u"voidConfirm"_s), nullptr);
    EXPECT_NE(root->findChild<ui::ActionDialog *>(), nullptr); // the no-permission dialog
    EXPECT_EQ(voids.size(), 1);
}

TEST_F(ReceiptDialogTest, PrintsToTheLoopbackPrinterOrShowsTheProblem)
{
    testsupport::LoopbackPrinter printer;
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, printer.port());
    // Guarded, because the loop spins while the dialog could be deleted; the last check then fails
    // on a null pointer instead of reading freed memory.
    QPointer<ui::ReceiptDialog> d = open(sampleBill());
    d->printBill();
    ASSERT_TRUE(runUntil([&] { return printer.closed >= 1; }));
    EXPECT_FALSE(printer.stream().isEmpty());
    EXPECT_EQ(root->findChild<ui::ActionDialog *>(), nullptr);

    // Closes each way out in turn: the network printer stops listening, the system's printer list
    // and print dialog throw, and the URL opener reports failure. What is left is to show the
    // problem.
    printer.server.close();
    printing.listThrows = true;
    printing.dialogThrows = true;
    urls.answer = false; // nor a saved PDF opened
    d->printBill();
    ASSERT_TRUE(runUntil([&] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
    EXPECT_TRUE(d && !d->isFinished()); // the bill stays open
}

TEST_F(ReceiptDialogTest, ARefusingKitchenStationShowsTheProblem)
{
    quint16 closed = 0;
    {
        // Port 0 lets the system pick a free port. The probe dies with this block, so the port has
        // no listener when the kitchen ticket is sent and the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    core::PrintRoutes routes;
    routes.kitchen = core::PrintRoute::to(
            core::PrintTarget(u"lan"_s, u"127.0.0.1:%1"_s.arg(closed), u"Kitchen"_s));
    // Saved before the bill opens, into the same prefs that the dialog's printing services are
    // given.
    routes.save(prefs);
    QPointer<ui::ReceiptDialog> d = open(sampleBill());
    d->reprintKitchen();
    ASSERT_TRUE(runUntil([&] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
    EXPECT_TRUE(d && !d->isFinished());
}

} // namespace
