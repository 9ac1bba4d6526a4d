/*
 * Shows a shop's online orders as a tabbed, scrollable list of cards, with banners, bulk actions,
 * label printing and a bottom sheet for one order. The data lives in the OnlineOrdersModel: user
 * actions call the model, its change signal queues a rebuild, and the rebuild throws away the list
 * content and builds it again from the model's current state. Cards are added in steps as the user
 * scrolls, from a copy of the tab's orders taken at the rebuild. Other pages are reached through
 * optional opener callbacks, and some follow-up work waits until this screen is the navigator's
 * top page again. Work that outlives a click runs in spawned coroutines, and those that touch the
 * screen after a wait hold it through a QPointer.
 */
#include "ui/online/online_orders_screen.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "core/online/online_order.h"
#include "core/online/order_status.h"
#include "data/store/pos_repository.h"
#include "data/images/file_share.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/online/online_order_detail.h"
#include "ui/online/online_pill.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A card that opens or ticks its order on a tap.
class OnlineCardFrame : public kit::Card
{
public:
    OnlineCardFrame(std::function<void()> tapped, QWidget *parent)
        : kit::Card(parent)
        , _tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release rather than press, and only if the pointer is still inside the card, so
    // dragging off before letting go cancels the tap. The callback runs while this card is still
    // handling its event, so it must not delete the card directly; the list rebuild is queued for
    // that reason.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _tapped)
            _tapped();
        kit::Card::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _tapped;
};

// A left-to-right row that wraps its pills: a plain flow of rows of at most `perRow`.
QWidget *onlinePillRows(const QList<core::OnlineChip> &chips, QWidget *parent)
{
    // Rows are filled in order, three pills to a row: seven chips give rows of 3, 3 and 1. An
    // empty list creates no row and returns an empty widget, which still takes its place in the
    // card's bottom line.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QHBoxLayout *row = nullptr;
    int inRow = 0;
    for (const core::OnlineChip &chip : chips) {
        // The null test starts the first row; after that a new row starts when the current one
        // holds three pills.
        if (!row || inRow == 3) {
            row = new QHBoxLayout;
            row->setSpacing(4);
            column->addLayout(row);
            inRow = 0;
        }
        row->addWidget(new OnlinePill(chip, box));
        ++inRow;
    }
    // The row pointer is null when there were no chips. Otherwise it is the last row, whose
    // stretch keeps one or two leftover pills at the left instead of spreading them.
    if (row)
        row->addStretch(1);
    return box;
}

// The button shows an icon and no text, so the tip also serves as its accessible name. The icon is
// white because these buttons sit on the brand-coloured bar. The key becomes the object name by
// which the widget can be looked up.
QToolButton *onlineBarButton(const QString &key, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setIcon(materialIcon(icon, Qt::white));
    return b;
}

} // namespace

// The reason, tracking and confirmation dialogs of the actions.
class OnlineOrdersScreen::DialogPrompts final : public OnlineOrderPrompts
{
public:
    explicit DialogPrompts(QWidget *screen)
        : _screen(screen)
    {}

