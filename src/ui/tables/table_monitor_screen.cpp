/*
 * Shows the spots as a grid of cards, zone by zone, with the pending bills of other places above
 * them. rebuild() lays out empty cells only; updateCells() then puts a card with its own live
 * query into the cells near the view and takes it out again far from it, so the number of open
 * queries follows the view and not the size of the shop. A change of filter or of column count
 * rebuilds the grid, while a clock change just refreshes the built cards. A tap opens the detail
 * sheet or orders for the table, and the model's finished signal closes the page.
 */
#include "ui/tables/table_monitor_screen.h"

#include "core/docstore/watch/query_watch.h"
#include "core/money/shop_currency.h"
#include "core/tables/seat_ticker.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/tables/seat_views.h"
#include "ui/tables/table_actions.h"
#include "ui/tables/table_detail_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int cardWidth = 168;
constexpr int cardHeight = 150;
constexpr int cardGap = 10;

// One spot's card: its bills (from its own live query, or given for other places), its clock
// and its charges. Rebuilt when the bills or the clocks change; a tap opens the detail sheet
// or takes an order for the table.
class SpotCard : public QFrame
{
public:
    // Draws itself once without bills. They follow through listen() for a spot of a zone or
    // setBills() for another place.
    SpotCard(TableMonitorModel &model, QString tableName, QString label, core::TableZone zone,
            QWidget *parent)
        : QFrame(parent)
        , _model(model)
        , _tableName(std::move(tableName))
        , _key(core::keyOfTableName(_tableName))
        , _label(std::move(label))
        , _zone(std::move(zone))
        , _layout(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("table-card-") + _key);
        setFixedSize(cardWidth, cardHeight);
        setCursor(Qt::PointingHandCursor);
        _layout->setContentsMargins(10, 8, 10, 8);
        refresh();
    }

    // Follows the table's rounds; until the first answer (or on a failure) it shows no bills.
    void listen(const core::Query &rounds)
    {
        _listener = rounds.snapshots()->listen(this, [this](const core::QuerySnapshot &s) {
            std::vector<base::Json> docs;
            for (const core::DocumentSnapshot &d : s.docs())
                docs.push_back(d.data());
            // Replaces the bills whole, so a round that is missing from the new answer is gone
            // from the card too.
            _bills = core::billsOf(docs, _model.currency());
            refresh();
        });
    }
    void setBills(const core::SpotBills &bills)
    {
        _bills = bills;
        refresh();
    }

    // spotCardState() decides what the card shows from the zone, the bills and whether a clock
    // exists; the rest only draws that state into a new content widget.
    void refresh()
    {
        if (_content)
            discardWidget(_content);
        const std::optional<core::TableTimer> clock = _model.timerOf(_key);
        _state = core::spotCardState(
                _zone, _bills, clock.has_value(), core::ccyWord(_model.currency()));
        const QColor color = zoneColor(_zone);
        _content = new QWidget(this);
        auto *v = new QVBoxLayout(_content);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(3);

        auto *top = new QHBoxLayout;
        QLabel *avatar = _state.active
                ? glyphLabel(QStringLiteral("notifications_active"), 18, AppColors::onFill(), _content)
                : glyphLabel(core::zoneGlyph(_zone.icon), 18, color, _content);
        avatar->setFixedSize(30, 30);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setAutoFillBackground(true);
        QPalette ap = avatar->palette();
        // A spot that is not active gets a tenth of the zone's colour behind its glyph, an active
        // one the full colour behind a bell.
        QColor tint = color;
        tint.setAlphaF(0.1);
        ap.setColor(QPalette::Window, _state.active ? color : tint);
        avatar->setPalette(ap);
        top->addWidget(avatar);
        auto *pill = new QLabel(_state.pill, _content);
        pill->setObjectName(QStringLiteral("table-pill-") + _key);
        pill->setFont(pixelFont(12, true));
        setTextColor(pill, _state.free ? AppColors::successGreen() : AppColors::textBody());
        top->addStretch();
        top->addWidget(pill);
        v->addLayout(top);

        auto *name = new QLabel(_label, _content);
        name->setObjectName(QStringLiteral("table-label-") + _key);
        QFont f = pixelFont(16, true);
        // Starts at 16 pixels and shrinks by one until the label fits in 144 (168 less 24) or the
        // font is down to 9, at which size a still longer label stays as it is.
        while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(_label) > cardWidth - 24)
            f.setPixelSize(f.pixelSize() - 1);
        name->setFont(f);
        if (_state.active)
            setTextColor(name, color);
        v->addWidget(name);

        // showClock has to imply a clock, as SeatClock is given *clock. It gets the ticker as
        // well, since the card itself is not refreshed every second.
        if (_state.showClock) {
            auto *seat = new SeatClock(_model.ticker(), *clock, _zone.timeRate, color, _content);
            seat->setObjectName(QStringLiteral("table-clock-") + _key);
            v->addWidget(seat);
        } else if (_state.showStart) {
            auto *start = new QPushButton(materialIcon(QStringLiteral("play_arrow"), color),
                    QStringLiteral("ເລີ່ມ"), _content);
            start->setObjectName(QStringLiteral("table-start-") + _key);
            setTextColor(start, color);
            const QString key = _key;
            TableMonitorModel *model = &_model;
            // Nothing changes on the card at the tap; the model's clock watch reports the new
            // clock, and refreshCards() then redraws.
            connect(start, &QPushButton::clicked, this, [model, key] { model->startClock(key); });
            v->addWidget(start);
        }
        if (!_state.chargeLine.isEmpty()) {
            auto *charge = new QLabel(
                    _state.chargeLine + (_state.active ? QStringLiteral(" ✓") : QString()),
                    _content);
            charge->setObjectName(QStringLiteral("table-charge-") + _key);
            setTextColor(charge, AppColors::textMuted());
            v->addWidget(charge);
        }
        if (!_state.amount.isEmpty()) {
            auto *amount = new QLabel(_state.amount, _content);
            amount->setObjectName(QStringLiteral("table-amount-") + _key);
            amount->setFont(pixelFont(14, true));
            setTextColor(amount, AppColors::errorRed());
            v->addWidget(amount);
        }
        v->addStretch();
        _layout->addWidget(_content);
        // The border is painted by the card and not by its content, and it depends on _state, so
        // the card needs a repaint of its own.
        update();
    }

    bool holdsQuery() const { return _listener.isActive(); }
    // Ends the query at once: a dropped card waits for its deletion, and no answer may reach
    // it meanwhile.
    void dropQuery() { _listener.cancel(); }

    // Set by the owner after construction; a tap whose callback is not set does nothing.
    std::function<void(const QString &)> onOpenDetail;
    std::function<void(const QString &)> onOrderFor;

