#pragma once

// The customer display's set-up dialog: the switch that turns this counter's display on, and
// while it is on the link a display device opens (as a QR code and a copy button) and the way
// to the idle-promotion editor. Keys: displaySetupDialog, displaySetupSwitch,
// displaySetupLinkBox, displaySetupQr, displaySetupCopy, displaySetupPromo.

#include "ui/kit/dialogs/styled_dialog.h"

#include <functional>

class QCheckBox;
class QLabel;

namespace ui {

class DisplaySetupDialog : public StyledDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString link;
        bool on = false;
        std::function<void(bool on)> onSwitch; // saves and pushes
        std::function<void()> onEditPromo; // after this dialog closed
    };

    explicit DisplaySetupDialog(Setup setup);

    // Copies the link and shows "📋 ກ໊ອບປີ້ລິ້ງຈໍລູກຄ້າແລ້ວ".
    void copyLink();

private:
    static QWidget *buildContent(const Setup &setup);
    void refresh();

    Setup _setup;
    QCheckBox *_switch = nullptr;
    QWidget *_linkBox = nullptr;
};

} // namespace ui
