#pragma once

// Product labels printed on paper: on the label printer, one PDF page per roll row exactly as
// large as the row, sent to that printer by its system name (falling back to the receipt-class
// printing); or on A4 sheets of 3 × 8 stickers of 70 × 37 mm, returned for the caller to
// print. The style, the roll and the shop name are read from the preferences at every print.
// Event-loop thread.

#include "core/print/pages/page_document.h"
#include "core/print/transport/print_compat_io.h"
#include "core/render/label_paper.h"
#include "core/render/label_style.h"

#include <QCoro/QCoroTask>

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// Prints every label and answers the Lao message for the user: sent to the named printer,
// that printer failed (the receipt-class printing took the pages), no label printer chosen, or
// no labels. `paper` absent: the stored roll. Errors of drawing and of the fallback reach the
// caller.
QCoro::Task<QString> printLabelsOnLabelPrinter(QList<LabelPrintData> records,
        std::optional<LabelPaper> paper, PrintSystem sys, QString currency);

// The label image of every sticker of the A4 sheets, copies expanded, in order: a label is
// rendered once (70 × 37 mm at 12 dots per mm, inset 3 mm, with a border) and the same image
// stands for each of its copies and for every record with the same name, second line, code
// and price.
QList<QImage> a4LabelImages(const QList<LabelPrintData> &records, const LabelStyle &style,
        const QString &shopName, const QString &currency);

// A4 pages of 24 stickers, 3 across and 8 down from 0.5 mm below the top, zero margins.
PageDocument buildLabelsA4Pdf(
        const QList<LabelPrintData> &records, const base::Prefs &prefs, const QString &currency);

} // namespace core
