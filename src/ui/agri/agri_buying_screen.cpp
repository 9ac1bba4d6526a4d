/*
 * Draws the crop-buying screen for the state of the session and runs its dialogs: opening with
 * capital, adding and deleting a purchase, closing, and the history. Control goes in a circle: a
 * dialog's confirm button starts a write on the model through startAgriWrite(), the change comes
 * back as a snapshot, and the model's changed signal makes redraw() build the view anew. The
 * dialogs themselves update nothing on the screen. They can outlive a redraw, so their callbacks
 * hold copied values and a guarded pointer to the model. The history has its own live query, which
 * ends with its dialog.
 */
#include "ui/agri/agri_buying_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/agri/crop_texts.h"
#include "core/docstore/watch/query_watch.h"
#include "core/money/thousands_formatter.h"
#include "ui/agri/agri_buying_model.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace ui {

namespace {

using core::CropBucket;

// A field for weights, prices and money, decimals allowed. The validator is a child of the field
// and is deleted with it. The text is turned into a number by core::cropInput() at the point of
// use, so new code should read a field the same way and not parse text() itself.
QLineEdit *agriNumberField(const QString &name, const QString &label, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    kit::nameInput(edit, label);
    return edit;
}

// A dialog of the screen: a title, a column for its content and a row of buttons.
struct AgriDialog
{
    ModalDialog *dialog;
    QVBoxLayout *content;
    QHBoxLayout *buttons;
};

// Builds the frame shared by the four session dialogs: the caller fills content and buttons, then
// calls open(). The dialog is made without a parent, so a caller that returned before open() would
// leave it undeleted. The scrolling body is named after the dialog: agriAddDialog gives
// agriAddDialogBody.
AgriDialog agriDialog(const QString &name, const QString &title)
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(name);
    dialog->setMaxCardWidth(520);
    auto *column = new QVBoxLayout(dialog->card());
    auto *heading = new kit::LaoLabel(title, kit::Tone::Title, dialog->card());
    heading->setObjectName(QStringLiteral("agriDialogTitle"));
    column->addWidget(heading);
    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog->setScrollBody(body, name + QStringLiteral("Body")), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    column->addLayout(buttons);
    return {dialog, content, buttons};
}

// Runs the write; closes the dialog once it is stored, or keeps it open with the error dialog.
QCoro::Task<> agriWrite(QPointer<ModalDialog> dialog, QPointer<QPushButton> button, std::function<QCoro::Task<>()> write,
                        std::function<void()> after)
{
    // Stays disabled during the wait, as a second press would store the same thing twice.
    if (button)
        button->setEnabled(false);
    // write() is called inside the try because it may throw while it starts, before there is a
    // task to wait for. The function object is a parameter held by this coroutine, so its captures
    // live until the write has ended.
    try {
        auto writing = write();
        co_await writing;
    } catch (const std::exception &e) {
        // The dialog stays open with what was typed, and the button works again for another
        // attempt. Both pointers are tested since the dialog can be closed during the wait.
        if (button)
            button->setEnabled(true);
        if (dialog)
            showErrorDialog(dialog, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        co_return;
    }
    // A dialog that has gone during the write does not stop it: the data is stored, but neither
    // done() nor after() runs. Otherwise the dialog is closed before after(), so a message shown
    // there does not compete with it.
    if (dialog) {
        dialog->done(true);
        if (after)
            after();
    }
}

// Starts agriWrite() and returns without waiting for the write to end. The plain pointers become
// guarded ones on the way in, so callers may pass the widgets they have in hand; after may be left
// out.
void startAgriWrite(ModalDialog *dialog, QPushButton *button, std::function<QCoro::Task<>()> write,
                    std::function<void()> after = {})
{
    base::spawn(agriWrite(dialog, button, std::move(write), std::move(after)), QStringLiteral("crop buying: write"));
}

// A purchase's card: a long press or a right click asks to delete it.
class AgriEntryCard : public QFrame
{
public:
    // onDelete is called without a test and must not be empty. The timer fires once per press,
    // after 600 ms: a press released at 300 ms asks nothing, one held for a second asks while the
    // button is still down.
    AgriEntryCard(std::function<void()> onDelete) : _onDelete(std::move(onDelete))
    {
        _hold.setSingleShot(true);
        _hold.setInterval(600);
        QObject::connect(&_hold, &QTimer::timeout, this, [this] { _onDelete(); });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        _hold.start();
        QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        _hold.stop();
        QFrame::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        event->accept();
        _onDelete();
    }

private:
    std::function<void()> _onDelete;
    QTimer _hold;
};

} // namespace

