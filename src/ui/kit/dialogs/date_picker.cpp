/*
 * Lets the user choose one day, either by activating it in the calendar or by selecting it and
 * pressing OK. Both ways meet in pick, which hands the day to the callback and then closes the
 * dialog as accepted.
 */
#include "ui/kit/dialogs/date_picker.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::kit {

DatePickerDialog::DatePickerDialog(const QString &namePrefix, QDate initial, QDate first, QDate last,
                                   std::function<void(QDate)> onPicked)
    : _onPicked(std::move(onPicked))
{
    setObjectName(namePrefix + QStringLiteral("Picker"));
    setMaxCardWidth(380);
    setRole(card(), QStringLiteral("dialogCard"));
    auto *layout = new QVBoxLayout(card());
    _calendar = new QCalendarWidget(card());
    _calendar->setObjectName(namePrefix + QStringLiteral("Calendar"));
    // The range goes in first, so that an initial day outside it is clamped to the nearer end.
    _calendar->setDateRange(first, last);
    _calendar->setSelectedDate(initial);
    layout->addWidget(_calendar);
    auto *ok = makeButton(ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), card());
    ok->setObjectName(namePrefix + QStringLiteral("Ok"));
    layout->addWidget(ok);
    connect(_calendar, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
    connect(ok, &QPushButton::clicked, this, [this] { pick(_calendar->selectedDate()); });
}

// A second signal after closing is dropped, since the dialog lives on until its deferred deletion.
// The callback runs before finished(true) is emitted.
void DatePickerDialog::pick(QDate day)
{
    if (isFinished())
        return;
    _onPicked(day);
    done(true);
}

} // namespace ui::kit
