// What the receiving and settling forms ask and the command bodies they make.

#include "core/purchasing/settlement.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using namespace core::purchasing;

using testmoney::lak;

// Open quantities are 0 for a, 10 - 4 = 6 for b and 3 for c. Line c has no unitCost, which the
// cost check below relies on.
const Json kOrder = Json{{"kind", "po"},
                         {"id", "PO1"},
                         {"revision", 3},
                         {"lines", Json::array({Json{{"lineId", "a"}, {"productId", "rice"}, {"name", "Rice"}, {"quantity", 10}, {"received", 10}, {"unitCost", 100}},
                                                Json{{"lineId", "b"}, {"productId", "milk"}, {"name", "Milk"}, {"quantity", 10}, {"received", 4}, {"unitCost", 200}},
                                                Json{{"lineId", "c"}, {"productId", "salt"}, {"name", "Salt"}, {"quantity", 3}, {"received", 0}}})}};

std::map<QString, QString> labelsOf(const FormFields &f)
{
    return f.labels;
}

TEST(Settlement, ReceiveAsksOpenLinesAndSendsThoseAbove0)
{
    // The form has one field per line that is still open, keyed by lineId, so the answers can be
    // matched to the order's lines again.
    const FormFields f = receiveForm(kOrder);
    EXPECT_EQ(f.spec.keys, (QStringList{"b", "c"})); // 10 of 10 received: no field
    EXPECT_EQ(labelsOf(f).at("b"), QStringLiteral("Milk (ຄ້າງ 6)"));
    EXPECT_EQ(f.spec.initial.at("c"), QStringLiteral("0"));
    EXPECT_TRUE(f.spec.numbers.contains("b"));

    struct Case
    {
        const char *b, *c;
        const char *error;
        Json lines;
    };
    // Commas are dropped from numbers, lines at 0 are left out, and a negative number rejects the
    // whole answer even when another line is valid. 1,200 passes with only 6 open, so the open
    // quantity is shown in the label but is no upper limit here.
    const Case cases[] = {
            {"5", "0", nullptr, Json::array({Json{{"lineId", "b"}, {"quantity", 5}}})},
            {"1,200", "2", nullptr, Json::array({Json{{"lineId", "b"}, {"quantity", 1200}}, Json{{"lineId", "c"}, {"quantity", 2}}})},
            {"0", "0", "ໃສ່ຈຳນວນຮັບຢ່າງໜ້ອຍ 1 ລາຍການ", Json()},
            {"5", "-1", "ຈຳນວນຫ້າມຕິດລົບ", Json()},
    };
    for (const Case &c : cases) {
        // The result is either an error text or the lines. Asking std::get for the other one
        // throws, so a wrong outcome also fails the test.
        const auto read = receivedLines(kOrder, {{"b", c.b}, {"c", c.c}});
        if (c.error)
            EXPECT_EQ(std::get<QString>(read), QString::fromUtf8(c.error)) << c.b << c.c;
        else
            EXPECT_EQ(std::get<Json>(read), c.lines) << c.b << c.c;
    }
}

TEST(Settlement, ReceiptBodyCarriesLotsAndWarehouseOnlyWhereDue)
{
    Json lines = Json::array({Json{{"lineId", "b"}, {"quantity", 5}}, Json{{"lineId", "c"}, {"quantity", 2}}});
    // The last argument holds product ids, while the result holds line ids: milk is the product of
    // line b.
    EXPECT_EQ(lottedLineIds(kOrder, lines, {"milk"}), (std::vector<QString>{"b"}));
    // Rice is on the order but not among the received lines, so no lot is asked for it.
    EXPECT_TRUE(lottedLineIds(kOrder, lines, {"rice"}).empty());
    EXPECT_EQ(lotForm("Milk").title, QStringLiteral("ລັອດ: Milk"));
    EXPECT_TRUE(lotForm("Milk").spec.optional.contains("expiry"));

    const Json plain = receiptBody(kOrder, lines, std::nullopt);
    // Comparing the dumped text also fixes the order of the keys, and shows that without a
    // warehouse the key is absent and not null.
    EXPECT_EQ(plain.dump(), R"({"poId":"PO1","revision":3,"lines":[{"lineId":"b","quantity":5},{"lineId":"c","quantity":2}]})");
    EXPECT_EQ(receiptBody(kOrder, lines, QStringLiteral("W1"))["warehouseId"], "W1");

    // The quantity comes from what was just received (5), while product and unit cost are looked
    // up on the order's line with the same lineId.
    const std::vector<CostEntry> costs = receiptCostEntries(kOrder, lines);
    ASSERT_EQ(costs.size(), 2u);
    EXPECT_EQ(costs[0].productId, QStringLiteral("milk"));
    EXPECT_EQ(costs[0].quantity, 5);
    EXPECT_EQ(costs[0].unitCost, core::UnitCost(200));
    EXPECT_EQ(costs[1].unitCost, core::UnitCost(0)); // no unit cost on the line
}

