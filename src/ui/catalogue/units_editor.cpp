/*
 * Runs a stack of editable cards, one per pack unit. The line edits themselves hold the values: a
 * report reads the texts of the rows, turns them into units through core::unitsFromRows and hands
 * the list to the callback. The constructor fills the rows before it connects the add button, and
 * building reports nothing. Adding and removing end in syncHint and then emitUnits, while typing
 * goes straight to emitUnits because it cannot change the number of rows.
 */
#include "ui/catalogue/units_editor.h"

#include "core/money/thousands_formatter.h"
#include "ui/catalogue/catalogue_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

UnitsEditor::UnitsEditor(
        const QList<core::FormUnit> &units, ChangeCallback onChange, QWidget *parent)
    : QWidget(parent)
    , _onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("units-editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->addWidget(roleLabel(
            QStringLiteral("📦 ໜ່ວຍຂາຍຫຼາຍແບບ (ເຊັ່ນ ກ່ອງ/ແຜງ/ເມັດ)"), "accentTitle", this), 1);
    auto *add = variantButton(QString(), "accent", this, QStringLiteral("add_circle"));
    add->setObjectName(QStringLiteral("units-add"));
    add->setToolTip(QStringLiteral("ເພີ່ມ"));
    header->addWidget(add);
    layout->addLayout(header);

    auto *hint = new QFrame(this);
    hint->setObjectName(QStringLiteral("units-hint"));
    hint->setProperty("uiRole", "hintBox");
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->addWidget(roleLabel(QStringLiteral("💡 ຊ່ອງ \"=ຈັກອັນ\" = 1 ໜ່ວຍນີ້ ເທົ່າກັບຈັກອັນນ້ອຍສຸດ "
                                                   "(ໃຊ້ຕັດສະຕັອກ)"),
            "hint", hint));
    hintLayout->addWidget(roleLabel(
            QStringLiteral("ຕົວຢ່າງຢາ:  ເມັດ = 1  ·  ແຜງ = 10  ·  ກ່ອງ = 100"), "hint", hint));
    hintLayout->addWidget(roleLabel(
            QStringLiteral("(ໜ່ວຍນ້ອຍສຸດໃສ່ 1 ສະເໝີ · ສະຕັອກນັບເປັນອັນນ້ອຍສຸດ)"), "hint", hint));
    _hint = hint;
    layout->addWidget(hint);

    _rowsLayout = new QVBoxLayout;
    layout->addLayout(_rowsLayout);

    // The fields are filled by code, which does not raise QLineEdit::textEdited, so the starting
    // list is not echoed back to the callback.
    for (const core::FormUnit &u : units)
        addRow(core::unitRowTexts(u));
    syncHint();

    connect(add, &QPushButton::clicked, this, [this] {
        addRow(core::UnitRowTexts{});
        syncHint();
        emitUnits();
    });
}

// Builds one card with its fields and appends it to both _rows and the layout, so list order,
// screen order and report order stay the same. The fields are children of the card: deleting the
// card deletes them.
void UnitsEditor::addRow(const core::UnitRowTexts &texts)
{
    Row row;
    row.card = new QFrame(this);
    row.card->setObjectName(QStringLiteral("unit-row"));
    row.card->setProperty("uiRole", "card");
    auto *cardLayout = new QVBoxLayout(row.card);
    auto *first = new QHBoxLayout;

    row.name = new QLineEdit(texts.name, row.card);
    row.name->setObjectName(QStringLiteral("unit-name"));
    first->addWidget(labelledField(QStringLiteral("ໜ່ວຍ"), row.name, row.card), 3);

    row.pieces = new QLineEdit(row.card);
    row.pieces->setObjectName(QStringLiteral("unit-pieces"));
    row.pieces->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The shared number formatter, point included: "1.5" stays visible and reads as 1.
    row.pieces->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, row.pieces));
    row.pieces->setText(texts.pieces);
    first->addWidget(labelledField(QStringLiteral("=ຈັກອັນ"), row.pieces, row.card), 2);

    row.price = new QLineEdit(row.card);
    row.price->setObjectName(QStringLiteral("unit-price"));
    row.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row.price->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, row.price));
    row.price->setText(texts.price);
    first->addWidget(labelledField(QStringLiteral("ລາຄາ"), row.price, row.card), 3);

    auto *remove = variantButton(QString(), "danger", row.card, QStringLiteral("remove_circle"));
    remove->setObjectName(QStringLiteral("unit-remove"));
    remove->setToolTip(QStringLiteral("ລົບ"));
    first->addWidget(remove, 0, Qt::AlignBottom);
    cardLayout->addLayout(first);

    auto *second = new QHBoxLayout;
    auto *qrIcon = new QLabel(row.card);
    qrIcon->setProperty("iconName", QStringLiteral("qr_code"));
    second->addWidget(qrIcon, 0, Qt::AlignBottom);
    row.barcode = new QLineEdit(texts.barcode, row.card);
    row.barcode->setObjectName(QStringLiteral("unit-barcode"));
    second->addWidget(
            labelledField(QStringLiteral("ບາໂຄດໜ່ວຍນີ້ (ບໍ່ໃສ່ກໍໄດ້)"), row.barcode, row.card), 1);
    cardLayout->addLayout(second);

    for (QLineEdit *edit : {row.name, row.pieces, row.price, row.barcode})
        connect(edit, &QLineEdit::textEdited, this, [this] { emitUnits(); });
    // The button remembers its card, not an index, because removing a row shifts the index of
    // those after it.
    QFrame *card = row.card;
    connect(remove, &QPushButton::clicked, this, [this, card] { removeRow(card); });

    _rows.append(row);
    _rowsLayout->addWidget(row.card);
}

void UnitsEditor::removeRow(QFrame *card)
{
    // With cards A, B, C and a click on B, the loop passes i = 0, removes at i = 1 and stops,
    // leaving A, C. A card that is not found leaves the rows as they are, though the list is still
    // reported.
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows[i].card != card)
            continue;
        // This drops just the Row's pointers; the widgets live on until the deferred delete runs,
        // so `card` is still usable below.
        _rows.removeAt(i);
        // Dropped later: the click being handled came from this card's button.
        card->setObjectName(QString());
        card->hide();
        _rowsLayout->removeWidget(card);
        card->deleteLater();
        break;
    }
    syncHint();
    emitUnits();
}

void UnitsEditor::syncHint()
{
    _hint->setVisible(!_rows.isEmpty());
}

void UnitsEditor::emitUnits()
{
    QList<core::UnitRowTexts> texts;
    // The values are matched by position: name, pieces, barcode, price. Row declares price before
    // barcode, and as the four are strings a swap would still compile.
    for (const Row &r : _rows)
        texts.append({r.name->text(), r.pieces->text(), r.barcode->text(), r.price->text()});
    // Calling an empty std::function throws, so a missing callback is skipped.
    if (_onChange)
        _onChange(core::unitsFromRows(texts));
}

} // namespace ui

#include "moc_units_editor.cpp"
