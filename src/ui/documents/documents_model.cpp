/*
 * Prepares what a list of documents shows: status labels, day headings, totals, menu entries, and
 * the filtered and selected documents. reload() reads the store and applies the filters, and
 * groups() and selected() work from that result. Choosing a filter, marking as paid or removing
 * does not refresh the lists, so reload() has to follow. The free functions that depend on the
 * present day take the time as an argument.
 */
#include "ui/documents/documents_model.h"

#include "core/documents/doc_format.h"

#include <QDateTime>

namespace ui::documents {

namespace {

// The date is taken in the system's time zone, so a day changes at local midnight.
QDate docLocalDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date();
}

} // namespace

// The order of the tests decides the label. Overdue comes before all others, and an unpaid invoice
// shows as outstanding whether it is a draft or sent, because its type is tested before the sent
// status.
DocStatusLook docStatusLook(const core::InvoiceDoc &doc, qint64 nowMs)
{
    if (doc.isOverdue(nowMs))
        return {QStringLiteral("ເກີນກຳນົດ"), 0xFFC62828};
    if (doc.status == core::DocStatus::paid)
        return {QStringLiteral("ຈ່າຍແລ້ວ"), 0xFF2E7D32};
    if (doc.type == core::DocType::invoice)
        return {QStringLiteral("ຄ້າງຮັບ"), 0xFFD84315};
    if (doc.status == core::DocStatus::sent)
        return {QStringLiteral("ສົ່ງແລ້ວ"), 0xFFB7791F};
    return {QStringLiteral("ຮ່າງ"), 0xFF9E9E9E};
}

QString docShortName(core::DocType type)
{
    switch (type) {
    case core::DocType::quotation:
        return QStringLiteral("ໃບສະເໜີ");
    case core::DocType::invoice:
        return QStringLiteral("ແຈ້ງໜີ້");
    case core::DocType::receipt:
        return QStringLiteral("ຮັບເງິນ");
    case core::DocType::delivery:
        return QStringLiteral("ສົ່ງຂອງ");
    case core::DocType::warranty:
        return QStringLiteral("ຮັບປະກັນ");
    case core::DocType::po:
        return QStringLiteral("ສັ່ງຊື້");
    }
    return {};
}

QString docDayLabel(qint64 dateMs, qint64 nowMs)
{
    const QDate day = docLocalDate(dateMs);
    // Counts calendar days, not spans of 24 hours: a document from 23:50 seen at 00:10 gives 1 and
    // reads as yesterday. A future date gives a negative number and is written out as a date.
    const qint64 diff = day.daysTo(docLocalDate(nowMs));
    if (diff == 0)
        return QStringLiteral("ມື້ນີ້");
    if (diff == 1)
        return QStringLiteral("ມື້ວານ");
    return core::shortDate(day);
}

QString docMoneyText(qint64 amount, const QString &currency)
{
    return core::groupThousands(amount) + QLatin1Char(' ') + core::curName(currency);
}

DocStats docStats(const QList<core::InvoiceDoc> &docs, qint64 nowMs)
{
    DocStats s;
    const QDate today = docLocalDate(nowMs);
    for (const core::InvoiceDoc &d : docs) {
        const bool paid = d.status == core::DocStatus::paid;
        if (d.type == core::DocType::quotation && !paid)
            ++s.openQuotations;
        // Unpaid invoices count whatever their date, and the sum takes what is still outstanding,
        // not the total.
        if (d.type == core::DocType::invoice && !paid) {
            ++s.unpaidInvoices;
            s.unpaidSum += d.outstanding();
        }
        if (d.type == core::DocType::receipt) {
            const QDate day = docLocalDate(d.dateMs);
            // The year is compared as well, or a receipt from the same month of last year would be
            // added.
            if (day.year() == today.year() && day.month() == today.month())
                s.receivedThisMonth += d.total();
        }
    }
    return s;
}

