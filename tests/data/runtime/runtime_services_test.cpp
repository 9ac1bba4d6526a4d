/*
 * Checks the print relay's device name, the server address settings and the trusted root
 * certificates, each in a test of its own. The last one changes Qt's default SSL configuration,
 * which the whole process shares, so it compares the lists read before and after the install and
 * does not assume a fresh process.
 */
#include "core/print/relay/print_relay.h"
#include "data/runtime/server_settings.h"
#include "data/runtime/trusted_roots.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QSslConfiguration>

#include <algorithm>

namespace {

TEST(PrintRelay, DeviceNameFromPreferenceOrStableDeviceId)
{
    base::MemoryPrefs prefs;
    base::SeededRandom random(3);
    const QString first = testsupport::run(core::PrintRelay::deviceName(prefs, random));
    EXPECT_TRUE(first.startsWith(QStringLiteral("Windows · ")));
    const QString id = prefs.getString(QStringLiteral("print_relay_device_id"));
    ASSERT_EQ(id.size(), 10);
    for (QChar c : id)
        EXPECT_TRUE(QStringView(u"abcdefghijkmnpqrstuvwxyz23456789").contains(c));
    // The name shows only the first four characters in upper case: an id of "abcd234567" gives
    // "Windows · ABCD".
    EXPECT_EQ(first, QStringLiteral("Windows · ") + id.left(4).toUpper());
    EXPECT_EQ(testsupport::run(core::PrintRelay::deviceName(prefs, random)), first); // made once

    // A name the user set wins over the stored id; its outer blanks are trimmed and the inner one
    // stays.
    prefs.setString(QStringLiteral("print_relay_device_name"), QStringLiteral("  ເຄົາເຕີ 1 "));
    EXPECT_EQ(testsupport::run(core::PrintRelay::deviceName(prefs, random)), QStringLiteral("ເຄົາເຕີ 1"));
}

TEST(ServerSettings, DefaultAndMigrationTableComeFromSettings)
{
    const data::ServerSettings s = data::ServerSettings::load();
    EXPECT_FALSE(s.defaultServerUrl.isEmpty());
    ASSERT_FALSE(s.migrations.isEmpty());
    // The address is taken from the loaded table, so the test holds whatever entries the settings
    // carry.
    const QString former = s.migrations.firstKey();
    EXPECT_EQ(s.migrate(former), s.migrations.first());
    EXPECT_EQ(s.migrate(QStringLiteral("https://mine.example.la")), QStringLiteral("https://mine.example.la"));
    EXPECT_EQ(s.migrate(QString()), QString());
    EXPECT_FALSE(s.migrate(std::nullopt).has_value());
}

TEST(TrustedRoots, AddedOnceBesideTheSystemRoots)
{
    const data::TrustedRootCerts certs = data::readTrustedRoots();
    ASSERT_EQ(certs.bundled.size(), 2);
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    // A bundled root the system (or an earlier install) already trusts is not added again.
    int fresh = 0;
    // The count goes by file, not by certificate: a file with one known and one new certificate
    // adds 1.
    for (const auto &file : certs.bundled) {
        if (std::any_of(file.begin(), file.end(), [&](const QSslCertificate &c) {
                return !certs.system.contains(c) && !before.contains(c);
            }))
            ++fresh;
    }
    EXPECT_EQ(data::installTrustedRoots(), fresh);

    const QList<QSslCertificate> after = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const auto &file : certs.bundled)
        for (const QSslCertificate &c : file)
            EXPECT_TRUE(after.contains(c)) << c.subjectDisplayName().toStdString();
    // The system's roots stay trusted: giving the default configuration a list of its own
    // ends Qt's loading of them on demand.
    int systemMissing = 0;
    for (const QSslCertificate &c : certs.system)
        systemMissing += after.contains(c) ? 0 : 1;
    EXPECT_EQ(systemMissing, 0) << "of " << certs.system.size();
    for (const QSslCertificate &c : before)
        EXPECT_TRUE(after.contains(c));

    // A second install finds every bundled root in place, so it reports 0 and leaves the list
    // equal, order included.
    EXPECT_EQ(data::installTrustedRoots(), 0);
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), after);
}

} // namespace
