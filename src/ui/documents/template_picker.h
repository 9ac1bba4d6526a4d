#pragma once

// The look picker: a bottom sheet that changes the six look keys of one document in place,
// with thumbnails of every template drawn by the page renderer on a sample document. Every
// change is on the document when `onChanged` runs; closing the sheet keeps it.

#include "core/documents/doc_models.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace ui::documents {

class TemplatePicker : public ModalDialog
{
    Q_OBJECT
public:
    TemplatePicker(std::shared_ptr<core::InvoiceDoc> doc, std::function<void()> onChanged);

    // The object names of the sections shown now, top to bottom.
    QStringList sections() const;

    // A template's thumbnail for the document's font, accent and letter style: the top of an
    // A4 sample page, scaled to `width`.
    static QImage templateThumb(const QString &key, const core::InvoiceDoc &doc, int width);
    // A table style as header bar and three rows in one colour.
    static QImage tableThumb(const QString &key, QRgb color);

private:
    void rebuild();
    void change(const std::function<void(core::InvoiceDoc &)> &edit);
    // templateThumb, drawn once per look while the sheet is open.
    QImage keptThumb(const QString &key, const core::InvoiceDoc &doc, int width);

    std::shared_ptr<core::InvoiceDoc> _doc;
    std::function<void()> _onChanged;
    QWidget *_content = nullptr;
    QVBoxLayout *_holder;
    QHash<QString, QImage> _thumbs; // by look and width
};

// Opens the picker over `context`; returns at once (the sheet reports through `onChanged`).
TemplatePicker *showTemplatePicker(QWidget *context, std::shared_ptr<core::InvoiceDoc> doc,
        std::function<void()> onChanged);

} // namespace ui::documents
