// The shop's promotions as a manager keeps them, on a real store file: adding, the statuses
// over the days, the switch, editing (values as stored), buy one get one, the weekday chips,
// an unreadable document and deleting.

#include "ui/promotions/promotion_management_dialog.h"
#include "support/money_values.h"

#include "base/random.h"
#include "core/checkout/promotion.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/promotions/promotion_editor_sheet.h"

#include <nlohmann/json.hpp>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "../ui_fixture.h"

using namespace Qt::StringLiterals;

namespace {

qint64 localMs(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// Runs the dialog against a real database in a temporary folder, with a manual clock and seeded
// random values so that each run is the same.
class PromotionDialogTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        clock.setNowMs(localMs(2026, 3, 4)); // a Wednesday
        device = testsupport::run(
                data::PosRepository::open({&clock, &random}, dir.filePath(u"vexlo_pos.db"_s)));
        // Belongs to the device and is valid as long as the device is open.
        shop = &device->forShop(u"s1"_s);
    }
    void TearDown() override
    {
        // The window goes first, because its dialogs hold the shop pointer. Queued work and
        // deferred deletions are then finished, and after that the repository can be closed.
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        device.reset();
        RootTest::TearDown();
    }

    ui::PromotionManagementDialog *openDialog()
    {
        auto *dialog = new ui::PromotionManagementDialog(shop, products, clock, finance.code());
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(dialog->open(root.get()));
        testsupport::spin();
        return dialog;
    }
    // Closes the dialog if one is open and builds a new one, which then draws its cards from the
    // present clock and product list.
    void reopen()
    {
        if (auto *d = find<ui::ModalDialog>("promoDialog"))
            d->done(false);
        testsupport::spin();
        uitest::flushDeletes();
        openDialog();
    }
    QList<QWidget *> cards() const
    {
        QList<QWidget *> out;
        // Hidden cards are left out, so a card that has been taken out of view but not yet deleted
        // does not count.
        for (QWidget *w : root->findChildren<QWidget *>(u"promoCard"_s))
            if (!w->isHidden())
                out << w;
        return out;
    }
    QWidget *card(const QString &id) const
    {
        for (QWidget *w : cards())
            if (w->property("promoId").toString() == id)
                return w;
        return nullptr;
    }
    QString cardText(const QString &id, const char *key) const
    {
        QWidget *c = card(id);
        auto *l = c ? c->findChild<QLabel *>(QString::fromLatin1(key)) : nullptr;
        // A missing card or label gives a visible marker, so the comparison fails with readable
        // text and not with a crash.
        return l ? ui::plainText(l) : u"<missing>"_s;
    }
    ui::PromotionEditorSheet *editor() const
    {
        return find<ui::PromotionEditorSheet>("promoEditor");
    }
    template <typename T> T *inEditor(const char *key) const
    {
        // Null when no sheet is open as well as when the sheet has no such widget.
        return editor() ? editor()->findChild<T *>(QString::fromLatin1(key)) : nullptr;
    }
    // A save that goes through deletes the sheet here, so pointers taken from it earlier must not
    // be used after this call.
    void clickEditor(const char *key)
    {
        auto *b = inEditor<QAbstractButton>(key);
        ASSERT_TRUE(b) << key;
        b->click();
        testsupport::spin();
        uitest::flushDeletes(); // a saved sheet and redrawn cards go at once
    }
    // Stores a promotion as the editor would, ending on `end`.
    QString store(const char *name, double value, QDate start, QDate end, bool on = true,
            base::Json extra = base::Json::object())
    {
        // Both dates are stored as midnight at the start of their day, so a promotion's last day
        // lies after its stored end time.
        base::Json doc{{"name", name}, {"type", "discount_percent"}, {"discountValue", value},
                {"minOrderAmount", 0.0}, {"targetProductId", ""},
                {"activeDays", base::Json::array()},
                {"startDate", start.startOfDay().toString(Qt::ISODateWithMs).toStdString()},
                {"endDate", end.startOfDay().toString(Qt::ISODateWithMs).toStdString()},
                {"isActive", on}};
        // Keys in `extra` replace the defaults above; the editing test uses this to store a
        // minimum of 25000.5.
        doc.update(extra);
        return shop->documents().addDoc(u"promotions"_s, doc);
    }
    // The id must belong to a stored promotion, as the result is dereferenced without a check.
    base::Json stored(const QString &id) { return *shop->documents().doc(u"promotions"_s, id); }

    QTemporaryDir dir;
    // The fixed seed makes the repository's random values repeatable.
    base::SeededRandom random{60};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    // Rice is last on purpose: a test drops it with removeLast() to see how a target that has left
    // the catalogue is shown.
    QList<core::Product> products{core::Product(u"cola"_s, u"ໂຄລາ"_s, testmoney::kip(10000), u"Drink"_s, QString()),
            core::Product(u"rice"_s, u"ເຂົ້າຜັດ"_s, testmoney::kip(30000), u"Food"_s, QString())};
};

