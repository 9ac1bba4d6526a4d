/*
 * Shows an order alarm's icon, title and count in a modal card and keeps the alarm's open flag
 * true to the dialog's life. The buttons only ask the alarm to act, and the dialog closes when the
 * alarm emits dialogDone. The alarm is held by a guarded pointer, so the dialog may outlive it.
 */
#include "ui/notices/order_alarm_dialog.h"
#include "ui/kit/theme/app_colors.h"

#include "ui/kit/theme/style_role.h"
#include "ui/watches/order_alarm.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

OrderAlarmDialog::OrderAlarmDialog(OrderAlarm &alarm)
    : _alarm(&alarm)
{
    setObjectName(u"orderAlarmDialog"_s);
    setDismissible(false);
    setMaxCardWidth(420);
    const bool delivery = alarm.isDelivery();
    kit::setRole(card(), delivery ? u"alarmCardDelivery"_s : u"alarmCard"_s);

    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto addLabel = [&](const QString &name, const QString &text, const QString &role) {
        auto *l = new QLabel(text, card());
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        kit::setRole(l, role);
        column->addWidget(l);
        return l;
    };
    addLabel(u"orderAlarmIcon"_s, alarm.icon(), u"alarmIcon"_s);
    addLabel(u"orderAlarmTitle"_s, alarm.title(), u"onBrandTitle"_s);
    addLabel(u"orderAlarmCount"_s, alarm.countText(), u"onBrand"_s);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *mute = new QPushButton(u"ປິດສຽງ"_s, card());
    mute->setObjectName(u"orderAlarmMute"_s);
    mute->setIcon(materialIcon(u"volume_off"_s, AppColors::onFill()));
    kit::setRole(mute, u"alarmButton"_s);
    auto *view = new QPushButton(u"ເປີດເບິ່ງ"_s, card());
    view->setObjectName(u"orderAlarmView"_s);
    view->setIcon(materialIcon(u"visibility"_s, Qt::black));
    kit::setRole(view, u"alarmButtonStrong"_s);
    row->addWidget(mute, 1);
    row->addWidget(view, 1);
    column->addSpacing(6);
    column->addLayout(row);

    connect(mute, &QPushButton::clicked, this, [this] {
        // With the alarm gone no dialogDone can arrive, so the button has to close the dialog
        // itself; the other button does the same.
        if (_alarm)
            _alarm->mute();
        else
            done(false);
    });
    connect(view, &QPushButton::clicked, this, [this] {
        if (_alarm)
            _alarm->view();
        else
            done(false);
    });
    connect(&alarm, &OrderAlarm::dialogDone, this, [this] {
        // The signal may come when the dialog has already finished but is not yet deleted; it must
        // not finish twice.
        if (!isFinished())
            done(true);
    });
    connect(this, &ModalDialog::finished, this, [this] {
        if (_alarm)
            _alarm->setDialogOpen(false);
    });
}

OrderAlarmDialog::~OrderAlarmDialog()
{
    // Covers a dialog destroyed without finishing, for example together with its parent. After a
    // normal finish this only repeats the false.
    if (_alarm)
        _alarm->setDialogOpen(false);
}

OrderAlarmDialog *OrderAlarmDialog::show(OrderAlarm &alarm, QWidget *context)
{
    auto *dialog = new OrderAlarmDialog(alarm);
    // Must come before open(): a failed open finishes the dialog, which clears the flag, and
    // setting it afterwards would leave it on with no dialog.
    alarm.setDialogOpen(true);
    if (!dialog->open(context))
        return nullptr; // finished (clearing the flag) and deleted
    return dialog;
}

} // namespace ui

#include "moc_order_alarm_dialog.cpp"
