/*
 * Builds the two workbooks a user fills in for an import, one for new products and one for a stock
 * count. Each builder writes a data sheet with its header row, then a guide sheet, and returns the
 * writer by value. A filled copy is read back by parseProductRows or parseStockRows, so the
 * headers and the sample prefix written here have to change together with the words those
 * functions look for. In the writer's calls the column comes before the row, and both count from
 * 0.
 */
#include "core/sheet/import_templates.h"

#include <cmath>

namespace core {

namespace {

CellStyle templateHeaderStyle()
{
    CellStyle s;
    s.bold = true;
    s.fontArgb = QStringLiteral("FFFFFFFF");
    s.fillArgb = QStringLiteral("FFF57C00");
    return s;
}

CellStyle templateTitleStyle()
{
    CellStyle s;
    s.bold = true;
    s.fontSize = 14;
    return s;
}

// The guide sheet: one text per row of column A, the first as its title.
void putTemplateGuide(WorkbookWriter &book, int sheet, const QStringList &lines)
{
    // An empty text still takes up its row and so serves as a blank line in the guide.
    for (int row = 0; row < lines.size(); ++row)
        book.setText(sheet, 0, row, lines[row],
                row == 0 ? std::optional<CellStyle>(templateTitleStyle()) : std::nullopt);
}

void putTemplateHeader(WorkbookWriter &book, int sheet, const QStringList &headers)
{
    for (int col = 0; col < headers.size(); ++col)
        book.setText(sheet, col, 0, headers[col], templateHeaderStyle());
}

} // namespace

WorkbookWriter productImportTemplate(const QList<CategoryChoice> &categories)
{
    WorkbookWriter book;
    const int items = book.sheet(QStringLiteral("ສິນຄ້າ"));
    putTemplateHeader(book, items,
            {QStringLiteral("ຊື່ສິນຄ້າ"), QStringLiteral("ໝວດໝູ່"), QStringLiteral("ລາຄາຂາຍ"),
                    QStringLiteral("ລາຄາ L"), QStringLiteral("ລາຄາ S"), QStringLiteral("ຕົ້ນທຶນ"),
                    QStringLiteral("ຕິດຕາມສະຕັອກ"), QStringLiteral("ສະຕັອກເລີ່ມຕົ້ນ"),
                    QStringLiteral("ແຈ້ງເຕືອນເມື່ອເຫຼືອ"), QStringLiteral("ບາໂຄດ"),
                    QStringLiteral("ຫົວໜ່ວຍ"), QStringLiteral("ວັນໝົດອາຍຸ")});
    // The cell gets the category's value and not its label, as the value is what the guide tells
    // the user to type.
    const QString sample = categories.isEmpty() ? QStringLiteral("Food") : categories.first().value;
    book.setText(items, 0, 1, QStringLiteral("ຕົວຢ່າງ: ກາເຟຮ້ອນ"));
    book.setText(items, 1, 1, sample);
    book.setInteger(items, 2, 1, 15000);
    book.setInteger(items, 5, 1, 7000);
    book.setText(items, 6, 1, QStringLiteral("ບໍ່"));
    // The second sample shows a product with stock tracking on, so it also fills the starting
    // stock (24) and the low-stock threshold (5) that the first one leaves empty.
    book.setText(items, 0, 2, QStringLiteral("ຕົວຢ່າງ: ນ້ຳດື່ມ"));
    book.setText(items, 1, 2, sample);
    book.setInteger(items, 2, 2, 5000);
    book.setInteger(items, 5, 2, 3000);
    book.setText(items, 6, 2, QStringLiteral("ແມ່ນ"));
    book.setInteger(items, 7, 2, 24);
    book.setInteger(items, 8, 2, 5);
    book.setColumnWidth(items, 0, 26);
    // Columns 1 to 11 are the rest of the 12 headers; a header added above needs a higher bound
    // here.
    for (int col = 1; col <= 11; ++col)
        book.setColumnWidth(items, col, 16);

    const int guide = book.sheet(QStringLiteral("ຄູ່ມື"));
    putTemplateGuide(book, guide,
            {QStringLiteral("📥 ວິທີໃຊ້ແບບຟອມນີ້"), QString(),
                    QStringLiteral("1. ພິມຂໍ້ມູນສິນຄ້າໃສ່ຊີດ \"ສິນຄ້າ\" (ລຶບ 2 ແຖວຕົວຢ່າງອອກກ່ອນ)"),
                    QStringLiteral("2. ບັນທຶກໄຟລ໌ (.xlsx)"),
                    QStringLiteral("3. ກັບໄປໃນແອັບ → ກົດ \"ເລືອກໄຟລ໌\" → ກວດ → ບັນທຶກ"), QString(),
                    QStringLiteral("⚠️ ຈຳເປັນຕ້ອງມີ: ຊື່ສິນຄ້າ · ໝວດໝູ່ · ລາຄາຂາຍ"),
                    QStringLiteral("⚠️ ຊ່ອງອື່ນຫວ່າງໄດ້ (ຈະໃຊ້ຄ່າເລີ່ມຕົ້ນ)"),
                    QStringLiteral("⚠️ \"ຕິດຕາມສະຕັອກ\" ໃສ່ ແມ່ນ / ບໍ່"),
                    QStringLiteral("⚠️ \"ວັນໝົດອາຍຸ\" ໃສ່ແບບ 2026-12-31"),
                    QStringLiteral("⚠️ ຫ້າມລຶບ/ປ່ຽນຊື່ແຖວຫົວຄໍລຳ (ແຖວທຳອິດ)"), QString(),
                    QStringLiteral("📂 ໝວດໝູ່ທີ່ໃຊ້ໄດ້ (ພິມໃຫ້ກົງ):")});
    CellStyle valueStyle;
    valueStyle.bold = true;
    valueStyle.fillArgb = QStringLiteral("FFFFE9D6");
    // The guide has 13 texts, blank ones included, in rows 0 to 12, so the categories start at row
    // 13. A line added to the guide must raise this number, or the first category overwrites the
    // last line.
    int row = 13;
    for (const CategoryChoice &c : categories) {
        book.setText(guide, 0, row, c.value, valueStyle);
        book.setText(guide, 1, row, c.label);
        ++row;
    }
    book.setColumnWidth(guide, 0, 46);
    book.setColumnWidth(guide, 1, 26);
    // Comes after the last use of `items` and `guide`, so it does not matter here whether a
    // deletion renumbers the sheets.
    book.deleteSheet(QStringLiteral("Sheet1"));
    return book;
}

// For a product with variants its own `stock` is ignored and the variants' stocks are summed, each
// cut to a whole number before adding. trunc cuts towards zero: 4.7 gives 4 and -1.5 gives -1.
qint64 countTemplateStock(const Product &product)
{
    if (product.variants.isEmpty())
        return qint64(std::trunc(product.stock));
    qint64 sum = 0;
    for (const ProductVariant &v : product.variants)
        sum += qint64(std::trunc(v.stock));
    return sum;
}

WorkbookWriter stockCountTemplate(const QList<Product> &products)
{
    WorkbookWriter book;
    const int count = book.sheet(QStringLiteral("ນັບສະຕັອກ"));
    putTemplateHeader(book, count,
            {QStringLiteral("ລະຫັດ (ຫ້າມແກ້)"), QStringLiteral("ຊື່ສິນຄ້າ"), QStringLiteral("ໝວດໝູ່"),
                    QStringLiteral("ບາໂຄດ"), QStringLiteral("ສະຕັອກປັດຈຸບັນ"),
                    QStringLiteral("ຈຳນວນນັບຈິງ")});
    // Row 0 holds the headers. Column 5, the count, is left empty for each product, and
    // parseStockRows passes over rows without a count, so a file returned unfilled changes
    // nothing.
    int row = 1;
    for (const Product &p : products) {
        book.setText(count, 0, row, p.id);
        book.setText(count, 1, row, p.name);
        book.setText(count, 2, row, p.category);
        // Written as text, since a number cell would lose leading zeros: 0012 would come back as
        // 12.
        book.setText(count, 3, row, p.barcode);
        book.setInteger(count, 4, row, countTemplateStock(p));
        ++row;
    }
    // One width per header, in the same order; the loop's bound of 6 must follow the length of
    // this array.
    const double widths[] = {24, 30, 16, 18, 16, 18};
    for (int col = 0; col < 6; ++col)
        book.setColumnWidth(count, col, widths[col]);

    const int guide = book.sheet(QStringLiteral("ຄູ່ມື"));
    putTemplateGuide(book, guide,
            {QStringLiteral("📦 ວິທີນັບສະຕັອກເປັນຊຸດ"), QString(),
                    QStringLiteral("1. ພິມ \"ຈຳນວນນັບຈິງ\" ໃສ່ຄໍລຳສຸດທ້າຍ (ນັບຈາກເຄື່ອງຈິງ)"),
                    QStringLiteral("2. ແຖວໃດບໍ່ໄດ້ນັບ → ປະຫວ່າງໄວ້ (ຈະບໍ່ຖືກແຕະ)"),
                    QStringLiteral("3. ບັນທຶກໄຟລ໌ແລ້ວອັບກັບເຂົ້າແອັບ"), QString(),
                    QStringLiteral("⚠️ ຫ້າມແກ້ຄໍລຳ \"ລະຫັດ\" (ໃຊ້ອ້າງອີງສິນຄ້າ)"),
                    QStringLiteral("✅ ລະບົບຈະປັບຍອດ + ບັນທຶກລົງ \"ບັນຊີຄຸມສະຕັອກ\" ໃຫ້ອັດຕະໂນມັດ")});
    book.setColumnWidth(guide, 0, 56);
    book.deleteSheet(QStringLiteral("Sheet1"));
    return book;
}

QString importTemplateFileName(ImportMode mode)
{
    // A mode other than Products gets the stock-count name, so a new ImportMode would need its own
    // branch.
    return mode == ImportMode::Products ? QStringLiteral("ແບບຟອມ_ເພີ່ມສິນຄ້າ.xlsx")
                                        : QStringLiteral("ແບບຟອມ_ນັບສະຕັອກ.xlsx");
}

QString importTemplateShareText()
{
    return QStringLiteral("ແບບຟອມນຳເຂົ້າ Vexlo Plondi");
}

} // namespace core
