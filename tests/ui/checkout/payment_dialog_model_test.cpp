/*
 * Drives the payment model without any widgets: choices and typed texts go in through setters, and
 * results come back as refusals, the confirmed signal or documents passed to a writer callback.
 * The fixture stores those documents in order, so a test can check both what the customer display
 * was sent and how often. Time moves only when a test advances the manual clock, which makes the
 * display delay exact to the millisecond. Preferences are filled before the model loads them, and
 * the member test builds its own model with an empty writer.
 */
#include "ui/checkout/payment_dialog_model.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The checksum is computed over the whole body, including the closing 6304, and then appended, so
// the text is complete before an amount is put into it.
QString modelShopEmv()
{
    const QString body = u"000201" "010211" "2904ABCD" "5303418" "5802LA" "6304"_s;
    return body + core::emvCrcHex(body);
}

// Takes the line total and derives the unit price from it: 30,000 for 2 gives 15,000 each. The
// quantity must not be 0.
core::CartItem modelLine(const char *id, qint64 qty, double total)
{
    return core::CartItem(core::Product(QString::fromLatin1(id), QString::fromLatin1(id),
                                  testmoney::money(total / double(qty), "LAK"), u"Food"_s, QString()),
            u"M"_s, QString(), {}, qty, base::Money::fromDouble(total, core::ShopCurrency::kip));
}

class PaymentDialogModelTest : public testing::Test
{
protected:
    // Opens a model on a two-line cart. The total is set by hand and has to agree with the lines,
    // 30,000 + 12,000 = 42,000. The writer captures the fixture, so the model must not outlive it;
    // tests hold it in a local pointer.
    std::unique_ptr<ui::PaymentDialogModel> open(bool displayOn = true, bool canCredit = true)
    {
        core::PaymentInputs in;
        in.cart = {modelLine("rice", 2, 30000), modelLine("tea", 1, 12000)};
        in.total = testmoney::kip(42000);
        in.pointValue = 100;
        in.shopId = u"s1"_s;
        in.paymentEmv = modelShopEmv();
        in.canCredit = canCredit;
        prefs.setBool(u"customer_display_on"_s, displayOn);
        prefs.setString(u"display_key"_s, u"d1"_s);
        auto model = std::make_unique<ui::PaymentDialogModel>(in, clock,
                [this](const QString &key, const base::Json &doc) {
                    writes.push_back({key, doc});
                });
        model->loadPrefs(prefs);
        return model;
    }
    // Gives an empty string while nothing has been written, so a check fails plainly instead of
    // reading from an empty list.
    std::string lastState() const
    {
        return writes.empty() ? std::string() : writes.back().second["state"].get<std::string>();
    }

    base::ManualClock clock;
    base::MemoryPrefs prefs;
    std::vector<std::pair<QString, base::Json>> writes;
};

} // namespace

TEST_F(PaymentDialogModelTest, DisplayShowsTheQrAmountAfterTheDebounceAndTheCartOnClosing)
{
    auto model = open();
    clock.advance(400);
    ASSERT_EQ(writes.size(), 1u) << "opening writes the cart after 400 ms";
    EXPECT_EQ(lastState(), "cart");
    EXPECT_DOUBLE_EQ(writes.back().second["total"].get<double>(), 42000);

    model->setMethod(u"QR"_s);
    // Stopping one millisecond short and then adding it pins the delay at exactly 400 ms after the
    // change.
    clock.advance(399);
    EXPECT_EQ(writes.size(), 1u);
    clock.advance(1);
    ASSERT_EQ(writes.size(), 2u);
    // Refers into the writes list, so it may be used only until the next write, which can move the
    // elements.
    const base::Json &paying = writes.back().second;
    EXPECT_EQ(writes.back().first, u"d1"_s);
    EXPECT_EQ(paying["state"], "paying");
    EXPECT_DOUBLE_EQ(paying["total"].get<double>(), 42000);
    EXPECT_EQ(paying["qr"].get<std::string>(),
            core::laoQrWithAmount(modelShopEmv(), 42000).toStdString());
    EXPECT_EQ(paying["ccy"], "ກີບ");
    EXPECT_EQ(paying["change"], 0);

    model->setMethod(u"QR"_s);
    clock.advance(1000);
    EXPECT_EQ(writes.size(), 2u) << "the same key writes nothing again";

    model->close();
    ASSERT_EQ(writes.size(), 3u) << "closing after paying writes the cart at once";
    EXPECT_EQ(lastState(), "cart");
    EXPECT_EQ(writes.back().second["qr"], "");
    // Nothing may still be pending after closing, or a late write would follow the cart.
    clock.advance(1000);
    EXPECT_EQ(writes.size(), 3u);
}

