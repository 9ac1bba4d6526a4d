/*
 * Turns each Enter in the field into one scanned() signal.
 */
#include "ui/services/barcode_scan_field.h"

namespace ui {

BarcodeScanField::BarcodeScanField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("barcodeScanField"));
    connect(this, &QLineEdit::returnPressed, this, &BarcodeScanField::onReturnPressed);
}

void BarcodeScanField::onReturnPressed()
{
    const QString code = text().trimmed();
    // Cleared before the signal, so a slot already finds the field empty; blank input is dropped.
    clear();
    if (!code.isEmpty())
        Q_EMIT scanned(code);
}

} // namespace ui

#include "moc_barcode_scan_field.cpp"
