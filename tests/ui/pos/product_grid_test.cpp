/*
 * Checks the product grid at three levels: the view that paints cards and reports taps, the size
 * it computes for a cell, and the description of a single card. The view tests fill a model with
 * numbered products, narrow it by category or search and attach it to a shown view; what is
 * visible is then read from the delegate's paint count, the accessibility tree or the pixels. The
 * card test needs no widget, as it alters one product and compares the description computed from
 * it.
 */
#include "ui/kit/theme/app_colors.h"
#include "support/money_values.h"
#include "ui/pos/product_card.h"
#include "ui/pos/product_card_delegate.h"
#include "ui/pos/product_grid_model.h"
#include "ui/pos/product_grid_view.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

QList<core::Product> catalogue(int count)
{
    // Even numbers are Food and odd ones Drink, and the number ends the name. With 50,000 products
    // Food has 25,000 rows, from 0 to 49998.
    QList<core::Product> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(core::Product(u"p%1"_s.arg(i), u"ເຂົ້າຜັດໝູ ສູດພິເສດ %1"_s.arg(i), testmoney::kip(25000),
                i % 2 ? u"Drink"_s : u"Food"_s, QString()));
    return out;
}

TEST(ProductGrid, LargeCataloguePaintsOnlyTheTilesInView)
{
    // The model is given a pointer to the clock and the view a pointer to the model, so they are
    // declared in this order and destroyed in reverse.
    base::ManualClock clock;
    ui::ProductGridModel model;
    model.setContext(false, {}, {}, &clock, core::ShopCurrency::kip);
    model.setCatalogue(catalogue(50000));
    model.showCategory(u"Food"_s);
    ASSERT_EQ(model.rowCount(), 25000);
    ui::ProductGridView view;
    view.setGridModel(&model);
    view.resize(900, 700);
    view.show();
    testsupport::spin();

    // At most a few rows of about four tiles are in view, whichever way the grid is moved.
    const int inView = 40;
    auto paintedNow = [&] {
        // The count is zeroed and the viewport repainted at once, so the result covers this paint
        // and none before it.
        view.cardDelegate()->resetPaintedCount();
        view.viewport()->repaint();
        return view.cardDelegate()->paintedCount();
    };
    // A screen reader is shown the tiles in view, not the catalogue.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(grid);
    const int first = paintedNow();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, inView);
    EXPECT_EQ(grid->childCount(), first);
    ASSERT_TRUE(grid->child(0));
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name).contains(u"ສູດພິເສດ 0"_s), true);
    EXPECT_EQ(grid->indexOfChild(grid->child(1)), 1);
    // The list lays its rows out in batches while the event loop runs: scroll to the end once
    // the last batch is laid out (on a loaded machine that takes several passes).
    const auto lastInView = [&] {
        // With no tile in view there is no child to ask, so an empty name is returned and the wait
        // below goes on.
        QAccessibleInterface *last = grid->childCount() > 0 ? grid->child(grid->childCount() - 1) : nullptr;
        return last ? last->text(QAccessible::Name) : QString();
    };
    // Each pass jumps to the maximum known so far, which grows as more rows are laid out, and
    // repaints before reading the last tile. 49998 is the last even number below 50,000.
    EXPECT_TRUE(testsupport::spinUntil([&] {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        paintedNow();
        return lastInView().contains(u"ສູດພິເສດ 49998"_s);
    })) << lastInView().toStdString();
    const int atEnd = paintedNow();
    EXPECT_LE(atEnd, inView);
    EXPECT_EQ(grid->childCount(), atEnd);
    ASSERT_TRUE(grid->child(grid->childCount() - 1));
    EXPECT_TRUE(grid->child(grid->childCount() - 1)->text(QAccessible::Name).contains(u"ສູດພິເສດ 49998"_s))
            << grid->child(grid->childCount() - 1)->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(view.indexAt(QPoint(60, 60)).isValid()) << "the end of the list is reachable";
    // The category is switched while the view is scrolled to the end, and the paint must still
    // stay within the limit.
    model.showCategory(u"Drink"_s);
    EXPECT_LE(paintedNow(), inView);
    // A single product of the catalogue carries this number.
    model.showSearch(u"49999"_s);
    EXPECT_EQ(model.rowCount(), 1);
}

// By keyboard: the card with the focus wears the ring (the theme's strong text colour on its
// edge), the arrows move it and Enter sells the card it is on.
TEST(ProductGrid, TheFocusedCardShowsTheRingAndEnterSellsIt)
{
    base::ManualClock clock;
    ui::ProductGridModel model;
    model.setContext(false, {}, {}, &clock, core::ShopCurrency::kip);
    model.setCatalogue(catalogue(6));
    // All six names contain this word, so the search shows Food and Drink cards together.
    model.showSearch(u"ສູດ"_s);
    ui::ProductGridView view;
    view.setGridModel(&model);
    view.resize(700, 600);
    view.show();
    // Keyboard focus needs an active window; without it the focus checks below could not hold.
    QApplication::setActiveWindow(&view);
    testsupport::spin();
    QSignalSpy sold(&view, &ui::ProductGridView::productTapped);
    // The middle of a card's left edge, inside the 2 px ring.
    const auto ringed = [&](int row) {
        const QImage shot = view.viewport()->grab().toImage();
        const QRect card = ui::ProductCardDelegate::cardRect(view.visualRect(model.index(row, 0)));
        // Card positions are in logical pixels and the grab in device pixels, hence the factor.
        // One pixel in from the left edge is the inner of the ring's two.
        const QPoint edge = QPoint(card.left() + 1, card.center().y()) * shot.devicePixelRatio();
        return shot.pixelColor(edge).rgb() == ui::AppColors::textStrong().rgb();
    };
    // Showing the window may already have given the grid the focus, so it is taken away to see the
    // card without a ring.
    view.clearFocus();
    testsupport::spin();
    EXPECT_FALSE(ringed(0)) << "no ring while the grid has no focus";
    view.setFocus(Qt::TabFocusReason);
    testsupport::spin();
    ASSERT_TRUE(view.hasFocus());
    EXPECT_TRUE(ringed(0));
    EXPECT_FALSE(ringed(1));
    // The focus starts on row 0, so one step to the right makes row 1 the card that Enter sells.
    QTest::keyClick(&view, Qt::Key_Right);
    testsupport::spin();
    EXPECT_FALSE(ringed(0));
    EXPECT_TRUE(ringed(1));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(sold.size(), 1);
    // The first argument of the signal is the row of the card.
    EXPECT_EQ(sold.at(0).at(0).toInt(), 1);
}