TEST_F(PromotionDialogTest, ANewOneWithOnlyANameStoresTheDefaults)
{
    openDialog();
    // isVisibleTo() asks whether the widget would show inside the window, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(find<QWidget>("promoEmpty")->isVisibleTo(root.get()));
    EXPECT_TRUE(cards().isEmpty());

    find<QPushButton>("promoAdd")->click();
    testsupport::spin();
    ASSERT_TRUE(editor());
    EXPECT_EQ(labelText("promoEditorTitle"), u"ເພີ່ມໂປຣໂມຊັນ"_s);
    EXPECT_EQ(inEditor<QPushButton>("promoEditorStart")->text(), u"ເລີ່ມ 04/03/2026"_s);
    // The default end is 30 days after the start: 4 March plus 30 days is 3 April.
    EXPECT_EQ(inEditor<QPushButton>("promoEditorEnd")->text(), u"ສິ້ນສຸດ 03/04/2026"_s);
    clickEditor("promoEditorSave");
    EXPECT_EQ(root->messageBars()->currentText(), u"ກະລຸນາໃສ່ຊື່ໂປຣ"_s);
    ASSERT_TRUE(editor()) << "a refused save keeps the sheet";
    EXPECT_TRUE(shop->documents().docs(u"promotions"_s).empty());

    inEditor<QLineEdit>("promoEditorName")->setText(u"ລົດທ້າຍເດືອນ"_s); // key clicks are ASCII only
    clickEditor("promoEditorSave");
    uitest::flushDeletes();
    EXPECT_FALSE(editor());
    const auto docs = shop->documents().docs(u"promotions"_s);
    ASSERT_EQ(docs.size(), 1u);
    base::Json doc = docs[0];
    const QString id = base::toQ(doc["id"].get<std::string>());
    // The id is generated, so it is taken out before the rest is compared as a whole. That
    // comparison also catches any key too many or too few.
    doc.erase("id");
    EXPECT_EQ(doc, base::Json::parse(R"({"name":"ລົດທ້າຍເດືອນ","type":"discount_percent",
        "discountValue":0.0,"minOrderAmount":0.0,"targetProductId":"","activeDays":[],
        "startDate":"2026-03-04T10:00:00.000","endDate":"2026-04-03T10:00:00.000","isActive":true})"));
    ASSERT_EQ(cards().size(), 1) << "the list follows the store";
    EXPECT_EQ(cardText(id, "promoStatus"), u"ກຳລັງໃຊ້"_s);
    EXPECT_EQ(cardText(id, "promoSummary"), u"ຫຼຸດ 0% · ທັງບິນ\n04/03/26 – 03/04/26"_s);
    EXPECT_FALSE(find<QWidget>("promoEmpty")->isVisibleTo(root.get()));

    // One arriving by synchronisation shows at once.
    shop->documents().applyRemoteDoc(u"promotions"_s, u"remote1"_s,
            base::Json{{"name", "ຈາກສາຂາ"}, {"type", "discount_amount"}, {"discountValue", 5000}});
    testsupport::spin();
    // The remote document has no dates, no minimum and no switch, and it still gets an ordinary
    // card.
    EXPECT_EQ(cards().size(), 2);
    EXPECT_TRUE(card(u"remote1"_s));
}

TEST_F(PromotionDialogTest, StatusesFollowTheClockAndTheSwitchWritesOnlyIsActive)
{
    const QDate today(2026, 3, 4);
    const QString endsToday = store("ມື້ນີ້", 10, today.addDays(-5), today);
    const QString off = store("ປິດໄວ້", 10, today.addDays(-5), today.addDays(5), false);
    const QString later = store("ອາທິດໜ້າ", 10, today.addDays(1), today.addDays(8));

    // The last minute of the last day. The promotion is still running although its stored end is
    // the midnight that began this day; one minute later it has expired.
    clock.setNowMs(localMs(2026, 3, 4, 23, 59));
    openDialog();
    EXPECT_EQ(cardText(endsToday, "promoStatus"), u"ກຳລັງໃຊ້"_s);
    EXPECT_EQ(cardText(off, "promoStatus"), u"ປິດ"_s);
    // A promotion that has not begun carries the same label as one that is switched off, so the
    // label alone does not tell them apart.
    EXPECT_EQ(cardText(later, "promoStatus"), u"ປິດ"_s) << "not started yet";

    clock.setNowMs(localMs(2026, 3, 5, 0, 0));
    reopen();
    EXPECT_EQ(cardText(endsToday, "promoStatus"), u"ໝົດອາຍຸ"_s);

    // Switching one off merges the one key into the stored document.
    const base::Json before = stored(later);
    auto *toggle = card(later)->findChild<QCheckBox *>(u"promoSwitch"_s);
    ASSERT_TRUE(toggle->isChecked());
    // 6 March lies inside this promotion's days, 5 to 12 March, so from here its label depends on
    // the switch alone.
    clock.setNowMs(localMs(2026, 3, 6));
    toggle->click();
    testsupport::spin();
    base::Json expected = before;
    expected["isActive"] = false;
    // Comparing the whole document shows that no other key was touched or rewritten.
    EXPECT_EQ(stored(later), expected);
    EXPECT_EQ(cardText(later, "promoStatus"), u"ປິດ"_s);
    // The card is looked up again because storing the change may have redrawn the list, leaving
    // the earlier pointer stale.
    card(later)->findChild<QCheckBox *>(u"promoSwitch"_s)->click();
    testsupport::spin();
    EXPECT_EQ(stored(later)["isActive"], true);
    EXPECT_EQ(cardText(later, "promoStatus"), u"ກຳລັງໃຊ້"_s);
}

