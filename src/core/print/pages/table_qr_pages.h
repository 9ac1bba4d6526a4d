#pragma once

// The A4 documents of the table QR screen: one spot's code alone on a page, and every shown
// code as cut-out cards, two by two on each page. All text is set in the bundled Lao regular
// face (also where bold is asked for). UI thread (fonts).

#include "core/print/pages/page_document.h"

#include <QList>
#include <QString>

namespace core {

struct TableQrCode
{
    QString label;   // the spot as shown
    QString payload; // what the code holds
};

// The bundled regular Lao face; the family to draw with. Throws base::Error when the font
// file is missing or unreadable.
QString loadTableQrFont(const QString &file = QStringLiteral(":/fonts/NotoSansLao-Regular.ttf"));

// One A4 portrait page (2 cm margins): the label, the code 400 pt wide and "ສະແກນສັ່ງ",
// centred both ways. Throws base::Error when the payload cannot be encoded.
PageDocument tableQrPagePdf(const TableQrCode &code, const QString &family);

// Cards 245 pt wide (label, code 200 pt, "ສະແກນສັ່ງ"), rows centred, on A4 portrait pages
// with 24 pt margins, as many pages as needed.
PageDocument tableQrCardsPdf(const QList<TableQrCode> &codes, const QString &family);

namespace tableqr {
inline constexpr double cardWidthPt = 245.0;
inline constexpr double cardGapPt = 18.0;
inline constexpr double sheetMarginPt = 24.0;
// The height of one card.
double cardHeightPt(const QString &family);
} // namespace tableqr

} // namespace core
