// Service takings (tickets, parking, rent) booked as orders and voided.

#include "data/orders/service_sale.h"
#include "support/money_values.h"

#include "data/orders/booking_fixture.h"

namespace {

using namespace repotest;
using bookingtest::BookingTest;

// Books service takings through data::ServiceSale and reads the stored order back to check its
// amounts, payment method, shift and void. ticket() builds the one-line cart most of the tests
// hand to record, and orderPayload then shows what was kept. record must come before reverse,
// since reverse works on an id already stored.
class ServiceSaleTest : public BookingTest
{
protected:
    static QList<core::CartItem> ticket(double price)
    {
        // The line holds two units and their total, so ticket(20000) comes to 40000, the figure
        // the order is expected to store.
        return {lineOf(core::Product(QStringLiteral("tk"), QStringLiteral("Entry"), testmoney::money(price, "LAK"),
                               QStringLiteral("Service"), QString()),
                2, 2 * price)};
    }
};

TEST_F(ServiceSaleTest, RecordsOnceByItsId)
{
    data::ServiceSale sale(*shop);
    const QString id = sale.record(QStringLiteral("Noy"), {{"tickets", {"A1", "A2"}}},
            QStringLiteral("TKT-b1"), ticket(20000), QStringLiteral("Transfer"),
            QStringLiteral("sh1"));
    EXPECT_EQ(id, QStringLiteral("TKT-b1"));
    // Cashier, price and method all differ here, yet the first order stays: the checks below still
    // find Noy, Transfer and 40000.
    EXPECT_EQ(sale.record(QStringLiteral("Keo"), {}, id, ticket(1), QStringLiteral("Cash"), {}),
            id);
    EXPECT_EQ(opsOf("order_create").size(), 1u);

    const Json o = orderPayload(id);
    EXPECT_EQ(o["orderType"], "Service");
    EXPECT_EQ(o["paymentMethod"], "Transfer");
    EXPECT_EQ(o["finalAmount"], 40000.0);
    EXPECT_EQ(o["amountReceived"], 40000.0);
    EXPECT_EQ(o["cashierName"], "Noy");
    EXPECT_EQ(o["shiftId"], "sh1");
    EXPECT_EQ(o["tickets"], (Json{"A1", "A2"}));
    EXPECT_EQ(o["queueNumber"], 0);
    EXPECT_EQ(o["memberId"], nullptr);
    EXPECT_EQ(o.back(), (Json{"A1", "A2"})) << "extra comes last";
}

TEST_F(ServiceSaleTest, MethodsShiftAndOverrides)
{
    struct Case
    {
        const char *method;
        const char *stored;
    };
    // Only the exact spelling "Transfer" is kept; a lower-case or empty method is stored as Cash.
    const Case cases[] = {{"Transfer", "Transfer"}, {"transfer", "Cash"}, {"QR", "Cash"},
            {"", "Cash"}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // Each case needs its own id, PRK-1 to PRK-4, because record leaves an order that already
        // exists unchanged.
        const QString id = data::ServiceSale(*shop).record(QStringLiteral("Noy"), {},
                QStringLiteral("PRK-%1").arg(++n), ticket(5000), QString::fromUtf8(c.method),
                QString());
        const Json o = orderPayload(id);
        EXPECT_EQ(o["paymentMethod"], c.stored);
        EXPECT_FALSE(o.contains("shiftId"));
    }
    // Fields in the extra map win over the arguments: sh9 replaces sh1, and Rent replaces the
    // default Service.
    const QString id = data::ServiceSale(*shop).record(QStringLiteral("Noy"),
            {{"shiftId", "sh9"}, {"orderType", "Rent"}, {"tenantId", "t1"}},
            QStringLiteral("RNT-1"), {}, QStringLiteral("Cash"), QStringLiteral("sh1"));
    const Json o = orderPayload(id);
    EXPECT_EQ(o["shiftId"], "sh9");
    EXPECT_EQ(o["orderType"], "Rent");
    EXPECT_EQ(o["finalAmount"], 0.0) << "a sale of nothing is stored like any other";
}

TEST_F(ServiceSaleTest, Reverse)
{
    data::ServiceSale sale(*shop);
    EXPECT_FALSE(sale.reverse(QStringLiteral("RNT-none"), QStringLiteral("x")));
    const QString id = sale.record(QStringLiteral("Noy"), {}, QStringLiteral("RNT-7"),
            ticket(100000), QStringLiteral("Cash"), {});
    EXPECT_TRUE(sale.reverse(id, QString()));
    EXPECT_EQ(orderPayload(id)["status"], "voided");
    EXPECT_EQ(orderPayload(id)["voidReason"], q("ຍົກເລີກ"));
    // Emptied so that anything queued afterwards could only come from the second reverse.
    clearOutbox();
    EXPECT_FALSE(sale.reverse(id, QStringLiteral("again")));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(orderPayload(id)["voidReason"], q("ຍົກເລີກ"));
}

} // namespace
