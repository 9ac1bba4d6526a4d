/*
 * Builds the sheet for entering or editing an expense and turns its fields into a core::Expense.
 * The constructor creates the widgets, copies in the edited expense if there is one, and then
 * calls the set and show methods so that the widgets match the members. Currency, category,
 * payment, date and receipt live in members that change through those methods, while amount, title
 * and note are read from their fields on saving. save() passes everything to core::buildExpense,
 * and only a built expense is kept in _result and closes the sheet.
 */
#include "ui/expenses/expense_form_sheet.h"

#include "base/async.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/sale/expense_cat.h"
#include "core/sale/expense_entry.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A small calendar dialog. Its outcome is the finished signal's flag plus date(), which the sheet
// reads in its handler.
class ExpenseDayPicker : public ModalDialog
{
public:
    ExpenseDayPicker(const QDate &initial, const QDate &last)
    {
        setObjectName(QStringLiteral("expenseDayPicker"));
        setMaxCardWidth(400);
        auto *layout = new QVBoxLayout(card());
        _calendar = new QCalendarWidget(card());
        _calendar->setObjectName(QStringLiteral("expenseCalendar"));
        // Days run from 1 January 2020 to `last`; the sheet passes the current local day there, so
        // a later day cannot be picked.
        _calendar->setDateRange(QDate(2020, 1, 1), last);
        _calendar->setSelectedDate(initial);
        layout->addWidget(_calendar);
        auto *row = new QHBoxLayout;
        auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), card());
        cancel->setObjectName(QStringLiteral("expenseDayCancel"));
        auto *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), card());
        ok->setObjectName(QStringLiteral("expenseDayOk"));
        row->addStretch();
        row->addWidget(cancel);
        row->addWidget(ok);
        layout->addLayout(row);
        connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
        connect(ok, &QPushButton::clicked, this, [this] { done(true); });
        // Activating a day, by double click or Enter, confirms at once without the button.
        connect(_calendar, &QCalendarWidget::activated, this, [this] { done(true); });
    }
    QDate date() const { return _calendar->selectedDate(); }

private:
    QCalendarWidget *_calendar;
};

QLabel *sheetHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    kit::setRole(label, QStringLiteral("sectionHeader"));
    return label;
}

} // namespace

