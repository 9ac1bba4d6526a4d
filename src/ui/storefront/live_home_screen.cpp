/*
 * Draws the entry page of live selling from two optionals, _status and _error. load() awaits the
 * api, stores either a status or an error text and then calls redraw(), which picks one of three
 * forms: a busy bar, an error with a retry button, or the lives themselves. A failed load leaves
 * _status as it was, so lives already on screen stay there after a failed refresh. A tap on a live
 * goes out as liveChosen with its key; startLive() pushes the setup page and sends the same signal
 * for the live made there.
 */
#include "ui/storefront/live_home_screen.h"

#include "base/async.h"
#include "data/storefront/live_api.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/storefront/live_setup_screen.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

// Reads strings and numbers alike as text, so one helper serves the title, key, item count and
// time of a past live. A value that is not an object, an absent key, and a null, boolean or list
// under the key come back as an empty string instead of throwing.
QString liveHomeText(const base::Json &map, const char *key)
{
    const auto it = map.is_object() ? map.find(key) : map.end();
    if (!map.is_object() || it == map.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Goes through a 64-bit integer so that a time in milliseconds keeps all its digits:
    // 1700000000000 becomes "1700000000000".
    if (it->is_number())
        return QString::number(it->get<qint64>());
    return {};
}

} // namespace