    // Builds a one-field dialog and suspends until it closes. Back gives no value, while OK gives
    // the trimmed text, which can be an empty string; callers must tell "cancelled" from
    // "confirmed but blank". The prompt is taken by value so that it lives in the coroutine frame.
    QCoro::Task<std::optional<QString>> askText(core::OnlinePrompt prompt) override
    {
        auto *dialog = new ModalDialog;
        dialog->setObjectName(QStringLiteral("online-ask"));
        kit::setRole(dialog->card(), QStringLiteral("dialogCard"));
        auto *column = new QVBoxLayout(dialog->card());
        auto *title = new QLabel(prompt.title, dialog->card());
        kit::setRole(title, QStringLiteral("dialogTitle"));
        column->addWidget(title);
        auto *field = new kit::TextField(prompt.label, dialog->card());
        field->setObjectName(QStringLiteral("online-ask-field"));
        field->edit()->setMaxLength(prompt.maxLength);
        field->edit()->setPlaceholderText(prompt.hint);
        column->addWidget(field);
        auto *buttons = new QHBoxLayout;
        auto *back = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ກັບຄືນ"), dialog->card());
        back->setObjectName(QStringLiteral("online-ask-back"));
        auto *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), dialog->card());
        ok->setObjectName(QStringLiteral("online-ask-ok"));
        buttons->addStretch(1);
        buttons->addWidget(back);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        dialog->setDefaultButton(ok);
        dialog->setInitialFocus(field->edit());
        // Both buttons end the dialog through done(), and the flag passed there is what the result
        // callback below receives as its yes argument.
        QObject::connect(back, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
        QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
        // The field is a child of the dialog's card, so its text has to be read in this callback,
        // where the dialog is handed over, and not after the wait has finished.
        auto shown = dialogValue<QString>(dialog, dialogContext(_screen), [field](const ModalDialog &, bool yes) {
            return yes ? std::optional<QString>(field->text().trimmed()) : std::nullopt;
        });
        co_return co_await shown;
    }

    QCoro::Task<bool> confirm(QString title, QString text, QString yesLabel, bool danger, QString noLabel) override
    {
        // The colour is overridden only for dangerous actions; otherwise the default of the
        // options stays. The dialog is held in a QPointer and tested before it is named, since it
        // may be null.
        ActionDialogOptions options;
        options.actionLabel = yesLabel;
        options.closeLabel = noLabel;
        if (danger)
            options.color = QColor(0xC6, 0x28, 0x28);
        QPointer<ModalDialog> dialog = showActionDialog(_screen, QStringLiteral("help_outline"), text, title, options);
        if (dialog)
            dialog->setObjectName(QStringLiteral("online-confirm"));
        co_return co_await dialogResult(dialog);
    }

private:
    // A guarded pointer, so it turns null by itself if the screen is destroyed while a prompt is
    // still in use.
    QPointer<QWidget> _screen;
};

