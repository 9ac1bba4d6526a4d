// A document stored, before the server checked payloads, with one no device can read: the
// server keeps it but serves it to nobody, on the real vexlo-server over loopback.

#include "base/sqlite.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>

#include "event_stream_reader.h"

namespace {

using base::Json;
using servertest::EventStreamReader;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

const QString kUnreadableDocs = QStringLiteral("/api/collections/docs/records");

QString filterValue(const QString &filter)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(filter));
}

Json jsonReply(const base::HttpReply &r)
{
    auto j = r.json();
    return j ? *j : Json();
}

// Writes `payload` into the stored row of record `id` as a file from before the check held
// it, and marks the file as one this server version never opened.
void plantPayload(const QString &dataDir, const std::string &id, const Json &payload)
{
    base::Database db(QDir(dataDir).filePath(QStringLiteral("vexlo-server.db")));
    auto &read = db.cached("SELECT data FROM records WHERE collection = 'docs' AND id = ?1");
    read.bindAll(id);
    ASSERT_TRUE(read.step());
    Json fields = Json::parse(read.textStd(0));
    read.reset();
    fields["payload"] = payload;
    auto &write = db.cached("UPDATE records SET data = ?2 WHERE collection = 'docs' AND id = ?1");
    write.bindAll(id, fields.dump());
    write.run();
    db.exec("PRAGMA user_version = 0");
}

// Every record a device pulling `col` with the sync's cursor, one record a page, receives.
std::vector<std::string> pulledIds(
        ServerProcess &server, const ServerAccount &who, const std::string &col)
{
    std::vector<std::string> ids;
    std::string updated, id;
    for (int page = 0; page < 20; ++page) {
        QString filter = QStringLiteral("shop=\"%1\" && col=\"%2\"")
                                 .arg(who.shopId, QString::fromStdString(col));
        if (!id.empty())
            filter += QStringLiteral(" && (updated>\"%1\" || (updated=\"%1\" && id>\"%2\"))")
                              .arg(QString::fromStdString(updated), QString::fromStdString(id));
        const Json j = jsonReply(server.get(kUnreadableDocs
                        + "?perPage=1&skipTotal=1&sort=updated,id&filter=" + filterValue(filter),
                who.token));
        if (!j.contains("items") || j["items"].empty())
            break;
        updated = j["items"][0]["updated"].get<std::string>();
        id = j["items"][0]["id"].get<std::string>();
        ids.push_back(id);
    }
    return ids;
}

TEST(UnreadableRecords, AStoredPayloadNoDeviceCanReadIsKeptButServedToNobody)
{
    ServerProcess server;
    const ServerAccount owner = server.createShopOwner();
    auto doc = [&](const std::string &docId) {
        return server
                .createRecord("docs",
                        Json{{"doc_uid", owner.shopId.toStdString() + "/notes/" + docId},
                                {"col", "notes"}, {"doc_id", docId},
                                {"payload", Json{{"text", docId}}.dump()}},
                        owner.token)["id"]
                .get<std::string>();
    };
    const std::string first = doc("a"), bad = doc("b"), other = doc("c"), last = doc("d");

    // A payload of text that is no JSON, and one that is a list: neither decodes as a document.
    plantPayload(server.dataDir(), bad, Json("{\"text\": unfinished"));
    plantPayload(server.dataDir(), other, Json("[1, 2]"));
    server.restart();

    // Lists and the cursor pull leave them out, and the cursor moves on past them.
    EXPECT_EQ(pulledIds(server, owner, "notes"), (std::vector<std::string>{first, last}));
    const Json listed = jsonReply(
            server.get(kUnreadableDocs + "?filter=" + filterValue("col=\"notes\""), owner.token));
    EXPECT_EQ(listed.value("totalItems", -1), 2);
    EXPECT_EQ(server.get(kUnreadableDocs + "/" + QString::fromStdString(bad), owner.token).status,
            404);
    EXPECT_EQ(server.get(kUnreadableDocs + "/" + QString::fromStdString(first), owner.token).status,
            200);

    // The operator finds them in the server's log.
    EXPECT_TRUE(testsupport::spinUntil([&] {
        return server.output().contains(
                QStringLiteral("unreadable record docs/%1").arg(QString::fromStdString(bad)));
    }));
    EXPECT_TRUE(server.output().contains(
            QStringLiteral("2 stored records hold a payload no device can read")));

    // A change that leaves the payload as it is announces nothing; the next record's does.
    QNetworkAccessManager nam;
    EventStreamReader stream(nam, server.url("/api/realtime"));
    const QString clientId = stream.waitForClientId();
    ASSERT_FALSE(clientId.isEmpty());
    ASSERT_EQ(server.post("/api/realtime",
                            Json{{"clientId", clientId.toStdString()},
                                    {"subscriptions", Json{"docs"}}},
                            owner.token)
                      .status,
            204);
    EXPECT_EQ(server.patch(kUnreadableDocs + "/" + QString::fromStdString(bad),
                            Json{{"seen", true}}, owner.token)
                      .status,
            200);
    EXPECT_EQ(server.patch(kUnreadableDocs + "/" + QString::fromStdString(first),
                            Json{{"seen", true}}, owner.token)
                      .status,
            200);
    // Events come in commit order: an announced first change would come before the second's.
    ASSERT_TRUE(testsupport::spinUntil([&] { return stream.changeCount() >= 1; }));
    const auto change = std::find_if(stream.events().begin(), stream.events().end(),
            [](const servertest::SseEvent &e) { return e.name != "PB_CONNECT"; });
    ASSERT_NE(change, stream.events().end());
    EXPECT_EQ(Json::parse(change->data.toStdString())["record"]["id"], first);
    EXPECT_EQ(pulledIds(server, owner, "notes"), (std::vector<std::string>{last, first}));

    // A write that gives the document a payload again makes it served as any other.
    EXPECT_EQ(server.patch(kUnreadableDocs + "/" + QString::fromStdString(bad),
                            Json{{"payload", Json{{"text", "b"}}.dump()}}, owner.token)
                      .status,
            200);
    EXPECT_EQ(pulledIds(server, owner, "notes"), (std::vector<std::string>{last, first, bad}));
    EXPECT_EQ(server.get(kUnreadableDocs + "/" + QString::fromStdString(bad), owner.token).status,
            200);

    // Still marked after a later start: the first start's scan is not needed again.
    server.restart();
    EXPECT_EQ(server.get(kUnreadableDocs + "/" + QString::fromStdString(other), owner.token).status,
            404);
    EXPECT_EQ(pulledIds(server, owner, "notes"), (std::vector<std::string>{last, first, bad}));

    // A device that never received it writes the document anew: the write takes its place.
    const base::HttpReply anew = server.post(kUnreadableDocs,
            Json{{"doc_uid", owner.shopId.toStdString() + "/notes/c"}, {"col", "notes"},
                    {"doc_id", "c"}, {"payload", Json{{"text", "c again"}}.dump()}},
            owner.token);
    ASSERT_EQ(anew.status, 200) << anew.body.toStdString();
    EXPECT_EQ(jsonReply(anew)["id"], other);
    EXPECT_EQ(
            pulledIds(server, owner, "notes"), (std::vector<std::string>{last, first, bad, other}));
}

} // namespace
