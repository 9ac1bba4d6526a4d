// The tickets page's list tab, day figures, detail sheet and voiding on real widgets over a
// SQLite store, on a manual clock that also drives the shared one-second ticker.

#include "ui/tickets/ticket_sheets.h"
#include "ui/tickets/tickets_screen.h"

#include "core/tables/seat_ticker.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/state_view.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Tickets are written straight into the store and then read through the page, opened on its list
// tab. The clock starts at 10:00 local time, so tickets a few minutes or an hour old still belong
// to today, and one 24 hours old to yesterday.
class TicketListTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        clock.setNowMs(QDateTime(QDate(2025, 6, 18), QTime(10, 0)).toMSecsSinceEpoch());
    }
    void putTypes(bool parking)
    {
        base::Json list = base::Json::array();
        for (const core::TicketType &t : core::ticketPresets(parking ? core::TicketKind::Parking : core::TicketKind::Entry))
            list.push_back(t.toJson());
        shop->documents().saveShopConfig(base::Json{{"ticketTypes", list}});
    }
    // Stores a ticket under its code, making up a code when none is given. Ages are in minutes
    // before the clock's present time, and a negative usedAgoMin leaves the time of use unset.
    core::Ticket put(const char *code, core::TicketKind kind, const char *status, qint64 issuedAgoMin,
                     const char *plate = "", qint64 usedAgoMin = -1, qint64 price = 20000)
    {
        core::Ticket t;
        t.code = QString::fromLatin1(code);
        if (t.code.isEmpty())
            t.code = core::newTicketCode(random);
        t.kind = kind;
        t.typeId = kind == core::TicketKind::Parking ? u"car"_s : u"adult"_s;
        t.typeName = kind == core::TicketKind::Parking ? u"ລົດໃຫຍ່"_s : u"ຜູ້ໃຫຍ່"_s;
        // Only the status "parked" gets a rate. A timed ticket has price 0, whatever was passed,
        // while a parking ticket stored as "valid" is a flat one and keeps its price.
        if (QLatin1String(status) == QLatin1String("parked"))
            t.rate = core::ticketPresets(core::TicketKind::Parking)[1].rate;
        t.price = t.rate ? 0 : price;
        t.plate = QString::fromUtf8(plate);
        t.status = QString::fromLatin1(status);
        t.issuedMs = clock.nowMs() - issuedAgoMin * 60000;
        if (usedAgoMin >= 0)
            t.usedMs = clock.nowMs() - usedAgoMin * 60000;
        t.by = u"Keo"_s;
        shop->documents().setDoc(u"tickets"_s, t.code, t.toJson());
        return t;
    }
    ui::TicketsScreen *open()
    {
        ui::TicketsModel::Setup setup{*shop, prefs, clock, finance, QString(),
                [] { return std::optional<QString>(); }, u"Noy"_s, u"sh1"_s, 3000, &random};
        ui::TicketsOutputs out;
        out.ticker = &ticker;
        screen = new ui::TicketsScreen(std::move(setup), false, std::move(out));
        root->navigator()->push(screen);
        // Index 2 is the list tab; the gate, checked in the last test, is index 1.
        find<QTabWidget>("ticketsTabs")->setCurrentIndex(2);
        settle();
        return screen;
    }
    QStringList rows()
    {
        QStringList out;
        // Labels inside a row, such as ticket-row-live, share the name prefix, so a row is told
        // apart by having a ticket-row-first label of its own. The prefix is 11 characters long,
        // and what follows it is the ticket's code.
        for (QWidget *w : screen->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"ticket-row-"_s) && w->findChild<QLabel *>(u"ticket-row-first"_s))
                out << w->objectName().mid(11);
        return out;
    }
    QString emptyText()
    {
        auto *empty = find<ui::kit::StateView>("ticket-list-empty");
        // The message may carry zero-width spaces. They are removed so that it compares equal to
        // the plain text.
        return empty ? empty->messageLabel()->text().remove(QChar(0x200B)) : u"<none>"_s;
    }
    void search(const QString &text)
    {
        find<QLineEdit>("ticket-search")->setText(text);
        settle();
    }
    // A closed ticket's sheet: print and share, no gate check, no void.
    static void expectPrintAndShareOnly(QWidget *sheet)
    {
        EXPECT_TRUE(sheet->findChild<QPushButton *>(u"ticket-reprint"_s));
        EXPECT_TRUE(sheet->findChild<QPushButton *>(u"ticket-detail-share"_s));
        EXPECT_EQ(sheet->findChild<QPushButton *>(u"ticket-detail-scan"_s), nullptr);
        EXPECT_EQ(sheet->findChild<QPushButton *>(u"ticket-detail-void"_s), nullptr);
    }
    QString label(QWidget *in, const char *name)
    {
        auto *l = in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return l ? l->text() : u"<none>"_s;
    }

    ui::TicketsScreen *screen = nullptr;
};

