/*
 * Prints shipping labels as A4 sheets, as stickers or on the receipt printer, and remembers the
 * chosen layout. The print function stores the layout, builds the pages or PNGs for the format and
 * hands them to a LabelOutput, whose system version here forwards them to the actual print calls.
 * Both PDF builders render a label to PNG, turn it if that fills its box better, and draw it
 * centred. Errors thrown on the way become a message for the user, and an empty result means
 * success.
 */
#include "core/print/pages/shipping_label_print.h"

#include "base/error.h"
#include "base/pref_key.h"
#include "base/prefs.h"
#include "core/common/image_png.h"
#include "core/counter/device_settings.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/transport/print_compat_io.h"
#include "core/render/shipping_label_image.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

namespace core {

namespace {

constexpr double kLabelPtPerMm = 72.0 / 25.4;
constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;
constexpr int kLabelPdfWidth = 800;

// A missing or non-text value reads as an empty string, which matches no format name, so
// lastLabelLayout keeps its default.
const base::PrefKey<QString> kShipLabelFormat{QLatin1String("ship_label_format"),
        [](const std::optional<base::Json> &v) { return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString(); },
        [](const QString &v) { return base::textJson(v); }};
const base::PrefKey<int> kShipLabelA4N{QLatin1String("ship_label_a4_n"),
        [](const std::optional<base::Json> &v) {
            const int n = v && v->is_number_integer() ? int(v->get<qint64>()) : 4;
            // Only counts that have a grid of their own pass; a stored 5, or a value that is no
            // integer, reads as 4.
            return n == 2 || n == 4 || n == 6 || n == 8 ? n : 4;
        },
        [](const int &v) { return base::Json(v); }};
const base::PrefKey<QString> kShipLabelSticker{QLatin1String("ship_label_sticker"),
        [](const std::optional<base::Json> &v) { return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString(); },
        [](const QString &v) { return base::textJson(v); }};
// Missing or non-boolean values read as true, so the paid mark shows until it is switched off.
const base::PrefKey<bool> kShipLabelShowPaid{QLatin1String("ship_label_show_paid"),
        [](const std::optional<base::Json> &v) { return v && v->is_boolean() ? v->get<bool>() : true; },
        [](const bool &v) { return base::Json(v); }};

// The picture of a label for a box of boxW × boxH (any unit), turned when that fits better.
QImage labelImageFor(const ShippingLabel &label, bool showPaid, double boxW, double boxH)
{
    const QByteArray png = buildShippingLabelPng(label, kLabelPdfWidth, showPaid);
    // The size comes from the PNG header. If the bytes are too short it is invalid, shouldRotate
    // answers false, and the image is left as decoded.
    const QSize size = labelPngSize(png);
    QImage image = QImage::fromData(png, "PNG");
    if (shouldRotate(size.width(), size.height(), boxW, boxH))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

void drawLabelFitted(QPainter &p, const QImage &image, const QRectF &box)
{
    if (image.isNull())
        return;
    // Unlike a plain stretch into the box, this keeps the proportions, and the target is centred
    // on the box's middle.
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

} // namespace

QString labelFormatName(LabelFormat format)
{
    switch (format) {
    case LabelFormat::Sticker: return QStringLiteral("sticker");
    case LabelFormat::A4: return QStringLiteral("a4");
    // Thermal leaves the switch and shares the final return, so a value outside the enum also
    // gives "thermal". These names are stored in the preferences; changing one makes older stored
    // choices unreadable.
    case LabelFormat::Thermal: break;
    }
    return QStringLiteral("thermal");
}

std::pair<int, int> labelA4Grid(int perPage)
{
    // Pairs are columns, then rows: 6 means 2 across and 3 down. Any other count falls back to 2 x
    // 2.
    switch (perPage) {
    case 2: return {1, 2};
    case 6: return {2, 3};
    case 8: return {2, 4};
    default: return {2, 2};
    }
}

std::optional<std::pair<int, int>> parseStickerSize(const QString &text)
{
    // Two or three digits on each side, with x, × or * between and spaces allowed; a capital X
    // does not match.
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]{2,3})\\s*[x×*]\\s*([0-9]{2,3})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    // The pattern still lets 10 to 29 and 301 to 999 through, so the range is checked here:
    // "100x150" gives 100 and 150, "20x50" gives nothing.
    if (w < 30 || w > 300 || h < 30 || h > 300)
        return std::nullopt;
    return std::pair{w, h};
}

LabelLayout lastLabelLayout(const base::Prefs &prefs)
{
    LabelLayout layout;
    const QString format = kShipLabelFormat.read(prefs);
    for (LabelFormat f : {LabelFormat::Thermal, LabelFormat::Sticker, LabelFormat::A4})
        if (format == labelFormatName(f))
            layout.format = f;
    layout.a4PerPage = kShipLabelA4N.read(prefs);
    // Width and height are replaced together or not at all; text that does not parse leaves the
    // default sticker size.
    if (const auto size = parseStickerSize(kShipLabelSticker.read(prefs))) {
        layout.stickerWidthMm = size->first;
        layout.stickerHeightMm = size->second;
    }
    layout.showPaid = kShipLabelShowPaid.read(prefs);
    return layout;
}

void rememberLabelLayout(base::Prefs &prefs, const LabelLayout &layout)
{
    kShipLabelFormat.write(prefs, labelFormatName(layout.format));
    kShipLabelA4N.write(prefs, layout.a4PerPage);
    // Written in the form parseStickerSize reads, for example "100x150". A side outside 30 to 300
    // mm is stored but not read back.
    kShipLabelSticker.write(prefs, QStringLiteral("%1x%2").arg(layout.stickerWidthMm).arg(layout.stickerHeightMm));
    kShipLabelShowPaid.write(prefs, layout.showPaid);
}

QSize labelPngSize(const QByteArray &png)
{
    // A PNG holds its width at byte 16 and its height at byte 20, four bytes each, so 24 bytes are
    // the least needed. The signature itself is not checked.
    if (png.size() < 24)
        return {};
    auto be32 = [&](int at) {
        // Bytes are combined with the highest first: 00 00 03 20 gives 800. The cast to quint8
        // keeps values above 127 from turning negative before the shift.
        return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) | (quint32(quint8(png[at + 2])) << 8)
                | quint32(quint8(png[at + 3]));
    };
    return QSize(int(be32(16)), int(be32(20)));
}

