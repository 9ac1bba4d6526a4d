/*
 * Builds the order dialog's widgets once in the constructor and from then on only updates them. A
 * press on a chip, tile or stepper changes _options first and then calls refresh(), which reads
 * the choices, quantity and total back into the widgets, so the state to trust is the one in
 * _options. Chips and topping tiles are tied to their choices by position, so each widget list
 * must keep the order of the option list it was built from. Confirming turns the options into one
 * cart line, hands it to the callback and closes.
 */
#include "ui/cart/order_dialog.h"

#include "base/money.h"
#include "core/money/shop_currency.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/cart/picker_parts.h"
#include "ui/cart/qty_stepper.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/widgets/label_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// What the spiciness chips read; the last one stores its level without the emoji.
const QStringList &spicinessChipTexts()
{
    // Chip i chooses core::OrderOptions::spicinessLevels()[i], so these texts must match that list
    // in order and number.
    static const QStringList texts{u"ບໍ່ເຜັດ"_s, u"ປົກກະຕິ"_s, u"ເຜັດກາງ"_s, u"ເຜັດຫຼາຍ 🔥"_s};
    return texts;
}

} // namespace

// `product` is moved into _options before the body runs, so the body reads it back through
// _options.product().
OrderDialog::OrderDialog(core::Product product, const QList<core::Product> &toppingChoices,
        std::function<void(const core::CartItem &)> onAdd, std::optional<QString> categoryKind,
        core::TextMap sizeNames, QString currency)
    : _options(std::move(product), toppingChoices, std::move(categoryKind), std::move(sizeNames))
    , _currency(std::move(currency))
    , _onAdd(std::move(onAdd))
{
    setObjectName(u"orderDialog"_s);
    setMaxCardWidth(500);
    kit::setRole(card(), u"dialogCard"_s);
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *bag = new QLabel(materialGlyph(u"shopping_bag"_s), card());
    bag->setFont(materialFont(26));
    kit::setRole(bag, u"accent"_s);
    header->addWidget(bag);
    auto *name = new kit::LaoLabel(_options.product().name, kit::Tone::Accent, card());
    kit::setRole(name, u"accentTitle"_s);
    header->addWidget(name, 1);
    auto *close = new QPushButton(card());
    close->setObjectName(u"orderClose"_s);
    close->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
    kit::setRole(close, u"cartIconButton"_s);
    header->addWidget(close);
    outer->addLayout(header);
    auto *divider = new QFrame(card());
    kit::setRole(divider, u"divider"_s);
    divider->setFixedHeight(1);
    outer->addWidget(divider);

    // The choices scroll between the fixed title and the fixed quantity and confirm rows, so
    // the confirm button stays in view on a low window.
    auto *body = new QWidget(card());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Counts only the titles really added: with sizes and ice but no spiciness, the titles start
    // with "1. " and "2. " and the keys are orderSection1 and orderSection2.
    int section = 0;
    const auto addTitle = [&](const QString &title, const QString &role) {
        ++section;
        auto *label = new QLabel(QString::number(section) + u". "_s + title, body);
        label->setObjectName(u"orderSection%1"_s.arg(section));
        kit::setRole(label, role);
        column->addWidget(label);
    };
    // Fills `chips` in the order of `texts`, which refresh() relies on. Each chip's handler keeps
    // its own copy of `onChoose`, because the caller's function object is gone once the row is
    // built.
    const auto addChipRow = [&](const QStringList &texts, const QString &keyPrefix,
                                    QList<QPushButton *> &chips,
                                    const std::function<void(int)> &onChoose) {
        auto *rowHost = new QWidget(body);
        auto *flow = new FlowLayout(rowHost, 8, 8);
        for (int i = 0; i < texts.size(); ++i) {
            QPushButton *chip = kit::makeChip(keyPrefix.arg(i), texts[i], rowHost);
            connect(chip, &QPushButton::clicked, this, [this, i, onChoose] {
                onChoose(i);
                refresh();
            });
            flow->addWidget(chip);
            chips.append(chip);
        }
        column->addWidget(rowHost);
    };

    if (_options.hasSizes()) {
        addTitle(u"ເລືອກຂະໜາດ"_s, u"strong"_s);
        const QStringList codes = _options.sizeCodes();
        QStringList texts;
        for (const QString &c : codes)
            texts.append(buttonText(_options.sizeChipText(c, _currency)));
        // The handler takes `codes` by value since the local list ends with this block.
        addChipRow(texts, u"orderSize%1"_s, _sizeChips,
                [this, codes](int i) { _options.setSize(codes[i]); });
        // addChipRow() names chips by position, but the size keys carry the code: a code "L" at
        // position 2 turns orderSize2 into orderSizeL.
        for (int i = 0; i < codes.size(); ++i)
            _sizeChips[i]->setObjectName(u"orderSize"_s + codes[i]);
    }
    if (_options.isSpicy()) {
        addTitle(u"ເລືອກຄວາມເຜັດ"_s, u"dangerText"_s);
        // The position picks the stored level, so the emoji in the last chip's text never reaches
        // the options.
        addChipRow(spicinessChipTexts(), u"orderSpicy%1"_s, _spicyChips, [this](int i) {
            _options.setSpiciness(core::OrderOptions::spicinessLevels()[i]);
        });
    }
    if (_options.isDrink()) {
        addTitle(u"ນ້ຳກ້ອນ"_s, u"strong"_s);
        addChipRow(core::OrderOptions::iceLevels(), u"orderIce%1"_s, _iceChips,
                [this](int i) { _options.setIce(core::OrderOptions::iceLevels()[i]); });
    }
    const QList<core::Product> &offered = _options.offeredToppings();
    if (!offered.isEmpty()) {
        addTitle(u"ເພີ່ມເຕີມ (Topping)"_s, u"strong"_s);
        auto *grid = new QWidget(body);
        auto *gridLayout = new QGridLayout(grid);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setSpacing(8);
        for (int i = 0; i < offered.size(); ++i) {
            // A copy, so that the click handler owns its topping instead of pointing into the
            // list.
            const core::Product topping = offered[i];
            auto *tile = new ChoiceTile(Qt::Vertical, grid);
            tile->setObjectName(u"orderTopping%1"_s.arg(i));
            // A checkable button flips its own mark on a click; the refresh() that follows sets it
            // again from _options, which has the last word.
            tile->setCheckable(true);
            tile->addLabel(topping.name, u"strong"_s);
            tile->addLabel(u"+"_s + core::shopMoney(topping.priceM.toDouble(), _currency).format(), u"accent"_s);
            connect(tile, &QPushButton::clicked, this, [this, topping] {
                _options.toggleTopping(topping);
                refresh();
            });
            // Three tiles to a row: tile 4 lands in row 1, column 1, both counted from 0.
            gridLayout->addWidget(tile, i / 3, i % 3);
            _toppingTiles.append(tile);
        }
        column->addWidget(grid);
    }

    auto *noteField = new QLineEdit(body);
    noteField->setObjectName(u"orderNote"_s);
    noteField->setPlaceholderText(u"ໝາຍເຫດ"_s);
    noteField->setAccessibleName(u"ໝາຍເຫດ"_s);
    _note = noteField;
    column->addWidget(noteField);
    // Takes up the spare height, so the sections stay together at the top when the dialog has more
    // room than they need.
    column->addStretch(1);
    outer->addWidget(setScrollBody(body, u"orderScroll"_s), 1);

    auto *qtyRow = new QHBoxLayout;
    _stepper = new QtyStepper({u"orderMinus"_s, u"orderQty"_s, u"orderPlus"_s}, card());
    qtyRow->addWidget(_stepper);
    qtyRow->addStretch(1);
    _total = new QLabel(card());
    _total->setObjectName(u"orderTotal"_s);
    kit::setRole(_total, u"heroSuccess"_s);
    qtyRow->addWidget(_total);
    outer->addLayout(qtyRow);
    QPushButton *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ຢືນຢັນ"_s, card());
    confirm->setObjectName(u"orderConfirm"_s);
    confirm->setMinimumHeight(48);
    outer->addWidget(confirm);
    setDefaultButton(confirm);

    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    // No refresh() here: the field already shows the text being typed.
    connect(_note, &QLineEdit::textChanged, this,
            [this](const QString &text) { _options.setNote(text); });
    connect(_stepper, &QtyStepper::lowerPressed, this, [this] {
        _options.lower();
        refresh();
    });
    connect(_stepper, &QtyStepper::raisePressed, this, [this] {
        _options.raise();
        refresh();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        // The line is built before the callback runs. Without a callback the dialog still closes
        // with true.
        const core::CartItem line = _options.line(_currency);
        auto onAdd = _onAdd;
        if (onAdd)
            onAdd(line);
        done(true);
    });
    // Gives the chips, the stepper and the total their first state. It has to come last, since
    // refresh() uses _stepper and _total, which are unset until the rows above are built.
    refresh();
}

