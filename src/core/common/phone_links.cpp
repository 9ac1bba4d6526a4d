/*
 * Filters a typed phone down to a tel link: "+856 20-55" gives "+8562055".
 */
#include "core/common/phone_links.h"

namespace core {

QUrl telUrl(const QString &phone)
{
    QString number;
    for (const QChar c : phone.trimmed()) {
        // isDigit also accepts digits of other scripts, so the range check keeps ASCII only.
        if (c.isDigit() && c.unicode() < 128)
            number += c;
        else if (c == u'+' && number.isEmpty())
            number += c;
    }
    if (number.isEmpty() || number == QLatin1String("+"))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number);
    return url;
}

} // namespace core