TEST_F(PaymentDialogModelTest, DisplayOffWritesNothingAndConfirmedDialogLeavesTheDisplayToTheCounter)
{
    {
        // The inner scope destroys this model before the next one opens on the same clock and
        // writes list.
        auto off = open(false);
        off->setMethod(u"QR"_s);
        clock.advance(1000);
        off->close();
        EXPECT_TRUE(writes.empty());
    }
    auto model = open();
    model->setMethod(u"QR"_s);
    clock.advance(400);
    // Counted after the delay has run out, so the paying document is already included and any
    // further write comes from confirming.
    const size_t before = writes.size();
    std::optional<core::Payment> paid;
    QObject::connect(model.get(), &ui::PaymentDialogModel::confirmed, model.get(),
            [&](const core::Payment &p) { paid = p; });
    // confirm returns a refusal, so an empty result means the payment was accepted; the payment
    // itself arrives through the signal.
    EXPECT_FALSE(model->confirm());
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->method, u"QR"_s);
    EXPECT_EQ(writes.size(), before) << "after a confirmation the counter writes the display";
}

TEST_F(PaymentDialogModelTest, ConfirmRefusesShortCashAndCreditWithoutAMember)
{
    auto model = open();
    // Confirmed at once with the cash field empty: the due is worked out now, not taken from
    // a change never drawn.
    std::optional<core::ConfirmRefusal> refusal = model->confirm();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, u"ເງິນຍັງບໍ່ພໍ"_s);
    // With nothing typed, the whole total is missing.
    EXPECT_DOUBLE_EQ(refusal->shortBy.toDouble(), 42000);

    // The grouping comma must be accepted in typed cash: 50,000 − 42,000 leaves 8,000 change.
    model->setCashText(u"50,000"_s);
    EXPECT_EQ(model->state().changeLine(), u"ເງິນທອນ: 8,000 ກີບ"_s);

    // Credit is allowed by the inputs here, so the refusal comes from the missing member alone.
    model->setMethod(u"Credit"_s);
    refusal = model->confirm();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, core::ConfirmRefusal::Kind::CreditNeedsMember);

    // Split after credit pays cash and transfer and asks for no member.
    model->setSplit(true);
    // 30,000 in cash and 12,000 by transfer cover the 42,000 exactly.
    model->setCashText(u"30,000"_s);
    model->setTransferText(u"12,000"_s);
    std::optional<core::Payment> paid;
    QObject::connect(model.get(), &ui::PaymentDialogModel::confirmed, model.get(),
            [&](const core::Payment &p) { paid = p; });
    EXPECT_FALSE(model->confirm());
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->method, u"Split"_s);
    ASSERT_TRUE(paid->split);
    EXPECT_EQ(paid->split->cash, testmoney::kip(30000));
    EXPECT_EQ(paid->split->transfer, testmoney::kip(12000));
    EXPECT_TRUE(model->isClosed());
}

TEST_F(PaymentDialogModelTest, MembersAreFoundAddedAndAFailedAddSelectsNone)
{
    core::PaymentInputs in;
    in.total = testmoney::kip(50000);
    in.cart = {modelLine("rice", 1, 50000)};
    in.pointValue = 100;
    in.members = {core::Member(u"m1"_s, u"Noy Phet"_s, u"020 555 1234"_s)};
    ui::PaymentDialogModel model(in, clock, {});
    // Matches Noy Phet although the query is in lower case and padded with spaces.
    model.setMemberQuery(u"  noy "_s);
    ASSERT_EQ(model.foundMembers().size(), 1);
    // The stored phone has a space between 555 and 1234, so these digits match only when the space
    // is typed too.
    model.setMemberQuery(u"5551"_s);
    EXPECT_EQ(model.foundMembers().size(), 0) << "the phone is matched as stored";
    model.setMemberQuery(u"555 1"_s);
    ASSERT_EQ(model.foundMembers().size(), 1);

    QString addedName;
    // Stands in for the member store: it throws for one chosen name and otherwise returns a member
    // made from exactly what it was given.
    model.setAddMember([&](const QString &name, const QString &phone) {
        if (name == u"Broken"_s)
            throw std::runtime_error("store refused");
        addedName = name;
        return core::Member(u"new1"_s, name, phone);
    });
    // quickAdd returns an error text or nothing, and a blank name also gives nothing, so the
    // untouched addedName is what proves the store was not called.
    EXPECT_FALSE(model.quickAdd(u"   "_s, u"1"_s));
    EXPECT_TRUE(addedName.isEmpty()) << "an empty name adds nothing";
    // The exception must not leave quickAdd; its message becomes the returned error and no member
    // is selected.
    const std::optional<QString> error = model.quickAdd(u"Broken"_s, QString());
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, u"store refused"_s);
    EXPECT_FALSE(model.state().member);

    // Name and phone are trimmed before they reach the store, and the member it returns becomes
    // the selected one.
    EXPECT_FALSE(model.quickAdd(u" Bee "_s, u" 020 "_s));
    ASSERT_TRUE(model.state().member);
    EXPECT_EQ(model.state().member->id, u"new1"_s);
    EXPECT_EQ(model.state().member->name, u"Bee"_s);
    EXPECT_EQ(model.state().member->phone, u"020"_s);
}
