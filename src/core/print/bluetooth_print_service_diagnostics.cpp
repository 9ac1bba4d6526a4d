// The printer test sheets of the printer settings page: the density comparison sheet, the QR
// sheet and the network test ticket. They speak the printer's own text lines (escpos_text.h)
// so that a printer that prints nothing else still shows whether it answers; Lao lines, which
// no code page of these printers holds, are drawn and sent as raster lines.

#include "core/print/bluetooth_print_service.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/image_png.h"
#include "core/common/qr_image.h"
#include "core/money/lao_qr.h"
#include "core/print/escpos/escpos.h"
#include "core/print/escpos/escpos_text.h"
#include "core/render/picture.h"

#include <cmath>

namespace core {

namespace {

using escpos::LineStyle;
using escpos::TextBuilder;

constexpr double kLaoPixelSize = 24; // the height of the printer's own font
constexpr double kLaoLineHeight = 1.45; // room for the marks above and below

// A Lao line as the printer would print its text: the glyphs at the printer font's height,
// bold for a bold style, on a picture as wide as the text (whole bytes), placed by the line's
// alignment command like any text line.
QImage laoLinePicture(const QString &text, const LineStyle &style)
{
    TextStyle st;
    st.pixelSize = kLaoPixelSize;
    st.weight = style.bold ? 700 : 400;
    st.lineHeight = kLaoLineHeight;
    const TextBox box(text, st);
    const int width = std::max(8, (int(std::ceil(box.width())) + 7) / 8 * 8);
    const int height = std::max(1, int(std::ceil(box.height())));
    Picture picture(QSizeF(width, height));
    picture.addText(box, QPointF((width - box.width()) / 2.0, 0));
    return picture.toImage();
}

// A text line, or the drawn line when the printer's character set cannot hold the text.
void line(TextBuilder &out, const QString &text, const LineStyle &style)
{
    if (TextBuilder::encodable(text))
        out.textLine(text, style);
    else
        out.imageLine(laoLinePicture(text, style), style);
}

// Bytes that reached no printer count as a failure of the sheet.
void requireSent(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::Relayed:
    case SendOutcome::Sent:
        return;
    case SendOutcome::NoPrinter:
        throw base::Error(QStringLiteral("ບໍ່ໄດ້ສົ່ງ — ບໍ່ມີເຄື່ອງພິມ network ຫຼື ສະຖານີພິມ"),
                QStringLiteral("no print station and no network printer"));
    case SendOutcome::SendFailed:
        throw base::Error(QStringLiteral("ສົ່ງໄປເຄື່ອງພິມ network ບໍ່ໄດ້"),
                QStringLiteral("the network printer did not take the sheet"));
    }
}

QString failedReport(const std::exception &e, const QString &report)
{
    return QStringLiteral("ຜິດພາດ: ") + base::errorText(e) + u'\n' + report;
}

} // namespace

QCoro::Task<QString> BluetoothPrintService::printDensityDiagnostic(QString paper)
{
    struct Level
    {
        int level;
        const char *label;
    };
    static const Level levels[] = {{0, "0 ໂຮງງານ"}, {1, "1 ເຂັ້ມ"}, {2, "2 ເຂັ້ມຫຼາຍ"}, {3, "3 ເຂັ້ມສຸດ"}};
    static const int heat[] = {0, 120, 160, 200};
    QString report;
    try {
        TextBuilder out;
        line(out, QStringLiteral("DENSITY TEST"), LineStyle::heading());
        for (const Level &l : levels) {
            const QString label = QString::fromUtf8(l.label);
            out.append(escpos::densityCmd(l.level));
            line(out, QStringLiteral("--- ") + label + QStringLiteral(" ---"), LineStyle::heading());
            line(out, QStringLiteral("abcdefghij 0123456789 ./-:"), LineStyle::body());
            line(out, QStringLiteral("ວັນທີ 11/09/26 12:04 ພະນັກງານ"), LineStyle::body());
            out.feed(1);
            report += label + QStringLiteral(": ")
                    + (l.level == 0 ? QStringLiteral("ບໍ່ສົ່ງຄຳສັ່ງ") : QStringLiteral("heat=%1").arg(heat[l.level]))
                    + u'\n';
        }
        out.append(escpos::densityCmd(densityLevel()));
        out.append(escpos::finishJob());
        requireSent(co_await sendBytes(out.bytes(), paper));
    } catch (const std::exception &e) {
        co_return failedReport(e, report);
    }
    co_return report;
}

QCoro::Task<QString> BluetoothPrintService::printQrDiagnostic(QString emv, QString paper)
{
    QString report;
    try {
        TextBuilder out;
        out.textLine(QStringLiteral("QR TEST - scan each one"), LineStyle::heading());
        const QString payload = laoQrIsValid(emv) ? laoQrWithAmount(emv, 1000) : emv;
        report += QStringLiteral("EMV len=%1 · payload len=%2\n").arg(emv.size()).arg(payload.size());

        enum class Form { Raster, Column };
        const auto add = [&out, &report](const QString &label, const QString &data, double size, Form form) {
            const std::optional<QImage> qr = crispQr(data, size);
            if (!qr) {
                report += label + QStringLiteral(": ສ້າງ QR ບໍ່ໄດ້\n");
                return;
            }
            // Through the picture codec, as every printed picture goes.
            const std::optional<QImage> image = decodeUiImage(imageToPng(*qr));
            if (!image)
                return;
            report += QStringLiteral("%1: %2x%3 (ຫານ8=%4)\n")
                              .arg(label)
                              .arg(image->width())
                              .arg(image->height())
                              .arg(image->width() % 8 == 0 ? QStringLiteral("ໄດ້") : QStringLiteral("ບໍ່ໄດ້"));
            out.textLine(label, LineStyle::heading());
            if (form == Form::Raster)
                out.rasterImage(*image);
            else
                out.columnImage(*image);
            out.feed(1);
        };
        const bool wide = is80mm(paper);
        add(QStringLiteral("1 SHORT"), QStringLiteral("VEXLO-TEST-12345"), wide ? 380 : 280, Form::Raster);
        add(QStringLiteral("2 EMV RASTER"), payload, wide ? 540 : 360, Form::Raster);
        add(QStringLiteral("3 EMV COLUMN"), payload, wide ? 540 : 360, Form::Column);
        add(QStringLiteral("4 EMV BIG"), payload, wide ? 570 : 380, Form::Raster);
        out.feed(4);
        out.cut();
        requireSent(co_await sendBytes(out.bytes(), paper));
    } catch (const std::exception &e) {
        co_return failedReport(e, report);
    }
    co_return report;
}

QCoro::Task<bool> BluetoothPrintService::testNetworkPrint(QString host, int port, QString)
{
    QByteArray bytes;
    try {
        TextBuilder out;
        out.textLine(QStringLiteral("VEXLO PLONDI"), LineStyle::title());
        out.textLine(QStringLiteral("Network printer OK"), LineStyle::body());
        out.textLine(host + u':' + QString::number(port), LineStyle::body());
        out.feed(2);
        out.cut();
        bytes = out.bytes();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("network test ticket not built: ") + base::errorText(e));
        co_return false;
    }
    co_return co_await sendToNetworkPrinter(host, port, bytes, _ctx.net, _ctx.clock);
}

} // namespace core
