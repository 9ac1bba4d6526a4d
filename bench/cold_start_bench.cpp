// A cold start of the program to its first window, against a bare Qt Widgets window.
//
//  - BM_ColdStartToFirstWindow: each iteration starts two new processes, one after the other,
//    so that each start is cold of the process's own caches (its libraries' loading, its fonts,
//    the toolkit's set-up):
//      * cold_start_bare_probe: a QApplication and one empty QWidget shown, linked against
//        Qt Widgets alone;
//      * cold_start_program_probe: the program as `main` runs it (app::runProgram: the fonts,
//        the services, the start-up steps, the root window with the splash and its intro),
//        linked as the program is, on a data folder of its own that an untimed first start
//        has already set up.
//    Each probe writes "window <ms since its main>" once its first top-level window has been
//    painted, and the program's probe writes "frame" once the intro has painted its first
//    frame; the times are taken here, from the moment the process is started to the moment
//    its line arrives.
//    `app_window_ms` and `bare_window_ms` are the medians of those times, `ratio` is their
//    quotient (the aim: 1.7 or less), `app_frame_ms` the median time to the intro's first
//    frame painted, `app_main_to_window_ms` and `bare_main_to_window_ms` the median times from
//    each probe's main to its first window (the part after its libraries are loaded and
//    relocated and its static objects made). The benchmark's own time is the program's start
//    to its first window.
//
// Run: build/bench/cold_start_bench (the probes run offscreen; the program's probe reaches no
// server but a closed port on loopback).

#include "bench/bench_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct ProbeTimes
{
    double windowMs = -1;
    double frameMs = -1;
    double mainToWindowMs = -1; // as the probe tells it
};

// Starts the probe program `kind` (beside this one) and times its lines; window -1 when it
// failed.
ProbeTimes runProbe(const char *kind, const QString &dataDir)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEXLO_DATA_DIR"), dataDir);
    // A closed port on loopback: the program never reaches beyond this machine.
    env.insert(QStringLiteral("VEXLO_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("VEXLO_SERVER_URL_PINNED"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ProbeTimes times;
    QElapsedTimer clock;
    clock.start();
    process.start(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("cold_start_%1_probe").arg(QLatin1String(kind))));
    const bool wantsFrame = std::strcmp(kind, "program") == 0;
    while (process.waitForReadyRead(60000)) {
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        while (process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words[0] == "window") {
                times.windowMs = ms;
                if (words.size() > 1)
                    times.mainToWindowMs = words[1].toDouble();
            } else if (words[0] == "frame") {
                times.frameMs = ms;
            }
        }
        if (times.windowMs >= 0 && (!wantsFrame || times.frameMs >= 0))
            break;
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return times;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ColdStartToFirstWindow(benchmark::State &state)
{
    QTemporaryDir dataDir;
    // The first start makes the store and the preferences; a returning device's start is timed.
    if (runProbe("program", dataDir.path()).windowMs < 0) {
        state.SkipWithError("the program's probe showed no window");
        return;
    }
    std::vector<double> app, bare, frame, mainToWindow, bareMainToWindow;
    for (auto _ : state) {
        const ProbeTimes b = runProbe("bare", dataDir.path());
        const ProbeTimes a = runProbe("program", dataDir.path());
        if (a.windowMs < 0 || b.windowMs < 0) {
            state.SkipWithError("a probe showed no window");
            return;
        }
        bare.push_back(b.windowMs);
        app.push_back(a.windowMs);
        frame.push_back(a.frameMs);
        mainToWindow.push_back(a.mainToWindowMs);
        bareMainToWindow.push_back(b.mainToWindowMs);
        state.SetIterationTime(a.windowMs / 1000.0);
    }
    const double appMs = median(app), bareMs = median(bare);
    state.counters["app_window_ms"] = appMs;
    state.counters["bare_window_ms"] = bareMs;
    state.counters["ratio"] = bareMs > 0 ? appMs / bareMs : 0;
    state.counters["app_frame_ms"] = median(frame);
    state.counters["app_main_to_window_ms"] = median(mainToWindow);
    state.counters["bare_main_to_window_ms"] = median(bareMainToWindow);
}
BENCHMARK(BM_ColdStartToFirstWindow)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runAll(argc, argv, bench::QtApp::Core);
}
