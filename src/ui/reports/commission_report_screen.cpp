/*
 * Keeps a live query on a shop's orders for a period and shows the commissions tallied from it.
 * Each change of period goes through setRange(), which stores the bounds, updates the strip and
 * calls watch() to replace the listener. From then on each snapshot is tallied afresh and passed
 * to showReport(), while failures go to showError(). Loading, error, empty and report views all
 * take turns in the single _body slot under the bar and the strip, so whichever comes last is what
 * the user sees.
 */
#include "ui/reports/commission_report_screen.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/dialogs/date_range_picker.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/layout_slots.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/shades.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Gives the error and empty views their shared form: one centred label that fills the body slot,
// found by its key.
QWidget *commissionCentred(const QString &text, const QString &key, kit::Tone tone, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, tone, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

CommissionReportScreen::CommissionReportScreen(const QString &shopId, QString currency,
        core::FirebaseFirestore &docs, base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _shopId(shopId)
    , _currency(std::move(currency))
    , _docs(docs)
    , _clock(clock)
{
    setObjectName(u"commissionReportScreen"_s);
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, u"commissionBack"_s, u"ຄ່າຄອມພນັກງານ (ລ້າງລົດ)"_s);
    auto *pick = kit::makeIconButton(u"commissionPick"_s, u"date_range"_s, AppColors::textStrong(), bar.bar);
    bar.row->addWidget(pick);
    _outer->addWidget(bar.bar);
    _rangeText = new kit::LaoLabel(kit::Tone::Strong, this);
    _rangeText->setObjectName(u"commissionRange"_s);
    kit::setRole(_rangeText, kit::bannerRole(kit::Shade::Blue));
    _outer->addWidget(_rangeText);
    connect(pick, &QToolButton::clicked, this, &CommissionReportScreen::pickRange);

    // The clock is read once, so both bounds belong to the same day even if midnight passes during
    // construction.
    const QDateTime now = _clock.nowLocal();
    setRange(QDateTime(now.date(), QTime(0, 0)), now);
}

CommissionReportScreen::~CommissionReportScreen() = default;

// Both bounds are inclusive. They must be stored before watch(), which builds its query from the
// members, and _rangeText must already exist; the constructor therefore calls this last.
void CommissionReportScreen::setRange(const QDateTime &start, const QDateTime &end)
{
    _start = start;
    _end = end;
    _rangeText->setWrappedText(u"ຊ່ວງ: %1 – %2  (ແຕະ 📅 ເພື່ອປ່ຽນ)"_s.arg(
            start.toString(u"dd/MM/yy"_s), end.toString(u"dd/MM/yy"_s)));
    watch();
}

void CommissionReportScreen::pickRange()
{
    // Tomorrow is the last day on offer.
    const QDate last = _clock.nowLocal().addSecs(24 * 3600).date();
    // The current end is capped at the last selectable day, so the picker doesn't open with a date
    // outside its own limits after setRange() was given a later one.
    auto *picker = new kit::DateRangePicker(QDate(2023, 1, 1), last, _start.date(), std::min(_end.date(), last));
    // The handler reads the chosen range from the dialog, so it holds a guarded pointer and does
    // nothing if the dialog is already gone or was cancelled.
    QPointer<kit::DateRangePicker> dialog(picker);
    connect(picker, &ModalDialog::finished, this, [this, dialog](bool ok) {
        if (!ok || !dialog)
            return;
        const auto [from, to] = dialog->range();
        // The picker yields bare dates, so times are added: choosing 1 to 3 May gives 1 May
        // 00:00:00 to 3 May 23:59:59. Using midnight for the end as well would cut off the last
        // day's orders.
        setRange(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)));
    });
    picker->open(this);
}

void CommissionReportScreen::watch()
{
    // The old listener goes first, so that results for the previous period don't land on top of
    // the new one; the loading pane then replaces the old figures until the first snapshot
    // arrives.
    _listener.cancel();
    kit::replaceBody(_outer, _body, makeLoadingPane(this, u"commissionLoading"_s));

    core::Query::Where period;
    // Orders carry their time as epoch milliseconds in dateMs, so the bounds are converted to the
    // same unit to be compared as numbers.
    period.isGreaterThanOrEqualTo = base::Json(_start.toMSecsSinceEpoch());
    period.isLessThanOrEqualTo = base::Json(_end.toMSecsSinceEpoch());
    try {
        const core::Query query = _docs.collection(u"shops/%1/orders"_s.arg(_shopId))
                                          .where(u"dateMs"_s, period)
                                          .orderBy(u"dateMs"_s, core::Query::Direction::Descending)
                                          .limit(core::CommissionReport::kLimit);
        // Kept in a member, as is the listener, because the live query has to go on after this
        // function returns.
        _watch = query.snapshots();
        _listener = _watch->listen(
                this,
                [this](const core::QuerySnapshot &snap) {
                    // A snapshot holds the full current result, not just what changed, so the
                    // tally starts from nothing each time and no order is counted twice.
                    std::vector<base::Json> orders;
                    orders.reserve(snap.docs().size());
                    for (const core::QueryDocumentSnapshot &doc : snap.docs())
                        orders.push_back(doc.data());
                    showReport(core::CommissionReport::tally(orders, _currency));
                },
                [this](std::exception_ptr error) {
                    // An exception_ptr can't be read directly; rethrowing it is the way to reach
                    // the message.
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception &e) {
                        showError(base::errorText(e));
                    }
                });
    } catch (const std::exception &e) {
        // Reached when the query can't be set up at all; errors that come later arrive through the
        // listener's error handler instead.
        base::logLine(u"Commission report: no live query: "_s + base::errorText(e));
        showError(base::errorText(e));
    }
}

