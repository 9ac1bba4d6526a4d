/*
 * Builds the editing page as a column of cards from the model and throws the cards away whenever a
 * choice changes what they must show. Typing goes into the model and at most refreshes the amount
 * labels, so the field being typed in keeps its focus and cursor; a new type, status, date, line,
 * look or pick calls rebuild(). Leaving, picking and previewing are coroutines that hold a guarded
 * pointer to the page and check it after each wait, as the page may be gone by then. Saving and
 * leaving both end in close(), which hands the shared document to the listeners once.
 */
#include "ui/documents/doc_editor_screen.h"

#include "base/async.h"
#include "core/documents/doc_format.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/documents/pick_sheet.h"
#include "ui/documents/template_picker.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using core::DocStatus;
using core::DocType;

namespace ui::documents {

namespace {

constexpr QRgb kSavedGreen = 0xFF2E7D32;

// The answer of the leave dialog; none when it was dismissed.
enum class LeaveAnswer { save, discard };

// Asks whether to save before leaving. It only records the answer; leave() does the saving and
// closing.
class LeaveDialog : public ModalDialog
{
public:
    LeaveDialog()
    {
        setObjectName(QStringLiteral("leaveDialog"));
        auto *column = new QVBoxLayout(card());
        auto *title = new QLabel(QStringLiteral("ບັນທຶກກ່ອນອອກບໍ?"), card());
        title->setObjectName(QStringLiteral("leaveTitle"));
        kit::setRole(title, QStringLiteral("dialogTitle"));
        column->addWidget(title);
        auto *row = new QHBoxLayout;
        auto *discard = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ບໍ່ບັນທຶກ"), card());
        discard->setObjectName(QStringLiteral("leaveDiscard"));
        auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), card());
        save->setObjectName(QStringLiteral("leaveSave"));
        row->addStretch(1);
        row->addWidget(discard);
        row->addWidget(save);
        column->addLayout(row);
        // The answer is set before done(), because it's read from the dialog once the dialog has
        // finished.
        connect(discard, &QPushButton::clicked, this, [this] { answer = LeaveAnswer::discard; done(true); });
        connect(save, &QPushButton::clicked, this, [this] { answer = LeaveAnswer::save; done(true); });
    }
    std::optional<LeaveAnswer> answer;
};

// Lets the user pick one day. The caller reads the day from the public calendar when finished
// reports true, so there's no separate result field.
class DatePickDialog : public ModalDialog
{
public:
    explicit DatePickDialog(const QDate &selected)
    {
        setObjectName(QStringLiteral("datePickDialog"));
        auto *column = new QVBoxLayout(card());
        calendar = new QCalendarWidget(card());
        calendar->setObjectName(QStringLiteral("datePicker"));
        // The years on offer are counted from today, not from the date the document carries.
        const auto [from, to] = DocEditorModel::dateRange(QDate::currentDate());
        calendar->setDateRange(from, to);
        calendar->setSelectedDate(selected);
        column->addWidget(calendar);
        // The calendar emits activated on a double click or Enter, which makes both work like the
        // OK button.
        connect(calendar, &QCalendarWidget::activated, this, [this] { done(true); });
        auto *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), card());
        ok->setObjectName(QStringLiteral("datePickOk"));
        column->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { done(true); });
    }
    QCalendarWidget *calendar;
};

// Midnight at the start of the day in local time. dateTile() turns the value back into a date in
// local time too, so the same day comes out; the time of day the document had before is dropped.
qint64 msOfDate(const QDate &date)
{
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

QLabel *editorCardTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    kit::setRole(label, QStringLiteral("strong"));
    return label;
}

} // namespace

