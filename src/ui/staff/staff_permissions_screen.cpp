/*
 * Edits the rights of one staff account, or of a named position shared by several accounts, and
 * stores them through the shop's book. Pending choices live in _editor; each click changes it and
 * then calls rebuild, which draws the tiles, chips and permission groups anew from _editor, _query
 * and _open. save branches to saveUser or savePosition, and both write to the book first, then
 * record the audit entry, mark the editor saved and leave. The flags _saving and _loadFailed block
 * a save, while _rolesLocked blocks a change of role or position.
 */
#include "ui/staff/staff_permissions_screen.h"

#include "base/clock.h"
#include "data/audit/audit_log.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/styled_dialog.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

// A given position selects position mode, and uid, name and role are then not used by the editor.
// Roles are locked only in account mode for someone who is not the signed-in admin: an admin
// editing an account may change its role, a manager editing the same account may not, and in
// position mode nothing is locked.
StaffPermissionsScreen::StaffPermissionsScreen(data::PosRepository &shop, const QString &uid, const QString &name,
        const QString &role, const std::optional<core::StaffPosition> &position, bool signedInAdmin,
        const base::Clock &clock, const core::Perms &perms, QWidget *parent)
    : QWidget(parent)
    , _book(shop)
    , _editor(position ? core::StaffPermsEditor(*position) : core::StaffPermsEditor(uid, name, role))
    , _clock(clock)
    , _perms(perms)
    , _log(shop.audit())
    , _rolesLocked(!position && !signedInAdmin)
{
    setObjectName(QStringLiteral("staffPermissions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("permsBack"),
            (position ? QStringLiteral("ຕຳແໜ່ງ: ") : QStringLiteral("ສິດ: ")) + _editor.name());
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget(scroll);
    auto *centre = new QHBoxLayout(outer);
    auto *column = new QWidget(outer);
    column->setMaximumWidth(620);
    centre->addWidget(column);
    auto *body = new QVBoxLayout(column);
    _search = new QLineEdit(column);
    _search->setObjectName(QStringLiteral("perm-search"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິດ (ເຊັ່ນ: ຍົກເລີກ · ລາຍງານ · ສະຕັອກ)"));
    // This layout and _groupsLayout are fixed slots whose contents rebuild replaces. The search
    // field sits between them, outside both, so that typing does not destroy the field being typed
    // in.
    _contentLayout = new QVBoxLayout;
    body->addLayout(_contentLayout);
    body->addWidget(_search);
    _groupsLayout = new QVBoxLayout;
    body->addLayout(_groupsLayout);
    body->addWidget(kit::makeNote(
            QStringLiteral("ການເພີ່ມເຄື່ອງໃສ່ກະຕ່າ ຄິດເງິນ ແລະ ພິມບິນ ລ໋ອກບໍ່ໄດ້ — ຕັ້ງຜິດແລ້ວຮ້ານຈະຂາຍບໍ່ໄດ້"), column));
    body->addStretch();
    scroll->setWidget(outer);
    layout->addWidget(scroll, 1);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _query = text.trimmed().toLower();
        rebuild();
    });

    _unsaved = new QLabel(QStringLiteral("ມີການປ່ຽນແປງທີ່ຍັງບໍ່ບັນທຶກ"), this);
    _unsaved->setObjectName(QStringLiteral("perms-unsaved"));
    kit::setRole(_unsaved, QStringLiteral("errorText"));
    layout->addWidget(_unsaved);
    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), this);
    cancel->setObjectName(QStringLiteral("perms-cancel"));
    _save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), this);
    _save->setObjectName(QStringLiteral("perms-save"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(_save, 2);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // pop removes whatever page is on top, so it is called only while that is this one.
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
    });
    connect(_save, &QPushButton::clicked, this, &StaffPermissionsScreen::save);

    // A position brings its own rights with it, so only an account has to be loaded from the
    // shop's configuration.
    if (!position) {
        try {
            _editor.load(_book.config());
        } catch (const std::exception &e) {
            // A save now would write the role defaults over the account's own rights.
            _loadFailed = true;
            showErrorDialog(this, QStringLiteral("ໂຫຼດສິດບໍ່ໄດ້"), e);
        }
    }
    rebuild();
}

