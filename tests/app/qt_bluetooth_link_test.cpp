/*
 * Checks the Bluetooth link on a machine without an adapter: queries answer empty, while
 * connecting and writing end in base::Error.
 */
#include "app/qt_bluetooth_link.h"

#include "base/error.h"
#include "support/async_test.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

// The test machines have no Bluetooth adapter: the link must say so quietly, not hang or crash.
TEST(QtBluetoothLink, WithoutAnAdapterNothingIsPairedAndConnectingFails)
{
    app::QtBluetoothLink link(testsupport::programModules());
    EXPECT_TRUE(testsupport::run(link.pairedDevices()).isEmpty());
    EXPECT_FALSE(link.isConnected());
    EXPECT_TRUE(link.connectedAddress().isEmpty());
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE covers a call
    // that returns normally.
    try {
        testsupport::run(link.connectTo(QStringLiteral("00:11:22:33:44:55"), QStringLiteral("TQ-123456")));
        ADD_FAILURE() << "connected without an adapter";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີ Bluetooth"));
    }
    EXPECT_THROW(testsupport::run(link.write(QByteArray("x"))), base::Error);
    EXPECT_TRUE(link.connectedName().isEmpty());
}
