/*
 * Checks both directions between the cart and the shop's documents: a cart turned into a
 * quotation, and a document pulled back into the cart. The first test presses the chip in the cart
 * panel and reads the editor left on top of the navigator. The second skips the editor and calls
 * the pull hook of the screen's document host directly.
 */
#include "counter_fixture.h"
#include "support/money_values.h"

#include "core/holds/hold_ticket.h"
#include "ui/cart/cart_model.h"
#include "ui/documents/doc_editor_screen.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/pos/counter_documents.h"

using namespace Qt::StringLiterals;

namespace {

// The name is decoded as UTF-8 because the tests pass Lao text, which fromLatin1 would garble; ids
// must stay plain ASCII.
core::Product docCounterProduct(const char *id, const char *name, double price)
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), u"Food"_s, QString());
}

class CounterDocumentsTest : public countertest::CounterScreenTest
{
};

TEST_F(CounterDocumentsTest, TheCartChipOpensTheEditorOnAQuotationOfTheCart)
{
    open("Admin");
    counter().openProductForSale(docCounterProduct("p1", "ເຂົ້າຜັດ", 25000));
    counter().openProductForSale(docCounterProduct("p1", "ເຂົ້າຜັດ", 25000));
    counter().openProductForSale(docCounterProduct("p2", "ເຝີ", 30000));
    counter().openProductForSale(docCounterProduct("p3", "ນ້ຳ", 5000));
    testsupport::spin();
    // Four sales make three lines: the second p1 joins the first one as quantity 2.
    ASSERT_EQ(counter().lineCount(), 3);

    clickInPanel("cartDocChip");
    auto *editor = qobject_cast<ui::documents::DocEditorScreen *>(root->navigator()->top());
    ASSERT_TRUE(editor) << root->navigator()->top()->metaObject()->className() << " " << root->navigator()->top()->objectName().toStdString();
    const core::InvoiceDoc &doc = editor->model().doc();
    EXPECT_EQ(doc.type, core::DocType::quotation);
    EXPECT_TRUE(doc.number.isEmpty());
    ASSERT_EQ(doc.items.size(), 3);
    EXPECT_EQ(doc.items[0].desc, u"ເຂົ້າຜັດ"_s);
    EXPECT_EQ(doc.items[0].qty, 2);
    // The unit price, not the line's 50,000.
    EXPECT_EQ(doc.items[0].price, 25000);
    EXPECT_EQ(doc.items[2].pid, u"p3"_s);
    EXPECT_EQ(counter().lineCount(), 3) << "the cart stays as it was";
}

TEST_F(CounterDocumentsTest, PullingADocumentReplacesTheCartAndForgetsTheHeldBill)
{
    shop->catalogue().saveProduct(docCounterProduct("p1", "ເຂົ້າຜັດ", 25000));
    open("Admin");
    counter().openProductForSale(docCounterProduct("p1", "ເຂົ້າຜັດ", 25000));
    core::HoldTicket hold;
    hold.id = u"HLD-1"_s;
    // An active hold is set so that the last checks can show the pull dropping it.
    counter().cartModel().setActiveHold(hold);
    testsupport::spin();

    ui::CounterDocuments *documents = screen()->documents();
    ASSERT_TRUE(documents);
    const data::DocHost host = documents->host();
    ASSERT_TRUE(host.onPullToCart);
    core::InvoiceDoc doc = host.store->blank(core::DocType::quotation, u"LAK"_s);
    // This number comes back in the generated product id and in the message bar.
    doc.number = u"QUO-0003"_s;
    core::LineItem known = core::LineItem::of(u"ເຂົ້າຜັດ"_s, 20000, 2);
    known.pid = u"p1"_s;
    doc.items = {known, core::LineItem::of(u"ຄ່າສົ່ງ"_s, 10000, 1)};
    host.onPullToCart(doc);
    testsupport::spin();

    ASSERT_EQ(counter().lineCount(), 2);
    EXPECT_EQ(counter().cart().lines().at(0).product.id, u"p1"_s);
    // 2 × 20,000: the document's price wins over the 25,000 stored in the catalogue.
    EXPECT_DOUBLE_EQ(counter().cart().lines().at(0).totalPrice.toDouble(), 40000);
    // The delivery line has no pid, so its product id is made from the document number and a
    // suffix, here equal to its index in items.
    EXPECT_EQ(counter().cart().lines().at(1).product.id, u"doc-QUO-0003-1"_s);
    EXPECT_FALSE(counter().cartModel().activeHold());
    EXPECT_EQ(root->messageBars()->currentText(), u"✅ ດຶງ QUO-0003 ລົງກະຕ່າແລ້ວ — ກົດ ຄິດເງິນ"_s);
    EXPECT_EQ(root->messageBars()->currentColor(), ui::MessageBarHost::colorFor(ui::MessageKind::Success));
}

} // namespace
