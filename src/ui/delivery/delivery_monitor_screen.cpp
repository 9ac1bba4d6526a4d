/*
 * Draws the delivery monitor and turns clicks into calls on its model. The model owns the order
 * lists and the writes; when it signals a change, a rebuild is queued, and that throws away the
 * whole card list and builds a new one for the chosen tab. A change in the "orders" documents
 * reloads the model, which leads back to the same path. When an action needs an answer, the model
 * asks through its prompts role, played here by modal dialogs unless the caller passed its own.
 * Handlers on the cards keep copies of what they need, because the cards and the model's lists are
 * replaced while the screen lives.
 */
#include "ui/delivery/delivery_monitor_screen.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/common/phone_links.h"
#include "core/money/shop_currency.h"
#include "core/online/delivery_view.h"
#include "core/print/transport/system_printing.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/online/online_pill.h"
#include "ui/kit/widgets/zoom_image_view.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The sign comes from the amount's own currency, so the text stays right for whatever currency the
// amount was built with.
QString deliveryMoney(const base::Money &v)
{
    return v.format() + QLatin1Char(' ') + core::ccySign(v.currency());
}

// A stored amount of the order as the money it shows, rounded once.
base::Money deliveryField(const base::Json &o, const char *key, const QString &currency)
{
    // A missing key and a value that does not read as a number both end as 0, so an order without
    // "deliveryFee" shows a zero fee instead of failing the card.
    const base::Json *v = base::jFind(o, key);
    return core::shopMoney(v ? base::jNumberOf(*v).value_or(0) : 0, currency);
}

// A row that runs `tapped` when clicked (none: a plain row).
class DeliveryRow : public QPushButton
{
public:
    // The constructor installs the QHBoxLayout that row() later casts to without a check.
    // Replacing the layout of a row with another kind would make that cast invalid.
    DeliveryRow(const QString &key, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(key);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
    }
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }
};

} // namespace

// Answers the model's questions with dialogs over the screen. The questions are coroutines that
// end when their dialog closes, while the progress calls return at once and leave their dialog
// open for later updates. Nothing here writes data; it hands back what the user chose.
class DeliveryMonitorScreen::DialogPrompts final : public DeliveryPrompts
{
public:
    DialogPrompts(QWidget *screen, QString currency)
        : _screen(screen)
        , _currency(std::move(currency))
    {}