// The order of the steps matters. The edited currency is loaded before the chips are decided on,
// and the setters run only after all buttons exist, since each setter walks the button lists.
ExpenseFormSheet::ExpenseFormSheet(Setup setup)
    : ModalDialog(Placement::Bottom)
    , _setup(std::move(setup))
{
    setObjectName(QStringLiteral("expenseFormSheet"));
    setDraggable({0.85, 0.5, 0.95});
    const std::optional<core::Expense> &edited = _setup.edited;
    // An edited expense keeps its own date; a new one starts at the moment given in the setup.
    _date = edited ? edited->date : _setup.now;

    // The card: the header, the fields in a scroll body and the save button under it, so the
    // card takes what the window gives and the save button is always on screen.
    auto *outer = new QVBoxLayout(card());
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    auto *headIcon = new QLabel(card());
    headIcon->setFont(materialFont(22));
    headIcon->setText(materialGlyph(edited ? QStringLiteral("edit") : QStringLiteral("add_card")));
    auto *headTitle = new QLabel(edited ? QStringLiteral("ແກ້ໄຂລາຍຈ່າຍ") : QStringLiteral("ເພີ່ມລາຍຈ່າຍ"), card());
    headTitle->setObjectName(QStringLiteral("expenseFormTitle"));
    kit::setRole(headTitle, QStringLiteral("dialogTitle"));
    auto *close = kit::makeIconButton(QStringLiteral("expenseFormClose"), QStringLiteral("close"),
            AppColors::textMuted(), card());
    header->addWidget(headIcon);
    header->addWidget(headTitle, 1);
    header->addWidget(close);
    outer->addLayout(header);
    connect(close, &QAbstractButton::clicked, this, [this] { done(false); });

    auto *amountRow = new QHBoxLayout;
    auto *prefix = new QLabel(QStringLiteral("- "), content);
    _amount = new QLineEdit(content);
    _amount->setObjectName(QStringLiteral("expenseAmount"));
    _amount->setPlaceholderText(QStringLiteral("0"));
    _amount->setAlignment(Qt::AlignCenter);
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _amount->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _amount));
    _suffix = new QLabel(content);
    _suffix->setObjectName(QStringLiteral("expenseAmountSuffix"));
    amountRow->addWidget(prefix);
    amountRow->addWidget(_amount, 1);
    amountRow->addWidget(_suffix);
    layout->addLayout(amountRow);

    // Comes before the chips because their condition reads _currency.
    if (edited) {
        _currency = edited->ccy;
        _amount->setText(core::expenseAmountText(*edited));
    }
    // Paying in baht is offered when a rate is set. An expense already in baht gets the chips even
    // without a rate, so its currency can still be seen and changed.
    if (_setup.bahtRate > 0 || _currency == core::ShopCurrency::baht) {
        auto *chips = new QHBoxLayout;
        for (const auto &[code, text] : {std::pair{core::ShopCurrency::kip, QStringLiteral("ຈ່າຍເປັນກີບ")},
                     std::pair{core::ShopCurrency::baht, QStringLiteral("ຈ່າຍເປັນບາດ")}}) {
            QPushButton *chip = kit::makeChip(QStringLiteral("expenseCcy") + code, text, content);
            // setCurrency() finds the chip to mark by this property; the category and payment
            // buttons work the same way with "key" and "method".
            chip->setProperty("code", code);
            connect(chip, &QPushButton::clicked, this, [this, code] { setCurrency(code); });
            _currencyChips << chip;
            chips->addWidget(chip);
        }
        chips->addStretch();
        layout->addLayout(chips);
    }

    layout->addWidget(sheetHeading(QStringLiteral("ໝວດໝູ່"), content));
    auto *grid = new QGridLayout;
    int i = 0;
    for (const core::ExpenseCat &cat : core::expenseCats()) {
        const QString key = cat.key.toString();
        auto *button = new QPushButton(materialIcon(cat.icon.toString(), QColor::fromRgba(cat.color)),
                cat.label.toString(), content);
        button->setObjectName(QStringLiteral("expenseCat_") + key);
        button->setCheckable(true);
        button->setProperty("key", key);
        connect(button, &QPushButton::clicked, this, [this, key] { setCategory(key); });
        _categoryButtons << button;
        // Fills three columns row by row: the fifth category has i = 4 and lands in row 1, column
        // 1.
        grid->addWidget(button, i / 3, i % 3);
        ++i;
    }
    layout->addLayout(grid);

    _title = new QLineEdit(content);
    _title->setObjectName(QStringLiteral("expenseTitle"));
    _title->setPlaceholderText(QStringLiteral("ລາຍການ (ບໍ່ໃສ່ກໍໄດ້ = ຊື່ໝວດ)"));
    _title->addAction(materialIcon(QStringLiteral("title"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    layout->addWidget(_title);
    _note = new QPlainTextEdit(content);
    _note->setObjectName(QStringLiteral("expenseNote"));
    _note->setPlaceholderText(QStringLiteral("ໝາຍເຫດ (ບໍ່ໃສ່ກໍໄດ້)"));
    // Room for two lines of text plus 16 pixels for frame and margins: a line spacing of 18 gives
    // 52.
    _note->setFixedHeight(_note->fontMetrics().lineSpacing() * 2 + 16);
    layout->addWidget(_note);

    auto *payRow = new QHBoxLayout;
    for (const auto &[method, icon, text] :
            {std::tuple{QStringLiteral("cash"), QStringLiteral("payments"), QStringLiteral("ເງິນສົດ")},
                    std::tuple{QStringLiteral("transfer"), QStringLiteral("account_balance"), QStringLiteral("ໂອນ")}}) {
        QPushButton *button = kit::makeChip(QStringLiteral("expensePay_") + method, text, content);
        button->setIcon(materialIcon(icon, AppColors::textBody()));
        button->setProperty("method", method);
        connect(button, &QPushButton::clicked, this, [this, method] { setPayment(method); });
        _paymentButtons << button;
        payRow->addWidget(button, 1);
    }
    layout->addLayout(payRow);

    _dateRow = kit::makeButton(kit::ButtonKind::Secondary, QString(), content);
    _dateRow->setObjectName(QStringLiteral("expenseDate"));
    _dateRow->setIcon(materialIcon(QStringLiteral("calendar_today"), AppColors::textBody()));
    connect(_dateRow, &QPushButton::clicked, this, &ExpenseFormSheet::pickDate);
    layout->addWidget(_dateRow);

    auto *receiptRow = new QHBoxLayout;
    _receiptRow = kit::makeButton(kit::ButtonKind::Secondary, QString(), content);
    _receiptRow->setObjectName(QStringLiteral("expenseReceipt"));
    _receiptClear = kit::makeIconButton(QStringLiteral("expenseReceiptClear"), QStringLiteral("close"),
            AppColors::textMuted(), content);
    receiptRow->addWidget(_receiptRow, 1);
    receiptRow->addWidget(_receiptClear);
    layout->addLayout(receiptRow);
    // Picking a receipt is a coroutine, so the click only starts it and the sheet stays usable
    // while it waits.
    connect(_receiptRow, &QPushButton::clicked, this,
            [this] { base::spawn(pickReceipt(), QStringLiteral("expense form: receipt")); });
    // Removes the receipt from the form only; the expense being edited changes when the form is
    // saved.
    connect(_receiptClear, &QAbstractButton::clicked, this, [this] {
        _receipt.clear();
        showReceipt();
    });

    auto *saveButton = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), card());
    saveButton->setObjectName(QStringLiteral("expenseSave"));
    saveButton->setIcon(materialIcon(QStringLiteral("save"), AppColors::surface()));
    saveButton->setMinimumHeight(52);
    connect(saveButton, &QPushButton::clicked, this, &ExpenseFormSheet::save);

    // The body takes all the stretch, so the fields scroll while the save button below keeps its
    // height.
    outer->addWidget(setScrollBody(content, QStringLiteral("expenseFormBody")), 1);
    outer->addWidget(saveButton);
    // Without an edited expense the members keep their initial values, and the calls below show
    // those instead.
    if (edited) {
        _title->setText(edited->title);
        _note->setPlainText(edited->note);
        _category = edited->category;
        _payment = edited->paymentMethod;
        _receipt = edited->receipt;
    }
    // Each value is passed through its own setter, which leaves the member unchanged and marks the
    // matching button.
    setCurrency(_currency);
    setCategory(_category);
    setPayment(_payment);
    showDate();
    showReceipt();
    setInitialFocus(_amount);
}

