/*
 * Draws the shop's zones as a column of cards and edits one zone at a time in a bottom sheet. A
 * card or the add button calls edit(), which opens a sheet; when that sheet closes accepted, the
 * edited list goes out through zonesChanged while the editor's own list stays as it was, so the
 * cards change once the owner calls setZones. Inside the sheet the inputs write to the
 * ZoneSheetModel, and its changed signal runs refresh(), which repaints the sheet from the model.
 * Saving or deleting fills _result first and then closes the sheet.
 */
#include "ui/tables/table_zones_editor.h"

#include "core/tables/seat_service.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/tables/seat_views.h"
#include "ui/tables/zone_service_fields.h"
#include "ui/tables/zone_sheet_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// A card shows at most this many spot chips and counts the rest: nine spots give six chips and
// "+3".
constexpr int cardSpots = 6;
// At four chips a row this fills four full rows, so the "+n" label of a longer list starts the
// fifth.
constexpr int previewSpots = 16;


// A square of the zone colour with a white glyph.
QLabel *glyphSquare(const QString &glyph, const QColor &color, int size, QWidget *parent)
{
    auto *square = new QLabel(materialGlyph(glyph), parent);
    square->setFixedSize(size, size);
    square->setAlignment(Qt::AlignCenter);
    // The glyph takes three fifths of the square, in whole pixels: a 44 pixel square gets 44 * 3 /
    // 5 = 26.
    square->setFont(materialFont(size * 3 / 5));
    // A plain label leaves its background unpainted, so without this the Window colour set below
    // would not show.
    square->setAutoFillBackground(true);
    QPalette p = square->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::WindowText, AppColors::onFill());
    square->setPalette(p);
    return square;
}

// Keeps the hue and replaces the alpha, whatever it was, so the widget behind shows through and
// text in the full colour stays readable on top.
QColor tint(const QColor &color)
{
    QColor c = color;
    c.setAlphaF(0.12);
    return c;
}

// Used for the main-zone mark, the spots on a card and the preview in the sheet. The object name
// tells these uses apart, not the single chips: spots of one card share theirs.
QLabel *spotChip(const QString &text, const QColor &color, QWidget *parent, const char *name)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setAutoFillBackground(true);
    chip->setContentsMargins(6, 1, 6, 1);
    QPalette p = chip->palette();
    p.setColor(QPalette::Window, tint(color));
    p.setColor(QPalette::WindowText, color);
    chip->setPalette(p);
    return chip;
}


} // namespace

// --- TableZonesEditor

