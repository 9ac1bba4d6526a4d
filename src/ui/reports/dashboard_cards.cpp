/*
 * Turns figures already worked out by core::dashboard into widget trees for the sales dashboard.
 * The builder functions hold no state: they take the data and a parent, lay out labels, glyphs and
 * bars from the report helpers, and return a widget that the caller places. The kip and baht
 * blocks pass through one set of texts into one shared view, so both look alike. CcyProfitSection
 * is the exception that lives on after building, because it moves its two blocks as the window's
 * width changes. Object names are set throughout so that widgets can be found from outside.
 */
#include "ui/reports/dashboard_cards.h"

#include "base/money.h"
#include "core/sale/expense_cat.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/reports/report_colors.h"
#include "ui/reports/report_widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QColor kCardGreen(0x2E, 0x7D, 0x32);
const QColor kCardRed(0xC6, 0x28, 0x28);
const QColor kCardCost(0xEF, 0x6C, 0x00);
const QColor kCardTeal(0x00, 0x89, 0x7B);
const QColor kCardPurple(0x6A, 0x1B, 0x9A);

// The colour is held as alpha, red, green, blue in the low 32 bits of a signed number. Narrowing
// to quint32 drops the upper half, so 4281236786 (0xFF2E7D32) and its negative 32-bit form
// -13730510 both give alpha 255, red 46, green 125, blue 50. fromRgba keeps the alpha, which the
// QColor constructor from a QRgb would ignore.
QColor argbColor(qint64 argb)
{
    return QColor::fromRgba(QRgb(quint32(argb)));
}

// A rounded box with a border in its colour, drawn by the view itself.
class CardOutlineBox : public QWidget
{
public:
    CardOutlineBox(QColor fill, QColor border, double radius, QWidget *parent)
        : QWidget(parent)
        , _fill(std::move(fill))
        , _border(std::move(border))
        , _radius(radius)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_border, 1.4));
        p.setBrush(_fill);
        // The pen is centred on the path, so half of its 1.4 width falls outside it. Insetting by
        // 0.7 keeps the whole stroke within the widget; without it the outer half would be clipped
        // at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), _radius, _radius);
    }

private:
    QColor _fill;
    QColor _border;
    double _radius;
};

// A block's four figures as shown, with whether cost and expense take a minus and the net is a
// loss.
struct CcyBlockTexts
{
    // The texts carry neither unit nor added sign; ccyBlockView puts both on when it builds a
    // line.
    QString sales;
    QString cost;
    QString expense;
    QString net;
    // Decided on the amounts before they become text, so that the view need not parse a string to
    // know whether it stands for zero.
    bool hasCost = false;
    bool hasExpense = false;
    // Break-even counts as no loss: a net of exactly zero gives true and is drawn green.
    bool netAtLeastZero = true;
};

// Flattens a block into texts and flags so that one view serves both currencies, whose blocks are
// different types. The values are matched to the fields of CcyBlockTexts by position, so a change
// of order in the struct must be made here and in the overload below; two swapped strings would
// still compile.
CcyBlockTexts ccyBlockTexts(const core::dashboard::CcyBlock &b)
{
    return {b.sales.format(), b.cost.format(), b.expense.format(), b.net().format(), !b.cost.isZero(),
            !b.expense.isZero(), !b.net().isNegative()};
}

// The same steps for the baht block; the type of the argument picks the overload, so callers write
// the same call for either currency.
CcyBlockTexts ccyBlockTexts(const core::dashboard::BahtBlock &b)
{
    return {b.sales.format(), b.cost.format(), b.expense.format(), b.net().format(), !b.cost.isZero(),
            !b.expense.isZero(), !b.net().isNegative()};
}

