/*
 * Collects the rent of market stalls: a page lists the tenants by what they owe, and a sheet picks
 * the periods one tenant pays for. RentScreen::reload() reads the book into _load and redraw()
 * derives figures, counts and rows from that copy. A row opens a RentCollectSheet, which changes
 * only its own state and hands back the picked periods and the method as it closes. The page then
 * writes the payment through the book, reloads, and offers the receipt for printing or sharing.
 * Changes in the store lead to the same reload. Handlers that can outlive the page hold it by
 * QPointer.
 */
#include "ui/rent/rent_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "core/print/transport/system_printing.h"
#include "core/render/ticket_image.h"
#include "core/tables/service_line.h"
#include "data/images/file_share.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/picture_print.h"
#include "ui/rent/rent_sheets.h"
#include "ui/services/haptics.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QString rentUnitWord(const core::Tenant &t) { return t.period == core::RentPeriod::Month ? u"ເດືອນ"_s : u"ມື້"_s; }

QString rentMoney(qint64 amount) { return core::svcMoney(amount); }

QLabel *rentText(const QString &key, const QString &text, kit::Tone tone, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, tone, parent);
    label->setObjectName(key);
    return label;
}

// Opens `sheet` over `page`; as it closes with true, `store` writes what it gives back (true
// when it wrote), even when the page closed meanwhile, and the page, if still there, reloads.
template <typename Sheet, typename Store> void storeWhenSaved(Sheet *sheet, RentScreen *page, Store store)
{
    QPointer<RentScreen> self(page);
    // The sheet is the context object and not the page; with the page as context the connection
    // would end with it and the save would be lost. The handler is mutable because the callers'
    // store functions change the copy of the book they hold.
    QObject::connect(sheet, &ModalDialog::finished, sheet, [self, sheet, store](bool ok) mutable {
        // The order of the tests matters: the store runs before the page is looked at, so a page
        // that has closed skips the reload but not the write.
        if (ok && store(*sheet) && self)
            self->reload();
    });
    sheet->open(page);
}

} // namespace

// --- The collection sheet ----------------------------------------------------------------------

