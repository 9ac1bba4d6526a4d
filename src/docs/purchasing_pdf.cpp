/*
 * Lays a purchasing record out as A4 pages. The record is checked first, then its kind picks one
 * of two layouts, which fill a shared page flow from top to bottom with blocks built by the small
 * helpers; the flow is cut into pages at the end. The helpers read a missing field as empty text
 * or 0, so the check has to come before them: it stops a record whose gaps would otherwise print
 * as real figures. Amounts are rounded to the currency's unit as they are read, and sums are
 * worked from the rounded values.
 */
#include "docs/purchasing_pdf.h"

#include "base/error.h"
#include "base/fonts.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/unit_cost.h"
#include "core/print/pages/flow_pages.h"

#include <QDateTime>

#include <cmath>

namespace docs {

using base::Json;
namespace pg = core::page;

namespace {

constexpr QRgb kPpAccent = 0xFFD87828;
constexpr QRgb kPpShade = 0xFFFAF4ED;
constexpr QRgb kPpRule = 0xFFBDBDBD;
constexpr QRgb kPpHairline = 0xFFE0E0E0;
constexpr QRgb kPpInk = 0xFF242424;
// A4 in points (210 × 297 mm at 72 to the inch); the sizes, gaps and line widths below are in the
// same unit.
const QSizeF kPpA4(595.28, 841.89);
// Relative widths of number, item, quantity, unit cost and line total, 450 together. ppRow uses
// them by index, so they must keep the order of the cells ppTable passes.
const double kPpColumns[] = {30, 195, 55, 80, 90};

// The field as text whatever its JSON kind: missing and null give an empty text, whole numbers are
// printed without passing through a double, and a value that is neither text nor number comes out
// as its JSON, such as "true".
QString ppText(const Json &r, const char *key)
{
    const auto it = r.find(key);
    if (it == r.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    if (it->is_number())
        return core::quantityText(it->get<double>());
    return QString::fromStdString(it->dump());
}

// A null counts as missing, but an empty text counts as there. Callers that must also skip empty
// texts test ppText instead.
bool ppHas(const Json &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && !it->is_null();
}

// A number stored as text is not parsed: "5" gives 0, the same as a missing field.
double ppNumber(const Json &r, const char *key)
{
    const auto it = r.find(key);
    return it != r.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A stored amount as the money it shows, rounded once to the unit of `currency`.
base::Money ppMoneyAt(const Json &r, const char *key, const QString &currency)
{
    return base::Money::fromDouble(ppNumber(r, key), currency);
}

QString ppMoney(const base::Money &amount)
{
    return amount.format();
}

// A unit cost is a rate: shown rounded to the unit, and money only times a quantity.
QString ppUnitCost(core::UnitCost cost)
{
    // The rounding is for show. At 1,250.5 a piece the cell reads 1,251, while ten pieces come to
    // 12,505, because ppTable multiplies the unrounded rate.
    return base::formatInteger(qint64(base::roundHalfAway(cost.perUnit())));
}

[[noreturn]] void ppRefuse(const char *detail)
{
    throw base::Error(QStringLiteral("ສ້າງ PDF ບໍ່ໄດ້: ຂໍ້ມູນເອກະສານບໍ່ຄົບ"), QString::fromLatin1(detail));
}

// Refuses a record whose figures would print wrong, since ppNumber would turn the gap into 0. An
// invoice needs both numbers because its balance is worked from them, and a line with a unit cost
// needs a quantity to multiply. Other kinds may lack a total.
void ppCheck(const Json &r)
{
    if (ppText(r, "kind") == QLatin1String("invoice"))
        for (const char *key : {"total", "paid"})
            if (!r.contains(key) || !r[key].is_number())
                ppRefuse("invoice without total or paid");
    // An absent `createdMs` passes, but a null one is refused. ppCreated relies on this when it
    // casts the value to an integer.
    if (r.contains("createdMs") && !r["createdMs"].is_number_integer())
        ppRefuse("createdMs is not an integer");
    const auto lines = r.find("lines");
    if (lines != r.end() && lines->is_array())
        for (const Json &l : *lines)
            if (l.is_object() && ppHas(l, "unitCost") && !(l.contains("quantity") && l["quantity"].is_number()))
                ppRefuse("line with a unit cost and no numeric quantity");
}

// One text: Lao family, line height 1.5, the page's ink.
pg::BlockP ppT(const QString &text, double size = 11, bool bold = false, double width = 500,
               Qt::Alignment align = Qt::AlignLeft)
{
    core::TextStyle s;
    s.family = base::laoFamily();
    s.pixelSize = size;
    s.weight = bold ? 700 : 400;
    s.color = kPpInk;
    s.lineHeight = 1.5;
    s.align = align;
    s.maxWidth = width;
    const pg::BlockP t = pg::text(text.isEmpty() ? QStringLiteral(" ") : text, s);
    if (align != Qt::AlignLeft)
        return t; // aligned within the width it is given
    // Left-aligned texts wrap at their own width.
    pg::BoxStyle b;
    b.width = width;
    return pg::box(t, b);
}

pg::BlockP ppField(const QString &label, const QString &value)
{
    return pg::column({ppT(label + QStringLiteral("  ") + value), pg::gap(5)});
}

// A label with its value in small type. A dash stands for an empty value, so the label is never
// left looking cut off.
pg::BlockP ppDetail(const QString &label, const QString &value, double width)
{
    return pg::column({ppT(label + QLatin1Char(' ') + (value.isEmpty() ? QStringLiteral("-") : value), 9, false, width),
                       pg::gap(5)});
}

// The time is shown in the computer's local zone.
QString ppCreated(const Json &r, const char *format)
{
    if (!ppHas(r, "createdMs"))
        return {};
    return QDateTime::fromMSecsSinceEpoch(r["createdMs"].get<qint64>()).toString(QString::fromLatin1(format));
}

// Between draws a hairline under a row and nothing else; All draws a full grid.
enum class PpRules { Between, All };

// One row of the lines table: five cells, each inset 7 across and 9 down.
pg::BlockP ppRow(const QStringList &cells, bool shaded, bool header, PpRules rules, std::optional<double> height = {})
{
    QList<pg::RowChild> children;
    for (int i = 0; i < 5; ++i) {
        // One number serves twice: as the cell's share of the row and, less the two side insets of
        // 7, as the width its text wraps at. The item column wraps at 195 - 14 = 181.
        const double w = kPpColumns[i];
        const Qt::Alignment align = i < 2 ? Qt::AlignLeft : Qt::AlignRight;
        pg::BoxStyle cell = pg::insetBy(QMarginsF(7, 9, 7, 9));
        cell.height = height;
        // The first cell gets no left edge because the row box draws the outer one; a second line
        // there would print double.
        if (rules == PpRules::All && i > 0)
            cell.left = {0.6, kPpRule};
        // Wrapping width: the column's share of the table less the insets (kept at the given
        // relative width of a 450-wide table for the text; the cell itself stretches).
        children.append({pg::box(ppT(cells.value(i), 10, header, w - 14, align), cell), w});
    }
    pg::BoxStyle row;
    if (shaded)
        row.fill = kPpShade;
    if (rules == PpRules::All) {
        // The row draws its bottom and sides but not its top, which is the bottom of the row
        // above. The header has no row above it, so ppTable adds that edge.
        row.bottom = {0.6, kPpRule};
        row.left = {0.6, kPpRule};
        row.right = {0.6, kPpRule};
    } else {
        row.bottom = {0.5, kPpHairline};
    }
    return pg::box(pg::row(children), row);
}

struct PpTable
{
    pg::BlockP header;
    std::vector<pg::BlockP> rows;
};

// Builds the header and a numbered row for each entry of `lines`, then empty rows until `fillTo`
// is reached. With `fillTo` 8, three lines get five empty rows, ten lines get none, and a record
// without lines still shows a blank table of eight.
PpTable ppTable(const Json &r, PpRules rules, int fillTo, const QString &currency)
{
    const QString word = core::ccyWord(currency);
    PpTable t;
    t.header = ppRow({QStringLiteral("#"), QStringLiteral("ລາຍການສິນຄ້າ"), QStringLiteral("ຈຳນວນ"),
                      QStringLiteral("ລາຄາ / ") + word, QStringLiteral("ລວມ / ") + word},
                     true, true, rules);
    if (rules == PpRules::All) {
        // The top edge of the table.
        pg::BoxStyle top;
        top.top = {0.6, kPpRule};
        t.header = pg::box(t.header, top);
    }
    int n = 0;
    const auto lines = r.find("lines");
    if (lines != r.end() && lines->is_array())
        for (const Json &l : *lines) {
            ++n;
            QString item = ppText(l, "name");
            if (ppHas(l, "lotCode"))
                item += QLatin1Char('\n') + ppText(l, "lotCode");
            if (!ppText(l, "expiry").isEmpty())
                item += QLatin1Char('\n') + ppText(l, "expiry");
            // A line without a unit cost shows dashes in both money columns, so an unknown cost is
            // not mistaken for a free item. A stored cost of 0 counts as known and prints as 0.
            const bool costed = ppHas(l, "unitCost");
            const core::UnitCost unit(ppNumber(l, "unitCost"));
            t.rows.push_back(ppRow({QString::number(n), item, ppText(l, "quantity"),
                                    costed ? ppUnitCost(unit) : QStringLiteral("-"),
                                    costed ? ppMoney(unit.of(ppNumber(l, "quantity"), currency)) : QStringLiteral("-")},
                                   n % 2 == 0, false, rules));
        }
    // `n` goes on from the last real line. The fixed height of 30 stands in for the text that
    // would otherwise give the row its size.
    for (; n < fillTo; ++n)
        t.rows.push_back(ppRow({QString(), QString(), QString(), QString(), QString()}, false, false, rules, 30.0));
    return t;
}

// Carries the record's id in full, even where the heading shows the short form. `ruled` sets a
// hairline above the text; otherwise a plain gap separates it from the content.
pg::BlockP ppFooter(const QString &id, int page, int count, bool ruled)
{
    core::TextStyle small;
    small.family = base::latinFamily();
    small.pixelSize = 7;
    small.color = kPpInk;
    small.lineHeight = 1.5;
    core::TextStyle pageNo = small;
    pageNo.pixelSize = 8;
    const pg::BlockP line = pg::row({{pg::text(QStringLiteral("Vexlo POS | ") + id, small)},
                                     pg::spring(),
                                     {pg::text(QString::number(page) + QStringLiteral(" / ") + QString::number(count), pageNo)}});
    if (ruled)
        return pg::column({pg::rule(0.5, kPpHairline), pg::gap(4), line});
    return pg::column({pg::gap(10), line});
}

// --- the general layout -------------------------------------------------------------------

void ppGeneral(core::FlowPages &flow, const Json &r, const QString &status, const QString &title,
        const QString &currency)
{
    // From here blocks go into the flow in the order they print. Optional parts are tested first
    // and left out whole, so no label stands without its field.
    const QString id = ppText(r, "id");
    const QString number = ppText(r, "number");
    const QString word = core::ccyWord(currency);
    flow.add(pg::rule(4, kPpAccent));
    flow.add(pg::gap(20));
    flow.add(ppT(title, 25, true));
    flow.add(ppT(QStringLiteral("ເລກທີ  ") + (number.isEmpty() ? purchasingShortId(id) : number), 12));
    flow.add(pg::gap(20));

    QList<pg::BlockP> info;
    // A record that has no `supplierName` shows its own `name` in the supplier's place. An empty
    // `supplierName` counts as given and does not fall back.
    const QString supplier = ppHas(r, "supplierName") ? ppText(r, "supplierName") : ppText(r, "name");
    info << ppField(QStringLiteral("ຜູ້ສະໜອງ:"), supplier);
    if (ppHas(r, "fromName"))
        info << ppField(QStringLiteral("ຄັງ:"), ppText(r, "fromName") + QStringLiteral(" → ") + ppText(r, "toName"));
    if (ppHas(r, "createdMs"))
        info << ppField(QStringLiteral("ວັນທີ:"), ppCreated(r, "dd/MM/yyyy HH:mm"));
    if (!status.isEmpty())
        info << ppField(QStringLiteral("ສະຖານະ:"), status);
    pg::BoxStyle panel = pg::insetAll(14);
    panel.fill = kPpShade;
    flow.add(pg::box(pg::column(info), panel));
    flow.add(pg::gap(20));

    const auto lines = r.find("lines");
    // With no lines the table is dropped together with its header, unlike in the order layout,
    // which prints empty rows.
    if (lines != r.end() && lines->is_array() && !lines->empty()) {
        PpTable t = ppTable(r, PpRules::Between, 0, currency);
        flow.addTable(t.header, std::move(t.rows));
        flow.add(pg::gap(16));
    }

    QList<pg::BlockP> totals;
    // Adds one label and amount, the amount pushed to the right edge by the spring. The order of
    // the calls below is the order of the rows.
    auto totalRow = [&](const char *label, const base::Money &amount) {
        totals << pg::gap(4)
               << pg::row({{ppT(QString::fromUtf8(label), 11, false, 130)},
                           pg::spring(),
                           {ppT(ppMoney(amount) + QLatin1Char(' ') + word, 11, true, 160, Qt::AlignRight)}})
               << pg::gap(4);
    };
    const auto at = [&](const char *key) { return ppMoneyAt(r, key, currency); };
    if (ppHas(r, "total"))
        totalRow("ຍອດລວມ", at("total"));
    if (ppHas(r, "amount"))
        totalRow("ຈຳນວນເງິນ", at("amount"));
    if (ppText(r, "kind") == QLatin1String("invoice")) {
        // The balance is worked from the rows as they show.
        totalRow("ຈ່າຍແລ້ວ", at("paid"));
        totalRow("ຫຼຸດໜີ້", at("credited"));
        totalRow("ຮັບເງິນຄືນ", at("refunded"));
        // With a total of 500,000, paid 200,000, credited 50,000 and refunded 20,000 the balance
        // is 270,000. A refund is added back because that money no longer counts as paid.
        // `credited` and `refunded` may be missing and then read 0; ppCheck has made sure of the
        // other two.
        totalRow("ຍອດສຸດທິ", at("total") - at("paid") - at("credited") + at("refunded"));
    }
    pg::BoxStyle totalsBox = pg::insetAll(12);
    totalsBox.fill = kPpShade;
    totalsBox.width = 290;
    flow.add(pg::row({pg::spring(), {pg::box(totals.isEmpty() ? pg::gap(0) : pg::column(totals), totalsBox)}}));
    flow.add(pg::gap(20));

    // Label and field name in the order they print; a field that is missing or empty prints
    // nothing.
    const std::pair<const char *, const char *> refs[] = {
            {"ໃບສັ່ງຊື້ອ້າງອີງ", "poId"}, {"ໃບຮັບອ້າງອີງ", "receiptId"}, {"ບິນອ້າງອີງ", "invoiceId"},
            {"ໃບຄືນອ້າງອີງ", "returnId"},   {"ອ້າງອີງ", "reference"},     {"ເຫດຜົນ", "reason"},
            {"ໝາຍເຫດ", "note"}};
    for (const auto &[label, key] : refs)
        if (!ppText(r, key).isEmpty())
            flow.add(ppField(QString::fromUtf8(label) + QLatin1Char(':'), ppText(r, key)));
    // `id` is captured by value because the footer is called while the flow is laid out, after
    // this function has returned and its locals are gone.
    flow.setFooter([id](int page, int count) { return ppFooter(id, page, count, true); });
}

// --- the purchase-order layout ------------------------------------------------------------

void ppOrder(core::FlowPages &flow, const Json &r, const QString &status, const QString &title,
        const QString &currency)
{
    const QString id = ppText(r, "id");
    const QString word = core::ccyWord(currency);
    // Trimmed first, so a name of nothing but spaces also gets the fallback.
    QString shop = ppText(r, "shopName").trimmed();
    if (shop.isEmpty())
        shop = QStringLiteral("Vexlo POS");
    QList<pg::BlockP> shopBlock{ppT(shop, 20, true, 310)};
    if (!ppText(r, "shopAddress").isEmpty())
        shopBlock << ppT(ppText(r, "shopAddress"), 9, false, 310);
    if (!ppText(r, "shopPhone").isEmpty())
        shopBlock << ppT(QStringLiteral("ໂທ: ") + ppText(r, "shopPhone"), 9, false, 310);
    core::TextStyle latin;
    latin.family = base::latinFamily();
    latin.pixelSize = 11;
    latin.weight = 700;
    latin.color = kPpInk;
    latin.lineHeight = 1.5;
    latin.align = Qt::AlignRight;
    const pg::BlockP titleBlock = pg::column({ppT(title, 22, true, 180, Qt::AlignRight),
                                              pg::text(QStringLiteral("PURCHASE ORDER"), latin), pg::gap(4),
                                              ppT(status, 10, false, 180, Qt::AlignRight)});
    pg::BoxStyle titleBox;
    titleBox.width = 180;
    const pg::BlockP header = pg::column({pg::row({{pg::column(shopBlock), 1}, {pg::hgap(16)}, {pg::box(titleBlock, titleBox)}}),
                                          pg::gap(12), pg::rule(2, kPpAccent), pg::gap(14)});
    // The shop and title go in as the page header, not as content of the flow. The block is built
    // once and handed back whatever the page number.
    flow.setHeader([header](int, int) { return header; });

    const QString number = ppText(r, "number");
    // Left empty when there are no credit days, so that ppDetail prints its dash instead of a unit
    // without a number.
    const QString days = ppHas(r, "creditDays") ? ppText(r, "creditDays") + QStringLiteral(" ວັນ") : QString();
    pg::BoxStyle vendorBox = pg::insetAll(12);
    const pg::BlockP vendor = pg::box(pg::column({ppT(QStringLiteral("ຜູ້ສະໜອງ / VENDOR"), 10, true, 270),
                                                  ppT(ppText(r, "supplierName"), 13, true, 270),
                                                  ppDetail(QStringLiteral("ທີ່ຢູ່:"), ppText(r, "supplierAddress"), 270),
                                                  ppDetail(QStringLiteral("ໂທ:"), ppText(r, "supplierPhone"), 270)}),
                                      vendorBox);
    pg::BoxStyle termsBox = pg::insetAll(12);
    termsBox.left = {0.6, kPpRule};
    const pg::BlockP terms = pg::box(pg::column({ppDetail(QStringLiteral("P/O No.:"), number.isEmpty() ? purchasingShortId(id) : number, 178),
                                                 ppDetail(QStringLiteral("ວັນທີ:"), ppCreated(r, "dd/MM/yyyy"), 178),
                                                 ppDetail(QStringLiteral("ເງື່ອນໄຂຊຳລະ:"), days, 178),
                                                 ppDetail(QStringLiteral("ກຳນົດສົ່ງ:"), ppText(r, "deliveryDate"), 178)}),
                                     termsBox);
    // The same rounded frame and the same 3 to 2 split serve the vendor and terms above the table
    // and the remarks and total below it, which keeps the two bands lined up.
    pg::BoxStyle border;
    border.radius = 8;
    border.top = border.bottom = border.left = border.right = {0.6, kPpRule};
    flow.add(pg::box(pg::row({{vendor, 3}, {terms, 2}}), border));
    flow.add(pg::gap(16));

    // Filled to eight rows so that a short order still shows a table of the usual size.
    PpTable t = ppTable(r, PpRules::All, 8, currency);
    flow.addTable(t.header, std::move(t.rows));

    pg::BoxStyle remarksBox = pg::insetAll(12);
    const pg::BlockP remarks = pg::box(ppT(QStringLiteral("ໝາຍເຫດ / REMARKS\n") + ppText(r, "note"), 10, false, 272), remarksBox);
    pg::BoxStyle sumBox = pg::insetAll(12);
    sumBox.fill = kPpShade;
    const pg::BlockP sum = pg::box(pg::column({ppT(QStringLiteral("ຍອດລວມສັ່ງຊື້"), 11, true, 175, Qt::AlignRight), pg::gap(8),
                                               ppT(ppMoney(ppMoneyAt(r, "total", currency)) + QLatin1Char(' ') + word, 17, true, 175,
                                                   Qt::AlignRight)}),
                                   sumBox);
    flow.add(pg::box(pg::row({{remarks, 3}, {sum, 2}}), border));
    flow.add(pg::gap(56));

    // One signing place: a thin line drawn as a rectangle 0.5 high with its label centred beneath.
    // The box has the line's width, so the row can spread the three places evenly over the page.
    auto signature = [](const char *label) {
        const pg::BlockP line = pg::drawing(QSizeF(120, 0.5), [](core::Picture &p, const QRectF &rect) {
            p.addRect(rect, kPpRule);
        });
        pg::BoxStyle w;
        w.width = 120;
        return pg::RowChild{pg::box(pg::column({line, pg::gap(8), ppT(QString::fromUtf8(label), 11, false, 120, Qt::AlignHCenter)}), w)};
    };
    pg::RowStyle spread;
    spread.spaceBetween = true;
    flow.add(pg::row({signature("ຜູ້ຈັດທຳ"), signature("ຜູ້ອະນຸມັດ"), signature("ຜູ້ສະໜອງ")}, spread));
    flow.setFooter([id](int page, int count) { return ppFooter(id, page, count, false); });
}

} // namespace

QString purchasingShortId(const QString &id)
{
    return id.size() > 12 ? id.left(8).toUpper() : id;
}

std::vector<core::Picture> purchasingPages(const Json &record, const QString &statusLabel,
        const QString &title, const QString &currency)
{
    // Runs before a block is built, so a refused record throws without any pages having been made.
    ppCheck(record);
    // Only the exact kind "po" gets the order layout; any other kind, a missing one included, gets
    // the general layout.
    const bool order = ppText(record, "kind") == QLatin1String("po");
    core::FlowPages flow(kPpA4, order ? 32 : 36);
    if (order)
        ppOrder(flow, record, statusLabel, title, currency);
    else
        ppGeneral(flow, record, statusLabel, title, currency);
    return flow.layout();
}

core::PageDocument buildPurchasingPdf(const Json &record, const QString &statusLabel,
        const QString &title, const QString &currency)
{
    return core::pageDocumentOf(purchasingPages(record, statusLabel, title, currency));
}

} // namespace docs
