/*
 * Builds the sheet of spot tiles and returns the key of the tapped one. The model holds the zones,
 * the busy amounts and the selected zone, and the widgets here are drawn from it. A chip click
 * goes to the model's select(), whose selectionChanged signal rebuilds chips and sections; a
 * resize rebuilds the sections only when the column count changes. A tile click stores its key and
 * closes the sheet, and the coroutine at the end reads that key. The header counts are written
 * once, as the model's zones and busy map stay as constructed.
 */
#include "ui/tables/spot_picker.h"

#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/tables/seat_views.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

// Pixels between tiles. The grid spacing and the width computed in tile() both use it, so the
// columns add up to the room inside the margins.
constexpr int tileGap = 8;



// Shrinks a label's font until its text fits the width, rather than wrapping.
void fitText(QLabel *label, int width)
{
    // Needs a font sized in pixels: for one sized in points pixelSize() is -1 and the loop never
    // runs. It stops at 8 px, so a very long text can still be wider than the tile.
    QFont f = label->font();
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(label->text()) > width)
        f.setPixelSize(f.pixelSize() - 1);
    label->setFont(f);
}

} // namespace

SpotPicker::SpotPicker(QString title, QList<core::TableZone> zones, BusySpots busy)
    : ModalDialog(Placement::Bottom)
    , _model(new SpotPickerModel(std::move(zones), std::move(busy), this))
    , _body(new QWidget(card()))
{
    setObjectName(QStringLiteral("spot-picker"));
    setMaxCardWidth(760);
    setMaxCardHeightRatio(0.88);
    auto *cardLayout = new QVBoxLayout(card());
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(_body);
    auto *col = new QVBoxLayout(_body);
    col->setContentsMargins(16, 8, 16, 12);

    auto *handle = new QFrame(_body);
    handle->setFixedSize(40, 4);
    handle->setFrameShape(QFrame::HLine);
    col->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *titleLabel = new QLabel(title, _body);
    titleLabel->setObjectName(QStringLiteral("spot-picker-title"));
    titleLabel->setFont(pixelFont(20, true));
    titles->addWidget(titleLabel);
    auto *counts = new QLabel(_model->headerLine(), _body);
    counts->setObjectName(QStringLiteral("spot-picker-counts"));
    setTextColor(counts, AppColors::textMuted());
    titles->addWidget(counts);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(materialIcon(QStringLiteral("close"), AppColors::textMuted()),
            QString(), _body);
    close->setObjectName(QStringLiteral("spot-picker-close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);

    // The chips get a host of their own above the scroll area, so they stay in view while the
    // sections scroll.
    _chipHost = new QVBoxLayout;
    col->addLayout(_chipHost);
    auto *scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("spot-picker-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent here; setWidget() below hands it to the scroll area.
    auto *list = new QWidget;
    _sectionHost = new QVBoxLayout(list);
    _sectionHost->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    connect(_model, &SpotPickerModel::selectionChanged, this, [this] {
        rebuildChips();
        rebuildSections();
    });
    rebuildChips();
    rebuildSections();
}

int SpotPicker::cardHeightForWidth(int) const
{
    return 4000; // as tall as allowed; the sections scroll
}

void SpotPicker::resizeEvent(QResizeEvent *event)
{
    ModalDialog::resizeEvent(event);
    // The 32 is the body's left and right margins, 16 each. A 760 px card leaves 728, which gives
    // 8 columns.
    const int columns = SpotPickerModel::columnsFor(card()->width() - 32);
    if (columns != _columns)
        rebuildSections();
}

void SpotPicker::rebuildChips()
{
    // The rebuild usually runs inside the clicked signal of one of these chips, so the old row
    // must not be deleted on the spot.
    if (_chips)
        discardWidget(_chips);
    // Cleared before the early return below, which would otherwise leave a pointer to the
    // discarded row.
    _chips = nullptr;
    if (!_model->showsZones())
        return;
    auto *scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("spot-picker-chips"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (const SpotChip &c : _model->chips()) {
        const QColor color = QColor::fromRgba(quint32(c.color));
        // Both ids are optional, and two empty ones compare equal: with no zone selected the "all"
        // chip is the one drawn as selected.
        auto *chip = makeZoneChip(c.zoneId ? QStringLiteral("spot-chip-") + *c.zoneId : QStringLiteral("spot-chip-all"),
                c.glyph, c.label, color, c.zoneId == _model->selectedZoneId(), row);
        // Copied for the lambda, because c refers into a temporary list that is gone after the
        // loop.
        const std::optional<QString> id = c.zoneId;
        connect(chip, &QPushButton::clicked, this, [this, id] { _model->select(id); });
        h->addWidget(chip);
    }
    h->addStretch();
    scroll->setWidget(row);
    // Vertical scrolling is off, so the height is pinned to what the chips need; a row too wide
    // for the sheet scrolls sideways.
    scroll->setFixedHeight(row->sizeHint().height() + 6);
    _chips = scroll;
    _chipHost->addWidget(scroll);
}

void SpotPicker::rebuildSections()
{
    if (_sections)
        discardWidget(_sections);
    // Set before any tile is made, since tile() and the grid positions divide by it. A card
    // without a width yet counts as 0, which still gives 4 columns, never zero.
    _columns = SpotPickerModel::columnsFor(card()->width() > 0 ? card()->width() - 32 : 0);
    _sections = new QWidget;
    auto *col = new QVBoxLayout(_sections);
    col->setContentsMargins(0, 0, 0, 0);
    for (const core::TableZone &zone : _model->visibleZones()) {
        auto *section = new QWidget(_sections);
        section->setObjectName(QStringLiteral("spot-section-") + zone.id);
        auto *v = new QVBoxLayout(section);
        v->setContentsMargins(0, 4, 0, 8);
        const QColor color = zoneColor(zone);
        if (_model->showsZones()) {
            auto *head = new QHBoxLayout;
            head->addWidget(glyphLabel(core::zoneGlyph(zone.icon), 18, color, section));
            auto *name = new QLabel(zone.name, section);
            name->setFont(pixelFont(15, true));
            setTextColor(name, color);
            head->addWidget(name);
            auto *counts = new QLabel(_model->sectionCounts(zone), section);
            counts->setObjectName(QStringLiteral("spot-section-counts"));
            head->addWidget(counts, 1);
            v->addLayout(head);
        }
        auto *grid = new QGridLayout;
        grid->setSpacing(tileGap);
        int i = 0;
        for (const QString &spot : zone.spots()) {
            // Fills row by row: with 8 columns the tenth spot (i = 9) lands in row 1, column 1.
            grid->addWidget(tile(zone, spot, section), i / _columns, i % _columns);
            ++i;
        }
        v->addLayout(grid);
        col->addWidget(section);
    }
    col->addStretch();
    _sectionHost->addWidget(_sections);
}

QWidget *SpotPicker::tile(const core::TableZone &zone, const QString &spot, QWidget *parent)
{
    const SpotTile t = _model->tile(zone, spot);
    const QColor color = zoneColor(zone);
    // Being in the busy map is what makes a spot busy, so one with a pending total of zero is
    // drawn filled too.
    const bool busy = t.amount.has_value();
    // Shares the inner width among the columns after taking off the gaps: a 760 px card with 8
    // columns gives (728 - 56) / 8 = 84. The floor of 60 takes over on narrow cards, where the
    // column count does not drop below 4.
    const int width = qMax(60, (card()->width() - 32 - (_columns - 1) * tileGap) / _columns);
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("spot-tile-") + t.key);
    b->setProperty("busy", busy);
    b->setFixedSize(width, int(width / 1.08));
    b->setAutoFillBackground(true);
    QPalette p = b->palette();
    p.setColor(QPalette::Button, busy ? color : AppColors::surface());
    b->setPalette(p);
    auto *v = new QVBoxLayout(b);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(0);
    QColor glyphColor = busy ? QColor(255, 255, 255, 150) : color;
    if (!busy)
        glyphColor.setAlphaF(0.7);
    v->addWidget(glyphLabel(core::zoneGlyph(zone.icon), 16, glyphColor, b), 0, Qt::AlignHCenter);
    auto *label = new QLabel(t.label, b);
    label->setObjectName(QStringLiteral("spot-tile-label"));
    label->setFont(pixelFont(20, true));
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, busy ? AppColors::onFill() : color);
    // The 8 is the tile's own left and right margins, 4 each.
    fitText(label, width - 8);
    v->addWidget(label);
    auto *sub = new QLabel(busy ? *t.amount : QStringLiteral("ວ່າງ"), b);
    sub->setObjectName(QStringLiteral("spot-tile-amount"));
    sub->setAlignment(Qt::AlignCenter);
    sub->setFont(pixelFont(12, busy));
    setTextColor(sub, busy ? AppColors::onFill() : AppColors::textMuted());
    fitText(sub, width - 8);
    v->addWidget(sub);
    // Copied, as the tile data is local to this call. The key is stored before done(true), so it
    // is there for whoever reads the result of the closed sheet.
    const QString key = t.key;
    connect(b, &QPushButton::clicked, this, [this, key] {
        _picked = key;
        done(true);
    });
    return b;
}

QCoro::Task<std::optional<QString>> showSpotPicker(QWidget *context, BusySpots busy, QString title,
        QList<core::TableZone> zones)
{
    co_return co_await dialogValue<QString>(new SpotPicker(std::move(title), std::move(zones), std::move(busy)),
            context, [](const SpotPicker &p) { return p.pickedKey(); });
}

} // namespace ui

#include "moc_spot_picker.cpp"
