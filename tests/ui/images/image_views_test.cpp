/*
 * Follows a picture from its reference to the widget that shows it. ImageLoader turns the
 * reference into a description, makeCustomImageView builds a pane from that, and the pane's state
 * tells whether a picture, a placeholder or an error is on view. Inline pictures and local files
 * are settled at once, while addresses load through NetImageCache and need the event loop to run.
 * The network cases use a stub server for plain answers and a real server process for access by
 * shop.
 */
#include "data/images/cached_net_image_model.h"
#include "data/images/image_codec.h"
#include "data/images/image_loader.h"
#include "data/images/net_image_cache.h"
#include "support/server_process.h"
#include "support/stub_server.h"
#include "ui/images/cached_net_image.h"
#include "ui/images/custom_image_view.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "ui_image_test_util.h"

namespace {

// Builds the error view that the tests pass in. The label belongs to the parent it is given, and
// its object name is what the tests look for inside a pane.
QWidget *errorLabel(QWidget *parent, const QString &message)
{
    auto *label = new QLabel(message, parent);
    label->setObjectName(QStringLiteral("imageError"));
    return label;
}

TEST(CustomImageView, ShowsInlinePicturesAndMarksBrokenOnes)
{
    QWidget host;
    // Without a cache the loader still handles inline pictures and paths, neither of which needs
    // the network.
    data::ImageLoader loader(nullptr);
    const QString good = data::pngDataUrl(uitest::png(uitest::solid(900, 300)));
    auto *pane = qobject_cast<ui::ImagePane *>(ui::makeCustomImageView(
            loader.buildCustomImage(good, 120.0, 80.0), nullptr, errorLabel, &host));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->state(), ui::ImagePane::State::Picture);
    EXPECT_EQ(pane->image().width(), 500); // decoded no wider than lists need
    // The pane takes the requested 120x80, whatever the size of the decoded picture.
    EXPECT_EQ(pane->size(), QSize(120, 80));

    auto *broken = qobject_cast<ui::ImagePane *>(ui::makeCustomImageView(
            loader.buildCustomImage(QStringLiteral("data:image/png;base64,!!")), nullptr,
            errorLabel, &host));
    ASSERT_TRUE(broken);
    // Inline data that can't be decoded ends as Broken, a state apart from the Error given below
    // for a reference that is refused.
    EXPECT_EQ(broken->state(), ui::ImagePane::State::Broken);
    // No size was asked for, so the pane keeps a minimum of 50x50.
    EXPECT_EQ(broken->minimumSize(), QSize(50, 50));

    // A path in a synced document shows the error view, never the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    uitest::solid(10, 10).save(file);
    auto *synced = qobject_cast<ui::ImagePane *>(
            ui::makeCustomImageView(loader.buildCustomImage(file), nullptr, errorLabel, &host));
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->state(), ui::ImagePane::State::Error);
    ASSERT_TRUE(synced->findChild<QLabel *>(QStringLiteral("imageError")));
    EXPECT_EQ(synced->findChild<QLabel *>(QStringLiteral("imageError"))->text(),
            QStringLiteral("ໂຫຼດຮູບບໍ່ໄດ້"));

    // The very file refused above is shown here, because the caller names it as a local file. The
    // way in decides, not the path itself.
    ui::ImagePane *local = ui::localFileImage(file, errorLabel, 40.0, 40.0, &host);
    EXPECT_EQ(local->state(), ui::ImagePane::State::Picture);
    EXPECT_EQ(
            ui::localFileImage(dir.filePath(QStringLiteral("none.png")), errorLabel, {}, {}, &host)
                    ->state(),
            ui::ImagePane::State::Error);
}

