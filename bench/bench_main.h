#pragma once

// The main of a benchmark program: the Qt application its code needs, the runs, and what
// must happen while the application still lives (closing a server it started).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <functional>
#include <memory>

namespace bench {

// The process's resident memory in MB (Linux; 0 elsewhere).
inline double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

enum class QtApp { Core, Gui, Widgets };

inline int runAll(int argc, char **argv, QtApp kind = QtApp::Core,
        const std::function<void()> &afterApp = {}, const std::function<void()> &beforeExit = {})
{
    if (kind != QtApp::Core && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    switch (kind) {
    case QtApp::Core: app = std::make_unique<QCoreApplication>(argc, argv); break;
    case QtApp::Gui: app = std::make_unique<QGuiApplication>(argc, argv); break;
    case QtApp::Widgets: app = std::make_unique<QApplication>(argc, argv); break;
    }
    if (afterApp)
        afterApp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace bench