// The built-in prompts are created even when the caller passes its own, because the model needs
// one of the two by reference. A caller's object is neither stored nor deleted here, so its
// ownership stays with the caller.
OnlineOrdersScreen::OnlineOrdersScreen(OnlineOrdersModel::Context context, Openers openers,
                                       OnlineOrderPrompts *prompts, QWidget *parent)
    : QWidget(parent)
    , _openers(std::move(openers))
    , _prompts(std::make_unique<DialogPrompts>(this))
    , _share(std::make_unique<DesktopShareUi>(this))
{
    setObjectName(QStringLiteral("onlineOrdersScreen"));
    // The model is a child of the screen and is deleted with it. Whatever works on it from outside
    // the widget tree, such as the detail sheet, has to be finished earlier.
    _model = new OnlineOrdersModel(std::move(context), prompts ? *prompts : *_prompts, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageBar bar = makePageBar(this, QStringLiteral("onlineBack"), QStringLiteral("ຮ້ານອອນລາຍ"));
    kit::setRole(bar.bar, QStringLiteral("brandBar"));
    kit::setRole(bar.title, QStringLiteral("onBrandTitle"));
    auto *live = onlineBarButton(QStringLiteral("open-live"), QStringLiteral("live_tv"), QStringLiteral("ໄລບ໌ CF"), bar.bar);
    _shareButton = onlineBarButton(QStringLiteral("online-share"), QStringLiteral("share"),
            QStringLiteral("ແບ່ງປັນລິ້ງຮ້ານ"), bar.bar);
    _settingsButton = onlineBarButton(QStringLiteral("online-settings"), QStringLiteral("settings"),
            QStringLiteral("ຕັ້ງຄ່າໜ້າຮ້ານ"), bar.bar);
    // The refresh: pulls the shop's changes and asks the storefront again; stays disabled, with
    // the bar under it running, until the storefront answers.
    _refreshButton = onlineBarButton(QStringLiteral("online-refresh"), QStringLiteral("refresh"),
            QStringLiteral("ໂຫຼດໃໝ່"), bar.bar);
    // Binds the platform's standard refresh key to the button. A disabled button ignores its
    // shortcut, so the key cannot start a second refresh while one is running.
    _refreshButton->setShortcut(QKeySequence::Refresh);
    bar.row->addWidget(_refreshButton);
    bar.row->addWidget(live);
    bar.row->addWidget(_shareButton);
    bar.row->addWidget(_settingsButton);
    layout->addWidget(bar.bar);
    connect(live, &QToolButton::clicked, this, [this] {
        if (_openers.live)
            _openers.live(this);
    });
    connect(_shareButton, &QToolButton::clicked, this, [this] {
        // The store information may not be there yet. The button is hidden in that state, but the
        // pointer is still tested before it is used.
        if (!_model->info())
            return;
        auto share = std::make_shared<data::FileShare>(_share.get());
        // The lambda captures nothing and takes its data as parameters, because a coroutine copies
        // parameters into its frame while captures would die with the temporary lambda. The shared
        // pointer in the frame keeps the FileShare alive until the share ends.
        base::spawn([](std::shared_ptr<data::FileShare> s, QString url) -> QCoro::Task<> {
            auto t = s->shareText(std::move(url));
            co_await t;
        }(share, _model->info()->url), QStringLiteral("storefront link share"));
    });
    connect(_settingsButton, &QToolButton::clicked, this, [this] {
        if (!_openers.settings)
            return;
        // The watch is set up before the page opens, so the return cannot be missed. Opening the
        // settings makes another page the top one, which the watch ignores; coming back triggers
        // the refresh that picks up edited settings.
        whenBackOnTop([this] { base::spawn(_model->refresh(), QStringLiteral("online orders refresh")); });
        _openers.settings(this);
    });

    connect(_refreshButton, &QToolButton::clicked, this, &OnlineOrdersScreen::refreshNow);
    _refreshing = new QProgressBar(this);
    _refreshing->setObjectName(QStringLiteral("online-refreshing"));
    // A range of 0 to 0 makes Qt draw a moving busy bar without a percentage, as the length of a
    // refresh is not known.
    _refreshing->setRange(0, 0);
    _refreshing->setTextVisible(false);
    _refreshing->setFixedHeight(3);
    _refreshing->hide();
    layout->addWidget(_refreshing);

    _stack = new QStackedWidget(this);
    // The order of the pages matters: rebuild() selects them by index, 0 for the loading pane and
    // 1 for the list.
    _stack->addWidget(makeLoadingPane(_stack, QStringLiteral("online-loading")));
    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(QStringLiteral("online-list"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // An empty placeholder that stays until the first rebuild with data swaps in real content.
    _scroll->setWidget(new QWidget);
    _stack->addWidget(_scroll);
    layout->addWidget(_stack, 1);

    _assist = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ສ້າງອໍເດີແທນລູກຄ້າ"), this);
    _assist->setObjectName(QStringLiteral("assist-new"));
    _assist->setIcon(materialIcon(QStringLiteral("add"), Qt::white));
    layout->addWidget(_assist);
    connect(_assist, &QPushButton::clicked, this, &OnlineOrdersScreen::assist);

    // Goes through the queue and not straight to rebuild(), because the signal can be raised by a
    // button that the rebuild is about to delete.
    connect(_model, &OnlineOrdersModel::changed, this, &OnlineOrdersScreen::scheduleRebuild);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Loads more cards once the view is within 400 pixels of the end: with a maximum of 2000,
        // any value from 1600 up adds the next step.
        if (value >= _scroll->verticalScrollBar()->maximum() - 400)
            addCards();
    });
    connect(_model, &OnlineOrdersModel::message, this, &OnlineOrdersScreen::showMessage);
    _model->start();
    // Called directly so the screen has its right state at once, either the loading pane or the
    // list. If start() already reported a change, the queued rebuild simply runs again later.
    rebuild();
}

// Ends an open detail sheet first. Its content works on this screen's model and its callbacks
// capture the screen, so it must not go on after either is gone.
OnlineOrdersScreen::~OnlineOrdersScreen()
{
    if (_detail)
        _detail->done(false);
}

void OnlineOrdersScreen::showMessage(const QString &text, bool error)
{
    // Messages can arrive from work that finishes late, so they are dropped when the screen is no
    // longer mounted.
    if (isMounted(this))
        showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Success);
}

