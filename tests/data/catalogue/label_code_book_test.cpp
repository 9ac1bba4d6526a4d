// Made label codes stored on a real SQLite store: only blank codes are filled, in one
// transaction, never over a code stored meanwhile, never touching stock, and never equal to
// another barcode of the shop.

#include "data/catalogue/label_code_book.h"

#include "data/orders/booking_fixture.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using namespace bookingtest;
using Mode = core::LabelCopyMode;

class LabelCodeBookTest : public BookingTest
{
protected:
    static core::Product withVariants(const char *id, QList<std::pair<const char *, double>> variants)
    {
        core::Product p = tracked(id, "Shirt", 0);
        for (const auto &[code, stock] : variants)
            p.variants.append(
                    core::ProductVariant(QString::number(p.variants.size()), QStringLiteral("Red"),
                            stock, QString::fromLatin1(code), {}, testmoney::kip(900)));
        return p;
    }
    qint64 productWrites() { return scalar("SELECT count(*) FROM outbox").toLongLong(); }
};

} // namespace

TEST_F(LabelCodeBookTest, BlankVariantCodesAreStoredOnceKeepingEverythingElse)
{
    const core::Product shirt = withVariants("shirt", {{" A1 ", 2}, {"", 0}, {"A3", 4}});
    shop->catalogue().saveProduct(shirt);
    const auto lines =
            data::LabelCodeBook(*shop).ensureAndBuild({shirt}, Mode::ByStock, 0, testmoney::lak);
    ASSERT_EQ(lines.size(), 2); // the variant at stock 0 gets a code but no label
    EXPECT_EQ(lines[0].code, QStringLiteral("A1"));
    EXPECT_EQ(lines[1].copies, 4);
    const core::Product stored = *shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
    ASSERT_EQ(stored.variants.size(), 3);
    EXPECT_EQ(stored.variants[1].barcode, core::madeLabelCode(QStringLiteral("shirt"), 1));
    EXPECT_TRUE(stored.variants[1].barcode.endsWith(QStringLiteral("01")));
    EXPECT_EQ(stored.variants[0].barcode, QStringLiteral(" A1 ")); // stored codes stay as they are
    EXPECT_EQ(stored.variants[1].wholesale, testmoney::kip(900));
    EXPECT_DOUBLE_EQ(stored.variants[2].stock, 4);

    // All coded and all at stock 0: no line and no write.
    const core::Product empty = withVariants("empty", {{"E1", 0}, {"E2", 0}});
    shop->catalogue().saveProduct(empty);
    const qint64 before = productWrites();
    EXPECT_TRUE(data::LabelCodeBook(*shop)
                        .ensureAndBuild({empty}, Mode::ByStock, 0, testmoney::lak)
                        .isEmpty());
    EXPECT_EQ(productWrites(), before);
}

TEST_F(LabelCodeBookTest, MadeCodesAvoidTheShopsCodesAndNeverOverwriteAStoredOne)
{
    core::Product rice = tracked("rice", "Rice", 3);
    shop->catalogue().saveProduct(rice);
    // Another product already carries the code rice would get.
    core::Product other = tracked("other", "Other", 1);
    other.barcode = core::madeLabelCode(QStringLiteral("rice"), 0);
    shop->catalogue().saveProduct(other);
    const auto lines =
            data::LabelCodeBook(*shop).ensureAndBuild({rice}, Mode::ByStock, 0, testmoney::lak);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].copies, 3);
    EXPECT_NE(lines[0].code, other.barcode);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->barcode, lines[0].code);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(QStringLiteral("rice"), testmoney::lak)->stock, 3);

    // A code stored since the caller read the product is kept.
    core::Product salt = tracked("salt", "Salt", 1);
    shop->catalogue().saveProduct(salt);
    core::Product edited = salt;
    edited.barcode = QStringLiteral("885123");
    shop->catalogue().saveProduct(edited);
    data::LabelCodeBook(*shop).ensureAndBuild({salt}, Mode::One, 0, testmoney::lak);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("salt"), testmoney::lak)->barcode,
            QStringLiteral("885123"));
}

// The caller's copy was read before another device stored a code: the code made for the line
// loses to the stored one, and the label carries the stored one, as a scan finds it.
TEST_F(LabelCodeBookTest, LinesCarryTheCodeStoredMeanwhile)
{
    struct Case
    {
        const char *name;
        core::Product read; // the caller's copy, without the code
        core::Product stored; // the same product as another device stored it since
        QString expected; // the code on the product's only line
    };
    QList<Case> cases;
    {
        core::Product read = tracked("plain", "Rice", 1);
        core::Product stored = read;
        stored.barcode = QStringLiteral(" 885100 ");
        cases.append({"plain", read, stored, QStringLiteral("885100")});
    }
    {
        core::Product read = withVariants("variant", {{"", 1}});
        core::Product stored = read;
        stored.variants[0].barcode = QStringLiteral("885200");
        cases.append({"variant", read, stored, QStringLiteral("885200")});
    }
    {
        core::Product read = tracked("unit", "Water", 1);
        read.units = {
                core::ProductUnit(QStringLiteral("Box"), testmoney::kip(50000), 12, QString())};
        core::Product stored = read;
        stored.units[0].barcode = QStringLiteral("885300");
        cases.append({"unit", read, stored, QStringLiteral("885300")});
    }
    const auto codesOf = [](const core::Product &p) {
        QStringList codes{p.barcode};
        for (const core::ProductVariant &v : p.variants)
            codes << v.barcode;
        for (const core::ProductUnit &u : p.units)
            codes << u.barcode;
        return codes;
    };
    for (const Case &c : std::as_const(cases)) {
        SCOPED_TRACE(c.name);
        shop->catalogue().saveProduct(c.stored);
        const auto lines =
                data::LabelCodeBook(*shop).ensureAndBuild({c.read}, Mode::One, 0, testmoney::lak);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].code, c.expected);
        EXPECT_EQ(codesOf(*shop->catalogue().productById(c.read.id, testmoney::lak)), codesOf(c.stored));
    }

    // A variant added elsewhere at the line's place: the line never takes another variant's code.
    const core::Product shirt = withVariants("moved", {{"", 1}});
    core::Product added = shirt;
    added.variants.prepend(core::ProductVariant(
            QStringLiteral("XL"), QStringLiteral("Blue"), 1, QStringLiteral("885400"), {}, {}));
    shop->catalogue().saveProduct(added);
    const auto lines =
            data::LabelCodeBook(*shop).ensureAndBuild({shirt}, Mode::One, 0, testmoney::lak);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NE(lines[0].code, QStringLiteral("885400"));
}
