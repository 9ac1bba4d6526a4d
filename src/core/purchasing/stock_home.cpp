/*
 * Turns loaded purchasing records into what the purchasing home and the stock tab show: debt
 * totals, a ranked list of next tasks, section lists, choices for forms and the guide's steps. The
 * functions keep no state between calls; the time, the device's warehouse and the right to write
 * come in as arguments, so the same input gives the same result. Choices hand back ids that the
 * body builders, such as transferCreateBody and inventoryOpenBody, put into the JSON of a command.
 * Free quantity is worked out in one place and decides both whether a transfer can be made and
 * which lots it offers.
 */
#include "core/purchasing/stock_home.h"

#include "core/common/num_input.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace core::purchasing {

using base::Json;

namespace {

// Returns a reference, either into `r` itself or to one shared empty array, so nothing is copied.
// The record must outlive the use of the result. A missing `lines`, or one that is not an array,
// loops zero times.
const Json &homeLinesOf(const Record &r)
{
    static const Json none = Json::array();
    const auto it = r.find("lines");
    return it != r.end() && it->is_array() ? *it : none;
}

// A missing key or a value that is not a boolean reads as false. A receipt without `invoiced`
// therefore still counts as waiting for its bill.
bool homeFlag(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_boolean() && it->get<bool>();
}

// Reads as a double so fractional quantities survive. Missing or non-numeric values count as 0,
// which keeps the sums below from throwing on an incomplete line.
double homeNumber(const Record &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_number() ? it->get<double>() : 0.0;
}

// What can still be promised: 10 in stock with 3 reserved leaves 7. The result drops below 0 when
// more is reserved than held, so callers test for above 0 rather than for not 0.
double freeOf(const Record &balance)
{
    return homeNumber(balance, "quantity") - homeNumber(balance, "reserved");
}

QString stockQuantity(double q)
{
    return groupThousands(quantityText(q));
}

} // namespace

// --- home -------------------------------------------------------------------------------------

HomeFigures homeFigures(const Records &records, qint64 nowMs)
{
    HomeFigures f;
    QSet<QString> suppliers;
    // Each unpaid bill adds to `owed` and to at most one of `overdue` and `dueSoon`, because
    // lateness is tested first. For example, a late bill of 300 and one of 200 due in 5 days give
    // owed 500, overdue 300 and dueSoon 200. A `dueMs` below 1 is no usable due date, so such a
    // bill is not counted as due soon.
    for (const Record &inv : records.unpaid()) {
        const qint64 b = balance(inv);
        f.owed += b;
        ++f.unpaidBills;
        // A set, so three bills from one supplier count as one supplier but three bills.
        suppliers.insert(text(inv, "supplierId"));
        if (overdue(inv, nowMs))
            f.overdue += b;
        else if (whole(inv, "dueMs") >= 1 && daysTo(whole(inv, "dueMs"), nowMs) <= 7)
            f.dueSoon += b;
    }
    f.suppliers = int(suppliers.size());
    // A second pass over all invoices, since money owed back shows as a negative balance.
    // Subtracting it makes the total positive: balances of -500 and -200 give 700. It is kept
    // apart from `owed`, not netted against it.
    for (const Record &inv : records.of(QStringLiteral("invoice")))
        if (balance(inv) < 0)
            f.owedBack -= balance(inv);
    return f;
}

QString owedLine(const HomeFigures &f)
{
    return QStringLiteral("ຕິດໜີ້ ") + QString::number(f.suppliers) + QStringLiteral(" ຜູ້ສະໜອງ · ")
            + QString::number(f.unpaidBills) + QStringLiteral(" ບິນ");
}

