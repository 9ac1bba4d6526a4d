#pragma once

// The stock room's product dialogs: stock out, restock, the serial receive sheet, variant
// counts and the label copies prompt. Each dialog closes before its save; the save is one
// call of data::StockDesk, then a message bar, or the error dialog "ເກີດຂໍ້ຜິດພາດ" while the
// stock screen is still shown. Nothing is written when a dialog is cancelled. UI thread.

#include "core/catalogue/product.h"
#include "core/stock/stock_forms.h"
#include "ui/stock/stock_management_screen.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace base {
class Clock;
}

namespace core {
class ShopFinance;
}

namespace data {
class PosRepository;
class StockDesk;
} // namespace data

namespace ui {

// Hands the products to the label printing with the copies chosen (the label screen's flow).
using LabelPrintFn = std::function<QCoro::Task<>(QWidget *context, QString shopId,
        QList<core::Product> products, core::LabelCopies copies)>;

class StockDialogs : public std::enable_shared_from_this<StockDialogs>
{
public:
    // `repo`, `clock`, `finance` borrowed, outliving the dialogs; `print` may be empty.
    StockDialogs(data::PosRepository &repo, const base::Clock &clock, const core::ShopFinance &finance,
            QString shopId, LabelPrintFn print);

    // Each opens its dialog and returns at once.
    void stockOut(QWidget *screen, const core::Product &product);
    void restock(QWidget *screen, const core::Product &product);
    void receiveUnits(QWidget *screen, const core::Product &product);
    void variants(QWidget *screen, const core::Product &product);
    void printLabelsForOne(QWidget *screen, const core::Product &product);

    // The label copies prompt; `done` hears the answer, never on cancel.
    static void askCopies(QWidget *context, std::function<void(core::LabelCopies)> done);
    // The lot prompt of the variant dialog; `done` hears the number (0 for none typed).
    static void askNumber(QWidget *context, std::function<void(qint64)> done);

    // Fills the screen's stock hooks with these dialogs.
    static void install(const std::shared_ptr<StockDialogs> &dialogs, StockManagementScreen::Actions &actions);

private:
    // The stock room's changes over the shop's store, in the shop's currency.
    data::StockDesk desk() const;

    data::PosRepository &_repo;
    const base::Clock &_clock;
    const core::ShopFinance &_finance;
    QString _shopId;
    LabelPrintFn _print;
};

} // namespace ui