// The book is built before the model, which keeps a reference to it. The model is connected before
// the first redraw(), which shows the loading pane until the query answers for the first time.
AgriBuyingScreen::AgriBuyingScreen(core::FirebaseFirestore &docs, QString shopId, QString operatorName, base::Clock &clock, QWidget *parent)
    : QWidget(parent), _book(docs, std::move(shopId), clock), _clock(clock)
{
    setObjectName(QStringLiteral("agriBuyingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("agriBack"), QStringLiteral("🌾 ຮັບຊື້ພືດ (ສາງ)"));
    bar.title->setObjectName(QStringLiteral("agriTitle"));
    auto *history = new QToolButton(bar.bar);
    history->setObjectName(QStringLiteral("agriHistoryButton"));
    history->setToolTip(QStringLiteral("ປະຫວັດສາງ"));
    history->setIcon(materialIcon(QStringLiteral("history"), palette().color(QPalette::ButtonText)));
    history->setAutoRaise(true);
    bar.row->addWidget(history);
    layout->addWidget(bar.bar);
    auto *body = new QWidget(this);
    _body = new QVBoxLayout(body);
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    connect(history, &QToolButton::clicked, this, &AgriBuyingScreen::showHistory);
    _model = new AgriBuyingModel(_book, std::move(operatorName), clock, this);
    connect(_model, &AgriBuyingModel::changed, this, &AgriBuyingScreen::redraw);
    redraw();
}

AgriBuyingScreen::~AgriBuyingScreen() = default;

// Builds the whole view anew for each snapshot, so its widgets must hold no state worth keeping:
// the list, for one, starts again at its top. Open dialogs are not in _body and stay.
void AgriBuyingScreen::redraw()
{
    kit::clearLayout(_body);
    switch (_model->state()) {
    case AgriBuyingModel::State::Loading:
        _body->addWidget(makeLoadingPane(this, QStringLiteral("agriLoading")));
        return;
    case AgriBuyingModel::State::NoSession:
        _body->addWidget(openingView());
        return;
    case AgriBuyingModel::State::Running:
        _body->addWidget(runningView());
        return;
    }
}

QWidget *AgriBuyingScreen::openingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("agriOpenView"));
    auto *column = new QVBoxLayout(view);
    // The stretches of 1 here and 2 at the end split the spare height: of 300 pixels, 100 go above
    // and 200 below, so the block sits above the middle.
    column->addStretch(1);
    auto *icon = new QLabel(materialGlyph(QStringLiteral("warehouse")));
    icon->setFont(materialFont(64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *heading = new kit::LaoLabel(QStringLiteral("ຍັງບໍ່ໄດ້ເປີດສາງ"), kit::Tone::Title);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *hint = new kit::LaoLabel(QStringLiteral("ເປີດສາງ + ໃສ່ເງິນຕົ້ນທຶນ ເພື່ອເລີ່ມຮັບຊື້"), kit::Tone::Muted);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    auto *open = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເປີດສາງ"), view);
    open->setObjectName(QStringLiteral("agriOpen"));
    connect(open, &QPushButton::clicked, this, &AgriBuyingScreen::openSessionDialog);
    column->addWidget(open, 0, Qt::AlignCenter);
    column->addStretch(2);
    return view;
}

// Called only in the Running state, in which the model has a session; the dereference relies on
// that. The reference to the session is good for this call alone, as the next snapshot replaces
// the object behind it.
QWidget *AgriBuyingScreen::runningView()
{
    const core::CropSession &session = *_model->session();
    const core::CropFigures figures = _model->figures();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("agriRunningView"));
    auto *column = new QVBoxLayout(view);

    auto *summary = new QFrame;
    kit::setRole(summary, QStringLiteral("card"));
    auto *s = new QVBoxLayout(summary);
    auto *top = new QHBoxLayout;
    top->addWidget(new kit::LaoLabel(QStringLiteral("👛 ເງິນເຫຼືອໃນສາງ"), kit::Tone::Strong), 1);
    auto *weight = new kit::LaoLabel(QStringLiteral("ຮັບຊື້ ") + core::cropNumber(figures.totalWeightKg) + QStringLiteral(" kg"),
                                     kit::Tone::Strong);
    weight->setObjectName(QStringLiteral("agriTotalWeight"));
    top->addWidget(weight);
    s->addLayout(top);
    for (CropBucket b : core::kCropBuckets) {
        if (!figures.showsLine(b))
            continue;
        auto *row = new QHBoxLayout;
        row->addWidget(new kit::LaoLabel(core::cropBucketLabel(b), kit::Tone::Caption), 1);
        // An overspent bucket has a negative remainder and takes the error tone; exactly 0 still
        // takes the success tone.
        auto *value = new kit::LaoLabel(core::cropRemainingText(figures, b),
                                        figures.remaining.at(b).units() < 0 ? kit::Tone::Error : kit::Tone::Success);
        value->setObjectName(QStringLiteral("agriRemaining_") + QLatin1String(core::cropBucketKey(b)));
        row->addWidget(value);
        s->addLayout(row);
    }
    column->addWidget(summary);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    if (session.entries.empty()) {
        auto *empty = new kit::LaoLabel(QStringLiteral("ຍັງບໍ່ມີລາຍການຮັບຊື້\nກົດ + ດ້ານລຸ່ມ ເພື່ອຮັບຊື້"), kit::Tone::Muted);
        empty->setObjectName(QStringLiteral("agriEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // Together with the stretch after the cards, this keeps the hint in the middle; with
        // entries present, that later stretch alone pushes the cards to the top.
        rows->addStretch(1);
        rows->addWidget(empty);
    }
    const size_t n = session.entries.size();
    for (size_t i = 0; i < n; ++i) {
        // Takes the entries from the back, so the last in the session is on top: of three, card 0
        // shows entry 2 and card 2 shows entry 0. A copy is made because the card's callback can
        // run after the session has been replaced.
        const core::CropEntry entry = session.entries[n - 1 - i];
        QPointer<AgriBuyingScreen> self(this);
        auto *card = new AgriEntryCard([self, entry] {
            // The question is put off to the next turn of the event loop, when the card's own
            // mouse or timer handler has returned. The screen is checked again then, since it may
            // have gone in between.
            if (self)
                QTimer::singleShot(0, self, [self, entry] {
                    if (self)
                        self->deleteEntryDialog(entry);
                });
        });
        card->setObjectName(QStringLiteral("agriEntry_") + QString::number(i));
        kit::setRole(card, QStringLiteral("card"));
        auto *h = new QHBoxLayout(card);
        auto *text = new QVBoxLayout;
        text->addWidget(new kit::LaoLabel(entry.name, kit::Tone::Strong));
        text->addWidget(new kit::LaoLabel(core::cropEntrySubtitle(entry), kit::Tone::Caption));
        h->addLayout(text, 1);
        auto *amount = new kit::LaoLabel(core::cropEntryAmount(entry), kit::Tone::Success);
        amount->setObjectName(QStringLiteral("agriEntryAmount"));
        h->addWidget(amount);
        rows->addWidget(card);
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout;
    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຮັບຊື້"), view);
    add->setObjectName(QStringLiteral("agriAdd"));
    add->setIcon(materialIcon(QStringLiteral("add"), Qt::white));
    auto *close = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ປິດສາງ"), view);
    close->setObjectName(QStringLiteral("agriClose"));
    close->setIcon(materialIcon(QStringLiteral("stop"), palette().color(QPalette::ButtonText)));
    bottom->addWidget(add, 2);
    bottom->addWidget(close, 1);
    column->addLayout(bottom);
    connect(add, &QPushButton::clicked, this, &AgriBuyingScreen::addEntryDialog);
    connect(close, &QPushButton::clicked, this, &AgriBuyingScreen::closeSessionDialog);
    return view;
}

void AgriBuyingScreen::openSessionDialog()
{
    const AgriDialog d = agriDialog(QStringLiteral("agriOpenDialog"), QStringLiteral("📥 ເປີດສາງ — ເງິນຕົ້ນທຶນ"));
    std::array<QLineEdit *, 4> fields{};
    // The fields are read back by position, field i as kCropBuckets[i], so this table and that
    // array have to keep the same order.
    const std::pair<CropBucket, const char *> labels[] = {{CropBucket::CashKip, "ສົດ — ກີບ ₭"},
                                                          {CropBucket::CashBaht, "ສົດ — ບາດ"},
                                                          {CropBucket::TransferKip, "ໂອນ — ກີບ ₭"},
                                                          {CropBucket::TransferBaht, "ໂອນ — ບາດ"}};
    for (int i = 0; i < 4; ++i) {
        if (i == 0)
            d.content->addWidget(new kit::LaoLabel(QStringLiteral("💵 ເງິນສົດ"), kit::Tone::Strong));
        if (i == 2)
            d.content->addWidget(new kit::LaoLabel(QStringLiteral("🏦 ເງິນໂອນ"), kit::Tone::Strong));
        const QString label = QString::fromUtf8(labels[i].second);
        d.content->addWidget(new kit::LaoLabel(label, kit::Tone::Caption));
        fields[size_t(i)] = agriNumberField(QStringLiteral("agriCapital_") + QLatin1String(core::cropBucketKey(labels[i].first)),
                                            label, QStringLiteral("0"), d.dialog->card());
        d.content->addWidget(fields[size_t(i)]);
    }
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), d.dialog->card());
    cancel->setObjectName(QStringLiteral("agriOpenCancel"));
    auto *open = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເປີດສາງ"), d.dialog->card());
    open->setObjectName(QStringLiteral("agriOpenConfirm"));
    d.buttons->addWidget(cancel);
    d.buttons->addWidget(open);
    ModalDialog *dialog = d.dialog;
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<AgriBuyingModel> model = _model;
    connect(open, &QPushButton::clicked, dialog, [dialog, open, fields, model] {
        core::CropBuckets capital;
        // Capital is set in whole units while the fields allow decimals, so the amount is rounded
        // first; the cast alone would cut 1500.6 to 1500.
        for (size_t i = 0; i < 4; ++i)
            capital.set(core::kCropBuckets[i], qint64(base::roundHalfAway(core::cropInput(fields[i]->text()))));
        // The function has to return a task in both cases, so with no model it returns one that
        // ends at once. It is no coroutine itself: it only hands on the model's task, which has
        // its own copy of the capital as a parameter.
        startAgriWrite(dialog, open, [model, capital]() -> QCoro::Task<> {
            if (!model)
                return []() -> QCoro::Task<> { co_return; }();
            return model->open(capital);
        });
    });
    dialog->open(this);
}

// Takes one purchase: a listed crop or a typed name, weight, price, way of payment and currency.
// The choices live in a shared state and the chips only mirror it, so a click changes the state
// and then calls the local redraw.
void AgriBuyingScreen::addEntryDialog()
{
    const AgriDialog d = agriDialog(QStringLiteral("agriAddDialog"), QStringLiteral("🧾 ຮັບຊື້ສິນຄ້າ"));
    ModalDialog *dialog = d.dialog;
    struct AddState
    {
        QString chip;
        QString method = QStringLiteral("cash");
        QString ccy = QStringLiteral("LAK");
    };
    auto state = std::make_shared<AddState>();
    // The first crop is chosen at the start, so cropNames() must not be empty.
    state->chip = core::cropNames().front();
    auto *chipBox = new QWidget;
    auto *grid = new QGridLayout(chipBox);
    std::vector<QPushButton *> chips;
    QStringList names = core::cropNames();
    names << core::kCropCustom;
    for (int i = 0; i < names.size(); ++i) {
        const bool custom = names[i] == core::kCropCustom;
        QPushButton *chip = kit::makeChip(custom ? QStringLiteral("agriCrop_custom") : QStringLiteral("agriCrop_") + QString::number(i),
                                          custom ? QStringLiteral("+ ອື່ນໆ") : names[i], chipBox);
        chip->setProperty("crop", names[i]);
        // Four chips to a row: index 5 lands in row 1, column 1.
        grid->addWidget(chip, i / 4, i % 4);
        chips.push_back(chip);
    }
    d.content->addWidget(chipBox);
    auto *customName = new QLineEdit(d.dialog->card());
    customName->setObjectName(QStringLiteral("agriCustomName"));
    kit::nameInput(customName, QStringLiteral("ຊື່ສິນຄ້າ"));
    customName->setPlaceholderText(QStringLiteral("ຊື່ສິນຄ້າ"));
    d.content->addWidget(customName);
    d.content->addWidget(new kit::LaoLabel(QStringLiteral("ນ້ຳໜັກ (kg)"), kit::Tone::Caption));
    QLineEdit *weight = agriNumberField(QStringLiteral("agriWeight"), QStringLiteral("ນ້ຳໜັກ (kg)"), QString(), d.dialog->card());
    d.content->addWidget(weight);
    d.content->addWidget(new kit::LaoLabel(QStringLiteral("ລາຄາ / kg"), kit::Tone::Caption));
    QLineEdit *price = agriNumberField(QStringLiteral("agriPrice"), QStringLiteral("ລາຄາ / kg"), QString(), d.dialog->card());
    d.content->addWidget(price);
    auto *preview = new kit::LaoLabel(kit::Tone::Title);
    preview->setObjectName(QStringLiteral("agriPreview"));
    preview->setAlignment(Qt::AlignCenter);
    d.content->addWidget(preview);
    auto *payRow = new QHBoxLayout;
    // Both methods have to come before the currencies: the loop puts its gap in front of the first
    // currency by counting two chips. The flag tells which part of the state a chip belongs to.
    const std::tuple<const char *, const char *, bool, const char *> pays[] = {
            {"agriMethod_cash", "💵 ສົດ", true, "cash"},
            {"agriMethod_transfer", "🏦 ໂອນ", true, "transfer"},
            {"agriCcy_LAK", "₭ ກີບ", false, "LAK"},
            {"agriCcy_THB", "ບາດ", false, "THB"}};
    std::vector<QPushButton *> payChips;
    for (const auto &[name, label, isMethod, value] : pays) {
        if (!isMethod && payChips.size() == 2)
            payRow->addSpacing(16);
        QPushButton *chip = kit::makeChip(QLatin1String(name), QString::fromUtf8(label), d.dialog->card());
        chip->setProperty("isMethod", isMethod);
        chip->setProperty("value", QLatin1String(value));
        payRow->addWidget(chip);
        payChips.push_back(chip);
    }
    payRow->addStretch(1);
    d.content->addLayout(payRow);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), d.dialog->card());
    cancel->setObjectName(QStringLiteral("agriAddCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມ"), d.dialog->card());
    save->setObjectName(QStringLiteral("agriAddSave"));
    d.buttons->addWidget(cancel);
    d.buttons->addWidget(save);

    // Brings the dialog in line with the state and the typed text. It captures by value and is
    // copied into each connection; the copies still agree because they share the state and point
    // to the same widgets.
    auto redraw = [state, chips, payChips, customName, weight, price, preview, save] {
        for (QPushButton *c : chips)
            kit::selectChip(c, c->property("crop").toString() == state->chip);
        for (QPushButton *c : payChips)
            kit::selectChip(c, c->property("value").toString() == (c->property("isMethod").toBool() ? state->method : state->ccy));
        customName->setVisible(state->chip == core::kCropCustom);
        const double w = core::cropInput(weight->text());
        const core::UnitCost p(core::cropInput(price->text()));
        preview->setWrappedText(core::cropPreview(w, p, state->ccy));
        // Looks at weight and price only; a missing name is noticed when the button is pressed.
        save->setEnabled(core::cropCanAdd(w, p));
    };
    for (QPushButton *c : chips)
        connect(c, &QPushButton::clicked, dialog, [state, redraw, c] {
            state->chip = c->property("crop").toString();
            redraw();
        });
    // The conditional yields the field itself, so the one assignment writes either the method or
    // the currency.
    for (QPushButton *c : payChips)
        connect(c, &QPushButton::clicked, dialog, [state, redraw, c] {
            (c->property("isMethod").toBool() ? state->method : state->ccy) = c->property("value").toString();
            redraw();
        });
    connect(weight, &QLineEdit::textChanged, dialog, redraw);
    connect(price, &QLineEdit::textChanged, dialog, redraw);
    redraw();
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<AgriBuyingModel> model = _model;
    connect(save, &QPushButton::clicked, dialog, [dialog, save, state, customName, weight, price, model] {
        // Without a name the handler returns: the dialog stays open and nothing is written.
        const std::optional<QString> name = core::cropEntryName(state->chip, customName->text());
        if (!name)
            return;
        // Read and tested again at the press, so the write does not rely on the button's state.
        const double w = core::cropInput(weight->text());
        const core::UnitCost p(core::cropInput(price->text()));
        if (!core::cropCanAdd(w, p))
            return;
        // Copied out of the shared state, as the chips still react while the write runs and must
        // not alter it.
        const QString method = state->method, ccy = state->ccy;
        startAgriWrite(dialog, save, [model, n = *name, w, p, method, ccy]() -> QCoro::Task<> {
            if (!model)
                return []() -> QCoro::Task<> { co_return; }();
            return model->add(n, w, p, method, ccy);
        });
    });
    dialog->open(this);
}

