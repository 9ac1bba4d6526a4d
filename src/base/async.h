#pragma once

// Coroutine helpers. Every task started from a slot or a timer goes through `spawn`, which
// awaits it, catches what it throws and logs it: QCoro keeps an escaping exception for the
// awaiter, so a task nobody awaits would lose its failure silently.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>

namespace base {

// Starts `task` and lets it run to completion on the event loop; a failure is logged with
// `what` as its prefix and, when given, handed to `onError`.
void spawn(QCoro::Task<> task, QString what,
           std::function<void(const std::exception &)> onError = {});

} // namespace base
