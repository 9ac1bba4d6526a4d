// The print service's kitchen routing and its print-station side: splitting an order into
// slips and sending each along its route, and printing the jobs other devices relay.

#include "core/print/bluetooth_print_service.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/field_reader.h"
#include "core/common/image_png.h"
#include "core/counter/device_settings.h"
#include "core/kitchen/kitchen_prefs.h"
#include "core/print/escpos/escpos.h"
#include "core/print/escpos/escpos_check.h"
#include "core/print/print_prefs.h"
#include "core/print/transport/usb_print_io.h"
#include "core/render/kitchen_slip.h"
#include "core/tables/table_prefs.h"
#include "core/tables/table_zone.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <exception>

namespace core {

namespace {

base::Error relayedJobError(const QString &message, const QString &detail)
{
    return base::Error(message, QStringLiteral("relayed job: ") + detail);
}

// A base64 part of a relayed job: empty when absent; refused when it is no text, longer than
// any sender writes, or not base64.
QByteArray relayedPart(const base::Json &job, const char *key, const QString &badMessage)
{
    const auto it = job.find(key);
    if (it == job.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw relayedJobError(badMessage, QStringLiteral("%1 is no text").arg(QLatin1String(key)));
    const std::string &text = it->get_ref<const std::string &>();
    if (qsizetype(text.size()) > PrintRelay::kMaxBase64)
        throw relayedJobError(QStringLiteral("ງານພິມທີ່ສົ່ງມາໃຫຍ່ເກີນ — ບໍ່ພິມ"),
                QStringLiteral("%1 of %2 characters").arg(QLatin1String(key)).arg(text.size()));
    auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw relayedJobError(
                badMessage, QStringLiteral("%1 is not base64").arg(QLatin1String(key)));
    return std::move(decoded.decoded);
}

// A kitchen slip longer than any kitchen reads: its lines with their toppings, and the text of
// the order (names, notes), counted before anything is drawn.
constexpr qsizetype kMaxSlipLines = 200;
constexpr qsizetype kMaxSlipText = 20000; // bytes of names and notes
constexpr int kMaxSlipRows = 12000; // 1.5 m of paper at 8 dots per mm
constexpr qsizetype kInlineSlipLines = 40; // drawn on the event loop up to this many lines

qsizetype textSize(const base::Json &value, const char *key)
{
    if (!value.is_object())
        return 0;
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? qsizetype(it->get_ref<const std::string &>().size()) : 0;
}

// The slip's lines with their toppings.
qsizetype checkSlipSize(const base::Json &order)
{
    qsizetype lines = 0;
    qsizetype text = 0;
    if (const auto items = order.find("items"); items != order.end() && items->is_array()) {
        for (const base::Json &line : *items) {
            ++lines;
            if (!line.is_object())
                continue;
            text += textSize(line, "note");
            if (const auto p = line.find("product"); p != line.end())
                text += textSize(*p, "name");
            if (const auto t = line.find("toppings"); t != line.end() && t->is_array()) {
                lines += qsizetype(t->size());
                for (const base::Json &topping : *t)
                    text += textSize(topping, "name");
            }
        }
    }
    if (lines > kMaxSlipLines || text > kMaxSlipText)
        throw base::Error(QStringLiteral("ໃບຄົວຍາວເກີນ (%1 ລາຍການ) — ບໍ່ພິມ").arg(lines),
                QStringLiteral("kitchen slip of %1 lines, %2 bytes of text").arg(lines).arg(text));
    return lines;
}

void checkSlipHeight(const QByteArray &png)
{
    // The height field of the PNG header.
    if (png.size() <= 24)
        return;
    const quint32 rows = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData()) + 20);
    if (rows > quint32(kMaxSlipRows))
        throw base::Error(QStringLiteral("ໃບຄົວຍາວເກີນ — ບໍ່ພິມ"), QStringLiteral("kitchen slip of %1 rows").arg(rows));
}

// A relayed picture prints no longer than the longest slip (kMaxSlipRows), once scaled to the
// paper's `width`: judged from its PNG header, before anything is decoded. One that is no
// PNG is left to the decoder, which refuses it.
void checkRelayedPictureLength(const QByteArray &png, int width)
{
    if (png.size() <= 24 || !png.startsWith("\x89PNG"))
        return;
    const auto *head = reinterpret_cast<const uchar *>(png.constData());
    const quint64 columns = qFromBigEndian<quint32>(head + 16);
    const quint64 rows = qFromBigEndian<quint32>(head + 20);
    const quint64 printed = columns > quint64(width) ? rows * quint64(width) / columns : rows;
    if (printed > quint64(kMaxSlipRows))
        throw relayedJobError(QStringLiteral("ຮູບງານພິມຍາວເກີນ — ບໍ່ພິມ"),
                QStringLiteral("picture of %1 × %2 pixels").arg(columns).arg(rows));
}

// The sample order of a route's test slip. Built outside the coroutines: GCC 12 mishandles
// braced JSON temporaries in a coroutine frame.
base::Json testOrder(const QDateTime &now)
{
    return {
            {"id", "TEST"},
            {"date", now.toString(Qt::ISODateWithMs).toStdString()},
            {"dateMs", now.toMSecsSinceEpoch()},
            {"status", "pending"},
            {"orderType", "Dine-in"},
            {"tableName", "Table 1"},
            {"queueNumber", 99},
            {"totalAmount", 0},
            {"finalAmount", 0},
            {"discount", 0},
            {"paymentMethod", "Pending"},
            {"cashierName", ""},
            {"items",
                    base::Json::array({{{"product",
                                                {{"id", "t1"}, {"name", "ທົດສອບໃບຄົວ"}, {"priceM", 0},
                                                        {"category", ""}, {"image", ""}}},
                            {"quantity", 2}, {"totalPrice", 0}, {"size", "M"}, {"ice", ""},
                            {"note", "ບໍ່ເຜັດ"}, {"toppings", base::Json::array()}}})},
    };
}

} // namespace

