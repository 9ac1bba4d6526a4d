/*
 * Shows audit entries as a scrolling list of cards that is rebuilt from the query object whenever
 * that object reports a change. User actions don't touch the list directly: they set the search or
 * kind on the query and spawn a load, and the query's changed signal leads back to render().
 * Scrolling near the end asks the same query for its next page. Loads, flushes and the category
 * fetch are coroutines running in the background, so those that use the screen or its query after
 * a wait first check that it still exists.
 */
#include "ui/reports/change_history_screen.h"

#include "base/async.h"
#include "core/catalogue/categories/category_list.h"
#include "data/audit/audit_log.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/shades.h"
#include "ui/kit/theme/style_role.h"
#include "ui/reports/change_history_entry.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Sends the waiting entries before loading, so the fresh page can already contain them. The query
// is held by QPointer because it is a child of the screen and the user may leave during the flush;
// the log itself outlives the screen.
QCoro::Task<> auditFlushThenReload(data::AuditLog *audit, QPointer<data::AuditLogQuery> query)
{
    if (audit) {
        auto flushing = audit->flush();
        co_await flushing;
    }
    // The screen may have been closed while the flush was awaited, and its query deleted with it.
    if (!query)
        co_return;
    auto loading = query->reload();
    co_await loading;
}

} // namespace

AuditLogScreen::AuditLogScreen(const QString &serverUrl, data::AuditLogQuery::TokenProvider token,
        const QString &shopId, data::AuditLog *audit, core::CategoryStore *categories, QWidget *parent)
    : QWidget(parent)
    , _query(new data::AuditLogQuery(serverUrl, std::move(token), shopId, nullptr, this))
    , _audit(audit)
{
    setObjectName(u"auditLogScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, u"auditBack"_s, u"ປະຫວັດການແກ້ໄຂ"_s);
    auto *reload = kit::makeIconButton(u"auditReload"_s, u"refresh"_s, AppColors::textStrong(), bar.bar);
    reload->setToolTip(u"ໂຫຼດໃໝ່"_s);
    bar.row->addWidget(reload);
    outer->addWidget(bar.bar);

    _search = new QLineEdit(this);
    _search->setObjectName(u"auditSearch"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາ: ຊື່ສິນຄ້າ · ຊື່ພະນັກງານ · ເລກບິນ"_s);
    _search->setClearButtonEnabled(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 0);
    searchRow->addWidget(_search);
    outer->addLayout(searchRow);

    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(12, 4, 12, 4);
    chips->setSpacing(8);
    const auto &kinds = auditKindChips();
    for (size_t i = 0; i < kinds.size(); ++i) {
        QPushButton *chip = kit::makeChip(u"auditKind%1"_s.arg(i), kinds[i].label, this);
        // Copied into the lambda, so the click handler doesn't depend on the loop's variables.
        const QString kind = kinds[i].kind;
        connect(chip, &QPushButton::clicked, this, [this, kind] { chooseKind(kind); });
        chips->addWidget(chip);
        _chips.push_back(chip);
    }
    chips->addStretch(1);
    outer->addLayout(chips);

    _error = new kit::LaoLabel(kit::Tone::Error, this);
    _error->setObjectName(u"auditError"_s);
    kit::setRole(_error, kit::bannerRole(kit::Shade::Red));
    outer->addWidget(_error);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(u"auditList"_s);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    _listBox = new QWidget;
    _list = new QVBoxLayout(_listBox);
    _list->setContentsMargins(12, 4, 12, 12);
    _scroll->setWidget(_listBox);
    outer->addWidget(_scroll, 1);

    connect(reload, &QToolButton::clicked, this, [this] {
        base::spawn(auditFlushThenReload(_audit, _query), u"change history: reload"_s);
    });
    // The search runs on Return, not on each keystroke, so typing a long name causes one load. The
    // text must be set before reloadNow(), which loads with whatever the query holds.
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        _query->setSearch(_search->text());
        reloadNow();
    });
    connect(_query, &data::AuditLogQuery::changed, this, &AuditLogScreen::render);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &AuditLogScreen::maybeMore);
    // Adding or removing cards can change the range while the scroll position stays put, so
    // valueChanged alone would miss a list that has become short enough to need another page.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AuditLogScreen::maybeMore);

    // The waiting entries go out in the background; a failed send leaves them marked.
    if (_audit)
        base::spawn(_audit->flush(), u"change history: send waiting entries"_s);
    // Draws the selected chip and any waiting entries at once, before the first page arrives.
    render();
    reloadNow();
    if (categories)
        base::spawn(loadCategories(categories, shopId), u"change history: categories"_s);
}

// Fetches the category labels after the screen is already visible, then redraws so that category
// changes read with them. The shop id is taken by value because the coroutine goes on after the
// constructor's reference argument may be gone.
QCoro::Task<> AuditLogScreen::loadCategories(core::CategoryStore *store, QString shopId)
{
    QPointer<AuditLogScreen> self(this);
    QList<core::CategoryDef> list = co_await store->load(shopId);
    // The load may end after the screen is deleted; members must not be touched before this check.
    if (!self)
        co_return;
    _categories = std::move(list);
    render();
}

void AuditLogScreen::chooseKind(const QString &kind)
{
    _query->setKind(kind);
    // Moves the chip highlight right away instead of waiting for the load to answer.
    render();
    reloadNow();
}

void AuditLogScreen::reloadNow()
{
    base::spawn(_query->reload(), u"change history: load"_s);
}

