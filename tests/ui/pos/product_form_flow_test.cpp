/*
 * Follows adding, editing and deleting a product from the counter, with the form replaced by a
 * fake that returns a prepared answer. A test sets the answer, starts the flow on the screen's
 * entry object and spins the event loop, then reads the outcome from the shop's repository, the
 * stock move log, the message bar or the dialog. The fake keeps the delete action it was given, so
 * a deletion can be pressed after the edit flow has its answer. A separate test covers turning a
 * local picture into an embedded one.
 */
#include "counter_fixture.h"
#include "support/money_values.h"
#include "fake_product_forms.h"

#include "base/sqlite.h"
#include "ui/entry/counter_entry.h"
#include "ui/cart/counter_settings.h"
#include "ui/catalogue/product_form_flow.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QBuffer>
#include <QImage>
#include <QTabBar>

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

class ProductForms : public CounterScreenTest
{
protected:
    void openCounter(const char *role = "Admin")
    {
        // The screen has to be open before its entry object can be given the fake forms.
        open(role);
        screen()->entry()->setProductForms(&forms);
    }
    // The stock move log as "type qty balanceAfter reason" lines, oldest first.
    QStringList moves()
    {
        QStringList out;
        for (const base::Json &m : shop->documents().docs(u"stock_moves"_s))
            out << QString::fromStdString(m["type"].get<std::string>()) + u' '
                            + QString::number(m["qty"].get<qint64>()) + u' '
                            + QString::number(m["balanceAfter"].get<qint64>()) + u' '
                            + QString::fromStdString(m["reason"].get<std::string>());
        // Sorted as text, so the result does not depend on the order in which the documents are
        // read.
        out.sort();
        return out;
    }
    // Without an id it stands for a product fresh from the add form; the edit tests pass one.
    core::Product tracked(qint64 stock, const char *id = "")
    {
        core::Product p(QString::fromLatin1(id), u"Soap"_s, testmoney::kip(9000), u"Retail"_s, QString());
        p.trackStock = true;
        p.stock = stock;
        return p;
    }
    void add(const core::Product &p)
    {
        // The fake returns whatever answer is set when the form is opened, so it is set before the
        // flow starts.
        forms.answer = p;
        screen()->entry()->addProduct();
        testsupport::spin();
    }
    void edit(const core::Product &from, const core::Product &to)
    {
        // `from` is what the form is opened with, `to` is what it hands back as saved by the user.
        forms.answer = to;
        screen()->entry()->editProduct(from);
        testsupport::spin();
    }

    countertest::FakeProductForms forms;
};

TEST_F(ProductForms, AddingATrackedProductOpensItsStockInTheLog)
{
    openCounter();
    add(tracked(12));
    EXPECT_EQ(forms.adds, 1);
    // A first stock of 12 is a move in of 12 from nothing, so quantity and balance are equal.
    EXPECT_EQ(moves(), QStringList{u"in 12 12 ເປີດສະຕັອກ"_s});
    EXPECT_EQ(root->messageBars()->currentText(), u"ບັນທຶກສຳເລັດ! ✅"_s);
    ASSERT_EQ(shop->catalogue().loadProducts(testmoney::lak).size(), 1u);
    const std::vector<base::Json> logged = shop->documents().docs(u"stock_moves"_s);
    // The product left the form with an empty id, so the move has to carry the id it was saved
    // under.
    EXPECT_EQ(QString::fromStdString(logged[0]["productId"].get<std::string>()),
            shop->catalogue().loadProducts(testmoney::lak)[0].id);
    EXPECT_EQ(QString::fromStdString(logged[0]["byUser"].get<std::string>()), u"Noy"_s);

    add(tracked(0));
    EXPECT_EQ(moves().size(), 1) << "nothing opened, nothing logged";
}

TEST_F(ProductForms, TheDefaultCategoryIsTheSelectedTabsElseDrink)
{
    openCounter();
    auto *tabs = find<QTabBar>("posCategoryTabs");
    const auto &cats = screen()->model()->settings()->categories();
    // Index 2 is used below, so at least three categories are needed.
    ASSERT_GE(cats.size(), 3);
    tabs->setCurrentIndex(2);
    testsupport::spin();
    forms.answer.reset();
    screen()->entry()->addProduct();
    testsupport::spin();
    // Tabs and categories share their index, so the third tab stands for the third category.
    EXPECT_EQ(forms.lastCategory, cats.at(2).value());
    EXPECT_TRUE(shop->catalogue().loadProducts(testmoney::lak).empty()) << "a closed form saves nothing";
}

