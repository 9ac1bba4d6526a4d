#include "core/documents/doc_format.h"
#include "docs/doc_layouts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The looks of official papers: the official layout and the letter with its five heads.

namespace docs {

namespace {

const QString kStateLine = QStringLiteral("ສາທາລະນະລັດ ປະຊາທິປະໄຕ ປະຊາຊົນລາວ");
const QString kMottoLine = QStringLiteral("ສັນຕິພາບ ເອກະລາດ ປະຊາທິປະໄຕ ເອກະພາບ ວັດທະນະຖາວອນ");

// Equal springs on both sides share the spare width, which keeps the child in the middle; the
// child is moved in, so the caller gives it up.
pg::BlockP officialCentred(pg::BlockP child)
{
    return pg::row({pg::spring(), {std::move(child)}, pg::spring()});
}

pg::BlockP officialEmblem(double height)
{
    const QImage &e = docEmblem();
    // A null image has height 0, so this test must come before the division below. The blank
    // square keeps the heading at the same height without an emblem.
    if (e.isNull())
        return pg::space(height, height);
    // The width follows from the image's own proportions: a 200 by 100 image at height 60 becomes
    // 120 wide.
    return officialCentred(pg::image(e, QSizeF(height * e.width() / e.height(), height), core::ImageFit::Contain));
}

// A box without a child has no content to size it, so both width and height are set here and the
// fill alone makes the line.
pg::BlockP officialRule(double width, double height, QRgb color)
{
    pg::BoxStyle b;
    b.fill = color;
    b.width = width;
    b.height = height;
    return pg::box(nullptr, b);
}

pg::BlockP officialOrnament(QRgb a)
{
    // The colour is captured by value, so the callback stays valid if it runs after this function
    // has returned. The angle is a quarter of pi, which in radians is 45 degrees and stands the
    // square on its corner.
    const pg::BlockP diamond = pg::drawing(QSizeF(7, 7), [a](core::Picture &pic, const QRectF &r) {
        pic.addTurnedRect(r, a, 0.785398);
    });
    // Without centring, the 1.2 high rules would not be tied to the middle of the 7 high diamond.
    pg::RowStyle centred;
    centred.align = pg::RowAlign::Center;
    return officialCentred(pg::row({{officialRule(70, 1.2, a)}, {pg::hgap(8)}, {diamond}, {pg::hgap(8)},
                                           {officialRule(70, 1.2, a)}},
            centred));
}

// A five-pointed star drawn once, at four times its size on the page.
const QImage &officialStar()
{
    // Built on the first call and then shared by reference, so callers must not paint on it.
    static const QImage star = [] {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        for (int i = 0; i < 10; ++i) {
            // Even steps lie on the outer radius 16 and odd ones on the inner 6.5, each 36 degrees
            // further round. Step 0 is at -90 degrees, giving the point (16, 0), the tip at the
            // top of the 32 pixel image.
            const double r = i % 2 ? 6.5 : 16, an = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(16 + r * std::cos(an), 16 + r * std::sin(an));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
        // The black is only a placeholder: tinting keeps the alpha of these pixels, soft edges
        // included, and replaces their colour.
        p.fillPath(path, Qt::black);
        return img;
    }();
    return star;
}

QImage officialTinted(const QImage &mask, QRgb color)
{
    // Painting on the copy detaches it from the shared mask, so the cached star stays black for
    // the next colour.
    QImage out = mask;
    QPainter p(&out);
    // SourceIn keeps the new colour only as far as the mask is opaque, so clear pixels stay clear
    // and half-covered edges stay half-covered. With the default mode the fill would cover the
    // whole square.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), QColor::fromRgba(color));
    return out;
}

// Stacks the emblem, state line and motto in one colour, with an optional star row and an optional
// short rule beneath. The letter's band head does not use it, since there the two lines are white
// on a coloured strip.
pg::BlockP officialMottoBlock(const PageKit &kit, QRgb c, bool stars, bool withRule)
{
    QList<pg::BlockP> col{officialEmblem(60), pg::gap(5), kit.text(kStateLine, 14, true, c, Qt::AlignHCenter),
            kit.text(kMottoLine, 11, false, c, Qt::AlignHCenter), pg::gap(6)};
    if (stars) {
        // Tinted once and reused for the nine places. Each star takes 8 plus 1.5 on either side,
        // so the row is 99 wide.
        const QImage star = officialTinted(officialStar(), c);
        QList<pg::RowChild> row;
        for (int i = 0; i < 9; ++i)
            row << pg::RowChild{pg::hgap(1.5)} << pg::RowChild{pg::image(star, QSizeF(8, 8), core::ImageFit::Contain)}
                << pg::RowChild{pg::hgap(1.5)};
        col << officialCentred(pg::row(row));
    }
    if (withRule)
        col << officialCentred(officialRule(150, 1, c));
    return pg::column(col);
}

// Puts the organisation on the left and the number, place and date on the right. The left part
// carries the flex value and takes the spare width, so a long name does not depend on a fixed
// column.
pg::BlockP officialOrgRow(const PageKit &kit, bool withLogo)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    QList<pg::BlockP> org{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ອົງກອນ / ບໍລິສັດ") : c.shopName, 12.5, true)};
    if (!c.tagline.isEmpty())
        org << kit.text(c.tagline, 11);
    QList<pg::RowChild> left;
    // The logo pointer can be null, so it is tested before it is dereferenced; its gap is added
    // with it, so the name starts at the edge when there is no logo.
    if (withLogo && kit.logo())
        left << pg::RowChild{pg::image(*kit.logo(), QSizeF(40, 40), core::ImageFit::Contain)} << pg::RowChild{pg::hgap(10)};
    left << pg::RowChild{pg::column(org), 1};
    const QString place = c.shopAddress.isEmpty() ? QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ") : c.shopAddress;
    const QList<pg::BlockP> right{
        kit.text(QStringLiteral("ເລກທີ: ") + (d.number.isEmpty() ? QStringLiteral("........./ບຫ") : d.number), 11.5, false, kInk, Qt::AlignRight),
        kit.text(place + QStringLiteral(", ວັນທີ ") + core::shortDateMs(d.dateMs), 11.5, false, kInk, Qt::AlignRight)};
    return pg::row({{pg::row(left), 1}, {pg::hgap(14)}, {pg::column(right)}});
}

// Sets a bold label beside its value. The value is a flexed cell of its own, so its further lines
// stay clear of the label.
pg::BlockP officialField(const PageKit &kit, const QString &label, const QString &value)
{
    pg::BoxStyle below;
    below.inset = QMarginsF(0, 0, 0, 5);
    return pg::box(pg::row({{kit.text(label + QLatin1Char(' '), 13, true)}, {kit.text(value, 13), 1}}), below);
}

// Wraps a table cell in a border of equal width on four sides. A width of 0 leaves the sides
// unset, which the minimal letter relies on, and an absent fill leaves the background alone.
pg::BlockP officialRuledCell(pg::BlockP cell, double width, QRgb color, std::optional<QRgb> fill = std::nullopt)
{
    pg::BoxStyle b;
    b.fill = fill;
    if (width > 0)
        b.top = b.bottom = b.left = b.right = pg::Side{width, color};
    return pg::box(std::move(cell), b);
}

} // namespace

// Builds the official page: state heading, seller and document details, customer, item table,
// totals, terms with payment details, then two signature lines. The accent colour comes from the
// document, not from its template key.
pg::BlockP officialLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb a = officialAccent(d.accent);
    QList<pg::BlockP> page{officialEmblem(66), pg::gap(6), kit.text(kStateLine, 14.5, false, kInk, Qt::AlignHCenter),
            kit.text(kMottoLine, 11.5, false, kInk, Qt::AlignHCenter), pg::gap(7), officialOrnament(a), pg::gap(18)};

