/*
 * Feeds barcodes and status links to the counter, as key presses and through the scan sheet, and
 * checks the cart, the message bar and the dialogs that result. Keys go to the window and not to a
 * chosen widget, so the focus and the page on top decide who receives them, while the test clock
 * is moved by hand to make the typing fast or slow. openCounter() stores the one known product
 * before the screen opens and then swaps in fake product forms, so a request to add a product is
 * merely counted. The stock tests at the end skip the keys and call openProductForSale()
 * themselves.
 */
#include "counter_fixture.h"
#include "support/money_values.h"
#include "fake_product_forms.h"

#include "core/holds/hold_link.h"
#include "ui/cart/cart_model.h"
#include "ui/entry/counter_entry.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWindow>

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

class CounterScan : public CounterScreenTest
{
protected:
    void openCounter(const char *role = "Admin")
    {
        core::Product cola(u"c1"_s, u"Cola"_s, testmoney::kip(8000), u"Drink"_s, QString());
        cola.barcode = u"885000000123"_s;
        shop->catalogue().saveProduct(cola);
        open(role);
        // Qt gives a widget the keyboard focus once its window is active, and these tests both
        // read focusWidget() and rely on where the keys land.
        QApplication::setActiveWindow(root.get());
        // The entry is reached through the screen, so the fakes can go in only after open().
        screen()->entry()->setProductForms(&forms);
        testsupport::spin();
    }
    // Types `text` as key presses reaching the window, `gapMs` apart.
    void type(const QString &text, qint64 gapMs = 20)
    {
        // The clock moves before each key, so the first one also comes `gapMs` after whatever
        // preceded it. toLatin1() limits the text to Latin-1 characters.
        for (QChar c : text) {
            clock.advance(gapMs);
            QTest::keyClick(root->windowHandle(), c.toLatin1());
        }
    }
    // `text`, then Enter.
    void scan(const QString &text, qint64 gapMs = 20)
    {
        // An empty text sends Enter alone, which confirms what is already in the search field.
        type(text, gapMs);
        clock.advance(gapMs);
        QTest::keyClick(root->windowHandle(), Qt::Key_Return);
        testsupport::spin();
    }
    const QList<core::CartItem> &lines() const { return counter().cartModel().lines(); }
    QString bar() const { return root->messageBars()->currentText(); }

    countertest::FakeProductForms forms;
};

TEST_F(CounterScan, AFastCodeEndedByEnterAddsTheProductAndRepeatsMergeUntilTheLineDiffers)
{
    openCounter();
    scan(u"885000000123"_s);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(bar(), u"✅ Cola"_s);
    scan(u"885000000123"_s);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].quantity, 2);
    // Two at 8000 each on one merged line.
    EXPECT_EQ(lines()[0].totalPrice.toDouble(), 16000);

    // lines() is a const view of the model's list, so a copy gets the note and goes back through
    // replaceLines().
    QList<core::CartItem> noted = lines();
    noted[0].note = u"ເຢັນ"_s;
    counter().cartModel().replaceLines(noted);
    scan(u"885000000123"_s);
    ASSERT_EQ(lines().size(), 2) << "a line with a note is no longer the plain line";
    EXPECT_EQ(lines()[1].quantity, 1);
}

// A page that counts the Enter presses reaching it, as a gate reading codes of its own does.
class EnterCountingPage : public QWidget
{
public:
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ++enters;
        // The base class ignores the key, so it travels on to the parent as it would from a plain
        // widget; the page counts Enter without consuming it.
        QWidget::keyPressEvent(e);
    }
};

