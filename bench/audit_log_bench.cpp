// Cost of recording one audit entry when the queue is full: every recording saves the whole
// queue to the device preferences, so this is the worst case a screen waits for.

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "data/audit/audit_log.h"
#include "bench/bench_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A full queue as an earlier run of the program left it in `prefs`: one recorded entry copied
// under new ids, written at once (recording them one by one saves the growing queue each time).
void fillAuditQueue(base::Prefs &prefs)
{
    base::ManualClock clock;
    base::SeededRandom random(2);
    base::MemoryPrefs scratch;
    data::AuditLog one({&clock, &scratch, nullptr, &random});
    one.configure([] { return QString(); }, [] { return QStringLiteral("shop1"); },
            [] { return std::nullopt; });
    one.record(QStringLiteral("edit"), QStringLiteral("product"), QStringLiteral("0"),
            QStringLiteral("Iced latte"),
            base::Json::array({{{"f", "priceM"}, {"l", "ລາຄາ"}, {"from", "25,000"}, {"to", "27,000"}}}));
    const base::Json entry = one.pending().at(0);
    base::Json queue = base::Json::array();
    for (int i = 0; i < data::AuditLog::kMaxQueue; ++i) {
        base::Json e = entry;
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() == "id" && it->is_string())
                *it = it->get<std::string>() + std::to_string(i);
        queue.push_back(std::move(e));
    }
    prefs.setString(data::AuditLog::prefsKey(), QString::fromStdString(queue.dump()));
}

void recordIntoFullQueue(benchmark::State &state, base::Prefs &prefs)
{
    fillAuditQueue(prefs);
    base::ManualClock clock;
    base::SeededRandom random(1);
    data::AuditLog log({&clock, &prefs, nullptr, &random});
    log.configure([] { return QString(); }, [] { return QStringLiteral("shop1"); },
            [] { return std::nullopt; });
    if (log.pending().size() != size_t(data::AuditLog::kMaxQueue))
        state.SkipWithError("the queue is not full");
    int n = 0;
    for (auto _ : state)
        log.record(QStringLiteral("edit"), QStringLiteral("product"), QString::number(++n),
                QStringLiteral("Iced latte"));
}

void BM_RecordFullQueueMemoryPrefs(benchmark::State &state)
{
    base::MemoryPrefs prefs;
    recordIntoFullQueue(state, prefs);
}
BENCHMARK(BM_RecordFullQueueMemoryPrefs)->Unit(benchmark::kMillisecond);

void BM_RecordFullQueueFilePrefs(benchmark::State &state)
{
    QTemporaryDir dir;
    base::FilePrefs prefs(dir.filePath(QStringLiteral("prefs.json")));
    recordIntoFullQueue(state, prefs);
}
BENCHMARK(BM_RecordFullQueueFilePrefs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
