/*
 * Implements the business document record: lenient reading from a stored map, writing back, money
 * rules and page windows. fromMap goes through the docMap helpers, which replace missing or
 * mistyped values with defaults, so even an odd map yields a complete record. toMap writes the
 * same keys plus the derived total, which fromMap ignores. Names of types and statuses come from
 * tables indexed by enum value, and amounts are computed on demand from the lines. Page views are
 * copies that share those lines and differ in their window and switches.
 */
#include "core/documents/doc_models.h"

#include "base/random.h"

#include <QDateTime>

#include <chrono>
#include <cmath>

namespace core {

namespace {

struct DocTypeRow
{
    DocType type;
    const char *name;
    const char *prefix;
    const char *title;
    QRgb color;
};

// Rows are indexed by int(type), so their order must equal that of DocType and a new type needs
// its row at the same position. The name column is what toMap stores: renaming an entry would make
// documents already stored under the old name read back as quotations.
const DocTypeRow kDocTypeRows[] = {
    {DocType::quotation, "quotation", "QUO", "ໃບສະເໜີລາຄາ", 0xFF1B56EC},
    {DocType::invoice, "invoice", "INV", "ໃບບິນເກັບເງິນ", 0xFFF57C00},
    {DocType::receipt, "receipt", "REC", "ໃບຮັບເງິນ", 0xFF2E7D32},
    {DocType::delivery, "delivery", "DN", "ໃບສົ່ງຂອງ", 0xFF6D4AAB},
    {DocType::warranty, "warranty", "WR", "ໃບຮັບປະກັນ", 0xFF12868A},
    {DocType::po, "po", "PO", "ໃບສັ່ງຊື້", 0xFF555555},
};

const DocTypeRow &docTypeRow(DocType type)
{
    return kDocTypeRows[int(type)];
}

struct DocStatusRow
{
    const char *name;
    const char *label;
};

// Same order as DocStatus, since the lookups work by index in both directions. docStatusByName
// also has the row count written into its loop.
const DocStatusRow kDocStatusRows[] = {
    {"draft", "ຮ່າງ"},
    {"sent", "ສົ່ງແລ້ວ"},
    {"paid", "ຈ່າຍແລ້ວ"},
};

// Stored maps are read leniently: a value of another kind counts as absent.
QString docMapText(const base::Json &map, const char *key, const QString &def = {})
{
    const auto it = map.find(key);
    return it == map.end() ? def : docValueText(*it, def);
}

// Numeric text such as "5" counts as absent. Infinity and NaN do too, which keeps docMapInt from
// converting them to an integer.
std::optional<double> docMapNumber(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    const double d = it->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

qint64 docMapInt(const base::Json &map, const char *key, qint64 def)
{
    // Whole numbers are read directly, because a detour through double loses exactness above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    const auto it = map.find(key);
    if (it != map.end() && (it->is_number_integer()))
        return it->get<qint64>();
    const auto d = docMapNumber(map, key);
    // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2.
    return d ? qint64(std::trunc(*d)) : def;
}

double docMapReal(const base::Json &map, const char *key, double def)
{
    return docMapNumber(map, key).value_or(def);
}

bool docMapBool(const base::Json &map, const char *key, bool def)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() ? it->get<bool>() : def;
}

qint64 docMapTime(const base::Json &map, const char *key, qint64 nowMs)
{
    return docMapInt(map, key, nowMs);
}

base::Json docText(const QString &s)
{
    return base::Json(s.toStdString());
}

} // namespace

QString docValueText(const base::Json &v, const QString &def)
{
    if (v.is_null())
        return def;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // True for signed and unsigned values alike, so an id stored as the number 1042 reads as
    // "1042" with no decimal point or exponent.
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number_float())
        return QString::number(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(v.dump());
}

QList<DocType> offeredDocTypes()
{
    return {DocType::quotation, DocType::invoice, DocType::receipt, DocType::delivery,
            DocType::warranty};
}

QString docTypeName(DocType type) { return QString::fromLatin1(docTypeRow(type).name); }
QString docTypePrefix(DocType type) { return QString::fromLatin1(docTypeRow(type).prefix); }
QString docTypeTitle(DocType type) { return QString::fromUtf8(docTypeRow(type).title); }
QRgb docTypeColor(DocType type) { return docTypeRow(type).color; }
QString docTypeText(DocType type) { return QStringLiteral("DocType.") + docTypeName(type); }

DocType docTypeByName(const QString &name)
{
    for (const DocTypeRow &row : kDocTypeRows)
        if (name == QLatin1String(row.name))
            return row.type;
    return DocType::quotation;
}

QString docStatusName(DocStatus status) { return QString::fromLatin1(kDocStatusRows[int(status)].name); }
QString docStatusLabel(DocStatus status) { return QString::fromUtf8(kDocStatusRows[int(status)].label); }
QString docStatusText(DocStatus status) { return QStringLiteral("DocStatus.") + docStatusName(status); }

DocStatus docStatusByName(const QString &name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kDocStatusRows[i].name))
            return DocStatus(i);
    return DocStatus::draft;
}