void StaffPermissionsScreen::rebuild()
{
    // rebuild often runs inside a click of one of these very widgets, so they must outlive the
    // call: deleteLater removes them once control is back in the event loop. Hiding them first
    // keeps old and new content from showing together until then.
    for (QWidget *old : {_content, _groups})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    _content = new QWidget(this);
    _contentLayout->addWidget(_content);
    _groups = new QWidget(this);
    _groupsLayout->addWidget(_groups);
    auto *groupCol = new QVBoxLayout(_groups);
    groupCol->setContentsMargins(0, 0, 0, 0);
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    QPointer<StaffPermissionsScreen> self(this);
    // Despite its name nothing is queued: the returned function applies the change at once and
    // then rebuilds. The pointer test covers a screen that is already gone when the function is
    // called.
    const auto later = [self](std::function<void()> fn) {
        // Widgets of this content are replaced by the rebuild the change starts.
        return [self, fn] {
            if (self) {
                fn();
                self->rebuild();
            }
        };
    };

    col->addWidget(kit::makeNote(QStringLiteral("ແມ່ແບບ (ຕຳແໜ່ງ)"), _content, QStringLiteral("strong")));
    auto *tiles = new QHBoxLayout;
    struct Tile
    {
        QString role, title, line;
    };
    std::vector<Tile> tileList{{QStringLiteral("Cashier"), QStringLiteral("ແຄຊເຊຍ"), QStringLiteral("ຂາຍຢ່າງດຽວ")},
            {QStringLiteral("Manager"), QStringLiteral("ຜູ້ຈັດການ"), QStringLiteral("ຂາຍ + ຈັດການ")}};
    // The owner's tile only for an Admin at the till: whoever else holds "staff.manage" must
    // not make an account an owner.
    if (!_editor.editingPosition() && (_perms.isAdmin() || _editor.role() == u"Admin"))
        tileList.push_back({QStringLiteral("Admin"), QStringLiteral("ແອດມິນ"), QStringLiteral("ເຈົ້າຂອງ · ທຸກສິດ")});
    for (const Tile &t : tileList) {
        QPushButton *chip = kit::makeChip(QStringLiteral("preset-") + t.role, t.title + u'\n' + t.line, _content);
        kit::selectChip(chip, _editor.role() == t.role);
        // An account that is already Admin keeps its tile when somebody else looks at it, selected
        // but disabled. Unlocked roles are not enough for that tile: signedInAdmin and _perms are
        // separate inputs, and _perms must be admin too.
        chip->setEnabled(!_rolesLocked && (t.role != u"Admin" || _perms.isAdmin()));
        const QString role = t.role;
        connect(chip, &QPushButton::clicked, this, later([this, role] { _editor.setRole(role); }));
        tiles->addWidget(chip);
    }
    tiles->addStretch();
    col->addLayout(tiles);

    if (!_editor.editingPosition()) {
        col->addWidget(kit::makeNote(QStringLiteral("ຕຳແໜ່ງຂອງຮ້ານ (ຕັ້ງຊື່ເອງ)"), _content, QStringLiteral("strong")));
        auto *chips = new QHBoxLayout;
        for (const core::StaffPosition &p : _editor.positions()) {
            QPushButton *chip = kit::makeChip(QStringLiteral("pos-") + p.id, buttonText(p.name), _content);
            kit::selectChip(chip, _editor.chosenPosition() == p.id);
            chip->setEnabled(!_rolesLocked);
            // The position is captured by value, since the click comes long after the loop's
            // reference has ended.
            connect(chip, &QPushButton::clicked, this, later([this, p] { _editor.pickPosition(p); }));
            chips->addWidget(chip);
        }
        // Not offered for an Admin: a position made from this screen has Cashier or Manager as its
        // base.
        if (!_editor.isAdmin()) {
            auto *add = kit::makeChip(QStringLiteral("pos-save-new"), QStringLiteral("+ ບັນທຶກເປັນຕຳແໜ່ງໃໝ່"), _content);
            connect(add, &QPushButton::clicked, this, &StaffPermissionsScreen::saveAsPosition);
            chips->addWidget(add);
        }
        chips->addStretch();
        col->addLayout(chips);
        if (_rolesLocked) {
            QLabel *locked = kit::makeNote(
                    QStringLiteral("ປ່ຽນແມ່ແບບ ແລະ ຕຳແໜ່ງໄດ້ສະເພາະເຈົ້າຂອງຮ້ານ — ສິດແຕ່ລະຂໍ້ຍັງຕັ້ງໄດ້"), _content);
            locked->setObjectName(QStringLiteral("roles-locked"));
            col->addWidget(locked);
        }
    }

    // The two notices exclude each other: an admin's rights cannot be edited here, so the warning
    // about open money rights and its lock button appear for other roles alone.
    if (_editor.isAdmin()) {
        QLabel *note = kit::makeNote(QStringLiteral("ແອດມິນ (ເຈົ້າຂອງ) ໄດ້ທຸກສິດສະເໝີ ແລະ ປັບບໍ່ໄດ້ — ກັນລ໋ອກຕົວເອງອອກຈາກຮ້ານ"),
                _content, QStringLiteral("noticeInfo"));
        note->setObjectName(QStringLiteral("admin-note"));
        col->addWidget(note);
    } else if (_editor.moneyRightsOpen()) {
        auto *warn = new QWidget(_content);
        warn->setObjectName(QStringLiteral("money-warning"));
        auto *row = new QHBoxLayout(warn);
        row->addWidget(kit::makeNote(QStringLiteral("ມີສິດເລື່ອງເງິນທີ່ຍັງເປີດຢູ່ (ຍົກເລີກບິນ · ສ່ວນຫຼຸດ · ປິດກະ)"), warn,
                               QStringLiteral("noticeOrange")),
                1);
        auto *lock = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລ໋ອກໃຫ້ແດ່"), warn);
        lock->setObjectName(QStringLiteral("lock-advised"));
        connect(lock, &QPushButton::clicked, this, later([this] { _editor.lockAdvised(); }));
        row->addWidget(lock);
        col->addWidget(warn);
    }

    for (const core::StaffPermsEditor::Group &g : core::StaffPermsEditor::groups(_query)) {
        auto *card = new QFrame(_groups);
        card->setObjectName(QStringLiteral("group-") + g.group);
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *cardCol = new QVBoxLayout(card);
        // Counts the granted rows for the header: 3 of 8 reads "3/8". Both numbers cover the rows
        // returned for the current search, so they can change as the query does.
        int on = 0;
        for (const core::PermDef *def : g.rows)
            on += _editor.shown(def->key) ? 1 : 0;
        // A search opens each group it returns. Clicking a header meanwhile still changes _open,
        // but the effect shows only after the search is cleared.
        const bool open = !_query.isEmpty() || _open.contains(g.group);
        auto *head = kit::makeButton(kit::ButtonKind::Text,
                core::permGroupTitle(g.group) + QStringLiteral("  ") + QString::number(on) + u'/'
                        + QString::number(g.rows.size()) + (open ? QStringLiteral("  ▲") : QStringLiteral("  ▼")),
                card);
        head->setObjectName(QStringLiteral("group-") + g.group + QStringLiteral("-head"));
        const QString group = g.group;
        connect(head, &QPushButton::clicked, this, later([this, group] {
            // remove tells whether the group was in the set, so one call both closes an open group
            // and detects a closed one.
            if (!_open.remove(group))
                _open.insert(group);
        }));
        cardCol->addWidget(head);
        if (open) {
            for (const core::PermDef *def : g.rows) {
                auto *row = new QWidget(card);
                auto *rowCol = new QVBoxLayout(row);
                auto *box = new QCheckBox(def->label, row);
                box->setObjectName(QStringLiteral("perm-") + def->key);
                box->setChecked(_editor.shown(def->key));
                box->setEnabled(!_editor.isAdmin());
                rowCol->addWidget(box);
                if (_editor.isOverride(def->key) && !_editor.isAdmin()) {
                    QLabel *own = kit::makeNote(QStringLiteral("ຕັ້ງເອງ"), row, QStringLiteral("countBadge"));
                    own->setObjectName(QStringLiteral("perm-") + def->key + QStringLiteral("-own"));
                    rowCol->addWidget(own);
                }
                // The mark needs the right to be both risky and granted; switching it off removes
                // the mark at the next rebuild.
                if (def->risky && _editor.value(def->key) && !_editor.isAdmin())
                    rowCol->addWidget(kit::makeNote(QStringLiteral("⚠"), row, QStringLiteral("dangerText")));
                rowCol->addWidget(kit::makeNote(def->desc, row));
                if (_editor.isAdmin()) {
                    auto *dim = new QGraphicsOpacityEffect(row);
                    dim->setOpacity(0.55);
                    row->setGraphicsEffect(dim);
                }
                const QString key = def->key;
                // clicked is not sent by setChecked, so filling in the boxes during a rebuild
                // changes nothing in the editor. The wrapper is built here, once the new value is
                // known, and called straight away by the trailing parentheses.
                connect(box, &QCheckBox::clicked, this, [this, key, later](bool value) {
                    later([this, key, value] { _editor.set(key, value); })();
                });
                cardCol->addWidget(row);
            }
        }
        groupCol->addWidget(card);
    }

    _unsaved->setVisible(_editor.dirty());
    // With nothing changed the button still works and merely carries the faded property. It is
    // disabled only during a save or after a failed load.
    _save->setEnabled(!_saving && !_loadFailed);
    _save->setProperty("faded", !_editor.dirty());
}

