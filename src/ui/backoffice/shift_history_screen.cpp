/*
 * Lists a shop's closed shifts, newest first, shows one in detail and prints its report again. The
 * constructor puts up a loading pane and listens to a query; each snapshot goes through
 * showShifts, which replaces the whole body with new cards, and an error replaces it with a
 * message. Tapping a card opens showDetail, whose print button leads to reprint. Cards, dialog and
 * print job each work on their own copy of the shift, so a snapshot arriving meanwhile does not
 * change what they show or print.
 */
#include "ui/backoffice/shift_history_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/money.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/print_compat_io.h"
#include "ui/backoffice/close_shift_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/inputs/tap_card.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QString kShiftTimeFormat = u"dd/MM/yy HH:mm"_s;

// Shown in the time zone of this device, whatever zone the stored time carries.
QString shiftTime(const core::DateTime &t)
{
    return t.toQDateTime().toLocalTime().toString(kShiftTimeFormat);
}

QString shiftMoney(const base::Money &v)
{
    return v.format() + u' ' + core::ccyWord(v.currency());
}

// The stored difference is already counted minus expected, so it is compared with zero to get the
// same reading as in the closing dialog.
CountResult shiftResult(const core::Shift &s)
{
    return countResult(s.cashDifference, base::Money());
}

kit::LaoLabel *shiftLabel(const QString &text, kit::Tone tone, const QString &key, QWidget *parent)
{
    auto *l = new kit::LaoLabel(text, tone, parent);
    if (!key.isEmpty())
        l->setObjectName(key);
    return l;
}

// `key` names the left label; the amount on the right gets no object name. Rows are appended in
// the order of the calls.
void shiftRow(QGridLayout *grid, QWidget *parent, const QString &left, const QString &right,
        kit::Tone tone = kit::Tone::Body, const QString &key = {})
{
    const int row = grid->rowCount();
    auto *l = shiftLabel(left, tone, key, parent);
    auto *r = shiftLabel(right, tone, QString(), parent);
    r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, 0);
    grid->addWidget(r, row, 1);
}

QFrame *shiftDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    kit::setRole(line, u"divider"_s);
    return line;
}

} // namespace

