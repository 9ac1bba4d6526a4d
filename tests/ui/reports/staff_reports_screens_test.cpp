// The staff reports on real widgets: sales by cashier over a SQLite store, the commission
// report following the store live, and the change history with this device's waiting
// entries and the stand-in server's.

#include "base/prefs.h"
#include "support/money_values.h"
#include "base/random.h"
#include "core/catalogue/categories/category_list.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/sale/order.h"
#include "core/staff/active_cashier.h"
#include "data/audit/audit_log.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "support/server_process.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/pages/navigator.h"
#include "ui/reports/change_history_screen.h"
#include "ui/reports/commission_report_screen.h"
#include "ui/reports/staff_sales_screen.h"
#include "ui/facade_page_fixture.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Deletions are flushed after the spin so that those queued by the work just run are included.
// Otherwise a replaced card could still be found by its name.
void settle()
{
    testsupport::spin();
    uitest::flushDeletes();
}

// A null parent or an absent label gives "<missing>" instead of a crash, so the failed comparison
// says what went wrong. Only QLabel and its subclasses are found, which is why a LineClampLabel
// also reads as missing.
QString textIn(QWidget *in, const char *name)
{
    auto *label = in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? ui::plainText(label) : u"<missing>"_s;
}

class StaffReportsTest : public uitest::FacadePageTest
{
protected:
    // A bill of today at `hour`.
    void bill(const QString &id, int hour, const QString &status, double amount, const QString &cashierId,
            const QString &cashierName, const QString &worker = {}, std::optional<double> commission = {})
    {
        // One Tea at quantity 1, priced at the whole amount, so the item and the order add up to
        // the same sum.
        core::Product p(u"p1"_s, u"Tea"_s, testmoney::money(amount, "LAK"), u"Drinks"_s, QString());
        core::CartItem item(
                p, QString(), QString(), {}, 1, base::Money::fromDouble(amount, finance.code()));
        // The date is fixed at 15 March 2025, the day the tests use as today. `hour` only moves
        // the bill within that day.
        core::Order o(id, cashierName,
                core::DateTime::fromMs(
                        QDateTime(QDate(2025, 3, 15), QTime(hour, 0)).toMSecsSinceEpoch()),
                {item}, u"Cash"_s, base::Money::fromDouble(amount, finance.code()),
                base::Money::fromDouble(0, finance.code()),
                base::Money::fromDouble(amount, finance.code()), 1);
        o.status = status;
        o.cashierId = cashierId;
        Json doc = o.toJson();
        // The worker fields are written into the document after toJson, replacing whatever the
        // order itself put there.
        doc["workerName"] = worker.toStdString();
        // A bill without a commission has the field removed rather than set to 0, so the report
        // also meets documents that lack it.
        if (commission)
            doc["workerCommission"] = *commission;
        else
            doc.erase("workerCommission");
        // Waits until the write is done, so a screen opened next sees the bill. The id names the
        // document: using one again replaces that bill.
        testsupport::run(firestore.collection(u"shops/s1/orders"_s).doc(id).set(doc));
    }
    // Hands back the pointer with its own type, so that a test can go on to call the screen's
    // methods, such as rebuild().
    template <typename T> T *open(T *screen)
    {
        ui::Navigator::of(root.get())->push(screen);
        testsupport::spin();
        return screen;
    }
};

