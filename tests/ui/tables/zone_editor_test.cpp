/*
 * Tests zone editing from the pure list functions up to the widgets, then the spot picker that
 * shows the same zones. In the editor tests a card click opens a sheet under the root widget, the
 * helpers type and click in it, and each zonesChanged signal is appended to a list, so a test can
 * tell a refused save from an accepted one. The picker tests run a coroutine that stays suspended
 * until the picker closes and then stores the answer. In both, deferred deletes are flushed so
 * that a closed sheet or picker is not found again.
 */
#include "core/tables/zone_editing.h"
#include "support/async_test.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/tables/spot_picker.h"
#include "ui/tables/table_zones_editor.h"
#include "ui/tables/zone_sheet_model.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>

using namespace ui;

namespace {

core::TableZone editorZone(
        const char *id, const char *name, const char *numbers, bool plain = false)
{
    core::TableZone z;
    z.id = id;
    z.name = QString::fromUtf8(name);
    z.numbers = numbers;
    z.icon = core::defaultZoneIcon(z.name);
    z.plain = plain;
    return z;
}

class ZoneEditorTest : public uitest::RootTest
{
protected:
    // Builds and shows the editor, which the fixture owns, and records every list it emits. A
    // second call would destroy the first editor, so references to it must not be kept across
    // calls.
    TableZonesEditor &editor(QList<core::TableZone> zones)
    {
        _editor = std::make_unique<TableZonesEditor>(
                std::move(zones), finance.code(), clock, root.get());
        _editor->show();
        QObject::connect(_editor.get(), &TableZonesEditor::zonesChanged, _editor.get(),
                [this](const QList<core::TableZone> &z) { changed.append(z); });
        return *_editor;
    }
    // Null when no sheet is open, which is how the tests see that a save went through. The sheet
    // is searched for under the root, not under the editor.
    ZoneSheet *sheet() { return root->findChild<ZoneSheet *>(); }
    template <typename T = QWidget> T *inSheet(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    QString text(const QString &name)
    {
        auto *l = inSheet<QLabel>(name);
        return l ? l->text() : QStringLiteral("<missing %1>").arg(name);
    }
    bool shown(const QString &name)
    {
        QWidget *w = inSheet(name);
        return w && w->isVisible();
    }
    // Adds to what is already in the field; clearFirst empties it beforehand with real key
    // presses, so the field reacts as it does to a user. The ASSERT here leaves only this helper,
    // and the test runs on.
    void type(const QString &name, const QString &value, bool clearFirst = false)
    {
        auto *edit = inSheet<QLineEdit>(name);
        ASSERT_TRUE(edit) << name.toStdString();
        if (clearFirst) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        // Key events with text, one per character: Lao has no key codes QTest knows.
        for (const QChar c : value) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    void click(const QString &name)
    {
        auto *b = inSheet<QAbstractButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
        // A closing sheet may be waiting for deferred deletion. Without the flush sheet() could
        // still find it after a successful save.
        uitest::flushDeletes();
    }
    void open(const QString &cardName)
    {
        _editor->findChild<QPushButton *>(cardName)->click();
        testsupport::spin();
        ASSERT_TRUE(sheet());
    }
    void TearDown() override
    {
        // The editor was built with the root widget, so it goes while the root still exists.
        _editor.reset();
        uitest::RootTest::TearDown();
    }

    std::unique_ptr<TableZonesEditor> _editor;
    QList<QList<core::TableZone>> changed;
};

} // namespace

TEST(ZoneEditing, IdsAndListEdits)
{
    // The id is "z" followed by the time in milliseconds written in base 36: 1700000000000 becomes
    // loyw3v28.
    EXPECT_EQ(core::newZoneId(1700000000000), "zloyw3v28");
    const QList<core::TableZone> zones{editorZone("a", "A", "1"), editorZone("b", "B", "2")};
    // The zone being edited doesn't block its own name. When a zone is added there is nothing to
    // leave out, and all names count as taken.
    EXPECT_EQ(core::takenZoneNames(zones, zones[0]), QSet<QString>{"B"});
    EXPECT_EQ(core::takenZoneNames(zones, std::nullopt), (QSet<QString>{"A", "B"}));
    core::TableZone renamed = zones[1];
    renamed.name = "C";
    // The pair given last is the edited zone and a delete flag. An edit replaces the zone at its
    // position, a delete drops it, and an edit without an original is appended.
    EXPECT_EQ(core::applyZoneEdit(zones, zones[1], {renamed, false}),
            (QList<core::TableZone>{zones[0], renamed}));
    EXPECT_EQ(core::applyZoneEdit(zones, zones[0], {std::nullopt, true}),
            QList<core::TableZone>{zones[1]});
    EXPECT_EQ(core::applyZoneEdit(zones, std::nullopt, {renamed, false}).size(), 3);

    EXPECT_FALSE(core::seatFieldsOf({}));
    // With no plain zone the first one supplies the label. Below, the plain zone wins although it
    // stands second.
    EXPECT_EQ(core::seatFieldsOf(zones)->unitLabel, "A");
    const auto fields = core::seatFieldsOf({zones[0], editorZone("m", "ໂຕະ", "1-9", true)});
    EXPECT_EQ(fields->unitLabel, QStringLiteral("ໂຕະ"));
    EXPECT_EQ(fields->tableNumbers, "1-9");
}

TEST_F(ZoneEditorTest, AddWithDefaultsAndQuickPick)
{
    // The same instant as in the id test above, so the added zone must get the id zloyw3v28.
    clock.setNowMs(1700000000000);
    editor({editorZone("main", "ໂຕະ", "1-10", true)});
    open("zone-add");
    EXPECT_EQ(sheet()->model().icon(), "hut");
    EXPECT_EQ(sheet()->model().color(), 0xFF2E7D32);
    EXPECT_EQ(text("zone-sheet-kicker"), QStringLiteral("ເພີ່ມໂຊນໃໝ່"));
    EXPECT_FALSE(inSheet("zone-delete"));
    type("zone-name", QStringLiteral("ຕູບ"));
    click("zone-save");
    EXPECT_EQ(text("zone-error"), QStringLiteral("ໃສ່ເລກ ເຊັ່ນ 1-8"));
    type("zone-numbers", "1");
    EXPECT_FALSE(shown("zone-error")) << "typing clears the message";

    // A quick pick overwrites the typed name and sets icon and colour, but the numbers stay, which
    // is why they are cleared by hand next.
    click("zone-preset-4");
    EXPECT_EQ(inSheet<QLineEdit>("zone-name")->text(), QStringLiteral("ຫ້ອງ VIP"));
    EXPECT_EQ(sheet()->model().icon(), "star");
    EXPECT_EQ(sheet()->model().color(), 0xFFAD1457);
    type("zone-numbers", "", true);
    EXPECT_EQ(text("zone-sheet-title"), QStringLiteral("ຫ້ອງ VIP"));
    // The title shows the first spot the zone would create: the bare name while the numbers are
    // empty, and name plus 1 once "1-4" is typed.
    type("zone-numbers", "1-4");
    EXPECT_EQ(text("zone-sheet-title"), QStringLiteral("ຫ້ອງ VIP 1"));
    EXPECT_EQ(text("zone-preview-count"), QStringLiteral("ຈະໄດ້ 4 ບ່ອນ"));

    click("zone-service-open");
    click("zone-timed");
    // Charging by time without an hourly price is refused. Turning it off again lets the save pass
    // and leaves timeRate unset.
    click("zone-save");
    EXPECT_EQ(text("zone-error"), QStringLiteral("ຄິດເງິນຕາມເວລາ: ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ"));
    click("zone-timed");
    // Makes the field "1-4" plus two spaces, so that the saved value shows the trimming.
    type("zone-numbers", "  ");
    click("zone-save");
    EXPECT_FALSE(sheet());
    ASSERT_EQ(changed.size(), 1);
    ASSERT_EQ(changed[0].size(), 2);
    const core::TableZone &added = changed[0][1];
    EXPECT_EQ(added.id, "zloyw3v28");
    EXPECT_EQ(added.name, QStringLiteral("ຫ້ອງ VIP"));
    EXPECT_EQ(added.numbers, "1-4") << "saved trimmed, as typed";
    EXPECT_FALSE(added.plain);
    EXPECT_FALSE(added.timeRate);
}

TEST_F(ZoneEditorTest, PlainZoneNamesAndRenames)
{
    auto &e = editor({editorZone("main", "ໂຕະ", "", true), editorZone("vip", "VIP", "1-9")});
    auto *card = e.findChild<QPushButton *>("zone-card-vip");
    // A card shows at most six spots here and sums up the rest: 9 gives six chips and +3. The
    // total of 49 is these nine plus the 40 that the blank main zone stands for.
    EXPECT_EQ(card->findChildren<QLabel *>("zone-card-spot").size(), 6);
    EXPECT_EQ(card->findChild<QLabel *>("zone-card-more")->text(), "  +3");
    EXPECT_EQ(card->findChild<QLabel *>("zone-card-count")->text(), "9");
    EXPECT_TRUE(e.findChild<QPushButton *>("zone-card-main")->findChild<QLabel *>("zone-card-main"));
    EXPECT_EQ(e.findChild<QLabel *>("zone-total")->text(),
            QStringLiteral("ລວມ 49 ບ່ອນ · ກົດໂຊນເພື່ອແກ້ຊື່ ເລກ ສີ"));

    open("zone-card-main");
    EXPECT_EQ(text("zone-numbers-help"), QStringLiteral("ວ່າງ = 1 – 40 ແບບເດີມ"));
    EXPECT_EQ(text("zone-preview-count"), QStringLiteral("ຈະໄດ້ 40 ບ່ອນ"));
    // The sheet's preview has more room: 16 chips and +24 make 40.
    EXPECT_EQ(sheet()->findChildren<QLabel *>("zone-preview-chip").size(), 16);
    EXPECT_EQ(text("zone-preview-more"), "+24");
    EXPECT_FALSE(inSheet("zone-delete"));
    // Renaming the plain zone gives no warning, while the same edit on the VIP zone below does.
    // Plain keys don't contain the zone's name, so they survive it.
    type("zone-name", "X");
    EXPECT_FALSE(shown("zone-rename-warning"));
    type("zone-name", "VIP", true);
    click("zone-save");
    EXPECT_EQ(text("zone-error"), QStringLiteral("ມີໂຊນຊື່ \"VIP\" ແລ້ວ"));
    // Closes the sheet without click(), so the event loop and the deferred deletes have to be run
    // here.
    sheet()->done(false);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_TRUE(changed.isEmpty()) << "a dismissed sheet changes nothing";

    open("zone-card-vip");
    EXPECT_FALSE(shown("zone-rename-warning"));
    type("zone-name", "2");
    EXPECT_TRUE(shown("zone-rename-warning"));
    // Names are compared trimmed: with the spaces gone this is the old name again, so the warning
    // leaves and the save isn't taken for a duplicate.
    type("zone-name", " VIP ", true);
    EXPECT_FALSE(shown("zone-rename-warning"));
    click("zone-save");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], e.zones()) << "its own name passes";
}

