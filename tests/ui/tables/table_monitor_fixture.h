/*
 * Each test runs a monitor screen over real storage rather than mocks. open() builds the screen,
 * pushes it and spins the event loop. putRound() and stored() reach the same store through the
 * shared facade, so a test can change data on one side and look for it on the other. Results and
 * save attempts are collected in lists that the tests read afterwards. SetUp installs the backend
 * before rounds is made on it, and TearDown takes things apart in the opposite direction, screen
 * first.
 */
#pragma once

// The table monitor over a real store: a repository on a SQLite file with the facade's
// repository backend installed, the root test's seat ticker on its manual clock, and helpers that
// store rounds and read them back. The monitor is pushed onto the root window's navigator.

#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "data/tables/table_rounds.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "ui/kit/pages/navigator.h"
#include "ui/tables/table_detail_sheet.h"
#include "ui/tables/table_monitor_screen.h"
#include "ui/ui_fixture.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace tabletest {

using base::Json;

// Builds one stored cart line. The total is for the whole line, not per unit, and the price field
// stays 0, so amounts come from the total alone: quantity 2 with total 30000 means 15000 each. The
// name is the id behind "N-", so an add-on to product p must pass "N-p" as its parent.
inline Json lineJson(const char *productId, qint64 qty, double total, const char *category = "Food",
        const char *addOnTo = "")
{
    return {{"product",
                    {{"id", productId}, {"name", std::string("N-") + productId}, {"priceM", 0.0},
                            {"category", category}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", Json::array()}, {"quantity", qty},
            {"totalPrice", total}, {"addOnTo", addOnTo}};
}

// A zone without a charge or time rate unless the test passes them. The numbers text is a range
// such as "1-4".
inline core::TableZone zone(const char *id, const char *name, const char *numbers,
        qint64 charge = 0, std::optional<core::TimeRate> rate = std::nullopt)
{
    core::TableZone z;
    z.id = QString::fromUtf8(id);
    z.name = QString::fromUtf8(name);
    z.numbers = QString::fromUtf8(numbers);
    z.icon = QStringLiteral("table");
    z.plain = z.id == u"main"; // the bare spots are its keys
    z.tableCharge = charge;
    z.timeRate = rate;
    return z;
}

class TableMonitorTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        repo = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        facade = std::make_shared<data::RepoFsBackend>(*repo, finance);
        firestore.useBackend(facade);
        // Made over the facade of this test's services (the root test resets them first).
        rounds.emplace(firestore, QStringLiteral("s1"), &queues, clock);
    }
    void TearDown() override
    {
        // The screen goes first, while the ticker, facade and rounds it was given still exist.
        if (screen)
            delete screen.data();
        RootTest::TearDown();
        // The facade's slot is emptied before the backend is released, and the backend before the
        // repository it was built on.
        firestore.useBackend(nullptr);
        rounds.reset();
        facade.reset();
        repo.reset();
    }

    // Returns the pushed screen after a short spin; stored rounds may arrive later, so tests wait
    // for them with waitFor. An empty zone list is passed on as it is, and the numbers then
    // describe the tables.
    ui::TableMonitorScreen &open(QList<core::TableZone> zones,
            QStringList numbers = {QStringLiteral("1-4")}, QList<core::Product> addOns = {})
    {
        const ui::TablesServices services{
                &firestore, &ticker, monitorPrinting};
        screen = new ui::TableMonitorScreen(services, QStringLiteral("s1"), QStringLiteral("ໂຕະ"),
                std::move(numbers), std::move(zones), std::move(addOns), [](const core::Product &) { return QStringLiteral("food"); },
                [this](QString table, QList<core::CartItem> lines) {
                    // Recorded before the failure check, so a save that throws still counts as an
                    // attempt.
                    saved.append({table, lines});
                    if (failSave)
                        throw base::Error(QStringLiteral("ບັນທຶກບໍ່ໄດ້"));
                    return rounds->saveRound(std::move(table), std::move(lines));
                },
                clock);
        QObject::connect(screen.data(), &ui::TableMonitorScreen::finished, screen.data(),
                [this](const ui::TableMonitorResult &r) { results.append(r); });
        root->navigator()->push(screen.data());
        testsupport::spin(10);
        return *screen;
    }

    core::CollectionReference orders()
    {
        return firestore.collection(QStringLiteral("shops/s1/orders"));
    }
    // Writes a round straight to the store, without going through TableRounds. Both amounts are
    // the sum of the line totals, so they agree with the items from the start.
    void putRound(const char *id, const char *table, Json items, qint64 queue = 1,
            const char *status = "pending")
    {
        double total = 0;
        for (const Json &l : items)
            total += l["totalPrice"].get<double>();
        testsupport::run(orders().doc(QString::fromUtf8(id))
                                 .set({{"id", id}, {"tableName", table}, {"status", status},
                                         {"paymentMethod", "Pending"}, {"items", std::move(items)},
                                         {"totalAmount", total}, {"finalAmount", total},
                                         {"queueNumber", queue}, {"date", clock.nowMs()}}));
    }
    // Gives a null Json when the document is gone, which is how a test sees a deletion.
    Json stored(const char *id)
    {
        const core::DocumentSnapshot s =
                testsupport::run(orders().doc(QString::fromUtf8(id)).get());
        return s.exists() ? s.data() : Json();
    }

    // Looks for a label first and then a button. A missing widget gives a marker text, so a failed
    // comparison names what was absent instead of showing an empty string.
    QString text(const QString &name) const
    {
        if (auto *l = root->findChild<QLabel *>(name))
            return l->text();
        if (auto *b = root->findChild<QAbstractButton *>(name))
            return b->text();
        return QStringLiteral("<missing %1>").arg(name);
    }
    bool has(const QString &name) const { return root->findChild<QWidget *>(name) != nullptr; }
    void click(const QString &name)
    {
        auto *b = root->findChild<QAbstractButton *>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
    }
    void tapCard(const QString &key);
    bool waitFor(const std::function<bool()> &done) { return testsupport::spinUntil(done, 5000); }

    class Queues : public core::QueueNumberSource
    {
    public:
        // The same number each time; no test here depends on the numbers being distinct.
        QCoro::Task<qint64> nextDailyQueueNo(QString) override { co_return 9; }
    };

    QTemporaryDir dir;
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> repo;
    std::shared_ptr<data::RepoFsBackend> facade;
    // Declared before rounds, which is given its address, so it is also destroyed after it.
    Queues queues;
    std::optional<data::TableRounds> rounds;
    ui::PrintingServices monitorPrinting; // the check bill's; none by default
    // Turns null by itself once the navigator's closed screen is deleted, so TearDown does not
    // delete it twice.
    QPointer<ui::TableMonitorScreen> screen;
    QList<ui::TableMonitorResult> results;
    QList<std::pair<QString, QList<core::CartItem>>> saved;
    bool failSave = false;
};

} // namespace tabletest
