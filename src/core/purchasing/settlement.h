#pragma once

// The steps after an order: goods arriving against an order or a transfer, and settling with
// the supplier (the bill, payments, refunds, returns, credit notes, lots put right after
// offline sales). Each step is a short run of forms; what the forms ask, how their answers are
// checked and the command body they make are worked out here from the records as loaded,
// without widgets. Quantities and amounts are whole numbers; the server judges them.

#include "base/json.h"
#include "core/purchasing/purchase_forms.h"
#include "core/purchasing/purchasing_records.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace core::purchasing {

// A form: its title, fields and labels (key to label).
struct FormFields
{
    QString title;
    FormSpec spec;
    std::map<QString, QString> labels;
};

// One entry of a choice: what it hands back and what it shows.
struct Choice
{
    QString key;
    QString label;
};

using Values = std::map<QString, QString>;

inline const QString kNoNegative = QStringLiteral("ຈຳນວນຫ້າມຕິດລົບ");
inline const QString kReceiveSomething = QStringLiteral("ໃສ່ຈຳນວນຮັບຢ່າງໜ້ອຍ 1 ລາຍການ");
inline const QString kDaysRange = QStringLiteral("ໃສ່ 0–365 ວັນ");
inline const QString kBadReturn = QStringLiteral("ໃສ່ຈຳນວນຄືນທີ່ຖືກຕ້ອງ");
inline const QString kInvoiceFirst = QStringLiteral("ບັນທຶກບິນເຈົ້າໜີ້ຂອງໃບຮັບນີ້ກ່ອນ");
inline const QString kNothingOwed = QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ ✓");

// --- goods receipt against an order ---------------------------------------------------------

// One field per line still open (received below quantity), "0" at first.
FormFields receiveForm(const Record &order);
// {lineId, quantity} of every field above 0, in line order; a negative value or none above 0
// says why not.
std::variant<QString, base::Json> receivedLines(const Record &order, const Values &values);
// The order line of that id (an empty object when none has it).
Record orderLine(const Record &order, const QString &lineId);
// The received lines whose product is kept in lots.
std::vector<QString> lottedLineIds(const Record &order, const base::Json &lines, const QSet<QString> &lotted);
// The lot code and expiry of one received line.
FormFields lotForm(const QString &name);
// "receipt.create": `lines` as received (lot keys only on lotted lines), `warehouseId` only when
// given.
base::Json receiptBody(const Record &order, base::Json lines, const std::optional<QString> &warehouseId);
// One entry per received line at the order line's unit cost (0 when missing).
std::vector<CostEntry> receiptCostEntries(const Record &order, const base::Json &lines);

// --- a transfer arriving, going back or lost ------------------------------------------------

enum class TransferMode { Receive, Return, Loss };
TransferMode transferMode(bool returning, bool loss);
QString transferAction(TransferMode mode);
// One field per line with something left (quantity − received − returned − lost).
FormFields transferForm(const Record &transfer, TransferMode mode);
FormFields lossReasonForm();
// {id, revision, reason (loss only), lines of quantity above 0}; the list may be empty. A
// negative value says why not.
std::variant<QString, base::Json> transferBody(const Record &transfer, TransferMode mode, const Values &values,
                                               const QString &reason);

// --- the supplier's bill, payments and refunds ----------------------------------------------

// The days start at the supplier's `creditDays`; empty when the supplier is not loaded or
// has none.
FormFields invoiceForm(const Record &receipt, const Records &records, const QString &currency);
// "invoice.create", due `days` × 24 h after `nowMs`; days outside 0–365 say why not.
std::variant<QString, base::Json> invoiceBody(const Record &receipt, const Values &values, qint64 nowMs);
// The amount starts at the open balance (payment) or what the supplier owes back (refund).
FormFields payForm(const Record &invoice, const QString &currency);
FormFields refundForm(const Record &invoice, const QString &currency);
// {invoiceId, revision, amount, reference} of a payment or refund.
base::Json moneyBody(const Record &invoice, const Values &values);

// --- returns and credit notes ---------------------------------------------------------------

// One field per line with something left to return, then the reason.
FormFields returnForm(const Record &receipt);
// {lineId, quantity} of the lines above 0; one negative or all 0 says why not.
std::variant<QString, base::Json> returnLines(const Record &receipt, const Values &values);
// The receipt line of that id (an empty object when none has it).
Record receiptLine(const Record &receipt, const QString &lineId);
// The lot balances a returned line may go back from: of its product, of its lot when it names
// one, with at least `quantity` free; labelled by warehouse and lot code.
std::vector<Choice> returnLots(const Records &records, const Record &line, qint64 quantity);
base::Json returnBody(const Record &receipt, const QString &reason, base::Json lines);
// The first loaded invoice of the return's receipt.
std::optional<Record> creditInvoice(const Records &records, const Record &ret);
base::Json creditBody(const Record &ret, const Record &invoice, const QString &number);

// --- lots put right after offline sales -----------------------------------------------------

// Balances of the same warehouse and product with free quantity, labelled with it.
std::vector<Choice> reconcileSources(const Records &records, const Record &negative);
FormFields reconcileForm();
base::Json reconcileBody(const Record &negative, const QString &sourceId, const Values &values);

// --- paying a bill --------------------------------------------------------------------------

// The unpaid bills (earliest due first), of the supplier when one is given.
std::vector<Record> billsToPay(const Records &records, const std::optional<QString> &supplierId);
std::vector<Choice> billChoices(
        const std::vector<Record> &bills, qint64 nowMs, const QString &currency);

// --- suppliers -----------------------------------------------------------------------------

// Create (none) or edit a supplier: name required, phone and address optional, credit days a
// required whole number ("0" when new or missing).
FormFields supplierForm(const std::optional<Record> &supplier);
// {name, phone, address, creditDays} and, when editing, `id` and `revision` as loaded.
base::Json supplierBody(const Values &values, const std::optional<Record> &supplier);

// A record's value as loaded (null when absent), for `revision` and the like.
base::Json asLoaded(const Record &r, const char *key);

} // namespace core::purchasing