TEST_F(TicketListTest, EmptyTextsFiltersSearchAndFigures)
{
    putTypes(false);
    open();
    EXPECT_EQ(emptyText(), u"ບໍ່ມີລົດຢູ່ໃນລານ"_s);
    EXPECT_FALSE(find<QWidget>("ticket-stat-inside-cell")->isVisible()) << "no parking type, nothing inside";
    click("ticket-filter-today");
    EXPECT_EQ(emptyText(), u"ບໍ່ພົບປີ້"_s);
    root->navigator()->pop();
    settle();

    const core::Ticket coded = put("123456789D", core::TicketKind::Entry, "valid", 5);
    const core::Ticket plated = put("", core::TicketKind::Parking, "valid", 30, "AB-12 34", -1, 2000);
    put("", core::TicketKind::Entry, "void", 20); // sold and voided today: nowhere
    const core::Ticket late = put("", core::TicketKind::Entry, "used", 24 * 60, "", 3); // sold yesterday, used today
    // Too old for today's list and figures. They are there for the search at the end, each one
    // minute older than the one before.
    for (int i = 0; i < 150; ++i)
        put("", core::TicketKind::Entry, "valid", 3 * 24 * 60 + i, "XY 7");
    open();
    EXPECT_EQ(label(screen, "ticket-stat-sold"), u"2"_s) << "the coded and the plated";
    EXPECT_EQ(label(screen, "ticket-stat-used"), u"1"_s);
    EXPECT_EQ(label(screen, "ticket-stat-inside"), u"1"_s);
    // 20,000 for the coded ticket plus 2,000 for the plated one. The voided sale adds nothing.
    EXPECT_EQ(label(screen, "ticket-stat-money"), u"22,000"_s) << "the late ticket's price is yesterday's";
    EXPECT_TRUE(find<QWidget>("ticket-stat-inside-cell")->isVisible()) << "a flat parking ticket is inside";
    EXPECT_EQ(rows(), QStringList{plated.code});
    EXPECT_EQ(find<QPushButton>("ticket-filter-inside")->text(), u"ຢູ່ໃນລານ 1"_s);
    EXPECT_EQ(find<QPushButton>("ticket-filter-today")->text(), u"ມື້ນີ້ 4"_s);
    click("ticket-filter-today");
    // The list is wider than the figures: besides the two sold it holds the voided ticket and
    // yesterday's, which was used today.
    EXPECT_EQ(rows().size(), 4);

    struct Case
    {
        const char *query;
        QStringList want;
    };
    // Matching ignores hyphens, spaces and letter case, in codes as well as plates: "ab1234" finds
    // the plate "AB-12 34".
    const Case cases[] = {
            {"1234-5678", {coded.code}},
            {"ab1234", {plated.code}},
            {"AB 12-34", {plated.code}},
            {"zzz", {}},
    };
    for (const Case &c : cases) {
        search(QString::fromUtf8(c.query));
        EXPECT_EQ(rows(), c.want) << c.query;
        // The filter chips are hidden while there is search text, because a search isn't bound to
        // the chosen filter.
        EXPECT_FALSE(find<QWidget>("ticket-filter-inside")->isVisible()) << c.query;
    }
    EXPECT_EQ(emptyText(), u"ບໍ່ພົບປີ້"_s);
    search(u"xy7"_s);
    const QStringList found = rows();
    // All 150 old tickets match, but the list stops at 100. The newest are i = 0 to 99, so none
    // may be older than three days and 99 minutes.
    ASSERT_EQ(found.size(), 100);
    for (const QString &code : found)
        EXPECT_GE(core::Ticket::fromJson(*shop->documents().doc(u"tickets"_s, code))->issuedMs,
                clock.nowMs() - (3 * 24 * 60 + 99) * 60000)
                << "only the 100 newest";
    (void)late;
}

