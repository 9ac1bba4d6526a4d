// The staff PIN verifiers on a till: an Admin's pull keeps them in the device's credential
// store and none in the stored configuration, the PIN still checks offline, a write of that
// configuration keeps the server's verifiers, and a PIN in the old one-salt form is rewritten
// from the document as it is at that moment.

#include "base/clock.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/staff/staff_pin.h"
#include "data/staff/staff_pin_book.h"
#include "data/store/pos_repository.h"
#include "data/sync/pocketbase_target.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/system_services.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Follows a PIN verifier between the three places it can be: the server's configuration record,
// the till's stored configuration and the device's credential store. With the wrapped sync links,
// a pull leaves a mark in the configuration and puts the verifier in the credential store;
// pinCheckConfig() then yields a configuration that a PIN can be checked against. The first test
// takes this round trip through a real server. The second needs no server and rewrites old-form
// verifiers, including one whose entry changed in between. Both hand the book the fixture's
// `secrets`, so the tests can look into the store directly.
class StaffPinBookTest : public testsupport::TempDirTest
{
protected:
    // Without links the repository opens with an empty SyncLinks, which is enough for the test
    // that stays on the device. The clock and random source are passed as pointers, so they must
    // outlive the repository.
    std::unique_ptr<data::PosRepository> openRepo(data::SyncLinks links = {})
    {
        return testsupport::run(data::PosRepository::open({&clock, &random, nullptr, std::move(links)},
                                                          path(QStringLiteral("till.db"))));
    }
    // A verifier in the current form, cheap to check.
    QString verifier(const QString &shop, const QString &uid, const QString &pin)
    {
        return core::pinHash(keys, shop, uid, pin, random, 1000);
    }
    static Json entry(const char *name, const char *role, const QString &pin)
    {
        return Json{{"name", name}, {"role", role}, {"pin", pin.toStdString()}};
    }

    base::ManualClock clock;
    base::SeededRandom random{7};
    base::MemorySecretStore secrets;
    core::PinKeys keys{testsupport::programModules()};
};

TEST_F(StaffPinBookTest, AnAdminTillStoresNoVerifierYetChecksThePinOfflineAndWritesNoneAway)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    const QString shopId = owner.shopId;
    const std::string shop = shopId.toStdString();
    const QString ownerVerifier = verifier(shopId, owner.uid, QStringLiteral("4321"));
    const Json config{{"pinSwitch", true}, {"staffPins", {{owner.uid.toStdString(), entry("Owner", "Admin", ownerVerifier)}}}};
    // The payload is the configuration dumped to a string inside the record, which is why reading
    // it back further down takes a second parse. The record's id is kept for that read.
    const std::string configId = server.createRecord("docs",
                                                     Json{{"doc_uid", shop + "/config/main"}, {"shop", shop},
                                                          {"col", "config"}, {"doc_id", "main"}, {"payload", config.dump()}},
                                                     owner.token)["id"];

    // The links get the same secret store that the book uses later; with another store the book
    // would find only the mark and no verifier behind it.
    auto repo = openRepo(data::keepingPinVerifiersIn(data::serverSyncLinks(clock), &secrets));
    data::PosRepository &till = repo->forShop(shopId);
    till.configureSync(server.baseUrl(), owner.token);
    testsupport::run(till.pullNow());

    const Json stored = till.documents().shopConfig();
    // Only the `pin` field is swapped for the mark; the name beside it comes through the pull as
    // it was.
    EXPECT_EQ(stored["staffPins"][owner.uid.toStdString()]["pin"], core::kPinHeldMark);
    EXPECT_EQ(stored["staffPins"][owner.uid.toStdString()]["name"], "Owner");
    // Searches the dumped configuration as a whole, so a verifier left under another key would be
    // found as well.
    EXPECT_FALSE(QString::fromStdString(stored.dump()).contains(u"pbkdf2"));
    const auto held = secrets.peek(data::PocketBaseTarget::pinVerifiersKey(shopId));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->contains(ownerVerifier));

    data::StaffPinBook book(till, shopId, keys, &secrets);
    // checkPin gets only this configuration and the keys, so the check itself needs no server.
    const Json forCheck = testsupport::run(book.pinCheckConfig());
    EXPECT_TRUE(core::checkPin(keys, forCheck, shopId, owner.uid, QStringLiteral("4321")));
    // One digit off must fail, which proves that the mark or a missing verifier isn't taken as a
    // match.
    EXPECT_FALSE(core::checkPin(keys, forCheck, shopId, owner.uid, QStringLiteral("4322")));

    // A PIN set on this till writes the whole `staffPins` back, the owner's entry as the mark:
    // the server keeps the owner's verifier beside the new one.
    book.setPin(QStringLiteral("u-cashier"), QStringLiteral("Noy"), QStringLiteral("Cashier"), QStringLiteral("1111"));
    testsupport::run(till.syncNow());
    // Parsed twice: the response is JSON, and its `payload` field is a string holding JSON again.
    const Json onServer = Json::parse(
            server.get(QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(configId), owner.token)
                    .json()
                    .value()["payload"]
                    .get<std::string>());
    EXPECT_EQ(onServer["staffPins"][owner.uid.toStdString()]["pin"], ownerVerifier.toStdString());
    EXPECT_TRUE(core::isCurrentPinHash(QString::fromStdString(onServer["staffPins"]["u-cashier"].value("pin", ""))));
}

