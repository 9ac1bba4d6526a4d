/*
 * Turns the sales of a chosen period into a scrolling page of cashier cards. The page bar and the
 * period strip stay for the life of the screen, while the body below them is made anew by each
 * rebuild(). A period change runs rebuild(), which reads the two cashier lists, has
 * core::StaffSalesView turn them into finished texts and fractions, and swaps in either the card
 * list or an empty-state message. The widgets keep no link to the data, so a body shows the store
 * as it was when it was built.
 */
#include "ui/reports/staff_sales_screen.h"

#include "base/clock.h"
#include "core/common/report_range.h"
#include "core/money/shop_currency.h"
#include "core/reports/staff_sales.h"
#include "data/store/pos_repository.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/shades.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/reports/report_range_bar.h"

#include <QFontInfo>
#include <QResizeEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The shade reaches the label as a style role, so no colour is set here. The key becomes the
// object name and repeats from card to card, so a lookup has to start from one card.
QLabel *staffPill(const QString &text, kit::Shade shade, const QString &key, QWidget *parent)
{
    auto *pill = new QLabel(text, parent);
    pill->setObjectName(key);
    kit::setRole(pill, kit::pillRole(shade));
    return pill;
}

// The headline total on one line: its type shrinks until the text fits the width.
class StaffTotalLabel final : public kit::LaoLabel
{
public:
    StaffTotalLabel(const QString &text, QWidget *parent)
        : kit::LaoLabel(text, kit::Tone::Display, parent)
    {
        // Without wrapping, the label would ask for the full width of its text. The minimum of 1
        // lets the layout make it narrower, which is what gives resizeEvent() something to fit.
        setWordWrap(false);
        setMinimumWidth(1);
    }

protected:
    // Each pass starts again from the full size, so the text grows back when the window widens.
    // With a full size of 40 and a text 300 wide in a label of 240, the size steps down pixel by
    // pixel to about 32.
    void resizeEvent(QResizeEvent *event) override
    {
        kit::LaoLabel::resizeEvent(event);
        // Taken once, at the first resize, because later font() may already be the shrunken one. A
        // font set in points reports a pixel size of -1, and QFontInfo then gives the size really
        // used.
        if (_full <= 0)
            _full = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
        QFont f = font();
        int px = _full;
        f.setPixelSize(px);
        // The size stops at 8 pixels, so a very long total in a very narrow label can still be cut
        // off.
        while (px > 8 && QFontMetrics(f).horizontalAdvance(text()) > width()) {
            f.setPixelSize(--px);
        }
        // Setting a font can start another layout pass and so another resize; skipping an
        // unchanged size lets that settle.
        if (f.pixelSize() != font().pixelSize())
            setFont(f);
    }

private:
    int _full = 0;
};

// Lays out one card: badge, name column and money column in a row, then the bar, then the pills
// and best sellers where they have text. The index only names the card, while the number shown in
// the badge is the rank.
QWidget *staffCardWidget(const core::StaffSalesCard &c, int index, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(u"staffCard%1"_s.arg(index));
    auto *top = new QHBoxLayout;
    card->body()->addLayout(top);
    auto *badge = new kit::IconBadge(QString::number(c.rank), -1, card);
    badge->setObjectName(u"staffRank"_s);
    // fromRgb() ignores the alpha part of the value, so the badge is opaque.
    badge->setColors(QColor::fromRgb(c.badge), Qt::white);
    badge->setFixedSize(32, 32);
    top->addWidget(badge, 0, Qt::AlignTop);

    auto *who = new QVBoxLayout;
    auto *name = new kit::LaoLabel(c.name, kit::Tone::Strong, card);
    name->setObjectName(u"staffName"_s);
    // A long name gives up width here and leaves the sales column its room.
    name->setWordWrap(false);
    name->setMinimumWidth(1);
    who->addWidget(name);
    auto *bills = new kit::LaoLabel(c.billsLine, kit::Tone::Muted, card);
    bills->setObjectName(u"staffBills"_s);
    who->addWidget(bills);
    // The stretch of 1 gives the spare width to the names, which pushes the money column to the
    // right edge.
    top->addLayout(who, 1);

    auto *money = new QVBoxLayout;
    auto *sales = new kit::LaoLabel(c.salesText, kit::Tone::Accent, card);
    sales->setObjectName(u"staffSales"_s);
    QFont bold = sales->font();
    bold.setBold(true);
    sales->setFont(bold);
    sales->setAlignment(Qt::AlignRight);
    money->addWidget(sales);
    auto *share = new kit::LaoLabel(c.shareText, kit::Tone::Muted, card);
    share->setObjectName(u"staffShare"_s);
    share->setAlignment(Qt::AlignRight);
    money->addWidget(share);
    top->addLayout(money);

    auto *bar = new QProgressBar(card);
    bar->setObjectName(u"staffBar"_s);
    bar->setRange(0, 1000);
    // The bar counts in thousandths because QProgressBar holds whole numbers; adding 0.5 rounds to
    // the nearest, so 0.3337 becomes 334. QProgressBar ignores a value outside its range, so c.bar
    // has to lie within 0 to 1.
    bar->setValue(int(c.bar * 1000 + 0.5));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    card->body()->addWidget(bar);

    // The row is made only when a pill has text, so a card without pills gets no empty gap.
    if (!c.discountPill.isEmpty() || !c.voidedPill.isEmpty()) {
        auto *pills = new QHBoxLayout;
        if (!c.discountPill.isEmpty())
            pills->addWidget(staffPill(c.discountPill, kit::Shade::Amber, u"staffDiscount"_s, card));
        if (!c.voidedPill.isEmpty())
            pills->addWidget(staffPill(c.voidedPill, kit::Shade::Red, u"staffVoided"_s, card));
        pills->addStretch(1);
        card->body()->addLayout(pills);
    }
    if (!c.bestSellers.isEmpty()) {
        auto *best = new LineClampLabel(c.bestSellers, 2, card);
        best->setObjectName(u"staffBest"_s);
        card->body()->addWidget(best);
    }
    return card;
}

} // namespace