    // Shared form behind cancelReason() and feeText(). An empty `line` leaves out the muted text
    // above the field, `danger` colours the accept button, and `number` turns on digit grouping
    // and also picks the wording of the back button.
    QCoro::Task<std::optional<QString>> textDialog(QString title, QString label, QString line, QString start,
                                                   QString okText, bool danger, bool number)
    {
        auto *dialog = new ModalDialog;
        kit::setRole(dialog->card(), QStringLiteral("dialogCard"));
        auto *column = new QVBoxLayout(dialog->card());
        auto *t = new QLabel(title, dialog->card());
        kit::setRole(t, QStringLiteral("dialogTitle"));
        column->addWidget(t);
        if (!line.isEmpty()) {
            auto *l = new QLabel(line, dialog->card());
            kit::setRole(l, QStringLiteral("muted"));
            column->addWidget(l);
        }
        auto *field = new kit::TextField(label, dialog->card());
        field->setObjectName(QStringLiteral("delivery-dialog-field"));
        field->setText(start);
        if (number) {
            field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // textEdited is sent for the user's typing and not for setText(), so writing the
            // grouped text back does not call this handler again. Connecting to textChanged
            // instead would make it re-enter itself.
            QObject::connect(field->edit(), &QLineEdit::textEdited, field, [field](const QString &text) {
                const QString grouped = core::groupThousands(text);
                if (grouped != text)
                    field->edit()->setText(grouped);
            });
        }
        column->addWidget(field);
        auto *row = new QHBoxLayout;
        auto *back = kit::makeButton(kit::ButtonKind::Text, number ? QStringLiteral("ຍົກເລີກ") : QStringLiteral("ກັບຄືນ"), dialog->card());
        auto *ok = kit::makeButton(danger ? kit::ButtonKind::Danger : kit::ButtonKind::Primary, okText, dialog->card());
        ok->setObjectName(QStringLiteral("delivery-dialog-ok"));
        row->addStretch(1);
        row->addWidget(back);
        row->addWidget(ok);
        column->addLayout(row);
        // The accept button is the default and the field has the first focus, so the user can type
        // straight away and confirm from the keyboard.
        dialog->setDefaultButton(ok);
        dialog->setInitialFocus(field->edit());
        QObject::connect(back, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
        QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
        // An accepted dialog gives the field's text even when it is empty, and a dialog that was
        // left gives none. The caller can therefore tell an empty entry from a withdrawn one;
        // trimming and parsing are left to it.
        auto shown = dialogValue<QString>(dialog, dialogContext(_screen), [field](const ModalDialog &, bool yes) {
            return yes ? std::optional<QString>(field->text()) : std::nullopt;
        });
        co_return co_await shown;
    }

    QCoro::Task<std::optional<QString>> cancelReason() override
    {
        // The task gets a name before it is awaited because GCC 12 destroys the temporaries of a
        // co_await expression twice, and the QString arguments here are such temporaries. Folding
        // the two lines into one would bring that back.
        auto t = textDialog(QStringLiteral("ຍົກເລີກອໍເດີຈັດສົ່ງ"), QStringLiteral("ເຫດຜົນ (ເຊັ່ນ: ໂທບໍ່ຮັບ, ລູກຄ້າຍົກເລີກ)"), {}, {},
                QStringLiteral("ຢືນຢັນຍົກເລີກ"), true, false);
        co_return co_await t;
    }
    QCoro::Task<std::optional<QString>> feeText(QString start, QString goodsLine) override
    {
        // The currency sign stands in the field's label, so the returned text holds just what was
        // in the field. The goods line is the muted text above the field.
        auto t = textDialog(QStringLiteral("ໃສ່ຄ່າຈັດສົ່ງ"),
                QStringLiteral("ຄ່າຈັດສົ່ງ (") + core::ccySign(_currency) + QLatin1Char(')'),
                std::move(goodsLine), std::move(start), QStringLiteral("ບັນທຶກ"), false, true);
        co_return co_await t;
    }
    QCoro::Task<std::optional<QString>> paymentMethod() override
    {
        auto *dialog = new ModalDialog;
        kit::setRole(dialog->card(), QStringLiteral("dialogCard"));
        auto *column = new QVBoxLayout(dialog->card());
        auto *t = new QLabel(QStringLiteral("ເລືອກວິທີຊຳລະເງິນ"), dialog->card());
        kit::setRole(t, QStringLiteral("dialogTitle"));
        column->addWidget(t);
        column->addWidget(new QLabel(QStringLiteral("ລູກຄ້າຊຳລະດ້ວຍວິທີໃດ?"), dialog->card()));
        auto *row = new QHBoxLayout;
        // Shared between the button handlers, which write it, and the reader below, which runs
        // when the dialog ends. Both hold their own reference to the string, so it lives as long
        // as either needs it.
        auto chosen = std::make_shared<QString>();
        // Captures locals by reference, which holds because it is called just below, before the
        // coroutine first suspends. The click handler it connects outlives this scope and so
        // captures by value.
        auto add = [&](const QString &text, const QString &icon, const QString &method, kit::ButtonKind kind) {
            auto *b = kit::makeButton(kind, text, dialog->card());
            if (!icon.isEmpty())
                b->setIcon(materialIcon(icon, Qt::white));
            QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, method] {
                *chosen = method;
                // The method is stored before the dialog is closed, since the reader looks at it
                // on closing. An empty method means refusal: the first button passes none, so it
                // ends with false and the answer is none, while "Cash" ends with true and is
                // returned.
                dialog->done(!method.isEmpty());
            });
            row->addWidget(b);
        };
        add(QStringLiteral("ຍົກເລີກ"), {}, {}, kit::ButtonKind::Text);
        // "Cash" and "Transfer" are the values the model receives, not display text. They must
        // stay as they are when the Lao captions change.
        add(QStringLiteral("ເງິນສົດ"), QStringLiteral("payments"), QStringLiteral("Cash"), kit::ButtonKind::Primary);
        add(QStringLiteral("ເງິນໂອນ"), QStringLiteral("qr_code"), QStringLiteral("Transfer"), kit::ButtonKind::Primary);
        column->addLayout(row);
        auto shown = dialogValue<QString>(dialog, dialogContext(_screen), [chosen](const ModalDialog &, bool yes) {
            return yes ? std::optional<QString>(*chosen) : std::nullopt;
        });
        co_return co_await shown;
    }
    QCoro::Task<bool> noShift() override
    {
        // The action button gives true, which the model takes as the wish to go back to the sale
        // screen. The help text spells out the steps for opening a shift there.
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ກັບໜ້າຂາຍ ໄປເປີດກະ");
        options.actionIcon = QStringLiteral("point_of_sale");
        options.help = QStringLiteral("ກັບໄປໜ້າຂາຍ → ເມນູ ☰ → ເປີດ / ປິດກະ → ໃສ່ເງິນທອນ → ກັບມາກົດຮັບເງິນອີກຄັ້ງ");
        QPointer<ModalDialog> d = showActionDialog(_screen, QStringLiteral("schedule"),
                QStringLiteral("ເປີດກະກ່ອນ ຈຶ່ງຮັບເງິນອໍເດີສົ່ງໄດ້ — ເງິນຈະໄດ້ເຂົ້າລິ້ນຊັກ ແລະ ຍອດຂາຍຂອງມື້ນີ້"),
                QStringLiteral("ຍັງບໍ່ໄດ້ເປີດກະ"), options);
        co_return co_await dialogResult(d);
    }
    QCoro::Task<bool> confirmSpamClean() override
    {
        // The text warns that the deletion is permanent, so this question belongs before the first
        // delete. The action button starts the clean and the close button answers false.
        ActionDialogOptions options;
        options.actionLabel = QStringLiteral("ເລີ່ມລຶບ");
        options.closeLabel = QStringLiteral("ຍົກເລີກ");
        options.color = QColor(0xB7, 0x1C, 0x1C);
        QPointer<ModalDialog> d = showActionDialog(_screen, QStringLiteral("cleaning_services"),
                QStringLiteral("ຈະລຶບ 'ບິນຈາກເວັບທີ່ຮ້ານຍັງບໍ່ໄດ້ຮັບ' ທັງໝົດ\n\n✅ ບິນທີ່ຮັບແລ້ວ · ບິນຂາຍໜ້າຮ້ານ · ບິນທີ່ຈ່າຍແລ້ວ — ບໍ່ຖືກແຕະ\n\n⚠️ ລຶບຖາວອນ ເອົາຄືນບໍ່ໄດ້"),
                QStringLiteral("🧹 ລ້າງອໍເດີສະແປມ"), options);
        co_return co_await dialogResult(d);
    }
    // Opens the dialog and returns without waiting, so the clean can go on and report through
    // setProgress(). The dialog ends through its stop button or through closeProgress().
    void showProgress(std::function<void()> stop) override
    {
        auto *dialog = new ModalDialog;
        dialog->setObjectName(QStringLiteral("delivery-progress"));
        // A dismissal from outside would hide the dialog while the clean went on, without `stop`
        // having run. Closing by the user therefore goes through the stop button.
        dialog->setDismissible(false);
        kit::setRole(dialog->card(), QStringLiteral("dialogCard"));
        auto *column = new QVBoxLayout(dialog->card());
        auto *t = new QLabel(QStringLiteral("ກຳລັງລ້າງ"), dialog->card());
        kit::setRole(t, QStringLiteral("dialogTitle"));
        column->addWidget(t);
        column->addWidget(makeLoadingPane(dialog->card(), QStringLiteral("delivery-progress-spinner")));
        _progressText = new QLabel(dialog->card());
        column->addWidget(_progressText);
        auto *stopButton = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຢຸດ"), dialog->card());
        stopButton->setObjectName(QStringLiteral("delivery-progress-stop"));
        QObject::connect(stopButton, &QPushButton::clicked, dialog, [dialog, stop] {
            // `stop` runs before the dialog closes, so the request to end is already made when the
            // dialog disappears. The handler holds its own copy of the function, as showProgress()
            // has long returned by then.
            stop();
            dialog->done(false);
        });
        column->addWidget(stopButton, 0, Qt::AlignRight);
        _progress = dialog;
        dialog->open(dialogContext(_screen));
    }
    void setProgress(const QString &text) override
    {
        // The label belongs to the dialog card and goes with it. After the user pressed stop, a
        // late progress text finds a null pointer and is dropped.
        if (_progressText)
            _progressText->setText(text);
    }
    void closeProgress() override
    {
        // The stop button may already have finished this dialog, and it may still exist at that
        // moment. Checking both the pointer and isFinished() keeps done() from being called a
        // second time.
        if (_progress && !_progress->isFinished())
            _progress->done(false);
    }
    void showError(const QString &error) override { showErrorDialog(_screen, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), error); }

