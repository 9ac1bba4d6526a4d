/*
 * Draws the control page of one live and the dialogs opened from it. The page owns the model: each
 * `changed` runs redraw(), which rebuilds the figures and the three tabs from the model's live,
 * and `said` becomes a message bar. Actions that change the live are coroutines that call the
 * model and leave the tabs alone, because the new live comes back through `changed`. The code
 * sheet reads the same model but is not connected to `changed`, so it redraws itself after its own
 * actions. Widgets and coroutines can outlive each other, hence the QPointer tests after each
 * wait.
 */
#include "ui/storefront/live_control_screen.h"

#include "base/async.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/print/transport/system_printing.h"
#include "core/storefront/live_claims.h"
#include "core/storefront/live_control.h"
#include "core/storefront/live_setup.h"
#include "core/storefront/live_text.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/tap_card.h"
#include "ui/storefront/live_control_model.h"
#include "ui/storefront/live_setup_screen.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Re-reads the theme's rules after a property the rules select on changed.
void liveRepolish(QWidget *w)
{
    // Qt evaluates property selectors while a widget is polished, so a property set later does not
    // show until this pair has run.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

void liveSetTone(QWidget *w, const QString &tone)
{
    w->setProperty("tone", tone);
    liveRepolish(w);
}

// The colour family of a claim's status in the theme: held, wait, ordered, or grey.
QString liveStatusTone(const QString &status)
{
    // These three statuses double as tone names in the theme; any other status, also one unknown
    // here, falls through to grey.
    if (status == QLatin1String("held") || status == QLatin1String("wait") || status == QLatin1String("ordered"))
        return status;
    return QStringLiteral("grey");
}

QLabel *liveChip(const QString &text, const QString &tone, const QString &role, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    // The role goes first, so that the repolish inside liveSetTone() sees both the role and the
    // tone.
    kit::setRole(chip, role);
    liveSetTone(chip, tone);
    return chip;
}

// Adds a scrolling tab and returns its content widget, not the scroll area. The content has no
// layout yet: the caller must install the one that the matching draw method later casts back.
QWidget *liveScrollPage(QTabWidget *tabs, const QString &name, const QString &label)
{
    auto *scroll = new QScrollArea(tabs);
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(name);
    scroll->setWidget(content);
    tabs->addTab(scroll, label);
    return content;
}

QLabel *liveEmpty(QWidget *parent)
{
    auto *none = new QLabel(QStringLiteral("ຍັງບໍ່ມີຄົນ CF"), parent);
    none->setObjectName(QStringLiteral("liveNoCf"));
    none->setAlignment(Qt::AlignCenter);
    kit::setRole(none, QStringLiteral("muted"));
    return none;
}

} // namespace

// --- The quantity dialog ---------------------------------------------------------------------

