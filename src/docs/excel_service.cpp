/*
 * Builds the Excel workbooks for stock, the stock ledger and sales, and hands their bytes to the
 * file share. The stock and ledger sheets are made by functions that take all their data as
 * arguments, while the sales export reads its orders and stock movements from the document store
 * and feeds them to a SalesWorkbook. Each export follows the same path: fill the workbook, encode
 * it through encodeOrThrow(), then await the save. An encoding failure therefore throws before
 * anything is shared.
 */
#include "docs/excel_service.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/stock/stock_list.h"
#include "core/catalogue/product_expiry.h"
#include "core/docstore/firebase_firestore.h"
#include "data/images/file_share.h"

#include <exception>

#include <algorithm>
#include <optional>
#include <cmath>

namespace docs {

namespace {

using core::CellStyle;

// A stock figure: an integer cell when whole, else a decimal one.
void setStockFigure(core::WorkbookWriter &w, int sheet, int column, int row, double value, const CellStyle &style)
{
    // The cast to qint64 is only defined for finite values in range, so those tests come with it.
    // The bound 9e15 lies just under 2^53, below which a double holds whole numbers exactly. 12.0
    // becomes an integer cell, while 12.5 and values outside the bound go to the decimal one.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15)
        w.setInteger(sheet, column, row, qint64(value), style);
    else
        w.setNumber(sheet, column, row, value, style);
}

QString diffNote(qint64 diff)
{
    return QStringLiteral("⚠️ ຜົນຕ່າງ ") + QString::number(diff);
}

QString ledgerNote(const LedgerLine &line)
{
    // The parts are independent, so a line can carry several joined by the dot, and one with
    // nothing to report gives an empty string.
    QStringList parts;
    if (line.diff != 0)
        parts << diffNote(line.diff);
    if (line.openingEstimated)
        parts << QStringLiteral("ຍົກມາປະມານ");
    if (line.isIngredient)
        parts << QStringLiteral("ວັດຖຸດິບ");
    return parts.join(QStringLiteral(" · "));
}

QString periodText(const QDateTime &start, const QDateTime &end)
{
    return start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ") + end.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

#ifdef VEXLO_HAS_STOCK_LEDGER
// Copies the ledger rows into the plain lines the workbook is written from, in the same order,
// with each row's movements nested under it. The currency is not part of the rows, so the one
// passed in is set on each line.
std::vector<LedgerLine> ledgerLinesOf(const QList<core::StockLedgerRow> &rows, const QString &currency)
{
    std::vector<LedgerLine> lines;
    lines.reserve(size_t(rows.size()));
    for (const core::StockLedgerRow &r : rows) {
        LedgerLine l;
        l.name = r.name;
        l.category = r.category;
        l.unit = r.unit;
        l.cost = r.cost;
        l.currency = currency;
        l.isIngredient = r.isIngredient;
        l.opening = r.opening;
        l.receive = r.receive;
        l.sale = r.sale;
        l.adjust = r.adjust;
        l.waste = r.waste;
        l.openingEstimated = r.openingEstimated;
        l.diff = r.diff();
        for (const core::StockMoveEntry &m : r.moves) {
            LedgerMoveLine ml;
            ml.date = m.date.toQDateTime();
            ml.reason = m.reason;
            // The label depends on the reason together with the signed quantity, so the sign must
            // reach this call unchanged.
            ml.kindLabel = core::stockMoveKindLabel(core::stockMoveKindOf(m.reason, m.quantityChange));
            ml.quantityChange = m.quantityChange;
            ml.userId = m.userId;
            ml.supplier = m.supplier;
            l.moves.push_back(std::move(ml));
        }
        lines.push_back(std::move(l));
    }
    return lines;
}
#endif

// The share, the clock and the store are kept as references: they must outlive the service and any
// export still running on it. Only the modules are owned.
ExcelService::ExcelService(data::FileShare &share, base::Clock &clock, core::FirebaseFirestore &docs,
        base::Modules modules)
    : _share(share), _clock(clock), _docs(docs), _modules(std::move(modules))
{ }

CellStyle ExcelService::headerStyle()
{
    CellStyle s;
    s.bold = true;
    s.fontArgb = ExcelPalette::white;
    s.fillArgb = ExcelPalette::orange;
    s.align = CellStyle::Align::Center;
    return s;
}

QByteArray ExcelService::encodeOrThrow(const core::WorkbookWriter &book, const base::Modules &modules)
{
    QByteArray bytes = book.encode(modules);
    // Empty bytes are the sign of failure. The writer's own error goes along as the detail behind
    // the message.
    if (bytes.isEmpty())
        throw base::Error(QStringLiteral("ສ້າງໄຟລ໌ Excel ບໍ່ໄດ້"), book.lastError());
    return bytes;
}

// Row 0 holds the headers, products start at row 1, and the total takes the row after the last
// product. An empty list thus puts a zero total in row 1.
core::WorkbookWriter ExcelService::stockWorkbook(
        const QList<core::Product> &products, const base::Clock &clock, const QString &currency)
{
    core::WorkbookWriter w;
    const int s = w.sheet(QStringLiteral("ສະຕັອກ"));
    const QStringList headers = {QStringLiteral("ຊື່ສິນຄ້າ"),   QStringLiteral("ໝວດໝູ່"),     QStringLiteral("ບາໂຄດ"),
                                 QStringLiteral("ສະຕັອກ (ອັນ)"), QStringLiteral("ຕົ້ນທຶນ/ອັນ"), QStringLiteral("ມູນຄ່າລວມ"),
                                 QStringLiteral("ລາຄາຂາຍ"),     QStringLiteral("ວັນໝົດອາຍຸ"), QStringLiteral("ສະຖານະ")};
    for (int c = 0; c < headers.size(); ++c)
        w.setText(s, c, 0, headers[c], headerStyle());

    // Tracked products by their own stock, then the others by name (code units).
    QList<core::Product> sorted = products;
    core::sortForStockList(sorted);

    // The sum starts as zero in the given currency, and each product's value is asked for in that
    // same currency, so the additions below do not mix currencies.
    base::Money stockValue = base::Money::ofUnits(0, currency);
    int row = 1;
    for (const core::Product &p : sorted) {
        const bool counted = core::isCountedStock(p);
        // A product whose stock is not counted shows 0 in the stock column, and its status starts
        // as a dash rather than as out of stock.
        const double count = counted ? core::stockOf(p) : 0;
        const base::Money value = core::stockValueOf(p, currency);
        QString status = QStringLiteral("-");
        if (counted) {
            // The order of the tests matters, since an empty shelf also lies under the threshold.
            // With a threshold of 5, a count of 0 is out of stock, 5 is running low and 6 is
            // normal.
            if (count <= 0)
                status = QStringLiteral("ໝົດສະຕັອກ");
            else if (count <= double(p.lowStockThreshold))
                status = QStringLiteral("ໃກ້ໝົດ");
            else
                status = QStringLiteral("ປົກກະຕິ");
        }
        // Expiry is tested after stock and replaces its status: −1 day reads as expired and 0 to
        // 30 days as expiring soon. At 31 days, or with no usable date, the stock status stays.
        if (const std::optional<qint64> days = core::daysUntilExpiry(p.expiryDate, clock)) {
            if (*days < 0)
                status = QStringLiteral("ໝົດອາຍຸ");
            else if (*days <= 30)
                status = QStringLiteral("ໃກ້ໝົດອາຍຸ");
        }
        // The stripes follow the sheet row, not the product's index, so the first product, in row
        // 1, is white.
        const CellStyle fill = excelLook(row % 2 == 0 ? ExcelPalette::zebra : ExcelPalette::white);
        const CellStyle figures = asThousands(fill, false);
        w.setText(s, 0, row, p.name, fill);
        w.setText(s, 1, row, p.category, fill);
        w.setText(s, 2, row, p.barcode, fill);
        setStockFigure(w, s, 3, row, count, figures);
        w.setNumber(s, 4, row, p.cost.perUnit(), figures);
        w.setNumber(s, 5, row, value.toDouble(), figures);
        // The selling price is that of the first unit when the product has units, and the
        // product's own price otherwise.
        w.setNumber(s, 6, row,
                p.units.isEmpty() ? p.priceM.toDouble() : p.units.front().price.toDouble(),
                figures);
        w.setText(s, 7, row, p.expiryDate, fill);
        w.setText(s, 8, row, status, fill);
        stockValue += value;
        ++row;
    }
    CellStyle bold;
    bold.bold = true;
    // The label goes in the cost column so that the sum beside it stands right under the value
    // column it adds up.
    w.setText(s, 4, row, QStringLiteral("ລວມມູນຄ່າສະຕັອກ"), bold);
    w.setNumber(s, 5, row, stockValue.toDouble(), asThousands(asBold(excelLook(ExcelPalette::lightOrange)), false));
    const std::pair<int, double> widths[] = {{0, 26}, {1, 14}, {2, 16}, {5, 14}, {7, 14}, {8, 14}};
    for (const auto &[c, width] : widths)
        w.setColumnWidth(s, c, width);
    // Removed last because a workbook must keep at least one sheet, and by now the report's own
    // has been added.
    w.deleteSheet(QStringLiteral("Sheet1"));
    return w;
}

QString ExcelService::stockFileName(const QDate &today)
{
    return QStringLiteral("Stock_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QCoro::Task<> ExcelService::exportStock(QList<core::Product> products, QString currency)
{
    const QByteArray bytes = encodeOrThrow(stockWorkbook(products, _clock, currency), _modules);
    const QString name = stockFileName(_clock.nowLocal().date());
    // The bytes and the name are locals of the coroutine, so they stay alive until the awaited
    // save has ended.
    auto saving = _share.saveAndShareBytes(bytes, name, QStringLiteral("ລາຍງານສະຕັອກ Vexlo Plondi"));
    co_await saving;
}

// The first sheet has title, period and formula in rows 0 to 2, headers in row 4 and one row per
// ledger line from row 5, closed by totals. A second sheet lists the single movements and is added
// only when some line has them.
core::WorkbookWriter ExcelService::stockLedgerWorkbook(const QDateTime &start, const QDateTime &end,
                                                       const std::vector<LedgerLine> &lines, const QString &shopName)
{
    core::WorkbookWriter w;
    const int s = w.sheet(QStringLiteral("ສະຫຼຸບສະຕັອກ"));
    CellStyle title;
    title.bold = true;
    title.fontSize = 14;
    w.setText(s, 0, 0, QStringLiteral("ບັນຊີຄຸມສະຕັອກ · ") + shopName, title);
    CellStyle bold;
    bold.bold = true;
    w.setText(s, 0, 1, QStringLiteral("ຊ່ວງວັນທີ: ") + periodText(start, end), bold);
    CellStyle formula;
    formula.italic = true;
    formula.fontSize = 10;
    w.setText(s, 0, 2, QStringLiteral("ສູດ: ຍອດຍົກມາ + ຮັບເຂົ້າ − ຂາຍອອກ ± ປັບປຸງ − ເສຍຫາຍ = ຄົງເຫຼືອ"), formula);
    const QStringList headers = {QStringLiteral("ສິນຄ້າ"),     QStringLiteral("ໝວດໝູ່"),   QStringLiteral("ຫົວໜ່ວຍ"),
                                 QStringLiteral("ຍອດຍົກມາ"),   QStringLiteral("ຮັບເຂົ້າ"),   QStringLiteral("ຂາຍອອກ"),
                                 QStringLiteral("ປັບປຸງ"),      QStringLiteral("ເສຍຫາຍ"),   QStringLiteral("ຄົງເຫຼືອ (ຍົກໄປ)"),
                                 QStringLiteral("ຕົ້ນທຶນ/ອັນ"), QStringLiteral("ມູນຄ່າຄົງເຫຼືອ"), QStringLiteral("ໝາຍເຫດ")};
    for (int c = 0; c < headers.size(); ++c)
        w.setText(s, c, 4, headers[c], headerStyle());

    // The index is the column less 3, both when adding and when writing the totals, so the order
    // here must match the headers from opening to closing.
    qint64 sums[6] = {0, 0, 0, 0, 0, 0}; // opening, receive, sale, adjust, waste, closing
    // Left empty until the first line, whose value then starts the sum in its own currency. With
    // no lines there is no currency to take, and the total is written as 0.
    std::optional<base::Money> stockValue;
    int row = 5;
    for (const LedgerLine &l : lines) {
        const CellStyle fill = excelLook(row % 2 == 0 ? ExcelPalette::zebra : ExcelPalette::white);
        const CellStyle count = asCount(fill);
        // The closing figure is computed from the line's figures. A non-zero diff does not alter
        // it and only shows as a red note in the last column.
        const qint64 closing = l.computedClosing();
        w.setText(s, 0, row, l.name, fill);
        w.setText(s, 1, row, l.category, fill);
        w.setText(s, 2, row, l.unit, fill);
        const qint64 figures[5] = {l.opening, l.receive, l.sale, l.adjust, l.waste};
        for (int i = 0; i < 5; ++i) {
            w.setInteger(s, 3 + i, row, figures[i], count);
            sums[i] += figures[i];
        }
        w.setInteger(s, 8, row, closing, asBold(count));
        w.setNumber(s, 9, row, l.cost.perUnit(), asThousands(fill));
        w.setNumber(s, 10, row, l.value().toDouble(), asThousands(fill));
        CellStyle note = fill;
        note.fontArgb = l.diff != 0 ? ExcelPalette::red : ExcelPalette::black;
        w.setText(s, 11, row, ledgerNote(l), note);
        sums[5] += closing;
        stockValue = stockValue ? *stockValue + l.value() : l.value();
        ++row;
    }
    const CellStyle totalFill = asBold(excelLook(ExcelPalette::lightOrange));
    w.setText(s, 0, row, QStringLiteral("ລວມທັງໝົດ"), totalFill);
    w.setText(s, 1, row, QString(), totalFill);
    w.setText(s, 2, row, QString(), totalFill);
    for (int i = 0; i < 6; ++i)
        w.setInteger(s, 3 + i, row, sums[i], asCount(totalFill));
    // Unit costs have no meaningful sum, so this cell gets an empty text that only carries the
    // fill and keeps the total row's band unbroken.
    w.setText(s, 9, row, QString(), totalFill);
    w.setNumber(s, 10, row, stockValue ? stockValue->toDouble() : 0.0, asThousands(totalFill));
    // One width per header: a new column needs an entry here, a header above and a higher bound in
    // the loop.
    const double summaryWidths[] = {28, 14, 10, 13, 13, 13, 13, 13, 13, 13, 16, 22};
    for (int c = 0; c < 12; ++c)
        w.setColumnWidth(s, c, summaryWidths[c]);

    const bool anyMoves = std::any_of(lines.begin(), lines.end(), [](const LedgerLine &l) { return !l.moves.empty(); });
    if (anyMoves) {
        const int card = w.sheet(QStringLiteral("ບັດສະຕັອກ"));
        const QStringList cardHeaders = {QStringLiteral("ວັນທີ-ເວລາ"), QStringLiteral("ສິນຄ້າ"),    QStringLiteral("ປະເພດ"),
                                         QStringLiteral("ລາຍລະອຽດ"),  QStringLiteral("ຮັບເຂົ້າ"),   QStringLiteral("ອອກ"),
                                         QStringLiteral("ຍອດສະສົມ"),  QStringLiteral("ຜູ້ບັນທຶກ"), QStringLiteral("ຜູ້ສະໜອງ")};
        for (int c = 0; c < cardHeaders.size(); ++c)
            w.setText(card, c, 0, cardHeaders[c], headerStyle());
        const CellStyle openFill = asBold(excelLook(ExcelPalette::lightOrange));
        const CellStyle closeFill = asBold(excelLook(ExcelPalette::zebra));
        const CellStyle plainCount = asCount(CellStyle{});
        int r = 1;
        // Each product with movements gets a block of an opening row, one row per movement and a
        // closing row. Products without movements are left out here, though they still stand in
        // the summary sheet.
        for (const LedgerLine &l : lines) {
            if (l.moves.empty())
                continue;
            // Opening line.
            for (int c = 0; c < 9; ++c)
                w.setText(card, c, r, QString(), openFill);
            w.setText(card, 1, r, l.name);
            w.setText(card, 2, r, QStringLiteral("ຍອດຍົກມາ"));
            if (l.openingEstimated)
                w.setText(card, 3, r, QStringLiteral("(ຄິດປະມານ)"));
            w.setInteger(card, 6, r, l.opening, asCount(openFill));
            ++r;
            // The balance runs on from the opening figure in the order the movements are given:
            // opening 10, then +5 and −3, shows 15 and 12. The movements are not sorted here, so
            // they must arrive in time order for the column to make sense.
            qint64 balance = l.opening;
            for (const LedgerMoveLine &m : l.moves) {
                balance += m.quantityChange;
                w.setText(card, 0, r, m.date.toString(QStringLiteral("dd/MM/yy HH:mm")));
                w.setText(card, 1, r, l.name);
                w.setText(card, 2, r, m.kindLabel);
                w.setText(card, 3, r, m.reason);
                // The sign picks the column and the figure is written without it: −3 puts 3 in the
                // outgoing column and leaves the incoming one blank. A movement of zero counts as
                // incoming.
                if (m.quantityChange >= 0) {
                    w.setInteger(card, 4, r, m.quantityChange, plainCount);
                    w.setText(card, 5, r, QString(), plainCount);
                } else {
                    w.setText(card, 4, r, QString(), plainCount);
                    w.setInteger(card, 5, r, -m.quantityChange, plainCount);
                }
                w.setInteger(card, 6, r, balance, plainCount);
                w.setText(card, 7, r, m.userId);
                w.setText(card, 8, r, m.supplier);
                ++r;
            }
            // Closing line.
            for (int c : {0, 7, 8})
                w.setText(card, c, r, QString(), closeFill);
            w.setText(card, 1, r, l.name, closeFill);
            w.setText(card, 2, r, QStringLiteral("ຍອດຍົກໄປ"), closeFill);
            CellStyle diffStyle = closeFill;
            diffStyle.fontArgb = l.diff != 0 ? ExcelPalette::red : ExcelPalette::black;
            w.setText(card, 3, r, l.diff != 0 ? diffNote(l.diff) : QString(), diffStyle);
            // These two totals come from the ledger line, not from adding up the rows above: sale
            // 7 and waste 1 give 8 going out. Adjustments enter neither of them.
            w.setInteger(card, 4, r, l.receive, asCount(asBold(CellStyle{})));
            w.setInteger(card, 5, r, l.sale + l.waste, asCount(asBold(CellStyle{})));
            // Taken from the same computation as the summary sheet, so both sheets show one
            // closing figure for a product whatever its movements add up to.
            w.setInteger(card, 6, r, l.computedClosing(), asCount(closeFill));
            // Steps past the closing row and one more, which leaves a blank row between products.
            r += 2;
        }
        const double cardWidths[] = {16, 26, 12, 30, 11, 11, 13, 14, 16};
        for (int c = 0; c < 9; ++c)
            w.setColumnWidth(card, c, cardWidths[c]);
    }
    w.deleteSheet(QStringLiteral("Sheet1"));
    return w;
}

QString ExcelService::stockLedgerFileName(const QDateTime &start, const QDateTime &end)
{
    return QStringLiteral("StockLedger_") + start.toString(QStringLiteral("yyyyMMdd")) + u'-'
           + end.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QString ExcelService::stockLedgerShareText(const QDateTime &start, const QDateTime &end, const QString &shopName)
{
    return QStringLiteral("ບັນຊີຄຸມສະຕັອກ ") + shopName + QStringLiteral(" (") + periodText(start, end) + u')';
}

QCoro::Task<> ExcelService::exportStockLedger(QDateTime start, QDateTime end, std::vector<LedgerLine> lines,
                                              QString shopName)
{
    const QByteArray bytes = encodeOrThrow(stockLedgerWorkbook(start, end, lines, shopName), _modules);
    auto saving = _share.saveAndShareBytes(bytes, stockLedgerFileName(start, end),
                                           stockLedgerShareText(start, end, shopName));
    co_await saving;
}

// Reads the period's orders in pages into one SalesWorkbook, adds the stock movements, then
// encodes and shares the file. Orders are required, so a page that keeps failing ends the export
// with its error. Movements are optional, and the file goes out without them.
QCoro::Task<> ExcelService::exportAllOrders(QString shopId, SalesWorkbookInput input, std::function<void(int)> progress)
{
    const qint64 startMs = QDateTime(input.start, QTime(0, 0)).toMSecsSinceEpoch();
    // Both ends are inclusive and in local time, down to the last millisecond, so a period whose
    // start and end are the same date covers that whole day.
    const qint64 endMs = QDateTime(input.end, QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
    SalesWorkbook book(input, _clock.nowMs());
    const core::CollectionReference shop = _docs.collection(QStringLiteral("shops"));
    core::Query::Where from;
    from.isGreaterThanOrEqualTo = base::Json(startMs);
    core::Query::Where to;
    to.isLessThanOrEqualTo = base::Json(endMs);
    // The fixed order by dateMs is what makes paging work: each further query continues after the
    // last document of the page before it.
    const core::Query orders = shop.doc(shopId)
                                   .collection(QStringLiteral("orders"))
                                   .where(QStringLiteral("dateMs"), from)
                                   .where(QStringLiteral("dateMs"), to)
                                   .orderBy(QStringLiteral("dateMs"))
                                   .limit(kOrderPage);
    std::optional<core::DocumentSnapshot> last;
    int read = 0;
    // Ends on an empty page or on one shorter than the limit. When the number of orders is an
    // exact multiple of the limit, the last full page is followed by one more read that comes back
    // empty.
    for (;;) {
        const core::Query query = last ? orders.startAfterDocument(*last) : orders;
        core::QuerySnapshot page;
        for (int attempt = 1;; ++attempt) {
            std::exception_ptr failure;
            try {
                auto getting = query.get();
                page = co_await getting;
            } catch (...) {
                // C++ does not allow co_await inside a catch handler, so the exception is kept and
                // the wait happens after the block.
                failure = std::current_exception();
            }
            if (!failure)
                break;
            // Up to four attempts are made per page, with waits of 900, 1800 and 2700 ms between
            // them. The fourth failure is passed on to the caller.
            if (attempt == 4)
                std::rethrow_exception(failure);
            co_await base::delay(_clock, qint64(attempt) * 900);
        }
        if (page.isEmpty())
            break;
        // Orders are added only once their page has arrived whole, so a repeated attempt cannot
        // count a bill twice.
        for (const core::DocumentSnapshot &doc : page.docs())
            book.addOrder(doc.data(), doc.id());
        read += page.size();
        last = page.docs().back();
        // The callback receives the running number of orders read, not a percentage, and may be
        // left empty.
        if (progress)
            progress(read);
        if (_pagePauseMs > 0)
            co_await base::delay(_clock, _pagePauseMs);
        if (page.size() < kOrderPage)
            break;
    }

    // Stock movements of the period in one read; a failure leaves what the bills gave.
    try {
        const core::Query moves = shop.doc(shopId)
                                      .collection(QStringLiteral("stock_moves"))
                                      .where(QStringLiteral("dateMs"), from)
                                      .where(QStringLiteral("dateMs"), to);
        // Unlike the orders, this read has no limit, no paging and no second attempt.
        auto getting = moves.get();
        const core::QuerySnapshot snapshot = co_await getting;
        for (const core::DocumentSnapshot &doc : snapshot.docs())
            book.addStockMove(doc.data());
    } catch (const std::exception &e) {
        // The error is logged and goes no further, so the workbook is still finished. Movements
        // added before a failure remain in it.
        base::logLine(QStringLiteral("exportAllOrders: stock movements unread: ") + base::errorText(e));
    }

    // The count is kept aside because the share text needs it after finish() has been called on
    // the book.
    const qint64 bills = book.billCount();
    const QByteArray bytes = encodeOrThrow(book.finish(), _modules);
    auto saving = _share.saveAndShareBytes(bytes, SalesWorkbook::fileName(input.start, input.end, input.shopName),
                                           SalesWorkbook::shareText(input.shopName, bills));
    co_await saving;
}

} // namespace docs
