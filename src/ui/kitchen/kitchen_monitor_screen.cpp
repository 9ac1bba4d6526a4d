/*
 * Draws the kitchen page from the model's board and sends taps back to the model. buildFrame()
 * makes the lasting parts once, the top bar and an empty body; rebuild() then replaces the page
 * under the bar whenever changed() arrives or a resize crosses the wide-layout limit. Page widgets
 * are short-lived, so their click handlers carry copies of ids instead of references into the
 * board. Status changes and served marks go straight to the model, while a print on request passes
 * through printOrder(), because its failure has to come back to the screen.
 */
#include "ui/kitchen/kitchen_monitor_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/print/relay/kitchen_printer.h"
#include "data/orders/repository_queue_source.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kitchen/display_wake.h"
#include "ui/kitchen/kitchen_widgets.h"
#include "ui/printing/printing_services.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using namespace ui::kitchen;
using core::KitchenBoard;

namespace {

// Gathers what the model needs from the program's own objects. The documents, clock, sounds and
// display wake are filled in first, so the early return still gives a display that can follow its
// orders.
KitchenServices programServices(core::FirebaseFirestore &docs, data::PosRepository *repo,
        const PrintingServices &printing, SoundPlayerFactory sounds)
{
    KitchenServices s;
    s.docs = &docs;
    s.clock = printing.clock;
    base::Prefs *prefs = printing.prefs;
    s.sounds = std::move(sounds);
    s.wake = DisplayWake::platform();
    // When either one is missing, preferences, printer and queue source all stay null. The model
    // then saves no choices and prints nothing, and the screen's constructor puts in a substitute
    // queue source.
    if (!prefs || !repo) {
        base::logLine(QStringLiteral("kitchen: no runtime"));
        return s;
    }
    s.prefs = prefs;
    core::PrintContext ctx = printing.printContext();
    // ctx is this function's own copy, so clearing the field does not touch the caller's printing
    // services.
    ctx.finance = nullptr;
    s.printer = std::make_shared<core::RoutedKitchenPrinter>(std::move(ctx));
    s.queue = std::make_shared<data::RepositoryQueueSource>(repo);
    return s;
}

// A queue source that gives no numbers (no runtime): orders print without one.
class NoQueueSource final : public core::QueueNumberSource
{
public:
    // Zero is the value the cards read as no number: the queue chip is drawn only when the number
    // is not zero.
    QCoro::Task<qint64> nextDailyQueueNo(QString) override { co_return 0; }
};

// Wraps a ready-made widget in a frameless area that scrolls one way. `inner` should have its
// layout and children before it is passed in, as the callers here do.
QScrollArea *scroller(QWidget *parent, QWidget *inner, Qt::Orientation orientation)
{
    auto *area = new QScrollArea(parent);
    // The inner widget is stretched to fill the viewport, which is what lets a trailing stretch in
    // its layout push the content to the top or the left.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    if (orientation == Qt::Horizontal) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The area takes ownership of `inner` here, which is why the callers create it without a
    // parent.
    area->setWidget(inner);
    paint(area->viewport(), QColor::fromRgba(pageColor), QColor::fromRgba(lightText));
    return area;
}

// `open` brings its own spaces and the opening bracket, so callers choose the gap: a title, " ("
// and 3 give the title followed by " (3)".
QString countTitle(const QString &title, const QString &open, int count)
{
    return title + open + QString::number(count) + QStringLiteral(")");
}

// fromRgba keeps the top byte as alpha; building a QColor straight from the number would ignore it
// and make the colour opaque.
QColor rgb(quint32 argb)
{
    return QColor::fromRgba(argb);
}

} // namespace

// Delegates to the constructor below, so the program's services and ones put together by a caller
// go through the same set-up.
KitchenMonitorScreen::KitchenMonitorScreen(QString shopId, core::FirebaseFirestore &docs,
        data::PosRepository *repo, const PrintingServices &printing, SoundPlayerFactory sounds,
        QWidget *parent)
    : KitchenMonitorScreen(shopId, programServices(docs, repo, printing, std::move(sounds)), parent)
{ }

