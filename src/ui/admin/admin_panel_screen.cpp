/*
 * Shows the vendor's shops as cards under a search, filter chips and a test-shop banner, and runs
 * the dialogs for creating a shop and purging the test shops. The screen keeps no shop data: input
 * goes to the model, whose changed signal brings control back to rebuild(), which picks one of
 * three panes and redraws the cards from the model's answers. Requests and dialogs run as
 * coroutines started with base::spawn, so code that touches the screen after a co_await first has
 * to check that it still exists. The chips' strip is placed by hand, through placePinned().
 */
#include "ui/admin/admin_panel_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/admin/console_rules.h"
#include "core/print/transport/system_printing.h"
#include "ui/admin/admin_dialogs.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QToolButton *adminBarButton(const QString &key, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(materialIcon(icon, AppColors::onFill()));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

// The model is built from _tools and not from the parameter, which has been moved from by then;
// _tools is therefore declared before _model in the class. The clock is dereferenced here and must
// not be null. The model is a child of the screen and goes with it.
AdminPanelScreen::AdminPanelScreen(AdminPanelTools tools, QWidget *parent)
    : QWidget(parent), _tools(std::move(tools)), _model(new AdminPanelModel(_tools.api, *_tools.clock, this))
{
    setObjectName(u"adminPanelScreen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, u"admin-back"_s, u"Admin — ຈັດການຮ້ານ"_s);
    kit::setRole(bar.bar, u"brandBar"_s);
    kit::setRole(bar.title, u"onBrandTitle"_s);
    _create = adminBarButton(u"admin-create"_s, u"add_business"_s, u"ສ້າງຮ້ານໃຫ້ລູກຄ້າ"_s, bar.bar);
    _refresh = adminBarButton(u"admin-refresh"_s, u"refresh"_s, u"ໂຫຼດໃໝ່"_s, bar.bar);
    bar.row->addWidget(_create);
    bar.row->addWidget(_refresh);
    layout->addWidget(bar.bar);

    // The order in which the panes are added gives their indexes, which rebuild() uses as plain
    // numbers: 0 loading, 1 error, 2 the list. A new pane belongs after these, or the numbers
    // there have to change with it.
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack, 1);
    _stack->addWidget(makeLoadingPane(_stack, u"admin-loading"_s));

    auto *errorPane = new QWidget(_stack);
    auto *errorColumn = new QVBoxLayout(errorPane);
    errorColumn->addStretch(1);
    _error = new QLabel(errorPane);
    _error->setObjectName(u"admin-error"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    errorColumn->addWidget(_error);
    auto *retry = kit::makeButton(kit::ButtonKind::Secondary, u"ລອງໃໝ່"_s, errorPane);
    retry->setObjectName(u"admin-retry"_s);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    _stack->addWidget(errorPane);

    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(u"admin-scroll"_s);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    _banner = new QFrame(content);
    _banner->setObjectName(u"admin-test-banner"_s);
    kit::setRole(_banner, u"errorBox"_s);
    auto *bannerRow = new QHBoxLayout(_banner);
    auto *warn = new QLabel(_banner);
    warn->setPixmap(materialIcon(u"warning"_s, AppColors::errorRed()).pixmap(22, 22));
    bannerRow->addWidget(warn);
    _bannerText = new QLabel(_banner);
    _bannerText->setObjectName(u"admin-test-text"_s);
    _bannerText->setWordWrap(true);
    bannerRow->addWidget(_bannerText, 1);
    _purge = kit::makeButton(kit::ButtonKind::Text, u"ລ້າງ"_s, _banner);
    _purge->setObjectName(u"admin-purge"_s);
    kit::setRole(_purge, u"dangerText"_s);
    _purge->setIcon(materialIcon(u"cleaning_services"_s, AppColors::errorRed()));
    bannerRow->addWidget(_purge);
    column->addWidget(_banner);

    auto *searchRow = new QHBoxLayout;
    _search = new QLineEdit(content);
    _search->setObjectName(u"admin-search"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາ ຊື່ຮ້ານ / ອີເມລ / ເບີໂທ"_s);
    _search->addAction(materialIcon(u"search"_s, AppColors::textMuted()), QLineEdit::LeadingPosition);
    searchRow->addWidget(_search, 1);
    _count = new QLabel(content);
    _count->setObjectName(u"admin-count"_s);
    kit::setRole(_count, u"muted"_s);
    searchRow->addWidget(_count);
    column->addLayout(searchRow);

    // The chips' strip scrolls with the list until it reaches the top, then stays there: it
    // lives on the viewport, over the slot it keeps in the list.
    _pinnedSlot = new QWidget(content);
    _pinnedSlot->setObjectName(u"admin-pinned-slot"_s);
    _pinnedSlot->setFixedHeight(kPinnedHeight);
    column->addWidget(_pinnedSlot);
    _pinned = new QWidget(_scroll->viewport());
    _pinned->setObjectName(u"admin-pinned"_s);
    _pinned->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(_pinned, u"pinnedStrip"_s);
    _pinned->setFixedHeight(kPinnedHeight);
    auto *pinnedColumn = new QVBoxLayout(_pinned);
    pinnedColumn->setContentsMargins(12, 0, 12, 0);
    pinnedColumn->setSpacing(0);
    auto *chips = new QHBoxLayout;
    _chipAll = kit::makeChip(u"admin-chip-all"_s, QString(), _pinned);
    _chipNew = kit::makeChip(u"admin-chip-new"_s, QString(), _pinned);
    _chipAll->setProperty("tone", u"brand"_s);
    _chipNew->setProperty("tone", u"info"_s);
    chips->addWidget(_chipAll);
    chips->addWidget(_chipNew);
    chips->addStretch(1);
    pinnedColumn->addStretch(1);
    pinnedColumn->addLayout(chips);
    pinnedColumn->addStretch(1);
    _progress = new QProgressBar(_pinned);
    _progress->setObjectName(u"admin-progress"_s);
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    pinnedColumn->addWidget(_progress);

    _list = new QWidget(content);
    _list->setObjectName(u"admin-list"_s);
    _grid = new QGridLayout(_list);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(10);
    _grid->setVerticalSpacing(10);
    column->addWidget(_list);
    _empty = new QLabel(u"ບໍ່ພົບຮ້ານ"_s, content);
    _empty->setObjectName(u"admin-empty"_s);
    _empty->setAlignment(Qt::AlignCenter);
    kit::setRole(_empty, u"muted"_s);
    column->addWidget(_empty);
    column->addStretch(1);
    // Comes after the column is filled, and makes the content a child of the viewport, owned by
    // the scroll area. From here on the slot can be mapped to the viewport, which placePinned()
    // needs.
    _scroll->setWidget(content);
    _stack->addWidget(_scroll);

    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        _pulled = 0;
        placePinned();
    });
    _scroll->viewport()->installEventFilter(this);
    connect(_model, &AdminPanelModel::changed, this, &AdminPanelScreen::rebuild);
    connect(_model, &AdminPanelModel::message, this, [this](const QString &text, bool error) {
        showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Success);
    });
    connect(_search, &QLineEdit::textChanged, _model, &AdminPanelModel::setQuery);
    connect(_chipAll, &QPushButton::clicked, _model, [this] { _model->setFilter(u"all"_s); });
    connect(_chipNew, &QPushButton::clicked, _model, [this] { _model->setFilter(u"new"_s); });
    connect(_refresh, &QToolButton::clicked, this, [this] { base::spawn(_model->reload(), u"console reload"_s); });
    connect(retry, &QPushButton::clicked, this, [this] { base::spawn(_model->reload(), u"console reload"_s); });
    connect(_create, &QToolButton::clicked, this, [this] { base::spawn(createShop(), u"console shop creation"_s); });
    connect(_purge, &QPushButton::clicked, this, [this] { base::spawn(purgeTestAccounts(), u"console purge"_s); });

    // Shows the loading pane at once, before the first answer. The load starts last, when the
    // signal connections it reports through are in place.
    rebuild();
    base::spawn(_model->reload(), u"console load"_s);
}