DocEditorScreen::DocEditorScreen(data::DocHost host, std::shared_ptr<core::InvoiceDoc> doc,
        DocPreviewServices preview, QWidget *parent)
    : QWidget(parent), _model(std::move(host), std::move(doc)), _preview(std::move(preview))
{
    setObjectName(QStringLiteral("docEditorScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("editorBack"));
    back->setProperty("pageBack", true); // Escape presses it, and it asks before unsaved edits go
    back->setText(QStringLiteral("←"));
    head->addWidget(back);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("editorTitle"));
    kit::setRole(_title, QStringLiteral("dialogTitle"));
    head->addWidget(_title, 1);
    column->addLayout(head);
    // A click handler can't wait for a coroutine, so base::spawn takes it over; the other buttons
    // that start one do the same.
    connect(back, &QToolButton::clicked, this, [this] { base::spawn(leave(), QStringLiteral("document editor back")); });

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget(scroll);
    // This layout lives as long as the page and holds one widget, _cards, which rebuild() swaps.
    _cardsLayout = new QVBoxLayout(holder);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto *bar = new QHBoxLayout;
    auto *lookButton = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແບບ"), this);
    lookButton->setObjectName(QStringLiteral("editorLook"));
    auto *previewButton = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເບິ່ງ / ພິມ"), this);
    previewButton->setObjectName(QStringLiteral("editorPreview"));
    auto *saveButton = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), this);
    saveButton->setObjectName(QStringLiteral("editorSave"));
    for (QPushButton *b : {lookButton, previewButton, saveButton}) {
        b->setMinimumHeight(50);
        bar->addWidget(b, 1);
    }
    column->addLayout(bar);
    // The constructor's parameter is also called preview and hides the method, so this-> is needed
    // here.
    connect(previewButton, &QPushButton::clicked, this, [this] { base::spawn(this->preview(), QStringLiteral("document preview")); });
    connect(saveButton, &QPushButton::clicked, this, [this] { base::spawn(save(), QStringLiteral("document save")); });
    connect(lookButton, &QPushButton::clicked, this, [this] {
        // The callback may come after the page has been deleted, so it goes through a guarded
        // pointer and not through this.
        QPointer<DocEditorScreen> self(this);
        showTemplatePicker(this, _model.sharedDoc(), [self] {
            if (!self)
                return;
            // The picker was given the shared document itself, so the model has to be told of the
            // change. The look decides on prices and the letter card, hence the full rebuild.
            self->_model.touch();
            self->rebuild();
        });
    });
    // Comes last because rebuild() needs both _title and _cardsLayout.
    rebuild();
}

// Makes every card anew from the model. Typed texts survive because the fields are filled from the
// model's map, not from the old widgets; focus and cursor don't, so handlers for typing must not
// call this.
void DocEditorScreen::rebuild()
{
    if (_cards) {
        // Out of the page at once; deleted later, as the press that asked for the rebuild may
        // come from one of its buttons.
        _cards->hide();
        _cards->setParent(nullptr);
        _cards->deleteLater();
    }
    // These point into the old cards. They're reset before the new cards are built, since
    // itemBlock() appends to the list and amountsCard() sets the three labels; without an amounts
    // card they stay null.
    _lineAmounts.clear();
    _subtotal = _total = _words = nullptr;
    // Set before the card methods run, as they use _cards as the parent of what they build.
    _cards = new QWidget(_cardsLayout->parentWidget());
    auto *column = new QVBoxLayout(_cards);
    column->addWidget(typeCard());
    column->addWidget(customerCard());
    if (_model.showsLetterCard())
        column->addWidget(letterCard());
    column->addWidget(itemsCard());
    if (_model.showsAmounts())
        column->addWidget(amountsCard());
    column->addWidget(showCard());
    column->addStretch(1);
    _cardsLayout->addWidget(_cards);
    _title->setText(_model.title());
    // The amount labels are created empty and get their first text here.
    refreshTotals();
}

// Writes the amounts into the existing labels without replacing any widget, which makes it fit to
// run on each keystroke.
void DocEditorScreen::refreshTotals()
{
    const auto &items = _model.doc().items;
    // Label i belongs to line i, as the blocks are built in line order. Without prices the list is
    // empty and nothing is written.
    for (int i = 0; i < _lineAmounts.size() && i < items.size(); ++i)
        _lineAmounts[i]->setText(core::groupThousands(items[i].amount()));
    // Null while the document shows no prices, as there's no amounts card then; the same holds for
    // the two labels below.
    if (_subtotal)
        _subtotal->setText(_model.amountText(_model.subtotal()));
    if (_total)
        _total->setText(_model.amountText(_model.grandTotal()));
    if (_words)
        _words->setText(_model.totalWords());
}

