/*
 * Covers what a seller sees while running a live sale: the title, the figures, the buyers, the
 * claim rows and the share text. Most checks build a LiveDetail from JSON shaped like a server
 * reply and compare the derived value or text. The last one uses no such data: it checks the gate
 * that decides, by the order in which requests were issued, whether a late reply may still be
 * shown.
 */
#include "core/storefront/live_control.h"

#include <QDateTime>

#include <gtest/gtest.h>

using base::Json;

namespace {

// The defaults describe a claim entered by staff with no deadline, since a heldUntil of 0 means
// none. Tests then pass only what they vary.
Json liveCfJson(const char *id, const char *code, const char *status, const char *source = "staff", qint64 heldUntil = 0)
{
    return Json{{"id", id}, {"code", code}, {"seq", 1}, {"status", status}, {"source", source}, {"heldUntil", heldUntil},
            {"name", "Keo"}, {"phone", ""}};
}

} // namespace

TEST(LiveControl, BarTitleFollowsTheLiveAndItsState)
{
    EXPECT_EQ(core::liveBarTitle(std::nullopt), QStringLiteral("ໄລບ໌"));
    struct Case
    {
        const char *title;
        const char *status;
        const char *shown;
    } cases[] = {
            {"ເສື້ອ 20:00", "open", "🔴 ເສື້ອ 20:00"},
            {"", "open", "🔴 ໄລບ໌"},
            {"ເສື້ອ 20:00", "closed", "ເສື້ອ 20:00"},
            {"", "ended", "ໄລບ໌"},
    };
    for (const Case &c : cases) {
        const auto live = core::LiveDetail::fromJson({{"session", {{"title", c.title}, {"status", c.status}}}});
        EXPECT_EQ(core::liveBarTitle(live), QString::fromUtf8(c.shown)) << c.title << " " << c.status;
    }
}

TEST(LiveControl, FiguresCountClaimsBuyersAndOrderedAmounts)
{
    // Two ordered claims of a code at 50000, one of a code no longer on sale, one held, one
    // waiting and one expired.
    const auto live = core::LiveDetail::fromJson(
            {{"items", Json::array({Json{{"code", "A1"}, {"price", 50000}, {"qty", 5}}, Json{{"code", "A1"}, {"price", 9}},
                               Json{{"code", "B2"}, {"price", 1000}}})},
                    {"cfs", Json::array({liveCfJson("1", "A1", "ordered"), liveCfJson("2", "A1", "ordered"),
                                    liveCfJson("3", "Z9", "ordered"), liveCfJson("4", "B2", "held"),
                                    liveCfJson("5", "B2", "wait"), liveCfJson("6", "B2", "expired")})},
                    {"buyers", Json::array({Json{{"buyer", "x"}, {"ordered", 2}}, Json{{"buyer", "y"}, {"held", 1}},
                                       Json{{"buyer", "z"}}})}});
    const core::LiveFigures f = core::liveFigures(live);
    // Held and ordered claims count, 1 + 3. The waiting and expired ones do not.
    EXPECT_EQ(f.claimed, 4);
    EXPECT_EQ(f.buyers, 3);
    // Counts buyers with something ordered, not their orders: x has 2 orders but counts once.
    EXPECT_EQ(f.paid, 1);
    // 2 x 50000. The quantity of 5 is the item's, not the claim's, so it does not enter the sum.
    EXPECT_EQ(f.orderedTotal, 100000) << "the first item of the code; a code no longer on sale counts 0";
}

