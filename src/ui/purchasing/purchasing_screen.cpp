/*
 * Lays out the purchasing screen once and afterwards only updates it from the model. The
 * constructor builds the bars, banners, both navigation holders and an empty tab area, then starts
 * the first load. Each changed signal and each resize runs refresh, which reads the whole model,
 * shows or hides the parts and swaps the tab view when the current tab differs. Navigation clicks
 * go to the model first and come back through that same signal.
 */
#include "ui/purchasing/purchasing_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "data/purchasing/purchasing_api.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/purchasing/purchasing_kit.h"
#include "ui/purchasing/purchasing_model.h"
#include "ui/purchasing/home_stock_views.h"
#include "ui/purchasing/tab_views.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The key links a button, the model's tab and the view made for it; label and icon are what the
// button shows.
struct PurchasingTab
{
    const char *key;
    const char *label;
    const char *icon;
};

// The order here is the order of the buttons. A key must match one from PurchasingModel::tabs(),
// or refresh keeps its button hidden.
const PurchasingTab kPurchasingTabs[] = {
        {"home", "ໜ້າຫຼັກ", "dashboard"},
        {"suppliers", "ຜູ້ສະໜອງ", "store"},
        {"docs", "ເອກະສານ", "description"},
        {"stock", "ຄັງສາຂາ", "warehouse"},
};

// An unknown key gives the first entry, home, so the returned reference is valid for any input.
const PurchasingTab &purchasingTab(const QString &key)
{
    for (const PurchasingTab &t : kPurchasingTabs)
        if (key == QLatin1String(t.key))
            return t;
    return kPurchasingTabs[0];
}

} // namespace

