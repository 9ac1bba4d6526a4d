#pragma once

// The dialog before product labels print: what the labels show (the device's label style,
// with a live preview of the caller's first label) and where they go. It closes with a
// destination code: 1 receipt printer (thermal stickers), 2 A4 sheet, 3 label printer, 0
// cancelled or dismissed, −1 "open the label printer settings". pickLabelDestination runs the
// dialog, the settings page and the reopening in one loop. Event-loop thread.
//
// Keys: "label-preset-<id>", "label-preset-custom" ("ປັບເອງ"), "label-code" (with the choices
// "label-code-barcode", "-qr", "-none"), "label-opt-name", "-sub", "-price", "-codeText",
// "-shop", "label-preview", "label-qr-note", "label-dest-roll" (its subtitle
// "label-dest-roll-subtitle"), "label-dest-thermal", "label-dest-a4", "label-dest-settings",
// "label-dest-cancel".

#include "core/render/label_style.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace base {
class Prefs;
}

namespace ui {

class LabelDestinationModel;
class LabelPreviewBox;

class LabelDestinationDialog : public ModalDialog
{
    Q_OBJECT
public:
    // The sample's price is in `currency`, the shop's base currency.
    LabelDestinationDialog(base::Prefs &prefs, core::LabelPrintData sample, QString currency);

    LabelDestinationModel *model() const { return _model; }
    // The code it closed with; none while open or when dismissed.
    std::optional<int> destination() const { return _destination; }

Q_SIGNALS:
    // Just before the dialog finishes with a code.
    void destinationChosen(int code);

protected:
    int cardHeightForWidth(int width) const override;

private:
    QWidget *buildBody();
    QPushButton *destinationTile(const QString &key, const QString &icon, bool materialGlyph,
            const QString &title, const QString &subtitle, int code, QWidget *parent);
    void choose(int code);
    void followStyle();
    void showPreview();

    LabelDestinationModel *_model;
    std::optional<int> _destination;
    QWidget *_title;
    QScrollArea *_scroll;
    QWidget *_body;
    QWidget *_actions;
    QHash<QString, QPushButton *> _presetChips;
    QPushButton *_customChip = nullptr;
    QButtonGroup *_codeGroup = nullptr;
    QHash<QString, QAbstractButton *> _codeButtons;
    QPushButton *_optName = nullptr;
    QPushButton *_optSub = nullptr;
    QPushButton *_optPrice = nullptr;
    QPushButton *_optCodeText = nullptr;
    QPushButton *_optShop = nullptr;
    LabelPreviewBox *_preview = nullptr;
    QLabel *_qrNote = nullptr;
};

// Opens the dialog over `context` until it closes with a destination: −1 pushes the label
// printer settings page and opens the dialog again, with the roll, style and shop name as they
// are then, once that page has closed. 0 when the dialog is cancelled or dismissed, or when
// `context` is no longer shown. The roll and style are read from `prefs`.
QCoro::Task<int> pickLabelDestination(
        QWidget *context, base::Prefs &prefs, core::LabelPrintData sample, QString currency);

} // namespace ui
