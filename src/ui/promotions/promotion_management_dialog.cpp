/*
 * Lists the stored promotions and lets the user add, edit, switch on or off and delete them.
 * reload() is the centre: it throws the rows away and builds them again from the repository's
 * documents, and it runs at construction, on a change in the collection and after an action here.
 * Rows keep no state that has to survive, since their handlers carry copies of what they need.
 * Writes go through data::PromotionBook, either directly from here or from the editor sheet.
 */
#include "ui/promotions/promotion_management_dialog.h"

#include "base/clock.h"
#include "base/log.h"
#include "core/checkout/promotion_draft.h"
#include "core/checkout/promotion_summary.h"
#include "data/promotions/promotion_book.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/promotions/promotion_editor_sheet.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Used for both the read and the change subscription; if the two differed, the list would not
// follow what it shows.
const QString kCollection = u"promotions"_s;

QString statusRole(core::PromotionStatus status)
{
    switch (status) {
    case core::PromotionStatus::Running:
        return u"success"_s;
    case core::PromotionStatus::Expired:
        return u"dangerText"_s;
    // Off leaves the switch and shares the muted look with any value not listed.
    case core::PromotionStatus::Off:
        break;
    }
    return u"muted"_s;
}

} // namespace

PromotionManagementDialog::PromotionManagementDialog(data::PosRepository *repo,
        QList<core::Product> products, base::Clock &clock, QString currency)
    : _repo(repo)
    , _products(std::move(products))
    , _clock(clock)
    , _currency(std::move(currency))
{
    setObjectName(u"promoDialog"_s);
    setMaxCardWidth(600);
    kit::setRole(card(), u"dialogCard"_s);
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *band = new QWidget(card());
    kit::setRole(band, u"dialogBand"_s);
    band->setAttribute(Qt::WA_StyledBackground);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 12, 8, 12);
    auto *gift = new QLabel(materialGlyph(u"card_giftcard"_s), band);
    gift->setFont(materialFont(24));
    kit::setRole(gift, u"onBrand"_s);
    bandRow->addWidget(gift);
    auto *title = new kit::LaoLabel(u"ຈັດການໂປຣໂມຊັນ"_s, kit::Tone::OnBrandTitle, band);
    bandRow->addWidget(title, 1);
    auto *close = kit::makeIconButton(u"promoClose"_s, u"close"_s, AppColors::onFill(), band);
    bandRow->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { done(false); });
    outer->addWidget(band);

    auto *scroll = new QScrollArea(card());
    _scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _listHost = new QWidget(scroll);
    _listHost->setObjectName(u"promoList"_s);
    _list = new QVBoxLayout(_listHost);
    _list->setContentsMargins(12, 12, 12, 12);
    _list->setSpacing(8);
    // This stretch stays the last item and pushes the cards to the top. reload() relies on it: it
    // clears down to one item and inserts rows before it.
    _list->addStretch(1);
    scroll->setWidget(_listHost);
    outer->addWidget(scroll, 1);

    auto *empty = new kit::StateView(
            kit::StateView::Kind::Empty, u"card_giftcard"_s, u"ຍັງບໍ່ມີໂປຣໂມຊັນ"_s, card());
    empty->setObjectName(u"promoEmpty"_s);
    auto *emptyHint = new kit::LaoLabel(u"ກົດ + ດ້ານລຸ່ມເພື່ອເພີ່ມ"_s, kit::Tone::Caption, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    empty->layout()->addWidget(emptyHint);
    _empty = empty;
    outer->addWidget(_empty, 1);

    auto *foot = new QWidget(card());
    auto *footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(12, 8, 12, 12);
    auto *add = kit::makeButton(kit::ButtonKind::Primary, u"ເພີ່ມໂປຣໂມຊັນ"_s, foot);
    add->setObjectName(u"promoAdd"_s);
    add->setIcon(materialIcon(u"add"_s, AppColors::onFill()));
    footRow->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] { openEditor(); });
    outer->addWidget(foot);

    // Without a repository there is no subscription, and reload() shows the empty view. The
    // callback ignores its argument, because any change rebuilds the whole list.
    if (_repo)
        _repo->documents().changes(
                this, [this](const QString &) { reload(); }, kCollection);
    reload();
}

