/*
 * Builds one dialog frame and runs three questions in it, each a coroutine that suspends while its
 * dialog is open. A question fills the frame's content column and action row, then connects its
 * buttons to handlers that end the dialog with true or false. The answer travels through a shared
 * value: a handler writes it before ending the dialog with true, and the callback given to
 * dialogValue copies it out, or gives nothing when the flag is false. The frame itself looks after
 * the refusal line, the scrolling and the direction of the action row.
 */
#include "ui/purchasing/purchase_dialogs.h"

#include "core/catalogue/form/recipe_rules.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>

#include <cmath>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace ui::purchasing {

PurchaseDialog::PurchaseDialog(const QString &title)
{
    setObjectName(QStringLiteral("purchaseDialog"));
    setMaxCardWidth(600);
    auto *column = new QVBoxLayout(card());
    auto *heading = new kit::LaoLabel(title, kit::Tone::Title, card());
    heading->setObjectName(QStringLiteral("purchaseDialogTitle"));
    column->addWidget(heading);
    auto *body = new QWidget;
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(0, 0, 0, 0);
    _scroll = setScrollBody(body, QStringLiteral("purchaseDialogBody"));
    // The stretch gives the spare height to the scrolling body; the refusal line and the actions
    // are added to the card's own column, so they do not move with the content.
    column->addWidget(_scroll, 1);
    _error = new kit::LaoLabel(kit::Tone::Error, card());
    _error->setObjectName(QStringLiteral("purchaseDialogError"));
    _error->hide();
    column->addWidget(_error);
    _actions = new QHBoxLayout;
    _actions->addStretch(1);
    column->addLayout(_actions);
    // Installed last, because eventFilter leads to fitActions, which uses _actions and the card's
    // layout without checking them.
    card()->installEventFilter(this);
}

// A resize changes the room for the buttons, and a layout request can mean that a button was
// added, hidden or given another text. The event is only observed here; the base class still
// decides whether it goes further.
bool PurchaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == card() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitActions();
    return ModalDialog::eventFilter(watched, event);
}

// Compares the width the shown buttons ask for with the width inside the card's margins. Three
// buttons of 200, 180 and 160 with a spacing of 6 need 552: a card 600 wide with margins of 20 has
// room for 560 and keeps them in a row, while one 520 wide has 480 and stacks them.
void PurchaseDialog::fitActions()
{
    int needed = 0;
    int shown = 0;
    // The leading stretch is a layout item without a widget, so it is passed over. isHidden is
    // false for a button that merely waits for its dialog to be shown, which lets the row be
    // measured before the first show.
    for (int i = 0; i < _actions->count(); ++i)
        if (QWidget *w = _actions->itemAt(i)->widget(); w && !w->isHidden()) {
            needed += w->sizeHint().width();
            ++shown;
        }
    // There is one gap fewer than there are buttons, and none for a single button.
    if (shown > 1)
        needed += (shown - 1) * _actions->spacing();
    const QMargins margins = card()->layout()->contentsMargins();
    const int room = card()->width() - margins.left() - margins.right();
    const QBoxLayout::Direction direction = needed > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A new direction invalidates the layout and can bring another layout event back here, so it
    // is set only when it differs.
    if (_actions->direction() != direction)
        _actions->setDirection(direction);
}

// The zero timer runs the scroll from the event loop, not inside the caller. The dialog is the
// timer's context, so nothing runs once it is destroyed, and the QPointers cover the scroll area
// or the widget going before that.
void PurchaseDialog::bringIntoView(QWidget *widget)
{
    // Once the content has laid out what just showed.
    QTimer::singleShot(0, this, [scroll = QPointer<QScrollArea>(_scroll), widget = QPointer<QWidget>(widget)] {
        if (scroll && widget)
            scroll->ensureWidgetVisible(widget);
    });
}

// Nothing clears and hides the line. Visibility follows whether a text was given, not whether it
// has characters, so pass nullopt rather than an empty string to hide it. The relayout comes last
// so that it sees the new text and visibility.
void PurchaseDialog::setError(const std::optional<QString> &text)
{
    _error->setWrappedText(text.value_or(QString()));
    _error->setVisible(text.has_value());
    relayout();
}

