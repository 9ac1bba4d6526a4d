/*
 * Manages raw ingredients as catalogue products whose stock moves through recorded movements.
 * Receiving, counting and wasting differ only in how they work out the difference, the reason and
 * the cost; all three go through change, which rereads the product, updates its cost and writes
 * the movement in one transaction. Editing saves the descriptive fields itself and passes a new
 * stock figure to count. The movement queries read back what was written, selecting by the ISO
 * text of the date.
 */
#include "data/stock/ingredient_book.h"

#include "base/error.h"
#include "core/catalogue/lists/ingredient_rules.h"
#include "core/common/date_time.h"
#include "core/money/shop_finance.h"
#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"
#include "local_core/store/documents_store.h"

#include <cmath>

namespace data {

QString IngredientBook::receiveReason()
{
    return QStringLiteral("ຮັບວັດຖຸດິບເຂົ້າ");
}

QString IngredientBook::countReason()
{
    return QStringLiteral("ນັບສະຕັອກຈິງ (ປັບ)");
}

QString IngredientBook::wasteReason(const QString &why)
{
    // A reason of blanks alone counts as none, which leaves the bare label without its colon.
    const QString t = why.trimmed();
    return t.isEmpty() ? QStringLiteral("ຂອງເສຍ") : QStringLiteral("ຂອງເສຍ: ") + t;
}

IngredientBook::IngredientBook(PosRepository &repo, const core::ShopFinance &finance, QString user)
    : _repo(repo)
    , _finance(finance)
    , _user(std::move(user))
{
}

core::Product IngredientBook::stored(const QString &id) const
{
    std::optional<core::Product> p = _repo.catalogue().productById(id, _finance.code());
    // Throwing here, instead of returning an empty value, lets callers inside a transaction
    // abandon it without a check of their own.
    if (!p)
        throw base::Error(QStringLiteral("ບໍ່ພົບວັດຖຸດິບນີ້"), QStringLiteral("ingredient %1 is gone").arg(id));
    return *p;
}

QList<core::Product> IngredientBook::products()
{
    const std::vector<core::Product> all =
            _repo.catalogue().loadProducts(_finance.code(), PosRepository::Ingredients::Include);
    return QList<core::Product>(all.begin(), all.end());
}

QString IngredientBook::add(const Form &form)
{
    // The price is a default Money, as the form has none, and the empty id is for a product not
    // yet stored; the id comes back from the save.
    core::Product p(QString(), form.name.trimmed(), base::Money(), QStringLiteral("ingredient"), QString());
    p.unit = form.unit.trimmed();
    // The opening stock is part of the new product; no movement is recorded here for it.
    p.stock = double(form.stock);
    p.cost = form.cost;
    p.lowStockThreshold = form.lowStockThreshold;
    p.isIngredient = true;
    p.trackStock = true;
    p.isAvailable = true;
    return _repo.catalogue().saveNewProduct(p);
}

void IngredientBook::edit(const core::Product &shown, const Form &form)
{
    _repo.atomically([&] {
        // The save starts from the product as stored now, while the form is compared with `shown`,
        // the state the person saw. If another screen changed the unit meanwhile and only the name
        // was edited here, the new name is written and the other screen's unit survives.
        core::Product p = stored(shown.id);
        bool changed = false;
        const auto set = [&](auto &field, const auto &value, const auto &was) {
            if (value != was) {
                field = value;
                changed = true;
            }
        };
        set(p.name, form.name.trimmed(), shown.name);
        set(p.unit, form.unit.trimmed(), shown.unit);
        set(p.cost, form.cost, shown.cost);
        set(p.lowStockThreshold, form.lowStockThreshold, shown.lowStockThreshold);
        // A form that changes the stock alone goes straight to the count.
        if (changed)
            _repo.catalogue().saveProduct(p);
        // Compared with the figure as displayed, so an untouched stock field does not undo
        // movements made since the form was opened. The count opens a transaction within this one,
        // so `atomically` has to allow nesting.
        if (form.stock != core::ingredientShownStock(shown))
            count(shown.id, form.stock);
    });
}

IngredientBook::Moved IngredientBook::change(const QString &id, double delta,
        const std::function<std::optional<core::UnitCost>(const core::Product &)> &costOf, const QString &reason,
        bool writeZero)
{
    Moved moved;
    _repo.atomically([&] {
        core::Product p = stored(id);
        // Captured before anything is written. A stored 7.5 with a delta of -1.5 gives previous
        // 7.5 and next 6.
        moved.previous = p.stock;
        moved.delta = delta;
        moved.next = p.stock + delta;
        // Worked out from the stock and cost before the movement, which an average over old and
        // new goods needs. An empty function or result leaves the cost alone.
        const std::optional<core::UnitCost> averaged = costOf ? costOf(p) : std::nullopt;
        if (averaged && *averaged != p.cost) {
            p.cost = *averaged;
            _repo.catalogue().saveProduct(p); // a save keeps the stored stock
        }
        // Takes the stock as it was before the change, matching `moved.previous`.
        StockMovement m(id, p.name, delta, p.stock, reason, _user);
        // A repository without a change log records nothing.
        const auto audit = [&] {
            if (AuditLog *log = _repo.audit())
                log->stock(moved.next, moved.previous, id, p.name, reason);
        };
        // Receiving and wasting turn away amounts of zero or less beforehand, so a zero delta
        // comes from a count. Its movement is written directly, without the audit callback.
        if (delta != 0) {
            StockBook(_repo, _user).record(m, audit);
        } else if (writeZero) {
            StockBook::write(_repo, m); // a count that found the stock as stored
        }
    });
    return moved;
}

IngredientBook::Moved IngredientBook::receive(const QString &id, qint64 received, const base::Money &paid)
{
    // Nothing is written, and the caller gets a default Moved.
    if (received <= 0)
        return {};
    return change(id, double(received),
            [&](const core::Product &p) -> std::optional<core::UnitCost> {
                // Goods entered without a positive payment raise the stock but keep the unit cost,
                // as there is no price to average in.
                if (!paid.isPositive())
                    return std::nullopt;
                return core::receivedUnitCost(p.stock, p.cost, received, paid);
            },
            receiveReason(), false);
}

IngredientBook::Moved IngredientBook::count(const QString &id, qint64 counted)
{
    Moved moved;
    _repo.atomically([&] {
        // The difference is taken in the same transaction that applies it, so no other write can
        // slip between the two. Stored 7.5 and counted 6 give -1.5.
        const core::Product p = stored(id);
        moved = change(id, double(counted) - p.stock, {}, countReason(), true);
    });
    return moved;
}

IngredientBook::Moved IngredientBook::waste(const QString &id, qint64 wasted, const QString &why)
{
    if (wasted <= 0)
        return {};
    // The amount is given as a positive number and turned negative here, so 3 wasted is a change
    // of -3.
    return change(id, -double(wasted), {}, wasteReason(why), false);
}

std::vector<base::Json> IngredientBook::movements(QDate from, QDate to)
{
    // The end is found from the next day's local midnight and not by adding 24 hours, which keeps
    // it right on days when the clocks change.
    const QString start = core::DateTime::fromQDateTime(QDateTime(from, QTime(0, 0))).toIso();
    // The last microsecond of the end day, so a movement at 23:59:59.5 still counts.
    const QString end = core::DateTime::fromMicros(
            core::DateTime::fromQDateTime(QDateTime(to.addDays(1), QTime(0, 0))).micros() - 1)
                                .toIso();
    return movementsBetween(start, end);
}

std::vector<base::Json> IngredientBook::movementsBetween(const QString &fromIso, const QString &toIso)
{
    std::vector<base::Json> out;
    // The store reads the movements within the bounds alone when it compares them as
    // QString does; the test below stays for what it reads beside them (a map's JSON text).
    const std::string from = fromIso.toStdString(), to = toIso.toStdString();
    const QString col = QStringLiteral("stock_movements");
    // Both bounds must pass the test for the range read to be used; otherwise the whole collection
    // is read and the filter below does all the selecting.
    std::vector<base::Json> read = local_core::DocumentsStore::comparesAsUtf16(from)
                    && local_core::DocumentsStore::comparesAsUtf16(to)
            ? _repo.documents().docsInRange(col, QStringLiteral("date"),
                      {local_core::DocFieldRange::Kind::Text, base::Json(from), base::Json(to)})
            : _repo.documents().docs(col);
    for (base::Json &m : read) {
        const auto date = m.find("date");
        if (date == m.end() || !date->is_string())
            continue; // a timestamp never matches text bounds
        const QString d = QString::fromStdString(date->get<std::string>());
        // Both ends are inclusive. Comparing text gives time order as long as the dates are
        // written in the same ISO form as the bounds.
        if (d >= fromIso && d <= toIso)
            out.push_back(std::move(m));
    }
    return out;
}

} // namespace data
