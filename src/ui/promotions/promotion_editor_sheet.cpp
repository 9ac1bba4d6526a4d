/*
 * Edits a promotion in a draft held by the sheet and writes it to the repository on save. The
 * input widgets put their changes into the draft as they happen, and refresh() brings the parts
 * that depend on other choices, such as labels, dates and day chips, back in line with it. Days
 * come from a separate calendar dialog that reports through a callback. save() works from the
 * draft and not from the widgets, so a new field has to be connected to the draft or its value is
 * lost.
 */
#include "ui/promotions/promotion_editor_sheet.h"

#include "core/checkout/promotion_summary.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "data/promotions/promotion_book.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// A calendar between the editor's first and last pickable days; a tapped day is the choice,
// and closing it any other way changes nothing.
class DatePicker : public ModalDialog
{
public:
    DatePicker(QDate initial, std::function<void(QDate)> onPicked)
        : _onPicked(std::move(onPicked))
    {
        setObjectName(u"promoDatePicker"_s);
        setMaxCardWidth(380);
        kit::setRole(card(), u"dialogCard"_s);
        auto *layout = new QVBoxLayout(card());
        _calendar = new QCalendarWidget(card());
        _calendar->setObjectName(u"promoDateCalendar"_s);
        // Qt keeps the selection inside this range, so a stored day before it opens on the first
        // pickable day.
        _calendar->setDateRange(
                core::PromotionDraft::firstPickableDay(), core::PromotionDraft::lastPickableDay());
        _calendar->setSelectedDate(initial);
        layout->addWidget(_calendar);
        auto *ok = kit::makeButton(kit::ButtonKind::Primary, u"ຕົກລົງ"_s, card());
        ok->setObjectName(u"promoDateOk"_s);
        layout->addWidget(ok);
        connect(_calendar, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
        connect(ok, &QPushButton::clicked, this, [this] { pick(_calendar->selectedDate()); });
    }

private:
    void pick(QDate day)
    {
        // The calendar and the OK button both lead here, and a second signal may arrive once the
        // dialog has finished. The check keeps the callback from running twice.
        if (isFinished())
            return;
        _onPicked(day);
        done(true);
    }

    std::function<void(QDate)> _onPicked;
    QCalendarWidget *_calendar;
};

QLineEdit *numberField(const QString &key, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    // setValidator() does not take ownership; the field is made the parent so that the validator
    // goes with it.
    edit->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    return edit;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    kit::setRole(label, u"inputLabel"_s);
    return label;
}

} // namespace

