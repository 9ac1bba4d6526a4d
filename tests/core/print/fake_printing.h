#pragma once

// A stand-in for the system's printing: a configurable printer list and answers, and a record
// of every print and dialog, so the printing routes can be tested without a print queue.

#include "base/clock.h"
#include "core/print/system_printing.h"

#include <QUrl>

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

    QCoro::Task<bool> printDialog(core::PageDocument doc, core::PageFormat format, QString job) override
    {
        dialogs.push_back({job, format, doc.pages().size(), doc});
        if (dialogThrows)
            throw std::runtime_error("dialog failed");
        co_return dialogAnswer;
    }

    QList<core::SystemPrinter> installed;
    bool listThrows = false;
    bool directAnswer = true;
    bool directHangs = false;
    bool dialogAnswer = true;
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

} // namespace testsupport
