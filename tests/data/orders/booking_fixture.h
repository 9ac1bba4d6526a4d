/*
 * Builds sale data in memory and reads back what a booking left in the store. Products, lines and
 * requests are plain values that touch no table until a test saves or books them; members are
 * written straight to the documents. Results are read from the stored order text, the member
 * documents and the outbox. The outbox is shared by the whole test, so clearing it after the
 * preparations leaves only the entries of the step under test. A snapshot taken before and after a
 * step shows whether it changed anything.
 */
#pragma once

// Sales, corrections and their records on a fresh store: products, members, requests and
// reads of what was written.

#include "core/catalogue/device_unit.h"
#include "support/money_values.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "data/orders/sale_booking.h"
#include "data/repo_fixture.h"
#include "local_core/store/outbox_store.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace bookingtest {

using repotest::Json;

class BookingTest : public repotest::RepoTest
{
protected:
    // The shop's base currency of these sales: kip.
    const QString lak = core::ShopCurrency::kip;

    // Only builds the product; the caller has to save it before the catalogue knows it. The price
    // is fixed at 1000 kip.
    static core::Product tracked(const char *id, const char *name, qint64 stock)
    {
        core::Product p(QString::fromUtf8(id), QString::fromUtf8(name), testmoney::kip(1000),
                QStringLiteral("Food"), QString());
        p.trackStock = true;
        p.stock = stock;
        return p;
    }
    static core::Product ingredient(const char *id, const char *name, qint64 stock)
    {
        core::Product p = tracked(id, name, stock);
        p.isIngredient = true;
        return p;
    }
    // 0.25 of milk a cup, 0.5 for a large one.
    static core::Product latteProduct()
    {
        // The recipe refers to milk by id and does not create it, so a test that follows the
        // milk's stock must save that product itself.
        core::Product p(QStringLiteral("latte"), QStringLiteral("Latte"), testmoney::kip(25000),
                QStringLiteral("Drink"), QString());
        p.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 0.25, 0.5,
                0, QStringLiteral("both"))};
        return p;
    }
    // The total is taken as given and not worked out from the price and quantity, so a test may
    // pass a line whose total differs from their product.
    static core::CartItem lineOf(
            const core::Product &p, qint64 quantity, double total, const char *size = "M")
    {
        return core::CartItem(p, QString::fromUtf8(size), QString(), {}, quantity,
                base::Money::fromDouble(total, core::ShopCurrency::kip));
    }
    // Sets just the lines and the cashier. A test fills in payment, member or other details on the
    // returned request.
    static data::SaleRequest request(QList<core::CartItem> lines)
    {
        data::SaleRequest r;
        r.lines = std::move(lines);
        r.cashierName = QStringLiteral("Noy");
        return r;
    }

    void putMember(const QString &id, qint64 points, double balance)
    {
        shop->documents().setDoc(QStringLiteral("members"), id,
                {{"name", "Keo"}, {"phone", "020"}, {"points", points},
                        {"balance", base::jReal(balance)}});
    }
    // Reads the stored document anew on each call, so it shows the points and balance after a
    // booking. The member must exist, as the result is dereferenced directly.
    core::Member member(const QString &id)
    {
        return core::Member::fromFirestore(
                id, *shop->documents().doc(QStringLiteral("members"), id), lak);
    }
    // Returns a copy, because the document it reads from is a temporary that ends with the
    // statement.
    Json memberField(const char *id, const char *field)
    {
        return shop->documents()
                .doc(QStringLiteral("members"), QString::fromLatin1(id))
                .value()[field];
    }

    // The order as stored, in its stored key order, without the store's own "queueNo".
    Json orderPayload(const QString &id)
    {
        // Parses the stored text itself, so a test can compare the exact payload.
        Json j = base::parseJson(scalar("SELECT raw_json FROM orders WHERE id = ?", id).toUtf8());
        j.erase("queueNo");
        return j;
    }
    void clearOutbox()
    {
        for (const auto &e : entries())
            store().outbox().outboxDone(e);
    }
    // Keeps the order of the outbox, so a test can check the sequence as well as the number of
    // operations.
    std::vector<local_core::OutboxEntry> opsOf(const char *op)
    {
        std::vector<local_core::OutboxEntry> out;
        for (const auto &e : entries())
            if (e.op == QLatin1String(op))
                out.push_back(e);
        return out;
    }
    // Stock movements in the order they were written.
    std::vector<Json> movements()
    {
        std::vector<Json> out;
        // Movements are ordinary document writes, told apart by the collection named in the
        // payload. Only the inner data is returned.
        for (const auto &e : entries())
            if (e.op == u"doc_put" && e.payload["col"] == "stock_movements")
                out.push_back(e.payload["data"]);
        return out;
    }
    // Everything the store holds, for comparing before and after.
    QString snapshot()
    {
        // Orders and their items enter as counts; outbox, products and documents enter with their
        // contents. In SQLite group_concat over no rows gives NULL, and joining NULL to a text
        // gives NULL, so without coalesce one empty table would wipe out the whole snapshot and
        // different states would look equal.
        return scalar("SELECT (SELECT count(*) FROM orders) || '|' ||"
                      " (SELECT count(*) FROM order_items) || '|' ||"
                      " (SELECT coalesce(group_concat(seq || op || ref_id), '') FROM outbox)"
                      " || '|' || (SELECT coalesce(group_concat(id || '=' || stock || raw_json),"
                      " '') FROM products) || '|' || (SELECT coalesce(group_concat(col || '/' ||"
                      " id || '=' || json), '') FROM docs)");
    }
};

} // namespace bookingtest
