// The gate's scan tab on real widgets over a SQLite store, against the stand-in server and
// without one: the verdicts and what each writes, parking exits with their sale, the gate
// name in `usedBy`, the typed-code field a hand-held scanner types into, and the camera's
// repeat rule.

#include "ui/tickets/tickets_screen.h"

#include "base/random.h"
#include "base/sqlite.h"
#include "core/tables/time_rate.h"
#include "local_core/local_db.h"
#include "local_core/store/pulls_store.h"
#include "support/server_process.h"
#include "support/stub_server.h"
#include "ui/kit/pages/navigator.h"
#include "ui/services/haptics.h"
#include "ui/store_page_fixture.h"
#include "ui/tickets/camera_scan_gate.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the pulses in the order they were asked for, so a test can compare the whole sequence,
// including pulses that should not be there.
class HapticsLog final : public ui::Haptics
{
public:
    void impulse(ui::HapticKind kind) override { kinds.push_back(kind); }
    std::vector<ui::HapticKind> kinds;
};

// Tests store tickets first, then call open(), which sets `screen`; scan() and waitIdle() work on
// that screen and need it.
class TicketsScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        clock.setNowMs(QDateTime(QDate(2025, 6, 18), QTime(10, 0)).toMSecsSinceEpoch());
    }
    // Left at its defaults it opens a gate without a server. The repository is a parameter because
    // the online test works on the shop made on its server, not on the fixture's.
    ui::TicketsScreen *open(data::PosRepository &repo, QString url = {}, QString token = {})
    {
        ui::TicketsModel::Setup setup{repo, prefs, clock, finance, std::move(url),
                [token] { return std::optional<QString>(token); }, u"S"_s, u"shift1"_s, 3000, &random};
        ui::TicketsOutputs outputs;
        outputs.haptics = &haptics;
        screen = new ui::TicketsScreen(std::move(setup), false, std::move(outputs));
        root->navigator()->push(screen);
        // The screen is switched to its second tab, the scan tab, before anything is looked up.
        find<QTabWidget>("ticketsTabs")->setCurrentIndex(1);
        settle();
        return screen;
    }
    // Writes a ticket directly, without selling it. A rate makes it timed parking with price 0, no
    // rate an entry ticket. It was issued 65 minutes ago, just over one hour, which decides the
    // parking fee.
    core::Ticket stored(data::PosRepository &repo, const char *status, std::optional<core::TimeRate> rate = {})
    {
        core::Ticket t;
        t.code = core::newTicketCode(random);
        t.typeId = u"t1"_s;
        t.typeName = rate ? u"ລົດ"_s : u"ຜູ້ໃຫຍ່"_s;
        t.kind = rate ? core::TicketKind::Parking : core::TicketKind::Entry;
        t.price = rate ? 0 : 20000;
        t.rate = rate;
        t.issuedMs = clock.nowMs() - 65 * 60 * 1000;
        t.status = QString::fromLatin1(status);
        repo.documents().setDoc(u"tickets"_s, t.code, t.toJson());
        return t;
    }
    // Works as a hand-held scanner does: it types the text and ends with Return. keyClicks takes
    // ASCII only, which the codes and QR texts are.
    void scan(const QString &text)
    {
        auto *field = find<QLineEdit>("ticketCode");
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        waitIdle();
    }
    void waitIdle()
    {
        // The check may go over the network, so this waits in real time, up to 30 seconds, while
        // events keep running. A timeout ends this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->model().busy(); }, 30000)) << "the scan ends";
        settle();
    }
    base::Json docOf(data::PosRepository &repo, const QString &code)
    {
        // A missing document comes back as a null Json, not as an error.
        return repo.documents().doc(u"tickets"_s, code).value_or(base::Json());
    }
    QString title() { return labelText("ticketResultTitle"); }
    QStringList lines()
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>(u"ticketResultLine"_s))
            if (!l->isHidden())
                out << l->text();
        return out;
    }
    // With this tariff the 65 minutes of a stored ticket run into a second block of 60, so the fee
    // is 2 × 5,000 = 10,000. The 10 free minutes are not taken off a longer stay.
    static core::TimeRate carRate()
    {
        core::TimeRate r;
        r.perHour = 5000;
        r.blockMin = 60;
        r.graceMin = 10;
        r.roundTo = 500;
        return r;
    }

    HapticsLog haptics;
    base::SeededRandom codes{11};
    // Hides the random source of the base fixture, so the ticket codes here come from the fixed
    // seed and are the same on each run.
    base::SeededRandom &random = codes;
    // Becomes null by itself when the navigator deletes the screen, and open() points it at the
    // next one.
    QPointer<ui::TicketsScreen> screen;
};

} // namespace

