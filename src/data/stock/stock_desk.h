#pragma once

// The stock room's own stock changes: stock out, restock with its average cost, serial units
// received and removed, and variant counts. Each is one transaction that re-reads the stored
// product: the stock moves as a change, with its audit entry (where one is kept) and its
// movement, all or none; the figures written (previous and new stock, the held stock of the
// average cost) are the stored ones, not those a dialog opened with. A product deleted
// meanwhile fails with base::Error and writes nothing. Movements carry userId "ຄັງ". The stored
// product is read in the shop's currency, the one the desk is made with, as every read is
// (a restock's average cost saves it back).
//
// Borrows the repository, which must outlive it; event-loop thread.

#include "core/catalogue/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace data {

class PosRepository;

class StockDesk
{
public:
    static QString user() { return QStringLiteral("ຄັງ"); }
    static QStringList outReasons(); // "ຂອງເສຍ/ຊຳຮຸດ", "ໝົດອາຍຸ", "ປັບຍອດ (ນັບໃໝ່)", "ອື່ນໆ"

    StockDesk(PosRepository &repo, const base::Clock &clock, QString currency);

    struct Change
    {
        double before = 0;
        double after = 0;
    };

    // The pack a dialog counts in: its name and base units per pack; none counts base units.
    struct Pack
    {
        QString name;
        qint64 qty = 1;
    };

    // Takes count (x the pack's pieces) out; the reason gains " (<count> <pack>)" with a pack.
    Change stockOut(const QString &productId, qint64 count, const std::optional<Pack> &pack,
            const QString &reason);

    // Receives count (x the pack's pieces). A unit cost above 0 sets the product's cost to the
    // average of the stock held (0 when not above 0) and the goods received, per base unit, and is
    // written on the movement; a supplier is written when given.
    Change restock(const QString &productId, qint64 count, const std::optional<Pack> &pack,
            core::UnitCost unitCost, const QString &supplier);

    enum class UnitOutcome { Added, Duplicate };
    // One serial unit into stock (+1), refused when a unit of the shop with this IMEI (trimmed)
    // is in stock. The unit document, the stock, its audit entry and the movement are one write.
    UnitOutcome receiveUnit(const QString &productId, const QString &imei, const QString &variantLabel,
            core::UnitCost cost, qint64 warrantyMonths);
    // Removes a unit in stock: the document, the stock by −1 and its movement together.
    void removeUnit(const QString &unitId);

    // Each variant's new count by label (none: keep); the stored variants move to them, one
    // movement per changed variant. Returns how many changed.
    int setVariantCounts(const QString &productId, const QList<std::pair<QString, std::optional<qint64>>> &counts);

private:
    core::Product storedOrThrow(const QString &productId) const;

    PosRepository &_repo;
    const base::Clock &_clock;
    QString _currency;
};

} // namespace data