RentCollectSheet::RentCollectSheet(core::RentCollectState state, bool isAdmin, Actions actions,
        core::UrlOpener *urls, QString currency)
    : ModalDialog(Placement::Bottom)
    , _state(std::move(state))
    , _isAdmin(isAdmin)
    , _currency(std::move(currency))
    , _actions(std::move(actions))
{
    setObjectName(u"rent-sheet"_s);
    setMaxCardWidth(560);
    setDraggable({0, 0.5, 0.94});
    kit::setRole(card(), u"sheetCard"_s);
    // Read from the member, because the parameter state has been moved from by now. The reference
    // stays good for as long as the sheet's _state does.
    const core::Tenant &t = _state.tenant;

    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(card());
    outer->addWidget(setScrollBody(body, u"rent-sheet-scroll"_s), 1);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(20, 12, 20, 12);

    // Head.
    auto *head = new QHBoxLayout;
    head->addWidget(rentText(u"rent-sheet-stall"_s, t.stall, kit::Tone::Title, body));
    auto *who = new QVBoxLayout;
    // A tenant without a name is headed by the stall instead: stall A1 gives "ແຜງ A1".
    who->addWidget(rentText(u"rent-sheet-name"_s, t.name.isEmpty() ? u"ແຜງ "_s + t.stall : t.name,
                            kit::Tone::Strong, body));
    if (!t.note.isEmpty())
        who->addWidget(rentText(u"rent-sheet-note"_s, t.note, kit::Tone::Muted, body));
    // A start key that cannot be parsed becomes an invalid date, whose text is empty; the line
    // then ends after its label instead of failing.
    const QDate start = core::parseDayKey(t.start).value_or(QDate());
    who->addWidget(rentText(u"rent-sheet-rate"_s,
                            (t.period == core::RentPeriod::Month ? u"ເດືອນລະ "_s : u"ມື້ລະ "_s) + rentMoney(t.rate)
                                    + u" · ເຊົ່າແຕ່ "_s + start.toString(u"dd/MM/yyyy"_s),
                            kit::Tone::Caption, body));
    head->addLayout(who, 1);
    if (!t.phone.isEmpty()) {
        auto *call = kit::makeButton(kit::ButtonKind::Secondary, u"☎"_s, body);
        call->setObjectName(u"rent-call"_s);
        call->setToolTip(u"ໂທ"_s);
        // Spaces are taken out for the tel: address, so "12 34 56" is dialled as tel:123456. Other
        // characters stay as they were entered. Without an opener the button does nothing.
        QString number = t.phone;
        number.remove(u' ');
        connect(call, &QPushButton::clicked, this, [urls, number] {
            if (urls)
                urls->openUrl(QUrl(u"tel:"_s + number));
        });
        head->addWidget(call);
    }
    if (_isAdmin) {
        auto *edit = kit::makeButton(kit::ButtonKind::Secondary, u"✎"_s, body);
        edit->setObjectName(u"rent-edit"_s);
        connect(edit, &QPushButton::clicked, this, [this] {
            // The callback is copied to a local before the sheet closes, so that calling it does
            // not depend on the sheet's members still being there. Closing with false means that
            // nothing is collected on the way to the edit form.
            const auto run = _actions.edit;
            done(false);
            if (run)
                run();
        });
        head->addWidget(edit);
    }
    col->addLayout(head);

    col->addWidget(rentText(u"rent-sheet-heading"_s, u"ຈະເກັບ"_s, kit::Tone::Strong, body));
    _settled = rentText(u"rent-settled"_s, u"ຈ່າຍຄົບແລ້ວ — ຈ່າຍລ່ວງໜ້າໄດ້ລຸ່ມນີ້"_s, kit::Tone::Success, body);
    col->addWidget(_settled);

    if (!_state.past.isEmpty()) {
        auto *row = new QHBoxLayout;
        // One box stands for the whole of the past periods; they cannot be picked singly. Three
        // periods at a rate of 10,000 show as 30,000.
        _past = new QCheckBox(_state.pastTitle(), body);
        _past->setObjectName(u"rent-pick-past"_s);
        // Checked before the signal is connected. The other way round, a box that starts checked
        // would call refresh() while the total, the method buttons and other widgets it writes to
        // have not been made.
        _past->setChecked(_state.pastOn);
        connect(_past, &QCheckBox::toggled, this, [this](bool on) {
            _state.pastOn = on;
            refresh();
        });
        auto *texts = new QVBoxLayout;
        texts->addWidget(_past);
        texts->addWidget(rentText(u"rent-past-line"_s, _state.pastLine(), kit::Tone::Error, body));
        row->addLayout(texts, 1);
        row->addWidget(rentText(u"rent-past-amount"_s, rentMoney(t.rate * _state.past.size()), kit::Tone::Strong, body));
        col->addLayout(row);
    }
    // The row for the current period exists only when the state offers one; with neither past nor
    // current period, paying ahead is what remains.
    if (_state.hasNow) {
        auto *row = new QHBoxLayout;
        _now = new QCheckBox(core::periodLabel(_state.nowKey), body);
        _now->setObjectName(u"rent-pick-now"_s);
        _now->setChecked(_state.nowOn);
        connect(_now, &QCheckBox::toggled, this, [this](bool on) {
            _state.nowOn = on;
            refresh();
        });
        auto *texts = new QVBoxLayout;
        texts->addWidget(_now);
        texts->addWidget(rentText(u"rent-now-line"_s,
                                  t.period == core::RentPeriod::Month ? u"ເດືອນນີ້"_s : u"ມື້ນີ້"_s,
                                  kit::Tone::Caption, body));
        row->addLayout(texts, 1);
        row->addWidget(rentText(u"rent-now-amount"_s, rentMoney(t.rate), kit::Tone::Strong, body));
        col->addLayout(row);
    }
    {
        auto *row = new QHBoxLayout;
        _aheadText = rentText(u"rent-ahead-text"_s, {}, kit::Tone::Body, body);
        row->addWidget(_aheadText, 1);
        _minus = kit::makeButton(kit::ButtonKind::Secondary, u"−"_s, body);
        _minus->setObjectName(u"rent-ahead-minus"_s);
        _ahead = rentText(u"rent-ahead"_s, {}, kit::Tone::Strong, body);
        _plus = kit::makeButton(kit::ButtonKind::Secondary, u"+"_s, body);
        _plus->setObjectName(u"rent-ahead-plus"_s);
        // The two handlers change the count without testing its limits themselves; refresh()
        // disables a button once its limit is reached.
        connect(_minus, &QPushButton::clicked, this, [this] {
            _state.minus();
            refresh();
        });
        connect(_plus, &QPushButton::clicked, this, [this] {
            _state.plus();
            refresh();
        });
        row->addWidget(_minus);
        row->addWidget(_ahead);
        row->addWidget(_plus);
        col->addLayout(row);
    }

    // History.
    {
        auto *row = new QHBoxLayout;
        row->addWidget(rentText(u"rent-history"_s, u"ປະຫວັດ"_s, kit::Tone::Strong, body), 1);
        auto *prev = kit::makeButton(kit::ButtonKind::Text, u"‹"_s, body);
        prev->setObjectName(u"rent-cal-prev"_s);
        _calTitle = rentText(u"rent-cal-title"_s, {}, kit::Tone::Body, body);
        auto *next = kit::makeButton(kit::ButtonKind::Text, u"›"_s, body);
        next->setObjectName(u"rent-cal-next"_s);
        // Turning the calendar redraws its grid and title and leaves the picked periods and the
        // sums alone, so refresh() is not needed here.
        connect(prev, &QPushButton::clicked, this, [this] {
            _state.calendarBack();
            drawCalendar();
        });
        connect(next, &QPushButton::clicked, this, [this] {
            _state.calendarForward();
            drawCalendar();
        });
        row->addWidget(prev);
        row->addWidget(_calTitle);
        row->addWidget(next);
        col->addLayout(row);
        _calendar = new QWidget(body);
        _calendar->setObjectName(u"rent-calendar"_s);
        _calGrid = new QGridLayout(_calendar);
        col->addWidget(_calendar);
        QString legend = u"■ ຈ່າຍແລ້ວ   ■ ຄ້າງ"_s;
        // A closed market matters to stalls paying by the day, so the mark for it is explained
        // only to them.
        if (t.period == core::RentPeriod::Day)
            legend += u"   ■ ຕະຫຼາດປິດ"_s;
        col->addWidget(rentText(u"rent-legend"_s, legend, kit::Tone::Caption, body));
    }

    // The latest receipts.
    if (!_state.payments.empty()) {
        col->addWidget(rentText(u"rent-receipts"_s, u"ໃບຮັບເງິນ"_s, kit::Tone::Strong, body));
        // Takes the first 8 payments in the order of the state, so these are the latest as long as
        // the list comes newest first. Voided ones count towards the 8.
        for (std::size_t i = 0; i < _state.payments.size() && i < 8; ++i) {
            const core::RentPayment &p = _state.payments[i];
            auto *row = new QHBoxLayout;
            // Any method other than exactly "Transfer" is shown as cash; refresh() follows the
            // same rule when it marks the buttons.
            QString title = (p.voided ? u"⛔ "_s : u"🧾 "_s) + p.receiptNo() + u" · "_s + rentMoney(p.amount) + u" · "_s
                    + (p.method == u"Transfer" ? u"ໂອນ"_s : u"ສົດ"_s);
            QString line = QDateTime::fromMSecsSinceEpoch(p.ms).toLocalTime().toString(u"dd/MM HH:mm"_s) + u" · "_s
                    + core::periodsSummary(t, p.periods);
            if (!p.by.isEmpty())
                line += u" · "_s + p.by;
            auto *texts = new QVBoxLayout;
            QLabel *head = rentText(u"rent-receipt-"_s + p.id, title, kit::Tone::Body, body);
            if (p.voided) {
                QFont f = head->font();
                f.setStrikeOut(true);
                head->setFont(f);
            }
            texts->addWidget(head);
            texts->addWidget(rentText(u"rent-receipt-line-"_s + p.id, line, kit::Tone::Caption, body));
            row->addLayout(texts, 1);
            // A voided receipt stays in the list, struck through, but has no menu: it can be
            // neither printed nor voided again.
            if (!p.voided) {
                auto *menuButton = new QToolButton(body);
                menuButton->setObjectName(u"rent-receipt-menu-"_s + p.id);
                menuButton->setText(u"⋮"_s);
                menuButton->setPopupMode(QToolButton::InstantPopup);
                auto *menu = new QMenu(menuButton);
                const QStringList entries = receiptMenu(p.id);
                for (int e = 0; e < entries.size(); ++e) {
                    const QString id = p.id;
                    // The entry is passed on by its position, so the order in receiptMenu() and
                    // the cases in runReceiptMenu() have to agree. The id is copied, and the
                    // payment is looked up again when the entry is chosen.
                    menu->addAction(entries.at(e), this, [this, id, e] { runReceiptMenu(id, e); });
                }
                menuButton->setMenu(menu);
                row->addWidget(menuButton);
            }
            col->addLayout(row);
        }
    }
    col->addStretch(1);

    // Foot, outside the scrolled part.
    auto *foot = new QWidget(card());
    auto *fcol = new QVBoxLayout(foot);
    fcol->setContentsMargins(20, 8, 20, 16);
    auto *sum = new QHBoxLayout;
    _foot = rentText(u"rent-foot"_s, {}, kit::Tone::Body, foot);
    _total = rentText(u"rent-total"_s, {}, kit::Tone::Title, foot);
    sum->addWidget(_foot, 1);
    sum->addWidget(_total);
    fcol->addLayout(sum);
    auto *method = new QWidget(foot);
    method->setObjectName(u"rent-method"_s);
    auto *mrow = new QHBoxLayout(method);
    mrow->setContentsMargins(0, 0, 0, 0);
    _cash = kit::makeButton(kit::ButtonKind::Secondary, u"ສົດ"_s, method);
    _cash->setObjectName(u"rent-method-cash"_s);
    _transfer = kit::makeButton(kit::ButtonKind::Secondary, u"ໂອນ"_s, method);
    _transfer->setObjectName(u"rent-method-transfer"_s);
    for (QPushButton *b : {_cash, _transfer}) {
        // Being checkable, a button flips itself on each click, and no button group keeps the two
        // apart. The refresh() at the end of both handlers sets them from _state.method, which
        // also marks the chosen one again when it is clicked twice.
        b->setCheckable(true);
        mrow->addWidget(b);
    }
    connect(_cash, &QPushButton::clicked, this, [this] {
        _state.method = u"Cash"_s;
        refresh();
    });
    connect(_transfer, &QPushButton::clicked, this, [this] {
        _state.method = u"Transfer"_s;
        refresh();
    });
    fcol->addWidget(method);
    _collect = kit::makeButton(kit::ButtonKind::Primary, {}, foot);
    _collect->setObjectName(u"rent-collect"_s);
    _collectNoPrint = kit::makeButton(kit::ButtonKind::Text, u"ເກັບ ບໍ່ພິມ"_s, foot);
    _collectNoPrint->setObjectName(u"rent-collect-noprint"_s);
    connect(_collect, &QPushButton::clicked, this, [this] { finish(true); });
    connect(_collectNoPrint, &QPushButton::clicked, this, [this] { finish(false); });
    fcol->addWidget(_collect);
    fcol->addWidget(_collectNoPrint);
    outer->addWidget(foot);

    // These two come last because they write to labels and buttons made throughout the
    // constructor.
    drawCalendar();
    refresh();
}

