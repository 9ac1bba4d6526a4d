// The stock room's changes on a real store: each its stock change, audit entry and movement
// together, from the stored figures, or nothing.

#include "base/error.h"
#include "support/money_values.h"
#include "data/orders/booking_fixture.h"
#include "data/stock/stock_desk.h"

#include <gtest/gtest.h>

namespace {

using namespace bookingtest;
using Pack = data::StockDesk::Pack;

// Runs the stock desk against a real store, then checks the stored product, the movements waiting
// in the outbox and, for a stock out, the audit entry. Each test saves its products first and
// clears the outbox, so that the movements it reads come from the desk calls alone. Expected
// figures start from the stock held in the store at the time of the call, and a failed call must
// leave the store's snapshot as it was.
class StockDeskTest : public BookingTest
{
protected:
    // Builds a new desk on each call, so nothing can carry over between two operations except
    // through the store.
    data::StockDesk desk() { return data::StockDesk(*shop, clock, testmoney::lak); }
    // Dereferences the lookup unchecked, so the id must belong to a product that is still stored.
    core::Product stored(const char *id)
    {
        return *shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak);
    }
    // "previous→new" of every movement written, in order.
    QStringList chain()
    {
        // Whole doubles print without decimals, which is why the expected texts read "20→8" and
        // not "20.0→8.0".
        QStringList out;
        for (const Json &m : movements())
            out << QStringLiteral("%1→%2").arg(m["previousStock"].get<double>()).arg(m["newStock"].get<double>());
        return out;
    }
};

TEST_F(StockDeskTest, RestockAveragesTheCostOverTheStockHeld)
{
    struct Case
    {
        double stock, cost;
        // Counts packs when a pack is given, otherwise pieces.
        qint64 count;
        std::optional<Pack> pack;
        // Cost of one piece even when a pack is given: 3 boxes of 12 at 100 leave the cost at 100,
        // not 100 / 12.
        double unitCost;
        double wantCost, wantStock;
        const char *reason;
    };
    // First case: (10 × 100 + 10 × 130) / 20 = 115. In the second, the negative stock carries no
    // weight in the average, so the cost becomes the incoming 120, while the count still runs from
    // -3 to 7.
    const Case cases[] = {
            {10, 100, 10, std::nullopt, 130, 115, 20, "ຮັບເຂົ້າ (Restock)"},
            {-3, 100, 10, std::nullopt, 120, 120, 7, "ຮັບເຂົ້າ (Restock)"},
            {10, 100.5, 10, std::nullopt, 0, 100.5, 20, "ຮັບເຂົ້າ (Restock)"}, // no cost: untouched
            {0, 0, 3, Pack{QStringLiteral("box"), 12}, 100, 100, 36, "ຮັບເຂົ້າ 3 box"},
    };
    int n = 0;
    for (const Case &c : cases) {
        core::Product p = tracked("p", "Soap", 0);
        p.id = QStringLiteral("p%1").arg(n++);
        p.stock = c.stock;
        p.cost = core::UnitCost(c.cost);
        shop->catalogue().saveProduct(p);
        // Without this the movement of the previous case would still be there and the size check
        // below would fail from the second pass on.
        clearOutbox();
        desk().restock(p.id, c.count, c.pack, core::UnitCost(c.unitCost), {});
        const core::Product after = *shop->catalogue().productById(p.id, testmoney::lak);
        EXPECT_DOUBLE_EQ(after.cost.perUnit(), c.wantCost) << c.reason << c.unitCost;
        EXPECT_DOUBLE_EQ(after.stock, c.wantStock);
        ASSERT_EQ(movements().size(), 1u);
        const Json m = movements()[0];
        EXPECT_EQ(m["reason"], c.reason);
        EXPECT_EQ(m["userId"], "ຄັງ");
        // The movement carries a cost only when one was given; a zero cost leaves the key out
        // altogether.
        EXPECT_EQ(m.contains("cost"), c.unitCost > 0);
        EXPECT_EQ(m.contains("supplier"), false);
    }

    shop->catalogue().saveProduct(tracked("s", "Rice", 2));
    clearOutbox();
    // The supplier is trimmed before it is written, and the blank one in the cases above leaves no
    // key.
    desk().restock(QStringLiteral("s"), 4, std::nullopt, core::UnitCost(), QStringLiteral("  Mr Keo "));
    EXPECT_EQ(movements()[0]["supplier"], "Mr Keo");
    EXPECT_EQ(movements()[0]["reason"], "ຮັບເຂົ້າ (Restock)");
}

