/*
 * Turns the loosely typed purchasing records into labels, figures and filtered lists for display.
 * Fixed tables map the codes for kinds, groups and statuses to Lao labels, tones and icons, while
 * small readers such as `text` and `whole` give a default when a field is absent or of another
 * type. The money and date helpers are built on those readers, and the `Records` look-ups are
 * built on both, so a malformed field counts as empty or 0 instead of stopping a view. Nothing is
 * cached between calls except the constant tables.
 */
#include "core/purchasing/purchasing_records.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core::purchasing {

namespace {

struct KindRow
{
    const char *kind;
    const char *label;
};

const KindRow kKinds[] = {
        {"supplier", "ຜູ້ສະໜອງ"},
        {"po", "ໃບສັ່ງຊື້"},
        {"receipt", "ຮັບເຄື່ອງ"},
        {"invoice", "ບິນຊື້"},
        {"payment", "ຈ່າຍເງິນ"},
        {"reversal", "ຍົກເລີກການຈ່າຍ"},
        {"return", "ຄືນສິນຄ້າ"},
        {"credit", "ຜູ້ສະໜອງຫຼຸດໜີ້"},
        {"refund", "ຮັບເງິນຄືນ"},
        {"refund_reversal", "ຍົກເລີກຮັບຄືນ"},
        {"return_reversal", "ຍົກເລີກຄືນສິນຄ້າ"},
        {"credit_reversal", "ຍົກເລີກຫຼຸດໜີ້"},
        {"transfer", "ໂອນສິນຄ້າ"},
        {"transfer_loss", "ສູນເສຍລະຫວ່າງໂອນ"},
        {"inventory_reconciliation", "ປັບຍອດຄັງ"},
        {"warehouse", "ຄັງສາຂາ"},
        {"balance", "ສິນຄ້າໃນຄັງ"},
};

struct GroupRow
{
    const char *group;
    std::vector<const char *> kinds;
};

// The order of the rows is the order `documentGroups` reports. A reversal sits in the group of
// what it reverses, so a view of "payment" also covers "reversal", "refund" and "refund_reversal".
const std::vector<GroupRow> &groupTable()
{
    static const std::vector<GroupRow> table = {
            {"po", {"po"}},
            {"receipt", {"receipt"}},
            {"invoice", {"invoice"}},
            {"payment", {"payment", "reversal", "refund", "refund_reversal"}},
            {"return", {"return", "credit", "return_reversal", "credit_reversal"}},
    };
    return table;
}

struct StatusRow
{
    const char *status;
    const char *label;
    Tone tone;
    const char *icon;
};

const StatusRow kStatuses[] = {
        {"draft", "ຮ່າງ", Tone::Grey, "note"},
        {"approved", "ລໍຮັບເຄື່ອງ", Tone::Blue, "hourglass"},
        {"partial", "ຮັບບາງສ່ວນ", Tone::Blue, "hourglass"},
        {"received", "ຮັບຄົບ", Tone::Green, "check"},
        {"closed", "ປິດ", Tone::Grey, "note"},
        {"unpaid", "ຍັງບໍ່ຈ່າຍ", Tone::Amber, "clock"},
        {"paid", "ຈ່າຍຄົບ", Tone::Green, "check"},
        {"credit_balance", "ຜູ້ສະໜອງຕ້ອງຄືນເງິນ", Tone::Green, "savings"},
        {"reserved", "ຈອງແລ້ວ", Tone::Blue, "hourglass"},
        {"transit", "ລະຫວ່າງຂົນສົ່ງ", Tone::Blue, "hourglass"},
        {"completed", "ສຳເລັດ", Tone::Green, "check"},
        {"cancelled", "ຍົກເລີກ", Tone::Grey, "note"},
};

// A record value as text: texts as they are, other values by their JSON, absent as "".
QString valueText(const Record &r, const char *key)
{
    const auto it = r.find(key);
    if (it == r.end() || it->is_null())
        return {};
    // Dumping a non-text value lets a numeric id 7 compare equal to the text "7"; `text` would
    // give "" for it.
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QDate localDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date();
}

} // namespace

std::optional<QString> kindLabel(const QString &kind)
{
    for (const KindRow &k : kKinds)
        if (kind == QLatin1String(k.kind))
            return QString::fromUtf8(k.label);
    return std::nullopt;
}

