#pragma once

// The shop's change history: the device's entries still waiting to be sent on top (marked
// "ລໍສົ່ງ"), then the server's entries page by page as the list nears its end, with a
// search field, kind chips, a reload that sends the waiting entries first, and a red band for
// a failed load. Opening sends the waiting entries without waiting and loads the first page.
// Keys: "auditReload", "auditSearch", "auditKind0".."auditKind4", "auditError", "auditEmpty",
// "auditLoading", "auditList", cards "audit-" + id. The waiting entries are those of the
// device's change log handed in; without one there are none. Event-loop thread.

#include "core/catalogue/category_def.h"
#include "data/audit/audit_log_query.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace core {
class CategoryStore;
}

namespace data {
class AuditLog;
}

namespace ui {

namespace kit {
class LaoLabel;
}

class AuditLogScreen : public QWidget
{
public:
    // `audit` outlives the screen; a flush it started may end after it. `categories`, when
    // given, outlives the screen too: a category change reads with the categories' labels.
    AuditLogScreen(const QString &serverUrl, data::AuditLogQuery::TokenProvider token,
            const QString &shopId, data::AuditLog *audit, core::CategoryStore *categories = nullptr,
            QWidget *parent = nullptr);

    data::AuditLogQuery *query() const { return _query; }

private:
    void chooseKind(const QString &kind);
    void reloadNow();
    void maybeMore();
    void render();
    QWidget *makeCard(const base::Json &entry, QWidget *parent);
    QCoro::Task<> loadCategories(core::CategoryStore *store, QString shopId);

    data::AuditLogQuery *_query;
    data::AuditLog *_audit;
    QLineEdit *_search;
    std::vector<QPushButton *> _chips;
    kit::LaoLabel *_error;
    QScrollArea *_scroll;
    QWidget *_listBox;
    QVBoxLayout *_list;
    QList<core::CategoryDef> _categories;
};

} // namespace ui
