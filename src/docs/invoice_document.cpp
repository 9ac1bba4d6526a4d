/*
 * Draws a business document as one picture: the content is laid out at the fixed page width over a
 * white ground, and the stamp and signature are painted last, over the content. The layout is
 * measured before the picture is made, because content longer than the paper makes the drawing
 * taller.
 */
#include "docs/invoice_document.h"

#include "docs/doc_layouts.h"

namespace docs {

namespace {

constexpr double kStampTurn = -0.14;
constexpr double kStampOpacity = 0.9;

// The type decides before the look's key, so a warranty or delivery note ignores its key. An
// unknown or empty key falls to the accent layout.
pg::BlockP chooseLayout(const PageKit &kit)
{
    const core::InvoiceDoc &d = kit.doc();
    if (d.type == core::DocType::warranty)
        return warrantyLayout(kit);
    if (d.type == core::DocType::delivery)
        return deliveryLayout(kit);
    const QString &t = d.templateKey;
    if (t == u"bold")
        return boldLayout(kit);
    if (t == u"modern")
        return modernLayout(kit);
    if (t == u"corporate")
        return corporateLayout(kit);
    if (t == u"business")
        return businessLayout(kit);
    if (t == u"minimal")
        return minimalLayout(kit);
    if (t == u"official")
        return officialLayout(kit);
    if (t == u"letter")
        return letterLayout(kit);
    return accentLayout(kit);
}

// `x` and `scale` are shares of the page width, `y` of the paper height; the height follows the
// image's proportions. At scale 0.25 a 400 × 200 image is 198.5 wide and 99.25 high.
void addFloating(core::Picture &pic, const QImage &img, double x, double y, double scale,
        double paperHeight, double rotation, double opacity)
{
    const double w = scale * kPageWidth;
    const double h = w * img.height() / img.width();
    pic.addImage(img, QRectF(x * kPageWidth, y * paperHeight, w, h), core::ImageFit::Contain, 0,
            opacity, rotation);
}

} // namespace

QRgb lookColor(const QString &templateKey)
{
    return templateColor(templateKey).value_or(kOceanColor);
}

InvoiceDocument::InvoiceDocument(core::InvoiceDoc doc, core::CompanySettings company)
    : _doc(std::move(doc))
    , _company(std::move(company))
{ }

DocPage InvoiceDocument::build() const
{
    const PageKit kit(_doc, _company);
    const pg::BlockP layout = chooseLayout(kit);
    DocPage page;
    page.paperHeight = pageHeight(_doc.paper);
    page.contentHeight = layout->heightFor(kPageWidth);
    const double height = std::max(page.paperHeight, page.contentHeight);
    page.picture = core::Picture(QSizeF(kPageWidth, height));
    page.picture.setClipToSize(true);
    page.picture.addRect(QRectF(0, 0, kPageWidth, height), kWhite);
    pg::layoutInto(page.picture, layout, kPageWidth);
    if (_doc.showSignature) {
        // Placed by the paper height, not the drawing's, so long content does not shift it.
        if (kit.stamp())
            addFloating(page.picture, *kit.stamp(), _doc.stampX, _doc.stampY, _doc.stampScale,
                    page.paperHeight, kStampTurn, kStampOpacity);
        if (kit.signature())
            addFloating(page.picture, *kit.signature(), _doc.sigX, _doc.sigY, _doc.sigScale,
                    page.paperHeight, 0, 1);
    }
    return page;
}

} // namespace docs
