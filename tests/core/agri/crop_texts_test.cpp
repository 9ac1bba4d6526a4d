// The crop-buying screens' texts: numbers, typed numbers, bucket lines, entries, the add
// dialog's rule and preview, the close dialog's lines (baht as "ບາດ") and the history card.

#include "core/agri/crop_texts.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using core::CropBucket;

TEST(CropTexts, NumbersAndTypedNumbers)
{
    EXPECT_EQ(core::cropNumber(0), QStringLiteral("0"));
    EXPECT_EQ(core::cropNumber(1234.5), QStringLiteral("1,234.5"));
    EXPECT_EQ(core::cropNumber(-2000), QStringLiteral("-2,000"));
    // 0.125 is exact in binary, so this is a true tie, and it rounds away from zero to two
    // decimals.
    EXPECT_EQ(core::cropNumber(0.125), QStringLiteral("0.13"));
    // Grouping commas are dropped on reading. Unreadable or empty text becomes 0, a value the add
    // rule below refuses for weight and price alike.
    EXPECT_DOUBLE_EQ(core::cropInput(QStringLiteral("1,250.5")), 1250.5);
    EXPECT_DOUBLE_EQ(core::cropInput(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(core::cropInput(QString()), 0);
    for (const auto &[w, p, ok] : {std::tuple{0.0, 5.0, false}, std::tuple{2.0, 0.0, false}, std::tuple{0.5, 1.0, true}})
        EXPECT_EQ(core::cropCanAdd(w, core::UnitCost(p)), ok) << w << " " << p;
    // 1.5 × 3 stays 4.5 here, whereas a recorded purchase holds its amount in whole units.
    EXPECT_EQ(core::cropPreview(1.5, core::UnitCost(3), "THB"),
            QStringLiteral("ຈຳນວນເງິນ = 4.5 ບາດ")); // unrounded
    // The custom choice takes the typed name, trimmed, and gives no name when that is blank. A
    // listed crop ignores the typed text.
    EXPECT_EQ(*core::cropEntryName(core::kCropCustom, QStringLiteral("  ງາ ")), QStringLiteral("ງາ"));
    EXPECT_FALSE(core::cropEntryName(core::kCropCustom, QStringLiteral("  ")));
    EXPECT_EQ(*core::cropEntryName(QStringLiteral("ສາລີ"), QStringLiteral("ignored")), QStringLiteral("ສາລີ"));
}

TEST(CropTexts, LinesOfEntriesCloseAndHistory)
{
    const core::CropEntry baht = core::CropEntry::purchase(
            QStringLiteral("ກາເຟ"), 5, core::UnitCost(40), "transfer", "THB", 1);
    EXPECT_EQ(core::cropEntrySubtitle(baht), QStringLiteral("5 kg × 40 · 🏦 ໂອນ"));
    EXPECT_EQ(core::cropEntryAmount(baht), QStringLiteral("200 ບາດ"));
    core::CropBuckets capital;
    capital.set(CropBucket::CashKip, 1000000);
    // Cash: 100 × 2,500 + 20 × 2,500 = 300,000 of the 1,000,000, leaving 700,000. The baht entry
    // takes 200 from an empty bucket, leaving -200.
    const core::CropFigures figures = core::cropFigures(capital,
            {core::CropEntry::purchase(
                     QStringLiteral("ສາລີ"), 100, core::UnitCost(2500), "cash", "LAK", 2),
                    baht,
                    core::CropEntry::purchase(
                            QStringLiteral("ສາລີ"), 20, core::UnitCost(2500), "cash", "LAK", 3)});
    EXPECT_EQ(core::cropWeightLines(figures), (QStringList{QStringLiteral("• ສາລີ: 120 kg"), QStringLiteral("• ກາເຟ: 5 kg")}));
    EXPECT_EQ(core::cropTwoLines(figures.paid), QStringLiteral("ສົດ: 300,000 ₭\nໂອນ: 0 ₭ · 200 ບາດ"));
    EXPECT_EQ(core::cropRemainingText(figures, CropBucket::TransferBaht), QStringLiteral("-200 ບາດ"));
    // The history card leaves baht out, even though the transfer baht bucket stands at -200.
    EXPECT_EQ(core::cropHistoryRemaining(figures), QStringLiteral("💰 ເຫຼືອ: ສົດ 700,000 ₭ · ໂອນ 0 ₭"));
    core::CropSession none;
    // A close time of zero counts as not closed and prints a dash.
    EXPECT_EQ(core::cropClosedAt(none), QStringLiteral("-"));
    // Built from local time, so the expected text holds in whichever time zone the test runs.
    none.closeTimeMs = QDateTime(QDate(2026, 3, 4), QTime(9, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(core::cropClosedAt(none), QStringLiteral("04/03/26 09:05"));
}

} // namespace
