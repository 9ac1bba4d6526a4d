#pragma once

// What the purchasing home and the branch stock tab show, without widgets: the figures of what
// the shop owes (owed, overdue, due within 7 days, owed back, suppliers), the guided tasks in
// their order, the stock sections and their chips, when a transfer can be made, the choices of
// a transfer and of the quick receive, the products that can be opened into lots with the
// opening's body, and the inventory guide's texts and steps.

#include "core/catalogue/product.h"
#include "core/purchasing/purchasing_records.h"
#include "core/purchasing/settlement.h"

#include <QDate>
#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace core::purchasing {

// --- home -----------------------------------------------------------------------------------

struct HomeFigures
{
    qint64 owed = 0;
    qint64 overdue = 0;
    qint64 dueSoon = 0;    // not overdue, due within 7 days
    qint64 owedBack = 0;   // over all invoices below 0
    int suppliers = 0;     // different suppliers among the unpaid
    int unpaidBills = 0;
};
HomeFigures homeFigures(const Records &records, qint64 nowMs);
// "ຕິດໜີ້ n ຜູ້ສະໜອງ · m ບິນ".
QString owedLine(const HomeFigures &f);

// What a task's button starts.
enum class TaskAct { Pay, Approve, Receive, Invoice, Credit, Refund };

struct GuidedTask
{
    Record doc;
    QString icon;   // a Material icon name
    QRgb color = 0; // the circle's accent
    QString title;
    QString subtitle;
    QString actionLabel;
    TaskAct act = TaskAct::Pay;
    bool actionable = false; // false without writing
    int rank = 0;
};
// Unpaid bills, orders (draft, waiting for goods), receipts to bill, returns to credit, money
// to collect; sorted by rank, ties in that order. `dark` picks the grey of a draft's circle.
std::vector<GuidedTask> guidedTasks(const Records &records, bool canWrite, qint64 nowMs,
        const QString &currency, bool dark = false);
QString noTasksText(const Records &records);

// --- stock ----------------------------------------------------------------------------------

struct SectionChip
{
    QString key;
    QString label;
};
// The sections shown: the first three always, the last two while such records exist.
std::vector<SectionChip> stockSections(const Records &records);
// The section as drawn: an unknown one is "warehouse".
QString stockSection(const QString &section);
QString emptyHelp(const QString &section);
// Two warehouses and a lot with free quantity.
bool canCreateTransfer(const Records &records);
// The records listed in a section, in the order drawn (the reverse of the visible order).
std::vector<Record> stockRecords(const Records &records, const QString &section, const QString &query,
                                 const std::optional<QString> &deviceWarehouse);

// "main" ("ສາຂາຫຼັກ", or a branch document "main"'s name) first, then the branch documents.
std::vector<Choice> branchChoices(const std::vector<base::Json> &branches);
std::vector<Choice> warehouseChoices(const Records &records, const QString &except = {});
// Lots of the source with free quantity, keyed by lot id: "name · code · ວ່າງ n".
std::vector<Choice> transferLots(const Records &records, const QString &fromId);
base::Json transferCreateBody(const QString &fromId, const QString &toId, const QString &lotId, const QString &quantity);

// Orders waiting for goods (approved or partial), in load order, and their choice labels.
std::vector<Record> ordersToReceive(const Records &records);
std::vector<Choice> orderChoices(const std::vector<Record> &orders, const QString &currency);
inline const QString kNothingToReceive = QStringLiteral("ບໍ່ມີໃບສັ່ງຊື້ທີ່ລໍຮັບເຄື່ອງ — ສັ່ງຊື້ ແລະກົດອະນຸມັດກ່ອນ");

// --- opening existing stock into lots -------------------------------------------------------

// Tracking stock, not an ingredient, not serialized, no variants or recipe, not opened; by name.
std::vector<Product> openableProducts(const std::vector<Product> &products, const Records &records);
inline const QString kNothingToOpen = QStringLiteral("ບໍ່ມີສິນຄ້າທີ່ຍັງບໍ່ໄດ້ນຳເຂົ້າຄັງ (ຮອງຮັບສິນຄ້ານັບສະຕັອກທົ່ວໄປ)");
QString negativeStockText(const Product &p);
// The device's warehouse when it is loaded, else the first warehouse; none without warehouses.
std::optional<QString> openingWarehouse(const Records &records, const std::optional<QString> &deviceWarehouse);
QString openingLotCode(const QDate &today);
QString unitWord(const Product &p);
QString openingInfo(const Product &p, const QString &warehouseName);
QString openingWarning(const Product &p);
// The expiry picker's range: 1 January of last year to 1 January fifteen years on.
std::pair<QDate, QDate> expiryRange(const QDate &today);
// "ໃສ່ລະຫັດລັອດ" when the code is empty and the stock is 1 or more.
std::optional<QString> openingProblem(const Product &p, const QString &lotCode);
base::Json inventoryOpenBody(const Product &p, const QString &warehouseId, const QString &lotCode,
                             const std::optional<QDate> &expiry);

// --- the inventory guide --------------------------------------------------------------------

struct GuideStep
{
    int number = 0;
    QString title, text, buttonLabel;
    bool enabled = false;
    bool done = false;
};
struct Guide
{
    QString heading;
    QString line;
    bool showBalances = false; // "ເບິ່ງສິນຄ້າໃນຄັງ" (section warehouse, with a device warehouse)
    bool stepsOpen = false;    // the three steps start open
    std::vector<GuideStep> steps;   // section warehouse
    QStringList notes;              // sections balance and transfer
    std::optional<bool> openLots;   // section balance: "ນຳຍອດເດີມເຂົ້າຄັງ" and whether it is enabled
};
Guide inventoryGuide(const Records &records, const QString &section, const std::optional<QString> &deviceWarehouse,
                     bool canWrite);

} // namespace core::purchasing
