#pragma once

// The document editor without widgets: the eight texts typed into the page (made from the
// document on first use), the unsaved-changes flag, what the page shows for the document's
// type and look, the totals as typed, and the editor's operations: choosing a type, adding
// and removing lines, taking a product or a member from a pick list, copying the texts into
// the document, saving, and the steps around the preview. Edits the shared document in place.

#include "core/documents/doc_models.h"
#include "data/documents/doc_store.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace ui::documents {

enum class EditorText { name, phone, addr, disc, paid, ltitle, subject, body };

class DocEditorModel
{
public:
    DocEditorModel(data::DocHost host, std::shared_ptr<core::InvoiceDoc> doc);

    core::InvoiceDoc &doc() { return *_doc; }
    const core::InvoiceDoc &doc() const { return *_doc; }
    std::shared_ptr<core::InvoiceDoc> sharedDoc() const { return _doc; }
    const data::DocHost &host() const { return _host; }

    // Amounts typed with "," groups: a number rounded half away from zero, 0 otherwise.
    static qint64 parseAmount(const QString &text);
    // A whole number as typed (0 and negatives kept); 1 for anything else.
    static qint64 parseQty(const QString &text);
    // The text a money field starts with: empty below 1, else grouped by thousands.
    static QString moneyFieldText(qint64 value);
    // The range the date picker offers around `today`: 1 January three years before and after.
    static std::pair<QDate, QDate> dateRange(const QDate &today);
    // dd/MM/yyyy, or "—" when none.
    static QString dateText(std::optional<qint64> epochMs);

    // The text of one field, made from the document when first asked for.
    QString text(EditorText field);
    // A typed change: only the flag for plain texts; the totals follow the money fields.
    void setText(EditorText field, const QString &value);

    bool dirty() const { return _dirty; }
    // Any change written straight into the document.
    void touch() { _dirty = true; }

    QString title() const;
    QString currencyWord() const;
    // Grouped amount, a blank and the currency's word.
    QString amountText(qint64 amount) const;

    // Delivery notes and the letter look show units and notes in place of prices.
    bool noPriceMode() const;
    bool showsLetterCard() const;
    bool showsAmounts() const { return !noPriceMode(); }
    bool showsPaidField() const;
    bool showsTotalsSwitch() const { return !noPriceMode(); }
    bool showsWarrantyFields() const;
    bool showsStatus() const;
    // "ໃຊ້ໄດ້ຮອດ" for a quotation, "ກຳນົດຈ່າຍ" for an invoice, none for the other types.
    std::optional<QString> dueLabel() const;
    QString itemsTitle() const;

    qint64 subtotal() const { return _doc->subtotal(); }
    qint64 typedDiscount();
    qint64 grandTotal();
    QString totalWords();

    // A new type clears the number; a receipt is paid, also when chosen again.
    void chooseType(core::DocType type);
    void setStatus(core::DocStatus status);
    void setDate(qint64 epochMs);
    void setDueDate(std::optional<qint64> epochMs);

    void addLine();
    void removeLine(int index);
    void setLineText(int index, QString core::LineItem::*field, const QString &value);
    void setLineQty(int index, const QString &text);
    void setLinePrice(int index, const QString &text);

    // The subtitle of a product in the product pick list.
    QString productSubtitle(const core::DocProduct &product) const;
    // A new line of quantity 1 for the product; the same product twice gives two lines.
    void addProduct(const core::DocProduct &product);
    // The customer's name and phone (an empty phone too) and, when it has one, address.
    void pickCustomer(const core::DocCustomer &customer);

    // The texts into the document: names and letter heads trimmed, amounts parsed.
    void pull();
    // Pulls and stores; returns the message naming the number.
    QString save();
    // Leaving with "save": pulls and stores, no message.
    void saveOnLeave();
    // Before the preview: pulls, stores when unnumbered, loads the seller block (none when
    // the loader fails; the failure is logged).
    QCoro::Task<std::optional<core::CompanySettings>> beforePreview();
    // After the preview: stores again and clears the flag.
    void afterPreview();

private:
    data::DocHost _host;
    std::shared_ptr<core::InvoiceDoc> _doc;
    QMap<EditorText, QString> _texts;
    bool _dirty = false;

    void storeDoc();
};

} // namespace ui::documents
