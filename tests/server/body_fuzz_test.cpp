// Random bodies over every route that reads one: keys of the routes' own fields and others,
// values of every JSON kind (huge, negative, fractional and empty ones among them), nested a
// few levels. Whatever comes, the server answers with a 2xx or a 4xx in JSON, never a 5xx, a
// body that is not JSON or a crash; built under the sanitizers in CI it also shows any read
// past a value. The run is bounded (kRounds bodies per route) and seeded: VEXLO_FUZZ_SEED
// replays one.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <random>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Sets up one shop with a few records, a live session and a held code, then sends each route in a
// table a series of generated bodies under a varying sign-in, checking every reply. The generator
// draws its choices from one seeded engine, so the order of calls to it decides what each route
// receives. All requests go to the same server process, so what earlier bodies stored is still
// there for later ones. After the loop the shop's documents and some read routes are fetched to
// see that the accepted writes left them readable.
constexpr int kRounds = 30;

// Field names the routes read, so random bodies reach past the first check.
const char *const kKeys[] = {
        "items", "productId", "qty", "variant", "customer", "courier", "payment", "method", "slip", "shipFee",
        "coupon", "manualDiscount", "discountNote", "requestId", "name", "phone", "province", "district",
        "address", "note", "code", "branch", "action", "revision", "tracking", "reason", "ids", "slug", "title",
        "holdHours", "deposit", "allowCod", "featured", "hours", "key", "price", "label", "lines", "quantity",
        "unitCost", "supplierId", "creditDays", "id", "poId", "lineId", "invoiceId", "amount", "payAmount",
        "dueMs", "warehouseId", "entries", "shop", "at", "kind", "clientId", "subscriptions", "doc_uid", "col",
        "doc_id", "payload", "order_uid", "movementKey", "product", "delta", "device", "identity", "password",
        "passwordConfirm", "email", "role", "token", "body", "ticket", "status", "deleted", "fromId", "sentBy",
        "writes", "inc_of", "field", "inc_base", "shopId"};

// Holds the one random engine behind every choice. Adding, dropping or reordering a draw shifts
// all later ones, so a seed then gives other bodies than before.
class Fuzzer
{
public:
    explicit Fuzzer(unsigned seed) : _rng(seed) {}

    // Uniform over 0 to n - 1, so n must be at least 1; with the size of a table as n, the result
    // is a valid index into it.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }
    // pick(100) gives 0 to 99, so chance(85) holds for 0 to 84, 0 is never true and 100 always is.
    bool chance(int percent) { return pick(100) < percent; }

    std::string text()
    {
        // Mixes empty text, words, codes the fixture uses (A1, ONCE), collection names, a
        // multi-byte script, two bytes that can't occur in UTF-8, and texts that look like JSON,
        // whole or cut off. The fixture's codes let a random body match stored data now and then.
        static const char *const samples[] = {"", "a", "hal", "qr", "new", "confirm", "edit", "extend", "cancel",
                                              "update", "close", "A1", "ONCE", "ວັງວຽງ", "\xff\xfe", "0", "-1",
                                              "print_jobs", "online_orders", "config", "products", "{}", "[1]",
                                              "{\"a\":", "null"};
        switch (pick(4)) {
        case 0:
            // A run of one letter: 70000 long one time in three, otherwise 0 to 299, so it may
            // also be empty.
            return std::string(std::size_t(pick(3) == 0 ? 70000 : pick(300)), char('a' + pick(26)));
        case 1:
            // The UUID takes nothing from the seeded engine, so its digits differ between runs
            // while the choices after it stay the same.
            return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        default:
            // Reached for 2 and 3, so half of all texts come from the samples.
            return samples[pick(int(std::size(samples)))];
        }
    }

    Json number()
    {
        // Includes fractions, a negative zero and magnitudes far past any 64-bit integer.
        // 9007199254740993 is 2^53 + 1, which a double can't hold, so it is stored as
        // 9007199254740992.
        static const double reals[] = {0.5, -0.0, 1e300, -1e300, 9007199254740993.0, 1e15, 2.5e9, -7.25};
        // Runs to both ends of the signed 64-bit range. The lowest value is written as a
        // subtraction because 9223372036854775808 doesn't fit a signed literal before the minus is
        // applied.
        static const qint64 wholes[] = {0, 1, -1, 2, 999, 1000, 24, 168, 169, -50000, 4294967296LL,
                                        9007199254740992LL, -9223372036854775807LL - 1, 9223372036854775807LL};
        switch (pick(3)) {
        case 0:
            return reals[pick(int(std::size(reals)))];
        case 1:
            // The top three unsigned 64-bit values, 18446744073709551613 to 18446744073709551615,
            // none of which fits a signed 64-bit integer.
            return Json(std::numeric_limits<quint64>::max() - quint64(pick(3)));
        default:
            return wholes[pick(int(std::size(wholes)))];
        }
    }