TEST_F(StaffPinBookTest, AOneSaltPinIsRewrittenOnlyWhileTheEntryStillHoldsIt)
{
    const QString shopId = QStringLiteral("s1");
    auto repo = openRepo();
    data::PosRepository &till = repo->forShop(shopId);
    data::StaffPinBook book(till, shopId, keys, &secrets);
    const QString uid = QStringLiteral("u1");
    // The old form takes no random source, so the same shop, account and PIN give the same text
    // and the test can compute it itself.
    const QString legacy = core::legacyPinHash(shopId, uid, QStringLiteral("2468"));

    struct Case
    {
        const char *what;
        bool inStore; // the verifier sits in the credential store, the document holds the mark
        bool changedMeanwhile; // another PIN was set after the pad read the configuration
    };
    for (const Case &c : {Case{"in the document", false, false}, Case{"in the credential store", true, false},
                          Case{"changed meanwhile", true, true}}) {
        SCOPED_TRACE(c.what);
        const QString key = data::PocketBaseTarget::pinVerifiersKey(shopId);
        // Written on each pass, so an upgraded verifier from the pass before can't linger in the
        // store. What differs between the cases is the document, which holds either the old
        // verifier itself or the mark.
        testsupport::run(secrets.write(key, QString::fromStdString(Json{{"u1", legacy.toStdString()}}.dump())));
        till.documents().saveShopConfig(
                Json{{"staffPins", {{"u1", entry("Noy", "Cashier", c.inStore ? QString::fromLatin1(core::kPinHeldMark) : legacy)}}}});

        core::PinSettings settings;
        settings.random = &random;
        // One call both checks the PIN and, because the verifier is in the old form, returns the
        // pins with a new verifier made with `settings.random`. Nothing is stored yet; that is
        // left to upgradePin.
        const core::PinCheck check = core::verifyPin(keys,
                testsupport::run(book.pinCheckConfig()), shopId, uid, QStringLiteral("2468"), settings);
        ASSERT_TRUE(check.ok);
        ASSERT_TRUE(check.upgradedPins);
        const QString upgraded = QString::fromStdString((*check.upgradedPins)["u1"]["pin"].get<std::string>());
        ASSERT_TRUE(core::isCurrentPinHash(upgraded));
        // Stands for another PIN, 1357, being set between the check and the upgrade. The document
        // now holds that verifier directly, while the credential store still has the old one for
        // 2468.
        if (c.changedMeanwhile)
            till.documents().saveShopConfig(
                    Json{{"staffPins", {{"u1", entry("Noy", "Cashier", verifier(shopId, uid, QStringLiteral("1357")))}}}});
        const QString before = QString::fromStdString(till.documents().shopConfig()["staffPins"]["u1"]["pin"].get<std::string>());

        // `legacy` is passed along as the value the entry is expected to hold still. In the third
        // case the entry holds the verifier for 1357, so the call returns false and writes nothing
        // over it; otherwise the old PIN would come back.
        EXPECT_EQ(testsupport::run(book.upgradePin(uid, legacy, upgraded)), !c.changedMeanwhile);
        // Read through the book and not from the document, since in the second case the document
        // has only the mark.
        const Json after = testsupport::run(book.pinCheckConfig());
        if (c.changedMeanwhile) {
            EXPECT_EQ(QString::fromStdString(after["staffPins"]["u1"]["pin"].get<std::string>()), before);
            EXPECT_TRUE(core::checkPin(keys, after, shopId, uid, QStringLiteral("1357")));
        } else {
            EXPECT_EQ(QString::fromStdString(after["staffPins"]["u1"]["pin"].get<std::string>()), upgraded);
            EXPECT_TRUE(core::checkPin(keys, after, shopId, uid, QStringLiteral("2468")));
            // When the document held the mark, the new verifier has to land in the credential
            // store, under the same key.
            if (c.inStore)
                EXPECT_TRUE(secrets.peek(key)->contains(upgraded));
        }
    }
}

} // namespace