QWidget *DocEditorScreen::typeCard()
{
    auto *card = new kit::Card(_cards);
    card->body()->addWidget(editorCardTitle(QStringLiteral("ປະເພດເອກະສານ"), card));
    auto *chips = new QHBoxLayout;
    for (DocType t : {DocType::quotation, DocType::invoice, DocType::receipt, DocType::delivery,
                 DocType::warranty}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("type-") + core::docTypeName(t),
                core::docTypeTitle(t), card);
        kit::selectChip(chip, _model.doc().type == t);
        connect(chip, &QPushButton::clicked, this, [this, t] {
            // The type decides which tiles, fields and cards exist, and a new type clears the
            // number in the title, so selecting another chip alone wouldn't do.
            _model.chooseType(t);
            rebuild();
        });
        chips->addWidget(chip);
    }
    card->body()->addLayout(chips);
    auto *dates = new QHBoxLayout;
    dates->addWidget(dateTile(QStringLiteral("dateTile"), QStringLiteral("ວັນທີ"), false));
    // Types without a due label get no tile, but a due date set earlier stays in the document and
    // shows again when the type changes back.
    if (const auto due = _model.dueLabel())
        dates->addWidget(dateTile(QStringLiteral("dueTile"), *due, true));
    card->body()->addLayout(dates);
    if (_model.showsStatus()) {
        auto *statuses = new QHBoxLayout;
        for (DocStatus s : {DocStatus::draft, DocStatus::sent, DocStatus::paid}) {
            QPushButton *chip = kit::makeChip(QStringLiteral("status-") + core::docStatusName(s),
                    core::docStatusLabel(s), card);
            kit::selectChip(chip, _model.doc().status == s);
            connect(chip, &QPushButton::clicked, this, [this, s] {
                _model.setStatus(s);
                rebuild();
            });
            statuses->addWidget(chip);
        }
        card->body()->addLayout(statuses);
    }
    return card;
}

// Builds one date button, for the due date when clearable is true and for the document's own date
// otherwise. The flag therefore picks the field that is read and written, not just whether the
// clear button appears.
QWidget *DocEditorScreen::dateTile(const QString &name, const QString &label, bool clearable)
{
    const bool due = clearable;
    auto *tile = new QWidget(_cards);
    auto *row = new QHBoxLayout(tile);
    // Wrapped in an optional so that both dates take the same path below. The document's date is
    // always present, so only the due tile can show "—".
    const std::optional<qint64> value = due ? _model.doc().dueDateMs
                                            : std::optional<qint64>(_model.doc().dateMs);
    auto *button = kit::makeButton(kit::ButtonKind::Secondary,
            label + QLatin1Char('\n') + DocEditorModel::dateText(value), tile);
    button->setObjectName(name);
    row->addWidget(button, 1);
    // The value is copied when the tile is built. It can't go stale, as each change of a date
    // rebuilds the tiles.
    connect(button, &QPushButton::clicked, this, [this, due, value] {
        // A due date not set yet opens the calendar on today.
        const QDate selected = value ? QDateTime::fromMSecsSinceEpoch(*value).date()
                                     : QDate::currentDate();
        auto *dialog = new DatePickDialog(selected);
        QPointer<DocEditorScreen> self(this);
        // Connected before open(), and the day is read from the dialog inside the handler, while
        // the dialog is still there to ask. A dismissed dialog changes nothing.
        connect(dialog, &ModalDialog::finished, this, [self, dialog, due](bool ok) {
            if (!self || !ok)
                return;
            const qint64 ms = msOfDate(dialog->calendar->selectedDate());
            if (due)
                self->_model.setDueDate(ms);
            else
                self->_model.setDate(ms);
            self->rebuild();
        });
        dialog->open(this);
    });
    // Only a due date that is set can be cleared; the document's own date can be replaced but not
    // removed.
    if (clearable && value) {
        auto *clear = new QToolButton(tile);
        clear->setObjectName(name + QStringLiteral("Clear"));
        clear->setText(QStringLiteral("✕"));
        row->addWidget(clear);
        connect(clear, &QToolButton::clicked, this, [this] {
            _model.setDueDate(std::nullopt);
            rebuild();
        });
    }
    return tile;
}