// Asks before deleting one purchase. Other snapshots can arrive before the answer and shift the
// list, so the entry is later named to the book by its time and name, not by its position.
void AgriBuyingScreen::deleteEntryDialog(const core::CropEntry &entry)
{
    const AgriDialog d = agriDialog(QStringLiteral("agriDeleteDialog"), QStringLiteral("ລຶບລາຍການ?"));
    ModalDialog *dialog = d.dialog;
    auto *text = new kit::LaoLabel(entry.name + QStringLiteral(" — ") + core::cropNumber(entry.amount.toDouble()), kit::Tone::Body);
    text->setObjectName(QStringLiteral("agriDeleteText"));
    d.content->addWidget(text);
    auto *no = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ບໍ່"), dialog->card());
    no->setObjectName(QStringLiteral("agriDeleteNo"));
    auto *yes = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ລຶບ"), dialog->card());
    yes->setObjectName(QStringLiteral("agriDeleteYes"));
    d.buttons->addWidget(no);
    d.buttons->addWidget(yes);
    connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<AgriBuyingModel> model = _model;
    // Copied because the reference is good only during this call, while the button is pressed
    // later.
    const qint64 ms = entry.ms;
    const QString name = entry.name;
    connect(yes, &QPushButton::clicked, dialog, [dialog, yes, model, ms, name] {
        startAgriWrite(dialog, yes, [model, ms, name]() -> QCoro::Task<> {
            if (!model)
                return []() -> QCoro::Task<> { co_return; }();
            // remove() gives a Task<bool> and the write wants a Task<>, so a small coroutine waits
            // and drops the result: an entry already gone closes the dialog like one just deleted.
            // The task is passed as a parameter, which the coroutine keeps; a capture would be
            // lost with the temporary lambda.
            return [](QCoro::Task<bool> removing) -> QCoro::Task<> { co_await removing; }(model->remove(ms, name));
        });
    });
    dialog->open(this);
}

