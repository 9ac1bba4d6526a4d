#pragma once

// The two-axis picker of the counter's variant dialog: chips for the first axis, then a grid
// of the second axis's values for the chosen first value, each with its stock. It holds no
// selection: it shows the variant it is given and reports the one a tap chooses; the dialog
// builds it again with the choice. UI thread.

#include "core/catalogue/product.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace ui {

class VariantAxisPicker : public QWidget
{
    Q_OBJECT
public:
    using PickCallback = std::function<void(const core::ProductVariant &)>;

    VariantAxisPicker(const core::Product &product,
            const std::optional<core::ProductVariant> &selected, PickCallback onPick,
            bool allowOutOfStock, QWidget *parent = nullptr);

    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutGrid(int width);

    QWidget *_grid;
    QList<QPushButton *> _cells;
    int _columns = 4;
};

} // namespace ui
