/*
 * Collects the items of a live and sends them to the server. The page keeps its rows in _draft,
 * which the row fields write into as the user types, and rebuildRows() draws that draft again
 * whenever a row is added or removed. pickProducts() opens the picker sheet, waits for it to close
 * and hands its choice to addPicked(). save() checks the draft, asks about quantities over stock,
 * then creates a live or updates the open one, depending on _open. The two coroutines guard the
 * page with a QPointer, since it can be deleted while they wait.
 */
#include "ui/storefront/live_setup_screen.h"

#include "base/async.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "data/storefront/live_api.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

// --- The picker ------------------------------------------------------------------------------

LivePickerSheet::LivePickerSheet(QList<core::Product> products, QString currency)
    : ModalDialog(Placement::Bottom)
    , _products(std::move(products))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("livePicker"));
    setMaxCardHeightRatio(0.8);
    auto *column = new QVBoxLayout(card());
    _search = new QLineEdit(card());
    _search->setObjectName(QStringLiteral("livePickerSearch"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ"));
    column->addWidget(_search);
    _list = new QListWidget(card());
    _list->setObjectName(QStringLiteral("livePickerList"));
    _list->setMinimumHeight(320);
    column->addWidget(_list, 1);
    _variants = new QWidget(card());
    // The layout installs itself on _variants; showVariants() finds it there again through
    // layout().
    new QVBoxLayout(_variants);
    _variants->hide();
    column->addWidget(_variants, 1);
    setInitialFocus(_search);
    connect(_search, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(_list->row(item)); });
    // Fills the list once by hand, since textChanged has not fired yet. _list and _search must
    // both exist by now.
    refill();
}

// Keeps _shown and the list widget in the same order, so that row n of the widget is _shown[n].
// choose() depends on this, so anything that reorders or filters one must do the same to the
// other.
void LivePickerSheet::refill()
{
    _shown = core::livePickerMatches(_products, _search->text());
    _list->clear();
    for (const core::Product &p : std::as_const(_shown))
        _list->addItem(p.name + QLatin1Char('\n') + core::livePickerSubtitle(p, _currency));
}

// Turns a tapped row into a product. One without variants is the answer at once and closes the
// sheet; one with variants leads to the second step, where the add button closes it. A row outside
// the shown matches, such as -1, is ignored.
void LivePickerSheet::choose(int row)
{
    if (row < 0 || row >= _shown.size())
        return;
    // A copy, so the product stays whole even if a new search replaces _shown.
    const core::Product p = _shown[row];
    if (p.variants.isEmpty()) {
        // Set before done(), because the page reads picked() when the sheet reports that it has
        // finished. The empty variant list stands for a product without variants.
        _picked = std::pair{p, QList<int>{}};
        done(true);
        return;
    }
    showVariants(p);
}

