/*
 * Composes parking or entry tickets and rent receipts as tall, narrow pictures and encodes them as
 * PNG. Each builder makes one TicketDoc and calls its methods from top to bottom; every call
 * places its element at the running height and moves that height down, so the order of calls is
 * the order on paper. picture() comes last, since only then is the full height known. The PNG
 * functions build the same picture and pass it to toPng, which throws when encoding yields
 * nothing.
 */
#include "core/render/ticket_image.h"

#include "base/error.h"
#include "core/common/image_png.h"
#include "core/render/label_code.h"
#include "core/render/label_style.h"
#include "core/render/text_box.h"
#include "core/rent/rent_periods.h"
#include "core/tables/service_line.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kTicketBlack = 0xFF000000;

// Shown in the machine's time zone: 0 reads 01/01/1970 07:00 at UTC+7.
QString localTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// One page being composed: every element is laid out when added, at the running height y, so
// the page's height is known before it is rendered.
class TicketDoc
{
public:
    // A width of 576 gets margins of 22 and leaves 532 inside; 384 gets 14 and leaves 356. The
    // height of 0 is a placeholder until picture() sets it.
    explicit TicketDoc(double width)
        : _width(width), _margin(width > 400 ? 22 : 14), _picture(QSizeF(width, 0))
    { }

    double inner() const { return _width - 2 * _margin; }

    void gap(double h) { _y += h; }

    // Centred between the margins; an empty text adds nothing, not even height.
    void text(const QString &text, double size, bool bold = false, bool fit = false, int maxLines = 2)
    {
        if (text.trimmed().isEmpty())
            return;
        // With `fit` set, maxLines is not used.
        const TextBox box = fit ? labelFitText(text, size, inner(), bold)
                                : labelText(text, size, inner(), bold, maxLines);
        _picture.addText(box, QPointF(_margin + (inner() - box.width()) / 2, _y));
        _y += box.height() + 2;
    }

    void row(const QString &left, const QString &right, double size, bool bold = false)
    {
        // The right text is laid out first because the left one gets what remains. With 532 inside
        // and a right text 200 wide, the left may use 532 - 200 - 8 = 324.
        const TextBox r = labelText(right, size, 0.66 * inner(), bold, 2);
        TextStyle style;
        style.pixelSize = size;
        style.weight = bold ? 700 : 400;
        style.lineHeight = 1.1;
        // A maxWidth of 0 or less would mean no limit to TextBox, so a crowded left text is held
        // to at least 1.
        style.maxWidth = std::max(1.0, inner() - r.width() - 8);
        style.maxLines = 2;
        const TextBox l(left, style);
        _picture.addText(l, QPointF(_margin, _y));
        _picture.addText(r, QPointF(_width - _margin - r.width(), _y));
        _y += std::max(l.height(), r.height()) + 3;
    }

    // Dashes of 7 every 12 pixels from the left margin, the last one cut at the right margin.
    void line()
    {
        const double y = _y + 4;
        const double end = _width - _margin;
        // At width 576 the dashes run from 22 to 554: the last starts at 550 and is cut from 557
        // to 554.
        for (double x = _margin; x < end; x += 12)
            _picture.addLine(QLineF(x, y, std::min(x + 7, end), y), 2, kTicketBlack);
        _y += 10;
    }

    // Whole-pixel modules (at most 12), centred in the square.
    void qr(const QString &payload, double side)
    {
        // The height moves on by the whole square, however much of it the modules fill.
        paintLabelCode(_picture, payload, QStringLiteral("qr"), QRectF((_width - side) / 2, _y, side, side), 3);
        _y += side + 4;
    }

    // Unlike text(), this draws its bar even for an empty text. The white text has 8 pixels free
    // at each side and 6 above and below.
    void banner(const QString &text, double size)
    {
        TextStyle style;
        style.pixelSize = size;
        style.weight = 700;
        style.color = kWhite;
        style.align = Qt::AlignHCenter;
        style.lineHeight = 1.15;
        style.maxWidth = inner() - 16;
        style.maxLines = 2;
        const TextBox box(text, style);
        // The bar is added before the text so that the text is painted over it.
        _picture.addRect(QRectF(_margin, _y, inner(), box.height() + 12), kTicketBlack, 0, 10);
        _picture.addText(box, QPointF(_margin + (inner() - box.width()) / 2, _y + 6));
        _y += box.height() + 12 + 6;
    }

    // Sets the height on a copy, with 18 pixels of blank paper at the end, rounded up to whole
    // pixels: a running height of 600.3 gives 619.
    Picture picture() const
    {
        Picture p = _picture;
        p.setSize(QSizeF(_width, std::ceil(_y + 18)));
        return p;
    }

private:
    double _width;
    double _margin;
    double _y = 0;
    Picture _picture;
};

