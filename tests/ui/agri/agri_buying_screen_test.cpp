// The crop-buying screen on a real store through the document facade: opening, the running
// figures and their lines, adding and deleting purchases, closing, the history, and a failing
// write that keeps its dialog open.

#include "ui/agri/agri_buying_model.h"
#include "ui/agri/agri_buying_screen.h"

#include "core/docstore/firebase_firestore.h"
#include "data/agri/crop_failing_backend.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/ui_fixture.h"

#include "base/random.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using base::Json;

using AgriFailingBackend = testsupport::CropFailingBackend;

// Drives the crop-buying screen over a real repository. Writes pass through a backend whose
// `failing` flag a test can raise. The usual path is openScreen(), then openWith() to reach the
// Running state, then addEntry(), each waiting on the model because the store answers later than
// the click.
class AgriScreenTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        repo = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        backend = std::make_shared<AgriFailingBackend>(repo->forShop(QStringLiteral("s1")));
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        // The order matters. The screen refers to the facade, the facade to the backend, and the
        // backend to the shop inside `repo`. So the screen goes first, pending events run, the
        // backend is detached, and only then is the repository closed.
        screen.reset();
        testsupport::spin();
        firestore.useBackend(nullptr);
        repo.reset();
        RootTest::TearDown();
    }
    void openScreen()
    {
        screen = std::make_unique<ui::AgriBuyingScreen>(firestore, QStringLiteral("s1"), QStringLiteral("Noy"), clock);
        screen->resize(900, 700);
        screen->show();
        // The model starts in Loading. A test that looked for widgets before it left that state
        // would see neither the opening view nor a running session.
        EXPECT_TRUE(testsupport::spinUntil([&] { return screen->model().state() != ui::AgriBuyingModel::State::Loading; }, 5000));
    }
    // Looks in the screen first and then in the whole root, which also reaches dialogs shown
    // outside the screen. It returns null when neither has the name, and the tests use that to
    // check that a line is absent. openScreen() must have run before.
    template <typename T = QWidget> T *part(const char *name) const
    {
        if (T *w = screen->findChild<T *>(QLatin1String(name)))
            return w;
        return root->findChild<T *>(QLatin1String(name));
    }
    // A label that isn't there gives "<missing name>", so the comparison fails with a readable
    // message instead of a null access.
    QString text(const char *name) const
    {
        auto *l = part<QLabel>(name);
        return l ? ui::plainText(l) : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // One pass is not enough: handled events can queue deletions, and those can queue further
    // events, such as a dialog closing and the screen rebuilding.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            testsupport::spin();
            uitest::flushDeletes();
        }
    }
    bool waitFor(const std::function<bool()> &done) { return testsupport::spinUntil(done, 5000); }
    // Amounts may be given with or without grouping commas. The ASSERT leaves only this helper, so
    // a test goes on after a session that failed to open.
    void openWith(const char *cashKip, const char *transferKip)
    {
        part<QPushButton>("agriOpen")->click();
        settle();
        part<QLineEdit>("agriCapital_cashKip")->setText(QLatin1String(cashKip));
        part<QLineEdit>("agriCapital_transferKip")->setText(QLatin1String(transferKip));
        part<QPushButton>("agriOpenConfirm")->click();
        ASSERT_TRUE(waitFor([&] { return screen->model().state() == ui::AgriBuyingModel::State::Running; }));
        settle();
    }
    // `chip` is the index in the crop's button name: 2 is ສາລີ and 4 is ກາເຟ. `method` and `ccy`
    // complete the button names in the same way. It needs a running session, because it counts
    // that session's entries before and after.
    void addEntry(int chip, const char *weight, const char *price, const char *method, const char *ccy)
    {
        const size_t before = screen->model().session()->entries.size();
        part<QPushButton>("agriAdd")->click();
        settle();
        part<QPushButton>(QStringLiteral("agriCrop_%1").arg(chip).toLatin1().constData())->click();
        part<QLineEdit>("agriWeight")->setText(QLatin1String(weight));
        part<QLineEdit>("agriPrice")->setText(QLatin1String(price));
        part<QPushButton>((std::string("agriMethod_") + method).c_str())->click();
        part<QPushButton>((std::string("agriCcy_") + ccy).c_str())->click();
        part<QPushButton>("agriAddSave")->click();
        // The dialog's click only starts the write, so the helper waits for exactly one more entry
        // than before.
        ASSERT_TRUE(waitFor([&] { return screen->model().session()->entries.size() == before + 1; }));
        settle();
    }

    // Declared before the repository, so it is destroyed after it and the database file's folder
    // outlives its user.
    QTemporaryDir dir;
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> repo;
    std::shared_ptr<AgriFailingBackend> backend;
    std::unique_ptr<ui::AgriBuyingScreen> screen;
};

