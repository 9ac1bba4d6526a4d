/*
 * Edits one optional sale record, held in _sale. A typed price, a preset window, a picked moment
 * and turning the switch on go through emitSale(), which merges the change into the record, hands
 * the result to the callback and redraws; turning the switch off clears the record directly.
 * redraw() derives the switch, the button texts and the refusal from the record, with _drawing set
 * so that its own setChecked() is not taken for a click. It leaves the price box alone, so typing
 * is not disturbed.
 */
#include "ui/storefront/flash_editor.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/storefront/layout_rows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ui {

namespace {

// Local time, as in the picker, so the button shows the same day and minute that were chosen
// there.
QString flashWhen(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm"));
}

} // namespace

// `startMs` is the moment to open on, which is the sale's end when the end is being picked.
FlashPickDialog::FlashPickDialog(qint64 startMs, qint64 nowMs)
{
    setObjectName(QStringLiteral("sfFlashPick"));
    auto *column = new QVBoxLayout(card());
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs);
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    _date = new QDateEdit(card());
    _date->setObjectName(QStringLiteral("sfFlashPickDate"));
    _date->setCalendarPopup(true);
    _date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A value more than a day in the past opens on the first allowed date.
    _date->setDateRange(today.addDays(-1), today.addDays(365));
    // Set after the range, which then bounds it: a sale that began three days ago opens on
    // yesterday, and one 400 days ahead opens on the last date allowed.
    _date->setDate(start.date());
    column->addWidget(_date);
    _time = new QTimeEdit(card());
    _time->setObjectName(QStringLiteral("sfFlashPickTime"));
    _time->setDisplayFormat(QStringLiteral("HH:mm"));
    _time->setTime(QTime(start.time().hour(), start.time().minute()));
    column->addWidget(_time);
    QPushButton *ok = addConfirmRow(this, column, QStringLiteral("sfFlashPick"));
    // Closes without a check of its own; a start and end that do not fit together are refused by
    // redraw() once the sale is updated.
    connect(ok, &QPushButton::clicked, this, [this] { done(true); });
}

// Reads the fields as local time, matching how the constructor split the moment. Seconds are
// dropped: 14:30:45 comes back as 14:30:00 even if nothing was changed.
qint64 FlashPickDialog::chosenMs() const
{
    const QTime t = _time->time();
    return QDateTime(_date->date(), QTime(t.hour(), t.minute())).toMSecsSinceEpoch();
}

