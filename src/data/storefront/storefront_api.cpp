/*
 * Talks to the shop server over HTTP with JSON bodies and replies. The endpoint methods only shape
 * a path and a body; send adds the token, waits for the reply and sorts the outcome, so the rules
 * for failure live in one place. A task therefore ends either with a JSON object from a 200 reply
 * or with a StorefrontError carrying a status, a text and, for most failures, a detail. The info
 * and slug calls parse that object further; the order calls return it as it came.
 */
#include "data/storefront/storefront_api.h"

#include "base/http.h"
#include "base/json_reader.h"

#include <QUrl>

namespace data {

namespace {

// Texts for failures where the server gave no message of its own.
const QString kSfNoSession = QStringLiteral("ກະລຸນາເຂົ້າລະບົບ");
const QString kSfNoReply = QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ");
const QString kSfBadReply = QStringLiteral("ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ");
const QString kSfRefused = QStringLiteral("ບໍ່ສຳເລັດ");

const QString kSfOrdersPath = QStringLiteral("/api/storefront/orders/");

} // namespace

StorefrontInfo StorefrontInfo::fromJson(const base::Json &reply)
{
    return {base::jAnyText(reply, "slug"), base::jAnyText(reply, "url"), base::jAnyText(reply, "qrUrl")};
}

StorefrontApi::StorefrontApi(QString baseUrl, TokenGetter tokenGetter, QNetworkAccessManager &nam, int timeoutMs)
    : _baseUrl(std::move(baseUrl)), _tokenGetter(std::move(tokenGetter)), _nam(&nam), _timeoutMs(timeoutMs)
{}

QString StorefrontApi::segment(const QString &id)
{
    // Encodes "/" and other reserved characters too, so "a/b" becomes "a%2Fb" and an id cannot add
    // a path level. The encoded result is plain ASCII, which makes the Latin-1 conversion
    // lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<base::Json> StorefrontApi::send(QString method, QString path, std::optional<base::Json> body)
{
    // The getter is asked on each request, so a token renewed between two calls is picked up. No
    // getter, no token and an empty token all end as 401 before anything is sent; being thrown
    // inside a coroutine, the error reaches the caller when the task is awaited.
    const std::optional<QString> token = _tokenGetter ? _tokenGetter() : std::nullopt;
    if (!token || token->isEmpty())
        throw StorefrontError(401, kSfNoSession);

    base::HttpRequest req;
    // Joined as plain text: the paths start with "/", so a base address ending in "/" would give a
    // double slash.
    req.url = QUrl(_baseUrl + path);
    req.timeoutMs = _timeoutMs;
    req.setHeader("Authorization", token->toUtf8());
    req.contentType = "application/json";
    if (method == QLatin1String("GET")) {
        req.method = "GET";
    } else {
        // Any method other than GET goes out as POST. Without a body it carries the JSON text
        // null, so the content is still valid JSON; a body given with GET is ignored.
        req.method = "POST";
        req.body = body ? base::dumpJson(*body) : QByteArray("null");
    }
    auto sending = base::send(*_nam, std::move(req));
    const base::HttpReply reply = co_await sending;

    // Status 0 stands for no HTTP reply at all, so it is handled before the content is looked at.
    if (reply.status == 0)
        throw StorefrontError(0, kSfNoReply, reply.networkError);
    const std::optional<base::Json> value = reply.json();
    // Tested before the status: a 502 with an HTML page is reported as a bad reply with status
    // 502, and the lookup of "message" below can rely on an object.
    if (!value || !value->is_object())
        throw StorefrontError(reply.status, kSfBadReply, QStringLiteral("%1 %2: reply is not a JSON object").arg(method, path));
    // Only 200 counts as success; a 201 would throw as well. The server's own message is
    // preferred, with method, path and status kept apart as the detail.
    if (reply.status != 200) {
        const base::Json *message = base::jFind(*value, "message");
        throw StorefrontError(reply.status, message ? base::jTextOf(*message) : kSfRefused,
                QStringLiteral("%1 %2: status %3").arg(method, path).arg(reply.status));
    }
    co_return *value;
}

QCoro::Task<StorefrontInfo> StorefrontApi::info()
{
    auto request = send(QStringLiteral("GET"), QStringLiteral("/api/storefront"));
    const base::Json reply = co_await request;
    co_return StorefrontInfo::fromJson(reply);
}

QCoro::Task<StorefrontInfo> StorefrontApi::claimSlug(QString slug)
{
    auto request = send(QStringLiteral("POST"), QStringLiteral("/api/storefront/slug"),
            base::Json{{"slug", slug.toStdString()}});
    const base::Json reply = co_await request;
    co_return StorefrontInfo::fromJson(reply);
}

QCoro::Task<base::Json> StorefrontApi::order(QString id)
{
    auto request = send(QStringLiteral("GET"), kSfOrdersPath + segment(id));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::act(QString id, QString action, ActOptions options)
{
    base::Json body = base::Json::object();
    body["action"] = action.toStdString();
    // Fields that are not set are left out rather than sent as null or zero; a tracking or reason
    // that is set but empty is sent as "".
    if (options.revision)
        body["revision"] = *options.revision;
    if (options.tracking)
        body["tracking"] = options.tracking->toStdString();
    if (options.reason)
        body["reason"] = options.reason->toStdString();
    auto request = send(QStringLiteral("POST"), kSfOrdersPath + segment(id), std::move(body));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::claimRecording(QString id, QString device)
{
    base::Json body = base::Json::object();
    body["device"] = device.toStdString();
    auto request = send(QStringLiteral("POST"), QStringLiteral("/api/storefront/order-claims/") + segment(id),
            std::move(body));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::bulk(QStringList ids, QString action, QString reason)
{
    // Keeps the order of the ids, and an empty list is still sent, as []. Unlike in act, an empty
    // reason means none and is left out.
    base::Json list = base::Json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    base::Json body = base::Json::object();
    body["ids"] = std::move(list);
    body["action"] = action.toStdString();
    if (!reason.isEmpty())
        body["reason"] = reason.toStdString();
    auto request = send(QStringLiteral("POST"), QStringLiteral("/api/storefront/orders-bulk"), std::move(body));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::createAssist(base::Json body)
{
    auto request = send(QStringLiteral("POST"), QStringLiteral("/api/storefront/orders-assist"), std::move(body));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::assistCatalog()
{
    // Same path as createAssist; the method decides between reading the catalogue and creating an
    // order.
    auto request = send(QStringLiteral("GET"), QStringLiteral("/api/storefront/orders-assist"));
    co_return co_await request;
}

QCoro::Task<base::Json> StorefrontApi::editShipping(QString id, base::Json courier, base::Json customer,
        qint64 revision)
{
    // Shares act's path, with "edit" as the action. Here the revision is a required argument and
    // is sent each time, whereas act may omit it.
    base::Json body = base::Json::object();
    body["action"] = "edit";
    body["revision"] = revision;
    body["customer"] = std::move(customer);
    body["courier"] = std::move(courier);
    auto request = send(QStringLiteral("POST"), kSfOrdersPath + segment(id), std::move(body));
    co_return co_await request;
}

} // namespace data
