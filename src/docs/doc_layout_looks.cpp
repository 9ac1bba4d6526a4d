/*
 * Builds five priced page designs, each a function that turns a PageKit into one pg block tree.
 * The helpers hold what the designs share: filled and fixed-width boxes, logos, titled columns,
 * the line table, subtotals and the tests for bank text and QR. A design gathers its blocks in
 * reading order, describes its table in a LooksTable for looksTable(), adds the totals when
 * showTotals is on and hands the list to looksSheet(). Nothing is kept between calls. The colour
 * comes from templateColor() under a key written into each function, not from the document's
 * templateKey.
 */
#include "core/documents/doc_format.h"
#include "docs/doc_layouts.h"

// The priced looks with a layout of their own: minimal, business, corporate, modern and bold.

namespace docs {

namespace {

// alpha runs from 0 to 1 and replaces the alpha the colour came with. It is rounded to the nearest
// whole value of 255: 0.12 gives 30.6 and so 31, 0.08 gives 20.4 and so 20. The result is
// translucent and mixes with what lies beneath it.
QRgb looksTint(QRgb color, double alpha)
{
    return qRgba(qRed(color), qGreen(color), qBlue(color), int(std::lround(alpha * 255)));
}

QString looksOrDash(const QString &s)
{
    return s.isEmpty() ? QStringLiteral("—") : s;
}

// inset is the room between the coloured edge and the child. The default stretch is used for bars
// across a column; short captions pass false.
pg::BlockP looksFilled(pg::BlockP child, QRgb fill, QMarginsF inset, bool stretch = true, double radius = 0)
{
    pg::BoxStyle b;
    b.inset = inset;
    b.fill = fill;
    b.stretch = stretch;
    b.radius = radius;
    return pg::box(std::move(child), b);
}

pg::BlockP looksFixedWidth(pg::BlockP child, double width)
{
    pg::BoxStyle b;
    b.width = width;
    return pg::box(std::move(child), b);
}

// A block pushed to the right edge of the page.
pg::BlockP looksAtRight(pg::BlockP child)
{
    return pg::row({pg::spring(), {std::move(child)}});
}

// The spring takes up the room between the two texts, so the label stays left and the amount right
// whatever their lengths.
pg::BlockP looksApartRow(const PageKit &kit, const QString &left, const QString &right, double size, bool bold, QRgb color)
{
    return pg::row({{kit.text(left, size, bold, color)}, pg::spring(), {kit.text(right, size, bold, color)}});
}

// The height is fixed and the width follows the picture: at height 40 a 300 x 100 logo comes out
// 120 x 40, so a wide logo asks for more room in its row.
pg::BlockP looksLogo(const QImage &logo, double height)
{
    return pg::image(logo, QSizeF(height * logo.width() / logo.height(), height), core::ImageFit::Contain);
}

// The box is side plus twice the inset of 4, so 48 makes 56 and 54 makes 62. Unlike looksLogo() it
// takes the same square for a logo of whatever shape, with the picture fitted inside.
pg::BlockP looksFramedLogo(const QImage &logo, double side)
{
    pg::BoxStyle frame = pg::insetAll(4);
    frame.fill = kWhite;
    frame.radius = 6;
    frame.width = side + 8;
    frame.height = side + 8;
    return pg::box(pg::image(logo, QSizeF(side, side), core::ImageFit::Contain), frame);
}

// A titled column of lines; empty lines are skipped, lines of blanks still show.
pg::BlockP looksColumn(const PageKit &kit, const QString &title, QRgb titleColor, double titleSize,
        const QStringList &lines, double lineSize)
{
    QList<pg::BlockP> col{kit.text(title, titleSize, true, titleColor), pg::gap(4)};
    for (const QString &l : lines)
        if (!l.isEmpty())
            col << kit.text(l, lineSize, false, kMuted);
    return pg::column(col);
}

// Gives each column weight 1 and puts 16 units between neighbours, so three columns make five
// cells. The split follows the number of columns passed in; to keep thirds, a missing column has
// to be filled with an empty block.
QList<pg::RowChild> looksThirds(QList<pg::BlockP> cols)
{
    QList<pg::RowChild> out;
    for (int i = 0; i < cols.size(); ++i) {
        if (i > 0)
            out << pg::RowChild{pg::hgap(16)};
        out << pg::RowChild{cols[i], 1};
    }
    return out;
}

// Describes one design's table to looksTable(). flex needs one weight for each column in printing
// order: the number column if numbered, the description, then quantity, price and amount. That
// makes 5 entries when numbered and 4 when not; they are read by index, so the count must match.
struct LooksTable
{
    bool numbered = false;
    QList<double> flex;
    QString descHead;
    QStringList numberHeads; // quantity, price, amount
    // As a QRgb, 0 is fully transparent, so a table that sets no header colour shows none.
    QRgb headFill = 0;
    QRgb headText = kWhite;
    QMarginsF inset = QMarginsF(8, 8, 8, 8);
    pg::Side headBottom;
    pg::Side rowBottom;
    // Each design here parts its lines either with this shade or with rowBottom.
    std::optional<QRgb> oddShade; // lines at odd positions of the document
    QRgb ink = kInk;
};

pg::BlockP looksTable(const PageKit &kit, const LooksTable &t)
{
    // t.inset and the text colour apply to the cells made here; the description cell comes from
    // the kit and is handed neither.
    auto cell = [&](const QString &s, Qt::Alignment a, bool bold, QRgb color) {
        return pg::box(kit.text(s, 12, bold, color, a), pg::insetBy(t.inset));
    };
    QList<pg::BlockP> rows;
    QList<pg::RowChild> head;
    // f walks through flex as cells are added, so the optional number column shifts the later
    // weights by one. g below does the same for the lines and starts over on each.
    int f = 0;
    if (t.numbered)
        head.append({cell(QStringLiteral("ທີ"), Qt::AlignLeft, true, t.headText), t.flex[f++]});
    head.append({cell(t.descHead, Qt::AlignLeft, true, t.headText), t.flex[f++]});
    for (const QString &h : t.numberHeads)
        head.append({cell(h, Qt::AlignRight, true, t.headText), t.flex[f++]});
    pg::BoxStyle hb;
    hb.fill = t.headFill;
    hb.bottom = t.headBottom;
    rows << pg::box(pg::row(head), hb);
    for (const auto &[pos, line] : kit.windowLines()) {
        QList<pg::RowChild> cells;
        int g = 0;
        if (t.numbered)
            cells.append({cell(QString::number(pos + 1), Qt::AlignLeft, false, t.ink), t.flex[g++]});
        cells.append({kit.descWithImage(line), t.flex[g++]});
        // Quantity, price and amount are added in this fixed order whatever the headings say, so
        // numberHeads must name them in the same order.
        cells.append({cell(QString::number(line.qty), Qt::AlignRight, false, t.ink), t.flex[g++]});
        cells.append({cell(core::groupThousands(line.price), Qt::AlignRight, false, t.ink), t.flex[g++]});
        cells.append({cell(core::groupThousands(line.amount()), Qt::AlignRight, true, t.ink), t.flex[g++]});
        pg::BoxStyle rb;
        // pos counts from 0 in the document, so the second, fourth and sixth lines are shaded,
        // wherever the window starts.
        if (t.oddShade && pos % 2 == 1)
            rb.fill = *t.oddShade;
        rb.bottom = t.rowBottom;
        rows << pg::box(pg::row(cells), rb);
    }
    return pg::column(rows);
}

// Subtotal and (when there is one) discount lines.
QList<pg::BlockP> looksSubtotals(const PageKit &kit, const QString &subLabel, const QString &discLabel)
{
    const core::InvoiceDoc &d = kit.doc();
    QList<pg::BlockP> out{kit.labelValue(subLabel, kit.money(d.subtotal()))};
    // The minus sign is added as text, so the discount is expected as a positive amount.
    if (d.discount != 0)
        out << kit.labelValue(discLabel, QStringLiteral("- ") + kit.money(d.discount));
    return out;
}

pg::BlockP looksWords(const PageKit &kit, double size)
{
    return kit.text(kit.amountInWords(), size, false, kMuted, Qt::AlignRight);
}

// An inset of 0 lets coloured bands run to the edges of the sheet; such a design then has to inset
// its body itself, as business and corporate do.
pg::BlockP looksSheet(QList<pg::BlockP> page, double inset)
{
    pg::BoxStyle sheet = pg::insetAll(inset);
    sheet.fill = kWhite;
    return pg::box(pg::column(std::move(page)), sheet);
}

// Below the code the caption follows without a gap; above it, 4 units part them. Callers test
// looksShowsQr() first, as this function does not check whether there is a QR to draw.
pg::BlockP looksQrColumn(const PageKit &kit, const QString &caption, double captionSize, bool captionBold,
        QRgb captionColor, double side, bool captionBelow)
{
    pg::BlockP cap = kit.text(caption, captionSize, captionBold, captionColor, Qt::AlignHCenter);
    if (captionBelow)
        return pg::column({kit.qrBlock(side), cap});
    return pg::column({cap, pg::gap(4), kit.qrBlock(side)});
}

bool looksShowsQr(const PageKit &kit)
{
    return kit.doc().showBankQr && kit.hasQr();
}

// Hangs on the same flag as the QR, so switching that off hides the account text as well. Text of
// blanks counts as none.
bool looksShowsBank(const PageKit &kit)
{
    return kit.doc().showBankQr && !kit.company().bankText.trimmed().isEmpty();
}

} // namespace

// Seller left, title and references right, then buyer, table, totals, a framed comments box and a
// closing line. showBankQr governs the bank text in that box; this design draws no QR picture and
// no signature line.
pg::BlockP minimalLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    // The colour is looked up by a fixed key and dereferenced straight away, so templateColor()
    // must keep knowing "minimal". The other four designs depend on their own keys in the same
    // way.
    const QRgb m = *templateColor(QStringLiteral("minimal"));
    // A coloured label slot 96 wide followed by its value, the pair pushed to the right edge under
    // the title.
    auto labelBox = [&](const QString &label, const QString &value) {
        pg::BoxStyle slot;
        slot.inset = QMarginsF(6, 3, 6, 3);
        slot.fill = m;
        slot.width = 96;
        pg::RowStyle end;
        end.toEnd = true;
        return pg::row({{pg::box(kit.text(label, 10, true, kWhite), slot)}, {pg::hgap(6)}, {kit.text(value, 11)}}, end);
    };
    QList<pg::BlockP> left;
    if (kit.logo())
        left << looksLogo(*kit.logo(), 40) << pg::gap(6);
    left << kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, 22, true, m);
    for (const QString *l : {&c.shopAddress, &c.shopPhone})
        if (!l->isEmpty())
            left << kit.text(*l, 10, false, kMuted);
    QList<pg::BlockP> right{kit.text(core::docTypeTitle(d.type), 26, true, m, Qt::AlignRight), pg::gap(8),
            labelBox(QStringLiteral("ວັນທີ / DATE"), core::shortDateMs(d.dateMs)), pg::gap(3),
            labelBox(QStringLiteral("ເລກທີ / NO"), looksOrDash(d.number))};
    if (d.dueDateMs)
        right << pg::gap(3) << labelBox(QStringLiteral("ກຳນົດ / DUE"), core::shortDateMs(*d.dueDateMs));
    QList<pg::BlockP> page{pg::row({{pg::column(left), 1}, {pg::column(right)}}), pg::gap(20),
            looksFilled(kit.text(QStringLiteral("ລູກຄ້າ / BILL TO"), 11, true, kWhite), m, QMarginsF(8, 4, 8, 4), false),
            pg::gap(4), kit.text(looksOrDash(d.customerName), 12, true)};
    for (const QString *l : {&d.customerAddress, &d.customerPhone})
        if (!l->isEmpty())
            page << kit.text(*l, 11, false, kMuted);
    page << pg::gap(18);

    LooksTable t;
    t.flex = {5, 1.2, 2, 2};
    t.descHead = QStringLiteral("ລາຍການ / DESCRIPTION");
    t.numberHeads = {QStringLiteral("ຈຳນວນ"), QStringLiteral("ລາຄາ"), QStringLiteral("ລວມ")};
    t.headFill = m;
    t.oddShade = 0xFFF2F3F6;
    page << looksTable(kit, t) << pg::gap(14);

    if (d.showTotals) {
        QList<pg::BlockP> totals = looksSubtotals(kit, QStringLiteral("ມູນຄ່າລວມ / Subtotal"), QStringLiteral("ສ່ວນຫຼຸດ"));
        // The total bar sits in the same 250-wide box as the subtotal lines, so label and amount
        // keep to the same column.
        totals << looksFilled(looksApartRow(kit, QStringLiteral("ລວມ / TOTAL"), kit.money(d.total()), 13, true, kWhite), m,
                QMarginsF(8, 8, 8, 8));
        page << looksAtRight(looksFixedWidth(pg::column(totals), 250)) << pg::gap(6) << looksWords(kit, 10);
    }
    page << pg::gap(20);
    const bool bank = !c.bankText.trimmed().isEmpty();
    const bool terms = !c.termsText.trimmed().isEmpty();
    if (bank || terms) {
        QList<pg::BlockP> comments{kit.text(QStringLiteral("ໝາຍເຫດ / COMMENTS"), 11, true, m), pg::gap(4)};
        if (bank && d.showBankQr)
            comments << kit.text(c.bankText, 11, false, kMuted);
        for (const QString &l : PageKit::filledLines(c.termsText))
            comments << kit.text(QStringLiteral("•  ") + l, 11, false, kMuted);
        pg::BoxStyle frame = pg::insetAll(12);
        frame.top = frame.bottom = frame.left = frame.right = pg::Side{1.0, 0xFFD9DEE8};
        page << pg::box(pg::column(comments), frame);
    }
    page << pg::gap(24)
         << kit.text(QStringLiteral("ຂອບໃຈທີ່ໃຊ້ບໍລິການ · Thank You For Your Business!"), 12, true, m, Qt::AlignHCenter);
    return looksSheet(page, 36);
}

