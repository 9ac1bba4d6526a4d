// What the held bills list shows of a ticket, worked out without widgets.

#include "ui/holds/hold_list_model.h"

#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

struct TelCase
{
    const char *name;
    const char *phone;
    const char *url; // empty: no link
};
// A phone is typed text: only its digits (and one leading "+") may reach the link.
const TelCase telCases[] = {
        {"blanks", "020 5555 1234", "tel:02055551234"},
        {"international", " +856 20 5555 1234", "tel:+8562055551234"},
        {"plusInside", "020+5555", "tel:0205555"},
        {"schemeSmuggled", "12;javascript:alert(1)//", "tel:121"},
        {"queryAndPath", "020/../x?y=1#z", "tel:0201"},
        {"lettersOnly", "ໂທຫາຮ້ານ", ""},
        {"plusAlone", "+", ""},
        {"arabicIndicDigits", "٠٢٠", ""},
};

// The expected links follow from dropping every character that is not an ASCII digit, apart from a
// leading plus. For "020/../x?y=1#z" the digits 020 and 1 are left, giving tel:0201. The
// Arabic-Indic row yields no link, so a general Unicode digit test such as QChar::isDigit would
// break it.
TEST(HoldListModel, TheTelLinkKeepsOnlyThePhonesDigits)
{
    for (const TelCase &c : telCases) {
        SCOPED_TRACE(c.name);
        const QUrl url = ui::HoldListModel::telUrl(QString::fromUtf8(c.phone));
        // An empty QUrl prints as an empty string, so the rows with an empty url check that no
        // link is made, not even a bare "tel:".
        EXPECT_EQ(url.toString(), QString::fromLatin1(c.url));
    }
}

core::HoldTicket ticket(double total, double deposit, double refund = 0)
{
    core::HoldTicket t;
    t.total = testmoney::money(total, "LAK");
    t.deposit = testmoney::money(deposit, "LAK");
    t.depositMethod = u"Transfer"_s;
    t.refund = testmoney::money(refund, "LAK");
    return t;
}

TEST(HoldListModel, SumsNeverAskForLessThanNothing)
{
    // 80,000 less 100,000 would be −20,000, but the rest to pay stops at 0. The refund adds the
    // fourth row.
    const auto rows = ui::HoldListModel::sumRows(ticket(80000, 100000, 100000));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].label, u"ລວມ"_s);
    EXPECT_EQ(rows[0].amount, u"80,000 ກີບ"_s);
    EXPECT_EQ(rows[1].label, u"ມັດຈຳ (ໂອນ)"_s);
    EXPECT_EQ(rows[1].amount, u"− 100,000 ກີບ"_s);
    EXPECT_EQ(rows[2].label, u"ເຫຼືອຕ້ອງຈ່າຍ"_s);
    EXPECT_EQ(rows[2].amount, u"0 ກີບ"_s) << "a deposit above the total leaves nothing to pay";
    EXPECT_EQ(rows[3].label, u"ຄືນມັດຈຳແລ້ວ"_s);
    EXPECT_EQ(ui::HoldListModel::payLabel(ticket(80000, 100000)), u"ລູກຄ້າມາຮັບ → ຄິດເງິນ 0 ກີບ"_s);
    EXPECT_EQ(ui::HoldListModel::cardDepositLine(ticket(80000, 30000)),
            u"ມັດຈຳ 30,000 ກີບ · ເຫຼືອ 50,000 ກີບ"_s);
    EXPECT_EQ(ui::HoldListModel::sumRows(ticket(80000, 0)).size(), 1) << "no deposit, no deposit rows";
}

TEST(HoldListModel, AnUnreadableLineStillShowsWhatItCan)
{
    core::HoldTicket t;
    // The second line has no product, quantity or price, and falls back to a quantity of 1, a dash
    // and 0.
    t.items = {base::Json{{"product", {{"name", "ຈໍ"}}}, {"quantity", 3}, {"totalPrice", 45000}},
            base::Json{{"note", "x"}}};
    const auto rows = ui::HoldListModel::itemRows(t);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].left, u"3 × ຈໍ"_s);
    EXPECT_EQ(rows[0].amount, u"45,000"_s);
    EXPECT_EQ(rows[1].left, u"1 × —"_s);
    EXPECT_EQ(rows[1].amount, u"0"_s);
}

TEST(HoldListModel, HistoryIsNewestFirstWithWhoDidIt)
{
    core::HoldTicket t;
    t.kind = u"repair"_s;
    // The entries go in oldest first, at 0 and 60,000 ms, and come out reversed. The cancelled one
    // names nobody, so its line ends in a bare separator.
    t.history = {core::HoldTicket::historyEntry(u"received"_s, 0, u"Noy"_s),
            base::Json{{"job", "cancelled"}, {"ms", 60000}}};
    const QStringList lines = ui::HoldListModel::historyLines(t);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u" · ❌ ຍົກເລີກ · "_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u" · Noy"_s));
}

} // namespace