LiveHomeScreen::LiveHomeScreen(std::function<std::vector<core::Product>()> products,
        data::LiveApi &api, QString currency, QWidget *parent)
    : QWidget(parent)
    , _products(std::move(products))
    , _api(api)
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("liveHomeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("liveHomeBack"), QStringLiteral("🔴 ໄລບ໌ CF"));
    // Reading again on demand: the desktop's form of pulling the list down.
    auto *refresh = new QToolButton(bar.bar);
    refresh->setObjectName(QStringLiteral("liveHomeRefresh"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh"), AppColors::textStrong()));
    refresh->setToolTip(QStringLiteral("ໂຫຼດໃໝ່"));
    refresh->setAccessibleName(QStringLiteral("ໂຫຼດໃໝ່"));
    refresh->setAutoRaise(true);
    refresh->setShortcut(QKeySequence::Refresh);
    bar.row->addWidget(refresh);
    QPointer<LiveHomeScreen> me(this);
    connect(refresh, &QToolButton::clicked, this, [me] { base::spawn(me->load(), QStringLiteral("live home: refresh")); });
    layout->addWidget(bar.bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // Both optionals are still empty, so this first pass draws the busy bar. _column must be set
    // before this call and the load below, since both end up filling it.
    redraw();
    base::spawn(load(), QStringLiteral("live home: load"));
}

// Only a successful read replaces _status, and it clears the error of an earlier try as well.
// Either way one redraw() follows, which decides from the two optionals what is shown.
QCoro::Task<> LiveHomeScreen::load()
{
    QPointer<LiveHomeScreen> self(this);
    try {
        auto task = _api.status();
        core::LiveStatus status = co_await task;
        // The page may be deleted while the request is under way. From here on members are reached
        // through the guard, and an empty guard ends the coroutine before it touches them.
        if (!self)
            co_return;
        self->_status = std::move(status);
        self->_error.reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        self->_error = QString::fromUtf8(e.what());
    }
    self->redraw();
}

// Empties the column and builds it anew on each call, so no widget inside it is kept in a member.
// The order of the tests carries the safety of the dereferences: past the first return one
// optional is set, so without a status *_error holds a text, and past the second return _status
// holds a value.
void LiveHomeScreen::redraw()
{
    kit::clearLayout(_column);
    QWidget *host = _column->parentWidget();
    QPointer<LiveHomeScreen> self(this);
    if (!_status && !_error) {
        auto *busy = new QProgressBar(host);
        busy->setObjectName(QStringLiteral("liveHomeLoading"));
        // Equal bounds make Qt show a moving bar without a percentage, as the length of the wait
        // is not known.
        busy->setRange(0, 0);
        _column->addWidget(busy);
        _column->addStretch(1);
        return;
    }
    if (!_status) {
        auto *error = new QLabel(*_error, host);
        error->setObjectName(QStringLiteral("liveHomeError"));
        error->setWordWrap(true);
        _column->addWidget(error);
        auto *retry = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ລອງໃໝ່"), host);
        retry->setObjectName(QStringLiteral("liveHomeRetry"));
        connect(retry, &QPushButton::clicked, this, [self] { base::spawn(self->load(), QStringLiteral("live home: retry")); });
        _column->addWidget(retry);
        _column->addStretch(1);
        return;
    }
    if (!_status->open) {
        auto *intro = new QLabel(QStringLiteral("ຂາຍຜ່ານໄລບ໌ Facebook — ບໍ່ຕ້ອງຈົດ CF ໃສ່ເຈ້ຍ\n"
                                                "1. ເລືອກສິນຄ້າທີ່ຈະຂາຍ → ລະບົບອອກລະຫັດ A1, A2… ໃຫ້\n"
                                                "2. ປັກໝຸດລິ້ງໄລບ໌ໃນຄອມເມັ້ນ — ລູກຄ້າກົດ CF ເອງ (ໃຜກ່ອນໄດ້ກ່ອນ)\n"
                                                "3. ຄົນພິມ CF ໃນຄອມເມັ້ນ → ພິມ \"A12 ຊື່\" ໃນແອັບ ກົດ Enter\n"
                                                "4. ຈົບໄລບ໌ → ສົ່ງລິ້ງຊຳລະໃຫ້ແຕ່ລະຄົນ — ຈ່າຍແລ້ວເຂົ້າອໍເດີອອນລາຍເອງ"),
                host);
        intro->setObjectName(QStringLiteral("liveHomeIntro"));
        intro->setWordWrap(true);
        kit::setRole(intro, QStringLiteral("outlinedCard"));
        _column->addWidget(intro);
        auto *start = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ເປີດໄລບ໌ໃໝ່"), host);
        start->setObjectName(QStringLiteral("liveHomeStart"));
        connect(start, &QPushButton::clicked, this, &LiveHomeScreen::startLive);
        _column->addWidget(start);
    } else {
        // Refers into _status, which the next successful load() replaces. It serves this pass
        // only; the click handler below takes its own copy of the key.
        const core::LiveDetail &open = *_status->open;
        // Two lines on one button: the title, or a fixed text when it is empty, then the counts.
        // Five items and twelve entries in cfs give "5 ລະຫັດ · CF 12 ຄັ້ງ".
        auto *card = kit::makeButton(kit::ButtonKind::Secondary,
                (open.title().isEmpty() ? QStringLiteral("ໄລບ໌ທີ່ເປີດຢູ່") : buttonText(open.title())) + QLatin1Char('\n')
                        + QString::number(open.items.size()) + QStringLiteral(" ລະຫັດ · CF ") + QString::number(open.cfs.size())
                        + QStringLiteral(" ຄັ້ງ"),
                host);
        card->setObjectName(QStringLiteral("liveHomeOpen"));
        const QString key = open.key();
        connect(card, &QPushButton::clicked, this, [this, key] { Q_EMIT liveChosen(key); });
        _column->addWidget(card);
    }
    bool heading = false;
    // Entries whose status is "open" are left out, so the live on the card above does not turn up
    // again among the past ones.
    for (const base::Json &r : _status->recent) {
        if (liveHomeText(r, "status") == QLatin1String("open"))
            continue;
        // The heading is added with the first entry that passes the test above, so a list that is
        // empty or holds only open lives shows no heading.
        if (!heading) {
            auto *h = new QLabel(QStringLiteral("ໄລບ໌ທີ່ຜ່ານມາ"), host);
            kit::setRole(h, QStringLiteral("strong"));
            _column->addWidget(h);
            heading = true;
        }
        const QString title = liveHomeText(r, "title");
        // The helper returns text, so the time is turned back into a number here; createdMs may
        // therefore arrive as a JSON number or as a string of digits.
        const qint64 created = liveHomeText(r, "createdMs").toLongLong();
        auto *past = kit::makeButton(kit::ButtonKind::Text,
                (title.isEmpty() ? QStringLiteral("ໄລບ໌") : buttonText(title)) + QLatin1Char('\n')
                        + QDateTime::fromMSecsSinceEpoch(created).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                        + QStringLiteral(" · ") + liveHomeText(r, "items") + QStringLiteral(" ລະຫັດ"),
                host);
        const QString key = liveHomeText(r, "key");
        past->setObjectName(QStringLiteral("liveHomePast-") + key);
        connect(past, &QPushButton::clicked, this, [this, key] { Q_EMIT liveChosen(key); });
        _column->addWidget(past);
    }
    _column->addStretch(1);
}

// Does nothing when the page sits in no navigator. Otherwise the key of the new live is carried
// from the setup page's saved signal to its destruction in a shared string, because the two
// handlers run at different times and the setup page is gone by the second.
void LiveHomeScreen::startLive()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // A missing products function gives an empty list. Passing no open live puts the setup page in
    // its mode for a new one.
    auto *setup = new LiveSetupScreen(
            _products ? _products() : std::vector<core::Product>{}, &_api, std::nullopt, _currency);
    QPointer<LiveHomeScreen> self(this);
    // The new live's page opens once the setup page has gone, so it is not left below it.
    auto made = std::make_shared<QString>();
    connect(setup, &LiveSetupScreen::saved, this, [made](const core::LiveDetail &live) { *made = live.key(); });
    // Closed without a live: nothing changes. The home reads again when the control page closes.
    connect(setup, &QObject::destroyed, this, [self, made] {
        // An empty key means that saved was never sent, so the setup page was closed without
        // making a live.
        if (self && !made->isEmpty())
            Q_EMIT self->liveChosen(*made);
    });
    nav->push(setup);
}

} // namespace ui

#include "moc_live_home_screen.cpp"
