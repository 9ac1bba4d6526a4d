/*
 * Checks how carts and bills turn into printable documents, how a document turns back into cart
 * lines, and how the document host gathers seller details, customers and products. A test fills
 * the fixture's preferences, product list, currency and shop documents, builds a host from them,
 * and then calls the conversion or one of the host's loaders. The host reads preferences, shop
 * documents and products when a loader runs, so changes made after it is built show in the next
 * load. The currency has to be set before the host is built.
 */
#include "docs/doc_bridge.h"

#include "base/prefs.h"
#include "core/documents/doc_image_util.h"
#include "core/money/shop_currency.h"
#include "data/repo_fixture.h"
#include "support/money_values.h"

#include <QBuffer>
#include <QImage>

using core::CartItem;
using core::DocType;
using core::Product;

namespace {

// The payment payload taken as well-formed in these tests: a kip shop gives it back, a baht shop
// does not.
const QString kBridgeEmv =
        QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");

// Quantity and total are given separately and need not divide evenly, which lets a test check how
// a unit price is worked out from them. The product's own price plays no part in the total.
CartItem bridgeLine(Product p, qint64 qty, double total)
{
    return CartItem(std::move(p), QStringLiteral("Normal"), QString(), {}, qty,
            base::Money::fromDouble(total, core::ShopCurrency::kip));
}

// Encodes a plain red picture in memory and wraps it as a data URL, the form in which documents
// carry pictures. The buffer must be open for writing before the image is saved into it.
QString pngDataUrl(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class DocBridgeTest : public repotest::RepoTest
{
protected:
    // The host is given pointers to the fixture's preferences and clock and a callback holding
    // `this`, so it must not outlive the test. A new one is built on each call.
    data::DocHost host()
    {
        docs::DocHostSources s;
        s.currency = currency;
        s.repo = shop;
        s.prefs = &prefs;
        s.clock = &clock;
        s.products = [this] { return products; };
        return docs::buildDocHost(s);
    }
    // Runs the asynchronous load to its end. The type matters because the terms text is kept per
    // document type.
    core::CompanySettings company(const data::DocHost &h, DocType type = DocType::invoice)
    {
        return testsupport::run(h.loadCompany(type));
    }

    base::MemoryPrefs prefs;
    // Read through the host's callback at load time, so a test can change the list after host()
    // and see the change.
    QList<Product> products;
    QString currency = core::ShopCurrency::kip; // the shop's base currency the host is given
};

TEST_F(DocBridgeTest, CartLinesBecomeQuotationLines)
{
    Product phone(QStringLiteral("p1"), QStringLiteral("ໂທລະສັບ"), testmoney::kip(3000), QStringLiteral("Phone"),
            QStringLiteral("https://img.example/p1.png"));
    Product cake(QStringLiteral("p2"), QStringLiteral("ເຂົ້າໜົມ"), testmoney::kip(5000), QStringLiteral("Food"), pngDataUrl(2, 2));
    // The unit price comes from the line's total: 10000 over 3 is 3333.33, which the document
    // holds as 3333, although the product itself costs 3000.
    CartItem three = bridgeLine(phone, 3, 10000);
    three.imei = QStringLiteral("356789");
    three.warrantyMonths = 12;
    three.note = QStringLiteral("ສີດຳ");
    // A quantity of 0 leaves nothing to divide by. The line is still kept, with quantity 0 and a
    // price of 5000.
    CartItem none = bridgeLine(cake, 0, 5000);
    CartItem sized = bridgeLine(cake, 1, 5000);
    sized.size = QStringLiteral("L");
    sized.variantLabel = QStringLiteral("ແດງ");
    sized.addOnTo = QStringLiteral("ກາເຟ");

    const data::DocHost h = host();
    const core::InvoiceDoc doc = docs::docFromCart(h, {three, none, sized});
    EXPECT_EQ(doc.type, DocType::quotation);
    // A quotation made from a cart has no number yet.
    EXPECT_TRUE(doc.number.isEmpty());
    ASSERT_EQ(doc.items.size(), 3);
    EXPECT_EQ(doc.items[0].price, 3333);
    EXPECT_EQ(doc.items[0].qty, 3);
    EXPECT_EQ(doc.items[0].serial, QStringLiteral("356789"));
    EXPECT_EQ(doc.items[0].warranty, QStringLiteral("12 ເດືອນ"));
    EXPECT_EQ(doc.items[0].note, QStringLiteral("ສີດຳ"));
    EXPECT_EQ(doc.items[0].image, QString()); // web pictures are not carried
    EXPECT_EQ(doc.items[0].pid, QStringLiteral("p1"));
    EXPECT_EQ(doc.items[1].price, 5000);
    EXPECT_EQ(doc.items[1].qty, 0);
    EXPECT_EQ(doc.items[1].warranty, QString());
    EXPECT_TRUE(doc.items[1].image.startsWith(QStringLiteral("data:image")));
    // The description is put together in a fixed order: the name, the size in brackets, the
    // variant, then in brackets the item this one is added to.
    EXPECT_EQ(doc.items[2].desc, QStringLiteral("ເຂົ້າໜົມ (L) ແດງ (ໃສ່ ກາເຟ)"));
    EXPECT_TRUE(h.store->all().isEmpty()); // not saved
}

// Lines tied to a product still in the list take that product; the others get a product made up
// for the sale. Four document lines go in and three cart lines come out, as the one with a blank
// description is dropped.
TEST_F(DocBridgeTest, DocumentBackToCartMakesStandAloneProducts)
{
    products = {Product(QStringLiteral("p1"), QStringLiteral("ກາເຟ"), testmoney::kip(15000), QStringLiteral("Drink"), QString())};
    core::InvoiceDoc doc = host().store->blank(DocType::quotation, QStringLiteral("LAK"));
    doc.number = QStringLiteral("QUO-0007");
    core::LineItem known = core::LineItem::of(QStringLiteral("ກາເຟ ເຢັນ"), 12000, 2);
    known.pid = QStringLiteral("p1");
    known.serial = QStringLiteral("S1");
    core::LineItem gone = core::LineItem::of(QStringLiteral("ຄ່າບໍລິການ"), 20000, 1);
    // A product id that is no longer in the list is treated like a missing one, so the line
    // survives its product's deletion.
    gone.pid = QStringLiteral("deleted");
    gone.note = QStringLiteral("ດ່ວນ");
    doc.items = {core::LineItem::of(QStringLiteral("  "), 0, 1), known, gone,
            core::LineItem::of(QStringLiteral("ຄ່າສົ່ງ"), 5000, 3)};

    const QList<CartItem> cart = docs::cartFromDoc(doc, products);
    ASSERT_EQ(cart.size(), 3);
    EXPECT_EQ(cart[0].product.id, QStringLiteral("p1"));
    EXPECT_EQ(cart[0].product.priceM.toDouble(), 15000); // the catalogue's product as it is
    // The total follows the document's price, 12000 * 2 = 24000, and not the catalogue's 15000 * 2
    // = 30000.
    EXPECT_EQ(cart[0].totalPrice.toDouble(), 24000);
    // The serial number of the document line is not carried into the cart.
    EXPECT_EQ(cart[0].imei, QString());
    // The id is built from the document's number and a counter, which keeps the made-up products
    // apart. The counter is not the position in the document: this line has index 2 there but gets
    // 1.
    EXPECT_EQ(cart[1].product.id, QStringLiteral("doc-QUO-0007-1"));
    EXPECT_EQ(cart[1].product.name, QStringLiteral("ຄ່າບໍລິການ"));
    EXPECT_EQ(cart[1].product.category, QStringLiteral("Other"));
    EXPECT_EQ(cart[1].product.priceM.toDouble(), 20000);
    // A made-up product has no stock behind it, so it must not be tracked.
    EXPECT_FALSE(cart[1].product.trackStock);
    EXPECT_EQ(cart[1].product.lowStockThreshold, 5);
    EXPECT_EQ(cart[1].note, QStringLiteral("ດ່ວນ"));
    EXPECT_EQ(cart[1].size, QStringLiteral("Normal"));
    EXPECT_EQ(cart[2].product.id, QStringLiteral("doc-QUO-0007-2"));
    EXPECT_EQ(cart[2].quantity, 3);
    EXPECT_EQ(cart[2].totalPrice.toDouble(), 15000);
}

// One bill is turned into three types, which differ in status and paid amount but share customer,
// date, discount, source and tag.
TEST_F(DocBridgeTest, BillBecomesDocumentOfEachType)
{
    core::Order order;
    order.id = QStringLiteral("o42");
    order.date = core::DateTime::fromMs(1700000000000);
    order.items = {bridgeLine(Product(QStringLiteral("p1"), QStringLiteral("ເສື້ອ"), testmoney::kip(50000),
                                      QStringLiteral("Other"), QString()),
            2, 100000)};
    order.finalAmount = testmoney::kip(100000);
    // With 40000 of 100000 still owed, the invoice and the delivery note show 60000 paid. The
    // receipt shows the full 100000.
    order.creditBalance = testmoney::kip(40000);
    // Document amounts are whole numbers, and the half is rounded up: 1500.5 becomes 1501.
    order.discount = testmoney::money(1500.5, "LAK");
    order.deliveryFee = testmoney::kip(15000);
    order.memberName = QStringLiteral("ນາງ ແກ້ວ");
    order.customerPhone = QStringLiteral("020 5555");

    const data::DocHost h = host();
    struct Case
    {
        DocType type;
        core::DocStatus status;
        qint64 paid;
    };
    for (const Case &c : {Case{DocType::invoice, core::DocStatus::sent, 60000},
                 Case{DocType::receipt, core::DocStatus::paid, 100000},
                 Case{DocType::delivery, core::DocStatus::sent, 60000}}) {
        SCOPED_TRACE(core::docTypeName(c.type).toStdString());
        const core::InvoiceDoc d = docs::docFromOrder(h, order, c.type);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.paidAmount, c.paid);
        EXPECT_EQ(d.dateMs, 1700000000000);
        EXPECT_EQ(d.customerName, QStringLiteral("ນາງ ແກ້ວ"));
        EXPECT_EQ(d.customerPhone, QStringLiteral("020 5555"));
        EXPECT_EQ(d.customerAddress, QString());
        EXPECT_EQ(d.discount, 1501);
        EXPECT_EQ(d.sourceOrderId, QStringLiteral("o42"));
        EXPECT_EQ(d.tags, QStringList{QStringLiteral("ບິນ o42")});
        // One goods line plus the delivery fee, which is appended as a line of its own with
        // quantity 1.
        ASSERT_EQ(d.items.size(), 2);
        EXPECT_EQ(d.items[1], core::LineItem::of(QStringLiteral("ຄ່າຈັດສົ່ງ"), 15000, 1));
    }
    // With nothing owed any more, the invoice's status moves from sent to paid.
    order.creditBalance = testmoney::kip(0);
    EXPECT_EQ(docs::docFromOrder(h, order, DocType::invoice).status, core::DocStatus::paid);
}

// A preference that is present wins over the shop's configuration, even when it is empty; the
// configuration fills in where the key is missing. What neither source has stays an empty string.
TEST_F(DocBridgeTest, SellerBlockReadsPreferencesThenConfiguration)
{
    shop->documents().saveShopConfig(
            {{"shopName", "ຮ້ານ ຈາກ ຕັ້ງຄ່າ"}, {"shopPhone", "021 000"}, {"docBank", "BCEL 010"},
                    {"docTerms", {{"invoice", "ຈ່າຍພາຍໃນ 7 ວັນ"}}}, {"docSignature", "c2ln"}});
    prefs.setString(QStringLiteral("shop_name"), QString()); // present though empty
    // The blanks around the payload must be trimmed before it is used, since the result is
    // compared with the bare one.
    prefs.setString(QStringLiteral("payment_emv"), QStringLiteral("  ") + kBridgeEmv + QStringLiteral(" "));
    // The logo is larger than a document needs. It comes back at 600 x 150, half of each side, so
    // its 4:1 shape is kept.
    prefs.setString(QStringLiteral("shop_logo_path"), pngDataUrl(1200, 300));
    // The prefix promises a PNG but the content is no picture, so the QR picture has to come back
    // empty instead of being passed on.
    prefs.setString(QStringLiteral("shop_qr_path"), QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl"));

    const data::DocHost h = host();
    core::CompanySettings co = company(h);
    EXPECT_EQ(co.shopName, QString());
    EXPECT_EQ(co.shopPhone, QStringLiteral("021 000"));
    EXPECT_EQ(co.shopAddress, QString());
    EXPECT_EQ(co.bankText, QStringLiteral("BCEL 010"));
    EXPECT_EQ(co.termsText, QStringLiteral("ຈ່າຍພາຍໃນ 7 ວັນ"));
    EXPECT_EQ(co.paymentEmv, kBridgeEmv);
    EXPECT_EQ(co.signatureB64, QStringLiteral("c2ln"));
    EXPECT_EQ(co.qrB64, QString()); // undecodable
    QImage logo;
    ASSERT_TRUE(logo.loadFromData(*core::decodeImageB64(co.logoB64)));
    EXPECT_EQ(logo.size(), QSize(600, 150));
    // Terms are looked up under the document's own type. A receipt has none here and does not
    // borrow the invoice's.
    EXPECT_EQ(company(h, DocType::receipt).termsText, QString());

    // Read afresh: a removed preference falls back, a changed configuration shows.
    prefs.remove(QStringLiteral("shop_name"));
    // This save names just the terms, yet the shop name from the first save is still found below:
    // saving merges keys and does not replace the whole configuration.
    shop->documents().saveShopConfig({{"docTerms", {{"invoice", "ໃໝ່"}}}});
    co = company(h);
    EXPECT_EQ(co.shopName, QStringLiteral("ຮ້ານ ຈາກ ຕັ້ງຄ່າ"));
    EXPECT_EQ(co.termsText, QStringLiteral("ໃໝ່"));

    // A text that is no payment payload is dropped, so no unusable code reaches a page.
    prefs.setString(QStringLiteral("payment_emv"), QStringLiteral("not a payload"));
    EXPECT_EQ(company(h).paymentEmv, QString());
}

// The payload accepted for a kip shop is withheld when the shop's currency is baht. An empty cart
// still gives a document, already in the shop's currency.
TEST_F(DocBridgeTest, BahtShopHasNoEmvAndBahtDocuments)
{
    currency = core::ShopCurrency::baht;
    prefs.setString(QStringLiteral("payment_emv"), kBridgeEmv);
    const data::DocHost h = host();
    EXPECT_EQ(h.currency, QStringLiteral("THB"));
    EXPECT_EQ(company(h).paymentEmv, QString());
    EXPECT_EQ(docs::docFromCart(h, {}).currency, QStringLiteral("THB"));
}

TEST_F(DocBridgeTest, CustomersAndProductsForThePickSheets)
{
    // The phone is stored as a number and must come out as the text "2055".
    shop->documents().setDoc(
            QStringLiteral("members"), QStringLiteral("m1"), {{"name", "ແກ້ວ"}, {"phone", 2055}});
    // A member whose name is just blanks is left out, even with a phone number.
    shop->documents().setDoc(
            QStringLiteral("members"), QStringLiteral("m2"), {{"name", "  "}, {"phone", "1"}});
    // Of four products two reach the pick sheet: the one in the Topping category and the
    // ingredient are left out. The price 12500.5 is rounded to 12501, and a picture given as a
    // file path is not carried, while a data URL is.
    products = {Product(QStringLiteral("p1"), QStringLiteral("ກາເຟ"), testmoney::money(12500.5, "LAK"), QStringLiteral("Drink"), pngDataUrl(1, 1)),
            Product(QStringLiteral("t1"), QStringLiteral("ໄຂ່ມຸກ"), testmoney::kip(3000), QStringLiteral("Topping"), QString()),
            Product(QStringLiteral("p2"), QStringLiteral("ນົມ"), testmoney::kip(1000), QStringLiteral("Drink"), QStringLiteral("/tmp/a.png"))};
    Product sugar(QStringLiteral("i1"), QStringLiteral("ນ້ຳຕານ"), testmoney::kip(0), QStringLiteral("Other"), QString());
    sugar.isIngredient = true;
    products << sugar;

    const data::DocHost h = host();
    const QList<core::DocCustomer> members = h.loadCustomers();
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].phone, QStringLiteral("2055"));
    const QList<core::DocProduct> list = h.loadProducts();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].price, 12501);
    EXPECT_FALSE(list[0].image.isEmpty());
    EXPECT_EQ(list[1].image, QString());
    products.removeFirst();
    EXPECT_EQ(h.loadProducts().size(), 1); // read afresh
}

} // namespace
