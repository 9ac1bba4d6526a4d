/*
 * Exercises an image cache that keeps copies in memory and in a folder, together with the view
 * models that wait on its downloads. A stub server counts requests, records the Authorization
 * header and can hold replies behind a gate, so tests compare counts instead of timing. The usual
 * order is to start the loads, spin until the server has seen them, open the gate, then spin until
 * the results arrive. Handlers run on the server's threads, so what they share with a test is
 * atomic or locked. Later tests cover access tokens, also against a real server process, and
 * finding image addresses in JSON.
 */
#include "data/images/net_image_cache.h"

#include "base/json.h"
#include "data/images/cached_net_image_model.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A route that holds its replies until the test opens it, so a test can have two callers
// waiting on one download without timing anything.
class Gate
{
public:
    // There is no way to close the gate again: once it is open, later waits return at once.
    void open()
    {
        std::lock_guard lock(_m);
        _open = true;
        _cv.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(_m);
        // The condition covers both a gate opened before the wait and a wakeup without cause.
        // After ten seconds the wait gives up and the reply goes out anyway, so a test that never
        // opens the gate cannot block a server thread for good.
        _cv.wait_for(lock, std::chrono::seconds(10), [this] { return _open; });
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    bool _open = false;
};

// Gives each test its own server, closed gate, request count and folder. The name after
// /api/files/ chooses the reply: an error, an empty body, an oversized body, or "img:" followed by
// the name. Names beginning with "held/" are answered after the gate opens.
class NetImageCacheTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The group takes in slashes too, so "held/a.jpg" arrives as one name.
        stub.get(R"(/api/files/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            // Counted before the gate, so a test can see that a request has arrived while its
            // reply is still held.
            ++requests;
            const std::string name = req.matches[1];
            {
                std::lock_guard lock(authLock);
                authorization[name] = req.get_header_value("Authorization");
            }
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // prefix test.
            if (name.rfind("held/", 0) == 0)
                gate.wait();
            if (name == "missing.jpg") {
                res.status = 404;
                res.set_content("not found", "text/plain");
            } else if (name == "empty.jpg") {
                // The body is left unset, which gives a successful reply with nothing in it.
                res.status = 200;
            } else if (name == "huge.jpg") {
                // One byte over the limit, the smallest body that has to be refused.
                res.set_content(
                        std::string(data::NetImageCache::kMaxBodyBytes + 1, 'h'), "image/jpeg");
            } else {
                res.set_content("img:" + name, "image/jpeg");
            }
        });
        stub.start();
    }
    // Releases handlers still held when an assertion ends a test early, so shutting the server
    // down need not sit out their ten seconds.
    void TearDown() override { gate.open(); }

    QString url(const std::string &name) const
    {
        return QString::fromStdString(stub.baseUrl() + "/api/files/" + name);
    }
    QString folder() const { return path(QStringLiteral("img_cache")); }
    std::optional<QByteArray> load(data::NetImageCache &cache, const QString &u)
    {
        return testsupport::run(cache.load(u));
    }

    // Copies the value under the lock, since a server thread may be writing to the map. A name
    // that was never requested gives an empty string, just like a request without the header, so
    // tests also check that the load itself succeeded.
    std::string authorizationOf(const std::string &name)
    {
        std::lock_guard lock(authLock);
        return authorization[name];
    }

    testsupport::StubServer stub;
    std::atomic<int> requests{0};
    Gate gate;
    std::mutex authLock;
    std::map<std::string, std::string> authorization; // by file name, as the stub saw it
};