// The order matters. The model must exist before buildFrame() connects buttons to it, and the
// frame must exist before open(), because open() emits changed() during its first build and the
// connected rebuild() uses the bar's buttons and the body layout.
KitchenMonitorScreen::KitchenMonitorScreen(QString shopId, KitchenServices services,
        QWidget *parent)
    : QWidget(parent)
{
    // The model builds its order queue from this source in its constructor, so the substitute has
    // to be in place before the services are moved.
    if (!services.queue)
        services.queue = std::make_shared<NoQueueSource>();
    // The model is a child of the screen and is destroyed with it, which stops the listeners and
    // the refresh timer.
    _model = new KitchenMonitorModel(std::move(shopId), std::move(services), this);
    setObjectName(QStringLiteral("kitchenMonitor"));
    paint(this, rgb(pageColor), rgb(lightText));
    buildFrame();
    connect(_model, &KitchenMonitorModel::changed, this, &KitchenMonitorScreen::rebuild);
    // The screen is the context object, so the connection ends with it and the captured `this`
    // cannot be used afterwards.
    connect(_model, &KitchenMonitorModel::messageRequested, this,
            [this](const QString &text, int ms) { showMessageBar(this, text, MessageKind::Info, ms); });
    _model->open();
    rebuild();
}

KitchenMonitorScreen::~KitchenMonitorScreen() = default;

// Runs once, from the constructor. The buttons and actions made here get no icon or check mark
// yet; refreshBar() sets those on each rebuild. The body stays empty until rebuild() puts the
// first page into it.
void KitchenMonitorScreen::buildFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageBar bar = makePageBar(this, QStringLiteral("kitchenBack"), QStringLiteral("ຈໍຄົວ (Kitchen)"));
    kit::setRole(bar.bar, QStringLiteral("brandBar"));
    kit::setRole(bar.title, QStringLiteral("onBrandTitle"));
    QFont titleFont = bar.title->font();
    titleFont.setBold(true);
    bar.title->setFont(titleFont);
    _autoPrint = new QToolButton(bar.bar);
    _autoPrint->setObjectName(QStringLiteral("kitchenAutoPrint"));
    _autoPrint->setAutoRaise(true);
    connect(_autoPrint, &QToolButton::clicked, _model, &KitchenMonitorModel::toggleAutoPrint);
    _sound = new QToolButton(bar.bar);
    _sound->setObjectName(QStringLiteral("kitchenSound"));
    _sound->setAutoRaise(true);
    _sound->setToolTip(QStringLiteral("ເປີດ/ປິດສຽງ"));
    connect(_sound, &QToolButton::clicked, _model, &KitchenMonitorModel::toggleSound);
    _menuButton = new QToolButton(bar.bar);
    _menuButton->setObjectName(QStringLiteral("kitchenMenu"));
    _menuButton->setAutoRaise(true);
    _menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), AppColors::onFill()));
    // InstantPopup opens the menu on a press, so the button needs no click handler of its own.
    _menuButton->setPopupMode(QToolButton::InstantPopup);
    _menu = new QMenu(_menuButton);
    _posAction = _menu->addAction(QStringLiteral("ສົ່ງອໍເດີໜ້າຮ້ານເຂົ້າຄົວ"));
    _posAction->setObjectName(QStringLiteral("pos"));
    _posAction->setCheckable(true);
    _doneAction = _menu->addAction(QStringLiteral("ໂຊລາຍການທີ່ເສັດແລ້ວ"));
    _doneAction->setObjectName(QStringLiteral("done"));
    _doneAction->setCheckable(true);
    // These use triggered, not toggled. refreshBar() calls setChecked(), which emits toggled when
    // the mark changes but never triggered; with toggled, a change arriving from the shop document
    // would be taken for a click and written back reversed.
    connect(_posAction, &QAction::triggered, _model, &KitchenMonitorModel::flipSendPosToKitchen);
    connect(_doneAction, &QAction::triggered, _model, &KitchenMonitorModel::toggleShowDone);
    _menuButton->setMenu(_menu);
    bar.row->addWidget(_autoPrint);
    bar.row->addWidget(_sound);
    bar.row->addWidget(_menuButton);
    layout->addWidget(bar.bar);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("kitchenBody"));
    _bodyLayout = new QVBoxLayout(body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    layout->addWidget(body, 1);
}

