/*
 * Shows one held ticket as a bottom sheet, with its steps, payment, outputs and cancelling.
 * rebuild makes the whole content anew from the model's current ticket, once in the constructor
 * and again at each HoldListModel::changed. Button presses therefore don't update labels
 * themselves: they call the model or the screen, and the sheet follows the signal. Cancelling is a
 * coroutine that asks for a reason and the refund, checks the rules and then calls the model.
 */
#include "ui/holds/hold_detail_sheet.h"

#include "base/async.h"
#include "core/holds/hold_kind.h"
#include "core/holds/hold_list.h"
#include "core/holds/hold_refusal.h"
#include "core/print/transport/system_printing.h"
#include "ui/holds/hold_list_model.h"
#include "ui/holds/hold_list_screen.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Labels wrap, so long names and notes stay within the sheet's width. An empty role leaves the
// default style. Rows made in a loop share one object name, so a lookup by name can find several.
QLabel *sheetLabel(const char *key, const QString &text, const QString &role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(key));
    l->setWordWrap(true);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

QFrame *divider(QWidget *parent)
{
    auto *d = new QFrame(parent);
    kit::setRole(d, u"divider"_s);
    return d;
}

// Maps a sum row's look to its style role. Bold leaves the switch for the last return, which also
// answers for a value the switch doesn't list.
QString sumRole(HoldSumRow::Look look)
{
    switch (look) {
    case HoldSumRow::Look::Deposit:
        return u"success"_s;
    case HoldSumRow::Look::Due:
        return u"holdSumDue"_s;
    case HoldSumRow::Look::Refund:
        return u"errorText"_s;
    case HoldSumRow::Look::Bold:
        break;
    }
    return u"holdSumBold"_s;
}

// The cancel dialog's answer.
struct CancelAnswer
{
    QString reason;
    // Stays false for a ticket without a deposit, where the question isn't asked.
    bool refund = false;
};

// Asks for the reason and, when there is a deposit, whether it is paid back. It changes nothing
// itself: cancelTicket reads answer() and does the work.
class HoldCancelDialog : public ModalDialog
{
public:
    explicit HoldCancelDialog(const core::HoldTicket &t)
        : ModalDialog(Placement::Center)
    {
        setObjectName(u"holdCancelDialog"_s);
        setMaxCardWidth(440);
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(24, 22, 24, 18);
        layout->addWidget(sheetLabel(
                "holdCancelTitle", HoldListModel::cancelTitle(t), u"dialogTitle"_s, card()));
        _reason = new QLineEdit(card());
        _reason->setObjectName(u"holdCancelReason"_s);
        _reason->setPlaceholderText(u"ເຫດຜົນ (ບໍ່ໃສ່ກໍໄດ້)"_s);
        layout->addWidget(_reason);
        // Without a deposit the checkbox is not made and _refund stays null; answer() reads that
        // as no refund.
        if (t.deposit.isPositive()) {
            _refund = new QCheckBox(HoldListModel::refundTitle(t), card());
            _refund->setObjectName(u"holdCancelRefund"_s);
            _refund->setChecked(true); // the deposit goes back unless the staff say otherwise
            layout->addWidget(_refund);
            layout->addWidget(sheetLabel("holdCancelRefundNote", HoldListModel::refundSubtitle(t),
                    u"caption"_s, card()));
        }
        auto *buttons = new QHBoxLayout;
        auto *no = kit::makeButton(kit::ButtonKind::Text, u"ບໍ່"_s, card());
        no->setObjectName(u"holdCancelNo"_s);
        auto *yes = kit::makeButton(kit::ButtonKind::Danger, u"ຍົກເລີກໃບ"_s, card());
        yes->setObjectName(u"holdCancelYes"_s);
        buttons->addStretch();
        buttons->addWidget(no);
        buttons->addWidget(yes);
        layout->addLayout(buttons);
        connect(no, &QPushButton::clicked, this, [this] { done(false); });
        connect(yes, &QPushButton::clicked, this, [this] { done(true); });
    }

    // Gives none unless the dialog was confirmed. A confirmed answer may carry an empty reason, as
    // the field is optional.
    std::optional<CancelAnswer> answer() const
    {
        if (!result())
            return std::nullopt;
        return CancelAnswer{_reason->text(), _refund && _refund->isChecked()};
    }

private:
    QLineEdit *_reason;
    QCheckBox *_refund = nullptr;
};

} // namespace

HoldDetailSheet::HoldDetailSheet(HoldListScreen &screen, HoldListModel &model, core::HoldTicket ticket)
    : ModalDialog(Placement::Bottom)
    , _screen(&screen)
    , _model(model)
    , _ticket(std::move(ticket))
    , _scroll(new QScrollArea(card()))
{
    setObjectName(u"holdDetailSheet"_s);
    setMaxCardWidth(720);
    setMaxCardHeightRatio(0.95);
    kit::setRole(card(), u"sheetCard"_s);
    auto *layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 8, 0, 0);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(_scroll);
    // Connected before the first rebuild, and `this` as the receiver ends the connection when the
    // sheet is destroyed.
    connect(&_model, &HoldListModel::changed, this, &HoldDetailSheet::rebuild);
    rebuild();
}