TEST_F(CounterScan, ACodeScannedWhileAnotherPageIsOnTopIsNotTheCounters)
{
    openCounter();
    auto *page = new EnterCountingPage;
    page->setObjectName(u"gatePage"_s);
    page->setFocusPolicy(Qt::StrongFocus);
    // Becomes null if the page is deleted; the count is read before pop().
    QPointer<EnterCountingPage> gate(page);
    root->navigator()->push(page);
    testsupport::spin();
    // Keys are sent to the window, so the page needs the focus for them to reach it.
    page->setFocus();
    scan(u"885000000123"_s);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(gate->enters, 1) << "the scanner's Enter is the page's, not swallowed by the counter";
    // What was typed on the other page is not kept for the counter's next Enter.
    type(u"885000000123"_s);
    root->navigator()->pop();
    testsupport::spin();
    // The same 20 ms gap as inside a scanned code, so a counter that had kept the digits could not
    // discard them for being old. The full scan that follows shows that it reads codes again.
    clock.advance(20);
    QTest::keyClick(root->windowHandle(), Qt::Key_Return);
    testsupport::spin();
    EXPECT_TRUE(lines().isEmpty());
    scan(u"885000000123"_s);
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(CounterScan, ACodeTypedWithPausesLandsInTheSearchWhichKeepsItsKeysAndSellsItOnce)
{
    openCounter();
    // With nothing focused the keys go to the search, pauses or not; its Enter sells the code
    // once (the window's scanner does not see keys typed into a field).
    type(u"8850000001"_s);
    // The pause is 600 ms against the usual 20, and the ten digits before it and the two after
    // must still join into Cola's barcode.
    clock.advance(600);
    type(u"23"_s);
    auto *search = find<QLineEdit>("posSearch");
    ASSERT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->text(), u"885000000123"_s);
    scan(QString());
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].quantity, 1);
    EXPECT_TRUE(search->text().isEmpty());

    // A fast code into the focused search: still once.
    scan(u"885000000123"_s);
    // One more than before; a quantity of 3 would mean that the search and the window's scanner
    // had both sold the code.
    EXPECT_EQ(lines()[0].quantity, 2);
    EXPECT_FALSE(find("actionDialog"));
}

TEST_F(CounterScan, ScanSheetTakesCodesOneAfterAnotherAndRefusesAnotherShopsStatusLink)
{
    openCounter();
    QSignalSpy holds(screen()->entry(), &ui::CounterEntry::holdRequested);
    click("posScan");
    auto *field = find<QLineEdit>("scanSheetField");
    ASSERT_TRUE(field);
    // The same code twice: the second pass must raise the quantity of the line that the first one
    // added.
    for (int i = 0; i < 2; ++i) {
        field->setText(u"885000000123"_s);
        QTest::keyClick(field, Qt::Key_Return);
        testsupport::spin();
    }
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].quantity, 2);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(find("scanSheet")) << "the sheet stays open for the next code";
    EXPECT_EQ(QApplication::focusWidget(), field) << "and its field keeps the focus";

    // The two links differ in their shop and hold id. The one for "other" is refused with a
    // message, while the one for "s1" is taken as this shop's and its hold id is passed on by
    // holdRequested.
    const core::HoldLinkHosts hosts{u"https://api.example"_s, u"https://web.example"_s};
    field->setText(core::holdStatusUrl({}, u"other"_s, u"HLD-1-abc"_s, hosts));
    QTest::keyClick(field, Qt::Key_Return);
    testsupport::spin();
    EXPECT_EQ(bar(), u"ໃບຮັບງານນີ້ບໍ່ແມ່ນຂອງຮ້ານນີ້"_s);
    field->setText(core::holdStatusUrl({}, u"s1"_s, u"HLD-2-abc"_s, hosts));
    QTest::keyClick(field, Qt::Key_Return);
    testsupport::spin();
    // The spy has listened since before the sheet opened, so a count of one also shows that the
    // refused link requested nothing.
    ASSERT_EQ(holds.size(), 1);
    EXPECT_EQ(holds[0][0].toString(), u"HLD-2-abc"_s);
    EXPECT_EQ(lines()[0].quantity, 2);
}

TEST_F(CounterScan, AStatusLinkOfAnotherShopTypedByTheScannerIsRefused)
{
    openCounter();
    QSignalSpy holds(screen()->entry(), &ui::CounterEntry::holdRequested);
    const core::HoldLinkHosts hosts{u"https://api.example"_s, u"https://web.example"_s};
    scan(core::holdStatusUrl({}, u"other"_s, u"HLD-1-abc"_s, hosts));
    EXPECT_EQ(bar(), u"ໃບຮັບງານນີ້ບໍ່ແມ່ນຂອງຮ້ານນີ້"_s);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(holds.isEmpty());
    EXPECT_FALSE(find("actionDialog")) << "a status link is not an unknown barcode";
}