protected:
    // An active spot gets a border of 2 pixels in full colour, another one 1 pixel at 30 percent.
    // The inset of 1 pixel keeps the wider pen, which is centred on its line, from being cut at
    // the edge.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = zoneColor(_zone);
        const int width = _state.active ? 2 : 1;
        if (!_state.active)
            color.setAlphaF(0.3);
        p.setPen(QPen(color, width));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    // Only a left button let go inside the card counts, so sliding off it before the release
    // cancels the tap.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // Copied because the callbacks take a reference, and ending the monitor may take this card
        // away while the name is still in use.
        const QString name = _tableName;
        if (_state.opensDetail) {
            if (onOpenDetail)
                onOpenDetail(name);
        } else if (onOrderFor) {
            onOrderFor(name);
        }
    }

private:
    TableMonitorModel &_model;
    QString _tableName;
    QString _key;
    QString _label;
    core::TableZone _zone;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    core::SpotBills _bills;
    core::SpotCardState _state;
    core::SnapshotListener _listener;
};

} // namespace

// A grid place of one spot: empty until it scrolls into view, then the spot's card.
class SpotCell : public QWidget
{
public:
    SpotCell(QString tableName, QString label, core::TableZone zone, QWidget *parent)
        : QWidget(parent)
        , tableName(std::move(tableName))
        , label(std::move(label))
        , zone(std::move(zone))
    {
        // An empty cell has the full size of a card, so the grid and the scroll range stay the
        // same as cards come and go.
        setFixedSize(cardWidth, cardHeight);
    }

    QString tableName;
    QString label;
    core::TableZone zone;
    // Null while the cell is away from the view; updateCells() sets and clears it. The card is a
    // child of the cell and goes with it.
    SpotCard *card = nullptr;
};