// Builds the second step in the same sheet and swaps it with the search and list. The panel is
// cleared first, as it may still hold the boxes of a product opened earlier. Nothing reaches
// _picked until the add button is pressed, so going back leaves no choice behind.
void LivePickerSheet::showVariants(const core::Product &product)
{
    kit::clearLayout(_variants->layout());
    auto *column = static_cast<QVBoxLayout *>(_variants->layout());
    auto *back = new QToolButton(_variants);
    back->setObjectName(QStringLiteral("livePickerBack"));
    back->setText(QStringLiteral("← ") + buttonText(product.name));
    column->addWidget(back);
    column->addWidget(new QLabel(QStringLiteral("ເລືອກແບບທີ່ຈະຂາຍ — ແຕ່ລະແບບໄດ້ລະຫັດຂອງມັນ"), _variants));
    // Holds variant indexes, not labels. It is shared because the checkbox and button handlers run
    // long after this method returns and must all see the same list.
    auto chosen = std::make_shared<QList<int>>(core::livePreselected(product));
    auto *add = kit::makeButton(kit::ButtonKind::Primary, QString(), _variants);
    add->setObjectName(QStringLiteral("livePickerAdd"));
    // Keeps the button in step with the selection: with three boxes ticked it reads "ເພີ່ມ 3 ແບບ",
    // and with none it is disabled, so a product with variants cannot be added without one.
    const auto relabel = [add, chosen] {
        add->setText(QStringLiteral("ເພີ່ມ %1 ແບບ").arg(chosen->size()));
        add->setEnabled(!chosen->isEmpty());
    };
    for (int i = 0; i < product.variants.size(); ++i) {
        const QString label = product.variants[i].label();
        // A variant without a label is named by its position counted from one, so index 0 shows as
        // "ແບບ 1".
        auto *box = new QCheckBox((label.isEmpty() ? QStringLiteral("ແບບ %1").arg(i + 1) : buttonText(label)) + QStringLiteral(" · ເຫຼືອ ")
                        + QString::number(product.variants[i].stock),
                _variants);
        box->setObjectName(QStringLiteral("livePickerVariant-%1").arg(i));
        // Done before toggled is connected, so the preselected boxes do not run the handler while
        // the panel is being built.
        box->setChecked(chosen->contains(i));
        connect(box, &QCheckBox::toggled, this, [chosen, i, relabel](bool on) {
            // The test keeps an index from entering the list twice, which would make the count on
            // the button too high.
            if (on && !chosen->contains(i))
                chosen->append(i);
            if (!on)
                chosen->removeAll(i);
            relabel();
        });
        column->addWidget(box);
    }
    relabel();
    column->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this, product, chosen] {
        // Indexes are stored in the order they were ticked; ticking the third box and then the
        // first gives 2, 0. Sorting a copy gives 0, 2, the ascending order that picked() promises.
        QList<int> sorted = *chosen;
        std::sort(sorted.begin(), sorted.end());
        _picked = std::pair{product, sorted};
        done(true);
    });
    connect(back, &QToolButton::clicked, this, [this] {
        _variants->hide();
        _list->show();
        _search->show();
    });
    _list->hide();
    _search->hide();
    _variants->show();
}

// --- The setup page --------------------------------------------------------------------------

