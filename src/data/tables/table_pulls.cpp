/*
 * Ends a bill's pull in one of two ways: by deleting the marked rounds and clock, or by clearing
 * the mark so that they belong to the table again. Each path compares the mark in the stored
 * document first, because the pull list in hand may be older than the store. What earlier runs
 * left behind is found by the mark's prefix instead of a list.
 */
#include "data/tables/table_pulls.h"

#include "base/json_reader.h"
#include "core/tables/table_timer.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDateTime>

namespace data {

namespace {

const QString kClockCollection = QStringLiteral("table_timers");

// One id per run of the program: its start and its process.
const QString &pullRunId()
{
    // Fixed at the first call, then constant for the process. The process id keeps two processes
    // that get here in the same millisecond apart; in base 36 a pid of 1295 reads "zz".
    static const QString id = QString::number(QDateTime::currentMSecsSinceEpoch(), 36)
            + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid(), 36);
    return id;
}

QString pullMarkOf(const base::Json &data)
{
    return base::jTextOnly(data, core::kPulledByKey);
}

const base::Json &unmarked()
{
    // A patch of one field: null overwrites the mark, while an update or merge leaves the fields
    // it does not name.
    static const base::Json fields{{core::kPulledByKey, nullptr}};
    return fields;
}

} // namespace

TablePulls::TablePulls(PosRepository &repo)
    : _repo(repo)
{ }

QString TablePulls::owner() const
{
    return _repo.stockDeviceId() + QLatin1Char('/') + pullRunId();
}

void TablePulls::settle(const core::TablePullMarks &pulls)
{
    for (const core::TablePullMark &pull : pulls) {
        for (const QString &id : pull.roundIds) {
            const std::optional<base::Json> round = _repo.orders().orderDoc(id);
            if (round && pullMarkOf(*round) == pull.id)
                _repo.orders().deleteOrder(id);
        }
        if (pull.clockKey.isEmpty())
            continue;
        const QString clockId = core::TableTimer::docId(pull.clockKey);
        const std::optional<base::Json> clock = _repo.documents().doc(kClockCollection, clockId);
        if (clock && pullMarkOf(*clock) == pull.id)
            _repo.documents().deleteDoc(kClockCollection, clockId);
    }
}

int TablePulls::giveBack(const core::TablePullMarks &pulls)
{
    int back = 0;
    if (pulls.isEmpty())
        return back;
    _repo.atomically([&] {
        // Reset inside the body, so that a body run again would not count its rounds twice.
        back = 0;
        for (const core::TablePullMark &pull : pulls) {
            for (const QString &id : pull.roundIds) {
                const std::optional<base::Json> round = _repo.orders().orderDoc(id);
                if (round && pullMarkOf(*round) == pull.id) {
                    _repo.orders().updateOrder(id, unmarked());
                    ++back;
                }
            }
            if (pull.clockKey.isEmpty())
                continue;
            const QString clockId = core::TableTimer::docId(pull.clockKey);
            const std::optional<base::Json> clock =
                    _repo.documents().doc(kClockCollection, clockId);
            if (clock && pullMarkOf(*clock) == pull.id)
                _repo.documents().setDoc(
                        kClockCollection, clockId, unmarked(), PosRepository::Merge::Yes);
        }
    });
    return back;
}

int TablePulls::giveBackEarlierRuns()
{
    const QString device = _repo.stockDeviceId() + QLatin1Char('/');
    // The closing colon makes the run id match whole. With owner "d1/ab", the mark "d1/abc:4" does
    // not start with "d1/ab:" and so counts as an earlier run; the slash keeps device d1 from
    // claiming the marks of d10 in the same way.
    const QString mine = owner() + QLatin1Char(':');
    auto earlier = [&](const base::Json &data) {
        const QString mark = pullMarkOf(data);
        return mark.startsWith(device) && !mark.startsWith(mine);
    };
    int back = 0;
    _repo.atomically([&] {
        back = 0;
        for (const base::Json &round : _repo.orders().pendingOrderDocs()) {
            if (!earlier(round))
                continue;
            _repo.orders().updateOrder(base::jTextOnly(round, "id"), unmarked());
            ++back;
        }
        for (const base::Json &clock : _repo.documents().docs(kClockCollection)) {
            if (earlier(clock)) {
                _repo.documents().setDoc(kClockCollection, base::jTextOnly(clock, "id"), unmarked(),
                        PosRepository::Merge::Yes);
            }
        }
    });
    return back;
}

} // namespace data
