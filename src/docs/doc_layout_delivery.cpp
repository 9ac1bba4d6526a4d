/*
 * Builds the two documents that carry no prices, the delivery note and the warranty card, as pg
 * block trees. Both run through the same helpers: a title row, a rule, the customer beside number
 * and date, then a table of their own, terms, two signature places and a white sheet around the
 * whole. The titles are fixed text, so the document's type is not consulted here. The layouts
 * differ in the table, the order of the contact lines and what happens when the shop has no terms.
 */
#include "core/documents/doc_format.h"
#include "docs/doc_layouts.h"

namespace docs {

namespace {

// The title row of both unpriced documents: logo, seller, the fixed title.
pg::BlockP unpricedTitleRow(const PageKit &kit, QRgb t, const QString &title, bool withContacts)
{
    const core::CompanySettings &c = kit.company();
    QList<pg::BlockP> seller{kit.text(c.shopName.isEmpty() ? QStringLiteral("ຊື່ຮ້ານ") : c.shopName, 20, true, t)};
    if (withContacts)
        for (const QString *l : {&c.shopAddress, &c.shopPhone})
            if (!l->isEmpty())
                seller << kit.text(*l, 11, false, kMuted);
    QList<pg::RowChild> cells;
    if (kit.logo()) {
        const QImage &logo = *kit.logo();
        // The logo is 48 high and as wide as its proportions ask: 200 x 100 pixels gives 96 x 48.
        // Writing 48.0 makes the division a floating one; whole numbers would cut the fraction
        // off.
        cells << pg::RowChild{pg::image(logo, QSizeF(48.0 * logo.width() / logo.height(), 48), core::ImageFit::Contain)}
              << pg::RowChild{pg::hgap(12)};
    }
    cells << pg::RowChild{pg::column(seller), 1} << pg::RowChild{kit.text(title, 24, true, t)};
    pg::RowStyle centred;
    centred.align = pg::RowAlign::Center;
    return pg::row(cells, centred);
}

// Contacts are printed in the order handed in, empty ones skipped: the delivery note puts the
// address first, the warranty card the phone. A missing name or number becomes a dash, so neither
// place is left blank.
pg::BlockP unpricedParties(const PageKit &kit, QRgb t, const QString &heading, const QStringList &contacts,
        const QString &dateLabel)
{
    const core::InvoiceDoc &d = kit.doc();
    QList<pg::BlockP> left{kit.text(heading, 12, true, t),
            kit.text(d.customerName.isEmpty() ? QStringLiteral("—") : d.customerName, 14, true)};
    for (const QString &l : contacts)
        if (!l.isEmpty())
            left << kit.text(l, 11, false, kMuted);
    const QList<pg::BlockP> right{
        kit.text(QStringLiteral("ເລກທີ / No: ") + (d.number.isEmpty() ? QStringLiteral("—") : d.number), 12, true, kInk, Qt::AlignRight),
        kit.text(dateLabel + core::shortDateMs(d.dateMs), 11, false, kMuted, Qt::AlignRight)};
    return pg::row({{pg::column(left), 1}, {pg::column(right)}});
}

pg::BlockP unpricedSheet(QList<pg::BlockP> page)
{
    pg::BoxStyle sheet = pg::insetAll(40);
    sheet.fill = kWhite;
    return pg::box(pg::column(std::move(page)), sheet);
}

pg::BlockP unpricedSignatures(const PageKit &kit, const QString &left, const QString &right)
{
    pg::RowStyle apart;
    apart.spaceBetween = true;
    return pg::row({{kit.sigLine(left)}, {kit.sigLine(right)}}, apart);
}

} // namespace

pg::BlockP deliveryLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const QRgb t = lookColor(d.templateKey);
    QList<pg::BlockP> page{unpricedTitleRow(kit, t, QStringLiteral("ໃບສົ່ງຂອງ"), true), pg::gap(10),
            pg::rule(2.5, t), pg::gap(20),
            unpricedParties(kit, t, QStringLiteral("ຜູ້ຮັບ / Deliver To"), {d.customerAddress, d.customerPhone},
                    QStringLiteral("ວັນທີ / Date: ")),
            pg::gap(22)};