LiveQtyDialog::LiveQtyDialog(const core::LiveItem &item)
{
    setObjectName(QStringLiteral("liveQtyDialog"));
    setMaxCardWidth(420);
    auto *column = new QVBoxLayout(card());
    auto *title = new QLabel(QStringLiteral("ຈຳນວນ ") + item.code(), card());
    kit::setRole(title, QStringLiteral("barTitle"));
    column->addWidget(title);
    _field = new QLineEdit(QString::number(item.qty()), card());
    _field->setObjectName(QStringLiteral("liveQtyField"));
    // This is a hint for on-screen keyboards and does not stop other text, so save() still has to
    // check the field.
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(_field);
    auto *note = new QLabel(QStringLiteral("ຈອງໄປແລ້ວ ") + QString::number(item.taken())
                    + QStringLiteral(" — ເພີ່ມຈຳນວນ = ຄິວສຳຮອງໄດ້ຂອງ"),
            card());
    note->setWordWrap(true);
    kit::setRole(note, QStringLiteral("caption"));
    column->addWidget(note);
    _error = new QLabel(card());
    _error->setObjectName(QStringLiteral("liveQtyError"));
    kit::setRole(_error, QStringLiteral("error"));
    _error->hide();
    column->addWidget(_error);
    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), card());
    cancel->setObjectName(QStringLiteral("liveQtyCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), card());
    save->setObjectName(QStringLiteral("liveQtySave"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    setDefaultButton(save);
    setInitialFocus(_field);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(save, &QPushButton::clicked, this, &LiveQtyDialog::save);
}

// Finishes the dialog when the text is accepted as a quantity; otherwise it shows the reason under
// the field and stays open, so the seller can correct the number.
void LiveQtyDialog::save()
{
    const core::LiveQtyAnswer a = core::liveQtyAnswer(_field->text());
    if (a.error) {
        _error->setText(*a.error);
        _error->show();
        // The error label was hidden until now, and the card has to make room for it.
        relayout();
        return;
    }
    // Stored before done(true), because the reader in editQty() takes the answer from the dialog
    // when it finishes with true.
    _answer = a.qty;
    done(true);
}

// --- The code sheet --------------------------------------------------------------------------

LiveCodeSheet::LiveCodeSheet(LiveControlScreen &page, core::LiveItem item, core::LiveDetail opened)
    : ModalDialog(Placement::Bottom)
    , _page(page)
    , _item(std::move(item))
    , _opened(std::move(opened))
{
    setObjectName(QStringLiteral("liveCodeSheet"));
    setMaxCardHeightRatio(0.75);
    auto *outer = new QVBoxLayout(card());
    auto *content = new QWidget(card());
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(setScrollBody(content, QStringLiteral("liveCodeSheetScroll")), 1);
    // The sheet lives in the root window: it closes with the page it reads.
    connect(&page, &QObject::destroyed, this, [this] {
        // The page may go after the sheet has already answered; the test keeps it from being
        // finished a second time.
        if (!isFinished())
            done(false);
    });
    // A sheet opened on a closed live gets no form, which is why redraw() and claim() test the two
    // field pointers.
    if (current().isOpen()) {
        // The form stays across redraws, so what is being typed survives a change.
        _name = new QLineEdit(content);
        _name->setObjectName(QStringLiteral("liveSheetName"));
        _name->setPlaceholderText(QStringLiteral("ຊື່ລູກຄ້າ (ຊື່ Facebook ກໍ່ໄດ້)"));
        _phone = new QLineEdit(content);
        _phone->setObjectName(QStringLiteral("liveSheetPhone"));
        _phone->setPlaceholderText(QStringLiteral("ເບີໂທ (ຖ້າມີ)"));
        _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        setInitialFocus(_name);
    }
    redraw();
}

// The model's latest live, or the copy taken at opening when the model has none. It is returned by
// value, so a redraw works on one unchanging state even if the model replaces its live.
core::LiveDetail LiveCodeSheet::current() const
{
    const auto &live = _page.model().live();
    return live ? *live : _opened;
}

// Rebuilds the sheet from top to bottom: code and name, then the overlay button, form and CF
// button while the live is open, then the claims on this code. The name, label and quantity come
// from the item given at opening; the claims and the open state come from current().
void LiveCodeSheet::redraw()
{
    const core::LiveDetail live = current();
    QWidget *host = _column->parentWidget();
    // The form is taken out before the rebuild and put back in its place (hidden once the live
    // has closed).
    for (QLineEdit *e : {_name, _phone})
        if (e) {
            _column->removeWidget(e);
            e->setVisible(live.isOpen());
        }
    kit::clearLayout(_column);
    const QString code = _item.code();

    auto *first = new QHBoxLayout;
    auto *codeLabel = new QLabel(code, host);
    codeLabel->setObjectName(QStringLiteral("liveSheetCode"));
    kit::setRole(codeLabel, QStringLiteral("display"));
    first->addWidget(codeLabel);
    QString name = _item.name();
    if (!_item.label().isEmpty())
        name += QStringLiteral(" · ") + _item.label();
    auto *nameLabel = new QLabel(name, host);
    nameLabel->setWordWrap(true);
    first->addWidget(nameLabel, 1);
    if (live.isOpen()) {
        auto *qty = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຈຳນວນ ") + QString::number(_item.qty()), host);
        qty->setObjectName(QStringLiteral("liveSheetQty"));
        // Answering true merely closes the sheet; codeSheet() awaits that answer and opens the
        // quantity dialog afterwards.
        connect(qty, &QPushButton::clicked, this, [this] { done(true); });
        first->addWidget(qty);
    }
    _column->addLayout(first);

    QPointer<LiveCodeSheet> self(this);
    if (live.isOpen()) {
        // Decides the label alone. On a click the model works out again, from the live it then
        // holds, whether the code goes on the overlay or off it.
        const bool featured = live.featured() == code;
        auto *feature = kit::makeButton(kit::ButtonKind::Secondary,
                featured ? QStringLiteral("ເອົາອອກຈາກຈໍ") : QStringLiteral("📺 ໂຊວ໌ຂຶ້ນຈໍໄລບ໌"), host);
        feature->setObjectName(QStringLiteral("liveSheetFeature"));
        feature->setIcon(materialIcon(QStringLiteral("tv"), AppColors::textStrong()));
        QPointer<LiveControlScreen> page(&_page);
        connect(feature, &QPushButton::clicked, this, [self, page, code] {
            // The lambda captures nothing and takes its data as parameters: a coroutine copies its
            // parameters into its frame, while captures would die with the temporary lambda object
            // at the first suspension.
            base::spawn([](QPointer<LiveCodeSheet> sheet, QPointer<LiveControlScreen> on, QString c) -> QCoro::Task<> {
                if (!on)
                    co_return;
                auto task = on->model().feature(c);
                co_await task;
                // Both are tested after the wait, because redraw() reaches the page through a
                // plain reference.
                if (sheet && on)
                    sheet->redraw();
            }(self, page, code),
                    QStringLiteral("live sheet: feature"));
        });
        _column->addWidget(feature);
        if (_name && _phone) {
            _column->addWidget(_name);
            _column->addWidget(_phone);
        }
        auto *cf = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("CF ") + buttonText(code), host);
        cf->setObjectName(QStringLiteral("liveSheetCf"));
        // The sheet is the context object of the connection, so this slot does not run once the
        // sheet is destroyed and `self` needs no test here.
        connect(cf, &QPushButton::clicked, this,
                [self] { base::spawn(self->claim(), QStringLiteral("live sheet: claim")); });
        _column->addWidget(cf);
    }

    std::vector<core::LiveCf> claims;
    for (const core::LiveCf &c : live.cfs)
        if (c.code() == code)
            claims.push_back(c);
    // Ascending by seq; claims with an equal seq keep the order of the server's reply.
    std::stable_sort(claims.begin(), claims.end(), [](const core::LiveCf &a, const core::LiveCf &b) { return a.seq() < b.seq(); });
    auto *line = new QFrame(host);
    line->setFrameShape(QFrame::HLine);
    _column->addWidget(line);
    // Counts each claim on the code whatever its status, matching the tiles listed below.
    auto *heading = new QLabel(QStringLiteral("ຄົນທີ່ CF (") + QString::number(claims.size()) + QLatin1Char(')'), host);
    heading->setObjectName(QStringLiteral("liveSheetHeading"));
    kit::setRole(heading, QStringLiteral("strong"));
    _column->addWidget(heading);
    // The page builds the tiles, so they carry the same menu as in the claims tab. The callback
    // redraws this sheet after an extend or a cancel, which would otherwise show the old status
    // until something else redrew it.
    for (const core::LiveCf &c : claims)
        _column->addWidget(_page.cfTile(c, host, [self] {
            if (self)
                self->redraw();
        }));
    _column->addStretch(1);
    // The number of claims and the presence of the form may have changed, so the sheet is laid out
    // again after each rebuild.
    relayout();
}

// Sends the form as a staff claim on the sheet's code. It does nothing when there is no form, when
// the sheet has finished, or when the name is blank after trimming; the phone may be empty.
QCoro::Task<> LiveCodeSheet::claim()
{
    if (!_name || isFinished())
        co_return;
    const QString name = _name->text().trimmed();
    if (name.isEmpty())
        co_return;
    QPointer<LiveCodeSheet> self(this);
    QPointer<LiveControlScreen> page(&_page);
    auto task = _page.cf(_item.code(), name, _phone->text().trimmed());
    co_await task;
    if (!self || !page)
        co_return;
    self->_name->clear();
    self->_phone->clear();
    self->redraw();
}

// --- The control page ------------------------------------------------------------------------

LiveControlScreen::LiveControlScreen(data::LiveApi &api, base::Clock &clock, QString key,
        LiveControlOutputs outputs, QString currency, QWidget *parent)
    : QWidget(parent)
    , _model(new LiveControlModel(api, clock, std::move(key), this))
    , _outputs(std::move(outputs))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("liveControlScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("liveControlBack"), QStringLiteral("ໄລບ໌"));
    _bar = bar.bar;
    _bar->setObjectName(QStringLiteral("liveBar"));
    // Without this attribute a plain QWidget does not paint the background that a style sheet
    // gives it.
    _bar->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(_bar, QStringLiteral("liveBar"));
    _title = bar.title;
    _title->setObjectName(QStringLiteral("liveBarTitle"));
    // Holds the constructor's local `bar` by reference, so this helper must not be kept or called
    // later. The buttons start hidden; redraw() shows them once there is a live for them to act
    // on.
    const auto barButton = [this, &bar](const char *name, const QString &icon, const QString &tip) {
        auto *b = new QToolButton(_bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(materialIcon(icon, AppColors::onFill()));
        b->setToolTip(tip);
        // The button has an icon and no text, so the tip also serves as its name for screen
        // readers.
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->hide();
        bar.row->addWidget(b);
        return b;
    };
    _share = barButton("liveShare", QStringLiteral("share"), QStringLiteral("ແບ່ງປັນລິ້ງໄລບ໌"));
    _copy = barButton("liveCopy", QStringLiteral("content_copy"), QStringLiteral("ກັອບລິ້ງໄລບ໌"));
    _menu = barButton("liveMenu", QStringLiteral("more_vert"), QStringLiteral("ເມນູ"));
    _menu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(_menu);
    // Adds one menu entry and ties its action to the page as context, so the entry's function is
    // not called after the page is gone.
    const auto entry = [this, menu](const char *name, const QString &text, auto fn) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
    };
    QPointer<LiveControlScreen> self(this);
    entry("liveAddItems", QStringLiteral("ເພີ່ມສິນຄ້າເຂົ້າໄລບ໌"),
            [self] { base::spawn(self->addItems(), QStringLiteral("live control: add items")); });
    entry("liveOverlay", QStringLiteral("ລິ້ງປ້າຍຂຶ້ນຈໍ (OBS)"), [self] { self->showOverlay(); });
    entry("liveClose", QStringLiteral("ປິດໄລບ໌"), [self] { base::spawn(self->closeLive(), QStringLiteral("live control: close")); });
    // setMenu() does not take ownership; the menu is deleted because it was created as a child of
    // the button.
    _menu->setMenu(menu);
    connect(_share, &QToolButton::clicked, this, &LiveControlScreen::share);
    connect(_copy, &QToolButton::clicked, this, &LiveControlScreen::copyLink);
    layout->addWidget(_bar);

    // The order of the pages matters, since redraw() selects them by number: 0 is loading, 1 the
    // error text and 2 the body with the quick bar, figures and tabs.
    _stack = new QStackedWidget(this);
    _stack->addWidget(makeLoadingPane(_stack, QStringLiteral("liveLoading")));
    _failure = new QLabel(_stack);
    _failure->setObjectName(QStringLiteral("liveError"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    kit::setRole(_failure, QStringLiteral("errorText"));
    _stack->addWidget(_failure);
    auto *body = new QWidget(_stack);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    _quick = new QWidget(body);
    _quick->setObjectName(QStringLiteral("liveQuickBar"));
    auto *quickRow = new QHBoxLayout(_quick);
    quickRow->setContentsMargins(12, 8, 12, 4);
    _quickField = new QLineEdit(_quick);
    _quickField->setObjectName(QStringLiteral("liveQuick"));
    _quickField->setPlaceholderText(QStringLiteral("CF ດ່ວນ: A12 ແກ້ວ (ເບີໃສ່ທ້າຍກໍ່ໄດ້)"));
    _quickField->addAction(materialIcon(QStringLiteral("bolt"), AppColors::brandOrange()), QLineEdit::LeadingPosition);
    quickRow->addWidget(_quickField, 1);
    _quickCf = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("CF"), _quick);
    _quickCf->setObjectName(QStringLiteral("liveQuickCf"));
    quickRow->addWidget(_quickCf);
    // Shared by the Return key and the button. Disabling the button while a claim is under way
    // does not block Return, so cf() tests the busy flag itself.
    const auto send = [self] { base::spawn(self->sendQuick(), QStringLiteral("live control: quick claim")); };
    connect(_quickField, &QLineEdit::returnPressed, this, send);
    connect(_quickCf, &QPushButton::clicked, this, send);
    connect(_model, &LiveControlModel::busyChanged, _quickCf, [this](bool busy) { _quickCf->setEnabled(!busy); });
    column->addWidget(_quick);

    _figures = new QWidget(body);
    _figures->setObjectName(QStringLiteral("liveFigures"));
    // The draw methods fetch this layout and those of the three tabs with static_cast, so a layout
    // type changed here must be changed there too.
    new QHBoxLayout(_figures);
    column->addWidget(_figures);
    _tabs = new QTabWidget(body);
    _tabs->setObjectName(QStringLiteral("liveTabs"));
    _codes = liveScrollPage(_tabs, QStringLiteral("liveCodes"), QStringLiteral("ລະຫັດ"));
    new QGridLayout(_codes);
    _buyers = liveScrollPage(_tabs, QStringLiteral("liveBuyers"), QStringLiteral("ລູກຄ້າ"));
    new QVBoxLayout(_buyers);
    _claims = liveScrollPage(_tabs, QStringLiteral("liveClaims"), QStringLiteral("CF ທັງໝົດ"));
    new QVBoxLayout(_claims);
    column->addWidget(_tabs, 1);
    _stack->addWidget(body);
    layout->addWidget(_stack, 1);

    connect(_model, &LiveControlModel::changed, this, &LiveControlScreen::redraw);
    connect(_model, &LiveControlModel::said, this,
            [this](const QString &text, bool error) { showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Info, 2000); });
    // The model has no live yet, so this shows the loading page. The signals are connected before
    // start(), so that the first reply or error reaches the page.
    redraw();
    _model->start();
}

LiveControlScreen::~LiveControlScreen()
{
    // The model is a child object and is deleted only after this body, by the base class; the
    // reloads are ended first.
    _model->stop();
}

// Goes through the model rather than straight to the message bar, so the page's own messages also
// become lastMessage() and appear through the same `said` connection.
void LiveControlScreen::say(const QString &text, bool error)
{
    _model->say(text, error);
}

// Brings the whole page in line with the model. Without a live it shows the loading page or the
// error and returns before the draw methods, which need one.
void LiveControlScreen::redraw()
{
    const auto &live = _model->live();
    const bool open = live && live->isOpen();
    // The bar also has the "past" tone before the first reply, because `open` is false without a
    // live.
    liveSetTone(_bar, open ? QStringLiteral("open") : QStringLiteral("past"));
    _title->setText(core::liveBarTitle(live));
    _share->setVisible(bool(live));
    _copy->setVisible(bool(live));
    // Every entry of this menu belongs to an open live, while sharing and copying the link stay
    // available after it has closed.
    _menu->setVisible(open);
    // The error is looked at in this branch alone, so a read that fails once a live is shown does
    // not replace the tabs with an error.
    if (!live) {
        const auto &error = _model->error();
        _failure->setText(error.value_or(QString()));
        _stack->setCurrentIndex(error ? 1 : 0);
        return;
    }
    _stack->setCurrentIndex(2);
    // Read before the bar is hidden, because Qt moves the focus away from a widget that is being
    // hidden.
    const bool hadFocus = _quickField->hasFocus();
    _quick->setVisible(open);
    if (!open && hadFocus)
        _quickField->clearFocus();
    // All four areas are rebuilt on each redraw, which during an open live can be every 3 seconds.
    // Pointers to tiles, cards or labels inside them must not be kept from one redraw to the next.
    drawFigures();
    drawCodes();
    drawBuyers();
    drawClaims();
}

// Like the other draw methods, this dereferences the live without a test: redraw() and
// resizeEvent() are the callers and make sure that there is one.
void LiveControlScreen::drawFigures()
{
    auto *row = static_cast<QHBoxLayout *>(_figures->layout());
    kit::clearLayout(row);
    const core::LiveFigures f = core::liveFigures(*_model->live());
    const std::pair<QString, QString> boxes[] = {
            {QStringLiteral("CF ໄດ້ຂອງ"), QString::number(f.claimed)},
            {QStringLiteral("ລູກຄ້າ"), QString::number(f.buyers)},
            {QStringLiteral("ຊຳລະແລ້ວ"), QString::number(f.paid)},
            {QStringLiteral("ຍອດສັ່ງແລ້ວ"), base::formatInteger(f.orderedTotal)},
    };
    int i = 0;
    for (const auto &[label, value] : boxes) {
        auto *box = new QWidget(_figures);
        // Numbered in the order of `boxes`, from liveFigure-0 on the left to liveFigure-3 on the
        // right.
        box->setObjectName(QStringLiteral("liveFigure-%1").arg(i++));
        auto *v = new QVBoxLayout(box);
        auto *number = new QLabel(value, box);
        number->setObjectName(QStringLiteral("liveFigureValue"));
        number->setAlignment(Qt::AlignCenter);
        kit::setRole(number, QStringLiteral("display"));
        auto *caption = new QLabel(label, box);
        caption->setAlignment(Qt::AlignCenter);
        kit::setRole(caption, QStringLiteral("caption"));
        v->addWidget(number);
        v->addWidget(caption);
        // The equal stretch gives the four boxes the same share of the row whatever the length of
        // their numbers.
        row->addWidget(box, 1);
    }
}

// Rebuilds the grid of code tiles, one for each item in the order of the reply, with the column
// count and tile height taken from the present width of the tabs.
void LiveControlScreen::drawCodes()
{
    auto *grid = static_cast<QGridLayout *>(_codes->layout());
    kit::clearLayout(grid);
    const core::LiveDetail &live = *_model->live();
    const int width = _tabs->width();
    // Remembered so that resizeEvent() can tell whether a new width calls for a different grid; it
    // must measure the same widget as here.
    _columns = core::liveCodeColumns(width);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    // Takes off the two side margins of 12 and the gaps of 8 between columns. With a width of 400
    // and 2 columns, (400 - 24 - 8) / 2 gives 184 and the tile becomes 147 high. The floor of 80
    // covers a very small width, where the result could be negative.
    const int tileWidth = std::max(80, (width - 24 - 8 * (_columns - 1)) / _columns);
    QPointer<LiveControlScreen> self(this);
    int n = 0;
    for (const core::LiveItem &item : live.items) {
        // The tile keeps its own copy of the item, because the live it came from is replaced by
        // the next reply.
        auto *tile = new kit::TapCard(_codes, [self, item] {
            if (self)
                base::spawn(self->codeSheet(item), QStringLiteral("live control: code sheet"));
        });
        tile->setObjectName(QStringLiteral("code-") + item.code());
        kit::setRole(tile, QStringLiteral("liveTile"));
        // The theme selects on this property, and setting it does not restyle the tile, hence the
        // repolish. Sold out means that fewer than 1 is left.
        tile->setProperty("soldOut", item.left() < 1);
        liveRepolish(tile);
        tile->setFixedHeight(int(tileWidth / 1.25));
        QVBoxLayout *v = tile->body();
        auto *top = new QHBoxLayout;
        auto *badge = new QLabel(item.code(), tile);
        kit::setRole(badge, QStringLiteral("liveCodeBadge"));
        top->addWidget(badge);
        top->addStretch(1);
        // An empty featured code means that nothing is on the overlay; without the first test an
        // item with an empty code would count as featured.
        if (!live.featured().isEmpty() && live.featured() == item.code()) {
            QLabel *on = liveChip(QStringLiteral("📺 ຢູ່ຈໍ"), QStringLiteral("red"), QStringLiteral("liveCount"), tile);
            on->setObjectName(QStringLiteral("liveTileFeatured"));
            top->addWidget(on);
        }
        if (item.wait() > 0) {
            QLabel *queue = liveChip(QStringLiteral("ຄິວ ") + QString::number(item.wait()), QStringLiteral("wait"),
                    QStringLiteral("liveCount"), tile);
            queue->setObjectName(QStringLiteral("liveTileQueue"));
            top->addWidget(queue);
        }
        v->addLayout(top);
        QString name = item.name();
        if (!item.label().isEmpty())
            name += QStringLiteral(" · ") + item.label();
        // Cut at two lines because the tile has a fixed height and a long name cannot make it
        // grow.
        v->addWidget(new LineClampLabel(name, 2, tile), 1);
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(new QLabel(core::liveMoney(item.price(), _currency), tile), 1);
        // Taken out of the total: 3 taken of 5 reads "3/5". The tone depends on left(), by the
        // same test as the sold-out property, and not on these two numbers.
        auto *count = new QLabel(QString::number(item.taken()) + QLatin1Char('/') + QString::number(item.qty()), tile);
        count->setObjectName(QStringLiteral("liveTileCount"));
        kit::setRole(count, QStringLiteral("liveTileCount"));
        liveSetTone(count, item.left() < 1 ? QStringLiteral("out") : QStringLiteral("ok"));
        bottom->addWidget(count);
        v->addLayout(bottom);
        // Fills row by row: with 3 columns, the tile with n = 7 goes to row 2, column 1.
        grid->addWidget(tile, n / _columns, n % _columns);
        ++n;
    }
    // n is now the number of tiles, and a row below the last one takes the spare height so the
    // tiles stay at the top. With 3 columns, 7 tiles fill rows 0 to 2 and row 3 gets the stretch.
    grid->setRowStretch(n / _columns + 1, 1);
}

// Rebuilds the customers tab: one card for each buyer with the total, the codes, a chip for each
// kind of claim and, while something is held, the buttons that send the payment message.
void LiveControlScreen::drawBuyers()
{
    auto *column = static_cast<QVBoxLayout *>(_buyers->layout());
    kit::clearLayout(column);
    const core::LiveDetail &live = *_model->live();
    if (live.buyers.empty()) {
        column->addWidget(liveEmpty(_buyers));
        column->addStretch(1);
        return;
    }
    for (const core::LiveBuyer &b : core::liveBuyersInOrder(live)) {
        auto *card = new QFrame(_buyers);
        card->setObjectName(QStringLiteral("buyer-") + b.buyer());
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *v = new QVBoxLayout(card);
        auto *first = new QHBoxLayout;
        auto *who = new QLabel(core::liveBuyerTitle(b), card);
        kit::setRole(who, QStringLiteral("strong"));
        first->addWidget(who, 1);
        first->addWidget(new QLabel(core::liveMoney(b.total(), _currency), card));
        v->addLayout(first);
        const QStringList codes = b.codes();
        v->addWidget(new QLabel(codes.isEmpty() ? QStringLiteral("—") : codes.join(QStringLiteral(", ")), card));
        auto *chips = new QHBoxLayout;
        // Object name, label, count and tone of each possible chip. A count of zero makes no chip,
        // so a buyer with 2 held and nothing else shows a single one.
        const std::tuple<const char *, QString, qint64, QString> counts[] = {
                {"liveBuyerHeld", QStringLiteral("ຈອງ "), b.held(), QStringLiteral("held")},
                {"liveBuyerWait", QStringLiteral("ຄິວ "), b.wait(), QStringLiteral("wait")},
                {"liveBuyerOrdered", QStringLiteral("ສັ່ງແລ້ວ "), b.ordered(), QStringLiteral("ordered")},
                {"liveBuyerExpired", QStringLiteral("ໝົດເວລາ "), b.expired(), QStringLiteral("grey")},
        };
        for (const auto &[name, text, n, tone] : counts)
            if (n > 0) {
                QLabel *chip = liveChip(text + QString::number(n), tone, QStringLiteral("liveCount"), card);
                chip->setObjectName(QString::fromLatin1(name));
                chips->addWidget(chip);
            }
        chips->addStretch(1);
        v->addLayout(chips);
        // A buyer whose claims are all waiting, ordered or expired has nothing on hold, so neither
        // the message nor the buttons are made.
        if (b.held() > 0) {
            const QString message =
                    core::buyerMessage(b, core::ccySign(_currency), live.holdHours(), live.title());
            auto *buttons = new QHBoxLayout;
            // Without a link for this phone the WhatsApp button is left out; the copy button below
            // stays, so the same text can be sent another way.
            if (const auto link = core::whatsappUri(b.phone(), message)) {
                auto *wa = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ສົ່ງລິ້ງ WhatsApp"), card);
                wa->setObjectName(QStringLiteral("wa-") + b.buyer());
                wa->setIcon(materialIcon(QStringLiteral("chat"), AppColors::onFill()));
                // The slot copies the opener pointer and the link, so it reads neither the buyer
                // nor the page's outputs later. Without an opener the click does nothing.
                core::UrlOpener *urls = _outputs.urls;
                connect(wa, &QPushButton::clicked, this, [urls, url = *link] {
                    if (urls)
                        urls->openUrl(url);
                });
                buttons->addWidget(wa);
            }
            auto *copy = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ກັອບຂໍ້ຄວາມ"), card);
            copy->setObjectName(QStringLiteral("copy-") + b.buyer());
            // The message is captured by value: it was composed for the live drawn here, and the
            // buyer it came from goes with the next reply.
            connect(copy, &QPushButton::clicked, this, [this, message] {
                QGuiApplication::clipboard()->setText(message);
                say(QStringLiteral("ກັອບຂໍ້ຄວາມແລ້ວ — ວາງໃນ Messenger ໄດ້"), false);
            });
            buttons->addWidget(copy);
            buttons->addStretch(1);
            v->addLayout(buttons);
        }
        column->addWidget(card);
    }
    column->addStretch(1);
}

void LiveControlScreen::drawClaims()
{
    auto *column = static_cast<QVBoxLayout *>(_claims->layout());
    kit::clearLayout(column);
    const core::LiveDetail &live = *_model->live();
    if (live.cfs.empty())
        column->addWidget(liveEmpty(_claims));
    // Shown in the order of the reply, whereas the code sheet sorts by seq. No callback is passed,
    // because an extend or cancel ends with a reload whose `changed` redraws this tab.
    for (const core::LiveCf &c : live.cfs)
        column->addWidget(cfTile(c, _claims));
    column->addStretch(1);
}

// Builds the tile of one claim for both the claims tab and the code sheet. `onChanged` may be
// empty; when given, it runs after a menu action has ended, also when the server refused it,
// provided that the page still exists.
QWidget *LiveControlScreen::cfTile(const core::LiveCf &cf, QWidget *parent, std::function<void()> onChanged)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("cf-") + cf.id());
    auto *row = new QHBoxLayout(tile);
    auto *seq = new QLabel(QString::number(cf.seq()), tile);
    kit::setRole(seq, QStringLiteral("liveSeq"));
    seq->setAlignment(Qt::AlignCenter);
    row->addWidget(seq);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(core::liveCfTitle(cf), tile);
    title->setObjectName(QStringLiteral("cfTitle"));
    texts->addWidget(title);
    auto *sub = new QHBoxLayout;
    QLabel *status = liveChip(core::liveCfStatusLabel(cf.status()), liveStatusTone(cf.status()), QStringLiteral("liveChip"), tile);
    status->setObjectName(QStringLiteral("cfStatus"));
    sub->addWidget(status);
    auto *source = new QLabel(core::liveCfSource(cf), tile);
    source->setObjectName(QStringLiteral("cfSource"));
    kit::setRole(source, QStringLiteral("caption"));
    sub->addWidget(source, 1);
    texts->addLayout(sub);
    row->addLayout(texts, 1);
    // A claim for which there is nothing to do gets no menu button at all, rather than an empty
    // menu.
    if (core::liveCfHasMenu(cf)) {
        auto *button = new QToolButton(tile);
        button->setObjectName(QStringLiteral("cfMenu"));
        button->setIcon(materialIcon(QStringLiteral("more_vert"), AppColors::textMuted()));
        button->setAccessibleName(QStringLiteral("ເມນູ"));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        auto *menu = new QMenu(button);
        QPointer<LiveControlScreen> self(this);
        // Copied because `cf` refers to a claim inside a live that may be replaced before the menu
        // is used.
        const QString id = cf.id();
        const auto act = [self, id, onChanged](bool extend) {
            // The data is passed as parameters and not captured, for the same reason as in the
            // sheet's overlay button: the lambda object is gone while the coroutine still waits.
            base::spawn([](QPointer<LiveControlScreen> page, QString claim, bool longer,
                                std::function<void()> after) -> QCoro::Task<> {
                if (!page)
                    co_return;
                auto task = longer ? page->model().extendCf(claim) : page->model().cancelCf(claim);
                co_await task;
                // This tests the page only; a callback that needs something else alive, such as
                // the sheet, has to test that itself.
                if (page && after)
                    after();
            }(self, id, extend, onChanged),
                    QStringLiteral("live control: claim menu"));
        };
        // Extending is offered only where the claim allows it; cancelling is offered on each claim
        // that has a menu.
        if (core::liveCfCanExtend(cf)) {
            QAction *extend = menu->addAction(QStringLiteral("ຂະຫຍາຍເວລາ 24 ຊົ່ວໂມງ"));
            extend->setObjectName(QStringLiteral("cfExtend"));
            connect(extend, &QAction::triggered, this, [act] { act(true); });
        }
        QAction *cancel = menu->addAction(QStringLiteral("ຍົກເລີກ CF ນີ້"));
        cancel->setObjectName(QStringLiteral("cfCancel"));
        connect(cancel, &QAction::triggered, this, [act] { act(false); });
        button->setMenu(menu);
        row->addWidget(button);
    }
    return tile;
}

void LiveControlScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tiles are rebuilt only when the number of columns changes, so dragging the window edge
    // does not recreate them at each step. Before the first reply there is nothing to draw.
    if (_model->live() && core::liveCodeColumns(_tabs->width()) != _columns)
        drawCodes();
}

// Splits the quick field into code, name and optional phone and sends them as a claim. Text that
// does not parse is answered with an example of the form and stays in the field.
QCoro::Task<> LiveControlScreen::sendQuick()
{
    const auto quick = core::parseQuickCf(_quickField->text());
    if (!quick) {
        say(QStringLiteral("ພິມແບບນີ້: A12 ຊື່ລູກຄ້າ (ເບີໂທໃສ່ທ້າຍກໍ່ໄດ້)"), true);
        co_return;
    }
    // The code is raised to capitals, so "a12" is sent as "A12". The last argument asks for the
    // quick field to be emptied once the claim is taken.
    auto task = cf(quick->code.toUpper(), quick->name, quick->phone, true);
    co_await task;
}

// The way by which both the quick bar and the code sheet send a staff claim. The model says the
// outcome; this method looks after the quick field and the focus.
QCoro::Task<> LiveControlScreen::cf(QString code, QString name, QString phone, bool clear)
{
    // staffCf() makes the same test, but returning here also keeps the focus where it is when
    // nothing is sent.
    if (!_model->live() || _model->busy())
        co_return;
    QPointer<LiveControlScreen> self(this);
    // The field is tested again after the wait: when the live closes meanwhile, redraw() hides the
    // quick bar and the focus must not go to it.
    QPointer<QLineEdit> field(_quickField);
    auto task = _model->staffCf(std::move(code), std::move(name), std::move(phone));
    const bool taken = co_await task;
    // A refused claim leaves the text in place, so the seller can correct it and send it again.
    if (self && taken && clear)
        self->_quickField->clear();
    // The next comment can be typed at once.
    if (field && field->isVisible())
        field->setFocus();
}

