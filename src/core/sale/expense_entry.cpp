/*
 * Turns what was typed in the expense form into an expense or a refusal. buildExpense checks the
 * figure first, then copies the descriptive fields, and settles the money last in one of three
 * ways: kept from the edit, converted from baht, or taken in the shop's currency. It recognises an
 * untouched amount by comparing with expenseAmountText, so the form has to fill its field from
 * that function.
 */
#include "core/sale/expense_entry.h"

#include "base/money.h"
#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/shop_currency.h"
#include "core/sale/expense_cat.h"

#include <QTime>

namespace core {

namespace {

bool paidInBaht(const Expense &e)
{
    // Both are needed: a baht expense stored without its baht figure shows `amount`.
    return e.ccy != ShopCurrency::kip && e.amountNative.isPositive();
}

} // namespace

QString expenseAmountText(const Expense &e)
{
    return paidInBaht(e) ? e.amountNative.format() : e.amount.format();
}

double expenseBahtRate(const base::Prefs &prefs, const QString &currency)
{
    if (currency != ShopCurrency::kip || !currencyPrefs::multiCurrency.read(prefs))
        return 0;
    const double rate = currencyPrefs::rateThb.read(prefs);
    return rate > 0 ? rate : 0;
}

DateTime expenseDateOnDay(const DateTime &current, const QDate &day)
{
    // Local time, because `day` is a local calendar day: 14:35:20 becomes 14:35:00 on the new day.
    const QTime time = current.toQDateTime().toLocalTime().time();
    return DateTime::fromQDateTime(QDateTime(day, QTime(time.hour(), time.minute())));
}

std::variant<Expense, ExpenseRefusal> buildExpense(const ExpenseEntry &in, qint64 nowMs)
{
    const double figure = tryParseDouble(stripThousands(in.amountText)).value_or(0);
    // Written as a negation so that NaN is refused along with zero, negative and unreadable text.
    if (!(figure > 0))
        return ExpenseRefusal{QStringLiteral("ໃສ່ຈຳນວນເງິນກ່ອນ")};

    Expense e;
    e.id = in.edited ? in.edited->id : QString::number(nowMs);
    e.title = in.title.trimmed();
    if (e.title.isEmpty())
        e.title = expenseCatOf(in.category).label.toString();
    e.date = in.date;
    e.branchId = in.edited ? in.edited->branchId : in.screenBranch;
    e.category = in.category;
    e.note = in.note.trimmed();
    e.paymentMethod = in.paymentMethod;
    e.recordedBy = in.edited && !in.edited->recordedBy.isEmpty() ? in.edited->recordedBy : in.actingName;
    e.receipt = in.receipt;

    // Avoids converting again at today's rate: 100 baht stored as 65,000 kip at 650 would become
    // 70,000 at 700. Retyping the same text also counts as untouched.
    const bool untouched = in.edited && in.amountText == expenseAmountText(*in.edited)
            && in.currency == in.edited->ccy;
    if (untouched) {
        e.amount = in.edited->amount;
        e.ccy = in.edited->ccy;
        e.amountNative = in.edited->amountNative;
        if (e.ccy == ShopCurrency::kip)
            e.amountNative = BahtAmount();
        return e;
    }
    if (in.currency == ShopCurrency::baht) {
        if (!(in.bahtRate > 0))
            return ExpenseRefusal{QStringLiteral("ຍັງບໍ່ມີອັດຕາເງິນບາດ — ຕັ້ງອັດຕາກ່ອນ")};
        const base::Money baht = base::Money::fromDouble(figure, ShopCurrency::baht);
        e.amount = baht.converted(in.bahtRate, in.baseCurrency);
        e.ccy = ShopCurrency::baht;
        e.amountNative = BahtAmount::fromDouble(baht.toDouble());
        return e;
    }
    // ccy and amountNative keep their defaults, so toJson writes neither.
    e.amount = base::Money::fromDouble(figure, in.baseCurrency);
    return e;
}

} // namespace core
