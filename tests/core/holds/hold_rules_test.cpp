/*
 * Covers the rules for hold tickets, from the form that takes a customer and deposit to the ticket
 * list, job steps, cancellation and the printed or shared texts. The form is checked first, then
 * yields either a new ticket or a set of changed fields for a stored one. Steps and cancellation
 * also return fields instead of changing the ticket they are given. Times, ids, shifts and the
 * acting person are passed in as arguments, so the results can be compared exactly.
 */
#include "core/holds/hold_form.h"
#include "core/holds/hold_list.h"
#include "core/holds/hold_share.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace core;

namespace {

// The id is derived from the number, and whatever is not set here keeps its default; the tests
// rely on such a ticket counting as open.
HoldTicket ticket(qint64 no, const char *name, const char *phone = "", const char *note = "")
{
    HoldTicket t;
    t.id = QStringLiteral("HLD-%1-x").arg(no);
    t.no = no;
    t.customerName = name;
    t.phone = phone;
    t.note = note;
    return t;
}

// A cart of one line whose price makes up the whole bill. A missing shift stands for no open
// shift, and passing an existing ticket turns the form into an update.
HoldForm form(double total, std::optional<QString> shift = QStringLiteral("sh1"),
        std::optional<HoldTicket> existing = {})
{
    CartItem line(Product("p1", "Screen", testmoney::money(total, "LAK"), "Service", ""), "M", "", {}, 1,
            base::Money::fromDouble(total, ShopCurrency::kip));
    return HoldForm(
            {{line}, line.totalPrice, "Noy", "b1", std::move(shift), std::move(existing), "repair", {}});
}

} // namespace

