/*
 * Checks where print jobs are sent: a target names one printer, a route chooses a mode and may
 * hold a target, and the set of routes holds the kitchen, the stations and three switches. The
 * tests follow the data from JSON to objects and back, then through stored prefs. Tables pair each
 * stored form with its expected text, built by routeText(), so that damaged input and its fallback
 * read like any other case. Loading must leave the prefs untouched, and saving must produce what
 * loading reads back.
 */
#include "core/print/relay/print_routes.h"

#include "base/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using base::Json;
using core::PrintRoute;
using core::PrintRoutes;
using core::PrintTarget;

// A route as one line of text: "none", "same", "kitchen" or "target bt AA:BB Name".
std::string routeText(const PrintRoute &r)
{
    std::string s = PrintRoute::modeName(r.mode()).toStdString();
    if (r.target())
        s += " " + r.target()->kind().toStdString() + " " + r.target()->address().toStdString()
                + " " + r.target()->name().toStdString();
    return s;
}

TEST(PrintTarget, ReadsOnlyKnownKindsWithAnAddress)
{
    // Kinds must match exactly, lower case included, and an address that is blank after trimming
    // gives no target. Numbers are accepted and turned into text, so 1208 and "1208" read alike.
    struct Case
    {
        const char *name;
        Json json;
        const char *expected; // "" for none
    } cases[] = {
            {"bluetooth, address trimmed",
                    {{"kind", "bt"}, {"address", " AA:BB "}, {"name", "Bar"}}, "bt AA:BB Bar"},
            {"lan without a name", {{"kind", "lan"}, {"address", "192.168.1.9:9101"}},
                    "lan 192.168.1.9:9101 "},
            {"numbers as text", {{"kind", "usb"}, {"address", 1208}, {"name", 7}}, "usb 1208 7"},
            {"unknown kind", {{"kind", "wifi"}, {"address", "10.0.0.1"}}, ""},
            {"kind in capitals", {{"kind", "LAN"}, {"address", "10.0.0.1"}}, ""},
            {"blank address", {{"kind", "bt"}, {"address", "   "}}, ""},
            {"no address", {{"kind", "bt"}}, ""},
            {"not a map", Json::array({"bt", "AA"}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = PrintTarget::fromJson(c.json);
        // A refused target compares as an empty string, so the table needs no separate flag for
        // it.
        EXPECT_EQ(t ? t->kind().toStdString() + " " + t->address().toStdString() + " "
                                + t->name().toStdString()
                    : std::string(),
                c.expected);
    }
    const PrintTarget t(QStringLiteral("lan"), QStringLiteral("10.0.0.5"));
    // The dump is compared as text, so the order of the keys counts too, and a missing name is
    // written as an empty string.
    EXPECT_EQ(t.toJson().dump(), R"({"kind":"lan","address":"10.0.0.5","name":""})");
    EXPECT_EQ(PrintTarget::fromJson(t.toJson()), t);
}

TEST(PrintTarget, HostPortVendorProductLabelAndEquality)
{
    // The split is at the last colon, which lets fe80::1:9102 give host fe80::1 and port 9102. A
    // port that isn't a number falls back to 9100 but is still cut off the host. With nothing
    // before the colon, the whole text stays the host, so :9101 keeps port 9100.
    struct Lan
    {
        const char *address;
        const char *host;
        int port;
    } lans[] = {
            {"192.168.1.50", "192.168.1.50", 9100},
            {"192.168.1.50:9101", "192.168.1.50", 9101},
            {"printer.local:abc", "printer.local", 9100},
            {":9101", ":9101", 9100},
            {"fe80::1:9102", "fe80::1", 9102},
    };
    for (const Lan &c : lans) {
        SCOPED_TRACE(c.address);
        const auto h = PrintTarget(QStringLiteral("lan"), QString::fromUtf8(c.address)).lanHost();
        EXPECT_EQ(h.host, QString::fromUtf8(c.host));
        EXPECT_EQ(h.port, c.port);
    }
    // Only the first two parts are used, so the trailing 9 is dropped. Without a colon the product
    // id stays empty instead of repeating the vendor.
    const auto both = PrintTarget(QStringLiteral("usb"), QStringLiteral("0483:5743:9")).usbIds();
    EXPECT_EQ(both.vendorId, QStringLiteral("0483"));
    EXPECT_EQ(both.productId, QStringLiteral("5743"));
    const auto one = PrintTarget(QStringLiteral("usb"), QStringLiteral("0483")).usbIds();
    EXPECT_EQ(one.vendorId, QStringLiteral("0483"));
    EXPECT_EQ(one.productId, QString());

    // A target without a name is shown by its address, so the label never starts empty.
    EXPECT_EQ(PrintTarget(QStringLiteral("bt"), QStringLiteral("AA:BB")).label(),
            QStringLiteral("AA:BB · Bluetooth"));
    EXPECT_EQ(
            PrintTarget(QStringLiteral("usb"), QStringLiteral("1:2"), QStringLiteral("Xp")).label(),
            QStringLiteral("Xp · USB"));
    EXPECT_EQ(PrintTarget(QStringLiteral("lan"), QStringLiteral("10.0.0.5"), QStringLiteral("ຄົວ"))
                      .label(),
            QStringLiteral("ຄົວ · LAN/WiFi"));

    // Equality looks at kind and address and ignores the name, so renaming a printer doesn't make
    // it a different target. Routes compare their targets by the same rule.
    const PrintTarget a(QStringLiteral("lan"), QStringLiteral("10.0.0.5"), QStringLiteral("Bar"));
    const PrintTarget b(
            QStringLiteral("lan"), QStringLiteral("10.0.0.5"), QStringLiteral("Kitchen"));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == PrintTarget(QStringLiteral("usb"), QStringLiteral("10.0.0.5")));
    EXPECT_EQ(PrintRoute::to(a), PrintRoute::to(b));
    EXPECT_FALSE(PrintRoute::to(a) == PrintRoute::same());
}

TEST(PrintRoute, ReadsWithItsFallback)
{
    const Json bt = {{"kind", "bt"}, {"address", "AA"}, {"name", "K"}};
    const Json badKind = {{"kind", "serial"}, {"address", "COM1"}};
    // The fallback applies when the mode is unknown or a target route has no usable target. A mode
    // that reads correctly ignores it: "none" stays "none" even when the fallback is the kitchen.
    // A target stored beside the mode "same" is dropped.
    struct Case
    {
        const char *name;
        Json json;
        const char *withNone; // read with the "none" fallback
        const char *withKitchen; // read with the "kitchen" fallback
    } cases[] = {
            {"same", {{"mode", "same"}}, "same", "same"},
            {"same with a target", {{"mode", "same"}, {"target", bt}}, "same", "same"},
            {"none", {{"mode", "none"}}, "none", "none"},
            {"kitchen", {{"mode", "kitchen"}}, "kitchen", "kitchen"},
            {"target", {{"mode", "target"}, {"target", bt}}, "target bt AA K", "target bt AA K"},
            {"target without one", {{"mode", "target"}}, "none", "kitchen"},
            {"target of a bad kind", {{"mode", "target"}, {"target", badKind}}, "none", "kitchen"},
            {"upper-case mode", {{"mode", "SAME"}}, "none", "kitchen"},
            {"unknown mode", {{"mode", "printer"}}, "none", "kitchen"},
            {"no mode", Json::object(), "none", "kitchen"},
            {"not a map", "same", "none", "kitchen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a second argument the fallback is "none", which is what the first expected
        // column relies on.
        EXPECT_EQ(routeText(PrintRoute::fromJson(c.json)), c.withNone);
        EXPECT_EQ(routeText(PrintRoute::fromJson(c.json, PrintRoute::kitchen())), c.withKitchen);
    }
    // A route without a target writes its mode alone, with no empty target key.
    EXPECT_EQ(PrintRoute::same().toJson().dump(), R"({"mode":"same"})");
    EXPECT_EQ(PrintRoute::to(*PrintTarget::fromJson(bt)).toJson().dump(),
            R"({"mode":"target","target":{"kind":"bt","address":"AA","name":"K"}})");
}

// One stored state and what loading must make of it. The stations are joined into one text in
// their stored order, so a change of order fails as well as a change of route.
struct LoadCase
{
    const char *name;
    Json prefs; // stored keys
    const char *kitchen;
    const char *stations; // "id=route;..." in order
    bool onPay, onTable, onRemote;
};

TEST(PrintRoutes, LoadsCurrentAndOlderFormsWithoutWriting)
{
    // The same bad target serves twice with different results: as a station's route it falls back
    // to "kitchen", as the kitchen's own route to "none".
    const Json badTarget = {{"mode", "target"}, {"target", {{"kind", "x"}, {"address", "1"}}}};
    // The ids are deliberately not alphabetical, so the expected text also proves that the stored
    // order survives.
    const std::string stations = Json{{"bar", badTarget}, {"grill", {{"mode", "same"}}},
            {"cold", {{"mode", "none"}}}}.dump();
    // Without the current kitchen key, the older keys decide. An old address becomes a Bluetooth
    // target with a supplied name and leaves only onPay set, unless the old auto-print key is also
    // true, which sets all three. That key alone gives "same" with onPay off. Once the current key
    // exists, the old address is ignored and the stored switches count. Text that can't be parsed
    // gives the defaults instead of an error.
    const LoadCase cases[] = {
            {"nothing stored", Json::object(), "none", "", true, true, true},
            {"old kitchen printer", {{"kitchen_printer_address", "  11:22:33  "}},
                    "target bt 11:22:33 ເຄື່ອງຄົວ", "", true, false, false},
            {"old kitchen printer and auto print",
                    {{"kitchen_printer_address", "11:22:33"}, {"pos_auto_print_orders", true}},
                    "target bt 11:22:33 ເຄື່ອງຄົວ", "", true, true, true},
            {"old auto print alone", {{"pos_auto_print_orders", true}}, "same", "", false, true,
                    true},
            {"old switches are not read", {{"kitchen_on_pay", false}}, "none", "", true, true,
                    true},
            {"current form wins over the old keys",
                    {{"print_route_kitchen_v2", R"({"mode":"same"})"},
                            {"kitchen_printer_address", "11:22:33"},
                            {"print_route_stations_v2", stations}, {"kitchen_on_table", false}},
                    "same", "bar=kitchen;grill=same;cold=none", true, false, true},
            {"unreadable kitchen route", {{"print_route_kitchen_v2", "{not json"}}, "none", "",
                    true, true, true},
            {"kitchen target of a bad kind", {{"print_route_kitchen_v2", badTarget.dump()}}, "none",
                    "", true, true, true},
            {"stations not a map",
                    {{"print_route_kitchen_v2", R"({"mode":"kitchen"})"},
                            {"print_route_stations_v2", "[1,2]"}},
                    "kitchen", "", true, true, true},
            {"stations not json",
                    {{"print_route_kitchen_v2", R"({"mode":"none"})"},
                            {"print_route_stations_v2", "{"}},
                    "none", "", true, true, true},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        base::MemoryPrefs prefs;
        for (const auto &[k, v] : c.prefs.items())
            prefs.setValue(QString::fromStdString(k), v);
        // Keys and values are compared after loading, so converting an old form in memory can't
        // quietly rewrite what is stored.
        const QStringList before = prefs.keys();
        const PrintRoutes r = PrintRoutes::load(prefs);
        EXPECT_EQ(routeText(r.kitchen), c.kitchen);
        std::string st;
        for (const auto &[id, route] : r.stations)
            st += (st.empty() ? "" : ";") + id.toStdString() + "=" + routeText(route);
        EXPECT_EQ(st, c.stations);
        EXPECT_EQ(r.onPay, c.onPay);
        EXPECT_EQ(r.onTable, c.onTable);
        EXPECT_EQ(r.onRemote, c.onRemote);
        EXPECT_EQ(prefs.keys(), before);
        for (const QString &k : before)
            EXPECT_EQ(prefs.value(k), c.prefs[k.toStdString()]);
    }
}

TEST(PrintRoutes, SavesInOrderAndKeepsTheOldAddressOnlyForBluetooth)
{
    const PrintTarget bt(QStringLiteral("bt"), QStringLiteral("AA:BB"), QStringLiteral("K"));
    const PrintTarget lan(QStringLiteral("lan"), QStringLiteral("10.0.0.5"));
    const PrintTarget usb(QStringLiteral("usb"), QStringLiteral("1:2"));
    // The old address key has room for a Bluetooth address alone. Leaving it behind for any other
    // route would name a printer that is no longer chosen, so saving removes it.
    struct Case
    {
        const char *name;
        PrintRoute kitchen;
        const char *oldAddress; // nullptr: removed
    } cases[] = {
            {"bluetooth target", PrintRoute::to(bt), "AA:BB"},
            {"network target", PrintRoute::to(lan), nullptr},
            {"usb target", PrintRoute::to(usb), nullptr},
            {"same", PrintRoute::same(), nullptr},
            {"none", PrintRoute::none(), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        base::MemoryPrefs prefs;
        // An old value is stored first, so the cases that expect removal can tell a deleted key
        // from one that was never there.
        prefs.setString(QStringLiteral("kitchen_printer_address"), QStringLiteral("old"));
        PrintRoutes r;
        r.kitchen = c.kitchen;
        // Setting zeta a second time changes its route but keeps its first place, so the saved
        // text lists zeta before alpha.
        r.setStation(QStringLiteral("zeta"), PrintRoute::to(lan));
        r.setStation(QStringLiteral("alpha"), PrintRoute::none());
        r.setStation(QStringLiteral("zeta"), PrintRoute::same()); // replaced in its place
        r.onRemote = false;
        r.save(prefs);
        if (c.oldAddress)
            EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_printer_address")),
                    QString::fromUtf8(c.oldAddress));
        else
            EXPECT_FALSE(prefs.contains(QStringLiteral("kitchen_printer_address")));
        EXPECT_EQ(prefs.getString(QStringLiteral("print_route_stations_v2")),
                QStringLiteral(R"({"zeta":{"mode":"same"},"alpha":{"mode":"none"}})"));
        // A switch left alone is stored too, so both the changed false and the default true are
        // found after saving.
        EXPECT_EQ(prefs.value(QStringLiteral("kitchen_on_remote")), Json(false));
        EXPECT_EQ(prefs.value(QStringLiteral("kitchen_on_pay")), Json(true));

        const PrintRoutes back = PrintRoutes::load(prefs);
        // This comparison ignores the target's name, as target equality does.
        EXPECT_EQ(back.kitchen, c.kitchen);
        EXPECT_EQ(back.stations, r.stations);
        // A station stored as "none" stays silent, while a station that was never set follows the
        // kitchen. The two must not be confused, because "none" is a choice and a missing entry
        // isn't.
        EXPECT_EQ(back.stationRoute(QStringLiteral("alpha")), PrintRoute::none());
        EXPECT_EQ(back.stationRoute(QStringLiteral("gone")), PrintRoute::kitchen());
        EXPECT_FALSE(back.onRemote);
    }
}

} // namespace
