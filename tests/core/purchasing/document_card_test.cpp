// The card of a purchasing record: its actions by kind and state, the flow steps, the header
// reference and the figure lines.

#include "core/purchasing/document_card.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using namespace core::purchasing;

using testmoney::lak;

// Writes a list of actions as one string, so a single comparison covers labels, order and the
// danger mark, shown here as "!".
QString labels(const std::vector<CardAction> &list)
{
    QStringList out;
    for (const CardAction &a : list)
        out << a.label + (a.danger ? QStringLiteral("!") : QString());
    return out.join(QLatin1Char('|'));
}

TEST(DocumentCard, ActionsFollowKindAndState)
{
    // The expected texts are the labels() form of the main buttons and of the menu; an empty
    // string means that no action is offered.
    struct Case
    {
        const char *name;
        Json record;
        const char *main, *menu;
    };
    // One line of 3 units with all 3 returned, which leaves nothing more to send back to the
    // supplier.
    const Json lines10 = Json::array({Json{{"quantity", 3}, {"returned", 3}}});
    // Missing fields count as zero or false: a receipt line without "returned" can still be
    // returned, and an invoice without "paid" is owed in full. The invoice's main button follows
    // total minus paid: 100 - 100 gives none, 100 - 0 gives pay, and 100 - 150 gives recording a
    // refund.
    const Case cases[] = {
            {"draft po", Json{{"kind", "po"}, {"status", "draft"}}, "ອະນຸມັດ", "ພິມ / PDF|ແກ້ໄຂຮ່າງ|ປິດສ່ວນທີ່ຍັງບໍ່ຮັບ!"},
            {"partial po", Json{{"kind", "po"}, {"status", "partial"}}, "ຮັບເຄື່ອງ", "ພິມ / PDF|ປິດສ່ວນທີ່ຍັງບໍ່ຮັບ!"},
            {"received po", Json{{"kind", "po"}, {"status", "received"}}, "", "ພິມ / PDF"},
            {"receipt all returned", Json{{"kind", "receipt"}, {"invoiced", true}, {"lines", lines10}}, "", "ພິມ / PDF"},
            {"receipt open", Json{{"kind", "receipt"}, {"lines", Json::array({Json{{"quantity", 3}}})}}, "ບັນທຶກບິນ", "ພິມ / PDF|ຄືນສິນຄ້າໃຫ້ຜູ້ສະໜອງ"},
            {"invoice balance 0", Json{{"kind", "invoice"}, {"total", 100}, {"paid", 100}}, "", "ພິມ / PDF"},
            {"invoice owed", Json{{"kind", "invoice"}, {"total", 100}}, "ຈ່າຍ", "ພິມ / PDF"},
            {"invoice overpaid", Json{{"kind", "invoice"}, {"total", 100}, {"paid", 150}}, "ບັນທຶກຮັບເງິນຄືນ", "ພິມ / PDF"},
            {"open return", Json{{"kind", "return"}}, "ບັນທຶກໃບຫຼຸດໜີ້", "ພິມ / PDF|ຍົກເລີກເອກະສານນີ້!"},
            {"credited return", Json{{"kind", "return"}, {"credited", true}}, "", "ພິມ / PDF"},
            {"credit", Json{{"kind", "credit"}}, "", "ພິມ / PDF|ຍົກເລີກເອກະສານນີ້!"},
            {"reversed payment", Json{{"kind", "payment"}, {"reversed", true}}, "", "ພິມ / PDF"},
            {"refund", Json{{"kind", "refund"}}, "", "ພິມ / PDF|ຍົກເລີກບັນທຶກຮັບຄືນ!"},
            {"reserved transfer", Json{{"kind", "transfer"}, {"status", "reserved"}}, "ສົ່ງອອກ", "ພິມ / PDF|ຍົກເລີກໃບໂອນ!"},
            {"transfer in transit", Json{{"kind", "transfer"}, {"status", "transit"}}, "ຮັບປາຍທາງ",
             "ພິມ / PDF|ຮັບກັບຄືນຄັງຕົ້ນທາງ|ຢືນຢັນສູນເສຍລະຫວ່າງໂອນ!"},
            {"negative balance", Json{{"kind", "balance"}, {"quantity", -2}}, "ແກ້ໄຂການຈັດລັອດ", "ພິມ / PDF"},
            {"active supplier", Json{{"kind", "supplier"}, {"active", true}}, "", "ແກ້ໄຂ|ປິດໃຊ້ງານ!"},
            {"warehouse", Json{{"kind", "warehouse"}}, "", ""},
            {"loss record", Json{{"kind", "transfer_loss"}}, "", "ພິມ / PDF"},
    };
    for (const Case &c : cases) {
        // The second argument says whether the user may write. It is true for the whole table, so
        // the table checks which actions exist and not whether they are enabled.
        const CardActions a = cardActions(c.record, true);
        EXPECT_EQ(labels(a.main), QString::fromUtf8(c.main)) << c.name;
        EXPECT_EQ(labels(a.menu), QString::fromUtf8(c.menu)) << c.name;
    }
    // Without writing every entry stays but is disabled, except printing.
    const CardActions locked = cardActions(Json{{"kind", "po"}, {"status", "draft"}}, false);
    for (const auto *list : {&locked.main, &locked.menu})
        for (const CardAction &a : *list)
            EXPECT_EQ(a.enabled, a.act == CardAct::Print) << a.label.toStdString();
    // Some actions are sent with a reason and others after a plain confirmation. The results are
    // dereferenced, so each pair of kind and action must have a command; its name is the record's
    // kind, a dot and the verb.
    EXPECT_EQ(reasonedCommand(Json{{"kind", "credit"}}, CardAct::Reverse)->action, QStringLiteral("credit.reverse"));
    EXPECT_EQ(confirmedCommand(Json{{"kind", "po"}}, CardAct::Approve)->action, QStringLiteral("po.approve"));
}

