/*
 * Selects, sorts and words what the documents list, the suppliers list, a supplier's card and the
 * ledger display. Each call works from the Records passed in and keeps no result, so a screen must
 * ask again after a new load. A chip's key is the `group` that listedDocuments filters by, and
 * both that list and the ledger's history go through newestFirst. Card and ledger take the debt
 * from the same debtOf call and the payment terms from payWithin, so the two agree for the same
 * records.
 */
#include "core/purchasing/purchasing_lists.h"

#include <algorithm>

namespace core::purchasing {

using base::Json;

namespace {

// A value as text for the search: texts as they are, other values by their JSON.
QString searchText(const Record &r, const char *key)
{
    const auto it = r.find(key);
    if (it == r.end() || it->is_null())
        return {};
    // A number is searched by its digits: a stored 1024 becomes "1024" and is found by "102".
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

// A null value counts as absent, but 0 counts as present, so docRow still shows a total of 0.
bool listHas(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && !it->is_null();
}

struct KindIcon
{
    const char *kind;
    const char *icon;
    QRgb color;
};

// Kinds without an entry here keep docRow's "undo" icon and have no colour. The colours are
// written as alpha, red, green, blue, with FF as full opacity.
const KindIcon kKindIcons[] = {
        {"po", "shopping_cart", 0xFF1565C0},        {"receipt", "inventory_2", 0xFF00897B},
        {"invoice", "receipt_long", 0xFFFFC107},    {"payment", "payments", 0xFF2E7D32},
        {"refund", "savings", 0xFF2E7D32},          {"return", "assignment_return", 0xFF6D4C41},
        {"credit", "remove_circle_outline", 0xFF6A1B9A},
};

std::vector<Record> newestFirst(std::vector<Record> docs)
{
    // The comparison must stay strict: with >= two documents of the same moment would each sort
    // before the other, which std::stable_sort does not allow.
    std::stable_sort(docs.begin(), docs.end(), [](const Record &a, const Record &b) { return createdMs(a) > createdMs(b); });
    return docs;
}

} // namespace

const std::vector<GroupChip> &groupChips()
{
    // Built once on the first call, so the returned reference stays valid for the rest of the run.
    static const std::vector<GroupChip> chips = {
            {QStringLiteral("all"), QStringLiteral("ທັງໝົດ")},          {QStringLiteral("po"), QStringLiteral("ໃບສັ່ງຊື້")},
            {QStringLiteral("receipt"), QStringLiteral("ຮັບເຄື່ອງ")},     {QStringLiteral("invoice"), QStringLiteral("ບິນຊື້")},
            {QStringLiteral("payment"), QStringLiteral("ການຈ່າຍ")},      {QStringLiteral("return"), QStringLiteral("ຄືນ / ຫຼຸດໜີ້")},
    };
    return chips;
}

std::vector<Record> listedDocuments(const Records &records, const QString &group, const QString &query)
{
    const std::vector<QString> kinds = groupKinds(group);
    std::vector<Record> out;
    for (const Record &r : records.documents()) {
        // For "all" the kinds are not consulted, so documents of a kind that belongs to no group
        // are listed too.
        if (group != QLatin1String("all") && std::find(kinds.begin(), kinds.end(), text(r, "kind")) == kinds.end())
            continue;
        if (!query.isEmpty()) {
            bool match = false;
            // Only the record's side is lower-cased, so a query with a capital letter finds
            // nothing. Each field is tested alone; a query can't match across the end of one and
            // the start of the next.
            for (const char *key : {"supplierName", "number", "reference", "id"})
                match = match || searchText(r, key).toLower().contains(query);
            if (!match)
                continue;
        }
        out.push_back(r);
    }
    return newestFirst(std::move(out));
}

bool canStartOrder(const Records &records, bool canWrite)
{
    return canWrite && !records.of(QStringLiteral("supplier")).empty();
}

QString emptyDocumentsNote(const QString &query)
{
    return query.isEmpty() ? QStringLiteral("ຍັງບໍ່ມີເອກະສານໃນກຸ່ມນີ້") : QStringLiteral("ບໍ່ພົບລາຍການທີ່ຄົ້ນຫາ");
}

DocRowLook docRow(const Record &doc, bool showSupplier, const QString &currency)
{
    DocRowLook look;
    const QString kind = text(doc, "kind");
    look.icon = QStringLiteral("undo");
    for (const KindIcon &k : kKindIcons)
        if (kind == QLatin1String(k.kind)) {
            look.icon = QString::fromLatin1(k.icon);
            look.color = k.color;
        }
    // A kind without a label is shown by its raw name rather than left blank.
    look.title = kindLabel(kind).value_or(kind);
    const auto reversed = doc.find("reversed");
    look.struck = reversed != doc.end() && reversed->is_boolean() && reversed->get<bool>();
    QStringList parts;
    if (showSupplier)
        parts << text(doc, "supplierName");
    if ((kind == QLatin1String("invoice") || kind == QLatin1String("credit")) && !searchText(doc, "number").isEmpty())
        parts << QStringLiteral("ເລກ ") + searchText(doc, "number");
    if ((kind == QLatin1String("payment") || kind == QLatin1String("refund")) && !searchText(doc, "reference").isEmpty())
        parts << QStringLiteral("ອ້າງອີງ ") + searchText(doc, "reference");
    parts << text(doc, "reason") << dateText(createdMs(doc));
    // Empty parts go out before the join, so a document without a reason shows no doubled
    // separator.
    parts.removeAll(QString());
    look.subline = parts.join(QStringLiteral(" · "));
    // `total` wins when a document has both; with neither, the amount stays unset.
    if (listHas(doc, "total"))
        look.amount = moneyText(whole(doc, "total"), currency);
    else if (listHas(doc, "amount"))
        look.amount = moneyText(whole(doc, "amount"), currency);
    return look;
}

// --- suppliers --------------------------------------------------------------------------------

bool isActive(const Record &supplier)
{
    // Only a boolean true counts as active; a supplier without the field is handled as archived.
    const auto it = supplier.find("active");
    return it != supplier.end() && it->is_boolean() && it->get<bool>();
}

// The debt is worked out once per supplier and kept beside the record, since the sort would
// otherwise ask for it at each comparison. Name and phone are joined by a space, so unlike in the
// documents list a query may run from one into the other.
std::vector<Record> listedSuppliers(const Records &records, const QString &query)
{
    struct Entry
    {
        Record r;
        qint64 debt;
    };
    std::vector<Entry> out;
    for (const Record &s : records.of(QStringLiteral("supplier")))
        if (query.isEmpty() || (text(s, "name") + QLatin1Char(' ') + text(s, "phone")).toLower().contains(query))
            out.push_back({s, records.debtOf(text(s, "id"))});
    std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        // Debt outranks the archived state: an archived supplier owed 500 comes before an active
        // one owed nothing.
        if (a.debt != b.debt)
            return a.debt > b.debt;
        if (isActive(a.r) != isActive(b.r))
            return isActive(a.r);
        return QStringView(text(a.r, "name")).compare(QStringView(text(b.r, "name"))) < 0;
    });
    std::vector<Record> list;
    for (Entry &e : out)
        list.push_back(std::move(e.r));
    return list;
}

