/*
 * Lays out the gate page with its day figures and three tabs for selling, scanning and listing
 * tickets, and runs the sale, print, share and void flows started there. The model owns the ticket
 * data: its loaded() signal leads to reloaded(), which recomputes _stats and remakes the sell
 * cards and the list, and its changed() signal leads to rebuild(), which redraws the title, gate
 * and result card from those figures. Rows for open tickets with a rate register a label in _live,
 * which tickLive() rewrites as time passes. Sales and sharing are coroutines started with
 * base::spawn, so work after a wait first checks that the page still exists.
 */
#include "ui/tickets/tickets_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "core/counter/device_settings.h"
#include "core/money/shop_currency.h"
#include "core/render/ticket_image.h"
#include "core/tables/seat_ticker.h"
#include "core/tables/service_line.h"
#include "core/tables/time_rate.h"
#include "data/images/file_share.h"
#include "data/tickets/ticket_book.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/picture_print.h"
#include "ui/services/haptics.h"
#include "ui/tickets/ticket_sheets.h"
#include "ui/tickets/ticket_widgets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString ticketTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

// Both pointers refer to string literals, so a look can be copied and returned without owning
// anything.
struct VerdictLook
{
    const char *tone; // "ok", "collect" or "refused": the card's colour
    const char *icon;
    QString title;
};

// The switch has no default label, which lets a compiler that checks enum switches point out a
// verdict added later. Invalid breaks out to the shared return at the end.
VerdictLook verdictLook(const TicketsModel::ScanView &v)
{
    using V = core::ScanVerdict;
    // An Ok can come back without a ticket, and it then gets the general wording unless it was
    // paid.
    const bool parking = v.ticket && v.ticket->kind == core::TicketKind::Parking;
    switch (v.verdict) {
    case V::Ok:
        // The condition groups as (paid or parking), so a parking ticket redeemed by a plain scan
        // also gets the wording for a car leaving.
        return {"ok", "check_circle", v.paid || parking ? QStringLiteral("ລົດອອກໄດ້") : QStringLiteral("ຜ່ານ")};
    case V::Collect:
        return {"collect", "payments", QStringLiteral("ເກັບຄ່າຈອດ")};
    case V::Used:
        return {"refused", "do_not_disturb_on", QStringLiteral("ໃຊ້ແລ້ວ")};
    case V::Voided:
        return {"refused", "do_not_disturb_on", QStringLiteral("ປີ້ຖືກຍົກເລີກ")};
    case V::Unknown:
        return {"refused", "help_outline", QStringLiteral("ບໍ່ພົບປີ້")};
    case V::OtherShop:
        return {"refused", "storefront", QStringLiteral("ປີ້ຂອງຮ້ານອື່ນ")};
    case V::Invalid:
        break;
    }
    return {"refused", "qr_code", QStringLiteral("ບໍ່ແມ່ນປີ້")};
}

} // namespace

