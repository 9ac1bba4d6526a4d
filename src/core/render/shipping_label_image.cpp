/*
 * Draws a parcel label from top to bottom on a canvas taller than needed and cuts it to length at
 * the end. LabelCanvas carries the picture, the scale and a vertical cursor; put() and rule() draw
 * at the cursor and advance it, while the boxes and QR codes are placed by hand and have to move
 * it themselves. Layout sizes are written for a 576 pixel label and multiplied by the scale. QR
 * modules are the exception: they are rounded down to whole pixels.
 */
#include "core/render/shipping_label_image.h"

#include "base/money.h"
#include "core/common/image_png.h"
#include "core/common/qr_image.h"
#include "core/money/shop_currency.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

constexpr QRgb kLabelInk = 0xFF000000;
constexpr QRgb kLabelPaper = 0xFFFFFFFF;

struct LabelCanvas
{
    Picture pic;
    // Label width, scale, margin, inner width and cursor, in picture pixels apart from the scale.
    // All have to be set before the first text is made, since the sizes and limits depend on them.
    double W = 0, s = 1, m = 16, iw = 0, y = 0;

    // `size` is in 576-pixel units and gets scaled here, but `maxW` is taken as picture pixels
    // already; a negative one means the full inner width.
    TextBox tp(const QString &text, double size, bool bold = false, QRgb color = kLabelInk, int maxLines = 3,
               double maxW = -1, bool centred = false) const
    {
        TextStyle st;
        st.pixelSize = size * s;
        st.weight = bold ? 700 : 400;
        st.color = color;
        st.lineHeight = 1.2;
        st.maxLines = maxLines;
        st.maxWidth = maxW < 0 ? iw : maxW;
        st.align = centred ? Qt::AlignHCenter : Qt::AlignLeft;
        return TextBox(text, st);
    }
    // Blank text neither draws nor moves the cursor, so an empty field leaves no hole.
    void put(const QString &text, double size, bool bold = false, double gap = 4, int maxLines = 3)
    {
        if (text.trimmed().isEmpty())
            return;
        const TextBox box = tp(text, size, bold, kLabelInk, maxLines);
        pic.addText(box, QPointF(m, y));
        y += box.height() + gap * s;
    }
    void rule(double gap = 10)
    {
        y += 2 * s;
        pic.addLine(QLineF(m, y, W - m, y), 1.5 * s, kLabelInk);
        y += gap * s;
    }
    // A centred box painted across `maxW` from `left`.
    void putCentred(const TextBox &box, double left, double top, double maxW)
    {
        pic.addText(box, QPointF(left + (maxW - box.width()) / 2, top));
    }
};

} // namespace

