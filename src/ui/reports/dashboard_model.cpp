/*
 * Holds what the sales dashboard shows and decides when it is read again. start() has to come
 * first: it opens the model, sets the period, reads the lists, begins a load and subscribes to
 * changes. From then on a new period or a changed order re-reads the bills and loads the figures,
 * and changed() tells the view to rebuild. The _open flag, lowered by close(), is what the
 * callbacks test before they act. The coroutines hold a QPointer wherever they touch the model
 * after a wait, since it may be deleted meanwhile.
 */
#include "ui/reports/dashboard_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "core/money/shop_finance.h"
#include "core/reports/dashboard_body.h"
#include "core/sale/expense_cat.h"
#include "core/shop/shop_prefs.h"
#include "core/tables/table_prefs.h"
#include "data/reports/local_stats.h"
#include "docs/excel_service.h"

#include <QPointer>

#include <utility>

namespace ui {

// The loader is built from _source and _products, so both must stay declared before _loader in the
// class; members are initialised in that order. The services are held by reference and must
// outlive the model.
SalesDashboardModel::SalesDashboardModel(Services services, QList<core::Product> products, QObject *parent)
    : QObject(parent)
    , _services(services)
    , _source(services.source)
    , _stats(services.stats)
    , _prefs(services.prefs)
    , _clock(services.clock)
    , _excel(services.excel)
    , _products(std::move(products))
    , _loader(std::make_unique<data::DashboardLoader>(_source.docs(), services.stats, services.count, _source.shopId(), _products, services.clock))
{
    connect(_loader.get(), &data::DashboardLoader::changed, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
}

SalesDashboardModel::~SalesDashboardModel() = default;

// The order matters: loadShopInfo() returns at once unless _open is set, and readLists() reads the
// bills of _range, so both are set before those calls.
void SalesDashboardModel::start()
{
    _open = true;
    _loader->setShown(true);
    const core::TablePlan plan = core::readTablePlan(_prefs);
    _zones = plan.zones;
    const QDate today = _clock.nowLocal().date();
    _range = core::DayRange{today, today};
    _preset = QStringLiteral("Today");
    readLists();
    base::spawn(loadShopInfo(), QStringLiteral("dashboard: shop details"));
    startLoad();
    // A changed order refreshes the bill list at once but delays the figures, which are the
    // costlier part to wait for; other collections re-read the lists without loading figures.
    _watch = _source.watch(this, [this](const QString &collection) {
        if (!_open)
            return;
        if (collection == u"orders") {
            readOrders();
            // A burst of changes gives one reload, after the last.
            if (_refresh)
                _clock.cancel(_refresh);
            // Each change replaces the pending timer. With the 800 ms delay, changes at 0, 500 and
            // 900 ms give a single load at 1700 ms.
            _refresh = _clock.callAfter(_refreshDelayMs, this, [this] {
                // The timer has fired, so its handle is cleared before anything else can try to
                // cancel it.
                _refresh = 0;
                if (_open)
                    startLoad();
            });
        } else {
            readLists();
        }
        Q_EMIT changed();
    });
}

// Lowers _open first, so a callback that still arrives does nothing. The pending refresh is
// cancelled and its handle zeroed in one step, which leaves a second call nothing to cancel.
void SalesDashboardModel::close()
{
    _open = false;
    _loader->setShown(false);
    disconnect(_watch);
    if (_refresh)
        _clock.cancel(std::exchange(_refresh, 0));
}

// Hands the period to the loader before the load begins. The call does not wait: results come back
// through the loader's changed signal, which the constructor passes on while the model is open.
void SalesDashboardModel::startLoad()
{
    ++_statsLoads;
    _loader->setPeriod(_preset, _range, _clock.nowLocal());
    base::spawn(_loader->loadStats(currency()), QStringLiteral("dashboard: figures"));
}

void SalesDashboardModel::readOrders()
{
    _orders = _source.orders(rangeStartMs(), rangeEndMs(), currency());
}

void SalesDashboardModel::readLists()
{
    readOrders();
    _expenses = _source.expenses(currency());
    _outstanding = _source.outstanding(currency());
    _branches = _source.branches();
    // Drops the branch filter when its branch has gone from the list. With "b2" chosen and only
    // "b1" and "b3" left, the filter is cleared and would otherwise point at a branch nobody can
    // pick.
    if (_branchId) {
        bool known = false;
        for (const data::BranchEntry &b : _branches)
            known = known || b.id == *_branchId;
        if (!known)
            _branchId.reset();
    }
}

// A name outside the four tested here is stored as "Year", which is also how the year preset
// itself gets its name.
void SalesDashboardModel::selectPreset(const QString &preset)
{
    _range = core::dashboard::presetRange(preset, _clock.nowLocal());
    const bool known = preset == u"Today" || preset == u"Yesterday" || preset == u"7d" || preset == u"Month";
    _preset = known ? preset : QStringLiteral("Year");
    readOrders();
    startLoad();
    Q_EMIT changed();
}

void SalesDashboardModel::setCustomRange(const QDate &first, const QDate &last)
{
    _range = core::DayRange{first, last};
    _preset = QStringLiteral("Custom");
    readOrders();
    startLoad();
    Q_EMIT changed();
}

// Worked out from the range and the present time on each call and not stored, so it follows a
// change of _range at once.
qint64 SalesDashboardModel::rangeStartMs() const
{
    return core::dashboard::rangeMs(_range, _clock.nowLocal()).first;
}

qint64 SalesDashboardModel::rangeEndMs() const
{
    return core::dashboard::rangeMs(_range, _clock.nowLocal()).second;
}

const QString &SalesDashboardModel::currency() const
{
    return _services.finance.code();
}

bool SalesDashboardModel::isDeviceInDate(qint64 ms) const
{
    return core::dashboard::isInDate(ms, _range);
}

QDateTime SalesDashboardModel::now() const
{
    return _clock.nowLocal();
}

// The year is left out, so a range from 28 February to 3 March reads "28/02 – 03/03".
QString SalesDashboardModel::rangeText() const
{
    if (!_range)
        return {};
    return _range->first.toString(QStringLiteral("dd/MM")) + QStringLiteral(" – ")
            + _range->last.toString(QStringLiteral("dd/MM"));
}

// Only stores the choice and announces it; none of the lists read here depend on the branch, so
// nothing is loaded again.
void SalesDashboardModel::setBranchId(std::optional<QString> branchId)
{
    _branchId = std::move(branchId);
    Q_EMIT changed();
}

// The preferences are read before the first wait, so the shop's details are set even if reading
// the shares fails. Such a failure is logged and the shares already held stay.
QCoro::Task<> SalesDashboardModel::loadShopInfo()
{
    QPointer self(this);
    if (!_open)
        co_return;
    _shop.name = core::shopPrefs::shopName.read(_prefs);
    _shop.address = core::shopPrefs::shopAddress.read(_prefs).value_or(QString());
    _shop.phone = core::shopPrefs::shopPhone.read(_prefs).value_or(QString());
    _shop.logoPath = core::shopPrefs::shopLogoPath.read(_prefs);
    _shop.printerSize = core::devicePrefs::printerSize.read(_prefs);
    try {
        auto read = _source.loadProfitShares();
        const std::optional<QList<core::ProfitShare>> shares = co_await read;
        // The pointer is tested first because _open is itself a member of the model that may be
        // gone. An empty result leaves the shares as they were.
        if (self && _open && shares) {
            _shares = *shares;
            Q_EMIT changed();
        }
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("dashboard: profit shares not read: ") + base::errorText(e));
    }
}

// The list is taken by value so that it lives in the coroutine across the write; it is moved into
// _shares only after the write has succeeded.
QCoro::Task<> SalesDashboardModel::saveProfitShares(QList<core::ProfitShare> shares)
{
    QPointer self(this);
    auto write = _source.saveProfitShares(shares);
    co_await write;
    if (self) {
        _shares = std::move(shares);
        Q_EMIT changed();
    }
}

// Copies what the workbook needs into the input before waiting, so later changes on the dashboard
// do not reach a running export. Nothing of the model is used after the wait, hence no QPointer.
// Without a workbook service the error reaches the caller when it awaits the task.
QCoro::Task<> SalesDashboardModel::exportAllExcel(QList<core::Expense> expenses, bool showProfit,
        std::function<void(const QString &)> progress)
{
    if (!_excel)
        throw base::Error(QStringLiteral("ສົ່ງອອກບໍ່ໄດ້"), QStringLiteral("no workbook service"));
    const QDate today = _clock.nowLocal().date();
    docs::SalesWorkbookInput input;
    input.expenses = std::move(expenses);
    input.products = _products;
    for (const core::ProfitShare &s : std::as_const(_shares))
        input.partners.push_back({s.name, s.percent});
    // Without a range the export covers today alone.
    input.start = _range ? _range->first : today;
    input.end = _range ? _range->last : today;
    input.shopName = _shop.name;
    input.showProfit = showProfit;
    input.categoryLabel = [](const QString &key) { return core::expenseCatOf(key).label.toString(); };
    auto run = _excel->exportAllOrders(_source.shopId(), std::move(input), [progress](int bills) {
        if (progress)
            progress(QStringLiteral("ກຳລັງສົ່ງອອກ... ") + QString::number(bills) + QStringLiteral(" ບິນ"));
    });
    co_await run;
}

// Runs three steps in turn: empty the rollup, download it again, load the figures. The model is
// checked after each of the first two waits, because the next step uses its members.
QCoro::Task<> SalesDashboardModel::manualRollup(std::function<void(const QString &)> progress)
{
    QPointer self(this);
    const QString shopId = _source.shopId();
    auto reset = _stats.reset(shopId);
    co_await reset;
    if (!self)
        co_return;
    data::LocalStats::Download options;
    options.costById = _loader->costMap();
    options.costForeignById = _loader->costForeignMap();
    options.onProgress = [progress](int scanned) {
        if (progress)
            progress(QStringLiteral("ກຳລັງຄິດສະຫຼຸບ... ") + QString::number(scanned) + QStringLiteral(" ບິນ"));
    };
    auto download = _stats.download(shopId, std::move(options), currency());
    co_await download;
    if (!self)
        co_return;
    // Repeats the steps of startLoad() but awaits the load, so the caller's task ends only when
    // the load has finished.
    ++_statsLoads;
    _loader->setPeriod(_preset, _range, _clock.nowLocal());
    auto load = _loader->loadStats(currency());
    co_await load;
}

} // namespace ui

#include "moc_dashboard_model.cpp"
