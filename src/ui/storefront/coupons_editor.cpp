/*
 * Edits a shop's discount codes, kept as a list of JSON records. CouponsEditor draws a card for
 * each record, and CouponDialog fills in one coupon and has it checked before it closes with yes.
 * A switch, a delete or an accepted dialog changes a copy of the list, which hand() sends out
 * through listChanged. The editor's own list changes only in setCoupons(), which redraws the
 * cards, so a change shows once the owner hands the new list back.
 */
#include "ui/storefront/coupons_editor.h"

#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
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
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ui {

namespace {

// `maxLength` counts characters, so the grouping marks use it up too: 1,000,000 takes nine.
kit::TextField *couponNumberField(const QString &name, const QString &label, int maxLength, qint64 value,
                                  bool emptyWhenZero, QWidget *parent)
{
    auto *f = new kit::TextField(label, parent);
    f->setObjectName(name);
    f->edit()->setMaxLength(maxLength);
    f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // With `emptyWhenZero` a value of 0 or less leaves the field blank, which the labels of the
    // optional fields explain as no limit. A cap of 50000 is filled in as 50,000.
    if (!(emptyWhenZero && value <= 0))
        f->setText(core::groupDigits(QString::number(value)));
    // Digits grouped by thousands as they are typed.
    f->edit()->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, f->edit()));
    return f;
}

} // namespace