private:
    // Guarded pointers, because these widgets can be destroyed while a coroutine or a progress
    // update still refers to this object. They read as null afterwards.
    QPointer<QWidget> _screen;
    QString _currency;
    QPointer<ModalDialog> _progress;
    QPointer<QLabel> _progressText;
};

// The order matters here: the dialogs read the currency from `context` in the initializer list,
// before the body moves `context` into the model. The model comes next, since the widgets and
// connections below use it.
DeliveryMonitorScreen::DeliveryMonitorScreen(DeliveryMonitorModel::Context context,
        BillViewer viewBill, const LocaleNotifier &locale, DeliveryPrompts *prompts,
        core::UrlOpener *urls, QWidget *parent)
    : QWidget(parent)
    , _locale(locale)
    , _dialogs(std::make_unique<DialogPrompts>(this, context.finance.code()))
    , _viewBill(std::move(viewBill))
    , _urls(urls)
{
    setObjectName(QStringLiteral("deliveryMonitorScreen"));
    // Taken before `context` is moved from. The reference names the repository itself and not the
    // context, so it stays good for the subscription below.
    data::PosRepository &repo = context.repository;
    // Passed prompts take the place of the dialogs completely, though the dialogs object is still
    // made. The model is a child of the screen and is deleted with it.
    _model = new DeliveryMonitorModel(std::move(context), prompts ? *prompts : *_dialogs, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title starts empty and is filled by retitle(), at the end of this constructor and again
    // on each locale change.
    PageBar bar = makePageBar(this, QStringLiteral("deliveryBack"), QString());
    kit::setRole(bar.bar, QStringLiteral("brandBar"));
    kit::setRole(bar.title, QStringLiteral("onBrandTitle"));
    _title = bar.title;
    _title->setObjectName(QStringLiteral("delivery-title"));
    auto *clean = new QToolButton(bar.bar);
    clean->setObjectName(QStringLiteral("delivery-clean"));
    clean->setToolTip(QStringLiteral("ລ້າງອໍເດີສະແປມ"));
    clean->setAutoRaise(true);
    clean->setIcon(materialIcon(QStringLiteral("cleaning_services"), Qt::white));
    // Deleting web orders for good is a void: offered to whom may void a bill.
    clean->setVisible(_model->canVoid());
    connect(clean, &QToolButton::clicked, this, [this] { base::spawn(_model->cleanSpam(), QStringLiteral("spam clean")); });
    bar.row->addWidget(clean);
    layout->addWidget(bar.bar);
    _tabs = new QWidget(this);
    auto *tabRow = new QHBoxLayout(_tabs);
    // The position in this array is the tab index handed to selectTab() and on to the model's
    // tabOrders(), so the order must match the order of the model's three lists.
    const QString tabNames[] = {QStringLiteral("ກຳລັງດຳເນີນ"), QStringLiteral("ສຳເລັດ"), QStringLiteral("ຍົກເລີກ")};
    for (int t = 0; t < 3; ++t) {
        QPushButton *chip = kit::makeChip(QStringLiteral("delivery-tab-%1").arg(t), tabNames[t], _tabs);
        connect(chip, &QPushButton::clicked, this, [this, t] { selectTab(t); });
        tabRow->addWidget(chip);
    }
    tabRow->addStretch(1);
    layout->addWidget(_tabs);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // A placeholder that the first rebuild() takes out and deletes, like any later content.
    _scroll->setWidget(new QWidget);
    layout->addWidget(_scroll, 1);

    connect(_model, &DeliveryMonitorModel::changed, this, &DeliveryMonitorScreen::scheduleRebuild);
    connect(_model, &DeliveryMonitorModel::message, this, &DeliveryMonitorScreen::showMessage);
    // The request can come after an awaited dialog, when another page may have been opened on top.
    // Popping without this check would remove that page instead of this one.
    connect(_model, &DeliveryMonitorModel::leaveRequested, this, [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
    });
    // Subscribed to "orders" alone. Whichever order changed, the whole model is loaded again, so
    // the document id passed in is ignored.
    repo.documents().changes(
            this, [this](const QString &) { _model->load(); }, QStringLiteral("orders"));
    connect(&_locale, &LocaleNotifier::changed, this, &DeliveryMonitorScreen::retitle);
    retitle();
    _model->load();
    // Called directly so the screen has its content before the event loop runs. If load() has also
    // queued a rebuild, that one still runs later and simply draws the same lists again.
    rebuild();
}

// Defined here because destroying the unique_ptr needs the full DialogPrompts type, which the
// header just declares.
DeliveryMonitorScreen::~DeliveryMonitorScreen() = default;

void DeliveryMonitorScreen::retitle()
{
    _title->setText(AppLocale::get(QStringLiteral("delivery"), _locale.value()));
}

void DeliveryMonitorScreen::selectTab(int tab)
{
    // tabOrders() indexes its array without a check, so the range is enforced here: -1 becomes 0
    // and 5 becomes 2.
    _tab = std::clamp(tab, 0, 2);
    scheduleRebuild();
}

// The text is remembered even when no bar can be shown, so lastMessage() also works for a screen
// that is not mounted. A duration of 0 falls back to the default of the message bar.
void DeliveryMonitorScreen::showMessage(const QString &text, bool error, int durationMs)
{
    _lastMessage = text;
    if (isMounted(this))
        showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Success,
                durationMs > 0 ? durationMs : MessageBarHost::defaultDurationMs);
}

