/*
 * Lists one shop's accounts as cards with actions for PINs, positions and deletion. Account rows
 * are read from the device repository, while PINs, the PIN switch and positions come from the
 * shop's configuration; a change to either rebuilds the list. pullStaff() brings the rows up to
 * date from the server and tells rebuild() through _pulling and _pullFailed what to draw
 * meanwhile. _config keeps the last configuration that could be read, and the PIN and deletion
 * steps decide by it. Coroutines that touch the page after an await first check a QPointer, as it
 * may have been closed.
 */
#include "ui/staff/staff_screen.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/staff/perms.h"
#include "core/staff/staff_pin.h"
#include "core/staff/staff_position.h"
#include "data/audit/audit_log.h"
#include "data/staff/staff_api.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/staff/pin_pad.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Used both to read the account rows and to subscribe to their changes; the two must name the same
// collection or the cards would go stale.
const QString kUsers = QStringLiteral("root:users");

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

// Members are initialized in declaration order, whatever the order written here. _pins reads
// _shopId and _tools.pinKeys, so both must be declared before it, and it must use the members
// because the parameters have been moved from.
StaffScreen::StaffScreen(data::PosRepository &device, data::PosRepository &shop, QString shopId,
        const core::Perms &perms, StaffScreenTools tools, QWidget *parent)
    : QWidget(parent)
    , _device(device)
    , _shop(shop)
    , _shopId(std::move(shopId))
    , _perms(perms)
    , _tools(std::move(tools))
    , _pins(shop, _shopId, _tools.pinKeys)
{
    setObjectName(QStringLiteral("staffScreen"));
    _listLayout = makeListPage(this, QStringLiteral("staffBack"), QStringLiteral("ຈັດການພະນັກງານ"));
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມພະນັກງານ"), this);
    add->setObjectName(QStringLiteral("staff-add"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The hook is optional; without it the button does nothing.
        if (_tools.addStaff)
            _tools.addStaff(this);
    });
    layout->addWidget(add);

    _shop.documents().changes(
            this, [this](const QString &) { rebuild(); }, QStringLiteral("config"));
    _device.documents().changes(
            this, [this](const QString &) { rebuild(); }, kUsers);
    // Draws the rows already on the device first, so the page has content before the server
    // answers. The subscriptions above are in place by then and catch what the pull writes.
    rebuild();
    base::spawn(pullStaff(), QStringLiteral("staff list"));
}

// Rows of other shops and rows without an id are skipped, and an empty role becomes "Cashier" so
// that later code has a role to work with. May throw when the store cannot be read; rebuild()
// turns that into an error note.
std::vector<StaffScreen::User> StaffScreen::users() const
{
    std::vector<User> out;
    for (const base::Json &doc : _device.documents().docs(kUsers)) {
        if (base::jAnyText(doc, "shopId") != _shopId)
            continue;
        User u{base::jAnyText(doc, "id"), base::jAnyText(doc, "name"), base::jAnyText(doc, "email"),
                base::jAnyText(doc, "role")};
        if (u.uid.isEmpty())
            continue;
        if (u.role.isEmpty())
            u.role = QStringLiteral("Cashier");
        out.push_back(u);
    }
    // Moves Admins to the front and keeps the stored order otherwise: Cashier A, Admin B, Manager
    // C becomes B, A, C.
    std::stable_partition(out.begin(), out.end(), [](const User &u) { return u.role == u"Admin"; });
    return out;
}

// Either test is enough. An account whose uid equals the shop id counts as owner even if its row
// has no role and users() made it "Cashier".
bool StaffScreen::isOwner(const User &u) const
{
    return u.uid == _shopId || u.role == u"Admin";
}

