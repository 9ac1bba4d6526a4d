/*
 * Turns label records into printable pages in two ways. For the label printer, each roll row
 * becomes a picture filling its own page, and the document goes to the named printer or, failing
 * that, to the general print call, with a message telling which happened. For A4 sheets, equal
 * labels are rendered once through a cache and then placed in a grid, and printing is left to the
 * caller.
 */
#include "core/print/pages/label_printer.h"

#include "base/prefs.h"
#include "core/print/pages/print_units.h"
#include "core/render/label_row.h"

#include <QHash>
#include <QPainter>
#include <QStringList>

namespace core {

namespace {

constexpr int kSheetColumns = 3;
constexpr int kSheetLabels = 24;
constexpr double kSheetLabelWMm = 70;
constexpr double kSheetLabelHMm = 37;
// Eight rows of 37 mm take 296 of the sheet's 297 mm; starting at 0.5 mm splits the spare
// millimetre between top and bottom.
constexpr double kSheetTopMm = 0.5;
const QSizeF kA4Pt(210 * kPtPerMm, 297 * kPtPerMm);

QString shopNameFor(const LabelStyle &style, const base::Prefs &prefs)
{
    return style.shop ? labelShopName(prefs) : QString();
}

} // namespace

QCoro::Task<QString> printLabelsOnLabelPrinter(QList<LabelPrintData> records,
        std::optional<LabelPaper> given, PrintSystem sys, QString currency)
{
    const LabelPaper paper = given ? *given : LabelPaper::load(sys.prefs);
    const LabelStyle style = LabelStyle::load(sys.prefs);
    const QString shop = shopNameFor(style, sys.prefs);
    const QList<QList<LabelPrintData>> rows = labelRows(records, paper.cols);
    if (rows.isEmpty())
        co_return QStringLiteral("ບໍ່ມີປ້າຍໃຫ້ພິມ");
    qsizetype count = 0;
    for (const QList<LabelPrintData> &row : rows)
        count += row.size();

    // One page per row, exactly the roll's row: the driver neither scales nor crops when its
    // paper is set to the same size.
    const QSizeF pagePt(paper.rollWidth() * kPtPerMm, paper.h * kPtPerMm);
    PageDocument doc;
    for (const QList<LabelPrintData> &row : rows) {
        const QImage image = labelRowPicture(row, paper, shop, style, currency).toImage();
        doc.addPage(pagePt);
        doc.draw([image, pagePt](QPainter &p) { p.drawImage(QRectF(QPointF(0, 0), pagePt), image); });
    }

    const QString name = paper.printerName;
    // doc is not moved here because a false answer sends the same pages to printPdf below. The
    // name is appended after arg(), so a percent sign in it is never taken for a placeholder.
    if (!name.isEmpty() && co_await printPdfToPrinter(doc, name, sys))
        co_return QStringLiteral("🏷️ ສົ່ງພິມ %1 ປ້າຍ ໄປ ").arg(count) + name + QStringLiteral(" ແລ້ວ");
    co_await printPdf(std::move(doc), sys);
    // Reached only when the fallback ended without throwing; the user still learns that the chosen
    // printer did not take the job.
    if (!name.isEmpty())
        co_return QStringLiteral("ພິມໄປ ") + name + QStringLiteral(" ບໍ່ໄດ້ — ກວດສາຍ/ໄດເວີ");
    co_return QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກເຄື່ອງພິມບາໂຄດ — ຕັ້ງໄດ້ທີ່ ⚙️ ຕັ້ງຄ່າເຄື່ອງພິມບາໂຄດ");
}

QList<QImage> a4LabelImages(const QList<LabelPrintData> &records, const LabelStyle &style,
        const QString &shopName, const QString &currency)
{
    QHash<QString, QImage> rendered;
    QList<QImage> images;
    for (const QList<LabelPrintData> &one : labelRows(records, 1)) {
        const LabelPrintData &r = one.front();
        // The separator keeps the fields apart: without it, name AB with second line C would share
        // a key with name A and second line BC. Whatever makes two records look different must be
        // part of this key, or one would get the other's picture.
        const QString key =
                QStringList{r.name, r.sub, r.code, labelPriceText(r.price, currency)}.join(
                        QChar(0x0001));
        auto it = rendered.find(key);
        if (it == rendered.end())
            it = rendered.insert(key,
                    renderLabelCellImage(
                            r, style, shopName, currency, {.insetMm = 3, .border = true}));
        images.append(*it);
    }
    return images;
}

PageDocument buildLabelsA4Pdf(
        const QList<LabelPrintData> &records, const base::Prefs &prefs, const QString &currency)
{
    const LabelStyle style = LabelStyle::load(prefs);
    const QList<QImage> images = a4LabelImages(records, style, shopNameFor(style, prefs), currency);
    PageDocument doc;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Example: i = 28 gives slot 4, so column 1 and row 1, which is 70 mm from the left and
        // 37.5 mm from the top of the second page.
        const int slot = int(i % kSheetLabels);
        if (slot == 0)
            doc.addPage(kA4Pt);
        const QRectF cell(QPointF((slot % kSheetColumns) * kSheetLabelWMm * kPtPerMm,
                                  ((slot / kSheetColumns) * kSheetLabelHMm + kSheetTopMm) * kPtPerMm),
                QSizeF(kSheetLabelWMm * kPtPerMm, kSheetLabelHMm * kPtPerMm));
        doc.draw([image = images[i], cell](QPainter &p) { p.drawImage(cell, image); });
    }
    return doc;
}

} // namespace core
