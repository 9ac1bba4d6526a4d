#pragma once

// The documents home without its widgets: every stored document read again at each redraw,
// the type, unpaid and search filters, the day groups, the summary figures, the selected
// document and its seller block for the preview, and the actions on one document (the menu's
// lines, convert, mark paid, copy, delete). Event-loop thread.

#include "core/documents/doc_models.h"
#include "data/documents/doc_store.h"

#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>

#include <optional>

namespace ui::documents {

// How the home shows a document's state: the first rule that holds of overdue, paid, an
// unpaid invoice, sent, else draft.
struct DocStatusLook
{
    QString label;
    QRgb color;
};
DocStatusLook docStatusLook(const core::InvoiceDoc &doc, qint64 nowMs);

// "ໃບສະເໜີ", "ແຈ້ງໜີ້", ... as the chips and the quick tiles name the types.
QString docShortName(core::DocType type);
// "ມື້ນີ້", "ມື້ວານ", else dd/MM/yyyy (earlier days and future ones alike), by local dates.
QString docDayLabel(qint64 dateMs, qint64 nowMs);
// "25,000 ກີບ".
QString docMoneyText(qint64 amount, const QString &currency);

struct DocStats
{
    int openQuotations = 0; // quotations not paid
    qint64 unpaidSum = 0;   // outstanding of invoices not paid
    int unpaidInvoices = 0;
    qint64 receivedThisMonth = 0; // totals of receipts dated in the current month
};
DocStats docStats(const QList<core::InvoiceDoc> &docs, qint64 nowMs);

struct DocMenuLine
{
    QString key;
    QString text;
    QString icon;
    std::optional<QRgb> color;
};
// The action menu of `doc`, in menu order; "cart" only when the host can pull into a cart.
QList<DocMenuLine> docMenuLines(const core::InvoiceDoc &doc, bool canPull);

struct DocDayGroup
{
    QString label;
    QList<core::InvoiceDoc> docs;
};

class DocumentsModel
{
public:
    static constexpr int kWideFrom = 980;
    static constexpr int kPreviewLines = 15;

    explicit DocumentsModel(data::DocHost host);

    const data::DocHost &host() const { return _host; }
    static bool isWide(int width) { return width >= kWideFrom; }

    // Reads every document again and filters them.
    void reload();
    const QList<core::InvoiceDoc> &all() const { return _all; }
    const QList<core::InvoiceDoc> &shown() const { return _shown; }
    // Whether another live document carries this one's number (two devices numbered offline),
    // as of the last reload.
    bool numberShared(const core::InvoiceDoc &doc) const { return _sharedNumbers.contains(doc.number.trimmed()); }
    QList<DocDayGroup> groups(qint64 nowMs) const;
    int countOf(std::optional<core::DocType> type) const;
    DocStats stats(qint64 nowMs) const { return docStats(_all, nowMs); }

    std::optional<core::DocType> typeFilter() const { return _type; }
    bool unpaidOnly() const { return _unpaid; }
    const QString &query() const { return _query; }
    // A type (none: all); the unpaid filter goes off.
    void chooseType(std::optional<core::DocType> type);
    // Invoices not paid.
    void chooseUnpaid();
    void clearUnpaid() { _unpaid = false; }
    void setQuery(const QString &text) { _query = text.trimmed(); }
    // Whether the rail marks `type` (none: "ທັງໝົດ"): never while the unpaid filter is on.
    bool railMarks(std::optional<core::DocType> type) const { return !_unpaid && _type == type; }

    std::optional<QString> selectedId() const { return _selectedId; }
    void select(std::optional<QString> id) { _selectedId = std::move(id); }
    // The document the preview shows: the selected one when listed, else the first listed.
    std::optional<core::InvoiceDoc> selected() const;

    // Whether the seller block of `doc` must be asked for (its "id/type" key changed), noting
    // the new key.
    bool takeSellerKey(const core::InvoiceDoc &doc);
    void clearSellerKey() { _sellerKey.reset(); }
    const std::optional<QString> &sellerKey() const { return _sellerKey; }

    // What the preview draws: the whole document up to 15 lines, else its first 15 lines as a
    // page that is not the last.
    static core::InvoiceDoc previewView(const core::InvoiceDoc &doc);
    // "<title> · N ລາຍການ[ · ກຳນົດ dd/MM/yyyy]".
    static QString rowSubtitle(const core::InvoiceDoc &doc);

    // The actions. New documents are not stored until the editor saves them.
    void markPaid(core::InvoiceDoc &doc);
    core::InvoiceDoc convert(const core::InvoiceDoc &doc, core::DocType type);
    core::InvoiceDoc duplicate(const core::InvoiceDoc &doc);
    void remove(const core::InvoiceDoc &doc);
    core::InvoiceDoc blank(core::DocType type);

private:
    bool passes(const core::InvoiceDoc &doc) const;

    data::DocHost _host;
    QList<core::InvoiceDoc> _all;
    QList<core::InvoiceDoc> _shown;
    QSet<QString> _sharedNumbers;
    std::optional<core::DocType> _type;
    bool _unpaid = false;
    QString _query;
    std::optional<QString> _selectedId;
    std::optional<QString> _sellerKey;
};

} // namespace ui::documents