    const double flex[] = {0.9, 5, 1.6, 1.5, 2.4};
    const pg::Side ruleSide{0.7, 0xFFCBD2DE};
    // Each cell draws its own four sides, unlike the warranty table, where the row carries the
    // rule. The header passes a fill; the line cells leave it unset.
    auto ruled = [&](pg::BlockP cell, std::optional<QRgb> fill = std::nullopt) {
        pg::BoxStyle b;
        b.fill = fill;
        b.top = b.bottom = b.left = b.right = ruleSide;
        return pg::box(std::move(cell), b);
    };
    {
        const std::pair<const char *, Qt::Alignment> heads[] = {{"ລ/ດ", Qt::AlignHCenter},
                {"ລາຍການ / Item", Qt::AlignLeft}, {"ຫົວໜ່ວຍ", Qt::AlignHCenter}, {"ຈຳນວນ", Qt::AlignHCenter},
                {"ໝາຍເຫດ", Qt::AlignHCenter}};
        QList<pg::RowChild> cells;
        for (int i = 0; i < 5; ++i)
            cells.append({ruled(kit.tableCell(QString::fromUtf8(heads[i].first), heads[i].second, true, kWhite), t), flex[i]});
        page << pg::row(cells);
    }
    for (const auto &[pos, line] : kit.windowLines()) {
        // pos counts from 0 in the document, so position 0 prints as 1 and a window that starts
        // later carries on the numbering. A quantity of 0 prints an empty cell.
        page << pg::row({{ruled(kit.tableCell(QString::number(pos + 1), Qt::AlignHCenter)), flex[0]},
                {ruled(kit.descWithImage(line)), flex[1]},
                {ruled(kit.tableCell(line.unit, Qt::AlignHCenter)), flex[2]},
                {ruled(kit.tableCell(line.qty == 0 ? QString() : QString::number(line.qty), Qt::AlignHCenter)), flex[3]},
                {ruled(kit.tableCell(line.note, Qt::AlignHCenter)), flex[4]}});
    }
    page << pg::gap(20);
    // Unlike on the warranty card, nothing is put in the place of missing terms.
    for (const QString &l : PageKit::filledLines(kit.company().termsText))
        page << kit.text(QStringLiteral("•  ") + l, 11, false, kMuted);
    page << pg::gap(40)
         << unpricedSignatures(kit, QStringLiteral("ຜູ້ສົ່ງ / Sender"), QStringLiteral("ຜູ້ຮັບ / Receiver"));
    return unpricedSheet(page);
}

pg::BlockP warrantyLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    const QRgb t = lookColor(d.templateKey);
    QList<pg::BlockP> page{unpricedTitleRow(kit, t, QStringLiteral("ໃບຮັບປະກັນ"), false), pg::gap(10),
            pg::rule(2.5, t), pg::gap(20),
            unpricedParties(kit, t, QStringLiteral("ລູກຄ້າ / Customer"), {d.customerPhone, d.customerAddress},
                    QStringLiteral("ວັນທີຊື້ / Date: ")),
            pg::gap(22)};

    // Weights of product, serial and warranty period, shared by header and lines so that the
    // columns meet.
    const double flex[] = {4, 3, 2.2};
    {
        const char *heads[] = {"ສິນຄ້າ / PRODUCT", "Serial / ເລກເຄື່ອງ", "ໄລຍະຮັບປະກັນ"};
        QList<pg::RowChild> cells;
        for (int i = 0; i < 3; ++i)
            cells.append({kit.tableCell(QString::fromUtf8(heads[i]), Qt::AlignLeft, true, kWhite), flex[i]});
        pg::BoxStyle head;
        head.fill = t;
        page << pg::box(pg::row(cells), head);
    }
    for (const auto &[pos, line] : kit.windowLines()) {
        pg::BoxStyle b;
        b.bottom = pg::Side{1.0, kHairline};
        // A missing serial or warranty period prints as a hyphen. The period is the text stored on
        // the line; no end date is worked out from the document's date.
        page << pg::box(pg::row({{kit.descWithImage(line), flex[0]},
                                        {kit.tableCell(line.serial.isEmpty() ? QStringLiteral("-") : line.serial), flex[1]},
                                        {kit.tableCell(line.warranty.isEmpty() ? QStringLiteral("-") : line.warranty), flex[2]}}),
                b);
    }
    page << pg::gap(26) << kit.text(QStringLiteral("ເງື່ອນໄຂການຮັບປະກັນ / Warranty Terms"), 12, true, t) << pg::gap(4);
    QStringList terms = PageKit::filledLines(kit.company().termsText);
    // Text of nothing but white space counts as no terms. The whole list is replaced, so the
    // shop's terms and these three do not mix.
    if (kit.company().termsText.trimmed().isEmpty())
        terms = {QStringLiteral("ຮັບປະກັນສະເພາະຄວາມເສຍຫາຍຈາກໂຮງງານ."),
                QStringLiteral("ບໍ່ຄຸ້ມຄອງຄວາມເສຍຫາຍຈາກການໃຊ້ຜິດ ຫຼື ອຸບັດຕິເຫດ."),
                QStringLiteral("ຕ້ອງນຳໃບຮັບປະກັນນີ້ມາທຸກຄັ້ງທີ່ຮັບບໍລິການ.")};
    // Numbered from 1. arg() runs on the prefix before the term is joined on, so a "%1" in the
    // shop's own text is printed as written.
    for (int i = 0; i < terms.size(); ++i)
        page << kit.text(QStringLiteral("%1.  ").arg(i + 1) + terms[i], 11, false, kMuted);
    page << pg::gap(34)
         << unpricedSignatures(kit, QStringLiteral("ຜູ້ຂາຍ / ຮ້ານ"), QStringLiteral("ລູກຄ້າ / ຜູ້ຮັບ"));
    return unpricedSheet(page);
}

} // namespace docs
