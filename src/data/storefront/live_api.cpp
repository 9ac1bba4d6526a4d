/*
 * Turns calls about live sessions and their claims into a method, a path and a JSON body for the
 * storefront client. Calls that answer with a session go through detailOf, which awaits the reply
 * and parses it into a LiveDetail. The claim calls hand back the task of send itself, so their
 * callers get the reply object unparsed.
 */
#include "data/storefront/live_api.h"

#include "data/storefront/storefront_api.h"

namespace data {

namespace {

const QString kLiveSessionsPath = QStringLiteral("/api/live/sessions");

base::Json liveItemsJson(const std::vector<core::LiveItemInput> &items)
{
    base::Json list = base::Json::array();
    for (const core::LiveItemInput &i : items)
        list.push_back(i.toJson());
    return list;
}

} // namespace

// Parameters are taken by value because the coroutine may outlive the caller's variables; its
// frame keeps its own copies across the wait.
QCoro::Task<core::LiveDetail> LiveApi::detailOf(QString method, QString path, std::optional<base::Json> body)
{
    auto request = _api->send(std::move(method), std::move(path), std::move(body));
    const base::Json reply = co_await request;
    co_return core::LiveDetail::fromJson(reply);
}

QCoro::Task<core::LiveStatus> LiveApi::status()
{
    auto request = _api->send(QStringLiteral("GET"), QStringLiteral("/api/live"));
    const base::Json reply = co_await request;
    co_return core::LiveStatus::fromJson(reply);
}

// Not a coroutine itself: the body is finished before detailOf is called, and the returned task
// owns it, so nothing refers to these parameters afterwards.
QCoro::Task<core::LiveDetail> LiveApi::create(QString title, std::vector<core::LiveItemInput> items,
        qint64 holdHours, qint64 deposit, bool allowCod)
{
    base::Json body = base::Json::object();
    body["title"] = title.toStdString();
    body["items"] = liveItemsJson(items);
    body["holdHours"] = holdHours;
    body["deposit"] = deposit;
    body["allowCod"] = allowCod;
    return detailOf(QStringLiteral("POST"), kLiveSessionsPath, std::move(body));
}

QCoro::Task<core::LiveDetail> LiveApi::session(QString key)
{
    return detailOf(QStringLiteral("GET"), kLiveSessionsPath + QLatin1Char('/') + StorefrontApi::segment(key),
            std::nullopt);
}

QCoro::Task<core::LiveDetail> LiveApi::update(QString key, std::optional<std::vector<core::LiveItemInput>> items,
        std::optional<QString> featured)
{
    base::Json body = base::Json::object();
    body["action"] = "update";
    // An absent optional leaves its key out, whereas a present but empty one is sent: no items
    // with featured "" gives {"action": "update", "featured": ""}, and an empty vector gives
    // "items": [].
    if (items)
        body["items"] = liveItemsJson(*items);
    if (featured)
        body["featured"] = featured->toStdString();
    return detailOf(QStringLiteral("POST"), kLiveSessionsPath + QLatin1Char('/') + StorefrontApi::segment(key),
            std::move(body));
}

QCoro::Task<core::LiveDetail> LiveApi::close(QString key)
{
    // Posts to the same path as update; "action" alone tells the two apart.
    return detailOf(QStringLiteral("POST"), kLiveSessionsPath + QLatin1Char('/') + StorefrontApi::segment(key),
            base::Json{{"action", "close"}});
}

QCoro::Task<base::Json> LiveApi::staffCf(QString key, QString code, QString name, QString phone)
{
    base::Json body = base::Json::object();
    body["code"] = code.toStdString();
    body["name"] = name.toStdString();
    // An empty phone is left out of the body, while an empty name is still sent as "".
    if (!phone.isEmpty())
        body["phone"] = phone.toStdString();
    return _api->send(QStringLiteral("POST"),
            kLiveSessionsPath + QLatin1Char('/') + StorefrontApi::segment(key) + QStringLiteral("/cf"),
            std::move(body));
}

QCoro::Task<base::Json> LiveApi::extendCf(QString id)
{
    // The hours are fixed here, so a caller wanting a longer extension has no parameter for it.
    return _api->send(QStringLiteral("POST"), QStringLiteral("/api/live/cfs/") + StorefrontApi::segment(id),
            base::Json{{"action", "extend"}, {"hours", 24}});
}

QCoro::Task<base::Json> LiveApi::cancelCf(QString id)
{
    return _api->send(QStringLiteral("POST"), QStringLiteral("/api/live/cfs/") + StorefrontApi::segment(id),
            base::Json{{"action", "cancel"}});
}

} // namespace data