// Makes a one-line field tied to one of the model's texts. The first fill comes from the model, so
// a rebuilt page shows what was typed before, even if it hasn't been pulled into the document.
QLineEdit *DocEditorScreen::textField(QWidget *parent, QLayout *into, const char *name,
        const QString &label, EditorText field, bool money)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(label);
    edit->setText(_model.text(field));
    if (money) {
        // The field is the validator's parent, so both are deleted together.
        edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    if (field == EditorText::phone)
        edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    into->addWidget(edit);
    // textEdited reports the user's typing only. Text set from code doesn't mark the document as
    // changed.
    connect(edit, &QLineEdit::textEdited, this, [this, field, money](const QString &text) {
        _model.setText(field, text);
        // Of the typed texts only the money fields can matter to the totals.
        if (money)
            refreshTotals();
    });
    return edit;
}

QPlainTextEdit *DocEditorScreen::multiField(QWidget *parent, QLayout *into, const char *name,
        const QString &label, EditorText field)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(label);
    edit->setPlainText(_model.text(field));
    into->addWidget(edit);
    // A plain text edit has no signal for typing alone, and textChanged also fires for changes
    // made by code. Comparing with the model first keeps the unsaved flag down unless the text
    // really differs.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (edit->toPlainText() != _model.text(field))
            _model.setText(field, edit->toPlainText());
    });
    return edit;
}

QWidget *DocEditorScreen::customerCard()
{
    auto *card = new kit::Card(_cards);
    card->body()->addWidget(editorCardTitle(QStringLiteral("ລູກຄ້າ"), card));
    auto *row = new QHBoxLayout;
    textField(card, row, "customerName", QStringLiteral("ຊື່ລູກຄ້າ / ບໍລິສັດ"), EditorText::name);
    auto *members = new QToolButton(card);
    members->setObjectName(QStringLiteral("pickCustomer"));
    members->setToolTip(QStringLiteral("ເລືອກຈາກສະມາຊິກ"));
    members->setText(QStringLiteral("👥"));
    row->addWidget(members);
    card->body()->addLayout(row);
    textField(card, card->body(), "customerPhone", QStringLiteral("ເບີໂທ"), EditorText::phone);
    multiField(card, card->body(), "customerAddress", QStringLiteral("ທີ່ຢູ່"), EditorText::addr);
    connect(members, &QToolButton::clicked, this, [this] { base::spawn(pickCustomer(), QStringLiteral("customer pick")); });
    return card;
}

// Shown for the letter look only. Its texts stay in the model while another look hides the card,
// and pull() still copies them into the document.
QWidget *DocEditorScreen::letterCard()
{
    auto *card = new kit::Card(_cards);
    card->setObjectName(QStringLiteral("letterCard"));
    card->body()->addWidget(editorCardTitle(QStringLiteral("ໜັງສືສະເໜີ"), card));
    textField(card, card->body(), "letterTitle", QStringLiteral("ຫົວຂໍ້ (ເຊັ່ນ ບົດສະເໜີ)"), EditorText::ltitle);
    textField(card, card->body(), "letterSubject", QStringLiteral("ເລື່ອງ"), EditorText::subject);
    multiField(card, card->body(), "letterBody", QStringLiteral("ເນື້ອໃນ"), EditorText::body);
    return card;
}

QWidget *DocEditorScreen::itemsCard()
{
    auto *card = new kit::Card(_cards);
    // The count is fixed when the card is built, which holds because adding and removing lines
    // both rebuild.
    auto *title = editorCardTitle(_model.itemsTitle(), card);
    title->setObjectName(QStringLiteral("itemsTitle"));
    card->body()->addWidget(title);
    // Built in index order; refreshTotals() relies on it to match labels with lines.
    for (int i = 0; i < _model.doc().items.size(); ++i)
        card->body()->addWidget(itemBlock(i));
    auto *buttons = new QHBoxLayout;
    auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມແຖວ"), card);
    add->setObjectName(QStringLiteral("addLine"));
    auto *fromProducts = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມຈາກສິນຄ້າ"), card);
    fromProducts->setObjectName(QStringLiteral("addProduct"));
    buttons->addWidget(add);
    buttons->addWidget(fromProducts);
    card->body()->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        _model.addLine();
        rebuild();
    });
    connect(fromProducts, &QPushButton::clicked, this, [this] { base::spawn(addProduct(), QStringLiteral("product pick")); });
    return card;
}

