/*
 * Gives this device a lasting id and a name to show, falling back from the saved name to one made
 * from the id.
 */
#include "core/print/print_relay.h"

namespace core {

namespace {
const QString kNameKey = QStringLiteral("print_relay_device_name");
const QString kIdKey = QStringLiteral("print_relay_device_id");
// Leaves out l, o, 0 and 1, which are easily misread.
constexpr QStringView kIdAlphabet = u"abcdefghijkmnpqrstuvwxyz23456789";
} // namespace

QString PrintRelay::deviceId(base::Prefs &prefs, base::Random &random)
{
    QString id = prefs.getString(kIdKey);
    if (id.isEmpty()) {
        id = random.chars(10, kIdAlphabet);
        prefs.setString(kIdKey, id);
    }
    return id;
}

QCoro::Task<QString> PrintRelay::deviceName(base::Prefs &prefs, base::Random &random)
{
    const QString name = prefs.getString(kNameKey).trimmed();
    if (!name.isEmpty())
        co_return name;
    // An id starting "k7m2" gives "Windows · K7M2".
    co_return QStringLiteral("Windows · ") + deviceId(prefs, random).left(4).toUpper();
}

} // namespace core
