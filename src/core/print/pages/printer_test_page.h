#pragma once

// The system printer's test page: one receipt-wide page (72 mm) as tall as its few lines,
// centred, with the time it was made. Also the time stamp every printer test carries.

#include "base/clock.h"
#include "core/print/pages/page_document.h"

#include <QString>

namespace core {

// Local date and time to the second, "2026-12-14 05:10:35".
QString printTestStamp(const base::Clock &clock);

PageDocument systemPrinterTestPage(const QString &stamp);

} // namespace core
