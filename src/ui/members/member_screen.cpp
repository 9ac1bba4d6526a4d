/*
 * Shows the member list and lets staff add, change and delete members. Data goes one way:
 * rebuild() copies the members from the book into _members, and render() filters that copy into
 * the two totals and the cards. A card's actions write to the book and leave the widgets alone;
 * the callback registered with the book in the constructor then calls rebuild(), which makes new
 * cards. Cards are thus short-lived, so their handlers hold their own copy of the member. Changing
 * points, the wholesale mark and deleting pass allowed() first, and a failed write ends in
 * showSaveFailed().
 */
#include "ui/members/member_screen.h"

#include "core/common/num_input.h"
#include "core/money/thousands_formatter.h"
#include "core/staff/perms.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/shades.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/members/member_views.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QString kSaveFailed = u"ບັນທຶກບໍ່ໄດ້"_s;

// The shade selects only a style role, so the colours come from the style and not from this
// function. The key becomes the object name.
QLabel *memberPill(const QString &text, kit::Shade shade, const QString &key, QWidget *parent)
{
    auto *pill = new QLabel(text, parent);
    pill->setObjectName(key);
    kit::setRole(pill, kit::pillRole(shade));
    return pill;
}

// The points dialog: a whole number typed or picked, added or taken away.
class PointsDialog final : public ModalDialog
{
public:
    PointsDialog(data::MemberBook &book, core::Member member)
        : ModalDialog(Placement::Center)
        , _book(book)
        , _member(std::move(member))
    {
        setObjectName(u"pointsDialog"_s);
        setMaxCardWidth(400);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(24, 24, 24, 20);
        auto *title = new QLabel(u"ປັບແຕ້ມ: "_s + _member.name, card());
        kit::setRole(title, u"dialogTitle"_s);
        layout->addWidget(title);
        auto *current = memberText(u"ແຕ້ມປັດຈຸບັນ: %1 ⭐"_s.arg(_member.points), kit::Tone::Strong,
                u"pointsCurrent"_s, card());
        kit::setRole(current, kit::bannerRole(kit::Shade::Amber));
        layout->addWidget(current);
        auto *label = new QLabel(u"ຈຳນວນແຕ້ມ"_s, card());
        kit::setRole(label, u"inputLabel"_s);
        layout->addWidget(label);
        _amount = new QLineEdit(card());
        _amount->setObjectName(u"pointsAmount"_s);
        _amount->setAccessibleName(u"ຈຳນວນແຕ້ມ"_s);
        _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The formatter belongs to the field and goes with it. It lets decimals be typed, but
        // amount() counts those as 0, so both action buttons stay disabled for them.
        _amount->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _amount));
        layout->addWidget(_amount);
        auto *chips = new QHBoxLayout;
        for (int v : {10, 50, 100, 200}) {
            QPushButton *chip = kit::makeChip(u"pointsChip%1"_s.arg(v), QString::number(v), card());
            connect(chip, &QPushButton::clicked, this, [this, chip, v] {
                // A chip is a shortcut that fills the field, not a lasting choice, so its selected
                // state is cleared again. Setting the text fires textChanged, and through it
                // refresh(), just as typing does.
                kit::selectChip(chip, false);
                _amount->setText(core::groupThousands(QString::number(v)));
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        layout->addLayout(chips);
        auto *buttons = new QHBoxLayout;
        auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
        cancel->setObjectName(u"pointsCancel"_s);
        _remove = kit::makeButton(kit::ButtonKind::Danger, u"− ລົບ"_s, card());
        _remove->setObjectName(u"pointsRemove"_s);
        _add = kit::makeButton(kit::ButtonKind::Primary, u"+ ເພີ່ມ"_s, card());
        _add->setObjectName(u"pointsAdd"_s);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(_remove);
        buttons->addWidget(_add);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
        connect(_remove, &QPushButton::clicked, this, [this] { apply(-1); });
        // Both buttons share apply(); only the sign differs. With 50 in the field, this one books
        // +50 and the remove button -50.
        connect(_add, &QPushButton::clicked, this, [this] { apply(+1); });
        connect(_amount, &QLineEdit::textChanged, this, &PointsDialog::refresh);
        setInitialFocus(_amount);
        // The field is still empty and textChanged has not fired yet, so this first call is what
        // disables both buttons at the start.
        refresh();
    }

    // The field as a whole number; decimals or anything unreadable count 0.
    qint64 amount() const { return core::tryParseInt(_amount->text().trimmed()).value_or(0); }

private:
    // Runs on every change of the field. Both buttons need an amount of at least 1, so an empty
    // field, a zero or a negative number leaves them disabled and the direction always comes from
    // the button.
    void refresh()
    {
        const bool some = amount() >= 1;
        _remove->setEnabled(some);
        _add->setEnabled(some);
    }
    // Writes the signed amount through the book and closes only when that succeeded. After a
    // failure the dialog stays open with the typed amount, so the user can try again or cancel.
    void apply(int sign)
    {
        const qint64 delta = amount() * sign;
        // A zero amount is not written and the dialog stays open.
        if (delta == 0)
            return;
        try {
            _book.adjustPoints(_member.id, delta);
        } catch (const std::exception &e) {
            showSaveFailed(this, e);
            return;
        }
        done(true);
    }

    // Borrowed from the screen that opens the dialog, so it must outlive the dialog.
    data::MemberBook &_book;
    // An own copy, since the screen may rebuild its list while the dialog is open. The current
    // points in the banner are therefore those from the moment of opening.
    core::Member _member;
    QLineEdit *_amount;
    QPushButton *_remove;
    QPushButton *_add;
};

} // namespace

