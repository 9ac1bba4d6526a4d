#pragma once

// Pieces the counter's pickers share: the header with the product's picture, name and a line
// under it, and a tappable row or tile (a flat button holding labels, styled as a tile that
// shows when it is the chosen one). UI thread.

#include "core/catalogue/product.h"

#include <QPushButton>

class QBoxLayout;
class QLabel;

namespace ui {
class QtyStepper;
}

namespace ui {

// Picture (size × size; `fallbackIcon` when the product has none or it does not decode), the
// name on at most two lines and `subtitle` under it.
QWidget *makePickerHeader(const core::Product &product, const QString &fallbackIcon,
        const QString &subtitle, QWidget *parent, int size = 56);

// The foot of a picker: the quantity row, the total, the confirm and cancel buttons, added to
// `column`. Keys: `prefix` + "Minus", "Qty", "Plus", "Total", "Confirm", "Cancel".
struct PickerFooter
{
    QtyStepper *stepper = nullptr;
    QLabel *total = nullptr;
    QPushButton *confirm = nullptr;
    QPushButton *cancel = nullptr;
};
PickerFooter addPickerFooter(QBoxLayout *column, QWidget *parent, const QString &prefix);

// A button laid out by its own box layout; its labels let the clicks through.
class ChoiceTile : public QPushButton
{
    Q_OBJECT
public:
    ChoiceTile(Qt::Orientation orientation, QWidget *parent);
    QBoxLayout *box() const { return _box; }
    // Adds a label (role, optional key) that lets clicks through to the tile.
    QLabel *addLabel(const QString &text, const QString &role, int stretch = 0,
            const QString &key = {});
    void setChosen(bool chosen);

protected:
    QSize sizeHint() const override;

private:
    QBoxLayout *_box;
};

} // namespace ui
