#pragma once

// Printing barcode labels of products: the lines are built (missing codes made and stored,
// data::LabelCodeBook), a print of nothing is refused with a dialog, more than 400 labels ask
// first, the destination is asked with the first label as the sample, and the labels go to
// the label printer, the receipt printer or A4 sheets. Failures show the printer problem
// dialog. For the label print page and the stock screen's label action. Event-loop thread.

#include "core/catalogue/lists/label_items.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>

class QWidget;

namespace data {
class PosRepository;
}

namespace ui {

// More labels than this ask before printing.
inline constexpr int kLabelsWithoutAsking = 400;

// `screen` is the asking page (held in a QPointer: work that finds it gone asks nothing more).
// `repo` and `printing`'s parts must outlive the task.
QCoro::Task<> printProductLabels(QWidget *screen, data::PosRepository &repo, PrintingServices printing,
        QList<core::Product> products, core::LabelCopyMode mode, int count);

} // namespace ui
