/*
 * Shows stored expenses as a summary card above a scrolling list and lets the user add, edit and
 * delete them. A control changes one field of _filter and calls rebuild(), which reads the book
 * again, filters the rows into _listing and redraws totals, pills and tiles from it. Adding,
 * editing and deleting run as coroutines that wait for a dialog, write through _book and then
 * rebuild. The screen can be destroyed while such a dialog is open, so both coroutines check a
 * QPointer after the wait. rebuild() writes to most of the widgets, so the constructor must create
 * them before its first call.
 */
#include "ui/expenses/expense_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/money.h"
#include "core/money/shop_finance.h"
#include "core/sale/expense_cat.h"
#include "core/sale/expense_entry.h"
#include "data/expenses/expense_book.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A tile that reports a tap anywhere outside its own buttons.
class ExpenseTileFrame : public QFrame
{
public:
    // May be left empty; the release handler tests it before calling.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is in the tile's own coordinates, so a press that is dragged off the tile
        // and released outside does not count as a tap. Other mouse buttons are ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

QLabel *expenseIconLabel(const core::ExpenseCat &cat, int px, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(materialIcon(cat.icon.toString(), QColor::fromRgba(cat.color)).pixmap(px, px));
    return icon;
}

QString expenseSummaryTitle(core::ExpensePeriod period)
{
    return QStringLiteral("ລາຍຈ່າຍລວມ (") + core::expensePeriodLabel(period) + QStringLiteral(")");
}

} // namespace

