// The expiry overview and sales by variant on real widgets, over the document facade on a
// SQLite store.

#include "base/error.h"
#include "support/money_values.h"
#include "base/random.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/reports/variant_sales.h"
#include "core/sale/order.h"
#include "data/catalogue/shop_product_watch.h"
#include "data/catalogue/variant_sales_reader.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "ui/catalogue/expiry_screen.h"
#include "ui/catalogue/variant_sales_screen.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// The store's backend, with reads that can be made to fail.
class FlakyBackend : public data::RepoFsBackend
{
public:
    using data::RepoFsBackend::RepoFsBackend;
    // The one call that can be made to fail; the rest of the backend works as usual, so the tests
    // can still save their products and orders. The flag is read on each call and can be switched
    // while a screen is open.
    std::vector<core::FsDoc> list(const QStringList &collectionPath,
            const std::vector<core::FsFilter> &filters,
            const std::optional<core::FsPlan> &plan) override
    {
        if (failing)
            throw base::Error(u"ອ່ານຂໍ້ມູນບໍ່ໄດ້"_s, u"test read failure"_s);
        return data::RepoFsBackend::list(collectionPath, filters, plan);
    }
    bool failing = false;
};

// Milliseconds for a local wall-clock time, because the report's days begin and end at local
// midnight.
qint64 localMs(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// Both reports read through the document facade over a SQLite store in a temporary folder. The
// fixture keeps its own pointer to the backend, so a test can make reads fail after the facade has
// been given it.
class CatalogueReports : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        repo = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(u"vexlo_pos.db"_s)));
        repo->forShop(u"s1"_s);
        backend = std::make_shared<FlakyBackend>(*repo, finance);
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        // Screens first, then both references to the backend, the facade's and the fixture's, and
        // only then the repository that the backend was built on.
        RootTest::TearDown();
        firestore.useBackend(nullptr);
        backend.reset();
        repo.reset();
    }

    core::CollectionReference products()
    {
        return firestore.collection(u"shops/s1/products"_s);
    }
    // Written through the facade and waited for, so the product is in the store before a screen
    // opens.
    void saveProduct(const core::Product &p)
    {
        testsupport::run(products().doc(p.id).set(p.toJson()));
    }
    // The stock is 4 in each case; track decides whether a tile may mention it. A null expiry
    // gives a product without a date.
    core::Product dated(const QString &id, const QString &expiry, bool track = false)
    {
        core::Product p(id, u"P-"_s + id, testmoney::kip(1000), u"Food"_s, QString());
        return p.copyWith({.trackStock = track, .stock = 4, .expiryDate = expiry});
    }
    // Each line costs 1,000 per piece, so expected amounts follow from the quantities. The order's
    // own totals are fixed at 1, 0 and 1 and do not match its lines: a report that added up orders
    // instead of lines would give other figures.
    void saveOrder(const QString &id, qint64 ms, const QString &status,
            QList<std::tuple<core::Product, QString, qint64>> lines)
    {
        QList<core::CartItem> items;
        for (const auto &[p, label, qty] : lines) {
            core::CartItem item(p, QString(), QString(), {}, qty,
                    base::Money::fromDouble(1000.0 * qty, finance.code()));
            // Lines are tied to a variant by this text, size and colour joined with " · ". An
            // empty label makes a sale without a variant.
            item.variantLabel = label;
            items << item;
        }
        core::Order o(id, u"cashier"_s, core::DateTime::fromMs(ms), items, u"Cash"_s,
                base::Money::fromDouble(1, finance.code()),
                base::Money::fromDouble(0, finance.code()),
                base::Money::fromDouble(1, finance.code()), 1);
        o.status = status;
        testsupport::run(firestore
                                 .collection(u"shops/s1/orders"_s)
                                 .doc(id)
                                 .set(o.toJson()));
    }

    // Pushes the screen and hands it back with its own type. One spin does not mean it has loaded;
    // the tests wait on its model for that.
    template <typename T> T *open(T *screen)
    {
        ui::Navigator::of(root.get())->push(screen);
        testsupport::spin();
        return screen;
    }
    // A missing parent or label gives a marker naming it, so a comparison fails with a readable
    // message instead of a crash.
    static QString text(QWidget *in, const QString &name)
    {
        auto *label = in ? in->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : u"<missing %1>"_s.arg(name);
    }
    // isVisible() also needs every parent to be visible, so a widget inside a hidden section
    // counts as not shown.
    static bool shown(QWidget *in, const QString &name)
    {
        auto *w = in->findChild<QWidget *>(name);
        return w && w->isVisible();
    }

    QTemporaryDir dir;
    base::SeededRandom random{5};
    std::unique_ptr<data::PosRepository> repo;
    std::shared_ptr<FlakyBackend> backend;
    // The shop's products and sales through the document store the test backs.
    data::ShopProductWatch productWatch{firestore};
    data::VariantSalesReader reader{firestore, clock};
};

