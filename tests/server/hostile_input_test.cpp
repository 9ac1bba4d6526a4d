// What a hostile client sends: bodies built to crash or stall the parser, text that is not
// UTF-8, filters and sorts made at random. The server must answer each with a 4xx in the
// usual error shape and go on answering everyone at once.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QUrl>

#include <random>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

QByteArray nested(char open, char close, int depth, const QByteArray &inner = {})
{
    return QByteArray(depth, open) + inner + QByteArray(depth, close);
}

QByteArray deepObjects(int depth)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "{\"a\":";
    out += "1";
    out += QByteArray(depth, '}');
    return out;
}

QByteArray manyKeys(int n)
{
    QByteArray out = "{";
    for (int i = 0; i < n; ++i)
        out += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return out + "}";
}

class HostileInput : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
        order = server->createRecord("orders", Json{{"order_uid", "hostile-1"}}, a.token);
    }
    static void TearDownTestSuite() { server.reset(); }

    static base::HttpReply raw(const QByteArray &method, const QString &path, const QByteArray &body,
                               const QString &token)
    {
        base::HttpRequest req;
        req.method = method;
        req.url = server->url(path);
        req.body = body;
        req.contentType = "application/json";
        if (!token.isEmpty())
            req.setHeader("Authorization", token.toUtf8());
        return server->send(req);
    }

    // The server still answers an ordinary request: every hostile request above was answered
    // before the next left, so a parser still busy with one (or a worker it killed) shows as
    // this request failing its own time-out, not as a wall-clock figure.
    static void expectServing()
    {
        const auto r = server->get("/api/collections/orders/records?perPage=1", a.token);
        EXPECT_EQ(r.status, 200) << (r.timedOut ? "no answer in the request's time-out" : "");
        EXPECT_TRUE(server->isRunning());
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a;
    static inline Json order;
};

TEST_F(HostileInput, BodiesThatWouldCrashOrStallTheParserAreRefused)
{
    struct Body
    {
        const char *name;
        QByteArray bytes;
    };
    const Body bodies[] = {
            {"deepArrayInField", "{\"x\":" + nested('[', ']', 100000) + "}"},
            {"deepArrayInFieldSmall", "{\"x\":" + nested('[', ']', 5000) + "}"},
            {"deepObjectsInField", "{\"x\":" + deepObjects(3000) + "}"},
            {"deepTopLevel", nested('[', ']', 100000)},
            {"justOverTheDepth", "{\"x\":" + nested('[', ']', 64) + "}"},
            {"twentyThousandKeys", manyKeys(20000)},
            {"keysInField", "{\"x\":" + manyKeys(1500) + "}"},
            {"invalidUtf8", "{\"email\":\"a\xff\xfe@b.la\",\"identity\":\"\xc3\"}"},
            {"rawNul", QByteArray("{\"identity\":\"a\0b\",\"x\":1}", 24)},
            {"truncated", "{\"identity\":\"owner@shop.test\",\"pass"},
            {"notAnObject", "[1,2,3]"},
    };
    const QString orderPath = "/api/collections/orders/records/" + QString::fromStdString(order["id"]);
    struct Route
    {
        QByteArray method;
        QString path;
        bool signedIn;
    };
    const Route routes[] = {
            {"POST", "/api/collections/users/auth-with-password", false},
            {"POST", "/api/collections/users/request-password-reset", false},
            {"POST", "/api/collections/users/records", false},
            {"POST", "/api/collections/users/auth-refresh", true},
            {"PATCH", "/api/collections/users/records/" + a.uid, true},
            {"POST", "/api/collections/orders/records", true},
            {"PATCH", orderPath, true},
            {"POST", "/api/realtime", true},
            {"POST", "/api/vexlo/audit", true},
    };
    for (const Route &route : routes) {
        for (const Body &b : bodies) {
            SCOPED_TRACE(route.path.toStdString() + " " + b.name);
            const auto r = raw(route.method, route.path, b.bytes, route.signedIn ? a.token : QString());
            // Refused as malformed (400) or as too large for the route (413); auth-refresh
            // reads no body, so it may answer 200.
            const bool refused = r.status == 400 || r.status == 413 || (route.path.endsWith("auth-refresh") && r.status == 200);
            EXPECT_TRUE(refused) << r.status << " " << r.body.left(200).toStdString();
            EXPECT_TRUE(r.json().has_value()) << "error replies keep their JSON shape";
        }
        expectServing();
    }
    // Nesting within the limit is an ordinary record.
    const auto ok = raw("POST", "/api/collections/orders/records", "{\"x\":" + nested('[', ']', 50) + "}", a.token);
    EXPECT_EQ(ok.status, 200) << ok.body.toStdString();
}

TEST_F(HostileInput, BodiesOverTheRouteLimitAre413AndCostNothingToRefuse)
{
    const QByteArray bigSignIn = "{\"identity\":\"" + QByteArray(64 * 1024, 'a') + "\",\"password\":\"x\"}";
    EXPECT_EQ(raw("POST", "/api/collections/users/auth-with-password", bigSignIn, {}).status, 413);
    EXPECT_EQ(raw("POST", "/api/collections/users/records", bigSignIn, {}).status, 413);
    const QByteArray bigRecord = "{\"payload\":\"" + QByteArray(5 * 1024 * 1024, 'a') + "\"}";
    EXPECT_EQ(raw("POST", "/api/collections/orders/records", bigRecord, a.token).status, 413);
    // A document of a few hundred kilobytes is an ordinary record.
    const QByteArray doc = "{\"payload\":{\"text\":\"" + QByteArray(300 * 1024, 'a') + "\"}}";
    EXPECT_EQ(raw("POST", "/api/collections/docs/records", doc, a.token).status, 200);
    expectServing();
}