// Built once from `groupTable` on the first call, so the returned reference stays valid for the
// rest of the run.
const std::vector<QString> &documentGroups()
{
    static const std::vector<QString> groups = [] {
        std::vector<QString> out;
        for (const GroupRow &g : groupTable())
            out.push_back(QString::fromLatin1(g.group));
        return out;
    }();
    return groups;
}

std::vector<QString> groupKinds(const QString &group)
{
    for (const GroupRow &g : groupTable())
        if (group == QLatin1String(g.group)) {
            std::vector<QString> out;
            for (const char *k : g.kinds)
                out.push_back(QString::fromLatin1(k));
            return out;
        }
    return {};
}

// Being a document means belonging to some group of `groupTable`. Kinds such as "supplier",
// "transfer" or "balance" have a label but no group, so they give false; a new document kind needs
// a row in both tables.
bool isDocumentKind(const QString &kind)
{
    for (const GroupRow &g : groupTable())
        for (const char *k : g.kinds)
            if (kind == QLatin1String(k))
                return true;
    return false;
}

StatusLook statusLook(const QString &status)
{
    for (const StatusRow &s : kStatuses)
        if (status == QLatin1String(s.status))
            return {QString::fromUtf8(s.label), s.tone, QString::fromLatin1(s.icon)};
    // An unknown status stays readable, as its raw code becomes the label.
    return {status, Tone::Grey, QStringLiteral("note")};
}

