#pragma once

// System notifications of new orders. The desktop build shows none (the POS screen's own alarm
// and message bars cover it); the operations keep their shape so callers are the same on
// every platform.

#include <QCoro/QCoroTask>

#include <QString>

namespace ui {

class NotifService
{
public:
    static QCoro::Task<> init();
    // `flag` is the caller's marker of the order kind; unused where nothing is shown.
    static QCoro::Task<> showNewOrder(QString title, QString body, bool flag);
};

} // namespace ui
