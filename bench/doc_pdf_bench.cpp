// A 200-line invoice (14 A4 pages) to PDF bytes, against a baseline that draws the same texts
// at the same places with plain QPainter::drawText on a 14-page QPdfWriter. The page kit
// should cost at most three times the baseline.

#include "base/fonts.h"
#include "bench/bench_main.h"
#include "docs/doc_pdf.h"
#include "docs/invoice_document.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

core::InvoiceDoc twoHundredLines()
{
    const QStringList names = {"ສາຍສາກ USB-C 1 ແມັດ", "ຫູຟັງ ບລູທູດ ລຸ້ນໃໝ່", "ຟິມກັນຮອຍ ໜ້າຈໍ",
            "ເຄສໂທລະສັບ ຊິລິໂຄນ", "ແບັດສຳຮອງ 10000mAh", "ຫົວສາກໄວ 20W"};
    core::InvoiceDoc d(QStringLiteral("bench"), QStringLiteral("ocean"), QStringLiteral("phetsarath"), {},
            1741132800000);
    d.type = core::DocType::invoice;
    d.number = QStringLiteral("INV-0200");
    d.customerName = QStringLiteral("ບໍລິສັດ ວຽງຈັນ ເທຣດດິ້ງ");
    for (int i = 0; i < 200; ++i)
        d.items.append(core::LineItem::of(names[i % names.size()], 15000 + 1000 * i, 1 + i % 3));
    return d;
}

core::CompanySettings benchSeller()
{
    core::CompanySettings c;
    c.shopName = QStringLiteral("ຮ້ານ ວຽງຈັນ ມືຖື");
    c.shopPhone = QStringLiteral("020 5555 1234");
    c.bankText = QStringLiteral("BCEL 010-12-00-123456");
    c.paymentEmv = QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");
    return c;
}

// Building the document is timed together with toPdf(); only the invoice and seller data are
// prepared outside the loop.
void BM_DocPdf200Lines(benchmark::State &state)
{
    const core::InvoiceDoc d = twoHundredLines();
    const core::CompanySettings c = benchSeller();
    for (auto _ : state)
        benchmark::DoNotOptimize(docs::invoicePdfDocument(d, c).toPdf());
}
BENCHMARK(BM_DocPdf200Lines)->Unit(benchmark::kMillisecond);

// Page layout happens before the timed loop, so the baseline pays only for drawing text and
// writing the PDF.
void BM_PlainDrawTextPdfBaseline(benchmark::State &state)
{
    const core::InvoiceDoc d = twoHundredLines();
    struct Placed
    {
        QString text;
        QFont font;
        QRectF rect;
    };
    QList<QList<Placed>> pages;
    for (const docs::DocWindow &w : docs::docWindows(int(d.items.size()))) {
        QList<Placed> texts;
        const docs::DocPage page = docs::InvoiceDocument(d.pageView(w.start, w.end, w.last), benchSeller()).build();
        // Only text items are kept with their font and rectangle; anything else in the page
        // picture is left out of the baseline.
        for (const core::DrawItem &item : page.picture.items())
            if (item.kind == core::DrawItem::Kind::Text)
                texts.append({item.text.text(), item.text.style().font(), item.rect});
        pages.append(texts);
    }
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The inner scope destroys the painter and then the writer, so the PDF is finished before
        // bytes is used.
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            // Maps 794 layout units onto the full writer width, so the stored rectangles work
            // unchanged. Resolution, page size and margins must be set first because width()
            // depends on them.
            const double scale = writer.width() / 794.0;
            for (int p = 0; p < pages.size(); ++p) {
                // The writer already starts on a page, so a break before the first would leave a
                // blank one.
                if (p > 0)
                    writer.newPage();
                // scale() multiplies into the current transform; without save and restore the
                // second page would be scaled twice.
                painter.save();
                painter.scale(scale, scale);
                for (const Placed &t : pages[p]) {
                    painter.setFont(t.font);
                    painter.drawText(t.rect, Qt::TextWordWrap, t.text);
                }
                painter.restore();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainDrawTextPdfBaseline)->Unit(benchmark::kMillisecond);

} // namespace

// Fonts and text painting need a GUI application object, hence QtApp::Gui.
int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Gui, [] { base::installAppFonts(); });
}