// Builds one currency's block: a pill with the unit, then sales, cost, expense, a divider and the
// net. The given colour paints the pill and, faded, the border and the divider, while the amounts
// keep their own colours by meaning. The box is a child of the parent passed in, which therefore
// owns it.
QWidget *ccyBlockView(const char *name, const QString &unit, const QColor &color, const CcyBlockTexts &b,
        QWidget *parent)
{
    auto *box = new CardOutlineBox(report::surface(), report::faded(color, 0.35), 16, parent);
    box->setObjectName(QLatin1String(name));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *pill = new kit::IconBadge(unit, 8, box);
    pill->setColors(color, report::white());
    pill->setContentsMargins(8, 2, 8, 2);
    QFont pf = pill->font();
    pf.setBold(true);
    pill->setFont(pf);
    head->addWidget(pill);
    head->addWidget(reportLabel(QStringLiteral("ສະຫຼຸບເປັນ") + unit, box, report::muted(), 12));
    head->addStretch(1);
    col->addLayout(head);
    // Adds one row with the label at the left and the amount at the right, pushed apart by the
    // stretch. It captures by reference, which holds because it is called only before this
    // function returns. The sign comes before the figure and the unit after it, so a cost of 500
    // kip reads "− 500 ກີບ". Only the net row asks for the big sizes, 15 and 20 in place of 13 and
    // 15.
    const auto line = [&](const QString &label, const QString &value, bool big, const QColor &c, const QString &sign,
                              const char *key) {
        auto *row = new QHBoxLayout;
        row->addWidget(reportLabel(label, box, report::strong(), big ? 15 : 13, big));
        row->addStretch(1);
        auto *amount = reportLabel(sign + value + QLatin1Char(' ') + unit, box, c, big ? 20 : 15, true);
        amount->setObjectName(QLatin1String(key));
        row->addWidget(amount);
        col->addLayout(row);
    };
    line(QStringLiteral("ຍອດຂາຍ"), b.sales, false, kCardGreen, {}, "ccySales");
    // The minus is text added for show and is left out when the cost is zero, so that nothing
    // reads as minus zero. The expense line follows the same rule.
    line(QStringLiteral("ຕົ້ນທຶນສິນຄ້າ"), b.cost, false, kCardCost, b.hasCost ? QStringLiteral("− ") : QString(),
            "ccyCost");
    line(QStringLiteral("ລາຍຈ່າຍ"), b.expense, false, kCardRed, b.hasExpense ? QStringLiteral("− ") : QString(),
            "ccyExpense");
    // A bar given a share of 0 and a height of 1 serves as the rule between the parts and the net.
    auto *divider = new ShareBarWidget(0, color, report::faded(color, 0.30), 1, box);
    col->addWidget(divider);
    // No sign is added here, unlike for cost and expense; the colour tells a loss, red below zero
    // and green from zero upwards.
    line(QStringLiteral("ກຳໄລສຸດທິ"), b.net, true, b.netAtLeastZero ? kCardGreen : kCardRed, {}, "ccyNet");
    return box;
}

} // namespace

// Builds the heading row alone; the bills under it are not part of the returned widget.
QWidget *dashboardSectionHeader(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("billHistoryHeader"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 4);
    h->addWidget(reportGlyph(QStringLiteral("receipt_long"), report::orange(), 20, row));
    h->addWidget(reportLabel(QStringLiteral("ປະຫວັດການຂາຍ (ຈ່າຍແລ້ວ)"), row, report::strong(), 15, true));
    h->addStretch(1);
    return row;
}

// Shows one row per entry in the order given, then the total. With no entries the loop adds
// nothing, and the card still has its title, divider and a total of zero.
QWidget *expenseByCategoryCard(const std::vector<std::pair<QString, base::Money>> &entries,
        const QString &ccySign, QWidget *parent)
{
    // Summed in a pass of its own because each bar is measured against the full total, which must
    // be known before the first row is built. Entries of 300 and 100 give 400, and the rows then
    // ask for the share of 300 in 400 and of 100 in 400.
    base::Money total;
    for (const auto &[key, amount] : entries)
        total += amount;
    kit::Card *card = reportCard(QStringLiteral("expenseCategoryCard"), parent);
    card->body()->addWidget(reportLabel(QStringLiteral("ແຍກຕາມໝວດ"), card, report::strong(), 14, true));
    for (const auto &[key, amount] : entries) {
        // The entry carries only the category's key; the icon, label and colour are looked up by
        // it.
        const core::ExpenseCat &cat = core::expenseCatOf(key);
        const QColor color = argbColor(cat.color);
        auto *block = new QWidget(card);
        block->setObjectName(QStringLiteral("expenseCategoryRow"));
        auto *col = new QVBoxLayout(block);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->addWidget(reportGlyph(cat.icon.toString(), color, 18, block));
        auto *label = reportLabel(cat.label.toString(), block, report::strong(), 13);
        label->setObjectName(QStringLiteral("categoryLabel"));
        // The stretch gives the label all spare width, which keeps the amounts lined up at the
        // right edge.
        row->addWidget(label, 1);
        row->addWidget(reportLabel(QStringLiteral("-") + reportAmount(amount.toDouble()) + QLatin1Char(' ') + ccySign, block,
                color, 13, true));
        col->addLayout(row);
        auto *bar = new ShareBarWidget(core::dashboard::shareOf(amount, total), report::faded(color, 0.7),
                report::faded(report::muted(), 0.12), 5, block);
        bar->setObjectName(QStringLiteral("categoryBar"));
        col->addWidget(bar);
        card->body()->addWidget(block);
    }
    auto *divider = new QFrame(card);
    divider->setProperty("uiRole", QStringLiteral("divider"));
    card->body()->addWidget(divider);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(reportLabel(QStringLiteral("ລວມລາຍຈ່າຍ"), card, report::strong(), 13, true));
    totalRow->addStretch(1);
    auto *sum = reportLabel(QStringLiteral("-") + reportAmount(total.toDouble()) + QLatin1Char(' ') + ccySign, card,
            report::red(), 14, true);
    sum->setObjectName(QStringLiteral("expenseCategoryTotal"));
    totalRow->addWidget(sum);
    card->body()->addLayout(totalRow);
    return card;
}