PromotionEditorSheet::PromotionEditorSheet(data::PosRepository *repo,
        const QList<core::Product> &products, core::PromotionDraft draft, QString currency)
    : ModalDialog(Placement::Bottom)
    , _repo(repo)
    , _draft(std::move(draft))
    , _currency(std::move(currency))
{
    setObjectName(u"promoEditor"_s);
    setMaxCardWidth(600);
    setMaxCardHeightRatio(0.9);
    kit::setRole(card(), u"sheetCard"_s);
    const bool isNew = _draft.isNew();
    const QString sign = core::ccySign(_currency);

    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto *title =
            new kit::LaoLabel(isNew ? u"ເພີ່ມໂປຣໂມຊັນ"_s : u"ແກ້ໄຂໂປຣໂມຊັນ"_s, kit::Tone::Title, body);
    title->setObjectName(u"promoEditorTitle"_s);
    column->addWidget(title);

    column->addWidget(fieldLabel(u"ຊື່ໂປຣໂມຊັນ"_s, body));
    _name = new QLineEdit(_draft.name, body);
    _name->setObjectName(u"promoEditorName"_s);
    column->addWidget(_name);
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &t) { _draft.name = t; });

    column->addWidget(fieldLabel(u"ປະເພດ"_s, body));
    _type = new QComboBox(body);
    _type->setObjectName(u"promoEditorType"_s);
    _type->addItem(u"ຫຼຸດເປັນເປີເຊັນ (%)"_s, core::Promotion::percent);
    _type->addItem(u"ຫຼຸດເປັນຈຳນວນເງິນ ("_s + sign + u')', core::Promotion::amount);
    _type->addItem(u"ຊື້ 1 ແຖມ 1"_s, core::Promotion::buyOneGetOne);
    const int typeIndex = _type->findData(_draft.type);
    // Nothing is connected to the box yet, so the fallback has to be written to the draft by hand.
    // Otherwise the box would show a percentage while the draft kept the unknown type.
    _type->setCurrentIndex(typeIndex < 0 ? 0 : typeIndex);
    if (typeIndex < 0)
        _draft.type = core::Promotion::percent; // an unknown stored type reads as a percentage
    column->addWidget(_type);
    // Connected after the box is filled, because adding the first item to an empty QComboBox
    // already changes the current index. An earlier connection would overwrite the draft's type
    // and run refresh() before the labels, buttons and chips it uses exist.
    connect(_type, &QComboBox::currentIndexChanged, this, [this](int i) {
        _draft.type = _type->itemData(i).toString();
        refresh();
    });

    _valueLabel = fieldLabel(QString(), body);
    _valueLabel->setObjectName(u"promoEditorValueLabel"_s);
    column->addWidget(_valueLabel);
    _value = numberField(u"promoEditorValue"_s, body);
    _value->setText(_draft.valueText);
    column->addWidget(_value);
    connect(_value, &QLineEdit::textChanged, this,
            [this](const QString &t) { _draft.valueText = t; });

    _targetLabel = fieldLabel(QString(), body);
    _targetLabel->setObjectName(u"promoEditorTargetLabel"_s);
    column->addWidget(_targetLabel);
    _target = new QComboBox(body);
    _target->setObjectName(u"promoEditorTarget"_s);
    // The width follows a fixed number of characters instead of the longest product name, so a
    // long name cannot widen the sheet.
    _target->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _target->setMinimumContentsLength(12);
    _target->addItem(u"ທັງບິນ (ທຸກສິນຄ້າ)"_s, QString());
    const QFontMetrics metrics(_target->font());
    for (const core::Product &p : products)
        _target->addItem(metrics.elidedText(p.name, Qt::ElideRight, 480), p.id);
    const int targetIndex = _target->findData(_draft.targetProductId);
    // A target gone from the products stays chosen until another is picked.
    if (targetIndex < 0)
        _target->addItem(u"ສິນຄ້າສະເພາະ"_s, _draft.targetProductId);
    // Looked up again because the item may just have been appended. With three products the box
    // holds items 0 to 3, and a missing target becomes item 4.
    _target->setCurrentIndex(_target->findData(_draft.targetProductId));
    column->addWidget(_target);
    // As with the type, connecting before the items were added would put the first item's data
    // into the draft and lose the stored target.
    connect(_target, &QComboBox::currentIndexChanged, this,
            [this](int i) { _draft.targetProductId = _target->itemData(i).toString(); });

    column->addWidget(fieldLabel(u"ຍອດສັ່ງຂັ້ນຕ່ຳ ("_s + sign + u", 0 = ບໍ່ຈຳກັດ)"_s, body));
    _minimum = numberField(u"promoEditorMinimum"_s, body);
    _minimum->setText(_draft.minimumText);
    column->addWidget(_minimum);
    connect(_minimum, &QLineEdit::textChanged, this,
            [this](const QString &t) { _draft.minimumText = t; });

    auto *dates = new QHBoxLayout;
    _start = kit::makeButton(kit::ButtonKind::Secondary, QString(), body);
    _start->setObjectName(u"promoEditorStart"_s);
    _end = kit::makeButton(kit::ButtonKind::Secondary, QString(), body);
    _end->setObjectName(u"promoEditorEnd"_s);
    dates->addWidget(_start);
    dates->addWidget(_end);
    column->addLayout(dates);
    connect(_start, &QPushButton::clicked, this, [this] { pickDay(true); });
    connect(_end, &QPushButton::clicked, this, [this] { pickDay(false); });

    auto *hint = new kit::LaoLabel(u"ໃຊ້ໄດ້ສະເພາະວັນ (ບໍ່ເລືອກ = ທຸກວັນ)"_s, kit::Tone::Caption, body);
    column->addWidget(hint);
    auto *dayRow = new QHBoxLayout;
    for (int day = 1; day <= 7; ++day) {
        auto *chip =
                kit::makeChip(u"promoEditorDay%1"_s.arg(day), core::promotionDayLabel(day), body);
        connect(chip, &QPushButton::clicked, this, [this, day] {
            _draft.toggleDay(day);
            refresh();
        });
        dayRow->addWidget(chip);
        _days << chip;
    }
    column->addLayout(dayRow);

    auto *save = kit::makeButton(kit::ButtonKind::Primary, isNew ? u"ບັນທຶກ"_s : u"ອັບເດດ"_s, body);
    save->setObjectName(u"promoEditorSave"_s);
    column->addWidget(save);
    // Inside the lambda a plain save would name the local button, so the method needs this->.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });

    refresh();
}

