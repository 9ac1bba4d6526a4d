#pragma once

// The float a shift starts with: the base-currency start cash, a baht float when the shop
// also takes baht (base currency kip, `multi_currency` on and a baht rate above 0), and the
// branch the shift is worked at, chosen among the shop's active branches as they change. The
// dialog writes nothing; it gives its values back or nothing when cancelled. Keys:
// openShiftDialog, openShiftCash, openShiftBaht, openShiftBranch, openShiftNoBranch,
// openShiftCancel, openShiftConfirm. Event-loop thread.

#include "ui/backoffice/shift_manager.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QMetaObject>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace base {
class Prefs;
}

namespace data {
class PosRepository;
}

namespace ui {

class OpenShiftDialog : public ModalDialog
{
    Q_OBJECT
public:
    OpenShiftDialog(
            data::PosRepository &repo, const base::Prefs &prefs, const core::ShopFinance &finance);
    ~OpenShiftDialog() override;

    // What "ເປີດກະ" gives for the fields as they are now.
    OpenShiftInput input() const;

private:
    void reloadBranches();

    data::PosRepository &_repo;
    const core::ShopFinance &_finance;
    QLineEdit *_cash;
    QLineEdit *_baht = nullptr;
    QComboBox *_branch;
    QLabel *_noBranch;
    QMetaObject::Connection _watch;
};

// Shows the dialog; none when it was dismissed or no root window could show it.
QCoro::Task<std::optional<OpenShiftInput>> askOpenShift(QWidget *context, data::PosRepository &repo,
        const base::Prefs &prefs, const core::ShopFinance &finance);

} // namespace ui
