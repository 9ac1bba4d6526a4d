#pragma once

// A share sheet that keeps what it was given: the shared files' paths and the texts, in order;
// it asks for no save path.

#include "data/images/share_ui.h"

#include <QStringList>

namespace testsupport {

class ShareLog final : public data::ShareUi
{
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList paths, QString text) override
    {
        files << paths;
        texts << text;
        co_return;
    }
    QCoro::Task<> shareText(QString text) override
    {
        texts << text;
        co_return;
    }
    QStringList files;
    QStringList texts;
};

} // namespace testsupport
