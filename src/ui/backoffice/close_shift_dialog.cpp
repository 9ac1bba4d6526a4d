/*
 * Builds the form for counting the drawer and turns the typed piece counts into money. The
 * constructor lays out the summary figures, then one field per note or coin, whose textChanged
 * runs refresh; refresh works out the subtotals, the counted totals and the result boxes from the
 * fields. No running total is kept: counted(), bahtCounted() and count() read the fields again on
 * each call, so what is shown and what is returned come from the same text. askCloseShift shows
 * the dialog and reads count() when it is confirmed.
 */
#include "ui/backoffice/close_shift_dialog.h"

#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/style_role.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

using namespace Qt::StringLiterals;

namespace {

const QString kBaht = QStringLiteral("THB");

QString amount(const base::Money &v)
{
    return v.format();
}

// A note's face value: `note` whole units of `currency`.
QString noteText(int note, const QString &currency)
{
    return base::Money::ofUnits(note, currency).format();
}

// A map without baht gives zero baht, so the sums and zero tests below need no case for a missing
// entry.
base::Money bahtOf(const core::MoneyMap &map)
{
    return map.value(kBaht, base::Money::ofUnits(0, kBaht));
}

// Codes other than the three tested get the kip sign.
QString foreignSign(const QString &code)
{
    if (code == QLatin1String("USD"))
        return u"$"_s;
    if (code == QLatin1String("CNY"))
        return u"¥"_s;
    if (code == QLatin1String("THB"))
        return u"฿"_s;
    return u"₭"_s;
}

QLabel *label(QWidget *parent, const QString &text, const QString &role = {})
{
    auto *l = new QLabel(text, parent);
    if (!role.isEmpty())
        kit::setRole(l, role);
    return l;
}

// Appends below the rows already in `grid`: rowCount() grows with each row added, so the order of
// the calls is the order on screen. The left label is made here, the right one comes ready made so
// that the caller can give it a role or keep a pointer to it.
void addRow(QGridLayout *grid, QWidget *parent, const QString &left, QLabel *right)
{
    const int row = grid->rowCount();
    grid->addWidget(label(parent, left), row, 0);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(right, row, 1);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    kit::setRole(line, u"divider"_s);
    return line;
}

// The formatter groups the digits, so the commas go before parsing: "1,200" gives 1200 and an
// empty field gives 0. text() returns a copy, so the field itself keeps its commas.
qint64 pieces(const QLineEdit *edit)
{
    return core::tryParseInt(edit->text().remove(u',')).value_or(0);
}

// The value of the pieces counted in `fields` (note or coin -> its field), in `currency`.
base::Money countedIn(const QMap<int, QLineEdit *> &fields, const QString &currency)
{
    base::Money sum = base::Money::ofUnits(0, currency);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // With 3 pieces of 50,000 and 2 of 500 the sum is 150,000 + 1,000 = 151,000.
        const base::Money piece = base::Money::fromDouble(double(it.key()), currency);
        sum += piece.times(double(pieces(it.value())));
    }
    return sum;
}

// Words and theme role come from the same two amounts, so they agree. With 480,000 counted and
// 500,000 expected the box says short by 20,000 and takes the role countShort.
void showResult(QLabel *box, const base::Money &counted, const base::Money &expected,
        const QString &prefix,
        const QString &unit)
{
    box->setText(prefix + countResultText(counted - expected, unit));
    kit::setRole(box, countResultRole(countResult(counted, expected)));
}

} // namespace

// Decides through countResult, so wording and role follow one sign rule. Short leaves the switch
// for the last return, where the sign is turned, since the word already says that money is
// missing. Equal shows neither amount nor unit.
QString countResultText(const base::Money &diff, const QString &unit)
{
    const QString word = unit.isEmpty() ? QString() : u' ' + unit;
    switch (countResult(diff, base::Money())) {
    case CountResult::Equal:
        return u"ພໍດີ ✓"_s;
    case CountResult::Over:
        return u"ເກີນ "_s + amount(diff) + word;
    case CountResult::Short:
        break;
    }
    return u"ຂາດ "_s + amount(-diff) + word;
}