QCoro::Task<> LiveControlScreen::codeSheet(core::LiveItem item)
{
    if (!_model->live())
        co_return;
    QPointer<LiveControlScreen> self(this);
    // The sheet gets its own copies of the item and the live, because reloads go on replacing the
    // model's live while it is open.
    auto *sheet = new LiveCodeSheet(*this, item, *_model->live());
    // The sheet answers true when its quantity button was used.
    const auto answer = [](const LiveCodeSheet &, bool ok) { return std::optional<bool>(ok); };
    auto shown = dialogValue<bool>(sheet, this, answer);
    const std::optional<bool> qty = co_await shown;
    if (!self || !qty || !*qty)
        co_return;
    // The sheet has answered by now, so the quantity dialog follows it rather than opening on top
    // of it.
    auto edit = self->editQty(item);
    co_await edit;
}

QCoro::Task<> LiveControlScreen::editQty(core::LiveItem item)
{
    QPointer<LiveControlScreen> self(this);
    auto *dialog = new LiveQtyDialog(item);
    // A cancelled dialog gives none; otherwise the number that save() has stored is read from it.
    const auto read = [](const LiveQtyDialog &d, bool ok) { return ok ? d.answer() : std::nullopt; };
    auto shown = dialogValue<qint64>(dialog, this, read);
    const std::optional<qint64> qty = co_await shown;
    if (!self || !qty || !self->_model->live())
        co_return;
    // Only the code is passed on: setQty() looks the item up in the live held at this moment, so
    // changes to other items that arrived while the dialog was open are sent along as they now
    // are.
    auto send = self->_model->setQty(item.code(), *qty);
    co_await send;
}