// Collapses a burst of changes into one redraw: of three calls before the event loop turns, the
// first queues the rebuild and the other two return at the flag.
void DeliveryMonitorScreen::scheduleRebuild()
{
    if (_queued)
        return;
    _queued = true;
    // Queued rather than called, because a change can arise inside the click handler of a card's
    // button, and rebuild() deletes that very card. The handler gets to return first.
    QMetaObject::invokeMethod(this, &DeliveryMonitorScreen::rebuild, Qt::QueuedConnection);
}

void DeliveryMonitorScreen::rebuild()
{
    // Cleared before the drawing starts, so a change that arrives from here on queues a fresh
    // rebuild instead of being lost.
    _queued = false;
    // The chips are recognised by object name, so the name pattern must stay the same as the one
    // used where they are created.
    for (auto *chip : _tabs->findChildren<QPushButton *>())
        kit::selectChip(chip, chip->objectName() == QStringLiteral("delivery-tab-%1").arg(_tab));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    // A reference into the model, used just while the cards are built. The cards copy the order
    // into their handlers and do not keep this reference.
    const std::vector<base::Json> &orders = _model->tabOrders(_tab);
    if (orders.empty()) {
        auto *empty = new QLabel(core::deliveryEmptyText(_tab), content);
        empty->setObjectName(QStringLiteral("delivery-empty"));
        empty->setAlignment(Qt::AlignCenter);
        kit::setRole(empty, QStringLiteral("muted"));
        column->addWidget(empty, 1);
    }
    for (const base::Json &o : orders)
        column->addWidget(buildCard(o, content));
    // Takes up the spare height, so a few cards stay at the top at their natural size instead of
    // being stretched over the view.
    column->addStretch(1);
    // takeWidget() hands ownership back to the caller, hence the delete. It takes the old cards
    // and their connections with it, so nothing outside may keep a pointer to a card across a
    // rebuild.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
}

