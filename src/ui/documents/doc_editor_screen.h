#pragma once

// The full-page editor of one business document: type, dates and status, customer (with the
// member pick sheet), the letter heads of the letter look, one block per line (with the
// product pick sheet), amounts, what the page shows, and the bar with look, preview and save.
// The logic is DocEditorModel's; the screen rebuilds its cards when the document's shape
// changes (type, lines) and follows the typing otherwise.

#include "ui/documents/doc_editor_model.h"
#include "ui/documents/doc_preview_screen.h"

#include <QCoro/QCoroTask>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace ui::documents {

class DocEditorScreen : public QWidget
{
    Q_OBJECT

public:
    DocEditorScreen(data::DocHost host, std::shared_ptr<core::InvoiceDoc> doc,
            DocPreviewServices preview, QWidget *parent = nullptr);

    DocEditorModel &model() { return _model; }

    // The back action: closes at once without changes, else asks "ບັນທຶກກ່ອນອອກບໍ?".
    QCoro::Task<> leave();
    QCoro::Task<> save();
    QCoro::Task<> preview();

Q_SIGNALS:
    // The editor closed; the document is the one it was given, as edited.
    void closed(std::shared_ptr<core::InvoiceDoc> doc);

private:
    void rebuild();
    void refreshTotals();
    void close();
    QWidget *typeCard();
    QWidget *customerCard();
    QWidget *letterCard();
    QWidget *itemsCard();
    QWidget *itemBlock(int index);
    QWidget *amountsCard();
    QWidget *showCard();
    QWidget *dateTile(const QString &name, const QString &label, bool clearable);
    QLineEdit *textField(QWidget *parent, QLayout *into, const char *name, const QString &label,
            EditorText field, bool money = false);
    QPlainTextEdit *multiField(QWidget *parent, QLayout *into, const char *name,
            const QString &label, EditorText field);
    QCoro::Task<> pickCustomer();
    QCoro::Task<> addProduct();

    DocEditorModel _model;
    DocPreviewServices _preview;
    QLabel *_title;
    QWidget *_cards = nullptr;
    QVBoxLayout *_cardsLayout;
    QLabel *_subtotal = nullptr;
    QLabel *_total = nullptr;
    QLabel *_words = nullptr;
    QList<QLabel *> _lineAmounts;
    bool _closed = false;
};

} // namespace ui::documents
