/*
 * Turns finished pictures into print jobs and picks the way each one leaves the device. The two
 * receipt-class printers first gather what goes on the paper (logo, payment or status QR, shop
 * data), let the renderer draw it, and then await the output path. That path takes the first way
 * that works: the relay, the network printer, then a one-page PDF. A QR travels beside the picture
 * in two forms, as a PNG for the ESC/POS stream and as its payload text for the PDF, so both must
 * describe the same code. Preferences are read through the shared context during each call, and
 * nothing is cached between prints.
 */
#include "core/print/bluetooth_print_service.h"

#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "core/common/image_png.h"
#include "core/common/qr_image.h"
#include "core/counter/device_settings.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_finance.h"
#include "core/print/escpos/escpos.h"
#include "core/print/pages/print_units.h"
#include "core/print/print_prefs.h"
#include "core/shop/shop_prefs.h"
#include "core/tables/table_prefs.h"
#include "core/tables/table_zone.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace core {

QString PrintContext::currency() const
{
    return finance ? finance->code() : ShopCurrency::kip;
}

namespace {


// QR width passed to crispQr. Any paper text other than exactly "80mm" counts as the narrow roll
// and gets 384.
double qrTarget(const QString &paper) { return BluetoothPrintService::is80mm(paper) ? 576.0 : 384.0; }

// Width and height from the PNG header, without decoding; 384 x 800 for too short data.
QSize pngHeaderSize(const QByteArray &png)
{
    if (png.size() <= 24)
        return QSize(384, 800);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width sits at byte 16 and height at byte 20, both big-endian. The length test above keeps
    // both reads inside the data.
    const auto *p = reinterpret_cast<const uchar *>(png.constData());
    return QSize(int(qFromBigEndian<quint32>(p + 16)), int(qFromBigEndian<quint32>(p + 20)));
}

// Thrown by both output overloads when the PDF step, the last way left, reports that nothing took
// the job. It carries one text for the user and one for diagnosis.
class PrintFailed : public base::Error
{
public:
    PrintFailed()
        : base::Error(QStringLiteral("ພິມບໍ່ອອກ: ບໍ່ມີເຄື່ອງພິມໃດຮັບງານ"),
                      QStringLiteral("no printer, dialog or viewer took the job"))
    {}
};

} // namespace

std::optional<QImage> BluetoothPrintService::qrImage(const QString &payload) { return crispQr(payload, 300); }

int BluetoothPrintService::densityLevel() const
{
    return int(printPrefs::density.read(_ctx.prefs));
}

// The prefix of the reference chooses the source: inline data, web address, or else a local file.
// A null or empty reference, an absent file and empty bytes all end as nullopt, so callers can
// print without the picture and need no error handling of their own.
QCoro::Task<std::optional<QImage>> BluetoothPrintService::loadLogo(std::optional<QString> path)
{
    try {
        if (!path || path->isEmpty())
            co_return std::nullopt;
        std::optional<QByteArray> bytes;
        if (path->startsWith(QLatin1String("data:"))) {
            // Base64 text contains no comma, so the last comma ends the header:
            // "data:image/png;base64,iVBO" leaves "iVBO". Without a comma lastIndexOf gives -1 and
            // mid(0) keeps the whole text.
            bytes = QByteArray::fromBase64(path->mid(path->lastIndexOf(QLatin1Char(',')) + 1).toLatin1());
        } else if (path->startsWith(QLatin1String("http"))) {
            // The loader may be unset, and calling an empty std::function throws; the test leaves
            // bytes empty instead, which ends as no picture.
            if (_ctx.loadImageBytes)
                bytes = co_await _ctx.loadImageBytes(*path);
        } else if (QFile::exists(*path)) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        if (!bytes || bytes->isEmpty())
            co_return std::nullopt;
        co_return decodeUiImage(*bytes);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("logo not loaded: ") + base::errorText(e));
    }
    co_return std::nullopt;
}