// Title, spec and labels are taken by value, so they live in the coroutine's frame while it waits
// for the dialog. The fields and their message labels are kept by key, which lets the save handler
// find both from spec.keys.
QCoro::Task<std::optional<std::map<QString, QString>>> form(QWidget *context, QString title,
                                                            core::purchasing::FormSpec spec,
                                                            std::map<QString, QString> labels)
{
    auto *dialog = new PurchaseDialog(title);
    std::map<QString, QLineEdit *> fields;
    std::map<QString, kit::LaoLabel *> problems;
    for (const QString &key : spec.keys) {
        // A key without a label is shown as the key itself.
        const auto label = labels.find(key);
        auto *caption = new kit::LaoLabel(label == labels.end() ? key : label->second, kit::Tone::Caption);
        if (spec.optional.contains(key)) {
            dialog->content()->addWidget(caption);
        } else {
            // A field that must be filled says so beside its label.
            auto *row = new QHBoxLayout;
            row->addWidget(caption);
            auto *mark = new kit::LaoLabel(QStringLiteral("*"), kit::Tone::Error);
            mark->setObjectName(QStringLiteral("purchaseRequired_") + key);
            mark->setToolTip(core::purchasing::kFillIn);
            row->addWidget(mark);
            row->addStretch(1);
            dialog->content()->addLayout(row);
        }
        QString initial = core::purchasing::initialText(spec, key);
        if (spec.numbers.contains(key))
            initial = core::groupThousands(initial); // as the field's formatter shows what is typed
        auto *edit = new QLineEdit(initial);
        edit->setObjectName(QStringLiteral("purchaseField_") + key);
        kit::nameInput(edit, caption);
        // QLineEdit does not take ownership of a validator, so the field is made its parent.
        if (spec.numbers.contains(key))
            edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
        dialog->content()->addWidget(edit);
        auto *problem = new kit::LaoLabel(kit::Tone::Error);
        problem->setObjectName(QStringLiteral("purchaseFieldError_") + key);
        problem->hide();
        dialog->content()->addWidget(problem);
        fields[key] = edit;
        problems[key] = problem;
    }
    kit::LaoLabel *error = dialog->error();
    error->setObjectName(QStringLiteral("purchaseFormError"));
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), dialog->card());
    save->setObjectName(QStringLiteral("purchaseSave"));
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(save);
    dialog->setDefaultButton(save);
    // An empty key list has no front to look up.
    if (!spec.keys.isEmpty())
        dialog->setInitialFocus(fields[spec.keys.front()]);

    // Each of the two lambdas below that use this map holds its own reference: the save handler
    // writes it, the value callback reads it.
    auto checked = std::make_shared<std::map<QString, QString>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, fields, problems, spec, checked] {
        std::map<QString, QString> texts;
        for (const auto &[key, edit] : fields)
            texts[key] = edit->text();
        // This check of the whole form alone decides whether the dialog may close; the loop after
        // it only places the messages.
        auto result = core::purchasing::checkForm(spec, texts);
        // Each field checked on its own, for the message under it.
        QWidget *firstBad = nullptr;
        for (const QString &key : spec.keys) {
            core::purchasing::FormSpec one;
            one.keys = {key};
            if (spec.numbers.contains(key))
                one.numbers.insert(key);
            if (spec.optional.contains(key))
                one.optional.insert(key);
            // The full check returns one text at most. A spec of just this key, with the same
            // number and optional marks, gives the field a verdict of its own.
            const auto own = core::purchasing::checkForm(one, {{key, texts[key]}});
            const QString *problem = std::get_if<QString>(&own);
            // Fields that pass are cleared as well, so a message from an earlier press goes away
            // once its field is corrected.
            problems.at(key)->setWrappedText(problem ? *problem : QString());
            problems.at(key)->setVisible(problem != nullptr);
            // Keeps the first failing field in spec.keys order, the topmost one. The message label
            // is remembered, not the field, because the label is what has to come into view.
            if (problem && !firstBad)
                firstBad = problems.at(key);
        }
        // A refusal leaves the dialog open with the typed texts as they are. When no single field
        // fails on its own, the content is not scrolled.
        if (const QString *problem = std::get_if<QString>(&result)) {
            dialog->setError(*problem);
            if (firstBad)
                dialog->bringIntoView(firstBad);
            return;
        }
        *checked = std::get<std::map<QString, QString>>(result);
        dialog->done(true);
    });
    auto shown = dialogValue<std::map<QString, QString>>(
            dialog, context, [checked](const PurchaseDialog &, bool ok) -> std::optional<std::map<QString, QString>> {
                if (!ok)
                    return std::nullopt;
                return *checked;
            });
    std::optional<std::map<QString, QString>> value = co_await shown;
    co_return value;
}