// The box must keep a QHBoxLayout as its layout: rebuild() casts the layout to that type to append
// a repair button after the text.
QWidget *OnlineOrdersScreen::banner(const QString &role, const QString &icon, const QString &text, QWidget *parent)
{
    auto *box = new QFrame(parent);
    kit::setRole(box, role);
    auto *row = new QHBoxLayout(box);
    auto *glyph = new QLabel(materialGlyph(icon), box);
    glyph->setFont(materialFont(20));
    row->addWidget(glyph);
    auto *label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("online-banner-text"));
    label->setWordWrap(true);
    kit::setRole(label, QStringLiteral("noticeTextBold"));
    // The stretch gives the text the spare width, so a widget appended later ends up at the right
    // edge.
    row->addWidget(label, 1);
    return box;
}

// Reads the model's info without a test, so it may be called only when the info exists; rebuild()
// checks this before the call.
QWidget *OnlineOrdersScreen::buildLinkCard(QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(QStringLiteral("online-link"));
    auto *row = new QHBoxLayout;
    card->body()->addLayout(row);
    auto *icon = new QLabel(materialGlyph(QStringLiteral("storefront")), card);
    icon->setFont(materialFont(24));
    kit::setRole(icon, QStringLiteral("accent"));
    row->addWidget(icon);
    const QString url = _model->info()->url;
    QString shown = url;
    // Only the displayed text loses its leading http or https scheme. The copy button below uses
    // the full address.
    shown.remove(QRegularExpression(QStringLiteral("^https?://")));
    // Without an address the card shows a notice and gets no copy button. Admins see a variant
    // that points to the settings button, which is hidden from everyone else.
    if (url.isEmpty())
        shown = _model->isAdmin() ? QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງຊື່ລິ້ງຮ້ານ — ກົດ ⚙️") : QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງຊື່ລິ້ງຮ້ານ");
    auto *text = new QLabel(shown, card);
    text->setObjectName(QStringLiteral("online-link-text"));
    kit::setRole(text, QStringLiteral("strong"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (!url.isEmpty()) {
        auto *copy = new QToolButton(card);
        copy->setObjectName(QStringLiteral("online-copy-link"));
        copy->setToolTip(QStringLiteral("ສຳເນົາລິ້ງ"));
        copy->setAutoRaise(true);
        copy->setIcon(materialIcon(QStringLiteral("content_copy"), AppColors::textMuted()));
        row->addWidget(copy);
        // The address is captured by value, so the button copies what its own card shows even if
        // the model has changed since.
        connect(copy, &QToolButton::clicked, this, [this, url] {
            QApplication::clipboard()->setText(url);
            showMessage(QStringLiteral("ສຳເນົາລິ້ງແລ້ວ"), false);
        });
    }
    return card;
}

// Returns one of two widgets: a plain start button outside selection mode, or the full bar within
// it. The shown argument is the number of orders in the tab, not the number of cards built so far,
// so it may exceed what has been scrolled into view.
QWidget *OnlineOrdersScreen::buildBulkBar(QWidget *parent, int shown)
{
    if (!_model->selecting()) {
        auto *start = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເລືອກຫຼາຍອໍເດີ (ປະຕິເສດ / ລຶບ)"), parent);
        start->setObjectName(QStringLiteral("online-bulk-start"));
        start->setIcon(materialIcon(QStringLiteral("checklist"), AppColors::brandOrange()));
        connect(start, &QPushButton::clicked, this, [this] { _model->setSelecting(true); });
        return start;
    }
    auto *card = new kit::Card(parent, kit::Card::Look::Tint);
    card->setObjectName(QStringLiteral("online-bulk"));
    auto *row = new QHBoxLayout;
    card->body()->addLayout(row);
    auto *all = new QCheckBox(card);
    all->setObjectName(QStringLiteral("online-bulk-all"));
    all->setTristate(true);
    all->setCheckState(_model->allState());
    // Connected to clicked and not to a state signal, so setting the state from code does not
    // toggle anything. The model decides what the click means, and the next rebuild shows the
    // result through allState().
    connect(all, &QCheckBox::clicked, this, [this] { _model->toggleAll(); });
    row->addWidget(all);
    auto *count = new QLabel(QStringLiteral("ເລືອກແລ້ວ %1 / %2").arg(_model->selected().size()).arg(shown), card);
    count->setObjectName(QStringLiteral("online-bulk-count"));
    kit::setRole(count, QStringLiteral("strong"));
    row->addWidget(count, 1);
    // While a bulk action runs, a loading pane takes the place of the action buttons, so this bar
    // cannot start a second one. The close button stays available.
    if (_model->bulkBusy()) {
        row->addWidget(makeLoadingPane(card, QStringLiteral("online-bulk-busy")));
    } else {
        const bool any = !_model->selected().isEmpty();
        // The references captured here are valid because the helper is used only inside this
        // function. The click handler outlives it and therefore copies the action name. With
        // nothing selected the buttons are present but disabled.
        auto add = [&](const QString &key, kit::ButtonKind kind, const QString &text, const QString &action) {
            auto *b = kit::makeButton(kind, text, card);
            b->setObjectName(key);
            b->setEnabled(any);
            connect(b, &QPushButton::clicked, this,
                    [this, action] { base::spawn(_model->bulk(action), QStringLiteral("online bulk action")); });
            row->addWidget(b);
        };
        // Tab 1 lists the orders flagged as suspicious, so clearing the suspicion is offered only
        // there.
        if (_model->tab() == 1)
            add(QStringLiteral("online-bulk-trust"), kit::ButtonKind::Secondary, QStringLiteral("ບໍ່ສົງໄສ"),
                    QStringLiteral("trust"));
        add(QStringLiteral("online-bulk-reject"), kit::ButtonKind::Secondary, QStringLiteral("ປະຕິເສດ"),
                QStringLiteral("reject"));
        add(QStringLiteral("online-bulk-delete"), kit::ButtonKind::Danger, QStringLiteral("ລຶບ"), QStringLiteral("delete"));
    }
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), card);
    close->setObjectName(QStringLiteral("online-bulk-close"));
    connect(close, &QPushButton::clicked, this, [this] { _model->setSelecting(false); });
    row->addWidget(close);
    return card;
}