TEST(Settlement, TransferModesShowWhatIsLeftAndOnlyLossHasAReason)
{
    // What is left is the quantity less received, returned and lost: 5 - 2 - 1 - 0 = 2 for L1. L2
    // has 4 - 4 = 0 left and gets no field.
    const Json transfer{{"id", "TR9"},
                        {"revision", 2},
                        {"lines", Json::array({Json{{"lotId", "L1"}, {"name", "Milk"}, {"lotCode", "A1"}, {"quantity", 5}, {"received", 2}, {"returned", 1}, {"lost", 0}},
                                               Json{{"lotId", "L2"}, {"name", "Rice"}, {"lotCode", "B"}, {"quantity", 4}, {"received", 4}, {"returned", 0}, {"lost", 0}}})}};
    struct Case
    {
        bool returning, loss;
        const char *title, *action;
    };
    // Loss is reached with both flags set; returning alone means the goods came back to the source
    // warehouse.
    const Case cases[] = {{false, false, "ຮັບເຂົ້າຄັງປາຍທາງ", "transfer.receive"},
                          {true, false, "ຮັບກັບຄືນຄັງຕົ້ນທາງ", "transfer.return"},
                          {true, true, "ຢືນຢັນສູນເສຍລະຫວ່າງໂອນ", "transfer.loss"}};
    for (const Case &c : cases) {
        const TransferMode mode = transferMode(c.returning, c.loss);
        const FormFields f = transferForm(transfer, mode);
        EXPECT_EQ(f.title, QString::fromUtf8(c.title));
        EXPECT_EQ(transferAction(mode), QString::fromLatin1(c.action));
        EXPECT_EQ(f.spec.keys, QStringList{"L1"});
        EXPECT_EQ(f.labels.at("L1"), QStringLiteral("Milk · A1 (ຄ້າງ 2)"));
        // The same reason goes in for all three modes, so the check below shows that the receive
        // and return bodies drop it.
        const Json body = std::get<Json>(transferBody(transfer, mode, {{"L1", "2"}}, QStringLiteral(" broke ")));
        EXPECT_EQ(body.contains("reason"), c.loss) << c.action;
        EXPECT_EQ(body["lines"], Json::array({Json{{"lotId", "L1"}, {"quantity", 2}}}));
    }
    // All amounts at 0 give an empty list here, not an error as in receivedLines. The reason is
    // trimmed and placed before the lines.
    const Json loss = std::get<Json>(transferBody(transfer, TransferMode::Loss, {{"L1", "0"}}, QStringLiteral(" broke ")));
    EXPECT_EQ(loss.dump(), R"({"id":"TR9","revision":2,"reason":"broke","lines":[]})"); // the server answers it
    EXPECT_EQ(std::get<QString>(transferBody(transfer, TransferMode::Receive, {{"L1", "-1"}}, {})), kNoNegative);
}

