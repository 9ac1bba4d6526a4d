// The tenant and closing-day sheets driven through their widgets offscreen.

#include "ui/rent/rent_sheets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "../ui_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the tenant sheet and the closing-day sheet by object name and compares what they give
// back with what was entered. show() opens a sheet on the fixture's root and hooks its finished
// signal; as the sheet closes, the hook fills closedWith and runs a reader that stores the result
// in tenant or closed. show() has to come before type() and click(), which look up widgets of the
// open sheet.
class RentSheetsTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // Local time, since QDateTime is given no zone. A new tenant's default start comes from
        // this day: 07/03/2025 on the button, 2025-03-07 in the result.
        clock.setNowMs(QDateTime(QDate(2025, 3, 7), QTime(9, 30)).toMSecsSinceEpoch());
    }

    // Opens `sheet` and keeps what it gives back as it closes.
    template <typename Sheet, typename Read> void show(Sheet *sheet, Read read)
    {
        // Connected before open(), so the sheet cannot close unrecorded. The reader runs inside
        // the signal, while the sheet still exists, and it runs for a dismissal as well as for a
        // save.
        QObject::connect(sheet, &ui::ModalDialog::finished, [this, sheet, read](bool ok) {
            closedWith = ok;
            read(*sheet);
        });
        ASSERT_TRUE(sheet->open(root.get()));
        testsupport::spin();
    }
    template <typename T = QWidget> T *in(const char *key) const { return find<T>(key); }
    // Selecting the old text first makes the keys replace it. Key events are sent because
    // setText() would not raise textEdited.
    void type(const char *key, const QString &text)
    {
        auto *edit = in<QLineEdit>(key);
        ASSERT_TRUE(edit) << key;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        testsupport::spin();
    }
    void click(const char *key)
    {
        auto *b = in<QAbstractButton>(key);
        ASSERT_TRUE(b) << key;
        b->click();
        testsupport::spin();
        uitest::flushDeletes();
    }
    // A missing label and a hidden one both read as an empty string, so an empty result means that
    // no refusal is on show.
    QString error() const
    {
        auto *l = find<QLabel>("tenant-error");
        return l && l->isVisibleTo(root.get()) ? ui::plainText(l) : QString();
    }

    // Three states: empty while the sheet is open, false once dismissed, true once saved.
    // EXPECT_FALSE(closedWith) therefore checks that the sheet is still open, not that it was
    // dismissed.
    std::optional<bool> closedWith;
    std::optional<core::Tenant> tenant;
    std::optional<core::RentClosed> closed;
};

TEST_F(RentSheetsTest, ANewTenantFromTypedFields)
{
    show(new ui::TenantSheet(std::nullopt, {}, clock, finance.code()),
            [this](const ui::TenantSheet &s) { tenant = s.tenant(); });
    EXPECT_FALSE(in("tenant-active")); // a new tenant is always active
    // Letters are raised as they are typed, but the spaces stay in the field until saving: " b7 "
    // shows as " B7 " and is given back as "B7".
    type("tenant-stall", u" b7 "_s);
    EXPECT_EQ(in<QLineEdit>("tenant-stall")->text(), u" B7 "_s);
    type("tenant-rate", u"15000"_s);
    EXPECT_EQ(in<QLineEdit>("tenant-rate")->text(), u"15,000"_s);
    EXPECT_EQ(in<QPushButton>("tenant-start")->text(), u"07/03/2025"_s);
    click("tenant-save");
    ASSERT_EQ(closedWith, true);
    ASSERT_TRUE(tenant);
    EXPECT_EQ(tenant->stall, u"B7"_s);
    EXPECT_EQ(tenant->rate, 15000);
    EXPECT_EQ(tenant->period, core::RentPeriod::Day);
    EXPECT_EQ(tenant->start, u"2025-03-07"_s);
    EXPECT_TRUE(tenant->active);
    EXPECT_TRUE(tenant->id.startsWith(u"tn"_s));
}