std::vector<GuidedTask> guidedTasks(
        const Records &records, bool canWrite, qint64 nowMs, const QString &currency, bool dark)
{
    std::vector<GuidedTask> out;
    // Every task goes through this helper, so `canWrite` lands in `actionable` the same way for
    // all of them. Without the right to write the tasks are still listed; only their buttons are
    // off. `action` is read as UTF-8 because the labels are Lao, while icon names are plain ASCII.
    auto add = [&](const Record &doc, const char *icon, QRgb color, QString title, QString subtitle, const char *action,
                   TaskAct act, int rank) {
        out.push_back({doc, QString::fromLatin1(icon), color, std::move(title), std::move(subtitle),
                       QString::fromUtf8(action), act, canWrite, rank});
    };
    for (const Record &inv : records.unpaid()) {
        const bool late = overdue(inv, nowMs);
        // A late bill gets rank 0 and comes before everything else; one not yet late gets rank 2,
        // behind goods waiting to be received (rank 1).
        add(inv, "payments", late ? 0xFFC62828 : 0xFFFFC107,
                text(inv, "supplierName") + QStringLiteral(" · ຄ້າງ ")
                        + moneyText(balance(inv), currency),
                QStringLiteral("ບິນ ") + text(inv, "number") + QStringLiteral(" · ")
                        + dueText(inv, nowMs),
                "ຈ່າຍ", TaskAct::Pay, late ? 0 : 2);
    }
    for (const Record &po : records.of(QStringLiteral("po"))) {
        const QString status = text(po, "status");
        if (status == QLatin1String("draft")) {
            add(po, "description", dark ? 0xFFA9A39A : 0xFF757575, text(po, "supplierName") + QStringLiteral(" · ໃບສັ່ງຊື້ຍັງເປັນຮ່າງ"),
                QStringLiteral("ກວດລາຍການ ແລ້ວກົດອະນຸມັດ ຈຶ່ງຮັບເຄື່ອງໄດ້"), "ອະນຸມັດ", TaskAct::Approve, 3);
        } else if (status == QLatin1String("approved") || status == QLatin1String("partial")) {
            // The sums run over all lines of the order, whatever the product. Lines of 10 and 5
            // with 4 and 0 received read as 4 of 15.
            double received = 0, ordered = 0;
            for (const Json &l : homeLinesOf(po)) {
                received += homeNumber(l, "received");
                ordered += homeNumber(l, "quantity");
            }
            add(po, "local_shipping", 0xFF1565C0, text(po, "supplierName") + QStringLiteral(" · ລໍຮັບເຄື່ອງ"),
                QStringLiteral("ຮັບແລ້ວ ") + quantityText(received) + QStringLiteral(" ຈາກ ") + quantityText(ordered)
                        + QStringLiteral(" ໜ່ວຍ"),
                "ຮັບເຄື່ອງ", TaskAct::Receive, 1);
        }
    }
    // A receipt stays a task until its `invoiced` flag is true. Its rank 2 equals that of bills
    // not yet late, and it follows them because they were added earlier.
    for (const Record &r : records.of(QStringLiteral("receipt")))
        if (!homeFlag(r, "invoiced"))
            add(r, "receipt", 0xFF1565C0,
                    text(r, "supplierName") + QStringLiteral(" · ຮັບເຄື່ອງແລ້ວ ")
                            + moneyText(whole(r, "total"), currency),
                    QStringLiteral("ໃສ່ເລກບິນຂອງຜູ້ສະໜອງ ເພື່ອຕິດຕາມໜີ້"), "ບັນທຶກບິນ", TaskAct::Invoice, 2);
    // Either flag ends the task: a credited return is settled, and a reversed one has nothing left
    // to credit.
    for (const Record &r : records.of(QStringLiteral("return")))
        if (!homeFlag(r, "credited") && !homeFlag(r, "reversed"))
            add(r, "assignment_return", 0xFFFFC107, text(r, "supplierName") + QStringLiteral(" · ຄືນສິນຄ້າແລ້ວ"),
                QStringLiteral("ລໍຜູ້ສະໜອງຫຼຸດໜີ້ໃຫ້ — ໄດ້ໃບຫຼຸດໜີ້ແລ້ວບັນທຶກ"), "ບັນທຶກຫຼຸດໜີ້", TaskAct::Credit, 3);
    // The balance is below 0 here, so it is negated to show the amount to collect as a positive
    // figure.
    for (const Record &inv : records.of(QStringLiteral("invoice")))
        if (balance(inv) < 0)
            add(inv, "savings", 0xFF2E7D32,
                    text(inv, "supplierName") + QStringLiteral(" · ຕ້ອງຄືນເງິນໃຫ້ເຮົາ ")
                            + moneyText(-balance(inv), currency),
                    QStringLiteral("ໄດ້ຮັບເງິນແລ້ວ ບັນທຶກໄວ້"), "ບັນທຶກຮັບເງິນ", TaskAct::Refund, 3);
    // The sort must be stable: ties keep the order of the blocks above. Within rank 3 that means
    // draft orders, then returns to credit, then refunds, and within one block the order of the
    // records.
    std::stable_sort(out.begin(), out.end(), [](const GuidedTask &a, const GuidedTask &b) { return a.rank < b.rank; });
    return out;
}