// Updates what depends on the draft's type, dates and days. The text fields are left alone, so
// typing is not disturbed, and their handlers need no refresh. relayout() comes last because
// hiding or showing the value field changes the height the content needs.
void PromotionEditorSheet::refresh()
{
    const bool amount = _draft.type == core::Promotion::amount;
    _valueLabel->setText(
            amount ? u"ມູນຄ່າຫຼຸດ ("_s + core::ccySign(_currency) + u')' : u"ເປີເຊັນຫຼຸດ (%)"_s);
    _valueLabel->setVisible(_draft.takesValue());
    // The field is hidden, not cleared. A value typed for a percentage is still there after
    // switching to a type without a value and back.
    _value->setVisible(_draft.takesValue());
    _targetLabel->setText(_draft.takesValue() ? u"ໃຊ້ກັບ"_s : u"ສິນຄ້າ (ບັງຄັບ ສຳລັບ ຊື້1ແຖມ1)"_s);
    // Converted to local time before the day is taken, here and in pickDay(), so the button and
    // the calendar agree. An instant of 17:00 UTC on the 31st is the 1st at UTC+7.
    _start->setText(u"ເລີ່ມ "_s + _draft.start().toLocalTime().toString(u"dd/MM/yyyy"_s));
    _end->setText(u"ສິ້ນສຸດ "_s + _draft.end().toLocalTime().toString(u"dd/MM/yyyy"_s));
    // Chips are stored from index 0 and days count from 1, so chip 0 stands for day 1 and chip 6
    // for day 7.
    for (int i = 0; i < _days.size(); ++i)
        kit::selectChip(_days[i], _draft.hasDay(i + 1));
    relayout();
}

void PromotionEditorSheet::pickDay(bool start)
{
    const QDate current = (start ? _draft.start() : _draft.end()).toLocalTime().date();
    // The calendar reports back later, when the sheet may already be gone; the guarded pointer
    // turns such a late choice into nothing.
    QPointer<PromotionEditorSheet> self(this);
    auto *picker = new DatePicker(current, [self, start](QDate day) {
        if (!self)
            return;
        if (start)
            self->_draft.setStartDay(day);
        else
            self->_draft.setEndDay(day);
        self->refresh();
    });
    picker->open(this);
}

// Checks the draft, writes it, announces it and closes, in that order. A refusal or a failed write
// returns false before saved() is emitted, and the sheet stays open with the draft intact for
// another try. _repo must be set.
bool PromotionEditorSheet::save()
{
    if (const auto refusal = _draft.refusal()) {
        showMessageBar(this, *refusal, MessageKind::Error, 4000);
        return false;
    }
    try {
        // A new draft has no id yet and is added; an edited one is merged into its document.
        data::PromotionBook(*_repo).save(_draft.id(), _draft.document(_currency));
    } catch (const std::exception &e) {
        showErrorDialog(this, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
        return false;
    }
    Q_EMIT saved();
    // A slot connected to saved() may have closed the sheet already, so it is not finished a
    // second time.
    if (!isFinished())
        done(true);
    return true;
}

} // namespace ui

#include "moc_promotion_editor_sheet.cpp"