LiveSetupScreen::LiveSetupScreen(std::vector<core::Product> products, data::LiveApi *api,
        std::optional<core::LiveDetail> open, QString currency, QWidget *parent)
    : QWidget(parent)
    , _products(core::liveProducts(products))
    , _currency(std::move(currency))
    , _api(api)
    , _open(std::move(open))
{
    setObjectName(QStringLiteral("liveSetupScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("liveSetupBack"),
            _open ? QStringLiteral("ເພີ່ມສິນຄ້າເຂົ້າໄລບ໌") : QStringLiteral("ເປີດໄລບ໌ໃໝ່"));
    layout->addWidget(bar.bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    // These fields exist for a new live only. In add mode _title, _deposit and _cod stay null, so
    // code that reads them must first know that _open is empty, as save() does.
    if (!_open) {
        column->addWidget(new QLabel(QStringLiteral("ຊື່ໄລບ໌ (ລູກຄ້າເຫັນ) ເຊັ່ນ \"ໄລບ໌ເສື້ອຜ້າ 20:00\""), content));
        _title = new QLineEdit(content);
        _title->setObjectName(QStringLiteral("liveTitle"));
        _title->setMaxLength(80);
        column->addWidget(_title);
        column->addWidget(new QLabel(QStringLiteral("ເວລາໃຫ້ຈ່າຍ (ບໍ່ຈ່າຍ = ປ່ອຍໃຫ້ຄິວສຳຮອງ)"), content));
        auto *hours = new QHBoxLayout;
        QList<QPushButton *> chips;
        for (int h : {12, 24, 48}) {
            QPushButton *chip = kit::makeChip(QStringLiteral("liveHours-%1").arg(h), QStringLiteral("%1 ຊົ່ວໂມງ").arg(h), content);
            // The chip equal to _hours starts selected, which is 24 by the member's default.
            kit::selectChip(chip, h == _hours);
            chips << chip;
            hours->addWidget(chip);
        }
        // Connected in a second loop so that each handler's copy of the list holds all three
        // chips; in the loop above, the first copy would have held just one.
        for (QPushButton *chip : chips)
            connect(chip, &QPushButton::clicked, this, [this, chip, chips] {
                // The hours are read back from the object name: "liveHours-48" split at the dash
                // gives 48. Renaming the chips would therefore change what is sent.
                _hours = chip->objectName().section(QLatin1Char('-'), 1).toLongLong();
                for (QPushButton *c : chips)
                    kit::selectChip(c, c == chip);
            });
        hours->addStretch(1);
        column->addLayout(hours);
        column->addWidget(new QLabel(QStringLiteral("ມັດຈຳຕອນ CF (") + core::ccySign(_currency)
                        + QStringLiteral(" ຕໍ່ໂຕ · 0 = ບໍ່ມັດຈຳ)"),
                content));
        _deposit = new QLineEdit(QStringLiteral("0"), content);
        _deposit->setObjectName(QStringLiteral("liveDeposit"));
        // The field owns its validator, so the two are deleted together.
        _deposit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _deposit));
        column->addWidget(_deposit);
        auto *note = new QLabel(QStringLiteral("ລູກຄ້າທີ່ CF ເອງ ຕ້ອງໂອນມັດຈຳພາຍໃນ 15 ນາທີ — ກັນ CF ຫຼອກ"), content);
        kit::setRole(note, QStringLiteral("muted"));
        note->setWordWrap(true);
        column->addWidget(note);
        _cod = new QCheckBox(QStringLiteral("ຮັບຈ່າຍປາຍທາງ (COD)"), content);
        _cod->setObjectName(QStringLiteral("liveCod"));
        column->addWidget(_cod);
        auto *codNote = new QLabel(QStringLiteral("ປົກກະຕິໄລບ໌ໃຫ້ໂອນກ່ອນ — ເປີດສະເພາະຮ້ານທີ່ຮັບ COD"), content);
        codNote->setObjectName(QStringLiteral("liveCodNote"));
        codNote->setWordWrap(true);
        kit::setRole(codNote, QStringLiteral("caption"));
        column->addWidget(codNote);
    }
    auto *head = new QHBoxLayout;
    _heading = new QLabel(content);
    _heading->setObjectName(QStringLiteral("liveRowsHeading"));
    kit::setRole(_heading, QStringLiteral("strong"));
    head->addWidget(_heading, 1);
    auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມສິນຄ້າ"), content);
    add->setObjectName(QStringLiteral("liveAddProducts"));
    head->addWidget(add);
    column->addLayout(head);
    _rows = new QWidget(content);
    new QVBoxLayout(_rows);
    _rows->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_rows);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    _save = kit::makeButton(kit::ButtonKind::Danger, _open ? QStringLiteral("ເພີ່ມເຂົ້າໄລບ໌") : QStringLiteral("🔴 ເລີ່ມໄລບ໌"), this);
    _save->setObjectName(QStringLiteral("liveSave"));
    layout->addWidget(_save);
    QPointer<LiveSetupScreen> self(this);
    connect(add, &QPushButton::clicked, this,
            [self] { base::spawn(self->pickProducts(), QStringLiteral("live setup: pick products")); });
    connect(_save, &QPushButton::clicked, this, [self] { base::spawn(self->save(), QStringLiteral("live setup: save")); });
    // Comes last because it writes to _heading and _rows, and shows the hint while the draft is
    // empty.
    rebuildRows();
}

// Keeps the text for lastMessage() as well as showing it, so it can still be read after the bar
// has gone.
void LiveSetupScreen::say(const QString &text, bool error)
{
    _lastMessage = text;
    showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Info, 2000);
}

void LiveSetupScreen::addPicked(const core::Product &product, const QList<int> &variants)
{
    _draft.add(product, variants);
    rebuildRows();
}

