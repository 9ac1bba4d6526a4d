// The server started with --contract field promises what the shops' own servers promise and
// no more: the write headers Idempotency-Key and If-Match are ignored, while unique keys,
// client-chosen ids and realtime stay. Clients are tried against it in that mode; this checks
// that the mode really withholds the headers and keeps everything else.

#include "support/server_process.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using testsupport::ServerProcess;

class FieldContract : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ServerProcess::Options options;
        options.extraArgs = {QStringLiteral("--contract"), QStringLiteral("field")};
        server = std::make_unique<ServerProcess>(options);
        owner = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }

    static base::HttpReply write(const QByteArray &method, const QString &path, const Json &body,
                                 const QByteArray &key = {}, const QByteArray &ifMatch = {})
    {
        base::HttpRequest req;
        req.method = method;
        req.url = server->url(path);
        req.setHeader("Authorization", owner.token.toUtf8());
        if (!key.isEmpty())
            req.setHeader("Idempotency-Key", key);
        if (!ifMatch.isEmpty())
            req.setHeader("If-Match", ifMatch);
        req.setJson(body);
        return server->send(req);
    }
    static QString records(const char *collection)
    {
        return QStringLiteral("/api/collections/%1/records").arg(QString::fromLatin1(collection));
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline testsupport::ServerAccount owner;
};

TEST_F(FieldContract, IgnoresIdempotencyKeysAndIfMatch)
{
    // The same key twice: two records, as a server that keeps no keys stores them.
    const Json doc = {{"payload", "{}"}};
    const base::HttpReply first = write("POST", records("docs"), doc, "job-1");
    const base::HttpReply again = write("POST", records("docs"), doc, "job-1");
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    ASSERT_EQ(again.status, 200) << again.body.toStdString();
    EXPECT_NE((*first.json())["id"], (*again.json())["id"]);

    // A write naming an `updated` that has moved on is taken all the same.
    const QString one = records("docs") + QLatin1Char('/') + QString::fromStdString((*first.json())["id"]);
    const QByteArray read = '"' + QByteArray::fromStdString((*first.json())["updated"]) + '"';
    EXPECT_EQ(write("PATCH", one, {{"payload", "{\"n\":1}"}}, {}, read).status, 200);
    const base::HttpReply stale = write("PATCH", one, {{"payload", "{\"n\":2}"}}, "job-2", read);
    EXPECT_EQ(stale.status, 200) << stale.body.toStdString();
    // A repeated key is applied again.
    const base::HttpReply repeat = write("PATCH", one, {{"payload", "{\"n\":3}"}}, "job-2", read);
    ASSERT_EQ(repeat.status, 200);
    EXPECT_EQ((*repeat.json())["payload"], "{\"n\":3}");
}

TEST_F(FieldContract, KeepsUniqueKeysAndClientChosenIds)
{
    struct Case
    {
        const char *name;
        const char *collection;
        Json fields;
        const char *field; // the field the repeat is refused on
    };
    const Case cases[] = {
            {"client-chosen id", "docs", {{"id", "abcdefghij12345"}, {"payload", "{}"}}, "id"},
            {"order_uid", "orders", {{"order_uid", "POS-1-x"}, {"payload", "{}"}}, "order_uid"},
            {"doc_uid", "docs", {{"doc_uid", "s/members/m1"}, {"payload", "{}"}}, "doc_uid"},
            {"movementKey", "stock_moves", {{"movementKey", "k1"}, {"product", "p1"}, {"delta", 1}}, "movementKey"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const base::HttpReply stored = write("POST", records(c.collection), c.fields, "k");
        ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
        if (c.fields.contains("id"))
            EXPECT_EQ((*stored.json())["id"], c.fields["id"]);
        // Sent again, under the same Idempotency-Key too: refused as not unique.
        const base::HttpReply repeat = write("POST", records(c.collection), c.fields, "k");
        EXPECT_EQ(repeat.status, 400);
        EXPECT_EQ((*repeat.json())["data"][c.field]["code"], "validation_not_unique") << repeat.body.toStdString();
    }
}

TEST_F(FieldContract, AMultipartBodyIsRefusedWithAJsonError)
{
    for (const QByteArray method : {QByteArray("POST"), QByteArray("PATCH")}) {
        SCOPED_TRACE(method.toStdString());
        base::HttpRequest req;
        req.method = method;
        req.url = server->url(records("docs") + (method == "PATCH" ? QStringLiteral("/abcdefghij12345") : QString()));
        req.setHeader("Authorization", owner.token.toUtf8());
        req.contentType = "multipart/form-data; boundary=XyZ";
        req.body = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                   "Content-Type: image/png\r\n\r\n\x89PNG\r\n--XyZ\r\n"
                   "Content-Disposition: form-data; name=\"payload\"\r\n\r\n{}\r\n--XyZ--\r\n";
        const base::HttpReply r = server->send(req);
        EXPECT_GE(r.status, 400);
        EXPECT_LT(r.status, 500);
        const auto j = r.json();
        ASSERT_TRUE(j && j->is_object()) << r.body.toStdString();
        EXPECT_EQ(j->value("status", 0), r.status);
    }
}

} // namespace
