/*
 * Builds the bottom sheets around selling tickets: one that collects a sale, one that shows the
 * tickets just issued, and one for a single ticket with its actions. None of them issues, prints
 * or voids anything itself: the sell sheet leaves its choices in _result and closes, the other two
 * call the functions they were given. Count and payment choices go through refresh(), which
 * redraws chips and total from _count and _method. TicketFace is the shared picture of a ticket;
 * the issued sheet builds a new one for each page, the detail sheet a single one.
 */
#include "ui/tickets/ticket_sheets.h"

#include "core/common/qr_image.h"
#include "core/money/shop_currency.h"
#include "core/tables/service_line.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/tickets/ticket_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Both conditions matter: a parking type without a rate is sold at its fixed price, and a rate on
// another kind is ignored here.
bool sellsByTime(const core::TicketType &t)
{
    return t.kind == core::TicketKind::Parking && t.rate.has_value();
}

// The result is a square of `side` pixels. The fill comes first so that a payload with no matrix
// still gives a white square rather than uninitialised pixels.
QPixmap ticketQrPixmap(const QString &payload, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::white);
    if (const std::optional<core::QrMatrix> m = core::qrMatrix(payload)) {
        QPainter p(&pm);
        core::paintQr(p, *m, QRectF(0, 0, side, side));
    }
    return pm;
}

} // namespace