TEST_F(StockDeskTest, StockOutGoesBelowZeroAndCountsPacksInPieces)
{
    shop->catalogue().saveProduct(tracked("a", "Eggs", 5));
    clearOutbox();
    audit.configure([] { return QString(); }, [] { return QStringLiteral("s1"); }, [] { return std::nullopt; });
    // 5 - 12 = -7: the stock isn't held at zero, and the returned figure must match the stored
    // one.
    const data::StockDesk::Change c = desk().stockOut(QStringLiteral("a"), 12, std::nullopt, QStringLiteral("ອື່ນໆ"));
    EXPECT_EQ(c.after, -7);
    EXPECT_EQ(stored("a").stock, -7);
    // Its entry is in the repository's change log.
    const Json entries = audit.pending();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["kind"], "stock");
    EXPECT_EQ(entries[0]["target_id"], "a");
    EXPECT_EQ(entries[0]["changes"][0]["from"], "5");
    EXPECT_EQ(entries[0]["changes"][0]["to"], "-7");
    EXPECT_EQ(entries[0]["note"], "ອື່ນໆ");

    shop->catalogue().saveProduct(tracked("b", "Cans", 20));
    clearOutbox();
    // 2 packs of 6 take 12 pieces, so 20 becomes 8. The pack count is appended to the chosen
    // reason, whereas a restock by pack puts it in place of "(Restock)".
    desk().stockOut(QStringLiteral("b"), 2, Pack{QStringLiteral("pack"), 6}, QStringLiteral("ຂອງເສຍ/ຊຳຮຸດ"));
    ASSERT_EQ(movements().size(), 1u);
    EXPECT_EQ(movements()[0]["quantityChange"], -12);
    EXPECT_EQ(movements()[0]["reason"], "ຂອງເສຍ/ຊຳຮຸດ (2 pack)");
    EXPECT_EQ(chain(), QStringList{QStringLiteral("20→8")});
}