QString countResultRole(CountResult result)
{
    switch (result) {
    case CountResult::Equal:
        return u"countEqual"_s;
    case CountResult::Over:
        return u"countOver"_s;
    case CountResult::Short:
        break;
    }
    return u"countShort"_s;
}

// 20 gives "20" and 12.5 gives "12.50".
QString foreignAmountText(const base::Money &money)
{
    const double v = money.toDouble();
    return v == std::trunc(v) ? QString::number(qint64(v)) : QString::number(v, 'f', 2);
}

// Counted comes first: a positive difference means more in the drawer than expected. Equal needs a
// difference of exactly zero; there is no tolerance.
CountResult countResult(const base::Money &counted, const base::Money &expected)
{
    const base::Money diff = counted - expected;
    if (diff.isZero())
        return CountResult::Equal;
    return diff.isPositive() ? CountResult::Over : CountResult::Short;
}

// The rows of the form follow this order. Each value is also the key of its field in _kip and the
// end of its object name, so a value must not be listed twice.
const QList<int> &CloseShiftDialog::kipNotes()
{
    static const QList<int> notes{100000, 50000, 20000, 10000, 5000, 2000, 1000, 500};
    return notes;
}

const QList<int> &CloseShiftDialog::bahtValues()
{
    static const QList<int> values{1000, 500, 100, 50, 20, 10, 5, 2, 1};
    return values;
}