base::Json LineItem::toMap() const
{
    base::Json m = base::Json::object();
    m["desc"] = docText(desc);
    m["price"] = price;
    m["qty"] = qty;
    // Empty optional texts are left out of the map; fromMap reads a missing key as empty text, so
    // the line still comes back equal. Pointers avoid copying the texts, of which image can be
    // large.
    const std::pair<const char *, const QString *> optional[] = {{"serial", &serial},
            {"warranty", &warranty}, {"unit", &unit}, {"note", &note}, {"image", &image},
            {"pid", &pid}};
    for (const auto &[key, value] : optional)
        if (!value->isEmpty())
            m[key] = docText(*value);
    return m;
}

LineItem LineItem::fromMap(const base::Json &map)
{
    LineItem l;
    l.desc = docMapText(map, "desc");
    l.price = docMapInt(map, "price", 0);
    // A line without a usable quantity counts as one piece, while a missing price counts as 0.
    l.qty = docMapInt(map, "qty", 1);
    l.serial = docMapText(map, "serial");
    l.warranty = docMapText(map, "warranty");
    l.unit = docMapText(map, "unit");
    l.note = docMapText(map, "note");
    l.image = docMapText(map, "image");
    l.pid = docMapText(map, "pid");
    return l;
}

QString newDocId(base::Random &random)
{
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
    return QStringLiteral("d%1_%2").arg(us).arg(random.bounded(1000000000));
}

InvoiceDoc::InvoiceDoc(QString id_, QString templateKey_, QString font_, QString accent_, qint64 nowMs)
    : id(std::move(id_))
    , dateMs(nowMs)
    , templateKey(std::move(templateKey_))
    , font(std::move(font_))
    , accent(std::move(accent_))
    , createdAtMs(nowMs)
    , updatedAtMs(nowMs)
{ }

qint64 InvoiceDoc::subtotal() const
{
    qint64 sum = 0;
    for (const LineItem &l : items)
        sum += l.amount();
    return sum;
}

qint64 InvoiceDoc::total() const
{
    // The discount is an amount, not a percentage, and is not capped: a subtotal of 50000 less
    // 60000 gives -10000, which outstanding reports as 0.
    return subtotal() - discount;
}

qint64 InvoiceDoc::outstanding() const
{
    // The status wins over the recorded amount: a document marked paid owes nothing even when
    // paidAmount is 0.
    if (status == DocStatus::paid)
        return 0;
    const qint64 t = total();
    // Must come before the clamp, because std::clamp requires a lower bound no greater than the
    // upper one and a negative total would break that.
    if (t <= 0)
        return 0;
    // For a total of 100000, 30000 paid leaves 70000 and 120000 paid leaves 0 rather than -20000.
    // A negative paidAmount cannot raise the debt above the total.
    return std::clamp(t - paidAmount, qint64(0), t);
}

bool InvoiceDoc::isOverdue(qint64 nowMs) const
{
    // Drafts count as well as sent invoices. A due time equal to nowMs is not yet overdue, and
    // without a due date the answer is false.
    return type == DocType::invoice && status != DocStatus::paid && dueDateMs && *dueDateMs < nowMs;
}

