/*
 * Draws a one-page hold ticket in one of four designs and can encode it as PNG. buildHoldA5Png
 * calls holdA5Picture, which creates an A5Painter for the data, runs the design matching the style
 * name and takes the finished page out. A design places its header at fixed coordinates, gives the
 * shared table a start and a bottom limit, and hangs the totals and notes from the y that the
 * table returns, while the signatures stay at fixed heights. The painter's primitives append to
 * the same page, so the order of calls decides what lies on top.
 */
#include "core/render/hold_a5.h"

#include "base/money.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <optional>

namespace core {

namespace {

// Colours are written 0xAARRGGBB. The leading FF makes these opaque; withAlpha swaps that byte for
// a translucent variant.
constexpr QRgb kA5Ink = 0xFF1E1E1E;
constexpr QRgb kGrey = 0xFF6B6B6B;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kPaleNumber = 0xFFD9D9D9;

constexpr QRgb kNavy = 0xFF1E3A6E;
constexpr QRgb kPaleBlue = 0xFFE8EDF6;
constexpr QRgb kClassicRed = 0xFFC62828;
constexpr QRgb kOrange = 0xFFF57C00;
constexpr QRgb kPaleOrange = 0xFFFFF6EC;
constexpr QRgb kDepositGreen = 0xFF2E7D32;
constexpr QRgb kBandGrey = 0xFFE6E6E6;

// Replaces the colour's own alpha rather than multiplying it. The opacity must lie within 0 to 1,
// since qRgba keeps just the low byte of the alpha: 0.5 gives 127.5, rounded to 128.
QRgb withAlpha(QRgb color, double opacity)
{
    return qRgba(qRed(color), qGreen(color), qBlue(color), int(std::lround(255 * opacity)));
}

// Callers fill this with designated initialisers, which C++ accepts only in declaration order, so
// moving a field breaks them. The same holds for TableOptions.
struct TextOptions
{
    bool bold = false;
    QRgb col = kA5Ink;
    int lines = 0; // 0: no limit
    double maxW = 0; // 0: the page width
};

struct TableOptions
{
    // Puts an English caption under each Lao one and raises the header from 58 to 78.
    bool english = false;
    // Colour of the column lines and the outer frame. Unset draws neither, and filler rows then
    // stay without numbers too.
    std::optional<QRgb> grid;
    // False drops the number column, and the description starts at the table's left edge.
    bool numbers = true;
    // Height of a row without a detail line; a detail adds 24.
    double rowH = 58;
    // Fill behind the second, fourth and further even rows; unset leaves the rows unfilled.
    std::optional<QRgb> zebra;
};

// The primitives the four designs are drawn with, on one page of one ticket. A text is placed
// by the top left of its laid-out box, in the bundled Lao family at line height 1.25.
class A5Painter
{
public:
    // The white background must be the first item, because anything added before it would be
    // covered.
    explicit A5Painter(const HoldA5Data &data)
        : _d(data)
        , _page(QSizeF(kHoldA5Width, kHoldA5Height))
    {
        _page.addRect(QRectF(0, 0, kHoldA5Width, kHoldA5Height), kWhite);
    }

    // Moves the page out, so call it once, after the design has been drawn.
    Picture take() { return std::move(_page); }