TEST_F(TicketsScreenTest, OnlineTicketIsRedeemedOnceAndForeignTextsStayLocal)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    data::PosRepository &repo = device->forShop(owner.shopId);
    const core::Ticket t = stored(repo, "valid");
    // The server gets the same ticket as the local store. Its payload is the ticket's JSON as
    // text, and the uid joins shop, collection and code.
    server.createRecord("docs",
            base::Json{{"doc_uid", base::toStd(owner.shopId + u"/tickets/"_s + t.code)}, {"col", "tickets"},
                    {"doc_id", base::toStd(t.code)}, {"payload", t.toJson().dump()}},
            owner.token);
    prefs.setString(u"ticket_gate"_s, u"G"_s);
    open(repo, server.baseUrl(), owner.token);

    scan(core::ticketQr(owner.shopId, t.code));
    EXPECT_EQ(title(), u"ຜ່ານ"_s);
    // The field is emptied and keeps the focus, so the next scan can follow without a touch.
    EXPECT_EQ(find<QLineEdit>("ticketCode")->text(), QString());
    EXPECT_TRUE(find<QLineEdit>("ticketCode")->hasFocus());
    EXPECT_EQ(docOf(repo, t.code).value("status", std::string()), "used"); // the server's ticket
    // The flag marks admissions made without the server; its absence shows that this one was
    // settled online.
    EXPECT_FALSE(docOf(repo, t.code).contains("offline"));

    click("ticketNext");
    // The typed form works too, in groups and in small letters; it leads to the same ticket, which
    // is now used.
    scan(core::prettyTicketCode(t.code).toLower());
    EXPECT_EQ(title(), u"ໃຊ້ແລ້ວ"_s);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith(u"ເຂົ້າໄປເມື່ອ "_s));
    EXPECT_TRUE(lines()[1].endsWith(u"(G)"_s));

    click("ticketNext");
    scan(u"8851234567890"_s);
    EXPECT_EQ(title(), u"ບໍ່ແມ່ນປີ້"_s);
    click("ticketNext");
    // The code is one this shop knows, but the shop in the QR text decides first, so it is refused
    // as another shop's ticket.
    scan(core::ticketQr(u"another"_s, t.code));
    EXPECT_EQ(title(), u"ປີ້ຂອງຮ້ານອື່ນ"_s);
}