TEST_F(CatalogueReports, ExpiryGroupsFollowTheCatalogueWhileOpen)
{
    // The manual clock stands at 2025-01-01 in Vientiane.
    saveProduct(dated(u"today"_s, u"2025-01-01"_s, true));
    // The edges of the 30 days: from 1 January, 31 January is day 30 and still "soon", while 1
    // February is day 31 and "normal".
    saveProduct(dated(u"d30"_s, u"2025-01-31"_s));
    saveProduct(dated(u"d31"_s, u"2025-02-01"_s));
    saveProduct(dated(u"past"_s, u"2024-12-31"_s));
    saveProduct(dated(u"none"_s, QString()));
    auto *screen = open(new ui::ExpiryScreen(u"s1"_s, productWatch, clock, testmoney::lak));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_FALSE(shown(screen, u"expiry-loading"_s));

    auto *today = screen->findChild<QWidget *>(u"expiry-tile-today"_s);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->property("group").toString(), u"soon"_s);
    // A product that expires today has 0 days left and is not expired yet; yesterday's date is one
    // day over.
    EXPECT_EQ(text(today, u"expiry-tile-days"_s), u"ອີກ 0 ວັນ"_s);
    EXPECT_EQ(text(today, u"expiry-tile-subtitle"_s), u"ໝົດອາຍຸ: 2025-01-01 · ສະຕັອກ 4"_s);
    auto *past = screen->findChild<QWidget *>(u"expiry-tile-past"_s);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->property("group").toString(), u"expired"_s);
    EXPECT_EQ(text(past, u"expiry-tile-days"_s), u"ເກີນ 1 ວັນ"_s);
    // No stock here, although this product also has 4 in stock: it is saved without stock
    // tracking, and the tile for today with it.
    EXPECT_EQ(text(past, u"expiry-tile-subtitle"_s), u"ໝົດອາຍຸ: 2024-12-31"_s);
    EXPECT_EQ(screen->findChild<QWidget *>(u"expiry-tile-d30"_s)->property("group"), u"soon"_s);
    EXPECT_EQ(screen->findChild<QWidget *>(u"expiry-tile-d31"_s)->property("group"), u"normal"_s);
    EXPECT_FALSE(screen->findChild<QWidget *>(u"expiry-tile-none"_s));
    // The two are today and d30; d31 lies one day too far ahead.
    EXPECT_EQ(text(screen->findChild<QWidget *>(u"expiry-header-soon"_s), u"expiry-header-text"_s),
            u"🟠 ໃກ້ໝົດ ≤30 ວັນ (2)"_s);
    EXPECT_TRUE(screen->findChild<QWidget *>(u"expiry-header-expired"_s));

    // Moved out of the expired group through the facade: the group and its header go.
    testsupport::run(products().doc(u"past"_s).update(Json{{"expiryDate", "2025-01-10"}}));
    // 10 January is 9 days ahead, so the tile has to change group while the screen is open. It is
    // looked up anew on each turn, because the old widget may have been replaced.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        auto *row = screen->findChild<QWidget *>(u"expiry-tile-past"_s);
        return row && row->property("group") == u"soon"_s;
    }));
    // A header taken away can wait for its deferred deletion and still be found, so the deletions
    // are run before checking that it is gone.
    uitest::flushDeletes();
    EXPECT_FALSE(screen->findChild<QWidget *>(u"expiry-header-expired"_s));
    EXPECT_EQ(text(screen->findChild<QWidget *>(u"expiry-header-soon"_s), u"expiry-header-text"_s),
            u"🟠 ໃກ້ໝົດ ≤30 ວັນ (3)"_s);
}

