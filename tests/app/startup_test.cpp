/*
 * Runs the program's start-up with recording steps in place of the real ones and checks what ran,
 * in which order, and which window came up. Each test takes the default steps, swaps the ones it
 * cares about and hands them to start(), which returns when the main sequence is over; work put
 * off until after the first window needs the event loop to be spun further. The evidence is the
 * `ran` list, the boot log lines and the root window or error screen that Startup holds.
 */
#include "app/startup.h"

#include "base/boot_log.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "data/runtime/legacy_runtime.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/shop_id_notifier.h"
#include "ui/kit/pages/startup_error_screen.h"
#include "ui/kit/theme/theme_notifier.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QEvent>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QPlainTextEdit>
#include <QThread>

#include <stdexcept>

namespace {

QCoro::Task<> succeed()
{
    co_return;
}

QCoro::Task<> failWith(QString message)
{
    throw base::Error(message);
    // Never reached, but it makes the function a coroutine, so the error travels inside the task
    // to whoever awaits it instead of leaving the call itself.
    co_return;
}

class StartupTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // As main does: every layer's log lines land in the boot log too.
        bootLog.installAsLogSink();
    }
    void TearDown() override
    {
        // The order matters: Startup goes first since its steps use the fixture, and the spin lets
        // events it left behind run. The runtime closes while the log sink still stands, and the
        // sink is cleared last because it leads to bootLog, which dies with the fixture.
        startup.reset();
        testsupport::spin();
        runtime.reset();
        base::setLogSink({});
    }

    // Steps that succeed and record what ran.
    app::StartupSteps steps()
    {
        // Steps not set here keep the defaults of StartupSteps; a test that needs one assigns it.
        // Each mark is made when the step is called, before its task is awaited.
        app::StartupSteps s;
        s.installTrustedRoots = [this] {
            ran << QStringLiteral("roots");
            return succeed();
        };
        s.initRuntime = [this] {
            ran << QStringLiteral("runtime");
            return succeed();
        };
        s.loadSounds = [this] { ran << QStringLiteral("sounds"); };
        s.notifiers = &notifiers;
        s.buildRoot = [this] {
            ran << QStringLiteral("root");
            return std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{.notifiers = &notifiers});
        };
        return s;
    }

    void start(app::StartupSteps s)
    {
        // Stored in the member before legacyMain() runs, because a step may look at `startup`
        // while the sequence is still under way.
        startup = std::make_unique<app::Startup>(prefs, bootLog, std::move(s));
        testsupport::run(startup->legacyMain());
    }

    QString errorMessage() const
    {
        // Needs the error screen to exist, so tests assert that first. A missing label gives an
        // empty string.
        auto *label =
                startup->errorScreen()->findChild<QLabel *>(QStringLiteral("startupErrorMessage"));
        return label ? ui::plainText(label) : QString();
    }

    int lineIndex(const QString &message) const
    {
        const QStringList lines = bootLog.lines();
        for (int i = 0; i < lines.size(); ++i) {
            // The two spaces are the gap before the message in a log line, so the whole message
            // has to match and not just its ending: "auth ok" does not find "  main: local db +
            // auth ok", where one space stands before it. The first match wins, and -1 means the
            // line was not logged.
            if (lines[i].endsWith(QStringLiteral("  ") + message))
                return i;
        }
        return -1;
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    base::SeededRandom random{7};
    core::ShopFinance finance;
    core::FirebaseFirestore firestore;
    core::FirebaseAuth auth;
    ui::ShellNotifiers notifiers;
    // Takes the clock, which must therefore be declared above it.
    base::BootLog bootLog{clock};
    data::LegacyRuntime runtime; // what the runtime step opens
    QStringList ran;
    std::unique_ptr<app::Startup> startup;
};

