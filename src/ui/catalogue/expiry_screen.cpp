/*
 * Shows products grouped by expiry as one scrolling list, rebuilt from core::ExpiryOverviewModel
 * each time the model reports a change. The constructor builds the loading, error, empty and list
 * widgets once; sync() then decides from the model which of them is visible and, when there is an
 * answer, has rebuildList() fill the list with a header band and tiles for each group that has
 * entries. One tone word per group ties together the properties and the object names of the bands
 * and rows.
 */
#include "ui/catalogue/expiry_screen.h"

#include "base/clock.h"
#include "core/catalogue/lists/expiry_overview.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The switch has no default, and Normal leaves it by break, so "normal" is also the answer for a
// value outside the three groups. The words end up in the "tone" and "group" properties and in the
// header's object name, as in "expiry-header-soon", so changing one changes all of these.
const char *toneOf(core::ExpiryGroup group)
{
    switch (group) {
    case core::ExpiryGroup::Expired: return "expired";
    case core::ExpiryGroup::Soon: return "soon";
    case core::ExpiryGroup::Normal: break;
    }
    return "normal";
}

QLabel *toneLabel(const QString &text, core::ExpiryGroup group, QWidget *parent)
{
    auto *label = roleLabel(text, "expiryTone", parent);
    label->setProperty("tone", toneOf(group));
    label->setWordWrap(false);
    return label;
}

// A group's header band, tinted with the group's colour.
QWidget *header(core::ExpiryGroup group, int count, QWidget *parent)
{
    auto *band = new QFrame(parent);
    band->setObjectName(QStringLiteral("expiry-header-") + QLatin1String(toneOf(group)));
    band->setProperty("uiRole", "expiryBand");
    band->setProperty("tone", toneOf(group));
    auto *layout = new QHBoxLayout(band);
    auto *text = toneLabel(core::expiryHeaderText(group, count), group, band);
    text->setObjectName(QStringLiteral("expiry-header-text"));
    layout->addWidget(text);
    return band;
}

// One product's row: the box icon, name, expiry and stock, and the days in the group's colour.
QWidget *tile(const core::ExpiryEntry &entry, core::ExpiryGroup group, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("expiry-tile-") + entry.product.id);
    row->setProperty("uiRole", "listRow");
    row->setProperty("group", toneOf(group));
    auto *layout = new QHBoxLayout(row);
    auto *icon = toneLabel(QStringLiteral("📦"), group, row);
    icon->setProperty("iconName", QStringLiteral("inventory_2"));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *title = roleLabel(entry.product.name, "rowTitle", row);
    title->setObjectName(QStringLiteral("expiry-tile-title"));
    texts->addWidget(title);
    auto *subtitle = roleLabel(core::expirySubtitle(entry.product), "hint", row);
    subtitle->setObjectName(QStringLiteral("expiry-tile-subtitle"));
    texts->addWidget(subtitle);
    // The stretch of 1 gives the spare width to the texts, which keeps the icon at the left edge
    // and the days at the right.
    layout->addLayout(texts, 1);
    auto *days = toneLabel(core::expiryDaysText(entry.days), group, row);
    days->setObjectName(QStringLiteral("expiry-tile-days"));
    layout->addWidget(days);
    return row;
}

} // namespace

// The model is a QObject child of the screen and goes away with it. `products` and `clock` are
// taken by reference, so the caller keeps them.
ExpiryScreen::ExpiryScreen(const QString &shopId, core::ProductWatchSource &products,
        const base::Clock &clock, const QString &currency, QWidget *parent)
    : QWidget(parent)
    , _model(new core::ExpiryOverviewModel(shopId, products, clock, currency, this))
{
    setObjectName(QStringLiteral("expiry-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(makePageBar(this, QStringLiteral("expiry-back"), QStringLiteral("ວັນໝົດອາຍຸ")).bar);

    const ReportStates states = makeReportStates(QStringLiteral("expiry"), this);
    _loading = states.loading;
    _error = states.error;
    _errorText = states.errorText;
    layout->addWidget(_loading);
    layout->addWidget(_error, 1);

    _empty = new QWidget(this);
    _empty->setObjectName(QStringLiteral("expiry-empty"));
    auto *emptyLayout = new QVBoxLayout(_empty);
    emptyLayout->addStretch(1);
    for (const QString &line : {QStringLiteral("ຍັງບໍ່ມີສິນຄ້າທີ່ຕັ້ງວັນໝົດອາຍຸ"),
                 QStringLiteral("(ໃສ່ວັນໝົດອາຍຸໄດ້ຕອນເພີ່ມ/ແກ້ສິນຄ້າ)")}) {
        auto *label = roleLabel(line, "muted", _empty);
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    emptyLayout->addStretch(1);
    layout->addWidget(_empty, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("expiry-list"));
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    _listLayout = new QVBoxLayout(inner);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(0);
    // This stretch stays the last item for the life of the list. It pushes short lists to the top,
    // and rebuildList() counts on it being there.
    _listLayout->addStretch(1);
    scroll->setWidget(inner);
    _content = scroll;
    layout->addWidget(_content, 1);

    connect(_model, &core::ExpiryOverviewModel::changed, this, [this] { sync(); });
    // The first call shows the state the model already has, without waiting for a change signal.
    sync();
}

ExpiryScreen::~ExpiryScreen() = default;

// The states exclude each other by these tests: empty needs an answer without error and without
// groups, and the list needs an answer with groups. Rows are rebuilt only after a good answer;
// during loading or after an error the old rows stay in the hidden list.
void ExpiryScreen::sync()
{
    const bool loading = _model->isLoading();
    const bool failed = _model->error().has_value();
    const bool empty = !loading && !failed && _model->groups().isEmpty();
    _loading->setVisible(loading);
    _error->setVisible(failed);
    if (failed)
        _errorText->setText(errorText(*_model->error()));
    _empty->setVisible(empty);
    _content->setVisible(!loading && !failed && !empty);
    if (!loading && !failed)
        rebuildList();
}

void ExpiryScreen::rebuildList()
{
    // Stops at one item, so the trailing stretch survives.
    while (_listLayout->count() > 1) {
        QLayoutItem *item = _listLayout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // deleteLater() keeps the old widget alive until control returns to the event loop.
            // Clearing its name and hiding it keeps it from being found or seen beside the new row
            // of the same name.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *inner = _listLayout->parentWidget();
    // `at` is the next insert position, ahead of the stretch. With two expired, none soon and one
    // normal, the headers land at 0 and 3, the tiles at 1, 2 and 4, and the stretch ends up at 5.
    int at = 0;
    const core::ExpiryGroups &groups = _model->groups();
    for (auto group : {core::ExpiryGroup::Expired, core::ExpiryGroup::Soon, core::ExpiryGroup::Normal}) {
        const QList<core::ExpiryEntry> &entries = groups.of(group);
        if (entries.isEmpty())
            continue;
        _listLayout->insertWidget(at++, header(group, int(entries.size()), inner));
        for (const core::ExpiryEntry &e : entries)
            _listLayout->insertWidget(at++, tile(e, group, inner));
    }
}

} // namespace ui

#include "moc_expiry_screen.cpp"