// _book is built from the references inside _s, and members are initialised in the order the class
// declares them, so _s must stay declared before _book. The services are held by reference and
// have to outlive the screen.
ExpenseScreen::ExpenseScreen(
        Services services, QString staffName, std::optional<QString> branchId, QWidget *parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _book(std::make_unique<data::ExpenseBook>(_s.repo, _s.clock))
    , _staffName(std::move(staffName))
    , _branchId(std::move(branchId))
{
    setObjectName(QStringLiteral("expenseScreen"));
    // The branch is fixed here for the life of the screen; only period, category and search change
    // later.
    _filter.branchId = _branchId;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, QStringLiteral("expenseBack"), QStringLiteral("💸 ບັນທຶກລາຍຈ່າຍ")).bar);

    auto *summary = new kit::Card(this, kit::Card::Look::Tint);
    summary->setObjectName(QStringLiteral("expenseSummary"));
    auto *summaryHead = new QHBoxLayout;
    auto *trend = new QLabel(summary);
    trend->setPixmap(materialIcon(QStringLiteral("trending_down"), AppColors::errorRed()).pixmap(20, 20));
    _summaryTitle = new QLabel(summary);
    _summaryTitle->setObjectName(QStringLiteral("expenseSummaryTitle"));
    _count = new QLabel(summary);
    _count->setObjectName(QStringLiteral("expenseCount"));
    kit::setRole(_count, QStringLiteral("countBadge"));
    summaryHead->addWidget(trend);
    summaryHead->addWidget(_summaryTitle, 1);
    summaryHead->addWidget(_count);
    summary->body()->addLayout(summaryHead);
    _total = new QLabel(summary);
    _total->setObjectName(QStringLiteral("expenseTotal"));
    kit::setRole(_total, QStringLiteral("errorText"));
    summary->body()->addWidget(_total);
    _pills = new QWidget(summary);
    _pills->setObjectName(QStringLiteral("expensePills"));
    // The layout installs itself on _pills, and rebuild() reaches it again through
    // _pills->layout().
    new QHBoxLayout(_pills);
    summary->body()->addWidget(_pills);
    layout->addWidget(summary);

    auto *chips = new QHBoxLayout;
    for (const core::ExpensePeriod period : {core::ExpensePeriod::Today, core::ExpensePeriod::Week,
                 core::ExpensePeriod::Month, core::ExpensePeriod::All}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("expensePeriod") + QString::number(int(period)),
                core::expensePeriodLabel(period), this);
        // setPeriod() reads this number back to decide which chip to highlight, so it must be the
        // same enum value the click passes on.
        chip->setProperty("period", int(period));
        connect(chip, &QPushButton::clicked, this, [this, period] { setPeriod(period); });
        _periodChips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch();
    layout->addLayout(chips);

    auto *searchRow = new QHBoxLayout;
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("expenseSearch"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາລາຍຈ່າຍ..."));
    _search->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    // Each change of the text filters at once, which also means a fresh read of the book per
    // keystroke.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _filter.search = text;
        rebuild();
    });
    _categoryMenu = new QToolButton(this);
    _categoryMenu->setObjectName(QStringLiteral("expenseCategoryMenu"));
    // A press opens the menu directly; the button has no click action of its own.
    _categoryMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(_categoryMenu);
    menu->setObjectName(QStringLiteral("expenseCategoryList"));
    QAction *all = menu->addAction(QStringLiteral("ທຸກໝວດ"));
    all->setObjectName(QStringLiteral("expenseCatAll"));
    // No key stands for every category, as opposed to an empty key.
    connect(all, &QAction::triggered, this, [this] { setCategory(std::nullopt); });
    for (const core::ExpenseCat &cat : core::expenseCats()) {
        // An owned copy, because the click handler below keeps the key long after this loop has
        // ended.
        const QString key = cat.key.toString();
        QAction *action = menu->addAction(materialIcon(cat.icon.toString(), QColor::fromRgba(cat.color)),
                cat.label.toString());
        action->setObjectName(QStringLiteral("expenseCatPick_") + key);
        connect(action, &QAction::triggered, this, [this, key] { setCategory(key); });
    }
    _categoryMenu->setMenu(menu);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(_categoryMenu);
    layout->addLayout(searchRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("expenseScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _scroll = scroll;
    _list = new QWidget(scroll);
    _listLayout = new QVBoxLayout(_list);
    scroll->setWidget(_list);
    layout->addWidget(scroll, 1);
    _empty = new QLabel(QStringLiteral("ຍັງບໍ່ມີລາຍຈ່າຍໃນຊ່ວງນີ້"), this);
    _empty->setObjectName(QStringLiteral("expenseEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    kit::setRole(_empty, QStringLiteral("muted"));
    // The list and this label have the same stretch and take turns: rebuild() shows one and hides
    // the other, so the add button stays at the bottom either way.
    layout->addWidget(_empty, 1);

    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມລາຍຈ່າຍ"), this);
    add->setObjectName(QStringLiteral("expenseAdd"));
    add->setIcon(materialIcon(QStringLiteral("add"), AppColors::surface()));
    // The lambda drops the checked flag of the signal and lets openForm() use its default, which
    // means a new expense.
    connect(add, &QPushButton::clicked, this, [this] { openForm(); });
    auto *addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(add);
    layout->addLayout(addRow);

    // Registered only now because the callback runs rebuild(), which needs the labels, pills and
    // list built above.
    _book->watch(this, [this] { rebuild(); });
    // Going through the setters rather than writing _filter directly keeps the highlighted chip
    // and the menu icon in step with the filter. Each of them also fills the list.
    setPeriod(core::ExpensePeriod::Month);
    setCategory(std::nullopt);
}

// Defined here because the header only forward-declares data::ExpenseBook, and unique_ptr needs
// the complete type to delete it.
ExpenseScreen::~ExpenseScreen() = default;

void ExpenseScreen::setPeriod(core::ExpensePeriod period)
{
    _filter.period = period;
    // Every chip is set, not just the pressed one, so the previous choice loses its highlight and
    // exactly one chip stays selected.
    for (QPushButton *chip : std::as_const(_periodChips))
        kit::selectChip(chip, chip->property("period").toInt() == int(period));
    rebuild();
}

void ExpenseScreen::setCategory(std::optional<QString> key)
{
    // key is moved from here on, so the code below reads _filter.category instead.
    _filter.category = std::move(key);
    if (_filter.category) {
        const core::ExpenseCat &cat = core::expenseCatOf(*_filter.category);
        _categoryMenu->setIcon(materialIcon(cat.icon.toString(), QColor::fromRgba(cat.color)));
        _categoryMenu->setProperty("category", *_filter.category);
    } else {
        _categoryMenu->setIcon(materialIcon(QStringLiteral("filter_list"), AppColors::textMuted()));
        // An empty property marks that no category is chosen; the branch above stores the key.
        _categoryMenu->setProperty("category", QString());
    }
    rebuild();
}

// Redraws the whole page from the book and the current filter. Pills and tiles are thrown away and
// made anew rather than updated, so no pointer to one may be kept across a call.
void ExpenseScreen::rebuild()
{
    QList<core::ExpenseRow> rows;
    // If reading fails, rows stays empty and the rest still runs: the user gets the error bar and
    // the page shows its empty state instead of figures from the previous listing.
    try {
        rows = _book->rows(_s.finance.code());
    } catch (const std::exception &e) {
        showMessageBar(this, errorText(e), MessageKind::Error);
    }
    // The same currency code goes to the book and to the listing, so the total matches the word
    // printed after it below. The current local time is passed in for the period filter.
    _listing = core::listExpenses(rows, _filter, _s.clock.nowLocal(), _s.finance.code());

    _summaryTitle->setText(expenseSummaryTitle(_filter.period));
    _count->setText(QString::number(_listing.rows.size()) + QStringLiteral(" ລາຍການ"));
    // The minus sign is only text put before the formatted total.
    _total->setText(QStringLiteral("-") + _listing.total.format() + QStringLiteral(" ")
            + _s.finance.word());
    // Only direct child labels are removed. Deleting a widget also takes it out of its layout, so
    // the new pills start from an empty row.
    qDeleteAll(_pills->findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
    int shown = 0;
    for (const auto &[key, sum] : _listing.byCategory) {
        // At most four pills are made, in the order byCategory gives: the fifth entry finds shown
        // at 4 and ends the loop. Categories beyond that still count in the total.
        if (shown++ == 4)
            break;
        const core::ExpenseCat &cat = core::expenseCatOf(key);
        auto *pill = new QLabel(_pills);
        pill->setObjectName(QStringLiteral("expensePill"));
        pill->setProperty("category", key);
        pill->setText(materialGlyph(cat.icon.toString()) + QStringLiteral(" ") + sum.format());
        _pills->layout()->addWidget(pill);
    }
    _pills->setVisible(!_listing.rows.isEmpty());

    // Takes items until the layout is empty. The trailing stretch has no widget, and deleting the
    // null pointer it returns does nothing.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const core::ExpenseRow &row : std::as_const(_listing.rows))
        _listLayout->addWidget(makeTile(row, _list));
    // Pushes the tiles to the top when they do not fill the height; it has to be added again each
    // time because the loop above removed it.
    _listLayout->addStretch();
    _scroll->setVisible(!_listing.rows.isEmpty());
    _empty->setVisible(_listing.rows.isEmpty());
}

// Builds one list entry from a row. The handlers capture the row by value, since _listing is
// replaced by the next rebuild() and a reference into it would dangle.
QWidget *ExpenseScreen::makeTile(const core::ExpenseRow &row, QWidget *parent)
{
    const core::Expense &e = row.expense;
    const core::ExpenseCat &cat = core::expenseCatOf(e.category);
    // The frame class declares no constructor that takes a parent, so the parent is set in a
    // separate step.
    auto *tile = new ExpenseTileFrame;
    tile->setParent(parent);
    tile->setObjectName(QStringLiteral("expenseTile"));
    kit::setRole(tile, QStringLiteral("tile"));
    tile->setProperty("docId", row.docId);
    tile->onTap = [this, row] { openForm(row); };
    auto *hl = new QHBoxLayout(tile);
    hl->addWidget(expenseIconLabel(cat, 28, tile));

    auto *text = new QVBoxLayout;
    auto *title = new QLabel(e.title, tile);
    title->setObjectName(QStringLiteral("expenseTileTitle"));
    kit::setRole(title, QStringLiteral("strong"));
    text->addWidget(title);
    // Any other payment method, an empty one included, is shown as cash.
    const bool transfer = e.paymentMethod == u"transfer";
    auto *kind = new QLabel(cat.label.toString() + QStringLiteral("  ·  ")
                    + materialGlyph(transfer ? QStringLiteral("account_balance") : QStringLiteral("payments"))
                    + QStringLiteral(" ") + (transfer ? QStringLiteral("ໂອນ") : QStringLiteral("ເງິນສົດ")),
            tile);
    kind->setObjectName(QStringLiteral("expenseTileKind"));
    text->addWidget(kind);
    if (!e.note.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("📝 ") + e.note, tile);
        note->setObjectName(QStringLiteral("expenseTileNote"));
        text->addWidget(note);
    }
    // The stored moment is turned into the device's local time before it is formatted.
    QString when = e.date.toQDateTime().toLocalTime().toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
    if (!e.recordedBy.isEmpty())
        when += QStringLiteral("  ·  ") + e.recordedBy;
    auto *whenLabel = new QLabel(when, tile);
    whenLabel->setObjectName(QStringLiteral("expenseTileWhen"));
    kit::setRole(whenLabel, QStringLiteral("muted"));
    text->addWidget(whenLabel);
    hl->addLayout(text, 1);

    // Figure and currency word come from the same call, so they belong together whichever currency
    // it picks.
    const core::ExpenseShownAmount shown = core::expenseShownAmount(e, _s.finance.code());
    auto *right = new QVBoxLayout;
    auto *amount = new QLabel(QStringLiteral("-") + shown.amount.format(), tile);
    amount->setObjectName(QStringLiteral("expenseTileAmount"));
    amount->setAlignment(Qt::AlignRight);
    kit::setRole(amount, QStringLiteral("errorText"));
    auto *word = new QLabel(shown.word, tile);
    word->setObjectName(QStringLiteral("expenseTileWord"));
    word->setAlignment(Qt::AlignRight);
    auto *remove = kit::makeIconButton(QStringLiteral("expenseDelete"), QStringLiteral("delete_outline"),
            AppColors::errorRed(), tile);
    // A click on this button is handled by the button and does not reach the tile's onTap, so
    // deleting does not also open the form.
    connect(remove, &QAbstractButton::clicked, this,
            [this, row] { base::spawn(runDelete(row), QStringLiteral("expense screen: delete")); });
    right->addWidget(amount);
    right->addWidget(word);
    right->addWidget(remove, 0, Qt::AlignRight);
    hl->addLayout(right);
    return tile;
}

// Starts the coroutine and returns at once; the sheet is still open when the caller goes on.
void ExpenseScreen::openForm(std::optional<core::ExpenseRow> edit)
{
    base::spawn(runForm(std::move(edit)), QStringLiteral("expense screen: form"));
}

// Shows the sheet and stores what it returns. edit is taken by value because the coroutine
// outlives the call that started it.
QCoro::Task<> ExpenseScreen::runForm(std::optional<core::ExpenseRow> edit)
{
    ExpenseFormSheet::Setup setup;
    setup.actingName = _staffName;
    setup.branchId = _branchId;
    // The sheet gets the expense alone; the document id stays here in edit and is used for the
    // write.
    if (edit)
        setup.edited = edit->expense;
    setup.bahtRate = core::expenseBahtRate(_s.prefs, _s.finance.code());
    setup.baseCurrency = _s.finance.code();
    setup.now = core::DateTime::now(_s.clock);
    setup.nowMs = _s.clock.nowMs();
    setup.pickReceipt = _s.pickReceipt;
    auto *sheet = new ExpenseFormSheet(std::move(setup));
    QPointer<ExpenseScreen> self(this);
    // The sheet's expense is passed on only when it was closed with success; otherwise the awaited
    // value is empty.
    auto shown = dialogValue<core::Expense>(sheet, this,
            [](const ExpenseFormSheet &s, bool ok) { return ok ? s.result() : std::nullopt; });
    const std::optional<core::Expense> saved = co_await shown;
    // this may be gone after the wait, so self is tested first and everything below goes through
    // it. An empty value means nothing is to be written.
    if (!self || !saved)
        co_return;
    try {
        // An edited row overwrites its own document; without one, a new entry is added.
        if (edit)
            self->_book->replace(edit->docId, *saved);
        else
            self->_book->add(*saved);
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        co_return;
    }
    showMessageBar(self, edit ? QStringLiteral("✏️ ແກ້ໄຂແລ້ວ") : QStringLiteral("☁️ ບັນທຶກລາຍຈ່າຍແລ້ວ"),
            MessageKind::Success);
    self->rebuild();
}

// Asks for confirmation, then removes the document. row is a copy, so a rebuild() while the
// question is open cannot change what gets deleted.
QCoro::Task<> ExpenseScreen::runDelete(core::ExpenseRow row)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລຶບ");
    options.actionIcon = QStringLiteral("delete_outline");
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    options.color = AppColors::errorRed();
    const QString message = row.expense.title + QStringLiteral(" · ")
            + row.expense.amount.format() + QStringLiteral(" ") + _s.finance.word();
    QPointer<ExpenseScreen> self(this);
    QPointer<ModalDialog> dialog = showActionDialog(this, QStringLiteral("delete_outline"), message,
            QStringLiteral("ລຶບລາຍຈ່າຍ?"), options);
    // The pointer is guarded and tested, so the name is set only on a dialog that exists.
    if (dialog)
        dialog->setObjectName(QStringLiteral("expenseDeleteDialog"));
    const bool yes = co_await dialogResult(dialog);
    // Leaves without deleting if the screen was destroyed meanwhile or the user declined.
    if (!self || !yes)
        co_return;
    try {
        self->_book->remove(row.docId);
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ລຶບບໍ່ໄດ້"), e);
        // A failed removal ends here, with the list left as it was.
        co_return;
    }
    self->rebuild();
}

} // namespace ui

#include "moc_expense_screen.cpp"
