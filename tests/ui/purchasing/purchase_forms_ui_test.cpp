// The quick purchase and the purchase order form, driven by object name against the
// stand-in server on a real store.

#include "data/purchasing/purchasing_api.h"
#include "data/store/pos_repository.h"
#include "support/server_process.h"
#include "ui/purchasing/purchase_forms_ui.h"
#include "ui/purchasing/purchasing_model.h"
#include "ui/purchasing/purchasing_screen.h"
#include "ui/ui_fixture.h"

#include "base/prefs.h"
#include "base/random.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using base::Json;

class PurchaseFormsUi : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        owner = server.createShopOwner();
        repo = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        shop = &repo->forShop(owner.shopId);
        inactive = command("supplier.create", Json{{"name", "Old"}, {"creditDays", 0}})["id"];
        command("supplier.archive", Json{{"id", inactive}, {"revision", 1}});
        active = command("supplier.create", Json{{"name", "Farm"}, {"creditDays", 15}})["id"];
    }
    void TearDown() override
    {
        screen.reset();
        testsupport::spin();
        repo.reset();
        RootTest::TearDown();
    }
    Json command(const char *action, const Json &body)
    {
        const base::HttpReply r = server.post(
                QStringLiteral("/api/purchasing/commands"),
                Json{{"requestId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"action", action}, {"body", body}},
                owner.token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json().value_or(Json());
    }
    void product(const char *id, const char *name, qint64 stock, double cost, bool track = true)
    {
        core::Product p(QString::fromLatin1(id), QString::fromLatin1(name), 1000, QString(), QString());
        p.trackStock = track;
        p.stock = stock;
        p.cost = cost;
        shop->saveProduct(p);
    }
    ui::PurchasingModel &openScreen()
    {
        const QString token = owner.token;
        auto api = std::make_unique<data::PurchasingApi>(server.baseUrl(), owner.shopId,
                                                         [token] { return std::optional(token); }, prefs, clock);
        screen = std::make_unique<ui::PurchasingScreen>(*shop, std::move(api), clock);
        EXPECT_TRUE(testsupport::spinUntil([&] { return !screen->model().busy(); }, 10000));
        return screen->model();
    }
    QStringList comboKeys(const char *name)
    {
        QStringList out;
        auto *combo = find<QComboBox>(name);
        for (int i = 0; combo && i < combo->count(); ++i)
            out << combo->itemData(i).toString();
        return out;
    }
    void type(const char *name, const QString &text) { find<QLineEdit>(name)->setText(text); }
    void press(const char *name) { find<QPushButton>(name)->click(); }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QTemporaryDir dir;
    base::SeededRandom random{9};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
    std::unique_ptr<ui::PurchasingScreen> screen;
    std::string inactive, active;
};

TEST_F(PurchaseFormsUi, QuickPurchaseOffersWhatCanBeBoughtChecksLinesAndUpdatesCostsAfterAcceptance)
{
    product("rice", "Rice", 10, 100);
    product("untracked", "Service", 0, 0, false);
    core::Product milk(QStringLiteral("milk"), QStringLiteral("Milk"), 0, QString(), QString());
    milk.trackStock = true;
    milk.isIngredient = true;
    shop->saveProduct(milk);
    ui::PurchasingModel &model = openScreen();
    auto task = ui::quickPurchase(screen.get(), &model, shop, &clock, QString::fromStdString(inactive));
    testsupport::spin();
    ASSERT_TRUE(find("quickPurchaseDialog"));
    EXPECT_EQ(find<QComboBox>("purchaseSupplier")->currentData().toString(), QString::fromStdString(active));
    EXPECT_EQ(comboKeys("purchaseProduct"), (QStringList{QStringLiteral("milk"), QStringLiteral("rice")}));
    EXPECT_EQ(find<QLineEdit>("quickDays")->text(), QStringLiteral("15"));

    find<QComboBox>("purchaseProduct")->setCurrentIndex(1);
    EXPECT_EQ(find<QLineEdit>("purchaseUnitCost")->text(), QStringLiteral("100"));
    // "1.5" never reaches the form: the number field's formatter takes no decimal point (the
    // rule itself is tested with the form's core).
    for (const char *bad : {"0", ""}) {
        type("purchaseQuantity", QString::fromLatin1(bad));
        press("purchaseAddLine");
        EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ກວດຈຳນວນ ແລະລາຄາ")) << bad;
    }
    type("purchaseQuantity", QStringLiteral("10"));
    type("purchaseUnitCost", QStringLiteral("200"));
    press("purchaseAddLine");
    EXPECT_TRUE(find("purchaseLine_rice"));
    press("purchaseAddLine");
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ສິນຄ້ານີ້ມີໃນລາຍການແລ້ວ"));
    EXPECT_EQ(shop->productById(QStringLiteral("rice"))->cost, 100);
    press("purchaseSave");
    testsupport::run(std::move(task));

    EXPECT_EQ(shop->productById(QStringLiteral("rice"))->cost, 150); // written after the server took it
    int invoices = 0;
    for (const Json &r : model.records().of(QStringLiteral("invoice"))) {
        ++invoices;
        EXPECT_EQ(r["total"], 2000);
        EXPECT_EQ(r["paid"], 2000);
    }
    EXPECT_EQ(invoices, 1);
}

TEST_F(PurchaseFormsUi, OrderFormEditsADraftKeepingItsLines)
{
    product("rice", "Rice", 0, 0);
    product("beans", "Beans", 0, 0);
    command("supplier.update", Json{{"id", active}, {"revision", 1}, {"name", "Farm"}, {"creditDays", 15}});
    const std::string other = command("supplier.create", Json{{"name", "Second"}, {"creditDays", 0}})["id"];
    const std::string po = command("po.create", Json{{"supplierId", other},
                                                     {"lines", Json::array({Json{{"productId", "rice"}, {"quantity", 2}, {"unitCost", 50}, {"name", "Rice"}}})}})["id"];
    command("supplier.archive", Json{{"id", other}, {"revision", 1}});
    ui::PurchasingModel &model = openScreen();
    auto task = ui::purchaseOrderForm(screen.get(), &model, shop, QString::fromStdString(po), std::nullopt);
    testsupport::spin();
    ASSERT_TRUE(find("purchaseOrderDialog"));
    EXPECT_EQ(find<QComboBox>("purchaseSupplier")->currentData().toString(), QString::fromStdString(active));
    EXPECT_TRUE(find("purchaseLine_rice"));
    auto *products = find<QComboBox>("purchaseProduct");
    products->setCurrentIndex(products->findData(QStringLiteral("rice")));
    press("purchaseAddLine"); // rice is on the order already
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ສິນຄ້າຊ້ຳ"));
    products->setCurrentIndex(products->findData(QStringLiteral("beans")));
    type("purchaseQuantity", QStringLiteral("0"));
    press("purchaseAddLine");
    EXPECT_EQ(labelText("purchaseError"), QStringLiteral("ກວດຈຳນວນ ແລະ ລາຄາ"));
    type("purchaseQuantity", QStringLiteral("3"));
    press("purchaseAddLine");
    press("purchaseSave");
    testsupport::run(std::move(task));
    for (const Json &r : model.records().of(QStringLiteral("po"))) {
        EXPECT_EQ(r["supplierId"], active);
        EXPECT_EQ(r["revision"], 2);
        ASSERT_EQ(r["lines"].size(), 2u);
        EXPECT_EQ(r["lines"][0]["name"], "Rice");
        EXPECT_EQ(r["lines"][1]["productId"], "beans");
        EXPECT_EQ(r["note"], "");
    }
}

} // namespace
