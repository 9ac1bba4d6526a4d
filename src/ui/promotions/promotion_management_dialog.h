#pragma once

// The shop's promotions: one card each (name, status, summary, the on/off switch, edit and
// delete), an empty state, and the button that adds one. The list is read from the store at
// each drawing and drawn again on every change of "promotions", so what this dialog writes
// and what synchronisation brings show alike; a document that cannot be read shows as an
// unreadable row the user may delete, and the rest of the list still shows. Statuses are
// taken at the clock's now when drawn. Opened with open(); event-loop thread.
// Keys: promoDialog, promoClose, promoList, promoEmpty, promoCard (property promoId),
// promoName, promoStatus (property status), promoSummary, promoSwitch, promoEdit,
// promoDelete, promoUnreadable, promoAdd, promoDeleteDialog.

#include "core/catalogue/product.h"
#include "core/checkout/promotion.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace ui {

class PromotionEditorSheet;

class PromotionManagementDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `repo` is the shop's and must outlive the dialog; `products` are the counter's; amounts
    // are in `currency`, the shop's base currency.
    PromotionManagementDialog(data::PosRepository *repo, QList<core::Product> products,
            base::Clock &clock, QString currency);

    // The editor sheet, for a new promotion without `existing`.
    PromotionEditorSheet *openEditor(std::optional<core::Promotion> existing = std::nullopt);
    // Asks, then deletes the document `id`.
    void confirmDelete(const QString &id, const QString &name);

protected:
    int cardHeightForWidth(int width) const override;

private:
    void reload();
    QWidget *promotionCard(const core::Promotion &promotion);
    QWidget *unreadableRow(const QString &id);
    void setActive(const QString &id, bool on);

    data::PosRepository *_repo;
    QList<core::Product> _products;
    base::Clock &_clock;
    QString _currency;
    QWidget *_scroll;
    QWidget *_listHost;
    QVBoxLayout *_list;
    QWidget *_empty;
};

} // namespace ui