TEST_F(CatalogueReports, ExpiryWithoutDatedProductsShowsTheTwoLineHintAndAFailureItsError)
{
    // There is a product, but without a date: the empty hint is about dates, not about an empty
    // catalogue.
    saveProduct(dated(u"none"_s, QString()));
    auto *screen = open(new ui::ExpiryScreen(u"s1"_s, productWatch, clock, testmoney::lak));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_TRUE(shown(screen, u"expiry-empty"_s));
    EXPECT_FALSE(shown(screen, u"expiry-list"_s));
    // Clears away the loaded screen, so the failure below meets a fresh one with no earlier result
    // to fall back on.
    ui::Navigator::of(root.get())->pop();
    testsupport::spin();
    uitest::flushDeletes();

    backend->failing = true;
    auto *failed = open(new ui::ExpiryScreen(u"s1"_s, productWatch, clock, testmoney::lak));
    // Waits for the error itself, so the checks that follow cannot run before the failure has
    // arrived.
    ASSERT_TRUE(testsupport::spinUntil([&] { return failed->model().error().has_value(); }));
    testsupport::spin();
    EXPECT_FALSE(shown(failed, u"expiry-loading"_s));
    EXPECT_TRUE(shown(failed, u"expiry-error"_s));
    EXPECT_EQ(text(failed, u"expiry-error-text"_s), u"ອ່ານຂໍ້ມູນບໍ່ໄດ້"_s);
}

TEST_F(CatalogueReports, VariantSalesWithoutVariantsSaysSo)
{
    // The product has no variants and there are no orders; the screen must say so instead of
    // showing an empty ranking.
    saveProduct(dated(u"plain"_s, QString()));
    auto *screen = open(new ui::VariantSalesScreen(u"s1"_s, finance.code(), reader, clock));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_TRUE(shown(screen, u"variant-sales-empty"_s));
    EXPECT_EQ(text(screen, u"variant-sales-empty"_s), u"ຍັງບໍ່ມີສິນຄ້າໄຊ/ສີ"_s);
    EXPECT_FALSE(shown(screen, u"variant-sales-loading"_s));
}

