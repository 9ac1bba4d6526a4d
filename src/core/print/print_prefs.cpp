/*
 * Defines the printing preferences as constants that pair a stored name, or a name prefix for the
 * per-printer families, with a function that reads the stored JSON and one that writes it back.
 * Defaults sit in the readers, so a caller gets a usable value or an explicit none without
 * handling missing entries itself. The header must stay included: its extern declarations give
 * these const objects external linkage, and without them they would be private to this file and
 * its users would not link.
 */
#include "core/print/print_prefs.h"

#include "core/print/transport/net_print_io.h"

namespace core {

namespace printPrefs {

namespace {

// A reader with its default built in, used when prefText finds no text. The default is a template
// argument, which cannot be a string literal, hence the named arrays below.
template <const char *Default>
QString printTextOr(const std::optional<base::Json> &stored)
{
    return base::prefText(stored).value_or(QString::fromUtf8(Default));
}

constexpr char kBluetooth[] = "Bluetooth";
constexpr char kEmptyObject[] = "{}";
constexpr char kAsk[] = "ask";
constexpr char kA4x2[] = "a4x2";

} // namespace

const base::PrefKey<QString> netIp{QLatin1String("net_printer_ip"),
        [](const std::optional<base::Json> &stored) { return base::storedText(stored).value_or(QString()); },
        base::textJson};
const base::PrefKey<qint64> netPort{QLatin1String("net_printer_port"), base::intOr<kRawPrintPort>, base::intJson};
// Optional, so that "never paired" stays distinct from any address text; the other Bluetooth
// address does the same.
const base::PrefKey<std::optional<QString>> btAddress{QLatin1String("printer_address"), base::prefText, base::optTextJson};
const base::PrefKey<QString> btName{QLatin1String("printer_name"), printTextOr<kBluetooth>, base::textJson};
const base::PrefKey<QString> usbName{QLatin1String("usb_printer_name"), base::textOrEmpty, base::textJson};
const base::PrefKey<QString> usbVid{QLatin1String("usb_printer_vid"), base::textOrEmpty, base::textJson};
const base::PrefKey<QString> usbPid{QLatin1String("usb_printer_pid"), base::textOrEmpty, base::textJson};
const base::PrefKey<QString> systemPrinter{QLatin1String("win_printer_name"), base::textOrEmpty, base::textJson};
const base::PrefKey<qint64> density{QLatin1String("print_density"), base::intOr<0>, base::intJson};

const base::PrefKey<QString> kitchenRoute{QLatin1String("print_route_kitchen_v2"), base::textOrEmpty, base::textJson};
// Falls back to an empty JSON object, so that a missing entry still parses as one.
const base::PrefKey<QString> stationRoutes{QLatin1String("print_route_stations_v2"), printTextOr<kEmptyObject>, base::textJson};
const base::PrefKey<bool> kitchenOnPay{QLatin1String("kitchen_on_pay"), base::boolOr<true>, base::boolJson};
const base::PrefKey<bool> kitchenOnTable{QLatin1String("kitchen_on_table"), base::boolOr<true>, base::boolJson};
const base::PrefKey<bool> kitchenOnRemote{QLatin1String("kitchen_on_remote"), base::boolOr<true>, base::boolJson};
const base::PrefKey<std::optional<QString>> kitchenBtAddress{
        QLatin1String("kitchen_printer_address"), base::prefText, base::optTextJson};
const base::PrefKey<bool> oldAutoPrintOrders{QLatin1String("pos_auto_print_orders"), base::boolOr<false>, base::boolJson};

const base::PrefKey<QString> docPrintMode{QLatin1String("doc_print_mode"), printTextOr<kAsk>, base::textJson};
const base::PrefKey<QString> docPrinter{QLatin1String("doc_printer_name"), base::textOrEmpty, base::textJson};
const base::PrefKey<QString> holdA5Paper{QLatin1String("hold_a5_paper"), printTextOr<kA4x2>, base::textJson};

// Both relay roles are off until switched on.
const base::PrefKey<bool> relaySend{QLatin1String("print_relay_send"), base::boolOr<false>, base::boolJson};
const base::PrefKey<bool> relayStation{QLatin1String("print_relay_station"), base::boolOr<false>, base::boolJson};
const base::PrefKey<QString> relayDeviceName{QLatin1String("print_relay_device_name"), base::textOrEmpty, base::textJson};
const base::PrefKey<QString> relayDeviceId{QLatin1String("print_relay_device_id"), base::textOrEmpty, base::textJson};

// The names end in an underscore because the printer's address is appended to them.
const base::PrefFamily<std::optional<QString>> btProto{QLatin1String("bt_proto_"), base::prefText, base::optTextJson};
const base::PrefFamily<std::optional<QString>> puquAlign{QLatin1String("puqu_align_"), base::prefText, base::optTextJson};
const base::PrefFamily<double> puquOffsetMm{QLatin1String("puqu_offset_mm_"), base::doubleOr0, base::doubleJson};
// JSON gets a plain number even for none, which is written as 0; 1 and 2 are written unchanged.
const base::PrefFamily<std::optional<qint64>> puquPaper{QLatin1String("puqu_paper_"), base::prefInt,
        [](const std::optional<qint64> &paper) { return base::Json(paper.value_or(0)); }};
const base::PrefFamily<qint64> puquDarkness{QLatin1String("puqu_darkness_"), base::intOr<11>, base::intJson};

} // namespace printPrefs

} // namespace core
