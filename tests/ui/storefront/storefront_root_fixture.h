#pragma once

// A root window over a real local store for the storefront pages: the shop's repository in a
// temporary folder on a manual clock, and a root window that pages are pushed on.

#include "data/repo_fixture.h"
#include "data/storefront/live_api.h"
#include "data/storefront/storefront_api.h"
#include "support/server_process.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QNetworkAccessManager>
#include <QWidget>

#include <memory>

namespace storefronttest {

class StorefrontRootTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{[] { return new QWidget; }});
        root->resize(900, 1400);
        root->show();
        testsupport::spin();
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RepoTest::TearDown();
    }

    std::unique_ptr<ui::RootWindow> root;
};

// The stand-in server with a new shop owner, and the live-selling client signed in as them.
struct LiveServerClient
{
    LiveServerClient()
        : owner(server.createShopOwner())
        , storefront(server.baseUrl(), [token = owner.token] { return std::optional<QString>(token); }, nam)
        , live(storefront)
    {
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    QNetworkAccessManager nam;
    data::StorefrontApi storefront;
    data::LiveApi live;
};

} // namespace storefronttest
