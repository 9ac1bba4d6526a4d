/*
 * Composes the closing slip of a shift by appending rows to one receipt kit in the order they
 * stand on paper. The base-currency drawer is printed from figures the shift already holds, while
 * the expected amount and difference of a counted foreign currency are worked out here. Foreign
 * takings that nobody counted are gathered separately, so a currency appears in one of the two
 * foreign blocks at most. The PNG function renders the same picture and passes it to the shared
 * PNG conversion.
 */
#include "core/render/shift_report.h"

#include "base/clock.h"
#include "base/money.h"
#include "core/common/image_png.h"
#include "core/render/receipt_kit.h"

namespace core {

namespace {

const QString kTimePattern = QStringLiteral("dd/MM/yy  HH:mm");

QString timeText(const DateTime &t)
{
    return t.toQDateTime().toString(kTimePattern);
}

// Over, short or exact: "ເກີນ +2,000", "ຂາດ -5,000", "ພໍດີ".
QString resultText(const base::Money &difference)
{
    if (difference.isPositive())
        return QStringLiteral("ເກີນ +") + nf(difference);
    // A shortage brings its own minus from nf(), while the plus above has to be written by hand.
    if (difference.isNegative())
        return QStringLiteral("ຂາດ ") + nf(difference);
    return QStringLiteral("ພໍດີ");
}

// Uncounted foreign cash: two decimals only with a fraction, never grouped.
QString plainAmount(const base::Money &money)
{
    const int places = base::Money::decimals(money.currency());
    // A currency with decimals is taken to count in hundredths: 1250 units give "12.50" and 1200
    // give "12". One without decimals skips the remainder test.
    const bool fraction = places > 0 && money.units() % 100 != 0;
    return base::formatNumber(money.toDouble(), fraction ? u"0.00" : u"0");
}

} // namespace

Picture buildShiftReportPicture(const std::optional<QImage> &logo, const Shift &shift,
        const QString &shopName, bool is80mm, const base::Clock &clock)
{
    ReceiptGeometry g = ReceiptGeometry::receipt(is80mm);
    // The kit copies the geometry when it is constructed, so these changes have to come before
    // that.
    g.gap = is80mm ? 5 : 4;
    g.dashColor = kSlipGrey;
    ReceiptKit kit(g);
    const double logoH = is80mm ? 130 : 96;
    const double name = is80mm ? 36 : 26;
    const double title = is80mm ? 26 : 20;
    const double small = is80mm ? 20 : 16;
    const double body = is80mm ? 24 : 19;
    const double big = is80mm ? 30 : 23;
    const double note = is80mm ? 16 : 13;
    const double solidH = is80mm ? 8 : 6;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const MkOptions greySmall{.c = kSlipGrey};

    // Bold enlarges and thickens both sides of the row; otherwise the amount is still heavier than
    // its label, 600 against 400.
    const auto money = [&](const QString &label, const base::Money &amount, bool bold = false,
                               const QString &prefix = QString()) {
        const double size = bold ? big : body;
        kit.rowLR(kit.mk(label, size, {.w = bold ? 700 : 400}),
                kit.mk(prefix + nf(amount), size,
                        {.a = Qt::AlignRight, .w = bold ? 700 : 600}));
    };
    // Adds an operation as high as the gap, which is itself followed by a gap: at 80 mm the
    // elements around it stand 5 + 5 + 5 = 15 apart.
    const auto gapSpace = [&] { kit.space(g.gap); };

    if (logo) {
        kit.logo(*logo, logoH);
        gapSpace();
    }
    kit.center(kit.mk(shopName, name, {.a = centre, .w = 700}));
    kit.space(2);
    kit.center(kit.mk(QStringLiteral("ໃບສະຫຼຸບກະ / SHIFT REPORT"), title, {.a = centre, .w = 700}));
    gapSpace();
    kit.dashed();

    kit.left(kit.mk(QStringLiteral("ເປີດກະ: ") + timeText(shift.openTime), small, greySmall));
    if (!shift.openedBy.isEmpty())
        kit.left(kit.mk(QStringLiteral("   ໂດຍ: ") + shift.openedBy, small, greySmall));
    // A shift without a closing time prints no closing line; each name line is likewise left out
    // when its name is empty.
    if (shift.closeTime)
        kit.left(kit.mk(QStringLiteral("ປິດກະ: ") + timeText(*shift.closeTime), small, greySmall));
    if (!shift.closedBy.isEmpty())
        kit.left(kit.mk(QStringLiteral("   ໂດຍ: ") + shift.closedBy, small, greySmall));
    gapSpace();
    kit.dashed();
    gapSpace();

    kit.left(kit.mk(QStringLiteral("ກະທົບຍອດລິ້ນຊັກ (ເງິນສົດ)"), body, {.w = 700}));
    kit.space(2);
    money(QStringLiteral("ເງິນເລີ່ມກະ:"), shift.startCash);
    money(QStringLiteral("+ ຂາຍເງິນສົດ:"), shift.cashSales);
    // Deposits and debt payments get a row only when there were some; the other drawer rows print
    // even at zero.
    if (!shift.depositCash.isZero())
        money(QStringLiteral("+ ມັດຈຳໃບຮັບງານ:"), shift.depositCash);
    if (!shift.debtCash.isZero())
        money(QStringLiteral("+ ຮັບຊຳລະໜີ້:"), shift.debtCash);
    // The minus is text set before the amount, so the expenses are expected as a positive figure.
    money(QStringLiteral("− ຈ່າຍເງິນສົດ:"), shift.cashExpenses, false, QStringLiteral("-"));
    gapSpace();
    kit.solid(solidH);
    gapSpace();
    // Expected cash, counted cash and the difference are printed as stored, not summed from the
    // rows above. A new kind of cash movement therefore needs a row here and its share in the
    // stored figures.
    money(QStringLiteral("ຄວນມີໃນລິ້ນຊັກ:"), shift.expectedCash, true);
    money(QStringLiteral("ນັບໄດ້ຈິງ:"), shift.endCash, true);
    gapSpace();
    kit.center(kit.mk(resultText(shift.cashDifference), big, {.a = centre, .w = 700}));
    gapSpace();

    for (const auto &[code, counted] : shift.countedForeign) {
        const QString unit = code == u"THB" ? QStringLiteral("ບາດ") : code;
        // Stands in for a currency missing from either map, in the same currency so that the sum
        // stays valid. With a float of 100, takings of 250 and 340 counted, 350 is expected and
        // the difference is -10.
        const base::Money zero = base::Money::ofUnits(0, code);
        const base::Money start = shift.startForeign.value(code, zero);
        const base::Money expected = start + shift.foreignCash.value(code, zero);
        kit.dashed();
        kit.left(kit.mk(QStringLiteral("ເງິນ") + unit + QStringLiteral("ໃນລິ້ນຊັກ:"), small,
                {.c = kSlipGrey, .w = 700}));
        const auto row = [&](const QString &label, const base::Money &amount, int weight) {
            kit.rowLR(kit.mk(label, body, {.w = weight}),
                    kit.mk(nf(amount) + u' ' + unit, body,
                            {.a = Qt::AlignRight, .w = weight}));
        };
        // The opening float is part of the expected amount whether or not its row is shown.
        if (start.isPositive())
            row(QStringLiteral("ເງິນທອນເລີ່ມກະ:"), start, 400);
        row(QStringLiteral("ຕ້ອງມີ:"), expected, 400);
        row(QStringLiteral("ນັບໄດ້ຈິງ:"), counted, 700);
        const base::Money diff = counted - expected;
        const QString result = diff.isPositive()
                ? unit + QStringLiteral(" ເກີນ +") + nf(diff)
                : diff.isNegative() ? unit + QStringLiteral(" ຂາດ ") + nf(diff)
                                    : unit + QStringLiteral(" ພໍດີ");
        kit.center(kit.mk(result, body, {.a = centre, .w = 700}));
    }

    // Collected before drawing so that the heading appears only when at least one currency follows
    // it.
    QList<std::pair<QString, base::Money>> uncounted;
    for (const auto &[code, amount] : shift.foreignCash)
        if (amount.isPositive() && !shift.countedForeign.contains(code))
            uncounted.append({code, amount});
    if (!uncounted.isEmpty()) {
        kit.dashed();
        kit.left(kit.mk(QStringLiteral("ເງິນຕ່າງປະເທດໃນລິ້ນຊັກ:"), small, {.c = kSlipGrey, .w = 700}));
        // Symbol, amount and code: 12.50 dollars read "$12.50  USD", while baht, having no symbol,
        // read "500  THB".
        for (const auto &[code, amount] : uncounted)
            kit.left(kit.mk(QStringLiteral("   ") + ccySym(code) + plainAmount(amount)
                            + QStringLiteral("  ") + code,
                    body, {.w = 600}));
    }
    kit.dashed();
    gapSpace();

    money(QStringLiteral("ຍອດຂາຍລວມ (ທຸກຊ່ອງທາງ):"), shift.totalSales);
    kit.left(kit.mk(QStringLiteral("   QR/ໂອນ/ຕິດໜີ້ ບໍ່ເຂົ້າລິ້ນຊັກ"), note, {.c = kSlipGrey}));
    money(QStringLiteral("ລາຍຈ່າຍລວມ:"), shift.totalExpenses);
    gapSpace();
    kit.dashed();
    kit.space(is80mm ? 12 : 8);
    // The time comes from the clock passed in, so a reprint carries its own printing time beside
    // the unchanged shift times.
    kit.center(kit.mk(QStringLiteral("ພິມ: ") + clock.nowLocal().toString(kTimePattern), small,
            {.a = centre, .c = kSlipGrey}));
    // Blank paper under the last line: at 80 mm gap 5, space 18, gap 5 and bottom pad 24 make 52.
    kit.space(is80mm ? 18 : 12);
    return kit.finish();
}

QByteArray buildShiftReportPng(const std::optional<QImage> &logo, const Shift &shift,
        const QString &shopName, bool is80mm, const base::Clock &clock)
{
    return imageToPng(buildShiftReportPicture(logo, shift, shopName, is80mm, clock).toImage());
}

} // namespace core
