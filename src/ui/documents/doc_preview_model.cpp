/*
 * Holds the preview's state over a document shared with its opener, so a drag here edits that same
 * document. Stamp and signature places are fractions of the page, kept in range by each move or
 * resize. The company's pictures are decoded once, and what was found then decides whether
 * anything can be dragged. Automatic placement needs a laid-out content height, so the page must
 * be built first.
 */
#include "ui/documents/doc_preview_model.h"

#include "core/documents/doc_format.h"
#include "docs/doc_page_kit.h"
#include "docs/doc_pdf.h"

#include <algorithm>

namespace ui::documents {

namespace {

// Width over height, so 240 by 100 gives 2.4. A missing or zero-height picture gives nothing,
// which avoids dividing by zero and leaves the header's fallback aspect in use.
std::optional<double> previewAspect(const std::optional<QImage> &image)
{
    if (!image || image->height() <= 0)
        return std::nullopt;
    return double(image->width()) / image->height();
}

} // namespace

DocPreviewModel::DocPreviewModel(std::shared_ptr<core::InvoiceDoc> doc, core::CompanySettings company)
    : _doc(std::move(doc))
    , _company(std::move(company))
{
    // Decoded from the company copy held here, so later changes to the settings don't reach an
    // open preview.
    const auto sig = docs::decodeDocImage(_company.signatureB64);
    const auto stamp = docs::decodeDocImage(_company.stampB64);
    _hasSignature = sig.has_value();
    _hasStamp = stamp.has_value();
    _sigAspect = previewAspect(sig);
    _stampAspect = previewAspect(stamp);
}

QString DocPreviewModel::title() const
{
    return _doc->number.isEmpty() ? QStringLiteral("ຕົວຢ່າງ") : _doc->number;
}

int DocPreviewModel::pageCount() const
{
    return docs::docPageCount(int(_doc->items.size()));
}

QString DocPreviewModel::pagesNotice() const
{
    const int pages = pageCount();
    if (pages <= 1)
        return {};
    return QStringLiteral("📄 ເອກະສານ %1 ໜ້າ — ຕົວຢ່າງນີ້ສະແດງໜ້າທຳອິດ, ພິມ/PDF ອອກຄົບທຸກໜ້າ").arg(pages);
}

bool DocPreviewModel::movable() const
{
    // showSignature switches the stamp as well as the signature.
    return _doc->showSignature && (_hasSignature || _hasStamp);
}

core::InvoiceDoc DocPreviewModel::firstPage() const
{
    const int n = int(_doc->items.size());
    const bool one = pageCount() == 1;
    // The line limit is passed only when the lines overflow one page; a shorter document goes
    // through with no limit.
    return _doc->pageView(0, n > docs::kLinesPerPage ? std::optional<int>(docs::kLinesPerPage) : std::nullopt, one);
}

void DocPreviewModel::moveStamp(double dx, double dy)
{
    // Out-of-range moves stop at the edge: 0.9 moved by 0.1 gives 0.95, so the left edge stays on
    // the page.
    _doc->stampX = std::clamp(_doc->stampX + dx, 0.0, 0.95);
    _doc->stampY = std::clamp(_doc->stampY + dy, 0.0, 0.97);
}

void DocPreviewModel::resizeStamp(double d)
{
    _doc->stampScale = std::clamp(_doc->stampScale + d, 0.05, 0.5);
}

void DocPreviewModel::moveSignature(double dx, double dy)
{
    _doc->sigX = std::clamp(_doc->sigX + dx, 0.0, 0.95);
    _doc->sigY = std::clamp(_doc->sigY + dy, 0.0, 0.97);
}

void DocPreviewModel::resizeSignature(double d)
{
    _doc->sigScale = std::clamp(_doc->sigScale + d, 0.05, 0.6);
}

bool DocPreviewModel::autoPlace(double h)
{
    core::InvoiceDoc &d = *_doc;
    if (d.items.size() > docs::kLinesPerPage)
        return false;
    // One changed coordinate is enough to count as placed by hand, and then nothing is moved.
    if (d.sigX != core::kDefaultSigX || d.sigY != core::kDefaultSigY || d.stampX != core::kDefaultStampX
        || d.stampY != core::kDefaultStampY)
        return false;
    const double page = docs::pageHeight(d.paper);
    if (h <= 0 || h > 0.9 * page)
        return false;
    // Both pictures hang from this height. With h = 558 it is 500: a signature 60 high gets its
    // top at 448 and ends at 508, and a stamp 100 high starts at 430, with 70% of it above the
    // line. Dividing by the page height turns these into fractions.
    const double a = h - 58;
    const double hs = d.sigScale * docs::kPageWidth / signatureAspect();
    const double ht = d.stampScale * docs::kPageWidth;
    d.sigY = std::clamp((a - hs + 8) / page, 0.0, 0.97);
    d.stampY = std::clamp((a - 0.7 * ht) / page, 0.0, 0.97);
    return true;
}

QString DocPreviewModel::baseName() const
{
    return _doc->number.isEmpty() ? core::docTypeName(_doc->type) : _doc->number;
}

QString DocPreviewModel::pdfShareText() const
{
    return core::docTypeTitle(_doc->type) + QLatin1Char(' ') + _doc->number + QStringLiteral(" · ")
            + core::groupThousands(_doc->total()) + QLatin1Char(' ') + core::curName(_doc->currency);
}

QString DocPreviewModel::pngShareText() const
{
    return core::docTypeTitle(_doc->type) + QLatin1Char(' ') + _doc->number;
}

} // namespace ui::documents
