/*
 * Shows the shop's branches as cards, with a sheet to add or edit one and a question before
 * deleting. Every change goes through data::BranchBook into the shop's documents, and the change
 * notice from those documents runs rebuild(). The handlers therefore never refresh the list
 * themselves. Sheets and questions can outlast the screen, so their handlers hold a guarded
 * pointer to it and copies of the branch data.
 */
#include "ui/settings/branch_management_screen.h"

#include "base/json_reader.h"
#include "core/shop/branch.h"
#include "data/shop/branch_book.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_locale.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/locale_notifier.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Serves both as the name of the document collection and as the key of the translated title, so
// changing it affects both.
const QString kBranches = QStringLiteral("branches");

} // namespace

BranchManagementScreen::BranchManagementScreen(
        data::PosRepository &shop, const LocaleNotifier &locale, QWidget *parent)
    : QWidget(parent)
    , _shop(shop)
{
    setObjectName(QStringLiteral("branchManagement"));
    _listLayout = makeListPage(this, QStringLiteral("branchesBack"), AppLocale::get(kBranches, locale.value()));
    // The title is the page's one text in the application's language: it follows a change.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->property("uiRole").toString() == QLatin1String("barTitle"))
            label->setObjectName(QStringLiteral("branchesTitle"));
    // With this screen as its context, the connection ends when the screen is destroyed. The title
    // is found by the object name given just above.
    connect(&locale, &LocaleNotifier::changed, this, [this](const QString &language) {
        if (auto *title = findChild<QLabel *>(QStringLiteral("branchesTitle")))
            title->setText(AppLocale::get(kBranches, language));
    });
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("+ ເພີ່ມສາຂາ"), this);
    add->setObjectName(QStringLiteral("add-branch"));
    connect(add, &QPushButton::clicked, this, [this] { showSheet(std::nullopt); });
    layout->addWidget(add);
    // Subscribed for the branches collection alone; this is what makes saved edits, switches and
    // deletions appear in the list.
    _shop.documents().changes(
            this, [this](const QString &) { rebuild(); }, kBranches);
    rebuild();
}

