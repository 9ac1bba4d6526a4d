/*
 * Shows all sold products in a sheet from the bottom, with a search field and a choice of sorting
 * by quantity or by revenue. The constructor builds the fixed parts once: the band, the summary,
 * the search row and the scroll area. Typing or clicking a chip only changes _query or _byQty and
 * then calls render(), which replaces the whole list from the untouched _rows.
 */
#include "ui/reports/dashboard_product_sheet.h"

#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/reports/report_colors.h"
#include "ui/reports/report_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

// Takes its own copy of the rows, so the sheet does not follow later changes of the dashboard.
// render() comes last because it needs the chips and _listHolder to exist.
DashboardProductSheet::DashboardProductSheet(std::vector<core::dashboard::RankRow> rows, QString ccySign)
    : ModalDialog(Placement::Bottom)
    , _rows(std::move(rows))
    , _ccySign(std::move(ccySign))
{
    setObjectName(QStringLiteral("productSheet"));
    setMaxCardHeightRatio(0.88);
    setMaxCardWidth(720);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(8);

    auto *band = new QWidget(card());
    band->setProperty("uiRole", QStringLiteral("dialogBand"));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 12, 8, 12);
    bandRow->addWidget(reportGlyph(QStringLiteral("format_list_numbered"), report::white(), 20, band));
    bandRow->addWidget(reportLabel(QStringLiteral("ລາຍການຂາຍ (ທຸກສິນຄ້າ)"), band, report::white(), 17, true), 1);
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("productSheetClose"));
    close->setProperty("variant", QStringLiteral("onBrand"));
    close->setIcon(materialIcon(QStringLiteral("close"), report::white()));
    connect(close, &QToolButton::clicked, this, [this] { done(false); });
    bandRow->addWidget(close);
    col->addWidget(band);

    // Summed once over all rows, so the summary keeps describing the whole period's list while a
    // search narrows the rows below. Two rows with quantities 3 and 2 count as 2 products and 5
    // pieces.
    qint64 totalQty = 0;
    base::Money totalRev;
    for (const core::dashboard::RankRow &r : _rows) {
        totalQty += r.qty;
        totalRev += r.rev;
    }
    auto *summary = reportLabel(QString::number(_rows.size()) + QStringLiteral(" ລາຍການ · ຂາຍ ")
                    + reportAmount(double(totalQty)) + QStringLiteral(" ຊິ້ນ · ") + reportAmount(totalRev.toDouble())
                    + QLatin1Char(' ') + _ccySign,
            card(), AppColors::isDark() ? QColor(0xFF, 0xA2, 0x4D) : report::deepOrange(), 13, true);
    summary->setObjectName(QStringLiteral("productSheetSummary"));
    summary->setContentsMargins(16, 4, 16, 4);
    col->addWidget(summary);

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    _search = new QLineEdit(card());
    _search->setObjectName(QStringLiteral("productSheetSearch"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ..."));
    _search->addAction(materialIcon(QStringLiteral("search"), report::muted()), QLineEdit::LeadingPosition);
    // The query is lowered once here, before sheetRows gets it, and the list is rebuilt on every
    // keystroke.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _query = text.toLower();
        render();
    });
    searchRow->addWidget(_search, 1);
    _byQtyChip = kit::makeChip(QStringLiteral("productSheetByQty"), QStringLiteral("ຈຳນວນ"), card());
    _byRevChip = kit::makeChip(QStringLiteral("productSheetByRev"), QStringLiteral("ຍອດເງິນ"), card());
    // Sets the order outright and does not toggle it, so a second click on the same chip keeps the
    // sorting.
    connect(_byQtyChip, &QPushButton::clicked, this, [this] {
        _byQty = true;
        render();
    });
    connect(_byRevChip, &QPushButton::clicked, this, [this] {
        _byQty = false;
        render();
    });
    searchRow->addWidget(_byQtyChip);
    searchRow->addWidget(_byRevChip);
    col->addLayout(searchRow);

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because the scroll area takes ownership in setWidget. Its layout is in
    // place before that call, as QScrollArea expects.
    auto *holder = new QWidget;
    _listHolder = new QVBoxLayout(holder);
    _listHolder->setContentsMargins(16, 0, 16, 0);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
    render();
}

// Rebuilds the list from the current query and order, and marks the chip that matches. The old
// list can be deleted at once, since the signals that lead here come from the search field and the
// chips, which are outside it. Deleting it also takes it out of _listHolder.
void DashboardProductSheet::render()
{
    kit::selectChip(_byQtyChip, _byQty);
    kit::selectChip(_byRevChip, !_byQty);
    delete _list;
    // Filled while it still has no parent; it joins the sheet only at the end, when _listHolder
    // takes it over.
    _list = new QWidget;
    auto *col = new QVBoxLayout(_list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // Filters the full rows each time and not the last result, so clearing the search brings every
    // product back.
    const std::vector<core::dashboard::RankRow> shown = core::dashboard::sheetRows(_rows, _query, _byQty);
    if (shown.empty()) {
        auto *empty = reportLabel(QStringLiteral("ບໍ່ພົບສິນຄ້າ"), _list, report::muted(), 14);
        empty->setObjectName(QStringLiteral("productSheetEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
    }
    const QColor top = AppColors::isDark() ? QColor(0xFF, 0xA2, 0x4D) : report::deepOrange();
    // Ranks are positions in the list as shown. After a search the first match is number 1, and
    // the first three matches, indexes 0 to 2, get the highlight.
    for (size_t i = 0; i < shown.size(); ++i) {
        const core::dashboard::RankRow &r = shown[i];
        auto *row = new QWidget(_list);
        row->setObjectName(QStringLiteral("productSheetRow"));
        row->setProperty("highlighted", i < 3);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        auto *rank = reportLabel(QString::number(i + 1), row, i < 3 ? top : report::muted(), 13, true);
        rank->setObjectName(QStringLiteral("productSheetRank"));
        rank->setFixedWidth(28);
        h->addWidget(rank);
        auto *name = reportLabel(r.name, row, report::strong(), 14);
        name->setObjectName(QStringLiteral("productSheetName"));
        // Ignoring the label's own width keeps a long product name from widening the row; the
        // stretch then gives it whatever the rank and the figures leave.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        auto *figures = new QVBoxLayout;
        auto *qty = reportLabel(QStringLiteral("×") + QString::number(r.qty), row, top, 13, true);
        qty->setObjectName(QStringLiteral("productSheetQty"));
        qty->setAlignment(Qt::AlignRight);
        figures->addWidget(qty);
        auto *rev = reportLabel(reportAmount(r.rev.toDouble()) + QLatin1Char(' ') + _ccySign, row, report::muted(), 11);
        rev->setAlignment(Qt::AlignRight);
        figures->addWidget(rev);
        h->addLayout(figures);
        col->addWidget(row);
    }
    // Takes up the spare height so that a short list stays at the top and its rows are not spread
    // apart.
    col->addStretch(1);
    _listHolder->addWidget(_list);
}

} // namespace ui

#include "moc_dashboard_product_sheet.cpp"
