#pragma once

// How the purchasing module reads the server's purchasing records: the kinds and their labels,
// the document groups, the statuses with their labels and tones, and the figures and look-ups
// every view uses (open balance, overdue, due text, unpaid invoices, debt per supplier, money
// and date texts, warehouse and branch names, the device's warehouse). The records are the
// server's and are never changed here; every look-up is a scan of the list, computed anew on
// each call. Times are local calendar days of the device.

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace core::purchasing {

using Record = base::Json;

// Meaning of a pill or banner colour; the theme gives each a light and a dark look.
enum class Tone { Green, Amber, Blue, Red, Grey, Orange };

// What a status shows: its label, tone and icon name.
struct StatusLook
{
    QString label;
    Tone tone = Tone::Grey;
    QString icon; // "note", "hourglass", "check", "clock", "savings", "block", "error"
};

// The label of a kind; none for "inventory", "inventory_device" and unknown kinds.
std::optional<QString> kindLabel(const QString &kind);
// The document groups in order: "po", "receipt", "invoice", "payment", "return".
const std::vector<QString> &documentGroups();
// The kinds of a group; empty for an unknown group.
std::vector<QString> groupKinds(const QString &group);
bool isDocumentKind(const QString &kind);
// A status of the table; an unknown one shows its own text in grey.
StatusLook statusLook(const QString &status);

// A record's text value ("" when absent or not text) and whole number (0 when absent).
QString text(const Record &r, const char *key);
qint64 whole(const Record &r, const char *key);

// Whole calendar days from the local date of `nowMs` to that of `ms`.
qint64 daysTo(qint64 ms, qint64 nowMs);
// "dd/MM/yyyy" of the local date; "" for 0.
QString dateText(qint64 ms);
// "#,##0" and the shop's currency sign.
QString moneyText(qint64 amount, const QString &currency);

// total + refunded − credited − paid.
qint64 balance(const Record &invoice);
bool overdue(const Record &invoice, qint64 nowMs);
QString dueText(const Record &invoice, qint64 nowMs);
qint64 createdMs(const Record &r);

// The records of the last applied load, with the look-ups that read them.
class Records
{
public:
    Records() = default;
    explicit Records(std::vector<Record> items) : _items(std::move(items)) {}

    const std::vector<Record> &items() const { return _items; }

    std::vector<Record> of(const QString &kind) const;
    // Invoices with a balance above 0, by `dueMs` (absent counts 0), stable.
    std::vector<Record> unpaid() const;
    std::vector<Record> invoicesOf(const QString &supplierId) const;
    // Sum of the positive balances of the supplier's invoices.
    qint64 debtOf(const QString &supplierId) const;
    std::vector<Record> documents() const;
    // The records of the stock view's section that match `query` (trimmed, lower-cased);
    // in "warehouse" the device's warehouse goes to the end.
    std::vector<Record> visibleDocuments(const QString &section, const QString &query,
                                         const std::optional<QString> &deviceWarehouse) const;
    QString warehouseName(const QString &id) const;
    std::optional<QString> deviceWarehouse(const QString &deviceId) const;
    bool hasStock() const;
    // The pill of a record: reversed first, then an overdue invoice, then its status; none
    // when it has no status.
    std::optional<StatusLook> statusPill(const Record &r, qint64 nowMs) const;

private:
    std::vector<Record> _items;
};

// "ສາຂາຫຼັກ" for "main"; else the `name` of the first branch document with that `id`;
// "ບໍ່ພົບຊື່ສາຂາ" when none has it.
QString branchName(const QString &id, const std::vector<base::Json> &branches);

} // namespace core::purchasing