    QList<pg::BlockP> seller{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ / ບໍລິສັດ") : c.shopName, 15, true)};
    // The list holds pointers, so the strings are not copied into it; an empty address or phone
    // adds no line at all.
    for (const QString *l : {&c.shopAddress, &c.shopPhone})
        if (!l->isEmpty())
            seller << kit.text(*l, 10.5, false, kMuted);
    QList<pg::RowChild> left;
    if (kit.logo())
        left << pg::RowChild{pg::image(*kit.logo(), QSizeF(46, 46), core::ImageFit::Contain)} << pg::RowChild{pg::hgap(10)};
    left << pg::RowChild{pg::column(seller), 1};
    const QList<pg::BlockP> right{kit.text(core::docTypeTitle(d.type), 20, true, a, Qt::AlignRight), pg::gap(4),
            kit.text(QStringLiteral("ເລກທີ / No: ") + (d.number.isEmpty() ? QStringLiteral("...........") : d.number), 11, true, kInk, Qt::AlignRight),
            kit.text(QStringLiteral("ວັນທີ / Date: ") + core::shortDateMs(d.dateMs), 11, false, kMuted, Qt::AlignRight)};
    page << pg::row({{pg::row(left), 1}, {pg::hgap(14)}, {pg::column(right)}}) << pg::gap(8) << pg::rule(1.4, a) << pg::gap(14);

    page << kit.text(QStringLiteral("ລູກຄ້າ / ຜູ້ຮັບບໍລິການ"), 11.5, true, a)
         << kit.text(d.customerName.isEmpty() ? QStringLiteral("—") : d.customerName, 13, true);
    for (const QString *l : {&d.customerAddress, &d.customerPhone})
        if (!l->isEmpty())
            page << kit.text(*l, 10.5, false, kMuted);
    page << pg::gap(14);

    // The heading and every item row use these same five values, which is what keeps the columns
    // in line. Change them here only, and keep one per heading.
    const double flex[] = {0.8, 4, 1.2, 1.9, 2};
    {
        const std::pair<const char *, Qt::Alignment> heads[] = {{"ລ/ດ", Qt::AlignHCenter}, {"ລາຍການ / Description", Qt::AlignLeft},
                {"ຈຳນວນ", Qt::AlignRight}, {"ລາຄາ", Qt::AlignRight}, {"ຈຳນວນເງິນ", Qt::AlignRight}};
        QList<pg::RowChild> cells;
        for (int i = 0; i < 5; ++i)
            cells.append({officialRuledCell(kit.tableCell(QString::fromUtf8(heads[i].first), heads[i].second, true, kWhite), 0.8,
                                  kStrongRule, a),
                    flex[i]});
        page << pg::row(cells);
    }
    // The number shown is the line's position from the kit plus one, so position 0 prints as 1; it
    // is not counted afresh in this loop.
    for (const auto &[pos, line] : kit.windowLines())
        page << pg::row({{officialRuledCell(kit.tableCell(QString::number(pos + 1), Qt::AlignHCenter), 0.8, kStrongRule), flex[0]},
                {officialRuledCell(kit.descWithImage(line), 0.8, kStrongRule), flex[1]},
                {officialRuledCell(kit.tableCell(QString::number(line.qty), Qt::AlignRight), 0.8, kStrongRule), flex[2]},
                {officialRuledCell(kit.tableCell(core::groupThousands(line.price), Qt::AlignRight), 0.8, kStrongRule), flex[3]},
                {officialRuledCell(kit.tableCell(core::groupThousands(line.amount()), Qt::AlignRight, true), 0.8, kStrongRule), flex[4]}});
    page << pg::gap(12);

    if (d.showTotals) {
        QList<pg::BlockP> totals{kit.labelValue(QStringLiteral("ລວມ / Subtotal"), kit.money(d.subtotal()))};
        // A zero discount gets no line; otherwise the minus sign is added as text before the
        // amount.
        if (d.discount != 0)
            totals << kit.labelValue(QStringLiteral("ສ່ວນຫຼຸດ / Discount"), QStringLiteral("- ") + kit.money(d.discount));
        pg::BoxStyle ruled;
        ruled.inset = QMarginsF(4, 8, 4, 8);
        ruled.top = ruled.bottom = pg::Side{1.4, kStrongRule};
        totals << pg::gap(6)
               << pg::box(pg::row({{kit.text(QStringLiteral("ລວມທັງໝົດ / Total"), 14, true)}, pg::spring(),
                                          {kit.text(kit.money(d.total()), 16, true, a)}}),
                          ruled);
        pg::BoxStyle w270;
        w270.width = 270;
        page << pg::row({pg::spring(), {pg::box(pg::column(totals), w270)}}) << pg::gap(5)
             << kit.text(kit.amountInWords(), 10.5, false, kMuted, Qt::AlignRight);
    }
    page << pg::gap(26);

    // Missing terms are replaced by an empty block that still has flex 3, so the payment and QR
    // columns stay at the right instead of sliding left.
    QList<pg::RowChild> footer{{kit.termsLines() ? kit.termsLines() : pg::space(0, 0), 3}};
    // Bank text and QR code share one switch but are tested apart, so either can appear without
    // the other. Text made of blanks counts as empty.
    if (d.showBankQr && !c.bankText.trimmed().isEmpty())
        footer << pg::RowChild{pg::hgap(20)}
               << pg::RowChild{pg::column({kit.text(QStringLiteral("ຊຳລະຜ່ານ / Payment"), 11.5, true, a), pg::gap(3), kit.text(c.bankText, 11)}), 2};
    if (d.showBankQr && kit.hasQr())
        footer << pg::RowChild{pg::hgap(16)}
               << pg::RowChild{pg::column({kit.text(QStringLiteral("ສະແກນຈ່າຍ"), 10, true, a, Qt::AlignHCenter), pg::gap(3), kit.qrBlock(88)})};
    pg::RowStyle apart;
    apart.spaceBetween = true;
    page << pg::row(footer) << pg::gap(40)
         << pg::row({{kit.sigLine(QStringLiteral("ຜູ້ອອກ / ຜູ້ຂາຍ"))}, {kit.sigLine(QStringLiteral("ຜູ້ຮັບ / ລູກຄ້າ"))}}, apart);

    pg::BoxStyle sheet;
    sheet.inset = QMarginsF(44, 34, 44, 40);
    sheet.fill = kWhite;
    return pg::box(pg::column(page), sheet);
}

// Builds the proposal letter. The style string picks the head, the table's look and the outer
// frame; the framed style, "classic" and any unknown value share the last head branch, and only
// the framed one differs from the others further down.
pg::BlockP letterLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const core::CompanySettings &c = kit.company();
    const QRgb a = officialAccent(d.accent);
    const QString s = d.letterStyle;
    const bool band = s == u"band", head = s == u"head", minimal = s == u"minimal", framed = s == u"framed";
    // Mixes 12 percent of the accent into white, channel by channel. For 0xFFB01E28, red is 255 -
    // round(79 * 0.12) = 246, green 228 and blue 229.
    const QRgb tint = qRgb(255 - int(std::lround((255 - qRed(a)) * 0.12)), 255 - int(std::lround((255 - qGreen(a)) * 0.12)),
            255 - int(std::lround((255 - qBlue(a)) * 0.12)));