TEST_F(TicketsScreenTest, OfflineAdmissionParkingExitsAndTheirSales)
{
    data::PosRepository &repo = *shop;
    const core::Ticket entry = stored(repo, "valid");
    const core::Ticket car = stored(repo, "parked", carRate());
    core::Ticket early = stored(repo, "parked", carRate());
    // stored() has already written this ticket as 65 minutes old; the second write under the same
    // code replaces it with one 5 minutes old.
    early.issuedMs = clock.nowMs() - 5 * 60 * 1000; // within the free minutes
    repo.documents().setDoc(u"tickets"_s, early.code, early.toJson());
    prefs.setString(u"ticket_gate"_s, u"G"_s);
    open(repo);

    scan(entry.code);
    EXPECT_EQ(title(), u"ຜ່ານ"_s);
    EXPECT_TRUE(find<QLabel>("ticketResultOffline"));
    const base::Json doc = docOf(repo, entry.code);
    EXPECT_EQ(doc.value("status", std::string()), "used");
    // The gate's name comes first, then the seller's, so the ticket tells where and by whom it was
    // admitted.
    EXPECT_EQ(doc.value("usedBy", std::string()), "G · S");
    EXPECT_TRUE(doc.value("offline", false));
    click("ticketNext");
    scan(entry.code);
    EXPECT_EQ(title(), u"ໃຊ້ແລ້ວ"_s);
    click("ticketNext");
    scan(u"0000000022"_s);
    EXPECT_EQ(title(), u"ບໍ່ພົບປີ້"_s);
    // Without a server the gate can only say that this device doesn't know the code, and the line
    // says so.
    EXPECT_EQ(lines(), (QStringList{u"ເນັດບໍ່ມີ ແລະ ເຄື່ອງນີ້ບໍ່ມີປີ້ນີ້"_s}));
    click("ticketNext");

    // A parked car: the fee, "ຍົກເລີກ" keeps it parked, Transfer books the exit.
    scan(car.code);
    EXPECT_EQ(title(), u"ເກັບຄ່າຈອດ"_s);
    // The code field is hidden while a fee is due, so a further scan can't take the place of the
    // car being settled. Cancelling brings it back, and the car is scanned again without the
    // button for the next ticket.
    EXPECT_FALSE(find<QLineEdit>("ticketCode")->isVisible());
    EXPECT_EQ(find<QPushButton>("ticketCollect")->text(), u"ຮັບເງິນ 10,000 · ປ່ອຍລົດ"_s);
    click("ticketCollectCancel");
    EXPECT_EQ(docOf(repo, car.code).value("status", std::string()), "parked");
    scan(car.code);
    click("ticketMethodTransfer");
    click("ticketCollect");
    waitIdle();
    EXPECT_EQ(title(), u"ລົດອອກໄດ້"_s);
    EXPECT_EQ(docOf(repo, car.code).value("status", std::string()), "used");
    EXPECT_EQ(docOf(repo, car.code).value("fee", 0), 10000);
    EXPECT_TRUE(docOf(repo, car.code).value("offline", false)) << "settled without the server";
    // A parking sale's id is "PRK-" and the ticket's own code, so each exit has its own sale.
    const std::optional<base::Json> sale = repo.orders().orderDoc(u"PRK-"_s + car.code);
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->value("paymentMethod", std::string()), "Transfer");
    EXPECT_EQ(sale->value("shiftId", std::string()), "shift1");
    ASSERT_EQ((*sale)["items"].size(), 1u);
    EXPECT_EQ((*sale)["items"][0].value("quantity", 0), 1);
    click("ticketNext");

    // Each scan shown pulses strongly, the settled exit once more at medium.
    using ui::HapticKind;
    // Five scans came before this: the entry ticket twice, the unknown code once and the car
    // twice. Cancelling gives no pulse.
    EXPECT_EQ(haptics.kinds, (std::vector<HapticKind>{HapticKind::Heavy, HapticKind::Heavy, HapticKind::Heavy,
                                     HapticKind::Heavy, HapticKind::Heavy, HapticKind::Medium}));

    // Within the free minutes: released for nothing, no fee key, no sale.
    scan(early.code);
    EXPECT_EQ(find<QPushButton>("ticketCollect")->text(), u"ຟຣີ · ປ່ອຍລົດ"_s);
    click("ticketCollect");
    waitIdle();
    EXPECT_EQ(docOf(repo, early.code).value("status", std::string()), "used");
    // A free exit leaves the key out instead of storing a fee of 0.
    EXPECT_FALSE(docOf(repo, early.code).contains("fee"));
    EXPECT_FALSE(repo.orders().orderDoc(u"PRK-"_s + early.code));
}

TEST_F(TicketsScreenTest, GateNameAndCameraRepeats)
{
    open(*shop);
    EXPECT_EQ(find<QPushButton>("ticketGate")->text(), u"ຕັ້ງຊື່ປະຕູ"_s);
    screen->model().setGate(u"  ປະຕູ 1  "_s);
    EXPECT_EQ(screen->model().who(), u"ປະຕູ 1 · S"_s);
    EXPECT_EQ(prefs.getString(u"ticket_gate"_s), u"ປະຕູ 1"_s);
    // A name of spaces alone counts as none, so only the seller is left, without the separator.
    screen->model().setGate(u"   "_s);
    EXPECT_EQ(screen->model().who(), u"S"_s);

    bool busy = false;
    QStringList scanned;
    ui::CameraScanGate gate(clock, [&] { return busy; }, [&](const QString &t) { scanned << t; });
    // Only "A" of the two goes on. The same text 2999 ms later is still a repeat, and "C" is
    // dropped while busy, not kept for later. At exactly 3000 ms "A" passes again, so the ignored
    // sighting did not restart the wait. Empty text never passes.
    gate.onDetected({u"A"_s, u"B"_s});
    clock.setNowMs(clock.nowMs() + 2999);
    gate.onDetected({u"A"_s});
    busy = true;
    gate.onDetected({u"C"_s});
    busy = false;
    clock.setNowMs(clock.nowMs() + 1);
    gate.onDetected({u"A"_s});
    gate.onDetected({QString()});
    EXPECT_EQ(scanned, (QStringList{u"A"_s, u"A"_s}));
}

