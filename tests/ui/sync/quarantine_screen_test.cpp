// The owner's list of pulled records kept aside, read from a real store.

#include "base/clock.h"
#include "base/random.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "support/temp_dir_test.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/state_view.h"
#include "ui/sync/quarantine_screen.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The clock and the random source are declared before the database, so they are built first and
// destroyed after it.
class QuarantineScreenTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        db = local_core::LocalDb::open(path(u"store.db"_s), clock, random);
    }

    QString text(QWidget &screen, const char *key, int row = 0)
    {
        const auto rows = screen.findChildren<QWidget *>(u"quarantineRow"_s);
        // QList::value gives null for a row past the end, so a missing row or label reads as
        // "(missing)" and fails the comparison instead of indexing out of range.
        auto *label = rows.value(row) ? rows[row]->findChild<ui::kit::LaoLabel *>(QString::fromLatin1(key)) : nullptr;
        return label ? label->plainText() : u"(missing)"_s;
    }

    base::ManualClock clock{1735689600000}; // 2025-01-01 07:00 in Vientiane
    base::SeededRandom random{7};
    std::unique_ptr<local_core::LocalDb> db;
};

TEST_F(QuarantineScreenTest, ListsTheShopsKeptAsideRecordWithItsReasonAndTime)
{
    db->pulls().quarantineRecord(u"s1"_s, u"orders"_s, u"POS-1735689600000-a1"_s, {{"id", "r1"}, {"items", base::Json::array({1})}},
            u"ລາຍການທີ 1 ບໍ່ແມ່ນລາຍການສິນຄ້າ"_s);
    // Same store, other shop: without the filter on shop id the row count below would be 2 instead
    // of 1.
    db->pulls().quarantineRecord(u"s2"_s, u"docs"_s, u"config/main"_s, base::Json::object(), u"another shop's"_s);

    ui::QuarantineScreen screen(*db, u"s1"_s);
    EXPECT_EQ(screen.findChildren<QWidget *>(u"quarantineRow"_s).size(), 1) << "only the user's shop";
    EXPECT_EQ(screen.findChild<ui::kit::StateView *>(u"quarantineEmpty"_s), nullptr);
    EXPECT_EQ(text(screen, "quarantineRecord"), u"ບິນຂາຍ · POS-1735689600000-a1"_s);
    EXPECT_EQ(text(screen, "quarantineReason"), u"ລາຍການທີ 1 ບໍ່ແມ່ນລາຍການສິນຄ້າ"_s);
    // The manual clock stands at midnight UTC, so 07:00 proves the time is shown seven hours ahead
    // and not as UTC.
    EXPECT_EQ(text(screen, "quarantineWhen"), u"ແຍກໄວ້ເມື່ອ 01/01/2025 07:00"_s);
}

TEST_F(QuarantineScreenTest, AShopWithNothingKeptAsideSeesTheEmptyState)
{
    // The store is not empty here. Its one record belongs to s2, so the empty state has to come
    // from the shop filter.
    db->pulls().quarantineRecord(u"s2"_s, u"orders"_s, u"o1"_s, base::Json::object(), u"another shop's"_s);
    ui::QuarantineScreen screen(*db, u"s1"_s);
    EXPECT_NE(screen.findChild<ui::kit::StateView *>(u"quarantineEmpty"_s), nullptr);
    EXPECT_TRUE(screen.findChildren<QWidget *>(u"quarantineRow"_s).isEmpty());
    // The list must not exist at all, rather than be there without rows.
    EXPECT_EQ(screen.findChild<QWidget *>(u"quarantineList"_s), nullptr);
}

} // namespace
