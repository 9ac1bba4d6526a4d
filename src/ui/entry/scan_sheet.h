#pragma once

// The scan sheet of the counter's "ສະແກນ" button: one field that a scanner or the keyboard
// types a code into; each Enter hands the code on, clears the field and keeps the focus there,
// so codes are scanned one after another while the sheet stays open. Keys: scanSheet,
// scanSheetField, scanSheetClose.

#include "ui/kit/dialogs/modal_dialog.h"

#include <functional>

namespace ui {

class BarcodeScanField;

class ScanSheet : public ModalDialog
{
    Q_OBJECT
public:
    explicit ScanSheet(std::function<void(const QString &)> onCode);

    BarcodeScanField *field() const { return _field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    BarcodeScanField *_field;
};

} // namespace ui
