/*
 * Checks the sheet that asks for a document type: its rows come in a fixed order, a tap reports
 * that type and closes the sheet, and a dismissal reports nothing. Both sheets append to the same
 * list, so its length also shows an unwanted call.
 */
#include "ui/documents/doc_type_sheet.h"

#include "docs/doc_bridge.h"
#include "ui/ui_fixture.h"

#include <QPointer>
#include <QPushButton>

namespace {

class DocTypeSheetTest : public uitest::RootTest
{
};

} // namespace

TEST_F(DocTypeSheetTest, OffersTheBillTypesInOrderAndReportsTheTappedOne)
{
    QList<core::DocType> chosen;
    auto *sheet = new ui::documents::DocTypeSheet(docs::orderDocTypes(), [&](core::DocType t) { chosen << t; });
    sheet->open(root.get());
    testsupport::spin();
    QStringList rows;
    for (auto *b : sheet->findChildren<QPushButton *>())
        if (b->objectName().startsWith(QStringLiteral("docTypeRow-")))
            rows << b->text();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("ໃບຮັບເງິນ"), QStringLiteral("ໃບບິນເກັບເງິນ"),
                            QStringLiteral("ໃບສົ່ງຂອງ"), QStringLiteral("ໃບຮັບປະກັນ")}));
    // Turns null once the sheet is deleted; the deletion is deferred, so flushDeletes has to run
    // before the check.
    QPointer<ui::ModalDialog> open(sheet);
    find<QPushButton>("docTypeRow-invoice")->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_EQ(chosen, QList<core::DocType>{core::DocType::invoice});
    EXPECT_FALSE(open) << "the sheet closed";

    auto *again = new ui::documents::DocTypeSheet(docs::orderDocTypes(), [&](core::DocType t) { chosen << t; });
    again->open(root.get());
    testsupport::spin();
    again->done(false);
    testsupport::spin();
    EXPECT_EQ(chosen.size(), 1) << "dismissing chooses nothing";
}