// Hands the api to the model, which is a child of this widget and is deleted with it. The
// repository and clock are only referenced and must outlive the screen.
PurchasingScreen::PurchasingScreen(data::PosRepository &repo,
        std::unique_ptr<data::PurchasingApi> api, const base::Clock &clock, QString currency,
        QWidget *parent)
    : QWidget(parent)
    , _model(new PurchasingModel(std::move(api), repo, clock, std::move(currency), this))
    , _repo(repo)
    , _clock(clock)
{
    setObjectName(QStringLiteral("purchasingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageBar bar = makePageBar(this, QStringLiteral("purchasingBack"), QStringLiteral("ຈັດຊື້ & ໜີ້"));
    kit::setRole(bar.bar, QStringLiteral("brandBar"));
    kit::setRole(bar.title, QStringLiteral("onBrandTitle"));
    bar.title->setObjectName(QStringLiteral("purchasingTitle"));
    _updated = new QLabel(bar.bar);
    _updated->setObjectName(QStringLiteral("purchasingUpdated"));
    kit::setRole(_updated, QStringLiteral("onBrandSubtitle"));
    bar.row->addWidget(_updated);
    _refresh = new QToolButton(bar.bar);
    _refresh->setObjectName(QStringLiteral("purchasingRefresh"));
    _refresh->setToolTip(QStringLiteral("ໂຫຼດໃໝ່"));
    _refresh->setAutoRaise(true);
    _refresh->setIcon(materialIcon(QStringLiteral("refresh"), Qt::white));
    bar.row->addWidget(_refresh);
    layout->addWidget(bar.bar);

    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("purchasingProgress"));
    // An empty range makes Qt draw a moving busy bar instead of a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(2);
    layout->addWidget(_progress);

    // Starts without text; refresh fills it from the model's error through the label looked up
    // below.
    _offlineBanner = purchasing::banner(QString(), QStringLiteral("cloud_off"), core::purchasing::Tone::Amber, nullptr, this);
    _offlineBanner->setObjectName(QStringLiteral("purchasingOfflineBanner"));
    _offlineText = _offlineBanner->findChild<QLabel *>(QStringLiteral("purchasingBannerText"));
    layout->addWidget(_offlineBanner);

    // Has no parent until banner() places it in the strip and takes it over.
    _retry = new QToolButton;
    _retry->setObjectName(QStringLiteral("purchasingRetry"));
    _retry->setText(QStringLiteral("ກວດຄືນ"));
    _pendingBanner = purchasing::banner(QStringLiteral("ມີລາຍການທີ່ສົ່ງໄປແລ້ວ ແຕ່ຍັງບໍ່ໄດ້ຮັບການຢືນຢັນ"),
                                        QStringLiteral("sync_problem"), core::purchasing::Tone::Amber, _retry, this);
    _pendingBanner->setObjectName(QStringLiteral("purchasingPendingBanner"));
    layout->addWidget(_pendingBanner);

    _disabled = new kit::LaoLabel(QStringLiteral("ໂມດູນທົດລອງຍັງບໍ່ເປີດໃຫ້ຮ້ານນີ້"), kit::Tone::Muted, this);
    _disabled->setObjectName(QStringLiteral("purchasingDisabled"));
    _disabled->setAlignment(Qt::AlignCenter);
    // This notice and the body share the remaining height. refresh shows the notice only while the
    // module is closed and the body only while it is open, so they never appear together.
    layout->addWidget(_disabled, 1);

    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("purchasingBody"));
    auto *row = new QHBoxLayout(_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _rail = new QWidget(_body);
    _rail->setObjectName(QStringLiteral("purchasingRail"));
    row->addWidget(_rail);
    auto *divider = new QFrame(_body);
    divider->setFrameShape(QFrame::VLine);
    kit::setRole(divider, QStringLiteral("divider"));
    _railDivider = divider;
    row->addWidget(divider);
    _tabView = new QWidget(_body);
    _tabView->setObjectName(QStringLiteral("purchasingTabView"));
    auto *holder = new QVBoxLayout(_tabView);
    holder->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_tabView, 1);
    layout->addWidget(_body, 1);

    _bottomBar = new QWidget(this);
    _bottomBar->setObjectName(QStringLiteral("purchasingBottomBar"));
    layout->addWidget(_bottomBar);
    // Both holders get the full set of buttons, and the prefixes keep the object names of the two
    // sets apart.
    fillNavigation(_rail, QStringLiteral("purchasingRailTab_"), true);
    fillNavigation(_bottomBar, QStringLiteral("purchasingBottomTab_"), false);

    // Connected before the first load starts, because reload signals changed as soon as it sets
    // the busy flag.
    connect(_model, &PurchasingModel::changed, this, &PurchasingScreen::refresh);
    connect(_model, &PurchasingModel::message, this, [this](const QString &text) {
        // A command may finish while the screen is hidden; its message is then dropped rather than
        // shown over another page.
        if (isVisible())
            showMessageBar(this, text);
    });
    connect(_refresh, &QToolButton::clicked, this,
            [this] { base::spawn(_model->reload(), QStringLiteral("purchasing: reload")); });
    connect(_retry, &QToolButton::clicked, this,
            [this] { base::spawn(_model->retry(), QStringLiteral("purchasing: retry")); });
    // Draws the starting state, which is busy and not enabled: the progress bar shows, while the
    // body and the notice stay hidden. It also creates the first tab view.
    refresh();
    base::spawn(_model->reload(), QStringLiteral("purchasing: first load"));
}

PurchasingScreen::~PurchasingScreen() = default;

// Fills one holder with a button per tab, including those not offered at the moment, which refresh
// hides. The rail stacks them at the top; in the bottom bar they share the width equally.
void PurchasingScreen::fillNavigation(QWidget *holder, const QString &prefix, bool vertical)
{
    // The casts give both branches one type, which the conditional operator needs here.
    auto *box = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(holder))
                         : static_cast<QBoxLayout *>(new QHBoxLayout(holder));
    box->setContentsMargins(4, 4, 4, 4);
    for (const PurchasingTab &t : kPurchasingTabs) {
        auto *button = new QToolButton(holder);
        const QString key = QLatin1String(t.key);
        button->setObjectName(prefix + key);
        button->setText(QString::fromUtf8(t.label));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(materialIcon(QLatin1String(t.icon), AppColors::textMuted()));
        // refresh reads the key back from this property to decide the button's visibility, check
        // mark and icon.
        button->setProperty("tabKey", key);
        // A click toggles a checkable button by itself, so clicking the current tab would uncheck
        // it; setTab always signals, and refresh then checks it again.
        connect(button, &QToolButton::clicked, this, [this, key] { _model->setTab(key); });
        box->addWidget(button, vertical ? 0 : 1);
    }
    if (vertical)
        box->addStretch(1);
}

