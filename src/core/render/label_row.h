#pragma once

// Label bitmaps: one row of the label roll at the printer's 8 dots per mm, and one label alone
// (the A4 sheet's cells and the previews). Every cell is drawn by paintLabelCell under the
// device's label style. The thread that has the application object.

#include "core/render/label_paper.h"
#include "core/render/label_style.h"
#include "core/render/picture.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

// The records with their copies expanded (a count below 1 counting as 1, copies of one record
// side by side), cut into groups of `perRow` (at least 1); the last group may be shorter.
QList<QList<LabelPrintData>> labelRows(const QList<LabelPrintData> &records, int perRow);

struct LabelBitmap
{
    QByteArray png;
    int width = 0; // dots
    int height = 0;
};

// The roll's width × h at 8 dots per mm. Cell i stands at (side + i × (w + colGap) + offsetX)
// × 8 dots, w × 8 wide and the whole height; what the offset pushes past an edge is cut off.
// `shopName` is "" unless the style shows the shop. A code the encoder refuses throws
// LabelCodeError.
Picture labelRowPicture(const QList<LabelPrintData> &row, const LabelPaper &paper,
        const QString &shopName, const LabelStyle &style, const QString &currency);
LabelBitmap renderLabelRow(const QList<LabelPrintData> &row, const LabelPaper &paper,
        const QString &shopName, const LabelStyle &style, const QString &currency);

struct LabelCellOptions
{
    double wMm = 70;
    double hMm = 37;
    double dpm = 12; // dots per mm
    double insetMm = 0; // at the sides; four tenths of it at top and bottom
    bool border = false; // a light grey outline of one dot
};

// wMm × hMm at `dpm`, the label drawn at scale dpm / 8.
QImage renderLabelCellImage(const LabelPrintData &record, const LabelStyle &style,
        const QString &shopName, const QString &currency, const LabelCellOptions &options = {});
QByteArray renderLabelCellPng(const LabelPrintData &record, const LabelStyle &style,
        const QString &shopName, const QString &currency, const LabelCellOptions &options = {});

} // namespace core
