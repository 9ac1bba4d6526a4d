/*
 * Puts two date edits side by side on a modal card, with a cancel and a confirm button below. The
 * buttons only close the dialog with false or true; the dates stay in the edits, and range reads
 * them from there.
 */
#include "ui/kit/dialogs/date_range_picker.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::kit {

DateRangePicker::DateRangePicker(QDate first, QDate last, QDate initialFrom, QDate initialTo)
{
    setObjectName(QStringLiteral("dateRangePicker"));
    setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(card());
    layout->addWidget(new LaoLabel(QStringLiteral("ເລືອກວັນ"), Tone::Title, card()));
    auto *row = new QHBoxLayout;
    _from = new QDateEdit(card());
    _from->setObjectName(QStringLiteral("dateRangeFrom"));
    _to = new QDateEdit(card());
    _to->setObjectName(QStringLiteral("dateRangeTo"));
    // Limits are set before the dates below, so an initial date outside them is clamped to the
    // nearer end.
    for (QDateEdit *edit : {_from, _to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDateRange(first, last);
    }
    _from->setDate(initialFrom);
    _to->setDate(initialTo);
    row->addWidget(_from, 1);
    row->addWidget(new LaoLabel(QStringLiteral("–"), Tone::Body, card()));
    row->addWidget(_to, 1);
    layout->addLayout(row);

    auto *answers = new QHBoxLayout;
    auto *no = makeButton(ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), card());
    no->setObjectName(QStringLiteral("dateRangeCancel"));
    auto *yes = makeButton(ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), card());
    yes->setObjectName(QStringLiteral("dateRangeOk"));
    connect(no, &QPushButton::clicked, this, [this] { done(false); });
    connect(yes, &QPushButton::clicked, this, [this] { done(true); });
    answers->addWidget(no, 1);
    answers->addWidget(yes, 1);
    layout->addLayout(answers);
    // Enter confirms, through the base class's key handler.
    setDefaultButton(yes);
}

// Reads the edits as they stand, so the values count as confirmed only after finished(true). A
// handler of finished can still call this, because done defers the deletion until after the
// signal.
std::pair<QDate, QDate> DateRangePicker::range() const
{
    return {_from->date(), _to->date()};
}

} // namespace ui::kit

#include "moc_date_range_picker.cpp"
