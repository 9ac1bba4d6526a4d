#pragma once

// A modal dialog or bottom sheet inside the root window: a dimmed layer over the pages with
// a card on it. It is shown with open() and reports once through finished(bool); nothing
// waits in a nested event loop. While it is open the pages (and any dialog below it) are
// disabled, so their shortcuts and focus cannot be reached; message bars stay above it.
// A tap on the dim layer or the Escape key closes it with false (when dismissible); Enter or
// Return that no child took presses the default button.
//
// A bottom sheet made draggable (setDraggable) has a grip at its top: dragging it moves the
// sheet's top edge between its least and greatest height (fractions of the window's height),
// and letting go well below the least height closes it with false, as a tap outside does.
//
// Dialogs live in the root window of the widget that opens them rather than in that widget, so
// one stays while its screen goes; a dialog asked for with no widget in a root window (its
// screen already gone) shows nothing.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <type_traits>

class QAbstractButton;
class QFrame;
class QScrollArea;

namespace ui {

class RootWindow;

class ModalDialog : public QWidget
{
    Q_OBJECT
public:
    enum class Placement { Center, Bottom };

    // How a draggable bottom sheet sizes: fractions of the window's height. An `open` of 0
    // opens at the content's height (within the bounds); a drag then holds the height chosen.
    struct Drag
    {
        double open = 0;
        double least = 0.5;
        double most = 0.95;
    };
    // The grip's height at the top of a draggable sheet's card.
    static constexpr int kGripHeight = 20;

    explicit ModalDialog(Placement placement = Placement::Center);
    ~ModalDialog() override;

    QFrame *card() const { return _card; }
    void setMaxCardWidth(int px) { _maxWidth = px; }
    void setMaxCardHeightRatio(double ratio) { _maxHeightRatio = ratio; }
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    // Makes a bottom sheet draggable (see above); call before open(). A centred dialog ignores it.
    void setDraggable(Drag drag);
    bool isDraggable() const { return _drag.has_value(); }
    // The grip a draggable sheet is dragged by (named "sheetGrip"), else null.
    QWidget *grip() const { return _grip; }
    // The button Enter presses: a text field's Enter reaches it, as does Enter on a chip; a
    // multi-line text keeps its own Enter. Pressed only while visible and enabled.
    void setDefaultButton(QAbstractButton *button);
    QAbstractButton *defaultButton() const;
    // The widget that takes the focus when the dialog opens; the dialog itself without one.
    void setInitialFocus(QWidget *widget);
    // Puts `content` in a scroll area named `name` (returned, for the caller's layout): the
    // card's part that scrolls when the window is too low for all of it. The card asks for
    // the content's whole height and what the window cannot give is scrolled, so the parts
    // above and below (title, confirm and cancel) always stay in view.
    QScrollArea *setScrollBody(QWidget *content, const QString &name);

    // Shows the dialog over the root window `context` is in. Returns false, finishing with
    // false and deleting the dialog, when `context` is null or in no root window.
    bool open(QWidget *context);

    // Closes with a result: emits finished once, then the dialog deletes itself.
    void done(bool accepted);
    bool isFinished() const { return _finished; }
    bool result() const { return _accepted; }

    // Lays the card out again after its content changed size.
    void relayout();

Q_SIGNALS:
    void finished(bool accepted);

protected:
    // Height the card wants at `width`; by default its layout's.
    virtual int cardHeightForWidth(int width) const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The card's height in a window `areaHeight` high, its layout wanting `wanted`.
    int sheetHeightFor(int wanted, int areaHeight) const;
    bool dragEvent(QEvent *event);

    Placement _placement;
    QFrame *_card;
    std::optional<Drag> _drag;
    QWidget *_grip = nullptr;
    std::optional<double> _dragRatio; // the height a drag left, a fraction of the window's
    std::optional<int> _dragFromY;    // the pointer's global y at the press on the grip
    int _dragFromHeight = 0;
    QPointer<RootWindow> _root;
    int _maxWidth = 560;
    double _maxHeightRatio = 0.9;
    bool _dismissible = true;
    QPointer<QAbstractButton> _default;
    QPointer<QWidget> _initialFocus;
    QPointer<QScrollArea> _scrollBody;
    bool _finished = false;
    bool _accepted = false;
};

// The dialog's result once it closes; false at once for a null dialog (none could be shown),
// and false when the dialog is destroyed without a result.
QCoro::Task<bool> dialogResult(QPointer<ModalDialog> dialog);

// Opens `dialog` over the root window of `context` and waits until it closes; what `read`
// takes from it as it finishes (an optional), or nothing when it could not be shown. `read`
// gets the dialog, and also whether it closed with yes when it takes a second argument.
template <typename Value, typename Dialog, typename Read>
QCoro::Task<std::optional<Value>> dialogValue(Dialog *dialog, QWidget *context, Read read)
{
    auto value = std::make_shared<std::optional<Value>>();
    QObject::connect(dialog, &ModalDialog::finished, dialog, [value, dialog, read](bool ok) {
        if constexpr (std::is_invocable_v<const Read &, const Dialog &, bool>)
            *value = read(*dialog, ok);
        else
            *value = read(*dialog);
    });
    if (!dialog->open(context))
        co_return std::nullopt;
    QPointer<ModalDialog> shown(dialog); // named: GCC 12 destroys temporaries of a co_await expression twice
    co_await dialogResult(shown);
    co_return *value;
}

} // namespace ui
