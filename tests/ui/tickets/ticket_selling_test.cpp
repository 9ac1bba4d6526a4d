// The ticket types page and the sell tab on real widgets over a SQLite store: presets, the
// type sheet's checks and tariff example, the sell sheet's limits, batches with their sale,
// printing to a loopback printer that stops after one ticket, the narrow picture's QR code,
// and sharing.

#include "core/money/shop_currency.h"
#include "core/print/fake_printing.h"
#include "core/tables/table_qr_read.h"
#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "support/loopback_printer.h"
#include "support/share_log.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/print_set.h"
#include "ui/store_page_fixture.h"
#include "ui/tickets/ticket_types_screen.h"
#include "ui/tickets/tickets_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Types `text` as key presses carrying it, Lao included (QTest's key clicks take ASCII only).
void typeInto(QWidget *field, const QString &text)
{
    // A failed ASSERT_TRUE returns from this helper alone; the calling test runs on with the
    // failure recorded, so a missing field is reported here rather than crashing sendEvent.
    ASSERT_TRUE(field);
    for (const QChar c : text) {
        // One event per character, with key code 0 and the character as its text, so the field
        // edits and reformats itself after each one, as it does under a real keyboard.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// Opens the pages with the fake clock, the fake printing and the share log in place of the real
// ones, then works the sheets by widget name and checks the outcome in the store.
class TicketSellingTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // A fixed start time makes clock-derived values repeatable; the types test compares a new
        // type's id with this clock.
        clock.setNowMs(QDateTime(QDate(2025, 6, 18), QTime(10, 0)).toMSecsSinceEpoch());
    }
    // Without a rate the type has a flat price; with one it is timed, and the tests then give a
    // price of 0. The icon and colour keep the defaults of TicketType.
    static core::TicketType type(const char *id, const char *name, core::TicketKind kind, qint64 price,
                                 std::optional<core::TimeRate> rate = {}, bool active = true)
    {
        core::TicketType t;
        t.id = QString::fromLatin1(id);
        t.name = QString::fromUtf8(name);
        t.kind = kind;
        t.price = price;
        t.rate = rate;
        t.active = active;
        return t;
    }
    // Writes the types straight into the shop's config, past the types page. The tests here call
    // it before openTickets, so the sell tab finds them when it opens.
    void putTypes(const std::vector<core::TicketType> &types)
    {
        base::Json list = base::Json::array();
        for (const core::TicketType &t : types)
            list.push_back(t.toJson());
        shop->documents().saveShopConfig(base::Json{{"ticketTypes", list}});
    }
    // The empty address and the empty token leave the screen without a server. Two values given
    // here come back in the checks: "sh1" as the sale's shiftId and the shop name as the start of
    // the shared text.
    ui::TicketsScreen *openTickets(bool isAdmin = false)
    {
        ui::TicketsModel::Setup setup{*shop, prefs, clock, finance, QString(),
                [] { return std::optional<QString>(); }, u"Noy"_s, u"sh1"_s, 3000, &random};
        ui::TicketsOutputs out;
        out.printing.prefs = &prefs;
        out.printing.printing = &printing;
        out.printing.clock = &clock;
        // Takes the outputs filled in so far and replaces them with the result, so prefs, printing
        // and clock have to be set above this line.
        out.printing = uitest::onThisComputer(out.printing);
        out.share = &share;
        out.shopName = u"ງານບຸນ"_s;
        auto *screen = new ui::TicketsScreen(std::move(setup), isAdmin, std::move(out));
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    // Null means that either the sheet or the child is absent. A check that a child is missing
    // therefore proves something only next to a check that the sheet is open, which is why the
    // tests pair the two.
    template <typename T = QWidget> T *sheetChild(const char *sheet, const char *name)
    {
        auto *s = root->findChild<QWidget *>(QString::fromLatin1(sheet));
        return s ? s->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QString sheetText(const char *sheet, const char *name)
    {
        auto *l = sheetChild<QLabel>(sheet, name);
        // A missing label yields this marker, so the comparison fails with a readable value
        // instead of dereferencing null.
        return l ? l->text() : u"<none>"_s;
    }
    void sheetClick(const char *sheet, const char *name)
    {
        auto *b = sheetChild<QAbstractButton>(sheet, name);
        // Ends only this helper when the button is missing; the name in the message tells which
        // click of a long test failed.
        ASSERT_TRUE(b) << name;
        b->click();
        settle();
    }
    // Reads the store afresh on each call. Documents that don't parse as tickets are left out, so
    // a count from here is of readable tickets. Sorting by code gives a fixed order, which is not
    // the order of issue.
    std::vector<core::Ticket> storedTickets()
    {
        std::vector<core::Ticket> out;
        for (const base::Json &doc : shop->documents().docs(u"tickets"_s))
            if (std::optional<core::Ticket> t = core::Ticket::fromJson(doc))
                out.push_back(*t);
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
        return out;
    }
    // For work that needs both real socket events and the fake clock to move. Each turn lets
    // events run and adds 50 ms, so the wait gives up after 600 turns, or 30 seconds of fake time.
    // The result tells whether the condition was met, and callers assert on it before touching
    // what they waited for.
    bool runUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 600 && !done(); ++i) {
            testsupport::spin();
            clock.advance(50);
        }
        return done();
    }

    testsupport::FakePrinting printing;
    testsupport::ShareLog shareUi;
    // Holds the address of shareUi, so it stays declared after it: members are built in this order
    // and destroyed in reverse.
    data::FileShare share{&shareUi};
};