// Runs on each changed signal and takes nothing over from the call before. The buttons are set
// ahead of the early returns so that they are right on the loading and error panes too.
void AdminPanelScreen::rebuild()
{
    const bool busy = _model->busy();
    _create->setEnabled(!busy);
    _refresh->setEnabled(!busy);
    _purge->setEnabled(!busy);
    _progress->setVisible(busy);

    // An error is tested before the loaded shops, so while the model holds one its text is shown
    // even if an earlier list is still there.
    if (_model->error()) {
        _error->setText(*_model->error());
        _stack->setCurrentIndex(1);
        return;
    }
    if (!_model->loaded()) {
        _stack->setCurrentIndex(0);
        return;
    }
    _stack->setCurrentIndex(2);

    const qint64 tests = _model->testShopCount();
    _banner->setVisible(tests > 0);
    _bannerText->setText(u"ພົບຮ້ານທົດສອບ/ປອມ %1 ຮ້ານ (ອີເມລ @example.com…)"_s.arg(tests));

    // Both counts ignore the search, while the counter text below follows it. With 40 shops
    // loaded, 3 of them new, and a search that finds one under the "all" filter, the chips read 40
    // and 3 and the counter 1/40.
    _chipAll->setText(u"ທັງໝົດ %1"_s.arg(_model->countFor(u"all"_s)));
    _chipNew->setText(u"ສະໝັກໃໝ່ %1"_s.arg(_model->countFor(u"new"_s)));
    _chipNew->setVisible(_model->newChipShown());
    kit::selectChip(_chipAll, _model->filter() != u"new");
    kit::selectChip(_chipNew, _model->filter() == u"new");

    _count->setText(_model->counterText());
    rebuildCards();
}

