/*
 * Keeps typed texts in a map and writes the other edits straight into the shared document. text()
 * fills a map entry from the document on first use, setText() and pickCustomer() replace it, and
 * pull() copies all eight back, so the document's own names and amounts are out of date between
 * typing and pull(). Each way of saving ends in storeDoc(), which puts the store's answer into the
 * same shared object. The flag is cleared only after that, so a store that throws leaves the
 * changes marked as unsaved.
 */
#include "ui/documents/doc_editor_model.h"

#include "base/error.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/documents/doc_format.h"

#include <QDebug>

using core::DocStatus;
using core::DocType;

namespace ui::documents {

DocEditorModel::DocEditorModel(data::DocHost host, std::shared_ptr<core::InvoiceDoc> doc)
    : _host(std::move(host)), _doc(std::move(doc))
{
}

qint64 DocEditorModel::parseAmount(const QString &text)
{
    // "1,250.5" is read as 1250.5 and becomes 1251; an empty field gives 0.
    const std::optional<double> v = core::tryParseDouble(core::stripThousands(text));
    return v ? static_cast<qint64>(base::roundHalfAway(*v)) : 0;
}

qint64 DocEditorModel::parseQty(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 1;
}

QString DocEditorModel::moneyFieldText(qint64 value)
{
    return value < 1 ? QString() : core::groupThousands(value);
}

std::pair<QDate, QDate> DocEditorModel::dateRange(const QDate &today)
{
    return {QDate(today.year() - 3, 1, 1), QDate(today.year() + 3, 1, 1)};
}

QString DocEditorModel::dateText(std::optional<qint64> epochMs)
{
    return epochMs ? core::shortDateMs(*epochMs) : QStringLiteral("—");
}

QString DocEditorModel::text(EditorText field)
{
    // An entry wins even when it's empty: a name the user deleted doesn't come back from the
    // document.
    auto it = _texts.find(field);
    if (it != _texts.end())
        return *it;
    QString initial;
    switch (field) {
    case EditorText::name: initial = _doc->customerName; break;
    case EditorText::phone: initial = _doc->customerPhone; break;
    case EditorText::addr: initial = _doc->customerAddress; break;
    case EditorText::disc: initial = moneyFieldText(_doc->discount); break;
    case EditorText::paid: initial = moneyFieldText(_doc->paidAmount); break;
    case EditorText::ltitle: initial = _doc->letterTitle; break;
    case EditorText::subject: initial = _doc->subject; break;
    case EditorText::body: initial = _doc->body; break;
    }
    _texts.insert(field, initial);
    return initial;
}

void DocEditorModel::setText(EditorText field, const QString &value)
{
    _texts.insert(field, value);
    _dirty = true;
}

QString DocEditorModel::title() const
{
    const QString tail = _doc->number.isEmpty() ? QStringLiteral(" (ໃໝ່)")
                                                : QLatin1Char(' ') + _doc->number;
    return core::docTypeTitle(_doc->type) + tail;
}

QString DocEditorModel::currencyWord() const
{
    return core::curName(_doc->currency);
}

QString DocEditorModel::amountText(qint64 amount) const
{
    return core::groupThousands(amount) + QLatin1Char(' ') + currencyWord();
}

bool DocEditorModel::noPriceMode() const
{
    // The look counts for every type, so an invoice in the letter look has no prices either.
    return _doc->type == DocType::delivery || _doc->templateKey == QLatin1String("letter");
}

bool DocEditorModel::showsLetterCard() const
{
    return _doc->templateKey == QLatin1String("letter");
}

bool DocEditorModel::showsPaidField() const
{
    return _doc->type == DocType::invoice;
}

bool DocEditorModel::showsWarrantyFields() const
{
    return _doc->type == DocType::warranty;
}

bool DocEditorModel::showsStatus() const
{
    return _doc->type == DocType::invoice || _doc->type == DocType::quotation;
}

std::optional<QString> DocEditorModel::dueLabel() const
{
    if (_doc->type == DocType::quotation)
        return QStringLiteral("ໃຊ້ໄດ້ຮອດ");
    if (_doc->type == DocType::invoice)
        return QStringLiteral("ກຳນົດຈ່າຍ");
    return std::nullopt;
}

QString DocEditorModel::itemsTitle() const
{
    return QStringLiteral("ລາຍການ (%1)").arg(_doc->items.size());
}

qint64 DocEditorModel::typedDiscount()
{
    return parseAmount(text(EditorText::disc));
}

qint64 DocEditorModel::grandTotal()
{
    // Uses the discount as typed, not the document's: lines of 100,000 with "15,000" typed give
    // 85,000 before any pull(). The paid amount isn't taken off.
    return subtotal() - typedDiscount();
}

QString DocEditorModel::totalWords()
{
    return core::laoWords(grandTotal(), currencyWord());
}

void DocEditorModel::chooseType(DocType type)
{
    // Compared before the new type is written, or the change couldn't be seen. An empty number
    // makes beforePreview() store the document first.
    if (type != _doc->type)
        _doc->number.clear();
    _doc->type = type;
    if (type == DocType::receipt)
        _doc->status = DocStatus::paid;
    touch();
}

void DocEditorModel::setStatus(DocStatus status)
{
    _doc->status = status;
    touch();
}

void DocEditorModel::setDate(qint64 epochMs)
{
    _doc->dateMs = epochMs;
    touch();
}

void DocEditorModel::setDueDate(std::optional<qint64> epochMs)
{
    _doc->dueDateMs = epochMs;
    touch();
}

void DocEditorModel::addLine()
{
    _doc->items.append(core::LineItem::of(QString(), 0, 1));
    touch();
}

void DocEditorModel::removeLine(int index)
{
    if (index < 0 || index >= _doc->items.size())
        return;
    _doc->items.removeAt(index);
    touch();
}

void DocEditorModel::setLineText(int index, QString core::LineItem::*field, const QString &value)
{
    if (index < 0 || index >= _doc->items.size())
        return;
    _doc->items[index].*field = value;
    touch();
}

void DocEditorModel::setLineQty(int index, const QString &text)
{
    if (index < 0 || index >= _doc->items.size())
        return;
    // A field emptied while typing counts as 1 until a number is there again.
    _doc->items[index].qty = parseQty(text);
    touch();
}

void DocEditorModel::setLinePrice(int index, const QString &text)
{
    if (index < 0 || index >= _doc->items.size())
        return;
    _doc->items[index].price = parseAmount(text);
    touch();
}

QString DocEditorModel::productSubtitle(const core::DocProduct &product) const
{
    return amountText(product.price);
}

void DocEditorModel::addProduct(const core::DocProduct &product)
{
    // Name and price are copied into the line, so both can be edited there without touching the
    // product.
    core::LineItem line = core::LineItem::of(product.name, product.price, 1);
    line.image = product.image;
    line.pid = product.id;
    _doc->items.append(line);
    touch();
}

void DocEditorModel::pickCustomer(const core::DocCustomer &customer)
{
    // Goes into the map and not the document, as pull() would overwrite the document with the
    // older texts.
    _texts.insert(EditorText::name, customer.name);
    _texts.insert(EditorText::phone, customer.phone);
    if (!customer.address.isEmpty())
        _texts.insert(EditorText::addr, customer.address);
    touch();
}

void DocEditorModel::pull()
{
    _doc->customerName = text(EditorText::name).trimmed();
    _doc->customerPhone = text(EditorText::phone).trimmed();
    _doc->customerAddress = text(EditorText::addr).trimmed();
    _doc->letterTitle = text(EditorText::ltitle).trimmed();
    _doc->subject = text(EditorText::subject).trimmed();
    // Not trimmed, so the letter keeps its leading blanks and empty lines.
    _doc->body = text(EditorText::body);
    // A 0 in the document shows as an empty field and is parsed back to 0.
    _doc->discount = parseAmount(text(EditorText::disc));
    _doc->paidAmount = parseAmount(text(EditorText::paid));
}

// Assigns into the object instead of swapping the pointer, so the page, the preview and any other
// holder see the stored version.
void DocEditorModel::storeDoc()
{
    *_doc = _host.store->save(*_doc);
}

QString DocEditorModel::save()
{
    pull();
    storeDoc();
    _dirty = false;
    // Read after storing, so the message names the number the stored document came back with.
    return QStringLiteral("✅ ບັນທຶກ %1 ແລ້ວ").arg(_doc->number);
}

void DocEditorModel::saveOnLeave()
{
    pull();
    storeDoc();
    _dirty = false;
}

QCoro::Task<std::optional<core::CompanySettings>> DocEditorModel::beforePreview()
{
    pull();
    // Outside the try: a failing store reaches the caller, and only a failing loader turns into no
    // seller block. The flag stays as it was until afterPreview().
    if (_doc->number.trimmed().isEmpty())
        storeDoc();
    try {
        auto load = _host.loadCompany(_doc->type);
        core::CompanySettings company = co_await load;
        co_return company;
    } catch (const std::exception &e) {
        qWarning().noquote() << "document seller block:" << base::errorText(e);
        co_return std::nullopt;
    }
}

void DocEditorModel::afterPreview()
{
    // No pull() here: beforePreview() did it, and the shared document is stored as it stands now.
    storeDoc();
    _dirty = false;
}

} // namespace ui::documents
