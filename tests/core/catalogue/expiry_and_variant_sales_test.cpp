// Colour words, the grouping of products by expiry and the tally of sales by variant.

#include "base/clock.h"
#include "support/money_values.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "core/catalogue/variants/color_names.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/reports/variant_sales.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

using namespace core;
using namespace Qt::StringLiterals;

namespace {

// Stock is filled in even when tracking is off, which lets a test tell a hidden stock from a
// missing one.
Product dated(const QString &id, const QString &expiry, bool track = false, qint64 stock = 0)
{
    Product p(id, u"P "_s + id, testmoney::kip(1000), u"Food"_s, QString());
    return p.copyWith({.trackStock = track, .stock = stock, .expiryDate = expiry});
}

Product withVariants(const QString &id, const QString &name, QList<ProductVariant> variants)
{
    Product p(id, name, testmoney::kip(1000), u"Clothes"_s, QString());
    return p.copyWith({.variants = std::move(variants)});
}

// The total is for the whole line, not per piece: 2 pieces at 300000 bring in 300000.
CartItem line(const Product &p, const QString &label, qint64 qty, double total)
{
    CartItem item(
            p, QString(), QString(), {}, qty, base::Money::fromDouble(total, ShopCurrency::kip));
    item.variantLabel = label;
    return item;
}

Order order(const QString &status, QList<CartItem> items)
{
    // The order's own amounts are all zero, so revenue found by the tally can come only from the
    // lines.
    Order o(u"o1"_s, u"c"_s, DateTime::fromMs(1735689600000), std::move(items), u"Cash"_s,
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip),
            base::Money::fromDouble(0, ShopCurrency::kip), 1);
    o.status = status;
    return o;
}

} // namespace