// Decides what may be done with a receipt: an admin may print and void, others may print. An
// unknown id or a voided payment gives an empty list.
QStringList RentCollectSheet::receiptMenu(const QString &paymentId) const
{
    for (const core::RentPayment &p : _state.payments)
        if (p.id == paymentId && !p.voided)
            return _isAdmin ? QStringList{u"ພິມໃບຮັບຄືນ"_s, u"ຍົກເລີກໃບຮັບ"_s} : QStringList{u"ພິມໃບຮັບຄືນ"_s};
    return {};
}

void RentCollectSheet::runReceiptMenu(const QString &paymentId, int entry)
{
    // The list is worked out again at the click, so the rights are checked here too: without admin
    // rights it holds one entry, and entry 1 is refused. A negative entry, an unknown id and a
    // voided payment end here as well.
    if (entry < 0 || entry >= receiptMenu(paymentId).size())
        return;
    for (const core::RentPayment &p : _state.payments) {
        if (p.id != paymentId)
            continue;
        if (entry == 0 && _actions.print)
            _actions.print(p);
        else if (entry == 1 && _actions.voidIt)
            _actions.voidIt(p);
        return;
    }
}

// Brings the widgets in line with _state, and has to follow each change to the picks, the count
// ahead or the method. It changes nothing in the state, so calling it once too often does no harm.
void RentCollectSheet::refresh()
{
    const core::Tenant &t = _state.tenant;
    const QStringList picked = _state.picked();
    _settled->setVisible(_state.settled());
    _aheadText->setText(_state.aheadText());
    _ahead->setText(QString::number(_state.ahead));
    // Keeps the count between 0 and maxAhead(): at 0 minus is disabled, and with a limit of 3 plus
    // is disabled at 3.
    _minus->setEnabled(_state.ahead >= 1);
    _plus->setEnabled(_state.ahead < _state.maxAhead());
    _foot->setText(_state.footText());
    _total->setText(rentMoney(_state.total()) + u' ' + core::ccyWord(_currency));
    _cash->setChecked(_state.method != u"Transfer");
    _transfer->setChecked(_state.method == u"Transfer");
    // The button's amount is the rate times the number of picked periods: 4 periods at 10,000 give
    // 40,000. With nothing picked it shows the amount for zero periods and both collect buttons
    // are disabled.
    _collect->setText(u"ເກັບ "_s + rentMoney(t.rate * picked.size()) + u" · ພິມໃບຮັບ"_s);
    _collect->setEnabled(!picked.isEmpty());
    _collectNoPrint->setEnabled(!picked.isEmpty());
}