TEST_F(CatalogueReports, VariantSalesRanksThePeriodsSalesBesideTheStock)
{
    // The period begins on the first of the clock's month and ends on its day, here 1 to 20
    // January.
    clock.setNowMs(localMs(2025, 1, 20, 12, 0));
    core::Product shirt(u"shirt"_s, u"Shirt"_s, testmoney::kip(1000), u"Clothes"_s, QString());
    shirt = shirt.copyWith(
            {.variants = QList<core::ProductVariant>{{u"M"_s, u"ດຳ"_s, 4, {}, {}, {}},
                     {u"L"_s, u"red"_s, 2, {}, {}, {}}, {u"S"_s, u"navy"_s, 1, {}, {}, {}},
                     {u"XL"_s, u"ຂາວ"_s, 6, {}, {}, {}}}});
    saveProduct(shirt);
    const auto at = [](int d, int h, int m) { return localMs(2025, 1, d, h, m); };
    // The nine pieces without a label belong to no variant. They would top the ranking if they
    // were counted, but they get no row.
    saveOrder(u"o1"_s, at(2, 9, 0), u"completed"_s,
            {{shirt, u"L · red"_s, 4}, {shirt, u"M · ດຳ"_s, 3}, {shirt, QString(), 9}});
    // The last minute of the period, later than the clock's noon, still counts: the end day is
    // taken whole. This adds one to L · red, 4 + 1 = 5. XXL · ຟ້າ is not among the shirt's
    // variants.
    saveOrder(u"o2"_s, at(20, 23, 59), u"completed"_s,
            {{shirt, u"L · red"_s, 1}, {shirt, u"XXL · ຟ້າ"_s, 3}, {shirt, u"S · navy"_s, 1}});
    // Midnight on the 21st is the first moment outside the period. XL · ຂາວ sells only in orders
    // that must not count, so a single one let in would lift it from last place to first.
    saveOrder(u"o3"_s, at(21, 0, 0), u"completed"_s, {{shirt, u"XL · ຂາວ"_s, 50}});
    // These three lie inside the period, so their status alone keeps them out.
    saveOrder(u"o4"_s, at(3, 10, 0), u"voided"_s, {{shirt, u"XL · ຂາວ"_s, 20}});
    saveOrder(u"o5"_s, at(3, 10, 0), u"pending"_s, {{shirt, u"XL · ຂາວ"_s, 20}});
    saveOrder(u"o6"_s, at(3, 10, 0), u"awaiting"_s, {{shirt, u"XL · ຂາວ"_s, 20}});
    // The minute before the period begins, the counterpart of the midnight order at its end.
    saveOrder(u"o7"_s, localMs(2024, 12, 31, 23, 59), u"completed"_s, {{shirt, u"XL · ຂາວ"_s, 20}});

    auto *screen = open(new ui::VariantSalesScreen(u"s1"_s, finance.code(), reader, clock));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_EQ(screen->findChild<QLabel *>(u"variant-sales-band"_s)->text(),
            u"<b>ຊ່ວງ: </b>01/01/2025 - 20/01/2025"_s);

    // The rows in ranking order. The first three have the tone "top", the next one that sold has
    // "sold", and the one without sales has "none". XXL · ຟ້າ was sold but is no longer a variant,
    // so it shows no remaining stock; XL · ຂາວ is listed with its stock although nothing was sold.
    const struct
    {
        const char *title;
        const char *subtitle;
        const char *tone;
        bool dot;
    } expected[] = {
            {"Shirt · L · red", "ຂາຍໄດ້ 5 ອັນ · 5,000 ₭ · ເຫຼືອ 2", "top", true},
            {"Shirt · M · ດຳ", "ຂາຍໄດ້ 3 ອັນ · 3,000 ₭ · ເຫຼືອ 4", "top", true},
            {"Shirt · XXL · ຟ້າ", "ຂາຍໄດ້ 3 ອັນ · 3,000 ₭", "top", false},
            {"Shirt · S · navy", "ຂາຍໄດ້ 1 ອັນ · 1,000 ₭ · ເຫຼືອ 1", "sold", false},
            {"Shirt · XL · ຂາວ", "ຍັງບໍ່ຂາຍ · ເຫຼືອ 6", "none", true},
    };
    // Five rows and no sixth: four variants of the shirt and one known only from a sale.
    ASSERT_FALSE(screen->findChild<QWidget *>(u"variant-sales-row-5"_s));
    // Rows 1 and 2 sold the same; their order is not fixed.
    for (int i = 0; i < 5; ++i) {
        auto *row = screen->findChild<QWidget *>(u"variant-sales-row-%1"_s.arg(i));
        ASSERT_TRUE(row) << i;
        const QString title = row->findChild<QLabel *>(u"variant-sales-title"_s)
                                      ->property("fullText")
                                      .toString();
        // Finds the expected entry by title and not by position, because the two rows with three
        // pieces each may come in either order.
        const auto *want = std::find_if(std::begin(expected), std::end(expected),
                [&](const auto &e) { return QString::fromUtf8(e.title) == title; });
        // Has to stop the test when nothing was found: the lines below read through this pointer.
        ASSERT_NE(want, std::end(expected)) << title.toStdString();
        SCOPED_TRACE(want->title);
        const int wantAt = int(want - expected);
        // Each row must stand in its listed place, except that 1 and 2 may be swapped.
        EXPECT_TRUE(wantAt == i || (i >= 1 && i <= 2 && wantAt >= 1 && wantAt <= 2)) << i;
        EXPECT_EQ(text(row, u"variant-sales-subtitle"_s), QString::fromUtf8(want->subtitle));
        EXPECT_EQ(row->findChild<QLabel *>(u"variant-sales-rank"_s)->property("tone").toString(),
                QLatin1String(want->tone));
        EXPECT_EQ(text(row, u"variant-sales-rank"_s), QString::number(i + 1));
        EXPECT_EQ(row->findChild<QWidget *>(u"variant-sales-dot"_s) != nullptr, want->dot);
    }
}