CloseShiftDialog::CloseShiftDialog(CloseShiftSummary summary)
    : ModalDialog(Placement::Center)
    , _summary(std::move(summary))
    , _counted(nullptr)
    , _result(nullptr)
{
    setObjectName(u"closeShiftDialog"_s);
    setMaxCardWidth(460);
    setMaxCardHeightRatio(0.95);
    const QString ccy = core::ccyWord(_summary.currency);
    const data::ShiftTotals &t = _summary.totals;

    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 12);
    auto *header = label(card(), u"💵 ປິດກະ / ນັບເງິນ"_s, u"dialogBand"_s);
    header->setContentsMargins(20, 14, 20, 14);
    outer->addWidget(header);

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    scroll->setWidget(body);
    // Has to come after setWidget(), which switches the background fill of the widget on; set
    // earlier it would be undone.
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 8, 20, 8);

    auto *summaryGrid = new QGridLayout;
    addRow(summaryGrid, body, u"ເງິນເລີ່ມກະ"_s, label(body, amount(_summary.shift.startCash) + u' ' + ccy));
    addRow(summaryGrid, body, u"+ ຂາຍເງິນສົດ"_s, label(body, amount(t.cashSales) + u' ' + ccy, u"success"_s));
    // Deposits and debt payments get a row only when there were some, whereas start cash, cash
    // sales and expenses are shown at zero too.
    if (!t.depositCash.isZero()) {
        auto *deposit = label(body, amount(t.depositCash) + u' ' + ccy, u"success"_s);
        deposit->setObjectName(u"closeShiftDeposit"_s);
        addRow(summaryGrid, body, u"+ ມັດຈຳໃບຮັບງານ"_s, deposit);
    }
    if (!t.debtCash.isZero()) {
        auto *debt = label(body, amount(t.debtCash) + u' ' + ccy, u"success"_s);
        debt->setObjectName(u"closeShiftDebt"_s);
        addRow(summaryGrid, body, u"+ ຮັບຊຳລະໜີ້"_s, debt);
    }
    addRow(summaryGrid, body, u"− ຈ່າຍເງິນສົດ"_s, label(body, amount(-t.cashExpenses) + u' ' + ccy, u"error"_s));
    layout->addLayout(summaryGrid);
    layout->addWidget(divider(body));
    auto *expectedRow = new QGridLayout;
    // Taken ready from the summary: the rows above explain the figure but are not added up here.
    auto *expectedLabel = label(body, amount(_summary.expectedCash) + u' ' + ccy, u"accent"_s);
    expectedLabel->setObjectName(u"closeShiftExpected"_s);
    addRow(expectedRow, body, u"ຕ້ອງມີໃນລິ້ນຊັກ ("_s + ccy + u')', expectedLabel);
    layout->addLayout(expectedRow);

    QStringList foreign;
    // Only positive amounts are listed. Baht is left out when the baht section below shows it, so
    // it does not appear twice; the other currencies are for information and get no count fields.
    for (const auto &[code, value] : t.foreignCash)
        if (value.isPositive() && !(code == QLatin1String("THB") && countsBaht()))
            foreign << u"   "_s + foreignSign(code) + u' ' + foreignAmountText(value) + u"  "_s + code;
    if (!foreign.isEmpty()) {
        auto *box = label(body, u"💱 ເງິນຕ່າງປະເທດໃນລິ້ນຊັກ:\n"_s + foreign.join(u'\n'), u"tintCard"_s);
        box->setObjectName(u"closeShiftForeign"_s);
        layout->addWidget(box);
    }
    layout->addWidget(label(body,
            u"ຍອດຂາຍລວມທຸກຊ່ອງທາງ "_s + amount(t.totalSales) + u' ' + ccy
                    + u" (QR/ໂອນ/ຕິດໜີ້ ບໍ່ເຂົ້າລິ້ນຊັກ)"_s,
            u"caption"_s));

    // Builds one row per value and registers it twice: `fields` leads from the value to its field
    // for the sums, _subtotals from the field to its own label for refresh(). Both entries are
    // made before textChanged is connected, so refresh() finds a label for each field it visits.
    const auto countRows = [this, body, layout](const QList<int> &values, const QString &currency,
                                   const QString &prefix, QMap<int, QLineEdit *> &fields) {
        auto *grid = new QGridLayout;
        for (int v : values) {
            auto *edit = new QLineEdit(body);
            edit->setObjectName(prefix + QString::number(v));
            edit->setPlaceholderText(u"0"_s);
            edit->setAlignment(Qt::AlignCenter);
            // Note counts are whole: a point cannot be typed, so no count is silently taken as 0.
            edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
            auto *sub = label(body, u"0"_s, u"muted"_s);
            sub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const int row = grid->rowCount();
            grid->addWidget(label(body, noteText(v, currency) + u"  ×  "_s), row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(sub, row, 2);
            fields.insert(v, edit);
            _subtotals.insert(edit, sub);
            connect(edit, &QLineEdit::textChanged, this, &CloseShiftDialog::refresh);
        }
        layout->addLayout(grid);
    };
    layout->addWidget(label(body, u"ນັບເງິນສົດໃນລິ້ນຊັກ (ໃສ່ຈຳນວນໃບ)"_s, u"strong"_s));
    countRows(kipNotes(), u"LAK"_s, u"count-kip-"_s, _kip);
    layout->addWidget(divider(body));
    auto *countedGrid = new QGridLayout;
    _counted = label(body, {}, u"strong"_s);
    _counted->setObjectName(u"closeShiftCounted"_s);
    addRow(countedGrid, body, u"ນັບໄດ້ຈິງ"_s, _counted);
    layout->addLayout(countedGrid);
    _result = label(body, {});
    _result->setObjectName(u"closeShiftResult"_s);
    _result->setAlignment(Qt::AlignCenter);
    layout->addWidget(_result);

    // Without baht in the shift _baht stays empty and _bahtCounted and _bahtResult stay null,
    // which is how refresh() knows to leave them alone.
    if (countsBaht()) {
        auto *section = new QWidget(body);
        section->setObjectName(u"closeShiftBaht"_s);
        auto *sl = new QVBoxLayout(section);
        sl->setContentsMargins(0, 8, 0, 0);
        sl->addWidget(divider(section));
        sl->addWidget(label(section, u"💱 ນັບເງິນບາດໃນລິ້ນຊັກ (ໃສ່ຈຳນວນໃບ/ຫຼຽນ)"_s, u"strong"_s));
        auto *g = new QGridLayout;
        addRow(g, section, u"ເງິນທອນບາດເລີ່ມກະ"_s,
                label(section, amount(bahtOf(_summary.shift.startForeign)) + u" ບາດ"_s));
        addRow(g, section, u"+ ຮັບບາດ − ທອນບາດ"_s,
                label(section, amount(bahtOf(t.foreignCash)) + u" ບາດ"_s, u"success"_s));
        addRow(g, section, u"ຕ້ອງມີໃນລິ້ນຊັກ (ບາດ)"_s, label(section, amount(bahtExpected()) + u" ບາດ"_s, u"accent"_s));
        sl->addLayout(g);
        layout->addWidget(section);
        // These rows land below `section`, not inside it, because countRows adds to the body's
        // layout; hiding `section` alone would leave the fields visible.
        countRows(bahtValues(), kBaht, u"count-thb-"_s, _baht);
        layout->addWidget(divider(body));
        auto *bg = new QGridLayout;
        _bahtCounted = label(body, {}, u"strong"_s);
        _bahtCounted->setObjectName(u"closeShiftBahtCounted"_s);
        addRow(bg, body, u"ນັບໄດ້ຈິງ (ບາດ)"_s, _bahtCounted);
        layout->addLayout(bg);
        _bahtResult = label(body, {});
        _bahtResult->setObjectName(u"closeShiftBahtResult"_s);
        _bahtResult->setAlignment(Qt::AlignCenter);
        layout->addWidget(_bahtResult);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 0);
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"closeShiftCancel"_s);
    auto *confirm = kit::makeButton(kit::ButtonKind::Primary, u"ປິດກະ"_s, card());
    confirm->setObjectName(u"closeShiftConfirm"_s);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 2);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { done(true); });
    // The first fill comes last: refresh() writes to _counted and _result without a null test, so
    // both must exist by now.
    refresh();
}

