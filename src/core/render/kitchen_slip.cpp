/*
 * Lays out one kitchen slip from top to bottom and returns it as a picture or as PNG bytes. The
 * picture builder starts from the receipt geometry, changes its spacing and then feeds a
 * ReceiptKit, so the order of the kit calls is the order on paper and finish() has to come last.
 * The PNG builder renders that same picture, which keeps both outputs to one layout.
 */
#include "core/render/kitchen_slip.h"

#include "core/common/image_png.h"
#include "core/render/receipt_image.h"
#include "core/render/receipt_kit.h"
#include "core/sale/cart_item.h"

namespace core {

namespace {

// Only the spacing and the dash colour differ from a receipt; the other fields, such as the paper
// width, keep the receipt's values, so a change to the receipt geometry reaches this slip too.
ReceiptGeometry kitchenGeometry(bool is80mm)
{
    ReceiptGeometry g = ReceiptGeometry::receipt(is80mm);
    g.gap = is80mm ? 7 : 5;
    g.topPad = is80mm ? 16 : 12;
    g.bottomPad = is80mm ? 24 : 16;
    g.dashColor = kSlipGrey;
    return g;
}

// Empty for every status other than these three, and the caller then leaves out the line together
// with the space above it.
QString paymentStateText(const QString &status)
{
    if (status == u"cod")
        return QStringLiteral("ຈ່າຍປາຍທາງ (COD)");
    if (status == u"pending_verify")
        return QStringLiteral("⏳ ໂອນແລ້ວ — ລໍກວດສະລິບ");
    if (status == u"paid")
        return QStringLiteral("ຈ່າຍແລ້ວ (ໂອນ)");
    return {};
}

} // namespace

Picture buildKitchenPicture(const Order &order, const QString &stationName, bool is80mm,
        const QList<TableZone> &zones)
{
    const ReceiptGeometry g = kitchenGeometry(is80mm);
    ReceiptKit kit(g);
    const double title = is80mm ? 34 : 26;
    const double queue = is80mm ? 56 : 42;
    const double info = is80mm ? 20 : 16;
    const double table = is80mm ? 40 : 30;
    const double state = is80mm ? 30 : 24;
    const double row = is80mm ? 30 : 24;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const MkOptions grey{.c = kSlipGrey};

    kit.center(kit.mk(stationName.isEmpty() ? QStringLiteral("ໃບຄົວ / ອໍເດີ")
                                            : QStringLiteral("ໃບຄົວ · ") + stationName,
            title, {.a = centre, .w = 700}));
    kit.space(g.gap);
    // A queue number of 0 or less prints no queue line.
    if (order.queueNumber > 0) {
        kit.center(kit.mk(QStringLiteral("ຄິວ #") + QString::number(order.queueNumber), queue,
                {.a = centre, .w = 700}));
        kit.space(2);
    }
    kit.left(kit.mk(order.date.toQDateTime().toString(QStringLiteral("dd/MM HH:mm")), info, grey));
    if (order.tableName && !order.tableName->isEmpty()) {
        QString rest = *order.tableName;
        // Cuts the first "Table " (six characters, wherever it stands) before the zone lookup, so
        // "Table 5" reaches tableDisplay as "5".
        if (const qsizetype at = rest.indexOf(u"Table "); at >= 0)
            rest.remove(at, 6);
        kit.space(2);
        kit.center(kit.mk(tableDisplay(rest, zones), table, {.a = centre, .w = 700}));
    } else {
        // The order type stands in only when the table name is missing or empty; the two are never
        // printed together.
        kit.left(kit.mk(order.orderType, info, grey));
    }
    if (const QString paid = paymentStateText(order.paymentStatus); !paid.isEmpty()) {
        kit.space(3);
        kit.center(kit.mk(paid, state, {.a = centre, .w = 700}));
    }
    kit.space(g.gap);
    kit.dashed();
    for (const CartItem &line : order.items) {
        // The name is held to 78% of the content width, which leaves the remaining 22% of the row
        // to the quantity.
        kit.rowLR(kit.mk(line.product.name, row, {.maxW = 0.78 * kit.contentWidth(), .w = 700}),
                kit.mk(u'x' + QString::number(line.quantity), row, {.a = Qt::AlignRight, .w = 700}));
        if (const QString detail = itemDetail(line); !detail.isEmpty())
            kit.left(kit.mk(QStringLiteral("   ") + detail, info, grey));
        kit.space(g.gap);
    }
    kit.dashed();
    kit.space(is80mm ? 16 : 10);
    return kit.finish();
}

QByteArray buildKitchenPng(const Order &order, const QString &stationName, bool is80mm,
        const QList<TableZone> &zones)
{
    return imageToPng(buildKitchenPicture(order, stationName, is80mm, zones).toImage());
}

} // namespace core