// Shows the closing summary and, once confirmed, stores it. The figures are worked out a single
// time, before the dialog is built, and the same copy goes into the labels and the write, so what
// is stored is what the operator read.
void AgriBuyingScreen::closeSessionDialog()
{
    const core::CropFigures figures = _model->figures(); // as they are now
    const AgriDialog d = agriDialog(QStringLiteral("agriCloseDialog"), QStringLiteral("📤 ປິດສາງ — ສະຫຼຸບ"));
    ModalDialog *dialog = d.dialog;
    d.content->addWidget(new kit::LaoLabel(QStringLiteral("⚖️ ນ້ຳໜັກສິນຄ້າທີ່ໄດ້:"), kit::Tone::Strong));
    auto *weights = new kit::LaoLabel(core::cropWeightLines(figures).join(QLatin1Char('\n')), kit::Tone::Body);
    weights->setObjectName(QStringLiteral("agriCloseWeights"));
    d.content->addWidget(weights);
    auto divider = [&] {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        kit::setRole(line, QStringLiteral("divider"));
        d.content->addWidget(line);
    };
    divider();
    d.content->addWidget(new kit::LaoLabel(QStringLiteral("💸 ຈ່າຍໄປທັງໝົດ:"), kit::Tone::Strong));
    auto *paid = new kit::LaoLabel(core::cropTwoLines(figures.paid), kit::Tone::Body);
    paid->setObjectName(QStringLiteral("agriClosePaid"));
    d.content->addWidget(paid);
    divider();
    d.content->addWidget(new kit::LaoLabel(QStringLiteral("💰 ເງິນທີ່ຍັງເຫຼືອ:"), kit::Tone::Strong));
    auto *left = new kit::LaoLabel(core::cropTwoLines(figures.remaining), kit::Tone::Success);
    left->setObjectName(QStringLiteral("agriCloseRemaining"));
    d.content->addWidget(left);
    auto *no = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍັງບໍ່ປິດ"), dialog->card());
    no->setObjectName(QStringLiteral("agriCloseCancel"));
    auto *yes = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຢືນຢັນ ປິດສາງ"), dialog->card());
    yes->setObjectName(QStringLiteral("agriCloseConfirm"));
    d.buttons->addWidget(no);
    d.buttons->addWidget(yes);
    connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<AgriBuyingModel> model = _model;
    // The message afterwards goes on the screen, since the dialog is closed by then; the pointer
    // is guarded because the screen may be gone too.
    connect(yes, &QPushButton::clicked, dialog, [dialog, yes, model, figures, screen = QPointer<QWidget>(this)] {
        startAgriWrite(
                dialog, yes,
                [model, figures]() -> QCoro::Task<> {
                    if (!model)
                        return []() -> QCoro::Task<> { co_return; }();
                    return model->close(figures);
                },
                [screen] { showMessageBar(screen, QStringLiteral("✅ ປິດສາງແລ້ວ — ບັນທຶກສະຫຼຸບ"), MessageKind::Success, 4000); });
    });
    dialog->open(this);
}