PageDocument BluetoothPrintService::receiptPdfPage(const QByteArray &png, const QString &paper,
                                                   const std::optional<QString> &qrData)
{
    const double w = (is80mm(paper) ? 72.0 : 50.0) * kPtPerMm;
    const QSize px = pngHeaderSize(png);
    // The height follows the header's proportions: 576 x 1152 pixels on 80 mm paper give 72 mm by
    // 144 mm. A header width of zero would divide by zero, so the page then takes twice its width.
    const double h = px.width() > 0 ? double(px.height()) / double(px.width()) * w : 2.0 * w;
    std::optional<QrMatrix> qr;
    if (qrData && !qrData->trimmed().isEmpty())
        qr = qrMatrix(*qrData);
    const double side = 0.66 * w;
    const bool withQr = qrData && !qrData->trimmed().isEmpty();
    // With a QR the page grows by its side plus 5 mm, and 8 mm are added in either case. For a 72
    // x 144 mm picture the side is 47.52 mm and the page 204.52 mm high. The QR starts 2 mm below
    // the picture, which leaves 11 mm under it.
    const double pageH = h + (withQr ? side + 5.0 * kPtPerMm : 0.0) + 8.0 * kPtPerMm;
    PageDocument doc;
    doc.addPage(QSizeF(w, pageH));
    // The lambda holds its own copies of the data and sizes, because the document is returned and
    // outlives this function's locals.
    doc.draw([png, w, h](QPainter &p) {
        const QImage image = QImage::fromData(png);
        if (image.isNull())
            return;
        // The decoded picture keeps its proportions and is centred in the w x h area. This matters
        // when the area came from a fallback size and not from the picture's real one.
        const QSizeF fit = QSizeF(image.size()).scaled(QSizeF(w, h), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF((w - fit.width()) / 2.0, (h - fit.height()) / 2.0, fit.width(), fit.height()), image);
    });
    if (qr) {
        doc.draw([m = *qr, w, h, side](QPainter &p) {
            paintQr(p, m, QRectF((w - side) / 2.0, h + 2.0 * kPtPerMm, side, side));
        });
    }
    return doc;
}

// The relay receives both QR forms, the network job uses only qrPng, and the PDF uses only qrData.
// A caller that passes just one of them gets a QR on some routes and none on others.
QCoro::Task<OutputRoute> BluetoothPrintService::output(QByteArray png, QString paper, std::optional<QByteArray> qrPng,
                                                       std::optional<QString> qrData)
{
    if (relays()) {
        co_await _ctx.printRelay->sendPng(_ctx.relay(), png, paper, qrData, qrPng);
        co_return OutputRoute::Relayed;
    }
    const int density = densityLevel();
    const QString host = printPrefs::netIp.read(_ctx.prefs);
    if (!host.isEmpty()) {
        const int port = int(printPrefs::netPort.read(_ctx.prefs));
        // A PNG that does not decode cannot become a raster, so the network printer is skipped and
        // the job goes on to the PDF step.
        if (const std::optional<QImage> picture = decodeUiImage(png)) {
            std::optional<QImage> qr;
            if (qrPng)
                qr = decodeUiImage(*qrPng);
            const QByteArray stream = escpos::receiptJob(density, *picture, qr);
            // A false answer is not an error here: control falls through to the system printer.
            if (co_await sendToNetworkPrinter(host, port, stream, _ctx.net, _ctx.clock))
                co_return OutputRoute::NetworkPrinter;
        }
    }
    const PdfOutcome outcome = co_await printPdf(receiptPdfPage(png, paper, qrData), _ctx.system());
    // Cancelling has its own exception type, so callers can tell a user's choice from a job that
    // found no printer.
    if (outcome == PdfOutcome::Cancelled)
        throw PrintCancelled();
    if (outcome == PdfOutcome::Nothing)
        throw PrintFailed();
    co_return OutputRoute::SystemPrinter;
}

