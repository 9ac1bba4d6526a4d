/*
 * Splits products with a readable expiry date into three groups and keeps them current from a live
 * query. Each snapshot passes through productsOf and groupByExpiry, then `changed` tells views to
 * read again. Groups and error exclude each other: a snapshot clears the error, and a listener
 * error clears the groups. Day counts come from the clock at the moment a snapshot arrives.
 */
#include "core/catalogue/lists/expiry_overview.h"

#include "core/common/num_input.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/catalogue/product_expiry.h"
#include "core/docstore/firebase_firestore.h"

#include <algorithm>

namespace core {

const QList<ExpiryEntry> &ExpiryGroups::of(ExpiryGroup group) const
{
    switch (group) {
    case ExpiryGroup::Expired: return expired;
    case ExpiryGroup::Soon: return soon;
    case ExpiryGroup::Normal: break;
    }
    return normal;
}

// The expiry day itself is not yet expired: -1 is Expired, 0 and 30 are Soon, 31 is Normal.
ExpiryGroup expiryGroupOf(qint64 days)
{
    if (days < 0)
        return ExpiryGroup::Expired;
    return days <= ExpiryGroups::soonDays ? ExpiryGroup::Soon : ExpiryGroup::Normal;
}

ExpiryGroups groupByExpiry(const QList<Product> &products, const base::Clock &clock)
{
    QList<ExpiryEntry> dated;
    for (const Product &p : products) {
        // This tests whether a count exists, not its value, so a product due today with 0 days is
        // kept.
        if (const auto days = daysUntilExpiry(p.expiryDate, clock))
            dated.append({p, *days});
    }
    // Sorting once before the split is enough, as appending keeps the order within each group;
    // products with equal days stay in input order.
    std::stable_sort(dated.begin(), dated.end(),
            [](const ExpiryEntry &a, const ExpiryEntry &b) { return a.days < b.days; });
    ExpiryGroups out;
    for (const ExpiryEntry &e : dated) {
        switch (expiryGroupOf(e.days)) {
        case ExpiryGroup::Expired: out.expired.append(e); break;
        case ExpiryGroup::Soon: out.soon.append(e); break;
        case ExpiryGroup::Normal: out.normal.append(e); break;
        }
    }
    return out;
}

QList<Product> productsOf(const QuerySnapshot &snapshot, const QString &currency)
{
    QList<Product> out;
    out.reserve(snapshot.size());
    for (const QueryDocumentSnapshot &doc : snapshot.docs()) {
        // The try sits inside the loop so that a failure costs one document and reading goes on
        // with the next.
        try {
            out.append(Product::fromFirestore(doc.id(), doc.data(), currency));
        } catch (const std::exception &) {
            // A document another version wrote in a shape this one does not read is left out.
        }
    }
    return out;
}

QString expiryHeaderText(ExpiryGroup group, int count)
{
    switch (group) {
    case ExpiryGroup::Expired: return QStringLiteral("🔴 ໝົດອາຍຸແລ້ວ (%1)").arg(count);
    case ExpiryGroup::Soon:
        return QStringLiteral("🟠 ໃກ້ໝົດ ≤%1 ວັນ (%2)").arg(ExpiryGroups::soonDays).arg(count);
    case ExpiryGroup::Normal: break;
    }
    return QStringLiteral("🟢 ປົກກະຕິ (%1)").arg(count);
}

QString expirySubtitle(const Product &product)
{
    QString text = QStringLiteral("ໝົດອາຍຸ: ") + product.expiryDate;
    if (product.trackStock)
        text += QStringLiteral(" · ສະຕັອກ ") + quantityText(product.stock);
    return text;
}

QString expiryDaysText(qint64 days)
{
    // The sign is dropped because the wording already says overdue: -3 shows 3. Zero takes the
    // second form.
    if (days < 0)
        return QStringLiteral("ເກີນ %1 ວັນ").arg(-days);
    return QStringLiteral("ອີກ %1 ວັນ").arg(days);
}

ExpiryOverviewModel::ExpiryOverviewModel(QString shopId, ProductWatchSource &products,
        const base::Clock &clock, QString currency, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _currency(std::move(currency))
    , _clock(clock)
{
    // A query that cannot start does not fail construction; the reason is left in error(), and
    // isLoading() is false from the outset.
    try {
        _watch = products.watchProducts(_shopId);
        _listener = _watch->listen(
                this, [this](const QuerySnapshot &s) { onSnapshot(s); },
                [this](std::exception_ptr error) {
                    // Rethrowing is how the stored exception's type is reached; the last handler
                    // covers throws that are not std::exception.
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception &e) {
                        _error = base::errorText(e);
                    } catch (...) {
                        _error = QStringLiteral("ອ່ານສິນຄ້າບໍ່ໄດ້");
                    }
                    // Old groups are dropped so that they are not shown beside an error; groups()
                    // is then empty.
                    _groups.reset();
                    Q_EMIT changed();
                });
    } catch (const std::exception &e) {
        _error = base::errorText(e);
    }
}

ExpiryOverviewModel::~ExpiryOverviewModel() = default;

const ExpiryGroups &ExpiryOverviewModel::groups() const
{
    // A reference is returned, so the empty result must outlive the call. Empty groups can also
    // mean loading or failure; isLoading() and error() tell which.
    static const ExpiryGroups none;
    return _groups ? *_groups : none;
}

void ExpiryOverviewModel::onSnapshot(const QuerySnapshot &snapshot)
{
    _error.reset();
    _groups = groupByExpiry(productsOf(snapshot, _currency), _clock);
    // Emitted last, since a connected slot may read groups() and error() at once.
    Q_EMIT changed();
}

} // namespace core

#include "moc_expiry_overview.cpp"
