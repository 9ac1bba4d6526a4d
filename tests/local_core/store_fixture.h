#pragma once

// A fresh store file per test on a manual clock and a seeded random source, with small
// builders for sales and products and direct SQL reads for checking what was stored.

#include "base/clock.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "local_core/local_db.h"
#include "local_core/store/outbox_store.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace storetest {

using base::Json;

inline QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// A sale with `lines` lines named "A", "B", ... of qty 1 + i, price 1000 and cost 400.
inline local_core::LocalOrder sale(const QString &id, qint64 dateMs, int lines = 3,
        const QString &shopId = QStringLiteral("s1"))
{
    local_core::LocalOrder o;
    o.id = id;
    o.shopId = shopId;
    o.dateMs = dateMs;
    o.status = QStringLiteral("completed");
    o.paymentMethod = QStringLiteral("cash");
    o.raw = Json{{"id", id.toStdString()}, {"dateMs", dateMs}, {"items", Json::array()}};
    double total = 0;
    for (int i = 0; i < lines; ++i) {
        local_core::LocalOrderItem item;
        item.productId = QStringLiteral("p%1").arg(i);
        item.name = QString(QChar(u'A' + i));
        item.qty = 1 + i;
        item.price = 1000;
        item.cost = 400;
        total += item.qty * item.price;
        o.cost += item.qty * item.cost;
        o.items.push_back(item);
        o.raw["items"].push_back(
                {{"product", {{"id", item.productId->toStdString()}}}, {"quantity", item.qty}});
    }
    o.finalAmount = total;
    o.raw["finalAmount"] = total;
    return o;
}

inline local_core::LocalProduct product(const QString &id, const QString &name, qint64 stock = 0,
        const QString &barcode = {}, const QString &shopId = QStringLiteral("s1"))
{
    local_core::LocalProduct p;
    p.shopId = shopId;
    p.id = id;
    p.name = name;
    p.stock = stock;
    p.barcode = barcode;
    p.raw = Json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"stock", stock}};
    return p;
}

class StoreTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        reopen();
    }

    void reopen()
    {
        db.reset();
        db = local_core::LocalDb::open(path(QStringLiteral("vexlo_pos.db")), clock, random);
    }

    // The first column of the first row of `sql`, as text (empty when there is no row).
    QString scalar(const char *sql)
    {
        base::Statement st(db->database().handle(), sql);
        return st.step() ? st.text(0) : QString();
    }
    qint64 count(const char *sql) { return scalar(sql).toLongLong(); }

    // Every job as "op ref_id", in seq order.
    QStringList jobs()
    {
        QStringList out;
        for (const auto &e : db->outbox().outboxTake(10000))
            out << e.op + QLatin1Char(' ') + e.refId;
        return out;
    }

    // Lets queued change events reach their listeners.
    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    base::ManualClock clock{1735689600000};
    base::SeededRandom random{42};
    std::unique_ptr<local_core::LocalDb> db;
};

} // namespace storetest
