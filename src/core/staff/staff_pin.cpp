/*
 * Reads the `staffPins` map of the shop configuration, checks PINs against it and builds new
 * values for it. staffPinsOf filters and sorts the map into the list that pinSwitchOn and
 * verifyPin work from. verifyPin knows a current PBKDF2 form and a legacy SHA-256 form; a legacy
 * match can also return a map with that entry rehashed, which the caller has to store.
 * takePinVerifiers swaps the hashes in a configuration for a mark, and withPinVerifiers puts them
 * back.
 */
#include "core/staff/staff_pin.h"

#include "base/json.h"
#include "base/random.h"
#include "core/staff/pin_keys.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>

namespace core {

namespace {

const QString kStaffPinAdminRole = QStringLiteral("Admin");
constexpr char kCurrentPrefix[] = "pbkdf2-sha256$";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// A stored work factor above this is refused: a tampered entry must not freeze the pad.
constexpr int kMaxIterations = 10000000;

QString textOr(const base::Json &map, const char *key, const QString &def)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return def;
    return QString::fromStdString(it->get<std::string>());
}

// Shop and uid are part of the hashed text, so an entry copied to another cashier does not match
// there. Changing the order or the separator would invalidate every stored PIN of the current
// form.
QByteArray pinMaterial(const QString &shopId, const QString &uid, const QString &pin)
{
    return (shopId + u'|' + uid + u'|' + pin).toUtf8();
}

// Matches the output of legacyPinHash, 64 lower-case hex digits; upper-case hex is not recognised.
bool isLegacyForm(const QString &stored)
{
    if (stored.size() != 64)
        return false;
    return std::all_of(stored.begin(), stored.end(),
            [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

struct CurrentForm
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Splits `prefix$iterations$salt$key`, with salt and key in Base64, and refuses the entry if one
// part is off.
std::optional<CurrentForm> parseCurrent(const QString &stored)
{
    if (!stored.startsWith(QLatin1String(kCurrentPrefix)))
        return std::nullopt;
    // sizeof counts the terminating zero, hence the minus one: the prefix has 14 characters and
    // the rest starts at index 14. Base64 contains no `$`, so a sound entry gives exactly three
    // parts.
    const QStringList parts = stored.mid(int(sizeof kCurrentPrefix) - 1).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    CurrentForm f;
    f.iterations = parts[0].toInt(&ok);
    if (!ok || f.iterations < 1 || f.iterations > kMaxIterations)
        return std::nullopt;
    // By default Qt skips invalid Base64 characters, and a damaged entry would decode to other
    // bytes; this option makes it fail instead.
    const auto salt = QByteArray::fromBase64Encoding(
            parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(
            parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes)
        return std::nullopt;
    f.salt = salt.decoded;
    f.key = key.decoded;
    return f;
}

} // namespace

base::Json StaffPin::toJson() const
{
    return base::Json{
            {"name", name.toStdString()}, {"role", role.toStdString()}, {"pin", pin.toStdString()}};
}

std::vector<StaffPin> staffPinsOf(const base::Json &config)
{
    std::vector<StaffPin> out;
    if (!config.is_object())
        return out;
    const auto pins = config.find("staffPins");
    if (pins == config.end() || !pins->is_object())
        return out;
    for (const auto &[key, value] : pins->items()) {
        if (key.empty() || !value.is_object())
            continue;
        StaffPin p;
        p.uid = QString::fromStdString(key);
        p.name = textOr(value, "name", {});
        // An entry without a role counts as a cashier; one without a PIN is left out of the list
        // below.
        p.role = textOr(value, "role", QStringLiteral("Cashier"));
        p.pin = textOr(value, "pin", {});
        if (p.pin.isEmpty())
            continue;
        out.push_back(std::move(p));
    }
    // Admins come first, then names in order; equal names keep their order from the map.
    std::stable_sort(out.begin(), out.end(), [](const StaffPin &a, const StaffPin &b) {
        const bool adminA = a.role == kStaffPinAdminRole;
        const bool adminB = b.role == kStaffPinAdminRole;
        if (adminA != adminB)
            return adminA;
        return a.name < b.name;
    });
    return out;
}

bool pinSwitchOn(const base::Json &config)
{
    if (!config.is_object())
        return false;
    const auto flag = config.find("pinSwitch");
    if (flag == config.end() || !flag->is_boolean() || !flag->get<bool>())
        return false;
    // The flag alone is not enough: there must be an Admin with a PIN and someone of another role
    // with one, so two Admins do not suffice.
    bool admin = false;
    bool other = false;
    for (const StaffPin &p : staffPinsOf(config))
        (p.role == kStaffPinAdminRole ? admin : other) = true;
    return admin && other;
}

bool validPin(const QString &pin)
{
    if (pin.size() < 4 || pin.size() > 6)
        return false;
    // The range is ASCII only; QChar::isDigit would also accept Lao digits, which hash
    // differently.
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A fresh salt makes two hashes of the same PIN differ. The iteration count is stored with the
// hash, so older entries still verify after a change of the default. It must lie between 1 and
// kMaxIterations, or parseCurrent refuses the result.
QString pinHash(const PinKeys &keys, const QString &shopId, const QString &uid, const QString &pin,
        base::Random &random, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    random.fill(salt.data(), salt.size());
    const QByteArray key =
            keys.pbkdf2Sha256(pinMaterial(shopId, uid, pin), salt, iterations, kKeyBytes);
    return QLatin1String(kCurrentPrefix) + QString::number(iterations) + u'$'
            + QString::fromLatin1(salt.toBase64()) + u'$' + QString::fromLatin1(key.toBase64());
}

QString legacyPinHash(
        const QString &shopId, const QString &uid, const QString &pin, const QString &legacySalt)
{
    // The salt is put in front as it stands, with no separator added, so a separator has to be
    // part of the setting.
    const QByteArray text = (legacySalt + shopId + u'|' + uid + u'|' + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool isCurrentPinHash(const QString &stored)
{
    return parseCurrent(stored).has_value();
}

PinCheck verifyPin(const PinKeys &keys, const base::Json &config, const QString &shopId,
        const QString &uid, const QString &pin, const PinSettings &settings)
{
    PinCheck out;
    if (!validPin(pin))
        return out;
    const std::vector<StaffPin> pins = staffPinsOf(config);
    const auto entry =
            std::find_if(pins.begin(), pins.end(), [&](const StaffPin &p) { return p.uid == uid; });
    if (entry == pins.end())
        return out;
    // An entry in the current form is decided here and does not fall through to the legacy check.
    // Text in neither form is rejected.
    if (const auto current = parseCurrent(entry->pin)) {
        const QByteArray key = keys.pbkdf2Sha256(
                pinMaterial(shopId, uid, pin), current->salt, current->iterations, kKeyBytes);
        out.ok = samePinBytes(key, current->key);
        return out;
    }
    if (isLegacyForm(entry->pin)) {
        const QByteArray expected = legacyPinHash(shopId, uid, pin, settings.legacySalt).toLatin1();
        out.ok = samePinBytes(expected, entry->pin.toLatin1());
        // The plain PIN is at hand only during a successful check, so this is where a legacy entry
        // can be rehashed.
        if (out.ok && settings.random) {
            StaffPin upgraded = *entry;
            upgraded.pin = pinHash(keys, shopId, uid, pin, *settings.random);
            out.upgradedPins = mergedPins(config, uid, upgraded);
        }
    }
    return out;
}

bool checkPin(const PinKeys &keys, const base::Json &config, const QString &shopId,
        const QString &uid, const QString &pin, const PinSettings &settings)
{
    return verifyPin(keys, config, shopId, uid, pin, settings).ok;
}

base::Json mergedPins(
        const base::Json &config, const QString &uid, const std::optional<StaffPin> &pin)
{
    // The map is rebuilt from the other cashiers' entries, so passing no pin removes this uid's
    // entry. Values that are not maps are dropped, and an empty uid adds nothing.
    base::Json out = base::Json::object();
    const std::string self = uid.toStdString();
    if (config.is_object()) {
        const auto pins = config.find("staffPins");
        if (pins != config.end() && pins->is_object())
            for (const auto &[key, value] : pins->items())
                if (key != self && value.is_object())
                    out[key] = value;
    }
    if (pin && !uid.isEmpty())
        out[self] = pin->toJson();
    return out;
}

base::Json takePinVerifiers(base::Json &config)
{
    base::Json taken = base::Json::object();
    if (!config.is_object())
        return taken;
    const auto pins = config.find("staffPins");
    if (pins == config.end() || !pins->is_object())
        return taken;
    for (auto it = pins->begin(); it != pins->end(); ++it) {
        if (it.key().empty() || !it->is_object())
            continue;
        const auto pin = it->find("pin");
        if (pin == it->end() || !pin->is_string())
            continue;
        const std::string &text = pin->get_ref<const std::string &>();
        // Marked entries are skipped, so a second call on the same configuration returns none of
        // the hashes taken before; the first result must be kept.
        if (text.empty() || text == kPinHeldMark)
            continue;
        // `text` refers into the configuration itself, so it has to be copied out before the mark
        // overwrites it.
        taken[it.key()] = text;
        *pin = kPinHeldMark;
    }
    return taken;
}

base::Json withPinVerifiers(base::Json config, const base::Json &held)
{
    if (!config.is_object())
        return config;
    const auto pins = config.find("staffPins");
    if (pins == config.end() || !pins->is_object())
        return config;
    for (auto it = pins->begin(); it != pins->end(); ++it) {
        if (!it->is_object())
            continue;
        const auto pin = it->find("pin");
        // Only marked entries are filled in; a hash written since then stays.
        if (pin == it->end() || !pin->is_string()
                || pin->get_ref<const std::string &>() != kPinHeldMark)
            continue;
        std::string verifier;
        if (held.is_object()) {
            const auto found = held.find(it.key());
            if (found != held.end() && found->is_string())
                verifier = found->get<std::string>();
        }
        // With no hash held for the uid the mark is removed, and staffPinsOf then leaves the
        // cashier out.
        if (verifier.empty())
            it->erase("pin");
        else
            *pin = verifier;
    }
    return config;
}

} // namespace core
