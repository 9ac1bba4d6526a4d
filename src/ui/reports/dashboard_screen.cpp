/*
 * Shows the sales of a chosen period as two scrolling tabs, income and expenses, below a title bar
 * and a period bar. The model holds the data and the filters; its `changed` signal runs `rebuild`,
 * which works the figures out anew and replaces the period bar and both pages. User actions go
 * back to the model or open dialogs whose callbacks can outlive the screen, hence the QPointer
 * guards. `_busy` lets one long action, export or rollup, run at a time.
 */
#include "ui/reports/dashboard_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "data/reports/bill_corrections.h"
#include "core/money/ccy_split.h"
#include "core/money/shop_currency.h"
#include "core/reports/dashboard_body.h"
#include "core/sale/expense_cat.h"
#include "core/staff/perms.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/reports/dashboard_cards.h"
#include "ui/reports/dashboard_product_sheet.h"
#include "ui/reports/dashboard_range_pick.h"
#include "ui/reports/profit_share_dialog.h"
#include "ui/reports/report_colors.h"
#include "ui/reports/report_overview.h"
#include "ui/reports/report_period_bar.h"
#include "ui/reports/report_widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Gives back the scroll area and, through `holder`, the layout of its inner widget. That layout
// stays for the life of the screen, while `rebuild` swaps the single page inside it.
QScrollArea *dashScroll(QVBoxLayout *&holder)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    holder = new QVBoxLayout(inner);
    holder->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

// `products` and `user` are moved away in the initialiser list, so the body must read `_user` and
// the model instead. The three holder layouts have to exist before the model starts, because
// `rebuild` adds widgets to them.
SalesDashboardScreen::SalesDashboardScreen(
        SalesDashboardModel::Services services, QList<core::Product> products, std::optional<core::ShopUser> user,
        QWidget *parent)
    : QWidget(parent)
    , _model(new SalesDashboardModel(services, std::move(products), this))
    , _perms(services.perms)
    , _user(std::move(user))
{
    setObjectName(QStringLiteral("salesDashboard"));
    kit::setRole(this, QStringLiteral("plainPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Without a locale service the title is looked up under "lo". The text is fetched once, when
    // the bar is built.
    const PageBar bar = makePageBar(this, QStringLiteral("dashBack"),
            AppLocale::get(QStringLiteral("dashboard"),
                    services.locale ? services.locale->value() : QStringLiteral("lo")));
    bar.title->setObjectName(QStringLiteral("dashTitle"));
    auto *rollup = new QToolButton(bar.bar);
    rollup->setObjectName(QStringLiteral("dashRollup"));
    rollup->setToolTip(QStringLiteral("ອັບເດດສະຫຼຸບ (ຕົ້ນທຶນ/ກຳໄລ)"));
    rollup->setAccessibleName(rollup->toolTip());
    rollup->setIcon(materialIcon(QStringLiteral("sync"), AppColors::textStrong()));
    rollup->setIconSize(QSize(24, 24));
    connect(rollup, &QToolButton::clicked, this, &SalesDashboardScreen::runRollup);
    bar.row->addWidget(rollup);
    auto *exportButton = new QToolButton(bar.bar);
    exportButton->setObjectName(QStringLiteral("dashExport"));
    exportButton->setToolTip(QStringLiteral("ສົ່ງອອກ Excel (ຄົບທຸກບິນ)"));
    exportButton->setAccessibleName(exportButton->toolTip());
    exportButton->setIcon(materialIcon(QStringLiteral("table_view"), AppColors::textStrong()));
    exportButton->setIconSize(QSize(24, 24));
    // The export right is read once here; `rebuild` leaves the title bar alone.
    exportButton->setVisible(_model->canExport());
    connect(exportButton, &QToolButton::clicked, this, &SalesDashboardScreen::runExport);
    bar.row->addWidget(exportButton);
    // Who changed which bill: the change history, opened by its page.
    auto *history = new QToolButton(bar.bar);
    history->setObjectName(QStringLiteral("dashHistory"));
    history->setToolTip(QStringLiteral("ປະຫວັດການແກ້ໄຂ"));
    history->setAccessibleName(history->toolTip());
    history->setIcon(materialIcon(QStringLiteral("history"), AppColors::textStrong()));
    history->setIconSize(QSize(24, 24));
    connect(history, &QToolButton::clicked, this, [this] {
        // The history page needs the user in its arguments, so without one the click does nothing.
        if (_user)
            openPageOrPlaceholder(this, pages::audit, QStringLiteral("ປະຫວັດການແກ້ໄຂ"), ShopArgs{*_user, std::nullopt});
    });
    bar.row->addWidget(history);
    col->addWidget(bar.bar);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("dashTabs"));
    _tabs->addTab(QStringLiteral("ລາຍຮັບ"));
    _tabs->addTab(QStringLiteral("ລາຍຈ່າຍ"));
    _tabs->setExpanding(true);
    col->addWidget(_tabs);
    _periodHolder = new QVBoxLayout;
    _periodHolder->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_periodHolder);
    auto *divider = new QFrame(this);
    kit::setRole(divider, QStringLiteral("divider"));
    col->addWidget(divider);
    _pages = new QStackedWidget(this);
    // The pages must be added in the same order as the tabs, since the tab index is used directly
    // as the page index: 0 is income, 1 is expenses.
    _pages->addWidget(dashScroll(_incomeHolder));
    _pages->addWidget(dashScroll(_expenseHolder));
    col->addWidget(_pages, 1);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    // Bill rows read this member when clicked, so replacing it also changes what rows already on
    // the page open.
    _openBill = [this](const core::Order &order) { openBill(order); };
    connect(_model, &SalesDashboardModel::changed, this, &SalesDashboardScreen::rebuild);
    // The signal is connected before the start so that no change is missed, and the direct
    // `rebuild` fills the pages even if the start reports nothing at once.
    _model->start();
    rebuild();
}

