// Sales by variant read from the store's rows against the same report read through the
// document facade's query, over a period of awkward orders.

#include "core/sale/order.h"
#include "support/money_values.h"
#include "data/catalogue/variant_sales_reader.h"
#include "data/reports/stats_fixture.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

class VariantSalesRead : public statstest::StatsTest
{
protected:
    static Json variantLine(const QString &productId, const QString &name, const QString &label,
            qint64 quantity, double total)
    {
        core::Product p(productId, name, testmoney::kip(90000), QStringLiteral("ເສື້ອຜ້າ"), QString());
        core::CartItem item(p, QString(), QString(), {}, quantity,
                base::Money::fromDouble(total, QStringLiteral("LAK")));
        item.variantLabel = label;
        return item.toJson();
    }

    // An order map as a counter writes it, dated `dateMs`, with these lines.
    static Json orderOf(const QString &id, qint64 dateMs, std::initializer_list<Json> lines)
    {
        core::Order o(id, QStringLiteral("ນາງ ແກ້ວ"), core::DateTime::fromMs(dateMs), {},
                QStringLiteral("Cash"), base::Money::fromDouble(100000, QStringLiteral("LAK")),
                base::Money::fromDouble(0, QStringLiteral("LAK")),
                base::Money::fromDouble(100000, QStringLiteral("LAK")), 1);
        Json m = o.toJson();
        m["items"] = Json::array();
        for (const Json &line : lines)
            m["items"].push_back(line);
        return m;
    }

    static QStringList textOf(const QList<core::VarAgg> &rows)
    {
        QStringList out;
        for (const core::VarAgg &r : rows)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(r.productName, r.label, r.color)
                            .arg(r.quantity)
                            .arg(r.revenue.toDouble(), 0, 'f', 4)
                            .arg(r.stock);
        return out;
    }

    QList<core::VarAgg> report(core::FirebaseFirestore &docs, const core::SalesPeriod &period)
    {
        data::VariantSalesReader reader(docs, clock);
        return testsupport::run(reader.load(QStringLiteral("s1"), period, QStringLiteral("LAK")));
    }
};

TEST_F(VariantSalesRead, StoreRowsGiveTheFacadesReport)
{
    core::Product shirt(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), testmoney::kip(90000),
            QStringLiteral("ເສື້ອຜ້າ"), QString());
    shirt = shirt.copyWith({.variants = QList<core::ProductVariant>{
                                    core::ProductVariant(QStringLiteral("S"), QStringLiteral("ດຳ"),
                                            4, QString(), {}, {}),
                                    core::ProductVariant(QStringLiteral("M"), QStringLiteral("ແດງ"),
                                            0, QString(), {}, {})}});
    shop->catalogue().saveProduct(shirt);
    const QString small = shirt.variants[0].label();
    const QString medium = shirt.variants[1].label();

    const core::SalesPeriod march{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    const qint64 first = march.startMs(); // local midnight in Vientiane
    const qint64 last = march.endMs();
    const qint64 mid = localMs(2025, 3, 15, 9);
    const Json water = variantLine(QStringLiteral("water"), QStringLiteral("ນ້ຳ"), QString(), 2, 10000);

    // Counted: both day edges, fractional amounts, a label of another kind and the snake twin.
    pulled(QStringLiteral("a1"), first, "completed",
            orderOf(QStringLiteral("a1"), first,
                    {variantLine(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), small, 2, 12345.67), water}));
    pulled(QStringLiteral("a2"), last, "completed",
            orderOf(QStringLiteral("a2"), last,
                    {variantLine(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), medium, 1, 0.5)}));
    Json numbered = variantLine(QStringLiteral("cap"), QStringLiteral("ໝວກ"), QString(), 3, 3000);
    numbered["variantLabel"] = 7;
    Json twin = variantLine(QStringLiteral("scarf"), QStringLiteral("ຜ້າພັນຄໍ"), QString(), 1, 2500.25);
    twin.erase("variantLabel");
    twin["variant_label"] = "ລາຍ";
    pulled(QStringLiteral("a3"), mid, "completed", orderOf(QStringLiteral("a3"), mid, {numbered, twin}));
    // A stored time anywhere in the map, and a label that is one.
    Json timed = orderOf(QStringLiteral("a4"), mid + 1,
            {variantLine(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), small, 1, 100)});
    timed["createdAt"] = {{"__ts", 1.5}};
    timed["items"][0]["variantLabel"] = {{"__ts", 2.7}};
    pulled(QStringLiteral("a4"), mid + 1, "completed", timed);
    // Two sales of one millisecond whose ids sort apart in bytes and in UTF-16; each is the
    // first sale of its label, so their order decides the rows'.
    const QString wide = QStringLiteral("o") + QChar(0xFF01);
    const QString astral = QStringLiteral("o") + QString::fromUcs4(U"\U0001F600");
    pulled(wide, mid + 2, "completed",
            orderOf(wide, mid + 2, {variantLine(QStringLiteral("hat"), QStringLiteral("ໝວກ"), QStringLiteral("ໃຫຍ່"), 1, 1)}));
    pulled(astral, mid + 2, "completed",
            orderOf(astral, mid + 2, {variantLine(QStringLiteral("bag"), QStringLiteral("ກະເປົາ"), QStringLiteral("ນ້ອຍ"), 1, 1)}));

    // Copies of a large sale that no report counts.
    uncountedCopies(orderOf(QStringLiteral("u"), mid,
                            {variantLine(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), small, 50, 50)}),
            first, last);

    const QStringList throughFacade = textOf(report(firestore, march));
    const int facadeLists = backend->lists;
    const QStringList fromRows = textOf(report(straight, march));
    EXPECT_EQ(fromRows, throughFacade);
    EXPECT_EQ(backend->lists, facadeLists); // the second read never went through the facade

    // What both show: nothing of the dropped orders reached a row; amounts in whole kip.
    ASSERT_EQ(fromRows.size(), 7) << fromRows.join(u'\n').toStdString();
    EXPECT_TRUE(fromRows.contains(QStringLiteral("ເສື້ອ|%1|ດຳ|2|12346.0000|4").arg(small)));
    EXPECT_TRUE(fromRows.contains(QStringLiteral("ເສື້ອ|%1|ແດງ|1|1.0000|0").arg(medium)));
    EXPECT_TRUE(fromRows.contains(QStringLiteral("ໝວກ|7||3|3000.0000|-1")));
    EXPECT_TRUE(fromRows.contains(QStringLiteral("ຜ້າພັນຄໍ|ລາຍ||1|2500.0000|-1")));
    EXPECT_TRUE(fromRows.contains(QStringLiteral("ເສື້ອ|{\"__ts\":2}||1|100.0000|-1")));
    EXPECT_LT(fromRows.indexOf(QStringLiteral("ກະເປົາ|ນ້ອຍ||1|1.0000|-1")),
            fromRows.indexOf(QStringLiteral("ໝວກ|ໃຫຍ່||1|1.0000|-1")));
}

} // namespace
