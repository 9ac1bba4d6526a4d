/*
 * Lets the user edit the event name and the list of ticket types, with a bottom sheet for one
 * type. In the sheet, widget signals write into a TicketTypeForm, and `refresh` derives the chips,
 * visible boxes and example fees from that form. Saving or deleting sets the sheet's result and
 * then closes it. The screen reads the result in its `finished` handler, applies it to a copy of
 * its list and hands the copy to its own `save`, which redraws the cards and stores the list.
 */
#include "ui/tickets/ticket_types_screen.h"

#include "base/clock.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/tables/service_line.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/tap_card.h"
#include "ui/tickets/ticket_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// A filled circle of a colour offered, as the picker's icon.
QIcon typeColorDot(quint32 argb)
{
    // The 20-pixel circle sits 2 pixels inside the 24-pixel pixmap, so its smoothed edge is not
    // cut off. The probe type is there for `colorValue()`: the dot gets its colour by the same
    // conversion as the badge and the cards.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    core::TicketType probe;
    probe.color = argb;
    p.setBrush(probe.colorValue());
    p.drawEllipse(QRectF(2, 2, 20, 20));
    return QIcon(pm);
}

// Builds the second line of a type's card: the kind, then the tariff or the flat price, then a
// mark when the type is off sale. The tariff appears just for parking types that have one; an
// Entry type shows its price even if a rate is set on it.
QString typeLine(const core::TicketType &t, const QString &currency)
{
    QString line = t.kind == core::TicketKind::Parking ? QStringLiteral("ຝາກລົດ") : QStringLiteral("ເຂົ້າງານ");
    line += QStringLiteral(" · ");
    if (t.kind == core::TicketKind::Parking && t.rate)
        line += t.rate->describe(core::ccyWord(currency));
    else
        line += core::svcMoney(t.price) + u' ' + core::ccyWord(currency);
    if (!t.active)
        line += QStringLiteral(" · ປິດຢູ່");
    return line;
}

} // namespace