TEST_F(StockDeskTest, FiguresComeFromTheStoredProductAndAGoneProductWritesNothing)
{
    shop->catalogue().saveProduct(tracked("a", "Eggs", 5));
    shop->stock().adjustStock(QStringLiteral("a"), -2); // a sale since the dialog opened on 5
    clearOutbox();
    // Must start from the stored 3; working from the dialog's 5 would give "5→6".
    desk().restock(QStringLiteral("a"), 1, std::nullopt, core::UnitCost(), {});
    EXPECT_EQ(chain(), QStringList{QStringLiteral("3→4")});

    const QString before = snapshot();
    // Each lambda has a type of its own, so std::function gives the list one common element type.
    for (auto op : {std::function<void()>([&] { desk().stockOut(QStringLiteral("gone"), 1, std::nullopt, QStringLiteral("ອື່ນໆ")); }),
                 std::function<void()>([&] { desk().restock(QStringLiteral("gone"), 1, std::nullopt, core::UnitCost(100), {}); }),
                 std::function<void()>([&] { desk().setVariantCounts(QStringLiteral("gone"), {{QStringLiteral("M"), 3}}); }),
                 std::function<void()>([&] { desk().receiveUnit(QStringLiteral("gone"), QStringLiteral("111"), {}, core::UnitCost(), 0); })}) {
        EXPECT_THROW(op(), base::Error);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(StockDeskTest, SerialUnitsMoveTheStockOneByOneWithTheirMovements)
{
    core::Product phone = tracked("ph", "Phone", 0);
    phone.serialized = true;
    shop->catalogue().saveProduct(phone);
    // A sold unit under another product, holding an IMEI that is received again below.
    shop->documents().addDoc(QStringLiteral("units"),
            {{"productId", "other"}, {"imei", "SOLD1"}, {"status", "sold"}});
    clearOutbox();

    EXPECT_EQ(desk().receiveUnit(QStringLiteral("ph"), QStringLiteral(" 111 "), QStringLiteral("Black"), core::UnitCost(1500), 12),
            data::StockDesk::UnitOutcome::Added);
    // Matches the first unit because " 111 " was trimmed when it was received.
    EXPECT_EQ(desk().receiveUnit(QStringLiteral("ph"), QStringLiteral("111"), {}, core::UnitCost(), 0),
            data::StockDesk::UnitOutcome::Duplicate);
    EXPECT_EQ(desk().receiveUnit(QStringLiteral("ph"), QStringLiteral("SOLD1"), {}, core::UnitCost(), 0),
            data::StockDesk::UnitOutcome::Added); // only a sold unit holds it
    const QList<core::StockedUnit> units = core::stockedUnits(
            shop->documents().docs(QStringLiteral("units")), QStringLiteral("ph"));
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].unit.imei, QStringLiteral("111"));
    EXPECT_EQ(units[0].unit.cost.perUnit(), 1500);
    EXPECT_EQ(units[0].unit.warrantyMonths, 12);
    // Takes the unit's document id, not its IMEI.
    desk().removeUnit(units[0].id);
    desk().receiveUnit(QStringLiteral("ph"), QStringLiteral("222"), {}, core::UnitCost(), 0);

    // Five calls but four movements: the duplicate wrote none, so the removal sits at index 2.
    EXPECT_EQ(chain(), (QStringList{QStringLiteral("0→1"), QStringLiteral("1→2"), QStringLiteral("2→1"),
                               QStringLiteral("1→2")}));
    EXPECT_EQ(stored("ph").stock, 2);
    EXPECT_EQ(movements()[2]["reason"], "ລຶບເຄື່ອງ IMEI 111");
    EXPECT_EQ(movements()[0]["productName"], "Phone (IMEI 111)");
    EXPECT_EQ(movements()[0]["reason"], "ຮັບເຂົ້າ (Serial)");
    // The list read earlier still holds the id, but its unit is gone, so a second removal must
    // throw instead of lowering the stock again.
    EXPECT_THROW(desk().removeUnit(units[0].id), base::Error);
}

TEST_F(StockDeskTest, VariantCountsMoveOnlyTheChangedVariantsAndKeepTheirFields)
{
    core::Product shirt(QStringLiteral("sh"), QStringLiteral("Shirt"), testmoney::kip(1000), QStringLiteral("Food"), {});
    for (auto [size, stock] : {std::pair{"S", 2}, std::pair{"M", 0}, std::pair{"L", 5}}) {
        core::ProductVariant v;
        v.size = QString::fromLatin1(size);
        v.stock = stock;
        // Set only to show that a count leaves the variant's other fields alone.
        v.wholesale = testmoney::kip(800);
        shirt.variants.append(v);
    }
    shop->catalogue().saveProduct(shirt);
    clearOutbox();
    // Returns how many variants changed: S goes from 2 to 12, M has no count and is left alone,
    // and L is counted at the 5 it already holds.
    EXPECT_EQ(desk().setVariantCounts(QStringLiteral("sh"),
                      {{QStringLiteral("S"), 12}, {QStringLiteral("M"), std::nullopt}, {QStringLiteral("L"), 5}}),
            1);
    const core::Product after = stored("sh");
    EXPECT_EQ(after.variants[0].stock, 12);
    EXPECT_EQ(after.variants[1].stock, 0);
    EXPECT_EQ(after.variants[2].stock, 5);
    EXPECT_EQ(after.variants[0].wholesale, testmoney::kip(800));
    ASSERT_EQ(movements().size(), 1u);
    EXPECT_EQ(movements()[0]["productName"], "Shirt (S)");
    // The movement holds the difference, 12 - 2 = 10, not the new count.
    EXPECT_EQ(movements()[0]["quantityChange"], 10);
    EXPECT_EQ(movements()[0]["reason"], "ປັບສະຕັອກ ໄຊ/ສີ");
}

} // namespace