// Brings the lasting bar into line with the model. It reads everything from the model and keeps
// nothing, so it can be called at any time after buildFrame().
void KitchenMonitorScreen::refreshBar()
{
    const bool on = _model->autoPrintOn();
    _autoPrint->setIcon(materialIcon(on ? QStringLiteral("print") : QStringLiteral("print_disabled"),
            on ? AppColors::onFill() : rgb(dimText)));
    _autoPrint->setToolTip(on ? QStringLiteral("ພິມໃບຄົວອັດຕະໂນມັດ: ເປີດ")
                              : QStringLiteral("ພິມໃບຄົວອັດຕະໂນມັດ: ປິດ"));
    _sound->setIcon(materialIcon(
            _model->soundOn() ? QStringLiteral("volume_up") : QStringLiteral("volume_off"),
            AppColors::onFill()));
    // A checkable action flips its own mark when clicked, before anything is stored. Setting it
    // from the board on each rebuild means that a write that did not go through does not leave a
    // wrong mark standing.
    _posAction->setChecked(_model->board().sendPosToKitchen());
    _doneAction->setChecked(_model->showDone());
}

void KitchenMonitorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page is rebuilt only when the width crosses wideFrom, not at every step of a drag.
    // rebuild() is what updates _wide, so the next resize on the same side does nothing more.
    if ((width() >= wideFrom) != _wide)
        rebuild();
}

void KitchenMonitorScreen::rebuild()
{
    refreshBar();
    // Settled before the page is built, because ordersArea() chooses its layout by it.
    _wide = width() >= wideFrom;
    if (_content) {
        // Out of the page at once, deleted later: a button of the old page may be the one
        // whose click led here.
        _content->hide();
        // Taking away the parent also takes the old page out of the body layout. Without this, the
        // old and new pages would both sit in it until the deferred deletion runs.
        _content->setParent(nullptr);
        _content->deleteLater();
    }
    // The screen is the parent only for the moment; adding the page to the body layout at the end
    // moves it under the body.
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("kitchenContent"));
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Until the current query has answered, the page shows neither counts nor lists, so a board
    // that is still waiting does not look like a kitchen without orders.
    if (_model->isLoading()) {
        col->addWidget(makeLoadingPane(_content, QStringLiteral("kitchenLoading")), 1);
    } else {
        if (!_model->board().stations().isEmpty())
            col->addWidget(stationBar(_content));
        col->addWidget(statsBar(_content));
        col->addWidget(ordersArea(_content), 1);
        // The strip needs both the menu switch and at least one finished order, so it takes no
        // room when there is nothing to recall.
        if (_model->showDone() && !_model->board().done().empty())
            col->addWidget(doneStrip(_content));
    }
    _bodyLayout->addWidget(_content);
}

// Builds one chip per station, after a first chip for no station filter. rebuild() calls this only
// when the shop has stations.
QWidget *KitchenMonitorScreen::stationBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("kitchenStations"));
    paint(bar, rgb(barColor), rgb(lightText));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(glyph(QStringLiteral("dining"), 22, rgb(lightText), bar));
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // The local names are captured by reference, which holds because addChip is called only within
    // this method. The click handler outlives it, so that one copies the id and the model pointer.
    const auto addChip = [&](const QString &id, const QString &label) {
        QPushButton *chip = kit::makeChip(QStringLiteral("station:") + id, buttonText(label), chips);
        const bool selected = id == _model->board().stationId();
        kit::selectChip(chip, selected);
        if (selected) {
            QFont f = chip->font();
            f.setBold(true);
            chip->setFont(f);
        }
        // The page is drawn afresh from the board's choice, so the chip's own toggle is moot.
        connect(chip, &QPushButton::clicked, _model,
                [model = _model, id] { model->selectStation(id); });
        chipRow->addWidget(chip);
    };
    // The empty id is the same value the board holds when no station is chosen, so this chip is
    // the selected one in that case.
    addChip(QString(), QStringLiteral("ທັງໝົດ"));
    for (const core::KitchenStationEntry &s : _model->board().stations())
        addChip(s.id, s.name);
    chipRow->addStretch(1);
    row->addWidget(scroller(bar, chips, Qt::Horizontal), 1);
    bar->setMaximumHeight(64);
    return bar;
}

