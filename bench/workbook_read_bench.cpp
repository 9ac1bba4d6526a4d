// Reading every row of a 10,000-row, 12-column workbook (archive, shared strings, styles and
// the sheet into typed cells, then each cell's text), beside only inflating the sheet's entry
// of the same archive with minizip (the cost the reader is measured against) and beside only
// running the byte reader over the inflated sheet (the floor of the sheet's reading). The
// reading is measured as the importers call it (the sheet inflating on a second thread) and on
// one thread; both report wall time and the process's CPU time.

#include "base/module.h"
#include "bench/bench_main.h"
#include "core/sheet/sheet_import.h"
#include "core/sheet/workbook_reader.h"
#include "core/sheet/workbook_writer.h"
#include "core/sheet/xml_scan.h"
#include "core/sheet/zip_archive.h"

#include <limits>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The modules beside this program (the workbook encoding).
const base::Modules &benchModules()
{
    static const base::Modules modules(QCoreApplication::applicationDirPath());
    return modules;
}

const QByteArray &tenThousandRows()
{
    static const QByteArray bytes = [] {
        core::WorkbookWriter w;
        const int s = w.sheet(QStringLiteral("ສິນຄ້າ"));
        const QStringList headers = {"ຊື່ສິນຄ້າ", "ໝວດໝູ່", "ລາຄາຂາຍ", "ລາຄາ L", "ລາຄາ S", "ຕົ້ນທຶນ",
                                     "ຕິດຕາມສະຕັອກ", "ສະຕັອກເລີ່ມຕົ້ນ", "ແຈ້ງເຕືອນເມື່ອເຫຼືອ", "ບາໂຄດ", "ຫົວໜ່ວຍ", "ວັນໝົດອາຍຸ"};
        for (int c = 0; c < headers.size(); ++c)
            w.setText(s, c, 0, headers[c]);
        for (int r = 1; r <= 10'000; ++r) {
            w.setText(s, 0, r, QStringLiteral("ສິນຄ້າ %1").arg(r));
            w.setText(s, 1, r, QStringLiteral("cat%1").arg(r % 12));
            w.setInteger(s, 2, r, 1000 + r);
            w.setInteger(s, 3, r, 2000 + r);
            w.setNumber(s, 4, r, r * 0.25);
            w.setInteger(s, 5, r, 700 + r % 300);
            w.setText(s, 6, r, r % 2 ? QStringLiteral("ແມ່ນ") : QStringLiteral("ບໍ່"));
            w.setInteger(s, 7, r, r % 97);
            w.setInteger(s, 8, r, 5);
            w.setText(s, 9, r, QStringLiteral("885%1").arg(1'000'000 + r));
            w.setText(s, 10, r, QStringLiteral("ອັນ"));
            w.setText(s, 11, r, QStringLiteral("2026-12-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
        }
        w.deleteSheet(QStringLiteral("Sheet1"));
        return w.encode(benchModules());
    }();
    return bytes;
}

void readAllRows(benchmark::State &state, const core::SheetReading &reading)
{
    const QByteArray &bytes = tenThousandRows();
    for (auto _ : state) {
        const core::Workbook book = core::readWorkbook(bytes, {}, reading);
        qint64 chars = 0;
        for (const core::SheetRow &row : book.sheets[0].rows)
            for (const core::SheetCell &c : row.cells)
                chars += core::cellText(&c.value).size();
        benchmark::DoNotOptimize(chars);
    }
}

// As the importers read: the sheet inflates on a second thread while this one reads. "Time" is
// the wall time of a reading; "CPU" is the process's, both threads together.
void BM_ReadAllRows(benchmark::State &state)
{
    readAllRows(state, core::SheetReading::forThisMachine());
}
BENCHMARK(BM_ReadAllRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same on one thread: the sheet inflated whole, then read.
void BM_ReadAllRowsOneThread(benchmark::State &state)
{
    core::SheetReading reading;
    reading.concurrentFromBytes = std::numeric_limits<qint64>::max();
    readAllRows(state, reading);
}
BENCHMARK(BM_ReadAllRowsOneThread)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();

void BM_InflateSheetEntryOnly(benchmark::State &state)
{
    const QByteArray &bytes = tenThousandRows();
    for (auto _ : state) {
        core::ZipReader zip(bytes);
        benchmark::DoNotOptimize(zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).size());
    }
}
BENCHMARK(BM_InflateSheetEntryOnly)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
void BM_ScanSheetOnly(benchmark::State &state)
{
    core::ZipReader zip(tenThousandRows());
    const QByteArray xml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
    state.counters["sheetKB"] = double(xml.size() / 1024);
    for (auto _ : state) {
        core::XmlScan r(xml, QString());
        qint64 n = 0;
        while (r.next() != core::XmlScan::Token::Done)
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ScanSheetOnly)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
