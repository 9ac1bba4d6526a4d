/*
 * Reads and writes the label roll settings, one preference key per field, and derives the roll's
 * width and its description from them. Each key joins a stored name with a reader that supplies
 * the default and a writer that makes the JSON value. load() and save() go through the same keys,
 * so a new field needs a key and a line in both.
 */
#include "core/render/label_paper.h"

#include "base/pref_key.h"
#include "base/prefs.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// The label paper's keys, each defaulting to a new LabelPaper's value.
template <double LabelPaper::*Field>
double paperMm(const std::optional<base::Json> &stored)
{
    // The default comes from a fresh struct, so the initialisers in the header are the only place
    // where defaults are written down. Changing one there also changes it for devices that have no
    // stored value.
    return base::prefDouble(stored).value_or(LabelPaper().*Field);
}

// The same scheme as paperMm, for text fields.
template <QString LabelPaper::*Field>
QString paperText(const std::optional<base::Json> &stored)
{
    return base::prefText(stored).value_or(LabelPaper().*Field);
}

// The limit is applied on reading only: a stored 9 comes back as 4 and a 0 as 1, while save()
// writes the number as it is. Clamping happens in 64 bits before the cast, so a huge stored number
// cannot wrap into the range.
const base::PrefKey<int> kCols{QLatin1String("label_cols"),
        [](const std::optional<base::Json> &stored) {
            return int(std::clamp<qint64>(base::prefInt(stored).value_or(LabelPaper().cols), 1, 4));
        },
        [](const int &cols) { return base::Json(cols); }};
// The quoted names are the stored format; renaming one would make existing devices fall back to
// the default for that field. The lengths are passed on as read, with no range applied here.
const base::PrefKey<double> kW{QLatin1String("label_w_mm"), paperMm<&LabelPaper::w>, base::doubleJson};
const base::PrefKey<double> kH{QLatin1String("label_h_mm"), paperMm<&LabelPaper::h>, base::doubleJson};
const base::PrefKey<double> kColGap{QLatin1String("label_col_gap_mm"), paperMm<&LabelPaper::colGap>, base::doubleJson};
const base::PrefKey<double> kRowGap{QLatin1String("label_row_gap_mm"), paperMm<&LabelPaper::rowGap>, base::doubleJson};
const base::PrefKey<double> kSide{QLatin1String("label_side_mm"), paperMm<&LabelPaper::side>, base::doubleJson};
const base::PrefKey<double> kOffsetX{QLatin1String("label_offset_x_mm"), paperMm<&LabelPaper::offsetX>, base::doubleJson};
const base::PrefKey<QString> kPrinterName{
        QLatin1String("label_printer_name"), paperText<&LabelPaper::printerName>, base::textJson};
const base::PrefKey<QString> kMode{QLatin1String("label_mode"), paperText<&LabelPaper::mode>, base::textJson};
const base::PrefKey<bool> kFlip{QLatin1String("label_flip"),
        [](const std::optional<base::Json> &stored) { return base::prefBool(stored).value_or(LabelPaper().flip); },
        base::boolJson};

} // namespace

// Each field is read on its own, so one missing value does not affect the others.
LabelPaper LabelPaper::load(const base::Prefs &prefs)
{
    LabelPaper p;
    p.cols = kCols.read(prefs);
    p.w = kW.read(prefs);
    p.h = kH.read(prefs);
    p.colGap = kColGap.read(prefs);
    p.rowGap = kRowGap.read(prefs);
    p.side = kSide.read(prefs);
    p.offsetX = kOffsetX.read(prefs);
    p.printerName = kPrinterName.read(prefs);
    p.mode = kMode.read(prefs);
    p.flip = kFlip.read(prefs);
    return p;
}

void LabelPaper::save(base::Prefs &prefs) const
{
    kCols.write(prefs, cols);
    kW.write(prefs, w);
    kH.write(prefs, h);
    kColGap.write(prefs, colGap);
    kRowGap.write(prefs, rowGap);
    kSide.write(prefs, side);
    kOffsetX.write(prefs, offsetX);
    kPrinterName.write(prefs, printerName);
    kMode.write(prefs, mode);
    kFlip.write(prefs, flip);
}

double LabelPaper::rollWidth() const
{
    // Gaps lie only between labels, so a single column has none: 2 × 1 + 1 × 32 = 34 mm. The
    // sideways offset is left out, as it moves the labels and not the edge of the roll.
    return 2 * side + cols * w + (cols - 1) * colGap;
}

QString LabelPaper::sizeText() const
{
    return QString::number(cols) + QStringLiteral(" ດວງ · ") + mm(w) + u'×' + mm(h) + QStringLiteral(" mm (ມ້ວນ ")
            + mm(rollWidth()) + QStringLiteral(" mm)");
}

QString LabelPaper::mm(double length)
{
    // Only an exactly whole length loses its decimal; 31.96 is rounded in the other branch and
    // reads "32.0".
    if (length == std::floor(length))
        return QString::number(length, 'f', 0);
    return QString::number(length, 'f', 1);
}

} // namespace core
