// Shop data that becomes the label of a button, a chip or a choice shows as typed: an "&" in a
// name stays an "&" on the screen and in what a screen reader says, and underlines nothing.

#include "core/staff/perms.h"
#include "ui/kit/pages/navigator.h"
#include "ui/printing/printer_picker_dialog.h"
#include "ui/purchasing/purchase_dialogs.h"
#include "ui/staff/staff_permissions_screen.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QAccessible>
#include <QPushButton>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class ShopDataOnButtons : public uitest::StorePageTest
{
public:
    // What the table's cases open their screen with.
    using uitest::RootTest::clock;
    using uitest::RootTest::root;
    using uitest::RootTest::staff;
    using uitest::StorePageTest::shop;
    std::optional<QCoro::Task<std::optional<QString>>> choosing;

protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        staff.perms.setRole(u"Admin"_s);
    }
    void TearDown() override
    {
        if (auto *cancel = find<QAbstractButton>("purchaseCancel"))
            cancel->click();
        if (choosing)
            testsupport::run(std::move(*choosing));
        staff.perms.reset();
        StorePageTest::TearDown();
    }
};

struct DataButtonCase
{
    const char *name;
    const char *button; // objectName of the button showing the data
    std::function<void(ShopDataOnButtons &)> open;
};

// Each screen shows the name "Bar & Grill" (or "ຍຳ&ຕຳ") from the shop's data.
const DataButtonCase kDataButtonCases[] = {
        {"aChipRowOfStaffPositions", "pos-pos1",
                [](ShopDataOnButtons &t) {
                    t.shop->documents().saveShopConfig(base::Json{{"staffPositions",
                            base::Json::array({{{"id", "pos1"}, {"name", "Bar & Grill"},
                                    {"base", "Cashier"}, {"perms", base::Json::object()}}})}});
                    t.root->navigator()->push(new ui::StaffPermissionsScreen(
                            *t.shop, u"u1"_s, u"Noy"_s, u"Cashier"_s, std::nullopt, true, t.clock, t.staff.perms));
                }},
        {"aListOfWarehousesToChooseFrom", "purchaseChoice_w1",
                [](ShopDataOnButtons &t) {
                    t.choosing = ui::purchasing::choose(t.root.get(), u"ຄັງຮັບສິນຄ້າ"_s,
                            {{u"w1"_s, u"Bar & Grill"_s}, {u"w2"_s, u"ຄັງໃຫຍ່"_s}});
                }},
        {"aListOfPrinters", "printer-option",
                [](ShopDataOnButtons &t) {
                    auto *dialog = new ui::PrinterPickerDialog(u"ເລືອກເຄື່ອງພິມ"_s,
                            {{u"Bar & Grill"_s, u"print"_s, QColor(Qt::black), QString(), false}});
                    dialog->open(t.root.get());
                }},
};

class ShopDataOnButtonsCases : public ShopDataOnButtons,
                               public testing::WithParamInterface<DataButtonCase>
{};

TEST_P(ShopDataOnButtonsCases, ShowAnAmpersandAsItself)
{
    GetParam().open(*this);
    settle();
    auto *button = find<QAbstractButton>(GetParam().button);
    ASSERT_TRUE(button) << GetParam().button;
    // A button shows "&&" as one "&"; a single one would underline the next letter instead.
    EXPECT_EQ(button->text(), u"Bar && Grill"_s);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), u"Bar & Grill"_s);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShopDataOnButtonsCases, testing::ValuesIn(kDataButtonCases),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
