#pragma once

// One storefront order in full inside the orders desk's bottom sheet: header with print and
// share, the sale-record warning, recipient, shipping, edit history, items, payment and status
// history, and the action bar of its status. It reads the order again from the store at every
// change of the orders, so it always shows the stored copy; its buttons hand the actions to
// the desk's model. Keys: "detail-no", "detail-status", "detail-print", "detail-share",
// "detail-fix", "detail-courier", "detail-deposit", "detail-collect", "detail-items",
// "order-edit", "detail-action-<code>", "detail-actions".

#include "base/json.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace ui {

class OnlineOrdersModel;

// The buttons of a status: (action code, text), primary and secondary.
struct OnlineDetailActions
{
    std::vector<std::pair<QString, QString>> primary;
    std::vector<std::pair<QString, QString>> secondary;
};
OnlineDetailActions onlineDetailActionsOf(const base::Json &order);

class OnlineOrderDetail : public QWidget
{
    Q_OBJECT
public:
    OnlineOrderDetail(OnlineOrdersModel &model, QString id, QWidget *parent = nullptr);

    // Prints labels of the given orders (the desk's label printing).
    std::function<void(std::vector<base::Json>)> onPrint;

    const base::Json &order() const { return _order; }
    bool working() const;
    // Runs an action through the desk; busy until it ends.
    void act(const QString &action);
    // Fetches the full order for its transfer slip.
    void loadSlip();
    bool loadingSlip() const { return _loadingSlip; }
    const std::optional<QString> &slip() const { return _slip; }
    // Blocks (asking first) or unblocks cash on delivery for the buyer's phone / the device.
    void setPhoneBlocked(bool on);
    void setIpBlocked(bool on);
    // Opens the shipping edit page over the sheet; a saved edit pulls and offers a new label.
    void edit();
    // What a saved edit returned, while its bar shows (8 seconds).
    const std::optional<base::Json> &editedOrder() const { return _edited; }

Q_SIGNALS:
    // The share button: the tracking text to hand to the buyer.
    void shareRequested(const QString &text);

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildBody(QWidget *parent);
    QWidget *buildActionBar(QWidget *parent);
    QWidget *buildBuyerBox(QWidget *parent);
    QWidget *buildDeviceBox(QWidget *parent);
    QWidget *buildSlip(QWidget *parent);
    // After a block list change: the sheet and the cards follow, then the message.
    void blockChanged(const QString &message);

    OnlineOrdersModel &_model;
    QString _id;
    base::Json _order;
    bool _busy = false;
    bool _rebuildQueued = false;
    bool _loadingSlip = false;
    std::optional<QString> _slip;
    std::optional<base::Json> _edited;
    quint64 _editedSerial = 0;
    QVBoxLayout *_column;
    QWidget *_content = nullptr;
    // Rows the buyer's links, boxes, courier logo and slip are added to.
    QHBoxLayout *_phoneRow = nullptr;
    QVBoxLayout *_boxes = nullptr;
    QHBoxLayout *_courierRow = nullptr;
    QVBoxLayout *_slipBox = nullptr;
};

} // namespace ui
