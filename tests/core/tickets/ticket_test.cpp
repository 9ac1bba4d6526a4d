// Ticket codes, QR payloads, the ticket and type documents, and the gate's offline verdict.

#include "base/random.h"
#include "core/tickets/ticket.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <map>

namespace {

using base::Json;
using core::ScanVerdict;
using core::Ticket;
using core::TicketKind;
using core::TicketType;

// Draws the positions it was given, in turn.
class ScriptedRandom final : public base::Random
{
public:
    // Needs at least one draw, because the index is taken modulo the size of the list.
    explicit ScriptedRandom(std::vector<quint32> draws) : _draws(std::move(draws)) {}
    // The list starts over when it runs out, and the second modulo keeps the result below the
    // bound whatever number was scripted.
    quint32 bounded(quint32 bound) override { return _draws[_next++ % _draws.size()] % bound; }

private:
    std::vector<quint32> _draws;
    size_t _next = 0;
};

TEST(TicketCode, CheckCharacterValidationAndDisplay)
{
    EXPECT_TRUE(core::isTicketCode(QStringLiteral("123456789D")));
    for (const char *bad : {"123456789E", "123456789d", "123456789", "123456789DD", "I23456789D", ""})
        EXPECT_FALSE(core::isTicketCode(QString::fromLatin1(bad))) << bad;
    // Grouping is for display and applies to text of ten characters. Nine or eleven come back
    // unchanged, not cut into odd groups.
    EXPECT_EQ(core::prettyTicketCode(QStringLiteral("123456789D")), QStringLiteral("1234-5678-9D"));
    for (const char *other : {"123456789", "123456789DX"})
        EXPECT_EQ(core::prettyTicketCode(QString::fromLatin1(other)), QString::fromLatin1(other));
}

TEST(TicketCode, NewCodesAreValidAndDrawnFromTheSource)
{
    // The nine draws become the characters 1 to 9. The final D is calculated from them and not
    // drawn, so the same draws give the same code.
    ScriptedRandom fixed({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(core::newTicketCode(fixed), QStringLiteral("123456789D"));
    base::SeededRandom seeded(42);
    // A fixed seed makes a failure repeatable, and ASSERT stops at the first bad code, where
    // EXPECT could print thousands of failures.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(core::isTicketCode(core::newTicketCode(seeded)));
    EXPECT_TRUE(core::isTicketCode(core::newTicketCode(testsupport::secureRandom())));
}

TEST(TicketCode, TypedAndScannedTextsParse)
{
    using Parsed = std::optional<std::pair<QString, QString>>;
    const QString code = QStringLiteral("123456789D");
    // One case needs a shop id that is too long, and 41 characters is enough to be refused.
    const QString shop41(41, u'a');
    struct Case
    {
        QString text;
        // The first of the pair is the shop and the second the code. A bare code has an empty
        // shop, which differs from nullopt, where the text could not be read at all.
        Parsed want;
    };
    // Bare codes are forgiving: spaces, dashes, letter case and look-alike letters are put right
    // before the check character is tested. Payloads are stricter: the prefix must be in capitals
    // and the shop id keeps its case, though white space around the whole text is still dropped.
    const Case cases[] = {
            {QStringLiteral("1234-5678-9d"), std::make_pair(QString(), code)},
            {QStringLiteral(" 1234 5678 9d "), std::make_pair(QString(), code)},
            {QStringLiteral("123456789d"), std::make_pair(QString(), code)},
            // O reads as 0, I and L as 1: "000000001H" typed with letters.
            {QStringLiteral("OOOOOOOOIH"), std::make_pair(QString(), QStringLiteral("000000001H"))},
            {QStringLiteral("oooooooolh"), std::make_pair(QString(), QStringLiteral("000000001H"))},
            {QStringLiteral("VXT:shopA:123456789D"), std::make_pair(QStringLiteral("shopA"), code)},
            {QStringLiteral("  VXT:shop_A-1:123456789D\n"), std::make_pair(QStringLiteral("shop_A-1"), code)},
            {QStringLiteral("VXT:%1:123456789D").arg(shop41), std::nullopt},
            {QStringLiteral("VXT:é:123456789D"), std::nullopt},
            {QStringLiteral("VXT:shopA:123456789E"), std::nullopt}, // not retried as a bare code
            {QStringLiteral("vxt:shopA:123456789D"), std::nullopt},
            {QStringLiteral("123456789E"), std::nullopt},
            {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::parseTicketQr(c.text), c.want) << c.text.toStdString();
    EXPECT_EQ(core::parseTicketQr(core::ticketQr(QStringLiteral("s1"), code)), std::make_pair(QStringLiteral("s1"), code));
    // Normalizing tidies the text without judging it: four letters are no valid code, yet they
    // come back.
    EXPECT_EQ(core::normalizeTicketCode(QStringLiteral("ab-c d")), QStringLiteral("ABCD"));
}

// Sets just the code and the status; the other fields keep their defaults, and the verdicts below
// do not depend on them.
Ticket storedTicket(const QString &status)
{
    Ticket t;
    t.code = QStringLiteral("123456789D");
    t.status = status;
    return t;
}

TEST(TicketVerdict, OfflineVerdictFollowsTheDevicesCopy)
{
    std::map<QString, Ticket> copies;
    // The lookup holds the map by reference, so copies stored later in the test are found without
    // building it again.
    const core::TicketLookup lookup = [&](const QString &code) -> std::optional<Ticket> {
        const auto it = copies.find(code);
        return it == copies.end() ? std::nullopt : std::optional<Ticket>(it->second);
    };
    const QString code = QStringLiteral("123456789D");
    const QString mine = QStringLiteral("shopA");
    // A well-formed code that has no copy on the device is Unknown, since it may exist elsewhere.
    // Text that is no code at all is Invalid.
    EXPECT_EQ(core::localVerdict(lookup, code, mine), ScanVerdict::Unknown);
    EXPECT_EQ(core::localVerdict(lookup, QStringLiteral("hello"), mine), ScanVerdict::Invalid);
    struct Case
    {
        const char *status;
        ScanVerdict want;
    };
    for (const Case &c : {Case{"valid", ScanVerdict::Ok}, Case{"parked", ScanVerdict::Collect},
                          Case{"used", ScanVerdict::Used}, Case{"void", ScanVerdict::Voided}}) {
        // Each round overwrites the same key, so the status is the one thing that changes between
        // verdicts.
        copies[code] = storedTicket(QString::fromLatin1(c.status));
        EXPECT_EQ(core::localVerdict(lookup, code, mine), c.want) << c.status;
        // A bare code names no shop and is judged as if it were this shop's own, so it must agree
        // with the full payload.
        EXPECT_EQ(core::localVerdict(lookup, core::ticketQr(mine, code), mine), c.want) << c.status;
        // Another shop's payload of a code this device knows is still another shop's.
        EXPECT_EQ(core::localVerdict(lookup, core::ticketQr(QStringLiteral("shopB"), code), mine),
                  ScanVerdict::OtherShop);
    }
}

// Without a rate this is flat parking at 15000, paid on entry. With one, the price is ignored when
// the ticket is issued and the charge falls due on leaving.
TicketType parkingType(std::optional<core::TimeRate> rate)
{
    TicketType t;
    t.id = QStringLiteral("car");
    t.name = QStringLiteral("ລົດໃຫຍ່");
    t.kind = TicketKind::Parking;
    t.price = 15000;
    t.rate = rate;
    t.icon = QStringLiteral("car");
    return t;
}

core::TimeRate carRate()
{
    core::TimeRate r;
    r.perHour = 5000;
    r.firstHour = 5000;
    r.blockMin = 60;
    r.graceMin = 10;
    r.dayCap = 30000;
    r.roundTo = 500;
    return r;
}

TEST(TicketRecord, IssueUseAndFee)
{
    base::SeededRandom random(7);
    const qint64 t0 = 1735689600000;
    // The plate is trimmed and put in capitals, while the space inside it stays.
    const Ticket flat = Ticket::issue(parkingType(std::nullopt), QStringLiteral("B1"), QStringLiteral("Noy"), t0,
                                      QStringLiteral(" ab 1234 "), random);
    EXPECT_EQ(flat.status, QStringLiteral("valid"));
    EXPECT_EQ(flat.price, 15000);
    EXPECT_EQ(flat.plate, QStringLiteral("AB 1234"));
    // The flat price was taken at the sale, so an hour later there is nothing more to pay.
    EXPECT_EQ(flat.feeAt(t0 + 3600000), 0);
    EXPECT_TRUE(core::isTicketCode(flat.code));

    const Ticket timed = Ticket::issue(parkingType(carRate()), QStringLiteral("B1"), QStringLiteral("Noy"), t0, {}, random);
    // A timed ticket starts as "parked" with price 0, although its type carries 15000; otherwise
    // the driver would pay both the flat price and the hours.
    EXPECT_EQ(timed.status, QStringLiteral("parked"));
    EXPECT_EQ(timed.price, 0);
    EXPECT_TRUE(timed.open());
    // 70 minutes cost 5000 for the first hour and 5000 for the second one just begun. The 10 grace
    // minutes do not waive the ten minutes past the hour.
    EXPECT_EQ(timed.feeAt(t0 + 70 * 60000), 10000);
    EXPECT_EQ(timed.feeAt(t0 - 60000), 0); // a clock behind the sale charges nothing

    // used() returns a changed copy and leaves the parked ticket as it was. The fee is handed in
    // by the caller, and the code and issue time carry over.
    const Ticket out = timed.used(t0 + 70 * 60000, QStringLiteral("ປະຕູ 1 · Noy"), 10000);
    EXPECT_FALSE(out.open());
    EXPECT_EQ(out.status, QStringLiteral("used"));
    EXPECT_EQ(out.fee, 10000);
    EXPECT_EQ(out.code, timed.code);
    EXPECT_EQ(out.issuedMs, t0);
}

TEST(TicketRecord, JsonRoundTripOmissionsAndRefusals)
{
    base::SeededRandom random(3);
    TicketType entry;
    entry.id = QStringLiteral("adult");
    entry.name = QStringLiteral("ຜູ້ໃຫຍ່");
    entry.price = 20000;
    const Ticket fresh = Ticket::issue(entry, QStringLiteral("B1"), QStringLiteral("Noy"), 1000, {}, random);
    const Json j = fresh.toJson();
    // Fields with no value are left out of the document, not written as null or zero, so a reader
    // has to accept their absence.
    for (const char *absent : {"plate", "usedMs", "usedBy", "fee", "rate"})
        EXPECT_FALSE(j.contains(absent)) << absent;
    EXPECT_EQ(j["kind"], "entry");
    EXPECT_EQ(Ticket::fromJson(j), fresh);
    // This ticket fills the fields the first one left out: plate, time and place of use, fee and
    // rate. Together the two round trips cover both forms of the document.
    const Ticket timed = Ticket::issue(parkingType(carRate()), {}, {}, 1000, QStringLiteral("x"), random)
                                 .used(5000, QStringLiteral("G"), 500);
    EXPECT_EQ(Ticket::fromJson(timed.toJson()), timed);

    // Small oddities do not lose a ticket: an unknown status reads as "valid", extra keys do no
    // harm, 12.5 rounds to 13 and a number serves as a name.
    Json odd = j;
    odd["status"] = "lost";
    odd["offline"] = true;
    odd["voidBy"] = "Som";
    odd["price"] = 12.5;
    odd["typeName"] = 7;
    const auto read = Ticket::fromJson(odd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, QStringLiteral("valid"));
    EXPECT_EQ(read->price, 13);
    EXPECT_EQ(read->typeName, QStringLiteral("7"));

    // A bad code or a wrongly typed amount or time refuses the whole ticket. Ticket types are more
    // lenient: there a price given as text reads as 0.
    for (const auto &[key, value] : std::vector<std::pair<const char *, Json>>{
                 {"code", "123456789"}, {"code", "123456789E"}, {"price", "20000"}, {"issuedMs", Json::array()},
                 {"fee", "5"}}) {
        // Starts from the good document each time, so a refusal can come only from the one key
        // changed.
        Json broken = j;
        broken[key] = value;
        EXPECT_FALSE(Ticket::fromJson(broken)) << key << " " << value.dump();
    }
    EXPECT_FALSE(Ticket::fromJson(Json::array()));
}

TEST(TicketTypeRecord, ReadsTheConfigurationsTypes)
{
    // Of seven entries, a, d and e survive. The others fall out for an empty id, a blank name, a
    // colour that is not valid and an entry that is no object. The survivors keep their order, so
    // types[1] is d and types[2] is e.
    const Json config{{"ticketTypes",
                       Json::array({Json{{"id", "a"}, {"name", " ຜູ້ໃຫຍ່ "}, {"price", "20000"}},
                                    Json{{"id", ""}, {"name", "x"}}, Json{{"id", "b"}, {"name", "  "}},
                                    Json{{"id", "c"}, {"name", "Bad colour"}, {"color", "red"}},
                                    Json{{"id", "d"}, {"name", "ລົດ"}, {"kind", "parking"}, {"rate", carRate().toJson()},
                                         {"active", false}, {"price", 9.6}},
                                    Json{{"id", "e"}, {"name", "VIP"}, {"kind", "entry"}, {"rate", carRate().toJson()},
                                         {"icon", "nope"}, {"active", "no"}},
                                    Json(5)})}};
    const auto types = core::ticketTypesFromConfig(config);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, QStringLiteral("ຜູ້ໃຫຍ່"));
    EXPECT_EQ(types[0].price, 0);
    EXPECT_TRUE(types[0].active);
    EXPECT_EQ(types[0].icon, QStringLiteral("ticket"));
    EXPECT_EQ(types[0].color, TicketType::kDefaultColor);
    // With no icon given, parking falls back to the car where an entry type gets the ticket.
    EXPECT_EQ(types[1].icon, QStringLiteral("car"));
    EXPECT_EQ(types[1].price, 10);
    EXPECT_FALSE(types[1].active);
    EXPECT_TRUE(types[1].rate);
    EXPECT_FALSE(types[2].rate); // entry types never have a tariff
    // "no" is text and not false, so it does not switch the type off.
    EXPECT_TRUE(types[2].active);
    EXPECT_EQ(types[2].iconName(), QStringLiteral("confirmation_number"));
    EXPECT_EQ(types[1].iconName(), QStringLiteral("directions_car"));
    EXPECT_EQ(TicketType::fromJson(types[1].toJson()), types[1]);
    // Being active is the default and is not written; a document without the key must therefore
    // read as active.
    EXPECT_FALSE(types[0].toJson().contains("active"));
    EXPECT_TRUE(core::ticketTypesFromConfig(Json{{"ticketTypes", "x"}}).empty());

    EXPECT_EQ(types[0].colorValue(), QColor(0x6D, 0x4A, 0xAB, 0xFF));
    // With a tariff the text shows the hourly rate, and the type's own price of 10 does not
    // appear.
    EXPECT_EQ(types[1].priceText(QStringLiteral("ກີບ")), QStringLiteral("5,000/ຊມ"));
    TicketType adult = types[0].copyWith({.price = 20000});
    EXPECT_EQ(adult.priceText(QStringLiteral("ກີບ")), QStringLiteral("20,000 ກີບ"));
    // Clearing the tariff takes an explicit empty optional. Fields left out of the list, such as
    // id and active, keep their values.
    const TicketType untimed = types[1].copyWith({.name = QStringLiteral("ລົດ 2"), .rate = std::optional<core::TimeRate>()});
    EXPECT_EQ(untimed.id, QStringLiteral("d"));
    EXPECT_FALSE(untimed.rate);
    EXPECT_EQ(untimed.name, QStringLiteral("ລົດ 2"));
    EXPECT_FALSE(untimed.active);
}

// The day's figures by the local calendar day (the tests run in Vientiane): a table of one
// ticket each, at 10:00 on 18 June.
TEST(TicketStatsDay, CountsByTheLocalDay)
{
    const qint64 now = QDateTime(QDate(2025, 6, 18), QTime(10, 0)).toMSecsSinceEpoch();
    // Ten past midnight in Vientiane, seven hours ahead of UTC, is still 17:10 on 17 June in UTC.
    // Counting by UTC days would put this sale on the day before.
    const qint64 today = QDateTime(QDate(2025, 6, 18), QTime(0, 10)).toMSecsSinceEpoch();
    const qint64 lastNight = QDateTime(QDate(2025, 6, 17), QTime(23, 50)).toMSecsSinceEpoch();
    const auto ticket = [](TicketKind kind, qint64 price, qint64 issued, const char *status, qint64 used = 0,
                                qint64 fee = 0) {
        Ticket t;
        t.kind = kind;
        t.price = price;
        t.issuedMs = issued;
        t.status = QString::fromLatin1(status);
        t.usedMs = used;
        t.fee = fee;
        return t;
    };
    struct Case
    {
        const char *what;
        Ticket ticket;
        core::TicketStats want;
    };
    // The four expected figures are tickets sold today, tickets used today, vehicles inside now,
    // and money taken today. Money goes by its own day: the price on the day of sale, the fee on
    // the day of leaving. A voided ticket counts nowhere, and a vehicle counts as inside whatever
    // day it came.
    const Case cases[] = {
            {"sold today", ticket(TicketKind::Entry, 20000, today, "valid"), {1, 0, 0, 20000}},
            {"sold and voided today", ticket(TicketKind::Entry, 20000, today, "void"), {}},
            {"sold at 23:50, used at 00:10", ticket(TicketKind::Entry, 20000, lastNight, "used", today), {0, 1, 0, 0}},
            {"parked since yesterday", ticket(TicketKind::Parking, 0, lastNight, "parked"), {0, 0, 1, 0}},
            {"flat parking sold today, inside", ticket(TicketKind::Parking, 2000, today, "valid"), {1, 0, 1, 2000}},
            {"parked yesterday, left today with a fee", ticket(TicketKind::Parking, 0, lastNight, "used", today, 15000),
                    {0, 1, 0, 15000}},
            {"parked and voided", ticket(TicketKind::Parking, 0, today, "void"), {}},
            {"used yesterday", ticket(TicketKind::Entry, 20000, lastNight, "used", lastNight), {}},
    };
    core::TicketStats all;
    for (const Case &c : cases) {
        const core::TicketStats got = core::TicketStats::of(std::vector<Ticket>{c.ticket}, now);
        EXPECT_EQ(got, c.want) << c.what;
        // add() accumulates, while of() starts from zero, so the running total must equal the sum
        // of the table.
        all.add(c.ticket, now);
    }
    // The money is 20000 for the entry, 2000 for the flat parking and 15000 for the fee.
    EXPECT_EQ(all, (core::TicketStats{2, 2, 2, 37000}));

    // The ticket sold at 23:50 and used at 00:10, seen on its sale day: sold, with its money.
    const qint64 saleDayEvening = QDateTime(QDate(2025, 6, 17), QTime(23, 59)).toMSecsSinceEpoch();
    // The status already says "used", but the use falls on 18 June, so on the 17th it is not
    // counted.
    EXPECT_EQ(core::TicketStats::of(
                      std::vector<Ticket>{ticket(TicketKind::Entry, 20000, lastNight, "used", today)}, saleDayEvening),
            (core::TicketStats{1, 0, 0, 20000}));
}

TEST(TicketIds, BatchAndTypeIdsAndPresets)
{
    base::SeededRandom random(3);
    const qint64 ms = 1750215600123;
    const QString a = core::newTicketBatchId(ms, random);
    const QString b = core::newTicketBatchId(ms, random);
    // A batch id is B, the time in base 36 in capitals, then three random characters, which keep
    // two batches made in the same millisecond apart.
    const QString stem = QStringLiteral("B") + QString::number(ms, 36).toUpper();
    EXPECT_TRUE(a.startsWith(stem)) << a.toStdString();
    EXPECT_EQ(a.size(), stem.size() + 3);
    EXPECT_EQ(a, a.toUpper());
    EXPECT_NE(a, b) << "one millisecond, two batches";
    // A type id has no random part, so the same millisecond gives the same id.
    EXPECT_EQ(core::newTicketTypeId(ms), QStringLiteral("t") + QString::number(ms, 36));

    const std::vector<TicketType> parking = core::ticketPresets(TicketKind::Parking);
    ASSERT_EQ(parking.size(), 2u);
    EXPECT_EQ(parking[0].id, u"moto");
    EXPECT_EQ(parking[0].price, 2000);
    EXPECT_FALSE(parking[0].rate);
    EXPECT_EQ(parking[1].id, u"car");
    ASSERT_TRUE(parking[1].rate);
    // The values are positional, so changing the order of TimeRate's members would change what
    // this compares. The 0 in fourth place belongs to a member carRate() leaves unset.
    EXPECT_EQ(parking[1].rate->toJson(), (core::TimeRate{5000, 5000, 60, 0, 10, 30000, 500}.toJson()));
    const std::vector<TicketType> entry = core::ticketPresets(TicketKind::Entry);
    ASSERT_EQ(entry.size(), 2u);
    EXPECT_EQ(entry[0].name + u'/' + entry[1].name, u"ຜູ້ໃຫຍ່/ເດັກນ້ອຍ");
    EXPECT_EQ(entry[1].color, 0xFFF57C00);
    // Presets must get through the same reader that drops types with blank names or bad colours.
    for (const TicketType &t : parking)
        EXPECT_TRUE(TicketType::fromJson(t.toJson()) == t) << t.id.toStdString();
}

} // namespace
