#pragma once

// The one printing entry point. A screen makes a service for each print and awaits one
// operation: the picture is drawn at the receipt printer's width and handed to the output
// path, which sends it to the print station (relay), else to the network printer as an ESC/POS
// raster stream, else, also when that send fails, as a one-page PDF to the system printer.
// Preferences are read afresh at every print. Event-loop thread.

#include "base/clock.h"
#include "base/module.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/json.h"
#include "core/print/transport/bluetooth_link.h"
#include "core/print/relay/kitchen_station.h"
#include "core/print/transport/net_print_io.h"
#include "core/print/pages/page_document.h"
#include "core/print/transport/print_compat_io.h"
#include "core/print/print_prefs.h"
#include "core/print/relay/print_relay.h"
#include "core/print/relay/print_routes.h"
#include "core/print/transport/system_printing.h"
#include "core/render/label_style.h"
#include "core/render/receipt_image.h"
#include "core/sale/order.h"
#include "core/shift/shift.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace core {

class ShopFinance;
struct TableZone;

// What printing talks to, owned by the application and lent to each print.
struct PrintContext
{
    base::Prefs &prefs;
    base::Clock &clock;
    base::Random &secure;
    // The bytes of a logo or QR picture reference ("data:", web address or a file of this
    // device); nullopt when it cannot be had.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString ref)> loadImageBytes;
    SystemPrinting &printing;
    UrlOpener &urls;
    NetConnector &net;
    QString tempDir = QDir::tempPath();
    base::Random *ordinary = nullptr; // relay job ids; null: the process's generator
    BluetoothLink &bluetooth;
    base::Modules modules; // the program's modules (the PDF reader)
    // This print is a job another device relayed: it goes to this device's own printers and is
    // never sent on to a station, whatever this device's relay switch says.
    bool printLocally = false;
    // The program's relay to the shop's print station; null: this device never relays.
    PrintRelay *printRelay = nullptr;
    // The shop's money settings: receipts show its tax. Null: receipts show no tax (a print
    // of a device without a signed-in shop).
    const ShopFinance *finance = nullptr;

    // The shop's base currency: the finance's, kip without one.
    QString currency() const;

    RelayContext relay() const { return RelayContext{prefs, clock, secure, ordinary}; }
    PrintSystem system() const
    {
        return PrintSystem{prefs, printing, urls, clock, modules, tempDir, printLocally};
    }
};

// Where a job went.
enum class OutputRoute
{
    Relayed,
    NetworkPrinter,
    SystemPrinter, // printed, or opened as a PDF file
};

// How raw printer bytes went.
enum class SendOutcome
{
    Relayed,
    Sent,
    NoPrinter,  // no network printer set
    SendFailed, // the network printer did not take them
};

struct ReceiptOptions
{
    bool provisional = false;        // check bill: one copy, not paid yet
    std::optional<QString> qrPath;   // a static payment QR picture
    bool twoCopies = false;          // the customer's copy, then the shop's
};

class BluetoothPrintService
{
public:
    explicit BluetoothPrintService(PrintContext ctx) : _ctx(std::move(ctx)) {}

    // A sale's receipt (or check bill). Failures reach the caller after "❌ Error Printing: "
    // on the console; copies not printed yet are dropped.
    QCoro::Task<> printReceipt(std::optional<QString> logoPath, Order order, QString paper,
                               std::optional<QString> address, QString shopName, std::optional<QString> phone,
                               ReceiptOptions options = {});
    // The claim ticket of a held bill with its status QR.
    QCoro::Task<> printHoldTicket(std::optional<QString> logoPath, Order pseudoOrder, QString paper,
                                  std::optional<QString> address, QString shopName, std::optional<QString> phone,
                                  QString statusLink, HoldTicketPrint ticket);
    // A finished picture (entry and parking tickets, rent receipts, shipping labels).
    QCoro::Task<> printPng(QByteArray png, QString paper);
    // The shift report through the output path. Failures reach the caller after
    // "❌ Shift Report Print Error: " on the console.
    QCoro::Task<> printShiftReport(std::optional<QString> logoPath, QString paper, Shift shift, QString shopName);
    // The QR slip that stands on a table, always on 58 mm paper. Never fails: a failure is
    // only a console line, and a payload that makes no QR prints nothing.
    QCoro::Task<> printTableQr(QString payload, QString caption);
    // Labels on the receipt printer: one PDF page per copy, 72 mm (80 mm paper) or 50 mm wide
    // and as high as the label, all in one document for the system printer. Nothing for no
    // labels; drawing errors reach the caller.
    QCoro::Task<> printLabels(QList<LabelPrintData> labels, QString paper);
    // The output path needs no printer connection.
    bool connectMainPrinter() const { return true; }

    // A QR picture at most 300 px wide (unless 2-pixel modules do not fit), or none.
    static std::optional<QImage> qrImage(const QString &payload);

    // The output path of every receipt-class job. Throws when no way printed it, and passes
    // the relay's own failures on.
    QCoro::Task<OutputRoute> output(QByteArray png, QString paper, std::optional<QByteArray> qrPng = std::nullopt,
                                    std::optional<QString> qrData = std::nullopt);
    // The same for a picture drawn here (imageToPng's threshold applies): the network
    // printer's job is made from the picture itself, the relay and the system printer get
    // its PNG.
    QCoro::Task<OutputRoute> output(QImage picture, QString paper, std::optional<QByteArray> qrPng,
                                    std::optional<QString> qrData);
    // Raw bytes: the relay when sending, else the network printer when one is set. No PDF
    // fallback. Never throws for the network; the relay's failures pass on.
    QCoro::Task<SendOutcome> sendBytes(QByteArray bytes, QString paper);