    QList<pg::BlockP> page;
    if (band) {
        pg::BoxStyle strip;
        strip.inset = QMarginsF(12, 10, 12, 10);
        strip.fill = a;
        page << officialEmblem(54) << pg::gap(6)
             << pg::box(pg::column({kit.text(kStateLine, 14, true, kWhite, Qt::AlignHCenter),
                                kit.text(kMottoLine, 11, false, kWhite, Qt::AlignHCenter)}),
                        strip)
             << pg::gap(14) << officialOrgRow(kit, false);
    } else if (head) {
        page << officialMottoBlock(kit, a, true, false) << pg::gap(12) << officialOrgRow(kit, true) << pg::gap(8) << pg::rule(2, a);
    } else if (minimal) {
        page << officialMottoBlock(kit, a, false, true) << pg::gap(12) << officialOrgRow(kit, false);
    } else {
        page << officialMottoBlock(kit, a, true, false) << pg::gap(14) << officialOrgRow(kit, false);
    }
    page << pg::gap(16) << kit.text(d.letterTitle, 20, true, kInk, Qt::AlignHCenter);
    if (minimal)
        page << pg::gap(4) << officialCentred(officialRule(90, 1, a));
    page << pg::gap(12) << officialField(kit, QStringLiteral("ຮຽນ:"), d.customerName.isEmpty() ? QStringLiteral("................") : d.customerName);
    if (!d.subject.trimmed().isEmpty())
        page << officialField(kit, QStringLiteral("ເລື່ອງ:"), d.subject);
    page << pg::gap(4);
    // Trimming is only for the test; the body is drawn with its own spaces and line breaks.
    if (!d.body.trimmed().isEmpty()) {
        core::TextStyle body = kit.style(13);
        body.lineHeight = 1.6;
        body.align = Qt::AlignJustify;
        page << pg::text(d.body, body);
    }
    page << pg::gap(14);

