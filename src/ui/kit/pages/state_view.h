#pragma once

// The empty and error states of a page or list: an icon, a message and, when given, one
// action button ("try again", "add the first product").

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui::kit {

class StateView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Empty, Error };

    // `icon` is a Material icon name ("inbox", "refresh").
    StateView(Kind kind, const QString &icon, const QString &message, QWidget *parent = nullptr);

    Kind kind() const { return _kind; }
    QLabel *iconLabel() const { return _icon; }
    QLabel *messageLabel() const { return _message; }
    // Adds the action button (once) and returns it.
    QPushButton *setAction(const QString &text);

private:
    Kind _kind;
    QLabel *_icon;
    QLabel *_message;
    QPushButton *_action = nullptr;
};

} // namespace ui::kit