TEST(LiveControl, CodeColumnsByWidth)
{
    // The steps lie just above 560 and 900: each of those widths still gets the smaller number of
    // columns.
    const std::pair<int, int> cases[] = {{1000, 4}, {901, 4}, {900, 3}, {700, 3}, {561, 3}, {560, 2}, {200, 2}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(core::liveCodeColumns(width), columns) << width;
}

TEST(LiveControl, BuyersHoldingComeFirstInTheServersOrder)
{
    // Buyers are split into holding and not holding, and each group keeps its incoming order. So d
    // with 2 held stays behind b with 1, and c with 3 waiting stays behind a.
    const auto live = core::LiveDetail::fromJson({{"buyers", Json::array({Json{{"buyer", "a"}, {"ordered", 1}},
                                                                  Json{{"buyer", "b"}, {"held", 1}}, Json{{"buyer", "c"}, {"wait", 3}},
                                                                  Json{{"buyer", "d"}, {"held", 2}}})}});
    QStringList order;
    for (const core::LiveBuyer &b : core::liveBuyersInOrder(live))
        order << b.buyer();
    EXPECT_EQ(order, (QStringList{"b", "d", "a", "c"}));
    EXPECT_EQ(core::liveBuyerTitle(core::LiveBuyer(Json{{"name", "Keo"}, {"phone", "020"}})), QStringLiteral("Keo · 020"));
    // Without a phone the separator goes too.
    EXPECT_EQ(core::liveBuyerTitle(core::LiveBuyer(Json{{"name", "Keo"}})), QStringLiteral("Keo"));
}

TEST(LiveControl, ClaimRowsAndTheirMenus)
{
    // Built in local time, because the row prints the deadline as local day, month, hour and
    // minute.
    const qint64 until = QDateTime(QDate(2025, 3, 4), QTime(21, 5)).toMSecsSinceEpoch();
    struct Case
    {
        Json cf;
        const char *source;
        bool menu;
        bool extend;
    } cases[] = {
            {liveCfJson("1", "A1", "held", "page", until), "ກົດເອງ · ຈ່າຍກ່ອນ 04/03 21:05", true, true},
            {liveCfJson("2", "A1", "held"), "ຮ້ານລົງ", true, true},
            {liveCfJson("3", "A1", "wait", "page", until), "ກົດເອງ", true, false},
            {liveCfJson("4", "A1", "ordered"), "ຮ້ານລົງ", false, false},
            {liveCfJson("5", "A1", "expired"), "ຮ້ານລົງ", false, false},
            {liveCfJson("6", "A1", "cancelled"), "ຮ້ານລົງ", false, false},
    };
    for (const Case &c : cases) {
        const core::LiveCf cf(c.cf);
        EXPECT_EQ(core::liveCfSource(cf), QString::fromUtf8(c.source)) << cf.id().toStdString();
        EXPECT_EQ(core::liveCfHasMenu(cf), c.menu) << cf.id().toStdString();
        EXPECT_EQ(core::liveCfCanExtend(cf), c.extend) << cf.id().toStdString();
    }
    EXPECT_EQ(core::liveCfTitle(core::LiveCf(Json{{"code", "A1"}, {"name", "Keo"}, {"phone", "020"}})),
            QStringLiteral("A1 · Keo · 020"));
    EXPECT_EQ(core::liveCfTitle(core::LiveCf(Json{{"code", "A1"}, {"name", "Keo"}})), QStringLiteral("A1 · Keo"));
}

TEST(LiveControl, ShareTextAndGreenOverlay)
{
    const auto titled = core::LiveDetail::fromJson({{"session", {{"title", "ເສື້ອ"}}}, {"liveUrl", "https://s.la/l/k"}});
    EXPECT_EQ(core::liveShareText(titled),
            QStringLiteral("🔴 ໄລບ໌ສົດ \"ເສື້ອ\" — ກົດ CF ໄດ້ທີ່ນີ້ (ໃຜກ່ອນໄດ້ກ່ອນ):\nhttps://s.la/l/k"));
    // With no title the quotation marks are dropped as well, so the text does not show an empty
    // pair.
    const auto untitled = core::LiveDetail::fromJson({{"liveUrl", "https://s.la/l/k"}});
    EXPECT_EQ(core::liveShareText(untitled), QStringLiteral("🔴 ໄລບ໌ສົດ — ກົດ CF ໄດ້ທີ່ນີ້ (ໃຜກ່ອນໄດ້ກ່ອນ):\nhttps://s.la/l/k"));
    EXPECT_EQ(core::liveGreenOverlay(QStringLiteral("https://s.la/o")), QStringLiteral("https://s.la/o?bg=green"));
}

TEST(LiveControl, ReplyGateDropsRepliesOlderThanTheOneShown)
{
    // issue() hands out a number when a request starts, and accept() compares it with the newest
    // reply shown so far. Without this, the slow reload would put the state from before the close
    // back on screen.
    core::LiveReplyGate gate;
    const quint64 reload = gate.issue(); // a reload starts
    const quint64 close = gate.issue();  // then the close
    EXPECT_TRUE(gate.accept(close)) << "the close answers first";
    EXPECT_FALSE(gate.accept(reload)) << "the reload started before it is dropped";
    const quint64 next = gate.issue();
    EXPECT_TRUE(gate.accept(next));
    // Only older replies are refused, so an equal number must pass.
    EXPECT_TRUE(gate.accept(next)) << "the same request may be shown again";
}
