// A bill made into a document: the type picked on the bill's sheet opens the document's editor
// on the navigator of the window that sheet is in.

#include "core/sale/order.h"
#include "ui/documents/doc_editor_screen.h"
#include "ui/documents/doc_type_sheet.h"
#include "ui/kit/pages/doc_pages.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/runtime_root_fixture.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class BillDocumentTest : public uitest::RuntimeRootTest
{
protected:
    void SetUp() override
    {
        RuntimeRootTest::SetUp();
        notifiers.shopId.setValue(u"s1"_s);
    }
};

TEST_F(BillDocumentTest, TheTypePickedOnABillsSheetOpensTheEditorOnThatSheetsNavigator)
{
    // A second window beside the first: the bill is shown in the second one.
    ui::RootWindow other(clock, {.home = [] { return new QWidget; }, .pages = &pages});
    other.resize(1024, 768);
    other.show();
    testsupport::spin();

    core::ShopUser owner;
    owner.name = u"Noy"_s;
    owner.role = u"Admin"_s;
    owner.shopId = u"s1"_s;
    core::Order order;
    order.id = u"o1"_s;
    ui::OrderDocumentArgs args{owner, order, {}};
    ui::openPageOrPlaceholder(other.navigator()->top(), ui::pages::orderDocument, u"ເອກະສານ A4"_s, args);
    auto *sheet = other.findChild<ui::documents::DocTypeSheet *>();
    ASSERT_TRUE(sheet) << "the sheet opens in the window of the bill";
    EXPECT_EQ(sheet->parentWidget(), &other);

    auto *invoice = sheet->findChild<QPushButton *>(u"docTypeRow-invoice"_s);
    ASSERT_TRUE(invoice);
    invoice->click();
    testsupport::spin();
    ASSERT_EQ(other.navigator()->depth(), 2);
    EXPECT_TRUE(qobject_cast<ui::documents::DocEditorScreen *>(other.navigator()->top()))
            << "the editor opens on the sheet's navigator";
    EXPECT_EQ(root->navigator()->depth(), 1) << "the other window's pages stay as they were";
}

} // namespace