void ExpenseFormSheet::setCurrency(const QString &currency)
{
    _currency = currency;
    // Every currency other than baht shows the word of the shop's base currency, so the suffix
    // under the kip chip follows the setup and not the chip's code.
    _suffix->setText(currency == core::ShopCurrency::baht ? QStringLiteral("ບາດ")
                                                          : core::ccyWord(_setup.baseCurrency));
    for (QPushButton *chip : std::as_const(_currencyChips))
        kit::selectChip(chip, chip->property("code").toString() == currency);
}

// Clicking a checkable button toggles it, so a second click on the chosen category would clear it.
// Setting every button again restores the mark and keeps exactly the matching one checked. A key
// that matches no button leaves all of them unchecked but is still kept.
void ExpenseFormSheet::setCategory(const QString &key)
{
    _category = key;
    for (QPushButton *button : std::as_const(_categoryButtons))
        button->setChecked(button->property("key").toString() == key);
}

void ExpenseFormSheet::setPayment(const QString &method)
{
    _payment = method;
    for (QPushButton *button : std::as_const(_paymentButtons))
        kit::selectChip(button, button->property("method").toString() == method);
}

void ExpenseFormSheet::showDate()
{
    // Shown in local time, the same basis pickDate() uses, so the row and the calendar name the
    // same day.
    _dateRow->setText(QStringLiteral("ວັນທີ: ") + _date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
}

// An empty _receipt means that none is attached; the text, the icon and the clear button all
// follow from that.
void ExpenseFormSheet::showReceipt()
{
    const bool attached = !_receipt.isEmpty();
    _receiptRow->setText(attached ? QStringLiteral("✓ ແນບຮູບບິນແລ້ວ") : QStringLiteral("ແນບຮູບບິນ (ບໍ່ໃສ່ກໍໄດ້)"));
    _receiptRow->setIcon(materialIcon(attached ? QStringLiteral("receipt") : QStringLiteral("add_a_photo"),
            AppColors::textBody()));
    _receiptClear->setVisible(attached);
}

void ExpenseFormSheet::setDay(const QDate &day)
{
    // The current date goes in along with the chosen day, so the result depends on both and not on
    // the day alone.
    _date = core::expenseDateOnDay(_date, day);
    showDate();
}

void ExpenseFormSheet::pickDate()
{
    // The last selectable day comes from the setup's time and not from the clock, so it does not
    // move while the sheet is open.
    const QDate today = _setup.now.toQDateTime().toLocalTime().date();
    auto *picker = new ExpenseDayPicker(_date.toQDateTime().toLocalTime().date(), today);
    QPointer<ExpenseFormSheet> self(this);
    // The handler reads the calendar while the picker is still reporting its end. Cancelling
    // leaves the date as it was, and the weak pointer covers a sheet that has gone by then.
    connect(picker, &ModalDialog::finished, this, [self, picker](bool ok) {
        if (ok && self)
            self->setDay(picker->date());
    });
    picker->open(this);
}

// Waits for the picker function from the setup and stores what it returns. Without such a function
// the button has no effect.
QCoro::Task<> ExpenseFormSheet::pickReceipt()
{
    if (!_setup.pickReceipt)
        co_return;
    // The sheet may be closed and destroyed during the wait, so after co_await members are reached
    // only through this pointer and only once it has been checked.
    QPointer<ExpenseFormSheet> self(this);
    // The task is a named local, so it stays alive in the coroutine frame for the whole wait.
    auto task = _setup.pickReceipt();
    const std::optional<QString> picked = co_await task;
    // No value means that nothing was picked, and a receipt attached earlier stays.
    if (!self || !picked)
        co_return;
    self->_receipt = *picked;
    self->showReceipt();
}

// Collects the form into an entry and lets core::buildExpense decide. The amount goes over as
// typed, with its grouping commas, so reading and checking it is left to that function.
void ExpenseFormSheet::save()
{
    core::ExpenseEntry entry;
    // The expense being edited, if any, travels with the entry; it is what tells an edit from a
    // new expense.
    entry.edited = _setup.edited;
    entry.actingName = _setup.actingName;
    entry.screenBranch = _setup.branchId;
    entry.amountText = _amount->text();
    entry.title = _title->text();
    entry.note = _note->toPlainText();
    entry.category = _category;
    entry.paymentMethod = _payment;
    entry.date = _date;
    entry.receipt = _receipt;
    entry.currency = _currency;
    entry.bahtRate = _setup.bahtRate;
    entry.baseCurrency = _setup.baseCurrency;
    auto built = core::buildExpense(entry, _setup.nowMs);
    // A refusal shows its message for four seconds and returns before done(), so the sheet stays
    // open with everything the user entered.
    if (const auto *refused = std::get_if<core::ExpenseRefusal>(&built)) {
        showMessageBar(this, refused->message, MessageKind::Error, 4000);
        return;
    }
    // The refusal has been ruled out above, so the expense can be moved out. It is stored before
    // done(), so that it is in place for whoever reacts to the sheet closing.
    _result = std::get<core::Expense>(std::move(built));
    done(true);
}

} // namespace ui

#include "moc_expense_form_sheet.cpp"
