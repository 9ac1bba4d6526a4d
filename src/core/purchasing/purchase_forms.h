#pragma once

// The rules behind the purchasing forms, without their widgets: the checks of a simple form,
// the products and suppliers a purchase may name, the lines and body of a quick purchase
// (goods already received, with what was paid and when the rest falls due), the lines and
// body of a draft purchase order, and the cost update that moves each bought product's cost
// to the weighted average of the stock on hand and the goods bought.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/purchasing/purchasing_records.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace core::purchasing {

// --- a simple form -------------------------------------------------------------------------

struct FormSpec
{
    QStringList keys;                    // the fields in order
    std::map<QString, QString> initial;  // a missing key starts empty
    QSet<QString> numbers;               // whole-number fields (thousands commas allowed)
    QSet<QString> optional;              // fields that may stay empty (numbers may not)
};
inline const QString kFillIn = QStringLiteral("ກະລຸນາໃສ່ຂໍ້ມູນ");
inline const QString kWholeNumber = QStringLiteral("ໃສ່ຈຳນວນເຕັມ");
// The initial text of a field.
QString initialText(const FormSpec &spec, const QString &key);
// The error of the first failing check (an empty required field first, then a number field
// that is not a whole number), or the trimmed values by key.
std::variant<QString, std::map<QString, QString>> checkForm(const FormSpec &spec,
                                                           const std::map<QString, QString> &texts);

// A case-blind match of a product picker's search.
bool nameMatches(const QString &name, const QString &search);

// --- who and what a purchase names -----------------------------------------------------------

// Supplier records whose `active` is true, in the order given.
std::vector<Record> activeSuppliers(const Records &records);
// Products counting stock, without serial numbers, variants or recipe lines, in the order
// given.
std::vector<Product> purchasableProducts(const std::vector<Product> &products);
// The same sorted by name in plain code-unit order.
std::vector<Product> byName(std::vector<Product> products);
// Product ids with a lot opening ("inventory" records).
QSet<QString> lottedProducts(const Records &records);
// The given id when it is among `suppliers`, else the first one's; empty with none.
QString preselectedSupplier(const std::vector<Record> &suppliers, const QString &wanted);

// --- lines ------------------------------------------------------------------------------------

struct PurchaseLine
{
    QString productId;
    qint64 quantity = 0;
    qint64 unitCost = 0;
    std::optional<base::Json> name; // lines kept from a loaded order: their `name` as loaded
};

// Appends a line of `productId` read from the two texts, or says why not: quantity missing or
// below 1, or unit cost missing or below 0: `badNumbers`; the product already has a line:
// `duplicate`.
std::optional<QString> addLine(std::vector<PurchaseLine> &lines, const QString &productId, const QString &quantity,
                               const QString &unitCost, const QString &badNumbers, const QString &duplicate);
qint64 linesTotal(const std::vector<PurchaseLine> &lines);

// --- quick purchase ---------------------------------------------------------------------------

inline const QString kQuickBadNumbers = QStringLiteral("ກວດຈຳນວນ ແລະລາຄາ");
inline const QString kQuickDuplicate = QStringLiteral("ສິນຄ້ານີ້ມີໃນລາຍການແລ້ວ");

struct QuickPurchase
{
    QString supplierId;
    std::vector<PurchaseLine> lines;
    QString mode = QStringLiteral("full"); // "full", "credit" or "part"
    QString paidText, daysText, number, reference;
    std::optional<QString> warehouseId;
};
// The "purchase.quick" body, or the error text of the first failing check. `lotted` names the
// products kept in lots; `nowMs` is the moment of saving.
std::variant<QString, base::Json> quickPurchaseBody(
        const QuickPurchase &q, const QSet<QString> &lotted, qint64 nowMs, const QString &currency);

// --- purchase order ---------------------------------------------------------------------------

inline const QString kOrderBadNumbers = QStringLiteral("ກວດຈຳນວນ ແລະ ລາຄາ");
inline const QString kOrderDuplicate = QStringLiteral("ສິນຄ້າຊ້ຳ");
inline const QString kAddLinesFirst = QStringLiteral("ເພີ່ມລາຍການກ່ອນ");

// The lines of a loaded order, each with its `name` as loaded (null when it had none).
std::vector<PurchaseLine> orderLines(const Record &order);
// {supplierId, lines, note} (kept lines with `name`), and `id`, `revision` of `editing`; or
// kAddLinesFirst.
std::variant<QString, base::Json> purchaseOrderBody(const QString &supplierId, const std::vector<PurchaseLine> &lines,
                                                    const QString &note, const std::optional<Record> &editing);

// --- cost update ------------------------------------------------------------------------------

struct CostEntry
{
    QString productId;
    double quantity = 0;
    UnitCost unitCost; // what one piece was bought at
};
// Works the new costs out now from the products `find` gives, and returns the action that
// writes those that move by 0.5 or more, read again, rounded half away from zero, through
// the product's stored form and `save`.
std::function<void()> costUpdater(const std::vector<CostEntry> &entries,
                                  const std::function<std::optional<Product>(const QString &)> &find,
                                  std::function<void(const Product &)> save);

} // namespace core::purchasing