// A server that admits at the check and refuses at the redeem: another gate was first.
TEST_F(TicketsScreenTest, RedeemsLostToAnotherGateAndAFailingStoreWriteNothing)
{
    // Both tickets are stored before the handler below captures them by reference to build its
    // replies.
    const core::Ticket entry = stored(*shop, "valid");
    const core::Ticket car = stored(*shop, "parked", carRate());
    testsupport::StubServer stub;
    stub.post("/api/tickets/scan", [&](const httplib::Request &req, httplib::Response &res) {
        const base::Json body = base::Json::parse(req.body);
        const core::Ticket &t = body.value("code", std::string()) == entry.code.toStdString() ? entry : car;
        // The mode tells the two requests apart: a check is answered with 200 and a good verdict,
        // a redeem with 409 and the ticket as already used at gate G2.
        const bool redeem = body.value("mode", std::string()) == "redeem";
        const base::Json reply = redeem ? base::Json{{"verdict", "used"}, {"ticket", t.used(1, u"G2"_s).toJson()}}
                                        : base::Json{{"verdict", t.rate ? "collect" : "ok"}, {"ticket", t.toJson()}};
        res.status = redeem ? 409 : 200;
        res.set_content(reply.dump(), "application/json");
    });
    stub.start();
    open(*shop, QString::fromStdString(stub.baseUrl()), u"tok"_s);

    scan(entry.code);
    EXPECT_EQ(title(), u"ໃຊ້ແລ້ວ"_s);
    // A good check on an entry ticket leads straight to the redeem. When that is refused, even the
    // server's used copy is not written here.
    EXPECT_EQ(docOf(*shop, entry.code).value("status", std::string()), "valid") << "nothing written";
    click("ticketNext");

    scan(car.code);
    ASSERT_EQ(title(), u"ເກັບຄ່າຈອດ"_s);
    // For parking the redeem waits for the money, so the refusal comes only at this click, and no
    // sale may be booked for it.
    click("ticketCollect");
    waitIdle();
    EXPECT_EQ(title(), u"ໃຊ້ແລ້ວ"_s);
    EXPECT_EQ(find<QWidget>("ticketResult")->property("verdict").toInt(), int(core::ScanVerdict::Used));
    EXPECT_EQ(docOf(*shop, car.code).value("status", std::string()), "parked");
    EXPECT_FALSE(shop->orders().orderDoc(u"PRK-"_s + car.code));
    screen->close();
    root->navigator()->pop();
    settle();

    // Offline, a store that refuses the sale: neither the exit nor its money is written.
    open(*shop);
    scan(car.code);
    ASSERT_EQ(title(), u"ເກັບຄ່າຈອດ"_s);
    // The trigger makes SQLite abort any insert into orders, so the exit fails at its sale.
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER prk_sale_fails BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .run();
    // Called on the model rather than through the button, so that the exception reaches the test.
    // The ticket and its sale must be written together or not at all.
    EXPECT_ANY_THROW(testsupport::run(screen->model().collect(u"Cash"_s)));
    EXPECT_EQ(docOf(*shop, car.code).value("status", std::string()), "parked");
    EXPECT_FALSE(shop->orders().orderDoc(u"PRK-"_s + car.code));
    EXPECT_EQ(screen->model().tickets().value(car.code).status, u"parked"_s)
            << "the list here keeps the ticket as stored, not the exit that was refused";
}

// A ticket written here or pulled from elsewhere is read again alone: the set is not read
// whole for it (a ticket slipped into the file past the change stream stays unseen until a
// whole reload), and a deleted one goes.
TEST_F(TicketsScreenTest, ATicketChangeReadsThatTicketAlone)
{
    data::PosRepository &repo = *shop;
    const core::Ticket a = stored(repo, "valid");
    const core::Ticket b = stored(repo, "valid");
    open(repo);
    ASSERT_EQ(screen->model().tickets().size(), 2);

    // A copy of a stored ticket under a new code, inserted by plain SQL so that nobody is told of
    // it. It serves as a probe: it can show up in the model only if the whole set is read again.
    core::Ticket unseen = a;
    unseen.code = core::newTicketCode(random);
    base::Statement slip(device->localDb().database().handle(),
            "INSERT INTO docs (shop_id, col, id, json, updated_ms, deleted) VALUES (?, 'tickets', ?, ?, 0, 0)");
    slip.bindAll(repo.shopId(), unseen.code, QString::fromStdString(unseen.toJson().dump()));
    slip.run();

    core::Ticket used = a;
    used.status = u"used"_s;
    // Both changes arrive the way pulled ones do, one as a new version of a ticket and one as a
    // deletion; settle() then lets the model take them in.
    repo.documents().applyRemoteDoc(u"tickets"_s, a.code, used.toJson());
    device->localDb().pulls().applyRemoteDocDelete(repo.shopId(), u"tickets"_s, b.code);
    settle();
    const auto &tickets = screen->model().tickets();
    EXPECT_EQ(tickets.value(a.code).status, u"used"_s);
    EXPECT_FALSE(tickets.contains(b.code));
    EXPECT_FALSE(tickets.contains(unseen.code)) << "no whole reload";

    // The explicit load reads the whole set, which proves that the probe was readable all along
    // and was missing only because nothing had read it.
    screen->model().load();
    EXPECT_TRUE(screen->model().tickets().contains(unseen.code));
}