void CommissionReportScreen::showError(const QString &text)
{
    kit::replaceBody(_outer, _body, commissionCentred(u"ຜິດພາດ: "_s + text, u"commissionError"_s, kit::Tone::Error, this));
}

// Rebuilds the whole view for each snapshot, so an order added or changed while the screen is open
// shows up without a reload, though the new scroll area begins at the top.
void CommissionReportScreen::showReport(const core::CommissionReport &report)
{
    // Tests the workers, not the bills: the message says that no bill in the period names a
    // worker.
    if (report.workers.empty()) {
        kit::replaceBody(_outer, _body,
                commissionCentred(u"ບໍ່ມີບິນທີ່ລະບຸພະນັກງານໃນຊ່ວງນີ້"_s, u"commissionEmpty"_s, kit::Tone::Muted, this));
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    // The figures below then cover only part of the period. The 3000 in the text is written out by
    // hand, so it has to be changed along with CommissionReport::kLimit.
    if (report.limitReached) {
        auto *warning = new kit::LaoLabel(
                u"⚠ ຊ່ວງນີ້ມີບິນຫຼາຍກວ່າ 3000 ໃບ — ຍອດລຸ່ມນີ້ນັບແຕ່ 3000 ໃບລ່າສຸດ. ກະລຸນາແບ່ງເບິ່ງເປັນຊ່ວງສັ້ນລົງ"_s,
                kit::Tone::Strong, inner);
        warning->setObjectName(u"commissionWarning"_s);
        kit::setRole(warning, kit::bannerRole(kit::Shade::Amber));
        list->addWidget(warning);
    }
    auto *summary = new kit::Card(inner, kit::Card::Look::Tint);
    auto *sumRow = new QHBoxLayout;
    auto *bills = new kit::LaoLabel(u"ລວມ %1 ຄັນ"_s.arg(report.bills), kit::Tone::Strong, summary);
    bills->setObjectName(u"commissionBills"_s);
    sumRow->addWidget(bills, 1);
    auto *total =
            new kit::LaoLabel(u"ຄ່າຄອມ %1 %2"_s.arg(report.commission.format(),
                                      core::ccyWord(_currency)),
                    kit::Tone::Accent, summary);
    total->setObjectName(u"commissionTotal"_s);
    sumRow->addWidget(total);
    summary->body()->addLayout(sumRow);
    list->addWidget(summary);

    const QString word = core::ccyWord(_currency);
    // Cards follow the report's own order, and the index goes into the object name, so
    // commissionWorker0 is the first worker listed.
    for (size_t i = 0; i < report.workers.size(); ++i) {
        const core::WorkerCommission &w = report.workers[i];
        auto *card = new kit::Card(inner, kit::Card::Look::Outlined);
        card->setObjectName(u"commissionWorker%1"_s.arg(i));
        auto *row = new QHBoxLayout;
        // The round badge holds the worker's bill count, the same number that opens the line under
        // the name.
        auto *count = new kit::IconBadge(QString::number(w.bills), -1, card);
        count->setColors(AppColors::infoDark(), AppColors::onFill());
        count->setFixedSize(36, 36);
        row->addWidget(count);
        auto *text = new QVBoxLayout;
        auto *name = new kit::LaoLabel(w.name, kit::Tone::Strong, card);
        name->setObjectName(u"workerName"_s);
        text->addWidget(name);
        auto *line = new kit::LaoLabel(
                u"%1 ຄັນ · ຍອດຂາຢ %2 %3"_s.arg(w.bills).arg(w.sales.format(), word),
                kit::Tone::Muted, card);
        line->setObjectName(u"workerLine"_s);
        text->addWidget(line);
        row->addLayout(text, 1);
        auto *commission = new kit::LaoLabel(
                w.commission.format() + u' ' + word, kit::Tone::Success, card);
        commission->setObjectName(u"workerCommission"_s);
        QFont bold = commission->font();
        bold.setBold(true);
        commission->setFont(bold);
        row->addWidget(commission);
        card->body()->addLayout(row);
        list->addWidget(card);
    }
    list->addStretch(1);
    // inner was created without a parent; the scroll area takes ownership here, once the list is
    // complete.
    scroll->setWidget(inner);
    kit::replaceBody(_outer, _body, scroll);
}

} // namespace ui
