// The update check of the counter against the real stand-in server on loopback, its manifest
// written into the server's data folder.

#include "base/async.h"
#include "core/print/transport/system_printing.h"
#include "ui/sidemenu/counter_menu.h"
#include "ui/sidemenu/update_check.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include "support/server_process.h"
#include "ui/pos/counter_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Keeps each address it is handed and reports success, so a click on the download can be checked
// without a browser being started.
class RecordingUrls : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

class UpdateCheckServer : public countertest::CounterScreenTest
{
protected:
    // One server process serves the whole suite, so its data folder and its faults outlive a
    // single test; SetUp and TearDown put both back.
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        // A manifest published by an earlier test would still be in the shared folder, and
        // MissingManifestOffersToAskAgain needs it gone.
        QFile::remove(manifestPath());
        open("Cashier");
        check().setServerUrlSource([] { return server->baseUrl(); });
        screen()->menu()->setUrlOpener(urls);
    }
    void TearDown() override
    {
        server->clearFaults();
        CounterScreenTest::TearDown();
    }
    static QString manifestPath()
    {
        QDir(server->dataDir()).mkpath(u"app"_s);
        return QDir(server->dataDir()).filePath(u"app/version.json"_s);
    }
    static void publish(const QByteArray &manifest)
    {
        // The file is closed when f goes out of scope, so the manifest is fully written once
        // publish returns. A failed ASSERT here ends publish but not the test that called it.
        QFile f(manifestPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(manifest);
    }
    ui::UpdateCheck &check() const { return screen()->menu()->updates(); }
    void runCheck(bool manual)
    {
        testsupport::run(check().check(manual));
        settle();
    }
    QString bar() const
    {
        ui::MessageBarHost *host = root->messageBars();
        return host && host->isShowing() ? host->currentText() : QString();
    }
    bool nothingShown() const { return !openDialog("actionDialog") && !openDialog("updateDialog") && bar().isEmpty(); }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    RecordingUrls urls;
};

// 0.4.15 must not count as newer than the running program, and 0.4.16 in the next test must. A
// change of the program's version can therefore fail either test.
TEST_F(UpdateCheckServer, SameVersionIsReportedOnlyByHand)
{
    publish(R"({"latest":"0.4.15","windowsUrl":"https://dl.vexlo.example/pos.exe"})");
    runCheck(false);
    EXPECT_TRUE(nothingShown());
    runCheck(true);
    EXPECT_EQ(bar(), u"✓ ໃຊ້ເວີຊັນລ່າສຸດແລ້ວ (v0.4.15)"_s);
}

TEST_F(UpdateCheckServer, NewerVersionOffersTheDownloadInTheBrowser)
{
    publish(R"({"latest":"0.4.16","windowsUrl":"https://dl.vexlo.example/pos.exe","note":"ແກ້ບັນຫາ"})");
    runCheck(false);
    ASSERT_TRUE(openDialog("updateDialog")) << "an automatic check shows a newer version";
    EXPECT_EQ(find<QLabel>("updateTitle")->text(), u"ມີເວີຊັນໃໝ່ v0.4.16 🎉"_s);
    EXPECT_EQ(find<QLabel>("updateNote")->text(), u"ແກ້ບັນຫາ"_s);
    // The check has already ended with the dialog open; it does not wait for an answer, or this
    // click would not be reached.
    click("updateDownload");
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(u"https://dl.vexlo.example/pos.exe"_s));
    EXPECT_TRUE(openDialog("updateDialog")) << "the dialog stays open";
    click("updateLater");
    settle();
    EXPECT_FALSE(openDialog("updateDialog"));
}

TEST_F(UpdateCheckServer, UnusableManifestsShowNothingEvenByHand)
{
    // In turn: no download address, an address that is a local file, and text that is no JSON. 0.9
    // is above the 0.4.16 offered earlier, so the version is not what keeps the dialog away.
    const char *manifests[] = {R"({"latest":"0.9"})", R"({"latest":"0.9","windowsUrl":"file:///x"})",
            "not json"};
    for (const char *m : manifests) {
        SCOPED_TRACE(m);
        publish(m);
        runCheck(true);
        EXPECT_TRUE(nothingShown());
    }
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(UpdateCheckServer, NoServerAddressMakesNoRequest)
{
    // Any request would be refused and show the connection dialog on a manual check.
    server->addFault({"GET", u"/app/version.json"_s, 500});
    check().setServerUrlSource([] { return QString(); });
    // Checked by hand, because an automatic check is silent on failure too and would prove
    // nothing.
    runCheck(true);
    EXPECT_TRUE(nothingShown());
}

TEST_F(UpdateCheckServer, MissingManifestOffersToAskAgain)
{
    runCheck(false);
    EXPECT_TRUE(nothingShown()) << "an automatic check stays silent";

    // Spawned instead of run to its end, since the offer to ask again is answered by a click
    // further down in this same test.
    base::spawn(check().check(true), u"test: manual check"_s);
    ASSERT_TRUE(testsupport::spinUntil([&] { return openDialog("actionDialog") != nullptr; }, 10000));
    // Zero-width spaces are taken out of the copied text, so the comparison sees just the visible
    // letters.
    EXPECT_EQ(find<QLabel>("actionTitle")->text().remove(QChar(0x200B)), u"ເຊື່ອມຕໍ່ບໍ່ໄດ້"_s);
    // Published after the first request has failed, so the update dialog can come from the
    // repeated request alone.
    publish(R"({"latest":"0.5","windowsUrl":"https://dl.vexlo.example/pos.exe"})");
    click("action-primary");
    EXPECT_TRUE(testsupport::spinUntil([&] { return openDialog("updateDialog") != nullptr; }, 10000))
            << "the action asks again";
}

} // namespace