TEST_F(ZoneEditorTest, DeleteAndUnknownIcon)
{
    core::TableZone odd = editorZone("hut", "Hut", "1-2");
    // No icon goes by this name. The card falls back to the table glyph, while the sheet shows an
    // empty glyph and no checked icon button until one is picked.
    odd.icon = "rocket";
    auto &e = editor({odd});
    EXPECT_EQ(e.findChild<QPushButton *>("zone-card-hut")->findChild<QLabel *>("zone-card-glyph")->text(),
            materialGlyph("table_restaurant"));
    open("zone-card-hut");
    EXPECT_EQ(text("zone-sheet-glyph"), "");
    for (QPushButton *b : sheet()->findChildren<QPushButton *>()) {
        if (b->objectName().startsWith("zone-icon-"))
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    click("zone-icon-car");
    EXPECT_TRUE(inSheet<QPushButton>("zone-icon-car")->isChecked());
    // Deleting takes effect at once, and even the last zone may go, leaving an empty list.
    click("zone-delete");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0].isEmpty());
}

namespace {

// The outer optional says whether the picker has finished, the inner one holds the chosen key or
// nothing if it was closed. The target must outlive the coroutine, which writes to it only after
// the picker ends.
QCoro::Task<> pickZoneInto(std::optional<std::optional<QString>> *out, QWidget *context,
        ui::BusySpots busy, QList<core::TableZone> zones)
{
    *out = co_await ui::showSpotPicker(context, std::move(busy), QStringLiteral("ເລືອກໂຕະ"), std::move(zones));
}

class SpotPickerTest : public uitest::RootTest
{
protected:
    SpotPicker *open(ui::BusySpots busy, QList<core::TableZone> zones)
    {
        // Removes the previous picker first, or findChild could return it instead of the new one.
        // Clearing the result makes has_value() speak for this picker alone.
        uitest::flushDeletes();
        result.reset();
        task.emplace(pickZoneInto(&result, root.get(), std::move(busy), std::move(zones)));
        testsupport::spin();
        return root->findChild<SpotPicker *>();
    }
    void tap(SpotPicker *p, const QString &key)
    {
        p->findChild<QPushButton *>("spot-tile-" + key)->click();
        EXPECT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
        uitest::flushDeletes();
    }
    void TearDown() override
    {
        // Closes a picker left open by a failed test and waits for the coroutine, so that it
        // writes its result while this fixture still exists.
        if (auto *p = root->findChild<SpotPicker *>())
            p->done(false);
        testsupport::spinUntil([&] { return result.has_value(); }, 30000);
        uitest::RootTest::TearDown();
    }
    std::optional<std::optional<QString>> result;
    std::optional<QCoro::Task<>> task;
};

} // namespace

