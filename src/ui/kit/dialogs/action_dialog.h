#pragma once

// The one dialog through which every screen reports a problem or asks for one confirmation:
// an icon in a tinted circle, a title, a message, an optional technical detail (at most six
// lines), an optional help text hidden until "ແມ່ນຫຍັງ?" is pressed, an optional primary
// action (result true) and a close button (result false). A tap outside and Escape give false;
// Enter gives true only where the options say so.
// Keys: "action-primary", "action-help", "action-help-text", "action-close".

#include "ui/kit/dialogs/modal_dialog.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace ui {

struct ActionDialogOptions
{
    std::optional<QString> actionLabel; // no primary button without it
    std::optional<QString> actionIcon; // "arrow_forward" when none
    QString closeLabel = QStringLiteral("ປິດ");
    std::optional<QColor> color; // the brand orange when none
    std::optional<QString> detail;
    std::optional<QString> help;
    // Enter presses the primary action. Only for a safe step forward the asker is waiting on
    // (opening the shift before a payment), never for one that deletes or discards.
    bool enterPressesAction = false;
};

class ActionDialog : public ModalDialog
{
    Q_OBJECT
public:
    ActionDialog(const QString &icon, const QString &message, const QString &title,
            ActionDialogOptions options = {});

    bool isHelpShown() const { return _helpShown; }
    QColor accent() const { return _accent; }

protected:
    int cardHeightForWidth(int width) const override;

private:
    void showHelp();

    QColor _accent;
    QWidget *_body;
    QScrollArea *_scroll;
    QWidget *_helpBox = nullptr;
    QPushButton *_helpButton = nullptr;
    bool _helpShown = false;
};

} // namespace ui