// `editing` is an index into `all`. Without one, or with one past the end, the dialog starts from
// a default coupon as a new code.
CouponDialog::CouponDialog(std::optional<size_t> editing, std::vector<core::Coupon> all,
        qint64 nowMs, QString currency)
    : _editing(editing)
    , _all(std::move(all))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("sfCouponDialog"));
    const bool existing = _editing && *_editing < _all.size();
    const core::Coupon start = existing ? _all[*_editing] : core::Coupon();
    _expiresMs = start.expiresMs;
    const QString word = core::ccyWord(_currency);

    auto *column = new QVBoxLayout(card());
    auto *title = new QLabel(existing ? QStringLiteral("ແກ້ໂຄ້ດ") : QStringLiteral("ໂຄ້ດສ່ວນຫຼຸດໃໝ່"), card());
    title->setProperty("role", QStringLiteral("title"));
    column->addWidget(title);

    _code = new kit::TextField(QStringLiteral("ໂຄ້ດ (ພາສາອັງກິດ/ຕົວເລກ)"), card());
    _code->setObjectName(QStringLiteral("sfCouponCode"));
    _code->edit()->setPlaceholderText(QStringLiteral("ເຊັ່ນ LIVE20"));
    _code->edit()->setMaxLength(20);
    // Admits Latin letters and digits only. The pattern also matches an empty code, which is left
    // to checkCoupon() on confirming.
    _code->edit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), _code->edit()));
    _code->setText(start.code);
    // Typed "live20" becomes "LIVE20". textEdited fires for the user's typing and not for
    // setText(), so the correction does not call itself again.
    connect(_code->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toUpper())
            _code->edit()->setText(text.toUpper());
    });
    column->addWidget(_code);

    auto *types = new QHBoxLayout();
    _percent = kit::makeChip(QStringLiteral("sfCouponPercent"), QStringLiteral("ຫຼຸດ %"), card());
    _amount = kit::makeChip(QStringLiteral("sfCouponAmount"), QStringLiteral("ຫຼຸດເປັນເງິນ"), card());
    types->addWidget(_percent);
    types->addWidget(_amount);
    types->addStretch();
    column->addLayout(types);
    kit::selectChip(start.isAmount() ? _amount : _percent, true);
    // The two chips exclude each other by hand: each handler sets both before showType() reads
    // which one is checked.
    connect(_percent, &QPushButton::clicked, this, [this] {
        kit::selectChip(_percent, true);
        kit::selectChip(_amount, false);
        showType();
    });
    connect(_amount, &QPushButton::clicked, this, [this] {
        kit::selectChip(_amount, true);
        kit::selectChip(_percent, false);
        showType();
    });

    // Gets no label here, since showType() words it by the kind of discount. An existing coupon
    // shows even a value of 0; a new one starts blank.
    _value = couponNumberField(QStringLiteral("sfCouponValue"), {}, 9, start.value, !existing, card());
    column->addWidget(_value);
    _cap = couponNumberField(QStringLiteral("sfCouponCap"), QStringLiteral("ຫຼຸດສູງສຸດ (ວ່າງ = ບໍ່ຈຳກັດ)"), 10,
            start.maxDiscount, true, card());
    {
        // The currency word after the input and what a cap means under it.
        auto *capWord = new QLabel(word, _cap);
        capWord->setObjectName(QStringLiteral("sfCouponCapWord"));
        // Keeps typed digits from running under the currency word: a word 30 wide gives a margin
        // of 38, the extra 8 matching the row's right margin.
        _cap->edit()->setTextMargins(0, 0, capWord->sizeHint().width() + 8, 0);
        // Laid out inside the line edit itself, so the word sits at the right end of the input.
        auto *capRow = new QHBoxLayout(_cap->edit());
        capRow->setContentsMargins(0, 0, 8, 0);
        capRow->addStretch(1);
        capRow->addWidget(capWord);
        auto *capNote = new QLabel(QStringLiteral("ສິນຄ້າແພງ ກໍ່ຫຼຸດບໍ່ເກີນນີ້ — ເຊັ່ນ ຫຼຸດ 10% ສູງສຸດ 50,000"), _cap);
        capNote->setObjectName(QStringLiteral("sfCouponCapNote"));
        capNote->setWordWrap(true);
        kit::setRole(capNote, QStringLiteral("caption"));
        // Room for two lines of text and 4 more: a line spacing of 16 gives 36.
        capNote->setMaximumHeight(2 * capNote->fontMetrics().lineSpacing() + 4);
        _cap->layout()->addWidget(capNote);
    }
    column->addWidget(_cap);
    _min = couponNumberField(QStringLiteral("sfCouponMin"), QStringLiteral("ຊື້ຂັ້ນຕ່ຳ (ວ່າງ = ບໍ່ມີ)"), 10, start.minSpend,
            true, card());
    column->addWidget(_min);
    _uses = couponNumberField(QStringLiteral("sfCouponUses"), QStringLiteral("ໃຊ້ໄດ້ທັງໝົດຈັກເທື່ອ (ວ່າງ = ບໍ່ຈຳກັດ)"), 6,
            start.maxUses, true, card());
    column->addWidget(_uses);
    (void)word;

    auto *expiryRow = new QHBoxLayout();
    _expiry = new QLabel(card());
    _expiry->setObjectName(QStringLiteral("sfCouponExpiry"));
    expiryRow->addWidget(_expiry, 1);
    auto *pick = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເລືອກວັນ"), card());
    pick->setObjectName(QStringLiteral("sfCouponPickDay"));
    expiryRow->addWidget(pick);
    _noExpiry = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("×"), card());
    _noExpiry->setObjectName(QStringLiteral("sfCouponNoExpiry"));
    expiryRow->addWidget(_noExpiry);
    column->addLayout(expiryRow);
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    _day = new QDateEdit(card());
    _day->setObjectName(QStringLiteral("sfCouponDay"));
    _day->setCalendarPopup(true);
    _day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The expiry can be from today to 730 days ahead, with today taken from `nowMs` in local time.
    // The range and the first date are set before dateChanged is connected, so building the dialog
    // does not give the coupon an expiry.
    _day->setDateRange(today, today.addDays(730));
    _day->setDate(today.addDays(7));
    _day->hide();
    column->addWidget(_day);
    // Takes the picker's date at once, because dateChanged would not fire for a user content with
    // the date already shown. First opened on 1 March, it gives 8 March.
    connect(pick, &QPushButton::clicked, this, [this] {
        _day->show();
        _expiresMs = core::couponExpiryOf(_day->date());
        showExpiry();
        relayout();
    });
    connect(_day, &QDateEdit::dateChanged, this, [this](QDate d) {
        _expiresMs = core::couponExpiryOf(d);
        showExpiry();
    });
    // 0 stands for no expiry. The hidden picker keeps its date, and the next press of the pick
    // button starts from it.
    connect(_noExpiry, &QPushButton::clicked, this, [this] {
        _expiresMs = 0;
        _day->hide();
        showExpiry();
        relayout();
    });

    _error = new QLabel(card());
    _error->setObjectName(QStringLiteral("sfCouponError"));
    _error->setProperty("role", QStringLiteral("error"));
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);

    QPushButton *ok = addConfirmRow(this, column, QStringLiteral("sfCoupon"));
    // Goes through confirm() and not straight to done(), so a refused coupon leaves the dialog
    // open.
    connect(ok, &QPushButton::clicked, this, &CouponDialog::confirm);
    // Both need the fields built above, so they come last.
    showType();
    showExpiry();
}