TEST_F(SpotPickerTest, TwoZonesWithBusySpots)
{
    const QList<core::TableZone> zones{
            editorZone("main", "ໂຕະ", "1-10", true), editorZone("hut", "ຕູບ", "1-4")};
    const auto kip = [](qint64 n) { return base::Money::ofUnits(n, QStringLiteral("LAK")); };
    // "Old 1" belongs to no zone, so it isn't counted: 14 spots less the two busy ones leave 12
    // free.
    const ui::BusySpots busy{{"3", kip(120000)}, {QStringLiteral("ຕູບ 2"), kip(50000)}, {"Old 1", kip(9000)}};
    SpotPicker *p = open(busy, zones);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->findChild<QLabel *>("spot-picker-counts")->text(), QStringLiteral("ວ່າງ 12 · ມີບິນ 2"));
    EXPECT_EQ(p->findChild<QPushButton *>("spot-tile-3")->findChild<QLabel *>("spot-tile-amount")->text(),
            "120,000");
    auto *hut2 = p->findChild<QPushButton *>(QStringLiteral("spot-tile-ຕູບ 2"));
    EXPECT_EQ(hut2->findChild<QLabel *>("spot-tile-label")->text(), "2");
    EXPECT_EQ(hut2->findChild<QLabel *>("spot-tile-amount")->text(), "50,000");
    EXPECT_EQ(p->findChild<QPushButton *>("spot-chip-hut")->text(), QStringLiteral("ຕູບ  4"));
    EXPECT_EQ(p->findChild<QPushButton *>("spot-chip-all")->text(), QStringLiteral("ທັງໝົດ  14"));

    p->findChild<QPushButton *>("spot-chip-hut")->click();
    testsupport::spin();
    EXPECT_FALSE(p->findChild<QWidget *>("spot-section-main"));
    EXPECT_TRUE(p->findChild<QWidget *>("spot-section-hut"));
    EXPECT_TRUE(p->findChild<QPushButton *>("spot-chip-hut")->isChecked());
    // The chip narrows the sections shown, while the counts go on covering all zones.
    EXPECT_EQ(p->findChild<QLabel *>("spot-picker-counts")->text(), QStringLiteral("ວ່າງ 12 · ມີບິນ 2"));
    p->findChild<QPushButton *>("spot-chip-all")->click();
    testsupport::spin();
    EXPECT_TRUE(p->findChild<QWidget *>("spot-section-main"));

    tap(p, QStringLiteral("ຕູບ 1"));
    EXPECT_EQ(*result, QStringLiteral("ຕູບ 1"));
    // tap() has deleted the old picker, so the pointer must be taken anew.
    p = open(busy, zones);
    tap(p, "1");
    EXPECT_EQ(*result, "1");
}

TEST_F(SpotPickerTest, OneZoneNoZonesAndClosing)
{
    SpotPicker *p = open({}, {editorZone("main", "ໂຕະ", " ", true)});
    EXPECT_EQ(p->findChildren<QPushButton *>(QRegularExpression("^spot-tile-")).size(), 40);
    EXPECT_FALSE(p->findChild<QWidget *>("spot-picker-chips"));
    EXPECT_FALSE(p->findChild<QLabel *>("spot-section-counts"));
    p->findChild<QPushButton *>("spot-picker-close")->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);

    // Without zones there are no spots, and the busy one is not counted either. Escape then gives
    // the same empty answer as the close button.
    p = open({{"3", base::Money::ofUnits(1, QStringLiteral("LAK"))}}, {});
    EXPECT_EQ(p->findChild<QLabel *>("spot-picker-counts")->text(), QStringLiteral("ວ່າງ 0 · ມີບິນ 0"));
    QTest::keyClick(p, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(SpotPickerModel::columnsFor(100), 4);
    EXPECT_EQ(SpotPickerModel::columnsFor(600), 7);
    EXPECT_EQ(SpotPickerModel::columnsFor(2000), 9);
}