// Builds the fixed parts once; later only the two totals and the contents of the list change.
// `perms` is kept by reference and must outlive the screen.
MemberScreen::MemberScreen(data::PosRepository &repo, const base::Clock &clock,
        const core::Perms &perms, QString currency, QWidget *parent)
    : QWidget(parent)
    , _book(repo, clock, std::move(currency))
    , _perms(perms)
{
    setObjectName(u"memberScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageBar(this, u"memberBack"_s, u"ສະມາຊິກ"_s).bar);

    _search = new QLineEdit(this);
    _search->setObjectName(u"memberSearch"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາ ຊື່ / ເບີໂທ"_s);
    _search->setClearButtonEnabled(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 0);
    searchRow->addWidget(_search);
    outer->addLayout(searchRow);

    auto *stats = new QHBoxLayout;
    stats->setContentsMargins(12, 4, 12, 4);
    // Adds one tinted card to the row and returns its value label, which starts empty and is
    // filled by render(). The equal stretch of 1 gives the cards equal shares of the width.
    const auto statCard = [this, stats](const QString &label, const QString &key) {
        auto *card = new kit::Card(this, kit::Card::Look::Tint);
        auto *value = memberText(QString(), kit::Tone::Title, key, card);
        card->body()->addWidget(value);
        card->body()->addWidget(memberText(label, kit::Tone::Caption, QString(), card));
        stats->addWidget(card, 1);
        return value;
    };
    _count = statCard(u"👥 ສະມາຊິກ"_s, u"memberCount"_s);
    _points = statCard(u"⭐ ແຕ້ມລວມ"_s, u"memberPointsTotal"_s);
    outer->addLayout(stats);

    // Sets two fields: the returned layout and, through the reference argument, _listBox. render()
    // needs both, so this has to come before the first rebuild().
    _list = addMemberList(outer, this, _listBox);

    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(12, 4, 12, 12);
    addRow->addStretch(1);
    auto *add = kit::makeButton(kit::ButtonKind::Primary, u"ເພີ່ມສະມາຊິກ"_s, this);
    add->setObjectName(u"memberAdd"_s);
    addRow->addWidget(add);
    outer->addLayout(addRow);

    connect(add, &QPushButton::clicked, this, &MemberScreen::openAddSheet);
    connect(_search, &QLineEdit::textChanged, this, &MemberScreen::render);
    // Changes made here also come back this way, which is why the handlers below do not call
    // rebuild() after a successful write.
    _book.changes(this, [this] { rebuild(); });
    // The first fill. It stands last because render() uses the search field, both value labels and
    // the list.
    rebuild();
}

void MemberScreen::rebuild()
{
    // The whole copy is replaced, so a reference into the old vector must not be kept across a
    // rebuild.
    _members = _book.members();
    render();
}

// Works on _members alone, without asking the book, so it can run on every keystroke. Cards are
// made anew each time, and whatever belongs to an old card is not carried over.
void MemberScreen::render()
{
    const MemberListView view = MemberListView::build(_members, _search->text());
    _count->setWrappedText(QString::number(view.count));
    _points->setWrappedText(view.totalPoints);
    fillMemberCards(_list, _listBox, view.shown, u"ຍັງບໍ່ມີສະມາຊິກ"_s, u"memberEmpty"_s,
            [this](const core::Member &m) { return makeCard(m, _listBox); });
}

// Builds the card from one snapshot of the member. The handlers capture that member by value,
// because _members may be replaced while the card is still there.
QWidget *MemberScreen::makeCard(const core::Member &member, QWidget *parent)
{
    auto *card = new kit::Card(parent, kit::Card::Look::Outlined);
    card->setObjectName(u"memberCard-"_s + member.id);
    auto *row = new QHBoxLayout;
    card->body()->addLayout(row);
    auto *initial = new kit::IconBadge(memberInitial(member.name), -1, card);
    initial->setObjectName(u"memberInitial"_s);
    initial->setColors(AppColors::primaryTint(), AppColors::primaryDark());
    initial->setFixedSize(40, 40);
    row->addWidget(initial);

    auto *text = new QVBoxLayout;
    auto *name = memberText(member.name, kit::Tone::Strong, u"memberName"_s, card);
    name->setWordWrap(false);
    // Without wrapping, a long name would otherwise set the least width of the card. A minimum of
    // 1 lets the layout squeeze the label, so the points button and the menu keep their room.
    name->setMinimumWidth(1);
    text->addWidget(name);
    text->addWidget(memberText(u"📞 "_s + member.phone, kit::Tone::Muted, u"memberPhone"_s, card));
    // The badge row is made only when it has at least one badge, so other cards get no empty row.
    if (member.freeSpins > 0 || member.isWholesale) {
        auto *badges = new QHBoxLayout;
        if (member.freeSpins > 0)
            badges->addWidget(memberPill(u"🎁 ໝຸນຟຣີ %1"_s.arg(member.freeSpins), kit::Shade::Green,
                    u"memberSpins"_s, card));
        if (member.isWholesale)
            badges->addWidget(memberPill(u"🏪 ຂາຍສົ່ງ"_s, kit::Shade::Blue, u"memberWholesale"_s, card));
        badges->addStretch(1);
        text->addLayout(badges);
    }
    row->addLayout(text, 1);

    auto *points = new QPushButton(u"%1\nແຕ້ມ"_s.arg(member.points), card);
    points->setObjectName(u"memberPoints"_s);
    kit::setButtonKind(points, kit::ButtonKind::Secondary);
    row->addWidget(points);
    connect(points, &QPushButton::clicked, this, [this, member] { openPoints(member); });

    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(u"memberMenu"_s);
    menuButton->setText(u"⋮"_s);
    // The button has no action of its own, so a press opens the menu at once.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership of the menu; the button as parent is what deletes it
    // together with the card.
    auto *menu = new QMenu(menuButton);
    QAction *adjust = menu->addAction(u"ປັບແຕ້ມ"_s);
    adjust->setObjectName(u"memberAdjust"_s);
    // The label names what the tap will do: a wholesale member is offered the removal of the mark,
    // others the setting of it.
    QAction *wholesale = menu->addAction(member.isWholesale ? u"ຍົກເລີກ ຂາຍສົ່ງ"_s : u"ຕັ້ງເປັນ ຂາຍສົ່ງ"_s);
    wholesale->setObjectName(u"memberWholesaleToggle"_s);
    QAction *remove = menu->addAction(u"ລົບ"_s);
    remove->setObjectName(u"memberDelete"_s);
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    connect(adjust, &QAction::triggered, this, [this, member] { openPoints(member); });
    connect(wholesale, &QAction::triggered, this, [this, member] { toggleWholesale(member); });
    connect(remove, &QAction::triggered, this, [this, member] { askDelete(member); });
    return card;
}

// Asks for the right at each call and, on refusal, tells the user which action was denied. `what`
// is the action's name for that message. Callers just return on false.
bool MemberScreen::allowed(const QString &what)
{
    if (_perms.can(u"member.manage"_s))
        return true;
    showNoPermission(this, what);
    return false;
}

// The check sits here and not in the card, so the points button, the menu entry and outside
// callers all pass it.
void MemberScreen::openPoints(const core::Member &member)
{
    if (!allowed(u"ປັບແຕ້ມ"_s))
        return;
    auto *dialog = new PointsDialog(_book, member);
    dialog->open(this);
}

// Writes the opposite of the mark in the card's snapshot, not of a value read anew.
void MemberScreen::toggleWholesale(const core::Member &member)
{
    if (!allowed(u"ຕັ້ງຂາຍສົ່ງ"_s))
        return;
    try {
        _book.setWholesale(member.id, !member.isWholesale);
    } catch (const std::exception &e) {
        showSaveFailed(this, e);
        return;
    }
    // `member` still holds the state before the write, so true here means the mark has just been
    // taken away.
    if (member.isWholesale)
        showMessageBar(this, u"ປິດ ຂາຍສົ່ງ: "_s + member.name, MessageKind::Info, 4000);
    else
        showMessageBar(this, u"🏪 ຕັ້ງ "_s + member.name + u" ເປັນລູກຄ້າຂາຍສົ່ງ"_s, MessageKind::Success, 4000);
}

// Only asks; the deletion itself happens in the handler of the dialog's finished signal.
void MemberScreen::askDelete(const core::Member &member)
{
    if (!allowed(u"ລົບສະມາຊິກ"_s))
        return;
    ActionDialogOptions options;
    options.actionLabel = u"ລົບ"_s;
    options.actionIcon = u"delete"_s;
    options.closeLabel = u"ບໍ່"_s;
    options.color = AppColors::errorRed();
    ActionDialog *dialog = showActionDialog(this, u"delete_outline"_s,
            u"ຕ້ອງການລົບ \"%1\" ແທ້ບໍ່?"_s.arg(member.name), u"ລົບສະມາຊິກ?"_s, options);
    // Without a dialog there is no answer to wait for, and nothing is deleted.
    if (!dialog)
        return;
    // The answer comes after this method has returned, when the card and its member may be gone.
    // The handler therefore holds a copy of the id and a pointer that turns null if the screen is
    // destroyed.
    QPointer<MemberScreen> self(this);
    const QString id = member.id;
    connect(dialog, &ModalDialog::finished, this, [self, id](bool ok) {
        if (!ok || !self)
            return;
        try {
            self->_book.remove(id);
        } catch (const std::exception &e) {
            showSaveFailed(self, e);
        }
    });
}

// Adding does not go through allowed(). The sheet closes only after a successful save; missing
// input or a failed write leaves it open with what was typed.
void MemberScreen::openAddSheet()
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(u"memberAddSheet"_s);
    auto *layout = new QVBoxLayout(sheet->card());
    layout->setContentsMargins(24, 16, 24, 20);
    auto *title = new QLabel(u"ເພີ່ມສະມາຊິກໃໝ່"_s, sheet->card());
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);
    auto *name = new QLineEdit(sheet->card());
    name->setObjectName(u"memberAddName"_s);
    name->setPlaceholderText(u"ຊື່ສະມາຊິກ"_s);
    layout->addWidget(name);
    auto *phone = new QLineEdit(sheet->card());
    phone->setObjectName(u"memberAddPhone"_s);
    phone->setPlaceholderText(u"ເບີໂທ"_s);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(phone);
    auto *wholesale = new QCheckBox(u"🏪 ລູກຄ້າຂາຍສົ່ງ"_s, sheet->card());
    wholesale->setObjectName(u"memberAddWholesale"_s);
    layout->addWidget(wholesale);
    layout->addWidget(memberText(u"ເລືອກລູກຄ້ານີ້ຕອນຂາຍ → ໃຊ້ລາຄາສົ່ງອັດຕະໂນມັດ"_s, kit::Tone::Caption,
            QString(), sheet->card()));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, u"✓ ບັນທຶກ"_s, sheet->card());
    save->setObjectName(u"memberAddSave"_s);
    layout->addWidget(save);
    sheet->setInitialFocus(name);
    // The sheet is the context object, so the connection ends with it and the captured input
    // fields are not used after they are gone.
    connect(save, &QPushButton::clicked, sheet, [this, sheet, name, phone, wholesale] {
        try {
            if (!_book.add(name->text(), phone->text(), wholesale->isChecked()))
                return; // a name and a phone are needed
        } catch (const std::exception &e) {
            showSaveFailed(this, e);
            return;
        }
        sheet->done(true);
    });
    sheet->open(this);
}

} // namespace ui