ShiftHistoryScreen::ShiftHistoryScreen(
        ShiftHistoryArgs args, core::FirebaseFirestore &docs, const base::Clock &clock,
        PrintContextSource print, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
    , _docs(docs)
    , _clock(clock)
    , _print(std::move(print))
{
    setObjectName(u"shiftHistoryScreen"_s);
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->addWidget(makePageBar(this, u"shiftHistoryBack"_s, u"ປະຫວັດກະ"_s).bar);
    // Stands until the first snapshot or error arrives, so it has to be set before listening
    // starts.
    setBody(makeLoadingPane(this, u"shiftHistoryLoading"_s));

    try {
        // Sorting and limit are applied by the query, before open shifts are dropped below, so the
        // page may show fewer than kLimit cards.
        const core::Query query = _docs.collection(u"shops/%1/shifts"_s.arg(_args.shopId))
                                          .orderBy(u"closeTime"_s, core::Query::Direction::Descending)
                                          .limit(kLimit);
        // Watch and listener are both kept as members, so that they last beyond the constructor
        // and updates go on arriving while the page is open.
        _watch = query.snapshots();
        _listener = _watch->listen(
                this,
                [this](const core::QuerySnapshot &snap) {
                    std::vector<core::Shift> shifts;
                    for (const core::QueryDocumentSnapshot &doc : snap.docs()) {
                        core::Shift s =
                                core::Shift::fromFirestore(doc.id(), doc.data(), _args.currency, _clock);
                        // A shift still open has no final count or difference to show. The others
                        // keep the order of the query.
                        if (!s.isOpen)
                            shifts.push_back(std::move(s));
                    }
                    showShifts(std::move(shifts));
                },
                [this](std::exception_ptr error) {
                    try {
                        // An exception_ptr gives no access to its message, so it is thrown again
                        // here just to be caught by type and read.
                        std::rethrow_exception(error);
                    } catch (const std::exception &e) {
                        auto *text = shiftLabel(u"ຜິດພາດ: "_s + base::errorText(e), kit::Tone::Error,
                                u"shiftHistoryError"_s, this);
                        text->setAlignment(Qt::AlignCenter);
                        setBody(text);
                    }
                });
    } catch (const std::exception &e) {
        // Reached when building the query or starting to listen throws at once; it shows the same
        // message under the same key as an error delivered later.
        auto *text = shiftLabel(u"ຜິດພາດ: "_s + base::errorText(e), kit::Tone::Error, u"shiftHistoryError"_s, this);
        text->setAlignment(Qt::AlignCenter);
        setBody(text);
    }
}

ShiftHistoryScreen::~ShiftHistoryScreen() = default;

// Loading pane, error, empty note and list all enter through here, below the page bar, which stays
// in place.
void ShiftHistoryScreen::setBody(QWidget *body)
{
    kit::replaceBody(_outer, _body, body);
}

// Runs again for each snapshot and builds the list anew, so no card has to be updated in place;
// the new scroll area starts at the top.
void ShiftHistoryScreen::showShifts(std::vector<core::Shift> shifts)
{
    _shifts = std::move(shifts);
    if (_shifts.empty()) {
        auto *empty = shiftLabel(u"ຍັງບໍ່ມີກະທີ່ປິດແລ້ວ"_s, kit::Tone::Muted, u"shiftHistoryEmpty"_s, this);
        empty->setAlignment(Qt::AlignCenter);
        setBody(empty);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setSpacing(8);
    // The index becomes part of the card's object name: shiftCard0 is the shift closed last, and a
    // name passes to another shift when a newer one is closed.
    for (size_t i = 0; i < _shifts.size(); ++i)
        list->addWidget(makeCard(_shifts[i], int(i), inner));
    list->addStretch(1);
    scroll->setWidget(inner);
    setBody(scroll);
}

QWidget *ShiftHistoryScreen::makeCard(const core::Shift &shift, int index, QWidget *parent)
{
    // The shift is captured by value: `shift` refers into _shifts, which the next snapshot
    // replaces, while the card may still be tapped.
    auto *card = new kit::TapCard(parent, [this, shift] { showDetail(shift); });
    card->setObjectName(u"shiftCard%1"_s.arg(index));
    auto *first = new QHBoxLayout;
    // A closed shift stored without a closing time is dated by its opening.
    auto *time = shiftLabel(u"📅 "_s + shiftTime(shift.closeTime.value_or(shift.openTime)), kit::Tone::Strong,
            u"shiftCardTime"_s, card);
    first->addWidget(time, 1);
    // No unit is passed, which keeps the pill short; the detail dialog gives the currency word
    // with the same difference.
    auto *pill = new QLabel(countResultText(shift.cashDifference), card);
    pill->setObjectName(u"shiftCardPill"_s);
    kit::setRole(pill, countResultRole(shiftResult(shift)));
    first->addWidget(pill);
    card->body()->addLayout(first);

    auto *second = new QHBoxLayout;
    second->addWidget(shiftLabel(u"ຍອດຂາຍ: "_s + shiftMoney(shift.totalSales), kit::Tone::Body,
                              u"shiftCardSales"_s, card),
            1);
    second->addWidget(shiftLabel(u"ນັບໄດ້ "_s + shiftMoney(shift.endCash), kit::Tone::Muted,
            u"shiftCardCounted"_s, card));
    card->body()->addLayout(second);
    // The line is left out when neither name is known; when one is missing a dash takes its place.
    if (!shift.openedBy.isEmpty() || !shift.closedBy.isEmpty()) {
        const QString opened = shift.openedBy.isEmpty() ? u"—"_s : shift.openedBy;
        const QString closed = shift.closedBy.isEmpty() ? u"—"_s : shift.closedBy;
        card->body()->addWidget(shiftLabel(u"ເປີດ: "_s + opened + u"  ·  ປິດ: "_s + closed,
                kit::Tone::Caption, u"shiftCardPeople"_s, card));
    }
    return card;
}

void ShiftHistoryScreen::showDetail(const core::Shift &shift)
{
    auto *dialog = new ModalDialog(ModalDialog::Placement::Center);
    dialog->setObjectName(u"shiftDetail"_s);
    dialog->setMaxCardWidth(440);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(24, 24, 24, 20);
    auto *title = new QLabel(u"💵 ລາຍລະອຽດກະ"_s, dialog->card());
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);

    QString times = u"ເປີດ: "_s + shiftTime(shift.openTime);
    if (!shift.openedBy.isEmpty())
        times += u" · "_s + shift.openedBy;
    // The closing time is optional, so it is tested before it is read; the name of who closed the
    // shift appears only together with it.
    if (shift.closeTime) {
        times += u"\n"_s + u"ປິດ: "_s + shiftTime(*shift.closeTime);
        if (!shift.closedBy.isEmpty())
            times += u" · "_s + shift.closedBy;
    }
    layout->addWidget(shiftLabel(times, kit::Tone::Caption, u"shiftDetailTimes"_s, dialog->card()));
    layout->addWidget(shiftDivider(dialog->card()));

    auto *cash = new QGridLayout;
    shiftRow(cash, dialog->card(), u"ເງິນເລີ່ມກະ"_s, shiftMoney(shift.startCash));
    shiftRow(cash, dialog->card(), u"+ ຂາຍເງິນສົດ"_s, shiftMoney(shift.cashSales), kit::Tone::Success);
    // As in the closing dialog, deposits and debt payments have a row only when they are not zero.
    if (!shift.depositCash.isZero())
        shiftRow(cash, dialog->card(), u"+ ມັດຈຳໃບຮັບງານ"_s, shiftMoney(shift.depositCash), kit::Tone::Success,
                u"shiftDetailDeposit"_s);
    if (!shift.debtCash.isZero())
        shiftRow(cash, dialog->card(), u"+ ຮັບຊຳລະໜີ້"_s, shiftMoney(shift.debtCash), kit::Tone::Success,
                u"shiftDetailDebt"_s);
    shiftRow(cash, dialog->card(), u"− ຈ່າຍເງິນສົດ"_s, shiftMoney(-shift.cashExpenses), kit::Tone::Error);
    layout->addLayout(cash);
    layout->addWidget(shiftDivider(dialog->card()));

    auto *drawer = new QGridLayout;
    // Expected, counted and difference are shown as recorded in the shift. Nothing is added up
    // again from the rows above.
    shiftRow(drawer, dialog->card(), u"ຄວນມີໃນລິ້ນຊັກ"_s, shiftMoney(shift.expectedCash), kit::Tone::Strong);
    shiftRow(drawer, dialog->card(), u"ນັບໄດ້ຈິງ"_s, shiftMoney(shift.endCash), kit::Tone::Strong);
    layout->addLayout(drawer);
    auto *result = new QLabel(
            countResultText(shift.cashDifference, core::ccyWord(shift.cashDifference.currency())),
            dialog->card());
    result->setObjectName(u"shiftDetailResult"_s);
    kit::setRole(result, countResultRole(shiftResult(shift)));
    layout->addWidget(result);
    layout->addWidget(shiftDivider(dialog->card()));

    auto *totals = new QGridLayout;
    shiftRow(totals, dialog->card(), u"ຍອດຂາຍລວມ"_s, shiftMoney(shift.totalSales));
    shiftRow(totals, dialog->card(), u"ລາຍຈ່າຍລວມ"_s, shiftMoney(shift.totalExpenses));
    layout->addLayout(totals);

    QStringList foreign;
    // Currencies at zero or below are skipped, and with none left the whole line is omitted.
    for (const auto &[code, amount] : shift.foreignCash)
        if (amount.isPositive())
            foreign << foreignAmountText(amount) + u' ' + code;
    if (!foreign.isEmpty())
        layout->addWidget(shiftLabel(u"💱 "_s + foreign.join(u"  ·  "_s), kit::Tone::Body,
                u"shiftDetailForeign"_s, dialog->card()));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, u"ປິດ"_s, dialog->card());
    close->setObjectName(u"shiftDetailClose"_s);
    auto *again = kit::makeButton(kit::ButtonKind::Primary, u"🖨 ພິມຊ້ຳ"_s, dialog->card());
    again->setObjectName(u"shiftDetailReprint"_s);
    buttons->addWidget(close);
    buttons->addWidget(again);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // The shift is captured by value because the button is pressed long after showDetail has
    // returned. The dialog is closed before the job starts, so the outcome is reported on the page
    // itself.
    connect(again, &QPushButton::clicked, dialog, [this, dialog, shift] {
        dialog->done(true);
        reprint(shift);
    });
    dialog->open(this);
}

