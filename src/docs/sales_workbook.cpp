/*
 * Builds a period's sales workbook in one pass. The constructor opens the bills sheet; each order
 * then writes its row at once and adds to running totals and to maps of items, names and stock per
 * product and day, while stock movements feed the same maps. Finishing turns what was gathered
 * into the total row and the other sheets and moves the workbook out, so it comes last and once.
 * An order is read completely before anything is counted, which keeps the rows and the totals in
 * step.
 */
#include "docs/sales_workbook.h"

#include "core/money/shop_currency.h"
#include "core/reports/daily_rollup.h"
#include "core/sale/expense_cat.h"
#include "core/sale/expense_list.h"
#include "docs/excel_service.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <set>

namespace docs {

namespace {

using core::CellStyle;

// The local day. Written year first, the keys sort as text in the order of time, which the stock
// sheet's sort relies on.
QString dayKeyOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Whole shares lose their decimals: 25 gives "25", 12.5 gives "12.5" and 33.333 gives "33.3".
QString percentText(double p)
{
    return p == std::trunc(p) ? QString::number(qint64(p)) : QString::number(p, 'f', 1);
}

// What an order line adds, read before anything is counted; its total is rounded once to the
// unit of the shop's currency as it is read.
struct SalesLine
{
    QString name;
    QString id;
    core::UnitCost cost;
    qint64 quantity = 1;
    qint64 unitQty = 1;
    base::Money totalPrice;
};

} // namespace

// The amounts start as zeros in the shop's currency, copied from `_sales`. Members are initialised
// in the order they are declared, so `_sales` must stay declared before the ones copied from it.
SalesWorkbook::SalesWorkbook(const SalesWorkbookInput &input, qint64 nowMs)
    : _in(input)
    , _nowMs(nowMs)
    , _sales(base::Money::ofUnits(0, input.currency))
    , _cash(_sales)
    , _transfer(_sales)
    , _credit(_sales)
    , _cogs(_sales)
    , _catalogueCost(core::costMapOf(input.products))
{
    _billsSheet = _book.sheet(QStringLiteral("ບິນຂາຍ"));
    const QStringList headers = {QStringLiteral("Order ID"), QStringLiteral("ວັນທີ"),   QStringLiteral("ເວລາ"),
                                 QStringLiteral("ພະນັກງານ"), QStringLiteral("ປະເພດ"),  QStringLiteral("ການຊຳລະ"),
                                 QStringLiteral("ລາຍການ"),   QStringLiteral("ລວມຍອດ"), QStringLiteral("ສ່ວນຫຼຸດ"),
                                 QStringLiteral("ຍອດສຸທທິ")};
    for (int c = 0; c < headers.size(); ++c)
        _book.setText(_billsSheet, c, 0, headers[c], ExcelService::headerStyle());
}

// Returns true when the order was counted and false when it was left out. All fields are read into
// locals inside the try; the sheet, totals and maps are touched only after it, so an order that
// fails halfway leaves no trace in them.
bool SalesWorkbook::addOrder(const base::Json &order, const QString &pathId)
{
    if (!order.is_object())
        return false;
    // Each amount as the order carries it, rounded once to the unit of the shop's currency.
    const auto moneyAt = [this](const base::Json &map, const char *key, double missing = 0) {
        return base::Money::fromDouble(base::jDouble(map, key, missing), _in.currency);
    };
    QString id, status, method, cashier, type;
    qint64 dateMs = 0;
    base::Money amount, listed, off, open;
    std::optional<base::Json> split;
    std::vector<SalesLine> lines;
    try {
        status = base::jString(order, "status");
        // Voided orders and those still pending or awaiting are not sales, so they get neither a
        // row nor a share in any total.
        if (status == u"voided" || status == u"pending" || status == u"awaiting")
            return false;
        id = base::jString(order, "id", pathId);
        // An order without a date is taken as made at the time the workbook was given, so it lands
        // on that day.
        dateMs = base::jInt(order, "dateMs", _nowMs);
        amount = moneyAt(order, "finalAmount");
        // An order that carries no listed total shows its final amount in that column too, not 0.
        listed = moneyAt(order, "totalAmount", base::jDouble(order, "finalAmount"));
        off = moneyAt(order, "discount");
        method = base::jString(order, "paymentMethod");
        cashier = base::jString(order, "cashierName");
        type = base::jString(order, "orderType");
        open = moneyAt(order, "creditBalance");
        if (const base::Json *sp = base::jFind(order, "splitPayments")) {
            if (!sp->is_object())
                return false;
            // Read here, so a part of the wrong kind skips the order whole.
            split = base::Json{{"Cash", base::jDouble(*sp, "Cash")}, {"Transfer", base::jDouble(*sp, "Transfer")}};
        }
        if (const base::Json *items = base::jFind(order, "items")) {
            if (!items->is_array())
                return false;
            for (const base::Json &item : *items) {
                // One entry that is no object is passed over and the rest of the order still
                // counts, whereas an `items` that is no list drops the order.
                if (!item.is_object())
                    continue;
                SalesLine l;
                const base::Json *product = base::jFind(item, "product");
                // An item without a product keeps an empty name and id. Its quantity and total
                // still count among the best sellers, under the empty name, but it gets no place
                // in the stock figures.
                if (product && product->is_object()) {
                    l.name = base::jString(*product, "name");
                    l.id = base::jString(*product, "id");
                    l.cost = core::UnitCost(base::jDouble(*product, "cost"));
                }
                l.quantity = base::jInt(item, "quantity", 1);
                l.unitQty = base::jInt(item, "unitQty", 1);
                l.totalPrice = moneyAt(item, "totalPrice");
                lines.push_back(std::move(l));
            }
        }
    } catch (const std::exception &) {
        return false; // a value of the wrong kind: the order is skipped whole
    }

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(dateMs);
    const QString day = when.date().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList itemTexts;
    for (const SalesLine &l : lines) {
        itemTexts << l.name + QStringLiteral(" x") + QString::number(l.quantity);
        // The catalogue's cost wherever the catalogue knows the id, 0 included.
        const auto known = _catalogueCost.constFind(l.id);
        const core::UnitCost unit = known != _catalogueCost.constEnd() ? core::UnitCost(known.value()) : l.cost;
        // The cost is multiplied by both quantities before rounding: 2 sold of a unit of 6 at
        // 1,000 adds 12,000. Each line is rounded once, and the rounded amounts are summed.
        _cogs += unit.of(double(l.quantity) * double(l.unitQty), _in.currency);
        // Items are gathered by name, so products that share a name share one line among the best
        // sellers. `_itemOrder` keeps the order of first sale, which later settles ties.
        auto it = _itemSales.find(l.name);
        if (it == _itemSales.end()) {
            _itemOrder.push_back(l.name);
            it = _itemSales.insert(l.name, {0, base::Money::ofUnits(0, _in.currency)});
        }
        it->first += l.quantity;
        it->second += l.totalPrice;
        if (!l.id.isEmpty()) {
            // The key joins id and day, so one product has one figure per day however many bills
            // sold it. writeStockMoves takes the key apart again.
            _sold[l.id + u'|' + day] += l.quantity;
            if (!l.name.isEmpty())
                _itemNames.insert(l.id, l.name);
        }
    }

    const int s = _billsSheet;
    const bool zebra = (_row + 1) % 2 == 1; // sheet rows 3, 5, ...
    const CellStyle text = excelLook(zebra ? ExcelPalette::zebra : QString());
    const CellStyle money = asThousands(text);
    _book.setText(s, 0, _row, id, text);
    _book.setText(s, 1, _row, when.toString(QStringLiteral("dd/MM/yyyy")), text);
    _book.setText(s, 2, _row, when.toString(QStringLiteral("HH:mm")), text);
    _book.setText(s, 3, _row, cashier, text);
    _book.setText(s, 4, _row, type, text);
    _book.setText(s, 5, _row, method, text);
    _book.setText(s, 6, _row, itemTexts.join(QStringLiteral(", ")), text);
    _book.setNumber(s, 7, _row, listed.toDouble(), money);
    _book.setNumber(s, 8, _row, off.toDouble(), money);
    _book.setNumber(s, 9, _row, amount.toDouble(), money);
    ++_row;

    _sales += amount;
    ++_bills;
    // The open balance counts as credit only on a bill whose method is Credit; a balance found on
    // another kind of bill is ignored here and in the split below.
    if (method == u"Credit")
        _credit += open;
    // The rollup's rule: a split's change comes out of its cash part; a credit bill's cash
    // is what its amount leaves above its balance.
    const core::rollup::PaymentSplit pay = core::rollup::paymentSplit(method,
            split ? &*split : nullptr, amount,
            method == u"Credit" ? open : base::Money::ofUnits(0, _in.currency));
    _cash += pay.cash;
    _transfer += pay.transfer;
    return true;
}

// Adds receipts and adjustments to the stock figures. Other types add nothing, since the sold
// column is fed from the bill lines, though such a movement can still supply a product's name.
void SalesWorkbook::addStockMove(const base::Json &move)
{
    if (!move.is_object())
        return;
    try {
        const QString productId = base::jString(move, "productId");
        if (productId.isEmpty())
            return;
        const QString day = dayKeyOf(base::jInt(move, "dateMs"));
        const QString name = base::jString(move, "productName");
        if (!name.isEmpty() && !_itemNames.contains(productId))
            _itemNames.insert(productId, name); // names from bill lines win
        const QString type = base::jString(move, "type");
        const qint64 qty = base::jInt(move, "qty");
        if (type == u"in")
            _received[productId + u'|' + day] += qty;
        else if (type == u"adjust")
            _adjusted[productId + u'|' + day] += qty;
    } catch (const std::exception &) {
        // a movement that cannot be read counts nowhere
    }
}

core::WorkbookWriter SalesWorkbook::finish()
{
    const int s = _billsSheet;
    const CellStyle total = excelLook(ExcelPalette::lightOrange, {}, true);
    // `_row` stands just below the last bill, so the total closes the list. It goes under the
    // final amounts; the listed totals and discounts are not summed.
    _book.setText(s, 6, _row, QStringLiteral("ລວມທັງໝົດ"), total);
    _book.setNumber(s, 9, _row, _sales.toDouble(), asThousands(total));
    for (int c = 0; c < 10; ++c)
        _book.setColumnWidth(s, c, c == 0 ? 20 : c == 6 ? 36 : 13);

    // Summed here from the same amounts the expenses sheet lists, so the summary and that sheet's
    // grand total agree.
    base::Money expenseTotal = base::Money::ofUnits(0, _in.currency);
    for (const core::Expense &e : _in.expenses)
        expenseTotal += e.amount;
    writeSummary(expenseTotal);
    writeBestSellers();
    if (!_in.expenses.isEmpty())
        writeExpenses();
    writeStockMoves();
    // Removed after the workbook has sheets of its own, because an .xlsx workbook must keep at
    // least one.
    _book.deleteSheet(QStringLiteral("Sheet1"));
    // Moves the writer out. The object has no usable workbook afterwards, so nothing may be added
    // and this must not be called again.
    return std::move(_book);
}

// Writes the period's figures, then the expenses by category and the partners' shares where there
// are any. Of sales of 1,000,000 with goods costing 600,000 and expenses of 150,000, 400,000 is
// left before expenses and 250,000 after.
void SalesWorkbook::writeSummary(const base::Money &expenseTotal)
{
    const int s = _book.sheet(QStringLiteral("ສະຫຼຸບ"));
    const CellStyle heading = excelLook(ExcelPalette::orange, ExcelPalette::white, true);
    _book.setText(s, 0, 0, QStringLiteral("ສະຫຼຸບບັນຊີ · ") + _in.shopName, heading);
    _book.setText(s, 0, 1,
                  QStringLiteral("ຊ່ວງ: ") + _in.start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                      + _in.end.toString(QStringLiteral("dd/MM/yyyy")));
    const base::Money gross = _sales - _cogs;
    const base::Money net = gross - expenseTotal;
    // Red for a loss, green for anything else; exactly 0 counts as green.
    const auto signColour = [](const base::Money &v) { return v.isNegative() ? ExcelPalette::red : ExcelPalette::green; };
    const struct
    {
        QString label;
        double value; // the cell's number: an amount's, or the bill count
        QString colour;
        bool profit; // shown only to a user with the profit right
    } figures[] = {
        {QStringLiteral("ຍອດຂາຍລວມ"), _sales.toDouble(), ExcelPalette::green, false},
        {QStringLiteral("ຕົ້ນທຶນສິນຄ້າ (COGS)"), _cogs.toDouble(), ExcelPalette::orange, true},
        {QStringLiteral("ກຳໄລຈາກສິນຄ້າ"), gross.toDouble(), signColour(gross), true},
        {QStringLiteral("ລາຍຈ່າຍ"), expenseTotal.toDouble(), ExcelPalette::red, false},
        {QStringLiteral("ກຳໄລສຸດທິ"), net.toDouble(), signColour(net), true},
        {QStringLiteral("ຈຳນວນບິນ"), double(_bills), ExcelPalette::orange, false},
        {QStringLiteral("💵 ເງິນສົດ"), _cash.toDouble(), ExcelPalette::green, false},
        {QStringLiteral("🏦 ເງິນໂອນ / QR"), _transfer.toDouble(), ExcelPalette::green, false},
        {QStringLiteral("💳 ຂາຍເຊື່ອ"), _credit.toDouble(), ExcelPalette::red, false},
    };
    const CellStyle label = excelLook(ExcelPalette::lightOrange, {}, true);
    int row = 3;
    for (const auto &f : figures) {
        _book.setText(s, 0, row, f.label, label);
        // Without the profit right the label stays and the number is left out, so the rows below
        // keep their places.
        if (!f.profit || _in.showProfit)
            _book.setNumber(s, 1, row, f.value, asThousands(excelLook({}, f.colour, true)));
        ++row;
    }

    // The nine figures take rows 3 to 11 counted from 0, and starting at 13 leaves one row empty.
    // Adding a figure above means moving this start as well.
    int next = 13;
    if (!_in.expenses.isEmpty()) {
        _book.setText(s, 0, next, QStringLiteral("ແຍກລາຍຈ່າຍຕາມໝວດ"), heading);
        const auto byCategory = core::expenseTotalsByCategory(_in.expenses, _in.currency);
        int r = next + 1;
        for (const auto &[key, sum] : byCategory) {
            // The caller's label comes first; without one the built-in category list names the
            // key.
            const QString name = _in.categoryLabel ? _in.categoryLabel(key) : core::expenseCatOf(key).label.toString();
            _book.setText(s, 0, r, QStringLiteral("• ") + name, excelLook(ExcelPalette::lightOrange));
            _book.setNumber(s, 1, r, sum.toDouble(), asThousands(excelLook({}, ExcelPalette::red)));
            ++r;
        }
        next = r + 1; // one row left empty
    }
    if (!_in.partners.empty()) {
        _book.setText(s, 0, next, QStringLiteral("ແບ່ງກຳໄລຫຸ້ນສ່ວນ"), heading);
        int r = next + 1;
        for (const PartnerShare &p : _in.partners) {
            _book.setText(s, 0, r, QStringLiteral("• ") + p.name + QStringLiteral(" (") + percentText(p.percent) + QStringLiteral("%)"),
                          excelLook(ExcelPalette::lightOrange));
            // A partner's share is taken from the net after expenses, so a loss is shared out too:
            // 30 percent of a net of 250,000 is 75,000, and of a net of -100,000 it is -30,000.
            // The colour follows the net. Names and percentages appear even to a user without the
            // profit right.
            if (_in.showProfit)
                _book.setNumber(s, 1, r, net.percent(p.percent).toDouble(), asThousands(excelLook({}, signColour(net), true)));
            ++r;
        }
    }
    _book.setColumnWidth(s, 0, 26);
    _book.setColumnWidth(s, 1, 18);
}

void SalesWorkbook::writeBestSellers()
{
    const int s = _book.sheet(QStringLiteral("ເມນູຂາຍດີ"));
    const QStringList headers = {QStringLiteral("ອັນດັບ"), QStringLiteral("ເມນູ"), QStringLiteral("ຈຳນວນຂາຍ"),
                                 QStringLiteral("ຍອດເງິນ")};
    for (int c = 0; c < headers.size(); ++c)
        _book.setText(s, c, 0, headers[c], ExcelService::headerStyle());
    std::vector<QString> names = _itemOrder;
    // Most sold first; the stable sort leaves equal quantities in the order they were first sold.
    // Every name in `_itemOrder` already has its entry, so the lookups inside the comparison add
    // nothing to the map while it is being read.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return _itemSales[a].first > _itemSales[b].first; });
    // The list stops at 200 names. Rank and sheet row are the same number, since the headers take
    // row 0.
    const int shown = int(std::min<size_t>(names.size(), 200));
    for (int i = 0; i < shown; ++i) {
        const auto &[qty, revenue] = _itemSales[names[size_t(i)]];
        _book.setInteger(s, 0, i + 1, i + 1);
        _book.setText(s, 1, i + 1, names[size_t(i)]);
        _book.setInteger(s, 2, i + 1, qty);
        _book.setNumber(s, 3, i + 1, revenue.toDouble(), asThousands(CellStyle{}));
    }
    _book.setColumnWidth(s, 1, 30);
}

void SalesWorkbook::writeExpenses()
{
    const int s = _book.sheet(QStringLiteral("ລາຍຈ່າຍ"));
    const QStringList headers = {QStringLiteral("ວັນທີ"),   QStringLiteral("ໝວດ"),     QStringLiteral("ລາຍການ"),
                                 QStringLiteral("ໝາຍເຫດ"), QStringLiteral("ຈ່າຍໂດຍ"), QStringLiteral("ຜູ້ບັນທຶກ"),
                                 QStringLiteral("ຈຳນວນ")};
    for (int c = 0; c < headers.size(); ++c)
        _book.setText(s, c, 0, headers[c], ExcelService::headerStyle());
    QList<core::Expense> sorted = _in.expenses;
    // The day subtotals below need the expenses of one day to stand together, which sorting by
    // time gives. It works on a copy, so the input keeps its order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const core::Expense &a, const core::Expense &b) { return a.date.micros() < b.date.micros(); });
    int row = 1;
    QString currentDay;
    // Each expense rounded once to the unit, as the summary adds them.
    const base::Money none = base::Money::ofUnits(0, _in.currency);
    base::Money ofDay = none;
    base::Money grand = none;
    CellStyle subtotal = excelLook(ExcelPalette::lightOrange, {}, true);
    subtotal.align = CellStyle::Align::Right;
    // Closes the day that has just ended, so it must run before `currentDay` changes and once more
    // after the loop for the last day. An empty `currentDay` means no expense has been written
    // yet, and then it does nothing.
    const auto writeDaySubtotal = [&] {
        if (currentDay.isEmpty())
            return;
        _book.setText(s, 5, row, QStringLiteral("ລວມ ") + currentDay, subtotal);
        _book.setNumber(s, 6, row, ofDay.toDouble(), asThousands(subtotal));
        ++row;
    };
    for (const core::Expense &e : sorted) {
        const QString day = e.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
        // With 10,000 and 5,000 on one day and 7,000 on the next, the first two take rows 1 and 2,
        // their subtotal of 15,000 row 3, the third expense row 4 and its subtotal row 5; row 6
        // stays empty and the total of 22,000 stands on row 7.
        if (day != currentDay) {
            writeDaySubtotal();
            currentDay = day;
            ofDay = none;
        }
        _book.setText(s, 0, row, day);
        _book.setText(s, 1, row, _in.categoryLabel ? _in.categoryLabel(e.category) : e.category);
        _book.setText(s, 2, row, e.title);
        _book.setText(s, 3, row, e.note);
        // Anything but "transfer" is shown as cash, an empty method included.
        _book.setText(s, 4, row, e.paymentMethod == u"transfer" ? QStringLiteral("ໂອນ") : QStringLiteral("ເງິນສດ"));
        _book.setText(s, 5, row, e.recordedBy);
        const base::Money &spent = e.amount;
        _book.setNumber(s, 6, row, spent.toDouble(), asThousands(excelLook({}, ExcelPalette::red)));
        ofDay += spent;
        grand += spent;
        ++row;
    }
    writeDaySubtotal();
    ++row; // one row left empty
    CellStyle grandStyle = excelLook(ExcelPalette::orange, ExcelPalette::white, true);
    grandStyle.align = CellStyle::Align::Right;
    _book.setText(s, 5, row, QStringLiteral("ລວມທັງໝົດ"), grandStyle);
    _book.setNumber(s, 6, row, grand.toDouble(), asThousands(grandStyle));
    const double widths[] = {13, 20, 24, 24, 10, 14, 14};
    for (int c = 0; c < 7; ++c)
        _book.setColumnWidth(s, c, widths[c]);
}

void SalesWorkbook::writeStockMoves()
{
    // The union of the three maps' keys, so a product gets a row for a day on which it was only
    // received, only sold or only adjusted. With no keys at all the sheet is not created.
    std::set<QString> keys;
    for (const auto *m : {&_sold, &_received, &_adjusted})
        for (const auto &[k, v] : *m)
            keys.insert(k);
    if (keys.empty())
        return;
    QHash<QString, double> currentStock;
    for (const core::Product &p : _in.products) {
        double stock = double(p.stock);
        // A product with variants holds its stock in them, so their sum replaces the product's own
        // figure.
        if (!p.variants.isEmpty()) {
            stock = 0;
            for (const auto &v : p.variants)
                stock += double(v.stock);
        }
        currentStock.insert(p.id, stock);
    }
    struct StockRow
    {
        QString id;
        QString day;
        QString name;
    };
    std::vector<StockRow> rows;
    for (const QString &k : keys) {
        // Split at the last bar, because the day never contains one while an id might.
        const qsizetype bar = k.lastIndexOf(u'|');
        StockRow r{k.left(bar), k.mid(bar + 1), {}};
        // The id itself stands in where neither a bill line nor a movement gave a name.
        r.name = _itemNames.value(r.id, r.id);
        rows.push_back(std::move(r));
    }
    // Sorted by name and then day, so a product's days follow one another; the current stock below
    // is written on the first of them.
    std::sort(rows.begin(), rows.end(), [](const StockRow &a, const StockRow &b) {
        return a.name != b.name ? a.name < b.name : a.day < b.day;
    });

    const int s = _book.sheet(QStringLiteral("ເຄື່ອນໄຫວສະຕັອກ"));
    const QStringList headers = {QStringLiteral("ວັນທີ"),   QStringLiteral("ສິນຄ້າ"), QStringLiteral("ຮັບເຂົ້າ"),
                                 QStringLiteral("ຂາຍອອກ"), QStringLiteral("ປັບ"),   QStringLiteral("ຄງເຫລືອ(ປັຈຈຸບັນ)")};
    for (int c = 0; c < headers.size(); ++c)
        _book.setText(s, c, 0, headers[c], ExcelService::headerStyle());
    const CellStyle count = asCount(CellStyle{});
    CellStyle stockStyle = count;
    stockStyle.bold = true;
    int row = 1;
    QString previousId;
    bool first = true;
    for (const StockRow &r : rows) {
        const QString key = r.id + u'|' + r.day;
        _book.setText(s, 0, row, QDate::fromString(r.day, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy")));
        _book.setText(s, 1, row, r.name);
        const qint64 figures[3] = {_received.count(key) ? _received.at(key) : 0, _sold.count(key) ? _sold.at(key) : 0,
                                   _adjusted.count(key) ? _adjusted.at(key) : 0};
        for (int i = 0; i < 3; ++i) {
            if (figures[i] >= 1)
                _book.setInteger(s, 2 + i, row, figures[i], count);
            else
                _book.setText(s, 2 + i, row, QString(), count);
        }
        // The stock is today's, not that of the row's day, so it appears once at the top of a
        // product's rows and is not repeated. `first` covers the opening row, where there is no
        // previous id to compare with. An id that is not among the input's products shows 0.
        if (first || r.id != previousId) {
            const double stock = currentStock.value(r.id, 0);
            // Whole stock goes in as an integer cell and a fraction keeps its decimals.
            if (stock == std::trunc(stock))
                _book.setInteger(s, 5, row, qint64(stock), stockStyle);
            else
                _book.setNumber(s, 5, row, stock, stockStyle);
        }
        previousId = r.id;
        first = false;
        ++row;
    }
    const double widths[] = {13, 26, 11, 11, 9, 16};
    for (int c = 0; c < 6; ++c)
        _book.setColumnWidth(s, c, widths[c]);
}

QString SalesWorkbook::fileName(const QDate &start, const QDate &end, const QString &shopName)
{
    QString ascii;
    // Keeps only ASCII letters and digits, so "Noy Shop 2" becomes "NoyShop2". A name written
    // wholly in Lao leaves nothing, and the file name then ends right after the underscore.
    for (const QChar c : shopName)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            ascii += c;
    return QStringLiteral("Rovedu_") + start.toString(QStringLiteral("yyyyMMdd")) + u'-'
           + end.toString(QStringLiteral("yyyyMMdd")) + u'_' + ascii + QStringLiteral(".xlsx");
}

QString SalesWorkbook::shareText(const QString &shopName, qint64 bills)
{
    return QStringLiteral("ບັນຊີລະອຽດ ") + shopName + QStringLiteral(" (") + QString::number(bills) + QStringLiteral(" ບິນ)");
}

} // namespace docs