TEST(HoldForm, ChecksInOrder)
{
    struct Case
    {
        const char *name;
        const char *customer;
        bool depositOn;
        const char *amount;
        const char *method;
        bool shift;
        const char *error; // none: saves
    };
    // The deposit text may contain thousands separators and may equal the total of 100,000, but
    // not exceed it by even 1. Only cash needs an open shift. In the last row the switch is off,
    // so the leftover "9" is ignored and cash without a shift does no harm.
    const Case cases[] = {
            {"NoCustomer", " ", false, "", "Cash", true, "ໃສ່ຊື່ ຫຼື ເບີໂທລູກຄ້າ"},
            {"SwitchWithoutAmount", "Noy", true, "", "Cash", true, "ໃສ່ຈຳນວນມັດຈຳ"},
            {"DepositAboveTotal", "Noy", true, "100,001", "Cash", true, "ມັດຈຳເກີນຍອດບິນ"},
            {"DepositEqualToTotal", "Noy", true, "100,000", "Cash", true, nullptr},
            {"CashWithoutShift", "Noy", true, "1,500", "Cash", false,
                    "ເປີດກະກ່ອນ ຈຶ່ງຮັບມັດຈຳເງິນສົດໄດ້"},
            {"TransferWithoutShift", "Noy", true, "1,500", "Transfer", false, nullptr},
            {"NoDeposit", "Noy", false, "9", "Cash", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HoldForm f = form(100000, c.shift ? std::optional<QString>("sh1") : std::nullopt);
        // Only the phone is filled in, so a phone alone is enough to identify a customer, while a
        // single space counts as empty.
        f.phone = c.customer;
        f.depositOn = c.depositOn;
        f.depositText = c.amount;
        f.depositMethod = c.method;
        const auto error = f.check();
        if (c.error)
            EXPECT_EQ(error, QString(c.error));
        else
            EXPECT_FALSE(error) << error->toStdString();
    }
}

TEST(HoldForm, NewTicketAndUpdate)
{
    // No shift is open, which is allowed here because the deposit is paid by transfer.
    HoldForm f = form(80000, std::nullopt);
    f.name = "  Somchai ";
    f.phone = "020 555";
    f.depositOn = true;
    f.depositText = "1,500";
    f.depositMethod = "Transfer";
    f.dueMs = HoldForm::dueMsOn(QDate(2026, 3, 10));
    // A pick-up day is stored as 17:00 local time on that day, not as midnight.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(f.dueMs).time(), QTime(17, 0));
    EXPECT_EQ(f.title(), "ພັກບິນ / ອອກໃບຮັບເຄື່ອງ");
    // The time argument, 1000, also becomes the time of the deposit, and the name loses its
    // surrounding spaces.
    const HoldTicket t = f.newTicket("HLD-5-a", 5, 1000);
    EXPECT_EQ(t.customerName, "Somchai");
    EXPECT_DOUBLE_EQ(t.deposit.toDouble(), 1500);
    EXPECT_EQ(t.depositShiftId, "") << "a transfer deposit without a shift";
    EXPECT_EQ(t.depositMs, 1000);
    EXPECT_EQ(t.branchId, "b1");
    // A new ticket starts its history with one "received" entry, signed with the name given to the
    // form.
    ASSERT_EQ(t.history.size(), 1);
    EXPECT_EQ(t.history[0]["job"], "received");
    EXPECT_EQ(t.history[0]["by"], "Noy");

    // An update changes customer, lines and total; a deposit is added only when none exists.
    HoldTicket withDeposit = t;
    HoldForm u = form(90000, QStringLiteral("sh2"), withDeposit);
    EXPECT_EQ(u.title(), "ອັບເດດ R-0005");
    EXPECT_EQ(u.name, "Somchai");
    EXPECT_TRUE(u.showsStoredDeposit());
    EXPECT_EQ(u.storedDepositLine(), "💰 ມັດຈຳແລ້ວ 1,500 ກີບ (ໂອນ)");
    // A new amount is typed although the ticket already has a deposit; the update must leave the
    // stored money alone.
    u.depositOn = true;
    u.depositText = "5000";
    base::Json fields = u.updateFields(withDeposit, 2000);
    // An absent key means the stored value is not overwritten. The same goes for history and
    // status below, which an edit of the ticket must not reset.
    EXPECT_FALSE(fields.contains("deposit"));
    EXPECT_DOUBLE_EQ(fields["total"].get<double>(), 90000);
    EXPECT_FALSE(fields.contains("history"));
    EXPECT_FALSE(fields.contains("status"));
    // The form was opened with a deposit, but the ticket passed to updateFields has none, so the
    // deposit is written now. The decision follows the ticket given at saving time, not the one
    // the form started from.
    HoldTicket none = t;
    none.deposit = testmoney::kip(0);
    fields = u.updateFields(none, 2000);
    EXPECT_DOUBLE_EQ(fields["deposit"].get<double>(), 5000);
    EXPECT_EQ(fields["depositShiftId"], "sh2");

    // The pick-up picker: today to a year ahead, tomorrow unless a later day is set.
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    HoldForm::DueRange r = f.dueRange(now);
    EXPECT_EQ(r.first, QDate(2026, 3, 4));
    EXPECT_EQ(r.last, QDate(2027, 3, 4));
    EXPECT_EQ(r.initial, QDate(2026, 3, 10));
    // Zero means that no day is set, so the picker starts on tomorrow.
    f.dueMs = 0;
    EXPECT_EQ(f.dueRange(now).initial, QDate(2026, 3, 5));
    // A day before the range is moved up to its first day, today, and not to tomorrow's default.
    f.dueMs = HoldForm::dueMsOn(QDate(2026, 1, 1));
    EXPECT_EQ(f.dueRange(now).initial, QDate(2026, 3, 4));
}

TEST(HoldList, SearchCountsAndOrder)
{
    // 12 and 120 are chosen so that one number is contained in the label of the other; the third
    // ticket is in a different tab.
    HoldTicket r12 = ticket(12, "Noy", "02055 1234", "iPhone 12 screen");
    HoldTicket r120 = ticket(120, "Keo", "030 999");
    HoldTicket done = ticket(3, "Bee");
    done.status = HoldTicket::done;
    const QList<HoldTicket> all = {r12, r120, done};
    // Returns ticket numbers in list order, so these checks cover the filter and the sorting
    // together.
    auto nos = [&all](const char *tab, const char *q) {
        QList<qint64> out;
        for (const HoldTicket &t : holdsForTab(all, tab, q))
            out << t.no;
        return out;
    };
    // Input with leading zeros or a # is matched as a number. "#012" finds only 12, although the
    // padded label R-0120 contains 012 too.
    EXPECT_EQ(nos("open", "0012"), QList<qint64>{12});
    EXPECT_EQ(nos("open", "#012"), QList<qint64>{12});
    EXPECT_EQ(nos("open", "12"), (QList<qint64>{12, 120})); // 120's label holds "12"
    // Spaces are ignored in phone numbers: "020 55" matches the stored "02055 1234".
    EXPECT_EQ(nos("open", "020 55"), QList<qint64>{12});
    // The note is searched as well, without regard to case.
    EXPECT_EQ(nos("open", "SCREEN"), QList<qint64>{12});
    // An empty search keeps the whole tab.
    EXPECT_EQ(nos("done", ""), QList<qint64>{3});
    const HoldCounts c = holdCounts(all);
    EXPECT_EQ(c.open, 2);
    EXPECT_EQ(c.done, 1);
    EXPECT_EQ(c.cancelled, 0);

    const qint64 day = 24LL * 3600 * 1000;
    // Passed to the list out of order below. The ready ticket comes first although it is due last,
    // on day 7; the others follow by due time, day 1 before day 2, and the undated one closes the
    // list even though its number is lower than 5.
    HoldTicket readyNextWeek = ticket(1, "a"), waitingToday = ticket(2, "b"),
               undated = ticket(4, "c"), later = ticket(5, "d");
    readyNextWeek.job = "ready";
    readyNextWeek.dueMs = 7 * day;
    waitingToday.job = "waiting";
    waitingToday.dueMs = day;
    later.dueMs = 2 * day;
    QList<qint64> order;
    for (const HoldTicket &t : holdsForTab({undated, later, waitingToday, readyNextWeek}, "open", ""))
        order << t.no;
    EXPECT_EQ(order, (QList<qint64>{1, 2, 5, 4}));
}

TEST(HoldList, StepsAndCancellation)
{
    HoldTicket t = ticket(9, "Noy");
    t.history = {HoldTicket::historyEntry("received", 1, "Noy")};
    t.deposit = testmoney::kip(50000);
    t.depositMethod = "Transfer";
    // The returned history is the complete list, the old entry followed by the new one, so writing
    // the field loses nothing.
    base::Json f = holdJobFields(t, "working", 5, "Keo");
    EXPECT_EQ(f["job"], "working");
    ASSERT_EQ(f["history"].size(), 2u);
    EXPECT_EQ(f["history"][1], HoldTicket::historyEntry("working", 5, "Keo"));

    // A transfer refund needs no shift; a cash one does.
    EXPECT_FALSE(holdCancelRefusal(t, true, std::nullopt));
    // The reason is trimmed and the refund is the whole deposit, paid back by the method it came
    // in with. Without a shift the shift id is stored as empty text.
    f = holdCancelFields(t, "  changed mind ", true, std::nullopt, 9, "Keo");
    EXPECT_EQ(f["status"], "cancelled");
    EXPECT_EQ(f["cancelReason"], "changed mind");
    EXPECT_DOUBLE_EQ(f["refund"].get<double>(), 50000);
    EXPECT_EQ(f["refundMethod"], "Transfer");
    EXPECT_EQ(f["refundShiftId"], "");
    EXPECT_EQ(f["history"][1]["job"], "cancelled");
    t.depositMethod = "Cash";
    // An empty shift id counts as no open shift, so the cash refund is refused.
    const auto refused = holdCancelRefusal(t, true, QString());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title(), "ຍັງບໍ່ໄດ້ເປີດກະ");
    // When nothing is refunded, no cash leaves the drawer and the shift does not matter.
    EXPECT_FALSE(holdCancelRefusal(t, false, std::nullopt));
    EXPECT_FALSE(holdCancelFields(t, "", false, std::nullopt, 9, "Keo").contains("refund"));

    EXPECT_EQ(holdHistoryLabel(HoldTicket::historyEntry("picked", 1, ""), "repair"),
            "🤝 ລູກຄ້າຮັບແລ້ວ");
    EXPECT_EQ(holdHistoryLabel(HoldTicket::historyEntry("working", 1, ""), "repair"),
            "🔧 ກຳລັງແປງ");
}