void StaffScreen::rebuild()
{
    // On failure _config keeps its previous value and the page is still drawn from it, with the
    // reason only in the log.
    try {
        _config = _pins.config();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("staff screen: configuration not read: ") + errorText(e));
    }
    // The old list is hidden and deleted later, not at once, because rebuild() can run inside a
    // signal of one of its own widgets, such as the retry button starting pullStaff().
    if (_list) {
        _list->hide();
        _list->deleteLater();
    }
    _list = new QWidget(this);
    _listLayout->insertWidget(0, _list);
    auto *col = new QVBoxLayout(_list);
    std::vector<User> list;
    // Without account rows the error note stands alone: the PIN and positions cards are left out
    // too.
    try {
        list = users();
    } catch (const std::exception &e) {
        QLabel *error = kit::makeNote(QStringLiteral("Error: ") + errorText(e), _list, QStringLiteral("errorText"));
        error->setObjectName(QStringLiteral("staff-error"));
        col->addWidget(error);
        return;
    }

    // The PIN card.
    auto *pinCard = new QFrame(_list);
    kit::setRole(pinCard, QStringLiteral("card"));
    auto *pinCol = new QVBoxLayout(pinCard);
    auto *pinSwitch = new QCheckBox(QStringLiteral("ສະຫຼັບຄົນຂາຍດ້ວຍ PIN"), pinCard);
    pinSwitch->setObjectName(QStringLiteral("pin-switch"));
    // A missing key reads as off.
    const bool switchOn = _config.value("pinSwitch", false) == true;
    pinSwitch->setChecked(switchOn);
    pinCol->addWidget(pinSwitch);
    pinCol->addWidget(kit::makeNote(QStringLiteral("ເຄື່ອງດຽວຫຼາຍຄົນ: ແຕະຊື່ຢູ່ແຖບເທິງໜ້າຂາຍ → ໃສ່ PIN → ບິນເປັນຊື່ຄົນນັ້ນ ແລະ ໃຊ້ສິດຂອງຄົນນັ້ນ · "
                                               "ໃຊ້ໄດ້ຢູ່ເຄື່ອງທີ່ເຂົ້າລະບົບດ້ວຍບັນຊີເຈົ້າຂອງ"),
            pinCard, QStringLiteral("muted")));
    // false asks for a PIN of someone other than the owner; togglePinSwitch() passes true for the
    // owner's. The hint thus shows when the switch is on but no staff member could be switched to.
    if (switchOn && !data::hasPinOfRole(_config, false)) {
        QLabel *hint = kit::makeNote(QStringLiteral("ຕັ້ງ PIN ໃຫ້ພະນັກງານຢ່າງໜ້ອຍ 1 ຄົນ (ເມນູ ⋮ → ຕັ້ງ PIN) ຈຶ່ງເລີ່ມໃຊ້ໄດ້"), pinCard,
                QStringLiteral("noticeOrange"));
        hint->setObjectName(QStringLiteral("pin-hint"));
        pinCol->addWidget(hint);
    }
    // clicked comes only from the user, not from setChecked(), so drawing the stored value never
    // starts a write.
    connect(pinSwitch, &QCheckBox::clicked, this, [this](bool on) {
        base::spawn(togglePinSwitch(on), QStringLiteral("PIN switch"));
    });
    col->addWidget(pinCard);

    // The sync note.
    if (_pulling) {
        // A running pull hides the notice of an earlier failure, so pressing retry swaps the strip
        // for the bar until the new result is in.
        auto *progress = new QProgressBar(_list);
        progress->setObjectName(QStringLiteral("staff-pulling"));
        // A range of 0 to 0 makes Qt draw a busy indicator with no percentage.
        progress->setRange(0, 0);
        progress->setMaximumHeight(3);
        progress->setTextVisible(false);
        col->addWidget(progress);
    } else if (_pullFailed) {
        auto *strip = new QFrame(_list);
        strip->setObjectName(QStringLiteral("staff-sync-failed"));
        kit::setRole(strip, QStringLiteral("noticeOrange"));
        auto *row = new QHBoxLayout(strip);
        row->addWidget(kit::makeNote(QStringLiteral("ດຶງລາຍຊື່ຈາກເຊີເວີບໍ່ໄດ້ — ອາດເຫັນບໍ່ຄົບທຸກຄົນ"), strip, QStringLiteral("noticeText")), 1);
        auto *retry = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລອງໃໝ່"), strip);
        retry->setObjectName(QStringLiteral("staff-retry"));
        connect(retry, &QPushButton::clicked, this, [this] { base::spawn(pullStaff(), QStringLiteral("staff list")); });
        row->addWidget(retry);
        col->addWidget(strip);
    }

    // The positions card.
    const size_t positions = core::positionsOf(_config).size();
    auto *posCard = new QPushButton(_list);
    posCard->setObjectName(QStringLiteral("positions-card"));
    posCard->setFlat(true);
    posCard->setMinimumHeight(56);
    auto *posCol = new QVBoxLayout(posCard);
    posCol->addWidget(kit::makeNote(QStringLiteral("ຕຳແໜ່ງຂອງຮ້ານ"), posCard, QStringLiteral("strong")));
    QLabel *posLine = kit::makeNote(positions > 0 ? QString::number(positions) + QStringLiteral(" ຕຳແໜ່ງ — ແຕະເພື່ອແກ້ສິດ/ປ່ຽນຊື່")
                                              : QStringLiteral("ຕັ້ງຊື່ຕຳແໜ່ງເອງ ເຊັ່ນ \"ພະນັກງານສາງ\" ພ້ອມສິດຂອງຕຳແໜ່ງນັ້ນ"),
            posCard, QStringLiteral("muted"));
    posLine->setObjectName(QStringLiteral("positions-line"));
    posCol->addWidget(posLine);
    connect(posCard, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pushPage(pages::staffPositions, _tools.args);
    });
    col->addWidget(posCard);

    // One card per account.
    const std::vector<core::StaffPin> pins = core::staffPinsOf(_config);
    for (const User &u : list) {
        const bool owner = isOwner(u);
        const bool hasPin = std::any_of(pins.begin(), pins.end(), [&](const core::StaffPin &p) { return p.uid == u.uid; });
        auto *card = new QFrame(_list);
        card->setObjectName(QStringLiteral("staff-card-") + u.uid);
        kit::setRole(card, QStringLiteral("card"));
        // Reduces the role to one of three values for the icon and the theme's colours. An unknown
        // role "Helper" is styled as "Cashier", while the chip's text still gets the raw role.
        const QString staffRole = u.role == u"Admin" ? QStringLiteral("Admin")
                : u.role == u"Manager"                ? QStringLiteral("Manager")
                                                      : QStringLiteral("Cashier");
        card->setProperty("staffRole", staffRole);
        auto *row = new QHBoxLayout(card);
        // The role's icon on a tint of the role's colour (the theme's, by the role).
        auto *roleIcon = new QLabel(materialGlyph(staffRole == u"Admin" ? QStringLiteral("workspace_premium")
                        : staffRole == u"Manager"                      ? QStringLiteral("manage_accounts")
                                                                       : QStringLiteral("point_of_sale")),
                card);
        roleIcon->setObjectName(QStringLiteral("staff-role-icon-") + u.uid);
        roleIcon->setFont(materialFont(22));
        roleIcon->setAlignment(Qt::AlignCenter);
        roleIcon->setFixedSize(44, 44);
        kit::setRole(roleIcon, QStringLiteral("staffRoleIcon"));
        roleIcon->setProperty("staffRole", staffRole);
        row->addWidget(roleIcon, 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->addWidget(kit::makeNote(orDash(u.name), card, QStringLiteral("strong")));
        titles->addWidget(kit::makeNote(orDash(u.email), card, QStringLiteral("muted")));
        QLabel *chip = kit::makeNote(owner ? QStringLiteral("ເຈົ້າຂອງຮ້ານ (ທ່ານ)") : core::positionTitle(_config, u.uid, u.role), card,
                QStringLiteral("staffRoleChip"));
        chip->setProperty("staffRole", staffRole);
        chip->setObjectName(QStringLiteral("staff-chip-") + u.uid);
        chip->setWordWrap(false);
        titles->addWidget(chip, 0, Qt::AlignLeft);
        if (hasPin) {
            QLabel *pin = kit::makeNote(QStringLiteral("ມີ PIN"), card, QStringLiteral("success"));
            pin->setObjectName(QStringLiteral("staff-haspin-") + u.uid);
            titles->addWidget(pin);
        }
        row->addLayout(titles, 1);

        auto *menu = new QMenu(card);
        // The owner's PIN opens the till with every right: only an Admin at the till sets it.
        const bool pinEntries = !owner || _perms.isAdmin();
        // An owner's PIN is stored under "Admin" whatever the row says: with uid equal to the shop
        // id and role "Cashier" it is still "Admin".
        const QString pinRole = owner ? QStringLiteral("Admin") : u.role;
        if (pinEntries) {
            QAction *set = menu->addAction(hasPin ? QStringLiteral("ປ່ຽນ PIN") : QStringLiteral("ຕັ້ງ PIN"));
            set->setObjectName(QStringLiteral("staff-pin"));
            connect(set, &QAction::triggered, this, [this, u, pinRole] {
                // The lambda captures nothing on purpose. Its closure is a temporary that dies at
                // the end of the statement, while parameters are copied into the coroutine frame
                // and last across the wait for the PIN pad.
                base::spawn([](QPointer<StaffScreen> self, User u, QString role) -> QCoro::Task<> {
                    if (!self)
                        co_return;
                    auto task = self->setPin(u.uid, u.name, role);
                    co_await task;
                }(this, u, pinRole),
                        QStringLiteral("staff PIN"));
            });
            if (hasPin) {
                QAction *unpin = menu->addAction(QStringLiteral("ລຶບ PIN"));
                unpin->setObjectName(QStringLiteral("staff-unpin"));
                // Removes the PIN without a question; the redraw follows from the "config"
                // subscription.
                connect(unpin, &QAction::triggered, this, [this, uid = u.uid] { removePin(uid); });
            }
        }
        // The owner's card offers neither a position nor deletion.
        if (!owner) {
            QAction *perms = menu->addAction(QStringLiteral("ຕຳແໜ່ງ ແລະ ສິດ"));
            perms->setObjectName(QStringLiteral("staff-role"));
            connect(perms, &QAction::triggered, this, [this, u] {
                if (Navigator *nav = Navigator::of(this)) {
                    StaffPermsArgs args;
                    args.shop = _tools.args;
                    args.uid = u.uid;
                    args.name = u.name;
                    args.role = u.role;
                    nav->pushPage(pages::staffPermissions, args);
                }
            });
            QAction *del = menu->addAction(QStringLiteral("ລົບ"));
            del->setObjectName(QStringLiteral("staff-delete"));
            connect(del, &QAction::triggered, this, [this, u] { deleteStaff(u.uid, u.name); });
        }
        auto *more = new QToolButton(card);
        more->setObjectName(QStringLiteral("staff-menu-") + u.uid);
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        // The menu is empty just on an owner's card while no Admin is at the till; the button is
        // hidden then.
        more->setVisible(!menu->actions().isEmpty());
        row->addWidget(more);
        col->addWidget(card);
    }
    col->addSpacing(72);
}