    void classic();
    void modern();
    void minimal();
    void formal();

private:
    // Lays a text out without placing it. The designs also use it to measure a label before
    // drawing a shape around it, which works only if size and weight match the later drawing call.
    static TextBox tp(const QString &text, bool bold, double size, QRgb col = kA5Ink, int lines = 0, double maxW = 0)
    {
        TextStyle s;
        s.pixelSize = size;
        s.weight = bold ? 700 : 400;
        s.color = col;
        s.lineHeight = 1.25;
        s.maxWidth = maxW > 0 ? maxW : kHoldA5Width;
        s.maxLines = lines;
        return TextBox(text, s);
    }
    // Returns the laid-out height, so that a caller can put the next item below a text that may
    // take several lines.
    double text(const QString &t, double x, double y, double size, const TextOptions &o = {})
    {
        const TextBox box = tp(t, o.bold, size, o.col, o.lines, o.maxW);
        _page.addText(box, QPointF(x, y));
        return box.height();
    }
    // Here x is the right edge: the measured width is subtracted, so longer values grow to the
    // left.
    void right(const QString &t, double x, double y, double size, bool bold = false, QRgb col = kA5Ink)
    {
        const TextBox box = tp(t, bold, size, col);
        _page.addText(box, QPointF(x - box.width(), y));
    }
    void center(const QString &t, double x, double y, double size, bool bold = false, QRgb col = kA5Ink)
    {
        const TextBox box = tp(t, bold, size, col);
        _page.addText(box, QPointF(x - box.width() / 2, y));
    }
    void line(QRgb col, double x1, double y1, double x2, double y2, double width = 1.5)
    {
        _page.addLine(QLineF(x1, y1, x2, y2), width, col);
    }
    // Each dot is a 2.8 square with corner radius 1.4, hence a circle, centred on y and 9 from the
    // next. The end x2 is excluded: from 84 to 484 there are 45 dots, the last at 480.
    void dotted(QRgb col, double x1, double x2, double y)
    {
        for (double x = x1; x < x2; x += 9)
            _page.addRect(QRectF(x - 1.4, y - 1.4, 2.8, 2.8), col, 0, 1.4);
    }
    // Fill and outline are independent, and either may be absent. A width of 0 asks addRect for a
    // filled shape, a positive one for an outline. The fill goes first so that it does not cover
    // the inner half of the outline.
    void box(const QRectF &r, std::optional<QRgb> fill, double radius = 0, std::optional<QRgb> stroke = {},
            double w = 1.5)
    {
        if (fill)
            _page.addRect(r, *fill, 0, radius);
        if (stroke)
            _page.addRect(r, *stroke, w, radius);
    }
    // Fits the picture into r by the smaller of the two ratios and centres it, keeping its
    // proportions; small pictures are enlarged. A 200 × 100 image in a 140 square is scaled by 0.7
    // to 140 × 70, leaving 35 above and below. The null test also prevents a division by zero.
    void image(const QImage &img, const QRectF &r)
    {
        if (img.isNull())
            return;
        const double scale = std::min(r.width() / img.width(), r.height() / img.height());
        const QSizeF size(img.width() * scale, img.height() * scale);
        _page.addImage(img, QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), true);
    }
    // The monogram stands in when no logo is set. A 140 square gets corners of radius 28 and a
    // letter of size 70.
    void logoOrMonogram(const QRectF &r, QRgb bg, QRgb fg)
    {
        if (_d.logo) {
            image(*_d.logo, r);
            return;
        }
        box(r, bg, r.width() / 5);
        // At line height 1.25 a letter half as tall as the square has a box of 0.625 of its
        // height, leaving about 0.19 on either side, so a top offset of 0.18 puts it close to the
        // middle.
        center(holdA5Monogram(_d.shopName), r.center().x(), r.top() + 0.18 * r.height(), r.height() / 2, true, fg);
    }
    // The y is that of the dotted line, not the top of a box: the blank brackets begin 10 below it
    // and the caption 44 below.
    void signature(const QString &caption, QRgb col, double x, double width, double y)
    {
        dotted(col, x + 20, x + width - 20, y);
        center(QStringLiteral("( ") + QString(30, QLatin1Char(' ')) + QStringLiteral(" )"), x + width / 2, y + 10,
                22, false, kGrey);
        center(caption, x + width / 2, y + 44, 23, true, col);
    }
    // The frame's height of 174 is the 150 code plus 12 above and below. Without a frame the
    // contents keep the same positions.
    void notesAndQr(QRgb col, double x, double y, double width, bool framed = true)
    {
        if (framed)
            box(QRectF(x, y, width, 174), std::nullopt, 10, withAlpha(col, 0.5), 1.2);
        const double titleH = text(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ"), x + 16, y + 12, 21, {.bold = true, .col = col});
        // With a code the text ends 178 before the right edge, 16 short of the code, which starts
        // 162 before it. At width 618 this leaves 424 for the text.
        const double textW = _d.statusQr ? width - 194 : width - 24;
        const QString terms = _d.terms.trimmed();
        const double ty = y + 12 + titleH + 4;
        // Terms made of spaces alone count as empty and give way to the standard request to keep
        // the ticket. The limit of 4 lines at size 19 takes about 95, which fits under the title
        // within the 174 frame.
        if (!terms.isEmpty())
            text(terms, x + 16, ty, 19, {.col = kGrey, .lines = 4, .maxW = textW});
        else
            text(QStringLiteral("ກະລຸນາເກັບໃບນີ້ໄວ້ ນຳມາຕອນມາຮັບ"), x + 16, ty, 19, {.col = kGrey, .lines = 2, .maxW = textW});
        if (_d.statusQr)
            image(*_d.statusQr, QRectF(x + width - 162, y + 12, 150, 150));
    }
    // Only the exact text "Cash" is shown as cash; any other value, an empty one included, is
    // shown as a transfer.
    QString depLabel() const
    {
        return _d.depositMethod == u"Cash" ? QStringLiteral("ເງິນສົດ") : QStringLiteral("ໂອນ");
    }
    double table(QRgb headFill, QRgb headText, QRgb rule, double x, double y, double width, double bottom,
            const TableOptions &o = {});

    // Shared by the designs.
    bool hasDeposit() const { return _d.deposit.isPositive(); }
    QString depositRowLabel() const { return QStringLiteral("ມັດຈຳ (") + depLabel() + QLatin1Char(')'); }
    // The minus is put in front as text, so the deposit itself is expected to be positive, which
    // hasDeposit checks before the row is drawn.
    QString depositValue() const { return QStringLiteral("\u2212 ") + holdA5Money(_d.deposit); }
    // The lower bound of zero keeps a deposit larger than the total from showing as a negative
    // balance.
    base::Money balance() const { return (_d.total - _d.deposit).atLeastZero(); }
    // "Signed" refers to the currency sign appended after the amount, not to a plus or minus.
    static QString signedMoney(const base::Money &v)
    {
        return holdA5Money(v) + QLatin1Char(' ') + ccySign(v.currency());
    }
    // Empty parts are left out before joining, so no separator is left dangling. With neither
    // address nor phone the result is empty, and the callers then draw nothing.
    QString contactLine(const QString &separator) const
    {
        QStringList parts;
        if (!_d.shopAddress.isEmpty())
            parts << _d.shopAddress;
        if (!_d.shopPhone.isEmpty())
            parts << QStringLiteral("ໂທ ") + _d.shopPhone;
        return parts.join(separator);
    }

    // A reference, not a copy: the data must outlive the painter. holdA5Picture meets this by
    // keeping the painter local to one call.
    const HoldA5Data &_d;
    Picture _page;
};

// Draws the header, the ticket's lines and blank filler rows, and returns the y below the last
// row. Column edges are counted back from the right with fixed widths, and the description takes
// what remains: with x 64 and width 1112 the edges are 946, 736 and 616, and the description runs
// from 134 to 616, 482 wide.
double A5Painter::table(QRgb headFill, QRgb headText, QRgb rule, double x, double y, double width, double bottom,
        const TableOptions &o)
{
    const double r = x + width;
    const double amountX = r - 230;
    const double unitX = r - 440;
    const double qtyX = r - 560;
    const double descX = o.numbers ? x + 70 : x;
    // The modern and minimal designs draw their own rule 58 below the table's top, so a change to
    // the plain header height must be made there too.
    const double headH = o.english ? 78 : 58;
    box(QRectF(x, y, width, headH), headFill);

    struct Column
    {
        double x, w;
        const char *lao, *english;
    };
    QList<Column> columns;
    if (o.numbers)
        columns.append({x, 70, "ລຳດັບ", "No."});
    columns.append({descX, qtyX - descX, "ລາຍການ", "Description"});
    columns.append({qtyX, 120, "ຈຳນວນ", "Qty"});
    columns.append({unitX, 210, "ລາຄາ/ໜ່ວຍ", "Unit price"});
    columns.append({amountX, 230, "ຈຳນວນເງິນ", "Amount"});
    for (const Column &c : columns) {
        const double mid = c.x + c.w / 2;
        center(QString::fromUtf8(c.lao), mid, y + (o.english ? 8 : 12), 25, true, headText);
        if (o.english)
            center(QString::fromUtf8(c.english), mid, y + 44, 17, false, withAlpha(headText, 0.8));
    }

    const double top = y + headH;
    const qsizetype lineCount = _d.lines.size();
    // The number of plain rows that fit above bottom. In the classic design without a note the
    // rows start at 522 and bottom is 1334, so 812 / 58 gives 14; with a note they start at 578
    // and 13 fit.
    const qsizetype fitting = qsizetype(std::floor((bottom - top) / o.rowH));
    // The ticket's lines all get a row, even beyond bottom; the limit holds back filler rows
    // alone.
    const qsizetype rows = std::max(lineCount, fitting);
    // The text starts 14 inside its column, so taking off 24 ends it 10 before the quantity
    // column.
    const double textW = qtyX - descX - 24;
    double rowY = top;
    for (qsizetype i = 0; i < rows; ++i) {
        // Null marks a filler row, which has no texts of its own.
        const HoldA5Line *l = i < lineCount ? &_d.lines[i] : nullptr;
        const double h = o.rowH + (l && !l->detail.isEmpty() ? 24 : 0);
        // The count above assumes plain rows, so details, at 24 more each, can use up the space
        // sooner. With two details in the classic design without a note, 13 rows end at 1324 and a
        // 14th would reach 1382, so filling stops. The extra 1 absorbs rounding.
        if (!l && rowY + h > bottom + 1)
            break;
        // Painted before the row's texts, which would otherwise be hidden.
        if (o.zebra && i % 2 == 1)
            box(QRectF(x, rowY, width, h), *o.zebra);
        const QString number = QString::number(i + 1);
        if (l) {
            if (o.numbers)
                center(number, x + 35, rowY + 14, 23, false, kGrey);
            text(l->name, descX + 14, rowY + 13, 24, {.lines = 1, .maxW = textW});
            if (!l->detail.isEmpty())
                text(l->detail, descX + 14, rowY + 46, 18, {.col = kGrey, .lines = 1, .maxW = textW});
            center(holdA5Qty(l->qty), qtyX + 60, rowY + 13, 24);
            right(holdA5Money(l->unitPrice), amountX - 14, rowY + 13, 24);
            right(holdA5Money(l->amount), r - 14, rowY + 13, 24, true);
        } else if (o.numbers && o.grid) {
            // Filler rows are numbered on in a paler grey, and only when there is a grid.
            center(number, x + 35, rowY + 14, 23, false, kPaleNumber);
        }
        line(rule, x, rowY + h, r, rowY + h, 1.2);
        rowY += h;
    }
    // Comes after the rows because their final height is known only now, and so that the header
    // and zebra fills do not cover the lines.
    if (o.grid) {
        QList<double> verticals;
        if (o.numbers)
            verticals << descX;
        verticals << qtyX << unitX << amountX;
        for (double vx : verticals)
            line(*o.grid, vx, y, vx, rowY, 1.4);
        box(QRectF(x, y, width, rowY - y), std::nullopt, 0, *o.grid, 2.0);
    }
    return rowY;
}

// The content lies between 64 and 1176, which leaves equal margins of 64 on the 1240 grid.
void A5Painter::classic()
{
    logoOrMonogram(QRectF(64, 64, 140, 140), kPaleBlue, kNavy);
    text(_d.shopName, 234, 64, 40, {.bold = true, .col = kNavy, .lines = 1, .maxW = 620});
    // The phone moves down with the height of the address, which may take two lines; 122 is its
    // place when there is no address.
    double phoneY = 122;
    if (!_d.shopAddress.isEmpty())
        phoneY = 120 + text(_d.shopAddress, 234, 120, 22, {.col = kGrey, .lines = 2, .maxW = 600}) + 2;
    if (!_d.shopPhone.isEmpty())
        text(QStringLiteral("ໂທ: ") + _d.shopPhone, 234, phoneY, 22, {.col = kGrey});
    right(QStringLiteral("ເລກທີ"), 1176, 64, 20, false, kGrey);
    right(_d.numberLabel, 1176, 90, 40, true, kClassicRed);

    text(_d.kindTitle, 64, 234, 54, {.bold = true, .col = kNavy});
    right(QStringLiteral("ວັນທີ: ") + holdA5Date(_d.createdAt), 1176, 244, 23);
    if (_d.dueAt)
        right(QStringLiteral("ນັດຮັບ: ") + holdA5Date(*_d.dueAt), 1176, 276, 23, true, kClassicRed);

    const bool hasNote = !_d.note.isEmpty();
    // The customer box is made of rows 56 high, starting at 326, 382 and 438. A note adds the
    // third, which moves the bottom from 438 to 494 and the table down with it.
    const double boxBottom = hasNote ? 494 : 438;
    box(QRectF(64, 326, 150, boxBottom - 326), kPaleBlue);
    box(QRectF(64, 326, 1112, boxBottom - 326), std::nullopt, 0, kNavy, 2);
    text(QStringLiteral("ລູກຄ້າ"), 84, 342, 23, {.bold = true, .col = kNavy});
    text(QStringLiteral("ໂທ"), 84, 398, 23, {.bold = true, .col = kNavy});
    text(_d.customerName, 234, 340, 26, {.bold = true, .lines = 1, .maxW = 912});
    line(kPaleNumber, 214, 382, 1176, 382);
    text(_d.phone, 234, 396, 26, {.lines = 1, .maxW = 912});
    if (hasNote) {
        text(QStringLiteral("ລາຍລະອຽດ"), 84, 454, 21, {.bold = true, .col = kNavy});
        line(kPaleNumber, 214, 438, 1176, 438);
        text(_d.note, 234, 452, 22, {.lines = 1, .maxW = 912});
    }

    const double tableBottom = table(kNavy, kWhite, 0xFFD5DCEA, 64, boxBottom + 26, 1112, 1334,
            {.grid = 0xFFB7C3DA, .numbers = true, .rowH = 58});

    // When the table stays within 1334, the totals start at 1352 or higher. Three rows of 56 then
    // end by 1520 and the notes frame by 1526, clear of the signature line at 1620.
    const double totalsTop = tableBottom + 18;
    double y = totalsTop;
    // Captures y by reference and advances it by one row, so the order of the calls is the order
    // on the page. The strong form inverts the colours for the balance.
    const auto trow = [&](const QString &label, const QString &value, bool strong = false) {
        const QRectF r(706, y, 470, 56);
        box(r, strong ? std::optional<QRgb>(kNavy) : std::nullopt, 0, kNavy, 1.5);
        text(label, 724, y + 12, 24, {.bold = strong, .col = strong ? kWhite : kNavy});
        right(value, 1158, y + 11, strong ? 28 : 25, true, strong ? kWhite : kA5Ink);
        y += 56;
    };
    trow(QStringLiteral("ລວມທັງໝົດ"), signedMoney(_d.total));
    if (hasDeposit())
        trow(depositRowLabel(), depositValue());
    trow(QStringLiteral("ຄ້າງຈ່າຍຕອນຮັບ"), signedMoney(balance()), true);

    // Ends at 682, 24 short of the totals at 706, so the two can stand side by side from the same
    // top.
    notesAndQr(kNavy, 64, totalsTop, 618);
    signature(QStringLiteral("ລູກຄ້າ"), kNavy, 64, 440, 1620);
    signature(_d.receiverCaption, kNavy, 736, 440, 1620);
}

void A5Painter::modern()
{
    box(QRectF(0, 0, 1240, 250), kOrange);
    // A corner radius of half the side turns the 160 square into a circle, centred at 125, the
    // middle of the 250 band.
    box(QRectF(139 - 80, 125 - 80, 160, 160), kWhite, 80);
    if (_d.logo) {
        // The logo fitted into the 144 square and cut to the circle inscribed in it.
        QImage disc(144, 144, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. Clearing them keeps the corners outside the circle
        // transparent, so the white disc and the band show through.
        disc.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is added to the page, so drawing
            // on it has finished by then.
            QPainter p(&disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath circle;
            circle.addEllipse(QRectF(0, 0, 144, 144));
            p.setClipPath(circle);
            const QImage &logo = *_d.logo;
            if (!logo.isNull()) {
                const double scale = std::min(144.0 / logo.width(), 144.0 / logo.height());
                const QSizeF size(logo.width() * scale, logo.height() * scale);
                p.drawImage(QRectF(QPointF(72 - size.width() / 2, 72 - size.height() / 2), size), logo);
            }
        }
        _page.addImage(disc, QRectF(139 - 72, 125 - 72, 144, 144), true);
    } else {
        center(holdA5Monogram(_d.shopName), 139, 88, 60, true, kOrange);
    }
    text(_d.shopName, 244, 62, 40, {.bold = true, .col = kWhite, .lines = 1, .maxW = 560});
    const QString contact = contactLine(QStringLiteral(" · "));
    if (!contact.isEmpty())
        text(contact, 244, 118, 21, {.col = withAlpha(kWhite, 0.9), .lines = 2, .maxW = 560});

    right(_d.kindTitle, 1176, 56, 44, true, kWhite);
    // Measured with the same weight and size as the text drawn below, so the pill fits with 20 on
    // each side. A label 200 wide gives a left edge of 936 and text from 956 to 1156.
    const double labelW = tp(_d.numberLabel, true, 30).width();
    const double pillLeft = 1176 - labelW - 40;
    box(QRectF(pillLeft, 128, 1176 - pillLeft, 54), kWhite, 27);
    text(_d.numberLabel, pillLeft + 20, 136, 30, {.bold = true, .col = kOrange});

    const bool hasNote = !_d.note.isEmpty();
    // The note starts at 424 and its two lines need about 50, which ends inside the taller card's
    // bottom at 480. Both cards share the height to stay level.
    const double cardH = hasNote ? 190 : 150;
    box(QRectF(64, 290, 544, cardH), kPaleOrange, 18);
    box(QRectF(632, 290, 544, cardH), kPaleOrange, 18);
    text(QStringLiteral("ລູກຄ້າ"), 88, 308, 20, {.col = kGrey});
    text(_d.customerName.isEmpty() ? QStringLiteral("—") : _d.customerName, 88, 336, 32,
            {.bold = true, .lines = 1, .maxW = 496});
    if (!_d.phone.isEmpty())
        text(_d.phone, 88, 386, 24);
    if (hasNote)
        text(_d.note, 88, 424, 20, {.col = kGrey, .lines = 2, .maxW = 496});
    text(QStringLiteral("ວັນທີຮັບ"), 656, 308, 20, {.col = kGrey});
    text(holdA5Date(_d.createdAt), 656, 336, 30, {.bold = true});
    if (_d.dueAt) {
        text(QStringLiteral("ນັດຮັບ"), 904, 308, 20, {.col = kGrey});
        text(holdA5Date(*_d.dueAt), 904, 336, 30, {.bold = true, .col = kOrange});
    }
    if (!_d.createdBy.isEmpty())
        text(QStringLiteral("ພະນັກງານ: ") + _d.createdBy, 656, 390, 21, {.col = kGrey, .lines = 1, .maxW = 496});

    const double tableY = 290 + cardH + 30;
    const double tableBottom = table(kWhite, kOrange, 0xFFF1E4D4, 64, tableY, 1112, 1324,
            {.numbers = true, .rowH = 58, .zebra = kPaleOrange});
    // Drawn after the table, whose header fill and first row would otherwise cover part of it.
    line(kOrange, 64, tableY + 58, 1176, tableY + 58, 3);

    const double g = tableBottom + 22;
    right(QStringLiteral("ລວມ"), 896, g, 24, false, kGrey);
    right(signedMoney(_d.total), 1176, g, 26, true);
    // Directly under the total, or 46 lower when the deposit line stands between them.
    double boxTop = g + 42;
    if (hasDeposit()) {
        right(depositRowLabel(), 896, g + 42, 24, false, kGrey);
        right(depositValue(), 1176, g + 42, 26, true, kDepositGreen);
        boxTop = g + 88;
    }
    box(QRectF(696, boxTop, 480, 84), kOrange, 16);
    text(QStringLiteral("ຈ່າຍຕອນຮັບ"), 720, boxTop + 22, 25, {.bold = true, .col = kWhite});
    right(signedMoney(balance()), 1152, boxTop + 16, 36, true, kWhite);

    notesAndQr(kOrange, 64, g, 602);
    signature(QStringLiteral("ລູກຄ້າ"), kA5Ink, 64, 420, 1644);
    signature(_d.receiverCaption, kA5Ink, 756, 420, 1644);
    box(QRectF(0, 1736, 1240, 18), kOrange);
}

void A5Painter::minimal()
{
    // Without a logo the name moves to the left margin, and no monogram is drawn. With one, the
    // name starts 24 after the logo's right edge at 176.
    double start = 80;
    if (_d.logo) {
        image(*_d.logo, QRectF(80, 80, 96, 96));
        start = 200;
    }
    text(_d.shopName, start, 86, 36, {.bold = true, .lines = 1, .maxW = 600});
    const QString contact = contactLine(QStringLiteral("  ·  "));
    if (!contact.isEmpty())
        text(contact, start, 136, 20, {.col = kGrey, .lines = 2, .maxW = 620});
    right(_d.kindTitle, 1160, 86, 34, true);
    right(_d.numberLabel, 1160, 134, 26, false, kGrey);
    line(kA5Ink, 80, 220, 1160, 220, 2.5);

    const QString dash = QStringLiteral("—");
    const QString fields[][2] = {
            {QStringLiteral("ລູກຄ້າ"), _d.customerName.isEmpty() ? dash : _d.customerName},
            {QStringLiteral("ໂທ"), _d.phone.isEmpty() ? dash : _d.phone},
            {QStringLiteral("ວັນທີຮັບ"), holdA5Date(_d.createdAt)},
            {QStringLiteral("ນັດຮັບ"), _d.dueAt ? holdA5Date(*_d.dueAt) : dash},
    };
    // Columns start at 80, 350, 620 and 890. The text limit of 254 within a pitch of 270 leaves a
    // gap of 16, and the last column ends at 1144, inside the right margin at 1160.
    for (int i = 0; i < 4; ++i) {
        const double x = 80 + 270 * i;
        text(fields[i][0], x, 250, 18, {.col = kGrey});
        text(fields[i][1], x, 278, 24, {.bold = true, .lines = 1, .maxW = 254});
    }
    // A note needs its caption and up to two lines, ending near 409, so the table then starts at
    // 432.
    double tableY = 342;
    if (!_d.note.isEmpty()) {
        text(QStringLiteral("ລາຍລະອຽດ"), 80, 326, 18, {.col = kGrey});
        text(_d.note, 80, 354, 22, {.lines = 2, .maxW = 1080});
        tableY = 432;
    }
    const double tableBottom =
            table(kWhite, kGrey, 0xFFEAEAEA, 80, tableY, 1080, 1354, {.numbers = false, .rowH = 56});
    line(kA5Ink, 80, tableY + 58, 1160, tableY + 58, 1.5);

    const double e = tableBottom + 24;
    text(QStringLiteral("ລວມ"), 720, e, 22, {.col = kGrey});
    right(signedMoney(_d.total), 1160, e, 24, true);
    // Position of the double rule above the balance, moved down by 42 when a deposit line is
    // drawn.
    double o = e + 42;
    if (hasDeposit()) {
        text(depositRowLabel(), 720, e + 42, 22, {.col = kGrey});
        right(depositValue(), 1160, e + 42, 24, true);
        o = e + 84;
    }
    line(kA5Ink, 720, o - 4, 1160, o - 4, 1.5);
    line(kA5Ink, 720, o, 1160, o, 1.5);
    text(QStringLiteral("ຈ່າຍຕອນຮັບ"), 720, o + 14, 26, {.bold = true});
    right(signedMoney(balance()), 1160, o + 12, 32, true);

    notesAndQr(kA5Ink, 80, e, 600, false);
    signature(QStringLiteral("ລູກຄ້າ"), kA5Ink, 80, 400, 1634);
    signature(_d.receiverCaption, kA5Ink, 760, 400, 1634);
}

// Unlike the others, this design encloses the page in a frame from 48 to 1192, and the table,
// totals and signature boxes share its edges.
void A5Painter::formal()
{
    box(QRectF(48, 48, 1144, 1658), std::nullopt, 0, kA5Ink, 3);
    box(QRectF(48, 48, 1144, 200), kBandGrey);
    line(kA5Ink, 48, 248, 1192, 248, 3);
    logoOrMonogram(QRectF(78, 78, 140, 140), kWhite, kA5Ink);
    text(_d.shopName, 248, 82, 38, {.bold = true, .lines = 1, .maxW = 600});
    double phoneY = 138;
    if (!_d.shopAddress.isEmpty())
        phoneY = 136 + text(_d.shopAddress, 248, 136, 21, {.col = kGrey, .lines = 2, .maxW = 560}) + 2;
    if (!_d.shopPhone.isEmpty())
        text(QStringLiteral("ໂທລະສັບ: ") + _d.shopPhone, 248, phoneY, 21, {.col = kGrey});
    right(QStringLiteral("ເລກທີ"), 1162, 88, 22, false, kGrey);
    right(_d.numberLabel, 1162, 118, 34, true);
    right(QStringLiteral("ວັນທີ ") + holdA5Date(_d.createdAt), 1162, 172, 22);

    const double titleW = tp(_d.kindTitle, true, 44).width();
    // Centres the title box on 620, the middle of the page, with 40 of padding on either side: a
    // title 300 wide gives a box from 430 to 810.
    const double titleLeft = 620 - titleW / 2 - 40;
    box(QRectF(titleLeft, 272, titleW + 80, 70), kBandGrey, 6, kA5Ink, 2);
    text(_d.kindTitle, titleLeft + 40, 280, 44, {.bold = true});

    // Draws a form line: the dots begin after the measured label and the value sits just above
    // them. An empty value leaves the dotted line blank, so the field keeps its place.
    const auto field = [&](const QString &label, const QString &value, double x, double width, double y) {
        const QString shown = label + QStringLiteral(" :");
        const double labelW = tp(shown, true, 23).width();
        text(shown, x, y, 23, {.bold = true});
        dotted(kGrey, x + labelW + 10, x + width, y + 34);
        text(value, x + labelW + 18, y - 2, 24, {.lines = 1, .maxW = width - labelW - 24});
    };
    field(QStringLiteral("ຊື່ລູກຄ້າ"), _d.customerName, 78, 628.72, 372);
    field(QStringLiteral("ໂທ"), _d.phone, 750.08, 411.92, 372);
    field(QStringLiteral("ລາຍລະອຽດ"), _d.note, 78, 628.72, 424);
    field(QStringLiteral("ນັດຮັບ"), _d.dueAt ? holdA5Date(*_d.dueAt) : QString(), 750.08, 411.92, 424);

    // The taller header puts the first row at 566, so 12 plain rows fit before 1284 and end at
    // 1262.
    const double tableBottom = table(kBandGrey, kA5Ink, 0xFFBDBDBD, 48, 488, 1144, 1284,
            {.english = true, .grid = kA5Ink, .numbers = true, .rowH = 58, .zebra = 0xFFF4F4F4});

    // No gap here: the totals join the table's lower edge.
    double y = tableBottom;
    const auto trow = [&](const QString &label, const QString &value, bool strong = false) {
        const QRectF r(752, y, 440, 54);
        box(r, strong ? std::optional<QRgb>(kBandGrey) : std::nullopt, 0, kA5Ink, 2);
        // 962 is also the left edge of the table's amount column, 1192 less 230, so the column
        // line runs on through the totals.
        line(kA5Ink, 962, y, 962, y + 54, 2);
        right(label, 948, y + 12, 23, strong);
        right(value, 1178, y + 11, strong ? 27 : 24, true);
        y += 54;
    };
    trow(QStringLiteral("ລວມເງິນ"), holdA5Money(_d.total));
    if (hasDeposit())
        trow(depositRowLabel(), depositValue());
    trow(QStringLiteral("ຄ້າງຈ່າຍ"), holdA5Money(balance()), true);

    notesAndQr(kA5Ink, 68, tableBottom + 14, 664, false);

    line(kA5Ink, 48, 1536, 1192, 1536, 3);
    line(kA5Ink, 620, 1536, 620, 1706, 2);
    const QString blanks = QStringLiteral("( ") + QString(34, QLatin1Char(' ')) + QStringLiteral(" )");
    // Each half is 572 wide, starting at 48 and at 620. Its centre is therefore 286 in, and dots
    // from 70 to 502 leave 70 on both sides.
    const struct
    {
        double left;
        QString caption;
    } boxes[] = {{48, QStringLiteral("ລູກຄ້າ")}, {620, _d.receiverCaption}};
    for (const auto &b : boxes) {
        dotted(kGrey, b.left + 70, b.left + 502, 1616);
        center(blanks, b.left + 286, 1626, 22, false, kGrey);
        center(b.caption, b.left + 286, 1660, 23, true, kA5Ink);
    }
}

} // namespace

// The first text of each entry is the name that holdA5Picture compares with. A new design needs an
// entry here and a branch there, or it is drawn as classic. The list is built on first use and
// lives until the program ends, so the reference stays valid.
const QList<HoldA5Style> &holdA5Styles()
{
    static const QList<HoldA5Style> styles{
            {QStringLiteral("classic"), QStringLiteral("ຄລາສສິກ"), QStringLiteral("ປຶ້ມບິນສີຟ້າ")},
            {QStringLiteral("modern"), QStringLiteral("ໂມເດີນ"), QStringLiteral("ແຖບສີຮ້ານ")},
            {QStringLiteral("minimal"), QStringLiteral("ມິນິມອລ"), QStringLiteral("ດຳ-ຂາວ ປະຫຍັດໝຶກ")},
            {QStringLiteral("formal"), QStringLiteral("ທາງການ"), QStringLiteral("ມີກອບ + ບ່ອນເຊັນ")},
    };
    return styles;
}

// Names are compared exactly, case included. An empty or unknown style falls through to classic,
// so a page is drawn for any name.
Picture holdA5Picture(const HoldA5Data &data, const QString &style)
{
    A5Painter painter(data);
    if (style == u"modern")
        painter.modern();
    else if (style == u"minimal")
        painter.minimal();
    else if (style == u"formal")
        painter.formal();
    else
        painter.classic();
    return painter.take();
}

QByteArray buildHoldA5Png(const HoldA5Data &data, const QString &style)
{
    return encodePng(holdA5Picture(data, style).toImage());
}

QString holdA5Money(const base::Money &value)
{
    return value.format();
}

// An invalid date-time gives an empty text, as QDateTime::toString does. No time zone conversion
// is made here.
QString holdA5Date(const QDateTime &at)
{
    return at.toString(QStringLiteral("dd/MM/yyyy"));
}

// Whole numbers lose their decimals, so 3.0 becomes "3", while 2.5 stays "2.5". The shortest form
// gives just the digits needed to read the same double back. Infinite, NaN and very large values
// skip the whole-number branch.
QString holdA5Qty(double qty)
{
    if (qty == std::floor(qty) && std::abs(qty) < 1e15)
        return QString::number(qty, 'f', 0);
    return QString::number(qty, 'g', QLocale::FloatingPointShortest);
}

// Takes the first grapheme, not the first QChar, so a Lao consonant keeps its vowel or tone mark
// and a surrogate pair is not split: "ມີໂຊກ" gives "ມີ", two code units. Surrounding spaces are
// dropped first, and a blank name gives "A".
QString holdA5Monogram(const QString &shopName)
{
    const QString name = shopName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("A");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    // toNextBoundary returns -1 when it finds no boundary; the first code unit is used then.
    return end > 0 ? name.left(end) : name.left(1);
}

} // namespace core
