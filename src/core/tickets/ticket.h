#pragma once

// Entry and parking tickets: the ticket types a shop sells, the issued ticket (one document
// of the shop's `tickets` collection, its code as the id), the ten-character code with its
// check character, the QR payload printed on a ticket, and the verdict a gate reaches on its
// own when the server cannot be asked. Amounts are whole units of the shop's currency, as
// the stored documents carry them. Value types and pure functions; any thread.

#include "base/json.h"
#include "core/tables/time_rate.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace base {
class Random;
}

namespace core {

enum class TicketKind { Entry, Parking };

// "entry" or "parking"; reading, exactly "parking" is parking and anything else entry.
QString ticketKindKey(TicketKind kind);
TicketKind ticketKindFromJson(const base::Json &value);

// What a gate makes of a scanned ticket. Screens switch on it: the order is fixed.
enum class ScanVerdict {
    Ok, // valid, admitted (or just admitted); a parked car may leave
    Collect, // an open timed parking ticket: its fee is due before the car leaves
    Used,
    Voided,
    Unknown, // a well-formed code no ticket has
    OtherShop, // a QR payload naming another shop
    Invalid, // neither a ticket code nor a ticket QR payload
};

struct TicketType;

// The changes of TicketType::copyWith; an unset member keeps the type's value. `rate` set to
// an empty optional removes the tariff.
struct TicketTypeChanges
{
    std::optional<QString> name;
    std::optional<TicketKind> kind;
    std::optional<qint64> price;
    std::optional<std::optional<TimeRate>> rate;
    std::optional<QString> icon;
    std::optional<quint32> color;
    std::optional<bool> active;
};

// A kind of ticket the shop sells (shop configuration `ticketTypes`).
struct TicketType
{
    static constexpr quint32 kDefaultColor = 0xFF6D4AAB;

    QString id;
    QString name; // trimmed, not empty
    TicketKind kind = TicketKind::Entry;
    qint64 price = 0; // one ticket; 0 when not positive
    std::optional<TimeRate> rate; // parking types only
    QString icon = QStringLiteral("ticket"); // key of the picture, see iconName()
    quint32 color = kDefaultColor; // ARGB
    bool active = true;

    // None for a value that is not a map, an empty id, a blank name, or a `color` that is not
    // a number.
    static std::optional<TicketType> fromJson(const base::Json &value);
    base::Json toJson() const;

    // The icon font's picture of the icon key; the admission ticket for an unknown key.
    QString iconName() const;
    QColor colorValue() const;
    // A timed parking type: its hourly price ("5,000/ຊມ", the first hour's when no hourly
    // price is set); any other: "20,000 ກີບ".
    QString priceText(const QString &currencyWord) const;
    // The same id with the changes laid over.
    TicketType copyWith(const TicketTypeChanges &changes) const;

    friend bool operator==(const TicketType &, const TicketType &) = default;
};

// The shop configuration's `ticketTypes` in stored order; unreadable entries are dropped.
std::vector<TicketType> ticketTypesFromConfig(const base::Json &config);

struct Ticket
{
    QString code; // ten characters; also the ticket's document id
    QString typeId; // the TicketType it was sold as
    QString typeName; // the ticket type's name at the time of sale
    TicketKind kind = TicketKind::Entry;
    qint64 price = 0; // paid at sale; 0 for a parking ticket charged by time
    std::optional<TimeRate> rate; // the tariff of a timed parking ticket
    QString plate; // vehicle plate, trimmed and upper-case; may be empty
    qint64 issuedMs = 0; // time of sale, the start of the parking time
    QString status = QStringLiteral("valid"); // "valid", "parked", "used" or "void"
    qint64 usedMs = 0; // admission or exit; 0 until used
    QString usedBy; // "<gate> · <staff>", the staff alone, or empty
    qint64 fee = 0; // parking fee taken at exit
    QString by; // who sold it
    QString batch; // the sale that issued it with others

