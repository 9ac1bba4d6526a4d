/*
 * Runs crop purchases against an opening capital and checks the sums that come out. Capital is
 * split over four buckets, cash or transfer in kip or baht, and an entry's method and currency
 * pick the one it draws on. cropFigures folds capital and entries into paid, remaining and weight
 * per crop. The later tests take the same values through JSON: a session read from a damaged
 * document, a closed session whose figures come from its stored summary, and one entry written and
 * read back.
 */
#include "core/agri/crop_session.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using core::CropBucket;
using core::CropBuckets;
using core::CropEntry;

// The four amounts share one type, so a swapped pair still compiles; the order is cash kip, cash
// baht, transfer kip, transfer baht.
CropBuckets cropCapital(qint64 cashKip, qint64 cashBaht, qint64 transferKip, qint64 transferBaht)
{
    CropBuckets c;
    c.set(CropBucket::CashKip, cashKip);
    c.set(CropBucket::CashBaht, cashBaht);
    c.set(CropBucket::TransferKip, transferKip);
    c.set(CropBucket::TransferBaht, transferBaht);
    return c;
}

TEST(CropSession, EachEntryDrawsOnlyOnItsBucket)
{
    struct Case
    {
        const char *method;
        const char *ccy;
        CropBucket bucket;
    } const cases[] = {
        {"cash", "LAK", CropBucket::CashKip},
        {"cash", "THB", CropBucket::CashBaht},
        {"transfer", "LAK", CropBucket::TransferKip},
        {"transfer", "THB", CropBucket::TransferBaht},
        // Any other method counts as cash, any other currency as kip.
        {"card", "THB", CropBucket::CashBaht},
        {"transfer", "USD", CropBucket::TransferKip},
        {"", "", CropBucket::CashKip},
        {"Transfer", "thb", CropBucket::CashKip},
    };
    // Four different, non-zero amounts, so a deduction from the wrong bucket shows up in what
    // remains.
    const CropBuckets capital = cropCapital(1000000, 5000, 2000000, 3000);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + "/" + c.ccy);
        const CropEntry e = CropEntry::purchase(QStringLiteral("ກາເຟ"), 10, core::UnitCost(25),
                QString::fromUtf8(c.method), QString::fromUtf8(c.ccy), 1);
        const core::CropFigures f = core::cropFigures(capital, {e});
        for (CropBucket b : core::kCropBuckets) {
            // 10 kg at 25 is 250, due from the expected bucket; the other three must stay at zero
            // paid and full capital.
            const qint64 paid = b == c.bucket ? 250 : 0;
            EXPECT_EQ(f.paid.at(b).units(), paid) << core::cropBucketKey(b);
            EXPECT_EQ(f.remaining.at(b).units(), capital.at(b).units() - paid);
            EXPECT_EQ(f.remaining.at(b).currency(), core::cropBucketCurrency(b));
        }
    }
}

TEST(CropSession, WeightsAddUpPerNameInFirstSeenOrderAndBahtLinesShowOnceUsed)
{
    // Neither baht bucket holds capital, so the transfer baht line further down can show only
    // through the payment made from it.
    const CropBuckets capital = cropCapital(500000, 0, 100000, 0);
    const std::vector<CropEntry> entries = {
            CropEntry::purchase(
                    QStringLiteral("ສາລີ"), 100.5, core::UnitCost(2000), "cash", "LAK", 1),
            CropEntry::purchase(
                    QStringLiteral("ກາເຟ"), 20, core::UnitCost(30), "transfer", "THB", 2),
            CropEntry::purchase(QStringLiteral("ສາລີ"), 50, core::UnitCost(2000), "cash", "LAK", 3),
            // Typed with a trailing blank: a crop of its own.
            CropEntry::purchase(QStringLiteral("ສາລີ "), 1, core::UnitCost(1000), "cash", "LAK", 4),
    };
    const core::CropFigures f = core::cropFigures(capital, entries);
    ASSERT_EQ(f.weightBy.size(), 3u);
    EXPECT_EQ(f.weightBy[0].first, QStringLiteral("ສາລີ"));
    EXPECT_DOUBLE_EQ(f.weightBy[0].second, 150.5);
    EXPECT_EQ(f.weightBy[1].first, QStringLiteral("ກາເຟ"));
    EXPECT_EQ(f.weightBy[2].first, QStringLiteral("ສາລີ "));
    EXPECT_DOUBLE_EQ(f.totalWeightKg, 171.5);
    // 100.5 kg × 2,000, 50 kg × 2,000 and 1 kg × 1,000: the name with the trailing blank is
    // weighed apart but draws on the same cash.
    EXPECT_EQ(f.paid.at(CropBucket::CashKip).units(), 201000 + 100000 + 1000);
    // More paid than held: below zero, not clamped.
    EXPECT_EQ(f.remaining.at(CropBucket::CashKip).units(), 500000 - 302000);
    // 20 kg × 30 baht = 600, taken from a bucket that held nothing.
    EXPECT_EQ(f.remaining.at(CropBucket::TransferBaht).units(), -600);
    EXPECT_TRUE(f.remaining.at(CropBucket::TransferBaht).isNegative());
    // Kip lines always; a baht line once its capital or what was paid from it is not zero.
    EXPECT_TRUE(f.showsLine(CropBucket::CashKip));
    EXPECT_TRUE(f.showsLine(CropBucket::TransferKip));
    EXPECT_FALSE(f.showsLine(CropBucket::CashBaht));
    EXPECT_TRUE(f.showsLine(CropBucket::TransferBaht));
    EXPECT_FALSE(core::cropFigures(capital, {}).showsLine(CropBucket::TransferBaht));
    EXPECT_TRUE(core::cropFigures(cropCapital(0, 1, 0, 0), {}).showsLine(CropBucket::CashBaht));

    const Json summary = f.summaryJson();
    // Comparing the dumped text pins the key order as well, here the order in which the crops were
    // first bought.
    EXPECT_EQ(base::dumpJson(summary["weightBy"]),
            QByteArray(R"({"ສາລີ":150.5,"ກາເຟ":20.0,"ສາລີ ":1.0})"));
    EXPECT_EQ(base::dumpJson(summary["remaining"]),
            QByteArray(R"({"cashKip":198000.0,"cashBaht":0.0,"transferKip":100000.0,"transferBaht":-600.0})"));
}