Picture shippingLabelPicture(const ShippingLabel &label, double W, bool showPaid)
{
    LabelCanvas c;
    c.W = W;
    c.s = W / 576.0;
    const double s = c.s;
    c.m = 16 * s;
    c.iw = W - 2 * c.m;
    c.y = c.m;
    const double m = c.m, iw = c.iw;
    // The final height isn't known yet, so the canvas starts at four widths, 2304 at 576. The
    // white ground covers the same height and so lies under whatever the final cut keeps within
    // it.
    c.pic = Picture(QSizeF(W, 4 * W));
    c.pic.addRect(QRectF(0, 0, W, 4 * W), kLabelPaper);

    // 1. Courier band.
    const TextBox band = c.tp(label.courierName + QStringLiteral("  —  ") + label.courierBranch, 30, true,
            kLabelPaper, 2, iw - 20 * s);
    // The band is sized from the measured text, 8 units of padding above and below, and painted
    // first because the white text has to lie on top of it.
    c.pic.addRect(QRectF(m, c.y, iw, band.height() + 16 * s), kLabelInk, 0, 8 * s);
    c.pic.addText(band, QPointF(m + 10 * s, c.y + 8 * s));
    c.y += band.height() + 16 * s + 12 * s;

    c.put(QStringLiteral("ຜູ້ຮັບ"), 20, false, 0);
    c.put(label.recipient, 38, true, 2, 2);
    c.put(QStringLiteral("ໂທ ") + label.recipientPhone, 36, true, 2, 1);
    c.put(label.address, 26, false, 2, 3);
    c.put(QStringLiteral("ແຂວງ ") + label.province, 28, true, 8, 1);

    // 7. Payment box.
    if (label.isCod || showPaid) {
        // Cash on delivery wins over `showPaid`, which only decides whether a parcel without it
        // gets the paid box. The text is 12 units in from each side, clear of the thick border.
        const double boxW = iw - 24 * s;
        const TextBox caption = c.tp(label.isCod ? QStringLiteral("ເກັບເງິນປາຍທາງ (COD)")
                                                 : QStringLiteral("ຈ່າຍແລ້ວ (ໂອນ) — ບໍ່ຕ້ອງເກັບເງິນ"),
                24, true, kLabelInk, 3, boxW, true);
        TextBox amount;
        double amountH = 0;
        if (label.isCod) {
            amount = c.tp(label.codAmount.format() + QLatin1Char(' ')
                            + ccyWord(label.currency),
                    52, true, kLabelInk, 3, boxW, true);
            amountH = amount.height();
        }
        // Without cash on delivery the amount's height stays 0 and the box shrinks to the caption.
        // A caption of 30 and an amount of 62 at scale 1 give 30 + 62 + 20 = 112.
        const double boxH = caption.height() + amountH + 20 * s;
        c.pic.addRect(QRectF(m, c.y, iw, boxH), kLabelInk, label.isCod ? 6 * s : 2 * s, 8 * s);
        c.putCentred(caption, m + 12 * s, c.y + 10 * s, boxW);
        if (label.isCod)
            c.putCentred(amount, m + 12 * s, c.y + 10 * s + caption.height(), boxW);
        c.y += boxH + 8 * s;
    }

    // Any value other than "destination", an empty one included, prints as paid by the shop.
    c.put(label.feeMode == QLatin1String("destination") ? QStringLiteral("ຄ່າສົ່ງ: ຜູ້ຮັບຈ່າຍປາຍທາງ")
                                                        : QStringLiteral("ຄ່າສົ່ງ: ຮ້ານຈ່າຍແລ້ວ"),
            22, true, 6);
    c.rule();
    c.put(QStringLiteral("ສິນຄ້າ: ") + label.itemsText, 20, false, 4, 3);
    // Tested here because the caption would make the joined text non-blank and put() would print
    // it alone.
    if (!label.note.trimmed().isEmpty())
        c.put(QStringLiteral("ໝາຍເຫດ: ") + label.note, 20, true, 4, 2);
    c.rule();

    // 13. Sender block, the QR beside it on a wide label.
    const bool narrow = W <= 576;
    const std::optional<QrMatrix> qr = label.trackUrl.isEmpty() ? std::nullopt : qrMatrix(label.trackUrl);
    // Zero means no QR beside the sender, and the sender lines then use the full width. At a width
    // of 800 the scale is 1.39 and the QR gets 183 pixels.
    const double q = qr && !narrow ? std::floor(132 * s) : 0;
    const double tw = q > 0 ? iw - (12 * s + q) : iw;
    const double y0 = c.y;
    // The sender column has its own cursor; `y0` stays the top for the QR, and the label goes on
    // below the lower of the two.
    double cur = y0;
    auto senderLine = [&](const QString &text, double size, bool bold) {
        const TextBox box = c.tp(text, size, bold, kLabelInk, 2, tw);
        c.pic.addText(box, QPointF(m, cur));
        cur += box.height() + 2 * s;
    };
    senderLine(QStringLiteral("ຜູ້ສົ່ງ: ") + label.senderName, 22, true);
    if (!label.senderPhone.isEmpty())
        senderLine(QStringLiteral("ໂທ ") + label.senderPhone, 22, false);
    senderLine(QStringLiteral("ອໍເດີ #") + label.orderNo, 30, true);
    if (label.createdMs > 0)
        senderLine(QDateTime::fromMSecsSinceEpoch(label.createdMs).toString(QStringLiteral("dd/MM/yyyy HH:mm")), 18,
                false);
    if (q > 0 && qr) {
        const int n = qr->size;
        // Whole-pixel modules all come out the same size: 183 pixels for 33 modules give 5 each, a
        // code of 165 ending at the right margin.
        const double ms = std::clamp(std::floor(q / n), 1.0, 100.0);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                if (qr->at(j, k))
                    c.pic.addBar(QRectF(W - m - n * ms + k * ms, y0 + j * ms, ms, ms));
        cur = std::max(cur, y0 + n * ms);
    }
    c.y = cur;

    // 14. On a narrow label the QR stands centred under the sender block.
    if (narrow && qr) {
        const int n = qr->size;
        // Up to three quarters of the inner width, but at most 7 pixels a module: 45 modules get 6
        // at a width of 384 and 7 at 576. The corner is floored too, which puts module edges on
        // whole pixels.
        const double ms = std::clamp(std::floor(iw * 0.75 / n), 1.0, 7.0);
        const double left = std::floor((W - n * ms) / 2);
        const double top = std::floor(c.y + 10 * s);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                if (qr->at(j, k))
                    c.pic.addBar(QRectF(left + k * ms, top + j * ms, ms, ms));
        c.y = top + n * ms + 4 * s;
        const TextBox cap = c.tp(QStringLiteral("ສະແກນຕິດຕາມອໍເດີ"), 18, false, kLabelInk, 3, iw, true);
        c.putCentred(cap, m, c.y, iw);
        c.y += cap.height();
    }
    c.y += m;
    // Has to come last, when the cursor has passed all content. Rounding up keeps a final fraction
    // of a pixel row.
    c.pic.setSize(QSizeF(std::ceil(W), std::ceil(c.y)));
    return c.pic;
}

QByteArray buildShippingLabelPng(const ShippingLabel &label, double width, bool showPaid)
{
    return imageToPng(shippingLabelPicture(label, width, showPaid).toImage());
}

} // namespace core
