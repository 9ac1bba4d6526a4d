#pragma once

// Waiting for an object to go, such as a page pushed on the navigator until the user closes
// it. Awaiting the bare `destroyed` signal would be the same, but this also resumes at once
// for an object already gone. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

namespace ui {

QCoro::Task<> untilDestroyed(QPointer<QObject> object);

} // namespace ui