// A long action may still be waiting when the screen goes. Its own clean-up is skipped without a
// screen, so the progress dialog is ended here, and the `isFinished` test keeps it from being
// ended twice.
SalesDashboardScreen::~SalesDashboardScreen()
{
    _model->close();
    if (_progress && !_progress->isFinished())
        _progress->done(false);
}

void SalesDashboardScreen::rebuildPeriodBar()
{
    // Deleting a widget also takes it out of its layout, so the holder never has two bars. The
    // branch box is built again with it, from the model's present list.
    delete _periodBar;
    QComboBox *branch = nullptr;
    const std::vector<data::BranchEntry> &branches = _model->branches();
    if (!branches.empty()) {
        branch = new QComboBox;
        branch->setObjectName(QStringLiteral("dashBranch"));
        branch->addItem(QStringLiteral("ທຸກສາຂາ"));
        // Entry 0 means all branches, so branch i sits at entry i + 1: a match at i = 1 selects
        // entry 2. An id that is no longer in the list leaves entry 0 selected.
        int current = 0;
        for (size_t i = 0; i < branches.size(); ++i) {
            branch->addItem(branches[i].name, branches[i].id);
            if (_model->branchId() == branches[i].id)
                current = int(i) + 1;
        }
        branch->setCurrentIndex(current);
        // `activated` fires only when the user picks an entry, not for `setCurrentIndex`, so
        // building the box does not change the filter.
        connect(branch, &QComboBox::activated, this, [this, branch](int index) {
            const QVariant id = branch->itemData(index);
            _model->setBranchId(index == 0 ? std::nullopt : std::optional<QString>(id.toString()));
        });
    }
    QPointer<SalesDashboardScreen> self(this);
    // The bar shows the range as text only for the "Custom" preset; the others pass an empty
    // string.
    _periodBar = new ReportPeriodBar(_model->preset(), _model->preset() == u"Custom" ? _model->rangeText() : QString(),
            [self](const QString &key) {
                if (self)
                    self->_model->selectPreset(key);
            },
            [self] {
                if (!self)
                    return;
                const QDate today = self->_model->now().date();
                // A preset without a range starts the picker on today for both ends. `self` is
                // tested again in the inner callback because the screen may close while the picker
                // is open.
                const core::DayRange range = self->_model->range().value_or(core::DayRange{today, today});
                pickDashboardRange(self, range, [self](const core::DayRange &picked) {
                    if (self)
                        self->_model->setCustomRange(picked.first, picked.last);
                });
            },
            branch, this);
    _periodHolder->addWidget(_periodBar);
}