TEST(ProductGrid, TilesStayWithinTheMaximumWidthAndRatio)
{
    for (int width : {320, 799, 1000, 1600}) {
        SCOPED_TRACE(width);
        // A cell is a tile plus the gap, so the gap comes off width and height before the ratio is
        // taken: a tile 164 px wide would be 200 px high. The tolerance leaves room for rounding
        // to whole pixels.
        const QSize cell = ui::ProductGridView::cellSizeFor(width);
        const int tile = cell.width() - ui::ProductGridView::kGap;
        EXPECT_LE(tile, ui::ProductGridView::kMaxTileWidth);
        EXPECT_LE(width / cell.width() * cell.width(), width);
        EXPECT_NEAR(double(tile) / (cell.height() - ui::ProductGridView::kGap), 0.82, 0.01);
    }
}

// One state of a card: `change` alters a plain product, `allowNegative` is the setting it is
// described under, and the fields after that are the expected outcome.
struct CardCase
{
    const char *name;
    std::function<void(core::Product &)> change;
    bool allowNegative;
    bool sellable;
    const char *badge; // "low N", "expiry text" or ""
    const char *second;
};

TEST(ProductCard, StatesAndPriceBlocks)
{
    // Midnight UTC is 07:00 on the same day in Vientiane, so the expiry dates below count from 1
    // January: the 31st is 30 days ahead and 31 December is yesterday.
    base::ManualClock clock(1735689600000); // 2025-01-01 in Vientiane
    const QList<core::CategoryDef> categories = {{u"Food"_s, u"ອາຫານ"_s, u"food"_s}};
    const CardCase cases[] = {
            {"plain", [](core::Product &) {}, false, true, "", ""},
            {"unavailable whatever the setting", [](core::Product &p) { p.isAvailable = false; },
                    true, false, "", ""},
            {"tracked at 0, negative allowed",
                    [](core::Product &p) {
                        // When negative stock is allowed, a stock of 0 neither blocks the sale nor
                        // shows a badge.
                        p.trackStock = true;
                        p.stock = 0;
                    },
                    true, true, "", ""},
            {"tracked at 0", [](core::Product &p) { p.trackStock = true; }, false, false, "", ""},
            {"low at the threshold",
                    [](core::Product &p) {
                        // Stock that has just reached the threshold already counts as low, and the
                        // card can still be sold.
                        p.trackStock = true;
                        p.stock = 5;
                    },
                    false, true, "low 5", ""},
            {"expires in 30 days", [](core::Product &p) { p.expiryDate = u"2025-01-31"_s; }, false,
                    true, "ໃກ້ໝົດ 30ວ", ""},
            {"expired yesterday", [](core::Product &p) { p.expiryDate = u"2024-12-31"_s; }, false,
                    true, "ໝົດອາຍຸ", ""},
            {"S without L",
                    [](core::Product &p) {
                        // One size price above zero is enough to bring up the line; the other is
                        // then printed as 0.
                        p.priceS = testmoney::kip(15000);
                        p.priceL = testmoney::kip(0);
                    },
                    false, true, "", "S: 15,000 · L: 0"},
            {"three units",
                    [](core::Product &p) {
                        // The first unit is named and the rest are counted, so three units give
                        // `+2`.
                        p.units = {{u"ແກ້ວ"_s, testmoney::kip(5000), 1, {}},
                                {u"ແພັກ"_s, testmoney::kip(28000), 6, {}},
                                {u"ແກັດ"_s, testmoney::kip(100000), 24, {}}};
                    },
                    false, true, "", "ແກ້ວ +2"},
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so a change made by one case does not reach the next.
        core::Product p(u"p1"_s, u"ເຝີ"_s, testmoney::kip(25000), u"Food"_s, QString());
        c.change(p);
        ui::CardContext context;
        context.allowNegativeStock = c.allowNegative;
        // The context takes pointers to the list and the clock, so both have to outlive the call.
        context.categories = &categories;
        context.clock = &clock;
        const ui::CardInfo card = ui::describeCard(p, context);
        EXPECT_EQ(card.sellable, c.sellable);
        // Folds two results into one text: if a low stock is reported, the expiry text is not
        // looked at.
        const QString badge = card.lowStock ? u"low %1"_s.arg(*card.lowStock) : card.expiryText;
        EXPECT_EQ(badge, QString::fromUtf8(c.badge));
        EXPECT_EQ(card.secondLine, QString::fromUtf8(c.second));
        // No case touches the category, so each one gets the icon key of the Food definition.
        EXPECT_EQ(card.iconKey, u"food"_s);
    }
}

} // namespace
