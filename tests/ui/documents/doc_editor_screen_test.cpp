/*
 * Drives the document editor through its widgets, found by object name, and checks the labels, the
 * model and the store behind them. The editor is pushed on a real root window's navigator and
 * reports its end through the closed signal, which the fixture counts. Layout changes and dialogs
 * settle in the event loop, so the tests spin it after a click before they look again. Widgets
 * looked up before a rebuild should be looked up anew after it.
 */
#include "ui/documents/doc_editor_screen.h"

#include "base/async.h"
#include "data/documents/doc_store.h"
#include "data/repo_fixture.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using core::DocType;
using ui::documents::DocEditorScreen;

namespace {

// Joins two fixtures, the root window by inheritance and the shop's repository as a member, since
// the editor needs both a window and a store.
class DocEditorScreenTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        repo.SetUp();
        store = std::make_unique<data::DocStore>(*repo.shop, repo.clock);
        host.store = std::shared_ptr<data::DocStore>(store.get(), [](data::DocStore *) {});
        host.loadCompany = [](DocType) -> QCoro::Task<core::CompanySettings> { co_return {}; };
    }
    void TearDown() override
    {
        // The order matters: the window goes first, with the screens on it, then pending deletes
        // are run, and only then the store and its repository. The host's pointer does not keep
        // the store alive, so a screen that outlived it would hold a dangling one.
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        store.reset();
        repo.TearDown();
        RootTest::TearDown();
    }

    void openEditor(DocType type)
    {
        auto doc = std::make_shared<core::InvoiceDoc>(store->blank(type, QStringLiteral("LAK")));
        // Two lines worth 2 x 10,000 + 5,000 = 25,000, the total the tests start from.
        doc->items = {core::LineItem::of(QStringLiteral("ກາເຟ"), 10000, 2),
                core::LineItem::of(QStringLiteral("ນ້ຳ"), 5000, 1)};
        screen = new DocEditorScreen(host, doc, ui::documents::DocPreviewServices{});
        QObject::connect(screen.data(), &DocEditorScreen::closed, [this] { ++closes; });
        root->navigator()->push(screen.data());
        testsupport::spin();
    }

    template <typename T = QWidget> T *in(const QString &name) const
    {
        return screen->findChild<T *>(name);
    }

    // A fixture used as a plain member: TestBody is pure virtual in the test base and needs a
    // body, and the using lines make the protected parts reachable from outside.
    struct Repo : repotest::RepoTest
    {
        void TestBody() override { }
        using repotest::RepoTest::SetUp;
        using repotest::RepoTest::TearDown;
        using repotest::RepoTest::clock;
        using repotest::RepoTest::shop;
    } repo;
    std::unique_ptr<data::DocStore> store;
    data::DocHost host;
    // Turns null by itself when the navigator's screen is deleted, so a closed editor leaves no
    // stale pointer here.
    QPointer<DocEditorScreen> screen;
    int closes = 0;
};

} // namespace

TEST_F(DocEditorScreenTest, TotalsFollowTypingAndSaveNumbersAndCloses)
{
    openEditor(DocType::invoice);
    EXPECT_TRUE(in<QLabel>(QStringLiteral("editorTitle"))->text().endsWith(QStringLiteral(" (ໃໝ່)")));
    EXPECT_EQ(in<QLabel>(QStringLiteral("grandTotal"))->text(), QStringLiteral("25,000 ກີບ"));
    // Typed key by key so that the field's own formatting runs: it ends as "30,000", and the total
    // is 25,000 - 30,000 = -5,000.
    QTest::keyClicks(in<QLineEdit>(QStringLiteral("discount")), QStringLiteral("30000"));
    EXPECT_EQ(in<QLineEdit>(QStringLiteral("discount"))->text(), QStringLiteral("30,000"));
    EXPECT_EQ(in<QLabel>(QStringLiteral("grandTotal"))->text(), QStringLiteral("-5,000 ກີບ"));
    EXPECT_TRUE(in<QLabel>(QStringLiteral("totalWords"))->text().startsWith(QStringLiteral("ລົບ")));
    // The field already holds "2", so these keys make it "2.5".
    QTest::keyClicks(in<QLineEdit>(QStringLiteral("itemQty0")), QStringLiteral(".5"));
    EXPECT_EQ(in<QLabel>(QStringLiteral("itemAmount0"))->text(), QStringLiteral("10,000")); // "2.5" → 1

    in<QPushButton>(QStringLiteral("editorSave"))->click();
    testsupport::spin();
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().number, QStringLiteral("INV-0001"));
    EXPECT_EQ(store->all().first().discount, 30000);
}

TEST_F(DocEditorScreenTest, DeliveryShowsUnitsAndNotesAndDeletedLinesKeepTheirTexts)
{
    openEditor(DocType::invoice);
    in<QPushButton>(QStringLiteral("type-delivery"))->click();
    testsupport::spin();
    EXPECT_FALSE(in(QStringLiteral("amountsCard")));
    EXPECT_FALSE(in(QStringLiteral("showTotals")));
    EXPECT_FALSE(in(QStringLiteral("itemPrice0")));
    EXPECT_TRUE(in(QStringLiteral("itemUnit0")));
    EXPECT_TRUE(in(QStringLiteral("itemNote1")));
    EXPECT_FALSE(in(QStringLiteral("dueTile")));

    in<QToolButton>(QStringLiteral("itemDelete0"))->click();
    testsupport::spin();
    EXPECT_EQ(in<QLabel>(QStringLiteral("itemsTitle"))->text(), QStringLiteral("ລາຍການ (1)"));
    auto *desc = in<QLineEdit>(QStringLiteral("itemDesc0"));
    EXPECT_EQ(desc->text(), QStringLiteral("ນ້ຳ"));
    QTest::keyClicks(desc, QStringLiteral(" x"));
    EXPECT_EQ(screen->model().doc().items[0].desc, QStringLiteral("ນ້ຳ x"));
}

TEST_F(DocEditorScreenTest, LeaveAsksOnlyAfterAChange)
{
    openEditor(DocType::quotation);
    in<QToolButton>(QStringLiteral("editorBack"))->click();
    testsupport::spin();
    EXPECT_EQ(closes, 1); // only reading: no dialog
    EXPECT_FALSE(root->findChild<QWidget *>(QStringLiteral("leaveDialog")));

    testsupport::spin();
    // Clears the first editor away before a second one is opened under the same object names.
    uitest::flushDeletes();
    openEditor(DocType::quotation);
    closes = 0;
    QTest::keyClicks(in<QLineEdit>(QStringLiteral("customerName")), QStringLiteral("K"));
    ASSERT_TRUE(screen->model().dirty());
    // leave() waits for the dialog's answer, so it is spawned and the test goes on to give that
    // answer itself.
    base::spawn(screen->leave(), QStringLiteral("leave"));
    testsupport::spin();
    auto *dialog = root->findChild<ui::ModalDialog *>(QStringLiteral("leaveDialog"));
    ASSERT_TRUE(dialog);
    dialog->done(false); // dismissed: stays open
    testsupport::spin();
    EXPECT_EQ(closes, 0);
    // Removes the dismissed dialog, so that the search for leaveDiscard below finds the button of
    // the new one.
    uitest::flushDeletes();

    base::spawn(screen->leave(), QStringLiteral("leave"));
    testsupport::spin();
    root->findChild<QPushButton *>(QStringLiteral("leaveDiscard"))->click();
    testsupport::spin();
    EXPECT_EQ(closes, 1);
    // Discarding closes the editor without a save, so the store holds nothing.
    EXPECT_TRUE(store->all().isEmpty());
}