// A band in the template colour on top, a white body, and a strip at the foot. The body holds
// three columns of details, the table, payment beside totals, and the signature. The shop's terms
// go into the third column of details, where the other designs print them below the table.
pg::BlockP businessLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb b = *templateColor(QStringLiteral("business"));
    QList<pg::RowChild> top;
    if (kit.logo())
        top << pg::RowChild{looksFramedLogo(*kit.logo(), 48)} << pg::RowChild{pg::hgap(12)};
    top << pg::RowChild{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, 19, true, kWhite), 1}
        << pg::RowChild{pg::column({kit.text(core::docTypeTitle(d.type), 24, true, kWhite, Qt::AlignRight),
                   kit.text(core::shortDateMs(d.dateMs), 11, false, 0xFFDDF0F0, Qt::AlignRight)})};
    pg::RowStyle centred;
    centred.align = pg::RowAlign::Center;

    QStringList refs{looksOrDash(d.number), QStringLiteral("ວັນທີ: ") + core::shortDateMs(d.dateMs)};
    if (d.dueDateMs)
        refs << QStringLiteral("ກຳນົດ: ") + core::shortDateMs(*d.dueDateMs);
    // The terms are split at line breaks and shown without bullets; looksColumn() drops the empty
    // lines among them. A due date adds a third line to the middle column.
    QList<pg::BlockP> body{pg::row(looksThirds({
            looksColumn(kit, QStringLiteral("ລູກຄ້າ / Bill to"), b, 12,
                    {looksOrDash(d.customerName), d.customerAddress, d.customerPhone}, 11),
            looksColumn(kit, QStringLiteral("ເລກທີ / Invoice"), b, 12, refs, 11),
            looksColumn(kit, QStringLiteral("ຂໍ້ມູນເພີ່ມ"), b, 12, c.termsText.split(QLatin1Char('\n')), 11)})),
            pg::gap(22)};
    LooksTable t;
    t.flex = {4, 1.2, 2, 2};
    t.descHead = QStringLiteral("ລາຍການ / Item");
    t.numberHeads = {QStringLiteral("ຈຳນວນ"), QStringLiteral("ລາຄາ"), QStringLiteral("ລວມ")};
    t.headFill = b;
    t.rowBottom = pg::Side{1.0, kHairline};
    body << looksTable(kit, t) << pg::gap(18);

    QList<pg::RowChild> pay;
    if (looksShowsQr(kit))
        pay << pg::RowChild{looksQrColumn(kit, QStringLiteral("ສະແກນຈ່າຍ"), 10, false, kMuted, 84, true)}
            << pg::RowChild{pg::hgap(12)};
    if (looksShowsBank(kit))
        pay << pg::RowChild{pg::column({kit.text(QStringLiteral("ຂໍ້ມູນບັນຊີ"), 12, true, b), pg::gap(4),
                kit.text(c.bankText, 11, false, kMuted)}), 1};
    // The payment cell keeps weight 1 even with nothing in it, which holds the totals at the
    // right. With showTotals off the row ends after the gap.
    QList<pg::RowChild> foot{{pg::row(pay), 1}, {pg::hgap(16)}};
    if (d.showTotals) {
        QList<pg::BlockP> totals = looksSubtotals(kit, QStringLiteral("ມູນຄ່າລວມ"), QStringLiteral("ສ່ວນຫຼຸດ"));
        pg::BoxStyle divider;
        // 7.5 above and below a rule of 1 makes a divider 16 high.
        divider.inset = QMarginsF(0, 7.5, 0, 7.5);
        totals << pg::box(pg::rule(1, kHairline), divider)
               << kit.labelValue(QStringLiteral("ລວມທັງໝົດ"), kit.money(d.total()), true) << pg::gap(4)
               << looksWords(kit, 10);
        foot << pg::RowChild{looksFixedWidth(pg::column(totals), 230)};
    }
    body << pg::row(foot) << pg::gap(26) << looksAtRight(kit.sigLine(QStringLiteral("ຜູ້ມີສິດເຊັນ / Authorized")))
         << pg::gap(16) << kit.text(QStringLiteral("Powered by Drelk"), 10, false, kMuted, Qt::AlignHCenter);

    pg::BoxStyle bottom;
    bottom.fill = b;
    bottom.height = 12;
    pg::BoxStyle inset26 = pg::insetAll(26);
    // Band and body share the inset of 26, which starts their contents on one left edge. The sheet
    // itself gets 0, else band and strip would stop short of its edges.
    QList<pg::BlockP> page{looksFilled(pg::row(top, centred), b, QMarginsF(26, 26, 26, 26)),
            pg::box(pg::column(body), inset26), pg::box(nullptr, bottom)};
    return looksSheet(page, 0);
}

