#include "core/render/label_paper.h"

#include "base/prefs.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

const QString kCols = QStringLiteral("label_cols");
const QString kW = QStringLiteral("label_w_mm");
const QString kH = QStringLiteral("label_h_mm");
const QString kColGap = QStringLiteral("label_col_gap_mm");
const QString kRowGap = QStringLiteral("label_row_gap_mm");
const QString kSide = QStringLiteral("label_side_mm");
const QString kOffsetX = QStringLiteral("label_offset_x_mm");
const QString kPrinterName = QStringLiteral("label_printer_name");
const QString kMode = QStringLiteral("label_mode");
const QString kFlip = QStringLiteral("label_flip");

} // namespace

LabelPaper LabelPaper::load(const base::Prefs &prefs)
{
    const LabelPaper d;
    LabelPaper p;
    p.cols = int(std::clamp<qint64>(prefs.getInt(kCols, d.cols), 1, 4));
    p.w = prefs.getDouble(kW, d.w);
    p.h = prefs.getDouble(kH, d.h);
    p.colGap = prefs.getDouble(kColGap, d.colGap);
    p.rowGap = prefs.getDouble(kRowGap, d.rowGap);
    p.side = prefs.getDouble(kSide, d.side);
    p.offsetX = prefs.getDouble(kOffsetX, d.offsetX);
    p.printerName = prefs.getString(kPrinterName, d.printerName);
    p.mode = prefs.getString(kMode, d.mode);
    p.flip = prefs.getBool(kFlip, d.flip);
    return p;
}

void LabelPaper::save(base::Prefs &prefs) const
{
    prefs.setInt(kCols, cols);
    prefs.setDouble(kW, w);
    prefs.setDouble(kH, h);
    prefs.setDouble(kColGap, colGap);
    prefs.setDouble(kRowGap, rowGap);
    prefs.setDouble(kSide, side);
    prefs.setDouble(kOffsetX, offsetX);
    prefs.setString(kPrinterName, printerName);
    prefs.setString(kMode, mode);
    prefs.setBool(kFlip, flip);
}

double LabelPaper::rollWidth() const
{
    return 2 * side + cols * w + (cols - 1) * colGap;
}

QString LabelPaper::sizeText() const
{
    return QString::number(cols) + QStringLiteral(" ດວງ · ") + mm(w) + u'×' + mm(h) + QStringLiteral(" mm (ມ້ວນ ")
            + mm(rollWidth()) + QStringLiteral(" mm)");
}

QString LabelPaper::mm(double length)
{
    if (length == std::floor(length))
        return QString::number(length, 'f', 0);
    return QString::number(length, 'f', 1);
}

} // namespace core