void AdminPanelScreen::rebuildCards()
{
    kit::clearLayout(_grid);
    _columns = _scroll->width() >= kTwoColumnsFrom ? 2 : 1;
    // Goes over both columns even when one is used: after a change from two to one, the second
    // would otherwise keep its stretch of 1 and take a share of the width.
    for (int c = 0; c < 2; ++c)
        _grid->setColumnStretch(c, c < _columns ? 1 : 0);
    const std::vector<AdminShopCard> cards = _model->shownCards();
    // Cards fill row by row: the card at index 3 goes to row 1, column 1 with two columns, and to
    // row 3, column 0 with one.
    for (size_t i = 0; i < cards.size(); ++i)
        _grid->addWidget(makeCard(cards[i], _list), int(i) / _columns, int(i) % _columns);
    _empty->setVisible(cards.empty());
    placePinned();
}

QWidget *AdminPanelScreen::makeCard(const AdminShopCard &card, QWidget *parent) const
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"admin-card-"_s + card.id);
    kit::setRole(frame, u"card"_s);
    auto *row = new QHBoxLayout(frame);
    auto *icon = new QLabel(frame);
    icon->setObjectName(u"admin-card-icon"_s);
    icon->setProperty("icon", card.vendor ? u"admin_panel_settings"_s : u"storefront"_s);
    icon->setPixmap(materialIcon(card.vendor ? u"admin_panel_settings"_s : u"storefront"_s, AppColors::brandOrange())
                            .pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(card.title, frame);
    title->setObjectName(u"admin-card-title"_s);
    // Without this QLabel guesses the format, and a shop name that looks like markup would be
    // rendered as such instead of shown as typed.
    title->setTextFormat(Qt::PlainText);
    kit::setRole(title, u"strong"_s);
    titleRow->addWidget(title);
    if (card.isNew) {
        auto *badge = new QLabel(u"ໃໝ່"_s, frame);
        badge->setObjectName(u"admin-card-new"_s);
        badge->setProperty("tone", u"info"_s);
        kit::setRole(badge, u"countBadge"_s);
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    lines->addLayout(titleRow);
    auto addLine = [&](const QString &key, const QString &text, const QString &role) {
        auto *label = new QLabel(text, frame);
        label->setObjectName(key);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (!role.isEmpty())
            kit::setRole(label, role);
        lines->addWidget(label);
    };
    addLine(u"admin-card-contact"_s, card.contact, u"muted"_s);
    addLine(u"admin-card-facts"_s, card.facts, QString());
    if (card.storefront)
        addLine(u"admin-card-storefront"_s, *card.storefront, QString());
    row->addLayout(lines, 1);
    return frame;
}

// Puts the strip over its slot, but no higher than the viewport's top edge. With the slot 100
// pixels down the list, a scroll of 30 gives y = 70; a scroll of 250 gives -150, which becomes 0,
// and the strip stays pinned.
void AdminPanelScreen::placePinned()
{
    QWidget *viewport = _scroll->viewport();
    const int y = std::max(0, _pinnedSlot->mapTo(viewport, QPoint(0, 0)).y());
    _pinned->setGeometry(0, y, viewport->width(), kPinnedHeight);
    // The strip and the content are siblings in the viewport, and the content joined later, so
    // without raising it would cover the strip.
    _pinned->raise();
}

void AdminPanelScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cards are rebuilt only when the width crosses kTwoColumnsFrom: going from 999 to 1000 makes
    // two columns, from 1000 to 1200 changes nothing. The strip is outside any layout, so its
    // width has to follow by hand each time.
    if (_model->loaded() && (_scroll->width() >= kTwoColumnsFrom ? 2 : 1) != _columns)
        rebuildCards();
    placePinned();
}