// Builds the fixed frame first: the bar, the place for the chips, and a scroll area with the other
// places above the zones. The changing parts are put into these hosts later, each rebuilt on its
// own.
TableMonitorScreen::TableMonitorScreen(TablesServices services, QString shopId, QString unitLabel,
        QStringList tableNumbers, QList<core::TableZone> zones, QList<core::Product> addOnProducts,
        KindOf kindOf, SaveRound saveRound, base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _model(new TableMonitorModel(services, std::move(shopId), std::move(unitLabel), std::move(tableNumbers),
              std::move(zones), std::move(addOnProducts), std::move(kindOf), std::move(saveRound),
              clock, this))
{
    setObjectName(QStringLiteral("tableMonitor"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const PageBar bar = makePageBar(
            this, QStringLiteral("table-monitor-back"), QStringLiteral("Monitor (ດຶງບິນ)"));
    // Back finishes with an empty result of kind None; leaving the page is then up to
    // onFinished(), as for the other results.
    connect(bar.back, &QToolButton::clicked, _model, [this] { _model->finish({}); });
    col->addWidget(bar.bar);
    _chipHost = new QVBoxLayout;
    _chipHost->setContentsMargins(12, 6, 12, 0);
    col->addLayout(_chipHost);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("table-monitor-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(12, 8, 12, 12);
    _othersHost = new QVBoxLayout;
    bodyCol->addLayout(_othersHost);
    _zonesHost = new QVBoxLayout;
    bodyCol->addLayout(_zonesHost);
    bodyCol->addStretch();
    _scroll->setWidget(body);
    col->addWidget(_scroll, 1);
    // The columns follow the width the cards really get: the viewport takes its size after the
    // screen's own resize (and only once shown), so the screen's resize alone saw one column.
    _scroll->viewport()->installEventFilter(this);

    // Both signals can mean that other cells are now in view: scrolling moves them, and the range
    // changes when the content's height or the viewport does.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scheduleCells(); });
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { scheduleCells(); });
    connect(_model, &TableMonitorModel::filterChanged, this, [this] {
        rebuildChips();
        rebuild();
    });
    connect(_model, &TableMonitorModel::timersChanged, this, [this] { refreshCards(); });
    connect(_model, &TableMonitorModel::otherPlacesChanged, this, [this] { rebuildOthers(); });
    connect(_model, &TableMonitorModel::finished, this,
            [this](const TableMonitorResult &r) { onFinished(r); });

    // The signals are connected above, before start(), so that no answer is missed. This attach()
    // is paired with the detach() in the destructor.
    _model->ticker().attach();
    _model->start();
    rebuildChips();
    rebuild();
}

// The model is a child of the screen and is deleted only after this body, so it can still be used
// here. After a finish() the watches are cancelled a second time.
TableMonitorScreen::~TableMonitorScreen()
{
    _model->cancel();
    _model->ticker().detach();
}

// n cards need n * 168 + (n - 1) * 10 pixels, so one gap is added to the width before dividing by
// 178. The 24 are the body's side margins. A viewport of 560 leaves 536, and 546 / 178 gives 3
// columns; a very narrow one still gives 1, which keeps the divisions in the grids valid.
int TableMonitorScreen::columns() const
{
    const int width = _scroll->viewport()->width() - 24;
    return qMax(1, (width + cardGap) / (cardWidth + cardGap));
}

// Rebuilds only when the column count changes, since a rebuild drops the cards with their queries.
// The cells are looked over in either case, as a taller screen shows more of them.
void TableMonitorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (columns() != _columns) {
        rebuild();
        rebuildOthers();
    }
    scheduleCells();
}

// rebuild() stores the new count, so further resizes with the same number of columns pass without
// work. The event goes on to the base class and is not held back from the viewport.
bool TableMonitorScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize && _columns > 0
            && columns() != _columns) {
        rebuild();
        rebuildOthers();
        scheduleCells();
    }
    return QWidget::eventFilter(watched, event);
}

// updateCells() does nothing while the screen is hidden, so the pass skipped then is made up for
// here.
void TableMonitorScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleCells();
}

// With fewer than two zones there is nothing to choose from, and the old row is taken away without
// a new one.
void TableMonitorScreen::rebuildChips()
{
    if (_chips)
        discardWidget(_chips);
    _chips = nullptr;
    if (!_model->showsZones())
        return;
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("table-chips"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // No id stands for all zones. It compares equal to an unset filter, so the first chip is the
    // selected one until a zone is picked.
    auto addChip = [&](std::optional<QString> id, const QString &glyph, const QString &text,
                           QColor color) {
        auto *chip = makeZoneChip(id ? QStringLiteral("table-chip-") + *id : QStringLiteral("table-chip-all"),
                glyph, text, color, id == _model->filter(), row);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            _model->setFilter(id);
            rebuildChips(); // tapping the selected chip keeps it selected
        });
        h->addWidget(chip);
    };
    addChip(std::nullopt, QStringLiteral("apps"), QStringLiteral("ທັງໝົດ"), AppColors::tablesDark());
    for (const core::TableZone &z : _model->zones())
        addChip(z.id, core::zoneGlyph(z.icon), z.name, zoneColor(z));
    h->addStretch();
    _chips = row;
    _chipHost->addWidget(row);
}

