/*
 * Shows a bottom sheet for choosing extras for an ordered line and hands the choice back through a
 * coroutine. Taps on the tiles and the stepper change _picked or _qty and then call refresh(),
 * which redraws what depends on them. The send button stores the pick and closes with true.
 * showAddOnSheet() opens the sheet, waits for its result and returns the stored pick, or nothing.
 */
#include "ui/cart/add_on_sheet.h"

#include "base/money.h"
#include "core/money/shop_currency.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/picker_parts.h"
#include "ui/cart/qty_stepper.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace ui {

AddOnSheet::AddOnSheet(core::CartItem line, QList<core::Product> choices, QString label)
    : ModalDialog(Placement::Bottom)
    , _line(std::move(line))
    , _choices(std::move(choices))
{
    setObjectName(u"addOnSheet"_s);
    setMaxCardWidth(560);
    setMaxCardHeightRatio(0.88);
    kit::setRole(card(), u"sheetCard"_s);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new kit::LaoLabel(u"➕ ເພີ່ມໃສ່ \""_s + _line.product.name + u'"',
            kit::Tone::Title, card());
    kit::setRole(title, u"dialogTitle"_s);
    titles->addWidget(title);
    QStringList sub;
    // An empty label is left out, so the subtitle never starts with a stray separator.
    if (!label.isEmpty())
        sub.append(label);
    sub.append(u"ສັ່ງໄວ້ "_s + QString::number(_line.quantity));
    auto *subtitle = new kit::LaoLabel(sub.join(u" · "_s), kit::Tone::Muted, card());
    subtitle->setObjectName(u"addon-subtitle"_s);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(card());
    close->setObjectName(u"addon-close"_s);
    close->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
    kit::setRole(close, u"cartIconButton"_s);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const core::Product &p : _choices) {
        auto *row = new ChoiceTile(Qt::Horizontal, list);
        row->setObjectName(u"addon-"_s + p.id);
        row->setCheckable(true);
        QLabel *box = row->addLabel(materialGlyph(u"check_box_outline_blank"_s), u"accent"_s);
        box->setFont(materialFont(22));
        row->addLabel(p.name, u"strong"_s, 1);
        row->addLabel(u"+"_s + core::shopMoney(p.priceM.toDouble(), _line.totalPrice.currency()).format(), u"accent"_s);
        // The id is captured by value because p refers to the loop's current product. Picks are
        // keyed by id, so two choices with the same id would switch on and off together.
        connect(row, &QPushButton::clicked, this, [this, id = p.id] {
            if (_picked.contains(id))
                _picked.remove(id);
            else
                _picked.insert(id);
            refresh();
        });
        rows->addWidget(row);
        _rows.append(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *plates = new QHBoxLayout;
    auto *plateTexts = new QVBoxLayout;
    plateTexts->addWidget(new kit::LaoLabel(u"ໃສ່ໃຫ້ຈັກຈານ?"_s, kit::Tone::Strong, card()));
    // With one plate ordered there is no "only some of them" to explain, so the hint is left out.
    if (_line.quantity > 1)
        plateTexts->addWidget(new kit::LaoLabel(u"ສັ່ງໄວ້ "_s + QString::number(_line.quantity)
                        + u" · ເອົາແຕ່ບາງຈານກໍ່ໄດ້"_s,
                kit::Tone::Caption, card()));
    plates->addLayout(plateTexts, 1);
    _stepper = new QtyStepper({u"addon-minus"_s, u"addon-qty"_s, u"addon-plus"_s}, card());
    plates->addWidget(_stepper);
    column->addLayout(plates);

    _note = new QLineEdit(card());
    _note->setObjectName(u"addon-note"_s);
    // The field itself enforces the limit, so the text read on sending needs no further cut.
    _note->setMaxLength(maxNote);
    _note->setPlaceholderText(u"ໝາຍເຫດເຖິງຄົວ (ຖ້າມີ) ເຊັ່ນ ໄຂ່ບໍ່ສຸກຫຼາຍ"_s);
    _note->addAction(materialIcon(u"edit_note"_s, AppColors::textMuted()),
            QLineEdit::LeadingPosition);
    column->addWidget(_note);

    _send = kit::makeButton(kit::ButtonKind::Primary, QString(), card());
    _send->setObjectName(u"addon-send"_s);
    _send->setMinimumHeight(48);
    column->addWidget(_send);

    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    // The bounds are checked here as well as in the stepper's state: at 1 a press on minus changes
    // nothing, and at 99 a press on plus changes nothing.
    connect(_stepper, &QtyStepper::lowerPressed, this, [this] {
        if (_qty >= 2)
            --_qty;
        refresh();
    });
    connect(_stepper, &QtyStepper::raisePressed, this, [this] {
        if (_qty < maxPlates)
            ++_qty;
        refresh();
    });
    connect(_send, &QPushButton::clicked, this, [this] {
        // The pick is stored before done(true), because listeners to the finished signal read it.
        _pick = {picked(), _qty, _note->text()};
        done(true);
    });
    // Comes last, as refresh() uses the stepper, the send button and the rows created above.
    refresh();
}

// Walks the choices instead of the set, because a QSet has no order of its own; the result does
// not depend on the order of taps.
QList<core::Product> AddOnSheet::picked() const
{
    QList<core::Product> out;
    for (const core::Product &p : _choices)
        if (_picked.contains(p.id))
            out.append(p);
    return out;
}

// Relies on _rows and _choices having the same length and order, which the constructor ensures by
// adding one tile per choice.
void AddOnSheet::refresh()
{
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const bool on = _picked.contains(_choices[i].id);
        _rows[i]->setChosen(on);
        // Finds the first label in the tile, which is the tick box because the constructor adds it
        // first. A label placed before it would have its text overwritten.
        if (auto *box = _rows[i]->findChild<QLabel *>())
            box->setText(materialGlyph(on ? u"check_box"_s : u"check_box_outline_blank"_s));
    }
    _stepper->setState(_qty, _qty >= 2, _qty < maxPlates);
    const QList<core::Product> sel = picked();
    // A note or plate count alone cannot be sent: at least one extra is needed to enable the
    // button.
    if (sel.isEmpty()) {
        _send->setText(u"ເລືອກທັອບປິ້ງກ່ອນ"_s);
        _send->setEnabled(false);
        return;
    }
    // Each add-on at the price its row shows, for every piece.
    const QString &currency = _line.totalPrice.currency();
    // The sum starts at zero in the line's currency, the one the tiles use. Extras shown at 5000
    // and 3000 give 8000 per piece, and 24000 on the button for three plates.
    base::Money perPiece = base::Money::ofUnits(0, currency);
    for (const core::Product &p : sel)
        perPiece += core::shopMoney(p.priceM.toDouble(), currency);
    _send->setText(u"ສົ່ງເຂົ້າຄົວ · +"_s + perPiece.times(double(_qty)).format() + u' ' + core::ccyWord(currency));
    _send->setEnabled(true);
}

QCoro::Task<std::optional<core::AddOnPick>> showAddOnSheet(QWidget *context,
        QList<core::Product> choices, core::CartItem line, QString label)
{
    auto *sheet = new AddOnSheet(std::move(line), std::move(choices), std::move(label));
    QPointer<AddOnSheet> guard(sheet);
    // Shared with the sheet's connection: the pick is read when the sheet reports, before it
    // deletes itself, and either side may end first.
    auto out = std::make_shared<std::optional<core::AddOnPick>>();
    // Connected before open(), so no result can be missed. Only a sent pick is stored; otherwise
    // the shared value stays empty.
    QObject::connect(sheet, &ModalDialog::finished, sheet, [guard, out](bool sent) {
        if (sent && guard)
            *out = guard->pick();
    });
    // A sheet that could not be opened gives the same answer as one closed without sending, and
    // the wait is skipped.
    if (!sheet->open(context))
        co_return std::nullopt;
    const bool sent = co_await dialogResult(QPointer<ModalDialog>(sheet));
    co_return sent ? *out : std::nullopt;
}

} // namespace ui

#include "moc_add_on_sheet.cpp"