void RentCollectSheet::drawCalendar()
{
    // takeAt() gives up the item without deleting it or its widget, so both are deleted by hand;
    // it returns null once the grid is empty, which ends the loop.
    while (QLayoutItem *item = _calGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _calTitle->setText(_state.calendarTitle());
    const bool monthly = _state.tenant.period == core::RentPeriod::Month;
    const int columns = monthly ? 4 : 7;
    int index = 0;
    if (!monthly) {
        // The columns run from Monday to Sunday, so leadingBlanks() has to count from Monday as
        // well.
        static const char *const kInitials[] = {"ຈ", "ອ", "ພ", "ພຫ", "ສ", "ສ", "ອາ"};
        for (int c = 0; c < 7; ++c)
            _calGrid->addWidget(new QLabel(QString::fromUtf8(kInitials[c]), _calendar), 0, c, Qt::AlignCenter);
        index = _state.leadingBlanks();
    }
    // Row 0 is taken by the weekday letters in the daily calendar and free in the monthly one.
    const int firstRow = monthly ? 0 : 1;
    for (const core::RentCell &cell : _state.cells()) {
        auto *box = new QLabel(cell.label, _calendar);
        box->setObjectName((monthly ? u"rent-month-"_s : u"rent-day-"_s) + cell.key);
        box->setAlignment(Qt::AlignCenter);
        // Indexed by the number of the cell's state, so the words must stand in the order of that
        // enumeration, and a state added there needs its word here.
        static const char *const kStates[] = {"paid", "due", "closed", "future", "before"};
        box->setProperty("rentDay", QString::fromLatin1(kStates[int(cell.state)]));
        box->setProperty("today", cell.isNow);
        kit::setRole(box, u"rentCell"_s);
        // With 3 leading blanks the first day has index 3 and lands in row 1, column 3; the fifth
        // has index 7 and starts row 2. In the monthly grid of 4 columns, the fifth cell has index
        // 4 and goes to row 1, column 0.
        _calGrid->addWidget(box, firstRow + index / columns, index % columns);
        ++index;
    }
}

// Both collect buttons end here and differ in the print flag alone. With nothing picked the sheet
// stays open.
void RentCollectSheet::finish(bool print)
{
    const QStringList picked = _state.picked();
    if (picked.isEmpty())
        return;
    // The result must be set before done(true): the page's handler for the closing sheet reads it
    // to know what to collect.
    _result = RentCollectResult{picked, _state.method, print};
    done(true);
}

// --- The page ----------------------------------------------------------------------------------

RentScreen::RentScreen(RentScreenArgs args, QString currency, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
    , _currency(std::move(currency))
    , _book(*_args.repo)
{
    // now() dereferences the clock without a test, so a page without one is refused at once. The
    // repository has no such check and must not be null, since _book is built from it above. That
    // also requires _args to be declared before _book in the class, as members are initialised in
    // the order of their declaration.
    if (!_args.clock)
        throw base::Error(QStringLiteral("the rent screen without its clock"));
    setObjectName(u"rent-screen"_s);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, u"rent-back"_s, u"ເກັບຄ່າເຊົ່າ"_s);
    col->addWidget(bar.bar);
    if (_args.isAdmin) {
        // Icons from the program's own icon font: a picture character the system's fonts may
        // lack shows as an empty box.
        auto *closedButton = kit::makeButton(kit::ButtonKind::Text, QString(), bar.bar);
        closedButton->setIcon(materialIcon(u"event_busy"_s, AppColors::textStrong()));
        closedButton->setObjectName(u"rent-closed"_s);
        closedButton->setToolTip(u"ວັນຕະຫຼາດປິດ"_s);
        connect(closedButton, &QPushButton::clicked, this, &RentScreen::editClosed);
        auto *add = kit::makeButton(kit::ButtonKind::Text, QString(), bar.bar);
        add->setIcon(materialIcon(u"add"_s, AppColors::textStrong()));
        add->setObjectName(u"rent-add"_s);
        add->setToolTip(u"ເພີ່ມແຜງ/ຜູ້ເຊົ່າ"_s);
        // Without a tenant the form is for a new one; the same call with a tenant edits it.
        connect(add, &QPushButton::clicked, this, [this] { editTenant(std::nullopt); });
        bar.row->addWidget(closedButton);
        bar.row->addWidget(add);
    }

    auto *body = new QWidget(this);
    auto *bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(16, 8, 16, 8);
    auto *top = new QHBoxLayout;
    _date = rentText(u"rent-date"_s, {}, kit::Tone::Muted, body);
    top->addWidget(_date, 1);
    top->addWidget(rentText(u"rent-by"_s, u"👤 "_s + _args.by, kit::Tone::Muted, body));
    bcol->addLayout(top);
    bcol->addWidget(rentText(u"rent-collected-label"_s, u"ເກັບແລ້ວມື້ນີ້"_s, kit::Tone::Caption, body));
    _collected = rentText(u"rent-collected"_s, {}, kit::Tone::Display, body);
    bcol->addWidget(_collected);
    _figures = rentText(u"rent-figures"_s, {}, kit::Tone::Body, body);
    bcol->addWidget(_figures);
    _closedNotice = rentText(u"rent-closed-notice"_s, u"ມື້ນີ້ຕະຫຼາດປິດ — ແຜງລາຍວັນບໍ່ຄິດຄ່າເຊົ່າ"_s, kit::Tone::Accent, body);
    bcol->addWidget(_closedNotice);
    _search = new QLineEdit(body);
    _search->setObjectName(u"rent-search"_s);
    _search->setPlaceholderText(u"ຊອກ ແຜງ / ຊື່ / ເບີໂທ"_s);
    // Typing filters what _load already holds; the book is not read again for it.
    connect(_search, &QLineEdit::textChanged, this, &RentScreen::redraw);
    bcol->addWidget(_search);
    _tabs = new QWidget(body);
    auto *trow = new QHBoxLayout(_tabs);
    trow->setContentsMargins(0, 0, 0, 0);
    for (core::RentBucket b : {core::RentBucket::Unpaid, core::RentBucket::Arrears, core::RentBucket::Paid}) {
        auto *chip = kit::makeButton(kit::ButtonKind::Secondary, {}, _tabs);
        chip->setObjectName(u"rent-tab-"_s + core::rentBucketName(b));
        chip->setCheckable(true);
        chip->setProperty("bucket", core::rentBucketName(b));
        connect(chip, &QPushButton::clicked, this, [this, b] {
            _tab = b;
            redraw();
        });
        trow->addWidget(chip);
        // redraw() uses this map to put the count on the button of each bucket and to mark the
        // open one.
        _tabButtons[b] = chip;
    }
    bcol->addWidget(_tabs);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rowsBox = new QWidget(scroll);
    _rows = new QVBoxLayout(_rowsBox);
    _rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(_rowsBox);
    bcol->addWidget(scroll, 1);

    _doneBar = new QWidget(body);
    _doneBar->setObjectName(u"rent-done-bar"_s);
    kit::setRole(_doneBar, u"noticeBar"_s);
    auto *drow = new QHBoxLayout(_doneBar);
    _doneText = rentText(u"rent-done-text"_s, {}, kit::Tone::Strong, _doneBar);
    drow->addWidget(_doneText, 1);
    auto *share = kit::makeButton(kit::ButtonKind::Text, u"ແຊຣ໌ໃບຮັບ"_s, _doneBar);
    share->setObjectName(u"rent-share"_s);
    // Without a share service the button is visible but disabled; shareReceipt() tests for the
    // service again.
    share->setEnabled(_args.share != nullptr);
    connect(share, &QPushButton::clicked, this, [this] {
        _doneBar->hide();
        // Both values are set together in collect(). The coroutine takes them by value, so
        // collecting from another tenant meanwhile does not change the receipt being shared.
        if (_lastCollected && _lastTenant)
            base::spawn(shareReceipt(*_lastTenant, *_lastCollected), u"rent receipt share"_s);
    });
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"✕"_s, _doneBar);
    close->setObjectName(u"rent-done-close"_s);
    connect(close, &QPushButton::clicked, _doneBar, &QWidget::hide);
    drow->addWidget(share);
    drow->addWidget(close);
    _doneBar->hide();
    bcol->addWidget(_doneBar);
    col->addWidget(body, 1);

    // A change in one of these collections rebuilds the list from the store. The search text and
    // the open tab are kept, as redraw() reads them from the page and not from the loaded data.
    for (const QString &collection : {u"tenants"_s, u"rent_payments"_s, u"config"_s})
        _args.repo->documents().changes(
                this, [this](const QString &) { reload(); }, collection);
    // The first load comes last, when the widgets that redraw() fills exist.
    reload();
}

