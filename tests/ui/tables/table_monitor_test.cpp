/*
 * Drives the monitor and its detail sheet as a user would, by finding widgets by object name,
 * clicking them and comparing their texts. The usual path is to store rounds, open the monitor,
 * wait until a card shows them, tap the card and work in the sheet. Because the screen follows the
 * store asynchronously, a step that depends on stored data waits for its widget before touching
 * it. Edits are checked both on screen and, where they matter, in the stored document. Bills that
 * involve time move the manual clock, so no test waits for real time to pass.
 */
#include "ui/tables/table_monitor_fixture.h"
#include "support/money_values.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tabletest;

namespace tabletest {

// Cards are looked up as plain widgets, so click() does not serve them and a real mouse event is
// sent to a point near the card's top left corner. The key is what follows the card's name prefix:
// 2 in a plain zone, VIP 1 in a named one.
void TableMonitorTest::tapCard(const QString &key)
{
    auto *card = root->findChild<QWidget *>(QStringLiteral("table-card-") + key);
    ASSERT_TRUE(card) << key.toStdString();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    testsupport::spin(5);
}

} // namespace tabletest

namespace {

// The price of one hour: the running clock test below reaches 60000 after 60 minutes at the same
// rate.
const core::TimeRate hourly{60000};

TEST_F(TableMonitorTest, OneZoneHasNoChipsNorHeadersAndNamesTheUnit)
{
    putRound("TBL-1", "Table 2", Json::array({lineJson("p", 1, 10000)}));
    open({zone("main", "ໂຕະ", "1-4")});
    EXPECT_FALSE(has(QStringLiteral("table-chips")));
    EXPECT_FALSE(has(QStringLiteral("table-zone-header-main")));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-pill-2")) == u"1 ບິນ"; }));
    tapCard(QStringLiteral("2"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-move")); }));
    // The unit word in these texts is the zone's own name.
    EXPECT_EQ(text(QStringLiteral("table-move")), QStringLiteral("ຍ້າຍໂຕະ"));
    EXPECT_EQ(text(QStringLiteral("table-merge")), QStringLiteral("ລວມໂຕະ"));
    EXPECT_EQ(text(QStringLiteral("table-detail-title")), QStringLiteral("ໂຕະ 2 — ລາຍການທີ່ສັ່ງ"));
}

// Without zones the numbers list alone makes the cards. A single number and a range can be mixed:
// 1 and 2-3 give cards 1, 2 and 3, and no card 4.
TEST_F(TableMonitorTest, EmptyZonesGiveTheLegacyPlainZone)
{
    open({}, {QStringLiteral("1"), QStringLiteral("2-3")});
    EXPECT_TRUE(has(QStringLiteral("table-card-1")));
    EXPECT_TRUE(has(QStringLiteral("table-card-3")));
    EXPECT_FALSE(has(QStringLiteral("table-card-4")));
    EXPECT_FALSE(has(QStringLiteral("table-chips")));
    EXPECT_EQ(screen->model().spotWord(), QStringLiteral("ໂຕະ"));
}

// Table 99 lies in no zone, yet its money must stay visible. Its two rounds share one card, with
// 10000 and 5000 adding up to 15,000. The round with an empty name and the Take-away round get no
// card.
TEST_F(TableMonitorTest, OtherPlacesGroupUnknownTablesAndSurviveTheFilter)
{
    putRound("TBL-1", "Table 99", Json::array({lineJson("p", 1, 10000)}));
    putRound("TBL-2", "Table 99", Json::array({lineJson("p", 1, 5000)}));
    putRound("TBL-3", "", Json::array({lineJson("p", 1, 5000)}));
    putRound("TBL-4", "Take-away", Json::array({lineJson("p", 1, 5000)}));
    open({zone("main", "ໂຕະ", "1-4"), zone("zv", "VIP", "1-2")});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-other-places")); }));
    EXPECT_EQ(text(QStringLiteral("table-pill-99")), QStringLiteral("2 ບິນ"));
    EXPECT_EQ(text(QStringLiteral("table-amount-99")), QStringLiteral("15,000 ກີບ"));
    auto *others = root->findChild<QWidget *>(QStringLiteral("table-other-places"));
    // The pattern is anchored at the start, so only the card frames count and not the pills or
    // amounts inside them. One match means the two other rounds added no card.
    EXPECT_EQ(others->findChildren<QFrame *>(QRegularExpression(QStringLiteral("^table-card-")))
                      .size(),
            1);
    EXPECT_TRUE(has(QStringLiteral("table-chips")));
    EXPECT_TRUE(has(QStringLiteral("table-zone-header-zv")));

    click(QStringLiteral("table-chip-zv"));
    testsupport::spin(5);
    EXPECT_FALSE(has(QStringLiteral("table-card-1")));
    EXPECT_TRUE(has(QStringLiteral("table-card-VIP 1")));
    EXPECT_TRUE(has(QStringLiteral("table-card-99"))) << "the filter keeps the other places";
    // With more than one zone the word is a general one for a seat, where a single plain zone uses
    // the word for table.
    EXPECT_EQ(screen->model().spotWord(), QStringLiteral("ບ່ອນນັ່ງ"));
}

TEST_F(TableMonitorTest, TableChargeIsAddedToTheBill)
{
    // The 20000 is the total of both units, so the bill is 20000 plus the charge of 5000, not
    // 40000 plus 5000.
    putRound("TBL-1", "Table 1", Json::array({lineJson("p", 2, 20000)}));
    open({zone("main", "ໂຕະ", "1-4", 5000)});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    EXPECT_EQ(text(QStringLiteral("table-amount-1")), QStringLiteral("25,000 ກີບ"));
    // Only the beginning is compared, which leaves the rest of the charge text open.
    EXPECT_TRUE(text(QStringLiteral("table-charge-1")).startsWith(QStringLiteral("ຄ່າໂຕະ 5,000")));
    EXPECT_FALSE(has(QStringLiteral("table-amount-2"))) << "a free spot shows no amount";
}

// The start button sits on the card, so pressing it must neither count as a tap that opens the
// sheet nor touch the clock of a neighbouring spot.
TEST_F(TableMonitorTest, TimedFreeSpotStartsItsClock)
{
    open({zone("main", "ໂຕະ", "1-4", 0, hourly)});
    EXPECT_EQ(text(QStringLiteral("table-pill-1")), QStringLiteral("ວ່າງ"));
    EXPECT_EQ(text(QStringLiteral("table-start-1")), QStringLiteral("ເລີ່ມ"));
    click(QStringLiteral("table-start-1"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-pill-1")) == u"ກຳລັງໃຊ້"; }));
    EXPECT_TRUE(has(QStringLiteral("table-clock-1")));
    EXPECT_FALSE(has(QStringLiteral("table-start-1")));
    EXPECT_FALSE(has(QStringLiteral("table-detail"))) << "starting opens nothing";
    EXPECT_EQ(text(QStringLiteral("table-pill-2")), QStringLiteral("ວ່າງ"));
}

// With no rate and no rounds there is nothing to show in a sheet, so the tap goes straight to
// ordering. The result carries the full table name, although the card's key is just 3.
TEST_F(TableMonitorTest, FreeSpotWithoutRateTakesAnOrder)
{
    open({zone("main", "ໂຕະ", "1-4")});
    tapCard(QStringLiteral("3"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].kind, ui::TableMonitorResult::Kind::OrderFor);
    EXPECT_EQ(results[0].orderFor, QStringLiteral("Table 3"));
    testsupport::spin(5);
    // A depth of 1 means that only the home page is left.
    EXPECT_EQ(root->navigator()->depth(), 1) << "the monitor closed";
}

TEST_F(TableMonitorTest, BackGivesNoResult)
{
    open({zone("main", "ໂຕະ", "1-4")});
    click(QStringLiteral("table-monitor-back"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].kind, ui::TableMonitorResult::Kind::None);
    // The result is sent before the screen is deleted, so the ticker is still attached at this
    // point. It is released only when the deferred deletion runs, hence the spin and the flush
    // before the next check.
    EXPECT_EQ(ticker.attachCount(), 1);
    testsupport::spin(5);
    uitest::flushDeletes();
    EXPECT_EQ(ticker.attachCount(), 0) << "the ticker is detached on close";
}

// Cards are built for the visible part and dropped again when scrolled far away, so the count
// stays bounded however many tables a zone has. Code that looks up a card by name must therefore
// expect it to be absent.
TEST_F(TableMonitorTest, LargeZoneBuildsOnlyTheCardsInView)
{
    open({zone("main", "ໂຕະ", "1-200")});
    const int built = screen->builtCardCount();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 60);
    EXPECT_TRUE(has(QStringLiteral("table-card-1")));
    EXPECT_FALSE(has(QStringLiteral("table-card-200")));

    auto *scroll = root->findChild<QScrollArea *>(QStringLiteral("table-monitor-scroll"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    testsupport::spin(5);
    // Dropped cards are deleted later, so without the flush card 1 could still be found.
    uitest::flushDeletes();
    EXPECT_TRUE(has(QStringLiteral("table-card-200")));
    EXPECT_FALSE(has(QStringLiteral("table-card-1"))) << "cards far out are dropped";
    EXPECT_LT(screen->builtCardCount(), 60);
}

TEST_F(TableMonitorTest, CardsFillTheRowsAsTheWidthAllows)
{
    root->resize(1366, 768);
    testsupport::spin(5);
    open({zone("main", "ໂຕະ", "1-12")});
    // Two cards are in the same row when their tops have the same height in the window. A missing
    // card gives -1, which is why card 1 is checked first: otherwise two missing cards would
    // compare as equal.
    const auto rowOf = [&](const char *key) {
        QWidget *card = root->findChild<QWidget *>(QStringLiteral("table-card-") + QLatin1String(key));
        return card ? card->mapTo(root.get(), QPoint()).y() : -1;
    };
    ASSERT_GE(rowOf("1"), 0);
    EXPECT_EQ(rowOf("2"), rowOf("1")) << "a wide screen puts cards side by side";
    EXPECT_EQ(rowOf("7"), rowOf("1")) << "seven cards of 168 px fit in 1366 px";
    // Seven cards need at least 7 x 168 = 1176 px, which 1024 px cannot hold, while five need 840
    // px before gaps. The screen is already open here, so this also covers laying out again after
    // a resize.
    root->resize(1024, 600);
    testsupport::spin(5);
    EXPECT_EQ(rowOf("5"), rowOf("1"));
    EXPECT_GT(rowOf("7"), rowOf("1")) << "a narrower screen wraps sooner";
}

// Qt reads a single ampersand in a button's text as the mark of a shortcut key, so the chip has to
// double it for one to be drawn.
TEST_F(TableMonitorTest, AZoneNamedWithAnAmpersandKeepsItOnItsChip)
{
    open({zone("main", "ໂຕະ", "1-2"), zone("ab", "ສວນ&ລານ", "1-2")});
    auto *chip = root->findChild<QPushButton *>(QStringLiteral("table-chip-ab"));
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->text().contains(QStringLiteral("ສວນ&&ລານ"))) << "a lone & would underline ລ";
}

// --- the detail sheet

TEST_F(TableMonitorTest, PlusAndMinusWriteTheStoredRound)
{
    putRound("TBL-1", "Table 1", Json::array({lineJson("p", 2, 30000)}));
    putRound("TBL-2", "Table 1", Json::array({lineJson("q", 0, 5000)}));
    open({zone("main", "ໂຕະ", "1-4")});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-qty-1-0")) == u"2"; }));
    EXPECT_EQ(text(QStringLiteral("table-round-1")), QStringLiteral("ຮອບ 1"));
    EXPECT_EQ(text(QStringLiteral("table-bill-total")), QStringLiteral("35,000 ກີບ"));

    click(QStringLiteral("table-plus-1-0"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-qty-1-0")) == u"3"; }));
    EXPECT_EQ(text(QStringLiteral("table-line-total-1-0")), QStringLiteral("45,000"));
    // Both stored amounts must follow the edited line, not just the text on the sheet.
    EXPECT_DOUBLE_EQ(stored("TBL-1")["finalAmount"].get<double>(), 45000);
    EXPECT_DOUBLE_EQ(stored("TBL-1")["totalAmount"].get<double>(), 45000);

    click(QStringLiteral("table-plus-2-0"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-qty-2-0")) == u"1"; }));
    EXPECT_EQ(text(QStringLiteral("table-line-total-2-0")), QStringLiteral("5,000"));
    EXPECT_EQ(text(QStringLiteral("table-bill-total")), QStringLiteral("50,000 ກີບ"));
}

// Each tap must build on the result of the one before and not on the quantity on screen. Counting
// from the shown 2 twice would end at 3 and 45000; the right outcome is 4 x 15000 = 60000.
TEST_F(TableMonitorTest, TwoTapsInOneTurnBothCount)
{
    putRound("TBL-1", "Table 1", Json::array({lineJson("p", 2, 30000)}));
    open({zone("main", "ໂຕະ", "1-4")});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-plus-1-0")); }));
    auto *plus = root->findChild<QAbstractButton *>(QStringLiteral("table-plus-1-0"));
    plus->click();
    plus->click(); // the sheet still shows quantity 2
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-qty-1-0")) == u"4"; }));
    EXPECT_DOUBLE_EQ(stored("TBL-1")["finalAmount"].get<double>(), 60000);
}

// Going below one unit removes the line, and a round left without lines is deleted rather than
// kept empty. The sheet stays open on the freed table and can still start an order for it.
TEST_F(TableMonitorTest, MinusOnTheLoneLineDeletesTheRoundAndFreesTheTable)
{
    putRound("TBL-1", "Table 1", Json::array({lineJson("p", 1, 10000)}));
    open({zone("main", "ໂຕະ", "1-4")});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-minus-1-0")); }));
    click(QStringLiteral("table-minus-1-0"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-free")); }));
    // Null here means that the document no longer exists, not that its items are empty.
    EXPECT_TRUE(stored("TBL-1").is_null());
    EXPECT_EQ(text(QStringLiteral("table-free")), QStringLiteral("ໂຕະວ່າງແລ້ວ 🎉"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("table-pill-1")) == u"ວ່າງ"; }));

    click(QStringLiteral("table-order-food"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].orderFor, QStringLiteral("Table 1"));
}

TEST_F(TableMonitorTest, AddOnButtonsOnlyWhereAddOnsFit)
{
    // The monitor needs at least one add-on product to offer, or no line would have a button and
    // the checks below would pass for the wrong reason.
    core::Product egg(
            QStringLiteral("egg"), QStringLiteral("ໄຂ່"), testmoney::kip(3000), QStringLiteral("Topping"), {});
    // One line of each sort: a plain dish, a line attached to N-p, and a product from the add-on
    // category itself. Only the first may be extended.
    putRound("TBL-1", "Table 1",
            Json::array({lineJson("p", 1, 10000), lineJson("e", 1, 3000, "Food", "N-p"),
                    lineJson("t", 1, 2000, "Topping")}));
    // Both lines name a parent, which makes the whole round an add-on round and gives its title
    // the plus mark.
    putRound("TBL-2", "Table 1",
            Json::array({lineJson("e", 1, 3000, "Food", "N-p"),
                    lineJson("f", 1, 3000, "Food", "N-p")}));
    open({zone("main", "ໂຕະ", "1-4")}, {QStringLiteral("1-4")}, {egg});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-line-1-0")); }));
    EXPECT_TRUE(has(QStringLiteral("table-addon-0-p")));
    EXPECT_FALSE(has(QStringLiteral("table-addon-1-e"))) << "an add-on line takes none";
    EXPECT_FALSE(has(QStringLiteral("table-addon-2-t"))) << "an add-on product takes none";
    EXPECT_EQ(text(QStringLiteral("table-round-2")), QStringLiteral("ຮອບ 2 · ➕ ເພີ່ມ"));
    EXPECT_EQ(text(QStringLiteral("table-line-detail-1-1")), QStringLiteral("➕ ໃສ່ N-p"));
    EXPECT_FALSE(has(QStringLiteral("table-line-detail-1-0"))) << "a plain line has no detail";
}

// A pick goes through the monitor's save callback and becomes a round of its own; the first round
// is left alone. The second half repeats the pick with a failing save, which must end in an error
// dialog.
TEST_F(TableMonitorTest, AddOnPickIsSavedAsANewRound)
{
    core::Product egg(
            QStringLiteral("egg"), QStringLiteral("ໄຂ່"), testmoney::kip(3000), QStringLiteral("Topping"), {});
    putRound("TBL-1", "Table 1", Json::array({lineJson("p", 1, 10000)}), 4);
    open({zone("main", "ໂຕະ", "1-4")}, {QStringLiteral("1-4")}, {egg});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-amount-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-addon-0-p")); }));
    click(QStringLiteral("table-addon-0-p"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("addon-egg")); }));
    click(QStringLiteral("addon-egg"));
    click(QStringLiteral("addon-send"));
    // The new round shows up only after it has been stored and read back, so the callback has
    // certainly run by then.
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-round-2")); }));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].first, QStringLiteral("Table 1"));
    ASSERT_EQ(saved[0].second.size(), 1);
    // The link to the dish is its name, not its id.
    EXPECT_EQ(saved[0].second[0].addOnTo, QStringLiteral("N-p"));
    EXPECT_EQ(text(QStringLiteral("table-round-2")), QStringLiteral("ຮອບ 2 · ➕ ເພີ່ມ"));

    failSave = true;
    ASSERT_TRUE(waitFor([&] {
        // The closed sheet remains findable until its deferred deletion runs. Flushing inside the
        // wait makes sure that the next addon-egg found belongs to the new sheet.
        uitest::flushDeletes();
        return !has(QStringLiteral("addOnSheet"));
    }));
    click(QStringLiteral("table-addon-0-p"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("addon-egg")); }));
    click(QStringLiteral("addon-egg"));
    click(QStringLiteral("addon-send"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("actionDialog")); }))
            << "a failed save shows the error dialog";
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ເພີ່ມບໍ່ໄດ້"));
    // The failed attempt is recorded as well, which shows that the callback was reached and the
    // dialog came from its error.
    EXPECT_EQ(saved.size(), 2);
}

// A timed spot opens its sheet even with no rounds, unlike an untimed one, because the clock has
// to be started somewhere. With neither a running clock nor a round there is nothing to charge, so
// the pull button is there but disabled.
TEST_F(TableMonitorTest, TimedTableWithoutRoundsShowsTheClockPanel)
{
    open({zone("main", "ໂຕະ", "1-4", 0, hourly)});
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-hint")); }));
    EXPECT_EQ(text(QStringLiteral("table-hint")), QStringLiteral("ກົດ \"ເລີ່ມ\" ເມື່ອລູກຄ້າເລີ່ມໃຊ້"));
    EXPECT_TRUE(has(QStringLiteral("seat-timer-panel")));
    auto *pull = root->findChild<QPushButton *>(QStringLiteral("table-pull"));
    ASSERT_TRUE(pull);
    EXPECT_FALSE(pull->isEnabled());
    EXPECT_EQ(pull->text(), QStringLiteral("ຄິດເງິນ"));
    EXPECT_EQ(text(QStringLiteral("table-bill-total")), QStringLiteral("0 ກີບ"));
}

} // namespace

namespace {

// A running clock alone makes the table payable: the pull button is enabled without any order, and
// its text says that it stops the clock too.
TEST_F(TableMonitorTest, RunningClockIsChargedInTheLiveTotal)
{
    open({zone("main", "ໂຕະ", "1-4", 5000, core::TimeRate{60000})});
    click(QStringLiteral("table-start-1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-clock-1")); }));
    tapCard(QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("table-bill-total")); }));
    auto *pull = root->findChild<QPushButton *>(QStringLiteral("table-pull"));
    ASSERT_TRUE(pull);
    EXPECT_TRUE(pull->isEnabled());
    EXPECT_EQ(pull->text(), QStringLiteral("ຢຸດ & ຄິດເງິນ"));
    EXPECT_EQ(text(QStringLiteral("table-hint")), QStringLiteral("ຍັງບໍ່ໄດ້ສັ່ງເຄື່ອງ — ກົດ \"ສັ່ງເພີ່ມ\" ໄດ້"));
    // The pointer is kept so that it can be compared after the tick; a rebuilt sheet would have a
    // new title label.
    auto *title = root->findChild<QLabel *>(QStringLiteral("table-detail-title"));
    // The clock counts milliseconds, so this is 60 minutes. The bill becomes the charge of 5000
    // plus one hour at 60000, which is 65,000.
    clock.advance(60 * 60000);
    // The new total reaches the label through the event loop, so it needs a few turns before the
    // text is read.
    testsupport::spin(3);
    EXPECT_EQ(text(QStringLiteral("table-bill-total")), QStringLiteral("65,000 ກີບ"))
            << "the charge and an hour of the rate";
    EXPECT_EQ(root->findChild<QLabel *>(QStringLiteral("table-detail-title")), title)
            << "a tick rebuilds nothing but the total";
}

} // namespace
