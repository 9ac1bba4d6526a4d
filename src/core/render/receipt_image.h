#pragma once

// The customer receipt of a sale as one receipt-width black-and-white PNG, and the three other
// documents drawn from an order by the same builder: the check bill handed to a table before
// payment (`provisional`), the copies of a receipt printed twice (`copyLabel`), and the claim
// ticket of a held bill or job ticket (`ticket`: deposit and balance due on pick-up, no VAT).
// Takes the tax settings from the request and the currency from the order's amounts; keeps
// nothing afterwards. The thread that has the application object.

#include "core/common/ordered_map.h"
#include "core/render/picture.h"
#include "core/sale/order.h"
#include "core/tables/table_zone.h"
#include "core/tax/tax_settings.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace core {

struct CartItem;

// The held-bill block of a claim ticket, filled by the sale screen from the held bill.
struct HoldTicketPrint
{
    QString kindTitle; // the ticket title of the held bill's kind
    QString numberLabel; // holdLabel of its number
    QString customerName;
    QString phone;
    QString note; // details of the job
    qint64 dueMs = 0; // promised pick-up time; 0 for none
    base::Money deposit;
    QString depositMethod = QStringLiteral("Cash"); // any other method reads as a transfer
};

struct ReceiptRequest
{
    std::optional<QImage> logo;
    Order order;
    bool hasPayQr = false; // the print service prints a payment or status QR below: caption only
    QString address;
    QString shopName;
    QString phone;
    bool is80mm = true;
    std::optional<QImage> qr; // a QR picture drawn at the end
    bool provisional = false; // check bill: not paid yet
    QString unitLabel = QStringLiteral("ໂຕະ"); // before a table number when there are no zones
    std::optional<QList<TableZone>> zones;
    QString copyLabel; // "ໃບລູກຄ້າ" / "ໃບຮ້ານ" when two copies are printed
    bool queueCorner = false; // queue number boxed beside the date
    std::optional<TextMap> categoryLabels; // group lines by category under these headers
    std::optional<HoldTicketPrint> ticket;
    TaxSettings tax; // the shop's tax settings in force
};

// The receipt's display list, for painting elsewhere and for tests.
Picture buildReceiptPicture(const ReceiptRequest &request);
QByteArray buildReceiptPng(const ReceiptRequest &request);

// The receipt's category headers from the preference `category_labels` (a JSON list of
// {"value", "label"} maps), in list order. Bad JSON or another shape gives an empty map.
TextMap receiptCategoryLabels(const std::optional<QString> &json);

// "R-" and the held bill's number, at least four digits ("R-0007", "R-12345").
QString holdLabel(qint64 number);

// The Lao name of a payment method; an unknown method as it is.
QString payLabelLao(const QString &method);

// The detail line of a cart line: serial, variant, size, ice, toppings, the line it belongs to
// and the note, joined by " · "; empty when none.
QString itemDetail(const CartItem &line);

} // namespace core
