/*
 * Builds two bottom sheets, one that adds or edits a tenant and one that sets the market's closing
 * days. Both keep the edits in a draft object from core: input handlers write to the draft, and
 * those that change what is shown elsewhere call refresh(), which repaints the widgets from it.
 * The save button turns the draft into _result and ends the dialog with done(true), so _result is
 * assigned on that path alone. Dates come from a separate picker dialog that reports back through
 * a callback.
 */
#include "ui/rent/rent_sheets.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/dialogs/date_picker.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The sheets' calendar: 1 January 2020 to 1 January 2100.
ModalDialog *rentDatePicker(QDate initial, std::function<void(QDate)> onPicked)
{
    // The two core limits bound what can be picked, whichever sheet asks; the callback is moved
    // into the dialog and gets the chosen day.
    return new kit::DatePickerDialog(u"rentDate"_s, initial, core::firstRentPickDate(), core::lastRentPickDate(),
                                     std::move(onPicked));
}

// Prepares the card for both sheets and returns the widget inside the scroll area. The caller must
// put its own layout on that widget, as none is set here; the card's layout has zero margins, so
// the padding is the caller's too.
QWidget *sheetBody(ModalDialog *sheet, const QString &name)
{
    sheet->setObjectName(name);
    sheet->setMaxCardWidth(560);
    kit::setRole(sheet->card(), u"sheetCard"_s);
    auto *outer = new QVBoxLayout(sheet->card());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(sheet->card());
    outer->addWidget(sheet->setScrollBody(body, name + u"-scroll"_s));
    return body;
}

QLineEdit *rentField(const QString &key, const QString &label, const QString &hint, int maxLength, QWidget *parent,
                     QVBoxLayout *column)
{
    QLineEdit *edit = kit::addCaptionedEdit(key, label, parent, column);
    edit->setPlaceholderText(hint);
    // Zero or less leaves QLineEdit's own default limit in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Widgets are filled from the draft before their signals are connected, so the initial values do
// not run the handlers. That matters because refresh() uses the chips, rate label, start button
// and error label, some of which are created further down.
TenantSheet::TenantSheet(std::optional<core::Tenant> tenant, QSet<QString> taken,
        const base::Clock &clock, const QString &currency)
    : ModalDialog(Placement::Bottom)
    , _clock(clock)
    , _draft(core::TenantDraft::of(tenant, clock.nowLocal(), std::move(taken)))
{
    QWidget *body = sheetBody(this, u"tenant-sheet"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);

    auto *title = new kit::LaoLabel(_draft.title(), kit::Tone::Title, body);
    title->setObjectName(u"tenant-title"_s);
    column->addWidget(title);

    auto *stall = rentField(u"tenant-stall"_s, u"ແຜງ/ຫ້ອງ"_s, u"A1"_s, 12, body, column);
    stall->setText(_draft.stall);
    // Stall numbers are typed in capitals.
    connect(stall, &QLineEdit::textEdited, this, [this, stall](const QString &t) {
        // setText() moves the cursor to the end, so its place is read first and put back: typing b
        // before 12 gives B12 with the cursor still after the B. textEdited fires for user edits
        // only, so this setText() does not call the handler again.
        const int at = stall->cursorPosition();
        const QString upper = t.toUpper();
        if (upper != t) {
            stall->setText(upper);
            stall->setCursorPosition(at);
        }
        _draft.stall = upper;
        // An error from an earlier save may no longer apply once the stall changes, so it is
        // dropped and refresh() hides its label.
        _draft.error.clear();
        refresh();
    });
    auto *name = rentField(u"tenant-name"_s, u"ຊື່ຜູ້ເຊົ່າ"_s, u"ນາງ ແກ້ວ"_s, 40, body, column);
    name->setText(_draft.name);
    // Name, note and phone only update the draft. They do not clear the error or refresh, so a
    // message on show stays while they are typed.
    connect(name, &QLineEdit::textChanged, this, [this](const QString &t) { _draft.name = t; });
    auto *note = rentField(u"tenant-note"_s, u"ຂາຍຫຍັງ / ໝາຍເຫດ"_s, u"ຜັກ · ຊີ້ນ · ເສື້ອຜ້າ"_s, 40, body, column);
    note->setText(_draft.note);
    connect(note, &QLineEdit::textChanged, this, [this](const QString &t) { _draft.note = t; });
    auto *phone = rentField(u"tenant-phone"_s, u"☎ ເບີໂທ"_s, QString(), 20, body, column);
    phone->setText(_draft.phone);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(phone, &QLineEdit::textChanged, this, [this](const QString &t) { _draft.phone = t; });

    auto *period = new QWidget(body);
    period->setObjectName(u"tenant-period"_s);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    _day = kit::makeChip(u"tenant-period-day"_s, u"ລາຍວັນ"_s, period);
    _month = kit::makeChip(u"tenant-period-month"_s, u"ລາຍເດືອນ"_s, period);
    periodRow->addWidget(_day);
    periodRow->addWidget(_month);
    column->addWidget(period);
    connect(_day, &QPushButton::clicked, this, [this] {
        // refresh() both moves the selection between the two chips and asks the draft for the rate
        // label again.
        _draft.period = core::RentPeriod::Day;
        refresh();
    });
    connect(_month, &QPushButton::clicked, this, [this] {
        _draft.period = core::RentPeriod::Month;
        refresh();
    });

    _rateLabel = new QLabel(body);
    _rateLabel->setObjectName(u"tenant-rate-label"_s);
    kit::setRole(_rateLabel, u"inputLabel"_s);
    column->addWidget(_rateLabel);
    auto *rateRow = new QHBoxLayout;
    auto *rate = new QLineEdit(_draft.rateText, body);
    rate->setObjectName(u"tenant-rate"_s);
    // The field is the validator's parent and deletes it along with itself.
    rate->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, rate));
    rate->setInputMethodHints(Qt::ImhDigitsOnly);
    kit::nameInput(rate, _rateLabel);
    rateRow->addWidget(rate, 1);
    rateRow->addWidget(new kit::LaoLabel(core::ccyWord(currency), kit::Tone::Muted, body));
    column->addLayout(rateRow);
    connect(rate, &QLineEdit::textChanged, this, [this](const QString &t) {
        // textChanged also fires for changes made by code, unlike textEdited. Text the draft
        // already holds brings nothing new, so the error is kept and the sheet is not laid out
        // again.
        if (t == _draft.rateText)
            return;
        _draft.rateText = t;
        _draft.error.clear();
        refresh();
    });

    column->addWidget(new kit::LaoLabel(u"ເລີ່ມນັບຄ່າເຊົ່າ"_s, kit::Tone::Muted, body));
    _start = kit::makeButton(kit::ButtonKind::Secondary, QString(), body);
    _start->setObjectName(u"tenant-start"_s);
    column->addWidget(_start);
    connect(_start, &QPushButton::clicked, this, [this] { pickStart(); });

    // Only an existing tenant gets this box; for a new one the draft's own active value goes to
    // save unchanged.
    if (_draft.editing) {
        auto *active = new QCheckBox(u"ຍັງເຊົ່າຢູ່"_s, body);
        active->setObjectName(u"tenant-active"_s);
        active->setChecked(_draft.active);
        column->addWidget(active);
        column->addWidget(new kit::LaoLabel(u"ປິດ = ຍ້າຍອອກແລ້ວ (ບໍ່ຄິດຄ້າງ · ປະຫວັດຍັງຢູ່)"_s, kit::Tone::Caption, body));
        connect(active, &QCheckBox::toggled, this, [this](bool on) { _draft.active = on; });
    }

    _error = new kit::LaoLabel(QString(), kit::Tone::Error, body);
    _error->setObjectName(u"tenant-error"_s);
    column->addWidget(_error);

    auto *save = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, body);
    save->setObjectName(u"tenant-save"_s);
    column->addWidget(save);
    setDefaultButton(save);
    // The local button hides the method of the same name, so the call needs this->.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    setInitialFocus(stall);
    refresh();
}

