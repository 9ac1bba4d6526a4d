#pragma once

// A stand-in for the system's printing: a configurable printer list and answers, and a record
// of every print and dialog, so the printing routes can be tested without a print queue.

#include "base/async.h"
#include "base/clock.h"
#include "core/print/transport/net_print_io.h"
#include "core/print/transport/system_printing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace testsupport {

class FakePrinting final : public core::SystemPrinting
{
public:
    struct Direct
    {
        QString printer;
        QString job;
        core::PageDocument::Fit fit;
        size_t pages;
        core::PageDocument doc;
    };
    struct Dialog
    {
        QString job;
        core::PageFormat format;
        size_t pages;
        core::PageDocument doc;
    };

    QList<core::SystemPrinter> printers() override
    {
        if (listThrows)
            throw std::runtime_error("print service unavailable");
        return installed;
    }

    QCoro::Task<bool> printDirect(core::PageDocument doc, QString printer, QString job,
                                  core::PageDocument::Fit fit) override
    {
        directs.push_back({printer, job, fit, doc.pages().size(), doc});
        if (directHangs)
            co_await base::delay(never, 1000LL * 3600 * 24);
        co_return directAnswer;
    }

    QCoro::Task<core::PrintDialogResult> printDialog(core::PageDocument doc, core::PageFormat format,
                                                     QString job) override
    {
        dialogs.push_back({job, format, doc.pages().size(), doc});
        if (dialogThrows)
            throw std::runtime_error("dialog failed");
        if (dialogCancelled)
            co_return core::PrintDialogResult::Cancelled;
        co_return dialogAnswer ? core::PrintDialogResult::Printed : core::PrintDialogResult::Failed;
    }

    QList<core::SystemPrinter> installed;
    bool listThrows = false;
    bool directAnswer = true;
    bool directHangs = false;
    bool dialogAnswer = true;     // false: accepted, but the printer did not take it
    bool dialogCancelled = false; // the user cancels the dialog
    bool dialogThrows = false;
    std::vector<Direct> directs;
    std::vector<Dialog> dialogs;
    base::ManualClock never;
};

class FakeUrls final : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return answer;
    }
    std::vector<QUrl> opened;
    bool answer = true;
};

// Network printers that keep each stream they were sent, keyed "host:port"; hosts in
// `refused` take no connection.
class FakeNet final : public core::NetConnector
{
public:
    struct Stream
    {
        QString to;
        QByteArray bytes;
    };

    std::unique_ptr<core::NetLink> makeLink() override { return std::make_unique<Link>(*this); }
    QCoro::Task<bool> probe(QString, quint16, int) override { co_return false; }
    std::optional<QList<QStringList>> interfaceAddresses() override { return std::nullopt; }

    QStringList refused;
    std::vector<Stream> streams;

private:
    class Link final : public core::NetLink
    {
    public:
        explicit Link(FakeNet &net) : _net(net) {}
        QCoro::Task<bool> open(QString host, quint16 port) override
        {
            _to = host + QLatin1Char(':') + QString::number(port);
            co_return !_net.refused.contains(host);
        }
        QCoro::Task<bool> writeAll(QByteArray bytes) override
        {
            _bytes += bytes;
            co_return true;
        }
        QCoro::Task<bool> closeLink() override
        {
            _net.streams.push_back({_to, _bytes});
            co_return true;
        }

    private:
        FakeNet &_net;
        QString _to;
        QByteArray _bytes;
    };
};

// Runs `task` to its end while moving `clock` on with real time, for work that waits on it
// (a network printer's settle time). A failure of the task is rethrown.
template <typename T>
T runOnClock(QCoro::Task<T> task, base::ManualClock &clock)
{
    std::optional<T> out;
    std::exception_ptr err;
    bool done = false;
    base::spawn([](QCoro::Task<T> t, std::optional<T> *o, std::exception_ptr *e, bool *d) -> QCoro::Task<> {
        try {
            o->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
        *d = true;
    }(std::move(task), &out, &err, &done), QStringLiteral("test"));
    // The clock follows real time, so a loopback socket gets its events before a time-out.
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 from = clock.nowMs();
    while (!done && elapsed.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done)
            clock.setNowMs(std::max(clock.nowMs(), from + elapsed.elapsed()));
    }
    if (err)
        std::rethrow_exception(err);
    if (!out)
        throw std::runtime_error("task did not finish");
    return std::move(*out);
}

inline void runOnClock(QCoro::Task<> task, base::ManualClock &clock)
{
    runOnClock([](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)), clock);
}

} // namespace testsupport
