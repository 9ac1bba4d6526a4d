// The configuration page's search and summaries, and the kitchen stations' editing rules.

#include "core/shopconfig/shop_config_sections.h"

#include "core/money/shop_currency.h"
#include "core/shopconfig/shop_config_form.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using base::Json;
using namespace Qt::StringLiterals;

namespace {

// Types one query into a new view and lists the ids of the shown sections in the order of all(),
// with a plus after those that are open. "cod" gives "online+". The new view keeps toggles and
// earlier queries out of the result.
QStringList shownFor(const QString &typed)
{
    core::ShopConfigView view;
    view.setQuery(typed);
    QStringList out;
    for (const core::ShopConfigSection &s : core::ShopConfigSection::all())
        if (view.isShown(s.id))
            out << s.id + (view.isOpen(s.id) ? u"+"_s : u""_s);
    return out;
}

TEST(ShopConfigView, QueriesShowAndOpenTheirSections)
{
    // With no query all five sections show and just the shop section is open. A query opens what
    // it matches, and blanks around it are ignored, as in the QR row.
    const struct
    {
        QString typed;
        QStringList shown;
    } cases[] = {
            {u""_s, {u"shop+"_s, u"money"_s, u"sales"_s, u"online"_s, u"modes"_s}},
            {u"cod"_s, {u"online+"_s}},
            {u"  QR "_s, {u"money+"_s, u"online+"_s}},
            {u"ເຣດ"_s, {u"money+"_s}},
            {u"xyz"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownFor(c.typed), c.shown) << c.typed.toStdString();

    core::ShopConfigView view;
    // toggle flips the starting state: modes begins closed and opens, shop begins open and closes.
    // The end of the test looks for exactly this pair.
    view.toggle(u"modes"_s);
    view.toggle(u"shop"_s);
    view.setQuery(u"xyz"_s);
    EXPECT_TRUE(view.nothingShown());
    EXPECT_EQ(view.noMatchText(), u"ບໍ່ພົບການຕັ້ງຄ່າທີ່ກົງກັບ \"xyz\""_s);
    view.setQuery(u"cod"_s);
    // A section the user opened by hand is still hidden when it does not match, so the query rules
    // while it is there and the toggles are kept beneath it.
    EXPECT_FALSE(view.isShown(u"modes"_s));
    view.setQuery(u""_s);
    EXPECT_TRUE(view.isOpen(u"modes"_s)) << "clearing the query brings back the user's choice";
    EXPECT_FALSE(view.isOpen(u"shop"_s));
}

TEST(ShopConfigView, SummariesFollowTheSettingsAndAreNeverSearched)
{
    core::ShopConfigForm form;
    form.shopName = u" Noy Cafe "_s;
    EXPECT_EQ(core::sectionSummary(u"shop"_s, form), u"Noy Cafe"_s);
    EXPECT_EQ(shownFor(u"noy"_s), QStringList{}) << "a summary is not searched";
    form.shopPhone = u"020"_s;
    EXPECT_EQ(core::sectionSummary(u"shop"_s, form), u"Noy Cafe · 020"_s);
    // The phone is still "020", but without a usable name the summary drops it and says that the
    // name is not set.
    form.shopName = u"  "_s;
    EXPECT_EQ(core::sectionSummary(u"shop"_s, form), u"ຍັງບໍ່ໄດ້ຕັ້ງຊື່ຮ້ານ"_s);

    // Blanks alone count as having no QR payload, so the summary still reports it as missing.
    form.paymentEmv = u"   "_s;
    form.multiCurrency = true;
    EXPECT_EQ(core::sectionSummary(u"money"_s, form), u"ຂາຍເປັນກີບ · ຮັບຫຼາຍສະກຸນ · ຍັງບໍ່ມີ QR ຝັງຍອດ"_s);
    // The part about taking several currencies belongs to a kip shop. It disappears with THB as
    // base although multiCurrency stays true.
    form.baseCurrency = u"THB"_s;
    EXPECT_EQ(core::sectionSummary(u"money"_s, form), u"ຂາຍເປັນບາດ · ຍັງບໍ່ມີ QR ຝັງຍອດ"_s);

    EXPECT_EQ(core::sectionSummary(u"sales"_s, form), u"ຂາຍໜ້າຮ້ານທຳມະດາ"_s);
    // Parts are added as settings are switched on. The unit label is worked into the table part,
    // and the kitchen part shows the length of the station list, here 2.
    form.useTableOrders = true;
    form.unitLabel = u"ຫ້ອງ"_s;
    form.useHoldBills = true;
    form.stations = {Json{{"id", "1"}}, Json{{"id", "2"}}};
    form.allowNegativeStock = true;
    EXPECT_EQ(core::sectionSummary(u"sales"_s, form),
            u"ໃຊ້ລະບົບຫ້ອງ · ບິນພັກ (ໃບຮັບເຄື່ອງ) · ສະຖານີຄົວ 2 · ຂາຍໄດ້ເຖິງສະຕັອກໝົດ"_s);

    EXPECT_EQ(core::sectionSummary(u"online"_s, form), u"ຮັບອໍເດີຜ່ານເວັບ · ຮັບ COD"_s);
    form.webOrdersOpen = false;
    form.allowCod = false;
    form.geofence = true;
    EXPECT_EQ(core::sectionSummary(u"online"_s, form), u"⛔ ປິດຮັບອໍເດີເວັບ · ຕ້ອງໂອນກ່ອນ · ຈຳກັດພື້ນທີ່"_s);

    EXPECT_EQ(core::sectionSummary(u"modes"_s, form), u"ປິດທັງໝົດ (ຮ້ານທົ່ວໄປ)"_s);
    // The flags are set in the opposite order to the text: car wash is named first because the
    // summary has its own fixed order.
    form.agriMode = true;
    form.carWashMode = true;
    EXPECT_EQ(core::sectionSummary(u"modes"_s, form), u"ເປີດ: ລ້າງລົດ · ຮັບຊື້ພືດ"_s);
}

TEST(ShopConfigView, ZonesFillTheUnitFromTheFirstPlainZoneElseTheFirst)
{
    core::TableZone vip{u"z1"_s, u"VIP"_s, u"1-3"_s, u"sofa"_s};
    // Neither zone is plain as built. The first row sets the flag on a copy of this one, so the
    // second row still has no plain zone and falls back to the first in the list.
    core::TableZone hut{u"z2"_s, u"ຕູບ"_s, u"1-4"_s, u"hut"_s};
    const struct
    {
        QList<core::TableZone> zones;
        QString unit, numbers;
    } cases[] = {
            {{vip, [&] { auto z = hut; z.plain = true; return z; }()}, u"ຕູບ"_s, u"1-4"_s},
            {{vip, hut}, u"VIP"_s, u"1-3"_s},
            {{}, u"ໂຕະ"_s, u"5"_s},
    };
    for (const auto &c : cases) {
        core::ShopConfigForm form;
        // Typed numbers show what an empty zone list does: "5" survives and the unit keeps its
        // default, while a list with zones overwrites both.
        form.tableNumbers = u"5"_s;
        form.setZones(c.zones);
        EXPECT_EQ(form.unitLabel, c.unit);
        EXPECT_EQ(form.tableNumbers, c.numbers);
        EXPECT_EQ(form.zones.size(), c.zones.size());
    }
}

TEST(ShopConfigView, TheSampleTicketNamesTheShopOrSaysWhereTheNameGoes)
{
    core::ShopConfigForm form;
    form.shopName = u"  "_s;
    // The time is passed in, so the due date can be checked exactly: two days on, 7 January 2026
    // at 9:00.
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0));
    const core::HoldA5Data d = core::holdA5Sample(form, now, std::nullopt);
    EXPECT_EQ(d.shopName, u"ຊື່ຮ້ານ"_s);
    EXPECT_EQ(d.kindTitle, u"ໃບຮັບເຄື່ອງ"_s);
    EXPECT_EQ(d.dueAt, now.addDays(2));
    EXPECT_EQ(d.total, testmoney::kip(250000));
    EXPECT_TRUE(d.terms.isEmpty());
}

