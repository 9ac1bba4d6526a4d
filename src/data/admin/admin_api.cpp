/*
 * Sends the console's requests and turns what comes back into data or a text to show. Every
 * request goes through call(), which answers 401 itself when there is no session and throws
 * ConsoleUnreachable when no reply came; load(), post() and createShop() catch that and put an
 * error text in their result. Other statuses come back as ordinary replies, and message() words
 * the failed ones. The coroutines that call others work on a copy of the client, which holds a
 * pointer to the network manager: that manager must outlive the pending requests.
 */
#include "data/admin/admin_api.h"

#include "base/json_reader.h"

namespace data {

namespace {

const QString kNotVendor = QStringLiteral("ບັນຊີນີ້ບໍ່ແມ່ນເຈົ້າຂອງລະບົບ — ອອກຈາກລະບົບ ແລ້ວເຂົ້າໃໝ່");
const QString kLoadUnreachable = QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ");

// Just a 200 with a JSON object passes; a 200 with a list, or with no readable JSON, counts as
// unusable.
bool usableObject(const ConsoleReply &r)
{
    return r.status == 200 && r.json && r.json->is_object();
}

} // namespace

AdminApi::AdminApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs)
    : _baseUrl(std::move(baseUrl)), _token(std::move(tokenProvider)), _nam(&nam), _timeoutMs(timeoutMs)
{}

QString AdminApi::unreachableText()
{
    return QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້");
}

QCoro::Task<ConsoleReply> AdminApi::call(QByteArray method, QString path, std::optional<base::Json> body) const
{
    if (_baseUrl.isEmpty())
        throw ConsoleUnreachable(unreachableText(), QStringLiteral("console: no server address"));
    JsonRequest req;
    // Compared exactly: "get" in small letters goes out as a POST.
    req.method = method == "GET" ? QByteArray("GET") : QByteArray("POST");
    req.path = path;
    req.timeoutMs = _timeoutMs;
    if (req.method != "GET")
        req.body = body ? std::move(*body) : base::Json::object();
    auto sending = sendJsonRequest(*_nam, _baseUrl, _token, std::move(req));
    const std::optional<JsonReply> reply = co_await sending;
    if (!reply)
        co_return ConsoleReply{401, std::nullopt}; // no session: nothing was sent
    // Status 0 stands for no HTTP reply. A 500 is a reply and is returned, so callers have to look
    // at the status.
    if (reply->status == 0)
        throw ConsoleUnreachable(unreachableText(), reply->timedOut ? QStringLiteral("console: timed out")
                                                                    : QStringLiteral("console: no reply"));
    co_return ConsoleReply{reply->status, reply->json};
}

QString AdminApi::message(int status, const std::optional<base::Json> &body)
{
    // Comes before the body is read, so a 401 or 403 shows this text whatever the server wrote;
    // call()'s own 401 without a session shows it too.
    if (status == 401 || status == 403)
        return kNotVendor;
    if (body && body->is_object()) {
        const auto it = body->find("message");
        if (it != body->end() && !it->is_null())
            return base::jTextOf(*it);
    }
    return QStringLiteral("ຜິດພາດ (%1)").arg(status);
}

QCoro::Task<ConsoleLoadResult> AdminApi::load() const
{
    const AdminApi self = *this; // the requests go on should the client go meanwhile
    ConsoleLoadResult out;
    try {
        auto shopsCall = self.call("GET", QStringLiteral("/api/admin/shops"));
        const ConsoleReply shops = co_await shopsCall;
        if (shops.status != 200) {
            out.error = message(shops.status, shops.json);
            co_return out;
        }
        // A refusal of either request just leaves its field none. A lost connection on either ends
        // the whole load with an error, shops included, because out.load is set last.
        auto frontsCall = self.call("GET", QStringLiteral("/api/admin/storefronts"));
        const ConsoleReply fronts = co_await frontsCall;
        auto testsCall = self.call("GET", QStringLiteral("/api/admin/test-accounts"));
        const ConsoleReply tests = co_await testsCall;

        ConsoleLoad load;
        const base::Json *items = shops.json && shops.json->is_object() ? base::jFind(*shops.json, "items") : nullptr;
        if (!items || !items->is_array()) {
            out.error = kLoadUnreachable;
            co_return out;
        }
        // One entry that is no object refuses the whole list; no shop is left out unseen.
        for (const base::Json &shop : *items) {
            if (!shop.is_object()) {
                out.error = kLoadUnreachable;
                co_return out;
            }
            load.shops.push_back(shop);
        }
        if (usableObject(tests))
            load.testAccounts = *tests.json;
        if (usableObject(fronts)) {
            // A usable reply without a list gives an empty map, not none. Of two fronts with the
            // same `shop` text the later stays.
            std::map<QString, base::Json> byShop;
            if (const base::Json *list = base::jFind(*fronts.json, "items"); list && list->is_array())
                for (const base::Json &front : *list)
                    if (front.is_object())
                        byShop[base::jAnyText(front, "shop")] = front;
            load.storefronts = std::move(byShop);
        }
        out.load = std::move(load);
    } catch (const ConsoleUnreachable &) {
        out.error = kLoadUnreachable;
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> AdminApi::post(QString path, base::Json body) const
{
    const AdminApi self = *this;
    try {
        auto posting = self.call("POST", std::move(path), std::move(body));
        const ConsoleReply reply = co_await posting;
        if (reply.status != 200)
            co_return message(reply.status, reply.json);
        co_return std::nullopt;
    } catch (const ConsoleUnreachable &) {
        co_return unreachableText();
    }
}

QCoro::Task<std::optional<QString>> AdminApi::purgeTestAccounts(qint64 confirm) const
{
    const AdminApi self = *this;
    auto posting = self.post(QStringLiteral("/api/admin/test-accounts/purge"), base::Json{{"confirm", confirm}});
    co_return co_await posting;
}

QCoro::Task<NewShopResult> AdminApi::createShop(NewShopForm form) const
{
    const AdminApi self = *this;
    NewShopResult out;
    const base::Json body{{"email", form.email.trimmed().toStdString()},
                          {"password", form.password.trimmed().toStdString()},
                          {"name", form.name.trimmed().toStdString()},
                          {"phone", form.phone.trimmed().toStdString()}};
    try {
        auto posting = self.call("POST", QStringLiteral("/api/admin/shops/create"), body);
        ConsoleReply reply = co_await posting;
        // A 200 without an object is a failure as well: with no body the text is "ຜິດພາດ (200)".
        if (usableObject(reply))
            out.shop = std::move(*reply.json);
        else
            out.error = message(reply.status, reply.json);
    } catch (const ConsoleUnreachable &) {
        out.error = unreachableText();
    }
    co_return out;
}

} // namespace data