TEST(HoldShare, MessageAndPrintData)
{
    // No customer name, so the greeting below must end cleanly after its first words.
    HoldTicket t = ticket(1, "");
    t.total = testmoney::kip(80000);
    t.deposit = testmoney::kip(90000); // older data: more than the total
    t.job = "ready";
    // The amount to pay is the total less the deposit, but not below zero: 80,000 - 90,000 is
    // shown as 0.
    EXPECT_EQ(holdLinkMessage(t, "https://w/s/_j/s1.HLD-1-x", "Mai Shop"),
            "ສະບາຍດີ\nໃບຮັບເຄື່ອງ R-0001 (Mai Shop): ✅ ແປງແລ້ວ ພ້ອມໃຫ້ຮັບ\n"
            "ຍອດທີ່ຕ້ອງຈ່າຍ: 0 ກີບ\nເບິ່ງສະຖານະ: https://w/s/_j/s1.HLD-1-x");
    // Once the ticket is done, the line with the amount is left out. The empty shop name in the
    // next call removes the brackets too.
    t.status = HoldTicket::done;
    t.customerName = "Noy";
    EXPECT_EQ(holdLinkMessage(t, "L", ""),
            "ສະບາຍດີ Noy\nໃບຮັບເຄື່ອງ R-0001: ✅ ແປງແລ້ວ ພ້ອມໃຫ້ຮັບ\nເບິ່ງສະຖານະ: L");
    EXPECT_EQ(holdShareTitle(t), "ອອກໃບຮັບເຄື່ອງ R-0001 ແລ້ວ");
    EXPECT_EQ(holdPrintJobName(t), "Vexlo_R-0001");
    EXPECT_EQ(holdImageName(t), "R-0001.png");

    // Three pieces for a line total of 45,000 give a unit price of 15,000; it comes from the line
    // total, not from the product's own price.
    CartItem phone(Product("p", "Phone", testmoney::kip(45000), "Service", ""), "", "", {}, 3,
            base::Money::fromDouble(45000, ShopCurrency::kip));
    phone.variantLabel = "128GB · Black";
    phone.imei = "3569";
    phone.note = "cracked";
    // A quantity of 0 cannot be divided by, so the line total of 5,000 stands as the unit price,
    // even though the product price is 0.
    CartItem free(Product("q", "Check", testmoney::kip(0), "Service", ""), "", "", {}, 0,
            base::Money::fromDouble(5000, ShopCurrency::kip));
    t.items = {phone.toJson(), free.toJson()};
    t.kind = "preorder";
    // The detail joins the variant, IMEI and note with a dot and skips empty parts, so the second
    // line has none. The preorder kind selects the receiver caption here and the order type below.
    const HoldA5Data d = holdA5Data(t, {"Mai", "", "", "", {}, {}}, ShopCurrency::kip);
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_EQ(d.lines[0].unitPrice, testmoney::kip(15000));
    EXPECT_EQ(d.lines[0].detail, "128GB · Black · IMEI 3569 · cracked");
    EXPECT_EQ(d.lines[1].unitPrice, testmoney::kip(5000));
    EXPECT_EQ(d.lines[1].detail, "");
    EXPECT_EQ(d.receiverCaption, "ຜູ້ຮັບອໍເດີ");
    // No pick-up time was set, so there is no due date to print instead of a date made from zero.
    EXPECT_FALSE(d.dueAt);

    const Order o = holdPseudoOrder(t, ShopCurrency::kip);
    EXPECT_EQ(o.id, "R-0001");
    EXPECT_EQ(o.paymentMethod, "Pending");
    EXPECT_EQ(o.orderType, "ໃບສັ່ງຈອງ");
    EXPECT_DOUBLE_EQ(o.finalAmount.toDouble(), 80000);
    EXPECT_EQ(o.items.size(), 2);
}