TEST_F(PromotionDialogTest, EditingKeepsStoredValuesAndWritesTheChosenDaysAndTarget)
{
    const QString id = store("ລົດ 12.5", 12.5, {2026, 3, 1}, {2026, 3, 31}, true,
            base::Json{{"minOrderAmount", 25000.5}});
    openDialog();
    card(id)->findChild<QAbstractButton *>(u"promoEdit"_s)->click();
    testsupport::spin();
    ASSERT_TRUE(editor());
    EXPECT_EQ(labelText("promoEditorTitle"), u"ແກ້ໄຂໂປຣໂມຊັນ"_s);
    EXPECT_EQ(inEditor<QLineEdit>("promoEditorValue")->text(), u"12.5"_s);
    EXPECT_EQ(inEditor<QLineEdit>("promoEditorMinimum")->text(), u"25,001"_s)
            << "a stored minimum is the money it shows, rounded once";
    EXPECT_EQ(inEditor<QPushButton>("promoEditorSave")->text(), u"ອັບເດດ"_s);
    // The days are clicked in the wrong order to show that they are stored sorted, as [1,5], with
    // Monday as 1.
    clickEditor("promoEditorDay5"); // Friday, then Monday
    clickEditor("promoEditorDay1");
    EXPECT_TRUE(inEditor<QPushButton>("promoEditorDay5")->isChecked());
    clickEditor("promoEditorSave");
    EXPECT_EQ(stored(id)["discountValue"], 12.5) << "12.5 % stays 12.5 %";
    // The minimum is written back as it was displayed, so saving turns the stored 25000.5 into
    // 25001.
    EXPECT_EQ(stored(id)["minOrderAmount"], 25001.0);
    EXPECT_EQ(stored(id)["activeDays"], base::Json::parse("[1,5]"));
    EXPECT_EQ(cardText(id, "promoSummary"),
            u"ຫຼຸດ 12.5% · ທັງບິນ\n01/03/26 – 31/03/26 · ຂັ້ນຕ່ຳ 25,001₭ · ຈ,ສຸ"_s);

    // Buy one get one: no value field, refused without a target, then stored with value 0.
    card(id)->findChild<QAbstractButton *>(u"promoEdit"_s)->click();
    testsupport::spin();
    auto *type = inEditor<QComboBox>("promoEditorType");
    EXPECT_EQ(type->itemText(1), u"ຫຼຸດເປັນຈຳນວນເງິນ (₭)"_s);
    // Chosen by the stored type value and not by position, so the order of the list can change
    // without breaking this.
    type->setCurrentIndex(type->findData(core::Promotion::buyOneGetOne));
    testsupport::spin();
    EXPECT_FALSE(inEditor<QLineEdit>("promoEditorValue")->isVisibleTo(root.get()));
    EXPECT_EQ(labelText("promoEditorTargetLabel"), u"ສິນຄ້າ (ບັງຄັບ ສຳລັບ ຊື້1ແຖມ1)"_s);
    clickEditor("promoEditorSave");
    EXPECT_EQ(root->messageBars()->currentText(), u"ຊື້1ແຖມ1 ຕ້ອງເລືອກສິນຄ້າເປົ້າໝາຍ"_s);
    // The refused save has written nothing: the old type is still stored while the sheet shows the
    // new one.
    EXPECT_EQ(stored(id)["type"], "discount_percent");
    auto *target = inEditor<QComboBox>("promoEditorTarget");
    EXPECT_EQ(target->itemText(0), u"ທັງບິນ (ທຸກສິນຄ້າ)"_s);
    target->setCurrentIndex(target->findData(u"rice"_s));
    clickEditor("promoEditorSave");
    EXPECT_EQ(stored(id)["type"], "buy_1_get_1");
    // The 12.5 from before does not linger behind the hidden value field; saving this type stores
    // 0.
    EXPECT_EQ(stored(id)["discountValue"], 0.0);
    EXPECT_EQ(stored(id)["targetProductId"], "rice");
    EXPECT_TRUE(cardText(id, "promoSummary").startsWith(u"ຊື້ 1 ແຖມ 1 · ເຂົ້າຜັດ\n"_s));

    // The product leaves the catalogue: the summary no longer names it.
    products.removeLast();
    reopen();
    EXPECT_TRUE(cardText(id, "promoSummary").startsWith(u"ຊື້ 1 ແຖມ 1 · ສິນຄ້າສະເພາະ\n"_s));
}