// Builds the widgets from top to bottom out of the form. Pointers such as _rateBox and _example
// have no initial value and `refresh` uses them, so it must not run before the last line. That is
// why starting values are set before the signals are connected.
TicketTypeSheet::TicketTypeSheet(
        const std::optional<core::TicketType> &type, const base::Clock &clock, QString currency)
    : ModalDialog(Placement::Bottom)
    , _clock(clock)
    , _currency(std::move(currency))
    , _form(TicketTypeForm::of(type))
{
    QWidget *body = ticketSheetBody(this, QStringLiteral("ticket-type-sheet"), 560);
    auto *col = new QVBoxLayout(body);
    auto *head = new QHBoxLayout;
    // Left blank here: `refresh` sets the glyph and colours from the chosen icon and colour.
    _badge = new kit::IconBadge(QString(), -1, body);
    _badge->setFixedSize(48, 48);
    _badge->setFont(materialFont(26));
    head->addWidget(_badge);
    head->addWidget(ticketLabel(type ? QStringLiteral("ແກ້ປະເພດປີ້") : QStringLiteral("ເພີ່ມປະເພດປີ້"),
                            QStringLiteral("ticket-type-title"), body, QStringLiteral("dialogTitle")),
            1);
    col->addLayout(head);

    auto *kinds = new QHBoxLayout;
    for (const auto &[kind, key, label] :
            {std::tuple{core::TicketKind::Entry, "ticket-kind-entry", QStringLiteral("ເຂົ້າງານ")},
                    std::tuple{core::TicketKind::Parking, "ticket-kind-parking", QStringLiteral("ຝາກລົດ")}}) {
        QPushButton *chip = kit::makeChip(QString::fromLatin1(key), label, body);
        // Goes through `setKind` instead of assigning the field, so that the icon swap for parking
        // applies as well.
        connect(chip, &QPushButton::clicked, this, [this, k = kind] {
            _form.setKind(k);
            refresh();
        });
        _kinds[kind] = chip;
        kinds->addWidget(chip);
    }
    kinds->addStretch();
    col->addLayout(kinds);

    col->addWidget(ticketLabel(QStringLiteral("ຊື່"), QStringLiteral("ticket-type-name-label"), body,
            QStringLiteral("inputLabel")));
    _name = new QLineEdit(_form.name, body);
    _name->setObjectName(QStringLiteral("ticket-type-name"));
    _name->setMaxLength(30);
    // A new name outdates the error shown but affects nothing else on the sheet, so `refresh` is
    // not needed.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        _form.name = text;
        _error->clear();
        _error->hide();
    });
    col->addWidget(_name);

    _timedBox = new QWidget(body);
    auto *timedCol = new QVBoxLayout(_timedBox);
    timedCol->setContentsMargins(0, 0, 0, 0);
    _timed = new QCheckBox(QStringLiteral("ຄິດຕາມເວລາ (ຈ່າຍຕອນອອກ)"), _timedBox);
    _timed->setObjectName(QStringLiteral("ticket-timed"));
    _timed->setChecked(_form.timed);
    connect(_timed, &QCheckBox::toggled, this, [this](bool on) {
        _form.timed = on;
        refresh();
    });
    timedCol->addWidget(_timed);
    _timedNote = ticketLabel(QString(), QStringLiteral("ticket-timed-note"), _timedBox, QStringLiteral("muted"));
    timedCol->addWidget(_timedNote);
    col->addWidget(_timedBox);

    _priceBox = new QWidget(body);
    auto *priceCol = new QVBoxLayout(_priceBox);
    priceCol->setContentsMargins(0, 0, 0, 0);
    // The label starts empty because its wording depends on the kind. `refresh` fills it through
    // _priceLabel, which is found by the name `moneyField` builds: the key plus "-label".
    moneyField(QStringLiteral("ticket-type-price"), &TicketTypeForm::price, QString(), QString(), priceCol);
    _priceLabel = _priceBox->findChild<QLabel *>(QStringLiteral("ticket-type-price-label"));
    col->addWidget(_priceBox);

    _rateBox = new QWidget(body);
    auto *rateCol = new QVBoxLayout(_rateBox);
    rateCol->setContentsMargins(0, 0, 0, 0);
    auto *hours = new QHBoxLayout;
    // These two columns have no parent widget yet, so `moneyField` creates their fields on the
    // card. Adding `hours` to rateCol below moves them into _rateBox, which is what lets them hide
    // together with the rest of the tariff.
    auto *hourCol = new QVBoxLayout;
    auto *firstCol = new QVBoxLayout;
    moneyField(QStringLiteral("ticket-rate-hour"), &TicketTypeForm::hour, QStringLiteral("ຕໍ່ຊົ່ວໂມງ"), QString(), hourCol);
    moneyField(QStringLiteral("ticket-rate-first"), &TicketTypeForm::first, QStringLiteral("ຊມ ທຳອິດ"),
            QStringLiteral("ຄືກັນ"), firstCol);
    hours->addLayout(hourCol);
    hours->addLayout(firstCol);
    rateCol->addLayout(hours);
    moneyField(QStringLiteral("ticket-rate-cap"), &TicketTypeForm::cap, QStringLiteral("ສູງສຸດ / ມື້ (ວ່າງ = ບໍ່ຈຳກັດ)"),
            QString(), rateCol);
    // Adds a caption and a row of chips that write a number of minutes into one field of the form.
    // The click handler copies `field` and the minutes, because both are locals of this call and
    // gone by the time a chip is clicked. Example: prefix "ticket-block-" with 15 gives the key
    // ticket-block-15; a click sets _form.block to 15, and `refresh` finds the chip as
    // _blocks[15].
    const auto choiceRow = [&](const QString &caption, const char *prefix,
                                   std::initializer_list<std::pair<qint64, QString>> choices, qint64 TicketTypeForm::*field,
                                   std::map<qint64, QPushButton *> &chips) {
        rateCol->addWidget(ticketLabel(caption, QString(), _rateBox, QStringLiteral("inputLabel")));
        auto *row = new QHBoxLayout;
        for (const auto &[minutes, label] : choices) {
            QPushButton *chip = kit::makeChip(QString::fromLatin1(prefix) + QString::number(minutes), label, _rateBox);
            connect(chip, &QPushButton::clicked, this, [this, field, m = minutes] {
                _form.*field = m;
                refresh();
            });
            chips[minutes] = chip;
            row->addWidget(chip);
        }
        row->addStretch();
        rateCol->addLayout(row);
    };
    // A stored value that is not offered, say a block of 45, selects no chip and is kept until one
    // is clicked.
    choiceRow(QStringLiteral("ປັດຂຶ້ນທຸກ"), "ticket-block-",
            {{15, QStringLiteral("15 ນທ")}, {30, QStringLiteral("30 ນທ")}, {60, QStringLiteral("1 ຊມ")}},
            &TicketTypeForm::block, _blocks);
    choiceRow(QStringLiteral("ຟຣີ ຖ້າອອກພາຍໃນ"), "ticket-grace-",
            {{0, QStringLiteral("ບໍ່ມີ")}, {10, QStringLiteral("10 ນທ")}, {15, QStringLiteral("15 ນທ")},
                    {30, QStringLiteral("30 ນທ")}},
            &TicketTypeForm::grace, _graces);
    _example = new QFrame(_rateBox);
    _example->setObjectName(QStringLiteral("ticket-rate-example"));
    kit::setRole(_example, QStringLiteral("tintBox"));
    auto *exampleCol = new QVBoxLayout(_example);
    // One row for each of the four stays that `TicketTypeForm::example` returns. A fifth stay
    // there needs a fifth row here, since `refresh` stops at the shorter of the two lists.
    for (int i = 0; i < 4; ++i) {
        auto *row = new QHBoxLayout;
        QLabel *stay = ticketLabel(QString(), QStringLiteral("ticket-rate-example-stay"), _example);
        QLabel *fee = ticketLabel(QString(), QStringLiteral("ticket-rate-example-fee"), _example, QStringLiteral("strong"));
        fee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(stay, 1);
        row->addWidget(fee);
        exampleCol->addLayout(row);
        _exampleRows.emplace_back(stay, fee);
    }
    rateCol->addWidget(_example);
    col->addWidget(_rateBox);

    auto *icons = new QHBoxLayout;
    // These chips get no icon yet: `refresh` draws it, as its tint follows the chosen colour.
    for (const QString &key : core::ticketIconKeys()) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ticket-icon-") + key, QString(), body);
        connect(chip, &QPushButton::clicked, this, [this, key] {
            _form.icon = key;
            refresh();
        });
        _icons[key] = chip;
        icons->addWidget(chip);
    }
    icons->addStretch();
    col->addLayout(icons);
    auto *colors = new QHBoxLayout;
    const std::vector<quint32> offered = core::ticketTypeColors();
    // A chip's position in _colors equals its colour's index in ticketTypeColors(), and `refresh`
    // pairs them by that index. The chips must therefore be added in this order and without gaps.
    for (size_t i = 0; i < offered.size(); ++i) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ticket-color-") + QString::number(i), QString(), body);
        chip->setIcon(typeColorDot(offered[i]));
        connect(chip, &QPushButton::clicked, this, [this, c = offered[i]] {
            _form.color = c;
            refresh();
        });
        _colors.push_back(chip);
        colors->addWidget(chip);
    }
    colors->addStretch();
    col->addLayout(colors);

    // A new type gets no sale switch and keeps the form's default, which is active.
    if (type) {
        auto *active = new QCheckBox(QStringLiteral("ເປີດຂາຍ"), body);
        active->setObjectName(QStringLiteral("ticket-active"));
        active->setChecked(_form.active);
        connect(active, &QCheckBox::toggled, this, [this](bool on) { _form.active = on; });
        col->addWidget(active);
    }
    _error = ticketLabel(QString(), QStringLiteral("ticket-type-error"), body, QStringLiteral("errorText"));
    _error->hide();
    col->addWidget(_error);

    auto *buttons = new QHBoxLayout;
    if (type) {
        QPushButton *del = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ລຶບ"), body);
        del->setObjectName(QStringLiteral("ticket-type-delete"));
        connect(del, &QPushButton::clicked, this, [this] {
            // The result has to be set before `done`, because the screen reads it when the sheet
            // finishes. It carries no id; the screen remembered that when it opened the sheet.
            _result = Result{std::nullopt, true};
            done(true);
        });
        buttons->addWidget(del);
    }
    QPushButton *saveButton = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), body);
    saveButton->setObjectName(QStringLiteral("ticket-type-save"));
    connect(saveButton, &QPushButton::clicked, this, &TicketTypeSheet::save);
    buttons->addWidget(saveButton, 1);
    col->addLayout(buttons);
    setInitialFocus(_name);
    refresh();
}