// Editing and printing come first, copying and deleting last, and the entries between depend on
// type and status. An unpaid invoice with canPull false gives edit, print, to_receipt,
// to_delivery, paid, dup, del; a delivery note gives only edit, print, dup, del. An entry with
// nullopt brings no colour of its own.
QList<DocMenuLine> docMenuLines(const core::InvoiceDoc &doc, bool canPull)
{
    using core::DocType;
    QList<DocMenuLine> out{{QStringLiteral("edit"), QStringLiteral("ແກ້ໄຂ"), QStringLiteral("edit"), std::nullopt},
            {QStringLiteral("print"), QStringLiteral("ເບິ່ງ / ພິມ / ສົ່ງ"), QStringLiteral("print"), std::nullopt}};
    if (doc.type == DocType::quotation)
        out.append({QStringLiteral("to_invoice"), QStringLiteral("ປ່ຽນເປັນ ໃບບິນເກັບເງິນ"), QStringLiteral("receipt_long"), 0xFFF57C00});
    if (doc.type == DocType::quotation || doc.type == DocType::invoice)
        out.append({QStringLiteral("to_receipt"), QStringLiteral("ອອກ ໃບຮັບເງິນ"), QStringLiteral("paid"), 0xFF2E7D32});
    if (doc.type != DocType::delivery)
        out.append({QStringLiteral("to_delivery"), QStringLiteral("ອອກ ໃບສົ່ງຂອງ"), QStringLiteral("local_shipping"), 0xFF6D4AAB});
    if (doc.type == DocType::invoice && doc.status != core::DocStatus::paid)
        out.append({QStringLiteral("paid"), QStringLiteral("ໝາຍວ່າ ຈ່າຍແລ້ວ"), QStringLiteral("check_circle"), 0xFF2E7D32});
    if (canPull)
        out.append({QStringLiteral("cart"), QStringLiteral("ດຶງລົງກະຕ່າ ເພື່ອຂາຍ"), QStringLiteral("shopping_cart_checkout"), 0xFFF57C00});
    out.append({QStringLiteral("dup"), QStringLiteral("ສຳເນົາ"), QStringLiteral("content_copy"), std::nullopt});
    out.append({QStringLiteral("del"), QStringLiteral("ລຶບ"), QStringLiteral("delete"), 0xFFC62828});
    return out;
}

DocumentsModel::DocumentsModel(data::DocHost host)
    : _host(std::move(host))
{ }

void DocumentsModel::reload()
{
    _all = _host.store->all();
    _sharedNumbers = _host.store->duplicateNumbers();
    _shown.clear();
    for (const core::InvoiceDoc &d : std::as_const(_all))
        if (passes(d))
            _shown.append(d);
}

// The filters add up: a document must pass the type, the unpaid filter and the search. The search
// accepts a part of the number, customer name, phone or a tag.
bool DocumentsModel::passes(const core::InvoiceDoc &doc) const
{
    if (_type && doc.type != *_type)
        return false;
    if (_unpaid && (doc.type != core::DocType::invoice || doc.status == core::DocStatus::paid))
        return false;
    if (_query.isEmpty())
        return true;
    const QString q = _query.toLower();
    if (doc.number.toLower().contains(q) || doc.customerName.toLower().contains(q) || doc.customerPhone.contains(q))
        return true;
    for (const QString &tag : doc.tags)
        if (tag.toLower().contains(q))
            return true;
    return false;
}

QList<DocDayGroup> DocumentsModel::groups(qint64 nowMs) const
{
    QList<DocDayGroup> out;
    for (const core::InvoiceDoc &d : _shown) {
        const QString label = docDayLabel(d.dateMs, nowMs);
        // Searches all groups, not just the last, so documents of one day end up together even
        // when they are not neighbours in the list. The groups stand in the order in which their
        // first document appears.
        auto it = std::find_if(out.begin(), out.end(), [&](const DocDayGroup &g) { return g.label == label; });
        if (it == out.end())
            out.append(DocDayGroup{label, {d}});
        else
            it->docs.append(d);
    }
    return out;
}