// Builds the fields of one line. The handlers keep the index by value and reach the line through
// the model. The reference to the line is for building only: a handler must not capture it, as the
// list can move its elements when lines are added or removed.
QWidget *DocEditorScreen::itemBlock(int index)
{
    const core::LineItem &line = _model.doc().items[index];
    auto *block = new kit::Card(_cards, kit::Card::Look::Outlined);
    block->setObjectName(QStringLiteral("item-%1").arg(index));
    const QString n = QString::number(index);
    // Captures by reference, so it may be used only while this method runs. The line's index ends
    // each name, as in itemQty0.
    auto lineEdit = [&](QLayout *into, const QString &key, const QString &hint, const QString &text) {
        auto *edit = new QLineEdit(text, block);
        edit->setObjectName(key + n);
        edit->setPlaceholderText(hint);
        into->addWidget(edit);
        return edit;
    };
    auto *first = new QHBoxLayout;
    // Shown counting from 1, while names and handlers count from 0: the block item-0 is headed
    // "1.".
    auto *pos = new QLabel(QStringLiteral("%1.").arg(index + 1), block);
    kit::setRole(pos, QStringLiteral("strong"));
    first->addWidget(pos);
    auto *desc = lineEdit(first, QStringLiteral("itemDesc"), QStringLiteral("ລາຍການ"), line.desc);
    auto *remove = new QToolButton(block);
    remove->setObjectName(QStringLiteral("itemDelete") + n);
    remove->setText(QStringLiteral("🗑"));
    first->addWidget(remove);
    block->body()->addLayout(first);
    connect(desc, &QLineEdit::textEdited, this,
            [this, index](const QString &t) { _model.setLineText(index, &core::LineItem::desc, t); });
    connect(remove, &QToolButton::clicked, this, [this, index] {
        _model.removeLine(index);
        rebuild();
    });

    auto *second = new QHBoxLayout;
    // Written without thousands groups, because parseQty() can't read them: "1,000" would come
    // back as 1.
    auto *qty = lineEdit(second, QStringLiteral("itemQty"), QStringLiteral("ຈຳນວນ"), QString::number(line.qty));
    qty->setFixedWidth(80);
    qty->setAlignment(Qt::AlignCenter);
    connect(qty, &QLineEdit::textEdited, this, [this, index](const QString &t) {
        _model.setLineQty(index, t);
        refreshTotals();
    });
    // With prices hidden the unit takes their place. The line's price stays in the document and
    // returns when the type or look shows prices again.
    if (_model.noPriceMode()) {
        auto *unit = lineEdit(second, QStringLiteral("itemUnit"), QStringLiteral("ຫົວໜ່ວຍ"), line.unit);
        connect(unit, &QLineEdit::textEdited, this,
                [this, index](const QString &t) { _model.setLineText(index, &core::LineItem::unit, t); });
    } else {
        // A price below 1 leaves the field empty, so the hint shows and nobody has to delete a 0
        // before typing.
        auto *price = lineEdit(second, QStringLiteral("itemPrice"), QStringLiteral("ລາຄາ/ໜ່ວຍ"),
                DocEditorModel::moneyFieldText(line.price));
        price->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, price));
        connect(price, &QLineEdit::textEdited, this, [this, index](const QString &t) {
            // The model comes first, as refreshTotals() reads the line's amount from it.
            _model.setLinePrice(index, t);
            refreshTotals();
        });
        auto *suffix = new QLabel(_model.currencyWord(), block);
        second->addWidget(suffix);
        auto *amount = new QLabel(block);
        amount->setObjectName(QStringLiteral("itemAmount") + n);
        kit::setRole(amount, QStringLiteral("strong"));
        second->addWidget(amount);
        _lineAmounts.append(amount);
    }
    block->body()->addLayout(second);
    // Depends on the type alone, while the price row also depends on the look: a warranty in the
    // letter look gets unit, serial, warranty and note together.
    if (_model.showsWarrantyFields()) {
        auto *third = new QHBoxLayout;
        auto *serial = lineEdit(third, QStringLiteral("itemSerial"), QStringLiteral("Serial / IMEI"), line.serial);
        auto *warranty = lineEdit(third, QStringLiteral("itemWarranty"), QStringLiteral("ຮັບປະກັນ (ເຊັ່ນ 1 ປີ)"), line.warranty);
        connect(serial, &QLineEdit::textEdited, this,
                [this, index](const QString &t) { _model.setLineText(index, &core::LineItem::serial, t); });
        connect(warranty, &QLineEdit::textEdited, this,
                [this, index](const QString &t) { _model.setLineText(index, &core::LineItem::warranty, t); });
        block->body()->addLayout(third);
    }
    // Kept apart from the unit field above so that the note lands below the serial and warranty
    // row.
    if (_model.noPriceMode()) {
        auto *note = lineEdit(block->body(), QStringLiteral("itemNote"), QStringLiteral("ໝາຍເຫດ"), line.note);
        connect(note, &QLineEdit::textEdited, this,
                [this, index](const QString &t) { _model.setLineText(index, &core::LineItem::note, t); });
    }
    return block;
}