// Shows the sizes of the board's three groups. The waiting and cooking numbers come from the same
// lists that ordersArea() draws, so a count and its cards agree within one page.
QWidget *KitchenMonitorScreen::statsBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("kitchenStats"));
    paint(bar, rgb(barColor), rgb(lightText));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    const KitchenBoard &b = _model->board();
    struct Cell
    {
        const char *key;
        QString icon;
        QString label;
        int count;
        quint32 color;
    };
    const Cell cells[] = {
            {"statWaiting", QStringLiteral("schedule"), QStringLiteral("ລໍຄິວ"), int(b.waiting().size()),
                    waitingCountColor},
            {"statCooking", QStringLiteral("soup_kitchen"), QStringLiteral("ກຳລັງເຮັດ"),
                    int(b.cooking().size()), cookingCountColor},
            {"statDone", QStringLiteral("check_circle"), QStringLiteral("ເສັດວັນນີ້"), int(b.done().size()),
                    doneCountColor},
    };
    // The cells get equal stretch and so share the width in thirds, however long their labels are.
    // Each count label takes its object name from the cell's key.
    for (const Cell &c : cells) {
        auto *cell = new QWidget(bar);
        auto *h = new QHBoxLayout(cell);
        h->addWidget(glyph(c.icon, 28, rgb(c.color), cell));
        auto *v = new QVBoxLayout;
        QLabel *count = text(QString::number(c.count), 30, true, rgb(c.color), cell);
        count->setObjectName(QString::fromLatin1(c.key));
        v->addWidget(count);
        v->addWidget(text(c.label, 12, false, rgb(dimText), cell));
        h->addLayout(v);
        h->addStretch(1);
        row->addWidget(cell, 1);
    }
    return bar;
}

// Chooses between three forms: a message when nothing is waiting or cooking, two columns side by
// side on a wide screen, or one scrolling list with both groups. Finished orders alone still give
// the message, as they belong to the strip below.
QWidget *KitchenMonitorScreen::ordersArea(QWidget *parent)
{
    const KitchenBoard &b = _model->board();
    if (b.waiting().empty() && b.cooking().empty()) {
        auto *empty = new kit::StateView(kit::StateView::Kind::Empty, QStringLiteral("ramen_dining"),
                QStringLiteral("ບໍ່ມີອໍເດີ້ຄ້າງ (ວ່າງງານ)"), parent);
        empty->setObjectName(QStringLiteral("kitchenEmpty"));
        return empty;
    }
    // In the wide form both columns are there even if one group is empty, and column() puts a dash
    // in it. The narrow list leaves out an empty group together with its header.
    if (_wide) {
        auto *area = new QWidget(parent);
        area->setObjectName(QStringLiteral("kitchenColumns"));
        auto *row = new QHBoxLayout(area);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(column(area, QStringLiteral("waiting"), QStringLiteral("ລໍຄິວ"),
                               QStringLiteral("schedule"), waitingColor, b.waiting(), true),
                1);
        auto *line = new QFrame(area);
        line->setFrameShape(QFrame::VLine);
        kit::setRole(line, QStringLiteral("divider"));
        row->addWidget(line);
        row->addWidget(column(area, QStringLiteral("cooking"), QStringLiteral("ກຳລັງເຮັດ"),
                               QStringLiteral("soup_kitchen"), cookingColor, b.cooking(), false),
                1);
        return area;
    }
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(12, 8, 12, 8);
    list->setSpacing(10);
    if (!b.waiting().empty()) {
        list->addWidget(sectionHeader(inner, QStringLiteral("waitingSection"), QStringLiteral("ລໍຄິວ"),
                QStringLiteral("schedule"), waitingColor, int(b.waiting().size())));
        for (const core::KitchenOrder &o : b.waiting())
            list->addWidget(card(inner, o, true));
    }
    if (!b.cooking().empty()) {
        list->addWidget(sectionHeader(inner, QStringLiteral("cookingSection"),
                QStringLiteral("ກຳລັງເຮັດ"), QStringLiteral("soup_kitchen"), cookingColor,
                int(b.cooking().size())));
        for (const core::KitchenOrder &o : b.cooking())
            list->addWidget(card(inner, o, false));
    }
    // Takes up the spare height, so a few cards stay at the top at their own size instead of being
    // spread over the screen.
    list->addStretch(1);
    QScrollArea *area = scroller(parent, inner, Qt::Vertical);
    area->setObjectName(QStringLiteral("kitchenList"));
    return area;
}

