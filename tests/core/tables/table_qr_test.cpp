/*
 * Checks the text put into a table's QR code and the plan that decides which spots get one.
 * Without numbers or zones a `TableQrPlan` is an adjustable counter; with them it lists their
 * keys, and choosing a zone narrows that list.
 */
#include "core/tables/table_qr.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// `plain` decides the keys: a plain zone gives bare numbers such as "5", another puts its name in
// front, as in "A 1".
TableZone qrZone(const char *id, const char *name, const char *numbers, bool plain)
{
    TableZone z;
    z.id = id;
    z.name = name;
    z.numbers = numbers;
    z.icon = "table";
    z.plain = plain;
    z.color = 0xFF123456;
    return z;
}

} // namespace

TEST(TableQr, Payload)
{
    EXPECT_EQ(tableQrPayload("https://shop.example/menu", "s1", "A 3"),
            "https://shop.example/menu/?q=czF8QSAz");
    // The Base64 padding is kept: "s1|5" is four bytes, so the text ends in two equals signs.
    EXPECT_TRUE(tableQrPayload("x", "s1", "5").endsWith("?q=czF8NQ=="));
    const QString lao = tableQrPayload("x", "s1", QStringLiteral("ຕູບ 2"));
    const QByteArray decoded = QByteArray::fromBase64(lao.mid(lao.indexOf("q=") + 2).toLatin1(),
            QByteArray::Base64UrlEncoding);
    EXPECT_EQ(QString::fromUtf8(decoded), QStringLiteral("s1|ຕູບ 2"));
}

TEST(TableQr, CounterMode)
{
    TableQrPlan plan("s1", "", "", {});
    EXPECT_TRUE(plan.isCounterMode());
    EXPECT_EQ(plan.title(), QStringLiteral("QR Code ຕິດ"));
    EXPECT_EQ(plan.keys().size(), 10);
    EXPECT_EQ(plan.keys().last(), "10");
    EXPECT_EQ(plan.countText(), " 10  ");
    // Twenty steps down from 10 stop at 1, so 600 steps up end at 601.
    for (int i = 0; i < 20; ++i)
        plan.decrement();
    EXPECT_EQ(plan.keys(), QStringList{"1"});
    for (int i = 0; i < 600; ++i)
        plan.increment();
    EXPECT_EQ(plan.spotCount(), 601);
    EXPECT_FALSE(plan.showsChips());
}

TEST(TableQr, ListModeZonesAndChips)
{
    TableQrPlan legacy("s1", QStringLiteral("ໂຕະ"), "1-3, VIP", {});
    EXPECT_FALSE(legacy.isCounterMode());
    EXPECT_EQ(legacy.keys(), (QStringList{"1", "2", "3", "VIP"}));
    EXPECT_EQ(legacy.countText(), QStringLiteral(" 4 ໂຕະ "));
    EXPECT_EQ(legacy.title(), QStringLiteral("QR Code ຕິດໂຕະ"));

    TableQrPlan plan("s1", QStringLiteral("ໂຕະ"), "", {qrZone("a", "A", "1-2", false), qrZone("b", "B", "5", true)});
    EXPECT_EQ(plan.keys(), (QStringList{"A 1", "A 2", "5"}));
    EXPECT_EQ(plan.unitWord(), QStringLiteral("ບ່ອນນັ່ງ"));
    // Two zones give three chips; the extra one comes first and has the accent colour.
    ASSERT_EQ(plan.chips().size(), 3);
    EXPECT_EQ(plan.chips()[0].color, qrAccentColor);
    EXPECT_EQ(plan.label("5"), "B 5");
    EXPECT_EQ(plan.cardColor("A 1"), 0xFF123456);
    plan.select(QStringLiteral("b"));
    EXPECT_EQ(plan.keys(), QStringList{"5"});
    EXPECT_EQ(plan.countText(), QStringLiteral(" 1 ບ່ອນນັ່ງ "));

    // Blank numbers stand for 40 spots, and with B's single one that makes 41.
    TableQrPlan blank("s1", "", "", {qrZone("a", "A", " ", false), qrZone("b", "B", "1", true)});
    EXPECT_EQ(blank.keys().size(), 41);
    EXPECT_EQ(blank.keys()[39], "A 40");
    // A number shared by two plain zones is kept twice, once for each zone.
    TableQrPlan twice("s1", "", "", {qrZone("a", "A", "1", true), qrZone("b", "B", "1", true)});
    EXPECT_EQ(twice.keys(), (QStringList{"1", "1"}));
    EXPECT_EQ(TableQrPlan("s1", "", "", {qrZone("a", "A", "1", false)}).cardColor("Z 1"), qrAccentColor);
}
