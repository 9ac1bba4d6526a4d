/*
 * Moves stored stock and writes a movement document for each change. applyLine picks the route of
 * a sale line: recipes go through deductRecipe to record, a variant through adjustVariantStock, a
 * tracked product through move to record. On each route the stock is read before it is changed,
 * and the stock write shares a transaction with its movement. forSale and once set state that
 * later changes carry, so they have to be called before the changes they are meant for.
 */
#include "data/store/stock_book.h"

#include "core/common/date_time.h"
#include "data/store/pos_repository.h"
#include "data/store/sale_line_stock.h"

#include <QCryptographicHash>


namespace data {

QString StockBook::saleReason()
{
    return QStringLiteral("ຂາຍອອກ (Sale)");
}

QString StockBook::editBackReason()
{
    return QStringLiteral("ແກ້ໄຂບິນ (ຄືນ)");
}

QString StockBook::editOutReason()
{
    return QStringLiteral("ແກ້ໄຂບິນ (ຕັດ)");
}

QString StockBook::voidReason(const QString &why)
{
    return QStringLiteral("ຍົກເລີກບິນ (Void): ") + why;
}

StockBook::StockBook(PosRepository &repo, QString user)
    : _repo(repo)
    , _user(std::move(user))
{ }

void StockBook::write(PosRepository &repo, const StockMovement &m)
{
    base::Json doc = base::Json::object();
    doc["productId"] = base::toStd(m.productId);
    doc["productName"] = base::toStd(m.productName);
    doc["quantityChange"] = base::jQuantity(m.stockChange);
    // newStock is computed, not read back: a previous stock of 10 and a change of -3 give 7.
    if (m.previous) {
        doc["previousStock"] = base::jQuantity(*m.previous);
        doc["newStock"] = base::jQuantity(*m.previous + m.stockChange);
    }
    doc["reason"] = base::toStd(m.reason);
    doc["date"] = base::toStd((m.at ? *m.at : core::DateTime::now(repo.clock())).toIso());
    doc["userId"] = base::toStd(m.user);
    if (m.cost && m.cost->isPositive())
        doc["cost"] = base::jQuantity(m.cost->perUnit());
    if (!m.supplier.isEmpty())
        doc["supplier"] = base::toStd(m.supplier);
    if (m.docId.isEmpty())
        repo.documents().addDoc(QStringLiteral("stock_movements"), doc);
    else
        repo.documents().setDoc(QStringLiteral("stock_movements"), m.docId, doc);
}

QString StockBook::nextOnce(const QString &productId, const QString &variantLabel)
{
    if (_once.isEmpty())
        return {};
    // Under a change named "c1", a product's first change is "c1/0" and its second "c1/1". The
    // separator keeps the id and the label from running together into another pair's key. Devices
    // arrive at the same names only if they make a product's changes in the same order.
    int &n = _onceCounts[productId + QChar(0x1f) + variantLabel];
    return _once + QLatin1Char('/') + QString::number(n++);
}

namespace {

// The movement document's id of a change made once in the shop: alike on every device.
QString onceMovementDocId(const QString &productId, const QString &variantLabel, const QString &once)
{
    // The id depends on nothing but these three values, so repeating the change yields the same
    // document id. It keeps 32 hex digits, half of the SHA-256.
    const QByteArray named = (productId + QChar(0x1f) + variantLabel + QChar(0x1f) + once).toUtf8();
    return QStringLiteral("once-")
            + QString::fromLatin1(QCryptographicHash::hash(named, QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

void StockBook::writeOnce(const StockMovement &m, const QString &variantLabel, const QString &once)
{
    // Without a once name the copy keeps the docId its caller gave, if any.
    StockMovement named = m;
    if (!once.isEmpty())
        named.docId = onceMovementDocId(m.productId, variantLabel, once);
    write(_repo, named);
}

void StockBook::record(StockMovement m, const std::function<void()> &alongside)
{
    // This returns before the transaction, so `alongside` does not run for a zero change either.
    if (m.productId.isEmpty() || m.stockChange == 0)
        return;
    if (m.user.isEmpty())
        m.user = _user;
    _repo.atomically([&] { // invariant 2
        if (!m.previous) {
            // Has to be read before adjustStock below, or the movement would start from the stock
            // it already changed.
            const std::optional<RepositoryStock::StoredStock> stored =
                    _repo.stock().storedStock(m.productId);
            m.previous = stored ? stored->stock : 0.0; // invariant 1
        }
        // Each call advances the count, so one name is taken here and shared by the stock change
        // and the movement document.
        const QString once = nextOnce(m.productId, {});
        _repo.stock().adjustStock(m.productId, m.stockChange, _sale, once);
        if (alongside)
            alongside();
        writeOnce(m, {}, once);
    });
    // An exception out of the transaction skips this, leaving the product unmarked.
    _touched.insert(m.productId);
}

void StockBook::move(const QString &productId, const QString &productName, double stockChange,
        const QString &reason, double fallbackPrevious)
{
    if (productId.isEmpty() || stockChange == 0)
        return;
    // Read here because record would put 0, not the fallback, for a product the store does not
    // hold.
    const std::optional<RepositoryStock::StoredStock> stored = _repo.stock().storedStock(productId);
    // invariant 1
    record({productId, productName, stockChange, stored ? stored->stock : fallbackPrevious, reason,
            _user});
}

void StockBook::deductRecipe(const QList<core::RecipeLine> &recipe, const QString &size,
        qint64 quantity, const QString &ownerName, const QString &reason)
{
    const QString fullReason = reason + QStringLiteral(": ") + ownerName;
    for (const SaleLineStock::Change &c : SaleLineStock::recipeChanges(recipe, size, quantity)) {
        if (c.productId.isEmpty() || c.quantity == 0)
            continue;
        // One read gives the name and the stock the movement starts from (invariant 1).
        const std::optional<RepositoryStock::StoredStock> stored =
                _repo.stock().storedStock(c.productId);
        // The ingredient's own name when the shop holds it, else the name the recipe kept.
        const QString name = stored && !stored->name.isEmpty() ? stored->name : c.productName;
        // Each pass stores its change before the next one reads. Two recipe lines taking 2 of the
        // same ingredient from 10 give movements from 10 to 8 and from 8 to 6.
        record({c.productId, name, c.quantity, stored ? stored->stock : 0.0, fullReason, _user});
    }
}

bool StockBook::applyRecipeStock(const core::CartItem &line, qint64 delta, const QString &reason)
{
    // Toppings are taken at the line's size and delta, and they do not affect the result: with
    // only topping recipes it is false, and applyLine goes on to the product's own stock.
    for (const core::Product &topping : line.toppings) {
        if (!topping.recipe.isEmpty())
            deductRecipe(topping.recipe, line.size, delta, topping.name, reason);
    }
    if (line.product.recipe.isEmpty())
        return false;
    deductRecipe(line.product.recipe, line.size, delta, line.product.name, reason);
    return true;
}

bool StockBook::adjustVariantStock(const QString &productId, const QString &variantLabel,
        qint64 delta, const QString &productName, const QString &reason)
{
    // The variant's stock as stored (invariant 1); no price is read, so none is decoded.
    const std::optional<double> previous =
            _repo.stock().storedVariantStock(productId, variantLabel);
    if (!previous)
        return false;
    // Tested after the lookup, so a zero delta still tells whether the variant exists.
    if (delta == 0)
        return true;
    // A change of its own, never the product saved with the variant's new figure: two
    // counters selling one variant each both count on every device.
    _repo.atomically([&] { // invariant 2
        const QString once = nextOnce(productId, variantLabel);
        _repo.stock().adjustVariantStock(productId, variantLabel, double(delta), _sale, once);
        writeOnce({productId, productName + QStringLiteral(" (") + variantLabel + QLatin1Char(')'),
                          double(delta), *previous, reason, _user},
                variantLabel, once);
    });
    // The set holds product ids only, so a variant's change marks its whole product.
    _touched.insert(productId);
    return true;
}

void StockBook::applyLine(const core::CartItem &line, qint64 delta, const QString &reason)
{
    // A product's recipe ends the line here, even when the line names a variant.
    if (applyRecipeStock(line, delta, reason))
        return;
    const core::Product &p = line.product;
    if (!line.variantLabel.isEmpty()) {
        adjustVariantStock(p.id, line.variantLabel, delta, p.name, reason);
        return;
    }
    // A delta of -2 with a unitQty of 6 moves -12. The stock carried by the line's product copy
    // serves only as the fallback.
    if (p.trackStock)
        move(p.id, p.name, double(delta * line.unitQty), reason, double(p.stock));
}

} // namespace data
