#include "base/clock.h"
#include "base/lao_text.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "base/sqlite.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>

namespace {

class PrefsTest : public testsupport::TempDirTest
{};

TEST_F(PrefsTest, KeepsKeysByteForByteAcrossRestart)
{
    const QString file = path(QStringLiteral("prefs.json"));
    {
        // The inner scope destroys this store before the same file is opened again, which stands
        // for a restart. Two of the keys differ only in case and contain a slash and a dot, so
        // folding or splitting key names would merge or lose them.
        base::FilePrefs prefs(file);
        prefs.setString(QStringLiteral("printer/Main.Kitchen"), QStringLiteral("192.168.1.50"));
        prefs.setString(QStringLiteral("printer/main.kitchen"), QStringLiteral("other"));
        prefs.setInt(QStringLiteral("n"), 7);
        prefs.setBool(QStringLiteral("darkMode"), true);
        prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("ບ")});
    }
    base::FilePrefs prefs(file);
    EXPECT_EQ(prefs.getString(QStringLiteral("printer/Main.Kitchen")), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer/main.kitchen")), QStringLiteral("other"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("n")), 7);
    EXPECT_TRUE(prefs.getBool(QStringLiteral("darkMode")));
    // value(1) gives an empty string when the list is too short, so a lost entry fails the
    // comparison instead of stopping the test program.
    EXPECT_EQ(prefs.getStringList(QStringLiteral("list")).value(1), QStringLiteral("ບ"));
    // Wrong kind gives the default.
    EXPECT_EQ(prefs.getInt(QStringLiteral("darkMode"), 5), 5);
    prefs.remove(QStringLiteral("n"));
    // A second store reads the file while the first is still alive, so the removal must already be
    // on disk when remove() returns.
    EXPECT_FALSE(base::FilePrefs(file).contains(QStringLiteral("n")));
}

TEST_F(PrefsTest, MalformedFileStartsEmptyAndIsKeptAside)
{
    const QString file = path(QStringLiteral("prefs.json"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    // Opening the store is what reads the file. Text that does not parse must not throw; it leaves
    // an empty store and a copy under the ".bad" name.
    base::FilePrefs prefs(file);
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bad")));
}

TEST(ManualClock, FiresDueCallbacksInOrderAndHonoursCancel)
{
    // From 1000, "a" is due at 1100, the cancelled call at 1150 and "b" at 1200.
    base::ManualClock clock(1000);
    QStringList fired;
    clock.callAfter(200, nullptr, [&] { fired << QStringLiteral("b"); });
    clock.callAfter(100, nullptr, [&] {
        fired << QStringLiteral("a");
        clock.callAfter(50, nullptr, [&] { fired << QStringLiteral("a2"); });
    });
    const auto c = clock.callAfter(150, nullptr, [&] { fired << QStringLiteral("cancelled"); });
    clock.cancel(c);
    clock.advance(99);
    EXPECT_TRUE(fired.isEmpty());
    // The clock goes from 1099 to 1299, but each callback must see its own due time as now. "a"
    // runs at 1100 and schedules "a2" for 1150, ahead of "b". If the clock jumped to 1299 first,
    // "a2" would be due at 1349 and not fire.
    clock.advance(200);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("b")}));
    EXPECT_EQ(clock.nowMs(), 1299);
}

TEST(ManualClock, ContextGoneSkipsCallback)
{
    base::ManualClock clock;
    bool fired = false;
    auto *ctx = new QObject;
    clock.callAfter(10, ctx, [&] { fired = true; });
    // The context dies before the call is due, so the clock must notice that it is gone and not
    // run the callback.
    delete ctx;
    clock.advance(20);
    EXPECT_FALSE(fired);
}

// The clock is held by reference across the suspension, so it must outlive the task.
QCoro::Task<int> waitThenReturn(base::Clock &clock)
{
    co_await base::delay(clock, 500);
    co_return 42;
}

TEST(ManualClock, DelayResumesCoroutineWhenAdvanced)
{
    base::ManualClock clock;
    int result = 0;
    bool done = false;
    // The captures live in the lambda object, not in the coroutine frame, so the lambda is kept in
    // a named variable that outlasts the suspended task.
    auto task = [&]() -> QCoro::Task<> {
        result = co_await waitThenReturn(clock);
        done = true;
    };
    // The task starts running at once and stops at the delay, so the 500 ms count from here.
    auto t = task();
    EXPECT_FALSE(done);
    clock.advance(499);
    EXPECT_FALSE(done);
    // Reaching 500 ms resumes both coroutines inside advance(); no event loop runs before the
    // checks.
    clock.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, 42);
}

TEST(Random, SeededRepeatsAndCharsStayInAlphabet)
{
    base::SeededRandom a(7), b(7);
    const QString s = a.chars(32, base::kIdAlphabet);
    EXPECT_EQ(s, b.chars(32, base::kIdAlphabet));
    for (QChar c : testsupport::secureRandom().chars(200, base::kIdAlphabet))
        EXPECT_TRUE(base::kIdAlphabet.contains(c));
}

TEST(SecretStore, MemoryTwinReadsWritesAndRemoves)
{
    base::MemorySecretStore store;
    testsupport::run(store.write(QStringLiteral("session"), QStringLiteral("tok")));
    EXPECT_EQ(testsupport::run(store.read(QStringLiteral("session"))), QStringLiteral("tok"));
    testsupport::run(store.remove(QStringLiteral("session")));
    EXPECT_FALSE(testsupport::run(store.read(QStringLiteral("session"))).has_value());
    // From here on writes fail, and the error must travel through the task and out of run().
    store.failWrites = true;
    EXPECT_THROW(testsupport::run(store.write(QStringLiteral("k"), QStringLiteral("v"))),
                 base::SecretStoreError);
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted)
{
    base::Database db(QStringLiteral(":memory:"));
    db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    {
        // This transaction ends without commit(), so its row is rolled back and the query below
        // finds only the second one.
        base::Transaction tx(db);
        db.cached("INSERT INTO t(name) VALUES(?)").bindAll(QStringLiteral("a")).run();
    }
    {
        base::Transaction tx(db);
        // The same SQL text is used again, so the cached statement must accept new values after
        // its first run. The name is bound as a value, so its quote and semicolon are stored as
        // plain text.
        db.cached("INSERT INTO t(name) VALUES(?)").bindAll(QStringLiteral("ກ'; DROP TABLE t;--")).run();
        tx.commit();
    }
    auto &q = db.cached("SELECT name FROM t");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("ກ'; DROP TABLE t;--"));
    EXPECT_FALSE(q.step());
    EXPECT_THROW(db.exec("SELECT * FROM missing"), base::SqlError);
}

TEST(LaoText, InsertsBreaksBetweenLaoWordsOnly)
{
    const QString lao = QStringLiteral("ສະບາຍດີຂອບໃຈຫຼາຍໆ");
    const QString broken = base::withLaoBreaks(lao);
    // U+200B is a zero-width space: it lets a line break there without showing anything.
    EXPECT_GT(broken.count(QChar(0x200B)), 0);
    QString stripped = broken;
    stripped.remove(QChar(0x200B));
    // Taking the breaks out must give back the input exactly, so nothing but breaks may be added.
    EXPECT_EQ(stripped, lao);
    EXPECT_EQ(base::withLaoBreaks(QStringLiteral("plain text")), QStringLiteral("plain text"));
}

} // namespace
