#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The parts of a comma-separated text, trimmed, empty parts dropped, in order.
QStringList splitCsv(const QString &text);

} // namespace core
