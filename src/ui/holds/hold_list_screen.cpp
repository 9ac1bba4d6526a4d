/*
 * Draws the held bills page: a search field, three tab chips and a scrolling column of cards.
 * Input goes to the model through setTab() and setSearch(), the model answers with changed(), and
 * refresh() redraws chips and cards from it, so tab, filter and tickets are not kept here. A
 * pressed card opens the detail by ticket id, read afresh from the store. _detail tracks the one
 * open sheet, which is closed before another opens, when a ticket is picked for payment, and with
 * the page.
 */
#include "ui/holds/hold_list_screen.h"

#include "base/log.h"
#include "core/holds/hold_kind.h"
#include "ui/holds/hold_detail_sheet.h"
#include "ui/holds/hold_list_model.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// These are the status values given to the model, in the order of the chips. One index runs over
// kTabs, kTabKeys and _tabs, so a new tab needs an entry in each.
const QLatin1String kTabs[3] = {QLatin1String("open"), QLatin1String("done"),
        QLatin1String("cancelled")};
const char *const kTabKeys[3] = {"holdTabOpen", "holdTabDone", "holdTabCancelled"};

QLabel *named(const char *key, const QString &text, const QString &role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(key));
    // Lets the press reach the card button beneath, so the whole face of the card acts as one
    // button.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

} // namespace

HoldListScreen::HoldListScreen(HoldListContext context, QWidget *parent)
    : QWidget(parent)
    , _model(new HoldListModel(std::move(context), this))
    , _search(new QLineEdit(this))
    , _empty(new QLabel(this))
{
    setObjectName(u"holdListScreen"_s);
    kit::setRole(this, u"plainPage"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const PageBar bar = makePageBar(this, u"holdListBack"_s, u"ບິນພັກ / ໃບຮັບງານ"_s);
    column->addWidget(bar.bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 0);
    body->setSpacing(8);
    _search->setObjectName(u"holdSearch"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາ ເລກໃບ / ຊື່ / ເບີໂທ"_s);
    _search->addAction(materialIcon(u"search"_s, AppColors::textMuted()), QLineEdit::LeadingPosition);
    body->addWidget(_search);
    auto *tabs = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // Made without text, as the labels carry counts; refresh() fills them in.
        _tabs[i] = kit::makeChip(QString::fromLatin1(kTabKeys[i]), QString(), this);
        tabs->addWidget(_tabs[i]);
        connect(_tabs[i], &QPushButton::clicked, this, [this, i] { _model->setTab(QString(kTabs[i])); });
    }
    tabs->addStretch();
    body->addLayout(tabs);

    auto *scroll = new QScrollArea(this);
    _scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _cards = new QWidget(scroll);
    _cardsLayout = new QVBoxLayout(_cards);
    _cardsLayout->setContentsMargins(0, 0, 0, 12);
    _cardsLayout->setSpacing(8);
    scroll->setWidget(_cards);
    body->addWidget(scroll, 1);
    _empty->setObjectName(u"holdListEmpty"_s);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    kit::setRole(_empty, u"muted"_s);
    // Has the same stretch as the scroll area. refresh() shows one and hides the other, so the
    // visible one takes the whole space.
    body->addWidget(_empty, 1);
    column->addLayout(body, 1);

    connect(_search, &QLineEdit::textChanged, _model, &HoldListModel::setSearch);
    connect(_model, &HoldListModel::changed, this, &HoldListScreen::refresh);
    // The model emitted its first changed() inside its own constructor, before the connection
    // above existed, so the first drawing is asked for here.
    refresh();
}

HoldListScreen::~HoldListScreen()
{
    // The sheet holds a reference to the model, a child of this page that is deleted after this
    // body has run. Closing here happens while the model still exists.
    if (_detail)
        _detail->done(false);
}

void HoldListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown more than once; the flag makes the requested ticket open on the first
    // showing and not again after the user has closed it.
    if (_openedAtId || !_model->context().openId)
        return;
    _openedAtId = true;
    // After the first frame, as the page is already on screen.
    QTimer::singleShot(0, this, [this] { openDetail(*_model->context().openId); });
}

HoldDetailSheet *HoldListScreen::openDetail(const QString &ticketId)
{
    const std::optional<core::HoldTicket> ticket = _model->find(ticketId);
    // The mounted test matters because the call can also come from the timer in showEvent(), a
    // turn of the event loop later.
    if (!ticket || !isMounted(this))
        return nullptr; // a deleted ticket opens nothing
    if (_detail)
        _detail->done(false);
    _detail = new HoldDetailSheet(*this, *_model, *ticket);
    _detail->open(this);
    return _detail;
}

