// Back-dated sales, the stock effect of one of their lines, and the stock area's read of a
// product's stored stock.

#include "base/clock.h"
#include "base/error.h"
#include "core/common/date_time.h"
#include "core/sale/order.h"
#include "data/store/back_dated_sale.h"
#include "data/store/pos_repository.h"
#include "data/store/repository_backdated.h"
#include "data/store/repository_stock.h"
#include "data/store/sale_line_stock.h"
#include "data/store/stock_book.h"
#include "local_core/store/catalogue_store.h"

#include <cmath>

namespace data {

namespace {

} // namespace

QString RepositoryBackdated::saveBackdatedSale(const BackDatedSale &sale)
{
    QString id = newId();
    id.replace(0, 4, QStringLiteral("BKD-"));

    base::Money total;
    for (const core::CartItem &item : sale.items)
        total += item.totalPrice;

    core::Order order;
    order.id = id;
    order.date = core::DateTime::fromQDateTime(sale.when);
    order.items = sale.items;
    order.totalAmount = total;
    order.finalAmount = total;
    order.cashierName = sale.staffName;
    order.paymentMethod = sale.paymentMethod;
    order.orderType = QStringLiteral("Takeaway");
    order.status = QStringLiteral("completed");
    order.paidCurrency = QStringLiteral("LAK");
    order.holdDepositMethod = QStringLiteral("Cash");

    base::Json map = order.toJson();
    map["backdated"] = true;
    map["recordedMs"] = clock().nowMs();
    map["recordedBy"] = base::toStd(sale.staffName);
    if (!sale.note.isEmpty())
        map["note"] = base::toStd(sale.note);

    // The order and every stock line in one transaction: a failure half-way stores nothing,
    // so saving again books the sale once.
    repo().atomically([&] {
        repo().orders().saveOrderMap(map);
        if (sale.stock != BackDatedSale::Stock::Deduct)
            return;
        StockBook book(repo(), sale.staffName);
        for (const core::CartItem &item : sale.items)
            moveBackdatedLine(book, item, -item.quantity, QStringLiteral("ຂາຍຍ້ອນຫຼັງ"), sale.staffName);
    });
    return id;
}

void RepositoryBackdated::moveBackdatedLine(StockBook &book, const core::CartItem &item,
        qint64 amount, const QString &reason, const QString &user)
{
    // A variant's stock is its own, never the parent product's.
    if (item.product.recipe.isEmpty() && !item.variantLabel.isEmpty())
        book.adjustVariantStock(item.product.id, item.variantLabel, double(amount), item.product.name, reason);
    else
        applyBackdatedStock(item, amount, reason, user);
}

bool RepositoryBackdated::voidBackdatedSale(const QString &orderId,
        const QList<core::CartItem> &lines, bool stockWasDeducted, const QString &staffName)
{
    bool voided = false;
    // The status and every line's stock in one transaction: a failure half-way leaves the bill
    // as it was, and trying again puts each line back once.
    repo().atomically([&] {
        const std::optional<base::Json> stored = repo().orders().orderDoc(orderId);
        if (!stored)
            throw base::Error(QStringLiteral("ບໍ່ພົບບິນນີ້"), QStringLiteral("no order ") + orderId);
        const auto status = stored->find("status");
        if (status != stored->end() && status->is_string() && status->get<std::string>() == "voided")
            return; // voided already: its stock is back
        repo().orders().updateOrder(orderId,
                base::Json{{"status", "voided"},
                        {"voidReason", QStringLiteral("ຍົກເລີກທັນທີຫຼັງບັນທຶກຍ້ອນຫຼັງ").toStdString()}});
        if (stockWasDeducted) {
            StockBook book(repo(), staffName);
            for (const core::CartItem &item : lines)
                moveBackdatedLine(book, item, item.quantity, QStringLiteral("ຍົກເລີກບິນຍ້ອນຫຼັງ"), staffName);
        }
        voided = true;
    });
    return voided;
}

std::optional<RepositoryStock::StoredStock> RepositoryStock::storedStock(const QString &productId)
{
    // Two columns of the row, not the whole row with its stored map: every line of a sale
    // reads them.
    const std::optional<local_core::CatalogueStore::NameAndStock> row =
            localDb().catalogue().productNameAndStock(shopId(), productId);
    if (!row)
        return std::nullopt;
    StoredStock out;
    out.name = row->name;
    const std::map<QString, qint64> warehouse = repo().catalogue().branchStocks();
    if (const auto managed = warehouse.find(productId); managed != warehouse.end()) {
        out.stock = double(managed->second);
    } else if (row->stock) {
        out.stock = *row->stock;
    }
    return out;
}

void RepositoryBackdated::applyBackdatedStock(
        const core::CartItem &item, qint64 amount, const QString &reason, const QString &user)
{
    // Each change and its movement together (StockBook invariant 2).
    for (const SaleLineStock::Change &c : SaleLineStock::changes(item, amount)) {
        repo().atomically([&] {
            if (c.fromRecipe) {
                // Ingredients of a back-dated bill carry no stock levels: its day is past.
                repo().stock().adjustStock(c.productId, c.quantity);
                StockBook::write(repo(),
                        {c.productId, c.productName, c.quantity, std::nullopt,
                                reason + QStringLiteral(" (ສູດ ") + item.product.name
                                        + QLatin1Char(')'),
                                user});
            } else {
                const std::optional<RepositoryStock::StoredStock> stored =
                        repo().stock().storedStock(c.productId);
                const double previous = stored ? stored->stock : double(item.product.stock);
                const double changeQty = std::trunc(c.quantity);
                repo().stock().adjustStock(c.productId, changeQty);
                StockBook::write(
                        repo(), {c.productId, c.productName, changeQty, previous, reason, user});
            }
        });
    }
}

} // namespace data
