/*
 * Carries out stock changes by hand and by serial unit. Stock out, restock and receiving a unit
 * check their input before a transaction opens; inside it the product is read again, and each
 * movement starts from that stored stock. StockBook takes the movement together with a callback
 * that writes the audit entry and, for a costed restock, the new average cost. Variant counts
 * instead go through StockBook's variant adjustment. Results leave the transaction through
 * variables its lambda captures by reference.
 */
#include "data/stock/stock_desk.h"

#include "base/clock.h"
#include "base/error.h"
#include "core/catalogue/device_unit.h"
#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "data/store/stock_book.h"

#include <cmath>

namespace data {

QStringList StockDesk::outReasons()
{
    return {QStringLiteral("ຂອງເສຍ/ຊຳຮຸດ"), QStringLiteral("ໝົດອາຍຸ"), QStringLiteral("ປັບຍອດ (ນັບໃໝ່)"),
            QStringLiteral("ອື່ນໆ")};
}

StockDesk::StockDesk(PosRepository &repo, const base::Clock &clock, QString currency)
    : _repo(repo)
    , _clock(clock)
    , _currency(std::move(currency))
{ }

// Called inside the transactions, so a missing product throws out of the lambda and the change
// ends there.
core::Product StockDesk::storedOrThrow(const QString &productId) const
{
    std::optional<core::Product> stored = _repo.catalogue().productById(productId, _currency);
    if (!stored)
        throw base::Error(QStringLiteral("ບໍ່ພົບສິນຄ້າ (ອາດຖືກລຶບແລ້ວ)"),
                QStringLiteral("stock change of a product the store does not hold: ") + productId);
    return *stored;
}

namespace {

// Converts to base units: 3 packs of 12 give 36, and 3 without a pack stay 3. The callers refuse a
// result of 0 or less.
qint64 piecesOf(qint64 count, const std::optional<StockDesk::Pack> &pack)
{
    return pack ? count * pack->qty : count;
}

QString packText(qint64 count, const StockDesk::Pack &pack)
{
    return QString::number(count) + QLatin1Char(' ') + pack.name;
}

// A stock change into the repository's change log; a repository without one records nothing.
void logStock(const PosRepository &repo, double after, double before, const QString &productId,
        const QString &productName, const QString &note)
{
    if (AuditLog *log = repo.audit())
        log->stock(after, before, productId, productName, note);
}

} // namespace

StockDesk::Change StockDesk::stockOut(
        const QString &productId, qint64 count, const std::optional<Pack> &pack, const QString &reason)
{
    const qint64 pieces = piecesOf(count, pack);
    // Checks the pieces, not the count, so a pack of 0 base units is refused just like a count of
    // 0.
    if (pieces <= 0)
        throw base::Error(QStringLiteral("ຈຳນວນບໍ່ຖືກຕ້ອງ"), QStringLiteral("stock out of nothing"));
    // One text serves both the movement and the audit entry.
    const QString why = pack ? reason + QStringLiteral(" (") + packText(count, *pack) + QLatin1Char(')') : reason;
    Change change;
    _repo.atomically([&] {
        const core::Product stored = storedOrThrow(productId);
        // The result may go below zero: 3 in stock less 5 gives −2. A later restock treats such
        // stock as 0 when it averages the cost.
        change = {stored.stock, stored.stock - double(pieces)};
        StockBook book(_repo, user());
        book.record({productId, stored.name, -double(pieces), stored.stock, why, user()}, [&] {
            logStock(_repo, change.after, change.before, productId, stored.name, why);
        });
    });
    return change;
}

StockDesk::Change StockDesk::restock(const QString &productId, qint64 count, const std::optional<Pack> &pack,
        core::UnitCost unitCost, const QString &supplier)
{
    const qint64 pieces = piecesOf(count, pack);
    if (pieces <= 0)
        throw base::Error(QStringLiteral("ຈຳນວນບໍ່ຖືກຕ້ອງ"), QStringLiteral("restock of nothing"));
    const QString from = supplier.trimmed();
    // This note is for the audit entry and names the supplier in its text. The movement has its
    // own reason below and keeps the supplier in a separate field.
    QString note = pack ? QStringLiteral("ຮັບເຂົ້າ ") + packText(count, *pack) : QStringLiteral("ຮັບເຂົ້າ");
    if (!from.isEmpty())
        note += QStringLiteral(" · ຈາກ ") + from;
    Change change;
    _repo.atomically([&] {
        const core::Product stored = storedOrThrow(productId);
        change = {stored.stock, stored.stock + double(pieces)};
        StockMovement m(productId, stored.name, double(pieces), stored.stock,
                pack ? QStringLiteral("ຮັບເຂົ້າ ") + packText(count, *pack) : QStringLiteral("ຮັບເຂົ້າ (Restock)"),
                user());
        // Without a positive cost the movement's cost is left unset, and the callback below leaves
        // the product's cost alone.
        if (unitCost.isPositive())
            m.cost = unitCost;
        m.supplier = from;
        StockBook book(_repo, user());
        book.record(m, [&] {
            if (unitCost.isPositive()) {
                // Stock below zero must not weigh in the average. With 10 held at 100 and 5
                // received at 130 the cost becomes (1000 + 650) / 15 = 110; with −4 held it is
                // simply 130. The divisor is above 0 because pieces is.
                const double held = stored.stock > 0 ? stored.stock : 0;
                core::Product costed = stored;
                costed.cost = core::UnitCost((held * stored.cost.perUnit() + double(pieces) * unitCost.perUnit())
                        / (held + double(pieces)));
                _repo.catalogue().saveProduct(
                        costed); // the stock field moves only by the change above
            }
            logStock(_repo, change.after, change.before, productId, stored.name, note);
        });
    });
    return change;
}

StockDesk::UnitOutcome StockDesk::receiveUnit(const QString &productId, const QString &imei,
        const QString &variantLabel, core::UnitCost cost, qint64 warrantyMonths)
{
    const QString code = imei.trimmed();
    if (code.isEmpty())
        throw base::Error(QStringLiteral("IMEI ວ່າງ"), QStringLiteral("blank IMEI"));
    UnitOutcome outcome = UnitOutcome::Added;
    _repo.atomically([&] {
        // Looked up inside the transaction, so the check and the new unit work on the same stored
        // units. The return leaves only the lambda: nothing has been written yet, and the caller
        // gets Duplicate. This comes before the product is read, so a duplicate is reported even
        // when the product is gone.
        if (core::imeiInStock(_repo.documents().docs(QStringLiteral("units")), code)) {
            outcome = UnitOutcome::Duplicate;
            return;
        }
        const core::Product stored = storedOrThrow(productId);
        core::DeviceUnit unit;
        unit.productId = productId;
        unit.productName = stored.name;
        unit.variantLabel = variantLabel.trimmed();
        unit.imei = code;
        unit.cost = cost;
        unit.receivedMs = _clock.nowMs();
        unit.warrantyMonths = warrantyMonths;
        _repo.documents().addDoc(QStringLiteral("units"), unit.toJson());
        // The movement shows the IMEI as part of the product name; the audit entry keeps the plain
        // name and has the IMEI in its note.
        const QString name = stored.name + QStringLiteral(" (IMEI ") + code + QLatin1Char(')');
        StockBook book(_repo, user());
        book.record({productId, name, 1, stored.stock, QStringLiteral("ຮັບເຂົ້າ (Serial)"), user()}, [&] {
            logStock(_repo, stored.stock + 1, stored.stock, productId, stored.name,
                    QStringLiteral("ຮັບເຂົ້າ IMEI ") + code);
        });
    });
    return outcome;
}

void StockDesk::removeUnit(const QString &unitId)
{
    _repo.atomically([&] {
        // The document is read before it is deleted because it alone tells which product loses a
        // piece and which IMEI the texts show. If that product is gone, the throw comes before the
        // delete and the unit stays.
        const std::optional<base::Json> doc =
                _repo.documents().doc(QStringLiteral("units"), unitId);
        if (!doc)
            throw base::Error(QStringLiteral("ບໍ່ພົບເຄື່ອງນີ້ (ອາດຖືກລຶບແລ້ວ)"), QStringLiteral("no unit ") + unitId);
        const core::DeviceUnit unit = core::DeviceUnit::fromDoc(unitId, *doc);
        const core::Product stored = storedOrThrow(unit.productId);
        _repo.documents().deleteDoc(QStringLiteral("units"), unitId);
        const QString why = QStringLiteral("ລຶບເຄື່ອງ IMEI ") + unit.imei;
        StockBook book(_repo, user());
        book.record({stored.id, stored.name + QStringLiteral(" (IMEI ") + unit.imei + QLatin1Char(')'), -1,
                            stored.stock, why, user()},
                [&] { logStock(_repo, stored.stock - 1, stored.stock, stored.id, stored.name, why); });
    });
}

// A label that matches no stored variant is passed over without an error and is not counted.
int StockDesk::setVariantCounts(
        const QString &productId, const QList<std::pair<QString, std::optional<qint64>>> &counts)
{
    int changed = 0;
    _repo.atomically([&] {
        const core::Product stored = storedOrThrow(productId);
        StockBook book(_repo, user());
        for (const auto &[label, count] : counts) {
            if (!count)
                continue;
            for (const core::ProductVariant &v : stored.variants) {
                if (v.label() != label)
                    continue;
                // The count becomes a difference from the stored stock, rounded to a whole number:
                // 7 stored and 10 counted moves +3, while 2.5 stored and 3 counted is no change
                // and writes nothing.
                const qint64 delta = *count - qint64(std::llround(v.stock));
                if (delta != 0) {
                    book.adjustVariantStock(productId, label, delta, stored.name, QStringLiteral("ປັບສະຕັອກ ໄຊ/ສີ"));
                    ++changed;
                }
                // Only the first variant with the label is adjusted.
                break;
            }
        }
    });
    return changed;
}

} // namespace data
