/*
 * Draws the bottom sheet of one table from three live sources: its pending rounds, the zone its
 * key falls in and its seat clock. A rounds answer or a clock change runs rebuild(), which derives
 * a fresh state and replaces the whole content, while a tick of the ticker only rewrites the
 * total. Line edits, clock changes and add-ons go to the model, and their outcome comes back
 * through the same listeners, not by changing widgets in place. Move, merge, check bill and settle
 * leave as signals. The model is held by a guarded pointer, since it may go before the sheet does.
 */
#include "ui/tables/table_detail_sheet.h"

#include "base/async.h"
#include "base/money.h"
#include "core/docstore/watch/query_watch.h"
#include "core/money/shop_currency.h"
#include "core/sale/add_on.h"
#include "core/sale/line_merge.h"
#include "core/tables/seat_service.h"
#include "core/tables/seat_ticker.h"
#include "core/tables/table_settle.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/add_on_sheet.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/tables/seat_views.h"
#include "ui/tables/table_monitor_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// The key becomes the object name. The glyph is drawn in the on-fill colour for a Primary button
// and in the strong text colour for other kinds, so it stands out from the button's background.
QPushButton *iconButton(const QString &key, const QString &glyph, const QString &text,
        kit::ButtonKind kind, QWidget *parent)
{
    QPushButton *b = kit::makeButton(kind, text, parent);
    b->setObjectName(key);
    b->setIcon(materialIcon(
            glyph, kind == kit::ButtonKind::Primary ? AppColors::onFill() : AppColors::textStrong()));
    return b;
}

// Joins the round number, counted from 1, and the line index, counted from 0: the first line of
// round 2 gets "2-0".
QString suffix(int number, int index)
{
    return QStringLiteral("%1-%2").arg(number).arg(index);
}

} // namespace

// The initialisers lean on the member order of the class: _tableName is filled before _key is cut
// from it, and _key before the model is asked for its display text. remove() changes a string in
// place, hence the copy of _tableName.
TableDetailSheet::TableDetailSheet(TableMonitorModel &model, QString tableName)
    : ModalDialog(Placement::Bottom)
    , _model(&model)
    , _ticker(&model.ticker())
    , _tableName(std::move(tableName))
    , _key(QString(_tableName).remove(core::tableNamePrefix))
    , _label(model.display(_key))
    , _currency(model.currency())
{
    setObjectName(QStringLiteral("table-detail"));
    setMaxCardWidth(760);
    setMaxCardHeightRatio(0.9);
    kit::setRole(card(), QStringLiteral("sheetCard"));
    auto *cardLayout = new QVBoxLayout(card());
    cardLayout->setContentsMargins(0, 0, 0, 0);

    // Until the first answer _rounds stays without a value, which is not the same as an answer
    // with no rounds.
    _listener = model.pendingOf(_tableName)
                        .snapshots()
                        ->listen(this, [this](const core::QuerySnapshot &s) {
                            _rounds = core::openRounds(s.docs());
                            rebuild();
                        });
    // The signal names no table, so a clock change at another table rebuilds this sheet as well.
    connect(&model, &TableMonitorModel::timersChanged, this, [this] { rebuild(); });
    // The monitor closing (a result handed back, or the page gone) takes the sheet with it.
    connect(&model, &TableMonitorModel::finished, this, [this] { done(false); });
    connect(&model, &QObject::destroyed, this, [this] { done(false); });
    // A tick must not rebuild: that would replace the scroll area, and lose the scroll position,
    // every second.
    connect(_ticker, &core::SeatTicker::nowChanged, this,
            [this] { refreshTotal(); });
    // Draws once from what the model knows already, so the sheet has content before the rounds
    // arrive.
    rebuild();
}

TableDetailSheet::~TableDetailSheet() = default;

// A free table has little to show and takes the base class's height. The answer hangs on _state,
// so it can change with a rebuild.
int TableDetailSheet::cardHeightForWidth(int width) const
{
    if (_state.freeView)
        return ModalDialog::cardHeightForWidth(width);
    return 4000; // as tall as allowed; the rounds scroll
}