// Adds a captioned amount field to `into` and binds it to one text member of the form, so the flat
// price, hourly price, first hour and cap share the same handling. The form keeps the text as
// shown; TicketTypeForm turns it into a number when needed. While `into` has no parent widget, the
// card stands in as parent until the layout is attached. The caller sets the layout order, the
// form the starting text.
QLineEdit *TicketTypeSheet::moneyField(const QString &key, QString TicketTypeForm::*field, const QString &label,
        const QString &hint, QVBoxLayout *into)
{
    QWidget *parent = into->parentWidget() ? into->parentWidget() : card();
    into->addWidget(ticketLabel(label, key + QStringLiteral("-label"), parent, QStringLiteral("inputLabel")));
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
    edit->setText(_form.*field);
    // An amount can change the example fees or make their box appear, so the whole sheet is
    // refreshed. `refresh` does not write to the amount fields, so this does not loop.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        _form.*field = text;
        _error->clear();
        _error->hide();
        refresh();
    });
    row->addWidget(edit, 1);
    row->addWidget(
            ticketLabel(core::ccyWord(_currency), QString(), parent, QStringLiteral("muted")));
    into->addLayout(row);
    return edit;
}

// Brings the widgets in line with the form and can be called repeatedly. It leaves the typed texts
// and both check boxes alone, since those feed the form and not the reverse.
void TicketTypeSheet::refresh()
{
    const bool parking = _form.kind == core::TicketKind::Parking;
    // A throwaway type holding the chosen icon and colour, so that core::TicketType itself
    // translates them into an icon name and a QColor.
    core::TicketType look;
    look.icon = _form.icon;
    look.color = _form.color;
    _badge->setText(materialGlyph(look.iconName()));
    QColor tint = look.colorValue();
    // 40 of 255 is about 16 % opacity, a pale wash of the same colour.
    tint.setAlpha(40);
    _badge->setColors(tint, look.colorValue());
    for (const auto &[kind, chip] : _kinds)
        kit::selectChip(chip, kind == _form.kind);
    _name->setPlaceholderText(parking ? QStringLiteral("ເຊັ່ນ ລົດຈັກ · ລົດໃຫຍ່") : QStringLiteral("ເຊັ່ນ ຜູ້ໃຫຍ່ · ເດັກ · VIP"));
    _timedBox->setVisible(parking);
    _timedNote->setText(_form.timed ? QStringLiteral("ສະແກນຕອນອອກ ແລ້ວຄິດເງິນເອງ") : QStringLiteral("ເໝົາຄັ້ງດຽວ ຈ່າຍຕອນເຂົ້າ"));
    const std::optional<core::TimeRate> rate = _form.rate();
    // Flat price and tariff exclude each other: parking with the time switch on shows the tariff
    // box, anything else the price box. Hidden fields keep their text in the form, so switching
    // back brings the amounts back.
    _priceBox->setVisible(!rate);
    if (_priceLabel)
        _priceLabel->setText(parking ? QStringLiteral("ລາຄາເໝົາ / ຄັ້ງ") : QStringLiteral("ລາຄາ / ໃບ"));
    _rateBox->setVisible(rate.has_value());
    for (const auto &[minutes, chip] : _blocks)
        kit::selectChip(chip, minutes == _form.block);
    for (const auto &[minutes, chip] : _graces)
        kit::selectChip(chip, minutes == _form.grace);
    const std::vector<std::pair<QString, QString>> example =
            _form.example(core::ccyWord(_currency));
    // Without a priced tariff there are no fees to show, so the box is hidden; its old texts stay
    // in the labels until the next fees overwrite them.
    _example->setVisible(!example.empty());
    for (size_t i = 0; i < _exampleRows.size() && i < example.size(); ++i) {
        _exampleRows[i].first->setText(example[i].first);
        _exampleRows[i].second->setText(example[i].second);
        QPalette pal = _exampleRows[i].second->palette();
        pal.setColor(QPalette::WindowText, look.colorValue());
        _exampleRows[i].second->setPalette(pal);
    }
    for (const auto &[key, chip] : _icons) {
        core::TicketType shown;
        shown.icon = key;
        const bool chosen = key == _form.icon;
        // Icons not chosen use the same colour, 30 % brighter, so the whole row follows a change
        // of colour.
        chip->setIcon(materialIcon(shown.iconName(), chosen ? look.colorValue() : look.colorValue().lighter(130)));
        kit::selectChip(chip, chosen);
    }
    const std::vector<quint32> offered = core::ticketTypeColors();
    for (size_t i = 0; i < _colors.size(); ++i)
        kit::selectChip(_colors[i], offered[i] == _form.color);
    // Comes last because the boxes shown or hidden above change how much room the content needs.
    relayout();
}

