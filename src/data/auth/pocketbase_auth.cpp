/*
 * Sends account requests to the server and turns each reply into a session, an empty result or an
 * exception. The endpoint methods share one post step, which throws when no HTTP reply came and
 * otherwise leaves the status to its caller. Replies that carry a session pass through one parser,
 * and creating an account ends in a sign-in. The lazy wrapper builds a client for the current
 * server address at each call and forwards to its method of the same name.
 */
#include "data/auth/pocketbase_auth.h"

#include "base/http.h"
#include "core/auth/firebase_auth_exception.h"
#include "data/net/server_address.h"

namespace data {

using core::FirebaseAuthException;

namespace {

FirebaseAuthException authError(const char *code, QString message)
{
    return FirebaseAuthException(QString::fromLatin1(code), std::move(message));
}

// Reads one field's error code from the server's validation data, as in {"email": {"code":
// "validation_not_unique"}}; gives nothing when the field is missing, is not an object or has no
// string code.
std::optional<QString> codeOf(const base::Json &data, const char *field)
{
    auto it = data.find(field);
    if (it == data.end() || !it->is_object())
        return std::nullopt;
    auto code = it->find("code");
    if (code == it->end() || !code->is_string())
        return std::nullopt;
    return QString::fromStdString(code->get<std::string>());
}

} // namespace

PocketBaseAuth::PocketBaseAuth(QUrl baseUrl, QNetworkAccessManager &nam, int timeoutMs)
    : _base(std::move(baseUrl)), _nam(nam), _timeoutMs(timeoutMs)
{}

QUrl PocketBaseAuth::guard(const QString &text)
{
    return guardServerUrl(text, authRefusedDomains());
}

QCoro::Task<PocketBaseAuth::Reply> PocketBaseAuth::post(QString path, base::Json body,
                                                        std::optional<QString> token)
{
    base::HttpRequest req;
    req.method = "POST";
    QUrl url = _base;
    // Path and query of the configured address are replaced, not extended: a base ending in /app
    // still posts to /api/...
    url.setPath(path);
    url.setQuery(QString());
    req.url = url;
    req.setJson(body);
    if (token)
        req.setHeader("Authorization", token->toUtf8());
    req.timeoutMs = _timeoutMs;
    const base::HttpReply r = co_await base::send(_nam, std::move(req));
    // Status 0 means no HTTP reply arrived; a refusal such as 400 is returned instead, since its
    // meaning depends on the endpoint.
    if (r.status == 0) {
        if (r.timedOut)
            throw authError("network-request-failed", QStringLiteral("ເຊີເວີບໍ່ຕອບ — ກວດເນັດ ຫຼື ທີ່ຢູ່ເຊີເວີ"));
        throw authError("network-request-failed",
                        QStringLiteral("ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ ຫຼື ທີ່ຢູ່ເຊີເວີ (") + r.networkError
                                + QStringLiteral(")"));
    }
    Reply out;
    out.status = r.status;
    auto json = r.json();
    // Any other body becomes an empty object, so callers can look up fields without checking the
    // type; a 200 without a usable body then fails in sessionOf.
    out.json = json && json->is_object() ? *json : base::Json::object();
    co_return out;
}

// Requires an object record with a string id, and a string token; when one is missing it throws
// base::Error, not an auth error. The email is optional, and the whole record is kept in the
// session.
core::AuthSession PocketBaseAuth::sessionOf(const base::Json &reply)
{
    auto record = reply.find("record");
    auto token = reply.find("token");
    if (record == reply.end() || !record->is_object() || token == reply.end() || !token->is_string())
        throw base::Error(QStringLiteral("ເຊີເວີຕອບບໍ່ຖືກຮູບແບບ"), QStringLiteral("auth reply without record or token"));
    auto id = record->find("id");
    if (id == record->end() || !id->is_string())
        throw base::Error(QStringLiteral("ເຊີເວີຕອບບໍ່ຖືກຮູບແບບ"), QStringLiteral("auth reply without record id"));
    core::AuthSession s;
    s.uid = QString::fromStdString(id->get<std::string>());
    auto email = record->find("email");
    if (email != record->end() && email->is_string())
        s.email = QString::fromStdString(email->get<std::string>());
    s.token = QString::fromStdString(token->get<std::string>());
    s.record = *record;
    return s;
}

QCoro::Task<core::AuthSession> PocketBaseAuth::signIn(QString email, QString password)
{
    base::Json body = base::Json::object();
    body["identity"] = email.toStdString();
    body["password"] = password.toStdString();
    if (!_device.isEmpty())
        body["device"] = _device.toStdString();
    const Reply r = co_await post(QStringLiteral("/api/collections/users/auth-with-password"), std::move(body), {});
    if (r.status == 200)
        co_return sessionOf(r.json);
    // These statuses share one message, so the user is not told whether the email or the password
    // was wrong.
    if (r.status == 400 || r.status == 401 || r.status == 404)
        throw authError("invalid-credential", QStringLiteral("ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"));
    if (r.status == 429)
        throw authError("too-many-requests", QStringLiteral("ລອງຫຼາຍເທື່ອເກີນໄປ — ລໍສັກຄູ່ແລ້ວລອງໃໝ່"));
    throw authError("unknown", QStringLiteral("ເຊີເວີຜິດພາດ (%1)").arg(r.status));
}

QCoro::Task<core::AuthSession> PocketBaseAuth::createUser(QString email, QString password,
                                                          std::optional<QString> token,
                                                          std::optional<base::Json> extra)
{
    // The caller's extra fields go in first, so the credentials written after them win: an extra
    // "email" is overwritten by the argument.
    base::Json body = extra && extra->is_object() ? *extra : base::Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["passwordConfirm"] = password.toStdString();
    const Reply r = co_await post(QStringLiteral("/api/collections/users/records"), std::move(body), token);
    // The creation reply is not read for a session; the new credentials are signed in instead. An
    // error thrown from here therefore comes after the account was made.
    if (r.status == 200)
        co_return co_await signIn(email, password);
    const base::Json data = r.json.contains("data") && r.json["data"].is_object() ? r.json["data"]
                                                                                   : base::Json::object();
    const auto emailCode = codeOf(data, "email");
    const auto passwordCode = codeOf(data, "password");
    if (r.status == 429) {
        const QString msg = base::jString(r.json, "message") ;
        throw authError("too-many-requests", msg.isEmpty() ? QStringLiteral("ລອງໃໝ່ພາຍຫຼັງ") : msg);
    }
    // Must come before the general email test, which would report a taken address as malformed.
    // When both fields are refused, the email is the one reported.
    if (emailCode == QStringLiteral("validation_not_unique"))
        throw authError("email-already-in-use", QStringLiteral("ອີເມລນີ້ມີຄົນໃຊ້ແລ້ວ"));
    if (emailCode)
        throw authError("invalid-email", QStringLiteral("ຮູບແບບອີເມລບໍ່ຖືກຕ້ອງ"));
    if (passwordCode)
        throw authError("weak-password", QStringLiteral("ລະຫັດຜ່ານສັ້ນເກີນໄປ (ຢ່າງໜ້ອຍ 6 ຕົວ)"));
    if (r.status == 403)
        throw authError("operation-not-allowed", QStringLiteral("ບໍ່ມີສິດສ້າງບັນຊີ"));
    throw authError("unknown", QStringLiteral("ສ້າງບັນຊີບໍ່ໄດ້ (%1)").arg(r.status));
}

// An empty result means the server refused the token (401, 403 or 404); other failures, such as
// 500 or no reply, throw, so callers can tell an ended session from a request that merely failed.
QCoro::Task<std::optional<core::AuthSession>> PocketBaseAuth::refresh(core::AuthSession session)
{
    const Reply r = co_await post(QStringLiteral("/api/collections/users/auth-refresh"), base::Json::object(),
                                  session.token);
    if (r.status == 200)
        co_return sessionOf(r.json);
    if (r.status == 401 || r.status == 403 || r.status == 404)
        co_return std::nullopt;
    throw authError("network-request-failed", QStringLiteral("ຕໍ່ອາຍຸບໍ່ໄດ້ (%1)").arg(r.status));
}

QCoro::Task<> PocketBaseAuth::sendPasswordReset(QString email)
{
    base::Json body = base::Json::object();
    body["email"] = email.toStdString();
    const Reply r = co_await post(QStringLiteral("/api/collections/users/request-password-reset"), std::move(body), {});
    if (r.status == 200 || r.status == 204)
        co_return;
    if (r.status == 400)
        throw authError("invalid-email", QStringLiteral("ຮູບແບບອີເມລບໍ່ຖືກຕ້ອງ"));
    throw authError("unknown", QStringLiteral("ສ່ງບໍ່ໄດ້ (%1)").arg(r.status));
}

LazyAuth::LazyAuth(UrlSource serverUrl, QNetworkAccessManager &nam, int timeoutMs, DeviceSource device)
    : _serverUrl(std::move(serverUrl)), _nam(nam), _timeoutMs(timeoutMs), _device(std::move(device))
{}

// Reads the address and device id anew each time. A missing address source counts as a blank
// address, which throws not-configured before a request is sent; otherwise guard turns the text
// into the URL.
PocketBaseAuth LazyAuth::client() const
{
    const QString url = _serverUrl ? _serverUrl() : QString();
    if (url.trimmed().isEmpty())
        throw FirebaseAuthException(QStringLiteral("not-configured"), core::authtext::serverAddressNotSet());
    PocketBaseAuth auth(PocketBaseAuth::guard(url), _nam, _timeoutMs);
    if (_device)
        auth.setDevice(_device());
    return auth;
}

QCoro::Task<core::AuthSession> LazyAuth::signIn(QString email, QString password)
{
    // The client lives in this coroutine's frame, so it outlasts the inner call, which still uses
    // its members after suspending.
    auto c = client();
    co_return co_await c.signIn(std::move(email), std::move(password));
}

QCoro::Task<core::AuthSession> LazyAuth::createUser(QString email, QString password,
                                                    std::optional<QString> token,
                                                    std::optional<base::Json> extra)
{
    // One client serves both the creation and the sign-in that follows, so an address changed in
    // between does not affect this call.
    auto c = client();
    co_return co_await c.createUser(std::move(email), std::move(password), std::move(token), std::move(extra));
}

QCoro::Task<std::optional<core::AuthSession>> LazyAuth::refresh(core::AuthSession session)
{
    auto c = client();
    co_return co_await c.refresh(std::move(session));
}

QCoro::Task<> LazyAuth::sendPasswordReset(QString email)
{
    auto c = client();
    co_await c.sendPasswordReset(std::move(email));
}

} // namespace data
