#pragma once

// The kitchen's ingredients in the shop's store: adding and editing one, and the three stock
// changes with a trail (a receipt, a physical count, waste). Each change is one transaction:
// the stock moves as a change from the stock stored at that moment (a sale since the card was
// shown is kept), the audit entry and the movement document go with it, and a failure leaves
// all three as they were. Ingredients (and the menus read for their recipes) are read in the
// currency of the shop's money settings, as every product read is.
// Borrows the repository and the settings, which must outlive it; event-loop thread.

#include "core/catalogue/product.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace core {
class ShopFinance;
}

namespace data {

class PosRepository;

class IngredientBook
{
public:
    static QString receiveReason(); // "ຮັບວັດຖຸດິບເຂົ້າ"
    static QString countReason(); // "ນັບສະຕັອກຈິງ (ປັບ)"
    static QString wasteReason(const QString &why); // "ຂອງເສຍ", or "ຂອງເສຍ: " + the trimmed reason

    // The fields the ingredient form shows.
    struct Form
    {
        QString name;
        QString unit;
        qint64 stock = 0;
        core::UnitCost cost;
        qint64 lowStockThreshold = 5;
    };
    // What a change did, as the movement records it.
    struct Moved
    {
        double previous = 0;
        double next = 0;
        double delta = 0;
    };

    // `user` is the acting name written as each movement's userId.
    IngredientBook(PosRepository &repo, const core::ShopFinance &finance, QString user);

    // Every product of the shop, ingredients included (menus are read for their recipes).
    QList<core::Product> products();

    // A new ingredient with every field of the form; its id.
    QString add(const Form &form);
    // Writes only the fields that differ from `shown` (the card's product) on the stored
    // product, keeping everything else (its picture, price, category); a changed stock is a
    // count. Throws base::Error when the ingredient is gone.
    void edit(const core::Product &shown, const Form &form);

    // `received` above 0; the cost is averaged when `paid` is above 0.
    Moved receive(const QString &id, qint64 received, const base::Money &paid);
    // The stock set to `counted`: the movement is written also for no change, the audit entry
    // only for one.
    Moved count(const QString &id, qint64 counted);
    // `wasted` above 0.
    Moved waste(const QString &id, qint64 wasted, const QString &why);

    // The shop's stock movements whose text date lies from `from` 00:00 through the last
    // microsecond of `to` (texts compared, as the movements store them).
    std::vector<base::Json> movements(QDate from, QDate to);
    std::vector<base::Json> movementsBetween(const QString &fromIso, const QString &toIso);

private:
    // `costOf` gives the new unit cost from the stored product, or none to keep it.
    Moved change(const QString &id, double delta,
            const std::function<std::optional<core::UnitCost>(const core::Product &)> &costOf, const QString &reason,
            bool writeZero);

    // The stored ingredient, in the shop's currency; base::Error when it is gone.
    core::Product stored(const QString &id) const;

    PosRepository &_repo;
    const core::ShopFinance &_finance;
    QString _user;
};

} // namespace data