// Answers at once, before the user has replied: unsaved changes give false, which keeps the page,
// and the question opened here decides what happens next.
bool StaffPermissionsScreen::mayLeave()
{
    if (!_editor.dirty())
        return true;
    askToLeave();
    return false;
}

void StaffPermissionsScreen::askToLeave()
{
    askToLeaveUnsaved(this, QStringLiteral("ອອກໂດຍບໍ່ບັນທຶກການປ່ຽນແປງບໍ?"), QStringLiteral("ກັບຄືນໄປແກ້"),
            QStringLiteral("ອອກເລີຍ"), QStringLiteral("perms-leave-question"));
}

void StaffPermissionsScreen::leave()
{
    Navigator::leaveUnasked(this);
}

// Called after the book accepted the write and before markSaved, while the editor still counts the
// changes as unsaved; the other order would leave nothing to record. A save without changes writes
// no entry, and neither does a shop without an audit log.
void StaffPermissionsScreen::audit(const QString &action, const QString &name, const QString &id, const QString &note)
{
    base::Json changes = _editor.auditChanges();
    if (!changes.empty() && _log)
        _log->record(action, QStringLiteral("staff"), id, name, std::move(changes), note);
}

void StaffPermissionsScreen::save()
{
    // Repeats the button's own conditions, so that a call arriving by another way cannot start a
    // second save or write rights that were not loaded.
    if (_saving || _loadFailed)
        return;
    if (_editor.editingPosition())
        savePosition();
    else
        saveUser();
}