TEST_F(AgriScreenTest, ASessionRunsFromOpeningToItsClosingSummary)
{
    openScreen();
    EXPECT_TRUE(part("agriOpenView"));
    openWith("1,000,000", "500000");
    EXPECT_EQ(text("agriRemaining_cashKip"), QStringLiteral("1,000,000 ₭"));
    EXPECT_EQ(text("agriRemaining_transferKip"), QStringLiteral("500,000 ₭"));
    EXPECT_FALSE(part("agriRemaining_cashBaht")); // no baht capital, nothing paid in baht
    EXPECT_EQ(text("agriTotalWeight"), QStringLiteral("ຮັບຊື້ 0 kg"));
    EXPECT_EQ(text("agriEmpty"), QStringLiteral("ຍັງບໍ່ມີລາຍການຮັບຊື້\nກົດ + ດ້ານລຸ່ມ ເພື່ອຮັບຊື້"));

    // "ເພີ່ມ" waits for a weight and a price above 0.
    part<QPushButton>("agriAdd")->click();
    settle();
    // Each pair spoils one thing: a zero weight, an empty price, a weight that is no number.
    for (const auto &[w, p] : {std::pair{"0", "100"}, std::pair{"1,250.5", ""}, std::pair{"abc", "5"}}) {
        part<QLineEdit>("agriWeight")->setText(QLatin1String(w));
        part<QLineEdit>("agriPrice")->setText(QLatin1String(p));
        EXPECT_FALSE(part<QPushButton>("agriAddSave")->isEnabled()) << w << " " << p;
    }
    part<QLineEdit>("agriWeight")->setText(QStringLiteral("1,250.5"));
    part<QLineEdit>("agriPrice")->setText(QStringLiteral("2"));
    // 1,250.5 × 2 = 2,501. The purchase is then cancelled, and the total of 125 kg further down
    // shows that it left nothing behind.
    EXPECT_EQ(text("agriPreview"), QStringLiteral("ຈຳນວນເງິນ = 2,501 ₭"));
    part<QPushButton>("agriAddCancel")->click();
    settle();

    addEntry(2, "100", "2,500", "cash", "LAK");      // ສາລີ
    addEntry(4, "5", "40", "transfer", "THB");       // ກາເຟ in baht by transfer
    addEntry(2, "20", "2500", "cash", "LAK");
    // 100 + 5 + 20 = 125 kg, whatever the currency or method of payment.
    EXPECT_EQ(text("agriTotalWeight"), QStringLiteral("ຮັບຊື້ 125 kg"));
    // Cash kip pays 100 × 2,500 and 20 × 2,500, so 1,000,000 - 250,000 - 50,000 = 700,000. The
    // transfer kip stays whole because the only transfer was in baht.
    EXPECT_EQ(text("agriRemaining_cashKip"), QStringLiteral("700,000 ₭"));
    EXPECT_EQ(text("agriRemaining_transferKip"), QStringLiteral("500,000 ₭"));
    // 5 × 40 = 200 baht against no baht capital.
    EXPECT_EQ(text("agriRemaining_transferBaht"), QStringLiteral("-200 ບາດ")); // shown now, below 0
    EXPECT_FALSE(part("agriRemaining_cashBaht"));

    // Deleting the top card removes the last stored entry.
    QWidget *top = part("agriEntry_0");
    ASSERT_TRUE(top);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), top->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(top, &menu);
    settle();
    EXPECT_TRUE(text("agriDeleteText").startsWith(QStringLiteral("ສາລີ — 50,000")));
    part<QPushButton>("agriDeleteYes")->click();
    ASSERT_TRUE(waitFor([&] { return screen->model().session()->entries.size() == 2; }));
    settle();
    EXPECT_EQ(screen->model().session()->entries.back().name, QStringLiteral("ກາເຟ"));

    part<QPushButton>("agriClose")->click();
    settle();
    // With the 50,000 purchase deleted, cash is 100 × 2,500 = 250,000 and the transfer side keeps
    // its 200 baht.
    EXPECT_EQ(text("agriClosePaid"), QStringLiteral("ສົດ: 250,000 ₭\nໂອນ: 0 ₭ · 200 ບາດ")); // baht as ບາດ
    part<QPushButton>("agriCloseConfirm")->click();
    ASSERT_TRUE(waitFor([&] { return screen->model().state() == ui::AgriBuyingModel::State::NoSession; }));
    settle();
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("✅ ປິດສາງແລ້ວ — ບັນທຶກສະຫຼຸບ"));
    EXPECT_TRUE(part("agriOpenView"));

    part<QToolButton>("agriHistoryButton")->click();
    ASSERT_TRUE(waitFor([&] { return part("agriHistoryCard_0") != nullptr; }));
    EXPECT_FALSE(part("agriHistoryCard_1"));
    EXPECT_EQ(text("agriHistoryDate"), QStringLiteral("🏚 ") + QDateTime::fromMSecsSinceEpoch(clock.nowMs()).toString(QStringLiteral("dd/MM/yy HH:mm")));
}

TEST_F(AgriScreenTest, AFailingWriteKeepsTheDialogOpenWithTheError)
{
    openScreen();
    openWith("0", "0");
    // Raised only after openWith(), since opening a session has to be stored too.
    backend->failing = true;
    part<QPushButton>("agriAdd")->click();
    settle();
    part<QLineEdit>("agriWeight")->setText(QStringLiteral("10"));
    part<QLineEdit>("agriPrice")->setText(QStringLiteral("10"));
    part<QPushButton>("agriAddSave")->click();
    ASSERT_TRUE(waitFor([&] { return part("actionTitle") != nullptr; }));
    EXPECT_EQ(text("actionTitle"), QStringLiteral("ບັນທຶກບໍ່ໄດ້"));
    part<QPushButton>("action-close")->click(); // the error dialog goes
    settle();
    EXPECT_TRUE(part("agriAddDialog"));                       // still open
    EXPECT_TRUE(part<QPushButton>("agriAddSave")->isEnabled()); // can be tried again
    EXPECT_TRUE(screen->model().session()->entries.empty());
    backend->failing = false;
    part<QPushButton>("agriAddSave")->click();
    ASSERT_TRUE(waitFor([&] { return screen->model().session()->entries.size() == 1; }));
    // No method or currency was tapped, so the purchase falls on cash in kip: 0 - 10 × 10 = -100.
    EXPECT_EQ(text("agriRemaining_cashKip"), QStringLiteral("-100 ₭"));
}

} // namespace
