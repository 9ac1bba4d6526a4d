#pragma once

// The text field a hand barcode scanner types into: the scanner sends the code's characters
// and then Enter, so each Enter with text gives one code (trimmed) and clears the field for the
// next scan.

#include <QLineEdit>

namespace ui {

class BarcodeScanField : public QLineEdit
{
    Q_OBJECT
public:
    explicit BarcodeScanField(QWidget *parent = nullptr);

Q_SIGNALS:
    void scanned(const QString &code);

private:
    void onReturnPressed();
};

} // namespace ui
