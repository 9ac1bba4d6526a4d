// Cost of one PIN check at the pad: the current hash form (the work factor is the point) and
// the legacy form it replaces.

#include "core/staff/staff_pin.h"

#include "base/random.h"
#include "bench/bench_main.h"
#include "core/staff/pin_keys.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// The derivation of the crypto module beside this program.
const core::PinKeys &benchPinKeys()
{
    static const core::PinKeys keys{base::Modules(QCoreApplication::applicationDirPath())};
    return keys;
}

void BM_CheckCurrentPin(benchmark::State &state)
{
    base::SecureRandom secure;
    const QString hash = core::pinHash(benchPinKeys(),
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"), secure);
    const base::Json config = {
            {"staffPins", {{"u1", {{"name", "N"}, {"pin", hash.toStdString()}}}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(core::checkPin(benchPinKeys(),
                config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234")));
}
BENCHMARK(BM_CheckCurrentPin)->Unit(benchmark::kMillisecond);

void BM_CheckLegacyPinWithoutRewrite(benchmark::State &state)
{
    const QString hash = core::legacyPinHash(
            QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("1234"));
    const base::Json config = {
            {"staffPins", {{"u1", {{"name", "N"}, {"pin", hash.toStdString()}}}}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(core::checkPin(benchPinKeys(),
                config, QStringLiteral("shop1"), QStringLiteral("u1"), QStringLiteral("9999")));
}
BENCHMARK(BM_CheckLegacyPinWithoutRewrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv);
}