void HoldListScreen::choose(const core::HoldTicket &ticket)
{
    // Copied to a local first: closing and popping may end this page, and the context in the model
    // with it. Nothing after pop() may touch a member.
    const auto onChosen = _model->context().onChosen;
    if (_detail)
        _detail->done(true);
    // Pops only while this page is on top; otherwise the pop would take away some other page.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
    if (onChosen)
        onChosen(ticket);
}

void HoldListScreen::refresh()
{
    for (int i = 0; i < 3; ++i) {
        _tabs[i]->setText(_model->tabLabel(QString(kTabs[i])));
        kit::selectChip(_tabs[i], _model->tab() == kTabs[i]);
    }
    // takeAt() hands over the layout item, which is deleted at once, but deleting it does not
    // delete its widget. The card goes through deleteLater() because a refresh may be running from
    // an event of that very card. The closing stretch is an item without a widget.
    while (QLayoutItem *item = _cardsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const core::HoldTicket &t : _model->visible())
        _cardsLayout->addWidget(makeCard(t, _cards));
    // Keeps a few cards together at the top instead of spreading them over the height. The loop
    // above removed the earlier stretch, so it is added anew.
    _cardsLayout->addStretch();
    const bool none = _model->visible().isEmpty();
    _empty->setText(none ? _model->emptyText() : QString());
    _empty->setVisible(none);
    _scroll->setVisible(!none);
}

QWidget *HoldListScreen::makeCard(const core::HoldTicket &t, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(u"holdCard-"_s + t.label());
    kit::setRole(card, u"holdCard"_s);
    // The job alone is not enough: a closed ticket may still carry "ready" and must not be
    // highlighted.
    const bool ready = t.isOpen() && t.job == u"ready"_s;
    kit::setState(card, "ready", ready);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->addWidget(named("holdCardLabel", t.label(), u"holdLabel"_s, card));
    auto *title = named("holdCardTitle", QString(), u"strong"_s, card);
    // The small minimum lets a long name give way on a narrow window; the text itself is cut at
    // 320 pixels and the tooltip keeps it whole.
    title->setMinimumWidth(20);
    title->setText(title->fontMetrics().elidedText(HoldListModel::cardTitle(t), Qt::ElideRight, 320));
    title->setToolTip(HoldListModel::cardTitle(t));
    top->addWidget(title, 1);
    if (t.isOpen()) {
        auto *job = named("holdCardJob", core::holdJobOf(t.job, t.kind).text(), u"holdJob"_s, card);
        kit::setState(job, "ready", t.job == u"ready"_s);
        top->addWidget(job);
    }
    col->addLayout(top);
    if (!t.note.isEmpty()) {
        auto *note = named("holdCardNote", t.note, u"muted"_s, card);
        note->setWordWrap(true);
        // Room for two lines: with a line spacing of 18 the note gets at most 38 pixels, and
        // longer text is clipped.
        note->setMaximumHeight(2 * note->fontMetrics().lineSpacing() + 2);
        col->addWidget(note);
    }
    auto *meta = new QHBoxLayout;
    auto *clock = named("holdCardClock", materialGlyph(u"schedule"_s), u"muted"_s, card);
    clock->setFont(materialFont(14));
    meta->addWidget(clock);
    meta->addWidget(named("holdCardCreated",
            QDateTime::fromMSecsSinceEpoch(t.createdMs).toString(u"dd/MM/yy"_s), u"muted"_s, card));
    if (t.dueMs > 0) {
        const bool late = _model->dueLook(t) == HoldDueLook::Late;
        meta->addWidget(named("holdCardDue", HoldListModel::cardDueText(t),
                late ? u"holdDueLate"_s : u"holdDue"_s, card));
    }
    meta->addStretch();
    meta->addWidget(named("holdCardTotal", HoldListModel::money(t.total), u"strong"_s, card));
    col->addLayout(meta);
    if (t.deposit.isPositive()) {
        auto *deposit = named("holdCardDeposit", HoldListModel::cardDepositLine(t), u"success"_s, card);
        deposit->setAlignment(Qt::AlignRight);
        col->addWidget(deposit);
    }
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so without this the card would be too low for its content.
    card->setMinimumHeight(col->sizeHint().height());
    // The id is copied for the handler, as t refers into the model's visible list, which the next
    // rebuild replaces.
    const QString id = t.id;
    connect(card, &QPushButton::clicked, this, [this, id] { openDetail(id); });
    return card;
}

} // namespace ui

#include "moc_hold_list_screen.cpp"