// Starts from the model's full lists each time: filter by range and branch, pick the source of the
// figures, fill the report data, then build the pages from it. `_ranking` is kept for the sheet
// that lists all products.
void SalesDashboardScreen::rebuild()
{
    rebuildPeriodBar();
    const std::optional<QString> &branchId = _model->branchId();
    const QList<core::Order> orders = core::dashboard::periodOrders(_model->orders(), _model->range(), branchId);
    const QList<core::Expense> expenses = core::dashboard::periodExpenses(_model->allExpenses(), _model->range(), branchId);
    data::DashboardLoader &loader = _model->loader();
    const std::optional<data::DashboardStats> &stats = loader.stats();
    // The rollup holds every branch together: with a branch chosen its figures are not the
    // branch's, so they serve only without a filter.
    const bool rollupInUse = stats && stats->days > 0 && !branchId;
    std::optional<core::dashboard::RollupHeadline> rollup;
    // A missing sales sum counts as zero and a negative one is raised to zero, and likewise for
    // the bill count: -2 bills become 0. Costs, cash and transfer go in as the loader has them.
    if (rollupInUse)
        rollup = core::dashboard::RollupHeadline{stats->sales.value_or(base::Money()).atLeastZero(),
                double(std::max<qint64>(0, stats->bills.value_or(0))), stats->cogs, stats->cash,
                stats->transfer};
    // Asked for by branch, so unlike the rollup it can serve with a filter on. It may be empty,
    // and the uses below test for that.
    const std::optional<core::DetailFigures> detail = loader.detailFor(branchId);
    const core::CostMap costs = loader.costMap();
    const core::dashboard::BodyFigures f = core::dashboard::bodyFigures(
            orders, expenses, costs, rollup, detail, _model->currency());
    _ranking = f.ranking;
    const bool profitRight = _perms.can(QStringLiteral("report.profit"));
    const QString sign = core::ccySign(_model->currency());

    core::ReportData d;
    d.periodLabel = core::dashboard::periodLabelOf(_model->preset(), _model->range());
    d.compareLabel = core::dashboard::compareLabelOf(_model->preset());
    d.currencySign = sign;
    d.sales = f.sales;
    d.bills = f.bills;
    d.cogs = f.cogs;
    d.expenses = f.expenseTotal;
    // Without earlier figures for this branch the four previous-period fields keep their defaults.
    if (const std::optional<core::dashboard::PrevFigures> prev = loader.prevFor(branchId)) {
        d.prevSales = prev->sales;
        d.prevBills = qint64(prev->bills);
        const auto [prevStart, prevEnd] = core::dashboard::prevRange(_model->preset(), _model->range(), _model->now());
        const base::Money prevExpenses = core::dashboard::expensesBetween(
                _model->allExpenses(), prevStart, prevEnd, branchId, _model->currency());
        d.prevExpenses = prevExpenses;
        // Sales and cost come from the loader but the expenses from the model's own list, cut to
        // the previous range: 1,000 sales less 600 cost less 150 expenses gives 250.
        d.prevProfit = prev->sales - prev->cogs - prevExpenses;
    }
    d.cash = f.cash;
    d.transfer = f.transfer;
    // Credit is taken from the detail alone; while there is none it shows as zero, even if the
    // rollup supplies the other sums.
    d.credit = detail ? detail->credit : base::Money();
    d.outstanding = _model->outstanding();
    const core::dashboard::ChartSeries chart = core::dashboard::chartData(detail, _model->range(), _model->now().date());
    d.chartPoints = chart.points;
    d.chartTitle = chart.title;
    for (size_t i = 0; i < f.ranking.size() && i < 5; ++i)
        d.topProducts.append(QVariantMap{{QStringLiteral("name"), f.ranking[i].name},
                {QStringLiteral("qty"), f.ranking[i].qty}, {QStringLiteral("rev"), f.ranking[i].rev.toDouble()}});
    // The link appears from the sixth product on: with five the card already shows them all, with
    // six one would be hidden.
    if (f.ranking.size() > 5) {
        QPointer<SalesDashboardScreen> self(this);
        d.onSeeAll = [self] {
            if (self)
                self->showAllProducts();
        };
    }
    d.deliveryCount = f.dCount;
    d.deliverySales = f.dSales;
    d.deliveryFee = f.dFee;
    d.showProfit = profitRight;
    // Needs at least two zones and a detail with table rows. The total passed along is the
    // detail's own sales, not `f.sales`, so that the rows and their total come from one source.
    if (detail && _model->zones().size() >= 2 && !detail->tbl.isEmpty())
        d.zoneCard = zoneSalesCard(core::dashboard::zoneRows(detail->tbl, _model->zones(), detail->sales), sign, nullptr);
    if (profitRight) {
        // The currency section's source: the detail with sales, else the listed bills while
        // the rollup covers no day, else the rollup's baht sums.
        core::CcySplit split;
        base::Money sales = f.sales;
        base::Money cogs = f.cogs;
        // The split, sales and cost are switched together, because the section sets them against
        // each other and mixed sources would not add up. A detail whose sales are zero or less
        // falls through to the next source.
        if (detail && detail->sales.isPositive()) {
            split = detail->ccy;
            sales = detail->sales;
            cogs = detail->cogs;
        } else if (!rollupInUse) {
            const core::CostMap foreign = loader.costForeignMap();
            for (const core::Order &o : orders) {
                // Voided bills stay in the list for display but must not count as sales or cost
                // here.
                if (o.status == u"voided")
                    continue;
                const core::CcySplit one = core::splitOrderByCurrency(o.toJson(), costs, foreign);
                split.thbSales += one.thbSales;
                split.thbSalesKip += one.thbSalesKip;
                split.thbCogs += one.thbCogs;
                split.thbCogsKip += one.thbCogsKip;
            }
        } else {
            // `stats` is certain to hold a value here, since `rollupInUse` is true only when it
            // does.
            split = stats->ccy;
        }
        // The result may be empty, in which case the currency section is left out.
        if (const auto blocks = core::dashboard::ccyBlocks(
                    split, sales, cogs, f.expenseTotal, expenses))
            d.extraSections.append(new CcyProfitSection(*blocks));
        // The shares split the net profit: shown only to whom may see it.
        QPointer<SalesDashboardScreen> self(this);
        d.extraSections.append(profitShareSection(_model->profitShares(), f.profit, sign, [self] {
            if (self)
                self->editProfitShares();
        }, nullptr));
    }
    _data = d;

    // The old page takes its child widgets with it and leaves the holder. The new one is filled
    // completely before it is added.
    delete _income;
    _income = new QWidget;
    auto *col = new QVBoxLayout(_income);
    col->setContentsMargins(0, 12, 0, 16);
    col->setSpacing(12);
    // Shown while neither source has figures. Choosing a branch rules out the rollup, so the
    // notice can come back until there is a detail for that branch.
    if (!rollupInUse && !detail) {
        auto *notice = new QWidget(_income);
        notice->setObjectName(QStringLiteral("dashLoading"));
        auto *h = new QHBoxLayout(notice);
        h->setContentsMargins(16, 0, 16, 0);
        auto *spin = new QProgressBar(notice);
        // Equal minimum and maximum turn the bar into a busy indicator without a percentage.
        spin->setRange(0, 0);
        spin->setFixedSize(40, 6);
        kit::setRole(spin, QStringLiteral("stepProgress"));
        h->addWidget(spin);
        h->addWidget(reportLabel(QStringLiteral("ກຳລັງໂຫຼດຍອດ — ຖ້າບໍ່ຂຶ້ນ ກົດປຸ່ມ 🔄 ເທິງຂວາ"), notice, report::muted(), 12), 1);
        col->addWidget(notice);
    }
    col->addWidget(new ReportOverview(d, _income));
    col->addWidget(dashboardSectionHeader(_income));
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(16, 0, 16, 0);
    rows->setSpacing(8);
    // Caps the number of row widgets, as each bill costs a button with several labels: of 300
    // orders the first 120 get a row, in the order of the filtered list.
    for (int i = 0; i < orders.size() && i < 120; ++i)
        rows->addWidget(billRow(orders[i], _income));
    col->addLayout(rows);
    // The bill count can come from the rollup or the detail and so exceed the orders held here;
    // for example, 500 listed against 820 counted brings up the note.
    if (orders.size() < f.bills) {
        auto *note = reportLabel(QStringLiteral("ໂຊ ") + QString::number(orders.size())
                        + QStringLiteral(" ບິນລ່າສຸດ · ຍອດສະຫຼຸບ(ດ້ານເທິງ)ນັບຄົບທັງ ") + QString::number(f.bills)
                        + QStringLiteral(" ບິນ — ເລືອກຊ່ວງແຄບລົງຖ້າຢາກເບິ່ງບິນເກົ່າ"),
                _income, report::muted(), 12);
        note->setObjectName(QStringLiteral("dashListNote"));
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        col->addWidget(note);
    }
    col->addStretch(1);
    _incomeHolder->addWidget(_income);

    delete _expense;
    _expense = expensePage(expenses);
    _expenseHolder->addWidget(_expense);
}

