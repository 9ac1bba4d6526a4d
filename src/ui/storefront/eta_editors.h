#pragma once

// The delivery-window editors: the shop's usual window inside the storefront settings, a
// product's own window inside its listing editor, the row of window chips both use and the
// custom-days dialog. They report changes upward and write nothing themselves.
// Keys (with the prefix given): <p>Preset<i>, <p>None, <p>Custom, <p>Preview; the shop editor
// also sfEtaOn and sfEtaCutoff; the listing editor sfListingPreorder; the dialog
// sfEtaDaysDialog, sfEtaDaysMin, sfEtaDaysMax, sfEtaDaysMessage, sfEtaDaysOk, sfEtaDaysCancel.

#include "base/json.h"
#include "core/storefront/storefront_eta.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace ui {

namespace kit {
class TextField;
}

// "ກຳນົດຈຳນວນມື້ເອງ": finished(true) with days(); out-of-range entries keep it open with
// "ໃສ່ 1 – 90 ມື້" for 4 seconds.
class CustomDaysDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit CustomDaysDialog(core::EtaDays start);
    core::EtaDays days() const { return _days; }
    void confirm();

private:
    kit::TextField *_min;
    kit::TextField *_max;
    QLabel *_message;
    QTimer *_hide;
    core::EtaDays _days;
};

// A wrapping row of window chips: the none chip (when labelled), one per preset, and the
// custom chip, which opens the custom-days dialog on the current pair (or 1–3).
class EtaPresetChips : public QWidget
{
    Q_OBJECT
public:
    EtaPresetChips(const QString &prefix, std::span<const core::EtaDays> presets, std::optional<core::EtaDays> current,
                   const QString &noneLabel = {}, QWidget *parent = nullptr);
    CustomDaysDialog *dialog() const { return _dialog; }

Q_SIGNALS:
    void picked(core::EtaDays days);
    void none();

private:
    QPointer<CustomDaysDialog> _dialog;
};

// The shop's window: the switch stores the pair as read with it; chips, the cutoff dropdown
// and the preview only while it is on. `patch` hears a map of changed keys.
class ShopEtaEditor : public QWidget
{
    Q_OBJECT
public:
    using Patch = std::function<void(const base::Json &patch)>;
    ShopEtaEditor(Patch patch, std::function<qint64()> now, QWidget *parent = nullptr);
    // Shows the stored keys of `config`.
    void showConfig(const base::Json &config);

private:
    Patch _patch;
    std::function<qint64()> _now;
    core::ShopEta _eta;
    QCheckBox *_on;
    QWidget *_body;
    QWidget *_chipsHolder;
    QComboBox *_cutoff;
    QLabel *_preview;
    bool _showing = false;
};

// A product's own window: "ຕາມຮ້ານ" for none, the product presets, the pre-order switch, and
// the preview (no cutoff) while the product has its own pair.
class ListingEtaEditor : public QWidget
{
    Q_OBJECT
public:
    ListingEtaEditor(std::optional<core::EtaDays> window, bool preorder,
                     std::function<void(std::optional<core::EtaDays>)> onWindow, std::function<void(bool)> onPreorder,
                     std::function<qint64()> now, QWidget *parent = nullptr);
};

// "ລູກຄ້າສັ່ງຕອນນີ້ ຈະເຫັນ: ໄດ້ຮັບປະມານ …" as a label named `name`.
QLabel *makeEtaPreview(const QString &name, qint64 nowMs, core::EtaDays days, int cutoffHour, QWidget *parent);

} // namespace ui