// Counts before filtering, so the numbers stay the same whichever filter is chosen. No type means
// all documents.
int DocumentsModel::countOf(std::optional<core::DocType> type) const
{
    if (!type)
        return int(_all.size());
    return int(std::count_if(_all.begin(), _all.end(), [&](const core::InvoiceDoc &d) { return d.type == *type; }));
}

// Choosing a type also ends the unpaid filter, which would otherwise hide all documents but unpaid
// invoices.
void DocumentsModel::chooseType(std::optional<core::DocType> type)
{
    _type = type;
    _unpaid = false;
}

void DocumentsModel::chooseUnpaid()
{
    _type = core::DocType::invoice;
    _unpaid = true;
}

// Falls back to the first shown document when none is chosen or the chosen one is filtered out.
// The chosen id is kept in that case, so the document is selected again once it is shown.
std::optional<core::InvoiceDoc> DocumentsModel::selected() const
{
    if (_shown.isEmpty())
        return std::nullopt;
    if (_selectedId)
        for (const core::InvoiceDoc &d : _shown)
            if (d.id == *_selectedId)
                return d;
    return _shown.first();
}

// Tells whether the document differs from that of the last call, and remembers it. The type is
// part of the key, so the same id with another type counts as new, while a repeated call with both
// unchanged returns false.
bool DocumentsModel::takeSellerKey(const core::InvoiceDoc &doc)
{
    const QString key = doc.id + QLatin1Char('/') + core::docTypeName(doc.type);
    if (_sellerKey == key)
        return false;
    _sellerKey = key;
    return true;
}

// A document with exactly kPreviewLines lines is still returned whole; only a longer one is cut to
// its first lines.
core::InvoiceDoc DocumentsModel::previewView(const core::InvoiceDoc &doc)
{
    if (doc.items.size() <= kPreviewLines)
        return doc;
    return doc.pageView(0, kPreviewLines, false);
}

QString DocumentsModel::rowSubtitle(const core::InvoiceDoc &doc)
{
    // Lines with a blank description are not counted: five lines of which two are blank show as 3.
    const auto described = std::count_if(doc.items.begin(), doc.items.end(),
            [](const core::LineItem &l) { return !l.desc.trimmed().isEmpty(); });
    QString out = core::docTypeTitle(doc.type) + QStringLiteral(" · ") + QString::number(described) + QStringLiteral(" ລາຍການ");
    if (doc.type == core::DocType::invoice && doc.status != core::DocStatus::paid && doc.dueDateMs)
        out += QStringLiteral(" · ກຳນົດ ") + core::shortDateMs(*doc.dueDateMs);
    return out;
}

void DocumentsModel::markPaid(core::InvoiceDoc &doc)
{
    doc.status = core::DocStatus::paid;
    // The full total replaces any part payment recorded before. The caller's document is then
    // overwritten with what the store returns, so it matches the saved state.
    doc.paidAmount = doc.total();
    doc = _host.store->save(doc);
}

core::InvoiceDoc DocumentsModel::convert(const core::InvoiceDoc &doc, core::DocType type)
{
    return _host.store->convert(doc, type);
}

// The store lends only its clock and random source here; this method does not save the copy.
core::InvoiceDoc DocumentsModel::duplicate(const core::InvoiceDoc &doc)
{
    return doc.duplicate(_host.store->nowMs(), _host.store->random());
}

void DocumentsModel::remove(const core::InvoiceDoc &doc)
{
    _host.store->remove(doc);
    // The removed id must not stay chosen. The lists still hold the document until the next
    // reload().
    _selectedId.reset();
}

core::InvoiceDoc DocumentsModel::blank(core::DocType type)
{
    return _host.store->blank(type, _host.currency);
}

} // namespace ui::documents