bool shouldRotate(double w, double h, double boxW, double boxH)
{
    if (w <= 0 || h <= 0)
        return false;
    auto fit = [&](double a, double b) { return std::min(boxW / a, boxH / b); };
    // Turning must gain more than 10 percent, so nearly square labels stay upright. Example: an
    // 800 x 1200 label in a 202 x 140.5 box scales to 0.117 upright and 0.168 turned, so it is
    // turned; in a 97 x 140.5 box turning gives only 0.081, so it is not.
    return fit(h, w) > 1.1 * fit(w, h);
}

PageDocument labelA4Pdf(const QList<ShippingLabel> &labels, int perPage, bool showPaid)
{
    const auto [columns, rows] = labelA4Grid(perPage);
    const double cellWmm = kA4WidthMm / columns;
    const double cellHmm = kA4HeightMm / rows;
    QList<QImage> images;
    // The 8 mm are the 4 mm left free on each side of the cell when drawing below; both must
    // change together, or the turn is decided for a different box.
    for (const ShippingLabel &label : labels)
        images << labelImageFor(label, showPaid, cellWmm - 8, cellHmm - 8);
    PageDocument doc;
    const QSizeF page(kA4WidthMm * kLabelPtPerMm, kA4HeightMm * kLabelPtPerMm);
    // Taken from the grid rather than perPage, so an unlisted count still fills its 2 x 2 sheet
    // correctly.
    const int perSheet = columns * rows;
    for (qsizetype first = 0; first < images.size(); first += perSheet) {
        doc.addPage(page);
        // mid() stops at the end of the list: five labels at four per sheet give a second sheet
        // with one.
        const QList<QImage> sheet = images.mid(first, perSheet);
        doc.draw([sheet, columns, rows, page](QPainter &p) {
            const double cw = page.width() / columns;
            const double ch = page.height() / rows;
            const double inner = 4 * kLabelPtPerMm;
            QPen pen(QColor(0x9E, 0x9E, 0x9E));
            pen.setWidthF(0.5);
            pen.setCapStyle(Qt::FlatCap);
            // Dash lengths count in pen widths, so 6 units of 0.5 are 3 points.
            pen.setDashPattern({3.0 / 0.5, 3.0 / 0.5});
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const QRectF cell(c * cw, r * ch, cw, ch);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    // Half the pen's width keeps each outline inside its own cell, and the outer
                    // ones on the paper. Cells without a label are outlined too.
                    p.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
                    const int i = r * columns + c;
                    if (i < sheet.size())
                        drawLabelFitted(p, sheet[i], cell.adjusted(inner, inner, -inner, -inner));
                }
        });
    }
    return doc;
}