// Archived suppliers are found as well. No id, or an id that no supplier has, gives nullopt.
std::optional<Record> supplierById(const Records &records, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const Record &s : records.of(QStringLiteral("supplier")))
        if (text(s, "id") == *id)
            return s;
    return std::nullopt;
}

QString emptySuppliersNote(const QString &query)
{
    if (!query.isEmpty())
        return QStringLiteral("ບໍ່ພົບ \"") + query + QLatin1Char('"');
    return QStringLiteral("ຍັງບໍ່ມີຜູ້ສະໜອງ — ກົດ \"ເພີ່ມຜູ້ສະໜອງ\"");
}

namespace {

QString payWithin(const Record &s)
{
    return QStringLiteral("ຈ່າຍພາຍໃນ ") + QString::number(whole(s, "creditDays")) + QStringLiteral(" ມື້");
}

bool anyOverdue(const Records &records, const QString &supplierId, qint64 nowMs)
{
    for (const Record &inv : records.invoicesOf(supplierId))
        if (overdue(inv, nowMs))
            return true;
    return false;
}

} // namespace

SupplierCardLook supplierCard(
        const Records &records, const Record &supplier, qint64 nowMs, const QString &currency)
{
    SupplierCardLook look;
    const QString id = text(supplier, "id");
    look.name = text(supplier, "name");
    look.initial = look.name.left(1).toUpper();
    look.archived = !isActive(supplier);
    QStringList parts;
    if (!text(supplier, "phone").isEmpty())
        parts << text(supplier, "phone");
    parts << payWithin(supplier);
    look.subline = parts.join(QStringLiteral(" · "));
    look.overdue = anyOverdue(records, id, nowMs);
    look.debt = records.debtOf(id);
    // A debt of 0 or less reads as no debt, while the `debt` field keeps the figure itself. The
    // ledger does the same with its own wording.
    look.debtText = look.debt > 0 ? moneyText(look.debt, currency) : QStringLiteral("ບໍ່ມີໜີ້");
    return look;
}

LedgerLook ledger(const Records &records, const Record &supplier, bool canWrite, qint64 nowMs,
        const QString &currency)
{
    LedgerLook look;
    const QString id = text(supplier, "id");
    look.name = text(supplier, "name");
    QStringList info;
    if (!text(supplier, "phone").isEmpty())
        info << QStringLiteral("ໂທ ") + text(supplier, "phone");
    if (!text(supplier, "address").isEmpty())
        info << text(supplier, "address");
    info << payWithin(supplier);
    look.info = info.join(QStringLiteral(" · "));
    look.debt = records.debtOf(id);
    look.debtText = look.debt > 0 ? moneyText(look.debt, currency) : QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ ✓");
    // The order of unpaid() decides which bill counts as the first; the loop stops at this
    // supplier's first match.
    for (const Record &inv : records.unpaid())
        if (text(inv, "supplierId") == id) {
            look.firstBill = QStringLiteral("ບິນທຳອິດ: ") + dueText(inv, nowMs);
            look.firstBillOverdue = overdue(inv, nowMs);
            break;
        }
    // Sums only the invoices with a negative balance and turns the sign: balances of 1000, -300
    // and -200 give 500. Open invoices are not set off against it, so a supplier can show both a
    // debt and money owed back.
    qint64 back = 0;
    for (const Record &inv : records.invoicesOf(id))
        if (balance(inv) < 0)
            back -= balance(inv);
    if (back > 0)
        look.owedBack = QStringLiteral("ຕ້ອງຄືນເງິນໃຫ້ເຮົາ ") + moneyText(back, currency);
    const bool active = isActive(supplier);
    // Paying does not depend on `active`, so the debt to an archived supplier can still be
    // settled, while buying and ordering stop.
    look.canBuy = look.canOrder = canWrite && active;
    look.canPay = canWrite && look.debt > 0;
    look.canArchive = active;
    // Takes the supplier's documents whatever their kind, reversed ones included.
    std::vector<Record> docs;
    for (const Record &d : records.documents())
        if (text(d, "supplierId") == id)
            docs.push_back(d);
    look.history = newestFirst(std::move(docs));
    return look;
}

} // namespace core::purchasing