TEST_F(ProductForms, EditingATrackedStockLogsTheDifference)
{
    openCounter();
    struct Case
    {
        const char *name;
        qint64 to;
        bool tracking;
        const char *logged; // empty: nothing
    };
    // The quantity is logged without a sign: 10 to 7 gives `adjust 3 7` and 10 to 15 gives `in 5
    // 15`. With tracking off the stored stock still becomes 4, but no move is written.
    const Case cases[] = {
            {"lowered", 7, true, "adjust 3 7 ປັບສະຕັອກ ( ແກ້ເອງ)"},
            {"raised", 15, true, "in 5 15 ຮັບເຄື່ອງ/ເຕີມສະຕັອກ"},
            {"unchanged", 10, true, ""},
            {"tracking off", 4, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const core::Product old = tracked(10, "soap");
        shop->catalogue().saveProduct(old);
        // A save never sets stock: the previous case's is put back to 10 as a change.
        shop->stock().adjustStock(u"soap"_s, 10.0 - shop->stock().storedStock(u"soap"_s)->stock);
        // Empties the log, so that what it holds after the edit comes from this case alone.
        for (const base::Json &m : shop->documents().docs(u"stock_moves"_s))
            shop->documents().deleteDoc(
                    u"stock_moves"_s, QString::fromStdString(m["id"].get<std::string>()));
        // The answer carries a different id on purpose; the edit has to keep the old one.
        core::Product changed = tracked(c.to, "other-id");
        changed.trackStock = c.tracking;
        edit(old, changed);
        EXPECT_EQ(moves().join(u'|'), QString::fromUtf8(c.logged));
        const std::optional<core::Product> stored = shop->catalogue().productById(u"soap"_s, testmoney::lak);
        ASSERT_TRUE(stored) << "saved under the old id";
        EXPECT_EQ(stored->stock, c.to);
    }
    EXPECT_EQ(root->messageBars()->currentText(), u"ແກ້ໄຂສຳເລັດ! ✅"_s);
}

TEST_F(ProductForms, AFailingSaveShowsTheErrorDialogInBothFlows)
{
    openCounter();
    const core::Product old = tracked(10, "soap");
    shop->catalogue().saveProduct(old);
    // One trigger refuses updates and the next refuses inserts, so both flows fail in the database
    // itself. The product to edit is saved before them, as they would refuse it too.
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER fail BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER failNew BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    for (int flow = 0; flow < 2; ++flow) {
        SCOPED_TRACE(flow == 0 ? "edit" : "add");
        if (flow == 0)
            edit(old, tracked(4, "soap"));
        else
            add(tracked(3));
        ASSERT_TRUE(find("actionDialog"));
        EXPECT_EQ(labelText("actionTitle"), u"ເກີດຂໍ້ຜິດພາດ"_s);
        // Both passes change stock, 10 to 4 and nothing to 3, so a move written ahead of the
        // product would show up here.
        EXPECT_TRUE(moves().isEmpty()) << "no stock logged for a product not saved";
        click("action-close");
        testsupport::spin();
        // The closed dialog must be gone before the next pass, or the lookup could find the old
        // one.
        uitest::flushDeletes();
    }
}

TEST_F(ProductForms, DeletingAsksFirstAndNoKeepsTheForm)
{
    openCounter();
    const core::Product old = tracked(10, "soap");
    shop->catalogue().saveProduct(old);
    // With no answer the edit itself saves nothing, so what follows is due to the delete action
    // alone.
    forms.answer.reset();
    screen()->entry()->editProduct(old);
    testsupport::spin();
    forms.pressDelete();
    testsupport::spin();
    EXPECT_EQ(labelText("actionTitle"), u"ຢືນຢັນການລົບ?"_s);
    EXPECT_EQ(labelText("actionMessage"), u"ຕ້ອງການລົບ Soap ແທ້ບໍ່?"_s);
    click("action-close"); // "ບໍ່"
    EXPECT_EQ(forms.formsClosed, 0);
    EXPECT_TRUE(shop->catalogue().productById(u"soap"_s, testmoney::lak));
    uitest::flushDeletes();

    // The kept action can be pressed again after a refusal, and it asks anew.
    forms.pressDelete();
    testsupport::spin();
    click("action-primary"); // "ລົບ"
    // The fake hands the delete action a callback that closes the form; it has run once, after the
    // yes and not after the no.
    EXPECT_EQ(forms.formsClosed, 1);
    EXPECT_FALSE(shop->catalogue().productById(u"soap"_s, testmoney::lak));
}

TEST_F(ProductForms, WithoutThePermissionNothingOpens)
{
    // Neither counter of the fake may move, so the permission has to be checked before a form is
    // opened.
    openCounter("Cashier");
    add(tracked(3));
    screen()->entry()->editProduct(tracked(1, "soap"));
    testsupport::spin();
    EXPECT_EQ(forms.adds + forms.edits, 0);
}

TEST(UploadImage, EmbedsALocalPictureAt400PixelsWideAndLeavesOtherReferences)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(u"big.png"_s);
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(png));
    const QString url = ui::uploadImage(png);
    ASSERT_TRUE(url.startsWith(u"data:image/jpeg;base64,"_s));
    // The picture data starts after the comma that ends the data URL's header. 1600 by 1200
    // shrinks by four to 400 by 300, which keeps the proportions.
    const QImage back = QImage::fromData(
            QByteArray::fromBase64(url.mid(url.indexOf(u',') + 1).toLatin1()), "JPEG");
    EXPECT_EQ(back.size(), QSize(400, 300));

    // This file exists and is named like a picture but does not decode. It is closed before use so
    // that its text is on disk.
    const QString junk = dir.filePath(u"junk.jpg"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A web address, an asset path, a data URL, a file that is no picture and a path without a
    // file all come back unchanged.
    for (const QString &ref : {u"https://cdn.example/p.jpg"_s, u"assets/cola.png"_s,
                 u"data:image/png;base64,AAAA"_s, junk, dir.filePath(u"missing.png"_s)}) {
        SCOPED_TRACE(ref.toStdString());
        EXPECT_EQ(ui::uploadImage(ref), ref);
    }
}

} // namespace