// Each option becomes a button that answers with its key at once, so there is no separate save. An
// empty list returns before any dialog is created.
QCoro::Task<std::optional<QString>> choose(QWidget *context, QString title, std::vector<ChoiceOption> options)
{
    if (options.empty()) {
        showMessageBar(context, QStringLiteral("ຍັງບໍ່ມີລາຍການໃຫ້ເລືອກ"));
        co_return std::nullopt;
    }
    auto *dialog = new PurchaseDialog(title);
    auto chosen = std::make_shared<QString>();
    for (const ChoiceOption &o : options) {
        auto *button = kit::makeButton(kit::ButtonKind::Secondary, ui::buttonText(o.label), nullptr);
        button->setObjectName(QStringLiteral("purchaseChoice_") + o.key);
        dialog->content()->addWidget(button);
        // The key is copied into the handler, which therefore does not depend on the loop's
        // reference.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, key = o.key] {
            *chosen = key;
            dialog->done(true);
        });
    }
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    dialog->actions()->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    auto shown = dialogValue<QString>(dialog, context, [chosen](const PurchaseDialog &, bool ok) -> std::optional<QString> {
        if (!ok)
            return std::nullopt;
        return *chosen;
    });
    std::optional<QString> value = co_await shown;
    co_return value;
}

// All rows are created once, and typing only shows or hides them. A click stores a copy of that
// row's product and closes the dialog.
QCoro::Task<std::optional<core::Product>> pickProduct(QWidget *context, std::vector<core::Product> products)
{
    auto *dialog = new PurchaseDialog(QStringLiteral("ເລືອກສິນຄ້າທີ່ຈະນຳເຂົ້າຄັງ"));
    dialog->setMaxCardWidth(520);
    // With the maximum width also at 520 the card's width is fixed, and the minimum height keeps
    // it from shrinking as the search hides rows.
    dialog->card()->setMinimumSize(520, 420);
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("purchasePickSearch"));
    kit::nameInput(search, QStringLiteral("ຄົ້ນຫາ"));
    dialog->content()->addWidget(search);
    dialog->setInitialFocus(search);
    auto *none = new kit::LaoLabel(QStringLiteral("ບໍ່ພົບ"), kit::Tone::Muted);
    none->setObjectName(QStringLiteral("purchasePickNone"));
    dialog->content()->addWidget(none);
    auto chosen = std::make_shared<std::optional<core::Product>>();
    std::vector<std::pair<QWidget *, QString>> rows;
    for (const core::Product &p : products) {
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("purchasePick_") + p.id);
        row->setFlat(true);
        auto *line = new QHBoxLayout(row);
        line->addWidget(new kit::LaoLabel(p.name, kit::Tone::Body), 1);
        // A stock equal to its truncated value is formatted as an integer, so 12.0 takes the first
        // branch, while 2.5 goes to fmtQty.
        line->addWidget(new kit::LaoLabel(
                p.stock == std::trunc(p.stock) ? base::formatInteger(qint64(p.stock)) : core::fmtQty(p.stock), p.stock < 0 ? kit::Tone::Error : kit::Tone::Muted));
        // QPushButton takes its size hint from its own text and icon, and this row has neither, so
        // the minimum height makes room for the labels inside it.
        row->setMinimumHeight(36);
        dialog->content()->addWidget(row);
        rows.emplace_back(row, p.name);
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, chosen, p] {
            *chosen = p;
            dialog->done(true);
        });
    }
    auto filter = [rows, none](const QString &text) {
        int shown = 0;
        for (const auto &[row, name] : rows) {
            const bool match = core::purchasing::nameMatches(name, text);
            row->setVisible(match);
            shown += match ? 1 : 0;
        }
        none->setVisible(shown == 0);
    };
    // Run once by hand, since setting up the search sends no textChanged: it settles which rows
    // and whether the not-found label show at first. With no products at all the count stays 0 and
    // the label shows.
    filter(QString());
    QObject::connect(search, &QLineEdit::textChanged, dialog, filter);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    dialog->actions()->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    auto shown = dialogValue<core::Product>(dialog, context,
                                            [chosen](const PurchaseDialog &, bool ok) -> std::optional<core::Product> {
                                                if (!ok)
                                                    return std::nullopt;
                                                return *chosen;
                                            });
    std::optional<core::Product> value = co_await shown;
    co_return value;
}

} // namespace ui::purchasing

#include "moc_purchase_dialogs.cpp"
