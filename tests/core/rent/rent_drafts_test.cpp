// The tenant sheet's save rules and the closing-day sheet's edits, apart from their widgets.

#include "core/rent/rent_drafts.h"

#include <gtest/gtest.h>

namespace {

using core::ClosedDraft;
using core::RentPeriod;
using core::Tenant;
using core::TenantDraft;

// Covers the two editing drafts behind the rent sheets. A tenant draft is made from an existing
// tenant or from nothing, its text fields are changed as typing would, and save either returns a
// tenant or leaves a message in error. The closing-day draft works on its own copy and hands back
// the edited set through result. This fixed moment supplies the start date and id expected of a
// new tenant.
const QDateTime kDraftsNow(QDate(2025, 3, 7), QTime(9, 30));

TEST(TenantDraftSave, NewTenantFromTypedFields)
{
    TenantDraft d = TenantDraft::of(std::nullopt, kDraftsNow, {});
    EXPECT_EQ(d.title(), "ເພີ່ມແຜງ / ຜູ້ເຊົ່າ");
    d.stall = QStringLiteral(" B7 ");
    d.name = QStringLiteral(" ນາງ ແກ້ວ ");
    // The rate is text as shown in the field, so the thousands comma has to be accepted when it is
    // read.
    d.rateText = QStringLiteral("15,000");
    d.active = false; // a new tenant is always active
    const auto t = d.save(kDraftsNow.toMSecsSinceEpoch());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->stall, "B7");
    EXPECT_EQ(t->name, "ນາງ ແກ້ວ");
    EXPECT_EQ(t->rate, 15000);
    EXPECT_EQ(t->period, RentPeriod::Day);
    EXPECT_EQ(t->start, "2025-03-07");
    EXPECT_TRUE(t->active);
    // A new id is tn followed by the milliseconds given to save, in base 36.
    EXPECT_EQ(t->id, "tn" + QString::number(kDraftsNow.toMSecsSinceEpoch(), 36));
}

TEST(TenantDraftSave, RefusalsInOrderAndTheOwnStall)
{
    TenantDraft d = TenantDraft::of(std::nullopt, kDraftsNow, {"A1", "C3"});
    struct Case
    {
        const char *stall;
        const char *rate;
        const char *error;
    };
    // The stall is checked before the rate: the first two rows have a zero rate too, but report
    // the stall. Taken stalls compare by exact case, so a1 passes beside A1 and the rate error
    // shows. Zero, letters and an empty rate give the same message.
    for (const Case &c : {Case{"  ", "0", "ໃສ່ເລກແຜງ/ຫ້ອງ"}, Case{"A1", "0", "ມີແຜງ \"A1\" ແລ້ວ"},
                          Case{"a1", "0", "ໃສ່ຄ່າເຊົ່າ"}, Case{"a1", "abc", "ໃສ່ຄ່າເຊົ່າ"}, Case{"a1", "", "ໃສ່ຄ່າເຊົ່າ"}}) {
        d.stall = QString::fromUtf8(c.stall);
        d.rateText = QString::fromUtf8(c.rate);
        EXPECT_FALSE(d.save(1));
        EXPECT_EQ(d.error, QString::fromUtf8(c.error)) << c.stall << " " << c.rate;
    }

    Tenant a1;
    a1.id = QStringLiteral("tn1");
    a1.stall = QStringLiteral("A1");
    a1.rate = 300000;
    a1.period = RentPeriod::Month;
    a1.start = QStringLiteral("2025-01-15");
    TenantDraft edit = TenantDraft::of(a1, kDraftsNow, {"C3"}); // the screen leaves its own stall out
    EXPECT_EQ(edit.title(), "ແກ້ແຜງ A1");
    EXPECT_EQ(edit.rateText, "300,000");
    EXPECT_EQ(edit.rateLabel(), "ຄ່າເຊົ່າ / ເດືອນ");
    edit.period = RentPeriod::Day;
    EXPECT_EQ(edit.rateLabel(), "ຄ່າເຊົ່າ / ມື້");
    edit.active = false;
    // The time given to save has no effect on an existing tenant: id and start date stay as they
    // were.
    const auto saved = edit.save(99);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "tn1");
    EXPECT_EQ(saved->stall, "A1");
    EXPECT_FALSE(saved->active);
    EXPECT_EQ(saved->start, "2025-01-15");
}

TEST(ClosedDraftEdit, WeekdaysAndDates)
{
    core::RentClosed closed;
    closed.weekdays = {6, 7};
    ClosedDraft d = ClosedDraft::of(closed);
    // 7 was set, so it goes; 1 was not, so it comes in; 9 is no weekday and changes nothing. {6,
    // 7} becomes {1, 6}.
    d.toggleWeekday(7);
    d.toggleWeekday(1);
    d.toggleWeekday(9);
    d.addDate(QDate(2025, 4, 13));
    d.addDate(QDate(2025, 4, 13));
    d.addDate(QDate(2025, 1, 1));
    EXPECT_EQ(d.result().weekdays, (std::set<int>{1, 6}));
    EXPECT_EQ(d.result().dates, (std::set<QString>{"2025-01-01", "2025-04-13"}));
    d.removeDate(QStringLiteral("2025-01-01"));
    EXPECT_EQ(d.result().dates, (std::set<QString>{"2025-04-13"}));
    EXPECT_EQ(closed.weekdays, (std::set<int>{6, 7})); // the sheet's argument is untouched
    EXPECT_EQ(ClosedDraft::weekdayLabel(7), "ອາທິດ");
}

} // namespace
