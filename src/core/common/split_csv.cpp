/*
 * Splits at commas and trims before the emptiness test, so " a, ,b" gives "a" and "b".
 */
#include "core/common/split_csv.h"

namespace core {

QStringList splitCsv(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(u',')) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace core