// Built like business, with band, inset body and bottom strip, but with numbered lines and a pale
// header row. Bank text and QR are stacked in one column beside the totals, and the terms follow
// below that row.
pg::BlockP corporateLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb cc = *templateColor(QStringLiteral("corporate"));
    QList<pg::RowChild> top;
    if (kit.logo())
        top << pg::RowChild{looksFramedLogo(*kit.logo(), 54)} << pg::RowChild{pg::hgap(14)};
    QList<pg::BlockP> seller{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, 20, true, kWhite)};
    for (const QString *l : {&c.shopAddress, &c.shopPhone})
        if (!l->isEmpty())
            seller << kit.text(*l, 11, false, 0xFFEDE7F7);
    top << pg::RowChild{pg::column(seller), 1} << pg::RowChild{kit.text(core::docTypeTitle(d.type), 26, true, kWhite)};

    QList<pg::BlockP> buyer{kit.text(QStringLiteral("ລູກຄ້າ / Bill To"), 13, true), kit.text(looksOrDash(d.customerName), 13, true)};
    for (const QString *l : {&d.customerAddress, &d.customerPhone})
        if (!l->isEmpty())
            buyer << kit.text(*l, 11, false, kMuted);
    QList<pg::BlockP> refs{kit.text(QStringLiteral("Invoice No : ") + looksOrDash(d.number), 13, true, kInk, Qt::AlignRight),
            kit.text(QStringLiteral("Date : ") + core::shortDateMs(d.dateMs), 11, false, kMuted, Qt::AlignRight)};
    if (d.dueDateMs)
        refs << kit.text(QStringLiteral("Due : ") + core::shortDateMs(*d.dueDateMs), 11, false, kMuted, Qt::AlignRight);
    QList<pg::BlockP> body{pg::row({{pg::column(buyer), 1}, {pg::column(refs)}}), pg::gap(22)};

    LooksTable t;
    t.numbered = true;
    t.flex = {0.7, 4, 1, 2, 2};
    t.descHead = QStringLiteral("ລາຍການ / Description");
    t.numberHeads = {QStringLiteral("ຈຳນວນ"), QStringLiteral("ລາຄາ"), QStringLiteral("ລວມ")};
    // The header fill is the template colour at 12 % opacity, so the header text is set to the
    // full colour; the default white would hardly show on it.
    t.headFill = looksTint(cc, 0.12);
    t.headText = cc;
    t.headBottom = pg::Side{1.0, cc};
    t.rowBottom = pg::Side{1.0, kHairline};
    body << looksTable(kit, t) << pg::gap(18);

    QList<pg::BlockP> pay;
    if (looksShowsBank(kit))
        pay << kit.text(QStringLiteral("ຊຳລະຜ່ານ / Payment"), 12, true) << pg::gap(4) << kit.text(c.bankText, 12, false, kMuted);
    if (looksShowsQr(kit))
        pay << pg::gap(12) << kit.qrBlock(90);
    QList<pg::RowChild> foot{{pg::column(pay), 1}, {pg::hgap(20)}};
    if (d.showTotals) {
        QList<pg::BlockP> totals = looksSubtotals(kit, QStringLiteral("ມູນຄ່າລວມ / Subtotal"), QStringLiteral("ສ່ວນຫຼຸດ"));
        totals << pg::gap(8)
               << looksFilled(looksApartRow(kit, QStringLiteral("ລວມທັງໝົດ"), kit.money(d.total()), 14, true, kWhite), cc,
                          QMarginsF(16, 10, 16, 10), true, 24)
               << pg::gap(6) << looksWords(kit, 10);
        foot << pg::RowChild{looksFixedWidth(pg::column(totals), 250)};
    }
    body << pg::row(foot) << pg::gap(28);
    // termsLines() can hand back a null block, and this test keeps it out of the list.
    if (pg::BlockP terms = kit.termsLines())
        body << terms;
    body << pg::gap(16) << looksAtRight(kit.sigLine(QStringLiteral("ຜູ້ມີສິດເຊັນ / Authorized")));

    pg::BoxStyle bottom;
    bottom.fill = cc;
    bottom.height = 14;
    QList<pg::BlockP> page{looksFilled(pg::row(top), cc, QMarginsF(28, 28, 28, 28)),
            pg::box(pg::column(body), pg::insetAll(28)), pg::box(nullptr, bottom)};
    return looksSheet(page, 0);
}