TEST_F(StaffReportsTest, StaffSalesCardsFromTheStore)
{
    // Opened on an empty store first, to see the message for a day without sales.
    auto *screen = open(new ui::StaffSalesScreen(*shop, finance.code(), clock));
    EXPECT_EQ(labelText("staffSalesEmpty"), u"ບໍ່ມີການຂາຍໃນມື້ນີ້"_s);

    bill(u"a1"_s, 9, u"voided"_s, 3000, u"u1"_s, u"Ann"_s);
    bill(u"a2"_s, 10, u"voided"_s, 2000, u"u1"_s, u"Ann"_s);
    // Before cashier ids: grouped by name, so the renamed cashier shows twice.
    bill(u"n1"_s, 11, u"paid"_s, 6000, QString(), u"Noy"_s);
    bill(u"n2"_s, 12, u"paid"_s, 14000, u"u3"_s, u"Noy K."_s);
    // This screen is asked to read the store again; the commission report further down is only
    // waited for.
    screen->rebuild();
    settle();

    // Only paid bills count: 6,000 + 14,000 = 20,000 from 2 bills. Ann's two voided ones add
    // nothing to the sum, yet she is still one of the 3 people.
    EXPECT_EQ(labelText("staffSalesTotal"), u"20,000 ກີບ"_s);
    EXPECT_EQ(labelText("staffSalesCounts"), u"3 ຄົນ · 2 ບິນ"_s);
    EXPECT_TRUE(find<QLabel>("staffSalesNote"));
    // Cards go by sales, highest first: Noy K. with 14,000, Noy with 6,000, then Ann with 0.
    auto *first = find("staffCard0");
    auto *second = find("staffCard1");
    auto *third = find("staffCard2");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(textIn(first, "staffName"), u"Noy K."_s);
    // 14,000 of 20,000.
    EXPECT_EQ(textIn(first, "staffShare"), u"70%"_s);
    EXPECT_EQ(textIn(second, "staffName"), u"Noy"_s);
    EXPECT_EQ(textIn(second, "staffBest"), u"<missing>"_s); // a clamp label, read below
    EXPECT_EQ(textIn(third, "staffName"), u"Ann"_s);
    // With no paid bills the average is shown as 0, so nothing is divided by the bill count of
    // zero. Her voided bills get a line of their own, 3,000 + 2,000 = 5,000.
    EXPECT_EQ(textIn(third, "staffBills"), u"0 ບິນ · ສະເລ່ຍ 0"_s);
    EXPECT_EQ(textIn(third, "staffShare"), u"0%"_s);
    EXPECT_EQ(textIn(third, "staffVoided"), u"ຍົກເລີກ 2 ບິນ (5,000)"_s);
    EXPECT_EQ(third->findChild<QProgressBar *>(u"staffBar"_s)->value(), 0);
    auto *best = first->findChild<ui::LineClampLabel *>(u"staffBest"_s);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->text(), u"ຂາຍດີ: Tea ×1"_s);

    // The total stays on one line: its type shrinks on a narrow window.
    auto *total = find<QLabel>("staffSalesTotal");
    const int wide = total->font().pixelSize();
    root->resize(260, 600);
    settle();
    // Measured with the font now in use, the whole text has to fit the label's width.
    EXPECT_LE(QFontMetrics(total->font()).horizontalAdvance(total->text()), total->width());
    // Less or equal, because the text may already fit the narrow window at its first size.
    EXPECT_LE(total->font().pixelSize(), wide);
    // Back to the full size before the period strip is used.
    root->resize(1024, 768);
    settle();

    // Another period through the strip: yesterday had nothing.
    find<QPushButton>("rangePreset1")->click();
    settle();
    // All four bills are dated the 15th, so the day before is empty, and the message names
    // yesterday instead of today.
    EXPECT_EQ(labelText("staffSalesEmpty"), u"ບໍ່ມີການຂາຍໃນມື້ວານ"_s);
}

TEST_F(StaffReportsTest, CommissionsFollowTheStoreWhileOpen)
{
    // Three cases: a paid bill with a commission, a voided one that must be left out, and a paid
    // one whose worker name has spaces around it and whose commission field is absent.
    bill(u"w1"_s, 8, u"paid"_s, 50000, QString(), u"Ann"_s, u"W1"_s, 5000);
    bill(u"w2"_s, 9, u"voided"_s, 50000, QString(), u"Ann"_s, u"W1"_s, 5000);
    bill(u"w3"_s, 10, u"paid"_s, 30000, QString(), u"Ann"_s, u" W2 "_s);
    // Noon comes after the hours of all the bills here, including the one at 11:00 that is saved
    // once the screen is open.
    clock.setNowMs(QDateTime(QDate(2025, 3, 15), QTime(12, 0)).toMSecsSinceEpoch());
    open(new ui::CommissionReportScreen(u"s1"_s, finance.code(), firestore, clock));
    // The figures arrive after the page is pushed, so the test waits for the total to exist before
    // it reads any label.
    ASSERT_TRUE(testsupport::spinUntil([&] { return find<QLabel>("commissionTotal") != nullptr; }));
    EXPECT_EQ(labelText("commissionRange"), u"ຊ່ວງ: 15/03/25 – 15/03/25  (ແຕະ 📅 ເພື່ອປ່ຽນ)"_s);
    // The paid bills of W1 and W2. The commission is 5,000 + 0, as an absent field counts as
    // nothing.
    EXPECT_EQ(labelText("commissionBills"), u"ລວມ 2 ຄັນ"_s);
    EXPECT_EQ(labelText("commissionTotal"), u"ຄ່າຄອມ 5,000 ກີບ"_s);
    auto *w2 = find("commissionWorker1");
    ASSERT_TRUE(w2);
    // The stored name was " W2 ". It is shown trimmed, and the bill added later under plain "W2"
    // joins the same worker.
    EXPECT_EQ(textIn(w2, "workerName"), u"W2"_s);
    EXPECT_EQ(textIn(w2, "workerLine"), u"1 ຄັນ · ຍອດຂາຢ 30,000 ກີບ"_s);
    EXPECT_EQ(textIn(w2, "workerCommission"), u"0 ກີບ"_s);
    EXPECT_FALSE(find<QLabel>("commissionWarning"));

    // A bill saved within the period while the screen is open counts at once.
    bill(u"w4"_s, 11, u"paid"_s, 40000, QString(), u"Ann"_s, u"W2"_s, 7000);
    // 5,000 + 7,000, reached without reopening or rebuilding the screen.
    ASSERT_TRUE(testsupport::spinUntil([&] { return labelText("commissionTotal") == u"ຄ່າຄອມ 12,000 ກີບ"_s; }));
    // W2 now has 70,000 in sales and 7,000 in commission against 50,000 and 5,000 for W1, and so
    // moves from second place to first.
    EXPECT_EQ(textIn(find("commissionWorker0"), "workerName"), u"W2"_s);
}

