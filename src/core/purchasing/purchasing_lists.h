#pragma once

// What the documents list and the suppliers tab show, without widgets: the document groups
// as chips, the documents of a group matching the search, newest first; one document row's
// icon, colour, title and sub-line; the suppliers matching the search by what the shop owes
// them; one supplier's card and ledger (debt, first bill due, money owed back, which buttons
// may be pressed, the history).

#include "core/purchasing/purchasing_records.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace core::purchasing {

struct GroupChip
{
    QString key;
    QString label;
};
// "all" first, then the five document groups.
const std::vector<GroupChip> &groupChips();

// The documents of `group` ("all": every one) matching `query` (already trimmed and
// lower-cased) in supplierName, number, reference or id; newest `createdMs` first, ties in
// load order.
std::vector<Record> listedDocuments(const Records &records, const QString &group, const QString &query);
// "ສັ່ງຊື້" may be pressed: writing is allowed and any supplier exists (archived ones count).
bool canStartOrder(const Records &records, bool canWrite);
QString emptyDocumentsNote(const QString &query);

struct DocRowLook
{
    QString icon;               // a Material icon name
    std::optional<QRgb> color;  // none: the theme's muted text colour
    QString title;
    bool struck = false;        // reversed
    QString subline;
    std::optional<QString> amount;
};
DocRowLook docRow(const Record &doc, bool showSupplier, const QString &currency);

// --- suppliers ------------------------------------------------------------------------------

bool isActive(const Record &supplier);
// Suppliers whose name + " " + phone (lower-cased) contains `query`; by debt (largest first),
// active before archived, then name.
std::vector<Record> listedSuppliers(const Records &records, const QString &query);
// The supplier of that id among all suppliers.
std::optional<Record> supplierById(const Records &records, const std::optional<QString> &id);
QString emptySuppliersNote(const QString &query);

struct SupplierCardLook
{
    QString initial;
    QString name;
    bool archived = false;
    QString subline;
    bool overdue = false;
    qint64 debt = 0;
    QString debtText; // the debt as money, or "ບໍ່ມີໜີ້"
};
SupplierCardLook supplierCard(
        const Records &records, const Record &supplier, qint64 nowMs, const QString &currency);

struct LedgerLook
{
    QString name;
    QString info;
    qint64 debt = 0;
    QString debtText; // the debt as money, or "ບໍ່ມີໜີ້ຄ້າງ ✓"
    std::optional<QString> firstBill; // "ບິນທຳອິດ: " + due text
    bool firstBillOverdue = false;
    std::optional<QString> owedBack;  // "ຕ້ອງຄືນເງິນໃຫ້ເຮົາ " + amount
    bool canBuy = false, canOrder = false, canPay = false;
    bool canArchive = false;          // the menu's "ປິດໃຊ້ງານ" (while active)
    std::vector<Record> history;      // the supplier's documents, newest first
};
LedgerLook ledger(const Records &records, const Record &supplier, bool canWrite, qint64 nowMs,
        const QString &currency);
inline const QString kArchiveQuestion =
        QStringLiteral("ປິດໃຊ້ຜູ້ສະໜອງນີ້?\n\nປະຫວັດ ແລະໜີ້ເກົ່າຍັງຢູ່ຄົບ ແຕ່ຈະສັ່ງຊື້ໃໝ່ບໍ່ໄດ້.");

} // namespace core::purchasing