base::Json InvoiceDoc::toMap(qint64 nowMs) const
{
    base::Json m = base::Json::object();
    m["type"] = docText(docTypeName(type));
    m["number"] = docText(number);
    m["date"] = dateMs;
    // A missing due date is written as an explicit null; fromMap treats null and an absent key
    // alike.
    m["dueDate"] = dueDateMs ? base::Json(*dueDateMs) : base::Json(nullptr);
    m["customerName"] = docText(customerName);
    m["customerPhone"] = docText(customerPhone);
    m["customerAddress"] = docText(customerAddress);
    base::Json lineMaps = base::Json::array();
    for (const LineItem &l : items)
        lineMaps.push_back(l.toMap());
    m["items"] = std::move(lineMaps);
    m["discount"] = discount;
    // A derived copy: after reading, total() works it out again from the lines and the discount.
    m["total"] = total();
    m["status"] = docText(docStatusName(status));
    m["paidAmount"] = paidAmount;
    m["template"] = docText(templateKey);
    m["paper"] = docText(paper);
    m["tableStyle"] = docText(tableStyle);
    m["font"] = docText(font);
    m["showTotals"] = showTotals;
    m["showBankQr"] = showBankQr;
    m["showSignature"] = showSignature;
    m["showItemImages"] = showItemImages;
    m["sigX"] = base::jReal(sigX);
    m["sigY"] = base::jReal(sigY);
    m["sigScale"] = base::jReal(sigScale);
    m["stampX"] = base::jReal(stampX);
    m["stampY"] = base::jReal(stampY);
    m["stampScale"] = base::jReal(stampScale);
    m["accent"] = docText(accent);
    m["currency"] = docText(currency);
    m["letterTitle"] = docText(letterTitle);
    m["subject"] = docText(subject);
    m["body"] = docText(body);
    m["letterStyle"] = docText(letterStyle);
    base::Json tagList = base::Json::array();
    for (const QString &t : tags)
        tagList.push_back(docText(t));
    m["tags"] = std::move(tagList);
    m["createdAt"] = createdAtMs;
    // The object's own updatedAtMs stays unchanged, so after a save it lags behind the stored
    // value until the document is read again or the field is set.
    m["updatedAt"] = nowMs;
    if (!sourceOrderId.isEmpty())
        m["sourceOrderId"] = docText(sourceOrderId);
    return m;
}

InvoiceDoc InvoiceDoc::fromMap(const QString &id, const base::Json &map, qint64 nowMs)
{
    // Has to be a named object that lives as long as m, which refers to it when map is not an
    // object; each field then takes its default.
    const base::Json empty = base::Json::object();
    const base::Json &m = map.is_object() ? map : empty;
    InvoiceDoc d(id, docMapText(m, "template", QStringLiteral("ocean")),
            docMapText(m, "font", QStringLiteral("phetsarath")), docMapText(m, "accent"), nowMs);
    d.type = docTypeByName(docMapText(m, "type"));
    d.status = docStatusByName(docMapText(m, "status"));
    d.number = docMapText(m, "number");
    d.customerName = docMapText(m, "customerName");
    d.customerPhone = docMapText(m, "customerPhone");
    d.customerAddress = docMapText(m, "customerAddress");
    d.subject = docMapText(m, "subject");
    d.body = docMapText(m, "body");
    d.dateMs = docMapTime(m, "date", nowMs);
    d.createdAtMs = docMapTime(m, "createdAt", nowMs);
    d.updatedAtMs = docMapTime(m, "updatedAt", nowMs);
    const auto due = m.find("dueDate");
    // Presence is tested first, because docMapTime answers nowMs for a missing key and would make
    // a document without a due date due now.
    if (due != m.end() && !due->is_null())
        d.dueDateMs = docMapTime(m, "dueDate", nowMs);
    const auto lines = m.find("items");
    // Entries that are not maps are skipped, so items can be shorter than the stored list; the
    // order of the rest is kept.
    if (lines != m.end() && lines->is_array())
        for (const base::Json &l : *lines)
            if (l.is_object())
                d.items.append(LineItem::fromMap(l));
    d.discount = docMapInt(m, "discount", 0);
    d.paidAmount = docMapInt(m, "paidAmount", 0);
    d.paper = docMapText(m, "paper", QStringLiteral("a4"));
    d.tableStyle = docMapText(m, "tableStyle", QStringLiteral("filled"));
    d.currency = docMapText(m, "currency", QStringLiteral("LAK"));
    d.letterTitle = docMapText(m, "letterTitle", QStringLiteral("ບົດສະເໜີ"));
    d.letterStyle = docMapText(m, "letterStyle", QStringLiteral("classic"));
    d.showTotals = docMapBool(m, "showTotals", true);
    d.showBankQr = docMapBool(m, "showBankQr", true);
    d.showSignature = docMapBool(m, "showSignature", true);
    d.showItemImages = docMapBool(m, "showItemImages", true);
    d.sigX = docMapReal(m, "sigX", kDefaultSigX);
    d.sigY = docMapReal(m, "sigY", kDefaultSigY);
    d.sigScale = docMapReal(m, "sigScale", kDefaultSigScale);
    d.stampX = docMapReal(m, "stampX", kDefaultStampX);
    d.stampY = docMapReal(m, "stampY", kDefaultStampY);
    d.stampScale = docMapReal(m, "stampScale", kDefaultStampScale);
    const auto tagList = m.find("tags");
    // Unlike lines, tags of other kinds are converted to text rather than skipped, and a null one
    // keeps its place as an empty tag.
    if (tagList != m.end() && tagList->is_array())
        for (const base::Json &t : *tagList)
            d.tags.append(docValueText(t, {}));
    d.sourceOrderId = docMapText(m, "sourceOrderId");
    return d;
}

