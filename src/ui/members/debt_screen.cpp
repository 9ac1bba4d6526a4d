/*
 * Shows which members owe the shop and takes their payments. DebtListView turns the members and
 * the search text into totals and cards; tapping a card opens the member's ledger, and its button
 * opens a payment dialog. The dialog only gathers amount and method: openCollect() checks them and
 * hands them to the MemberBook. A change in the book redraws the list and an open ledger, so the
 * payment code updates neither itself. The baht rate is read once, when the page is made, and
 * passed on, so page and dialogs convert alike.
 */
#include "ui/members/debt_screen.h"

#include "base/money.h"
#include "base/prefs.h"
#include "core/common/num_input.h"
#include "core/money/currency_prefs.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/inputs/tap_card.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/shades.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/members/member_views.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The debtor's ledger, newest first, following changes while open.
class StatementSheet final : public ModalDialog
{
public:
    // Keeps a reference to the page's book, which must outlive the sheet, and the member's id, by
    // which refresh() reads the ledger anew.
    StatementSheet(data::MemberBook &book, const core::Member &member, double rate)
        : ModalDialog(Placement::Bottom)
        , _book(book)
        , _memberId(member.id)
    {
        setObjectName(u"debtStatement"_s);
        setMaxCardHeightRatio(0.7);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(20, 16, 20, 16);
        auto *head = new QHBoxLayout;
        auto *who = new QVBoxLayout;
        who->addWidget(memberText(member.name, kit::Tone::Title, u"statementName"_s, card()));
        who->addWidget(memberText(member.phone, kit::Tone::Muted, QString(), card()));
        head->addLayout(who, 1);
        head->addWidget(memberText(debtMoney(member.balance) + debtThbHint(member.balance, rate), kit::Tone::Error,
                u"statementBalance"_s, card()));
        layout->addLayout(head);
        auto *line = new QFrame(card());
        kit::setRole(line, u"divider"_s);
        layout->addWidget(line);
        // The rows have a widget and layout of their own, so refresh() can empty _rows without
        // touching the heading above.
        auto *rows = new QWidget;
        _rows = new QVBoxLayout(rows);
        layout->addWidget(setScrollBody(rows, u"statementRows"_s), 1);
        // Follows the creation of _rows, which refresh() fills.
        _book.changes(this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh()
    {
        // Everything goes, including the stretch added last time; otherwise each change would add
        // a second set of rows and another stretch.
        kit::clearLayout(_rows);
        const std::vector<base::Json> entries = _book.ledger(_memberId);
        if (entries.empty()) {
            auto *empty = memberText(u"ຍັງບໍ່ມີປະຫວັດ"_s, kit::Tone::Muted, u"statementEmpty"_s, card());
            empty->setAlignment(Qt::AlignCenter);
            _rows->addWidget(empty);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const base::Json &e = entries[i];
            // Two cases only: an entry of any type other than "charge" is shown as money paid
            // back, with a minus and the success colour.
            const bool charge = base::jString(e, "type") == QLatin1String("charge");
            auto *row = new QWidget(card());
            row->setObjectName(u"statementRow%1"_s.arg(i));
            auto *h = new QHBoxLayout(row);
            auto *text = new QVBoxLayout;
            text->addWidget(memberText(charge ? u"🛍 ຕິດໜີ້ (ຊື້)"_s : u"💵 ຈ່າຍຄືນ"_s, kit::Tone::Strong, QString(), row));
            // The time is read as a double, which holds whole milliseconds exactly up to 2^53, far
            // beyond present dates. It is shown in the device's local time.
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(base::jDouble(e, "dateMs")));
            text->addWidget(memberText(at.toString(u"d/M/yyyy H:mm"_s), kit::Tone::Caption, u"statementWhen"_s, row));
            h->addLayout(text, 1);
            // The sign comes from the entry's type and not from its amount, which is read in the
            // book's currency.
            const QString amount = (charge ? u"+"_s : u"−"_s)
                    + debtMoney(core::shopMoney(base::jDouble(e, "amount"), _book.currency()));
            h->addWidget(memberText(amount, charge ? kit::Tone::Error : kit::Tone::Success, u"statementAmount"_s, row));
            _rows->addWidget(row);
        }
        // Takes up the spare height, so a few rows stay at the top instead of spreading over the
        // sheet.
        _rows->addStretch(1);
    }

    data::MemberBook &_book;
    QString _memberId;
    QVBoxLayout *_rows;
};

// Taking a payment: the amount (the debt at first), kip or baht, cash or transfer.
class CollectDialog final : public ModalDialog
{
public:
    // The currency parameter is moved into _currency, so the body must use the member; the
    // parameter no longer holds the code.
    CollectDialog(const core::Member &member, double rate, QString currency)
        : ModalDialog(Placement::Center)
        , _rate(rate)
        , _currency(std::move(currency))
    {
        setObjectName(u"debtCollectDialog"_s);
        setMaxCardWidth(420);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(24, 24, 24, 20);
        auto *title = new QLabel(u"ຮັບຊຳລະໜີ້ — "_s + member.name, card());
        kit::setRole(title, u"dialogTitle"_s);
        layout->addWidget(title);
        layout->addWidget(memberText(u"ຄ້າງຢູ່: "_s + debtMoney(member.balance) + debtThbHint(member.balance, rate),
                kit::Tone::Error, u"collectOwed"_s, card()));
        _label = new QLabel(card());
        kit::setRole(_label, u"inputLabel"_s);
        layout->addWidget(_label);
        _amount = new QLineEdit(card());
        _amount->setObjectName(u"collectAmount"_s);
        // The hint only chooses the on-screen keyboard; what may be typed is decided by the
        // validator on the next line.
        _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        _amount->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _amount));
        // Filled with the whole debt, so a full payment needs no typing. This comes before
        // textChanged is connected, because refresh() uses chips that do not exist yet.
        _amount->setText(core::groupThousands(QString::number(member.balance.units())));
        layout->addWidget(_amount);
        // Without a usable baht rate these three widgets are not made and their pointers stay
        // null. _inBaht then stays false, as only the baht chip sets it to true.
        if (debtHasThb(_currency, rate)) {
            auto *currency = new QHBoxLayout;
            _kip = kit::makeChip(u"collectKip"_s, core::ccyWord(_currency), card());
            _baht = kit::makeChip(u"collectBaht"_s, u"ບາດ"_s, card());
            currency->addWidget(_kip);
            currency->addWidget(_baht);
            currency->addStretch(1);
            layout->addLayout(currency);
            _bahtLine = memberText(QString(), kit::Tone::Caption, u"collectBahtLine"_s, card());
            layout->addWidget(_bahtLine);
            // Changing the currency leaves the typed figure alone and changes how it is read: 500
            // means 500 in the shop's currency or 500 baht, depending on the chip.
            connect(_kip, &QPushButton::clicked, this, [this] { _inBaht = false; refresh(); });
            connect(_baht, &QPushButton::clicked, this, [this] { _inBaht = true; refresh(); });
        }
        auto *methods = new QHBoxLayout;
        _cash = kit::makeChip(u"collectCash"_s, u"ເງິນສົດ"_s, card());
        _transfer = kit::makeChip(u"collectTransfer"_s, u"ໂອນ"_s, card());
        methods->addWidget(_cash);
        methods->addWidget(_transfer);
        methods->addStretch(1);
        layout->addLayout(methods);
        // The word set here is both what refresh() compares to mark a chip and what is passed to
        // the book with the payment, so the spelling must match in all places.
        connect(_cash, &QPushButton::clicked, this, [this] { _method = u"Cash"_s; refresh(); });
        connect(_transfer, &QPushButton::clicked, this, [this] { _method = u"Transfer"_s; refresh(); });
        auto *buttons = new QHBoxLayout;
        auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
        cancel->setObjectName(u"collectCancel"_s);
        auto *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ຮັບເງິນ"_s, card());
        confirm->setObjectName(u"collectConfirm"_s);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
        // Confirming does not check the amount; openCollect() does that once the dialog has
        // finished.
        connect(confirm, &QPushButton::clicked, this, [this] { done(true); });
        // Connected once all the widgets that refresh() touches exist. The call at the end then
        // fills the label and marks the starting chips.
        connect(_amount, &QLineEdit::textChanged, this, &CollectDialog::refresh);
        setInitialFocus(_amount);
        refresh();
    }

    // The amount in the base currency, before the cap.
    base::Money amount() const
    {
        // Worked out from the field at each call, so it needs the dialog to be alive. The baht
        // line uses the same function, so the sum shown and the sum taken agree.
        return debtTypedAmount(_amount->text(), _inBaht, _rate, _currency);
    }
    const QString &method() const { return _method; }