// The shop's categories as a store hands them out.
class HistoryCategories : public core::CategoryStore
{
public:
    // Gives the same two categories for any shop. Neither has the id "gone", which the label test
    // uses as a value without a category.
    QCoro::Task<QList<core::CategoryDef>> load(QString) override
    {
        co_return QList<core::CategoryDef>{{u"season"_s, u"ຕາມລະດູການ"_s, u"box"_s}, {u"fresh"_s, u"ອາຫານສົດ"_s, u"box"_s}};
    }
    QCoro::Task<> save(QString, QList<core::CategoryDef>) override { co_return; }
};

// Runs the change history against a server process and a local audit queue. Both the queue and the
// screen ask for the token through a function, so a test signs in halfway by setting `token`.
class ChangeHistoryScreenTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        owner = server.createShopOwner();
        // Entries recorded from here on belong to this cashier, whose name the footer check looks
        // for.
        staff.cashier.signIn(u"Owner"_s, u"Admin"_s, owner.uid);
        const QString url = server.baseUrl();
        const QString shopId = owner.shopId;
        // The address and shop id are copied into their functions, while the token is read from
        // the fixture at each call, so a later change takes effect without configuring again.
        audit.configure([url] { return url; }, [shopId] { return shopId; },
                [this]() -> std::optional<QString> { return token; });
    }
    ui::AuditLogScreen *open(core::CategoryStore *categories = nullptr)
    {
        auto *screen = new ui::AuditLogScreen(server.baseUrl(),
                [this]() -> std::optional<QString> { return token; }, owner.shopId, &audit, categories);
        ui::Navigator::of(root.get())->push(screen);
        testsupport::spin();
        return screen;
    }
    // Lists the visible cards in findChildren order, which the tests compare with the order
    // expected on screen. The hyphen in the prefix keeps out the inner labels such as auditTitle
    // and auditFrom.
    QStringList cardKeys()
    {
        QStringList keys;
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"audit-"_s) && w->isVisible())
                keys << w->objectName();
        return keys;
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    std::optional<QString> token; // none: nobody signed in
    base::MemoryPrefs prefs;
    base::SeededRandom random{11};
    QNetworkAccessManager nam;
    // Declared last because it holds pointers to the preferences, network manager and random
    // source above: it is built after them and destroyed before them.
    data::AuditLog audit{{&clock, &prefs, &nam, &random, nullptr, &staff.cashier}};
};

