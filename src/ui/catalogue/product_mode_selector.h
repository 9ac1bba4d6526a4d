#pragma once

// The sale-mode block of the product dialogs: the title, six chips in a wrapping row (the
// current one highlighted) and the hint of the current mode. A tap on any chip, the current
// one too, reports that mode; the dialog then calls setMode. UI thread.

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ui {

class ProductModeSelector : public QWidget
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QString &mode)>;

    ProductModeSelector(const QString &mode, ChangeCallback onChange, QWidget *parent = nullptr);

    // Shows `mode` as chosen, in place.
    void setMode(const QString &mode);
    void setOnChange(ChangeCallback onChange) { _onChange = std::move(onChange); }

    QPushButton *chip(const QString &mode) const { return _chips.value(mode); }

private:
    ChangeCallback _onChange;
    QHash<QString, QPushButton *> _chips;
    QLabel *_hint;
};

ProductModeSelector *productModeSelector(const QString &mode,
        ProductModeSelector::ChangeCallback onChange, QWidget *parent = nullptr);

} // namespace ui