// Builds one card from top to bottom: status, payment, phone, address, amounts, buttons. What to
// show for a status or payment is decided by the core functions; this code places the result and
// connects the clicks. The handlers act on the order as it was when the card was drawn.
QWidget *DeliveryMonitorScreen::buildCard(const base::Json &order, QWidget *parent)
{
    const QString id = base::jAnyText(order, "id");
    const QString status = core::deliveryStatusOf(order);
    const bool unpaid = core::deliveryUnpaid(order);
    auto *card = new kit::Card(parent);
    card->setObjectName(QStringLiteral("delivery-card"));
    card->setAccessibleName(id);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(materialGlyph(core::deliveryStatusIcon(status)), card);
    icon->setFont(materialFont(36));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *number = new QLabel(QStringLiteral("ບິນ: ") + id, card);
    kit::setRole(number, QStringLiteral("strong"));
    titles->addWidget(number);
    auto *pill = new OnlinePill(core::deliveryStatusLabel(status), core::deliveryStatusColor(status), {}, card);
    pill->setObjectName(QStringLiteral("delivery-status"));
    titles->addWidget(pill, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    // An order without a readable "dateMs" counts as 0, the start of 1970, and so shows as 01/01
    // 07:00 on a till set to UTC+7.
    const qint64 ms = base::jTruncated(order, "dateMs").value_or(0);
    auto *time = new QLabel(QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm")), card);
    kit::setRole(time, QStringLiteral("muted"));
    header->addWidget(time, 0, Qt::AlignTop);
    card->body()->addLayout(header);

    const core::DeliveryPaymentLine pay = core::deliveryPaymentLine(order);
    auto *payRow = new QHBoxLayout;
    payRow->addWidget(new QLabel(QStringLiteral("ຈ່າຍເງິນ: "), card));
    auto *payPill = new OnlinePill(pay.text, pay.color, {}, card);
    payPill->setObjectName(QStringLiteral("delivery-payment"));
    payRow->addWidget(payPill);
    payRow->addStretch(1);
    if (pay.slip) {
        auto *slip = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເບິ່ງສະລິບ"), card);
        slip->setObjectName(QStringLiteral("delivery-slip"));
        // The slip text alone is copied for the handler, and it is decoded on the click in
        // showSlip(), so drawing the list does not pay for decoding images.
        const QString text = base::jAnyText(order, "slipImage");
        connect(slip, &QPushButton::clicked, this, [this, text] { showSlip(text); });
        payRow->addWidget(slip);
    }
    if (pay.confirm) {
        auto *confirm = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຢືນຢັນຈ່າຍແລ້ວ"), card);
        confirm->setObjectName(QStringLiteral("delivery-confirm"));
        // The order is captured by value because the reference passed to buildCard() points into
        // the model's list, which a reload replaces. The model's actions take it by value too, so
        // a running task does not depend on this card.
        connect(confirm, &QPushButton::clicked, this,
                [this, order] { base::spawn(_model->markPaid(order), QStringLiteral("delivery payment confirmed")); });
        payRow->addWidget(confirm);
    }
    card->body()->addLayout(payRow);

    const base::Json *phoneValue = base::jFind(order, "customerPhone");
    // A phone counts only when it is stored as a string; a number or a missing value shows "-". A
    // string of spaces is shown as it is but gets no call label and no click handler, due to the
    // trimmed test below.
    const QString phone = phoneValue && phoneValue->is_string() ? QString::fromStdString(phoneValue->get<std::string>()) : QString();
    auto *phoneRow = new DeliveryRow(QStringLiteral("delivery-phone"), card);
    phoneRow->row()->addWidget(new QLabel(QStringLiteral("ລູກຄ້າ: ") + (phoneValue && phoneValue->is_string() ? phone : QStringLiteral("-")), phoneRow), 1);
    if (!phone.trimmed().isEmpty()) {
        auto *call = new QLabel(QStringLiteral("ໂທ"), phoneRow);
        call->setObjectName(QStringLiteral("delivery-call"));
        kit::setRole(call, QStringLiteral("strong"));
        phoneRow->row()->addWidget(call);
        connect(phoneRow, &QPushButton::clicked, this, [this, phone] { callCustomer(phone); });
    }
    card->body()->addWidget(phoneRow);

    const core::DeliveryAddressRow address = core::deliveryAddressRow(order);
    auto *addressRow = new DeliveryRow(QStringLiteral("delivery-address"), card);
    auto *addressText = new QLabel(address.text, addressRow);
    addressText->setObjectName(QStringLiteral("delivery-address-text"));
    addressText->setWordWrap(true);
    addressRow->row()->addWidget(addressText, 1);
    if (!address.trailing.isEmpty()) {
        auto *go = new QLabel(address.trailing, addressRow);
        go->setObjectName(QStringLiteral("delivery-address-go"));
        kit::setRole(go, QStringLiteral("strong"));
        addressRow->row()->addWidget(go);
    }
    // The click follows tappable() and not the trailing label, which is tested separately above. A
    // row that is not tappable stays visible but does nothing.
    if (address.tappable())
        connect(addressRow, &QPushButton::clicked, this, [this, order] { openLocation(order); });
    card->body()->addWidget(addressRow);

    auto *fee = new QLabel(QStringLiteral("ຄ່າຈັດສົ່ງ: ")
                    + deliveryMoney(deliveryField(order, "deliveryFee", _model->currency())),
            card);
    fee->setObjectName(QStringLiteral("delivery-fee"));
    card->body()->addWidget(fee);
    auto *total = new QLabel(QStringLiteral("ລວມທັງໝົດ: ")
                    + deliveryMoney(deliveryField(order, "finalAmount", _model->currency())),
            card);
    total->setObjectName(QStringLiteral("delivery-total"));
    kit::setRole(total, QStringLiteral("strong"));
    card->body()->addWidget(total);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *bill = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເບິ່ງບິນ"), card);
    bill->setObjectName(QStringLiteral("delivery-bill"));
    bill->setIcon(materialIcon(QStringLiteral("receipt"), AppColors::brandOrange()));
    // An empty viewer is allowed; the button then stays on the card and the click does nothing.
    connect(bill, &QPushButton::clicked, this, [this, order] {
        if (_viewBill)
            _viewBill(this, order);
    });
    buttons->addWidget(bill);
    // A closed order keeps just the bill button. Fee, payment, next step and cancel are offered
    // for open orders.
    if (!core::deliveryClosed(status)) {
        // With no fee yet, the button is a primary one asking for it. Once the fee is above 0 it
        // turns secondary and carries the amount, so the same button serves for entering and for
        // changing it.
        const base::Money fee = deliveryField(order, "deliveryFee", _model->currency());
        auto *feeButton = kit::makeButton(fee.isPositive() ? kit::ButtonKind::Secondary : kit::ButtonKind::Primary,
                fee.isPositive() ? QStringLiteral("ຄ່າສົ່ງ: ") + fee.format() : QStringLiteral("ໃສ່ຄ່າສົ່ງ"), card);
        feeButton->setObjectName(QStringLiteral("delivery-fee-button"));
        connect(feeButton, &QPushButton::clicked, this,
                [this, order] { base::spawn(_model->setFee(order), QStringLiteral("delivery fee")); });
        buttons->addWidget(feeButton);
        if (unpaid) {
            auto *payButton = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຊຳລະເງິນ"), card);
            payButton->setObjectName(QStringLiteral("delivery-pay"));
            connect(payButton, &QPushButton::clicked, this, [this, order] {
                // pay() yields a bool, and this wrapper drops it to give base::spawn a plain task.
                // The lambda captures nothing and takes the model and order as parameters, since
                // parameters are copied into the coroutine frame while captures would die with the
                // temporary lambda.
                base::spawn([](QPointer<DeliveryMonitorModel> m, base::Json o) -> QCoro::Task<> {
                    auto t = m->pay(std::move(o));
                    co_await t;
                }(_model, order), QStringLiteral("delivery payment"));
            });
            buttons->addWidget(payButton);
        }
        // A status without a next step gives none, and the card then has no step button. Label and
        // icon come from the step itself, so they match the move being offered.
        if (const std::optional<core::DeliveryStep> next = core::deliveryNextStep(status)) {
            auto *step = kit::makeButton(kit::ButtonKind::Primary, next->label, card);
            step->setObjectName(QStringLiteral("delivery-step"));
            step->setIcon(materialIcon(next->icon, Qt::white));
            connect(step, &QPushButton::clicked, this,
                    [this, order] { base::spawn(_model->step(order), QStringLiteral("delivery status")); });
            buttons->addWidget(step);
        }
        // Cancelling depends on the same right as the spam clean in the page bar. Without it the
        // button is not created at all.
        if (_model->canVoid()) {
            auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), card);
            cancel->setObjectName(QStringLiteral("delivery-cancel"));
            kit::setRole(cancel, QStringLiteral("dangerText"));
            connect(cancel, &QPushButton::clicked, this,
                    [this, order] { base::spawn(_model->cancel(order), QStringLiteral("delivery cancel")); });
            buttons->addWidget(cancel);
        }
    }
    card->body()->addLayout(buttons);
    return card;
}