TEST_F(CatalogueReports, VariantSalesShowsAFailedReadAndLoadsANewPeriod)
{
    // On 10 March the period starts out as 1 to 10 March, so the February sale shows up only once
    // another period is chosen.
    clock.setNowMs(localMs(2025, 3, 10, 8, 0));
    core::Product cap(u"cap"_s, u"Cap"_s, testmoney::kip(1000), u"Clothes"_s, QString());
    cap = cap.copyWith(
            {.variants = QList<core::ProductVariant>{{u"F"_s, u"red"_s, 3, {}, {}, {}}}});
    saveProduct(cap);
    saveOrder(u"feb"_s, localMs(2025, 2, 14, 12, 0), u"completed"_s, {{cap, u"F · red"_s, 2}});

    backend->failing = true;
    auto *screen = open(new ui::VariantSalesScreen(u"s1"_s, finance.code(), reader, clock));
    // A failed read also ends the loading state, so this wait works for the error case as well.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_FALSE(shown(screen, u"variant-sales-loading"_s));
    EXPECT_TRUE(shown(screen, u"variant-sales-error"_s));
    EXPECT_EQ(text(screen, u"variant-sales-error-text"_s), u"ອ່ານຂໍ້ມູນບໍ່ໄດ້"_s);

    // Reads work again before the new period is applied, and that load also has to clear the old
    // error.
    backend->failing = false;
    QTest::mouseClick(screen->findChild<QToolButton *>(u"variant-sales-range"_s), Qt::LeftButton);
    auto *from = screen->findChild<QDateEdit *>(u"variant-sales-from"_s);
    auto *to = screen->findChild<QDateEdit *>(u"variant-sales-to"_s);
    ASSERT_TRUE(shown(screen, u"variant-sales-picker"_s));
    EXPECT_EQ(from->minimumDate(), QDate(2023, 1, 1));
    // The picker goes no further than the clock's own day, so a period cannot reach into the
    // future.
    EXPECT_EQ(to->maximumDate(), QDate(2025, 3, 10));
    EXPECT_EQ(from->date(), QDate(2025, 3, 1));
    // The start moves first, from 1 March to 1 February, so the two fields never hold an end
    // before their start.
    from->setDate(QDate(2025, 2, 1));
    to->setDate(QDate(2025, 2, 28));
    QTest::mouseClick(screen->findChild<QPushButton *>(u"variant-sales-apply"_s), Qt::LeftButton);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screen->model().isLoading(); }));
    testsupport::spin();
    EXPECT_FALSE(shown(screen, u"variant-sales-error"_s));
    EXPECT_EQ(screen->model().period(), (core::SalesPeriod{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
    auto *row = screen->findChild<QWidget *>(u"variant-sales-row-0"_s);
    ASSERT_TRUE(row);
    // Two pieces at 1,000 make 2,000. The stock is the product's present 3: saving an order here
    // does not take anything off it.
    EXPECT_EQ(text(row, u"variant-sales-subtitle"_s), u"ຂາຍໄດ້ 2 ອັນ · 2,000 ₭ · ເຫຼືອ 3"_s);
}

} // namespace
