// The print service's shift reports, table QR slips and labels for the receipt printer.

#include "core/print/bluetooth_print_service.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/image_png.h"
#include "core/print/pages/print_units.h"
#include "core/render/label_image.h"
#include "core/render/qr_slip.h"
#include "core/render/shift_report.h"

#include <QPainter>

namespace core {

namespace {

// Used both for the page size and for the place of the picture, so the two stay in step.
constexpr double kLabelPageMarginPt = 4;

} // namespace

// Logs a failure and throws it on, so the caller learns of it too, unlike printTableQr.
QCoro::Task<> BluetoothPrintService::printShiftReport(std::optional<QString> logoPath, QString paper, Shift shift,
                                                      QString shopName)
{
    try {
        const std::optional<QImage> logo = co_await loadLogo(logoPath);
        const QByteArray png = buildShiftReportPng(logo, shift, shopName, is80mm(paper), _ctx.clock);
        co_await output(png, paper);
        base::logLine(QStringLiteral("✅ ພິມໃບສະຫຼຸບກະສຳເລັດ!"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Shift Report Print Error: ") + base::errorText(e));
        throw;
    }
}

// Failures end in the log, and a missing printer or QR picture returns without a word: the caller
// can't tell from the finished task whether a slip was printed.
QCoro::Task<> BluetoothPrintService::printTableQr(QString payload, QString caption)
{
    try {
        if (!connectMainPrinter())
            co_return;
        const std::optional<QImage> qr = qrImage(payload);
        if (!qr)
            co_return;
        // The slip goes out as 58mm whatever paper the device is set to.
        co_await output(buildQrSlipPng(*qr, caption), QStringLiteral("58mm"));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("❌ Print QR slip error: ") + base::errorText(e));
    } catch (...) {
        base::logLine(QStringLiteral("❌ Print QR slip error: unknown failure"));
    }
}

// Gathers the copies of all labels into one document and prints it with a single call at the end,
// so a label whose picture fails stops the batch before any page is sent.
QCoro::Task<> BluetoothPrintService::printLabels(QList<LabelPrintData> labels, QString paper)
{
    if (labels.isEmpty())
        co_return;
    const LabelStyle style = LabelStyle::load(_ctx.prefs);
    const QString shop = style.shop ? labelShopName(_ctx.prefs) : QString();
    const bool wide = is80mm(paper);
    // The page is narrower than the roll: 72 mm on 80 mm paper, 50 mm otherwise.
    const double pageW = (wide ? 72.0 : 50.0) * kPtPerMm;
    const double contentW = pageW - 2 * kLabelPageMarginPt;
    PageDocument doc;
    for (const LabelPrintData &label : labels) {
        const QByteArray png = buildLabelPng(label.code, label.name, shop, style, label.sub, wide,
                labelPriceValue(label.price), _ctx.currency());
        const std::optional<QImage> image = decodeUiImage(png);
        if (!image)
            throw base::Error(QStringLiteral("ສ້າງຮູບປ້າຍບໍ່ໄດ້"), QStringLiteral("label picture not decoded"));
        // The page takes the label's height: the picture fitted to the width inside the margins.
        const double contentH = contentW * image->height() / image->width();
        // Adds back the top and bottom margins, as contentH covers the picture alone.
        const QSizeF pagePt(pageW, contentH + 2 * kLabelPageMarginPt);
        const QMarginsF margins(kLabelPageMarginPt, kLabelPageMarginPt, kLabelPageMarginPt, kLabelPageMarginPt);
        // Each copy is a page of its own; a count of zero or less adds none.
        for (int copy = 0; copy < label.printCopies(); ++copy) {
            doc.addPage(pagePt, margins);
            // Captures by value, since image and contentH end with this pass of the loop while the
            // document keeps the drawing. Copying the QImage shares its pixels, so more copies
            // cost little memory.
            doc.draw([picture = *image, contentW, contentH](QPainter &p) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(kLabelPageMarginPt, kLabelPageMarginPt, contentW, contentH), picture);
            });
        }
    }
    co_await printPdf(std::move(doc), _ctx.system());
}

} // namespace core