QString BluetoothPrintService::paper() const
{
    return devicePrefs::printerSize.read(_ctx.prefs);
}

QCoro::Task<int> BluetoothPrintService::printKitchenRouted(
        base::Json order, KitchenPrintMode mode, std::optional<QString> onlyStation)
{
    if (relays()) {
        // A slip no station would print never goes into the shop's collection.
        checkSlipSize(order);
        co_await _ctx.printRelay->sendKitchen(_ctx.relay(), std::move(order), std::move(onlyStation));
        co_return 1;
    }
    const PrintRoutes routes = PrintRoutes::load(_ctx.prefs);
    // Unreadable stations send the whole order to the main kitchen rather than nowhere.
    QList<KitchenStation> stations;
    try {
        if (const auto list = base::tryParseJson(kitchenPrefs::stationsJson.read(_ctx.prefs).toUtf8()))
            stations = KitchenStation::listFrom(*list);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("kitchen stations not read: ") + base::errorText(e));
    }
    const QList<KitchenJob> jobs = kitchenJobs(order, stations, routes, mode, onlyStation);
    const QString slipPaper = paper();
    int printed = 0;
    std::exception_ptr first;
    for (const KitchenJob &job : jobs) {
        try {
            auto drawing = drawKitchenSlip(job.order, slipPaper, job.stationName);
            QByteArray png = co_await drawing;
            auto printing = printRoute(job.route, std::move(png), slipPaper);
            co_await std::move(printing);
            ++printed;
        } catch (const std::exception &e) {
            const QString station =
                    job.stationName.isEmpty() ? QStringLiteral("main") : job.stationName;
            base::logLine(QStringLiteral("❌ Kitchen (") + station
                    + QStringLiteral(") print error: ") + base::errorText(e));
            if (!first)
                first = std::current_exception();
        }
    }
    if (mode == KitchenPrintMode::Manual && first)
        std::rethrow_exception(first);
    co_return printed;
}

QList<TableZone> BluetoothPrintService::tableZones() const
{
    return readTablePlan(_ctx.prefs).zones;
}

QByteArray BluetoothPrintService::kitchenPng(
        const base::Json &order, const QString &paper, const QString &stationName) const
{
    checkSlipSize(order);
    QByteArray png = buildKitchenPng(Order::fromJson(order, _ctx.currency(), _ctx.clock),
            stationName, is80mm(paper), tableZones());
    checkSlipHeight(png);
    return png;
}

QCoro::Task<QByteArray> BluetoothPrintService::drawKitchenSlip(base::Json order, QString paper, QString stationName) const
{
    const qsizetype lines = checkSlipSize(order);
    auto draw = [o = Order::fromJson(order, _ctx.currency(), _ctx.clock), stationName,
                        wide = is80mm(paper), zones = tableZones()] {
        return buildKitchenPng(o, stationName, wide, zones);
    };
    // A long slip takes a while to draw: a worker thread does it and the screen stays live.
    // A short one takes less than handing it over would.
    // No co_await inside a conditional expression: GCC 12 miscompiles it.
    QByteArray png;
    if (lines > kInlineSlipLines) {
        QFuture<QByteArray> drawing = QtConcurrent::run(std::move(draw));
        png = co_await drawing;
    } else {
        png = draw();
    }
    checkSlipHeight(png);
    co_return png;
}

QCoro::Task<> BluetoothPrintService::printRoute(PrintRoute route, QByteArray png, QString paper)
{
    if (route.mode() == PrintRoute::Mode::Target && route.target())
        co_await outputTo(*route.target(), std::move(png), std::move(paper));
    else
        co_await output(std::move(png), std::move(paper));
}