QDateTime RentScreen::now() const
{
    return _args.clock->nowLocal();
}

// Replaces _load as a whole, so pointers and references to its tenants or payments are not to be
// used after this call.
void RentScreen::reload()
{
    _load = _book.load();
    redraw();
}

// The result points into _load and lasts until the next reload(); a caller that keeps the tenant
// for longer has to copy it, as openCollect() does. An unknown id gives null.
const core::Tenant *RentScreen::tenantById(const QString &id) const
{
    for (const core::Tenant &t : _load.tenants)
        if (t.id == id)
            return &t;
    return nullptr;
}

void RentScreen::redraw()
{
    // The time is taken once, so the date, the figures and the sorting into buckets agree even
    // when midnight passes during the redraw.
    const QDateTime at = now();
    const core::RentOverview fig = core::RentOverview::of(_load.tenants, _load.payments, at, _load.closed);
    _date->setText(core::rentLoDate(at.date()));
    _collected->setText(rentMoney(fig.collectedToday) + u' ' + core::ccyWord(_currency));
    _figures->setText(u"ຈ່າຍແລ້ວ "_s + QString::number(fig.paidToday) + u" / "_s + QString::number(fig.activeTenants)
                      + u" ແຜງ · ຍັງຕ້ອງເກັບ "_s + rentMoney(fig.outstanding));
    _closedNotice->setVisible(_load.closed.isClosed(at.date()));

    // The old rows and the note or stretch among them are removed one by one; for the stretch item
    // widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Trimmed, so a search of spaces alone counts as no search and leaves the tabs in place.
    const QString search = _search->text().trimmed();
    _tabs->setVisible(search.isEmpty());
    std::map<core::RentBucket, int> counts;
    int shown = 0;
    for (const core::Tenant &t : _load.tenants) {
        // Inactive tenants are left out before the counting, so they appear neither in the tabs'
        // numbers nor in a search.
        if (!t.active)
            continue;
        const QStringList due = core::duePeriods(t, _load.payments, at, _load.closed);
        const core::RentBucket b = core::rentBucketOf(t, due, at);
        ++counts[b];
        // A search looks through the active tenants of all buckets and ignores the open tab, which
        // is why the tabs are hidden during it. The counts are kept up in both cases.
        const bool show = search.isEmpty() ? b == _tab : core::rentMatches(t, search);
        if (show) {
            _rows->addWidget(makeRow(t, due, b));
            ++shown;
        }
    }
    for (auto &[b, chip] : _tabButtons) {
        // Indexed by the bucket's number, so the words must follow the enumeration: not collected,
        // in arrears, collected. A bucket without tenants reads as 0, because counts[b] creates
        // the missing entry.
        static const char *const kNames[] = {"ຍັງບໍ່ເກັບ", "ຄ້າງ", "ເກັບແລ້ວ"};
        chip->setText(QString::number(counts[b]) + u'\n' + QString::fromUtf8(kNames[int(b)]));
        // Set for every tab button, because a click has already flipped the checkable button by
        // itself; a second click on the open tab would otherwise leave it unmarked.
        chip->setChecked(b == _tab);
    }
    // The invitation to add a stall appears when the book holds no tenants whatever. If there are
    // tenants but none is shown, for example because they are inactive, the short note below is
    // used instead, worded for the search, for the paid tab or for the other two.
    if (_load.tenants.empty()) {
        auto *empty = new QWidget(_rowsBox);
        empty->setObjectName(u"rent-empty"_s);
        auto *ecol = new QVBoxLayout(empty);
        ecol->addWidget(rentText(u"rent-empty-title"_s, u"ຍັງບໍ່ມີແຜງ / ຜູ້ເຊົ່າ"_s, kit::Tone::Title, empty));
        ecol->addWidget(rentText(u"rent-empty-hint"_s, u"ເຊັ່ນ: ແຜງ A1 · ນາງ ແກ້ວ · ມື້ລະ 10,000"_s, kit::Tone::Muted, empty));
        if (_args.isAdmin) {
            auto *first = kit::makeButton(kit::ButtonKind::Primary, u"ເພີ່ມແຜງທຳອິດ"_s, empty);
            first->setObjectName(u"rent-add-first"_s);
            connect(first, &QPushButton::clicked, this, [this] { editTenant(std::nullopt); });
            ecol->addWidget(first);
        }
        _rows->addWidget(empty);
    } else if (shown == 0) {
        const QString text = !search.isEmpty()                  ? u"ບໍ່ພົບ"_s
                             : _tab == core::RentBucket::Paid ? u"ຍັງບໍ່ມີໃຜຈ່າຍ"_s
                                                              : u"ບໍ່ມີ 🎉"_s;
        _rows->addWidget(rentText(u"rent-none"_s, text, kit::Tone::Muted, _rowsBox));
    }
    _rows->addStretch(1);
}

