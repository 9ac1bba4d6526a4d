#pragma once

// The shop's products by expiry: those already expired, those due within 30 days and the
// rest, each with its day count, for the read-only expiry overview. `groupByExpiry` is pure;
// `ExpiryOverviewModel` follows the shop's live product collection. UI thread.

#include "core/catalogue/product.h"
#include "core/docstore/watch/snapshot_listener.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace base {
class Clock;
}

namespace core {

class QuerySnapshot;
class QueryWatch;

enum class ExpiryGroup { Expired, Soon, Normal };

struct ExpiryEntry
{
    Product product;
    qint64 days = 0; // whole days from today to the expiry, negative once past
};

// Products with a readable expiry date, each group sorted by day count, smallest first.
struct ExpiryGroups
{
    static constexpr qint64 soonDays = 30;

    QList<ExpiryEntry> expired;
    QList<ExpiryEntry> soon;
    QList<ExpiryEntry> normal;

    bool isEmpty() const { return expired.isEmpty() && soon.isEmpty() && normal.isEmpty(); }
    const QList<ExpiryEntry> &of(ExpiryGroup group) const;
};

ExpiryGroup expiryGroupOf(qint64 days);
ExpiryGroups groupByExpiry(const QList<Product> &products, const base::Clock &clock);
// Reads every document as a product, its prices as money in `currency`, and skips those that
// do not read.
QList<Product> productsOf(const QuerySnapshot &snapshot, const QString &currency);

// "🔴 ໝົດອາຍຸແລ້ວ (n)" and its two siblings.
QString expiryHeaderText(ExpiryGroup group, int count);
// "ໝົດອາຍຸ: 2026-01-31", then " · ສະຕັອກ n" when the product tracks stock.
QString expirySubtitle(const Product &product);
// "ເກີນ n ວັນ" once expired, else "ອີກ n ວັນ".
QString expiryDaysText(qint64 days);

// Where the overview's live product list comes from (data::ShopProductWatch over the shop's
// documents).
class ProductWatchSource
{
public:
    virtual ~ProductWatchSource() = default;
    // A live query of the shop's products; throws when it cannot be started.
    virtual std::shared_ptr<QueryWatch> watchProducts(const QString &shopId) = 0;
};

// The live overview of one shop's products. Until the first answer it is loading; a failed
// read keeps the error until the next answer of the live query.
class ExpiryOverviewModel : public QObject
{
    Q_OBJECT
public:
    // `products` (borrowed) is only used while the model is made; they are read with their
    // prices in `currency`, the shop's.
    ExpiryOverviewModel(QString shopId, ProductWatchSource &products, const base::Clock &clock,
            QString currency, QObject *parent = nullptr);
    ~ExpiryOverviewModel() override;

    bool isLoading() const { return !_groups && !_error; }
    // The text of the last read failure, while no later answer came.
    const std::optional<QString> &error() const { return _error; }
    const ExpiryGroups &groups() const;

Q_SIGNALS:
    void changed();

private:
    void onSnapshot(const QuerySnapshot &snapshot);

    QString _shopId;
    QString _currency;
    const base::Clock &_clock;
    std::shared_ptr<QueryWatch> _watch;
    SnapshotListener _listener;
    std::optional<ExpiryGroups> _groups;
    std::optional<QString> _error;
};

} // namespace core
