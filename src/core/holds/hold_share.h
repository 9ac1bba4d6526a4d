#pragma once

// What a held bill becomes when it is handed to the customer: the status message, the
// order-shaped record the receipt printer draws, and the content of the A5 ticket. Only
// printed or shared, never stored. Stateless; event-loop thread (money texts read the shop
// currency).

#include "core/holds/hold_ticket.h"
#include "core/render/hold_a5_data.h"
#include "core/sale/order.h"

#include <QImage>
#include <QString>

#include <optional>

namespace core {

// "ສະບາຍດີ <name>", the title, label, shop and step, the amount still due while open, and
// "ເບິ່ງສະຖານະ: <link>", one per line.
QString holdLinkMessage(const HoldTicket &ticket, const QString &statusUrl,
        const QString &shopName);

// The after-create dialog's title ("ອອກໃບຮັບເຄື່ອງ R-0001 ແລ້ວ") and grey line.
QString holdShareTitle(const HoldTicket &ticket);
QString holdShareLine(const HoldTicket &ticket);

// The ticket as an order for the receipt printer: "Pending", the kind's title as order type.
Order holdPseudoOrder(const HoldTicket &ticket, const QString &currency);

// The shop values the A5 ticket carries beside the ticket's own.
struct HoldA5Shop
{
    QString name;
    QString address;
    QString phone;
    QString terms;
    std::optional<QImage> logo;
    std::optional<QImage> statusQr;
};
HoldA5Data holdA5Data(const HoldTicket &ticket, const HoldA5Shop &shop, const QString &currency);
// The line of the A5 ticket: unit price and the detail of variant, serial and note.
HoldA5Line holdA5Line(const CartItem &line);

QString holdPrintJobName(const HoldTicket &ticket); // "Vexlo_R-0001"
QString holdImageName(const HoldTicket &ticket); // "R-0001.png"
QString holdImageShareText(const HoldTicket &ticket, const QString &statusUrl);

} // namespace core
