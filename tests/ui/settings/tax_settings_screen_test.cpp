// The tax settings screen over a real store with orders: the VAT report, the lump-sum
// estimate and its warnings, saving, exempt products and the leave question.

#include "ui/settings/tax_settings_screen.h"
#include "support/money_values.h"

#include "core/catalogue/product.h"
#include "core/money/shop_finance.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

class TaxScreenTest : public uitest::StorePageTest
{
protected:
    // The clock stands at noon on 20 March 2026 in local time. Orders without a day of their own
    // fall on 10 March, inside the current month, and 2026 is the year whose sales are summed.
    void SetUp() override
    {
        StorePageTest::SetUp();
        clock.setNowMs(QDateTime(QDate(2026, 3, 20), QTime(12, 0)).toMSecsSinceEpoch());
    }
    // Saves one cash order at 9:00 on the given day, with each line at quantity 1. The amount is
    // passed apart from the lines and need not equal their sum: order B has lines of 200,000 and a
    // final amount of 220,000.
    void order(const char *id, double amount, std::vector<std::pair<const char *, double>> lines,
            const char *status = "completed", QDate day = QDate(2026, 3, 10))
    {
        Json items = Json::array();
        for (const auto &[product, value] : lines)
            items.push_back({{"product", {{"id", product}, {"name", product}}}, {"quantity", 1}, {"price", value},
                    {"totalPrice", value}});
        shop->orders().saveOrderMap(Json{{"id", id}, {"items", items}, {"finalAmount", amount},
                {"status", status}, {"paymentMethod", "Cash"},
                {"dateMs", QDateTime(day, QTime(9, 0)).toMSecsSinceEpoch()}});
    }
    ui::TaxSettingsScreen *open()
    {
        auto *page = new ui::TaxSettingsScreen(*shop, clock, finance);
        root->navigator()->push(page);
        settle();
        return page;
    }
    // A missing label gives an empty string instead of a crash. An expected empty text is
    // therefore met both by a label without text and by no label at all.
    QString text(const char *name) { return find<QLabel>(name) ? find<QLabel>(name)->text() : QString(); }
};

TEST_F(TaxScreenTest, TheVatReportCountsPaidOrdersWithTheirExemptShare)
{
    shop->documents().saveShopConfig(
            Json{{"taxMode", "vat"}, {"vatRate", 10}, {"vatExempt", Json::array({"veg"})}});
    order("A", 110000, {{"soap", 110000}});
    // Half of the lines' value is exempt, so half of the final amount is: 110,000. The other
    // 110,000 includes 10% VAT, which makes 110,000 x 10 / 110 = 10,000. Order A is taxed in full
    // and adds another 10,000.
    order("B", 220000, {{"veg", 100000}, {"soap", 100000}});
    order("V", 55000, {{"soap", 55000}}, "voided");
    order("P", 55000, {{"soap", 55000}}, "pending");
    order("W", 55000, {{"soap", 55000}}, "awaiting");
    open();
    EXPECT_EQ(text("vat-orders"), u"2"_s);
    EXPECT_EQ(text("vat-sales"), u"330,000 ກີບ"_s);
    EXPECT_EQ(text("vat-exempt-total"), u"110,000 ກີບ"_s);
    EXPECT_EQ(text("vat-total"), u"20,000 ກີບ"_s) << "one eleventh of 110,000 twice";
    // Every order here is dated 10 March, so the other month has none to count.
    click("vat-month-1");
    EXPECT_EQ(text("vat-orders"), u"0"_s);
}

TEST_F(TaxScreenTest, SavingRefusesABadVatRateAndStoresAGoodOne)
{
    // A QPointer turns null when the page is deleted, which is how the test sees it close further
    // down.
    QPointer<ui::TaxSettingsScreen> page = open();
    click("tax-mode-vat");
    // 31 is refused as a whole: not even the mode chosen a moment ago is written.
    find<QLineEdit>("vat-rate")->setText(u"31"_s);
    click("tax-save");
    EXPECT_FALSE(shop->documents().shopConfig().contains("taxMode"));
    // A decimal comma is read as a point, so the stored number is 7.5 and the reopened field shows
    // it with a point.
    find<QLineEdit>("vat-rate")->setText(u"7,5"_s);
    click("tax-save");
    EXPECT_EQ(shop->documents().shopConfig()["vatRate"], 7.5);
    EXPECT_EQ(finance.tax().vatRate(), 7.5) << "the shop's money settings carry the saved rate";
    EXPECT_FALSE(page->isDirty());
    click("taxBack");
    EXPECT_FALSE(page) << "saved: it closes at once";
    open();
    EXPECT_EQ(find<QLineEdit>("vat-rate")->text(), u"7.5"_s);

    // Choosing another mode is an unsaved change, so going back now asks first. Closing the
    // question leaves the page open.
    click("tax-mode-lump");
    click("taxBack");
    ASSERT_TRUE(find<ui::ModalDialog>("tax-leave-question"));
    click("action-close");
    EXPECT_TRUE(find<ui::TaxSettingsScreen>("taxSettings"));
}