TEST(KitchenStations, EditKeepsIdAndPlaceAndAnUnknownCategoryShowsItsValue)
{
    // "Gone" is deliberately missing from this list, so the first station refers to a category
    // that no longer exists. Its stored value is then shown in place of a label.
    const QList<core::CategoryDef> cats{{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s}};
    QList<Json> list{Json{{"id", "100"}, {"name", "Grill"}, {"categories", Json::array({"Gone"})}},
            Json{{"id", "200"}, {"name", "Bar"}, {"categories", Json::array({"Drink"})}}};
    EXPECT_EQ(core::stations::categoriesLine(cats, list[0]), u"Gone"_s);
    EXPECT_EQ(core::stations::categoriesLine(cats, Json{{"name", "x"}}), u"(ຍັງບໍ່ເລືອກຫມວດ)"_s);

    EXPECT_FALSE(core::stations::edited(list[0], u"   "_s, {}, 5)) << "a blank name is refused";
    // The trailing 5 would become the id of a new station. An existing one keeps "100", and by
    // that id put replaces it in place, so the list stays at two.
    const auto grill = core::stations::edited(list[0], u" Hot grill "_s, core::stations::categoriesOf(list[0]), 5);
    ASSERT_TRUE(grill);
    core::stations::put(list, *grill);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]["id"], "100");
    EXPECT_EQ(list[0]["name"], "Hot grill");
    EXPECT_EQ(list[0]["categories"], Json::array({"Gone"})) << "a value no longer listed is kept";

    // With no station to start from, the number passed in becomes the id as text. put finds no
    // match for it and appends.
    const auto fresh = core::stations::edited(std::nullopt, u"Cold"_s, {u"Drink"_s}, 1700000000123);
    core::stations::put(list, *fresh);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2]["id"], "1700000000123");
}

} // namespace