QWidget *OnlineOrdersScreen::buildCard(const base::Json &order, QWidget *parent)
{
    // The handlers below keep a copy of the id and not of the order. They ask the model again on a
    // tap, so a card never acts on outdated order data.
    const QString id = base::jAnyText(order, "id");
    auto *card = new OnlineCardFrame(
            [this, id] {
                if (_model->selecting())
                    _model->toggleSelected(id);
                else
                    openDetail(id);
            },
            parent);
    card->setObjectName(QStringLiteral("online-card"));
    card->setAccessibleName(id);
    auto *top = new QHBoxLayout;
    card->body()->addLayout(top);
    if (_model->selecting()) {
        auto *tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("online-card-tick"));
        tick->setChecked(_model->selected().contains(id));
        // The checkbox consumes its own mouse events, so a click on it does not also reach the
        // card's tap handler. Each click thus toggles the order once, whether it lands on the box
        // or elsewhere on the card.
        connect(tick, &QCheckBox::clicked, this, [this, id] { _model->toggleSelected(id); });
        top->addWidget(tick);
    }
    auto *number = new QLabel(core::shortOrderId(id), card);
    number->setObjectName(QStringLiteral("online-card-no"));
    kit::setRole(number, QStringLiteral("strong"));
    top->addWidget(number);
    const QString status = base::jAnyText(order, "status");
    top->addWidget(new OnlinePill(core::onlineStatusLabel(status), core::onlineStatusColor(status), {}, card));
    top->addStretch(1);
    // The time is stored as milliseconds since the epoch and shown in local time. A missing value
    // counts as 0 and shows the epoch itself, for example 01/01 07:00 at UTC+7.
    auto *time = new QLabel(
            QDateTime::fromMSecsSinceEpoch(base::jTruncated(order, "createdMs").value_or(0)).toString(QStringLiteral("dd/MM HH:mm")),
            card);
    kit::setRole(time, QStringLiteral("muted"));
    top->addWidget(time);

    const base::Json &customer = core::onlineMapOf(order, "customer");
    auto *who = new QLabel(base::jAnyText(customer, "name") + QStringLiteral(" · ") + base::jAnyText(customer, "province"), card);
    kit::setRole(who, QStringLiteral("strong"));
    card->body()->addWidget(who);
    auto *items = new QLabel(core::onlineItemsLine(order), card);
    items->setObjectName(QStringLiteral("online-card-items"));
    items->setWordWrap(true);
    // Caps the item text at two lines plus 2 pixels: a line spacing of 16 gives 34. Longer text is
    // cut off, which keeps the cards similar in height.
    items->setMaximumHeight(items->fontMetrics().lineSpacing() * 2 + 2);
    kit::setRole(items, QStringLiteral("muted"));
    card->body()->addWidget(items);

    auto *bottom = new QHBoxLayout;
    card->body()->addLayout(bottom);
    // Some chips depend on the buyer and the current time, so they are worked out when the card is
    // built and do not change until the next rebuild.
    bottom->addWidget(onlinePillRows(core::onlineCardChips(order, _model->buyerOf(order), _model->nowMs()), card), 1);
    auto *amount = new QLabel(
            core::onlineMoney(base::jNumberOf(order.value("total", base::Json())).value_or(0), _model->currency()), card);
    amount->setObjectName(QStringLiteral("online-card-total"));
    kit::setRole(amount, QStringLiteral("accentTitle"));
    bottom->addWidget(amount, 0, Qt::AlignBottom);
    return card;
}

