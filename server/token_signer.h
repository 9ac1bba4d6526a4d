#pragma once

// Session tokens: base64url(payload) "." base64url(HMAC-SHA256(key, payload)), the payload
// being {"id": uid, "type": "auth", "exp": epoch seconds}. File tokens have the type "file"
// and live minutes: they go into file addresses (`?token=`), which end up in logs and caches. Stateless, so any worker thread
// checks a token without the database; a token stays valid until it expires (14 days) or
// its account is deleted. The key is never built in: it is generated at first start into the
// data folder, readable by the owner only, or read from a file the operator names.
// Thread-safe (immutable after construction).

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace base {
class Clock;
}

namespace server {

class TokenSigner
{
public:
    static constexpr qint64 kDefaultTtlMs = 14LL * 24 * 3600 * 1000;
    static constexpr qint64 kFileTtlMs = 3LL * 60 * 1000;

    enum class Kind { Auth, File };

    // `key` must hold at least 32 bytes.
    TokenSigner(QByteArray key, const base::Clock &clock, qint64 ttlMs = kDefaultTtlMs);

    // Reads the key from `keyFile` when given, else from "token.key" in `dataDir`, creating
    // it there (owner-only) on first start. Throws std::runtime_error with a reason.
    static QByteArray loadKey(const QString &dataDir, const QString &keyFile);

    // `device`: the device the session was opened on, as its sign-in named it (none: empty).
    std::string issue(const std::string &uid, Kind kind = Kind::Auth, const std::string &device = {}) const;
    // The uid of a well-signed, unexpired token of `kind`; nullopt for anything else.
    std::optional<std::string> verify(std::string_view token, Kind kind = Kind::Auth) const;
    // As verify, with the device the token was issued for (empty when none).
    struct Claims
    {
        std::string uid;
        std::string device;
    };
    std::optional<Claims> verifyClaims(std::string_view token, Kind kind = Kind::Auth) const;

private:
    std::string mac(std::string_view payload) const;

    QByteArray _key;
    const base::Clock &_clock;
    qint64 _ttlMs;
};

} // namespace server
