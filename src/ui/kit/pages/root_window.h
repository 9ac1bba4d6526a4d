#pragma once

// The root application: the one window of the program. It owns the page stack (Navigator)
// inside the keyboard layer, the modal layer of dialogs and sheets, the message bars above
// both, and the global order listener. It rebuilds its theme on every change of its
// notifiers' theme and writes "VexloPosApp: build (dark=...)" to the boot log each time.
// Owned by `app` (a test makes its own); event-loop thread. Kit code finds the window a widget
// is in through the widget (RootWindow::of), never through a process-wide pointer.

#include "ui/kit/sound_player.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace base {
class Clock;
}

namespace core {
class Perms;
}

namespace ui {

class GlobalOrderListener;
class KeyboardDismiss;
class MessageBarHost;
class ModalDialog;
class Navigator;
class PageRegistry;
class PendingOrderFeed;
class LocaleNotifier;
struct ShellNotifiers;

class RootWindow : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Builds the first page (the splash); a builder that throws gets the error view.
        std::function<QWidget *()> home;
        // Live counts of pending orders; no order listener without one.
        PendingOrderFeed *orderFeed = nullptr;
        // The order listener's bell; silent without one.
        SoundPlayerFactory sounds;
        // The pages screens open by id (borrowed: it outlives the window).
        const PageRegistry *pages = nullptr;
        // What the person at the till may do, for the window's shared dialogs (borrowed: it
        // outlives the window); none: the rights of no role (the cashier defaults).
        const core::Perms *perms = nullptr;
        // The theme, language and shop the window and its pages follow (borrowed: it outlives
        // the window); the window keeps a set of its own without one.
        ShellNotifiers *notifiers = nullptr;
    };

    RootWindow(base::Clock &clock, Options options);
    ~RootWindow() override;

    // The root window `widget` is in: up through its parents, across the windows its dialogs
    // open in; null for none (a widget not yet shown in one, or taken off its page stack).
    static RootWindow *of(const QWidget *widget);

    Navigator *navigator() const { return _navigator; }
    MessageBarHost *messageBars() const { return _messages; }
    KeyboardDismiss *keyboardLayer() const { return _keyboard; }
    GlobalOrderListener *orderListener() const { return _orderListener; }
    const core::Perms *perms() const { return _perms; }
    bool hasBuilt() const { return _built; }
    ShellNotifiers &notifiers() const { return *_notifiers; }

    // The modal layer; ModalDialog calls these.
    void attachModal(ModalDialog *dialog);
    void detachModal(ModalDialog *dialog);
    QList<ModalDialog *> openDialogs() const;

Q_SIGNALS:
    void built(bool dark);

protected:
    // Escape that no page or field took goes back a page (never past the first).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void updateModalStack();

    std::unique_ptr<ShellNotifiers> _ownNotifiers;
    ShellNotifiers *_notifiers;
    Navigator *_navigator;
    KeyboardDismiss *_keyboard;
    MessageBarHost *_messages;
    GlobalOrderListener *_orderListener = nullptr;
    const core::Perms *_perms = nullptr;
    QList<QPointer<ModalDialog>> _modals;
    bool _built = false;
    bool _closing = false;
};

// The label of an on-screen keyboard's done action in the language of `locale`.
QString keyboardDoneLabel(const LocaleNotifier &locale);

} // namespace ui