TEST_F(TaxScreenTest, TheLumpEstimateAndItsWarnings)
{
    shop->documents().saveShopConfig(Json{{"taxMode", "lump"}, {"lumpType", "trade"}});
    // Either of these two orders alone would pass the 400 million limit, so counting one by
    // mistake would break the first case already.
    order("V", 900000000, {}, "voided", QDate(2026, 2, 1)); // never counted
    order("old", 900000000, {}, "completed", QDate(2025, 12, 31)); // last year
    // Sales added step by step: 50,000,000, then 320,000,001, then 400,000,001 in all.
    const struct
    {
        // The amount one pass adds, while the texts belong to the running total. Exactly
        // 50,000,000 is still at 0%. Adding 270,000,001 gives 320,000,001, just past the point of
        // the first warning, and 80,000,000 more gives 400,000,001, just past the limit itself.
        double add;
        QString sales, rate, warning;
    } cases[] = {
            {50000000, u"50,000,000 ກີບ"_s, u"0% (ບໍ່ເກີນ 50 ລ້ານ)"_s, QString()},
            {270000001, u"320,000,001 ກີບ"_s, u"2%"_s, u"⚠ ໃກ້ 400 ລ້ານ/ປີ ແລ້ວ — ຖ້າເກີນ ຕ້ອງເຂົ້າລະບົບ VAT"_s},
            {80000000, u"400,000,001 ກີບ"_s, u"2%"_s,
                    u"⚠ ຍອດຂາຍເກີນ 400 ລ້ານ/ປີ — ຕາມກົດໝາຍຕ້ອງເຂົ້າລະບົບ VAT · ປຶກສາສ່ວຍສາອາກອນ ແລ້ວປ່ຽນເປັນ VAT"_s},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The ids L0, L1 and L2 keep the orders apart, so the sales grow with each pass. The
        // screen is opened only after the order is saved.
        order(("L" + std::to_string(n++)).c_str(), c.add, {}, "completed", QDate(2026, 2, 1));
        open();
        EXPECT_EQ(text("lump-sales"), c.sales);
        EXPECT_EQ(text("lump-rate"), c.rate);
        EXPECT_EQ(text("lump-warning"), c.warning);
        // Leaves without the question, so the next pass starts with no tax page open.
        root->navigator()->popUnasked();
        settle();
    }
}

TEST_F(TaxScreenTest, ABahtShopSeesOnlyTheText)
{
    // Set before the page opens. The shop is on the lump sum like the one above, so only the
    // currency explains the missing figures.
    finance.setCode(u"THB"_s);
    shop->documents().saveShopConfig(Json{{"taxMode", "lump"}});
    open();
    EXPECT_TRUE(find<QLabel>("lump-baht"));
    EXPECT_FALSE(find<QLabel>("lump-sales"));
}

TEST_F(TaxScreenTest, ExemptProductsAreChosenInThePicker)
{
    shop->catalogue().saveProduct(
            core::Product::fromFirestore(u"veg"_s, Json{{"name", "Veg"}, {"priceM", 1000}}, testmoney::lak));
    shop->catalogue().saveProduct(
            core::Product::fromFirestore(u"soap"_s, Json{{"name", "Soap"}, {"priceM", 1000}}, testmoney::lak));
    shop->documents().saveShopConfig(Json{{"taxMode", "vat"}});
    ui::TaxSettingsScreen *page = open();
    click("vat-exempt");
    ASSERT_TRUE(find<ui::ModalDialog>("exempt-dialog"));
    // Capitals are ignored: "VE" matches Veg and hides Soap. Visibility is asked relative to the
    // dialog, so the window need not be on the screen.
    find<QLineEdit>("exempt-search")->setText(u"VE"_s);
    EXPECT_FALSE(find<QCheckBox>("exempt-soap")->isVisibleTo(find<QWidget>("exempt-dialog")));
    click("exempt-veg");
    click("exempt-accept");
    // Accepting the picker changes only the page's own copy of the settings. Nothing is stored
    // until the page is saved, which is why it counts as changed.
    EXPECT_EQ(page->settings().exempt(), QSet<QString>{u"veg"_s});
    EXPECT_TRUE(page->isDirty());
}

} // namespace
