#pragma once

// The keyboard layer around the pages. It shows its page unchanged; it keeps the label of an
// on-screen keyboard's done action (asked for when needed, so a language change applies at
// once) and whether such a keyboard is up. On a desktop with a hardware keyboard it changes
// nothing: focus is never taken from a text field, which a barcode scanner types into.

#include <QWidget>

#include <functional>

namespace ui {

class KeyboardDismiss : public QWidget
{
    Q_OBJECT
public:
    using LabelProvider = std::function<QString()>;

    // A null `page` gets an empty box.
    KeyboardDismiss(QWidget *page, LabelProvider doneLabel, QWidget *parent = nullptr);

    QWidget *page() const { return _page; }
    QString doneLabel() const { return _doneLabel ? _doneLabel() : QString(); }
    bool isKeyboardOpen() const { return _keyboardOpen; }

private:
    QWidget *_page;
    LabelProvider _doneLabel;
    bool _keyboardOpen = false;
};

} // namespace ui