TEST(ColorFromName, MatchesTrimmedLowerCaseWordsExactly)
{
    // An empty colour means the word is unknown. "light blue" stays unknown although it contains a
    // known word, because the whole text must match.
    const struct
    {
        const char *word;
        std::optional<QRgb> colour;
    } cases[] = {{" Black ", 0xFF222222}, {"BLUE", 0xFF1E88E5}, {"ຟ້າ", 0xFF42A5F5},
            {"ນ້ຳເງິນ", 0xFF1E88E5}, {"ຄຣີມ", 0xFFFFE0B2}, {"Grey", 0xFF9E9E9E},
            {"navy", std::nullopt}, {"gold", std::nullopt}, {"", std::nullopt},
            {"light blue", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(colorFromName(QString::fromUtf8(c.word)), c.colour);
    }
}

TEST(ExpiryGroups, SplitsByDayCountOnTheGivenClock)
{
    base::ManualClock clock; // 2025-01-01, 07:00 in Vientiane
    // The products are passed out of date order. An empty date and the unreadable "soon" end up in
    // none of the three groups.
    const ExpiryGroups g = groupByExpiry({dated(u"far"_s, u"2025-02-01"_s),
                                                 dated(u"edge"_s, u"2025-01-31"_s),
                                                 dated(u"today"_s, u"2025-01-01"_s),
                                                 dated(u"none"_s, QString()),
                                                 dated(u"junk"_s, u"soon"_s),
                                                 dated(u"past"_s, u"2024-12-31"_s)},
            clock);
    ASSERT_EQ(g.expired.size(), 1);
    // Yesterday is the first expired day; its count is negative, and the text prints it without
    // the sign.
    EXPECT_EQ(g.expired[0].product.id, u"past"_s);
    EXPECT_EQ(expiryDaysText(g.expired[0].days), u"ເກີນ 1 ວັນ"_s);
    // Expiring today still counts as soon. It also comes first although it was passed after the
    // product due in 30 days.
    ASSERT_EQ(g.soon.size(), 2);
    EXPECT_EQ(g.soon[0].product.id, u"today"_s);
    EXPECT_EQ(expiryDaysText(g.soon[0].days), u"ອີກ 0 ວັນ"_s);
    EXPECT_EQ(g.soon[1].days, 30);
    ASSERT_EQ(g.normal.size(), 1);
    // 30 days from January 1 is January 31, the last day in the soon group; February 1 makes 31
    // and is normal.
    EXPECT_EQ(g.normal[0].days, 31);
    EXPECT_EQ(expiryHeaderText(ExpiryGroup::Soon, 2), u"🟠 ໃກ້ໝົດ ≤30 ວັນ (2)"_s);
}

TEST(ExpiryGroups, ShowsStockOnlyWhenTracked)
{
    EXPECT_EQ(expirySubtitle(dated(u"a"_s, u"2025-03-01"_s, true, 7)),
            u"ໝົດອາຍຸ: 2025-03-01 · ສະຕັອກ 7"_s);
    // The same stock of 7 is given, but without tracking it is left out of the text.
    EXPECT_EQ(expirySubtitle(dated(u"a"_s, u"2025-03-01"_s, false, 7)), u"ໝົດອາຍຸ: 2025-03-01"_s);
}

// The products of a shop as the facade the test backs holds them.
class FacadeProductWatch final : public ProductWatchSource
{
public:
    // Keeps a reference, so the firestore must outlive this object.
    explicit FacadeProductWatch(FirebaseFirestore &firestore)
        : _firestore(firestore)
    { }
    std::shared_ptr<QueryWatch> watchProducts(const QString &shopId) override
    {
        // The path must be the one the test writes to, or the model would watch an empty
        // collection.
        return _firestore.collection(u"shops/"_s + shopId + u"/products"_s).snapshots();
    }

private:
    FirebaseFirestore &_firestore;
};

TEST(ExpiryOverviewModel, FollowsTheLiveCatalogueAndSkipsUnreadableDocuments)
{
    base::ManualClock clock;
    FirebaseFirestore firestore(std::make_shared<MemoryFsBackend>(clock));
    const auto products = firestore.collection(u"shops/s1/products"_s);
    testsupport::run(products.doc(u"a"_s).set(dated(u"a"_s, u"2025-03-01"_s).toJson()));
    // The numeric name makes this document unreadable as a product. Its date is the clock's today,
    // so if it were kept it would show up in the soon group, which is checked to be empty.
    testsupport::run(products.doc(u"bad"_s).set(base::Json{{"name", 5}, {"expiryDate", "2025-01-01"}}));

    FacadeProductWatch watch(firestore);
    ExpiryOverviewModel model(u"s1"_s, watch, clock, testmoney::lak);
    // The first snapshot arrives through the event loop, so right after construction the model is
    // still loading.
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !model.isLoading(); }));
    ASSERT_EQ(model.groups().normal.size(), 1);
    EXPECT_TRUE(model.groups().soon.isEmpty());

    // A change in the store must move the product between groups without a reload: December 25
    // lies 7 days before the clock's January 1.
    testsupport::run(products.doc(u"a"_s).update(base::Json{{"expiryDate", "2024-12-25"}}));
    ASSERT_TRUE(testsupport::spinUntil([&] { return model.groups().expired.size() == 1; }));
    EXPECT_TRUE(model.groups().normal.isEmpty());
    EXPECT_EQ(model.groups().expired[0].days, -7);
}