TEST(CachedNetImage, ShowsThePlaceholderThenThePictureOrTheErrorView)
{
    testsupport::StubServer stub;
    const QByteArray picture = uitest::png(uitest::solid(40, 20));
    stub.get("/api/files/ok.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(picture.toStdString(), "image/png");
    });
    stub.get("/api/files/gone.png",
            [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
    stub.start();
    QTemporaryDir dir;
    data::NetImageCache cache(dir.path());
    data::ImageLoader loader(&cache);
    QWidget host;
    const QString ok = QString::fromStdString(stub.baseUrl() + "/api/files/ok.png");

    auto *view = qobject_cast<ui::CachedNetImage *>(ui::makeCustomImageView(
            loader.buildCustomImage(ok, 60.0, 60.0), &cache, errorLabel, &host));
    ASSERT_TRUE(view);
    // Checked before the event loop has had a chance to deliver the download, so the placeholder
    // must still be there.
    EXPECT_EQ(view->state(), ui::ImagePane::State::Placeholder);
    ASSERT_TRUE(
            testsupport::spinUntil([&] { return view->state() == ui::ImagePane::State::Picture; }));
    // This is the size of the decoded picture, not the 60x60 asked for the view.
    EXPECT_EQ(view->image().size(), QSize(40, 20));

    // The same view is given a new address, so it has to leave the picture it already shows and
    // end in the error view.
    view->setUrl(QString::fromStdString(stub.baseUrl() + "/api/files/gone.png"));
    ASSERT_TRUE(
            testsupport::spinUntil([&] { return view->state() == ui::ImagePane::State::Error; }));
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("imageError")));

    // Without an error builder a failed picture stays the faint placeholder.
    ui::CachedNetImage plain(
            &cache, QString::fromStdString(stub.baseUrl() + "/api/files/gone.png"));
    // This waits on the model because the view's state stays Placeholder both before and after the
    // failure and can't tell when the load is over.
    ASSERT_TRUE(testsupport::spinUntil([&] { return plain.model()->failed(); }));
    EXPECT_EQ(plain.state(), ui::ImagePane::State::Placeholder);
}

// A product picture kept with its record in the shop server's files: the view shows it for a
// session of the shop, and the error view for a file of another shop, which the server hides.
TEST(CachedNetImage, ShowsAPictureFromTheShopServersFiles)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    const testsupport::ServerAccount other = server.createShopOwner();
    // The address of `name` kept with a new document of `account`'s shop.
    const auto placeFile = [&](const testsupport::ServerAccount &account, const QString &name,
                                   const QByteArray &bytes) {
        // The record comes first because the server assigns its id, and that id names both the
        // folder and part of the address. The shop's id at the start of doc_uid ties the record to
        // the account's shop.
        const base::Json record = server.createRecord(QStringLiteral("docs"),
                {{"doc_uid", account.shopId.toStdString() + "/products/p1"}, {"payload", "{}"}},
                account.token);
        const QString id = QString::fromStdString(record["id"].get<std::string>());
        const QString dir = QDir(server.dataDir()).filePath(QStringLiteral("files/docs/") + id);
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes flushed, when it goes out of scope on return, so the
        // picture is complete on disk before any view asks for it.
        return server.baseUrl() + QStringLiteral("/api/files/docs/") + id + QLatin1Char('/') + name;
    };
    const QString mine = placeFile(owner, QStringLiteral("front.png"), uitest::png(uitest::solid(64, 48)));
    const QString theirs = placeFile(other, QStringLiteral("front.png"), uitest::png(uitest::solid(8, 8)));

    QTemporaryDir dir;
    data::NetImageCache cache(dir.path());
    // The cache is given functions for the server's address and the session's token. They refer to
    // locals declared before the cache, which therefore outlive it.
    cache.setAccess([&] { return server.baseUrl(); },
            [&]() -> std::optional<QString> { return owner.token; });
    data::ImageLoader loader(&cache);
    QWidget host;
    auto *view = qobject_cast<ui::CachedNetImage *>(ui::makeCustomImageView(
            loader.buildCustomImage(mine, 60.0, 60.0), &cache, errorLabel, &host));
    ASSERT_TRUE(view);
    ASSERT_TRUE(testsupport::spinUntil([&] {
        // Waiting for any state but the placeholder lets a failed load end the wait at once, and
        // the check after it then tells which state was reached.
        return view->state() != ui::ImagePane::State::Placeholder;
    }));
    ASSERT_EQ(view->state(), ui::ImagePane::State::Picture);
    EXPECT_EQ(view->image().size(), QSize(64, 48));

    // This file exists on disk just like the first and has the same name, so the error comes from
    // whose shop it belongs to and not from a missing picture.
    view->setUrl(theirs);
    ASSERT_TRUE(
            testsupport::spinUntil([&] { return view->state() == ui::ImagePane::State::Error; }));
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("imageError")));
}

} // namespace