// The parent folder of the database does not exist, so the real runtime fails to open its store
// and the start-up has to end on the error screen.
TEST_F(StartupTest, BrokenDatabasePathShowsTheStartupErrorScreenWithTheBootLog)
{
    base::MemorySecretStore secrets;
    auto s = steps();
    s.initRuntime = [this, &secrets] {
        data::LegacyRuntime::Options options;
        options.prefs = &prefs;
        options.secrets = &secrets;
        options.auth = &auth;
        options.docs = &firestore;
        options.clock = &clock;
        options.random = &random;
        options.finance = &finance;
        options.databasePath = path(QStringLiteral("missing/folder/vexlo_pos.db"));
        return runtime.init(std::move(options));
    };
    start(std::move(s));

    ASSERT_TRUE(startup->errorScreen());
    EXPECT_TRUE(startup->errorScreen()->isVisible());
    EXPECT_FALSE(startup->root());
    // The runtime step replaced above records nothing, so an empty list means that sounds, root
    // and trusted roots were all left out.
    EXPECT_EQ(ran, QStringList{}) << "nothing after the runtime runs, nor the network start";

    const QString message = errorMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("ຖານຂໍ້ມູນ: "))) << message.toStdString();
    EXPECT_FALSE(message.startsWith(QStringLiteral("ຖານຂໍ້ມູນ: ຖານຂໍ້ມູນ")))
            << "the prefix is written once";
    EXPECT_EQ(startup->errorScreen()
                      ->findChild<QLabel *>(QStringLiteral("startupErrorTitle"))
                      ->property("plainText"),
            QStringLiteral("ເປີດແອັບບໍ່ສຳເລັດ"));
    EXPECT_EQ(startup->errorScreen()
                      ->findChild<QLabel *>(QStringLiteral("startupBootLogLabel"))
                      ->text(),
            QStringLiteral("ຂັ້ນຕອນການເປີດແອັບ:"));

    auto *log =
            startup->errorScreen()->findChild<QPlainTextEdit *>(QStringLiteral("startupBootLog"));
    ASSERT_TRUE(log);
    EXPECT_LE(log->maximumHeight(), 260);
    const QString text = log->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("  ===== main: start (v0.4.15) =====")));
    // The store's own reason, with the path it could not open.
    EXPECT_TRUE(text.contains(QStringLiteral("  main: RUNTIME INIT FAILED: ເປີດໄຟລ໌ຖານຂໍ້ມູນບໍ່ໄດ້: ")
            + path(QStringLiteral("missing/folder/vexlo_pos.db"))));
    // The success line must be missing, or the log would contradict the failure it shows.
    EXPECT_FALSE(text.contains(QStringLiteral("main: local db + auth ok")));
}