// Asks first and closes the live after a yes. The model then stops the reloads, and the closed
// live in the reply makes redraw() hide the menu and the quick bar.
QCoro::Task<> LiveControlScreen::closeLive()
{
    QPointer<LiveControlScreen> self(this);
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ປິດໄລບ໌");
    options.closeLabel = QStringLiteral("ຍັງ");
    options.color = AppColors::errorRed();
    QPointer<ModalDialog> ask = showActionDialog(this, QStringLiteral("stop_circle"),
            QStringLiteral("ລູກຄ້າ CF ເພີ່ມບໍ່ໄດ້ · ຄິວສຳຮອງຖືກຍົກເລີກ · ຄົນທີ່ຈອງໄດ້ ຍັງຈ່າຍໄດ້ຈົນໝົດເວລາ"),
            QStringLiteral("ປິດໄລບ໌?"), options);
    // Without a dialog there is no answer to wait for, so the live is left open.
    if (!ask)
        co_return;
    ask->setObjectName(QStringLiteral("liveCloseAsk"));
    auto answer = dialogResult(ask);
    const bool yes = co_await answer;
    if (!self || !yes)
        co_return;
    auto close = self->_model->close();
    co_await close;
}

QCoro::Task<> LiveControlScreen::addItems()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !_model->live())
        co_return;
    // The setup page is handed the current live along with the API. When no product source was
    // given it gets an empty list.
    auto *setup = new LiveSetupScreen(
            _outputs.products ? _outputs.products() : std::vector<core::Product>{}, &_model->api(),
            _model->live(), _currency);
    QPointer<LiveControlScreen> self(this);
    // The saved live becomes the one shown here at once, without waiting for the next reload; the
    // test covers a control page closed in the meantime.
    connect(setup, &LiveSetupScreen::saved, this, [self](const core::LiveDetail &live) {
        if (self)
            self->_model->show(live);
    });
    nav->push(setup);
}