// Fits the dialog to the chosen kind of discount. The cap belongs to a percentage and is hidden
// for an amount, but not cleared, so switching back shows what was typed.
void CouponDialog::showType()
{
    const bool amount = _amount->isChecked();
    _value->label()->setText(
            amount ? QStringLiteral("ຫຼຸດຈັກ") + core::ccyWord(_currency) : QStringLiteral("ຫຼຸດຈັກ %"));
    // Named again, as the label's text has just changed.
    kit::nameInput(_value->edit(), _value->label());
    _cap->setVisible(!amount);
    relayout();
}

// Writes out `_expiresMs` as a local date; anything below 1 reads as no expiry and hides the
// button that clears it.
void CouponDialog::showExpiry()
{
    _expiry->setText(_expiresMs < 1 ? QStringLiteral("ບໍ່ມີວັນໝົດອາຍຸ")
                                    : QStringLiteral("ໝົດອາຍຸ ")
                                              + QDateTime::fromMSecsSinceEpoch(_expiresMs).toString(QStringLiteral("dd/MM/yyyy")));
    _noExpiry->setVisible(_expiresMs >= 1);
}

// Passes the fields as typed to checkCoupon(), which answers with either a refusal text or the
// finished coupon. A refusal is shown in the dialog and leaves `_record` alone.
void CouponDialog::confirm()
{
    core::CouponDraft draft{_code->text(),
                            _amount->isChecked() ? core::Coupon::Type::Amount : core::Coupon::Type::Percent,
                            _value->text(),
                            _cap->text(),
                            _min->text(),
                            _uses->text(),
                            _expiresMs};
    // `_editing` goes along with the list, so the check can tell the coupon being edited from the
    // others.
    auto result = core::checkCoupon(draft, _all, _editing);
    if (const QString *refusal = std::get_if<QString>(&result)) {
        _error->setText(*refusal);
        _error->show();
        relayout();
        return;
    }
    // Stored before done(true), because the editor reads record() when the dialog finishes.
    _record = std::get<core::Coupon>(result);
    done(true);
}

// `now` is called during construction, through rebuild(), so it must not be empty: calling an
// empty std::function throws. `used` is first called when there is a coupon to draw.
CouponsEditor::CouponsEditor(
        UsedCount used, std::function<qint64()> now, QString currency, QWidget *parent)
    : QWidget(parent)
    , _used(std::move(used))
    , _now(std::move(now))
    , _currency(std::move(currency))
{
    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(0, 0, 0, 0);
    // An empty list is a list too: its hint and the add button show before any is handed.
    rebuild();
}

// Replaces the list and redraws without emitting listChanged, so the owner can call it in answer
// to that signal without going round in a loop.
void CouponsEditor::setCoupons(std::vector<base::Json> coupons)
{
    _coupons = std::move(coupons);
    rebuild();
}

// Sends `list` out as a JSON array and leaves `_coupons` as it is. An empty list goes out as an
// empty array, not as null.
void CouponsEditor::hand(std::vector<base::Json> list)
{
    base::Json out = base::Json::array();
    for (base::Json &c : list)
        out.push_back(std::move(c));
    Q_EMIT listChanged(out);
}