TEST(DocumentCard, FlowStepsFollowTheWholeOrder)
{
    // Puts the steps' states into one string, a digit for each step from left to right: 2 is done,
    // 1 is under way and 0 is not reached.
    const auto states = [](const std::vector<FlowStep> &steps) {
        QString out;
        for (const FlowStep &s : steps)
            out += QString::number(s.state);
        return out;
    };
    // The three records form a chain: the invoice names its receipt by receiptId and the receipt
    // names its order by poId. The flow is found through these ids, so a record that is not in the
    // list breaks the chain at that point.
    const Json po{{"kind", "po"}, {"id", "P"}, {"status", "partial"}, {"lines", Json::array({Json{{"quantity", 10}, {"received", 3}}})}};
    const Json receipt{{"kind", "receipt"}, {"id", "R"}, {"poId", "P"}, {"invoiced", true}};
    const Json invoice{{"kind", "invoice"}, {"id", "I"}, {"receiptId", "R"}, {"total", 100}, {"paid", 40}};
    const Records records({po, receipt, invoice});
    const std::vector<FlowStep> steps = flowSteps(po, records);
    EXPECT_EQ(steps[2].label, QStringLiteral("ຮັບ 3/10"));
    // Read as: drafted, approved, 3 of 10 received, invoiced, and 40 of 100 paid. The third and
    // fifth steps are therefore under way while the fourth is done.
    EXPECT_EQ(states(steps), QStringLiteral("22121"));
    EXPECT_EQ(states(flowSteps(invoice, records)), QStringLiteral("22121")); // the invoice shows its order
    // A copy, so the partial order already held in records stays as it was.
    Json closed = po;
    closed["status"] = "closed";
    // A closed order expects no more goods, so the step drops the 3/10 count and shows its plain
    // name.
    EXPECT_EQ(flowSteps(closed, Records({closed, receipt})).at(2).label, QStringLiteral("ຮັບເຄື່ອງ"));
    EXPECT_EQ(states(flowSteps(closed, Records({closed}))), QStringLiteral("22200")); // closed without receipt
    EXPECT_EQ(states(flowSteps(Json{{"kind", "po"}, {"status", "draft"}}, Records())), QStringLiteral("21000"));
    // Without the receipt the invoice cannot be linked to a flow, so even its own invoice and
    // payment steps stay at 0.
    EXPECT_EQ(states(flowSteps(invoice, Records({invoice}))), QStringLiteral("22200")); // its receipt not loaded
    Json paid = invoice;
    paid["paid"] = 100;
    // With no order loaded, the receipt alone is enough to mark the first three steps done, and
    // the paid invoice completes the other two.
    EXPECT_EQ(states(flowSteps(receipt, Records({receipt, paid}))), QStringLiteral("22222")); // no order
}

