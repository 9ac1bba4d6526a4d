#pragma once

// The two workbooks a shop fills in for an import: the product template (an empty product
// sheet with two sample rows, and a guide listing the shop's categories) and the stock-count
// template (every stored product with its current stock, and a guide). Their header texts are
// header words of the import's columns, so a filled template reads back as it is. Pure
// builders; any thread.

#include "core/catalogue/product.h"
#include "core/catalogue/categories/category_choice.h"
#include "core/sheet/import_row.h"
#include "core/sheet/workbook_writer.h"

#include <QList>
#include <QString>

namespace core {

// `categories` in the shop's list order; the first value is the samples' category ("Food"
// for a shop without any).
WorkbookWriter productImportTemplate(const QList<CategoryChoice> &categories);
// One row per product, in the given order.
WorkbookWriter stockCountTemplate(const QList<Product> &products);

// The stock a count starts from: the variants' stocks each cut toward zero and summed, else
// the product's own stock cut toward zero.
qint64 countTemplateStock(const Product &product);

QString importTemplateFileName(ImportMode mode);
QString importTemplateShareText();

} // namespace core
