#pragma once

// Entry and parking tickets and stall-rent receipts for the receipt printer: centred texts,
// left-right rows, dashed rules, the ticket's QR and a black banner stacked down a white page
// of 576 (80 mm) or 384 pixels, the texts 1.3 times larger on the wide page. Kept in grey
// (not made black and white): the printer path decides which pixels print. The thread that
// has the application object.

#include "core/rent/rent_payment.h"
#include "core/rent/tenant.h"
#include "core/render/picture.h"
#include "core/tickets/ticket.h"

#include <QByteArray>
#include <QString>

namespace core {

Picture buildTicketPicture(const Ticket &ticket, const QString &currencyWord, const QString &eventLine,
        const QString &shopId, const QString &shopName, bool is80mm);
QByteArray buildTicketPng(const Ticket &ticket, const QString &currencyWord, const QString &eventLine,
        const QString &shopId, const QString &shopName, bool is80mm);

// `wide`: the 576-pixel page.
Picture buildRentReceiptPicture(const QString &currencyWord, const RentPayment &payment,
        const QString &shopName, const Tenant &tenant, bool wide = false);
QByteArray buildRentReceiptPng(const QString &currencyWord, const RentPayment &payment,
        const QString &shopName, const Tenant &tenant, bool wide = false);

} // namespace core