// Flattens the rounds' lines in stored order and leaves the joining to mergeCartLines(). The list
// is empty both before the first answer and for a table without rounds; rounds() tells the two
// apart.
QList<core::CartItem> TableDetailSheet::mergedLines() const
{
    QList<core::CartItem> lines;
    if (!_rounds)
        return lines;
    for (const core::DocumentSnapshot &r : *_rounds) {
        for (const base::Json &l : core::roundItems(r.data())) {
            try {
                lines << core::CartItem::fromJson(l, _currency);
            } catch (const std::exception &) {
                // A line this version cannot read is left out of the view, not the round.
            }
        }
    }
    return core::mergeCartLines(lines);
}

// The order of steps matters: the state comes first because it picks the free or the full layout,
// then the old content goes, then the new one enters the card, and the total and the card's size
// follow last.
void TableDetailSheet::rebuild()
{
    if (!_model)
        return;
    // Keeps "no answer yet" (no value) apart from "no rounds" (an empty vector) for
    // tableSheetState().
    std::optional<std::vector<base::Json>> docs;
    if (_rounds) {
        docs.emplace();
        for (const core::DocumentSnapshot &r : *_rounds)
            docs->push_back(r.data());
    }
    _state = core::tableSheetState(docs, _model->zoneOf(_key), _model->timerOf(_key), _model->currency());
    if (_content)
        discardWidget(_content);
    // The label belonged to the content just discarded, and the free layout makes no new one.
    // Cleared here, it stops refreshTotal() from writing to a dead label.
    _total = nullptr;
    _content = new QWidget(card());
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(16, 10, 16, 12);
    if (_state.freeView)
        buildFree(col);
    else
        buildFull(col);
    card()->layout()->addWidget(_content);
    refreshTotal();
    relayout();
}

// The layout of a table with nothing open. The order button goes through orderMore(), so it ends
// the monitor as well as the sheet.
void TableDetailSheet::buildFree(QVBoxLayout *col)
{
    auto *text = new QLabel(QStringLiteral("ໂຕະວ່າງແລ້ວ 🎉"), _content);
    text->setObjectName(QStringLiteral("table-free"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(pixelFont(18, true));
    col->addWidget(text);
    auto *row = new QHBoxLayout;
    QPushButton *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), _content);
    close->setObjectName(QStringLiteral("table-close"));
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    row->addWidget(close);
    QPushButton *order =
            iconButton(QStringLiteral("table-order-food"), QStringLiteral("restaurant_menu"),
                    QStringLiteral("ສັ່ງອາຫານ"), kit::ButtonKind::Primary, _content);
    connect(order, &QPushButton::clicked, this, [this] { orderMore(); });
    row->addWidget(order, 1);
    col->addLayout(row);
}