// Merges bursts of changes: ten signals in a row set the flag once and cause one rebuild when
// control returns to the event loop. The delay also lets the click that caused the change finish
// before its button is deleted.
void OnlineOrdersScreen::scheduleRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(this, &OnlineOrdersScreen::rebuild, Qt::QueuedConnection);
}

// Builds the next step of up to 40 cards, starting at _built. With 100 orders, successive calls
// end at 40, 80 and 100, and further calls do nothing. Before the first rebuild with data there is
// no column, and the call returns.
void OnlineOrdersScreen::addCards()
{
    constexpr std::size_t kCardsPerStep = 40;
    if (!_cardColumn)
        return;
    QWidget *content = _cardColumn->parentWidget();
    const std::size_t end = std::min(_shown.size(), _built + kCardsPerStep);
    // Inserts before the column's last item, which is the stretch added by rebuild(). The index
    // runs over _shown and not the model's live list, so steps taken at different times neither
    // skip nor repeat an order.
    for (; _built < end; ++_built)
        _cardColumn->insertWidget(_cardColumn->count() - 1, buildCard(_shown[_built], content));
}

void OnlineOrdersScreen::rebuild()
{
    // Cleared first, so that a change reported while the rebuild is running queues another one
    // instead of being lost.
    _rebuildQueued = false;
    _shareButton->setVisible(_model->info() && !_model->info()->url.isEmpty());
    _settingsButton->setVisible(_model->isAdmin());
    // Creating an order for a customer needs the store's slug, and the button also gives way while
    // orders are being selected.
    _assist->setVisible(_model->info() && !_model->info()->slug.isEmpty() && !_model->selecting());
    if (_model->waiting()) {
        _stack->setCurrentIndex(0);
        // The old content, _shown and _cardColumn are left untouched here and still belong
        // together, so a scroll signal in this state remains harmless.
        return;
    }
    _stack->setCurrentIndex(1);
    // Remembered before the content is replaced, since the swap would otherwise send the user back
    // to the top after each change.
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    if (_model->offline()) {
        QWidget *b = banner(QStringLiteral("noticeOrange"), QStringLiteral("cloud_off"),
                QStringLiteral("ອອບລາຍ — ສະແດງຂໍ້ມູນລ່າສຸດໃນເຄື່ອງ"), content);
        b->setObjectName(QStringLiteral("online-offline"));
        column->addWidget(b);
    }
    if (_model->info())
        column->addWidget(buildLinkCard(content));
    // Problem orders are listed above the tabs whichever tab is selected.
    for (const base::Json &o : _model->problemOrders()) {
        QWidget *b = banner(QStringLiteral("noticeError"), QStringLiteral("warning"),
                core::shortOrderId(base::jAnyText(o, "id")) + QStringLiteral(" · ") + core::posProblem(o).value_or(QString()),
                content);
        b->setObjectName(QStringLiteral("online-problem"));
        auto *fix = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ແກ້ດຽວນີ້"), b);
        fix->setObjectName(QStringLiteral("online-fix"));
        // The order is captured by copy because the loop runs over a temporary list that is gone
        // by the time the button is clicked.
        connect(fix, &QPushButton::clicked, this,
                [this, o] { base::spawn(_model->fix(o), QStringLiteral("online order repair")); });
        static_cast<QHBoxLayout *>(b->layout())->addWidget(fix);
        column->addWidget(b);
    }

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    const auto counts = _model->tabCounts();
    for (int t = 0; t < core::kOnlineTabCount; ++t) {
        QPushButton *chip = kit::makeChip(QStringLiteral("online-tab-%1").arg(t),
                core::onlineTabChipText(t, counts[std::size_t(t)]), content);
        kit::selectChip(chip, t == _model->tab());
        connect(chip, &QPushButton::clicked, this, [this, t] { _model->selectTab(t); });
        tabs->addWidget(chip);
    }
    tabs->addStretch(1);
    column->addLayout(tabs);

    // This snapshot is kept as a member because addCards() goes on reading it on later scrolls,
    // long after this function has returned.
    _shown = _model->tabOrders();
    const std::vector<base::Json> &shown = _shown;
    const int tab = _model->tab();
    if (tab == 1 && !shown.empty()) {
        QWidget *b = banner(QStringLiteral("noticeOrange"), QStringLiteral("smart_toy"),
                QStringLiteral("ອໍເດີທີ່ລະບົບສົງໄສວ່າເປັນບອດ/ສະແປມ (ສະລິບຊ້ຳ · ເຄື່ອງດຽວສັ່ງຫຼາຍ). ກວດແລ້ວເປັນລູກຄ້າແທ້ ກົດ \"ບໍ່ສົງໄສ\""),
                content);
        b->setObjectName(QStringLiteral("online-suspect"));
        column->addWidget(b);
    }
    // Bulk work is offered in tabs 0 and 1 only, and an empty tab has nothing to select.
    if ((tab == 0 || tab == 1) && !shown.empty())
        column->addWidget(buildBulkBar(content, int(shown.size())));
    if (tab == 2 && !shown.empty()) {
        auto *print = kit::makeButton(kit::ButtonKind::Secondary,
                QStringLiteral("ພິມໃບຕິດພັດສະດຸທັງໝົດ (%1)").arg(shown.size()), content);
        print->setObjectName(QStringLiteral("online-print-all"));
        print->setIcon(materialIcon(QStringLiteral("print"), AppColors::brandOrange()));
        // The orders are read again at the click and cover the whole tab, including those whose
        // cards have not been built. The number in the label dates from the rebuild.
        connect(print, &QPushButton::clicked, this, [this] { printLabels(_model->tabOrders()); });
        column->addWidget(print);
    }
    if (shown.empty()) {
        auto *empty = new kit::StateView(kit::StateView::Kind::Empty, QStringLiteral("inbox"), core::onlineEmptyText(tab), content);
        empty->setObjectName(QStringLiteral("online-empty"));
        column->addWidget(empty);
    }
    // Has to stay the last item of the column, because cards are inserted just before it. It also
    // pushes a short list to the top.
    column->addStretch(1);
    // The new column and a zero count are set before the old content is deleted. A scroll signal
    // raised by the swap then adds cards to the new column and cannot reach the deleted one.
    _cardColumn = column;
    _built = 0;
    addCards();

    // Queued: no button of the old content is inside its own click here.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    // The scroll bar limits the value to its current range, so a list that became shorter ends at
    // its new bottom.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// Shared by the print-all button and the detail sheet. Turns the orders into labels in the order
// given and hands them to the opener; without an opener it returns before reading any settings.
void OnlineOrdersScreen::printLabels(std::vector<base::Json> orders)
{
    if (!_openers.printLabels)
        return;
    // The sender is the shop: its configuration and storefront settings, read at each print.
    data::PosRepository &repo = _model->repository();
    const base::Json shop = repo.documents().shopConfig();
    // A missing storefront document is replaced by an empty object, so building the labels still
    // gets an object to read from.
    const base::Json storefront =
            repo.documents()
                    .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                    .value_or(base::Json::object());
    const QString url = _model->info() ? _model->info()->url : QString();
    QList<core::ShippingLabel> labels;
    for (const base::Json &o : orders)
        labels << core::shippingLabelFor(o, shop, storefront, url);
    _openers.printLabels(this, std::move(labels));
}

// Opens the page for ordering on a customer's behalf with the store's address, or an empty string
// if no info is loaded. On return it pulls the data and then selects tab 0, in that order, so the
// tab is shown after the new order has had a chance to arrive.
void OnlineOrdersScreen::assist()
{
    if (!_openers.assist)
        return;
    whenBackOnTop([this] {
        base::spawn([](QPointer<OnlineOrdersScreen> s) -> QCoro::Task<> {
            auto pull = s->_model->repository().pullNow();
            co_await pull;
            // The screen may have been closed during the pull, so the guarded pointer is tested
            // again before use.
            if (s)
                s->_model->selectTab(0);
        }(QPointer<OnlineOrdersScreen>(this)), QStringLiteral("online orders after an assisted order"));
    });
    _openers.assist(this, _model->info() ? _model->info()->url : QString());
}

void OnlineOrdersScreen::refreshNow()
{
    // The button's enabled state doubles as the "refresh running" flag, so a call that does not
    // come from a click is turned away too.
    if (!_refreshButton->isEnabled())
        return;
    _refreshing->show();
    _refreshButton->setEnabled(false);
    base::spawn([](QPointer<OnlineOrdersScreen> s) -> QCoro::Task<> {
        auto refresh = s->_model->refresh();
        co_await refresh;
        // If the screen was destroyed during the wait, its bar and button went with it and there
        // is nothing left to restore.
        if (!s)
            co_return;
        s->_refreshing->hide();
        s->_refreshButton->setEnabled(true);
    }(QPointer<OnlineOrdersScreen>(this)), QStringLiteral("online orders refresh"));
}

// Runs the callback once, the next time this screen becomes the navigator's top page. Call it
// before opening the other page. Without a navigator the callback is dropped and never runs.
void OnlineOrdersScreen::whenBackOnTop(std::function<void()> then)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // The handler must know its own connection to end it, but that exists only after connect()
    // returns. The shared holder is captured empty and filled by the assignment.
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = connect(nav, &Navigator::topChanged, this, [this, link, then = std::move(then)](QWidget *top) {
        if (top != this)
            return;
        // Disconnected before the callback runs, so that a page change caused by the callback
        // cannot start it a second time.
        QObject::disconnect(*link);
        then();
    });
}