// The model is a child of the page and loads its tickets while being constructed. The widgets are
// therefore built first, then the signals connected, and finally reloaded() and rebuild() called
// by hand to draw what that first load read.
TicketsScreen::TicketsScreen(TicketsModel::Setup setup, bool isAdmin, TicketsOutputs outputs, QWidget *parent)
    : QWidget(parent)
    , _model(new TicketsModel(std::move(setup), this))
    , _isAdmin(isAdmin)
    , _out(std::move(outputs))
{
    setObjectName(QStringLiteral("ticketsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("ticketsBack"), _model->title());
    _title = bar.title;
    // The types page is offered to an admin alone; the empty sell tab makes the same distinction
    // for its setup button.
    if (_isAdmin) {
        auto *types = kit::makeIconButton(QStringLiteral("ticket-types"), QStringLiteral("tune"), AppColors::textStrong(), bar.bar);
        types->setToolTip(QStringLiteral("ປະເພດປີ້"));
        connect(types, &QToolButton::clicked, this, &TicketsScreen::openTypes);
        bar.row->addWidget(types);
    }
    layout->addWidget(bar.bar);

    auto *statsBar = new QWidget(this);
    statsBar->setObjectName(QStringLiteral("ticket-stats"));
    auto *statsRow = new QHBoxLayout(statsBar);
    // Makes one figure of the bar. It stores the value label in the member passed by reference,
    // for reloaded() to fill, and returns the cell so that a caller can hide the whole figure.
    const auto statCell = [&](const char *icon, const QString &caption, const char *name, QLabel *&value) {
        auto *cell = new QWidget(statsBar);
        cell->setObjectName(QString::fromLatin1(name) + QStringLiteral("-cell"));
        auto *col = new QVBoxLayout(cell);
        col->setSpacing(2);
        auto *head = new QHBoxLayout;
        auto *pic = new QLabel(cell);
        pic->setPixmap(materialIcon(QString::fromLatin1(icon), AppColors::textMuted()).pixmap(16, 16));
        head->addWidget(pic);
        head->addWidget(ticketLabel(caption, QString(), cell, QStringLiteral("muted")), 1);
        col->addLayout(head);
        value = ticketLabel(QString(), QString::fromLatin1(name), cell, QStringLiteral("strong"));
        col->addWidget(value);
        statsRow->addWidget(cell, 1);
        return cell;
    };
    statCell("confirmation_number", QStringLiteral("ຂາຍມື້ນີ້"), "ticket-stat-sold", _statSold);
    statCell("sync_alt", QStringLiteral("ເຂົ້າ/ອອກ"), "ticket-stat-used", _statUsed);
    // This cell alone is kept, because reloaded() hides it for a shop with no parking.
    _insideCell = statCell("local_parking", QStringLiteral("ຢູ່ໃນລານ"), "ticket-stat-inside", _statInside);
    statCell("payments", QStringLiteral("ເງິນມື້ນີ້"), "ticket-stat-money", _statMoney);
    layout->addWidget(statsBar);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("ticketsTabs"));
    // Left empty here; rebuildSell() fills the tab through _sellLayout once the types are known
    // and again after each load.
    _sellTab = new QWidget(_tabs);
    _sellLayout = new QVBoxLayout(_sellTab);
    auto *scan = new QWidget(_tabs);
    auto *list = new QWidget(_tabs);
    _tabs->addTab(_sellTab, QStringLiteral("ຂາຍ / ເຂົ້າ"));
    // The scan tab has index 1, which openTicket() relies on when it switches to it. Adding a tab
    // before this one means changing that number too.
    _tabs->addTab(scan, QStringLiteral("ສະແກນ"));
    _tabs->addTab(list, QStringLiteral("ລາຍການ"));
    layout->addWidget(_tabs, 1);

    auto *col = new QVBoxLayout(scan);
    auto *top = new QHBoxLayout;
    _gate = kit::makeButton(kit::ButtonKind::Secondary, QString(), scan);
    _gate->setObjectName(QStringLiteral("ticketGate"));
    _gate->setIcon(materialIcon(QStringLiteral("door_front"), AppColors::textStrong()));
    connect(_gate, &QPushButton::clicked, this, &TicketsScreen::setGate);
    _dayCount = ticketLabel(QString(), "ticketDayCount", scan, "muted");
    top->addWidget(_gate);
    top->addStretch();
    top->addWidget(_dayCount);
    col->addLayout(top);
    // A layout of its own keeps the result card between the gate row and the input, however often
    // rebuild() replaces it.
    _resultLayout = new QVBoxLayout;
    col->addLayout(_resultLayout);

    // Groups the hint, label and field so that rebuild() can hide them together while a parking
    // fee is waiting to be collected.
    _input = new QWidget(scan);
    auto *inputCol = new QVBoxLayout(_input);
    inputCol->addWidget(ticketLabel(
            QStringLiteral("ເຄື່ອງນີ້ບໍ່ມີກ້ອງສະແກນ — ໃຊ້ເຄື່ອງຍິງບາໂຄດ (ຍິງໃສ່ຊ່ອງລຸ່ມ) ຫຼື ພິມລະຫັດທ້າຍປີ້"),
            "ticketNoCamera", _input, "muted"));
    inputCol->addWidget(ticketLabel(QStringLiteral("ລະຫັດປີ້ / ເຄື່ອງຍິງ"), "ticketCodeLabel", _input, "inputLabel"));
    auto *field = new QHBoxLayout;
    _code = new QLineEdit(_input);
    _code->setObjectName(QStringLiteral("ticketCode"));
    _code->setPlaceholderText(QStringLiteral("ເຊັ່ນ 7K3M-9QX2-PA"));
    _code->addAction(materialIcon(QStringLiteral("keyboard"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    _go = kit::makeButton(kit::ButtonKind::Primary, QString(), _input);
    _go->setObjectName(QStringLiteral("ticketCodeGo"));
    _go->setIcon(materialIcon(QStringLiteral("arrow_forward"), AppColors::surface()));
    // Shared by Enter and the arrow button. The text is read before the field is cleared, and
    // clearing at once leaves the field empty for the next code instead of appending to this one.
    // Blank text needs no check here, as onCode() ignores it.
    const auto submit = [this] {
        const QString text = _code->text();
        _code->clear();
        base::spawn(_model->onCode(text), QStringLiteral("tickets: scan"));
    };
    connect(_code, &QLineEdit::returnPressed, this, submit);
    connect(_go, &QPushButton::clicked, this, submit);
    field->addWidget(_code, 1);
    field->addWidget(_go);
    inputCol->addLayout(field);
    col->addWidget(_input);
    col->addStretch();

    auto *listCol = new QVBoxLayout(list);
    _search = new QLineEdit(list);
    _search->setObjectName(QStringLiteral("ticket-search"));
    _search->setPlaceholderText(QStringLiteral("ຊອກ ທະບຽນ / ລະຫັດປີ້"));
    _search->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    // The list is rebuilt on each edit of the text, so a search starts without Enter, and emptying
    // the field brings the filtered day list back.
    connect(_search, &QLineEdit::textChanged, this, &TicketsScreen::rebuildList);
    listCol->addWidget(_search);
    _chips = new QWidget(list);
    auto *chipRow = new QHBoxLayout(_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    _insideChip = kit::makeChip(QStringLiteral("ticket-filter-inside"), QString(), _chips);
    _todayChip = kit::makeChip(QStringLiteral("ticket-filter-today"), QString(), _chips);
    // The filter is set before the rebuild, which reads it both for the rows and for which chip
    // looks selected.
    connect(_insideChip, &QPushButton::clicked, this, [this] {
        _filter = core::TicketFilter::Inside;
        rebuildList();
    });
    connect(_todayChip, &QPushButton::clicked, this, [this] {
        _filter = core::TicketFilter::Today;
        rebuildList();
    });
    chipRow->addWidget(_insideChip);
    chipRow->addWidget(_todayChip);
    chipRow->addStretch();
    listCol->addWidget(_chips);
    auto *listScroll = new QScrollArea(list);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    _listBox = new QWidget(listScroll);
    auto *listBoxCol = new QVBoxLayout(_listBox);
    listBoxCol->setSpacing(6);
    // The rows get a nested layout with the stretch outside it. clearLayout() can then empty the
    // rows while the stretch stays and keeps a short list at the top.
    _listRows = new QVBoxLayout;
    _listRows->setSpacing(6);
    listBoxCol->addLayout(_listRows);
    listBoxCol->addStretch();
    listScroll->setWidget(_listBox);
    listCol->addWidget(listScroll, 1);

    connect(_model, &TicketsModel::changed, this, &TicketsScreen::rebuild);
    connect(_model, &TicketsModel::loaded, this, &TicketsScreen::reloaded);
    // The ticker is optional. attach() here is paired with detach() in the destructor, and without
    // a ticker the live lines are refreshed when rows are made.
    if (_out.ticker) {
        _out.ticker->attach();
        connect(_out.ticker, &core::SeatTicker::nowChanged, this, &TicketsScreen::tickLive);
    }
    // Called directly because the model's first loaded() was emitted before the connection above
    // existed. It has to come before rebuild(), which prints the figures computed here.
    reloaded();
    if (_out.haptics) {
        // The lambdas copy the pointer instead of reaching through the page; the haptics object
        // has to stay valid while these connections last.
        Haptics *haptics = _out.haptics;
        connect(_model, &TicketsModel::scanShown, this, [haptics] { haptics->impulse(HapticKind::Heavy); });
        connect(_model, &TicketsModel::exitSettled, this, [haptics] { haptics->impulse(HapticKind::Medium); });
    }
    // The scan's end comes after setBusy(false) has run rebuild(), so visibility is already up to
    // date. The field is not visible on another tab or while a fee is due, and focus then stays
    // where it is.
    connect(_model, &TicketsModel::scanEnded, this, [this] {
        if (_code->isVisible())
            _code->setFocus();
    });
    rebuild();
    _tabs->setCurrentIndex(0);
}

void TicketsScreen::setGate()
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("ticketGateDialog"));
    auto *col = new QVBoxLayout(dialog->card());
    col->addWidget(ticketLabel(QStringLiteral("ຊື່ປະຕູ / ເຄື່ອງນີ້"), "ticketGateTitle", dialog->card(), "dialogTitle"));
    auto *edit = new QLineEdit(_model->gate(), dialog->card());
    edit->setObjectName(QStringLiteral("ticketGateName"));
    edit->setPlaceholderText(QStringLiteral("ເຊັ່ນ ປະຕູ 1 · ທາງອອກ"));
    // The same limit as in the model, so a name without outer blanks is saved just as it was
    // typed.
    edit->setMaxLength(TicketsModel::kGateMaxChars);
    col->addWidget(edit);
    auto *row = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("ticketGateCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), dialog->card());
    save->setObjectName(QStringLiteral("ticketGateSave"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // The name goes to the model before the dialog closes. The model trims and stores it and emits
    // changed(), which puts it on the gate button; saving an empty field clears the name.
    connect(save, &QPushButton::clicked, dialog, [this, dialog, edit] {
        _model->setGate(edit->text());
        dialog->done(true);
    });
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(save);
    col->addLayout(row);
    dialog->setInitialFocus(edit);
    // With the edit focused first and Save as the default button, the name can be typed and
    // confirmed from the keyboard.
    dialog->setDefaultButton(save);
    dialog->open(this);
}

void TicketsScreen::rebuild()
{
    _title->setText(_model->title());
    _gate->setText(_model->gate().isEmpty() ? QStringLiteral("ຕັ້ງຊື່ປະຕູ") : buttonText(_model->gate()));
    // _stats comes from the last reloaded(), so a redraw caused by a busy or gate change repeats
    // the figures without counting again.
    _dayCount->setText(QStringLiteral("ເຂົ້າແລ້ວ %1 / %2").arg(_stats.used).arg(_stats.sold));

    // The old card is taken out of the layout and hidden at once but deleted later, because
    // rebuild() is often reached from a click on one of the card's own buttons, and deleting that
    // button during its signal would crash.
    if (_result) {
        _resultLayout->removeWidget(_result);
        _result->hide();
        _result->deleteLater();
        _result = nullptr;
    }
    const std::optional<TicketsModel::ScanView> &view = _model->current();
    if (view) {
        _result = makeResultCard(*view);
        _resultLayout->addWidget(_result);
    } else {
        // With no result on show the payment method returns to cash, so a transfer chosen for one
        // car does not carry over once its card has been dismissed.
        _method = QStringLiteral("Cash");
    }
    // While a fee is due the input is hidden, which leaves collecting or cancelling as the next
    // steps.
    _input->setVisible(!view || view->verdict != core::ScanVerdict::Collect);
    _go->setEnabled(!_model->busy());
}

// Builds the card from the verdict in stages: head, ticket lines, money, offline note and buttons.
// Verdicts other than Collect leave early with just a button to dismiss the card; Collect goes on
// to the method chips and the button that starts the model's collect().
QWidget *TicketsScreen::makeResultCard(const TicketsModel::ScanView &v)
{
    const VerdictLook look = verdictLook(v);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("ticketResult"));
    // Carries the verdict as a number on the widget, where code outside this function can read it
    // without parsing the title.
    card->setProperty("verdict", int(v.verdict));
    const QLatin1String tone(look.tone);
    kit::setRole(card, tone == QLatin1String("ok")    ? QStringLiteral("noticeGreen")
                    : tone == QLatin1String("collect") ? QStringLiteral("noticeOrange")
                                                       : QStringLiteral("noticeError"));
    auto *col = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(materialIcon(QString::fromLatin1(look.icon), AppColors::onFill()).pixmap(40, 40));
    head->addWidget(icon);
    head->addWidget(ticketLabel(look.title, "ticketResultTitle", card, "noticeTextBold"), 1);
    col->addLayout(head);
    const qint64 now = _model->nowMs();
    const auto line = [&](const QString &text) { col->addWidget(ticketLabel(text, "ticketResultLine", card, "noticeText")); };
    if (v.ticket) {
        const core::Ticket &t = *v.ticket;
        QString first = t.typeName;
        if (!t.plate.isEmpty())
            first += QStringLiteral(" · ") + t.plate;
        line(first + QStringLiteral(" · ") + core::prettyTicketCode(t.code));
        // A ticket can be marked used without a known time; the line is then left out instead of
        // showing the epoch.
        if (v.verdict == core::ScanVerdict::Used && t.usedMs > 0) {
            QString when = (t.kind == core::TicketKind::Parking ? QStringLiteral("ອອກໄປ") : QStringLiteral("ເຂົ້າໄປ"))
                    + QStringLiteral("ເມື່ອ ") + ticketTime(t.usedMs);
            if (!t.usedBy.isEmpty())
                when += QStringLiteral(" (") + t.usedBy + QStringLiteral(")");
            line(when);
        }
    }
    if (v.verdict == core::ScanVerdict::Unknown)
        line(v.offline ? QStringLiteral("ເນັດບໍ່ມີ ແລະ ເຄື່ອງນີ້ບໍ່ມີປີ້ນີ້") : QStringLiteral("ປີ້ອາດຍັງບໍ່ຊິ້ງ — ລອງໃໝ່ໃນອີກຈັກໜ້ອຍ"));
    // The stay is shown both before payment and after it. A parking ticket let out by a plain scan
    // is Ok but not paid, so it gets no such line.
    if (v.ticket && v.ticket->kind == core::TicketKind::Parking && (v.verdict == core::ScanVerdict::Collect || v.paid)) {
        // A settled ticket keeps its own exit time; one still waiting for payment counts up to the
        // moment the card is drawn.
        const qint64 out = v.ticket->usedMs > 0 ? v.ticket->usedMs : now;
        line(QStringLiteral("ເຂົ້າ %1 – ອອກ %2 · %3")
                        .arg(ticketTime(v.ticket->issuedMs), ticketTime(out),
                                core::durationText(core::Duration(out - v.ticket->issuedMs))));
    }
    // Before payment the fee is worked out for the present moment; afterwards the stored fee is
    // shown, so a later redraw does not raise it.
    qint64 amount = 0;
    if (v.verdict == core::ScanVerdict::Collect && v.ticket)
        amount = v.ticket->feeAt(now);
    else if (v.paid && v.ticket)
        amount = v.ticket->fee;
    // A Collect with nothing to pay still shows its rate and a zero, while an Ok without money
    // shows no fee row.
    if (amount > 0 || v.verdict == core::ScanVerdict::Collect) {
        auto *fee = new QHBoxLayout;
        // A ticket without a rate, or a verdict without a ticket, gets the general caption for a
        // parking fee.
        fee->addWidget(ticketLabel(v.ticket && v.ticket->rate ? v.ticket->rate->shortText(
                                           core::ccyWord(_model->currency()))
                                                              : QStringLiteral("ຄ່າຈອດ"),
                               "ticketResultRate", card, "noticeText"),
                1);
        fee->addWidget(ticketLabel(core::svcMoney(amount) + QStringLiteral(" ")
                        + core::ccyWord(_model->currency()),
                "ticketResultFee", card, "noticeTextBold"));
        col->addLayout(fee);
    }
    if (v.offline)
        col->addWidget(ticketLabel(QStringLiteral("ອອບລາຍ — ກວດຈາກເຄື່ອງນີ້ເທົ່ານັ້ນ (ປະຕູອື່ນອາດໃຊ້ປີ້ນີ້ແລ້ວ)"),
                "ticketResultOffline", card, "noticeText"));
    if (v.verdict != core::ScanVerdict::Collect) {
        auto *next = kit::makeButton(kit::ButtonKind::OnBrand, QStringLiteral("ສະແກນໃບຕໍ່ໄປ"), card);
        next->setObjectName(QStringLiteral("ticketNext"));
        connect(next, &QPushButton::clicked, this, [this] { _model->dismiss(); });
        col->addWidget(next);
        return card;
    }
    auto *methods = new QHBoxLayout;
    // The first text of a pair is the value handed to collect() and stored with the sale; the
    // second is just what the chip says.
    for (const auto &[method, label] : {std::pair{QStringLiteral("Cash"), QStringLiteral("ເງິນສົດ")},
                 std::pair{QStringLiteral("Transfer"), QStringLiteral("ໂອນ/QR")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ticketMethod") + method, label, card);
        kit::selectChip(chip, _method == method);
        // Picking a method rebuilds the whole card, which is how the selected chip changes. The
        // method is copied into the capture because the loop's binding ends with the loop.
        connect(chip, &QPushButton::clicked, this, [this, m = method] {
            _method = m;
            rebuild();
        });
        methods->addWidget(chip);
    }
    col->addLayout(methods);
    // The limit of 1 matches the amount shown: 0 gives the button for a free exit, and from 1 up
    // the label names the sum to take.
    auto *collect = kit::makeButton(kit::ButtonKind::OnBrand,
            amount < 1 ? QStringLiteral("ຟຣີ · ປ່ອຍລົດ")
                       : QStringLiteral("ຮັບເງິນ ") + core::svcMoney(amount) + QStringLiteral(" · ປ່ອຍລົດ"),
            card);
    collect->setObjectName(QStringLiteral("ticketCollect"));
    // collect() marks the model busy and so causes a redraw, which makes this button grey until
    // the server has replied or the wait has ended.
    collect->setEnabled(!_model->busy());
    connect(collect, &QPushButton::clicked, this,
            [this] { base::spawn(_model->collect(_method), QStringLiteral("tickets: collect")); });
    col->addWidget(collect);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), card);
    cancel->setObjectName(QStringLiteral("ticketCollectCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { _model->dismiss(); });
    col->addWidget(cancel);
    return card;
}

// Columns by tab width: 800 pixels give 4, 600 give 3 and 400 give 2. The limits themselves belong
// to the wider step, so 720 gives 4 and 480 gives 3.
int TicketsScreen::sellColumns() const
{
    const int w = _tabs->width();
    return w >= 720 ? 4 : w >= 480 ? 3 : 2;
}

void TicketsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are made again only when the column count changes; other resizes just adjust their
    // height. A count of 0 means there is no grid, and neither path does work then.
    if (_sellCols != 0 && sellColumns() != _sellCols)
        rebuildSell();
    else
        fitSellCards();
}

void TicketsScreen::fitSellCards()
{
    if (_sellCols == 0)
        return;
    // Cells of width to height 0.98, 12 pixels apart.
    const int cellW = std::max(120, (_tabs->width() - 24 - 12 * (_sellCols - 1)) / _sellCols);
    // The pointers turn null when a card is deleted, so a resize between clearing and rebuilding
    // skips cards that are gone.
    for (const QPointer<QWidget> &card : _cards)
        if (card)
            card->setFixedHeight(int(cellW / 0.98));
}

// Remakes the sell tab from the active types. It runs after each load, because the types, the open
// parking counts and the currency wording on the cards may have changed, and on a resize that
// alters the column count.
void TicketsScreen::rebuildSell()
{
    kit::clearLayout(_sellLayout);
    // These point into the model's list and hold for this call alone; the next load replaces that
    // list.
    std::vector<const core::TicketType *> active;
    for (const core::TicketType &t : _model->types())
        if (t.active)
            active.push_back(&t);
    if (active.empty()) {
        // Marks the grid as absent for resizeEvent() and fitSellCards().
        _sellCols = 0;
        auto *empty = new QWidget(_sellTab);
        empty->setObjectName(QStringLiteral("ticket-sell-empty"));
        auto *col = new QVBoxLayout(empty);
        col->setAlignment(Qt::AlignCenter);
        // A default type supplies the badge's standard icon and colour for the empty page.
        core::TicketType look;
        col->addWidget(ticketTypeBadge(&look, 72, empty), 0, Qt::AlignHCenter);
        QLabel *title = ticketLabel(QStringLiteral("ຍັງບໍ່ມີປະເພດປີ້"), QStringLiteral("ticket-sell-empty-title"), empty,
                QStringLiteral("strong"));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *hint = ticketLabel(QStringLiteral("ຕັ້ງປະເພດກ່ອນ ເຊັ່ນ ຜູ້ໃຫຍ່ · ເດັກ · ລົດຈັກ · ລົດໃຫຍ່"), QString(), empty,
                QStringLiteral("muted"));
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        // Someone without admin rights sees the hint but no button, in line with the page bar.
        if (_isAdmin) {
            QPushButton *setup = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕັ້ງປະເພດປີ້"), empty);
            setup->setObjectName(QStringLiteral("ticket-setup"));
            connect(setup, &QPushButton::clicked, this, &TicketsScreen::openTypes);
            col->addWidget(setup, 0, Qt::AlignHCenter);
        }
        _sellLayout->addWidget(empty, 1);
        return;
    }
    _sellCols = sellColumns();
    auto *gridBox = new QWidget(_sellTab);
    gridBox->setObjectName(QStringLiteral("ticket-sell-grid"));
    auto *grid = new QGridLayout(gridBox);
    grid->setSpacing(12);
    // The previous cards went with the cleared layout, so their entries are dropped before the new
    // ones are added.
    _cards.clear();
    for (size_t i = 0; i < active.size(); ++i) {
        QWidget *card = makeTypeCard(*active[i]);
        _cards.emplace_back(card);
        // Fills row by row: with 4 columns, card 5 (counted from 0) lands in row 1, column 1.
        grid->addWidget(card, int(i) / _sellCols, int(i) % _sellCols);
    }
    // Heights are set here because a rebuild after a load brings no resize event with it.
    fitSellCards();
    // Equal stretch keeps the columns the same width whatever the length of the names on the
    // cards.
    for (int c = 0; c < _sellCols; ++c)
        grid->setColumnStretch(c, 1);
    _sellLayout->addWidget(gridBox);
    _sellLayout->addStretch();
}

// A card is one large button with labels laid on top. Its parking line counts the model's tickets
// of this type that are still open, which is why a sale or an exit has to lead to a new card.
QWidget *TicketsScreen::makeTypeCard(const core::TicketType &type)
{
    QPushButton *card = kit::makeButton(kit::ButtonKind::Secondary, QString(), _sellTab);
    card->setObjectName(QStringLiteral("ticket-type-") + type.id);
    // The type's colour is put in the card's own palette, so it stays with this button and does
    // not touch the other cards.
    QPalette pal = card->palette();
    pal.setColor(QPalette::WindowText, type.colorValue());
    card->setPalette(pal);
    auto *col = new QVBoxLayout(card);
    col->setAlignment(Qt::AlignCenter);
    col->addWidget(ticketTypeBadge(&type, 56, card), 0, Qt::AlignHCenter);
    QLabel *name = ticketLabel(type.name, QStringLiteral("ticket-type-name"), card, QStringLiteral("strong"));
    name->setAlignment(Qt::AlignCenter);
    col->addWidget(name);
    QLabel *price = ticketLabel(type.priceText(core::ccyWord(_model->currency())),
            QStringLiteral("ticket-type-price"), card);
    price->setAlignment(Qt::AlignCenter);
    QPalette pricePal = price->palette();
    pricePal.setColor(QPalette::WindowText, type.colorValue());
    price->setPalette(pricePal);
    col->addWidget(price);
    if (type.kind == core::TicketKind::Parking) {
        int open = 0;
        // The count goes by type id, not by name, so renaming a type keeps its cars together.
        for (const core::Ticket &t : _model->tickets())
            if (t.typeId == type.id && t.open())
                ++open;
        // A type with a rate is paid on leaving; one without is a flat price, and the wording
        // tells the seller which applies.
        QLabel *inside = ticketLabel((type.rate ? QStringLiteral("ຈ່າຍຕອນອອກ · ໃນລານ ") : QStringLiteral("ເໝົາ · ໃນລານ "))
                        + QString::number(open),
                QStringLiteral("ticket-type-") + type.id + QStringLiteral("-open"), card, QStringLiteral("muted"));
        inside->setAlignment(Qt::AlignCenter);
        col->addWidget(inside);
    }
    // The labels cover most of the button, so they let mouse events through; otherwise clicking
    // the name or price could miss the card.
    for (QLabel *l : card->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The type is captured by value, since a reload replaces the model's list while the card can
    // still be clicked.
    connect(card, &QPushButton::clicked, this,
            [this, type] { base::spawn(sell(type), QStringLiteral("tickets: sell")); });
    return card;
}

void TicketsScreen::openTypes()
{
    // A page shown outside a navigator has nowhere to push to, and the click then does nothing.
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(pages::ticketTypes, _out.args);
}

// One sale from the question to the issued tickets. The type is taken by value because the
// coroutine outlives the click that started it and waits while the model may reload.
QCoro::Task<> TicketsScreen::sell(core::TicketType type)
{
    QPointer<TicketsScreen> self(this);
    auto *sheet = new TicketSellSheet(type, _model->currency());
    auto asking = dialogValue<TicketSellResult>(sheet, this, [](const TicketSellSheet &s) { return s.result(); });
    const std::optional<TicketSellResult> chosen = co_await asking;
    // The page's existence is tested first, since the later checks use it. No value means the
    // sheet was closed without a choice, and nothing is sold.
    if (!self || !chosen || !isMounted(this))
        co_return;
    data::TicketSaleRequest request;
    request.type = type;
    request.count = chosen->count;
    request.plate = chosen->plate;
    request.method = chosen->method;
    std::vector<core::Ticket> sold;
    // A store failure is shown here and ends the flow before the pulse, the printing and the
    // issued sheet, so those follow only a sale that went through.
    try {
        sold = _model->sell(request);
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ອອກປີ້ບໍ່ໄດ້"), e);
        co_return;
    }
    if (_out.haptics)
        _out.haptics->impulse(HapticKind::Medium);
    // Printing runs on its own instead of being awaited, so a slow printer does not hold back the
    // sheet with the new tickets.
    if (chosen->print)
        base::spawn(printTickets(sold), QStringLiteral("tickets: print"));
    if (!isMounted(this))
        co_return;
    // The sheet's callbacks keep their own copy of the tickets and a guarded pointer to the page.
    // Printing or sharing from it works while the page exists and does nothing afterwards.
    auto *issued = new TicketIssuedSheet(
            sold, _model->shopId(), _model->event(),
            [self, sold] {
                if (self)
                    base::spawn(self->printTickets(sold), QStringLiteral("tickets: print"));
            },
            [self](const core::Ticket &t) {
                if (self)
                    base::spawn(self->shareTicket(t), QStringLiteral("tickets: share"));
            });
    // A sheet that could not open sends no result, so waiting for it would be pointless.
    if (!issued->open(this))
        co_return;
    QPointer<ModalDialog> shown(issued);
    co_await dialogResult(shown);
}

QByteArray TicketsScreen::ticketPng(const core::Ticket &ticket) const
{
    // The shared picture follows the paper set for the printer. Without printer preferences it is
    // drawn for 80mm, and a size other than 80mm passes false for the wide layout.
    const QString paper = _out.printing.prefs ? core::devicePrefs::printerSize.read(*_out.printing.prefs) : QStringLiteral("80mm");
    return core::buildTicketPng(ticket, core::ccyWord(_model->currency()), _model->event(),
            _model->shopId(), _out.shopName, paper == u"80mm");
}

QCoro::Task<> TicketsScreen::printTickets(std::vector<core::Ticket> tickets)
{
    // What the pictures need, copied: the run goes on when the page closes.
    const QString event = _model->event();
    const QString shopId = _model->shopId();
    const QString shopName = _out.shopName;
    const QString word = core::ccyWord(_model->currency());
    // Counted before the list is moved into the lambda below. The order in which arguments are
    // evaluated is not fixed, so asking for the size inside the call could read an emptied list.
    const int count = int(tickets.size());
    // Pictures are made one by one when the run asks for index i, so a large batch does not have
    // to be drawn up front. The paper size comes from the run, not from the page.
    auto run = printPictures(
            _out.printing, this, count,
            [tickets = std::move(tickets), event, shopId, shopName, word](
                    int i, const QString &paper) {
                return core::buildTicketPng(
                        tickets[size_t(i)], word, event, shopId, shopName, paper == u"80mm");
            },
            QStringLiteral("ປີ້"));
    co_await run;
}

// Writes the ticket's picture to the temporary folder and hands the path to the platform's share.
// With no share service set it ends quietly.
QCoro::Task<> TicketsScreen::shareTicket(core::Ticket ticket)
{
    data::FileShare *share = _out.share;
    if (!share)
        co_return;
    const QByteArray png = ticketPng(ticket);
    // The code makes the name differ between tickets, while sharing the same ticket again
    // overwrites its earlier picture.
    const QString path = QDir::temp().filePath(QStringLiteral("ticket-") + ticket.code + QStringLiteral(".png"));
    QFile file(path);
    // A short write counts as a failure too, so a cut-off picture is not shared. The error leaves
    // the coroutine and goes to whoever started it.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        throw base::Error(QStringLiteral("ແຊຣ໌ບໍ່ໄດ້"), QStringLiteral("cannot write the ticket picture"));
    // Closing writes out what is still buffered; the receiving side opens the file by its path and
    // needs it complete.
    file.close();
    const QString text = _out.shopName + QStringLiteral(" · ") + ticket.typeName + QStringLiteral(" · ")
            + core::prettyTicketCode(ticket.code);
    auto run = share->shareFiles({path}, text);
    co_await run;
}

TicketsScreen::~TicketsScreen()
{
    if (_out.ticker)
        _out.ticker->detach();
}

// Runs after each load. The figures come first, because the day count here and later in rebuild()
// is read from _stats.
void TicketsScreen::reloaded()
{
    _stats = core::TicketStats::of(_model->tickets(), _model->nowMs());
    _statSold->setText(QString::number(_stats.sold));
    _statUsed->setText(QString::number(_stats.used));
    _statInside->setText(QString::number(_stats.inside));
    _statMoney->setText(core::svcMoney(_stats.money));
    // The parking figure stays visible while a parking type exists or a car is still inside, so
    // removing the last such type does not hide cars that have yet to leave.
    const bool parkingType = std::any_of(_model->types().begin(), _model->types().end(),
            [](const core::TicketType &t) { return t.kind == core::TicketKind::Parking; });
    _insideCell->setVisible(parkingType || _stats.inside >= 1);
    _dayCount->setText(QStringLiteral("ເຂົ້າແລ້ວ %1 / %2").arg(_stats.used).arg(_stats.sold));
    // Both tabs are made anew from the loaded tickets. The list returns to its first page of rows,
    // also when more had been opened.
    rebuildSell();
    rebuildList();
}

// With a ticker the live lines share its time and move on together; without one the model's clock
// is read directly.
qint64 TicketsScreen::liveNow() const
{
    return _out.ticker ? _out.ticker->now() : _model->nowMs();
}

// Shows either the day's tickets under the chosen filter or the hits of a search. The rows
// themselves are made by addListPage() from the copies gathered here.
void TicketsScreen::rebuildList()
{
    // The rows, their live labels and the button for more are dropped together, so that nothing
    // kept by the page still refers to a row that is going away.
    kit::clearLayout(_listRows);
    _live.clear();
    _listMore = nullptr;
    _listShown.clear();
    _listMade = 0;
    // The chips count the day's tickets; a search reads the store for tickets of any day.
    core::TicketList list
            = core::ticketList(core::ticketPointers(_model->tickets()), QString(), _filter, _model->nowMs());
    // The day list above is made even during a search, because the chip counts are taken from it.
    _searchHits.clear();
    // Text that normalises to nothing, such as plain blanks, counts as no search and leaves the
    // day list in place.
    if (!core::normalizeTicketCode(_search->text()).isEmpty()) {
        // Kept in a member because list.rows holds pointers into it; a temporary would be gone
        // before the rows are copied.
        _searchHits = _model->search(_search->text());
        list.rows = core::ticketPointers(_searchHits);
        list.searching = true;
    }
    // The filters do not apply to search results, so the chips are hidden until the field is empty
    // again.
    _chips->setVisible(!list.searching);
    _insideChip->setText(QStringLiteral("ຢູ່ໃນລານ ") + QString::number(list.inside));
    _todayChip->setText(QStringLiteral("ມື້ນີ້ ") + QString::number(list.today));
    kit::selectChip(_insideChip, _filter == core::TicketFilter::Inside);
    kit::selectChip(_todayChip, _filter == core::TicketFilter::Today);
    // The text about no cars inside fits the filter for parked cars alone; a search or the day
    // filter without rows says that no ticket was found.
    if (list.rows.empty()) {
        auto *empty = new kit::StateView(kit::StateView::Kind::Empty, QStringLiteral("inbox"),
                !list.searching && _filter == core::TicketFilter::Inside ? QStringLiteral("ບໍ່ມີລົດຢູ່ໃນລານ")
                                                                          : QStringLiteral("ບໍ່ພົບປີ້"),
                _listBox);
        empty->setObjectName(QStringLiteral("ticket-list-empty"));
        _listRows->addWidget(empty);
        return;
    }
    // Copies: the model's tickets may change before a later page is made.
    _listShown.clear();
    _listShown.reserve(list.rows.size());
    for (const core::Ticket *t : list.rows)
        _listShown.push_back(*t);
    // Released only after the copies are made; from here on the pointers in list.rows must not be
    // used for a search.
    _searchHits.clear();
    addListPage();
}

void TicketsScreen::addListPage()
{
    // A long day's list is made a page of rows at a time: the first screen never waits for
    // rows below it.
    if (_listMore) {
        // The button is removed before the new rows are added, so they continue the list where it
        // stood, and a fresh one goes below them if tickets remain.
        _listRows->removeWidget(_listMore);
        _listMore->hide();
        _listMore->deleteLater(); // its own click may be running
        _listMore = nullptr;
    }
    // If kListPageRows were 50, a list of 120 would grow to 50, 100 and 120 rows, with the button
    // offering 70, then 20, then disappearing.
    const size_t end = std::min(_listShown.size(), _listMade + size_t(kListPageRows));
    for (; _listMade < end; ++_listMade)
        _listRows->addWidget(makeTicketRow(_listShown[_listMade]));
    if (end < _listShown.size()) {
        _listMore = kit::makeButton(kit::ButtonKind::Secondary,
                QStringLiteral("ເບິ່ງຕື່ມ ") + QString::number(_listShown.size() - end), _listBox);
        _listMore->setObjectName(QStringLiteral("ticket-list-more"));
        connect(_listMore, &QPushButton::clicked, this, [this] { addListPage(); });
        _listRows->addWidget(_listMore);
    }
    // New live labels start out empty; this fills them at once instead of at the next tick.
    tickLive();
}

void TicketsScreen::tickLive()
{
    // One reading for the whole pass, so two cars that came in together show the same time and are
    // charged alike.
    const qint64 now = liveNow();
    // Only the label texts change. The rows stay in place, so a tick does not disturb scrolling or
    // a click in progress.
    for (const LiveLine &line : _live)
        if (line.label)
            line.label->setText(core::durationText(core::Duration(now - line.ticket.issuedMs))
                    + QStringLiteral(" · ") + core::svcMoney(line.ticket.feeAt(now)) + u' '
                    + core::ccyWord(_model->currency()));
}

// Builds one clickable row: badge, two or three lines of text, then status and amount. An open
// ticket with a rate gets a running fee line, and the others get a fixed amount on the right.
QWidget *TicketsScreen::makeTicketRow(const core::Ticket &t)
{
    // Stays null when the ticket's type has been deleted; ticketTypeBadge() then draws its default
    // look.
    const core::TicketType *type = nullptr;
    for (const core::TicketType &candidate : _model->types())
        if (candidate.id == t.typeId) {
            type = &candidate;
            break;
        }
    QPushButton *row = kit::makeButton(kit::ButtonKind::Secondary, QString(), _listBox);
    row->setObjectName(QStringLiteral("ticket-row-") + t.code);
    auto *line = new QHBoxLayout(row);
    line->addWidget(ticketTypeBadge(type, 40, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const bool parking = t.kind == core::TicketKind::Parking;
    texts->addWidget(ticketLabel(t.plate.isEmpty() ? t.typeName : t.typeName + QStringLiteral(" · ") + t.plate,
            QStringLiteral("ticket-row-first"), row, QStringLiteral("strong")));
    QLabel *second = ticketLabel(core::prettyTicketCode(t.code) + QStringLiteral(" · ")
                    + (parking ? QStringLiteral("ເຂົ້າ ") : QStringLiteral("ຂາຍ ")) + ticketDayTime(t.issuedMs),
            QStringLiteral("ticket-row-second"), row, QStringLiteral("muted"));
    // ticketLabel() turns wrapping on, and the code with its date should stay on one line.
    second->setWordWrap(false);
    texts->addWidget(second);
    if (t.rate && t.open()) {
        QLabel *live = ticketLabel(QString(), QStringLiteral("ticket-row-live"), row, QStringLiteral("strong"));
        texts->addWidget(live);
        // The ticket is stored by value, so tickLive() can compute the fee without looking into
        // the model, whose set may have been replaced.
        _live.push_back({live, t});
    }
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    // The tone is the raw status and the text its wording. For parking, a status other than used
    // or void reads as inside the lot, while another kind of ticket reads as not yet entered
    // unless its status is parked.
    QString status, tone = t.status;
    if (t.status == u"used")
        status = parking ? QStringLiteral("ອອກແລ້ວ") : QStringLiteral("ເຂົ້າແລ້ວ");
    else if (t.status == u"void")
        status = QStringLiteral("ຍົກເລີກ");
    else if (t.status == u"parked" || parking)
        status = QStringLiteral("ຢູ່ໃນລານ");
    else
        status = QStringLiteral("ຍັງບໍ່ເຂົ້າ");
    QLabel *statusLabel = ticketLabel(status, QStringLiteral("ticket-row-status"), row, QStringLiteral("ticketStatus"));
    statusLabel->setProperty("tone", tone);
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(statusLabel);
    // The exact opposite of the condition for the live line, so a row shows one or the other.
    // Price and fee are added: 10000 paid at sale and a fee of 5000 read as 15000.
    if (!t.rate || !t.open()) {
        QLabel *amount = ticketLabel(core::svcMoney(t.price + t.fee), QStringLiteral("ticket-row-amount"), row,
                QStringLiteral("muted"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->addWidget(amount);
    }
    line->addLayout(right);
    // As on the sell cards, the labels pass clicks on to the row's button.
    for (QLabel *l : row->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row keeps just the code, and openTicket() fetches the ticket when clicked, so the sheet
    // shows its present state even if the row is older.
    const QString code = t.code;
    connect(row, &QPushButton::clicked, this, [this, code] { openTicket(code); });
    return row;
}

// Returns the opened sheet, or null when the ticket is no longer found or the sheet could not
// open. The sheet's actions reach the page through a guarded pointer, as it may close while they
// are still held.
TicketDetailSheet *TicketsScreen::openTicket(const QString &code)
{
    const std::optional<core::Ticket> ticket = _model->ticket(code);
    if (!ticket)
        return nullptr;
    QPointer<TicketsScreen> self(this);
    TicketDetailSheet::Actions actions;
    actions.print = [self](const core::Ticket &t) {
        if (self)
            base::spawn(self->printTickets({t}), QStringLiteral("tickets: print"));
    };
    actions.share = [self](const core::Ticket &t) {
        if (self)
            base::spawn(self->shareTicket(t), QStringLiteral("tickets: share"));
    };
    actions.scan = [self](const core::Ticket &t) {
        if (!self)
            return;
        // Switches to the scan tab first, so the verdict appears where the user is looking, and
        // then takes the same path as a typed code.
        self->_tabs->setCurrentIndex(1);
        base::spawn(self->_model->onCode(t.code), QStringLiteral("tickets: scan"));
    };
    actions.voidIt = [self](const core::Ticket &t) {
        if (self)
            self->confirmVoid(t);
    };
    auto *sheet =
            new TicketDetailSheet(*ticket, _model->shopId(), _model->currency(), std::move(actions));
    if (!sheet->open(this))
        return nullptr;
    return sheet;
}

// Asks before voiding and leaves the decision to the dialog's result. The call returns as soon as
// the dialog is open; null means it did not open and nothing will be voided.
ModalDialog *TicketsScreen::confirmVoid(const core::Ticket &ticket)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ຍົກເລີກປີ້");
    options.closeLabel = QStringLiteral("ບໍ່");
    options.color = AppColors::errorRed();
    auto *dialog = new ActionDialog(QStringLiteral("block"),
            QStringLiteral("ປີ້ນີ້ຈະສະແກນເຂົ້າບໍ່ໄດ້ອີກ · ເງິນທີ່ຮັບແລ້ວ ຄືນໃຫ້ລູກຄ້າເອງ"),
            QStringLiteral("ຍົກເລີກປີ້ ") + core::prettyTicketCode(ticket.code) + u'?', options);
    dialog->setObjectName(QStringLiteral("ticket-void-dialog"));
    // Gives the confirm button a name of its own. If the dialog has no button under the shared
    // name, it keeps working without the new one.
    if (auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("action-primary")))
        yes->setObjectName(QStringLiteral("ticket-void-confirm"));
    QPointer<TicketsScreen> self(this);
    // The reference belongs to the caller and may be gone by the time the user answers, so the
    // code is copied for the handler.
    const QString code = ticket.code;
    // Acts only on a yes while the page still exists. voidTicket() checks again that the ticket is
    // open, so one used while the question stood is left alone once the model knows of it.
    connect(dialog, &ModalDialog::finished, dialog, [self, code](bool yes) {
        if (yes && self)
            self->_model->voidTicket(code);
    });
    if (!dialog->open(this))
        return nullptr;
    return dialog;
}

} // namespace ui

#include "moc_tickets_screen.cpp"
