/*
 * Makes the one-page receipt test and the time stamp for it. The page has no fixed height: the
 * line list is measured first to size the page, then the same list is drawn from top to bottom
 * when the document is painted. Both steps take fonts from the same helper, so the measured height
 * matches what is drawn.
 */
#include "core/print/pages/printer_test_page.h"

#include "core/print/pages/print_units.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace core {

namespace {

constexpr double kMarginPt = 6;
constexpr double kTitlePt = 18;
constexpr double kTextPt = 12; // the PDF writer's default text size

struct PageLine
{
    QString text;
    bool bold;
    double size;
    double spaceAfter;
};

QFont lineFont(const PageLine &line)
{
    QFont font;
    // The size is cut to whole points, so 12.5 would give 12.
    font.setPixelSize(int(line.size)); // page units are points
    font.setBold(line.bold);
    return font;
}

} // namespace

QString printTestStamp(const base::Clock &clock)
{
    return clock.nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

PageDocument systemPrinterTestPage(const QString &stamp)
{
    const QList<PageLine> lines{
        {QStringLiteral("Vexlo Plondi POS"), true, kTitlePt, 4},
        {QStringLiteral("==== TEST PRINT ===="), false, kTextPt, 0},
        {QStringLiteral("Windows USB printer OK"), false, kTextPt, 2},
        {stamp, false, kTextPt, 8},
    };
    double height = 2 * kMarginPt;
    for (const PageLine &l : lines)
        height += QFontMetricsF(lineFont(l)).height() + l.spaceAfter;
    const double width = 72.0 * kPtPerMm;
    PageDocument doc;
    doc.addPage(QSizeF(width, height), QMarginsF(kMarginPt, kMarginPt, kMarginPt, kMarginPt));
    // The lines are captured by copy because painting happens after this function has returned.
    doc.draw([lines, width](QPainter &p) {
        double y = kMarginPt;
        for (const PageLine &l : lines) {
            const QFont font = lineFont(l);
            const double h = QFontMetricsF(font).height();
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(kMarginPt, y, width - 2 * kMarginPt, h), Qt::AlignHCenter | Qt::AlignTop, l.text);
            y += h + l.spaceAfter;
        }
    });
    return doc;
}

} // namespace core
