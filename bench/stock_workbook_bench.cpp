// The stock ledger workbook of 2,000 products and 100,000 movements, built and encoded, beside
// writing the same cells through the workbook writer without any style: the cost the ledger's
// looks are measured against.

#include "base/module.h"
#include "bench/bench_main.h"
#include "docs/excel_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The modules beside this program (the workbook encoding).
const base::Modules &benchModules()
{
    // Created on first use because applicationDirPath() needs the application object, which does
    // not exist yet while globals are initialised before main.
    static const base::Modules modules(QCoreApplication::applicationDirPath());
    return modules;
}

const std::vector<docs::LedgerLine> &bigLedger()
{
    static const std::vector<docs::LedgerLine> lines = [] {
        std::vector<docs::LedgerLine> out;
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        // 2,000 products with 50 movements each make the 100,000; unlike a random draw, every
        // product has the same number.
        for (int p = 0; p < 2000; ++p) {
            docs::LedgerLine l;
            l.name = QStringLiteral("ສິນຄ້າ %1").arg(p);
            l.category = QStringLiteral("cat%1").arg(p % 9);
            l.unit = QStringLiteral("ອັນ");
            l.cost = core::UnitCost(1500 + p);
            l.opening = 100;
            l.openingEstimated = p % 7 == 0;
            l.diff = p % 11 == 0 ? -1 : 0;
            for (int m = 0; m < 50; ++m) {
                docs::LedgerMoveLine move;
                // One movement an hour from 1 March 08:00 puts the last, m = 49, at 3 March 09:00,
                // well inside the period the workbook is asked for.
                move.date = start.addSecs(qint64(m) * 3600);
                // m = 0, 3, ... 48 gives 17 receipts of 5, and the other 33 movements are sales of
                // 2. The totals below take absolute amounts, so each product adds 85 to receive
                // and 66 to sale.
                move.quantityChange = m % 3 == 0 ? 5 : -2;
                move.reason = move.quantityChange > 0 ? QStringLiteral("ຮັບເຂົ້າ") : QStringLiteral("ຂາຍ");
                move.kindLabel = move.quantityChange > 0 ? QStringLiteral("ຮັບເຂົ້າ") : QStringLiteral("ຂາຍອອກ");
                move.userId = QStringLiteral("staff1");
                (move.quantityChange > 0 ? l.receive : l.sale) += std::abs(move.quantityChange);
                // The move comes last, since the total above still reads the entry's quantity.
                l.moves.push_back(std::move(move));
            }
            out.push_back(std::move(l));
        }
        return out;
    }();
    return lines;
}

const QDateTime kBenchStart(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kBenchEnd(QDate(2026, 3, 31), QTime(23, 59));

void BM_StockLedgerWorkbook(benchmark::State &state)
{
    const auto &lines = bigLedger();
    for (auto _ : state) {
        // Laying out the ledger and encoding it are both inside the timed loop.
        const core::WorkbookWriter w =
            docs::ExcelService::stockLedgerWorkbook(kBenchStart, kBenchEnd, lines, QStringLiteral("ຮ້ານ"));
        benchmark::DoNotOptimize(w.encode(benchModules()).size());
    }
}
BENCHMARK(BM_StockLedgerWorkbook)->Unit(benchmark::kMillisecond);

void BM_SameCellsWithoutStyles(benchmark::State &state)
{
    // Laid out once, outside the timing: the loop below pays for reading these cells back, writing
    // them to a new writer and encoding that, not for working out the ledger.
    const core::WorkbookWriter styled =
        docs::ExcelService::stockLedgerWorkbook(kBenchStart, kBenchEnd, bigLedger(), QStringLiteral("ຮ້ານ"));
    QStringList names = styled.sheetNames();
    for (auto _ : state) {
        core::WorkbookWriter w;
        // Indexed by the styled workbook's sheet number, giving the number the new writer returned
        // for the sheet of the same name.
        std::vector<int> sheets;
        for (const QString &n : names)
            sheets.push_back(w.sheet(n));
        w.deleteSheet(QStringLiteral("Sheet1"));
        styled.visitCells([&](int sheet, int column, int row, const core::WorkbookCell &c) {
            switch (c.kind) {
            case core::WorkbookCell::Kind::Text:
                // The numbers were taken before Sheet1 was deleted, so each is lowered by one
                // here: a sheet returned as 1 is now addressed as 0.
                w.setText(sheets[size_t(sheet)] - 1, column, row, c.text);
                break;
            case core::WorkbookCell::Kind::Integer:
                w.setInteger(sheets[size_t(sheet)] - 1, column, row, c.integer);
                break;
            case core::WorkbookCell::Kind::Number:
                w.setNumber(sheets[size_t(sheet)] - 1, column, row, c.number);
                break;
            // Nothing is written for an empty cell, so a blank that only carries a style has no
            // counterpart in the plain workbook.
            case core::WorkbookCell::Kind::Empty:
                break;
            }
        });
        benchmark::DoNotOptimize(w.encode(benchModules()).size());
    }
}
BENCHMARK(BM_SameCellsWithoutStyles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