void AuditLogScreen::maybeMore()
{
    const QScrollBar *bar = _scroll->verticalScrollBar();
    // Page 0 means no page has loaded yet, so the first load stays with reloadNow(). With three
    // pages in total, this lets pages 2 and 3 be fetched and stops once page() is 3; the loading
    // check keeps repeated scroll signals from asking twice.
    if (_query->isLoading() || _query->page() >= _query->totalPages() || _query->page() == 0)
        return;
    // Starts within 300 pixels of the end: with a maximum of 1000, a value of 700 loads and 699
    // doesn't. A list too short to scroll has 0 for both and qualifies too.
    if (bar->maximum() - bar->value() <= 300)
        base::spawn(_query->more(), u"change history: next page"_s);
}

void AuditLogScreen::render()
{
    const auto &kinds = auditKindChips();
    // _chips was filled from the same table in the same order, so one index serves both.
    for (size_t i = 0; i < _chips.size(); ++i)
        kit::selectChip(_chips[i], kinds[i].kind == _query->kind());
    const std::optional<QString> &error = _query->error();
    _error->setVisible(error.has_value());
    _error->setWrappedText(error.value_or(QString()));

    // The list is rebuilt whole on each render, so no card pointer may be kept across calls.
    kit::clearLayout(_list);
    // Without a change log an empty array stands for the waiting entries, and the query merges
    // nothing in.
    const std::vector<base::Json> shown = _query->displayed(_audit ? _audit->pending() : base::Json::array());
    // An empty result during a load is not yet an answer, so the empty text waits and the spinner
    // below is shown instead.
    if (shown.empty() && !_query->isLoading()) {
        QString text = u"ຍັງບໍ່ມີປະຫວັດ"_s;
        // After a failed load the hint about what gets recorded is left out, as the red band
        // already explains the empty list.
        if (!error)
            text += u"\n\nເມື່ອມີຄົນແກ້ລາຄາ ຊື່ສິນຄ້າ ສະຕັອກ ຍົກເລີກບິນ ຫຼື ປ່ຽນສິດພະນັກງານ ຈະຂຶ້ນຢູ່ນີ້"_s;
        auto *empty = new kit::LaoLabel(text, kit::Tone::Muted, _listBox);
        empty->setObjectName(u"auditEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        _list->addStretch(1);
        _list->addWidget(empty);
        _list->addStretch(1);
        return;
    }
    for (const base::Json &entry : shown)
        _list->addWidget(makeCard(entry, _listBox));
    if (_query->isLoading()) {
        QWidget *spinner = makeLoadingPane(_listBox, u"auditLoading"_s);
        spinner->setFixedHeight(48);
        _list->addWidget(spinner);
    }
    // Takes up the spare height, so a few cards stay at the top at their natural size.
    _list->addStretch(1);
}

// Builds one card from the text form of the entry: icon on the left, then title, change lines,
// note and footer stacked on the right. The optional parts add no widget when empty, so they leave
// no gap.
QWidget *AuditLogScreen::makeCard(const base::Json &entry, QWidget *parent)
{
    const AuditEntryText t = AuditEntryText::of(entry, _categories);
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(t.key);
    auto *row = new QHBoxLayout;
    card->body()->addLayout(row);
    auto *icon = new kit::IconBadge(materialGlyph(t.kind.icon), -1, card);
    icon->setObjectName(u"auditIcon"_s);
    // The badge is given only the glyph, so the readable icon name is kept as a property.
    icon->setProperty("auditIconName", t.kind.icon);
    QColor tint = t.kind.color;
    // The same colour serves twice: at 15% opacity behind the icon and at full strength for the
    // glyph.
    tint.setAlphaF(0.15);
    icon->setColors(tint, t.kind.color);
    icon->setFont(materialFont(20));
    icon->setFixedSize(36, 36);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    row->addLayout(text, 1);

    auto *titleRow = new QHBoxLayout;
    auto *title = new kit::LaoLabel(t.title, kit::Tone::Strong, card);
    title->setObjectName(u"auditTitle"_s);
    titleRow->addWidget(title, 1);
    if (t.pending) {
        auto *badge = new QLabel(u"ລໍສົ່ງ"_s, card);
        badge->setObjectName(u"auditPending"_s);
        kit::setRole(badge, kit::pillRole(kit::Shade::Amber));
        titleRow->addWidget(badge);
    }
    text->addLayout(titleRow);

    for (const AuditChangeLine &c : t.changes) {
        auto *line = new QHBoxLayout;
        // The label already ends in ": " and the arrow carries its own blanks, so layout spacing
        // would double the gaps.
        line->setSpacing(0);
        line->addWidget(new kit::LaoLabel(c.label, kit::Tone::Muted, card));
        // With an old value the line reads "label: old → new", the old one struck out; without
        // one, the label is followed directly by the new value.
        if (!c.from.isEmpty()) {
            auto *from = new kit::LaoLabel(c.from, kit::Tone::Error, card);
            from->setObjectName(u"auditFrom"_s);
            QFont struck = from->font();
            struck.setStrikeOut(true);
            from->setFont(struck);
            line->addWidget(from);
            line->addWidget(new kit::LaoLabel(u"  →  "_s, kit::Tone::Muted, card));
        }
        auto *to = new kit::LaoLabel(c.to, kit::Tone::Success, card);
        to->setObjectName(u"auditTo"_s);
        QFont bold = to->font();
        bold.setBold(true);
        to->setFont(bold);
        line->addWidget(to);
        line->addStretch(1);
        text->addLayout(line);
    }
    if (!t.note.isEmpty()) {
        auto *note = new kit::LaoLabel(t.note, kit::Tone::Body, card);
        note->setObjectName(u"auditNote"_s);
        text->addWidget(note);
    }
    auto *footer = new kit::LaoLabel(t.footer, kit::Tone::Caption, card);
    footer->setObjectName(u"auditFooter"_s);
    text->addWidget(footer);
    return card;
}

} // namespace ui