QByteArray toPng(const Picture &picture)
{
    const QByteArray png = encodePng(picture.toImage());
    if (png.isEmpty())
        throw base::Error(QStringLiteral("ສ້າງຮູບປີ້ບໍ່ໄດ້"), QStringLiteral("ticket picture not encoded"));
    return png;
}

} // namespace

Picture buildTicketPicture(const Ticket &ticket, const QString &currencyWord, const QString &eventLine,
        const QString &shopId, const QString &shopName, bool is80mm)
{
    TicketDoc d(is80mm ? 576 : 384);
    // Text sizes grow by 1.3 while the paper grows by 1.5 (384 to 576), so a wide line holds more
    // characters.
    const double s = is80mm ? 1.3 : 1;
    const bool parking = ticket.kind == TicketKind::Parking;
    d.gap(6);
    d.text(shopName, 20 * s, true);
    d.text(eventLine, 18 * s);
    d.gap(4);
    d.banner(ticket.typeName, 30 * s);
    // A ticket without a plate gets no plate line, and what follows moves up.
    if (!ticket.plate.isEmpty())
        d.text(QStringLiteral("ທະບຽນ ") + ticket.plate, 28 * s, true, true);
    d.qr(ticketQr(shopId, ticket.code), 0.78 * d.inner());
    d.text(prettyTicketCode(ticket.code), 26 * s, true, true);
    d.line();
    d.row(parking ? QStringLiteral("ເວລາເຂົ້າ") : QStringLiteral("ອອກປີ້"), localTime(ticket.issuedMs), 19 * s);
    // A ticket with a rate shows the rate and its description; without one it shows its fixed
    // price.
    if (ticket.rate) {
        const TimeRate &rate = *ticket.rate;
        // A rate with no further hourly price shows the first hour's instead: perHour 0 and
        // firstHour 5000 print 5000.
        const qint64 hourly = rate.perHour < 1 ? rate.firstHour : rate.perHour;
        d.row(QStringLiteral("ອັດຕາ"), svcMoney(hourly) + u' ' + currencyWord + QStringLiteral("/ຊມ"),
                19 * s);
        d.text(rate.describe(currencyWord), 16 * s, false, false, 3);
    } else {
        d.row(QStringLiteral("ລາຄາ"), svcMoney(ticket.price) + u' ' + currencyWord, 22 * s, true);
    }
    d.line();
    d.text(parking ? QStringLiteral("ຮັກສາປີ້ໄວ້ ສະແກນຕອນອອກ") : QStringLiteral("ໃຊ້ເຂົ້າໄດ້ 1 ເທື່ອ"), 17 * s, false,
            false, 3);
    return d.picture();
}

QByteArray buildTicketPng(const Ticket &ticket, const QString &currencyWord, const QString &eventLine,
        const QString &shopId, const QString &shopName, bool is80mm)
{
    return toPng(buildTicketPicture(ticket, currencyWord, eventLine, shopId, shopName, is80mm));
}

Picture buildRentReceiptPicture(const QString &currencyWord, const RentPayment &payment,
        const QString &shopName, const Tenant &tenant, bool wide)
{
    TicketDoc d(wide ? 576 : 384);
    const double s = wide ? 1.3 : 1;
    d.gap(6);
    d.text(shopName, 22 * s, true);
    d.text(QStringLiteral("ໃບຮັບເງິນຄ່າເຊົ່າ"), 20 * s);
    d.gap(4);
    d.banner(tenant.stall, 34 * s);
    d.text(tenant.name, 22 * s, true);
    d.line();
    d.row(QStringLiteral("ເລກທີ"), payment.receiptNo(), 19 * s);
    d.row(QStringLiteral("ວັນທີ"), localTime(payment.ms), 19 * s);
    d.row(QStringLiteral("ງວດ"), periodsSummary(tenant, payment.periods), 19 * s);
    d.row(QStringLiteral("ອັດຕາ"), svcMoney(tenant.rate) + u'/' + tenant.unit(), 19 * s);
    d.line();
    d.row(QStringLiteral("ລວມຮັບ"), svcMoney(payment.amount) + u' ' + currencyWord, 26 * s, true);
    // Any method other than exactly "Transfer" is printed as cash.
    d.row(QStringLiteral("ຊຳລະ"),
            payment.method == u"Transfer" ? QStringLiteral("ໂອນ / QR") : QStringLiteral("ເງິນສົດ"), 19 * s);
    // The receiver's row is left out when no name was recorded.
    if (!payment.by.isEmpty())
        d.row(QStringLiteral("ຜູ້ຮັບເງິນ"), payment.by, 19 * s);
    d.line();
    d.text(QStringLiteral("ຂອບໃຈ"), 18 * s);
    return d.picture();
}

QByteArray buildRentReceiptPng(const QString &currencyWord, const RentPayment &payment,
        const QString &shopName, const Tenant &tenant, bool wide)
{
    return toPng(buildRentReceiptPicture(currencyWord, payment, shopName, tenant, wide));
}

} // namespace core