TEST_F(StartupTest, AStoreFileOfZeroBytesIsReportedLostNotOpenedAsNew)
{
    base::MemorySecretStore secrets;
    const QString file = path(QStringLiteral("vexlo_pos.db"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes.
    QFile(file).open(QIODevice::WriteOnly);
    auto s = steps();
    s.initRuntime = [this, &secrets, file] {
        data::LegacyRuntime::Options options;
        options.prefs = &prefs;
        options.secrets = &secrets;
        options.auth = &auth;
        options.docs = &firestore;
        options.clock = &clock;
        options.random = &random;
        options.finance = &finance;
        options.databasePath = file;
        return runtime.init(std::move(options));
    };
    start(std::move(s));

    ASSERT_TRUE(startup->errorScreen());
    EXPECT_FALSE(startup->root());
    EXPECT_TRUE(errorMessage().contains(QStringLiteral("ເສຍໄປ"))) << errorMessage().toStdString();
    // The empty file must stay as it was found; a store created in its place would have given it a
    // size.
    EXPECT_EQ(QFileInfo(file).size(), 0) << "nothing is written over the lost store";
}

TEST_F(StartupTest, SavedDarkModeAndLanguageApplyBeforeTheRootBuilds)
{
    // Saved before start(), since the preferences are read during the start-up.
    prefs.setBool(QStringLiteral("darkMode"), true);
    prefs.setString(QStringLiteral("language"), QStringLiteral("en"));
    start(steps());

    ASSERT_TRUE(startup->root());
    EXPECT_FALSE(startup->errorScreen());
    EXPECT_TRUE(startup->root()->isVisible());
    EXPECT_EQ(ran,
            (QStringList{QStringLiteral("runtime"), QStringLiteral("sounds"), QStringLiteral("root")}))
            << "the roots go in after the first window";
    EXPECT_TRUE(notifiers.theme.isDark());
    EXPECT_EQ(notifiers.locale.value(), QStringLiteral("en"));
    // Asked of the shared palette and not the notifier, so it shows that the dark colours
    // themselves are in force.
    EXPECT_EQ(ui::AppColors::surface(), QColor::fromRgba(0xFF262523));

    const int start = lineIndex(QStringLiteral("===== main: start (v0.4.15) ====="));
    const int ok = lineIndex(QStringLiteral("main: local db + auth ok"));
    const int before = lineIndex(QStringLiteral("main: before runRootApp"));
    const int build = lineIndex(QStringLiteral("VexloPosApp: build (dark=true)"));
    // Index 0 means nothing was logged ahead of the start line. The comparisons below also need
    // this, because a missing line gives -1.
    EXPECT_EQ(start, 0);
    EXPECT_LT(start, ok);
    EXPECT_LT(ok, before);
    EXPECT_LT(before, build);
}

TEST_F(StartupTest, NoSavedPreferencesGiveLightThemeAndLao)
{
    // Set to another language first, so that "lo" below proves the start-up wrote the default and
    // did not merely leave the value alone.
    notifiers.locale.setValue(QStringLiteral("en"));
    start(steps());
    ASSERT_TRUE(startup->root());
    EXPECT_FALSE(notifiers.theme.isDark());
    EXPECT_EQ(notifiers.locale.value(), QStringLiteral("lo"));
    EXPECT_GE(lineIndex(QStringLiteral("VexloPosApp: build (dark=false)")), 0);
}

// Optional steps fail in different ways here, and the runtime, the sounds and the root must still
// come in their usual order.
TEST_F(StartupTest, FailingOptionalStepsNeitherStopNorSkipTheRest)
{
    auto s = steps();
    // Has no co_ keyword, so it throws from the call itself, while the two steps below fail inside
    // their tasks. Both kinds have to be survived.
    s.installTrustedRoots = []() -> QCoro::Task<> { throw std::runtime_error("bad pem"); };
    s.initBoxStore = [] { return failWith(QStringLiteral("box")); };
    s.initNotifications = [] { return failWith(QStringLiteral("notif")); };
    s.loadSounds = [this] {
        // Recorded before the throw, so the list shows that the step was reached, and "root" after
        // it shows that the error went no further.
        ran << QStringLiteral("sounds");
        throw std::runtime_error("prefs");
    };
    start(std::move(s));
    ASSERT_TRUE(startup->root());
    EXPECT_EQ(ran,
            (QStringList{
                    QStringLiteral("runtime"), QStringLiteral("sounds"), QStringLiteral("root")}));
}

TEST_F(StartupTest, AnErrorBeforeTheRootHasBuiltShowsTheErrorScreen)
{
    auto s = steps();
    s.buildRoot = []() -> std::unique_ptr<ui::RootWindow> {
        throw std::runtime_error("menu table broken");
    };
    start(std::move(s));
    ASSERT_TRUE(startup->errorScreen());
    // An ordinary exception's text is shown as it is, without a prefix.
    EXPECT_EQ(errorMessage(), QStringLiteral("menu table broken"));
    EXPECT_GE(lineIndex(QStringLiteral("UNCAUGHT: menu table broken")), 0);
}

TEST_F(StartupTest, LaterErrorsAreLoggedAndChangeNothingOnScreen)
{
    start(steps());
    ui::RootWindow *root = startup->root();
    ASSERT_TRUE(root);
    // The receiver decides the wording: an error from an event sent to this widget is logged as
    // UNCAUGHT, one from the plain QObject further down as UNCAUGHT(platform).
    QWidget *page = root->navigator()->top();

    startup->onEventError(page, std::runtime_error("splash tap failed"));
    EXPECT_EQ(startup->root(), root);
    EXPECT_FALSE(startup->errorScreen());
    EXPECT_GE(lineIndex(QStringLiteral("UNCAUGHT: splash tap failed")), 0);

    QObject service;
    startup->onEventError(&service, std::runtime_error("socket closed"));
    EXPECT_GE(lineIndex(QStringLiteral("UNCAUGHT(platform): socket closed")), 0);
    EXPECT_EQ(startup->root(), root);
}

TEST_F(StartupTest, ToolkitWarningsReachTheBootLogOnceHooksAreInstalled)
{
    start(steps());
    // Goes through Qt's message handler, and the log line carries a "Qt: " prefix to tell it from
    // the program's own.
    qWarning("QLayout: attempting to add a layout twice");
    EXPECT_GE(lineIndex(QStringLiteral("Qt: QLayout: attempting to add a layout twice")), 0);
}

} // namespace

namespace {

// Records whether the root window had been painted when the deferred step ran.
class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Set as the paint event arrives, ahead of the window's own handling. Returning false lets
        // the paint go on.
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// What the first window does not need (the fonts) runs once, after the root window's first
// paint; when the start-up ends on its error screen, before that screen is built.
TEST_F(StartupTest, WorkTheFirstWindowDoesNotNeedRunsOnceAfterItsFirstPaint)
{
    // Both endings are tried in turn on one fixture, so the record is cleared and the Startup
    // dropped in each round.
    for (const bool runtimeFails : {false, true}) {
        SCOPED_TRACE(runtimeFails ? "error screen" : "root window");
        ran.clear();
        PaintSeen seen;
        bool errorScreenBefore = false;
        bool paintedBefore = false;
        auto s = steps();
        if (runtimeFails)
            s.initRuntime = [] { return failWith(QStringLiteral("no store")); };
        s.buildRoot = [this, &seen] {
            auto root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{.notifiers = &notifiers});
            root->installEventFilter(&seen);
            return root;
        };
        s.afterFirstWindow = [&] {
            ran << QStringLiteral("after");
            // The pointer is tested first so that the step can run even when no Startup is stored.
            errorScreenBefore = startup && startup->errorScreen();
            paintedBefore = seen.painted;
        };
        start(std::move(s));
        if (runtimeFails) {
            // The failing runtime step records nothing, and sounds and root are skipped, which
            // leaves the deferred step alone in the list.
            EXPECT_EQ(ran, QStringList{QStringLiteral("after")});
            EXPECT_FALSE(errorScreenBefore) << "its text needs the fonts";
            ASSERT_TRUE(startup->errorScreen());
        } else {
            // start() may return before the window has been painted, so the event loop is run
            // until the step has happened.
            ASSERT_TRUE(testsupport::spinUntil([&] { return ran.contains(QStringLiteral("after")); }));
            EXPECT_TRUE(paintedBefore) << "never before the first paint";
        }
        // Gives a second run the chance to happen before the count is taken.
        testsupport::spin();
        EXPECT_EQ(ran.count(QStringLiteral("after")), 1);
        // The steps refer to this round's locals, so the Startup has to go before they leave
        // scope.
        startup.reset();
        testsupport::spin();
    }
}

} // namespace

