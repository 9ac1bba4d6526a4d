#pragma once

// Push messages for the signed-in shop. The desktop build receives none: start() reports
// success without doing anything and stop() does nothing, so sign-in and sign-out flows stay
// the same on every platform.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

namespace ui {

class PushService
{
public:
    using TokenProvider = std::function<QString()>;

    static QCoro::Task<bool> start(QString serverUrl, TokenProvider token);
    static QCoro::Task<> stop(QString serverUrl, TokenProvider token);
};

} // namespace ui