// The whole row is one button with its labels laid out on top. A voided bill keeps its place but
// turns red, with its title struck through; the id and the voided state are also set as properties
// on the button.
QWidget *SalesDashboardScreen::billRow(const core::Order &order, QWidget *parent)
{
    const bool voided = order.status == u"voided";
    auto *row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("billRow"));
    row->setProperty("voided", voided);
    row->setProperty("orderId", order.id);
    kit::setRole(row, voided ? QStringLiteral("billRowVoided") : QStringLiteral("billRowPlain"));
    row->setMinimumHeight(64);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    auto *badge = new kit::IconBadge(QStringLiteral("Q") + QString::number(order.queueNumber), -1, row);
    badge->setObjectName(QStringLiteral("billBadge"));
    badge->setFixedSize(40, 40);
    badge->setColors(report::faded(voided ? report::red() : report::orange(), 0.15), voided ? report::red() : report::orange());
    h->addWidget(badge);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    auto *title = reportLabel(QStringLiteral("ບິນ #") + order.id, row, report::strong(), 14, true);
    title->setObjectName(QStringLiteral("billTitle"));
    // Ignoring the width hint lets a long bill id be cut off instead of widening the row and
    // pushing the amount out of view.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont tf = title->font();
    tf.setStrikeOut(voided);
    title->setFont(tf);
    titleRow->addWidget(title, 1);
    // The id alone decides this chip; the prefix match is case-sensitive.
    if (order.id.startsWith(QLatin1String("BKD-"))) {
        auto *chip = reportLabel(QStringLiteral("ຍ້ອນຫຼັງ"), row, report::blue(), 11, true);
        chip->setObjectName(QStringLiteral("backdatedChip"));
        titleRow->addWidget(chip);
    }
    col->addLayout(titleRow);
    // Converted to local time before formatting, so a bill near midnight shows the day of this
    // machine's time zone.
    auto *sub = reportLabel(order.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM HH:mm"))
                    + QStringLiteral(" | ") + order.paymentMethod,
            row, report::muted(), 12);
    sub->setObjectName(QStringLiteral("billSub"));
    col->addWidget(sub);
    h->addLayout(col, 1);
    // Uses the currency of the bill itself, which need not be the one the page's totals are in.
    auto *amount = reportLabel(reportAmount(order.finalAmount.toDouble()) + QLatin1Char(' ')
                    + core::ccySign(order.finalAmount.currency()),
            row, voided ? report::red() : report::strong(), 14, true);
    amount->setObjectName(QStringLiteral("billAmount"));
    h->addWidget(amount);
    // The click comes long after the caller's list is gone, so the handler keeps its own copy
    // rather than the reference.
    const core::Order copy = order;
    connect(row, &QPushButton::clicked, this, [this, copy] {
        if (_openBill)
            _openBill(copy);
    });
    return row;
}

