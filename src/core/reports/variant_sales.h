#pragma once

// Sales by variant: how many of each product variant (size and colour) sold in a period, with
// the revenue and the stock left, best sellers first, and the variants that did not sell.
// `VariantSalesTally` is pure; `loadVariantSales` reads the catalogue and the period's orders
// through the document facade; `VariantSalesModel` holds the report of the chosen period.
// UI thread.

#include "base/money.h"
#include "core/catalogue/product.h"
#include "core/sale/order.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Clock;
}

namespace core {

// One row of the report. Stock -1: the label has no variant in the catalogue (any more).
struct VarAgg
{
    QString productName;
    QString label;
    QString color; // the variant's colour word; empty for a row known only from sales
    qint64 quantity = 0;
    base::Money revenue; // in the currency of the sales it adds
    double stock = -1; // -1: not in the catalogue
};

// The report's period: whole local days, both ends included.
struct SalesPeriod
{
    QDate start;
    QDate end;

    // Local midnight at the start of `start`, and 23:59:59.999 local of `end`.
    qint64 startMs() const;
    qint64 endMs() const;

    // From the first of the current month to today.
    static SalesPeriod monthToDate(const base::Clock &clock);
    // The dates a period may take: 1 January two years back up to today.
    static QDate earliestPick(const base::Clock &clock);
    bool operator==(const SalesPeriod &other) const = default;
};

// Adds up a catalogue and orders into report rows keyed "product id|label".
class VariantSalesTally
{
public:
    // One row per variant, in catalogue order; a later variant with the same key replaces
    // the earlier row in its place.
    void addCatalogue(const QList<Product> &products);
    // Voided, pending and awaiting orders (skippedStatuses) add nothing; lines without a
    // label neither.
    void addOrder(const Order &order);
    static const QStringList &skippedStatuses();
    // The rows by quantity sold, largest first.
    QList<VarAgg> rows() const;

private:
    VarAgg &rowOf(const QString &productId, const QString &productName, const QString &label);

    QList<VarAgg> _rows;
    QHash<QString, qsizetype> _index;
};

// Where the report comes from (data::VariantSalesReader over the shop's documents).
class VariantSalesSource
{
public:
    virtual ~VariantSalesSource() = default;
    // Reads the shop's products, then its orders of the period (by `dateMs`), skipping
    // documents that do not read; a failing read throws. Amounts are read in `currency`, the
    // shop's base currency.
    virtual QCoro::Task<QList<VarAgg>> load(
            QString shopId, SalesPeriod period, QString currency) = 0;
};

// "ຂາຍໄດ້ n ອັນ · 1,234 ₭" or "ຍັງບໍ່ຂາຍ", then " · ເຫຼືອ n" when the row has stock.
QString variantSalesSubtitle(const VarAgg &row, const QString &currency);
// The rank circle of the row at `position`: the first three with sales stand out.
enum class RankTone { Top, Sold, Unsold };
RankTone rankTone(int position, const VarAgg &row);

// The report of one period. Changing the period starts a new load; the result of a load
// that was overtaken is dropped, never shown. A failed read keeps its error until the next
// load.
class VariantSalesModel : public QObject
{
    Q_OBJECT
public:
    // `source` (borrowed) outlives the model; `currency` is the shop's base currency.
    VariantSalesModel(QString shopId, QString currency, VariantSalesSource &source,
            const base::Clock &clock, QObject *parent = nullptr);
    const QString &currency() const { return _currency; }

    const SalesPeriod &period() const { return _period; }
    QDate earliestPick() const { return SalesPeriod::earliestPick(_clock); }
    QDate today() const;
    void setPeriod(SalesPeriod period);
    // Reads the report of the current period again.
    void load();

    bool isLoading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }
    const QList<VarAgg> &rows() const { return _rows; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(quint64 generation, QString shopId, SalesPeriod period);

    QString _shopId;
    QString _currency;
    VariantSalesSource *_source;
    const base::Clock &_clock;
    SalesPeriod _period;
    quint64 _generation = 0;
    bool _loading = false;
    std::optional<QString> _error;
    QList<VarAgg> _rows;
};

} // namespace core