// A content height of 800 becomes 650, while 420 stays 420.
int OrderDialog::cardHeightForWidth(int width) const
{
    // Never taller than a phone-sized sheet, even with many toppings: they scroll.
    return std::min(650, ModalDialog::cardHeightForWidth(width));
}

// Safe to run for any product kind in the sense that a section not shown has an empty widget list
// and its loop does nothing. value(i) gives an empty string past the end of a list, where [i]
// would be an invalid access.
void OrderDialog::refresh()
{
    const QStringList codes = _options.sizeCodes();
    for (int i = 0; i < _sizeChips.size(); ++i)
        kit::selectChip(_sizeChips[i], codes.value(i) == _options.size());
    for (int i = 0; i < _spicyChips.size(); ++i)
        kit::selectChip(_spicyChips[i],
                core::OrderOptions::spicinessLevels().value(i) == _options.spiciness());
    for (int i = 0; i < _iceChips.size(); ++i)
        kit::selectChip(_iceChips[i], core::OrderOptions::iceLevels().value(i) == _options.ice());
    const QList<core::Product> &offered = _options.offeredToppings();
    // The cast holds because the constructor appends nothing but ChoiceTile objects to
    // _toppingTiles. Tile i is compared with offered[i], so the offered list must not change while
    // the dialog is open.
    for (int i = 0; i < _toppingTiles.size(); ++i)
        static_cast<ChoiceTile *>(_toppingTiles[i])->setChosen(_options.isSelected(offered[i]));
    // Only the lower end is limited, by canLower(); the plus button stays enabled at any quantity.
    _stepper->setState(_options.quantity(), _options.canLower(), true);
    _total->setText(_options.lineTotal(_currency).format() + u' ' + core::ccySign(_currency));
}

} // namespace ui

#include "moc_order_dialog.cpp"