// Builds both blocks once; later changes of width only move them between grid cells. The figures
// are turned into texts here and are not kept, so new figures need a new section.
CcyProfitSection::CcyProfitSection(const core::dashboard::CcyBlocks &blocks, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccyProfitSection"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 8);
    col->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->addWidget(reportGlyph(QStringLiteral("currency_exchange"), report::orange(), 20, this));
    title->addWidget(reportLabel(QStringLiteral("ສະຫຼຸບແຍກສະກຸນ"), this, report::strong(), 16, true));
    title->addStretch(1);
    col->addLayout(title);
    auto *note = reportLabel(
            QStringLiteral("ແຕ່ລະສະກຸນນັບແຍກຕ່າງຫາກ — ສິນຄ້າທີ່ຕັ້ງລາຄາເປັນບາດຢູ່ຝັ່ງບາດ (ລູກຄ້າຈ່າຍສະກຸນໃດກໍ່ຕາມ)"),
            this, report::muted(), 12);
    note->setWordWrap(true);
    col->addWidget(note);
    // The blocks start as children of the section and pass to the holder when place() adds them to
    // the holder's grid.
    _kip = ccyBlockView("ccyBlockKip", QStringLiteral("ກີບ"), report::orange(), ccyBlockTexts(blocks.kip), this);
    _baht = ccyBlockView("ccyBlockBaht", QStringLiteral("ບາດ"), kCardTeal, ccyBlockTexts(blocks.baht), this);
    auto *holder = new QWidget(this);
    _grid = new QGridLayout(holder);
    _grid->setContentsMargins(0, 0, 0, 0);
    col->addWidget(holder);
    auto *foot = reportLabel(QStringLiteral("ກາດຂ້າງເທິງ = ລວມທັງສອງສະກຸນ ຄິດເປັນກີບ (ບາດແປງຕາມເຣດຕອນຂາຍ)"), this,
            report::muted(), 12);
    foot->setWordWrap(true);
    col->addWidget(foot);
    // The section has not been laid out yet, so this width is a provisional one. It gives place()
    // a first arrangement, which resizeEvent then corrects from the window's real width.
    _sideBySide = width() > 720;
    place();
}

// Lays the blocks out again only when the 720 limit is crossed: at 720 they are stacked, at 721
// side by side. The comparison with _sideBySide also stops a resize caused by the new arrangement
// from starting another one.
void CcyProfitSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width decides; the section spans it.
    const bool side = window()->width() > 720;
    if (side != _sideBySide || !_placed) {
        _sideBySide = side;
        place();
    }
}

// Applies _sideBySide, which must be set beforehand. removeWidget takes a block out of the grid
// without deleting it, and does nothing on the first call, when the grid is still empty. The kip
// block stays at row 0, column 0, while the baht block moves between column 1 and row 1.
void CcyProfitSection::place()
{
    _placed = true;
    _grid->removeWidget(_kip);
    _grid->removeWidget(_baht);
    if (_sideBySide) {
        _grid->setHorizontalSpacing(12);
        _grid->addWidget(_kip, 0, 0);
        _grid->addWidget(_baht, 0, 1);
    } else {
        _grid->setVerticalSpacing(10);
        _grid->addWidget(_kip, 0, 0);
        _grid->addWidget(_baht, 1, 0);
    }
}

