/*
 * Drives the form for a zone's charges and the widgets that show a running seat clock, finding
 * their parts by object name. The form tests type and click like a user, then compare the last
 * value the form reported with what it displays. The clock tests share one manual clock and a
 * ticker built on it: moving the clock forward is what updates the labels, once the ticker is
 * attached. Fees are worked out from whole blocks of minutes, so the expected amounts step up
 * instead of growing evenly.
 */
#include "ui/tables/seat_views.h"

#include "core/money/shop_currency.h"
#include "core/tables/seat_ticker.h"
#include "support/async_test.h"
#include "ui/tables/zone_service_fields.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ui;

namespace {

constexpr qint64 minute = 60000;
// Both the manual clock and the timers start here, so elapsed time begins at zero and equals
// whatever a test advances.
const qint64 t0 = 1735689600000;

template <typename T>
T *child(QWidget &w, const QString &name)
{
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A missing child
    // is reported by name and null is still returned.
    T *c = w.findChild<T *>(name);
    EXPECT_TRUE(c) << name.toStdString();
    return c;
}

bool shown(QWidget &w, const QString &name)
{
    // Missing and hidden widgets both give false. isVisible also needs every ancestor to be shown,
    // which is why make() shows the form.
    QWidget *c = w.findChild<QWidget *>(name);
    return c && c->isVisible();
}

class ZoneServiceFieldsTest : public testing::Test
{
protected:
    ZoneServiceFields &make(const std::optional<core::TableZone> &zone)
    {
        fields = std::make_unique<ZoneServiceFields>(
                zone, QColor(0xFF1565C0), QStringLiteral("VIP"), core::ShopCurrency::kip);
        fields->show();
        // Connected after construction, so only later changes are recorded. The form is also the
        // context object, so the connection ends with it.
        QObject::connect(fields.get(), &ZoneServiceFields::valueChanged, fields.get(),
                [this](const ZoneServiceValue &v) { values.append(v); });
        return *fields;
    }
    void type(const char *name, const QString &text)
    {
        auto *edit = child<QLineEdit>(*fields, QString::fromLatin1(name));
        // Keys go in at the cursor and existing text stays, so typing adds to a field that is
        // already filled.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void clear(const char *name)
    {
        auto *edit = child<QLineEdit>(*fields, QString::fromLatin1(name));
        // With everything selected, one Backspace empties the field, separators included.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    void click(const QString &name) { child<QAbstractButton>(*fields, name)->click(); }

    std::unique_ptr<ZoneServiceFields> fields;
    QList<ZoneServiceValue> values;
};

} // namespace

TEST_F(ZoneServiceFieldsTest, NewZoneTypedAsAUserWould)
{
    ZoneServiceFields &f = make(std::nullopt);
    EXPECT_TRUE(shown(f, "zone-service-open"));
    EXPECT_FALSE(shown(f, "zone-service"));
    click("zone-service-open");
    EXPECT_TRUE(shown(f, "zone-service"));
    EXPECT_FALSE(shown(f, "zone-service-open"));
    EXPECT_TRUE(values.isEmpty()) << "nothing is reported before the first change";
    EXPECT_EQ(child<QLabel>(f, "zone-charge-label")->text(), QStringLiteral("ຄ່າ VIP ຕໍ່ບິນ"));
    EXPECT_EQ(child<QLineEdit>(f, "zone-charge")->text(), "");
    EXPECT_FALSE(child<QCheckBox>(f, "zone-timed")->isChecked());
    EXPECT_FALSE(shown(f, "zone-rate-hour"));

    type("zone-charge", "300000");
    EXPECT_EQ(child<QLineEdit>(f, "zone-charge")->text(), "300,000");
    EXPECT_EQ(values.last(), (ZoneServiceValue{300000, std::nullopt, false}));
    clear("zone-charge");
    // An emptied field reports a charge of 0.
    EXPECT_EQ(values.last().tableCharge, 0);

    click("zone-timed");
    // Timing is on but no price has been typed: there is no rate yet, the last flag is true and
    // the warning asks for an hourly price.
    EXPECT_EQ(values.last(), (ZoneServiceValue{0, std::nullopt, true}));
    EXPECT_TRUE(child<QPushButton>(f, "zone-block-15")->isChecked());
    EXPECT_TRUE(child<QPushButton>(f, "zone-min-60")->isChecked());
    EXPECT_FALSE(child<QPushButton>(f, "zone-block-30")->isChecked());
    EXPECT_TRUE(shown(f, "zone-rate-warning"));
    EXPECT_EQ(child<QLabel>(f, "zone-rate-warning")->text(), QStringLiteral("ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ"));
    EXPECT_FALSE(shown(f, "zone-rate-example"));

    // A first-hour price alone is enough for a rate. The hourly price stays 0 and the warning goes
    // away.
    type("zone-rate-first", "50000");
    ASSERT_TRUE(values.last().timeRate);
    EXPECT_EQ(values.last().timeRate->perHour, 0);
    EXPECT_EQ(values.last().timeRate->firstHour, 50000);
    EXPECT_EQ(values.last().timeRate->roundTo, 500);
    EXPECT_FALSE(shown(f, "zone-rate-warning"));

    click("zone-timed");
    // Switching timing off drops the rate from the value, although a price had been typed.
    EXPECT_EQ(values.last(), (ZoneServiceValue{0, std::nullopt, false}));
}

TEST_F(ZoneServiceFieldsTest, ExampleFollowsTheRate)
{
    ZoneServiceFields &f = make(std::nullopt);
    click("zone-service-open");
    click("zone-timed");
    type("zone-rate-hour", "60000");
    click("zone-min-0");
    EXPECT_EQ(values.last().timeRate, (core::TimeRate{60000, 0, 15, 0}));
    EXPECT_TRUE(shown(f, "zone-rate-example"));
    // At 60,000 an hour in blocks of 15 minutes with no minimum, 20 minutes bill as 30 (30,000),
    // 65 as 75 (75,000), and 150 is already ten full blocks (150,000).
    const std::pair<int, const char *> rows[] = {{20, "ຫຼິ້ນ 20 ນາທີ|30,000 ກີບ"},
            {65, "ຫຼິ້ນ 1 ຊມ 05 ນາທີ|75,000 ກີບ"}, {150, "ຫຼິ້ນ 2 ຊມ 30 ນາທີ|150,000 ກີບ"}};
    for (const auto &[m, text] : rows) {
        const QString shownText = child<QLabel>(f, QStringLiteral("zone-rate-example-time-%1").arg(m))->text()
                + u'|' + child<QLabel>(f, QStringLiteral("zone-rate-example-fee-%1").arg(m))->text();
        EXPECT_EQ(shownText, QString::fromUtf8(text));
    }
    click("zone-block-60");
    // With 60-minute blocks the same 20 minutes bill as a full hour.
    EXPECT_EQ(child<QLabel>(f, "zone-rate-example-fee-20")->text(), QStringLiteral("60,000 ກີບ"));
    // The sheet renames and recolours the zone; the typed state stays.
    f.setZoneName(QStringLiteral("ຫ້ອງ 2"));
    // The Lao name joins the word before it, while the Latin "VIP" in the first test is set off by
    // a space.
    EXPECT_EQ(child<QLabel>(f, "zone-charge-label")->text(), QStringLiteral("ຄ່າຫ້ອງ 2 ຕໍ່ບິນ"));
    EXPECT_EQ(child<QLineEdit>(f, "zone-rate-hour")->text(), "60,000");
}

TEST_F(ZoneServiceFieldsTest, StoredZone)
{
    core::TableZone z;
    z.name = "K";
    // A block of 5 minutes matches none of the chips, so none may appear selected. The 10 and
    // 300000 at the end are the grace minutes and day cap that the edit below drops.
    z.timeRate = core::TimeRate{40000, 0, 5, 0, 10, 300000};
    ZoneServiceFields &f = make(z);
    EXPECT_TRUE(shown(f, "zone-service")) << "a zone with charges opens at once";
    EXPECT_EQ(child<QLineEdit>(f, "zone-rate-hour")->text(), "40,000");
    for (QPushButton *chip : f.findChildren<QPushButton *>()) {
        if (chip->objectName().startsWith("zone-block-"))
            EXPECT_FALSE(chip->isChecked()) << chip->objectName().toStdString();
    }
    // The 0 is appended to "40,000", which makes 400,000.
    type("zone-rate-hour", "0");
    const auto rate = values.last().timeRate;
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->perHour, 400000);
    EXPECT_EQ(rate->graceMin, 0) << "the control never keeps grace minutes or a day cap";
    EXPECT_EQ(rate->dayCap, 0);
}

class SeatTimerPanelTest : public testing::Test
{
protected:
    base::ManualClock clock{t0};
    // Declared after the clock because it is constructed from it.
    core::SeatTicker ticker{clock};
};

TEST_F(SeatTimerPanelTest, StartPauseAndTicks)
{
    core::TableZone zone;
    zone.name = "K";
    zone.timeRate = core::TimeRate{60000};
    SeatTimerPanel panel(ticker, zone, std::nullopt, core::ShopCurrency::kip);
    panel.show();
    QSignalSpy start(&panel, &SeatTimerPanel::startRequested);
    QSignalSpy toggle(&panel, &SeatTimerPanel::pauseResumeRequested);
    EXPECT_EQ(panel.objectName(), "seat-timer-panel");
    // The click only emits a request. The test then plays the owner's part and hands the panel its
    // timer through setTimer.
    child<QPushButton>(panel, "seat-timer-start")->click();
    EXPECT_EQ(start.size(), 1);

    ticker.attach();
    panel.setTimer(core::TableTimer{"K 1", t0});
    testsupport::spin();
    QLabel *clockLabel = child<QLabel>(panel, "seat-timer-clock");
    EXPECT_FALSE(panel.findChild<QPushButton *>("seat-timer-start"));
    EXPECT_EQ(clockLabel->text(), "0:00:00");
    // No event loop runs before the checks, so the labels must be up to date when advance returns.
    clock.advance(20 * minute);
    EXPECT_EQ(child<QLabel>(panel, "seat-timer-clock"), clockLabel) << "a tick builds nothing";
    EXPECT_EQ(clockLabel->text(), "0:20:00");
    // Two blocks of 15 minutes at 60,000 an hour. The 60-minute minimum that the form preselects
    // is therefore not a default of TimeRate, or this would be 60,000.
    EXPECT_EQ(child<QLabel>(panel, "seat-timer-fee")->text(), QStringLiteral("30,000 ກີບ"));
    auto *pause = child<QPushButton>(panel, "seat-timer-pause");
    EXPECT_EQ(pause->text(), QStringLiteral("ພັກໂມງ"));
    pause->click();
    EXPECT_EQ(toggle.size(), 1);

    // The last value, a moment five minutes after the start, is what makes this timer a paused
    // one.
    panel.setTimer(core::TableTimer{"K 1", t0, 0, t0 + 5 * minute});
    EXPECT_EQ(child<QPushButton>(panel, "seat-timer-pause")->text(), QStringLiteral("ນັບຕໍ່"));
    EXPECT_TRUE(child<QLabel>(panel, "seat-timer-heading")->text().endsWith(QStringLiteral("ພັກໂມງຢູ່")));
    ticker.detach();
}

TEST_F(SeatTimerPanelTest, ClockRowsAndBadges)
{
    ticker.attach();
    core::TableZone zone;
    zone.name = "VIP";
    zone.tableCharge = 50000;
    zone.timeRate = core::TimeRate{60000};
    const core::TableTimer timer{"VIP 1", t0};
    SeatClock clockView(ticker, timer, zone.timeRate, Qt::blue);
    SeatServiceRows rows(ticker, zone, "VIP 1", timer, core::ShopCurrency::kip);
    EXPECT_EQ(rows.rowCount(), 2);
    clock.advance(65 * minute);
    // 65 minutes round up to 75, hence 75,000 in both the clock and the service rows.
    EXPECT_EQ(child<QLabel>(clockView, "seat-clock-time")->text(), "1:05:00");
    EXPECT_EQ(child<QLabel>(clockView, "seat-clock-fee")->text(), "75,000");
    const auto amounts = rows.findChildren<QLabel *>("seat-service-amount");
    ASSERT_EQ(amounts.size(), 2);
    // The flat table charge takes the first row, so the time fee is the second amount.
    EXPECT_EQ(amounts[1]->text(), "75,000");

    QWidget host;
    const auto badges = makeZoneBadges(zone, &host);
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0]->findChild<QLabel *>("zone-badge-text")->text(), QStringLiteral("ຄ່າ VIP 50,000"));
    ticker.detach();
}
