/*
 * Builds a modal card with a title bar, a scrolling body and a footer, and ties it to the edit
 * model in a loop: inputs write into the model, its changedState() runs refresh(), and refresh()
 * restyles the inputs, chips, error line and save button from the model alone. The caller gets one
 * result. finish() reports it and closes the dialog, either with the server's order after a save
 * or with none from the back button; the destructor reports an empty one if nothing was reported
 * before.
 */
#include "ui/online/online_order_edit_screen.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "core/online/chat_address_parser.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/theme/courier_logo.h"
#include "ui/online/online_order_edit_model.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Takes only direct children, because deleting one also deletes its own children, and a recursive
// list would then hold dangling pointers. The layout is not a widget and stays behind for the
// caller to delete.
void clearEditLayout(QWidget *holder)
{
    for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
}

} // namespace

// The model is a child of the dialog and dies with it. args.api is dereferenced at once, so it
// must be set although the struct defaults it to null.
OnlineOrderEditScreen::OnlineOrderEditScreen(const OnlineOrderEditArgs &args, PageDone<OnlineOrderEditResult> done)
    : ModalDialog(Placement::Center)
    , _model(new OnlineOrderEditModel(args.order, *args.api, args.storefront, this))
    , _done(std::move(done))
{
    setObjectName(QStringLiteral("online-order-edit"));
    setMaxCardWidth(640);
    setMaxCardHeightRatio(0.95);
    setDismissible(false);
    kit::setRole(card(), QStringLiteral("dialogCard"));
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QFrame(card());
    kit::setRole(bar, QStringLiteral("brandBar"));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("edit-back"));
    back->setAutoRaise(true);
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), Qt::white));
    back->setProperty("pageBack", true); // Escape presses it
    // Leaving reports no order and drops whatever was typed.
    connect(back, &QToolButton::clicked, this, [this] { finish(std::nullopt); });
    barRow->addWidget(back);
    auto *title = new QLabel(_model->title(), bar);
    title->setObjectName(QStringLiteral("edit-title"));
    kit::setRole(title, QStringLiteral("onBrandTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    const base::Json &order = _model->order();
    if (base::jIsTrue(order, "customerEdited")) {
        auto *box = new QLabel(QStringLiteral("✏️ ລູກຄ້າແກ້ໄຂຂໍ້ມູນເອງ — ກວດຄືນກ່ອນແພັກເຄື່ອງ"), body);
        box->setWordWrap(true);
        kit::setRole(box, QStringLiteral("noticeOrange"));
        list->addWidget(box);
    }
    // Captures the constructor's locals by reference, so it may run only in here; the slot it
    // connects lives longer and therefore holds this and f by value.
    auto field = [&](OnlineOrderEditModel::Field f, QWidget *parent, QVBoxLayout *into) {
        const auto &spec = OnlineOrderEditModel::fields()[f];
        auto *tf = new kit::TextField(QString::fromUtf8(spec.label), parent);
        // refresh() and the district chips find the fields by this name, so it must stay "edit-"
        // plus the key.
        tf->setObjectName(QStringLiteral("edit-") + QLatin1String(spec.key));
        tf->edit()->setMaxLength(spec.maxLength);
        tf->setText(_model->text(f));
        if (f == OnlineOrderEditModel::Phone)
            tf->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // Connected after the opening text is set, so that filling the field does not count as
        // typing.
        connect(tf->edit(), &QLineEdit::textChanged, this, [this, f](const QString &t) { _model->setText(f, t); });
        into->addWidget(tf);
        return tf;
    };
    auto *recipient = new kit::Card(body);
    field(OnlineOrderEditModel::Name, recipient, recipient->body());
    field(OnlineOrderEditModel::Phone, recipient, recipient->body());
    auto *provinceLabel = new QLabel(QStringLiteral("ແຂວງ"), recipient);
    kit::setRole(provinceLabel, QStringLiteral("inputLabel"));
    recipient->body()->addWidget(provinceLabel);
    _province = new QComboBox(recipient);
    _province->setObjectName(QStringLiteral("edit-province"));
    // Items and selection come before the connect below. Adding items to an empty combo box
    // selects the first one, and a connected slot would write that over the model's province.
    _province->addItems(core::laoProvinces());
    _province->setCurrentText(_model->province());
    kit::nameInput(_province, provinceLabel);
    connect(_province, &QComboBox::currentTextChanged, this, [this](const QString &p) { _model->setProvince(p); });
    recipient->body()->addWidget(_province);
    kit::TextField *district = field(OnlineOrderEditModel::District, recipient, recipient->body());
    _districtChips = new QWidget(recipient);
    recipient->body()->addWidget(_districtChips);
    field(OnlineOrderEditModel::Address, recipient, recipient->body());
    list->addWidget(recipient);

    auto *shipping = new kit::Card(body);
    auto *heading = new QLabel(QStringLiteral("ບໍລິສັດຂົນສົ່ງ"), shipping);
    kit::setRole(heading, QStringLiteral("muted"));
    shipping->body()->addWidget(heading);
    _courierChips = new QWidget(shipping);
    auto *chipRow = new QHBoxLayout(_courierChips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[code, label] : _model->couriers()) {
        QPushButton *chip = kit::makeChip(QStringLiteral("edit-courier-") + code, label, _courierChips);
        // The logo widget serves only to render the icon. The pixmap holds its own pixels, so the
        // widget can go at once instead of staying on the chip as a child.
        auto *logo = new CourierLogo(code, 20, chip);
        chip->setIcon(QIcon(QPixmap::fromImage(logo->rendered())));
        delete logo;
        // The code is copied into the slot, since the loop variable only refers to the model's
        // list.
        connect(chip, &QPushButton::clicked, this, [this, c = code] { _model->setCourier(c); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    shipping->body()->addWidget(_courierChips);
    field(OnlineOrderEditModel::Branch, shipping, shipping->body());
    field(OnlineOrderEditModel::Note, shipping, shipping->body());
    list->addWidget(shipping);

    // Entries that are not objects are skipped, and a value that is not an array counts as no
    // history; with nothing left the card is not built.
    std::vector<base::Json> edits;
    if (const base::Json *e = base::jFind(order, "edits"); e && e->is_array())
        for (const base::Json &entry : *e)
            if (entry.is_object())
                edits.push_back(entry);
    if (!edits.empty()) {
        auto *history = new kit::Card(body);
        auto *h = new QLabel(QStringLiteral("🕘 ປະຫວັດການແກ້"), history);
        kit::setRole(h, QStringLiteral("strong"));
        history->body()->addWidget(h);
        // Walked from the back, so the entry stored last stands on top.
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
            QStringList changes;
            if (const base::Json *c = base::jFind(*it, "changes"); c && c->is_array())
                for (const base::Json &t : *c)
                    changes << base::jTextOf(t);
            // The first line gives the editor and the local time, then each change has a line of
            // its own: an entry with two changes makes three lines.
            auto *p = new QLabel(base::jAnyText(*it, "by") + QStringLiteral(" · ")
                            + QDateTime::fromMSecsSinceEpoch(base::jTruncated(*it, "ms").value_or(0))
                                      .toString(QStringLiteral("dd/MM HH:mm"))
                            + QLatin1Char('\n') + changes.join(QLatin1Char('\n')),
                    history);
            p->setObjectName(QStringLiteral("edit-history"));
            p->setWordWrap(true);
            kit::setRole(p, QStringLiteral("muted"));
            history->body()->addWidget(p);
        }
        list->addWidget(history);
    }
    list->addSpacing(70);
    column->addWidget(setScrollBody(body, QStringLiteral("edit-scroll")), 1);

    auto *foot = new QWidget(card());
    auto *footColumn = new QVBoxLayout(foot);
    _error = new QLabel(foot);
    _error->setObjectName(QStringLiteral("edit-error"));
    _error->setWordWrap(true);
    kit::setRole(_error, QStringLiteral("dangerText"));
    footColumn->addWidget(_error);
    // The button starts without text; refresh() gives it text, icon and enabled state.
    _save = kit::makeButton(kit::ButtonKind::Primary, QString(), foot);
    _save->setObjectName(QStringLiteral("edit-save"));
    connect(_save, &QPushButton::clicked, this, &OnlineOrderEditScreen::save);
    footColumn->addWidget(_save);
    column->addWidget(foot);

    // Connected only now because refresh() uses widgets created up to this point. The model emits
    // nothing while it is constructed, so the first refresh is called by hand below.
    connect(_model, &OnlineOrderEditModel::changedState, this, &OnlineOrderEditScreen::refresh);
    Q_UNUSED(district);
    refresh();
}

// A dialog destroyed without finish() still answers its caller, with an empty result.
OnlineOrderEditScreen::~OnlineOrderEditScreen()
{
    if (!_reported && _done)
        _done(OnlineOrderEditResult{});
}

void OnlineOrderEditScreen::finish(std::optional<base::Json> order)
{
    if (!_reported) {
        // Set before the callback runs, so a nested finish() cannot report twice. The callback
        // must not delete the screen, because the closing call below still needs it.
        _reported = true;
        if (_done)
            _done(OnlineOrderEditResult{std::move(order)});
    }
    done(true);
}

// Runs on every keystroke that changes the model. It writes no text back into the input fields, so
// it neither moves the cursor nor triggers itself again.
void OnlineOrderEditScreen::refresh()
{
    for (int f = 0; f < OnlineOrderEditModel::FieldCount; ++f) {
        const auto key = QStringLiteral("edit-") + QLatin1String(OnlineOrderEditModel::fields()[f].key);
        if (auto *tf = findChild<kit::TextField *>(key))
            kit::setState(tf->edit(), "changed", _model->changed(OnlineOrderEditModel::Field(f)));
    }
    kit::setState(_province, "changed", _model->provinceChanged());
    rebuildChips();
    for (auto *chip : _courierChips->findChildren<QPushButton *>()) {
        const QString code = chip->objectName().mid(QStringLiteral("edit-courier-").size());
        kit::selectChip(chip, code == _model->courier());
        // Only the selected chip can carry the mark: when the order opened with "a" and "b" is
        // picked, "b" is marked and "a" merely loses its selection. Picking "a" again removes the
        // mark.
        kit::setState(chip, "changed", code == _model->courier() && _model->courierChanged());
    }
    _error->setText(_model->error().value_or(QString()));
    _error->setVisible(_model->error().has_value());
    _save->setText(_model->dirty() ? QStringLiteral("ບັນທຶກການແກ້ໄຂ") : QStringLiteral("ຍັງບໍ່ໄດ້ປ່ຽນຫຍັງ"));
    _save->setIcon(materialIcon(_model->saving() ? QStringLiteral("hourglass_empty") : QStringLiteral("save"), Qt::white));
    _save->setEnabled(_model->dirty() && !_model->saving());
}

void OnlineOrderEditScreen::rebuildChips()
{
    const QStringList names = _model->districtSuggestions();
    QStringList shown;
    for (auto *chip : _districtChips->findChildren<QPushButton *>())
        shown << chip->text();
    // Most of the state changes leave the suggestions alone; equal texts in equal order keep the
    // present chips.
    if (shown == names)
        return;
    clearEditLayout(_districtChips);
    // A widget accepts no second layout while it has one, so the old one must go first. On the
    // first build there is none, and deleting null does nothing.
    delete _districtChips->layout();
    auto *row = new QHBoxLayout(_districtChips);
    row->setContentsMargins(0, 0, 0, 0);
    for (const QString &name : names) {
        QPushButton *chip = kit::makeChip(QStringLiteral("edit-district-") + name, name, _districtChips);
        connect(chip, &QPushButton::clicked, this, [this, name] {
            if (auto *tf = findChild<kit::TextField *>(QStringLiteral("edit-district")))
                tf->setText(name);
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    // A hidden row takes no space between the district and the address.
    _districtChips->setVisible(!names.isEmpty());
}

void OnlineOrderEditScreen::save()
{
    // The button is disabled in the same cases, but save() is public and can be called without it.
    if (!_model->dirty() || _model->saving())
        return;
    // The lambda captures nothing on purpose: parameters are copied into the coroutine, while
    // captures would die with the temporary lambda at the end of this statement.
    base::spawn([](QPointer<OnlineOrderEditScreen> screen, OnlineOrderEditModel *model) -> QCoro::Task<> {
        auto t = model->save();
        std::optional<base::Json> reply = co_await t;
        // Without a reply the dialog stays open, and refresh() has already shown the model's
        // error. The model belongs to the screen, so it is not touched after the await either.
        if (screen && reply)
            screen->finish(std::move(reply));
    }(QPointer<OnlineOrderEditScreen>(this), _model), QStringLiteral("shipping edit"));
}

} // namespace ui

#include "moc_online_order_edit_screen.cpp"