TEST_F(RentSheetsTest, RefusalsShowInTheSheetAndTypingClearsThem)
{
    show(new ui::TenantSheet(std::nullopt, {u"A1"_s}, clock, finance.code()),
            [this](const ui::TenantSheet &s) { tenant = s.tenant(); });
    type("tenant-stall", u"A1"_s);
    type("tenant-rate", u"5"_s);
    click("tenant-save");
    EXPECT_EQ(error(), u"ມີແຜງ \"A1\" ແລ້ວ"_s);
    EXPECT_FALSE(closedWith);
    type("tenant-stall", u"A2"_s);
    EXPECT_EQ(error(), QString());
    type("tenant-rate", u"0"_s);
    click("tenant-save");
    EXPECT_EQ(error(), u"ໃສ່ຄ່າເຊົ່າ"_s);
    type("tenant-rate", u"7"_s);
    EXPECT_EQ(error(), QString());

    // Changing the period rewrites the label of the rate but must leave the typed 7 alone.
    click("tenant-period-month");
    EXPECT_EQ(ui::plainText(in<QLabel>("tenant-rate-label")), u"ຄ່າເຊົ່າ / ເດືອນ"_s);
    EXPECT_EQ(in<QLineEdit>("tenant-rate")->text(), u"7"_s);
    click("tenant-start");
    auto *calendar = in<QCalendarWidget>("rentDateCalendar");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate(2025, 4, 1));
    click("rentDateOk");
    EXPECT_EQ(in<QPushButton>("tenant-start")->text(), u"01/04/2025"_s);
    click("tenant-save");
    ASSERT_TRUE(tenant);
    EXPECT_EQ(tenant->period, core::RentPeriod::Month);
    EXPECT_EQ(tenant->start, u"2025-04-01"_s);
}

TEST_F(RentSheetsTest, AnExistingTenantKeepsItsStallAndMovesOut)
{
    core::Tenant a1;
    a1.id = u"tn1"_s;
    a1.stall = u"A1"_s;
    a1.rate = 300000;
    a1.start = u"2025-01-15"_s;
    // The list holds the stalls of others, here C3. The tenant's own A1 is not in it, so the save
    // is not refused as a duplicate.
    show(new ui::TenantSheet(a1, {u"C3"_s}, clock, finance.code()),
            [this](const ui::TenantSheet &s) { tenant = s.tenant(); });
    EXPECT_EQ(ui::plainText(find<QLabel>("tenant-title")), u"ແກ້ແຜງ A1"_s);
    EXPECT_EQ(in<QLineEdit>("tenant-rate")->text(), u"300,000"_s);
    in<QCheckBox>("tenant-active")->setChecked(false);
    click("tenant-save");
    ASSERT_TRUE(tenant);
    EXPECT_EQ(tenant->id, u"tn1"_s);
    EXPECT_EQ(tenant->stall, u"A1"_s);
    EXPECT_FALSE(tenant->active);
}

TEST_F(RentSheetsTest, ADismissedSheetGivesNothing)
{
    auto *sheet = new ui::TenantSheet(std::nullopt, {}, clock, finance.code());
    show(sheet, [this](const ui::TenantSheet &s) { tenant = s.tenant(); });
    type("tenant-stall", u"B1"_s);
    // The reader still runs on this close, so the empty tenant comes from the sheet itself: a
    // typed stall is not given out without a save.
    sheet->done(false);
    testsupport::spin();
    EXPECT_EQ(closedWith, false);
    EXPECT_FALSE(tenant);
}

TEST_F(RentSheetsTest, ClosingDaysAreChosenAndGivenBack)
{
    core::RentClosed start;
    start.weekdays = {7};
    start.dates = {u"2025-01-01"_s};
    show(new ui::ClosedDaysSheet(start, clock.nowLocal()), [this](const ui::ClosedDaysSheet &s) { closed = s.closed(); });
    EXPECT_TRUE(in<QPushButton>("rent-wd-7")->isChecked());
    // The button toggles: 7 was set at the start, so this click takes it out and leaves the
    // weekday set empty.
    click("rent-wd-7");
    click("rent-closed-add");
    in<QCalendarWidget>("rentDateCalendar")->setSelectedDate(QDate(2025, 4, 13));
    click("rentDateOk");
    EXPECT_TRUE(in("rent-closed-date-2025-04-13"));
    click("rent-closed-remove-2025-01-01");
    EXPECT_FALSE(in("rent-closed-date-2025-01-01"));
    click("rent-closed-save");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->weekdays, std::set<int>());
    EXPECT_EQ(closed->dates, (std::set<QString>{u"2025-04-13"_s}));
}

TEST_F(RentSheetsTest, NoDatesReadsNone)
{
    core::RentClosed start;
    start.dates = {u"2025-01-01"_s};
    auto *sheet = new ui::ClosedDaysSheet(start, clock.nowLocal());
    show(sheet, [this](const ui::ClosedDaysSheet &s) { closed = s.closed(); });
    EXPECT_FALSE(in("rent-closed-none"));
    click("rent-closed-remove-2025-01-01");
    ASSERT_TRUE(in("rent-closed-none"));
    EXPECT_EQ(ui::plainText(find<QLabel>("rent-closed-none")), u"ບໍ່ມີ"_s);
    // The date was removed in the sheet, but closing without saving gives back no result, not even
    // the changed one.
    sheet->done(false);
    testsupport::spin();
    EXPECT_FALSE(closed);
}

} // namespace