void OnlineOrdersScreen::openDetail(const QString &id)
{
    // Keeps at most one sheet open: an earlier one is closed before the new one is made.
    if (_detail)
        _detail->done(false);
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("online-detail"));
    sheet->setDraggable({0.92, 0.5, 0.95});
    kit::setRole(sheet->card(), QStringLiteral("sheetCard"));
    auto *column = new QVBoxLayout(sheet->card());
    column->setContentsMargins(0, 0, 0, 0);
    // The sheet uses the same model as the list, so a change made in it that the model reports
    // also rebuilds the cards behind it.
    auto *detail = new OnlineOrderDetail(*_model, id, sheet->card());
    detail->onPrint = [this](std::vector<base::Json> orders) { printLabels(std::move(orders)); };
    connect(detail, &OnlineOrderDetail::shareRequested, this, [this](const QString &text) {
        auto share = std::make_shared<data::FileShare>(_share.get());
        base::spawn([](std::shared_ptr<data::FileShare> s, QString t) -> QCoro::Task<> {
            auto shared = s->shareText(std::move(t));
            co_await shared;
        }(share, text), QStringLiteral("order link share"));
    });
    column->addWidget(detail);
    // Remembered so that the next openDetail() and the destructor can close the sheet.
    _detail = sheet;
    sheet->open(this);
}

} // namespace ui

#include "moc_online_orders_screen.cpp"