// Builds the sums and the money fields between them. The value labels stay blank until rebuild()
// ends with refreshTotals().
QWidget *DocEditorScreen::amountsCard()
{
    auto *card = new kit::Card(_cards);
    card->setObjectName(QStringLiteral("amountsCard"));
    card->body()->addWidget(editorCardTitle(QStringLiteral("ຍອດເງິນ"), card));
    auto labelled = [&](const QString &label, const char *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, card), 1);
        auto *value = new QLabel(card);
        value->setObjectName(QString::fromLatin1(name));
        row->addWidget(value);
        card->body()->addLayout(row);
        return value;
    };
    _subtotal = labelled(QStringLiteral("ລວມລາຍການ"), "subtotal");
    textField(card, card->body(), "discount", QStringLiteral("ສ່ວນຫຼຸດ"), EditorText::disc, true);
    // Typing here refreshes the labels but changes none of them, as the grand total takes off only
    // the discount.
    if (_model.showsPaidField())
        textField(card, card->body(), "paidAmount", QStringLiteral("ມັດຈຳ / ຈ່າຍແລ້ວ"), EditorText::paid, true);
    _total = labelled(QStringLiteral("ລວມທັງໝົດ"), "grandTotal");
    kit::setRole(_total, QStringLiteral("accent"));
    _words = new QLabel(card);
    _words->setObjectName(QStringLiteral("totalWords"));
    _words->setWordWrap(true);
    kit::setRole(_words, QStringLiteral("muted"));
    card->body()->addWidget(_words);
    return card;
}

QWidget *DocEditorScreen::showCard()
{
    auto *card = new kit::Card(_cards);
    card->body()->addWidget(editorCardTitle(QStringLiteral("ສະແດງໃນເອກະສານ"), card));
    // Used for the starting states only; the handlers ask the model for the document when a box is
    // toggled.
    core::InvoiceDoc &d = _model.doc();
    auto toggle = [&](const char *name, const QString &label, bool core::InvoiceDoc::*flag) {
        auto *box = new QCheckBox(label, card);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(d.*flag);
        card->body()->addWidget(box);
        // Connected after setChecked(), which would otherwise emit toggled for a set flag and mark
        // an untouched document as changed.
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            _model.doc().*flag = on;
            // The flag is written straight into the document, past the model's setters, so the
            // change has to be reported by hand.
            _model.touch();
        });
    };
    toggle("showItemImages", QStringLiteral("ຮູບສິນຄ້າ"), &core::InvoiceDoc::showItemImages);
    toggle("showSignature", QStringLiteral("ລາຍເຊັນ + ກາປະທັບ"), &core::InvoiceDoc::showSignature);
    toggle("showBankQr", QStringLiteral("QR ຮັບເງິນ / ບັນຊີທະນາຄານ"), &core::InvoiceDoc::showBankQr);
    // Without prices there's no totals box to switch. The document's flag keeps its value
    // meanwhile.
    if (_model.showsTotalsSwitch())
        toggle("showTotals", QStringLiteral("ກ່ອງຍອດເງິນ"), &core::InvoiceDoc::showTotals);
    return card;
}

QCoro::Task<> DocEditorScreen::pickCustomer()
{
    QPointer<DocEditorScreen> self(this);
    // The loader may be unset; the sheet then opens with no entries. The list is kept in the
    // coroutine across the wait, so the picked index refers to the very customers that were
    // offered.
    const QList<core::DocCustomer> customers =
            _model.host().loadCustomers ? _model.host().loadCustomers() : QList<core::DocCustomer>();
    QList<PickEntry> entries;
    for (const core::DocCustomer &c : customers)
        entries.append({c.name, c.phone});
    auto sheet = pickFromSheet(this, QStringLiteral("ເລືອກລູກຄ້າ"), entries);
    const std::optional<int> picked = co_await sheet;
    // The page is checked before anything else, since this may point to a deleted object after the
    // wait.
    if (!self || !picked)
        co_return;
    self->_model.pickCustomer(customers[*picked]);
    // The pick changed the model's texts, and the fields read those only when they're built.
    self->rebuild();
}