// Parking gets an optional plate entry and no counter, so its count keeps the starting value;
// other kinds get the counter and the quick chips. Exactly one of _plate and _qty is therefore
// created, and refresh() and finish() tell the two cases apart by testing which pointer is set.
TicketSellSheet::TicketSellSheet(core::TicketType type, QString currency)
    : ModalDialog(Placement::Bottom)
    , _type(std::move(type))
    , _currency(std::move(currency))
{
    QWidget *body = ticketSheetBody(this, QStringLiteral("ticket-sell-sheet"), 560);
    auto *col = new QVBoxLayout(body);
    const bool parking = _type.kind == core::TicketKind::Parking;
    auto *head = new QHBoxLayout;
    head->addWidget(ticketTypeBadge(&_type, 48, body));
    auto *titles = new QVBoxLayout;
    titles->addWidget(ticketLabel(_type.name, QStringLiteral("ticket-sell-name"), body, QStringLiteral("dialogTitle")));
    titles->addWidget(
            ticketLabel(sellsByTime(_type) ? _type.rate->describe(core::ccyWord(_currency))
                                    + QStringLiteral(" · ຈ່າຍຕອນອອກ")
                                           : core::svcMoney(_type.price) + u' '
                                    + core::ccyWord(_currency) + QStringLiteral(" / ໃບ"),
                    QStringLiteral("ticket-sell-price"), body, QStringLiteral("muted")));
    head->addLayout(titles, 1);
    col->addLayout(head);

    if (parking) {
        col->addWidget(ticketLabel(QStringLiteral("ທະບຽນລົດ (ບໍ່ບັງຄັບ)"), QStringLiteral("ticket-plate-label"), body,
                QStringLiteral("inputLabel")));
        _plate = new QLineEdit(body);
        _plate->setObjectName(QStringLiteral("ticket-plate"));
        _plate->setPlaceholderText(QStringLiteral("ກພ 1234"));
        _plate->setMaxLength(20);
        _plate->setInputMethodHints(Qt::ImhUppercaseOnly);
        col->addWidget(_plate);
        setInitialFocus(_plate);
    } else {
        auto *row = new QHBoxLayout;
        row->addWidget(ticketLabel(QStringLiteral("ຈຳນວນ"), QString(), body, QStringLiteral("strong")), 1);
        _minus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("−"), body);
        _minus->setObjectName(QStringLiteral("ticket-qty-minus"));
        _qty = ticketLabel(QString(), QStringLiteral("ticket-qty"), body, QStringLiteral("strong"));
        _qty->setWordWrap(false);
        _qty->setAlignment(Qt::AlignCenter);
        _plus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("+"), body);
        _plus->setObjectName(QStringLiteral("ticket-qty-plus"));
        // The handlers may step past the ends, as setCount() clamps; refresh() also disables the
        // button at its limit.
        connect(_minus, &QPushButton::clicked, this, [this] { setCount(_count - 1); });
        connect(_plus, &QPushButton::clicked, this, [this] { setCount(_count + 1); });
        row->addWidget(_minus);
        row->addWidget(_qty);
        row->addWidget(_plus);
        col->addLayout(row);
        auto *quick = new QHBoxLayout;
        // Each chip sets the count outright rather than adding to it, so pressing 5 after 3 gives
        // 5, not 8.
        for (const int n : {1, 2, 3, 4, 5, 10}) {
            QPushButton *chip = kit::makeChip(QStringLiteral("ticket-qty-") + QString::number(n), QString::number(n), body);
            connect(chip, &QPushButton::clicked, this, [this, n] { setCount(n); });
            _quick.emplace_back(n, chip);
            quick->addWidget(chip);
        }
        quick->addStretch();
        col->addLayout(quick);
    }

    _methods = new QWidget(body);
    _methods->setObjectName(QStringLiteral("ticket-method"));
    auto *methods = new QHBoxLayout(_methods);
    methods->setContentsMargins(0, 0, 0, 0);
    for (const auto &[method, label] : {std::pair{QStringLiteral("Cash"), QStringLiteral("ເງິນສົດ")},
                 std::pair{QStringLiteral("Transfer"), QStringLiteral("ໂອນ / QR")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ticket-method-") + method, label, _methods);
        // `method` refers into a list that is gone after the loop, so the handler keeps its own
        // copy in m.
        connect(chip, &QPushButton::clicked, this, [this, m = method] {
            _method = m;
            refresh();
        });
        _methodChips.emplace_back(method, chip);
        methods->addWidget(chip, 1);
    }
    col->addWidget(_methods);
    _total = ticketLabel(QString(), QStringLiteral("ticket-total"), body, QStringLiteral("strong"));
    col->addWidget(_total);

    auto *buttons = new QHBoxLayout;
    QPushButton *issue = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ອອກປີ້"), body);
    issue->setObjectName(QStringLiteral("ticket-issue"));
    QPushButton *print = kit::makeButton(kit::ButtonKind::Primary,
            parking ? QStringLiteral("ພິມປີ້ · ລົດເຂົ້າ") : QStringLiteral("ຂາຍ + ພິມປີ້"), body);
    print->setObjectName(QStringLiteral("ticket-issue-print"));
    connect(issue, &QPushButton::clicked, this, [this] { finish(false); });
    connect(print, &QPushButton::clicked, this, [this] { finish(true); });
    buttons->addWidget(issue, 1);
    buttons->addWidget(print, 2);
    col->addLayout(buttons);
    setDefaultButton(print);
    // The count and total labels are still empty and no chip is marked. This must come after the
    // widgets are built, since refresh() uses _methods and _total without testing them.
    refresh();
}

void TicketSellSheet::setCount(int count)
{
    // Covers every way of changing the count: 0 from the minus button becomes 1, and anything
    // above kMaxCount becomes kMaxCount.
    _count = std::clamp(count, 1, kMaxCount);
    refresh();
}

void TicketSellSheet::refresh()
{
    if (_qty) {
        _qty->setText(QString::number(_count));
        _minus->setEnabled(_count > 1);
        _plus->setEnabled(_count < kMaxCount);
        for (const auto &[n, chip] : _quick)
            kit::selectChip(chip, n == _count);
    }
    // A time-priced ticket owes nothing yet, so it counts as 0. A fixed price of 5000 with a count
    // of 3 gives 15000.
    const qint64 total = sellsByTime(_type) ? 0 : _type.price * _count;
    // With nothing to collect now, the method row is hidden and the method goes back to "Cash", so
    // the result of a free or time-priced sale cannot carry a choice that the user does not see.
    _methods->setVisible(total > 0);
    if (total <= 0)
        _method = QStringLiteral("Cash");
    for (const auto &[method, chip] : _methodChips)
        kit::selectChip(chip, method == _method);
    _total->setText(sellsByTime(_type)
                    ? QStringLiteral("ເກັບຕອນອອກ · ") + _type.priceText(core::ccyWord(_currency))
                    : QStringLiteral("ລວມ · ") + core::svcMoney(total) + u' '
                            + core::ccyWord(_currency));
}

void TicketSellSheet::finish(bool print)
{
    // Stored before done(), so that the result is there when the close is handled. The plate is
    // trimmed, and empty for kinds that have no plate entry.
    _result = TicketSellResult{_count, _plate ? _plate->text().trimmed() : QString(), _method, print};
    done(true);
}

// Draws a ticket from top to bottom: event, type, plate, QR code, readable code, then a line with
// the time and, for a fixed price, the amount. Event and plate are left out when empty, so a face
// without them is shorter instead of showing gaps.
TicketFace::TicketFace(const core::Ticket &t, const QString &shopId, const QString &event, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ticket-face"));
    kit::setRole(this, QStringLiteral("ticketFace"));
    auto *col = new QVBoxLayout(this);
    col->setAlignment(Qt::AlignHCenter);
    const auto centred = [&](const QString &text, const char *name, const QString &role) {
        QLabel *l = ticketLabel(text, QString::fromLatin1(name), this, role);
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
        return l;
    };
    if (!event.isEmpty())
        centred(event, "ticket-face-event", QStringLiteral("muted"));
    centred(t.typeName, "ticket-face-type", QStringLiteral("dialogTitle"));
    if (!t.plate.isEmpty())
        centred(t.plate, "ticket-face-plate", QStringLiteral("strong"));
    auto *qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("ticket-face-qr"));
    // This size and the label's must stay equal: a QLabel does not scale its pixmap by default, so
    // a smaller label would cut the code.
    qr->setPixmap(ticketQrPixmap(core::ticketQr(shopId, t.code), 190));
    qr->setFixedSize(190, 190);
    col->addWidget(qr, 0, Qt::AlignHCenter);
    QLabel *code = centred(core::prettyTicketCode(t.code), "ticket-face-code", QStringLiteral("strong"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString line = (t.kind == core::TicketKind::Parking ? QStringLiteral("ເຂົ້າ ") : QStringLiteral("ອອກ "))
            + ticketDayTime(t.issuedMs);
    // With a rate the fee is not known at issue, so no price is shown.
    if (!t.rate)
        line += QStringLiteral(" · ") + core::svcMoney(t.price);
    centred(line, "ticket-face-line", QStringLiteral("muted"));
}

// printAll and share may be empty; their buttons then do nothing. Neither button closes the sheet,
// so the user can print and still share afterwards; the close button ends it with done(false).
TicketIssuedSheet::TicketIssuedSheet(std::vector<core::Ticket> tickets, QString shopId, QString event,
        std::function<void()> printAll, std::function<void(const core::Ticket &)> share)
    : ModalDialog(Placement::Bottom)
    , _tickets(std::move(tickets))
    , _shopId(std::move(shopId))
    , _event(std::move(event))
{
    QWidget *body = ticketSheetBody(this, QStringLiteral("ticket-issued"), 520);
    auto *col = new QVBoxLayout(body);
    const int n = int(_tickets.size());
    auto *head = new QHBoxLayout;
    auto *check = new QLabel(body);
    check->setPixmap(materialIcon(QStringLiteral("check_circle"), AppColors::successGreen()).pixmap(28, 28));
    head->addWidget(check);
    head->addWidget(ticketLabel(QStringLiteral("ອອກປີ້ແລ້ວ %1 ໃບ").arg(n), QStringLiteral("ticket-issued-title"), body,
                            QStringLiteral("dialogTitle")),
            1);
    QPushButton *close = kit::makeButton(kit::ButtonKind::Text, QString(), body);
    close->setObjectName(QStringLiteral("ticket-issued-close"));
    close->setIcon(materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText)));
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    head->addWidget(close);
    col->addLayout(head);
    _faceBox = new QVBoxLayout;
    col->addLayout(_faceBox);
    // A single ticket needs no paging; _prev, _next and _pos are then not created, and
    // showTicket() tests _pos on behalf of all three.
    if (n > 1) {
        auto *nav = new QHBoxLayout;
        _prev = kit::makeButton(kit::ButtonKind::Secondary, QString(), body);
        _prev->setObjectName(QStringLiteral("ticket-prev"));
        _prev->setIcon(materialIcon(QStringLiteral("chevron_left"), palette().color(QPalette::ButtonText)));
        _next = kit::makeButton(kit::ButtonKind::Secondary, QString(), body);
        _next->setObjectName(QStringLiteral("ticket-next"));
        _next->setIcon(materialIcon(QStringLiteral("chevron_right"), palette().color(QPalette::ButtonText)));
        _pos = ticketLabel(QString(), QStringLiteral("ticket-pos"), body, QStringLiteral("strong"));
        _pos->setAlignment(Qt::AlignCenter);
        connect(_prev, &QPushButton::clicked, this, [this] { showTicket(_index - 1); });
        connect(_next, &QPushButton::clicked, this, [this] { showTicket(_index + 1); });
        nav->addWidget(_prev);
        nav->addWidget(_pos, 1);
        nav->addWidget(_next);
        col->addLayout(nav);
    }
    auto *buttons = new QHBoxLayout;
    QPushButton *shareButton = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແຊຣ໌ໃບນີ້"), body);
    shareButton->setObjectName(QStringLiteral("ticket-share"));
    // _index is read at the click, so it is the ticket now on view that is shared. The bound keeps
    // an empty list, for which showTicket() returns early, from being indexed.
    connect(shareButton, &QPushButton::clicked, this, [this, share = std::move(share)] {
        if (share && _index < int(_tickets.size()))
            share(_tickets[size_t(_index)]);
    });
    QPushButton *print = kit::makeButton(
            kit::ButtonKind::Primary, n > 1 ? QStringLiteral("ພິມທັງໝົດ") : QStringLiteral("ພິມ"), body);
    print->setObjectName(QStringLiteral("ticket-print-all"));
    connect(print, &QPushButton::clicked, this, [printAll = std::move(printAll)] {
        if (printAll)
            printAll();
    });
    buttons->addWidget(shareButton, 1);
    buttons->addWidget(print, 1);
    col->addLayout(buttons);
    showTicket(0);
}

