/*
 * Turns a catalogue and orders into sales rows per product variant, and loads them asynchronously
 * for a chosen period. The tally keeps its rows in a list, with a hash from key to list position
 * beside it; the catalogue goes in first, then the orders, and a sorted copy comes out. The model
 * starts one coroutine per load and tags it with a generation number, so only the latest load may
 * write its result.
 */
#include "core/reports/variant_sales.h"

#include "core/common/num_input.h"
#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/money.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "core/money/shop_currency.h"

#include <QPointer>

#include <algorithm>

namespace core {

namespace {

QString rowKey(const QString &productId, const QString &label)
{
    return productId + QLatin1Char('|') + label;
}

qint64 localMs(const QDate &date, const QTime &time)
{
    return QDateTime(date, time).toMSecsSinceEpoch();
}

} // namespace

qint64 SalesPeriod::startMs() const
{
    return localMs(start, QTime(0, 0));
}

// The next day's midnight is 1 ms later, so a query up to this value has to include the value
// itself.
qint64 SalesPeriod::endMs() const
{
    return localMs(end, QTime(23, 59, 59, 999));
}

SalesPeriod SalesPeriod::monthToDate(const base::Clock &clock)
{
    const QDate today = clock.nowLocal().date();
    return {QDate(today.year(), today.month(), 1), today};
}

QDate SalesPeriod::earliestPick(const base::Clock &clock)
{
    return QDate(clock.nowLocal().date().year() - 2, 1, 1);
}

// Call this before addOrder(): replacing a row also resets its quantity and revenue, so sales
// already added under that key would be lost.
void VariantSalesTally::addCatalogue(const QList<Product> &products)
{
    for (const Product &p : products) {
        for (const ProductVariant &v : p.variants) {
            VarAgg row{p.name, v.label(), v.color, 0, {}, v.stock};
            const QString key = rowKey(p.id, row.label);
            if (const auto it = _index.constFind(key); it != _index.constEnd()) {
                _rows[*it] = std::move(row);
            } else {
                // The size before the append is the position the new row is about to take.
                _index.insert(key, _rows.size());
                _rows.append(std::move(row));
            }
        }
    }
}

// Finds the row for a key, or appends one with stock -1 for a label the catalogue did not supply.
// The reference holds only until the next append to _rows, so use it at once.
VarAgg &VariantSalesTally::rowOf(
        const QString &productId, const QString &productName, const QString &label)
{
    const QString key = rowKey(productId, label);
    if (const auto it = _index.constFind(key); it != _index.constEnd())
        return _rows[*it];
    _index.insert(key, _rows.size());
    _rows.append(VarAgg{productName, label, {}, 0, {}, -1});
    return _rows.last();
}

const QStringList &VariantSalesTally::skippedStatuses()
{
    // Voided sales were taken back, and open rounds and unconfirmed payments are not sales yet.
    static const QStringList statuses{
            QStringLiteral("voided"), QStringLiteral("pending"), QStringLiteral("awaiting")};
    return statuses;
}

void VariantSalesTally::addOrder(const Order &order)
{
    if (skippedStatuses().contains(order.status))
        return;
    for (const CartItem &line : order.items) {
        if (line.variantLabel.isEmpty())
            continue;
        VarAgg &row = rowOf(line.product.id, line.product.name, line.variantLabel);
        row.quantity += line.quantity;
        row.revenue += line.totalPrice;
    }
}

QList<VarAgg> VariantSalesTally::rows() const
{
    // Sorting a copy keeps the positions stored in _index valid. The stable sort leaves variants
    // with equal sales, such as the unsold ones, in the order they were added.
    QList<VarAgg> out = _rows;
    std::stable_sort(out.begin(), out.end(),
            [](const VarAgg &a, const VarAgg &b) { return a.quantity > b.quantity; });
    return out;
}

QString variantSalesSubtitle(const VarAgg &row, const QString &currency)
{
    QString text = row.quantity < 1
            ? QStringLiteral("ຍັງບໍ່ຂາຍ")
            : QStringLiteral("ຂາຍໄດ້ %1 ອັນ · %2 %3")
                      .arg(row.quantity)
                      .arg(row.revenue.format(), ccySign(currency));
    // Stock 0 is still printed; only the -1 of a row without a catalogue variant hides this part.
    if (row.stock >= 0)
        text += QStringLiteral(" · ເຫຼືອ ") + quantityText(row.stock);
    return text;
}

RankTone rankTone(int position, const VarAgg &row)
{
    // Tested before the position: if only two variants sold, the row at position 2 is Unsold, not
    // Top.
    if (row.quantity < 1)
        return RankTone::Unsold;
    return position < 3 ? RankTone::Top : RankTone::Sold;
}

VariantSalesModel::VariantSalesModel(QString shopId, QString currency, VariantSalesSource &source,
        const base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _currency(std::move(currency))
    , _source(&source)
    , _clock(clock)
    , _period(SalesPeriod::monthToDate(clock))
{ }

QDate VariantSalesModel::today() const
{
    return _clock.nowLocal().date();
}

void VariantSalesModel::setPeriod(SalesPeriod period)
{
    _period = period;
    load();
}

void VariantSalesModel::load()
{
    // Raising the number makes every earlier run() stale. The state is cleared before changed()
    // goes out, so listeners see a loading report without old rows or an old error.
    const quint64 generation = ++_generation;
    _loading = true;
    _error.reset();
    _rows.clear();
    Q_EMIT changed();
    base::spawn(run(generation, _shopId, _period), QStringLiteral("variant sales"));
}

QCoro::Task<> VariantSalesModel::run(quint64 generation, QString shopId, SalesPeriod period)
{
    // The model can be destroyed while the coroutine is suspended, so after the wait its members
    // are reached only through this pointer. The parameters are by value because the coroutine
    // outlives the call to load().
    QPointer<VariantSalesModel> self(this);
    std::optional<QList<VarAgg>> rows;
    // Kept in a local until the generation check, so a stale failure cannot replace the state of a
    // newer load.
    std::optional<QString> error;
    try {
        auto loading = _source->load(std::move(shopId), period, _currency);
        rows = co_await std::move(loading);
    } catch (const std::exception &e) {
        error = base::errorText(e);
    }
    // The screen may have closed, or a newer period overtaken this load.
    if (!self || generation != self->_generation)
        co_return;
    self->_loading = false;
    self->_error = error;
    self->_rows = rows.value_or(QList<VarAgg>{});
    Q_EMIT self->changed();
}

} // namespace core

#include "moc_variant_sales.cpp"
