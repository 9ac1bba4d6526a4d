// The shipping edit page offscreen against the stand-in: what it opens with, what counts as
// changed, the district and courier chips, a refused save and a saved one.

#include "ui/online/online_desk_fixture.h"

#include "ui/kit/inputs/chips.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/online/online_order_detail.h"
#include "ui/online/online_order_edit_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using base::Json;
using onlinetest::deskOrder;
using onlinetest::OnlineDeskTest;

// Base of the edit page tests, holding the page under test. A test picks an address with useUrl or
// useServer, opens the page, then reads its widgets by object name. Except for inEdit, the helpers
// use _edit unchecked, so a page must be open before they are called.
class OnlineEditTest : public OnlineDeskTest
{
protected:
    // Opens the page over _root and lets the event loop run once, so that the widgets are there to
    // read on return. _edit then points at the new page; an earlier page is not closed here.
    ui::OnlineOrderEditScreen *openEdit(const Json &order, std::optional<Json> storefront = std::nullopt)
    {
        _result.reset();
        _edit = new ui::OnlineOrderEditScreen(ui::OnlineOrderEditArgs{order, _api.get(), std::move(storefront)},
                [this](const ui::OnlineOrderEditResult &r) { _result = r; });
        _edit->open(_root.get());
        testsupport::spin();
        return _edit;
    }
    // Gives null when the page is gone, when no child has the name, or when the child is not a T;
    // a wrong T therefore looks like a missing widget.
    template <typename T = QWidget>
    T *inEdit(const QString &name)
    {
        return _edit ? _edit->findChild<T *>(name) : nullptr;
    }
    // Returns what follows the prefix, in child order: "edit-courier-hal" with the prefix
    // "edit-courier-" gives "hal". Hidden buttons count too.
    QStringList chipNames(const QString &prefix)
    {
        QStringList out;
        for (auto *b : _edit->findChildren<QPushButton *>())
            if (b->objectName().startsWith(prefix))
                out << b->objectName().mid(prefix.size());
        return out;
    }
    // Unlike chipNames this returns whole object names. A button without the "selected" property
    // reads as not selected.
    QStringList selectedCouriers()
    {
        QStringList out;
        for (auto *b : _edit->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QStringLiteral("edit-courier-")) && b->property("selected").toBool())
                out << b->objectName();
        return out;
    }
    // Replaces the whole text rather than adding to it, then spins so that chips and change marks
    // have followed before the test looks.
    void type(const QString &field, const QString &text)
    {
        inEdit<ui::kit::TextField>(field)->edit()->setText(text);
        testsupport::spin();
    }
    // A QPointer, because the page can be deleted while the test still holds it; it then turns
    // null.
    QPointer<ui::OnlineOrderEditScreen> _edit;
    std::optional<ui::OnlineOrderEditResult> _result;
};

// The customer and courier are passed whole, so a test can leave out a key such as the province.
// Revision 1 is what the refused save below undercuts.
Json editOrder(Json customer, Json courier)
{
    return deskOrder("sf-ab12cd34", "confirmed", 1, Json{{"customer", customer}, {"courier", courier}, {"revision", 1}});
}

TEST_F(OnlineEditTest, OpensWithTheCapitalAndNothingChosen)
{
    // No reply is needed from this address: everything checked here comes from the order handed to
    // the page.
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    // There is no province key at all, which is the case where the page fills in the capital.
    const Json customer{{"name", "Kham"}, {"phone", "020"}, {"district", ""}, {"address", "a"}, {"note", ""}};
    ui::OnlineOrderEditScreen *edit = openEdit(editOrder(customer, Json{{"branch", ""}}));
    // Zero-width spaces are taken out first, so break points in the shown text do not matter. CD34
    // is the end of the id sf-ab12cd34 in capitals.
    EXPECT_EQ(inEdit<QLabel>(QStringLiteral("edit-title"))->text().remove(QChar(0x200B)), QStringLiteral("ແກ້ຂໍ້ມູນຈັດສົ່ງ · CD34"));
    EXPECT_EQ(inEdit<QComboBox>(QStringLiteral("edit-province"))->currentText(), QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ"));
    // The filled-in capital differs from what the order holds, so it counts as a change. That is
    // why saving is possible before anything is typed.
    EXPECT_TRUE(inEdit<QComboBox>(QStringLiteral("edit-province"))->property("changed").toBool());
    EXPECT_TRUE(selectedCouriers().isEmpty());
    EXPECT_TRUE(inEdit<QPushButton>(QStringLiteral("edit-save"))->isEnabled());
    EXPECT_EQ(chipNames(QStringLiteral("edit-district-")).size(), 8) << "an empty district offers the first 8";
    // No storefront was passed, so these two are the couriers offered by default.
    EXPECT_EQ(chipNames(QStringLiteral("edit-courier-")), (QStringList{QStringLiteral("anousith"), QStringLiteral("hal")}));

    type(QStringLiteral("edit-district"), QStringLiteral("ຈັນທະບູລີ"));
    EXPECT_TRUE(chipNames(QStringLiteral("edit-district-")).isEmpty());
    EXPECT_FALSE(edit->model().changed(ui::OnlineOrderEditModel::Note));
    type(QStringLiteral("edit-name"), QStringLiteral("  Kham "));
    EXPECT_FALSE(edit->model().changed(ui::OnlineOrderEditModel::Name)) << "blanks around a value change nothing";
    EXPECT_FALSE(inEdit<ui::kit::TextField>(QStringLiteral("edit-name"))->edit()->property("changed").toBool());
}

TEST_F(OnlineEditTest, UnchangedOrderIsNotDirtyAndCourierChipsFollowTheShop)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    const Json customer{{"name", "Kham"}, {"phone", "020"}, {"province", "ວຽງຈັນ"}, {"district", "ວັງວຽງ"},
                        {"address", "a"}, {"note", ""}};
    // Of the three listed couriers only mixay gets a chip. The order's own courier, kerry, is not
    // in the list but is added after it, so the present choice can still be shown.
    const Json sf{{"couriers", Json::array({"mixay", "other", "dhl"})}, {"otherCourier", ""}};
    ui::OnlineOrderEditScreen *edit = openEdit(editOrder(customer, Json{{"code", "kerry"}, {"name", "Kerry"}, {"branch", ""}}), sf);
    EXPECT_EQ(chipNames(QStringLiteral("edit-courier-")), (QStringList{QStringLiteral("mixay"), QStringLiteral("kerry")}));
    EXPECT_EQ(selectedCouriers(), QStringList{QStringLiteral("edit-courier-kerry")});
    EXPECT_FALSE(edit->model().dirty());
    EXPECT_FALSE(inEdit<QPushButton>(QStringLiteral("edit-save"))->isEnabled());
    // The same button tells the state: this text while nothing differs, the save text once a
    // courier is picked below.
    EXPECT_EQ(inEdit<QPushButton>(QStringLiteral("edit-save"))->text(), QStringLiteral("ຍັງບໍ່ໄດ້ປ່ຽນຫຍັງ"));
    EXPECT_TRUE(chipNames(QStringLiteral("edit-district-")).isEmpty()) << "an exact district offers nothing";
    inEdit<QPushButton>(QStringLiteral("edit-courier-mixay"))->click();
    testsupport::spin();
    EXPECT_TRUE(edit->model().dirty());
    EXPECT_TRUE(inEdit<QPushButton>(QStringLiteral("edit-courier-mixay"))->property("changed").toBool());
    EXPECT_EQ(inEdit<QPushButton>(QStringLiteral("edit-save"))->text(), QStringLiteral("ບັນທຶກການແກ້ໄຂ"));
}