// Checks the form, then either shows the error and keeps the sheet open or closes it with the
// finished type. After an error _result is still empty, so dismissing the sheet then changes
// nothing in the list.
void TicketTypeSheet::save()
{
    const std::variant<QString, core::TicketType> checked = _form.save(_clock.nowMs());
    if (const QString *error = std::get_if<QString>(&checked)) {
        _error->setText(*error);
        _error->show();
        return;
    }
    _result = Result{std::get<core::TicketType>(checked), false};
    done(true);
}

// Reads the stored configuration once and builds the page from it; afterwards _types is the
// working list and is not read back. The repository and the clock are held by reference and must
// outlive the screen.
TicketTypesScreen::TicketTypesScreen(data::PosRepository &repo, const base::Clock &clock,
        base::Random &random, QString currency, QWidget *parent)
    : QWidget(parent)
    , _repo(repo)
    , _clock(clock)
    , _currency(std::move(currency))
    , _book(repo, random)
{
    setObjectName(QStringLiteral("ticketTypesScreen"));
    const base::Json config = _repo.documents().shopConfig();
    _types = core::ticketTypesFromConfig(config);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, QStringLiteral("ticketTypesBack"), QStringLiteral("ປະເພດປີ້")).bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->addWidget(ticketLabel(QStringLiteral("ຊື່ງານ / ສະຖານທີ່ (ຂຶ້ນເທິງປີ້)"), QStringLiteral("ticket-event-label"), content,
            QStringLiteral("inputLabel")));
    _event = new QLineEdit(content);
    _event->setObjectName(QStringLiteral("ticket-event"));
    _event->setPlaceholderText(QStringLiteral("ເຊັ່ນ ຄອນເສີດ ວຽງຈັນ · ລານຈອດ ຕະຫຼາດເຊົ້າ"));
    _event->setMaxLength(60);
    // A configuration that is not an object, or an event name that is missing or not a string,
    // leaves the field empty.
    const auto event = config.is_object() ? config.find("ticketEvent") : config.end();
    if (config.is_object() && event != config.end() && event->is_string())
        _event->setText(QString::fromStdString(event->get<std::string>()));
    // `textEdited` fires for typing but not for `setText`, so showing the stored name does not
    // write it back. Each edit goes to the book at once; this field has no save button.
    connect(_event, &QLineEdit::textEdited, this, [this](const QString &text) { _book.saveEvent(text); });
    col->addWidget(_event);

    _presets = new QWidget(content);
    auto *presetCol = new QVBoxLayout(_presets);
    presetCol->setContentsMargins(0, 0, 0, 0);
    presetCol->addWidget(ticketLabel(QStringLiteral("ເລີ່ມໄວດ້ວຍຕົວຢ່າງ (ແກ້ລາຄາໄດ້ພາຍຫຼັງ)"), QString(), _presets,
            QStringLiteral("muted")));
    auto *tiles = new QHBoxLayout;
    for (const auto &[key, icon, title, sub, kind] :
            {std::tuple{"ticket-preset-entry", "festival", QStringLiteral("ງານ / ສະຖານທີ່"), QStringLiteral("ຜູ້ໃຫຍ່ · ເດັກ"),
                     core::TicketKind::Entry},
                    std::tuple{"ticket-preset-parking", "local_parking", QStringLiteral("ຝາກລົດ"),
                            QStringLiteral("ລົດຈັກ · ລົດໃຫຍ່"), core::TicketKind::Parking}}) {
        QPushButton *tile = kit::makeButton(kit::ButtonKind::Secondary, title + u'\n' + sub, _presets);
        tile->setObjectName(QString::fromLatin1(key));
        tile->setIcon(materialIcon(QString::fromLatin1(icon), palette().color(QPalette::ButtonText)));
        tile->setIconSize(QSize(32, 32));
        // The presets become the whole list, which loses nothing because the tiles are visible
        // just while the list is empty.
        connect(tile, &QPushButton::clicked, this, [this, k = kind] { save(core::ticketPresets(k)); });
        tiles->addWidget(tile);
    }
    presetCol->addLayout(tiles);
    col->addWidget(_presets);
    // The cards have a layout of their own, so `redraw` can empty it without touching the event
    // field or the preset tiles. The stretch after it keeps a short list at the top.
    _rows = new QVBoxLayout;
    col->addLayout(_rows);
    col->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The footer is outside the scroll area, so the add button stays in view however long the list
    // grows.
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(16, 8, 16, 16);
    foot->addStretch();
    QPushButton *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມປະເພດ"), this);
    add->setObjectName(QStringLiteral("ticket-type-add"));
    add->setIcon(materialIcon(QStringLiteral("add"), palette().color(QPalette::HighlightedText)));
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    foot->addWidget(add);
    layout->addLayout(foot);
    // Draws the loaded list directly instead of through `save`, which would also store it again.
    redraw();
}

