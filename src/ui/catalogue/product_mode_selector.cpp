/*
 * Builds one chip for each option in core::saleModeOptions() and reports taps without moving the
 * highlight itself. A tap runs the stored callback with the chip's code; the highlight and the
 * hint change only when the owner answers with setMode. The constructor ends in that same setMode,
 * so the first display and later updates take one path.
 */
#include "ui/catalogue/product_mode_selector.h"

#include "core/catalogue/form/sale_mode.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

ProductModeSelector::ProductModeSelector(
        const QString &mode, ChangeCallback onChange, QWidget *parent)
    : QWidget(parent)
    , _onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("mode-selector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(roleLabel(QStringLiteral("ຮູບແບບການຂາຍ"), "sectionTitle", this));
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips, 6, 6);
    for (const core::SaleModeOption &o : core::saleModeOptions()) {
        QPushButton *chip = makeChip(o.label, chips);
        chip->setObjectName(QStringLiteral("mode-") + o.code);
        flow->addWidget(chip);
        const QString code = o.code;
        connect(chip, &QPushButton::clicked, this, [this, code] {
            const ChangeCallback onChange = _onChange; // may be replaced while it runs
            if (onChange)
                onChange(code);
        });
        _chips.insert(o.code, chip);
    }
    layout->addWidget(chips);
    _hint = roleLabel(QString(), "hint", this);
    _hint->setObjectName(QStringLiteral("mode-hint"));
    layout->addWidget(_hint);
    // Comes last because setMode walks _chips and writes to _hint.
    setMode(mode);
}

void ProductModeSelector::setMode(const QString &mode)
{
    // A code that matches no chip leaves them all unselected.
    for (auto it = _chips.cbegin(); it != _chips.cend(); ++it)
        setChipSelected(it.value(), it.key() == mode);
    const QString hint = core::saleModeHint(mode);
    // A mode without a hint hides the label, so neither a lone bulb nor an empty line remains.
    _hint->setText(hint.isEmpty() ? QString() : QStringLiteral("💡 ") + hint);
    _hint->setVisible(!hint.isEmpty());
}

ProductModeSelector *productModeSelector(
        const QString &mode, ProductModeSelector::ChangeCallback onChange, QWidget *parent)
{
    return new ProductModeSelector(mode, std::move(onChange), parent);
}

} // namespace ui

#include "moc_product_mode_selector.cpp"