TEST(Settlement, InvoiceDaysStartAtTheSuppliersTermsAndStayWithinAYear)
{
    // S2 has no creditDays and the receipt tested with "gone" names no loaded supplier; both leave
    // the days field empty, where a stored 30 fills it in.
    const Records records({Json{{"kind", "supplier"}, {"id", "S1"}, {"creditDays", 30}}, Json{{"kind", "supplier"}, {"id", "S2"}}});
    const Json receipt{{"kind", "receipt"}, {"id", "R1"}, {"revision", 1}, {"total", 5000}, {"supplierId", "S1"}};
    EXPECT_EQ(invoiceForm(receipt, records, lak).spec.initial.at("days"), QStringLiteral("30"));
    EXPECT_EQ(invoiceForm(receipt, records, lak).title,
            QStringLiteral("ບັນທຶກບິນຊື້ — ") + moneyText(5000, lak));
    for (const char *other : {"S2", "gone"}) {
        // Works on a copy, so the shared receipt still names S1 for the checks that follow.
        Json r = receipt;
        r["supplierId"] = other;
        EXPECT_EQ(initialText(invoiceForm(r, records, lak).spec, "days"), QString()) << other;
    }
    const qint64 now = 1'700'000'000'000;
    struct Case
    {
        const char *days;
        bool accepted;
    };
    // Both ends of the allowed range are accepted, 0 and 365, and the first value beyond each end
    // is refused.
    for (const Case &c : {Case{"0", true}, Case{"365", true}, Case{"-1", false}, Case{"366", false}}) {
        const auto body = invoiceBody(receipt, {{"number", " B-7 "}, {"days", c.days}}, now);
        if (!c.accepted) {
            EXPECT_EQ(std::get<QString>(body), kDaysRange) << c.days;
            continue;
        }
        const Json &b = std::get<Json>(body);
        // The due time is the moment of saving plus whole 24-hour days: 0 days makes it due at now
        // itself, and 365 days adds 31,536,000,000 ms.
        EXPECT_EQ(b["dueMs"], now + QString::fromLatin1(c.days).toLongLong() * 86'400'000) << c.days;
        // The first 45 characters end right after the trimmed number, which leaves out the due
        // time already checked above.
        EXPECT_EQ(b.dump().substr(0, 45), R"({"receiptId":"R1","revision":1,"number":"B-7")");
    }
}

TEST(Settlement, PaymentAndRefundStartAtWhatIsOwed)
{
    // 200000 - 50000 leaves 150000 to pay, which becomes the starting amount.
    const Json owing{{"id", "I1"}, {"revision", 4}, {"total", 200000}, {"paid", 50000}};
    // A credit of 20000 on a bill of 0 gives a balance of -20000; the refund form turns the sign
    // and starts at 20000.
    const Json owed{{"id", "I2"}, {"revision", 1}, {"total", 0}, {"credited", 20000}};
    EXPECT_EQ(payForm(owing, lak).spec.initial.at("amount"), QStringLiteral("150000"));
    EXPECT_EQ(refundForm(owed, lak).spec.initial.at("amount"), QStringLiteral("20000"));
    EXPECT_TRUE(payForm(owing, lak).labels.at("amount").startsWith(QStringLiteral("ຍອດຈ່າຍ (")));
    // The amount is only parsed, not compared with the 150000 still owed, so 1,000,000 goes into
    // the body as typed without its commas. The revision is the one the bill was loaded with.
    EXPECT_EQ(moneyBody(owing, {{"amount", "1,000,000"}, {"reference", " T1 "}}).dump(),
              R"({"invoiceId":"I1","revision":4,"amount":1000000,"reference":"T1"})");
}