    const double flex[] = {0.9, 4, 1.4, 1.3, 2.2};
    // The minimal style has no cell borders, so the heading box and the row boxes below draw a
    // bottom line instead.
    const double ruleWidth = minimal ? 0 : framed ? 1.1 : 0.8;
    {
        const std::pair<const char *, Qt::Alignment> heads[] = {{"ລຳດັບ", Qt::AlignHCenter}, {"ລາຍການ", Qt::AlignLeft},
                {"ຫົວໜ່ວຍ", Qt::AlignHCenter}, {"ຈຳນວນ", Qt::AlignHCenter}, {"ໝາຍເຫດ", Qt::AlignHCenter}};
        // The band style fills the heading with the full accent and therefore needs white text;
        // the others keep dark text on the tint or on no fill.
        const std::optional<QRgb> fill = band ? std::optional<QRgb>(a) : minimal ? std::nullopt : std::optional<QRgb>(tint);
        QList<pg::RowChild> cells;
        for (int i = 0; i < 5; ++i)
            cells.append({officialRuledCell(kit.tableCell(QString::fromUtf8(heads[i].first), heads[i].second, true, band ? kWhite : kInk),
                                  ruleWidth, kStrongRule, fill),
                    flex[i]});
        pg::BoxStyle hb;
        if (minimal)
            hb.bottom = pg::Side{1.4, kStrongRule};
        page << pg::box(pg::row(cells), hb);
    }
    for (const auto &[pos, line] : kit.windowLines()) {
        pg::BoxStyle rb;
        if (minimal)
            rb.bottom = pg::Side{1.0, 0xFFDDDDDD};
        // A quantity of 0 leaves its cell blank rather than printing 0, while the unit and note
        // are passed on as they are.
        page << pg::box(pg::row({{officialRuledCell(kit.tableCell(QString::number(pos + 1), Qt::AlignHCenter), ruleWidth, kStrongRule), flex[0]},
                                        {officialRuledCell(kit.descWithImage(line), ruleWidth, kStrongRule), flex[1]},
                                        {officialRuledCell(kit.tableCell(line.unit, Qt::AlignHCenter), ruleWidth, kStrongRule), flex[2]},
                                        {officialRuledCell(kit.tableCell(line.qty == 0 ? QString() : QString::number(line.qty), Qt::AlignHCenter),
                                                 ruleWidth, kStrongRule),
                                                flex[3]},
                                        {officialRuledCell(kit.tableCell(line.note, Qt::AlignHCenter), ruleWidth, kStrongRule), flex[4]}}),
                rb);
    }
    // Unlike the official page, the letter also leaves out its total when the amount is zero or
    // below.
    if (d.showTotals && d.total() > 0)
        page << pg::gap(10) << kit.text(QStringLiteral("ລວມມູນຄ່າ: ") + kit.money(d.total()), 13, true, kInk, Qt::AlignRight);
    page << pg::gap(44) << pg::row({pg::spring(), {kit.sigLine(QStringLiteral("ຜູ້ສະເໜີ"))}}) << pg::gap(26)
         << pg::rule(0.8, 0xFFBFC4CE) << pg::gap(6);
    if (!c.shopAddress.isEmpty())
        page << kit.text(c.shopAddress, 10, false, kMuted, Qt::AlignHCenter);
    if (!c.shopPhone.isEmpty())
        page << kit.text(QStringLiteral("ໂທ: ") + c.shopPhone, 10, false, kMuted, Qt::AlignHCenter);

    // The frame needs two boxes: the inner one carries the border and its padding, the outer one
    // the white margin around it. At the sides 20 and 30 add up to 50, close to the 48 of the
    // unframed sheet.
    if (framed) {
        pg::BoxStyle frame;
        frame.inset = QMarginsF(30, 26, 30, 26);
        frame.top = frame.bottom = frame.left = frame.right = pg::Side{1.6, a};
        pg::BoxStyle sheet = pg::insetAll(20);
        sheet.fill = kWhite;
        return pg::box(pg::box(pg::column(page), frame), sheet);
    }
    pg::BoxStyle sheet;
    sheet.inset = QMarginsF(48, 34, 48, 34);
    sheet.fill = kWhite;
    return pg::box(pg::column(page), sheet);
}

} // namespace docs