void ShiftHistoryScreen::reprint(core::Shift shift)
{
    // Without a source for the print context the button just closes the dialog.
    if (!_print)
        return;
    QPointer<ShiftHistoryScreen> self(this);
    // The lambda captures nothing on purpose: its closure ends with reprint(), while the coroutine
    // is still waiting for the printer. What it needs is passed as by-value parameters, which live
    // in the coroutine's own frame.
    auto printing = [](QPointer<ShiftHistoryScreen> self, core::PrintContext context, ShiftHistoryArgs args,
                            core::Shift shift) -> QCoro::Task<> {
        std::optional<QString> failure;
        bool cancelled = false;
        try {
            // Service and job are locals of the coroutine, so both stay alive until the awaited
            // print has ended.
            core::BluetoothPrintService service(std::move(context));
            auto job = service.printShiftReport(args.logoPath, args.printerSize, std::move(shift), args.shopName);
            co_await job;
        } catch (const std::exception &e) {
            // The failure is only noted here; it is shown after the check that the page can still
            // be seen. Cancelling arrives as an exception too and is passed on as its own flag.
            failure = base::errorText(e);
            cancelled = core::isPrintCancelled(e);
        }
        // The page may have been closed or left while the printer worked. The print has run its
        // course by then; only the message is dropped.
        if (!self || !self->isVisible())
            co_return;
        if (failure) {
            PrinterProblem problem;
            problem.error = failure;
            problem.cancelled = cancelled;
            showPrinterProblem(self, problem);
        } else {
            showMessageBar(self, u"ພິມໃບສະຫຼຸບກະແລ້ວ"_s, MessageKind::Success, 4000);
        }
    };
    // _print() is called for each reprint, so the job gets the context as it is now and not as it
    // was when the page opened.
    base::spawn(printing(self, _print(), _args, std::move(shift)), u"shift history: reprint"_s);
}

} // namespace ui
