#pragma once

// The purchasing screen on a real store against the stand-in server: commands sent straight to
// the server to set records up, products saved in the store, the screen opened once the set-up
// is done, and the widgets of its dialogs driven by object name.

#include "data/purchasing/purchasing_api.h"
#include "support/money_values.h"
#include "data/store/pos_repository.h"
#include "support/server_process.h"
#include "ui/purchasing/purchasing_model.h"
#include "ui/purchasing/purchasing_screen.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/ui_fixture.h"

#include "base/prefs.h"
#include "base/random.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

namespace uitest {

class PurchasingUiTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        owner = server.createShopOwner();
        repo = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        shop = &repo->forShop(owner.shopId);
    }
    void TearDown() override
    {
        screen.reset();
        testsupport::spin();
        repo.reset();
        RootTest::TearDown();
    }
    base::Json command(const char *action, const base::Json &body)
    {
        const base::HttpReply r = server.post(
                QStringLiteral("/api/purchasing/commands"),
                base::Json{{"requestId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"action", action}, {"body", body}},
                owner.token);
        EXPECT_EQ(r.status, 200) << action << " " << r.body.toStdString();
        return r.json().value_or(base::Json());
    }
    // The stored record of that id, as the server lists it now.
    base::Json stored(const std::string &id)
    {
        for (const base::Json &item : storedItems())
            if (item.value("id", std::string()) == id)
                return item;
        return base::Json();
    }
    std::vector<base::Json> storedOf(const char *kind)
    {
        std::vector<base::Json> out;
        for (const base::Json &item : storedItems())
            if (item.value("kind", std::string()) == kind)
                out.push_back(item);
        return out;
    }
    // The first page of the shop's records (the tests' few fit in it).
    base::Json storedItems()
    {
        const base::HttpReply r = server.get(QStringLiteral("/api/purchasing?page=1"), owner.token);
        const base::Json page = r.json().value_or(base::Json::object());
        return page.value("items", base::Json::array());
    }
    void product(const char *id, const char *name, qint64 stock, double cost, bool track = true)
    {
        core::Product p(QString::fromLatin1(id), QString::fromLatin1(name), testmoney::kip(1000), QString(), QString());
        p.trackStock = track;
        p.stock = stock;
        p.cost = core::UnitCost(cost);
        shop->catalogue().saveProduct(p);
    }
    ui::PurchasingModel &openScreen()
    {
        const QString token = owner.token;
        auto api = std::make_unique<data::PurchasingApi>(server.baseUrl(), owner.shopId,
                                                         [token] { return std::optional(token); }, prefs, clock);
        screen = std::make_unique<ui::PurchasingScreen>(
                *shop, std::move(api), clock, finance.code());
        EXPECT_TRUE(testsupport::spinUntil([&] { return !screen->model().busy(); }, 10000));
        return screen->model();
    }
    // The screen shown at `width` on `tab`.
    ui::PurchasingModel &showTab(const char *tab, int width = 1100)
    {
        ui::PurchasingModel &model = openScreen();
        screen->resize(width, 800);
        screen->show();
        model.setTab(QString::fromLatin1(tab));
        testsupport::spin();
        return model;
    }
    // A widget of the screen by name.
    template <typename T = QWidget> T *part(const QString &name) const { return screen->findChild<T *>(name); }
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
    // The current message bar's text.
    QString barText() const { return root->messageBars()->currentText(); }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QTemporaryDir dir;
    base::SeededRandom random{9};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
    std::unique_ptr<ui::PurchasingScreen> screen;
};

} // namespace uitest
