#pragma once

// The sheet in which staff choose how a batch of parcel labels is printed (receipt printer,
// stickers of a size, A4 sheets of 2 to 8), whether transfer labels carry the paid frame, with
// a preview drawn from real label pictures, then print. Keys: "label-format-<name>",
// "label-a4-<n>", "label-sticker-<w>x<h>", "label-sticker-custom", "label-width",
// "label-height", "label-size-error", "label-paid", "label-preview", "label-preview-image",
// "label-summary", "label-print", "label-title".

#include "core/print/pages/shipping_label_print.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace base {
class Prefs;
}

namespace ui {

namespace kit {
class TextField;
}

// The sheet's summary line and print button text.
QString labelSheetSummary(core::LabelFormat format, int count, int perPage, int w, int h);
QString labelSheetButton(core::LabelFormat format, int count, int perPage);
// The sticker preview box: the longer side 220.
QSizeF stickerPreviewSize(int w, int h);

class LabelPrintSheet : public ModalDialog
{
    Q_OBJECT
public:
    using PrintFn = std::function<QCoro::Task<>(core::LabelLayout)>;
    LabelPrintSheet(int labelCount, QList<QByteArray> pngs, std::optional<QList<QByteArray>> unpaidPngs,
                    core::LabelLayout layout, PrintFn onPrint);

    void setOnPrint(PrintFn onPrint) { _onPrint = std::move(onPrint); }
    core::LabelLayout layout() const;
    bool custom() const { return _custom; }
    const std::optional<QString> &sizeError() const { return _sizeError; }

private:
    void refresh();
    void rebuildPreview();
    void readCustom();
    void print();

    int _count;
    QList<QByteArray> _pngs;
    std::optional<QList<QByteArray>> _unpaid;
    PrintFn _onPrint;
    core::LabelFormat _f;
    int _n;
    int _w;
    int _h;
    bool _paid;
    bool _custom;
    bool _printing = false;
    std::optional<QString> _sizeError;
    QWidget *_a4Row;
    QWidget *_stickerBox;
    QWidget *_customRow;
    kit::TextField *_wc;
    kit::TextField *_hc;
    QLabel *_errorLine;
    QLabel *_thermalNote;
    QWidget *_preview;
    QLabel *_summary;
    QPushButton *_button;
};

// Opens the sheet for `labels` over `context` with the remembered layout; prints through
// `output` and shows "ສົ່ງໄປພິມແລ້ວ n ໃບ" or the failure on the message bar after closing.
// `prefs` and `output` must outlive the sheet.
void showLabelPrintDialog(QWidget *context, QList<core::ShippingLabel> labels, base::Prefs &prefs, core::LabelOutput &output);

} // namespace ui
