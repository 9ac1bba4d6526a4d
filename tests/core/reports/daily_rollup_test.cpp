#include "core/reports/daily_rollup.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <vector>

using base::Json;
using namespace core::rollup;

namespace {

const QString kKip = QStringLiteral("LAK");

qint64 localMs(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
}

} // namespace

TEST(DailyRollup, CostSignatureSortsBeforeHashing)
{
    const core::CostMap costs{{QStringLiteral("A1"), 2500}, {QStringLiteral("B2"), 0}};
    const core::CostMap foreign{{QStringLiteral("B2"), 75.5}};
    EXPECT_EQ(costSignature(costs, foreign), QStringLiteral("3-e810c0dd"));
    // Another insertion order, the same entries.
    core::CostMap again;
    again.insert(QStringLiteral("B2"), 0);
    again.insert(QStringLiteral("A1"), 2500);
    EXPECT_EQ(costSignature(again, foreign), QStringLiteral("3-e810c0dd"));
    EXPECT_NE(costSignature({{QStringLiteral("A1"), 2501}, {QStringLiteral("B2"), 0}}, foreign),
            QStringLiteral("3-e810c0dd"));
    EXPECT_EQ(costSignature({}, {}).left(2), QStringLiteral("0-"));
}

TEST(DailyRollup, DayKeyIsTheLocalCalendarDay)
{
    // Vientiane is UTC+7: 23:59 and 00:01 local are two days, though one UTC day.
    EXPECT_EQ(dayKeyOfMs(localMs(2025, 3, 7, 23, 59)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(dayKeyOfMs(localMs(2025, 3, 8, 0, 1)), QStringLiteral("2025-03-08"));
    EXPECT_EQ(dayKeyOfMs(localMs(987, 1, 2, 12, 0)), QStringLiteral("987-01-02"));
}

// LocalTimes against QDateTime's own conversion of each instant, in zones with and without
// summer time (Lord Howe moves half an hour, Sao Paulo stopped in 2019): instants a
// millisecond either side of each change of offset and of each local midnight, a sweep at an
// odd step, years the zones' history makes odd, and times read out of order.
TEST(DailyRollup, LocalTimesAreTheFullConversions)
{
    const QByteArray kept = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        qputenv("TZ", kept);
        tzset();
    });
    const char *zones[] = {"Asia/Vientiane", "Europe/Berlin", "Australia/Lord_Howe",
            "America/Sao_Paulo", "UTC"};
    for (const char *zone : zones) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        const QTimeZone tz(zone);
        ASSERT_TRUE(tz.isValid());
        std::vector<qint64> instants;
        for (int year : {1900, 1945, 1970, 1971, 2016, 2018, 2019, 2025, 2099, 2100, 2300}) {
            const qint64 jan = QDateTime(QDate(year, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
            for (qint64 d : {-1, 0, 1})
                instants.push_back(jan + d);
            for (const QTimeZone::OffsetData &t : tz.transitions(
                         QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC),
                         QDateTime(QDate(year, 12, 31), QTime(23, 0), Qt::UTC))) {
                const qint64 at = t.atUtc.toMSecsSinceEpoch();
                for (qint64 d : {-3600001, -1, 0, 1, 3599999})
                    instants.push_back(at + d);
            }
        }
        for (QDate day(2018, 1, 1); day < QDate(2020, 1, 1); day = day.addDays(9)) {
            const qint64 midnight = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
            for (qint64 d : {-1, 0, 1})
                instants.push_back(midnight + d);
        }
        for (qint64 t = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(), i = 0;
                i < 2000; ++i, t += 4409999)
            instants.push_back(t);
        LocalTimes times;
        int wrong = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const qint64 ms : instants) {
                const QDateTime full = QDateTime::fromMSecsSinceEpoch(ms);
                const LocalTimes::DayHour read = times.at(ms);
                if (read.date != full.date() || read.hour != full.time().hour()) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << ms << ": " << read.date.toString(Qt::ISODate).toStdString()
                                      << " " << read.hour << " against "
                                      << full.toString(Qt::ISODateWithMs).toStdString();
                }
            }
            std::reverse(instants.begin(), instants.end());
        }
        EXPECT_EQ(dayKeyOfMs(instants.front(), times), dayKeyOfMs(instants.front()));
    }
}