    // The kitchen slips of an order map, each drawn and sent along its route one after
    // another; the number printed. When this device relays, the whole order goes to the print
    // station instead and the answer is 1. A failed slip is logged and the next one goes on;
    // with Manual the first failure reaches the caller once every slip was tried. Failures
    // before the slips (the relay, an "items" entry that is no list) always reach it.
    QCoro::Task<int> printKitchenRouted(base::Json order, KitchenPrintMode mode = KitchenPrintMode::Automatic,
                                        std::optional<QString> onlyStation = std::nullopt);
    // A sample slip on `route`, for the route settings' test buttons. Errors reach the caller.
    QCoro::Task<> testRoute(PrintRoute route, QString stationName);
    // One slip's picture; DecodeError for an order map that does not read. A slip of more
    // lines or text than a kitchen reads, or one taller than 1.5 m, fails before it prints.
    QByteArray kitchenPng(const base::Json &order, const QString &paper, const QString &stationName) const;
    // The same, drawn on a worker thread so that the event loop runs meanwhile.
    QCoro::Task<QByteArray> drawKitchenSlip(base::Json order, QString paper, QString stationName) const;
    // A "target" route prints straight on its printer; every other route takes the output path.
    QCoro::Task<> printRoute(PrintRoute route, QByteArray png, QString paper);
    // The picture as an ESC/POS stream (no QR part) on a network or USB printer. A picture that
    // does not decode prints nothing; Bluetooth targets are never printed on from here.
    QCoro::Task<> outputTo(PrintTarget target, QByteArray png, QString paper);

    // A job another device relayed, on this device's own printers at this device's paper:
    // kitchen orders as a person's request, raw bytes to the network printer, pictures
    // narrowed to this paper through the output path. Throws, with the message the station
    // shows, when it did not print. Relayed content is outside input: an oversized part, a
    // picture beyond the decoder's limits and raw bytes with any command off the station's
    // list (escpos_check.h) are refused whole.
    QCoro::Task<> printRelayedJob(base::Json job);

    // PUQU printers over the Bluetooth link. A printer speaks PUQU when `bt_proto_<address>` is
    // "puqu", ESC/POS for any other stored text, and by its name when nothing is stored.
    static bool isPuquPrinter(const base::Prefs &prefs, const QString &address, const std::optional<QString> &name);
    static QString protoKey(const QString &address) { return printPrefs::btProto.key(address); }
    static QString puquAlignKey(const QString &address) { return printPrefs::puquAlign.key(address); }
    static QString puquOffsetKey(const QString &address) { return printPrefs::puquOffsetMm.key(address); }
    // Completes when printing may go ahead: this device sends its jobs to a print station.
    // Otherwise it throws the message that leads to the printer settings.
    QCoro::Task<> ensureBtConnected(QString address);
    // The bytes in one write on the link.
    QCoro::Task<> writePuquCommand(QByteArray bytes);
    // The picture as plain PUQU jobs of at most 60,000 rows on the connected printer, placed
    // and shifted as its preferences say, paced for a slow link (40 ms after the header, 15 ms
    // after each chunk, then the time the printer takes to print the job, at most 5 s).
    QCoro::Task<> printPuquImage(QImage picture);

    // The printer test sheets, as ESC/POS bytes through sendBytes. The answer is the report,
    // one line per level or block, each ending in a newline. A failure, and also bytes that
    // reached no printer (neither a print station nor a network printer took them), answer
    // "ຜິດພາດ: ", the reason and a newline before the report so far.
    // Four density levels of the same lines, then the saved level; Lao lines go as pictures.
    QCoro::Task<QString> printDensityDiagnostic(QString paper);
    // A short code, then the shop's payment QR (made for the amount 1000 when it is a valid
    // EMV payload) as raster, as column image and larger.
    QCoro::Task<QString> printQrDiagnostic(QString emv, QString paper);
    // The network test ticket straight to host:port, never through the relay; true when the
    // printer took it. A host that is not Latin-1 text answers false without connecting.
    QCoro::Task<bool> testNetworkPrint(QString host, int port, QString paper);

    int densityLevel() const;
    // A logo or QR picture reference as an image; none on any failure.
    QCoro::Task<std::optional<QImage>> loadLogo(std::optional<QString> path);

    // The one-page PDF of the system-printer path: 72 mm (80 mm paper) or 50 mm wide, the
    // picture sized from its PNG header, and a vector QR of `qrData` below it when given.
    static PageDocument receiptPdfPage(const QByteArray &png, const QString &paper,
                                       const std::optional<QString> &qrData);

    static bool is80mm(const QString &paper) { return paper == QLatin1String("80mm"); }
    // This device's paper, `printerSize` ("80mm" when unset).
    QString paper() const;

private:
    // This print goes to the print station.
    bool relays() const { return !_ctx.printLocally && _ctx.printRelay && _ctx.printRelay->sending(_ctx.prefs); }
    QList<TableZone> tableZones() const;
    QCoro::Task<> printRelayedHere(base::Json job);

    PrintContext _ctx;
};

} // namespace core