// A thick rule, not a band, parts the title row from the rest. Payment, thanks and terms share the
// left of the foot, the QR stands at the right, and the signature closes the page. The thanks line
// does not depend on what the shop has filled in, so the left column has content even without bank
// text or terms.
pg::BlockP modernLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb m = *templateColor(QStringLiteral("modern"));
    QList<pg::RowChild> title;
    if (kit.logo())
        title << pg::RowChild{looksLogo(*kit.logo(), 46)} << pg::RowChild{pg::hgap(12)};
    title << pg::RowChild{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, 20, true), 1}
          << pg::RowChild{kit.text(core::docTypeTitle(d.type), 32, true, m)};
    pg::RowStyle centred;
    centred.align = pg::RowAlign::Center;
    QList<pg::BlockP> buyer{kit.text(QStringLiteral("ລູກຄ້າ / Invoice to :"), 12, false, kMuted),
            kit.text(looksOrDash(d.customerName), 15, true)};
    for (const QString *l : {&d.customerPhone, &d.customerAddress})
        if (!l->isEmpty())
            buyer << kit.text(*l, 11, false, kMuted);
    const QList<pg::BlockP> refs{kit.text(QStringLiteral("ເລກທີ / No : ") + looksOrDash(d.number), 13, true, kInk, Qt::AlignRight),
            kit.text(core::shortDateMs(d.dateMs), 11, false, kMuted, Qt::AlignRight)};
    QList<pg::BlockP> page{pg::row(title, centred), pg::gap(10), pg::rule(3, m), pg::gap(22),
            pg::row({{pg::column(buyer), 1}, {pg::column(refs)}}), pg::gap(20)};

    LooksTable t;
    t.numbered = true;
    t.flex = {0.8, 4, 1.2, 2, 2};
    t.descHead = QStringLiteral("ລາຍການ / DESCRIPTION");
    t.numberHeads = {QStringLiteral("ຈຳນວນ"), QStringLiteral("ລາຄາ"), QStringLiteral("ລວມ")};
    t.headFill = m;
    // The header's own colour at 8 % opacity, so the shading follows the template colour if that
    // changes.
    t.oddShade = looksTint(m, 0.08);
    page << looksTable(kit, t) << pg::gap(14);
    if (d.showTotals) {
        QList<pg::BlockP> totals = looksSubtotals(kit, QStringLiteral("ມູນຄ່າລວມ / Subtotal"), QStringLiteral("ສ່ວນຫຼຸດ"));
        totals << pg::gap(8)
               << looksFilled(looksApartRow(kit, QStringLiteral("ລວມທັງໝົດ / TOTAL"), kit.money(d.total()), 14, true, kWhite), m,
                          QMarginsF(12, 10, 12, 10));
        page << looksAtRight(looksFixedWidth(pg::column(totals), 280)) << pg::gap(6) << looksWords(kit, 10.5);
    }
    page << pg::gap(24);
    QList<pg::BlockP> left;
    if (looksShowsBank(kit))
        left << looksFilled(kit.text(QStringLiteral("ຊຳລະຜ່ານ / PAYMENT"), 11, true, kWhite), m, QMarginsF(10, 4, 10, 4), false)
             << pg::gap(6) << kit.text(c.bankText, 12);
    left << pg::gap(14) << kit.text(QStringLiteral("ຂອບໃຈທີ່ໃຊ້ບໍລິການ!"), 13, true) << pg::gap(6);
    if (pg::BlockP terms = kit.termsLines())
        left << terms;
    QList<pg::RowChild> foot{{pg::column(left), 1}};
    if (looksShowsQr(kit))
        foot << pg::RowChild{looksQrColumn(kit, QStringLiteral("ສະແກນຈ່າຍ"), 11, true, kInk, 90, false)};
    page << pg::row(foot) << pg::gap(20) << looksAtRight(kit.sigLine(QStringLiteral("ຜູ້ມີສິດ / Authorized")));
    return looksSheet(page, 40);
}