// A failed write returns before audit and markSaved, so the editor stays dirty, the choices remain
// on screen and the button works again for another try. After a good one markSaved comes before
// leave, since the page goes without the unsaved question.
void StaffPermissionsScreen::saveUser()
{
    _saving = true;
    _save->setEnabled(false);
    try {
        _book.saveUser(_editor.uid(), _editor.role(), _editor.overrides(), _editor.chosenPosition());
    } catch (const std::exception &e) {
        _saving = false;
        _save->setEnabled(true);
        showErrorDialog(this, QStringLiteral("ບັນທຶກສິດບໍ່ໄດ້"), e);
        return;
    }
    audit(QStringLiteral("perms"), _editor.name(), _editor.uid());
    _editor.markSaved();
    showMessageBar(this, QStringLiteral("ບັນທຶກສິດແລ້ວ — ເຄື່ອງພະນັກງານຈະປ່ຽນຕາມພາຍໃນບໍ່ເທົ່າໃດວິນາທີ"), MessageKind::Success, 4000);
    _saving = false;
    leave();
}

void StaffPermissionsScreen::savePosition()
{
    _saving = true;
    _save->setEnabled(false);
    // Dereferencing position() relies on save, which comes here only while a position is being
    // edited. The copy takes the edited role and rights; its name and id are then used for the
    // audit entry and the message.
    const core::StaffPosition saved = _editor.position()->copyWith(_editor.role(), std::nullopt, _editor.overrides());
    int members = 0;
    try {
        // The count of accounts in the position shapes both texts: 3 puts "3" into the audit note
        // and the message, while 0 leaves the note empty and shows the shorter message.
        members = _book.savePosition(saved);
    } catch (const std::exception &e) {
        _saving = false;
        _save->setEnabled(true);
        showErrorDialog(this, QStringLiteral("ບັນທຶກຕຳແໜ່ງບໍ່ໄດ້"), e);
        return;
    }
    audit(QStringLiteral("position"), QStringLiteral("ຕຳແໜ່ງ ") + saved.name, saved.id,
            members ? QStringLiteral("ມີຜົນກັບ ") + QString::number(members) + QStringLiteral(" ຄົນ") : QString());
    _editor.markSaved();
    showMessageBar(this, members ? QStringLiteral("ບັນທຶກແລ້ວ — ") + QString::number(members) + QStringLiteral(" ຄົນໃນຕຳແໜ່ງ ")
                            + quoted(saved.name) + QStringLiteral(" ໄດ້ສິດໃໝ່")
                           : QStringLiteral("ບັນທຶກຕຳແໜ່ງ ") + quoted(saved.name) + QStringLiteral(" ແລ້ວ"),
            MessageKind::Success);
    _saving = false;
    leave();
}

