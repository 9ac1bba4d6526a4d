#pragma once

// Scanning a code with the camera. Desktops have no camera scanner: the shop uses a hand
// barcode scanner that types into a text field (BarcodeScanField), so this tells the user so
// on a message bar for 4 seconds and gives no code.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace ui {

QCoro::Task<std::optional<QString>> scanBarcodeCamera(QWidget *context);

} // namespace ui