    Json value(int depth)
    {
        // At depth 0 just the five scalar cases can be picked, which ends the recursion. Above
        // that, arrays and objects join in and pass on depth - 1; value(2), for instance, can give
        // an array of arrays of scalars but nothing deeper.
        const int kinds = depth > 0 ? 7 : 5;
        switch (pick(kinds)) {
        case 0:
            return nullptr;
        case 1:
            return chance(50);
        case 2:
            return number();
        case 3:
        case 4:
            return text();
        case 5: {
            Json a = Json::array();
            for (int i = pick(5); i > 0; --i)
                a.push_back(value(depth - 1));
            return a;
        }
        default:
            return object(depth - 1);
        }
    }

    // Depth is what the members may still nest: object(0) holds scalars alone, object(1) may hold
    // arrays or objects of scalars. It draws 0 to 7 members, and a key drawn twice keeps its last
    // value, so the result can be smaller than the draw.
    Json object(int depth)
    {
        Json o = Json::object();
        for (int i = pick(8); i > 0; --i) {
            // About 15 in 100 keys are random text instead of a known field. The cut at 40 bytes
            // shortens the long letter runs but leaves a 36-character UUID whole.
            const std::string key = chance(85) ? kKeys[pick(int(std::size(kKeys)))] : text().substr(0, 40);
            o[key] = value(depth);
        }
        return o;
    }

    // A body: mostly an object, now and then another kind or no JSON at all.
    QByteArray body()
    {
        // One body in twenty is an unclosed array, one is a value of any kind, and the other
        // eighteen are objects with depth 1 to 5.
        switch (pick(20)) {
        case 0:
            return "[1,2";
        case 1:
            return base::dumpJson(value(2));
        default:
            return base::dumpJson(object(1 + pick(5)));
        }
    }

private:
    std::mt19937 _rng;
};

unsigned fuzzSeed()
{
    bool ok = false;
    const unsigned seed = qEnvironmentVariable("VEXLO_FUZZ_SEED").toUInt(&ok);
    // The flag, not the number, decides: an unset or unreadable variable falls back to 160, while
    // an explicit 0 is kept as a seed.
    return ok ? seed : 160u;
}

