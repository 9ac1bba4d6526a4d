#pragma once

// The shop's workbooks (.xlsx), built through the one workbook writer (core::WorkbookWriter)
// and offered to the user to save or share. The builders are pure: they take what the
// workbook shows and return the filled writer; the export calls add the file name, encode and
// hand the bytes to the save-or-share step. A workbook that encodes to nothing raises (the
// caller's "Export ບໍ່ໄດ້"), it never ends as if exported. Event-loop thread.

#include "core/catalogue/product.h"
#include "core/sheet/workbook_writer.h"
#include "docs/excel_styles.h"
#include "docs/sales_workbook.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
}

namespace data {
class FileShare;
}

#if __has_include("core/stock/stock_ledger.h")
#include "core/stock/stock_ledger.h"
#define VEXLO_HAS_STOCK_LEDGER 1
#endif

namespace docs {

// One movement line of a stock card.
struct LedgerMoveLine
{
    QDateTime date; // local
    QString reason;
    QString kindLabel; // "ຮັບເຂົ້າ", "ຂາຍອອກ", "ປັບປຸງ" or "ເສຍຫາຍ"
    qint64 quantityChange = 0;
    QString userId;
    QString supplier;
};

// One product's line of a period's stock ledger, as the ledger workbook shows it.
struct LedgerLine
{
    QString name;
    QString category;
    QString unit;
    core::UnitCost cost; // per piece
    QString currency = QStringLiteral("LAK"); // the shop's, of the value
    bool isIngredient = false;
    qint64 opening = 0;
    qint64 receive = 0;
    qint64 sale = 0;
    qint64 adjust = 0;
    qint64 waste = 0;
    bool openingEstimated = false;
    qint64 diff = 0; // recorded closing minus computed closing; 0 without a recorded one
    std::vector<LedgerMoveLine> moves; // oldest first

    qint64 computedClosing() const { return opening + receive + adjust - sale - waste; }
    // The closing stock at the cost, rounded once: what the line and the ledger screen show.
    base::Money value() const { return cost.of(double(computedClosing()), currency); }
};

#ifdef VEXLO_HAS_STOCK_LEDGER
// The ledger's rows as the workbook takes them, in the order given, valued in `currency`.
std::vector<LedgerLine> ledgerLinesOf(const QList<core::StockLedgerRow> &rows, const QString &currency);
#endif

class ExcelService
{
public:
    // All borrowed; they must outlive the service. `docs` is where the orders are read;
    // workbooks encode through `modules` (the program's).
    ExcelService(data::FileShare &share, base::Clock &clock, core::FirebaseFirestore &docs,
            base::Modules modules);

    // Bold white text on the orange fill, centred.
    static core::CellStyle headerStyle();
    // The workbook's bytes, encoded through `modules`; throws base::Error (Lao message) when
    // it encodes to nothing (a missing module among the causes, named in the detail).
    static QByteArray encodeOrThrow(const core::WorkbookWriter &book, const base::Modules &modules);

    // Sheet "ສະຕັອກ": every product with its stock, value, price, expiry and status, and the
    // total value, the sum of the values shown (core::stockValueOf in `currency`, as the stock
    // tab adds them). `products` is not reordered; the sheet lists a sorted copy.
    static core::WorkbookWriter stockWorkbook(
            const QList<core::Product> &products, const base::Clock &clock, const QString &currency);
    static QString stockFileName(const QDate &today);
    QCoro::Task<> exportStock(QList<core::Product> products, QString currency);

    // Sheets "ສະຫຼຸບສະຕັອກ" and, when a line has movements, "ບັດສະຕັອກ".
    static core::WorkbookWriter stockLedgerWorkbook(const QDateTime &start, const QDateTime &end,
                                                    const std::vector<LedgerLine> &lines, const QString &shopName);
    static QString stockLedgerFileName(const QDateTime &start, const QDateTime &end);
    static QString stockLedgerShareText(const QDateTime &start, const QDateTime &end, const QString &shopName);
    QCoro::Task<> exportStockLedger(QDateTime start, QDateTime end, std::vector<LedgerLine> lines, QString shopName);

    // The sales workbook of the period `input.start` to `input.end` (whole local days, both
    // included) of the shop's orders, read 150 at a time by `dateMs`; each page is tried four
    // times, waiting 900, 1,800 and 2,700 ms between tries, and its failure leaves with the last
    // error. `progress` gets the number of orders read (left-out ones too) after each non-empty
    // page.
    QCoro::Task<> exportAllOrders(QString shopId, SalesWorkbookInput input, std::function<void(int)> progress);
    // The pause after each page of orders, which lets the progress dialog repaint (15 ms).
    void setPagePauseMs(qint64 ms) { _pagePauseMs = ms; }

private:
    data::FileShare &_share;
    base::Clock &_clock;
    core::FirebaseFirestore &_docs;
    base::Modules _modules;
    qint64 _pagePauseMs = 15;
    static constexpr int kOrderPage = 150;
};

} // namespace docs