TEST_F(ChangeHistoryScreenTest, WaitingEntriesThenTheServersAfterAReload)
{
    audit.stock(5, 2, u"p1"_s, u"Tea"_s);
    // Stepping just past kFoldMs keeps the entries apart, so that three are pending, and gives
    // each its own time for the newest-first order.
    clock.advance(data::AuditLog::kFoldMs + 1);
    audit.record(u"edit"_s, u"product"_s, u"p2"_s, u"Cake"_s,
            Json::array({Json{{"f", "price"}, {"l", "ລາຄາ"}, {"from", ""}, {"to", "5,000"}}}));
    clock.advance(data::AuditLog::kFoldMs + 1);
    audit.record(u"recount"_s, u"weird"_s, u"p3"_s, u"Milk"_s);
    const Json pending = audit.pending();
    ASSERT_EQ(pending.size(), 3u);
    // The queue runs oldest first, so index 0 is the stock entry, while the screen lists the cards
    // the other way round. Cards are named after the entry ids.
    const QString stockKey = u"audit-"_s + QString::fromStdString(pending[0]["id"].get<std::string>());
    const QString productKey = u"audit-"_s + QString::fromStdString(pending[1]["id"].get<std::string>());
    const QString otherKey = u"audit-"_s + QString::fromStdString(pending[2]["id"].get<std::string>());

    open();
    settle();
    // With no token the screen reports that it is not connected and still shows what waits in the
    // queue.
    EXPECT_EQ(labelText("auditError"), u"ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ"_s);
    EXPECT_EQ(cardKeys(), (QStringList{otherKey, productKey, stockKey})); // newest first
    QWidget *product = root->findChild<QWidget *>(productKey);
    EXPECT_TRUE(product->findChild<QLabel *>(u"auditPending"_s));
    EXPECT_EQ(textIn(product, "auditTitle"), u"ແກ້ໄຂ · Cake"_s);
    EXPECT_FALSE(product->findChild<QLabel *>(u"auditFrom"_s)); // no old value: the new one alone
    EXPECT_EQ(textIn(product, "auditTo"), u"5,000"_s);
    QWidget *other = root->findChild<QWidget *>(otherKey);
    // Neither "recount" nor "weird" is a known word here: the title shows the action as recorded
    // and the icon falls back to "history".
    EXPECT_EQ(textIn(other, "auditTitle"), u"recount · Milk"_s);
    EXPECT_EQ(other->findChild<QLabel *>(u"auditIcon"_s)->property("auditIconName"), u"history"_s);

    // Kind chips narrow the waiting entries; the search text does not.
    find<QLineEdit>("auditSearch")->setText(u"nothing like this"_s);
    find<QPushButton>("auditKind2")->click();
    settle();
    EXPECT_EQ(cardKeys(), QStringList{stockKey});
    // Both filters are reset before the reload, so that all three cards can come back.
    find<QLineEdit>("auditSearch")->clear();
    find<QPushButton>("auditKind0")->click();
    settle();

    // Signed in, the reload sends the queue first and then lists the server's copies.
    token = owner.token;
    find<QToolButton>("auditReload")->click();
    // Three cards alone would prove nothing, as three were there before. The reload is over once
    // the loading sign and the pending marks are gone as well.
    ASSERT_TRUE(testsupport::spinUntil(
            [&] { return cardKeys().size() == 3 && !find("auditLoading") && !find("auditPending"); }, 10000));
    settle();
    EXPECT_TRUE(audit.pending().empty());
    // The keys are unchanged: the server's copies keep the ids given on this device.
    EXPECT_EQ(cardKeys(), (QStringList{otherKey, productKey, stockKey}));
    EXPECT_FALSE(root->findChild<QWidget *>(productKey)->findChild<QLabel *>(u"auditPending"_s));
    // The label still exists after the reload and is only hidden, so its visibility is checked and
    // not its absence.
    EXPECT_FALSE(find<QLabel>("auditError")->isVisible());
    EXPECT_TRUE(textIn(root->findChild<QWidget *>(stockKey), "auditFooter").startsWith(u"👤 Owner · "_s));
}

TEST_F(ChangeHistoryScreenTest, ACategoryChangeNamesTheCategoriesByTheirLabels)
{
    // Both fields have "season" as the old value, but only the first is a category. The name field
    // must keep the raw word.
    audit.record(u"edit"_s, u"product"_s, u"p1"_s, u"Mango"_s,
            Json::array({Json{{"f", "category"}, {"l", "ໝວດ"}, {"from", "season"}, {"to", "fresh"}},
                    Json{{"f", "name"}, {"l", "ຊື່"}, {"from", "season"}, {"to", "Mango"}}}));
    clock.advance(data::AuditLog::kFoldMs + 1);
    audit.record(u"add"_s, u"product"_s, u"p2"_s, u"Kiwi"_s,
            Json::array({Json{{"f", "category"}, {"l", "ໝວດ"}, {"from", ""}, {"to", "gone"}}}));
    const Json pending = audit.pending();
    ASSERT_EQ(pending.size(), 2u);
    // Takes an index into the pending list, where 0 is Mango and 1 is Kiwi. It looks the card up
    // at each call, so it works only once the screen is open.
    const auto card = [&](int i) {
        return root->findChild<QWidget *>(u"audit-"_s + QString::fromStdString(pending[i]["id"].get<std::string>()));
    };
    const auto values = [&](int i, const char *name) {
        QStringList out;
        for (QLabel *l : card(i)->findChildren<QLabel *>(QString::fromLatin1(name)))
            out << ui::plainText(l);
        return out;
    };
    HistoryCategories categories;
    open(&categories);
    settle();
    // Only the category field reads through the labels; a value no category has stays as stored.
    EXPECT_EQ(values(0, "auditFrom"), (QStringList{u"ຕາມລະດູການ"_s, u"season"_s}));
    EXPECT_EQ(values(0, "auditTo"), (QStringList{u"ອາຫານສົດ"_s, u"Mango"_s}));
    // An empty old value gets no label at all, not an empty one.
    EXPECT_TRUE(values(1, "auditFrom").isEmpty());
    EXPECT_EQ(values(1, "auditTo"), QStringList{u"gone"_s});
}

} // namespace