// Shows how the net profit is split among the partners. Without shares there is only the heading,
// a button to set them up and a hint; with shares there is a row for each result of shareRows and,
// if there is one, a warning below.
QWidget *profitShareSection(const QList<core::ProfitShare> &shares, const base::Money &netProfit, const QString &ccySign,
        std::function<void()> onEdit, QWidget *parent)
{
    auto *box = new CardOutlineBox(report::faded(kCardPurple, 0.06), report::faded(kCardPurple, 0.25), 16, parent);
    box->setObjectName(QStringLiteral("profitShareSection"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(reportGlyph(QStringLiteral("handshake"), kCardPurple, 20, box));
    head->addWidget(reportLabel(QStringLiteral("ແບ່ງກຳໄລຫຸ້ນສ່ວນ"), box, kCardPurple, 14, true));
    head->addStretch(1);
    auto *edit = new QPushButton(shares.isEmpty() ? QStringLiteral("ຕັ້ງຄ່າ") : QStringLiteral("ແກ້ໄຂ"), box);
    edit->setObjectName(QStringLiteral("profitShareEdit"));
    edit->setProperty("variant", QStringLiteral("text"));
    edit->setIcon(materialIcon(shares.isEmpty() ? QStringLiteral("add") : QStringLiteral("edit"), kCardPurple));
    // The callback is copied into the lambda, so it outlives this call, and the connection ends
    // with the box. The test is needed because calling an empty std::function throws.
    QObject::connect(edit, &QPushButton::clicked, box, [onEdit] {
        if (onEdit)
            onEdit();
    });
    head->addWidget(edit);
    col->addLayout(head);
    // Leaves before the rows and the warning, so those are worked out only for a list that has
    // shares.
    if (shares.isEmpty()) {
        col->addWidget(reportLabel(QStringLiteral("ຕັ້ງຊື່ຫຸ້ນສ່ວນ + ເປີເຊັນ ເພື່ອແບ່ງກຳໄລສຸດທິອັດຕະໂນມັດ"), box, report::muted(), 12));
        return box;
    }
    for (const core::dashboard::ShareRow &r : core::dashboard::shareRows(shares, netProfit)) {
        auto *row = new QWidget(box);
        row->setObjectName(QStringLiteral("shareRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *label = reportLabel(r.label, row, report::strong(), 13);
        label->setObjectName(QStringLiteral("shareLabel"));
        h->addWidget(label, 1);
        // The colour and the "loss" property follow the sign of the whole net profit and not the
        // row's own amount, so all partners' rows agree. A net of zero counts as a gain.
        auto *amount = reportLabel(reportAmount(r.amount.toDouble()) + QLatin1Char(' ') + ccySign, row,
                netProfit.isNegative() ? kCardRed : kCardGreen, 14, true);
        amount->setObjectName(QStringLiteral("shareAmount"));
        amount->setProperty("loss", netProfit.isNegative());
        h->addWidget(amount);
        col->addWidget(row);
    }
    // The warning stands under the rows and does not replace them.
    if (const std::optional<QString> warning = core::dashboard::shareWarning(shares)) {
        auto *w = reportLabel(*warning, box, report::orange(), 12);
        w->setObjectName(QStringLiteral("shareWarning"));
        col->addWidget(w);
    }
    return box;
}

// Draws one row per zone, in the order given, with a badge at the left and the name, sales, bar
// and caption stacked beside it. Share and percent arrive ready in each row and nothing is summed
// here; an empty list leaves a card with its title alone.
QWidget *zoneSalesCard(const std::vector<core::dashboard::ZoneRow> &rows, const QString &ccySign, QWidget *parent)
{
    kit::Card *card = reportCard(QStringLiteral("zoneSalesCard"), parent);
    reportTitle(card, QStringLiteral("chair"), QStringLiteral("ຍອດຂາຍຕາມໂຊນ"), nullptr, kCardPurple);
    for (const core::dashboard::ZoneRow &z : rows) {
        const QColor color = argbColor(z.zone.color);
        auto *block = new QWidget(card);
        block->setObjectName(QStringLiteral("zoneRow"));
        auto *h = new QHBoxLayout(block);
        h->setContentsMargins(0, 0, 0, 0);
        // The glyph is a character of the icon font, so the badge must be given materialFont to
        // show it as an icon.
        auto *badge = new kit::IconBadge(materialGlyph(core::zoneGlyph(z.zone.icon)), 10, block);
        badge->setFont(materialFont(18));
        badge->setFixedSize(34, 34);
        badge->setColors(color, report::white());
        // Aligned to the top because the column beside it can be taller than the badge's 34
        // pixels; the badge then stays level with the zone's name.
        h->addWidget(badge, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(z.zone.name, block, color, 13, true), 1);
        auto *sales = reportLabel(reportAmount(z.sales.toDouble()) + QLatin1Char(' ') + ccySign, block, report::strong(), 13, true);
        sales->setObjectName(QStringLiteral("zoneSales"));
        line->addWidget(sales);
        col->addLayout(line);
        auto *bar = new ShareBarWidget(z.share, color, report::faded(color, 0.12), 6, block);
        bar->setObjectName(QStringLiteral("zoneBar"));
        col->addWidget(bar);
        // With 12 bills and a percent of 35 this reads "12 ບິນ · 35% ຂອງຍອດຂາຍ".
        auto *caption = reportLabel(QString::number(qint64(z.bills)) + QStringLiteral(" ບິນ · ") + QString::number(z.percent)
                        + QStringLiteral("% ຂອງຍອດຂາຍ"),
                block, report::muted(), 12);
        caption->setObjectName(QStringLiteral("zoneCaption"));
        col->addWidget(caption);
        h->addLayout(col, 1);
        card->body()->addWidget(block);
    }
    return card;
}

} // namespace ui

#include "moc_dashboard_cards.cpp"
