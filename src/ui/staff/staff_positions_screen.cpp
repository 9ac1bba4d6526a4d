/*
 * Draws the shop's positions from a configuration snapshot and throws the whole list away for a
 * new one when a "config" change arrives. The actions therefore only write through the book and
 * leave the redraw to that subscription. Creating goes from name to base to write and then into
 * the permissions editor, while renaming and deleting write by id once a dialog is answered. Those
 * answers come later, so the callbacks hold a QPointer to the page and do nothing to it once it is
 * gone.
 */
#include "ui/staff/staff_positions_screen.h"

#include "base/clock.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/styled_dialog.h"
#include "ui/staff/staff_permissions_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

StaffPositionsScreen::StaffPositionsScreen(
        data::PosRepository &shop, const base::Clock &clock, ShopArgs args, QWidget *parent)
    : QWidget(parent)
    , _shop(shop)
    , _book(shop)
    , _clock(clock)
    , _args(std::move(args))
{
    setObjectName(QStringLiteral("staffPositions"));
    // makeListPage gives the layout that rebuild() inserts into, so it has to run before the first
    // rebuild().
    _listLayout = makeListPage(this, QStringLiteral("positionsBack"), QStringLiteral("ຕຳແໜ່ງຂອງຮ້ານ"));
    // The local has the same name as the QWidget method, so this-> is needed to reach the method
    // inside its own initializer. The create button goes into this outer layout rather than into
    // _list, and so survives rebuilds.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    auto *create = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("+ ສ້າງຕຳແໜ່ງ"), this);
    create->setObjectName(QStringLiteral("pos-create"));
    connect(create, &QPushButton::clicked, this, &StaffPositionsScreen::create);
    layout->addWidget(create);
    // The callback ignores its argument: rebuild() reads the configuration afresh, which also
    // covers several changes arriving close together.
    _watch = _shop.documents().changes(
            this, [this](const QString &) { rebuild(); }, QStringLiteral("config"));
    rebuild();
}