// Lays out the visible zones with empty cells; the cards follow in the pass that scheduleCells()
// asks for at the end.
void TableMonitorScreen::rebuild()
{
    // Done while _cells still leads to the old cards, for their queries must end before the box
    // that holds them is discarded.
    for (const QPointer<SpotCell> &cell : std::as_const(_cells)) {
        if (cell && cell->card)
            cell->card->dropQuery();
    }
    if (_zonesBox)
        discardWidget(_zonesBox);
    _cells.clear();
    // Kept so that the resize handlers can tell whether the count has changed since this layout.
    _columns = columns();
    _zonesBox = new QWidget;
    auto *col = new QVBoxLayout(_zonesBox);
    col->setContentsMargins(0, 0, 0, 0);
    for (const core::TableZone &zone : _model->visibleZones()) {
        auto *section = new QWidget(_zonesBox);
        section->setObjectName(QStringLiteral("table-zone-") + zone.id);
        auto *v = new QVBoxLayout(section);
        v->setContentsMargins(0, 4, 0, 10);
        const QColor color = zoneColor(zone);
        const QStringList spots = zone.spots();
        // Goes by the number of zones in the shop and not of those visible, so a zone keeps its
        // heading when the filter leaves it alone on the page.
        if (_model->showsZones()) {
            auto *head = new QWidget(section);
            head->setObjectName(QStringLiteral("table-zone-header-") + zone.id);
            auto *h = new QHBoxLayout(head);
            h->setContentsMargins(0, 0, 0, 0);
            QLabel *icon = glyphLabel(core::zoneGlyph(zone.icon), 16, AppColors::onFill(), head);
            icon->setFixedSize(26, 26);
            icon->setAlignment(Qt::AlignCenter);
            icon->setAutoFillBackground(true);
            QPalette p = icon->palette();
            p.setColor(QPalette::Window, color);
            icon->setPalette(p);
            h->addWidget(icon);
            auto *name = new QLabel(zone.name, head);
            name->setFont(pixelFont(15, true));
            setTextColor(name, color);
            h->addWidget(name);
            auto *count = new QLabel(QStringLiteral("· %1 ບ່ອນ").arg(spots.size()), head);
            setTextColor(count, AppColors::textMuted());
            h->addWidget(count, 1);
            v->addWidget(head);
        }
        auto *grid = new QGridLayout;
        grid->setSpacing(cardGap);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int i = 0;
        for (const QString &spot : spots) {
            // The cell keeps what its card will need later: the table name for the query, the
            // label to draw and the zone.
            auto *cell = new SpotCell(
                    core::tableNameOf(zone.keyOf(spot)), zone.labelOf(spot), zone, section);
            // Fills row by row: with 3 columns the fifth spot, i = 4, lands in row 1, column 1.
            grid->addWidget(cell, i / _columns, i % _columns);
            _cells << cell;
            ++i;
        }
        v->addLayout(grid);
        col->addWidget(section);
    }
    _zonesHost->addWidget(_zonesBox);
    scheduleCells();
}

// These cards are built at once and hold no query of their own, because the model's watch on the
// pending orders already brings their bills. Each change of the list rebuilds the group, and an
// empty list leaves no group at all.
void TableMonitorScreen::rebuildOthers()
{
    if (_others)
        discardWidget(_others);
    _others = nullptr;
    const QList<core::OtherPlace> &places = _model->otherPlaces();
    if (places.isEmpty())
        return;
    _others = new QWidget;
    _others->setObjectName(QStringLiteral("table-other-places"));
    auto *v = new QVBoxLayout(_others);
    v->setContentsMargins(0, 4, 0, 10);
    auto *heading = new QLabel(QStringLiteral("ບ່ອນອື່ນ (ນອກໂຊນ) — ບິນຄ້າງທີ່ບໍ່ກົງກັບເລກໃນຕັ້ງຄ່າ"), _others);
    heading->setObjectName(QStringLiteral("table-other-heading"));
    heading->setWordWrap(true);
    setTextColor(heading, AppColors::textMuted());
    v->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setSpacing(cardGap);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const core::TableZone zone = core::otherPlacesZone();
    const int cols = columns();
    int i = 0;
    for (const core::OtherPlace &place : places) {
        auto *card = new SpotCard(
                *_model, core::tableNameOf(place.key), _model->display(place.key), zone, _others);
        card->setBills(place.bills);
        card->onOpenDetail = [this](const QString &name) { openTableDetail(name); };
        card->onOrderFor = [this](const QString &name) { _model->orderFor(name); };
        grid->addWidget(card, i / cols, i % cols);
        ++i;
    }
    v->addLayout(grid);
    _othersHost->addWidget(_others);
}

