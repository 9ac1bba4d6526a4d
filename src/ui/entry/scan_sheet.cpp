/*
 * Builds a bottom sheet around one barcode field and passes each code the field reports to the
 * callback given at construction. Focus is put in the field when the sheet is shown and again
 * after each code, so three scans in a row make three callback calls without a click in between.
 */
#include "ui/entry/scan_sheet.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/services/barcode_scan_field.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

ScanSheet::ScanSheet(std::function<void(const QString &)> onCode)
    : ModalDialog(Placement::Bottom)
{
    setObjectName(u"scanSheet"_s);
    setMaxCardWidth(520);
    kit::setRole(card(), u"sheetCard"_s);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 12);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(materialGlyph(u"qr_code_scanner"_s), card());
    icon->setFont(materialFont(26));
    kit::setRole(icon, u"accent"_s);
    header->addWidget(icon);
    auto *title = new kit::LaoLabel(u"ສະແກນຂາຍ (Barcode)"_s, kit::Tone::Title, card());
    kit::setRole(title, u"dialogTitle"_s);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addWidget(new kit::LaoLabel(
            u"ເຄື່ອງຍິງ: ຍິງໄດ້ເລີຍ (ຊ່ອງນີ້ຮັບອັດຕະໂນມັດ) → ເພີ່ມເຂົ້າກະຕ່າທີລະອັນ"_s,
            kit::Tone::Caption, card()));
    auto *label = new kit::LaoLabel(u"ບາໂຄດ (ຍິງ/ພິມ ແລ້ວ Enter)"_s, kit::Tone::Muted, card());
    column->addWidget(label);
    _field = new BarcodeScanField(card());
    _field->setObjectName(u"scanSheetField"_s);
    _field->addAction(materialIcon(u"qr_code"_s, AppColors::textMuted()),
            QLineEdit::LeadingPosition);
    // Gives the scan field at least the height the kit's text fields have for the same font.
    _field->setMinimumHeight(kit::TextField::fieldHeightFor(_field->font()));
    column->addWidget(_field);
    QPushButton *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, card());
    close->setObjectName(u"scanSheetClose"_s);
    column->addWidget(close);

    connect(_field, &BarcodeScanField::scanned, this, [this, onCode](const QString &code) {
        // The callback runs foreign code that may destroy this sheet, so `_field` is touched
        // afterwards only if the guard still holds. An empty callback is skipped and the focus
        // still returns.
        QPointer<ScanSheet> self(this);
        if (onCode)
            onCode(code);
        if (self)
            _field->setFocus(Qt::OtherFocusReason);
    });
    // Closing reports false, but codes already handed on are not taken back.
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
}

void ScanSheet::showEvent(QShowEvent *event)
{
    ModalDialog::showEvent(event);
    // The zero timer moves the focus request to a later turn of the event loop, after the show
    // event has been handled. With the field as context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, _field, [f = _field] { f->setFocus(Qt::OtherFocusReason); });
}

} // namespace ui

#include "moc_scan_sheet.cpp"