bool AdminPanelScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A pull past the top reloads, busy or not.
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        // A notch of a common wheel gives 120, so three upward notches at the top count 120, 240
        // and 360 and start a reload. Turning down, or turning up while the list can still scroll,
        // starts the count again.
        const int up = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (up <= 0 || _scroll->verticalScrollBar()->value() > 0) {
            _pulled = 0;
        } else if ((_pulled += up) >= kPullWheel) {
            _pulled = 0;
            base::spawn(_model->reload(), u"console pull reload"_s);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> AdminPanelScreen::createShop()
{
    // The disabled button is not enough of a guard, as this method is public and can be called
    // without it.
    if (_model->busy())
        co_return;
    // The coroutine can outlive the screen: a plain this would dangle if the screen closed while
    // the dialog or the request was pending.
    QPointer<AdminPanelScreen> self(this);
    auto *dialog = new CreateShopDialog(core::console::tempPassword(*_tools.random));
    auto asking = dialogValue<data::NewShopForm>(dialog, this, [](const CreateShopDialog &d, bool ok) {
        return ok ? std::optional<data::NewShopForm>(d.form()) : std::nullopt;
    });
    // Two layers: the inner value is empty when the dialog was not accepted, the outer one is that
    // of dialogValue() itself. Both have to be present before the form is read.
    const std::optional<std::optional<data::NewShopForm>> form = co_await asking;
    if (!self || !form || !*form)
        co_return;
    const QString chatNumber = core::console::waNumber((**form).phone);
    auto creating = _model->createShop(**form, _tools.downloadUrl);
    // No text comes back after an error, which the model reports through message(), so there is
    // nothing more to show in that case.
    const std::optional<QString> welcome = co_await creating;
    if (!self || !welcome)
        co_return;
    const QUrl chat = chatNumber.isEmpty() ? QUrl() : core::console::chatLink(_tools.chatLinkUrl, chatNumber, *welcome);
    core::UrlOpener *urls = _tools.urls;
    const QString text = *welcome;
    auto *result = new ShopCreatedDialog(
            text, chat,
            [text, self] {
                QGuiApplication::clipboard()->setText(text);
                showMessageBar(self, u"ກ໊ອບປີ້ແລ້ວ"_s, MessageKind::Success);
            },
            [urls, chat] {
                if (urls)
                    urls->openUrl(chat); // a failure to open it is ignored
            });
    result->open(this);
}

QCoro::Task<> AdminPanelScreen::purgeTestAccounts()
{
    if (!_model->testAccounts() || _model->busy())
        co_return;
    QPointer<AdminPanelScreen> self(this);
    // Read once and used for both the button and the request. If a reload changes the summary
    // while the dialog is open, the request still carries the number the vendor agreed to.
    const qint64 n = _model->testShopCount();
    ActionDialogOptions options;
    options.actionLabel = u"ລຶບ %1 ຮ້ານ"_s.arg(n);
    options.actionIcon = u"cleaning_services"_s;
    options.closeLabel = u"ຍົກເລີກ"_s;
    options.color = AppColors::errorRed();
    auto *dialog = new ActionDialog(u"cleaning_services"_s, _model->purgeText(), _model->purgeTitle(), options);
    dialog->setObjectName(u"admin-purge-dialog"_s);
    auto asking = dialogValue<bool>(dialog, this, [](const ActionDialog &, bool ok) { return ok; });
    const std::optional<bool> confirmed = co_await asking;
    if (!self || !confirmed || !*confirmed)
        co_return;
    auto posting = _model->purgeTestAccounts(n); // the number the dialog showed
    co_await posting;
}

} // namespace ui

#include "moc_admin_panel_screen.cpp"