namespace {

// Eats the root window's paints before anything else sees them: a window that stays
// minimised or hidden.
class NoPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true swallows the event. Installed on the application, this filter comes
        // before those on the window itself, so PaintSeen is not told of the paint either. Other
        // widgets paint as usual.
        return event->type() == QEvent::Paint && dynamic_cast<ui::RootWindow *>(watched);
    }
};

// The roots as the program reads them: on another thread, the event loop running meanwhile.
QCoro::Task<> rootsReadOnAWorker(QStringList &ran)
{
    ran << QStringLiteral("roots");
    // Even this empty job suspends the coroutine until the event loop brings it back, so a
    // start-up that did not wait for the task would record "network" ahead of "roots in".
    co_await QtConcurrent::run([] {});
    ran << QStringLiteral("roots in");
}

// The saved session's read, which waits for its answer (over D-Bus in the program).
QCoro::Task<> sessionReadWaitingForItsAnswer(QStringList &ran)
{
    ran << QStringLiteral("session");
    co_await QtConcurrent::run([] {});
    ran << QStringLiteral("session in");
}

// The runtime's network start goes after the first window, and every request it makes after
// the trusted roots and the saved session are in (both read after the first window, side by
// side); on the error screen of a root that failed to build too, since the runtime is open. A
// window never painted still gets there, after the wait.
TEST_F(StartupTest, TheNetworkStartsAfterTheFirstWindowWithTheRootsIn)
{
    enum class Window { Painted, NeverPainted, FailsToBuild };
    for (const Window window : {Window::Painted, Window::NeverPainted, Window::FailsToBuild}) {
        SCOPED_TRACE(static_cast<int>(window));
        ran.clear();
        NoPaint noPaint;
        if (window == Window::NeverPainted)
            qApp->installEventFilter(&noPaint);
        PaintSeen seen;
        bool paintedBefore = false;
        auto s = steps();
        s.buildRoot = [this, &seen, window] {
            // Thrown before the mark is made, so "root" is missing from this round's list.
            if (window == Window::FailsToBuild)
                throw std::runtime_error("menu table broken");
            ran << QStringLiteral("root");
            auto root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{.notifiers = &notifiers});
            root->installEventFilter(&seen);
            return root;
        };
        s.afterFirstWindow = [this] { ran << QStringLiteral("after"); };
        s.installTrustedRoots = [this] { return rootsReadOnAWorker(ran); };
        s.restoreSession = [this] { return sessionReadWaitingForItsAnswer(ran); };
        s.startNetwork = [&] {
            ran << QStringLiteral("network");
            paintedBefore = seen.painted;
        };
        // Long enough that a painted window is painted first, short for the one that is not.
        s.firstPaintWaitMs = window == Window::NeverPainted ? 20 : 60000;
        start(std::move(s));
        ASSERT_TRUE(testsupport::spinUntil([&] { return ran.contains(QStringLiteral("network")); }));
        // Removing a filter that was never installed does nothing, so the other two rounds can
        // share this line.
        qApp->removeEventFilter(&noPaint);
        // The two reads end in either order, both before the network.
        QStringList order = ran;
        // Checks the two end marks and then takes them out, because their relative order is free.
        // For example, "roots, session, session in, roots in, network" becomes "roots, session,
        // network", which can be compared exactly.
        for (const QString &in : {QStringLiteral("roots in"), QStringLiteral("session in")}) {
            // A missing mark has index -1, which would pass the "before the network" check below,
            // so its presence is checked first.
            EXPECT_GE(order.indexOf(in), 0) << in.toStdString();
            EXPECT_LT(order.indexOf(in), order.indexOf(QStringLiteral("network"))) << in.toStdString();
            order.removeOne(in);
        }
        const QStringList tail{QStringLiteral("after"), QStringLiteral("roots"), QStringLiteral("session"),
                QStringLiteral("network")};
        if (window == Window::FailsToBuild) {
            EXPECT_EQ(order, (QStringList{QStringLiteral("runtime"), QStringLiteral("sounds")} + tail));
        } else {
            EXPECT_EQ(order, (QStringList{QStringLiteral("runtime"), QStringLiteral("sounds"), QStringLiteral("root")} + tail));
            // True only for the painted window; in the swallowed round the network has to start
            // although no paint was seen.
            EXPECT_EQ(paintedBefore, window == Window::Painted);
        }
        // Lets a repeated network start show itself before the count, for instance one from the
        // paint and another from the wait.
        testsupport::spin();
        EXPECT_EQ(ran.count(QStringLiteral("network")), 1);
        startup.reset();
        testsupport::spin();
    }
}

} // namespace
