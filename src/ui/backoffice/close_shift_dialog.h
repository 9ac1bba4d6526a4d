#pragma once

// The cash count at the end of a shift: what the drawer should hold (start float, cash sales,
// held-bill deposits, cash expenses), the kip notes counted piece by piece, and the baht
// notes and coins when the shift holds baht, with the counted totals and the differences
// following every keystroke. The dialog stores nothing: "ປິດກະ" gives the counts back (baht
// only when baht was counted, also when that count is 0); "ຍົກເລີກ" or a tap outside gives
// nothing. Nothing is validated: an empty field or one that is not a whole number counts 0
// pieces. Keys: closeShiftDialog, closeShiftExpected, closeShiftDeposit, closeShiftForeign,
// closeShiftCounted, closeShiftResult, closeShiftBaht, closeShiftBahtCounted,
// closeShiftBahtResult, count-kip-<note>, count-thb-<value>, closeShiftCancel,
// closeShiftConfirm. Event-loop thread.

#include "ui/backoffice/shift_manager.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>

#include <optional>

class QLabel;
class QLineEdit;

namespace ui {

// The reading of a counted difference: equal, over or short.
enum class CountResult { Equal, Over, Short };
CountResult countResult(const base::Money &counted, const base::Money &expected);
// "ພໍດີ ✓", "ເກີນ 1,500" or "ຂາດ 50,000" (the shortfall without its sign) for counted minus
// expected, followed by a blank and `unit` when one is given.
QString countResultText(const base::Money &diff, const QString &unit = {});
// The theme role of a result box or pill: "countEqual", "countOver", "countShort".
QString countResultRole(CountResult result);
// A foreign amount: whole when it has no fraction, else two decimals; no groups.
QString foreignAmountText(const base::Money &v);

class CloseShiftDialog : public ModalDialog
{
    Q_OBJECT
public:
    static const QList<int> &kipNotes(); // 100000 ... 500
    static const QList<int> &bahtValues(); // 1000 ... 1

    explicit CloseShiftDialog(CloseShiftSummary summary);

    // In the base currency (core::ShopCurrency).
    base::Money counted() const;
    base::Money expected() const { return _summary.expectedCash; }
    bool countsBaht() const;
    base::Money bahtCounted() const;
    base::Money bahtExpected() const;
    // The counts as "ປິດກະ" gives them.
    CloseShiftCount count() const;

private:
    void refresh();

    CloseShiftSummary _summary;
    QMap<int, QLineEdit *> _kip;
    QMap<int, QLineEdit *> _baht;
    QMap<QLineEdit *, QLabel *> _subtotals;
    QLabel *_counted;
    QLabel *_result;
    QLabel *_bahtCounted = nullptr;
    QLabel *_bahtResult = nullptr;
};

QCoro::Task<std::optional<CloseShiftCount>> askCloseShift(QWidget *context, CloseShiftSummary summary);

} // namespace ui