// Only the scroll area is added with a stretch, so it takes the spare height, and the total and
// the buttons stay in view while the rounds scroll.
void TableDetailSheet::buildFull(QVBoxLayout *col)
{
    // Read in the same call that made _state, so the zone, the clock and the state agree with each
    // other.
    const std::optional<core::TableZone> zone = _model->zoneOf(_key);
    const std::optional<core::TableTimer> clock = _model->timerOf(_key);

    auto *header = new QHBoxLayout;
    header->addWidget(
            glyphLabel(QStringLiteral("table_restaurant"), 20, AppColors::textStrong(), _content));
    auto *title = new QLabel(_label + QStringLiteral(" — ລາຍການທີ່ສັ່ງ"), _content);
    title->setObjectName(QStringLiteral("table-detail-title"));
    title->setFont(pixelFont(17, true));
    header->addWidget(title, 1);
    auto *close = new QPushButton(
            materialIcon(QStringLiteral("close"), AppColors::textMuted()), QString(), _content);
    close->setObjectName(QStringLiteral("table-detail-close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    header->addWidget(close);
    col->addLayout(header);

    auto *actions = new QHBoxLayout;
    QPushButton *move = iconButton(QStringLiteral("table-move"), QStringLiteral("swap_horiz"),
            QStringLiteral("ຍ້າຍ") + _model->spotWord(), kit::ButtonKind::Text, _content);
    // The requests carry the full table name, prefix included, while the model's clock calls take
    // the bare key.
    connect(move, &QPushButton::clicked, this, [this] { Q_EMIT moveRequested(_tableName); });
    actions->addWidget(move);
    QPushButton *merge = iconButton(QStringLiteral("table-merge"), QStringLiteral("call_merge"),
            QStringLiteral("ລວມ") + _model->spotWord(), kit::ButtonKind::Text, _content);
    connect(merge, &QPushButton::clicked, this, [this] { Q_EMIT mergeRequested(_tableName); });
    actions->addWidget(merge);
    actions->addStretch();
    col->addLayout(actions);

    // hasRate has to imply that a zone was found, as the panel is given *zone.
    if (_state.hasRate) {
        auto *panel = new SeatTimerPanel(*_ticker, *zone, clock, _currency, _content);
        const QString key = _key;
        connect(panel, &SeatTimerPanel::startRequested, this, [this, key] {
            if (_model)
                _model->startClock(key);
        });
        // The moment of the tap is read from the ticker, as in refreshTotal(), so the saved pause
        // and the shown total go by one clock.
        connect(panel, &SeatTimerPanel::pauseResumeRequested, this, [this, key] {
            if (_model)
                _model->pauseOrResume(key, _ticker->now());
        });
        col->addWidget(panel);
    }

    auto *scroll = new QScrollArea(_content);
    scroll->setObjectName(QStringLiteral("table-detail-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() below hands it to the scroll area.
    auto *list = new QWidget;
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    // Seat charges head the list, above the rounds, and need both a zone to charge by and a table
    // that may be settled.
    if (zone && _state.canSettle)
        v->addWidget(new SeatServiceRows(*_ticker, *zone, _label, clock, _currency, list));
    // Zero covers both "not answered" and "no rounds". The separate test of _rounds keeps the hint
    // away until an answer really says that there are none.
    const int roundCount = _rounds ? int(_rounds->size()) : 0;
    if (_rounds && roundCount == 0) {
        auto *hint = new QLabel(_state.hint, list);
        hint->setObjectName(QStringLiteral("table-hint"));
        hint->setAlignment(Qt::AlignCenter);
        setTextColor(hint, AppColors::textMuted());
        v->addWidget(hint);
    }
    // Rounds count from 1 in the texts and object names but from 0 in the vector, so round 1 is
    // element 0.
    for (int n = 1; n <= roundCount; ++n) {
        const core::DocumentSnapshot &round = (*_rounds)[size_t(n - 1)];
        v->addWidget(roundHeader(round.data(), n, list));
        const base::Json items = core::roundItems(round.data());
        // The index i is the line's place in the stored round and is what editItem() is later
        // called with. If the middle one of three lines cannot be read, the two drawn lines keep
        // the indexes 0 and 2.
        for (int i = 0; i < int(items.size()); ++i) {
            try {
                v->addWidget(lineRow(round.id(), n, i,
                        core::CartItem::fromJson(items[size_t(i)], _currency), list));
            } catch (const std::exception &) {
                // An unreadable line is not drawn; its index still counts for the others.
            }
        }
        auto *divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        v->addWidget(divider);
    }
    v->addStretch();
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    auto *totalRow = new QHBoxLayout;
    auto *totalText = new QLabel(QStringLiteral("ຍອດລວມ"), _content);
    totalText->setFont(pixelFont(16, true));
    totalRow->addWidget(totalText, 1);
    // Created blank; rebuild() fills it through refreshTotal() once the content is in the card.
    _total = new QLabel(_content);
    _total->setObjectName(QStringLiteral("table-bill-total"));
    _total->setFont(pixelFont(20, true));
    setTextColor(_total, AppColors::errorRed());
    totalRow->addWidget(_total);
    col->addLayout(totalRow);

    auto *buttons = new QHBoxLayout;
    QPushButton *more =
            iconButton(QStringLiteral("table-order-more"), QStringLiteral("restaurant_menu"),
                    QStringLiteral("ສັ່ງເພີ່ມ"), kit::ButtonKind::Secondary, _content);
    connect(more, &QPushButton::clicked, this, [this] { orderMore(); });
    buttons->addWidget(more);
    QPushButton *check = iconButton(QStringLiteral("table-check-bill"), QStringLiteral("receipt"),
            QStringLiteral("ເຊັກບິນ"), kit::ButtonKind::Secondary, _content);
    connect(check, &QPushButton::clicked, this, [this] { Q_EMIT checkBillRequested(_tableName); });
    buttons->addWidget(check);
    // Glyph, text and enabled state come from _state, so this button changes with a rebuild and
    // not with a tick.
    QPushButton *pull = iconButton(QStringLiteral("table-pull"),
            _state.clockRuns ? QStringLiteral("stop") : QStringLiteral("point_of_sale"),
            _state.settleText, kit::ButtonKind::Primary, _content);
    pull->setEnabled(_state.canSettle);
    connect(pull, &QPushButton::clicked, this, [this] { Q_EMIT pullRequested(_tableName); });
    buttons->addWidget(pull, 1);
    col->addLayout(buttons);
}

// The number is the round's place in the list, counted from 1. When roundTimeMs() gives no value,
// the time label is left out and the pill stands alone.
QWidget *TableDetailSheet::roundHeader(const base::Json &round, int number, QWidget *parent) const
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 6, 0, 2);
    auto *pill = new QLabel(core::roundHeaderText(round, number), row);
    pill->setObjectName(QStringLiteral("table-round-%1").arg(number));
    kit::setRole(pill, QStringLiteral("tintPill"));
    h->addWidget(pill);
    h->addStretch();
    if (const std::optional<qint64> ms = core::roundTimeMs(round)) {
        auto *time = new QLabel(core::timeOfDay(*ms), row);
        time->setObjectName(QStringLiteral("table-round-time-%1").arg(number));
        setTextColor(time, AppColors::textMuted());
        h->addWidget(time);
    }
    return row;
}

// roundId and index say which stored line the buttons change; number serves the object names and
// the title of the add-on sheet. The index belongs to the stored round, not to the list
// mergedLines() gives.
QWidget *TableDetailSheet::lineRow(
        const QString &roundId, int number, int index, const core::CartItem &line, QWidget *parent)
{
    const QString sfx = suffix(number, index);
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("table-line-") + sfx);
    // A line that hangs on another one is set apart by a tint and a left margin of 24 pixels.
    const bool addOnLine = !line.addOnTo.isEmpty();
    if (addOnLine) {
        kit::setRole(row, QStringLiteral("addOnLine"));
        // Without the automatic fill the Window colour set below would not be painted.
        row->setAutoFillBackground(true);
        QPalette p = row->palette();
        p.setColor(QPalette::Window, AppColors::infoTint());
        row->setPalette(p);
    }
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(addOnLine ? 24 : 0, 2, 0, 2);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(line.product.name, row);
    name->setFont(pixelFont(14, true));
    texts->addWidget(name);
    if (const QString detail = core::lineDetailText(line); !detail.isEmpty()) {
        auto *d = new QLabel(detail, row);
        d->setObjectName(QStringLiteral("table-line-detail-") + sfx);
        d->setWordWrap(true);
        setTextColor(d, AppColors::textMuted());
        texts->addWidget(d);
    }
    h->addLayout(texts, 1);

    QPointer<TableMonitorModel> model = _model;
    // Sends a change, not a new quantity, so the row need not hold the latest stored number. The
    // row itself is left as it is: the new quantity comes with the next rounds answer, which
    // rebuilds the sheet.
    auto step = [model, roundId, index](qint64 delta, core::LineEdit mode) {
        if (model)
            model->editItem(roundId, index, delta, mode);
    };
    auto *minus = new QPushButton(
            materialIcon(QStringLiteral("remove"), AppColors::textStrong()), QString(), row);
    minus->setObjectName(QStringLiteral("table-minus-") + sfx);
    connect(minus, &QPushButton::clicked, this, [step] { step(-1, core::LineEdit::Step); });
    h->addWidget(minus);
    auto *qty = new QLabel(QString::number(line.quantity), row);
    qty->setObjectName(QStringLiteral("table-qty-") + sfx);
    qty->setMinimumWidth(24);
    qty->setAlignment(Qt::AlignCenter);
    h->addWidget(qty);
    auto *plus = new QPushButton(
            materialIcon(QStringLiteral("add"), AppColors::textStrong()), QString(), row);
    plus->setObjectName(QStringLiteral("table-plus-") + sfx);
    connect(plus, &QPushButton::clicked, this, [step] { step(1, core::LineEdit::Step); });
    h->addWidget(plus);
    auto *total = new QLabel(line.totalPrice.format(), row);
    total->setObjectName(QStringLiteral("table-line-total-") + sfx);
    total->setMinimumWidth(70);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(total);
    // The model gives no choices for a line that takes no add-on or when it has no add-on
    // products, and the button is then left out.
    if (!_model->choicesFor(line).isEmpty()) {
        auto *addOnButton =
                new QPushButton(materialIcon(QStringLiteral("add"), AppColors::textStrong()),
                        QStringLiteral("ເພີ່ມ"), row);
        addOnButton->setObjectName(QStringLiteral("table-addon-%1-").arg(index) + line.product.id);
        addOnButton->setToolTip(QStringLiteral("ເພີ່ມທັອບປິ້ງໃສ່ ") + line.product.name);
        const QString title = QStringLiteral("%1 · ຮອບ %2").arg(_label).arg(number);
        // The line is captured by value because the parameter refers to a temporary made in
        // buildFull(), long gone at the time of the tap.
        connect(addOnButton, &QPushButton::clicked, this, [this, line, title] {
            base::spawn(addOn(line, title), QStringLiteral("table detail: add-on"));
        });
        h->addWidget(addOnButton);
    }
    auto *remove = new QPushButton(
            materialIcon(QStringLiteral("delete_outline"), AppColors::errorRed()), QString(), row);
    remove->setObjectName(QStringLiteral("table-delete-") + sfx);
    // The mode alone says that the whole line goes, so the delta is 0.
    connect(remove, &QPushButton::clicked, this, [step] { step(0, core::LineEdit::Remove); });
    h->addWidget(remove);
    return row;
}

// Uses _state from the last rebuild but reads the zone, the clock and the time afresh, so a
// running seat charge can grow between rebuilds. For a free table there is no label and nothing
// happens.
void TableDetailSheet::refreshTotal()
{
    if (!_total || !_model)
        return;
    _total->setText(core::tableLiveTotal(_state, _model->zoneOf(_key), _label,
            _model->timerOf(_key), _ticker->now(), _currency));
}

// The model pointer and the name are copied first, since closing may end the sheet's life and no
// member may be read after done(). The model then finishes the monitor with an order for this
// table.
void TableDetailSheet::orderMore()
{
    QPointer<TableMonitorModel> model = _model;
    const QString name = _tableName;
    done(false);
    if (model)
        model->orderFor(name);
}

// Asks for the add-ons of one line and saves them as a new round, leaving the stored round alone.
// The parameters are taken by value so that they live in the coroutine across its waits, even when
// the row that started it is gone.
QCoro::Task<> TableDetailSheet::addOn(core::CartItem line, QString title)
{
    if (!_model)
        co_return;
    // What is needed after the first wait is copied to locals here, for the sheet may be closed
    // and deleted while the user picks.
    QPointer<TableDetailSheet> self(this);
    QPointer<TableMonitorModel> model = _model;
    const QString tableName = _tableName;
    const QString currency = _currency;
    const QList<core::Product> choices = model->choicesFor(line);
    const std::optional<core::AddOnPick> pick = co_await showAddOnSheet(this, choices, line, title);
    // A cancelled sheet, an empty pick or a monitor that has gone leaves nothing to save and is
    // not an error.
    if (!pick || pick->products.isEmpty() || !model)
        co_return;
    try {
        // The save goes ahead even if this sheet has closed meanwhile; it needs the model alone.
        co_await model->saveRound(tableName, core::addOnLines(line, *pick, currency));
    } catch (const std::exception &e) {
        // A sheet that is gone can give no dialog context, so the error is then shown without one.
        showErrorDialog(self ? dialogContext(self) : nullptr, QStringLiteral("ເພີ່ມບໍ່ໄດ້"), e);
    }
}

} // namespace ui

#include "moc_table_detail_sheet.cpp"