TEST_F(NetImageCacheTest, TwoViewsOfOneUrlMakeOneRequest)
{
    data::NetImageCache cache(folder());
    data::CachedNetImageModel first(&cache);
    data::CachedNetImageModel second(&cache);
    const QString u = url("held/a.jpg");
    first.setUrl(u);
    second.setUrl(u);
    // The reply is held, so neither bytes nor failure is the state of a view that is still
    // waiting.
    EXPECT_FALSE(first.bytes());
    EXPECT_FALSE(first.failed());
    ASSERT_TRUE(testsupport::spinUntil([&] { return requests.load() == 1; }));
    gate.open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return first.bytes() && second.bytes(); }));
    EXPECT_EQ(*first.bytes(), QByteArray("img:held/a.jpg"));
    EXPECT_EQ(*second.bytes(), QByteArray("img:held/a.jpg"));
    // Still one request after both views have their bytes, so the second joined the download of
    // the first.
    EXPECT_EQ(requests.load(), 1);

    // A third view starts from the memory copy without waiting.
    data::CachedNetImageModel third(&cache);
    third.setUrl(u);
    EXPECT_EQ(third.bytes(), QByteArray("img:held/a.jpg"));
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(NetImageCacheTest, ADownloadOutlivesTheViewThatStartedIt)
{
    data::NetImageCache cache(folder());
    auto first = std::make_unique<data::CachedNetImageModel>(&cache);
    data::CachedNetImageModel second(&cache);
    const QString u = url("held/b.jpg");
    first->setUrl(u);
    ASSERT_TRUE(testsupport::spinUntil([&] { return requests.load() == 1; }));
    // The second view joins after the request has reached the server and before the first view
    // goes, so the download has to survive the loss of its starter.
    second.setUrl(u);
    first.reset(); // its screen closed mid-download
    gate.open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return second.bytes().has_value(); }));
    EXPECT_EQ(*second.bytes(), QByteArray("img:held/b.jpg"));
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(NetImageCacheTest, KeepsADiskCopyNamedBySha1)
{
    const QString u = url("p/1/a.jpg");
    {
        // This cache ends with the block, so the one created below starts with empty memory and
        // can draw on the folder alone.
        data::NetImageCache cache(folder());
        EXPECT_EQ(load(cache, u), QByteArray("img:p/1/a.jpg"));
        EXPECT_EQ(cache.peek(u), QByteArray("img:p/1/a.jpg"));
    }
    const QString key = data::NetImageCache::cacheKey(u);
    // SHA-1 has 160 bits, written as 40 hexadecimal digits. The next check uses the well-known
    // digest of "abc", which shows that the address is hashed as it stands, with nothing added.
    EXPECT_EQ(key.size(), 40);
    EXPECT_EQ(data::NetImageCache::cacheKey(QStringLiteral("abc")),
            QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{key});

    // A new process reads the disk copy and asks the network nothing.
    data::NetImageCache again(folder());
    EXPECT_EQ(load(again, u), QByteArray("img:p/1/a.jpg"));
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(NetImageCacheTest, FailedRepliesGiveNoneAndWriteNoFile)
{
    data::NetImageCache cache(folder());
    // One name for each way to fail: an error status, a successful reply without a body, and a
    // body over the limit.
    for (const char *name : {"missing.jpg", "empty.jpg", "huge.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(load(cache, url(name)));
        EXPECT_FALSE(cache.peek(url(name)));
    }
    // Hidden files are listed too, so a partial download left under a dotted name would also show
    // up.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Nothing listens on port 1, and a non-web address is never handed to the network.
    EXPECT_FALSE(load(cache, QStringLiteral("http://127.0.0.1:1/api/files/a.jpg")));
    // The address begins with "http" without having a web scheme, so a check of those four letters
    // alone would let it through.
    EXPECT_FALSE(load(cache, QStringLiteral("httpfile:///etc/passwd")));
    EXPECT_EQ(cache.memoryCount(), 0);
}

TEST_F(NetImageCacheTest, AnEmptyDiskCopyIsDownloadedAgain)
{
    const QString u = url("b.jpg");
    data::NetImageCache cache(folder());
    // The cache is created first because this file is opened inside its folder, which has to exist
    // by then.
    QFile empty(cache.cacheFilePath(u));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(load(cache, u), QByteArray("img:b.jpg"));
    EXPECT_EQ(requests.load(), 1);
    QFile written(cache.cacheFilePath(u));
    // The size matches the downloaded body, so the empty file was replaced and not just passed
    // over.
    EXPECT_EQ(written.size(), qint64(QByteArray("img:b.jpg").size()));
}

TEST_F(NetImageCacheTest, WorksFromMemoryWhenNoFolderCanBeMade)
{
    QFile blocker(path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No directory can be made beneath a regular file, so creating the folder fails whatever
    // rights the test runs with.
    data::NetImageCache cache(path(QStringLiteral("file/img_cache"))); // under a regular file
    // An empty path is the sign that there is no disk copy to read or write.
    EXPECT_EQ(cache.cacheFilePath(url("c.jpg")), QString());
    EXPECT_EQ(load(cache, url("c.jpg")), QByteArray("img:c.jpg"));
    EXPECT_EQ(cache.peek(url("c.jpg")), QByteArray("img:c.jpg"));
}

TEST_F(NetImageCacheTest, The401stImageEvictsTheFirst)
{
    data::NetImageCache cache(folder());
    const int n = data::NetImageCache::kMaxEntries;
    // Disk copies fill the memory cache just as downloads do, without 400 requests.
    QStringList urls;
    for (int i = 0; i < n; ++i) {
        urls << url("e/" + std::to_string(i));
        QFile f(cache.cacheFilePath(urls.last()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("disk");
    }
    // The count includes pictures read from disk, and the zero requests below show that none of
    // them was downloaded.
    EXPECT_EQ(testsupport::run(cache.prefetch(urls)), n);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(cache.memoryCount(), n);
    // Looking at e/0 does not save it: it is still the one dropped below, so peek does not count
    // as a use.
    EXPECT_TRUE(cache.peek(url("e/0")));
    // The loop wrote files for 0 to 399, so e/400 has no disk copy. It comes from the server and
    // needs a place in the full memory cache.
    EXPECT_EQ(load(cache, url("e/400")), QByteArray("img:e/400"));
    EXPECT_EQ(cache.memoryCount(), n);
    EXPECT_FALSE(cache.peek(url("e/0")));
    EXPECT_TRUE(cache.peek(url("e/1")));
    EXPECT_TRUE(cache.peek(url("e/400")));
}

TEST_F(NetImageCacheTest, PrefetchLoadsDistinctWebUrlsThreeAtATime)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    testsupport::StubServer slow;
    Gate slowGate;
    slow.get(R"(/api/files/(.+))", [&](const httplib::Request &req, httplib::Response &res) {
        const int now = ++running;
        int seen = most.load();
        // Raises the recorded peak without a lock. A failed exchange reloads `seen`: with now = 3
        // and seen = 1, if another thread has meanwhile stored 2, the next turn compares against 2
        // and stores 3. The loop ends once the peak is at least `now`.
        while (now > seen && !most.compare_exchange_weak(seen, now)) { }
        slowGate.wait();
        --running;
        res.set_content("x" + std::string(req.matches[1]), "image/jpeg");
    });
    slow.start();
    auto slowUrl = [&](int i) {
        return QString::fromStdString(slow.baseUrl() + "/api/files/" + std::to_string(i));
    };

    data::NetImageCache cache(folder());
    // Puts one address in memory beforehand, so that the prefetch finds it already there.
    EXPECT_TRUE(load(cache, url("known.jpg")));
    QStringList urls{
            url("known.jpg"), QStringLiteral("assets/a.png"), QStringLiteral("/local/a.png")};
    for (int i = 0; i < 7; ++i)
        urls << slowUrl(i) << slowUrl(i); // repeats are loaded once
    std::optional<int> loaded;
    // The arguments are parameters and not captures, because a coroutine keeps its parameters in
    // its own frame. Captures would live in the lambda object, a temporary that is gone after this
    // statement while the coroutine is still suspended.
    auto task = [](data::NetImageCache *c, QStringList u,
                        std::optional<int> *out) -> QCoro::Task<> {
        *out = co_await c->prefetch(u);
    }(&cache, urls, &loaded);
    ASSERT_TRUE(testsupport::spinUntil([&] { return running.load() == 3; }));
    // Gives a fourth request time to show itself while the first three are held; without this, 3
    // could be just a moment on the way up.
    testsupport::spin(20);
    EXPECT_EQ(running.load(), 3);
    slowGate.open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return loaded.has_value(); }));
    // Of the 17 entries, the known address, the two that are not web addresses and the seven
    // repeats do not count, which leaves 7. Memory then holds 8, with the known one.
    EXPECT_EQ(*loaded, 7);
    EXPECT_EQ(most.load(), 3);
    EXPECT_EQ(cache.memoryCount(), 8);
}

TEST_F(NetImageCacheTest, AViewWhoseUrlChangesShowsOnlyTheNewPicture)
{
    data::NetImageCache cache(folder());
    data::CachedNetImageModel view(&cache);
    int changes = 0;
    QObject::connect(&view, &data::CachedNetImageModel::changed, &view, [&] { ++changes; });
    view.setUrl(url("held/old.jpg"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return requests.load() == 1; }));
    // The first reply is still held while this one is free to come, so the replies arrive in the
    // opposite order to the requests.
    view.setUrl(url("new.jpg"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.bytes().has_value(); }));
    EXPECT_EQ(*view.bytes(), QByteArray("img:new.jpg"));
    gate.open();
    // The abandoned download still ends up in the cache. Waiting for it there makes sure the late
    // reply has arrived before the view is checked again.
    ASSERT_TRUE(
            testsupport::spinUntil([&] { return cache.peek(url("held/old.jpg")).has_value(); }));
    // Lets notifications still in the queue reach the view, which must ignore the one for its old
    // address.
    testsupport::spin();
    EXPECT_EQ(*view.bytes(), QByteArray("img:new.jpg"));
    EXPECT_EQ(view.url(), url("new.jpg"));

    view.setUrl(url("missing.jpg"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.failed(); }));
    EXPECT_FALSE(view.bytes());
    // A lower bound, so the exact number of signals for each step is left open.
    EXPECT_GE(changes, 4);
}