TEST(BodyFuzz, EveryRouteAnswersARandomBodyWithJsonAndNoServerError)
{
    const unsigned seed = fuzzSeed();
    // Puts the seed into every failure message below, so a failed run can be repeated with it.
    SCOPED_TRACE("VEXLO_FUZZ_SEED=" + std::to_string(seed));
    ServerProcess server;
    const ServerAccount owner = server.createShopOwner();
    const ServerAccount cashier = server.createStaff(owner);
    const std::string shop = owner.shopId.toStdString();
    // Stores a document under the shop/col/id form of doc_uid. The payload goes in as JSON text
    // inside a string field, which is why the check after the loop parses it a second time.
    auto doc = [&](const char *col, const std::string &id, const Json &payload) {
        return server.createRecord(QStringLiteral("docs"),
                Json{{"doc_uid", shop + "/" + col + "/" + id}, {"shop", shop}, {"col", col}, {"doc_id", id},
                     {"payload", payload.dump()}},
                owner.token);
    };
    doc("products", "cup", Json{{"name", "Cup"}, {"priceM", 50000}, {"trackStock", true}, {"stock", 5}});
    doc("config", "storefront", Json{{"coupons", Json::array({Json{{"code", "ONCE"}, {"value", 10}, {"maxUses", 1}}})}});
    doc("online_orders", "o-1", Json{{"status", "new"}, {"revision", 1}});
    const Json stored = doc("notes", "n-1", Json::object());
    // The session offers an item with code A1, which the next request claims. Its key and the id
    // of that claim go into the route paths, so those bodies meet existing records; both replies
    // must be 200 before their JSON is read.
    const base::HttpReply live = server.post(QStringLiteral("/api/live/sessions"),
            Json{{"holdHours", 24}, {"items", Json::array({Json{{"productId", "p1"}, {"qty", 2}, {"code", "A1"}}})}},
            owner.token);
    ASSERT_EQ(live.status, 200) << live.body.toStdString();
    const QString key = QString::fromStdString((*live.json())["session"]["key"]);
    const base::HttpReply held = server.post(QStringLiteral("/api/live/sessions/%1/cf").arg(key),
                                             Json{{"code", "A1"}, {"name", "Noy"}}, owner.token);
    ASSERT_EQ(held.status, 200);
    const QString cf = QString::fromStdString((*held.json())["id"]);

    struct Route
    {
        QByteArray method;
        QString path;
    };
    // Routes run in this order, all rounds of one before the next.
    const Route routes[] = {
            {"POST", QStringLiteral("/api/storefront/orders-assist")},
            {"POST", QStringLiteral("/api/storefront/orders/o-1")},
            {"POST", QStringLiteral("/api/storefront/orders-bulk")},
            {"POST", QStringLiteral("/api/storefront/slug")},
            {"POST", QStringLiteral("/api/live/sessions")},
            {"POST", QStringLiteral("/api/live/sessions/") + key},
            {"POST", QStringLiteral("/api/live/sessions/%1/cf").arg(key)},
            {"POST", QStringLiteral("/api/live/cfs/") + cf},
            {"POST", QStringLiteral("/api/live/test/page-cf")},
            {"POST", QStringLiteral("/api/live/test/ordered")},
            {"POST", QStringLiteral("/api/live/test/expire")},
            {"POST", QStringLiteral("/api/purchasing/commands")},
            {"POST", QStringLiteral("/api/vexlo/audit")},
            {"POST", QStringLiteral("/api/realtime")},
            {"POST", QStringLiteral("/api/tickets/scan")},
            {"POST", QStringLiteral("/api/files/token")},
            {"POST", QStringLiteral("/api/admin/shops/create")},
            {"POST", QStringLiteral("/api/collections/orders/records")},
            {"POST", QStringLiteral("/api/collections/docs/records")},
            {"POST", QStringLiteral("/api/collections/stock_moves/records")},
            {"POST", QStringLiteral("/api/collections/audit_log/records")},
            {"POST", QStringLiteral("/api/collections/users/records")},
            {"PATCH", QStringLiteral("/api/collections/docs/records/") + QString::fromStdString(stored["id"])},
            {"PATCH", QStringLiteral("/api/collections/users/records/") + cashier.uid},
            {"POST", QStringLiteral("/api/collections/users/auth-with-password")},
            {"POST", QStringLiteral("/api/collections/users/auth-refresh")},
            {"POST", QStringLiteral("/api/collections/users/request-password-reset")},
    };
    static const char *const kActions[] = {
            "purchase.quick", "po.create", "po.update", "po.approve", "po.close", "receipt.create", "invoice.create",
            "payment.create", "payment.reverse", "return.create", "return.reverse", "credit.create", "credit.reverse",
            "refund.create", "refund.reverse", "supplier.create", "supplier.update", "supplier.archive",
            "warehouse.create", "transfer.create", "transfer.dispatch", "transfer.cancel", "transfer.receive",
            "transfer.return", "transfer.loss", "inventory.open", "inventory.device", "inventory.reconcile"};

    Fuzzer fuzz(seed);
    int sent = 0;
    for (const Route &route : routes) {
        for (int round = 0; round < kRounds; ++round) {
            base::HttpRequest r;
            r.method = route.method;
            r.url = server.url(route.path);
            r.contentType = "application/json";
            // Purchasing commands are mostly well-formed envelopes, so the bodies reach the book.
            if (route.path.endsWith(QLatin1String("/commands")) && fuzz.chance(80))
                r.body = base::dumpJson(Json{{"requestId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                             {"action", kActions[fuzz.pick(int(std::size(kActions)))]},
                                             {"body", fuzz.object(1 + fuzz.pick(4))}});
            else
                r.body = fuzz.body();
            // 0 to 6 sends the owner's token, 7 and 8 the cashier's, and 9 none, so about one
            // request in ten arrives without a sign-in.
            const int who = fuzz.pick(10);
            if (who < 7)
                r.setHeader("Authorization", owner.token.toUtf8());
            else if (who < 9)
                r.setHeader("Authorization", cashier.token.toUtf8());
            const base::HttpReply reply = server.send(r);
            ++sent;
            const std::string what = route.method.toStdString() + " " + route.path.toStdString() + " "
                    + r.body.left(300).toStdString();
            // Stops the test at once, since no later request could succeed without the process and
            // the message names the body that came last.
            ASSERT_TRUE(server.isRunning()) << "the server died on " << what;
            EXPECT_GE(reply.status, 200) << what << " -> " << reply.networkError.toStdString();
            EXPECT_LT(reply.status, 500) << what << " -> " << reply.body.toStdString();
            // A 204 reply carries no body, so there is nothing to parse.
            if (reply.status != 204)
                EXPECT_TRUE(reply.json().has_value()) << what << " -> not JSON: " << reply.body.left(200).toStdString();
        }
    }
    // Every record a device pulls from the shop is still one it can read.
    const Json docs = *server.get(QStringLiteral("/api/collections/docs/records?perPage=1000"), owner.token).json();
    // Random bodies can write into docs too, with payload texts such as an object cut off after
    // its first key. A payload that isn't a string is skipped here.
    for (const Json &record : docs["items"])
        if (record.contains("payload") && record["payload"].is_string())
            EXPECT_TRUE(base::tryParseJson(QByteArray::fromStdString(record["payload"].get<std::string>())).has_value())
                    << record.dump().substr(0, 300);
    // Reads back over data the random bodies may have changed; a refusal in JSON passes, a server
    // error doesn't.
    for (const QString &path : {QStringLiteral("/api/live"), QStringLiteral("/api/storefront/orders-assist"),
                                QStringLiteral("/api/storefront/orders/o-1"), QStringLiteral("/api/purchasing?page=1")}) {
        const base::HttpReply r = server.get(path, owner.token);
        EXPECT_LT(r.status, 500) << path.toStdString() << " " << r.body.toStdString();
        EXPECT_TRUE(r.json().has_value()) << path.toStdString();
    }
    // Guards against a shrunken table or round count: 27 routes times 30 rounds send 810 bodies,
    // while 26 routes would send 780 and fail.
    EXPECT_GE(sent, 800);
}

} // namespace