TEST(SalesPeriod, RunsFromLocalMidnightToTheLastMillisecondOfTheEndDay)
{
    // Made from local time, because the period's bounds are local midnights.
    base::ManualClock clock(QDateTime(QDate(2026, 3, 17), QTime(15, 30)).toMSecsSinceEpoch());
    const SalesPeriod p = SalesPeriod::monthToDate(clock);
    EXPECT_EQ(p.start, QDate(2026, 3, 1));
    EXPECT_EQ(p.end, QDate(2026, 3, 17));
    EXPECT_EQ(p.startMs(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
    // The end day is included whole: one millisecond more is the next day's midnight.
    EXPECT_EQ(p.endMs() + 1, QDateTime(QDate(2026, 3, 18), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(SalesPeriod::earliestPick(clock), QDate(2024, 1, 1));
}

TEST(VariantSalesTally, AddsSalesToCatalogueRowsByProductAndLabel)
{
    const Product shirt = withVariants(u"p1"_s, u"Shirt"_s,
            {ProductVariant(u"M"_s, u"ດຳ"_s, 4, {}, {}, {}),
                    ProductVariant(u"L"_s, u"red"_s, 2, {}, {}, {}),
                    ProductVariant(u"M"_s, u"ດຳ"_s, 9, {}, {}, {})}); // same key: replaces in place
    VariantSalesTally tally;
    // The second product has no variants and adds no row, so the three rows below all belong to
    // the shirt.
    tally.addCatalogue({shirt, dated(u"plain"_s, {})});
    // The line without a variant label, 5 pieces, is counted nowhere.
    tally.addOrder(order(u"completed"_s,
            {line(shirt, u"L · red"_s, 2, 300000), line(shirt, QString(), 5, 1),
                    line(shirt, u"XL · ຟ້າ"_s, 1, 90000)}));
    // Orders in these states must not count; their 7 pieces would otherwise show on the M row,
    // which is expected to have sold none.
    for (const char *status : {"voided", "pending", "awaiting"})
        tally.addOrder(order(QString::fromLatin1(status), {line(shirt, u"M · ດຳ"_s, 7, 7)}));
    tally.addOrder(order(u"completed"_s, {line(shirt, u"L · red"_s, 1, 150000)}));

    const QList<VarAgg> rows = tally.rows();
    // Rows come sorted by pieces sold, here 3, 1 and 0, not in catalogue order.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].label, u"L · red"_s);
    EXPECT_EQ(rows[0].quantity, 3);
    // 300000 from the first order and 150000 from the last.
    EXPECT_EQ(rows[0].revenue.units(), 450000);
    EXPECT_EQ(rows[0].stock, 2);
    EXPECT_EQ(rows[1].label, u"XL · ຟ້າ"_s); // sold, no catalogue row any more
    // Minus one marks a label without a catalogue row, as opposed to 0 for sold out; the subtitle
    // then leaves out the stock part.
    EXPECT_EQ(rows[1].stock, -1);
    EXPECT_TRUE(rows[1].color.isEmpty());
    EXPECT_EQ(rows[2].label, u"M · ດຳ"_s);
    EXPECT_EQ(rows[2].quantity, 0);
    // The later variant with the same size and colour replaced the stock of 4 instead of adding to
    // it.
    EXPECT_EQ(rows[2].stock, 9);

    EXPECT_EQ(
            variantSalesSubtitle(rows[0], ShopCurrency::kip), u"ຂາຍໄດ້ 3 ອັນ · 450,000 ₭ · ເຫຼືອ 2"_s);
    EXPECT_EQ(variantSalesSubtitle(rows[1], ShopCurrency::kip), u"ຂາຍໄດ້ 1 ອັນ · 90,000 ₭"_s);
    EXPECT_EQ(variantSalesSubtitle(rows[2], ShopCurrency::kip), u"ຍັງບໍ່ຂາຍ · ເຫຼືອ 9"_s);
}

TEST(VariantSalesTally, RanksTheFirstThreeSellersApart)
{
    // Equal sales do not share a rank: the tone depends on the index, so the first three sellers
    // are Top and the fourth, with 1 sold, is merely Sold.
    const qint64 sold[] = {5, 3, 3, 1, 0};
    const RankTone tones[] = {
            RankTone::Top, RankTone::Top, RankTone::Top, RankTone::Sold, RankTone::Unsold};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rankTone(i, VarAgg{{}, {}, {}, sold[i], {}, 0}), tones[i]);
    }
    // A place among the first three is not enough; with nothing sold the row is Unsold.
    EXPECT_EQ(rankTone(1, VarAgg{{}, {}, {}, 0, {}, 0}), RankTone::Unsold);
}