// Every caller waiting on a download, views and prefetch alike, resumes when the cache goes,
// and learns that it went.
TEST_F(NetImageCacheTest, ADestroyedCacheResumesItsCallersWithAnError)
{
    auto cache = std::make_unique<data::NetImageCache>(folder());
    data::CachedNetImageModel view(cache.get());
    view.setUrl(url("held/v.jpg"));
    std::exception_ptr loadError, prefetchError;
    bool loadEnded = false, prefetchEnded = false;
    // Takes over the task and notes how it finished. `ended` is set after both a normal return and
    // an exception, so a caller that was never resumed can be told from one that ended without an
    // error. The results go out through pointers because the caller's variables are read later.
    auto wait = [](QCoro::Task<> task, std::exception_ptr *error, bool *ended) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            *error = std::current_exception();
        }
        *ended = true;
    };
    // Drops the loaded value, so that this and the prefetch below have the same task type and can
    // share `wait`. The address is a parameter, which keeps it alive while the load is suspended.
    auto load = [](data::NetImageCache *c, QString u) -> QCoro::Task<> { co_await c->load(u); };
    auto prefetch = [](data::NetImageCache *c, QStringList u) -> QCoro::Task<> {
        co_await c->prefetch(u);
    };
    auto loading = wait(load(cache.get(), url("held/v.jpg")), &loadError, &loadEnded);
    auto prefetching = wait(prefetch(cache.get(), {url("held/p1.jpg"), url("held/p2.jpg"),
                                    url("held/p3.jpg"), url("held/p4.jpg")}),
            &prefetchError, &prefetchEnded);
    // One request for v.jpg, shared by the view and the direct load, plus three of the four
    // prefetched addresses. The fourth still waits for its turn, so the test also covers a
    // prefetch with work not yet started.
    ASSERT_TRUE(testsupport::spinUntil([&] { return requests.load() == 4; }));

    // The gate is still closed, so none of the callers can have been answered before the cache
    // goes.
    cache.reset();
    ASSERT_TRUE(testsupport::spinUntil([&] { return loadEnded && prefetchEnded && view.failed(); }));
    EXPECT_TRUE(loadError);
    EXPECT_TRUE(prefetchError);
    EXPECT_FALSE(view.bytes());
    gate.open();
    testsupport::spin(20); // the held replies come back to nobody
}