// Expects the list already cut to the period and branch. The page is returned without a parent;
// adding it to the holder layout gives it one. An empty list yields just a centred message.
QWidget *SalesDashboardScreen::expensePage(const QList<core::Expense> &expenses)
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(8);
    const QString sign = core::ccySign(_model->currency());
    if (expenses.isEmpty()) {
        auto *none = reportLabel(QStringLiteral("ບໍ່ມີລາຍຈ່າຍ"), page, report::muted(), 14);
        none->setObjectName(QStringLiteral("dashNoExpenses"));
        none->setAlignment(Qt::AlignCenter);
        col->addStretch(1);
        col->addWidget(none);
        col->addStretch(1);
        return page;
    }
    col->addWidget(expenseByCategoryCard(
            core::dashboard::expensesByCategory(expenses, _model->currency()), sign, page));
    col->addWidget(reportLabel(QStringLiteral("ລາຍການທັງໝົດ"), page, report::strong(), 14, true));
    for (const core::Expense &e : expenses) {
        const core::ExpenseCat &cat = core::expenseCatOf(e.category);
        auto *row = new QWidget(page);
        row->setObjectName(QStringLiteral("expenseRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *icon = new kit::IconBadge(materialGlyph(cat.icon.toString()), 10, row);
        // The badge text is an icon glyph, so it needs the icon font; the default font would not
        // draw the symbol.
        icon->setFont(materialFont(18));
        icon->setFixedSize(36, 36);
        // The category colour is a packed ARGB number. It is used in full for the glyph and at 15
        // % strength behind it.
        const QColor color = QColor::fromRgba(QRgb(cat.color));
        icon->setColors(report::faded(color, 0.15), color);
        h->addWidget(icon);
        auto *text = new QVBoxLayout;
        text->addWidget(reportLabel(e.title, row, report::strong(), 13, true));
        text->addWidget(reportLabel(cat.label.toString() + QStringLiteral(" · ")
                        + e.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                row, report::muted(), 12));
        h->addLayout(text, 1);
        h->addWidget(reportLabel(QStringLiteral("-") + reportAmount(e.amount.toDouble()), row, report::red(), 13, true));
        col->addWidget(row);
    }
    col->addStretch(1);
    return page;
}

// Collects what the bill dialog may do. Each action is set only if its service exists, so the
// screen can run without a printer, corrections or an editor. The callbacks hold copies of the
// order, id and currency, but `corrections` is a plain pointer that has to outlive the dialog.
BillArgs SalesDashboardScreen::billArgs(const core::Order &order)
{
    BillArgs args;
    args.order = order;
    args.products = _model->products();
    const SalesDashboardModel::Services &services = _model->services();
    QPointer<SalesDashboardScreen> self(this);
    const QString id = order.id;
    if (services.printReceipt) {
        args.onPrint = [self, order, print = services.printReceipt] {
            if (!self)
                return;
            // The lambda captures nothing on purpose: a coroutine reads captures from the lambda
            // object, which is gone after the first wait, whereas parameters are kept in the
            // coroutine's own frame.
            auto run = [](QPointer<SalesDashboardScreen> screen, decltype(print) printer, core::Order bill,
                               DashboardShopInfo shop) -> QCoro::Task<> {
                try {
                    // Both the call and the wait lie inside the try, so a printer that fails at
                    // once and one that fails later are reported the same way.
                    auto job = printer(std::move(bill), std::move(shop));
                    co_await job;
                } catch (const std::exception &e) {
                    base::logLine(QStringLiteral("History Print Error: ") + base::errorText(e));
                    showPrinterProblem(screen, printerProblemOf(e)); // the current screen when the dashboard is gone
                }
            };
            base::spawn(run(self, print, order, self->_model->shopInfo()), QStringLiteral("dashboard reprint"));
        };
    }
    data::BillCorrections *corrections = services.corrections;
    if (!corrections)
        return args;
    // Reached only with a corrections store; without one the function has already returned and the
    // flag is left as it was.
    args.readOnly = false;
    // Every failure is shown, the store's own "ບໍ່ພົບບິນ …" included; nothing is half written.
    const auto attempt = [self](const std::function<void()> &write, const QString &done) {
        try {
            write();
            if (self && !done.isEmpty())
                showMessageBar(self, done, MessageKind::Success, 4000);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("dashboard bill correction: ") + base::errorText(e));
            showErrorDialog(self, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        }
    };
    const QString currency = _model->currency();
    args.onChangePayment = [attempt, corrections, id, currency](
                                   const QString &method, const std::optional<base::Json> &split) {
        // Capturing by reference works because `attempt` runs the write before it returns; it must
        // not be stored for later.
        attempt([&] { corrections->changePayment(id, method, split, currency); },
                QStringLiteral("ແກ້ວິທີຊຳລະແລ້ວ ✅"));
    };
    args.onVoid = [attempt, corrections, id, self, currency](const QString &reason) {
        bool voided = false;
        // The empty text keeps `attempt` from announcing success, since the store can also answer
        // false without an error. If it throws, `voided` stays false and only the error dialog
        // appears.
        attempt([&] { voided = corrections->voidBill(id, reason, currency); }, QString());
        if (voided)
            showMessageBar(self, QStringLiteral("ຍົກເລີກບິນສຳເລັດ!"), MessageKind::Success, 4000);
    };
    if (services.openEditor) {
        args.onEdit = [self, attempt, corrections, currency, open = services.openEditor](const core::Order &old) {
            if (!self)
                return;
            // The correction needs both the bill as it was and as edited, so the old one is copied
            // into the save callback. Nothing is written until the editor calls it.
            open(self, old, self->_model->products(), [attempt, corrections, old, currency](const core::Order &edited) {
                attempt([&] { corrections->editBill(old, edited, currency); }, QStringLiteral("ແກ້ໄຂບິນສຳເລັດ!"));
            });
        };
    }
    return args;
}

void SalesDashboardScreen::openBill(const core::Order &order)
{
    // A false result means no dialog was opened; it goes to the log and the user sees nothing.
    if (!openBillDialog(this, billArgs(order)))
        base::logLine(QStringLiteral("dashboard: the bill dialog is not available"));
}

void SalesDashboardScreen::showAllProducts()
{
    // Uses the ranking left by the last `rebuild`, so the sheet matches the period and branch on
    // the page.
    auto *sheet = new DashboardProductSheet(_ranking, core::ccySign(_model->currency()));
    sheet->open(this);
}

void SalesDashboardScreen::editProfitShares()
{
    QPointer<SalesDashboardScreen> self(this);
    auto *dialog = new ProfitShareDialog(_model->profitShares());
    connect(dialog, &ModalDialog::finished, this, [self, dialog](bool) {
        // The dialog's result decides, not the signal's flag: an empty result means there is
        // nothing to save.
        if (!self || !dialog->result())
            return;
        auto run = [](QPointer<SalesDashboardScreen> screen, QList<core::ProfitShare> shares) -> QCoro::Task<> {
            try {
                // `screen` was tested just before the start, so its first use needs no check.
                // After the wait it must be tested again, because the screen may have closed
                // during the save.
                auto write = screen->_model->saveProfitShares(std::move(shares));
                co_await write;
                if (screen)
                    showMessageBar(screen, QStringLiteral("☁️ ບັນທຶກການແບ່ງກຳໄລແລ້ວ"), MessageKind::Success, 4000);
            } catch (const std::exception &e) {
                if (screen)
                    showErrorDialog(screen, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
            }
        };
        // The shares are copied out of the dialog here, so the save does not depend on how long
        // the dialog lives.
        base::spawn(run(self, *dialog->result()), QStringLiteral("dashboard: profit shares"));
    });
    dialog->open(this);
}

void SalesDashboardScreen::runExport()
{
    // A click while either long action is running is dropped, not queued.
    if (!_busy)
        base::spawn(longAction(false), QStringLiteral("dashboard: export"));
}

void SalesDashboardScreen::runRollup()
{
    if (!_busy)
        base::spawn(longAction(true), QStringLiteral("dashboard: rollup rebuild"));
}

// Runs the rollup or the export behind a progress dialog. `this` is not kept alive by the
// coroutine, so after a wait no member may be touched until `self` has been tested.
QCoro::Task<> SalesDashboardScreen::longAction(bool rollup)
{
    QPointer<SalesDashboardScreen> self(this);
    // Set before the first wait, so a second click already finds it.
    _busy = true;
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("dashProgress"));
    // The user cannot dismiss the dialog, so each way out must end it: `closeDialog` below, or the
    // destructor if the screen closes first.
    dialog->setDismissible(false);
    dialog->setMaxCardWidth(320);
    auto *col = new QVBoxLayout(dialog->card());
    col->setContentsMargins(24, 20, 24, 20);
    auto *spin = new QProgressBar(dialog->card());
    spin->setRange(0, 0);
    spin->setFixedHeight(6);
    kit::setRole(spin, QStringLiteral("stepProgress"));
    col->addWidget(spin);
    auto *label = new QLabel(QStringLiteral("ກຳລັງເລີ່ມ..."), dialog->card());
    label->setObjectName(QStringLiteral("dashProgressText"));
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
    _progress = dialog;
    dialog->open(this);
    // The model may still report progress after the dialog and its label are gone; such calls then
    // do nothing.
    QPointer<QLabel> text(label);
    const auto setText = [text](const QString &t) {
        if (text)
            text->setText(t);
    };
    // Closed once, and only while the screen is still there (its closing closes it).
    const auto closeDialog = [self] {
        if (self && self->_progress && !self->_progress->isFinished())
            self->_progress->done(false);
    };
    // An error is only noted in the catch block and shown after the progress dialog has closed, so
    // the two never overlap.
    std::optional<QString> failure;
    QString failureText;
    try {
        if (rollup) {
            auto run = _model->manualRollup(setText);
            co_await run;
        } else {
            // The expenses are filtered before the wait, so a change of period or branch during
            // the export does not alter them.
            const QList<core::Expense> expenses =
                    core::dashboard::periodExpenses(_model->allExpenses(), _model->range(), _model->branchId());
            // The profit right goes along with the data, so the export is told whether this user
            // may see profit.
            auto run = _model->exportAllExcel(expenses, _perms.can(QStringLiteral("report.profit")), setText);
            co_await run;
        }
    } catch (const std::exception &e) {
        failure = rollup ? QStringLiteral("ອັບເດດບໍ່ໄດ້") : QStringLiteral("ສົ່ງອອກບໍ່ໄດ້");
        failureText = errorText(e);
    }
    // With the screen gone, its destructor has already ended the dialog, and `_busy` no longer
    // exists to be reset.
    if (!self)
        co_return;
    // Reached after success and after a caught error alike, so a failed run does not block the
    // next one.
    _busy = false;
    closeDialog();
    if (failure)
        showErrorDialog(this, *failure, failureText);
    else
        showMessageBar(self, rollup ? QStringLiteral("✅ ອັບເດດສະຫຼຸບແລ້ວ (ຕົ້ນທຶນ/ກຳໄລ)") : QStringLiteral("✅ ສົ່ງອອກ Excel ຄົບທຸກບິນແລ້ວ"),
                MessageKind::Success, 4000);
}

} // namespace ui

#include "moc_dashboard_screen.cpp"