// Fetches the account list and stores it on the device. A call during a running pull returns at
// once, since _pulling is set before the first suspension. A missing server interface leaves rows
// unset and so ends as a failed pull with the retry strip.
QCoro::Task<> StaffScreen::pullStaff()
{
    if (_pulling)
        co_return;
    std::unique_ptr<data::StaffApi> api = _tools.api ? _tools.api() : nullptr;
    QPointer<StaffScreen> self(this);
    _pulling = true;
    rebuild();
    // Unset means the fetch failed; an empty vector is a successful answer with no accounts.
    std::optional<std::vector<base::Json>> rows;
    if (api) {
        auto task = api->list(_tools.sessionAdmin, _shopId);
        rows = co_await task;
    }
    // If the page was closed during the fetch, the answer is dropped and no member may be touched.
    if (!self)
        co_return;
    // rows can only be set when api exists, so api needs no check here. complete() is passed on
    // with the rows, so the store is told whether the list is whole.
    if (rows)
        data::applyStaffList(_device, _shopId, *rows, api->complete(), _tools.myUid);
    // Cleared after the rows are stored, so a redraw caused by storing them still shows the bar;
    // the rebuild below removes it. pulled() comes last, when the new list is already in place.
    _pulling = false;
    _pullFailed = !rows;
    rebuild();
    Q_EMIT pulled();
}

