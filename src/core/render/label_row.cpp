/*
 * Arranges label records into printer rows and draws either a whole row or one single label.
 * labelRows repeats each record by its number of copies and cuts the sequence into rows, and each
 * row then becomes one picture as high as a label. Millimetres are turned into dots here, while
 * paintLabelCell does the layout inside each cell. Both PNG paths share encoded(), which throws
 * rather than hand on empty bytes.
 */
#include "core/render/label_row.h"

#include "base/error.h"
#include "core/common/image_png.h"
#include "core/render/label_cell.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

constexpr QRgb kBorderGrey = 0xFFC8C8C8; // red, green and blue 200

QByteArray encoded(const QImage &image)
{
    const QByteArray png = encodePng(image);
    if (png.isEmpty())
        throw base::Error(QStringLiteral("ສ້າງຮູບປ້າຍບໍ່ໄດ້"), QStringLiteral("label bitmap not encoded"));
    return png;
}

} // namespace

// Copies run on across records: A and B with two copies each at three per row give "A A B" and
// "B". A record with no copies to print adds nothing.
QList<QList<LabelPrintData>> labelRows(const QList<LabelPrintData> &records, int perRow)
{
    // With a size of 0 the comparison below would never match and all labels would end up in one
    // row.
    const int size = std::max(1, perRow);
    QList<QList<LabelPrintData>> rows;
    QList<LabelPrintData> current;
    for (const LabelPrintData &r : records) {
        for (int i = 0; i < r.printCopies(); ++i) {
            current.append(r);
            if (current.size() == size) {
                rows.append(current);
                current.clear();
            }
        }
    }
    if (!current.isEmpty())
        rows.append(current);
    return rows;
}

Picture labelRowPicture(const QList<LabelPrintData> &row, const LabelPaper &paper,
        const QString &shopName, const LabelStyle &style, const QString &currency)
{
    const double dpm = kLabelDotsPerMm;
    const double width = std::round(paper.rollWidth() * dpm);
    const double height = std::round(paper.h * dpm);
    Picture picture(QSizeF(width, height));
    // Records beyond the paper's columns are not drawn, and a short last row leaves its remaining
    // cells unpainted.
    const int cells = std::min<int>(int(row.size()), paper.cols);
    for (int i = 0; i < cells; ++i) {
        const LabelPrintData &r = row[i];
        // Each position is computed from the millimetres and not from the cell before it, so
        // rounding does not add up along the row. With the default paper the cells start at 8, 280
        // and 552 dots on a row of 816.
        const double left = std::round((paper.side + i * (paper.w + paper.colGap) + paper.offsetX) * dpm);
        paintLabelCell(picture, QRectF(left, 0, paper.w * dpm, height), style, r.code, r.name,
                labelPriceText(r.price, currency), {.shop = shopName, .sub = r.sub, .scale = 1});
    }
    return picture;
}

LabelBitmap renderLabelRow(const QList<LabelPrintData> &row, const LabelPaper &paper,
        const QString &shopName, const LabelStyle &style, const QString &currency)
{
    const QImage image = labelRowPicture(row, paper, shopName, style, currency).toImage();
    // The size is taken from the rendered image, so it always matches the encoded bytes.
    return {encoded(image), image.width(), image.height()};
}

QImage renderLabelCellImage(const LabelPrintData &record, const LabelStyle &style,
        const QString &shopName, const QString &currency, const LabelCellOptions &o)
{
    const double width = std::round(o.wMm * o.dpm);
    const double height = std::round(o.hMm * o.dpm);
    Picture picture(QSizeF(width, height));
    // A line of width 1 is centred on its path, so the half-dot inset puts it exactly on the
    // outermost dots.
    if (o.border)
        picture.addRect(QRectF(QPointF(0.5, 0.5), QPointF(width - 0.5, height - 0.5)), kBorderGrey, 1);
    const double inset = o.insetMm * o.dpm;
    // The inset is smaller above and below than at the sides: 2 mm at 12 dots per mm gives 24 dots
    // left and right but 9.6 at top and bottom.
    paintLabelCell(picture,
            QRectF(QPointF(inset, 0.4 * inset), QPointF(width - inset, height - 0.4 * inset)),
            style, record.code, record.name, labelPriceText(record.price, currency),
            {.shop = shopName, .sub = record.sub, .scale = o.dpm / kLabelDotsPerMm});
    return picture.toImage();
}

QByteArray renderLabelCellPng(const LabelPrintData &record, const LabelStyle &style,
        const QString &shopName, const QString &currency, const LabelCellOptions &options)
{
    return encoded(renderLabelCellImage(record, style, shopName, currency, options));
}

} // namespace core