// Draws the heading count and one card for each draft row, or a hint when there are none. The
// handlers hold a row by its index, so each change in the number or order of rows must be followed
// by a call to this method; otherwise a field would write into the wrong row.
void LiveSetupScreen::rebuildRows()
{
    _heading->setText(QStringLiteral("ສິນຄ້າໃນໄລບ໌ (%1)").arg(_draft.rows.size()));
    kit::clearLayout(_rows->layout());
    auto *column = static_cast<QVBoxLayout *>(_rows->layout());
    if (_draft.rows.isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("ກົດ \"ເພີ່ມສິນຄ້າ\" — ສິນຄ້າທີ່ມີໄຊ/ສີ ເລືອກໄດ້ຫຼາຍແບບ ແຕ່ລະແບບໄດ້ລະຫັດຂອງມັນ"), _rows);
        hint->setObjectName(QStringLiteral("liveRowsHint"));
        hint->setWordWrap(true);
        kit::setRole(hint, QStringLiteral("muted"));
        column->addWidget(hint);
        return;
    }
    for (int i = 0; i < _draft.rows.size(); ++i) {
        // This reference is for building the card only. The handlers look the row up again by
        // index, since adding or removing rows can move them in memory.
        core::LiveRow &r = _draft.rows[i];
        auto *card = new QWidget(_rows);
        card->setObjectName(QStringLiteral("liveRow-%1").arg(i));
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *v = new QVBoxLayout(card);
        auto *first = new QHBoxLayout;
        QString title = r.product.name;
        if (!r.label().isEmpty())
            title += QStringLiteral(" · ") + r.label();
        first->addWidget(new QLabel(title, card), 1);
        if (r.counted()) {
            auto *stock = new QLabel(QStringLiteral("ສະຕັອກ ") + QString::number(r.stock()), card);
            stock->setObjectName(QStringLiteral("liveRowStock"));
            first->addWidget(stock);
        }
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("liveRowRemove"));
        remove->setToolTip(QStringLiteral("ເອົາອອກ"));
        remove->setText(QStringLiteral("×"));
        first->addWidget(remove);
        v->addLayout(first);
        auto *second = new QHBoxLayout;
        // Adds each field to the second line as it is made, so the order of the calls below is the
        // order on screen: code, quantity, price.
        const auto field = [card, second](const char *name, const QString &hint, const QString &text) {
            auto *e = new QLineEdit(text, card);
            e->setObjectName(QString::fromLatin1(name));
            e->setPlaceholderText(hint);
            second->addWidget(e);
            return e;
        };
        QLineEdit *code = field("liveRowCode", QStringLiteral("ອັດຕະໂນມັດ"), r.code);
        code->setMaxLength(13);
        QLineEdit *qty = field("liveRowQty", QStringLiteral("ຈຳນວນ"), r.qty);
        QLineEdit *price = field("liveRowPrice",
                QStringLiteral("ລາຄາໄລບ໌ (") + core::ccySign(_currency) + QLatin1Char(')'), r.price);
        for (QLineEdit *e : {qty, price})
            e->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, e));
        connect(code, &QLineEdit::textChanged, this, [this, i, code](const QString &t) {
            const QString upper = t.toUpper();
            // Typing "a12" puts "A12" in both the field and the draft. The blocker stops setText()
            // from running this handler a second time.
            if (upper != t) {
                const QSignalBlocker quiet(code);
                code->setText(upper);
            }
            _draft.rows[i].code = upper;
        });
        // Quantity and price are stored as typed, as text; the cards are not rebuilt, so the field
        // being edited stays in place.
        connect(qty, &QLineEdit::textChanged, this, [this, i](const QString &t) { _draft.rows[i].qty = t; });
        connect(price, &QLineEdit::textChanged, this, [this, i](const QString &t) { _draft.rows[i].price = t; });
        // Removing row 1 of three moves row 2 to index 1, so the cards are rebuilt at once to give
        // the handlers their new indexes.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            _draft.remove(i);
            rebuildRows();
        });
        v->addLayout(second);
        column->addWidget(card);
    }
}

