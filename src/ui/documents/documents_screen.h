#pragma once

// The home of a shop's business documents: every document grouped by day with filters by
// type and unpaid invoices, a search, three summary cards and quick creation; on a wide window
// a rail of types and a live preview of the selected document. The actions on one document
// (edit, view and print, convert, mark paid, pull into the cart, copy, delete) start here.
// The list is read from the store again at every redraw; DocumentsModel holds the logic.

#include "ui/documents/doc_preview_screen.h"
#include "ui/documents/doc_settings_screen.h"
#include "ui/documents/documents_model.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace ui::documents {

class DocPageCard;

class DocumentsScreen : public QWidget
{
    Q_OBJECT
public:
    DocumentsScreen(data::DocHost host, DocPreviewServices outputs, DocPickerFactory pickers,
            QWidget *parent = nullptr);

    DocumentsModel &model() { return _model; }
    bool isWide() const { return _wide; }
    void refresh();

    // The actions on one document; each completes when the user is done with it.
    QCoro::Task<> menu(core::InvoiceDoc doc);
    void open(core::InvoiceDoc doc);
    QCoro::Task<> printDoc(core::InvoiceDoc doc);
    QCoro::Task<bool> confirmDelete(core::InvoiceDoc doc);
    QCoro::Task<> newDocument();
    void openSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void runKey(const QString &key, core::InvoiceDoc doc);
    QWidget *quickTiles(QWidget *parent);
    QWidget *statCards(QWidget *parent);
    QWidget *typeChips(QWidget *parent);
    QWidget *rail();
    QWidget *row(const core::InvoiceDoc &doc, QWidget *parent);
    QWidget *emptyState(QWidget *parent);
    QWidget *previewPanel();
    void placeFab();
    qint64 nowMs() const;

    DocumentsModel _model;
    DocPreviewServices _outputs;
    DocPickerFactory _pickers;
    bool _wide = false;
    QHBoxLayout *_body;
    QLineEdit *_search;
    QPushButton *_newTop;
    QPushButton *_fab;
    QWidget *_railHolder = nullptr;
    QWidget *_listHolder = nullptr;
    QWidget *_previewHolder = nullptr;
    std::optional<core::CompanySettings> _seller;
    quint64 _sellerTicket = 0;
    // While refresh() builds the body: a seller record that arrives at once is drawn by the
    // panel being built, never by a second build inside the first.
    bool _building = false;
};

} // namespace ui::documents
