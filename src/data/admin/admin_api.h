#pragma once

// The vendor console's requests to the shop's server, "/api/admin/…": every shop, the
// storefront links, the detected test accounts, purging them and creating a shop for a
// customer. The server checks on every request that the caller is the vendor's staff (401 or
// 403 otherwise). Each request waits at most 20 s. Nothing is stored on the device, and no
// body (passwords) is ever logged. Event loop only; a request under way keeps what it needs,
// so the client may go while one is pending.

#include "base/error.h"
#include "data/net/json_request.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace data {

// No reply: the network, the server or the 20 s limit.
class ConsoleUnreachable : public base::Error
{
public:
    using Error::Error;
};

struct ConsoleReply
{
    int status = 0;
    std::optional<base::Json> json; // none when the body is not UTF-8 JSON
};

// What one load of the console brought.
struct ConsoleLoad
{
    std::vector<base::Json> shops; // the shop maps, in the server's order
    // The storefront maps by the text of their `shop`; none when the reply was unusable (the
    // links shown before stay).
    std::optional<std::map<QString, base::Json>> storefronts;
    // The test-account summary; none when the reply was unusable (no banner).
    std::optional<base::Json> testAccounts;
};

struct ConsoleLoadResult
{
    std::optional<ConsoleLoad> load;
    QString error; // the text shown in place of the list when `load` is none
};

// The creation form as typed.
struct NewShopForm
{
    QString name, phone, email, password;
};

struct NewShopResult
{
    std::optional<base::Json> shop; // the server's reply object on success
    QString error;
};

class AdminApi
{
public:
    static constexpr int kTimeoutMs = 20000;

    // `baseUrl` without a trailing "/"; may be empty when no server is set.
    AdminApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs = kTimeoutMs);

    // One request: "GET" sends a GET, anything else a POST of `body` (an empty object when
    // none), with the session's token as it is. Throws ConsoleUnreachable on a time-out, a
    // lost connection or no server address. Without a session nothing is sent and the
    // answer is the server's to a caller without one, 401.
    QCoro::Task<ConsoleReply> call(QByteArray method, QString path, std::optional<base::Json> body = {}) const;

    // The text of a failed reply.
    static QString message(int status, const std::optional<base::Json> &body);

    // The shops, then the storefronts and the test accounts whatever the shops' reply; a
    // refused shops request sends no more.
    QCoro::Task<ConsoleLoadResult> load() const;

    // One action: none on success, else the text to show.
    QCoro::Task<std::optional<QString>> post(QString path, base::Json body) const;
    // Purges the test shops; `confirm` is the number the vendor saw and confirmed.
    QCoro::Task<std::optional<QString>> purgeTestAccounts(qint64 confirm) const;
    // Creates the shop and its owner with the form trimmed (the password too: sign-in trims
    // what is typed, so a blank kept here would make an account nobody can enter).
    QCoro::Task<NewShopResult> createShop(NewShopForm form) const;

    static QString unreachableText(); // "ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້"

private:
    QString _baseUrl;
    TokenProvider _token;
    QNetworkAccessManager *_nam;
    int _timeoutMs;
};

} // namespace data
