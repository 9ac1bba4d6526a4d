/*
 * Gives the online desk tests a window, a choice of network side and helpers that look into the
 * open page. SetUp builds the window; a test then calls useServer for a live process with its own
 * shop owner, or useUrl for a bare address, puts its orders and calls open. The desk works on the
 * fixture's own store, api, prompts and links, so the test can change answers while the page is up
 * and read afterwards what was asked or opened. TearDown removes the window before the store
 * beneath it.
 */
#pragma once

// The online orders desk offscreen over a real local store, with the stand-in server for the
// storefront link and the order actions. Orders reach the local store as a pull would put
// them there; the actions' questions are answered from a script.

#include "core/money/shop_finance.h"
#include "core/print/transport/system_printing.h"
#include "data/repo_fixture.h"
#include "data/storefront/storefront_api.h"
#include "support/server_process.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/state_view.h"
#include "ui/online/online_order_edit_screen.h"
#include "ui/online/online_orders_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QNetworkAccessManager>

#include <deque>

namespace onlinetest {


using base::Json;
using ui::OnlineOrdersScreen;

// Answers the actions' questions from a script and keeps what was asked.
class ScriptedPrompts final : public ui::OnlineOrderPrompts
{
public:
    QCoro::Task<std::optional<QString>> askText(core::OnlinePrompt prompt) override
    {
        asked << prompt.title;
        // The front answer is copied before it is popped. An empty queue gives no text, just as a
        // queued nullopt does.
        std::optional<QString> answer = texts.empty() ? std::nullopt : texts.front();
        if (!texts.empty())
            texts.pop_front();
        co_return answer;
    }
    // Unlike the queued texts, answerYes is not used up: it holds for each question until the test
    // changes it. Titles from both kinds of question land in asked, in one order.
    QCoro::Task<bool> confirm(QString title, QString text, QString, bool, QString) override
    {
        asked << title;
        confirmTexts << text;
        co_return answerYes;
    }
    std::deque<std::optional<QString>> texts;
    bool answerYes = true;
    QStringList asked;
    QStringList confirmTexts;
};

// The links the desk opened (calls, chats), in order; none reaches the system.
class OpenedLinks final : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        // True tells the caller that the link was opened.
        return true;
    }
    std::vector<QUrl> opened;
};

class OnlineDeskTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // The pages the desk opens by id, as the program registers them.
        _pages.add(ui::pages::onlineOrderEdit,
                [](const ui::OnlineOrderEditArgs &args, ui::PageDone<ui::OnlineOrderEditResult> done) -> QWidget * {
                    return new ui::OnlineOrderEditScreen(args, std::move(done));
                });
        ui::RootWindow::Options options;
        options.home = [] { return new QWidget; };
        // The window gets a pointer to the registry, so _pages is declared before _root and
        // outlives it.
        options.pages = &_pages;
        _root = std::make_unique<ui::RootWindow>(clock, std::move(options));
        // A set size keeps the geometry that tests measure the same on each run.
        _root->resize(900, 1400);
        _root->show();
        testsupport::spin();
    }
    void TearDown() override
    {
        _screen = nullptr;
        _root.reset();
        testsupport::spin();
        // Objects given to deleteLater may still be waiting after the spin. Sending these events
        // deletes them now, before the base class takes its own things down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RepoTest::TearDown();
    }

    void useServer()
    {
        _server = std::make_unique<testsupport::ServerProcess>();
        _owner = _server->createShopOwner();
        // The token is copied into the lambda, so later changes to _owner do not reach this api.
        _api = std::make_unique<data::StorefrontApi>(_server->baseUrl(),
                [t = _owner.token] { return std::optional<QString>(t); }, _nam);
    }
    void useUrl(const QString &url)
    {
        // No server is started here, so putOrder then writes to the local store alone.
        _api = std::make_unique<data::StorefrontApi>(url, [] { return std::optional<QString>(QStringLiteral("t")); }, _nam);
    }

    // The order on the stand-in and its copy in the local store.
    void putOrder(const Json &order)
    {
        const std::string id = order.at("id");
        if (_server)
            _server->createRecord(QStringLiteral("docs"),
                    Json{{"doc_uid", (_owner.shopId + QStringLiteral("/online_orders/")).toStdString() + id},
                         {"shop", _owner.shopId.toStdString()},
                         {"col", "online_orders"},
                         {"doc_id", id},
                         {"payload", order.dump()}},
                    _owner.token);
        shop->documents().applyRemoteDoc(
                QStringLiteral("online_orders"), QString::fromStdString(id), order);
    }
    // What a pull would bring of the order now.
    void pullOrder(const QString &id)
    {
        // Needs useServer. The slip is taken out before the order goes into the local store, where
        // hasSlip can still say that there is one.
        Json order = *_server->get(QStringLiteral("/api/storefront/orders/") + id, _owner.token).json();
        order.erase("slip");
        shop->documents().applyRemoteDoc(QStringLiteral("online_orders"), id, order);
    }
    Json serverOrder(const QString &id)
    {
        return *_server->get(QStringLiteral("/api/storefront/orders/") + id, _owner.token).json();
    }

    OnlineOrdersScreen &open()
    {
        // The api is dereferenced here, so useServer or useUrl must have run first.
        ui::OnlineOrdersModel::Context context{
                *shop, *_api, clock, finance, QStringLiteral("Noy"), true, nullptr, &links};
        _screen = new OnlineOrdersScreen(std::move(context), {}, &prompts);
        _root->navigator()->push(_screen);
        testsupport::spin();
        return *_screen;
    }
    void settle()
    {
        // A failed request for the shop info also ends the wait, so this works with an address
        // that nobody answers.
        testsupport::spinUntil([&] { return _screen->model().info() || _screen->model().infoError(); });
        testsupport::spin();
    }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        return _screen->findChild<T *>(name);
    }
    QString emptyText()
    {
        auto *empty = find<ui::kit::StateView>(QStringLiteral("online-empty"));
        return empty ? empty->messageLabel()->text().remove(QChar(0x200B)) : QString();
    }
    QList<QWidget *> cards() { return _screen->findChildren<QWidget *>(QStringLiteral("online-card")); }
    QStringList cardIds()
    {
        QStringList out;
        // A card carries its order id as its accessible name.
        for (QWidget *c : cards())
            out << c->accessibleName();
        return out;
    }
    void click(const QString &name)
    {
        auto *b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    void runTask(QCoro::Task<> task) { testsupport::run(std::move(task)); }

    core::ShopFinance finance; // the shop's base currency, handed to the screens opened
    // Declared before _api, which is handed this manager, so it is destroyed after it.
    QNetworkAccessManager _nam;
    std::unique_ptr<testsupport::ServerProcess> _server;
    testsupport::ServerAccount _owner;
    std::unique_ptr<data::StorefrontApi> _api;
    ui::PageRegistry _pages;
    std::unique_ptr<ui::RootWindow> _root;
    ScriptedPrompts prompts;
    OpenedLinks links;
    OnlineOrdersScreen *_screen = nullptr;
};

inline Json deskOrder(const char *id, const char *status, qint64 createdMs, Json extra = Json::object())
{
    Json o{{"id", id}, {"status", status}, {"createdMs", createdMs}, {"revision", 1}, {"total", 1000},
           {"customer", Json{{"name", "Kham"}, {"phone", "020 5555 1234"}, {"province", "ນະຄອນຫຼວງວຽງຈັນ"}}},
           {"payment", Json{{"method", "qr"}}}};
    // Keys in extra replace the defaults whole, without merging nested objects: a payment with
    // just a method of "cod" drops the default payment entirely, and a total of 150000 replaces
    // 1000.
    o.update(extra);
    return o;
}

} // namespace onlinetest