QString text(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Integers are read directly so that large amounts do not lose digits through a double. Fractions
// are cut toward zero, 12.9 to 12 and -12.9 to -12, and a number held as text counts as 0.
qint64 whole(const Record &r, const char *key)
{
    const auto it = r.find(key);
    if (it == r.end() || !it->is_number())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    const double v = it->get<double>();
    return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
}

// Both instants are reduced to dates before subtracting, so the hours do not matter: from 23:50
// today to 00:10 tomorrow is 1 day, and a past date gives a negative count.
qint64 daysTo(qint64 ms, qint64 nowMs)
{
    return localDate(nowMs).daysTo(localDate(ms));
}

QString dateText(qint64 ms)
{
    if (ms == 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy"));
}

QString moneyText(qint64 amount, const QString &currency)
{
    return base::formatInteger(amount) + QLatin1Char(' ') + core::ccySign(currency);
}

// Above 0 the shop still owes, below 0 the supplier owes the shop. With total 1000, credited 200
// and paid 900 the balance is -100; recording a refund of 100 brings it back to 0.
qint64 balance(const Record &invoice)
{
    return whole(invoice, "total") + whole(invoice, "refunded") - whole(invoice, "credited") - whole(invoice, "paid");
}

bool overdue(const Record &invoice, qint64 nowMs)
{
    if (balance(invoice) <= 0)
        return false;
    // Compares instants, not calendar days as `daysTo` does, so a bill due earlier today already
    // counts. A missing due date reads as 0 and is never overdue.
    const qint64 due = whole(invoice, "dueMs");
    return due > 0 && due < nowMs;
}

QString dueText(const Record &invoice, qint64 nowMs)
{
    const qint64 due = whole(invoice, "dueMs");
    if (due == 0)
        return {};
    const qint64 d = daysTo(due, nowMs);
    if (d < 0)
        return QStringLiteral("ເກີນກຳນົດ ") + QString::number(-d) + QStringLiteral(" ມື້");
    if (d == 0)
        return QStringLiteral("ຄົບກຳນົດມື້ນີ້");
    return QStringLiteral("ຄົບກຳນົດອີກ ") + QString::number(d) + QStringLiteral(" ມື້ (") + dateText(due)
            + QLatin1Char(')');
}

qint64 createdMs(const Record &r)
{
    return whole(r, "createdMs");
}

// Returns copies, so callers may loop directly over the temporary result and keep records after
// this object is gone. An unknown kind gives an empty list.
std::vector<Record> Records::of(const QString &kind) const
{
    std::vector<Record> out;
    for (const Record &r : _items)
        if (text(r, "kind") == kind)
            out.push_back(r);
    return out;
}

std::vector<Record> Records::unpaid() const
{
    std::vector<Record> out;
    for (const Record &r : of(QStringLiteral("invoice")))
        if (balance(r) > 0)
            out.push_back(r);
    // Bills without a due date sort as 0 and therefore come first; equal dates keep the order of
    // the load.
    std::stable_sort(out.begin(), out.end(),
                     [](const Record &a, const Record &b) { return whole(a, "dueMs") < whole(b, "dueMs"); });
    return out;
}

std::vector<Record> Records::invoicesOf(const QString &supplierId) const
{
    std::vector<Record> out;
    for (const Record &r : of(QStringLiteral("invoice")))
        if (text(r, "supplierId") == supplierId)
            out.push_back(r);
    return out;
}

qint64 Records::debtOf(const QString &supplierId) const
{
    qint64 sum = 0;
    // A credit on one invoice does not reduce the debt of another: balances of 500 and -100 give
    // 500, not 400.
    for (const Record &r : invoicesOf(supplierId))
        sum += std::max<qint64>(0, balance(r));
    return sum;
}

std::vector<Record> Records::documents() const
{
    std::vector<Record> out;
    for (const Record &r : _items)
        if (isDocumentKind(text(r, "kind")))
            out.push_back(r);
    return out;
}

std::vector<Record> Records::visibleDocuments(const QString &section, const QString &query,
                                              const std::optional<QString> &deviceWarehouse) const
{
    std::vector<Record> out;
    for (const Record &r : of(section)) {
        // An empty query keeps the whole section. Otherwise one field containing the query is
        // enough; the fields are lower-cased here but the query is not, so it must arrive in lower
        // case. `valueText` makes numeric ids and numbers searchable too.
        if (!query.isEmpty()) {
            bool match = false;
            for (const char *key : {"name", "supplierName", "number", "id"})
                match = match || valueText(r, key).toLower().contains(query);
            if (!match)
                continue;
        }
        out.push_back(r);
    }
    // The predicate is true for the other warehouses, which puts them in front; the stable form
    // keeps their relative order.
    if (section == QLatin1String("warehouse") && deviceWarehouse)
        std::stable_partition(out.begin(), out.end(),
                              [&](const Record &r) { return text(r, "id") != *deviceWarehouse; });
    return out;
}

QString Records::warehouseName(const QString &id) const
{
    for (const Record &r : of(QStringLiteral("warehouse")))
        if (text(r, "id") == id)
            return text(r, "name");
    // With no matching warehouse the id itself is shown, so a label is not left blank.
    return id;
}

// The first "inventory_device" record of the device decides. No such record gives nullopt, which
// `visibleDocuments` takes as no warehouse to move.
std::optional<QString> Records::deviceWarehouse(const QString &deviceId) const
{
    for (const Record &r : of(QStringLiteral("inventory_device")))
        if (text(r, "deviceId") == deviceId)
            return text(r, "warehouseId");
    return std::nullopt;
}

// Looks for the presence of such records, not at quantities: one warehouse with nothing in it
// already gives true.
bool Records::hasStock() const
{
    for (const Record &r : _items) {
        const QString kind = text(r, "kind");
        if (kind == QLatin1String("warehouse") || kind == QLatin1String("inventory"))
            return true;
    }
    return false;
}

std::optional<StatusLook> Records::statusPill(const Record &r, qint64 nowMs) const
{
    // Must come before the other checks, so that a reversed invoice past its due date shows as
    // cancelled and not as overdue. Only a boolean true counts as reversed.
    const auto reversed = r.find("reversed");
    if (reversed != r.end() && reversed->is_boolean() && reversed->get<bool>())
        return StatusLook{QStringLiteral("ຍົກເລີກແລ້ວ"), Tone::Grey, QStringLiteral("block")};
    if (text(r, "kind") == QLatin1String("invoice") && overdue(r, nowMs))
        return StatusLook{QStringLiteral("ເກີນກຳນົດ"), Tone::Red, QStringLiteral("error")};
    const auto status = r.find("status");
    if (status == r.end() || status->is_null())
        return std::nullopt;
    return statusLook(status->is_string() ? QString::fromStdString(status->get<std::string>())
                                          : QString::fromStdString(status->dump()));
}

QString branchName(const QString &id, const std::vector<base::Json> &branches)
{
    if (id == QLatin1String("main"))
        return QStringLiteral("ສາຂາຫຼັກ");
    // Ids go through `valueText`, so a branch whose `id` is the number 3 is found by "3".
    for (const base::Json &b : branches)
        if (valueText(b, "id") == id)
            return valueText(b, "name");
    return QStringLiteral("ບໍ່ພົບຊື່ສາຂາ");
}

} // namespace core::purchasing
