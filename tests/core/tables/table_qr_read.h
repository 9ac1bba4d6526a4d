#pragma once

// Reading table QR codes back from pictures and documents.

#include "core/print/pages/page_document.h"
#include "support/system_services.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

#include <QImage>
#include <QStringList>

namespace tabletest {

// Every QR code found in `image`, in no particular order (sorted).
inline QStringList readQrCodes(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
            int(gray.bytesPerLine()));
    QStringList found;
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid())
            found << QString::fromStdString(ZXing::TextUtfEncoding::ToUtf8(r.text()));
    found.sort();
    return found;
}

// The codes of each page of `doc`, saved as PDF and rasterised again by the reader module
// beside the test program.
inline std::vector<QStringList> readQrPages(const core::PageDocument &doc, int dpi = 110)
{
    std::vector<QStringList> pages;
    const core::PageDocument printed = core::PageDocument::fromPdf(doc.toPdf(), testsupport::programModules(), dpi);
    for (const core::PageDocument::Page &page : printed.pages())
        pages.push_back(readQrCodes(page.raster));
    return pages;
}

} // namespace tabletest