// Opens the sheet and merges its outcome into the list once it finishes. The handler copies the id
// and whether the type is new, because `type` is a reference that may be gone by then.
TicketTypeSheet *TicketTypesScreen::edit(const std::optional<core::TicketType> &type)
{
    auto *sheet = new TicketTypeSheet(type, _clock, _currency);
    const QString id = type ? type->id : QString();
    connect(sheet, &ModalDialog::finished, this, [this, sheet, id, isNew = !type] {
        // A sheet closed without saving or deleting has no result, and the list is neither redrawn
        // nor stored.
        const std::optional<TicketTypeSheet::Result> result = sheet->result();
        if (!result)
            return;
        // Starts from the list as it is on closing, not on opening. With types A, B and C,
        // deleting B leaves A, C; saving B replaces it in place and keeps the order; a new type
        // goes to the end.
        std::vector<core::TicketType> list = _types;
        if (result->second) {
            std::erase_if(list, [&](const core::TicketType &t) { return t.id == id; });
        } else if (isNew) {
            list.push_back(*result->first);
        } else {
            const auto it = std::find_if(list.begin(), list.end(), [&](const core::TicketType &t) { return t.id == id; });
            if (it != list.end())
                *it = *result->first;
        }
        save(std::move(list));
    });
    sheet->open(this);
    return sheet;
}