TEST(Settlement, ReturnsSendLinesAbove0AndPickALotWithEnoughFree)
{
    const Json receipt{{"id", "R1"},
                       {"revision", 2},
                       {"lines", Json::array({Json{{"lineId", "1"}, {"productId", "milk"}, {"name", "Milk"}, {"quantity", 5}, {"returned", 1}, {"lotId", "LA"}},
                                              Json{{"lineId", "2"}, {"productId", "milk"}, {"name", "Milk"}, {"quantity", 3}, {"lotId", ""}},
                                              Json{{"lineId", "3"}, {"productId", "rice"}, {"name", "Rice"}, {"quantity", 2}, {"returned", 2}}})}};
    const FormFields f = returnForm(receipt);
    EXPECT_EQ(f.spec.keys, (QStringList{"1", "2", "reason"}));
    EXPECT_EQ(f.labels.at("1"), QStringLiteral("Milk (ຄືນໄດ້ 4)"));
    // The answers also contain the form's reason field; only keys that belong to receipt lines may
    // become return lines.
    EXPECT_EQ(std::get<Json>(returnLines(receipt, {{"1", "2"}, {"2", "0"}, {"reason", "x"}})),
              Json::array({Json{{"lineId", "1"}, {"quantity", 2}}}));
    // Returning nothing and a negative quantity beside a valid one both end in the same message.
    for (const auto &[one, two] : {std::pair{"0", "0"}, std::pair{"3", "-1"}})
        EXPECT_EQ(std::get<QString>(returnLines(receipt, {{"1", one}, {"2", two}})), kBadReturn) << one << two;

    // Free stock is quantity less reserved: B1 has 1, B2 has 5, and B3 and B4 have 9 each. B2
    // holds the same lot as B1 in a warehouse that is not loaded, and B4 is another product.
    const Records records({Json{{"kind", "warehouse"}, {"id", "W1"}, {"name", "Main"}},
                           Json{{"kind", "balance"}, {"id", "B1"}, {"warehouseId", "W1"}, {"productId", "milk"}, {"lotId", "LA"}, {"lotCode", "A"}, {"quantity", 5}, {"reserved", 4}},
                           Json{{"kind", "balance"}, {"id", "B2"}, {"warehouseId", "W2"}, {"productId", "milk"}, {"lotId", "LA"}, {"lotCode", "A"}, {"quantity", 5}, {"reserved", 0}},
                           Json{{"kind", "balance"}, {"id", "B3"}, {"warehouseId", "W1"}, {"productId", "milk"}, {"lotId", "LB"}, {"lotCode", "B"}, {"quantity", 9}, {"reserved", 0}},
                           Json{{"kind", "balance"}, {"id", "B4"}, {"warehouseId", "W1"}, {"productId", "rice"}, {"lotId", "LC"}, {"lotCode", "C"}, {"quantity", 9}, {"reserved", 0}}});
    const auto keys = [](const std::vector<Choice> &choices) {
        QStringList out;
        for (const Choice &c : choices)
            out << c.key;
        return out;
    };
    // The receipt line names lot LA, so B3 is out whatever it holds, and B1 has just 1 free where
    // 2 are needed.
    EXPECT_EQ(keys(returnLots(records, receipt["lines"][0], 2)), QStringList{"B2"}); // its lot, enough free
    // An empty lotId on the line lifts the limit to one lot, but product and free quantity still
    // count, so B1 and B4 stay out.
    EXPECT_EQ(keys(returnLots(records, receipt["lines"][1], 2)), (QStringList{"B2", "B3"})); // any lot
    // With only 1 needed B1 qualifies too, and it comes before B2 as in the loaded records.
    EXPECT_EQ(returnLots(records, receipt["lines"][0], 1).front().label, QStringLiteral("Main · A"));
    EXPECT_EQ(returnLots(records, receipt["lines"][0], 1)[1].label, QStringLiteral("W2 · A")); // unknown warehouse: its id
    EXPECT_EQ(returnBody(receipt, QStringLiteral(" bad "), Json::array()).dump(),
              R"({"receiptId":"R1","revision":2,"reason":"bad","lines":[]})");

    // A balance below 0 is put right only from lots of its warehouse and product with free stock.
    const Json negative{{"id", "N1"}, {"revision", 7}, {"warehouseId", "W1"}, {"productId", "milk"}, {"quantity", -3}};
    // B2 holds milk in another warehouse and B4 holds rice, so neither may cover the shortage. One
    // free unit is enough to be offered, as B1 shows with 5 - 4 = 1.
    const std::vector<Choice> sources = reconcileSources(records, negative);
    EXPECT_EQ(keys(sources), (QStringList{"B1", "B3"}));
    EXPECT_EQ(sources.front().label, QStringLiteral("A · ວ່າງ 1"));
    // The body takes the quantity as typed, without comparing it with the 9 free in B3 or the 3
    // missing.
    EXPECT_EQ(reconcileBody(negative, "B3", {{"quantity", "1,000"}, {"reason", "sold offline"}}).dump(),
              R"({"id":"N1","revision":7,"sourceId":"B3","quantity":1000,"reason":"sold offline"})");
}