TEST_F(CounterScan, AnUnknownCodeOffersTheAddFormOnlyToThoseWhoMayAddProducts)
{
    openCounter("Cashier");
    scan(u"4000001"_s);
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ບໍ່ພົບສິນຄ້າ"_s);
    EXPECT_EQ(labelText("actionMessage"),
            u"ບາໂຄດ 4000001 ຍັງບໍ່ມີໃນລາຍການສິນຄ້າ — ແຈ້ງຫົວໜ້າຮ້ານໃຫ້ເພີ່ມສິນຄ້າ"_s);
    // The cashier gets the same dialog without its primary button, so closing it is the way out
    // and the add form is not requested.
    EXPECT_FALSE(find("action-primary"));
    click("action-close");
    EXPECT_EQ(forms.adds, 0);
}

TEST_F(CounterScan, AddingFromTheNotFoundDialogCopiesTheCodeAndOpensTheAddForm)
{
    openCounter("Admin");
    // The clipboard is shared by the whole application, so text left from before could otherwise
    // satisfy the check below.
    QGuiApplication::clipboard()->clear();
    scan(u"4000001"_s);
    EXPECT_EQ(labelText("actionMessage"), u"ບາໂຄດ 4000001 ຍັງບໍ່ມີໃນລາຍການສິນຄ້າ"_s);
    click("action-primary");
    testsupport::spin();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"4000001"_s);
    EXPECT_EQ(bar(), u"ສຳເນົາບາໂຄດ 4000001 ແລ້ວ — ວາງໃສ່ຊ່ອງບາໂຄດໄດ້ເລີຍ"_s);
    EXPECT_EQ(forms.adds, 1);
}

TEST_F(CounterScan, OutOfStockNoticeOffersRestockingOnlyWithStockManagement)
{
    struct Case
    {
        const char *role;
        bool action;
        // The end of the message, after the dash: what this role is told to do about the empty
        // stock.
        const char *tail;
    };
    const Case cases[] = {{"Admin", true, "ເພີ່ມສະຕັອກກ່ອນ ຈຶ່ງຂາຍໄດ້"},
            {"Cashier", false, "ແຈ້ງຫົວໜ້າຮ້ານໃຫ້ເພີ່ມສະຕັອກ"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        core::Product rice(u"r1"_s, u"Rice"_s, testmoney::kip(12000), u"Food"_s, QString());
        rice.trackStock = true;
        rice.stock = 0;
        shop->catalogue().saveProduct(rice);
        // Each pass opens the counter again under another role, so the dialog of the last pass is
        // closed and flushed at the foot of the loop, or find() could return the old one.
        open(c.role);
        counter().openProductForSale(rice);
        testsupport::spin();
        EXPECT_TRUE(counter().cartModel().lines().isEmpty());
        ASSERT_TRUE(find("actionDialog"));
        EXPECT_EQ(labelText("actionMessage"),
                u"Rice ໝົດສະຕັອກແລ້ວ — "_s + QString::fromUtf8(c.tail));
        EXPECT_EQ(bool(find("action-primary")), c.action);
        click("action-help");
        EXPECT_EQ(labelText("action-help-text"),
                u"ສິນຄ້ານີ້ເປີດ \"ນັບສະຕັອກ\" ໄວ້ — ແອັບບໍ່ໃຫ້ຂາຍເກີນຈຳນວນທີ່ມີ.\n"
                u"ຖ້າບໍ່ຢາກນັບ ປິດ \"ນັບສະຕັອກ\" ໃນໜ້າແກ້ສິນຄ້າ"_s);
        click("action-close");
        testsupport::spin();
        uitest::flushDeletes();
    }
}

TEST_F(CounterScan, SellingBelowZeroWarnsForTwoSecondsAndAddsTheLine)
{
    core::Product rice(u"r1"_s, u"Rice"_s, testmoney::kip(12000), u"Food"_s, QString());
    rice.trackStock = true;
    rice.stock = 0;
    shop->catalogue().saveProduct(rice);
    // With this setting a product at stock 0 goes into the cart with a warning in the bar, where
    // the test above gets a dialog and an empty cart.
    shop->documents().saveShopConfig({{"allowNegativeStock", true}});
    open("Admin");
    counter().openProductForSale(rice);
    testsupport::spin();
    EXPECT_EQ(counter().cartModel().lines().size(), 1);
    EXPECT_FALSE(find("actionDialog"));
    EXPECT_TRUE(bar().startsWith(u"Rice ໃນລະບົບເຫຼືອ 0"_s));
    // Just past the two seconds the warning is meant to stay.
    clock.advance(2100);
    testsupport::spin();
    EXPECT_FALSE(root->messageBars()->isShowing());
}

} // namespace