// Builds the button for one tenant from what redraw() has worked out; due and bucket must belong
// to this tenant and the present _load. The bucket settles the tone of the status line and whether
// a tick or a collect button stands at the end.
QWidget *RentScreen::makeRow(const core::Tenant &t, const QStringList &due, core::RentBucket bucket)
{
    auto *row = new QPushButton(_rowsBox);
    row->setObjectName(u"rent-row-"_s + t.id);
    row->setProperty("bucket", core::rentBucketName(bucket));
    kit::setRole(row, u"rentRow"_s);
    row->setFlat(true);
    auto *line = new QHBoxLayout(row);
    line->addWidget(rentText(u"rent-row-stall-"_s + t.id, t.stall, kit::Tone::Strong, row));
    auto *texts = new QVBoxLayout;
    QStringList parts;
    for (const QString &s : {t.name, t.note})
        if (!s.isEmpty())
            parts << s;
    // Name and note are joined with a dot, leaving out an empty one; with both empty the stall is
    // repeated as the title.
    QString title = parts.isEmpty() ? t.stall : parts.join(u" · "_s);
    if (t.period == core::RentPeriod::Month)
        title += u"  [ລາຍເດືອນ]"_s;
    texts->addWidget(rentText(u"rent-row-title-"_s + t.id, title, kit::Tone::Body, row));
    const QDateTime at = now();
    // The paid line is worked out for the paid bucket alone; the others hand an empty text to
    // rentStatusLine().
    const QString paidLine =
            bucket == core::RentBucket::Paid ? core::rentPaidLine(t, _load.payments, at, _load.closed) : QString();
    texts->addWidget(rentText(u"rent-row-status-"_s + t.id, core::rentStatusLine(t, due, bucket, paidLine, at),
                              bucket == core::RentBucket::Arrears ? kit::Tone::Error : kit::Tone::Caption, row));
    line->addLayout(texts, 1);
    // The handlers keep the id and not the tenant, as t belongs to _load, which a reload replaces.
    const QString id = t.id;
    if (bucket == core::RentBucket::Paid) {
        line->addWidget(rentText(u"rent-row-paid-"_s + t.id, u"✓"_s, kit::Tone::Success, row));
    } else {
        auto *collectButton = kit::makeButton(
                bucket == core::RentBucket::Arrears ? kit::ButtonKind::Danger : kit::ButtonKind::Primary,
                core::rentCollectButton(t, due, bucket), row);
        collectButton->setObjectName(u"rent-collect-"_s + t.id);
        // The inner button takes the click for itself, so it does not reach the row as well and
        // the sheet opens once. A paid row has no such button but still opens the sheet, where
        // periods ahead can be paid and receipts printed.
        connect(collectButton, &QPushButton::clicked, this, [this, id] { openCollect(id); });
        line->addWidget(collectButton);
    }
    connect(row, &QPushButton::clicked, this, [this, id] { openCollect(id); });
    row->setMinimumHeight(64);
    return row;
}

