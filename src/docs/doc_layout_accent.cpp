/*
 * Builds a priced page tinted with one accent colour, as a tree of pg blocks filled from a
 * PageKit. accentLayout() stacks the sheet from top to bottom: seller and title, buyer and
 * references, the line table, totals, terms with payment details, and two signature places. The
 * helpers above it each return one piece and keep no state, so the order of the page is decided in
 * accentLayout(). Two document fields steer the look: templateKey picks the colour and the kind of
 * header, tableStyle the rules and fills of the table.
 */
#include "core/documents/doc_format.h"
#include "docs/doc_layouts.h"

namespace docs {

namespace {

// Name and contact lines take separate colours because the same block stands on white paper or on
// a coloured band. An empty shop name prints a placeholder, while an empty tagline, phone or
// address takes no line.
pg::BlockP accentCompany(const PageKit &kit, QRgb nameColor, QRgb lineColor)
{
    const core::CompanySettings &c = kit.company();
    QList<pg::BlockP> col{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ / ບໍລິສັດ") : c.shopName,
            24, true, nameColor)};
    for (const QString *l : {&c.tagline, &c.shopPhone, &c.shopAddress})
        if (!l->isEmpty())
            col << kit.text(*l, 12, false, lineColor);
    if (!kit.logo())
        return pg::column(col);
    // The frame's 58 units are the 52 of the picture plus an inset of 3 on either side; change
    // them together.
    pg::BoxStyle frame = pg::insetAll(3);
    frame.fill = kWhite;
    frame.radius = 8;
    frame.width = 58;
    frame.height = 58;
    return pg::row({{pg::box(pg::image(*kit.logo(), QSizeF(52, 52), core::ImageFit::Contain), frame)},
            {pg::hgap(12)}, {pg::column(col), 1}});
}

pg::BlockP accentMetaLine(const PageKit &kit, const QString &label, const QString &value)
{
    pg::BoxStyle below;
    below.inset = QMarginsF(0, 0, 0, 3);
    below.stretch = false;
    pg::RowStyle end;
    end.toEnd = true;
    return pg::box(pg::row({{kit.text(label, 12, false, kMuted)}, {pg::hgap(10)}, {kit.text(value, 12, true)}}, end),
            below);
}

pg::BlockP accentTotalLine(const PageKit &kit, QRgb accent, const QString &label, const QString &value, bool big)
{
    pg::BoxStyle b;
    b.inset = QMarginsF(0, 4, 0, 4);
    return pg::box(pg::row({{kit.text(label, big ? 15 : 13, big)}, pg::spring(),
                                   {kit.text(value, big ? 18 : 13, big, big ? accent : kInk)}}),
            b);
}

struct AccentTableLook
{
    // Unset means no header fill, as the striped, minimal and fallback looks leave it.
    std::optional<QRgb> headFill;
    QRgb headText = kMuted;
    pg::Side headTop, headBottom, headLeft, headRight;
    pg::Side rowTop, rowBottom, rowLeft, rowRight;
    bool stripes = false;
};

// Starts from the defaults of AccentTableLook and sets what the style changes, so minimal needs no
// assignment. A name that matches none of the branches gets the last one, strong rules above and
// below the header and a hairline under each line, so an unknown tableStyle still prints a ruled
// table.
AccentTableLook accentTableLook(const QString &style, QRgb accent)
{
    AccentTableLook t;
    const pg::Side strong{1.6, kStrongRule};
    const pg::Side hair{1.0, kHairline};
    if (style == u"filled") {
        t.headFill = accent;
        t.headText = kWhite;
        t.headTop = t.headBottom = strong;
        t.rowBottom = hair;
    } else if (style == u"grid") {
        t.headFill = 0xFFF1F3F8;
        t.headTop = t.headBottom = t.headLeft = t.headRight = pg::Side{0.7, accent};
        t.rowTop = t.rowBottom = t.rowLeft = t.rowRight = pg::Side{0.6, 0xFFCBD2DE};
    } else if (style == u"striped") {
        t.headTop = t.headBottom = strong;
        t.stripes = true;
    } else if (style == u"minimal") {
    } else {
        t.headTop = t.headBottom = strong;
        t.rowBottom = hair;
    }
    return t;
}

pg::BlockP accentTable(const PageKit &kit, QRgb accent)
{
    const AccentTableLook look = accentTableLook(kit.doc().tableStyle, accent);
    // One set of weights serves the header and the lines, which keeps the columns aligned. They
    // add up to 10.2, so the description gets 5 / 10.2, about 49 % of the width.
    const double flex[] = {5, 2, 1.2, 2};
    QList<pg::BlockP> rows;
    {
        const QString heads[] = {QStringLiteral("ລາຍການ / DESCRIPTION"), QStringLiteral("ລາຄາ / PRICE"),
                QStringLiteral("ຈຳນວນ"), QStringLiteral("ລວມ / AMOUNT")};
        QList<pg::RowChild> cells;
        for (int i = 0; i < 4; ++i)
            cells.append({kit.tableCell(heads[i], i == 0 ? Qt::AlignLeft : Qt::AlignRight, true, look.headText), flex[i]});
        pg::BoxStyle b;
        b.fill = look.headFill;
        b.top = look.headTop;
        b.bottom = look.headBottom;
        b.left = look.headLeft;
        b.right = look.headRight;
        rows << pg::box(pg::row(cells), b);
    }
    for (const auto &[pos, line] : kit.windowLines()) {
        QList<pg::RowChild> cells{{kit.descWithImage(line), flex[0]},
                {kit.tableCell(core::groupThousands(line.price), Qt::AlignRight), flex[1]},
                {kit.tableCell(QString::number(line.qty), Qt::AlignRight), flex[2]},
                {kit.tableCell(core::groupThousands(line.amount()), Qt::AlignRight, true), flex[3]}};
        pg::BoxStyle b;
        // pos is the line's zero-based place in the document, so the first, third and fifth lines
        // are shaded, wherever the window begins.
        if (look.stripes && pos % 2 == 0)
            b.fill = 0xFFF3F5F9;
        b.top = look.rowTop;
        b.bottom = look.rowBottom;
        b.left = look.rowLeft;
        b.right = look.rowRight;
        rows << pg::box(pg::row(cells), b);
    }
    return pg::column(rows);
}

// Printed when the shop has written no terms of its own. The 15 days of the quotation are plain
// text, not worked out from dueDateMs; types without a case get an empty list.
QStringList accentDefaultTerms(core::DocType type)
{
    switch (type) {
    case core::DocType::quotation:
        return {QStringLiteral("ໃບນີ້ມີອາຍຸ 15 ວັນ ນັບແຕ່ວັນທີອອກ."), QStringLiteral("ລາຄາລວມພາສີແລ້ວ (ຖ້າມີ).")};
    case core::DocType::invoice:
        return {QStringLiteral("ກະລຸນາຊຳລະພາຍໃນວັນທີກຳນົດ.")};
    case core::DocType::receipt:
        return {QStringLiteral("ໄດ້ຮັບເງິນຕາມຈຳນວນຂ້າງເທິງຄົບຖ້ວນແລ້ວ. ຂອບໃຈທີ່ໃຊ້ບໍລິການ.")};
    default:
        return {};
    }
}

// The gap of 44 is the room to sign in; the line itself is a childless box, 190 wide and 1 high,
// filled with the rule colour.
pg::BlockP accentSignature(const PageKit &kit, const QString &caption)
{
    pg::BoxStyle line;
    line.fill = kStrongRule;
    line.width = 190;
    line.height = 1;
    return pg::column({pg::gap(44), pg::box(nullptr, line), pg::gap(5), kit.text(caption, 12, false, kMuted)});
}

} // namespace

