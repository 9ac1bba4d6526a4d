/*
 * Checks how the main printer is read from and written to stored preferences, and how a typed
 * network address is turned into a target. The first two tests work on the same string keys from
 * both sides: one fills them by hand and reads the target back, the other stores a target and
 * inspects the keys. The last needs no store, since each text gives a target, an error or neither.
 */
#include "core/print/transport/main_target.h"

#include <gtest/gtest.h>

using core::PrintTarget;

namespace {

TEST(MainTarget, ReadsTheNetworkPrinterFirstThenTheBluetoothOne)
{
    base::MemoryPrefs prefs;
    EXPECT_FALSE(core::mainTargetFrom(prefs));

    prefs.setString(QStringLiteral("printer_address"), QStringLiteral("AA:BB"));
    // The name key is absent here, which gives the label "Bluetooth"; a stored but empty name
    // gives the address instead.
    std::optional<PrintTarget> bt = core::mainTargetFrom(prefs);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->label(), QStringLiteral("Bluetooth · Bluetooth")) << "no stored name";
    prefs.setString(QStringLiteral("printer_name"), QString());
    EXPECT_EQ(core::mainTargetFrom(prefs)->label(), QStringLiteral("AA:BB · Bluetooth")) << "an empty stored name";

    // The Bluetooth keys stay set, so a LAN answer shows that the network address takes
    // precedence. The spaces are trimmed, and 9100 is used until a port is stored.
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("  192.168.1.50 "));
    std::optional<PrintTarget> lan = core::mainTargetFrom(prefs);
    ASSERT_TRUE(lan);
    EXPECT_EQ(lan->kind(), QStringLiteral("lan"));
    EXPECT_EQ(lan->address(), QStringLiteral("192.168.1.50:9100"));
    EXPECT_EQ(lan->label(), QStringLiteral("192.168.1.50 · LAN/WiFi"));
    prefs.setInt(QStringLiteral("net_printer_port"), 9101);
    EXPECT_EQ(core::mainTargetFrom(prefs)->address(), QStringLiteral("192.168.1.50:9101"));
}

TEST(MainTarget, StoringAPrinterClearsOnlyWhatItReplaces)
{
    base::MemoryPrefs prefs;
    // Run before each store, because every store removes or overwrites some of these keys.
    const auto seed = [&] {
        prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("10.0.0.9"));
        prefs.setString(QStringLiteral("printer_address"), QStringLiteral("OLD"));
        prefs.setString(QStringLiteral("usb_printer_name"), QStringLiteral("USB"));
        prefs.setString(QStringLiteral("usb_printer_vid"), QStringLiteral("1"));
        prefs.setString(QStringLiteral("usb_printer_pid"), QStringLiteral("2"));
    };

    seed();
    // The network address has to go, since it is read first and would otherwise hide the new
    // Bluetooth printer.
    core::setMainTarget(prefs, PrintTarget(QStringLiteral("bt"), QStringLiteral("11:22"), QStringLiteral("P58")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("net_printer_ip")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("usb_printer_name")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("usb_printer_vid")));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("11:22"));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_name")), QStringLiteral("P58"));

    seed();
    // The address is split into host and integer port. The old Bluetooth address can stay because
    // the network one is read before it.
    core::setMainTarget(prefs, PrintTarget(QStringLiteral("lan"), QStringLiteral("192.168.1.7:9101"), QStringLiteral("x")));
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("192.168.1.7"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9101);
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("OLD")) << "kept";
    EXPECT_FALSE(prefs.contains(QStringLiteral("usb_printer_pid")));

    seed();
    // The two halves are kept as text, so the leading zero of 0416 survives.
    core::setMainTarget(prefs, PrintTarget(QStringLiteral("usb"), QStringLiteral("0416:5011"), QStringLiteral("POS")));
    EXPECT_EQ(prefs.getString(QStringLiteral("usb_printer_vid")), QStringLiteral("0416"));
    EXPECT_EQ(prefs.getString(QStringLiteral("usb_printer_pid")), QStringLiteral("5011"));
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("10.0.0.9")) << "nothing else changes";
}

TEST(MainTarget, TypedNetworkAddresses)
{
    struct Case
    {
        const char *typed;
        const char *address; // "" when nothing or refused
        const char *name;
        bool refused;
    };
    // Blank text is neither a target nor an error. A colon with no port after it is refused
    // instead of falling back to 9100, and 65535 is the highest port accepted.
    const Case cases[] = {
        {"192.168.1.50", "192.168.1.50:9100", "192.168.1.50", false},
        {" 10.0.0.7:9101 ", "10.0.0.7:9101", "10.0.0.7", false},
        {"   ", "", "", false},
        {"10.0.0.7:70000", "", "", true},
        {"10.0.0.7:0", "", "", true},
        {"10.0.0.7:abc", "", "", true},
        {"10.0.0.7:", "", "", true},
        {":9100", "", "", true},
        {"10.0.0.7:65535", "10.0.0.7:65535", "10.0.0.7", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const core::TypedAddress typed = core::typedNetworkAddress(QString::fromUtf8(c.typed));
        EXPECT_EQ(!typed.error.isEmpty(), c.refused);
        // Blank and refused rows both end here; the check above has already told them apart.
        if (*c.address == 0) {
            EXPECT_FALSE(typed.target);
            continue;
        }
        ASSERT_TRUE(typed.target);
        EXPECT_EQ(typed.target->kind(), QStringLiteral("lan"));
        EXPECT_EQ(typed.target->address(), QString::fromUtf8(c.address));
        EXPECT_EQ(typed.target->name(), QString::fromUtf8(c.name));
    }
}

} // namespace