void TenantSheet::refresh()
{
    kit::selectChip(_day, _draft.period == core::RentPeriod::Day);
    kit::selectChip(_month, _draft.period == core::RentPeriod::Month);
    _rateLabel->setText(_draft.rateLabel());
    // The draft holds the start as a day key, while the button shows day first: 5 March 2024 reads
    // 05/03/2024. A key that does not parse is shown as it stands.
    const std::optional<QDate> start = core::parseDayKey(_draft.start);
    _start->setText(start ? start->toString(u"dd/MM/yyyy"_s) : _draft.start);
    _error->setWrappedText(_draft.error);
    // Hiding the empty label changes the height of the content, hence the relayout() that follows.
    _error->setVisible(!_draft.error.isEmpty());
    relayout();
}

void TenantSheet::pickStart()
{
    // Opens on the draft's start day, or on the clock's local today when the key does not parse.
    const QDate current = core::parseDayKey(_draft.start).value_or(_clock.nowLocal().date());
    // The callback runs later, when this sheet may already be deleted; the QPointer then reads
    // null and the pick is dropped.
    QPointer<TenantSheet> self(this);
    auto *picker = rentDatePicker(current, [self](QDate day) {
        if (!self)
            return;
        self->_draft.start = core::dayKey(day);
        self->refresh();
    });
    picker->open(this);
}

void TenantSheet::save()
{
    // A further click after the sheet has finished must not save or close it twice.
    if (isFinished())
        return;
    // An empty result means the draft was not accepted: the sheet stays open with the input
    // intact, and refresh() shows the draft's error. The time is read at the moment of saving, not
    // when the sheet opened.
    _result = _draft.save(_clock.nowMs());
    if (!_result) {
        refresh();
        return;
    }
    done(true);
}

