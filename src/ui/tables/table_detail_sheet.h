#pragma once

// The detail sheet of one table of the monitor: its rounds with their lines (quantities
// changed, lines deleted and add-ons added straight into the stored rounds), its seat clock
// and service charges, the live total, and the table's actions. It keeps no state of its own:
// it is rebuilt from the table's live rounds and the monitor's clocks, and only the live total
// follows the one-second ticker. Move, merge, check bill and settle are requests to whoever
// handles them. Keys: table-detail, table-free, table-close, table-order-food,
// table-detail-title, table-detail-close, table-move, table-merge, table-hint,
// table-round-<n>, table-round-time-<n>, table-line-<n>-<i>, table-line-detail-<n>-<i>,
// table-minus-<n>-<i>, table-qty-<n>-<i>, table-plus-<n>-<i>, table-line-total-<n>-<i>,
// table-delete-<n>-<i>, table-addon-<i>-<product id>, table-bill-total, table-order-more,
// table-check-bill, table-pull. UI thread.

#include "core/docstore/document_snapshot.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "core/sale/cart_item.h"
#include "core/tables/table_bills.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace core {
class SeatTicker;
}

namespace ui {

class TableMonitorModel;

class TableDetailSheet : public ModalDialog
{
    Q_OBJECT

public:
    TableDetailSheet(TableMonitorModel &model, QString tableName);
    ~TableDetailSheet() override;

    const QString &tableName() const { return _tableName; }
    // The merged lines of every round, in round and line order.
    QList<core::CartItem> mergedLines() const;
    // The table's rounds as last answered (ascending id); none before the first answer.
    const std::optional<std::vector<core::DocumentSnapshot>> &rounds() const { return _rounds; }

Q_SIGNALS:
    void moveRequested(const QString &tableName);
    void mergeRequested(const QString &tableName);
    void checkBillRequested(const QString &tableName);
    void pullRequested(const QString &tableName);

protected:
    int cardHeightForWidth(int width) const override;

private:
    void rebuild();
    void buildFree(QVBoxLayout *col);
    void buildFull(QVBoxLayout *col);
    QWidget *roundHeader(const base::Json &round, int number, QWidget *parent) const;
    QWidget *lineRow(const QString &roundId, int number, int index, const core::CartItem &line,
            QWidget *parent);
    void refreshTotal();
    void orderMore();
    QCoro::Task<> addOn(core::CartItem line, QString title);

    QPointer<TableMonitorModel> _model;
    core::SeatTicker *_ticker; // the monitor's, living as long as the program
    QString _tableName;
    QString _key;
    QString _label;
    QString _currency; // the shop's base currency, of the rounds
    std::optional<std::vector<core::DocumentSnapshot>> _rounds;
    core::TableSheetState _state;
    core::SnapshotListener _listener;
    QWidget *_content = nullptr;
    QLabel *_total = nullptr;
};

} // namespace ui
