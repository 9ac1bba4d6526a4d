#pragma once

// The printed form of one purchasing record on A4: the purchase-order layout (shop and vendor
// blocks, terms, the lines table filled up to eight rows, remarks with the order total,
// signatures) for an order, and the general layout (title, information panel, lines table,
// totals, reference lines) for every other kind. Texts are shaped text in the Lao family, so
// the PDF can be searched and read back. The record is as loaded plus the shop's and
// supplier's texts the caller added (shopName, shopAddress, shopPhone, supplierAddress,
// supplierPhone, creditDays, fromName, toName).

#include "base/json.h"
#include "core/print/pages/page_document.h"
#include "core/render/picture.h"

#include <QString>

#include <vector>

namespace docs {

// The pages as pictures. Throws base::Error for an invoice without `total` or `paid`, a
// `createdMs` that is no whole number, or a line with a unit cost whose quantity is no number.
std::vector<core::Picture> purchasingPages(const base::Json &record, const QString &statusLabel,
        const QString &title, const QString &currency);
core::PageDocument buildPurchasingPdf(const base::Json &record, const QString &statusLabel,
        const QString &title, const QString &currency);

// `id` as shown where the document has no number: up to 12 characters whole, else the first 8
// in capitals.
QString purchasingShortId(const QString &id);

} // namespace docs