pg::BlockP accentLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb a = lookColor(d.templateKey);
    // These two keys put seller and title in light text on a filled band; any other key colours
    // the text itself and closes the header with a rule.
    const bool banded = d.templateKey == u"ocean" || d.templateKey == u"slate";
    const QString title = core::docTypeTitle(d.type);
    QList<pg::BlockP> page;

    if (banded) {
        pg::BoxStyle band = pg::insetAll(24);
        band.fill = a;
        band.radius = 12;
        pg::RowStyle centred;
        centred.align = pg::RowAlign::Center;
        page << pg::box(pg::row({{accentCompany(kit, kWhite, 0xFFE5EAF5), 1}, {kit.text(title, 22, true, kWhite)}}, centred),
                band);
    } else {
        page << pg::row({{accentCompany(kit, a, kMuted), 1}, {kit.text(title, 22, true, a)}}) << pg::gap(10)
             << pg::rule(2.5, a);
    }
    page << pg::gap(22);

    QList<pg::BlockP> buyer{kit.text(QStringLiteral("ລູກຄ້າ / BILL TO"), 12, true, a), pg::gap(4),
            kit.text(d.customerName.isEmpty() ? QStringLiteral("—") : d.customerName, 15, true)};
    if (!d.customerAddress.isEmpty())
        buyer << kit.text(d.customerAddress, 12, false, kMuted);
    if (!d.customerPhone.isEmpty())
        buyer << kit.text(d.customerPhone, 12, false, kMuted);
    QList<pg::BlockP> refs{
        accentMetaLine(kit, QStringLiteral("ເລກທີ / No:"), d.number.isEmpty() ? QStringLiteral("—") : d.number),
        accentMetaLine(kit, QStringLiteral("ວັນທີ / Date:"), core::shortDateMs(d.dateMs))};
    if (d.dueDateMs)
        refs << accentMetaLine(kit, QStringLiteral("ກຳນົດຊຳລະ:"), core::shortDateMs(*d.dueDateMs));
    page << pg::row({{pg::column(buyer), 1}, {pg::column(refs)}}) << pg::gap(22);

    page << accentTable(kit, a) << pg::gap(16);

    // Switching showTotals off drops the amount in words along with the sums. A discount of 0 gets
    // no line.
    if (d.showTotals) {
        QList<pg::BlockP> totals{accentTotalLine(kit, a, QStringLiteral("ມູນຄ່າລວມ / Subtotal"), kit.money(d.subtotal()), false)};
        if (d.discount != 0)
            totals << accentTotalLine(kit, a, QStringLiteral("ສ່ວນຫຼຸດ / Discount"), QStringLiteral("- ") + kit.money(d.discount), false);
        pg::BoxStyle ruled;
        ruled.inset = QMarginsF(0, 10, 0, 10);
        ruled.top = ruled.bottom = pg::Side{1.6, kStrongRule};
        totals << pg::gap(6)
               << pg::box(accentTotalLine(kit, a, QStringLiteral("ລວມທັງໝົດ / Total"), kit.money(d.total()), true), ruled);
        pg::BoxStyle w300;
        w300.width = 300;
        page << pg::row({pg::spring(), {pg::box(pg::column(totals), w300)}}) << pg::gap(6)
             << kit.text(kit.amountInWords(), 11, false, kMuted, Qt::AlignRight);
    }
    page << pg::gap(40);

    QStringList terms = PageKit::filledLines(c.termsText);
    // The test is on the whole text, so a single written line is enough to keep the defaults out.
    // For a type without defaults the heading stands alone.
    if (c.termsText.trimmed().isEmpty())
        terms = accentDefaultTerms(d.type);
    QList<pg::BlockP> termsCol{kit.text(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ"), 12, true, a), pg::gap(4)};
    for (const QString &t : terms)
        termsCol << kit.text(QStringLiteral("•  ") + t, 11, false, kMuted);
    // Terms weigh 3 and the bank text 2. One flag, showBankQr, governs bank text and QR alike, but
    // each also needs its own content, so either may appear without the other.
    QList<pg::RowChild> footer{{pg::column(termsCol), 3}, {pg::hgap(30)}};
    if (d.showBankQr && !c.bankText.trimmed().isEmpty())
        footer.append({pg::column({kit.text(QStringLiteral("ຊຳລະຜ່ານ"), 12, true, a), pg::gap(4), kit.text(c.bankText, 12)}), 2});
    if (d.showBankQr && kit.hasQr())
        footer << pg::RowChild{pg::hgap(20)}
               << pg::RowChild{pg::column({kit.text(QStringLiteral("ສະແກນຈ່າຍ"), 11, true, a, Qt::AlignHCenter),
                       pg::gap(4), kit.qrBlock(96)})};
    page << pg::row(footer) << pg::gap(56);

    pg::RowStyle apart;
    apart.spaceBetween = true;
    page << pg::row({{accentSignature(kit, QStringLiteral("ຜູ້ສະເໜີ / ຜູ້ຂາຍ"))},
                            {accentSignature(kit, QStringLiteral("ລູກຄ້າ / ຜູ້ຮັບ"))}},
            apart);

    pg::BoxStyle sheet = pg::insetAll(36);
    sheet.fill = kWhite;
    return pg::box(pg::column(page), sheet);
}

} // namespace docs