// Builds one group of the wide layout, a header over its own scrolling list, so the two groups
// scroll independently. `waiting` is passed on to each card, where it decides the colours and the
// main button's action.
QWidget *KitchenMonitorScreen::column(QWidget *parent, const QString &key, const QString &title,
        const QString &icon, quint32 color, const std::vector<core::KitchenOrder> &orders,
        bool waiting)
{
    auto *col = new QWidget(parent);
    col->setObjectName(key + QStringLiteral("Column"));
    auto *v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *header = new QWidget(col);
    header->setObjectName(key + QStringLiteral("Header"));
    QColor tint = rgb(color);
    // darker(260) divides the colour's brightness by 2.6, so 208 becomes 80. The header keeps the
    // group's hue as a dark band on which the full colour is readable as text.
    tint = tint.darker(260);
    paint(header, tint, rgb(color));
    auto *h = new QHBoxLayout(header);
    h->addWidget(glyph(icon, 22, rgb(color), header));
    QLabel *label = text(countTitle(title, QStringLiteral(" ("), int(orders.size())), 18, true,
            rgb(color), header);
    label->setObjectName(key + QStringLiteral("Title"));
    h->addWidget(label, 1);
    v->addWidget(header);
    // An empty group ends here with the dash filling the column, so no scroll area is made for it.
    if (orders.empty()) {
        QLabel *dash = text(QStringLiteral("—"), 48, true, rgb(dimText), col);
        dash->setObjectName(key + QStringLiteral("Empty"));
        dash->setAlignment(Qt::AlignCenter);
        v->addWidget(dash, 1);
        return col;
    }
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(10);
    for (const core::KitchenOrder &o : orders)
        list->addWidget(card(inner, o, waiting));
    list->addStretch(1);
    v->addWidget(scroller(col, inner, Qt::Vertical), 1);
    return col;
}

// The narrow list's counterpart of the column header: a plain heading that scrolls along with the
// cards, with two spaces before the bracketed count.
QWidget *KitchenMonitorScreen::sectionHeader(QWidget *parent, const QString &key,
        const QString &title, const QString &icon, quint32 color, int count)
{
    auto *header = new QWidget(parent);
    header->setObjectName(key);
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 4, 0, 0);
    h->addWidget(glyph(icon, 20, rgb(color), header));
    QLabel *label = text(countTitle(title, QStringLiteral("  ("), count), 17, true, rgb(color), header);
    label->setObjectName(key + QStringLiteral("Title"));
    h->addWidget(label, 1);
    return header;
}