StaffSalesScreen::StaffSalesScreen(
        data::PosRepository &repo, QString currency, base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _repo(repo)
    , _currency(std::move(currency))
{
    setObjectName(u"staffSalesScreen"_s);
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->addWidget(makePageBar(this, u"staffSalesBack"_s, u"ຍອດຂາຍຕາມພະນັກງານ"_s).bar);
    // The strip has to exist before rebuild() asks it for the range. It starts on today, and the
    // explicit call below fills the first body.
    _rangeBar = new ReportRangeBar(clock, core::ReportRange::today(clock.nowLocal()), this);
    _outer->addWidget(_rangeBar);
    connect(_rangeBar, &ReportRangeBar::rangeChanged, this, &StaffSalesScreen::rebuild);
    rebuild();
}

void StaffSalesScreen::rebuild()
{
    const core::ReportRange &range = _rangeBar->range();
    // Both lists are read for the same range, so the best sellers on a card belong to the same
    // period as its sales.
    const core::StaffSalesView view = core::StaffSalesView::build(
            _repo.reports().salesByCashier(range), _repo.reports().itemsByCashier(range),
            range.label(), _currency, core::ccyWord(_currency));
    if (view.empty) {
        auto *empty = new kit::StateView(kit::StateView::Kind::Empty, u"people"_s, view.emptyText, this);
        empty->messageLabel()->setObjectName(u"staffSalesEmpty"_s);
        kit::replaceBody(_outer, _body, empty);
        return;
    }
    auto *scroll = new QScrollArea(this);
    // Makes the inner widget follow the width of the viewport; otherwise it would stay at its own
    // preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);

    auto *head = new kit::Card(inner, kit::Card::Look::Tint);
    head->setObjectName(u"staffSalesHead"_s);
    auto *headline = new kit::LaoLabel(view.headline, kit::Tone::Body, head);
    headline->setObjectName(u"staffSalesHeadline"_s);
    head->body()->addWidget(headline);
    auto *total = new StaffTotalLabel(view.totalText, head);
    total->setObjectName(u"staffSalesTotal"_s);
    head->body()->addWidget(total);
    auto *counts = new kit::LaoLabel(view.countsText, kit::Tone::Muted, head);
    counts->setObjectName(u"staffSalesCounts"_s);
    head->body()->addWidget(counts);
    list->addWidget(head);

    for (size_t i = 0; i < view.cards.size(); ++i)
        list->addWidget(staffCardWidget(view.cards[i], int(i), inner));
    if (view.groupedByName) {
        auto *note = new kit::LaoLabel(core::staffNameNote, kit::Tone::Caption, inner);
        note->setObjectName(u"staffSalesNote"_s);
        list->addWidget(note);
    }
    // Takes up the spare height, so a few cards stay at the top.
    list->addStretch(1);
    // Set once the layout is in place, as QScrollArea requires, and it takes ownership of the
    // parentless inner widget.
    scroll->setWidget(inner);
    kit::replaceBody(_outer, _body, scroll);
}

} // namespace ui