void StaffPositionsScreen::rebuild()
{
    // deleteLater() leaves the old list alive until control is back in the event loop, so it is
    // hidden at once to keep it from showing beside the new one. Null only on the first run.
    if (_list) {
        _list->hide();
        _list->deleteLater();
    }
    _list = new QWidget(this);
    _listLayout->insertWidget(0, _list);
    auto *col = new QVBoxLayout(_list);
    // A failed read leaves an error note in place of the rows and the page stays open; the next
    // "config" change tries again.
    base::Json config;
    try {
        config = _book.config();
    } catch (const std::exception &e) {
        col->addWidget(kit::makeNote(errorText(e), _list, QStringLiteral("errorText")));
        return;
    }
    const std::vector<core::StaffPosition> positions = core::positionsOf(config);
    if (positions.empty()) {
        QLabel *empty = kit::makeNote(QStringLiteral("ຍັງບໍ່ມີຕຳແໜ່ງ\n\nສ້າງຕຳແໜ່ງ ເຊັ່ນ \"ພະນັກງານສາງ\" ແລ້ວຕິກສິດທີ່ຕຳແໜ່ງນີ້ເຮັດໄດ້ → "
                                                    "ເລືອກຕຳແໜ່ງໃຫ້ພະນັກງານ (⋮ → ຕຳແໜ່ງ ແລະ ສິດ) · ແກ້ສິດຕຳແໜ່ງພາຍຫຼັງ ທຸກຄົນໃນຕຳແໜ່ງປ່ຽນນຳ"),
                _list, QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("positions-empty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
        return;
    }
    for (const core::StaffPosition &p : positions) {
        // Counted from the same snapshot as the positions. The delete action captures this number
        // for its question, and a configuration change brings new rows with a new count.
        const int members = int(core::usersInPosition(config, p.id).size());
        auto *card = new QPushButton(_list);
        card->setObjectName(QStringLiteral("pos-row-") + p.id);
        card->setFlat(true);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // on it, so the height for the two lines is set by hand.
        card->setMinimumHeight(60);
        auto *row = new QHBoxLayout(card);
        auto *titles = new QVBoxLayout;
        titles->addWidget(kit::makeNote(p.name, card, QStringLiteral("strong")));
        // Any base other than "Manager" is shown as the cashier template, an empty one included.
        QLabel *line = kit::makeNote((p.base == u"Manager" ? QStringLiteral("ແມ່ແບບ ຜູ້ຈັດການ") : QStringLiteral("ແມ່ແບບ ແຄຊເຊຍ"))
                        + QStringLiteral(" · ") + QString::number(members) + QStringLiteral(" ຄົນ"),
                card, QStringLiteral("muted"));
        line->setObjectName(QStringLiteral("pos-row-") + p.id + QStringLiteral("-line"));
        titles->addWidget(line);
        row->addLayout(titles, 1);
        auto *more = new QToolButton(card);
        more->setObjectName(QStringLiteral("pos-menu-") + p.id);
        more->setText(QStringLiteral("⋮"));
        more->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership; the tool button as parent makes the menu go away with
        // its row.
        auto *menu = new QMenu(more);
        QAction *edit = menu->addAction(QStringLiteral("ແກ້ສິດ"));
        edit->setObjectName(QStringLiteral("pos-edit"));
        QAction *ren = menu->addAction(QStringLiteral("ປ່ຽນຊື່"));
        ren->setObjectName(QStringLiteral("pos-rename"));
        QAction *del = menu->addAction(QStringLiteral("ລຶບ"));
        del->setObjectName(QStringLiteral("pos-delete"));
        more->setMenu(menu);
        row->addWidget(more);
        // The handlers copy p because the positions vector ends with rebuild(), long before a
        // click.
        connect(edit, &QAction::triggered, this, [this, p] { editPerms(p); });
        connect(ren, &QAction::triggered, this, [this, p] { rename(p); });
        connect(del, &QAction::triggered, this, [this, p, members] { remove(p, members); });
        connect(card, &QPushButton::clicked, this, [this, p] { editPerms(p); });
        col->addWidget(card);
    }
    col->addSpacing(72); // room under the last card for the create button
}

// Setting args.position selects the editor's position mode; uid stays unset and role carries the
// base. Without a navigator above this widget the call does nothing.
void StaffPositionsScreen::editPerms(const core::StaffPosition &position)
{
    if (Navigator *nav = Navigator::of(this)) {
        StaffPermsArgs args;
        args.shop = _args;
        args.name = position.name;
        args.role = position.base;
        args.position = position;
        nav->pushPage(pages::staffPermissions, args);
    }
}

void StaffPositionsScreen::create()
{
    QPointer<StaffPositionsScreen> self(this);
    askPositionName(this, QString(), [self](const QString &name) {
        if (self)
            self->chooseBase(name);
    });
}

// Second step of create(). Nothing has been stored yet, so cancelling here leaves no half-made
// position behind.
void StaffPositionsScreen::chooseBase(const QString &name)
{
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    auto *cashier = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ແຄຊເຊຍ\nຂາຍຢ່າງດຽວ — ແລ້ວຄ່ອຍເປີດສິດເພີ່ມ"), content);
    cashier->setObjectName(QStringLiteral("pos-base-Cashier"));
    auto *manager = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຜູ້ຈັດການ\nຂາຍ + ຈັດການ — ແລ້ວຄ່ອຍປິດສິດທີ່ບໍ່ໃຫ້"), content);
    manager->setObjectName(QStringLiteral("pos-base-Manager"));
    col->addWidget(cashier);
    col->addWidget(manager);
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), nullptr);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("badge"), cancel,
            u'"' + name + QStringLiteral("\" ເລີ່ມຈາກແມ່ແບບໃດ?"));
    dialog->setObjectName(QStringLiteral("pos-base-dialog"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QPointer<StaffPositionsScreen> self(this);
    // The pairs exist only while the loop runs; base = base gives the handler its own copy of the
    // string.
    for (auto [button, base] : {std::pair{cashier, QStringLiteral("Cashier")}, std::pair{manager, QStringLiteral("Manager")}}) {
        QObject::connect(button, &QPushButton::clicked, dialog, [self, dialog, name, base = base] {
            dialog->done(true);
            if (!self)
                return;
            core::StaffPosition p;
            // The id comes from the clock and not from the name, so renaming leaves it alone: at
            // 1700000000000 ms it is "pos1700000000000".
            p.id = QStringLiteral("pos") + QString::number(self->_clock.nowMs());
            p.name = name;
            p.base = base;
            try {
                // The write comes before the editor opens; if it throws, the error dialog is shown
                // and no editor appears for a position that was not stored.
                self->_book.addPosition(p);
            } catch (const std::exception &e) {
                showErrorDialog(self, QStringLiteral("ສ້າງຕຳແໜ່ງບໍ່ໄດ້"), e);
                return;
            }
            self->editPerms(p);
        });
    }
    dialog->open(this);
}

void StaffPositionsScreen::rename(const core::StaffPosition &position)
{
    QPointer<StaffPositionsScreen> self(this);
    // position refers to the copy held by the row's menu handler, which a rebuild during the
    // dialog destroys. The id is copied out so that the answer does not depend on it.
    const QString id = position.id;
    askPositionName(this, position.name, [self, id](const QString &name) {
        if (!self)
            return;
        try {
            self->_book.renamePosition(id, name);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ປ່ຽນຊື່ບໍ່ໄດ້"), e);
        }
    });
}

void StaffPositionsScreen::remove(const core::StaffPosition &position, int members)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ລຶບ");
    options.closeLabel = QStringLiteral("ບໍ່");
    // The member count changes only the wording, never whether deletion is allowed: 3 gives the
    // warning that three people lose the position's name, 0 says nobody holds it.
    const QString text = members ? QStringLiteral("ພະນັກງານ ") + QString::number(members)
                    + QStringLiteral(" ຄົນໃນຕຳແໜ່ງນີ້ ຈະໃຊ້ສິດເດີມຕໍ່ (ບໍ່ຖືກລ໋ອກ) ແຕ່ບໍ່ມີຊື່ຕຳແໜ່ງນີ້ແລ້ວ")
                                 : QStringLiteral("ບໍ່ມີພະນັກງານໃນຕຳແໜ່ງນີ້");
    ActionDialog *question = showActionDialog(this, QStringLiteral("delete_outline"), text,
            QStringLiteral("ລຶບຕຳແໜ່ງ \"") + position.name + QStringLiteral("\"?"), options);
    if (!question)
        return;
    question->setObjectName(QStringLiteral("pos-delete-question"));
    QPointer<StaffPositionsScreen> self(this);
    const QString id = position.id;
    // Closing the question without confirming arrives as false and changes nothing. A successful
    // delete needs no redraw here, as the "config" subscription does it.
    connect(question, &ModalDialog::finished, this, [self, id](bool yes) {
        if (!self || !yes)
            return;
        try {
            self->_book.deletePosition(id);
        } catch (const std::exception &e) {
            showErrorDialog(self, QStringLiteral("ລຶບບໍ່ໄດ້"), e);
        }
    });
}

} // namespace ui

#include "moc_staff_positions_screen.cpp"