// Opens the picker and waits for it to close. Closing it without a choice, or losing the page
// meanwhile, ends here with the draft unchanged.
QCoro::Task<> LiveSetupScreen::pickProducts()
{
    QPointer<LiveSetupScreen> self(this);
    QPointer<LivePickerSheet> sheet = new LivePickerSheet(_products, _currency);
    auto picked = std::make_shared<std::optional<std::pair<core::Product, QList<int>>>>();
    // Takes the choice at the moment the sheet finishes, into storage the coroutine shares,
    // because the sheet itself may be gone when the coroutine resumes. Connected before open() so
    // that no finish is missed.
    connect(sheet.data(), &ModalDialog::finished, this, [sheet, picked](bool) {
        if (sheet)
            *picked = sheet->picked();
    });
    sheet->open(this);
    auto answer = dialogResult(QPointer<ModalDialog>(sheet.data()));
    co_await answer;
    if (!self || !*picked)
        co_return;
    self->addPicked((*picked)->first, (*picked)->second);
}

// Goes from the cheapest check to the request: the draft's own problem, then a question for each
// row over stock, then the api call. A stop at an earlier step sends nothing and leaves the rows
// as they are.
QCoro::Task<> LiveSetupScreen::save()
{
    if (_busy)
        co_return;
    QPointer<LiveSetupScreen> self(this);
    if (const auto problem = _draft.problem()) {
        say(*problem, true);
        co_return;
    }
    // Questions come one after another, so two rows over stock mean two dialogs, and a single
    // refusal ends the save. The page may be deleted during each wait, hence the guard test before
    // the next round.
    for (const auto &[row, question] : _draft.overStock()) {
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ຂາຍເກີນໄດ້");
        options.closeLabel = QStringLiteral("ແກ້ຈຳນວນ");
        QPointer<ModalDialog> ask = showActionDialog(this, QStringLiteral("inventory"), question,
                QStringLiteral("ຈຳນວນເກີນສະຕັອກ"), options);
        if (!ask)
            co_return;
        ask->setObjectName(QStringLiteral("liveOverStock"));
        auto answer = dialogResult(ask);
        const bool goOn = co_await answer;
        if (!self || !goOn)
            co_return;
    }
    // Without an api the checks and questions above still run, but nothing is sent.
    if (!self->_api)
        co_return;
    // Set before the first wait on the server, so a second call returns at the top while the
    // request is under way. The flag is lowered again only on failure; after a success it stays up
    // and the page cannot send the same draft twice.
    self->_busy = true;
    self->_save->setEnabled(false);
    self->_save->setText(QStringLiteral("ກຳລັງບັນທຶກ…"));
    try {
        core::LiveDetail reply;
        if (self->_open) {
            // The open live is handed to inputs() along with its key to update(); for a new live
            // inputs() is called without one.
            auto task = self->_api->update(self->_open->key(), self->_draft.inputs(&*self->_open));
            reply = co_await task;
        } else {
            // The deposit falls back to 0 when its text does not give a number. _title, _deposit
            // and _cod are set in this branch, because _open is empty.
            auto task = self->_api->create(self->_title->text().trimmed(), self->_draft.inputs(), self->_hours,
                    core::liveNumber(self->_deposit->text()).value_or(0), self->_cod->isChecked());
            reply = co_await task;
        }
        if (!self)
            co_return;
        // Sent before the page is popped, so listeners have the live in hand when the page is
        // destroyed. The home page relies on this order: it stores the key now and acts on it at
        // destruction.
        Q_EMIT self->saved(reply);
        // Pops only when this page is on top; otherwise the pop would close some other page.
        if (Navigator *nav = Navigator::of(self); nav && nav->top() == self)
            nav->pop();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // Restores the flag, the button and its label so the user can try again with the same
        // rows.
        self->_busy = false;
        self->_save->setEnabled(true);
        self->_save->setText(self->_open ? QStringLiteral("ເພີ່ມເຂົ້າໄລບ໌") : QStringLiteral("🔴 ເລີ່ມໄລບ໌"));
        self->say(QString::fromUtf8(e.what()), true);
    }
}

} // namespace ui

#include "moc_live_setup_screen.cpp"