void DeliveryMonitorScreen::openLocation(const base::Json &order)
{
    // An order that yields no map link is passed over silently. A message appears when there is a
    // link but no opener was given, or the opener reports failure.
    const QUrl url = core::deliveryMapUrl(order);
    if (url.isEmpty())
        return;
    if (!_urls || !_urls->openUrl(url))
        showMessage(QStringLiteral("ເປີດແຜນທີ່ບໍ່ໄດ້"), false, 0);
}

void DeliveryMonitorScreen::callCustomer(const QString &phone)
{
    // The phone is outside input: the link carries its digits only.
    const QUrl tel = core::telUrl(phone);
    // The checks run left to right, so the opener is not touched when the number gives no link or
    // when there is no opener. The message shows the phone as stored, letting the cashier dial it
    // by hand.
    if (tel.isEmpty() || !_urls || !_urls->openUrl(tel))
        showMessage(QStringLiteral("ໂທບໍ່ໄດ້: ") + phone, false, 0);
}

void DeliveryMonitorScreen::showSlip(const QString &slip)
{
    // A slip that cannot be turned into an image gives none and ends in a message, so the viewer
    // below is opened with a real image.
    const std::optional<QImage> image = core::deliverySlipImage(slip);
    if (!image) {
        showMessage(QStringLiteral("ເປີດສະລິບບໍ່ໄດ້"), false, 0);
        return;
    }
    showZoomedImage(this, *image);
}

} // namespace ui

#include "moc_delivery_monitor_screen.cpp"