// Asks for a new PIN and stores it. True means stored; a cancelled pad, a closed page and a failed
// write all give false, and only the failed write shows an error. The strings are taken by value
// because they are used after the wait.
QCoro::Task<bool> StaffScreen::setPin(QString uid, QString name, QString role)
{
    QPointer<StaffScreen> self(this);
    auto ask = showPinCreate(this, QStringLiteral("ຕັ້ງ PIN ຂອງ ") + name);
    const std::optional<QString> pin = co_await ask;
    if (!self || !pin)
        co_return false;
    try {
        self->_pins.setPin(uid, name, role, *pin);
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ຕັ້ງ PIN ບໍ່ໄດ້"), e);
        co_return false;
    }
    showMessageBar(self, QStringLiteral("ຕັ້ງ PIN ຂອງ ") + name + QStringLiteral(" ແລ້ວ"), MessageKind::Success);
    co_return true;
}

// Turning the switch on needs an owner PIN first: if none is stored, it is asked for, and the
// switch is written only once that PIN exists. Turning it off goes straight to the write.
QCoro::Task<> StaffScreen::togglePinSwitch(bool on)
{
    QPointer<StaffScreen> self(this);
    if (on && !data::hasPinOfRole(_config, true)) {
        // The owner's PIN first: only an Admin at the till may set it.
        if (!_perms.isAdmin()) {
            // Qt has already flipped the check box when clicked arrives; rebuilding replaces it
            // with one that shows the stored value.
            rebuild();
            co_return;
        }
        const std::vector<User> list = users();
        // Searching from the back finds the last Admin. users() puts Admins in front, so with
        // Admin B, Admin D, Cashier A the scan passes A and stops at D.
        const auto owner = std::find_if(list.rbegin(), list.rend(), [](const User &u) { return u.role == u"Admin"; });
        if (owner == list.rend()) {
            rebuild(); // the switch follows the stored value
            co_return;
        }
        // owner points into list, which lives in the coroutine frame and is not changed, so the
        // iterator holds across the await.
        auto task = setPin(owner->uid, owner->name.isEmpty() ? QStringLiteral("ເຈົ້າຂອງ") : owner->name,
                QStringLiteral("Admin"));
        co_await task;
        if (!self)
            co_return;
        // The result of setPin() is not used; what is stored decides. After a cancelled pad there
        // is still no owner PIN and the switch goes back.
        if (!self->_pins.hasAdminPin()) {
            self->rebuild();
            co_return;
        }
    }
    try {
        self->_pins.setPinSwitch(on);
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
    }
    // Runs after success and failure alike, so a write that threw shows the old value again.
    self->rebuild();
}

