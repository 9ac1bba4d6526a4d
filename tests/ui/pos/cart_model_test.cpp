/*
 * Exercises the cart model without any screen, each test on a fresh model with its own finance
 * object. Lines arrive by add(), product taps or barcodes, go through a stock gate, and are read
 * back as rows through the model's roles. Signal spies count what was emitted, and those counts
 * tell a change from a call that was refused or ignored.
 */
#include "ui/cart/cart_model.h"
#include "support/money_values.h"

#include "core/money/shop_finance.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using core::CartItem;
using core::Product;
using ui::CartModel;

namespace {

// The id doubles as the name, so expected texts show the id unless a test sets another name. Stock
// is untracked by default, so the zero stock does not block a sale.
Product product(const char *id, double price, bool tracked = false, qint64 stock = 0)
{
    Product p(id, id, testmoney::money(price, "LAK"), "Drink", "");
    p.trackStock = tracked;
    p.stock = stock;
    return p;
}

// The line total is unit price times quantity, such as 25,000 × 3 = 75,000.
CartItem line(const Product &p, const char *size = "Normal", qint64 qty = 1)
{
    return CartItem(p, size, "", {}, qty,
            p.priceM.times(double(qty)));
}

class CartModelTest : public testing::Test
{
protected:
    // Declared before the model, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    core::ShopFinance finance;
    CartModel model{finance};
};

} // namespace

TEST_F(CartModelTest, RowsFollowMergesInsertsAndRemovals)
{
    QSignalSpy inserted(&model, &CartModel::rowsInserted);
    QSignalSpy changed(&model, &CartModel::dataChanged);
    QSignalSpy removed(&model, &CartModel::rowsRemoved);
    QSignalSpy cart(&model, &CartModel::cartChanged);

    const Product tea = product("tea", 15000);
    Product rice = product("rice", 25000);
    rice.name = "ເຂົ້າ";
    EXPECT_TRUE(model.add(line(rice, "L", 3)));
    EXPECT_TRUE(model.add(line(tea)));
    EXPECT_TRUE(model.add(line(tea)));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(inserted.size(), 2);
    ASSERT_EQ(changed.size(), 1) << "the second tap merged into the tea row";
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    const QModelIndex teaRow = model.index(1);
    EXPECT_EQ(teaRow.data(CartModel::QuantityRole).toLongLong(), 2);
    EXPECT_EQ(teaRow.data(CartModel::TitleRole).toString(), "tea") << "no size text for Normal";
    EXPECT_EQ(model.index(0).data(CartModel::TitleRole).toString(), "ເຂົ້າ (L)");
    EXPECT_EQ(teaRow.data(CartModel::UnitPriceTextRole).toString(), "15,000 ກີບ");

    // Rice goes from 3 to 4, so its row shows 4 × 25,000 = 100,000. With two teas at 15,000 the
    // cart comes to 130,000.
    model.changeQty(0, +1);
    EXPECT_EQ(model.index(0).data(CartModel::TotalTextRole).toString(), "100,000 ກີບ");
    EXPECT_EQ(model.totalText(), "130,000 ₭");

    // The same product with two different imei values must stay two rows, where equal teas merged
    // into one. Such a row stands for one unit and cannot be raised.
    CartItem phone = line(product("phone", 3000000));
    phone.imei = "35-1";
    model.add(phone);
    phone.imei = "35-2";
    model.add(phone);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(model.index(3).data(CartModel::CanRaiseRole).toBool());
    // Lowering a quantity of 1 removes the row, so this counts as a removal just like the
    // remove(0) after it.
    model.changeQty(3, -1);
    model.remove(0);
    EXPECT_EQ(removed.size(), 2);
    // Rows 7 and -1 do not exist; both calls must be ignored without a signal.
    model.changeQty(7, +1);
    model.remove(-1);
    EXPECT_EQ(model.rowCount(), 2);
    // Three adds, one raise, two phones, one lowering to nothing and one removal make 8; the two
    // calls with bad rows add none.
    EXPECT_EQ(cart.size(), 8);
    // Two teas and the first phone are left.
    EXPECT_DOUBLE_EQ(model.total().toDouble(), 30000 + 3000000);
}

