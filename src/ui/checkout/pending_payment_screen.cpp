/*
 * Shows the orders that still await payment and lets staff settle or cancel each one. The model
 * holds the data, and its changed signal drives refresh(), which picks one of three stacked pages
 * and rebuilds the order cards from scratch. A click on a card spawns confirmPaid() or
 * askCancel(), which call the model and report the outcome. Neither of them touches the cards;
 * those are redrawn only by refresh(). build() has to run before the first refresh(), which writes
 * to the widgets it creates.
 */
#include "ui/checkout/pending_payment_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "ui/checkout/pending_payment_model.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

// The values double as indexes into _stack, so they must follow the order in which build() adds
// its pages: 0 is the loading pane, 1 the empty view, 2 the list.
enum Page { Loading, Empty, List };

QLabel *pendingLabel(const QString &text, const QString &role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // An empty role leaves the label in its default style, as for the clock sign in the summary.
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

} // namespace

// The delegated constructor runs to its end first, so the page is built and connected to changed
// before watch() starts. An answer that comes while watch() is still running already reaches
// refresh().
PendingPaymentScreen::PendingPaymentScreen(QString shopId, QString currency,
        data::PosRepository *repo, QString who, core::FirebaseFirestore &docs,
        const core::Perms &perms, QWidget *parent)
    : PendingPaymentScreen(new PendingPaymentModel(std::move(shopId), std::move(currency), repo,
                                   std::move(who), docs, perms),
            parent)
{
    _model->watch();
}

PendingPaymentScreen::PendingPaymentScreen(PendingPaymentModel *model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
{
    setObjectName(QStringLiteral("pendingPaymentScreen"));
    // The screen becomes the model's owner here, so a caller that passes in its own model must not
    // delete it after the screen is gone.
    _model->setParent(this);
    build();
    connect(_model, &PendingPaymentModel::changed, this, &PendingPaymentScreen::refresh);
    // A model handed over already loaded may not emit changed again, so its present state is drawn
    // once here.
    refresh();
}

// Creates the three pages once. Later only the texts, the warning's visibility and the cards
// change, so the label and layout pointers set here stay valid as long as the screen does.
void PendingPaymentScreen::build()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(makePageBar(this, QStringLiteral("pendingBack"), QStringLiteral("🕐 ລໍຖ້າຊຳລະ (QR)")).bar);
    _stack = new QStackedWidget(this);
    v->addWidget(_stack, 1);
    _stack->addWidget(makeLoadingPane(_stack, QStringLiteral("pendingLoading")));
    auto *empty = new kit::StateView(kit::StateView::Kind::Empty, QStringLiteral("check_circle"),
            QStringLiteral("ບໍ່ມີບິນລໍຖ້າຊຳລະ 🎉"), _stack);
    empty->setObjectName(QStringLiteral("pendingEmpty"));
    _stack->addWidget(empty);

    auto *list = new QWidget(_stack);
    auto *lv = new QVBoxLayout(list);
    _warning = pendingLabel(core::pendingCapWarning(), QStringLiteral("errorText"), list);
    _warning->setObjectName(QStringLiteral("pendingWarning"));
    _warning->setWordWrap(true);
    lv->addWidget(_warning);
    auto *summary = new QFrame(list);
    kit::setRole(summary, QStringLiteral("card"));
    auto *sh = new QHBoxLayout(summary);
    _count = pendingLabel({}, QStringLiteral("strong"), summary);
    _count->setObjectName(QStringLiteral("pendingSummaryCount"));
    _total = pendingLabel({}, QStringLiteral("cartTotal"), summary);
    _total->setObjectName(QStringLiteral("pendingSummaryTotal"));
    sh->addWidget(pendingLabel(QStringLiteral("🕐"), {}, summary));
    sh->addWidget(_count, 1);
    sh->addWidget(_total);
    lv->addWidget(summary);
    auto *scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *cards = new QWidget(scroll);
    _cards = new QVBoxLayout(cards);
    // The stretch pushes the cards to the top when they do not fill the height. It must remain the
    // last item, because refresh() clears everything in front of it and inserts the new cards
    // there.
    _cards->addStretch(1);
    scroll->setWidget(cards);
    lv->addWidget(scroll, 1);
    _stack->addWidget(list);
}

