#pragma once

// Entry and parking tickets as the printed ticket reads them: the issued ticket, its QR
// payload and the grouped form of its code. Value types; any thread.

#include "core/tables/time_rate.h"

#include <QString>

#include <optional>

namespace core {

enum class TicketKind { Entry, Parking };

struct Ticket
{
    QString code; // ten characters; also the ticket's document id
    QString typeName; // the ticket type's name at the time of sale
    TicketKind kind = TicketKind::Entry;
    qint64 price = 0; // paid at sale; 0 for a parking ticket charged by time
    std::optional<TimeRate> rate; // the tariff of a timed parking ticket
    QString plate; // vehicle plate; may be empty
    qint64 issuedMs = 0; // time of sale, the start of the parking time
};

// What a ticket's QR holds: "VXT:" + shop id + ":" + code.
QString ticketQr(const QString &shopId, const QString &code);

// A ten-character code in groups of 4, 4 and 2 joined by "-" ("1234-5678-9D"); any other text
// unchanged.
QString prettyTicketCode(const QString &code);

} // namespace core