FlashEditor::FlashEditor(qint64 normalPrice, std::optional<core::FlashSale> sale, Change onChange,
        std::function<qint64()> now, QString currency, QWidget *parent)
    : QWidget(parent)
    , _normal(normalPrice)
    , _sale(sale)
    , _onChange(std::move(onChange))
    , _now(std::move(now))
    , _currency(std::move(currency))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new kit::Card(this, kit::Card::Look::Outlined);
    outer->addWidget(box);
    _switch = new QCheckBox(box);
    _switch->setObjectName(QStringLiteral("sfFlashSwitch"));
    box->body()->addWidget(_switch);
    connect(_switch, &QCheckBox::toggled, this, [this](bool on) {
        if (_drawing)
            return;
        if (on) {
            // An empty change: flashEmit() gets no sale, the text still in the price box and the
            // clock to build the record from.
            emitSale({});
        } else {
            _sale.reset();
            _onChange(_sale);
            redraw();
        }
    });
    _body = new QWidget(box);
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    const QString word = core::ccyWord(_currency);
    _price = new kit::TextField(QStringLiteral("ລາຄາ Flash"), _body);
    _price->setObjectName(QStringLiteral("sfFlashPrice"));
    _price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    if (sale)
        _price->setText(core::groupDigits(QString::number(sale->price)));
    _price->edit()->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _price->edit()));
    // textEdited fires for typing but not for setText(), so filling in the stored price reports
    // nothing. Text that does not parse counts as a price of 0.
    connect(_price->edit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { emitSale({.price = core::tryParseInt(text).value_or(0)}); });
    body->addWidget(_price);
    auto *normal = new QLabel(QStringLiteral("ລາຄາປົກກະຕິ %1 %2").arg(base::formatInteger(_normal), word), _body);
    normal->setObjectName(QStringLiteral("sfFlashNormal"));
    normal->setProperty("role", QStringLiteral("muted"));
    body->addWidget(normal);
    auto *presets = new QHBoxLayout();
    // The order decides both the chips' places and the number in their object names.
    const core::FlashPreset kinds[] = {core::FlashPreset::NowTwoHours, core::FlashPreset::Tonight, core::FlashPreset::AllDay};
    for (int i = 0; i < 3; ++i) {
        const core::FlashPreset kind = kinds[i];
        auto *chip = kit::makeChip(QStringLiteral("sfFlashPreset%1").arg(i), core::flashPresetLabel(kind), _body);
        presets->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, kind] {
            // The clock is read at the click, not when the chip was built, so an editor left open
            // for an hour still gives a window counted from now.
            const auto [startMs, endMs] = core::flashPresetWindow(kind, _now());
            emitSale({.startMs = startMs, .endMs = endMs});
        });
    }
    presets->addStretch();
    body->addLayout(presets);
    auto *times = new QHBoxLayout();
    _start = kit::makeButton(kit::ButtonKind::Secondary, QString(), _body);
    _start->setObjectName(QStringLiteral("sfFlashStart"));
    _end = kit::makeButton(kit::ButtonKind::Secondary, QString(), _body);
    _end->setObjectName(QStringLiteral("sfFlashEnd"));
    times->addWidget(_start);
    times->addWidget(_end);
    body->addLayout(times);
    connect(_start, &QPushButton::clicked, this, [this] { pick(true); });
    connect(_end, &QPushButton::clicked, this, [this] { pick(false); });
    _error = new QLabel(_body);
    _error->setObjectName(QStringLiteral("sfFlashError"));
    _error->setProperty("role", QStringLiteral("error"));
    _error->setWordWrap(true);
    body->addWidget(_error);
    box->body()->addWidget(_body);
    // Supplies the texts and visibility left open above; it needs all these widgets to exist.
    redraw();
}

// The new record reaches the callback before it is validated, so an incomplete or refused sale is
// handed over too, while redraw() shows the refusal.
void FlashEditor::emitSale(const core::FlashChange &change)
{
    _sale = core::flashEmit(_sale, _price->text(), change, _now());
    _onChange(_sale);
    redraw();
}

void FlashEditor::pick(bool start)
{
    // Both moments are read from the record below, so there must be one.
    if (!_sale)
        return;
    auto *dialog = new FlashPickDialog(start ? _sale->startMs : _sale->endMs, _now());
    _pick = dialog;
    connect(dialog, &ModalDialog::finished, this, [this, dialog, start](bool ok) {
        if (!ok)
            return;
        const qint64 ms = dialog->chosenMs();
        // Just the picked end is set in the change; the other one is left for flashEmit() to
        // settle from the current sale.
        emitSale(start ? core::FlashChange{.startMs = ms} : core::FlashChange{.endMs = ms});
    });
    dialog->open(this);
}

// Must follow each change of _sale. When there is no sale the two time buttons keep their old
// texts, which the hidden body conceals.
void FlashEditor::redraw()
{
    _drawing = true;
    _switch->setChecked(_sale.has_value());
    _switch->setText(core::flashTitle(_sale, _now()) + QStringLiteral("\nລາຄາພິເສດສະເພາະຊ່ວງເວລາ · ໜ້າຮ້ານມີໂມງນັບຖອຍຫຼັງ"));
    _body->setVisible(_sale.has_value());
    // The box turns violet while there is a sale.
    kit::setState(_switch->parentWidget(), "flashOn", _sale.has_value());
    if (_sale) {
        _start->setText(QStringLiteral("ເລີ່ມ ") + flashWhen(_sale->startMs));
        _end->setText(QStringLiteral("ຈົບ ") + flashWhen(_sale->endMs));
    }
    const auto problem = validate(_sale, _normal, _currency);
    _error->setText(problem.value_or(QString()));
    _error->setVisible(problem.has_value());
    _drawing = false;
}

} // namespace ui

#include "moc_flash_editor.cpp"