QCoro::Task<OutputRoute> BluetoothPrintService::output(QImage picture, QString paper, std::optional<QByteArray> qrPng,
                                                       std::optional<QString> qrData)
{
    const QString host = printPrefs::netIp.read(_ctx.prefs);
    // These cases need the PNG or have nothing to rasterise, so the PNG overload takes over and
    // decides the route again from the start.
    if (relays() || host.isEmpty() || picture.isNull()) {
        QCoro::Task<OutputRoute> asPng = output(imageToPng(picture), paper, std::move(qrPng), std::move(qrData));
        co_return co_await std::move(asPng);
    }
    // The job has the dots of the PNG's, without encoding the picture and reading it back.
    const int density = densityLevel();
    const int port = int(printPrefs::netPort.read(_ctx.prefs));
    std::optional<QImage> qr;
    if (qrPng)
        qr = decodeUiImage(*qrPng);
    const QByteArray stream = escpos::receiptJob(density, thresholdedImage(picture), qr);
    if (co_await sendToNetworkPrinter(host, port, stream, _ctx.net, _ctx.clock))
        co_return OutputRoute::NetworkPrinter;
    // The PNG is encoded only now, after the network printer refused the job, so a successful
    // network print never pays for it.
    const PdfOutcome outcome = co_await printPdf(receiptPdfPage(imageToPng(picture), paper, qrData), _ctx.system());
    if (outcome == PdfOutcome::Cancelled)
        throw PrintCancelled();
    if (outcome == PdfOutcome::Nothing)
        throw PrintFailed();
    co_return OutputRoute::SystemPrinter;
}

// Separate answers for "no host set" and "host did not take it" let a caller report each one
// differently, as the test sheets do.
QCoro::Task<SendOutcome> BluetoothPrintService::sendBytes(QByteArray bytes, QString paper)
{
    if (relays()) {
        co_await _ctx.printRelay->sendRaw(_ctx.relay(), bytes, paper);
        co_return SendOutcome::Relayed;
    }
    const QString host = printPrefs::netIp.read(_ctx.prefs);
    if (host.isEmpty())
        co_return SendOutcome::NoPrinter;
    const int port = int(printPrefs::netPort.read(_ctx.prefs));
    const bool sent = co_await sendToNetworkPrinter(host, port, bytes, _ctx.net, _ctx.clock);
    co_return sent ? SendOutcome::Sent : SendOutcome::SendFailed;
}