// Works like pickCustomer(), with the price as the second text of each entry. The pick is appended
// as a new line, so the rebuild also renews the count in the title.
QCoro::Task<> DocEditorScreen::addProduct()
{
    QPointer<DocEditorScreen> self(this);
    const QList<core::DocProduct> products =
            _model.host().loadProducts ? _model.host().loadProducts() : QList<core::DocProduct>();
    QList<PickEntry> entries;
    for (const core::DocProduct &p : products)
        entries.append({p.name, _model.productSubtitle(p)});
    auto sheet = pickFromSheet(this, QStringLiteral("ເພີ່ມສິນຄ້າ"), entries);
    const std::optional<int> picked = co_await sheet;
    if (!self || !picked)
        co_return;
    self->_model.addProduct(products[*picked]);
    self->rebuild();
}

// Ends the page once: a second call, such as a back press after saving, neither emits closed again
// nor pops another page.
void DocEditorScreen::close()
{
    if (_closed)
        return;
    _closed = true;
    Q_EMIT closed(_model.sharedDoc());
    // Pops only when this page is on top, as pop() would otherwise take away whatever page lies
    // over it.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

// If the store throws, neither the message nor close() is reached, and the page stays open with
// its edits still marked as unsaved.
QCoro::Task<> DocEditorScreen::save()
{
    const QString message = _model.save();
    // Shown before close(), while the page still has its place in the window from which the
    // message host is looked up.
    if (MessageBarHost *bars = rootScaffoldMessengerKey(this))
        bars->showMessage(message, QColor::fromRgba(kSavedGreen), MessageBarHost::defaultDurationMs);
    close();
    // Nothing is awaited; this statement is what makes the method a coroutine, so a failure ends
    // up in the task and not in the click handler.
    co_return;
}

QCoro::Task<> DocEditorScreen::leave()
{
    // Without changes there's nothing to ask, and nothing is stored either.
    if (!_model.dirty()) {
        close();
        co_return;
    }
    QPointer<DocEditorScreen> self(this);
    auto *dialog = new LeaveDialog;
    auto asked = dialogValue<std::optional<LeaveAnswer>>(dialog, this,
            [](const LeaveDialog &d) { return d.answer; });
    const std::optional<std::optional<LeaveAnswer>> answer = co_await asked;
    // There are two layers: the outer one from dialogValue() and the inner one from the dialog's
    // own answer. If either is empty the user chose nothing, and the page stays open.
    if (!self || !answer || !*answer)
        co_return;
    // Discarding skips both the pull and the store.
    if (**answer == LeaveAnswer::save)
        self->_model.saveOnLeave();
    self->close();
}

// Prepares the document, opens the preview page and stores again when that page goes away.
QCoro::Task<> DocEditorScreen::preview()
{
    QPointer<DocEditorScreen> self(this);
    auto prepared = _model.beforePreview();
    const std::optional<core::CompanySettings> company = co_await prepared;
    if (!self)
        co_return;
    // Runs even without a seller block, because an unnumbered document has just been stored and
    // its title may now have a number.
    self->rebuild();
    if (!company)
        co_return;
    auto *page = new DocPreviewScreen(self->_model.sharedDoc(), *company, self->_preview);
    // Destruction is the sign that the preview is over, however it was closed. Passing self as the
    // context drops the handler if the editor goes first.
    connect(page, &QObject::destroyed, self, [self] {
        if (!self)
            return;
        self->_model.afterPreview();
        // The document may have changed while the preview was open and has been stored again, so
        // the cards are made from its new state.
        self->rebuild();
    });
    // Without a navigator the page, created without a parent, opens as a window of its own.
    if (Navigator *nav = Navigator::of(self))
        nav->push(page);
    else
        page->show();
}

} // namespace ui::documents

#include "moc_doc_editor_screen.cpp"