// The height is the same for any width and any number of rows, so the card does not jump as
// promotions come and go; a long list scrolls inside.
int PromotionManagementDialog::cardHeightForWidth(int) const
{
    return 520;
}

void PromotionManagementDialog::reload()
{
    // Old rows go on the next turn: a reload can start inside one of their own signals.
    while (_list->count() > 1) {
        // takeAt() hands the item over but leaves its widget a child of _listHost. The widget is
        // hidden at once, or it would stay on screen beside the new rows until its deletion, and
        // the layout item is deleted separately.
        QLayoutItem *item = _list->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    std::vector<base::Json> docs;
    if (_repo) {
        try {
            docs = _repo->documents().docs(kCollection);
        } catch (const std::exception &e) {
            // After a failed read docs is still empty, so the dialog shows the empty view and the
            // reason goes to the log alone.
            base::logLine(u"promotions: list not read: %1"_s.arg(QString::fromUtf8(e.what())));
        }
    }
    int row = 0;
    for (const base::Json &doc : docs) {
        QWidget *card = nullptr;
        // The try covers one document at a time, so a broken one does not hide the rest. If the
        // second of three cannot be read, rows 0 and 2 are normal cards and row 1 is the
        // unreadable kind, which can still be deleted.
        try {
            card = promotionCard(core::Promotion::fromJson(doc, _currency, _clock));
        } catch (const std::exception &e) {
            const QString id = base::jString(doc, "id");
            base::logLine(u"promotions: %1 unreadable: %2"_s.arg(id, QString::fromUtf8(e.what())));
            card = unreadableRow(id);
        }
        _list->insertWidget(row++, card);
    }
    // Exactly one of the two is visible, and it takes the space between the title band and the
    // footer.
    _scroll->setVisible(row > 0);
    _empty->setVisible(row == 0);
}

QWidget *PromotionManagementDialog::promotionCard(const core::Promotion &promotion)
{
    auto *card = new QFrame(_listHost);
    card->setObjectName(u"promoCard"_s);
    card->setProperty("promoId", promotion.id);
    kit::setRole(card, u"outlinedCard"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);

    auto *text = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    auto *name = new kit::LaoLabel(promotion.name, kit::Tone::Strong, card);
    name->setObjectName(u"promoName"_s);
    head->addWidget(name);
    // Worked out when the card is built, so the badge shows the status as of the last reload.
    const core::PromotionStatus status = core::promotionStatus(promotion, _clock.nowLocal());
    auto *badge = new QLabel(core::promotionStatusText(status), card);
    badge->setObjectName(u"promoStatus"_s);
    badge->setProperty("status", int(status));
    kit::setRole(badge, statusRole(status));
    head->addWidget(badge);
    head->addStretch(1);
    text->addLayout(head);
    auto *summary = new QLabel(core::promoSummary(promotion, _products, _currency), card);
    summary->setObjectName(u"promoSummary"_s);
    kit::setRole(summary, u"caption"_s);
    text->addWidget(summary);
    row->addLayout(text, 1);

    auto *side = new QVBoxLayout;
    auto *toggle = new QCheckBox(card);
    toggle->setObjectName(u"promoSwitch"_s);
    // Set before toggled is connected. Otherwise building a card for an active promotion would
    // call setActive(), which reloads, builds the card again and so on without end.
    toggle->setChecked(promotion.isActive);
    side->addWidget(toggle, 0, Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    auto *edit = kit::makeIconButton(u"promoEdit"_s, u"edit"_s, AppColors::textBody(), card);
    auto *remove = kit::makeIconButton(u"promoDelete"_s, u"delete"_s, AppColors::errorRed(), card);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    side->addLayout(buttons);
    row->addLayout(side);

    // The handlers copy the id and the promotion because the parameter refers to a temporary in
    // reload() that is gone by the time of a click.
    const QString id = promotion.id;
    connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) { setActive(id, on); });
    connect(edit, &QToolButton::clicked, this, [this, promotion] { openEditor(promotion); });
    connect(remove, &QToolButton::clicked, this,
            [this, id, name = promotion.name] { confirmDelete(id, name); });
    return card;
}