QCoro::Task<> BluetoothPrintService::outputTo(PrintTarget target, QByteArray png, QString paper)
{
    Q_UNUSED(paper) // the column image is centred by the printer on either paper
    const std::optional<QImage> picture = decodeUiImage(png);
    if (!picture)
        co_return;
    const QByteArray bytes = escpos::receiptJob(densityLevel(), *picture, std::nullopt);
    if (target.kind() == u"usb") {
        const PrintTarget::UsbIds ids = target.usbIds();
        if (co_await usbSendBytes(ids.vendorId, ids.productId, bytes))
            co_return;
        throw base::Error(QStringLiteral("USB (") + target.name()
                        + QStringLiteral("): ເສີຍບ USB ໃໝ່ + ອະນຸຍາດ USB ຕອນຖາມ"),
                QStringLiteral("usb send failed"));
    }
    if (target.kind() == u"lan") {
        const PrintTarget::LanHost lan = target.lanHost();
        if (co_await sendToNetworkPrinter(lan.host, lan.port, bytes, _ctx.net, _ctx.clock))
            co_return;
        throw base::Error(
                QStringLiteral("ຕໍ່ %1:%2 ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ").arg(lan.host).arg(lan.port),
                QStringLiteral("network printer refused the slip"));
    }
    throw base::Error(QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ: ເລືອກເຄື່ອງພິມ Bluetooth (BLE) "
                                     "ຫຼື ໃສ່ IP ເຄື່ອງພິມ LAN/WiFi"),
            QStringLiteral("no direct path to a %1 target").arg(target.kind()));
}

QCoro::Task<> BluetoothPrintService::testRoute(PrintRoute route, QString stationName)
{
    const QString slipPaper = paper();
    const base::Json sample = testOrder(_ctx.clock.nowLocal());
    QByteArray png = kitchenPng(sample, slipPaper, stationName);
    auto printing = printRoute(std::move(route), std::move(png), slipPaper);
    co_await std::move(printing);
}

QCoro::Task<> BluetoothPrintService::printRelayedJob(base::Json job)
{
    // The job's own prints know they print here; other prints of this device meanwhile still
    // relay as usual.
    PrintContext local = _ctx;
    local.printLocally = true;
    BluetoothPrintService here(local);
    auto printing = here.printRelayedHere(std::move(job));
    co_await printing;
}

QCoro::Task<> BluetoothPrintService::printRelayedHere(base::Json job)
{
    const QString slipPaper = paper();
    const QString kind = job.contains("kind") && job["kind"].is_string()
            ? QString::fromStdString(job["kind"].get<std::string>())
            : QString();

    if (kind == u"kitchen") {
        const auto order = job.find("order");
        if (order == job.end() || !order->is_object())
            throw relayedJobError(
                    QStringLiteral("ໃບຄົວບໍ່ມີຂໍ້ມູນ"), QStringLiteral("kitchen job without an order"));
        // Refused on its size before it is split among the stations or decoded.
        checkSlipSize(*order);
        std::optional<QString> only;
        if (const auto it = job.find("onlyStation"); it != job.end() && !it->is_null())
            only = FieldReader::textOf(*it);
        co_await printKitchenRouted(*order, KitchenPrintMode::Manual, std::move(only));
        co_return;
    }

    if (kind == u"raw") {
        const QByteArray bytes = relayedPart(job, "bytes", QStringLiteral("ງານພິມເສຍ"));
        // Nothing of a job that holds a command off the list reaches the printer.
        if (const escpos::RawJobCheck check =
                        escpos::checkRawJob(bytes, escpos::RawJobLimits::forPaper(slipPaper));
                !check.accepted())
            throw relayedJobError(check.message(), QStringLiteral("raw job refused: ") + check.detail);
        switch (co_await sendBytes(bytes, slipPaper)) {
        case SendOutcome::Relayed:
        case SendOutcome::Sent:
            co_return;
        case SendOutcome::NoPrinter:
            throw relayedJobError(QStringLiteral("ສະຖານີພິມນີ້ບໍ່ມີເຄື່ອງພິມ LAN/WiFi — ໃສ່ IP ເຄື່ອງພິມກ່ອນ"),
                    QStringLiteral("no network printer for a raw job"));
        case SendOutcome::SendFailed: {
            const QString host = printPrefs::netIp.read(_ctx.prefs);
            const qint64 port = printPrefs::netPort.read(_ctx.prefs);
            throw relayedJobError(
                    QStringLiteral("ຕໍ່ %1:%2 ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ").arg(host).arg(port),
                    QStringLiteral("network printer refused a raw job"));
        }
        }
        co_return;
    }

    const QString broken = QStringLiteral("ຮູບງານພິມເສຍ");
    QByteArray png = relayedPart(job, "png", broken);
    const int width = is80mm(slipPaper) ? 576 : 384;
    checkRelayedPictureLength(png, width);
    const std::optional<QImage> picture = decodeUiImage(png);
    if (!picture)
        throw relayedJobError(broken, QStringLiteral("picture does not decode"));
    if (picture->width() > width)
        png = encodePng(picture->scaledToWidth(width, Qt::SmoothTransformation));
    std::optional<QByteArray> qr;
    if (job.contains("qr") && !job["qr"].is_null())
        qr = relayedPart(job, "qr", broken);
    std::optional<QString> qrData;
    if (const auto it = job.find("qrData"); it != job.end() && !it->is_null())
        qrData = FieldReader::textOf(*it);
    co_await output(std::move(png), slipPaper, std::move(qr), std::move(qrData));
}

} // namespace core