// Brings every widget in line with the model. It can run at any time and any number of times,
// since it derives everything from the present state and keeps the tab view while the tab is
// unchanged.
void PurchasingScreen::refresh()
{
    const PurchasingModel &m = *_model;
    _refresh->setEnabled(!m.busy());
    _progress->setVisible(m.busy());
    _updated->setVisible(m.loadedMs().has_value());
    if (m.loadedMs())
        _updated->setText(QStringLiteral("ອັບເດດລ່າສຸດ ")
                          + QDateTime::fromMSecsSinceEpoch(*m.loadedMs()).toString(QStringLiteral("HH:mm")));
    _offlineBanner->setVisible(m.error().has_value());
    if (m.error())
        _offlineText->setText(*m.error());
    _pendingBanner->setVisible(m.pending());
    _retry->setEnabled(!m.busy());
    // Waits for the load to end, so the notice does not flash up before it is known whether the
    // module is open.
    _disabled->setVisible(!m.enabled() && !m.busy());

    const bool open = m.enabled();
    _body->setVisible(open);
    // Exactly one navigation shows while the module is open: at 900 wide the rail and its line, at
    // 899 the bottom bar.
    const bool railed = open && purchasing::wide(this);
    _rail->setVisible(railed);
    _railDivider->setVisible(railed);
    _bottomBar->setVisible(open && !railed);
    const QStringList shown = m.tabs();
    // A tab that is not offered falls back to the first one without changing the model. tabs()
    // starts with three fixed entries, so front() has something to return.
    const QString current = shown.contains(m.tab()) ? m.tab() : shown.front();
    // Both sets are updated, including the hidden one, so a resize that swaps them finds the right
    // button checked.
    for (QWidget *holder : {_rail, _bottomBar})
        for (QToolButton *b : holder->findChildren<QToolButton *>()) {
            const QString key = b->property("tabKey").toString();
            b->setVisible(shown.contains(key));
            b->setChecked(key == current);
            b->setIcon(materialIcon(QLatin1String(purchasingTab(key).icon),
                                    key == current ? AppColors::brandOrange() : AppColors::textMuted()));
        }
    // The view is rebuilt only when the tab changes or none exists yet; otherwise the same widget
    // stays and is just redrawn. Deleting the old one also takes it out of the layout, so the area
    // holds a single view.
    if (current != _viewTab || !_view) {
        delete _view;
        _view = makeTabView(current);
        _viewTab = current;
        _tabView->layout()->addWidget(_view);
    }
    _tabView->setProperty("tabKey", current);
    // Reached on every changed signal and resize, so a view's redraw has to cope with being called
    // often and with unchanged records.
    _view->redraw();
}

namespace {

// A tab whose view is not built yet names itself.
class PurchasingNamedTab final : public PurchasingTabView
{
public:
    explicit PurchasingNamedTab(const QString &name)
    {
        auto *layout = new QVBoxLayout(this);
        auto *label = new kit::LaoLabel(name, kit::Tone::Muted);
        label->setObjectName(QStringLiteral("purchasingTabName"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    void redraw() override {}
};

} // namespace

// The new view has no parent yet; refresh adds it to the tab area's layout, which gives it one. A
// key without a branch here gets a plain page with the tab's label.
PurchasingTabView *PurchasingScreen::makeTabView(const QString &tab)
{
    if (tab == QLatin1String("docs"))
        return new DocsView(flows());
    if (tab == QLatin1String("suppliers"))
        return new SuppliersView(flows());
    if (tab == QLatin1String("home"))
        return new HomeView(flows());
    if (tab == QLatin1String("stock"))
        return new StockView(flows());
    return new PurchasingNamedTab(QString::fromUtf8(purchasingTab(tab).label));
}

// Gathers what a view needs to start its forms. The pointers to the repository and clock lead to
// objects the screen does not own.
PurchasingFlows PurchasingScreen::flows()
{
    return {this, _model, &_repo, &_clock, _print, _model->currency()};
}

// The choice between rail and bottom bar depends on the width, so without this call crossing 900
// would show only at the next model change.
void PurchasingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace ui

#include "moc_purchasing_screen.cpp"