int HoldDetailSheet::cardHeightForWidth(int) const
{
    // The sheet opens at 85 % of the window's height.
    return parentWidget() ? parentWidget()->height() * 85 / 100 : 600;
}

// Builds a complete new content widget, then swaps it into the scroll area at the end, so no label
// can be left showing an older state of the ticket.
void HoldDetailSheet::rebuild()
{
    // Takes the model's present version of the ticket, so a step or history line added since the
    // sheet opened is shown.
    _ticket = _model.current(_ticket);
    // Refers to the member, which the next rebuild overwrites. The button handlers read _ticket
    // when pressed instead of capturing `t`.
    const core::HoldTicket &t = _ticket;
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(22, 8, 22, 18);
    col->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->addWidget(sheetLabel("holdDetailLabel", t.label(), u"holdDetailLabel"_s, content), 1);
    auto *close = new QPushButton(content);
    close->setObjectName(u"holdDetailClose"_s);
    close->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
    kit::setButtonKind(close, kit::ButtonKind::Text);
    head->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    col->addLayout(head);
    col->addWidget(sheetLabel("holdDetailName", t.customerName, u"holdDetailName"_s, content));
    if (!t.phone.isEmpty()) {
        auto *phone = new QPushButton(buttonText(t.phone), content);
        phone->setObjectName(u"holdDetailPhone"_s);
        phone->setIcon(materialIcon(u"phone"_s, AppColors::infoDark()));
        kit::setButtonKind(phone, kit::ButtonKind::Text);
        kit::setRole(phone, u"holdPhone"_s);
        // A phone text that gives no usable address still appears, but as a disabled button.
        const QUrl tel = HoldListModel::telUrl(t.phone);
        phone->setEnabled(tel.isValid() && !tel.isEmpty());
        // Both values are copied into the handler, because `tel` is a local that ends with this
        // call.
        connect(phone, &QPushButton::clicked, this, [urls = _model.context().urls, tel] {
            if (urls)
                urls->openUrl(tel);
        });
        col->addWidget(phone, 0, Qt::AlignLeft);
    }
    if (!t.note.isEmpty())
        col->addWidget(sheetLabel("holdDetailNote", t.note, u"helpBox"_s, content));
    col->addWidget(sheetLabel(
            "holdDetailReceived", HoldListModel::receivedLine(t), u"caption"_s, content));
    if (t.dueMs > 0)
        col->addWidget(sheetLabel(
                "holdDetailPickUp", HoldListModel::pickUpLine(t), u"holdDueStrong"_s, content));

    col->addWidget(divider(content));
    for (const HoldItemRow &r : HoldListModel::itemRows(t)) {
        auto *row = new QHBoxLayout;
        row->addWidget(sheetLabel("holdDetailItem", r.left, QString(), content), 1);
        row->addWidget(sheetLabel("holdDetailItemAmount", r.amount, QString(), content));
        col->addLayout(row);
    }
    col->addWidget(divider(content));
    for (const HoldSumRow &s : HoldListModel::sumRows(t)) {
        auto *row = new QHBoxLayout;
        const QString role = sumRole(s.look);
        row->addWidget(sheetLabel("holdDetailSum", s.label, role, content), 1);
        row->addWidget(sheetLabel("holdDetailSumAmount", s.amount, role, content));
        col->addLayout(row);
    }

    const HoldActions &actions = _model.context().actions;
    // A ticket that is no longer open shows neither the steps nor the pay button; printing and
    // sharing below remain.
    if (t.isOpen()) {
        col->addWidget(sheetLabel(
                "holdDetailSteps", u"ສະຖານະງານ (ລູກຄ້າເຫັນຜ່ານ QR)"_s, u"strong"_s, content));
        auto *steps = new QHBoxLayout;
        // The steps depend on the ticket's kind, so different kinds can show different chips.
        for (const core::HoldJob &job : core::holdJobsOf(t.kind)) {
            QPushButton *chip = kit::makeChip(u"holdJob-"_s + job.id, job.text(), content);
            // Marks the chip of the ready step for styling, whether or not the ticket has reached
            // it; selectChip marks the step it is at.
            kit::setState(chip, "ready", job.id == u"ready"_s);
            kit::selectChip(chip, job.id == t.job);
            steps->addWidget(chip);
            // Copied out of the loop's reference, which is gone by the time the chip is pressed.
            const QString jobId = job.id;
            connect(chip, &QPushButton::clicked, this, [this, jobId] {
                try {
                    // The new step is shown through changed and rebuild. A refusal is reported
                    // over the sheet, which stays open.
                    _model.setJob(_ticket.id, jobId);
                } catch (const core::HoldRefusal &r) {
                    showErrorDialog(this, u"ເກີດຂໍ້ຜິດພາດ"_s, r.message());
                }
            });
        }
        steps->addStretch();
        col->addLayout(steps);
        auto *pay = kit::makeButton(kit::ButtonKind::Primary, HoldListModel::payLabel(t), content);
        pay->setObjectName(u"holdDetailPay"_s);
        pay->setIcon(materialIcon(u"point_of_sale"_s, AppColors::onFill()));
        kit::setRole(pay, u"holdPay"_s);
        col->addWidget(pay);
        connect(pay, &QPushButton::clicked, this, [this] {
            // A copy, so the ticket being handed over does not change if choosing it makes the
            // sheet rebuild.
            const core::HoldTicket chosen = _ticket;
            if (_screen)
                _screen->choose(chosen);
        });
    }
    auto *outputs = new QHBoxLayout;
    // One table describes the four output buttons. Its last column is a pointer to a member of
    // HoldActions, so a single loop can connect each button to its own action.
    const struct
    {
        const char *key;
        QString icon;
        QString label;
        HoldActions::Action HoldActions::*action;
    } buttons[] = {
            {"holdDetailPrint", u"print"_s, u"ພິມໃບ"_s, &HoldActions::print},
            {"holdDetailPrintA5", u"description"_s, u"ພິມ A5"_s, &HoldActions::printA5},
            {"holdDetailImage", u"image"_s, u"ສົ່ງຮູບ"_s, &HoldActions::shareImage},
            {"holdDetailLink", u"share"_s, u"ສົ່ງລິ້ງ"_s, &HoldActions::shareLink},
    };
    for (const auto &b : buttons) {
        auto *button = kit::makeButton(kit::ButtonKind::Secondary, b.label, content);
        button->setObjectName(QString::fromLatin1(b.key));
        button->setIcon(materialIcon(b.icon, AppColors::brandOrange()));
        outputs->addWidget(button);
        // Copied while building, so the handler does not depend on the `actions` reference. An
        // action that isn't set still gets a button, and pressing it does nothing.
        const HoldActions::Action action = actions.*(b.action);
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (action)
                action(this, _ticket);
        });
    }
    col->addLayout(outputs);
    // Offered for an open ticket, and only to staff allowed to void.
    if (t.isOpen() && _model.context().canVoid) {
        auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກໃບນີ້"_s, content);
        cancel->setObjectName(u"holdDetailCancel"_s);
        kit::setRole(cancel, u"dangerText"_s);
        col->addWidget(cancel, 0, Qt::AlignLeft);
        // The click returns at the first wait and the coroutine runs on under spawn, so
        // cancelTicket has to check that the sheet still exists.
        connect(cancel, &QPushButton::clicked, this,
                [this] { base::spawn(cancelTicket(), u"holds: cancel"_s); });
    }
    const QStringList history = HoldListModel::historyLines(t);
    // A ticket without history gets no divider either.
    if (!history.isEmpty()) {
        col->addWidget(divider(content));
        for (const QString &line : history)
            col->addWidget(sheetLabel("holdHistoryLine", line, u"caption"_s, content));
    }
    col->addStretch();
    // Later: the button whose press changed the store may be the one emitting now.
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    // The scroll area becomes the content's owner. setWidget deletes a widget still in place at
    // once, which is why the old one has to be taken out beforehand.
    _scroll->setWidget(content);
}

