/*
 * Asks for a date with a calendar in a modal card and hands the answer to a waiting coroutine.
 * pickDate gives a new dialog to dialogValue, which opens it, reads the date inside finished and
 * resumes once it has closed. Both buttons and an activated day answer through done(bool), so the
 * reader has one place to tell yes from no.
 */
#include "ui/kit/dialogs/pick_date.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/theme/style_role.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::kit {

namespace {

class PickDateDialog : public ModalDialog
{
public:
    PickDateDialog(const QString &title, const QString &prefix, QDate initial, QDate first, QDate last)
    {
        setObjectName(prefix + QStringLiteral("DatePicker"));
        setMaxCardWidth(400);
        auto *layout = new QVBoxLayout(card());
        auto *heading = new QLabel(title, card());
        setRole(heading, QStringLiteral("dialogTitle"));
        layout->addWidget(heading);
        _calendar = new QCalendarWidget(card());
        _calendar->setObjectName(prefix + QStringLiteral("Calendar"));
        // The range goes in before the date because the calendar clamps a selected date to the
        // range in force: an initial day after `last` opens on `last`.
        _calendar->setDateRange(first, last);
        _calendar->setSelectedDate(initial);
        layout->addWidget(_calendar);
        auto *row = new QHBoxLayout;
        auto *no = makeButton(ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), card());
        no->setObjectName(prefix + QStringLiteral("DateCancel"));
        auto *yes = makeButton(ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), card());
        yes->setObjectName(prefix + QStringLiteral("DateOk"));
        connect(no, &QPushButton::clicked, this, [this] { done(false); });
        connect(yes, &QPushButton::clicked, this, [this] { done(true); });
        row->addWidget(no, 1);
        row->addWidget(yes, 1);
        layout->addLayout(row);
        // A mere change of selection leaves the dialog open, so days can be browsed before
        // answering.
        connect(_calendar, &QCalendarWidget::activated, this, [this] { done(true); });
    }
    QDate date() const { return _calendar->selectedDate(); }

private:
    QCalendarWidget *_calendar;
};

} // namespace

// Strings are taken by value: the coroutine's frame keeps its own copies while it is suspended.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QString title, QString prefix, QDate initial, QDate first,
                                           QDate last)
{
    auto asking = dialogValue<std::optional<QDate>>(new PickDateDialog(title, prefix, initial, first, last), context,
                                                    [](const PickDateDialog &d) -> std::optional<QDate> {
                                                        // The calendar has a selected day even after a
                                                        // cancel, so the result must be checked before the
                                                        // date is read.
                                                        if (!d.result())
                                                            return std::nullopt;
                                                        return d.date();
                                                    });
    // Two levels of optional: the outer is empty when the dialog was not shown, the inner when it
    // closed with false. Both become "no date" below.
    const std::optional<std::optional<QDate>> picked = co_await asking;
    co_return picked ? *picked : std::nullopt;
}

} // namespace ui::kit