TEST_F(TicketListTest, LiveLineTicksInPlaceDetailAndVoid)
{
    putTypes(true);
    const core::Ticket parked = put("", core::TicketKind::Parking, "parked", 65);
    const core::Ticket used = put("", core::TicketKind::Entry, "used", 30, "", 10);
    open();
    ASSERT_EQ(rows(), QStringList{parked.code});
    // A QPointer turns null if the row is destroyed, so checking it after the tick proves that the
    // label was updated in place and the list not rebuilt.
    QPointer<QWidget> row = find<QWidget>(("ticket-row-" + parked.code.toStdString()).c_str());
    ASSERT_TRUE(row);
    // 65 minutes cost 10,000 and, an hour later, 125 minutes cost 15,000, which fits 5,000 for
    // every hour begun: two, then three.
    EXPECT_EQ(label(row, "ticket-row-live"), u"1 ຊມ 05 ນາທີ · 10,000 ກີບ"_s);
    EXPECT_EQ(label(row, "ticket-row-status"), u"ຢູ່ໃນລານ"_s);
    EXPECT_EQ(label(row, "ticket-row-amount"), u"<none>"_s) << "open and timed: the live line instead";
    clock.advance(60 * 60 * 1000);
    settle();
    EXPECT_EQ(label(row, "ticket-row-live"), u"2 ຊມ 05 ນາທີ · 15,000 ກີບ"_s);
    ASSERT_TRUE(row) << "the tick changes the line, not the rows";

    // A used ticket's sheet has print and share only.
    QPointer<ui::TicketDetailSheet> sheet = screen->openTicket(used.code);
    ASSERT_TRUE(sheet);
    settle();
    expectPrintAndShareOnly(sheet);
    EXPECT_EQ(label(sheet, "ticket-detail-by"), u"Keo"_s);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"ticket-face-event"_s), nullptr);
    sheet->done(false);
    settle();

    // Voiding a parked car: "ບໍ່" changes nothing; yes takes it off the list and the count.
    sheet = screen->openTicket(parked.code);
    settle();
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"ticket-detail-scan"_s)->text(), u"ລົດອອກ"_s);
    sheet->findChild<QPushButton *>(u"ticket-detail-void"_s)->click();
    settle();
    auto *dialog = root->findChild<ui::ModalDialog *>(u"ticket-void-dialog"_s);
    ASSERT_TRUE(dialog);
    // Answering no must leave the stored status alone, so the store is read here and not the page.
    dialog->done(false);
    settle();
    EXPECT_EQ(shop->documents().doc(u"tickets"_s, parked.code)->value("status", std::string()),
            "parked");
    // Asks again directly, without going through the sheet's button.
    screen->confirmVoid(parked);
    settle();
    click("ticket-void-confirm");
    settle();
    const base::Json doc = *shop->documents().doc(u"tickets"_s, parked.code);
    EXPECT_EQ(doc.value("status", std::string()), "void");
    // Noy is the name given to the page in open(), while Keo issued the ticket, so the two can't
    // be mixed up. The time matches exactly because the manual clock stands still.
    EXPECT_EQ(doc.value("voidBy", std::string()), "Noy");
    EXPECT_EQ(doc.value("voidMs", qint64(0)), clock.nowMs());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(label(screen, "ticket-stat-inside"), u"0"_s);
    EXPECT_EQ(find<QPushButton>("ticket-filter-inside")->text(), u"ຢູ່ໃນລານ 0"_s);

    // The voided ticket's sheet, like a used one's, has print and share only.
    sheet = screen->openTicket(parked.code);
    ASSERT_TRUE(sheet);
    settle();
    expectPrintAndShareOnly(sheet);
    sheet->done(false);
    settle();
}

TEST_F(TicketListTest, DetailScanRunsTheGate)
{
    putTypes(false);
    const core::Ticket entry = put("", core::TicketKind::Entry, "valid", 5);
    open();
    // The sheet closes itself when the scan starts the gate, and the QPointer shows that it is
    // gone.
    QPointer<ui::TicketDetailSheet> sheet = screen->openTicket(entry.code);
    ASSERT_TRUE(sheet);
    settle();
    auto *scan = sheet->findChild<QPushButton *>(u"ticket-detail-scan"_s);
    EXPECT_EQ(scan->text(), u"ໃຫ້ເຂົ້າ"_s);
    scan->click();
    // The gate works asynchronously. The loop is bounded, so a check that never ends makes the
    // test fail instead of hang.
    for (int i = 0; i < 100 && screen->model().busy(); ++i)
        settle();
    settle();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(find<QTabWidget>("ticketsTabs")->currentIndex(), 1);
    EXPECT_EQ(labelText("ticketResultTitle"), u"ຜ່ານ"_s);
    // The result shown isn't enough: the stored ticket must be marked used as well.
    EXPECT_EQ(shop->documents().doc(u"tickets"_s, entry.code)->value("status", std::string()),
            "used");
}

} // namespace