// Redraws the page from the model's current state; nothing is kept from the previous drawing, so
// it can run any number of times.
void PendingPaymentScreen::refresh()
{
    // This test has to come before the one for an empty list: until the first answer the list says
    // nothing, and the page would otherwise announce that no bill is waiting.
    if (!_model->isLoaded()) {
        _stack->setCurrentIndex(Loading);
        return;
    }
    const QList<core::PendingOrder> &orders = _model->orders();
    if (orders.isEmpty()) {
        _stack->setCurrentIndex(Empty);
        return;
    }
    _stack->setCurrentIndex(List);
    const core::PendingSummary s = _model->summary();
    _warning->setVisible(s.capped);
    _count->setText(s.countText());
    _total->setText(s.totalText(_model->currency()));

    // Stops at one item, the trailing stretch. With three cards the layout holds four items, so
    // three are taken from the front and the stretch survives for the next drawing.
    while (_cards->count() > 1) {
        QLayoutItem *item = _cards->takeAt(0);
        // Later: the button whose write changed the list may still be on the stack.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it does not delete the widget
        // it held, so the two are released separately.
        delete item;
    }
    QWidget *holder = _cards->parentWidget();
    const bool canCancel = _model->canCancel();
    // Counts the insert position up from 0, so the cards keep the model's order and all land above
    // the stretch.
    int at = 0;
    for (const core::PendingOrder &o : orders) {
        auto *card = new QFrame(holder);
        card->setObjectName(QStringLiteral("pendingCard"));
        card->setProperty("orderId", o.id);
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *cv = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        // Without a queue number there is no chip, and the meta line takes the free width.
        if (o.queueNumber)
            top->addWidget(pendingLabel(o.badge(), QStringLiteral("chipHold"), card));
        top->addWidget(pendingLabel(o.metaLine(), QStringLiteral("caption"), card), 1);
        auto *amount = pendingLabel(
                o.finalAmount.format() + QLatin1Char(' ') + core::ccyWord(_model->currency()),
                QStringLiteral("cartTotal"), card);
        top->addWidget(amount);
        cv->addLayout(top);
        if (!o.linesText.isEmpty()) {
            auto *lines = pendingLabel(o.linesText, QStringLiteral("body"), card);
            lines->setWordWrap(true);
            // Limits the order's lines to two rows of text plus 4 pixels: a line spacing of 20
            // gives 44. Longer text is cut off, which keeps the cards at a similar height.
            lines->setMaximumHeight(lines->fontMetrics().lineSpacing() * 2 + 4);
            cv->addWidget(lines);
        }
        auto *buttons = new QHBoxLayout;
        if (canCancel) {
            auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("✕ ຍົກເລີກ"), card);
            cancel->setObjectName(QStringLiteral("pendingCancel"));
            kit::setRole(cancel, QStringLiteral("dangerText"));
            // The click handler needs its own copies, because o refers into the model's list,
            // which may have changed by the time the button is pressed.
            const QString id = o.id;
            const QString text = o.cancelText(_model->currency());
            connect(cancel, &QPushButton::clicked, this, [this, id, text] {
                base::spawn(askCancel(id, text), QStringLiteral("pending cancel: "));
            });
            buttons->addWidget(cancel);
        }
        auto *paid = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("✓ ຮັບເງິນແລ້ວ"), card);
        paid->setObjectName(QStringLiteral("pendingPaid"));
        const QString id = o.id;
        connect(paid, &QPushButton::clicked, this,
                [this, id] { base::spawn(confirmPaid(id), QStringLiteral("pending paid: ")); });
        buttons->addWidget(paid, 1);
        cv->addLayout(buttons);
        _cards->insertWidget(at++, card);
    }
}

// Tells the model that the money has arrived, then shows one of three outcomes: an error dialog, a
// warning bar or a success bar. The id is taken by value so that it lives in the coroutine's frame
// and not in the button's handler.
QCoro::Task<> PendingPaymentScreen::confirmPaid(QString orderId)
{
    QPointer<PendingPaymentScreen> self(this);
    // Starts as something other than Done, so the success message depends on the model having
    // answered Done.
    PendingPaymentModel::Result result = PendingPaymentModel::Result::NotAllowed;
    try {
        result = _model->confirmPaid(orderId);
    } catch (const std::exception &e) {
        // The money is not counted until the write landed: say so instead of a success.
        base::logLine(QStringLiteral("PendingPayment: confirm failed: ") + base::errorText(e));
        showErrorDialog(self, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
        co_return;
    }
    // Every answer but Done, NotAllowed included, ends in the same warning.
    if (result != PendingPaymentModel::Result::Done) {
        showMessageBar(self, PendingPaymentModel::handledElsewhereMessage(), MessageKind::Warning);
        co_return;
    }
    showMessageBar(self, PendingPaymentModel::paidMessage(), MessageKind::Success);
}

// Asks first and calls the model only after a yes. A successful cancel shows no message of its
// own; only an order already handled or a failure is reported.
QCoro::Task<> PendingPaymentScreen::askCancel(QString orderId, QString text)
{
    QPointer<PendingPaymentScreen> self(this);
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ຍົກເລີກບິນ");
    options.actionIcon = QStringLiteral("close");
    options.closeLabel = QStringLiteral("ບໍ່");
    options.color = AppColors::errorRed();
    QPointer<ModalDialog> dialog = showActionDialog(this, QStringLiteral("cancel"), text,
            QStringLiteral("ຍົກເລີກບິນລໍຖ້າຊຳລະ?"), options);
    if (dialog)
        dialog->setObjectName(QStringLiteral("pendingCancelDialog"));
    const bool yes = co_await dialogResult(dialog);
    // The screen can be destroyed while the dialog is open, so self is checked before _model is
    // used. Without that test a late answer would reach through a dangling this.
    if (!yes || !self)
        co_return;
    try {
        if (_model->cancel(orderId) == PendingPaymentModel::Result::AlreadyHandled)
            showMessageBar(self, PendingPaymentModel::handledElsewhereMessage(), MessageKind::Warning);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PendingPayment: cancel failed: ") + base::errorText(e));
        showErrorDialog(self, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), e);
    }
}

} // namespace ui

#include "moc_pending_payment_screen.cpp"
