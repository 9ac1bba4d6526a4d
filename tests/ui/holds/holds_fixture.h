#pragma once

// The counter with held bills on, over a real store: tickets made through the store's own
// writes, the cart filled with plain lines, and the held bills list found on the root window.

#include "../pos/counter_fixture.h"
#include "support/money_values.h"

#include "core/holds/hold_form.h"
#include "core/sale/cart_item.h"
#include "data/orders/hold_book.h"
#include "ui/holds/hold_detail_sheet.h"
#include "ui/holds/hold_list_screen.h"
#include "ui/cart/cart_model.h"
#include "ui/holds/counter_holds.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QLineEdit>

namespace holdstest {

inline core::CartItem line(const char *id, const char *name, double price, qint64 qty = 1)
{
    core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), QStringLiteral("Food"),
            QString());
    return core::CartItem(p, QString(), QString(), {}, qty,
            base::Money::fromDouble(price * double(qty), core::ShopCurrency::kip));
}

class HoldsTest : public countertest::CounterScreenTest
{
protected:
    // The counter with held bills offered.
    ui::PosScreen *openCounter(const char *role = "Admin")
    {
        shop->documents().saveShopConfig(base::Json{{"useHoldBills", true}});
        return open(role);
    }

    // A ticket saved as the create dialog saves it; a deposit is taken by transfer.
    core::HoldTicket storeTicket(const QString &name, QList<core::CartItem> lines,
            double deposit = 0)
    {
        core::HoldForm::Inputs in;
        in.cart = lines;
        for (const core::CartItem &l : lines)
            in.total += l.totalPrice;
        in.staffName = QStringLiteral("Noy");
        in.kind = QStringLiteral("repair");
        core::HoldForm form(std::move(in));
        form.name = name;
        if (deposit > 0) {
            form.depositOn = true;
            form.depositMethod = QStringLiteral("Transfer");
            form.depositText = QString::number(deposit, 'f', 0);
        }
        return data::HoldBook(*shop, random).save(form, finance.code());
    }

    // Lets the event loop run and the closed dialogs and replaced widgets go.
    void settle()
    {
        CounterScreenTest::settle();
        uitest::flushDeletes();
    }

    ui::CounterHolds &holds() const { return *screen()->holds(); }
    const QList<core::CartItem> &cartLines() const { return counter().cartModel().lines(); }
    void fillCart(std::initializer_list<core::CartItem> lines)
    {
        for (const core::CartItem &l : lines)
            counter().addToCart(l);
        testsupport::spin();
    }
    QString bar() const { return root->messageBars()->currentText(); }
    ui::HoldDetailSheet *sheet() const { return find<ui::HoldDetailSheet>("holdDetailSheet"); }
    // Opens the list at `id` and lets its first frame pass.
    void openListAt(const QString &id)
    {
        holds().openHolds(id);
        settle();
    }
    void clickIn(QWidget *parent, const char *name)
    {
        ASSERT_TRUE(parent) << name;
        auto *b = parent->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
        settle();
    }
};

} // namespace holdstest