// Looks only at whether any supplier exists, not at the tasks themselves, so it fits only when
// guidedTasks gave an empty list. Without suppliers it tells the user how to begin; otherwise it
// says that all is done.
QString noTasksText(const Records &records)
{
    return records.of(QStringLiteral("supplier")).empty() ? QStringLiteral("ຍັງບໍ່ມີວຽກ — ເພີ່ມຜູ້ສະໜອງ ແລ້ວສັ່ງຊື້ເຄື່ອງ")
                                                           : QStringLiteral("ບໍ່ມີວຽກຄ້າງ — ເຄື່ອງທີ່ສັ່ງຮັບຄົບ ແລະຈ່າຍໜີ້ຄົບແລ້ວ");
}

// --- stock ------------------------------------------------------------------------------------

std::vector<SectionChip> stockSections(const Records &records)
{
    std::vector<SectionChip> out = {{QStringLiteral("warehouse"), QStringLiteral("ຄັງ")},
                                    {QStringLiteral("balance"), QStringLiteral("ສິນຄ້າໃນຄັງ")},
                                    {QStringLiteral("transfer"), QStringLiteral("ໂອນສິນຄ້າ")}};
    // These two sections are offered only while they have records, so the set of chips can change
    // when the records are loaded again.
    if (!records.of(QStringLiteral("transfer_loss")).empty())
        out.push_back({QStringLiteral("transfer_loss"), QStringLiteral("ສູນເສຍລະຫວ່າງໂອນ")});
    if (!records.of(QStringLiteral("inventory_reconciliation")).empty())
        out.push_back({QStringLiteral("inventory_reconciliation"), QStringLiteral("ປັບຍອດຄັງ")});
    return out;
}

// Both stockRecords and inventoryGuide pass their section through here, so the list and the guide
// agree on what an unknown key means. A section added to stockSections must be added to this list
// too, or it will be drawn as the warehouse section.
QString stockSection(const QString &section)
{
    for (const char *key : {"warehouse", "balance", "transfer", "transfer_loss", "inventory_reconciliation"})
        if (section == QLatin1String(key))
            return section;
    return QStringLiteral("warehouse");
}

// Compares the key as given, without stockSection. `transfer_loss` and `inventory_reconciliation`
// have no text of their own and get the general last line.
QString emptyHelp(const QString &section)
{
    if (section == QLatin1String("warehouse"))
        return QStringLiteral("ຍັງບໍ່ມີຄັງ — ເລີ່ມທີ່ຂັ້ນ 1 ຂ້າງເທິງ");
    if (section == QLatin1String("balance"))
        return QStringLiteral("ຍັງບໍ່ມີຍອດແຍກຄັງ — ຕ້ອງນຳຍອດສິນຄ້າເດີມເຂົ້າຄັງກ່ອນ");
    if (section == QLatin1String("transfer"))
        return QStringLiteral("ຍັງບໍ່ມີໃບໂອນ — ຕ້ອງມີ 2 ຄັງ ແລະສິນຄ້າໃນຄັງຕົ້ນທາງ");
    return QStringLiteral("ຍັງບໍ່ມີລາຍການ");
}

// Checks the warehouse count first, since one warehouse has nowhere to send to whatever its stock.
// After that a single balance with something free is enough, in any warehouse.
bool canCreateTransfer(const Records &records)
{
    if (records.of(QStringLiteral("warehouse")).size() < 2)
        return false;
    for (const Record &b : records.of(QStringLiteral("balance")))
        if (freeOf(b) > 0)
            return true;
    return false;
}

