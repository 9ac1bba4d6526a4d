#pragma once

// The shop's price catalogue as numbered A4 portrait pages of 1240 × 1754 pixels (A4 at
// 150 dpi): the shop header on page 1, a coloured bar per product group, a row per product
// with its name, details and prices, and "ໜ້າ k/n" at the foot of each page. The brand
// catalogue places the pages on a PDF to print or share. The thread that has the application
// object.

#include "core/catalogue/product.h"
#include "core/render/picture.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace core {

inline constexpr double kCatalogPageWidth = 1240;
inline constexpr double kCatalogPageHeight = 1754;

struct CatalogGroup
{
    QString title;
    QList<Product> products;
};

// One drawing step of the page body: its height and what it draws with its top at y. Texts
// are laid out when the step is made; drawing only places them.
struct CatalogStep
{
    double height = 0;
    std::function<void(Picture &, double y)> draw;
};

// Per group in the given order: its bar, its products' rows by name regardless of case, and
// a 14-pixel gap.
QList<CatalogStep> catalogSteps(const QList<CatalogGroup> &groups, const QString &currency);

// The steps of each page as [first, end) index ranges, by heights alone: page 1's body starts
// at 210, later ones at 120; a step that would pass 1634 starts a new page unless the page is
// still empty. One empty page when there are no steps.
QList<std::pair<int, int>> catalogPaging(const QList<double> &heights);

// The foreign price of a row: "$12.50 USD", "300 THB", "¥10 CNY"; empty when the amount is
// not above 0 or the code is "LAK".
QString catalogForeignPrice(UnitCost price, const QString &code);

struct CatalogHeader
{
    QImage logo; // null: none
    QString shopName;
    QString phone; // may be empty
    QDate today;
};

// Page k (from 1) of n, drawn from its steps.
Picture catalogPagePicture(const QList<CatalogStep> &steps, std::pair<int, int> range, int k,
        int n, const CatalogHeader &header);

// Every page as a display list (for checking the layout).
QList<Picture> catalogPictures(
        const QList<CatalogGroup> &groups, const CatalogHeader &header, const QString &currency);

// The pages as PNG bytes in order; each page is drawn, rendered and encoded in turn and only
// its bytes are kept. Throws base::Error when a page cannot be rendered or encoded.
QList<QByteArray> buildCatalogPngs(const QList<CatalogGroup> &groups, const QImage &logo,
        const QString &shopName, const QString &phone, const QString &currency,
        QDate today = QDate::currentDate());

} // namespace core
