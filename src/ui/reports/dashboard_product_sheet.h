#pragma once

// The all-product sales sheet the best sellers' "ເບິ່ງທັງໝົດ ›" opens: every product of the
// period with its quantity and revenue, searchable by name (lower-cased, not trimmed) and
// sorted by quantity or revenue; the summary counts every row whatever the search. The rows
// are fixed when it opens. A bottom sheet at 88 % of the window. Event-loop thread.
//
// Object names: "productSheetSearch", "productSheetByQty", "productSheetByRev",
// "productSheetSummary", "productSheetRow" (its "productSheetRank", "productSheetQty"),
// "productSheetEmpty", "productSheetClose".

#include "core/reports/dashboard_body.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

class DashboardProductSheet : public ModalDialog
{
    Q_OBJECT
public:
    DashboardProductSheet(std::vector<core::dashboard::RankRow> rows, QString ccySign);

private:
    void render();

    std::vector<core::dashboard::RankRow> _rows;
    QString _ccySign;
    QString _query;
    bool _byQty = true;
    QLineEdit *_search;
    QPushButton *_byQtyChip;
    QPushButton *_byRevChip;
    QWidget *_list = nullptr;
    QVBoxLayout *_listHolder;
};

} // namespace ui