std::vector<Record> stockRecords(const Records &records, const QString &section, const QString &query,
                                 const std::optional<QString> &deviceWarehouse)
{
    // The list is the caller's own copy, so reversing it leaves the loaded records in their order.
    std::vector<Record> out = records.visibleDocuments(stockSection(section), query, deviceWarehouse);
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<Choice> branchChoices(const std::vector<Json> &branches)
{
    // The main branch is put in before the documents are read, so there is a choice even when
    // `branches` is empty.
    std::vector<Choice> out{{QStringLiteral("main"), QStringLiteral("ສາຂາຫຼັກ")}};
    for (const Json &b : branches) {
        // An id that is not a string is turned into its JSON text, so a numeric 7 becomes "7".
        const QString id = b.contains("id") && b["id"].is_string() ? QString::fromStdString(b["id"].get<std::string>())
                                                                   : QString::fromStdString(b.value("id", Json()).dump());
        const QString name = text(b, "name");
        // A document for "main" renames the first entry instead of adding another, which keeps
        // that branch first and listed once.
        if (id == QLatin1String("main"))
            out.front().label = name;
        else
            out.push_back({id, name});
    }
    return out;
}

// An empty `except` lists every warehouse. Passing the source's id leaves it out, so that a
// transfer cannot be aimed at the warehouse it starts from.
std::vector<Choice> warehouseChoices(const Records &records, const QString &except)
{
    std::vector<Choice> out;
    for (const Record &w : records.of(QStringLiteral("warehouse")))
        if (except.isEmpty() || text(w, "id") != except)
            out.push_back({text(w, "id"), text(w, "name")});
    return out;
}

std::vector<Choice> transferLots(const Records &records, const QString &fromId)
{
    std::vector<Choice> out;
    // The key is the lot's id, not the balance's, because transferCreateBody sends it as `lotId`.
    // Balances with nothing free are skipped, matching the test in canCreateTransfer.
    for (const Record &b : records.of(QStringLiteral("balance")))
        if (text(b, "warehouseId") == fromId && freeOf(b) > 0)
            out.push_back({text(b, "lotId"), text(b, "name") + QStringLiteral(" · ") + text(b, "lotCode")
                                                     + QStringLiteral(" · ວ່າງ ") + quantityText(freeOf(b))});
    return out;
}

// Carries exactly one lot per transfer, in a list of one line. Quantity text that does not parse
// as a whole number is sent as 0; nothing is refused here.
Json transferCreateBody(const QString &fromId, const QString &toId, const QString &lotId, const QString &quantity)
{
    return Json{{"fromId", fromId.toStdString()},
                {"toId", toId.toStdString()},
                {"lines", Json::array({Json{{"lotId", lotId.toStdString()}, {"quantity", tryParseInt(quantity).value_or(0)}}})}};
}

// Uses the same two statuses that give an order its receive task in guidedTasks. The two tests
// must change together, or the home and the quick receive would disagree.
std::vector<Record> ordersToReceive(const Records &records)
{
    std::vector<Record> out;
    for (const Record &po : records.of(QStringLiteral("po"))) {
        const QString status = text(po, "status");
        if (status == QLatin1String("approved") || status == QLatin1String("partial"))
            out.push_back(po);
    }
    return out;
}

std::vector<Choice> orderChoices(const std::vector<Record> &orders, const QString &currency)
{
    std::vector<Choice> out;
    for (const Record &po : orders)
        out.push_back({text(po, "id"),
                text(po, "supplierName") + QStringLiteral(" · ")
                        + moneyText(whole(po, "total"), currency) + QStringLiteral(" · ")
                        + dateText(createdMs(po))});
    return out;
}

// --- opening ----------------------------------------------------------------------------------

std::vector<Product> openableProducts(const std::vector<Product> &products, const Records &records)
{
    // Collects the products that already have an `inventory` record, so that existing stock is not
    // offered for opening a second time.
    QSet<QString> opened;
    for (const Record &r : records.of(QStringLiteral("inventory")))
        opened.insert(text(r, "productId"));
    std::vector<Product> out;
    for (const Product &p : products)
        if (p.trackStock && !p.isIngredient && !p.serialized && p.variants.isEmpty() && p.recipe.isEmpty()
            && !opened.contains(p.id))
            out.push_back(p);
    // Compares names by character code and with case, so "Z" sorts before "a". Products of the
    // same name keep their catalogue order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Product &a, const Product &b) { return QStringView(a.name).compare(QStringView(b.name)) < 0; });
    return out;
}

QString negativeStockText(const Product &p)
{
    return QStringLiteral("ສະຕັອກຂອງ ") + p.name + QStringLiteral(" ຕິດລົບ (") + stockQuantity(p.stock)
            + QStringLiteral(") — ແກ້ສະຕັອກສິນຄ້າໃຫ້ຖືກກ່ອນ");
}

// The device's setting may name a warehouse that is not among the loaded ones, so it is used only
// after a match by id. Otherwise the first loaded warehouse is taken, and callers must handle the
// empty result when there is none.
std::optional<QString> openingWarehouse(const Records &records, const std::optional<QString> &deviceWarehouse)
{
    const std::vector<Record> warehouses = records.of(QStringLiteral("warehouse"));
    if (deviceWarehouse)
        for (const Record &w : warehouses)
            if (text(w, "id") == *deviceWarehouse)
                return *deviceWarehouse;
    if (warehouses.empty())
        return std::nullopt;
    return text(warehouses.front(), "id");
}

// Year, month and day are padded to a fixed width, so the codes sort by day as plain text. Two
// openings on the same day get the same suggestion.
QString openingLotCode(const QDate &today)
{
    return QStringLiteral("OPEN-") + today.toString(QStringLiteral("yyyyMMdd"));
}

// Trimming is only for the test: a unit of blanks gets the general word, while any other unit is
// returned with its spaces as typed.
QString unitWord(const Product &p)
{
    return p.unit.trimmed().isEmpty() ? QStringLiteral("ໜ່ວຍ") : p.unit;
}

// Opening places stock that is already counted, so the text contrasts the true total with the
// doubled one the user might fear: for a stock of 12 it says the total stays 12, not 24.
QString openingInfo(const Product &p, const QString &warehouseName)
{
    const QString stock = stockQuantity(p.stock);
    return QStringLiteral("ຈະຈັດ ") + stock + QLatin1Char(' ') + unitWord(p) + QStringLiteral(" ທີ່ມີຢູ່ແລ້ວ ເຂົ້າ ") + warehouseName
            + QStringLiteral(".\nບໍ່ແມ່ນການຊື້ເພີ່ມ — ສະຕັອກລວມຍັງ ") + stock + QStringLiteral(" (ບໍ່ແມ່ນ ")
            + stockQuantity(p.stock * 2) + QStringLiteral("). ພາຍຫຼັງແບ່ງໄປຄັງອື່ນໄດ້ດ້ວຍການໂອນ.");
}

QString openingWarning(const Product &p)
{
    return QStringLiteral("ກ່ອນກົດຢືນຢັນ:\n1. ທຸກເຄື່ອງເປີດແອັບ ແລະມີເນັດ (ຊິງແລ້ວ)\n2. ນັບຂອງຈິງແລ້ວ ເທົ່າ ") + stockQuantity(p.stock)
            + QLatin1Char(' ') + unitWord(p) + QStringLiteral(" — ຖ້າບໍ່ເທົ່າ ໃຫ້ແກ້ສະຕັອກສິນຄ້າກ່ອນ");
}

std::pair<QDate, QDate> expiryRange(const QDate &today)
{
    return {QDate(today.year() - 1, 1, 1), QDate(today.year() + 15, 1, 1)};
}

// A stock of 0 gives a body without lines, so there is no lot to name and a blank code passes.
std::optional<QString> openingProblem(const Product &p, const QString &lotCode)
{
    if (lotCode.trimmed().isEmpty() && p.stock >= 1)
        return QStringLiteral("ໃສ່ລະຫັດລັອດ");
    return std::nullopt;
}

// With no stock the product is still opened, but with an empty `lines`. The code is trimmed here
// just as openingProblem trims it for its test, and a missing expiry goes out as an empty string
// rather than being left out.
Json inventoryOpenBody(const Product &p, const QString &warehouseId, const QString &lotCode, const std::optional<QDate> &expiry)
{
    Json lines = Json::array();
    if (p.stock > 0)
        lines.push_back(Json{{"warehouseId", warehouseId.toStdString()},
                             {"quantity", qint64(p.stock)},
                             {"code", lotCode.trimmed().toStdString()},
                             {"expiry", expiry ? expiry->toString(QStringLiteral("yyyy-MM-dd")).toStdString() : std::string()}});
    return Json{{"productId", p.id.toStdString()}, {"warehouseId", warehouseId.toStdString()}, {"lines", std::move(lines)}};
}

// --- guide ------------------------------------------------------------------------------------

Guide inventoryGuide(const Records &records, const QString &section, const std::optional<QString> &deviceWarehouse,
                     bool canWrite)
{
    Guide g;
    const QString device = deviceWarehouse ? records.warehouseName(*deviceWarehouse) : QString();
    g.heading = deviceWarehouse ? QStringLiteral("ເຄື່ອງນີ້ຂາຍຈາກ: ") + device : QStringLiteral("ເຄື່ອງນີ້ຍັງບໍ່ໄດ້ເລືອກຄັງຂາຍ");
    g.line = deviceWarehouse ? QStringLiteral("ຜູກຄັງແລ້ວ. ລຸ້ນນີ້ຍັງຍ້າຍເຄື່ອງໄປຄັງອື່ນບໍ່ໄດ້. ຍອດຂອງຫຼາຍເຄື່ອງຈະກົງກັນຫຼັງຊິງ.")
                             : QStringLiteral("ເລືອກຄັງໃຫ້ແຕ່ລະເຄື່ອງພຽງຄັ້ງດຽວ. ສ້າງຄັງຢ່າງດຽວຍັງບໍ່ມີສິນຄ້າໃນຄັງ.");
    const size_t warehouses = records.of(QStringLiteral("warehouse")).size();
    const QString s = stockSection(section);
    if (s == QLatin1String("warehouse")) {
        // Once the device has a warehouse the steps start closed and the way to the balances
        // appears; until then the steps are open.
        g.showBalances = deviceWarehouse.has_value();
        g.stepsOpen = !deviceWarehouse;
        // Step 1 counts as done from the first warehouse on, yet its button stays usable for
        // adding more. The button of step 2 is always off, because the choice is made in the list
        // below and the label only tells its state. Step 3 needs both a warehouse and the device's
        // choice, and is never marked done.
        g.steps = {
                {1, QStringLiteral("ສ້າງບ່ອນເກັບສິນຄ້າ"),
                 QStringLiteral("1 ສາຂາ = 1 ຄັງ. ມີແລ້ວ ") + QString::number(warehouses) + QStringLiteral(" ຄັງ."),
                 QStringLiteral("ເພີ່ມຄັງສາຂາ"), canWrite, warehouses > 0},
                {2, QStringLiteral("ບອກວ່າເຄື່ອງນີ້ຂາຍຢູ່ຄັງໃດ"),
                 deviceWarehouse ? QStringLiteral("ເລືອກແລ້ວ: ") + device : QStringLiteral("ເລື່ອນລົງໄປເລືອກຄັງຈາກລາຍການຂ້າງລຸ່ມ."),
                 deviceWarehouse ? QStringLiteral("ສຳເລັດ") : QStringLiteral("ລໍເລືອກຄັງ"), false, deviceWarehouse.has_value()},
                {3, QStringLiteral("ນຳຍອດສິນຄ້າເດີມເຂົ້າຄັງ"), QStringLiteral("ເຮັດຄັ້ງດຽວຕໍ່ສິນຄ້າ. ຊິງທຸກເຄື່ອງ ແລະນັບຂອງກ່ອນ."),
                 QStringLiteral("ໄປຈັດຍອດສິນຄ້າ"), warehouses > 0 && deviceWarehouse.has_value(), false},
        };
    } else if (s == QLatin1String("balance")) {
        g.notes << QStringLiteral("ລັອດ = ສິນຄ້າຊຸດທີ່ຮັບເຂົ້າພ້ອມກັນ. ໜ້ານີ້ບອກວ່າຢູ່ຄັງໃດ ແລະເຫຼືອເທົ່າໃດ.")
                << QStringLiteral("ເລີ່ມໃຊ້: ນຳຍອດເດີມທັງໝົດເຂົ້າຄັງດຽວກ່ອນ ແລ້ວໂອນແບ່ງຕາມຂອງຈິງ. ບໍ່ແມ່ນການຊື້ເພີ່ມ.");
        // Set in this section only. Elsewhere `openLots` stays empty, which differs from false:
        // false means the button belongs here but is disabled.
        g.openLots = canWrite && warehouses > 0 && deviceWarehouse.has_value();
    } else if (s == QLatin1String("transfer")) {
        g.notes << QStringLiteral("1. ເລືອກຄັງທີ່ສົ່ງ ແລະຄັງທີ່ຮັບ → 2. ຢືນຢັນສົ່ງອອກ → 3. ຢືນຢັນຮັບເມື່ອຂອງໄປຮອດ.")
                << QStringLiteral("ສ້າງໃບໂອນຈະຈອງຂອງກ່ອນ. ຄັງປາຍທາງຍັງບໍ່ໄດ້ຂອງຈົນກວ່າຈະກົດຮັບ.");
        // Explains why no transfer can be made, using the same test that decides it.
        if (!canCreateTransfer(records))
            g.notes << QStringLiteral("ຕ້ອງມີ 2 ຄັງ ແລະຍອດສິນຄ້າທີ່ໂອນໄດ້ກ່ອນ.");
    }
    return g;
}

} // namespace core::purchasing