// Draws the cards anew from `_coupons`. The handlers hold a coupon's index, which stays right
// because the list is replaced only together with a redraw.
void CouponsEditor::rebuild()
{
    clearRows(_rows);
    if (_coupons.empty()) {
        auto *hint = new QLabel(QStringLiteral("ຍັງບໍ່ມີໂຄ້ດ — ເໝາະສຳລັບຕອນ live ຂາຍ ຫຼື ແຈກລູກຄ້າປະຈຳ"), this);
        hint->setObjectName(QStringLiteral("sfCouponsHint"));
        hint->setProperty("role", QStringLiteral("muted"));
        hint->setWordWrap(true);
        _rows->addWidget(hint);
    }
    // Read once, so the summaries of all cards are worked out for the same moment.
    const qint64 now = _now();
    for (size_t i = 0; i < _coupons.size(); ++i) {
        const core::Coupon c = core::Coupon::fromJson(_coupons[i]);
        // The stem of the card's object names: the first coupon has sfCoupon0, sfCoupon0Open and
        // sfCoupon0Delete.
        const QString key = QStringLiteral("sfCoupon%1").arg(i);
        auto *card = new kit::Card(this, kit::Card::Look::Outlined);
        card->setObjectName(key);
        auto *row = new QHBoxLayout();
        // The ticket: orange while the code is on, grey when it is off.
        auto *ticket = new QLabel(materialGlyph(QStringLiteral("confirmation_number")), card);
        ticket->setObjectName(key + QStringLiteral("Ticket"));
        ticket->setFont(materialFont(22));
        kit::setRole(ticket, QStringLiteral("couponTicket"));
        kit::setState(ticket, "active", c.active);
        row->addWidget(ticket);
        auto *texts = new QVBoxLayout();
        auto *open = kit::makeButton(kit::ButtonKind::Text, buttonText(c.code), card);
        open->setObjectName(key + QStringLiteral("Open"));
        texts->addWidget(open);
        auto *summary = new QLabel(core::couponSummary(c, _used(c.code), now, _currency), card);
        summary->setObjectName(key + QStringLiteral("Summary"));
        summary->setWordWrap(true);
        texts->addWidget(summary);
        row->addLayout(texts, 1);
        auto *active = new QCheckBox(card);
        active->setObjectName(key + QStringLiteral("Active"));
        // Set before toggled is connected, so drawing a card does not send out a change.
        active->setChecked(c.active);
        kit::nameInput(active, c.code);
        row->addWidget(active);
        auto *remove = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລຶບ"), card);
        remove->setObjectName(key + QStringLiteral("Delete"));
        remove->setToolTip(QStringLiteral("ລຶບ"));
        kit::setRole(remove, QStringLiteral("dangerText"));
        row->addWidget(remove);
        card->body()->addLayout(row);
        _rows->addWidget(card);
        connect(open, &QPushButton::clicked, this, [this, i] { edit(i); });
        connect(active, &QCheckBox::toggled, this, [this, i](bool on) {
            std::vector<base::Json> list = _coupons;
            // Changes this one key in the stored JSON, so whatever else the record holds stays as
            // it was.
            list[i]["active"] = on;
            hand(std::move(list));
        });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            std::vector<base::Json> list = _coupons;
            list.erase(list.begin() + qsizetype(i));
            hand(std::move(list));
        });
    }
    // At the limit the add button is left out, while the cards can still be edited or deleted.
    if (int(_coupons.size()) < core::Coupon::kMaxCoupons) {
        auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມໂຄ້ດສ່ວນຫຼຸດ"), this);
        add->setObjectName(QStringLiteral("sfAddCoupon"));
        _rows->addWidget(add);
        connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    }
}

// Opens the dialog on the coupon at `index`, or on a new one for nullopt. All coupons are handed
// over, as the check on confirming needs the whole list.
void CouponsEditor::edit(std::optional<size_t> index)
{
    std::vector<core::Coupon> all;
    for (const base::Json &c : _coupons)
        all.push_back(core::Coupon::fromJson(c));
    auto *dialog = new CouponDialog(index, std::move(all), _now(), _currency);
    _dialog = dialog;
    connect(dialog, &ModalDialog::finished, this, [this, dialog, index](bool accepted) {
        if (!accepted)
            return;
        // Starts from the list as it is on closing, not as it was on opening, so changes made
        // meanwhile are kept. If the list has become too short for the index, the coupon is
        // appended: index 2 with two coupons left makes it the third.
        std::vector<base::Json> list = _coupons;
        if (index && *index < list.size())
            list[*index] = dialog->record().toJson();
        else
            list.push_back(dialog->record().toJson());
        hand(std::move(list));
    });
    dialog->open(this);
}

} // namespace ui

#include "moc_coupons_editor.cpp"
