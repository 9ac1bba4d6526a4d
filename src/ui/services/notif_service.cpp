/*
 * Both tasks finish at once; co_return is what makes them coroutines.
 */
#include "ui/services/notif_service.h"

namespace ui {

QCoro::Task<> NotifService::init()
{
    co_return;
}

QCoro::Task<> NotifService::showNewOrder(QString, QString, bool)
{
    co_return;
}

} // namespace ui
