#pragma once

// A fresh store per test on a manual clock and a seeded random source, opened through the
// repository, with a push driver that counts requests, and direct reads of the outbox and
// tables for checking what was written. The repositories record in the fixture's change log,
// which stays off until a test configures it.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/sqlite.h"
#include "core/staff/active_cashier.h"
#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "data/sync/repo_sync_driver.h"
#include "local_core/store/outbox_store.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace repotest {

using base::Json;

// Lao text as stored in JSON.
inline std::string q(const char *s)
{
    return s;
}

// Counts push requests; a request can be made to wait on the clock or to fail.
class CountingDriver : public data::RepoSyncDriver
{
public:
    explicit CountingDriver(base::Clock &clock)
        : _clock(clock)
    { }

    QCoro::Task<> syncNow(data::PosRepository &requester) override
    {
        ++calls;
        if (waitMs > 0)
            co_await base::delay(_clock, waitMs);
        if (fail)
            throw std::runtime_error("push went wrong");
        ++finished;
    }

    int calls = 0;
    int finished = 0;
    qint64 waitMs = 0;
    bool fail = false;

private:
    base::Clock &_clock;
};

class RepoTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        device = openAt(path(QStringLiteral("vexlo_pos.db")));
        shop = &device->forShop(QStringLiteral("s1"));
        auto d = std::make_unique<CountingDriver>(clock);
        driver = d.get();
        device->setSyncDriver(std::move(d));
    }

    std::unique_ptr<data::PosRepository> openAt(const QString &file)
    {
        data::PosRepository::Services services{&clock, &random};
        services.audit = &audit;
        return testsupport::run(data::PosRepository::open(services, file));
    }

    local_core::LocalDb &store() { return device->localDb(); }

    // Every job as "op ref_id", in queue order.
    QStringList jobs()
    {
        QStringList out;
        for (const auto &e : store().outbox().outboxTake(100000))
            out << e.op + QLatin1Char(' ') + e.refId;
        return out;
    }
    std::vector<local_core::OutboxEntry> entries() { return store().outbox().outboxTake(100000); }

    // The first column of the first row of `sql`, as text (empty when there is no row).
    QString scalar(const char *sql, const QString &arg = {})
    {
        base::Statement st(store().database().handle(), sql);
        if (!arg.isNull())
            st.bind(1, arg);
        return st.step() ? st.text(0) : QString();
    }
    void exec(const char *sql, const QString &arg = {})
    {
        base::Statement st(store().database().handle(), sql);
        if (!arg.isNull())
            st.bind(1, arg);
        st.run();
    }

    // Marks every waiting order_create as pushed, as a push that reached the server would.
    void pushCreates()
    {
        for (const auto &e : entries())
            if (e.op == u"order_create")
                store().outbox().outboxDone(e);
    }

    // An order map of lines (product id, quantity, line total, unit cost, unit qty).
    struct Line
    {
        const char *productId;
        double quantity;
        double totalPrice;
        double cost;
        double unitQty;
    };
    static Json orderMap(const char *id, std::initializer_list<Line> lines, double finalAmount)
    {
        Json items = Json::array();
        for (const Line &l : lines) {
            items.push_back(
                    {{"product",
                             {{"id", l.productId}, {"name", std::string("N-") + l.productId},
                                     {"cost", l.cost}}},
                            {"quantity", l.quantity}, {"totalPrice", l.totalPrice},
                            {"unitQty", l.unitQty}});
        }
        Json m = Json::object();
        if (id)
            m["id"] = id;
        m["items"] = items;
        m["finalAmount"] = finalAmount;
        m["paymentMethod"] = "Cash";
        return m;
    }

    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    base::ManualClock clock{1735689600000}; // 2025-01-01T07:00 in Vientiane
    base::SeededRandom random{42};
    base::MemoryPrefs auditPrefs; // where the change log keeps its queue
    core::ActiveCashier auditCashier; // who its entries name
    data::AuditLog audit{{&clock, &auditPrefs, nullptr, &random, nullptr, &auditCashier}};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
    CountingDriver *driver = nullptr;
};

} // namespace repotest
