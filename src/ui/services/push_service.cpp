/*
 * Both tasks finish at once and leave the token provider uncalled.
 */
#include "ui/services/push_service.h"

namespace ui {

QCoro::Task<bool> PushService::start(QString, TokenProvider)
{
    co_return true;
}

QCoro::Task<> PushService::stop(QString, TokenProvider)
{
    co_return;
}

} // namespace ui
