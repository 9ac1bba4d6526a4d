#pragma once

// Members who owe from sales on credit: the total and the number of debtors over all of them,
// a search by name or phone, one card per debtor (largest debt first) with "ຮັບເງິນ"; a tap on
// a card opens the debtor's statement (the ledger, newest first, following changes), and
// "ຮັບເງິນ" takes a payment in kip or, where the shop takes baht, in baht at the rate read
// when the screen opened. Keys: "debtTotal", "debtCount", "debtSearch", "debtEmpty", cards
// "debtCard-" + id with "debtName", "debtLine", "debtCollect"; the statement "debtStatement"
// with "statementBalance", "statementEmpty", rows "statementRow<i>" with "statementAmount",
// "statementWhen"; the payment dialog "debtCollectDialog" with "collectOwed", "collectAmount",
// "collectKip", "collectBaht", "collectBahtLine", "collectCash", "collectTransfer",
// "collectCancel", "collectConfirm". Below the debtors, a member paid past the debt (two
// counters took a payment for it at once) has a card "debtOverpaid-" + id with "debtName",
// "debtOverpaidLine" (the amount) and "debtOverpaidNote" (kOverpaidNote), opening the
// statement. Event-loop thread.

#include "data/membership/member_book.h"

#include <QCoro/QCoroTask>

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace base {
class Prefs;
}

namespace ui {

namespace kit {
class LaoLabel;
}

class DebtScreen : public QWidget
{
public:
    // Balances are read in `currency`, the shop's base currency.
    DebtScreen(data::PosRepository &repo, const base::Clock &clock, const base::Prefs &prefs,
            QString currency, QWidget *parent = nullptr);

    double rate() const { return _rate; }
    void rebuild();
    void openStatement(const core::Member &member);
    void openCollect(const core::Member &member);

    static inline const QString kOverpaidNote = QStringLiteral(
            "ຮັບຊຳລະຈາກຫຼາຍເຄື່ອງພ້ອມກັນ ເກີນຍອດໜີ້ — ເຈົ້າຂອງຮ້ານກວດ: ທອນເງິນຄືນລູກຄ້າ ຫຼື ເກັບໄວ້ຫັກໜີ້ຄັ້ງຕໍ່ໄປ");

private:
    QWidget *makeCard(const core::Member &member, QWidget *parent);
    QWidget *makeOverpaidCard(const core::Member &member, QWidget *parent);

    data::MemberBook _book;
    double _rate = 0;
    QLineEdit *_search;
    kit::LaoLabel *_total;
    kit::LaoLabel *_count;
    QWidget *_listBox;
    QVBoxLayout *_list;
};

} // namespace ui