// Builds one order's card from top to bottom: header band, age and time, the station's lines, the
// order's note and the buttons. The group colour shows whether it is waiting or cooking, the age
// colour how long it has stood. The references to the order and its data serve only while the card
// is built, since the board may replace them later. The fields read directly here are checked for
// presence and kind first, so an incomplete order still gets a card.
QWidget *KitchenMonitorScreen::card(QWidget *parent, const core::KitchenOrder &order, bool waiting)
{
    const KitchenBoard &b = _model->board();
    const base::Json &d = order.data;
    const QColor group = rgb(waiting ? waitingColor : cookingColor);
    // The age is worked out when the card is built. It moves on because the model's 20-second
    // refresh rebuilds the page, so no timer is needed here.
    const int minutes = b.minutesSince(b.timeOf(d));
    const QColor age = rgb(KitchenBoard::ageColor(KitchenBoard::ageOf(minutes)));
    const QColor surface = AppColors::surface();
    const QColor ink = AppColors::textStrong();

    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card:") + order.id);
    paint(card, surface, ink);
    auto *outer = new QHBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *edge = new QWidget(card);
    edge->setObjectName(QStringLiteral("ageEdge"));
    edge->setFixedWidth(8);
    paint(edge, age, age);
    outer->addWidget(edge);
    auto *v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(6);
    outer->addLayout(v, 1);

    // Header band: queue chip, table label, type badge.
    auto *band = new QWidget(card);
    band->setObjectName(QStringLiteral("cardHeader"));
    paint(band, group, rgb(lightText));
    auto *h = new QHBoxLayout(band);
    h->setContentsMargins(10, 6, 10, 6);
    // A zero means the order has no queue number, and the chip is then left out.
    if (const qint64 q = KitchenBoard::queueNumberOf(d)) {
        QLabel *chip = text(QStringLiteral("Q") + QString::number(q), 13, true, group, band);
        chip->setObjectName(QStringLiteral("queueChip"));
        paint(chip, rgb(lightText), group);
        chip->setContentsMargins(6, 2, 6, 2);
        h->addWidget(chip);
    }
    QLabel *table = text(b.tableLabel(d), 20, true, rgb(lightText), band);
    table->setObjectName(QStringLiteral("tableLabel"));
    // A QLabel otherwise guesses the format, and text that looks like markup would be rendered as
    // such. Stored text on the card is set to plain for this reason.
    table->setTextFormat(Qt::PlainText);
    table->setMinimumWidth(40);
    // With the Ignored policy a long table name does not widen the card or push the badge out. The
    // minimum width of 40 above keeps a part of it visible on a narrow card.
    table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(table, 1);
    // A missing type, or one that is not text, is passed on as an empty string, so typeBadge()
    // decides what such an order shows.
    const core::KitchenTypeBadge badge = KitchenBoard::typeBadge(
            d.is_object() && d.contains("orderType") && d["orderType"].is_string()
                    ? QString::fromStdString(d["orderType"].get<std::string>())
                    : QString());
    h->addWidget(glyph(badge.icon, 18, rgb(lightText), band));
    QLabel *type = text(badge.label, 13, false, rgb(lightText), band);
    type->setObjectName(QStringLiteral("typeBadge"));
    h->addWidget(type);
    v->addWidget(band);

    // Info row: minutes and time of day.
    auto *info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 0);
    QLabel *mins = text(materialGlyph(QStringLiteral("timer")), 14, true, rgb(lightText), card);
    // The timer sign is a character of the icon font, so that font has to replace the one the
    // label was made with.
    mins->setFont(materialFont(14));
    paint(mins, age, rgb(lightText));
    info->addWidget(mins);
    QLabel *minsText = text(QString::number(minutes) + QStringLiteral(" ນາທີ"), 14, true,
            rgb(lightText), card);
    minsText->setObjectName(QStringLiteral("minutesChip"));
    paint(minsText, age, rgb(lightText));
    minsText->setContentsMargins(4, 2, 6, 2);
    info->addWidget(minsText);
    info->addStretch(1);
    // The stored milliseconds count from the epoch in UTC, and Qt turns them into the device's
    // local time here.
    QLabel *time = text(QDateTime::fromMSecsSinceEpoch(b.timeOf(d)).toString(QStringLiteral("HH:mm")),
            13, false, AppColors::textMuted(), card);
    time->setObjectName(QStringLiteral("timeLabel"));
    info->addWidget(time);
    v->addLayout(info);

    // The lines this station prepares, marked served by their place in the whole order.
    const QSet<int> served = KitchenBoard::servedSet(d);
    // Rows carry their position in the full order, not their place on this card. If a station
    // prepares the lines at positions 1 and 3, its rows are "line:1" and "line:3", and tapping the
    // second one flips mark 3, the same mark that other stations see.
    for (const core::KitchenLine &line : KitchenBoard::stationLines(d, b.stationCategories())) {
        auto *row = new TapFrame(card);
        row->setObjectName(QStringLiteral("line:") + QString::number(line.position));
        const bool isServed = served.contains(line.position);
        row->setProperty("served", isServed);
        auto *lh = new QHBoxLayout(row);
        lh->setContentsMargins(10, 2, 10, 2);
        const base::Json &l = line.line;
        // Reading as a double accepts both 2 and 2.0, and either shows as "2x". A quantity that is
        // missing or not a number shows as "0x" rather than dropping the line.
        const qint64 qty = l.is_object() && l.contains("quantity") && l["quantity"].is_number()
                ? qint64(l["quantity"].get<double>())
                : 0;
        QLabel *qtyChip = text(QString::number(qty) + QStringLiteral("x"), 15, true, rgb(lightText), row);
        paint(qtyChip, group, rgb(lightText));
        qtyChip->setContentsMargins(6, 2, 6, 2);
        lh->addWidget(qtyChip, 0, Qt::AlignTop);
        auto *lv = new QVBoxLayout;
        // The name stays empty when the product or its name is missing or null. A name that is not
        // text is written out as JSON, so a stored 7 shows as 7.
        QString name;
        if (l.is_object() && l.contains("product") && l["product"].is_object()) {
            const base::Json &p = l["product"];
            if (p.contains("name") && !p["name"].is_null())
                name = p["name"].is_string() ? QString::fromStdString(p["name"].get<std::string>())
                                             : QString::fromUtf8(base::dumpJson(p["name"]));
        }
        // A served line stays in its place but turns faint and is struck through, so it can still
        // be tapped to take the mark back.
        const QColor lineInk = isServed ? AppColors::textFaint() : ink;
        QLabel *nameLabel = text(name, 18, true, lineInk, row);
        nameLabel->setObjectName(QStringLiteral("lineName"));
        nameLabel->setTextFormat(Qt::PlainText);
        nameLabel->setWordWrap(true);
        QFont nf = nameLabel->font();
        nf.setStrikeOut(isServed);
        nameLabel->setFont(nf);
        lv->addWidget(nameLabel);
        const QString sub = KitchenBoard::itemSub(l);
        if (!sub.isEmpty()) {
            QLabel *subLabel = text(sub, 13, false, isServed ? lineInk : AppColors::textMuted(), row);
            subLabel->setObjectName(QStringLiteral("lineSub"));
            subLabel->setTextFormat(Qt::PlainText);
            subLabel->setWordWrap(true);
            QFont sf = subLabel->font();
            sf.setStrikeOut(isServed);
            subLabel->setFont(sf);
            lv->addWidget(subLabel);
        }
        // Unlike the name and the line under it, the note keeps its colour and is not struck
        // through when the line is served.
        if (l.is_object() && l.contains("note") && l["note"].is_string()
                && !l["note"].get<std::string>().empty()) {
            QLabel *note = text(QStringLiteral("📝 ") + QString::fromStdString(l["note"].get<std::string>()),
                    13, false, rgb(noteRed), row);
            note->setObjectName(QStringLiteral("lineNote"));
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            lv->addWidget(note);
        }
        lh->addLayout(lv, 1);
        QLabel *mark = glyph(isServed ? QStringLiteral("check_circle")
                                      : QStringLiteral("radio_button_unchecked"),
                24, isServed ? group : AppColors::textFaint(), row);
        mark->setObjectName(QStringLiteral("servedMark"));
        lh->addWidget(mark, 0, Qt::AlignTop);
        // Copied out because the handler runs long after this loop, when `order` and `line` may no
        // longer exist.
        const QString id = order.id;
        const int position = line.position;
        // The whole row is the tap target, not just the mark at its end. The mark does not change
        // here; it is redrawn once the model's board has the new data.
        connect(row, &TapFrame::tapped, _model, [model = _model, id, position] {
            model->toggleServed(id, position);
        });
        v->addWidget(row);
    }

    // This note belongs to the order as a whole, so it is shown whichever station is chosen.
    if (d.is_object() && d.contains("note") && d["note"].is_string()
            && !d["note"].get<std::string>().empty()) {
        QLabel *note = text(QStringLiteral("📝 ໝາຍເຫດ: ") + QString::fromStdString(d["note"].get<std::string>()),
                14, false, rgb(noteRed), card);
        note->setObjectName(QStringLiteral("orderNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        paint(note, rgb(noteBox), rgb(noteRed));
        note->setContentsMargins(8, 6, 8, 6);
        // The label's own margins lie inside its coloured box; this wrapper adds the gap between
        // the box and the card's edges.
        auto *wrap = new QHBoxLayout;
        wrap->setContentsMargins(10, 0, 10, 0);
        wrap->addWidget(note);
        v->addLayout(wrap);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 4, 10, 0);
    QPushButton *print = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ພິມ"), card);
    print->setObjectName(QStringLiteral("printButton"));
    print->setIcon(materialIcon(QStringLiteral("print"), ink));
    buttons->addWidget(print);
    // `waiting` selects the label, icon, colour and the status written below. These have to change
    // together, or the button would promise one step and store another.
    QPushButton *main = kit::makeButton(kit::ButtonKind::Primary,
            waiting ? QStringLiteral("ຮັບອໍເດີ້ (ເຂົ້າຄົວ)") : QStringLiteral("ເສີບແລ້ວ (ຈົບ)"), card);
    main->setObjectName(QStringLiteral("mainButton"));
    main->setIcon(materialIcon(waiting ? QStringLiteral("soup_kitchen") : QStringLiteral("check_circle"),
            AppColors::onFill()));
    paint(main, rgb(waiting ? takeButtonColor : finishButtonColor), rgb(lightText));
    buttons->addWidget(main, 1);
    v->addLayout(buttons);

    const QString id = order.id;
    // Printing goes through the screen so that a failure can be shown to the cook, whereas the
    // main button talks to the model directly.
    connect(print, &QPushButton::clicked, this, [this, id] { printOrder(id); });
    // A tap moves the order one step: a waiting one is stored as "cooking", a cooking one as
    // "done". The card stays where it is until the board brings the change back.
    connect(main, &QPushButton::clicked, _model, [model = _model, id, waiting] {
        model->setStatus(id, waiting ? QStringLiteral("cooking") : QStringLiteral("done"));
    });
    return card;
}

// Shows the finished orders as a low row of tiles that scrolls sideways. A tap on a tile calls the
// order back, so this strip is the way out of a finish pressed by mistake.
QWidget *KitchenMonitorScreen::doneStrip(QWidget *parent)
{
    const KitchenBoard &b = _model->board();
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("doneStrip"));
    strip->setMaximumHeight(120);
    paint(strip, rgb(stripColor), rgb(lightText));
    auto *v = new QVBoxLayout(strip);
    v->setContentsMargins(10, 4, 10, 4);
    v->setSpacing(4);
    QLabel *header = text(QStringLiteral("ເສັດແລ້ວ (") + QString::number(b.done().size())
                    + QStringLiteral(") — ແຕະເພື່ອເອີ້ນຄືນ"),
            12, false, rgb(dimText), strip);
    header->setObjectName(QStringLiteral("doneHeader"));
    v->addWidget(header);
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    for (const core::KitchenOrder &o : b.done()) {
        auto *tile = new TapFrame(tiles);
        tile->setObjectName(QStringLiteral("done:") + o.id);
        tile->setFixedWidth(130);
        paint(tile, rgb(barColor), rgb(lightText));
        auto *tv = new QVBoxLayout(tile);
        tv->setContentsMargins(8, 4, 8, 4);
        tv->setSpacing(0);
        // The headline is the queue number if there is one, else the table name, else this dash.
        // An order with number 12 at table A3 reads "Q12", and without the number "A3".
        QString headline = QStringLiteral("—");
        if (const qint64 q = KitchenBoard::queueNumberOf(o.data))
            headline = QStringLiteral("Q") + QString::number(q);
        else if (o.data.is_object() && o.data.contains("tableName") && o.data["tableName"].is_string()
                && !o.data["tableName"].get<std::string>().empty())
            headline = QString::fromStdString(o.data["tableName"].get<std::string>());
        QLabel *top = text(headline, 15, true, rgb(lightText), tile);
        top->setObjectName(QStringLiteral("doneTitle"));
        tv->addWidget(top);
        QLabel *label = text(b.tableLabel(o.data), 11, false, rgb(dimText), tile);
        label->setObjectName(QStringLiteral("doneTable"));
        // The tile is fixed at 130 wide, so a longer label is cut off instead of asking for more
        // room.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tv->addWidget(label);
        auto *recall = new QHBoxLayout;
        recall->addWidget(glyph(QStringLiteral("undo"), 14, rgb(doneCountColor), tile));
        recall->addWidget(text(QStringLiteral("ເອີ້ນຄືນ"), 11, false, rgb(doneCountColor), tile));
        recall->addStretch(1);
        tv->addLayout(recall);
        const QString id = o.id;
        // A recalled order goes back to "cooking", not to waiting, as the kitchen had already
        // taken it.
        connect(tile, &TapFrame::tapped, _model,
                [model = _model, id] { model->setStatus(id, QStringLiteral("cooking")); });
        row->addWidget(tile);
    }
    row->addStretch(1);
    v->addWidget(scroller(strip, tiles, Qt::Horizontal), 1);
    return strip;
}

// Starts the print without waiting for it and hands over a handler for failure. An order that has
// left the board since the card was drawn is ignored by the model, so nothing is printed and no
// error is shown.
void KitchenMonitorScreen::printOrder(const QString &orderId)
{
    // The failure may arrive after the screen has closed. The guarded pointer then gives null
    // instead of the address of a destroyed widget.
    QPointer<KitchenMonitorScreen> self(this);
    base::spawn(_model->printKitchen(orderId), QStringLiteral("kitchen print"),
            [self](const std::exception &e) {
                PrinterProblem problem = printerProblemOf(e);
                // The problem's kind comes from printerProblemOf(), but its text is replaced by
                // errorText(), the same wording the log lines use.
                problem.error = base::errorText(e);
                showPrinterProblem(self.data(), problem);
            });
}

} // namespace ui

#include "moc_kitchen_monitor_screen.cpp"
