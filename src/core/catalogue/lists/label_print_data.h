#pragma once

// The record of one product label to print (barcode sticker, price tag): what the label
// lines of products hand to the label printers. Value type.

#include <QString>

namespace core {

struct LabelPrintData
{
    QString name;
    QString sub; // variant or unit; may be empty
    QString code; // barcode or QR content; empty: no symbol
    QString price; // formatted, without the currency sign
    int copies = 1; // below 1 counts as 1

    int printCopies() const { return copies < 1 ? 1 : copies; }
};

} // namespace core