TEST(DocumentCard, HeaderAndFigureLines)
{
    // An id of eight characters is shown whole, and a longer one is cut to its first eight.
    EXPECT_EQ(shortReference(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(shortReference(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("abcdefgh"));
    // A creation time of 0 adds no date to the line. A supplier has no reference line at all, so
    // the result is optional.
    EXPECT_EQ(*referenceLine(Json{{"kind", "po"}, {"id", "P1"}, {"createdMs", 0}}), QStringLiteral("ເລກອ້າງອີງ P1"));
    EXPECT_FALSE(referenceLine(Json{{"kind", "supplier"}, {"id", "S"}}));
    EXPECT_EQ(cardTitle(Json{{"supplierName", "Farm"}}), QStringLiteral("Farm"));

    // A settled invoice still shows its amounts: the last line is kept with 0 owed, and the credit
    // that the record does not mention is written as 0. The missing due date is spelled out in the
    // line before it.
    const std::vector<CardLine> zero =
            figureLines(Json{{"kind", "invoice"}, {"total", 100}, {"paid", 100}, {"number", "B1"}},
                    Records(), 0, lak);
    ASSERT_EQ(zero.size(), 3u);
    EXPECT_EQ(zero[1].text, QStringLiteral("ບິນເລກ B1 · ບໍ່ມີກຳນົດ"));
    EXPECT_EQ(zero[2].text,
            QStringLiteral("ຈ່າຍແລ້ວ ") + moneyText(100, lak) + QStringLiteral(" · ຫຼຸດໜີ້ ")
                    + moneyText(0, lak) + QStringLiteral(" · ຍັງຄ້າງ ") + moneyText(0, lak));
    const std::vector<CardLine> negative =
            figureLines(Json{{"kind", "balance"}, {"quantity", -2}, {"reserved", 0},
                                {"lotCode", "A"}, {"warehouseId", "W"}},
                    Records(), 0, lak);
    // Stock below zero is marked in red.
    EXPECT_EQ(negative[0].tone, CardTone::Red);
    EXPECT_EQ(figureLines(Json{{"kind", "return"}, {"reason", "bad"}, {"credited", true}},
                      Records(), 0, lak)[0]
                      .text,
            QStringLiteral("bad · ຜູ້ສະໜອງຫຼຸດໜີ້ໃຫ້ແລ້ວ"));

    // The first row has a cost, so it shows 2 × 500 and the amount 1,000. The second has neither a
    // name nor a cost: the lot id takes the title's place, the amount stays empty, and a returned
    // quantity of 0 is not mentioned.
    const std::vector<LineRow> rows =
            lineRows(Json{{"lines",
                             Json::array({Json{{"name", "Rice"}, {"quantity", 2}, {"unitCost", 500},
                                                  {"received", 1}},
                                     Json{{"lotId", "L1"}, {"quantity", 1.5}, {"returned", 0}}})}},
                    lak);
    EXPECT_EQ(rows[0].detail,
            QStringLiteral("2 × ") + moneyText(500, lak) + QStringLiteral(" · ຮັບແລ້ວ 1"));
    EXPECT_EQ(*rows[0].amount, moneyText(1000, lak));
    EXPECT_EQ(rows[1].title, QStringLiteral("L1"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("1.5"));
    EXPECT_FALSE(rows[1].amount);

    const Json wh{{"kind", "warehouse"}, {"id", "W1"}, {"name", "Main"}, {"branchId", "main"}};
    // The second argument is the warehouse this device already sells from, and the third is
    // whether the user may write. With none chosen, the button offers this one and is enabled only
    // for a user who may write.
    EXPECT_EQ(deviceWarehouseButton(wh, std::nullopt, true).label, QStringLiteral("ໃຊ້ຄັງນີ້ສຳລັບຂາຍ"));
    EXPECT_TRUE(deviceWarehouseButton(wh, std::nullopt, true).enabled);
    EXPECT_FALSE(deviceWarehouseButton(wh, std::nullopt, false).enabled);
    EXPECT_EQ(deviceWarehouseButton(wh, QStringLiteral("W1"), true).label, QStringLiteral("ເລືອກຄັງນີ້ແລ້ວ"));
    // Once another warehouse is chosen the button stays disabled even for a user who may write, so
    // the choice cannot be switched here.
    EXPECT_EQ(deviceWarehouseButton(wh, QStringLiteral("W2"), true).label, QStringLiteral("ເຄື່ອງນີ້ໃຊ້ຄັງອື່ນແລ້ວ"));
    EXPECT_FALSE(deviceWarehouseButton(wh, QStringLiteral("W2"), true).enabled);
    EXPECT_EQ(leadLines(wh, QStringLiteral("W1"), {}).back().text, QStringLiteral("ເຄື່ອງນີ້ຂາຍຈາກຄັງນີ້"));
    EXPECT_EQ(printJobName(Json{{"kind", "transfer"}, {"id", "TR9"}}), QStringLiteral("Vexlo-transfer-TR9"));
}

} // namespace