// The token goes to the server's own address only, and only while a session has one.
TEST_F(NetImageCacheTest, OnlyTheServersFilesCarryTheToken)
{
    data::NetImageCache cache(folder());
    std::optional<QString> token = QStringLiteral("tok-1");
    QString server = QString::fromStdString(stub.baseUrl());
    // Both functions capture by reference and are asked again for later loads, so the loop below
    // can change server and token without setting them anew.
    cache.setAccess([&] { return server; }, [&] { return token; });
    struct Case
    {
        const char *file;
        QString server;
        std::optional<QString> token;
        const char *sent;
    };
    // The requests go to the stub's own address in each row; what varies is the server the session
    // claims. A trailing slash still matches, while another port, another host name for the same
    // machine, another scheme or an empty address do not. Each row has its own file name, so no
    // load is answered from the cache and the header is really seen.
    const Case cases[] = {
            {"t1.jpg", QString::fromStdString(stub.baseUrl()), QStringLiteral("tok-1"), "tok-1"},
            {"t2.jpg", QString::fromStdString(stub.baseUrl()) + QStringLiteral("/"),
                    QStringLiteral("tok-2"), "tok-2"},
            {"t3.jpg", QString::fromStdString(stub.baseUrl()), std::nullopt, ""},
            {"t4.jpg", QStringLiteral("http://127.0.0.1:1"), QStringLiteral("tok-4"), ""},
            {"t5.jpg", QStringLiteral("http://localhost:%1").arg(stub.port()),
                    QStringLiteral("tok-5"), ""},
            {"t6.jpg", QStringLiteral("https://127.0.0.1:%1").arg(stub.port()),
                    QStringLiteral("tok-6"), ""},
            {"t7.jpg", QString(), QStringLiteral("tok-7"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        server = c.server;
        token = c.token;
        // The picture loads in each case; a mismatch withholds the token, not the request.
        EXPECT_TRUE(load(cache, url(c.file)));
        EXPECT_EQ(authorizationOf(c.file), c.sent);
    }
    cache.setAccess({}, {});
    EXPECT_TRUE(load(cache, url("t8.jpg")));
    EXPECT_EQ(authorizationOf("t8.jpg"), "");
}

// The shop server answers a file only to a signed-in user of the record's shop.
TEST(NetImageCacheServer, LoadsTheShopsPrivateFilesWithTheSessionsToken)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    // The record ties the file to a shop: its doc_uid starts with the owner's shop id, and its own
    // id becomes part of the file's address.
    const base::Json record = server.createRecord(QStringLiteral("docs"),
            {{"doc_uid", owner.shopId.toStdString() + "/products/p1"}, {"payload", "{}"}},
            owner.token);
    const QString id = QString::fromStdString(record["id"].get<std::string>());
    // The file is put straight into the server's data folder, under the same docs/id/name path
    // that the address below uses.
    const QString dir = QDir(server.dataDir()).filePath(QStringLiteral("files/docs/") + id);
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile file(QDir(dir).filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png-bytes");
    file.close();
    const QString u = server.baseUrl() + QStringLiteral("/api/files/docs/") + id + QStringLiteral("/a.png");

    QTemporaryDir folder;
    data::NetImageCache anonymous(folder.filePath(QStringLiteral("a")));
    EXPECT_FALSE(testsupport::run(anonymous.load(u))); // 401

    // A separate folder, so this result cannot come from anything the anonymous cache left on
    // disk.
    data::NetImageCache cache(folder.filePath(QStringLiteral("b")));
    cache.setAccess([&] { return server.baseUrl(); },
            [&]() -> std::optional<QString> { return owner.token; });
    EXPECT_EQ(testsupport::run(cache.load(u)), QByteArray("png-bytes"));
}

TEST(ImageUrlsIn, FindsStorageAddressesAtAnyDepth)
{
    // Covers a plain field, an object inside an array and an array inside nested objects. The
    // "other" address lacks the /api/files/ part and "local" lacks a web scheme, so neither
    // counts, and the number and the null are passed over.
    const auto doc = base::parseJson(R"({
        "name": "Coffee",
        "image": "https://shop.example/api/files/products/p1/a.jpg",
        "other": "https://shop.example/about",
        "variants": [{"photo": "http://10.0.0.2:8090/api/files/v/1/b.png"}, 5, null],
        "nested": {"deep": {"x": ["https://h/api/files/c.jpg"]}},
        "local": "/api/files/not-web.jpg"
    })");
    // The addresses come in document order: "variants" stands before "nested", which sorting by
    // key would turn round.
    EXPECT_EQ(data::imageUrlsIn(doc),
            (QStringList{QStringLiteral("https://shop.example/api/files/products/p1/a.jpg"),
                    QStringLiteral("http://10.0.0.2:8090/api/files/v/1/b.png"),
                    QStringLiteral("https://h/api/files/c.jpg")}));
    // A document that is a bare number gives an empty list and not an error.
    EXPECT_TRUE(data::imageUrlsIn(base::Json(3)).isEmpty());
}

} // namespace
