#pragma once

// A device store of one shop filled with a season of tickets, for the ticket benchmarks: the
// store on a manual clock, its seeded random source and the device preferences.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/tickets/ticket.h"
#include "data/store/pos_repository.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace bench {

struct TicketBenchStore
{
    // `make(i, random)` gives the i-th ticket, oldest first; all are written in one transaction.
    TicketBenchStore(qint64 nowMs, quint64 seed, int count, const std::function<core::Ticket(int, base::Random &)> &make)
        : clock(nowMs)
        , random(seed)
    {
        device = QCoro::waitFor(data::PosRepository::open(
                {&clock, &random}, QDir(dir.path()).filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &device->forShop(QStringLiteral("shop1"));
        shop->atomically([&] {
            for (int i = 0; i < count; ++i) {
                const core::Ticket t = make(i, random);
                shop->documents().setDoc(QStringLiteral("tickets"), t.code, t.toJson());
            }
        });
    }
    static core::TicketType adultType()
    {
        core::TicketType adult;
        adult.id = QStringLiteral("adult");
        adult.name = QStringLiteral("ຜູ້ໃຫຍ່");
        adult.price = 20000;
        return adult;
    }

    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random;
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
};

} // namespace bench