// References at the left and a large title at the right open the page; seller, buyer and payment
// then stand side by side. The template colour also serves the table text and the totals. A thanks
// bar closes the page, and there is no signature line.
pg::BlockP boldLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb k = *templateColor(QStringLiteral("bold"));
    // The label slot is 120 wide, so the values of number, date and due date start on one left
    // edge.
    auto metaRow = [&](const QString &label, const QString &value) {
        pg::BoxStyle slot;
        slot.width = 120;
        pg::BoxStyle below;
        below.inset = QMarginsF(0, 0, 0, 4);
        return pg::box(pg::row({{pg::box(kit.text(label, 12, false, kMuted), slot)}, {kit.text(value, 12, true, k), 1}}), below);
    };
    QList<pg::BlockP> refs{metaRow(QStringLiteral("ເລກທີ / Number"), looksOrDash(d.number)),
            metaRow(QStringLiteral("ວັນທີ / Date"), core::shortDateMs(d.dateMs))};
    if (d.dueDateMs)
        refs << metaRow(QStringLiteral("ກຳນົດຊຳລະ / Due"), core::shortDateMs(*d.dueDateMs));
    QList<pg::BlockP> right;
    if (kit.logo())
    {
        pg::RowStyle end;
        end.toEnd = true;
        // The row pushes the logo to the end, to meet the right edge of the title below it.
        right << pg::row({{looksLogo(*kit.logo(), 42)}}, end) << pg::gap(8);
    }
    right << kit.text(core::docTypeTitle(d.type), 40, true, k, Qt::AlignRight);
    QList<pg::BlockP> page{pg::row({{pg::column(refs), 1}, {pg::column(right)}}), pg::gap(20), pg::rule(1, k), pg::gap(16)};

    // Without showBankQr an empty block holds the third place; looksThirds() would otherwise split
    // the width in two and shift the buyer column.
    QList<pg::BlockP> parties{
        looksColumn(kit, QStringLiteral("ຜູ້ຂາຍ / SELLER"), k, 13,
                {c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, c.shopAddress, c.shopPhone}, 11.5),
        looksColumn(kit, QStringLiteral("ລູກຄ້າ / BILL TO"), k, 13, {looksOrDash(d.customerName), d.customerAddress, d.customerPhone}, 11.5),
        d.showBankQr ? looksColumn(kit, QStringLiteral("ຊຳລະ / PAYMENT"), k, 13, c.bankText.split(QLatin1Char('\n')), 11.5)
                     : pg::space(0, 0)};
    page << pg::row(looksThirds(parties)) << pg::gap(26);

    LooksTable t;
    t.flex = {5, 1.4, 2, 2};
    t.descHead = QStringLiteral("ລາຍການ / DESCRIPTION");
    t.numberHeads = {QStringLiteral("ຈຳນວນ"), QStringLiteral("ລາຄາ"), QStringLiteral("ລວມ")};
    t.headFill = k;
    t.inset = QMarginsF(8, 9, 8, 9);
    t.rowBottom = pg::Side{1.0, kHairline};
    t.ink = k;
    page << looksTable(kit, t) << pg::gap(14);

    QList<pg::RowChild> foot;
    if (looksShowsQr(kit))
        foot << pg::RowChild{looksQrColumn(kit, QStringLiteral("ສະແກນຈ່າຍ"), 11, true, k, 90, false)};
    // The spring follows the QR, or leads the row when there is none, so the totals stay at the
    // right in both cases.
    foot << pg::spring();
    if (d.showTotals) {
        pg::BoxStyle v4;
        v4.inset = QMarginsF(0, 4, 0, 4);
        // Written with looksApartRow() because looksSubtotals() takes neither a colour nor a size.
        // The same rule holds: no line for a discount of 0.
        QList<pg::BlockP> totals{pg::box(looksApartRow(kit, QStringLiteral("ມູນຄ່າລວມ / Subtotal"), kit.money(d.subtotal()), 13, false, k), v4)};
        if (d.discount != 0)
            totals << pg::box(looksApartRow(kit, QStringLiteral("ສ່ວນຫຼຸດ / Discount"), QStringLiteral("- ") + kit.money(d.discount), 13, false, k), v4);
        totals << pg::gap(6)
               << looksFilled(looksApartRow(kit, QStringLiteral("ລວມທັງໝົດ / Total"), kit.money(d.total()), 15, true, kWhite), k,
                          QMarginsF(10, 8, 10, 8))
               << pg::gap(6) << looksWords(kit, 10.5);
        foot << pg::RowChild{looksFixedWidth(pg::column(totals), 280)};
    }
    pg::RowStyle bottoms;
    // Sets the foot of the QR level with the foot of the totals, though the two columns differ in
    // height.
    bottoms.align = pg::RowAlign::Bottom;
    page << pg::row(foot, bottoms) << pg::gap(40);
    // Heading, lines and the gap after them go together, so a shop without terms leaves no empty
    // section.
    if (!c.termsText.trimmed().isEmpty()) {
        page << kit.text(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ"), 12, true, k) << pg::gap(4);
        for (const QString &l : PageKit::filledLines(c.termsText))
            page << kit.text(QStringLiteral("•  ") + l, 11, false, kMuted);
        page << pg::gap(26);
    }
    page << looksFilled(kit.text(QStringLiteral("ຂອບໃຈທີ່ໃຊ້ບໍລິການ · THANK YOU"), 13, true, kWhite, Qt::AlignHCenter), k,
            QMarginsF(0, 12, 0, 12));
    return looksSheet(page, 40);
}

} // namespace docs