void TicketTypesScreen::save(std::vector<core::TicketType> types)
{
    // _types has to be replaced first, because both calls below read it.
    _types = std::move(types);
    redraw();
    _book.saveTypes(_types);
}

// Rebuilds the cards from _types instead of updating single ones, so additions, changes and
// deletions share one path. The preset tiles come back when the last type is deleted.
void TicketTypesScreen::redraw()
{
    kit::clearLayout(_rows);
    _presets->setVisible(_types.empty());
    for (const core::TicketType &t : _types) {
        // The handler holds its own copy of the type: _types is replaced on each save, and a
        // reference into it would dangle.
        auto *card = new kit::TapCard(this, [this, t] { edit(t); }, kit::Card::Look::Outlined);
        card->setObjectName(QStringLiteral("ticket-type-row-") + t.id);
        QPalette pal = card->palette();
        pal.setColor(QPalette::WindowText, t.colorValue()); // the frame's line
        card->setPalette(pal);
        auto *row = new QHBoxLayout;
        row->addWidget(ticketTypeBadge(&t, 44, card));
        auto *texts = new QVBoxLayout;
        // A type that is off sale stays listed with a muted name, so it can still be opened and
        // put back on sale.
        QLabel *name = ticketLabel(t.name, QStringLiteral("ticket-type-row-name"), card,
                t.active ? QStringLiteral("strong") : QStringLiteral("muted"));
        texts->addWidget(name);
        texts->addWidget(ticketLabel(typeLine(t, _currency), QStringLiteral("ticket-type-row-line"),
                card, QStringLiteral("muted")));
        row->addLayout(texts, 1);
        card->body()->addLayout(row);
        _rows->addWidget(card);
    }
}

} // namespace ui

#include "moc_ticket_types_screen.cpp"