void TicketIssuedSheet::showTicket(int index)
{
    if (_tickets.empty())
        return;
    // Clamped so that a step past either end stays on the nearest ticket: with 3 tickets, 3
    // becomes 2 and -1 becomes 0.
    _index = std::clamp(index, 0, int(_tickets.size()) - 1);
    kit::clearLayout(_faceBox);
    _faceBox->addWidget(new TicketFace(_tickets[size_t(_index)], _shopId, _event, card()));
    if (_pos) {
        _pos->setText(QStringLiteral("%1 / %2").arg(_index + 1).arg(_tickets.size()));
        _prev->setEnabled(_index >= 1);
        _next->setEnabled(_index < int(_tickets.size()) - 1);
    }
    // The new face may be taller or shorter than the last, for instance when only one of them has
    // a plate.
    relayout();
}

// Shows the face, then the details that exist, then the actions. The buttons keep copies of the
// ticket and of their action, so `t` has to live only for the constructor. Reprint and share are
// offered for each ticket, scan and void only while it is open.
TicketDetailSheet::TicketDetailSheet(
        const core::Ticket &t, const QString &shopId, const QString &currency, Actions actions)
    : ModalDialog(Placement::Bottom)
{
    QWidget *body = ticketSheetBody(this, QStringLiteral("ticket-detail"), 520);
    auto *col = new QVBoxLayout(body);
    col->addWidget(new TicketFace(t, shopId, QString(), body));
    const bool parking = t.kind == core::TicketKind::Parking;
    const auto kv = [&](const QString &caption, const QString &value, const char *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(ticketLabel(caption, QString(), body, QStringLiteral("muted")), 1);
        QLabel *v = ticketLabel(value, QString::fromLatin1(name), body, QStringLiteral("strong"));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(v, 2);
        col->addLayout(row);
    };
    // A time of 0 stands for not used yet. The caption depends on the kind: exit for parking,
    // entry for the others.
    if (t.usedMs >= 1)
        kv(parking ? QStringLiteral("ອອກ") : QStringLiteral("ເຂົ້າ"),
                ticketDayTime(t.usedMs) + (t.usedBy.isEmpty() ? QString() : QStringLiteral(" · ") + t.usedBy),
                "ticket-detail-used");
    if (t.fee > 0)
        kv(QStringLiteral("ຄ່າຈອດ"), core::svcMoney(t.fee) + u' ' + core::ccyWord(currency),
                "ticket-detail-fee");
    if (!t.by.isEmpty())
        kv(QStringLiteral("ຄົນອອກປີ້"), t.by, "ticket-detail-by");
    const auto button = [&](kit::ButtonKind kind, const QString &text, const char *name,
                                const std::function<void(const core::Ticket &)> &act, bool closes) {
        QPushButton *b = kit::makeButton(kind, text, body);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, act, t, closes] {
            // Closing comes before the action, so scan and void run with this sheet already told
            // to close; reprint and share pass false and leave it open. An empty action is
            // skipped, but the closing still happens.
            if (closes)
                done(true);
            if (act)
                act(t);
        });
        return b;
    };
    auto *outputs = new QHBoxLayout;
    outputs->addWidget(button(kit::ButtonKind::Secondary, QStringLiteral("ພິມຄືນ"), "ticket-reprint", actions.print, false));
    outputs->addWidget(button(kit::ButtonKind::Secondary, QStringLiteral("ແຊຣ໌"), "ticket-detail-share", actions.share, false));
    col->addLayout(outputs);
    if (t.open()) {
        QPushButton *scan = button(kit::ButtonKind::Primary, parking ? QStringLiteral("ລົດອອກ") : QStringLiteral("ໃຫ້ເຂົ້າ"),
                "ticket-detail-scan", actions.scan, true);
        kit::setRole(scan, QStringLiteral("successButton"));
        col->addWidget(scan);
        col->addWidget(button(kit::ButtonKind::Danger, QStringLiteral("ຍົກເລີກປີ້"), "ticket-detail-void", actions.voidIt, true));
    }
}

} // namespace ui

#include "moc_ticket_sheets.cpp"
