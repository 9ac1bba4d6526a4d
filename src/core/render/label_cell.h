#pragma once

// One product label laid out inside a rectangle of a picture, under the device's label style:
// a QR beside the texts when there is a QR and something to write beside it, otherwise the
// lines stacked with the symbol between title and price. The label-printer rows, the A4 sheet
// and the previews all draw their cells with it. `scale` is the drawing density over 8 dots
// per mm (1 for the label printer, 1.5 for the A4 sheet at 12 dots per mm).

#include "core/render/label_style.h"

#include <QRectF>
#include <QString>

namespace core {

class Picture;

struct LabelCellText
{
    QString shop; // shop name or ""
    QString sub; // second line
    double scale = 1;
};

// `priceText` is complete (labelPriceText of the record's price). A code the encoder refuses
// throws LabelCodeError.
void paintLabelCell(Picture &picture, const QRectF &rect, const LabelStyle &style, const QString &code,
        const QString &name, const QString &priceText, const LabelCellText &extra = {});

} // namespace core