// Opens the sheet for one tenant on copies of the data, so a reload meanwhile does not alter what
// the sheet shows. Returns null when the tenant is not in _load or the sheet does not open.
RentCollectSheet *RentScreen::openCollect(const QString &tenantId)
{
    const core::Tenant *found = tenantById(tenantId);
    if (!found)
        return nullptr;
    const core::Tenant tenant = *found;
    std::vector<core::RentPayment> mine;
    // Voided payments are passed along too; the sheet lists them struck through.
    for (const core::RentPayment &p : _load.payments)
        if (p.tenantId == tenant.id)
            mine.push_back(p);
    RentCollectSheet::Actions actions;
    QPointer<RentScreen> self(this);
    // The three callbacks check the page first, so one that comes after the page has gone does
    // nothing.
    actions.edit = [self, tenant] {
        if (self)
            self->editTenant(tenant);
    };
    actions.print = [self, tenant](const core::RentPayment &p) {
        if (self)
            base::spawn(self->printReceipt(tenant, p), u"rent receipt print"_s);
    };
    actions.voidIt = [self](const core::RentPayment &p) {
        if (self)
            self->confirmVoid(p);
    };
    auto *sheet = new RentCollectSheet(
            core::RentCollectState::open(tenant, std::move(mine), _load.closed, now()),
            _args.isAdmin, std::move(actions), _args.urls, _currency);
    connect(sheet, &ModalDialog::finished, this, [self, sheet, tenant](bool ok) {
        // Here the page is needed: when it is gone or hidden as the sheet closes, nothing is
        // collected. The void dialog and the two edit sheets differ in this and write all the
        // same.
        if (!ok || !self || !self->isVisible())
            return;
        if (const std::optional<RentCollectResult> &r = sheet->collected())
            self->collect(tenant, *r);
    });
    // Kept so that afterVoid() can close this sheet once one of its receipts has been voided.
    _sheet = sheet;
    if (!sheet->open(this))
        return nullptr;
    return sheet;
}

// Writes the payment, then brings the page up to date and shows the bar with the share button.
// When the book throws, the method stops before the haptics, the receipt and the bar, so
// _lastCollected still names the previous payment.
void RentScreen::collect(const core::Tenant &tenant, const RentCollectResult &result)
{
    if (result.keys.isEmpty())
        return;
    core::RentPayment payment;
    try {
        payment = _book.collect(tenant, result.keys, result.method, _args.by, _args.shiftId, _currency);
    } catch (const std::exception &e) {
        // A period collected meanwhile (on this counter or another) is refused: show why and
        // what the store holds now.
        reload();
        showErrorDialog(this, u"ບັນທຶກບໍ່ໄດ້"_s, e);
        return;
    }
    if (_args.haptics)
        _args.haptics->impulse(HapticKind::Medium);
    reload();
    // Started as a task of its own after the payment is stored: the bar does not wait for the
    // printer, and a failed print leaves the payment in place.
    if (result.print)
        base::spawn(printReceipt(tenant, payment), u"rent receipt print"_s);
    _lastCollected = payment;
    _lastTenant = tenant;
    _doneText->setText(u"✓ ເກັບ "_s + tenant.stall + u' ' + rentMoney(payment.amount) + u' '
            + core::ccyWord(_currency) + u" · "_s + core::periodsSummary(tenant, payment.periods));
    _doneBar->show();
}