    // A new ticket of `type` with a fresh code from `random` (the secure source in the
    // product): a timed parking type issues "parked" tickets at price 0 with its tariff,
    // every other type "valid" tickets at its price.
    static Ticket issue(const TicketType &type, const QString &batch, const QString &by, qint64 nowMs,
                        const QString &plate, base::Random &random);
    // A copy marked "used" at `usedMs` by `usedBy`, with `fee`.
    Ticket used(qint64 usedMs, const QString &usedBy, qint64 fee = 0) const;
    // "valid" or "parked".
    bool open() const;
    // The time fee at `nowMs` by the ticket's own tariff; 0 without one or before the issue.
    qint64 feeAt(qint64 nowMs) const;

    // None for a value that is not a map, a code failing isTicketCode, or a number field
    // holding anything but a number: one damaged document never stops a list from loading.
    static std::optional<Ticket> fromJson(const base::Json &value);
    base::Json toJson() const;

    friend bool operator==(const Ticket &, const Ticket &) = default;
};

// A sale's batch id: "B" + `nowMs` in base 36, upper case, then three characters of
// `random` (0-9, A-Z), so two counters selling in one millisecond never share a batch.
QString newTicketBatchId(qint64 nowMs, base::Random &random);
// The icon keys in the order a picker offers them, and the colours offered for a type.
QStringList ticketIconKeys();
std::vector<quint32> ticketTypeColors();
// A new ticket type's id: "t" + `nowMs` in base 36, lower case.
QString newTicketTypeId(qint64 nowMs);
// The ready-made types offered while a shop has none: adults and children for an event or a
// venue; motorbikes (flat, paid on entry) and cars (by the hour) for parking. All active.
std::vector<TicketType> ticketPresets(TicketKind kind);

// The day's figures of a set of tickets at `nowMs`, by the local calendar day (no cut-off):
// voided tickets count nowhere; sold and their prices by the issue day, used and their fees by
// the day of use; inside is every open parking ticket.
// The local calendar day that holds a time, as the epoch milliseconds it spans: worked out
// once for a whole set of tickets.
struct TicketDay
{
    explicit TicketDay(qint64 nowMs);
    bool holds(qint64 ms) const { return ms >= startMs && ms < endMs; }
    qint64 startMs = 0;
    qint64 endMs = 0;
};

struct TicketStats
{
    int sold = 0;
    int used = 0;
    int inside = 0;
    qint64 money = 0;

    template <typename Range> static TicketStats of(const Range &tickets, qint64 nowMs)
    {
        TicketStats s;
        const TicketDay day(nowMs);
        for (const Ticket &t : tickets)
            s.add(t, day);
        return s;
    }
    void add(const Ticket &ticket, qint64 nowMs) { add(ticket, TicketDay(nowMs)); }
    void add(const Ticket &ticket, const TicketDay &day);
    friend bool operator==(const TicketStats &, const TicketStats &) = default;
};

// Whether two epoch-millisecond times fall on one local calendar day.
bool sameTicketDay(qint64 aMs, qint64 bMs);

// The code alphabet: digits and upper-case letters without I, L, O and U.
inline constexpr QStringView kTicketAlphabet = u"0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Nine characters drawn from `random` (positions 0 to 31) and their check character.
QString newTicketCode(base::Random &random);
// Ten alphabet characters (upper case) ending in the check character of the first nine.
bool isTicketCode(const QString &text);
// Typed text as a code: upper case, without blanks and "-", O read as 0, I and L as 1. Not
// checked.
QString normalizeTicketCode(const QString &text);

// What a ticket's QR holds: "VXT:" + shop id + ":" + code.
QString ticketQr(const QString &shopId, const QString &code);

// A ten-character code in groups of 4, 4 and 2 joined by "-" ("1234-5678-9D"); any other text
// unchanged.
QString prettyTicketCode(const QString &code);

// A scanned or typed text: a QR payload gives (shop id, code); a bare code gives ("", code).
// A payload whose code fails its check is no ticket (never read again as a bare code).
std::optional<std::pair<QString, QString>> parseTicketQr(const QString &text);

// The gate's own verdict when the server gives none: `lookup` finds the device's copy of a
// ticket by its code.
using TicketLookup = std::function<std::optional<Ticket>(const QString &code)>;
ScanVerdict localVerdict(const TicketLookup &lookup, const QString &text, const QString &ownShopId);

} // namespace core