TEST(DailyRollup, AddsAnOrderByItsPayment)
{
    struct Case
    {
        const char *name;
        Json order;
        double sales, cogs, cash, transfer;
    };
    const Json line = {{"product", {{"id", "P1"}, {"cost", 300}}}, {"quantity", 2}, {"unitQty", 3}};
    const Case cases[] = {
            {"cash", {{"finalAmount", 1000}, {"paymentMethod", "Cash"}}, 1000, 0, 1000, 0},
            {"qr", {{"finalAmount", 1000}, {"paymentMethod", "QR"}}, 1000, 0, 0, 1000},
            {"split with map",
                    {{"finalAmount", 1000}, {"paymentMethod", "Split"},
                            {"splitPayments", {{"Cash", 400}, {"Transfer", 600}}}},
                    1000, 0, 400, 600},
            // Paid beyond the amount: the change comes out of the cash part.
            {"split with change",
                    {{"finalAmount", 95000}, {"paymentMethod", "Split"},
                            {"splitPayments", {{"Cash", 50000}, {"Transfer", 50000}}}},
                    95000, 0, 45000, 50000},
            {"split without map", {{"finalAmount", 1000}, {"paymentMethod", "Split"}}, 1000, 0,
                    1000, 0},
            {"credit", {{"finalAmount", 100000}, {"paymentMethod", "Credit"}, {"creditBalance", 40000}},
                    100000, 0, 60000, 0},
            {"line cost from the order", {{"finalAmount", 1000}, {"items", Json::array({line})}},
                    1000, 1800, 1000, 0},
            // Fractions an older device stored: each amount, part and line cost is rounded once
            // as read, so the day holds what each bill shows.
            {"fractions",
                    {{"finalAmount", 1000.5}, {"paymentMethod", "Split"},
                            {"splitPayments", {{"Cash", 400.4}, {"Transfer", 600.1}}},
                            {"items",
                                    Json::array({{{"product", {{"id", "P1"}, {"cost", 2.5}}},
                                            {"quantity", 3}}})}},
                    1001, 8, 400, 600},
            // The amount is read, then the lines stop at a text quantity: the sale stays
            // counted with what was added before.
            {"bad line", {{"finalAmount", 500}, {"items", Json::array({{{"quantity", "x"}}})}}, 500,
                    0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DayFigures day;
        EXPECT_TRUE(addOrder(day, c.order, {}, {}, kKip));
        EXPECT_DOUBLE_EQ(day[0], c.sales);
        EXPECT_DOUBLE_EQ(day[1], 1);
        EXPECT_DOUBLE_EQ(day[2], c.cogs);
        EXPECT_DOUBLE_EQ(day[3], c.cash);
        EXPECT_DOUBLE_EQ(day[4], c.transfer);
    }
}

TEST(DailyRollup, CatalogueCostAboveZeroReplacesTheLineCost)
{
    const Json order = {{"finalAmount", 1000},
            {"items",
                    Json::array({{{"product", {{"id", "P1"}, {"cost", 300}}}, {"quantity", 2}},
                            {{"product", {{"id", "P2"}, {"cost", 100}}}, {"quantity", 1}}})}};
    DayFigures day;
    addOrder(day, order, {{QStringLiteral("P1"), 500}, {QStringLiteral("P2"), 0}}, {}, kKip);
    EXPECT_DOUBLE_EQ(day[2], 2 * 500 + 100);
}

TEST(DailyRollup, SkippedStatusesAndMerge)
{
    for (const char *s : {"voided", "pending", "awaiting"}) {
        DayFigures day;
        EXPECT_FALSE(addOrder(day, {{"status", s}, {"finalAmount", 10}}, {}, {}, kKip)) << s;
        EXPECT_FALSE(isCountedStatus(QString::fromLatin1(s)));
    }
    EXPECT_TRUE(isCountedStatus({}));

    DayFigures page;
    page[0] = 10;
    page[1] = 1;
    page[5] = 2.5;
    // A stored record keeps its member order and gains the missing ones at its end.
    const Json merged = mergeRecord(Json{{"bills", 2}, {"sales", 5}}, page);
    EXPECT_EQ(merged.begin().key(), "bills");
    EXPECT_EQ(merged["bills"], 3);
    EXPECT_DOUBLE_EQ(merged["sales"].get<double>(), 15);
    EXPECT_DOUBLE_EQ(merged["thbSales"].get<double>(), 2.5);
    // Anything but an object starts from a fresh record.
    const Json fresh = mergeRecord(Json("garbage"), page);
    EXPECT_EQ(fresh.size(), 9u);
    EXPECT_EQ(fresh.begin().key(), "sales");
}