void LiveControlScreen::showOverlay()
{
    const auto &live = _model->live();
    // Without an overlay address the dialog would have nothing to show, so it does not open.
    if (!live || live->overlayUrl.isEmpty())
        return;
    // Copied because the dialog stays open across reloads, each of which may replace the live that
    // the address came from.
    const QString link = live->overlayUrl;
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("liveOverlayDialog"));
    auto *column = new QVBoxLayout(dialog->card());
    auto *title = new QLabel(QStringLiteral("ປ້າຍຂຶ້ນຈໍ (OBS)"), dialog->card());
    kit::setRole(title, QStringLiteral("barTitle"));
    column->addWidget(title);
    // Adds one wrapped paragraph to the card and returns its label, so that a caller can name it
    // or change its behaviour.
    const auto line = [dialog, column](const QString &text) {
        auto *l = new QLabel(text, dialog->card());
        l->setWordWrap(true);
        column->addWidget(l);
        return l;
    };
    line(QStringLiteral("ໃນ OBS: ເພີ່ມ Source → Browser → ວາງລິ້ງນີ້ · ກວ້າງ 1920 ສູງ 1080"));
    QLabel *url = line(link);
    url->setObjectName(QStringLiteral("liveOverlayLink"));
    // Allows the address to be marked and copied by hand, beside the copy button.
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kit::setRole(url, QStringLiteral("strong"));
    line(QStringLiteral("ແອັບໄລບ໌ທີ່ຕັດພື້ນສີຂຽວ: ໃຊ້ ") + core::liveGreenOverlay(link))
            ->setObjectName(QStringLiteral("liveOverlayGreen"));
    line(QStringLiteral("ກົດລະຫັດ → \"ໂຊວ໌ຂຶ້ນຈໍ\" ເພື່ອໃຫ້ຄົນເບິ່ງເຫັນລະຫັດ ລາຄາ ແລະ ຈຳນວນເຫຼືອ"));
    auto *copy = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ກັອບລິ້ງ"), dialog->card());
    copy->setObjectName(QStringLiteral("liveOverlayCopy"));
    column->addWidget(copy, 0, Qt::AlignRight);
    // The dialog is the context of the connection as well as the captured pointer, so the slot
    // cannot run on a deleted dialog. Copying also closes it.
    connect(copy, &QPushButton::clicked, dialog, [dialog, link] {
        QGuiApplication::clipboard()->setText(link);
        dialog->done(true);
    });
    dialog->setDefaultButton(copy);
    dialog->open(this);
}

// Hands a composed text about the live to the share output, and does nothing when the page was
// given none or no live is loaded.
void LiveControlScreen::share()
{
    if (_model->live() && _outputs.shareText)
        _outputs.shareText(core::liveShareText(*_model->live()));
}

void LiveControlScreen::copyLink()
{
    if (!_model->live())
        return;
    // Copies the bare address, unlike share(), which passes on a whole text, so it can be pinned
    // in the comments as it is.
    QGuiApplication::clipboard()->setText(_model->live()->liveUrl);
    say(QStringLiteral("ກັອບລິ້ງແລ້ວ — ວາງປັກໝຸດໃນຄອມເມັ້ນໄລບ໌"), false);
}

} // namespace ui

#include "moc_live_control_screen.cpp"
