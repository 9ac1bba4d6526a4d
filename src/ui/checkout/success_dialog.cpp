/*
 * Closes a counter sale with a dialog that shows the order and offers to print its receipt again.
 * The constructor builds all the widgets and decides once, from the order's status, between the
 * paid and the awaiting wording. After that only the print note changes. The print button spawns
 * printAgain(), which runs the print function passed in and leads to one of three results: a
 * silent success, a note for a cancelled print, or the printer-problem dialog together with
 * printFailed.
 */
#include "ui/checkout/success_dialog.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/print/transport/print_compat_io.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// Takes its own copy of the order, so the dialog can print again later whatever the caller does
// with its order. The print function may be empty; the button then does nothing.
SuccessDialog::SuccessDialog(core::Order order, std::function<QCoro::Task<>(core::Order)> print)
    : ModalDialog(Placement::Center)
    , _order(std::move(order))
    , _print(std::move(print))
{
    setObjectName(QStringLiteral("saleSuccess"));
    setDismissible(false);
    setMaxCardWidth(420);
    auto *v = new QVBoxLayout(card());
    // A QR sale saved before the money was seen is not paid yet: the dialog says it was saved
    // to be confirmed later, never that it was paid.
    const bool awaiting = _order.status == QStringLiteral("awaiting");
    auto *icon = new QLabel(materialGlyph(awaiting ? QStringLiteral("schedule")
                                                   : QStringLiteral("check_circle")),
            card());
    icon->setFont(materialFont(60));
    kit::setRole(icon, awaiting ? QStringLiteral("accent") : QStringLiteral("success"));
    icon->setAlignment(Qt::AlignCenter);
    v->addWidget(icon);
    auto *title = new QLabel(awaiting ? QStringLiteral("ບັນທຶກແລ້ວ — ລໍຖ້າຊຳລະ")
                                      : QStringLiteral("ຊຳລະເງິນສຳເລັດ!"),
            card());
    title->setObjectName(QStringLiteral("saleSuccessTitle"));
    kit::setRole(title, QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    // Only an awaiting order gets this note, which tells the cashier where to confirm the money
    // later.
    if (awaiting) {
        auto *note = new QLabel(QStringLiteral("ລູກຄ້າຍັງບໍ່ຈ່າຍ · ເງິນເຂົ້າແລ້ວຄ່ອຍກົດຮັບໃນເມນູ 'ລໍຖ້າຊຳລະ'"),
                card());
        note->setObjectName(QStringLiteral("saleSuccessNote"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        kit::setRole(note, QStringLiteral("muted"));
        v->addWidget(note);
    }
    auto *id = new QLabel(QStringLiteral("ເລກບິນ: ") + _order.id, card());
    id->setObjectName(QStringLiteral("saleSuccessOrder"));
    id->setAlignment(Qt::AlignCenter);
    v->addWidget(id);
    // The sign comes from the amount's own currency, so figure and sign cannot disagree.
    auto *amount = new QLabel(QStringLiteral("ຍອດເງິນ: ") + _order.finalAmount.format()
                    + QLatin1Char(' ') + core::ccySign(_order.finalAmount.currency()),
            card());
    amount->setObjectName(QStringLiteral("saleSuccessAmount"));
    kit::setRole(amount, QStringLiteral("cartTotal"));
    amount->setAlignment(Qt::AlignCenter);
    v->addWidget(amount);
    _printNote = new QLabel(card());
    _printNote->setObjectName(QStringLiteral("saleSuccessPrintNote"));
    _printNote->setAlignment(Qt::AlignCenter);
    kit::setRole(_printNote, QStringLiteral("muted"));
    // Hidden at first, so it takes no room in the layout until printAgain() has something to say.
    _printNote->hide();
    v->addWidget(_printNote);
    auto *buttons = new QHBoxLayout;
    auto *printButton = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ພິມໃບບິນ"), card());
    printButton->setObjectName(QStringLiteral("saleSuccessPrint"));
    auto *close = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ປິດ"), card());
    close->setObjectName(QStringLiteral("saleSuccessClose"));
    buttons->addWidget(printButton);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(printButton, &QPushButton::clicked, this,
            [this] { base::spawn(printAgain(), QStringLiteral("Manual Print Error: ")); });
    connect(close, &QPushButton::clicked, this, [this] { done(true); });
    // Enter closes the dialog; with the print button as default a stray Enter would print one more
    // receipt.
    setDefaultButton(close);
}

// Prints once more and reports the result. Failures are caught here, so none of them reaches the
// spawned task's caller.
QCoro::Task<> SuccessDialog::printAgain()
{
    // A second click while a receipt is still printing is dropped, not queued, so impatient clicks
    // do not produce several copies.
    if (_printing || !_print)
        co_return;
    // Set before the first suspension point, since clicks can arrive as soon as the coroutine
    // waits. It is reset after success, cancel and failure alike, or the button would stay dead.
    _printing = true;
    QPointer<SuccessDialog> self(this);
    // The result is kept in locals, because the members may no longer exist once the wait is over.
    std::optional<QString> error;
    bool cancelled = false;
    try {
        auto printing = _print(_order); // made before the wait (GCC 12 and co_await temporaries)
        co_await std::move(printing);
    } catch (const core::PrintCancelled &) {
        // This handler stands before the general one, so a cancel leaves error empty and shows no
        // printer problem.
        cancelled = true;
    } catch (const std::exception &e) {
        error = base::errorText(e);
    }
    // If the dialog was destroyed during the print, nothing is reported, not even a failure.
    if (!self)
        co_return;
    _printing = false;
    // The cashier's own cancel in the print dialog: nothing to blame on a printer.
    _printNote->setText(cancelled ? QStringLiteral("ບໍ່ໄດ້ພິມ") : QString());
    // Runs after every attempt, so the note of an earlier cancel disappears once a later print
    // succeeds or fails.
    _printNote->setVisible(cancelled);
    if (!error)
        co_return;
    base::logLine(QStringLiteral("Manual Print Error: ") + *error);
    PrinterProblem problem;
    problem.error = *error;
    problem.what = QStringLiteral("ໃບບິນ");
    // The problem dialog is opened before the signal goes out; error is a local, so the text stays
    // valid for whoever listens.
    showPrinterProblem(this, problem);
    Q_EMIT printFailed(*error);
}

} // namespace ui

#include "moc_success_dialog.cpp"
