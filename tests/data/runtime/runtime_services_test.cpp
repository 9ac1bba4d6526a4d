#include "core/print/relay/print_relay.h"
#include "data/runtime/server_settings.h"
#include "data/runtime/trusted_roots.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QSslConfiguration>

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
    EXPECT_EQ(first, QStringLiteral("Windows · ") + id.left(4).toUpper());
    EXPECT_EQ(testsupport::run(core::PrintRelay::deviceName(prefs, random)), first); // made once

    prefs.setString(QStringLiteral("print_relay_device_name"), QStringLiteral("  ເຄົາເຕີ 1 "));
    EXPECT_EQ(testsupport::run(core::PrintRelay::deviceName(prefs, random)), QStringLiteral("ເຄົາເຕີ 1"));
}

TEST(ServerSettings, DefaultAndMigrationTableComeFromSettings)
{
    const data::ServerSettings s = data::ServerSettings::load();
    EXPECT_FALSE(s.defaultServerUrl.isEmpty());
    ASSERT_FALSE(s.migrations.isEmpty());
    const QString former = s.migrations.firstKey();
    EXPECT_EQ(s.migrate(former), s.migrations.first());
    EXPECT_EQ(s.migrate(QStringLiteral("https://mine.example.la")), QStringLiteral("https://mine.example.la"));
    EXPECT_EQ(s.migrate(QString()), QString());
    EXPECT_FALSE(s.migrate(std::nullopt).has_value());
}

TEST(TrustedRoots, AddedOnce)
{
    const int before = QSslConfiguration::defaultConfiguration().caCertificates().size();
    EXPECT_EQ(data::installTrustedRoots(), 2);
    EXPECT_EQ(data::installTrustedRoots(), 0);
    EXPECT_GE(QSslConfiguration::defaultConfiguration().caCertificates().size(), before);
}

} // namespace