TEST_F(OnlineEditTest, RefusedAndSavedEdits)
{
    useServer();
    const Json customer{{"name", "Kham"}, {"phone", "020"}, {"province", "ວຽງຈັນ"}, {"district", "ວັງວຽງ"},
                        {"address", "a"}, {"note", ""}};
    Json order = editOrder(customer, Json{{"code", "hal"}, {"name", "ຮຸ່ງອາລຸນ"}, {"branch", ""}});
    putOrder(order);
    open();
    settle();
    // Only the page's copy is aged: it carries revision 0 while the stored order has 1, so the
    // save is refused as outdated.
    Json stale = order;
    stale["revision"] = 0;
    openEdit(stale);
    type(QStringLiteral("edit-branch"), QStringLiteral("ວັງວຽງ"));
    inEdit<QPushButton>(QStringLiteral("edit-save"))->click();
    // Not saving would also hold before the request starts; the error is what shows that the
    // refusal has arrived.
    testsupport::spinUntil([&] { return !_edit->model().saving() && _edit->model().error(); });
    testsupport::spin();
    EXPECT_EQ(inEdit<QLabel>(QStringLiteral("edit-error"))->text().remove(QChar(0x200B)), QStringLiteral("ອໍເດີຖືກປ່ຽນແລ້ວ — ໂຫຼດໃໝ່ກ່ອນ"));
    EXPECT_EQ(inEdit<ui::kit::TextField>(QStringLiteral("edit-branch"))->text(), QStringLiteral("ວັງວຽງ")) << "inputs kept";
    _edit->done(false);
    testsupport::spin();
    // Deferred deletes are forced through here, so that the search for an edit page further down
    // cannot find this closed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // From the sheet: a saved edit closes with the reply and offers a new label.
    _screen->openDetail(QStringLiteral("sf-ab12cd34"));
    testsupport::spin();
    auto *detail = _screen->detailSheet()->findChild<ui::OnlineOrderDetail *>();
    std::vector<Json> printed;
    // Takes the place of the sheet's print handler, so pressing print only records the orders.
    detail->onPrint = [&](std::vector<Json> orders) { printed = std::move(orders); };
    _screen->detailSheet()->findChild<QPushButton *>(QStringLiteral("order-edit"))->click();
    testsupport::spin();
    // This page was made by the sheet, not by openEdit, so _edit has to be pointed at it before
    // the helpers work again.
    _edit = _root->findChild<ui::OnlineOrderEditScreen *>();
    ASSERT_TRUE(_edit);
    type(QStringLiteral("edit-branch"), QStringLiteral("ວັງວຽງ"));
    inEdit<QPushButton>(QStringLiteral("edit-save"))->click();
    testsupport::spinUntil([&] { return bool(detail->editedOrder()); });
    testsupport::spin();
    // Without this the closed page could still be a child of _root, waiting for its deletion, and
    // the next check would find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(_root->findChild<ui::OnlineOrderEditScreen *>()) << "the page closed";
    EXPECT_EQ(serverOrder(QStringLiteral("sf-ab12cd34"))["courier"]["branch"], "ວັງວຽງ");
    auto *printNew = _screen->detailSheet()->findChild<QPushButton *>(QStringLiteral("detail-print-new"));
    ASSERT_TRUE(printNew);
    printNew->click();
    ASSERT_EQ(printed.size(), 1u);
    // The refused save left the revision at 1 and the accepted one raised it to 2, so the label is
    // printed from the saved order, not from the one the sheet opened with.
    EXPECT_EQ(printed[0]["revision"], 2);
}

} // namespace
