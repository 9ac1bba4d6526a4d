#include "base/pref_key.h"

namespace base {

std::optional<QString> storedText(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_string())
        return std::nullopt;
    return QString::fromStdString(stored->get<std::string>()).trimmed();
}

Json textJson(const QString &value)
{
    return Json(value.toStdString());
}

} // namespace base