// Stores the current rights as a new position straight away, whereas the account itself is written
// only by saveUser. The name arrives through a callback from a dialog, by which time the screen
// may be gone, hence the pointer.
void StaffPermissionsScreen::saveAsPosition()
{
    QPointer<StaffPermissionsScreen> self(this);
    askPositionName(this, QString(), [self](const QString &name) {
        if (!self)
            return;
        core::StaffPosition p;
        // The id comes from the clock and not from the name: at 5000 ms it is "pos5000", so two
        // positions may bear the same name.
        p.id = QStringLiteral("pos") + QString::number(self->_clock.nowMs());
        p.name = name;
        // Any role other than Manager falls back to Cashier, so Admin cannot become the base of a
        // position.
        p.base = self->_editor.role() == u"Manager" ? QStringLiteral("Manager") : QStringLiteral("Cashier");
        p.perms = self->_editor.overrides();
        try {
            self->_book.addPosition(p);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ບັນທຶກຕຳແໜ່ງບໍ່ໄດ້"), e);
            return;
        }
        // Added to the editor only after the book took it, so a failed write leaves no chip for a
        // position that was not stored.
        self->_editor.addPosition(p);
        showMessageBar(self, QStringLiteral("ສ້າງຕຳແໜ່ງ ") + quoted(name) + QStringLiteral(" ແລ້ວ — ກົດ ບັນທຶກ ເພື່ອໃຊ້ກັບ ")
                        + self->_editor.name(),
                MessageKind::Success);
        self->rebuild();
    });
}

// Serves both naming and renaming: an empty initial text gives the title for a new position, any
// other the title for a rename. done is called at most once per confirmed name and not at all on
// cancel, so a caller must not wait for it.
void askPositionName(QWidget *context, const QString &initial, std::function<void(QString)> done)
{
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    auto *field = new QLineEdit(initial, content);
    field->setObjectName(QStringLiteral("pos-name"));
    field->setMaxLength(40);
    field->setPlaceholderText(QStringLiteral("ເຊັ່ນ: ພະນັກງານສາງ · ແຄຊເຊຍກະເຊົ້າ"));
    col->addWidget(field);
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), nullptr);
    save->setObjectName(QStringLiteral("pos-name-save"));
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), nullptr);
    cancel->setObjectName(QStringLiteral("pos-name-cancel"));
    StyledDialog *dialog = styledDialog(content, QStringLiteral("badge"), save,
            initial.isEmpty() ? QStringLiteral("ຊື່ຕຳແໜ່ງໃໝ່") : QStringLiteral("ປ່ຽນຊື່ຕຳແໜ່ງ"), cancel);
    dialog->setObjectName(QStringLiteral("pos-name-dialog"));
    dialog->setInitialFocus(field);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field, done] {
        // The name is read before the dialog closes, because the field belongs to the dialog's
        // content. Spaces alone trim to nothing, which closes the dialog like a cancel. The
        // callback runs after closing, so what it shows does not compete with this dialog.
        const QString name = field->text().trimmed();
        dialog->done(!name.isEmpty());
        if (!name.isEmpty())
            done(name);
    });
    dialog->open(context);
}

} // namespace ui

#include "moc_staff_permissions_screen.cpp"