InvoiceDoc InvoiceDoc::duplicate(qint64 nowMs, base::Random &random) const
{
    // Only what is assigned below carries over. The source order and the page window stay at their
    // defaults along with the number, status and payment. A new field that copies should inherit
    // needs a line here, besides those in toMap and fromMap.
    InvoiceDoc d(newDocId(random), templateKey, font, accent, nowMs);
    d.type = type;
    d.customerName = customerName;
    d.customerPhone = customerPhone;
    d.customerAddress = customerAddress;
    for (const LineItem &l : items)
        d.items.append(l.copy());
    d.discount = discount;
    d.paper = paper;
    d.tableStyle = tableStyle;
    d.showTotals = showTotals;
    d.showBankQr = showBankQr;
    d.showSignature = showSignature;
    d.showItemImages = showItemImages;
    d.sigX = sigX;
    d.sigY = sigY;
    d.sigScale = sigScale;
    d.stampX = stampX;
    d.stampY = stampY;
    d.stampScale = stampScale;
    d.currency = currency;
    d.letterTitle = letterTitle;
    d.subject = subject;
    d.body = body;
    d.letterStyle = letterStyle;
    d.tags = tags;
    return d;
}

int InvoiceDoc::winEnd() const
{
    const int n = int(items.size());
    // With 25 lines, no pageEnd gives 25, a pageEnd of 40 also gives 25, and -1 gives 0.
    return std::clamp(pageEnd.value_or(n), 0, n);
}

QList<LineItem> InvoiceDoc::pageItems() const
{
    const int n = int(items.size());
    const int start = std::clamp(pageStart, 0, n);
    const int end = winEnd();
    // Keeps a negative length away from mid, which takes -1 as "to the end": start 10 with end 9
    // would return everything from index 10 instead of nothing.
    if (start >= end)
        return {};
    // The end is exclusive: start 20 with an open end in a 25-line document takes mid(20, 5), the
    // last five lines.
    return items.mid(start, end - start);
}

InvoiceDoc InvoiceDoc::pageView(int start, std::optional<int> end, bool last) const
{
    InvoiceDoc v = *this;
    // Only the window changes; items stays the full list, so subtotal() and total() on a page view
    // still give the whole document's amounts. Drawing code gets the page's own lines from
    // pageItems.
    v.pageStart = start;
    v.pageEnd = end;
    // The switches are only ever turned off here, so the last page keeps the document's own
    // choices. toMap on another page's view would store them as off.
    if (!last) {
        v.showTotals = false;
        v.showBankQr = false;
        v.showSignature = false;
    }
    v.sourceOrderId.clear();
    return v;
}

} // namespace core
