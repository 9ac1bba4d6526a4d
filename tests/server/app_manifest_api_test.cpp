// The update manifest the server hands out from its data folder.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using testsupport::ServerProcess;

// Asks a fresh server for the manifest before its data folder holds one and expects 404, then
// writes app/version.json while the server runs and expects the same bytes back without a token.
// The file is closed before the second request so its bytes are flushed; another name beside it
// still gets 404.
TEST(AppManifestApi, ServesTheDataFoldersFileToAnyoneAndNothingWithoutIt)
{
    ServerProcess server;
    EXPECT_EQ(server.get(QStringLiteral("/app/version.json?t=1")).status, 404);

    const QByteArray manifest = R"({"latest":"0.4.16","windowsUrl":"https://x.example/p.exe"})";
    ASSERT_TRUE(QDir(server.dataDir()).mkpath(QStringLiteral("app")));
    QFile f(QDir(server.dataDir()).filePath(QStringLiteral("app/version.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(manifest);
    f.close();
    const base::HttpReply r = server.get(QStringLiteral("/app/version.json?t=2"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, manifest) << "served as written, no sign-in needed";
    EXPECT_EQ(server.get(QStringLiteral("/app/other.json")).status, 404);
}

} // namespace