private:
    // Brings labels and chips in line with _inBaht, _method and the typed text. Each handler
    // changes its state first and then calls this.
    void refresh()
    {
        _label->setText(u"ຍອດທີ່ຮັບ ("_s + (_inBaht ? u"ບາດ"_s : core::ccyWord(_currency)) + u')');
        // _kip stands for all three baht widgets, which are made together or not at all.
        if (_kip) {
            kit::selectChip(_kip, !_inBaht);
            kit::selectChip(_baht, _inBaht);
            _bahtLine->setVisible(_inBaht);
            // Always converted as baht, even while the line is hidden, so it is right when it
            // appears. With a rate of 700 the part in brackets gives 1 baht as 700 in the shop's
            // currency.
            _bahtLine->setWrappedText(u"= "_s + debtTypedAmount(_amount->text(), true, _rate, _currency).format() + u' '
                    + core::ccyWord(_currency) + u" (1 ບາດ = "_s + base::formatWhole(_rate) + u' '
                    + core::ccyWord(_currency) + u')');
        }
        kit::selectChip(_cash, _method == QLatin1String("Cash"));
        kit::selectChip(_transfer, _method == QLatin1String("Transfer"));
        // The baht line comes and goes, which changes the height the card needs.
        relayout();
    }

    double _rate;
    QString _currency;
    bool _inBaht = false;
    QString _method = u"Cash"_s;
    QLabel *_label;
    QLineEdit *_amount;
    QPushButton *_kip = nullptr;
    QPushButton *_baht = nullptr;
    kit::LaoLabel *_bahtLine = nullptr;
    QPushButton *_cash;
    QPushButton *_transfer;
};

} // namespace

