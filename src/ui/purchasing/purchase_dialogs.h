#pragma once

// The dialog kit of the purchasing forms: a titled dialog at most 600 wide whose content
// scrolls, with the reason of a refusal between the content and the actions (in view however
// far the content is scrolled), a form of text fields checked on "ບັນທຶກ"
// (core::purchasing::checkForm; required fields marked, each failing one told under itself), a choice
// among options, and a product picker with a case-blind search. Each opens over the root
// window and completes when it closes, with nothing when it was cancelled; none runs a
// nested event loop.

#include "core/catalogue/product.h"
#include "core/purchasing/purchase_forms.h"
#include "core/purchasing/settlement.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <map>
#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ui::kit {
class LaoLabel;
}

namespace ui::purchasing {

class PurchaseDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit PurchaseDialog(const QString &title);

    // The scrolling column of the dialog's content.
    QVBoxLayout *content() const { return _content; }
    // The row of the actions under the content: side by side at the end of the row, or one
    // under the other while the card is too narrow for them in one row.
    QHBoxLayout *actions() const { return _actions; }
    // The refusal line above the actions, hidden while it has no text.
    kit::LaoLabel *error() const { return _error; }
    void setError(const std::optional<QString> &text);
    // Scrolls the content so `widget` (a part of it) is in view.
    void bringIntoView(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitActions();

    QScrollArea *_scroll;
    QVBoxLayout *_content;
    kit::LaoLabel *_error;
    QHBoxLayout *_actions;
};

// The form's fields: key to label, in `spec.keys` order.
QCoro::Task<std::optional<std::map<QString, QString>>> form(QWidget *context, QString title,
                                                            core::purchasing::FormSpec spec,
                                                            std::map<QString, QString> labels);

using ChoiceOption = core::purchasing::Choice;
// With no option only the message bar "ຍັງບໍ່ມີລາຍການໃຫ້ເລືອກ" shows; one option still asks.
QCoro::Task<std::optional<QString>> choose(QWidget *context, QString title, std::vector<ChoiceOption> options);

// 520 × 420, the search focused; each product with its stock ("#,##0"), red below 0.
QCoro::Task<std::optional<core::Product>> pickProduct(QWidget *context, std::vector<core::Product> products);

} // namespace ui::purchasing