TEST_F(HostileInput, TextThatIsNotUtf8IsA400WithAPlainMessage)
{
    const QString list = "/api/collections/orders/records";
    const QString queries[] = {"?sort=%ff", "?sort=-%c3", "?filter=%c3%a9%c3=1", "?filter=x%3D%22%ff%22",
                               "?filter=order_uid~%22%e0%ba%22"};
    for (const QString &q : queries) {
        SCOPED_TRACE(q.toStdString());
        const auto r = server->get(list + q, a.token);
        EXPECT_EQ(r.status, 400);
        ASSERT_TRUE(r.json().has_value());
        EXPECT_EQ((*r.json())["status"], 400);
    }
    // A header value that is not UTF-8 is not echoed into the reply, and no reply carries an
    // exception's text in a header.
    base::HttpRequest req;
    req.method = "POST";
    req.url = server->url("/api/collections/stock_moves/records");
    req.setJson(Json{{"movementKey", "m1"}});
    req.setHeader("Authorization", a.token.toUtf8());
    req.setHeader("X-Vexlo-Inventory-Version", "\xff\xfe");
    const auto r = server->send(req);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.json().has_value());
    for (const auto &[name, value] : r.headers)
        EXPECT_FALSE(name.toLower().contains("exception")) << name.toStdString();
    // A filter longer than a request line may be answers 414 in the same shape.
    const auto tooLong = server->get(list + "?filter=" + QString(9000, 'a'), a.token);
    EXPECT_EQ(tooLong.status, 414);
    ASSERT_TRUE(tooLong.json().has_value());
    EXPECT_EQ((*tooLong.json())["status"], 414);
}

// Filters and sorts made from the grammar's pieces, then cut, spliced and sprinkled with
// stray bytes: every answer is 200 or 400.
TEST_F(HostileInput, RandomFiltersAndSortsGetOnly200Or400)
{
    std::mt19937 rng(20261215);
    const std::vector<std::string> pieces = {"order_uid", "id", "updated", "created", "shop", "a.b.c", "payload",
                                             "=", "!=", ">", ">=", "<", "<=", "~", "&&", "||", "(", ")",
                                             "\"x\"", "'y'", "\"%a_\"", "12", "-3.5e2", "true", "false", "null",
                                             " ", "\"\\\"\"", "\"ກາ\"", "1e999", "--1", "\"", "'", "\\"};
    const std::vector<std::string> sortPieces = {"updated", "-id", "+created", "a.b", ",", " ", "-", "..", "x_y"};
    auto pick = [&](const std::vector<std::string> &from) { return from[rng() % from.size()]; };
    auto mutate = [&](std::string s) {
        const int edits = int(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0: s.erase(at, 1 + rng() % 3); break;
            case 1: s.insert(at, 1, char(rng() % 256)); break;
            case 2: s[at] = char(rng() % 256); break;
            default: s = s.substr(0, at); break;
            }
        }
        return s;
    };
    int ok = 0, refused = 0;
    for (int i = 0; i < 2500; ++i) {
        std::string filter, sort;
        const int n = 1 + int(rng() % 9);
        for (int k = 0; k < n; ++k)
            filter += pick(pieces);
        for (int k = 0; k < int(rng() % 4); ++k)
            sort += pick(sortPieces);
        filter = mutate(filter);
        sort = mutate(sort);
        const QString q = "?perPage=5&filter=" + QString::fromLatin1(QUrl::toPercentEncoding(QByteArray::fromStdString(filter)))
                + "&sort=" + QString::fromLatin1(QUrl::toPercentEncoding(QByteArray::fromStdString(sort)));
        const auto r = server->get("/api/collections/orders/records" + q, a.token);
        if (r.status == 200)
            ++ok;
        else if (r.status == 400)
            ++refused;
        else
            ADD_FAILURE() << r.status << " for filter " << QByteArray::fromStdString(filter).toHex().toStdString()
                          << " sort " << QByteArray::fromStdString(sort).toHex().toStdString();
    }
    EXPECT_GT(ok, 0);
    EXPECT_GT(refused, 0);
    expectServing();
}

} // namespace

namespace {

// A body declared larger than any route takes is refused, not taken for an empty one.
TEST_F(HostileInput, ABodyDeclaredOverEveryLimitStoresNothing)
{
    const QString list = QStringLiteral("/api/collections/orders/records?perPage=1000&skipTotal=1");
    const size_t before = (*server->get(list, a.token).json())["items"].size();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server->port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /api/collections/orders/records HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: "
                 + a.token.toUtf8()
                 + "\r\nContent-Type: application/json\r\nContent-Length: 70000000\r\n\r\n{\"order_uid\":\"big\"}");
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    socket.abort();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(200).toStdString();
    EXPECT_EQ((*server->get(list, a.token).json())["items"].size(), before);
    expectServing();
}

} // namespace
