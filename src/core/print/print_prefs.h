#pragma once

// The printers' device preferences, each declared once (the paper size is
// core::devicePrefs::printerSize). The main receipt printer: on the network
// ("net_printer_ip", trimmed, empty for none; "net_printer_port", 9100), over Bluetooth
// ("printer_address", none when never paired; "printer_name", "Bluetooth"), on USB
// ("usb_printer_name", "usb_printer_vid", "usb_printer_pid", empty) or the system printer
// by name ("win_printer_name", empty), and its darkness ("print_density", 0). The kitchen:
// the routes ("print_route_kitchen_v2" and "print_route_stations_v2", JSON; "kitchen_on_pay",
// "kitchen_on_table", "kitchen_on_remote", on), its Bluetooth printer as older versions read
// it ("kitchen_printer_address", kept in step with the routes) and their automatic kitchen
// printing ("pos_auto_print_orders", read once into the routes). Documents: ask or print directly
// ("doc_print_mode", "ask"), on which printer ("doc_printer_name") and a held bill's A5
// paper ("hold_a5_paper", "a4x2"). The print relay: sending ("print_relay_send") or
// printing for others ("print_relay_station"), off; the device's name and id. Any thread.

#include "base/pref_key.h"

#include <QString>

#include <optional>

namespace core {

namespace printPrefs {
extern const base::PrefKey<QString> netIp;
extern const base::PrefKey<qint64> netPort;
extern const base::PrefKey<std::optional<QString>> btAddress;
extern const base::PrefKey<QString> btName;
extern const base::PrefKey<QString> usbName;
extern const base::PrefKey<QString> usbVid;
extern const base::PrefKey<QString> usbPid;
extern const base::PrefKey<QString> systemPrinter;
extern const base::PrefKey<qint64> density;

extern const base::PrefKey<QString> kitchenRoute;
extern const base::PrefKey<QString> stationRoutes; // "{}" when missing
extern const base::PrefKey<bool> kitchenOnPay;
extern const base::PrefKey<bool> kitchenOnTable;
extern const base::PrefKey<bool> kitchenOnRemote;
extern const base::PrefKey<std::optional<QString>> kitchenBtAddress;
extern const base::PrefKey<bool> oldAutoPrintOrders;

extern const base::PrefKey<QString> docPrintMode;
extern const base::PrefKey<QString> docPrinter;
extern const base::PrefKey<QString> holdA5Paper;

extern const base::PrefKey<bool> relaySend;
extern const base::PrefKey<bool> relayStation;
extern const base::PrefKey<QString> relayDeviceName;
extern const base::PrefKey<QString> relayDeviceId;

// Per Bluetooth printer, by its address: the protocol it speaks ("bt_proto_<address>",
// "puqu" or "escpos"; none: guessed from its name) and a PUQU printer's settings: where the
// picture sits ("puqu_align_<address>", none: by its name; "puqu_offset_mm_<address>", 0),
// its paper ("puqu_paper_<address>", 1 roll or 2 gap stickers; none when never set) and its
// darkness ("puqu_darkness_<address>", 1 to 11, 11).
extern const base::PrefFamily<std::optional<QString>> btProto;
extern const base::PrefFamily<std::optional<QString>> puquAlign;
extern const base::PrefFamily<double> puquOffsetMm;
extern const base::PrefFamily<std::optional<qint64>> puquPaper;
extern const base::PrefFamily<qint64> puquDarkness;
} // namespace printPrefs

} // namespace core
