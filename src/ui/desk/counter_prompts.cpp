/*
 * Turns the questions and notices of the counter's flows into dialogs, message bars and a toast
 * over one screen. A question opens a dialog and returns a task that yields the answer, with an
 * empty optional or false standing for a dismissed one; notices return at once. The branch choice
 * and the cashier sheet are built here and record what was picked, and dialogValue reads it from
 * them when they close. The screen is held through a guarded pointer, since a flow can still be
 * running when the screen goes away.
 */
#include "ui/desk/counter_prompts.h"

#include "base/clock.h"
#include "ui/backoffice/close_shift_dialog.h"
#include "ui/backoffice/open_shift_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/staff/pin_pad.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

using namespace Qt::StringLiterals;

namespace {

// Pairs the branch names with their ids in a combo box. Both buttons just close the dialog with a
// result, and the selection is read afterwards through chosen().
class BranchChoiceDialog : public ModalDialog
{
public:
    BranchChoiceDialog(const core::LocalSnap &branches, const std::optional<QString> &current)
        : ModalDialog(Placement::Center)
        , _list(new QComboBox(card()))
    {
        setObjectName(u"branchSwitchDialog"_s);
        setMaxCardWidth(420);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(14);
        auto *title = new QLabel(u"ສະຫຼັບສາຂາ (ປ່ຽນສາຂາທີ່ກຳລັງຂາຍ)"_s, card());
        title->setWordWrap(true);
        kit::setRole(title, u"dialogTitle"_s);
        layout->addWidget(title);
        _list->setObjectName(u"branchSwitchList"_s);
        _list->setPlaceholderText(u"ເລືອກສາຂາ..."_s);
        for (const core::LocalDoc &b : branches)
            _list->addItem(b.text("name"), b.id);
        // findData gives -1 for an id that is not in the list, for instance a current branch
        // missing from `branches`. Index -1 selects nothing, so the placeholder shows, just as
        // when there is no current branch.
        _list->setCurrentIndex(current ? _list->findData(*current) : -1);
        layout->addWidget(_list);
        auto *buttons = new QHBoxLayout;
        auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
        cancel->setObjectName(u"branchSwitchCancel"_s);
        auto *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ປ່ຽນສາຂາ"_s, card());
        confirm->setObjectName(u"branchSwitchConfirm"_s);
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
        QObject::connect(confirm, &QPushButton::clicked, this, [this] { done(true); });
    }
    // The branch chosen, none when nothing is selected.
    std::optional<QString> chosen() const
    {
        // Confirming with nothing selected ends up here and gives the caller the same empty answer
        // as cancelling.
        if (_list->currentIndex() < 0)
            return std::nullopt;
        return _list->currentData().toString();
    }

private:
    QComboBox *_list;
};

// Lists the cashiers as tappable rows. A tap is the whole answer: it stores the uid and closes the
// sheet, so there is no confirm button.
class CashierSheet : public ModalDialog
{
public:
    explicit CashierSheet(const QList<CashierRow> &rows)
        : ModalDialog(Placement::Bottom)
    {
        setObjectName(u"cashierSheet"_s);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(20, 10, 20, 20);
        layout->setSpacing(8);
        auto *handle = new QLabel(card());
        handle->setFixedSize(40, 4);
        kit::setRole(handle, u"sheetHandle"_s);
        layout->addWidget(handle, 0, Qt::AlignHCenter);
        auto *head = new QLabel(u"ໃຜກຳລັງຂາຍ?"_s, card());
        kit::setRole(head, u"dialogTitle"_s);
        layout->addWidget(head);
        for (const CashierRow &r : rows) {
            auto *row = new QPushButton(card());
            row->setObjectName(u"cashierRow-"_s + r.uid);
            kit::setRole(row, u"cashierRow"_s);
            // Leaves room for the 40 px avatar with its 6 px margins above and below, 52 px in
            // all.
            row->setMinimumHeight(60);
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(8, 6, 8, 6);
            auto *avatar = new QLabel(r.initial, row);
            avatar->setObjectName(u"cashierAvatar"_s);
            avatar->setFixedSize(40, 40);
            avatar->setAlignment(Qt::AlignCenter);
            kit::setRole(avatar, u"cashierAvatar"_s);
            kit::setState(avatar, "admin", r.admin);
            rl->addWidget(avatar);
            auto *texts = new QVBoxLayout;
            auto *name = new QLabel(r.name, row);
            name->setObjectName(u"cashierName"_s);
            kit::setRole(name, u"strong"_s);
            auto *role = new QLabel(r.roleLabel, row);
            role->setObjectName(u"cashierRole"_s);
            kit::setRole(role, u"muted"_s);
            texts->addWidget(name);
            texts->addWidget(role);
            rl->addLayout(texts, 1);
            auto *mark = new QLabel(row);
            mark->setObjectName(u"cashierMark"_s);
            // The icon's name is kept as a property because the pixmap itself does not tell which
            // icon was drawn.
            mark->setProperty("iconName", r.active ? u"check_circle"_s : u"chevron_right"_s);
            mark->setPixmap(materialIcon(r.active ? u"check_circle"_s : u"chevron_right"_s,
                    r.active ? AppColors::successGreen() : AppColors::textMuted())
                                    .pixmap(24, 24));
            rl->addWidget(mark);
            // The labels cover most of the button. Letting mouse events through makes a tap on the
            // avatar or the name count as a click on the row.
            for (QWidget *w : std::initializer_list<QWidget *>{avatar, name, role, mark})
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Copied by value, since the handler runs after the constructor has returned and must
            // not refer to the caller's rows.
            const QString uid = r.uid;
            QObject::connect(row, &QPushButton::clicked, this, [this, uid] {
                // Stored before done(), because closing with true is what makes chosen() be read.
                _chosen = uid;
                done(true);
            });
            layout->addWidget(row);
        }
    }
    const std::optional<QString> &chosen() const { return _chosen; }

private:
    std::optional<QString> _chosen;
};

} // namespace