// Reads all branches again and replaces the whole list widget, so no card has to be updated in
// place.
void BranchManagementScreen::rebuild()
{
    if (_list) {
        // A rebuild can be set off by a click inside the old list, so its widgets must not be
        // deleted while their signal is still running. deleteLater() waits for the event loop, and
        // hiding keeps the old list from showing beside the new one until then.
        _list->hide();
        _list->deleteLater();
    }
    _list = new QWidget(this);
    // Position 0 puts the new list where the old one was, ahead of anything else in that layout.
    _listLayout->insertWidget(0, _list);
    auto *col = new QVBoxLayout(_list);
    std::vector<core::Branch> branches;
    for (const base::Json &doc : _shop.documents().docs(kBranches))
        branches.push_back(core::Branch::fromDoc(base::jAnyText(doc, "id"), doc));
    if (branches.empty()) {
        QLabel *empty = kit::makeNote(QStringLiteral("ຍັງບໍ່ມີສາຂາ (No Branches Yet)"), _list, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("branches-empty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
        return;
    }
    for (const core::Branch &b : branches) {
        // The card itself is a button, so a click on its texts opens the edit sheet. The checkbox
        // and the menu button inside take their own clicks and do not open it.
        auto *card = new QPushButton(_list);
        card->setObjectName(QStringLiteral("branch-") + b.id);
        card->setFlat(true);
        // QPushButton works out its size from its own text, which is empty here, and not from the
        // layout placed inside it, so the height has to be given.
        card->setMinimumHeight(64);
        card->setProperty("inactive", !b.isActive);
        auto *row = new QHBoxLayout(card);
        auto *titles = new QVBoxLayout;
        QLabel *name = kit::makeNote(b.name, card, QStringLiteral("strong"));
        name->setObjectName(QStringLiteral("branch-name-") + b.id);
        QFont f = name->font();
        // An inactive branch stays in the list with its name struck out, so it can be switched on
        // again.
        f.setStrikeOut(!b.isActive);
        name->setFont(f);
        titles->addWidget(name);
        titles->addWidget(kit::makeNote(QStringLiteral("📍 ") + b.address + QStringLiteral("   📞 ") + b.phone, card, QStringLiteral("muted")));
        row->addLayout(titles, 1);
        auto *active = new QCheckBox(card);
        active->setObjectName(QStringLiteral("branch-active-") + b.id);
        active->setChecked(b.isActive);
        // clicked is not emitted by setChecked(), so filling the box never writes to the store.
        // The id is captured by value because the vector behind b is gone once rebuild() returns.
        connect(active, &QCheckBox::clicked, this, [this, id = b.id](bool on) {
            try {
                data::BranchBook(_shop).setActive(id, on);
            } catch (const std::exception &e) {
                showErrorDialog(this, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
            }
        });
        row->addWidget(active);
        auto *more = new QToolButton(card);
        more->setObjectName(QStringLiteral("branch-menu-") + b.id);
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership, so the menu is made a child of the button and goes
        // away with the card.
        auto *menu = new QMenu(more);
        QAction *edit = menu->addAction(QStringLiteral("ແກ້ໄຂ"));
        edit->setObjectName(QStringLiteral("branch-edit"));
        QAction *del = menu->addAction(QStringLiteral("ລຶບ"));
        del->setObjectName(QStringLiteral("branch-delete"));
        more->setMenu(menu);
        row->addWidget(more);
        // The three handlers carry a copy of the branch, so the sheet opens with the values read
        // at the last rebuild.
        connect(edit, &QAction::triggered, this, [this, b] { showSheet(b); });
        connect(del, &QAction::triggered, this, [this, b] { confirmDelete(b); });
        connect(card, &QPushButton::clicked, this, [this, b] { showSheet(b); });
        col->addWidget(card);
    }
}

// One sheet serves both cases: without a branch the fields start empty and saving adds, with one
// they are filled in and saving updates that id.
void BranchManagementScreen::showSheet(const std::optional<core::Branch> &existing)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("branch-sheet"));
    auto *col = new QVBoxLayout(sheet->card());
    col->addWidget(kit::makeNote(existing ? QStringLiteral("ແກ້ໄຂສາຂາ (Edit Branch)") : QStringLiteral("ເພີ່ມສາຂາໃໝ່ (Add New Branch)"),
            sheet->card(), QStringLiteral("dialogTitle")));
    // Adds a caption and its input to the sheet and returns the input, so the save handler can
    // read it later.
    const auto field = [&](const QString &key, const QString &label, const QString &value) {
        col->addWidget(kit::makeNote(label, sheet->card(), QStringLiteral("muted")));
        auto *edit = new QLineEdit(value, sheet->card());
        edit->setObjectName(key);
        col->addWidget(edit);
        return edit;
    };
    QLineEdit *name = field(QStringLiteral("branch-field-name"), QStringLiteral("ຊື່ສາຂາ (Branch Name)"), existing ? existing->name : QString());
    QLineEdit *address = field(QStringLiteral("branch-field-address"), QStringLiteral("ທີ່ຢູ່ (Address)"), existing ? existing->address : QString());
    QLineEdit *phone = field(QStringLiteral("branch-field-phone"), QStringLiteral("ເບີໂທ (Phone Number)"), existing ? existing->phone : QString());
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *save = kit::makeButton(kit::ButtonKind::Primary,
            existing ? QStringLiteral("ອັບເດດ (Update)") : QStringLiteral("ບັນທຶກ (Save)"), sheet->card());
    save->setObjectName(QStringLiteral("branch-save"));
    col->addWidget(save);
    QPointer<BranchManagementScreen> self(this);
    // Only the id is kept for the save handler, as the referenced branch may be gone by the time
    // the user saves.
    const std::optional<QString> id = existing ? std::optional<QString>(existing->id) : std::nullopt;
    connect(save, &QPushButton::clicked, sheet, [self, sheet, name, address, phone, id] {
        const QString trimmed = name->text().trimmed();
        // The texts are copied out before done(), because the inputs belong to the sheet being
        // closed.
        const data::BranchFields fields{trimmed, address->text().trimmed(), phone->text().trimmed()};
        sheet->done(true);
        // The sheet has closed by now in every case; a name of spaces only is trimmed to nothing
        // and writes nothing.
        if (!self || trimmed.isEmpty())
            return;
        try {
            if (id)
                data::BranchBook(self->_shop).update(*id, fields);
            else
                data::BranchBook(self->_shop).add(fields);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        }
    });
    sheet->open(this);
}

// Asks first and deletes only on yes; without a dialog nothing is deleted.
void BranchManagementScreen::confirmDelete(const core::Branch &branch)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລຶບ");
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    ActionDialog *question = showActionDialog(this, QStringLiteral("delete_outline"),
            QStringLiteral("ຕ້ອງການລຶບສາຂາ \"") + branch.name + QStringLiteral("\" ບໍ?"), QStringLiteral("ລຶບສາຂາ?"), options);
    if (!question)
        return;
    question->setObjectName(QStringLiteral("branch-delete-question"));
    QPointer<BranchManagementScreen> self(this);
    // The answer comes after this function has returned, so the handler owns its copy of the id.
    connect(question, &ModalDialog::finished, this, [self, id = branch.id](bool yes) {
        if (!self || !yes)
            return;
        try {
            data::BranchBook(self->_shop).remove(id);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ລຶບບໍ່ໄດ້"), e);
        }
    });
}

} // namespace ui

#include "moc_branch_management_screen.cpp"