TEST_F(TicketSellingTest, TypesPresetsSheetChecksAndDelete)
{
    // The page is pushed onto the navigator like any other, and the test keeps the pointer because
    // it opens the type sheet through edit() rather than by clicking rows.
    auto *screen = new ui::TicketTypesScreen(*shop, clock, random, finance.code());
    root->navigator()->push(screen);
    settle();
    ASSERT_TRUE(find<QPushButton>("ticket-preset-entry")->isVisible());
    // Applying one preset stores its two types at once, with no sheet in between. The preset
    // buttons then go, since they are offered only while the list is empty in this run.
    click("ticket-preset-parking");
    std::vector<core::TicketType> stored =
            core::ticketTypesFromConfig(shop->documents().shopConfig());
    ASSERT_EQ(stored.size(), 2u);
    // Joining the ids checks both the types and their order, on which the indexes used below
    // depend.
    EXPECT_EQ(stored[0].id + u'/' + stored[1].id, u"moto/car"_s);
    EXPECT_FALSE(find<QPushButton>("ticket-preset-entry")->isVisible());

    // The car preset's sheet: the tariff's fields, choices and example.
    screen->edit(stored[1]);
    settle();
    EXPECT_TRUE(sheetChild<QCheckBox>("ticket-type-sheet", "ticket-timed")->isChecked());
    EXPECT_EQ(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-hour")->text(), u"5,000"_s);
    EXPECT_EQ(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-first")->text(), u"5,000"_s);
    EXPECT_EQ(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-cap")->text(), u"30,000"_s);
    EXPECT_TRUE(sheetChild<QPushButton>("ticket-type-sheet", "ticket-block-60")->isChecked());
    EXPECT_FALSE(sheetChild<QPushButton>("ticket-type-sheet", "ticket-block-15")->isChecked());
    EXPECT_TRUE(sheetChild<QPushButton>("ticket-type-sheet", "ticket-grace-10")->isChecked());
    QStringList fees;
    // The labels are compared in the order findChildren returns them, which follows the order of
    // the child widgets. The last fee, 30,000, equals the amount in the cap field.
    for (QLabel *l : sheetChild("ticket-type-sheet", "ticket-rate-example")->findChildren<QLabel *>(u"ticket-rate-example-fee"_s))
        fees << l->text();
    EXPECT_EQ(fees, (QStringList{u"0 ກີບ"_s, u"10,000 ກີບ"_s, u"20,000 ກີບ"_s, u"30,000 ກີບ"_s}));
    // Both hourly fields emptied: refused; the time switch off with a flat price: no tariff.
    sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-hour")->clear();
    sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-first")->clear();
    // A refused save leaves the sheet open, so the next steps go on in the same one.
    sheetClick("ticket-type-sheet", "ticket-type-save");
    EXPECT_EQ(sheetText("ticket-type-sheet", "ticket-type-error"), u"ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ"_s);
    sheetChild<QCheckBox>("ticket-type-sheet", "ticket-timed")->setChecked(false);
    // With the time switch off the flat price counts, and saving must drop the old tariff
    // altogether: rate is empty below, not a rate of zeros.
    typeInto(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-type-price"), u"3000"_s);
    sheetChild<QCheckBox>("ticket-type-sheet", "ticket-active")->setChecked(false);
    sheetClick("ticket-type-sheet", "ticket-type-save");
    stored = core::ticketTypesFromConfig(shop->documents().shopConfig());
    // Switching a type off keeps it in the config; it is marked inactive and its row says so,
    // while the sell tab leaves such types out.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[1].rate);
    EXPECT_EQ(stored[1].price, 3000);
    EXPECT_FALSE(stored[1].active);
    EXPECT_TRUE(find<QWidget>("ticket-type-row-car")->findChild<QLabel *>(u"ticket-type-row-line"_s)->text().endsWith(
            u" · ປິດຢູ່"_s));

    // A new entry type: name and price checked, the price grouped as typed.
    screen->edit(std::nullopt);
    settle();
    // The checks report one error at a time, the name before the price: an empty sheet asks for
    // the name, and only once that is given does the same button ask for the price.
    sheetClick("ticket-type-sheet", "ticket-type-save");
    EXPECT_EQ(sheetText("ticket-type-sheet", "ticket-type-error"), u"ໃສ່ຊື່ປະເພດ"_s);
    // The spaces around the name are there to be trimmed; the stored name below is "VIP".
    typeInto(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-type-name"), u" VIP "_s);
    sheetClick("ticket-type-sheet", "ticket-type-save");
    EXPECT_EQ(sheetText("ticket-type-sheet", "ticket-type-error"), u"ໃສ່ລາຄາ"_s);
    typeInto(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-type-price"), u"50000"_s);
    // The separator appears while typing, yet the stored price below is the plain number 50000, so
    // saving has to read the grouped text back.
    EXPECT_EQ(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-type-price")->text(), u"50,000"_s);
    sheetClick("ticket-type-sheet", "ticket-type-save");
    stored = core::ticketTypesFromConfig(shop->documents().shopConfig());
    ASSERT_EQ(stored.size(), 3u);
    // The id is "t" and the clock's milliseconds in base 36. Two types made in the same
    // millisecond would get the same id, so the clock moves on by a second before the next one is
    // created.
    EXPECT_EQ(stored[2].id, QStringLiteral("t") + QString::number(clock.nowMs(), 36));
    EXPECT_EQ(stored[2].name, u"VIP"_s);
    EXPECT_EQ(stored[2].kind, core::TicketKind::Entry);
    EXPECT_EQ(stored[2].price, 50000);
    // Neither the icon nor the colour was touched in the sheet, so these are the values a new
    // entry type starts with.
    EXPECT_EQ(stored[2].icon, u"ticket"_s);
    EXPECT_EQ(stored[2].color, 0xFF6D4AABu);
    EXPECT_TRUE(stored[2].active);

    // Parking turns the ticket icon into the motorbike; timed with the first hour alone saves.
    clock.advance(1000);
    screen->edit(std::nullopt);
    settle();
    typeInto(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-type-name"), u"ລົດຕູ້"_s);
    sheetClick("ticket-type-sheet", "ticket-kind-parking");
    EXPECT_TRUE(sheetChild<QPushButton>("ticket-type-sheet", "ticket-icon-moto")->isChecked());
    sheetChild<QCheckBox>("ticket-type-sheet", "ticket-timed")->setChecked(true);
    sheetClick("ticket-type-sheet", "ticket-type-save");
    EXPECT_EQ(sheetText("ticket-type-sheet", "ticket-type-error"), u"ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ"_s);
    // The first hour's price alone satisfies the check that refused the sheet just before; the
    // hourly field stays empty and the flat price is stored as 0.
    typeInto(sheetChild<QLineEdit>("ticket-type-sheet", "ticket-rate-first"), u"5000"_s);
    sheetClick("ticket-type-sheet", "ticket-type-save");
    stored = core::ticketTypesFromConfig(shop->documents().shopConfig());
    ASSERT_EQ(stored.size(), 4u);
    ASSERT_TRUE(stored[3].rate);
    EXPECT_EQ(stored[3].rate->firstHour, 5000);
    EXPECT_EQ(stored[3].price, 0);
    EXPECT_EQ(stored[3].icon, u"moto"_s);

    // Delete writes at once, without a question.
    screen->edit(stored[0]);
    settle();
    sheetClick("ticket-type-sheet", "ticket-type-delete");
    stored = core::ticketTypesFromConfig(shop->documents().shopConfig());
    ASSERT_EQ(stored.size(), 3u);
    // The motorbike was first in the list, so after its removal the car moves up to index 0 and
    // three of the four types remain.
    EXPECT_EQ(stored[0].id, u"car"_s);
    EXPECT_EQ(find<QWidget>("ticket-type-row-moto"), nullptr);

    // The event name: stored trimmed, the field as typed.
    auto *event = find<QLineEdit>("ticket-event");
    // The name is saved as it is typed, with no save button. The field must keep its trailing
    // space: putting the trimmed text back would swallow the space before a following word.
    typeInto(event, u" ງານ "_s);
    EXPECT_EQ(shop->documents().shopConfig()["ticketEvent"], "ງານ");
    EXPECT_EQ(event->text(), u" ງານ "_s);
}

TEST_F(TicketSellingTest, SellTabSheetsBatchesAndTheIssuedSheet)
{
    const core::TimeRate hourly{5000, 5000, 60, 0, 10, 30000, 500};
    // One type for each way of selling: paid entry, flat-price parking, timed parking paid at the
    // exit, free entry, and a type that is switched off and must not show.
    putTypes({type("adult", "ຜູ້ໃຫຍ່", core::TicketKind::Entry, 20000),
            type("moto", "ລົດຈັກ", core::TicketKind::Parking, 2000),
            type("car", "ລົດໃຫຍ່", core::TicketKind::Parking, 0, hourly),
            type("kid", "ເດັກ", core::TicketKind::Entry, 0), type("old", "ເກົ່າ", core::TicketKind::Entry, 1000, {}, false)});
    openTickets();
    EXPECT_TRUE(find<QWidget>("ticket-type-adult"));
    EXPECT_EQ(find<QWidget>("ticket-type-old"), nullptr) << "switched off";
    EXPECT_EQ(find<QWidget>("ticket-sell-empty"), nullptr);

    // Entry: the count's limits and the quick choice of 10.
    click("ticket-type-adult");
    ASSERT_TRUE(sheetChild("ticket-sell-sheet", "ticket-qty"));
    EXPECT_EQ(sheetChild("ticket-sell-sheet", "ticket-plate"), nullptr);
    // The count starts at 1, its lower limit, so minus is disabled from the beginning.
    EXPECT_FALSE(sheetChild<QPushButton>("ticket-sell-sheet", "ticket-qty-minus")->isEnabled());
    auto *plus = sheetChild<QPushButton>("ticket-sell-sheet", "ticket-qty-plus");
    // Sixty clicks from 1 would give 61, but the count stops at 50. The button is disabled there,
    // and click() on a disabled button does nothing.
    for (int i = 0; i < 60; ++i)
        plus->click();
    EXPECT_EQ(sheetText("ticket-sell-sheet", "ticket-qty"), u"50"_s);
    EXPECT_FALSE(plus->isEnabled());
    // A quick choice sets the count outright, here from 50 down to 10, and the total follows: 10 ×
    // 20,000 = 200,000.
    sheetClick("ticket-sell-sheet", "ticket-qty-10");
    EXPECT_TRUE(sheetChild<QPushButton>("ticket-sell-sheet", "ticket-qty-10")->isChecked());
    EXPECT_TRUE(sheetChild("ticket-sell-sheet", "ticket-method")->isVisible());
    EXPECT_EQ(sheetText("ticket-sell-sheet", "ticket-total"), u"ລວມ · 200,000 ກີບ"_s);
    sheetClick("ticket-sell-sheet", "ticket-method-Transfer");
    sheetClick("ticket-sell-sheet", "ticket-issue");
    std::vector<core::Ticket> tickets = storedTickets();
    ASSERT_EQ(tickets.size(), 10u);
    // The sale's id is "TKT-" and the batch, so a ticket leads to its sale. The whole batch is one
    // sale with a single line of quantity 10, and it lists the ten tickets.
    const std::optional<base::Json> sale = shop->orders().orderDoc(u"TKT-"_s + tickets[0].batch);
    ASSERT_TRUE(sale);
    EXPECT_EQ((*sale)["items"][0]["quantity"], 10);
    EXPECT_EQ((*sale)["tickets"].size(), 10u);
    EXPECT_EQ((*sale)["paymentMethod"], "Transfer");
    EXPECT_EQ((*sale)["shiftId"], "sh1");
    EXPECT_EQ(sheetText("ticket-issued", "ticket-issued-title"), u"ອອກປີ້ແລ້ວ 10 ໃບ"_s);
    EXPECT_EQ(sheetText("ticket-issued", "ticket-pos"), u"1 / 10"_s);
    EXPECT_FALSE(sheetChild<QPushButton>("ticket-issued", "ticket-prev")->isEnabled());
    sheetClick("ticket-issued", "ticket-next");
    EXPECT_EQ(sheetText("ticket-issued", "ticket-pos"), u"2 / 10"_s);
    EXPECT_EQ(sheetChild<QPushButton>("ticket-issued", "ticket-print-all")->text(), u"ພິມທັງໝົດ"_s);
    sheetClick("ticket-issued", "ticket-issued-close");

    // Timed parking: the plate, paid at the exit, one parked ticket and no sale.
    click("ticket-type-car");
    ASSERT_TRUE(sheetChild("ticket-sell-sheet", "ticket-plate"));
    // Parking sells one ticket at a time, so the sheet asks for a plate where entry has a count.
    EXPECT_EQ(sheetChild("ticket-sell-sheet", "ticket-qty"), nullptr);
    EXPECT_FALSE(sheetChild("ticket-sell-sheet", "ticket-method")->isVisible());
    // Nothing is due yet, so the total gives way to the hourly price and the payment method is
    // hidden.
    EXPECT_EQ(sheetText("ticket-sell-sheet", "ticket-total"), u"ເກັບຕອນອອກ · 5,000/ຊມ"_s);
    sheetClick("ticket-sell-sheet", "ticket-issue");
    // Goes back to the store on each call, so it sees the tickets issued between calls.
    const auto byType = [&](const char *typeId) {
        std::vector<core::Ticket> out;
        for (const core::Ticket &t : storedTickets())
            if (t.typeId == QLatin1String(typeId))
                out.push_back(t);
        return out;
    };
    ASSERT_EQ(byType("car").size(), 1u);
    EXPECT_EQ(byType("car")[0].status, u"parked"_s);
    EXPECT_FALSE(shop->orders().orderDoc(u"TKT-"_s + byType("car")[0].batch));
    // A single ticket needs no paging, so the buttons for it are not created at all, and the print
    // button drops the word for "all".
    EXPECT_EQ(sheetChild("ticket-issued", "ticket-prev"), nullptr);
    EXPECT_EQ(sheetChild<QPushButton>("ticket-issued", "ticket-print-all")->text(), u"ພິມ"_s);
    sheetClick("ticket-issued", "ticket-issued-close");
    // The card counts the tickets still parked, and it has caught up with the sale just made
    // without the page being opened again.
    EXPECT_EQ(labelText("ticket-type-car-open"), u"ຈ່າຍຕອນອອກ · ໃນລານ 1"_s);

    // A flat parking plate, trimmed and in capitals on the ticket, its face and the sale.
    click("ticket-type-moto");
    // Only the outer spaces go: " ab 12 " becomes "AB 12", with the inner one kept.
    typeInto(sheetChild<QLineEdit>("ticket-sell-sheet", "ticket-plate"), u" ab 12 "_s);
    sheetClick("ticket-sell-sheet", "ticket-issue");
    ASSERT_EQ(byType("moto").size(), 1u);
    EXPECT_EQ(byType("moto")[0].plate, u"AB 12"_s);
    EXPECT_EQ(sheetText("ticket-issued", "ticket-face-plate"), u"AB 12"_s);
    EXPECT_EQ((*shop->orders().orderDoc(
                      u"TKT-"_s + byType("moto")[0].batch))["items"][0]["product"]["name"],
            "ປີ້ ລົດຈັກ (AB 12)");
    sheetClick("ticket-issued", "ticket-issued-close");

    // Free entry: no method, no sale.
    click("ticket-type-kid");
    EXPECT_FALSE(sheetChild("ticket-sell-sheet", "ticket-method")->isVisible());
    sheetClick("ticket-sell-sheet", "ticket-issue");
    // A free ticket is still stored and can be scanned like others; only the sale is left out, as
    // there is no money to book.
    ASSERT_EQ(byType("kid").size(), 1u);
    EXPECT_FALSE(shop->orders().orderDoc(u"TKT-"_s + byType("kid")[0].batch));
    sheetClick("ticket-issued", "ticket-issued-close");

    // A dismissed sheet issues nothing.
    click("ticket-type-adult");
    root->findChild<ui::ModalDialog *>(u"ticket-sell-sheet"_s)->done(false);
    settle();
    // 10 entry tickets, one car, one motorbike and one free entry make 13; the dismissed sheet
    // adds none.
    EXPECT_EQ(storedTickets().size(), 13u);
}

// The shop's currency reaches the type cards and the sell sheet.
TEST_F(TicketSellingTest, ABahtShopPricesItsTicketsInBaht)
{
    // Set before the tab opens. Only the currency word changes; the amounts are not converted, so
    // a price of 20000 reads 20,000 in baht as well.
    finance.setCode(core::ShopCurrency::baht);
    const QString baht = core::ccyWord(core::ShopCurrency::baht);
    putTypes({type("adult", "ຜູ້ໃຫຍ່", core::TicketKind::Entry, 20000)});
    openTickets();
    auto *card = find<QWidget>("ticket-type-adult");
    ASSERT_TRUE(card);
    auto *price = card->findChild<QLabel *>(u"ticket-type-price"_s);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->text(), u"20,000 "_s + baht);
    click("ticket-type-adult");
    // One step up from the starting count of 1 gives two tickets, 2 × 20,000 = 40,000.
    sheetClick("ticket-sell-sheet", "ticket-qty-plus");
    EXPECT_EQ(sheetText("ticket-sell-sheet", "ticket-total"), u"ລວມ · 40,000 "_s + baht);
}

TEST_F(TicketSellingTest, EmptyTabOffersTheSetUpToAdminsOnly)
{
    // No types are stored in this test, so the tab shows its empty state both times.
    openTickets(false);
    EXPECT_TRUE(find<QWidget>("ticket-sell-empty"));
    EXPECT_EQ(find<QWidget>("ticket-setup"), nullptr);
    EXPECT_EQ(find<QWidget>("ticket-types"), nullptr);
    // The first screen has to leave before the admin's one opens, or the lookups by name could
    // find widgets of the wrong screen.
    root->navigator()->pop();
    settle();
    openTickets(true);
    EXPECT_TRUE(find<QWidget>("ticket-types")) << "the admin's types action";
    // The depth is compared before and after the click, which shows that the set-up button pushes
    // exactly one page.
    const int depth = root->navigator()->depth();
    click("ticket-setup");
    EXPECT_EQ(root->navigator()->depth(), depth + 1);
}

TEST_F(TicketSellingTest, PrintingStopsAtTheFirstFailureAndSharing)
{
    testsupport::LoopbackPrinter printer;
    // The printer takes the first ticket and then goes away.
    QObject::connect(&printer.server, &QTcpServer::newConnection, &printer.server, [&] { printer.server.close(); });
    // The printer's address and port are read from the settings, so they are stored before
    // anything is printed. The port comes from the loopback server.
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, printer.port());
    printing.listThrows = true;
    printing.dialogThrows = true;
    putTypes({type("adult", "ຜູ້ໃຫຍ່", core::TicketKind::Entry, 20000)});
    openTickets();
    click("ticket-type-adult");
    sheetClick("ticket-sell-sheet", "ticket-qty-3");
    sheetClick("ticket-sell-sheet", "ticket-issue-print");
    // Printing goes on after the click, so the test waits for the error dialog; the assert keeps
    // the next line from dereferencing null.
    ASSERT_TRUE(runUntil([&] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
    // U+200B is the zero-width space. The title carries such invisible break points, which would
    // make the comparison fail.
    EXPECT_EQ(root->findChild<ui::ActionDialog *>()->findChild<QLabel *>(u"actionTitle"_s)->text().remove(QChar(0x200B)),
            u"ພິມປີ້ບໍ່ໄດ້"_s);
    // The first of the three tickets reaches the printer. The second finds no listener and fails,
    // and that ends the run.
    EXPECT_EQ(printer.streams.size(), 1u) << "the third is never sent";
    EXPECT_FALSE(printer.stream().isEmpty());
    EXPECT_EQ(sheetText("ticket-issued", "ticket-issued-title"), u"ອອກປີ້ແລ້ວ 3 ໃບ"_s);
    // The tickets are stored before printing starts, so a dead printer loses none of them, and the
    // issued sheet stays open behind the dialog.
    EXPECT_EQ(storedTickets().size(), 3u);

    // Sharing the ticket shown, once the printer dialog is closed: its picture's file and the text.
    root->findChild<ui::ActionDialog *>()->done(false);
    settle();
    sheetClick("ticket-issued", "ticket-share");
    ASSERT_TRUE(runUntil([&] { return !shareUi.files.isEmpty(); }));
    // The ticket's face shows the code in groups with dashes. The file name uses the bare code,
    // while the shared text uses the grouped form again.
    const QString code = sheetText("ticket-issued", "ticket-face-code").remove(u'-');
    EXPECT_TRUE(shareUi.files[0].endsWith(u"ticket-"_s + code + u".png"_s)) << shareUi.files[0].toStdString();
    EXPECT_EQ(shareUi.texts[0], u"ງານບຸນ · ຜູ້ໃຫຍ່ · "_s + core::prettyTicketCode(code));
}

TEST_F(TicketSellingTest, NarrowPaperPictureCarriesTheQr)
{
    putTypes({type("adult", "ຜູ້ໃຫຍ່", core::TicketKind::Entry, 20000)});
    ui::TicketsScreen *screen = openTickets();
    // This ticket is never stored: ticketPng draws the ticket it is handed.
    core::Ticket t = core::Ticket::issue(type("adult", "ຜູ້ໃຫຍ່", core::TicketKind::Entry, 20000), u"B1"_s, u"Noy"_s,
            clock.nowMs(), {}, random);
    prefs.setString(u"printerSize"_s, u"58mm"_s);
    // The check reads back the encoded picture, so it covers the drawing and the PNG together.
    const QImage narrow = QImage::fromData(screen->ticketPng(t));
    EXPECT_EQ(narrow.width(), 384);
    EXPECT_EQ(tabletest::readQrCodes(narrow), QStringList{u"VXT:s1:"_s + t.code});
    // The paper size is read at each call, so a changed setting counts for the next picture
    // without opening the screen again.
    prefs.setString(u"printerSize"_s, u"80mm"_s);
    EXPECT_EQ(QImage::fromData(screen->ticketPng(t)).width(), 576);
}

TEST_F(TicketSellingTest, SellGridColumnsFollowTheWidth)
{
    std::vector<core::TicketType> types;
    for (const char *id : {"a", "b", "c", "d", "e"})
        types.push_back(type(id, "ປີ້", core::TicketKind::Entry, 1000));
    putTypes(types);
    openTickets();
    for (const auto &[width, columns] : {std::pair{1000, 4}, std::pair{600, 3}, std::pair{400, 2}}) {
        root->resize(width, 768);
        settle();
        // The layout is fetched again for every width, as a pointer from the previous round may no
        // longer be the grid in use.
        auto *grid = qobject_cast<QGridLayout *>(find<QWidget>("ticket-sell-grid")->layout());
        ASSERT_TRUE(grid) << width;
        int row = -1, col = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(find<QWidget>("ticket-type-e")), &row, &col, &rs, &cs);
        // "e" is the fifth card, index 4, and must be there at any width when cards fill row by
        // row: row 1, column 0 of four; row 1, column 1 of three; row 2, column 0 of two.
        EXPECT_EQ(row * columns + col, 4) << width;
        // A QGridLayout never lowers its column count when items leave, so going from wide to
        // narrow also shows that no columns of the wider grid are left over.
        EXPECT_EQ(grid->columnCount(), columns) << width;
        auto *card = find<QWidget>("ticket-type-a");
        // The cards keep nearly square at each width, between 0.88 and 1.08 wide to high. The cast
        // avoids an integer division.
        EXPECT_NEAR(double(card->width()) / card->height(), 0.98, 0.1) << width;
    }
}

} // namespace