// The logo and the QR are prepared once, before the loop, so both copies of a receipt show the
// same code and the sources are read a single time.
QCoro::Task<> BluetoothPrintService::printReceipt(std::optional<QString> logoPath, Order order, QString paper,
                                                  std::optional<QString> address, QString shopName,
                                                  std::optional<QString> phone, ReceiptOptions options)
{
    base::logLine(QStringLiteral("🚀 ກຳລັງສ້າງໃບບິນ (") + paper + QStringLiteral(")..."));
    try {
        const std::optional<QImage> logo = co_await loadLogo(logoPath);
        const base::Prefs &prefs = _ctx.prefs;
        std::optional<TextMap> categoryLabels;
        if (devicePrefs::receiptGroupCategory.read(prefs))
            categoryLabels = receiptCategoryLabels(shopPrefs::categoryLabels.read(prefs));
        const QString unitLabel = tablePrefs::unitLabel.read(prefs);

        // One payment QR per receipt: the per-amount code, else the static picture.
        std::optional<QByteArray> qrPng;
        std::optional<QString> qrData;
        std::optional<QImage> staticQr;
        if (devicePrefs::receiptShowQr.read(prefs)) {
            const QString emv = shopPrefs::paymentEmv.read(prefs);
            // Rounded to whole units, halves away from zero: 12500.5 becomes 12501, while 0.4
            // becomes 0 and fails the test below, which leads to the static picture.
            const qint64 amount = qint64(base::roundHalfAway(order.finalAmount.toDouble()));
            if (!emv.trimmed().isEmpty() && amount >= 1 && laoQrIsValid(emv)) {
                const QString payload = laoQrWithAmount(emv, amount);
                if (const std::optional<QImage> img = crispQr(payload, qrTarget(paper))) {
                    const QByteArray bytes = imageToPng(*img);
                    if (!bytes.isEmpty()) {
                        // Both forms are set together, and only once the PNG exists. Otherwise
                        // both stay empty and the static picture is tried.
                        qrPng = bytes;
                        qrData = payload;
                    }
                }
            }
            if (!qrPng)
                staticQr = co_await loadLogo(options.qrPath);
        }

        // One empty label, not an empty list: the loop must run once for a single, unlabelled
        // receipt.
        QStringList copies{QString()};
        // A provisional bill stays at one copy even when two are asked for.
        if (options.twoCopies && !options.provisional)
            copies = {QStringLiteral("ໃບລູກຄ້າ"), QStringLiteral("ໃບຮ້ານ")};
        for (const QString &copyLabel : copies) {
            ReceiptRequest request;
            request.logo = logo;
            // Copied, not moved, because a second pass needs the order again.
            request.order = order;
            request.hasPayQr = qrPng.has_value();
            request.address = address.value_or(QString());
            request.shopName = shopName;
            request.phone = phone.value_or(QString());
            request.is80mm = is80mm(paper);
            // The static picture is handed to the renderer, unlike the per-amount code, which goes
            // to output() beside the picture. At most one of the two is set.
            request.qr = staticQr;
            request.provisional = options.provisional;
            request.unitLabel = unitLabel;
            request.zones = readTablePlan(prefs).zones;
            request.copyLabel = copyLabel;
            request.queueCorner = devicePrefs::receiptQueueCorner.read(prefs);
            request.categoryLabels = categoryLabels;
            if (_ctx.finance)
                request.tax = _ctx.finance->tax();
            QImage picture = buildReceiptPicture(request).toImage();
            auto printing = output(std::move(picture), paper, qrPng, qrData);
            // Awaited inside the loop, so the second copy is not drawn until the first has gone
            // out, and an exception ends the loop.
            co_await std::move(printing);
        }
        base::logLine(QStringLiteral("✅ ພິມສຳເລັດ!"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Error Printing: ") + base::errorText(e));
        // Rethrows the original exception with its type intact, so a cancelled print remains
        // recognisable to the caller.
        throw;
    }
}

// Follows the receipt's path with a single copy, and the status link takes the place of the
// payment code. Errors from drawing or output pass straight to the caller without a log line here.
QCoro::Task<> BluetoothPrintService::printHoldTicket(std::optional<QString> logoPath, Order pseudoOrder, QString paper,
                                                     std::optional<QString> address, QString shopName,
                                                     std::optional<QString> phone, QString statusLink,
                                                     HoldTicketPrint ticket)
{
    const std::optional<QImage> logo = co_await loadLogo(logoPath);
    std::optional<QByteArray> qrPng;
    if (const std::optional<QImage> img = crispQr(statusLink, qrTarget(paper))) {
        const QByteArray bytes = imageToPng(*img);
        if (!bytes.isEmpty())
            qrPng = bytes;
    }
    ReceiptRequest request;
    request.logo = logo;
    // Moving is fine here, since the order and the ticket are each used for one picture only.
    request.order = std::move(pseudoOrder);
    request.hasPayQr = qrPng.has_value();
    request.address = address.value_or(QString());
    request.shopName = shopName;
    request.phone = phone.value_or(QString());
    request.is80mm = is80mm(paper);
    request.ticket = std::move(ticket);
    QImage picture = buildReceiptPicture(request).toImage();
    auto printing = output(std::move(picture), paper, qrPng, std::optional<QString>(statusLink));
    co_await std::move(printing);
}

// With two arguments only the PNG overload matches, as the picture overload has no defaults. The
// job therefore carries no separate QR, and the route it took is dropped.
QCoro::Task<> BluetoothPrintService::printPng(QByteArray png, QString paper)
{
    co_await output(std::move(png), std::move(paper));
}

} // namespace core
