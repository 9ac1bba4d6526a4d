/*
 * Signs and checks session and file tokens, and supplies the key they are signed with. issue
 * encodes a JSON payload and passes the encoded text to mac; verifyClaims recomputes that MAC over
 * the same encoded text and decodes the payload only once the two agree. verify is the same check
 * reduced to the uid. loadKey is static and runs without a signer, so its key-creating path starts
 * libsodium itself, as the constructor does.
 */
#include "server/token_signer.h"

#include "base/clock.h"
#include "base/json.h"

#include <sodium.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace server {

namespace {

constexpr int kKeyBytes = 32;

std::string toBase64Url(const unsigned char *bytes, size_t n)
{
    // The length libsodium reports includes the terminating NUL, so the string is cut back after
    // encoding: 32 bytes need a buffer of 44 and give 43 characters.
    std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> fromBase64Url(std::string_view text)
{
    std::string out(text.size(), '\0');
    size_t len = 0;
    // Decoded bytes never outnumber the text, so a buffer of its size is enough. With no end
    // pointer passed, libsodium fails unless the whole text is base64url, so a second "." in a
    // token is refused here.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
        != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

// True for group or other write access as well as read: mode 0640 gives true, 0600 false.
bool othersCanRead(const QFile &file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return false; // access is governed by ACLs, which Qt does not report here
#else
    const auto p = file.permissions();
    return p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther);
#endif
}

QByteArray readKeyFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the token key file " + path.toStdString());
    if (othersCanRead(f))
        throw std::runtime_error("the token key file " + path.toStdString()
                                 + " is readable by other users; allow its owner only (chmod 600)");
    // Trimmed so that a line break left at the end by an editor does not become part of the key;
    // the length is checked on what remains.
    const QByteArray key = f.readAll().trimmed();
    if (key.size() < kKeyBytes)
        throw std::runtime_error("the token key file " + path.toStdString() + " holds fewer than 32 bytes");
    return key;
}

} // namespace

TokenSigner::TokenSigner(QByteArray key, const base::Clock &clock, qint64 ttlMs)
    : _key(std::move(key)), _clock(clock), _ttlMs(ttlMs)
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    if (_key.size() < kKeyBytes)
        throw std::runtime_error("token key too short");
}

QByteArray TokenSigner::loadKey(const QString &dataDir, const QString &keyFile)
{
    if (!keyFile.isEmpty())
        return readKeyFile(keyFile);
    const QString path = QDir(dataDir).filePath(QStringLiteral("token.key"));
    if (QFile::exists(path))
        return readKeyFile(path);
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    unsigned char raw[kKeyBytes];
    randombytes_buf(raw, sizeof raw);
    char hex[kKeyBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    QFile f(path);
    // Restrict the file before the key is written into it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot create the token key file " + path.toStdString());
    // The 64 hex characters themselves are the key, not the 32 bytes they spell, so this first run
    // signs with the same bytes that readKeyFile returns on later starts.
    const QByteArray key(hex, kKeyBytes * 2);
    sodium_memzero(hex, sizeof hex);
    if (f.write(key) != key.size() || !f.flush())
        throw std::runtime_error("cannot write the token key file " + path.toStdString());
    return key;
}

std::string TokenSigner::mac(std::string_view payload) const
{
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(_key.constData()), size_t(_key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(payload.data()), payload.size());
    crypto_auth_hmacsha256_final(&st, out);
    return std::string(reinterpret_cast<const char *>(out), sizeof out);
}

std::string TokenSigner::issue(const std::string &uid, Kind kind, const std::string &device) const
{
    const qint64 ttl = kind == Kind::File ? std::min(_ttlMs, kFileTtlMs) : _ttlMs;
    // Dividing drops the part second: at 1,000,500 ms a file token with 180,000 ms to live gets
    // `exp` 1180.
    base::Json payload{{"id", uid}, {"type", kind == Kind::File ? "file" : "auth"}, {"exp", (_clock.nowMs() + ttl) / 1000}};
    if (!device.empty())
        payload["dev"] = device;
    const std::string text = payload.dump();
    const std::string body = toBase64Url(reinterpret_cast<const unsigned char *>(text.data()), text.size());
    const std::string sig = mac(body);
    return body + "." + toBase64Url(reinterpret_cast<const unsigned char *>(sig.data()), sig.size());
}

std::optional<std::string> TokenSigner::verify(std::string_view token, Kind kind) const
{
    auto claims = verifyClaims(token, kind);
    if (!claims)
        return std::nullopt;
    return std::move(claims->uid);
}

std::optional<TokenSigner::Claims> TokenSigner::verifyClaims(std::string_view token, Kind kind) const
{
    if (token.size() > 4096)
        return std::nullopt;
    const size_t dot = token.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view body = token.substr(0, dot);
    const auto sig = fromBase64Url(token.substr(dot + 1));
    // sodium_memcmp below reads as many bytes from both sides as the MAC has, so a shorter
    // signature must be turned away first.
    if (!sig || sig->size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    const std::string expected = mac(body);
    if (sodium_memcmp(sig->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    const auto text = fromBase64Url(body);
    if (!text)
        return std::nullopt;
    const auto payload = base::tryParseJson(QByteArray::fromStdString(*text));
    if (!payload || !payload->is_object())
        return std::nullopt;
    const auto id = payload->find("id");
    const auto type = payload->find("type");
    const auto exp = payload->find("exp");
    // The `type` test keeps a file token from passing as a session token, and the other way round.
    if (id == payload->end() || !id->is_string() || type == payload->end()
        || *type != (kind == Kind::File ? "file" : "auth") || exp == payload->end() || !exp->is_number_integer())
        return std::nullopt;
    // In whole seconds: `exp` comes from the token, and in milliseconds it could overflow.
    if (exp->is_number_unsigned() && exp->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    // `exp` itself already counts as expired: with 1180 the last accepted moment is 1,179,999 ms.
    if (exp->get<qint64>() <= _clock.nowMs() / 1000)
        return std::nullopt;
    Claims claims{id->get<std::string>(), {}};
    if (const auto dev = payload->find("dev"); dev != payload->end() && dev->is_string())
        claims.device = dev->get<std::string>();
    return claims;
}

} // namespace server