// Leaves the grid and the queries as they are. A cell without a card needs nothing, since a card
// reads the clock when it is built.
void TableMonitorScreen::refreshCards()
{
    for (const QPointer<SpotCell> &cell : std::as_const(_cells)) {
        if (cell && cell->card)
            cell->card->refresh();
    }
    if (_others) {
        for (SpotCard *card : _others->findChildren<SpotCard *>())
            card->refresh();
    }
}

// Joins a burst of scroll, range and resize calls into one pass, run when control is back in the
// event loop. Layout changes made in the same turn are thus done before positions are read.
void TableMonitorScreen::scheduleCells()
{
    if (_cellsPending)
        return;
    _cellsPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a call made during it can schedule another one.
        _cellsPending = false;
        updateCells();
    });
}

void TableMonitorScreen::updateCells()
{
    // Cells have their places only once laid out on screen; before that every cell sits at
    // the top and would be built.
    if (!isVisible())
        return;
    // Applies a waiting layout now; the positions read below would otherwise be those from before
    // the last rebuild.
    _scroll->widget()->layout()->activate();
    QWidget *viewport = _scroll->viewport();
    const int h = qMax(1, viewport->height());
    // Built a little ahead of the view; dropped only well behind it, so a short scroll back
    // and forth does not rebuild cards and their queries.
    const QRect build = viewport->rect().adjusted(0, -h / 2, 0, h / 2);
    // With a view 600 pixels high, a card is built once its cell comes within 300 pixels of the
    // view and dropped when it is more than 1200 away. In between, a cell stays as it is, with or
    // without a card.
    const QRect keep = viewport->rect().adjusted(0, -2 * h, 0, 2 * h);
    for (const QPointer<SpotCell> &cell : std::as_const(_cells)) {
        if (!cell)
            continue;
        // Taken in the viewport's coordinates, so the scroll position is already counted in.
        const QRect r(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
        if (!cell->card && r.intersects(build)) {
            auto *card = new SpotCard(*_model, cell->tableName, cell->label, cell->zone, cell);
            card->listen(_model->pendingOf(cell->tableName));
            card->onOpenDetail = [this](const QString &name) { openTableDetail(name); };
            card->onOrderFor = [this](const QString &name) { _model->orderFor(name); };
            card->move(0, 0);
            // A child added to a parent that is already visible stays hidden until it is shown.
            card->show();
            cell->card = card;
        } else if (cell->card && !r.intersects(keep)) {
            cell->card->dropQuery();
            discardWidget(cell->card);
            // Marks the cell as empty, so that it gets a new card with a new query when it comes
            // near the view again.
            cell->card = nullptr;
        }
    }
}

// Counts the cells' cards with an active query. Cards of other places are not among the cells and
// are left out.
int TableMonitorScreen::builtCardCount() const
{
    int n = 0;
    for (const QPointer<SpotCell> &cell : _cells) {
        if (cell && cell->card && cell->card->holdsQuery())
            ++n;
    }
    return n;
}

// The actions are connected before the sheet opens, because the sheet only emits its requests for
// move, merge, check bill and settle and carries none of them out.
TableDetailSheet *TableMonitorScreen::openTableDetail(const QString &tableName)
{
    auto *sheet = new TableDetailSheet(*_model, tableName);
    connectTableActions(*_model, *sheet);
    sheet->open(this);
    return sheet;
}

// The result goes out first. A slot may already have changed the pages by then, so the page is
// popped only if it is still on top; otherwise another page would be closed in its place.
void TableMonitorScreen::onFinished(const TableMonitorResult &result)
{
    Q_EMIT finished(result);
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace ui

#include "moc_table_monitor_screen.cpp"