// Lists the closed sessions in a sheet at the bottom. It listens to a live query of its own, so
// the cards are rebuilt with each snapshot for as long as the sheet is open.
void AgriBuyingScreen::showHistory()
{
    auto *dialog = new ModalDialog(ModalDialog::Placement::Bottom);
    dialog->setObjectName(QStringLiteral("agriHistory"));
    dialog->setMaxCardWidth(720);
    dialog->setMaxCardHeightRatio(0.85);
    auto *column = new QVBoxLayout(dialog->card());
    auto *top = new QHBoxLayout;
    top->addWidget(new kit::LaoLabel(QStringLiteral("ປະຫວັດສາງ"), kit::Tone::Title, dialog->card()), 1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), dialog->card());
    close->setObjectName(QStringLiteral("agriHistoryClose"));
    top->addWidget(close);
    column->addLayout(top);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->addWidget(makeLoadingPane(body, QStringLiteral("agriHistoryLoading")));
    column->addWidget(dialog->setScrollBody(body, QStringLiteral("agriHistoryBody")), 1);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // Held by the destroyed handler below as well, so the listener outlives this method and lasts
    // as long as the dialog.
    auto listener = std::make_shared<core::SnapshotListener>();
    *listener = _book.closedSessions().snapshots()->listen(dialog, [rows, body](const core::QuerySnapshot &snapshot) {
        kit::clearLayout(rows);
        const std::vector<core::CropSession> sessions = data::CropSessionBook::sessionsOf(snapshot);
        if (sessions.empty()) {
            auto *none = new kit::LaoLabel(QStringLiteral("ຍັງບໍ່ມີສາງທີ່ປິດແລ້ວ"), kit::Tone::Muted, body);
            none->setObjectName(QStringLiteral("agriHistoryEmpty"));
            none->setAlignment(Qt::AlignCenter);
            rows->addWidget(none);
        }
        for (size_t i = 0; i < sessions.size(); ++i) {
            const core::CropSession &s = sessions[i];
            const core::CropFigures f = core::storedCropSummary(s);
            auto *card = new QFrame(body);
            card->setObjectName(QStringLiteral("agriHistoryCard_") + QString::number(i));
            kit::setRole(card, QStringLiteral("card"));
            auto *c = new QVBoxLayout(card);
            auto *when = new kit::LaoLabel(QStringLiteral("🏚 ") + core::cropClosedAt(s), kit::Tone::Strong);
            when->setObjectName(QStringLiteral("agriHistoryDate"));
            c->addWidget(when);
            for (const QString &line : core::cropWeightLines(f))
                c->addWidget(new kit::LaoLabel(line, kit::Tone::Body));
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            kit::setRole(line, QStringLiteral("divider"));
            c->addWidget(line);
            c->addWidget(new kit::LaoLabel(core::cropHistoryPaid(f), kit::Tone::Body));
            c->addWidget(new kit::LaoLabel(core::cropHistoryRemaining(f), kit::Tone::Success));
            rows->addWidget(card);
        }
        rows->addStretch(1);
    });
    // The query's callback holds bare pointers to the rows and the body, so it has to be cancelled
    // when the dialog that contains them goes.
    connect(dialog, &QObject::destroyed, dialog, [listener] { listener->cancel(); });
    dialog->open(this);
}

} // namespace ui

#include "moc_agri_buying_screen.cpp"