QWidget *PromotionManagementDialog::unreadableRow(const QString &id)
{
    auto *card = new QFrame(_listHost);
    card->setObjectName(u"promoUnreadable"_s);
    card->setProperty("promoId", id);
    kit::setRole(card, u"outlinedCard"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    auto *text = new kit::LaoLabel(u"ອ່ານໂປຣໂມຊັນນີ້ບໍ່ໄດ້ ("_s + id + u')', kit::Tone::Muted, card);
    row->addWidget(text, 1);
    auto *remove = kit::makeIconButton(u"promoDelete"_s, u"delete"_s, AppColors::errorRed(), card);
    row->addWidget(remove);
    // With no readable name to show, the id also serves as the name in the question.
    connect(remove, &QToolButton::clicked, this, [this, id] { confirmDelete(id, id); });
    return card;
}

// Reloads after a failure too: the switch has already flipped under the user's finger, and
// rebuilding the row puts it back to the stored state.
void PromotionManagementDialog::setActive(const QString &id, bool on)
{
    try {
        data::PromotionBook(*_repo).setActive(id, on);
    } catch (const std::exception &e) {
        showErrorDialog(this, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
    }
    reload();
}

// Opens the sheet on a draft of the given promotion, or on a fresh one dated by the clock when
// there is none. The sheet emits saved() before it closes, so the list is already up to date when
// it goes away.
PromotionEditorSheet *PromotionManagementDialog::openEditor(std::optional<core::Promotion> existing)
{
    const core::PromotionDraft draft =
            existing ? core::PromotionDraft::of(*existing) : core::PromotionDraft::fresh(_clock);
    auto *sheet = new PromotionEditorSheet(_repo, _products, draft, _currency);
    QPointer<PromotionManagementDialog> self(this);
    connect(sheet, &PromotionEditorSheet::saved, this, [self] {
        if (self)
            self->reload();
    });
    sheet->open(this);
    return sheet;
}

// Only asks the question and returns; the removal happens later, when the dialog finishes with
// yes. If no dialog could be shown, nothing is deleted.
void PromotionManagementDialog::confirmDelete(const QString &id, const QString &name)
{
    ActionDialogOptions options;
    options.actionLabel = u"ລຶບ"_s;
    options.actionIcon = u"delete"_s;
    options.closeLabel = u"ຍົກເລີກ"_s;
    options.color = AppColors::errorRed();
    ActionDialog *ask = showActionDialog(this, u"delete_outline"_s,
            u"ຕ້ອງການລຶບ \""_s + name + u"\" ບໍ?"_s, u"ລຶບໂປຣໂມຊັນ?"_s, options);
    if (!ask)
        return;
    ask->setObjectName(u"promoDeleteDialog"_s);
    QPointer<PromotionManagementDialog> self(this);
    // The id is captured by value. The parameter refers to a copy held by the row's button, and a
    // reload while the question is open destroys that row. The guarded pointer covers this dialog
    // closing in the meantime.
    connect(ask, &ModalDialog::finished, this, [self, id](bool yes) {
        if (!yes || !self)
            return;
        try {
            data::PromotionBook(*self->_repo).remove(id);
        } catch (const std::exception &e) {
            showErrorDialog(self, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
        }
        // Runs after a failed removal as well, so the list shows what is really stored.
        self->reload();
    });
}

} // namespace ui

#include "moc_promotion_management_dialog.cpp"