// Tenant and payment are taken by value on purpose. The sheet's print action passes a reference
// into the sheet's own list, and the sheet can close while the coroutine is waiting for the
// printer.
QCoro::Task<> RentScreen::printReceipt(core::Tenant tenant, core::RentPayment payment)
{
    auto run = printPictures(
            _args.printing, this, 1,
            [tenant = std::move(tenant), payment = std::move(payment), shopName = _args.shopName,
                    word = core::ccyWord(_currency)](int, const QString &paper) {
                // The picture is drawn once the paper is known: "80mm" passes true to the drawing
                // function and other sizes pass false. The page number is ignored, as there is one
                // picture.
                return core::buildRentReceiptPng(word, payment, shopName, tenant, paper == u"80mm");
            },
            u"ໃບຮັບເງິນ"_s);
    co_await run;
}

QCoro::Task<> RentScreen::shareReceipt(core::Tenant tenant, core::RentPayment payment)
{
    data::FileShare *share = _args.share;
    if (!share)
        co_return;
    // A shared receipt has no printer paper to follow, so it is drawn in the form used for paper
    // other than 80mm.
    const QByteArray png = core::buildRentReceiptPng(
            core::ccyWord(_currency), payment, _args.shopName, tenant, false);
    // The name comes from the receipt number, so sharing the same receipt again writes over the
    // earlier picture. It goes through safeFileName() because the number is not made to be a file
    // name.
    const QString path = QDir::temp().filePath(u"receipt-"_s + data::FileShare::safeFileName(payment.receiptNo()) + u".png"_s);
    QFile file(path);
    // write() returns the count of bytes taken, or -1 on failure, so a partly written picture is
    // reported as an error and not shared.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        throw base::Error(u"ແຊຣ໌ບໍ່ໄດ້"_s, u"cannot write the receipt picture"_s);
    // Closing flushes what QFile still holds in its buffer; without it the receiver could read an
    // incomplete picture.
    file.close();
    auto run = share->shareFiles({path},
            core::rentReceiptText(core::ccyWord(_currency), payment, _args.shopName, tenant));
    co_await run;
}

ModalDialog *RentScreen::confirmVoid(const core::RentPayment &payment)
{
    ActionDialogOptions options;
    options.actionLabel = u"ຍົກເລີກໃບຮັບ"_s;
    options.closeLabel = u"ບໍ່"_s;
    const QString text = payment.stall + u" · "_s + rentMoney(payment.amount) + u' '
            + core::ccyWord(_currency) + u"\nງວດໃນໃບນີ້ຈະກັບເປັນ \"ຄ້າງ\" · ບິນຂາຍຖືກຍົກເລີກນຳ"_s;
    auto *dialog = new ActionDialog(u"block"_s, text, u"ຍົກເລີກໃບຮັບ "_s + payment.receiptNo() + u'?', options);
    dialog->setObjectName(u"rent-void-dialog"_s);
    // The dialog gives its main button a general name; it is renamed so that the button confirming
    // a void can be told from those of other dialogs.
    if (auto *yes = dialog->findChild<QPushButton *>(u"action-primary"_s))
        yes->setObjectName(u"rent-void-confirm"_s);
    // A confirmed void is written even when the page closed meanwhile.
    QPointer<RentScreen> self(this);
    const core::RentPayment p = payment;
    // The handler gets its own payment, book and user name, and the dialog is its context object,
    // so nothing it needs for the write belongs to the page.
    data::RentBook book = _book;
    const QString by = _args.by;
    connect(dialog, &ModalDialog::finished, dialog, [self, p, book, by](bool yes) mutable {
        if (!yes)
            return;
        book.voidPayment(p.id, by);
        if (self)
            self->afterVoid();
    });
    if (!dialog->open(this))
        return nullptr;
    return dialog;
}

// Reloads first, then closes the collection sheet. That sheet works on copies from when it was
// opened and would go on offering the voided receipt and the old debts. Closing with false keeps
// it from collecting.
void RentScreen::afterVoid()
{
    reload();
    if (_sheet)
        _sheet->done(false);
}

void RentScreen::editTenant(std::optional<core::Tenant> tenant)
{
    QSet<QString> taken;
    // Gathers the stalls of the other tenants, inactive ones included. The edited tenant's own
    // stall is left out so that it does not count as taken when kept; for a new tenant nothing is
    // left out.
    for (const core::Tenant &t : _load.tenants)
        if (!tenant || t.id != tenant->id)
            taken.insert(t.stall);
    // The tenant is moved into the sheet here, so the taken stalls have to be gathered before this
    // line.
    auto *sheet = new TenantSheet(std::move(tenant), std::move(taken),
            *_args.clock, _currency);
    // A sheet that closes without a tenant returns false, so neither a write nor a reload follows.
    // The copy of the book lets the save go through without the page.
    storeWhenSaved(sheet, this, [book = _book](const TenantSheet &done) mutable {
        if (!done.tenant())
            return false;
        book.saveTenant(*done.tenant());
        return true;
    });
}

void RentScreen::editClosed()
{
    // The sheet starts from the closed days as last loaded, and what it gives back is handed to
    // the book as a whole.
    auto *sheet = new ClosedDaysSheet(_load.closed, now());
    storeWhenSaved(sheet, this, [book = _book](const ClosedDaysSheet &done) mutable {
        if (!done.closed())
            return false;
        book.saveClosed(*done.closed());
        return true;
    });
}

} // namespace ui

#include "moc_rent_screen.cpp"