// The time is passed in once and serves only as the day the picker opens on. Toggles, additions
// and removals stay in the draft until save, so closing the sheet another way leaves _result
// unassigned.
ClosedDaysSheet::ClosedDaysSheet(const core::RentClosed &closed, QDateTime now)
    : ModalDialog(Placement::Bottom), _draft(core::ClosedDraft::of(closed)), _now(std::move(now))
{
    QWidget *body = sheetBody(this, u"rent-closed-sheet"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    column->addWidget(new kit::LaoLabel(u"ວັນຕະຫຼາດປິດ"_s, kit::Tone::Title, body));
    column->addWidget(new kit::LaoLabel(u"ແຜງລາຍວັນ ບໍ່ຄິດຄ່າເຊົ່າໃນວັນເຫຼົ່ານີ້"_s, kit::Tone::Caption, body));

    column->addWidget(new kit::LaoLabel(u"ທຸກອາທິດ"_s, kit::Tone::Strong, body));
    auto *weekRow = new QHBoxLayout;
    for (int day = 1; day <= 7; ++day) {
        auto *chip = kit::makeChip(u"rent-wd-%1"_s.arg(day), core::ClosedDraft::weekdayLabel(day), body);
        // The day is captured by value, since the loop variable is gone by the time a chip is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, day] {
            _draft.toggleWeekday(day);
            refresh();
        });
        weekRow->addWidget(chip);
        // Order matters: refresh() derives the weekday from the list position, so index 0 is day 1
        // and index 6 is day 7.
        _weekdays << chip;
    }
    column->addLayout(weekRow);

    auto *datesHead = new QHBoxLayout;
    datesHead->addWidget(new kit::LaoLabel(u"ວັນພິເສດ (ບຸນ · ພັກ)"_s, kit::Tone::Strong, body), 1);
    auto *add = kit::makeButton(kit::ButtonKind::Secondary, u"ເພີ່ມວັນ"_s, body);
    add->setObjectName(u"rent-closed-add"_s);
    datesHead->addWidget(add);
    column->addLayout(datesHead);
    connect(add, &QPushButton::clicked, this, [this] {
        QPointer<ClosedDaysSheet> self(this);
        auto *picker = rentDatePicker(_now.date(), [self](QDate day) {
            if (!self)
                return;
            self->_draft.addDate(day);
            self->refresh();
        });
        picker->open(this);
    });
    _dateBox = new QWidget(body);
    _dateList = new QVBoxLayout(_dateBox);
    _dateList->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_dateBox);

    auto *save = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, body);
    save->setObjectName(u"rent-closed-save"_s);
    column->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] {
        if (isFinished())
            return;
        // The draft is taken without a check here, so a sheet with no weekdays and no dates can be
        // saved too.
        _result = _draft.result();
        done(true);
    });
    refresh();
}

// Repaints the chips and rebuilds the date rows from scratch, so the list follows the draft after
// any change.
void ClosedDaysSheet::refresh()
{
    for (int i = 0; i < _weekdays.size(); ++i)
        kit::selectChip(_weekdays[i], _draft.weekdays.count(i + 1) > 0);
    while (QLayoutItem *item = _dateList->takeAt(0)) {
        // A remove button's click leads here while its own row is being cleared. deleteLater()
        // keeps the button alive until its signal has returned; a direct delete would destroy the
        // sender in the middle of its handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        // takeAt() hands over the layout item, which does not own its widget, so the two are freed
        // separately.
        delete item;
    }
    if (_draft.dates.empty()) {
        auto *none = new kit::LaoLabel(u"ບໍ່ມີ"_s, kit::Tone::Muted, _dateBox);
        none->setObjectName(u"rent-closed-none"_s);
        _dateList->addWidget(none);
    }
    for (const QString &key : _draft.dates) {
        auto *row = new QWidget(_dateBox);
        row->setObjectName(u"rent-closed-date-"_s + key);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const std::optional<QDate> date = core::parseDayKey(key);
        line->addWidget(new kit::LaoLabel(date ? date->toString(u"dd/MM/yyyy"_s) : key, kit::Tone::Body, row), 1);
        auto *remove = kit::makeButton(kit::ButtonKind::Text, u"✕"_s, row);
        remove->setObjectName(u"rent-closed-remove-"_s + key);
        // The button shows only a symbol, so screen readers get a name that includes the date key.
        remove->setAccessibleName(u"ລຶບ "_s + key);
        line->addWidget(remove);
        // The key is captured as a copy: the loop's reference points into the draft's dates, the
        // very collection that removeDate() changes.
        connect(remove, &QPushButton::clicked, this, [this, key] {
            _draft.removeDate(key);
            refresh();
        });
        _dateList->addWidget(row);
    }
    relayout();
}

} // namespace ui

#include "moc_rent_sheets.cpp"
