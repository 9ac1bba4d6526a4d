// The PIN pad's create mode on real widgets: the button's limits, the two entries, the
// mismatch that starts again, cancel, and the shake's swing.

#include "ui/staff/pin_pad.h"

#include "base/async.h"
#include "support/async_test.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the PIN pad by clicking its named keys while a spawned coroutine waits in showPinCreate
// for the outcome. A PIN comes back after two equal entries, and a mismatch puts the pad back on
// its first step with the coroutine still waiting. The last test needs no widgets and checks the
// shake curve by itself.
class PinCreateTest : public uitest::StorePageTest
{
protected:
    void type(const QString &digits)
    {
        for (QChar c : digits)
            click((u"pin-key-"_s + c).toLatin1().constData());
    }
    QPushButton *next() { return find<QPushButton>("pinNext"); }
};

TEST_F(PinCreateTest, TwoMatchingEntriesGiveThePinAndAMismatchStartsAgain)
{
    // The outer optional is set once the coroutine has ended and the inner one holds the PIN, so
    // "still open" and "cancelled" can be told apart.
    std::optional<std::optional<QString>> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await ui::showPinCreate(root.get(), u"ຕັ້ງ PIN ຂອງ Noy"_s); };
    base::spawn(run(), u"test"_s);
    settle();
    ASSERT_TRUE(find<ui::PinPadDialog>("pinPad"));
    EXPECT_EQ(find<QLabel>("pinSubtitle")->text(), u"ພິມ PIN 4–6 ໂຕເລກ"_s);
    // Next turns on at the fourth digit and stays on through the seventh click, which adds nothing
    // to the entry.
    for (int n = 1; n <= 7; ++n) {
        click("pin-key-1");
        EXPECT_EQ(next()->isEnabled(), n >= 4) << n;
    }
    EXPECT_EQ(find<ui::PinPadDialog>("pinPad")->model()->entry(), u"111111"_s) << "a seventh digit is ignored";
    // Six deletes empty the full pad; otherwise the digits typed next would be ignored.
    for (int i = 0; i < 6; ++i)
        click("pinDelete");
    type(u"1234"_s);
    click("pinNext");
    EXPECT_EQ(find<QLabel>("pinSubtitle")->text(), u"ພິມ PIN ອີກຮອບເພື່ອຢືນຢັນ"_s);
    EXPECT_EQ(next()->text(), u"ບັນທຶກ PIN"_s);
    type(u"1235"_s);
    click("pinNext");
    EXPECT_EQ(find<QLabel>("pinError")->text(), u"PIN 2 ຮອບບໍ່ກົງກັນ — ເລີ່ມໃໝ່"_s);
    EXPECT_EQ(find<QLabel>("pinSubtitle")->text(), u"ພິມ PIN 4–6 ໂຕເລກ"_s);
    EXPECT_EQ(next()->text(), u"ຕໍ່ໄປ"_s);
    EXPECT_FALSE(result);

    type(u"987654"_s);
    click("pinNext");
    type(u"987654"_s);
    click("pinNext");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, u"987654"_s);
}

TEST_F(PinCreateTest, CancelGivesNothing)
{
    std::optional<std::optional<QString>> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await ui::showPinCreate(root.get(), u"x"_s); };
    base::spawn(run(), u"test"_s);
    settle();
    type(u"1234"_s);
    click("pinCancel");
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

TEST(PinPadModel, TheShakeSwingsEightTimesAndComesToRest)
{
    // The swing changes side while its size shrinks in line with 10 * (1 - t): 8.75 at 0.125, 7.5
    // at 0.25, and 0 at the end.
    EXPECT_DOUBLE_EQ(ui::PinPadModel::shakeOffset(0.125), -8.75);
    EXPECT_DOUBLE_EQ(ui::PinPadModel::shakeOffset(0.25), 7.5);
    EXPECT_DOUBLE_EQ(ui::PinPadModel::shakeOffset(1), 0);
}

} // namespace