// Places a label directly on the top-level window, outside any layout, and lets the clock remove
// it. Since the toast belongs to the window, closing the window early removes it too.
void passThroughToast(QWidget *screen, base::Clock &clock, const QString &text)
{
    QWidget *window = screen ? screen->window() : nullptr;
    if (!window)
        return;
    auto *toast = new QLabel(text, window);
    toast->setObjectName(u"passThroughToast"_s);
    kit::setRole(toast, u"counterToast"_s);
    toast->setAlignment(Qt::AlignCenter);
    toast->setWordWrap(true);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents); // touches reach the screen below
    toast->setWindowOpacity(0.95);
    // In a window of 800 by 600 the width is 800 - 48 = 752, and a one-line text gets the minimum
    // height of 48, so the top edge lies at 600 - 96 - 48 = 456. Longer text wraps and grows
    // upwards, as the bottom edge stays 96 px above the window's. The lower bound of 0 keeps a
    // window narrower than 48 px from giving a negative width.
    const int width = std::max(0, window->width() - 48);
    const int height = std::max(48, toast->heightForWidth(width));
    toast->setGeometry(24, window->height() - 96 - height, width, height);
    toast->show();
    toast->raise();
    // The toast may have gone with its window before the 1800 ms are over; the guard is then null
    // and the callback does nothing.
    QPointer<QLabel> guard(toast);
    clock.callAfter(1800, toast, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

// Services holds references, so the repository, preferences, clock and finance object must outlive
// these prompts.
CounterPrompts::CounterPrompts(QWidget *screen, Services services)
    : _screen(screen)
    , _s(std::move(services))
{ }

void CounterPrompts::showNoCloseRight()
{
    showNoPermission(_screen, u"ປິດກະ"_s, u"ໃຫ້ເຈົ້າຂອງຮ້ານ ຫຼື ຫົວໜ້າ ປິດກະໃຫ້ (ນັບເງິນ ແລະ ສະຫຼຸບຍອດ)"_s);
}

QCoro::Task<std::optional<OpenShiftInput>> CounterPrompts::askOpenShift()
{
    // The ui:: qualifier is needed: inside the class the member of the same name hides the free
    // function. The same holds for askCloseShift and passThroughToast below.
    return ui::askOpenShift(_screen, _s.repo, _s.prefs, _s.finance);
}

void CounterPrompts::showShiftAlreadyOpen()
{
    ActionDialogOptions o;
    o.color = AppColors::warningDark();
    o.help = u"ຮ້ານໜຶ່ງ ເປີດກະໄດ້ເທື່ອລະກະ (ທຸກເຄື່ອງຂາຍເຂົ້າກະດຽວກັນ).\nຖ້າເປັນກະເກົ່າທີ່ລືມປິດ "
             u"ໃຫ້ເຄື່ອງທີ່ເປີດ ປິດກະກ່ອນ"_s;
    o.closeLabel = u"ເຂົ້າໃຈແລ້ວ"_s;
    showActionDialog(_screen, u"schedule"_s,
            u"ອາດເປີດຈາກເຄື່ອງອື່ນ — ລໍຊິ້ງ 1 ນາທີ ແລ້ວແອັບຈະໃຊ້ກະນັ້ນເອງ"_s, u"ມີກະເປີດຢູ່ແລ້ວ"_s, o);
}

void CounterPrompts::showError(const QString &title, const QString &error)
{
    showErrorDialog(_screen, title, error);
}

QCoro::Task<std::optional<CloseShiftCount>> CounterPrompts::askCloseShift(CloseShiftSummary summary)
{
    return ui::askCloseShift(_screen, std::move(summary));
}

void CounterPrompts::showBar(const QString &text, Bar bar, int durationMs)
{
    // Any bar kind other than Error and Success is shown as Info.
    const MessageKind kind = bar == Bar::Error ? MessageKind::Error
            : bar == Bar::Success              ? MessageKind::Success
                                               : MessageKind::Info;
    showMessageBar(_screen, text, kind, durationMs);
}

QCoro::Task<std::optional<QString>> CounterPrompts::askBranch(
        core::LocalSnap branches, std::optional<QString> current)
{
    // Both conditions must hold for an answer: the dialog was confirmed and a branch was selected.
    // Otherwise the caller gets none.
    return dialogValue<QString>(new BranchChoiceDialog(branches, current), _screen,
            [](const BranchChoiceDialog &d, bool ok) { return ok ? d.chosen() : std::nullopt; });
}

QCoro::Task<bool> CounterPrompts::askNoActiveBranch(bool offerManage)
{
    ActionDialogOptions o;
    o.color = AppColors::infoDark();
    // The action button's label and icon are filled in just for a caller that offers branch
    // management; otherwise the options keep their defaults.
    if (offerManage) {
        o.actionLabel = u"ຈັດການສາຂາ"_s;
        o.actionIcon = u"settings"_s;
    }
    QPointer<ModalDialog> dialog = showActionDialog(_screen, u"store"_s,
            u"ເພີ່ມ ຫຼື ເປີດໃຊ້ສາຂາກ່ອນ ຈຶ່ງສະຫຼັບສາຂາໄດ້"_s, u"ບໍ່ມີສາຂາທີ່ເປີດໃຊ້ງານ"_s, o);
    return dialogResult(dialog);
}

void CounterPrompts::openBranchManagement()
{
    // The flow may get here after the user has left the counter, so a hidden or destroyed screen
    // opens no page. The callback itself may also be empty.
    if (_screen && _screen->isVisible() && _s.openBranches)
        _s.openBranches();
}

void CounterPrompts::showSwitched()
{
    // The same check keeps the success bar from appearing over another page.
    if (_screen && _screen->isVisible())
        showMessageBar(_screen, u"ສະຫຼັບສາຂາສຳເລັດແລ້ວ!"_s, MessageKind::Success, 4000);
}

QCoro::Task<std::optional<QString>> CounterPrompts::chooseCashier(QList<CashierRow> rows)
{
    // The rows are copied into widgets while the sheet is built, so `rows` need not live as long
    // as the sheet does.
    return dialogValue<QString>(new CashierSheet(rows), _screen,
            [](const CashierSheet &s, bool ok) { return ok ? s.chosen() : std::nullopt; });
}

QCoro::Task<bool> CounterPrompts::askPin(QString name, std::function<bool(const QString &)> check)
{
    return showPinCheck(_screen, std::move(check), std::move(name));
}

void CounterPrompts::passThroughToast(const QString &text)
{
    ui::passThroughToast(_screen, _s.clock, text);
}

} // namespace ui
