#pragma once

// The page for entering a sale of an earlier day: the bill's date and time with quick days,
// the lines (picked products) or one lump sum, how it was paid, whether stock goes out, a
// note, and the bills saved during this visit with their immediate void. The success bar of
// a save offers "ຍົກເລີກ" and stays until it is acted on or closed. Rules live in
// BackdatedSaleModel and core/sale/backdated_bill.h.
// Keys: backdatedSaleScreen, backdatedBack, backdatedWhenRow, backdatedWhenText,
// backdatedQuick1/2/7, backdatedModeItems, backdatedModeLump, backdatedPickButton,
// backdatedNoLines, backdatedLine (one per line: backdatedLineMinus, backdatedLineQty,
// backdatedLinePlus, backdatedLineTotal), backdatedLumpTotal, backdatedLumpCost,
// backdatedCash, backdatedTransfer, backdatedDeductStock, backdatedNote, backdatedSavedCard,
// backdatedSavedRow (one per entry with its "orderId": backdatedSavedTime, backdatedSavedSub,
// backdatedSavedTotal, backdatedSavedVoid), backdatedTotal, backdatedSave,
// backdatedSuccessBar (backdatedSuccessText, backdatedSuccessUndo, backdatedSuccessClose).

#include <QCoro/QCoroTask>

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace ui {

class BackdatedSaleModel;

class BackdatedSaleScreen : public QWidget
{
    Q_OBJECT
public:
    // `staffName` is recorded as the bills' cashier and author.
    BackdatedSaleScreen(data::PosRepository *repo, QString staffName, QString currency,
            base::Clock &clock, QWidget *parent = nullptr);

    BackdatedSaleModel *model() const { return _model; }

    // The success bar's display time; it stays past it until acted on or closed.
    static constexpr int successDurationMs = 6000;

private:
    void build();
    void refresh();
    void refreshLines();
    void refreshSaved();
    void showMessage(const QString &text);
    void showSuccess(const QString &text);
    void hideSuccess();
    void openPicker();
    void voidEntry(int index);
    QCoro::Task<> pickWhen();
    QCoro::Task<> save();

    BackdatedSaleModel *_model;
    QLabel *_whenText = nullptr;
    QPushButton *_quick[3] = {};
    QPushButton *_modeItems = nullptr;
    QPushButton *_modeLump = nullptr;
    QWidget *_itemPane = nullptr;
    QWidget *_lumpPane = nullptr;
    QLabel *_noLines = nullptr;
    QVBoxLayout *_lineRows = nullptr;
    QLineEdit *_lumpTotal = nullptr;
    QLineEdit *_lumpCost = nullptr;
    QPushButton *_cash = nullptr;
    QPushButton *_transfer = nullptr;
    QCheckBox *_deduct = nullptr;
    QLineEdit *_note = nullptr;
    QWidget *_savedCard = nullptr;
    QVBoxLayout *_savedRows = nullptr;
    QLabel *_total = nullptr;
    QPushButton *_save = nullptr;
    QWidget *_successBar = nullptr;
    QLabel *_successText = nullptr;
};

} // namespace ui
