/*
 * Drives the add-on sheet through its widgets: open it for an existing cart line, press buttons by
 * object name, then check the pick it hands back. openSheet() returns while the sheet is still up,
 * because a coroutine is left waiting on it. Sending or closing resumes that coroutine, which
 * fills result first and done second.
 */
#include "ui/ui_fixture.h"
#include "support/money_values.h"

#include "core/money/shop_currency.h"
#include "ui/cart/add_on_sheet.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

core::Product addOn(const char *id, const char *name, double price)
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), u"Topping"_s,
            QString());
}

class AddOnSheetTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // Three plates at 30,000 make the 90,000 total; the quantity 3 is what the sheet's
        // subtitle repeats.
        parent = core::CartItem(core::Product(u"f1"_s, u"ເຝີ"_s, testmoney::kip(30000), u"Food"_s, QString()),
                u"Normal"_s, QString(), {}, 3,
                base::Money::fromDouble(90000, core::ShopCurrency::kip));
    }
    // Opens the sheet; the result lands in `result` once it closes.
    void openSheet()
    {
        done = false;
        // The fixture comes in as a parameter, not a capture: parameters are copied into the
        // coroutine frame, while captures would die with this temporary lambda, before the sheet
        // closes.
        auto task = [](AddOnSheetTest *t) -> QCoro::Task<> {
            QList<core::Product> choices;
            choices << addOn("a1", "ໄຂ່", 5000) << addOn("a2", "ຊີ້ນ", 3000);
            QCoro::Task<std::optional<core::AddOnPick>> sheet = ui::showAddOnSheet(
                    t->root.get(), std::move(choices), t->parent, QStringLiteral("ໂຕະ 3 · ຮອບ 1"));
            t->result = co_await std::move(sheet);
            t->done = true;
        }(this);
        // The fixture holds the task because the sheet is still open when this function returns.
        pending = std::make_unique<QCoro::Task<>>(std::move(task));
        testsupport::spin();
    }
    void press(const char *name, int times = 1)
    {
        // Events are processed once, after the last click. A failed ASSERT leaves only press(),
        // not the calling test.
        for (int i = 0; i < times; ++i) {
            auto *b = find<QAbstractButton>(name);
            ASSERT_TRUE(b) << name;
            b->click();
        }
        testsupport::spin();
    }
    bool enabled(const char *name) { return find<QAbstractButton>(name)->isEnabled(); }

    core::CartItem parent;
    std::optional<core::AddOnPick> result;
    bool done = false;
    std::unique_ptr<QCoro::Task<>> pending;
};

TEST_F(AddOnSheetTest, PlatesStayWithinOneToNinetyNineAndTheSendTextShowsTheSum)
{
    openSheet();
    ASSERT_TRUE(find("addOnSheet"));
    EXPECT_EQ(labelText("addon-subtitle"), u"ໂຕະ 3 · ຮອບ 1 · ສັ່ງໄວ້ 3"_s);
    EXPECT_FALSE(enabled("addon-minus"));
    EXPECT_FALSE(enabled("addon-send"));
    EXPECT_EQ(find<QPushButton>("addon-send")->text(), u"ເລືອກທັອບປິ້ງກ່ອນ"_s);
    // The count starts at 1, so 98 clicks reach 99, and 97 clicks back leave 2.
    press("addon-plus", 98);
    EXPECT_EQ(labelText("addon-qty"), u"99"_s);
    EXPECT_FALSE(enabled("addon-plus"));
    press("addon-minus", 97);
    EXPECT_EQ(labelText("addon-qty"), u"2"_s);

    press("addon-a2");
    press("addon-a1");
    // One topping of each kind per plate: (3,000 + 5,000) × 2 plates = 16,000.
    EXPECT_EQ(find<QPushButton>("addon-send")->text(), u"ສົ່ງເຂົ້າຄົວ · +16,000 ກີບ"_s);
    auto *note = find<QLineEdit>("addon-note");
    // The field cuts 70 characters down to its limit of 60.
    note->setText(QString(70, u'x'));
    EXPECT_EQ(note->text().size(), 60);
    note->setText(u" ໄຂ່ບໍ່ສຸກ "_s);
    press("addon-send");
    ASSERT_TRUE(done);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->products.size(), 2);
    EXPECT_EQ(result->products[0].id, u"a1"_s) << "in the order offered, not picked";
    EXPECT_EQ(result->qty, 2);
    // The spaces around the note come back as typed; the sheet does not trim them.
    EXPECT_EQ(result->note, u" ໄຂ່ບໍ່ສຸກ "_s);
}

TEST_F(AddOnSheetTest, ClosingGivesNothing)
{
    openSheet();
    press("addon-a1");
    press("addon-close");
    // An empty result alone could also mean the sheet is still open, so done is checked first.
    ASSERT_TRUE(done);
    EXPECT_FALSE(result);
}

} // namespace