PageDocument labelStickerPdf(const QList<ShippingLabel> &labels, int widthMm, int heightMm, bool showPaid)
{
    PageDocument doc;
    const QSizeF page(widthMm * kLabelPtPerMm, heightMm * kLabelPtPerMm);
    const double margin = 3 * kLabelPtPerMm;
    for (const ShippingLabel &label : labels) {
        // 6 mm is the 3 mm margin on both sides. The box is in millimetres here and in points when
        // drawing, which is fine because only its proportions decide the turn.
        const QImage image = labelImageFor(label, showPaid, widthMm - 6, heightMm - 6);
        doc.addPage(page, QMarginsF(margin, margin, margin, margin));
        doc.draw([image, page, margin](QPainter &p) {
            drawLabelFitted(p, image, QRectF(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin));
        });
    }
    return doc;
}

SystemLabelOutput::SystemLabelOutput(PrintSystem &system, BluetoothPrintService &receipts)
    : _system(system)
    , _receipts(receipts)
{
}

QCoro::Task<> SystemLabelOutput::printA4(PageDocument doc)
{
    // Leaves out the format, so the dialog is offered upright A4, matching the pages labelA4Pdf
    // makes.
    auto t = printDocumentPdf(std::move(doc), QStringLiteral("Vexlo_Shipping_A4"), _system);
    co_await t;
}

QCoro::Task<> SystemLabelOutput::printSticker(PageDocument doc)
{
    auto t = printPdf(std::move(doc), _system);
    co_await t;
}

QCoro::Task<> SystemLabelOutput::printPng(QByteArray png, QString paper)
{
    auto t = _receipts.printPng(std::move(png), std::move(paper));
    co_await t;
}

QString labelPrintErrorText(const QString &error, const QString &more)
{
    // Both texts are searched in lower case, joined by a space so that words at the seam do not
    // run together.
    const QString lower = (error + QLatin1Char(' ') + more).toLower();
    // Tested before the connection words, since a text such as "Bluetooth printer not set" holds
    // both and needs the settings hint.
    if (lower.contains(QLatin1String("not set")) || lower.contains(QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງ")))
        return QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ › ເຄື່ອງພິມ");
    if (lower.contains(QLatin1String("bluetooth")) || lower.contains(QLatin1String("connect")))
        return QStringLiteral("ຕໍ່ເຄື່ອງພິມບໍ່ໄດ້ — ກວດ Bluetooth ແລະ ເປີດເຄື່ອງພິມ");
    // Only the main text is shown; the extra detail serves the matching above.
    return QStringLiteral("ພິມບໍ່ໄດ້: ") + error;
}

// The labels and layout are held by the coroutine itself, but prefs and output are references and
// must live until the task has finished.
QCoro::Task<std::optional<QString>> printShippingLabels(QList<ShippingLabel> labels, LabelLayout layout,
                                                        base::Prefs &prefs, LabelOutput &output)
{
    if (labels.isEmpty())
        co_return std::nullopt;
    // Stored before printing, so the choice is kept even when the print fails. An empty list
    // returns earlier and leaves the preferences alone.
    rememberLabelLayout(prefs, layout);
    std::optional<QString> failure;
    try {
        switch (layout.format) {
        case LabelFormat::A4: {
            auto t = output.printA4(labelA4Pdf(labels, layout.a4PerPage, layout.showPaid));
            co_await t;
            break;
        }
        case LabelFormat::Sticker: {
            auto t = output.printSticker(labelStickerPdf(labels, layout.stickerWidthMm, layout.stickerHeightMm, layout.showPaid));
            co_await t;
            break;
        }
        case LabelFormat::Thermal: {
            const QString paper = devicePrefs::printerSize.read(prefs);
            // Widths are in dots: 576 for "80mm" and 384 for any other stored size.
            const int width = paper == QLatin1String("80mm") ? 576 : 384;
            for (const ShippingLabel &label : labels) {
                auto t = output.printPng(buildShippingLabelPng(label, width, layout.showPaid), paper);
                // Each label is awaited before the next is built, so they go out in order. The
                // first failure ends the loop, and labels already sent stay printed.
                co_await t;
            }
            break;
        }
        }
    } catch (const base::Error &e) {
        // A base::Error also brings its detail text to the matching, while other standard
        // exceptions bring only what(). Anything not derived from either passes on to the caller.
        failure = labelPrintErrorText(e.message(), e.detail());
    } catch (const std::exception &e) {
        failure = labelPrintErrorText(QString::fromUtf8(e.what()));
    }
    co_return failure;
}

} // namespace core