// Tests the float and the movement apart, not their sum: a float of 500 baht given out entirely as
// change (-500) leaves 0 expected, yet the baht is still counted.
bool CloseShiftDialog::countsBaht() const
{
    return !bahtOf(_summary.shift.startForeign).isZero()
            || !bahtOf(_summary.totals.foreignCash).isZero();
}

base::Money CloseShiftDialog::counted() const
{
    return countedIn(_kip, _summary.currency);
}

base::Money CloseShiftDialog::bahtCounted() const
{
    return countedIn(_baht, kBaht);
}

// The movement is already net of change and may be negative: a float of 1,000 and a movement of
// -300 expect 700.
base::Money CloseShiftDialog::bahtExpected() const
{
    return bahtOf(_summary.shift.startForeign) + bahtOf(_summary.totals.foreignCash);
}

// The condition is the one that built the baht fields, so THB is in the result exactly when the
// cashier had fields for it.
CloseShiftCount CloseShiftDialog::count() const
{
    CloseShiftCount c;
    c.counted = counted();
    if (countsBaht())
        c.countedForeign.insert(kBaht, bahtCounted());
    return c;
}

// Works everything out again whichever field changed. A row of 20,000 with 4 pieces shows 80,000,
// and clearing its field brings it back to 0 with no old value to subtract.
void CloseShiftDialog::refresh()
{
    const QString ccy = core::ccyWord(_summary.currency);
    for (auto it = _kip.begin(); it != _kip.end(); ++it)
        _subtotals[it.value()]->setText(amount(
                base::Money::fromDouble(double(it.key()), _summary.currency).times(double(pieces(it.value())))));
    for (auto it = _baht.begin(); it != _baht.end(); ++it)
        _subtotals[it.value()]->setText(
                amount(base::Money::fromDouble(double(it.key()), kBaht).times(double(pieces(it.value())))));
    _counted->setText(amount(counted()) + u' ' + ccy);
    showResult(_result, counted(), expected(), {}, ccy);
    if (_bahtCounted) {
        _bahtCounted->setText(amount(bahtCounted()) + u" ບາດ"_s);
        showResult(_bahtResult, bahtCounted(), bahtExpected(), u"ບາດ "_s, u"ບາດ"_s);
    }
}

// The counts are read from the dialog only when it ends with `ok`. The task is put in a local
// before it is awaited, as in BranchSwitch and for the same compiler reason.
QCoro::Task<std::optional<CloseShiftCount>> askCloseShift(QWidget *context, CloseShiftSummary summary)
{
    auto answer = dialogValue<CloseShiftCount>(new CloseShiftDialog(std::move(summary)), context,
            [](const CloseShiftDialog &d, bool ok) { return ok ? std::optional(d.count()) : std::nullopt; });
    co_return co_await std::move(answer);
}

} // namespace ui

#include "moc_close_shift_dialog.cpp"
