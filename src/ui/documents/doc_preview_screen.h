#pragma once

// The preview of a document as it prints: its first page scaled to the window, the signature
// and stamp dragged into place over it, and the three ways out (print, PDF to save or share,
// picture to share). One action runs at a time; a failure shows the error dialog named after
// the action and leaves the screen usable. The document is changed in place and not saved:
// the screen that opened the preview saves it when the preview closes.

#include "core/print/pages/page_document.h"
#include "core/print/transport/print_compat_io.h"
#include "docs/invoice_document.h"
#include "ui/documents/doc_preview_model.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace data {
class FileShare;
}

namespace ui::documents {

class DragBox;
class DocSheet;

struct DocPreviewServices
{
    // Hands a document to the document printer (direct or through the print dialog).
    std::function<QCoro::Task<>(core::PageDocument doc, QString jobName, core::PageFormat format)> print;
    data::FileShare *share = nullptr;
    QString tempDir; // where the picture to share is written
};

// The program's ways out: the document printer of `sys` (direct or the print dialog) and the
// saves and shares of `share`.
DocPreviewServices docPreviewServices(core::PrintSystem sys, data::FileShare *share);

class DocPreviewScreen : public QWidget
{
    Q_OBJECT

public:
    DocPreviewScreen(std::shared_ptr<core::InvoiceDoc> doc, core::CompanySettings company,
            DocPreviewServices services, QWidget *parent = nullptr);
    ~DocPreviewScreen() override;

    DocPreviewModel &model() { return _model; }
    bool busy() const { return _busy; }
    // The page as shown now.
    const docs::DocPage &page() const { return _page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void relayout();
    void afterFirstPaint();
    void setBusy(bool busy);
    void runAction(const QString &failTitle, std::function<QCoro::Task<>()> action);
    QCoro::Task<> printNow();
    QCoro::Task<> pdfNow();
    QCoro::Task<> pngNow();

    DocPreviewModel _model;
    DocPreviewServices _services;
    docs::DocPage _page;
    bool _busy = false;
    bool _placed = false;
    QToolButton *_png = nullptr;
    QToolButton *_pdf = nullptr;
    QPushButton *_print = nullptr;
    QScrollArea *_scroll = nullptr;
    DocSheet *_sheet = nullptr;
    DragBox *_stampBox = nullptr;
    DragBox *_sigBox = nullptr;
};

} // namespace ui::documents