TEST(CropSession, StoredDocumentsReadWithMissingAndWrongFieldsAsZero)
{
    // One document mixes the bad shapes: a fraction, a number as text, a null and an absent bucket
    // in the capital, then an entry with a numeric name and an element that is no map.
    const Json doc = Json::parse(R"({
        "status": "open", "openTimeMs": 1700000000000, "openedBy": "Noy",
        "capital": {"cashKip": 1250.5, "transferKip": "900", "cashBaht": null},
        "entries": [
            {"name": "ເຂົ້າ", "weight": 3, "pricePerKg": 1000.25, "amount": 3000.75,
             "method": "cash", "ccy": "LAK", "ms": 5},
            {"name": 7, "weight": null},
            "not a map"
        ]})");
    const core::CropSession s = core::CropSession::fromJson(QStringLiteral("x"), doc);
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.capital.at(CropBucket::CashKip).units(), 1251); // whole kip, half away
    EXPECT_EQ(s.capital.at(CropBucket::TransferKip).units(), 0);
    // A malformed element keeps its place as an entry of zeros and empty text, so the count stays
    // three.
    ASSERT_EQ(s.entries.size(), 3u);
    EXPECT_EQ(s.entries[0].amount.units(), 3001);
    EXPECT_EQ(s.entries[0].ms, 5);
    EXPECT_TRUE(s.entries[1].name.isEmpty());
    EXPECT_EQ(s.entries[2].weightKg, 0);
    EXPECT_EQ(s.closeTimeMs, 0);

    // A session closed without entries: empty weights, nothing paid, everything left.
    const core::CropFigures none = core::cropFigures(s.capital, {});
    // The closed session is built from JSON so that its figures come back out of the stored
    // summary, with no entries to add up again.
    core::CropSession closed = core::CropSession::fromJson(QStringLiteral("y"),
            Json{{"status", "closed"}, {"capital", s.capital.toJson()},
                    {"summary", none.summaryJson()}});
    const core::CropFigures stored = core::storedCropSummary(closed);
    EXPECT_TRUE(stored.weightBy.empty());
    EXPECT_EQ(stored.paid, CropBuckets());
    EXPECT_EQ(stored.remaining, s.capital);
    // A session without a summary yields zero figures instead of failing.
    EXPECT_EQ(core::storedCropSummary(core::CropSession()).remaining, CropBuckets());
}

TEST(CropSession, EntryRoundTripsInItsFieldOrder)
{
    const CropEntry e = CropEntry::purchase(
            QStringLiteral("ຖົ່ວດິນ"), 2.5, core::UnitCost(3333), "transfer", "THB", 42);
    EXPECT_EQ(e.amount, base::Money::ofUnits(8333, QStringLiteral("THB"))); // 8332.5 rounds up
    EXPECT_EQ(base::dumpJson(e.toJson()),
            QByteArray(R"({"name":"ຖົ່ວດິນ","weight":2.5,"pricePerKg":3333.0,"amount":8333.0,"method":"transfer","ccy":"THB","ms":42})"));
    const CropEntry back = CropEntry::fromJson(e.toJson());
    EXPECT_EQ(back.toJson(), e.toJson());
}

} // namespace