// The currency is moved into _book, and later code asks _book.currency() for it, so page, ledger
// and payments share one value.
DebtScreen::DebtScreen(data::PosRepository &repo, const base::Clock &clock,
        const base::Prefs &prefs, QString currency, QWidget *parent)
    : QWidget(parent)
    , _book(repo, clock, std::move(currency))
    , _rate(core::currencyPrefs::rateThb.read(prefs))
{
    setObjectName(u"debtScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageBar(this, u"debtBack"_s, u"💳 ລູກໜີ້ (ຕິດໜີ້)"_s).bar);

    auto *summary = new kit::Card(this, kit::Card::Look::Tint);
    auto *sumRow = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(memberText(u"💰 ໜີ້ຄ້າງລວມ"_s, kit::Tone::Caption, QString(), summary));
    _total = memberText(QString(), kit::Tone::Title, u"debtTotal"_s, summary);
    left->addWidget(_total);
    // Stretch 2 against 1 gives the total twice the share of the width that the count gets, as
    // money texts are longer.
    sumRow->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(memberText(u"👥 ລູກໜີ້"_s, kit::Tone::Caption, QString(), summary));
    _count = memberText(QString(), kit::Tone::Title, u"debtCount"_s, summary);
    right->addWidget(_count);
    sumRow->addLayout(right, 1);
    summary->body()->addLayout(sumRow);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(12, 8, 12, 0);
    summaryRow->addWidget(summary);
    outer->addLayout(summaryRow);

    _search = new QLineEdit(this);
    _search->setObjectName(u"debtSearch"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາຊື່/ເບີ..."_s);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 0);
    searchRow->addWidget(_search);
    outer->addLayout(searchRow);

    // Sets both _list and _listBox, which rebuild() needs, so it comes before the connections and
    // the first rebuild().
    _list = addMemberList(outer, this, _listBox);

    connect(_search, &QLineEdit::textChanged, this, &DebtScreen::rebuild);
    _book.changes(this, [this] { rebuild(); });
    rebuild();
}

// Runs on each keystroke in the search field and on each change in the book. Totals and cards come
// from the same build, so they describe the same state of the members.
void DebtScreen::rebuild()
{
    const DebtListView view = DebtListView::build(_book.members(), _search->text());
    _total->setWrappedText(debtMoney(view.total) + debtThbHint(view.total, _rate));
    _count->setWrappedText(QString::number(view.count));
    // Debtors first, then the members paid past their debt on two counters at once.
    std::vector<core::Member> cards = view.shown;
    cards.insert(cards.end(), view.overpaid.begin(), view.overpaid.end());
    // The last argument is called for a member to make its card. One with a positive overpaid()
    // gets the card without a payment button, as there is no debt to collect.
    fillMemberCards(_list, _listBox, cards, u"🎉 ບໍ່ມີລູກໜີ້ຄ້າງຊຳລະ"_s, u"debtEmpty"_s,
            [this](const core::Member &m) {
                return m.overpaid().isPositive() ? makeOverpaidCard(m, _listBox) : makeCard(m, _listBox);
            });
}

QWidget *DebtScreen::makeOverpaidCard(const core::Member &member, QWidget *parent)
{
    // The member is copied into the handler, because the list it came from is gone by the time the
    // card is tapped.
    auto *card = new kit::TapCard(parent, [this, member] { openStatement(member); });
    card->setObjectName(u"debtOverpaid-"_s + member.id);
    auto *text = new QVBoxLayout;
    text->addWidget(memberText(member.name, kit::Tone::Strong, u"debtName"_s, card));
    text->addWidget(memberText(member.phone + u"\n💵 ຈ່າຍເກີນ "_s + debtMoney(member.overpaid()),
            kit::Tone::Success, u"debtOverpaidLine"_s, card));
    text->addWidget(memberText(kOverpaidNote, kit::Tone::Caption, u"debtOverpaidNote"_s, card));
    card->body()->addLayout(text);
    return card;
}

// A card with two actions: a tap on it opens the ledger, and the button inside it opens the
// payment dialog. Both hold a copy of the member as it was at the last rebuild, and a change in
// the book replaces the card with a fresh one.
QWidget *DebtScreen::makeCard(const core::Member &member, QWidget *parent)
{
    auto *card = new kit::TapCard(parent, [this, member] { openStatement(member); });
    card->setObjectName(u"debtCard-"_s + member.id);
    auto *row = new QHBoxLayout;
    auto *text = new QVBoxLayout;
    text->addWidget(memberText(member.name, kit::Tone::Strong, u"debtName"_s, card));
    text->addWidget(memberText(member.phone + u"\n💳 "_s + debtMoney(member.balance) + debtThbHint(member.balance, _rate),
            kit::Tone::Error, u"debtLine"_s, card));
    row->addLayout(text, 1);
    auto *collect = kit::makeButton(kit::ButtonKind::Primary, u"ຮັບເງິນ"_s, card);
    collect->setObjectName(u"debtCollect"_s);
    row->addWidget(collect);
    card->body()->addLayout(row);
    connect(collect, &QPushButton::clicked, this, [this, member] { openCollect(member); });
    return card;
}

void DebtScreen::openStatement(const core::Member &member)
{
    auto *sheet = new StatementSheet(_book, member, _rate);
    sheet->open(this);
}

// Opens the payment dialog and deals with its result when it finishes; the function itself returns
// without waiting. Nothing is written unless the dialog was confirmed with an amount above zero.
void DebtScreen::openCollect(const core::Member &member)
{
    auto *dialog = new CollectDialog(member, _rate, _book.currency());
    // Both are watched because the result arrives later: the handler reads the amount and method
    // out of the dialog and the book and rate out of the page, and does nothing if either is gone.
    QPointer<CollectDialog> guard(dialog);
    QPointer<DebtScreen> self(this);
    connect(dialog, &ModalDialog::finished, this, [self, guard, member](bool ok) {
        if (!ok || !self || !guard)
            return;
        // Already converted to the shop's currency, so it can be compared with the balance. With a
        // debt of 50000 and 80000 typed, the smaller value, 50000, is what goes to the book.
        const base::Money typed = guard->amount();
        // A zero amount ends here without a message; the member's debt is unchanged.
        if (!typed.isPositive())
            return;
        // The cap the dialog showed; the store caps again at what it holds now.
        const base::Money wanted = std::min(typed, member.balance);
        std::optional<data::MemberBook::Payment> paid;
        try {
            // The member is named by id and not handed over as the copy held here, which may be
            // older than what the store has.
            paid = self->_book.collect(member.id, wanted, guard->method());
        } catch (const std::exception &e) {
            // A failed save is shown on the page and ends the handler, so the success message
            // cannot follow it.
            showSaveFailed(self, e);
            return;
        }
        // An empty result means there is no payment to report, so no success message is shown.
        if (!paid)
            return;
        // Reports paid->amount and not the amount asked for, since the store may have taken less.
        // The cards are not redrawn from here; that comes through the book's change notice.
        showMessageBar(self,
                u"✅ ຮັບຊຳລະ "_s + paid->amount.format() + u' '
                        + core::ccySign(paid->amount.currency())
                        + debtThbHint(paid->amount, self->_rate) + u" ຈາກ "_s + member.name,
                MessageKind::Success, 4000);
    });
    // Opened only after the handler is connected, so that no result can be missed.
    dialog->open(this);
}

} // namespace ui
