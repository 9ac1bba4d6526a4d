// The assisted order page offscreen against the stand-in: the product step, the recipient
// step with the chat message split and its check, the payment step's refused discount, and a
// saved order in the finished view.

#include "ui/online/online_desk_fixture.h"

#include "ui/kit/text_field.h"
#include "ui/online/online_assist_model.h"
#include "ui/online/online_assist_screen.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using base::Json;
using onlinetest::OnlineDeskTest;

class OnlineAssistTest : public OnlineDeskTest
{
protected:
    void putProduct(const char *id, const Json &payload)
    {
        _server->createRecord(QStringLiteral("docs"),
                Json{{"doc_uid", (_owner.shopId + QStringLiteral("/products/") + QLatin1String(id)).toStdString()},
                     {"shop", _owner.shopId.toStdString()}, {"col", "products"}, {"doc_id", id}, {"payload", payload.dump()}},
                _owner.token);
    }
    ui::OnlineAssistScreen &openAssist()
    {
        ui::OnlineAssistArgs args;
        args.api = _api.get();
        args.shopName = QStringLiteral("Noy Shop");
        _assist = new ui::OnlineAssistScreen(args, finance.code());
        _root->navigator()->push(_assist);
        testsupport::spinUntil([&] { return _assist->model().catalogue() || _assist->model().loadError(); });
        testsupport::spin();
        return *_assist;
    }
    template <typename T = QWidget>
    T *at(const QString &name)
    {
        return _assist->findChild<T *>(name);
    }
    void click(const QString &name)
    {
        auto *b = at<QPushButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    QString labelOf(const QString &name)
    {
        auto *l = at<QLabel>(name);
        return l ? l->text().remove(QChar(0x200B)) : QStringLiteral("<none>");
    }
    ui::OnlineAssistScreen *_assist = nullptr;
};

TEST_F(OnlineAssistTest, AnEmptyStorefrontOffersNothing)
{
    useServer();
    openAssist();
    EXPECT_EQ(labelOf(QStringLiteral("assist-empty")), QStringLiteral("ໜ້າຮ້ານຍັງບໍ່ມີສິນຄ້າວາງຂາຍ"));
    EXPECT_FALSE(at<QPushButton>(QStringLiteral("assist-next"))->isEnabled());
}

TEST_F(OnlineAssistTest, StepsThroughToASavedOrder)
{
    useServer();
    putProduct("cup", Json{{"name", "Cup"}, {"priceM", 40000}, {"trackStock", true}, {"stock", 2}});
    putProduct("shirt", Json{{"name", "Shirt"}, {"priceM", 100000},
                             {"variants", Json::array({Json{{"size", "M"}, {"stock", 5}}, Json{{"size", "L"}, {"stock", 5}}})}});
    ui::OnlineAssistScreen &screen = openAssist();
    click(QStringLiteral("assist-p-cup-plus"));
    click(QStringLiteral("assist-p-cup-plus"));
    EXPECT_FALSE(at<QPushButton>(QStringLiteral("assist-p-cup-plus"))->isEnabled()) << "left 2";
    EXPECT_EQ(labelOf(QStringLiteral("assist-status-cup")), QStringLiteral("ເຫຼືອ 2"));
    click(QStringLiteral("assist-p-cup-minus"));
    click(QStringLiteral("assist-p-cup-minus"));
    EXPECT_FALSE(at(QStringLiteral("assist-p-cup-minus"))) << "minus at 1 removes the line";
    screen.model().changeQty(screen.model().items()[1], 0, 1);
    screen.model().changeQty(screen.model().items()[1], 1, 2);
    testsupport::spin();
    EXPECT_TRUE(labelOf(QStringLiteral("assist-count")).startsWith(QStringLiteral("3 ຊິ້ນ · 2 ລາຍການ")));
    click(QStringLiteral("assist-next"));
    ASSERT_EQ(screen.model().step(), 1);

    auto *paste = at<QPlainTextEdit>(QStringLiteral("assist-paste"));
    paste->setPlainText(QStringLiteral("ນາງ ແກ້ວ 020 5555 1234 ບ້ານໂພນສະອາດ ເມືອງໄຊເສດຖາ ນະຄອນຫຼວງ ອານຸສິດ ສາຂາໂພນສະອາດ"));
    click(QStringLiteral("assist-parse"));
    EXPECT_EQ(screen.lastNotice(), QStringLiteral("ແຍກຂໍ້ມູນແລ້ວ — ກວດຊ່ອງສີສົ້ມອີກເທື່ອ"));
    EXPECT_TRUE(at<ui::kit::TextField>(QStringLiteral("assist-branch"))->edit()->property("guessed").toBool());
    EXPECT_TRUE(at<ui::kit::TextField>(QStringLiteral("assist-phone"))->edit()->property("filled").toBool());
    EXPECT_EQ(screen.model().customer.courier, QStringLiteral("anousith"));

    screen.model().customer.branch = QStringLiteral("ກ");
    click(QStringLiteral("assist-next"));
    EXPECT_EQ(screen.lastNotice(), QStringLiteral("ກະລຸນາໃສ່ສາຂາ/ບ່ອນຮັບເຄື່ອງ"));
    EXPECT_EQ(screen.model().step(), 1);
    screen.model().customer.branch = QStringLiteral("ໂພນສະອາດ");
    click(QStringLiteral("assist-next"));
    ASSERT_EQ(screen.model().step(), 2);
    screen.goBack();
    testsupport::spin();
    EXPECT_EQ(at<ui::kit::TextField>(QStringLiteral("assist-name"))->text(), screen.model().customer.name) << "back keeps inputs";
    click(QStringLiteral("assist-next"));

    at<ui::kit::TextField>(QStringLiteral("assist-discount"))->edit()->setText(QStringLiteral("1000000"));
    testsupport::spin();
    click(QStringLiteral("assist-next"));
    EXPECT_EQ(labelOf(QStringLiteral("assist-error")), QStringLiteral("ສ່ວນຫຼຸດເກີນລາຄາສິນຄ້າ"));
    EXPECT_EQ(screen.model().step(), 2) << "nothing sent";
    at<ui::kit::TextField>(QStringLiteral("assist-discount"))->edit()->setText(QString());
    testsupport::spin();
    click(QStringLiteral("assist-next"));
    testsupport::spinUntil([&] { return screen.model().step() == 3; });
    testsupport::spin();
    const QString message = labelOf(QStringLiteral("assist-message"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("ສະບາຍດີ ") + screen.model().customer.name + QStringLiteral(" 🙏\nNoy Shop ສ້າງອໍເດີໃຫ້ແລ້ວ:")))
            << message.toStdString();
    const Json order = (*screen.model().result())["order"];
    EXPECT_EQ(order["assisted"], true);
    EXPECT_EQ(order["status"], "new");
    const QString firstRequest = screen.model().requestId();
    click(QStringLiteral("assist-again"));
    EXPECT_EQ(screen.model().step(), 0);
    EXPECT_TRUE(screen.model().lines().empty());
    EXPECT_NE(screen.model().requestId(), firstRequest) << "a further order gets its own request id";
    EXPECT_EQ(screen.model().customer.courier, QStringLiteral("anousith")) << "the courier stays";
}

} // namespace