TEST_F(PromotionDialogTest, DatePickersStayWithinTheirYearsAndCancellingChangesNothing)
{
    openDialog();
    find<QPushButton>("promoAdd")->click();
    testsupport::spin();
    clickEditor("promoEditorEnd");
    auto *calendar = find<QCalendarWidget>("promoDateCalendar");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->minimumDate(), QDate(2023, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2030, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 4, 3));
    // Closing the picker without confirming has to leave the end date on the button as it was.
    find<ui::ModalDialog>("promoDatePicker")->done(false);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_EQ(inEditor<QPushButton>("promoEditorEnd")->text(), u"ສິ້ນສຸດ 03/04/2026"_s);

    clickEditor("promoEditorEnd");
    find<QCalendarWidget>("promoDateCalendar")->setSelectedDate(QDate(2026, 5, 20));
    find<QPushButton>("promoDateOk")->click();
    testsupport::spin();
    EXPECT_EQ(inEditor<QPushButton>("promoEditorEnd")->text(), u"ສິ້ນສຸດ 20/05/2026"_s);
    // An ASCII name, so it can be typed with real key events.
    QTest::keyClicks(inEditor<QLineEdit>("promoEditorName"), u"May"_s);
    clickEditor("promoEditorSave");
    // A picked date is stored as midnight, while the untouched default in the first test keeps the
    // clock's 10:00.
    EXPECT_EQ(shop->documents().docs(u"promotions"_s).at(0)["endDate"], "2026-05-20T00:00:00.000");
}

TEST_F(PromotionDialogTest, AnUnreadableDocumentShowsAsARowAndCanBeDeleted)
{
    const QString good = store("ດີ", 5, {2026, 3, 1}, {2026, 3, 31});
    // The days are a word where a list is expected, and that is what makes this document
    // unreadable.
    const QString bad = shop->documents().addDoc(
            u"promotions"_s, base::Json{{"name", "x"}, {"activeDays", "Mon"}});
    openDialog();
    ASSERT_EQ(cards().size(), 1) << "the rest of the list still shows";
    auto *row = find<QWidget>("promoUnreadable");
    ASSERT_TRUE(row);
    // The row carries the document's id even though the contents cannot be read, and the id is
    // what deleting needs.
    EXPECT_EQ(row->property("promoId").toString(), bad);

    // Deleting asks first; "ຍົກເລີກ" keeps it.
    card(good)->findChild<QAbstractButton *>(u"promoDelete"_s)->click();
    testsupport::spin();
    auto *ask = find<ui::ModalDialog>("promoDeleteDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ui::plainText(ask->findChild<QLabel *>(u"actionTitle"_s)), u"ລຶບໂປຣໂມຊັນ?"_s);
    EXPECT_EQ(ui::plainText(ask->findChild<QLabel *>(u"actionMessage"_s)), u"ຕ້ອງການລຶບ \"ດີ\" ບໍ?"_s);
    EXPECT_EQ(ask->findChild<QPushButton *>(u"action-primary"_s)->text(), u"ລຶບ"_s);
    ask->findChild<QPushButton *>(u"action-close"_s)->click();
    testsupport::spin();
    uitest::flushDeletes();
    // Looked up in the store and not on the screen, to show that cancelling left the document
    // itself in place.
    EXPECT_TRUE(shop->documents().doc(u"promotions"_s, good));

    row->findChild<QAbstractButton *>(u"promoDelete"_s)->click();
    testsupport::spin();
    // Ends the question with yes, as the confirming button would; the unreadable row goes through
    // the same dialog as an ordinary card.
    find<ui::ModalDialog>("promoDeleteDialog")->done(true);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(shop->documents().doc(u"promotions"_s, bad));
    EXPECT_FALSE(find<QWidget>("promoUnreadable"));
    // The readable promotion is still listed, so deleting removed the one document that was asked
    // about.
    EXPECT_EQ(cards().size(), 1);
}

} // namespace
