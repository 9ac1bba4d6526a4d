/*
 * Shows a product's variants as two sets of chips and turns a tap into a whole variant for the
 * callback. The constructor builds the chips once; their handlers hold copies of what they need,
 * so they do not depend on the caller's product staying alive. First-axis chips sit in a
 * FlowLayout, while second-axis chips are placed by hand in layoutGrid, which runs at construction
 * and again on each resize.
 */
#include "ui/catalogue/variant_axis_picker.h"

#include "core/catalogue/variants/variant_axes.h"
#include "core/catalogue/variants/variant_pick.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/kit/widgets/label_text.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ui {

namespace {

// A picker chip: label, optional sub-label under it; disabled chips ignore taps.
QPushButton *pickChip(const QString &name, const QString &label, const QString &subLabel,
        bool selected, bool enabled, bool compact, QWidget *parent)
{
    auto *chip = new QPushButton(
            buttonText(subLabel.isEmpty() ? label : label + u'\n' + subLabel), parent);
    chip->setObjectName(name);
    chip->setProperty("uiRole", "pickChip");
    chip->setProperty("selected", selected);
    chip->setProperty("compact", compact);
    chip->setProperty("subLabel", subLabel);
    chip->setEnabled(enabled);
    chip->setMinimumHeight(42);
    QFont f = chip->font();
    f.setStrikeOut(!enabled);
    f.setWeight(selected ? QFont::Bold : QFont::DemiBold);
    chip->setFont(f);
    return chip;
}

} // namespace

VariantAxisPicker::VariantAxisPicker(const core::Product &product,
        const std::optional<core::ProductVariant> &selected, PickCallback onPick,
        bool allowOutOfStock, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variant-axis-picker"));
    const QList<core::ProductVariant> variants = product.variants;
    // Without a selection this stays nullopt rather than an empty text, so no chip is marked even
    // if one has an empty value.
    const std::optional<QString> selectedA
            = selected ? std::optional<QString>(selected->size.trimmed()) : std::nullopt;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(roleLabel(product.axisA(), "pickerLabel", this));
    auto *aRow = new QWidget(this);
    auto *flow = new FlowLayout(aRow, 8, 8);
    for (const QString &a : core::axisAValues(variants)) {
        const bool enabled = allowOutOfStock || core::axisAInStock(variants, a);
        QPushButton *chip = pickChip(QStringLiteral("va-") + a, a, QString(),
                selectedA && *selectedA == a, enabled, false, aRow);
        flow->addWidget(chip);
        // A tap on a first-axis value must still yield a full variant: core::variantForTapOnA
        // picks it from the value and the current selection, and without a result nothing is
        // reported.
        connect(chip, &QPushButton::clicked, this, [variants, a, selected, onPick, allowOutOfStock] {
            const auto choice = core::variantForTapOnA(variants, a, selected, allowOutOfStock);
            if (choice && onPick)
                onPick(*choice);
        });
    }
    layout->addWidget(aRow);
    layout->addSpacing(6); // 14 with the layout's spacing
    layout->addWidget(roleLabel(product.axisB(), "pickerLabel", this));

    _grid = new QWidget(this);
    for (const core::AxisBChip &c : core::axisBChips(variants, selected, allowOutOfStock)) {
        QPushButton *chip = pickChip(QStringLiteral("vb-") + c.value, c.value, c.subLabel,
                c.selected, c.enabled, true, _grid);
        // A chip with no variant behind it gets no handler, so a tap on it reports nothing.
        if (c.variant) {
            const core::ProductVariant v = *c.variant;
            connect(chip, &QPushButton::clicked, this, [v, onPick] {
                if (onPick)
                    onPick(v);
            });
        }
        _cells << chip;
    }
    layout->addWidget(_grid);
    layoutGrid(width());
}

void VariantAxisPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid(event->size().width());
}

void VariantAxisPicker::layoutGrid(int width)
{
    const core::ChipGrid grid = core::chipGrid(width);
    _columns = grid.columns;
    const int cell = static_cast<int>(grid.cellWidth);
    // Rows share one height, that of the tallest chip but at least 42, so two-line chips are not
    // cut.
    int rowHeight = 42;
    for (QPushButton *c : std::as_const(_cells))
        rowHeight = std::max(rowHeight, c->sizeHint().height());
    for (qsizetype i = 0; i < _cells.size(); ++i) {
        const int col = static_cast<int>(i % grid.columns);
        const int row = static_cast<int>(i / grid.columns);
        // The column offset is cut to whole pixels after multiplying, so fractions do not add up:
        // with a cellWidth of 80.5, column 2 starts at 2 * 88.5 = 177, not at 176.
        _cells[i]->setGeometry(static_cast<int>(col * (grid.cellWidth + 8)), row * (rowHeight + 8),
                std::max(cell, 0), rowHeight);
    }
    // Rounds up: 9 chips in 4 columns give (9 + 3) / 4 = 3 rows, and at a row height of 42 that is
    // 3 * 42 + 2 * 8 = 142. The chips are in no layout, so _grid needs this minimum to claim its
    // room.
    const int rows = static_cast<int>((_cells.size() + grid.columns - 1) / grid.columns);
    _grid->setMinimumHeight(rows > 0 ? rows * rowHeight + (rows - 1) * 8 : 0);
}

} // namespace ui

#include "moc_variant_axis_picker.cpp"