TEST(Settlement, CreditNamesTheReceiptsFirstInvoiceAndBillsToPayFollowTheSupplier)
{
    // I1 and I2 share receipt R1, but I2 is due earlier. That separates the two rules below: a
    // credit takes the first loaded bill of the receipt, while the bills to pay are sorted by due
    // time.
    const Records records({Json{{"kind", "invoice"}, {"id", "I1"}, {"receiptId", "R1"}, {"supplierId", "S1"}, {"supplierName", "Farm"}, {"number", "B1"}, {"total", 500}, {"dueMs", 9}},
                           Json{{"kind", "invoice"}, {"id", "I2"}, {"receiptId", "R1"}, {"supplierId", "S2"}, {"total", 300}, {"dueMs", 5}},
                           Json{{"kind", "invoice"}, {"id", "I3"}, {"receiptId", "R2"}, {"supplierId", "S1"}, {"total", 100}, {"paid", 100}}});
    const Json ret{{"id", "RT"}, {"revision", 1}, {"receiptId", "R1"}};
    EXPECT_EQ(creditBody(ret, *creditInvoice(records, ret), QStringLiteral(" CN ")).dump(),
              R"({"returnId":"RT","revision":1,"invoiceId":"I1","number":"CN"})");
    // A receipt without a bill gives an empty result, so callers must test it before reading the
    // invoice.
    EXPECT_FALSE(creditInvoice(records, Json{{"receiptId", "R9"}}));

    const auto ids = [](const std::vector<Record> &bills) {
        QStringList out;
        for (const Record &b : bills)
            out << text(b, "id");
        return out;
    };
    EXPECT_EQ(ids(billsToPay(records, std::nullopt)), (QStringList{"I2", "I1"})); // earliest due first
    // I3 belongs to S1 as well but is fully paid, so it is not offered.
    EXPECT_EQ(ids(billsToPay(records, QStringLiteral("S1"))), QStringList{"I1"});
    EXPECT_TRUE(billsToPay(records, QStringLiteral("S3")).empty());
    // Only the start of the label is compared, up to the separator after the open amount; what
    // follows is left unchecked.
    EXPECT_TRUE(billChoices(billsToPay(records, QStringLiteral("S1")), 0, lak)
                        .front()
                        .label.startsWith(QStringLiteral("Farm · ບິນ B1 · ຄ້າງ ")
                                + moneyText(500, lak) + QStringLiteral(" · ")));
}

TEST(Settlement, SupplierFormCreatesOrEditsWithWholeCreditDays)
{
    // Passing no record means a new supplier: the form starts with 0 credit days and the body has
    // neither id nor revision.
    const FormFields create = supplierForm(std::nullopt);
    EXPECT_EQ(create.title, QStringLiteral("ເພີ່ມຜູ້ສະໜອງ"));
    EXPECT_EQ(create.spec.keys, (QStringList{"name", "phone", "address", "creditDays"}));
    EXPECT_EQ(create.spec.initial.at("creditDays"), QStringLiteral("0"));
    // Credit days are parsed like other numbers and may exceed 365 here; the limit of a year
    // applies in invoiceBody.
    EXPECT_EQ(supplierBody({{"name", " Farm "}, {"phone", ""}, {"address", ""}, {"creditDays", "1,000"}}, std::nullopt).dump(),
              R"({"name":"Farm","phone":"","address":"","creditDays":1000})");
    // This record has no phone, address or creditDays, so the edit form has to fill the gaps
    // itself.
    const Json loaded{{"id", "S1"}, {"revision", 4}, {"name", "Farm"}};
    const FormFields edit = supplierForm(loaded);
    EXPECT_EQ(edit.spec.initial.at("phone"), QString());
    EXPECT_EQ(edit.spec.initial.at("creditDays"), QStringLiteral("0")); // none stored
    // Phone and address are missing from the answers and are still sent, as empty texts. The id
    // and revision of the loaded record follow at the end and mark the command as an edit.
    EXPECT_EQ(supplierBody({{"name", "Farm"}, {"creditDays", "7"}}, loaded).dump(),
              R"({"name":"Farm","phone":"","address":"","creditDays":7,"id":"S1","revision":4})");
}

} // namespace