// Shared by the card's menu and removeStaff(). A failure is reported in a dialog and not passed
// on, so removeStaff() carries on after it.
void StaffScreen::removePin(const QString &uid)
{
    try {
        _pins.removePin(uid);
    } catch (const std::exception &e) {
        showErrorDialog(this, QStringLiteral("ລຶບ PIN ບໍ່ໄດ້"), e);
    }
}

void StaffScreen::deleteStaff(const QString &uid, const QString &name)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລົບ");
    options.closeLabel = QStringLiteral("ບໍ່");
    ActionDialog *question = showActionDialog(this, QStringLiteral("person_remove"),
            QStringLiteral("ລົບ \"") + name + QStringLiteral("\" ອອກຈາກລະບົບ?\n(ພະນັກງານຈະເຂົ້າແອັບບໍ່ໄດ້ອີກ)"),
            QStringLiteral("ລົບພະນັກງານ?"), options);
    if (!question)
        return;
    question->setObjectName(QStringLiteral("staff-delete-question"));
    QPointer<StaffScreen> self(this);
    // The answer may come after the page has closed, so uid and name are copied. removeStaff()
    // takes them by value again, because it can outlive this handler.
    connect(question, &ModalDialog::finished, this, [self, uid, name](bool yes) {
        if (self && yes)
            base::spawn(self->removeStaff(uid, name), QStringLiteral("staff delete"));
    });
}

// The server goes first: local data is touched only after it has accepted the deletion, so a
// refused or failed request leaves the card, the PIN and the change log as they were.
QCoro::Task<> StaffScreen::removeStaff(QString uid, QString name)
{
    QPointer<StaffScreen> self(this);
    std::unique_ptr<data::StaffApi> api = _tools.api ? _tools.api() : nullptr;
    // Starts as the "no server" message, so a missing interface ends in the same branch as a
    // refusal. An unset error after the call means success.
    std::optional<QString> error = QStringLiteral("ບໍ່ມີເຊີເວີ");
    if (api) {
        auto task = api->remove(uid);
        error = co_await task;
    }
    if (!self)
        co_return;
    if (error) {
        showMessageBar(self, QStringLiteral("ລົບ \"") + name + QStringLiteral("\" ບໍ່ໄດ້: ") + *error, MessageKind::Error);
        co_return;
    }
    self->_device.documents().applyRemoteDocDelete(uid);
    // The change log is optional; without one the deletion goes unrecorded.
    if (data::AuditLog *log = self->_shop.audit())
        log->record(QStringLiteral("delete"), QStringLiteral("staff"), uid, name);
    // PINs sit in the shop's configuration, apart from the account row, so deleting the row does
    // not remove them. The check avoids a configuration write for someone who had none.
    const std::vector<core::StaffPin> pins = core::staffPinsOf(self->_config);
    if (std::any_of(pins.begin(), pins.end(), [&](const core::StaffPin &p) { return p.uid == uid; }))
        self->removePin(uid);
    self->rebuild();
}

} // namespace ui

#include "moc_staff_screen.cpp"
