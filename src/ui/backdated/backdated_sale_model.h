#pragma once

// The state of the back-dated sale screen: the bill's date and time, its lines or lump sum,
// payment method, stock choice and note, and the bills saved during this visit. Saving and
// voiding write through the shop's repository synchronously; a store failure reaches the
// caller with the form left as it was. Owned by BackdatedSaleScreen; borrows the repository
// and the clock; event-loop thread.
//
// Invariants:
//  1. A save that throws changes no state of the form: lines, amounts and note stay for
//     another try, and no entry is added to the saved list.
//  2. A void is one call into the repository (the status and every line's stock in one
//     transaction): when it fails nothing of it is written and the entry stays unvoided for
//     another try, so no line's stock comes back twice.

#include "core/sale/cart_item.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace ui {

class BackdatedSaleModel : public QObject
{
    Q_OBJECT
public:
    // One bill saved during this visit.
    struct Saved
    {
        QString id; // "BKD-…"
        QDateTime when;
        base::Money total;
        bool deductStock = false; // decides whether its void puts stock back
        QList<core::CartItem> lines;
        bool voided = false;
    };

    // A row of the confirmation before a save.
    struct ConfirmRow
    {
        QString key; // names the row's value label
        QString label;
        QString value;
        bool emphasised = false;
    };

    // `staffName` is stored as the bill's cashier and author and as the stock movements' user.
    // Amounts are in `currency`, the shop's base currency.
    BackdatedSaleModel(data::PosRepository *repo, QString staffName, QString currency,
            base::Clock &clock, QObject *parent = nullptr);

    QString staffName() const { return _staffName; }
    const QString &currency() const { return _currency; }
    QDateTime now() const;

    // --- Date and time ---
    QDateTime when() const { return _when; }
    // Takes `wanted`, or now with the refusal message when `wanted` is in the future.
    void setWhen(const QDateTime &wanted);
    // The day `days` back at the current hour and minute.
    void quick(int days);
    bool isQuickSelected(int days) const;
    // The picker's answer: the date with the picked time, or the current hour and minute.
    void applyPicked(QDate date, std::optional<QTime> time);
    QDate earliestDate() const; // now − 365 days
    QDate latestDate() const; // today

    // --- Bill ---
    bool itemMode() const { return _itemMode; }
    void setItemMode(bool on);
    QString method() const { return _method; } // "Cash" or "Transfer"
    void setMethod(const QString &method);
    bool deductStock() const { return _deductStock; }
    void setDeductStock(bool on);
    const QList<core::CartItem> &lines() const { return _lines; }
    void addProduct(const core::Product &product);
    void bump(int index, int step);
    QString lumpTotalText() const { return _lumpTotal; }
    void setLumpTotalText(const QString &text);
    QString lumpCostText() const { return _lumpCost; }
    void setLumpCostText(const QString &text) { _lumpCost = text; }
    QString note() const { return _note; }
    void setNote(const QString &text) { _note = text; }

    base::Money total() const;
    bool canSave() const { return total().isPositive(); }
    // Why a save cannot start, or none.
    std::optional<QString> saveBlock() const;
    // The lines a save writes, copies that later edits cannot change.
    QList<core::CartItem> billLines() const;
    std::vector<ConfirmRow> confirmation(const QList<core::CartItem> &lines) const;

    // Saves `lines` as a bill at when(); returns the success message. Throws the store's
    // failure (invariant 1).
    QString save(const QList<core::CartItem> &lines);

    // --- Saved this visit, newest first ---
    const QList<Saved> &savedBills() const { return _saved; }
    // Voids the entry; false when it was voided already. Throws the store's failure
    // (invariant 2).
    bool voidSaved(int index);

    const std::vector<core::Product> &products() const { return _products; }

    // Amount text: whole, grouped, and with the shop's currency word.
    static QString money(const base::Money &amount);
    // "24,000 ກີບ" in the shop's currency.
    QString moneyWithWord(const base::Money &amount) const;
    // A product's price as its line takes it (rounded once), with the currency word.
    QString priceWithWord(const core::Product &product) const;
    static QString voidedMessage(); // "ຍົກເລີກບິນແລ້ວ — ຍອດຂາຍບໍ່ນັບໃບນີ້"

Q_SIGNALS:
    void changed();
    // A plain message for the message bar.
    void messageRequested(const QString &text);
    // A save cleared the amount and note fields.
    void fieldsCleared();

private:
    void reloadProducts();

    data::PosRepository *_repo;
    QString _staffName;
    QString _currency;
    base::Clock &_clock;
    QDateTime _when;
    std::vector<core::Product> _products;
    bool _itemMode = true;
    QString _method = QStringLiteral("Cash");
    bool _deductStock = false;
    QList<core::CartItem> _lines;
    QString _lumpTotal;
    QString _lumpCost;
    QString _note;
    QList<Saved> _saved;
};

} // namespace ui