QCoro::Task<> HoldDetailSheet::cancelTicket()
{
    QPointer<HoldDetailSheet> self(this);
    // Copied before the wait, because a rebuild while the dialog is open replaces _ticket.
    const core::HoldTicket ticket = _ticket;
    auto *dialog = new HoldCancelDialog(ticket);
    const std::optional<CancelAnswer> answer = co_await dialogValue<CancelAnswer>(
            dialog, this, [](const HoldCancelDialog &d) { return d.answer(); });
    // `self` is tested first, since _screen and _model can't be read once the sheet is gone.
    // Answering no ends here as well.
    if (!self || !_screen || !answer)
        co_return;
    const CancelAnswer a = *answer;
    // The rules weigh the ticket, the refund choice and the current shift together, so they can be
    // checked only after the answer. A refusal is explained in a dialog and the ticket stays as it
    // is.
    if (const auto refusal = core::holdCancelRefusal(ticket, a.refund, _model.context().shiftId)) {
        ActionDialogOptions options;
        options.help = refusal->help();
        options.closeLabel = u"ເຂົ້າໃຈແລ້ວ"_s;
        showActionDialog(this, u"schedule"_s, refusal->message(), refusal->title(), options);
        co_return;
    }
    try {
        // Passes the id, not the copy, along with the reason and the refund choice. The model can
        // still refuse, and its message is then shown over the sheet.
        _model.cancel(ticket.id, a.reason, a.refund);
    } catch (const core::HoldRefusal &r) {
        showErrorDialog(this, u"ເກີດຂໍ້ຜິດພາດ"_s, r.message());
    }
}

} // namespace ui

#include "moc_hold_detail_sheet.cpp"