TEST_F(CartModelTest, TheGateRefusesOrWarns)
{
    QSignalSpy refused(&model, &CartModel::stockRefused);
    QSignalSpy warned(&model, &CartModel::stockWarning);
    QSignalSpy cart(&model, &CartModel::cartChanged);
    Product cola = product("cola", 8000, true, 3);
    cola.name = "Cola";
    // Three adds use up the stock of 3. The gate must then stop both ways of going higher, another
    // add and a raise of the row, which gives the two refusals.
    for (int i = 0; i < 3; ++i)
        model.add(line(cola));
    EXPECT_FALSE(model.add(line(cola)));
    model.changeQty(0, +1);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0][0].toString(), "Cola");
    EXPECT_EQ(refused[0][1].toLongLong(), 3);
    EXPECT_EQ(cart.size(), 3) << "refusals change nothing";
    EXPECT_EQ(model.index(0).data(CartModel::QuantityRole).toLongLong(), 3);

    // With negative stock allowed the same add goes through and warns instead. The warning names
    // the stock of 3, not the new quantity of 4.
    model.setAllowNegativeStock(true);
    EXPECT_TRUE(model.add(line(cola)));
    ASSERT_EQ(warned.size(), 1);
    EXPECT_EQ(warned[0][0].toString(), "Cola ໃນລະບົບເຫຼືອ 3 — ຂາຍໄດ້ (ສະຕັອກຈະຕິດລົບ) ຢ່າລືມເຕີມ");
    EXPECT_EQ(model.index(0).data(CartModel::QuantityRole).toLongLong(), 4);
}

TEST_F(CartModelTest, ClearingAndPullingForgetWhatBelongsToTheCart)
{
    core::HoldTicket hold;
    hold.id = "HLD-1";
    // Sets everything that travels with a cart, so each half of the test starts from the same full
    // state.
    auto fill = [&] {
        model.replaceLines({line(product("tea", 15000))});
        model.setActiveHold(hold);
        model.setReservedQueueNo(12);
        model.setPreviewQueueNo(12);
        model.setRound("Table 3", {{"sig", 1}});
    };
    QSignalSpy holds(&model, &CartModel::activeHoldChanged);
    fill();
    model.clear();
    EXPECT_TRUE(model.isEmpty());
    EXPECT_FALSE(model.activeHold());
    EXPECT_EQ(model.reservedQueueNo(), 0);
    EXPECT_EQ(model.previewQueueNo(), 0);
    EXPECT_TRUE(model.roundTable().isEmpty());
    EXPECT_TRUE(model.roundSent().isEmpty());
    EXPECT_EQ(model.totalText(), "0 ₭");

    fill();
    // Unlike clear(), pulling a document keeps the queue number and the table; the held bill is
    // what it drops.
    model.pullDocument({line(product("rice", 40000)), line(product("egg", 5000))});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.activeHold()) << "paying the pulled cart settles no held bill";
    EXPECT_EQ(model.reservedQueueNo(), 12);
    EXPECT_EQ(model.roundTable(), "Table 3");
    // One signal for each setting and each dropping of the hold: fill, clear, fill, pull.
    EXPECT_EQ(holds.size(), 4);
}

TEST_F(CartModelTest, TapsAndScansReachTheCart)
{
    Product soap = product("soap", 10000);
    soap.category = "Household";
    soap.barcode = "885";
    Product tea = product("tea", 15000);
    Product shirt = product("shirt", 90000);
    // The code SH-L is given to the variant, not to the shirt itself, so a scan has to look inside
    // the variants.
    shirt.variants = {core::ProductVariant("L", "", 0, "SH-L", {}, {})};
    // addByBarcode() receives only the code, so the products have to be set before any scan.
    model.setProducts({soap, tea, shirt});
    QSignalSpy refused(&model, &CartModel::stockRefused);

    EXPECT_EQ(model.openProduct(soap, "retail"), core::SaleRoute::Straight);
    EXPECT_EQ(model.openProduct(tea, "drink"), core::SaleRoute::Options);
    EXPECT_EQ(model.rowCount(), 1) << "the options dialog adds the drink, not the tap";
    const core::ScanOutcome scan = model.addByBarcode("885");
    EXPECT_EQ(scan.confirmation, "✅ soap");
    // The scan merged into the row made by the tap: 1 + 1 = 2.
    EXPECT_EQ(model.index(0).data(CartModel::QuantityRole).toLongLong(), 2);

    EXPECT_EQ(model.addByBarcode("SH-L").kind, core::ScanOutcome::Kind::Refused);
    ASSERT_EQ(refused.size(), 1);
    // The refusal names product and size together, and the cart keeps its single row.
    EXPECT_EQ(refused[0][0].toString(), "shirt (L)");
    EXPECT_EQ(model.rowCount(), 1);
}