TableZonesEditor::TableZonesEditor(
        QList<core::TableZone> zones, QString currency, const base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _zones(std::move(zones))
    , _currency(std::move(currency))
    , _clock(clock)
    , _layout(new QVBoxLayout(this))
{
    // The clock is held by reference and handed on to each sheet, so it must outlive the editor.
    setObjectName(QStringLiteral("table-zones-editor"));
    _layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Replaces the list without emitting zonesChanged, so the owner can call it from its handler of
// that signal without starting a loop.
void TableZonesEditor::setZones(QList<core::TableZone> zones)
{
    _zones = std::move(zones);
    rebuild();
}

// Builds the whole block anew from _zones. The cards, the add button and the total line live under
// one _content widget, so a single discardWidget call drops the former set; on the first call
// there is none.
void TableZonesEditor::rebuild()
{
    if (_content)
        discardWidget(_content);
    // Must be assigned before the loop below, because card() uses _content as the parent of the
    // card it makes.
    _content = new QWidget(this);
    _layout->addWidget(_content);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    int total = 0;
    for (const core::TableZone &z : std::as_const(_zones)) {
        column->addWidget(card(z));
        total += int(z.spots().size());
    }
    auto *add = new QPushButton(materialIcon(QStringLiteral("add"), AppColors::brandOrange()),
            QStringLiteral("ເພີ່ມໂຊນ (ຫ້ອງ · ຕູບ · ແຄມປີ້ງ …)"), _content);
    add->setObjectName(QStringLiteral("zone-add"));
    // An empty optional makes the sheet start a new zone, and applyZoneEdit later gets the same
    // empty optional in place of an original.
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    column->addWidget(add);
    auto *line = new QLabel(
            QStringLiteral("ລວມ %1 ບ່ອນ · ກົດໂຊນເພື່ອແກ້ຊື່ ເລກ ສີ").arg(total), _content);
    line->setObjectName(QStringLiteral("zone-total"));
    setTextColor(line, AppColors::textMuted());
    column->addWidget(line);
}

// The whole card is one button with labels laid out on top of it. It is parented to _content, so
// it goes away with the next rebuild.
QWidget *TableZonesEditor::card(const core::TableZone &zone)
{
    const QColor color = zoneColor(zone);
    auto *card = new QPushButton(_content);
    card->setObjectName(QStringLiteral("zone-card-") + zone.id);
    card->setFlat(true);
    auto *row = new QHBoxLayout(card);
    auto *square = glyphSquare(core::zoneGlyph(zone.icon), color, 44, card);
    square->setObjectName(QStringLiteral("zone-card-glyph"));
    row->addWidget(square);

    auto *middle = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(zone.name, card);
    name->setObjectName(QStringLiteral("zone-card-name"));
    name->setFont(pixelFont(15, true));
    setTextColor(name, color);
    nameRow->addWidget(name);
    // The same flag that shows this mark makes edit() withhold the delete button.
    if (zone.plain)
        nameRow->addWidget(spotChip(QStringLiteral("ໂຊນຫຼັກ"), color, card, "zone-card-main"));
    nameRow->addStretch();
    middle->addLayout(nameRow);

    const QStringList spots = zone.spots();
    auto *chips = new QHBoxLayout;
    for (int i = 0; i < spots.size() && i < cardSpots; ++i)
        chips->addWidget(spotChip(spots[i], color, card, "zone-card-spot"));
    // Exactly six spots show six chips and no label; the seventh brings "+1".
    if (spots.size() > cardSpots) {
        auto *more = new QLabel(QStringLiteral("  +%1").arg(spots.size() - cardSpots), card);
        more->setObjectName(QStringLiteral("zone-card-more"));
        chips->addWidget(more);
    }
    chips->addStretch();
    middle->addLayout(chips);
    // The row is added only for a zone with a table charge or a time rate, so other cards do not
    // get an empty line.
    if (zone.tableCharge > 0 || zone.timeRate) {
        auto *badges = new QHBoxLayout;
        for (QWidget *b : makeZoneBadges(zone, card))
            badges->addWidget(b);
        badges->addStretch();
        middle->addLayout(badges);
    }
    row->addLayout(middle, 1);

    auto *countColumn = new QVBoxLayout;
    auto *count = new QLabel(QString::number(spots.size()), card);
    count->setObjectName(QStringLiteral("zone-card-count"));
    count->setFont(pixelFont(22, true));
    count->setAlignment(Qt::AlignCenter);
    setTextColor(count, color);
    countColumn->addWidget(count);
    auto *unit = new QLabel(QStringLiteral("ບ່ອນ"), card);
    unit->setAlignment(Qt::AlignCenter);
    countColumn->addWidget(unit);
    row->addLayout(countColumn);
    row->addWidget(glyphLabel(QStringLiteral("chevron_right"), 20, AppColors::textMuted(), card));
    // A button takes its size hint from its own text and icon and ignores a layout inside it.
    // Without this minimum the card would be as low as an empty button and cut its rows. It is
    // read last, once the row holds everything.
    card->setMinimumHeight(row->sizeHint().height());

    // The parameter refers to an element of _zones, which setZones may replace before the click
    // comes, so the handler keeps its own copy.
    const core::TableZone copy = zone;
    connect(card, &QPushButton::clicked, this, [this, copy] { edit(copy); });
    return card;
}

void TableZonesEditor::edit(const std::optional<core::TableZone> &zone)
{
    // A new zone has nothing to delete, and a plain zone must stay.
    const bool canDelete = zone && !zone->plain;
    // The taken names are worked out once, when the sheet opens, from the list of that moment and
    // the zone being edited.
    auto *sheet =
            new ZoneSheet(zone, core::takenZoneNames(_zones, zone), canDelete, _clock, _currency);
    // The zone is captured by value because the argument may be a temporary that ends with this
    // call, as it is when a card is clicked. A dismissed sheet changes nothing.
    connect(sheet, &ModalDialog::finished, this, [this, sheet, zone](bool accepted) {
        if (!accepted)
            return;
        // Both a save and a delete arrive here as accepted; the edit result tells applyZoneEdit
        // which one it was. The list is read now, not as it was when the sheet opened.
        Q_EMIT zonesChanged(core::applyZoneEdit(_zones, zone, sheet->editResult()));
    });
    sheet->open(this);
}

// --- ZoneSheet

ZoneSheet::ZoneSheet(std::optional<core::TableZone> zone, QSet<QString> takenNames, bool canDelete,
        const base::Clock &clock, const QString &currency)
    : ModalDialog(Placement::Bottom)
    , _model(new ZoneSheetModel(zone, std::move(takenNames), canDelete, clock, this))
    , _body(new QWidget)
{
    setObjectName(QStringLiteral("zone-sheet"));
    setMaxCardWidth(560);
    setMaxCardHeightRatio(0.9);
    auto *cardLayout = new QVBoxLayout(card());
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is resized to the width of the scroll area, so it wraps and grows downwards instead
    // of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(_body);
    cardLayout->addWidget(scroll);

    auto *col = new QVBoxLayout(_body);
    col->setContentsMargins(20, 16, 20, 16);

    auto *header = new QHBoxLayout;
    // The empty glyph and the grey are placeholders; refresh() sets the model's icon and colour
    // before the constructor ends.
    _glyph = glyphSquare(QString(), Qt::gray, 44, _body);
    _glyph->setObjectName(QStringLiteral("zone-sheet-glyph"));
    header->addWidget(_glyph);
    auto *titles = new QVBoxLayout;
    auto *kicker = new QLabel(_model->isNew() ? QStringLiteral("ເພີ່ມໂຊນໃໝ່") : QStringLiteral("ແກ້ໂຊນ"), _body);
    kicker->setObjectName(QStringLiteral("zone-sheet-kicker"));
    titles->addWidget(kicker);
    _title = new QLabel(_body);
    _title->setObjectName(QStringLiteral("zone-sheet-title"));
    _title->setFont(pixelFont(18, true));
    titles->addWidget(_title);
    header->addLayout(titles, 1);
    col->addLayout(header);

    // Presets are offered for a new zone only, so an existing one cannot have its values replaced
    // by a single click.
    if (_model->isNew()) {
        col->addWidget(new QLabel(QStringLiteral("ເລືອກໄວ"), _body));
        auto *presets = new QGridLayout;
        const auto &rows = core::zonePresets();
        for (int i = 0; i < rows.size(); ++i) {
            auto *chip = new QPushButton(
                    materialIcon(core::zoneGlyph(rows[i].icon), QColor::fromRgba(quint32(rows[i].color))),
                    rows[i].word, _body);
            chip->setObjectName(QStringLiteral("zone-preset-%1").arg(i));
            connect(chip, &QPushButton::clicked, this, [this, i] {
                _model->pickPreset(i);
                // refresh() leaves the line edits alone, so the preset's name has to be put in
                // here. setText does not emit textEdited, so the name is not sent back to the
                // model.
                _name->setText(_model->name());
            });
            // Four to a row: preset 5 lands in row 1, column 1, both counted from 0.
            presets->addWidget(chip, i / 4, i % 4);
        }
        col->addLayout(presets);
    }

    col->addWidget(new QLabel(QStringLiteral("ຊື່ໂຊນ"), _body));
    _name = new QLineEdit(_model->name(), _body);
    _name->setObjectName(QStringLiteral("zone-name"));
    _name->setPlaceholderText(QStringLiteral("ເຊັ່ນ ຕູບ · ຫ້ອງ · ແຄມປີ້ງ"));
    // textEdited fires for the user's typing only, not for text set by the program.
    connect(_name, &QLineEdit::textEdited, _model, &ZoneSheetModel::setName);
    col->addWidget(_name);

    col->addWidget(new QLabel(QStringLiteral("ເລກ / ຊື່ບ່ອນນັ່ງ"), _body));
    _numbers = new QLineEdit(_model->numbers(), _body);
    _numbers->setObjectName(QStringLiteral("zone-numbers"));
    _numbers->setPlaceholderText(QStringLiteral("ເຊັ່ນ 1-8 · VIP1, VIP2 · 101-110"));
    connect(_numbers, &QLineEdit::textEdited, _model, &ZoneSheetModel::setNumbers);
    col->addWidget(_numbers);
    _numbersHelp = new QLabel(_model->spotHelp(), _body);
    _numbersHelp->setObjectName(QStringLiteral("zone-numbers-help"));
    setTextColor(_numbersHelp, AppColors::textMuted());
    col->addWidget(_numbersHelp);

    _previewCount = new QLabel(_body);
    _previewCount->setObjectName(QStringLiteral("zone-preview-count"));
    col->addWidget(_previewCount);
    _preview = new QWidget(_body);
    _preview->setObjectName(QStringLiteral("zone-preview"));
    // Passing the widget to the constructor installs the grid as its layout; rebuildPreview()
    // relies on that when it casts the layout back to a QGridLayout.
    new QGridLayout(_preview);
    col->addWidget(_preview);

    col->addWidget(new QLabel(QStringLiteral("ໄອຄອນ"), _body));
    auto *icons = new QGridLayout;
    const auto &iconRows = core::zoneIcons();
    for (int i = 0; i < iconRows.size(); ++i) {
        auto *b = new QPushButton(materialGlyph(iconRows[i].glyph), _body);
        // refresh() finds the selected icon by comparing this name with the model's icon key, so
        // the prefix must be the same in both places.
        b->setObjectName(QStringLiteral("zone-icon-") + iconRows[i].key);
        b->setFont(materialFont(22));
        b->setCheckable(true);
        b->setFixedSize(48, 48);
        const QString key = iconRows[i].key;
        connect(b, &QPushButton::clicked, this, [this, key] { _model->setIcon(key); });
        icons->addWidget(b, i / 6, i % 6);
        _icons << b;
    }
    col->addLayout(icons);

    col->addWidget(new QLabel(QStringLiteral("ສີ"), _body));
    auto *swatches = new QHBoxLayout;
    // One button is made per entry and in the same order, because refresh() matches _swatches to
    // this list by index.
    const auto &colors = core::zoneSwatches();
    for (int i = 0; i < colors.size(); ++i) {
        auto *b = new QPushButton(_body);
        b->setObjectName(QStringLiteral("zone-color-%1").arg(i));
        b->setCheckable(true);
        b->setFixedSize(36, 36);
        // The button's text is the check glyph of the icon font when selected, so it needs that
        // font and not the normal one.
        b->setFont(materialFont(18));
        b->setAutoFillBackground(true);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, QColor::fromRgba(quint32(colors[i])));
        p.setColor(QPalette::ButtonText, AppColors::onFill());
        b->setPalette(p);
        const qint64 value = colors[i];
        connect(b, &QPushButton::clicked, this, [this, value] { _model->setColor(value); });
        swatches->addWidget(b);
        _swatches << b;
    }
    swatches->addStretch();
    col->addLayout(swatches);

    _service = new ZoneServiceFields(zone, QColor::fromRgba(quint32(_model->color())),
            _model->displayName(), currency, _body);
    // From here on a fee edit reaches the model, and the model's changed signal brings the sheet
    // back to refresh().
    connect(_service, &ZoneServiceFields::valueChanged, _model, &ZoneSheetModel::setService);
    col->addWidget(_service);

    // The text is fixed; refresh() only shows or hides the label.
    _renameWarning = new QLabel(ZoneSheetModel::renameWarning(), _body);
    _renameWarning->setObjectName(QStringLiteral("zone-rename-warning"));
    _renameWarning->setWordWrap(true);
    setTextColor(_renameWarning, AppColors::warningDark());
    col->addWidget(_renameWarning);
    _error = new QLabel(_body);
    _error->setObjectName(QStringLiteral("zone-error"));
    _error->setWordWrap(true);
    setTextColor(_error, AppColors::errorRed());
    col->addWidget(_error);

    auto *buttons = new QHBoxLayout;
    if (_model->canDelete()) {
        auto *del = new QPushButton(materialIcon(QStringLiteral("delete"), AppColors::errorRed()),
                QStringLiteral("ລຶບໂຊນ"), _body);
        del->setObjectName(QStringLiteral("zone-delete"));
        setTextColor(del, AppColors::errorRed());
        connect(del, &QPushButton::clicked, this, [this] {
            // Set before done(), because the finished handler reads editResult(). Deleting does
            // not go through the model's save(), so a bad name or number in the fields cannot
            // block it.
            _result = core::ZoneEditResult{std::nullopt, true};
            done(true);
        });
        buttons->addWidget(del);
    }
    buttons->addStretch();
    _save = new QPushButton(materialIcon(QStringLiteral("check"), AppColors::onFill()),
            _model->isNew() ? QStringLiteral("ເພີ່ມໂຊນ") : QStringLiteral("ບັນທຶກ"), _body);
    _save->setObjectName(QStringLiteral("zone-save"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, &ZoneSheet::onSave);
    buttons->addWidget(_save);
    col->addLayout(buttons);

    connect(_model, &ZoneSheetModel::changed, this, &ZoneSheet::refresh);
    // Must come after every widget above is created, since refresh() writes to nearly all of them.
    refresh();
}

// Measures the content and not the scroll area around it, so that the sheet can follow the form as
// parts appear and vanish. The width matters because wrapped labels need more lines in a narrow
// sheet.
int ZoneSheet::cardHeightForWidth(int width) const
{
    return _body->layout()->totalHeightForWidth(width);
}

// Runs on each change of the model. It does not write to the name and number fields, so the text
// and the cursor stay untouched while the user types.
void ZoneSheet::refresh()
{
    const QColor color = QColor::fromRgba(quint32(_model->color()));
    // Only a key known to isZoneIcon is looked up; any other passes on an empty glyph name.
    const QString glyph = core::isZoneIcon(_model->icon()) ? core::zoneGlyph(_model->icon()) : QString();
    _glyph->setText(materialGlyph(glyph));
    QPalette p = _glyph->palette();
    p.setColor(QPalette::Window, color);
    _glyph->setPalette(p);
    _title->setText(_model->title());
    setTextColor(_title, color);
    for (QPushButton *b : std::as_const(_icons)) {
        const bool selected = b->objectName() == QStringLiteral("zone-icon-") + _model->icon();
        b->setChecked(selected);
        // Each icon button is repainted, not just the old and the new choice, because the zone
        // colour may be what changed.
        QPalette bp = b->palette();
        bp.setColor(QPalette::Button, selected ? color : tint(color));
        bp.setColor(QPalette::ButtonText, selected ? AppColors::onFill() : color);
        b->setPalette(bp);
        b->setAutoFillBackground(true);
    }
    const auto &colors = core::zoneSwatches();
    for (int i = 0; i < _swatches.size(); ++i) {
        // A zone colour that is not among the swatches leaves all of them unchecked.
        const bool selected = colors[i] == _model->color();
        _swatches[i]->setChecked(selected);
        _swatches[i]->setText(selected ? materialGlyph(QStringLiteral("check")) : QString());
    }
    // This call and the next repaint the fee block but do not make it emit valueChanged, so
    // refreshing does not feed back into the model.
    _service->setColor(color);
    _service->setZoneName(_model->displayName());
    _renameWarning->setVisible(_model->showsRenameWarning());
    _error->setVisible(_model->error().has_value());
    _error->setText(_model->error().value_or(QString()));
    setTextColor(_save, color);
    rebuildPreview();
    // Comes last, after the warnings, the preview and the fee block have changed what is visible
    // and so the height needed.
    relayout();
}

void ZoneSheet::rebuildPreview()
{
    const QStringList spots = _model->preview();
    // A shorter list comes back whole. The count label uses the full list, not this cut one.
    const QStringList shown = spots.mid(0, previewSpots);
    const QColor color = QColor::fromRgba(quint32(_model->color()));
    _previewCount->setVisible(!spots.isEmpty());
    _previewCount->setText(QStringLiteral("ຈະໄດ້ %1 ບ່ອນ").arg(spots.size()));
    auto *grid = static_cast<QGridLayout *>(_preview->layout());
    // takeAt only detaches the layout item. The chip belongs to _preview and would stay on screen
    // if it were not discarded too, and the item itself is then the caller's to delete.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget())
            discardWidget(w);
        delete item;
    }
    _preview->setVisible(!spots.isEmpty());
    int i = 0;
    for (const QString &spot : shown) {
        // The chip joins the zone's display name and the spot: "VIP" and "3" give "VIP 3".
        grid->addWidget(spotChip(_model->displayName() + u' ' + spot, color, _preview, "zone-preview-chip"),
                i / 4, i % 4);
        ++i;
    }
    // At this point i is 16, so with 20 spots "+4" goes to row 4, column 0, right below the chips.
    if (spots.size() > previewSpots) {
        auto *more = new QLabel(QStringLiteral("+%1").arg(spots.size() - previewSpots), _preview);
        more->setObjectName(QStringLiteral("zone-preview-more"));
        grid->addWidget(more, i / 4, i % 4);
    }
}

// If the model's save() gives no zone, the sheet stays open and _result is left as it was.
void ZoneSheet::onSave()
{
    if (auto zone = _model->save()) {
        _result = core::ZoneEditResult{std::move(zone), false};
        done(true);
    }
}

} // namespace ui

#include "moc_table_zones_editor.cpp"
